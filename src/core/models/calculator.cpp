/*
 * Runs a calculator's function behind two guards. Before the call, choice values that their field
 * does not offer are dropped from a copy of the map; after it, a non-finite value or one of two
 * known exceptions is replaced by the incomplete-input result. That replacement is built from the
 * same filtered map the function saw.
 */
#include "core/models/calculator.h"

#include "core/text/number_text.h"

#include <cmath>

namespace {

bool readsAsNonFinite(const QString& text) {
    const auto number = number_text::readDecimal(text);
    return number && !std::isfinite(*number);
}

// A value that reads as NaN or an infinity, whole or as either part of "score/maximum".
bool statesNonFiniteNumber(const QString& value) {
    if (readsAsNonFinite(value)) {
        return true;
    }
    const QStringList parts = value.split(QLatin1Char('/'));
    // "12/15" gives two parts that are checked one by one; "1/2/3" gives three and is not treated
    // as a score.
    if (parts.size() != 2) {
        return false;
    }
    return readsAsNonFinite(parts.at(0)) || readsAsNonFinite(parts.at(1));
}

} // namespace

CalcValues ComputeFunction::withKnownOptions(const CalcValues& values) const {
    CalcValues known = values;
    for (const CalculatorField& field : m_fields) {
        if (field.type != FieldType::select && field.type != FieldType::select3) {
            continue;
        }
        const auto it = known.constFind(field.key);
        // None stays in the map as a cleared choice. The option check uses CalcValue equality, so
        // 2.0 matches the option 2 while the text "2" does not and is removed.
        if (it == known.constEnd() || it->isNone() || field.options.contains(*it)) {
            continue;
        }
        known.remove(field.key);
    }
    return known;
}

ComputeOutcome ComputeFunction::evaluate(const CalcValues& values,
                                         const ComputeContext& context) const {
    if (m_compute == nullptr) {
        return {calc_result::empty(), false};
    }
    const CalcValues known = withKnownOptions(values);
    try {
        CalculatorResult result = m_compute(known, context);
        if (statesNonFiniteNumber(result.value)) {
            return {incompleteInput(known, context), false};
        }
        return {std::move(result), false};
    } catch (const number_text::NonFiniteNumberError&) {
        // Other exception types are not caught here and reach the caller.
        return {incompleteInput(known, context), false};
    } catch (const calc_result::ImpossibleResultError&) {
        // Only this path sets inputRejected; non-finite results leave it false.
        return {incompleteInput(known, context), true};
    }
}

CalculatorResult ComputeFunction::incompleteInput(const CalcValues& values,
                                                  const ComputeContext& context) const {
    if (m_incompleteInput != nullptr) {
        return m_incompleteInput(values, context);
    }
    return calc_result::missingInput(calc_result::completeRequiredInputsLabel(context.lang),
                                     QString());
}
