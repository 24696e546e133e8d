/*
 * Checks four neurological scores (gcs, gcs_ped, nihss and abcd2) by feeding answer maps to the
 * registered calculators and comparing the value, unit, label and severity that come back. Small
 * helpers build the maps, and the tests depend on one distinction in them: a key holding 0 or
 * false has been answered, while an absent, blank or unreadable key has not. The rows sit mostly
 * on either side of a band limit, so a shifted threshold changes an expected label. Selected cases
 * run again in German and Turkish, and the last test looks for gaps in the text tables. The tests
 * share only constant key lists, so they can run in any order.
 */
#include "calc_test_support.h"

#include "core/data/l10n/calc_table_check.h"
#include "core/data/l10n/i18n.h"
#include "core/data/score_rules.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace core_calc_calc_neurology_test {

using calc_test::checkPatients;
using calc_test::Expect;
using calc_test::expectResult;
using calc_test::Patient;
using calc_test::run;
using calc_test::str;

namespace {

// Fills in the three responses, so a map from here is a complete examination. Rows that need a
// missing or unreadable response write their map by hand instead.
CalcValues evm(int e, int v, int m) {
    return {{"eye", e}, {"verbal", v}, {"motor", m}};
}

// The order matters as well as the names: the maximum-score case pairs these keys by position with
// a list of item maxima. Reordering them without that list would give an item a value outside its
// range, for example 4 for facial.
const QStringList kNihssKeys = {"loc",         "loc_quest",   "loc_commands", "gaze",
                                "visual",      "facial",      "motor_arm_l",  "motor_arm_r",
                                "motor_leg_l", "motor_leg_r", "ataxia",       "sensory",
                                "language",    "dysarthria",  "extinction"};
// Both clinical keys and both duration keys are separate tick boxes, so a map can hold both of a
// pair. The row with clinical_1 and clinical_2 ticked covers that case.
const QStringList kAbcd2Keys = {"age60",     "bp_high",   "clinical_1", "clinical_2",
                                "duration1", "duration2", "diabetes"};

// Writes an explicit false for each criterion that is not ticked, which marks the form as fully
// reviewed. abcd2({"age60"}) therefore holds seven keys and gets a real risk group, whereas the
// bare map {{"age60", true}} scores the same 1 point but is answered with a request to review the
// rest. A misspelt key in ticked is silently ignored, because only names from kAbcd2Keys are
// looked up.
CalcValues abcd2(const QStringList& ticked) {
    CalcValues values;
    for (const QString& key : kAbcd2Keys) {
        values.insert(key, ticked.contains(key));
    }
    return values;
}

} // namespace

// Collects the ids in registry order and compares the whole list, so adding, removing or moving a
// neurology calculator fails here until the expected list is updated.
TEST(CalcNeurology, RegisteredInDisplayOrder) {
    QStringList ids;
    for (const CalculatorPtr& c : allCalculators()) {
        if (c->category == QLatin1String("neurology")) {
            ids << c->id;
        }
    }
    EXPECT_EQ(ids, (QStringList{"gcs", "gcs_ped", "nihss", "abcd2"}));
    const CalculatorPtr nihss = all_calculators::findDefinedCalculatorById("nihss");
    // These are ASSERTs because the lines after them dereference the pointer and index into
    // fields; going on after a failure would crash the test run instead of reporting it.
    ASSERT_TRUE(nihss);
    ASSERT_EQ(nihss->fields.size(), 15);
    // Position 6 is motor_arm_l in kNihssKeys. It is scored 0 to 4, which makes five options.
    EXPECT_EQ(nihss->fields.at(6).options.size(), 5);
    EXPECT_EQ(nihss->fields.at(0).options.first(), CalcValue(0));
    const CalculatorPtr gcs = all_calculators::findDefinedCalculatorById("gcs");
    ASSERT_TRUE(gcs);
    // Motor response runs from 1 to 6, so there are six options and the first is 1, not 0 as in
    // the NIHSS. This is why the lowest possible GCS total is 3.
    EXPECT_EQ(gcs->fields.at(2).options.size(), 6);
    EXPECT_EQ(gcs->fields.at(2).options.first(), CalcValue(1));
    EXPECT_EQ(all_calculators::findDefinedCalculatorById("abcd2")->iconColor, 0xFFE67E22u);
}

