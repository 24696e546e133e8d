/*
 * Looks up a drug's row in a constant table, multiplies its two mg/kg bounds by the weight and
 * limits both to the row's maximum. The weight is checked first, so an unusable one is reported
 * before any row is read; failures leave as an exception carrying a code.
 */
#include "core/services/pediatric_drug_dose_reference_service.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace {

using Code = PediatricDrugDoseReferenceErrorCode;
using Drug = PediatricReferenceDrug;
using Basis = PediatricReferenceDoseBasis;
using Route = PediatricReferenceRoute;

constexpr double kMinWeightKg = 0.5;
constexpr double kMaxWeightKg = 100;

[[noreturn]] void fail(Code code) {
    throw PediatricDrugDoseReferenceException(code);
}

bool isCalculated(double value) {
    return std::isfinite(value) && value > 0;
}

} // namespace

const QList<PediatricDrugDoseReference>& PediatricDrugDoseReferenceService::references() {
    // Each row gives the lower and upper mg/kg, then the maximum in mg. Equal bounds, as for
    // azithromycin, yield a range of a single value.
    static const QList<PediatricDrugDoseReference> table{
        {Drug::paracetamol, 10, 15, 1000, Basis::perDose, Route::oral},
        {Drug::ibuprofen, 5, 10, 400, Basis::perDose, Route::oral},
        {Drug::amoxicillin, 25, 50, 4000, Basis::perDay, Route::oral},
        {Drug::azithromycin, 10, 10, 500, Basis::perDay, Route::oral},
        {Drug::ceftriaxone, 50, 100, 4000, Basis::perDay, Route::ivOrIm},
        {Drug::ondansetron, 0.1, 0.15, 8, Basis::perDose, Route::oralOrIv},
    };
    return table;
}

const PediatricDrugDoseReference&
PediatricDrugDoseReferenceService::referenceFor(PediatricReferenceDrug drug) const {
    for (const PediatricDrugDoseReference& row : references()) {
        if (row.drug == drug) {
            return row;
        }
    }
    throw std::logic_error("no reference row for the drug");
}

PediatricDrugDoseReferenceResult
PediatricDrugDoseReferenceService::calculate(PediatricReferenceDrug drug, double weightKg) const {
    // Must come before the range check: NaN compares false with both limits and would pass it.
    if (!isCalculated(weightKg)) {
        fail(Code::invalidWeightKg);
    }
    if (weightKg < kMinWeightKg || weightKg > kMaxWeightKg) {
        fail(Code::weightKgOutOfRange);
    }
    const PediatricDrugDoseReference& row = referenceFor(drug);
    // Paracetamol at 20 kg gives 200 to 300 mg, uncapped. At 80 kg it gives 800 to 1200 mg,
    // returned as 800 to 1000 with the capped flag set.
    const double low = row.minMgPerKg * weightKg;
    const double high = row.maxMgPerKg * weightKg;
    if (!isCalculated(low) || !isCalculated(high)) {
        fail(Code::calculationOutOfRange);
    }
    // The cap is in the row's own unit: per dose for perDose rows, per day for perDay rows.
    return {row, weightKg, std::min(low, row.maxMg), std::min(high, row.maxMg), high > row.maxMg};
}
