// Liver and gastrointestinal scores: child_pugh, meld_na, ranson, gbs.
//
// child_pugh, meld_na and ranson write their result texts here in three languages (Turkish for
// "tr", German for "de", English for any other code); gbs takes its banded texts from the
// translation tables through the shared Glasgow-Blatchford logic and writes its guards here.

#include "core/data/calculators/calculator_lists.h"
#include "core/data/calculators/gbs_logic.h"
#include "core/models/calc_values.h"
#include "core/text/number_text.h"
#include "core/text/texts.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

using calc_result::finite;
using calc_values::b;
using calc_values::hasValue;
using calc_values::hasValues;
using calc_values::n;

// Picks the wording for the caller's language, so the functions below can write each text once as
// an .en/.tr/.de group. C++ requires designated initializers to follow declaration order, so a new
// text must keep en, tr, de in that sequence.
QString s(const ComputeContext& context, const Texts& texts) {
    return texts.in(context.lang);
}

// Declares a checkbox and the points attached to it. The compute functions in this file look up
// ticks by key and never read these points, so changing a number here does not change a total
// worked out below. The key goes through fromLatin1 and should stay plain ASCII.
CalculatorField box(const char* key, double points) {
    return CalculatorField::checkboxInput(QString::fromLatin1(key), points);
}

// The limits and step only describe the input field. The compute functions do not rely on them and
// apply their own guards and clamps.
CalculatorField numberField(const char* key, double min, double max, double step) {
    return CalculatorField::numberInput(QString::fromLatin1(key), min, max, step);
}

// The options are taken by value and moved on, so a braced list at the call site is handed over
// without a further copy.
CalculatorField select(const char* key, QList<CalcValue> options) {
    return CalculatorField::selectInput(QString::fromLatin1(key), std::move(options));
}

// Shared factory for the four calculators: it fixes the category and the combinable flag, so a
// change to either affects them all. compute and incomplete travel as a pair, and incomplete may
// be nullptr, as ranson shows.
CalculatorPtr liver(const char* id, const char* icon, quint32 color, QList<CalculatorField> fields,
                    ComputeFn compute, ComputeFn incomplete, QStringList keywords) {
    // id and icon are decoded as Latin-1, which is enough for ASCII names. The keywords are
    // already QStrings built from UTF-8 literals. Sending them through fromLatin1 as well would
    // garble letters such as "ğ" and "ş".
    return makeCalculator({
        .id = QString::fromLatin1(id),
        .category = QStringLiteral("liver"),
        .icon = QString::fromLatin1(icon),
        .iconColor = color,
        .combinable = true,
        .fields = std::move(fields),
        .compute = {compute, incomplete},
        .keywords = std::move(keywords),
    });
}

// ---- child_pugh -----------------------------------------------------------------------------

const QStringList childPughKeys = {"bilirubin", "albumin", "inr", "ascites", "enceph"};

// The values parameter is unnamed because the text does not depend on what has been entered. It
// stays in the signature so that the function fits ComputeFn and can serve both as the registered
// incomplete handler and as the early return of computeChildPugh.
CalculatorResult childPughIncomplete(const CalcValues&, const ComputeContext& c) {
    return calc_result::missingInput(
        s(c, {.en = "Complete Required Inputs",
              .tr = "Gerekli Alanları Tamamlayın",
              .de = "Erforderliche Angaben vervollständigen"}),
        s(c,
          {.en = "Do not assign a Child-Pugh class until bilirubin, albumin, INR, ascites, and "
                 "encephalopathy are all entered. Ascites and encephalopathy components are "
                 "treatment-dependent and clinically subjective.",
           .tr =
               "Bilirubin, albümin, INR, asit ve ensefalopatinin tümü girilmeden Child-Pugh sınıfı "
               "belirlemeyin. Asit ve ensefalopati bileşenleri tedaviye bağlıdır ve klinik olarak "
               "özneldir.",
           .de = "Vergeben Sie keine Child-Pugh-Klasse, bevor Bilirubin, Albumin, INR, Aszites und "
                 "Enzephalopathie vollständig eingegeben sind. Aszites und Enzephalopathie hängen "
                 "von "
                 "der Behandlung ab und sind klinisch subjektiv."}));
}

