/*
 * Checks seven calculators whose outcome is a chosen text and a severity, not a number. The table
 * tests pass rows of answers to checkRows, which runs the calculator and compares value, unit,
 * label, severity and interpretation. Expected texts are looked up by key in the English
 * translations, so the tables pin which text is chosen and not how it is worded. Literal strings
 * in three languages and the completeness check at the end cover the texts themselves. No test
 * hands data to another, so their order does not matter.
 */
#include "calc_test_support.h"

#include "core/data/l10n/calc_table_check.h"
#include "core/data/l10n/i18n.h"

#include <gtest/gtest.h>

#include <string>

namespace core_calc_calc_algorithms_test {

using calc_test::run;
using calc_test::str;

namespace {

// The English text of calcs.<id>.results.<key>.
std::string result(const char* id, const char* key) {
    // For "acls" and "shock_0" the key becomes calcs.acls.results.shock_0. The language is fixed
    // to English, so this can be compared only with a run in English.
    return str(i18n::t(
        QStringLiteral("calcs.%1.results.%2").arg(QString::fromUtf8(id), QString::fromUtf8(key)),
        "en"));
}

// One case: the answers given and the outcome expected. The members value and note_key are keys
// that checkRows looks up, while label is finished text, because a label can be empty, one text or
// two texts joined by then(). Rows are filled by position, so the order of the members must match
// the tables below.
struct Row {
    const char* note;
    // Answers by field key. A field left out stands for a question not yet answered.
    CalcValues values;
    const char* value; // result key, or "---"
    std::string label; // exact label text
    SevClass sev;
    const char* note_key; // result key of the interpretation, or "" for none
};

// Uses EXPECT rather than ASSERT checks, so a row that fails still reports its other mismatches
// and the rows after it still run.
void checkRows(const char* id, const std::vector<Row>& rows) {
    for (const Row& row : rows) {
        const CalculatorResult r = run(id, row.values);
        // A failure is reported at the same source lines whichever row caused it, so this prefix,
        // such as "acls: VF, one", is what identifies the row.
        const std::string what = std::string(id) + ": " + row.note;
        // The row's value is wrapped in std::string because comparing two const char pointers
        // would compare addresses, not characters. "---" is expected literally and is not looked
        // up as a key.
        EXPECT_EQ(str(r.value), std::string(row.value) == "---" ? "---" : result(id, row.value))
            << what;
        // These calculators give texts, so the unit must be empty in every row, with or without a
        // plan. That is why Row has no member for it.
        EXPECT_EQ(str(r.unit), "") << what;
        EXPECT_EQ(str(r.label), row.label) << what;
        EXPECT_EQ(r.sevClass, row.sev) << what;
        // An empty note_key is a real expectation: the interpretation must then be empty too, and
        // a stray note fails the row.
        EXPECT_EQ(str(r.interpretation),
                  std::string(row.note_key).empty() ? "" : result(id, row.note_key))
            << what;
    }
}

// Expects the first step, a blank line, and then the addition behind a triangle mark. A calculator
// that replaced the first step instead of adding to it would fail, as would one that changed the
// separator.
std::string then(const char* id, const char* first, const char* addition) {
    return result(id, first) + "\n\n\u25B6 " + result(id, addition);
}

} // namespace

// The rhythm decides whether a shock count is needed: pe_asystole gives its step without one,
// while vf_pvt without one is reported as incomplete. Counts 2 and 3_plus lead to the same
// shock_2_plus label.
TEST(CalcAlgorithms, AclsSequenceByRhythmAndShocks) {
    const char* id = "acls";
    checkRows(id, {
                      {"no rhythm", {}, "---", "", SevClass::info, "missing_rhythm"},
                      {"asystole without shocks",
                       {{"rhythm", "pe_asystole"}},
                       "action_step",
                       result(id, "no_shock"),
                       SevClass::critical,
                       "nonshockable_guardrail"},
                      {"VF without a count",
                       {{"rhythm", "vf_pvt"}},
                       "---",
                       "",
                       SevClass::info,
                       "missing_shock_count"},
                      {"VF, none yet",
                       {{"rhythm", "vf_pvt"}, {"shock_count", "0"}},
                       "action_step",
                       result(id, "shock_0"),
                       SevClass::critical,
                       "shockable_guardrail"},
                      {"VF, one",
                       {{"rhythm", "vf_pvt"}, {"shock_count", "1"}},
                       "action_step",
                       result(id, "shock_1"),
                       SevClass::critical,
                       "shockable_guardrail"},
                      {"VF, two",
                       {{"rhythm", "vf_pvt"}, {"shock_count", "2"}},
                       "action_step",
                       result(id, "shock_2_plus"),
                       SevClass::critical,
                       "shockable_guardrail"},
                      {"VF, three or more",
                       {{"rhythm", "vf_pvt"}, {"shock_count", "3_plus"}},
                       "action_step",
                       result(id, "shock_2_plus"),
                       SevClass::critical,
                       "shockable_guardrail"},
                      // A count that is not one of the options counts as no count.
                      {"unknown count",
                       {{"rhythm", "vf_pvt"}, {"shock_count", "7"}},
                       "---",
                       "",
                       SevClass::info,
                       "missing_shock_count"},
                  });
    // The count options are the texts the form stores.
    const CalculatorPtr acls = all_calculators::findDefinedCalculatorById("acls");
    // Ends the test on a null pointer, which the next check would otherwise dereference.
    ASSERT_TRUE(acls);
    // Relies on the shock count being the second field. The list comparison covers the order of
    // the options as well as their spelling, which must match the answers used in the table.
    EXPECT_EQ(acls->fields[1].options, (QList<CalcValue>{"0", "1", "2", "3_plus"}));
}

// ECG changes outrank the potassium band: "mild" with changes gives the same emergency outcome as
// "severe" without them. With a normal ECG the band decides. Even a severe band alone is not
// enough, because the ECG answer is still missing.
TEST(CalcAlgorithms, HyperkalemiaPriorities) {
    const char* id = "hyperkalemia";
    // Incomplete input has a label and SevClass::mod here, whereas acls leaves the label empty and
    // uses SevClass::info. Rows for missing answers therefore cannot be copied from one calculator
    // to another unchanged.
    checkRows(
        id,
        {
            {"nothing", {}, "---", result(id, "complete_inputs"), SevClass::mod, "missing_info"},
            {"band only",
             {{"k_level", "severe"}},
             "---",
             result(id, "complete_inputs"),
             SevClass::mod,
             "missing_info"},
            {"mild with ECG changes",
             {{"k_level", "mild"}, {"ecg_changes", "yes"}},
             "action_priorities",
             result(id, "emergency"),
             SevClass::critical,
             "emergency_guardrail"},
            {"severe, normal ECG",
             {{"k_level", "severe"}, {"ecg_changes", "no"}},
             "action_priorities",
             result(id, "emergency"),
             SevClass::critical,
             "emergency_guardrail"},
            {"moderate",
             {{"k_level", "mod"}, {"ecg_changes", "no"}},
             "action_priorities",
             result(id, "mod"),
             SevClass::high,
             "mod_guardrail"},
            {"mild",
             {{"k_level", "mild"}, {"ecg_changes", "no"}},
             "action_priorities",
             result(id, "mild"),
             SevClass::low,
             "mild_guardrail"},
        });
    // The table above compares with English texts, so it would not notice a label that ignores the
    // language. These literal strings do.
    EXPECT_EQ(str(run(id, {}, "de").label), "Pflichtangaben ergänzen");
    EXPECT_EQ(str(run(id, {}, "tr").label), "Gerekli Verileri Tamamlayın");
}

// Combinations decide. With acute onset, skin and severe GI signs give "acute" even if the
// exposure is unclear. Airway signs without skin signs also do so when the exposure is known,
// while GI signs alone then give high_risk and skin signs alone give mild. The airway row that is
// not acute stays at high_risk.
TEST(CalcAlgorithms, AnaphylaxisCriteria) {
    const char* id = "anaphylaxis";
    // The six parameters share one type, so swapped arguments would still compile and quietly test
    // a different patient. The order is onset, skin, airway, circulation, GI, exposure.
    auto answers = [](const char* onset, const char* skin, const char* resp, const char* cv,
                      const char* gi, const char* exposure) {
        return CalcValues{
            {"symptom_onset", onset}, {"skin_mucosa", skin}, {"respiratory_laryngeal", resp},
            {"cardiovascular", cv},   {"severe_gi", gi},     {"allergen_exposure", exposure}};
    };
    // Starts from a full set with acute onset, airway signs and known exposure, the same findings
    // that give "acute" in a row below. The missing_info outcome can therefore come only from the
    // answer removed next.
    CalcValues fiveOfSix = answers("acute", "yes", "yes", "no", "no", "known");
    // The removed answer was "no". A missing answer must not be read as "no", even when the other
    // five would already settle the outcome.
    fiveOfSix.remove("severe_gi");
    // The completed rows end in an empty note key: a finished plan carries no interpretation, and
    // only the incomplete row has one.
    checkRows(
        id, {
                {"one missing", fiveOfSix, "---", "", SevClass::info, "missing_info"},
                {"not acute, airway", answers("not_acute", "no", "yes", "no", "no", "none_unclear"),
                 "plan", result(id, "high_risk"), SevClass::high, ""},
                {"acute, known, airway", answers("acute", "no", "yes", "no", "no", "known"), "plan",
                 result(id, "acute"), SevClass::critical, ""},
                {"acute, skin and GI", answers("acute", "yes", "no", "no", "yes", "none_unclear"),
                 "plan", result(id, "acute"), SevClass::critical, ""},
                {"acute, likely, GI and circulation",
                 answers("acute", "no", "no", "yes", "yes", "likely"), "plan", result(id, "acute"),
                 SevClass::critical, ""},
                {"acute, skin alone", answers("acute", "yes", "no", "no", "no", "known"), "plan",
                 result(id, "mild"), SevClass::low, ""},
                {"acute, known, GI alone", answers("acute", "no", "no", "no", "yes", "known"),
                 "plan", result(id, "high_risk"), SevClass::high, ""},
            });
}

// The questions are taken in order: duration, access, then whether the seizure stopped. A "no" to
// the first ends the sequence, so the row that also gives access and continuing seizure has the
// same outcome as the row without them.
TEST(CalcAlgorithms, StatusEpilepticusSteps) {
    const char* id = "status_epilepticus";
    // The access answer picks step1_iv or step1_im. Without seizure_stopped_t1 that step stands
    // alone. "yes" appends the controlled text and lowers the severity to mod, while "no" appends
    // the refractory text and keeps it critical.
    checkRows(id,
              {
                  {"nothing", {}, "---", "", SevClass::info, "missing_initial"},
                  {"under five minutes",
                   {{"seizing_5min", "no"}},
                   "---",
                   result(id, "under_5min"),
                   SevClass::low,
                   "not_yet_se_guardrail"},
                  {"under five minutes, other answers",
                   {{"seizing_5min", "no"}, {"iv_access", "yes"}, {"seizure_stopped_t1", "no"}},
                   "---",
                   result(id, "under_5min"),
                   SevClass::low,
                   "not_yet_se_guardrail"},
                  {"no access answer",
                   {{"seizing_5min", "yes"}},
                   "---",
                   "",
                   SevClass::info,
                   "missing_access"},
                  {"IV, pending",
                   {{"seizing_5min", "yes"}, {"iv_access", "yes"}},
                   "action_step",
                   result(id, "step1_iv"),
                   SevClass::critical,
                   "ongoing_guardrail"},
                  {"IM, stopped",
                   {{"seizing_5min", "yes"}, {"iv_access", "no"}, {"seizure_stopped_t1", "yes"}},
                   "action_step",
                   then(id, "step1_im", "controlled"),
                   SevClass::mod,
                   "controlled_guardrail"},
                  {"IV, continuing",
                   {{"seizing_5min", "yes"}, {"iv_access", "yes"}, {"seizure_stopped_t1", "no"}},
                   "action_step",
                   then(id, "step1_iv", "refractory"),
                   SevClass::critical,
                   "refractory_guardrail"},
              });
}

// The severity alone is enough for the initial step, and the response after an hour only adds to
// it. A missing response and the answer "unknown" are handled alike: both give the initial step
// with the reassess_needed note.
TEST(CalcAlgorithms, AsthmaPathways) {
    const char* id = "asthma_algo";
    // The resulting severity depends on both answers. A good response gives low after mild_mod,
    // mod after severe, and still critical after life_threat. The good mild_mod row is also the
    // one whose value is action_disposition_review instead of action_step.
    checkRows(id, {
                      {"nothing", {}, "---", "", SevClass::info, "missing_sev"},
                      {"severe, pending",
                       {{"severity", "severe"}},
                       "action_step",
                       result(id, "severe_initial"),
                       SevClass::high,
                       "reassess_needed"},
                      {"mild/moderate, good",
                       {{"severity", "mild_mod"}, {"response_1h", "good"}},
                       "action_disposition_review",
                       then(id, "mild_mod_initial", "mild_mod_good"),
                       SevClass::low,
                       "disposition_guardrail"},
                      {"mild/moderate, poor",
                       {{"severity", "mild_mod"}, {"response_1h", "poor"}},
                       "action_step",
                       then(id, "mild_mod_initial", "mild_mod_poor"),
                       SevClass::high,
                       "disposition_guardrail"},
                      {"mild/moderate, unknown",
                       {{"severity", "mild_mod"}, {"response_1h", "unknown"}},
                       "action_step",
                       result(id, "mild_mod_initial"),
                       SevClass::mod,
                       "reassess_needed"},
                      {"severe, good",
                       {{"severity", "severe"}, {"response_1h", "good"}},
                       "action_step",
                       then(id, "severe_initial", "severe_good"),
                       SevClass::mod,
                       "disposition_guardrail"},
                      {"severe, poor",
                       {{"severity", "severe"}, {"response_1h", "poor"}},
                       "action_step",
                       then(id, "severe_initial", "severe_poor"),
                       SevClass::critical,
                       "disposition_guardrail"},
                      {"life-threatening, good",
                       {{"severity", "life_threat"}, {"response_1h", "good"}},
                       "action_step",
                       then(id, "life_threat_initial", "life_threat_good"),
                       SevClass::critical,
                       "disposition_guardrail"},
                      // A severity that is not one of the options counts as none.
                      {"unknown severity",
                       {{"severity", "extreme"}},
                       "---",
                       "",
                       SevClass::info,
                       "missing_sev"},
                  });
}

// The worst finding wins. Apnoea or unresponsiveness leads to the apnoea step by itself, even if
// breathing is normal. Otherwise slow breathing or reduced consciousness leads to the slow step.
// The access answer then selects the _iv or _im text.
TEST(CalcAlgorithms, OpioidToxicityByBreathingAndRoute) {
    const char* id = "opioid_toxicity";
    auto answers = [](const char* consciousness, const char* breathing, const char* iv) {
        return CalcValues{
            {"consciousness", consciousness}, {"breathing", breathing}, {"iv_access", iv}};
    };
    // The access answer is required even for an alert patient who breathes normally, although the
    // mild text has no variant by route: leaving it out gives missing_info.
    checkRows(id, {
                      {"two of three",
                       {{"consciousness", "alert"}, {"breathing", "normal"}},
                       "---",
                       "",
                       SevClass::info,
                       "missing_info"},
                      {"apnoea, IV", answers("reduced", "apnea", "yes"), "action_step",
                       result(id, "apnea_iv"), SevClass::critical, ""},
                      {"unresponsive, no IV", answers("unresponsive", "normal", "no"),
                       "action_step", result(id, "apnea_im"), SevClass::critical, ""},
                      {"slow, IV", answers("alert", "slow", "yes"), "action_step",
                       result(id, "slow_iv"), SevClass::high, ""},
                      {"drowsy, no IV", answers("reduced", "normal", "no"), "action_step",
                       result(id, "slow_im"), SevClass::high, ""},
                      {"alert, normal", answers("alert", "normal", "yes"), "action_step",
                       result(id, "mild"), SevClass::mod, ""},
                  });
}

// Suspected synthetic products or psychosis come first, then hyperemesis, then the stated
// severity. The first complete row shows this: the severity is "mild" and hyperemesis is "yes",
// yet synthetic "yes" gives the severe plan.
TEST(CalcAlgorithms, CannabisToxicityPlans) {
    const char* id = "cannabis_toxicity";
    auto answers = [](const char* severity, const char* psychosis, const char* hyperemesis,
                      const char* synthetic) {
        return CalcValues{{"severity", severity},
                          {"psychosis", psychosis},
                          {"hyperemesis", hyperemesis},
                          {"synthetic", synthetic}};
    };
    // The hyperemesis and moderate plans share the value and SevClass::mod, so the label and the
    // interpretation are what tell these two rows apart.
    checkRows(
        id,
        {
            {"nothing", {}, "---", result(id, "complete_inputs"), SevClass::mod, "missing_info"},
            {"synthetic suspected", answers("mild", "no", "yes", "yes"), "action_step",
             result(id, "severe"), SevClass::high, "severe_guardrail"},
            {"psychosis", answers("moderate", "yes", "no", "no"), "action_step",
             result(id, "severe"), SevClass::high, "severe_guardrail"},
            {"hyperemesis", answers("moderate", "no", "yes", "no"), "action_step",
             result(id, "hyperemesis"), SevClass::mod, "hyperemesis_guardrail"},
            {"moderate", answers("moderate", "no", "no", "no"), "action_step",
             result(id, "moderate"), SevClass::mod, "moderate_guardrail"},
            {"mild", answers("mild", "no", "no", "no"), "action_step", result(id, "mild"),
             SevClass::low, "mild_guardrail"},
        });
}

// Compares with a run that lacks the answer instead of naming the expected texts, so the test
// stays valid if the outcome for missing input changes.
TEST(CalcAlgorithms, AnswersThatAreNotOptionTextsCountAsMissing) {
    // The number 1 is not the option text "1", and true is no severity: both are missing.
    EXPECT_EQ(run("acls", {{"rhythm", "vf_pvt"}, {"shock_count", 1}}),
              run("acls", {{"rhythm", "vf_pvt"}}));
    // Severity is the only answer given, so ignoring it must leave the same result as an empty set
    // of answers.
    EXPECT_EQ(run("asthma_algo", {{"severity", true}}), run("asthma_algo", {}));
}

// In the acls table this rhythm has the value key action_step. Literal strings pin its wording in
// each language, English included, which the lookups by key cannot do.
TEST(CalcAlgorithms, StepTextsFollowTheLanguage) {
    const CalcValues values = {{"rhythm", "pe_asystole"}};
    EXPECT_EQ(str(run("acls", values, "de").value), "Kurzablauf");
    EXPECT_EQ(str(run("acls", values, "tr").value), "Hızlı Sıra Yardımı");
    EXPECT_EQ(str(run("acls", values, "en").value), "Quick Sequence Aid");
}

TEST(CalcAlgorithms, TextsAreCompleteInAllLanguages) {
    // The list is written by hand, so a calculator added to the tests above must be added here
    // too.
    EXPECT_EQ(calc_table_check::missingOrIncompleteCalculatorTexts(
                  {"acls", "hyperkalemia", "anaphylaxis", "status_epilepticus", "asthma_algo",
                   "opioid_toxicity", "cannabis_toxicity"}),
              QList<calc_table_check::CalculatorTextProblem>{});
}

} // namespace core_calc_calc_algorithms_test
