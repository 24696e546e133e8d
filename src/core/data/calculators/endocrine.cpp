// Endocrine calculators: homa_ir, hba1c, insulin_bsa.
//
// Result texts are written here in three languages (Turkish for "tr", German for "de", English
// for any other code); field and option labels come from the translation tables.

#include "core/data/calculators/calculator_lists.h"
#include "core/models/calc_values.h"
#include "core/text/number_text.h"
#include "core/text/texts.h"

#include <cmath>
#include <stdexcept>

namespace {

using calc_result::finite;
using calc_result::fixed;
using calc_values::hasValues;
using calc_values::n;

// Picks the wording for the context's language. Passing no fallback leaves the choice for any
// other code to the default of Texts, so the fixed English branches in the compute functions below
// have to stay in line with that default, or one result would mix two languages.
QString s(const ComputeContext& context, const Texts& texts) {
    return texts.in(context.lang);
}

// Shared shape of the three incomplete results: the common heading in the user's language plus a
// calculator-specific note. No number is passed on, so a half-filled form cannot show a partial
// figure.
CalculatorResult missing(const ComputeContext& c, const QString& note) {
    return calc_result::missingInput(calc_result::completeRequiredInputsLabel(c.lang), note);
}

// Keys are plain ASCII identifiers, so Latin-1 conversion keeps them intact. The key must match
// the string the compute function reads with n() and checks with hasValues(), since nothing ties
// the two together at compile time.
CalculatorField numberField(const char* key, double min, double max, double step) {
    return CalculatorField::numberInput(QString::fromLatin1(key), min, max, step);
}

// ---- homa_ir ----------------------------------------------------------------------------------

CalculatorResult homaIncomplete(const CalcValues&, const ComputeContext& c) {
    // Reached in two ways: computeHomaIr calls it when an input is absent, and the definition
    // registers it as the second function of the compute pair. The values parameter is unnamed
    // because the text does not depend on what was entered; it is there to match the signature
    // that ComputeFn expects.
    return missing(
        c,
        s(c,
          {.en = "Complete both fasting glucose and fasting insulin before interpreting HOMA-IR. "
                 "This "
                 "surrogate index does not diagnose insulin resistance on its own, and published "
                 "cutoffs vary across populations and assays.",
           .tr = "HOMA-IR'ı yorumlamadan önce açlık glukozu ve açlık insülininin ikisini de girin. "
                 "Bu "
                 "vekil indeks tek başına insülin direnci tanısı koydurmaz ve yayımlanmış eşik "
                 "değerler topluluklara ve ölçüm yöntemlerine göre değişir.",
           .de = "Geben Sie Nüchternglukose und Nüchterninsulin vollständig ein, bevor Sie den "
                 "HOMA-IR "
                 "interpretieren. Dieser Surrogatindex diagnostiziert für sich allein keine "
                 "Insulinresistenz, und veröffentlichte Grenzwerte unterscheiden sich je nach "
                 "Population und Assay."}));
}

// "HOMA-IR <value>" followed by the sentence of the value's band.
QString homaInterp(const ComputeContext& c, double homa) {
    // The number is formatted to two decimals like the main value, so the sentence and the
    // headline show the same figure.
    const QString head = QStringLiteral("HOMA-IR ") + fixed(homa, 2);
    // The bands repeat those of computeHomaIr: under 1, from 1 to under 2, and 2 or more. A limit
    // changed in one place has to be changed in the other, or the label and the sentence will
    // contradict each other.
    if (homa < 1) {
        return head + s(c, {.en = ". This is a lower fasting surrogate estimate, but it does not "
                                  "exclude insulin "
                                  "resistance by itself. Published cutoffs vary by population, "
                                  "age, and insulin "
                                  "assay.",
                            .tr = ". Bu daha düşük bir açlık vekil tahminidir, ancak tek başına "
                                  "insülin direncini "
                                  "dışlamaz. Yayımlanmış eşik değerler topluluğa, yaşa ve insülin "
                                  "ölçüm yöntemine "
                                  "göre değişir.",
                            .de = ". Dies ist ein niedrigerer Nüchtern-Surrogatwert, schließt eine "
                                  "Insulinresistenz "
                                  "für sich allein aber nicht aus. Veröffentlichte Grenzwerte "
                                  "unterscheiden sich "
                                  "nach Population, Alter und Insulin-Assay."});
    }
    // Values under 1 have already returned, so this covers 1 up to but not including 2. Exactly
    // 2.00 goes on to the last text.
    if (homa < 2) {
        return head +
               s(c,
                 {.en = ". This may fall within a commonly encountered range in some cohorts, but "
                        "there "
                        "is no universal normal/abnormal cutoff. Interpret it alongside clinical "
                        "context, body habitus, and the laboratory method.",
                  .tr = ". Bu değer bazı kohortlarda sık karşılaşılan bir aralıkta olabilir, ancak "
                        "evrensel bir normal/anormal eşik yoktur. Klinik bağlam, vücut yapısı ve "
                        "laboratuvar yöntemiyle birlikte yorumlayın.",
                  .de = ". Dies kann in manchen Kohorten in einem häufig beobachteten Bereich "
                        "liegen, es "
                        "gibt jedoch keinen allgemeingültigen Grenzwert zwischen normal und "
                        "auffällig. "
                        "Zusammen mit klinischem Kontext, Körperbau und Labormethode "
                        "interpretieren."});
    }
    return head +
           s(c,
             {.en = ". This is above many commonly cited research cutoffs, but HOMA-IR alone does "
                    "not "
                    "diagnose insulin resistance. Assay-specific reference intervals may be "
                    "required, "
                    "and treatment decisions should not be based on this number alone.",
              .tr = ". Bu değer sık atıf yapılan birçok araştırma eşiğinin üzerindedir, ancak "
                    "HOMA-IR "
                    "tek başına insülin direnci tanısı koydurmaz. Ölçüm yöntemine özgü referans "
                    "aralıkları gerekebilir ve tedavi kararları yalnızca bu sayıya "
                    "dayandırılmamalıdır.",
              .de = ". Dies liegt über vielen häufig zitierten Forschungsgrenzwerten, doch der "
                    "HOMA-IR "
                    "allein diagnostiziert keine Insulinresistenz. Assay-spezifische "
                    "Referenzintervalle "
                    "können erforderlich sein, und Therapieentscheidungen sollten nicht allein auf "
                    "diesem Wert beruhen."});
}

// Computes fasting glucose times fasting insulin over 22.5, then chooses label and severity from
// the result. Glucose 90 and insulin 5 give 90 / 18 = 5, then 5 × 5 / 22.5 = 1.11, which is the
// intermediate band. Glucose 100 and insulin 10 give 2.47, the higher band.
CalculatorResult computeHomaIr(const CalcValues& values, const ComputeContext& c) {
    // The check has to come before the arithmetic: an absent entry that reads as 0 would give an
    // index of 0 and be labelled as a lower HOMA-IR.
    if (!hasValues(values, {"glucose", "insulin"})) {
        return homaIncomplete(values, c);
    }
    // Glucose in mg/dL converted to mmol/L.
    const double homa = finite((n(values, "glucose") / 18.0) * n(values, "insulin") / 22.5);
    QString label;
    // Declared without a value, so each of the three branches below must set it together with the
    // label.
    SevClass sev;
    // The unrounded index decides the band, not the printed text. Glucose 101 and insulin 4 give
    // 0.9975, which prints as 1.00 but still takes the lower label, and homaInterp, given the same
    // unrounded number, agrees.
    if (homa < 1) {
        label =
            s(c, {.en = "Lower HOMA-IR", .tr = "Daha Düşük HOMA-IR", .de = "Niedrigerer HOMA-IR"});
        sev = SevClass::low;
    } else if (homa >= 2) {
        label =
            s(c, {.en = "Higher HOMA-IR", .tr = "Daha Yüksek HOMA-IR", .de = "Höherer HOMA-IR"});
        sev = SevClass::mod;
    } else {
        // What remains is 1 up to but not including 2. Both limits are tested before this point,
        // so the intermediate case needs no condition of its own.
        label = s(
            c,
            {.en = "Intermediate HOMA-IR", .tr = "Orta Aralık HOMA-IR", .de = "Mittlerer HOMA-IR"});
        sev = SevClass::info;
    }
    // The unit is an empty string because the index is shown without one. The unrounded value goes
    // to homaInterp so that it lands in the same band as the label.
    return {fixed(homa, 2), QString(), label, sev, homaInterp(c, homa)};
}

// ---- hba1c ------------------------------------------------------------------------------------

CalculatorResult hba1cIncomplete(const CalcValues&, const ComputeContext& c) {
    // One note serves both conversion directions, because the mode itself may be what is absent
    // and the direction is then unknown.
    return missing(
        c,
        s(c,
          {.en = "Complete the mode and value before interpreting HbA1c/eAG. This conversion is "
                 "not a "
                 "substitute for a single glucose reading, and it can be misleading when anemia, "
                 "hemoglobinopathies, chronic kidney disease, transfusion, or pregnancy affect "
                 "HbA1c.",
           .tr =
               "HbA1c/eAG'yi yorumlamadan önce yöntemi ve değeri girin. Bu dönüşüm tek bir glukoz "
               "ölçümünün yerini tutmaz ve anemi, hemoglobinopatiler, kronik böbrek hastalığı, "
               "transfüzyon veya gebelik HbA1c'yi etkilediğinde yanıltıcı olabilir.",
           .de = "Geben Sie Modus und Wert vollständig ein, bevor Sie HbA1c/eAG interpretieren. "
                 "Diese "
                 "Umrechnung ersetzt keinen einzelnen Glukosewert und kann irreführend sein, wenn "
                 "Anämie, Hämoglobinopathien, chronische Nierenkrankheit, Transfusion oder "
                 "Schwangerschaft das HbA1c beeinflussen."}));
}

// The estimated average glucose as a whole number of mg/dL. 28.7 × HbA1c − 46.7 is worked out in
// tenths, so the ties of the ADAG table round as published (6% is 125.5, shown 126). A glucose
// that is not a finite number raises past the compute's non-finite rule, so the screen shows its
// invalid-input notice.
std::int64_t estimatedAverageGlucose(double hba1c) {
    // Working in tenths keeps 6 % exact: 287 × 6 − 467 = 1255, divided by 10 is 125.5. With 28.7
    // and 46.7 as binary fractions the product could fall just under the tie and round down to
    // 125.
    try {
        // Below an HbA1c of about 1.6 % the line gives a glucose under zero: not a result.
        return number_text::roundToInteger(
            calc_result::nonNegative((287.0 * hba1c - 467.0) / 10.0));
    } catch (const number_text::NonFiniteNumberError& error) {
        // The exception changes type here, keeping the original message behind a prefix that names
        // the quantity. The catch is limited to NonFiniteNumberError, so an unrelated exception
        // raised inside the try passes through unchanged.
        throw std::invalid_argument(std::string("estimated average glucose: ") + error.what());
    }
}

// Converts in either direction along one straight line, glucose = 28.7 × HbA1c − 46.7. The single
// entry "value" is an HbA1c percentage or a mean glucose in mg/dL depending on "mode", so the mode
// must be settled before the number is used.
CalculatorResult computeHba1c(const CalcValues& values, const ComputeContext& c) {
    if (!hasValues(values, {"mode", "value"})) {
        return hba1cIncomplete(values, c);
    }
    const double value = n(values, "value");
    // The comparison is against the option key from the select field, not its translated label, so
    // it works the same in each language. Any other mode falls through to the glucose-to-HbA1c
    // half below; a third option would need its own branch.
    if (values.value(QStringLiteral("mode")).textForm() == QLatin1String("hba1c_to_glucose")) {
        // The estimate is turned into text once and reused for the headline and the sentence, so
        // the two cannot differ. An HbA1c of 5 gives (1435 − 467) / 10 = 96.8, shown as 97.
        const QString eag = number_text::plainInteger(estimatedAverageGlucose(value));
        // One decimal for display; the conversion above used the value as entered. An entry with
        // more decimals may therefore look slightly different in the sentence from the number that
        // was converted.
        const QString a1c = fixed(value, 1);
        const QString caution = s(
            c,
            {.en = "This ADAG relationship reflects approximate mean glycemia over the prior 3 "
                   "months; it "
                   "may be unreliable with anemia, hemoglobinopathies, chronic kidney disease, "
                   "transfusion, pregnancy, or altered red-cell turnover.",
             .tr =
                 "Bu ADAG ilişkisi önceki 3 aydaki yaklaşık ortalama glisemiyi yansıtır; anemi, "
                 "hemoglobinopatiler, kronik böbrek hastalığı, transfüzyon, gebelik veya değişmiş "
                 "eritrosit döngüsünde güvenilir olmayabilir.",
             .de = "Diese ADAG-Beziehung spiegelt die ungefähre mittlere Glykämie der "
                   "vorangegangenen 3 "
                   "Monate wider; bei Anämie, Hämoglobinopathien, chronischer Nierenkrankheit, "
                   "Transfusion, Schwangerschaft oder verändertem Erythrozytenumsatz kann sie "
                   "unzuverlässig sein."});
        // In each template %1 is the HbA1c and %2 the glucose, and the percent sign after %1 is
        // literal text. A translation may reorder the markers in its sentence but must keep their
        // meaning, because one arg call below fills all three.
        const QString head =
            c.lang == QLatin1String("tr")
                ? QStringLiteral("HbA1c %1% için tahmini ortalama glukoz: %2 mg/dL. ")
            : c.lang == QLatin1String("de")
                ? QStringLiteral("Geschätzte mittlere Glukose für HbA1c %1%: %2 mg/dL. ")
                : QStringLiteral("Estimated average glucose for HbA1c %1%: %2 mg/dL. ");
        // Both numbers go in through a single two-argument arg call, which replaces the markers in
        // one pass. The caution is appended afterwards, so its text is not searched for markers.
        return {
            eag, QStringLiteral("mg/dL"),
            s(c, {.en = "ADAG eAG Estimate", .tr = "ADAG eAG Tahmini", .de = "ADAG-eAG-Schätzung"}),
            SevClass::info, head.arg(a1c, eag) + caution};
    }
    // The same line solved for HbA1c: a mean glucose of 154 gives (154 + 46.7) / 28.7 = 6.99,
    // shown as 7.0. If the coefficients change, the tenths in estimatedAverageGlucose (287 and
    // 467) must change with them, or converting there and back will no longer agree.
    const QString a1c = fixed((value + 46.7) / 28.7, 1);
    // Rounded for the sentence alone. The HbA1c above comes from the unrounded entry, so 154.4 is
    // shown as 154 although 154.4 was converted.
    const QString glucose = fixed(value, 0);
    const QString caution = s(
        c,
        {.en = "Do not use this as the HbA1c equivalent of a single capillary or serum glucose "
               "value; "
               "it only approximates HbA1c from mean glucose derived from multiple readings, SMBG, "
               "or "
               "CGM.",
         .tr = "Bunu tek bir kapiller veya serum glukoz değerinin HbA1c karşılığı olarak "
               "kullanmayın; "
               "yalnızca çoklu ölçümler, SMBG veya CGM'den elde edilen ortalama glukozdan HbA1c'yi "
               "yaklaşık olarak tahmin eder.",
         .de = "Verwenden Sie dies nicht als HbA1c-Äquivalent eines einzelnen kapillären oder "
               "Serum-Glukosewerts; es nähert das HbA1c nur aus der mittleren Glukose mehrerer "
               "Messungen, der Blutzuckerselbstmessung (SMBG) oder CGM an."});
    // The marker order is the reverse of the other direction: here %1 is the glucose and %2 the
    // resulting HbA1c, matching the arg call below.
    const QString head =
        c.lang == QLatin1String("tr")
            ? QStringLiteral("Ortalama glukoz %1 mg/dL ise tahmini HbA1c %2% olur. ")
        : c.lang == QLatin1String("de")
            ? QStringLiteral("Bei einer mittleren Glukose von %1 mg/dL beträgt das geschätzte "
                             "HbA1c %2%. ")
            : QStringLiteral("If mean glucose is %1 mg/dL, the estimated HbA1c is %2%. ");
    // Severity stays at info in both directions, because a unit conversion makes no judgement
    // about the level itself.
    return {a1c, QStringLiteral("%"),
            s(c, {.en = "Estimated HbA1c from Mean Glucose",
                  .tr = "Ortalama Glukozdan Tahmini HbA1c",
                  .de = "Geschätztes HbA1c aus mittlerer Glukose"}),
            SevClass::info, head.arg(glucose, a1c) + caution};
}

// ---- insulin_bsa ------------------------------------------------------------------------------

CalculatorResult insulinBsaIncomplete(const CalcValues&, const ComputeContext& c) {
    // All three inputs are named because each is needed: weight and height for the surface area,
    // glucose for the correction part.
    return missing(
        c,
        s(c, {.en = "Weight, height, and glucose must be completed before any BSA-based insulin "
                    "estimate "
                    "is shown. This tool is not a universally guideline-validated starting insulin "
                    "regimen.",
              .tr = "VYA'ya dayalı bir insülin tahmini gösterilmeden önce kilo, boy ve glukoz "
                    "girilmelidir. Bu araç, kılavuzlarca evrensel olarak doğrulanmış bir başlangıç "
                    "insülin rejimi değildir.",
              .de = "Gewicht, Größe und Glukose müssen vollständig eingegeben sein, bevor eine "
                    "KOF-basierte "
                    "Insulinschätzung angezeigt wird. Dieses Werkzeug ist kein allgemein "
                    "leitlinienvalidiertes Insulin-Startschema."}));
}

// Adds a basal rate proportional to body surface area to a correction rate that starts above a
// glucose of 150. At 180 cm, 80 kg and glucose 250, the area is √(180 × 80 / 3600) = 2.00 m²,
// basal is 3.0, correction is 100 / 50 = 2.0 and the total is 5.0 per hour.
CalculatorResult computeInsulinBsa(const CalcValues& values, const ComputeContext& c) {
    // An absent weight or height that read as 0 would make the area and the basal rate 0, leaving
    // a figure that looks complete, so the function returns before any arithmetic.
    if (!hasValues(values, {"weight", "height", "glucose"})) {
        return insulinBsaIncomplete(values, c);
    }
    const double glucose = n(values, "glucose");
    // Mosteller, height in cm and weight in kg.
    const double bsa = finite(std::sqrt(n(values, "height") * n(values, "weight") / 3600.0));
    // The area has already passed the finite check, so this product needs none of its own. The
    // rate is 1.5 units per hour for each square metre.
    const double basal = 1.5 * bsa;
    // Each 50 mg/dL above 150 adds one unit per hour. At exactly 150 the formula would give 0
    // anyway, so there is no jump at the limit; the condition keeps lower readings from producing
    // a negative correction that would eat into the basal rate.
    const double correction = glucose > 150 ? finite((glucose - 150.0) / 50.0) : 0.0;
    // Summed from the unrounded parts, so the printed parts need not add up to the printed total.
    // At 170 cm, 70 kg and glucose 212, basal 2.727 and correction 1.24 print as 2.7 and 1.2,
    // while the total 3.967 prints as 4.0.
    const double total = basal + correction;
    // The three rates are rounded separately for the text.
    const QString bsaText = fixed(bsa, 2);
    const QString basalText = fixed(basal, 1);
    const QString correctionText = fixed(correction, 1);
    const QString totalText = fixed(total, 1);
    // Each template must carry the markers %1 to %4 in the same roles: area, basal, correction,
    // total. The one arg call at the end fills whichever template was chosen.
    QString note;
    if (c.lang == QLatin1String("tr")) {
        note = QStringLiteral("VYA: %1 m². Formül çıktısı: bazal %2 Ü/saat + düzeltme %3 Ü/saat = "
                              "%4 Ü/saat. Bu kaba, protokolden türetilmiş bir tahmindir; evrensel "
                              "bir ADA/Endocrine Society başlangıç insülin rejimi değildir. "
                              "DKA/HHS, yoğun bakım, tip 1 diyabet, gebelik, pediatri, insülin "
                              "pompaları veya hızla değişen insülin gereksinimlerinde tek başına "
                              "kullanmayın.");
    } else if (c.lang == QLatin1String("de")) {
        note = QStringLiteral("KOF: %1 m². Formelausgabe: basal %2 E/Std + Korrektur %3 E/Std = "
                              "%4 E/Std. Dies ist eine grobe, aus einem Protokoll abgeleitete "
                              "Schätzung und kein allgemeingültiges Insulin-Startschema nach "
                              "ADA/Endocrine Society. Nicht allein verwenden bei DKA/HHS, "
                              "Intensivbehandlung, Typ-1-Diabetes, Schwangerschaft, Pädiatrie, "
                              "Insulinpumpen oder sich rasch änderndem Insulinbedarf.");
    } else {
        note = QStringLiteral("BSA: %1 m². Formula output: basal %2 U/hr + correction %3 U/hr = "
                              "%4 U/hr. This is a rough protocol-derived estimate, not a universal "
                              "ADA/Endocrine Society starting insulin regimen. Do not use it alone "
                              "for DKA/HHS, ICU care, type 1 diabetes, pregnancy, pediatrics, "
                              "insulin pumps, or rapidly changing insulin requirements.");
    }
    // The headline reuses totalText, the same string that fills %4 in the note. Severity is fixed
    // at mod whatever the rate, so the colour class does not grade the dose.
    return {totalText, s(c, {.en = "U/hr", .tr = "Ü/saat", .de = "E/Std"}),
            s(c, {.en = "Protocol-Derived Estimate",
                  .tr = "Protokol-Türevli Tahmin",
                  .de = "Protokollabgeleitete Schätzung"}),
            SevClass::mod, note.arg(bsaText, basalText, correctionText, totalText)};
}

// ---- definitions ------------------------------------------------------------------------------

CalculatorPtr endocrine(const char* id, const char* icon, QList<CalculatorField> fields,
                        ComputeFn compute, ComputeFn incomplete, QStringList keywords) {
    // Fills in what the three calculators share: category, icon colour and the combinable flag.
    // The two functions have the same type, so swapping them would still compile; the computing
    // one comes first, the incomplete one second. Lists are taken by value and moved in, which
    // avoids a second copy.
    return makeCalculator({
        .id = QString::fromLatin1(id),
        .category = QStringLiteral("endocrine"),
        .icon = QString::fromLatin1(icon),
        .iconColor = 0xFFD69E2E,
        .combinable = true,
        .fields = std::move(fields),
        .compute = {compute, incomplete},
        .keywords = std::move(keywords),
    });
}

// Ties each id to its fields, functions and search words. The ranges use the units the formulas
// expect: glucose in mg/dL, height in cm, weight in kg. The "value" field of hba1c spans 1 to 1000
// because the same box takes a percentage or a glucose, so its limits cannot tell whether the
// number suits the chosen mode. Keywords mix Turkish, English and German so that a search in any
// of these can match.
CalculatorList buildEndocrineCalculators() {
    return {
        endocrine("homa_ir", "edit_note",
                  {numberField("glucose", 50, 600, 1), numberField("insulin", 0.1, 500, 0.1)},
                  computeHomaIr, homaIncomplete,
                  {"insülin direnci", "insulin resistance", "diyabet", "diabetes", "HOMA",
                   "diyabet tarama", "Insulinresistenz"}),
        endocrine("hba1c", "crop_square_outlined",
                  {CalculatorField::selectInput(QStringLiteral("mode"),
                                                {"hba1c_to_glucose", "glucose_to_hba1c"}),
                   numberField("value", 1, 1000, 0.1)},
                  computeHba1c, hba1cIncomplete,
                  {"şekerli hemoglobin", "diyabet kontrolü", "kan şekeri dönüşüm", "glycemic",
                   "HbA1c", "şeker dönüşüm", "Glykohämoglobin", "HbA1c Umrechnung"}),
        endocrine("insulin_bsa", "favorite_border",
                  {numberField("weight", 1, 500, 0.1), numberField("height", 50, 250, 0.1),
                   numberField("glucose", 50, 1000, 1)},
                  computeInsulinBsa, insulinBsaIncomplete,
                  {"insülin dozu", "insulin dosing", "diyabet", "BSA insülin",
                   "insülin doz hesaplama", "Insulindosierung"}),
    };
}

} // namespace

const CalculatorList& endocrineCalculators() {
    // Built on the first call and kept until the program ends, so callers may hold the returned
    // reference. Initialising a local static is thread-safe in C++, and it avoids depending on the
    // construction order of globals in other translation units.
    static const CalculatorList list = buildEndocrineCalculators();
    return list;
}
