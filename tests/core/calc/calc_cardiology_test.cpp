/*
 * Feeds maps of form values to the cardiology calculators and compares the value, unit, label and
 * severity that come back with fixed expectations. checkPatients walks a table of named patients
 * for one calculator id, while run returns a single result, optionally in a given language, for
 * checks on interpretation texts and translations. The helpers boxes and ascvd build the input
 * maps. For the check-box scores an absent key means "not reviewed yet" and a false one means
 * "reviewed, not present", so many cases differ only in that. The tests share nothing but constant
 * key lists and can run in any order.
 */
#include "calc_test_support.h"

#include "core/data/l10n/calc_table_check.h"
#include "core/data/l10n/i18n.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace core_calc_calc_cardiology_test {

using calc_test::checkPatients;
using calc_test::Expect;
using calc_test::expectResult;
using calc_test::Patient;
using calc_test::run;
using calc_test::str;

namespace {

// Every key false except the ticked ones: the map the form holds after the first tick.
CalcValues boxes(const QStringList& all, const QStringList& ticked) {
    // Only keys from the full list get into the map. A misspelled ticked key is therefore dropped
    // without an error and shows up merely as a score that is too low.
    CalcValues values;
    for (const QString& key : all) {
        // The false entries matter as much as the true ones: with every key present the calculator
        // gives its final band, whereas leaving the unticked keys out would produce the "Review
        // All Criteria" or "Evaluate All Criteria" result.
        values.insert(key, ticked.contains(key));
    }
    return values;
}

// Seven keys, but a maximum of 8 points: age75 counts 2, age6574 adds nothing once age75 is
// ticked, chf, htn and dm count 1 each, and stroke and vascular supply the remaining 3.
const QStringList kCha = {"chf", "htn", "age75", "dm", "stroke", "vascular", "age6574"};
const QStringList kHasbled = {"htn",        "renal",   "liver", "stroke_hx", "bleeding",
                              "labile_inr", "elderly", "drugs", "alcohol"};
const QStringList kTimi = {"age65", "cad_risk3", "st_changes", "cardiac_mrk",
                           "cad50", "asa7days",  "angina2x"};
// Each of the three counts one point, so the score runs from 0 to 3.
const QStringList kAddrs = {"high_risk_condition", "chest_pain", "perfusion_deficit"};
const QStringList kDuke = {"major_blood_cx", "major_echo",   "minor_predisposed", "minor_fever",
                           "minor_vascular", "minor_immuno", "minor_micro"};
// The points are 5 for crit1, 3 for crit2, 2 for crit3a and 0 for crit3b. The last one carries no
// points, yet makes the result positive by itself.
const QStringList kSgarbossa = {"crit1", "crit2", "crit3a", "crit3b"};

// Builds a complete input map, so a test for missing data has to take a value out again
// afterwards. Four doubles and three bools follow each other in the parameter list, and a swapped
// pair would compile unnoticed; the order is age, total cholesterol, HDL, systolic pressure, then
// treated, smoker, diabetic. The treated flag is stored under the key "hypertension".
CalcValues ascvd(const char* sex, double age, double tc, double hdl, double sbp, bool treated,
                 bool smoker, bool diabetic) {
    return {{"age", age},        {"sex", sex},          {"totalChol", tc},
            {"hdl", hdl},        {"sbp", sbp},          {"hypertension", treated},
            {"smoking", smoker}, {"diabetes", diabetic}};
}

} // namespace

// A new cardiology calculator has to be added to ids at its display position, or this test fails.
// The same list then drives the check for missing or incomplete texts.
TEST(CalcCardiology, RegistryListsTheTenInDisplayOrderAndTheirTextsAreComplete) {
    const QStringList ids = {"cha2ds2va", "hasbled", "heart", "timi", "map",
                             "qtc",       "addrs",   "ascvd", "duke", "sgarbossa"};
    QStringList listed;
    // The registry is filtered by category, so calculators of other categories may stand anywhere
    // between these without affecting the comparison.
    for (const CalculatorPtr& calculator : allCalculators()) {
        if (calculator->category == QLatin1String("cardiology")) {
            listed << calculator->id;
            EXPECT_TRUE(calculator->combinable) << str(calculator->id);
        }
    }
    // Comparing whole lists checks the order as well as the membership.
    EXPECT_EQ(listed, ids);
    // ADD_FAILURE does not end the test, so one run reports every incomplete text instead of just
    // the first.
    for (const auto& problem : calc_table_check::missingOrIncompleteCalculatorTexts(ids)) {
        ADD_FAILURE() << str(problem.id) << ": " << str(problem.reason);
    }
}