// Adds the five component grades and maps the sum to a class. Each select offers 1, 2 or 3, so a
// complete form gives 5 to 15: A is 5-6, B is 7-9 and C is 10-15. For example 2 + 1 + 1 + 3 + 2 =
// 9, which is class B and is shown as "9 (B)".
CalculatorResult computeChildPugh(const CalcValues& values, const ComputeContext& c) {
    // All five keys must be present before anything is added. A total over fewer components would
    // be too low for the class limits below, which assume a minimum of 5.
    if (!hasValues(values, childPughKeys)) {
        return childPughIncomplete(values, c);
    }
    std::int64_t sum = 0;
    // n() yields a double, so each grade is reduced to a whole number before it is added. The sum
    // therefore stays an integer and the class limits need no rounding rule. The loop uses the
    // same key list as the guard, so a component added there is both required and counted.
    for (const QString& key : childPughKeys) {
        sum = number_text::checkedAdd(sum, number_text::truncateToInteger(n(values, key)));
    }
    QString letter;
    // sev has no initial value, so each branch below must set it, together with letter and note,
    // before the return statement reads it.
    SevClass sev;
    QString note;
    // The branches run from low to high and test only upper limits, so their order matters. With
    // the 9 limit first, a sum of 5 or 6 would be reported as class B.
    if (sum <= 6) {
        letter = QStringLiteral("A");
        sev = SevClass::low;
        note = s(
            c,
            {.en = "Child-Pugh A suggests better preserved hepatic reserve relative to higher "
                   "classes. Do not use it alone as an individualized survival estimate, discharge "
                   "tool, or transplant-priority decision. Interpret it together with "
                   "decompensation history, portal-hypertension findings, and MELD-based "
                   "assessment when needed.",
             .tr =
                 "Child-Pugh A, daha yüksek sınıflara göre daha iyi korunmuş karaciğer rezervini "
                 "düşündürür. Tek başına bireysel sağkalım tahmini, taburculuk aracı veya nakil "
                 "önceliği kararı olarak kullanmayın. Dekompansasyon öyküsü, portal hipertansiyon "
                 "bulguları ve gerektiğinde MELD temelli değerlendirmeyle birlikte yorumlayın.",
             .de = "Child-Pugh A spricht im Vergleich zu höheren Klassen für eine besser erhaltene "
                   "Leberreserve. Nicht allein als individuelle Überlebensschätzung, "
                   "Entlassungskriterium oder Grundlage der Transplantationspriorität verwenden. "
                   "Zusammen mit früheren Dekompensationen, Zeichen portaler Hypertension und bei "
                   "Bedarf einer MELD-basierten Beurteilung interpretieren."});
    } else if (sum <= 9) {
        letter = QStringLiteral("B");
        sev = SevClass::mod;
        note = s(
            c,
            {.en = "Child-Pugh B suggests clinically significant hepatic dysfunction and a higher "
                   "risk of decompensation. Reassess medication choice/dosing, portal-hypertension "
                   "complications, and transplant referral in the full clinical context. Do not "
                   "use historical survival percentages as a precise prognosis for the current "
                   "patient.",
             .tr = "Child-Pugh B, klinik olarak anlamlı karaciğer işlev bozukluğunu ve daha yüksek "
                   "dekompansasyon riskini düşündürür. İlaç seçimini/dozunu, portal hipertansiyon "
                   "komplikasyonlarını ve nakil merkezine sevki tüm klinik bağlamda yeniden "
                   "değerlendirin. Tarihsel sağkalım yüzdelerini mevcut hasta için kesin bir "
                   "prognoz olarak kullanmayın.",
             .de = "Child-Pugh B spricht für eine klinisch relevante Leberfunktionsstörung und ein "
                   "höheres Dekompensationsrisiko. Arzneimittelwahl und -dosierung, Komplikationen "
                   "der portalen Hypertension und eine Transplantationsüberweisung im gesamten "
                   "klinischen Kontext neu bewerten. Historische Überlebensraten nicht als genaue "
                   "Prognose für den aktuellen Patienten verwenden."});
    } else {
        letter = QStringLiteral("C");
        sev = SevClass::high;
        note = s(
            c,
            {.en = "Child-Pugh C is consistent with advanced decompensated liver disease. Consider "
                   "urgent hepatology/transplant evaluation and close complication-focused "
                   "follow-up when clinically appropriate. Do not interpret historical 1- and "
                   "2-year survival percentages as a current patient-specific prognosis.",
             .tr = "Child-Pugh C, ileri evre dekompanse karaciğer hastalığı ile uyumludur. Klinik "
                   "olarak uygunsa acil hepatoloji/nakil değerlendirmesi ve komplikasyonlara "
                   "odaklı yakın izlem düşünün. Tarihsel 1 ve 2 yıllık sağkalım yüzdelerini mevcut "
                   "hastaya özgü bir prognoz olarak yorumlamayın.",
             .de =
                 "Child-Pugh C entspricht einer fortgeschrittenen dekompensierten Lebererkrankung. "
                 "Wenn klinisch angemessen, eine dringende hepatologische bzw. "
                 "Transplantationsbeurteilung und eine engmaschige, auf Komplikationen "
                 "ausgerichtete Nachsorge erwägen. Historische 1- und 2-Jahres-Überlebensraten "
                 "nicht als aktuelle patientenspezifische Prognose deuten."});
    }
    // The sum and letter go into the value, and the unit stays empty because the score has none.
    // The label repeats the class as "Child-Pugh B" and is the same in all three languages; only
    // the note is translated.
    return {QStringLiteral("%1 (%2)").arg(QString::number(sum), letter), QString(),
            QStringLiteral("Child-Pugh ") + letter, sev, note};
}

