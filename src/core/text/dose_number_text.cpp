#include "core/text/dose_number_text.h"

#include "core/text/number_text.h"
#include "core/text/text_rules.h"

#include <cmath>
#include <limits>

namespace dose_number_text {

QString formatDoseNumber(double value, const QString& lang, int decimals, bool withSign) {
    if (!std::isfinite(value)) {
        return QStringLiteral("\u2014");
    }
    const double shown = std::fabs(value) < std::pow(10.0, -decimals) ? 0.0 : value;
    // Only the digits of a fraction are trimmed: a whole number and an exponent (from 1e21 the
    // number comes in exponent form, "1.5e+30") keep their zeros.
    QString text = number_text::trimFractionZeros(number_text::formatFixed(shown, decimals));
    if (withSign && shown > 0) {
        text.prepend(QLatin1Char('+'));
    }
    if (lang != QLatin1String("en")) {
        text.replace(QLatin1Char('.'), QLatin1Char(','));
    }
    return text;
}

double readFieldNumber(const QString& text) {
    QString normalized = text_rules::trimBlank(text);
    normalized.replace(QLatin1Char(','), QLatin1Char('.'));
    return number_text::readDecimal(normalized).value_or(std::numeric_limits<double>::quiet_NaN());
}

std::optional<double> readOptionalFieldNumber(const QString& text) {
    if (text_rules::isBlank(text)) {
        return std::nullopt;
    }
    return readFieldNumber(text);
}

std::optional<std::int64_t> readWholeFieldNumber(const QString& text) {
    const double value = readFieldNumber(text);
    // 2^63 is the first whole double outside 64 bits.
    constexpr double limit = 9223372036854775808.0;
    if (!std::isfinite(value) || value != std::trunc(value) || value >= limit || value < -limit) {
        return std::nullopt;
    }
    return static_cast<std::int64_t>(value);
}

} // namespace dose_number_text
