/*
 * Runs five emergency calculators on fixed patients and compares the result they show (value,
 * unit, label and severity class) with expected rows. Small builders turn a patient into the map
 * of entries that a form would send, and checkPatients feeds each map to the calculator named by
 * its id, in English unless a language code follows. Much of the table is about absent answers: an
 * unticked box that was sent as false can lead to a different result from a box that was not sent
 * at all. The Glasgow-Blatchford score is checked twice, first as a plain function on raw numbers
 * and then through the calculator with its option keys. The last test ties the definitions to the
 * registry order and to the translation tables.
 */
#include "calc_test_support.h"

#include "core/data/calculators/gbs_logic.h"
#include "core/data/l10n/calc_table_check.h"
#include "core/data/l10n/i18n.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace core_calc_calc_emergency_test {

using calc_test::checkPatients;
using calc_test::Expect;
using calc_test::expectResult;
using calc_test::Patient;
using calc_test::run;
using calc_test::str;

namespace {

// Every check box of a calculator false, as the input form sends them after the first touch,
// with the ticked ones true.
CalcValues boxes(const QStringList& all, const QStringList& ticked, CalcValues base = {}) {
    // The loop runs over the full list, not over the ticked one, so a key in ticked that is
    // missing from all is dropped without a message. A misspelt key therefore shows up only as a
    // lower score. Entries already in base stay unless a box has the same key.
    for (const QString& key : all) {
        base.insert(key, ticked.contains(key));
    }
    return base;
}

// The expected totals fix the weights: rlq_tenderness and leukocytosis give 4 together, and the
// other six add 1 each, which makes 10. A box added here changes what "all reviewed" means in the
// cases below.
const QStringList kAlvarado = {"migration", "anorexia",    "nausea",       "rlq_tenderness",
                               "rebound",   "temperature", "leukocytosis", "left_shift"};
const QStringList kNexus = {"midline_tenderness", "intoxication", "altered_loc", "focal_neuro",
                            "distracting_injury"};
const QStringList kOttawa = {"malleolar_tenderness", "midfoot_tenderness", "cannot_bear_weight"};
// Only the check boxes of the calculator. Sex, urea, haemoglobin and blood pressure come from
// gbsInputs, which is passed to boxes as the base map.
const QStringList kGbsBoxes = {"pulse_ge100", "melena", "syncope", "hepatic", "cardiac"};

// Only hb is a number. The other three are option keys, so a band such as "bun2" is chosen by name
// and no urea value is converted on this path.
CalcValues gbsInputs(const char* sex, const char* bun, double hb, const char* sbp) {
    return {{"sex", sex}, {"bun", bun}, {"hb", hb}, {"sbp", sbp}};
}

// Six strings in a row that the compiler cannot tell apart: two swapped arguments still compile,
// and each then lands under the wrong key, where it is not one of the options and the result
// becomes "—".
CalcValues lrinec(const char* crp, const char* wbc, const char* hgb, const char* sodium,
                  const char* creatinine, const char* glucose) {
    return {{"crp", crp},
            {"wbc", wbc},
            {"hgb", hgb},
            {"sodium", sodium},
            {"creatinine", creatinine},
            {"glucose", glucose}};
}

} // namespace

