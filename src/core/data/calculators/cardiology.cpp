// Cardiology: cha2ds2va, hasbled, heart, timi, map, qtc, addrs, ascvd, duke, sgarbossa.
//
// Result texts are written here in three languages (Turkish for "tr", German for "de", English
// for any other code); field and option labels come from the translation tables.

#include "core/data/calculators/calculator_lists.h"
#include "core/models/calc_values.h"
#include "core/text/number_text.h"
#include "core/text/texts.h"

#include <cmath>
#include <optional>
#include <stdexcept>

namespace {

using calc_result::finite;
using calc_result::fixed;
using calc_values::b;
using calc_values::hasValues;
using calc_values::n;
using calc_values::reviewedCount;

// Picks the one text that matches the language of the context. The language is read when a result
// is computed, so a finished result keeps the language it was built with and must be computed
// again after a language change. The text sets passed in use designated initializers, which C++
// accepts only in declaration order, so new entries must also be written en, tr, de.
QString s(const ComputeContext& context, const Texts& texts) {
    return texts.in(context.lang);
}

// A criterion of the risk scores counts when it is true or the text "true"; unlike b(), the
// number 1 does not count.
bool ticked(const CalcValues& values, const QString& key) {
    // The type is tested before the typed getter is used, so a number or an unanswered key falls
    // through both halves and gives false. The text comparison is case-sensitive: "True" or "1" as
    // text stays unticked.
    const CalcValue value = values.value(key);
    return (value.isBool() && value.boolValue()) ||
           (value.isText() && value.textValue() == QLatin1String("true"));
}

// Adds one per ticked key, whatever weight the criterion has, so callers with heavier items add
// those separately, as computeCha2ds2va does for stroke and age. An unanswered key adds 0 just
// like an unticked one. The count therefore can't tell "no" from "not asked", which is why callers
// pass it through guard() before they interpret it. A key listed twice would count twice.
int tickedCount(const CalcValues& values, const QStringList& keys) {
    int count = 0;
    for (const QString& key : keys) {
        count += ticked(values, key) ? 1 : 0;
    }
    return count;
}

// Unit text shared by guard() and the point scores that call it. The Sgarbossa result uses its own
// shorter unit and the Duke result has none, so a change here does not reach those two.
QString points(const ComputeContext& c) {
    return s(c, {.en = "points", .tr = "puan", .de = "Punkte"});
}

// Title that guard() gives to an empty form. Duke and Sgarbossa build their own prompt with a
// shorter title, so they are not affected by a change here.
QString evaluateAllCriteria(const ComputeContext& c) {
    return s(c, {.en = "Evaluate All Criteria",
                 .tr = "Tüm Kriterleri Değerlendir",
                 .de = "Alle Kriterien prüfen"});
}

// Title for a form that has been started but not finished. Besides guard(), computeDuke and
// computeSgarbossa use it directly for their own review requests.
QString reviewAllCriteria(const ComputeContext& c) {
    return s(c, {.en = "Review All Criteria",
                 .tr = "Tüm Kriterleri Gözden Geçir",
                 .de = "Alle Kriterien überprüfen"});
}

// This label and the two after it are shared by several scores. Low and high also serve the ASCVD
// bands, so new wording here changes results well beyond one calculator. ADD-RS has separate
// labels because its texts carry a percentage.
QString lowRisk(const ComputeContext& c) {
    return s(c, {.en = "Low Risk", .tr = "Düşük Risk", .de = "Niedriges Risiko"});
}
QString moderateRisk(const ComputeContext& c) {
    return s(c, {.en = "Moderate Risk", .tr = "Orta Risk", .de = "Moderates Risiko"});
}
QString highRisk(const ComputeContext& c) {
    return s(c, {.en = "High Risk", .tr = "Yüksek Risk", .de = "Hohes Risiko"});
}

// Short form for the calculators that need typed numbers: MAP, QTc and ASCVD. The title comes from
// the shared label for the language and the caller adds just the note that names its inputs. HEART
// calls missingInput itself because it passes further arguments.
CalculatorResult missing(const ComputeContext& c, const QString& note) {
    return calc_result::missingInput(calc_result::completeRequiredInputsLabel(c.lang), note);
}

// The shared guards of the criterion scores: the prompt of an untouched form, then the review
// request while some criteria are missing and the partial score is below the alarm level.
struct CriterionGuard {
    // Held by reference and not copied, so the list must outlive the guard. The callers here pass
    // the key lists at namespace level, which live as long as the program. The size of this list
    // is also the number of criteria that have to be reviewed.
    const QStringList& keys;
    // Score from which a partly filled form may be interpreted. The callers set it to the start of
    // their highest band: 2 for CHA₂DS₂-VA, 3 for HAS-BLED, 5 for TIMI and 2 for ADD-RS. Points
    // are never negative, so answers still open cannot move such a score into a lower band. If a
    // band limit changes, this number has to change with it.
    int alarmLevel;
    QString untouched;
    QString incomplete;
};

// Callers compute the score first, then call this before choosing a band. A returned result is
// final and must be passed on unchanged; an empty optional means the score may be interpreted.
// Afterwards, a score below the alarm level is known to come from a fully reviewed form, while a
// score at or above it may still have open criteria.
std::optional<CalculatorResult> guard(const CalcValues& values, int score, const CriterionGuard& g,
                                      const ComputeContext& c) {
    // Tested first because an empty form also has too few reviewed criteria and a score of 0. In
    // the other order it would get the review request with a "0" shown as its score, instead of
    // the prompt that carries no score.
    if (values.isEmpty()) {
        return calc_result::prompt(points(c), evaluateAllCriteria(c), g.untouched, SevClass::low);
    }
    // Both conditions are needed. Without the score test, a patient who already reaches the top
    // band would be held back until the last box is answered. Without the count test, a low
    // partial score would be read as low risk. With a CHA₂DS₂-VA of 1 and open criteria the
    // request is shown, but stroke alone gives 2, which is not below 2, and passes.
    if (reviewedCount(values, g.keys) < g.keys.size() && score < g.alarmLevel) {
        return calc_result::incompleteReview(QString::number(score), points(c),
                                             reviewAllCriteria(c), g.incomplete, SevClass::mod);
    }
    return std::nullopt;
}

// The points given here belong to the form field. The compute functions do not read them back but
// carry their own weights, so a weight has to be changed in both places. Keys and groups are read
// as Latin-1, which is right for the ASCII names used here; other characters would be garbled.
CalculatorField checkbox(const char* key, double pts, const char* group = "") {
    return CalculatorField::checkboxInput(QString::fromLatin1(key), pts, false,
                                          QString::fromLatin1(group));
}

// The limits are handed to the field and nowhere else. The compute functions do not check them
// again, so a calculation that breaks on some value has to test for it itself, as computeQtc does
// for a heart rate of 0 although its field starts at 20.
CalculatorField numberField(const char* key, double min, double max, double step) {
    return CalculatorField::numberInput(QString::fromLatin1(key), min, max, step);
}

// ---- cha2ds2va ------------------------------------------------------------------------------

const QStringList kChaKeys = {"chf", "htn", "age75", "dm", "stroke", "vascular", "age6574"};

// Sums weighted criteria, lets guard() stop empty and unfinished forms, then maps the score to one
// of three recommendations: 0, 1, or 2 and more. The possible range is 0 to 8: four single points,
// 2 for stroke and at most 2 for age.
CalculatorResult computeCha2ds2va(const CalcValues& values, const ComputeContext& c) {
    // The age bands exclude each other, so the older one is tested first and wins. If both boxes
    // are ticked the term is 2, not 3. The form puts both boxes in one group, but the calculation
    // does not depend on that.
    const int ageTerm = ticked(values, "age75") ? 2 : ticked(values, "age6574") ? 1 : 0;
    // Stroke and age are left out of the counted list because they do not weigh one point each;
    // adding them to it would count them twice. Example: heart failure, stroke and age 75 give 1 +
    // 2 + 2 = 5.
    const int score = tickedCount(values, {"chf", "htn", "dm", "vascular"}) +
                      (ticked(values, "stroke") ? 2 : 0) + ageTerm;
    // The alarm level of 2 equals the lowest score of the "Recommend OAC" band at the end of this
    // function. Scores of 0 and 1 are thus given a meaning only when the whole key list has been
    // reviewed.
    const CriterionGuard g{
        kChaKeys, 2,
        s(c,
          {.en = "An untouched form must not be treated as CHA₂DS₂-VA 0 or as “no routine OAC.” "
                 "Review "
                 "heart failure, hypertension, diabetes, prior stroke/TIA/TE, vascular disease, "
                 "and the "
                 "correct age band first.",
           .tr =
               "Boş bırakılmış bir form CHA₂DS₂-VA 0 veya “rutin OAK yok” olarak "
               "yorumlanmamalıdır. "
               "Önce kalp yetersizliği, hipertansiyon, diyabet, geçirilmiş inme/TİA/tromboemboli, "
               "vasküler hastalık ve doğru yaş grubunu değerlendirin.",
           .de =
               "Ein unberührtes Formular darf nicht als CHA₂DS₂-VA 0 oder als „keine Routine-OAK“ "
               "gewertet werden. Prüfen Sie zuerst Herzinsuffizienz, Hypertonie, Diabetes, "
               "frühere(n) "
               "Schlaganfall/TIA/Thromboembolie, Gefäßerkrankung und die richtige Altersgruppe."}),
        s(c,
          {.en = "Missing positive stroke-risk factors can falsely lower this score. Explicitly "
                 "review "
                 "every criterion before treating a score of 0 or 1 as “no routine OAC” or as a "
                 "lower-risk result.",
           .tr =
               "Eksik bırakılan pozitif inme risk faktörleri bu skoru yanlışlıkla düşürebilir. 0 "
               "veya "
               "1 puanı “rutin OAK yok” ya da daha düşük risk olarak yorumlamadan önce her kriteri "
               "tek tek değerlendirin.",
           .de = "Fehlende positive Schlaganfall-Risikofaktoren können diesen Score fälschlich "
                 "senken. "
                 "Prüfen Sie jedes Kriterium ausdrücklich, bevor Sie einen Score von 0 oder 1 als "
                 "„keine "
                 "Routine-OAK“ oder als niedrigeres Risiko werten."})};
    // Must stay ahead of the bands. An empty form has a score of 0 and would otherwise be reported
    // as "No Routine OAC".
    if (auto r = guard(values, score, g, c)) {
        return *r;
    }
    const QString value = QString::number(score);
    // A zero that gets here is a real one: guard() has already returned for an empty form and for
    // one with open criteria, so all seven were reviewed and none was ticked.
    if (score == 0) {
        return {
            value, points(c),
            s(c, {.en = "No Routine OAC", .tr = "Rutin OAK Yok", .de = "Keine Routine-OAK"}),
            SevClass::low,
            s(c,
              {.en = "ESC 2024: a CHA₂DS₂-VA score of 0 does not support routine oral "
                     "anticoagulation unless another indication exists. Reassess as risk factors "
                     "change.",
               .tr =
                   "ESC 2024: CHA₂DS₂-VA skorunun 0 olması, başka bir endikasyon yoksa rutin oral "
                   "antikoagülasyonu desteklemez. Risk faktörleri değiştikçe yeniden "
                   "değerlendirin.",
               .de = "ESC 2024: Ein CHA₂DS₂-VA-Score von 0 spricht nicht für eine routinemäßige "
                     "orale "
                     "Antikoagulation, sofern keine andere Indikation besteht. Bei Änderung der "
                     "Risikofaktoren neu beurteilen."})};
    }
    if (score == 1) {
        return {
            value, points(c), s(c, {.en = "Consider OAC", .tr = "OAK Düşün", .de = "OAK erwägen"}),
            SevClass::mod,
            s(c,
              {.en = "ESC 2024: score 1 means oral anticoagulation should be considered after "
                     "individualized stroke/bleeding review and shared decision-making. Address "
                     "modifiable bleeding risk factors.",
               .tr = "ESC 2024: 1 puan, bireysel inme/kanama değerlendirmesi ve ortak karar verme "
                     "sonrasında oral antikoagülasyonun düşünülmesi gerektiği anlamına gelir. "
                     "Değiştirilebilir kanama risk faktörlerini ele alın.",
               .de = "ESC 2024: Bei einem Score von 1 sollte eine orale Antikoagulation nach "
                     "individueller Abwägung von Schlaganfall- und Blutungsrisiko und gemeinsamer "
                     "Entscheidungsfindung erwogen werden. Beeinflussbare Blutungsrisikofaktoren "
                     "angehen."})};
    }
    // Everything from 2 upwards ends here, including forms with open criteria. Further ticks could
    // raise the number shown but not change this recommendation.
    return {
        value, points(c), s(c, {.en = "Recommend OAC", .tr = "OAK Öner", .de = "OAK empfohlen"}),
        SevClass::high,
        s(c,
          {.en = "ESC 2024: score ≥2 means oral anticoagulation is recommended unless "
                 "contraindicated. Assess bleeding risk to reduce modifiable hazards, not to "
                 "automatically withhold therapy.",
           .tr = "ESC 2024: ≥2 puan, kontrendikasyon yoksa oral antikoagülasyonun önerildiği "
                 "anlamına gelir. Kanama riskini tedaviyi otomatik olarak esirgemek için değil, "
                 "değiştirilebilir tehlikeleri azaltmak için değerlendirin.",
           .de = "ESC 2024: Ein Score ≥2 bedeutet, dass eine orale Antikoagulation empfohlen wird, "
                 "sofern keine Kontraindikation besteht. Das Blutungsrisiko dient dazu, "
                 "beeinflussbare Gefahren zu verringern, nicht dazu, die Therapie automatisch "
                 "vorzuenthalten."})};
}

// ---- hasbled --------------------------------------------------------------------------------

const QStringList kHasbledKeys = {"htn",        "renal",   "liver", "stroke_hx", "bleeding",
                                  "labile_inr", "elderly", "drugs", "alcohol"};

// Nine items of one point each, so the score runs from 0 to 9. The same key list feeds the count,
// the guard and the checkboxes of the form, so an item added to the list appears in all three,
// while the texts and band limits have to be adapted by hand.
CalculatorResult computeHasbled(const CalcValues& values, const ComputeContext& c) {
    const int score = tickedCount(values, kHasbledKeys);
    // The alarm level of 3 is the start of the high-risk band. Three ticked items are reported at
    // once, even with six still open, while two ticked items with anything open lead to the review
    // request and not to "Moderate Risk".
    const CriterionGuard g{
        kHasbledKeys, 3,
        s(c,
          {.en =
               "An untouched form must not be treated as a low HAS-BLED result. Review blood "
               "pressure, renal/hepatic disease, bleeding history, labile INR, drugs, and alcohol "
               "exposure item by item.",
           .tr =
               "Boş bırakılmış bir form düşük HAS-BLED sonucu olarak yorumlanmamalıdır. Kan "
               "basıncı, "
               "böbrek/karaciğer hastalığı, kanama öyküsü, labil INR, ilaçlar ve alkol kullanımını "
               "madde madde değerlendirin.",
           .de = "Ein unberührtes Formular darf nicht als niedriges HAS-BLED-Ergebnis gewertet "
                 "werden. "
                 "Prüfen Sie Blutdruck, Nieren- und Lebererkrankung, Blutungsanamnese, labile INR, "
                 "Medikamente und Alkoholkonsum Punkt für Punkt."}),
        s(c,
          {.en =
               "Missing positive bleeding-risk items can falsely lower HAS-BLED. Explicitly review "
               "every criterion before calling this a low- or moderate-risk result.",
           .tr = "Eksik bırakılan pozitif kanama risk maddeleri HAS-BLED skorunu yanlışlıkla "
                 "düşürebilir. Bunu düşük veya orta riskli bir sonuç olarak yorumlamadan önce her "
                 "kriteri tek tek değerlendirin.",
           .de = "Fehlende positive Blutungsrisiko-Kriterien können HAS-BLED fälschlich senken. "
                 "Prüfen "
                 "Sie jedes Kriterium ausdrücklich, bevor Sie dies als niedriges oder moderates "
                 "Risiko "
                 "werten."})};
    if (auto r = guard(values, score, g, c)) {
        return *r;
    }
    const QString value = QString::number(score);
    // Bands are 0 to 1, exactly 2, and 3 or more. The first two are reached only with all nine
    // items reviewed, because both lie below the alarm level.
    if (score <= 1) {
        return {
            value, points(c), lowRisk(c), SevClass::low,
            s(c,
              {.en = "HAS-BLED does not suggest high bleeding risk here, but this is not a "
                     "guarantee of safety. Continue periodic reassessment and management of "
                     "reversible risk factors.",
               .tr = "HAS-BLED burada yüksek kanama riski düşündürmüyor, ancak bu bir güvenlik "
                     "garantisi değildir. Düzenli yeniden değerlendirmeyi ve geri döndürülebilir "
                     "risk faktörlerinin yönetimini sürdürün.",
               .de = "HAS-BLED weist hier nicht auf ein hohes Blutungsrisiko hin, garantiert aber "
                     "keine Sicherheit. Setzen Sie die regelmäßige Neubewertung und die Behandlung "
                     "reversibler Risikofaktoren fort."})};
    }
    if (score == 2) {
        return {
            value, points(c), moderateRisk(c), SevClass::mod,
            s(c,
              {.en = "Bleeding risk is increased, but this score does not determine therapy by "
                     "itself. Review drug interactions, blood pressure, and other reversible risk "
                     "factors.",
               .tr =
                   "Kanama riski artmıştır, ancak bu skor tek başına tedaviyi belirlemez. İlaç "
                   "etkileşimlerini, kan basıncını ve diğer geri döndürülebilir risk faktörlerini "
                   "gözden geçirin.",
               .de = "Das Blutungsrisiko ist erhöht, doch dieser Score allein bestimmt nicht die "
                     "Therapie. Überprüfen Sie Arzneimittelwechselwirkungen, Blutdruck und andere "
                     "reversible Risikofaktoren."})};
    }
    return {
        value, points(c), highRisk(c), SevClass::high,
        s(c,
          {.en =
               "High bleeding risk — intensify follow-up and correct modifiable risk factors. A "
               "HAS-BLED score alone should not be used to withhold or stop oral anticoagulation.",
           .tr = "Yüksek kanama riski — izlemi yoğunlaştırın ve değiştirilebilir risk faktörlerini "
                 "düzeltin. HAS-BLED skoru tek başına oral antikoagülasyonu esirgemek veya kesmek "
                 "için kullanılmamalıdır.",
           .de = "Hohes Blutungsrisiko — Nachsorge intensivieren und beeinflussbare Risikofaktoren "
                 "korrigieren. Ein HAS-BLED-Score allein sollte nicht dazu dienen, eine orale "
                 "Antikoagulation vorzuenthalten oder abzusetzen."})};
}

// ---- heart ----------------------------------------------------------------------------------

const QStringList kHeartKeys = {"history", "ecg", "age", "risk", "troponin"};

// Serves two callers: computeHeart returns it when an answer is absent, and the definition list
// registers it as the calculator's incomplete result. It has to keep the signature of a compute
// function for that, which is why it accepts values it does not use.
CalculatorResult heartIncomplete(const CalcValues&, const ComputeContext& c) {
    return calc_result::missingInput(
        s(c, {.en = "Complete Required Inputs",
              .tr = "Gerekli Verileri Tamamlayın",
              .de = "Pflichtangaben vervollständigen"}),
        s(c,
          {.en =
               "Do not interpret HEART until history, ECG, age, risk factors, and troponin are all "
               "entered. Missing data can create a false low-risk impression; serial hs-troponin, "
               "repeat ECGs, and a structured chest pain pathway remain essential.",
           .tr = "Öykü, EKG, yaş, risk faktörleri ve troponinin tümü girilmeden HEART skorunu "
                 "yorumlamayın. Eksik veriler yanlış bir düşük risk izlenimi yaratabilir; seri "
                 "hs-troponin, tekrarlanan EKG'ler ve yapılandırılmış bir göğüs ağrısı yolağı "
                 "vazgeçilmezdir.",
           .de = "Interpretieren Sie HEART erst, wenn Anamnese, EKG, Alter, Risikofaktoren und "
                 "Troponin "
                 "vollständig eingegeben sind. Fehlende Daten können ein falsch niedriges Risiko "
                 "vortäuschen; serielle hs-Troponin-Bestimmungen, wiederholte EKGs und ein "
                 "strukturierter "
                 "Brustschmerz-Pfad bleiben unverzichtbar."}),
        QString(), SevClass::info);
}

CalculatorResult computeHeart(const CalcValues& values, const ComputeContext& c) {
    // All five answers are checked before anything is added up. The test is for presence and not
    // for the value, because 0 is a valid choice that must count as answered. There is no alarm
    // level here: four answers of 2 already make 8, in the high band, yet without the fifth the
    // result stays incomplete.
    for (const QString& key : kHeartKeys) {
        const CalcValue value = values.value(key);
        if (value.isAbsent() || value.isNone()) {
            return heartIncomplete(values, c);
        }
    }
    // Each answer is reduced to a whole number before it is added, and the sum goes through
    // checkedAdd rather than a plain plus. The form offers 0, 1 or 2 per item, so the sum lies
    // between 0 and 10. Example: 2 + 1 + 1 + 2 + 0 = 6, the top of the moderate band. The sum is
    // not limited here; its range depends on the choices in heartFields.
    std::int64_t score = 0;
    for (const QString& key : kHeartKeys) {
        score = number_text::checkedAdd(score, number_text::truncateToInteger(n(values, key)));
    }
    // First part of a sentence that each band completes with its own percentage and advice. The
    // advice texts begin with a full stop for that reason, so the pieces join as "…estimate:
    // 12–16.6%. Intermediate-risk patients…". The percentages stand outside the translations and
    // are the same in every language.
    const QString lead =
        s(c, {.en = "Historical derivation-cohort 6-week MACE estimate: ",
              .tr = "Tarihsel türetim kohortunda bildirilen 6 haftalık majör kardiyak "
                    "olay riski: ",
              .de = "Historische 6-Wochen-MACE-Schätzung aus der Ableitungskohorte: "});
    const QString value = number_text::plainInteger(score);
    // Bands are up to 3, 4 to 6, and 7 or more. Each test relies on the previous one having
    // returned, so their order cannot be changed without adding lower limits.
    if (score <= 3) {
        return {
            value, points(c), lowRisk(c), SevClass::low,
            lead + QStringLiteral("0.9–1.7%") +
                s(c,
                  {.en = ". Even when low risk, the score is not a stand-alone discharge tool; "
                         "interpret it with serial hs-troponin, ECGs, and a structured chest pain "
                         "pathway. If those assessments also remain low risk, no urgent additional "
                         "cardiac testing may be needed.",
                   .tr = ". Düşük riskte bile skor tek başına bir taburcu aracı değildir; seri "
                         "hs-troponin, EKG'ler ve yapılandırılmış bir göğüs ağrısı yolağı ile "
                         "birlikte yorumlayın. Bu değerlendirmeler de düşük riskli kalırsa acil ek "
                         "kardiyak test gerekmeyebilir.",
                   .de =
                       ". Auch bei niedrigem Risiko ist der Score kein alleiniges "
                       "Entlassungsinstrument; interpretieren Sie ihn zusammen mit seriellem "
                       "hs-Troponin, EKGs und einem strukturierten Brustschmerz-Pfad. Bleiben auch "
                       "diese Befunde im niedrigen Risikobereich, ist möglicherweise keine "
                       "dringende weitere kardiale Diagnostik nötig."})};
    }
    if (score <= 6) {
        return {
            value, points(c), moderateRisk(c), SevClass::mod,
            lead + QStringLiteral("12–16.6%") +
                s(c,
                  {.en =
                       ". Intermediate-risk patients usually need observation, serial hs-troponin "
                       "plus ECG, and a structured clinical pathway; do not act on the score "
                       "alone.",
                   .tr = ". Orta riskli hastalar genellikle gözlem, seri hs-troponin ve EKG ile "
                         "yapılandırılmış bir klinik yolak gerektirir; yalnızca skora göre karar "
                         "vermeyin.",
                   .de = ". Patienten mit mittlerem Risiko benötigen in der Regel Beobachtung, "
                         "serielles hs-Troponin mit EKG und einen strukturierten klinischen Pfad; "
                         "handeln Sie nicht allein aufgrund des Scores."})};
    }
    return {
        value, points(c), highRisk(c), SevClass::high,
        lead + QStringLiteral("50–65%") +
            s(c,
              {.en = ". This high-risk profile warrants further ACS evaluation; decisions about "
                     "invasive strategy should also integrate the overall clinical picture, ECG "
                     "findings, and troponin results.",
               .tr = ". Bu yüksek riskli profil ileri AKS değerlendirmesi gerektirir; invaziv "
                     "strateji "
                     "kararlarında genel klinik tablo, EKG bulguları ve troponin sonuçları da "
                     "birlikte değerlendirilmelidir.",
               .de =
                   ". Dieses Hochrisikoprofil erfordert eine weitere ACS-Abklärung; Entscheidungen "
                   "über eine invasive Strategie sollten zudem das klinische Gesamtbild, die "
                   "EKG-Befunde und die Troponinwerte einbeziehen."})};
}

// ---- timi -----------------------------------------------------------------------------------

const QStringList kTimiKeys = {"age65", "cad_risk3", "st_changes", "cardiac_mrk",
                               "cad50", "asa7days",  "angina2x"};

// Seven items of one point each. After the guard, the score is used twice: as the index of the
// event rate and to choose the band whose advice follows that rate.
CalculatorResult computeTimi(const CalcValues& values, const ComputeContext& c) {
    const int score = tickedCount(values, kTimiKeys);
    // The alarm level of 5 matches the start of the high band, so scores up to 4 are interpreted
    // only after all seven items have been reviewed.
    const CriterionGuard g{
        kTimiKeys, 5,
        s(c,
          {.en = "An untouched form must not be treated as TIMI 0 or as a low-risk result. Do not "
                 "use "
                 "the score until all 7 TIMI items are reviewed.",
           .tr = "Boş bırakılmış bir form TIMI 0 veya düşük riskli bir sonuç olarak "
                 "yorumlanmamalıdır. "
                 "7 TIMI maddesinin tümü değerlendirilene kadar skoru kullanmayın.",
           .de =
               "Ein unberührtes Formular darf nicht als TIMI 0 oder als niedriges Risiko gewertet "
               "werden. Verwenden Sie den Score erst, wenn alle 7 TIMI-Kriterien geprüft sind."}),
        s(c,
          {.en = "Missing positive TIMI items can falsely lower the score. Explicitly review all 7 "
                 "criteria before calling this low or intermediate risk.",
           .tr = "Eksik bırakılan pozitif TIMI maddeleri skoru yanlışlıkla düşürebilir. Bunu düşük "
                 "veya "
                 "orta risk olarak adlandırmadan önce 7 kriterin tümünü tek tek değerlendirin.",
           .de =
               "Fehlende positive TIMI-Kriterien können den Score fälschlich senken. Prüfen Sie "
               "alle 7 "
               "Kriterien ausdrücklich, bevor Sie von niedrigem oder mittlerem Risiko sprechen."})};
    if (auto r = guard(values, score, g, c)) {
        return *r;
    }
    // The position in the table is the score, from 0 to 7. Scores 0 and 1 share one rate, as do 6
    // and 7, and the repeated entries are what keeps the index equal to the score. Removing a
    // duplicate would shift the rates after it. Example: three ticked items select "13.2%".
    static const char* const rates[] = {"4.7%",  "4.7%",  "8.3%",  "13.2%",
                                        "19.9%", "26.2%", "40.9%", "40.9%"};
    // The advice texts below continue this sentence. The index is capped at 7, the last entry.
    // Seven keys cannot exceed it, but the cap prevents a read past the table if the key list
    // grows before the table does. With five items ticked and two open, the rate shown is the one
    // for 5, "26.2%".
    const QString lead = s(c, {.en = "14-day death/MI/revascularization risk: ",
                               .tr = "14 günlük ölüm/MI/revaskülarizasyon riski: ",
                               .de = "14-Tage-Risiko für Tod/MI/Revaskularisierung: "}) +
                         QString::fromLatin1(rates[score > 7 ? 7 : score]);
    const QString value = QString::number(score);
    // Low covers 0 to 2, the next test takes 3 and 4, and 5 or more falls through to the final
    // return. The limits have to stay in step with the alarm level given to the guard.
    if (score <= 2) {
        return {
            value, points(c), lowRisk(c), SevClass::low,
            lead +
                s(c,
                  {.en = ". A low TIMI score is not a stand-alone ED discharge or ACS rule-out "
                         "tool; interpret it alongside serial hs-troponins, repeat ECGs, and a "
                         "structured ACS pathway.",
                   .tr = ". Düşük TIMI skoru tek başına bir acil servisten taburcu veya AKS "
                         "dışlama aracı değildir; seri hs-troponin, tekrarlanan EKG'ler ve "
                         "yapılandırılmış bir AKS yolağı ile birlikte yorumlayın.",
                   .de = ". Ein niedriger TIMI-Score ist kein alleiniges Instrument für die "
                         "Entlassung aus der Notaufnahme oder den Ausschluss eines ACS; "
                         "interpretieren Sie ihn zusammen mit seriellem hs-Troponin, wiederholten "
                         "EKGs und einem strukturierten ACS-Pfad."})};
    }
    if (score <= 4) {
        return {
            value, points(c), moderateRisk(c), SevClass::mod,
            lead +
                s(c,
                  {.en = ". A moderate TIMI score supports closer observation with serial "
                         "biomarker/ECG reassessment; invasive strategy decisions should not be "
                         "made from the score alone.",
                   .tr = ". Orta düzey TIMI skoru, seri biyobelirteç/EKG yeniden değerlendirmesi "
                         "ile daha yakın gözlemi destekler; invaziv strateji kararları yalnızca "
                         "skora dayanarak verilmemelidir.",
                   .de = ". Ein moderater TIMI-Score spricht für eine engmaschigere Beobachtung "
                         "mit serieller Biomarker- und EKG-Kontrolle; Entscheidungen über eine "
                         "invasive Strategie sollten nicht allein anhand des Scores getroffen "
                         "werden."})};
    }
    return {
        value, points(c), highRisk(c), SevClass::high,
        lead +
            s(c,
              {.en = ". A high TIMI score supports intensive ACS evaluation and early cardiology "
                     "involvement; catheterization or other invasive strategy decisions should "
                     "still integrate symptoms, ECG, troponin, hemodynamics, and the overall "
                     "clinical picture.",
               .tr = ". Yüksek TIMI skoru yoğun AKS değerlendirmesini ve kardiyolojinin erken "
                     "dahil edilmesini destekler; kateterizasyon veya diğer invaziv strateji "
                     "kararlarında yine de semptomlar, EKG, troponin, hemodinami ve genel klinik "
                     "tablo birlikte değerlendirilmelidir.",
               .de = ". Ein hoher TIMI-Score spricht für eine intensive ACS-Abklärung und frühe "
                     "Einbindung der Kardiologie; Entscheidungen über Katheteruntersuchung oder "
                     "andere invasive Strategien sollten dennoch Symptome, EKG, Troponin, "
                     "Hämodynamik und das klinische Gesamtbild einbeziehen."})};
}

// ---- map ------------------------------------------------------------------------------------

CalculatorResult mapIncomplete(const CalcValues&, const ComputeContext& c) {
    // Registered as the incomplete result of this calculator and also returned directly by
    // computeMap, so both routes show the same note.
    return missing(
        c, s(c, {.en = "Enter both systolic and diastolic blood pressure to calculate MAP.",
                 .tr = "Ortalama arteriyel basınç hesaplamak için sistolik ve diyastolik kan "
                       "basıncını girin.",
                 .de = "Geben Sie den systolischen und diastolischen Blutdruck ein."}));
}

CalculatorResult computeMap(const CalcValues& values, const ComputeContext& c) {
    if (!hasValues(values, {"sbp", "dbp"})) {
        return mapIncomplete(values, c);
    }
    // Diastolic pressure counts twice and systolic once. Example: 120 over 80 gives (120 + 160) /
    // 3 = 93.3, shown as 93 and labelled Normal. The outcome goes through finite() so that an
    // overflow or an undefined number is not labelled by the comparisons below.
    const double map = finite((n(values, "sbp") + 2.0 * n(values, "dbp")) / 3.0);
    QString label;
    // Declared without a value, so every branch below has to set it together with the label. A new
    // band that forgets one of them would leave the severity undefined.
    SevClass sev;
    // The limits are compared with the unrounded mean. Exactly 60 is Low, exactly 70 and exactly
    // 100 are Normal, and anything above 100 is High. The test for 60 must come before the one for
    // 70, since values below 60 satisfy both. Both ends of the scale carry the high severity.
    if (map < 60) {
        label = s(c, {.en = "Critically Low", .tr = "Kritik Düşük", .de = "Kritisch niedrig"});
        sev = SevClass::high;
    } else if (map < 70) {
        label = s(c, {.en = "Low", .tr = "Düşük", .de = "Niedrig"});
        sev = SevClass::mod;
    } else if (map > 100) {
        label = s(c, {.en = "High", .tr = "Yüksek", .de = "Erhöht"});
        sev = SevClass::high;
    } else {
        label = QStringLiteral("Normal");
        sev = SevClass::low;
    }
    // Rounding happens here, after the band has been chosen, so it cannot move a value across a
    // limit. The target in the note is the same for all bands and does not depend on the computed
    // mean.
    return {number_text::plainInteger(number_text::roundToInteger(map)), QStringLiteral("mmHg"),
            label, sev,
            s(c, {.en = "Target MAP ≥65 mmHg (in septic shock)",
                  .tr = "Hedef OAB ≥65 mmHg (septik şokta)",
                  .de = "Ziel-MAP ≥65 mmHg (im septischen Schock)"})};
}

// ---- qtc ------------------------------------------------------------------------------------

CalculatorResult qtcIncomplete(const CalcValues&, const ComputeContext& c) {
    // Names the three entries that computeQtc requires. The formula is one of them because there
    // is no default choice; the note is used both from there and as the registered incomplete
    // result.
    return missing(c, s(c, {.en = "Enter QT, heart rate, and formula to calculate QTc.",
                            .tr = "QTc hesaplamak için QT, nabız ve formülü girin.",
                            .de = "Geben Sie QT, Herzfrequenz und Formel ein."}));
}

// Turns the heart rate into an RR interval, corrects the QT with the chosen formula and grades the
// outcome. An incomplete form gives a result with a note, whereas a zero rate is raised as an
// exception, so callers must be prepared for both.
CalculatorResult computeQtc(const CalcValues& values, const ComputeContext& c) {
    if (!hasValues(values, {"qt", "hr", "formula"})) {
        return qtcIncomplete(values, c);
    }
    const double qt = n(values, "qt");
    const double hr = n(values, "hr");
    // 60000 milliseconds per minute divided by beats per minute gives the length of one beat: 75
    // per minute gives 800 ms. The division is done before the check because a floating-point
    // division by zero yields infinity instead of stopping, which the next test then detects.
    const double rrMs = 60000.0 / hr;
    // A heart rate of 0 has no RR interval: this is invalid input, not an incomplete form, so
    // it is raised to the screen's invalid-input notice.
    if (!std::isfinite(rrMs)) {
        throw std::invalid_argument("QTc needs a heart rate other than 0");
    }
    // The correction formulas expect seconds while the note shows milliseconds, so both forms are
    // kept. At 60 beats per minute this is exactly 1 and all three formulas leave the QT
    // unchanged, which makes a handy check after an edit.
    const double rr = rrMs / 1000.0;
    const QString formula = values.value("formula").textForm();
    double qtc;
    // The formula is chosen by its stored option key, so these strings must match the options in
    // the definition list. Example with a QT of 400 and 75 beats per minute, so an RR of 0.8:
    // Bazett gives 400 / √0.8, about 447, and Fridericia gives 400 divided by the cube root of
    // 0.8, about 431.
    if (formula == QLatin1String("bazett")) {
        qtc = qt / std::sqrt(rr);
    } else if (formula == QLatin1String("fridericia")) {
        qtc = qt / std::pow(rr, 0.3333333333333333);
    } else {
        // Reached for "framingham" and for any other text that is not one of the two names above.
        // This correction is added, not divided. The factor 1000 turns its seconds into the
        // milliseconds of the QT: 400 + 154 × (1 − 0.8) is about 431. With an RR longer than one
        // second the added term is negative.
        qtc = qt + 1000.0 * 0.154 * (1.0 - rr);
    }
    // A corrected interval below zero (Framingham at a very slow rate) is not a result.
    qtc = calc_result::nonNegative(qtc);
    QString label;
    SevClass sev;
    if (qtc < 450) {
        label = s(c, {.en = "No Clear Prolongation",
                      .tr = "Belirgin Uzama Yok",
                      .de = "Keine klare Verlängerung"});
        sev = SevClass::low;
    } else if (qtc >= 500) {
        label = s(c, {.en = "Marked Prolongation (>500 ms)",
                      .tr = "Belirgin Uzama (>500 ms)",
                      .de = "Deutliche Verlängerung (>500 ms)"});
        sev = SevClass::high;
    } else {
        label = s(c, {.en = "Above Sex-Specific Limit",
                      .tr = "Cinsiyete Özgü Üst Sınır Üzerinde",
                      .de = "Über geschlechtsspezifischer Grenze"});
        sev = SevClass::mod;
    }
    // States which formula and RR interval lie behind the number, so that a value can be traced.
    // The formula appears as its stored option key, not as a translated label. The text after the
    // RR value begins with its unit, so the pieces must stay in this order.
    const QString note =
        s(c, {.en = "Formula: ", .tr = "Formül: ", .de = "Formel: "}) + formula +
        QStringLiteral(" | RR: ") + number_text::plainInteger(number_text::roundToInteger(rrMs)) +
        s(c,
          {.en =
               " ms. QTc >450 ms in men or >460 ms in women is generally prolonged; >500 ms "
               "carries "
               "higher torsades de pointes risk. Interpret any single value alongside repeat ECGs, "
               "potassium/magnesium/calcium status, bradycardia, and culprit-drug context.",
           .tr = " ms. Erkeklerde QTc >450 ms, kadınlarda >460 ms genellikle uzamış kabul edilir; "
                 ">500 ms daha yüksek torsades de pointes riski taşır. Tek bir değeri tekrarlanan "
                 "EKG'ler, potasyum/magnezyum/kalsiyum durumu, bradikardi ve sorumlu olabilecek "
                 "ilaçlarla birlikte yorumlayın.",
           .de =
               " ms. Eine QTc >450 ms bei Männern bzw. >460 ms bei Frauen gilt im Allgemeinen als "
               "verlängert; >500 ms geht mit einem höheren Risiko für Torsades de pointes einher. "
               "Interpretieren Sie jeden Einzelwert zusammen mit wiederholten EKGs, Kalium-, "
               "Magnesium- und Calciumstatus, Bradykardie und möglichen auslösenden "
               "Medikamenten."});
    // As with the mean pressure, the number is rounded only for display. The severity was decided
    // on the exact value before this point.
    return {number_text::plainInteger(number_text::roundToInteger(qtc)), QStringLiteral("ms"),
            label, sev, note};
}

// ---- addrs ----------------------------------------------------------------------------------

const QStringList kAddrsKeys = {"high_risk_condition", "chest_pain", "perfusion_deficit"};

// One point for each domain, not for each finding within it, so the score runs from 0 to 3. Scores
// 2 and 3 share the final band.
CalculatorResult computeAddrs(const CalcValues& values, const ComputeContext& c) {
    const int score = tickedCount(values, kAddrsKeys);
    // With an alarm level of 2, two positive domains are reported as high risk even if the third
    // is open, since that one could not lower the result. Zero or one positive domain needs all
    // three reviewed first.
    const CriterionGuard g{
        kAddrsKeys, 2,
        s(c,
          {.en =
               "An untouched form must not be treated as ADD-RS 0 or as low suspicion. Review the "
               "high-risk condition, pain-feature, and perfusion-deficit domains one by one.",
           .tr =
               "Boş bırakılmış bir form ADD-RS 0 veya düşük şüphe olarak yorumlanmamalıdır. Yüksek "
               "riskli durum, ağrı özelliği ve perfüzyon defisiti alanlarını tek tek "
               "değerlendirin.",
           .de = "Ein unberührtes Formular darf nicht als ADD-RS 0 oder als geringer Verdacht "
                 "gewertet "
                 "werden. Prüfen Sie die Bereiche Hochrisikozustand, Schmerzmerkmale und "
                 "Perfusionsdefizit einzeln."}),
        s(c,
          {.en = "Missing high-risk features can falsely lower ADD-RS. Explicitly review all 3 "
                 "domains "
                 "before treating a score of 0 or 1 as lower suspicion.",
           .tr =
               "Eksik bırakılan yüksek riskli özellikler ADD-RS skorunu yanlışlıkla düşürebilir. 0 "
               "veya 1 puanı daha düşük şüphe olarak yorumlamadan önce 3 alanın tümünü tek tek "
               "değerlendirin.",
           .de =
               "Fehlende Hochrisikomerkmale können ADD-RS fälschlich senken. Prüfen Sie alle 3 "
               "Bereiche ausdrücklich, bevor Sie einen Score von 0 oder 1 als geringeren Verdacht "
               "werten."})};
    if (auto r = guard(values, score, g, c)) {
        return *r;
    }
    const QString value = QString::number(score);
    // The percentage is part of the fixed label and is not calculated. This result and the one for
    // a score of 1 are reached only after the guard has confirmed a full review.
    if (score == 0) {
        return {
            value, points(c),
            s(c,
              {.en = "Low Risk (<8%)", .tr = "Düşük Risk (<8%)", .de = "Niedriges Risiko (<8%)"}),
            SevClass::low,
            s(c,
              {.en =
                   "Low pre-test probability. In carefully selected, hemodynamically stable "
                   "patients with genuinely low clinical suspicion, ADD-RS = 0 together with a "
                   "negative D-dimer can reduce the need for advanced aortic imaging. A negative "
                   "D-dimer alone does not exclude acute aortic syndrome; if suspicion persists or "
                   "the patient appears high risk, proceed to CTA/TEE/MRA.",
               .tr =
                   "Düşük test öncesi olasılık. Dikkatle seçilmiş, hemodinamik olarak stabil ve "
                   "klinik şüphesi gerçekten düşük hastalarda ADD-RS = 0 ile birlikte negatif "
                   "D-dimer ileri aort görüntüleme gereksinimini azaltabilir. Negatif D-dimer tek "
                   "başına akut aort sendromunu dışlamaz; şüphe sürüyorsa veya hasta yüksek riskli "
                   "görünüyorsa BTA/TÖE/MRA ile devam edin.",
               .de =
                   "Niedrige Vortestwahrscheinlichkeit. Bei sorgfältig ausgewählten, hämodynamisch "
                   "stabilen Patienten mit tatsächlich geringem klinischem Verdacht kann ADD-RS = "
                   "0 "
                   "zusammen mit negativen D-Dimeren den Bedarf an weiterführender "
                   "Aortenbildgebung "
                   "verringern. Negative D-Dimere allein schließen ein akutes Aortensyndrom nicht "
                   "aus; bei fortbestehendem Verdacht oder hohem Risiko CTA/TEE/MRA "
                   "durchführen."})};
    }
    if (score == 1) {
        return {
            value, points(c),
            s(c,
              {.en = "Moderate (~15%)", .tr = "Orta Risk (~15%)", .de = "Moderates Risiko (~15%)"}),
            SevClass::mod,
            s(c,
              {.en = "Intermediate clinical suspicion. D-dimer may help as an adjunct, but the "
                     "threshold for imaging should remain low; persistent moderate-to-high concern "
                     "warrants aortic imaging.",
               .tr = "Orta düzey klinik şüphe. D-dimer yardımcı olarak kullanılabilir, ancak "
                     "görüntüleme eşiği düşük tutulmalıdır; orta-yüksek düzeyde süren şüphe aort "
                     "görüntülemesini gerektirir.",
               .de =
                   "Mittlerer klinischer Verdacht. D-Dimere können ergänzend helfen, die Schwelle "
                   "zur Bildgebung sollte jedoch niedrig bleiben; bei fortbestehendem mäßigem bis "
                   "hohem Verdacht ist eine Aortenbildgebung angezeigt."})};
    }
    return {
        value, points(c),
        s(c, {.en = "High Risk (>80%)", .tr = "Yüksek Risk (>80%)", .de = "Hohes Risiko (>80%)"}),
        SevClass::high,
        s(c,
          {.en = "High clinical suspicion. Do not rely on a negative D-dimer; obtain urgent aortic "
                 "imaging and initiate concurrent anti-impulse therapy/specialist involvement as "
                 "indicated.",
           .tr =
               "Yüksek klinik şüphe. Negatif D-dimere güvenmeyin; acil aort görüntülemesi yapın ve "
               "endikasyona göre eş zamanlı anti-impuls tedavisi başlatıp uzman desteği alın.",
           .de = "Hoher klinischer Verdacht. Verlassen Sie sich nicht auf negative D-Dimere; "
                 "veranlassen Sie eine dringende Aortenbildgebung und beginnen Sie bei Indikation "
                 "gleichzeitig eine Anti-Impuls-Therapie und die Einbindung von Spezialisten."})};
}

// ---- ascvd ----------------------------------------------------------------------------------

CalculatorResult ascvdIncomplete(const CalcValues&, const ComputeContext& c) {
    // Lists the five required entries. The hypertension, diabetes and smoking boxes are not
    // mentioned because leaving them open does not block the calculation.
    return missing(
        c, s(c, {.en = "Enter age, sex, total cholesterol, HDL, and systolic blood pressure to "
                       "calculate ASCVD.",
                 .tr = "ASCVD riskini hesaplamak için yaş, cinsiyet, total kolesterol, HDL ve "
                       "sistolik kan basıncını girin.",
                 .de = "Geben Sie Alter, Geschlecht, Gesamtcholesterin, HDL und systolischen "
                       "Blutdruck ein, um das ASCVD-Risiko zu berechnen."}));
}

// Ten-year risk (0-1) by the 2013 ACC/AHA pooled cohort equations for white women and white
// men. Logarithms of zero or negative entries are not finite and end in the missing-input result.
double pooledCohortRisk(bool female, double age, double totalChol, double hdl, double sbp,
                        bool treated, bool smoker, bool diabetic) {
    // Each logarithm is checked on its own because the check on the final result would miss some
    // cases. With a systolic pressure of 0 its logarithm is minus infinity, the sum becomes minus
    // infinity, the exponential 0 and the risk a perfectly finite 0, which would look like a very
    // low risk.
    const double lnA = finite(std::log(age));
    const double lnT = finite(std::log(totalChol));
    const double lnH = finite(std::log(hdl));
    const double lnS = finite(std::log(sbp));
    // As 1 or 0, the flags switch their terms on or off inside one formula. A flag of 0 removes
    // its whole term, including the part of the smoking term that depends on age.
    const double sm = smoker ? 1.0 : 0.0;
    const double dm = diabetic ? 1.0 : 0.0;
    // These three are set together in each branch and belong together: the baseline and the mean
    // are valid only with the coefficients of the same sex. Replacing one without the others gives
    // a plausible but wrong risk.
    double sum;
    double baseline;
    double mean;
    if (female) {
        // This branch has a squared age term that the one for men lacks. Treatment does not add a
        // term but selects the coefficient for systolic pressure, 2.019 instead of 1.957. The
        // smoking term shrinks with age: at 55 it is 7.574 − 1.665 × 4.007, about 0.90.
        sum = -29.799 * lnA + 4.884 * lnA * lnA + 13.540 * lnT - 3.114 * lnA * lnT - 13.578 * lnH +
              3.149 * lnA * lnH + (treated ? 2.019 : 1.957) * lnS + sm * (7.574 - 1.665 * lnA) +
              0.661 * dm;
        baseline = 0.9665;
        mean = -29.18;
    } else {
        // Worked example: age 55, total cholesterol 213, HDL 50, systolic pressure 120, with no
        // treatment, smoking or diabetes, gives a sum of about 60.70. That is 0.48 below the mean
        // of 61.18, and the return statement turns it into a risk of about 0.054.
        sum = 12.344 * lnA + 11.853 * lnT - 2.664 * lnA * lnT - 7.99 * lnH + 1.769 * lnA * lnH +
              (treated ? 1.797 : 1.764) * lnS + sm * (7.837 - 1.795 * lnA) + 0.658 * dm;
        baseline = 0.9144;
        mean = 61.18;
    }
    // The baseline is the share without an event for someone whose sum equals the mean; the
    // exponential raises or lowers the hazard from there. If sum and mean are equal the exponent
    // is 1 and the risk is 1 − baseline, so 3.35% for women and 8.56% for men. A larger sum always
    // means a larger risk.
    return finite(1.0 - std::pow(baseline, std::exp(sum - mean)));
}

// Checks the required entries, gets a fraction from pooledCohortRisk, converts it to percent and
// picks label, severity and explanation from the same band. A fixed statement on the limits of the
// estimate follows the explanation in every case.
CalculatorResult computeAscvd(const CalcValues& values, const ComputeContext& c) {
    if (!hasValues(values, {"age", "sex", "totalChol", "hdl", "sbp"})) {
        return ascvdIncomplete(values, c);
    }
    // Only the exact option key "female" selects the equation for women; any other text is
    // calculated with the one for men. The key must therefore match the option in the definition
    // list.
    const bool female = values.value("sex").textForm() == QLatin1String("female");
    // The three boxes are optional, and one left open counts as no. The hypertension box is passed
    // as the treatment flag, so it changes the weight of the systolic pressure and does not add a
    // fixed amount. The arguments are positional with several of the same type, so a swap would
    // compile without complaint.
    const double p = finite(
        100.0 * pooledCohortRisk(female, n(values, "age"), n(values, "totalChol"), n(values, "hdl"),
                                 n(values, "sbp"), ticked(values, "hypertension"),
                                 ticked(values, "smoking"), ticked(values, "diabetes")));
    QString label;
    SevClass sev;
    QString band;
    // The bands use the unrounded percentage and include their lower limit: exactly 5 is
    // borderline, exactly 7.5 intermediate and exactly 20 high. The example risk of 0.054 arrives
    // here as 5.4 and is borderline.
    if (p < 5) {
        label = lowRisk(c);
        sev = SevClass::low;
        band = s(
            c,
            {.en = "By legacy PCE cut points, <5% is low risk; lifestyle optimization remains the "
                   "main approach.",
             .tr = "Klasik PCE eşiklerine göre <%5 düşük risktir; yaşam tarzının iyileştirilmesi "
                   "temel yaklaşım olmaya devam eder.",
             .de = "Nach den klassischen PCE-Grenzwerten gilt <5% als niedriges Risiko; die "
                   "Optimierung des Lebensstils bleibt der wichtigste Ansatz."});
    } else if (p < 7.5) {
        label = s(c, {.en = "Borderline Risk", .tr = "Sınır Risk", .de = "Grenzwertiges Risiko"});
        sev = SevClass::mod;
        band =
            s(c,
              {.en = "By legacy PCE cut points, 5-7.5% is borderline risk; discuss risk-enhancing "
                     "factors and, when needed, additional risk markers.",
               .tr = "Klasik PCE eşiklerine göre %5-7,5 sınır risktir; riski artıran faktörleri ve "
                     "gerektiğinde ek risk belirteçlerini konuşun.",
               .de = "Nach den klassischen PCE-Grenzwerten gilt 5-7,5% als grenzwertiges Risiko; "
                     "besprechen Sie risikoerhöhende Faktoren und bei Bedarf zusätzliche "
                     "Risikomarker."});
    } else if (p < 20) {
        // Does not use moderateRisk(), because the English and German wording differs from that
        // label; the Turkish text is the same. Borderline and intermediate share one severity, so
        // they are told apart by label and explanation alone.
        label = s(c, {.en = "Intermediate Risk", .tr = "Orta Risk", .de = "Intermediäres Risiko"});
        sev = SevClass::mod;
        band = s(
            c, {.en = "By legacy PCE cut points, 7.5-20% is intermediate risk; clinician-patient "
                      "discussion about statin therapy is often appropriate.",
                .tr = "Klasik PCE eşiklerine göre %7,5-20 orta risktir; statin tedavisi hakkında "
                      "hekim-hasta görüşmesi çoğu zaman uygundur.",
                .de = "Nach den klassischen PCE-Grenzwerten gilt 7,5-20% als intermediäres Risiko; "
                      "ein Gespräch zwischen Arzt und Patient über eine Statintherapie ist oft "
                      "angebracht."});
    } else {
        label = highRisk(c);
        sev = SevClass::high;
        band = s(
            c,
            {.en = "By legacy PCE cut points, ≥20% is high risk; more intensive preventive "
                   "treatment discussion is warranted.",
             .tr = "Klasik PCE eşiklerine göre ≥%20 yüksek risktir; daha yoğun koruyucu tedavinin "
                   "konuşulması gerekir.",
             .de = "Nach den klassischen PCE-Grenzwerten gilt ≥20% als hohes Risiko; ein Gespräch "
                   "über eine intensivere Prävention ist angezeigt."});
    }
    // Independent of the computed risk and attached to every band. What it says about other tools
    // is plain text that nothing in the calculation keeps up to date.
    const QString closing = s(
        c,
        {.en =
             "This result is a simplified legacy PCE-style estimate and does not reproduce the "
             "official contemporary ACC/AHA tools. Race input and newer PREVENT-era variables are "
             "absent. Decisions should incorporate risk-enhancing factors, comorbidities, and "
             "patient "
             "preferences. As of March 2026, the official ACC/AHA CVD Risk Estimator Plus includes "
             "both PCE and PREVENT modes; use it when precise or guideline-facing risk estimation "
             "matters.",
         .tr = "Bu sonuç basitleştirilmiş, klasik PCE tarzı bir tahmindir ve resmi güncel ACC/AHA "
               "araçlarını birebir yansıtmaz. Irk bilgisi ve PREVENT dönemine ait yeni değişkenler "
               "yer "
               "almaz. Kararlarda riski artıran faktörler, eşlik eden hastalıklar ve hasta "
               "tercihleri "
               "dikkate alınmalıdır. Mart 2026 itibarıyla resmi ACC/AHA CVD Risk Estimator Plus "
               "hem PCE "
               "hem PREVENT modlarını içerir; kesin veya kılavuza yönelik risk tahmini önemli "
               "olduğunda "
               "onu kullanın.",
         .de = "Dieses Ergebnis ist eine vereinfachte Schätzung nach Art der klassischen PCE und "
               "gibt "
               "die offiziellen aktuellen ACC/AHA-Werkzeuge nicht wieder. Angaben zur ethnischen "
               "Zugehörigkeit und neuere Variablen aus der PREVENT-Ära fehlen. Entscheidungen "
               "sollten "
               "risikoerhöhende Faktoren, Begleiterkrankungen und Patientenpräferenzen "
               "einbeziehen. Seit "
               "März 2026 enthält der offizielle ACC/AHA CVD Risk Estimator Plus sowohl einen PCE- "
               "als "
               "auch einen PREVENT-Modus; verwenden Sie ihn, wenn eine genaue oder "
               "leitliniengerechte "
               "Risikoschätzung wichtig ist."});
    return {fixed(p, 1), QStringLiteral("%"), label, sev, band + QLatin1Char(' ') + closing};
}

// ---- duke -----------------------------------------------------------------------------------

const QStringList kDukeMajor = {"major_blood_cx", "major_echo"};
// Joined with the major list, these keys provide both the checkboxes and the count of reviewed
// criteria. The rules in computeDuke use fixed numbers that depend on the lengths of two and five,
// so a new key means revisiting those as well.
const QStringList kDukeMinor = {"minor_predisposed", "minor_fever", "minor_vascular",
                                "minor_immuno", "minor_micro"};

// Classifies by counts of major and minor criteria rather than by a sum of points. It does not use
// guard(), since no partial answer is enough here to skip the review. Its boxes are read with b()
// and not with ticked(), so the number 1 also counts as yes.
CalculatorResult computeDuke(const CalcValues& values, const ComputeContext& c) {
    if (values.isEmpty()) {
        return calc_result::prompt(
            QString(),
            s(c, {.en = "Evaluate Criteria",
                  .tr = "Kriterleri Değerlendir",
                  .de = "Kriterien prüfen"}),
            s(c,
              {.en = "An untouched form must not be treated as below Duke threshold or as "
                     "“endocarditis "
                     "excluded.” Review all major and minor criteria first.",
               .tr = "Boş bırakılmış bir form Duke eşiğinin altında veya “endokardit dışlandı” "
                     "olarak "
                     "yorumlanmamalıdır. Önce tüm majör ve minör kriterleri değerlendirin.",
               .de = "Ein unberührtes Formular darf nicht als unterhalb der Duke-Schwelle oder als "
                     "„Endokarditis ausgeschlossen“ gewertet werden. Prüfen Sie zuerst alle Haupt- "
                     "und "
                     "Nebenkriterien."}),
            SevClass::low);
    }
    // 7 is the two major plus the five minor criteria and must follow the lists. Unlike the point
    // scores there is no early exit: with both major criteria ticked and one minor still open, the
    // review request is shown although the case would already be definite.
    if (reviewedCount(values, kDukeMajor + kDukeMinor) < 7) {
        return calc_result::incompleteReview(
            QString(), QString(), reviewAllCriteria(c),
            s(c,
              {.en = "Missing major/minor criteria can under-classify infective endocarditis. "
                     "Explicitly review all Duke elements before calling a case below threshold, "
                     "possible, or definite.",
               .tr = "Eksik majör/minör kriterler infektif endokarditin olduğundan düşük "
                     "sınıflandırılmasına yol açabilir. Bir olguyu eşik altı, olası veya kesin "
                     "olarak "
                     "adlandırmadan önce tüm Duke öğelerini tek tek değerlendirin.",
               .de = "Fehlende Haupt- oder Nebenkriterien können eine infektiöse Endokarditis zu "
                     "niedrig "
                     "einstufen. Prüfen Sie alle Duke-Elemente ausdrücklich, bevor Sie einen Fall "
                     "als "
                     "unterhalb der Schwelle, möglich oder sicher einordnen."}),
            SevClass::mod);
    }
    int major = 0;
    for (const QString& key : kDukeMajor) {
        major += b(values, key) ? 1 : 0;
    }
    int minor = 0;
    for (const QString& key : kDukeMinor) {
        minor += b(values, key) ? 1 : 0;
    }
    QString value;
    SevClass sev;
    // The strongest class is tested first because its cases also satisfy the weaker one. One major
    // with three minor is definite, one major with two minor is possible, and so are four minor
    // alone. A single major, or two minor alone, stays below the threshold. The equality tests for
    // 2 and 5 mean "all of them" and work only while the lists have those lengths.
    if (major == 2 || (major == 1 && minor >= 3) || minor == 5) {
        value = s(c, {.en = "DEFINITE", .tr = "KESİN", .de = "SICHER"});
        sev = SevClass::critical;
    } else if ((major == 1 && minor >= 1) || minor >= 3) {
        value = s(c, {.en = "POSSIBLE", .tr = "OLASI", .de = "MÖGLICH"});
        sev = SevClass::high;
    } else {
        value = s(c, {.en = "BELOW CLINICAL THRESHOLD",
                      .tr = "KLİNİK EŞİK ALTI",
                      .de = "UNTER KLINISCHER SCHWELLE"});
        sev = SevClass::low;
    }
    // The counts are placed beside the class so that the reader can see which rule applied, for
    // example "1 Major, 3 Minor" for a definite case.
    const QString label = QStringLiteral("%1 Major, %2 Minor").arg(major).arg(minor);
    // The first two lines spell out the same rules as the conditions above. They are plain text in
    // three languages, so a changed threshold has to be corrected in each of them.
    const QString note = s(
        c,
        {.en = "Definite (2 Maj OR 1 Maj + 3 Min OR 5 Min)\nPossible (1 Maj + 1 Min OR 3 Min)\n\n"
               "Note: this tool summarizes only the 2000 Modified Duke clinical structure. \"Below "
               "clinical threshold\" does not by itself exclude IE and is not equivalent to formal "
               "rejection; alternative diagnosis, short antibiotic response, pathology, and 2023 "
               "Duke-ISCVID additions (PET/CT, intraoperative findings, PCR/metagenomic testing) "
               "still "
               "require separate assessment.",
         .tr = "Kesin (2 Maj VEYA 1 Maj + 3 Min VEYA 5 Min)\nOlası (1 Maj + 1 Min VEYA 3 Min)\n\n"
               "Not: Bu araç yalnızca 2000 Modifiye Duke kriterlerinin klinik yapısını özetler. "
               "\"Klinik "
               "eşik altı\" tek başına İE'yi dışlamaz ve resmi olarak reddedilmiş tanıya eşdeğer "
               "değildir; alternatif tanı, kısa antibiyotik yanıtı, patoloji ve 2023 Duke-ISCVID "
               "eklemeleri (PET/BT, intraoperatif bulgular, PCR/metagenomik testler) yine ayrıca "
               "değerlendirilmelidir.",
         .de =
             "Sicher (2 Maj ODER 1 Maj + 3 Min ODER 5 Min)\nMöglich (1 Maj + 1 Min ODER 3 Min)\n\n"
             "Hinweis: Dieses Werkzeug fasst nur die klinische Struktur der modifizierten "
             "Duke-Kriterien von 2000 zusammen. \"Unter klinischer Schwelle\" schließt eine IE für "
             "sich allein nicht aus und entspricht keiner formalen Verwerfung; alternative "
             "Diagnose, "
             "kurzes Ansprechen auf Antibiotika, Pathologie und die Ergänzungen der Duke-ISCVID-"
             "Kriterien von 2023 (PET/CT, intraoperative Befunde, PCR/metagenomische Tests) "
             "erfordern "
             "weiterhin eine gesonderte Beurteilung."});
    // The class name takes the place of the number, and the unit is empty because there is no
    // score to measure.
    return {value, QString(), label, sev, note};
}

// ---- sgarbossa ------------------------------------------------------------------------------

const QStringList kSgarbossaKeys = {"crit1", "crit2", "crit3a", "crit3b"};

// Evaluates two rule sets on the same four answers: a point score with a threshold, and a rule
// that needs one matching criterion. Either one makes the whole result positive, and the note
// reports them separately. An empty form is answered first with a prompt that says what the
// criteria are for.
CalculatorResult computeSgarbossa(const CalcValues& values, const ComputeContext& c) {
    if (values.isEmpty()) {
        return calc_result::prompt(
            QString(),
            s(c, {.en = "Evaluate Criteria",
                  .tr = "Kriterleri Değerlendirin",
                  .de = "Kriterien prüfen"}),
            s(c,
              {.en = "ECG criteria for acute MI in LBBB or ventricular paced rhythm.",
               .tr = "LBBB veya ventriküler pace ritimde akut MI tespiti için EKG kriterleri.",
               .de = "EKG-Kriterien für akuten MI bei LSB oder ventrikulär getaktetem Rhythmus."}),
            SevClass::low);
    }
    const bool c1 = b(values, "crit1");
    const bool c2 = b(values, "crit2");
    const bool c3a = b(values, "crit3a");
    const bool c3b = b(values, "crit3b");
    // The fourth criterion is missing from the sum on purpose: its field carries 0 points and it
    // counts only for the second rule. The highest sum is 5 + 3 + 2 = 10, which is where the "/10"
    // of the result comes from.
    const int pts = (c1 ? 5 : 0) + (c2 ? 3 : 0) + (c3a ? 2 : 0);
    // The first or second criterion reaches 3 points alone. The third gives 2 and stays negative
    // by itself, so it can add to a positive score but not create one.
    const bool classic = pts >= 3;
    // Takes the fourth criterion in place of the third. If it is the only one met, the score is 0
    // and the original rule negative, yet this rule and the overall result are positive. If only
    // crit3a is met, both rules are negative with 2 points.
    const bool smith = c1 || c2 || c3b;
    const bool positive = classic || smith;
    // A complete review is demanded only for a negative outcome. An open criterion could still
    // turn a negative into a positive, but no further answer can cancel a positive, so that is
    // reported straight away.
    if (!positive && reviewedCount(values, kSgarbossaKeys) < kSgarbossaKeys.size()) {
        return calc_result::incompleteReview(
            QString(), QString(), reviewAllCriteria(c),
            s(c,
              {.en = "Missing ECG criteria must not be treated as a negative Sgarbossa result. "
                     "Explicitly review all criteria before using this to support MI exclusion or "
                     "lower "
                     "suspicion.",
               .tr = "Eksik EKG kriterleri negatif Sgarbossa sonucu olarak yorumlanmamalıdır. Bunu "
                     "MI "
                     "dışlamasını veya daha düşük şüpheyi desteklemek için kullanmadan önce tüm "
                     "kriterleri tek tek değerlendirin.",
               .de =
                   "Fehlende EKG-Kriterien dürfen nicht als negatives Sgarbossa-Ergebnis gewertet "
                   "werden. Prüfen Sie alle Kriterien ausdrücklich, bevor Sie damit einen "
                   "MI-Ausschluss "
                   "oder einen geringeren Verdacht begründen."}),
            SevClass::mod);
    }
    const QString p = QString::number(pts);
    const QString unit = s(c, {.en = "pts", .tr = "puan", .de = "Pkt"});
    // Shows the sum next to its threshold, such as "Positive (5 pts ≥3)" or "Negative (2 pts <3)".
    // The limit is written out in the texts and must be kept equal to the one in the test for the
    // original rule.
    const QString classicLine =
        s(c, {.en = "Original Sgarbossa", .tr = "Orijinal Sgarbossa", .de = "Original Sgarbossa"}) +
        QStringLiteral(": ") +
        (classic ? s(c, {.en = "Positive (", .tr = "Pozitif (", .de = "Positiv ("}) + p +
                       s(c, {.en = " pts ≥3)", .tr = " puan ≥3)", .de = " Pkt ≥3)"})
                 : s(c, {.en = "Negative (", .tr = "Negatif (", .de = "Negativ ("}) + p +
                       s(c, {.en = " pts <3)", .tr = " puan <3)", .de = " Pkt <3)"}));
    const QString smithLine =
        s(c, {.en = "Smith-Modified", .tr = "Smith-Modified", .de = "Smith-Modifiziert"}) +
        QStringLiteral(": ") +
        (smith ? s(c, {.en = "Positive (≥1 criterion met)",
                       .tr = "Pozitif (≥1 kriter karşılandı)",
                       .de = "Positiv (≥1 Kriterium erfüllt)"})
               : s(c, {.en = "Negative (no criteria met)",
                       .tr = "Negatif (hiçbir kriter yok)",
                       .de = "Negativ (kein Kriterium erfüllt)"}));
    // Depends on the combined result and not on either rule alone. If the two lines above it
    // disagree, the urgent text is used.
    const QString closing =
        positive
            ? s(c,
                {.en = "⚠ Urgent cardiology consultation and reperfusion consideration required.",
                 .tr = "⚠ Acil kardiyoloji konsültasyonu ve reperfüzyon değerlendirmesi gerekli.",
                 .de = "⚠ Dringende kardiologische Konsultation und Reperfusionserwägung."})
            : s(c,
                {.en = "⚠ Negative result does NOT exclude MI — serial troponin + ECG required if "
                       "clinical suspicion remains.",
                 .tr = "⚠ Negatif sonuç MI'ı DIŞLAMAZ — klinik şüphe sürüyorsa seri troponin + EKG "
                       "gereklidir.",
                 .de = "⚠ Ein negatives Ergebnis schließt einen MI NICHT aus — bei fortbestehendem "
                       "klinischem Verdacht sind serielles Troponin und EKG erforderlich."});
    const QString label = positive ? s(c, {.en = "Positive — Acute MI Suspected",
                                           .tr = "Pozitif — Akut MI Şüphesi",
                                           .de = "Positiv — Akuter MI vermutet"})
                                   : s(c, {.en = "Negative (MI Not Excluded)",
                                           .tr = "Negatif (MI Dışlanmadı)",
                                           .de = "Negativ (MI nicht ausgeschlossen)"});
    // The number shown is the original point score even when the other rule made the result
    // positive, so "0/10" can appear with a positive label. The two lines in the note explain such
    // a case and should not be dropped.
    return {p + QStringLiteral("/10"), unit, label, positive ? SevClass::high : SevClass::low,
            classicLine + QLatin1Char('\n') + smithLine + QStringLiteral("\n\n") + closing};
}

// ---- definitions ----------------------------------------------------------------------------

CalculatorPtr cardiology(const char* id, const char* icon, quint32 color,
                         QList<CalculatorField> fields, ComputeFn compute, ComputeFn incomplete,
                         QStringList keywords) {
    // Sets what the definitions here have in common, the category and the combinable flag, so a
    // change applies to every one of them. The compute function is paired with one for incomplete
    // input. That one is null for calculators that handle open criteria themselves and is given
    // for HEART, MAP, QTc and ASCVD. Fields and keywords arrive by value and are moved on, so they
    // must not be used after this call.
    return makeCalculator({
        .id = QString::fromLatin1(id),
        .category = QStringLiteral("cardiology"),
        .icon = QString::fromLatin1(icon),
        .iconColor = color,
        .combinable = true,
        .fields = std::move(fields),
        .compute = {compute, incomplete},
        .keywords = std::move(keywords),
    });
}

// Gives every box one point, so it suits lists whose items weigh the same. CHA₂DS₂-VA and
// Sgarbossa list their boxes singly because their weights differ. Using the list that the compute
// function reads keeps form and calculation on the same keys, in the order of the list.
QList<CalculatorField> checkboxes(const QStringList& keys) {
    QList<CalculatorField> fields;
    for (const QString& key : keys) {
        fields.append(CalculatorField::checkboxInput(key, 1));
    }
    return fields;
}

// Each item offers the answers 0, 1 and 2, which limits the HEART sum to 10. The bands in
// computeHeart rest on that range, and the 0 is a real answer that the completeness check there
// accepts.
QList<CalculatorField> heartFields() {
    QList<CalculatorField> fields;
    for (const QString& key : kHeartKeys) {
        fields.append(CalculatorField::select3Input(key, {0, 1, 2}));
    }
    return fields;
}

CalculatorList buildCardiologyCalculators() {
    // Ties each form to its calculation. Field keys and option texts must match the strings used
    // by the compute functions exactly: a misspelled checkbox key is not an error but simply never
    // counts as ticked. Points written here must agree with the weights in the code, such as 2 for
    // stroke or 0 for crit3b. Keywords mix several languages whatever the current one is, because
    // they do not go through s().
    return {
        cardiology("cha2ds2va", "favorite_border", 0xFFE53E3E,
                   {checkbox("chf", 1), checkbox("htn", 1), checkbox("age75", 2, "cha2ds2va_age"),
                    checkbox("dm", 1), checkbox("stroke", 2), checkbox("vascular", 1),
                    checkbox("age6574", 1, "cha2ds2va_age")},
                   computeCha2ds2va, nullptr,
                   {"atriyal fibrilasyon", "AF", "inme riski", "stroke risk", "antikoagülasyon",
                    "CHA2DS2-VA", "CHA2DS2", "Vorhofflimmern", "Schlaganfallrisiko", "ESC 2024",
                    "fibrilasyon"}),
        cardiology("hasbled", "shield_outlined", 0xFFE53E3E, checkboxes(kHasbledKeys),
                   computeHasbled, nullptr,
                   {"kanama riski", "bleeding risk", "antikoagülasyon", "warfarin", "kanama skoru",
                    "Blutungsrisiko", "Antikoagulation"}),
        cardiology("heart", "monitor_heart_outlined", 0xFFE53E3E, heartFields(), computeHeart,
                   heartIncomplete,
                   {"göğüs ağrısı", "chest pain", "koroner", "troponin", "akut koroner sendrom",
                    "AKS", "akut miyokard", "Brustschmerz", "Koronarsyndrom", "ACS"}),
        cardiology("timi", "show_chart", 0xFFE53E3E, checkboxes(kTimiKeys), computeTimi, nullptr,
                   {"miyokard enfarktüsü", "MI", "NSTEMI", "ACS", "akut koroner", "Herzinfarkt",
                    "Myokardinfarkt", "UA", "kararsız angina"}),
        cardiology("map", "speed", 0xFF3182CE,
                   {numberField("sbp", 40, 300, 1), numberField("dbp", 20, 200, 1)}, computeMap,
                   mapIncomplete,
                   {"ortalama arteriyel basınç", "tansiyon", "kan basıncı", "blood pressure",
                    "perfüzyon", "arteriyel basınç", "MAP", "Mittlerer arterieller Druck"}),
        cardiology("qtc", "timeline", 0xFFE67E22,
                   {numberField("qt", 100, 800, 1), numberField("hr", 20, 300, 1),
                    CalculatorField::selectInput(QStringLiteral("formula"),
                                                 {"bazett", "fridericia", "framingham"})},
                   computeQtc, qtcIncomplete,
                   {"QT mesafesi", "uzun QT", "aritmia", "EKG", "torsades", "ekg değişikliği",
                    "QT-Verlängerung", "Arrhythmie", "Torsades de Pointes"}),
        cardiology("addrs", "warning_amber_outlined", 0xFFE53E3E, checkboxes(kAddrsKeys),
                   computeAddrs, nullptr,
                   {"aort diseksiyonu", "aortic dissection", "göğüs ağrısı", "aort",
                    "göğüs ağrısı skoru", "ADD-RS", "Aortendissektion"}),
        cardiology("ascvd", "analytics_outlined", 0xFFE53E3E,
                   {numberField("age", 40, 79, 1),
                    CalculatorField::selectInput(QStringLiteral("sex"), {"male", "female"}),
                    numberField("totalChol", 100, 400, 1), numberField("hdl", 20, 150, 1),
                    numberField("sbp", 90, 250, 1), checkbox("hypertension", 0),
                    checkbox("diabetes", 0), checkbox("smoking", 0)},
                   computeAscvd, ascvdIncomplete,
                   {"kardiyovasküler risk", "10 yıllık risk", "kalp hastalığı", "Framingham",
                    "ACC AHA", "kardiyovasküler", "Herz-Kreislauf-Risiko", "10-Jahres-Risiko"}),
        cardiology("duke", "coronavirus_outlined", 0xFF8E44AD, checkboxes(kDukeMajor + kDukeMinor),
                   computeDuke, nullptr,
                   {"endokardit", "infektif endokardit", "kalp kapağı", "endocarditis",
                    "kalp enfeksiyonu", "Endokarditis", "Duke-Kriterien", "Herzklappen"}),
        cardiology("sgarbossa", "monitor_heart_outlined", 0xFFE53E3E,
                   {checkbox("crit1", 5), checkbox("crit2", 3), checkbox("crit3a", 2),
                    checkbox("crit3b", 0)},
                   computeSgarbossa, nullptr,
                   {"sgarbossa", "Sgarbossa", "LBBB", "sol dal bloğu", "pace ritim", "paced rhythm",
                    "left bundle branch block", "EKG MI", "ECG MI", "linksschenkelblock",
                    "STEMI LBBB"}),
    };
}

} // namespace

const CalculatorList& cardiologyCalculators() {
    // Built on the first call and then kept until the program ends, so the returned reference
    // stays valid and later calls cost nothing. C++ guarantees that this happens once even if
    // threads call at the same time. The definitions copy from the key lists at namespace level,
    // so the first call must not come from the static initialization of another source file, where
    // those lists might not exist yet.
    static const CalculatorList list = buildCardiologyCalculators();
    return list;
}
