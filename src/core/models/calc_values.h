#pragma once

#include "core/models/calc_value.h"

#include <QString>
#include <QStringList>

// The readers every compute uses on its values map.
namespace calc_values {

// A value as a decimal: none and absent give 0; any other value is read from its text form as
// a decimal number ("." as the only decimal mark), 0 when that does not read. So true gives 0,
// the option 2 gives 2, 7.5 gives 7.5, "12,5" and a date text give 0.
double n(const CalcValue& value);
double n(const CalcValues& values, const QString& key);

// True for the boolean true, the text "true" and the number 1 (1.0 included); false otherwise
// ("1", "yes", false, none, absent).
bool b(const CalcValue& value);
bool b(const CalcValues& values, const QString& key);

// True when the key is present, its value is not none and is not a text that is empty or blank:
// a check box that is false and the number 0 count as values.
bool hasValue(const CalcValues& values, const QString& key);

// True when every key has a value (hasValue).
bool hasValues(const CalcValues& values, const QStringList& keys);

// How many of the keys are present in the map, whatever their values (none and false count).
int reviewedCount(const CalcValues& values, const QStringList& keys);

} // namespace calc_values
