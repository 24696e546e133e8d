/*
 * Runs six calculators, from wells_pe to psi, on small hand-built patients and compares value,
 * unit, label, severity class and parts of the interpretation text. Inputs are maps from criterion
 * key to answer, and many cases turn on the difference between a key set to false and a key left
 * out; the helper reviewed builds forms in which the listed keys are all answered. The verdict
 * words of perc are also passed to conditions::statedNumber, which has to turn them back into
 * numbers. The list kPulmonary ties the first test, on registration order, to the last, on text
 * tables.
 */
#include "calc_test_support.h"

#include "core/data/l10n/calc_table_check.h"
#include "core/data/l10n/i18n.h"
#include "core/data/score_rules.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace core_calc_calc_pulmonary_test {

using calc_test::checkPatients;
using calc_test::Expect;
using calc_test::expectResult;
using calc_test::Patient;
using calc_test::run;
using calc_test::str;

namespace {

// Every listed key present and false, then the ticked ones true.
CalcValues reviewed(const QStringList& keys, const QStringList& ticked) {
    CalcValues values;
    for (const QString& key : keys) {
        values.insert(key, false);
    }
    // This loop must come second, so that a ticked key replaces the false written above. Keys in
    // ticked need not be listed in keys: with an empty list the form holds the ticked ones alone,
    // as in the wells_pe case with every criterion.
    for (const QString& key : ticked) {
        values.insert(key, true);
    }
    return values;
}

// The ten wells_dvt criteria, including alt_dx, which lowers the score. Cases with no point or one
// point give a number only because this list fills in the unticked criteria as false.
const QStringList kWellsDvtKeys = {
    "active_cancer", "paralysis",     "bedridden3d",      "tenderness", "entire_leg",
    "calf_3cm",      "pitting_edema", "collateral_veins", "prior_dvt",  "alt_dx"};
// The eight perc criteria. Leaving out surgery4w alone is enough to take the Negative verdict
// away, so the list has to stay complete for the negative cases.
const QStringList kPercKeys = {"age50",      "hr100",       "spo2_94",   "unilateral",
                               "hemoptysis", "exogenous_e", "prior_dvt", "surgery4w"};
// The order is part of the expectation: it must match the order in which the registry yields this
// category.
const QStringList kPulmonary = {"wells_pe", "wells_dvt", "perc", "geneva", "curb65", "psi"};

} // namespace

TEST(CalcPulmonary, RegisteredInDisplayOrderWithTheirLook) {
    QStringList ids;
    // The registry holds other categories too, so the filter keeps the pulmonary ids in the order
    // they are met. A calculator added to or moved within the category fails the comparison until
    // kPulmonary follows.
    for (const CalculatorPtr& c : allCalculators()) {
        if (c->category == QLatin1String("pulmonary")) {
            ids << c->id;
        }
    }
    EXPECT_EQ(ids, kPulmonary);
    const CalculatorPtr geneva = all_calculators::findDefinedCalculatorById("geneva");
    ASSERT_TRUE(geneva);
    EXPECT_EQ(str(geneva->icon), "access_time");
    EXPECT_EQ(geneva->iconColor, 0xFF2B6CB0u);
    // A fatal check, since the lines below read fields 6 and 7 by position and need those indexes
    // to exist. Inserting a field earlier in the definition shifts both positions.
    ASSERT_EQ(geneva->fields.size(), 9);
    EXPECT_EQ(str(geneva->fields.at(6).group), "geneva_hr");
    EXPECT_EQ(geneva->fields.at(7).points, 5.0);
    const CalculatorPtr psi = all_calculators::findDefinedCalculatorById("psi");
    ASSERT_TRUE(psi);
    EXPECT_EQ(psi->fields.at(0).type, FieldType::number);
    EXPECT_EQ(psi->fields.at(1).type, FieldType::select);
    // The first keyword is compared in its Turkish spelling, so the letter outside ASCII has to
    // come through intact.
    EXPECT_EQ(psi->keywords.first(), QStringLiteral("pnömoni"));
}

