/*
 * Checks a lab-unit converter at three levels: the substance table with its categories and names,
 * the arithmetic on raw doubles, and the text that goes in and comes out. The conversion tests
 * look a substance up by id, pass typed text and a source unit to recalculate, and compare the
 * formatted tiles as "label=value" strings. Expected numbers are literals or spelled-out
 * arithmetic, so changing a factor, a label, the table order or a rounding rule shows up here as a
 * failed row. The tests share only read-only helpers and a constant, so they can run in any order.
 */
#include "core/data/l10n/i18n.h"
#include "core/data/unit_conversion_data.h"
#include "core/data/unit_converter_text.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace core_unit_conversion_test {

namespace {

using unit_conversion_data::allSubstances;
using unit_conversion_data::substancesForCategory;
using unit_converter_text::formatValue;
using unit_converter_text::parseInput;
using unit_converter_text::recalculate;

// Finds a table entry by exact id with a linear scan. The result is a reference into the list that
// allSubstances() returns, not a copy, so that list has to outlive the call.
const SubstanceDef& substance(const char* id) {
    for (const SubstanceDef& s : allSubstances()) {
        if (s.id == QLatin1String(id)) {
            return s;
        }
    }
    // ADD_FAILURE marks the test as failed but lets it run on; the fatal macros can't be used in a
    // function that returns a value. The first entry is returned so that the caller still has a
    // valid reference, which means later failures in that test may concern the wrong substance.
    ADD_FAILURE() << "no substance " << id;
    return allSubstances().first();
}

// Reduces a list to its ids in the original order, so one comparison covers content, count and
// order.
QStringList ids(const QList<SubstanceDef>& list) {
    QStringList out;
    for (const SubstanceDef& s : list) {
        out.append(s.id);
    }
    return out;
}

// "label=value" for each result tile, as the screen shows them.
QStringList tiles(const std::optional<ConversionResults>& results) {
    QStringList out;
    if (!results) {
        // The marker keeps "no result at all" apart from a result that holds an empty list, which
        // would give an empty string list.
        out.append(QStringLiteral("(none)"));
        return out;
    }
    for (const ConversionResult& r : *results) {
        out.append(r.label + QLatin1Char('=') + formatValue(r.value));
    }
    return out;
}

// Built from the code point U+03BC because the micro sign U+00B5 looks the same on screen but
// compares as a different character.
const QString mu = QString(QChar(0x03BC));

} // namespace

TEST(UnitConversionData, TableHoldsTheTwentyFiveSubstancesInOrder) {
    const QStringList expected = {
        "glukoz",     "hba1c",         "ure_bun",     "kreatinin",  "urik_asit",
        "albumin",    "total_protein", "bilirubin",   "crp",        "total_kol",
        "ldl",        "hdl",           "trigliserit", "kalsiyum",   "magnezyum",
        "fosfor",     "sodyum",        "potasyum",    "bikarbonat", "kan_gazi",
        "hemoglobin", "hematokrit",    "demir",       "ferritin",   "b12"};
    EXPECT_EQ(ids(allSubstances()), expected);
    for (const SubstanceDef& s : allSubstances()) {
        // The fatal check comes first because the next line calls first(), which must not be
        // called on an empty list.
        ASSERT_FALSE(s.units.isEmpty()) << s.id.toStdString();
        // The default unit has to be the first one listed, so reordering a substance's units also
        // means changing its default.
        EXPECT_EQ(s.defaultUnit, s.units.first().id) << s.id.toStdString();
        EXPECT_TRUE(s.units.size() == 2 || s.units.size() == 3) << s.id.toStdString();
    }
}

TEST(UnitConversionData, CategoryFilterKeepsTableOrder) {
    struct Row {
        const char* category;
        QStringList ids;
    };
    // Expected ids stand in table order within each category. An unknown or empty category gives
    // an empty list rather than the full table, and "ALL" does too, because matching is
    // case-sensitive.
    const Row rows[] = {
        {"lipids", {"total_kol", "ldl", "hdl", "trigliserit"}},
        {"electrolyte",
         {"kalsiyum", "magnezyum", "fosfor", "sodyum", "potasyum", "bikarbonat", "kan_gazi"}},
        {"hematology", {"hemoglobin", "hematokrit", "demir", "ferritin", "b12"}},
        {"biochem",
         {"glukoz", "hba1c", "ure_bun", "kreatinin", "urik_asit", "albumin", "total_protein",
          "bilirubin", "crp"}},
        {"unknown", {}},
        {"", {}},
        {"ALL", {}},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(ids(substancesForCategory(QString::fromLatin1(row.category))), row.ids)
            << row.category;
    }
    // Lower-case "all" is the one special value: it selects the whole table instead of matching a
    // category.
    EXPECT_EQ(ids(substancesForCategory(QStringLiteral("all"))), ids(allSubstances()));

    QStringList barIds;
    for (const auto& category : unit_conversion_data::categories()) {
        barIds.append(category.id);
        // Every chip has its label in every language.
        for (const char* lang : {"tr", "en", "de"}) {
            const QString key = QStringLiteral("unitConverter.categories.") + category.id;
            // The check is that the text differs from its key, so a lookup that hands the key back
            // counts as a missing label.
            EXPECT_NE(i18n::t(key, QString::fromLatin1(lang)), key) << lang;
        }
    }
    EXPECT_EQ(barIds, QStringList({"all", "biochem", "lipids", "electrolyte", "hematology"}));
}

