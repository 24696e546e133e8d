/*
 * Runs the phq9, stop_bang and centor calculators on hand-built answers and compares the value,
 * unit, label and severity class they return. Small helpers turn short lists into the CalcValues
 * maps that the calculators read; the tests pass those maps to checkPatients for whole tables, or
 * to run when the interpretation text itself matters. Selected cases are repeated in German and
 * Turkish with a language code as the last argument. The closing test leaves scores aside and
 * checks registration order, required fields and the presence of texts in three languages.
 */
#include "calc_test_support.h"

#include "core/data/l10n/calc_table_check.h"
#include "core/data/l10n/i18n.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace core_calc_calc_psychiatry_test {

using calc_test::checkPatients;
using calc_test::Expect;
using calc_test::expectResult;
using calc_test::Patient;
using calc_test::run;
using calc_test::str;

namespace {

// The nine PHQ-9 answers in item order.
CalcValues phq9(const std::vector<int>& answers) {
    CalcValues v;
    // Keys are one-based: answers[0] goes under q1 and a full list of nine ends at q9. A shorter
    // list leaves the trailing keys absent rather than zero, which is how the eight-answer case
    // builds an incomplete form.
    for (std::size_t i = 0; i < answers.size(); ++i) {
        v.insert(QStringLiteral("q%1").arg(i + 1), answers[i]);
    }
    return v;
}

// The first four entries are the STOP items, the last four the BANG items. stopBang walks this
// list, so a criterion missing here would never reach the calculator, even when a test ticks it.
const QStringList kStopBang = {"snoring", "tired", "observed", "bp",
                               "bmi35",   "age50", "neck40",   "male"};

// Builds a fully answered form: each of the eight keys is present, true when ticked and false
// otherwise. A name in ticked that is not in kStopBang is dropped without notice, so a misspelling
// shows up only as a score one point too low.
CalcValues stopBang(const QStringList& ticked) {
    CalcValues v;
    for (const QString& key : kStopBang) {
        v.insert(key, ticked.contains(key));
    }
    return v;
}

// The four findings are present in each form as true or false, while the age band is optional. A
// null band leaves the age_band key out altogether, which the case without an age band relies on.
CalcValues centor(const QStringList& ticked, const char* band) {
    CalcValues v;
    for (const char* key : {"exudate", "nodes", "no_cough", "fever"}) {
        v.insert(key, ticked.contains(key));
    }
    if (band) {
        v.insert("age_band", band);
    }
    return v;
}

} // namespace

// The totals 4, 5, 15 and 20 pin band edges, with 12 inside the moderate band. Label and severity
// class are decided separately: a lone 1 in q9 totals 1/27 and keeps the label Minimal, yet its
// class is critical. In the same way 20 points with q9 at zero are high, while 27 points with q9
// at 3 keep the same label and become critical. Eight answers add up to 8 but must give the guard,
// not a score.
TEST(CalcPsychiatry, Phq9SeverityAndSafetyAlert) {
    checkPatients(
        "phq9",
        {
            {"all 0", phq9({0, 0, 0, 0, 0, 0, 0, 0, 0}), {"0/27", "", "Minimal", SevClass::low}},
            {"4", phq9({1, 1, 1, 1, 0, 0, 0, 0, 0}), {"4/27", "", "Minimal", SevClass::low}},
            {"5", phq9({1, 1, 1, 1, 1, 0, 0, 0, 0}), {"5/27", "", "Mild", SevClass::low}},
            // Moderate depression in the validation study's range: 12 points, item 9 zero.
            {"12", phq9({2, 2, 2, 2, 1, 1, 1, 1, 0}), {"12/27", "", "Moderate", SevClass::mod}},
            {"15",
             phq9({2, 2, 2, 2, 2, 2, 2, 1, 0}),
             {"15/27", "", "Moderately Severe", SevClass::high}},
            {"20",
             phq9({3, 3, 3, 3, 2, 2, 2, 2, 0}),
             {"20/27", "", "Severe Depression", SevClass::high}},
            {"item 9 only",
             phq9({0, 0, 0, 0, 0, 0, 0, 0, 1}),
             {"1/27", "", "Minimal", SevClass::critical}},
            {"maximum",
             phq9({3, 3, 3, 3, 3, 3, 3, 3, 3}),
             {"27/27", "", "Severe Depression", SevClass::critical}},
            {"eight answers",
             phq9({1, 1, 1, 1, 1, 1, 1, 1}),
             {"—", "", "Complete Required Inputs", SevClass::mod}},
        });
    // The whole text is compared here because the order counts: the alert has to come first, then
    // a blank line, then the usual severity scale.
    const CalculatorResult alert = run("phq9", phq9({0, 0, 0, 0, 0, 0, 0, 0, 1}));
    EXPECT_EQ(str(alert.interpretation),
              "⚠ SAFETY ALERT: Item 9 is positive — Immediate suicide-risk assessment by a "
              "qualified clinician is required.\n\nPHQ-9 Severity: 0–4 Minimal | 5–9 Mild | 10–14 "
              "Moderate | 15–19 Moderately Severe | 20–27 Severe\n\nScreening tool only — confirm "
              "diagnosis, functional impact, and safety with clinical assessment.");
    // With item 9 at zero the text opens directly with the scale, which shows that no alert was
    // put in front of it.
    EXPECT_TRUE(run("phq9", phq9({0, 0, 0, 0, 0, 0, 0, 0, 0}))
                    .interpretation.startsWith("PHQ-9 Severity: 0–4 Minimal"));

    checkPatients(
        "phq9",
        {{"German", phq9({1, 1, 1, 1, 1, 0, 0, 0, 0}), {"5/27", "", "Leicht", SevClass::low}}},
        "de");
    // The second case passes an empty form, so the guard label is checked in Turkish as well as a
    // band label.
    checkPatients("phq9",
                  {{"Turkish",
                    phq9({2, 2, 2, 2, 1, 1, 1, 1, 0}),
                    {"12/27", "", "Orta Depresyon", SevClass::mod}},
                   {"Turkish guard", {}, {"—", "", "Gerekli Verileri Tamamlayın", SevClass::mod}}},
                  "tr");
    EXPECT_TRUE(run("phq9", phq9({0, 0, 0, 0, 0, 0, 0, 0, 0}), "de")
                    .interpretation.startsWith("PHQ-9 Schweregrad: 0–4 Minimal | 5–9 Leicht"));
}