TEST(CalcPulmonary, WellsPeBandsWithTheDecimalScore) {
    checkPatients("wells_pe",
                  {
                      {"nothing ticked, keys missing",
                       {{"hemoptysis", false}},
                       {"0.0", "points", "Low Probability", SevClass::low}},
                      {"tachycardia and prior VTE",
                       {{"hr_over100", true}, {"prior_dvt_pe", true}},
                       {"3.0", "points", "Moderate Probability", SevClass::mod}},
                      {"exactly 4",
                       {{"dvt_signs", true}, {"malignancy", true}},
                       {"4.0", "points", "Moderate Probability", SevClass::mod}},
                      {"DVT signs and tachycardia (PE likely)",
                       {{"dvt_signs", true}, {"hr_over100", true}},
                       {"4.5", "points", "Moderate Probability", SevClass::mod}},
                      {"exactly 6",
                       {{"dvt_signs", true}, {"alt_dx_less", true}},
                       {"6.0", "points", "Moderate Probability", SevClass::mod}},
                      {"DVT signs, PE most likely, tachycardia",
                       {{"dvt_signs", true}, {"alt_dx_less", true}, {"hr_over100", true}},
                       {"7.5", "points", "High Probability", SevClass::high}},
                      {"every criterion",
                       reviewed({}, {"dvt_signs", "alt_dx_less", "hr_over100", "immob_surgery",
                                     "prior_dvt_pe", "hemoptysis", "malignancy"}),
                       {"12.5", "points", "High Probability", SevClass::high}},
                      {"untouched", {}, {"", "", "Evaluate All Criteria", SevClass::low}},
                  });
    // A lone heart-rate tick scores 1.5. The text must carry the same link target in all three
    // languages, because calc:perc is an id and is not translated.
    EXPECT_TRUE(
        run("wells_pe", {{"hr_over100", true}}).interpretation.contains("[PERC](calc:perc)"));
    EXPECT_TRUE(
        run("wells_pe", {{"hr_over100", true}}, "de").interpretation.contains("[PERC](calc:perc)"));
    EXPECT_TRUE(
        run("wells_pe", {{"hr_over100", true}}, "tr").interpretation.contains("[PERC](calc:perc)"));
    // The label calls 4.5 moderate on the three-band scale, while the text also has to give the
    // two-tier reading of the same score.
    EXPECT_TRUE(run("wells_pe", {{"dvt_signs", true}, {"hr_over100", true}})
                    .interpretation.contains("'PE likely.'"));
    EXPECT_EQ(str(run("wells_pe", {}).interpretation),
              "An untouched Wells PE form must not be treated as low risk.");
    // The values 1 and "true" tick a criterion like true; "1" does not.
    EXPECT_EQ(
        str(run("wells_pe", {{"dvt_signs", 1}, {"hemoptysis", "true"}, {"malignancy", "1"}}).value),
        "4.0");
}