TEST(UnitConversionData, TextsUseGreekMuAndSubscriptTwo) {
    // The line joins the unit labels with " · " in the order of the unit list.
    EXPECT_EQ(substance("kreatinin").unitLabelsLine(),
              QStringLiteral("mg/dL · ") + mu + QStringLiteral("mol/L"));
    EXPECT_EQ(substance("ferritin").unitLabelsLine(), mu + QStringLiteral("g/L · ng/mL"));
    EXPECT_FALSE(substance("demir").unitLabelsLine().contains(QChar(0x00B5))); // micro sign
    const QString sub2 = QString(QChar(0x2082));
    const SubstanceDef& gas = substance("kan_gazi");
    EXPECT_EQ(gas.name(QStringLiteral("tr")), QStringLiteral("Kan Gazı Basıncı (PaO") + sub2 +
                                                  QStringLiteral("/PaCO") + sub2 +
                                                  QStringLiteral(")"));
    EXPECT_EQ(gas.name(QStringLiteral("en")), QStringLiteral("Blood Gas Pressure (PaO") + sub2 +
                                                  QStringLiteral("/PaCO") + sub2 +
                                                  QStringLiteral(")"));
    EXPECT_EQ(gas.name(QStringLiteral("de")), QStringLiteral("Blutgasdruck (PaO") + sub2 +
                                                  QStringLiteral("/PaCO") + sub2 +
                                                  QStringLiteral(")"));
    // Any other code reads the Turkish name.
    EXPECT_EQ(substance("urik_asit").name(QStringLiteral("fr")), QStringLiteral("Ürik Asit"));
    EXPECT_EQ(substance("urik_asit").name(QStringLiteral("de")), QStringLiteral("Harnsäure"));
    EXPECT_EQ(substance("ure_bun").unitLabelsLine(),
              QStringLiteral("mg/dL (Üre) · mmol/L (Üre) · mg/dL (BUN)"));
}

