// A required input that the form shows as not given (an empty number field, a drop-down on its
// prompt, a row of chips with none chosen) is asked for, never assumed. For each calculator of
// the registry a complete form of a typical patient is computed with each such input left out
// in turn; wherever the input changes the result (its values give different results), the
// result without it must be the calculator's guard, not a result computed from a value the user
// never gave. A check box shows its state (off) from the start, so it is a given value and
// stays in; inputs the calculator declares optional stay as they are.

#include "calc_test_support.h"

#include "core/data/all_calculators.h"

#include <QDate>
#include <QSet>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace core_calc_calc_required_inputs_test {

using calc_test::str;

namespace {

// A fixed day for calculations that depend on the date, so results do not change with the day the
// tests run. The edd patient's last period, 1 January 2024, lies 66 days before it.
const QDate kToday(2024, 3, 7);
// Guards are checked in each of these, since a translated calculator could treat a missing input
// differently in one language.
const QStringList kLanguages{QStringLiteral("en"), QStringLiteral("tr"), QStringLiteral("de")};

// The inputs of a typical patient: every required input the form shows empty until chosen,
// and the check boxes that are ticked (the others are off).
struct Typical {
    const char* id;
    // Used only in failure messages; the calculation sees nothing but the values.
    const char* patient;
    CalcValues values;
};

// Scores all 15 items, because each one has to be given, and lets the caller name just those above
// zero. The stroke patient below names ten items that add up to 1+1+2+2+2+4+4+2+2+2 = 22, while
// the other five, such as ataxia and language, stay at 0.
CalcValues nihssOf(std::initializer_list<std::pair<const char*, int>> scored) {
    CalcValues values;
    for (const char* key : {"loc", "loc_quest", "loc_commands", "gaze", "visual", "facial",
                            "motor_arm_l", "motor_arm_r", "motor_leg_l", "motor_leg_r", "ataxia",
                            "sensory", "language", "dysarthria", "extinction"}) {
        values.insert(QString::fromLatin1(key), 0);
    }
    for (const auto& [key, score] : scored) {
        // Inserting replaces the zero set above. A misspelt key would instead add a 16th entry,
        // which the first test reports as having no field.
        values.insert(QString::fromLatin1(key), score);
    }
    return values;
}

// One patient for each calculator that has fields; lab_values, ped_dose and unit_converter
// therefore do not appear. Measurements are doubles, item scores integers, named choices strings,
// ticked boxes true, and the date an ISO string. A new calculator with inputs needs an entry here,
// and a new required input needs a value in its calculator's entry, or the first test fails. The
// table is built on first use and then shared by the tests.
const std::vector<Typical>& typicalPatients() {
    static const std::vector<Typical> patients = {
        // Algorithms and reference cards.
        {"ped_vitals", "a child of 8", {{"ped_age", "school"}}},
        {"acls",
         "ventricular fibrillation after the first shock",
         {{"rhythm", "vf_pvt"}, {"shock_count", "1"}}},
        {"hyperkalemia",
         "potassium 6.8 mmol/L with peaked T waves",
         {{"k_level", "mod"}, {"ecg_changes", "yes"}}},
        {"anaphylaxis",
         "urticaria and wheeze minutes after a wasp sting",
         {{"symptom_onset", "acute"},
          {"skin_mucosa", "yes"},
          {"respiratory_laryngeal", "yes"},
          {"cardiovascular", "no"},
          {"severe_gi", "no"},
          {"allergen_exposure", "likely"}}},
        {"status_epilepticus",
         "convulsing for 6 minutes with a cannula in place",
         {{"seizing_5min", "yes"}, {"iv_access", "yes"}}},
        {"asthma_algo", "severe exacerbation, speaking in words", {{"severity", "severe"}}},
        {"opioid_toxicity",
         "drowsy with 6 breaths a minute, cannula in place",
         {{"consciousness", "reduced"}, {"breathing", "slow"}, {"iv_access", "yes"}}},
        {"cannabis_toxicity",
         "daily user with cyclic vomiting",
         {{"severity", "moderate"},
          {"psychosis", "no"},
          {"hyperemesis", "yes"},
          {"synthetic", "no"}}},
        // Body measures and nutrition.
        {"bmi", "70 kg at 175 cm", {{"weight", 70.0}, {"height", 175.0}}},
        {"bsa",
         "70 kg at 175 cm by Mosteller",
         {{"weight", 70.0}, {"height", 175.0}, {"formula", "mosteller"}}},
        {"ibw", "man of 175 cm", {{"height", 175.0}, {"sex", "male"}}},
        {"abw", "man of 100 kg at 175 cm", {{"weight", 100.0}, {"height", 175.0}, {"sex", "male"}}},
        {"lbw", "man of 80 kg at 180 cm", {{"weight", 80.0}, {"height", 180.0}, {"sex", "male"}}},
        {"bfp",
         "woman of 165 cm, neck 33, waist 75, hip 98 cm",
         {{"sex", "female"}, {"height", 165.0}, {"neck", 33.0}, {"waist", 75.0}, {"hip", 98.0}}},
        {"harris_benedict",
         "woman of 40, 60 kg, 165 cm, lightly active, Mifflin-St Jeor",
         {{"sex", "female"},
          {"age", 40.0},
          {"weight", 60.0},
          {"height", 165.0},
          {"activity", "light"},
          {"formula", "mifflin"}}},
        {"nrs_2002",
         "patient of 74 with 10 % weight loss and a hip fracture",
         {{"nutrition_score", 2}, {"disease_score", 1}, {"age_ge70", true}}},
        // Cardiology.
        {"cha2ds2va",
         "hypertensive diabetic of 70",
         {{"htn", true}, {"age6574", true}, {"dm", true}}},
        {"hasbled",
         "hypertensive patient of 70 on aspirin",
         {{"htn", true}, {"elderly", true}, {"drugs", true}}},
        {"heart",
         "moderately suspicious history, repolarisation changes, 68 years",
         {{"history", 1}, {"ecg", 1}, {"age", 2}, {"risk", 1}, {"troponin", 0}}},
        {"timi",
         "man of 68 with three risk factors and ST deviation",
         {{"age65", true}, {"cad_risk3", true}, {"st_changes", true}}},
        {"map", "120/80 mmHg", {{"sbp", 120.0}, {"dbp", 80.0}}},
        {"qtc",
         "QT 400 ms at 75/min by Bazett",
         {{"qt", 400.0}, {"hr", 75.0}, {"formula", "bazett"}}},
        {"addrs", "tearing chest pain", {{"chest_pain", true}}},
        {"ascvd",
         "man of 55, cholesterol 213, HDL 50, SBP 120 mmHg",
         {{"age", 55.0}, {"sex", "male"}, {"totalChol", 213.0}, {"hdl", 50.0}, {"sbp", 120.0}}},
        {"duke",
         "Staphylococcus aureus in two cultures, fever, prosthetic valve",
         {{"major_blood_cx", true}, {"minor_fever", true}, {"minor_predisposed", true}}},
        {"sgarbossa", "concordant ST elevation of 1 mm", {{"crit1", true}}},
        // Pulmonary.
        {"wells_pe",
         "tachycardic after a hip replacement",
         {{"hr_over100", true}, {"immob_surgery", true}}},
        {"wells_dvt",
         "tender calf in a patient with cancer",
         {{"active_cancer", true}, {"tenderness", true}}},
        {"perc", "woman of 52, no other finding", {{"age50", true}}},
        {"geneva", "patient of 70 at 80/min", {{"age65", true}, {"hr75_94", true}}},
        {"curb65", "confused man of 78", {{"confusion", true}, {"age65", true}}},
        {"psi", "man of 75 with heart failure", {{"age", 75.0}, {"sex", "male"}, {"chf", true}}},
        // Neurology.
        {"gcs", "E3 V4 M5 after a fall", {{"eye", 3}, {"verbal", 4}, {"motor", 5}}},
        {"gcs_ped", "E3 V4 M5 in a toddler", {{"eye", 3}, {"verbal", 4}, {"motor", 5}}},
        {"nihss", "right hemispheric stroke with left hemiplegia and neglect",
         nihssOf({{"loc", 1},
                  {"loc_quest", 1},
                  {"gaze", 2},
                  {"visual", 2},
                  {"facial", 2},
                  {"motor_arm_l", 4},
                  {"motor_leg_l", 4},
                  {"sensory", 2},
                  {"dysarthria", 2},
                  {"extinction", 2}})},
        {"abcd2",
         "patient of 65 with BP 150/95 and an hour of weakness",
         {{"age60", true}, {"bp_high", true}, {"clinical_1", true}, {"duration2", true}}},
        // Nephrology.
        {"egfr_ckdepi",
         "man of 65, creatinine 1.2 mg/dL",
         {{"age", 65.0}, {"sex", "male"}, {"creatinine", 1.2}}},
        {"egfr_mdrd",
         "man of 65, creatinine 1.2 mg/dL",
         {{"age", 65.0}, {"sex", "male"}, {"creatinine", 1.2}}},
        {"crcl",
         "woman of 65, 60 kg, creatinine 1.2 mg/dL",
         {{"age", 65.0}, {"sex", "female"}, {"weight", 60.0}, {"creatinine", 1.2}}},
        {"corr_ca",
         "calcium 8.0 mg/dL with albumin 2.0 g/dL",
         {{"calcium", 8.0}, {"albumin", 2.0}}},
        {"corr_na",
         "sodium 130 mEq/L with glucose 500 mg/dL",
         {{"sodium", 130.0}, {"glucose", 500.0}}},
        {"fwd",
         "man of 40, 70 kg, sodium 160 mEq/L",
         {{"sex", "male"}, {"age", 40.0}, {"weight", 70.0}, {"sodium", 160.0}}},
        // Fluids and acid-base.
        {"fluid_holliday", "child of 25 kg", {{"weight", 25.0}}},
        {"parkland", "70 kg, 30 % burns", {{"weight", 70.0}, {"tbsa", 30.0}}},
        {"anion_gap",
         "Na 140, Cl 104, HCO3 24 mEq/L",
         {{"sodium", 140.0}, {"chloride", 104.0}, {"bicarbonate", 24.0}}},
        {"osmolarity",
         "Na 140, glucose 90, BUN 14 mg/dL",
         {{"sodium", 140.0}, {"glucose", 90.0}, {"bun", 14.0}}},
        {"bicarb_deficit",
         "70 kg, bicarbonate 8 to 12 mEq/L",
         {{"weight", 70.0}, {"current_hco3", 8.0}, {"target_hco3", 12.0}}},
        // Liver and gastrointestinal.
        {"child_pugh",
         "bilirubin 2-3, albumin 2.8-3.5, INR < 1.7, slight ascites",
         {{"bilirubin", 2}, {"albumin", 2}, {"inr", 1}, {"ascites", 2}, {"enceph", 1}}},
        {"meld_na",
         "bilirubin 2.0, creatinine 1.2, INR 1.5, sodium 132",
         {{"bilirubin", 2.0}, {"creatinine", 1.2}, {"inr", 1.5}, {"sodium", 132.0}}},
        {"ranson", "patient of 60 with leukocytosis", {{"age55", true}, {"wbc16", true}}},
        {"gbs",
         "man with melena, BUN 30, Hb 10, 105 mmHg, 105/min",
         {{"bun", 30.0},
          {"hgb", 10.0},
          {"sex", "male"},
          {"sbp", 105.0},
          {"hr", 105.0},
          {"melena", true}}},
        // Intensive care.
        {"qsofa", "tachypnoeic and hypotensive", {{"rr22", true}, {"sbp100", true}}},
        {"sofa",
         "P/F 250, platelets 120, MAP 68, creatinine 1.5",
         {{"resp", 2}, {"coag", 1}, {"liver_s", 0}, {"cardio", 1}, {"cns", 0}, {"renal", 1}}},
        {"apache2",
         "APS 12, age 67, GCS 14",
         {{"aps", 12.0}, {"age_pts", 3}, {"chronic", 0}, {"gcs_score", 14.0}}},
        {"saps2",
         "medical admission of 65, 110/min, 95 mmHg, not ventilated",
         {{"age", 65.0},
          {"hr", 110.0},
          {"sbp", 95.0},
          {"urine", 800.0},
          {"bun", 30.0},
          {"sodium", 138.0},
          {"potassium", 4.2},
          {"bicarb", 20.0},
          {"bilirubin", 1.0},
          {"wbc", 14.0},
          {"gcs_score", 14.0},
          {"chronic", 0},
          {"admit", 6}}},
        {"curreri", "70 kg, 30 % burns", {{"weight", 70.0}, {"tbsa", 30.0}}},
        {"nutric",
         "patient of 62, APACHE II 17, SOFA 7, two comorbidities",
         {{"age", "age50_74"},
          {"apache2", "apc15_19"},
          {"sofa", "sf6_9"},
          {"comorbidities", "ge2"},
          {"icu_days", "day0"}}},
        // Endocrine.
        {"homa_ir", "glucose 100 mg/dL, insulin 10 µU/mL", {{"glucose", 100.0}, {"insulin", 10.0}}},
        {"hba1c", "HbA1c 7 %", {{"mode", "hba1c_to_glucose"}, {"value", 7.0}}},
        {"insulin_bsa",
         "70 kg at 175 cm, glucose 250 mg/dL",
         {{"weight", 70.0}, {"height", 175.0}, {"glucose", 250.0}}},
        // Psychiatry and screening.
        {"phq9",
         "mild depressive symptoms",
         {{"q1", 1},
          {"q2", 1},
          {"q3", 2},
          {"q4", 1},
          {"q5", 1},
          {"q6", 1},
          {"q7", 1},
          {"q8", 0},
          {"q9", 0}}},
        {"stop_bang",
         "snoring hypertensive man of 56",
         {{"snoring", true}, {"bp", true}, {"age50", true}, {"male", true}}},
        {"centor",
         "adult of 25 with exudate, nodes and no cough",
         {{"exudate", true}, {"nodes", true}, {"no_cough", true}, {"age_band", "15_44"}}},
        // Obstetrics.
        {"edd", "last period on 1 January 2024", {{"lmp", "2024-01-01"}}},
        {"apgar",
         "pink body, blue hands, vigorous",
         {{"appearance", 1}, {"pulse", 2}, {"grimace", 2}, {"activity", 2}, {"respiration", 2}}},
        {"bishop",
         "3 cm, 50 % effaced, station -1",
         {{"dilation", 2}, {"effacement", 2}, {"station", 1}, {"consistency", 1}, {"position", 1}}},
        // Pharmacology.
        {"vasoactive",
         "80 kg, 5 mcg/kg/min at 1.6 mg/mL",
         {{"weight", 80.0}, {"dose", 5.0}, {"concentration", 1.6}}},
        {"ped_resuscitation", "child of 20 kg", {{"weight", 20.0}}},
        {"steroid",
         "prednisone 40 mg as hydrocortisone",
         {{"steroid", "prednisone"}, {"dose", 40.0}, {"target", "hydrocortisone"}}},
        {"opioid",
         "oxycodone 10 mg three times a day",
         {{"opioid", "oxycodone"}, {"dose", 10.0}, {"frequency", 3.0}}},
        {"vanco",
         "man of 60, 70 kg, 170 cm, creatinine 0.9 mg/dL",
         {{"weight", 70.0},
          {"age", 60.0},
          {"sex", "male"},
          {"height", 170.0},
          {"creatinine", 0.9}}},
        {"aminoglycoside",
         "man of 60, 70 kg, 170 cm, creatinine 1.2 mg/dL, gentamicin",
         {{"weight", 70.0},
          {"age", 60.0},
          {"sex", "male"},
          {"height", 170.0},
          {"creatinine", 1.2},
          {"drug", "gentamicin"}}},
        // Emergency scores.
        {"alvarado",
         "migrating pain, anorexia, right lower quadrant tenderness, leukocytosis",
         {{"migration", true},
          {"anorexia", true},
          {"rlq_tenderness", true},
          {"leukocytosis", true}}},
        {"nexus", "midline neck tenderness after a fall", {{"midline_tenderness", true}}},
        {"ottawa", "tender lateral malleolus", {{"malleolar_tenderness", true}}},
        {"lrinec",
         "CRP 180, WBC 18, Hb 12, Na 132 after a leg wound",
         {{"crp", "gt150"},
          {"wbc", "15_to_25"},
          {"hgb", "11_to_13_5"},
          {"sodium", "lt135"},
          {"creatinine", "le1_41"},
          {"glucose", "le180"}}},
        {"glasgow_blatchford",
         "man with melena, urea 12 mmol/L, Hb 11 g/dL, 105 mmHg, 105/min",
         {{"sex", "male"},
          {"bun", "bun3"},
          {"hb", 11.0},
          {"sbp", "sbp1"},
          {"pulse_ge100", true},
          {"melena", true}}},
    };
    return patients;
}

// The result shapes that stand for "not computed": "—" for a missing input, "---" for an
// algorithm's missing answer, the empty value of a prompt or an incomplete review.
bool isGuard(const CalculatorResult& r) {
    // Only the value decides; unit, label and interpretation are not looked at. A calculator that
    // shows an empty value for a full form would look guarded in every case, which is why the
    // first test also demands that each typical patient gives something other than a guard.
    return r.value == calc_result::missingValue || r.value == QLatin1String("---") ||
           r.value.isEmpty();
}

// An input the user has to give: every number and drop-down the calculator requires, and the
// rows of chips (a chip row shows nothing chosen until one is tapped). A check box shows its
// state from the start; declared optional inputs (an albumin for the corrected anion gap, the
// two alternative dates of the due date) may stay empty.
bool mustBeGiven(const CalculatorField& field) {
    // There is no default branch, so a compiler that warns about unhandled enumerators can point
    // here when FieldType grows. A new type would otherwise count as not required and escape the
    // tests below.
    switch (field.type) {
    case FieldType::number:
    case FieldType::select:
        return field.required;
    // The required flag is not consulted for chips: a row of them must be answered even if the
    // field is declared optional.
    case FieldType::select3:
        return true;
    case FieldType::checkbox:
    // A date never counts as required here, whatever its flag says, so leaving one out is not
    // tried.
    case FieldType::date:
        break;
    }
    return false;
}

// The patient's form as the screen holds it: once a box is changed every box is in the map, so
// the boxes not ticked are off.
CalcValues completeForm(const Calculator& calculator, const CalcValues& given) {
    CalcValues values = given;
    for (const CalculatorField& field : calculator.fields) {
        // Boxes the patient has ticked keep their value. For cha2ds2va that means htn, age6574 and
        // dm stay true and each other box becomes false. Fields of other types are not filled in,
        // so a gap in the table stays visible to the first test.
        if (field.type == FieldType::checkbox && !values.contains(field.key)) {
            values.insert(field.key, false);
        }
    }
    return values;
}

// The values an input is tried with to see whether it matters: each option of a choice; the
// patient's own number and the field's bounds.
QList<CalcValue> triedValues(const CalculatorField& field, const CalcValue& given) {
    // The patient's own value is not added for a choice, since it should be among the options
    // already.
    if (field.type != FieldType::number) {
        return field.options;
    }
    // The patient's number comes first, followed by whichever bounds the field declares: a weight
    // of 70 is tried as 70, the minimum and the maximum. With neither bound there is just one
    // value, so no difference can show and the input is taken as not mattering. A bound equal to
    // the patient's number only repeats a result.
    QList<CalcValue> values{given};
    for (const std::optional<double>& bound : {field.min, field.max}) {
        if (bound) {
            values << CalcValue(*bound);
        }
    }
    return values;
}

// How the form shows an input as not given: never touched (absent), and for a number field
// emptied again or a chip tapped off (present without a value).
QList<std::pair<const char*, CalcValues>> leftOut(const CalcValues& values,
                                                  const CalculatorField& field) {
    // Works on copies, so the caller's complete form stays intact for the next field.
    CalcValues absent = values;
    absent.remove(field.key);
    QList<std::pair<const char*, CalcValues>> forms{{"not given", absent}};
    // A drop-down is tried only as absent. Numbers and chips get a second form because a
    // calculator that merely tests whether the key exists would take the emptied field for an
    // answer.
    if (field.type == FieldType::number || field.type == FieldType::select3) {
        CalcValues emptied = values;
        // The key stays in the map and only its value is gone, which is what sets this form apart
        // from the absent one.
        emptied.insert(field.key, CalcValue::none());
        forms.append({"emptied", emptied});
    }
    return forms;
}

// Formats a result for failure messages as value and unit in one pair of quotes and the label in
// another. The interpretation and severity are left out, so two results that differ only there
// print alike even though they compare as different.
std::string shown(const CalculatorResult& r) {
    return "\"" + str(r.value) + (r.unit.isEmpty() ? "" : " " + str(r.unit)) + "\" \"" +
           str(r.label) + "\"";
}

// Every calculation in these tests goes through here, so they all use the same fixed day and vary
// only in calculator, values and language.
CalculatorResult compute(const Calculator& calculator, const CalcValues& values,
                         const QString& lang) {
    return calculator.compute(values, ComputeContext{lang, kToday});
}

} // namespace

