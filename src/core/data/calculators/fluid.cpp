// Fluid and acid-base: fluid_holliday, parkland, anion_gap, osmolarity, bicarb_deficit.
//
// Result texts come from the translation tables ("calcs.<id>.results.<key>"); the guards of
// fluid_holliday and anion_gap are written here (German for "de", English for "en", Turkish
// otherwise).

#include "core/data/calculators/calculator_lists.h"
#include "core/data/l10n/i18n.h"
#include "core/models/calc_values.h"
#include "core/text/number_text.h"
#include "core/text/texts.h"

#include <stdexcept>

namespace {

using calc_result::finite;
using calc_result::fixed;
using calc_values::hasValues;
using calc_values::n;

// The explicit fallback makes an unknown language code read Turkish in the guard texts. Texts
// fetched through result() take their language handling from i18n::t instead.
QString s(const ComputeContext& context, const Texts& texts) {
    return texts.in(context.lang, Texts::Fallback::turkish);
}

// The text of "calcs.<id>.results.<key>".
QString result(const char* id, const char* key, const ComputeContext& c) {
    // The id and key are joined into one lookup path: "parkland" and "next16" become
    // "calcs.parkland.results.next16". Both are plain strings, so a misspelt one compiles and
    // shows up at run time.
    return i18n::t(QStringLiteral("calcs.%1.results.%2").arg(QLatin1String(id), QLatin1String(key)),
                   c.lang);
}

// A fluid volume as a whole number of millilitres. A volume that is not a finite number (an
// entry that reads as infinite) cannot be ordered; this raises past the compute's non-finite
// rule, so the screen shows its invalid-input notice rather than a guard result.
QString wholeMillilitres(double volume) {
    // Rounding comes first because it is the step that raises for a value that is not finite;
    // formatting then works on an integer and shows no decimals.
    try {
        return number_text::plainInteger(number_text::roundToInteger(volume));
    } catch (const number_text::NonFiniteNumberError& error) {
        throw std::invalid_argument(std::string("fluid volume: ") + error.what());
    }
}

// Fields are required unless the last argument says otherwise. Albumin and ethanol pass false, and
// their compute functions leave them out of the hasValues check to match.
CalculatorField numberField(const char* key, double min, double max, double step,
                            bool required = true) {
    return CalculatorField::numberInput(QString::fromLatin1(key), min, max, step, required);
}

// A blank line between the paragraphs of an interpretation put together from several translated
// texts.
const QString kNewline2 = QStringLiteral("\n\n");

// ---- fluid_holliday ---------------------------------------------------------------------------

CalculatorResult hollidayIncomplete(const CalcValues&, const ComputeContext& c) {
    // Used by computeFluidHolliday when the weight is absent and also registered as the
    // calculator's incomplete function, so both routes show the same text.
    return calc_result::missingInput(
        s(c, {.en = "Complete Required Inputs",
              .tr = "Gerekli Verileri Tamamlayın",
              .de = "Pflichtangaben ergänzen"}),
        s(c, {.en = "Enter patient weight to calculate maintenance fluid.",
              .tr = "Sıvı hesaplamak için hasta kilosunu girin.",
              .de = "Geben Sie das Patientengewicht ein."}));
}

CalculatorResult computeFluidHolliday(const CalcValues& values, const ComputeContext& c) {
    if (!hasValues(values, {"weight"})) {
        return hollidayIncomplete(values, c);
    }
    const double w = n(values, "weight");
    // Daily volume in three weight tiers: 100 mL/kg up to 10 kg, 50 for each kilogram from 10 to
    // 20, and 20 for each one above. The constants 1000 and 1500 are the full amounts of the lower
    // tiers, so the curve has no jump at 10 or 20 kg. A weight of 25 kg gives 1500 + 20 × 5 = 1600
    // mL a day, or 67 mL an hour.
    const double daily = w <= 10   ? 100.0 * w
                         : w <= 20 ? 1000.0 + 50.0 * (w - 10.0)
                                   : 1500.0 + 20.0 * (w - 20.0);
    // Unit and label are the same Turkish texts in every language.
    return {wholeMillilitres(daily), QStringLiteral("mL/gün"),
            wholeMillilitres(daily / 24.0) + QStringLiteral(" mL/saat"), SevClass::info,
            result("fluid_holliday", "interp", c)};
}

// ---- parkland ---------------------------------------------------------------------------------

CalculatorResult parklandIncomplete(const CalcValues&, const ComputeContext& c) {
    // Heading and note both come from the translation tables, unlike the guards written out in
    // this file.
    return calc_result::missingInput(result("parkland", "complete", c),
                                     result("parkland", "complete_interp", c));
}

// Total volume is 4 mL per kilogram per percent of burned surface, split into two equal halves.
// For 70 kg and 30 % that is 8400 mL, with 4200 mL in each half.
CalculatorResult computeParkland(const CalcValues& values, const ComputeContext& c) {
    if (!hasValues(values, {"weight", "tbsa"})) {
        return parklandIncomplete(values, c);
    }
    const double tbsa = n(values, "tbsa");
    const double total = 4.0 * n(values, "weight") * tbsa;
    const QString totalText = wholeMillilitres(total);
    // Halved before rounding, so twice the printed half can differ from the printed total by a
    // millilitre. For 10.3 kg and 11 % the total 453.2 prints as 453 and the half 226.6 prints as
    // 227. The same text is used for both periods.
    const QString half = wholeMillilitres(total / 2.0);
    const QString interpretation =
        result("parkland", "next16", c) + QLatin1Char(' ') + half + QStringLiteral(" mL ") +
        result("parkland", "ringer", c) + kNewline2 + result("parkland", "from_burn", c) +
        kNewline2 + result("parkland", tbsa >= 20 ? "major_burn_interp" : "threshold_interp", c);
    // Severity steps up at 20 and again at 40 percent, each limit belonging to the higher class.
    // The 20 must match the one that picks the interpretation text above, or a low severity could
    // appear beside the major-burn text.
    const SevClass sev = tbsa < 20 ? SevClass::low : tbsa < 40 ? SevClass::mod : SevClass::high;
    return {totalText, QStringLiteral("mL"),
            result("parkland", "first8", c) + QLatin1Char(' ') + half + QStringLiteral(" mL"), sev,
            interpretation};
}

// ---- anion_gap --------------------------------------------------------------------------------

CalculatorResult anionGapIncomplete(const CalcValues&, const ComputeContext& c) {
    return calc_result::missingInput(
        s(c, {.en = "Complete Required Inputs",
              .tr = "Gerekli Verileri Tamamlayın",
              .de = "Pflichtangaben ergänzen"}),
        s(c, {.en = "Enter sodium, chloride, and bicarbonate to calculate the anion gap.",
              .tr = "Anyon açığı hesaplamak için sodyum, klorür ve bikarbonat değerlerini girin.",
              .de = "Geben Sie Natrium, Chlorid und Bikarbonat ein."}));
}

// Sodium minus chloride minus bicarbonate, with an optional albumin correction. The headline stays
// the uncorrected gap, while label and severity follow the corrected one. With 140, 104 and 24 the
// gap is 12; an albumin of 2 adds 2.5 × (4 − 2) = 5, so the headline reads 12, the label is
// elevated and the interpretation gives 17.
CalculatorResult computeAnionGap(const CalcValues& values, const ComputeContext& c) {
    if (!hasValues(values, {"sodium", "chloride", "bicarbonate"})) {
        return anionGapIncomplete(values, c);
    }
    const double gap =
        finite(n(values, "sodium") - n(values, "chloride") - n(values, "bicarbonate"));
    // An absent albumin reads as 0: no correction.
    const double albumin = n(values, "albumin");
    const bool corrects = albumin > 0;
    // The correction works both ways: albumin below 4 raises the gap and albumin above 4 lowers
    // it. A gap of 13 with albumin 5 becomes 10.5 and no longer counts as elevated.
    const double corrected = corrects ? finite(gap + 2.5 * (4.0 - albumin)) : gap;
    // Strictly above 12, tested before rounding. A gap of 12 with albumin 3.9 gives 12.25, which
    // counts as elevated although it prints as 12.
    const bool elevated = corrected > 12;
    const QString interpretation = corrects ? result("anion_gap", "corrected", c) +
                                                  QLatin1Char(' ') + fixed(corrected, 0) +
                                                  QStringLiteral(" mEq/L") + kNewline2 +
                                                  result("anion_gap", "interp_with_albumin", c)
                                            : result("anion_gap", "interp", c);
    return {fixed(gap, 0), QStringLiteral("mEq/L"),
            elevated ? result("anion_gap", "elevated", c) : QStringLiteral("Normal"),
            elevated ? SevClass::high : SevClass::low, interpretation};
}

// ---- osmolarity -------------------------------------------------------------------------------

CalculatorResult osmolarityIncomplete(const CalcValues&, const ComputeContext& c) {
    return calc_result::missingInput(result("osmolarity", "complete", c),
                                     result("osmolarity", "complete_interp", c));
}

// Twice the sodium plus glucose / 18 plus BUN / 2.8, with ethanol added if given. Sodium 140,
// glucose 90 and BUN 14 give 280 + 5 + 5 = 290, labelled Normal.
CalculatorResult computeOsmolarity(const CalcValues& values, const ComputeContext& c) {
    if (!hasValues(values, {"sodium", "glucose", "bun"})) {
        return osmolarityIncomplete(values, c);
    }
    double osm = 2.0 * n(values, "sodium") + n(values, "glucose") / 18.0 + n(values, "bun") / 2.8;
    const double ethanol = n(values, "ethanol");
    // Ethanol is not part of the required check, so an absent entry and an entered 0 both leave
    // the sum alone. It must be added before the bands are tested: 46 lifts the 290 of the example
    // to 300, which is high.
    if (ethanol > 0) {
        osm += ethanol / 4.6;
    }
    osm = finite(osm);
    QString label;
    SevClass sev;
    // Both limits, 280 and 295, belong to the normal band. The unrounded sum is compared, so 295.2
    // is labelled high although it prints as 295.
    if (osm < 280) {
        label = result("osmolarity", "low", c);
        sev = SevClass::mod;
    } else if (osm > 295) {
        label = result("osmolarity", "high", c);
        sev = SevClass::mod;
    } else {
        label = QStringLiteral("Normal");
        sev = SevClass::low;
    }
    return {fixed(osm, 0), QStringLiteral("mOsm/kg"), label, sev,
            result("osmolarity", "interp", c)};
}

// ---- bicarb_deficit ---------------------------------------------------------------------------

CalculatorResult bicarbIncomplete(const CalcValues&, const ComputeContext& c) {
    return calc_result::missingInput(result("bicarb_deficit", "complete", c),
                                     result("bicarb_deficit", "complete_interp", c));
}

// The deficit is 0.3 × weight × (target − current). For 70 kg with a current value of 14 and a
// target of 24 that is 0.3 × 70 × 10 = 210 mEq.
CalculatorResult computeBicarbDeficit(const CalcValues& values, const ComputeContext& c) {
    if (!hasValues(values, {"weight", "current_hco3", "target_hco3"})) {
        return bicarbIncomplete(values, c);
    }
    const double difference = finite(n(values, "target_hco3") - n(values, "current_hco3"));
    // A target equal to or below the current value skips the formula, which would otherwise give
    // zero or a negative deficit, and goes to the fixed result of 0 at the end.
    if (difference > 0) {
        // Formatted once and used in both the headline and the sentence, so the two agree. A very
        // small deficit can round to 0 here and still keep the wording and severity of this
        // branch.
        const QString deficit = fixed(0.3 * n(values, "weight") * difference, 0);
        return {deficit, QStringLiteral("mEq"), result("bicarb_deficit", "approx_deficit", c),
                SevClass::mod,
                result("bicarb_deficit", "total_deficit", c) + QLatin1Char(' ') + deficit +
                    QStringLiteral(" mEq.") + kNewline2 + result("bicarb_deficit", "interp", c)};
    }
    return {QStringLiteral("0"), QStringLiteral("mEq"), result("bicarb_deficit", "no_deficit", c),
            SevClass::info, result("bicarb_deficit", "no_deficit_interp", c)};
}

// ---- definitions ------------------------------------------------------------------------------

CalculatorPtr fluid(const char* id, const char* icon, quint32 color, QList<CalculatorField> fields,
                    ComputeFn compute, ComputeFn incomplete, QStringList keywords) {
    // Sets the category and the combinable flag for the whole group, while the colour comes from
    // each caller. The pair is ordered compute first, incomplete second; both have the same type,
    // so the compiler would not notice a swap.
    return makeCalculator({
        .id = QString::fromLatin1(id),
        .category = QStringLiteral("fluid"),
        .icon = QString::fromLatin1(icon),
        .iconColor = color,
        .combinable = true,
        .fields = std::move(fields),
        .compute = {compute, incomplete},
        .keywords = std::move(keywords),
    });
}

// Creates the calculator on first use and returns the same shared pointer on later calls. The
// other four accessors follow the same pattern.
const CalculatorPtr& fluidHolliday() {
    static const CalculatorPtr calculator =
        fluid("fluid_holliday", "water_drop_outlined", 0xFF3182CE,
              {numberField("weight", 1, 500, 0.1)}, computeFluidHolliday, hollidayIncomplete,
              {"idame sıvı", "çocuk sıvı", "maintenance fluid", "holliday segar", "çocuk idame",
               "Erhaltungsflüssigkeit", "Holliday-Segar"});
    return calculator;
}

const CalculatorPtr& parkland() {
    static const CalculatorPtr calculator =
        fluid("parkland", "local_fire_department_outlined", 0xFFE67E22,
              {numberField("weight", 1, 500, 0.1), numberField("tbsa", 1, 100, 1)}, computeParkland,
              parklandIncomplete,
              {"yanık sıvısı", "yanık tedavisi", "burn fluid", "yanık", "burns",
               "Verbrennungsflüssigkeit", "Parkland-Formel"});
    return calculator;
}

// Albumin is the optional field. Its minimum of 0.5 keeps an entry within range above zero, so
// computeAnionGap can take anything not above zero as meaning that no correction is wanted.
const CalculatorPtr& anionGap() {
    static const CalculatorPtr calculator =
        fluid("anion_gap", "show_chart", 0xFF38A169,
              {numberField("sodium", 100, 200, 1), numberField("chloride", 50, 150, 1),
               numberField("bicarbonate", 1, 50, 1), numberField("albumin", 0.5, 10, 0.1, false)},
              computeAnionGap, anionGapIncomplete,
              {"anyon açığı", "metabolik asidoz", "acidosis", "anion", "AG", "Anionenlücke",
               "metabolische Azidose"});
    return calculator;
}

// Ethanol is optional and its range starts at 0, unlike the required fields, because a measured
// zero is a valid entry and gives the same sum as leaving it empty.
const CalculatorPtr& osmolarity() {
    static const CalculatorPtr calculator =
        fluid("osmolarity", "bubble_chart_outlined", 0xFF319795,
              {numberField("sodium", 100, 200, 1), numberField("glucose", 50, 2000, 1),
               numberField("bun", 1, 300, 1), numberField("ethanol", 0, 500, 1, false)},
              computeOsmolarity, osmolarityIncomplete,
              {"serum osmolalitesi", "osmol açığı", "osmolality", "osmolal gap", "osmol gap",
               "Serumosmolalität", "Osmol-Lücke"});
    return calculator;
}

// Current and target share one range and the fields set no order between them, so a target below
// the current value can be entered; computeBicarbDeficit handles that case.
const CalculatorPtr& bicarbDeficit() {
    static const CalculatorPtr calculator =
        fluid("bicarb_deficit", "arrow_forward", 0xFFD69E2E,
              {numberField("weight", 1, 500, 0.1), numberField("current_hco3", 1, 40, 1),
               numberField("target_hco3", 1, 40, 1)},
              computeBicarbDeficit, bicarbIncomplete,
              {"bikarbonat açığı", "HCO3", "asidoz", "metabolik asidoz", "bicarb", "HCO3 eksikliği",
               "Bikarbonatdefizit", "Azidose"});
    return calculator;
}

} // namespace

const CalculatorList& fluidCalculators() {
    // The first call runs the five accessors and copies their pointers into the list, so the list
    // and the accessors refer to the same calculators. The order written here is the order of the
    // list.
    static const CalculatorList list = {fluidHolliday(), parkland(), anionGap(), osmolarity(),
                                        bicarbDeficit()};
    return list;
}