// Absent keys matter while the score is low. Two ticked criteria give 2.0 and DVT Likely with the
// other eight keys absent, but a single tick among absent keys asks for a review, since one more
// criterion would reach 2. The lowest score is -2.0, from alt_dx alone. One point keeps the label
// DVT Unlikely but raises the severity class from low to mod.
TEST(CalcPulmonary, WellsDvtLikelyUnlikelyAndReview) {
    checkPatients("wells_dvt",
                  {
                      {"only an alternative diagnosis",
                       reviewed(kWellsDvtKeys, {"alt_dx"}),
                       {"-2.0", "points", "DVT Unlikely", SevClass::low}},
                      {"nothing, all reviewed",
                       reviewed(kWellsDvtKeys, {}),
                       {"0.0", "points", "DVT Unlikely", SevClass::low}},
                      {"active cancer only",
                       reviewed(kWellsDvtKeys, {"active_cancer"}),
                       {"1.0", "points", "DVT Unlikely", SevClass::mod}},
                      {"two criteria, most keys absent",
                       {{"entire_leg", true}, {"calf_3cm", true}},
                       {"2.0", "points", "DVT Likely", SevClass::high}},
                      {"cancer, swollen leg, pitting edema",
                       reviewed(kWellsDvtKeys, {"active_cancer", "entire_leg", "pitting_edema"}),
                       {"3.0", "points", "DVT Likely", SevClass::high}},
                      {"nothing, one key missing",
                       [] {
                           CalcValues v = reviewed(kWellsDvtKeys, {});
                           // The nine answers left are all false. Although alt_dx could only lower
                           // the score, its absence still holds back the number and leads to the
                           // review label.
                           v.remove("alt_dx");
                           return v;
                       }(),
                       {"", "", "Review All Criteria", SevClass::mod}},
                      {"one point, keys missing",
                       {{"tenderness", true}},
                       {"", "", "Review All Criteria", SevClass::mod}},
                      {"untouched", {}, {"", "", "Evaluate All Criteria", SevClass::low}},
                  });
    // A score of exactly 2 has its own opening sentence, and the three-criteria case after it must
    // open differently although both carry the likely verdict.
    EXPECT_TRUE(run("wells_dvt", {{"entire_leg", true}, {"calf_3cm", true}})
                    .interpretation.startsWith("A score of 2 already counts as \"DVT likely\""));
    EXPECT_TRUE(run("wells_dvt", reviewed(kWellsDvtKeys, {"tenderness", "paralysis", "prior_dvt"}))
                    .interpretation.startsWith("DVT is clinically likely."));
    // The mixture is expected: in German the unit and the band label stay English, while the
    // review label is translated.
    checkPatients("wells_dvt",
                  {{"German keeps the English labels",
                    reviewed(kWellsDvtKeys, {}),
                    {"0.0", "points", "DVT Unlikely", SevClass::low}},
                   {"German review label",
                    {{"tenderness", true}},
                    {"", "", "Alle Kriterien überprüfen", SevClass::mod}}},
                  "de");
    // Turkish has its own unit and band label, unlike German above. Cancer and paralysis add one
    // point each and so reach the likely cut-off at 2.0.
    checkPatients("wells_dvt",
                  {{"Turkish",
                    reviewed(kWellsDvtKeys, {"active_cancer", "paralysis"}),
                    {"2.0", "puan", "DVT Olası", SevClass::high}}},
                  "tr");
}

