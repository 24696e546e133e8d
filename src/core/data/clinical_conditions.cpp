/*
 * Keeps a fixed table that ties each clinical condition to the ids of its calculators and
 * flowcharts, along with its icon and colours. A builder fills the table from literals at the
 * first request, a function-local static holds it from then on, and lookups by id scan that same
 * list. Calculators and flowcharts are named by id strings alone, and nothing here checks that
 * such an id exists.
 */
#include "core/data/clinical_conditions.h"

namespace conditions {

namespace {

QList<ClinicalCondition> buildConditions() {
    // Ids and icon names are read as Latin-1, so a literal with characters outside ASCII would
    // come out garbled. The two id lists are taken by value and moved on, which spares a copy.
    auto condition = [](const char* id, quint32 color, quint32 lightColor, const char* icon,
                        QStringList calcIds, QStringList flowchartIds) {
        // The values are matched to the members by position. Both colours share one type and so do
        // both id lists, so a swapped pair would still compile.
        return ClinicalCondition{QString::fromLatin1(id),
                                 color,
                                 lightColor,
                                 QString::fromLatin1(icon),
                                 std::move(calcIds),
                                 std::move(flowchartIds)};
    };
    return {
        condition("pancreatitis", 0xFFE67E22, 0xFFFEF3E2, "local_fire_department_outlined",
                  {"ranson", "apache2", "sofa", "anion_gap", "osmolarity", "fluid_holliday"},
                  {"abd_pancreatitis"}),
        condition("sepsis", 0xFFE74C3C, 0xFFFDEDEC, "access_time",
                  {"qsofa", "sofa", "apache2", "saps2", "map", "anion_gap"},
                  {"inf_sepsis", "inf_fever_approach"}),
        condition("pulmonary_embolism", 0xFF2980B9, 0xFFEAF4FB, "air",
                  {"wells_pe", "perc", "geneva", "map"}, {"cv_pe"}),
        condition("chest_pain_acs", 0xFFC0392B, 0xFFFDF2F2, "favorite_border",
                  {"heart", "timi", "addrs", "map", "qtc"},
                  {"cv_chest_pain_approach", "cv_chest_pain_acs"}),
        condition("atrial_fibrillation", 0xFF8E44AD, 0xFFF5EEF8, "show_chart",
                  {"cha2ds2va", "hasbled", "qtc"}, {"cv_afib"}),
        condition("pneumonia", 0xFF16A085, 0xFFE8F8F5, "cloud_outlined",
                  {"curb65", "psi", "qsofa", "sofa"}, {"resp_pneumonia", "inf_fever_approach"}),
        condition("stroke_tia", 0xFF2C3E50, 0xFFEAECEE, "psychology_outlined",
                  {"gcs", "nihss", "abcd2", "map"},
                  {"neuro_stroke", "neuro_altered_consciousness"}),
        condition("dvt", 0xFF1ABC9C, 0xFFE8F8F5, "arrow_downward",
                  {"wells_dvt", "wells_pe", "perc"}, {"cv_dvt_approach", "cv_pe"}),
        condition("metabolic_acidosis", 0xFFF39C12, 0xFFFEF9E7, "description_outlined",
                  {"anion_gap", "corr_na", "osmolarity", "bicarb_deficit"},
                  {"met_dka", "met_hyponatremia"}),
        condition("burns", 0xFFD35400, 0xFFFDEBD0, "local_fire_department",
                  {"parkland", "bsa", "fluid_holliday"}, {"trauma_burns"}),
        condition("icu_monitoring", 0xFF7F8C8D, 0xFFF2F3F4, "monitor_outlined",
                  {"sofa", "apache2", "saps2", "qsofa", "map"}, {"inf_sepsis", "resp_ards"}),
        condition("cardiovascular_risk", 0xFFE74C3C, 0xFFFDEDEC, "monitor_heart_outlined",
                  {"ascvd", "cha2ds2va", "bmi", "map"},
                  {"cv_chest_pain_approach", "cv_hypertension_approach"}),
    };
}

} // namespace

const QList<ClinicalCondition>& clinicalConditions() {
    static const QList<ClinicalCondition> list = buildConditions();
    return list;
}

// The pointer leads into the static list, so it stays valid while the program runs and must not be
// deleted. The scan stops at the first hit, so a duplicated id would hide the later entry.
const ClinicalCondition* findCondition(const QString& id) {
    for (const ClinicalCondition& condition : clinicalConditions()) {
        if (condition.conditionId == id) {
            return &condition;
        }
    }
    return nullptr;
}

} // namespace conditions
