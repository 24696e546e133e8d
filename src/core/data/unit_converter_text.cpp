/*
 * Turns the typed text of a value field into a number and a converted number back into display
 * text. recalculate sends the text through parseInput and hands the number to the substance's own
 * conversion; each result can then go through formatValue, alone or with its unit label in
 * copyText. No state is kept between calls, and input that cannot be used comes back as an empty
 * optional.
 */
#include "core/data/unit_converter_text.h"

#include "core/text/number_text.h"
#include "core/text/text_rules.h"

#include <QRegularExpression>

#include <cmath>

namespace unit_converter_text {

namespace {

// Expects an absolute value. The step is chosen before rounding, so 999.96 falls in the
// one-decimal band, becomes "1000.0" and ends as "1000" once the zeros are trimmed.
int decimalsFor(double magnitude) {
    if (magnitude >= 1000) {
        return 0;
    }
    if (magnitude >= 100) {
        return 1;
    }
    if (magnitude >= 10) {
        return 2;
    }
    if (magnitude >= 1) {
        return 3;
    }
    return 4;
}

} // namespace

std::optional<double> parseInput(const QString& text) {
    static const QRegularExpression pattern =
        text_rules::wholeTextPattern(QStringLiteral("[0-9]+\\.?[0-9]*|\\.[0-9]+"));
    QString trimmed = text_rules::trimBlank(text);
    if (trimmed.isEmpty()) {
        return std::nullopt;
    }
    // Done before the match, so the pattern needs to know one separator: "1,2.3" becomes "1.2.3"
    // and fails.
    trimmed.replace(QLatin1Char(','), QLatin1Char('.'));
    if (!text_rules::matchesWhole(pattern, trimmed)) {
        return std::nullopt;
    }
    return number_text::readDecimal(trimmed);
}

QString formatValue(double value) {
    if (!std::isfinite(value)) {
        return notANumberText;
    }
    if (value == 0) {
        return QStringLiteral("0");
    }
    // Fixed-point at every magnitude: a large value never turns into an exponent.
    const QString text = number_text::trimFractionZeros(
        number_text::formatFixedPoint(value, decimalsFor(std::fabs(value))));
    // A small negative value that rounds to zero shows as zero, not as "-0".
    if (text == QLatin1String("-0")) {
        return QStringLiteral("0");
    }
    return text;
}

std::optional<ConversionResults> recalculate(const SubstanceDef& substance,
                                             const QString& fromUnitId, const QString& text) {
    const std::optional<double> value = parseInput(text);
    // The conversion is tested before the call, as a substance may come without one.
    if (!value || !substance.convert) {
        return std::nullopt;
    }
    return substance.convert(*value, fromUnitId);
}

QString copyText(const ConversionResult& result) {
    return formatValue(result.value) + QLatin1Char(' ') + result.label;
}

} // namespace unit_converter_text