// The value is a word here and the unit is empty. One positive criterion settles the verdict even
// when the other seven keys are absent, whereas a negative verdict needs the whole form answered.
TEST(CalcPulmonary, PercVerdictWordsFeedTheScoreRule) {
    checkPatients("perc", {
                              {"one criterion, others absent",
                               {{"hr100", true}},
                               {"Positive", "", "PE Not Excluded", SevClass::mod}},
                              {"all eight reviewed and negative",
                               reviewed(kPercKeys, {}),
                               {"Negative", "", "PE Excluded If Low Risk", SevClass::low}},
                              {"negative so far, one unreviewed",
                               [] {
                                   CalcValues v = reviewed(kPercKeys, {});
                                   // Seven answers are false and one is absent, so the value stays
                                   // empty instead of turning Negative too early.
                                   v.remove("surgery4w");
                                   return v;
                               }(),
                               {"", "", "Review All Criteria", SevClass::mod}},
                              {"untouched", {}, {"", "", "Evaluate All Criteria", SevClass::low}},
                          });
    // The count is placed in front of a fixed sentence, so the wording after the number is the
    // same for 1 and for 2.
    EXPECT_TRUE(
        run("perc", {{"hr100", true}}).interpretation.startsWith("1 criteria are positive."));
    EXPECT_TRUE(run("perc", reviewed(kPercKeys, {"age50", "exogenous_e"}))
                    .interpretation.startsWith("2 criteria are positive."));

    // The verdict words are exactly those the score rule reads, in every language.
    struct Verdict {
        const char* lang;
        const char* positive;
        const char* negative;
        // Expected when age50 is answered with false and the other seven keys are absent.
        const char* reviewLabel;
        // Expected when the form has no keys at all. German uses the same words for this and for
        // the review label; English and Turkish keep the two apart.
        const char* promptLabel;
    };
    for (const Verdict& v :
         {Verdict{"en", "Positive", "Negative", "Review All Criteria", "Evaluate All Criteria"},
          Verdict{"de", "Positiv", "Negativ", "Alle Kriterien prüfen", "Alle Kriterien prüfen"},
          Verdict{"tr", "Pozitif", "Negatif", "Tüm Kriterleri Gözden Geçirin",
                  "Kriterleri Değerlendirin"}}) {
        // One tick is enough for the positive case, but the negative case needs all eight keys,
        // hence the call to reviewed.
        const CalculatorResult pos = run("perc", {{"age50", true}}, v.lang);
        const CalculatorResult neg = run("perc", reviewed(kPercKeys, {}), v.lang);
        EXPECT_EQ(str(pos.value), v.positive) << v.lang;
        EXPECT_EQ(str(neg.value), v.negative) << v.lang;
        // The rule must read 1 from the positive word and 0 from the negative one. If a translated
        // verdict were changed without the rule, the word check above could be updated and still
        // pass, while these two lines would fail.
        EXPECT_EQ(conditions::statedNumber("perc", pos), 1.0) << v.lang;
        EXPECT_EQ(conditions::statedNumber("perc", neg), 0.0) << v.lang;
        EXPECT_EQ(str(run("perc", {{"age50", false}}, v.lang).label), v.reviewLabel) << v.lang;
        EXPECT_EQ(str(run("perc", {}, v.lang).label), v.promptLabel) << v.lang;
    }
    EXPECT_TRUE(run("perc", {{"age50", true}}, "de")
                    .interpretation.startsWith("1 Kriterien sind positiv. Das diagnostiziert"));
    EXPECT_TRUE(run("perc", {{"age50", true}}, "tr")
                    .interpretation.startsWith("1 pozitif kriter var. Bu sonuç"));
}

TEST(CalcPulmonary, RevisedGenevaBandsAndHeartRateTerm) {
    checkPatients(
        "geneva",
        {
            {"nothing", {{"age65", false}}, {"0.0", "points", "Low Probability", SevClass::low}},
            // 72-year-old, HR 100, unilateral leg pain and tender swollen calf: 13, high.
            {"published high-probability pattern",
             {{"age65", true}, {"hr95", true}, {"unilateral", true}, {"pain_palp", true}},
             {"13.0", "points", "High Probability", SevClass::high}},
            {"age and prior VTE (4)",
             {{"age65", true}, {"prior_dvt", true}},
             {"4.0", "points", "Moderate Probability", SevClass::mod}},
            {"exactly 3", {{"hr75_94", true}}, {"3.0", "points", "Low Probability", SevClass::low}},
            {"exactly 10",
             {{"hr95", true}, {"prior_dvt", true}, {"surgery1m", true}},
             {"10.0", "points", "Moderate Probability", SevClass::mod}},
            {"exactly 11",
             {{"hr95", true}, {"prior_dvt", true}, {"surgery1m", true}, {"age65", true}},
             {"11.0", "points", "High Probability", SevClass::high}},
            {"both heart-rate bands count 5",
             {{"hr75_94", true}, {"hr95", true}},
             {"5.0", "points", "Moderate Probability", SevClass::mod}},
            {"untouched", {}, {"", "", "Evaluate All Criteria", SevClass::low}},
        });
    EXPECT_EQ(str(run("geneva", {}).interpretation),
              "Please evaluate the criteria for calculation.");
    // German has no wording of its own for the band labels and the unit.
    checkPatients("geneva",
                  {{"German",
                    {{"age65", true}, {"prior_dvt", true}},
                    {"4.0", "points", "Moderate Probability", SevClass::mod}},
                   {"German prompt", {}, {"", "", "Alle Kriterien prüfen", SevClass::low}}},
                  "de");
    EXPECT_EQ(str(run("geneva", {}, "de").interpretation),
              "Bitte bewerten Sie die Kriterien für die Berechnung.");
    // Turkish translates the unit, the band label and the prompt, so the same 4-point patient as
    // in the German case differs in each text shown here.
    checkPatients("geneva",
                  {{"Turkish",
                    {{"age65", true}, {"prior_dvt", true}},
                    {"4.0", "puan", "Orta Olasılık", SevClass::mod}},
                   {"Turkish prompt", {}, {"", "", "Tüm Kriterleri Değerlendirin", SevClass::low}}},
                  "tr");
    // Any other code reads English.
    EXPECT_EQ(
        str(run("geneva", {{"hr95", true}, {"pain_palp", true}, {"unilateral", true}}, "fr").label),
        "High Probability");
}