// ---- meld_na --------------------------------------------------------------------------------

CalculatorResult meldNaIncomplete(const CalcValues&, const ComputeContext& c) {
    // Uses the shared label for missing inputs, while the message names the four required values.
    // Dialysis is not among them, which matches the guard in computeMeldNa.
    return calc_result::missingInput(
        calc_result::completeRequiredInputsLabel(c.lang),
        s(c,
          {.en = "Enter bilirubin, creatinine, INR, and sodium to calculate MELD-Na.",
           .tr = "MELD-Na hesaplamak için bilirubin, kreatinin, INR ve sodyum değerlerini girin.",
           .de = "Geben Sie Bilirubin, Kreatinin, INR und Natrium ein."}));
}

// Computes MELD from bilirubin, INR and creatinine, then adjusts it for sodium. Worked example
// without dialysis: bilirubin 3, INR 1.5, creatinine 2 give 4.15 + 4.54 + 6.63 + 6.43 = 21.76.
// With sodium 130 the result is 21.76 + 9.24 - 5.03 = 25.97, so the card shows 26 in the
// higher-risk band.
CalculatorResult computeMeldNa(const CalcValues& values, const ComputeContext& c) {
    // The dialysis box is left out of the required keys, so a form that never touched it can still
    // be scored. Creatinine stays required even when dialysis is ticked, although its value is
    // then replaced.
    if (!hasValues(values, {"bilirubin", "creatinine", "inr", "sodium"})) {
        return meldNaIncomplete(values, c);
    }
    // Dialysis sets creatinine to 4.0 whatever was entered. Otherwise the value is held between 1
    // and 4, so 0.6 counts as 1 and 7.2 counts as 4. The floor of 1 makes the logarithm zero
    // instead of negative, so a low creatinine cannot pull the score down.
    const double creatinine =
        b(values, "dialysis") ? 4.0 : std::max(std::min(n(values, "creatinine"), 4.0), 1.0);
    // Bilirubin and INR get the same floor of 1, because their fields accept values down to 0.1
    // and 0.5, whose logarithms are negative. Neither has an upper limit here; large values are
    // held back only by the cap on the whole score.
    const double bilirubin = std::max(n(values, "bilirubin"), 1.0);
    const double inr = std::max(n(values, "inr"), 1.0);
    // With all three inputs at their floor the logarithms vanish and the score is 6.43, the lowest
    // it can be. finite() is applied before the cap because std::min returns its first argument
    // when that is NaN, so the cap alone would let a NaN through.
    const double meld = std::min(finite(3.78 * std::log(bilirubin) + 11.2 * std::log(inr) +
                                        9.57 * std::log(creatinine) + 6.43),
                                 40.0);
    // Limits the sodium deficit, 137 - sodium, to the range 0 to 12. A sodium of 142 counts as 137
    // and adds nothing, while 118 counts as 125 and adds no more than 125 would.
    const double sodium = std::clamp(n(values, "sodium"), 125.0, 137.0);
    double meldNa = meld;
    // The sodium term applies only above 11, tested on the unrounded MELD; at 11 or below the two
    // scores are equal. The term equals deficit * (1.32 - 0.033 * meld), which shrinks as MELD
    // rises and reaches zero at 40. At MELD 12 and sodium 125 it adds 12 * 0.924 = 11.09.
    if (meld > 11) {
        meldNa = meld + 1.32 * (137 - sodium) - 0.033 * meld * (137 - sodium);
    }
    // Holds the final score to 6-40. The earlier limits already lead to values inside this range,
    // so these bounds matter mainly if a coefficient or clamp above is changed.
    meldNa = std::max(std::min(meldNa, 40.0), 6.0);

    QString label;
    // Left without an initial value, so every band below has to assign it along with the label.
    SevClass sev;
    // The bands compare the unrounded MELD-Na, and rounding happens afterwards for display only.
    // They are tested from the top down, so 15 up to just under 25 is intermediate and anything
    // below 15 is lower risk.
    if (meldNa >= 25) {
        label = s(c, {.en = "Higher 90-Day Risk",
                      .tr = "Daha Yüksek 90-Günlük Risk",
                      .de = "Höheres 90-Tage-Risiko"});
        sev = SevClass::high;
    } else if (meldNa >= 15) {
        label = s(c, {.en = "Intermediate 90-Day Risk",
                      .tr = "Orta 90-Günlük Risk",
                      .de = "Mittleres 90-Tage-Risiko"});
        sev = SevClass::mod;
    } else {
        label = s(c, {.en = "Lower 90-Day Risk",
                      .tr = "Daha Düşük 90-Günlük Risk",
                      .de = "Niedrigeres 90-Tage-Risiko"});
        sev = SevClass::low;
    }
    // Both scores are rounded separately from their unrounded values. The sodium adjustment never
    // starts from a rounded MELD, which would shift the result: in the example above, 21.76 is
    // shown as 22 but enters the formula as 21.76.
    const QString meldText = QString::number(number_text::roundToInteger(meld));
    const QString meldNaText = QString::number(number_text::roundToInteger(meldNa));
    // The note starts with both numbers so the effect of sodium can be seen, for example "MELD: 22
    // | MELD-Na: 26". Each translation begins with a full stop because it is joined directly to
    // the last number; a new wording must keep it.
    const QString note =
        QStringLiteral("MELD: ") + meldText + QStringLiteral(" | MELD-Na: ") + meldNaText +
        s(c,
          {.en = ". Interpret only for prognosis or historical comparison. Current OPTN allocation "
                 "uses "
                 "the official MELD calculator for candidates age 12 and older; adult candidates "
                 "registered at age 18 or older require MELD 3.0 inputs including albumin and sex "
                 "for "
                 "calculation.",
           .tr =
               ". Yalnızca prognoz veya tarihsel karşılaştırma için yorumlayın. Güncel OPTN organ "
               "dağıtımı, 12 yaş ve üzeri adaylar için resmi MELD hesaplayıcısını kullanır; 18 yaş "
               "veya üzerinde kaydedilen erişkin adayların hesaplanması için albümin ve cinsiyeti "
               "de "
               "içeren MELD 3.0 verileri gerekir.",
           .de = ". Nur zur Prognose oder zum historischen Vergleich interpretieren. Die aktuelle "
                 "OPTN-Allokation verwendet für Kandidaten ab 12 Jahren den offiziellen "
                 "MELD-Rechner; "
                 "erwachsene Kandidaten, die ab 18 Jahren gelistet wurden, benötigen für die "
                 "Berechnung "
                 "MELD-3.0-Angaben einschließlich Albumin und Geschlecht."});
    return {meldNaText, s(c, {.en = "points", .tr = "puan", .de = "Punkte"}), label, sev, note};
}

