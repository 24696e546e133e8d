#pragma once

#include "core/models/calc_value.h"
#include "core/models/calculator.h"

#include <QMap>
#include <QString>

// Spreads a change of one calculator's inputs in a combined assessment to the other calculators
// of the assessment that ask for the same finding.
namespace combined_assessment_sync {

using ValuesByCalculator = QMap<QString, CalcValues>;

// True when a value entered for `key` in one of the two calculators is copied into the other.
// Both must have a field with that key, of the same kind, for select and select3 fields with the
// same option values, and the two fields must mean the same clinical finding in the same unit:
// pairs whose fields look alike but ask for different things (a reviewed list kept in the
// implementation) never share. A calculator shares every one of its own keys with itself.
bool sharesValue(const Calculator& a, const Calculator& b, const QString& key);

// The values by calculator after the calculator `changedId` handed over `newValues`. Pure: the
// maps passed in are never modified. When no calculator of the list has that id the current map
// is returned unchanged. Otherwise the changed calculator's entry becomes `newValues`, and every
// other calculator of the list takes, for each key it shares with the changed one (sharesValue),
// the new value (none included), or loses the key when the change removed it and the previous
// values held it. An entry is replaced only when one of its values actually changes; entries of
// calculators that share nothing stay as they were (or stay absent).
ValuesByCalculator syncCombinedAssessmentValues(const CalculatorList& calculators,
                                                const ValuesByCalculator& current,
                                                const CalcValues& newValues,
                                                const QString& changedId);

} // namespace combined_assessment_sync
