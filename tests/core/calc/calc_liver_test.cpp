/*
 * Checks the results of the four calculators in the liver category against patients whose scores
 * are worked out beforehand. Small builders turn their arguments into a CalcValues map,
 * checkPatients compares the outcome with the expected value, unit, label and severity, and run is
 * called directly where the interpretation or a comparison of two results matters. A key that is
 * absent, one that holds none and one that holds false can lead to different results, so it
 * matters which keys a builder writes. The last test ties the ids to their definitions, order and
 * translations.
 */
#include "calc_test_support.h"

#include "core/data/l10n/calc_table_check.h"
#include "core/data/l10n/i18n.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace core_calc_calc_liver_test {

using calc_test::checkPatients;
using calc_test::Expect;
using calc_test::expectResult;
using calc_test::Patient;
using calc_test::run;
using calc_test::str;

namespace {

// Each argument is the number of points already chosen for that answer, not a laboratory value, so
// the score is the plain sum: five answers of 1 give 5 and five answers of 3 give 15. The
// parameters are int so that the map holds whole numbers, the kind the definition uses for its
// options.
CalcValues childPugh(int bilirubin, int albumin, int inr, int ascites, int enceph) {
    return {{"bilirubin", bilirubin},
            {"albumin", albumin},
            {"inr", inr},
            {"ascites", ascites},
            {"enceph", enceph}};
}

// Takes measured values and writes no dialysis key, so a test that needs dialysis has to insert it
// afterwards. The four scores for complete input below show that its absence does not count as a
// missing answer.
CalcValues meld(double bilirubin, double creatinine, double inr, double sodium) {
    return {{"bilirubin", bilirubin}, {"creatinine", creatinine}, {"inr", inr}, {"sodium", sodium}};
}

// The criteria are kept in two lists because the calculator treats them differently: without a key
// from the second list the count stays preliminary.
const QStringList kRansonAdmission = {"age55", "wbc16", "gluc200", "ldh350", "ast250"};
const QStringList kRanson48 = {"hct10", "bun5", "ca8", "po260", "base4", "fluid6"};

// Writes true or false for every criterion it covers, so an unticked box is still present in the
// map. With with48Hour false the six later keys are left out altogether, which is not the same as
// unticked. A name in ticked that is in neither list is dropped without an error, so a misspelt
// key shows up as a count that is too low.
CalcValues ranson(const QStringList& ticked, bool with48Hour = true) {
    CalcValues v;
    for (const QString& key : kRansonAdmission) {
        v.insert(key, ticked.contains(key));
    }
    // A 48-hour name passed in ticked has no effect when this is false, because its key is never
    // written.
    if (with48Hour) {
        for (const QString& key : kRanson48) {
            v.insert(key, ticked.contains(key));
        }
    }
    return v;
}

// Combines the measured values with four yes/no findings. All four findings are always written, as
// false unless named in ticked, because a map without them gets a request to review them instead
// of a score.
CalcValues gbs(const char* sex, double bun, double hgb, double sbp, double hr,
               const QStringList& ticked = {}) {
    CalcValues v = {{"sex", sex}, {"bun", bun}, {"hgb", hgb}, {"sbp", sbp}, {"hr", hr}};
    for (const char* key : {"melena", "syncope", "hepatic_disease", "heart_failure"}) {
        v.insert(key, ticked.contains(key));
    }
    return v;
}

} // namespace