TEST(CalcCardiology, Cha2ds2vaGuardsAndBands) {
    // Each row holds a name, the input, and the expected value, unit, label and severity. With
    // keys missing, 1 point gives "Review All Criteria", but 2 points already give "Recommend
    // OAC", because further ticks can only raise the score. With all keys present, 1 point becomes
    // "Consider OAC". In the last row only the text "true" counts, so the score is 1 and not 2.
    checkPatients(
        "cha2ds2va",
        {
            {"untouched", {}, {"", "points", "Evaluate All Criteria", SevClass::low}},
            {"only chf present",
             {{"chf", true}},
             {"1", "points", "Review All Criteria", SevClass::mod}},
            // A partial score at the alarm level is shown at once.
            {"only chf and htn",
             {{"chf", true}, {"htn", true}},
             {"2", "points", "Recommend OAC", SevClass::high}},
            {"all reviewed, none",
             boxes(kCha, {}),
             {"0", "points", "No Routine OAC", SevClass::low}},
            {"65-74 only",
             boxes(kCha, {"age6574"}),
             {"1", "points", "Consider OAC", SevClass::mod}},
            {"both age boxes count once",
             boxes(kCha, {"age75", "age6574"}),
             {"2", "points", "Recommend OAC", SevClass::high}},
            // 78-year-old with hypertension and diabetes: 2 + 1 + 1.
            {"78 y, HTN, DM",
             boxes(kCha, {"age75", "htn", "dm"}),
             {"4", "points", "Recommend OAC", SevClass::high}},
            {"all ticked", boxes(kCha, kCha), {"8", "points", "Recommend OAC", SevClass::high}},
            // The number 1 is not a tick for these scores; the text "true" is.
            {"number 1 and text true",
             {{"chf", 1},
              {"htn", "true"},
              {"age75", false},
              {"dm", false},
              {"stroke", false},
              {"vascular", false},
              {"age6574", false}},
             {"1", "points", "Consider OAC", SevClass::mod}},
        });
}

// The partial score is shown as final from 3 points here, one later than for cha2ds2va. Two points
// have the moderate severity whether or not the map is complete, so only the label separates
// "Review All Criteria" from "Moderate Risk".
TEST(CalcCardiology, HasbledGuardsAndBands) {
    checkPatients(
        "hasbled",
        {
            {"untouched", {}, {"", "points", "Evaluate All Criteria", SevClass::low}},
            {"all false", boxes(kHasbled, {}), {"0", "points", "Low Risk", SevClass::low}},
            {"two present partial",
             {{"htn", true}, {"renal", true}},
             {"2", "points", "Review All Criteria", SevClass::mod}},
            {"three present partial",
             {{"htn", true}, {"renal", true}, {"liver", true}},
             {"3", "points", "High Risk", SevClass::high}},
            {"elderly on NSAID",
             boxes(kHasbled, {"elderly", "drugs"}),
             {"2", "points", "Moderate Risk", SevClass::mod}},
            {"one", boxes(kHasbled, {"alcohol"}), {"1", "points", "Low Risk", SevClass::low}},
        });
}

