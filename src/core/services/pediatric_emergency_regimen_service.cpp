/*
 * Computes the dose of one emergency regimen from age and weight and, for oral rows, the volume to
 * measure from the label strength. calculate finds the row, validates the input against it,
 * applies the row's dose rule and then checks each computed number before returning it. The first
 * failed check ends the run with its code, so no partial result gets out. The remaining methods
 * answer which drugs, routes and row belong to a selection, all from the same regimen table.
 */
#include "core/services/pediatric_emergency_regimen_service.h"

#include "core/data/pediatric_emergency_regimens.h"

#include <array>
#include <cmath>
#include <stdexcept>

namespace {

using Code = PediatricEmergencyRegimenErrorCode;
using Id = PediatricEmergencyRegimenId;

constexpr int kMinAgeMonths = 0;
constexpr int kAgeLimitMonths = 216; // 18 years: the first age outside every row
constexpr double kMinWeightKg = 0.5;
constexpr double kMaxWeightKg = 100;
// Both volume limits are accepted values, as are the weight limits above; the age limit is not.
constexpr double kMinOralVolumeMl = 0.1;
constexpr double kMaxOralVolumeMl = 100;
constexpr double kFiveMl = 5;
// Bounds of the clamped doses (epinephrine for anaphylaxis, atropine), in mg.
constexpr double kClampMinimumMg = 0.1;
constexpr double kClampMaximumMg = 0.5;
// From this age the inhaled rows give the higher puff count.
constexpr int kOlderChildAgeMonths = 72;

// Indexed by the enumerator's value in name(), so the order must follow the error code enum and a
// new code needs its name at the same position.
constexpr std::array<const char*, 10> kErrorCodeNames{
    "ageOutOfRange",         "ageNotEligible",          "invalidWeightKg",
    "weightKgOutOfRange",    "weightNotEligible",       "concentrationRequired",
    "invalidConcentration",  "concentrationNotAllowed", "oralVolumeOutOfRange",
    "calculationOutOfRange",
};

[[noreturn]] void fail(Code code) {
    throw PediatricEmergencyRegimenException(code);
}

bool isFinitePositive(double value) {
    return std::isfinite(value) && value > 0;
}

// At most one of the flags is set, since a value cannot lie below the minimum and above the
// maximum.
struct ClampedDose {
    double value = 0;
    bool raisedToMinimum = false;
    bool cappedToMaximum = false;
};

struct CappedDose {
    double value = 0;
    bool capped = false;
};

// x limited to at most m; x equal to m is not capped.
CappedDose capped(double x, double m) {
    if (x > m) {
        return {m, true};
    }
    return {x, false};
}

// With 0.01 mg/kg, 8 kg gives 0.08, raised to 0.1; 20 kg gives 0.2, unchanged; 60 kg gives 0.6,
// lowered to 0.5. A value equal to a bound sets no flag.
ClampedDose clamped(double x) {
    if (x < kClampMinimumMg) {
        return {kClampMinimumMg, true, false};
    }
    if (x > kClampMaximumMg) {
        return {kClampMaximumMg, false, true};
    }
    return {x, false, false};
}

// Hands the value back so that a computation can be checked and stored in one expression. It
// catches overflow to infinity, NaN and a quotient that has shrunk to zero.
double requireCalculated(double value) {
    if (!isFinitePositive(value)) {
        fail(Code::calculationOutOfRange);
    }
    return value;
}

// NaN would pass both comparisons, so callers send the volume through requireCalculated first.
void requireOralVolumeInRange(double volumeMl) {
    if (volumeMl < kMinOralVolumeMl || volumeMl > kMaxOralVolumeMl) {
        fail(Code::oralVolumeOutOfRange);
    }
}

bool isOral(const PediatricEmergencyRegimen& regimen) {
    return regimen.route == PediatricEmergencyRoute::oral;
}

// The order of the checks decides which code is reported when several inputs are wrong: age first,
// then weight, then label strength.
void validate(const PediatricEmergencyRegimen& regimen,
              const PediatricEmergencyRegimenInput& input) {
    if (input.ageMonths < kMinAgeMonths || input.ageMonths >= kAgeLimitMonths) {
        fail(Code::ageOutOfRange);
    }
    // The row's upper age is exclusive: with a maximum of 72 months, 71 is accepted and 72 is not.
    if (input.ageMonths < regimen.minAgeMonths || input.ageMonths >= regimen.maxAgeMonths) {
        fail(Code::ageNotEligible);
    }
    if (!isFinitePositive(input.weightKg)) {
        fail(Code::invalidWeightKg);
    }
    if (input.weightKg < kMinWeightKg || input.weightKg > kMaxWeightKg) {
        fail(Code::weightKgOutOfRange);
    }
    // Rows without a minimum weight skip this check and rely on the general range above.
    if (regimen.minWeightKg && input.weightKg < *regimen.minWeightKg) {
        fail(Code::weightNotEligible);
    }
    // For a row that is not oral, a single filled label value is enough to be refused, since no
    // volume is computed there.
    const bool anyLabelValue = input.concentrationAmountMg || input.concentrationVolumeMl;
    if (!isOral(regimen)) {
        if (anyLabelValue) {
            fail(Code::concentrationNotAllowed);
        }
        return;
    }
    // Past this check both optionals hold a value, which calculate relies on when it divides them.
    if (!input.concentrationAmountMg || !input.concentrationVolumeMl) {
        fail(Code::concentrationRequired);
    }
    if (!isFinitePositive(*input.concentrationAmountMg) ||
        !isFinitePositive(*input.concentrationVolumeMl)) {
        fail(Code::invalidConcentration);
    }
}

// The doses of a row, before the checks on the computed values.
void computeDoses(const PediatricEmergencyRegimenInput& input,
                  PediatricEmergencyRegimenResult& result) {
    const double w = input.weightKg;
    // Joins with the earlier flag because some rows cap two doses. Amiodarone at 40 kg gives 200
    // mg for both: the first stays, the second is cut to 150, and the result must count as capped.
    const auto applyCap = [&result](CappedDose dose) {
        result.capped = result.capped || dose.capped;
        return dose.value;
    };
    // Assigns the flags instead of joining them, so it suits only rows with a single clamped dose.
    const auto applyClamp = [&result](ClampedDose dose) {
        result.capped = dose.cappedToMaximum;
        result.raisedToMinimum = dose.raisedToMinimum;
        return dose.value;
    };
    switch (input.regimenId) {
    case Id::paracetamolAcutePainOral:
        result.dose = applyCap(capped(w * 15, 1000));
        // Its own cap never enters `capped`: it is reached only where the single dose is
        // capped as well.
        result.maximumDailyDose = capped(w * 60, 4000).value;
        return;
    case Id::ibuprofenAcutePainOral:
        result.dose = applyCap(capped(w * 10, 400));
        // The same holds here: the single dose is capped above 40 kg and the daily amount only
        // above 80 kg, so the flag is already set.
        result.maximumDailyDose = capped(w * 30, 2400).value;
        return;
    case Id::amoxicillinPneumoniaOral:
        result.dose = applyCap(capped(w * 30, 1000));
        return;
    case Id::azithromycinPertussisOral:
        result.primaryDoseKind = PediatricEmergencyPrimaryDoseKind::day1;
        result.dose = applyCap(capped(w * 10, 500));
        result.secondaryDose = applyCap(capped(w * 5, 250));
        result.secondaryDoseKind = PediatricEmergencySecondaryDoseKind::days2To5;
        return;
    case Id::ondansetronGastroenteritisOral:
        result.dose = applyCap(capped(w * 0.15, 8));
        return;
    // These five rows differ in route or indication but share one rule: 10 kg gives 6 mg, and
    // above 20 kg the dose stays at 12 mg.
    case Id::dexamethasoneCroupOral:
    case Id::dexamethasoneCroupIntramuscular:
    case Id::dexamethasoneCroupIntravenous:
    case Id::dexamethasoneLifeThreateningCroupIntramuscular:
    case Id::dexamethasoneLifeThreateningCroupIntravenous:
        result.dose = applyCap(capped(w * 0.6, 12));
        return;
    case Id::salbutamolAsthmaInhaled:
        result.unit = PediatricEmergencyDoseUnit::microgram;
        // The puff count depends on age alone, although the weight has been validated. At 80
        // months it is 12 puffs of 100 micrograms, a dose of 1200.
        result.puffs = input.ageMonths >= kOlderChildAgeMonths ? 12 : 6;
        result.dose = *result.puffs * 100.0;
        return;
    case Id::ipratropiumAsthmaInhaled:
        result.unit = PediatricEmergencyDoseUnit::microgram;
        result.puffs = input.ageMonths >= kOlderChildAgeMonths ? 8 : 4;
        result.dose = *result.puffs * 21.0;
        return;
    case Id::epinephrineAnaphylaxisIntramuscular:
        result.dose = applyClamp(clamped(w * 0.01));
        return;
    case Id::epinephrineCardiacArrestIntravenous:
    case Id::epinephrineCardiacArrestIntraosseous:
        // At the highest accepted weight, 100 kg, the product is 1 mg and only equals the cap, so
        // the flag stays false.
        result.dose = applyCap(capped(w * 0.01, 1));
        return;
    case Id::amiodaroneCardiacArrestIntravenous:
    case Id::amiodaroneCardiacArrestIntraosseous:
        result.primaryDoseKind = PediatricEmergencyPrimaryDoseKind::firstDose;
        result.dose = applyCap(capped(w * 5, 300));
        result.secondaryDose = applyCap(capped(w * 5, 150));
        result.secondaryDoseKind = PediatricEmergencySecondaryDoseKind::subsequentDose;
        return;
    case Id::lidocaineCardiacArrestIntravenous:
    case Id::lidocaineCardiacArrestIntraosseous:
        result.dose = w; // 1 mg/kg, no maximum
        return;
    case Id::atropineBradycardiaIntravenous:
    case Id::atropineBradycardiaIntraosseous:
        // Same bounds as for epinephrine but twice the factor: 4 kg gives 0.08, raised to 0.1, and
        // 30 kg gives 0.6, lowered to 0.5.
        result.dose = applyClamp(clamped(w * 0.02));
        return;
    }
    // Each case returns, so this is reached only by an id without a rule. A new id needs a case
    // above.
    throw std::logic_error("no dose rule for the regimen");
}

// Keeps the first occurrence of each key, so the values come out in table order. The order matters
// to callers that take the first entry as the default.
template <typename T, typename Key>
QList<T> unique(const QList<PediatricEmergencyRegimen>& rows, Key key) {
    QList<T> values;
    for (const PediatricEmergencyRegimen& regimen : rows) {
        const T value = key(regimen);
        if (!values.contains(value)) {
            values.append(value);
        }
    }
    return values;
}

} // namespace