// The rows sit on both sides of each class limit: 6 is A and 7 is B, 9 is B and 10 is C. In the
// row with ascites the points are 2 + 2 + 1 + 2 + 1 = 8. With enceph left out the other four
// answers would add up to 4, below the lowest possible score, and the dash is expected in place of
// a number.
TEST(CalcLiver, ChildPughClasses) {
    checkPatients(
        "child_pugh",
        {
            {"all 1", childPugh(1, 1, 1, 1, 1), {"5 (A)", "", "Child-Pugh A", SevClass::low}},
            {"6", childPugh(2, 1, 1, 1, 1), {"6 (A)", "", "Child-Pugh A", SevClass::low}},
            {"7", childPugh(2, 2, 1, 1, 1), {"7 (B)", "", "Child-Pugh B", SevClass::mod}},
            // Bilirubin 2.5, albumin 3.0, INR 1.5, mild ascites, no encephalopathy.
            {"compensated cirrhosis with ascites",
             childPugh(2, 2, 1, 2, 1),
             {"8 (B)", "", "Child-Pugh B", SevClass::mod}},
            {"9", childPugh(2, 2, 2, 2, 1), {"9 (B)", "", "Child-Pugh B", SevClass::mod}},
            {"10", childPugh(2, 2, 2, 2, 2), {"10 (C)", "", "Child-Pugh C", SevClass::high}},
            {"15", childPugh(3, 3, 3, 3, 3), {"15 (C)", "", "Child-Pugh C", SevClass::high}},
            {"one answer missing",
             {{"bilirubin", 1}, {"albumin", 1}, {"inr", 1}, {"ascites", 1}},
             {"—", "", "Complete Required Inputs", SevClass::mod}},
        });
    // The class label reads the same in German as in English, while the request for missing
    // answers is translated. An empty map is enough to trigger that request.
    checkPatients(
        "child_pugh",
        {{"German", childPugh(1, 1, 1, 1, 1), {"5 (A)", "", "Child-Pugh A", SevClass::low}},
         {"German guard", {}, {"—", "", "Erforderliche Angaben vervollständigen", SevClass::mod}}},
        "de");
    checkPatients("child_pugh",
                  {{"Turkish guard", {}, {"—", "", "Gerekli Alanları Tamamlayın", SevClass::mod}}},
                  "tr");
    // The rows above do not cover the interpretation, so it is checked here. Comparing the start
    // leaves the rest of the sentence free to change.
    EXPECT_TRUE(run("child_pugh", childPugh(3, 3, 3, 3, 3))
                    .interpretation.startsWith("Child-Pugh C is consistent with advanced"));
}

// Covers ordinary scores, the limits put on inputs and on the result, and the dialysis rule.
// Creatinine 0.5 with sodium 120 must give the same 6 as normal values, so neither a creatinine
// below 1 nor a low sodium moves the score of an otherwise normal patient.
TEST(CalcLiver, MeldNaLimitsAndBands) {
    checkPatients("meld_na", {
                                 {"normal values",
                                  meld(1, 1, 1, 140),
                                  {"6", "points", "Lower 90-Day Risk", SevClass::low}},
                                 // MELD 15.3; sodium 130 lifts MELD-Na to 21.0.
                                 {"bilirubin 2, creatinine 1.2, INR 1.5, Na 130",
                                  meld(2, 1.2, 1.5, 130),
                                  {"21", "points", "Intermediate 90-Day Risk", SevClass::mod}},
                                 {"bilirubin 3, creatinine 1.9, INR 1.8, Na 128",
                                  meld(3, 1.9, 1.8, 128),
                                  {"28", "points", "Higher 90-Day Risk", SevClass::high}},
                                 {"capped at 40",
                                  meld(30, 6, 4, 130),
                                  {"40", "points", "Higher 90-Day Risk", SevClass::high}},
                                 {"creatinine 0.5 and sodium 120",
                                  meld(1, 0.5, 1, 120),
                                  {"6", "points", "Lower 90-Day Risk", SevClass::low}},
                                 {"sodium emptied",
                                  [] {
                                      // Starts from a complete patient who scores 21 and replaces
                                      // one entry, so the dash can come from the sodium alone. The
                                      // key stays in the map but holds none, which has to count as
                                      // unanswered just like an absent key.
                                      CalcValues v = meld(2, 1.2, 1.5, 130);
                                      v.insert("sodium", CalcValue::none());
                                      return v;
                                  }(),
                                  {"—", "", "Complete Required Inputs", SevClass::mod}},
                             });
    // Sodium counts as 137 from 137 up: the same as 137.
    EXPECT_EQ(run("meld_na", meld(3, 1.9, 1.8, 150)).value,
              run("meld_na", meld(3, 1.9, 1.8, 137)).value);
    // Sodium below 125 counts as 125.
    EXPECT_EQ(run("meld_na", meld(3, 1.9, 1.8, 110)).value,
              run("meld_na", meld(3, 1.9, 1.8, 125)).value);

    // Dialysis sets creatinine to 4 whatever was entered: bilirubin 5, INR 2, Na 125.
    CalcValues dialysis = meld(5, 1, 2, 125);
    // The creatinine passed above is 1, so the expected 34 and 36 can be reached only if the box
    // replaces it. Without that replacement the MELD part would come out near 20.
    dialysis.insert("dialysis", true);
    const CalculatorResult d = run("meld_na", dialysis);
    EXPECT_EQ(str(d.value), "36");
    // The text carries both scores, and the displayed value is the second one, 36. This catches
    // the two being swapped or the sodium step being skipped.
    EXPECT_TRUE(d.interpretation.startsWith("MELD: 34 | MELD-Na: 36. Interpret only for prognosis"))
        << str(d.interpretation);
    // Both numbers read 40, so the cap holds for the score before the sodium step as well as after
    // it.
    EXPECT_TRUE(
        run("meld_na", meld(30, 6, 4, 130)).interpretation.startsWith("MELD: 40 | MELD-Na: 40."));

    // The same patient as in the English rows, so the number must stay 21 while unit and label
    // change with the language.
    checkPatients("meld_na",
                  {{"German",
                    meld(2, 1.2, 1.5, 130),
                    {"21", "Punkte", "Mittleres 90-Tage-Risiko", SevClass::mod}}},
                  "de");
    checkPatients(
        "meld_na",
        {{"Turkish", meld(2, 1.2, 1.5, 130), {"21", "puan", "Orta 90-Günlük Risk", SevClass::mod}},
         {"Turkish guard", {}, {"—", "", "Gerekli Verileri Tamamlayın", SevClass::mod}}},
        "tr");
    // A language without texts of its own falls back to English, for the request for missing input
    // too.
    EXPECT_EQ(str(run("meld_na", {}, "fr").label), "Complete Required Inputs");
}