// Covers both sides of the band edges: 4 is lower, 5 and 6 are intermediate, 7 is higher. It also
// covers the guard that holds back a low score while boxes are still unanswered.
TEST(CalcEmergency, AlvaradoBandsAndReviewGuard) {
    // The same 4 points give two results. With all eight keys present they are a lower-probability
    // score, but with only two keys the form asks for a review, because the six open boxes could
    // still raise the total. With three keys and 5 points the score is shown although five boxes
    // are open. The number 1 for nausea counts as a tick, like true.
    checkPatients(
        "alvarado",
        {
            {"empty form", {}, {"", "", "Evaluate All Criteria", SevClass::low}},
            // Classic presentation: migration, nausea, RLQ tenderness, fever, leukocytosis.
            {"classic appendicitis 7",
             boxes(kAlvarado,
                   {"migration", "nausea", "rlq_tenderness", "temperature", "leukocytosis"}),
             {"7", "points", "Higher Probability", SevClass::high}},
            {"all ten points",
             boxes(kAlvarado, kAlvarado),
             {"10", "points", "Higher Probability", SevClass::high}},
            {"6 points",
             boxes(kAlvarado, {"rlq_tenderness", "leukocytosis", "anorexia", "rebound"}),
             {"6", "points", "Intermediate Probability", SevClass::mod}},
            {"all reviewed, 4 points",
             boxes(kAlvarado, {"rlq_tenderness", "leukocytosis"}),
             {"4", "points", "Lower Probability", SevClass::low}},
            {"all reviewed, none",
             boxes(kAlvarado, {}),
             {"0", "points", "Lower Probability", SevClass::low}},
            {"only two keys, 4 points",
             {{"rlq_tenderness", true}, {"leukocytosis", true}},
             {"", "", "Review All Criteria", SevClass::mod}},
            {"three keys, 5 points",
             {{"rlq_tenderness", true}, {"leukocytosis", true}, {"nausea", 1}},
             {"5", "points", "Intermediate Probability", SevClass::mod}},
        });
    checkPatients("alvarado",
                  {{"German",
                    boxes(kAlvarado, kAlvarado),
                    {"10", "Punkte", "Höhere Wahrscheinlichkeit", SevClass::high}}},
                  "de");
    // Three ticks make 2 + 2 + 1 = 5, the lowest intermediate score, so the Turkish text is
    // checked right at the band edge.
    checkPatients("alvarado",
                  {{"Turkish",
                    boxes(kAlvarado, {"rlq_tenderness", "leukocytosis", "nausea"}),
                    {"5", "puan", "Orta Olasılık", SevClass::mod}}},
                  "tr");
    // All eight keys are sent as false. An empty map would stop at the "Evaluate All Criteria"
    // result and not reach this interpretation.
    const CalculatorResult low = run("alvarado", boxes(kAlvarado, {}));
    EXPECT_EQ(str(low.interpretation),
              "Lower-probability appendicitis; reassess and safety-net if concern persists.");
}

// Both rules are yes-or-no screens with uneven demands: one tick is enough for a positive result,
// while a negative one needs an answer for every box.
TEST(CalcEmergency, NexusAndOttawaRules) {
    // The two middle states matter most. One ticked box decides the screen with the other four
    // absent, but two boxes answered false leave three open, so no negative result may be given
    // yet.
    checkPatients("nexus", {
                               {"empty", {}, {"", "", "Evaluate All Criteria", SevClass::low}},
                               {"one ticked, others absent",
                                {{"intoxication", true}},
                                {"POSITIVE SCREEN", "", "Imaging Indicated", SevClass::critical}},
                               {"all reviewed, none ticked",
                                boxes(kNexus, {}),
                                {"NEGATIVE SCREEN", "", "Low-Risk Screen Negative", SevClass::low}},
                               {"some reviewed, none ticked",
                                {{"intoxication", false}, {"altered_loc", false}},
                                {"", "", "Review All Criteria", SevClass::mod}},
                           });
    checkPatients("nexus",
                  {{"Turkish",
                    {{"focal_neuro", true}},
                    {"POZİTİF TARAMA", "", "Görüntüleme Endike", SevClass::critical}}},
                  "tr");
    checkPatients("nexus",
                  {{"German",
                    boxes(kNexus, {}),
                    {"NEGATIVES SCREENING", "", "Niedrigrisiko-Screening negativ", SevClass::low}}},
                  "de");
    // Here ticks arrive as text. "true" counts as a tick, while "yes" does not, and since the
    // other two boxes are absent that form ends in the review message and not in a negative rule.
    checkPatients("ottawa", {
                                {"empty", {}, {"", "", "Evaluate All Criteria", SevClass::low}},
                                {"cannot bear weight, others absent",
                                 {{"cannot_bear_weight", "true"}},
                                 {"POSITIVE RULE", "", "Get X-Ray", SevClass::high}},
                                {"all reviewed, none ticked",
                                 boxes(kOttawa, {}),
                                 {"NEGATIVE RULE", "", "No Ottawa X-Ray Trigger", SevClass::low}},
                                {"a value that is no tick",
                                 {{"malleolar_tenderness", "yes"}},
                                 {"", "", "Review All Criteria", SevClass::mod}},
                            });
}

