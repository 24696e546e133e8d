#include "core/services/pediatric_liquid_dose_service.h"

#include <cmath>

namespace {

using Code = PediatricLiquidDoseErrorCode;

// Whole-number tolerance of the increment and bottle counts: a quotient within this absolute
// distance of a whole number is that whole number (floating-point noise, not a real fraction).
constexpr double kWholeNumberTolerance = 1e-12;

constexpr double kMinWeightKg = 0.5;
constexpr double kMaxWeightKg = 100;
constexpr std::int64_t kMinDosesPerDay = 1;
constexpr std::int64_t kMaxDosesPerDay = 24;

[[noreturn]] void fail(Code code) {
    throw PediatricLiquidDoseException(code);
}

bool isPositive(double value) {
    return std::isfinite(value) && value > 0;
}

void requirePositive(Code code, double value) {
    if (!isPositive(value)) {
        fail(code);
    }
}

void requireOptionalPositive(const std::optional<double>& value, Code code) {
    if (value) {
        requirePositive(code, *value);
    }
}

// An intermediate or final value must be a finite positive number (no overflow to infinity, no
// product that underflows to 0).
double requireCalculatedValue(double value) {
    requirePositive(Code::calculationOutOfRange, value);
    return value;
}

// Zero and negative values pass; only the deviation is checked this way.
double requireFiniteValue(double value) {
    if (!std::isfinite(value)) {
        fail(Code::calculationOutOfRange);
    }
    return value;
}

double roundHalfAwayFromZero(double value) {
    return std::round(value);
}

// The largest whole number of increments that stays within a maximum: x rounded when it is a
// whole number up to the tolerance (4.999999999999999 counts as 5), else the floor of x.
double floorIncrementCount(double x) {
    const double r = roundHalfAwayFromZero(x);
    return std::fabs(x - r) <= kWholeNumberTolerance ? r : std::floor(x);
}

// Bottles for the course: a course that fills a whole number of bottles up to floating-point
// noise needs no extra bottle.
std::int64_t ceilBottleCount(double x) {
    const double r = roundHalfAwayFromZero(x);
    const double count = r > 0 && std::fabs(x - r) <= kWholeNumberTolerance ? r : std::ceil(x);
    // A count beyond 64 bits is no usable result either.
    constexpr double limit = 9223372036854775808.0;
    if (!(count < limit)) {
        fail(Code::calculationOutOfRange);
    }
    return static_cast<std::int64_t>(count);
}

void validate(const PediatricLiquidDoseInput& input) {
    requirePositive(Code::invalidWeightKg, input.weightKg);
    if (input.weightKg < kMinWeightKg || input.weightKg > kMaxWeightKg) {
        fail(Code::weightKgOutOfRange);
    }
    requirePositive(Code::invalidPrescribedDose, input.prescribedDose);
    if (input.dosesPerDay < kMinDosesPerDay || input.dosesPerDay > kMaxDosesPerDay) {
        fail(Code::dosesPerDayOutOfRange);
    }
    requirePositive(Code::invalidConcentrationAmountMg, input.concentrationAmountMg);
    requirePositive(Code::invalidConcentrationVolumeMl, input.concentrationVolumeMl);
    requirePositive(Code::invalidRoundingIncrementMl, input.roundingIncrementMl);
    requireOptionalPositive(input.maxSingleDoseMg, Code::invalidMaxSingleDoseMg);
    requireOptionalPositive(input.maxDailyDoseMg, Code::invalidMaxDailyDoseMg);
    requireOptionalPositive(input.durationDays, Code::invalidDurationDays);
    requireOptionalPositive(input.bottleVolumeMl, Code::invalidBottleVolumeMl);
    if (input.bottleVolumeMl && !input.durationDays) {
        fail(Code::bottleVolumeRequiresDuration);
    }
}

double rawMgPerDose(const PediatricLiquidDoseInput& input, double n) {
    switch (input.basis) {
    case PediatricDoseBasis::mgPerKgPerDose:
        return input.weightKg * input.prescribedDose;
    case PediatricDoseBasis::mgPerKgPerDay:
        return input.weightKg * input.prescribedDose / n;
    case PediatricDoseBasis::fixedMgPerDose:
        return input.prescribedDose;
    }
    fail(Code::calculationOutOfRange);
}

} // namespace

PediatricLiquidDoseResult
PediatricLiquidDoseService::calculate(const PediatricLiquidDoseInput& input) const {
    validate(input);
    const double n = static_cast<double>(input.dosesPerDay);
    PediatricLiquidDoseResult result;

    // The single cap first, then the daily one.
    double dose = requireCalculatedValue(rawMgPerDose(input, n));
    std::optional<double> roundingCeilingMg = input.maxSingleDoseMg;
    if (input.maxSingleDoseMg && dose > *input.maxSingleDoseMg) {
        dose = *input.maxSingleDoseMg;
        result.singleDoseCapped = true;
    }
    if (input.maxDailyDoseMg) {
        const double dailyLimitPerDose = requireCalculatedValue(*input.maxDailyDoseMg / n);
        // The ceiling is the smaller of the two maximums.
        roundingCeilingMg = input.maxSingleDoseMg && !(dailyLimitPerDose < *input.maxSingleDoseMg)
                                ? *input.maxSingleDoseMg
                                : dailyLimitPerDose;
        if (dose > dailyLimitPerDose) {
            dose = dailyLimitPerDose;
            result.dailyDoseCapped = true;
        }
    }

    result.targetMgPerDose = dose;
    result.targetMgPerDay = requireCalculatedValue(dose * n);
    const double concentration =
        requireCalculatedValue(input.concentrationAmountMg / input.concentrationVolumeMl);
    result.concentrationMgPerMl = concentration;
    result.exactMlPerDose = requireCalculatedValue(dose / concentration);

    const double increment = input.roundingIncrementMl;
    double count = roundHalfAwayFromZero(requireCalculatedValue(result.exactMlPerDose / increment));
    // A dose just under an entered maximum is never rounded up past it, capped or not.
    if (roundingCeilingMg) {
        const double ceilingCount = floorIncrementCount(
            requireCalculatedValue(*roundingCeilingMg / concentration / increment));
        if (count > ceilingCount) {
            count = ceilingCount;
            result.roundingLimitedByMaximum = true;
        }
    }
    if (count < 1) {
        fail(Code::roundingIncrementTooCoarse);
    }

    const double practical = count * increment;
    const double deviation = (practical - result.exactMlPerDose) / result.exactMlPerDose * 100;
    const double practicalMg = practical * concentration;
    const double practicalPerDay = n * practical;
    result.practicalMlPerDose = requireCalculatedValue(practical);
    result.deviationPercent = requireFiniteValue(deviation);
    result.practicalMgPerDose = requireCalculatedValue(practicalMg);
    result.practicalMlPerDay = requireCalculatedValue(practicalPerDay);

    if (input.durationDays) {
        result.courseTotalMl = requireCalculatedValue(*input.durationDays * practicalPerDay);
    }
    if (input.bottleVolumeMl) {
        // Validation guarantees a course total whenever there is a bottle volume.
        result.bottleCount =
            ceilBottleCount(requireCalculatedValue(*result.courseTotalMl / *input.bottleVolumeMl));
    }
    return result;
}
