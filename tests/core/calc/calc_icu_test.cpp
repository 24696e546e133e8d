/*
 * Pins the results of six intensive-care calculators: score, unit, label and severity, and for
 * selected cases the interpretation text and its German and Turkish versions. A case starts as a
 * map of input keys to values, built inline or by the small builders below, and goes by calculator
 * id and optional language code through run, which gives a result to compare. Tables sit on both
 * sides of the band limits, so moving a limit by one point breaks a row. The builders hand out
 * fresh maps and the tests share no mutable state, so they can run in any order. The last test
 * checks the registry entries and texts instead of the computed results.
 */
#include "calc_test_support.h"

#include "core/data/l10n/calc_table_check.h"
#include "core/data/l10n/i18n.h"

#include <gtest/gtest.h>

namespace core_calc_calc_icu_test {

using calc_test::checkPatients;
using calc_test::Expect;
using calc_test::expectResult;
using calc_test::Patient;
using calc_test::run;
using calc_test::str;

namespace {

// Serves as the expected registry order as well as the list of ids whose texts are checked. The
// comparison is between whole lists, so a new, removed or moved entry in the icu category must be
// mirrored here.
const QStringList kIcu = {"qsofa", "sofa", "apache2", "saps2", "curreri", "nutric"};

// The six organ grades go in as integers, not as text, and the score is their plain sum: sofaOf(3,
// 2, 1, 4, 0, 0) gives 10. The argument order follows the keys below, so swapping two arguments
// changes the patient but not the total.
CalcValues sofaOf(int resp, int coag, int liver, int cardio, int cns, int renal) {
    return {{"resp", resp},     {"coag", coag}, {"liver_s", liver},
            {"cardio", cardio}, {"cns", cns},   {"renal", renal}};
}

// A medical admission, 65 years, tachycardic and hypotensive, oliguric, mild acidosis:
// age 12 + HR 4 + SBP 5 + urine 4 + BUN 6 + bicarbonate 3 + medical 6 = 40 points before
// oxygenation, temperature and coma scale.
CalcValues sapsPatient() {
    // chronic and admit hold the points themselves, while the other numbers are measurements that
    // the calculator grades. pao2_fio2 is left out on purpose: with mech_vent false the ratio is
    // not required, so this patient is complete without it.
    return {{"age", 65.0},      {"hr", 130.0},     {"sbp", 90.0},       {"urine", 800.0},
            {"bun", 30.0},      {"sodium", 140.0}, {"potassium", 4.0},  {"bicarb", 18.0},
            {"bilirubin", 1.0}, {"wbc", 10.0},     {"gcs_score", 15.0}, {"chronic", 0},
            {"admit", 6},       {"temp39", false}, {"mech_vent", false}};
}

// Takes the map by value, so the caller's base patient stays unchanged and each table row starts
// from the same 40 points. Inserting under an existing key replaces the old value, which lets a
// row override one finding, and a new key is simply added.
CalcValues with(CalcValues values, std::initializer_list<std::pair<const char*, CalcValue>> set) {
    for (const auto& [key, value] : set) {
        values.insert(QString::fromLatin1(key), value);
    }
    return values;
}

// Works on its own copy, like the function above. Removing a key that is not in the map does
// nothing, so a row may name an input that the base patient never had, as the pao2_fio2 row
// further down does.
CalcValues without(CalcValues values, const char* key) {
    values.remove(QString::fromLatin1(key));
    return values;
}

} // namespace

// An empty map and three unticked boxes are different states. With no key present the value is an
// empty string and the label asks for evaluation; once the keys exist, even as false, the score is
// a real "0". The change from low to high severity lies between one and two ticks.
TEST(CalcIcu, QsofaCountsTicksFromTheFirstTouch) {
    checkPatients(
        "qsofa", {
                     {"untouched form", {}, {"", "points", "Evaluate All Criteria", SevClass::low}},
                     {"ticked and cleared",
                      {{"rr22", false}, {"gcs14", false}, {"sbp100", false}},
                      {"0", "points", "Low qSOFA", SevClass::low}},
                     {"one criterion",
                      {{"rr22", true}, {"gcs14", false}, {"sbp100", false}},
                      {"1", "points", "Low qSOFA", SevClass::low}},
                     {"tachypnoea and hypotension",
                      {{"rr22", true}, {"gcs14", false}, {"sbp100", true}},
                      {"2", "points", "qSOFA Positive", SevClass::high}},
                     {"all three",
                      {{"rr22", true}, {"gcs14", true}, {"sbp100", true}},
                      {"3", "points", "qSOFA Positive", SevClass::high}},
                 });
    // The untouched form carries its own prompt instead of a score explanation, so the whole
    // sentence is compared.
    EXPECT_EQ(str(run("qsofa", {}).interpretation),
              "Enter clinical findings to calculate qSOFA score.");
}

// The rows bracket the limits: 1 and 2, 5 and 6, 9 and 10. Totals 2 to 5 and 6 to 9 share the
// severity mod and differ only in their label, so a check of severity alone would miss a shift
// between them. The maximum is six grades of 4, which makes 24.
TEST(CalcIcu, SofaBandsOfKnownPatients) {
    checkPatients("sofa",
                  {
                      {"healthy",
                       sofaOf(0, 0, 0, 0, 0, 0),
                       {"0", "points", "Low Measured Organ Dysfunction", SevClass::low}},
                      {"one point",
                       sofaOf(1, 0, 0, 0, 0, 0),
                       {"1", "points", "Low Measured Organ Dysfunction", SevClass::low}},
                      {"acute rise of 2",
                       sofaOf(1, 1, 0, 0, 0, 0),
                       {"2", "points", "Organ Dysfunction Present", SevClass::mod}},
                      {"5",
                       sofaOf(2, 1, 0, 1, 1, 0),
                       {"5", "points", "Organ Dysfunction Present", SevClass::mod}},
                      // Septic shock on norepinephrine 0.2 µg/kg/min with ARDS and AKI.
                      {"6",
                       sofaOf(2, 1, 0, 1, 1, 1),
                       {"6", "points", "Substantial Organ Dysfunction Burden", SevClass::mod}},
                      {"9",
                       sofaOf(3, 2, 1, 1, 1, 1),
                       {"9", "points", "Substantial Organ Dysfunction Burden", SevClass::mod}},
                      {"10",
                       sofaOf(3, 2, 1, 4, 0, 0),
                       {"10", "points", "Very High Organ Dysfunction Burden", SevClass::high}},
                      {"maximum",
                       sofaOf(4, 4, 4, 4, 4, 4),
                       {"24", "points", "Very High Organ Dysfunction Burden", SevClass::high}},
                  });
}

TEST(CalcIcu, ApacheIiTotalsBandsAndSeverity) {
    // The coma scale enters as its raw value and counts as 15 minus that value. The row "19" is
    // therefore 10 + 2 + 5 + (15 - 13) = 19, and a scale of 3 adds 12 to 10 for a total of 22. The
    // age and chronic arguments are already points and are added as they are.
    const auto apache = [](double aps, int age, int chronic, double gcs) {
        return CalcValues{{"aps", aps}, {"age_pts", age}, {"chronic", chronic}, {"gcs_score", gcs}};
    };
    // Totals 19 and 20 lie on the two sides of the limit between Moderate and High, and both are
    // reached with several components so that the addition is tested together with the band.
    checkPatients(
        "apache2",
        {
            {"APS 4", apache(4, 0, 0, 15), {"4", "points", "Low", SevClass::low}},
            {"APS 10", apache(10, 0, 0, 15), {"10", "points", "Moderate", SevClass::mod}},
            {"GCS 3 adds 12", apache(10, 0, 0, 3), {"22", "points", "High", SevClass::high}},
            {"19", apache(10, 2, 5, 13), {"19", "points", "Moderate", SevClass::mod}},
            {"20", apache(12, 3, 5, 15), {"20", "points", "High", SevClass::high}},
        });
    // With a coma scale of 15 and no age or chronic points the total equals the first argument, so
    // these rows probe the mortality bands directly. The bands are finer than the severity labels:
    // 10 and 19 are both Moderate above, yet they give 15% and 25%.
    const struct {
        CalcValues values;
        const char* band;
    } bands[] = {{apache(4, 0, 0, 15), "4%"},   {apache(5, 0, 0, 15), "8%"},
                 {apache(10, 0, 0, 15), "15%"}, {apache(19, 0, 0, 15), "25%"},
                 {apache(24, 0, 0, 15), "40%"}, {apache(25, 0, 0, 15), ">55%"}};
    // The expected prefix runs on past the percentage to the next word, so extra digits or a
    // different band cannot slip through. The expectation is not fatal, so one wrong band does not
    // hide the others, and the band text in the message tells which row failed.
    for (const auto& row : bands) {
        EXPECT_TRUE(run("apache2", row.values)
                        .interpretation.startsWith(
                            QStringLiteral("Historical hospital mortality band: %1. Approximate")
                                .arg(QLatin1String(row.band))))
            << row.band;
    }
    // There is no arg call here, so the percent sign is plain text and not a placeholder.
    EXPECT_TRUE(run("apache2", apache(10, 0, 0, 15), "de")
                    .interpretation.startsWith(
                        QStringLiteral("Historisches Krankenhaus-Mortalitätsband: 15%.")));
    expectResult(run("apache2", apache(10, 0, 0, 15), "tr"), {"10", "puan", "Orta", SevClass::mod},
                 "tr");
}

TEST(CalcIcu, SapsIiPublishedPointsAndMortality) {
    // 40 points: the published 1993 equation gives a hospital mortality of about 25%.
    CalculatorResult r = run("saps2", sapsPatient());
    // Forty points follow through to 24.7%: the exponent is -7.7631 + 0.0737 × 40 + 0.9971 ×
    // ln(41), about -1.112, and 1 / (1 + e^1.112) is about 0.247.
    expectResult(r, {"40", "points", "High", SevClass::high}, "40 points");
    // The English text is compared in full once; the later cases look only for the part that
    // changes, so a change of wording needs an edit here first.
    EXPECT_EQ(str(r.interpretation),
              "Historical-model mortality estimate: 24.7%. Approximate prognostic output from "
              "older ICU cohorts; it should not by itself determine treatment limitation, ICU "
              "denial, or level of care.");

    // Each row changes the 40-point patient and states the new total. The coma scale rows test
    // both ends of their ranges, and the steps replace each other instead of adding up: 8 gives 40
    // + 13 = 53, not 40 + 5 + 7 + 13. Surgery as admission type replaces the 6 medical points, so
    // that row is 40 - 6 + 8 + 9 = 51. The 29-point row takes away heart rate 4, urine 4 and
    // bicarbonate 3 from 40.
    const struct {
        const char* note;
        CalcValues values;
        const char* score;
        const char* mortality;
    } rows[] = {
        {"fever adds 3", with(sapsPatient(), {{"temp39", true}}), "43", "30.6%"},
        {"potassium 5.0 adds 3", with(sapsPatient(), {{"potassium", 5.0}}), "43", "30.6%"},
        {"potassium 4.9 adds nothing", with(sapsPatient(), {{"potassium", 4.9}}), "40", "24.7%"},
        {"GCS 14 adds nothing", with(sapsPatient(), {{"gcs_score", 14.0}}), "40", "24.7%"},
        {"GCS 13 adds 5", with(sapsPatient(), {{"gcs_score", 13.0}}), "45", ""},
        {"GCS 11 adds 5", with(sapsPatient(), {{"gcs_score", 11.0}}), "45", ""},
        {"GCS 10 adds 7", with(sapsPatient(), {{"gcs_score", 10.0}}), "47", ""},
        {"GCS 9 adds 7", with(sapsPatient(), {{"gcs_score", 9.0}}), "47", ""},
        {"GCS 8 adds 13", with(sapsPatient(), {{"gcs_score", 8.0}}), "53", ""},
        {"GCS 6 adds 13", with(sapsPatient(), {{"gcs_score", 6.0}}), "53", ""},
        {"GCS 5 adds 26", with(sapsPatient(), {{"gcs_score", 5.0}}), "66", ""},
        {"GCS 3 adds 26", with(sapsPatient(), {{"gcs_score", 3.0}}), "66", ""},
        {"metastatic cancer, emergency surgery",
         with(sapsPatient(), {{"chronic", 9}, {"admit", 8}}), "51", ""},
        // 29 and 52 points are the published 10% and 50% points of the SAPS II curve.
        {"29 points", with(sapsPatient(), {{"hr", 100.0}, {"urine", 1500.0}, {"bicarb", 22.0}}),
         "29", "9.7%"},
        {"52 points", with(sapsPatient(), {{"chronic", 9}, {"temp39", true}}), "52", "50.7%"},
    };
    for (const auto& row : rows) {
        r = run("saps2", row.values);
        EXPECT_EQ(str(r.value), row.score) << row.note;
        // Rows with an empty mortality text check the score alone. Testing the first character is
        // enough, because an empty C string starts with its terminator.
        if (*row.mortality) {
            // The full stop after the placeholder closes the number, so the match cannot end in
            // the middle of a longer percentage.
            EXPECT_TRUE(r.interpretation.contains(
                QStringLiteral("estimate: %1.").arg(QLatin1String(row.mortality))))
                << row.note << ": " << str(r.interpretation);
        }
    }

    // A healthy young elective surgical patient: 0 points, 0.0% (e^-7.7631 rounds to 0.0).
    const CalcValues healthy = {{"age", 30.0},      {"hr", 80.0},        {"sbp", 120.0},
                                {"urine", 1500.0},  {"bun", 10.0},       {"sodium", 140.0},
                                {"potassium", 4.0}, {"bicarb", 24.0},    {"bilirubin", 0.5},
                                {"wbc", 8.0},       {"gcs_score", 15.0}, {"chronic", 0},
                                {"admit", 0}};
    // This patient has neither temp39 nor mech_vent in the map. Check boxes that were never
    // touched count as not ticked and do not lead to the missing-input result, unlike an absent
    // measurement or selection.
    r = run("saps2", healthy);
    expectResult(r, {"0", "points", "Low", SevClass::low}, "healthy");
    EXPECT_TRUE(
        r.interpretation.startsWith(QStringLiteral("Historical-model mortality estimate: 0.0%.")));
    // The total of 19 is made of age 7, medical admission 6 and bicarbonate 6, the last value
    // below the Moderate band.
    EXPECT_EQ(
        str(run("saps2", with(healthy, {{"age", 40.0}, {"admit", 6}, {"bicarb", 14.0}})).label),
        "Low"); // 19
    // Sodium 145 adds the single point that takes the same patient from 19 to 20, which shows that
    // the band begins at exactly 20.
    EXPECT_EQ(
        str(run("saps2",
                with(healthy, {{"age", 40.0}, {"admit", 6}, {"bicarb", 14.0}, {"sodium", 145.0}}))
                .label),
        "Moderate"); // 20

    // The German text puts a space between number and percent sign but keeps the decimal point,
    // and the comparison is exact about both.
    EXPECT_TRUE(run("saps2", sapsPatient(), "de")
                    .interpretation.startsWith(
                        QStringLiteral("Mortalitätsschätzung aus historischem Modell: 24.7 %. ")));
    r = run("saps2", sapsPatient(), "tr");
    EXPECT_EQ(str(r.unit), "puan");
    EXPECT_EQ(str(r.label), "Yüksek");
    // In Turkish the percent sign comes before the number. The literal is used without arg, so
    // "%24" stays text and is not read as a placeholder.
    EXPECT_TRUE(
        r.interpretation.startsWith(QStringLiteral("Tarihsel model mortalite tahmini: %24.7. ")));
}

// SAPS II scores oxygenation only under mechanical ventilation or CPAP: <100 11, 100-199 9,
// 200 and more 6 points; without it the ratio adds nothing and is not asked for.
TEST(CalcIcu, SapsIiScoresOxygenationOnlyUnderVentilationOrCpap) {
    // The expected totals are the base 40 plus the oxygenation points: 99 gives 40 + 11 = 51, 100
    // and 199 give 49, 200 and 450 give 46. The second row supplies a ratio of 80 without
    // ventilation and must stay at 40, so a leftover entry in the form cannot raise the score. The
    // third row removes both check box keys to show that an untouched box behaves like a cleared
    // one.
    const struct {
        const char* note;
        CalcValues values;
        const char* score;
    } rows[] = {
        {"not ventilated, no ratio", without(sapsPatient(), "pao2_fio2"), "40"},
        {"not ventilated, low ratio ignored", with(sapsPatient(), {{"pao2_fio2", 80.0}}), "40"},
        {"ventilation box untouched", without(without(sapsPatient(), "mech_vent"), "temp39"), "40"},
        {"ventilated, ratio 99", with(sapsPatient(), {{"mech_vent", true}, {"pao2_fio2", 99.0}}),
         "51"},
        {"ventilated, ratio 100", with(sapsPatient(), {{"mech_vent", true}, {"pao2_fio2", 100.0}}),
         "49"},
        {"ventilated, ratio 199", with(sapsPatient(), {{"mech_vent", true}, {"pao2_fio2", 199.0}}),
         "49"},
        {"ventilated, ratio 200", with(sapsPatient(), {{"mech_vent", true}, {"pao2_fio2", 200.0}}),
         "46"},
        {"ventilated, ratio 450", with(sapsPatient(), {{"mech_vent", true}, {"pao2_fio2", 450.0}}),
         "46"},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(str(run("saps2", row.values).value), row.score) << row.note;
    }
    // Ticked but no ratio: the ratio is now required.
    for (const CalcValue& missing : {CalcValue(), CalcValue::none(), CalcValue("  ")}) {
        CalcValues values = with(sapsPatient(), {{"mech_vent", true}});
        // A value that reports itself as not present is left out of the map, so for it the guard
        // meets a missing key. The others are stored under the key, and a text of blanks must be
        // treated as missing just the same.
        if (missing.isPresent()) {
            values.insert(QStringLiteral("pao2_fio2"), missing);
        }
        // The guard result has a dash as value and an empty unit, so no partial score is displayed
        // when the ratio is lacking.
        expectResult(run("saps2", values), {"—", "", "Complete Required Inputs", SevClass::mod},
                     "ventilated, no ratio");
    }
    // The lambda runs at once and can end in three ways: true for a check box, false for a field
    // of another type, and an empty value when no field has this key. The comparison below
    // therefore fails in both bad cases and shows which one it was.
    const CalcValue field = [] {
        const CalculatorPtr calc = all_calculators::findDefinedCalculatorById("saps2");
        for (const CalculatorField& f : calc->fields) {
            if (f.key == QLatin1String("mech_vent")) {
                return CalcValue(f.type == FieldType::checkbox);
            }
        }
        return CalcValue();
    }();
    EXPECT_EQ(field, CalcValue(true)) << "saps2 has a check box for ventilation or CPAP";
    EXPECT_EQ(str(i18n::fieldLabel("saps2", "mech_vent", "en")), "Mechanical ventilation or CPAP");
    EXPECT_EQ(str(i18n::fieldLabel("saps2", "mech_vent", "de")), "Mechanische Beatmung oder CPAP");
    EXPECT_EQ(str(i18n::fieldLabel("saps2", "mech_vent", "tr")), "Mekanik ventilasyon veya CPAP");
}

TEST(CalcIcu, CurreriBurnCalories) {
    checkPatients("curreri",
                  {
                      {"70 kg, 20%",
                       {{"weight", 70.0}, {"tbsa", 20.0}},
                       {"2550", "kcal/day", "Major Burn — Legacy Estimate", SevClass::mod}},
                      {"70 kg, 19%",
                       {{"weight", 70.0}, {"tbsa", 19.0}},
                       {"2510", "kcal/day", "Smaller Burn — Legacy Estimate", SevClass::low}},
                      {"80 kg, 40%",
                       {{"weight", 80.0}, {"tbsa", 40.0}},
                       {"3600", "kcal/day", "Extensive Burn — Legacy Estimate", SevClass::high}},
                      {"half a kcal rounds up",
                       {{"weight", 70.5}, {"tbsa", 0.0}},
                       {"1763", "kcal/day", "Smaller Burn — Legacy Estimate", SevClass::low}},
                      // 25 × 70.1 is 1752.4999… in binary: it rounds from its exact value.
                      {"exact binary value",
                       {{"weight", 70.1}, {"tbsa", 0.0}},
                       {"1752", "kcal/day", "Smaller Burn — Legacy Estimate", SevClass::low}},
                  });
    // The text repeats the inputs, and whole numbers must appear without a decimal part: 70.0 is
    // printed as 70. The "%TBSA" in these literals is ordinary text, since no arg call follows.
    EXPECT_TRUE(run("curreri", {{"weight", 70.0}, {"tbsa", 20.0}})
                    .interpretation.startsWith(QStringLiteral("Weight: 70 kg | %TBSA: 20. This")));
    CalculatorResult r = run("curreri", {{"weight", 70.0}, {"tbsa", 20.0}}, "de");
    EXPECT_EQ(str(r.unit), "kcal/Tag");
    EXPECT_TRUE(r.interpretation.startsWith(QStringLiteral("Gewicht: 70 kg | %KÖVF: 20. ")));
    r = run("curreri", {{"weight", 70.0}, {"tbsa", 20.0}}, "tr");
    EXPECT_EQ(str(r.label), "Majör Yanık — Eski Tahmin");
    EXPECT_TRUE(r.interpretation.startsWith(QStringLiteral("Ağırlık: 70 kg | %TBSA: 20. ")));
}

TEST(CalcIcu, ModifiedNutricScore) {
    // The age parameter is a CalcValue while the others are C strings, so that one row can pass
    // the number 80.0 where an option key belongs. The string arguments for age convert
    // implicitly.
    const auto nutric = [](CalcValue age, const char* apache, const char* sofa, const char* com,
                           const char* days) {
        return CalcValues{{"age", age},
                          {"apache2", apache},
                          {"sofa", sofa},
                          {"comorbidities", com},
                          {"icu_days", days}};
    };
    // The option keys are turned into points and summed. The row "4" is 1 + 1 + 1 + 1, the row "5"
    // is 2 for age plus 3 for the apache2 option, and the maximum is 2 + 3 + 2 + 1 + 1 = 9. Rows 4
    // and 5 enclose the change from lower to higher risk, and they get there through different
    // components.
    checkPatients("nutric", {
                                {"young, mild",
                                 nutric("lt50", "lt15", "lt6", "com0_1", "day0"),
                                 {"0", "points", "Lower Nutrition Risk", SevClass::low}},
                                {"4",
                                 nutric("age50_74", "apc15_19", "sf6_9", "ge2", "day0"),
                                 {"4", "points", "Lower Nutrition Risk", SevClass::low}},
                                {"5",
                                 nutric("ge75", "ge28", "lt6", "com0_1", "day0"),
                                 {"5", "points", "Higher Nutrition Risk", SevClass::high}},
                                {"maximum",
                                 nutric("ge75", "ge28", "ge10", "ge2", "ge1"),
                                 {"9", "points", "Higher Nutrition Risk", SevClass::high}},
                                // A numeric age copied in from another calculator is none of the
                                // options, so the age counts as missing.
                                {"numeric age",
                                 nutric(80.0, "ge28", "lt6", "com0_1", "day0"),
                                 {"—", "", "Complete Required Inputs", SevClass::mod}},
                                {"apc20_27",
                                 nutric("lt50", "apc20_27", "lt6", "com0_1", "day0"),
                                 {"2", "points", "Lower Nutrition Risk", SevClass::low}},
                            });
    EXPECT_TRUE(run("nutric", nutric("ge75", "ge28", "ge10", "ge2", "ge1"))
                    .interpretation.contains(QStringLiteral("\"aggressive feeding\"")));
    // The quotation marks are part of the expected text, and the German version uses its own
    // typographic pair.
    EXPECT_TRUE(run("nutric", nutric("ge75", "ge28", "ge10", "ge2", "ge1"), "de")
                    .interpretation.contains(QStringLiteral("„aggressives Ernährungsziel“")));
    EXPECT_EQ(str(run("nutric", nutric("ge75", "ge28", "ge10", "ge2", "ge1"), "tr").label),
              "Daha Yüksek Beslenme Riski");
}

// The calculators here answer incomplete input with a dash and a request to complete it. qsofa is
// not in the table because its empty form has a separate result, tested at the top.
TEST(CalcIcu, MissingInputGuards) {
    // The label is stored per row because the wording differs between calculators even within one
    // language: German has two versions and so does Turkish. Some rows leave out a single input
    // and others the whole form, so one absent value must be enough to stop the calculation. An
    // entry that holds CalcValue::none() counts as absent too. Only the beginning of the
    // interpretation is given, which is enough to recognise the right calculator's text.
    const struct {
        const char* id;
        CalcValues values;
        const char* lang;
        const char* label;
        const char* interpretationStart;
    } rows[] = {
        {"sofa", without(sofaOf(0, 0, 0, 0, 0, 0), "renal"), "en", "Complete Required Inputs",
         "Do not calculate SOFA until all organ-system components are entered."},
        {"sofa", {}, "de", "Erforderliche Angaben vervollständigen", "Den SOFA-Score"},
        {"sofa", {}, "tr", "Gerekli Alanları Tamamlayın", "Tüm organ"},
        {"apache2",
         {{"aps", 10.0}, {"age_pts", 0}, {"chronic", 0}, {"gcs_score", CalcValue::none()}},
         "en",
         "Complete Required Inputs",
         "APACHE II should not be used"},
        {"apache2", {}, "de", "Pflichtangaben ergänzen", "APACHE II sollte"},
        {"apache2", {}, "tr", "Gerekli Verileri Tamamlayın", "Tüm gerekli"},
        {"saps2", without(sapsPatient(), "admit"), "en", "Complete Required Inputs",
         "Complete age, hemodynamic, oxygenation"},
        {"saps2", {}, "de", "Pflichtangaben ergänzen", "Alter, Hämodynamik"},
        {"saps2", {}, "tr", "Gerekli Verileri Tamamlayın", "SAPS II mortalite"},
        {"curreri",
         {{"weight", 70.0}},
         "en",
         "Complete Required Inputs",
         "Curreri is a legacy predictive burn-nutrition equation."},
        {"curreri", {}, "de", "Erforderliche Angaben vervollständigen", "Curreri ist"},
        {"curreri", {}, "tr", "Gerekli Alanları Tamamlayın", "Curreri, yanık"},
        {"nutric",
         {{"age", "lt50"}, {"apache2", "lt15"}},
         "en",
         "Complete Required Inputs",
         "Do not calculate the modified NUTRIC score"},
        {"nutric", {}, "de", "Erforderliche Angaben vervollständigen", "Den modifizierten"},
        {"nutric", {}, "tr", "Gerekli Alanları Tamamlayın", "Yaş, APACHE II"},
    };
    for (const auto& row : rows) {
        const CalculatorResult r = run(row.id, row.values, row.lang);
        // Several rows share an id, so the language is added to make a failure message point to
        // one row.
        const std::string what = std::string(row.id) + " " + row.lang;
        expectResult(r, {"—", "", row.label, SevClass::mod}, what);
        // fromUtf8 is needed because the expected texts contain umlauts and Turkish letters;
        // reading them as Latin-1 would garble them and the match would fail.
        EXPECT_TRUE(r.interpretation.startsWith(QString::fromUtf8(row.interpretationStart)))
            << what << ": " << str(r.interpretation);
    }
    // A number too large to be finite falls back to the guard instead of printing "Infinity".
    expectResult(run("curreri", {{"weight", 1e308}, {"tbsa", 1e308}}),
                 {"—", "", "Complete Required Inputs", SevClass::mod}, "curreri overflow");
}

// The same two ticks are evaluated under three language codes. An unsupported code such as "fr"
// yields the English texts, while the score of 2 and the severity must not depend on the language
// at all.
TEST(CalcIcu, EnglishFallbackForOtherLanguageCodes) {
    expectResult(run("qsofa", {{"rr22", true}, {"gcs14", true}, {"sbp100", false}}, "fr"),
                 {"2", "points", "qSOFA Positive", SevClass::high}, "fr");
    expectResult(run("qsofa", {{"rr22", true}, {"gcs14", true}, {"sbp100", false}}, "de"),
                 {"2", "Punkte", "qSOFA-positiv", SevClass::high}, "de");
    expectResult(run("qsofa", {{"rr22", true}, {"gcs14", true}, {"sbp100", false}}, "tr"),
                 {"2", "puan", "qSOFA Pozitif", SevClass::high}, "tr");
}

TEST(CalcIcu, RegistryEntriesAndTexts) {
    // The ids are gathered in the order in which the registry lists them, so the comparison after
    // the loop covers membership and order together.
    const CalculatorList& list = allCalculators();
    QStringList icuIds;
    for (const CalculatorPtr& calc : list) {
        if (calc->category == QLatin1String("icu")) {
            icuIds << calc->id;
            EXPECT_TRUE(calc->combinable) << str(calc->id);
            // Colours are 32-bit values with the opacity in the top byte. nutric has a colour of
            // its own and the other calculators of this category share one, so a new entry with a
            // third colour would need a change here.
            EXPECT_EQ(calc->iconColor,
                      calc->id == QLatin1String("nutric") ? 0xFF805AD5u : 0xFFE53E3Eu)
                << str(calc->id);
        }
    }
    EXPECT_EQ(icuIds, kIcu);

    const auto problems = calc_table_check::missingOrIncompleteCalculatorTexts(kIcu);
    // Each problem is reported as a separate non-fatal failure, so one run lists the full set of
    // texts that need work.
    for (const auto& problem : problems) {
        ADD_FAILURE() << str(problem.id) << ": " << str(problem.reason);
    }
    EXPECT_EQ(str(i18n::calcTitle("curreri", "en")), "Curreri Formula — Burn Caloric Needs");
    // Option labels are looked up by the text form of the option, "3", although the same option
    // goes into the calculation as the integer 3.
    EXPECT_EQ(str(i18n::optLabel("sofa", "resp", "3", "en")),
              "3 - PaO2/FiO2 100-199 with respiratory support");
    EXPECT_EQ(str(i18n::optLabel("nutric", "age", "age50_74", "en")), "50–74 years");
}

} // namespace core_calc_calc_icu_test
