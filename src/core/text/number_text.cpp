/*
 * Converts between doubles, 64-bit integers and their decimal texts. Going out, formatFixed
 * chooses by magnitude between the fixed form and plainNumber, and non-finite values share one
 * spelling. Coming in, readDecimal and readInteger trim the text and match it whole against a
 * pattern before the library's reader sees it, so the pattern decides which spellings count.
 * Integer conversions and checked arithmetic throw when a result cannot be represented, while the
 * readers return no value. The only state kept between calls is the compiled patterns in function
 * statics.
 */
#include "core/text/number_text.h"

#include "core/text/text_rules.h"

#include <QRegularExpression>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

namespace number_text {

namespace {

QString nonFiniteText(double x) {
    if (std::isnan(x)) {
        return QStringLiteral("NaN");
    }
    return x < 0 ? QStringLiteral("-Infinity") : QStringLiteral("Infinity");
}

void requireFinite(double x) {
    if (!std::isfinite(x)) {
        throw NonFiniteNumberError(std::isnan(x) ? "cannot convert NaN to an integer"
                                                 : "cannot convert Infinity to an integer");
    }
}

// Callers run requireFinite first: a NaN makes both comparisons below false and would reach the
// cast. The bounds are uneven because -2^63 itself fits while 2^63 does not, and casting a double
// outside them is undefined behaviour.
std::int64_t toInt64(double whole) {
    // 2^63 is exactly representable; anything at or above it does not fit.
    constexpr double limit = 9223372036854775808.0;
    if (whole >= limit || whole < -limit) {
        throw NonFiniteNumberError("number is outside the integer range");
    }
    return static_cast<std::int64_t>(whole);
}

// The power of ten of the leading significant digit of a decimal text without sign
// ("123.4" is 2, "0.05" is -2, "5e-3" is -3), saturating far beyond the double range. Only
// its sign matters once a number is known to be outside that range.
std::int64_t decimalExponent(const QByteArray& ascii) {
    constexpr std::int64_t far = 1'000'000'000;
    // indexOf gives -1 for the letter that is absent, so the larger result is the exponent mark's
    // position, or -1 when there is none.
    qsizetype e = std::max(ascii.indexOf('e'), ascii.indexOf('E'));
    const QByteArray mantissa = e >= 0 ? ascii.left(e) : ascii;
    std::int64_t exponent = 0;
    if (e >= 0) {
        qsizetype i = e + 1;
        bool negative = false;
        if (i < ascii.size() && (ascii.at(i) == '+' || ascii.at(i) == '-')) {
            negative = ascii.at(i) == '-';
            ++i;
        }
        for (; i < ascii.size(); ++i) {
            // Capping at every digit keeps the product small, so an exponent of any length cannot
            // overflow the 64-bit value.
            exponent = std::min(far, exponent * 10 + (ascii.at(i) - '0'));
        }
        if (negative) {
            exponent = -exponent;
        }
    }
    const qsizetype point = mantissa.indexOf('.');
    const QByteArray whole = point >= 0 ? mantissa.left(point) : mantissa;
    const QByteArray fraction = point >= 0 ? mantissa.mid(point + 1) : QByteArray();
    qsizetype firstWhole = 0;
    while (firstWhole < whole.size() && whole.at(firstWhole) == '0') {
        ++firstWhole;
    }
    if (firstWhole < whole.size()) {
        // The leading digit's place follows from the digits after it: "0123.4" skips one zero,
        // leaving three whole digits and an exponent of 2.
        return exponent + (whole.size() - firstWhole - 1);
    }
    qsizetype zeros = 0;
    while (zeros < fraction.size() && fraction.at(zeros) == '0') {
        ++zeros;
    }
    // With no whole part but zeros, each zero after the point moves the first digit one place
    // down: "0.05" has one, giving -(1 + 1) = -2.
    return exponent - (zeros + 1);
}

} // namespace

QString formatFixed(double x, int decimals) {
    if (!std::isfinite(x)) {
        return nonFiniteText(x);
    }
    // From here on `decimals` is ignored, since plainNumber writes as many digits as the value
    // needs.
    if (std::fabs(x) >= 1e21) {
        return plainNumber(x);
    }
    return formatFixedPoint(x, decimals);
}

QString formatFixedPoint(double x, int decimals) {
    if (!std::isfinite(x)) {
        return nonFiniteText(x);
    }
    // Qt's conversion is exact: it rounds the binary value itself, ties away from zero.
    return QString::number(x, 'f', decimals);
}

QString trimFractionZeros(const QString& text) {
    const qsizetype point = text.indexOf(QLatin1Char('.'));
    if (point < 0) {
        return text;
    }
    qsizetype fractionEnd = text.indexOf(QLatin1Char('e'), point);
    if (fractionEnd < 0) {
        fractionEnd = text.indexOf(QLatin1Char('E'), point);
    }
    if (fractionEnd < 0) {
        fractionEnd = text.size();
    }
    qsizetype end = fractionEnd;
    // Stops just after the point, so whole digits are never removed. In "1.50e+30" the fraction
    // ends at index 4, `end` moves back to 3, and "1.5" is joined to "e+30".
    while (end > point + 1 && text.at(end - 1) == QLatin1Char('0')) {
        --end;
    }
    if (end == point + 1) {
        end = point;
    }
    return text.left(end) + text.mid(fractionEnd);
}

QString plainNumber(double x) {
    if (!std::isfinite(x)) {
        return nonFiniteText(x);
    }
    // Both zeros compare equal to 0, so the sign bit is what tells them apart.
    if (x == 0) {
        return std::signbit(x) ? QStringLiteral("-0.0") : QStringLiteral("0.0");
    }
    // Shortest round-trip digits in scientific form: "d.ddde+XX".
    char buf[64];
    const auto res = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::scientific);
    const std::string sci(buf, res.ptr);
    const bool negative = sci.front() == '-';
    const auto ePos = sci.find('e');
    std::string mantissa = sci.substr(negative ? 1 : 0, ePos - (negative ? 1 : 0));
    const int exponent = std::stoi(sci.substr(ePos + 1));
    std::string digits;
    for (char c : mantissa) {
        if (c != '.') {
            digits.push_back(c);
        }
    }
    const int k = static_cast<int>(digits.size());
    // With value = 0.digits * 10^n, the branches below only place the point: 12.5 is "1.25e+01",
    // so the digits are "125", k is 3 and n is 2.
    const int n = exponent + 1; // position of the decimal point relative to the digits

