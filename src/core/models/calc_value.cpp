#include "core/models/calc_value.h"

#include "core/text/number_text.h"

#include <cmath>

namespace {

// A whole number and a decimal are equal when the decimal is finite, whole and exactly the
// same number (no rounding through a conversion to double).
bool integerEqualsDecimal(std::int64_t i, double d) {
    if (!std::isfinite(d) || std::trunc(d) != d) {
        return false;
    }
    constexpr double limit = 9223372036854775808.0; // 2^63
    if (d >= limit || d < -limit) {
        return false;
    }
    return static_cast<std::int64_t>(d) == i;
}

} // namespace

bool CalcValue::boolValue() const {
    const bool* b = std::get_if<bool>(&m_value);
    return b != nullptr && *b;
}

std::int64_t CalcValue::integerValue() const {
    const std::int64_t* i = std::get_if<std::int64_t>(&m_value);
    return i != nullptr ? *i : 0;
}

double CalcValue::numberValue() const {
    if (const double* d = std::get_if<double>(&m_value)) {
        return *d;
    }
    if (const std::int64_t* i = std::get_if<std::int64_t>(&m_value)) {
        return static_cast<double>(*i);
    }
    return 0.0;
}

QString CalcValue::textValue() const {
    const QString* text = std::get_if<QString>(&m_value);
    return text != nullptr ? *text : QString();
}

QString CalcValue::textForm() const {
    switch (kind()) {
    case Kind::absent:
    case Kind::none:
        return QString();
    case Kind::boolean:
        return boolValue() ? QStringLiteral("true") : QStringLiteral("false");
    case Kind::integer:
        return number_text::plainInteger(integerValue());
    case Kind::decimal:
        return number_text::plainNumber(std::get<double>(m_value));
    case Kind::text:
        break;
    }
    return std::get<QString>(m_value);
}

bool operator==(const CalcValue& a, const CalcValue& b) {
    const auto ka = a.kind();
    const auto kb = b.kind();
    if (ka == CalcValue::Kind::integer && kb == CalcValue::Kind::decimal) {
        return integerEqualsDecimal(a.integerValue(), std::get<double>(b.m_value));
    }
    if (ka == CalcValue::Kind::decimal && kb == CalcValue::Kind::integer) {
        return integerEqualsDecimal(b.integerValue(), std::get<double>(a.m_value));
    }
    // Same kinds compare their contents (doubles by IEEE rules, so NaN equals nothing);
    // different kinds are never equal.
    return a.m_value == b.m_value;
}
