/*
 * Pins the text that two reference calculators, lab_values and ped_vitals, return through the
 * shared run helper in English, German, Turkish and for codes that fall back to English. The tests
 * call run with an id, input values and sometimes a language, then split the interpretation at
 * line breaks or check its ending, so wording and line positions are both fixed. The lab card
 * gives the same result whatever is entered, while the vitals depend on ped_age and show a dash
 * without it. A final check asks calc_table_check for gaps in the texts of both calculators.
 */
#include "calc_test_support.h"

#include "core/data/l10n/calc_table_check.h"

#include <gtest/gtest.h>

namespace core_calc_calc_reference_test {

using calc_test::run;
using calc_test::str;

TEST(CalcReference, LabValuesCardIsTheSameForAnyInput) {
    const CalculatorResult r = run("lab_values", {});
    EXPECT_EQ(str(r.value), "");
    EXPECT_EQ(str(r.unit), "");
    EXPECT_EQ(str(r.label), "");
    EXPECT_EQ(r.sevClass, SevClass::info);
    EXPECT_EQ(run("lab_values", {{"ped_age", "infant"}, {"weight", 70.0}}), r);

    // Splitting keeps empty parts, so the final line break yields one more, empty element. The
    // size is asserted rather than expected because a failed ASSERT leaves the test before an
    // index below could run past the end.
    const QStringList lines = r.interpretation.split(QLatin1Char('\n'));
    // 36 lines, each ended by a line break.
    ASSERT_EQ(lines.size(), 37);
    EXPECT_EQ(lines.last(), "");
    EXPECT_TRUE(lines[0].startsWith("Note: These representative adult reference intervals"));
    EXPECT_EQ(lines[1], "");
    EXPECT_EQ(lines[2], "### Arterial Blood Gas (ABG)");
    EXPECT_EQ(lines[3], "- **pH:** 7.35 - 7.45");
    EXPECT_EQ(lines[12], "- **HGB:** ");
    EXPECT_EQ(lines[13], "  - Male: 13.5 - 17.5 g/dL");
    EXPECT_EQ(lines[14], "  - Female: 12.0 - 15.5 g/dL");
    EXPECT_EQ(lines[35], "- **Lipase:** 0 - 160 U/L");
    // A null QString equals an empty one, so this counts blank lines: index 1 after the note,
    // index 36 at the end, and three more in between.
    EXPECT_EQ(lines.count(QString()), 5);
}

TEST(CalcReference, LabValuesCardByLanguage) {
    struct Row {
        const char* lang;
        const char* note;
        int line;
        const char* text;
    };
    // The line numbers are zero-based indexes into the split text. The fr and empty codes expect
    // English wording, which fixes the fallback language.
    const std::vector<Row> rows = {
        {"de", "Hinweis: Dies sind repräsentative", 27,
         "- **Calcium (Ca):** 2.1 - 2.6 mmol/L (8.5 - 10.5 mg/dL)"},
        {"de", "Hinweis:", 11, "- **Leukozyten (WBC):** 4.0 - 10.0 /nL"},
        {"de", "Hinweis:", 7, "- **Base Excess (BE):** -2 to +2 mmol/L"},
        {"tr", "Not: Bunlar temsili erişkin", 10, "### Tam Kan Sayımı (Hemogram)"},
        {"tr", "Not:", 18, "  - Kadın: 36% - 48%"},
        {"tr", "Not:", 24, "- **Sodyum (Na):** 135 - 145 mEq/L"},
        {"fr", "Note: These", 20, "### Basic Metabolic Panel (BMP)"},
        {"", "Note: These", 11, "- **WBC:** 4.0 - 10.0 x 10³/µL"},
    };
    for (const Row& row : rows) {
        const QStringList lines =
            run("lab_values", {}, row.lang).interpretation.split(QLatin1Char('\n'));
        ASSERT_EQ(lines.size(), 37) << row.lang;
        EXPECT_TRUE(lines[0].startsWith(QString::fromUtf8(row.note))) << row.lang;
        EXPECT_EQ(str(lines[row.line]), row.text) << row.lang;
    }
}

TEST(CalcReference, PedVitalsBandsByAgeGroup) {
    struct Row {
        const char* group;
        const char* hr;
        const char* rr;
        const char* sbp;
    };
    const std::vector<Row> rows = {
        {"neonate", "100-180", "30-60", "60-80"}, {"infant", "100-160", "30-53", "70-100"},
        {"toddler", "90-150", "22-37", "80-110"}, {"preschool", "80-140", "20-28", "80-110"},
        {"school", "70-120", "18-25", "85-120"},  {"adolescent", "60-100", "12-20", "95-130"},
    };
    for (const Row& row : rows) {
        // Only ped_age is given, so the bands must follow from the age group alone.
        const CalculatorResult r = run("ped_vitals", {{"ped_age", row.group}});
        EXPECT_EQ(str(r.value), "References");
        EXPECT_EQ(str(r.unit), "");
        EXPECT_EQ(str(r.label), "Approximate Bands");
        EXPECT_EQ(r.sevClass, SevClass::info);
        const QStringList lines = r.interpretation.split(QLatin1Char('\n'));
        ASSERT_EQ(lines.size(), 4) << row.group;
        EXPECT_TRUE(lines[0].startsWith("Approximate age-band acute care references"));
        EXPECT_EQ(str(lines[1]), std::string("Heart Rate: ") + row.hr + " bpm") << row.group;
        EXPECT_EQ(str(lines[2]), std::string("Respiratory Rate: ") + row.rr + " /min");
        EXPECT_EQ(str(lines[3]), std::string("Systolic BP: ") + row.sbp + " mmHg");
    }
    // An age group that is not one of the options counts as no group.
    EXPECT_EQ(run("ped_vitals", {{"ped_age", "teenager"}}), run("ped_vitals", {}));
}

TEST(CalcReference, PedVitalsInGermanAndTurkish) {
    const CalculatorResult de = run("ped_vitals", {{"ped_age", "infant"}}, "de");
    EXPECT_EQ(str(de.value), "Referenzen");
    EXPECT_EQ(str(de.label), "Ungefähre Bereiche");
    // The leading line break makes the heart rate start its own line, and matching only the end
    // leaves the wording of the note above it open.
    EXPECT_TRUE(de.interpretation.endsWith(
        "\nHerzfrequenz: 100-160 SpM\nAtemfrequenz: 30-53 /min\nSystolischer BD: 70-100 mmHg"));
    const CalculatorResult tr = run("ped_vitals", {{"ped_age", "infant"}}, "tr");
    EXPECT_EQ(str(tr.value), "Referanslar");
    EXPECT_EQ(str(tr.label), "Yaklaşık bantlar");
    EXPECT_TRUE(tr.interpretation.endsWith(
        "\nKalp Hızı: 100-160 atım/dk\nSolunum Hızı: 30-53 /dk\nSistolik KB: 70-100 mmHg"));
}

TEST(CalcReference, PedVitalsWithoutAgeGroup) {
    // A dash with no unit, label or interpretation: nothing in it needs translating, so the
    // Turkish run below must equal it too.
    const CalculatorResult missing{"\u2014", "", "", SevClass::info, ""};
    EXPECT_EQ(run("ped_vitals", {}), missing);
    // Here the key is present but holds no value, which has to count the same as an absent key.
    EXPECT_EQ(run("ped_vitals", {{"ped_age", CalcValue::none()}}, "tr"), missing);
}

TEST(CalcReference, TextsAreCompleteInAllLanguages) {
    EXPECT_EQ(calc_table_check::missingOrIncompleteCalculatorTexts({"lab_values", "ped_vitals"}),
              QList<calc_table_check::CalculatorTextProblem>{});
}

} // namespace core_calc_calc_reference_test