// Typed text in a unit -> every result tile, as a clinician reads them off the screen.
TEST(UnitConversionData, ConvertedTilesForKnownLabValues) {
    struct Row {
        const char* substance;
        const char* text;
        const char* unit;
        QStringList tiles;
    };
    const QString umol = mu + QStringLiteral("mol/L");
    // A row lists tiles for the other units only, in unit order; the source unit gets none. For
    // example 100 mg/dL glucose is 100 / 18.016 = 5.5506, shown as 5.551, and 5 mmol/L is 5 *
    // 18.016 = 90.08. HbA1c is not a plain factor: 2 % gives a negative value, which is shown as
    // it is and not clamped to zero. Its 53 mmol/mol tile reads 6.999 because the unrounded value
    // stays just under 6.9995.
    const Row rows[] = {
        {"glukoz", "100", "mgdl", {"mmol/L=5.551"}},
        {"glukoz", "100", "mmoll", {"mg/dL=1802"}},
        {"glukoz", "5", "mmoll", {"mg/dL=90.08"}},
        {"glukoz", "5,5", "mmoll", {"mg/dL=99.09"}},
        {"hba1c", "7", "pct", {"mmol/mol (IFCC)=53.01"}},
        {"hba1c", "53", "mmolmol", {"% (NGSP/DCCT)=6.999"}},
        {"hba1c", "2", "pct", {"mmol/mol (IFCC)=-1.639"}},
        {"ure_bun", "10", "ure_mgdl", {"mmol/L (Üre)=1.665", "mg/dL (BUN)=4.662"}},
        {"kreatinin", "2000", "mgdl", {umol + "=176803"}},
        {"kreatinin", "2000", "umoll", {"mg/dL=22.62"}},
        {"urik_asit", "6", "mgdl", {umol + "=356.9", "mmol/L=0.3569"}},
        {"albumin", "0.5", "gl", {"g/dL=0.05"}},
        {"bilirubin", "1", "mgdl", {umol + "=17.1"}},
        {"crp", "1", "mgdl", {"mg/L=10"}},
        {"trigliserit", "150", "mgdl", {"mmol/L=1.693"}},
        {"total_kol", "200", "mgdl", {"mmol/L=5.173"}},
        {"kalsiyum", "10", "mgdl", {"mmol/L=2.495", "mEq/L=4.99"}},
        {"magnezyum", "2", "mgdl", {"mmol/L=0.8229", "mEq/L=1.646"}},
        {"sodyum", "140", "meql", {"mmol/L=140"}},
        {"potasyum", "4.5", "mmoll", {"mEq/L=4.5"}},
        {"bikarbonat", "24", "meql", {"mmol/L=24"}},
        {"kan_gazi", "100", "mmhg", {"kPa=13.33"}},
        {"kan_gazi", "13.3", "kpa", {"mmHg=99.76"}},
        {"hemoglobin", "14", "gdl", {"mmol/L=8.689", "g/L=140"}},
        {"hematokrit", "45", "pct", {"L/L=0.45"}},
        {"demir", "100", "ugdl", {umol + "=17.91"}},
        {"ferritin", "80", "ngml", {mu + "g/L=80"}},
        {"b12", "300", "pgml", {"pmol/L=221.4"}},
        // Not a number, or a unit the substance does not have: no tiles (the empty view).
        {"glukoz", "", "mgdl", {"(none)"}},
        {"glukoz", "   ", "mgdl", {"(none)"}},
        {"glukoz", ".", "mgdl", {"(none)"}},
        {"glukoz", ",", "mgdl", {"(none)"}},
        {"glukoz", "1.2.3", "mgdl", {"(none)"}},
        {"glukoz", "1,2.3", "mgdl", {"(none)"}},
        {"glukoz", "100", "umoll", {"(none)"}},
        {"hba1c", "7", "mgdl", {"(none)"}},
    };
    for (const Row& row : rows) {
        // The typed text is decoded as UTF-8 and passed on unparsed, so each row covers parsing,
        // conversion and formatting together.
        EXPECT_EQ(tiles(recalculate(substance(row.substance), QString::fromLatin1(row.unit),
                                    QString::fromUtf8(row.text))),
                  row.tiles)
            << row.substance << " " << row.text << " " << row.unit;
    }
}

TEST(UnitConversionData, LinearValuesAreComputedMultiplyFirst) {
    // The unrounded values the tiles start from.
    const auto glucose = substance("glukoz").convert(100, QStringLiteral("mgdl"));
    ASSERT_TRUE(glucose);
    // Compared for exact equality, so the order of operations counts: multiplying by a precomputed
    // 1 / 18.016 could differ in the last bit.
    EXPECT_EQ(glucose->first().value, 100.0 * 1.0 / 18.016);
    const auto urea = substance("ure_bun").convert(10, QStringLiteral("ure_mgdl"));
    // Fatal, because at(1) below needs two entries.
    ASSERT_EQ(urea->size(), 2);
    EXPECT_EQ(urea->at(0).value, 10.0 / 6.006);
    EXPECT_EQ(urea->at(1).value, 10.0 / 2.145);
    const auto bun = substance("ure_bun").convert(10, QStringLiteral("bun_mgdl"));
    ASSERT_EQ(bun->size(), 2);
    EXPECT_EQ(bun->at(0).label, QStringLiteral("mg/dL (Üre)"));
    // From BUN the value first goes to urea in mg/dL, 10 * 2.145 = 21.45, and is then divided by
    // the target's factor: 1.0 here, and 6.006 on the next line, which gives about 3.571.
    EXPECT_EQ(bun->at(0).value, 10.0 * 2.145 / 1.0);
    EXPECT_EQ(bun->at(1).value, 10.0 * 2.145 / 6.006);
    const auto hba1c = substance("hba1c").convert(7, QStringLiteral("pct"));
    // HbA1c is checked within a tolerance, unlike the linear substances above, whose results must
    // match to the last bit.
    EXPECT_NEAR(hba1c->first().value, 53.005464, 1e-6);
    EXPECT_NEAR(substance("hba1c").convert(53, QStringLiteral("mmolmol"))->first().value, 6.9994999,
                1e-7);
}

