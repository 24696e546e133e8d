/*
 * Creates the single registry entry for the unit converter the first time it is asked for, then
 * hands it out again, by itself or wrapped in a one-element list for code that takes calculators
 * as lists.
 */
#include "core/data/calculators/unit_converter.h"

#include "core/data/calculators/calculator_lists.h"

namespace unit_converter {

const CalculatorPtr& unitConverterCalculator() {
    static const CalculatorPtr calculator = makeCalculator({
        .id = QStringLiteral("unit_converter"),
        .category = QStringLiteral("tools"),
        .icon = QStringLiteral("swap_horiz_rounded"),
        .iconColor = 0xFF3182CE,
        .combinable = false,
        .fields = {},
        .compute = {},
        .keywords = {"birim dönüştürücü", "birim çevirici", "unit converter", "glukoz", "glucose",
                     "kreatinin", "creatinine", "kolesterol", "cholesterol", "hemoglobin", "mg/dL",
                     "mmol/L", "HbA1c", "üre", "urea", "BUN", "Einheitenrechner"},
    });
    return calculator;
}

} // namespace unit_converter

const CalculatorList& unitConverterCalculators() {
    // Filling this list calls the function above, so the entry is built before the list whichever
    // of the two is asked for first.
    static const CalculatorList list = {unit_converter::unitConverterCalculator()};
    return list;
}