// Unlike the check-box scores, this one shows no partial sum: a single missing or invalid element
// replaces the whole result with a dash and the info severity. The rows at 3, 4, 6 and 7 points
// sit on both sides of the two band limits.
TEST(CalcCardiology, HeartNeedsAllFiveAndBandsTheSum) {
    // Kept outside the table because the interpretation check below uses it again. The sum is 2 +
    // 2 + 1 + 1 + 1 = 7, the first score above the moderate band, which still includes 6.
    const CalcValues high = {{"history", 2}, {"ecg", 2}, {"age", 1}, {"risk", 1}, {"troponin", 1}};
    checkPatients(
        "heart",
        {
            {"empty", {}, {"—", "", "Complete Required Inputs", SevClass::info}},
            {"one chip tapped off",
             {{"history", 2}, {"ecg", 2}, {"age", 1}, {"risk", 1}, {"troponin", CalcValue::none()}},
             {"—", "", "Complete Required Inputs", SevClass::info}},
            {"high", high, {"7", "points", "High Risk", SevClass::high}},
            {"3 low",
             {{"history", 1}, {"ecg", 0}, {"age", 1}, {"risk", 1}, {"troponin", 0}},
             {"3", "points", "Low Risk", SevClass::low}},
            {"4 moderate",
             {{"history", 1}, {"ecg", 1}, {"age", 1}, {"risk", 1}, {"troponin", 0}},
             {"4", "points", "Moderate Risk", SevClass::mod}},
            {"6 moderate",
             {{"history", 2}, {"ecg", 1}, {"age", 2}, {"risk", 1}, {"troponin", 0}},
             {"6", "points", "Moderate Risk", SevClass::mod}},
            // A blank text is none of the chips' options: the element counts as missing.
            {"blank is no option",
             {{"history", 2}, {"ecg", 1}, {"age", "  "}, {"risk", 1}, {"troponin", 0}},
             {"—", "", "Complete Required Inputs", SevClass::info}},
            // Elements that are not one of the chips' options (1.9) count as missing.
            {"values off the options",
             {{"history", 1.9}, {"ecg", 1.9}, {"age", 1.9}, {"risk", 0}, {"troponin", 0}},
             {"—", "", "Complete Required Inputs", SevClass::info}},
        });
    EXPECT_EQ(str(run("heart", high).interpretation),
              "Historical derivation-cohort 6-week MACE estimate: 50–65%. This high-risk profile "
              "warrants further ACS evaluation; decisions about invasive strategy should also "
              "integrate the overall clinical picture, ECG findings, and troponin results.");
    // Empty input must also pass through the language choice, so the prompt for missing data is
    // translated like any other label.
    EXPECT_EQ(str(run("heart", {}, "de").label), "Pflichtangaben vervollständigen");
    EXPECT_EQ(str(run("heart", {}, "tr").label), "Gerekli Verileri Tamamlayın");
}

// Four ticks with the other keys absent still ask for a review, and the fifth switches to "High
// Risk" at once. With all seven keys present, one point is low, three are moderate and seven are
// high.
TEST(CalcCardiology, TimiGuardsBandsAndEventRates) {
    checkPatients(
        "timi",
        {
            {"untouched", {}, {"", "points", "Evaluate All Criteria", SevClass::low}},
            {"four present partial",
             {{"age65", true}, {"cad_risk3", true}, {"st_changes", true}, {"cardiac_mrk", true}},
             {"4", "points", "Review All Criteria", SevClass::mod}},
            {"five present partial",
             {{"age65", true},
              {"cad_risk3", true},
              {"st_changes", true},
              {"cardiac_mrk", true},
              {"cad50", true}},
             {"5", "points", "High Risk", SevClass::high}},
            {"one", boxes(kTimi, {"age65"}), {"1", "points", "Low Risk", SevClass::low}},
            {"three",
             boxes(kTimi, {"age65", "st_changes", "cardiac_mrk"}),
             {"3", "points", "Moderate Risk", SevClass::mod}},
            {"all seven", boxes(kTimi, kTimi), {"7", "points", "High Risk", SevClass::high}},
        });
    // The event rate depends on the score: 4.7% for 1 point, 19.9% for 4 and 40.9% for 7. Only the
    // beginning is compared, so the advice that follows the rate can be reworded without touching
    // these checks.
    EXPECT_TRUE(run("timi", boxes(kTimi, kTimi))
                    .interpretation.startsWith("14-day death/MI/revascularization risk: 40.9%. "));
    EXPECT_TRUE(run("timi", boxes(kTimi, {"age65"}))
                    .interpretation.startsWith("14-day death/MI/revascularization risk: 4.7%. "));
    // Four points again, as in the partial row above, but now with all seven keys present.
    EXPECT_TRUE(run("timi", boxes(kTimi, {"age65", "cad50", "asa7days", "angina2x"}))
                    .interpretation.startsWith("14-day death/MI/revascularization risk: 19.9%. "));
}

