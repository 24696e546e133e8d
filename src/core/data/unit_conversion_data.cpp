/*
 * Builds the converter's substance table once and answers lookups and conversions from it. Each
 * substance carries its own conversion function: most are linear and scale through the default
 * unit by a factor table, while HbA1c has an offset and uses its own pair of formulas. The
 * per-category tables are copied out of the full table, so the first category lookup builds both.
 * Values are computed in double and never rounded here. An unknown unit id gives no result, and an
 * unknown category an empty list.
 */
#include "core/data/unit_conversion_data.h"

#include <utility>

// Returns a reference into this substance, so it must not outlive it. The match is exact and
// case-sensitive: "en-US" or "EN" falls through to the Turkish name.
const QString& SubstanceDef::name(const QString& lang) const {
    if (lang == QLatin1String("en")) {
        return nameEn;
    }
    if (lang == QLatin1String("de")) {
        return nameDe;
    }
    return nameTr;
}

QString SubstanceDef::unitLabelsLine() const {
    QStringList labels;
    labels.reserve(units.size());
    for (const UnitDef& unit : units) {
        labels.append(unit.label);
    }
    return labels.join(QStringLiteral(" · "));
}

// A linear search that compares ids exactly. The label is returned as a copy, so it stays usable
// without the substance.
std::optional<QString> SubstanceDef::unitLabel(const QString& unitId) const {
    for (const UnitDef& unit : units) {
        if (unit.id == unitId) {
            return unit.label;
        }
    }
    return std::nullopt;
}

namespace {

// Converts through the default unit. With the glucose factors (mgdl 1.0, mmoll 18.016), 5 mmol/L
// is 5 × 18.016 = 90.08 mg/dL, and dividing by 1.0 leaves it so.
std::optional<ConversionResults> linearConvert(double value, const QString& fromUnitId,
                                               const QList<UnitDef>& units,
                                               const QHash<QString, double>& factors) {
    const auto from = factors.constFind(fromUnitId);
    // The source unit is checked against the factors, not the unit list, so both must hold the
    // same ids.
    if (from == factors.constEnd()) {
        return std::nullopt;
    }
    ConversionResults results;
    for (const UnitDef& unit : units) {
        // The source unit is left out, so a substance with n units gives n - 1 results in menu
        // order.
        if (unit.id == fromUnitId) {
            continue;
        }
        // Multiply first, then divide: the order fixes the last bit of every shown value.
        const double inDefaultUnits = value * *from;
        // A unit missing from the factors would read as 0.0 here and turn the result into a
        // division by zero, which is why each unit needs a factor.
        results.append({unit.label, inDefaultUnits / factors.value(unit.id)});
    }
    return results;
}

} // namespace

SubstanceDef SubstanceDef::linear(QString id, QString category, QString nameTr, QString nameEn,
                                  QString nameDe, QList<UnitDef> units, QString defaultUnit,
                                  QHash<QString, double> factors) {
    SubstanceDef substance{
        std::move(id),     std::move(category), std::move(nameTr),      std::move(nameEn),
        std::move(nameDe), std::move(units),    std::move(defaultUnit), {}};
    // The function owns its units and factors instead of pointing back at the substance, so the
    // substance can be copied or moved freely. The units are taken from the substance because the
    // parameter has already been moved from.
    substance.convert = [units = substance.units,
                         factors = std::move(factors)](double value, const QString& fromUnitId) {
        return linearConvert(value, fromUnitId, units, factors);
    };
    return substance;
}

