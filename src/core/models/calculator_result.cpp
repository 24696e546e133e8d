/*
 * Supplies the recurring result shapes, the severity colours and the number checks for computes.
 * The checks build on each other: percentage calls nonNegative, which calls finite, so the
 * non-finite test comes first and each level adds one bound. They return the number unchanged or
 * throw, which lets them wrap an expression in place.
 */
#include "core/models/calculator_result.h"

#include "core/models/calc_text.h"
#include "core/text/number_text.h"

#include <cmath>

SevColors sevColors(SevClass sevClass) {
    switch (sevClass) {
    case SevClass::info:
        return {0xFF3182CE, 0xFFEBF8FF};
    case SevClass::low:
        return {0xFF38A169, 0xFFF0FFF4};
    case SevClass::mod:
        return {0xFFD69E2E, 0xFFFFFBEB};
    case SevClass::high:
        return {0xFFE53E3E, 0xFFFFF5F5};
    case SevClass::critical:
        // Critical leaves the switch and shares the final return, which also covers a value
        // outside the enumerators.
        break;
    }
    return {0xFF822727, 0xFFFDE8E8};
}

namespace calc_result {

CalculatorResult prompt(const QString& unit, const QString& label, const QString& interpretation,
                        SevClass sevClass) {
    // The braces follow the member order of CalculatorResult, where sevClass precedes
    // interpretation; the parameters have them the other way round.
    return {QString(), unit, label, sevClass, interpretation};
}

CalculatorResult incompleteReview(const QString& value, const QString& unit, const QString& label,
                                  const QString& interpretation, SevClass sevClass) {
    return {value, unit, label, sevClass, interpretation};
}

CalculatorResult missingInput(const QString& label, const QString& interpretation,
                              const QString& unit, SevClass sevClass) {
    return {missingValue, unit, label, sevClass, interpretation};
}

QString completeRequiredInputsLabel(const QString& lang) {
    return calc_text::chooseEnglishFallback(lang, QStringLiteral("Pflichtangaben ergänzen"),
                                            QStringLiteral("Complete Required Inputs"),
                                            QStringLiteral("Gerekli Verileri Tamamlayın"));
}

const CalculatorResult& empty() {
    // Built once on the first call; callers share this one object by reference.
    static const CalculatorResult result;
    return result;
}

double finite(double x) {
    if (!std::isfinite(x)) {
        throw number_text::NonFiniteNumberError(std::isnan(x) ? "result is not a number"
                                                              : "result is infinite");
    }
    return x;
}

double nonNegative(double x) {
    // Calling finite first matters because NaN < 0 is false, so NaN would otherwise pass. Exactly
    // 0 is accepted.
    if (finite(x) < 0) {
        throw ImpossibleResultError("result is below zero");
    }
    return x;
}

double percentage(double x) {
    // 100 itself passes; 100.5 throws, and -1 has already thrown in nonNegative.
    if (nonNegative(x) > 100) {
        throw ImpossibleResultError("share is above 100 percent");
    }
    return x;
}

QString fixed(double x, int decimals) {
    return number_text::formatFixed(finite(x), decimals);
}

} // namespace calc_result