namespace pediatric_dosing {

QString name(PediatricEmergencyRegimenErrorCode code) {
    return QString::fromLatin1(kErrorCodeNames.at(static_cast<std::size_t>(code)));
}

QString toString(PediatricEmergencyRegimenErrorCode code) {
    return QStringLiteral("PediatricEmergencyRegimenErrorCode.") + name(code);
}

} // namespace pediatric_dosing

// toString() reads m_code, so m_code must be declared before m_what in the class for it to be
// initialised by then.
PediatricEmergencyRegimenException::PediatricEmergencyRegimenException(
    PediatricEmergencyRegimenErrorCode code)
    : m_code(code), m_what(toString().toLatin1()) {}

QString PediatricEmergencyRegimenException::toString() const {
    return QStringLiteral("PediatricEmergencyRegimenException(") + pediatric_dosing::name(m_code) +
           QLatin1Char(')');
}

PediatricEmergencyRegimenResult
PediatricEmergencyRegimenService::calculate(const PediatricEmergencyRegimenInput& input) const {
    // An id without a row raises std::logic_error, not the coded exception, so the panel does not
    // show it as an input error.
    const PediatricEmergencyRegimen& regimen = regimenFor(input.regimenId);
    validate(regimen, input);

    PediatricEmergencyRegimenResult result;
    result.regimen = regimen;
    computeDoses(input, result);
    // The doses are checked before any volume is derived from them, so a bad dose is reported as
    // such and not as a volume out of range.
    requireCalculated(result.dose);
    if (result.secondaryDose) {
        requireCalculated(*result.secondaryDose);
    }
    if (result.maximumDailyDose) {
        requireCalculated(*result.maximumDailyDose);
    }

    if (isOral(regimen)) {
        // The label strength in mg per mL. With 250 mg in 5 mL it is 50, so 300 mg of paracetamol
        // for 20 kg becomes 6 mL, or 1.2 times 5 mL.
        const double concentration =
            requireCalculated(*input.concentrationAmountMg / *input.concentrationVolumeMl);
        const double primaryVolume = requireCalculated(result.dose / concentration);
        requireCalculated(primaryVolume / kFiveMl);
        requireOralVolumeInRange(primaryVolume);
        result.primaryVolumeMl = primaryVolume;
        result.primaryFiveMlEquivalent = primaryVolume / kFiveMl;
        // The second dose uses the same strength and must pass the same limits; if its volume is
        // out of range, the whole calculation fails even when the first volume is fine.
        if (result.secondaryDose) {
            const double secondaryVolume = requireCalculated(*result.secondaryDose / concentration);
            requireCalculated(secondaryVolume / kFiveMl);
            requireOralVolumeInRange(secondaryVolume);
            result.secondaryVolumeMl = secondaryVolume;
            result.secondaryFiveMlEquivalent = secondaryVolume / kFiveMl;
        }
    }
    return result;
}