// The totals meet at both band limits: 8 is severe and 9 moderate, 12 is moderate and 13 mild,
// with 3 and 15 as the two ends. One unusable response out of three is enough to withhold the
// total: eye 4 and verbal 5 without motor gives a dash, not 9/15, which would read as a moderate
// score.
TEST(CalcNeurology, GlasgowComaScaleBands) {
    checkPatients("gcs",
                  {
                      {"fully alert", evm(4, 5, 6), {"15/15", "", "Mild", SevClass::low}},
                      {"E2 V2 M4", evm(2, 2, 4), {"8/15", "", "Severe (Coma)", SevClass::high}},
                      {"E3 V4 M5", evm(3, 4, 5), {"12/15", "", "Moderate", SevClass::mod}},
                      {"E3 V4 M6", evm(3, 4, 6), {"13/15", "", "Mild", SevClass::low}},
                      {"E2 V3 M4", evm(2, 3, 4), {"9/15", "", "Moderate", SevClass::mod}},
                      {"deepest coma", evm(1, 1, 1), {"3/15", "", "Severe (Coma)", SevClass::high}},
                      {"motor missing",
                       {{"eye", 4}, {"verbal", 5}},
                       {"—", "", "Complete Required Inputs", SevClass::mod}},
                      {"verbal blank",
                       {{"eye", 4}, {"verbal", "  "}, {"motor", 6}},
                       {"—", "", "Complete Required Inputs", SevClass::mod}},
                      {"untouched", {}, {"—", "", "Complete Required Inputs", SevClass::mod}},
                      {"unreadable response",
                       {{"eye", 4}, {"verbal", "x"}, {"motor", 6}},
                       {"—", "", "Complete Required Inputs", SevClass::mod}},
                  });
    // The note repeats the three components before its general text, so a reader can see how a
    // total of 8 came about (2 + 2 + 4).
    EXPECT_TRUE(run("gcs", evm(2, 2, 4))
                    .interpretation.startsWith("Eye:2 | Verbal:2 | Motor:4. A low GCS increases"));
    EXPECT_TRUE(run("gcs", {}).interpretation.startsWith("Do not interpret GCS until"));
    // The rule reads the total before the slash.
    EXPECT_EQ(conditions::statedNumber("gcs", run("gcs", evm(2, 2, 4))), 8.0);

    // Only the band names stay English in German. The request to complete the inputs is
    // translated, and so are the component names in the note, so the two kinds of text have to be
    // checked separately.
    checkPatients(
        "gcs",
        {{"German keeps the English band", evm(3, 4, 5), {"12/15", "", "Moderate", SevClass::mod}},
         {"German guard", {}, {"—", "", "Erforderliche Angaben vervollständigen", SevClass::mod}}},
        "de");
    EXPECT_TRUE(
        run("gcs", evm(3, 4, 5), "de").interpretation.startsWith("Augen:3 | Verbal:4 | Motor:5. "));
    checkPatients("gcs",
                  {{"Turkish", evm(2, 2, 4), {"8/15", "", "Ağır (Koma)", SevClass::high}},
                   {"Turkish guard", {}, {"—", "", "Gerekli Alanları Tamamlayın", SevClass::mod}}},
                  "tr");
    EXPECT_TRUE(
        run("gcs", evm(4, 5, 6), "tr").interpretation.startsWith("Göz:4 | Sözel:5 | Motor:6. "));
}

// Takes the same three keys as the adult scale but has its own texts: a total of 8 is labelled
// "Severe" here and "Severe (Coma)" there. Sharing the label between the two calculators would
// break the first row.
TEST(CalcNeurology, PediatricGcs) {
    checkPatients(
        "gcs_ped",
        {
            {"8 is Severe, not coma", evm(2, 2, 4), {"8/15", "", "Severe", SevClass::high}},
            {"crying but consolable", evm(4, 4, 6), {"14/15", "", "Mild", SevClass::low}},
            {"eye missing",
             {{"verbal", 5}, {"motor", 6}},
             {"—", "", "Complete Required Inputs", SevClass::mod}},
        });
    // Both notes have to mention the pediatric scale by name, which catches a calculator that
    // falls back on the adult wording.
    EXPECT_TRUE(
        run("gcs_ped", {}).interpretation.startsWith("Do not interpret pediatric GCS until"));
    EXPECT_TRUE(run("gcs_ped", evm(2, 2, 4)).interpretation.contains(". A low pediatric GCS"));
    checkPatients("gcs_ped",
                  {{"German stays English", evm(2, 2, 4), {"8/15", "", "Severe", SevClass::high}}},
                  "de");
    checkPatients("gcs_ped", {{"Turkish", evm(2, 2, 4), {"8/15", "", "Ağır", SevClass::high}}},
                  "tr");
}

