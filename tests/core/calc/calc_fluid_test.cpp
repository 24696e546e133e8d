/*
 * Checks five fluid and electrolyte calculators: maintenance fluid, burn resuscitation, anion gap,
 * osmolarity and bicarbonate deficit. Each test builds value maps with a small helper or lambda
 * and compares value, unit, label and severity, with extra checks on the interpretation where it
 * carries a second number. Several patients are chosen so that a result falls on an exact half,
 * which fixes the rounding direction. Two tests deal with input that cannot be used: missing
 * entries give a guard result, while an infinite entry either raises or counts as incomplete,
 * depending on the calculator.
 */
#include "calc_test_support.h"

#include "core/data/calculators/calculator_lists.h"
#include "core/data/l10n/calc_table_check.h"
#include "core/data/l10n/i18n.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

namespace core_calc_calc_fluid_test {

using calc_test::checkPatients;
using calc_test::Expect;
using calc_test::expectResult;
using calc_test::Patient;
using calc_test::run;
using calc_test::str;

namespace {

const char* const kMissing = "\u2014";

CalcValues weight(double kg) {
    return {{"weight", kg}};
}

// The arguments follow the order of the subtraction, sodium − chloride − bicarbonate. Albumin is
// optional and is therefore added by the tests that need it.
CalcValues gap(double na, double cl, double hco3) {
    return {{"sodium", na}, {"chloride", cl}, {"bicarbonate", hco3}};
}

} // namespace

TEST(CalcFluid, HollidaySegarVolumesAndTheRoundingTie) {
    // The daily volume is 100 mL per kg for the first 10 kg, 50 for the next 10 and 20 for the
    // rest, so 25 kg gives 1000 + 500 + 100 = 1600. The label shows that volume divided by 24. For
    // 20 kg this is 62.5, another exact half that goes up to 63. A weight of 0 is a real entry and
    // gives 0, unlike an absent weight, which is guarded.
    checkPatients(
        "fluid_holliday",
        {
            {"10 kg", weight(10), {"1000", "mL/gün", "42 mL/saat", SevClass::info}},
            {"20 kg", weight(20), {"1500", "mL/gün", "63 mL/saat", SevClass::info}},
            {"25 kg", weight(25), {"1600", "mL/gün", "67 mL/saat", SevClass::info}},
            {"70 kg adult", weight(70), {"2500", "mL/gün", "104 mL/saat", SevClass::info}},
            // 1740 mL / 24 is exactly 72.5: the half goes up.
            {"32 kg: 72.5 shows 73", weight(32), {"1740", "mL/gün", "73 mL/saat", SevClass::info}},
            {"a present 0", weight(0), {"0", "mL/gün", "0 mL/saat", SevClass::info}},
        });
    EXPECT_EQ(str(run("fluid_holliday", weight(10)).interpretation), "Holliday-Segar method");
    // The Turkish unit and label stand in every language.
    checkPatients("fluid_holliday",
                  {{"German", weight(10), {"1000", "mL/gün", "42 mL/saat", SevClass::info}}}, "de");
    // The method name is translated even though unit and label are not, so the language code still
    // reaches this calculator.
    EXPECT_EQ(str(run("fluid_holliday", weight(10), "de").interpretation),
              "Holliday-Segar-Methode");
}

// The total is 4 mL × kg × percent of burnt surface, half of it for the first 8 hours and half for
// the next 16.
TEST(CalcFluid, ParklandOfKnownPatients) {
    const auto burn = [](double kg, double tbsa) {
        return CalcValues{{"weight", kg}, {"tbsa", tbsa}};
    };
    // For 70 kg and 20 % this is 4 × 70 × 20 = 5600, with 2800 in the first part. The severity
    // follows the percentage and not the volume: 19 % is low, 20 % moderate and 40 % high.
    checkPatients(
        "parkland",
        {
            {"70 kg, 20%", burn(70, 20), {"5600", "mL", "First 8h: 2800 mL", SevClass::mod}},
            {"70 kg, 19%", burn(70, 19), {"5320", "mL", "First 8h: 2660 mL", SevClass::low}},
            {"70 kg, 40%", burn(70, 40), {"11200", "mL", "First 8h: 5600 mL", SevClass::high}},
            {"80 kg, 50%", burn(80, 50), {"16000", "mL", "First 8h: 8000 mL", SevClass::high}},
            // 4 × 70.25 × 1 = 281 mL: the half, 140.5, rounds up on its own.
            {"halves round separately",
             burn(70.25, 1),
             {"281", "mL", "First 8h: 141 mL", SevClass::low}},
        });
    const CalculatorResult major = run("parkland", burn(70, 20));
    // The second half of the volume appears only in the interpretation, ahead of a blank line and
    // the text for the severity. That is why the beginning and the end are checked separately.
    EXPECT_TRUE(
        major.interpretation.startsWith(QStringLiteral("Next 16h: 2800 mL | Lactated Ringers\n\n")))
        << str(major.interpretation);
    // The expected ending is read from the text table, so rewording the entry does not break the
    // test, but choosing the wrong entry for 20 % does.
    EXPECT_TRUE(major.interpretation.endsWith(
        i18n::t(QStringLiteral("calcs.parkland.results.major_burn_interp"), QStringLiteral("en"))));
    EXPECT_TRUE(
        run("parkland", burn(70, 19))
            .interpretation.endsWith(i18n::t(
                QStringLiteral("calcs.parkland.results.threshold_interp"), QStringLiteral("en"))));
    const CalculatorResult tr = run("parkland", burn(70, 20), "tr");
    EXPECT_EQ(str(tr.label), "İlk 8 saat: 2800 mL");
    EXPECT_TRUE(
        tr.interpretation.startsWith(QStringLiteral("Sonraki 16 saat: 2800 mL | Ringer Laktat")));
    EXPECT_EQ(str(run("parkland", burn(70, 20), "de").label), "Erste 8 h: 2800 mL");
}

TEST(CalcFluid, AnionGapWithAndWithoutAlbuminAndTheRoundingTie) {
    // The upper limit of normal is 12: a gap of exactly 12 is normal, while 12.5 is shown as 13
    // and is elevated.
    checkPatients(
        "anion_gap",
        {
            {"140 − 104 − 24", gap(140, 104, 24), {"12", "mEq/L", "Normal", SevClass::low}},
            {"DKA 135 − 100 − 10", gap(135, 100, 10), {"25", "mEq/L", "Elevated", SevClass::high}},
            {"12.5 shows 13", gap(140, 103.5, 24), {"13", "mEq/L", "Elevated", SevClass::high}},
        });
    EXPECT_EQ(str(run("anion_gap", gap(140, 104, 24)).interpretation),
              str(i18n::t(QStringLiteral("calcs.anion_gap.results.interp"), QStringLiteral("en"))));

    // Low albumin hides part of the gap, so 2.5 is added for each g/dL below 4.0: 12 + 2.5 × (4.0
    // − 2.0) = 17.
    CalcValues low = gap(140, 104, 24);
    low.insert("albumin", 2.0);
    const CalculatorResult corrected = run("anion_gap", low);
    // The value stays at the measured 12, but label and severity are taken from the corrected 17.
    // A plain 12 would read "Normal", so the first line of the interpretation has to explain the
    // difference.
    expectResult(corrected, {"12", "mEq/L", "Elevated", SevClass::high}, "albumin 2.0");
    EXPECT_TRUE(
        corrected.interpretation.startsWith(QStringLiteral("Albumin-corrected AG: 17 mEq/L\n\n")))
        << str(corrected.interpretation);
    // An emptied albumin field means no correction.
    CalcValues cleared = gap(140, 104, 24);
    cleared.insert("albumin", CalcValue::none());
    EXPECT_EQ(str(run("anion_gap", cleared).label), "Normal");
    EXPECT_EQ(str(run("anion_gap", low, "de").label), "Erhöht");
    EXPECT_EQ(str(run("anion_gap", low, "tr").label), "Yüksek");
    EXPECT_EQ(str(run("anion_gap", gap(140, 104, 24), "de").label), "Normal");
}

// The sum is 2 × sodium + glucose / 18 + urea nitrogen / 2.8, so 140, 90 and 14 give 280 + 5 + 5 =
// 290.
TEST(CalcFluid, OsmolarityOfKnownPatients) {
    const auto osm = [](double na, double glu, double bun) {
        return CalcValues{{"sodium", na}, {"glucose", glu}, {"bun", bun}};
    };
    // Ethanol is divided by 4.6, so 46 mg/dL adds 10 and moves the same patient from 290, normal,
    // to 300, high.
    CalcValues drunk = osm(140, 90, 14);
    drunk.insert("ethanol", 46.0);
    CalcValues sober = osm(140, 90, 14);
    // A present 0 has to behave like a field left out, so this row expects the same result as the
    // one without ethanol.
    sober.insert("ethanol", 0.0);
    checkPatients(
        "osmolarity",
        {
            {"140 / 90 / 14", osm(140, 90, 14), {"290", "mOsm/kg", "Normal", SevClass::low}},
            {"ethanol 0 adds nothing", sober, {"290", "mOsm/kg", "Normal", SevClass::low}},
            {"ethanol 46 adds 10", drunk, {"300", "mOsm/kg", "High", SevClass::mod}},
            {"hyponatremia", osm(125, 90, 14), {"260", "mOsm/kg", "Low", SevClass::mod}},
            {"HHS", osm(150, 900, 56), {"370", "mOsm/kg", "High", SevClass::mod}},
        });
    EXPECT_EQ(str(run("osmolarity", drunk, "de").label), "Hoch");
    EXPECT_EQ(str(run("osmolarity", osm(125, 90, 14), "tr").label), "Düşük");
}

// The deficit is 0.3 × weight × (target − current): 0.3 × 70 × 6 = 126 mEq.
TEST(CalcFluid, BicarbonateDeficit) {
    const auto bic = [](double kg, double current, double target) {
        return CalcValues{{"weight", kg}, {"current_hco3", current}, {"target_hco3", target}};
    };
    // With the target below the current value the formula would give 0.3 × 70 × −2 = −42. The
    // result is held at 0, and label and severity change with it, since there is nothing to
    // replace.
    checkPatients("bicarb_deficit",
                  {
                      {"70 kg, 12 → 18",
                       bic(70, 12, 18),
                       {"126", "mEq", "Approximate HCO₃⁻ deficit", SevClass::mod}},
                      {"target equal",
                       bic(70, 18, 18),
                       {"0", "mEq", "No calculated bicarbonate deficit", SevClass::info}},
                      {"target below",
                       bic(70, 20, 18),
                       {"0", "mEq", "No calculated bicarbonate deficit", SevClass::info}},
                  });
    const CalculatorResult r = run("bicarb_deficit", bic(70, 12, 18));
    // The interpretation carries its link as raw markup, so the brackets and the calc: target
    // belong to the expected text.
    EXPECT_TRUE(r.interpretation.startsWith(
        QStringLiteral("Total [HCO₃⁻ deficit](calc:bicarb_deficit) 126 mEq.\n\n")))
        << str(r.interpretation);
}

TEST(CalcFluid, GuardsInlineAndFromTheTables) {
    struct Row {
        const char* id;
        CalcValues values;
        const char* lang;
        const char* label;
        const char* interpretation; // a prefix
    };
    // Each row leaves at least one required input out. The "fr" row is needed because the fallback
    // differs by source: these inline guards turn to Turkish, whereas a HOMA-IR label asked for in
    // French comes out in English.
    const std::vector<Row> rows = {
        {"fluid_holliday",
         {},
         "en",
         "Complete Required Inputs",
         "Enter patient weight to calculate maintenance fluid."},
        {"fluid_holliday",
         {{"weight", CalcValue::none()}},
         "de",
         "Pflichtangaben ergänzen",
         "Geben Sie das Patientengewicht ein."},
        // The inline guards fall back to Turkish for any other code.
        {"fluid_holliday",
         {},
         "fr",
         "Gerekli Verileri Tamamlayın",
         "Sıvı hesaplamak için hasta kilosunu girin."},
        {"anion_gap",
         {{"sodium", 140.0}, {"chloride", 104.0}},
         "en",
         "Complete Required Inputs",
         "Enter sodium, chloride, and bicarbonate to calculate the anion gap."},
        {"anion_gap",
         {},
         "tr",
         "Gerekli Verileri Tamamlayın",
         "Anyon açığı hesaplamak için sodyum"},
        {"parkland",
         {{"weight", 70.0}},
         "en",
         "Complete Required Inputs",
         "Enter both weight and %TBSA"},
        {"osmolarity",
         {{"sodium", 140.0}, {"glucose", 90.0}},
         "en",
         "Complete Required Inputs",
         "Enter sodium, glucose, and BUN"},
        {"bicarb_deficit",
         {{"weight", 70.0}, {"current_hco3", 12.0}},
         "de",
         "Pflichtangaben ergänzen",
         "Geben Sie Gewicht"},
    };
    for (const auto& row : rows) {
        const CalculatorResult r = run(row.id, row.values, row.lang);
        // Value, unit and severity are the same for every guard, so the rows carry only the label
        // and the text. The note joins id and language because one id appears in several rows.
        expectResult(r, {kMissing, "", row.label, SevClass::mod},
                     std::string(row.id) + " " + row.lang);
        EXPECT_TRUE(r.interpretation.startsWith(QString::fromUtf8(row.interpretation)))
            << row.id << ": " << str(r.interpretation);
    }
}

TEST(CalcFluid, VolumesThatAreNotFiniteRaiseToTheScreen) {
    // A typed run of hundreds of digits reads as infinite: no volume can be ordered, and the
    // screen shows its invalid-input notice.
    EXPECT_THROW(run("fluid_holliday", {{"weight", "1e400"}}), std::invalid_argument);
    EXPECT_THROW(run("parkland", {{"weight", 70.0}, {"tbsa", "1e400"}}), std::invalid_argument);
    // With a weight of 0 the product is 0 × infinity, which is not a number and neither large nor
    // zero. It must raise as well, so a check for infinity alone would not be enough.
    EXPECT_THROW(run("parkland", {{"weight", 0.0}, {"tbsa", "Infinity"}}), std::invalid_argument);
    // The other three keep to the engine's rule: incomplete input, never "Infinity".
    EXPECT_EQ(
        str(run("anion_gap", {{"sodium", "1e400"}, {"chloride", 104.0}, {"bicarbonate", 24.0}})
                .value),
        kMissing);
    // Glucose is only one term of the sum, yet a single infinite term spoils the total, so the
    // whole result is withheld.
    EXPECT_EQ(
        str(run("osmolarity", {{"sodium", 140.0}, {"glucose", "1e400"}, {"bun", 14.0}}).value),
        kMissing);
    EXPECT_EQ(str(run("bicarb_deficit",
                      {{"weight", "1e400"}, {"current_hco3", 12.0}, {"target_hco3", 18.0}})
                      .value),
              kMissing);
}

TEST(CalcFluid, DefinitionsAndTexts) {
    const QStringList ids = {"fluid_holliday", "parkland", "anion_gap", "osmolarity",
                             "bicarb_deficit"};
    EXPECT_EQ(calc_table_check::missingOrIncompleteCalculatorTexts(ids),
              QList<calc_table_check::CalculatorTextProblem>{});
    const CalculatorList& list = fluidCalculators();
    // Stops the test when the sizes differ, so the indexed access below stays within the list.
    ASSERT_EQ(list.size(), ids.size());
    for (qsizetype i = 0; i < ids.size(); ++i) {
        // The position in the list must match too: moving a calculator within fluidCalculators()
        // means changing ids in the same way.
        EXPECT_EQ(list.at(i)->id, ids.at(i));
        EXPECT_EQ(list.at(i)->category, QStringLiteral("fluid"));
    }
}

} // namespace core_calc_calc_fluid_test
