// Emergency treatment algorithms: acls, hyperkalemia, anaphylaxis, status_epilepticus,
// asthma_algo, opioid_toxicity, cannabis_toxicity.
//
// Each takes a few categorical answers and returns the next step of its protocol. Every text
// is looked up under calcs.<id>.results.<key>; field and option labels come from the
// translation tables as well. Incomplete input shows "---" as value.

#include "core/data/calculators/calculator_lists.h"
#include "core/data/l10n/i18n.h"

#include <optional>
#include <stdexcept>
#include <utility>

namespace {

// The value incomplete() puts in its results, kept in one place so that all protocols mark an
// unfinished form alike.
const QString kIncompleteValue = QStringLiteral("---");

// The step text calcs.<id>.results.<key> in the language of the context; the empty text for
// no key.
QString text(const char* id, const char* key, const ComputeContext& c) {
    // A null key is allowed and means "no text": several results have no label or no note. Without
    // this check a lookup would be made for a key that ends in "results.".
    if (key == nullptr) {
        return QString();
    }
    // For example, id "acls" and key "shock_1" look up calcs.acls.results.shock_1. Passing both
    // parts to one arg() call fills both places in a single pass.
    return i18n::t(QStringLiteral("calcs.%1.results.%2").arg(QLatin1String(id), QLatin1String(key)),
                   c.lang);
}

// The answer to one question: none while it is absent, none or blank. Answers are option
// texts; any other kind of value cannot be matched against the protocol and raises.
std::optional<QString> answer(const CalcValues& values, const char* key) {
    const CalcValue value = values.value(QString::fromLatin1(key));
    if (value.isAbsent() || value.isNone()) {
        return std::nullopt;
    }
    // A number given for shock_count, for instance, ends here and not in a wrong branch of the
    // protocol. The exception names the question; no function in this file catches it, so it
    // leaves the compute function.
    if (!value.isText()) {
        throw std::invalid_argument(std::string("answer is not an option text: ") + key);
    }
    // Trimming serves only the test for blank text. The answer is returned as it was given, and
    // is() later compares it exactly.
    if (value.textValue().trimmed().isEmpty()) {
        return std::nullopt;
    }
    return value.textValue();
}

// An unanswered question matches no option, so optional answers can be tested without checking
// them first. This also means that "not yes" is not the same as "no": for a missing answer both
// is(x, "yes") and is(x, "no") are false.
bool is(const std::optional<QString>& answer, const char* option) {
    return answer && *answer == QLatin1String(option);
}

// Result for a form that cannot yet give a step. Label and note are keys, and either may be null
// to leave that text empty.
CalculatorResult incomplete(const char* id, const char* label, SevClass sev, const char* note,
                            const ComputeContext& c) {
    return {kIncompleteValue, QString(), text(id, label, c), sev, text(id, note, c)};
}

// Result for a reached step. Value and note are passed as keys, but the label is finished text,
// because some protocols compose it from two entries with withAddition() before calling this.
CalculatorResult step(const char* id, const char* value, const QString& label, SevClass sev,
                      const char* note, const ComputeContext& c) {
    return {text(id, value, c), QString(), label, sev, text(id, note, c)};
}

// The first step, followed by "▶ " and the addition after an empty line when there is one.
QString withAddition(const char* id, const char* first, const char* addition,
                     const ComputeContext& c) {
    QString label = text(id, first, c);
    if (addition != nullptr) {
        label += QStringLiteral("\n\n\u25B6 ") + text(id, addition, c);
    }
    return label;
}

// Questions are required unless the caller says otherwise; only the follow-up questions of
// status_epilepticus and asthma_algo pass false. The key has to be spelled as in the answer() call
// of the matching compute function, or that function sees the question as unanswered.
CalculatorField select(const char* key, QList<CalcValue> options, bool required = true) {
    return CalculatorField::selectInput(QString::fromLatin1(key), std::move(options), required);
}

// Holds what the protocols have in common, the category and the combinable flag, so each
// definition below lists only what differs. The id given here should equal the one its compute
// function uses for text lookups.
CalculatorPtr algorithm(const char* id, const char* icon, quint32 color,
                        QList<CalculatorField> fields, ComputeFunction compute,
                        QStringList keywords) {
    return makeCalculator({
        .id = QString::fromLatin1(id),
        .category = QStringLiteral("algorithms"),
        .icon = QString::fromLatin1(icon),
        .iconColor = color,
        .combinable = true,
        .fields = std::move(fields),
        .compute = std::move(compute),
        .keywords = std::move(keywords),
    });
}

// ---- acls -----------------------------------------------------------------------------------

CalculatorResult computeAcls(const CalcValues& values, const ComputeContext& c) {
    // Rhythm is checked before the shock count because it can settle the result alone: pe_asystole
    // returns its step even when shock_count is unanswered.
    const auto rhythm = answer(values, "rhythm");
    if (!rhythm) {
        return incomplete("acls", nullptr, SevClass::info, "missing_rhythm", c);
    }
    if (*rhythm == QLatin1String("pe_asystole")) {
        return step("acls", "action_step", text("acls", "no_shock", c), SevClass::critical,
                    "nonshockable_guardrail", c);
    }
    // Reached only on the shockable path. With vf_pvt and no count the result is still incomplete,
    // but its note asks for the shock count instead of the rhythm.
    const auto shocks = answer(values, "shock_count");
    if (!shocks) {
        return incomplete("acls", nullptr, SevClass::info, "missing_shock_count", c);
    }
    // Counts of 2 and 3_plus share one text, so "3_plus" gives shock_2_plus. A count outside the
    // four options leaves the key null, which yields an empty label while the severity stays
    // critical.
    const char* label = is(shocks, "0")                           ? "shock_0"
                        : is(shocks, "1")                         ? "shock_1"
                        : is(shocks, "2") || is(shocks, "3_plus") ? "shock_2_plus"
                                                                  : nullptr;
    return step("acls", "action_step", text("acls", label, c), SevClass::critical,
                "shockable_guardrail", c);
}

// ---- hyperkalemia ---------------------------------------------------------------------------

CalculatorResult computeHyperkalemia(const CalcValues& values, const ComputeContext& c) {
    const auto band = answer(values, "k_level");
    const auto ecg = answer(values, "ecg_changes");
    // Both answers are needed even where one would decide. With ecg_changes "yes" and no potassium
    // band the result remains incomplete.
    if (!band || !ecg) {
        return incomplete("hyperkalemia", "complete_inputs", SevClass::mod, "missing_info", c);
    }
    const char* const id = "hyperkalemia";
    // ECG changes outrank the band: "mild" with "yes" gives the emergency step, just as "severe"
    // with "no" does. This test must come before the band tests, or a mild or moderate band would
    // hide the ECG finding.
    if (is(ecg, "yes") || is(band, "severe")) {
        return step(id, "action_priorities", text(id, "emergency", c), SevClass::critical,
                    "emergency_guardrail", c);
    }
    if (is(band, "mod")) {
        return step(id, "action_priorities", text(id, "mod", c), SevClass::high, "mod_guardrail",
                    c);
    }
    // What is left has no ECG changes and a band that is neither severe nor mod, which among the
    // offered options means mild.
    return step(id, "action_priorities", text(id, "mild", c), SevClass::low, "mild_guardrail", c);
}

// ---- anaphylaxis ----------------------------------------------------------------------------

CalculatorResult computeAnaphylaxis(const CalcValues& values, const ComputeContext& c) {
    const char* const id = "anaphylaxis";
    const auto onset = answer(values, "symptom_onset");
    const auto skinAnswer = answer(values, "skin_mucosa");
    const auto respAnswer = answer(values, "respiratory_laryngeal");
    const auto cvAnswer = answer(values, "cardiovascular");
    const auto giAnswer = answer(values, "severe_gi");
    const auto exposure = answer(values, "allergen_exposure");
    // All six answers must be present before any is weighed. A missing one is not taken as "no",
    // since that could lower the result without anyone having answered.
    if (!onset || !skinAnswer || !respAnswer || !cvAnswer || !giAnswer || !exposure) {
        return incomplete(id, nullptr, SevClass::info, "missing_info", c);
    }
    const bool acute = is(onset, "acute");
    const bool skin = is(skinAnswer, "yes");
    const bool resp = is(respAnswer, "yes");
    const bool cv = is(cvAnswer, "yes");
    const bool gi = is(giAnswer, "yes");
    const bool known = is(exposure, "known");
    // A known allergen also counts as exposure, so every rule that accepts "likely" accepts
    // "known" too. The rules that test known alone are the stricter ones.
    const bool exposed = known || is(exposure, "likely");
    // Number of body systems involved, from 0 to 4; each "yes" adds one.
    const int systems = int(skin) + int(resp) + int(cv) + int(gi);

    // Any one of three patterns is enough, and all need acute onset. Skin with severe_gi meets the
    // first without any exposure. Breathing with severe_gi but no skin signs needs the second: two
    // systems and an exposure that is likely or known. Circulation alone meets the third, but only
    // with a known allergen.
    const bool criteriaMet = (acute && skin && (resp || cv || gi)) ||
                             (acute && exposed && systems >= 2) || (acute && known && (resp || cv));
    // Catches serious pictures that miss the criteria. Breathing trouble with onset not_acute is
    // one; another is acute breathing trouble with severe_gi and exposure none_unclear, where two
    // systems are involved but no exposure supports them.
    const bool highConcern = resp || cv || (acute && systems >= 2) || (acute && known && gi);
    // The order matters: every case that meets the criteria also satisfies highConcern, so testing
    // highConcern first would turn each critical result into a high one.
    if (criteriaMet) {
        return step(id, "plan", text(id, "acute", c), SevClass::critical, nullptr, c);
    }
    if (highConcern) {
        return step(id, "plan", text(id, "high_risk", c), SevClass::high, nullptr, c);
    }
    // Covers, for example, acute skin signs alone, even with a known allergen, and skin with
    // severe_gi when the onset is not acute.
    return step(id, "plan", text(id, "mild", c), SevClass::low, nullptr, c);
}

// ---- status_epilepticus ---------------------------------------------------------------------

CalculatorResult computeStatusEpilepticus(const CalcValues& values, const ComputeContext& c) {
    const char* const id = "status_epilepticus";
    // The questions are taken in the order of the protocol, and each is looked at only once the
    // one before it allows going on. The note of an incomplete result thus points to the next
    // answer needed.
    const auto seizing = answer(values, "seizing_5min");
    if (!seizing) {
        return incomplete(id, nullptr, SevClass::info, "missing_initial", c);
    }
    // The answer is complete here, but the protocol does not start yet. The result therefore keeps
    // the "---" value, with a label of its own and low severity in place of a treatment step.
    if (is(seizing, "no")) {
        return incomplete(id, "under_5min", SevClass::low, "not_yet_se_guardrail", c);
    }
    const auto access = answer(values, "iv_access");
    if (!access) {
        return incomplete(id, nullptr, SevClass::info, "missing_access", c);
    }
    // The first step stays in the label whatever follows; the later answer only adds a second
    // part. Any access answer other than "yes" selects the step1_im text.
    const char* first = is(access, "yes") ? "step1_iv" : "step1_im";
    // This question is optional, so its absence does not make the result incomplete. "yes" and
    // "no" each add a part below, while "unknown" and no answer both fall through to the last
    // return.
    const auto stopped = answer(values, "seizure_stopped_t1");
    if (is(stopped, "yes")) {
        return step(id, "action_step", withAddition(id, first, "controlled", c), SevClass::mod,
                    "controlled_guardrail", c);
    }
    if (is(stopped, "no")) {
        return step(id, "action_step", withAddition(id, first, "refractory", c), SevClass::critical,
                    "refractory_guardrail", c);
    }
    // Outcome still open: the label is the first step alone. Severity is critical, as in the
    // refractory case, and drops to mod only after "yes".
    return step(id, "action_step", withAddition(id, first, nullptr, c), SevClass::critical,
                "ongoing_guardrail", c);
}

// ---- asthma_algo ----------------------------------------------------------------------------

CalculatorResult computeAsthma(const CalcValues& values, const ComputeContext& c) {
    const char* const id = "asthma_algo";
    const auto severity = answer(values, "severity");
    if (!severity) {
        return incomplete(id, nullptr, SevClass::info, "missing_sev", c);
    }
    // Optional answer. When it is missing or "unknown", both flags are false and the result shows
    // the initial treatment with a note to reassess.
    const auto response = answer(values, "response_1h");
    const bool good = is(response, "good");
    const bool poor = is(response, "poor");

    // One row of the decision table: the first text, then the added text and severity for a good
    // and for a poor response, and the severity while the response is pending. Rows are filled by
    // position, so the order of the members must match the initialisers below.
    struct Branch {
        const char* first;
        const char* good;
        SevClass goodSev;
        const char* poor;
        SevClass poorSev;
        SevClass pendingSev;
    };
    // The rows are static, so they are built once and each keeps a fixed address. The choice of
    // the value text further down relies on that address.
    static const Branch mildModerate{"mild_mod_initial", "mild_mod_good", SevClass::low,
                                     "mild_mod_poor",    SevClass::high,  SevClass::mod};
    static const Branch severe{"severe_initial", "severe_good",      SevClass::mod,
                               "severe_poor",    SevClass::critical, SevClass::high};
    static const Branch lifeThreatening{"life_threat_initial", "life_threat_good",
                                        SevClass::critical,    "life_threat_poor",
                                        SevClass::critical,    SevClass::critical};
    // Only two severities are compared by name. "life_threat" reaches the last row as the
    // remaining case, and so would an answer outside the options, which then gets the most severe
    // handling.
    const Branch& branch = is(severity, "mild_mod") ? mildModerate
                           : is(severity, "severe") ? severe
                                                    : lifeThreatening;

    // good and poor come from the same answer, so at most one is true. For severity "severe", a
    // good response adds severe_good at mod, a poor one adds severe_poor at critical, and a
    // pending one adds nothing at high.
    const char* addition = good ? branch.good : poor ? branch.poor : nullptr;
    const SevClass sev = good ? branch.goodSev : poor ? branch.poorSev : branch.pendingSev;
    const bool pending = !good && !poor;
    // Compares addresses, not contents, to learn whether the mild_mod row was chosen; branch must
    // stay a reference, since a copy would never match. Only mild_mod with a good response gets
    // the disposition text as its value.
    const char* value =
        &branch == &mildModerate && good ? "action_disposition_review" : "action_step";
    return step(id, value, withAddition(id, branch.first, addition, c), sev,
                pending ? "reassess_needed" : "disposition_guardrail", c);
}

// ---- opioid_toxicity ------------------------------------------------------------------------

CalculatorResult computeOpioidToxicity(const CalcValues& values, const ComputeContext& c) {
    const char* const id = "opioid_toxicity";
    const auto consciousness = answer(values, "consciousness");
    const auto breathing = answer(values, "breathing");
    const auto access = answer(values, "iv_access");
    // Access is needed even for the mild outcome, whose text does not depend on it. Without it the
    // result stays incomplete, whatever the other two answers say.
    if (!consciousness || !breathing || !access) {
        return incomplete(id, nullptr, SevClass::info, "missing_info", c);
    }
    const bool iv = is(access, "yes");
    // The worse of the two signs decides. Normal breathing with "unresponsive" and no IV access
    // gives apnea_im at critical severity, the same as apnea in an alert patient.
    if (is(breathing, "apnea") || is(consciousness, "unresponsive")) {
        return step(id, "action_step", text(id, iv ? "apnea_iv" : "apnea_im", c),
                    SevClass::critical, nullptr, c);
    }
    // Tested after the critical pair, so "slow" with "unresponsive" has already returned above.
    // One reduced sign is enough here as well.
    if (is(breathing, "slow") || is(consciousness, "reduced")) {
        return step(id, "action_step", text(id, iv ? "slow_iv" : "slow_im", c), SevClass::high,
                    nullptr, c);
    }
    // Remaining case: alert with normal breathing. It is still rated mod, not low, although its
    // text key is "mild".
    return step(id, "action_step", text(id, "mild", c), SevClass::mod, nullptr, c);
}

// ---- cannabis_toxicity ----------------------------------------------------------------------

CalculatorResult computeCannabisToxicity(const CalcValues& values, const ComputeContext& c) {
    const char* const id = "cannabis_toxicity";
    const auto severity = answer(values, "severity");
    const auto psychosis = answer(values, "psychosis");
    const auto hyperemesis = answer(values, "hyperemesis");
    const auto synthetic = answer(values, "synthetic");
    if (!severity || !psychosis || !hyperemesis || !synthetic) {
        return incomplete(id, "complete_inputs", SevClass::mod, "missing_info", c);
    }
    // Psychosis or a synthetic product raises the result to the severe step even when severity was
    // answered "mild". These come first so that no milder branch can hide them.
    if (is(severity, "severe") || is(psychosis, "yes") || is(synthetic, "yes")) {
        return step(id, "action_step", text(id, "severe", c), SevClass::high, "severe_guardrail",
                    c);
    }
    // Placed before the moderate test on purpose: with severity "moderate" and hyperemesis "yes"
    // both would apply, and the hyperemesis text is the one shown. The severity is mod either way,
    // so only the texts depend on this order.
    if (is(hyperemesis, "yes")) {
        return step(id, "action_step", text(id, "hyperemesis", c), SevClass::mod,
                    "hyperemesis_guardrail", c);
    }
    if (is(severity, "moderate")) {
        return step(id, "action_step", text(id, "moderate", c), SevClass::mod, "moderate_guardrail",
                    c);
    }
    // Reached when severity is "mild" and the three yes/no questions are all answered "no".
    return step(id, "action_step", text(id, "mild", c), SevClass::low, "mild_guardrail", c);
}

// ---- definitions ----------------------------------------------------------------------------

CalculatorPtr acls() {
    // The option texts are also the values the compute function compares with, so renaming one
    // means changing both places. The displayed labels come from the translations and can change
    // freely.
    return algorithm("acls", "monitor_heart", 0xFFC0392B,
                     {select("rhythm", {"vf_pvt", "pe_asystole"}),
                      select("shock_count", {"0", "1", "2", "3_plus"})},
                     {computeAcls},
                     {"kardiyopulmoner resüsitasyon", "KPR", "CPR", "kardiyak arrest",
                      "advanced cardiac life", "kalp durması", "Reanimation", "Herzstillstand",
                      "erweiterte Lebensrettung", "kalp masajı"});
}

// "mild" is not compared by name in the compute function, which treats it as the case left after
// "severe" and "mod". A new band added here would get the mild step until it has a test of its
// own.
CalculatorPtr hyperkalemia() {
    return algorithm(
        "hyperkalemia", "water_drop", 0xFFD35400,
        {select("k_level", {"mild", "mod", "severe"}), select("ecg_changes", {"yes", "no"})},
        {computeHyperkalemia},
        {"potasyum", "potassium", "kalium", "t sivrileşmesi", "peaked t", "t wave", "t dalgası",
         "ekg", "ecg", "hiperkalemi", "hyperkalemia", "Hyperkaliämie", "Kalium", "T-Wellen-Zacken",
         "yüksek potasyum"});
}

// "not_acute" and "none_unclear" take effect only by failing to match: onset counts as acute only
// for "acute", and exposure only for "likely" or "known".
CalculatorPtr anaphylaxis() {
    return algorithm("anaphylaxis", "personal_injury", 0xFF8E44AD,
                     {select("symptom_onset", {"acute", "not_acute"}),
                      select("skin_mucosa", {"yes", "no"}),
                      select("respiratory_laryngeal", {"yes", "no"}),
                      select("cardiovascular", {"yes", "no"}), select("severe_gi", {"yes", "no"}),
                      select("allergen_exposure", {"none_unclear", "likely", "known"})},
                     {computeAnaphylaxis},
                     {"anafilaksi", "alerji", "adrenalin", "epinefrin", "alerjik reaksiyon",
                      "allergy", "Anaphylaxie", "Allergie", "Epinephrin", "alerjik şok"});
}

// The follow-up on whether the seizure stopped is not required, so the first step can be shown
// while treatment is under way.
CalculatorPtr statusEpilepticus() {
    return algorithm("status_epilepticus", "bolt", 0xFF8E44AD,
                     {select("seizing_5min", {"yes", "no"}), select("iv_access", {"yes", "no"}),
                      select("seizure_stopped_t1", {"yes", "no", "unknown"}, false)},
                     {computeStatusEpilepticus},
                     {"status epileptikus", "epilepsi", "nöbet", "seizure", "konvülsiyon", "status",
                      "Status epilepticus", "Krampfanfall", "nöbet tedavisi", "epileptik"});
}

// The response after an hour is optional, because the initial treatment has to be shown before
// that answer can exist. "unknown" lets the user choose the pending state explicitly.
CalculatorPtr asthma() {
    return algorithm("asthma_algo", "air", 0xFF2ECC71,
                     {select("severity", {"mild_mod", "severe", "life_threat"}),
                      select("response_1h", {"good", "poor", "unknown"}, false)},
                     {computeAsthma},
                     {"astım", "bronkospazm", "akut astım", "asthma attack", "bronkodilatatör",
                      "nefes darlığı", "Asthmaanfall", "Bronchospasmus", "SABA",
                      "akut astım tedavisi"});
}

// The keywords mix Turkish, English and German terms, drug names and signs, so each language's
// wording needs its own entry. They take no part in choosing the step.
CalculatorPtr opioidToxicity() {
    return algorithm(
        "opioid_toxicity", "medication_liquid", 0xFF6C3483,
        {select("consciousness", {"alert", "reduced", "unresponsive"}),
         select("breathing", {"normal", "slow", "apnea"}), select("iv_access", {"yes", "no"})},
        {computeOpioidToxicity},
        {"opioid zehirlenmesi", "morfin zehirlenmesi", "nalokson", "naloxone", "opioid overdose",
         "morphine overdose", "eroin", "heroin", "narkotik", "narcotic", "solunum depresyonu",
         "respiratory depression", "miozis", "bilinç kaybı", "opioid toxicity",
         "opioid intoxication", "Opioidvergiftung", "Naloxon", "Atemdepression"});
}

// All four questions are required, matching the check at the start of the compute function. "mild"
// is the one severity that function never names; it is simply what remains.
CalculatorPtr cannabisToxicity() {
    return algorithm("cannabis_toxicity", "spa_outlined", 0xFF27AE60,
                     {select("severity", {"mild", "moderate", "severe"}),
                      select("psychosis", {"yes", "no"}), select("hyperemesis", {"yes", "no"}),
                      select("synthetic", {"yes", "no"})},
                     {computeCannabisToxicity},
                     {"esrar zehirlenmesi", "cannabis toxicity", "marihuana", "marijuana", "THC",
                      "kannabis", "cannabis intoxication", "esrar", "marijuana intoxication",
                      "panik atak uyuşturucu", "cannabis hyperemesis", "kannabinoid",
                      "Cannabisvergiftung", "Cannabis-Intoxikation", "Marihuana"});
}

} // namespace

// In display order; a protocol is listed once its texts are complete.
const CalculatorList& algorithmCalculators() {
    // The list is built on the first call and then shared by reference. A protocol appears only if
    // its function is called here, and its place in the braces is its place on screen.
    static const CalculatorList list = {
        acls(),   hyperkalemia(),   anaphylaxis(),     statusEpilepticus(),
        asthma(), opioidToxicity(), cannabisToxicity()};
    return list;
}