// Walks the sum from 0 to 13 and fixes the step from moderate to high between 7 and 8. One missing
// answer out of six withholds the score altogether.
TEST(CalcEmergency, LrinecScoresAndThresholdLabels) {
    // CRP gives 4 points, sodium and creatinine 2 each, glucose 1, and the worst white cell and
    // haemoglobin options 2 each. So CRP, creatinine and sodium make 4 + 2 + 2 = 8, and the
    // maximum is 4 + 2 + 2 + 2 + 2 + 1 = 13. Without creatinine the remaining answers would reach
    // 11, yet the result is "—" and no partial sum.
    checkPatients("lrinec",
                  {
                      {"nothing scoring",
                       lrinec("lt150", "lt15", "gt13_5", "ge135", "le1_41", "le180"),
                       {"0", "points", "Low Risk", SevClass::low}},
                      {"CRP, WBC 15-25, Hb 11-13.5",
                       lrinec("gt150", "15_to_25", "11_to_13_5", "ge135", "le1_41", "le180"),
                       {"6", "points", "Moderate Risk", SevClass::mod}},
                      {"CRP, sodium and glucose",
                       lrinec("gt150", "lt15", "gt13_5", "lt135", "le1_41", "gt180"),
                       {"7", "points", "Moderate Risk", SevClass::mod}},
                      {"CRP and creatinine",
                       lrinec("gt150", "lt15", "gt13_5", "ge135", "gt1_41", "le180"),
                       {"6", "points", "Moderate Risk", SevClass::mod}},
                      {"CRP, creatinine, sodium: 8",
                       lrinec("gt150", "lt15", "gt13_5", "lt135", "gt1_41", "le180"),
                       {"8", "points", "High Risk", SevClass::critical}},
                      {"maximum 13",
                       lrinec("gt150", "gt25", "lt11", "lt135", "gt1_41", "gt180"),
                       {"13", "points", "High Risk", SevClass::critical}},
                      {"without creatinine",
                       {{"crp", "gt150"},
                        {"wbc", "gt25"},
                        {"hgb", "lt11"},
                        {"sodium", "lt135"},
                        {"glucose", "gt180"}},
                       {"—", "", "", SevClass::info}},
                      // An answer that is not one of the options counts as missing.
                      {"unknown answer",
                       lrinec("gt150", "other", "gt13_5", "ge135", "le1_41", "le180"),
                       {"—", "", "", SevClass::info}},
                  });
    // The creatinine options state the published threshold in both units.
    EXPECT_EQ(str(i18n::optLabel("lrinec", "creatinine", "le1_41", "en")),
              "≤ 1.6 mg/dL (≤ 141 µmol/L)");
    // The two units agree through the usual creatinine factor: 1.6 mg/dL × 88.4 = 141.4 µmol/L.
    // The option key is just an identifier, and the threshold the user reads stands in the label.
    EXPECT_EQ(str(i18n::optLabel("lrinec", "creatinine", "gt1_41", "en")),
              "> 1.6 mg/dL (> 141 µmol/L)");
    // German takes a decimal comma and a small l in both units, whereas the Turkish label below
    // takes the comma but keeps mg/dL. The labels are therefore separate texts for each language.
    EXPECT_EQ(str(i18n::optLabel("lrinec", "creatinine", "gt1_41", "de")),
              "> 1,6 mg/dl (> 141 µmol/l)");
    EXPECT_EQ(str(i18n::optLabel("lrinec", "creatinine", "gt1_41", "tr")),
              "> 1,6 mg/dL (> 141 µmol/L)");
}