// The score is the number of ticked criteria. The mortality figure changes with each point, but
// the label changes only at 2 and at 3, so the rows for 0 and 1 share a label, as do those for 3,
// 4 and 5.
TEST(CalcPulmonary, Curb65PublishedMortalityByScore) {
    // Lim et al. 2003, derivation cohort 30-day mortality by score.
    struct Row {
        // The criteria to set true. The loop fills in the rest of the five as false, so each row
        // is a complete form.
        QStringList ticked;
        const char* value;
        // Compared as text with one decimal, so 13 percent has to appear as 13.0%.
        const char* mortality;
        const char* label;
        SevClass sev;
    };
    // Used twice: as the form's key list for each row, and as the ticked list of the last row,
    // where all five are positive.
    const QStringList keys = {"confusion", "urea_7", "rr_30", "bp_low", "age65"};
    for (const Row& row :
         {Row{{}, "0", "0.7%", "Lower Severity — Often Outpatient", SevClass::low},
          Row{{"age65"}, "1", "3.2%", "Lower Severity — Often Outpatient", SevClass::low},
          Row{{"age65", "urea_7"}, "2", "13.0%", "Moderate — Consider Admission", SevClass::mod},
          // A confused 72-year-old breathing 32/min.
          Row{{"confusion", "rr_30", "age65"},
              "3",
              "17.0%",
              "High Severity — Hospitalize, Assess ICU",
              SevClass::high},
          Row{{"confusion", "rr_30", "age65", "bp_low"},
              "4",
              "41.5%",
              "High Severity — Hospitalize, Assess ICU",
              SevClass::high},
          Row{keys, "5", "57.0%", "High Severity — Hospitalize, Assess ICU", SevClass::high}}) {
        const CalculatorResult r = run("curb65", reviewed(keys, row.ticked));
        EXPECT_EQ(str(r.value), row.value);
        EXPECT_EQ(str(r.unit), "points");
        EXPECT_EQ(str(r.label), row.label);
        EXPECT_EQ(r.sevClass, row.sev);
        // The figure must follow the fixed opening at once and be closed by a full stop and a
        // space, so a different or longer number cannot pass.
        EXPECT_TRUE(r.interpretation.startsWith(
            QStringLiteral("Historical derivation-cohort mortality estimate: ") + row.mortality +
            ". "))
            << str(r.interpretation);
    }
    // A form without keys must not be taken for a score of 0 with its 0.7% estimate; it gets the
    // prompt and no value.
    checkPatients("curb65", {{"untouched", {}, {"", "", "Evaluate All Criteria", SevClass::low}}});
    // German translates the label and the text but keeps the English unit. The percentage is
    // written with a decimal point, not a comma, here and in the Turkish text below.
    const CalculatorResult de = run("curb65", reviewed(keys, {"age65", "urea_7"}), "de");
    EXPECT_EQ(str(de.label), "Mittel — Aufnahme erwägen");
    EXPECT_EQ(str(de.unit), "points");
    EXPECT_TRUE(de.interpretation.startsWith(
        "Historische Mortalitätsschätzung aus der Ableitungskohorte: 13.0%. "));
    const CalculatorResult tr = run("curb65", reviewed(keys, {"age65", "urea_7", "rr_30"}), "tr");
    EXPECT_EQ(str(tr.label), "Yüksek Şiddet — Hastaneye Yatır, YBÜ Değerlendir");
    EXPECT_EQ(str(tr.unit), "puan");
    EXPECT_TRUE(
        tr.interpretation.startsWith("Tarihsel derivasyon kohortu mortalite tahmini: 17.0%"));
}

