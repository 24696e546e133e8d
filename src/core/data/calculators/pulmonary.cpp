// Pulmonary scores: wells_pe, wells_dvt, perc, geneva, curb65, psi.
//
// Result texts are written here in English and Turkish, with German where it differs: Turkish
// for "tr", the German text for "de" (English where none is given), English for any other code.
// Field labels come from the translation tables.

#include "core/data/calculators/calculator_lists.h"
#include "core/models/calc_values.h"
#include "core/text/number_text.h"
#include "core/text/texts.h"

#include <cmath>
#include <optional>
#include <utility>

namespace {

using calc_values::b;
using calc_values::hasValue;
using calc_values::n;
using calc_values::reviewedCount;

// Picks the one text that fits the language of the context. The wording is chosen at the moment a
// result is computed, so a change of language needs a new compute call, not a translation of an
// old result.
QString s(const ComputeContext& c, const Texts& texts) {
    return texts.in(c.lang);
}

// The unit of every score result; German shows the English word.
QString points(const ComputeContext& c) {
    return s(c, {.en = "points", .tr = "puan"});
}

// Title of the prompt built by untouched(). computePerc does not use it, because its Turkish title
// is worded differently there.
QString evaluateAllCriteria(const ComputeContext& c) {
    return s(c, {.en = "Evaluate All Criteria",
                 .tr = "Tüm Kriterleri Değerlendirin",
                 .de = "Alle Kriterien prüfen"});
}

// Neutral note for an untouched form, used by geneva and curb65. The two Wells scores pass their
// own warnings to untouched() instead.
QString pleaseEvaluate(const ComputeContext& c) {
    return s(c, {.en = "Please evaluate the criteria for calculation.",
                 .tr = "Lütfen hesaplama için kriterleri değerlendirin.",
                 .de = "Bitte bewerten Sie die Kriterien für die Berechnung."});
}

// The result of a form nobody has touched yet.
CalculatorResult untouched(const ComputeContext& c, const QString& note) {
    // No score is computed on this path, so an untouched form yields a request to fill it in and
    // not a result of 0 points, which would fall into the lowest band of the scores that call
    // this.
    return calc_result::prompt(QString(), evaluateAllCriteria(c), note, SevClass::low);
}

// The three probability labels are shared by wells_pe and geneva. A change of wording here shows
// in both, although the two scores use different cut-offs.
QString lowProbability(const ComputeContext& c) {
    return s(c, {.en = "Low Probability", .tr = "Düşük Olasılık"});
}
QString moderateProbability(const ComputeContext& c) {
    return s(c, {.en = "Moderate Probability", .tr = "Orta Olasılık"});
}
QString highProbability(const ComputeContext& c) {
    return s(c, {.en = "High Probability", .tr = "Yüksek Olasılık"});
}

// One row of a score table. The same row drives the form field, the sum and, for wells_dvt and
// perc, the count of reviewed criteria, so the three cannot drift apart when a row is added or its
// points change.
struct Criterion {
    // Serves both as the id of the form field and as the key under which its value is looked up.
    // It points at a string literal, so nothing has to be freed, and it is read as Latin-1.
    const char* key;
    // A double because wells_pe uses 1.5, and signed because alt_dx in wells_dvt takes 2 points
    // away.
    double points;
};

// Sum of the points of the ticked criteria, in table order.
template <std::size_t N> double sumTicked(const CalcValues& values, const Criterion (&table)[N]) {
    // The array size is deduced from the table, so adding a row needs no change here. With
    // dvt_signs (3) and hr_over100 (1.5) ticked in kWellsPe the sum runs 0, 3, 4.5; with nothing
    // ticked it stays 0.
    double score = 0;
    for (const Criterion& criterion : table) {
        if (b(values, QString::fromLatin1(criterion.key))) {
            // Negative points are added like the others, so in wells_dvt three one-point findings
            // together with alt_dx give 3 - 2 = 1.
            score += criterion.points;
        }
    }
    return score;
}

// Turns a table into the list of keys that reviewedCount() takes. Taking them from the scoring
// table means that the criteria checked for review are exactly the ones that are scored.
template <std::size_t N> QStringList keysOf(const Criterion (&table)[N]) {
    QStringList keys;
    for (const Criterion& criterion : table) {
        keys << QString::fromLatin1(criterion.key);
    }
    return keys;
}

// Builds the form fields of a score from its table, in table order. Each field gets the same
// points that sumTicked() later adds, so what the form states and what is counted come from one
// place.
template <std::size_t N> QList<CalculatorField> checkboxes(const Criterion (&table)[N]) {
    QList<CalculatorField> fields;
    for (const Criterion& criterion : table) {
        fields << CalculatorField::checkboxInput(QString::fromLatin1(criterion.key),
                                                 criterion.points);
    }
    return fields;
}

// A decimal score as shown: shortest form with at least one decimal ("4.5", "0.0", "-2.0").
QString decimalScore(double score) {
    // Used by the Wells scores and geneva. curb65, psi and the count in the perc note go through
    // plainInteger() instead and show whole numbers.
    return number_text::plainNumber(score);
}

// ---- wells_pe -------------------------------------------------------------------------------

const Criterion kWellsPe[] = {
    {"dvt_signs", 3},      {"alt_dx_less", 3}, {"hr_over100", 1.5}, {"immob_surgery", 1.5},
    {"prior_dvt_pe", 1.5}, {"hemoptysis", 1},  {"malignancy", 1},
};

// Sums the ticked criteria and sorts the total into four bands: below 2, up to 4, up to 6, and
// above. The two middle bands share label and severity and differ only in their note, because a
// score above 4 calls for other advice under the two-level reading.
CalculatorResult computeWellsPe(const CalcValues& values, const ComputeContext& c) {
    // This has to come before the sum: an empty form adds up to 0, and 0 would be labelled low
    // probability below.
    if (values.isEmpty()) {
        return untouched(
            c,
            s(c,
              {.en = "An untouched Wells PE form must not be treated as low risk.",
               .tr = "Boş Wells PE formu düşük risk olarak değerlendirilmemelidir.",
               .de = "Ein unberührtes Wells-PE-Formular darf nicht als niedriges Risiko gewertet "
                     "werden."}));
    }
    // All points are multiples of 0.5, which a double holds exactly, so the comparisons with 2, 4
    // and 6 need no tolerance. The total lies between 0 and 12.5.
    const double score = sumTicked(values, kWellsPe);
    QString label;
    // Has no starting value: each of the four branches below must set label, sev and note before
    // the return reads them. A new branch has to do the same.
    SevClass sev;
    QString note;
    // Exactly 2 is no longer low. One 1.5-point criterion alone stays here, while hemoptysis and
    // malignancy together (1 + 1 = 2) move on to the moderate band.
    if (score < 2) {
        label = lowProbability(c);
        sev = SevClass::low;
        // The texts refer to the perc calculator by its id in calc:perc. If that id changes in
        // buildPulmonaryCalculators(), the reference has to change in each of the three languages.
        note = s(
            c,
            {.en = "Low clinical probability. If clinician gestalt is truly very low and "
                   "[PERC](calc:perc) is negative, PE can often be excluded without further "
                   "testing; otherwise use a D-dimer strategy (age-adjusted when appropriate) "
                   "before imaging.",
             .tr = "Düşük klinik olasılık. Klinik izlenim gerçekten çok düşükse ve "
                   "[PERC](calc:perc) negatifse PE çoğu zaman ek test yapılmadan dışlanabilir; "
                   "aksi halde görüntülemeden önce D-dimer stratejisi (uygunsa yaşa göre "
                   "düzeltilmiş) kullanın.",
             .de =
                 "Niedrige klinische Wahrscheinlichkeit. Ist die klinische Gesamteinschätzung "
                 "wirklich sehr niedrig und die [PERC](calc:perc)-Regel negativ, kann eine LE oft "
                 "ohne weitere Diagnostik ausgeschlossen werden; andernfalls vor der Bildgebung "
                 "eine D-Dimer-Strategie (gegebenenfalls altersadjustiert) anwenden."});
    } else if (score <= 4) {
        // Covers 2 to 4, both included. For example dvt_signs and hemoptysis give 3 + 1 = 4 and
        // still end here, with D-dimer as the advised first step.
        label = moderateProbability(c);
        sev = SevClass::mod;
        note = s(
            c,
            {.en = "Moderate clinical probability. In many stable patients, D-dimer (age-adjusted "
                   "when appropriate) helps determine the need for imaging; proceed to imaging if "
                   "positive or if clinical concern remains high.",
             .tr = "Orta klinik olasılık. Stabil hastaların çoğunda D-dimer (uygunsa yaşa göre "
                   "düzeltilmiş) görüntüleme gereksinimini belirlemeye yardımcı olur; pozitifse "
                   "veya klinik şüphe yüksek kalıyorsa görüntülemeye geçin.",
             .de =
                 "Mittlere klinische Wahrscheinlichkeit. Bei vielen stabilen Patienten hilft "
                 "das D-Dimer (gegebenenfalls altersadjustiert), die Notwendigkeit einer "
                 "Bildgebung zu bestimmen; bei positivem Ergebnis oder anhaltend hohem klinischem "
                 "Verdacht zur Bildgebung übergehen."});
    } else if (score <= 6) {
        // Covers totals above 4 up to and including 6, such as 3 + 1.5 = 4.5 or 3 + 3 = 6. The
        // label stays moderate, but the note moves from D-dimer to imaging; merging this branch
        // with the one before would lose that difference.
        label = moderateProbability(c);
        sev = SevClass::mod;
        note = s(
            c,
            {.en = "Moderate clinical probability; however, in the dichotomous Wells approach a "
                   "score >4 also means 'PE likely.' Arrange definitive imaging promptly. Empiric "
                   "anticoagulation is not automatic from the score alone; consider it only when "
                   "imaging is meaningfully delayed and bleeding risk is acceptable.",
             .tr = "Orta klinik olasılık; ancak iki kategorili Wells yaklaşımında >4 puan aynı "
                   "zamanda 'PE olası' anlamına gelir. Kesin görüntülemeyi vakit kaybetmeden "
                   "planlayın. Ampirik antikoagülasyon yalnızca skora dayanarak otomatik "
                   "başlanmaz; yalnızca görüntüleme belirgin şekilde gecikecekse ve kanama riski "
                   "kabul edilebilirse düşünün.",
             .de =
                 "Mittlere klinische Wahrscheinlichkeit; im zweistufigen Wells-Ansatz bedeutet "
                 "ein Score >4 jedoch auch 'LE wahrscheinlich'. Zeitnah eine definitive "
                 "Bildgebung veranlassen. Eine empirische Antikoagulation folgt nicht automatisch "
                 "aus dem Score; sie nur erwägen, wenn sich die Bildgebung relevant verzögert und "
                 "das Blutungsrisiko vertretbar ist."});
    } else {
        // Reached from 6.5 upwards, for instance by the three 1.5-point criteria plus hemoptysis
        // and malignancy: 4.5 + 1 + 1 = 6.5.
        label = highProbability(c);
        sev = SevClass::high;
        note =
            s(c,
              {.en = "High clinical probability. Arrange definitive imaging promptly. Empiric "
                     "anticoagulation may be reasonable not because the score alone says so, but "
                     "when imaging is meaningfully delayed and bleeding risk is acceptable.",
               .tr = "Yüksek klinik olasılık. Kesin görüntülemeyi vakit kaybetmeden planlayın. "
                     "Ampirik antikoagülasyon skor tek başına gerektirdiği için değil, görüntüleme "
                     "belirgin şekilde gecikecekse ve kanama riski kabul edilebilirse makul "
                     "olabilir.",
               .de = "Hohe klinische Wahrscheinlichkeit. Zeitnah eine definitive Bildgebung "
                     "veranlassen. Eine empirische Antikoagulation kann sinnvoll sein, nicht weil "
                     "der Score allein es verlangt, sondern wenn sich die Bildgebung relevant "
                     "verzögert und das Blutungsrisiko vertretbar ist."});
    }
    // The order of the values is result, unit, label, severity, note. The other direct returns of
    // this kind follow the same order, which matters because the members are not named.
    return {decimalScore(score), points(c), label, sev, note};
}

// ---- wells_dvt ------------------------------------------------------------------------------

const Criterion kWellsDvt[] = {
    {"active_cancer", 1}, {"paralysis", 1}, {"bedridden3d", 1},   {"tenderness", 1},
    {"entire_leg", 1},    {"calf_3cm", 1},  {"pitting_edema", 1}, {"collateral_veins", 1},
    {"prior_dvt", 1},     {"alt_dx", -2},
};

// The checks run in a fixed order: untouched form, likely, incomplete review, unlikely. A likely
// result is given as soon as the points suffice, but an unlikely one is given only after the
// criteria have been reviewed, since a skipped finding could make the score falsely low.
CalculatorResult computeWellsDvt(const CalcValues& values, const ComputeContext& c) {
    // Without this early return an untouched form would reach the review check further down and
    // get its more general text instead of the warning that is meant for an empty form.
    if (values.isEmpty()) {
        return untouched(
            c,
            s(c,
              {.en =
                   "An untouched Wells DVT form must not be treated as \"DVT unlikely.\" Actively "
                   "assess each criterion before entering the low-probability pathway.",
               .tr = "Boş bir Wells DVT formu \"DVT olası değil\" olarak değerlendirilmemelidir. "
                     "Düşük "
                     "olasılık yoluna girmeden önce her kriteri aktif olarak değerlendirin.",
               .de = "Ein unberührtes Wells-TVT-Formular darf nicht als \"TVT unwahrscheinlich\" "
                     "gewertet werden. Vor dem Einschlagen des Pfads niedriger Wahrscheinlichkeit "
                     "jedes "
                     "Kriterium aktiv prüfen."}));
    }
    // The points are whole numbers, so the total is exact and the test for equality with 2 below
    // is reliable. It ranges from -2, with alt_dx alone, to 9, with the nine one-point criteria
    // and no alt_dx.
    const double score = sumTicked(values, kWellsDvt);
    // Tested before the review check, so a total of 2 or more is reported even when other criteria
    // are still open. Further one-point findings could only raise it.
    if (score >= 2) {
        // Label and severity are the same for 2 and for higher totals; only the note differs. At
        // exactly 2 it explains why this already counts as likely, and from 3 upwards it adds what
        // to do when imaging is delayed.
        const QString note =
            score == 2
                ? s(c,
                    {.en =
                         "A score of 2 already counts as \"DVT likely\" in current diagnostic "
                         "pathways. Do not rely on D-dimer alone; arrange proximal leg vein "
                         "ultrasound promptly. If the initial ultrasound is negative, combine it "
                         "with "
                         "D-dimer; if D-dimer is positive or concern remains high, repeat proximal "
                         "ultrasound in 6-8 days (serial ultrasound in about 1 week).",
                     .tr = "Güncel tanı yollarında 2 puan zaten \"DVT olası\" sayılır. Yalnızca "
                           "D-dimere güvenmeyin; proksimal bacak venleri ultrasonografisini vakit "
                           "kaybetmeden planlayın. İlk ultrason negatifse D-dimer ile birlikte "
                           "değerlendirin; D-dimer pozitifse veya şüphe yüksek kalıyorsa proksimal "
                           "ultrasonu 6-8 gün içinde tekrarlayın (yaklaşık 1 hafta sonra seri "
                           "ultrason).",
                     .de =
                         "Ein Score von 2 gilt in aktuellen Diagnosepfaden bereits als \"TVT "
                         "wahrscheinlich\". Sich nicht allein auf das D-Dimer verlassen; zeitnah "
                         "eine "
                         "proximale Beinvenensonographie veranlassen. Ist die erste Sonographie "
                         "negativ, mit dem D-Dimer kombinieren; bei positivem D-Dimer oder "
                         "anhaltendem "
                         "Verdacht die proximale Sonographie nach 6-8 Tagen wiederholen (serielle "
                         "Sonographie nach etwa 1 Woche)."})
                : s(c,
                    {.en =
                         "DVT is clinically likely. Arrange proximal leg vein ultrasound urgently. "
                         "If "
                         "imaging cannot be obtained within several hours, current pathways "
                         "support "
                         "D-dimer plus interim therapeutic anticoagulation while awaiting "
                         "ultrasound "
                         "when bleeding risk is acceptable. A negative initial proximal ultrasound "
                         "does not fully exclude DVT; repeat proximal ultrasound in 6-8 days "
                         "(serial "
                         "ultrasound in about 1 week) if D-dimer is positive or clinical suspicion "
                         "remains high.",
                     .tr = "DVT klinik olarak olasıdır. Proksimal bacak venleri ultrasonografisini "
                           "acil "
                           "planlayın. Görüntüleme birkaç saat içinde yapılamıyorsa güncel yollar, "
                           "kanama riski kabul edilebilirse ultrason beklenirken D-dimer ile "
                           "birlikte "
                           "geçici terapötik antikoagülasyonu destekler. Negatif ilk proksimal "
                           "ultrason "
                           "DVT'yi tamamen dışlamaz; D-dimer pozitifse veya klinik şüphe yüksek "
                           "kalıyorsa proksimal ultrasonu 6-8 gün içinde tekrarlayın (yaklaşık 1 "
                           "hafta "
                           "sonra seri ultrason).",
                     .de = "Eine TVT ist klinisch wahrscheinlich. Dringend eine proximale "
                           "Beinvenensonographie veranlassen. Ist eine Bildgebung nicht innerhalb "
                           "einiger Stunden möglich, sehen aktuelle Pfade bei vertretbarem "
                           "Blutungsrisiko ein D-Dimer und eine überbrückende therapeutische "
                           "Antikoagulation bis zur Sonographie vor. Eine negative erste proximale "
                           "Sonographie schließt eine TVT nicht sicher aus; bei positivem D-Dimer "
                           "oder "
                           "anhaltend hohem klinischem Verdacht die proximale Sonographie nach 6-8 "
                           "Tagen "
                           "wiederholen (serielle Sonographie nach etwa 1 Woche)."});
        // The score is shown with a decimal, as in the other Wells calculator, although it is a
        // whole number here: a total of 3 appears as "3.0".
        return {decimalScore(score), points(c), s(c, {.en = "DVT Likely", .tr = "DVT Olası"}),
                SevClass::high, note};
    }
    // From here on the score is below 2. The 10 is the number of rows in kWellsDvt and is written
    // by hand: if a row is added or removed, it has to change too, or the check would pass too
    // early or never be satisfied.
    if (reviewedCount(values, keysOf(kWellsDvt)) < 10) {
        // The score reached so far is left out of this answer, so that a provisional low number is
        // not taken for the final one.
        return calc_result::incompleteReview(
            QString(), QString(),
            s(c, {.en = "Review All Criteria",
                  .tr = "Tüm Kriterleri Gözden Geçirin",
                  .de = "Alle Kriterien überprüfen"}),
            s(c,
              {.en = "Before labeling DVT unlikely, explicitly review all Wells criteria. Missing "
                     "positive features can falsely lower the score.",
               .tr = "DVT'yi olası değil olarak sınıflamadan önce tüm Wells kriterlerini açıkça "
                     "gözden "
                     "geçirin. Atlanan pozitif bulgular skoru yanlışlıkla düşürebilir.",
               .de = "Bevor eine TVT als unwahrscheinlich eingestuft wird, alle Wells-Kriterien "
                     "ausdrücklich prüfen. Fehlende positive Merkmale können den Score fälschlich "
                     "senken."}));
    }
    // Shared by the two remaining returns. Both count as unlikely; they differ in severity and
    // note only.
    const QString label = s(c, {.en = "DVT Unlikely", .tr = "DVT Olası Değil"});
    // As the points are whole numbers and 2 or more has already returned, this can only be a score
    // of 1. The note relies on that and names the 1 in its text. Tenderness, calf_3cm and
    // pitting_edema with alt_dx are one way to get there: 3 - 2 = 1.
    if (score > 0) {
        return {
            decimalScore(score), points(c), label, SevClass::mod,
            s(c,
              {.en =
                   "Borderline/intermediate by the older 3-level score, but in current 2-level "
                   "Wells pathways a score of 1 is still \"DVT unlikely.\" If a timely "
                   "high-sensitivity D-dimer is available, use it first; a positive result should "
                   "be followed by proximal leg vein ultrasound.",
               .tr = "Eski 3 düzeyli skora göre sınırda/orta düzeydedir, ancak güncel 2 düzeyli "
                     "Wells yollarında 1 puan yine \"DVT olası değil\" sayılır. Zamanında yüksek "
                     "duyarlılıklı D-dimer yapılabiliyorsa önce onu kullanın; pozitif sonucu "
                     "proksimal bacak venleri ultrasonografisi izlemelidir.",
               .de = "Nach dem älteren dreistufigen Score grenzwertig/intermediär, in aktuellen "
                     "zweistufigen Wells-Pfaden gilt ein Score von 1 jedoch weiterhin als \"TVT "
                     "unwahrscheinlich\". Ist zeitnah ein hochsensitives D-Dimer verfügbar, zuerst "
                     "dieses nutzen; auf ein positives Ergebnis sollte eine proximale "
                     "Beinvenensonographie folgen."})};
    }
    // Reached with 0, -1 or -2. A negative total is shown as it is and not raised to 0, so alt_dx
    // as the only ticked criterion gives "-2.0".
    return {
        decimalScore(score), points(c), label, SevClass::low,
        s(c,
          {.en = "Low clinical probability. In current 2-level Wells pathways this is \"DVT "
                 "unlikely.\" If appropriate, start with a D-dimer strategy (age-adjusted in "
                 "outpatients over 50 when supported locally); a negative result usually excludes "
                 "DVT without ultrasound. If the D-dimer is positive, obtain proximal leg vein "
                 "ultrasound.",
           .tr = "Düşük klinik olasılık. Güncel 2 düzeyli Wells yollarında bu \"DVT olası değil\" "
                 "anlamına gelir. Uygunsa D-dimer stratejisiyle başlayın (yerel uygulama "
                 "destekliyorsa 50 yaş üstü ayaktan hastalarda yaşa göre düzeltilmiş); negatif "
                 "sonuç genellikle ultrason gerekmeden DVT'yi dışlar. D-dimer pozitifse proksimal "
                 "bacak venleri ultrasonografisi yapın.",
           .de = "Niedrige klinische Wahrscheinlichkeit. In aktuellen zweistufigen Wells-Pfaden "
                 "bedeutet dies \"TVT unwahrscheinlich\". Gegebenenfalls mit einer "
                 "D-Dimer-Strategie beginnen (bei ambulanten Patienten über 50 altersadjustiert, "
                 "sofern lokal etabliert); ein negatives Ergebnis schließt eine TVT meist ohne "
                 "Sonographie aus. Bei positivem D-Dimer eine proximale Beinvenensonographie "
                 "durchführen."})};
}

// ---- perc -----------------------------------------------------------------------------------

const Criterion kPerc[] = {
    {"age50", 1},      {"hr100", 1},       {"spo2_94", 1},   {"unilateral", 1},
    {"hemoptysis", 1}, {"exogenous_e", 1}, {"prior_dvt", 1}, {"surgery4w", 1},
};

// Works as a rule-out test and not as a graded score: one positive criterion is enough to fail it,
// and a negative result needs all eight to have been reviewed. The result is therefore a word,
// with the number of positive criteria given only in the note.
CalculatorResult computePerc(const CalcValues& values, const ComputeContext& c) {
    if (values.isEmpty()) {
        // Builds its prompt directly instead of calling untouched(), since the Turkish title
        // differs from the shared one. The severity is the same as there.
        return calc_result::prompt(
            QString(),
            s(c, {.en = "Evaluate All Criteria",
                  .tr = "Kriterleri Değerlendirin",
                  .de = "Alle Kriterien prüfen"}),
            s(c,
              {.en = "PERC should be used only in genuinely low/very-low pre-test probability "
                     "patients. Actively review all 8 criteria; if any criterion has not been "
                     "assessed, "
                     "do not use PERC to rule out PE.",
               .tr = "PERC yalnızca test öncesi olasılığı gerçekten düşük/çok düşük hastalarda "
                     "kullanılmalıdır. 8 kriterin tümünü aktif olarak gözden geçirin; "
                     "değerlendirilmemiş bir kriter varsa PE'yi dışlamak için PERC kullanmayın.",
               .de = "PERC sollte nur bei Patienten mit wirklich niedriger/sehr niedriger "
                     "Vortestwahrscheinlichkeit angewendet werden. Alle 8 Kriterien aktiv prüfen; "
                     "wurde ein Kriterium nicht beurteilt, PERC nicht zum Ausschluss einer LE "
                     "verwenden."}),
            SevClass::low);
    }
    // Each row of kPerc is worth 1, so the sum is also the number of positive criteria and the
    // cast to int loses nothing. A row with other points would make the count in the note wrong.
    const int positive = static_cast<int>(sumTicked(values, kPerc));
    // Comes before the review check because a single positive criterion already settles the
    // matter; the criteria still open cannot turn the result negative again.
    if (positive >= 1) {
        // Becomes the start of the note. The texts that follow begin with a space for this reason,
        // so three positive criteria read "3 criteria are positive." in English.
        const QString count = number_text::plainInteger(positive);
        // The unit is left empty because the value is the word for positive and not a number of
        // points.
        return {
            s(c, {.en = "Positive", .tr = "Pozitif", .de = "Positiv"}), QString(),
            s(c, {.en = "PE Not Excluded", .tr = "PE Dışlanamaz", .de = "LE nicht ausgeschlossen"}),
            SevClass::mod,
            count +
                s(c,
                  {.en =
                       " criteria are positive. This does not diagnose PE; use a D-dimer strategy "
                       "in low/intermediate-risk patients and proceed directly to imaging when "
                       "clinical suspicion is high.",
                   .tr = " pozitif kriter var. Bu sonuç PE tanısı koydurmaz; düşük/orta olasılıkta "
                         "D-dimer stratejisi, yüksek klinik şüphede ise doğrudan görüntüleme "
                         "gerekir.",
                   .de = " Kriterien sind positiv. Das diagnostiziert keine LE; bei "
                         "niedriger/intermediärer Wahrscheinlichkeit sollte eine D-Dimer-Strategie "
                         "genutzt werden, bei hohem klinischem Verdacht direkt Bildgebung."})};
    }
    // At this point nothing is positive, but that may only mean that some criteria were not looked
    // at. The 8 has to match the number of rows in kPerc, and the texts of this calculator name
    // the same number.
    if (reviewedCount(values, keysOf(kPerc)) < 8) {
        return calc_result::incompleteReview(
            QString(), QString(),
            s(c, {.en = "Review All Criteria",
                  .tr = "Tüm Kriterleri Gözden Geçirin",
                  .de = "Alle Kriterien prüfen"}),
            s(c,
              {.en = "No positive criteria are recorded, but not all 8 criteria were explicitly "
                     "reviewed. To call PERC negative, every criterion must be checked; otherwise "
                     "fall "
                     "back to a D-dimer strategy in low/intermediate-risk patients.",
               .tr =
                   "Pozitif kriter kaydedilmedi, ancak 8 kriterin tümü açıkça gözden geçirilmedi. "
                   "PERC'i negatif saymak için her kriter kontrol edilmelidir; aksi halde "
                   "düşük/orta riskli hastalarda D-dimer stratejisine dönün.",
               .de =
                   "Es sind keine positiven Kriterien erfasst, aber nicht alle 8 Kriterien wurden "
                   "ausdrücklich geprüft. Um PERC als negativ zu werten, muss jedes Kriterium "
                   "geprüft "
                   "sein; andernfalls bei niedrigem/intermediärem Risiko auf eine "
                   "D-Dimer-Strategie "
                   "zurückgreifen."}));
    }
    // Reached only when no criterion is positive and the review count is complete. The label still
    // makes the exclusion depend on a low pre-test probability, because the form does not ask for
    // that and the code cannot check it.
    return {
        s(c, {.en = "Negative", .tr = "Negatif", .de = "Negativ"}), QString(),
        s(c, {.en = "PE Excluded If Low Risk",
              .tr = "PE Düşük Riskte Dışlanabilir",
              .de = "LE bei Niedrigrisiko ausgeschlossen"}),
        SevClass::low,
        s(c,
          {.en =
               "All criteria are negative. Only when used in a genuinely low pre-test probability "
               "patient can PERC support no further PE testing without D-dimer or imaging. Do "
               "not use PERC alone in intermediate/high suspicion or in settings such as "
               "pregnancy where validation is limited.",
           .tr = "Tüm kriterler negatif. PERC, yalnızca test öncesi olasılığı gerçekten düşük bir "
                 "hastada kullanıldığında D-dimer veya görüntüleme yapmadan ek PE testinden "
                 "vazgeçilmesini destekleyebilir. Orta/yüksek şüphede veya gebelik gibi "
                 "geçerliliğin sınırlı olduğu durumlarda PERC'i tek başına kullanmayın.",
           .de = "Alle Kriterien sind negativ. Nur bei einem Patienten mit wirklich niedriger "
                 "Vortestwahrscheinlichkeit kann PERC den Verzicht auf weitere LE-Diagnostik ohne "
                 "D-Dimer oder Bildgebung stützen. PERC nicht allein bei intermediärem/hohem "
                 "Verdacht oder in Situationen mit begrenzter Validierung wie der Schwangerschaft "
                 "anwenden."})};
}

// ---- geneva ---------------------------------------------------------------------------------

CalculatorResult computeGeneva(const CalcValues& values, const ComputeContext& c) {
    // An untouched form would otherwise add up to 0 and be reported as low probability. Unlike
    // wells_dvt and perc, there is no further check here for criteria that were left open.
    if (values.isEmpty()) {
        return untouched(c, pleaseEvaluate(c));
    }
    // Stands in for the table used by the other checkbox scores. A plain sum over a table could
    // not express that only one of the two heart-rate bands may count.
    const auto ticked = [&values](const char* key) {
        return b(values, QString::fromLatin1(key));
    };
    // The two heart-rate bands exclude each other: the higher one wins.
    const double heartRate = ticked("hr95") ? 5 : ticked("hr75_94") ? 3 : 0;
    // The brackets around each choice are needed, because + binds more tightly than ?: and the sum
    // would be read wrongly without them. The points repeat those in genevaFields(), so change
    // both together. Example: age65, unilateral and both heart-rate boxes give 1 + 3 + 5 = 9, not
    // 12. The highest total is 22.
    const double score = (ticked("age65") ? 1 : 0) + (ticked("prior_dvt") ? 3 : 0) +
                         (ticked("surgery1m") ? 2 : 0) + (ticked("active_ca") ? 2 : 0) +
                         (ticked("unilateral") ? 3 : 0) + (ticked("hemoptysis") ? 2 : 0) +
                         heartRate + (ticked("pain_palp") ? 4 : 0);
    // 3 still belongs to the low band: prior_dvt alone gives 3 and ends here, while adding age65
    // makes 4 and moves it to moderate.
    if (score <= 3) {
        return {
            decimalScore(score), points(c), lowProbability(c), SevClass::low,
            s(c,
              {.en =
                   "Low clinical probability. In stable patients, start with D-dimer (age-adjusted "
                   "when appropriate); a negative result will often exclude PE without imaging.",
               .tr = "Düşük klinik olasılık. Stabil hastalarda D-dimer ile başlayın (uygunsa yaşa "
                     "göre düzeltilmiş); negatif sonuç çoğu zaman görüntüleme gerekmeden PE'yi "
                     "dışlar.",
               .de =
                   "Niedrige klinische Wahrscheinlichkeit. Bei stabilen Patienten mit dem D-Dimer "
                   "beginnen (gegebenenfalls altersadjustiert); ein negatives Ergebnis schließt "
                   "eine LE oft ohne Bildgebung aus."})};
    }
    // Covers 4 to 10. For example prior_dvt, unilateral and pain_palp give 3 + 3 + 4 = 10 and are
    // still moderate; one more point from age65 makes 11 and goes to the last return.
    if (score <= 10) {
        return {
            decimalScore(score), points(c), moderateProbability(c), SevClass::mod,
            s(c,
              {.en = "Moderate clinical probability. In many stable patients, D-dimer helps "
                     "determine the need for imaging; proceed to definitive imaging if positive or "
                     "if clinical concern remains high.",
               .tr = "Orta klinik olasılık. Stabil hastaların çoğunda D-dimer görüntüleme "
                     "gereksinimini belirlemeye yardımcı olur; pozitifse veya klinik şüphe yüksek "
                     "kalıyorsa kesin görüntülemeye geçin.",
               .de =
                   "Mittlere klinische Wahrscheinlichkeit. Bei vielen stabilen Patienten hilft das "
                   "D-Dimer, die Notwendigkeit einer Bildgebung zu bestimmen; bei positivem "
                   "Ergebnis oder anhaltend hohem klinischem Verdacht zur definitiven Bildgebung "
                   "übergehen."})};
    }
    // Reached from 11 upwards. The note advises against waiting for D-dimer, which is the first
    // step in the two lower bands.
    return {
        decimalScore(score), points(c), highProbability(c), SevClass::high,
        s(c,
          {.en =
               "High clinical probability. Do not delay for D-dimer; arrange definitive imaging "
               "promptly. Empiric anticoagulation is not triggered by the score alone, but may be "
               "considered when imaging is meaningfully delayed and bleeding risk is acceptable.",
           .tr =
               "Yüksek klinik olasılık. D-dimer için beklemeyin; kesin görüntülemeyi vakit "
               "kaybetmeden planlayın. Ampirik antikoagülasyon yalnızca skorla başlatılmaz, ancak "
               "görüntüleme belirgin şekilde gecikecekse ve kanama riski kabul edilebilirse "
               "düşünülebilir.",
           .de = "Hohe klinische Wahrscheinlichkeit. Nicht auf das D-Dimer warten; zeitnah eine "
                 "definitive Bildgebung veranlassen. Eine empirische Antikoagulation wird nicht "
                 "allein durch den Score ausgelöst, kann aber erwogen werden, wenn sich die "
                 "Bildgebung relevant verzögert und das Blutungsrisiko vertretbar ist."})};
}

// ---- curb65 ---------------------------------------------------------------------------------

const Criterion kCurb65[] = {
    {"confusion", 1}, {"urea_7", 1}, {"rr_30", 1}, {"bp_low", 1}, {"age65", 1},
};

// Counts one point for each ticked criterion, looks up the mortality text for that count and puts
// it in front of the note of one of three bands: 0 to 1, exactly 2, and 3 to 5.
CalculatorResult computeCurb65(const CalcValues& values, const ComputeContext& c) {
    // Stops an untouched form before it could be scored 0 and shown with the lowest mortality
    // figure and advice on outpatient care.
    if (values.isEmpty()) {
        return untouched(c, pleaseEvaluate(c));
    }
    // Indexed by the score, so it needs one entry more than kCurb65 has rows: six entries for 0 to
    // 5 points. A new criterion in the table needs a new entry here, otherwise the highest score
    // would read past the end of the array.
    static const char* const mortality[] = {"0.7%", "3.2%", "13.0%", "17.0%", "41.5%", "57.0%"};
    // The points are all 1, so the sum is a whole number from 0 to 5 and the cast is exact. It has
    // to stay within that range because it is used as an index below.
    const int score = static_cast<int>(sumTicked(values, kCurb65));
    // First part of the note in each band. It ends with the bare percentage, and the texts joined
    // to it begin with a full stop: a score of 2 gives "... estimate: 13.0%. Moderate severity."
    // in English.
    const QString lead =
        s(c, {.en = "Historical derivation-cohort mortality estimate: ",
              .tr = "Tarihsel derivasyon kohortu mortalite tahmini: ",
              .de = "Historische Mortalitätsschätzung aus der Ableitungskohorte: "}) +
        QString::fromLatin1(mortality[score]);
    const QString value = number_text::plainInteger(score);
    // The two lowest scores share their label and advice, but not the percentage: the lead carries
    // 0.7% for 0 and 3.2% for 1.
    if (score <= 1) {
        return {
            value, points(c),
            s(c, {.en = "Lower Severity — Often Outpatient",
                  .tr = "Düşük Şiddet — Sıklıkla Ayaktan",
                  .de = "Niedrigere Schwere — oft ambulant"}),
            SevClass::low,
            lead +
                s(c,
                  {.en = ". Lower severity. Outpatient treatment is often reasonable, but "
                         "admission may still be needed for hypoxemia, inability to maintain oral "
                         "intake, hemodynamic instability, major comorbidity decompensation, or "
                         "social/logistic barriers. Do not treat this percentage as a current "
                         "individualized prognosis.",
                   .tr = ". Düşük şiddet. Ayaktan tedavi çoğu zaman makuldür, ancak hipoksemi, "
                         "ağızdan alımın sürdürülememesi, hemodinamik instabilite, önemli "
                         "komorbidite dekompansasyonu veya sosyal/lojistik engeller nedeniyle "
                         "yatış yine de gerekebilir. Bu yüzdeyi güncel ve kişiye özgü bir "
                         "prognoz olarak kabul etmeyin.",
                   .de = ". Niedrigere Schwere. Eine ambulante Behandlung ist oft vertretbar, "
                         "eine Aufnahme kann aber bei Hypoxämie, unzureichender oraler Aufnahme, "
                         "hämodynamischer Instabilität, Dekompensation wesentlicher "
                         "Begleiterkrankungen oder sozialen/logistischen Hindernissen dennoch "
                         "nötig sein. Diesen Prozentwert nicht als aktuelle individuelle Prognose "
                         "verstehen."})};
    }
    // A band of its own for a single score, between the outpatient advice for 0 to 1 and the
    // advice to hospitalize from 3 upwards.
    if (score == 2) {
        return {
            value, points(c),
            s(c, {.en = "Moderate — Consider Admission",
                  .tr = "Orta Şiddet — Yatış/İzlem Düşün",
                  .de = "Mittel — Aufnahme erwägen"}),
            SevClass::mod,
            lead +
                s(c, {.en = ". Moderate severity. Hospital admission or very close observation is "
                            "often appropriate, but the score alone should not make an automatic "
                            "disposition decision. Integrate oxygenation and the overall clinical "
                            "picture.",
                      .tr = ". Orta şiddet. Hastaneye yatış veya çok yakın izlem çoğu zaman "
                            "uygundur, ancak skor tek başına otomatik bir yönlendirme kararı "
                            "vermemelidir. Oksijenlenmeyi ve genel klinik tabloyu birlikte "
                            "değerlendirin.",
                      .de = ". Mittlere Schwere. Eine stationäre Aufnahme oder sehr engmaschige "
                            "Beobachtung ist oft angemessen, der Score allein sollte aber keine "
                            "automatische Entscheidung über die weitere Versorgung treffen. "
                            "Oxygenierung und klinisches Gesamtbild einbeziehen."})};
    }
    // Covers 3, 4 and 5 with one label and one text. They are told apart only by the shown score
    // and by the percentage in the lead: 17.0%, 41.5% or 57.0%.
    return {
        value, points(c),
        s(c, {.en = "High Severity — Hospitalize, Assess ICU",
              .tr = "Yüksek Şiddet — Hastaneye Yatır, YBÜ Değerlendir",
              .de = "Hohe Schwere — stationär, ITS prüfen"}),
        SevClass::high,
        lead +
            s(c,
              {.en = ". High severity. Hospitalize and assess for severe CAP criteria/organ "
                     "dysfunction. ICU need should not be determined by CURB-65 alone, but by "
                     "severe CAP criteria and the full clinical picture.",
               .tr = ". Yüksek şiddet. Hastaneye yatırın ve ağır TKP kriterleri/organ "
                     "disfonksiyonu açısından değerlendirin. YBÜ gereksinimi yalnızca CURB-65 ile "
                     "değil, ağır TKP kriterleri ve tüm klinik tabloyla belirlenmelidir.",
               .de = ". Hohe Schwere. Stationär aufnehmen und auf Kriterien einer schweren "
                     "ambulant erworbenen Pneumonie/Organdysfunktion prüfen. Der ITS-Bedarf "
                     "sollte nicht allein nach CURB-65, sondern nach den Kriterien der schweren "
                     "Pneumonie und dem klinischen Gesamtbild bestimmt werden."})};
}

// ---- psi ------------------------------------------------------------------------------------

const Criterion kPsi[] = {
    {"nursing_home", 10}, {"neoplastic", 30}, {"liver", 20},      {"chf", 10},
    {"cvd", 10},          {"renal", 10},      {"altered_ms", 20}, {"rr30", 20},
    {"sbp90", 20},        {"temp35_40", 15},  {"hr125", 10},
};

// An age that reads as a finite number: unreadable text or a number beyond range is as good as
// none, since counting it as 0 would show a falsely low score.
bool psiAgeUsable(const CalcValues& values) {
    // A missing age is turned away first, so that only an entry that is there gets parsed.
    if (!hasValue(values, QStringLiteral("age"))) {
        return false;
    }
    // Parses the text of the entry itself, because the result tells unreadable input apart from a
    // real 0. computePsi fetches the age with n() only after this check has passed.
    const auto age = number_text::readDecimal(values.value(QStringLiteral("age")).textForm());
    // The order matters: the parsed value may be read only if there is one. The second test then
    // rejects infinity and NaN, which would make the comparisons with the score bands meaningless.
    return age && std::isfinite(*age);
}

// The age is asked for first; the sex is asked for too, since it moves the score by 10 points.
CalculatorResult psiIncomplete(const CalcValues& values, const ComputeContext& c) {
    // Both psiIncomplete and computePsi judge the sex by its presence only; the chosen value is
    // first looked at in the calculation.
    const bool sexMissing = !hasValue(values, QStringLiteral("sex"));
    // Asks for the sex alone only when the age is already usable. In the other cases the function
    // goes on to the age prompt, so an unreadable age is treated like an absent one.
    if (psiAgeUsable(values) && sexMissing) {
        return calc_result::missingInput(
            s(c, {.en = "Select Sex", .tr = "Cinsiyet Seçiniz", .de = "Geschlecht auswählen"}),
            s(c, {.en = "Patient sex is required to calculate the PSI score.",
                  .tr = "PSI skoru hesaplamak için hastanın cinsiyetini seçmeniz gereklidir.",
                  .de = "Das Geschlecht des Patienten ist zur Berechnung des PSI-Scores "
                        "erforderlich."}),
            QString(), SevClass::info);
    }
    // The title names only the age, while the text also mentions the sex if that is missing too.
    // With neither entered the user therefore learns of both at once and is not sent back a second
    // time.
    return calc_result::missingInput(
        s(c, {.en = "Enter Age", .tr = "Yaş Giriniz", .de = "Alter eingeben"}),
        sexMissing
            ? s(c, {.en = "Patient age and sex are required to calculate the PSI score.",
                    .tr = "PSI skoru hesaplamak için hastanın yaşını girmeniz ve cinsiyetini "
                          "seçmeniz gereklidir.",
                    .de = "Alter und Geschlecht des Patienten sind zur Berechnung des PSI-Scores "
                          "erforderlich."})
            : s(c,
                {.en = "Patient age is required to calculate the PSI score.",
                 .tr = "PSI skoru hesaplamak için hastanın yaşını girmeniz gereklidir.",
                 .de = "Das Alter des Patienten ist zur Berechnung des PSI-Scores erforderlich."}),
        QString(), SevClass::info);
}

// Starts from the age in years, takes off 10 for a female patient, adds the points of the ticked
// criteria and sorts the total into four bands ending at 50, 70, 90 and above. Age and sex are
// required; ticking no criterion is a valid answer, so there is no prompt for that.
CalculatorResult computePsi(const CalcValues& values, const ComputeContext& c) {
    // Checked here as well as in psiIncomplete, which is also registered separately with the
    // calculator. The calculation below can thus rely on a finite age and a present sex, whichever
    // way it is called.
    if (!psiAgeUsable(values) || !hasValue(values, QStringLiteral("sex"))) {
        return psiIncomplete(values, c);
    }
    // Compares with the exact option value that psiFields() offers. Any other value leaves the age
    // without the deduction, so renaming the option there would quietly add 10 points for female
    // patients.
    const bool female = values.value(QStringLiteral("sex")).textForm() == QLatin1String("female");
    // Example: a female patient aged 80 with sbp90 and renal ticked gets 80 - 10 + 20 + 10 = 100,
    // which is in the highest band. A male patient of the same age with nothing ticked gets 80 and
    // is one band lower.
    const double score = calc_result::finite(n(values, QStringLiteral("age")) - (female ? 10 : 0) +
                                             sumTicked(values, kPsi));
    // Rounding affects only the shown text. The bands below compare the unrounded score.
    const QString value = number_text::plainInteger(number_text::roundToInteger(score));
    // 50 is included: a male patient aged 50 or a female patient aged 60, with nothing ticked,
    // both score 50 and end here.
    if (score <= 50) {
        return {
            value, points(c),
            s(c, {.en = "Partial PSI — Lower Estimated Risk",
                  .tr = "Kısmi PSI — Daha Düşük Tahmini Risk",
                  .de = "Partieller PSI — niedrigeres geschätztes Risiko"}),
            SevClass::low,
            s(c,
              {.en =
                   "This simplified PSI-style tool suggests lower risk, but it does not include "
                   "the full formal PORT/PSI variables. A low score can support outpatient care, "
                   "but oxygenation, oral intake, comorbidity stability, and social support still "
                   "need separate assessment.",
               .tr = "Bu basitleştirilmiş PSI tarzı araç daha düşük risk düşündürür, ancak resmi "
                     "PORT/PSI değişkenlerinin tamamını içermez. Düşük puan ayaktan tedaviyi "
                     "destekleyebilir; yine de oksijenlenme, ağızdan alım, komorbiditelerin "
                     "stabilitesi ve sosyal destek ayrıca değerlendirilmelidir.",
               .de = "Dieses vereinfachte PSI-artige Werkzeug spricht für ein niedrigeres Risiko, "
                     "enthält aber nicht alle Variablen des formalen PORT/PSI. Ein niedriger Wert "
                     "kann eine ambulante Behandlung stützen, Oxygenierung, orale Aufnahme, "
                     "Stabilität der Begleiterkrankungen und soziale Unterstützung müssen aber "
                     "gesondert beurteilt werden."})};
    }
    // Has the same low severity as the band before; only label and note tell the two apart. A male
    // patient aged 60 with chf ticked reaches exactly 70 and still belongs here.
    if (score <= 70) {
        return {
            value, points(c),
            s(c, {.en = "Partial PSI — Intermediate Estimated Risk",
                  .tr = "Kısmi PSI — Orta Tahmini Risk",
                  .de = "Partieller PSI — intermediäres geschätztes Risiko"}),
            SevClass::low,
            s(c,
              {.en =
                   "This simplified PSI-style tool suggests intermediate risk. Observation, brief "
                   "admission, or careful outpatient follow-up may be appropriate, but it does not "
                   "replace a formal PORT class.",
               .tr = "Bu basitleştirilmiş PSI tarzı araç orta düzey risk düşündürür. Gözlem, kısa "
                     "süreli yatış veya dikkatli ayaktan izlem uygun olabilir, ancak resmi PORT "
                     "sınıfının yerini tutmaz.",
               .de =
                   "Dieses vereinfachte PSI-artige Werkzeug spricht für ein intermediäres Risiko. "
                   "Beobachtung, kurze stationäre Aufnahme oder sorgfältige ambulante Nachsorge "
                   "können angemessen sein, ersetzen aber keine formale PORT-Klasse."})};
    }
    // The first band that is not of low severity; it ends at 90 inclusive. A male patient aged 64
    // with liver ticked scores 64 + 20 = 84.
    if (score <= 90) {
        return {
            value, points(c),
            s(c, {.en = "Partial PSI — Higher Estimated Risk",
                  .tr = "Kısmi PSI — Yüksek Tahmini Risk",
                  .de = "Partieller PSI — höheres geschätztes Risiko"}),
            SevClass::mod,
            s(c,
              {.en =
                   "This simplified PSI-style tool suggests higher risk. Hospital admission is "
                   "often appropriate. Severe CAP/ICU decisions should not be made from this score "
                   "alone; use ATS/IDSA severe CAP criteria and organ dysfunction assessment as "
                   "well.",
               .tr = "Bu basitleştirilmiş PSI tarzı araç daha yüksek risk düşündürür. Hastaneye "
                     "yatış çoğu zaman uygundur. Ağır TKP/YBÜ kararları yalnızca bu skora göre "
                     "verilmemelidir; ATS/IDSA ağır TKP kriterlerini ve organ disfonksiyonu "
                     "değerlendirmesini de kullanın.",
               .de = "Dieses vereinfachte PSI-artige Werkzeug spricht für ein höheres Risiko. Eine "
                     "stationäre Aufnahme ist oft angemessen. Entscheidungen über eine schwere "
                     "Pneumonie/ITS-Aufnahme sollten nicht allein nach diesem Score getroffen "
                     "werden; zusätzlich die ATS/IDSA-Kriterien der schweren ambulant erworbenen "
                     "Pneumonie und die Beurteilung von Organdysfunktionen heranziehen."})};
    }
    // Everything above 90. There is no upper limit, so age and criteria together can go well
    // beyond 100.
    return {
        value, points(c),
        s(c, {.en = "Partial PSI — Highest Estimated Risk",
              .tr = "Kısmi PSI — En Yüksek Tahmini Risk",
              .de = "Partieller PSI — höchstes geschätztes Risiko"}),
        SevClass::high,
        s(c,
          {.en = "This simplified PSI-style tool suggests very high risk. Hospitalize and plan "
                 "close monitoring. ICU need should be determined from severe CAP criteria and the "
                 "full clinical picture; this tool is not a substitute for the formal complete "
                 "PSI/PORT score.",
           .tr = "Bu basitleştirilmiş PSI tarzı araç çok yüksek risk düşündürür. Hastaneye yatırın "
                 "ve yakın izlem planlayın. YBÜ gereksinimi ağır TKP kriterleri ve tüm klinik "
                 "tabloya göre belirlenmelidir; bu araç resmi ve eksiksiz PSI/PORT skorunun yerini "
                 "tutmaz.",
           .de = "Dieses vereinfachte PSI-artige Werkzeug spricht für ein sehr hohes Risiko. "
                 "Stationär aufnehmen und eine engmaschige Überwachung planen. Der ITS-Bedarf "
                 "sollte nach den Kriterien der schweren Pneumonie und dem klinischen Gesamtbild "
                 "bestimmt werden; dieses Werkzeug ersetzt nicht den formalen vollständigen "
                 "PSI/PORT-Score."})};
}

// ---- definitions ----------------------------------------------------------------------------

CalculatorPtr pulmonary(const char* id, const char* icon, quint32 color,
                        QList<CalculatorField> fields, ComputeFn compute, ComputeFn incomplete,
                        QStringList keywords) {
    // Fills in what the calculators of this group have in common, the category and the combinable
    // flag, and takes the rest from the caller. The fields and keywords arrive by value and are
    // moved on, which saves copying the lists. The id and the icon name are read as Latin-1, so
    // they must not contain other characters.
    return makeCalculator({
        .id = QString::fromLatin1(id),
        .category = QStringLiteral("pulmonary"),
        .icon = QString::fromLatin1(icon),
        .iconColor = color,
        .combinable = true,
        .fields = std::move(fields),
        .compute = {compute, incomplete},
        .keywords = std::move(keywords),
    });
}

// Writes out the fields by hand, since this score has no Criterion table. The keys and points have
// to agree with those in computeGeneva: a key spelled differently would never be found ticked
// there, and different points would make the form disagree with the result.
QList<CalculatorField> genevaFields() {
    // Only the two heart-rate boxes pass a group name; the others use the default. computeGeneva
    // does not depend on the grouping, as it picks the higher band itself when both are ticked.
    const auto box = [](const char* key, double points, const char* group = "") {
        return CalculatorField::checkboxInput(QString::fromLatin1(key), points, false,
                                              QString::fromLatin1(group));
    };
    // The two heart-rate boxes carry 3 and 5 points, but at most one of them counts, so the
    // highest total is 22 and not the 25 that the listed points add up to.
    return {box("age65", 1),
            box("prior_dvt", 3),
            box("surgery1m", 2),
            box("active_ca", 2),
            box("unilateral", 3),
            box("hemoptysis", 2),
            box("hr75_94", 3, "geneva_hr"),
            box("hr95", 5, "geneva_hr"),
            box("pain_palp", 4)};
}

// Puts the two required inputs in front of the optional checkboxes, in the order in which
// psiIncomplete asks for them.
QList<CalculatorField> psiFields() {
    // The keys "age" and "sex" and the option "female" are looked up by the same spelling in the
    // psi functions above. A change here has to be made there as well.
    QList<CalculatorField> fields = {
        CalculatorField::numberInput(QStringLiteral("age"), 18, 110, 1),
        CalculatorField::selectInput(QStringLiteral("sex"), {"male", "female"}),
    };
    // Age and sex are not in kPsi because they are not simple ticks with fixed points: the age
    // counts by its own value and the sex as a deduction.
    fields << checkboxes(kPsi);
    return fields;
}

// Joins each id with its fields, its compute function and its search words. Where a score has a
// table, the one passed to checkboxes() here must be the one that its compute function sums, or
// ticked boxes would not be counted.
CalculatorList buildPulmonaryCalculators() {
    // Only psi passes a function for incomplete input, because only it has required entries. The
    // other five pass nullptr and answer an untouched form within their compute function. The
    // keywords mix Turkish, English and German terms and are not tied to the current language.
    return {
        pulmonary("wells_pe", "air", 0xFF2B6CB0, checkboxes(kWellsPe), computeWellsPe, nullptr,
                  {"pulmoner emboli", "PE", "emboli", "akciğer pıhtısı", "pulmonary embolism",
                   "akciğer embolisi", "LE", "Lungenembolie"}),
        pulmonary("wells_dvt", "arrow_downward", 0xFF2B6CB0, checkboxes(kWellsDvt), computeWellsDvt,
                  nullptr,
                  {"derin ven trombozu", "DVT", "bacak pıhtısı", "bacak şişliği",
                   "deep vein thrombosis", "venöz tromboz", "Tiefe Venenthrombose"}),
        pulmonary("perc", "check_circle_outline", 0xFF319795, checkboxes(kPerc), computePerc,
                  nullptr,
                  {"pulmoner emboli ekarte", "PE dışlama", "PE exclusion", "emboli", "PE ekarte",
                   "PE-Ausschluss"}),
        pulmonary("geneva", "access_time", 0xFF2B6CB0, genevaFields(), computeGeneva, nullptr,
                  {"pulmoner emboli", "PE skoru", "revize geneva", "emboli", "revize cenevre",
                   "Genfer Score"}),
        pulmonary("curb65", "local_hospital_outlined", 0xFF319795, checkboxes(kCurb65),
                  computeCurb65, nullptr,
                  {"pnömoni şiddeti", "zatürre", "zatürre şiddeti", "pneumonia severity",
                   "community-acquired", "Pneumonie", "zatürre skoru"}),
        pulmonary("psi", "people_outline", 0xFF319795, psiFields(), computePsi, psiIncomplete,
                  {"pnömoni", "zatürre", "pneumonia", "PORT score", "zatürre indeksi", "CAP",
                   "Pneumonie-Schwere"}),
    };
}

} // namespace

// The only function here that is visible outside the unnamed namespace; the tables and compute
// functions are reached through the list it returns.
const CalculatorList& pulmonaryCalculators() {
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid and later calls cost no rebuilding. The language guarantees that this happens once,
    // even if several threads make the first call together.
    static const CalculatorList list = buildPulmonaryCalculators();
    return list;
}
