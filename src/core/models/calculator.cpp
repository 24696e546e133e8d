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
    if (parts.size() != 2) {
        return false;
    }
    return readsAsNonFinite(parts.at(0)) || readsAsNonFinite(parts.at(1));
}

} // namespace

CalculatorResult ComputeFunction::operator()(const CalcValues& values,
                                             const ComputeContext& context) const {
    if (m_compute == nullptr) {
        return calc_result::empty();
    }
    try {
        CalculatorResult result = m_compute(values, context);
        if (statesNonFiniteNumber(result.value)) {
            return incompleteInput(values, context);
        }
        return result;
    } catch (const number_text::NonFiniteNumberError&) {
        return incompleteInput(values, context);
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
