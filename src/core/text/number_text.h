#pragma once

#include <QString>

#include <cstdint>
#include <optional>
#include <stdexcept>

// The number conventions every result text shares: fixed decimals rounded from the exact
// binary value with halves away from zero, and the "plain" shortest round-trip form.
namespace number_text {

// Raised when a NaN or an infinity would be turned into a whole number.
class NonFiniteNumberError : public std::domain_error {
public:
    explicit NonFiniteNumberError(const char* what) : std::domain_error(what) {}
};

// x with exactly `decimals` digits after the point, from the exact binary value, halves away
// from zero: formatFixed(2.5, 0) == "3", formatFixed(1.005, 2) == "1.00". NaN gives "NaN",
// infinities "Infinity" and "-Infinity".
// Magnitudes from 1e21 come in the plain exponent form instead ("1.5e+30"), digits as short as
// reading back needs.
QString formatFixed(double x, int decimals);

// As formatFixed, but in fixed-point notation at every magnitude:
// formatFixedPoint(1e21, 0) == "1000000000000000000000".
QString formatFixedPoint(double x, int decimals);

// A number text without the trailing zeros of its fraction, and then without a bare decimal
// point: "6.300" -> "6.3", "10.000" -> "10", "1.50e+30" -> "1.5e+30". Only a fraction loses
// zeros: a whole number ("100") and an exponent ("1.5e+30", "1e+20") keep theirs.
QString trimFractionZeros(const QString& text);

// The shortest decimal that reads back to x. Whole values get ".0" ("5.0"); exponent form below
// 1e-6 and from 1e21 in magnitude ("1e-7", "1.5e+21"); "NaN", "Infinity", "-Infinity", "-0.0".
QString plainNumber(double x);

// An integer prints without a decimal part.
QString plainInteger(std::int64_t n);

// std::round: halves away from zero.
double roundHalfAwayFromZero(double x);

// Whole-number conversions that refuse non-finite input (and values outside 64 bits).
std::int64_t roundToInteger(double x);
std::int64_t truncateToInteger(double x);

// Sums and products of whole numbers that raise NonFiniteNumberError instead of overflowing.
std::int64_t checkedAdd(std::int64_t a, std::int64_t b);
std::int64_t checkedMultiply(std::int64_t a, std::int64_t b);

// Reads a decimal number from a whole text: surrounding blanks are ignored, "." is the only
// decimal mark, an optional sign, digits with an optional fraction and exponent ("1.5", ".5",
// "5.", "-2e3"), and "NaN", "Infinity", "-Infinity". Anything else (a comma, a thousands
// separator, trailing words, the empty text) gives no value.
std::optional<double> readDecimal(const QString& text);

// Reads a whole number from a whole text: surrounding blanks ignored, optional sign, decimal
// digits only; no value when it does not fit 64 bits.
std::optional<std::int64_t> readInteger(const QString& text);

} // namespace number_text
