// Neurology scores: gcs, gcs_ped, nihss, abcd2.
//
// Result texts are written here in English and Turkish, with German where it differs: Turkish
// for "tr", the German text for "de" (English where none is given), English for any other code.
// Field and option labels come from the translation tables.

#include "core/data/calculators/calculator_lists.h"
#include "core/models/calc_values.h"
#include "core/text/number_text.h"
#include "core/text/texts.h"

#include <cstdint>
#include <optional>
#include <utility>

namespace {

using calc_values::b;
using calc_values::hasValue;
using calc_values::n;
using calc_values::reviewedCount;

// Callers pass a Texts built in place, so the wordings of one message sit side by side and the
// language is picked at the moment of use. C++ requires designated initializers in declaration
// order, so .en, .tr and .de must keep this order in each call.
QString s(const ComputeContext& c, const Texts& texts) {
    return texts.in(c.lang);
}

// A select value cut to a whole number (none and unreadable values give 0).
std::int64_t wholeValue(const CalcValues& values, const char* key) {
    // A 0 from here may be a real score or a value that could not be read, so the callers test for
    // input first: computeGcsTotal checks each response and computeNihss counts unscored items.
    // Fractions are dropped, not rounded, so 3.7 gives 3.
    return number_text::truncateToInteger(n(values, QString::fromLatin1(key)));
}

// Builds the choices of a select field as consecutive whole numbers with both ends included:
// wholeOptions(1, 4) gives 1, 2, 3, 4. If from is greater than to, the list is empty.
QList<CalcValue> wholeOptions(int from, int to) {
    QList<CalcValue> options;
    for (int v = from; v <= to; ++v) {
        options << CalcValue(v);
    }
    return options;
}

// ---- gcs, gcs_ped ---------------------------------------------------------------------------

CalculatorResult gcsMissing(const ComputeContext& c, bool pediatric) {
    // Shared by the two incomplete functions and by the guard in computeGcsTotal, so the user
    // reads the same message whichever path finds the gap. The pediatric flag changes only the
    // explanation; the title is the same for both forms.
    return calc_result::missingInput(
        s(c, {.en = "Complete Required Inputs",
              .tr = "Gerekli Alanları Tamamlayın",
              .de = "Erforderliche Angaben vervollständigen"}),
        pediatric
            ? s(c,
                {.en = "Do not interpret pediatric GCS until eye, verbal, and motor responses are "
                       "all "
                       "completed. Missing input can make the measured consciousness level look "
                       "worse "
                       "than it is.",
                 .tr = "Göz, sözel ve motor yanıtların tümü girilmeden pediatrik GKS'yi "
                       "yorumlamayın. "
                       "Eksik veri, ölçülen bilinç düzeyini olduğundan daha kötü gösterebilir.",
                 .de = "Das pädiatrische GCS erst interpretieren, wenn Augenöffnen, verbale und "
                       "motorische Reaktion vollständig erfasst sind. Fehlende Angaben können die "
                       "gemessene Bewusstseinslage schlechter erscheinen lassen, als sie ist."})
            : s(c, {.en = "Do not interpret GCS until eye, verbal, and motor responses are all "
                          "completed. "
                          "Missing input can make the measured consciousness level look worse than "
                          "it is.",
                    .tr = "Göz, sözel ve motor yanıtların tümü girilmeden GKS'yi yorumlamayın. "
                          "Eksik veri, "
                          "ölçülen bilinç düzeyini olduğundan daha kötü gösterebilir.",
                    .de = "Das GCS erst interpretieren, wenn Augenöffnen, verbale und motorische "
                          "Reaktion "
                          "vollständig erfasst sind. Fehlende Angaben können die gemessene "
                          "Bewusstseinslage "
                          "schlechter erscheinen lassen, als sie ist."}));
}

// The calculator entry takes a plain function of values and context, with no room for a pediatric
// flag, so this wrapper fixes it to false. The values stay unnamed because the message does not
// depend on which response is absent.
CalculatorResult gcsIncomplete(const CalcValues&, const ComputeContext& c) {
    return gcsMissing(c, false);
}
// Counterpart of gcsIncomplete with the flag set to true. It must be paired with computeGcsPed in
// the definitions, or the pediatric form would show the adult explanation.
CalculatorResult gcsPedIncomplete(const CalcValues&, const ComputeContext& c) {
    return gcsMissing(c, true);
}

// Does the work for both GCS forms: check the three responses, add them, choose a band, then build
// the note from the three parts and the band's closing text. The band limits are the same for
// both; the pediatric flag selects only wording. For example 3 + 4 + 5 = 12 is moderate, and one
// point more is mild.
CalculatorResult computeGcsTotal(const CalcValues& values, const ComputeContext& c,
                                 bool pediatric) {
    // A response that does not read as a number counts as not entered: read as 0 it would make
    // the patient look worse than measured.
    for (const char* key : {"eye", "verbal", "motor"}) {
        const QString k = QString::fromLatin1(key);
        // Two different failures are caught here: a response that is absent, and one that is
        // present but whose text is not a number. The parsed number is only tested and then
        // dropped; the value used in the sum is read again by wholeValue below.
        if (!hasValue(values, k) || !number_text::readDecimal(values.value(k).textForm())) {
            return gcsMissing(c, pediatric);
        }
    }
    // From here on the three responses are known to be readable, so a 0 from wholeValue can no
    // longer stand for missing input.
    const std::int64_t eye = wholeValue(values, "eye");
    const std::int64_t verbal = wholeValue(values, "verbal");
    const std::int64_t motor = wholeValue(values, "motor");
    // With the options offered by gcsFields the total runs from 1 + 1 + 1 = 3 to 4 + 5 + 6 = 15.
    // Nothing here clamps the responses, so that range rests on the form.
    const std::int64_t total = number_text::checkedAdd(number_text::checkedAdd(eye, verbal), motor);

    QString label;
    // Left without an initial value, so each branch below has to set it. A new band that forgets
    // to do so would read an indeterminate value in the return statement.
    SevClass sev;
    QString closing;
    // The two outer bands are tested first and the middle one is what remains: up to 8 is severe,
    // 13 and above is mild, and 9 to 12 falls to the last branch. Moving either limit therefore
    // also moves the moderate band.
    if (total <= 8) {
        // Only the adult label adds the word coma; the pediatric label states the severity alone.
        label = pediatric ? s(c, {.en = "Severe", .tr = "Ağır"})
                          : s(c, {.en = "Severe (Coma)", .tr = "Ağır (Koma)"});
        sev = SevClass::high;
        // The closing texts begin with a full stop and a space because they are joined directly to
        // the motor score at the end of the note. A replacement text without them would run into
        // the number.
        closing =
            pediatric
                ? s(c,
                    {.en =
                         ". A low pediatric GCS is a serious high-risk signal, but airway, "
                         "imaging, and "
                         "ICU decisions should be based on pupils, airway reflexes, "
                         "ventilation/oxygenation, hemodynamics, sedatives/paralytics, "
                         "seizures/postictal state, and clinical trajectory rather than the number "
                         "alone.",
                     .tr = ". Düşük pediatrik GKS ciddi ve yüksek riskli bir işarettir, ancak hava "
                           "yolu, "
                           "görüntüleme ve YBÜ kararları tek başına sayıya göre değil; pupiller, "
                           "hava "
                           "yolu refleksleri, ventilasyon/oksijenlenme, hemodinami, "
                           "sedatif/paralitik ilaçlar, nöbet/postiktal durum ve klinik seyre göre "
                           "verilmelidir.",
                     .de = ". Ein niedriges pädiatrisches GCS ist ein ernstes Hochrisikosignal, "
                           "Entscheidungen über Atemweg, Bildgebung und Intensivstation sollten "
                           "aber auf "
                           "Pupillen, Schutzreflexen, Ventilation/Oxygenierung, Hämodynamik, "
                           "Sedativa/Muskelrelaxanzien, Krampfanfällen/postiktalem Zustand und dem "
                           "klinischen Verlauf beruhen statt auf der Zahl allein."})
                : s(c,
                    {.en = ". A low GCS increases concern for airway compromise, but it is not an "
                           "automatic “intubate by number alone” rule. Integrate airway reflexes, "
                           "oxygenation, ventilation, injury pattern, and clinical trajectory.",
                     .tr = ". Düşük GKS hava yolu tehlikesi açısından endişeyi artırır, ancak "
                           "otomatik "
                           "bir “yalnızca sayıya göre entübe et” kuralı değildir. Hava yolu "
                           "refleksleri, "
                           "oksijenlenme, ventilasyon, yaralanma paterni ve klinik seyri birlikte "
                           "değerlendirin.",
                     .de = ". Ein niedriges GCS erhöht die Sorge um eine Atemwegsgefährdung, ist "
                           "aber "
                           "keine automatische Regel „Intubation allein nach Zahl“. Schutzreflexe, "
                           "Oxygenierung, Ventilation, Verletzungsmuster und klinischen Verlauf "
                           "einbeziehen."});
    } else if (total > 12) {
        // Reached for 13 to 15. The texts still warn against reading a mild score as reassurance,
        // so the low severity class and the closing advice have to be kept together.
        label = s(c, {.en = "Mild", .tr = "Hafif"});
        sev = SevClass::low;
        closing =
            pediatric
                ? s(c,
                    {.en = ". A milder measured score does not exclude deterioration, intracranial "
                           "injury, or clinical significance; continue age-appropriate serial "
                           "reassessment in full clinical context.",
                     .tr =
                         ". Daha hafif ölçülen bir skor kötüleşmeyi, intrakraniyal yaralanmayı "
                         "veya "
                         "klinik önemi dışlamaz; tüm klinik bağlam içinde yaşa uygun seri yeniden "
                         "değerlendirmeyi sürdürün.",
                     .de =
                         ". Ein milderer gemessener Wert schließt Verschlechterung, intrakranielle "
                         "Verletzung oder klinische Bedeutung nicht aus; altersgerechte serielle "
                         "Neubeurteilung im gesamten klinischen Kontext fortsetzen."})
                : s(c,
                    {.en =
                         ". Measured impairment appears milder. This score still does not exclude "
                         "intracranial injury, intoxication, or clinical deterioration; serial "
                         "neurologic reassessment may still be needed.",
                     .tr = ". Ölçülen bozulma daha hafif görünüyor. Bu skor yine de intrakraniyal "
                           "yaralanmayı, intoksikasyonu veya klinik kötüleşmeyi dışlamaz; seri "
                           "nörolojik "
                           "yeniden değerlendirme yine gerekebilir.",
                     .de =
                         ". Die gemessene Beeinträchtigung erscheint milder. Auch dieser Wert "
                         "schließt "
                         "intrakranielle Verletzung, Intoxikation oder klinische Verschlechterung "
                         "nicht aus; serielle neurologische Neubeurteilungen können weiterhin "
                         "nötig "
                         "sein."});
    } else {
        // Reached only for 9 to 12, since both outer bands have been ruled out. There is no
        // explicit range test, so this branch also catches whatever a later change to the limits
        // above leaves uncovered.
        label = s(c, {.en = "Moderate", .tr = "Orta"});
        sev = SevClass::mod;
        closing =
            pediatric
                ? s(c,
                    {.en = ". Moderate pediatric impairment of consciousness. Perform serial "
                           "neurologic "
                           "reassessment and interpret the score against developmental baseline, "
                           "sedative effects, and the broader traumatic or medical context.",
                     .tr = ". Orta düzeyde pediatrik bilinç bozukluğu. Seri nörolojik yeniden "
                           "değerlendirme yapın ve skoru gelişimsel başlangıç düzeyi, sedatif "
                           "etkiler "
                           "ve daha geniş travmatik veya tıbbi bağlam içinde yorumlayın.",
                     .de = ". Mäßige pädiatrische Bewusstseinsstörung. Serielle neurologische "
                           "Neubeurteilungen durchführen und den Wert vor dem Hintergrund des "
                           "Entwicklungsstands, sedierender Einflüsse und des weiteren "
                           "traumatologischen "
                           "oder internistischen Kontexts interpretieren."})
                : s(c,
                    {.en =
                         ". Moderate impairment of consciousness. Reassess frequently; if "
                         "deterioration, aspiration risk, or ventilatory failure emerges, escalate "
                         "airway planning early.",
                     .tr =
                         ". Orta düzeyde bilinç bozukluğu. Sık aralıklarla yeniden değerlendirin; "
                         "kötüleşme, aspirasyon riski veya ventilasyon yetmezliği ortaya çıkarsa "
                         "hava "
                         "yolu planlamasını erkenden ilerletin.",
                     .de = ". Mäßige Bewusstseinsstörung. Häufig neu beurteilen; bei "
                           "Verschlechterung, "
                           "Aspirationsrisiko oder ventilatorischem Versagen die Atemwegsplanung "
                           "früh "
                           "eskalieren."});
    }
    // The note lists the parts before the advice because equal totals can hide different findings:
    // 2 + 2 + 4 and 1 + 1 + 6 both give 8. The first case starts "Eye:2 | Verbal:2 | Motor:4" and
    // then runs into the closing text. The motor label is a plain literal because the word is the
    // same in the three languages.
    const QString note =
        s(c, {.en = "Eye:", .tr = "Göz:", .de = "Augen:"}) + number_text::plainInteger(eye) +
        s(c, {.en = " | Verbal:", .tr = " | Sözel:"}) + number_text::plainInteger(verbal) +
        QStringLiteral(" | Motor:") + number_text::plainInteger(motor) + closing;
    // The fields are given by position: value, unit, label, severity, note. Four of them are
    // strings, so swapping two would still compile and show text in the wrong place. The unit
    // stays empty because "/15" is already part of the value.
    return {number_text::plainInteger(total) + QStringLiteral("/15"), QString(), label, sev, note};
}

// Adapts computeGcsTotal to the function shape that a calculator entry stores, with the adult
// wording.
CalculatorResult computeGcs(const CalcValues& values, const ComputeContext& c) {
    return computeGcsTotal(values, c, false);
}
// The same adapter with the pediatric wording; the arithmetic and the band limits do not change.
CalculatorResult computeGcsPed(const CalcValues& values, const ComputeContext& c) {
    return computeGcsTotal(values, c, true);
}

// Used by both GCS calculators, so a change here reaches the adult and the pediatric form alike.
// The keys must match the literals read in computeGcsTotal; a renamed key would leave that
// function reporting missing input even on a full form. Options start at 1, which is why the
// lowest total is 3 and not 0.
QList<CalculatorField> gcsFields() {
    return {
        CalculatorField::selectInput(QStringLiteral("eye"), wholeOptions(1, 4)),
        CalculatorField::selectInput(QStringLiteral("verbal"), wholeOptions(1, 5)),
        CalculatorField::selectInput(QStringLiteral("motor"), wholeOptions(1, 6)),
    };
}

// ---- nihss ----------------------------------------------------------------------------------

struct NihssItem {
    // Serves both as the id of the form field and as the key under which its score is looked up.
    // It is converted with fromLatin1, so it should stay plain ASCII.
    const char* key;
    // Highest score offered for the item, included in the options. It only shapes the form:
    // computeNihss adds what it is given and does not compare it with this limit.
    int maximum;
};

// The one source for the form, the count of unscored items and the sum, so these three cannot
// drift apart. The maxima add up to 42. The number of entries, 15, is also written out in the
// three texts of nihssIncomplete, and those must be edited by hand when an entry is added or
// removed.
const NihssItem kNihssItems[] = {
    {"loc", 3},    {"loc_quest", 2},   {"loc_commands", 2}, {"gaze", 2},        {"visual", 3},
    {"facial", 3}, {"motor_arm_l", 4}, {"motor_arm_r", 4},  {"motor_leg_l", 4}, {"motor_leg_r", 4},
    {"ataxia", 2}, {"sensory", 2},     {"language", 3},     {"dysarthria", 2},  {"extinction", 2},
};

// How many of the fifteen items have no score yet.
int nihssUnscored(const CalcValues& values) {
    // Counts the gaps instead of stopping at the first one, because the message tells the user how
    // many items remain; computeNihss only needs to know whether the count is above zero.
    int unscored = 0;
    for (const NihssItem& item : kNihssItems) {
        // Tests whether a value is there, not how large it is. A chosen score of 0 is a finding
        // and must not count as a gap, or a patient without deficits could never get a result.
        if (!hasValue(values, QString::fromLatin1(item.key))) {
            ++unscored;
        }
    }
    return unscored;
}

// Every item is required: an item not yet scored, counted as 0, would understate the deficit.
CalculatorResult nihssIncomplete(const CalcValues& values, const ComputeContext& c) {
    // The count goes in through a placeholder after the language has been chosen, since the number
    // stands at a different point in the Turkish sentence than in the English one. With eleven
    // items scored the English text reads "4 of 15 not yet scored". The count is taken afresh from
    // the values, so the function works both as the entry's incomplete function and when called
    // from computeNihss.
    return calc_result::missingInput(
        calc_result::completeRequiredInputsLabel(c.lang),
        s(c, {.en = "Score all 15 NIHSS items before interpreting stroke severity: %1 of 15 not "
                    "yet scored. An unscored item counted as 0 would understate the deficit.",
              .tr = "İnme şiddetini yorumlamadan önce 15 NIHSS maddesinin tümünü puanlayın: 15 "
                    "maddeden %1 tanesi henüz puanlanmadı. Puanlanmamış bir maddeyi 0 saymak "
                    "defisiti olduğundan hafif gösterir.",
              .de = "Alle 15 NIHSS-Items bewerten, bevor der Schweregrad des Schlaganfalls "
                    "interpretiert wird: %1 von 15 noch nicht bewertet. Ein nicht bewertetes Item "
                    "als 0 zu zählen, würde das Defizit unterschätzen."})
            .arg(nihssUnscored(values)));
}

// Adds the item scores and returns from the first band that fits. The tests run upward, so each
// one relies on the earlier ones having returned: 0, then 1 to 4, 5 to 15, 16 to 20, and 21 or
// more. Reordering them would change results even with the limits untouched.
CalculatorResult computeNihss(const CalcValues& values, const ComputeContext& c) {
    // Guards the sum itself instead of relying on the caller to have run the incomplete function
    // first. A single absent item is enough to withhold the score, and the user sees the same
    // message on either path.
    if (nihssUnscored(values) > 0) {
        return nihssIncomplete(values, c);
    }
    std::int64_t score = 0;
    for (const NihssItem& item : kNihssItems) {
        // Walks the same table as the guard above, so each item added here has already been found
        // present.
        score = number_text::checkedAdd(score, wholeValue(values, item.key));
    }
    // Value and unit are prepared once because each band below returns them unchanged; the bands
    // differ in label, severity and note.
    const QString value = number_text::plainInteger(score);
    const QString unit = s(c, {.en = "points", .tr = "puan"});
    // Has to come before the test for 4 or less, which 0 would also pass; the patient would then
    // be labelled as having a mild deficit. The note carries the caution that a zero score does
    // not rule out a stroke.
    if (score == 0) {
        return {
            value, unit,
            s(c, {.en = "No Measurable Deficit",
                  .tr = "Ölçülebilir Defisit Yok",
                  .de = "Kein messbares Defizit"}),
            SevClass::low,
            s(c,
              {.en = "An NIHSS of 0 does not prove that stroke is absent. Posterior circulation "
                     "stroke, isolated but clinically important deficits, or rapidly improving "
                     "symptoms can still represent acute ischemic stroke despite a low/zero score; "
                     "treatment and imaging decisions must follow the full clinical picture.",
               .tr =
                   "NIHSS'nin 0 olması inme olmadığını kanıtlamaz. Posterior dolaşım inmesi, izole "
                   "fakat klinik olarak önemli defisitler veya hızla düzelen semptomlar "
                   "düşük/sıfır "
                   "skora rağmen akut iskemik inmeyi temsil edebilir; tedavi ve görüntüleme "
                   "kararları tüm klinik tabloya göre verilmelidir.",
               .de =
                   "Ein NIHSS von 0 beweist nicht, dass kein Schlaganfall vorliegt. Ein Infarkt im "
                   "hinteren Stromgebiet, isolierte, aber klinisch bedeutsame Defizite oder sich "
                   "rasch bessernde Symptome können trotz niedrigem/null Punkten einem akuten "
                   "ischämischen Schlaganfall entsprechen; Behandlungs- und "
                   "Bildgebungsentscheidungen müssen dem gesamten klinischen Bild folgen."})};
    }
    // Covers 1 to 4, as 0 has already returned. It shares the low severity class with the zero
    // band, so only label and note tell the two apart.
    if (score <= 4) {
        return {
            value, unit,
            s(c, {.en = "Mild Measurable Deficit",
                  .tr = "Hafif Ölçülebilir Defisit",
                  .de = "Leichtes messbares Defizit"}),
            SevClass::low,
            s(c,
              {.en =
                   "A low NIHSS does not mean treatment is unnecessary. In the 2026 AHA/ASA "
                   "framework, clinically disabling deficits within 4.5 hours may still warrant IV "
                   "thrombolysis regardless of NIHSS score, and possible large-vessel occlusion "
                   "should not be excluded from thrombectomy evaluation based on NIHSS alone.",
               .tr =
                   "Düşük NIHSS tedavinin gereksiz olduğu anlamına gelmez. 2026 AHA/ASA "
                   "çerçevesinde, 4,5 saat içindeki klinik olarak engelleyici defisitler NIHSS "
                   "skorundan bağımsız olarak yine IV tromboliz gerektirebilir ve olası büyük "
                   "damar "
                   "oklüzyonu yalnızca NIHSS'ye dayanılarak trombektomi değerlendirmesinin dışında "
                   "bırakılmamalıdır.",
               .de =
                   "Ein niedriger NIHSS bedeutet nicht, dass keine Behandlung nötig ist. Nach dem "
                   "AHA/ASA-Rahmen von 2026 können klinisch behindernde Defizite innerhalb von "
                   "4,5 Stunden unabhängig vom NIHSS weiterhin eine i.v. Thrombolyse "
                   "rechtfertigen, "
                   "und ein möglicher Verschluss eines großen Gefäßes sollte nicht allein aufgrund "
                   "des NIHSS von der Thrombektomie-Abklärung ausgeschlossen werden."})};
    }
    // Covers 5 to 15 with both ends included: 15 is still moderate, and 16 goes on to the next
    // test. This is the only NIHSS band with the middle severity class.
    if (score <= 15) {
        return {
            value, unit,
            s(c, {.en = "Moderate Deficit",
                  .tr = "Orta Ölçülebilir Defisit",
                  .de = "Mäßiges Defizit"}),
            SevClass::mod,
            s(c,
              {.en = "A moderate NIHSS suggests clinically meaningful neurologic impairment. "
                     "Reperfusion eligibility should be assessed with the time window, imaging, "
                     "bleeding risk, and whether the deficit is disabling.",
               .tr =
                   "Orta düzeyde NIHSS klinik olarak anlamlı nörolojik bozulma düşündürür. "
                   "Reperfüzyon uygunluğu zaman penceresi, görüntüleme, kanama riski ve defisitin "
                   "engelleyici olup olmadığı ile birlikte değerlendirilmelidir.",
               .de =
                   "Ein mittlerer NIHSS spricht für eine klinisch bedeutsame neurologische "
                   "Beeinträchtigung. Die Eignung für eine Reperfusion ist anhand des "
                   "Zeitfensters, der Bildgebung, des Blutungsrisikos und der Frage zu beurteilen, "
                   "ob das Defizit behindernd ist."})};
    }
    // Covers 16 to 20. Its severity class is already the highest used here, so crossing from 20 to
    // 21 changes the label and the note but not the class.
    if (score <= 20) {
        return {
            value, unit,
            s(c, {.en = "Moderate-Severe Deficit",
                  .tr = "Orta-Ağır Defisit",
                  .de = "Mäßig-schweres Defizit"}),
            SevClass::high,
            s(c,
              {.en = "More severe neurologic impairment. Urgent stroke-team evaluation, vascular "
                     "imaging, and reperfusion options should be clarified rapidly.",
               .tr = "Daha ağır nörolojik bozulma. Acil inme ekibi değerlendirmesi, vasküler "
                     "görüntüleme ve reperfüzyon seçenekleri hızla netleştirilmelidir.",
               .de = "Schwerere neurologische Beeinträchtigung. Dringliche Beurteilung durch das "
                     "Stroke-Team, Gefäßbildgebung und Reperfusionsoptionen sollten rasch geklärt "
                     "werden."})};
    }
    // No test is needed for what is left, 21 and above; with the options on the form the top is
    // 42. Keeping this return unconditional also ensures that each score leads to a result.
    return {
        value, unit, s(c, {.en = "Severe Stroke", .tr = "Ağır İnme"}), SevClass::high,
        s(c,
          {.en = "Severe neurologic deficit. Urgent stroke management, advanced imaging, and "
                 "higher-acuity monitoring are often required; treatment decisions must still "
                 "integrate imaging and the clinical context.",
           .tr = "Ağır nörolojik defisit. Acil inme yönetimi, ileri görüntüleme ve yüksek "
                 "düzeyde izlem çoğu zaman gerekir; tedavi kararlarında yine de görüntüleme ve "
                 "klinik bağlam birlikte değerlendirilmelidir.",
           .de = "Schweres neurologisches Defizit. Dringliche Schlaganfallbehandlung, erweiterte "
                 "Bildgebung und eine intensivere Überwachung sind oft erforderlich; "
                 "Therapieentscheidungen müssen dennoch Bildgebung und klinischen Kontext "
                 "einbeziehen."})};
}

// Fields appear in the order of the table, and each takes its own maximum: gaze offers 0 to 2,
// motor_arm_l 0 to 4. Unlike the GCS fields the options begin at 0, so a normal finding has to be
// chosen and is not assumed.
QList<CalculatorField> nihssFields() {
    QList<CalculatorField> fields;
    for (const NihssItem& item : kNihssItems) {
        fields << CalculatorField::selectInput(QString::fromLatin1(item.key),
                                               wholeOptions(0, item.maximum));
    }
    return fields;
}

// ---- abcd2 ----------------------------------------------------------------------------------

const QStringList& abcd2Keys() {
    // Used to check how much of the form was reviewed, not to compute points. It must name the
    // same keys as abcd2Fields: a box added only there could stay unreviewed while a low score is
    // still shown as final. The list is built on the first call and then shared by reference.
    static const QStringList keys = {"age60",     "bp_high",   "clinical_1", "clinical_2",
                                     "duration1", "duration2", "diabetes"};
    return keys;
}

// Passes through three stages: an untouched form gets a prompt, a low score on a partly reviewed
// form gets a provisional result, and the rest get a band. This calculator has no separate
// incomplete function, so these checks must stay inside it. Label, phrase and closing text are
// chosen by band and joined into one note at the end.
CalculatorResult computeAbcd2(const CalcValues& values, const ComputeContext& c) {
    // Without this early return an untouched form would go on to a score of 0 and be shown as a
    // provisional result with points. The prompt asks for the review and gives no score.
    if (values.isEmpty()) {
        return calc_result::prompt(
            QString(),
            s(c, {.en = "Evaluate All Criteria",
                  .tr = "Tüm Kriterleri Değerlendirin",
                  .de = "Alle Kriterien prüfen"}),
            s(c,
              {.en =
                   "An untouched ABCD2 form must not be treated as a low-risk TIA screen. Actively "
                   "review age, blood pressure, clinical features, symptom duration, and diabetes "
                   "history before using a lower-score pathway.",
               .tr = "Boş bir ABCD2 formu düşük riskli TİA taraması olarak değerlendirilmemelidir. "
                     "Düşük skor yolunu kullanmadan önce yaşı, kan basıncını, klinik özellikleri, "
                     "semptom süresini ve diyabet öyküsünü aktif olarak gözden geçirin.",
               .de = "Ein unberührtes ABCD2-Formular darf nicht als Niedrigrisiko-TIA-Screening "
                     "gewertet werden. Vor der Anwendung eines Pfads für niedrige Werte Alter, "
                     "Blutdruck, klinische Merkmale, Symptomdauer und Diabetesanamnese aktiv "
                     "prüfen."}),
            SevClass::low);
    }
    // Captures the values by reference, which is sound because the lambda is used only inside this
    // call.
    const auto ticked = [&values](const char* key) {
        return b(values, QString::fromLatin1(key));
    };
    // Within each exclusive pair the higher-scoring item wins.
    const int clinical = ticked("clinical_1") ? 2 : ticked("clinical_2") ? 1 : 0;
    // The numbering runs the other way from the clinical pair: here the key ending in 2 carries
    // two points, there the key ending in 1 does. Copying the order of the line above would give a
    // patient with both boxes ticked only one point.
    const int duration = ticked("duration2") ? 2 : ticked("duration1") ? 1 : 0;
    // The highest total is 1 + 1 + 2 + 2 + 1 = 7. These points are written here and again in
    // abcd2Fields, and this function does not read them from the fields, so a changed weight needs
    // both places edited.
    const int score = (ticked("age60") ? 1 : 0) + (ticked("bp_high") ? 1 : 0) + clinical +
                      duration + (ticked("diabetes") ? 1 : 0);
    const QString value = number_text::plainInteger(score);
    const QString unit = s(c, {.en = "points", .tr = "puan", .de = "Punkte"});

    // Only totals up to 3 wait for a full review, because further ticks can raise the score but
    // never lower it. With age60, clinical_1 and duration2 ticked the total is 5 and is reported
    // at once, whatever else is open. With bp_high alone the total is 1, and a missed item could
    // still lift it into a higher band, so it stays provisional.
    if (score <= 3 && reviewedCount(values, abcd2Keys()) < abcd2Keys().size()) {
        return calc_result::incompleteReview(
            value, unit,
            s(c, {.en = "Review All Criteria",
                  .tr = "Tüm Kriterleri Gözden Geçirin",
                  .de = "Alle Kriterien prüfen"}),
            s(c,
              {.en = "The score is provisionally low, but not all ABCD2 items were explicitly "
                     "reviewed. "
                     "Missing positive features can falsely lower the result; complete age, blood "
                     "pressure, clinical-feature, symptom-duration, and diabetes review before "
                     "labeling "
                     "this lower risk.",
               .tr =
                   "Skor geçici olarak düşük, ancak ABCD2 maddelerinin tümü açıkça gözden "
                   "geçirilmedi. "
                   "Atlanan pozitif bulgular sonucu yanlışlıkla düşürebilir; bunu daha düşük risk "
                   "olarak sınıflamadan önce yaş, kan basıncı, klinik özellik, semptom süresi ve "
                   "diyabet değerlendirmesini tamamlayın.",
               .de = "Der Wert ist vorläufig niedrig, aber nicht alle ABCD2-Punkte wurden "
                     "ausdrücklich "
                     "geprüft. Fehlende positive Merkmale können das Ergebnis fälschlich senken; "
                     "vor der "
                     "Einstufung als niedrigeres Risiko Alter, Blutdruck, klinische Merkmale, "
                     "Symptomdauer und Diabetes vollständig prüfen."}));
    }

    QString label;
    // Has no initial value, so each of the three bands must assign it before it is returned.
    SevClass sev;
    QString phrase;
    QString closing;
    // A score of 3 or less gets this far only when all seven keys count as reviewed, so the
    // lower-risk label is never given to a partly reviewed form.
    if (score <= 3) {
        label = s(c, {.en = "Lower-Risk Features",
                      .tr = "Daha Düşük Risk Özellikleri",
                      .de = "Merkmale mit niedrigerem Risiko"});
        sev = SevClass::low;
        // A fragment, not a sentence: the note below places it between other words. The wording
        // must therefore fit the verb used for this band in each language, and a change here
        // should be read in the finished sentence.
        phrase = s(c, {.en = "a lower historical short-term risk group",
                       .tr = "daha düşük tarihsel kısa dönem risk grubu",
                       .de = "eine historisch niedrigere Kurzzeit-Risikogruppe"});
        closing = s(
            c,
            {.en = ". This is not a low-risk discharge rule. A lower score does not exclude "
                   "DWI-positive infarction, symptomatic carotid/intracranial stenosis, atrial "
                   "fibrillation, or recurrent/crescendo TIAs; urgent TIA/stroke assessment with "
                   "brain and vascular imaging should still follow the clinical picture.",
             .tr = ". Bu bir düşük riskli taburculuk kuralı değildir. Daha düşük skor DWI pozitif "
                   "enfarktı, semptomatik karotis/intrakraniyal darlığı, atriyal fibrilasyonu "
                   "veya tekrarlayan/kreşendo TİA'ları dışlamaz; beyin ve damar görüntülemesiyle "
                   "acil TİA/inme değerlendirmesi yine klinik tabloya göre yapılmalıdır.",
             .de = ". Dies ist keine Regel für eine Entlassung bei niedrigem Risiko. Ein "
                   "niedrigerer Wert schließt einen DWI-positiven Infarkt, eine symptomatische "
                   "Karotis-/intrakranielle Stenose, Vorhofflimmern oder rezidivierende/"
                   "Crescendo-TIAs nicht aus; eine dringliche TIA-/Schlaganfallabklärung mit "
                   "Hirn- und Gefäßbildgebung sollte sich weiterhin nach dem klinischen Bild "
                   "richten."});
    } else if (score <= 5) {
        // Covers 4 and 5. These totals can come from a form that is not fully reviewed, since the
        // check above holds back only lower ones.
        label = s(c, {.en = "Higher-Risk Features",
                      .tr = "Yüksek Risk Özellikleri",
                      .de = "Merkmale mit höherem Risiko"});
        sev = SevClass::high;
        phrase = s(c, {.en = "higher early-risk features",
                       .tr = "daha yüksek erken risk özellikleri",
                       .de = "Merkmale mit höherem Frührezidivrisiko"});
        closing =
            s(c,
              {.en = ". This range is often used as part of a modern high-risk TIA pathway, but it "
                     "is not a stand-alone admission, discharge, or treatment rule. Same-day "
                     "neurology/stroke review plus brain imaging, vascular imaging, and rhythm "
                     "evaluation are usually appropriate.",
               .tr = ". Bu aralık sıklıkla modern yüksek riskli TİA yolunun bir parçası olarak "
                     "kullanılır, ancak tek başına bir yatış, taburculuk veya tedavi kuralı "
                     "değildir. Aynı gün nöroloji/inme değerlendirmesi ile birlikte beyin "
                     "görüntülemesi, damar görüntülemesi ve ritim değerlendirmesi genellikle "
                     "uygundur.",
               .de = ". Dieser Bereich wird oft als Teil eines modernen Hochrisiko-TIA-Pfads "
                     "genutzt, ist aber keine eigenständige Regel für Aufnahme, Entlassung oder "
                     "Therapie. Eine neurologische/Stroke-Beurteilung am selben Tag mit Hirn- und "
                     "Gefäßbildgebung sowie Rhythmusdiagnostik ist in der Regel angemessen."});
    } else {
        // Covers 6 and 7, the top of the scale. It takes at least one point from both the clinical
        // and the duration pair, because the three single boxes add up to only 3 and one pair adds
        // at most 2.
        label = s(c, {.en = "Highest-Risk Features",
                      .tr = "En Yüksek Risk Özellikleri",
                      .de = "Merkmale mit höchstem Risiko"});
        // The same class as for 4 and 5, so only the label and the note separate the two upper
        // bands.
        sev = SevClass::high;
        phrase = s(c, {.en = "the highest early-risk features",
                       .tr = "en yüksek erken risk özellikleri",
                       .de = "die höchsten Frührezidiv-Risikomerkmale"});
        closing =
            s(c,
              {.en = ". Very urgent, ideally same-day, TIA/stroke assessment with brain imaging, "
                     "vascular imaging, and rhythm evaluation is warranted, but the score still "
                     "does not determine management by itself. After hemorrhage is excluded and "
                     "the broader picture fits, this can support high-risk TIA pathways such as "
                     "short-term dual antiplatelet consideration in otherwise eligible patients.",
               .tr = ". Beyin görüntülemesi, damar görüntülemesi ve ritim değerlendirmesiyle çok "
                     "acil, ideal olarak aynı gün TİA/inme değerlendirmesi gerekir, ancak skor "
                     "tedaviyi yine de tek başına belirlemez. Kanama dışlandıktan ve genel tablo "
                     "uygun olduktan sonra, uygun hastalarda kısa süreli ikili antiplatelet tedavi "
                     "düşünülmesi gibi yüksek riskli TİA yollarını destekleyebilir.",
               .de = ". Eine sehr dringliche, idealerweise noch am selben Tag erfolgende "
                     "TIA-/Schlaganfallabklärung mit Hirn- und Gefäßbildgebung sowie "
                     "Rhythmusdiagnostik ist angezeigt, der Wert bestimmt das Vorgehen aber nicht "
                     "allein. Nach Ausschluss einer Blutung und passendem Gesamtbild kann er "
                     "Hochrisiko-TIA-Pfade stützen, etwa die Erwägung einer kurzzeitigen dualen "
                     "Plättchenhemmung bei ansonsten geeigneten Patienten."});
    }

    QString note;
    // The sentence is put together per language because the word order differs: Turkish puts its
    // verb after the phrase, so "gösteriyor" comes last, while English and German put one before
    // it. A single pattern with swapped words would not read correctly.
    if (c.lang == QLatin1String("tr")) {
        note = QStringLiteral("ABCD2 ") + value + QStringLiteral(" puan ile ") + phrase +
               QStringLiteral(" gösteriyor");
    } else if (c.lang == QLatin1String("de")) {
        // The lower band uses the split verb "ordnet ... zu", so the phrase has to sit between its
        // two halves. The higher bands use "zeigt", which takes the phrase at the end. The test on
        // 3 must match the limit of the first band above, or verb and phrase would no longer fit.
        note = QStringLiteral("ABCD2 ") + value +
               (score <= 3
                    ? QStringLiteral(" ordnet diesen Patienten ") + phrase + QStringLiteral(" zu")
                    : QStringLiteral(" zeigt ") + phrase);
    } else {
        // Used for English and for any code other than the two above. A score of 2 gives "ABCD2 2
        // places this patient in a lower historical short-term risk group", and a 5 gives "ABCD2 5
        // identifies higher early-risk features".
        note = QStringLiteral("ABCD2 ") + value +
               (score <= 3 ? QStringLiteral(" places this patient in ")
                           : QStringLiteral(" identifies ")) +
               phrase;
    }
    // The note has no full stop of its own; the closing text supplies it, so the two must be
    // joined without anything between them.
    return {value, unit, label, sev, note + closing};
}

QList<CalculatorField> abcd2Fields() {
    // Shortens the box definitions to what differs: key, points and, for the paired items, a group
    // name. The two boxes of a pair must carry the same name to belong together; a single box
    // leaves it out.
    const auto box = [](const char* key, double points, const char* group = "") {
        return CalculatorField::checkboxInput(QString::fromLatin1(key), points, false,
                                              QString::fromLatin1(group));
    };
    // The points must agree with the weights in computeAbcd2, and the keys with abcd2Keys. The
    // grouping does not replace the handling of pairs there, which still settles on one item if
    // both arrive ticked.
    return {box("age60", 1),
            box("bp_high", 1),
            box("clinical_1", 2, "abcd2_clinical"),
            box("clinical_2", 1, "abcd2_clinical"),
            box("duration1", 1, "abcd2_duration"),
            box("duration2", 2, "abcd2_duration"),
            box("diabetes", 1)};
}

// ---- definitions ----------------------------------------------------------------------------

CalculatorPtr neurology(const char* id, const char* icon, quint32 color,
                        QList<CalculatorField> fields, ComputeFn compute, ComputeFn incomplete,
                        QStringList keywords) {
    // Holds what the entries of this group have in common, such as the category and the combinable
    // setting, so a change here applies to each of them. The two functions are stored as a pair,
    // compute first. Both have the same type, so swapping them would compile. Fields and keywords
    // arrive by value and are moved on, and must not be read after this point.
    return makeCalculator({
        .id = QString::fromLatin1(id),
        .category = QStringLiteral("neurology"),
        .icon = QString::fromLatin1(icon),
        .iconColor = color,
        .combinable = true,
        .fields = std::move(fields),
        .compute = {compute, incomplete},
        .keywords = std::move(keywords),
    });
}

// Ties each id to its fields, compute function and incomplete function. The two GCS entries share
// their fields but need their own pair of functions. The ABCD2 entry passes a null incomplete
// function because computeAbcd2 deals with empty and partial forms itself. Search words are given
// in several languages within one list, so they do not depend on the language of the result texts.
CalculatorList buildNeurologyCalculators() {
    return {
        neurology("gcs", "psychology_outlined", 0xFF805AD5, gcsFields(), computeGcs, gcsIncomplete,
                  {"glasgow koma", "koma", "bilinç", "consciousness", "kafa travması",
                   "head trauma", "travma değerlendirme", "Glasgow-Koma-Skala",
                   "Bewusstseinsstörung"}),
        neurology("gcs_ped", "child_care_outlined", 0xFF805AD5, gcsFields(), computeGcsPed,
                  gcsPedIncomplete,
                  {"çocuk koma", "pediatrik glasgow", "pediatric consciousness", "çocuk bilinç",
                   "Kindliches GCS", "pediatrisch"}),
        neurology("nihss", "help_outline", 0xFF805AD5, nihssFields(), computeNihss, nihssIncomplete,
                  {"inme şiddeti", "stroke", "nörolojik muayene", "stroke scale", "inme",
                   "inme değerlendirme", "Schlaganfall-Schwere", "nöroloji"}),
        neurology("abcd2", "show_chart", 0xFFE67E22, abcd2Fields(), computeAbcd2, nullptr,
                  {"TIA riski", "geçici iskemik atak", "transient ischemic attack", "mini inme",
                   "geçici iskemik atak riski", "mini stroke", "TIA-Risiko"}),
    };
}

} // namespace

// The only function here visible to other source files; the rest sits in the unnamed namespace.
// The list is built on the first call, which C++ guarantees happens once even with several
// threads, and the returned reference stays valid until static objects are destroyed at exit.
const CalculatorList& neurologyCalculators() {
    static const CalculatorList list = buildNeurologyCalculators();
    return list;
}
