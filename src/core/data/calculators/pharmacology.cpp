// Dosing helpers: vasoactive, ped_resuscitation, steroid, opioid, vanco, aminoglycoside.
//
// Result texts are written here in three languages and chosen German for "de", English for
// "en" and Turkish for any other code; field and option labels come from the translation
// tables. A missing number reads as 0, and every guard asks for numbers above 0; the renal dose
// estimates also ask for the sex and the drug, which they never assume.

#include "core/data/calculators/calculator_lists.h"
#include "core/models/calc_values.h"
#include "core/text/number_text.h"
#include "core/text/text_rules.h"
#include "core/text/texts.h"

#include <QMap>

#include <algorithm>
#include <cstdint>
#include <optional>

namespace {

using calc_result::finite;
using calc_result::fixed;
using calc_values::n;
using number_text::plainInteger;
using number_text::plainNumber;
using number_text::roundToInteger;

// Unknown language codes end in Turkish here. The inline chains for vasoactive, vanco and
// aminoglycoside notes test "de", then "en", then fall through to Turkish, so they agree with this
// choice.
QString s(const ComputeContext& context, const Texts& texts) {
    return texts.in(context.lang, Texts::Fallback::turkish);
}

// The choice of the pediatric dose block: Turkish for "tr", German for "de", English otherwise.
QString sEnglishFallback(const ComputeContext& context, const Texts& texts) {
    // Also picks the title above that block, so title and block fall back to the same language for
    // an unknown code.
    return texts.in(context.lang);
}

// A select value as stored ("prednisone"), the empty text when nothing is picked.
QString choice(const CalcValues& values, const char* key) {
    return values.value(QString::fromLatin1(key)).textForm();
}

// Everything except "female" gives false, including an empty choice, which would silently select
// the male formulas. The renal calculators therefore test chosen(values, "sex") before they get
// here.
bool isFemale(const CalcValues& values) {
    return choice(values, "sex") == QLatin1String("female");
}

// Ideal body weight in kg (Devine), never below 30.
double ibwKg(bool female, double heightCm) {
    // Height is converted to inches and counted from 60. A man of 170 cm gives 66.93 in, so 50 +
    // 2.3 * 6.93 = 65.9 kg; a woman of the same height gives 61.4 kg. At 100 cm the female formula
    // falls to about -2, and the floor of 30 keeps the obesity comparisons meaningful.
    const double ibw = (female ? 45.5 : 50.0) + 2.3 * (heightCm / 2.54 - 60.0);
    return ibw < 30.0 ? 30.0 : ibw;
}

// Cockcroft-Gault creatinine clearance in mL/min.
double cockcroftGault(const CalcValues& values) {
    // Creatinine is a divisor, so callers must have passed renalInputsPresent first. Age 60,
    // weight 72 kg and creatinine 1.0 give 80 * 72 / 72 = 80 mL/min. The form stops age at 110,
    // which keeps 140 - age at 30 or more for values entered there.
    const double clearance =
        finite((140.0 - n(values, "age")) * n(values, "weight") / (72.0 * n(values, "creatinine")));
    // The female factor is applied to the finished quotient: the 80 mL/min of the same numbers
    // becomes 68. The entered body weight is used as it is, with no adjustment for obesity.
    return calc_result::nonNegative(isFemale(values) ? clearance * 0.85 : clearance);
}

// The leading space is part of the text, so callers append it directly to the number.
QString clearanceUnit(const ComputeContext& c) {
    return c.lang == QLatin1String("tr") ? QStringLiteral(" mL/dk") : QStringLiteral(" mL/min");
}

// The route for guards that explain what is missing. silentGuard builds its result itself because
// both of its texts stay empty.
CalculatorResult withTexts(const QString& label, const QString& interpretation) {
    return calc_result::missingInput(label, interpretation);
}

// The silent guard: "—" and no text.
CalculatorResult silentGuard(const CalcValues&, const ComputeContext&) {
    // Registered as the incomplete function of opioid, vanco and aminoglycoside, and returned by
    // their compute functions too, so both routes show the same empty result.
    return {calc_result::missingValue, QString(), QString(), SevClass::info, QString()};
}

// Shared by the guards that wait for more than one input. The pediatric calculator has a singular
// wording of its own because it waits for the weight alone.
QString completeInputsLabel(const ComputeContext& c) {
    return s(c, {.en = "Complete Required Inputs",
                 .tr = "Gerekli Verileri Tamamlayın",
                 .de = "Pflichtangaben ergänzen"});
}

// The limits given here belong to the form. The compute functions check only that a number is
// above 0, so a value beyond a field's maximum that arrives another way is still calculated.
CalculatorField numberField(const char* key, double min, double max, double step) {
    return CalculatorField::numberInput(QString::fromLatin1(key), min, max, step);
}

// The options are the stored values which the code later compares or looks up as text, so their
// spelling is part of the calculation.
CalculatorField selectField(const char* key, QList<CalcValue> options) {
    return CalculatorField::selectInput(QString::fromLatin1(key), std::move(options));
}

// ---- vasoactive -----------------------------------------------------------------------------

CalculatorResult vasoactiveIncomplete(const CalcValues&, const ComputeContext& c) {
    // Reached from computeVasoactive as well as from the registry entry, so the message stays the
    // same whichever of the two detects the gap.
    return withTexts(
        completeInputsLabel(c),
        s(c,
          {.en =
               "Enter weight, target dose, and stock concentration before calculating the pump "
               "rate. "
               "This tool performs dose-to-rate conversion only; it does not choose the drug, MAP "
               "target, access route, or maximum dose.",
           .tr =
               "Pompa hızını hesaplamadan önce kilo, hedef doz ve stok konsantrasyonunu girin. Bu "
               "araç yalnızca dozu hıza çevirir; ilacı, OAB hedefini, damar yolunu veya maksimum "
               "dozu "
               "seçmez.",
           .de = "Gewicht, Zieldosis und Konzentration der Stammlösung eingeben, bevor die "
                 "Pumpenrate berechnet wird. Dieses Hilfsmittel rechnet nur die Dosis in eine Rate "
                 "um; "
                 "es wählt weder das Medikament noch das MAP-Ziel, den Zugangsweg oder die "
                 "Höchstdosis."}));
}

CalculatorResult computeVasoactive(const CalcValues& values, const ComputeContext& c) {
    const double weight = n(values, "weight");
    const double dose = n(values, "dose");
    const double concentration = n(values, "concentration");
    // Written as a negated "all above 0" rather than as "any at or below 0", because a NaN fails
    // every comparison and is then rejected too. It also keeps a zero concentration out of the
    // division.
    if (!(weight > 0 && dose > 0 && concentration > 0)) {
        return vasoactiveIncomplete(values, c);
    }
    // mcg/kg/min times kg times 60 gives mcg per hour, the 1000 turns that into mg, and the
    // concentration in mg/mL turns it into mL per hour. For 70 kg, 0.1 mcg/kg/min and 0.1 mg/mL:
    // 70 * 0.1 * 60 = 420, divided by 100, is 4.2 mL/h.
    const double rate = finite(weight * dose * 60.0 / (1000.0 * concentration));
    // One rounded string serves both the headline and the note, so the two cannot show different
    // rates. Dose and concentration are repeated in the note so the user can check what was
    // entered.
    const QString r = fixed(rate, 1);
    const QString d = plainNumber(finite(dose));
    const QString k = plainNumber(finite(concentration));
    QString note;
    // The note is assembled separately for each language because the numbers sit between phrases
    // and the units differ, for example mcg/kg/dk and mL/saat in Turkish. A change to one branch
    // has to be carried into the other two.
    if (c.lang == QLatin1String("de")) {
        note = QStringLiteral("Dosis: ") + d + QStringLiteral(" mcg/kg/min\nKonzentration: ") + k +
               QStringLiteral(" mg/mL\nRate: ") + r +
               QStringLiteral(
                   " mL/h\n\nDies ist nur eine Hilfe zur Umrechnung der Dosis in eine Rate. "
                   "Prüfen, ob für das gewählte Medikament bzw. Protokoll das tatsächliche, das "
                   "Dosierungs- oder das Idealgewicht gilt, und die lokale "
                   "Standardkonzentration, die Medikamentenbibliothek der Smart-Pumpe, die "
                   "Regeln für peripheren/zentralen Zugang und das hämodynamische Ziel "
                   "beachten.");
    } else if (c.lang == QLatin1String("en")) {
        note = QStringLiteral("Dose: ") + d + QStringLiteral(" mcg/kg/min\nConcentration: ") + k +
               QStringLiteral(" mg/mL\nRate: ") + r +
               QStringLiteral(
                   " mL/hr\n\nThis is a dose-to-rate conversion helper only. Verify whether the "
                   "selected drug/protocol should use actual, dosing, or ideal body weight, "
                   "together with the local standard concentration, smart-pump library, "
                   "peripheral/central access policy, and hemodynamic target.");
    } else {
        note = QStringLiteral("Doz: ") + d + QStringLiteral(" mcg/kg/dk\nKonsantrasyon: ") + k +
               QStringLiteral(" mg/mL\nHız: ") + r +
               QStringLiteral(
                   " mL/saat\n\nBu yalnızca dozu hıza çeviren bir yardımcıdır. Seçilen "
                   "ilaç/protokol için gerçek, doz hesaplama veya ideal vücut ağırlığından "
                   "hangisinin kullanılacağını; yerel standart konsantrasyonu, akıllı pompa "
                   "kütüphanesini, periferik/santral damar yolu politikasını ve hemodinamik "
                   "hedefi birlikte doğrulayın.");
    }
    // The unit beside the headline number is the same in all languages; the translated units
    // appear in the note.
    return {r, QStringLiteral("mL/hr"),
            s(c, {.en = "Infusion Rate", .tr = "İnfüzyon Hızı", .de = "Infusionsrate"}),
            SevClass::info, note};
}

// ---- ped_resuscitation ----------------------------------------------------------------------

CalculatorResult pedResuscitationIncomplete(const CalcValues&, const ComputeContext& c) {
    // This calculator has a single field, so the label is singular and the text is about obtaining
    // a weight.
    return withTexts(
        s(c, {.en = "Complete Required Input",
              .tr = "Gerekli Veriyi Tamamlayın",
              .de = "Pflichtangabe ergänzen"}),
        s(c,
          {.en =
               "Enter the actual or best-estimated child weight. If weight is unknown in an "
               "emergency, prefer a validated length-based tape or institutional emergency dosing "
               "aid; do not derive pediatric resuscitation doses from missing data.",
           .tr = "Çocuğun gerçek veya en iyi tahmin edilen kilosunu girin. Acil durumda kilo "
                 "bilinmiyorsa doğrulanmış boya dayalı bir şerit veya kurumsal acil doz aracını "
                 "tercih "
                 "edin; pediatrik resüsitasyon dozlarını eksik verilerden türetmeyin.",
           .de =
               "Das tatsächliche oder bestmöglich geschätzte Gewicht des Kindes eingeben. Ist das "
               "Gewicht im Notfall unbekannt, ein validiertes längenbasiertes Maßband oder eine "
               "klinikinterne Notfall-Dosierhilfe bevorzugen; pädiatrische Reanimationsdosen nicht "
               "aus fehlenden Angaben ableiten."}));
}

// The epinephrine limit is passed above 100 kg and the amiodarone limit above 60 kg. The form ends
// at 50 kg, so the caps take effect for weights that arrive by another way.
constexpr double epinephrineMaxMg = 1.0;
constexpr double amiodaroneMaxMg = 300.0;

// Uncuffed tracheal tube size by weight: the last matching step wins.
double uncuffedTubeSize(double weight) {
    // The start value holds up to and including 5 kg, since the comparisons below are strict.
    double size = 3.5;
    const struct {
        double above;
        double size;
    } steps[] = {{5, 4.0}, {10, 4.5}, {14, 5.0}, {18, 5.5}, {22, 6.0}, {30, 6.5}};
    // There is no early exit, so the table has to stay in ascending order or a smaller size would
    // overwrite a larger one. At 20 kg the steps for 5, 10, 14 and 18 match and 5.5 remains; at
    // exactly 10 kg the size is still 4.0.
    for (const auto& step : steps) {
        if (weight > step.above) {
            size = step.size;
        }
    }
    return size;
}

CalculatorResult computePedResuscitation(const CalcValues& values, const ComputeContext& c) {
    const double w = n(values, "weight");
    // The negated comparison also turns away a NaN weight, so no dose text is built from it.
    if (!(w > 0)) {
        return pedResuscitationIncomplete(values, c);
    }
    const double tube = uncuffedTubeSize(w);
    // A dose shown beside its maximum never exceeds it: epinephrine stops at 1 mg, the
    // amiodarone bolus at the single-dose maximum of 300 mg, and the text says so.
    const bool epiCapped = 0.01 * w > epinephrineMaxMg;
    // The comparison is strict, so at exactly 60 kg the full 300 mg is shown without the remark
    // that it was capped. The flag chooses both the number and the wording, which keeps the two in
    // agreement.
    const bool amioCapped = 5 * w > amiodaroneMaxMg;
    // Two decimals are needed because the dose is a hundredth of the weight: 7 kg gives 0.07 mg,
    // which one decimal would turn into 0.1. A child of 20 kg gets 0.20 mg.
    const QString epi = fixed(epiCapped ? epinephrineMaxMg : 0.01 * w, 2);
    // Shock energies per kilogram: 20 kg gives 40 J, then 80 J, with an upper limit of 200 J. They
    // are not capped in code; the text adds "or adult dose" to the upper limit instead.
    const QString shock1 = fixed(2 * w, 0);
    const QString shock2 = fixed(4 * w, 0);
    const QString shockMax = fixed(10 * w, 0);
    // Follows the same pattern as epinephrine, at 5 mg per kg: 20 kg gives 100.0 mg.
    const QString amio = fixed(amioCapped ? amiodaroneMaxMg : 5 * w, 1);
    // The dose is 1 mg per kg, so the weight itself is the number of milligrams.
    const QString lido = fixed(w, 1);
    // The fluid range is 10 to 20 mL per kg, so 20 kg gives 200–400 mL. The lower end has the same
    // factor as the shock limit but a separate variable, since the two are unrelated quantities.
    const QString fluidLow = fixed(10 * w, 0);
    const QString fluidHigh = fixed(20 * w, 0);
    const QString uncuffed = fixed(tube, 1);
    // The cuffed size is half a step below the uncuffed one: 5.5 becomes 5.0, and the smallest
    // result is 3.0.
    const QString cuffed = fixed(tube - 0.5, 1);

    QString block;
    // This chain tests "tr" and "de" and leaves English as the fallback, unlike the chains
    // elsewhere in these calculators. The second shock energy is inserted twice because it is also
    // the minimum for later shocks.
    if (c.lang == QLatin1String("tr")) {
        block =
            QStringLiteral("- **Epinefrin (Kardiyak arrest, 0.1 mg/mL):** ") + epi +
            (epiCapped ? QStringLiteral(" mg İV/İO (maks 1 mg, maksimum doza sınırlandı)\n")
                       : QStringLiteral(" mg İV/İO (maks 1 mg)\n")) +
            QStringLiteral("- **Defibrilasyon:** 1. Şok ") + shock1 +
            QStringLiteral(" J | 2. Şok ") + shock2 + QStringLiteral(" J | Sonraki şoklar en az ") +
            shock2 + QStringLiteral(" J (maks ") + shockMax +
            QStringLiteral(" J veya erişkin doz)\n") + QStringLiteral("- **Amiodaron:** ") + amio +
            (amioCapped
                 ? QStringLiteral(" mg İV/İO bolus (maks 300 mg, maksimum doza "
                                  "sınırlandı; gerekirse tekrarlanan dozlar için tam PALS "
                                  "algoritmasını izle)\n")
                 : QStringLiteral(" mg İV/İO bolus (gerekirse tekrarlanan dozlar için tam PALS "
                                  "algoritmasını izle)\n")) +
            QStringLiteral("- **Lidokain (alternatif):** ") + lido + QStringLiteral(" mg İV/İO\n") +
            QStringLiteral("- **İzotonik sıvı bolusu (endikasyon varsa):** ") + fluidLow +
            QStringLiteral("–") + fluidHigh + QStringLiteral(" mL İV/İO\n") +
            QStringLiteral("- **Yaklaşık ET tüp boyutu:** ") + uncuffed +
            QStringLiteral(" (kafsız) / ") + cuffed + QStringLiteral(" (kaflı)\n") +
            QStringLiteral(
                "\nBu, seçilmiş kiloya dayalı bir acil doz yardımcısıdır; Broselow/PALS'ın "
                "tam yerini tutmaz. Kilo bilinmiyorsa boya dayalı şeridi tercih edin. ET tüp "
                "boyutu yalnızca yaklaşıktır ve klinik olarak doğrulanmalıdır. Sıvı bolusu "
                "herkese değil, endikasyona göre verilir; kardiyojenik şok olasılığında "
                "daha küçük/tekrarlanan boluslar kullanın ve yerel protokolleri izleyin.\n");
    } else if (c.lang == QLatin1String("de")) {
        // Carries the same dose lines in the same order as the Turkish branch. The numbers come
        // from the strings prepared above, so only the wording is specific to the language.
        block = QStringLiteral("- **Adrenalin (Herzstillstand, 0,1 mg/mL):** ") + epi +
                (epiCapped ? QStringLiteral(" mg IV/IO (max. 1 mg, auf die Höchstdosis begrenzt)\n")
                           : QStringLiteral(" mg IV/IO (max. 1 mg)\n")) +
                QStringLiteral("- **Defibrillation:** 1. Schock ") + shock1 +
                QStringLiteral(" J | 2. Schock ") + shock2 +
                QStringLiteral(" J | Folgeschocks mindestens ") + shock2 +
                QStringLiteral(" J (max. ") + shockMax +
                QStringLiteral(" J oder Erwachsenendosis)\n") +
                QStringLiteral("- **Amiodaron:** ") + amio +
                (amioCapped
                     ? QStringLiteral(" mg IV/IO Bolus (max. 300 mg, auf die Höchstdosis "
                                      "begrenzt; für Wiederholungsdosen dem vollständigen "
                                      "PALS-Algorithmus folgen)\n")
                     : QStringLiteral(" mg IV/IO Bolus (für Wiederholungsdosen dem vollständigen "
                                      "PALS-Algorithmus folgen)\n")) +
                QStringLiteral("- **Lidocain (Alternative):** ") + lido +
                QStringLiteral(" mg IV/IO\n") +
                QStringLiteral("- **Isotoner Flüssigkeitsbolus (wenn indiziert):** ") + fluidLow +
                QStringLiteral("–") + fluidHigh + QStringLiteral(" mL IV/IO\n") +
                QStringLiteral("- **Geschätzte ET-Tubusgröße:** ") + uncuffed +
                QStringLiteral(" (ungeblockt) / ") + cuffed + QStringLiteral(" (geblockt)\n") +
                QStringLiteral(
                    "\nDies ist eine Hilfe für ausgewählte gewichtsbasierte Notfalldosen und "
                    "kein vollständiger Ersatz für Broselow/PALS. Ist das Gewicht unbekannt, ein "
                    "längenbasiertes Maßband bevorzugen. Die ET-Tubusgröße ist nur ein "
                    "Näherungswert und muss klinisch bestätigt werden. Ein Flüssigkeitsbolus "
                    "hängt von der Indikation ab und ist nicht generell angezeigt; bei "
                    "möglichem kardiogenem Schock kleinere/wiederholte Boli geben und lokale "
                    "Protokolle befolgen.\n");
    } else {
        // The fallback branch for English and for unknown codes. A dose line added or changed here
        // needs its counterpart in the other two branches.
        block = QStringLiteral("- **Epinephrine (Cardiac arrest, 0.1 mg/mL):** ") + epi +
                (epiCapped ? QStringLiteral(" mg IV/IO (max 1 mg, capped at the maximum dose)\n")
                           : QStringLiteral(" mg IV/IO (max 1 mg)\n")) +
                QStringLiteral("- **Defibrillation:** 1st shock ") + shock1 +
                QStringLiteral(" J | 2nd shock ") + shock2 +
                QStringLiteral(" J | Subsequent shocks at least ") + shock2 +
                QStringLiteral(" J (max ") + shockMax + QStringLiteral(" J or adult dose)\n") +
                QStringLiteral("- **Amiodarone:** ") + amio +
                (amioCapped
                     ? QStringLiteral(" mg IV/IO bolus (max 300 mg, capped at the maximum dose; "
                                      "follow the full PALS algorithm for repeat dosing)\n")
                     : QStringLiteral(" mg IV/IO bolus (follow the full PALS algorithm for repeat "
                                      "dosing)\n")) +
                QStringLiteral("- **Lidocaine (alternative):** ") + lido +
                QStringLiteral(" mg IV/IO\n") +
                QStringLiteral("- **Isotonic fluid bolus (when indicated):** ") + fluidLow +
                QStringLiteral("–") + fluidHigh + QStringLiteral(" mL IV/IO\n") +
                QStringLiteral("- **Approximate ET tube size:** ") + uncuffed +
                QStringLiteral(" (Uncuffed) / ") + cuffed + QStringLiteral(" (Cuffed)\n") +
                QStringLiteral(
                    "\nThis is a selected weight-based emergency-dose aid, not a full "
                    "Broselow/PALS replacement. If weight is unknown, prefer a length-based "
                    "tape. ET tube size is approximate only and must be clinically confirmed. "
                    "Fluid bolus is indication-dependent, not universal; use smaller/repeated "
                    "boluses when cardiogenic shock is possible and follow local protocols.\n");
    }
    // Includes 40 kg itself. The remark is appended after the language chain, so it follows the
    // block in each language without being repeated in the three branches.
    if (w >= 40) {
        block +=
            QStringLiteral("\n\n") +
            s(c,
              {.en = "Note: In larger children/adolescents, confirm adult maximum doses, pubertal "
                     "status, and local transition-to-adult resuscitation protocols.",
               .tr = "Not: Daha büyük çocuklarda/ergenlerde erişkin maksimum dozlarını, pubertal "
                     "durumu ve erişkin resüsitasyonuna geçişle ilgili yerel protokolleri "
                     "doğrulayın.",
               .de = "Hinweis: Bei größeren Kindern/Jugendlichen Erwachsenen-Höchstdosen, "
                     "Pubertätsstatus und lokale Protokolle für den Übergang zur "
                     "Erwachsenenreanimation prüfen."});
    }
    // The headline is a title instead of a number because the result is a list of doses. The
    // weight is repeated in the label so that a typing error can be noticed, and the severity is
    // critical at any weight.
    return {
        sEnglishFallback(c, {.en = "Selected Emergency Doses",
                             .tr = "Seçilmiş Acil Dozlar",
                             .de = "Ausgewählte Notfalldosen"}),
        QString(),
        s(c, {.en = "Entered weight: ", .tr = "Girilen kilo: ", .de = "Eingegebenes Gewicht: "}) +
            fixed(w, 1) + QStringLiteral(" kg"),
        SevClass::critical, block};
}

// ---- steroid --------------------------------------------------------------------------------

// Glucocorticoid-equivalent doses in mg; a name not listed counts as 1.
double steroidEquivalent(const QString& name) {
    // The entries are amounts of equal effect: 20 mg hydrocortisone stands for 5 mg prednisone or
    // 0.75 mg dexamethasone. The map is static and therefore filled once, on first use.
    static const QMap<QString, double> table = {
        {QStringLiteral("hydrocortisone"), 20},  {QStringLiteral("prednisone"), 5},
        {QStringLiteral("prednisolone"), 5},     {QStringLiteral("methylprednisolone"), 4},
        {QStringLiteral("dexamethasone"), 0.75}, {QStringLiteral("betamethasone"), 0.6},
    };
    // The table value is used as a divisor in computeSteroid, so the fallback has to be different
    // from 0.
    return table.value(name, 1.0);
}

CalculatorResult steroidIncomplete(const CalcValues&, const ComputeContext& c) {
    return withTexts(
        completeInputsLabel(c),
        s(c,
          {.en = "Select the source steroid, dose, and target steroid before converting "
                 "equivalence. Do "
                 "not derive a steroid conversion from missing data.",
           .tr = "Eşdeğerlik dönüşümü yapmadan önce kaynak steroidi, dozu ve hedef steroidi seçin. "
                 "Steroid dönüşümünü eksik verilerden türetmeyin.",
           .de =
               "Ausgangssteroid, Dosis und Zielsteroid auswählen, bevor die Äquivalenz umgerechnet "
               "wird. Eine Steroidumrechnung nicht aus fehlenden Angaben ableiten."}));
}

CalculatorResult computeSteroid(const CalcValues& values, const ComputeContext& c) {
    const QString source = choice(values, "steroid");
    const QString target = choice(values, "target");
    const double dose = n(values, "dose");
    // Both selections are tested as well as the dose, because an empty name would otherwise reach
    // the table lookup and be counted as 1. Source and target may be the same drug, which gives
    // back the entered dose.
    if (text_rules::isBlank(source) || text_rules::isBlank(target) || !(dose > 0)) {
        return steroidIncomplete(values, c);
    }
    // The conversion goes through a common unit. 40 mg prednisone is 40 / 5 = 8 units, and 8 *
    // 0.75 gives 6.00 mg dexamethasone. 16 mg methylprednisolone is 4 units, hence 80.00 mg
    // hydrocortisone and a prednisone equivalent of 20.0 mg.
    const double units = finite(dose / steroidEquivalent(source));
    const double targetDose = units * steroidEquivalent(target);
    // The 5.0 repeats the prednisone entry of the table and must change with it. It is worked out
    // from the units, so it does not depend on the chosen target.
    const double prednisone = units * 5.0;
    const QString targetText = fixed(targetDose, 2);
    // The first line shows the conversion with the drug names as they are stored, and the
    // translated caution follows after a blank line. The rounded target text is reused so that it
    // matches the headline.
    const QString note =
        plainNumber(dose) + QStringLiteral(" mg ") + source + QStringLiteral(" → ") + targetText +
        QStringLiteral(" mg ") + target + QStringLiteral("\n\n") +
        s(c,
          {.en = "This is systemic oral/IV glucocorticoid equivalence only; mineralocorticoid "
                 "effect, "
                 "biologic half-life, HPA-axis suppression, and taper planning must be considered "
                 "separately.",
           .tr = "Bu yalnızca sistemik oral/İV glukokortikoid eşdeğerliğidir; mineralokortikoid "
                 "etki, "
                 "biyolojik yarı ömür, HPA ekseni baskılanması ve doz azaltma planı ayrıca "
                 "değerlendirilmelidir.",
           .de = "Dies betrifft nur die systemische orale/intravenöse Glukokortikoid-Äquivalenz; "
                 "mineralokortikoide Wirkung, biologische Halbwertszeit, Suppression der "
                 "HPA-Achse und die Planung des Ausschleichens müssen gesondert berücksichtigt "
                 "werden."});
    // The target dose has two decimals because the most potent steroids in the table have
    // equivalents below 1 mg; the prednisone comparison in the label has one.
    return {targetText, QStringLiteral("mg"),
            s(c, {.en = "Prednisone equivalent: ",
                  .tr = "Prednizon eşdeğeri: ",
                  .de = "Prednisolon-Äquivalent: "}) +
                fixed(prednisone, 1) + QStringLiteral(" mg"),
            SevClass::info, note};
}

// ---- opioid ---------------------------------------------------------------------------------

// Oral morphine milligram equivalent per mg (fentanyl patch: per mcg/hour); unlisted: 1.
double mmeFactor(const QString& name) {
    // The patch entry is in a different unit from the others: it turns an hourly rate directly
    // into a daily equivalent, which is why computeOpioid must not multiply it by a number of
    // doses.
    static const QMap<QString, double> table = {
        {QStringLiteral("morphine"), 1.0},      {QStringLiteral("oxycodone"), 1.5},
        {QStringLiteral("hydrocodone"), 1.0},   {QStringLiteral("codeine"), 0.15},
        {QStringLiteral("fentanyl_mcg"), 2.4},  {QStringLiteral("tramadol"), 0.2},
        {QStringLiteral("hydromorphone"), 5.0},
    };
    return table.value(name, 1.0);
}

CalculatorResult computeOpioid(const CalcValues& values, const ComputeContext& c) {
    const QString opioid = choice(values, "opioid");
    const double dose = n(values, "dose");
    const double frequency = n(values, "frequency");
    // Rejects an empty choice before the factor lookup, where an unlisted name would count like
    // oral morphine. The result is the silent one, so nothing is shown until the inputs are there.
    if (text_rules::isBlank(opioid) || !(dose > 0) || !(frequency > 0)) {
        return silentGuard(values, c);
    }
    const bool patch = opioid == QLatin1String("fentanyl_mcg");
    // Oxycodone 10 mg four times a day is 40 mg, times 1.5 gives 60 MME. A patch of 25 mcg/hour is
    // 25 * 2.4 = 60 MME directly; multiplying by the frequency would count the same patch several
    // times.
    const double daily = patch ? dose : dose * frequency;
    const double mme = finite(daily * mmeFactor(opioid));

    QString label;
    SevClass sev;
    // The bands are below 50, from 50 up to but not including 90, and 90 or more. They are decided
    // on the unrounded value, while the displayed number is rounded to one decimal.
    if (mme < 50) {
        label = s(c, {.en = "Low Dose", .tr = "Düşük Doz", .de = "Niedrige Dosis"});
        sev = SevClass::low;
    } else if (mme >= 90) {
        label = s(c, {.en = "High Risk", .tr = "Yüksek Risk", .de = "Hohes Risiko"});
        sev = SevClass::high;
    } else {
        label = s(c, {.en = "Moderate Dose", .tr = "Orta Doz", .de = "Mittlere Dosis"});
        sev = SevClass::mod;
    }
    QString note;
    // The patch is tested before the band, so its explanation of the unit appears at any dose.
    // Label and severity still follow the band, so a patch of 50 mcg/hour, at 120 MME, is marked
    // as high risk.
    if (patch) {
        note = s(
            c,
            {.en = "Uses CDC 2022 conversion factors. Transdermal fentanyl input is interpreted as "
                   "mcg/hour, and the daily-dose count is ignored for this option. Use this for "
                   "risk flagging only, not as a stand-alone opioid rotation tool.",
             .tr = "CDC 2022 dönüşüm katsayılarını kullanır. Transdermal fentanil girişi mcg/saat "
                   "olarak yorumlanır ve bu seçenekte günlük doz sayısı dikkate alınmaz. Yalnızca "
                   "risk işaretlemesi için kullanın; tek başına bir opioid rotasyon aracı olarak "
                   "kullanmayın.",
             .de = "Verwendet die Umrechnungsfaktoren der CDC von 2022. Die Eingabe für "
                   "transdermales Fentanyl wird als mcg/Stunde gewertet, und die Zahl der "
                   "Tagesdosen wird bei dieser Option ignoriert. Nur zur Risikomarkierung "
                   "verwenden, nicht als alleiniges Instrument für eine Opioidrotation."});
    } else if (mme < 90) {
        // The low and the moderate band share this text; label and severity carry the difference
        // between them.
        note = s(
            c,
            {.en = "Uses CDC 2022 conversion factors for risk flagging only. Do not use as a "
                   "stand-alone opioid rotation tool; equianalgesic switching still requires dose "
                   "reduction for incomplete cross-tolerance.",
             .tr = "CDC 2022 dönüşüm katsayılarını yalnızca risk işaretlemesi için kullanır. Tek "
                   "başına bir opioid rotasyon aracı olarak kullanmayın; eşanaljezik geçişte "
                   "eksik çapraz tolerans nedeniyle yine de doz azaltımı gerekir.",
             .de = "Verwendet die Umrechnungsfaktoren der CDC von 2022 nur zur Risikomarkierung. "
                   "Nicht als alleiniges Instrument für eine Opioidrotation verwenden; beim "
                   "äquianalgetischen Wechsel ist wegen unvollständiger Kreuztoleranz weiterhin "
                   "eine Dosisreduktion erforderlich."});
    } else {
        // Reached from 90 MME for the drugs other than the patch, the same limit at which the
        // label above turns to high risk.
        note = s(
            c,
            {.en = "Per CDC 2022, ≥90 MME/day reflects substantially higher dose exposure; this is "
                   "a safety flag, not a treatment target. Opioid rotation still requires "
                   "additional dose reduction for incomplete cross-tolerance.",
             .tr = "CDC 2022'ye göre ≥90 MME/gün belirgin olarak daha yüksek doz maruziyetini "
                   "gösterir; bu bir tedavi hedefi değil, bir güvenlik uyarısıdır. Opioid "
                   "rotasyonu eksik çapraz tolerans nedeniyle yine de ek doz azaltımı gerektirir.",
             .de = "Nach CDC 2022 steht ≥90 MME/Tag für eine deutlich höhere Dosisexposition; dies "
                   "ist ein Sicherheitshinweis und kein Therapieziel. Eine Opioidrotation "
                   "erfordert wegen unvollständiger Kreuztoleranz weiterhin eine zusätzliche "
                   "Dosisreduktion."});
    }
    return {fixed(mme, 1), s(c, {.en = "MME/day", .tr = "MME/gün", .de = "MME/Tag"}), label, sev,
            note};
}

// ---- vanco ----------------------------------------------------------------------------------

// mg rounded to the nearest 250 mg step.
std::int64_t roundTo250(double mg) {
    // The amount is counted in whole steps and scaled back: 1050 / 250 = 4.2 becomes 4 steps, so
    // 1000 mg, and 1400 / 250 = 5.6 becomes 6 steps, so 1500 mg.
    return number_text::checkedMultiply(roundToInteger(mg / 250.0), 250);
}

bool renalInputsPresent(const CalcValues& values) {
    // Covers the numbers alone. Sex and drug are left out because their absence gets an
    // explanation, while missing numbers give the silent result. The creatinine test also protects
    // the division in cockcroftGault.
    return n(values, "weight") > 0 && n(values, "age") > 0 && n(values, "height") > 0 &&
           n(values, "creatinine") > 0;
}

// Tests just that something was picked, not that it is a known option. Names are compared later,
// in isFemale and in the choice of the dose per kilogram.
bool chosen(const CalcValues& values, const char* key) {
    return !text_rules::isBlank(choice(values, key));
}

// The guard of a dose estimate whose numbers are in while a choice that changes the dose is not
// made: the sex (clearance and ideal body weight) or the aminoglycoside (dose per kilogram).
CalculatorResult choiceMissing(const ComputeContext& c, const Texts& note) {
    // The label is the general one; the note is what tells the user which choice is missing.
    return withTexts(completeInputsLabel(c), s(c, note));
}

CalculatorResult vancoSexMissing(const ComputeContext& c) {
    // The sex can change the schedule: a clearance of 55 mL/min by the male formula means 12
    // hours, but times 0.85 it is 46.75, which means 24 hours. Hence the request to choose instead
    // of a default.
    return choiceMissing(
        c, {.en = "Select sex before estimating the vancomycin dose: it changes the creatinine "
                  "clearance, which sets the dosing interval, and the ideal body weight, against "
                  "which obesity is judged. Do not derive a dose from missing data.",
            .tr = "Vankomisin dozunu hesaplamadan önce cinsiyeti seçin: cinsiyet, doz aralığını "
                  "belirleyen kreatinin klirensini ve obezitenin değerlendirildiği ideal vücut "
                  "ağırlığını değiştirir. Eksik verilerden doz çıkarmayın.",
            .de = "Vor der Schätzung der Vancomycin-Dosis das Geschlecht auswählen: Es verändert "
                  "die Kreatinin-Clearance, die das Dosierungsintervall bestimmt, und das "
                  "Idealgewicht, an dem Adipositas gemessen wird. Keine Dosis aus fehlenden "
                  "Angaben ableiten."});
}

CalculatorResult aminoglycosideChoicesMissing(const ComputeContext& c, bool sex, bool drug) {
    // The combined case comes first so that a user with both choices open is told about both at
    // once instead of one after the other.
    if (sex && drug) {
        return choiceMissing(
            c, {.en = "Select sex and drug before estimating the aminoglycoside dose: the sex "
                      "changes the creatinine clearance and the ideal body weight, the drug the "
                      "dose per kilogram. Do not derive a dose from missing data.",
                .tr = "Aminoglikozid dozunu hesaplamadan önce cinsiyeti ve ilacı seçin: cinsiyet "
                      "kreatinin klirensini ve ideal vücut ağırlığını, ilaç ise kilogram başına "
                      "dozu değiştirir. Eksik verilerden doz çıkarmayın.",
                .de = "Vor der Schätzung der Aminoglykosid-Dosis Geschlecht und Wirkstoff "
                      "auswählen: Das Geschlecht verändert die Kreatinin-Clearance und das "
                      "Idealgewicht, der Wirkstoff die Dosis pro Kilogramm. Keine Dosis aus "
                      "fehlenden Angaben ableiten."});
    }
    // Here the drug is already known, so the text can concentrate on what the sex changes.
    if (sex) {
        return choiceMissing(
            c, {.en = "Select sex before estimating the aminoglycoside dose: it changes the "
                      "creatinine clearance, which sets the dosing interval, and the ideal body "
                      "weight, which sets the dosing weight. Do not derive a dose from missing "
                      "data.",
                .tr = "Aminoglikozid dozunu hesaplamadan önce cinsiyeti seçin: cinsiyet, doz "
                      "aralığını belirleyen kreatinin klirensini ve doz ağırlığını belirleyen "
                      "ideal vücut ağırlığını değiştirir. Eksik verilerden doz çıkarmayın.",
                .de = "Vor der Schätzung der Aminoglykosid-Dosis das Geschlecht auswählen: Es "
                      "verändert die Kreatinin-Clearance, die das Dosierungsintervall bestimmt, "
                      "und das Idealgewicht, das das Dosierungsgewicht bestimmt. Keine Dosis aus "
                      "fehlenden Angaben ableiten."});
    }
    // Reached when the drug alone is missing; the caller must pass at least one true flag, since
    // this return has no test of its own. The 5 and 15 mg/kg in the text repeat the values in
    // computeAminoglycoside and must change with them.
    return choiceMissing(
        c, {.en = "Select the drug before estimating the aminoglycoside dose: gentamicin and "
                  "tobramycin are dosed at 5 mg/kg, amikacin at 15 mg/kg. Do not derive a dose "
                  "from missing data.",
            .tr = "Aminoglikozid dozunu hesaplamadan önce ilacı seçin: gentamisin ve tobramisin "
                  "5 mg/kg, amikasin 15 mg/kg ile dozlanır. Eksik verilerden doz çıkarmayın.",
            .de = "Vor der Schätzung der Aminoglykosid-Dosis den Wirkstoff auswählen: Gentamicin "
                  "und Tobramycin werden mit 5 mg/kg dosiert, Amikacin mit 15 mg/kg. Keine Dosis "
                  "aus fehlenden Angaben ableiten."});
}

CalculatorResult computeVanco(const CalcValues& values, const ComputeContext& c) {
    // The numbers are checked before the sex, so the request to choose a sex appears only once the
    // four numbers are in.
    if (!renalInputsPresent(values)) {
        return silentGuard(values, c);
    }
    // Must come before isFemale is used, because an empty choice would be calculated as male.
    if (!chosen(values, "sex")) {
        return vancoSexMissing(c);
    }
    const double w = n(values, "weight");
    // The ideal weight serves here just as the yardstick for obesity; the vancomycin doses
    // themselves are worked out from the entered weight.
    const double ibw = ibwKg(isFemale(values), n(values, "height"));
    // The clearance selects the interval. Above 80 it is 8 hours, above 50 it is 12, and from 20
    // it is 24. Exactly 80 therefore gives 12 hours and exactly 50 gives 24, while anything below
    // 20 has no fixed interval.
    const double clearance = cockcroftGault(values);
    // Hours between doses; 0 where no fixed interval holds (a plain number: GCC's optimiser
    // takes a checked optional for one that may be read unset).
    const int interval = clearance > 80 ? 8 : clearance > 50 ? 12 : clearance >= 20 ? 24 : 0;
    // Maintenance is 15 mg per kg and loading 20 to 25 mg per kg. At 70 kg, 1050 becomes 1000 mg,
    // 1400 becomes 1500 mg and 1750 stays 1750 mg, so the text reads 1000 mg with a loading range
    // of 1500-1750 mg.
    const QString m = plainInteger(roundTo250(15 * w));
    // The cap is applied after rounding, and 3000 is itself a multiple of 250, so the result stays
    // on a step. At 130 kg the range is 2500-3000 mg, because 3250 is cut back. The type is
    // spelled out since the literal is an int and std::min needs one common type.
    const QString l1 = plainInteger(std::min<std::int64_t>(roundTo250(20 * w), 3000));
    const QString l2 = plainInteger(std::min<std::int64_t>(roundTo250(25 * w), 3000));
    // German and English join the range with a hyphen, Turkish and the fallback with an en dash.
    // The finished string is shared by the three result texts below.
    const QString loading =
        l1 +
        (c.lang == QLatin1String("de") || c.lang == QLatin1String("en") ? QStringLiteral("-")
                                                                        : QStringLiteral("–")) +
        l2;
    // Shown as a whole number, although the interval was chosen from the unrounded clearance.
    const QString crcl = QStringLiteral("CrCl: ") + fixed(clearance, 0) + clearanceUnit(c);
    // The unit is part of the value here, which leaves the unit slot of the result free for the
    // interval.
    const QString value = m + QStringLiteral(" mg");

    // Comes before the interval test, so this text applies whatever the clearance is, and no
    // interval is shown. With an ideal weight of 65.9 kg it starts above 79.1 kg. The sentence is
    // split around the dose and the loading range because both numbers stand in its middle.
    if (w > 1.2 * ibw) {
        return {
            value, QString(),
            crcl + QStringLiteral(" • ") +
                s(c, {.en = "obesity", .tr = "obezite", .de = "Adipositas"}),
            SevClass::mod,
            m +
                s(c,
                  {.en =
                       " mg may be used as an approximate starting maintenance dose, but in "
                       "obesity Cockcroft-Gault with total body weight can overestimate clearance "
                       "and a fixed interval may be unreliable. In serious invasive infection, an "
                       "actual-body-weight loading dose of about ",
                   .tr =
                       " mg yaklaşık başlangıç idame dozu olarak kullanılabilir; ancak obezitede "
                       "toplam vücut ağırlığıyla Cockcroft-Gault klirensi olduğundan yüksek "
                       "gösterebilir ve sabit bir doz aralığı güvenilir olmayabilir. Ciddi invaziv "
                       "enfeksiyonda gerçek vücut ağırlığına göre yaklaşık ",
                   .de =
                       " mg können als ungefähre Anfangs-Erhaltungsdosis dienen, doch bei "
                       "Adipositas kann Cockcroft-Gault mit dem Gesamtkörpergewicht die Clearance "
                       "überschätzen, und ein festes Intervall kann unzuverlässig sein. Bei "
                       "schwerer invasiver Infektion kann eine Aufsättigungsdosis nach "
                       "tatsächlichem Körpergewicht von etwa "}) +
                loading +
                s(c, {.en = " mg may be considered (usually capped at 3000 mg). Individualize with "
                            "AUC-guided monitoring and local protocols.",
                      .tr = " mg yükleme dozu düşünülebilir (genellikle en fazla 3000 mg). AUC "
                            "rehberliğinde izlem ve yerel protokollerle bireyselleştirin.",
                      .de = " mg erwogen werden (meist auf 3000 mg begrenzt). Mit AUC-gesteuertem "
                            "Monitoring und lokalen Protokollen individualisieren."})};
    }
    // Reached for a clearance below 20 in patients not caught by the obesity branch. The unit slot
    // stays empty instead of showing "q0h", and the severity rises to mod because the dose needs
    // individual timing.
    if (interval == 0) {
        return {
            value, QString(), crcl, SevClass::mod,
            m +
                s(c,
                  {.en = " mg may be used as an approximate starting dose, but a fixed q24-48h "
                         "schedule is unreliable when CrCl is <20 mL/min, on dialysis, or when "
                         "renal function is rapidly changing. In serious invasive infection, an "
                         "actual-body-weight loading dose of about ",
                   .tr = " mg yaklaşık başlangıç dozu olarak kullanılabilir; ancak CrCl <20 mL/dk "
                         "olduğunda, diyalizde veya böbrek işlevi hızla değişirken sabit 24-48 "
                         "saatlik şema güvenilir değildir. Ciddi invaziv enfeksiyonda gerçek vücut "
                         "ağırlığına göre yaklaşık ",
                   .de = " mg können als ungefähre Anfangsdosis dienen, doch ein festes "
                         "q24-48h-Schema ist unzuverlässig, wenn die CrCl <20 mL/min beträgt, bei "
                         "Dialyse oder bei sich rasch ändernder Nierenfunktion. Bei schwerer "
                         "invasiver Infektion kann eine Aufsättigungsdosis nach tatsächlichem "
                         "Körpergewicht von etwa "}) +
                loading +
                s(c,
                  {.en = " mg may be considered (usually capped at 3000 mg). Individualize with "
                         "AUC-guided TDM and local protocols.",
                   .tr = " mg yükleme dozu düşünülebilir (genellikle en fazla 3000 mg). AUC "
                         "rehberliğinde TİM ve yerel protokollerle bireyselleştirin.",
                   .de = " mg erwogen werden (meist auf 3000 mg begrenzt). Mit AUC-gesteuertem TDM "
                         "und lokalen Protokollen individualisieren."})};
    }
    // From here on the interval is 8, 12 or 24, so it can be printed both in the note and in the
    // "q12h" form.
    const QString hours = plainInteger(interval);
    QString note;
    // Three numbers are woven into each sentence, and the Turkish one places the interval
    // differently, so each language builds its own text in place of using s().
    if (c.lang == QLatin1String("de")) {
        note = m + QStringLiteral(" mg alle ") + hours +
               QStringLiteral("h als ungefähre initiale Erhaltungsdosis. Bei schwerer invasiver "
                              "Infektion kann eine Aufsättigungsdosis nach tatsächlichem "
                              "Körpergewicht von etwa ") +
               loading +
               QStringLiteral(" mg erwogen werden (meist auf 3000 mg begrenzt). Mit "
                              "AUC-gesteuertem TDM bestätigen.");
    } else if (c.lang == QLatin1String("en")) {
        note = m + QStringLiteral(" mg every ") + hours +
               QStringLiteral("h as an approximate initial maintenance dose. In serious invasive "
                              "infection, an actual-body-weight loading dose of about ") +
               loading +
               QStringLiteral(" mg may be considered (usually capped at 3000 mg). Confirm with "
                              "AUC-guided TDM.");
    } else {
        note = m + QStringLiteral(" mg her ") + hours +
               QStringLiteral(" saatte bir, yaklaşık başlangıç idame dozu olarak. Ciddi invaziv "
                              "enfeksiyonda gerçek vücut ağırlığına göre "
                              "yaklaşık ") +
               loading +
               QStringLiteral(" mg yükleme dozu düşünülebilir (genellikle en fazla 3000 mg). "
                              "AUC rehberliğinde TİM ile doğrulayın.");
    }
    // The ordinary result: the dose as the value, the interval in the unit slot and the clearance
    // as the label. It is the one successful route here with severity info; the two above use mod.
    return {value, QStringLiteral("q") + hours + QStringLiteral("h"), crcl, SevClass::info, note};
}

// ---- aminoglycoside -------------------------------------------------------------------------

CalculatorResult computeAminoglycoside(const CalcValues& values, const ComputeContext& c) {
    // The same order as for vancomycin: silence while a number is missing, then a request for the
    // open choices, then the calculation.
    if (!renalInputsPresent(values)) {
        return silentGuard(values, c);
    }
    // Both flags are worked out before either is acted on, so the message can name everything that
    // is still open.
    const bool sexMissing = !chosen(values, "sex");
    const bool drugMissing = !chosen(values, "drug");
    if (sexMissing || drugMissing) {
        return aminoglycosideChoicesMissing(c, sexMissing, drugMissing);
    }
    const double w = n(values, "weight");
    // Unlike in the vancomycin estimate, the ideal weight can enter the dose itself, through the
    // adjusted weight below.
    const double ibw = ibwKg(isFemale(values), n(values, "height"));
    // The limits for the interval include their lower end: from 60 it is 24 hours, from 40 it is
    // 36, from 20 it is 48, and below 20 there is none. For vancomycin the upper two limits are
    // exclusive, so the two ladders should not be merged.
    const double clearance = cockcroftGault(values);
    const QString drug = choice(values, "drug");

    // The entered weight is the default, and only the obesity branch replaces it. The other two
    // branches differ just in the label they set.
    double dosingWeight = w;
    QString weightLabel;
    if (w < ibw) {
        weightLabel = s(
            c,
            {.en = "Actual body weight", .tr = "Gerçek kilo", .de = "Tatsächliches Körpergewicht"});
    } else if (w > 1.2 * ibw) {
        // Counts 40 percent of the weight above the ideal. For 100 kg and an ideal weight of 65.9
        // kg that is 65.9 + 0.4 * 34.1, about 79.6 kg, and at 5 mg per kg the dose is 398 mg
        // instead of 500 mg.
        dosingWeight = ibw + 0.4 * (w - ibw);
        weightLabel = s(c, {.en = "Adjusted body weight",
                            .tr = "Düzeltilmiş kilo",
                            .de = "Korrigiertes Körpergewicht"});
    } else {
        // Covers weights from the ideal up to and including 1.2 times the ideal; the dose uses the
        // entered weight unchanged.
        weightLabel =
            s(c, {.en = "Total body weight", .tr = "Toplam kilo", .de = "Gesamtkörpergewicht"});
    }
    // Amikacin is the single exception; gentamicin and tobramycin share the 5 mg. A further drug
    // added to the form would get 5 mg per kg unless it is handled here.
    const int mgPerKg = drug == QLatin1String("amikacin") ? 15 : 5;
    // Rounded to whole milligrams, not to the 250 mg steps used for vancomycin: 70 kg gives 350 mg
    // of gentamicin or 1050 mg of amikacin.
    const QString dose = plainInteger(roundToInteger(mgPerKg * dosingWeight));
    // Hours between doses; 0 where no fixed extended interval holds.
    const int interval = clearance >= 60 ? 24 : clearance >= 40 ? 36 : clearance >= 20 ? 48 : 0;
    // Names the kind of weight and shows the one actually used in the dose, which for an obese
    // patient differs from the entered one. Without it the dose could not be checked by hand.
    const QString label = QStringLiteral("CrCl: ") + fixed(clearance, 0) + clearanceUnit(c) +
                          QStringLiteral(" • ") + weightLabel + QStringLiteral(": ") +
                          fixed(dosingWeight, 1) + QStringLiteral(" kg");
    const QString perKg = plainInteger(mgPerKg);

    // The dose is still given, but no interval: the unit slot is empty and the text explains why.
    // It returns before the general caution is built, since its own text already covers dialysis
    // and changing renal function.
    if (interval == 0) {
        return {
            dose + QStringLiteral(" mg"), QString(), label, SevClass::mod,
            drug + s(c, {.en = " about ", .tr = " yaklaşık ", .de = " ca. "}) + dose +
                s(c,
                  {.en = " mg may be used as an initial dose, but a fixed extended interval is not "
                         "recommended when CrCl is <20 mL/min, on dialysis, or when renal function "
                         "is rapidly changing. Individualize with TDM and local protocols.",
                   .tr = " mg yükleme/başlangıç dozu olarak düşünülebilir; ancak CrCl <20 mL/dk "
                         "olduğunda, diyalizde veya böbrek işlevi hızla değişirken sabit uzatılmış "
                         "doz aralığı önerilmez. TİM ve yerel protokollerle bireyselleştirin.",
                   .de = " mg kann als Initialdosis dienen, aber ein festes erweitertes Intervall "
                         "wird nicht empfohlen, wenn die CrCl <20 mL/min beträgt, bei Dialyse oder "
                         "bei sich rasch ändernder Nierenfunktion. Mit TDM und lokalen Protokollen "
                         "individualisieren."})};
    }
    const QString hours = plainInteger(interval);
    // Built once through s() and appended to each of the three language versions below, so the
    // list of exceptions has one place to be edited.
    const QString caution = s(
        c,
        {.en =
             "This approach may not apply to endocarditis/synergy regimens, pregnancy, dialysis, "
             "cystic fibrosis, major burns, or rapidly changing renal function; confirm with TDM.",
         .tr = "Bu yaklaşım endokardit/sinerji rejimleri, gebelik, diyaliz, kistik fibrozis, majör "
               "yanıklar veya hızla değişen böbrek işlevinde geçerli olmayabilir; TİM ile "
               "doğrulayın.",
         .de =
             "Dieses Vorgehen gilt möglicherweise nicht bei Endokarditis/Synergie-Schemata, "
             "Schwangerschaft, Dialyse, zystischer Fibrose, schweren Verbrennungen oder sich rasch "
             "ändernder Nierenfunktion; mit TDM bestätigen."});
    // The note quotes the dose per kilogram, while the total in milligrams is left to the
    // headline.
    QString note;
    if (c.lang == QLatin1String("de")) {
        note = drug + QStringLiteral(" ") + perKg +
               QStringLiteral(" mg/kg als Initialschätzung — alle ") + hours +
               QStringLiteral("h. ") + caution;
    } else if (c.lang == QLatin1String("en")) {
        note = drug + QStringLiteral(" ") + perKg +
               QStringLiteral(" mg/kg initial estimate — every ") + hours + QStringLiteral("h. ") +
               caution;
    } else {
        note = drug + QStringLiteral(" ") + perKg +
               QStringLiteral(" mg/kg başlangıç tahmini — her ") + hours +
               QStringLiteral(" saatte bir. ") + caution;
    }
    // The same layout as for vancomycin: milligrams in the value and the interval, such as "q24h",
    // in the unit slot.
    return {dose + QStringLiteral(" mg"), QStringLiteral("q") + hours + QStringLiteral("h"), label,
            SevClass::info, note};
}

// ---- definitions ----------------------------------------------------------------------------

CalculatorPtr pharmacology(const char* id, const char* icon, quint32 color,
                           QList<CalculatorField> fields, ComputeFn compute, ComputeFn incomplete,
                           QStringList keywords) {
    // The two functions are stored as a pair, so each entry names its calculation together with
    // the result for incomplete input. The category and the combinable flag are the same for all
    // six calculators; the colour is passed in.
    return makeCalculator({
        .id = QString::fromLatin1(id),
        .category = QStringLiteral("pharmacology"),
        .icon = QString::fromLatin1(icon),
        .iconColor = color,
        .combinable = true,
        .fields = std::move(fields),
        .compute = {compute, incomplete},
        .keywords = std::move(keywords),
    });
}

// Shared by vanco and aminoglycoside, whose formulas need the same five inputs. The age starts at
// 18, so the form is for adults. "female" must stay spelled as isFemale compares it.
QList<CalculatorField> renalDosingFields() {
    return {numberField("weight", 1, 500, 0.1), numberField("age", 18, 110, 1),
            selectField("sex", {"male", "female"}), numberField("height", 100, 250, 0.1),
            numberField("creatinine", 0.1, 30, 0.01)};
}

CalculatorList buildPharmacologyCalculators() {
    // Used for both the source and the target field. Each name must also be a key in
    // steroidEquivalent; a new option without an entry there would be converted with a factor of
    // 1.
    const QList<CalcValue> steroids = {"hydrocortisone",     "prednisone",    "prednisolone",
                                       "methylprednisolone", "dexamethasone", "betamethasone"};
    // A separate copy of the shared fields, so adding the drug does not affect the vancomycin
    // form.
    QList<CalculatorField> aminoglycosideFields = renalDosingFields();
    // The stored names also appear in the result text, and "amikacin" is the one
    // computeAminoglycoside compares against.
    aminoglycosideFields << selectField("drug", {"gentamicin", "tobramycin", "amikacin"});
    // The order here is the order of the finished list. The opioid options must match the keys in
    // mmeFactor, including "fentanyl_mcg", which computeOpioid also tests by name. Entries without
    // a message of their own for missing input pass silentGuard.
    return {
        pharmacology("vasoactive", "water_drop_outlined", 0xFFE67E22,
                     {numberField("weight", 1, 300, 0.1), numberField("dose", 0.01, 100, 0.01),
                      numberField("concentration", 0.1, 1000, 0.1)},
                     computeVasoactive, vasoactiveIncomplete,
                     {"vazopresör", "dopamin", "norepinefrin", "vasopressor", "pressor", "inotrop",
                      "infüzyon", "dopamin dozu", "sepsis dozu", "Vasopressor", "Katecholamin"}),
        pharmacology("ped_resuscitation", "child_care", 0xFFE53E3E,
                     {numberField("weight", 1, 50, 0.1)}, computePedResuscitation,
                     pedResuscitationIncomplete,
                     {"çocuk resüsitasyon", "Broselow", "pediatric emergency", "pediatric resus",
                      "çocuk acil", "Kinderreanimation", "pediatrische Notfallmedizin"}),
        pharmacology("steroid", "medication_outlined", 0xFF38A169,
                     {selectField("steroid", steroids), numberField("dose", 0.1, 10000, 0.1),
                      selectField("target", steroids)},
                     computeSteroid, steroidIncomplete,
                     {"steroid dönüşümü", "kortikosteroid", "eşdeğer doz", "corticosteroid",
                      "prednizon", "deksametazon", "prednizon dönüşüm", "Steroidäquivalenz",
                      "Kortikosteroid"}),
        pharmacology("opioid", "local_pharmacy_outlined", 0xFFE67E22,
                     {selectField("opioid", {"morphine", "oxycodone", "hydrocodone", "codeine",
                                             "fentanyl_mcg", "tramadol", "hydromorphone"}),
                      numberField("dose", 0.1, 10000, 0.1), numberField("frequency", 1, 24, 1)},
                     computeOpioid, silentGuard,
                     {"opioid dönüşümü", "morfin", "morphine", "ağrı kesici", "MME",
                      "opioid equivalents", "tramadol", "ağrı yönetimi", "Opioidkonversion",
                      "Morphinäquivalenz"}),
        pharmacology("vanco", "science_outlined", 0xFF805AD5, renalDosingFields(), computeVanco,
                     silentGuard,
                     {"vankomisin dozu", "vancomycin dosing", "antibiyotik", "glikopeptid",
                      "antibiyotik dozu", "Vancomycin-Dosierung"}),
        pharmacology("aminoglycoside", "biotech_outlined", 0xFF805AD5,
                     std::move(aminoglycosideFields), computeAminoglycoside, silentGuard,
                     {"aminoglikozid", "gentamisin", "amikasin", "tobramycin", "antibiyotik",
                      "Aminoglykosid-Dosierung", "gentamicin"}),
    };
}

} // namespace

const CalculatorList& pharmacologyCalculators() {
    // The local static is initialised on the first call, and C++ guarantees this happens once even
    // with several threads. Later calls return a reference to the same list.
    static const CalculatorList list = buildPharmacologyCalculators();
    return list;
}
