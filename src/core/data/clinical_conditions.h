#pragma once

#include "core/models/condition.h"

#include <QList>
#include <QString>

namespace conditions {

// The 12 clinical conditions in display order. Built once, at the first call, and never
// changed afterwards.
const QList<ClinicalCondition>& clinicalConditions();

// The first condition with this id, or null when none has it. Ids compare exactly.
const ClinicalCondition* findCondition(const QString& id);

} // namespace conditions
