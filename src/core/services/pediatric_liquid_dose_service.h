#pragma once

#include "core/models/pediatric_liquid_dose.h"

// Converts a dose regimen that the clinician has verified elsewhere into a measurable volume of
// an oral liquid. It recommends no dose: it applies the optional maximum single and daily
// doses, rounds the volume to a whole number of measuring increments without ever exceeding an
// entered maximum, and reports the deviation, the daily volume, the course total and the number
// of bottles. Stateless; calculate is a pure function of its argument.
class PediatricLiquidDoseService {
public:
    // Validates the whole input first (the first failing check in a fixed order wins), then
    // computes. Raises PediatricLiquidDoseException, and nothing else, on any failure; never
    // returns a partial result.
    PediatricLiquidDoseResult calculate(const PediatricLiquidDoseInput& input) const;
};