// ---- ranson ---------------------------------------------------------------------------------

const QStringList ransonAdmissionKeys = {"age55", "wbc16", "gluc200", "ldh350", "ast250"};
// Kept apart from the admission keys because computeRanson counts both lists but uses the presence
// of these keys to decide whether the result is still preliminary. The strings must match the
// checkbox keys in buildLiverCalculators, since the compiler cannot detect a mismatch.
const QStringList ranson48HourKeys = {"hct10", "bun5", "ca8", "po260", "base4", "fluid6"};

// Counts ticked criteria, one each whichever list they belong to, and returns from the first case
// that fits: untouched form, no 48-hour entry, then the bands in rising order. No separate
// incomplete handler is registered for this score, so the missing-data cases are handled here.
CalculatorResult computeRanson(const CalcValues& values, const ComputeContext& c) {
    // An untouched form gets a prompt instead of a score. Otherwise it would go on to show a count
    // of 0, as if the criteria had been considered and found absent.
    if (values.isEmpty()) {
        return calc_result::prompt(
            QString(),
            s(c, {.en = "Evaluate Criteria",
                  .tr = "Kriterleri Değerlendirin",
                  .de = "Kriterien prüfen"}),
            s(c,
              {.en = "Ranson is a legacy 48-hour prognostic score and should not be used in "
                     "isolation "
                     "at initial presentation. For early triage, organ failure, hemodynamics, and "
                     "the "
                     "revised Atlanta severity framework matter more.",
               .tr =
                   "Ranson, tarihsel bir 48 saatlik prognostik skordur ve ilk başvuruda tek başına "
                   "kullanılmamalıdır. Erken triyajda organ yetmezliği, hemodinami ve revize "
                   "Atlanta "
                   "şiddet sınıflaması daha önemlidir.",
               .de = "Ranson ist ein historischer 48-Stunden-Prognosescore und sollte bei der "
                     "Erstvorstellung nicht isoliert verwendet werden. Für die frühe Triage sind "
                     "Organversagen, Hämodynamik und die revidierte Atlanta-Klassifikation "
                     "wichtiger."}),
            SevClass::mod);
    }
    int count = 0;
    // Records whether a 48-hour criterion has been answered, which is a different question from
    // whether one is met.
    bool any48Hour = false;
    for (const QString& key : ransonAdmissionKeys) {
        count += b(values, key) ? 1 : 0;
    }
    for (const QString& key : ranson48HourKeys) {
        count += b(values, key) ? 1 : 0;
        // Tests for the key, not for a tick: a box stored as unticked counts as answered and adds
        // nothing to the total. One such key is enough to move the result out of the preliminary
        // state.
        any48Hour = any48Hour || values.contains(key);
    }
    const QString value = QString::number(count);
    const QString unit = s(c, {.en = "criteria", .tr = "kriter", .de = "Kriterien"});
    // Must come before the bands. With only age55 and wbc16 ticked the count is 2, which the next
    // test would label as lower risk although nothing from the 48-hour list has been entered. The
    // count is still shown, but with a preliminary label and moderate severity.
    if (!any48Hour) {
        return {
            value, unit,
            s(c, {.en = "Preliminary — 48h Required",
                  .tr = "Ön Değerlendirme — 48 Saat Gerekli",
                  .de = "Vorläufig — 48 h erforderlich"}),
            SevClass::mod,
            s(c,
              {.en =
                   "Only admission criteria appear to be entered. A complete Ranson score "
                   "requires 48-hour data, so this result should not be used alone for discharge, "
                   "ICU, or prognostic decisions. Reassess with persistent organ failure (>48 h), "
                   "hemodynamics, and the revised Atlanta classification.",
               .tr = "Yalnızca başvuru kriterleri girilmiş görünüyor. Tam bir Ranson skoru 48 "
                     "saatlik veri gerektirir; bu nedenle bu sonuç tek başına taburculuk, yoğun "
                     "bakım veya prognoz kararları için kullanılmamalıdır. Kalıcı organ yetmezliği "
                     "(>48 saat), hemodinami ve revize Atlanta sınıflamasıyla yeniden "
                     "değerlendirin.",
               .de =
                   "Es scheinen nur Aufnahmekriterien eingegeben zu sein. Ein vollständiger "
                   "Ranson-Score erfordert 48-Stunden-Daten; dieses Ergebnis sollte daher nicht "
                   "allein für Entlassungs-, Intensiv- oder Prognoseentscheidungen verwendet "
                   "werden. Mit anhaltendem Organversagen (>48 h), Hämodynamik und der revidierten "
                   "Atlanta-Klassifikation neu beurteilen."})};
    }
    // First of four bands, covering 0 to 2. Each band returns at once, so the later tests need
    // only an upper limit and must stay in ascending order.
    if (count <= 2) {
        return {
            value, unit,
            s(c, {.en = "Lower Legacy Risk",
                  .tr = "Daha Düşük Legacy Risk",
                  .de = "Niedrigeres Legacy-Risiko"}),
            SevClass::low,
            s(c,
              {.en =
                   "The complete 48-hour Ranson score suggests a lower legacy-risk signal. It "
                   "still does not exclude severe acute pancreatitis; modern severity assessment "
                   "is based on persistent organ failure and local/systemic complications. Do not "
                   "use the score alone as a discharge tool.",
               .tr = "Tam 48 saatlik Ranson skoru daha düşük bir tarihsel risk sinyali düşündürür. "
                     "Yine de ağır akut pankreatiti dışlamaz; güncel şiddet değerlendirmesi kalıcı "
                     "organ yetmezliğine ve lokal/sistemik komplikasyonlara dayanır. Skoru tek "
                     "başına taburculuk aracı olarak kullanmayın.",
               .de =
                   "Der vollständige 48-Stunden-Ranson-Score spricht für ein niedrigeres "
                   "historisches Risikosignal. Eine schwere akute Pankreatitis ist damit nicht "
                   "ausgeschlossen; die heutige Schweregradbeurteilung beruht auf anhaltendem "
                   "Organversagen und lokalen/systemischen Komplikationen. Den Score nicht allein "
                   "als Entlassungskriterium verwenden."})};
    }
    // Reached only with 3 or more, so this band is 3 to 4.
    if (count <= 4) {
        return {
            value, unit,
            s(c, {.en = "Higher Legacy Risk",
                  .tr = "Daha Yüksek Legacy Risk",
                  .de = "Höheres Legacy-Risiko"}),
            SevClass::mod,
            s(c,
              {.en = "The complete 48-hour Ranson score suggests a higher legacy-risk signal. "
                     "Reassess the patient for persistent organ failure, SIRS, fluid-response "
                     "trajectory, and the revised Atlanta severity framework when deciding on "
                     "monitoring intensity.",
               .tr =
                   "Tam 48 saatlik Ranson skoru daha yüksek bir tarihsel risk sinyali düşündürür. "
                   "İzlem yoğunluğuna karar verirken hastayı kalıcı organ yetmezliği, SIRS, sıvı "
                   "yanıtının seyri ve revize Atlanta şiddet sınıflaması açısından yeniden "
                   "değerlendirin.",
               .de =
                   "Der vollständige 48-Stunden-Ranson-Score spricht für ein höheres historisches "
                   "Risikosignal. Bei der Entscheidung über die Überwachungsintensität den "
                   "Patienten auf anhaltendes Organversagen, SIRS, den Verlauf unter "
                   "Flüssigkeitstherapie und die revidierte Atlanta-Klassifikation neu "
                   "beurteilen."})};
    }
    // Covers 5 and 6. It shares the high severity class with the last band, so only the label and
    // the note tell the two apart.
    if (count <= 6) {
        return {
            value, unit,
            s(c, {.en = "Very High Legacy Risk",
                  .tr = "Çok Yüksek Legacy Risk",
                  .de = "Sehr hohes Legacy-Risiko"}),
            SevClass::high,
            s(c,
              {.en = "The complete 48-hour Ranson score suggests a very high legacy-risk signal. "
                     "Strongly consider higher-acuity monitoring or advanced care, but management "
                     "decisions should still be driven by organ failure, hemodynamics, and "
                     "complications.",
               .tr = "Tam 48 saatlik Ranson skoru çok yüksek bir tarihsel risk sinyali düşündürür. "
                     "Daha yoğun izlem veya ileri bakımı ciddi olarak düşünün; ancak tedavi "
                     "kararları yine organ yetmezliği, hemodinami ve komplikasyonlara göre "
                     "verilmelidir.",
               .de = "Der vollständige 48-Stunden-Ranson-Score spricht für ein sehr hohes "
                     "historisches Risikosignal. Eine intensivere Überwachung oder erweiterte "
                     "Versorgung ernsthaft erwägen; die Behandlungsentscheidungen sollten sich "
                     "dennoch nach Organversagen, Hämodynamik und Komplikationen richten."})};
    }
    // What remains is 7 to 11, the upper end being the five admission criteria plus the six
    // 48-hour criteria.
    return {
        value, unit,
        s(c, {.en = "Extreme Legacy Risk",
              .tr = "Aşırı Yüksek Legacy Risk",
              .de = "Extrem hohes Legacy-Risiko"}),
        SevClass::high,
        s(c,
          {.en = "The complete 48-hour Ranson score was associated with extreme risk in historical "
                 "cohorts. Do not interpret this as near-certain mortality; current prognostic and "
                 "level-of-care decisions should be based on persistent organ failure, "
                 "hemodynamics, and complications.",
           .tr = "Tam 48 saatlik Ranson skoru tarihsel kohortlarda aşırı yüksek riskle "
                 "ilişkilendirilmiştir. Bunu neredeyse kesin ölüm olarak yorumlamayın; güncel "
                 "prognoz ve bakım düzeyi kararları kalıcı organ yetmezliği, hemodinami ve "
                 "komplikasyonlara dayanmalıdır.",
           .de = "Der vollständige 48-Stunden-Ranson-Score war in historischen Kohorten mit einem "
                 "extremen Risiko verbunden. Dies nicht als nahezu sichere Sterblichkeit deuten; "
                 "aktuelle Prognose- und Versorgungsstufenentscheidungen sollten auf anhaltendem "
                 "Organversagen, Hämodynamik und Komplikationen beruhen."})};
}

