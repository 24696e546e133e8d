/*
 * Checks six kidney and electrolyte calculators with patients whose results can be worked out by
 * hand. Most tests build a CalcValues map with a small helper and give checkPatients rows with the
 * expected value, unit, label and severity; run is used alone where the interpretation or the
 * equality of two results counts. The rows concentrate on band limits, on rounding, and on input
 * that is missing or would divide by zero. Later tests repeat chosen patients in German and
 * Turkish and compare the definitions with a fixed list of ids.
 */
#include "calc_test_support.h"

#include "core/data/calculators/calculator_lists.h"

#include "core/data/l10n/calc_table_check.h"
#include "core/data/l10n/i18n.h"

#include <gtest/gtest.h>

#include <vector>

namespace core_calc_calc_nephrology_test {

using calc_test::checkPatients;
using calc_test::Expect;
using calc_test::expectResult;
using calc_test::Patient;
using calc_test::run;
using calc_test::str;

namespace {

// Covers the input shared by the two eGFR equations. Calculators that need a weight or other
// values build their own map inside their test.
CalcValues kidney(const char* sex, double age, double creatinine) {
    return {{"sex", sex}, {"age", age}, {"creatinine", creatinine}};
}

// This is the English form. German and Turkish write the unit differently, so their rows spell it
// out.
const char* const kEgfrUnit = "mL/min/1.73m²";
const char* const kMissing = "\u2014";

} // namespace

// Severity is coarser than the stage: G1 and G2 are both low, G4 and G5 both high. The two
// patients of 65 with creatinine 1.2 differ in sex alone and land in different stages, 67 and 50,
// so a swapped or ignored sex is noticed.
TEST(CalcNephrology, CkdEpi2021OfKnownPatientsAndTheKdigoBands) {
    // Values as the 2021 race-free CKD-EPI creatinine equation gives them (NKF/KDIGO calculator).
    checkPatients("egfr_ckdepi", {
                                     {"woman 50 y, Scr 0.7 (Scr/κ = 1)",
                                      kidney("female", 50, 0.7),
                                      {"105", kEgfrUnit, "G1 — Normal/High", SevClass::low}},
                                     {"man 60 y, Scr 1.0",
                                      kidney("male", 60, 1.0),
                                      {"86", kEgfrUnit, "G2 — Mildly Decreased", SevClass::low}},
                                     {"man 50 y, Scr 1.0",
                                      kidney("male", 50, 1.0),
                                      {"92", kEgfrUnit, "G1 — Normal/High", SevClass::low}},
                                     {"man 70 y, Scr 1.5",
                                      kidney("male", 70, 1.5),
                                      {"50", kEgfrUnit, "G3a — Mild-Mod Decrease", SevClass::mod}},
                                     {"woman 80 y, Scr 2.5",
                                      kidney("female", 80, 2.5),
                                      {"19", kEgfrUnit, "G4 — Severely Decreased", SevClass::high}},
                                     {"man 65 y, Scr 4.0",
                                      kidney("male", 65, 4.0),
                                      {"16", kEgfrUnit, "G4 — Severely Decreased", SevClass::high}},
                                     {"man 60 y, Scr 6.0",
                                      kidney("male", 60, 6.0),
                                      {"10", kEgfrUnit, "G5 — Kidney Failure", SevClass::high}},
                                     // The same creatinine, another stage by sex.
                                     {"man 65 y, Scr 1.2",
                                      kidney("male", 65, 1.2),
                                      {"67", kEgfrUnit, "G2 — Mildly Decreased", SevClass::low}},
                                     {"woman 65 y, Scr 1.2",
                                      kidney("female", 65, 1.2),
                                      {"50", kEgfrUnit, "G3a — Mild-Mod Decrease", SevClass::mod}},
                                 });
    // The interpretation is compared in full, because it names the equation used and is how a
    // reader tells this result from the older MDRD one.
    const CalculatorResult r = run("egfr_ckdepi", kidney("male", 60, 1.0));
    EXPECT_EQ(str(r.interpretation), "CKD-EPI 2021 (race-free; preferred current equation)");
}

TEST(CalcNephrology, CkdEpiBandIsTakenFromTheUnroundedNumber) {
    // Man 50 y, Scr 1.43: 59.69 shows as "60" but stays in G3a.
    const CalculatorResult r = run("egfr_ckdepi", kidney("male", 50, 1.43));
    // Value and label are checked as a pair. A band chosen from the displayed 60 would be G2, so
    // rounding has to happen after the band is chosen and for display alone.
    EXPECT_EQ(str(r.value), "60");
    EXPECT_EQ(str(r.label), "G3a — Mild-Mod Decrease");
}

// The bands here are broader than the stages above and have their own labels: 48, 45 and 33 all
// read "Mod. Decreased". The man of 60 with creatinine 1.0 gets 76 here and 86 from the other
// equation, so the two sets of expected numbers cannot be exchanged.
TEST(CalcNephrology, MdrdOfKnownPatients) {
    checkPatients("egfr_mdrd", {
                                   {"man 60 y, Scr 1.0",
                                    kidney("male", 60, 1.0),
                                    {"76", kEgfrUnit, "Normal / Mild", SevClass::low}},
                                   {"woman 50 y, Scr 1.2",
                                    kidney("female", 50, 1.2),
                                    {"48", kEgfrUnit, "Mod. Decreased", SevClass::mod}},
                                   {"man 70 y, Scr 2.0",
                                    kidney("male", 70, 2.0),
                                    {"33", kEgfrUnit, "Mod. Decreased", SevClass::mod}},
                                   {"woman 60 y, Scr 3.0",
                                    kidney("female", 60, 3.0),
                                    {"16", kEgfrUnit, "Severely Decreased", SevClass::high}},
                                   {"man 65 y, Scr 1.2",
                                    kidney("male", 65, 1.2),
                                    {"61", kEgfrUnit, "Normal / Mild", SevClass::low}},
                                   {"woman 65 y, Scr 1.2",
                                    kidney("female", 65, 1.2),
                                    {"45", kEgfrUnit, "Mod. Decreased", SevClass::mod}},
                               });
    // Just the start is compared, enough to show that the text marks the equation as legacy.
    EXPECT_TRUE(run("egfr_mdrd", kidney("male", 60, 1.0))
                    .interpretation.startsWith(QStringLiteral("4-variable MDRD (legacy")));
}

// The formula is (140 - age) × weight / (72 × creatinine), times 0.85 for women. A weight of 72 kg
// cancels the 72, so a man of 40 with creatinine 1.0 gives exactly 100 and a man of 80 exactly 60.
// For the woman of 65, 75 × 60 / 86.4 is 52.1, and 0.85 of that is 44.3, shown as 44.
TEST(CalcNephrology, CockcroftGaultOfKnownPatients) {
    // Written here because this calculator needs a weight in addition to what kidney() supplies.
    const auto patient = [](const char* sex, double age, double weight, double creatinine) {
        return CalcValues{
            {"sex", sex}, {"age", age}, {"weight", weight}, {"creatinine", creatinine}};
    };
    // The last two rows both show "60" but have different labels. Exactly 60 is still normal,
    // while 59.6 is decreased, so the limit is inclusive and is applied before rounding. Dividing
    // 1.0 by 0.596 is a way to hit 59.6 without searching for a creatinine.
    checkPatients(
        "crcl",
        {
            {"man 40 y, 72 kg, Scr 1.0: exactly 100",
             patient("male", 40, 72, 1.0),
             {"100", "mL/min", "Normal", SevClass::low}},
            {"woman 65 y, 60 kg, Scr 1.2",
             patient("female", 65, 60, 1.2),
             {"44", "mL/min", "Decreased", SevClass::mod}},
            {"woman 80 y, 50 kg, Scr 1.0",
             patient("female", 80, 50, 1.0),
             {"35", "mL/min", "Decreased", SevClass::mod}},
            // 59.6 shows "60" but the band keeps the exact number.
            {"59.6 shows 60",
             patient("male", 40, 72, 1.0 / 0.596),
             {"60", "mL/min", "Decreased", SevClass::mod}},
            {"exactly 60", patient("male", 80, 72, 1.0), {"60", "mL/min", "Normal", SevClass::low}},
        });
    EXPECT_TRUE(run("crcl", patient("male", 40, 72, 1.0))
                    .interpretation.startsWith(QStringLiteral("Cockcroft-Gault calculated using")));
}

// Each 1 g/dL of albumin below 4 adds 0.8 to the calcium: 7.6 with albumin 2.0 becomes 7.6 + 2 ×
// 0.8 = 9.2. Both limits belong to the normal range, 8.5 and 10.5. A low result has severity mod
// and a high one severity high, so the two sides are not treated alike.
TEST(CalcNephrology, CorrectedCalciumAndItsTies) {
    const auto ca = [](double calcium, double albumin) {
        return CalcValues{{"calcium", calcium}, {"albumin", albumin}};
    };
    checkPatients(
        "corr_ca",
        {
            {"albumin 4: unchanged", ca(9.0, 4.0), {"9.0", "mg/dL", "Normal", SevClass::low}},
            {"Ca 7.6, albumin 2.0", ca(7.6, 2.0), {"9.2", "mg/dL", "Normal", SevClass::low}},
            {"Ca 7.0, albumin 3.0", ca(7.0, 3.0), {"7.8", "mg/dL", "Hypocalcemia", SevClass::mod}},
            {"8.5 is normal", ca(8.5, 4.0), {"8.5", "mg/dL", "Normal", SevClass::low}},
            {"10.5 is normal", ca(10.5, 4.0), {"10.5", "mg/dL", "Normal", SevClass::low}},
            {"10.6", ca(10.6, 4.0), {"10.6", "mg/dL", "Hypercalcemia", SevClass::high}},
            // 8.45 + 0.8 is exactly 9.25: the half goes up.
            {"9.25 shows 9.3", ca(8.45, 3.0), {"9.3", "mg/dL", "Normal", SevClass::low}},
        });
    EXPECT_TRUE(run("corr_ca", ca(9.0, 4.0))
                    .interpretation.startsWith(QStringLiteral("Albumin-corrected total calcium")));
}

// Every 100 mg/dL of glucose above 100 adds 2.4 to the sodium. Glucose 800 is 700 above, so 140 +
// 7 × 2.4 = 156.8; glucose 400 adds 7.2 to 125 and gives 132.2, which is still low. The band
// follows the corrected number: a measured 130 with glucose 500 becomes 139.6 and reads "Normal".
TEST(CalcNephrology, CorrectedSodiumByHillier) {
    // The first row uses glucose 100, where the correction is zero. The second uses 60, where
    // applying the same slope downward would show 132.0 instead of the measured 133.0.
    const auto na = [](double sodium, double glucose) {
        return CalcValues{{"sodium", sodium}, {"glucose", glucose}};
    };
    checkPatients(
        "corr_na",
        {
            {"glucose 100: measured", na(138, 100), {"138.0", "mEq/L", "Normal", SevClass::low}},
            {"glucose 60: no downward correction",
             na(133, 60),
             {"133.0", "mEq/L", "Hyponatremia", SevClass::mod}},
            {"glucose 500 adds 9.6", na(130, 500), {"139.6", "mEq/L", "Normal", SevClass::low}},
            {"Na 130, glucose 600", na(130, 600), {"142.0", "mEq/L", "Normal", SevClass::low}},
            {"Na 140, glucose 800",
             na(140, 800),
             {"156.8", "mEq/L", "Hypernatremia", SevClass::mod}},
            {"Na 125, glucose 400",
             na(125, 400),
             {"132.2", "mEq/L", "Hyponatremia", SevClass::mod}},
        });
    // The text has to say whether a correction took place. At 100 and below it states that instead
    // of naming the formula, so the reader knows that the number shown is the measured one.
    EXPECT_TRUE(run("corr_na", na(138, 100))
                    .interpretation.startsWith(QStringLiteral("Glucose is 100 mg/dL or lower")));
    EXPECT_TRUE(run("corr_na", na(130, 500))
                    .interpretation.startsWith(QStringLiteral("Hillier formula applied")));
}

// The deficit is body water × (sodium / 140 - 1). For the first man body water is 0.6 × 70 = 42 L,
// and 42 × 20 / 140 gives 6.0. The fraction falls to 0.5 for men over 65, and is 0.5 for women and
// 0.45 for women over 65. The label carries the body water, so a wrong fraction is visible there
// as well as in the value.
TEST(CalcNephrology, FreeWaterDeficit) {
    const auto fwd = [](const char* sex, double age, double weight, double sodium) {
        return CalcValues{{"sex", sex}, {"age", age}, {"weight", weight}, {"sodium", sodium}};
    };
    // Sodium 145 would give 1.5 L by the formula, but the expected result is 0.0 with its own
    // label: a deficit is reported only above 145. Sodium 146 is used for the two age rows because
    // it is just past that limit, and the change from 65 to 66 lowers the result from 1.8 to 1.5.
    checkPatients("fwd",
                  {
                      {"man 70 kg, Na 160: 6 L",
                       fwd("male", 40, 70, 160),
                       {"6.0", "L", "Estimated deficit based on TBW: 42.0 L", SevClass::info}},
                      {"Na 145: none",
                       fwd("male", 40, 70, 145),
                       {"0.0", "L", "No clear hypernatremic water deficit", SevClass::low}},
                      {"age 65 takes the younger fraction",
                       fwd("male", 65, 70, 146),
                       {"1.8", "L", "Estimated deficit based on TBW: 42.0 L", SevClass::info}},
                      {"age 66",
                       fwd("male", 66, 70, 146),
                       {"1.5", "L", "Estimated deficit based on TBW: 35.0 L", SevClass::info}},
                      {"woman 60 kg, Na 154",
                       fwd("female", 50, 60, 154),
                       {"3.0", "L", "Estimated deficit based on TBW: 30.0 L", SevClass::info}},
                      {"woman over 65",
                       fwd("female", 80, 60, 154),
                       {"2.7", "L", "Estimated deficit based on TBW: 27.0 L", SevClass::info}},
                  });
}

// Every calculator in this file must answer incomplete input with the same value, unit, label and
// severity. What differs is the interpretation, which tells the user what to enter, so each row
// stores the start of that sentence.
TEST(CalcNephrology, GuardsAskForTheMissingInputs) {
    struct Row {
        const char* id;
        CalcValues values;
        const char* interpretationStart;
    };
    // The rows leave an answer out in different ways: the key is absent, it holds none, it holds a
    // text of spaces, or the map is empty. Each has to be treated as not answered, although the
    // number reader would turn it into 0.
    const std::vector<Row> rows = {
        {"egfr_ckdepi",
         {{"sex", "male"}, {"age", 50.0}},
         "Enter age, sex, and creatinine to calculate eGFR."},
        {"egfr_mdrd", {{"creatinine", 1.0}}, "Enter age, sex, and creatinine to calculate eGFR."},
        {"egfr_ckdepi",
         {{"sex", "female"}, {"age", 50.0}, {"creatinine", CalcValue::none()}},
         "Enter age, sex, and creatinine"},
        // Both equations differ by sex: a woman of 65 with creatinine 1.2 mg/dL has a CKD-EPI
        // eGFR of 50 (G3a) where a man has 67 (G2), an MDRD eGFR of 45 where a man has 61. A
        // sex not yet chosen is asked for, never taken as male.
        {"egfr_ckdepi", {{"age", 65.0}, {"creatinine", 1.2}}, "Enter age, sex, and creatinine"},
        {"egfr_mdrd", {{"age", 65.0}, {"creatinine", 1.2}}, "Enter age, sex, and creatinine"},
        {"crcl",
         {{"age", 40.0}, {"weight", 72.0}, {"creatinine", 1.0}},
         "Enter age, sex, weight, and serum creatinine"},
        {"corr_ca", {{"calcium", "  "}, {"albumin", 4.0}}, "Enter measured calcium and albumin"},
        {"corr_na", {{"sodium", 140.0}}, "Enter measured sodium and glucose"},
        {"fwd",
         {{"age", 40.0}, {"weight", 70.0}, {"sodium", 150.0}},
         "Enter sex, age, weight, and serum sodium"},
        {"fwd", {}, "Enter sex, age, weight, and serum sodium"},
    };
    for (const auto& row : rows) {
        const CalculatorResult r = run(row.id, row.values);
        // The id is passed along so that a failure names the calculator, since the expected result
        // is the same for each row.
        expectResult(r, {kMissing, "", "Complete Required Inputs", SevClass::mod}, row.id);
        EXPECT_TRUE(r.interpretation.startsWith(QString::fromUtf8(row.interpretationStart)))
            << row.id << ": " << str(r.interpretation);
    }
}

// A creatinine of 0 would put zero in a denominator. The input is present, so a check for missing
// keys alone does not catch it, yet the user must see the same request as for missing input.
TEST(CalcNephrology, ZeroCreatinineShowsIncompleteInputNeverInfinity) {
    for (const char* lang : {"en", "de", "tr"}) {
        for (const char* id : {"egfr_ckdepi", "egfr_mdrd"}) {
            const CalculatorResult r = run(id, kidney("female", 50, 0.0), lang);
            // Compares complete results, so label, severity and interpretation have to match in
            // each language. The reference patient lacks sex and creatinine, which makes it a
            // plain case of missing input.
            EXPECT_EQ(r, run(id, {{"age", 50.0}}, lang)) << id << " " << lang;
            EXPECT_EQ(str(r.value), kMissing) << id;
        }
        const CalcValues crcl = {
            {"sex", "male"}, {"age", 40.0}, {"weight", 72.0}, {"creatinine", 0.0}};
        // The crcl calculator needs its own map here, as it also takes a weight that is valid in
        // this case; zero creatinine is the one unusable entry.
        const CalculatorResult r = run("crcl", crcl, lang);
        EXPECT_EQ(r, run("crcl", {{"age", 40.0}}, lang)) << lang;
    }
    // A creatinine that reads as infinite or a negative one is no number either.
    EXPECT_EQ(str(run("egfr_ckdepi", kidney("male", 50, -1.0)).value), kMissing);
    // Here the creatinine is normal and the age is 0, which has to lead to the dash too.
    EXPECT_EQ(str(run("egfr_mdrd", kidney("male", 0, 1.0)).value), kMissing);
}

// German results mix languages: the unit is localised, but the eGFR, crcl and calcium bands stay
// in English. Expecting German band names here would be wrong. Turkish translates both, apart from
// parts such as "Normal" in the G1 label.
TEST(CalcNephrology, GermanKeepsEnglishBandsWithGermanUnitsAndTurkishIsTranslated) {
    checkPatients("egfr_ckdepi",
                  {{"German",
                    kidney("female", 50, 0.7),
                    {"105", "ml/min/1,73m²", "G1 — Normal/High", SevClass::low}}},
                  "de");
    // The number must not depend on the language, so these rows reuse the woman of 50 who gets 105
    // in the English test.
    checkPatients("egfr_ckdepi",
                  {{"Turkish",
                    kidney("female", 50, 0.7),
                    {"105", "mL/dk/1.73m²", "G1 — Normal/Yüksek", SevClass::low}}},
                  "tr");
    checkPatients("crcl",
                  {{"German",
                    {{"sex", "female"}, {"age", 65.0}, {"weight", 60.0}, {"creatinine", 1.2}},
                    {"44", "ml/min", "Decreased", SevClass::mod}}},
                  "de");
    checkPatients("crcl",
                  {{"Turkish",
                    {{"sex", "female"}, {"age", 65.0}, {"weight", 60.0}, {"creatinine", 1.2}},
                    {"44", "mL/dk", "Azalmış", SevClass::mod}}},
                  "tr");
    checkPatients("corr_ca",
                  {{"German",
                    {{"calcium", 7.0}, {"albumin", 3.0}},
                    {"7.8", "mg/dL", "Hypocalcemia", SevClass::mod}}},
                  "de");
    // The same input as in the English rows, where 7.0 + 0.8 gives 7.8 and falls below 8.5.
    checkPatients("corr_ca",
                  {{"Turkish",
                    {{"calcium", 7.0}, {"albumin", 3.0}},
                    {"7.8", "mg/dL", "Hipokalsemi", SevClass::mod}}},
                  "tr");
    // Texts with a German version show it; another code reads English.
    EXPECT_EQ(str(run("egfr_ckdepi", kidney("male", 60, 1.0), "de").interpretation),
              "CKD-EPI 2021 (ohne Rasse; aktuell bevorzugte Gleichung)");
    // An unknown language code falls back to the English unit; the dash and label rules are not
    // involved because the input is complete.
    EXPECT_EQ(str(run("egfr_ckdepi", kidney("male", 60, 1.0), "fr").unit), kEgfrUnit);
    // The label is German, yet the body water inside it keeps the decimal point, "42.0 L",
    // although the German eGFR unit writes 1,73 with a comma.
    checkPatients("fwd",
                  {{"German",
                    {{"sex", "male"}, {"age", 40.0}, {"weight", 70.0}, {"sodium", 160.0}},
                    {"6.0", "L", "Geschätztes Defizit auf Basis des TBW: 42.0 L", SevClass::info}}},
                  "de");
    // Sodium 145 picks the branch without a deficit, so this label is a fixed sentence with no
    // number to insert.
    checkPatients("fwd",
                  {{"Turkish",
                    {{"sex", "male"}, {"age", 40.0}, {"weight", 70.0}, {"sodium", 145.0}},
                    {"0.0", "L", "Belirgin hipernatremik su açığı yok", SevClass::low}}},
                  "tr");
    // Leaving out the glucose is enough to get the German label for missing input.
    const CalculatorResult de = run("corr_na", {{"sodium", 140.0}}, "de");
    EXPECT_EQ(str(de.label), "Pflichtangaben ergänzen");
    const CalculatorResult tr = run("egfr_mdrd", {{"age", 50.0}}, "tr");
    EXPECT_EQ(str(tr.label), "Gerekli Verileri Tamamlayın");
    EXPECT_EQ(str(tr.interpretation),
              "eGFR hesaplamak için yaş, cinsiyet ve kreatinin değerlerini girin.");
    // A sex not yet chosen is named in each language.
    const CalcValues noSex = {{"age", 65.0}, {"creatinine", 1.2}};
    // The sentence is compared in full because it has to mention the sex, the one answer missing
    // from this map.
    EXPECT_EQ(str(run("egfr_ckdepi", noSex, "de").interpretation),
              "Geben Sie Alter, Geschlecht und Kreatinin ein.");
    EXPECT_EQ(str(run("egfr_mdrd", noSex, "tr").label), "Gerekli Verileri Tamamlayın");
}

TEST(CalcNephrology, DefinitionsAndTexts) {
    // The order matters: the loop below compares the list with it position by position.
    const QStringList ids = {"egfr_ckdepi", "egfr_mdrd", "crcl", "corr_ca", "corr_na", "fwd"};
    // Comparing with an empty list fails as soon as one calculator has a missing or incomplete
    // text.
    EXPECT_EQ(calc_table_check::missingOrIncompleteCalculatorTexts(ids),
              QList<calc_table_check::CalculatorTextProblem>{});
    const CalculatorList& list = nephrologyCalculators();
    // Must stop the test on a mismatch, because the loop reads both lists with the same index and
    // would run past the end of a shorter one.
    ASSERT_EQ(list.size(), ids.size());
    for (qsizetype i = 0; i < ids.size(); ++i) {
        EXPECT_EQ(list.at(i)->id, ids.at(i));
        EXPECT_EQ(list.at(i)->category, QStringLiteral("nephrology"));
        // Each calculator in this list is expected to be combinable, so a new one added without
        // that setting fails here.
        EXPECT_TRUE(list.at(i)->combinable);
    }
    const CalculatorPtr fwd = all_calculators::findDefinedCalculatorById(QStringLiteral("fwd"));
    // Stops the test before the pointer is used in the next check.
    ASSERT_TRUE(fwd);
    // Pins the sex as the first question of this calculator; moving the field is a visible change
    // and fails here.
    EXPECT_EQ(fwd->fields.first().key, QStringLiteral("sex"));
    EXPECT_EQ(i18n::fieldLabel(QStringLiteral("egfr_mdrd"), QStringLiteral("creatinine"),
                               QStringLiteral("en")),
              QStringLiteral("Creatinine"));
}

} // namespace core_calc_calc_nephrology_test