// Checks the table itself, in both directions, before the other tests can be relied on: each
// patient names a defined calculator, gives all it must and nothing it has no field for, and each
// calculator with fields has a patient.
TEST(RequiredInputs, EveryCalculatorWithInputsHasACompleteTypicalPatient) {
    QSet<QString> covered;
    for (const Typical& typical : typicalPatients()) {
        const QString id = QString::fromLatin1(typical.id);
        // A second entry for the same id is reported but does not stop the run; the set is also
        // needed for the coverage check at the end.
        EXPECT_FALSE(covered.contains(id)) << typical.id << " twice";
        covered.insert(id);
        const CalculatorPtr calculator = all_calculators::findDefinedCalculatorById(id);
        // The pointer is dereferenced just below, so a null result has to end the test here.
        ASSERT_TRUE(calculator) << typical.id;
        QSet<QString> keys;
        for (const CalculatorField& field : calculator->fields) {
            keys.insert(field.key);
            // Optional inputs and check boxes may be missing from the table; only what mustBeGiven
            // names is demanded.
            if (mustBeGiven(field)) {
                EXPECT_TRUE(typical.values.contains(field.key))
                    << typical.id << ": the patient lacks " << str(field.key);
            }
        }
        // The reverse check catches a misspelt or renamed key, which a calculator could otherwise
        // pass over without any sign.
        for (auto it = typical.values.cbegin(); it != typical.values.cend(); ++it) {
            EXPECT_TRUE(keys.contains(it.key())) << typical.id << ": no field " << str(it.key());
        }
        const CalculatorResult r =
            compute(*calculator, completeForm(*calculator, typical.values), QStringLiteral("en"));
        // If the full form already gave a guard, leaving an input out would prove nothing, so the
        // patient must produce a real result.
        EXPECT_FALSE(isGuard(r)) << typical.id << " (" << typical.patient << ") shows " << shown(r);
    }
    // Starts from the registry instead of the table, because a calculator without a patient would
    // never come up in the loop above.
    for (const CalculatorPtr& calculator : allCalculators()) {
        if (!calculator->fields.isEmpty()) {
            EXPECT_TRUE(covered.contains(calculator->id))
                << str(calculator->id) << " has inputs but no typical patient";
        }
    }
}