// Each ticked box adds one point: 2 is still low, 3 and 4 are moderate, 5 is high. The cases with
// 3 and 4 points tick bp as their only STOP item, so they stay clear of the upgrade to high risk
// that the next test covers.
TEST(CalcPsychiatry, StopBangRiskBands) {
    checkPatients(
        "stop_bang",
        {
            {"none", stopBang({}), {"0/8", "", "Low Risk", SevClass::low}},
            {"2", stopBang({"snoring", "male"}), {"2/8", "", "Low Risk", SevClass::low}},
            // Hypertensive woman over 50 with a neck of 42 cm: 3 points, one STOP item.
            {"3", stopBang({"bp", "age50", "neck40"}), {"3/8", "", "Moderate Risk", SevClass::mod}},
            {"4",
             stopBang({"bp", "age50", "neck40", "bmi35"}),
             {"4/8", "", "Moderate Risk", SevClass::mod}},
            {"5",
             stopBang({"snoring", "tired", "observed", "bp", "male"}),
             {"5/8", "", "High Risk", SevClass::high}},
            {"one key missing",
             [] {
                 CalcValues v = stopBang({"snoring"});
                 // Taking one key out after the build leaves seven answers with one of them
                 // ticked. The result has to be the guard and not 1/8, because an absent answer
                 // does not count as a no.
                 v.remove("neck40");
                 return v;
             }(),
             {"—", "", "Complete Required Inputs", SevClass::mod}},
        });
    checkPatients("stop_bang",
                  {{"German",
                    stopBang({"bp", "age50", "neck40"}),
                    {"3/8", "", "Intermediäres Risiko", SevClass::mod}}},
                  "de");
    // Two STOP items and three BANG markers make 5 points, which is high by the total alone,
    // without the upgrade rule.
    checkPatients("stop_bang",
                  {{"Turkish",
                    stopBang({"snoring", "bp", "male", "neck40", "bmi35"}),
                    {"5/8", "", "Yüksek Risk", SevClass::high}}},
                  "tr");
}