// ---- gbs ------------------------------------------------------------------------------------

CalculatorResult gbsIncomplete(const CalcValues&, const ComputeContext& c) {
    // Passes an empty QString and the info severity explicitly, whereas the child_pugh and meld_na
    // versions give only a label and a message. The four history checkboxes are not mentioned
    // because they have their own check later in computeGbs.
    return calc_result::missingInput(
        s(c, {.en = "Complete Required Inputs",
              .tr = "Gerekli Verileri Tamamlayın",
              .de = "Pflichtangaben vervollständigen"}),
        s(c,
          {.en =
               "Do not estimate Glasgow-Blatchford risk from incomplete laboratory or hemodynamic "
               "data. Enter sex, BUN, hemoglobin, systolic blood pressure, and pulse before using "
               "the "
               "score.",
           .tr =
               "Eksik laboratuvar veya hemodinamik verilerden Glasgow-Blatchford riski tahmin "
               "etmeyin. Skoru kullanmadan önce cinsiyet, BUN, hemoglobin, sistolik kan basıncı ve "
               "nabzı girin.",
           .de =
               "Schätzen Sie das Glasgow-Blatchford-Risiko nicht aus unvollständigen Labor- oder "
               "Kreislaufdaten. Geben Sie Geschlecht, BUN, Hämoglobin, systolischen Blutdruck und "
               "Puls ein, bevor Sie den Score verwenden."}),
        QString(), SevClass::info);
}