TEST(CalcNeurology, NihssTotalsAndBands) {
    // Starts from a fully scored form with 0 for each item and then overwrites the ones listed.
    // The zeros are needed: without them the calculator would see unscored items and return no
    // total at all.
    const auto withItems = [](std::initializer_list<std::pair<const char*, int>> items) {
        CalcValues values;
        for (const QString& key : kNihssKeys) {
            values.insert(key, 0);
        }
        for (const auto& [key, v] : items) {
            // Replaces the 0 stored above. A key that is not one of the fifteen would be added as
            // an extra entry, leaving the intended item at 0.
            values.insert(QString::fromLatin1(key), v);
        }
        return values;
    };
    // Left hemispheric syndrome of a right MCA stroke: gaze 1, visual 2, facial 2, left arm 4,
    // left leg 3, sensory 2, dysarthria 1, extinction 2 = 17.
    const CalcValues rightMca = withItems({{"gaze", 1},
                                           {"visual", 2},
                                           {"facial", 2},
                                           {"motor_arm_l", 4},
                                           {"motor_leg_l", 3},
                                           {"sensory", 2},
                                           {"dysarthria", 1},
                                           {"extinction", 2}});
    CalcValues worst;
    // The maxima of the items in kNihssKeys order: 3 for loc, 4 for each of the four limbs, 3 for
    // language, and so on, adding up to 42.
    for (const int v : {3, 2, 2, 2, 3, 3, 4, 4, 4, 4, 2, 2, 3, 2, 2}) {
        // The current size of the map is the index of the next key: 0 while it is empty, then 1,
        // up to 14. This holds only while the list has no duplicate keys and no more than fifteen
        // values.
        worst.insert(kNihssKeys.at(worst.size()), v);
    }
    // The bands that these rows fix are 0, then up to 4, 5 to 15, 16 to 20, and 21 upwards.
    // Neighbouring rows differ by a single point at the limits: raising facial from 2 to 3 turns
    // 15 into 16, and raising visual from 2 to 3 turns 20 into 21. The severity class does not
    // change at 21, so only the label shows that limit.
    checkPatients(
        "nihss",
        {
            {"all items 0", withItems({}), {"0", "points", "No Measurable Deficit", SevClass::low}},
            {"isolated facial droop and drift",
             withItems({{"facial", 1}, {"motor_arm_r", 1}}),
             {"2", "points", "Mild Measurable Deficit", SevClass::low}},
            {"4",
             withItems({{"language", 2}, {"facial", 2}}),
             {"4", "points", "Mild Measurable Deficit", SevClass::low}},
            {"5",
             withItems({{"language", 2}, {"facial", 2}, {"sensory", 1}}),
             {"5", "points", "Moderate Deficit", SevClass::mod}},
            {"15",
             withItems({{"motor_arm_r", 4},
                        {"motor_leg_r", 4},
                        {"language", 3},
                        {"facial", 2},
                        {"sensory", 2}}),
             {"15", "points", "Moderate Deficit", SevClass::mod}},
            {"16",
             withItems({{"motor_arm_r", 4},
                        {"motor_leg_r", 4},
                        {"language", 3},
                        {"facial", 3},
                        {"sensory", 2}}),
             {"16", "points", "Moderate-Severe Deficit", SevClass::high}},
            {"right MCA syndrome",
             rightMca,
             {"17", "points", "Moderate-Severe Deficit", SevClass::high}},
            {"20",
             withItems({{"motor_arm_r", 4},
                        {"motor_leg_r", 4},
                        {"language", 3},
                        {"facial", 3},
                        {"sensory", 2},
                        {"gaze", 2},
                        {"visual", 2}}),
             {"20", "points", "Moderate-Severe Deficit", SevClass::high}},
            {"21",
             withItems({{"motor_arm_r", 4},
                        {"motor_leg_r", 4},
                        {"language", 3},
                        {"facial", 3},
                        {"sensory", 2},
                        {"gaze", 2},
                        {"visual", 3}}),
             {"21", "points", "Severe Stroke", SevClass::high}},
            {"maximum 42", worst, {"42", "points", "Severe Stroke", SevClass::high}},
        });
    // German mixes languages here: the unit and the top band are expected in English, while the
    // zero band is translated. Translating either text means changing these rows too.
    checkPatients(
        "nihss",
        {{"German", worst, {"42", "points", "Severe Stroke", SevClass::high}},
         {"German 0", withItems({}), {"0", "points", "Kein messbares Defizit", SevClass::low}}},
        "de");
    checkPatients("nihss",
                  {{"Turkish", rightMca, {"17", "puan", "Orta-Ağır Defisit", SevClass::high}}},
                  "tr");
    // The lower bands in German and Turkish, with the start of their notes.
    struct Band {
        CalcValues values;
        const char* lang;
        Expect expected;
        const char* noteStart;
    };
    // Totals of 0, 2 and 5 reach the three lowest bands, each once in German and once in Turkish.
    // Only the opening words of a note are stored, so later sentences can be reworded without
    // touching this table.
    const Band bands[] = {
        {withItems({}),
         "de",
         {"0", "points", "Kein messbares Defizit", SevClass::low},
         "Ein NIHSS von 0 beweist nicht"},
        {withItems({}),
         "tr",
         {"0", "puan", "Ölçülebilir Defisit Yok", SevClass::low},
         "NIHSS'nin 0 olması inme olmadığını kanıtlamaz."},
        {withItems({{"facial", 1}, {"motor_arm_r", 1}}),
         "de",
         {"2", "points", "Leichtes messbares Defizit", SevClass::low},
         "Ein niedriger NIHSS bedeutet nicht"},
        {withItems({{"facial", 1}, {"motor_arm_r", 1}}),
         "tr",
         {"2", "puan", "Hafif Ölçülebilir Defisit", SevClass::low},
         "Düşük NIHSS tedavinin gereksiz olduğu"},
        {withItems({{"language", 2}, {"facial", 2}, {"sensory", 1}}),
         "de",
         {"5", "points", "Mäßiges Defizit", SevClass::mod},
         "Ein mittlerer NIHSS spricht"},
        {withItems({{"language", 2}, {"facial", 2}, {"sensory", 1}}),
         "tr",
         {"5", "puan", "Orta Ölçülebilir Defisit", SevClass::mod},
         "Orta düzeyde NIHSS klinik olarak"},
    };
    for (const Band& band : bands) {
        const CalculatorResult r = run("nihss", band.values, band.lang);
        expectResult(r, band.expected, band.lang);
        // fromUtf8 is needed because the expected notes contain letters such as ş and ğ, which
        // Latin-1 cannot represent. The item keys elsewhere are plain ASCII, so fromLatin1 is
        // enough for them.
        EXPECT_TRUE(r.interpretation.startsWith(QString::fromUtf8(band.noteStart)))
            << band.lang << ": " << str(r.interpretation);
    }
}