namespace unit_conversion_data {

namespace {

// Both HbA1c directions share these two constants, which keeps them inverse to each other.
constexpr double hba1cIntercept = 2.15;
constexpr double hba1cSlope = 0.0915;

// "μ" is U+03BC (Greek small letter mu), not the micro sign U+00B5; "₂" is U+2082.
const QString mu = QString(QChar(0x03BC));
// These strings are built at run time and read by buildTable(), so the table may only be requested
// once this file's globals are initialised.
const QString sub2 = QString(QChar(0x2082));

UnitDef unit(const char* id, const QString& label) {
    return {QString::fromLatin1(id), label};
}
// Labels are decoded as UTF-8 because some hold non-ASCII letters, such as "mg/dL (Üre)"; ids are
// plain ASCII.
UnitDef unit(const char* id, const char* label) {
    return {QString::fromLatin1(id), QString::fromUtf8(label)};
}

// Built by hand because the offset cannot be expressed as a factor. The function captures copies
// of both units and returns the one other value, or none for a foreign id.
SubstanceDef hba1c() {
    const UnitDef percent = unit("pct", "% (NGSP/DCCT)");
    const UnitDef ifcc = unit("mmolmol", "mmol/mol (IFCC)");
    SubstanceDef substance{QStringLiteral("hba1c"),
                           QStringLiteral("biochem"),
                           QStringLiteral("HbA1c"),
                           QStringLiteral("HbA1c"),
                           QStringLiteral("HbA1c"),
                           {percent, ifcc},
                           percent.id,
                           {}};
    substance.convert = [percent,
                         ifcc](double value,
                               const QString& fromUnitId) -> std::optional<ConversionResults> {
        if (fromUnitId == percent.id) {
            return ConversionResults{{ifcc.label, hba1cPercentToMmolPerMol(value)}};
        }
        if (fromUnitId == ifcc.id) {
            return ConversionResults{{percent.label, hba1cMmolPerMolToPercent(value)}};
        }
        return std::nullopt;
    };
    return substance;
}

QList<SubstanceDef> buildTable() {
    const auto s = [](const char* text) {
        return QString::fromUtf8(text);
    };
    const UnitDef mgdl = unit("mgdl", "mg/dL");
    const UnitDef mmoll = unit("mmoll", "mmol/L");
    const UnitDef meql = unit("meql", "mEq/L");
    const UnitDef umoll = unit("umoll", mu + QStringLiteral("mol/L"));
    const UnitDef gdl = unit("gdl", "g/dL");
    const UnitDef gl = unit("gl", "g/L");
    // Gives " (PaO₂/PaCO₂)", appended to the blood gas name in all three languages.
    const QString bloodGas =
        QStringLiteral(" (PaO") + sub2 + QStringLiteral("/PaCO") + sub2 + QStringLiteral(")");

    QList<SubstanceDef> table;
    // Adds one linear substance whose default is the first unit listed, so the list must not be
    // empty and the first unit's factor must be 1.0.
    const auto add = [&](const char* id, const char* category, const char* tr, const char* en,
                         const char* de, QList<UnitDef> units, QHash<QString, double> factors) {
        // Read before the call, since the list is moved away in the argument list.
        const QString defaultUnit = units.first().id;
        table.append(SubstanceDef::linear(s(id), s(category), s(tr), s(en), s(de), std::move(units),
                                          defaultUnit, std::move(factors)));
    };
    // The same for names already assembled as QString.
    const auto addNamed = [&](const char* id, const char* category, const QString& tr,
                              const QString& en, const QString& de, QList<UnitDef> units,
                              QHash<QString, double> factors) {
        const QString defaultUnit = units.first().id;
        table.append(SubstanceDef::linear(s(id), s(category), tr, en, de, std::move(units),
                                          defaultUnit, std::move(factors)));
    };

    // Biochemistry
    add("glukoz", "biochem", "Glukoz", "Glucose", "Glukose", {mgdl, mmoll},
        {{"mgdl", 1.0}, {"mmoll", 18.016}});
    // Appended at this point because the order of these statements is the list order.
    table.append(hba1c());
    // Urea and BUN are separate units of one substance: 42.9 mg/dL urea gives 42.9 ÷ 2.145 = 20
    // mg/dL BUN.
    add("ure_bun", "biochem", "Üre / BUN", "Urea / BUN", "Harnstoff / BUN",
        {unit("ure_mgdl", "mg/dL (Üre)"), unit("ure_mmoll", "mmol/L (Üre)"),
         unit("bun_mgdl", "mg/dL (BUN)")},
        {{"ure_mgdl", 1.0}, {"ure_mmoll", 6.006}, {"bun_mgdl", 2.145}});
    add("kreatinin", "biochem", "Kreatinin", "Creatinine", "Kreatinin", {mgdl, umoll},
        {{"mgdl", 1.0}, {"umoll", 0.011312}});
    // The two molar factors must stay a factor of 1000 apart, or µmol/L and mmol/L would disagree.
    add("urik_asit", "biochem", "Ürik Asit", "Uric Acid", "Harnsäure", {mgdl, umoll, mmoll},
        {{"mgdl", 1.0}, {"umoll", 0.016811}, {"mmoll", 16.811}});
    add("albumin", "biochem", "Albumin", "Albumin", "Albumin", {gdl, gl},
        {{"gdl", 1.0}, {"gl", 0.1}});
    add("total_protein", "biochem", "Total Protein", "Total Protein", "Gesamtprotein", {gdl, gl},
        {{"gdl", 1.0}, {"gl", 0.1}});
    add("bilirubin", "biochem", "Bilirubin", "Bilirubin", "Bilirubin", {mgdl, umoll},
        {{"mgdl", 1.0}, {"umoll", 0.058466}});
    // Here mg/L comes first and is the default, so the mg/dL factor is 10: 0.5 mg/dL becomes 5
    // mg/L.
    add("crp", "biochem", "CRP", "CRP", "CRP", {unit("mgl", "mg/L"), mgdl},
        {{"mgl", 1.0}, {"mgdl", 10.0}});
    // Lipids
    add("total_kol", "lipids", "Total Kolesterol", "Total Cholesterol", "Gesamtcholesterin",
        {mgdl, mmoll}, {{"mgdl", 1.0}, {"mmoll", 38.665}});
    add("ldl", "lipids", "LDL Kolesterol", "LDL Cholesterol", "LDL-Cholesterin", {mgdl, mmoll},
        {{"mgdl", 1.0}, {"mmoll", 38.665}});
    add("hdl", "lipids", "HDL Kolesterol", "HDL Cholesterol", "HDL-Cholesterin", {mgdl, mmoll},
        {{"mgdl", 1.0}, {"mmoll", 38.665}});
    add("trigliserit", "lipids", "Trigliserit", "Triglycerides", "Triglyzeride", {mgdl, mmoll},
        {{"mgdl", 1.0}, {"mmoll", 88.574}});
    // Electrolytes and blood gas
    add("kalsiyum", "electrolyte", "Kalsiyum", "Calcium", "Kalzium", {mgdl, mmoll, meql},
        {{"mgdl", 1.0}, {"mmoll", 4.008}, {"meql", 2.004}});
    // The mEq/L factor is a rounded half of the mmol/L one, so 1 mmol/L gives about 1.9999 mEq/L,
    // not exactly 2.
    add("magnezyum", "electrolyte", "Magnezyum", "Magnesium", "Magnesium", {mgdl, mmoll, meql},
        {{"mgdl", 1.0}, {"mmoll", 2.4305}, {"meql", 1.2153}});
    add("fosfor", "electrolyte", "Fosfor", "Phosphorus", "Phosphor", {mgdl, mmoll},
        {{"mgdl", 1.0}, {"mmoll", 3.0974}});
    // The ions carry a single charge, so both factors are 1.0 and the value passes through
    // unchanged.
    add("sodyum", "electrolyte", "Sodyum", "Sodium", "Natrium", {meql, mmoll},
        {{"meql", 1.0}, {"mmoll", 1.0}});
    add("potasyum", "electrolyte", "Potasyum", "Potassium", "Kalium", {meql, mmoll},
        {{"meql", 1.0}, {"mmoll", 1.0}});
    add("bikarbonat", "electrolyte", "Bikarbonat", "Bicarbonate", "Bikarbonat", {meql, mmoll},
        {{"meql", 1.0}, {"mmoll", 1.0}});
    addNamed("kan_gazi", "electrolyte", s("Kan Gazı Basıncı") + bloodGas,
             s("Blood Gas Pressure") + bloodGas, s("Blutgasdruck") + bloodGas,
             {unit("mmhg", "mmHg"), unit("kpa", "kPa")}, {{"mmhg", 1.0}, {"kpa", 7.5006}});
    // Hematology
    add("hemoglobin", "hematology", "Hemoglobin", "Hemoglobin", "Hämoglobin", {gdl, mmoll, gl},
        {{"gdl", 1.0}, {"mmoll", 1.6113}, {"gl", 0.1}});
    // The id "pct" also occurs in HbA1c; ids need to be unique only within a substance. 45 %
    // becomes 45 ÷ 100 = 0.45 L/L.
    add("hematokrit", "hematology", "Hematokrit", "Hematocrit", "Hämatokrit",
        {unit("pct", "%"), unit("ll", "L/L")}, {{"pct", 1.0}, {"ll", 100.0}});
    add("demir", "hematology", "Demir (Serum)", "Serum Iron", "Serumeisen",
        {unit("ugdl", mu + QStringLiteral("g/dL")), umoll}, {{"ugdl", 1.0}, {"umoll", 5.5845}});
    add("ferritin", "hematology", "Ferritin", "Ferritin", "Ferritin",
        {unit("ugl", mu + QStringLiteral("g/L")), unit("ngml", "ng/mL")},
        {{"ugl", 1.0}, {"ngml", 1.0}});
    add("b12", "hematology", "Vitamin B12 (Kobalamin)", "Vitamin B12 (Cobalamin)",
        "Vitamin B12 (Cobalamin)", {unit("pgml", "pg/mL"), unit("pmoll", "pmol/L")},
        {{"pgml", 1.0}, {"pmoll", 1.3553}});
    return table;
}

} // namespace

// The local static is built by the first caller, and C++ makes concurrent first calls wait for it.
const QList<SubstanceDef>& allSubstances() {
    static const QList<SubstanceDef> table = buildTable();
    return table;
}

// The category tables hold copies of the substances, so the same substance has a different address
// here than in allSubstances(); compare by id.
const QList<SubstanceDef>& substancesForCategory(const QString& categoryId) {
    // One table per category, built with the first call like the whole table: callers hold
    // references into them as into allSubstances().
    static const QHash<QString, QList<SubstanceDef>> byCategory = [] {
        QHash<QString, QList<SubstanceDef>> tables;
        for (const SubstanceDef& substance : allSubstances()) {
            tables[substance.category].append(substance);
        }
        return tables;
    }();
    // Static so that the reference returned for an unknown category stays valid.
    static const QList<SubstanceDef> none;
    if (categoryId == QLatin1String("all")) {
        return allSubstances();
    }
    const auto found = byCategory.constFind(categoryId);
    return found == byCategory.constEnd() ? none : found.value();
}

// Apart from "all", the ids must match the category strings in buildTable(), or a chip would show
// an empty list.
const QList<Category>& categories() {
    static const QList<Category> list = {
        {QStringLiteral("all"), QStringLiteral("grid_view_rounded")},
        {QStringLiteral("biochem"), QStringLiteral("science_rounded")},
        {QStringLiteral("lipids"), QStringLiteral("water_drop_rounded")},
        {QStringLiteral("electrolyte"), QStringLiteral("bolt_rounded")},
        {QStringLiteral("hematology"), QStringLiteral("bloodtype_rounded")},
    };
    return list;
}

// 7 % gives (7 - 2.15) ÷ 0.0915, about 53 mmol/mol. A percentage below 2.15 gives a negative
// value, as no range is checked.
double hba1cPercentToMmolPerMol(double percent) {
    return (percent - hba1cIntercept) / hba1cSlope;
}

// The inverse: 53 mmol/mol gives 53 × 0.0915 + 2.15 = 6.9995 %.
double hba1cMmolPerMolToPercent(double mmolPerMol) {
    return mmolPerMol * hba1cSlope + hba1cIntercept;
}

} // namespace unit_conversion_data