// The score starts from the age, takes 10 off for a woman and adds the points of each finding: a
// woman of 80 starts at 70 and reaches 90 with nursing_home and chf. The band changes between 70
// and 71. Fractions are rounded at the half, so a man of 45.5 shows 46. Age and sex are both
// required, and age is asked for first, so ticked findings without an age still give Enter Age.
// The guards show a dash and the class info in place of a risk band.
TEST(CalcPulmonary, PsiPointsFromAgeSexAndFindings) {
    checkPatients(
        "psi",
        {
            {"woman of 60",
             {{"age", 60.0}, {"sex", "female"}},
             {"50", "points", "Partial PSI — Lower Estimated Risk", SevClass::low}},
            {"man of 71",
             {{"age", 71.0}, {"sex", "male"}},
             {"71", "points", "Partial PSI — Higher Estimated Risk", SevClass::mod}},
            // A patient of 75 scores 75 as a man, 65 as a woman (a band lower): a sex not yet
            // chosen is asked for, never taken as male.
            {"man of 75",
             {{"age", 75.0}, {"sex", "male"}},
             {"75", "points", "Partial PSI — Higher Estimated Risk", SevClass::mod}},
            {"woman of 75",
             {{"age", 75.0}, {"sex", "female"}},
             {"65", "points", "Partial PSI — Intermediate Estimated Risk", SevClass::low}},
            {"sex not chosen", {{"age", 75.0}}, {"—", "", "Select Sex", SevClass::info}},
            {"sex not chosen, criteria ticked",
             {{"age", 75.0}, {"neoplastic", true}, {"rr30", false}},
             {"—", "", "Select Sex", SevClass::info}},
            {"exactly 70",
             {{"age", 70.0}, {"sex", "male"}},
             {"70", "points", "Partial PSI — Intermediate Estimated Risk", SevClass::low}},
            // Fine 1997 points: 80-year-old woman (70) from a nursing home (+10) with CHF (+10).
            {"nursing-home woman with CHF",
             {{"age", 80.0}, {"sex", "female"}, {"nursing_home", true}, {"chf", true}},
             {"90", "points", "Partial PSI — Higher Estimated Risk", SevClass::mod}},
            // 68-year-old man with cancer (+30), confusion (+20) and RR 32 (+20): 138.
            {"man with cancer, confusion and tachypnea",
             {{"age", 68.0},
              {"sex", "male"},
              {"neoplastic", true},
              {"altered_ms", true},
              {"rr30", true}},
             {"138", "points", "Partial PSI — Highest Estimated Risk", SevClass::high}},
            {"half rounds away from zero",
             {{"age", 45.5}, {"sex", "male"}},
             {"46", "points", "Partial PSI — Lower Estimated Risk", SevClass::low}},
            {"no age even with criteria",
             {{"neoplastic", true}, {"sex", "male"}},
             {"—", "", "Enter Age", SevClass::info}},
            {"blank age", {{"age", CalcValue::none()}}, {"—", "", "Enter Age", SevClass::info}},
            {"untouched", {}, {"—", "", "Enter Age", SevClass::info}},
        });
    // The guard names what is missing.
    EXPECT_EQ(str(run("psi", {}).interpretation),
              "Patient age and sex are required to calculate the PSI score.");
    // The label asks for one input at a time, but the text names what is missing. With the age
    // absent and the sex given, it must mention the age alone, in contrast to the empty form
    // above.
    EXPECT_EQ(str(run("psi", {{"sex", "female"}}).interpretation),
              "Patient age is required to calculate the PSI score.");
    EXPECT_EQ(str(run("psi", {{"age", 75.0}}).interpretation),
              "Patient sex is required to calculate the PSI score.");
    // Both guards have German labels, while the unit of a scored result stays English. The age of
    // 60 less 10 for a woman gives the 50 expected here.
    checkPatients(
        "psi",
        {{"German",
          {{"age", 60.0}, {"sex", "female"}},
          {"50", "points", "Partieller PSI — niedrigeres geschätztes Risiko", SevClass::low}},
         {"German guard", {}, {"—", "", "Alter eingeben", SevClass::info}},
         {"German sex guard", {{"age", 75.0}}, {"—", "", "Geschlecht auswählen", SevClass::info}}},
        "de");
    // At 95 points the result is already in the highest band, while 90 in the English table is one
    // band lower, so the two cases enclose that cut-off from both sides.
    checkPatients(
        "psi",
        {{"Turkish",
          {{"age", 95.0}, {"sex", "male"}},
          {"95", "puan", "Kısmi PSI — En Yüksek Tahmini Risk", SevClass::high}},
         {"Turkish guard", {}, {"—", "", "Yaş Giriniz", SevClass::info}},
         {"Turkish sex guard", {{"age", 75.0}}, {"—", "", "Cinsiyet Seçiniz", SevClass::info}}},
        "tr");
    // An age that does not read as a number asks for the age instead of scoring 0.
    checkPatients("psi", {{"unreadable age",
                           {{"age", "abc"}, {"neoplastic", true}},
                           {"—", "", "Enter Age", SevClass::info}},
                          {"age as text number",
                           {{"age", "60"}, {"sex", "female"}},
                           {"50", "points", "Partial PSI — Lower Estimated Risk", SevClass::low}}});
    // An age that is not finite shows the age guard, never "Infinity" or a band.
    checkPatients(
        "psi", {{"infinite age", {{"age", "Infinity"}}, {"—", "", "Enter Age", SevClass::info}}});
}