// For each required input, first finds out whether its value makes a difference for this patient,
// then takes it away and expects a guard. Take bmi: weight is tried at 70 and at its bounds with
// height kept at 175, and if the results differ, the form is computed without weight and again
// with weight emptied. The same then happens for height, in each language.
TEST(RequiredInputs, AnInputLeftOutThatChangesTheResultShowsTheGuard) {
    for (const Typical& typical : typicalPatients()) {
        // Counts pairs of input and language, not inputs: one input that matters in all three
        // languages adds 3. Only whether it stays at zero is of interest.
        int mattering = 0;
        const CalculatorPtr calculator =
            all_calculators::findDefinedCalculatorById(QString::fromLatin1(typical.id));
        ASSERT_TRUE(calculator) << typical.id;
        // Built once per patient, with unticked boxes set to false, so that the input under test
        // is the only thing that changes.
        const CalcValues complete = completeForm(*calculator, typical.values);
        for (const CalculatorField& field : calculator->fields) {
            if (!mustBeGiven(field)) {
                continue;
            }
            // Whether an input matters is decided anew for each language, because the compared
            // results contain translated text.
            for (const QString& lang : kLanguages) {
                // The results for each of the input's values, and whether they differ.
                std::string withValues;
                QList<CalculatorResult> results;
                // All other inputs keep the patient's values, so any difference between the
                // results comes from this field.
                for (const CalcValue& value : triedValues(field, complete.value(field.key))) {
                    CalcValues values = complete;
                    // Replaces the patient's value in a fresh copy, so one tried value does not
                    // carry over into the next.
                    values.insert(field.key, value);
                    results.append(compute(*calculator, values, lang));
                    // Collects one line per tried value, so that a failure shows what the input
                    // would have led to beside what was shown without it.
                    withValues += "\n    " + str(value.textForm()) + ": " + shown(results.last());
                }
                // Comparing with the first result is enough: if none differs from it, they are all
                // equal. With an empty list, as for a choice without options, the lambda is not
                // called, so first() is not reached and the input counts as not mattering.
                const bool matters =
                    std::any_of(results.cbegin(), results.cend(),
                                [&](const CalculatorResult& r) { return r != results.first(); });
                // An input that leaves this patient's result unchanged need not trigger a guard,
                // since nothing has been assumed in its place.
                if (!matters) {
                    continue;
                }
                ++mattering;
                // The guard is expected for each form that leftOut returns, one for a drop-down
                // and two for a number or a row of chips.
                for (const auto& [how, values] : leftOut(complete, field)) {
                    const CalculatorResult r = compute(*calculator, values, lang);
                    EXPECT_TRUE(isGuard(r))
                        << typical.id << " (" << typical.patient << "), " << str(field.key) << " "
                        << how << ", " << str(lang) << ": shows " << shown(r)
                        << " instead of its guard; with each value:" << withValues;
                }
            }
        }
        // A patient whose inputs all leave the result as it is would check nothing.
        const bool asksForInput =
            std::any_of(calculator->fields.cbegin(), calculator->fields.cend(), mustBeGiven);
        // Calculators made up only of check boxes, dates or optional inputs are exempt, as there
        // is nothing to leave out. For the others, zero means that the patient or the field bounds
        // need to be chosen so that at least one input has an effect.
        EXPECT_TRUE(!asksForInput || mattering > 0)
            << typical.id << ": no input of the typical patient changes the result";
    }
}

// Goes through the registry, not the table of patients, and leaves out all inputs at once. Unlike
// the test before, it does not ask whether a single input matters.
TEST(RequiredInputs, AnUntouchedOrResetFormShowsTheGuard) {
    // The screen's Calculate on an untouched or reset form computes the empty map.
    for (const CalculatorPtr& calculator : allCalculators()) {
        const bool asksForInput =
            std::any_of(calculator->fields.cbegin(), calculator->fields.cend(), mustBeGiven);
        // A form with nothing that must be given, for example one of check boxes only, can have a
        // valid result when untouched, so no guard is expected from it.
        if (!asksForInput) {
            continue;
        }
        for (const QString& lang : kLanguages) {
            // The map is truly empty: completeForm is not applied, so even the check boxes are
            // absent and the calculator has to cope without their keys.
            const CalculatorResult r = compute(*calculator, {}, lang);
            EXPECT_TRUE(isGuard(r)) << str(calculator->id) << ", " << str(lang)
                                    << ": the empty form shows " << shown(r);
        }
    }
}

} // namespace core_calc_calc_required_inputs_test
