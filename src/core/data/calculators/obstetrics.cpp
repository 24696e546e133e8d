// Obstetric calculators, and the registry entry of the pediatric dosing tool, which the display
// order places after them.

#include "core/data/calculators/calculator_lists.h"

namespace {

// No inputs and never computed on screen: its calculator path opens the pediatric dosing screen.
CalculatorPtr pedDose() {
    return makeCalculator({
        .id = QStringLiteral("ped_dose"),
        .category = QStringLiteral("pharmacology"),
        .icon = QStringLiteral("medication_liquid_outlined"),
        .iconColor = 0xFF319795,
        .combinable = false,
        .fields = {},
        .compute = {},
        .keywords = {"çocuk ilaç dozu", "pediatrik doz", "şurup doz hesabı", "süspansiyon",
                     "mg 5 ml", "pediatric dosing", "oral liquid dose", "syrup dose", "pediatri",
                     "çocuk doz", "pediatrik acil doz", "anafilaksi dozu", "PALS ilaç dozu",
                     "pediatric emergency dose", "PALS medication dose", "Kinderdosierung",
                     "pediatrische Dosis", "pädiatrische Notfalldosis"},
    });
}

} // namespace

// edd, apgar and bishop come before ped_dose.
const CalculatorList& obstetricsCalculators() {
    static const CalculatorList list = {pedDose()};
    return list;
}
