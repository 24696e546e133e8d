#pragma once

#include "core/models/calculator.h"

namespace unit_converter {

// The registry entry of the unit converter: no inputs, never computed on screen (its calculator
// path leads to the unit converter screen), offered by search, favourites and the home screen.
const CalculatorPtr& unitConverterCalculator();

} // namespace unit_converter
