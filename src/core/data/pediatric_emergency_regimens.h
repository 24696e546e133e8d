#pragma once

#include "core/models/pediatric_emergency_regimen.h"

#include <QList>

// The built-in regimen table of the emergency mode and its evidence sources. Nothing here
// changes at run time or comes from content.

// The 21 regimens in table order (which differs from the declared order of the ids in one
// place). Lists built from the table follow this order.
const QList<PediatricEmergencyRegimen>& pediatricEmergencyRegimens();

// The nine evidence sources in the order of PediatricEmergencySource.
const QList<PediatricEmergencyEvidenceSource>& pediatricEmergencyEvidenceSources();

// The entry of one source; every source has one.
const PediatricEmergencyEvidenceSource&
pediatricEmergencyEvidenceSource(PediatricEmergencySource source);