// Whether a result is preliminary depends on which keys are present, not on how many are ticked.
// Two admission criteria without any 48-hour key give "Preliminary", while the same two with the
// 48-hour keys present but false give "Lower Legacy Risk". An empty map gives neither a number nor
// a dash, just a prompt.
TEST(CalcLiver, RansonPreliminaryAndBanded) {
    checkPatients("ranson",
                  {
                      {"empty", {}, {"", "", "Evaluate Criteria", SevClass::mod}},
                      {"admission keys only",
                       ranson({"age55", "gluc200"}, false),
                       {"2", "criteria", "Preliminary — 48h Required", SevClass::mod}},
                      {"one 48-hour key present, unticked",
                       [] {
                           // One 48-hour key is enough to leave the preliminary state, even when
                           // it is false. The count stays at the three admission criteria, which
                           // already falls in the higher band.
                           CalcValues v = ranson({"age55", "gluc200", "ldh350"}, false);
                           v.insert("ca8", false);
                           return v;
                       }(),
                       {"3", "criteria", "Higher Legacy Risk", SevClass::mod}},
                      {"all reviewed, 2",
                       ranson({"age55", "wbc16"}),
                       {"2", "criteria", "Lower Legacy Risk", SevClass::low}},
                      {"4",
                       ranson({"age55", "wbc16", "hct10", "ca8"}),
                       {"4", "criteria", "Higher Legacy Risk", SevClass::mod}},
                      {"5",
                       ranson({"age55", "wbc16", "gluc200", "hct10", "ca8"}),
                       {"5", "criteria", "Very High Legacy Risk", SevClass::high}},
                      {"7",
                       ranson({"age55", "wbc16", "gluc200", "ldh350", "hct10", "ca8", "po260"}),
                       {"7", "criteria", "Extreme Legacy Risk", SevClass::high}},
                  });
    checkPatients("ranson",
                  {{"German",
                    ranson({"age55"}, false),
                    {"1", "Kriterien", "Vorläufig — 48 h erforderlich", SevClass::mod}}},
                  "de");
    // The default argument writes the 48-hour keys too, so one admission criterion and two later
    // ones add up to 3 and are banded at once.
    checkPatients("ranson",
                  {{"Turkish",
                    ranson({"age55", "ca8", "po260"}),
                    {"3", "kriter", "Daha Yüksek Legacy Risk", SevClass::mod}}},
                  "tr");
}

