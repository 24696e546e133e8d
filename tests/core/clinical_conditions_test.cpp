/*
 * Checks the built-in list of clinical conditions against a hand-written table, the translation
 * tables and the calculator registry. The first test walks the table and the list with one index,
 * so a row's place in the table is also its expected place on screen. The other tests read the
 * same list, which clinicalConditions() hands out by reference, to check shared colours, the
 * calculators on offer, and lookup by id. No test changes the list, so they can run in any order.
 */
#include "core/data/all_calculators.h"
#include "core/data/clinical_conditions.h"
#include "core/data/l10n/i18n.h"

#include <gtest/gtest.h>

#include <QSet>

namespace core_clinical_conditions_test {

namespace {

QString s(const char* text) {
    return QString::fromUtf8(text);
}

struct ConditionRow {
    const char* id;
    const char* englishName;
    quint32 color;
    quint32 lightColor;
    const char* icon;
};

// The home screen's tiles in their order, with the names the English table gives them.
const ConditionRow kRows[] = {
    {"pancreatitis", "Pancreatitis", 0xFFE67E22, 0xFFFEF3E2, "local_fire_department_outlined"},
    {"sepsis", "Sepsis", 0xFFE74C3C, 0xFFFDEDEC, "access_time"},
    {"pulmonary_embolism", "Pulmonary Embolism", 0xFF2980B9, 0xFFEAF4FB, "air"},
    {"chest_pain_acs", "Chest Pain / ACS", 0xFFC0392B, 0xFFFDF2F2, "favorite_border"},
    {"atrial_fibrillation", "Atrial Fibrillation", 0xFF8E44AD, 0xFFF5EEF8, "show_chart"},
    {"pneumonia", "Pneumonia", 0xFF16A085, 0xFFE8F8F5, "cloud_outlined"},
    {"stroke_tia", "Stroke / TIA", 0xFF2C3E50, 0xFFEAECEE, "psychology_outlined"},
    {"dvt", "DVT", 0xFF1ABC9C, 0xFFE8F8F5, "arrow_downward"},
    {"metabolic_acidosis", "Metabolic Acidosis / DKA", 0xFFF39C12, 0xFFFEF9E7,
     "description_outlined"},
    {"burns", "Burns", 0xFFD35400, 0xFFFDEBD0, "local_fire_department"},
    {"icu_monitoring", "ICU Monitoring", 0xFF7F8C8D, 0xFFF2F3F4, "monitor_outlined"},
    {"cardiovascular_risk", "Cardiovascular Risk", 0xFFE74C3C, 0xFFFDEDEC,
     "monitor_heart_outlined"},
};

} // namespace

TEST(ClinicalConditions, TwelveConditionsInDisplayOrderWithColoursIconsAndNames) {
    const QList<ClinicalCondition>& list = conditions::clinicalConditions();
    // This must stop the test, not just report: kRows holds twelve rows and is indexed by list
    // position below, so a thirteenth condition would read past its end.
    ASSERT_EQ(list.size(), 12);
    for (qsizetype i = 0; i < list.size(); ++i) {
        const ConditionRow& row = kRows[i];
        const ClinicalCondition& condition = list[i];
        // Adds the row's id to each failure message in this pass, as the expectations themselves
        // do not name the condition.
        SCOPED_TRACE(row.id);
        EXPECT_EQ(condition.conditionId, s(row.id));
        EXPECT_EQ(condition.color, row.color);
        EXPECT_EQ(condition.lightColor, row.lightColor);
        EXPECT_EQ(condition.icon, s(row.icon));
        EXPECT_FALSE(condition.calcIds.isEmpty());
        EXPECT_FALSE(condition.flowchartIds.isEmpty());

        // A condition carries no name of its own. The name is looked up under a key built from the
        // id, such as "conditions.sepsis", so renaming an id also means renaming that key in each
        // language.
        const QString key = QStringLiteral("conditions.") + condition.conditionId;
        EXPECT_EQ(i18n::t(key, s("en")), s(row.englishName));
        for (const char* lang : {"tr", "de"}) {
            // For Turkish and German only the presence of a name is checked, not its wording. The
            // assertion must come before the dereference, since a missing key gives an empty
            // optional.
            const auto name = i18n::tSilent(key, s(lang));
            ASSERT_TRUE(name.has_value()) << lang;
            EXPECT_FALSE(name->trimmed().isEmpty()) << lang;
        }
    }
    // The list is built once: every call hands out the same one.
    EXPECT_EQ(&conditions::clinicalConditions(), &list);
}

TEST(ClinicalConditions, OnlySepsisAndCardiovascularRiskShareTheirColours) {
    QList<QStringList> sharing;
    const QList<ClinicalCondition>& list = conditions::clinicalConditions();
    for (qsizetype i = 0; i < list.size(); ++i) {
        // Starting at i + 1 visits each pair once, in list order. Sepsis stands at index 1 and
        // cardiovascular_risk at 11, which fixes the order inside the expected pair.
        for (qsizetype j = i + 1; j < list.size(); ++j) {
            if (list[i].color == list[j].color) {
                sharing.append({list[i].conditionId, list[j].conditionId});
                EXPECT_EQ(list[i].lightColor, list[j].lightColor);
            }
        }
    }
    EXPECT_EQ(sharing, (QList<QStringList>{{s("sepsis"), s("cardiovascular_risk")}}));
}

TEST(ClinicalConditions, EveryOfferedCalculatorIsACombinableRegistryCalculator) {
    for (const ClinicalCondition& condition : conditions::clinicalConditions()) {
        // A set drops repeats, so it is smaller than the list exactly when an id occurs twice.
        EXPECT_EQ(QSet<QString>(condition.calcIds.begin(), condition.calcIds.end()).size(),
                  condition.calcIds.size())
            << condition.conditionId.toStdString() << " offers a calculator twice";
        for (const QString& id : condition.calcIds) {
            const CalculatorPtr calculator = all_calculators::findDefinedCalculatorById(id);
            // Asserted because the pointer is dereferenced next. An unknown id therefore ends the
            // whole test, and the conditions after it are not looked at.
            ASSERT_TRUE(calculator)
                << condition.conditionId.toStdString() << ": " << id.toStdString();
            EXPECT_TRUE(calculator->combinable) << id.toStdString();
        }
    }
}

TEST(ClinicalConditions, CalculatorsAndFlowchartsOfSomeConditionsInOrder) {
    const ClinicalCondition* af = conditions::findCondition(s("atrial_fibrillation"));
    ASSERT_NE(af, nullptr);
    EXPECT_EQ(af->calcIds, (QStringList{s("cha2ds2va"), s("hasbled"), s("qtc")}));
    EXPECT_EQ(af->flowchartIds, QStringList{s("cv_afib")});

    const ClinicalCondition* sepsis = conditions::findCondition(s("sepsis"));
    ASSERT_NE(sepsis, nullptr);
    EXPECT_EQ(sepsis->calcIds, (QStringList{s("qsofa"), s("sofa"), s("apache2"), s("saps2"),
                                            s("map"), s("anion_gap")}));
    EXPECT_EQ(sepsis->flowchartIds, (QStringList{s("inf_sepsis"), s("inf_fever_approach")}));

    const ClinicalCondition* dvt = conditions::findCondition(s("dvt"));
    ASSERT_NE(dvt, nullptr);
    EXPECT_EQ(dvt->calcIds, (QStringList{s("wells_dvt"), s("wells_pe"), s("perc")}));
    EXPECT_EQ(dvt->flowchartIds, (QStringList{s("cv_dvt_approach"), s("cv_pe")}));
}

TEST(ClinicalConditions, FindConditionMatchesTheExactIdOnly) {
    const QList<ClinicalCondition>& list = conditions::clinicalConditions();
    for (const ClinicalCondition& condition : list) {
        // Compares addresses, not contents: the lookup must point into the shared list and not at
        // a copy.
        EXPECT_EQ(conditions::findCondition(condition.conditionId), &condition);
    }
    // Near misses of a real id: nothing, another case, a trailing blank and the translation key.
    // Lookup must neither trim nor fold case.
    for (const char* unknown : {"", "Sepsis", "sepsis ", "conditions.sepsis", "unknown"}) {
        EXPECT_EQ(conditions::findCondition(s(unknown)), nullptr) << unknown;
    }
}

} // namespace core_clinical_conditions_test
