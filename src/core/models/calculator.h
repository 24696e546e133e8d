#pragma once

#include "core/models/calc_value.h"
#include "core/models/calculator_field.h"
#include "core/models/calculator_result.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include <QtGlobal>

#include <memory>

// What a compute may know besides its inputs. A compute reads nothing else: no clock, no
// settings, no files (it may look texts up in the translation tables).
struct ComputeContext {
    // "tr", "en" or "de" ("tr" while the setting loads); any other code is treated as each
    // calculator's text chooser treats it.
    QString lang = QStringLiteral("tr");
    // The caller's local date, for computes that count from today; the caller takes it from its
    // clock.
    QDate today;
};

// A compute function of a definition file: pure, keeps no state, returns one result. It may
// raise on input it cannot handle (the calculator screen then shows its error notice).
using ComputeFn = CalculatorResult (*)(const CalcValues& values, const ComputeContext& context);

// What one computation gave: the result to show, and whether the input was turned away because
// the result would be a quantity the patient cannot have (a negative glucose or clearance). A
// screen shows the result either way and adds its invalid-input notice when it was turned away.
struct ComputeOutcome {
    CalculatorResult result;
    bool inputRejected = false;
};

// The compute of a calculator, callable as calculator.compute(values, context). It runs the
// definition's function and never lets an unusable number through:
// - a select or chip value that is not one of the field's options (a stored or copied value)
//   counts as missing: the function sees the map without that key;
// - when the function raises number_text::NonFiniteNumberError (calc_result::finite,
//   calc_result::fixed and the whole-number conversions raise it, also for numbers outside the
//   64-bit range) or returns a value that reads as NaN or an infinity, the result is the
//   calculator's incomplete-input result instead ("—" with its guard label);
// - when it raises calc_result::ImpossibleResultError (calc_result::nonNegative does), the
//   result is that incomplete-input result too, and the outcome says the input was rejected.
// Without a function it returns calc_result::empty().
class ComputeFunction {
public:
    ComputeFunction() = default;
    // `incomplete` builds the calculator's missing-input result for these values; without
    // one the generic "—" / "Complete Required Inputs" result stands in.
    ComputeFunction(ComputeFn compute, ComputeFn incomplete = nullptr)
        : m_compute(compute), m_incompleteInput(incomplete) {}

    CalculatorResult operator()(const CalcValues& values, const ComputeContext& context) const {
        return evaluate(values, context).result;
    }
    ComputeOutcome evaluate(const CalcValues& values, const ComputeContext& context) const;

    // The result shown for input that cannot be computed.
    CalculatorResult incompleteInput(const CalcValues& values, const ComputeContext& context) const;

    // The fields whose option lists the values are checked against; makeCalculator binds the
    // calculator's own fields.
    void bindFields(QList<CalculatorField> fields) { m_fields = std::move(fields); }

private:
    // The values without select and chip values that are not options of their field.
    CalcValues withKnownOptions(const CalcValues& values) const;

    ComputeFn m_compute = nullptr;
    ComputeFn m_incompleteInput = nullptr;
    QList<CalculatorField> m_fields;
};

// One built-in calculator definition. Built once, on first use of the registry, and shared
// read-only (CalculatorPtr) by every screen and index. Definition files build it with
// designated initializers naming every member, in this order (an omitted member draws a
// missing-initializer warning), and share it through makeCalculator.
struct Calculator {
    // Lower-case ASCII letters, digits and "_"; the key of routes ("/calc/<id>"), favourites,
    // links, translations ("calcs.<id>"), score rules and search.
    QString id;
    // A category id of the registry ("general", "cardiology", ..., "tools").
    QString category;
    // Name of an icon of the toolkit's standard icon set ("monitor_weight_outlined").
    QString icon;
    // Accent colour, ARGB.
    quint32 iconColor = 0;
    // May be picked for a combined assessment.
    bool combinable = true;
    // The inputs in display order.
    QList<CalculatorField> fields;
    ComputeFunction compute;
    // Search words, Turkish, English and German mixed.
    QStringList keywords;
};

using CalculatorPtr = std::shared_ptr<const Calculator>;
using CalculatorList = QList<CalculatorPtr>;

// Wraps a finished definition for sharing.
inline CalculatorPtr makeCalculator(Calculator calculator) {
    calculator.compute.bindFields(calculator.fields);
    return std::make_shared<const Calculator>(std::move(calculator));
}
