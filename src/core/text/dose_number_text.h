#pragma once

#include <QString>

#include <cstdint>
#include <optional>

// Number texts of the pediatric dosing tools (liquid dose, weight-based reference, emergency
// regimens): how their fields are read and how their numbers are shown.
namespace dose_number_text {

// The display text of a dosing number:
//   - "—" for an infinity or not-a-number;
//   - a value whose magnitude is below 10^-decimals counts as 0, so no "-0" is ever shown;
//   - exactly `decimals` decimals from the exact binary value, halves away from zero, then
//     trailing zeros and a bare decimal point removed (6.300 -> "6.3", 10.000 -> "10"); from
//     1e21 the exponent form of formatFixed, whose exponent keeps its zeros ("1.5e+30");
//   - with `withSign`, a "+" before a value above 0 (a negative value keeps its minus, zero
//     has no sign);
//   - a decimal comma for every language but "en".
// No grouping of thousands: 4000 shows as "4000".
QString formatDoseNumber(double value, const QString& lang, int decimals = 3,
                         bool withSign = false);

// A number field's text: trimmed, every "," read as ".", then the whole text as a decimal
// number. Unreadable text (also the empty text, or "1.2.3") gives not-a-number, so "1,000"
// reads as 1.0, never as a thousand.
double readFieldNumber(const QString& text);

// As readFieldNumber, but a text that is empty after trimming gives no value.
std::optional<double> readOptionalFieldNumber(const QString& text);

// As readFieldNumber, then only a finite whole number within 64 bits gives a value ("12",
// "12.0" and "12,0" give 12; "12.5", unreadable text and the empty text give none).
std::optional<std::int64_t> readWholeFieldNumber(const QString& text);

} // namespace dose_number_text
