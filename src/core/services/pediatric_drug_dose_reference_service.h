#pragma once

#include "core/models/pediatric_drug_dose_reference.h"

#include <QList>

// Turns a body weight and one of six common drugs into a broad weight-based mg range, per dose
// or per day as the drug's row says, capped at a common maximum. Stateless.
class PediatricDrugDoseReferenceService {
public:
    // The constant table: one row per drug, in the order of PediatricReferenceDrug.
    static const QList<PediatricDrugDoseReference>& references();

    // The row of the drug.
    const PediatricDrugDoseReference& referenceFor(PediatricReferenceDrug drug) const;

    // The range for a weight from 0.5 to 100 kg (both accepted). Raises
    // PediatricDrugDoseReferenceException, and nothing else, on failure.
    PediatricDrugDoseReferenceResult calculate(PediatricReferenceDrug drug, double weightKg) const;
};