TEST(UnitConverterText, ParseRules) {
    struct Row {
        const char* text;
        std::optional<double> value;
    };
    // An empty value means the text is rejected. One comma or one dot may serve as the decimal
    // separator, with digits on at least one side, and outer blanks are ignored. Signs, exponents,
    // number words, inner blanks, a second separator and non-ASCII digits are all refused, so a
    // parsed value can't be negative.
    const Row rows[] = {
        {"5,5", 5.5},  {"5.5", 5.5},  {" 12 ", 12.0},   {".5", 0.5}, {",5", 0.5},
        {"5.", 5.0},   {"007", 7.0},  {".", {}},        {",", {}},   {"1.2.3", {}},
        {"1,2.3", {}}, {"1,2,3", {}}, {"", {}},         {"-5", {}},  {"+5", {}},
        {"1e3", {}},   {"NaN", {}},   {"Infinity", {}}, {"5 5", {}}, {"٥", {}},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(parseInput(QString::fromUtf8(row.text)), row.value) << row.text;
    }
}

TEST(UnitConverterText, ValueTextByMagnitude) {
    constexpr double inf = std::numeric_limits<double>::infinity();
    struct Row {
        double value;
        const char* text;
    };
    // The rows fit four decimals below 1, three below 10, two below 100, one below 1000 and none
    // from there on, judged by absolute value. So 0.35691 gives 0.3569, 22.624 gives 22.62 and
    // 1801.6 gives 1802. A negative value that rounds to zero loses its minus sign.
    const Row rows[] = {
        // Decimals by magnitude, trailing zeros and a bare point removed.
        {176803.39462517682, "176803"},
        {1801.6, "1802"},
        {999.95, "1000"},
        {356.909, "356.9"},
        {140.0, "140"},
        {22.624, "22.62"},
        {5.550621669626999, "5.551"},
        {0.05, "0.05"},
        {0.35690916661709593, "0.3569"},
        {-1.6393442622950818, "-1.639"},
        // Exact binary ties go away from zero, not to even.
        {1.0625, "1.063"},
        {-1.0625, "-1.063"},
        {1000.5, "1001"},
        {0.03125, "0.0313"},
        {2.5, "2.5"},
        // Zero and what rounds to it.
        {0.0, "0"},
        {-0.0, "0"},
        {0.00004, "0"},
        {-0.00004, "0"},
        // Not a number.
        {std::nan(""), "—"},
        {inf, "—"},
        {-inf, "—"},
        // Fixed-point at every magnitude: never an exponent, also from 1e21 (the binary value's
        // own digits).
        {999999999999999868928.0, "999999999999999868928"},
        {1e21, "1000000000000000000000"},
        {-1e21, "-1000000000000000000000"},
        {1.5e30, "1499999999999999889089448902656"},
        {8.84e25, "88400000000000003456106496"},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(formatValue(row.value), QString::fromUtf8(row.text)) << row.value;
    }
}

TEST(UnitConverterText, HugeTypedValuesShowAsNotANumber) {
    // 400 digits read as infinity; every tile then shows "—", never a made-up number.
    const QString huge = QStringLiteral("1") + QString(400, QLatin1Char('0'));
    // The text is still a valid number, so the tiles exist and carry a dash; "(none)" is kept for
    // input that does not parse.
    EXPECT_EQ(tiles(recalculate(substance("ure_bun"), QStringLiteral("ure_mgdl"), huge)),
              QStringList({"mmol/L (Üre)=—", "mg/dL (BUN)=—"}));
    // A long fraction reads as zero.
    const QString tiny =
        QStringLiteral("0.") + QString(400, QLatin1Char('0')) + QStringLiteral("1");
    // The value is 1e-401, far below the smallest positive double, so it underflows to zero and
    // gives a normal "0" tile instead of being rejected.
    EXPECT_EQ(tiles(recalculate(substance("glukoz"), QStringLiteral("mgdl"), tiny)),
              QStringList({"mmol/L=0"}));
}

TEST(UnitConverterText, CopyTextIsValueBlankUnit) {
    // The copied text uses the same rounding as the tile, so 5.550621… is copied as 5.551 and the
    // full precision is not carried along.
    EXPECT_EQ(unit_converter_text::copyText({QStringLiteral("mmol/L"), 5.550621669626999}),
              QStringLiteral("5.551 mmol/L"));
    EXPECT_EQ(unit_converter_text::copyText({mu + QStringLiteral("mol/L"), 176803.39}),
              QStringLiteral("176803 ") + mu + QStringLiteral("mol/L"));
}

} // namespace core_unit_conversion_test
