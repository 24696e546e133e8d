/*
 * Follows the liquid dose form from typed texts to the card or error message on screen, in
 * English, German and Turkish. press runs that path: buildInput turns texts into numbers, the
 * service calculates, and then resultView builds the card or errorMessage words the refusal.
 * shownOf reduces a card to plain strings, which the worked examples compare as a whole, while
 * other tests read single parts of the card. The last test calls the view's lists of choices,
 * fields and modes directly, without a calculation. Each test builds its own texts, so their order
 * doesn't matter.
 */
#include "core/services/pediatric_liquid_dose_service.h"
#include "core/services/pediatric_liquid_dose_view.h"

#include "dosing_test_support.h"

#include <gtest/gtest.h>

#include <vector>

namespace core_dosing_pediatric_liquid_dose_view_test {

using namespace dosing_test;
namespace view = pediatric_liquid_dose_view;
using Basis = PediatricDoseBasis;
using Code = PediatricLiquidDoseErrorCode;

namespace {

// The form as a user fills it: 10 kg, 15 mg/kg/dose, 4 a day, 120 mg in 5 mL.
view::LiquidFormTexts paracetamolForm() {
    // Maximums, duration and bottle volume are left empty. A card from this form therefore carries
    // the warning that no maximum was checked, and shows no course total or bottle count.
    view::LiquidFormTexts texts;
    texts.weight = qs("10");
    texts.prescribedDose = qs("15");
    texts.dosesPerDay = qs("4");
    texts.concentrationAmount = qs("120");
    texts.concentrationVolume = qs("5");
    return texts;
}

// What a user reads on the card, as standard strings that compare by value. Warnings are kept by
// key alone, because their wording is checked in a separate test and would bloat each row here.
struct Shown {
    std::string primary;
    std::string primaryMg;
    std::vector<std::pair<std::string, std::string>> metrics;
    std::string concentration;
    std::string rounding;
    std::vector<std::string> warningKeys;
};

Shown shownOf(const view::LiquidResultView& v) {
    // Filled by position: the two empty braces are metrics and warningKeys, which the loops below
    // fill in display order. line() gives label and value together, as in "Rounding: 0.1 mL
    // (+0.8%)", whereas the value member used in other tests lacks the label.
    Shown shown{str(v.primaryValue),         str(v.primaryMg),       {},
                str(v.concentration.line()), str(v.rounding.line()), {}};
    for (const DoseLabelledValue& metric : v.metrics) {
        shown.metrics.emplace_back(str(metric.label), str(metric.value));
    }
    for (const DoseNote& note : v.warnings) {
        shown.warningKeys.push_back(str(note.elementKey));
    }
    return shown;
}

// Calculates the form as the screen does and returns the card, or the error message.
struct Outcome {
    // A finished press fills one of the two: a card with an empty error, or no card and a message.
    std::optional<view::LiquidResultView> card;
    std::string error;
};

// The increment is a number and not a text because it comes from a list of choices, not from a
// typed field.
Outcome press(Basis basis, const view::LiquidFormTexts& texts, double increment, const char* lang) {
    // Outside the try block on purpose: unreadable texts are expected to reach the service as bad
    // values and be refused there, so an exception from the conversion itself fails the test.
    const PediatricLiquidDoseInput input = view::buildInput(basis, texts, increment);
    try {
        // The view needs the input as well as the result, since the card repeats the label amount
        // and volume and the chosen increment, which the result fields don't carry.
        return {view::resultView(input, PediatricLiquidDoseService().calculate(input), qs(lang)),
                {}};
    } catch (const PediatricLiquidDoseException& e) {
        return {std::nullopt, str(view::errorMessage(e.code(), qs(lang)))};
    }
}

} // namespace

TEST(PediatricLiquidDoseView, WorkedExamplesShowTheirTextsInEachLanguage) {
    // One form, increment and language with the whole card expected for them. The texts are stored
    // in the row, so several rows can reuse a form under another language.
    struct Row {
        const char* name;
        Basis basis;
        view::LiquidFormTexts texts;
        double increment;
        const char* lang;
        Shown shown;
    };
    view::LiquidFormTexts course = paracetamolForm();
    course.duration = qs("5");
    course.bottleVolume = qs("100");
    // 20 kg asks for 300 mg, so the 250 mg maximum applies. With the 0.5 mL increment used in its
    // row, rounding up would pass that maximum too, and two warnings are expected.
    view::LiquidFormTexts capped = paracetamolForm();
    capped.weight = qs("20");
    capped.maxSingle = qs("250");
    // Filled by position: weight, dose, doses per day, label amount, label volume, then an empty
    // single maximum, the daily maximum of 4000 mg, and empty duration and bottle volume. Moving a
    // field in the struct would silently shift these texts.
    view::LiquidFormTexts daily{qs("30"), qs("50"),   qs("3"), qs("250"), qs("5"),
                                {},       qs("4000"), {},      {}};
    // Both limits take part: 150 mg is first cut to 140 mg, then to 480 / 4 = 120 mg by the daily
    // limit.
    view::LiquidFormTexts both = paracetamolForm();
    both.maxSingle = qs("140");
    both.maxDaily = qs("480");
    // Expected wherever neither maximum is filled in; a single entered maximum is enough to
    // replace it, as the capped rows show.
    const std::vector<std::string> unchecked{"pedDoseMaximumUncheckedWarning"};

    // Amounts and volumes show at most three decimals without trailing zeros, so 10.41666... reads
    // "10.417" and 126.0 reads "126". Percentages have at most one decimal and a sign, so -0.625
    // reads "-0.6%", while zero has no sign. German and Turkish use a decimal comma, and thousands
    // are not grouped in any row.
    const Row rows[] = {
        {"10 kg, English",
         Basis::mgPerKgPerDose,
         paracetamolForm(),
         0.1,
         "en",
         {"6.3 mL/dose",
          "151.2 mg",
          {{"Target dose", "150 mg"},
           {"Exact volume", "6.25 mL"},
           {"Daily dose", "600 mg"},
           {"Daily volume", "25.2 mL"}},
          "Concentration: 120 mg / 5 mL (24 mg/mL)",
          "Rounding: 0.1 mL (+0.8%)",
          unchecked}},
        {"10 kg, German",
         Basis::mgPerKgPerDose,
         paracetamolForm(),
         0.1,
         "de",
         {"6,3 mL/Gabe",
          "151,2 mg",
          {{"Zieldosis", "150 mg"},
           {"Exaktes Volumen", "6,25 mL"},
           {"Tagesdosis", "600 mg"},
           {"Tagesvolumen", "25,2 mL"}},
          "Konzentration: 120 mg / 5 mL (24 mg/mL)",
          "Rundung: 0,1 mL (+0,8%)",
          unchecked}},
        {"10 kg, Turkish",
         Basis::mgPerKgPerDose,
         paracetamolForm(),
         0.1,
         "tr",
         {"6,3 mL/doz",
          "151,2 mg",
          {{"Hedef doz", "150 mg"},
           {"Kesin hacim", "6,25 mL"},
           {"Günlük doz", "600 mg"},
           {"Günlük hacim", "25,2 mL"}},
          "Konsantrasyon: 120 mg / 5 mL (24 mg/mL)",
          "Yuvarlama: 0,1 mL (+0,8%)",
          unchecked}},
        {"over 5 days in 100 mL bottles",
         Basis::mgPerKgPerDose,
         course,
         0.1,
         "en",
         {"6.3 mL/dose",
          "151.2 mg",
          {{"Target dose", "150 mg"},
           {"Exact volume", "6.25 mL"},
           {"Daily dose", "600 mg"},
           {"Daily volume", "25.2 mL"},
           {"Course total", "126 mL"},
           {"Bottles needed", "2"}},
          "Concentration: 120 mg / 5 mL (24 mg/mL)",
          "Rounding: 0.1 mL (+0.8%)",
          unchecked}},
        {"20 kg with 250 mg maximum",
         Basis::mgPerKgPerDose,
         capped,
         0.5,
         "en",
         {"10 mL/dose",
          "240 mg",
          {{"Target dose", "250 mg"},
           {"Exact volume", "10.417 mL"},
           {"Daily dose", "1000 mg"},
           {"Daily volume", "40 mL"}},
          "Concentration: 120 mg / 5 mL (24 mg/mL)",
          "Rounding: 0.5 mL (-4%)",
          {"pedDoseCapWarning", "pedDoseRoundingMaximumWarning"}}},
        {"30 kg amoxicillin with 4000 mg a day",
         Basis::mgPerKgPerDose,
         daily,
         0.5,
         "en",
         {"26.5 mL/dose",
          "1325 mg",
          {{"Target dose", "1333.333 mg"},
           {"Exact volume", "26.667 mL"},
           {"Daily dose", "4000 mg"},
           {"Daily volume", "79.5 mL"}},
          "Concentration: 250 mg / 5 mL (50 mg/mL)",
          "Rounding: 0.5 mL (-0.6%)",
          {"pedDoseCapWarning"}}},
        {"30 kg amoxicillin, German",
         Basis::mgPerKgPerDose,
         daily,
         0.5,
         "de",
         {"26,5 mL/Gabe",
          "1325 mg",
          {{"Zieldosis", "1333,333 mg"},
           {"Exaktes Volumen", "26,667 mL"},
           {"Tagesdosis", "4000 mg"},
           {"Tagesvolumen", "79,5 mL"}},
          "Konzentration: 250 mg / 5 mL (50 mg/mL)",
          "Rundung: 0,5 mL (-0,6%)",
          {"pedDoseCapWarning"}}},
        {"both maximums",
         Basis::mgPerKgPerDose,
         both,
         0.1,
         "en",
         {"5 mL/dose",
          "120 mg",
          {{"Target dose", "120 mg"},
           {"Exact volume", "5 mL"},
           {"Daily dose", "480 mg"},
           {"Daily volume", "20 mL"}},
          "Concentration: 120 mg / 5 mL (24 mg/mL)",
          "Rounding: 0.1 mL (0%)",
          {"pedDoseCapWarning"}}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const Outcome outcome = press(row.basis, row.texts, row.increment, row.lang);
        // Stops before the empty card would be dereferenced, and prints the message that the user
        // would have seen instead.
        ASSERT_TRUE(outcome.card) << outcome.error;
        const Shown shown = shownOf(*outcome.card);
        EXPECT_EQ(shown.primary, row.shown.primary);
        EXPECT_EQ(shown.primaryMg, row.shown.primaryMg);
        // Comparing whole lists also catches a missing, extra or reordered metric, such as a
        // course total shown without a duration.
        EXPECT_EQ(shown.metrics, row.shown.metrics);
        EXPECT_EQ(shown.concentration, row.shown.concentration);
        EXPECT_EQ(shown.rounding, row.shown.rounding);
        // The exact list is required, so an unexpected additional warning fails the row as well.
        EXPECT_EQ(shown.warningKeys, row.shown.warningKeys);
    }
}

TEST(PediatricLiquidDoseView, CardTitlesAndWarningTextsInEnglish) {
    // 250 / 24 = 10.417 mL is 20.83 increments of 0.5 mL. Rounding to 21 would mean 252 mg, so
    // this one form triggers both the cap warning and the rounding-limit warning.
    view::LiquidFormTexts capped = paracetamolForm();
    capped.weight = qs("20");
    capped.maxSingle = qs("250");
    const Outcome outcome = press(Basis::mgPerKgPerDose, capped, 0.5, "en");
    ASSERT_TRUE(outcome.card) << outcome.error;
    const view::LiquidResultView& card = *outcome.card;
    EXPECT_EQ(str(card.caption), "Measurable volume");
    EXPECT_EQ(str(card.closingNote),
              "This output is a mathematical dose-to-volume conversion only. Separately verify "
              "the drug, indication, age, route, renal/hepatic function, treatment duration, and "
              "maximum dose in a pediatric formulary or local protocol.");
    // Both entries are read by index below, so a wrong count has to end the test here.
    ASSERT_EQ(card.warnings.size(), 2);
    // Compares key, text and colour in one step. The cap note must come before the note on
    // rounding.
    EXPECT_EQ(card.warnings[0],
              (DoseNote{qs("pedDoseCapWarning"),
                        qs("The entered maximum single dose was applied. The capped dose, not the "
                           "raw calculation, was converted to volume."),
                        dose_colors::amber}));
    EXPECT_EQ(card.warnings[1],
              (DoseNote{qs("pedDoseRoundingMaximumWarning"),
                        qs("The selected measuring increment would exceed an entered maximum; the "
                           "practical volume was reduced to the nearest measurable value below "
                           "that maximum."),
                        dose_colors::amber}));

    // When both limits apply, the card has one cap warning under the same key, and only its
    // wording tells the two cases apart. The key check in the worked examples can't see that
    // difference, hence the text check here.
    view::LiquidFormTexts both = paracetamolForm();
    both.maxSingle = qs("140");
    both.maxDaily = qs("480");
    // value() throws if the form was refused, so the test fails with an exception instead of
    // reading an empty optional.
    EXPECT_EQ(str(press(Basis::mgPerKgPerDose, both, 0.1, "en").card.value().warnings[0].text),
              "The maximum single and daily doses were applied in sequence. The result shows the "
              "capped dose.");
    EXPECT_EQ(str(press(Basis::mgPerKgPerDose, paracetamolForm(), 0.1, "en")
                      .card.value()
                      .warnings[0]
                      .text),
              "No maximum single or daily dose was entered; this result does not check product- "
              "or indication-specific maximums.");
}

TEST(PediatricLiquidDoseView, RoundingWarningNeedsMoreThanFivePercentAsComputed) {
    // 1 mg from 1 mg in 1 mL is exactly 1 mL; the increment alone sets the deviation.
    struct Row {
        double increment;
        const char* rounding;
        bool red;
    };
    // Each increment is close to 1 mL, so one increment is the nearest count and the practical
    // volume equals the increment: 1.051 mL deviates by +5.1 %. The rows lie on both sides of 5 %
    // and cover both signs, because a dose that is too small counts like one that is too large.
    const Row rows[] = {
        {1.051, "1.051 mL (+5.1%)", true},
        {0.949, "0.949 mL (-5.1%)", true},
        {1.049, "1.049 mL (+4.9%)", false},
    };
    // Weight 10 kg, 1 mg once a day, from 1 mg in 1 mL. The weight plays no part in the arithmetic
    // of a fixed dose.
    view::LiquidFormTexts texts{qs("10"), qs("1"), qs("1"), qs("1"), qs("1"), {}, {}, {}, {}};
    for (const Row& row : rows) {
        const Outcome outcome = press(Basis::fixedMgPerDose, texts, row.increment, "en");
        ASSERT_TRUE(outcome.card) << outcome.error;
        const view::LiquidResultView& card = *outcome.card;
        EXPECT_EQ(str(card.rounding.value), row.rounding);
        // Looks the note up by its key, because no maximum is entered and other notes may stand in
        // the list too.
        bool shown = false;
        for (const DoseNote& note : card.warnings) {
            if (note.elementKey == qs("pedDoseRoundingWarning")) {
                shown = true;
                // This note is red, unlike the amber notes about maximums.
                EXPECT_EQ(note.color, dose_colors::red);
                EXPECT_EQ(str(note.text),
                          "Rounding to a measurable volume differs from the target by more than "
                          "5%. Verify a finer oral syringe, another concentration, or an "
                          "appropriate dilution in the local protocol.");
            }
        }
        // Checks both directions: the note must be there above 5 % and absent below it.
        EXPECT_EQ(shown, row.red) << row.increment;
    }

    // A deviation of -0.03 % with one decimal shows as 0%, without a sign.
    texts.prescribedDose = qs("2.5008");
    const Outcome tiny = press(Basis::fixedMgPerDose, texts, 0.1, "en");
    ASSERT_TRUE(tiny.card) << tiny.error;
    EXPECT_EQ(str(tiny.card->rounding.value), "0.1 mL (0%)");
}

TEST(PediatricLiquidDoseView, FormTextsReachTheServiceAsTheUserMeantThem) {
    struct Row {
        const char* name;
        view::LiquidFormTexts texts;
        const char* error; // empty: a result
    };
    // Edits a copy of the valid form and returns it, so each row names just the field it is about
    // and the rest can't cause the error.
    const auto form = [](auto edit) {
        view::LiquidFormTexts texts = paracetamolForm();
        edit(texts);
        return texts;
    };
    // A text that can't be read gets the same message as a number out of range; there is no
    // separate parsing error. "2.5" doses must be refused and not cut to 2, and a decimal comma is
    // accepted even with English as the language.
    const Row rows[] = {
        {"empty form: the weight is checked first", view::LiquidFormTexts{},
         "Weight must be between 0.5 and 100 kg."},
        {"doses per day empty", form([](auto& t) { t.dosesPerDay = qs(""); }),
         "Doses per day must be a whole number between 1 and 24."},
        {"doses per day 0", form([](auto& t) { t.dosesPerDay = qs("0"); }),
         "Doses per day must be a whole number between 1 and 24."},
        {"doses per day 25", form([](auto& t) { t.dosesPerDay = qs("25"); }),
         "Doses per day must be a whole number between 1 and 24."},
        {"doses per day 2.5", form([](auto& t) { t.dosesPerDay = qs("2.5"); }),
         "Doses per day must be a whole number between 1 and 24."},
        {"a decimal comma", form([](auto& t) { t.weight = qs("10,0"); }), ""},
        {"two decimal points", form([](auto& t) { t.weight = qs("1.2.3"); }),
         "Weight must be between 0.5 and 100 kg."},
        {"dose with two points", form([](auto& t) { t.prescribedDose = qs("1.5.0"); }),
         "The verified target dose must be greater than zero."},
        {"blank optional fields are absent", form([](auto& t) {
             // Spaces alone count as not entered. An optional field that holds "0" was entered,
             // though, and is refused in the rows below.
             t.maxSingle = qs("   ");
             t.duration = qs(" ");
         }),
         ""},
        {"a maximum of 0", form([](auto& t) { t.maxDaily = qs("0"); }),
         "An entered maximum dose must be greater than zero."},
        {"label volume 0", form([](auto& t) { t.concentrationVolume = qs("0"); }),
         "The label amount in mg and volume in mL must be greater than zero."},
        {"duration 0", form([](auto& t) { t.duration = qs("0"); }),
         "Treatment duration must be greater than zero."},
        {"bottle 0", form([](auto& t) {
             // With a duration present the message can't come from the rule that a bottle volume
             // needs one.
             t.duration = qs("5");
             t.bottleVolume = qs("0");
         }),
         "Bottle/final volume must be greater than zero."},
        {"bottle without duration", form([](auto& t) { t.bottleVolume = qs("100"); }),
         "Enter treatment duration to calculate the number of bottles."},
    };
    for (const Row& row : rows) {
        const Outcome outcome = press(Basis::mgPerKgPerDose, row.texts, 0.1, "en");
        EXPECT_EQ(outcome.error, row.error) << row.name;
        // Ties the two halves together: a card exactly when no message is expected.
        EXPECT_EQ(outcome.card.has_value(), std::string(row.error).empty()) << row.name;
    }

    // "1,5" and "1.5" mean the same.
    view::LiquidFormTexts comma = paracetamolForm();
    comma.prescribedDose = qs("1,5");
    view::LiquidFormTexts point = paracetamolForm();
    point.prescribedDose = qs("1.5");
    // Compares the complete inputs, so a comma that disturbed another field would show up as well.
    EXPECT_EQ(view::buildInput(Basis::mgPerKgPerDose, comma, 0.1),
              view::buildInput(Basis::mgPerKgPerDose, point, 0.1));
    // Equality alone would also hold if both texts were misread in the same way, so the number
    // itself is pinned here.
    EXPECT_EQ(view::buildInput(Basis::mgPerKgPerDose, comma, 0.1).prescribedDose, 1.5);
}

TEST(PediatricLiquidDoseView, EveryErrorCodeHasItsMessage) {
    // key is the last part of the translation key; the common prefix is added in the loop.
    struct Row {
        Code code;
        const char* key;
        const char* english;
    };
    // Listed by hand, so a new error code needs a row of its own here to be covered. Several codes
    // share a message: both weight codes, both label values and both maximums each lead the user
    // to the same correction.
    const Row rows[] = {
        {Code::invalidWeightKg, "weight", "Weight must be between 0.5 and 100 kg."},
        {Code::weightKgOutOfRange, "weight", "Weight must be between 0.5 and 100 kg."},
        {Code::invalidPrescribedDose, "dose",
         "The verified target dose must be greater than zero."},
        {Code::dosesPerDayOutOfRange, "dosesPerDay",
         "Doses per day must be a whole number between 1 and 24."},
        {Code::invalidConcentrationAmountMg, "concentration",
         "The label amount in mg and volume in mL must be greater than zero."},
        {Code::invalidConcentrationVolumeMl, "concentration",
         "The label amount in mg and volume in mL must be greater than zero."},
        {Code::invalidMaxSingleDoseMg, "maximum",
         "An entered maximum dose must be greater than zero."},
        {Code::invalidMaxDailyDoseMg, "maximum",
         "An entered maximum dose must be greater than zero."},
        {Code::invalidDurationDays, "duration", "Treatment duration must be greater than zero."},
        {Code::invalidBottleVolumeMl, "bottle", "Bottle/final volume must be greater than zero."},
        {Code::invalidRoundingIncrementMl, "rounding",
         "Measurement precision must be greater than zero."},
        {Code::roundingIncrementTooCoarse, "roundingTooCoarse",
         "The selected measurement precision is too coarse for this small volume. Choose a "
         "finer oral syringe increment or verify an appropriate concentration/dilution."},
        {Code::bottleVolumeRequiresDuration, "bottleRequiresDuration",
         "Enter treatment duration to calculate the number of bottles."},
        {Code::calculationOutOfRange, "calculation",
         "A safe numeric result could not be produced. Check the values and units."},
    };
    for (const Row& row : rows) {
        // Key and wording are checked separately, so a failure shows whether the mapping or the
        // translation is wrong.
        EXPECT_EQ(str(view::errorMessageKey(row.code)),
                  std::string("calcs.ped_dose.liquid.errors.") + row.key);
        EXPECT_EQ(str(view::errorMessage(row.code, qs("en"))), row.english);
    }
    // The limit inside the sentence follows the language too: "0,5" here, but "0.5" in English.
    EXPECT_EQ(str(view::errorMessage(Code::weightKgOutOfRange, qs("de"))),
              "Das Gewicht muss zwischen 0,5 und 100 kg liegen.");
    EXPECT_EQ(str(view::errorMessage(Code::weightKgOutOfRange, qs("tr"))),
              "Kilo 0,5 ile 100 kg arasında olmalıdır.");

    // The fifth worked example: 0.2 mL cannot be measured with a 1 mL syringe.
    const view::LiquidFormTexts tiny{qs("3"), qs("0.4"), qs("1"), qs("8"), qs("4"), {}, {}, {}, {}};
    // Compared with the message function instead of a literal, since the table above already fixes
    // the wording. What counts here is that the service's refusal reaches the screen under the
    // right code.
    EXPECT_EQ(press(Basis::fixedMgPerDose, tiny, 1.0, "en").error,
              str(view::errorMessage(Code::roundingIncrementTooCoarse, qs("en"))));
}

TEST(PediatricLiquidDoseView, ChoicesFieldsAndHandOver) {
    // The increments in every language, and the element keys built from the current value.
    struct Row {
        const char* lang;
        std::vector<std::string> labels;
    };
    // Only the decimal sign differs between the languages, and the whole millilitre is written
    // without decimals.
    const Row rows[] = {
        {"en", {"0.01 mL", "0.1 mL", "0.5 mL", "1 mL"}},
        {"de", {"0,01 mL", "0,1 mL", "0,5 mL", "1 mL"}},
        {"tr", {"0,01 mL", "0,1 mL", "0,5 mL", "1 mL"}},
    };
    for (const Row& row : rows) {
        std::vector<std::string> labels;
        for (const DoseChoice<double>& choice : view::roundingIncrementChoices(qs(row.lang))) {
            labels.push_back(str(choice.label));
        }
        // Also fixes the order, from the finest increment to the coarsest.
        EXPECT_EQ(labels, row.labels) << row.lang;
    }
    // Has to be one of the offered increments, or the form would start with a value that its own
    // list lacks.
    EXPECT_EQ(view::kDefaultRoundingIncrementMl, 0.1);
    // The key takes no language and keeps the decimal point, so it is the same in each
    // translation. A whole number keeps one decimal here, "1.0", although its label reads "1 mL".
    EXPECT_EQ(str(view::roundingFieldKey(0.01)), "pedDoseRoundingField_0.01");
    EXPECT_EQ(str(view::roundingFieldKey(0.1)), "pedDoseRoundingField_0.1");
    EXPECT_EQ(str(view::roundingFieldKey(1.0)), "pedDoseRoundingField_1.0");
    EXPECT_EQ(str(view::basisFieldKey(Basis::mgPerKgPerDay)), "pedDoseBasisField_mgPerKgPerDay");

    const auto basis = view::basisChoices(qs("en"));
    // The choices are read by index next, so the count has to be right first.
    ASSERT_EQ(basis.size(), 3);
    EXPECT_EQ(basis[0].value, Basis::mgPerKgPerDose);
    EXPECT_EQ(basis[1].value, Basis::mgPerKgPerDay);
    EXPECT_EQ(basis[2].value, Basis::fixedMgPerDose);

    // The nine fields in form order; the dose's unit follows the basis.
    const QList<view::LiquidFieldInfo> fields = view::numberFields(Basis::mgPerKgPerDay, qs("en"));
    std::vector<std::string> keys;
    for (const view::LiquidFieldInfo& field : fields) {
        keys.push_back(str(field.elementKey));
    }
    // The checks below pick fields by position: 0 is the weight, 1 the dose, 2 the doses per day,
    // 4 the label volume, and 5 to 8 the optional ones. A change of order here means changing
    // those indexes too.
    EXPECT_EQ(keys, (std::vector<std::string>{"pedDoseWeightField", "pedDosePrescribedDoseField",
                                              "pedDoseDosesPerDayField",
                                              "pedDoseConcentrationAmountField",
                                              "pedDoseConcentrationVolumeField",
                                              "pedDoseMaxSingleField", "pedDoseMaxDailyField",
                                              "pedDoseDurationField", "pedDoseBottleVolumeField"}));
    EXPECT_EQ(str(fields[1].suffix), "mg/kg/day");
    // Basis and language both shape the unit: a fixed dose drops the "/kg", and German says "Gabe"
    // for a dose.
    EXPECT_EQ(str(view::numberFields(Basis::fixedMgPerDose, qs("de"))[1].suffix), "mg/Gabe");
    EXPECT_TRUE(fields[2].wholeNumber);
    EXPECT_FALSE(fields[0].wholeNumber);
    EXPECT_EQ(str(fields[0].suffix), "kg");
    EXPECT_FALSE(fields[4].optional);
    // The first and the last of the four optional fields, which end the form.
    EXPECT_TRUE(fields[5].optional && fields[8].optional);

    // The weight handed over by the reference mode.
    EXPECT_EQ(str(view::handOverWeightText(12.5)), "12.5");
    EXPECT_EQ(str(view::handOverWeightText(20)), "20");
    EXPECT_EQ(str(view::handOverWeightText(12.345)), "12.35");

    // The mode switcher: reference first.
    const QList<PediatricDoseModeInfo>& modes = pediatricDoseModes();
    // Guards the index access below, where position 0 is the first button of the switcher and 2
    // the last.
    ASSERT_EQ(modes.size(), 3);
    EXPECT_EQ(modes[0].mode, PediatricDoseMode::reference);
    EXPECT_EQ(str(modes[0].elementKey), "pedDoseReferenceModeButton");
    EXPECT_EQ(modes[2].accentColor, 0xFFE67E22u);
    // Enumeration name and value joined by a point, the same form that the dose basis and the
    // error codes use.
    EXPECT_EQ(str(pediatric_dosing::toString(PediatricDoseMode::emergency)),
              "PediatricDoseMode.emergency");
}

} // namespace core_dosing_pediatric_liquid_dose_view_test
