#pragma once

#include "core/data/unit_conversion_data.h"

#include <QString>

#include <optional>

// The texts of the unit converter screen that are pure: how its value field's text reads as a
// number, and how a converted value is written on a result tile.
namespace unit_converter_text {

// The text shown for a value that is not a number or infinite.
inline const QString notANumberText = QStringLiteral("—");

// The number in the field's text, or none. The text is trimmed; empty gives none. Every ","
// reads as "."; then the whole text must be digits with at most one separator and at least one
// digit ("5,5" is 5.5, ".5" is 0.5, "5." is 5; ".", ",", "1.2.3" and "1,2.3" give none). A text
// with any other character gives none.
std::optional<double> parseInput(const QString& text);

// The value for a result tile: "—" for NaN and infinities; "0" for a value that shows as zero
// (also -0 and tiny negatives); otherwise fixed decimals by magnitude (|v| ≥ 1000: 0, ≥ 100: 1,
// ≥ 10: 2, ≥ 1: 3, below 1: 4), rounded from the exact binary value with ties away from zero,
// then trailing zeros and a bare point removed. Always in fixed-point notation, also from 1e21
// ("1000000000000000000000"; the field's 24 characters keep results below 1e28).
QString formatValue(double value);

// The results for the field's text in `fromUnitId`: none for a blank or unreadable text or a
// unit the substance does not have; otherwise the substance's conversion.
std::optional<ConversionResults> recalculate(const SubstanceDef& substance,
                                             const QString& fromUnitId, const QString& text);

// What the copy button of a result tile writes: the formatted value, a blank, the unit label
// ("5.551 mmol/L").
QString copyText(const ConversionResult& result);

} // namespace unit_converter_text