TEST(CalcNeurology, NihssAsksForEveryItemUntilAllFifteenAreScored) {
    // Right hemispheric stroke: drowsy (1), one question right (1), forced gaze deviation (2),
    // complete hemianopia (2), partial facial palsy (2), no movement of the left arm (4) and leg
    // (4), severe sensory loss (2), severe dysarthria (2), profound neglect (2): NIHSS 22.
    CalcValues stroke;
    // Scores the remaining items as 0 first, since the test needs a complete form to begin with.
    // The later cases then take answers away from it.
    for (const QString& key : kNihssKeys) {
        stroke.insert(key, 0);
    }
    for (const auto& [key, v] :
         std::initializer_list<std::pair<const char*, int>>{{"loc", 1},
                                                            {"loc_quest", 1},
                                                            {"gaze", 2},
                                                            {"visual", 2},
                                                            {"facial", 2},
                                                            {"motor_arm_l", 4},
                                                            {"motor_leg_l", 4},
                                                            {"sensory", 2},
                                                            {"dysarthria", 2},
                                                            {"extinction", 2}}) {
        stroke.insert(QString::fromLatin1(key), v);
    }
    expectResult(run("nihss", stroke), {"22", "points", "Severe Stroke", SevClass::high},
                 "all items");
    // The left arm not yet scored would have read as 18 "Moderate-Severe Deficit".
    CalcValues noArm = stroke;
    // Removing the key is different from setting it to 0: a 0 would say that the arm was examined
    // and found normal, and the calculator would give a total.
    noArm.remove(QStringLiteral("motor_arm_l"));
    const CalculatorResult oneLeft = run("nihss", noArm);
    expectResult(oneLeft, {"—", "", "Complete Required Inputs", SevClass::mod}, "left arm");
    // The note is compared in full because it carries the count of unscored items, which is the
    // part that tells the user how much is left to do.
    EXPECT_EQ(str(oneLeft.interpretation),
              "Score all 15 NIHSS items before interpreting stroke severity: 1 of 15 not yet "
              "scored. An unscored item counted as 0 would understate the deficit.");
    // A comatose patient (consciousness 3) with nothing else scored is no "mild deficit"; an
    // untouched or reset form (the empty map, also what Calculate computes) is no "no
    // deficit"; an emptied or unreadable item is not scored either.
    const std::vector<std::pair<CalcValues, const char*>> partial = {
        {{{"loc", 3}}, "14 of 15"},
        {{}, "15 of 15"},
        {{{"facial", 2}, {"gaze", CalcValue::none()}, {"visual", "x"}}, "14 of 15"},
    };
    // The count covers absent, cleared and unreadable items alike. In the third case facial is the
    // only usable answer, so gaze and visual are counted with the twelve absent items and 14 of 15
    // remain.
    for (const auto& [values, remaining] : partial) {
        const CalculatorResult r = run("nihss", values);
        expectResult(r, {"—", "", "Complete Required Inputs", SevClass::mod}, remaining);
        EXPECT_TRUE(r.interpretation.contains(QString::fromLatin1(remaining)))
            << str(r.interpretation);
    }
    const CalculatorResult de = run("nihss", noArm, "de");
    EXPECT_EQ(str(de.label), "Pflichtangaben ergänzen");
    EXPECT_TRUE(de.interpretation.contains(QStringLiteral("1 von 15 noch nicht bewertet")))
        << str(de.interpretation);
    // Turkish names the total before the remaining count, the reverse of the English and German
    // order, so its text cannot simply reuse their argument order.
    const CalculatorResult tr = run("nihss", {}, "tr");
    EXPECT_EQ(str(tr.label), "Gerekli Verileri Tamamlayın");
    EXPECT_TRUE(tr.interpretation.contains(QStringLiteral("15 maddeden 15 tanesi henüz")))
        << str(tr.interpretation);
}