// The tables separate the rule from the plain total. Snoring, bp and age50 score 3 and stay
// moderate; adding male gives 4 and high risk. The extra point is not the reason, since snoring,
// tired and male reach high risk with only 3.
TEST(CalcPsychiatry, StopBangIntermediateScoreWithTwoStopItemsAndABangMarkerIsHighRisk) {
    // The 2016 stratification: 3-4 points with 2 or more of the four STOP items together with
    // male sex, BMI >35 or a neck over 40 cm count as high risk; without that combination 3-4
    // points stay intermediate.
    const std::vector<Patient> high = {
        // A 56-year-old man who snores loudly and takes an antihypertensive.
        {"snoring hypertensive man over 50",
         stopBang({"snoring", "bp", "age50", "male"}),
         {"4/8", "", "High Risk", SevClass::high}},
        // A woman of 44 with daytime sleepiness, witnessed apneas and a BMI of 38.
        {"sleepy obese woman with observed apneas",
         stopBang({"tired", "observed", "bmi35"}),
         {"3/8", "", "High Risk", SevClass::high}},
        // A man of 38 who snores and is tired: 3 points.
        {"snoring tired young man",
         stopBang({"snoring", "tired", "male"}),
         {"3/8", "", "High Risk", SevClass::high}},
        // A woman of 48 with hypertension, loud snoring and a neck of 41 cm.
        {"snoring hypertensive woman with a large neck",
         stopBang({"snoring", "bp", "neck40"}),
         {"3/8", "", "High Risk", SevClass::high}},
    };
    checkPatients("stop_bang", high);
    // Near misses, each failing one half of the rule: either no marker is ticked or there is only
    // one STOP item. In the last case age50 adds a point to the total but is not one of the
    // markers, so two STOP items stay moderate.
    const std::vector<Patient> intermediate = {
        // Three STOP items but neither male sex, BMI >35 nor a large neck.
        {"woman of 45 who snores, is tired and has observed apneas",
         stopBang({"snoring", "tired", "observed"}),
         {"3/8", "", "Moderate Risk", SevClass::mod}},
        // One STOP item with all three BANG markers of the rule.
        {"snoring obese man with a large neck",
         stopBang({"snoring", "bmi35", "neck40", "male"}),
         {"4/8", "", "Moderate Risk", SevClass::mod}},
        // Two STOP items with age over 50 only.
        {"snoring hypertensive woman over 50",
         stopBang({"snoring", "bp", "age50"}),
         {"3/8", "", "Moderate Risk", SevClass::mod}},
    };
    checkPatients("stop_bang", intermediate);

    // This is the 4-point man from the first table, run again for his text. A total of 4 would
    // otherwise read as intermediate, so the interpretation must open with the reason for the
    // higher risk.
    const CalcValues man = stopBang({"snoring", "bp", "age50", "male"});
    EXPECT_TRUE(run("stop_bang", man)
                    .interpretation.startsWith(QStringLiteral(
                        "A score of 3–4 with 2 or more STOP items (snoring, tiredness, observed "
                        "apnea, high blood pressure) together with male sex, BMI >35 or neck "
                        "circumference >40 cm counts as high risk by the 2016 STOP-Bang "
                        "stratification.")));
    // German and Turkish are checked by label and by one phrase from the explanation. The actual
    // text is streamed into the message so that a failure shows what was returned.
    const CalculatorResult de = run("stop_bang", man, "de");
    EXPECT_EQ(str(de.label), "Hohes Risiko");
    EXPECT_TRUE(de.interpretation.contains(QStringLiteral("STOP-Bang-Einteilung von 2016")))
        << str(de.interpretation);
    const CalculatorResult tr = run("stop_bang", man, "tr");
    EXPECT_EQ(str(tr.label), "Yüksek Risk");
    EXPECT_TRUE(tr.interpretation.contains(QStringLiteral("2016 STOP-Bang sınıflamasına göre")))
        << str(tr.interpretation);
    // An intermediate result keeps its own text, which names no high risk.
    EXPECT_TRUE(run("stop_bang", stopBang({"snoring", "tired", "observed"}))
                    .interpretation.startsWith(QStringLiteral("Intermediate screening risk.")));
}

