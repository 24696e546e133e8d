/*
 * Compares PediatricLiquidDoseService with expected numbers and error codes, from weight and label
 * strength to measurable volume and bottle count. The table tests edit a new copy of the valid
 * input from paracetamolTenKg for each row, while two others keep editing one input, so their
 * later steps depend on earlier ones. Results come back through calculate. Refusals go through
 * failureOf, which turns a thrown PediatricLiquidDoseException into its code and a success into
 * nullopt, so accepted and refused inputs fit in one table. No state is shared between the tests.
 */
#include "core/services/pediatric_liquid_dose_service.h"

#include "dosing_test_support.h"

#include <gtest/gtest.h>

#include <functional>

namespace core_dosing_pediatric_liquid_dose_service_test {

using namespace dosing_test;
using Basis = PediatricDoseBasis;
using Code = PediatricLiquidDoseErrorCode;

namespace {

// The first worked example: 10 kg, 15 mg/kg/dose four times a day, 120 mg in 5 mL, 0.1 mL.
PediatricLiquidDoseInput paracetamolTenKg() {
    // The target is 10 * 15 = 150 mg and the label gives 120 / 5 = 24 mg/mL, hence 6.25 mL or 62.5
    // increments of 0.1 mL. Maximums, duration and bottle volume stay unset, so a row that needs
    // one must set it.
    PediatricLiquidDoseInput input;
    input.basis = Basis::mgPerKgPerDose;
    input.weightKg = 10;
    input.prescribedDose = 15;
    input.dosesPerDay = 4;
    input.concentrationAmountMg = 120;
    input.concentrationVolumeMl = 5;
    input.roundingIncrementMl = 0.1;
    return input;
}

// Only the service's own exception type is translated; anything else escapes and fails the test.
// nullopt means that the input was accepted.
std::optional<Code> failureOf(const PediatricLiquidDoseInput& input) {
    try {
        PediatricLiquidDoseService().calculate(input);
    } catch (const PediatricLiquidDoseException& e) {
        return e.code();
    }
    return std::nullopt;
}

// Lets a refusal escape as an exception, so a row that expects numbers fails if the service
// rejects its input.
PediatricLiquidDoseResult calculate(const PediatricLiquidDoseInput& input) {
    return PediatricLiquidDoseService().calculate(input);
}

} // namespace

TEST(PediatricLiquidDoseService, WorkedExamples) {
    // expected is filled by position, in the order in which the loop below compares the fields. A
    // reordered result struct would shift these numbers without a compile error wherever the types
    // still convert.
    struct Row {
        const char* name;
        std::function<void(PediatricLiquidDoseInput&)> edit;
        PediatricLiquidDoseResult expected; // compared to 1e-9
    };
    const Row rows[] = {
        {"10 kg paracetamol: 62.5 increments round up to 63",
         [](PediatricLiquidDoseInput&) {},
         {150, 600, false, false, 24, 6.25, 6.3, 0.8, false, 151.2, 25.2, std::nullopt,
          std::nullopt}},
        {"same over 5 days with 100 mL bottles",
         [](PediatricLiquidDoseInput& in) {
             // 5 days of 4 * 6.3 = 25.2 mL make 126 mL, and 126 / 100 = 1.26 bottles is rounded up
             // to 2.
             in.durationDays = 5;
             in.bottleVolumeMl = 100;
         },
         {150, 600, false, false, 24, 6.25, 6.3, 0.8, false, 151.2, 25.2, 126.0, 2}},
        {"20 kg capped at 250 mg, rounding held under the maximum",
         [](PediatricLiquidDoseInput& in) {
             // 20 * 15 = 300 mg is cut to 250 mg, or 20.83 increments. Rounding to 21 would give
             // 10.5 mL and 252 mg, over the maximum, so 20 increments remain: 10 mL, 240 mg, 4 %
             // under the target.
             in.weightKg = 20;
             in.roundingIncrementMl = 0.5;
             in.maxSingleDoseMg = 250;
         },
         {250, 1000, true, false, 24, 250.0 / 24, 10, -4, true, 240, 40, std::nullopt,
          std::nullopt}},
        {"30 kg amoxicillin capped by the daily maximum",
         [](PediatricLiquidDoseInput& in) {
             // 30 * 50 * 3 = 4500 mg a day is cut to 4000, leaving 1333.33 mg per dose. That is
             // 53.33 increments, and ordinary rounding already goes down to 53, so the rounding
             // flag stays false although a cap applied.
             in.weightKg = 30;
             in.prescribedDose = 50;
             in.dosesPerDay = 3;
             in.concentrationAmountMg = 250;
             in.roundingIncrementMl = 0.5;
             in.maxDailyDoseMg = 4000;
         },
         {4000.0 / 3, 4000, false, true, 50, 80.0 / 3, 26.5, -0.625, false, 1325, 79.5,
          std::nullopt, std::nullopt}},
        {"mg/kg/day is divided by the doses per day",
         [](PediatricLiquidDoseInput& in) {
             // 60 * 10 = 600 mg a day over 4 doses gives the same 150 mg as the base case.
             in.basis = Basis::mgPerKgPerDay;
             in.prescribedDose = 60;
         },
         {150, 600, false, false, 24, 6.25, 6.3, 0.8, false, 151.2, 25.2, std::nullopt,
          std::nullopt}},
        {"a fixed dose ignores the weight in the arithmetic",
         [](PediatricLiquidDoseInput& in) {
             in.basis = Basis::fixedMgPerDose;
             in.weightKg = 3;
             in.prescribedDose = 120;
         },
         {120, 480, false, false, 24, 5, 5, 0, false, 120, 20, std::nullopt, std::nullopt}},
        {"both caps: the daily limit wins and both flags are set",
         [](PediatricLiquidDoseInput& in) {
             // The single cap comes first: 150 becomes 140 mg. Four such doses are 560 mg, still
             // over 480, so the daily cap lowers the dose again to 480 / 4 = 120 mg.
             in.maxSingleDoseMg = 140;
             in.maxDailyDoseMg = 480;
         },
         {120, 480, true, true, 24, 5, 5, 0, false, 120, 20, std::nullopt, std::nullopt}},
        {"under the maximum but rounding up would pass it",
         [](PediatricLiquidDoseInput& in) { in.maxSingleDoseMg = 150.5; },
         // 6.3 mL would be 151.2 mg: the ceiling count is floor(62.708) = 62.
         {150, 600, false, false, 24, 6.25, 6.2, -0.8, true, 148.8, 24.8, std::nullopt,
          std::nullopt}},
        {"a duration without bottle volume gives a course total only",
         [](PediatricLiquidDoseInput& in) { in.durationDays = 2.5; },
         {150, 600, false, false, 24, 6.25, 6.3, 0.8, false, 151.2, 25.2, 63.0, std::nullopt}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Built anew for each row, so one row's edit can't leak into the next.
        PediatricLiquidDoseInput input = paracetamolTenKg();
        row.edit(input);
        const PediatricLiquidDoseResult r = calculate(input);
        const PediatricLiquidDoseResult& e = row.expected;
        EXPECT_NEAR(r.targetMgPerDose, e.targetMgPerDose, 1e-9);
        EXPECT_NEAR(r.targetMgPerDay, e.targetMgPerDay, 1e-9);
        EXPECT_EQ(r.singleDoseCapped, e.singleDoseCapped);
        EXPECT_EQ(r.dailyDoseCapped, e.dailyDoseCapped);
        EXPECT_NEAR(r.concentrationMgPerMl, e.concentrationMgPerMl, 1e-9);
        EXPECT_NEAR(r.exactMlPerDose, e.exactMlPerDose, 1e-9);
        EXPECT_NEAR(r.practicalMlPerDose, e.practicalMlPerDose, 1e-9);
        EXPECT_NEAR(r.deviationPercent, e.deviationPercent, 1e-9);
        EXPECT_EQ(r.roundingLimitedByMaximum, e.roundingLimitedByMaximum);
        EXPECT_NEAR(r.practicalMgPerDose, e.practicalMgPerDose, 1e-9);
        EXPECT_NEAR(r.practicalMlPerDay, e.practicalMlPerDay, 1e-9);
        // Must be an ASSERT: the optionals are dereferenced next, and a mismatch has to end the
        // test before an empty one is read.
        ASSERT_EQ(r.courseTotalMl.has_value(), e.courseTotalMl.has_value());
        if (e.courseTotalMl) {
            EXPECT_NEAR(*r.courseTotalMl, *e.courseTotalMl, 1e-9);
        }
        EXPECT_EQ(r.bottleCount, e.bottleCount);
    }
}

TEST(PediatricLiquidDoseService, TooSmallAVolumeForTheIncrementIsRefused) {
    // 3 kg, 0.4 mg fixed once a day from 8 mg in 4 mL with a 1 mL syringe: 0.2 mL.
    PediatricLiquidDoseInput input = paracetamolTenKg();
    input.basis = Basis::fixedMgPerDose;
    input.weightKg = 3;
    input.prescribedDose = 0.4;
    input.dosesPerDay = 1;
    input.concentrationAmountMg = 8;
    input.concentrationVolumeMl = 4;
    input.roundingIncrementMl = 1.0;
    // The label gives 2 mg/mL, so 0.4 mg is 0.2 mL, which rounds to zero increments of 1 mL. The
    // service reports an error instead of a dose of 0 mL.
    EXPECT_EQ(failureOf(input), Code::roundingIncrementTooCoarse);

    // Exactly half an increment rounds up to one; just under half is refused.
    input.prescribedDose = 1.0; // 0.5 mL
    const PediatricLiquidDoseResult half = calculate(input);
    // Exact comparison works here because 0.5 and 1 have exact binary forms. The deviation is (1 -
    // 0.5) / 0.5 = 100 %, so a large deviation alone is no reason to refuse.
    EXPECT_EQ(half.practicalMlPerDose, 1.0);
    EXPECT_EQ(half.deviationPercent, 100.0);
    input.prescribedDose = 0.99; // 0.495 mL
    EXPECT_EQ(failureOf(input), Code::roundingIncrementTooCoarse);

    // A maximum that leaves no whole increment is refused the same way.
    input.prescribedDose = 1.9;  // 0.95 mL rounds to 1 mL ...
    input.maxSingleDoseMg = 1.9; // ... but the ceiling allows floor(0.95) = 0
    // The dose equals the maximum and needs no cap, yet one increment would be 2 mg, above 1.9 mg,
    // and the step below it is zero.
    EXPECT_EQ(failureOf(input), Code::roundingIncrementTooCoarse);
}

TEST(PediatricLiquidDoseService, WholeNumberToleranceWhereAPlainFloorOrCeilingWouldBeWrong) {
    // 1.2 mg from 120 mg in 5 mL with a 0.01 mL syringe and 1.2 mg as maximum: the ceiling
    // 1.2 / 24 / 0.01 is 4.999999999999999, which counts as 5 increments. A plain floor would
    // give 4, a 0.04 mL dose and a false "reduced below the maximum".
    PediatricLiquidDoseInput input = paracetamolTenKg();
    input.basis = Basis::fixedMgPerDose;
    input.prescribedDose = 1.2;
    input.dosesPerDay = 1;
    input.roundingIncrementMl = 0.01;
    input.maxSingleDoseMg = 1.2;
    const PediatricLiquidDoseResult r = calculate(input);
    // Five increments of 0.01 mL; the narrow tolerance absorbs the last-digit error of that
    // product while still telling 0.05 from 0.04.
    EXPECT_NEAR(r.practicalMlPerDose, 0.05, 1e-15);
    EXPECT_FALSE(r.roundingLimitedByMaximum);
    // A dose equal to its maximum doesn't count as capped.
    EXPECT_FALSE(r.singleDoseCapped);

    // 5 days of 25.2 mL come to 126.00000000000001 mL: exactly two 63 mL bottles, not three.
    input = paracetamolTenKg();
    // The reset above also drops the 1.2 mg maximum and the fixed basis, which would change the
    // daily volume.
    input.durationDays = 5;
    input.bottleVolumeMl = 63;
    EXPECT_EQ(calculate(input).bottleCount, 2);
    // A real fraction of a bottle still asks for the next one.
    input.bottleVolumeMl = 62.9;
    // 126 / 62.9 is about 2.003, far enough above 2 to lie outside the whole-number tolerance.
    EXPECT_EQ(calculate(input).bottleCount, 3);
}

TEST(PediatricLiquidDoseService, ValidationOrderFirstFailingRuleWins) {
    struct Row {
        const char* name;
        std::function<void(PediatricLiquidDoseInput&)> edit;
        // nullopt marks an input that must be accepted.
        std::optional<Code> code;
    };
    // The pairs around each limit show that 0.5 and 100 kg, and 1 and 24 doses, are themselves
    // allowed. Zero, negative and non-finite weights get a different code from positive ones
    // outside the range.
    const Row rows[] = {
        {"weight 0", [](auto& in) { in.weightKg = 0; }, Code::invalidWeightKg},
        {"negative weight", [](auto& in) { in.weightKg = -3; }, Code::invalidWeightKg},
        {"weight not a number", [](auto& in) { in.weightKg = kNaN; }, Code::invalidWeightKg},
        {"infinite weight", [](auto& in) { in.weightKg = kInf; }, Code::invalidWeightKg},
        {"weight 0.49", [](auto& in) { in.weightKg = 0.49; }, Code::weightKgOutOfRange},
        {"weight 100.01", [](auto& in) { in.weightKg = 100.01; }, Code::weightKgOutOfRange},
        {"weight 0.5 accepted", [](auto& in) { in.weightKg = 0.5; }, std::nullopt},
        {"weight 100 accepted", [](auto& in) { in.weightKg = 100; }, std::nullopt},
        {"dose 0", [](auto& in) { in.prescribedDose = 0; }, Code::invalidPrescribedDose},
        {"dose not a number", [](auto& in) { in.prescribedDose = kNaN; },
         Code::invalidPrescribedDose},
        {"doses 0", [](auto& in) { in.dosesPerDay = 0; }, Code::dosesPerDayOutOfRange},
        {"doses 25", [](auto& in) { in.dosesPerDay = 25; }, Code::dosesPerDayOutOfRange},
        {"doses 1 accepted", [](auto& in) { in.dosesPerDay = 1; }, std::nullopt},
        {"doses 24 accepted", [](auto& in) { in.dosesPerDay = 24; }, std::nullopt},
        {"label amount 0", [](auto& in) { in.concentrationAmountMg = 0; },
         Code::invalidConcentrationAmountMg},
        {"label volume not a number", [](auto& in) { in.concentrationVolumeMl = kNaN; },
         Code::invalidConcentrationVolumeMl},
        {"increment 0", [](auto& in) { in.roundingIncrementMl = 0; },
         Code::invalidRoundingIncrementMl},
        {"maximum single 0", [](auto& in) { in.maxSingleDoseMg = 0; },
         Code::invalidMaxSingleDoseMg},
        {"maximum daily negative", [](auto& in) { in.maxDailyDoseMg = -1; },
         Code::invalidMaxDailyDoseMg},
        {"duration not a number", [](auto& in) { in.durationDays = kNaN; },
         Code::invalidDurationDays},
        {"bottle 0", [](auto& in) { in.bottleVolumeMl = 0; }, Code::invalidBottleVolumeMl},
        {"bottle without duration", [](auto& in) { in.bottleVolumeMl = 100; },
         Code::bottleVolumeRequiresDuration},
        // Several bad fields: the first in validation order is reported.
        {"a bad weight hides a bad concentration",
         [](auto& in) {
             in.weightKg = 0;
             in.concentrationAmountMg = 0;
         },
         Code::invalidWeightKg},
        {"the increment is checked before the maximums",
         [](auto& in) {
             // The order of the assignments is irrelevant; the service's own order of checks
             // decides which code is reported.
             in.maxSingleDoseMg = 0;
             in.roundingIncrementMl = kNaN;
         },
         Code::invalidRoundingIncrementMl},
        {"a bad duration comes before the missing-duration rule",
         [](auto& in) {
             in.bottleVolumeMl = -5;
             in.durationDays = 0;
         },
         Code::invalidDurationDays},
        {"a bottle without duration is reported only when all else passes",
         [](auto& in) {
             in.bottleVolumeMl = 100;
             in.maxDailyDoseMg = 0;
         },
         Code::invalidMaxDailyDoseMg},
        {"validation comes before the rounding rule",
         [](auto& in) {
             // An increment of 1000 mL would leave zero increments, but the dose count is rejected
             // before any volume is worked out.
             in.roundingIncrementMl = 1000;
             in.dosesPerDay = 30;
         },
         Code::dosesPerDayOutOfRange},
        // Overflow and underflow of the arithmetic.
        {"a product that overflows", [](auto& in) { in.prescribedDose = 1e308; },
         Code::calculationOutOfRange},
        {"a concentration that underflows to 0",
         [](auto& in) {
             // 1e-300 / 1e300 is too small for a double and becomes 0, by which the dose would
             // then be divided.
             in.concentrationAmountMg = 1e-300;
             in.concentrationVolumeMl = 1e300;
         },
         Code::calculationOutOfRange},
        {"a bottle count beyond any integer",
         [](auto& in) {
             // 25.2 mL a day for 1e20 days needs about 2.5e21 bottles of 1 mL, more than a 64-bit
             // integer holds.
             in.durationDays = 1e20;
             in.bottleVolumeMl = 1;
         },
         Code::calculationOutOfRange},
    };
    for (const Row& row : rows) {
        PediatricLiquidDoseInput input = paracetamolTenKg();
        row.edit(input);
        EXPECT_EQ(failureOf(input), row.code) << row.name;
    }
}

TEST(PediatricLiquidDoseService, TextFormsOfTheEnumerationsAndTheException) {
    EXPECT_EQ(str(pediatric_dosing::toString(Basis::mgPerKgPerDay)),
              "PediatricDoseBasis.mgPerKgPerDay");
    EXPECT_EQ(str(pediatric_dosing::toString(Code::bottleVolumeRequiresDuration)),
              "PediatricLiquidDoseErrorCode.bottleVolumeRequiresDuration");
    // The exception's text carries the bare code name, whereas toString of the code itself puts
    // the enumeration's name in front.
    const PediatricLiquidDoseException e(Code::weightKgOutOfRange);
    EXPECT_EQ(str(e.toString()), "PediatricLiquidDoseException(weightKgOutOfRange)");
    EXPECT_STREQ(e.what(), "PediatricLiquidDoseException(weightKgOutOfRange)");
    EXPECT_EQ(str(PediatricLiquidDoseException(Code::calculationOutOfRange).toString()),
              "PediatricLiquidDoseException(calculationOutOfRange)");
}

} // namespace core_dosing_pediatric_liquid_dose_service_test