// Works in three steps: reject missing measurements, compute the score through gbs_logic, then
// decide whether a low score may be shown yet. The last step exists because a 0 or 1 can simply
// mean that the history boxes were never looked at.
CalculatorResult computeGbs(const CalcValues& values, const ComputeContext& c) {
    const double urea = n(values, "bun");
    const double hb = n(values, "hgb");
    const double systolic = n(values, "sbp");
    const double heartRate = n(values, "hr");
    // The comparisons are written as !(x > 0) on purpose: that form is also true for NaN, while x
    // <= 0 would be false and let it pass. Zero and negative values are turned away as well. Sex
    // is a text choice, so it is tested for presence instead.
    if (!hasValue(values, "sex") || !(urea > 0) || !(hb > 0) || !(systolic > 0) ||
        !(heartRate > 0)) {
        return gbsIncomplete(values, c);
    }
    // One list serves both the tick count and the review check below, so the two cannot drift
    // apart. It is static, so it is built on the first call and reused.
    static const QStringList criteria = {"melena", "syncope", "hepatic_disease", "heart_failure"};
    int ticked = 0;
    for (const QString& key : criteria) {
        ticked += b(values, key) ? 1 : 0;
    }
    // The pulse is reduced to a yes/no at 100 inclusive: 99 is false, 100 is true. The arguments
    // are positional, with five bools and later three doubles side by side, so swapping two of the
    // same type would compile and silently change the score.
    const int score = gbs_logic::computeGlasgowBlatchfordScore(
        heartRate >= 100, b(values, "melena"), b(values, "syncope"), b(values, "hepatic_disease"),
        b(values, "heart_failure"), values.value("sex").textForm(), urea, hb, systolic);
    // A score of 2 or more is shown at once, and so is a lower one with at least one feature
    // ticked. A 0 or 1 without ticks is shown only after all four features have been reviewed. So
    // a score of 0 with three of four answered asks for review, and answering the fourth as absent
    // releases the result.
    if (score > 1 || ticked > 0 ||
        calc_values::reviewedCount(values, criteria) == criteria.size()) {
        return gbs_logic::buildGlasgowBlatchfordResult(QStringLiteral("gbs"), c.lang, score);
    }
    // The computed score is held back: value and unit are empty, so no reassuring low number
    // appears beside the request to finish the review.
    return calc_result::incompleteReview(
        QString(), QString(),
        s(c, {.en = "Review All Risk Features",
              .tr = "Tüm Risk Özelliklerini Gözden Geçirin",
              .de = "Alle Risikomerkmale prüfen"}),
        s(c,
          {.en =
               "Before calling this a very-low-risk/discharge candidate, explicitly review melena, "
               "syncope, hepatic disease, and heart failure history. Missing positive features can "
               "falsely lower the GBS.",
           .tr =
               "Bunu çok düşük riskli/taburculuk adayı olarak nitelendirmeden önce melena, senkop, "
               "karaciğer hastalığı ve kalp yetmezliği öyküsünü açıkça gözden geçirin. Eksik "
               "pozitif "
               "özellikler GBS'yi yanlışlıkla düşürebilir.",
           .de = "Bevor Sie dies als sehr niedriges Risiko bzw. als Kandidaten für eine Entlassung "
                 "werten, prüfen Sie ausdrücklich Meläna, Synkope, Lebererkrankung und "
                 "Herzinsuffizienz "
                 "in der Anamnese. Fehlende positive Merkmale können den GBS fälschlich senken."}),
        SevClass::mod);
}

