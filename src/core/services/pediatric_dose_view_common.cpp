/*
 * Supplies the fixed table of dosing modes, with label key, colour and element key, and the
 * printed name of a mode.
 */
#include "core/services/pediatric_dose_view_common.h"

const QList<PediatricDoseModeInfo>& pediatricDoseModes() {
    // Built once on first use and then shared, so the returned reference stays valid between
    // calls. The order of the entries is the order of the switcher.
    static const QList<PediatricDoseModeInfo> modes{
        {PediatricDoseMode::reference, QStringLiteral("calcs.ped_dose.modes.reference"),
         dose_colors::green, QStringLiteral("pedDoseReferenceModeButton")},
        {PediatricDoseMode::liquid, QStringLiteral("calcs.ped_dose.modes.liquid"),
         dose_colors::teal, QStringLiteral("pedDoseLiquidModeButton")},
        {PediatricDoseMode::emergency, QStringLiteral("calcs.ped_dose.modes.emergency"),
         dose_colors::orange, QStringLiteral("pedDoseEmergencyModeButton")},
    };
    return modes;
}

namespace pediatric_dosing {

QString toString(PediatricDoseMode mode) {
    switch (mode) {
    case PediatricDoseMode::reference:
        return QStringLiteral("PediatricDoseMode.reference");
    case PediatricDoseMode::liquid:
        return QStringLiteral("PediatricDoseMode.liquid");
    case PediatricDoseMode::emergency:
        return QStringLiteral("PediatricDoseMode.emergency");
    }
    // Reached only by a value that is none of the enumerators; it gives a null string.
    return {};
}

} // namespace pediatric_dosing
