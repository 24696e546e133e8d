/*
 * Guards the texts of the pediatric dosing screens against missing or blank entries. dosingKeys()
 * collects the lookup keys from three sources: literal lists, enumeration names joined to a
 * prefix, and the views' own mapping from error codes to keys. The first test looks up each key in
 * each of the three languages, and the second fixes the exact wording of a few short units and
 * mode labels. The literal lists and enumeration sizes are kept by hand, so a new key or value is
 * checked only once it is entered here.
 */
#include "core/data/l10n/i18n.h"
#include "core/models/pediatric_drug_dose_reference.h"
#include "core/models/pediatric_emergency_regimen.h"
#include "core/models/pediatric_liquid_dose.h"
#include "core/services/pediatric_dose_view_common.h"
#include "core/services/pediatric_emergency_regimen_service.h"
#include "core/services/pediatric_emergency_view.h"
#include "core/services/pediatric_liquid_dose_view.h"
#include "core/services/pediatric_reference_view.h"

#include "dosing_test_support.h"

#include <gtest/gtest.h>

namespace core_dosing_ped_dose_texts_test {

using namespace dosing_test;

namespace {

const char* const kLanguages[] = {"en", "de", "tr"};

// Every value of an enumeration whose values run from 0 to count - 1.
template <typename E> QList<E> allOf(int count) {
    // Nothing ties count to the enumeration. If it is too low, the last values are silently left
    // out; if it is too high, the cast makes values that have no enumerator. Adding an enumerator
    // therefore means raising the count at the call.
    QList<E> values;
    for (int i = 0; i < count; ++i) {
        values.append(static_cast<E>(i));
    }
    return values;
}

// E appears in no parameter, so callers must name it. It selects the overload of name(), whose
// result becomes the last part of the key; changing such a name also changes the key that needs a
// text. The prefix has to end with a dot, as none is added here.
template <typename E> void addNamed(QStringList& keys, const QString& prefix, int count) {
    for (E value : allOf<E>(count)) {
        keys.append(prefix + pediatric_dosing::name(value));
    }
}

// Every key the dosing screens look up: the fixed ones of the panels and those built from
// enumeration names and error codes.
QStringList dosingKeys() {
    QStringList keys;
    // The three prefixes keep equal endings apart: units.day exists under both the liquid and the
    // reference section, with a text of its own in each.
    const QString liquid = QStringLiteral("calcs.ped_dose.liquid.");
    const QString reference = QStringLiteral("calcs.ped_dose.referenceDose.");
    const QString emergency = QStringLiteral("calcs.ped_dose.emergency.");
    // Taken from the mode table itself, so a mode added there is covered without a change here.
    for (const PediatricDoseModeInfo& mode : pediatricDoseModes()) {
        keys.append(mode.labelKey);
    }
    for (const char* key :
         {"safetyTitle", "manualBadge", "safetyBody", "inputTitle", "concentrationTitle",
          "optionalTitle", "optionalSubtitle", "resultTitle", "practicalDose", "calculate", "reset",
          "emptyTitle", "emptyBody", "resultSafety", "fields.basis", "fields.rounding"}) {
        keys.append(liquid + QLatin1String(key));
    }
    addNamed<PediatricDoseBasis>(keys, liquid + QStringLiteral("basis."), 3);
    // Asks the view for the key instead of building it from a prefix, so the check follows
    // whatever mapping the screen uses. The same goes for the reference and emergency error codes
    // further down.
    for (PediatricLiquidDoseErrorCode code : allOf<PediatricLiquidDoseErrorCode>(14)) {
        keys.append(pediatric_liquid_dose_view::errorMessageKey(code));
    }
    for (const char* key :
         {"safetyTitle", "safetyBody", "inputTitle", "fields.weight", "fields.drug", "calculate",
          "reset", "emptyTitle", "emptyBody", "referenceRange", "openLiquid", "units.dose",
          "units.day", "warnings.perDose", "warnings.perDay", "warnings.maximum",
          "warnings.parenteral", "warnings.clinical"}) {
        keys.append(reference + QLatin1String(key));
    }
    // Six drugs and three routes, in the order of their enumerations; the counts must grow with
    // them.
    addNamed<PediatricReferenceDrug>(keys, reference + QStringLiteral("drugs."), 6);
    addNamed<PediatricReferenceRoute>(keys, reference + QStringLiteral("routes."), 3);
    for (PediatricDrugDoseReferenceErrorCode code : allOf<PediatricDrugDoseReferenceErrorCode>(3)) {
        keys.append(pediatric_reference_view::errorMessageKey(code));
    }
    for (const char* key : {"safetyTitle",
                            "curatedBadge",
                            "safetyBody",
                            "inputTitle",
                            "concentrationTitle",
                            "concentrationBody",
                            "fields.ageYears",
                            "fields.ageMonths",
                            "fields.weight",
                            "fields.indication",
                            "fields.drug",
                            "fields.route",
                            "fields.concentrationAmount",
                            "fields.concentrationVolume",
                            "calculate",
                            "reset",
                            "emptyTitle",
                            "emptyBody",
                            "metrics.fiveMlSpoon",
                            "metrics.maximumDaily",
                            "metrics.eligibleAge",
                            "metrics.schedule",
                            "metrics.formula",
                            "metrics.concentration",
                            "units.puff",
                            "units.yearsShort",
                            "units.monthsShort",
                            "sourcesTitle",
                            "warnings.maximum",
                            "warnings.minimum",
                            "warnings.oralMeasure",
                            "warnings.inhalerStrength",
                            "warnings.highAlert",
                            "warnings.clinical"}) {
        keys.append(emergency + QLatin1String(key));
    }
    // The counts of these nine calls add up to 65 keys. Each has to match its enumeration's size,
    // as explained at allOf.
    addNamed<PediatricEmergencyDrug>(keys, emergency + QStringLiteral("drugs."), 12);
    addNamed<PediatricEmergencyIndication>(keys, emergency + QStringLiteral("indications."), 12);
    addNamed<PediatricEmergencyRoute>(keys, emergency + QStringLiteral("routes."), 5);
    addNamed<PediatricEmergencySchedule>(keys, emergency + QStringLiteral("schedules."), 12);
    addNamed<PediatricEmergencyFormula>(keys, emergency + QStringLiteral("formulas."), 13);
    // Primary and secondary dose kinds share one section of texts. A name that occurred in both
    // enumerations would lead to the same key and so to the same text.
    addNamed<PediatricEmergencyPrimaryDoseKind>(keys, emergency + QStringLiteral("doseKinds."), 3);
    addNamed<PediatricEmergencySecondaryDoseKind>(keys, emergency + QStringLiteral("doseKinds."),
                                                  2);
    addNamed<PediatricEmergencyPreparation>(keys, emergency + QStringLiteral("preparations."), 2);
    addNamed<PediatricEmergencyCaution>(keys, emergency + QStringLiteral("cautions."), 4);
    for (PediatricEmergencyRegimenErrorCode code : allOf<PediatricEmergencyRegimenErrorCode>(10)) {
        keys.append(pediatric_emergency_view::errorMessageKey(code));
    }
    // The fields of the liquid form, by their labels.
    for (const char* key : {"fields.weight",
                            "fields.prescribedDose",
                            "fields.dosesPerDay",
                            "fields.concentrationAmount",
                            "fields.concentrationVolume",
                            "fields.maxSingle",
                            "fields.maxDaily",
                            "fields.duration",
                            "fields.bottleVolume",
                            "units.mgKgDose",
                            "units.mgKgDay",
                            "units.mgDose",
                            "units.perDay",
                            "units.day",
                            "units.mlPerDose",
                            "metrics.targetMgDose",
                            "metrics.exactMlDose",
                            "metrics.targetMgDay",
                            "metrics.practicalMlDay",
                            "metrics.courseTotal",
                            "metrics.bottleCount",
                            "metrics.concentration",
                            "metrics.rounding",
                            "warnings.bothCaps",
                            "warnings.singleCap",
                            "warnings.dailyCap",
                            "warnings.roundingMaximum",
                            "warnings.rounding",
                            "warnings.maxUnchecked"}) {
        // Adds to the liquid keys gathered at the top; none of these endings occurs in that first
        // list, so no key is checked twice.
        keys.append(liquid + QLatin1String(key));
    }
    return keys;
}

} // namespace

TEST(PedDoseTexts, EveryKeyTheDosingScreensUseHasATextInEachLanguage) {
    const QStringList keys = dosingKeys();
    // A guard against a whole block getting lost, since the loops below would pass on a short
    // list. The lists and counts above give 201 keys before the modes are added, so losing the 34
    // fixed emergency keys fails here, while dropping a single key does not.
    EXPECT_GE(keys.size(), 190);
    for (const char* lang : kLanguages) {
        for (const QString& key : keys) {
            // The optional tells a missing text from a blank one, which the two checks report
            // separately.
            const std::optional<QString> text = i18n::tSilent(key, qs(lang));
            // ASSERT rather than EXPECT, because the next line dereferences the optional. The
            // first missing text therefore ends the test, and later gaps show up only after it is
            // filled. Blank texts do not stop the run.
            ASSERT_TRUE(text) << lang << ": " << str(key);
            EXPECT_FALSE(text->trimmed().isEmpty()) << lang << ": " << str(key);
        }
    }
}

// The test above accepts any non-blank text; this one fixes the wording, so changing one of these
// translations means changing the row too.
TEST(PedDoseTexts, ShortUnitsOfEachLanguage) {
    struct Row {
        const char* lang;
        const char* years;
        const char* months;
        const char* puffs;
    };
    const Row rows[] = {
        {"en", "yr", "mo", "puffs"},
        {"de", "J.", "Mon.", "Hübe"},
        {"tr", "yıl", "ay", "puf"},
    };
    for (const Row& row : rows) {
        // Looks up one unit in the row's language and returns it as UTF-8. As the result is a
        // std::string, EXPECT_EQ compares its characters with the literal and not two pointers,
        // and "Hübe" or "yıl" stay readable in a failure message.
        const auto t = [&](const char* key) {
            return str(
                i18n::t(QStringLiteral("calcs.ped_dose.emergency.units.") + QLatin1String(key),
                        qs(row.lang)));
        };
        EXPECT_EQ(t("yearsShort"), row.years);
        EXPECT_EQ(t("monthsShort"), row.months);
        EXPECT_EQ(t("puff"), row.puffs);
    }
    // For the mode labels just the English wording is fixed here.
    EXPECT_EQ(str(i18n::t(QStringLiteral("calcs.ped_dose.modes.reference"), qs("en"))),
              "Calculate mg from drug");
    EXPECT_EQ(str(i18n::t(QStringLiteral("calcs.ped_dose.modes.liquid"), qs("en"))),
              "Convert mg to mL");
    EXPECT_EQ(str(i18n::t(QStringLiteral("calcs.ped_dose.modes.emergency"), qs("en"))),
              "Emergency regimens");
}

} // namespace core_dosing_ped_dose_texts_test
