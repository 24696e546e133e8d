/*
 * Checks three endocrine calculators, insulin resistance, the conversion between HbA1c and mean
 * glucose, and an insulin rate from body surface, against numbers that can be worked out by hand.
 * Each case builds a value map, passes it to run with the calculator id and an optional language,
 * and compares the formatted strings, so rounding and decimals are tested along with the formula.
 * Interpretations are mostly matched by their beginning, where the computed numbers stand.
 * Incomplete forms share one table of guards, and the last test compares the registered list with
 * the expected ids.
 */
#include "calc_test_support.h"

#include "core/data/calculators/calculator_lists.h"
#include "core/data/l10n/calc_table_check.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

namespace core_calc_calc_endocrine_test {

using calc_test::run;
using calc_test::str;

namespace {

// The em dash that stands in the value when no result can be given. It is the same character for
// all three calculators.
const char* const kMissing = "\u2014";

CalcValues homa(double glucose, double insulin) {
    return {{"glucose", glucose}, {"insulin", insulin}};
}

// Both directions use the key "value", and the mode decides how it is read: as a percentage here,
// as mg/dL in glucoseToA1c. A wrong mode would still give a number, only a meaningless one.
CalcValues a1cToGlucose(double hba1c) {
    return {{"mode", "hba1c_to_glucose"}, {"value", hba1c}};
}

CalcValues glucoseToA1c(double glucose) {
    return {{"mode", "glucose_to_hba1c"}, {"value", glucose}};
}

} // namespace

// The index is glucose in mg/dL times insulin in µU/mL, divided by 405: 90 × 4.5 / 405 = 1.00, and
// 110 × 20 / 405 = 5.43.
TEST(CalcEndocrine, HomaIrBands) {
    struct Row {
        double glucose;
        double insulin;
        const char* value;
        const char* label;
        SevClass sev;
    };
    // The rows sit around the bands: 0.59 is lower, 1.00 and 1.11 are intermediate, and exactly
    // 2.00 is already higher.
    const Row rows[] = {
        // Matthews 1985: fasting glucose 5 mmol/L (90 mg/dL) with insulin 4.5 µU/mL is 1.0.
        {90, 4.5, "1.00", "Intermediate HOMA-IR", SevClass::info},
        {90, 5, "1.11", "Intermediate HOMA-IR", SevClass::info},
        {90, 9, "2.00", "Higher HOMA-IR", SevClass::mod},
        {80, 3, "0.59", "Lower HOMA-IR", SevClass::low},
        {110, 20, "5.43", "Higher HOMA-IR", SevClass::mod},
    };
    for (const auto& row : rows) {
        const CalculatorResult r = run("homa_ir", homa(row.glucose, row.insulin));
        EXPECT_EQ(str(r.value), row.value);
        EXPECT_EQ(str(r.unit), "");
        EXPECT_EQ(str(r.label), row.label) << row.value;
        EXPECT_EQ(r.sevClass, row.sev) << row.value;
        // The expected opening is built from the value just returned, so the number in the text
        // and the number in the result have to be rounded the same way.
        EXPECT_TRUE(r.interpretation.startsWith(QStringLiteral("HOMA-IR ") + r.value + ". "))
            << str(r.interpretation);
    }
    EXPECT_TRUE(run("homa_ir", homa(80, 3))
                    .interpretation.startsWith(
                        QStringLiteral("HOMA-IR 0.59. This is a lower fasting surrogate")));
    EXPECT_EQ(str(run("homa_ir", homa(90, 9), "de").label), "Höherer HOMA-IR");
    EXPECT_EQ(str(run("homa_ir", homa(90, 5), "tr").label), "Orta Aralık HOMA-IR");
    // A language without its own text falls back to English here. The Turkish text on the next
    // line keeps the decimal point in 1.11.
    EXPECT_EQ(str(run("homa_ir", homa(90, 5), "fr").label), "Intermediate HOMA-IR");
    EXPECT_TRUE(run("homa_ir", homa(90, 5), "tr").interpretation.startsWith("HOMA-IR 1.11. "));
}

// The relation is 28.7 × HbA1c − 46.7, rounded to whole mg/dL. For 7 % it gives 154.2, shown as
// 154; for 6 % it gives 125.5, shown as 126.
TEST(CalcEndocrine, HbA1cFollowsThePublishedAdagTable) {
    // ADAG (Nathan 2008): HbA1c % -> estimated average glucose mg/dL.
    const std::pair<double, const char*> adag[] = {{5, "97"},   {6, "126"}, {7, "154"},
                                                   {8, "183"},  {9, "212"}, {10, "240"},
                                                   {11, "269"}, {12, "298"}};
    for (const auto& [a1c, eag] : adag) {
        const CalculatorResult r = run("hba1c", a1cToGlucose(a1c));
        EXPECT_EQ(str(r.value), eag) << a1c;
        EXPECT_EQ(str(r.unit), "mg/dL");
        EXPECT_EQ(str(r.label), "ADAG eAG Estimate");
        EXPECT_EQ(r.sevClass, SevClass::info);
    }
    // The entered 7 comes back as "7.0%", so the text writes HbA1c with one decimal whatever the
    // user typed.
    EXPECT_TRUE(run("hba1c", a1cToGlucose(7))
                    .interpretation.startsWith(
                        QStringLiteral("Estimated average glucose for HbA1c 7.0%: 154 mg/dL. This "
                                       "ADAG relationship")));
    // The way back divides: (154 + 46.7) / 28.7 = 6.99, shown as 7.0. Rounding to one decimal is
    // what lets the pair 7 and 154 close the circle, and 183 returns to 8.0 likewise.
    const CalculatorResult back = run("hba1c", glucoseToA1c(154));
    EXPECT_EQ(str(back.value), "7.0");
    EXPECT_EQ(str(back.unit), "%");
    EXPECT_EQ(str(back.label), "Estimated HbA1c from Mean Glucose");
    EXPECT_TRUE(back.interpretation.startsWith(
        QStringLiteral("If mean glucose is 154 mg/dL, the estimated HbA1c is 7.0%. Do not use")));
    EXPECT_EQ(str(run("hba1c", glucoseToA1c(183)).value), "8.0");

    const CalculatorResult de = run("hba1c", a1cToGlucose(7), "de");
    EXPECT_EQ(str(de.label), "ADAG-eAG-Schätzung");
    EXPECT_TRUE(de.interpretation.startsWith(
        QStringLiteral("Geschätzte mittlere Glukose für HbA1c 7.0%: 154 mg/dL. ")));
    const CalculatorResult tr = run("hba1c", glucoseToA1c(154), "tr");
    EXPECT_EQ(str(tr.label), "Ortalama Glukozdan Tahmini HbA1c");
    EXPECT_TRUE(tr.interpretation.startsWith(
        QStringLiteral("Ortalama glukoz 154 mg/dL ise tahmini HbA1c 7.0% olur. ")));
}

TEST(CalcEndocrine, HbA1cToGlucoseRaisesOnANonFiniteEntry) {
    // The number is passed as text because 1e400 is beyond the range of a double, which ends near
    // 1.8e308. It reads as infinite, and run lets the exception through to the caller.
    EXPECT_THROW(run("hba1c", {{"mode", "hba1c_to_glucose"}, {"value", "1e400"}}),
                 std::invalid_argument);
    // The other direction writes no infinite number either: incomplete input.
    EXPECT_EQ(str(run("hba1c", {{"mode", "glucose_to_hba1c"}, {"value", "1e400"}}).value),
              kMissing);
}

// The estimate has a basal part that grows with body surface and a correction part that grows with
// glucose. The text has to show both along with their sum.
TEST(CalcEndocrine, InsulinByBodySurfaceArea) {
    const auto patient = [](double kg, double cm, double glucose) {
        return CalcValues{{"weight", kg}, {"height", cm}, {"glucose", glucose}};
    };
    // Mosteller gives √(170 × 70 / 3600) = 1.82 m². At 1.5 U/hr per m² the basal part is 2.7, and
    // glucose 200 adds 1.0, so the value is 3.7.
    const CalculatorResult r = run("insulin_bsa", patient(70, 170, 200));
    EXPECT_EQ(str(r.value), "3.7");
    EXPECT_EQ(str(r.unit), "U/hr");
    EXPECT_EQ(str(r.label), "Protocol-Derived Estimate");
    EXPECT_EQ(r.sevClass, SevClass::mod);
    EXPECT_TRUE(r.interpretation.startsWith(
        QStringLiteral("BSA: 1.82 m². Formula output: basal 2.7 U/hr + correction 1.0 U/hr = 3.7 "
                       "U/hr. This is a rough")))
        << str(r.interpretation);
    // Mosteller 180 cm, 80 kg is exactly 2.00 m²; glucose 150 adds nothing.
    const CalculatorResult flat = run("insulin_bsa", patient(80, 180, 150));
    EXPECT_EQ(str(flat.value), "3.0");
    // A correction of zero is still written out, so the sentence keeps the same form for every
    // patient.
    EXPECT_TRUE(flat.interpretation.contains(QStringLiteral("correction 0.0 U/hr")));

    // Unit and label are translated together with the text, but the numbers keep their decimal
    // point, as in "1.82 m²".
    const CalculatorResult de = run("insulin_bsa", patient(70, 170, 200), "de");
    EXPECT_EQ(str(de.unit), "E/Std");
    EXPECT_EQ(str(de.label), "Protokollabgeleitete Schätzung");
    EXPECT_TRUE(de.interpretation.startsWith(QStringLiteral("KOF: 1.82 m². Formelausgabe: basal "
                                                            "2.7 E/Std + Korrektur 1.0 E/Std")));
    const CalculatorResult tr = run("insulin_bsa", patient(70, 170, 200), "tr");
    EXPECT_EQ(str(tr.unit), "Ü/saat");
    EXPECT_TRUE(tr.interpretation.startsWith(QStringLiteral("VYA: 1.82 m². Formül çıktısı:")));
}

// Required inputs can be missing in different ways, as an absent key, as a present but empty value
// or as a wholly empty form, and all of them must lead to the same kind of guard result.
TEST(CalcEndocrine, Guards) {
    struct Row {
        const char* id;
        CalcValues values;
        const char* lang;
        const char* label;
        const char* interpretation; // a prefix
    };
    // The hba1c rows drop one input each, first the mode and then the value, so neither is
    // silently replaced by a default.
    const std::vector<Row> rows = {
        {"homa_ir",
         {{"glucose", 90.0}},
         "en",
         "Complete Required Inputs",
         "Complete both fasting glucose"},
        {"hba1c",
         {{"value", 7.0}},
         "en",
         "Complete Required Inputs",
         "Complete the mode and value"},
        {"hba1c",
         {{"mode", "hba1c_to_glucose"}, {"value", CalcValue::none()}},
         "de",
         "Pflichtangaben ergänzen",
         "Geben Sie Modus"},
        {"insulin_bsa",
         {{"weight", 70.0}, {"height", 170.0}},
         "tr",
         "Gerekli Verileri Tamamlayın",
         "VYA'ya dayalı"},
        {"insulin_bsa",
         {},
         "en",
         "Complete Required Inputs",
         "Weight, height, and glucose must be completed"},
    };
    for (const auto& row : rows) {
        const CalculatorResult r = run(row.id, row.values, row.lang);
        EXPECT_EQ(str(r.value), kMissing) << row.id;
        EXPECT_EQ(str(r.unit), "") << row.id;
        EXPECT_EQ(str(r.label), row.label) << row.id;
        // An incomplete form is classed as mod here, while the missing-input cases of the
        // emergency calculators expect info. The two should not be merged into one helper without
        // keeping that difference.
        EXPECT_EQ(r.sevClass, SevClass::mod) << row.id;
        // The expected prefix holds letters outside ASCII in the Turkish and German rows, so its
        // bytes are decoded as UTF-8 before the comparison.
        EXPECT_TRUE(r.interpretation.startsWith(QString::fromUtf8(row.interpretation)))
            << row.id << ": " << str(r.interpretation);
    }
}

TEST(CalcEndocrine, DefinitionsAndTexts) {
    const QStringList ids = {"homa_ir", "hba1c", "insulin_bsa"};
    EXPECT_EQ(calc_table_check::missingOrIncompleteCalculatorTexts(ids),
              QList<calc_table_check::CalculatorTextProblem>{});
    const CalculatorList& list = endocrineCalculators();
    // Fatal, because the loop below indexes list with the positions of ids and would run past the
    // end of a shorter list.
    ASSERT_EQ(list.size(), ids.size());
    for (qsizetype i = 0; i < ids.size(); ++i) {
        // Compares by position, so the order of the registered list is part of what is tested, not
        // just its members.
        EXPECT_EQ(list.at(i)->id, ids.at(i));
        EXPECT_EQ(list.at(i)->category, QStringLiteral("endocrine"));
        EXPECT_EQ(list.at(i)->iconColor, 0xFFD69E2Eu);
    }
}

} // namespace core_calc_calc_endocrine_test