// The age band shifts the count of findings: 3_14 adds one, 15_44 adds nothing and 45_plus takes
// one away. The score is not clamped to the range 0 to 4, so an older patient with no findings
// gets -1 and a child with all four gets 5. The label changes at 2 and again at 4, while the
// severity class stays mod from 2 upwards. If the age band or a finding is absent, value and unit
// are empty strings, not the dash used by phq9 and stop_bang.
TEST(CalcPsychiatry, CentorMcIsaac) {
    checkPatients("centor",
                  {
                      {"nothing, age 45+",
                       centor({}, "45_plus"),
                       {"-1", "points", "Testing Usually Unnecessary", SevClass::low}},
                      {"all four, child",
                       centor({"exudate", "nodes", "no_cough", "fever"}, "3_14"),
                       {"5", "points", "Test First, Then Treat If Positive", SevClass::mod}},
                      {"1",
                       centor({"fever"}, "15_44"),
                       {"1", "points", "Testing Usually Unnecessary", SevClass::low}},
                      {"2",
                       centor({"fever", "no_cough"}, "15_44"),
                       {"2", "points", "Test for GAS", SevClass::mod}},
                      {"3",
                       centor({"fever", "no_cough", "nodes"}, "15_44"),
                       {"3", "points", "Test for GAS", SevClass::mod}},
                      {"4",
                       centor({"fever", "no_cough", "nodes", "exudate"}, "15_44"),
                       {"4", "points", "Test First, Then Treat If Positive", SevClass::mod}},
                      {"no age band",
                       centor({}, nullptr),
                       {"", "", "Complete Required Inputs", SevClass::mod}},
                      {"a box missing",
                       {{"exudate", true}, {"nodes", true}, {"fever", true}, {"age_band", "3_14"}},
                       {"", "", "Complete Required Inputs", SevClass::mod}},
                  });
    // The score is written into the sentence, so a negative total must appear there with its sign.
    const CalculatorResult low = run("centor", centor({}, "45_plus"));
    EXPECT_TRUE(low.interpretation.startsWith(
        "A score of -1 falls into a historically very-low-probability band. This is a historical"))
        << str(low.interpretation);
    // Scores 2 and 3 share one label in the table above, so these two checks pin the probability
    // wording of the text instead, one score per language.
    EXPECT_TRUE(run("centor", centor({"fever", "no_cough"}, "15_44"), "de")
                    .interpretation.startsWith(
                        "Ein Score von 2 liegt in eine intermediäre Wahrscheinlichkeitsgruppe. "));
    EXPECT_TRUE(
        run("centor", centor({"fever", "no_cough", "nodes"}, "15_44"), "tr")
            .interpretation.startsWith("Skor 3 ile orta-yüksek olasılık bandı gösteriyor. "));
    // Nothing ticked in the 15_44 band sums to 0, which is a real score with a unit. Only the form
    // without keys reaches the guard.
    checkPatients(
        "centor",
        {{"German", centor({}, "15_44"), {"0", "Punkte", "Testung meist unnötig", SevClass::low}},
         {"German guard", {}, {"", "", "Erforderliche Angaben vervollständigen", SevClass::mod}}},
        "de");
    checkPatients("centor",
                  {{"Turkish",
                    centor({"exudate", "nodes", "no_cough", "fever"}, "15_44"),
                    {"4", "puan", "Önce Test Et, Sonuca Göre Tedavi Et", SevClass::mod}}},
                  "tr");
}

TEST(CalcPsychiatry, DefinitionsAndTranslations) {
    const QStringList ids = {"phq9", "stop_bang", "centor"};
    // Each gap is added as a non-fatal failure, so one run lists them all instead of stopping at
    // the first.
    for (const auto& problem : calc_table_check::missingOrIncompleteCalculatorTexts(ids)) {
        ADD_FAILURE() << str(problem.id) << ": " << str(problem.reason);
    }
    // The ids are collected in registry order. Adding, removing or moving a calculator of this
    // category therefore fails the comparison below until ids is changed to match.
    QStringList order;
    for (const CalculatorPtr& c : allCalculators()) {
        if (c->category == QLatin1String("psychiatry")) {
            order << c->id;
            EXPECT_EQ(c->iconColor, 0xFFD53F8C);
            EXPECT_TRUE(c->combinable);
        }
    }
    EXPECT_EQ(order, ids);
    for (const QString& id : ids) {
        const CalculatorPtr c = all_calculators::findDefinedCalculatorById(id);
        // A fatal check, because the loop below dereferences the pointer.
        ASSERT_TRUE(c);
        for (const CalculatorField& field : c->fields) {
            EXPECT_TRUE(field.required) << str(id) << " " << str(field.key);
            for (const char* lang : {"en", "de", "tr"}) {
                // The key is put together from the calculator id and the field key, for example
                // calcs.phq9.fields.q9.
                const QString key = "calcs." + id + ".fields." + field.key;
                EXPECT_TRUE(i18n::tSilent(key, lang)) << str(key) << " " << lang;
                for (const CalcValue& option : field.options) {
                    // The option's text form is the last part of the key, so the value 45_plus is
                    // looked up under calcs.centor.options.age_band.45_plus. Fields without
                    // options skip this loop.
                    const QString optKey =
                        "calcs." + id + ".options." + field.key + "." + option.textForm();
                    EXPECT_TRUE(i18n::tSilent(optKey, lang)) << str(optKey) << " " << lang;
                }
            }
        }
    }
    // The three labels pin different forms: a link to another calculator, an answer with its
    // points in front, and an age band with its deduction at the end. The (-1) agrees with the
    // score that CentorMcIsaac expects for 45_plus.
    EXPECT_EQ(str(i18n::fieldLabel("stop_bang", "bmi35", "en")), "[BMI](calc:bmi) >35");
    EXPECT_EQ(str(i18n::optLabel("phq9", "q9", "3", "en")), "3 - Nearly every day");
    EXPECT_EQ(str(i18n::optLabel("centor", "age_band", "45_plus", "en")), "Age >=45 (-1)");
}

} // namespace core_calc_calc_psychiatry_test