// Two points are enough for the high band even while the third key is absent. One point depends on
// completeness: "Review All Criteria" when keys are missing, "Moderate (~15%)" when the other two
// are explicitly false.
TEST(CalcCardiology, AddrsGuardsAndBands) {
    checkPatients(
        "addrs",
        {
            {"untouched", {}, {"", "points", "Evaluate All Criteria", SevClass::low}},
            {"all false", boxes(kAddrs, {}), {"0", "points", "Low Risk (<8%)", SevClass::low}},
            {"one present",
             {{"chest_pain", true}},
             {"1", "points", "Review All Criteria", SevClass::mod}},
            {"two present",
             {{"chest_pain", true}, {"perfusion_deficit", true}},
             {"2", "points", "High Risk (>80%)", SevClass::high}},
            {"tearing pain",
             boxes(kAddrs, {"chest_pain"}),
             {"1", "points", "Moderate (~15%)", SevClass::mod}},
            {"all three",
             boxes(kAddrs, kAddrs),
             {"3", "points", "High Risk (>80%)", SevClass::high}},
        });
}

// The 2013 ACC/AHA pooled cohort equations for white women and men.
TEST(CalcCardiology, AscvdPooledCohortPatients) {
    // Several rows change one factor from the first patient, which makes a wrong coefficient
    // easier to locate: male sex moves 2.1 to 5.4, smoking moves 2.1 to 5.0 in the woman and 5.4
    // to 10.0 in the man. The band comes from the unrounded risk, so 4.98 stays low although it is
    // displayed as 5.0.
    checkPatients("ascvd",
                  {
                      // The worked example of the 2013 guideline.
                      {"woman 55, published example",
                       ascvd("female", 55, 213, 50, 120, false, false, false),
                       {"2.1", "%", "Low Risk", SevClass::low}},
                      {"man 55, same values",
                       ascvd("male", 55, 213, 50, 120, false, false, false),
                       {"5.4", "%", "Borderline Risk", SevClass::mod}},
                      // Treated diabetic woman: 19.5 % by the published equation for white women.
                      {"woman 65 treated diabetic",
                       ascvd("female", 65, 240, 45, 140, true, false, true),
                       {"19.5", "%", "Intermediate Risk", SevClass::mod}},
                      // 4.98 % shows as 5.0 but stays in the band of its exact value.
                      {"woman 55 smoker shows 5.0",
                       ascvd("female", 55, 213, 50, 120, false, true, false),
                       {"5.0", "%", "Low Risk", SevClass::low}},
                      {"man 55 smoker",
                       ascvd("male", 55, 213, 50, 120, false, true, false),
                       {"10.0", "%", "Intermediate Risk", SevClass::mod}},
                      {"man 60 all risk factors",
                       ascvd("male", 60, 200, 40, 150, true, true, true),
                       {"40.7", "%", "High Risk", SevClass::high}},
                      {"woman 60 all risk factors",
                       ascvd("female", 60, 200, 40, 150, true, true, true),
                       {"27.4", "%", "High Risk", SevClass::high}},
                  });
    // The same patient as the first row, whose 2.1 % must select the text for the band below 5%.
    // The actual text is streamed into the failure message because EXPECT_TRUE alone would only
    // report false.
    const CalculatorResult r = run("ascvd", ascvd("female", 55, 213, 50, 120, false, false, false));
    EXPECT_TRUE(r.interpretation.startsWith(
        "By legacy PCE cut points, <5% is low risk; lifestyle optimization remains the main "
        "approach. This result is a simplified legacy PCE-style estimate"))
        << str(r.interpretation);
}