TEST(CalcNeurology, Abcd2ScoreReviewAndGroups) {
    // The points follow from comparing rows: age, blood pressure, duration1 and diabetes add 1
    // each, clinical_1 and duration2 add 2 each. Ticking both clinical items gives 2, not a sum of
    // the two. With 4 or more points the group is shown even if other criteria are absent, since
    // further ticks could not bring it back down. Below 4, absent criteria lead to "Review All
    // Criteria", and only a reviewed form is called lower risk. An untouched form shows an empty
    // value, not the dash used by the other scores.
    checkPatients("abcd2", {
                               // Johnston 2007: a 65-year-old with BP 150/95, unilateral weakness
                               // for 45 minutes, no diabetes scores 5.
                               {"published pattern",
                                abcd2({"age60", "bp_high", "clinical_1", "duration1"}),
                                {"5", "points", "Higher-Risk Features", SevClass::high}},
                               {"weakness for an hour, others absent",
                                {{"clinical_1", true}, {"duration2", true}},
                                {"4", "points", "Higher-Risk Features", SevClass::high}},
                               {"age only, others absent",
                                {{"age60", true}},
                                {"1", "points", "Review All Criteria", SevClass::mod}},
                               {"both clinical items count 2",
                                abcd2({"clinical_1", "clinical_2"}),
                                {"2", "points", "Lower-Risk Features", SevClass::low}},
                               {"3, all reviewed",
                                abcd2({"age60", "bp_high", "duration1"}),
                                {"3", "points", "Lower-Risk Features", SevClass::low}},
                               {"6",
                                abcd2({"age60", "bp_high", "clinical_1", "duration2"}),
                                {"6", "points", "Highest-Risk Features", SevClass::high}},
                               {"7",
                                abcd2({"age60", "bp_high", "clinical_1", "duration2", "diabetes"}),
                                {"7", "points", "Highest-Risk Features", SevClass::high}},
                               {"untouched", {}, {"", "", "Evaluate All Criteria", SevClass::low}},
                           });
    // Compared word for word because this is the note that could be mistaken for reassurance. It
    // has to keep the warning that a low score is not a discharge rule.
    EXPECT_EQ(str(run("abcd2", abcd2({"age60"})).interpretation),
              "ABCD2 1 places this patient in a lower historical short-term risk group. This is "
              "not a low-risk discharge rule. A lower score does not exclude DWI-positive "
              "infarction, symptomatic carotid/intracranial stenosis, atrial fibrillation, or "
              "recurrent/crescendo TIAs; urgent TIA/stroke assessment with brain and vascular "
              "imaging should still follow the clinical picture.");
    // 1 + 1 + 2 = 4, the lowest total in the higher-risk group.
    EXPECT_TRUE(run("abcd2", abcd2({"age60", "bp_high", "clinical_1"}))
                    .interpretation.startsWith(
                        "ABCD2 4 identifies higher early-risk features. This range"));
    // Here the value is a bare number, with no slash as in the GCS. 2 + 2 must come back as 4.0
    // for rules that compare it with a limit.
    EXPECT_EQ(conditions::statedNumber("abcd2", run("abcd2", abcd2({"clinical_1", "duration2"}))),
              4.0);

    const CalculatorResult de = run("abcd2", abcd2({"age60"}), "de");
    EXPECT_EQ(str(de.unit), "Punkte");
    EXPECT_EQ(str(de.label), "Merkmale mit niedrigerem Risiko");
    EXPECT_TRUE(de.interpretation.startsWith(
        "ABCD2 1 ordnet diesen Patienten eine historisch niedrigere Kurzzeit-Risikogruppe zu. "));
    EXPECT_TRUE(
        run("abcd2", abcd2({"age60", "bp_high", "clinical_1"}), "de")
            .interpretation.startsWith("ABCD2 4 zeigt Merkmale mit höherem Frührezidivrisiko. "));
    // The same single tick as in the German result above, but with the other six keys absent, so
    // the label changes from a risk group to a request to check the criteria.
    EXPECT_EQ(str(run("abcd2", {{"age60", true}}, "de").label), "Alle Kriterien prüfen");

    // 1 + 1 + 2 + 2 = 6, the lowest total in the highest-risk group.
    const CalculatorResult tr =
        run("abcd2", abcd2({"age60", "bp_high", "clinical_1", "duration2"}), "tr");
    EXPECT_EQ(str(tr.unit), "puan");
    EXPECT_EQ(str(tr.label), "En Yüksek Risk Özellikleri");
    EXPECT_TRUE(tr.interpretation.startsWith(
        "ABCD2 6 puan ile en yüksek erken risk özellikleri gösteriyor. Beyin görüntülemesi"));
    EXPECT_EQ(str(run("abcd2", {{"age60", true}}, "tr").label), "Tüm Kriterleri Gözden Geçirin");
}

