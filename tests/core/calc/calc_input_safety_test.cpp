// What careless or extreme input does to the computes: results that the quantity cannot take,
// select values that are not options, and numbers past the integer range.

#include "calc_test_support.h"

#include "core/data/all_calculators.h"

#include <gtest/gtest.h>

namespace core_calc_calc_input_safety_test {

using calc_test::run;
using calc_test::str;

namespace {

ComputeOutcome evaluate(const char* id, const CalcValues& values, const char* lang = "en") {
    const CalculatorPtr calculator =
        all_calculators::findDefinedCalculatorById(QString::fromLatin1(id));
    if (!calculator) {
        ADD_FAILURE() << "no calculator " << id;
        return {};
    }
    return calculator->compute.evaluate(
        values, ComputeContext{QString::fromLatin1(lang), QDate(2024, 3, 7)});
}

CalculatorResult incompleteOf(const char* id, const CalcValues& values) {
    const CalculatorPtr calculator =
        all_calculators::findDefinedCalculatorById(QString::fromLatin1(id));
    return calculator->compute.incompleteInput(
        values, ComputeContext{QStringLiteral("en"), QDate(2024, 3, 7)});
}

// The renal dosing patient of the published examples: male, 175 cm.
CalcValues renalPatient(double weight, double age, double creatinine, const char* drug = nullptr) {
    CalcValues values{{"weight", weight},
                      {"age", age},
                      {"sex", "male"},
                      {"height", 175.0},
                      {"creatinine", creatinine}};
    if (drug) {
        values.insert(QStringLiteral("drug"), drug);
    }
    return values;
}

} // namespace

// A published patient computes as before; an entry that drives the same formula below zero
// gives the calculator's incomplete-input result and is reported as rejected input.
TEST(CalcInputSafety, QuantitiesThatCannotBeNegativeRejectTheInput) {
    struct Row {
        const char* id;
        CalcValues sound;
        const char* soundValue; // the published value of the sound patient
        CalcValues impossible;
        const char* why;
    };
    const Row rows[] = {
        // ADAG: HbA1c 7 % is an average glucose of 154 mg/dL; 1 % would be -18 mg/dL.
        {"hba1c",
         {{"mode", "hba1c_to_glucose"}, {"value", 7.0}},
         "154",
         {{"mode", "hba1c_to_glucose"}, {"value", 1.0}},
         "negative glucose"},
        // Framingham: QT 400 ms at 60/min is 400 ms; QT 100 ms at 20/min would be -208 ms.
        {"qtc",
         {{"qt", 400.0}, {"hr", 60.0}, {"formula", "framingham"}},
         "400",
         {{"qt", 100.0}, {"hr", 20.0}, {"formula", "framingham"}},
         "negative interval"},
        // Calcium 8.0 mg/dL with albumin 2.0 g/dL corrects to 9.6; calcium 1 with albumin 10
        // would be -3.8.
        {"corr_ca",
         {{"calcium", 8.0}, {"albumin", 2.0}},
         "9.6",
         {{"calcium", 1.0}, {"albumin", 10.0}},
         "negative concentration"},
        // Cockcroft-Gault: 60 years, 72 kg, creatinine 1.0 mg/dL is 80 mL/min; at 150 years the
        // clearance would be negative.
        {"crcl",
         {{"age", 60.0}, {"sex", "male"}, {"weight", 72.0}, {"creatinine", 1.0}},
         "80",
         {{"age", 150.0}, {"sex", "male"}, {"weight", 72.0}, {"creatinine", 1.0}},
         "negative clearance"},
        // Vancomycin for the published renal patient is 1000 mg q12h; at 150 years its
        // clearance would be negative.
        {"vanco", renalPatient(70, 60, 1.0), "1000 mg", renalPatient(70, 150, 1.0),
         "negative clearance of the dosing aid"},
        {"aminoglycoside", renalPatient(70, 60, 1.0, "gentamicin"), "350 mg",
         renalPatient(70, 150, 1.0, "gentamicin"), "negative clearance of the dosing aid"},
        // US Navy body fat: waist and hip equal to the neck leave a share below zero.
        {"bfp",
         {{"sex", "female"}, {"height", 165.0}, {"neck", 33.0}, {"waist", 75.0}, {"hip", 98.0}},
         "28.4",
         {{"sex", "female"}, {"height", 175.0}, {"neck", 33.8}, {"waist", 40.0}, {"hip", 40.0}},
         "negative percentage"},
        // Mifflin-St Jeor: a 360-year-old would need less than nothing.
        {"harris_benedict",
         {{"sex", "female"},
          {"age", 40.0},
          {"weight", 60.0},
          {"height", 165.0},
          {"activity", "light"},
          {"formula", "mifflin"}},
         "1747",
         {{"sex", "male"},
          {"age", 360.0},
          {"weight", 20.0},
          {"height", 165.0},
          {"activity", "light"},
          {"formula", "mifflin"}},
         "negative energy need"},
    };
    for (const Row& row : rows) {
        const ComputeOutcome sound = evaluate(row.id, row.sound);
        EXPECT_FALSE(sound.inputRejected) << row.id;
        EXPECT_EQ(str(sound.result.value), row.soundValue) << row.id;

        const ComputeOutcome impossible = evaluate(row.id, row.impossible);
        EXPECT_TRUE(impossible.inputRejected) << row.id << ": " << row.why;
        EXPECT_EQ(impossible.result, incompleteOf(row.id, row.impossible))
            << row.id << ": " << row.why;
        EXPECT_FALSE(impossible.result.value.startsWith(QLatin1Char('-'))) << row.id;
    }
}

TEST(CalcInputSafety, ValuesThatTrulyCanBeNegativeStay) {
    // Anion gap 130 - (100 + 40) = -10 (an albumin-corrected gap is not asked for here), a
    // Centor score of -1 for a patient of 45 or more without findings, Wells DVT -2 with an
    // alternative diagnosis as likely.
    EXPECT_EQ(str(run("anion_gap", {{"sodium", 130.0}, {"chloride", 100.0}, {"bicarbonate", 40.0}})
                      .value),
              "-10");
    EXPECT_FALSE(
        evaluate("anion_gap", {{"sodium", 130.0}, {"chloride", 100.0}, {"bicarbonate", 40.0}})
            .inputRejected);
    EXPECT_EQ(str(run("centor", {{"exudate", false},
                                 {"nodes", false},
                                 {"no_cough", false},
                                 {"fever", false},
                                 {"age_band", "45_plus"}})
                      .value),
              "-1");
}

TEST(CalcInputSafety, SelectValuesThatAreNoOptionCountAsMissing) {
    struct Row {
        const char* id;
        CalcValues values;
        CalcValues withoutTheKey;
        const char* why;
    };
    const Row rows[] = {
        // Before, an unknown formula was computed as Framingham and echoed into the note.
        {"qtc",
         {{"qt", 400.0}, {"hr", 60.0}, {"formula", "hodges"}},
         {{"qt", 400.0}, {"hr", 60.0}},
         "unknown QTc formula"},
        // Before, an unknown antibiotic was dosed as gentamicin.
        {"aminoglycoside", renalPatient(70, 60, 1.0, "vancomycin"), renalPatient(70, 60, 1.0),
         "unknown aminoglycoside"},
        // Before, an unknown steroid counted with an equivalence of 1 mg.
        {"steroid",
         {{"steroid", "cortisone"}, {"dose", 25.0}, {"target", "prednisone"}},
         {{"dose", 25.0}, {"target", "prednisone"}},
         "unknown steroid"},
        // The number 1 is not the option text "1"; the text "1" is not the option 1.
        {"sofa", {{"resp", "4"}}, {}, "option of the wrong kind"},
        // A decimal that equals a whole-number option is that option.
        {"apache2",
         {{"aps", 10.0}, {"age_pts", 2.0}, {"chronic", 5.0}, {"gcs_score", 15.0}},
         {{"aps", 10.0}, {"age_pts", 2.0}, {"chronic", 5}, {"gcs_score", 15.0}},
         "5.0 is the option 5"},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(run(row.id, row.values), run(row.id, row.withoutTheKey)) << row.why;
    }
    EXPECT_FALSE(run("qtc", {{"qt", 400.0}, {"hr", 60.0}, {"formula", "hodges"}})
                     .interpretation.contains(QStringLiteral("hodges")));
}

TEST(CalcInputSafety, NumbersPastTheIntegerRangeGiveNoDose) {
    // A 19-digit weight: 15 mg/kg in 250 mg steps no longer fits 64 bits. The dose is not
    // shown (the silent guard), never a wrapped-around negative number.
    const CalculatorResult huge = run("vanco", renalPatient(1234567890123456789.0, 60, 1.0));
    EXPECT_EQ(str(huge.value), "—");
    EXPECT_FALSE(huge.interpretation.contains(QLatin1Char('-')));
    // The largest weight the form accepts (twelve digits) still computes a whole dose.
    EXPECT_EQ(str(run("vanco", renalPatient(999999999999.0, 60, 1.0)).value), "15000000000000 mg");
}

} // namespace core_calc_calc_input_safety_test
