/*
 * Turns the loosely typed entries of a values map into the numbers, flags and presence checks a
 * compute works with. The key-based readers look the entry up and pass it to the same rules as the
 * single-value ones; a missing key arrives there as an absent value, so no reader fails on it.
 */
#include "core/models/calc_values.h"

#include "core/text/number_text.h"
#include "core/text/text_rules.h"

namespace calc_values {

double n(const CalcValue& value) {
    // A decimal skips the trip through text, so a stored NaN or infinity comes back unchanged
    // rather than as 0.
    if (value.isDecimal()) {
        return value.numberValue();
    }
    if (!value.isPresent() || value.isNone()) {
        return 0.0;
    }
    return number_text::readDecimal(value.textForm()).value_or(0.0);
}

double n(const CalcValues& values, const QString& key) {
    return n(values.value(key));
}

bool b(const CalcValue& value) {
    switch (value.kind()) {
    case CalcValue::Kind::boolean:
        return value.boolValue();
    case CalcValue::Kind::text:
        return value.textValue() == QLatin1String("true");
    case CalcValue::Kind::integer:
    case CalcValue::Kind::decimal:
        // Numeric equality is exact: 1 and 1.0 give true, 2 and 0.5 give false.
        return value == CalcValue(1);
    case CalcValue::Kind::absent:
    case CalcValue::Kind::none:
        break;
    }
    return false;
}

bool b(const CalcValues& values, const QString& key) {
    return b(values.value(key));
}

bool hasValue(const CalcValues& values, const QString& key) {
    const CalcValue value = values.value(key);
    if (!value.isPresent() || value.isNone()) {
        return false;
    }
    return !(value.isText() && text_rules::isBlank(value.textValue()));
}

bool hasValues(const CalcValues& values, const QStringList& keys) {
    // An empty key list gives true.
    for (const QString& key : keys) {
        if (!hasValue(values, key)) {
            return false;
        }
    }
    return true;
}

int reviewedCount(const CalcValues& values, const QStringList& keys) {
    int count = 0;
    for (const QString& key : keys) {
        // Presence alone counts, so a key holding none adds 1 here although hasValue rejects it; a
        // key listed twice adds 2.
        if (values.contains(key)) {
            ++count;
        }
    }
    return count;
}

} // namespace calc_values
