// Kidney function and electrolyte corrections: egfr_ckdepi, egfr_mdrd, crcl, corr_ca, corr_na,
// fwd.
//
// Result texts are written here: Turkish for "tr", German for "de" where a German text exists
// (the band labels have none, so German readers see them in English), English otherwise. Field
// labels come from the translation tables.

#include "core/data/calculators/calculator_lists.h"
#include "core/models/calc_values.h"
#include "core/text/texts.h"

#include <cmath>
#include <optional>

namespace {

using calc_result::finite;
using calc_result::fixed;
using calc_values::hasValues;
using calc_values::n;

// Picks the entry of a Texts set that matches the language in the context. Callers use designated
// initializers, so a language they leave out simply stays unset in the set; that is how the band
// labels get by with only .en and .tr.
QString s(const ComputeContext& context, const Texts& texts) {
    return texts.in(context.lang);
}

// Returns a selection in its text form, so callers compare it with the literal option strings
// declared in sexField().
QString choice(const CalcValues& values, const QString& key) {
    return values.value(key).textForm();
}

// The guards ask for the sex first, so it is "male" or "female" here.
bool isFemale(const CalcValues& values) {
    // The comparison is exact and case-sensitive. Any text other than "female" makes the callers
    // use the male coefficients, which is why they check that sex is present before calling this.
    return choice(values, QStringLiteral("sex")) == QLatin1String("female");
}

// Gives the incomplete results in this file one shared label in the reader's language; only the
// note differs from one calculator to the next.
CalculatorResult missing(const ComputeContext& c, const QString& note) {
    return calc_result::missingInput(calc_result::completeRequiredInputsLabel(c.lang), note);
}

// The limits also keep the formulas well behaved: creatinine starts at 0.1, so it can serve as a
// divisor or be raised to a negative power without producing infinity. Check the matching compute
// function before widening a range.
CalculatorField numberField(const char* key, double min, double max, double step) {
    return CalculatorField::numberInput(QString::fromLatin1(key), min, max, step);
}

// These two strings are the values that isFemale() and computeFwd() compare against, so renaming
// an option means changing those comparisons as well.
CalculatorField sexField() {
    return CalculatorField::selectInput(QStringLiteral("sex"), {"male", "female"});
}

// Shared by both eGFR calculators so that their results carry the same unit. The German text
// differs in the decimal comma as well as in the spelling of ml.
QString egfrUnit(const ComputeContext& c) {
    return s(c, {.en = "mL/min/1.73m²", .tr = "mL/dk/1.73m²", .de = "ml/min/1,73m²"});
}

// ---- egfr_ckdepi, egfr_mdrd -------------------------------------------------------------------

CalculatorResult egfrIncomplete(const CalcValues&, const ComputeContext& c) {
    // Used in two ways: the eGFR functions return it when an input is absent, and it is registered
    // as the separate incomplete callback of both calculators. The unnamed values parameter is
    // there to fit the ComputeFn signature.
    return missing(c, s(c, {.en = "Enter age, sex, and creatinine to calculate eGFR.",
                            .tr = "eGFR hesaplamak için yaş, cinsiyet ve kreatinin değerlerini "
                                  "girin.",
                            .de = "Geben Sie Alter, Geschlecht und Kreatinin ein."}));
}

// Both equations differ by sex, so none of the three may be assumed.
bool hasEgfrInputs(const CalcValues& values) {
    return hasValues(values, {"age", "sex", "creatinine"});
}

CalculatorResult computeEgfrCkdEpi(const CalcValues& values, const ComputeContext& c) {
    if (!hasEgfrInputs(values)) {
        return egfrIncomplete(values, c);
    }
    const double age = n(values, "age");
    const double scr = n(values, "creatinine");
    const bool female = isFemale(values);
    // kappa is the creatinine value at which the curve bends, and alpha is the exponent used below
    // that point. Both depend on sex and have to be changed as a pair.
    const double kappa = female ? 0.7 : 0.9;
    const double alpha = female ? -0.241 : -0.302;
    const double ratio = scr / kappa;
    // min and max split the curve at ratio 1: below it the max term is 1 and only alpha acts,
    // above it the min term is 1 and only -1.200 acts. At exactly 1 both factors are 1, so the two
    // halves join without a jump. Both exponents are negative, so eGFR falls as creatinine rises,
    // more steeply above kappa.
    double egfr = 142.0 * std::pow(std::min(ratio, 1.0), alpha) *
                  std::pow(std::max(ratio, 1.0), -1.200) * std::pow(0.9938, age);
    if (female) {
        egfr *= 1.012;
    }
    // Has to come before the band tests: a NaN fails every >= comparison and would drop through to
    // the kidney failure branch.
    egfr = finite(egfr);

    QString label;
    SevClass sev;
    // The tests run from the highest band down, so each needs only its lower bound, and that bound
    // belongs to the better band: exactly 60 is G2. They use the unrounded value, so 89.6 is G2
    // although the result is shown without decimals.
    if (egfr >= 90) {
        label = s(c, {.en = "G1 — Normal/High", .tr = "G1 — Normal/Yüksek"});
        sev = SevClass::low;
    } else if (egfr >= 60) {
        label = s(c, {.en = "G2 — Mildly Decreased", .tr = "G2 — Hafif Azalmış"});
        sev = SevClass::low;
    } else if (egfr >= 45) {
        label = s(c, {.en = "G3a — Mild-Mod Decrease", .tr = "G3a — Hafif-Orta Azalmış"});
        sev = SevClass::mod;
    } else if (egfr >= 30) {
        label = s(c, {.en = "G3b — Mod-Severe", .tr = "G3b — Orta-Ağır Azalmış"});
        sev = SevClass::mod;
    } else if (egfr >= 15) {
        label = s(c, {.en = "G4 — Severely Decreased", .tr = "G4 — Ağır Azalmış"});
        sev = SevClass::high;
    } else {
        label = s(c, {.en = "G5 — Kidney Failure", .tr = "G5 — Böbrek Yetmezliği"});
        sev = SevClass::high;
    }
    // The result is filled by position: value, unit, label, severity, note. Several of these are
    // strings, so swapping two of them would still compile.
    return {fixed(egfr, 0), egfrUnit(c), label, sev,
            s(c, {.en = "CKD-EPI 2021 (race-free; preferred current equation)",
                  .tr = "CKD-EPI 2021 (ırk içermez; güncel tercih edilen denklem)",
                  .de = "CKD-EPI 2021 (ohne Rasse; aktuell bevorzugte Gleichung)"})};
}

// Unlike CKD-EPI, this uses a single power of creatinine with no bend. At age 50 and creatinine
// 1.0 the creatinine factor is 1 and 50^-0.203 is about 0.452, so a man gets about 79 (normal or
// mild) and a woman 79 × 0.742, about 59 (moderately decreased).
CalculatorResult computeEgfrMdrd(const CalcValues& values, const ComputeContext& c) {
    if (!hasEgfrInputs(values)) {
        return egfrIncomplete(values, c);
    }
    const double age = n(values, "age");
    const double scr = n(values, "creatinine");
    // Both inputs are raised to negative powers, so a zero in either would give infinity. The
    // field minimums of 0.1 for creatinine and 18 for age stay clear of that.
    double egfr = 175.0 * std::pow(scr, -1.154) * std::pow(age, -0.203);
    if (isFemale(values)) {
        egfr *= 0.742;
    }
    egfr = finite(egfr);

    QString label;
    SevClass sev;
    // Coarser than the CKD-EPI bands: there are only two cut-offs, 60 and 30, each belonging to
    // the better band. The same patient can therefore get differently worded labels from the two
    // calculators.
    if (egfr >= 60) {
        label = s(c, {.en = "Normal / Mild", .tr = "Normal / Hafif"});
        sev = SevClass::low;
    } else if (egfr >= 30) {
        label = s(c, {.en = "Mod. Decreased", .tr = "Orta Azalmış"});
        sev = SevClass::mod;
    } else {
        label = s(c, {.en = "Severely Decreased", .tr = "Ağır Azalmış"});
        sev = SevClass::high;
    }
    return {
        fixed(egfr, 0), egfrUnit(c), label, sev,
        s(c,
          {.en = "4-variable MDRD (legacy/comparison use; prefer CKD-EPI 2021 in current practice)",
           .tr = "4-değişkenli MDRD (eski/karşılaştırmalı kullanım; güncel pratikte CKD-EPI 2021 "
                 "tercih edilir)",
           .de = "4-Variablen-MDRD (historischer Vergleich; in der aktuellen Praxis CKD-EPI 2021 "
                 "bevorzugen)"})};
}

// ---- crcl -------------------------------------------------------------------------------------

CalculatorResult crclIncomplete(const CalcValues&, const ComputeContext& c) {
    // The inputs named in this text are the ones the guard in computeCrcl() checks; keep the two
    // in step.
    return missing(
        c,
        s(c,
          {.en =
               "Enter age, sex, weight, and serum creatinine before interpreting Cockcroft-Gault. "
               "Do not derive kidney function or dosing decisions from missing data.",
           .tr =
               "Cockcroft-Gault sonucunu yorumlamadan önce yaş, cinsiyet, kilo ve serum kreatinini "
               "girin. Eksik verilerden böbrek fonksiyonu veya doz kararı çıkarmayın.",
           .de = "Geben Sie Alter, Geschlecht, Gewicht und Serumkreatinin ein, bevor Sie "
                 "Cockcroft-Gault interpretieren. Leiten Sie aus fehlenden Angaben weder die "
                 "Nierenfunktion noch Dosierungsentscheidungen ab."}));
}

// Example: age 60, 72 kg and creatinine 1.0 give (140 - 60) × 72 / 72 = 80 mL/min for a man and 80
// × 0.85 = 68 for a woman, both labelled normal.
CalculatorResult computeCrcl(const CalcValues& values, const ComputeContext& c) {
    if (!hasValues(values, {"age", "sex", "weight", "creatinine"})) {
        return crclIncomplete(values, c);
    }
    const double age = n(values, "age");
    const double weight = n(values, "weight");
    const double scr = n(values, "creatinine");
    double crcl = (140.0 - age) * weight / (72.0 * scr);
    if (isFemale(values)) {
        crcl *= 0.85;
    }
    // The age term turns negative above 140. The field stops at 110, which leaves at least 30, so
    // this matters only for values from outside that range.
    crcl = calc_result::nonNegative(crcl);
    // One cut-off decides both the label and the severity, so they cannot disagree. Exactly 60
    // counts as normal, and a low result is never rated above mod, however small it is.
    const bool normal = crcl >= 60;
    return {
        fixed(crcl, 0), s(c, {.en = "mL/min", .tr = "mL/dk", .de = "ml/min"}),
        normal ? QStringLiteral("Normal") : s(c, {.en = "Decreased", .tr = "Azalmış"}),
        normal ? SevClass::low : SevClass::mod,
        s(c,
          {.en =
               "Cockcroft-Gault calculated using the entered body weight. In obesity, marked "
               "underweight, amputation, major edema/ascites, or rapidly changing renal function, "
               "the estimate is less reliable and the weight used for drug dosing should be "
               "reviewed separately.",
           .tr =
               "Cockcroft-Gault girilen vücut ağırlığıyla hesaplandı. Obezite, belirgin düşük "
               "kilo, amputasyon, belirgin ödem/asit veya hızla değişen böbrek fonksiyonunda "
               "tahmin daha az güvenilirdir ve ilaç dozlamasında kullanılan ağırlık ayrıca gözden "
               "geçirilmelidir.",
           .de =
               "Cockcroft-Gault mit dem eingegebenen Körpergewicht berechnet. Bei Adipositas, "
               "ausgeprägtem Untergewicht, Amputation, ausgeprägten Ödemen/Aszites oder sich rasch "
               "ändernder Nierenfunktion ist die Schätzung weniger zuverlässig, und das für die "
               "Arzneimitteldosierung verwendete Gewicht sollte gesondert geprüft werden."})};
}

// ---- corr_ca ----------------------------------------------------------------------------------

CalculatorResult corrCaIncomplete(const CalcValues&, const ComputeContext& c) {
    // Reached from the guard in computeCorrCa() and also registered as the incomplete callback, so
    // both routes show the same wording.
    return missing(
        c,
        s(c,
          {.en = "Enter measured calcium and albumin before interpreting corrected calcium. Do not "
                 "infer true calcium status from missing data.",
           .tr =
               "Düzeltilmiş kalsiyumu yorumlamadan önce ölçülen kalsiyum ve albümini girin. Eksik "
               "verilerden gerçek kalsiyum durumu hakkında çıkarım yapmayın.",
           .de = "Geben Sie gemessenes Kalzium und Albumin ein, bevor Sie das korrigierte Kalzium "
                 "interpretieren. Schließen Sie aus fehlenden Angaben nicht auf den tatsächlichen "
                 "Kalziumstatus."}));
}

// Example: calcium 8.0 with albumin 2.5 gives 8.0 + 0.8 × 1.5 = 9.2, which is normal, although the
// measured 8.0 alone would fall below the 8.5 limit.
CalculatorResult computeCorrCa(const CalcValues& values, const ComputeContext& c) {
    if (!hasValues(values, {"calcium", "albumin"})) {
        return corrCaIncomplete(values, c);
    }
    // The correction works in both directions: albumin above 4.0 lowers the result, so calcium
    // 10.8 with albumin 5.0 becomes 10.0. Extreme entries that the fields accept can push the sum
    // below zero, for example 1 + 0.8 × (4 - 10) = -3.8, hence the nonNegative() call.
    const double corrected =
        calc_result::nonNegative(n(values, "calcium") + 0.8 * (4.0 - n(values, "albumin")));
    QString label;
    SevClass sev;
    // Both comparisons are strict, so exactly 8.5 and exactly 10.5 are normal. The severities are
    // deliberately unequal: a high value is rated high, a low one mod.
    if (corrected < 8.5) {
        label = s(c, {.en = "Hypocalcemia", .tr = "Hipokalsemi"});
        sev = SevClass::mod;
    } else if (corrected > 10.5) {
        label = s(c, {.en = "Hypercalcemia", .tr = "Hiperkalsemi"});
        sev = SevClass::high;
    } else {
        // A plain literal is enough here because the word is spelled the same in all three
        // languages.
        label = QStringLiteral("Normal");
        sev = SevClass::low;
    }
    return {
        fixed(corrected, 1), QStringLiteral("mg/dL"), label, sev,
        s(c,
          {.en = "Albumin-corrected total calcium estimate only. If treatment decisions hinge on "
                 "calcium status, ionized calcium is preferred.",
           .tr = "Yalnızca albümine göre düzeltilmiş total kalsiyum tahminidir. Tedavi kararları "
                 "kalsiyum durumuna bağlıysa iyonize kalsiyum tercih edilir.",
           .de = "Nur eine albuminkorrigierte Schätzung des Gesamtkalziums. Hängen "
                 "Therapieentscheidungen vom Kalziumstatus ab, ist ionisiertes Kalzium "
                 "vorzuziehen."})};
}

// ---- corr_na ----------------------------------------------------------------------------------

CalculatorResult corrNaIncomplete(const CalcValues&, const ComputeContext& c) {
    return missing(
        c,
        s(c,
          {.en = "Enter measured sodium and glucose before interpreting corrected sodium. Do not "
                 "infer "
                 "true tonicity or sodium status from missing data.",
           .tr = "Düzeltilmiş sodyumu yorumlamadan önce ölçülen sodyum ve glukozu girin. Eksik "
                 "verilerden gerçek tonisite veya sodyum durumu hakkında çıkarım yapmayın.",
           .de = "Geben Sie gemessenes Natrium und Glukose ein, bevor Sie das korrigierte Natrium "
                 "interpretieren. Schließen Sie aus fehlenden Angaben nicht auf die tatsächliche "
                 "Tonizität oder den Natriumstatus."}));
}

// Example: sodium 130 with glucose 600 gives 130 + 0.024 × 500 = 142, so a measured value in the
// hyponatremia range is labelled normal once corrected.
CalculatorResult computeCorrNa(const CalcValues& values, const ComputeContext& c) {
    if (!hasValues(values, {"sodium", "glucose"})) {
        return corrNaIncomplete(values, c);
    }
    const double sodium = n(values, "sodium");
    const double glucose = n(values, "glucose");
    // No downward correction for glucose of 100 mg/dL or below.
    const bool corrects = glucose > 100;
    // 0.024 per mg/dL is the 2.4 mEq/L per 100 mg/dL quoted in the note, so change them together.
    // At exactly 100 both branches would give the same number; below it the formula would
    // subtract, for example 1.2 at glucose 50, and the measured sodium is used instead.
    const double corrected = finite(corrects ? sodium + 0.024 * (glucose - 100.0) : sodium);
    QString label;
    SevClass sev;
    // The label describes the corrected sodium, not the measured one. The limits 135 and 145
    // themselves count as normal.
    if (corrected < 135) {
        label = s(c, {.en = "Hyponatremia", .tr = "Hiponatremi"});
        sev = SevClass::mod;
    } else if (corrected > 145) {
        label = s(c, {.en = "Hypernatremia", .tr = "Hipernatremi"});
        sev = SevClass::mod;
    } else {
        label = QStringLiteral("Normal");
        sev = SevClass::low;
    }
    // Chosen by the same flag as the arithmetic, so the note always states whether the displayed
    // sodium was corrected or is the measured one.
    const QString note =
        corrects
            ? s(c,
                {.en = "Hillier formula applied (2.4 mEq/L per 100 mg/dL glucose above 100). In "
                       "hyperglycemic crises, interpret this together with tonicity and water "
                       "deficit "
                       "rather than as a stand-alone sodium target.",
                 .tr = "Hillier formülü uygulandı (100'ün üzerindeki her 100 mg/dL glukoz için 2.4 "
                       "mEq/L). Hiperglisemik krizlerde bunu tek başına bir sodyum hedefi olarak "
                       "değil, "
                       "tonisite ve su açığıyla birlikte yorumlayın.",
                 .de = "Hillier-Formel angewandt (2,4 mEq/L je 100 mg/dL Glukose über 100). Bei "
                       "hyperglykämischen Krisen zusammen mit Tonizität und Wasserdefizit "
                       "interpretieren, "
                       "nicht als alleiniges Natriumziel."})
            : s(c,
                {.en = "Glucose is 100 mg/dL or lower, so no hyperglycemia correction was applied; "
                       "the "
                       "measured sodium is shown.",
                 .tr = "Glukoz 100 mg/dL veya altında olduğundan hiperglisemi düzeltmesi "
                       "uygulanmadı; "
                       "ölçülen sodyum gösterilmektedir.",
                 .de = "Die Glukose liegt bei 100 mg/dL oder darunter, daher wurde keine "
                       "Hyperglykämie-Korrektur angewandt; angezeigt wird das gemessene Natrium."});
    return {fixed(corrected, 1), QStringLiteral("mEq/L"), label, sev, note};
}

// ---- fwd --------------------------------------------------------------------------------------

CalculatorResult fwdIncomplete(const CalcValues&, const ComputeContext& c) {
    // Names the same four inputs that computeFwd() checks. Age is among them because it changes
    // the body water fraction, even though it does not appear in the deficit formula itself.
    return missing(
        c,
        s(c,
          {.en =
               "Enter sex, age, weight, and serum sodium before estimating free water deficit. Do "
               "not derive a replacement plan from missing data.",
           .tr =
               "Serbest su açığını hesaplamadan önce cinsiyet, yaş, kilo ve serum sodyumunu girin. "
               "Eksik verilerden replasman planı çıkarmayın.",
           .de = "Geben Sie Geschlecht, Alter, Gewicht und Serumnatrium ein, bevor Sie das freie "
                 "Wasserdefizit abschätzen. Leiten Sie aus fehlenden Angaben keinen Ersatzplan "
                 "ab."}));
}

// Example: a man of 50 weighing 70 kg has 70 × 0.6 = 42 L of body water; with sodium 154 the
// deficit is 42 × (154 / 140 - 1) = 4.2 L.
CalculatorResult computeFwd(const CalcValues& values, const ComputeContext& c) {
    if (!hasValues(values, {"sex", "age", "weight", "sodium"})) {
        return fwdIncomplete(values, c);
    }
    const QString sex = choice(values, QStringLiteral("sex"));
    const bool male = sex.isEmpty() || sex == QLatin1String("male");
    // Strictly above 65, so a patient of exactly 65 still gets the younger fraction.
    const bool older = n(values, "age") > 65;
    // Share of body weight taken as water: 0.6 for younger and 0.5 for older men, 0.5 for younger
    // and 0.45 for older women. Multiplying it by kilograms gives litres directly, counting 1 kg
    // of water as 1 L.
    const double fraction = male ? (older ? 0.5 : 0.6) : (older ? 0.45 : 0.5);
    const double tbw = finite(n(values, "weight") * fraction);
    const double sodium = n(values, "sodium");

    // The threshold is 145 but the deficit is measured against 140, so the result does not start
    // from zero: with 42 L of body water, sodium 146 already gives 1.8 L, while 145 takes the
    // other return.
    if (sodium > 145) {
        const double deficit = finite(tbw * (sodium / 140.0 - 1.0));
        // The label slot carries the body water figure behind the estimate instead of a band, and
        // the severity is info because the size of the deficit is not graded.
        return {
            fixed(deficit, 1), QStringLiteral("L"),
            s(c, {.en = "Estimated deficit based on TBW: ",
                  .tr = "Tahmini açığın dayandığı TVS: ",
                  .de = "Geschätztes Defizit auf Basis des TBW: "}) +
                fixed(tbw, 1) + QStringLiteral(" L"),
            SevClass::info,
            s(c,
              {.en =
                   "This is only a starting estimate; ongoing and insensible losses must be "
                   "replaced separately. In chronic or unknown-duration hypernatremia, correction "
                   "is usually gradual with frequent sodium reassessment. In hypovolemic patients, "
                   "restore circulation first with isotonic fluid.",
               .tr = "Bu yalnızca başlangıç tahminidir; süregiden ve hissedilmeyen kayıplar ayrıca "
                     "yerine konmalıdır. Kronik veya süresi bilinmeyen hipernatremide düzeltme "
                     "genellikle sık sodyum kontrolüyle kademeli yapılır. Hipovolemik hastalarda "
                     "önce "
                     "izotonik sıvıyla dolaşımı düzeltin.",
               .de =
                   "Dies ist nur eine Ausgangsschätzung; laufende und unmerkliche Verluste müssen "
                   "gesondert ersetzt werden. Bei chronischer Hypernatriämie oder unbekannter "
                   "Dauer "
                   "erfolgt die Korrektur meist schrittweise mit häufiger Kontrolle des Natriums. "
                   "Bei hypovolämen Patienten zuerst mit isotoner Flüssigkeit den Kreislauf "
                   "wiederherstellen."})};
    }
    // Reached for sodium of 145 or less, which the field allows from 130 up. The formula is not
    // evaluated here, since it would turn negative below 140; the fixed "0.0" matches the
    // one-decimal format of the other return.
    return {
        QStringLiteral("0.0"), QStringLiteral("L"),
        s(c, {.en = "No clear hypernatremic water deficit",
              .tr = "Belirgin hipernatremik su açığı yok",
              .de = "Kein eindeutiges hypernatriämes Wasserdefizit"}),
        SevClass::low,
        s(c,
          {.en =
               "This formula is intended as a starting estimate for hypernatremia. If the patient "
               "is hypovolemic or hemodynamically unstable, restore intravascular volume first, "
               "usually with isotonic fluid; do not use this number as a stand-alone free-water "
               "order.",
           .tr = "Bu formül hipernatremi için başlangıç tahmini olarak tasarlanmıştır. Hasta "
                 "hipovolemik veya hemodinamik olarak stabil değilse önce, genellikle izotonik "
                 "sıvıyla, intravasküler hacmi yerine koyun; bu sayıyı tek başına bir serbest su "
                 "istemi olarak kullanmayın.",
           .de =
               "Diese Formel ist als Ausgangsschätzung bei Hypernatriämie gedacht. Ist der Patient "
               "hypovoläm oder hämodynamisch instabil, zuerst das intravasale Volumen "
               "wiederherstellen, meist mit isotoner Flüssigkeit; diese Zahl nicht als alleinige "
               "Anordnung für freies Wasser verwenden."})};
}

// ---- definitions ------------------------------------------------------------------------------

CalculatorPtr nephrology(const char* id, const char* icon, quint32 color,
                         QList<CalculatorField> fields, ComputeFn compute, ComputeFn incomplete,
                         QStringList keywords) {
    // Sets what the calculators in this file have in common, the category and the combinable flag,
    // so a change here affects all of them. The lists are taken by value and moved on, and the two
    // functions are stored as a pair: one for the result, one for the prompt when inputs are
    // absent.
    return makeCalculator({
        .id = QString::fromLatin1(id),
        .category = QStringLiteral("nephrology"),
        .icon = QString::fromLatin1(icon),
        .iconColor = color,
        .combinable = true,
        .fields = std::move(fields),
        .compute = {compute, incomplete},
        .keywords = std::move(keywords),
    });
}

// Both eGFR calculators take the same inputs, and the keys must match the ones hasEgfrInputs()
// checks. Each call builds a new list, so each definition owns its own copy.
QList<CalculatorField> egfrFields() {
    return {numberField("age", 18, 110, 1), sexField(), numberField("creatinine", 0.1, 30, 0.01)};
}

// In each entry the field keys have to equal the strings its compute function reads, such as
// "sodium" and "glucose" for corr_na; the compiler cannot catch a mismatch. The keywords mix
// Turkish, English and German terms in one list regardless of the reader's language.
CalculatorList buildNephrologyCalculators() {
    return {
        nephrology("egfr_ckdepi", "favorite_border", 0xFF2B6CB0, egfrFields(), computeEgfrCkdEpi,
                   egfrIncomplete,
                   {"böbrek fonksiyonu", "glomerüler filtrasyon", "GFR", "CKD", "böbrek yetmezliği",
                    "kreatinin", "kronik böbrek", "Nierenfunktion", "Glomeruläre Filtration"}),
        nephrology("egfr_mdrd", "favorite_border", 0xFF319795, egfrFields(), computeEgfrMdrd,
                   egfrIncomplete,
                   {"böbrek fonksiyonu", "GFR", "MDRD", "böbrek yetmezliği", "kreatinin",
                    "böbrek hasarı", "Nierenfunktion", "MDRD formülü"}),
        nephrology("crcl", "water_drop_outlined", 0xFF2B6CB0,
                   {numberField("age", 18, 110, 1), sexField(), numberField("weight", 1, 500, 0.1),
                    numberField("creatinine", 0.1, 30, 0.01)},
                   computeCrcl, crclIncomplete,
                   {"kreatinin klerensi", "böbrek", "cockcroft", "ilaç dozu", "böbrek fonksiyonu",
                    "ilaç doz ayarı", "Kreatinin-Clearance", "Cockcroft-Gault"}),
        nephrology("corr_ca", "science_outlined", 0xFF38A169,
                   {numberField("calcium", 1, 20, 0.1), numberField("albumin", 0.5, 10, 0.1)},
                   computeCorrCa, corrCaIncomplete,
                   {"düzeltilmiş kalsiyum", "hipokalsemi", "calcium correction", "albumin kalsiyum",
                    "albumin düzeltme", "Korrigiertes Kalzium", "Hypokalzämie"}),
        nephrology("corr_na", "add_circle_outline", 0xFFD69E2E,
                   {numberField("sodium", 100, 200, 1), numberField("glucose", 50, 2000, 1)},
                   computeCorrNa, corrNaIncomplete,
                   {"düzeltilmiş sodyum", "hiperglisemi", "sodium correction", "pseudohiponatremi",
                    "sodyum düzeltme", "Korrigiertes Natrium", "Hyperglykämie"}),
        nephrology("fwd", "water_drop", 0xFF2B6CB0,
                   {sexField(), numberField("age", 18, 110, 1), numberField("weight", 1, 500, 0.1),
                    numberField("sodium", 130, 200, 1)},
                   computeFwd, fwdIncomplete,
                   {"serbest su açığı", "hipernatremi", "free water deficit", "yüksek sodyum",
                    "su replasmanı", "Freies Wasserdefizit", "Hypernatriämie"}),
    };
}

} // namespace

// The list is built on the first call and then reused; C++ guarantees that this initialization
// runs once even if several threads arrive together. Callers get a reference to the shared
// constant list, so they neither own it nor may change it.
const CalculatorList& nephrologyCalculators() {
    static const CalculatorList list = buildNephrologyCalculators();
    return list;
}