// The heart rate limit is inclusive: 100 adds a point, and 99 adds none, so the 2 points in that
// row come from a BUN of 18.2. One point is still "Very Low Risk" and two are not. Missing input
// has severity info here, whereas the other three calculators use mod. A heart rate of 0 counts as
// missing, not as a slow pulse.
TEST(CalcLiver, GbsFromMeasuredValues) {
    checkPatients(
        "gbs", {
                   {"nothing scoring",
                    gbs("male", 15, 14, 120, 80),
                    {"0", "points", "Very Low Risk", SevClass::low}},
                   {"heart rate 100 adds the pulse point",
                    gbs("male", 15, 14, 120, 100),
                    {"1", "points", "Very Low Risk", SevClass::low}},
                   {"heart rate 99",
                    gbs("male", 18.2, 14, 120, 99),
                    {"2", "points", "Not Very Low Risk", SevClass::mod}},
                   // Man, BUN 30 mg/dL, Hb 11, SBP 95, pulse 110, melena: 4 + 3 + 2 + 1 + 1.
                   {"upper GI bleed",
                    gbs("male", 30, 11, 95, 110, {"melena"}),
                    {"11", "points", "High Intervention Risk", SevClass::high}},
                   {"very high",
                    gbs("female", 75, 8, 85, 120, {"syncope"}),
                    {"18", "points", "Very High Intervention Risk", SevClass::critical}},
                   {"no box in the map, score 0",
                    {{"sex", "female"}, {"bun", 10.0}, {"hgb", 13.0}, {"sbp", 120.0}, {"hr", 80.0}},
                    {"", "", "Review All Risk Features", SevClass::mod}},
                   {"heart rate 0",
                    gbs("male", 15, 14, 120, 0),
                    {"—", "", "Complete Required Inputs", SevClass::info}},
                   {"heart rate emptied",
                    [] {
                        // The same patient scores 0 with a heart rate of 80. Emptying that field
                        // must not leave a reassuring 0 behind.
                        CalcValues v = gbs("male", 15, 14, 120, 80);
                        v.insert("hr", CalcValue::none());
                        return v;
                    }(),
                    {"—", "", "Complete Required Inputs", SevClass::info}},
                   {"no sex",
                    {{"bun", 15.0}, {"hgb", 14.0}, {"sbp", 120.0}, {"hr", 80.0}},
                    {"—", "", "Complete Required Inputs", SevClass::info}},
               });
    checkPatients(
        "gbs",
        {{"German",
          gbs("male", 30, 11, 95, 110, {"melena"}),
          {"11", "Punkte", "Hohes Interventionsrisiko", SevClass::high}},
         {"German guard", {}, {"—", "", "Pflichtangaben vervollständigen", SevClass::info}}},
        "de");
    checkPatients(
        "gbs",
        {{"Turkish", gbs("male", 15, 14, 120, 80), {"0", "puan", "Çok Düşük Risk", SevClass::low}}},
        "tr");
}

TEST(CalcLiver, DefinitionsAndTranslations) {
    // Serves both as the set of ids to look up and as the order in which they must be listed.
    const QStringList ids = {"child_pugh", "meld_na", "ranson", "gbs"};
    // ADD_FAILURE does not stop the test, so one run reports every calculator with incomplete
    // texts.
    for (const auto& problem : calc_table_check::missingOrIncompleteCalculatorTexts(ids)) {
        ADD_FAILURE() << str(problem.id) << ": " << str(problem.reason);
    }
    QStringList order;
    for (const CalculatorPtr& c : allCalculators()) {
        // Filtering by category also catches a liver calculator that was added to the list but not
        // to ids, since order would then be longer.
        if (c->category == QLatin1String("liver")) {
            order << c->id;
        }
    }
    EXPECT_EQ(order, ids);
    for (const QString& id : ids) {
        const CalculatorPtr c = all_calculators::findDefinedCalculatorById(id);
        // Must be an ASSERT, because the next line dereferences the pointer.
        ASSERT_TRUE(c);
        for (const CalculatorField& field : c->fields) {
            for (const char* lang : {"en", "de", "tr"}) {
                // Gives a key such as "calcs.gbs.fields.hr". It is built from the definition, so a
                // new field without a text in one of the three languages fails here.
                const QString key = "calcs." + id + ".fields." + field.key;
                EXPECT_TRUE(i18n::tSilent(key, lang)) << str(key) << " " << lang;
            }
        }
    }
    EXPECT_EQ(str(i18n::optLabel("child_pugh", "ascites", "2", "en")),
              "2 - Mild or medically controlled ascites");
    EXPECT_EQ(str(i18n::fieldLabel("gbs", "hr", "en")), "Heart Rate (≥ 100 bpm)");
    const CalculatorPtr childPugh = all_calculators::findDefinedCalculatorById("child_pugh");
    // Whole-number options match what childPugh() puts in the map.
    EXPECT_TRUE(childPugh->fields.at(0).options.at(0).isInteger());
    const CalculatorPtr meldNa = all_calculators::findDefinedCalculatorById("meld_na");
    // These checks address fields by position, so inserting or reordering a field breaks them even
    // if nothing else changes.
    EXPECT_EQ(meldNa->fields.at(1).step, 0.01);
    EXPECT_EQ(meldNa->fields.at(4).type, FieldType::checkbox);
    // An optional field may stay unanswered, which is why maps from meld() with just four entries
    // still produce a score.
    EXPECT_FALSE(meldNa->fields.at(4).required);
}

} // namespace core_calc_calc_liver_test