// Calls the score function directly, so exact measurements on a band edge can be tried, which the
// option keys of the calculator cannot express.
TEST(CalcEmergency, GlasgowBlatchfordScoreFunction) {
    // The rows are filled by position, and five neighbouring bools make a swap easy to miss. Most
    // rows change one criterion against a harmless background, so the score is the weight of that
    // criterion alone.
    struct Row {
        const char* note;
        const char* sex;
        // Urea is in mg/dL here, haemoglobin in g/dL and systolic pressure in mmHg. A urea of 0
        // adds nothing and keeps the row free for another criterion.
        double urea, hb, sbp;
        bool pulse, melena, syncope, hepatic, cardiac;
        int score;
    };
    // Haemoglobin bands depend on sex: 11 costs a woman 1 point and a man 3. The variceal bleed
    // adds up as urea 4, haemoglobin 6, pressure 3, pulse 1, melena 1 and liver disease 2, which
    // is 17. With everything at its worst the sum is 6 + 6 + 3 + 1 + 1 + 2 + 2 + 2 = 23.
    const Row rows[] = {
        {"nothing", "male", 10, 14, 130, false, false, false, false, false, 0},
        {"female Hb 11", "female", 0, 11, 130, false, false, false, false, false, 1},
        {"male Hb 11", "male", 0, 11, 130, false, false, false, false, false, 3},
        {"male Hb 12.5", "male", 0, 12.5, 130, false, false, false, false, false, 1},
        {"female Hb 9.9", "female", 0, 9.9, 130, false, false, false, false, false, 6},
        {"urea 18.2 exactly", "male", 18.2, 14, 130, false, false, false, false, false, 2},
        {"urea 22.4", "male", 22.4, 14, 130, false, false, false, false, false, 3},
        {"urea 28", "male", 28, 14, 130, false, false, false, false, false, 4},
        {"urea 70", "male", 70, 14, 130, false, false, false, false, false, 6},
        {"SBP 109", "male", 0, 14, 109, false, false, false, false, false, 1},
        {"SBP 90", "male", 0, 14, 90, false, false, false, false, false, 2},
        {"SBP 89", "male", 0, 14, 89, false, false, false, false, false, 3},
        // Shocked man with melena, Hb 8, urea 30 mg/dL, pulse 120, known liver disease.
        {"variceal bleed", "male", 30, 8, 85, true, true, false, true, false, 17},
        {"every criterion at its worst", "female", 80, 5, 70, true, true, true, true, true, 23},
    };
    for (const Row& r : rows) {
        // The argument order differs from the order in Row: the five flags come first, then sex
        // and the three measurements. The note is printed on failure, since the bare scores would
        // not tell which row broke.
        EXPECT_EQ(gbs_logic::computeGlasgowBlatchfordScore(r.pulse, r.melena, r.syncope, r.hepatic,
                                                           r.cardiac, r.sex, r.urea, r.hb, r.sbp),
                  r.score)
            << r.note;
    }
}

// Adds what the plain score does not have: risk labels, the check for missing inputs and the
// review guard for boxes that were not answered.
TEST(CalcEmergency, GlasgowBlatchfordCalculator) {
    // A score of 0 counts as very low risk only when the boxes were answered; without them the
    // same inputs ask for a review. A score of 2 from haemoglobin 1 and pressure 1 is shown
    // without any box, as it is already above the very low band. The upper edge lies between 11
    // and 12, where 12 is urea 4 + haemoglobin 6 + syncope 2.
    checkPatients(
        "glasgow_blatchford",
        {
            {"bun2, all boxes reviewed",
             boxes(kGbsBoxes, {}, gbsInputs("male", "bun2", 14, "sbp0")),
             {"2", "points", "Not Very Low Risk", SevClass::mod}},
            {"bun0, all boxes reviewed",
             boxes(kGbsBoxes, {}, gbsInputs("male", "bun0", 14, "sbp0")),
             {"0", "points", "Very Low Risk", SevClass::low}},
            {"score 0 without any box",
             gbsInputs("male", "bun0", 14, "sbp0"),
             {"", "", "Review All Risk Features", SevClass::mod}},
            {"score 1 from one ticked box",
             [] {
                 // Built by hand because boxes() would also write the other four keys as false,
                 // and the case needs melena to be the only box present.
                 CalcValues v = gbsInputs("male", "bun0", 14, "sbp0");
                 v.insert("melena", true);
                 return v;
             }(),
             {"1", "points", "Very Low Risk", SevClass::low}},
            {"score 2 without any box",
             gbsInputs("female", "bun0", 11, "sbp1"),
             {"2", "points", "Not Very Low Risk", SevClass::mod}},
            // Man, urea 10–25 mmol/L, Hb 11, SBP 95, pulse 110, melena: 4 + 3 + 2 + 1 + 1.
            {"high risk 11",
             boxes(kGbsBoxes, {"pulse_ge100", "melena"}, gbsInputs("male", "bun4", 11, "sbp2")),
             {"11", "points", "High Intervention Risk", SevClass::high}},
            {"very high 12",
             boxes(kGbsBoxes, {"syncope"}, gbsInputs("female", "bun4", 9, "sbp0")),
             {"12", "points", "Very High Intervention Risk", SevClass::critical}},
            {"haemoglobin 0",
             gbsInputs("male", "bun2", 0, "sbp0"),
             {"—", "", "Complete Required Inputs", SevClass::info}},
            {"haemoglobin emptied",
             [] {
                 // The key hb stays in the map with an empty value, as opposed to the "no sex"
                 // case, where the key itself is absent. Both must end as incomplete input.
                 CalcValues v = gbsInputs("male", "bun2", 1, "sbp0");
                 v.insert("hb", CalcValue::none());
                 return v;
             }(),
             {"—", "", "Complete Required Inputs", SevClass::info}},
            {"unknown urea option",
             gbsInputs("male", "bun9", 14, "sbp0"),
             {"—", "", "Complete Required Inputs", SevClass::info}},
            {"no sex",
             {{"bun", "bun2"}, {"hb", 14.0}, {"sbp", "sbp0"}},
             {"—", "", "Complete Required Inputs", SevClass::info}},
        });
    checkPatients("glasgow_blatchford",
                  {{"German",
                    boxes(kGbsBoxes, {}, gbsInputs("male", "bun2", 14, "sbp0")),
                    {"2", "Punkte", "Kein sehr niedriges Risiko", SevClass::mod}}},
                  "de");
    checkPatients("glasgow_blatchford",
                  {{"Turkish",
                    boxes(kGbsBoxes, {}, gbsInputs("male", "bun2", 14, "sbp0")),
                    {"2", "puan", "Çok Düşük Risk Değil", SevClass::mod}},
                   {"Turkish guard",
                    gbsInputs("male", "bun2", 0, "sbp0"),
                    {"—", "", "Gerekli Verileri Tamamlayın", SevClass::info}}},
                  "tr");
}

