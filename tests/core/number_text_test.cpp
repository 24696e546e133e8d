/*
 * Pins how numbers become text and how text becomes numbers, then how blanks and whole-text
 * patterns are judged. Most tests walk a table of inputs with the exact result expected and print
 * the failing row, so a new case is usually one more row. Readers answer a refused text with an
 * empty optional, while the whole-number conversions and checked sums throw NonFiniteNumberError.
 * The tests share nothing but the two constants for NaN and infinity, so they can run in any
 * order.
 */
#include "core/text/number_text.h"
#include "core/text/text_rules.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace core_number_text_test {

using namespace number_text;

namespace {
// NaN is unequal even to itself, so the tables use it as an input whose text is compared, not as
// an expected number.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();
} // namespace

// The value rounded is the one the double holds, not the one typed. 0.125 and 308.625 are exact in
// binary, so they are true ties and move away from zero to 0.13 and 308.63. 1.005 is stored
// slightly below 1.005, so it gives 1.00.
TEST(NumberText, FormatFixedRoundsTheExactValueHalfAwayFromZero) {
    struct Row {
        double x;
        int decimals;
        const char* text;
    };
    const Row rows[] = {
        {2.5, 0, "3"},      {3.5, 0, "4"},          {-2.5, 0, "-3"},
        {0.125, 2, "0.13"}, {308.625, 2, "308.63"}, {1.005, 2, "1.00"},
        {72.5, 0, "73"},    {12.5, 0, "13"},        {9.25, 1, "9.3"},
        {0.0, 1, "0.0"},    {7.0, 2, "7.00"},       {1234567.891, 1, "1234567.9"},
        {kNaN, 1, "NaN"},   {kInf, 0, "Infinity"},  {-kInf, 2, "-Infinity"},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(formatFixed(row.x, row.decimals), QString::fromUtf8(row.text))
            << row.x << " with " << row.decimals << " decimals";
    }
}

TEST(NumberText, FixedPointStaysFixedAtEveryMagnitude) {
    // formatFixed turns to the exponent form from 1e21; formatFixedPoint never does.
    EXPECT_EQ(formatFixed(1e21, 0), QStringLiteral("1e+21"));
    EXPECT_EQ(formatFixedPoint(1e21, 0), QStringLiteral("1000000000000000000000"));
    // Both large values are exact doubles, so every digit written out is known and no rounding
    // noise can show in the long text.
    EXPECT_EQ(formatFixedPoint(-1.5e21, 1), QStringLiteral("-1500000000000000000000.0"));
    EXPECT_EQ(formatFixedPoint(2.5, 0), QStringLiteral("3"));
    EXPECT_EQ(formatFixedPoint(kInf, 2), QStringLiteral("Infinity"));
}

// Zeros go only when they follow a decimal point and stand before any exponent: "1.50e+30" becomes
// "1.5e+30", but the zeros of "100" and "1e+20" carry value and stay. A point left with no digits
// after it goes too, as in "1000.".
TEST(NumberText, OnlyAFractionLosesItsTrailingZeros) {
    struct Row {
        const char* text;
        const char* trimmed;
    };
    const Row rows[] = {
        {"6.300", "6.3"},     {"10.000", "10"},       {"100", "100"},     {"0.0", "0"},
        {"-2.50", "-2.5"},    {"1.5e+30", "1.5e+30"}, {"1e+20", "1e+20"}, {"1.50e+30", "1.5e+30"},
        {"2.0e-10", "2e-10"}, {"1000.", "1000"},      {"NaN", "NaN"},     {"", ""},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(trimFractionZeros(QString::fromUtf8(row.text)), QString::fromUtf8(row.trimmed))
            << row.text;
    }
}