TEST(CalcNeurology, TextTablesAreComplete) {
    const auto problems =
        calc_table_check::missingOrIncompleteCalculatorTexts({"gcs", "gcs_ped", "nihss", "abcd2"});
    // Reports each gap as its own failure with its id and reason, so one run shows the full list.
    // An empty list passes without entering the loop.
    for (const auto& problem : problems) {
        ADD_FAILURE() << str(problem.id) << ": " << str(problem.reason);
    }
    EXPECT_EQ(str(i18n::calcTitle("gcs", "en")), "Glasgow Coma Scale");
    EXPECT_EQ(str(i18n::calcTitle("gcs_ped", "en")), "GCS — Pediatric");
    EXPECT_EQ(str(i18n::calcTitle("nihss", "en")), "NIH Stroke Scale");
    EXPECT_EQ(str(i18n::calcTitle("abcd2", "en")), "ABCD2 Score");
    // The samples below reach down to fields and options. An option is looked up by its value
    // written as text, so "5" means the motor response scored 5, not the fifth entry in a list.
    EXPECT_EQ(str(i18n::fieldLabel("gcs_ped", "verbal", "en")),
              "Verbal Response — Pediatric (1–5)");
    EXPECT_EQ(str(i18n::optLabel("gcs_ped", "motor", "5", "en")), "5 - Withdraws to touch");
    EXPECT_EQ(str(i18n::optLabel("nihss", "motor_leg_r", "1", "en")),
              "1 - Drift, does not hit bed");
    EXPECT_EQ(str(i18n::optLabel("gcs", "motor", "2", "en")),
              "2 - Abnormal extension (decerebrate)");
}

} // namespace core_calc_calc_neurology_test
