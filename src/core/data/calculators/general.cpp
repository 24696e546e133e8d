// Body size and nutrition: bmi, bsa, ibw, abw, lbw, bfp, harris_benedict, nrs_2002.
//
// Result texts are written here in three languages (Turkish for "tr", German for "de", English
// for any other code); field and option labels come from the translation tables.

#include "core/data/calculators/calculator_lists.h"
#include "core/models/calc_values.h"
#include "core/text/number_text.h"
#include "core/text/texts.h"

#include <cmath>

namespace {

using calc_result::finite;
using calc_result::fixed;
using calc_values::hasValues;
using calc_values::n;

// Picks the variant for the context's language out of the texts given at the call, which lets the
// wording stand next to the calculation it explains.
QString s(const ComputeContext& context, const Texts& texts) {
    return texts.in(context.lang);
}

// Select values compare as texts.
QString choice(const CalcValues& values, const QString& key) {
    return values.value(key).textForm();
}

// Compares with the exact option text from sexField. With no sex chosen, both this and isFemale
// are false, which is how bfpIncomplete can tell a woman from an unanswered field.
bool isMale(const CalcValues& values) {
    return choice(values, QStringLiteral("sex")) == "male";
}
bool isFemale(const CalcValues& values) {
    return choice(values, QStringLiteral("sex")) == "female";
}

// Builds the placeholder result for absent input: the headline depends only on the language, while
// the note names the fields that this calculator needs. The unit stays empty unless the caller
// passes one, as bfpIncomplete does with "%".
CalculatorResult missing(const ComputeContext& context, const QString& note,
                         const QString& unit = QString()) {
    return calc_result::missingInput(calc_result::completeRequiredInputsLabel(context.lang), note,
                                     unit);
}

// A field is required unless the last argument says otherwise; only the hip of bfp passes false,
// because it is needed for women alone. The key must equal the text that the compute function
// later reads with hasValues and n, since nothing but the string links the two.
CalculatorField numberField(const char* key, double min, double max, double step,
                            bool required = true) {
    return CalculatorField::numberInput(QString::fromLatin1(key), min, max, step, required);
}

// The options are taken by value and moved into the field, so the list is not copied a second
// time. Their texts are what the compute functions compare with through choice, so a renamed
// option needs the same change there.
CalculatorField selectField(const char* key, QList<CalcValue> options) {
    return CalculatorField::selectInput(QString::fromLatin1(key), std::move(options));
}

// One definition for the sex-dependent calculators, so that the options stay the same two strings
// that isMale and isFemale test. If "male" were spelled differently here, isMale would turn false
// and men would get the female constants.
CalculatorField sexField() {
    return selectField("sex", {"male", "female"});
}

// Devine ideal body weight in kg, never below 30.
double devineIdealWeight(double heightCm, bool male) {
    // Adds 2.3 kg for each inch above 60 to a base that depends on sex. A man of 180 cm is 70.87
    // inches tall, so 50 + 2.3 * 10.87 gives 75.0 kg. Below 152.4 cm the added term turns
    // negative: a woman of 100 cm would come out at about -1.9 kg, which the floor lifts to 30.
    // The floor takes over at roughly 130 cm for men and 135 cm for women, and it keeps the
    // divisor in computeAbw positive.
    const double ibw = (male ? 50.0 : 45.5) + 2.3 * (heightCm / 2.54 - 60.0);
    return ibw < 30.0 ? 30.0 : ibw;
}

// ---- bmi ------------------------------------------------------------------------------------

CalculatorResult bmiIncomplete(const CalcValues&, const ComputeContext& c) {
    // The values parameter is unnamed because this text does not depend on what was entered. It
    // stays in the signature so that the function can be registered beside computeBmi in
    // general(), which takes both as ComputeFn. The other incomplete functions follow the same
    // pattern, except bfpIncomplete, which does read the values.
    return missing(
        c,
        s(c,
          {.en = "Enter weight and height before interpreting BMI. BMI is a screening size metric "
                 "rather "
                 "than a direct adiposity measure; it should not be used alone to judge body-fat "
                 "distribution, malnutrition severity, or disposition.",
           .tr = "VKİ'yi yorumlamadan önce kilo ve boyu girin. VKİ doğrudan bir yağlanma ölçüsü "
                 "değil, "
                 "tarama amaçlı bir vücut ölçüsüdür; yağ dağılımını, malnütrisyonun şiddetini veya "
                 "hastanın yönlendirilmesini değerlendirmek için tek başına kullanılmamalıdır.",
           .de =
               "Geben Sie Gewicht und Größe ein, bevor Sie den BMI interpretieren. Der BMI ist ein "
               "Screening-Maß der Körpergröße und kein direktes Maß für Adipositas; er sollte "
               "nicht "
               "allein zur Beurteilung der Körperfettverteilung, des Schweregrads einer "
               "Mangelernährung "
               "oder der weiteren Versorgung herangezogen werden."}));
}

CalculatorResult computeBmi(const CalcValues& values, const ComputeContext& c) {
    // Must come before the numbers are read, because height ends up in the divisor. Returning the
    // same result as the registered incomplete function keeps the wording identical, whichever of
    // the two is called.
    if (!hasValues(values, {"weight", "height"})) {
        return bmiIncomplete(values, c);
    }
    const double weight = n(values, "weight");
    const double height = n(values, "height");
    const double metres = height / 100.0;
    const double bmi = finite(weight / (metres * metres));

    QString label;
    SevClass sev;
    // The bands test the unrounded value, so 24.96 still counts as Normal, whatever the text with
    // one decimal shows. Each lower limit belongs to the upper band: exactly 18.5 is Normal and
    // exactly 25 is Overweight.
    if (bmi < 18.5) {
        label = s(c, {.en = "Underweight", .tr = "Zayıf", .de = "Untergewicht"});
        sev = SevClass::info;
    } else if (bmi < 25) {
        label = QStringLiteral("Normal");
        sev = SevClass::low;
    } else if (bmi >= 30) {
        // Tested ahead of the final branch, which therefore holds just the values from 25 up to,
        // but not including, 30. Exactly 30 is already Obese.
        label = s(c, {.en = "Obese", .tr = "Obez", .de = "Adipös"});
        sev = SevClass::high;
    } else {
        label = s(c, {.en = "Overweight", .tr = "Fazla Kilolu", .de = "Übergewicht"});
        sev = SevClass::mod;
    }
    // The note repeats the inputs without decimals, for reading only. The calculation above has
    // already used the full values, so recomputing from the note can give a slightly different
    // BMI.
    const QString h = fixed(height, 0);
    const QString w = fixed(weight, 0);
    // All three templates keep %1 for height and %2 for weight, because a single arg(h, w) call
    // below fills whichever was chosen. A translation may move the markers within its sentence but
    // must not swap their meaning.
    const QString note =
        c.lang == QLatin1String("tr")
            ? QStringLiteral("Boy: %1 cm | Kilo: %2 kg. VKİ toplum düzeyinde bir tarama "
                             "ölçütüdür; kaslı yapı, gebelik, amputasyon veya belirgin ödem "
                             "sonucu yanıltıcı hale getirebilir.")
        : c.lang == QLatin1String("de")
            ? QStringLiteral("Größe: %1 cm | Gewicht: %2 kg. Der BMI ist ein "
                             "bevölkerungsbezogenes Screening-Maß; muskulöser Körperbau, "
                             "Schwangerschaft, Amputation oder ausgeprägte Ödeme können ihn "
                             "irreführend machen.")
            : QStringLiteral("Height: %1 cm | Weight: %2 kg. BMI is a population screening "
                             "metric; muscular build, pregnancy, amputation, or major edema can "
                             "make it misleading.");
    // The members are filled by position: value, unit, label, severity, note. The other results in
    // these calculators use the same order, and since four of the five are texts, swapping two of
    // them would still compile.
    return {fixed(bmi, 1), QStringLiteral("kg/m²"), label, sev, note.arg(h, w)};
}

// ---- bsa ------------------------------------------------------------------------------------

CalculatorResult bsaIncomplete(const CalcValues&, const ComputeContext& c) {
    return missing(
        c, s(c, {.en = "Enter weight, height, and formula before interpreting BSA. Do not derive "
                       "dosing or cardiac-index decisions from missing data.",
                 .tr = "VYA'yı yorumlamadan önce kilo, boy ve formülü girin. Eksik verilerden "
                       "doz veya kardiyak indeks kararı çıkarmayın.",
                 .de = "Geben Sie Gewicht, Größe und Formel ein, bevor Sie die KOF "
                       "interpretieren. Leiten Sie aus fehlenden Angaben keine Dosierungs- oder "
                       "Herzindex-Entscheidungen ab."}));
}

// Offers two formulas for the same quantity, both taking height in centimetres and weight in
// kilograms. The formula choice is part of the guard, so an unanswered choice gives the incomplete
// result and does not fall back to DuBois.
CalculatorResult computeBsa(const CalcValues& values, const ComputeContext& c) {
    if (!hasValues(values, {"weight", "height", "formula"})) {
        return bsaIncomplete(values, c);
    }
    const double weight = n(values, "weight");
    const double height = n(values, "height");
    // Only the exact text "mosteller" selects that formula; any other text means DuBois. An option
    // added to the field list would therefore need its own branch here, and also in the name used
    // for the note.
    const bool mosteller = choice(values, QStringLiteral("formula")) == "mosteller";
    // For 175 cm and 70 kg, Mosteller gives the root of 12250 / 3600, about 1.84 m², while DuBois
    // gives about 1.85 m². The results are close but not equal, which is why the note names the
    // formula used.
    const double bsa = mosteller ? std::sqrt(height * weight / 3600.0)
                                 : 0.007184 * std::pow(height, 0.725) * std::pow(weight, 0.425);
    const QString name = mosteller ? QStringLiteral("Mosteller") : QStringLiteral("DuBois");
    // The formula name is joined directly to the translated text, so the English and Turkish texts
    // must start with a space and the German one with a hyphen, giving "DuBois formula used" but
    // "DuBois-Formel verwendet".
    const QString note =
        name +
        s(c,
          {.en = " formula used. BSA can support some drug dosing and cardiac-index calculations, "
                 "but should not replace regimen-specific chemotherapy or other high-risk dosing "
                 "references.",
           .tr = " formülü kullanıldı. VYA bazı ilaç dozu ve kardiyak indeks hesaplamalarına "
                 "yardımcı olabilir, ancak rejime özgü kemoterapi veya diğer yüksek riskli doz "
                 "kaynaklarının yerini tutmamalıdır.",
           .de = "-Formel verwendet. Die KOF kann manche Dosisberechnungen und die Berechnung des "
                 "Herzindex unterstützen, ersetzt aber keine protokollspezifischen Referenzen für "
                 "Chemotherapie oder andere Hochrisiko-Dosierungen."});
    // The label states a fixed range and is not a verdict: the computed area is not compared with
    // it, and the severity stays info for any size.
    return {fixed(bsa, 2), QStringLiteral("m²"),
            s(c, {.en = "Normal range: 1.5–2.0 m²",
                  .tr = "Normal aralık: 1.5–2.0 m²",
                  .de = "Normalbereich: 1,5–2,0 m²"}),
            SevClass::info, note};
}

// ---- ibw ------------------------------------------------------------------------------------

CalculatorResult ibwIncomplete(const CalcValues&, const ComputeContext& c) {
    return missing(
        c, s(c, {.en = "Enter height and sex before interpreting IBW. Do not derive dosing or "
                       "ventilator settings from missing data.",
                 .tr = "İVA'yı yorumlamadan önce boy ve cinsiyeti girin. Eksik verilerden doz "
                       "veya ventilatör ayarı çıkarmayın.",
                 .de = "Geben Sie Größe und Geschlecht ein, bevor Sie das IBW interpretieren. "
                       "Leiten Sie aus fehlenden Angaben weder Dosierungen noch "
                       "Beatmungseinstellungen ab."}));
}

// Needs no weight, since the Devine value follows from height and sex alone. For short people the
// result may be the 30 kg floor of devineIdealWeight and not the formula's own value; the label
// and note do not tell the two apart.
CalculatorResult computeIbw(const CalcValues& values, const ComputeContext& c) {
    if (!hasValues(values, {"height", "sex"})) {
        return ibwIncomplete(values, c);
    }
    const double ibw = devineIdealWeight(n(values, "height"), isMale(values));
    return {
        fixed(ibw, 1), QStringLiteral("kg"),
        s(c, {.en = "Devine formula", .tr = "Devine formülü", .de = "Devine-Formel"}),
        SevClass::info,
        s(c,
          {.en =
               "Devine-based estimated dosing scalar. It is not a nutrition target or a patient’s "
               "“healthy weight”; reliability falls in amputation, pregnancy, major edema, and "
               "unusual body habitus.",
           .tr =
               "Devine formülüne dayalı tahmini doz hesaplama ağırlığıdır. Bir beslenme hedefi ya "
               "da hastanın “sağlıklı kilosu” değildir; amputasyon, gebelik, belirgin ödem ve "
               "olağandışı vücut yapısında güvenilirliği azalır.",
           .de = "Auf Devine beruhende geschätzte Bezugsgröße für die Dosierung. Es ist weder ein "
                 "Ernährungsziel noch das „gesunde Gewicht“ eines Patienten; bei Amputation, "
                 "Schwangerschaft, ausgeprägten Ödemen und ungewöhnlichem Körperbau nimmt die "
                 "Zuverlässigkeit ab."})};
}

// ---- abw ------------------------------------------------------------------------------------

CalculatorResult abwIncomplete(const CalcValues&, const ComputeContext& c) {
    return missing(
        c, s(c, {.en = "Enter actual weight, height, and sex before interpreting ABW. Do not "
                       "derive a dosing weight from missing data.",
                 .tr = "DVA'yı yorumlamadan önce gerçek kilo, boy ve cinsiyeti girin. Eksik "
                       "verilerden doz hesaplama ağırlığı çıkarmayın.",
                 .de = "Geben Sie tatsächliches Gewicht, Größe und Geschlecht ein, bevor Sie das "
                       "ABW interpretieren. Leiten Sie aus fehlenden Angaben kein "
                       "Dosierungsgewicht ab."}));
}

// Moves from the ideal weight 40 % of the way towards the actual weight. The value is returned in
// every complete case; the ratio of the two weights only decides which note goes with it.
CalculatorResult computeAbw(const CalcValues& values, const ComputeContext& c) {
    if (!hasValues(values, {"weight", "height", "sex"})) {
        return abwIncomplete(values, c);
    }
    const double weight = n(values, "weight");
    const double ibw = devineIdealWeight(n(values, "height"), isMale(values));
    // A man of 180 cm and 110 kg has an ideal weight of 75.0, so 75.0 + 0.4 * 35.0 gives 89.0 kg.
    // If the actual weight is below the ideal one, the difference is negative and the result lies
    // between the two: at 60 kg it is 75.0 - 6.0 = 69.0.
    const double abw = ibw + 0.4 * (weight - ibw);
    const QString ibwText = fixed(ibw, 1);
    // The comparison is strict, matching the ">120%" in both texts, so a ratio of exactly 1.2 gets
    // the second note. In the example of 110 kg against 75.0 kg the ratio is 1.47 and the first
    // note applies. Changing the limit means changing the figure in six texts as well.
    const QString note =
        weight / ibw > 1.2
            ? s(c,
                {.en = "Adjusted body weight using the conventional 40% correction factor. It is "
                       "commonly used for some drugs when actual weight is >120% of IBW, but the "
                       "drug-specific reference should still be checked.",
                 .tr = "Geleneksel %40 düzeltme faktörüyle hesaplanan düzeltilmiş vücut ağırlığı. "
                       "Gerçek kilo İVA'nın %120'sinden fazla olduğunda bazı ilaçlar için sıkça "
                       "kullanılır, ancak ilaca özgü kaynak yine de kontrol edilmelidir.",
                 .de =
                     "Korrigiertes Körpergewicht mit dem üblichen Korrekturfaktor von 40 %. Es "
                     "wird "
                     "für manche Arzneimittel häufig verwendet, wenn das tatsächliche Gewicht >120 "
                     "% "
                     "des IBW beträgt; die arzneimittelspezifische Referenz sollte dennoch geprüft "
                     "werden."})
            : s(c,
                {.en = "Actual weight is not >120% of IBW, so adjusted body weight may not be the "
                       "preferred dosing scalar for most drugs in this patient.",
                 .tr = "Gerçek kilo İVA'nın %120'sinden fazla değil; bu nedenle bu hastada "
                       "düzeltilmiş "
                       "vücut ağırlığı çoğu ilaç için tercih edilen doz hesaplama ağırlığı "
                       "olmayabilir.",
                 .de = "Das tatsächliche Gewicht liegt nicht über 120 % des IBW; das korrigierte "
                       "Körpergewicht ist daher bei diesem Patienten für die meisten Arzneimittel "
                       "möglicherweise nicht die bevorzugte Bezugsgröße für die Dosierung."});
    // German and English share the abbreviation IBW, so only Turkish needs its own template. The
    // label shows the ideal weight because the adjusted one was derived from it, which lets a
    // reader check the correction by hand.
    const QString label = (c.lang == QLatin1String("tr") ? QStringLiteral("İVA: %1 kg")
                                                         : QStringLiteral("IBW: %1 kg"))
                              .arg(ibwText);
    return {fixed(abw, 1), QStringLiteral("kg"), label, SevClass::info, note};
}

// ---- lbw ------------------------------------------------------------------------------------

CalculatorResult lbwIncomplete(const CalcValues&, const ComputeContext& c) {
    return missing(
        c, s(c, {.en = "Enter weight, height, and sex before interpreting LBW. Do not derive "
                       "dosing decisions from missing data.",
                 .tr = "YVA'yı yorumlamadan önce kilo, boy ve cinsiyeti girin. Eksik verilerden "
                       "doz kararı çıkarmayın.",
                 .de = "Geben Sie Gewicht, Größe und Geschlecht ein, bevor Sie das LBW "
                       "interpretieren. Leiten Sie aus fehlenden Angaben keine "
                       "Dosierungsentscheidungen ab."}));
}

// Uses the BMI as an intermediate value, with the same formula as computeBmi but without its
// rounding or bands. The height is converted to metres for this step only; the lean weight formula
// itself takes the weight and the BMI.
CalculatorResult computeLbw(const CalcValues& values, const ComputeContext& c) {
    if (!hasValues(values, {"weight", "height", "sex"})) {
        return lbwIncomplete(values, c);
    }
    const double weight = n(values, "weight");
    const double metres = n(values, "height") / 100.0;
    const double bmi = finite(weight / (metres * metres));
    // For 70 kg and 175 cm the BMI is 22.86. A man gets 648900 / (6680 + 4937), about 55.9 kg, and
    // a woman 648900 / (8780 + 5577), about 45.2 kg. The constant in each divisor keeps it above
    // zero for any BMI that is not negative.
    const double lbw = isMale(values) ? 9270.0 * weight / (6680.0 + 216.0 * bmi)
                                      : 9270.0 * weight / (8780.0 + 244.0 * bmi);
    return {
        fixed(lbw, 1), QStringLiteral("kg"),
        s(c, {.en = "Janmahasatian formula",
              .tr = "Janmahasatian formülü",
              .de = "Janmahasatian-Formel"}),
        SevClass::info,
        s(c,
          {.en =
               "Janmahasatian-based pharmacokinetic scalar. It is not a nutrition target and does "
               "not mean LBW is the best dosing scalar for every drug.",
           .tr =
               "Janmahasatian formülüne dayalı farmakokinetik hesaplama ağırlığıdır. Bir beslenme "
               "hedefi değildir ve YVA'nın her ilaç için en iyi doz hesaplama ağırlığı olduğu "
               "anlamına gelmez.",
           .de = "Auf Janmahasatian beruhende pharmakokinetische Bezugsgröße. Sie ist kein "
                 "Ernährungsziel und bedeutet nicht, dass das LBW für jedes Arzneimittel die beste "
                 "Bezugsgröße für die Dosierung ist."})};
}

// ---- bfp ------------------------------------------------------------------------------------

CalculatorResult bfpIncomplete(const CalcValues& values, const ComputeContext& c) {
    // The hip measurement is asked for only once the sex is known to be female, in step with the
    // guard in computeBfp. If the sex is still unanswered, the shorter text is used, and it asks
    // for the sex itself.
    const QString note =
        isFemale(values)
            ? s(c,
                {.en = "For women, enter neck, waist, hip, height, and sex before interpreting "
                       "body fat "
                       "percentage. This is a rough circumference-based estimate, not a diagnostic "
                       "body-composition test.",
                 .tr = "Kadınlarda vücut yağ oranını yorumlamadan önce boyun, bel ve kalça "
                       "çevresini, "
                       "boyu ve cinsiyeti girin. Bu, çevre ölçümlerine dayalı kaba bir tahmindir; "
                       "tanısal bir vücut kompozisyonu testi değildir.",
                 .de = "Geben Sie bei Frauen Hals-, Taillen- und Hüftumfang, Größe und Geschlecht "
                       "ein, "
                       "bevor Sie den Körperfettanteil interpretieren. Es handelt sich um eine "
                       "grobe, "
                       "umfangsbasierte Schätzung und nicht um eine diagnostische Messung der "
                       "Körperzusammensetzung."})
            : s(c,
                {.en =
                     "Enter neck, waist, height, and sex before interpreting body fat percentage. "
                     "This is a rough circumference-based estimate, not a diagnostic "
                     "body-composition "
                     "test.",
                 .tr = "Vücut yağ oranını yorumlamadan önce boyun ve bel çevresini, boyu ve "
                       "cinsiyeti "
                       "girin. Bu, çevre ölçümlerine dayalı kaba bir tahmindir; tanısal bir vücut "
                       "kompozisyonu testi değildir.",
                 .de = "Geben Sie Hals- und Taillenumfang, Größe und Geschlecht ein, bevor Sie den "
                       "Körperfettanteil interpretieren. Es handelt sich um eine grobe, "
                       "umfangsbasierte "
                       "Schätzung und nicht um eine diagnostische Messung der "
                       "Körperzusammensetzung."});
    return missing(c, note, QStringLiteral("%"));
}

// For input that is complete but cannot be used by the formula, in contrast to missing(). It shows
// the same placeholder value, yet with its own label and moderate severity, so the user is told to
// measure again and not to fill in a field.
CalculatorResult recheckMeasurements(const ComputeContext& c, const QString& note) {
    return {
        calc_result::missingValue, QStringLiteral("%"),
        s(c,
          {.en = "Recheck Measurements", .tr = "Ölçümleri Kontrol Edin", .de = "Messungen prüfen"}),
        SevClass::mod, note};
}

// Works in three stages: check that the needed measurements are present, check that the logarithms
// have a positive argument, then compute and band the share. The order matters, as the second
// check compares numbers that the first one has established.
CalculatorResult computeBfp(const CalcValues& values, const ComputeContext& c) {
    const bool male = isMale(values);
    const bool female = isFemale(values);
    // Hip is declared optional in the field list, because a field cannot be required for one sex
    // only there. This list is where it becomes required for women; a man can leave it empty and
    // still get a result.
    QStringList guard = {"sex", "height", "neck", "waist"};
    if (female) {
        guard.append(QStringLiteral("hip"));
    }
    if (!hasValues(values, guard)) {
        return bfpIncomplete(values, c);
    }
    const double height = n(values, "height");
    const double neck = n(values, "neck");
    const double waist = n(values, "waist");
    // Read for both sexes, although a man may have left it empty. The value then has no effect,
    // because the male check and the male formula do not use it.
    const double hip = n(values, "hip");
    // The male formula takes the logarithm of waist minus neck, which has no finite value when the
    // two are equal and none at all when the neck is larger. Writing the test as a negated
    // "greater than" also catches a NaN, which "less than or equal" would let through.
    if (male && !(waist > neck)) {
        return recheckMeasurements(
            c,
            s(c,
              {.en = "For the male US Navy formula, waist circumference must exceed neck "
                     "circumference. Confirm the anatomic landmarks and repeat the measurements.",
               .tr = "Erkekler için US Navy formülünde bel çevresi boyun çevresinden büyük "
                     "olmalıdır. "
                     "Anatomik ölçüm noktalarını doğrulayın ve ölçümleri tekrarlayın.",
               .de = "Für die US-Navy-Formel bei Männern muss der Taillenumfang größer als der "
                     "Halsumfang sein. Überprüfen Sie die anatomischen Messpunkte und wiederholen "
                     "Sie "
                     "die Messungen."}));
    }
    // The same condition for the female logarithm, whose argument is waist plus hip minus neck.
    // Within the declared field ranges it can fail only at the very edge, with waist and hip at 40
    // each and neck at 80, where the difference is zero.
    if (female && !(waist + hip > neck)) {
        return recheckMeasurements(
            c,
            s(c,
              {.en =
                   "For the female US Navy formula, waist plus hip circumference must exceed neck "
                   "circumference. Confirm the anatomic landmarks and repeat the measurements.",
               .tr = "Kadınlar için US Navy formülünde bel ve kalça çevresi toplamı boyun "
                     "çevresinden "
                     "büyük olmalıdır. Anatomik ölçüm noktalarını doğrulayın ve ölçümleri "
                     "tekrarlayın.",
               .de =
                   "Für die US-Navy-Formel bei Frauen muss die Summe aus Taillen- und Hüftumfang "
                   "größer als der Halsumfang sein. Überprüfen Sie die anatomischen Messpunkte und "
                   "wiederholen Sie die Messungen."}));
    }
    // Both formulas use the base-10 logarithm of the height in centimetres. For a man with height
    // 180, neck 40 and waist 90, the logarithms are 2.255 for the height and 1.699 for the
    // difference of 50. The divisor becomes 1.0324 - 0.3241 + 0.3486 = 1.0569, and 495 / 1.0569 -
    // 450 is about 18.4 %, which falls in the Average band for men.
    const double logHeight = finite(std::log10(height));
    // A share of the body's mass: below 0 % or above 100 % the measurements cannot be right.
    const double bfp = calc_result::percentage(
        male ? 495.0 / (1.0324 - 0.19077 * finite(std::log10(waist - neck)) + 0.15456 * logHeight) -
                   450.0
             : 495.0 / (1.29579 - 0.35004 * finite(std::log10(waist + hip - neck)) +
                        0.221 * logHeight) -
                   450.0);

    QString label;
    SevClass sev;
    // The four limits must rise in this order, because the chain below relies on it. A value equal
    // to a limit belongs to the band above. The same share can read differently by sex: 25 % is
    // Higher BFP for a man, but for a woman it has just left the fit range and is Average.
    const double essential = male ? 6 : 14;
    const double athlete = male ? 14 : 21;
    const double fit = male ? 18 : 25;
    const double higher = male ? 25 : 32;
    if (bfp < essential) {
        label = s(c, {.en = "Essential fat", .tr = "Esansiyel yağ", .de = "Essenzielles Fett"});
        sev = SevClass::info;
    } else if (bfp < athlete) {
        // Split by sex only for the German noun, which has a male and a female form; the other two
        // languages repeat the same word in both branches.
        label = male ? s(c, {.en = "Athlete", .tr = "Sporcu", .de = "Sportler"})
                     : s(c, {.en = "Athlete", .tr = "Sporcu", .de = "Sportlerin"});
        sev = SevClass::low;
    } else if (bfp < fit) {
        label = s(c, {.en = "Fit Range", .tr = "Fit Aralık", .de = "Fit-Bereich"});
        sev = SevClass::low;
    } else if (bfp >= higher) {
        // Handled before the last branch, which is left with the span between the fit and higher
        // limits: 18 to below 25 for men, 25 to below 32 for women.
        label = s(c, {.en = "Higher BFP", .tr = "Daha Yüksek VYO", .de = "Höherer KFA"});
        sev = SevClass::high;
    } else {
        label = s(c, {.en = "Average", .tr = "Ortalama", .de = "Durchschnitt"});
        sev = SevClass::mod;
    }
    return {
        fixed(bfp, 1), QStringLiteral("%"), label, sev,
        s(c,
          {.en =
               "Rough US Navy circumference-based estimate; it does not replace DXA or a clinical "
               "body-composition assessment. Measurement technique, pregnancy, major edema, and "
               "unusual body habitus can materially change the result.",
           .tr = "Çevre ölçümlerine dayalı kaba bir US Navy tahminidir; DXA'nın veya klinik vücut "
                 "kompozisyonu değerlendirmesinin yerini tutmaz. Ölçüm tekniği, gebelik, belirgin "
                 "ödem ve olağandışı vücut yapısı sonucu önemli ölçüde değiştirebilir.",
           .de = "Grobe umfangsbasierte Schätzung nach der US-Navy-Methode; sie ersetzt weder eine "
                 "DXA noch eine klinische Beurteilung der Körperzusammensetzung. Messtechnik, "
                 "Schwangerschaft, ausgeprägte Ödeme und ungewöhnlicher Körperbau können das "
                 "Ergebnis erheblich verändern."})};
}

// ---- harris_benedict ------------------------------------------------------------------------

CalculatorResult harrisBenedictIncomplete(const CalcValues&, const ComputeContext& c) {
    return missing(
        c,
        s(c,
          {.en = "Complete age, sex, weight, height, activity level, and formula selection before "
                 "interpreting estimated energy needs. Do not derive a calorie target, feeding "
                 "prescription, or weight-management plan from missing data.",
           .tr =
               "Tahmini enerji gereksinimini yorumlamadan önce yaş, cinsiyet, kilo, boy, aktivite "
               "düzeyi ve formül seçimini tamamlayın. Eksik verilerden kalori hedefi, beslenme "
               "reçetesi veya kilo yönetimi planı çıkarmayın.",
           .de =
               "Ergänzen Sie Alter, Geschlecht, Gewicht, Größe, Aktivitätsniveau und "
               "Formelauswahl, "
               "bevor Sie den geschätzten Energiebedarf interpretieren. Leiten Sie aus fehlenden "
               "Angaben weder ein Kalorienziel noch eine Ernährungsverordnung oder einen Plan zum "
               "Gewichtsmanagement ab."}));
}

// Gives the multiplier that turns resting energy into a daily need. The texts must match the
// options of the activity field exactly; a renamed option would match none of the tests and
// silently be counted as moderate.
double activityFactor(const QString& activity) {
    if (activity == QLatin1String("sedentary")) {
        return 1.2;
    }
    if (activity == QLatin1String("light")) {
        return 1.375;
    }
    if (activity == QLatin1String("active")) {
        return 1.725;
    }
    if (activity == QLatin1String("very_active")) {
        return 1.9;
    }
    return 1.55; // "moderate" and any other value
}

// Estimates the resting need (BMR) with one of two formulas and scales it by activity. All six
// inputs are required, including both selections, so the fallbacks for an unknown activity or
// formula are not reached just because a choice was left empty.
CalculatorResult computeHarrisBenedict(const CalcValues& values, const ComputeContext& c) {
    if (!hasValues(values, {"sex", "age", "weight", "height", "activity", "formula"})) {
        return harrisBenedictIncomplete(values, c);
    }
    const double w = n(values, "weight");
    const double h = n(values, "height");
    const double a = n(values, "age");
    const bool male = isMale(values);
    // Any text other than "harris_benedict" leads to the Mifflin-St Jeor branch. The same flag
    // later picks the name in the note, so the name and the arithmetic cannot drift apart.
    const bool harrisBenedict = choice(values, QStringLiteral("formula")) == "harris_benedict";
    double bmr;
    if (harrisBenedict) {
        // Weight is in kg, height in cm and age in years. For a man of 70 kg, 175 cm and 30 years
        // this gives 66.47 + 962.5 + 875.5 - 202.7, about 1702 kcal. Within the declared field
        // ranges the smallest possible result is about 31, for a man of 20 kg, 100 cm and 120
        // years, so a negative value needs input from outside them.
        bmr = male ? 66.47 + 13.75 * w + 5.003 * h - 6.755 * a
                   : 655.1 + 9.563 * w + 1.85 * h - 4.676 * a;
    } else {
        // The sexes differ only in the final constant, a gap of 166 kcal. The man from the same
        // example gets 700 + 1093.75 - 150 + 5 = 1648.75, a woman with equal measurements 1482.75.
        bmr = male ? 10 * w + 6.25 * h - 5 * a + 5 : 10 * w + 6.25 * h - 5 * a - 161;
    }
    // An energy need below zero (a typed age far beyond life) is not a result.
    bmr = calc_result::nonNegative(bmr);
    // Multiplied after the check for negative values, so the daily need and the BMR in the label
    // come from the same number. With 1648.75 and moderate activity the result is 1648.75 * 1.55,
    // about 2556 kcal per day.
    const double tdee = bmr * activityFactor(choice(values, QStringLiteral("activity")));
    const QString unit = s(c, {.en = "kcal/day", .tr = "kcal/gün", .de = "kcal/Tag"});
    const QString name =
        harrisBenedict ? QStringLiteral("Harris-Benedict") : QStringLiteral("Mifflin-St Jeor");
    // As in computeBsa, the name is glued to the text, so the leading space or hyphen in each
    // translation has to stay.
    const QString note =
        name +
        s(c,
          {.en = " formula with an activity multiplier. This is a rough energy estimate; critical "
                 "illness, pregnancy, amputation, large edema/ascites, or rapid weight change can "
                 "make it inaccurate. Prefer indirect calorimetry and serial clinical "
                 "reassessment when precision matters.",
           .tr = " formülü ve aktivite çarpanı kullanıldı. Bu kaba bir enerji tahminidir; kritik "
                 "hastalık, gebelik, amputasyon, belirgin ödem/asit veya hızlı kilo değişimi "
                 "tahmini yanıltıcı kılabilir. Kesinlik önemli olduğunda indirekt kalorimetri ve "
                 "düzenli klinik yeniden değerlendirme tercih edilmelidir.",
           .de = "-Formel mit Aktivitätsfaktor. Dies ist eine grobe Schätzung des "
                 "Energiebedarfs; kritische Erkrankung, Schwangerschaft, Amputation, ausgeprägte "
                 "Ödeme/Aszites oder rasche Gewichtsänderungen können sie ungenau machen. Wenn es "
                 "auf Genauigkeit ankommt, sind indirekte Kalorimetrie und wiederholte klinische "
                 "Neubeurteilung vorzuziehen."});
    // The headline value is the need including activity; the BMR appears only in the label, with
    // the same unit. Each is rounded separately for display, so multiplying the shown BMR by the
    // factor may miss the shown total by a little.
    return {fixed(tdee, 0), unit, QStringLiteral("BMR: %1 %2").arg(fixed(bmr, 0), unit),
            SevClass::info, note};
}

// ---- nrs_2002 -------------------------------------------------------------------------------

CalculatorResult nrsIncomplete(const CalcValues&, const ComputeContext& c) {
    return missing(
        c, s(c, {.en = "Complete the nutrition-status and disease-severity fields before "
                       "interpreting NRS-2002. Do not derive nutrition risk or a feeding plan "
                       "from an incomplete screen.",
                 .tr = "NRS-2002'yi yorumlamadan önce beslenme durumu ve hastalık şiddeti "
                       "alanlarını doldurun. Eksik bir taramadan beslenme riski veya beslenme "
                       "planı çıkarmayın.",
                 .de = "Füllen Sie die Felder zum Ernährungszustand und zur Krankheitsschwere "
                       "aus, bevor Sie den NRS-2002 interpretieren. Leiten Sie aus einem "
                       "unvollständigen Screening weder ein Ernährungsrisiko noch einen "
                       "Ernährungsplan ab."}));
}

// Adds two graded answers and one age point, then splits the sum at 3. The checkbox is left out of
// the guard on purpose of its meaning: unticked is a valid answer, so it must not make the form
// incomplete.
CalculatorResult computeNrs2002(const CalcValues& values, const ComputeContext& c) {
    if (!hasValues(values, {"nutrition_score", "disease_score"})) {
        return nrsIncomplete(values, c);
    }
    const CalcValue age = values.value(QStringLiteral("age_ge70"));
    // Accepts the flag both as a boolean and as the text "true". Anything else, including an
    // absent value, adds no point.
    const bool elderly = age == CalcValue(true) || age == CalcValue("true");
    // The grades are cut to whole numbers before adding, so a fraction could not lift the sum over
    // the limit. With the offered options the sum runs from 0 to 7. The age point can decide the
    // outcome: grades 1 and 1 give 2, a negative screen, but 3 and a positive one with the point
    // added.
    const std::int64_t score = number_text::checkedAdd(
        number_text::checkedAdd(number_text::truncateToInteger(n(values, "nutrition_score")),
                                number_text::truncateToInteger(n(values, "disease_score"))),
        elderly ? 1 : 0);
    const QString unit = s(c, {.en = "points", .tr = "puan", .de = "Punkte"});
    if (score < 3) {
        return {
            number_text::plainInteger(score), unit,
            s(c, {.en = "Screen Negative - Recheck",
                  .tr = "Tarama Negatif - Tekrarla",
                  .de = "Screening negativ - erneut prüfen"}),
            SevClass::low,
            s(c,
              {.en =
                   "NRS-2002 <3 is not currently screen-positive, but it does not exclude later "
                   "nutritional decline. Repeat at least weekly during hospitalization and sooner "
                   "if intake or clinical status worsens.",
               .tr = "NRS-2002 <3 şu anda pozitif tarama sonucu değildir, ancak ileride beslenme "
                     "durumunun bozulmasını dışlamaz. Hastanede yatış süresince en az haftada bir, "
                     "besin alımı veya klinik durum kötüleşirse daha erken tekrarlayın.",
               .de = "Ein NRS-2002 <3 ist derzeit nicht screening-positiv, schließt eine spätere "
                     "Verschlechterung des Ernährungszustands aber nicht aus. Während des "
                     "Krankenhausaufenthalts mindestens wöchentlich wiederholen, früher bei "
                     "abnehmender Nahrungsaufnahme oder klinischer Verschlechterung."})};
    }
    // Reached for any sum of 3 or more. There is no further grading, so 3 and 7 get the same
    // label, moderate severity and note, and differ only in the number shown.
    return {
        number_text::plainInteger(score), unit,
        s(c, {.en = "Screen Positive - Nutrition Risk",
              .tr = "Tarama Pozitif - Beslenme Riski",
              .de = "Screening positiv - Ernährungsrisiko"}),
        SevClass::mod,
        s(c,
          {.en = "NRS-2002 >=3 supports a positive nutrition-risk screen. This is not an automatic "
                 "formula or one-size-fits-all feeding order; arrange formal nutrition assessment, "
                 "an individualized care plan, and dietitian/clinical nutrition input when "
                 "appropriate.",
           .tr = "NRS-2002 >=3 pozitif beslenme riski taramasını destekler. Bu otomatik bir formül "
                 "veya herkese uyan tek tip bir beslenme talimatı değildir; resmi beslenme "
                 "değerlendirmesi, bireyselleştirilmiş bakım planı ve uygun olduğunda "
                 "diyetisyen/klinik beslenme ekibi desteği sağlayın.",
           .de =
               "Ein NRS-2002 >=3 spricht für ein positives Screening auf Ernährungsrisiko. Dies "
               "ist "
               "keine automatische Formel und keine Ernährungsverordnung nach Schema; veranlassen "
               "Sie eine formale Ernährungsbeurteilung, einen individuellen Behandlungsplan und, "
               "wenn angemessen, die Einbindung der Ernährungsberatung bzw. der klinischen "
               "Ernährungsmedizin."})};
}

// ---- definitions ----------------------------------------------------------------------------

CalculatorPtr general(const char* id, const char* icon, quint32 color,
                      QList<CalculatorField> fields, ComputeFn compute, ComputeFn incomplete,
                      QStringList keywords) {
    // Fills in what these calculators have in common, the category and the combinable flag, so
    // that an entry below states only what differs. The compute and incomplete functions go in as
    // a pair and share one type; passing them in the wrong order would compile and show the
    // incomplete text for complete input.
    return makeCalculator({
        .id = QString::fromLatin1(id),
        .category = QStringLiteral("general"),
        .icon = QString::fromLatin1(icon),
        .iconColor = color,
        .combinable = true,
        .fields = std::move(fields),
        .compute = {compute, incomplete},
        .keywords = std::move(keywords),
    });
}

// Ties each id to its fields, functions and search words. The field keys and option texts here are
// the strings the compute functions read, so both sides have to change together. The minimum
// height is 50 cm for bmi and bsa but 100 cm for the others that ask for it. Keywords mix the
// three languages, which lets a term from any of them be listed for the same calculator.
CalculatorList buildGeneralCalculators() {
    return {
        general("bmi", "monitor_weight_outlined", 0xFF3182CE,
                {numberField("weight", 1, 500, 0.1), numberField("height", 50, 250, 0.1)},
                computeBmi, bmiIncomplete,
                {"vücut kitle indeksi", "obezite", "kilo", "obesity", "weight", "şişmanlık",
                 "Körpermassenindex", "BMI", "Übergewicht", "Adipositas"}),
        general("bsa", "square_foot", 0xFF319795,
                {numberField("weight", 1, 500, 0.1), numberField("height", 50, 250, 0.1),
                 selectField("formula", {"dubois", "mosteller"})},
                computeBsa, bsaIncomplete,
                {"vücut yüzey alanı", "yüzey alanı", "body surface", "ilaç dozu", "drug dosing",
                 "Körperoberfläche"}),
        general("ibw", "height", 0xFF38A169, {numberField("height", 100, 250, 0.1), sexField()},
                computeIbw, ibwIncomplete,
                {"ideal vücut ağırlığı", "ideal kilo", "devine", "ilaç dozu", "ideal vücut kitlesi",
                 "Idealgewicht"}),
        general(
            "abw", "fitness_center", 0xFFE67E22,
            {numberField("weight", 1, 500, 0.1), numberField("height", 100, 250, 0.1), sexField()},
            computeAbw, abwIncomplete,
            {"düzeltilmiş ağırlık", "obez", "adjusted weight", "ilaç dozu", "düzeltilmiş kilo",
             "Korrekturgewicht", "adipös"}),
        general(
            "lbw", "person_outline", 0xFF805AD5,
            {numberField("weight", 1, 500, 0.1), numberField("height", 100, 250, 0.1), sexField()},
            computeLbw, lbwIncomplete,
            {"yağsız ağırlık", "lean weight", "janmahasatian", "yağsız vücut kitlesi", "Magermasse",
             "lean body weight"}),
        general("bfp", "accessibility_new_outlined", 0xFF718096,
                {sexField(), numberField("height", 100, 250, 0.1), numberField("neck", 20, 80, 0.1),
                 numberField("waist", 40, 200, 0.1), numberField("hip", 40, 200, 0.1, false)},
                computeBfp, bfpIncomplete,
                {"vücut yağ oranı", "yağ yüzdesi", "body fat", "navy", "Körperfettanteil",
                 "Körperfett", "US Navy Methode"}),
        general(
            "harris_benedict", "local_fire_department_outlined", 0xFFE67E22,
            {sexField(), numberField("age", 15, 120, 1), numberField("weight", 20, 300, 0.1),
             numberField("height", 100, 250, 0.1),
             selectField("activity", {"sedentary", "light", "moderate", "active", "very_active"}),
             selectField("formula", {"harris_benedict", "mifflin"})},
            computeHarrisBenedict, harrisBenedictIncomplete,
            {"harris benedict", "kalori ihtiyacı", "bazal metabolizma", "BMR", "TDEE",
             "günlük kalori", "mifflin", "enerji ihtiyacı", "caloric needs", "basal metabolic rate",
             "Grundumsatz", "Kalorienbedarf", "täglicher Kalorienbedarf"}),
        general("nrs_2002", "restaurant_outlined", 0xFF38A169,
                {selectField("nutrition_score", {0, 1, 2, 3}),
                 selectField("disease_score", {0, 1, 2, 3}),
                 CalculatorField::checkboxInput(QStringLiteral("age_ge70"), 1)},
                computeNrs2002, nrsIncomplete,
                {"NRS 2002", "beslenme risk taraması", "malnütrisyon", "malnutrition risk",
                 "nutrition screening", "beslenme değerlendirmesi", "Ernährungsrisiko-Screening",
                 "nutritional risk", "beslenme bozukluğu"}),
    };
}

} // namespace

const CalculatorList& generalCalculators() {
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid and later calls do no work. C++ guarantees that this initialisation happens once, even
    // if several threads make the first call together.
    static const CalculatorList list = buildGeneralCalculators();
    return list;
}
