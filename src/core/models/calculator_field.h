#pragma once

#include "core/models/calc_value.h"

#include <QList>
#include <QString>

#include <optional>

// The kind of one calculator input; it chooses the input control.
//   number    a decimal text field; the map holds a decimal, or none when the text does not read
//   select    a drop-down list; the map holds the picked option value (a text or whole number)
//   select3   a row of chips; the picked option value, or none after the picked chip is tapped
//             again
//   checkbox  a switch row; true or false (every check-box key appears at the first change)
//   date      a date picker; the text "yyyy-MM-dd"
// A key is absent from the map until its control is first used.
enum class FieldType { number, select, select3, checkbox, date };

// One input of a calculator: a constant descriptor without behaviour. Labels are looked up by
// key ("calcs.<id>.fields.<key>", option labels "calcs.<id>.options.<key>.<value>").
struct CalculatorField {
    QString key;
    FieldType type = FieldType::number;
    // Declared only; each compute checks its own inputs.
    bool required = false;
    // Bounds of a number field, shown in the input hint only: values outside are accepted.
    std::optional<double> min;
    std::optional<double> max;
    // Declared step of a number field; not read.
    std::optional<double> step;
    // The option values of a select or select3 field in display order: texts ("male") or whole
    // numbers (0, 1, 2). Empty for other kinds.
    QList<CalcValue> options;
    // Points of a check-box criterion; shown as a badge when above 0.
    std::optional<double> points;
    // Exclusive group of check boxes: ticking one clears the others of the same group in the
    // same form. Empty for no group.
    QString group;
    // Latest date a date field offers, in days after today: 0 stops at today (the default, for
    // dates that lie in the past such as a last menstrual period); a due date lies ahead.
    int maxDaysAhead = 0;

    // Descriptors of each kind with the attributes that kind carries.
    static CalculatorField numberInput(QString key, std::optional<double> min,
                                       std::optional<double> max, std::optional<double> step,
                                       bool required = true);
    static CalculatorField selectInput(QString key, QList<CalcValue> options, bool required = true);
    static CalculatorField select3Input(QString key, QList<CalcValue> options);
    static CalculatorField checkboxInput(QString key, std::optional<double> points,
                                         bool required = false, QString group = QString());
    static CalculatorField dateInput(QString key, int maxDaysAhead = 0);
};