    std::string out;
    // All digits lie left of the point: 1500 has digits "15" and n = 4, so two zeros are added,
    // giving "1500.0".
    if (k <= n && n <= 21) {
        out = digits + std::string(static_cast<size_t>(n - k), '0') + ".0";
    } else if (0 < n && n <= 21) {
        out =
            digits.substr(0, static_cast<size_t>(n)) + "." + digits.substr(static_cast<size_t>(n));
    } else if (-6 < n && n <= 0) {
        out = "0." + std::string(static_cast<size_t>(-n), '0') + digits;
    } else {
        out = digits.substr(0, 1);
        if (k > 1) {
            out += "." + digits.substr(1);
        }
        out += "e";
        out += (n - 1) < 0 ? "-" : "+";
        // Rebuilt from the number, so the exponent loses the padding zero to_chars writes: "1e-07"
        // becomes "1e-7".
        out += std::to_string(std::abs(n - 1));
    }
    if (negative) {
        out.insert(out.begin(), '-');
    }
    return QString::fromLatin1(out.data(), static_cast<qsizetype>(out.size()));
}

QString plainInteger(std::int64_t n) {
    return QString::number(n);
}

double roundHalfAwayFromZero(double x) {
    return std::round(x);
}

std::int64_t roundToInteger(double x) {
    requireFinite(x);
    return toInt64(std::round(x));
}

// Drops the fraction towards zero, so -2.7 gives -2 where roundToInteger gives -3.
std::int64_t truncateToInteger(double x) {
    requireFinite(x);
    return toInt64(std::trunc(x));
}

std::int64_t checkedAdd(std::int64_t a, std::int64_t b) {
    std::int64_t sum = 0;
    // The compiler built-in reports overflow as its result, so no signed overflow, which is
    // undefined behaviour, takes place.
    if (__builtin_add_overflow(a, b, &sum)) {
        throw NonFiniteNumberError("sum is outside the integer range");
    }
    return sum;
}

std::int64_t checkedMultiply(std::int64_t a, std::int64_t b) {
    std::int64_t product = 0;
    if (__builtin_mul_overflow(a, b, &product)) {
        throw NonFiniteNumberError("product is outside the integer range");
    }
    return product;
}

std::optional<double> readDecimal(const QString& text) {
    // Groups: 1 the sign, 2 NaN, 3 Infinity, 4 the unsigned number. The sign stays out of group 4
    // because from_chars does not accept a leading "+"; it is applied at the end, and a NaN
    // ignores it.
    static const QRegularExpression pattern = text_rules::wholeTextPattern(QStringLiteral(
        "([+-]?)(?:(NaN)|(Infinity)|((?:[0-9]+\\.?[0-9]*|\\.[0-9]+)(?:[eE][+-]?[0-9]+)?))"));
    const QString trimmed = text_rules::trimBlank(text);
    const auto match = pattern.match(trimmed);
    if (!match.hasMatch()) {
        return std::nullopt;
    }
    const bool negative = match.captured(1) == QLatin1String("-");
    if (!match.captured(2).isEmpty()) {
        return std::numeric_limits<double>::quiet_NaN();
    }
    if (!match.captured(3).isEmpty()) {
        return negative ? -std::numeric_limits<double>::infinity()
                        : std::numeric_limits<double>::infinity();
    }
    const QByteArray ascii = match.captured(4).toLatin1();
    double value = 0;
    const auto res = std::from_chars(ascii.constData(), ascii.constData() + ascii.size(), value,
                                     std::chars_format::general);
    // The error is the same for too large and too small, and `value` is left unchanged, so the
    // leading digit's exponent decides: "1e400" gives 400 and an infinity, "1e-400" gives -400 and
    // zero.
    if (res.ec == std::errc::result_out_of_range) {
        // A correctly rounded reader gives an infinity for too large and zero for too small.
        value = decimalExponent(ascii) < 0 ? 0.0 : std::numeric_limits<double>::infinity();
    } else if (res.ec != std::errc() || res.ptr != ascii.constData() + ascii.size()) {
        return std::nullopt;
    }
    return negative ? -value : value;
}

std::optional<std::int64_t> readInteger(const QString& text) {
    static const QRegularExpression pattern =
        text_rules::wholeTextPattern(QStringLiteral("[+-]?[0-9]+"));
    const QString trimmed = text_rules::trimBlank(text);
    if (!text_rules::matchesWhole(pattern, trimmed)) {
        return std::nullopt;
    }
    bool ok = false;
    // The pattern checks the form and this call the range: "9223372036854775808" matches but is
    // one too large, so `ok` becomes false.
    const qlonglong value = trimmed.toLongLong(&ok, 10);
    if (!ok) {
        return std::nullopt;
    }
    return static_cast<std::int64_t>(value);
}

} // namespace number_text