// ---- definitions ----------------------------------------------------------------------------

CalculatorList buildLiverCalculators() {
    // The keys here are the contract with the compute functions, which look values up by the same
    // strings, so a rename has to be made in both places. The dialysis box carries 0 points
    // because it acts by replacing creatinine, not by adding to a total. The keywords mix Turkish,
    // English and German terms.
    return {
        liver("child_pugh", "account_tree_outlined", 0xFFE67E22,
              {select("bilirubin", {1, 2, 3}), select("albumin", {1, 2, 3}),
               select("inr", {1, 2, 3}), select("ascites", {1, 2, 3}), select("enceph", {1, 2, 3})},
              computeChildPugh, childPughIncomplete,
              {"karaciğer sirozu", "siroz", "hepatik yetmezlik", "liver cirrhosis", "karaciğer",
               "karaciğer skoru", "Leberzirrhose", "Zirrhose"}),
        liver("meld_na", "warning_amber_outlined", 0xFFE67E22,
              {numberField("bilirubin", 0.1, 100, 0.1), numberField("creatinine", 0.1, 30, 0.01),
               numberField("inr", 0.5, 20, 0.1), numberField("sodium", 100, 160, 1),
               box("dialysis", 0)},
              computeMeldNa, meldNaIncomplete,
              {"karaciğer transplantı", "siroz prognoz", "MELD", "UNOS", "karaciğer",
               "UNOS sıralaması", "Lebertransplantation", "Prognose"}),
        liver("ranson", "star_border", 0xFFD69E2E,
              {box("age55", 1), box("wbc16", 1), box("gluc200", 1), box("ldh350", 1),
               box("ast250", 1), box("hct10", 1), box("bun5", 1), box("ca8", 1), box("po260", 1),
               box("base4", 1), box("fluid6", 1)},
              computeRanson, nullptr,
              {"akut pankreatit", "pankreas", "pancreatitis", "Ranson", "akut pankreatit şiddeti",
               "Pankreatitis"}),
        liver("gbs", "bloodtype_outlined", 0xFFE53E3E,
              {numberField("bun", 1, 200, 0.1), numberField("hgb", 1, 25, 0.1),
               select("sex", {"male", "female"}), numberField("sbp", 30, 250, 1),
               numberField("hr", 30, 250, 1), box("melena", 1), box("syncope", 2),
               box("hepatic_disease", 2), box("heart_failure", 2)},
              computeGbs, gbsIncomplete,
              {"üst GI kanama", "gastrointestinal kanama", "GI bleeding", "Glasgow Blatchford",
               "mide kanaması", "üst sindirim kanaması", "GI-Blutung", "obere GI-Blutung"}),
    };
}

} // namespace

// Builds the list on the first call and returns the same object afterwards. Initialization of a
// local static is thread-safe in C++, and the object lives until program exit, so callers may keep
// the reference. The list is const and shared by all callers.
const CalculatorList& liverCalculators() {
    static const CalculatorList list = buildLiverCalculators();
    return list;
}