TEST(CalcCardiology, AscvdMissingOrUnusableInput) {
    // Both faulty maps start from the complete man of the previous test, who scores 5.4 %, so the
    // one altered entry is what causes the missing-input result.
    CalcValues noSex = ascvd("male", 55, 213, 50, 120, false, false, false);
    // Here the key disappears entirely, as opposed to blankHdl, where it stays in the map with an
    // empty value. Both forms must count as missing.
    noSex.remove("sex");
    CalcValues blankHdl = ascvd("male", 55, 213, 50, 120, false, false, false);
    blankHdl.insert("hdl", CalcValue::none());
    checkPatients(
        "ascvd",
        {
            {"sex missing", noSex, {"—", "", "Complete Required Inputs", SevClass::mod}},
            {"hdl emptied", blankHdl, {"—", "", "Complete Required Inputs", SevClass::mod}},
            // No logarithm of 0 or of a negative number: the missing-input result, never NaN.
            {"hdl 0",
             ascvd("female", 55, 213, 0, 120, false, false, false),
             {"—", "", "Complete Required Inputs", SevClass::mod}},
            {"age negative",
             ascvd("male", -5, 213, 50, 120, false, false, false),
             {"—", "", "Complete Required Inputs", SevClass::mod}},
        });
    // An HDL of 0 leads to the same prompt as an absent one, so the user is told which inputs are
    // needed rather than shown a number.
    EXPECT_EQ(
        str(run("ascvd", ascvd("female", 55, 213, 0, 120, false, false, false)).interpretation),
        "Enter age, sex, total cholesterol, HDL, and systolic blood pressure to calculate "
        "ASCVD.");
}

TEST(CalcCardiology, MapBandsAndLanguages) {
    // The mean pressure is (sbp + 2 * dbp) / 3: 120/80 gives 280 / 3 = 93.3, shown as 93, and
    // 90/40 gives 170 / 3 = 56.7, shown as 57. Limit values are hit exactly: 60 is already "Low"
    // and no longer critical, 70 is already "Normal", and 100 is still "Normal".
    checkPatients(
        "map",
        {
            {"120/80", {{"sbp", 120.0}, {"dbp", 80.0}}, {"93", "mmHg", "Normal", SevClass::low}},
            {"90/40",
             {{"sbp", 90.0}, {"dbp", 40.0}},
             {"57", "mmHg", "Critically Low", SevClass::high}},
            {"exactly 60", {{"sbp", 90.0}, {"dbp", 45.0}}, {"60", "mmHg", "Low", SevClass::mod}},
            {"exactly 70", {{"sbp", 90.0}, {"dbp", 60.0}}, {"70", "mmHg", "Normal", SevClass::low}},
            {"exactly 100",
             {{"sbp", 140.0}, {"dbp", 80.0}},
             {"100", "mmHg", "Normal", SevClass::low}},
            {"180/110", {{"sbp", 180.0}, {"dbp", 110.0}}, {"133", "mmHg", "High", SevClass::high}},
            // 92.5 rounds half away from zero.
            {"92.5 shows 93",
             {{"sbp", 117.5}, {"dbp", 80.0}},
             {"93", "mmHg", "Normal", SevClass::low}},
            {"only sbp", {{"sbp", 120.0}}, {"—", "", "Complete Required Inputs", SevClass::mod}},
        });
    // One input for all languages, landing in the critically low band at 57 mmHg, so the results
    // differ in their texts alone.
    const CalcValues low = {{"sbp", 90.0}, {"dbp", 40.0}};
    const CalculatorResult de = run("map", low, "de");
    EXPECT_EQ(str(de.label), "Kritisch niedrig");
    EXPECT_EQ(str(de.interpretation), "Ziel-MAP ≥65 mmHg (im septischen Schock)");
    const CalculatorResult tr = run("map", low, "tr");
    EXPECT_EQ(str(tr.label), "Kritik Düşük");
    EXPECT_EQ(str(tr.interpretation), "Hedef OAB ≥65 mmHg (septik şokta)");
    // French has no text of its own here and gets the English one.
    EXPECT_EQ(str(run("map", low, "fr").label), "Critically Low");
    // With dbp absent nothing is computed, and the interpretation becomes a translated request for
    // both pressures.
    EXPECT_EQ(str(run("map", {{"sbp", 120.0}}, "tr").interpretation),
              "Ortalama arteriyel basınç hesaplamak için sistolik ve diyastolik kan basıncını "
              "girin.");
}

