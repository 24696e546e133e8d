#pragma once

#include "core/models/calc_value.h"
#include "core/models/calculator_field.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QWidget>

#include <functional>

class QVBoxLayout;

// The input column of one calculator: one control per field, in field order. It keeps no
// values of its own: the owner holds the map, hands it in (setValues) and receives a new map on
// every user change. The map passed in is never changed.
//
// Controls by field kind: number (a one-line decimal field with unit suffix and icon), select
// (a drop-down list), select3 (a row of chips; tapping the chosen chip clears it), checkbox (a
// switch row with a points badge), date (a read-only field that opens a calendar).
class CalcForm : public QWidget {
    Q_OBJECT
public:
    using ChangeFn = std::function<void(const CalcValues&)>;
    // Today as the owner's clock tells it, read whenever a date field needs it (a form left open
    // over midnight sees the new day).
    using TodayFn = std::function<QDate()>;

    // The longest text a number field takes: no clinical value needs more, and nothing longer
    // can overflow a conversion or widen a page.
    static constexpr int numberMaxLength = 12;

    // A mark on a field: its value lies outside the field's stated range, or its text does not
    // read as a number.
    struct FieldWarning {
        QString key;
        QString label; // the field's label as shown
        QString text;  // "Expected 1–500 kg"

        bool operator==(const FieldWarning&) const = default;
    };

    CalcForm(QString calcId, QList<CalculatorField> fields, CalcValues values, QString lang,
             ChangeFn onChanged, TodayFn today, QWidget* parent = nullptr);
    ~CalcForm() override;

    // The owner passes the current map after every change (and after a reset or when a shared
    // value is copied in). Number fields keep the user's own typing when it already reads as
    // the new value.
    void setValues(const CalcValues& values);
    // Relabels every control.
    void setLang(const QString& lang);
    // Today, as the owner's clock tells it: the date fields offer no later date (or their
    // stated days ahead) and open on it.
    QDate today() const { return m_today(); }
    const CalcValues& values() const { return m_values; }
    // The marks the fields show now, in field order. They are up to date when the owner's
    // change handler runs.
    QList<FieldWarning> warnings() const;

    // Text helpers of the controls, shared with their tests.
    // "min – max" when both bounds are set, each with one decimal when it has a fraction.
    static QString numberHint(const CalculatorField& field);
    // "kg", "cm", "years"/"yıl", "mg/dL" or nothing, by words in the key.
    static QString unitSuffix(const QString& key, const QString& lang);
    // The icon name of a number field, or the empty text.
    static QString prefixIcon(const QString& key);
    // The mark of a number field for a value outside its range ("Expected 1–500 kg" in the
    // language), or the empty text; values inside the bounds, none and absent have none.
    static QString rangeWarning(const CalculatorField& field, const CalcValue& value,
                                const QString& lang);
    // The mark of a number field whose text does not read as a number.
    static QString unreadableWarning(const QString& lang);
    // The line under a box of an exclusive group: "Only one of: Age ≥75 · Age 65–74".
    static QString choiceHint(const QStringList& labels, const QString& lang);
    // A number as the user would type it: "80" for 80.0, "0.0000001", "72.5"; the empty text
    // for anything that is not a number.
    static QString numberText(const CalcValue& value);
    // The badge under a check box: "+2 points", "+1 point", "+1.5 Punkte"; empty for no points.
    static QString pointsBadge(const std::optional<double>& points, const QString& lang);
    // The text of an option of a select or chip field, as shown in the list, the closed box and
    // on a chip: plain text, an inline link reduced to its label ("[BMI](calc:bmi) 18.5" shows
    // "BMI 18.5").
    static QString optionLabel(const QString& calcId, const QString& key, const CalcValue& option,
                               const QString& lang);
    // What a number field reports for its text: "12,5" reads 12.5, "7." and ".5" read, "1.2.3"
    // and "." give none.
    static CalcValue readNumberText(const QString& text);

    // The values after a check box changed: every check-box key of the fields made present
    // (false where absent), the box's group cleared when it is switched on, then the box set.
    static CalcValues nextCheckboxValues(const QList<CalculatorField>& fields,
                                         const CalcValues& current, const CalculatorField& changed,
                                         bool on);

    class Control;

Q_SIGNALS:
    // A field's mark appeared, changed or went.
    void warningsChanged();

private:
    void report(const QString& key, const CalcValue& value);
    void reportCheckbox(const CalculatorField& field, bool on);
    void rebuild();

    QString m_calcId;
    QList<CalculatorField> m_fields;
    CalcValues m_values;
    QString m_lang;
    ChangeFn m_onChanged;
    TodayFn m_today;
    QVBoxLayout* m_layout = nullptr;
    QList<Control*> m_controls;
};
