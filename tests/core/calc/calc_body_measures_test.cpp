/*
 * Checks eight calculators for body measures, energy needs and nutrition risk. Known patients go
 * through run, directly or by way of checkPatients, and the displayed value, unit, label and
 * severity are compared with literal strings, which pins rounding, band limits and wording
 * together. Further tests cover input that is missing or cannot be computed, where a dash and a
 * request to complete the inputs must appear instead of a number. The last two tests calculate
 * nothing and check the definitions and the translations.
 */
#include "calc_test_support.h"

#include "core/data/l10n/calc_table_check.h"
#include "core/data/l10n/i18n.h"

#include <gtest/gtest.h>

namespace core_calc_calc_body_measures_test {

using calc_test::checkPatients;
using calc_test::Expect;
using calc_test::expectResult;
using calc_test::Patient;
using calc_test::run;
using calc_test::str;

namespace {

// Shared by the test for missing input and the translation test. An id added here enters both, but
// its definition row and its sample patients have to be added separately.
const QStringList kBodyMeasures = {"bmi",     "bsa", "ibw", "abw", "lbw", "bfp", "harris_benedict",
                                   "nrs_2002"};

} // namespace

// BMI is the weight divided by the square of the height in metres: 70 / 1.75² is 22.857, shown as
// 22.9. Each limit belongs to the higher band, so 25 is already Overweight and 30 already Obese.
TEST(CalcBodyMeasures, BmiOfKnownPatientsAndItsBands) {
    // At 200 cm the divisor is exactly 4, so 100 kg and 120 kg give exactly 25 and 30. Heights
    // that do not divide evenly could land just beside the limit and would not test it.
    checkPatients("bmi", {
                             {"70 kg, 175 cm",
                              {{"weight", 70.0}, {"height", 175.0}},
                              {"22.9", "kg/m²", "Normal", SevClass::low}},
                             {"50 kg, 170 cm",
                              {{"weight", 50.0}, {"height", 170.0}},
                              {"17.3", "kg/m²", "Underweight", SevClass::info}},
                             {"100 kg, 180 cm",
                              {{"weight", 100.0}, {"height", 180.0}},
                              {"30.9", "kg/m²", "Obese", SevClass::high}},
                             {"exactly 25",
                              {{"weight", 100.0}, {"height", 200.0}},
                              {"25.0", "kg/m²", "Overweight", SevClass::mod}},
                             {"exactly 30",
                              {{"weight", 120.0}, {"height", 200.0}},
                              {"30.0", "kg/m²", "Obese", SevClass::high}},
                             // 24.96 shows as 25.0 but stays in the band of its exact value.
                             {"24.96 shows 25.0",
                              {{"weight", 76.44}, {"height", 175.0}},
                              {"25.0", "kg/m²", "Normal", SevClass::low}},
                         });
    // The note repeats the inputs, and whole numbers must appear without decimals: 175.0 reads
    // "175 cm". Just the start is compared, which leaves the rest of the sentence free to change.
    const CalculatorResult r = run("bmi", {{"weight", 70.0}, {"height", 175.0}});
    EXPECT_TRUE(
        r.interpretation.startsWith(QStringLiteral("Height: 175 cm | Weight: 70 kg. BMI is")))
        << str(r.interpretation);
    EXPECT_TRUE(run("bmi", {{"weight", 70.0}, {"height", 175.0}}, "de")
                    .interpretation.startsWith(QStringLiteral("Größe: 175 cm | Gewicht: 70 kg.")));
    EXPECT_TRUE(run("bmi", {{"weight", 70.0}, {"height", 175.0}}, "tr")
                    .interpretation.startsWith(QStringLiteral("Boy: 175 cm | Kilo: 70 kg.")));
}

// Mosteller is the square root of height times weight over 3600: 180 × 80 / 3600 is 4, so the area
// is 2.00. DuBois is 0.007184 × weight^0.425 × height^0.725, about 1.81 for 70 kg and 170 cm. The
// label states a reference range and not a band, and the severity is info in each row.
TEST(CalcBodyMeasures, BsaByMostellerAndDuBois) {
    checkPatients("bsa", {
                             {"Mosteller 180 cm, 80 kg",
                              {{"weight", 80.0}, {"height", 180.0}, {"formula", "mosteller"}},
                              {"2.00", "m²", "Normal range: 1.5–2.0 m²", SevClass::info}},
                             {"DuBois 170 cm, 70 kg",
                              {{"weight", 70.0}, {"height", 170.0}, {"formula", "dubois"}},
                              {"1.81", "m²", "Normal range: 1.5–2.0 m²", SevClass::info}},
                             {"DuBois 165 cm, 60 kg",
                              {{"weight", 60.0}, {"height", 165.0}, {"formula", "dubois"}},
                              {"1.66", "m²", "Normal range: 1.5–2.0 m²", SevClass::info}},
                         });
    // The German range is written with decimal commas, so the label has to come from the
    // translation and not from the English text.
    const CalculatorResult mosteller =
        run("bsa", {{"weight", 80.0}, {"height", 180.0}, {"formula", "mosteller"}}, "de");
    EXPECT_EQ(str(mosteller.label), "Normalbereich: 1,5–2,0 m²");
    EXPECT_TRUE(mosteller.interpretation.startsWith(QStringLiteral("Mosteller")));
    // Same patient as above with the other formula, so the note must follow the chosen formula and
    // not the measurements.
    const CalculatorResult dubois =
        run("bsa", {{"weight", 80.0}, {"height", 180.0}, {"formula", "dubois"}});
    EXPECT_TRUE(dubois.interpretation.startsWith(QStringLiteral("DuBois formula used.")));
}

// The ideal weight starts at 50 kg for men and 45.5 kg for women and adds 2.3 kg per inch above
// 60. A man of 182.88 cm is 72 inches tall: 50 + 12 × 2.3 is 77.6.
TEST(CalcBodyMeasures, IdealAdjustedAndLeanBodyWeight) {
    // At 130 cm, about 51.2 inches, the formula for women falls to about 25.2 kg. The expected
    // 30.0 shows that the result is held at a lower limit.
    checkPatients("ibw", {
                             {"male 6 ft",
                              {{"height", 182.88}, {"sex", "male"}},
                              {"77.6", "kg", "Devine formula", SevClass::info}},
                             {"male 180 cm",
                              {{"height", 180.0}, {"sex", "male"}},
                              {"75.0", "kg", "Devine formula", SevClass::info}},
                             {"female 5 ft 5 in",
                              {{"height", 165.1}, {"sex", "female"}},
                              {"57.0", "kg", "Devine formula", SevClass::info}},
                             {"female 130 cm: floor",
                              {{"height", 130.0}, {"sex", "female"}},
                              {"30.0", "kg", "Devine formula", SevClass::info}},
                         });
    // The adjusted weight is the ideal weight plus 40% of the excess: 57.0 + 0.4 × (100 − 57.0) is
    // 74.2. The label shows the ideal weight it was built on, so both numbers are checked.
    checkPatients("abw", {
                             {"male 180 cm, 120 kg",
                              {{"weight", 120.0}, {"height", 180.0}, {"sex", "male"}},
                              {"93.0", "kg", "IBW: 75.0 kg", SevClass::info}},
                             {"female 5 ft 5 in, 100 kg",
                              {{"weight", 100.0}, {"height", 165.1}, {"sex", "female"}},
                              {"74.2", "kg", "IBW: 57.0 kg", SevClass::info}},
                         });
    // For men this is 9270 × weight / (6680 + 216 × BMI). With 80 kg and a BMI of 24.69 that gives
    // 61.7. Women use 8780 and 244 instead.
    checkPatients("lbw", {
                             {"male 80 kg, 180 cm",
                              {{"weight", 80.0}, {"height", 180.0}, {"sex", "male"}},
                              {"61.7", "kg", "Janmahasatian formula", SevClass::info}},
                             {"female 70 kg, 165 cm",
                              {{"weight", 70.0}, {"height", 165.0}, {"sex", "female"}},
                              {"43.1", "kg", "Janmahasatian formula", SevClass::info}},
                         });

    // 120 kg is 160% of the ideal 75.0 kg, well above the 120% limit that decides which note is
    // shown.
    const CalcValues obese = {{"weight", 120.0}, {"height", 180.0}, {"sex", "male"}};
    EXPECT_TRUE(
        run("abw", obese).interpretation.startsWith(QStringLiteral("Adjusted body weight")));
    // The computed number is expected with a decimal point in Turkish as well.
    EXPECT_EQ(str(run("abw", obese, "tr").label), "İVA: 75.0 kg");
    // Actual weight equal to IBW: ABW is IBW, and the note says it is not the preferred scalar.
    const CalculatorResult lean =
        run("abw", {{"weight", 77.6}, {"height", 182.88}, {"sex", "male"}});
    EXPECT_EQ(str(lean.value), "77.6");
    // Below the limit the calculator still returns a number, and the warning appears in the note
    // alone.
    EXPECT_TRUE(
        lean.interpretation.startsWith(QStringLiteral("Actual weight is not >120% of IBW")));
}

// The formula takes the logarithm of waist minus neck for men, and of waist plus hip minus neck
// for women, so that difference must be above zero. The last two rows give 40 − 40 = 0 and 20 + 20
// − 50 = −10. Since every measurement was entered, the label asks to recheck them and not to
// complete them.
TEST(CalcBodyMeasures, BodyFatByTheNavyFormula) {
    // The bands depend on sex: 28.4% is Average for a woman, while 25.2% is already Higher BFP for
    // a man.
    checkPatients(
        "bfp",
        {
            {"male 178/38/86",
             {{"sex", "male"}, {"height", 178.0}, {"neck", 38.0}, {"waist", 86.0}},
             {"17.2", "%", "Fit Range", SevClass::low}},
            {"male 180/40/100",
             {{"sex", "male"}, {"height", 180.0}, {"neck", 40.0}, {"waist", 100.0}},
             {"25.2", "%", "Higher BFP", SevClass::high}},
            {"female 165/33/75/98",
             {{"sex", "female"}, {"height", 165.0}, {"neck", 33.0}, {"waist", 75.0}, {"hip", 98.0}},
             {"28.4", "%", "Average", SevClass::mod}},
            {"female 170/34/70/95",
             {{"sex", "female"}, {"height", 170.0}, {"neck", 34.0}, {"waist", 70.0}, {"hip", 95.0}},
             {"22.5", "%", "Fit Range", SevClass::low}},
            {"male waist equal to neck",
             {{"sex", "male"}, {"height", 178.0}, {"neck", 40.0}, {"waist", 40.0}},
             {"\u2014", "%", "Recheck Measurements", SevClass::mod}},
            {"female waist + hip below neck",
             {{"sex", "female"}, {"height", 165.0}, {"neck", 50.0}, {"waist", 20.0}, {"hip", 20.0}},
             {"\u2014", "%", "Recheck Measurements", SevClass::mod}},
        });
    // The German band name has a feminine form, so the label must take both the language and the
    // sex into account.
    EXPECT_EQ(str(run("bfp",
                      {{"sex", "female"},
                       {"height", 170.0},
                       {"neck", 34.0},
                       {"waist", 60.0},
                       {"hip", 90.0}},
                      "de")
                      .label),
              "Sportlerin");
    // A woman without hip circumference: the guard names the hip.
    const CalculatorResult noHip = run("bfp", {{"sex", "female"},
                                               {"height", 165.0},
                                               {"neck", 33.0},
                                               {"waist", 75.0},
                                               {"hip", CalcValue::none()}});
    // The percent sign stays although there is no value, unlike in the other calculators of this
    // group, where the unit is empty for missing input.
    expectResult(noHip, {"\u2014", "%", "Complete Required Inputs", SevClass::mod},
                 "female without hip");
    // The hip field is defined as not required because men can leave it out. The calculation
    // itself therefore has to notice that it is missing for a woman, and the note must say which
    // input is needed.
    EXPECT_TRUE(noHip.interpretation.contains(QStringLiteral("hip"))) << str(noHip.interpretation);
    // A man needs no hip.
    EXPECT_EQ(str(run("bfp", {{"sex", "male"},
                              {"height", 178.0},
                              {"neck", 38.0},
                              {"waist", 86.0},
                              {"hip", CalcValue::none()}})
                      .value),
              "17.2");
}

// Mifflin for a man is 10 × weight + 6.25 × height − 5 × age + 5: 800 + 1125 − 150 + 5 is 1780,
// and the sedentary factor 1.2 makes it 2136.
TEST(CalcBodyMeasures, HarrisBenedictAndMifflinEnergyNeeds) {
    // Weight comes before height and both are plain doubles, so swapped arguments would compile
    // and give a different patient.
    const auto patient = [](const char* sex, double age, double weight, double height,
                            const char* activity, const char* formula) {
        return CalcValues{{"sex", sex},       {"age", age},           {"weight", weight},
                          {"height", height}, {"activity", activity}, {"formula", formula}};
    };
    // The daily need is computed from the unrounded basal rate. In the Harris-Benedict row for the
    // man, the displayed 1864 times the moderate factor 1.55 would be 2889.2 and show 2889,
    // whereas 2890 is expected. Rounding before the multiplication would break this row.
    checkPatients("harris_benedict",
                  {
                      {"Mifflin man 30 y 80 kg 180 cm sedentary",
                       patient("male", 30, 80, 180, "sedentary", "mifflin"),
                       {"2136", "kcal/day", "BMR: 1780 kcal/day", SevClass::info}},
                      {"Harris-Benedict man 30 y 80 kg 180 cm moderate",
                       patient("male", 30, 80, 180, "moderate", "harris_benedict"),
                       {"2890", "kcal/day", "BMR: 1864 kcal/day", SevClass::info}},
                      {"Harris-Benedict woman 40 y 60 kg 165 cm light",
                       patient("female", 40, 60, 165, "light", "harris_benedict"),
                       {"1852", "kcal/day", "BMR: 1347 kcal/day", SevClass::info}},
                      // An activity that is not one of the options counts as missing.
                      {"Mifflin woman, unknown activity",
                       patient("female", 40, 60, 165, "unknown", "mifflin"),
                       {"—", "", "Complete Required Inputs", SevClass::mod}},
                      // 1500 x 1.375 is exactly 2062.5: the half goes away from zero.
                      {"exact tie",
                       patient("male", 21, 60, 160, "light", "mifflin"),
                       {"2063", "kcal/day", "BMR: 1500 kcal/day", SevClass::info}},
                  });
    // The unit appears in the unit itself and again inside the label, and both places must be
    // translated.
    const CalculatorResult de =
        run("harris_benedict", patient("male", 30, 80, 180, "sedentary", "mifflin"), "de");
    EXPECT_EQ(str(de.unit), "kcal/Tag");
    EXPECT_EQ(str(de.label), "BMR: 1780 kcal/Tag");
    EXPECT_TRUE(de.interpretation.startsWith(QStringLiteral("Mifflin-St Jeor")));
    const CalculatorResult tr =
        run("harris_benedict", patient("male", 30, 80, 180, "sedentary", "harris_benedict"), "tr");
    EXPECT_EQ(str(tr.unit), "kcal/gün");
    EXPECT_TRUE(tr.interpretation.startsWith(QStringLiteral("Harris-Benedict")));
}

// The score adds the nutrition and disease points, plus one for age. From 3 upwards the screening
// is positive: 1 + 1 is negative, and the age point turns it positive.
TEST(CalcBodyMeasures, NutritionalRiskScreening) {
    // The age box counts as ticked for true and for the text "true", but not for the number 1.
    // Leaving it out means unticked, not missing, so 0 + 0 without it is a complete screening with
    // score 0.
    checkPatients("nrs_2002",
                  {
                      {"1 + 1 + age",
                       {{"nutrition_score", 1}, {"disease_score", 1}, {"age_ge70", true}},
                       {"3", "points", "Screen Positive - Nutrition Risk", SevClass::mod}},
                      {"1 + 1",
                       {{"nutrition_score", 1}, {"disease_score", 1}, {"age_ge70", false}},
                       {"2", "points", "Screen Negative - Recheck", SevClass::low}},
                      {"age as the text true",
                       {{"nutrition_score", 0}, {"disease_score", 2}, {"age_ge70", "true"}},
                       {"3", "points", "Screen Positive - Nutrition Risk", SevClass::mod}},
                      {"age as the number 1 adds nothing",
                       {{"nutrition_score", 0}, {"disease_score", 2}, {"age_ge70", 1}},
                       {"2", "points", "Screen Negative - Recheck", SevClass::low}},
                      {"3 + 3 + age",
                       {{"nutrition_score", 3}, {"disease_score", 3}, {"age_ge70", true}},
                       {"7", "points", "Screen Positive - Nutrition Risk", SevClass::mod}},
                      {"0 + 0",
                       {{"nutrition_score", 0}, {"disease_score", 0}},
                       {"0", "points", "Screen Negative - Recheck", SevClass::low}},
                  });
    // The age answer is absent here too, and 2 + 1 reaches the limit of 3 without it.
    expectResult(run("nrs_2002", {{"nutrition_score", 2}, {"disease_score", 1}}, "tr"),
                 {"3", "puan", "Tarama Pozitif - Beslenme Riski", SevClass::mod}, "Turkish");
    expectResult(run("nrs_2002", {{"nutrition_score", 1}, {"disease_score", 0}}, "de"),
                 {"1", "Punkte", "Screening negativ - erneut prüfen", SevClass::low}, "German");
}

// With no answers at all, each calculator must show the dash, the request to complete the inputs
// and a note. French has no label of its own in this table and is expected to fall back to
// English.
TEST(CalcBodyMeasures, MissingInputGivesTheGuardInEveryLanguage) {
    for (const QString& id : kBodyMeasures) {
        const std::string name = str(id);
        for (const auto& [lang, label] : {std::pair{"en", "Complete Required Inputs"},
                                          std::pair{"de", "Pflichtangaben ergänzen"},
                                          std::pair{"tr", "Gerekli Verileri Tamamlayın"},
                                          std::pair{"fr", "Complete Required Inputs"}}) {
            const CalculatorResult r = run(name.c_str(), {}, lang);
            EXPECT_EQ(str(r.value), "\u2014") << name << " " << lang;
            EXPECT_EQ(str(r.label), label) << name << " " << lang;
            EXPECT_EQ(r.sevClass, SevClass::mod) << name;
            EXPECT_FALSE(r.interpretation.isEmpty()) << name;
            // Only bfp keeps its unit when input is missing. The others must not leave a unit
            // standing beside the dash, even those that show one with a result.
            EXPECT_EQ(str(r.unit), id == "bfp" ? "%" : "") << name;
        }
    }
    // Blank texts and emptied fields count as missing; a zero does not.
    EXPECT_EQ(str(run("bmi", {{"weight", CalcValue::none()}, {"height", 175.0}}).value), "\u2014");
    // A text holding nothing but a space is treated like an unanswered formula question, so no
    // formula is picked by default.
    EXPECT_EQ(str(run("bsa", {{"weight", 70.0}, {"height", 175.0}, {"formula", " "}}).value),
              "\u2014");
    EXPECT_EQ(str(run("ibw", {{"height", 180.0}}).value), "\u2014");
    // The disease score is missing while the age box is ticked. A partial sum of 2 would look like
    // a real negative screening, so no number may appear.
    EXPECT_EQ(str(run("nrs_2002", {{"nutrition_score", 1}, {"age_ge70", true}}).value), "\u2014");
    // A weight of 0 is an answer, and 0 / 1.75² can be computed, so it is shown as 0.0. A height
    // of 0 is different, as the next test shows.
    EXPECT_EQ(str(run("bmi", {{"weight", 0.0}, {"height", 175.0}}).value), "0.0");
    // The guard's own note, in the language.
    EXPECT_TRUE(
        run("bmi", {}).interpretation.startsWith(QStringLiteral("Enter weight and height")));
    EXPECT_TRUE(run("nrs_2002", {}, "de").interpretation.startsWith(QStringLiteral("Füllen Sie")));
}

// A zero passes the check for missing input but breaks the calculation: 70 / 0² is infinite and 0
// / 0² is not a number. The result must be the same as for missing input.
TEST(CalcBodyMeasures, ZeroUnderADivisionOrLogarithmShowsIncompleteInput) {
    struct Row {
        const char* id;
        CalcValues values;
        const char* unit;
    };
    // Looking at the final number alone would not be enough. In the lean weight formula an
    // infinite BMI in the denominator gives 0, and in the body fat formula the logarithm of a zero
    // height leads to −450, both finite. The last two rows reach infinity through text: "1e400"
    // lies beyond the range of a double.
    const Row rows[] = {
        {"bmi", {{"weight", 70.0}, {"height", 0.0}}, ""},
        {"bmi", {{"weight", 0.0}, {"height", 0.0}}, ""},
        {"lbw", {{"weight", 70.0}, {"height", 0.0}, {"sex", "male"}}, ""},
        {"bfp", {{"sex", "male"}, {"height", 0.0}, {"neck", 38.0}, {"waist", 86.0}}, "%"},
        {"bfp",
         {{"sex", "female"}, {"height", 0.0}, {"neck", 33.0}, {"waist", 75.0}, {"hip", 98.0}},
         "%"},
        {"bsa", {{"weight", "Infinity"}, {"height", 170.0}, {"formula", "mosteller"}}, ""},
        {"nrs_2002", {{"nutrition_score", "1e400"}, {"disease_score", 1}}, ""},
    };
    for (const auto& row : rows) {
        const CalculatorResult r = run(row.id, row.values);
        expectResult(r, {"\u2014", row.unit, "Complete Required Inputs", SevClass::mod}, row.id);
        // Notes can repeat the inputs, as the BMI note does, so the text is searched for number
        // words that should not reach the user.
        EXPECT_FALSE(r.interpretation.contains(QStringLiteral("Infinity")) ||
                     r.interpretation.contains(QStringLiteral("NaN")))
            << row.id;
        EXPECT_FALSE(r.interpretation.isEmpty()) << row.id;
    }
}

// Pins how each calculator is presented and which inputs it asks for. Category and combinable are
// the same for all eight and therefore have no column in the table.
TEST(CalcBodyMeasures, DefinitionsCarryTheirLookAndFields) {
    struct Row {
        const char* id;
        const char* icon;
        quint32 color;
        // Field keys in the order of the definition, separated by one space. Reordering the fields
        // fails the test just as adding or removing one does.
        const char* fieldKeys;
    };
    const Row rows[] = {
        {"bmi", "monitor_weight_outlined", 0xFF3182CE, "weight height"},
        {"bsa", "square_foot", 0xFF319795, "weight height formula"},
        {"ibw", "height", 0xFF38A169, "height sex"},
        {"abw", "fitness_center", 0xFFE67E22, "weight height sex"},
        {"lbw", "person_outline", 0xFF805AD5, "weight height sex"},
        {"bfp", "accessibility_new_outlined", 0xFF718096, "sex height neck waist hip"},
        {"harris_benedict", "local_fire_department_outlined", 0xFFE67E22,
         "sex age weight height activity formula"},
        {"nrs_2002", "restaurant_outlined", 0xFF38A169, "nutrition_score disease_score age_ge70"},
    };
    for (const auto& row : rows) {
        const CalculatorPtr c =
            all_calculators::findDefinedCalculatorById(QString::fromLatin1(row.id));
        // ASSERT leaves the whole test and not just this row, because the checks below read
        // through the pointer. Later rows then stay unchecked until this one is mended.
        ASSERT_TRUE(c) << row.id;
        EXPECT_EQ(str(c->category), "general");
        EXPECT_EQ(str(c->icon), row.icon);
        EXPECT_EQ(c->iconColor, row.color) << row.id;
        EXPECT_TRUE(c->combinable);
        EXPECT_FALSE(c->keywords.isEmpty());
        QStringList keys;
        for (const CalculatorField& f : c->fields) {
            keys.append(f.key);
        }
        EXPECT_EQ(keys.join(QLatin1Char(' ')).toStdString(), row.fieldKeys);
    }

    // Used without a null check, because the loop above has already ended the test if this id
    // could not be found. The same holds for nrs_2002 below.
    const CalculatorPtr bfp = all_calculators::findDefinedCalculatorById(QStringLiteral("bfp"));
    // A reference into the calculator's own field list, so bfp must stay in scope while it is
    // used. Taking the last field relies on the order pinned in the table.
    const CalculatorField& hip = bfp->fields.last();
    EXPECT_EQ(hip.type, FieldType::number);
    // Optional in the definition because men do not need it. The calculation asks for it when the
    // sex is female.
    EXPECT_FALSE(hip.required);
    EXPECT_EQ(hip.min, 40.0);
    EXPECT_EQ(hip.max, 200.0);
    EXPECT_EQ(hip.step, 0.1);
    const CalculatorField& sex = bfp->fields.first();
    EXPECT_EQ(sex.type, FieldType::select);
    EXPECT_EQ(sex.options, (QList<CalcValue>{"male", "female"}));

    const CalculatorPtr nrs =
        all_calculators::findDefinedCalculatorById(QStringLiteral("nrs_2002"));
    // These options are numbers, unlike the shock counts of acls, which are texts. Index 0 is the
    // nutrition score.
    EXPECT_EQ(nrs->fields.at(0).options, (QList<CalcValue>{0, 1, 2, 3}));
    // Checks the kind of number separately: the option has to be stored as the integer 2 and not
    // as a floating-point 2.0.
    EXPECT_TRUE(nrs->fields.at(0).options.at(2).isInteger());
    EXPECT_EQ(nrs->fields.at(2).type, FieldType::checkbox);
    // The single point that raises 1 + 1 to 3 in the screening test.
    EXPECT_EQ(nrs->fields.at(2).points, 1.0);
    // An unticked box must not block the result, which is why the row with 0 + 0 and no age answer
    // is complete.
    EXPECT_FALSE(nrs->fields.at(2).required);
}

TEST(CalcBodyMeasures, TranslationSubtreesAreCompleteInTheThreeLanguages) {
    const auto problems = calc_table_check::missingOrIncompleteCalculatorTexts(kBodyMeasures);
    // Adds one failure per problem, with its id and reason, so a single run lists everything that
    // has to be translated.
    for (const auto& problem : problems) {
        ADD_FAILURE() << str(problem.id) << ": " << str(problem.reason);
    }

    // Literal titles and labels catch an entry that exists but holds the wrong text, which a
    // completeness check cannot see.
    EXPECT_EQ(str(i18n::calcTitle("bmi", "en")), "BMI — Body Mass Index");
    EXPECT_EQ(str(i18n::calcTitle("harris_benedict", "en")),
              "Harris-Benedict — Daily Caloric Needs");
    EXPECT_EQ(str(i18n::calcTitle("nrs_2002", "en")), "NRS-2002 — Nutritional Risk Screening");
    EXPECT_EQ(str(i18n::fieldLabel("bfp", "hip", "en")), "Hip circumference (cm, female)");
    // The label contains link markup pointing to a calculator. It is expected unchanged, so lookup
    // must not strip or resolve it.
    EXPECT_EQ(str(i18n::optLabel("harris_benedict", "formula", "harris_benedict", "en")),
              "[Harris-Benedict](calc:harris_benedict) (1919)");
    EXPECT_EQ(str(i18n::optLabel("nrs_2002", "disease_score", "3", "en")),
              "3 — Severe: Head trauma, bone marrow transplant, ICU (APACHE >10)");

    // Every input of the eight has its own label in each language, and every option of bsa,
    // harris_benedict and nrs_2002 its own option label.
    for (const QString& id : kBodyMeasures) {
        const CalculatorPtr c = all_calculators::findDefinedCalculatorById(id);
        // Stops before the loop below reads the fields through a null pointer.
        ASSERT_TRUE(c);
        for (const CalculatorField& field : c->fields) {
            for (const char* lang : {"en", "de", "tr"}) {
                const QString key = "calcs." + id + ".fields." + field.key;
                // Looks the key up in one language at a time, so a label present in English but
                // absent in Turkish is reported with that language and key.
                EXPECT_TRUE(i18n::tSilent(key, lang)) << str(key) << " " << lang;
                // The sex options of ibw, abw, lbw and bfp are outside this check. Requiring
                // option labels for another calculator means adding its id to this condition.
                if (id == "bsa" || id == "harris_benedict" || id == "nrs_2002") {
                    for (const CalcValue& option : field.options) {
                        // Options can be numbers or texts, so the key uses the text form: the
                        // nutrition score option 2 becomes
                        // calcs.nrs_2002.options.nutrition_score.2.
                        const QString optKey =
                            "calcs." + id + ".options." + field.key + "." + option.textForm();
                        EXPECT_TRUE(i18n::tSilent(optKey, lang)) << str(optKey) << " " << lang;
                    }
                }
            }
        }
    }
}

} // namespace core_calc_calc_body_measures_test