const PediatricEmergencyRegimen&
PediatricEmergencyRegimenService::regimenFor(PediatricEmergencyRegimenId id) const {
    for (const PediatricEmergencyRegimen& regimen : pediatricEmergencyRegimens()) {
        if (regimen.id == id) {
            return regimen;
        }
    }
    throw std::logic_error("no emergency regimen has the id");
}

// An indication without rows gives an empty list, not an exception.
QList<PediatricEmergencyDrug>
PediatricEmergencyRegimenService::drugsFor(PediatricEmergencyIndication indication) const {
    QList<PediatricEmergencyRegimen> rows;
    for (const PediatricEmergencyRegimen& regimen : pediatricEmergencyRegimens()) {
        if (regimen.indication == indication) {
            rows.append(regimen);
        }
    }
    return unique<PediatricEmergencyDrug>(
        rows, [](const PediatricEmergencyRegimen& regimen) { return regimen.drug; });
}

// Both drug and indication must match, because a drug can have different routes under another
// indication.
QList<PediatricEmergencyRoute>
PediatricEmergencyRegimenService::routesFor(PediatricEmergencyDrug drug,
                                            PediatricEmergencyIndication indication) const {
    QList<PediatricEmergencyRegimen> rows;
    for (const PediatricEmergencyRegimen& regimen : pediatricEmergencyRegimens()) {
        if (regimen.indication == indication && regimen.drug == drug) {
            rows.append(regimen);
        }
    }
    return unique<PediatricEmergencyRoute>(
        rows, [](const PediatricEmergencyRegimen& regimen) { return regimen.route; });
}

const PediatricEmergencyRegimen&
PediatricEmergencyRegimenService::regimenForSelection(PediatricEmergencyDrug drug,
                                                      PediatricEmergencyIndication indication,
                                                      PediatricEmergencyRoute route) const {
    // The scan goes on after a match so that a second one is noticed. Stopping at the first would
    // let an ambiguous table pick a regimen by row order.
    const PediatricEmergencyRegimen* match = nullptr;
    for (const PediatricEmergencyRegimen& regimen : pediatricEmergencyRegimens()) {
        if (regimen.indication == indication && regimen.drug == drug && regimen.route == route) {
            if (match) {
                throw std::logic_error("several emergency regimens match the selection");
            }
            match = &regimen;
        }
    }
    if (!match) {
        throw std::logic_error("no emergency regimen matches the selection");
    }
    return *match;
}