// The rows sit on both sides of each switch of form: 1e-6 is written out and 1e-7 is not, and the
// exponent begins again at 1e21. A whole value written out keeps ".0", whereas 1e21 gets none.
TEST(NumberText, PlainNumberIsTheShortestRoundTripText) {
    struct Row {
        double x;
        const char* text;
    };
    const Row rows[] = {
        {5.0, "5.0"},
        {0.1, "0.1"},
        {0.1 + 0.2, "0.30000000000000004"},
        {-12.75, "-12.75"},
        {1e-6, "0.000001"},
        {1e-7, "1e-7"},
        {1.5e-7, "1.5e-7"},
        {1e16, "10000000000000000.0"},
        {123456789012345680000.0, "123456789012345680000.0"},
        {1e21, "1e+21"},
        {2.5e22, "2.5e+22"},
        {0.0, "0.0"},
        {-0.0, "-0.0"},
        {kNaN, "NaN"},
        {kInf, "Infinity"},
        {-kInf, "-Infinity"},
    };
    for (const auto& row : rows) {
        // Comparing texts also tells -0.0 from 0.0, which are equal as numbers.
        EXPECT_EQ(plainNumber(row.x), QString::fromUtf8(row.text)) << row.text;
    }
    EXPECT_EQ(plainInteger(5), QStringLiteral("5"));
    EXPECT_EQ(plainInteger(-42), QStringLiteral("-42"));
}

TEST(NumberText, WholeNumberConversionsRefuseNonFiniteValues) {
    EXPECT_EQ(roundToInteger(2.5), 3);
    EXPECT_EQ(roundToInteger(-2.5), -3);
    EXPECT_EQ(roundToInteger(2.4999), 2);
    EXPECT_EQ(truncateToInteger(-7.9), -7);
    EXPECT_EQ(roundHalfAwayFromZero(0.5), 1.0);
    EXPECT_EQ(roundHalfAwayFromZero(-0.5), -1.0);
    EXPECT_THROW(roundToInteger(kNaN), NonFiniteNumberError);
    EXPECT_THROW(truncateToInteger(kInf), NonFiniteNumberError);
    EXPECT_THROW(roundToInteger(-kInf), NonFiniteNumberError);
    // A finite value beyond the 64-bit range raises the same error as NaN or infinity.
    EXPECT_THROW(roundToInteger(1e300), NonFiniteNumberError);
    // The edges of the 64-bit range: 2^63 is one past the largest value.
    EXPECT_EQ(truncateToInteger(-9223372036854775808.0), std::numeric_limits<std::int64_t>::min());
    // The largest 64-bit integer, 2^63 - 1, has no exact double and rounds up to 2^63, so a range
    // check in doubles must exclude that bound itself.
    EXPECT_THROW(truncateToInteger(9223372036854775808.0), NonFiniteNumberError);
    EXPECT_THROW(roundToInteger(-9.3e18), NonFiniteNumberError);
}

TEST(NumberText, CheckedSumsAndProductsRaiseInsteadOfOverflowing) {
    constexpr std::int64_t top = std::numeric_limits<std::int64_t>::max();
    constexpr std::int64_t bottom = std::numeric_limits<std::int64_t>::min();
    EXPECT_EQ(checkedAdd(2, 3), 5);
    // Operands of opposite sign cannot overflow, so even the two extremes must be added without an
    // error.
    EXPECT_EQ(checkedAdd(top, bottom), -1);
    EXPECT_THROW(checkedAdd(top, 1), NonFiniteNumberError);
    EXPECT_THROW(checkedAdd(bottom, -1), NonFiniteNumberError);
    EXPECT_EQ(checkedMultiply(-4, 250), -1000);
    // 15 mg/kg of a 19-digit weight in 250 mg steps: the step count fits, the milligrams do not.
    EXPECT_THROW(checkedMultiply(74074074074074074, 250), NonFiniteNumberError);
    // Negating the smallest value gives 2^63, one more than the largest, although neither factor
    // looks large beside the limit.
    EXPECT_THROW(checkedMultiply(bottom, -1), NonFiniteNumberError);
}