TEST(CalcEmergency, DefinitionsAndTranslations) {
    const QStringList ids = {"alvarado", "nexus", "ottawa", "lrinec", "glasgow_blatchford"};
    // Collects every problem first and reports each with its own non-fatal failure, so one run
    // names all gaps and not just the first.
    const auto problems = calc_table_check::missingOrIncompleteCalculatorTexts(ids);
    for (const auto& problem : problems) {
        ADD_FAILURE() << str(problem.id) << ": " << str(problem.reason);
    }

    // The five stand together, in display order, in the registry.
    QStringList order;
    for (const CalculatorPtr& c : allCalculators()) {
        if (c->category == QLatin1String("emergency")) {
            order << c->id;
        }
    }
    // Equality of the whole lists also fails when a sixth calculator is given the emergency
    // category, so ids has to grow together with the registry.
    EXPECT_EQ(order, ids);

    for (const QString& id : ids) {
        const CalculatorPtr c = all_calculators::findDefinedCalculatorById(id);
        // A fatal check, because the next lines dereference the pointer. It ends the whole test,
        // so the ids after a missing one are not looked at.
        ASSERT_TRUE(c);
        EXPECT_TRUE(c->combinable);
        for (const CalculatorField& field : c->fields) {
            for (const char* lang : {"en", "de", "tr"}) {
                // Builds the path into the text table, for example
                // "calcs.nexus.fields.intoxication". Renaming a field key in a definition
                // therefore needs the same change in all three languages.
                const QString key = "calcs." + id + ".fields." + field.key;
                EXPECT_TRUE(i18n::tSilent(key, lang)) << str(key) << " " << lang;
                // Fields without options skip this loop. For the others the path ends in the text
                // form of the option, for example "calcs.lrinec.options.creatinine.le1_41".
                for (const CalcValue& option : field.options) {
                    const QString optKey =
                        "calcs." + id + ".options." + field.key + "." + option.textForm();
                    EXPECT_TRUE(i18n::tSilent(optKey, lang)) << str(optKey) << " " << lang;
                }
            }
        }
    }
    // The loop above has already asserted that both ids used from here on can be found, so the
    // pointers are dereferenced without another check.
    const CalculatorPtr alvarado = all_calculators::findDefinedCalculatorById("alvarado");
    EXPECT_EQ(alvarado->icon, "personal_injury_outlined");
    EXPECT_EQ(alvarado->iconColor, 0xFFE74C3C);
    // Fields are addressed by position here and below, so a reordered definition fails these lines
    // even if each field is unchanged.
    EXPECT_EQ(alvarado->fields.at(3).points, 2.0);
    const CalculatorPtr gbs = all_calculators::findDefinedCalculatorById("glasgow_blatchford");
    EXPECT_EQ(gbs->fields.at(2).type, FieldType::number);
    EXPECT_EQ(gbs->fields.at(2).min, 3.0);
    EXPECT_EQ(gbs->fields.at(6).points, 2.0);
    EXPECT_EQ(str(i18n::fieldLabel("glasgow_blatchford", "pulse_ge100", "en")), "Pulse ≥ 100 bpm");
}

} // namespace core_calc_calc_emergency_test