TEST(CalcCardiology, QtcFormulasAndBands) {
    // Always sets the formula key, which is why the "formula missing" row below writes its map by
    // hand.
    auto qtc = [](double qt, double hr, const char* formula) {
        return CalcValues{{"qt", qt}, {"hr", hr}, {"formula", formula}};
    };
    // RR is 60 / heart rate in seconds. At 75 bpm it is 0.8: Bazett gives 400 / sqrt(0.8) = 447,
    // Fridericia 400 / cbrt(0.8) = 431, and Framingham 400 + 154 * (1 - 0.8) = 431. At 50 bpm RR
    // is 1.2, the corrections shorten QT, and the formulas fall on different sides of 450. At 60
    // bpm RR is 1, so QTc equals QT and a row can hit a limit exactly.
    checkPatients("qtc", {
                             {"400/75 Bazett",
                              qtc(400, 75, "bazett"),
                              {"447", "ms", "No Clear Prolongation", SevClass::low}},
                             {"400/75 Fridericia",
                              qtc(400, 75, "fridericia"),
                              {"431", "ms", "No Clear Prolongation", SevClass::low}},
                             {"400/75 Framingham",
                              qtc(400, 75, "framingham"),
                              {"431", "ms", "No Clear Prolongation", SevClass::low}},
                             {"480/50 Bazett",
                              qtc(480, 50, "bazett"),
                              {"438", "ms", "No Clear Prolongation", SevClass::low}},
                             {"480/50 Framingham",
                              qtc(480, 50, "framingham"),
                              {"449", "ms", "No Clear Prolongation", SevClass::low}},
                             {"480/50 Fridericia",
                              qtc(480, 50, "fridericia"),
                              {"452", "ms", "Above Sex-Specific Limit", SevClass::mod}},
                             {"exactly 450",
                              qtc(450, 60, "bazett"),
                              {"450", "ms", "Above Sex-Specific Limit", SevClass::mod}},
                             {"exactly 500",
                              qtc(500, 60, "fridericia"),
                              {"500", "ms", "Marked Prolongation (>500 ms)", SevClass::high}},
                             // 449.5 ms: shown as 450 (half away from zero) but still below 450.
                             {"449.5 shows 450",
                              qtc(449.5, 60, "bazett"),
                              {"450", "ms", "No Clear Prolongation", SevClass::low}},
                             {"formula missing",
                              {{"qt", 400.0}, {"hr", 75.0}},
                              {"—", "", "Complete Required Inputs", SevClass::mod}},
                         });
    // The text reports RR in milliseconds, 60000 / 75 = 800. The formula name appears as the raw
    // input key and stays the same in German and Turkish, where only the words around it change.
    EXPECT_TRUE(
        run("qtc", qtc(400, 75, "fridericia"))
            .interpretation.startsWith("Formula: fridericia | RR: 800 ms. QTc >450 ms in men"));
    EXPECT_TRUE(run("qtc", qtc(400, 75, "bazett"), "de")
                    .interpretation.startsWith("Formel: bazett | RR: 800 ms. "));
    EXPECT_TRUE(run("qtc", qtc(400, 75, "bazett"), "tr")
                    .interpretation.startsWith("Formül: bazett | RR: 800 ms. "));
    // 480 / cbrt(1.2) is 451.7, just above 450, which selects the label for the middle band.
    EXPECT_EQ(str(run("qtc", qtc(480, 50, "fridericia"), "tr").label),
              "Cinsiyete Özgü Üst Sınır Üzerinde");
    EXPECT_EQ(str(run("qtc", qtc(480, 50, "fridericia"), "de").label),
              "Über geschlechtsspezifischer Grenze");
}

TEST(CalcCardiology, QtcWithHeartRateZeroRaisesToTheScreensNotice) {
    // The calculator is looked up and computed directly, so the exception itself can be observed.
    const CalculatorPtr qtc = all_calculators::findDefinedCalculatorById("qtc");
    // A fatal assertion, because the loop below dereferences the pointer.
    ASSERT_TRUE(qtc);
    for (const char* formula : {"bazett", "fridericia", "framingham"}) {
        // A rate of 0 has no RR interval, as 60 / 0 is undefined. It counts as unusable input and
        // throws, in contrast to an absent formula, which yields the ordinary missing-input
        // result. All three formulas have to behave alike.
        EXPECT_THROW(qtc->compute({{"qt", 400.0}, {"hr", 0.0}, {"formula", formula}},
                                  ComputeContext{"en", {}}),
                     std::invalid_argument)
            << formula;
    }
}