// Out of range is not a refusal: "1e999" reads as infinity and "1e-999" as zero, so a caller that
// needs a finite number must test for that itself. Digits and exponent count together: "1000e-330"
// is 1e-327, still below the smallest double.
TEST(NumberText, ReadDecimalTakesOnlyAWholeDotDecimalText) {
    struct Row {
        const char* text;
        std::optional<double> value;
    };
    const Row rows[] = {
        {"7.5", 7.5},         {" 7.5\t", 7.5},    {"-2", -2.0},        {"+3.25", 3.25},
        {".5", 0.5},          {"5.", 5.0},        {"1e3", 1000.0},     {"2.5E-2", 0.025},
        {"1e999", kInf},      {"1e-999", 0.0},    {"7,5", {}},         {"", {}},
        {"   ", {}},          {"1 000", {}},      {"12abc", {}},       {"true", {}},
        {"2024-03-07", {}},   {"0x10", {}},       {"٣", {}},           {"e5", {}},
        {"0.0001e-330", 0.0}, {"1000e-330", 0.0}, {"0.001e400", kInf}, {"-1e999", -kInf},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(readDecimal(QString::fromUtf8(row.text)), row.value) << row.text;
    }
    // Out of range without an exponent: a long fraction underflows to zero, a long whole
    // number overflows to infinity.
    const QString zeros(400, QLatin1Char('0'));
    EXPECT_EQ(readDecimal(QStringLiteral("0.") + zeros + QStringLiteral("1")), 0.0);
    EXPECT_EQ(readDecimal(QStringLiteral("1") + zeros), kInf);
    // The leading 1 stands at the 401st decimal place, so the value is 1e-401 times 1e450, or
    // 1e49. Judging the digits or the exponent alone would wrongly give zero or infinity.
    EXPECT_EQ(readDecimal(QStringLiteral("0.") + zeros + QStringLiteral("1e450")), 1e49);
    // An equality check could not succeed here, since NaN differs from itself.
    EXPECT_TRUE(std::isnan(*readDecimal(QStringLiteral("NaN"))));
    EXPECT_EQ(readDecimal(QStringLiteral("-Infinity")), -kInf);
}

// The form decides, not the value: "4.0" and "1e3" are whole numbers yet are refused. One past the
// largest value is refused too, neither wrapped nor clamped.
TEST(NumberText, ReadIntegerTakesOnlyWholeDecimalDigits) {
    struct Row {
        const char* text;
        std::optional<std::int64_t> value;
    };
    const Row rows[] = {
        {"42", 42},
        {" -7 ", -7},
        {"+3", 3},
        {"4.0", {}},
        {"", {}},
        {"1e3", {}},
        {"9223372036854775807", INT64_MAX},
        {"9223372036854775808", {}},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(readInteger(QString::fromUtf8(row.text)), row.value) << row.text;
    }
}

// The byte order mark needs its own rule because Unicode does not class it as white space. Blanks
// inside the text stay, as in "a b".
TEST(TextRules, BlankTrimsUnicodeSpaceAndByteOrderMark) {
    struct Row {
        QString text;
        bool blank;
        QString trimmed;
    };
    const Row rows[] = {
        {QString(), true, QString()},
        {QStringLiteral(" \t\n\r"), true, QString()},
        {QString::fromUtf16(u"\u00A0\u2003\uFEFF\u3000"), true, QString()},
        {QString::fromUtf16(u"\uFEFF a b \u00A0"), false, QStringLiteral("a b")},
        {QStringLiteral("x"), false, QStringLiteral("x")},
        {QStringLiteral(" \t\n x "), false, QStringLiteral("x")},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(text_rules::isBlank(row.text), row.blank) << row.text.toStdString();
        // The same test on the UTF-8 bytes.
        EXPECT_EQ(text_rules::isBlankUtf8(row.text.toUtf8()), row.blank) << row.text.toStdString();
        // Qt treats a null and an empty string as equal, so this does not tell which of them a
        // blank text is trimmed to.
        EXPECT_EQ(text_rules::trimBlank(row.text), row.trimmed) << row.text.toStdString();
    }
}

// In Perl-style patterns a plain "$" also matches just before a last line break, which would let
// "wells_pe\n" pass as an id. "x y" fails although a search would find "x", and the "+" makes the
// empty text fail.
TEST(TextRules, WholeTextPatternDoesNotMatchBeforeAFinalLineBreak) {
    const auto id = text_rules::wholeTextPattern(QStringLiteral("[a-z0-9_-]+"));
    EXPECT_TRUE(text_rules::matchesWhole(id, QStringLiteral("wells_pe")));
    EXPECT_FALSE(text_rules::matchesWhole(id, QStringLiteral("wells_pe\n")));
    EXPECT_FALSE(text_rules::matchesWhole(id, QStringLiteral("x y")));
    EXPECT_FALSE(text_rules::matchesWhole(id, QString()));
}

} // namespace core_number_text_test
