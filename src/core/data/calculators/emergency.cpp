// Emergency scores: alvarado, nexus, ottawa, lrinec, glasgow_blatchford.
//
// Every result text is looked up under calcs.<id>.results.<key>; field and option labels come
// from the translation tables as well.

#include "core/data/calculators/calculator_lists.h"
#include "core/data/calculators/gbs_logic.h"
#include "core/data/l10n/i18n.h"
#include "core/models/calc_values.h"

#include <iterator>
#include <optional>
#include <utility>

namespace {

using calc_values::b;
using calc_values::reviewedCount;

// The result text calcs.<id>.results.<key> in the language of the context.
QString text(const char* id, const char* key, const ComputeContext& c) {
    // The two-argument arg() fills both places in one pass, so id "nexus" with key "imaging_yes"
    // gives calcs.nexus.results.imaging_yes. The key is assembled at run time, so a search for the
    // full key finds no use of it here; renaming an id or a result key means changing the
    // translation tables too.
    return i18n::t(QStringLiteral("calcs.%1.results.%2").arg(QLatin1String(id), QLatin1String(key)),
                   c.lang);
}

// Select answers compare as texts.
QString choice(const CalcValues& values, const char* key) {
    // The callers treat an empty text as "not answered", so no option may have an empty key.
    return values.value(QString::fromLatin1(key)).textForm();
}

// The points only describe the field. The compute functions below take their points from
// elsewhere, so changing a number here does not change a score. The boxes of nexus and ottawa pass
// none, as those rules add nothing up.
CalculatorField box(const char* key, std::optional<double> points = std::nullopt) {
    return CalculatorField::checkboxInput(QString::fromLatin1(key), points);
}

// The option keys must match the scoring tables letter for letter. A key unknown to lrinecPoints
// silently scores 0, while one unknown to ureaOptions or systolicOptions makes the whole result
// count as missing.
CalculatorField select(const char* key, QList<CalcValue> options) {
    return CalculatorField::selectInput(QString::fromLatin1(key), std::move(options));
}

CalculatorPtr emergency(const char* id, const char* icon, quint32 color,
                        QList<CalculatorField> fields, ComputeFn compute, QStringList keywords) {
    // Designated initializers must follow the order in which the members are declared, so these
    // lines cannot be rearranged freely.
    return makeCalculator({
        .id = QString::fromLatin1(id),
        .category = QStringLiteral("emergency"),
        .icon = QString::fromLatin1(icon),
        .iconColor = color,
        .combinable = true,
        .fields = std::move(fields),
        .compute = {compute},
        .keywords = std::move(keywords),
    });
}

// The shared shape of nexus and ottawa: the empty map asks to start, any ticked criterion
// gives the positive rule, all criteria reviewed and none ticked the negative one, anything in
// between asks to review the rest.
struct RuleTexts {
    // All the strings are key parts that decisionRule passes through text(), not display texts.
    // Callers fill the struct by position, and swapping two of them still compiles.
    const char* id;
    const char* positiveValue;
    const char* negativeValue;
    const char* positiveLabel;
    const char* negativeLabel;
    // Only the positive outcome varies in severity: critical for nexus, high for ottawa. The
    // negative outcome is low for both.
    SevClass positiveSev;
};

CalculatorResult decisionRule(const CalcValues& values, const ComputeContext& c,
                              const QStringList& criteria, const RuleTexts& t) {
    // This tests the whole map, not just the criteria. A map holding only some other key passes on
    // and ends at the request to review the rest.
    if (values.isEmpty()) {
        return {QString(), QString(), text(t.id, "review_start", c), SevClass::low,
                text(t.id, "interp_review_start", c)};
    }
    bool positive = false;
    for (const QString& key : criteria) {
        positive = positive || b(values, key);
    }
    // A single tick decides the rule, so this has to come before the count of reviewed criteria;
    // otherwise a positive finding would be held back until every box had been answered.
    if (positive) {
        return {text(t.id, t.positiveValue, c), QString(), text(t.id, t.positiveLabel, c),
                t.positiveSev, text(t.id, "interp_yes", c)};
    }
    if (reviewedCount(values, criteria) == criteria.size()) {
        return {text(t.id, t.negativeValue, c), QString(), text(t.id, t.negativeLabel, c),
                SevClass::low, text(t.id, "interp_no", c)};
    }
    // The value stays empty so that an unfinished review cannot be read as a negative result.
    return {QString(), QString(), text(t.id, "review_all", c), SevClass::mod,
            text(t.id, "interp_review_all", c)};
}

// ---- alvarado -------------------------------------------------------------------------------

struct Criterion {
    // The same key names the checkbox in buildEmergencyCalculators and the entry in the value map.
    const char* key;
    int points;
};

// The points add up to at most 10. Keys and points are repeated in the field list of
// buildEmergencyCalculators, and both places must change together.
constexpr Criterion alvaradoCriteria[] = {
    {"migration", 1}, {"anorexia", 1},    {"nausea", 1},       {"rlq_tenderness", 2},
    {"rebound", 1},   {"temperature", 1}, {"leukocytosis", 2}, {"left_shift", 1},
};

CalculatorResult computeAlvarado(const CalcValues& values, const ComputeContext& c) {
    const char* id = "alvarado";
    if (values.isEmpty()) {
        return {QString(), QString(), text(id, "review_start", c), SevClass::low,
                text(id, "interp_review_start", c)};
    }
    int sum = 0;
    int reviewed = 0;
    for (const Criterion& criterion : alvaradoCriteria) {
        const QString key = QString::fromLatin1(criterion.key);
        sum += b(values, key) ? criterion.points : 0;
        // Presence in the map counts as reviewed, whatever the answer: a box stored as unticked
        // adds 0 to the sum but 1 to this count.
        reviewed += values.contains(key) ? 1 : 0;
    }
    // Points are never negative, so open criteria can only raise the sum. A low sum is therefore
    // withheld until all eight are reviewed, while 5 or more is shown at once. For example,
    // rlq_tenderness and leukocytosis alone give 4 and ask for the rest; adding nausea gives 5 and
    // a result, which further ticks may still lift to the high band.
    if (sum <= 4 && reviewed < int(std::size(alvaradoCriteria))) {
        return {QString(), QString(), text(id, "review_all", c), SevClass::mod,
                text(id, "interp_review_all", c)};
    }
    const QString value = QString::number(sum);
    const QString unit = text(id, "points", c);
    // The bands are 0 to 4 low, 5 to 6 moderate and 7 to 10 high.
    if (sum <= 4) {
        return {value, unit, text(id, "risk_low", c), SevClass::low, text(id, "low", c)};
    }
    if (sum <= 6) {
        return {value, unit, text(id, "risk_mod", c), SevClass::mod, text(id, "mod", c)};
    }
    return {value, unit, text(id, "risk_high", c), SevClass::high, text(id, "critical", c)};
}

// ---- nexus ----------------------------------------------------------------------------------

CalculatorResult computeNexus(const CalcValues& values, const ComputeContext& c) {
    // Each key needs a checkbox of the same name in the field list. A criterion without one could
    // never be reviewed, and the negative result would be out of reach.
    static const QStringList criteria = {"midline_tenderness", "intoxication", "altered_loc",
                                         "focal_neuro", "distracting_injury"};
    return decisionRule(
        values, c, criteria,
        {"nexus", "positive", "negative", "imaging_yes", "imaging_no", SevClass::critical});
}

// ---- ottawa ---------------------------------------------------------------------------------

CalculatorResult computeOttawa(const CalcValues& values, const ComputeContext& c) {
    static const QStringList criteria = {"malleolar_tenderness", "midfoot_tenderness",
                                         "cannot_bear_weight"};
    return decisionRule(
        values, c, criteria,
        {"ottawa", "xray_yes", "xray_no", "action_yes", "action_no", SevClass::high});
}

// ---- lrinec ---------------------------------------------------------------------------------

struct ScoredOption {
    // A select holds one answer, so at most one row per field applies. The rows of a field are
    // alternatives, not steps to add: wbc "gt25" scores 2, not 1 + 2. The highest possible sum is
    // 13.
    const char* field;
    const char* option;
    int points;
};

// The options that score; every other answer counts 0.
constexpr ScoredOption lrinecPoints[] = {
    {"crp", "gt150", 4},         {"wbc", "15_to_25", 1},  {"wbc", "gt25", 2},
    {"hgb", "11_to_13_5", 1},    {"hgb", "lt11", 2},      {"sodium", "lt135", 2},
    {"creatinine", "gt1_41", 2}, {"glucose", "gt180", 1},
};

CalculatorResult computeLrinec(const CalcValues& values, const ComputeContext& c) {
    const char* id = "lrinec";
    static const char* const answers[] = {"crp", "wbc", "hgb", "sodium", "creatinine", "glucose"};
    for (const char* key : answers) {
        // All six answers are required, because an open one would otherwise score 0 just like the
        // lowest option. This also covers the empty map, so no separate check is needed.
        if (choice(values, key).isEmpty()) {
            return {calc_result::missingValue, QString(), QString(), SevClass::info, QString()};
        }
    }
    int sum = 0;
    for (const ScoredOption& scored : lrinecPoints) {
        sum += choice(values, scored.field) == QLatin1String(scored.option) ? scored.points : 0;
    }
    const QString value = QString::number(sum);
    const QString unit = text(id, "points", c);
    // The bands are 0 to 5, 6 to 7, and 8 or more. For example, crp "gt150", wbc "gt25" and sodium
    // "lt135" give 4 + 2 + 2 = 8 and land in the highest.
    if (sum <= 5) {
        return {value, unit, text(id, "risk_low", c), SevClass::low, text(id, "interp_low", c)};
    }
    if (sum <= 7) {
        return {value, unit, text(id, "risk_mod", c), SevClass::mod, text(id, "interp_mod", c)};
    }
    return {value, unit, text(id, "risk_high", c), SevClass::critical, text(id, "interp_high", c)};
}

// ---- glasgow_blatchford ---------------------------------------------------------------------

struct OptionValue {
    const char* option;
    double value;
};

// Each option stands for the lowest value of its band, which the score function bands again.
constexpr OptionValue ureaOptions[] = {
    {"bun0", 0}, {"bun2", 18.2}, {"bun3", 22.4}, {"bun4", 28}, {"bun6", 70},
};
constexpr OptionValue systolicOptions[] = {
    {"sbp0", 110},
    {"sbp1", 100},
    {"sbp2", 90},
    {"sbp3", 89},
};

// An empty or unknown option gives nullopt rather than 0, because 0 is the real value of "bun0".
// The array size N is deduced, so both tables share this function.
template <std::size_t N>
std::optional<double> optionValue(const OptionValue (&table)[N], const QString& option) {
    for (const OptionValue& entry : table) {
        if (option == QLatin1String(entry.option)) {
            return entry.value;
        }
    }
    return std::nullopt;
}

CalculatorResult computeGlasgowBlatchford(const CalcValues& values, const ComputeContext& c) {
    const char* id = "glasgow_blatchford";
    const QString sex = choice(values, "sex");
    const double hb = calc_values::n(values, QStringLiteral("hb"));
    const std::optional<double> urea = optionValue(ureaOptions, choice(values, "bun"));
    const std::optional<double> systolic = optionValue(systolicOptions, choice(values, "sbp"));
    // For urea and systolic this tests whether a value is present, not its size, so "bun0" with
    // its 0 passes. Writing !(hb > 0) instead of hb <= 0 also rejects NaN.
    if (sex.isEmpty() || !(hb > 0) || !urea || !systolic) {
        return {calc_result::missingValue, QString(), text(id, "complete", c), SevClass::info,
                text(id, "interp_complete", c)};
    }
    static const QStringList criteria = {"pulse_ge100", "melena", "syncope", "hepatic", "cardiac"};
    int ticked = 0;
    for (const QString& key : criteria) {
        ticked += b(values, key) ? 1 : 0;
    }
    // The two optionals may be dereferenced only because the check above has returned when either
    // was empty. The five flags and the three numbers go in by position, and a mix-up among them
    // would still compile.
    const int score = gbs_logic::computeGlasgowBlatchfordScore(
        b(values, "pulse_ge100"), b(values, "melena"), b(values, "syncope"), b(values, "hepatic"),
        b(values, "cardiac"), sex, *urea, hb, *systolic);
    // A score of 0 or 1 with nothing ticked is shown only once all five boxes are reviewed, since
    // open boxes could still raise it. A higher score or any tick is reported straight away.
    if (score > 1 || ticked > 0 || reviewedCount(values, criteria) == criteria.size()) {
        return gbs_logic::buildGlasgowBlatchfordResult(QString::fromLatin1(id), c.lang, score);
    }
    return {QString(), QString(), text(id, "review_all", c), SevClass::mod,
            text(id, "interp_review_all", c)};
}

// ---- definitions ----------------------------------------------------------------------------

CalculatorList buildEmergencyCalculators() {
    // The first argument of each entry must equal the id used in its compute function, which looks
    // up the result texts under it.
    return {
        emergency("alvarado", "personal_injury_outlined", 0xFFE74C3C,
                  {box("migration", 1), box("anorexia", 1), box("nausea", 1),
                   box("rlq_tenderness", 2), box("rebound", 1), box("temperature", 1),
                   box("leukocytosis", 2), box("left_shift", 1)},
                  computeAlvarado,
                  {"apandisit", "appendicitis", "sağ alt kadran ağrısı", "right lower quadrant",
                   "karın ağrısı", "apandisit skoru", "Appendizitis", "Blinddarmentzündung"}),
        emergency("nexus", "airline_seat_flat_angled", 0xFFF39C12,
                  {box("midline_tenderness"), box("intoxication"), box("altered_loc"),
                   box("focal_neuro"), box("distracting_injury")},
                  computeNexus,
                  {"servikal vertebra", "boyun travması", "c-spine", "cervical", "boyun kırığı",
                   "boyun", "boyun yaralanma", "Halswirbelsäule", "Zervikaltrauma"}),
        emergency(
            "ottawa", "directions_walk", 0xFF3498DB,
            {box("malleolar_tenderness"), box("midfoot_tenderness"), box("cannot_bear_weight")},
            computeOttawa,
            {"ayak bileği travması", "ayak fraktürü", "ankle fracture", "Ottawa rules", "ayak",
             "ayak bileği kuralları", "Knöchelfraktur", "Ottawa-Regeln"}),
        emergency("lrinec", "warning_amber_sharp", 0xFFC0392B,
                  {select("crp", {"lt150", "gt150"}), select("wbc", {"lt15", "15_to_25", "gt25"}),
                   select("hgb", {"gt13_5", "11_to_13_5", "lt11"}),
                   select("sodium", {"ge135", "lt135"}), select("creatinine", {"le1_41", "gt1_41"}),
                   select("glucose", {"le180", "gt180"})},
                  computeLrinec,
                  {"nekrotizan fasiit", "deri enfeksiyonu", "fasciitis", "necrotizing",
                   "derin enfeksiyon", "deri nekroz", "LRINEC skoru", "Nekrotisierende Fasziitis"}),
        emergency("glasgow_blatchford", "bloodtype_outlined", 0xFFE53E3E,
                  {select("sex", {"male", "female"}),
                   select("bun", {"bun0", "bun2", "bun3", "bun4", "bun6"}),
                   CalculatorField::numberInput(QStringLiteral("hb"), 3, 20, 0.1),
                   select("sbp", {"sbp0", "sbp1", "sbp2", "sbp3"}), box("pulse_ge100", 1),
                   box("melena", 1), box("syncope", 2), box("hepatic", 2), box("cardiac", 2)},
                  computeGlasgowBlatchford,
                  {"Glasgow Blatchford", "üst GI kanama", "upper GI bleed", "GI bleeding risk",
                   "gastrointestinal kanama", "GBS skoru", "hematemez", "melena",
                   "Gastrointestinalblutung", "obere GI-Blutung"}),
    };
}

} // namespace

const CalculatorList& emergencyCalculators() {
    // The list is built on the first call, and that initialization is thread-safe. Later calls
    // return the same object, so the reference stays valid until the program's static objects are
    // destroyed.
    static const CalculatorList list = buildEmergencyCalculators();
    return list;
}