// Two kinds of check complement each other: the table check looks for gaps across all six
// calculators, and the literal comparisons after it pin the English wording of the titles and two
// field labels.
TEST(CalcPulmonary, TextTablesAreComplete) {
    const auto problems = calc_table_check::missingOrIncompleteCalculatorTexts(kPulmonary);
    // Non-fatal failures let one run report each incomplete calculator with its reason, and the
    // title checks below still run.
    for (const auto& problem : problems) {
        ADD_FAILURE() << str(problem.id) << ": " << str(problem.reason);
    }
    EXPECT_EQ(str(i18n::calcTitle("wells_pe", "en")), "Wells Score — PE");
    EXPECT_EQ(str(i18n::calcTitle("wells_dvt", "en")), "Wells Score — DVT");
    EXPECT_EQ(str(i18n::calcTitle("perc", "en")), "PERC Rule");
    EXPECT_EQ(str(i18n::calcTitle("geneva", "en")), "Revised Geneva Score");
    EXPECT_EQ(str(i18n::calcTitle("curb65", "en")), "CURB-65 Score");
    EXPECT_EQ(str(i18n::calcTitle("psi", "en")), "PSI / PORT Score");
    // The key is named after 94 and the label says below 95%; for whole percentages the two mean
    // the same limit.
    EXPECT_EQ(str(i18n::fieldLabel("perc", "spo2_94", "en")), "SpO₂ <95% (room air)");
    // The (-2) shown to the user has to agree with the deduction that gives -2.0 when alt_dx is
    // the only tick in the wells_dvt test.
    EXPECT_EQ(str(i18n::fieldLabel("wells_dvt", "alt_dx", "en")),
              "Alternative diagnosis as likely (-2)");
}

} // namespace core_calc_calc_pulmonary_test
