/*
 * Checks the building blocks that calculators rest on: the CalcValue type, the readers that turn
 * entries into numbers or booleans, the language choosers, the ComputeFunction wrapper and the
 * ready-made result shapes. Input flows from a CalcValues map through the readers into a compute
 * function, and the wrapper inspects what comes back before a caller sees it. The small compute
 * functions in the middle exist to feed that wrapper good, non-finite and failing results. The
 * tests keep their data local and need no particular order.
 */
#include "calc_test_support.h"

#include "core/models/calc_text.h"
#include "core/models/calc_values.h"
#include "core/models/calculator.h"
#include "core/text/number_text.h"

#include <gtest/gtest.h>

#include <limits>
#include <stdexcept>

namespace core_calc_calc_model_test {

using calc_test::str;

namespace {
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();
} // namespace

// ---- the value type --------------------------------------------------------------------------

TEST(CalcModel, ValueEqualityComparesNumbersByValueAndNothingAcrossOtherKinds) {
    // The members take CalcValue, so the C++ type of each literal decides the kind under test: 1
    // is an integer, 1.0 a decimal, true a boolean and "1" a text.
    struct Row {
        CalcValue a;
        CalcValue b;
        bool equal;
        const char* why;
    };
    // Converted to double this would round to 9007199254740992 and look equal to the decimal in
    // its row. The comparison between integer and decimal therefore has to be exact.
    const std::int64_t big = 9007199254740993; // 2^53 + 1: no double holds it
    const Row rows[] = {
        {1, 1.0, true, "a whole number equals the same decimal"},
        {1.0, 1, true, "in either order"},
        {0, -0.0, true, "zero and negative zero are the same number"},
        {2, 2.5, false, "different numbers"},
        {big, 9007199254740992.0, false, "no rounding through double"},
        {true, 1, false, "true is not the number 1"},
        {false, 0, false, "false is not the number 0"},
        {"1", 1, false, "a text is not a number"},
        {"male", "male", true, "same text"},
        {"male", "Male", false, "texts compare exactly"},
        {CalcValue::none(), CalcValue::none(), true, "none equals none"},
        {CalcValue(), CalcValue(), true, "absent equals absent"},
        {CalcValue(), CalcValue::none(), false, "absent is not none"},
        {CalcValue::none(), "", false, "none is not the empty text"},
        {kNaN, kNaN, false, "NaN equals nothing"},
        {kInf, kInf, true, "the same infinity"},
    };
    // Each pair is compared in both orders, because a comparison that depends on the kind of its
    // left side could be right one way and wrong the other. Comparing the outcome with row.equal
    // lets the same loop cover equal and unequal pairs.
    for (const auto& row : rows) {
        EXPECT_EQ(row.a == row.b, row.equal) << row.why;
        EXPECT_EQ(row.b == row.a, row.equal) << row.why << " (swapped)";
    }
}

TEST(CalcModel, ValueKeepsItsKindAndTextForm) {
    EXPECT_EQ(CalcValue(2).kind(), CalcValue::Kind::integer);
    EXPECT_EQ(CalcValue(2.0).kind(), CalcValue::Kind::decimal);
    EXPECT_EQ(CalcValue(true).kind(), CalcValue::Kind::boolean);
    EXPECT_EQ(CalcValue("2").kind(), CalcValue::Kind::text);
    // Looking up a key that is not in the map gives a default-built value, and that has to report
    // absent rather than none.
    EXPECT_EQ(CalcValues().value(QStringLiteral("weight")).kind(), CalcValue::Kind::absent);

    EXPECT_EQ(str(CalcValue(2).textForm()), "2");
    EXPECT_EQ(str(CalcValue(70.0).textForm()), "70.0");
    EXPECT_EQ(str(CalcValue(7.5).textForm()), "7.5");
    EXPECT_EQ(str(CalcValue(true).textForm()), "true");
    EXPECT_EQ(str(CalcValue("2024-03-07").textForm()), "2024-03-07");
    // None becomes an empty text, yet the equality rows above keep it distinct from "". The text
    // form alone cannot tell the two apart.
    EXPECT_EQ(str(CalcValue::none().textForm()), "");
}

// ---- readers ---------------------------------------------------------------------------------

TEST(CalcModel, NumberReaderGivesZeroForWhatDoesNotReadAsADecimal) {
    struct Row {
        CalcValue value;
        double expected;
    };
    const Row rows[] = {
        {CalcValue::none(), 0},
        {CalcValue(), 0},
        {"", 0},
        {true, 0},
        {"12,5", 0},
        {"2024-03-07", 0},
        {2, 2},
        {7.5, 7.5},
        {"7.5", 7.5},
        {" 7.5 ", 7.5},
        {-3, -3},
        {"abc", 0},
    };
    // Printing the entry identifies the failing row, since these rows carry no description.
    for (const auto& row : rows) {
        EXPECT_EQ(calc_values::n(row.value), row.expected) << ::testing::PrintToString(row.value);
    }
}

// The number 1 counts in either kind, but the text "1" does not, and "True" fails because of its
// capital letter. Other non-zero numbers such as 2 and 0.5 are false, unlike in C++.
TEST(CalcModel, BooleanReaderAcceptsTrueTheTextTrueAndTheNumberOne) {
    const CalcValue yes[] = {1, 1.0, true, "true"};
    const CalcValue no[] = {"1", "yes", "True", false, 0, 2, 0.5, CalcValue::none(), CalcValue()};
    for (const auto& value : yes) {
        EXPECT_TRUE(calc_values::b(value)) << ::testing::PrintToString(value);
    }
    for (const auto& value : no) {
        EXPECT_FALSE(calc_values::b(value)) << ::testing::PrintToString(value);
    }
}

// An entry has a value once the user has given some answer, so false and 0 count. None, an absent
// key and a text of nothing but spaces do not, and a non-breaking space is treated as a space.
TEST(CalcModel, HasValueAndReviewedCount) {
    const CalcValues values = {{"blank", "  "}, {"nbsp", "\u00a0"}, {"none", CalcValue::none()},
                               {"off", false},  {"zero", 0},        {"text", "x"},
                               {"number", 72.5}};
    EXPECT_FALSE(calc_values::hasValue(values, "blank"));
    EXPECT_FALSE(calc_values::hasValue(values, "nbsp"));
    EXPECT_FALSE(calc_values::hasValue(values, "none"));
    EXPECT_FALSE(calc_values::hasValue(values, "missing"));
    EXPECT_TRUE(calc_values::hasValue(values, "off"));
    EXPECT_TRUE(calc_values::hasValue(values, "zero"));
    EXPECT_TRUE(calc_values::hasValue(values, "text"));
    // hasValues needs all of the named keys: "off" alone would pass, but together with "none" the
    // answer is false.
    EXPECT_TRUE(calc_values::hasValues(values, {"off", "zero", "number"}));
    EXPECT_FALSE(calc_values::hasValues(values, {"off", "none"}));

    // Present keys count whatever they hold, none and false included; absent keys do not.
    EXPECT_EQ(calc_values::reviewedCount(values, {"none", "off", "blank", "missing", "other"}), 3);
    EXPECT_EQ(calc_values::reviewedCount({}, {"a", "b"}), 0);
}

// ---- text choosers ---------------------------------------------------------------------------

TEST(CalcModel, TextChoosersPickByLanguageWithTheirOwnFallback) {
    const QString de = QStringLiteral("Gewicht"), en = QStringLiteral("Weight"),
                  tr = QStringLiteral("Kilo");
    struct Row {
        const char* lang;
        QString englishFallback;
        QString turkishFallback;
    };
    const Row rows[] = {
        {"tr", tr, tr}, {"de", de, de}, {"en", en, en}, {"fr", en, tr}, {"", en, tr},
    };
    for (const auto& row : rows) {
        const QString lang = QString::fromLatin1(row.lang);
        EXPECT_EQ(calc_text::chooseEnglishFallback(lang, de, en, tr), row.englishFallback)
            << row.lang;
        EXPECT_EQ(calc_text::chooseTurkishFallback(lang, de, en, tr), row.turkishFallback)
            << row.lang;
    }

    using calc_text::chooseGermanOptional;
    // The argument order differs from the choosers above: English, Turkish, then German, which
    // comes last so that it can be left out. Swapping the orders would compile, since all are
    // strings.
    EXPECT_EQ(chooseGermanOptional("tr", en, tr, de), tr);
    EXPECT_EQ(chooseGermanOptional("de", en, tr, de), de);
    EXPECT_EQ(chooseGermanOptional("de", en, tr), en); // no German text: English
    EXPECT_EQ(chooseGermanOptional("en", en, tr, de), en);
    EXPECT_EQ(chooseGermanOptional("fr", en, tr, de), en);
}

// ---- the compute wrapper: no NaN or infinity ever reaches a result ---------------------------

namespace {

// Has the same signature as a compute function, because the wrapper calls it with the same
// arguments. It gives "%" as the unit, so it cannot be confused with the generic request for
// input, whose unit is empty.
CalculatorResult guardOf(const CalcValues&, const ComputeContext& c) {
    return calc_result::missingInput(calc_result::completeRequiredInputsLabel(c.lang),
                                     QStringLiteral("Enter a and b."), QStringLiteral("%"));
}

// a / b with one decimal, as a definition file would write it.
CalculatorResult ratio(const CalcValues& values, const ComputeContext&) {
    // There is no check for zero here on purpose of the test: a missing or zero b makes this
    // infinity, or NaN when a is 0 as well. Floating-point division does not throw, so the bad
    // number travels on to the formatting step.
    const double r = calc_values::n(values, "a") / calc_values::n(values, "b");
    return {calc_result::fixed(r, 1), QStringLiteral("%"), QStringLiteral("High"), SevClass::high,
            QString()};
}

// The same, formatted without the helper: the wrapper still catches the text.
CalculatorResult ratioUnchecked(const CalcValues& values, const ComputeContext&) {
    // The non-finite number is turned into ordinary text here, so the returned value is all that
    // the wrapper has to recognise it by.
    const double r = calc_values::n(values, "a") / calc_values::n(values, "b");
    return {number_text::formatFixed(r, 1), QString(), QStringLiteral("High"), SevClass::high,
            QString()};
}

// Truncation drops the fraction, so 7.9 gives 7. Infinity has no whole-number form, which makes
// this a different way to fail than the formatting in the two ratio functions.
CalculatorResult wholeOf(const CalcValues& values, const ComputeContext&) {
    return {number_text::plainInteger(number_text::truncateToInteger(calc_values::n(values, "a"))),
            QString(), QString(), SevClass::low, QString()};
}

// Stands for a failure that has nothing to do with non-finite numbers.
CalculatorResult throwsOther(const CalcValues&, const ComputeContext&) {
    throw std::runtime_error("unexpected input");
}

// Returns a word as its value, so a wrapper that replaced everything that is not a number would be
// caught.
CalculatorResult wordResult(const CalcValues&, const ComputeContext&) {
    return {QStringLiteral("Positive"), QString(), QStringLiteral("PE Not Excluded"), SevClass::mod,
            QString()};
}

} // namespace

TEST(CalcModel, NonFiniteNumbersBecomeTheIncompleteInputResult) {
    const ComputeFunction checked(ratio, guardOf);
    const ComputeFunction unchecked(ratioUnchecked, guardOf);
    const ComputeContext en{QStringLiteral("en"), {}};
    const CalculatorResult guard = guardOf({}, en);
    // Confirms that the reference really is the dash result before the comparisons below rely on
    // it.
    ASSERT_EQ(str(guard.value), "\u2014");

    // 3 / 4 is 0.75, which a double holds exactly, so this also fixes that a half is rounded up to
    // 0.8.
    EXPECT_EQ(checked({{"a", 3}, {"b", 4}}, en).value, QStringLiteral("0.8"));
    // The whole result is compared, not just the value. Both ratio functions set the label "High"
    // and a high severity, and none of that may survive next to a dash.
    for (const ComputeFunction& compute : {checked, unchecked}) {
        EXPECT_EQ(compute({{"a", 3}, {"b", 0}}, en), guard) << "division by zero: Infinity";
        EXPECT_EQ(compute({{"a", -3}, {"b", 0}}, en), guard) << "-Infinity";
        EXPECT_EQ(compute({{"a", 0}, {"b", 0}}, en), guard) << "NaN";
        EXPECT_EQ(compute({{"a", "Infinity"}, {"b", 1}}, en), guard) << "an infinite input";
    }
    // A whole-number conversion of a non-finite number is incomplete input as well.
    EXPECT_EQ(ComputeFunction(wholeOf, guardOf)({{"a", "1e400"}}, en), guard);
    EXPECT_EQ(str(ComputeFunction(wholeOf, guardOf)({{"a", 7.9}}, en).value), "7");
}

TEST(CalcModel, WithoutItsOwnGuardTheGenericMissingInputResultStandsIn) {
    // Built without a second argument, so the wrapper has no guard to call and must supply a
    // result itself.
    const ComputeFunction compute(ratio);
    struct Row {
        const char* lang;
        const char* label;
    };
    const Row rows[] = {{"en", "Complete Required Inputs"},
                        {"de", "Pflichtangaben ergänzen"},
                        {"tr", "Gerekli Verileri Tamamlayın"},
                        {"fr", "Complete Required Inputs"}};
    // 1 / 0 triggers the replacement each time. The unit must be empty although ratio() sets "%",
    // and an unknown language such as "fr" reads English.
    for (const auto& row : rows) {
        const CalculatorResult result =
            compute({{"a", 1}, {"b", 0}}, ComputeContext{QString::fromLatin1(row.lang), {}});
        EXPECT_EQ(str(result.value), "\u2014") << row.lang;
        EXPECT_EQ(str(result.label), row.label) << row.lang;
        EXPECT_EQ(result.sevClass, SevClass::mod) << row.lang;
        EXPECT_TRUE(result.unit.isEmpty()) << row.lang;
    }
}

// The replacement is limited to non-finite numbers. A word passes unchanged, and an unrelated
// exception leaves the wrapper with its type intact instead of being shown as missing input.
TEST(CalcModel, OtherResultsAndFailuresPassThroughUnchanged) {
    const ComputeContext en{QStringLiteral("en"), {}};
    EXPECT_EQ(str(ComputeFunction(wordResult, guardOf)({}, en).value), "Positive");
    // Any other failure is the caller's to report.
    EXPECT_THROW(ComputeFunction(throwsOther, guardOf)({}, en), std::runtime_error);
    // An entry without a compute gives the shared empty result.
    EXPECT_EQ(ComputeFunction()({{"a", 1}}, en), calc_result::empty());
    EXPECT_EQ(calc_result::empty(), (CalculatorResult{{}, {}, {}, SevClass::info, {}}));
}

// The shapes differ in how much they show: a prompt has a unit but no value, an incomplete review
// keeps the count reached so far, and missing input shows a dash.
TEST(CalcModel, ResultShapesAndSeverityColours) {
    const CalculatorResult prompt = calc_result::prompt(
        QStringLiteral("points"), QStringLiteral("Evaluate All Criteria"), QStringLiteral("Tick"));
    EXPECT_TRUE(prompt.value.isEmpty());
    EXPECT_EQ(str(prompt.unit), "points");

    const CalculatorResult review = calc_result::incompleteReview(
        QStringLiteral("1"), QStringLiteral("points"), QStringLiteral("Review All Criteria"),
        QStringLiteral("Unreviewed criteria"));
    EXPECT_EQ(str(review.value), "1");
    EXPECT_EQ(review.sevClass, SevClass::mod);

    const CalculatorResult missing =
        calc_result::missingInput(QStringLiteral("Complete Required Inputs"), QString());
    EXPECT_EQ(str(missing.value), "\u2014");
    EXPECT_EQ(missing.sevClass, SevClass::mod);

    // Strong and light shades are both sampled, and critical is checked for both, so exchanging
    // the two members or shifting the severities by one is noticed.
    EXPECT_EQ(sevColors(SevClass::info).strong, 0xFF3182CEu);
    EXPECT_EQ(sevColors(SevClass::low).light, 0xFFF0FFF4u);
    EXPECT_EQ(sevColors(SevClass::mod).strong, 0xFFD69E2Eu);
    EXPECT_EQ(sevColors(SevClass::high).light, 0xFFFFF5F5u);
    EXPECT_EQ(sevColors(SevClass::critical).strong, 0xFF822727u);
    EXPECT_EQ(sevColors(SevClass::critical).light, 0xFFFDE8E8u);
}

} // namespace core_calc_calc_model_test
