// Psychiatric and screening scores: phq9, stop_bang, centor.
//
// Result texts are written here in three languages (Turkish for "tr", German for "de", English
// for any other code); field and option labels come from the translation tables.

#include "core/data/calculators/calculator_lists.h"
#include "core/models/calc_values.h"
#include "core/text/number_text.h"
#include "core/text/texts.h"

#include <utility>

namespace {

using calc_values::b;
using calc_values::hasValue;
using calc_values::hasValues;
using calc_values::n;

// Picks the variant for the language of the context, so a call site can list its three wordings
// side by side without branching. The one place below that tests the language itself is the end of
// computeCentor, where whole sentences are put together from parts.
QString s(const ComputeContext& context, const Texts& texts) {
    return texts.in(context.lang);
}

// Fills in what the three calculators share (category, colour, combinable flag) and takes the rest
// from the caller. The id and icon go through fromLatin1, so they must stay within Latin-1, while
// the keywords arrive as ready QStrings and may hold letters such as "ğ" or "ş". Fields and
// keywords are taken by value and moved on, so a caller that passes a temporary or uses std::move
// pays for no deep copy.
CalculatorPtr psychiatry(const char* id, const char* icon, QList<CalculatorField> fields,
                         ComputeFn compute, ComputeFn incomplete, QStringList keywords) {
    // The designated initializers have to follow the declaration order of the struct's members, so
    // a new entry cannot be put just anywhere. The compute pair holds the scoring function first
    // and the function for incomplete input second; both have the same type, so swapping them
    // would still compile.
    return makeCalculator({
        .id = QString::fromLatin1(id),
        .category = QStringLiteral("psychiatry"),
        .icon = QString::fromLatin1(icon),
        .iconColor = 0xFFD53F8C,
        .combinable = true,
        .fields = std::move(fields),
        .compute = {compute, incomplete},
        .keywords = std::move(keywords),
    });
}

// ---- phq9 -----------------------------------------------------------------------------------

const QStringList phq9Items = {"q1", "q2", "q3", "q4", "q5", "q6", "q7", "q8", "q9"};

// Ignores the values it is given: the message is the same whichever item is missing. The parameter
// stays because the function is also registered as a ComputeFn next to computePhq9, which calls it
// when an answer is absent.
CalculatorResult phq9Incomplete(const CalcValues&, const ComputeContext& c) {
    return calc_result::missingInput(
        calc_result::completeRequiredInputsLabel(c.lang),
        s(c,
          {.en =
               "Complete all 9 items before interpreting PHQ-9 severity. PHQ-9 is a screening and "
               "symptom-severity tool; it does not establish a depression diagnosis by itself, and "
               "item 9 is not a stand-alone suicide-risk assessment.",
           .tr = "PHQ-9 şiddetini yorumlamadan önce 9 maddenin tamamını yanıtlayın. PHQ-9 bir "
                 "tarama ve "
                 "belirti şiddeti aracıdır; tek başına depresyon tanısı koydurmaz ve 9. madde tek "
                 "başına bir intihar riski değerlendirmesi değildir.",
           .de =
               "Beantworten Sie alle 9 Fragen, bevor Sie den PHQ-9-Schweregrad interpretieren. Der "
               "PHQ-9 ist ein Screening- und Symptomschwere-Instrument; er begründet allein keine "
               "Depressionsdiagnose, und Frage 9 ist keine eigenständige Einschätzung des "
               "Suizidrisikos."}));
}

// Adds up the nine answers, picks label and severity from the total, then lets item 9 override the
// severity. With q9 = 1 and the other items 0 the result reads "1/27" and "Minimal", yet its class
// is critical and its note opens with the safety alert.
CalculatorResult computePhq9(const CalcValues& values, const ComputeContext& c) {
    // Has to come before the sum, because the bands below are meant for nine answers and the total
    // alone cannot show that one was left out.
    if (!hasValues(values, phq9Items)) {
        return phq9Incomplete(values, c);
    }
    // The sum is kept as a double and cut to an integer once, after the loop. For the options 0 to
    // 3 that phq9Fields offers, the cut changes nothing.
    double sum = 0;
    for (const QString& key : phq9Items) {
        sum += n(values, key);
    }
    const std::int64_t total = number_text::truncateToInteger(sum);
    // Item 9 is already part of the total; it is read a second time because its own value decides
    // about the alert, however low the total is.
    const std::int64_t item9 = number_text::truncateToInteger(n(values, "q9"));

    QString label;
    SevClass sev;
    // Each test gives only the upper end of its band and relies on the earlier ones having failed,
    // so the order must stay ascending. A total of 12 fails <= 4 and <= 9 and lands in <= 14,
    // Moderate. The last branch takes everything from 20 up.
    if (total <= 4) {
        // The one label written without a language choice, as the word is the same in all three
        // languages.
        label = QStringLiteral("Minimal");
        sev = SevClass::low;
    } else if (total <= 9) {
        label = s(c, {.en = "Mild", .tr = "Hafif Depresyon", .de = "Leicht"});
        sev = SevClass::low;
    } else if (total <= 14) {
        label = s(c, {.en = "Moderate", .tr = "Orta Depresyon", .de = "Moderat"});
        sev = SevClass::mod;
    } else if (total <= 19) {
        label = s(
            c, {.en = "Moderately Severe", .tr = "Orta-Şiddetli Depresyon", .de = "Mittelschwer"});
        sev = SevClass::high;
    } else {
        label = s(
            c, {.en = "Severe Depression", .tr = "Şiddetli Depresyon", .de = "Schwere Depression"});
        sev = SevClass::high;
    }
    QString note;
    // Must stay after the band chain, since it overwrites the severity set there; run earlier, its
    // critical class would be replaced by that of the band. The label is left alone, so it still
    // describes the total. A value of 1 is enough to trigger it.
    if (item9 >= 1) {
        sev = SevClass::critical;
        note =
            s(c,
              {.en = "⚠ SAFETY ALERT: Item 9 is positive — Immediate suicide-risk assessment by a "
                     "qualified clinician is required.",
               .tr = "⚠ GÜVENLİK UYARISI: 9. madde pozitif — Yetkin bir klinisyen tarafından acil "
                     "intihar riski değerlendirmesi yapılmalıdır.",
               .de = "⚠ SICHERHEITSHINWEIS: Frage 9 ist positiv — Eine sofortige Einschätzung des "
                     "Suizidrisikos durch eine qualifizierte Fachperson ist erforderlich."}) +
            QStringLiteral("\n\n");
    }
    // Appends rather than assigns, so an alert written above stays at the top of the note; without
    // one the note is still empty here and starts with this legend. The legend repeats the limits
    // of the band chain as plain text in three languages, so a change to one needs a change to the
    // other.
    note +=
        s(c,
          {.en =
               "PHQ-9 Severity: 0–4 Minimal | 5–9 Mild | 10–14 Moderate | 15–19 Moderately Severe "
               "| 20–27 Severe",
           .tr = "PHQ-9 Şiddet: 0–4 Minimal | 5–9 Hafif | 10–14 Orta | 15–19 Orta-Şiddetli | 20–27 "
                 "Şiddetli",
           .de = "PHQ-9 Schweregrad: 0–4 Minimal | 5–9 Leicht | 10–14 Moderat | 15–19 Mittelschwer "
                 "| 20–27 Schwer"}) +
        QStringLiteral("\n\n") +
        s(c, {.en = "Screening tool only — confirm diagnosis, functional impact, and safety with "
                    "clinical assessment.",
              .tr = "Yalnızca bir tarama aracıdır — tanıyı, işlevsel etkiyi ve güvenliği klinik "
                    "değerlendirmeyle doğrulayın.",
              .de = "Nur ein Screening-Instrument — Diagnose, funktionelle Beeinträchtigung und "
                    "Sicherheit durch eine klinische Beurteilung bestätigen."});
    // The denominator is nine items times the highest option, 3. The second slot, where Centor
    // puts its unit, stays empty because the value already carries "/27".
    return {QString::number(total) + QStringLiteral("/27"), QString(), label, sev, note};
}

// ---- stop_bang ------------------------------------------------------------------------------

const QStringList stopBangKeys = {"snoring", "tired", "observed", "bp",
                                  "bmi35",   "age50", "neck40",   "male"};
// The four questions of the STOP part: Snoring, Tired, Observed apnea, blood Pressure.
const QStringList stopKeys = {"snoring", "tired", "observed", "bp"};

// Used in two ways: computeStopBang falls back on it, and it is registered as the second function
// of the compute pair. The unused first parameter is there to fit that shared signature.
CalculatorResult stopBangIncomplete(const CalcValues&, const ComputeContext& c) {
    return calc_result::missingInput(
        calc_result::completeRequiredInputsLabel(c.lang),
        s(c, {.en = "Review all 8 STOP-BANG criteria before assigning a screening risk level. "
                    "STOP-BANG is "
                    "not a diagnosis; incomplete review can underestimate OSA risk.",
              .tr = "Tarama risk düzeyi belirlemeden önce 8 STOP-BANG kriterinin tamamını gözden "
                    "geçirin. "
                    "STOP-BANG bir tanı değildir; eksik değerlendirme OSA riskini olduğundan düşük "
                    "gösterebilir.",
              .de = "Prüfen Sie alle 8 STOP-BANG-Kriterien, bevor Sie eine Screening-Risikostufe "
                    "vergeben. STOP-BANG ist keine Diagnose; eine unvollständige Prüfung kann das "
                    "OSA-Risiko unterschätzen."}));
}

// Counts the positive criteria out of eight and, separately, those of the STOP part, then returns
// from the first matching case: low, high by combination, moderate, high by count. The cases
// depend on this order, as the moderate test alone would also accept the combinations that count
// as high.
CalculatorResult computeStopBang(const CalcValues& values, const ComputeContext& c) {
    // Asks for all eight keys before counting, because a count of positive answers looks the same
    // whether the others were answered "no" or never reviewed.
    if (!hasValues(values, stopBangKeys)) {
        return stopBangIncomplete(values, c);
    }
    int count = 0;
    for (const QString& key : stopBangKeys) {
        count += b(values, key) ? 1 : 0;
    }
    // A subset of the count above, not an addition to it: snoring and tired alone give count 2 and
    // stop 2. Each key in stopKeys must also be in stopBangKeys, otherwise the check at the top
    // would not cover it.
    int stop = 0;
    for (const QString& key : stopKeys) {
        stop += b(values, key) ? 1 : 0;
    }
    // The 2016 stratification of STOP-Bang: an intermediate score of 3 or 4 counts as high risk
    // where 2 or more STOP items come with male sex, a BMI above 35 or a large neck.
    const bool highByCombination =
        count >= 3 && count <= 4 && stop >= 2 &&
        (b(values, QStringLiteral("male")) || b(values, QStringLiteral("bmi35")) ||
         b(values, QStringLiteral("neck40")));
    const QString value = QString::number(count) + QStringLiteral("/8");
    // Cannot hide a high-risk combination, since that flag needs a count of at least 3. Snoring
    // plus male sex gives 2 and stays low.
    if (count <= 2) {
        return {
            value, QString(),
            s(c, {.en = "Low Risk", .tr = "Düşük Risk", .de = "Niedriges Risiko"}), SevClass::low,
            s(c,
              {.en = "Low screening risk, but STOP-BANG does not exclude OSA. If symptoms, "
                     "high-risk comorbidities, or perioperative concern are substantial, "
                     "comprehensive sleep evaluation may still be needed.",
               .tr =
                   "Tarama riski düşük, ancak STOP-BANG OSA'yı dışlamaz. Belirtiler, yüksek riskli "
                   "eşlik eden hastalıklar veya perioperatif kaygılar belirginse yine de kapsamlı "
                   "uyku değerlendirmesi gerekebilir.",
               .de =
                   "Niedriges Screening-Risiko, STOP-BANG schließt eine OSA jedoch nicht aus. Bei "
                   "ausgeprägten Symptomen, relevanten Begleiterkrankungen oder perioperativen "
                   "Bedenken kann dennoch eine umfassende schlafmedizinische Abklärung nötig "
                   "sein."})};
    }
    // Has to be tested before count <= 4, which would otherwise return Moderate for the same
    // scores. Snoring, tired and male give count 3 with stop 2 and end here; snoring, age50 and
    // neck40 also give 3, but with stop 1 they go on to the moderate case.
    if (highByCombination) {
        return {
            value, QString(), s(c, {.en = "High Risk", .tr = "Yüksek Risk", .de = "Hohes Risiko"}),
            SevClass::high,
            s(c,
              {.en = "A score of 3–4 with 2 or more STOP items (snoring, tiredness, observed "
                     "apnea, high blood pressure) together with male sex, BMI >35 or neck "
                     "circumference >40 cm counts as high risk by the 2016 STOP-Bang "
                     "stratification. Arrange comprehensive sleep evaluation/testing and use "
                     "perioperative airway and opioid caution.",
               .tr = "2 veya daha fazla STOP maddesinin (horlama, yorgunluk, gözlenen apne, yüksek "
                     "tansiyon) erkek cinsiyet, VKİ >35 veya boyun çevresi >40 cm ile birlikte "
                     "bulunduğu 3–4 puanlık skor, 2016 STOP-Bang sınıflamasına göre yüksek risk "
                     "sayılır. Kapsamlı uyku değerlendirmesi/testi planlayın ve perioperatif "
                     "dönemde hava yolu ve opioid kullanımında dikkatli olun.",
               .de = "Ein Score von 3–4 mit 2 oder mehr STOP-Punkten (Schnarchen, Müdigkeit, "
                     "beobachtete Apnoen, Bluthochdruck) zusammen mit männlichem Geschlecht, BMI "
                     ">35 oder Halsumfang >40 cm gilt nach der STOP-Bang-Einteilung von 2016 als "
                     "hohes Risiko. Eine umfassende schlafmedizinische Abklärung/Diagnostik "
                     "veranlassen und perioperativ bei Atemweg und Opioiden Vorsicht walten "
                     "lassen."})};
    }
    // Reached only with 3 or 4 points that do not form the combination. All four STOP items on
    // their own give count 4 and stop 4 but stay here, because male, bmi35 and neck40 are all
    // negative; age50 does not replace any of these three.
    if (count <= 4) {
        return {
            value, QString(),
            s(c, {.en = "Moderate Risk", .tr = "Orta Risk", .de = "Intermediäres Risiko"}),
            SevClass::mod,
            s(c,
              {.en = "Intermediate screening risk. Consider comprehensive sleep evaluation, "
                     "especially if perioperative airway or opioid planning is relevant.",
               .tr = "Orta düzey tarama riski. Özellikle perioperatif hava yolu veya opioid "
                     "planlaması söz konusuysa kapsamlı uyku değerlendirmesi düşünün.",
               .de = "Intermediäres Screening-Risiko. Eine umfassende schlafmedizinische Abklärung "
                     "erwägen, besonders wenn die perioperative Atemwegs- oder Opioidplanung "
                     "betroffen ist."})};
    }
    // What remains is a count of 5 to 8, high whatever the mix of items. Label and class match the
    // combination case; only the note differs, as the reason given there speaks of a score of 3–4.
    return {
        value, QString(), s(c, {.en = "High Risk", .tr = "Yüksek Risk", .de = "Hohes Risiko"}),
        SevClass::high,
        s(c,
          {.en = "High screening risk. Arrange comprehensive sleep evaluation/testing and use "
                 "perioperative airway and opioid caution.",
           .tr = "Yüksek tarama riski. Kapsamlı uyku değerlendirmesi/testi planlayın ve "
                 "perioperatif dönemde hava yolu ve opioid kullanımında dikkatli olun.",
           .de = "Hohes Screening-Risiko. Eine umfassende schlafmedizinische Abklärung/Diagnostik "
                 "veranlassen und perioperativ bei Atemweg und Opioiden Vorsicht walten lassen."})};
}

// ---- centor ---------------------------------------------------------------------------------

const QStringList centorBoxes = {"exudate", "nodes", "no_cough", "fever"};

// Builds its result by hand, with its own label and the class mod, where the other two calculators
// go through calc_result::missingInput. Value and unit stay empty, so no partial score is shown.
CalculatorResult centorIncomplete(const CalcValues&, const ComputeContext& c) {
    return {
        QString(), QString(),
        s(c, {.en = "Complete Required Inputs",
              .tr = "Gerekli Alanları Tamamlayın",
              .de = "Erforderliche Angaben vervollständigen"}),
        SevClass::mod,
        s(c,
          {.en = "Do not interpret the Centor/McIsaac score until tonsillar exudate, anterior "
                 "cervical nodes, cough status, fever, and age band are all explicitly reviewed. "
                 "Missing negative features can falsely lower the score.",
           .tr = "Tonsiller eksüda, ön servikal lenf nodları, öksürük durumu, ateş ve yaş grubu "
                 "açıkça değerlendirilmeden Centor/McIsaac skorunu yorumlamayın. Eksik negatif "
                 "özellikler skoru yanlışlıkla düşürebilir.",
           .de =
               "Interpretieren Sie den Centor/McIsaac-Score erst, wenn Tonsillenexsudat, vordere "
               "Halslymphknoten, Hustenstatus, Fieber und Altersgruppe ausdrücklich geprüft sind. "
               "Fehlende negative Merkmale können den Score fälschlich senken."})};
}

// Scores one point per positive box, shifts the sum by age band, and then reads the score twice: a
// five-step scale gives the probability phrase and a coarser three-step scale gives label, class
// and advice. Fever and nodes make 2 points; with "3_14" that becomes 3 and leads to testing, with
// "45_plus" it becomes 1 and testing is usually unnecessary.
CalculatorResult computeCentor(const CalcValues& values, const ComputeContext& c) {
    for (const QString& key : centorBoxes) {
        // Asks only whether the key is present, not what it holds, so a box recorded as negative
        // passes and adds 0 below. A missing key ends the calculation, because a finding nobody
        // reviewed must not pass for an absent one.
        if (!values.contains(key)) {
            return centorIncomplete(values, c);
        }
    }
    // The age band can lower the score as well as raise it, so leaving it out could shift the
    // result in either direction.
    if (!hasValue(values, "age_band")) {
        return centorIncomplete(values, c);
    }
    // The four boxes give 0 to 4 and the age band moves that by at most one, so the final score
    // lies between -1 and 5.
    int score = 0;
    for (const QString& key : centorBoxes) {
        score += b(values, key) ? 1 : 0;
    }
    // The band is compared as text with the option strings set in buildPsychiatryCalculators, so
    // both places must be changed together. "15_44" has no branch because it leaves the score as
    // it is; a misspelt band would pass just as quietly.
    const QString band = values.value("age_band").textForm();
    if (band == QLatin1String("3_14")) {
        score += 1;
    } else if (band == QLatin1String("45_plus")) {
        score -= 1;
    }

    // The phrase is set into the middle of a sentence at the end of the function, so it starts in
    // lower case and carries no full stop.
    QString phrase;
    // Includes -1, which comes from no positive box together with the band "45_plus".
    if (score <= 0) {
        phrase = s(c, {.en = "a historically very-low-probability band",
                       .tr = "tarihsel olarak çok düşük olasılık bandı",
                       .de = "eine historisch sehr niedrige Wahrscheinlichkeitsgruppe"});
    } else if (score == 1) {
        phrase = s(c, {.en = "a historically low-probability band",
                       .tr = "tarihsel olarak düşük olasılık bandı",
                       .de = "eine historisch niedrige Wahrscheinlichkeitsgruppe"});
    } else if (score == 2) {
        phrase = s(c, {.en = "an intermediate-probability band",
                       .tr = "orta olasılık bandı",
                       .de = "eine intermediäre Wahrscheinlichkeitsgruppe"});
    } else if (score == 3) {
        phrase = s(c, {.en = "an intermediate-to-higher probability band",
                       .tr = "orta-yüksek olasılık bandı",
                       .de = "eine intermediär bis höhere Wahrscheinlichkeitsgruppe"});
    } else {
        phrase = s(c, {.en = "a higher-probability band",
                       .tr = "yüksek olasılık bandı",
                       .de = "eine höhere Wahrscheinlichkeitsgruppe"});
    }

    QString label;
    SevClass sev;
    QString advice;
    // Groups scores -1 to 1, 2 to 3, and 4 to 5. These limits are separate from those of the
    // phrase chain, so scores 0 and 1 share this advice while their phrases differ.
    if (score <= 1) {
        label = s(c, {.en = "Testing Usually Unnecessary",
                      .tr = "Test Genelde Gerekmez",
                      .de = "Testung meist unnötig"});
        sev = SevClass::low;
        advice = s(
            c,
            {.en =
                 "This is a historical triage aid, not a stand-alone discharge or antibiotic rule. "
                 "If "
                 "clear viral features are present, GAS testing is usually unnecessary. High-risk "
                 "exposure, prior rheumatic fever, or concern for complicated infection can still "
                 "justify testing despite a low score.",
             .tr =
                 "Bu, tek başına bir taburculuk veya antibiyotik kuralı değil, tarihsel bir triyaj "
                 "yardımcısıdır. Belirgin viral bulgular varsa GAS testi genellikle gerekmez. "
                 "Yüksek "
                 "riskli temas, geçirilmiş akut romatizmal ateş veya komplike enfeksiyon şüphesi, "
                 "düşük skora rağmen testi haklı çıkarabilir.",
             .de =
                 "Dies ist eine historische Triagehilfe, keine eigenständige Entlassungs- oder "
                 "Antibiotikaregel. Bei eindeutig viralen Zeichen ist ein GAS-Test meist unnötig. "
                 "Eine Hochrisikoexposition, ein früheres rheumatisches Fieber oder der Verdacht "
                 "auf "
                 "eine komplizierte Infektion können trotz niedrigen Scores einen Test "
                 "rechtfertigen."});
    } else if (score <= 3) {
        // Covers scores 2 and 3, the lower ones having been taken by the branch above.
        label = s(c, {.en = "Test for GAS", .tr = "GAS İçin Test Et", .de = "Auf GAS testen"});
        sev = SevClass::mod;
        advice = s(
            c,
            {.en =
                 "Obtain RADT or another appropriate microbiologic test before antibiotics. In "
                 "symptomatic children aged 3 years and older, a negative RADT should be backed up "
                 "with throat culture; in adults, routine backup culture after a negative RADT is "
                 "usually unnecessary.",
             .tr =
                 "Antibiyotikten önce hızlı antijen testi (RADT) veya uygun başka bir "
                 "mikrobiyolojik "
                 "test yapın. 3 yaş ve üzeri semptomatik çocuklarda negatif RADT boğaz kültürüyle "
                 "doğrulanmalıdır; erişkinlerde negatif RADT sonrası rutin kültür genellikle "
                 "gerekmez.",
             .de = "Vor einer Antibiose einen Antigenschnelltest (RADT) oder einen anderen "
                   "geeigneten "
                   "mikrobiologischen Test durchführen. Bei symptomatischen Kindern ab 3 Jahren "
                   "sollte "
                   "ein negativer Schnelltest durch eine Rachenkultur abgesichert werden; bei "
                   "Erwachsenen ist eine routinemäßige Kultur nach negativem Schnelltest meist "
                   "unnötig."});
    } else {
        label = s(c, {.en = "Test First, Then Treat If Positive",
                      .tr = "Önce Test Et, Sonuca Göre Tedavi Et",
                      .de = "Zuerst testen, dann bei Positivität behandeln"});
        // The same class as for scores 2 and 3: a high score changes the label, phrase and advice
        // but does not raise the severity.
        sev = SevClass::mod;
        advice = s(
            c,
            {.en = "A high score is not an automatic empiric-antibiotic order; confirm with "
                   "RADT/culture "
                   "before treatment whenever feasible. Empiric therapy should only be considered "
                   "when "
                   "the local protocol, follow-up reliability, and overall clinical context "
                   "support it.",
             .tr =
                 "Yüksek skor otomatik bir ampirik antibiyotik talimatı değildir; mümkün olduğunda "
                 "tedaviden önce RADT/kültürle doğrulayın. Ampirik tedavi ancak yerel protokol, "
                 "takibin güvenilirliği ve genel klinik bağlam bunu destekliyorsa düşünülmelidir.",
             .de = "Ein hoher Score ist keine automatische Anordnung einer empirischen Antibiose; "
                   "wann "
                   "immer möglich vor der Behandlung mit Schnelltest/Kultur bestätigen. Eine "
                   "empirische "
                   "Therapie sollte nur erwogen werden, wenn lokales Protokoll, verlässliche "
                   "Nachbeobachtung und der gesamte klinische Kontext dies stützen."});
    }
    // Serves as the result value and as part of the note, so both show the same number; a score
    // below zero appears with its minus sign, as "-1".
    const QString scoreText = QString::number(score);
    QString note;
    // Phrase and advice were already chosen for c.lang, so this chain must select the same way:
    // "tr", "de", and English for the rest. A language added to the texts but not here would get
    // its phrase inside an English sentence. In Turkish the verb follows the phrase, which is why
    // the sentence is built per language and not from one shared pattern.
    if (c.lang == QLatin1String("tr")) {
        note = QStringLiteral("Skor ") + scoreText + QStringLiteral(" ile ") + phrase +
               QStringLiteral(" gösteriyor. ") + advice;
    } else if (c.lang == QLatin1String("de")) {
        note = QStringLiteral("Ein Score von ") + scoreText + QStringLiteral(" liegt in ") +
               phrase + QStringLiteral(". ") + advice;
    } else {
        note = QStringLiteral("A score of ") + scoreText + QStringLiteral(" falls into ") + phrase +
               QStringLiteral(". ") + advice;
    }
    // Gives the bare score with a unit in the second slot, where the other two calculators write
    // "/27" or "/8" into the value and leave the unit empty.
    return {scoreText, s(c, {.en = "points", .tr = "puan", .de = "Punkte"}), label, sev, note};
}

// ---- definitions ----------------------------------------------------------------------------

QList<CalculatorField> phq9Fields() {
    // Built from the same key list that computePhq9 checks and sums, so the form cannot ask for
    // fewer items than the score requires.
    QList<CalculatorField> fields;
    for (const QString& key : phq9Items) {
        // These options hold the total within 0 to 27, the range that the "/27" and the last band
        // of the legend rely on.
        fields.append(CalculatorField::selectInput(key, {0, 1, 2, 3}));
    }
    return fields;
}

// Takes its keys from stopBangKeys, as computeStopBang does, so a key added there appears in the
// form, the completeness check and the count at once. The "/8" and the result texts would still
// have to be changed by hand.
QList<CalculatorField> stopBangFields() {
    QList<CalculatorField> fields;
    for (const QString& key : stopBangKeys) {
        fields.append(CalculatorField::checkboxInput(key, 1, true));
    }
    return fields;
}

// Puts the three definitions together. Each one passes the same incomplete function that its
// compute function falls back on, so the message for missing input is the same by either route.
CalculatorList buildPsychiatryCalculators() {
    QList<CalculatorField> centorFields;
    for (const QString& key : centorBoxes) {
        centorFields.append(CalculatorField::checkboxInput(key, 1, true));
    }
    // Added after the boxes, so the age band is the last Centor field. It is kept out of
    // centorBoxes because the scoring loop there would treat it as a yes/no item.
    centorFields.append(
        CalculatorField::selectInput(QStringLiteral("age_band"), {"3_14", "15_44", "45_plus"}));
    // The Centor fields are moved into their entry, so centorFields must not be read after this
    // statement.
    return {
        psychiatry("phq9", "grid_on_outlined", phq9Fields(), computePhq9, phq9Incomplete,
                   {"depresyon", "depression", "PHQ", "ruh hali", "anksiyete",
                    "ruh hali değerlendirme", "major depresyon", "Depression", "Stimmung"}),
        psychiatry("stop_bang", "mic_outlined", stopBangFields(), computeStopBang,
                   stopBangIncomplete,
                   {"uyku apnesi", "sleep apnea", "horlama", "snoring", "STOP-BANG",
                    "obstrüktif uyku", "OSAS", "Schlafapnoe", "Schnarchen"}),
        psychiatry("centor", "mic_none_outlined", std::move(centorFields), computeCentor,
                   centorIncomplete,
                   {"boğaz enfeksiyonu", "farenjit", "strep boğaz", "pharyngitis", "tonsil",
                    "anjin", "boğaz ağrısı", "tonsillit", "Halsschmerzen", "Streptokokken"}),
    };
}

} // namespace

// Builds the list on the first call and returns the same object from then on, so the reference
// stays valid until the program shuts down; C++ makes this first initialization thread-safe. The
// field lists are read from the key lists at the top of the namespace, which are themselves filled
// during static initialization. A first call from another source file's static initializer could
// therefore come too early and keep empty field lists for good.
const CalculatorList& psychiatryCalculators() {
    static const CalculatorList list = buildPsychiatryCalculators();
    return list;
}
