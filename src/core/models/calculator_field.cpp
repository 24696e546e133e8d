/*
 * Builds field descriptors, one factory per input kind. Each starts from a default CalculatorField
 * and sets only what its kind uses, so the remaining members keep their defaults: no bounds, no
 * options, an empty group and 0 days ahead.
 */
#include "core/models/calculator_field.h"

CalculatorField CalculatorField::numberInput(QString key, std::optional<double> min,
                                             std::optional<double> max, std::optional<double> step,
                                             bool required) {
    CalculatorField field;
    field.key = std::move(key);
    field.type = FieldType::number;
    field.required = required;
    field.min = min;
    field.max = max;
    field.step = step;
    return field;
}

// The option values double as the whitelist that ComputeFunction checks entries against, so a
// value left out here never reaches the compute.
CalculatorField CalculatorField::selectInput(QString key, QList<CalcValue> options, bool required) {
    CalculatorField field;
    field.key = std::move(key);
    field.type = FieldType::select;
    field.required = required;
    field.options = std::move(options);
    return field;
}

// There is no required parameter, so the flag stays false, unlike selectInput where it defaults to
// true.
CalculatorField CalculatorField::select3Input(QString key, QList<CalcValue> options) {
    CalculatorField field;
    field.key = std::move(key);
    field.type = FieldType::select3;
    field.options = std::move(options);
    return field;
}

CalculatorField CalculatorField::checkboxInput(QString key, std::optional<double> points,
                                               bool required, QString group) {
    CalculatorField field;
    field.key = std::move(key);
    field.type = FieldType::checkbox;
    field.required = required;
    field.points = points;
    field.group = std::move(group);
    return field;
}

CalculatorField CalculatorField::dateInput(QString key, int maxDaysAhead) {
    CalculatorField field;
    field.key = std::move(key);
    field.type = FieldType::date;
    // Counted from today: 0 ends the choice at today, 280 would allow dates up to 280 days later.
    field.maxDaysAhead = maxDaysAhead;
    return field;
}
