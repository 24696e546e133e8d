// Intensive-care scores: qsofa, sofa, apache2, saps2, curreri, nutric.
//
// Result texts are written here in three languages (Turkish for "tr", German for "de", English
// for any other code); field and option labels come from the translation tables.

#include "core/data/calculators/calculator_lists.h"
#include "core/models/calc_values.h"
#include "core/text/number_text.h"
#include "core/text/texts.h"

#include <cmath>
#include <cstdint>

namespace {

using calc_result::finite;
using calc_result::fixed;
using calc_values::b;
using calc_values::hasValues;
using calc_values::n;

// Resolves one Texts literal against the language in the context, so every result text below can
// hold its three versions side by side. The designated initializers used at the call sites have to
// keep the order .en, .tr, .de: C++ requires designators to follow the declaration order of the
// members, so swapping two of them stops the code from compiling.
QString s(const ComputeContext& context, const Texts& texts) {
    return texts.in(context.lang);
}

QString pointsUnit(const ComputeContext& c) {
    // Shared by the results of all the calculators here except curreri, which reports an energy
    // amount and supplies its own daily unit.
    return s(c, {.en = "points", .tr = "puan", .de = "Punkte"});
}

// The label of the guards of sofa, curreri and nutric.
QString completeRequiredFieldsLabel(const ComputeContext& c) {
    // The apache2 and saps2 guards take their heading from
    // calc_result::completeRequiredInputsLabel instead, so a wording change here reaches only the
    // other three calculators.
    return s(c, {.en = "Complete Required Inputs",
                 .tr = "Gerekli Alanları Tamamlayın",
                 .de = "Erforderliche Angaben vervollständigen"});
}

// An option value cut to a whole number.
std::int64_t optionPoints(const CalcValues& values, const char* key) {
    // Used for select fields whose options are themselves the points (the six sofa organs, and
    // "chronic" and "admit" in saps2). The value is read as a double through n and turned into an
    // integer here, so that the sum and the band comparisons work on whole numbers. The nutric
    // options are text and go through nutricPoints instead.
    return number_text::truncateToInteger(n(values, QString::fromLatin1(key)));
}

// Fields are required unless the caller says otherwise. In this document only "pao2_fio2" passes
// false, because whether it is needed depends on another field. The key given here must be the
// same string that the compute function reads, since nothing but the spelling connects the two.
CalculatorField numberField(const char* key, double min, double max, double step,
                            bool required = true) {
    return CalculatorField::numberInput(QString::fromLatin1(key), min, max, step, required);
}

// The options are taken by value and moved on, so a caller can pass a temporary list or reuse one
// list for several fields, as sofa does with organPoints.
CalculatorField selectField(const char* key, QList<CalcValue> options) {
    return CalculatorField::selectInput(QString::fromLatin1(key), std::move(options));
}

// The points given here describe the field; the compute functions do not read them back.
// computeQsofa adds 1 per ticked box and computeSaps2 adds a literal 3 for "temp39", so a change
// of points has to be made in both places. std::nullopt is for a box that has no fixed points of
// its own, such as "mech_vent".
CalculatorField checkboxField(const char* key, std::optional<double> points) {
    return CalculatorField::checkboxInput(QString::fromLatin1(key), points);
}

// Low / Moderate / High, shared by apache2 and saps2.
QString lowWord(const ComputeContext& c) {
    // The two callers share the words but not the limits: apache2 uses this word below 10 points,
    // saps2 up to and including 19. Changing the wording affects both.
    return s(c, {.en = "Low", .tr = "Düşük", .de = "Niedrig"});
}
QString moderateWord(const ComputeContext& c) {
    return s(c, {.en = "Moderate", .tr = "Orta", .de = "Mäßig"});
}
QString highWord(const ComputeContext& c) {
    return s(c, {.en = "High", .tr = "Yüksek", .de = "Hoch"});
}

// ---- qsofa ----------------------------------------------------------------------------------

CalculatorResult computeQsofa(const CalcValues& values, const ComputeContext& c) {
    // This guard differs from the others in the document: it asks only whether the map is empty,
    // not whether each criterion has been answered. One answered box is therefore enough to get a
    // score. The calculator is registered with nullptr in place of an incomplete function, so the
    // prompt for empty input is built right here.
    if (values.isEmpty()) {
        return calc_result::prompt(
            pointsUnit(c),
            s(c, {.en = "Evaluate All Criteria",
                  .tr = "Tüm Kriterleri Değerlendir",
                  .de = "Alle Kriterien prüfen"}),
            s(c, {.en = "Enter clinical findings to calculate qSOFA score.",
                  .tr = "qSOFA skorunu hesaplamak için klinik bulguları girin.",
                  .de = "Geben Sie die klinischen Befunde ein, um den qSOFA-Score zu berechnen."}),
            SevClass::low);
    }
    int count = 0;
    // Adds one point per criterion that reads as true, giving 0 to 3. The keys must match the
    // three checkboxes registered for qsofa in buildIcuCalculators.
    for (const char* key : {"rr22", "gcs14", "sbp100"}) {
        if (b(values, QString::fromLatin1(key))) {
            ++count;
        }
    }
    const QString value = number_text::plainInteger(count);
    // Two criteria are the limit for a positive result. With "rr22" and "sbp100" ticked the count
    // is 2, so this branch is skipped and the high severity result below is returned; with "rr22"
    // alone the count is 1 and the low result is returned. There is no middle severity.
    if (count < 2) {
        return {
            value, pointsUnit(c),
            s(c, {.en = "Low qSOFA", .tr = "Düşük qSOFA", .de = "Niedriger qSOFA"}), SevClass::low,
            s(c, {.en = "A low qSOFA does not exclude sepsis. If infection is suspected, continue "
                        "clinical assessment, lactate testing, and appropriate sepsis screening.",
                  .tr = "Düşük qSOFA sepsisi dışlamaz. Enfeksiyon şüphesi varsa klinik "
                        "değerlendirmeye, laktat ölçümüne ve uygun sepsis taramasına devam edin.",
                  .de = "Ein niedriger qSOFA schließt eine Sepsis nicht aus. Bei Verdacht auf eine "
                        "Infektion klinische Beurteilung, Laktatbestimmung und geeignetes "
                        "Sepsis-Screening fortsetzen."})};
    }
    return {
        value, pointsUnit(c),
        s(c, {.en = "qSOFA Positive", .tr = "qSOFA Pozitif", .de = "qSOFA-positiv"}),
        SevClass::high,
        s(c,
          {.en = "Higher risk of organ dysfunction and poor outcome. Perform urgent sepsis "
                 "assessment; qSOFA must not be used alone to diagnose or exclude sepsis.",
           .tr = "Organ disfonksiyonu ve kötü sonlanım riski daha yüksektir. Acil sepsis "
                 "değerlendirmesi yapın; qSOFA sepsis tanısı koymak veya dışlamak için tek başına "
                 "kullanılmamalıdır.",
           .de = "Höheres Risiko für Organdysfunktion und ungünstigen Verlauf. Umgehend eine "
                 "Sepsis-Abklärung durchführen; der qSOFA darf nicht allein zur Diagnose oder zum "
                 "Ausschluss einer Sepsis verwendet werden."})};
}

// ---- sofa -----------------------------------------------------------------------------------

CalculatorResult sofaIncomplete(const CalcValues&, const ComputeContext& c) {
    // The values parameter is unnamed because the text does not depend on which organ is absent.
    // It is kept so that the function has the same signature as computeSofa, which lets the two be
    // registered together as a ComputeFn pair as well as called directly from the guard.
    return calc_result::missingInput(
        completeRequiredFieldsLabel(c),
        s(c,
          {.en =
               "Do not calculate SOFA until all organ-system components are entered. Partial input "
               "can underestimate the true organ dysfunction burden.",
           .tr = "Tüm organ sistemi bileşenleri girilmeden SOFA hesaplamayın. Eksik veri gerçek "
                 "organ "
                 "disfonksiyonu yükünü olduğundan düşük gösterebilir.",
           .de =
               "Den SOFA-Score erst berechnen, wenn alle Organsystem-Komponenten eingegeben sind. "
               "Unvollständige Angaben können die tatsächliche Organdysfunktionslast "
               "unterschätzen."}));
}

CalculatorResult computeSofa(const CalcValues& values, const ComputeContext& c) {
    // All six organs have to be present before anything is added up. A skipped organ would
    // otherwise be indistinguishable from one scored 0 and would pull the total down. The same six
    // keys are repeated in the loop below and in the field definitions, so an organ added to one
    // list has to be added to all three.
    if (!hasValues(values, {"resp", "coag", "liver_s", "cardio", "cns", "renal"})) {
        return sofaIncomplete(values, c);
    }
    std::int64_t score = 0;
    // Each organ offers the options 0 to 4, so the total runs from 0 to 24. For example, resp 2,
    // coag 1, liver_s 0, cardio 3, cns 1 and renal 0 add up to 7, which falls into the third band
    // below (6 to 9).
    for (const char* key : {"resp", "coag", "liver_s", "cardio", "cns", "renal"}) {
        score = number_text::checkedAdd(score, optionPoints(values, key));
    }
    QString label;
    QString note;
    SevClass sev;
    // The bands are tested in ascending order with inclusive upper limits, so each branch relies
    // on the earlier ones having failed: 0 to 1, 2 to 5, 6 to 9, and 10 or more. Moving a branch
    // would change which totals it catches. The final else also makes sure that label, sev and
    // note are set on every path.
    if (score <= 1) {
        label = s(c, {.en = "Low Measured Organ Dysfunction",
                      .tr = "Düşük Ölçülen Organ Disfonksiyonu",
                      .de = "Geringe gemessene Organdysfunktion"});
        sev = SevClass::low;
        note = s(
            c,
            {.en = "This snapshot suggests a lower measured organ dysfunction burden. SOFA is most "
                   "useful as a serial trend tool; a low score does not exclude evolving sepsis or "
                   "the need for close monitoring.",
             .tr = "Bu anlık değerlendirme daha düşük ölçülen organ disfonksiyonu yüküne işaret "
                   "eder. SOFA en çok seri izlem aracı olarak yararlıdır; düşük skor gelişmekte "
                   "olan sepsisi veya yakın izlem gereksinimini dışlamaz.",
             .de =
                 "Diese Momentaufnahme spricht für eine geringere gemessene Organdysfunktionslast. "
                 "Der SOFA-Score ist vor allem als Verlaufsinstrument nützlich; ein niedriger Wert "
                 "schließt eine sich entwickelnde Sepsis oder die Notwendigkeit engmaschiger "
                 "Überwachung nicht aus."});
    } else if (score <= 5) {
        label = s(c, {.en = "Organ Dysfunction Present",
                      .tr = "Organ Disfonksiyonu Mevcut",
                      .de = "Organdysfunktion vorhanden"});
        sev = SevClass::mod;
        note = s(
            c,
            {.en =
                 "In suspected infection, an acute SOFA increase of 2 or more from baseline "
                 "supports sepsis-related organ dysfunction. The absolute score alone does not "
                 "diagnose sepsis; interpret it against baseline status and the clinical context.",
             .tr = "Enfeksiyon şüphesinde SOFA'nın bazal değere göre akut olarak 2 veya daha fazla "
                   "artması sepsise bağlı organ disfonksiyonunu destekler. Mutlak skor tek başına "
                   "sepsis tanısı koydurmaz; bazal durum ve klinik bağlam ile birlikte "
                   "yorumlayın.",
             .de = "Bei Verdacht auf eine Infektion stützt ein akuter SOFA-Anstieg um 2 oder mehr "
                   "gegenüber dem Ausgangswert eine sepsisbedingte Organdysfunktion. Der absolute "
                   "Wert allein begründet keine Sepsisdiagnose; er ist vor dem Hintergrund des "
                   "Ausgangszustands und des klinischen Kontexts zu interpretieren."});
    } else if (score <= 9) {
        label = s(c, {.en = "Substantial Organ Dysfunction Burden",
                      .tr = "Belirgin Organ Disfonksiyonu Yükü",
                      .de = "Erhebliche Organdysfunktionslast"});
        // Same severity as the band before it; totals of 2 to 5 and 6 to 9 differ only in label
        // and note. Code that looks at the severity alone cannot tell these two bands apart.
        sev = SevClass::mod;
        note = s(
            c,
            {.en = "This indicates a substantial multi-organ dysfunction burden. Reassess trend, "
                   "hemodynamics, lactate, source control, and support needs; do not use it as a "
                   "calibrated mortality prediction.",
             .tr = "Bu, belirgin bir çoklu organ disfonksiyonu yükünü gösterir. Seyri, "
                   "hemodinamiyi, laktatı, kaynak kontrolünü ve destek gereksinimini yeniden "
                   "değerlendirin; kalibre edilmiş bir mortalite tahmini olarak kullanmayın.",
             .de =
                 "Dies zeigt eine erhebliche Multiorgandysfunktionslast an. Verlauf, Hämodynamik, "
                 "Laktat, Fokuskontrolle und Unterstützungsbedarf neu beurteilen; nicht als "
                 "kalibrierte Mortalitätsprognose verwenden."});
    } else {
        label = s(c, {.en = "Very High Organ Dysfunction Burden",
                      .tr = "Çok Yüksek Organ Disfonksiyonu Yükü",
                      .de = "Sehr hohe Organdysfunktionslast"});
        sev = SevClass::high;
        note = s(
            c,
            {.en = "This reflects a very high organ dysfunction burden. Escalate organ-support "
                   "assessment and serial reassessment urgently, but do not use SOFA alone for "
                   "prognosis, treatment limitation, or level-of-care decisions.",
             .tr =
                 "Bu, çok yüksek bir organ disfonksiyonu yükünü yansıtır. Organ desteği "
                 "değerlendirmesini ve seri yeniden değerlendirmeyi acilen artırın, ancak SOFA'yı "
                 "prognoz, tedavi kısıtlaması veya bakım düzeyi kararları için tek başına "
                 "kullanmayın.",
             .de = "Dies spiegelt eine sehr hohe Organdysfunktionslast wider. Die Beurteilung der "
                   "Organunterstützung und die engmaschige Neubewertung dringend eskalieren, den "
                   "SOFA-Score aber nicht allein für Prognose, Therapiebegrenzung oder "
                   "Entscheidungen über die Versorgungsstufe verwenden."});
    }
    return {number_text::plainInteger(score), pointsUnit(c), label, sev, note};
}

// ---- apache2 --------------------------------------------------------------------------------

CalculatorResult apache2Incomplete(const CalcValues&, const ComputeContext& c) {
    // Returned by the guard in computeApache2 and also registered beside it. The text does not say
    // which input is absent, so the values parameter stays unnamed and is there for the common
    // signature.
    return calc_result::missingInput(
        calc_result::completeRequiredInputsLabel(c.lang),
        s(c,
          {.en =
               "APACHE II should not be used for individual mortality or level-of-care estimation "
               "until all required inputs are completed. This is a legacy prognostic tool; do not "
               "use "
               "it alone for ICU denial, treatment-limitation decisions, or goals-of-care "
               "decisions.",
           .tr = "Tüm gerekli veriler tamamlanmadan APACHE II bireysel mortalite veya bakım düzeyi "
                 "tahmini için kullanılmamalıdır. Bu eski bir prognostik araçtır; yoğun bakım "
                 "kabulünün "
                 "reddi, tedavi kısıtlaması veya bakım hedefleri kararları için tek başına "
                 "kullanmayın.",
           .de = "APACHE II sollte nicht zur individuellen Mortalitäts- oder "
                 "Versorgungsstufenschätzung "
                 "verwendet werden, bevor alle Pflichtangaben vollständig sind. Es handelt sich um "
                 "ein "
                 "historisches Prognoseinstrument; nicht allein für die Ablehnung einer "
                 "Intensivaufnahme, Entscheidungen zur Therapiebegrenzung oder zu Therapiezielen "
                 "verwenden."}));
}

CalculatorResult computeApache2(const CalcValues& values, const ComputeContext& c) {
    if (!hasValues(values, {"aps", "age_pts", "chronic", "gcs_score"})) {
        return apache2Incomplete(values, c);
    }
    // "age_pts" and "chronic" already hold points chosen from a list, not an age or a diagnosis,
    // so they are added as they are. The coma scale runs the other way, with 15 as the best value,
    // so its distance from 15 is added: 15 adds 0 and 3 adds 12. For example, aps 12, age_pts 3,
    // chronic 2 and gcs_score 13 give 12 + 3 + 2 + 2 = 19.
    const double total = finite(n(values, "aps") + n(values, "age_pts") + n(values, "chronic") +
                                (15.0 - n(values, "gcs_score")));
    // The upper limits are exclusive and the first match wins, so the tests have to stay in
    // ascending order. A total of 19 yields "25%", while 20 already yields "40%". The result is
    // display text only; nothing is calculated from it. The strings are plain ASCII, which is why
    // the conversion with fromLatin1 further down keeps them unchanged.
    const char* band = total < 5    ? "4%"
                       : total < 10 ? "8%"
                       : total < 15 ? "15%"
                       : total < 20 ? "25%"
                       : total < 25 ? "40%"
                                    : ">55%";
    QString label;
    SevClass sev;
    // The limits 10 and 20 coincide with edges of the mortality bands above, so each severity
    // covers two whole bands: "4%" and "8%" are low, "15%" and "25%" moderate, "40%" and ">55%"
    // high. If a limit is moved in one place only, one band would appear under two different
    // severities.
    if (total < 10) {
        label = lowWord(c);
        sev = SevClass::low;
    } else if (total >= 20) {
        label = highWord(c);
        sev = SevClass::high;
    } else {
        label = moderateWord(c);
        sev = SevClass::mod;
    }
    // The sentence is put together from a translated lead-in, the band and a translated remainder.
    // The second part begins with the full stop that closes the band, so it must not be separated
    // from it or reused alone.
    const QString note = s(c, {.en = "Historical hospital mortality band: ",
                               .tr = "Tarihsel hastane mortalite bandı: ",
                               .de = "Historisches Krankenhaus-Mortalitätsband: "}) +
                         QString::fromLatin1(band) +
                         s(c, {.en = ". Approximate legacy calibration from older ICU cohorts; do "
                                     "not use this as a current "
                                     "individualized mortality prediction or as a stand-alone "
                                     "basis for treatment-limitation "
                                     "or level-of-care decisions.",
                               .tr = ". Eski yoğun bakım kohortlarından elde edilmiş yaklaşık bir "
                                     "kalibrasyondur; bunu güncel "
                                     "bireysel mortalite tahmini ya da tedavi kısıtlaması veya "
                                     "bakım düzeyi kararları için "
                                     "tek başına dayanak olarak kullanmayın.",
                               .de = ". Ungefähre historische Kalibrierung aus älteren "
                                     "Intensivkohorten; nicht als aktuelle "
                                     "individuelle Mortalitätsprognose oder als alleinige "
                                     "Grundlage für Entscheidungen über "
                                     "Therapiebegrenzung oder Versorgungsstufe verwenden."});
    // The total is a double here, unlike in the other point scores, so it is formatted by fixed
    // with no decimals instead of plainInteger.
    return {fixed(total, 0), pointsUnit(c), label, sev, note};
}

// ---- saps2 ----------------------------------------------------------------------------------

// Oxygenation counts only under mechanical ventilation or CPAP: its input is then required.
QStringList saps2RequiredKeys(const CalcValues& values) {
    // Builds the list for the guard in computeSaps2: 13 keys as a rule, 14 once "mech_vent" is
    // ticked. The two checkboxes "temp39" and "mech_vent" are left out on purpose of the list,
    // because an unticked box is a valid answer and must not hold back the score.
    QStringList keys = {"age", "hr", "sbp"};
    // This condition must stay the same as the one around the ratio in computeSaps2. If that code
    // read the ratio in a case not covered here, the value would be used without its presence
    // having been checked.
    if (b(values, QStringLiteral("mech_vent"))) {
        keys << QStringLiteral("pao2_fio2");
    }
    keys << QStringList{"urine",     "bun", "sodium",    "potassium", "bicarb",
                        "bilirubin", "wbc", "gcs_score", "chronic",   "admit"};
    return keys;
}

CalculatorResult saps2Incomplete(const CalcValues&, const ComputeContext& c) {
    // The text names the groups of inputs in general terms and mentions oxygenation even when
    // "mech_vent" is not ticked and the ratio is not being asked for.
    return calc_result::missingInput(
        calc_result::completeRequiredInputsLabel(c.lang),
        s(c,
          {.en = "Complete age, hemodynamic, oxygenation, renal, laboratory, GCS, chronic disease, "
                 "and "
                 "admission inputs before SAPS II gives a mortality output. This is a legacy "
                 "prognostic "
                 "tool and not a stand-alone tool for treatment limitation or ICU denial.",
           .tr =
               "SAPS II mortalite tahmini vermeden önce yaş, hemodinami, oksijenasyon, böbrek, "
               "laboratuvar, GKS, kronik hastalık ve yatış tipi verilerini tamamlayın. Bu eski bir "
               "prognostik araçtır; tedavi kısıtlaması veya yoğun bakım kabulünün reddi için tek "
               "başına kullanılacak bir araç değildir.",
           .de = "Alter, Hämodynamik, Oxygenierung, Nierenfunktion, Laborwerte, GCS, chronische "
                 "Erkrankung und Aufnahmeart vervollständigen, bevor SAPS II eine "
                 "Mortalitätsschätzung "
                 "ausgibt. Es handelt sich um ein historisches Prognoseinstrument und kein "
                 "alleiniges "
                 "Instrument für Therapiebegrenzung oder die Ablehnung einer Intensivaufnahme."}));
}

// Glasgow coma scale points of the SAPS II table.
int saps2GcsPoints(double gcs) {
    // The steps are tested from the best value downwards, so each lower limit is inclusive and
    // needs the tests before it: 14 and 15 give 0, 11 to 13 give 5, 9 and 10 give 7, 6 to 8 give
    // 13, and anything below 6 gives 26. The jump from 13 to 26 points makes the limit at 6 the
    // most sensitive one. Apache2 uses the same "gcs_score" key but adds a plain distance from 15.
    if (gcs >= 14) {
        return 0;
    }
    if (gcs >= 11) {
        return 5;
    }
    if (gcs >= 9) {
        return 7;
    }
    if (gcs >= 6) {
        return 13;
    }
    return 26;
}

CalculatorResult computeSaps2(const CalcValues& values, const ComputeContext& c) {
    // The required keys depend on the input itself, so the list is worked out from the same values
    // that are then checked against it. The reads below rely on this guard having passed.
    if (!hasValues(values, saps2RequiredKeys(values))) {
        return saps2Incomplete(values, c);
    }
    const double age = n(values, "age");
    const double hr = n(values, "hr");
    const double sbp = n(values, "sbp");
    const double urine = n(values, "urine");
    const double bun = n(values, "bun");
    const double sodium = n(values, "sodium");
    const double potassium = n(values, "potassium");
    const double bicarb = n(values, "bicarb");
    const double bilirubin = n(values, "bilirubin");
    const double wbc = n(values, "wbc");

    std::int64_t score = 0;
    // In this and the following chains the tests run from low to high with exclusive upper limits,
    // and the last number covers everything above. Age 59 gives 7 points, 60 gives 12, and 80 or
    // more gives 18. Reordering the tests would let a wide range swallow a narrow one.
    score += age < 40 ? 0 : age < 60 ? 7 : age < 70 ? 12 : age < 75 ? 15 : age < 80 ? 16 : 18;
    // Points are charged at both ends, with the zero range in the middle (70 up to but not
    // including 120). A rate of 39 gives 11, 65 gives 2, 119 gives 0, 130 gives 4 and 160 gives 7.
    score += hr < 40 ? 11 : hr < 70 ? 2 : hr < 120 ? 0 : hr < 160 ? 4 : 7;
    // A low pressure weighs far more than a high one: 69 gives 13 and 90 gives 5, while 200 or
    // more gives only 2.
    score += sbp < 70 ? 13 : sbp < 100 ? 5 : sbp < 200 ? 0 : 2;
    // This 3 repeats the points declared for the checkbox in buildIcuCalculators; the two have to
    // be kept equal by hand.
    if (b(values, QStringLiteral("temp39"))) {
        score += 3;
    }
    // The ratio is read only when the box is ticked. A number left in "pao2_fio2" with the box
    // unticked therefore has no influence on the score. With the box ticked at least 6 points are
    // added, however good the ratio is: 250 gives 6, 150 gives 9 and 80 gives 11.
    if (b(values, QStringLiteral("mech_vent"))) {
        const double ratio = n(values, "pao2_fio2");
        score += ratio < 100 ? 11 : ratio < 200 ? 9 : 6;
    }
    // Here low values are the bad ones, so the points fall as the input rises: 499 gives 11, 500
    // gives 4 and 1000 gives 0. The chain for bicarb below works in the same direction.
    score += urine < 500 ? 11 : urine < 1000 ? 4 : 0;
    // The opposite direction to urine: 27 gives 0, 28 gives 6 and 84 gives 10. Bilirubin rises in
    // the same way, with steps at 4 and 6.
    score += bun < 28 ? 0 : bun < 84 ? 6 : 10;
    score += sodium < 125 ? 5 : sodium < 145 ? 0 : 1;
    // Both ends cost the same 3 points, and the upper limit belongs to the bad side: 3.0 gives 0,
    // 4.9 gives 0, but 5.0 gives 3.
    score += potassium < 3.0 ? 3 : potassium < 5.0 ? 0 : 3;
    score += bicarb < 15 ? 6 : bicarb < 20 ? 3 : 0;
    score += bilirubin < 4 ? 0 : bilirubin < 6 ? 4 : 9;
    // The lowest range is the costly one: a value under 1 gives 12 points, while 20 or more gives
    // 3.
    score += wbc < 1 ? 12 : wbc < 20 ? 0 : 3;
    score += saps2GcsPoints(n(values, "gcs_score"));
    // Unlike the points above, which are literals chosen in this function, these two amounts are
    // taken straight from the input. They are added through checkedAdd for that reason, while the
    // small fixed amounts can use a plain +=.
    score = number_text::checkedAdd(score, optionPoints(values, "chronic"));
    score = number_text::checkedAdd(score, optionPoints(values, "admit"));

    const double sum = static_cast<double>(score);
    // Turns the points into a log-odds value. Adding 1 inside the logarithm keeps it defined for a
    // score of 0, where the term becomes 0 and only the constant remains. For a score of 40 the
    // sum is -7.7631 + 2.948 + 3.7028, about -1.112.
    const double logit = -7.7631 + 0.0737 * sum + 0.9971 * std::log(sum + 1.0);
    // The logistic function brings the log-odds into the range 0 to 1, and the factor 100 makes it
    // a percentage. Continuing the example, exp(-1.112) is about 0.329, and 0.329 / 1.329 gives
    // roughly 24.7 percent.
    const double mortality = finite(100.0 * std::exp(logit) / (1.0 + std::exp(logit)));
    const QString m = fixed(mortality, 1);

    QString label;
    SevClass sev;
    // Severity follows the points, not the mortality percentage: 0 to 19 is low, 20 to 39
    // moderate, 40 and above high. A score of 19 corresponds to about 3.3 percent and a score of
    // 40 to about 24.7 percent, so these limits should not be read as percentages.
    if (score <= 19) {
        label = lowWord(c);
        sev = SevClass::low;
    } else if (score >= 40) {
        label = highWord(c);
        sev = SevClass::high;
    } else {
        label = moderateWord(c);
        sev = SevClass::mod;
    }
    QString note;
    // The whole sentence is chosen per language because the percent sign moves: before the number
    // in Turkish, after a space in German, directly after the number in English. An edit to one
    // branch has to keep the sign on the side where it belongs, since m holds the bare number.
    if (c.lang == QLatin1String("tr")) {
        note = QStringLiteral("Tarihsel model mortalite tahmini: %") + m +
               QStringLiteral(". Eski yoğun bakım kohortlarından elde edilmiş yaklaşık bir "
                              "prognostik çıktıdır; tedavi kısıtlamasını, yoğun bakım kabulünün "
                              "reddini veya bakım düzeyini tek başına belirlememelidir.");
    } else if (c.lang == QLatin1String("de")) {
        note = QStringLiteral("Mortalitätsschätzung aus historischem Modell: ") + m +
               QStringLiteral(" %. Ungefähre prognostische Angabe aus älteren Intensivkohorten; "
                              "sie sollte nicht allein über Therapiebegrenzung, die Ablehnung "
                              "einer Intensivaufnahme oder die Versorgungsstufe entscheiden.");
    } else {
        note = QStringLiteral("Historical-model mortality estimate: ") + m +
               QStringLiteral("%. Approximate prognostic output from older ICU cohorts; it "
                              "should not by itself determine treatment limitation, ICU denial, "
                              "or level of care.");
    }
    return {number_text::plainInteger(score), pointsUnit(c), label, sev, note};
}

// ---- curreri --------------------------------------------------------------------------------

CalculatorResult curreriIncomplete(const CalcValues&, const ComputeContext& c) {
    // Both the guard and the registration use this function. Its values parameter is ignored, so
    // the same text appears whether one or both of the inputs are absent.
    return calc_result::missingInput(
        completeRequiredFieldsLabel(c),
        s(c,
          {.en = "Curreri is a legacy predictive burn-nutrition equation. Do not use it until both "
                 "weight and %TBSA are entered; prefer indirect calorimetry when available, "
                 "otherwise "
                 "use this only as a rough starting estimate that requires serial reassessment.",
           .tr =
               "Curreri, yanık beslenmesi için eski bir öngörü denklemidir. Kilo ve %TBSA "
               "girilmeden "
               "kullanmayın; mümkünse indirekt kalorimetriyi tercih edin, aksi halde yalnızca seri "
               "yeniden değerlendirme gerektiren kaba bir başlangıç tahmini olarak kullanın.",
           .de = "Curreri ist eine historische prädiktive Gleichung für die Ernährung bei "
                 "Verbrennungen. Erst verwenden, wenn Gewicht und %KÖVF eingegeben sind; wenn "
                 "verfügbar, die indirekte Kalorimetrie bevorzugen, andernfalls nur als grobe "
                 "Ausgangsschätzung nutzen, die eine wiederholte Neubewertung erfordert."}));
}

CalculatorResult computeCurreri(const CalcValues& values, const ComputeContext& c) {
    if (!hasValues(values, {"weight", "tbsa"})) {
        return curreriIncomplete(values, c);
    }
    const double weight = n(values, "weight");
    const double tbsa = n(values, "tbsa");
    // Energy per day from body weight and burned area, where "tbsa" is the percentage itself and
    // not a fraction. For 70 kg and 30 percent this gives 25 * 70 + 40 * 30 = 1750 + 1200 = 2950.
    // Entering 0.3 for 30 percent would lose almost all of the second term.
    const double calories = finite(25.0 * weight + 40.0 * tbsa);

    QString label;
    SevClass sev;
    // The label and severity depend on the burned area alone; the calculated calories play no
    // part. An area of 19 is low, 20 to below 40 is moderate, and 40 or more is high, whatever the
    // weight.
    if (tbsa < 20) {
        label = s(c, {.en = "Smaller Burn — Legacy Estimate",
                      .tr = "Daha Küçük Yanık — Eski Tahmin",
                      .de = "Kleinere Verbrennung — historische Schätzung"});
        sev = SevClass::low;
    } else if (tbsa >= 40) {
        label = s(c, {.en = "Extensive Burn — Legacy Estimate",
                      .tr = "Yaygın Yanık — Eski Tahmin",
                      .de = "Ausgedehnte Verbrennung — historische Schätzung"});
        sev = SevClass::high;
    } else {
        label = s(c, {.en = "Major Burn — Legacy Estimate",
                      .tr = "Majör Yanık — Eski Tahmin",
                      .de = "Größere Verbrennung — historische Schätzung"});
        sev = SevClass::mod;
    }
    // These rounded texts are for the note only. The formula above has already used the unrounded
    // inputs, so a weight of 70.4 counts as 1760 kcal although the note shows it without decimals.
    // Feeding the rounded values back into the formula would change the result.
    const QString w = fixed(weight, 0);
    const QString t = fixed(tbsa, 0);
    const QString note =
        s(c, {.en = "Weight: ", .tr = "Ağırlık: ", .de = "Gewicht: "}) + w +
        s(c, {.en = " kg | %TBSA: ", .tr = " kg | %TBSA: ", .de = " kg | %KÖVF: "}) + t +
        s(c,
          {.en = ". This is only a legacy starting caloric estimate; do not treat it as a "
                 "stand-alone "
                 "nutrition order. Prefer indirect calorimetry when available; otherwise use it "
                 "inside a "
                 "burn nutrition protocol with serial reassessment to avoid over- or underfeeding.",
           .tr = ". Bu yalnızca eski bir başlangıç kalori tahminidir; tek başına bir beslenme "
                 "order'ı "
                 "olarak kabul etmeyin. Mümkünse indirekt kalorimetriyi tercih edin; aksi halde "
                 "aşırı "
                 "veya yetersiz beslemeyi önlemek için seri yeniden değerlendirme içeren bir yanık "
                 "beslenme protokolü içinde kullanın.",
           .de =
               ". Dies ist nur eine historische Ausgangsschätzung des Kalorienbedarfs und keine "
               "eigenständige Ernährungsverordnung. Wenn verfügbar, die indirekte Kalorimetrie "
               "bevorzugen; andernfalls innerhalb eines Ernährungsprotokolls für Verbrennungen mit "
               "wiederholter Neubewertung verwenden, um Über- oder Unterernährung zu vermeiden."});
    return {fixed(calories, 0), s(c, {.en = "kcal/day", .tr = "kcal/gün", .de = "kcal/Tag"}), label,
            sev, note};
}

// ---- nutric ---------------------------------------------------------------------------------

// Points of a picked option; any other value (or none) scores 0.
int nutricPoints(const CalcValues& values, const char* key,
                 std::initializer_list<std::pair<const char*, int>> table) {
    // The type is checked before the text is read. A value that is not text matches no entry of
    // the table and so ends at the final return.
    const QString picked = values.value(QString::fromLatin1(key)).isText()
                               ? values.value(QString::fromLatin1(key)).textValue()
                               : QString();
    // A plain linear search with an exact, case-sensitive comparison. The names must be spelled
    // just like the options registered for nutric in buildIcuCalculators: a renamed option would
    // still pass the guard in computeNutric but drop to 0 points without any message.
    for (const auto& [option, points] : table) {
        if (picked == QLatin1String(option)) {
            return points;
        }
    }
    return 0;
}

CalculatorResult nutricIncomplete(const CalcValues&, const ComputeContext& c) {
    // Shown in place of a score as long as the guard in computeNutric finds one of its five inputs
    // absent. The values are not looked at, so the text lists all five.
    return calc_result::missingInput(
        completeRequiredFieldsLabel(c),
        s(c,
          {.en = "Do not calculate the modified NUTRIC score until age, APACHE II, SOFA, "
                 "comorbidity, "
                 "and pre-ICU hospital-day inputs are complete. This score does not directly "
                 "prescribe "
                 "feeding; it only stratifies ICU nutrition risk.",
           .tr = "Yaş, APACHE II, SOFA, komorbidite ve yoğun bakım öncesi hastanede kalış günü "
                 "verileri "
                 "tamamlanmadan modifiye NUTRIC skorunu hesaplamayın. Bu skor beslenmeyi doğrudan "
                 "belirlemez; yalnızca yoğun bakımdaki beslenme riskini sınıflandırır.",
           .de =
               "Den modifizierten NUTRIC-Score erst berechnen, wenn Alter, APACHE II, SOFA, "
               "Komorbiditäten und Krankenhaustage vor der Intensivaufnahme vollständig sind. Der "
               "Score legt die Ernährung nicht direkt fest; er stuft nur das Ernährungsrisiko auf "
               "der "
               "Intensivstation ein."}));
}

CalculatorResult computeNutric(const CalcValues& values, const ComputeContext& c) {
    // The guard is needed because nutricPoints cannot tell a missing answer from an option worth
    // 0. Without it, an empty form would come out as 0 points and be reported as a lower risk.
    if (!hasValues(values, {"age", "apache2", "sofa", "comorbidities", "icu_days"})) {
        return nutricIncomplete(values, c);
    }
    // All five inputs are names of ranges, not numbers. That holds for "age" too, which is a
    // number in saps2, and for "apache2" and "sofa", which are picked ranges and not results
    // handed over by the calculators above. The highest total is 2 + 3 + 2 + 1 + 1 = 9. For
    // example, age50_74, apc20_27, sf6_9, ge2 and day0 give 1 + 2 + 1 + 1 + 0 = 5.
    const int score = nutricPoints(values, "age", {{"lt50", 0}, {"age50_74", 1}, {"ge75", 2}}) +
                      nutricPoints(values, "apache2",
                                   {{"lt15", 0}, {"apc15_19", 1}, {"apc20_27", 2}, {"ge28", 3}}) +
                      nutricPoints(values, "sofa", {{"lt6", 0}, {"sf6_9", 1}, {"ge10", 2}}) +
                      nutricPoints(values, "comorbidities", {{"com0_1", 0}, {"ge2", 1}}) +
                      nutricPoints(values, "icu_days", {{"day0", 0}, {"ge1", 1}});
    const QString value = number_text::plainInteger(score);
    // Totals of 0 to 4 take this branch and 5 to 9 the one below, so the example with 5 points is
    // just inside the higher risk group. As in qsofa, there is no moderate severity.
    if (score < 5) {
        return {
            value, pointsUnit(c),
            s(c, {.en = "Lower Nutrition Risk",
                  .tr = "Daha Düşük Beslenme Riski",
                  .de = "Niedrigeres Ernährungsrisiko"}),
            SevClass::low,
            s(c,
              {.en = "Measured nutrition risk appears lower. This is not a reason to delay or "
                     "withhold appropriate enteral/parenteral nutrition; continue standard ICU "
                     "nutrition assessment and daily reassessment.",
               .tr =
                   "Ölçülen beslenme riski daha düşük görünüyor. Bu, uygun enteral/parenteral "
                   "beslenmeyi geciktirmek veya esirgemek için bir neden değildir; standart yoğun "
                   "bakım beslenme değerlendirmesine ve günlük yeniden değerlendirmeye devam "
                   "edin.",
               .de = "Das gemessene Ernährungsrisiko erscheint geringer. Dies ist kein Grund, eine "
                     "angemessene enterale/parenterale Ernährung zu verzögern oder vorzuenthalten; "
                     "die übliche Ernährungsbeurteilung auf der Intensivstation und die tägliche "
                     "Neubewertung fortsetzen."})};
    }
    return {
        value, pointsUnit(c),
        s(c, {.en = "Higher Nutrition Risk",
              .tr = "Daha Yüksek Beslenme Riski",
              .de = "Höheres Ernährungsrisiko"}),
        SevClass::high,
        s(c,
          {.en = "Higher nutrition risk. Consider early dietitian involvement and structured "
                 "protein/energy delivery within the ICU nutrition protocol; the score does not by "
                 "itself define an \"aggressive feeding\" target. Interpret it with hemodynamic "
                 "stability, GI tolerance, and refeeding risk.",
           .tr = "Daha yüksek beslenme riski. Yoğun bakım beslenme protokolü kapsamında erken "
                 "diyetisyen katılımını ve yapılandırılmış protein/enerji desteğini düşünün; skor "
                 "tek başına “agresif beslenme” hedefi tanımlamaz. Hemodinamik stabilite, GİS "
                 "toleransı ve refeeding riski ile birlikte yorumlayın.",
           .de = "Höheres Ernährungsrisiko. Eine frühe Einbindung der Ernährungsfachkraft und eine "
                 "strukturierte Protein- und Energiezufuhr im Rahmen des Ernährungsprotokolls der "
                 "Intensivstation erwägen; der Score allein definiert kein „aggressives "
                 "Ernährungsziel“. Zusammen mit hämodynamischer Stabilität, gastrointestinaler "
                 "Toleranz und Refeeding-Risiko interpretieren."})};
}

// ---- definitions ----------------------------------------------------------------------------

CalculatorPtr icu(const char* id, const char* icon, quint32 color, QList<CalculatorField> fields,
                  ComputeFn compute, ComputeFn incomplete, QStringList keywords) {
    // Fills in what the six definitions have in common, namely the category and the combinable
    // flag, so that a change here applies to all of them. The compute function and the function
    // for incomplete input travel as a pair, and the second may be nullptr, as it is for qsofa.
    // The lists are taken by value and moved into the new calculator.
    return makeCalculator({
        .id = QString::fromLatin1(id),
        .category = QStringLiteral("icu"),
        .icon = QString::fromLatin1(icon),
        .iconColor = color,
        .combinable = true,
        .fields = std::move(fields),
        .compute = {compute, incomplete},
        .keywords = std::move(keywords),
    });
}

CalculatorList buildIcuCalculators() {
    // One list for all six sofa organs, so they cannot drift apart. The options double as the
    // points that optionPoints reads; other numbers here would shift the total and with it the
    // bands in computeSofa.
    const QList<CalcValue> organPoints = {0, 1, 2, 3, 4};
    // The strings in each entry are the contract with the compute functions: field keys are looked
    // up by name there, and the nutric options are compared as text. The same key can mean
    // different things in different entries. "chronic" offers 0, 2 and 5 in apache2 but 0, 9, 10
    // and 17 in saps2, and "age" is a number in saps2 but a named range in nutric, so fields
    // should not be copied from one entry to another unchecked.
    return {
        icu("qsofa", "warning_amber_outlined", 0xFFE53E3E,
            {checkboxField("rr22", 1), checkboxField("gcs14", 1), checkboxField("sbp100", 1)},
            computeQsofa, nullptr,
            {"sepsis", "hızlı sepsis tarama", "quick SOFA", "qSOFA", "sepsis tarama",
             "hızlı sepsis", "Sepsis-Screening", "schneller SOFA"}),
        icu("sofa", "weekend_outlined", 0xFFE53E3E,
            {selectField("resp", organPoints), selectField("coag", organPoints),
             selectField("liver_s", organPoints), selectField("cardio", organPoints),
             selectField("cns", organPoints), selectField("renal", organPoints)},
            computeSofa, sofaIncomplete,
            {"organ yetmezliği", "sepsis şiddeti", "organ failure", "sepsis", "yoğun bakım",
             "organ yetmezliği skoru", "Organversagen", "sepsis şiddet"}),
        icu("apache2", "check_circle_outline", 0xFFE53E3E,
            {numberField("aps", 0, 60, 1), selectField("age_pts", {0, 2, 3, 5, 6}),
             selectField("chronic", {0, 2, 5}), numberField("gcs_score", 3, 15, 1)},
            computeApache2, apache2Incomplete,
            {"YBÜ mortalite", "yoğun bakım", "ICU mortality", "APACHE", "yoğun bakım skoru",
             "yoğun bakım prognozu", "Intensivstation-Mortalität"}),
        // PaO2/FiO2 counts only under mechanical ventilation or CPAP ("mech_vent"), so it is
        // not declared as always required.
        icu("saps2", "grid_view_outlined", 0xFFE53E3E,
            {numberField("age", 18, 110, 1), numberField("hr", 0, 300, 1),
             numberField("sbp", 0, 300, 1), checkboxField("temp39", 3),
             checkboxField("mech_vent", std::nullopt), numberField("pao2_fio2", 30, 600, 1, false),
             numberField("urine", 0, 10000, 100), numberField("bun", 0, 300, 1),
             numberField("sodium", 100, 200, 1), numberField("potassium", 1, 10, 0.1),
             numberField("bicarb", 1, 50, 1), numberField("bilirubin", 0, 100, 0.1),
             numberField("wbc", 0, 100, 0.1), numberField("gcs_score", 3, 15, 1),
             selectField("chronic", {0, 9, 10, 17}), selectField("admit", {0, 6, 8})},
            computeSaps2, saps2Incomplete,
            {"yoğun bakım skoru", "ICU", "simplified acute physiology", "YBÜ", "mortalite",
             "YBÜ skoru", "Vereinfachter akuter Physiologiescore"}),
        icu("curreri", "local_fire_department", 0xFFE53E3E,
            {numberField("weight", 20, 300, 0.1), numberField("tbsa", 0, 100, 1)}, computeCurreri,
            curreriIncomplete,
            {"curreri", "yanık kalori", "burn nutrition", "TBSA", "yanık hastası", "burn patient",
             "caloric needs burn", "Verbrennungsernährung", "yanık enerji ihtiyacı"}),
        icu("nutric", "local_hospital_outlined", 0xFF805AD5,
            {selectField("age", {"lt50", "age50_74", "ge75"}),
             selectField("apache2", {"lt15", "apc15_19", "apc20_27", "ge28"}),
             selectField("sofa", {"lt6", "sf6_9", "ge10"}),
             selectField("comorbidities", {"com0_1", "ge2"}),
             selectField("icu_days", {"day0", "ge1"})},
            computeNutric, nutricIncomplete,
            {"NUTRIC", "YBÜ beslenme riski", "ICU nutrition risk", "yoğun bakım beslenme",
             "critical care nutrition", "nutric score", "Ernährungsrisiko ICU"}),
    };
}

} // namespace

const CalculatorList& icuCalculators() {
    // The list is built on the first call and the same object is returned on each later one, so
    // callers can hold the reference without copying. Initialization of a local static is
    // thread-safe in C++, so simultaneous first calls still build it only once.
    static const CalculatorList list = buildIcuCalculators();
    return list;
}
