#pragma once

#include "core/models/calculator.h"

// The registry of built-in calculators, in display order.
const CalculatorList& allCalculators();

namespace all_calculators {

bool isCalculatorDefined(const QString& id);

// The definition with this id, or null when no calculator has it.
CalculatorPtr findDefinedCalculatorById(const QString& id);

} // namespace all_calculators