TEST(CalcCardiology, DukeClassesAndGuards) {
    checkPatients(
        "duke",
        {
            {"untouched", {}, {"", "", "Evaluate Criteria", SevClass::low}},
            {"six keys, two majors",
             [] {
                 CalcValues v = boxes(kDuke, {"major_blood_cx", "major_echo"});
                 v.remove("minor_micro");
                 return v;
             }(),
             {"", "", "Review All Criteria", SevClass::mod}},
            {"1 major + 4 minor",
             boxes(kDuke,
                   {"major_echo", "minor_fever", "minor_vascular", "minor_immuno", "minor_micro"}),
             {"DEFINITE", "", "1 Major, 4 Minor", SevClass::critical}},
            {"1 major + 3 minor",
             boxes(kDuke, {"major_blood_cx", "minor_fever", "minor_vascular", "minor_predisposed"}),
             {"DEFINITE", "", "1 Major, 3 Minor", SevClass::critical}},
            {"2 major",
             boxes(kDuke, {"major_blood_cx", "major_echo"}),
             {"DEFINITE", "", "2 Major, 0 Minor", SevClass::critical}},
            {"5 minor",
             boxes(kDuke, {"minor_predisposed", "minor_fever", "minor_vascular", "minor_immuno",
                           "minor_micro"}),
             {"DEFINITE", "", "0 Major, 5 Minor", SevClass::critical}},
            {"0 major + 3 minor",
             boxes(kDuke, {"minor_fever", "minor_vascular", "minor_immuno"}),
             {"POSSIBLE", "", "0 Major, 3 Minor", SevClass::high}},
            {"0 major + 4 minor",
             boxes(kDuke, {"minor_fever", "minor_vascular", "minor_immuno", "minor_micro"}),
             {"POSSIBLE", "", "0 Major, 4 Minor", SevClass::high}},
            {"1 major + 1 minor",
             boxes(kDuke, {"major_echo", "minor_fever"}),
             {"POSSIBLE", "", "1 Major, 1 Minor", SevClass::high}},
            {"0 major + 2 minor",
             boxes(kDuke, {"minor_fever", "minor_vascular"}),
             {"BELOW CLINICAL THRESHOLD", "", "0 Major, 2 Minor", SevClass::low}},
            {"1 major alone",
             boxes(kDuke, {"major_echo"}),
             {"BELOW CLINICAL THRESHOLD", "", "1 Major, 0 Minor", SevClass::low}},
        });
    const CalcValues definite = boxes(kDuke, {"major_blood_cx", "major_echo"});
    const CalculatorResult en = run("duke", definite);
    EXPECT_TRUE(en.interpretation.startsWith(
        "Definite (2 Maj OR 1 Maj + 3 Min OR 5 Min)\nPossible (1 Maj + 1 Min OR 3 Min)\n\nNote: "
        "this tool summarizes only the 2000 Modified Duke clinical structure. \"Below clinical "
        "threshold\" does not"))
        << str(en.interpretation);
    EXPECT_EQ(str(run("duke", definite, "de").value), "SICHER");
    EXPECT_EQ(str(run("duke", definite, "tr").value), "KESİN");
    EXPECT_EQ(str(run("duke", {}, "tr").label), "Kriterleri Değerlendir");
}

TEST(CalcCardiology, SgarbossaRulesAndGuards) {
    checkPatients("sgarbossa",
                  {
                      {"untouched", {}, {"", "", "Evaluate Criteria", SevClass::low}},
                      {"only crit3a of four",
                       boxes(kSgarbossa, {"crit3a"}),
                       {"2/10", "pts", "Negative (MI Not Excluded)", SevClass::low}},
                      {"only crit3b, others absent",
                       {{"crit3b", true}},
                       {"0/10", "pts", "Positive — Acute MI Suspected", SevClass::high}},
                      {"crit1 and crit3a",
                       boxes(kSgarbossa, {"crit1", "crit3a"}),
                       {"7/10", "pts", "Positive — Acute MI Suspected", SevClass::high}},
                      {"all",
                       boxes(kSgarbossa, kSgarbossa),
                       {"10/10", "pts", "Positive — Acute MI Suspected", SevClass::high}},
                      {"negative with a key missing",
                       {{"crit1", false}, {"crit2", false}, {"crit3a", true}},
                       {"", "", "Review All Criteria", SevClass::mod}},
                      // These criteria read check boxes with b(): the number 1 ticks.
                      {"number 1 ticks",
                       {{"crit2", 1}},
                       {"3/10", "pts", "Positive — Acute MI Suspected", SevClass::high}},
                  });
    EXPECT_EQ(str(run("sgarbossa", {{"crit3b", true}}).interpretation),
              "Original Sgarbossa: Negative (0 pts <3)\nSmith-Modified: Positive (≥1 criterion "
              "met)\n\n⚠ Urgent cardiology consultation and reperfusion consideration required.");
    EXPECT_EQ(str(run("sgarbossa", boxes(kSgarbossa, {}), "de").interpretation),
              "Original Sgarbossa: Negativ (0 Pkt <3)\nSmith-Modifiziert: Negativ (kein Kriterium "
              "erfüllt)\n\n⚠ Ein negatives Ergebnis schließt einen MI NICHT aus — bei "
              "fortbestehendem klinischem Verdacht sind serielles Troponin und EKG erforderlich.");
    const CalculatorResult tr = run("sgarbossa", boxes(kSgarbossa, {"crit1"}), "tr");
    EXPECT_EQ(str(tr.unit), "puan");
    EXPECT_EQ(str(tr.label), "Pozitif — Akut MI Şüphesi");
    EXPECT_TRUE(tr.interpretation.startsWith("Orijinal Sgarbossa: Pozitif (5 puan ≥3)\n"));
    EXPECT_EQ(str(run("sgarbossa", {}, "tr").label), "Kriterleri Değerlendirin");
}

// The proportional (Smith) criterion names the published threshold: discordant ST elevation of
// at least 25 % of the preceding S-wave depth.
TEST(CalcCardiology, SgarbossaProportionalCriterionStatesThePublishedThreshold) {
    const QString en = i18n::fieldLabel("sgarbossa", "crit3b", "en");
    EXPECT_TRUE(en.contains("ST elevation ≥25% of the preceding S-wave depth")) << str(en);
    EXPECT_TRUE(i18n::fieldLabel("sgarbossa", "crit3b", "de")
                    .contains("≥25% der Tiefe der vorangehenden S-Zacke"));
    EXPECT_TRUE(
        i18n::fieldLabel("sgarbossa", "crit3b", "tr").contains("S dalgası derinliğinin ≥%25"));
}

TEST(CalcCardiology, TextChooserVariantAFallsBackToEnglish) {
    const CalcValues none = boxes(kCha, {});
    EXPECT_EQ(str(run("cha2ds2va", none, "de").label), "Keine Routine-OAK");
    EXPECT_EQ(str(run("cha2ds2va", none, "tr").label), "Rutin OAK Yok");
    EXPECT_EQ(str(run("cha2ds2va", none, "fr").label), "No Routine OAC");
    EXPECT_EQ(str(run("hasbled", {}, "de").unit), "Punkte");
    EXPECT_EQ(str(run("hasbled", {}, "tr").label), "Tüm Kriterleri Değerlendir");
    EXPECT_EQ(str(run("timi", {{"age65", true}}, "de").label), "Alle Kriterien überprüfen");
    EXPECT_EQ(str(run("timi", {{"age65", true}}, "tr").label), "Tüm Kriterleri Gözden Geçir");
    EXPECT_EQ(str(run("ascvd", ascvd("male", 55, 213, 50, 120, false, false, false), "de").label),
              "Grenzwertiges Risiko");
    EXPECT_EQ(str(run("ascvd", ascvd("male", 55, 213, 50, 120, false, false, false), "tr").label),
              "Sınır Risk");
    EXPECT_EQ(str(run("addrs", boxes(kAddrs, {}), "tr").label), "Düşük Risk (<8%)");
    EXPECT_EQ(str(run("addrs", boxes(kAddrs, {"chest_pain"}), "de").label),
              "Moderates Risiko (~15%)");
}

} // namespace core_calc_calc_cardiology_test
