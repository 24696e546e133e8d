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

// The compute of a calculator, callable as calculator.compute(values, context). It runs the
// definition's function and never lets a non-finite number through: when that function raises
// number_text::NonFiniteNumberError (calc_result::finite, calc_result::fixed and the whole-number
// conversions raise it) or returns a value that reads as NaN or an infinity, the result is the
// calculator's incomplete-input result instead ("—" with its guard label). Without a function it
// returns calc_result::empty().
class ComputeFunction {
public:
    ComputeFunction() = default;
    // `incomplete` builds the calculator's missing-input result for these values; without
    // one the generic "—" / "Complete Required Inputs" result stands in.
    ComputeFunction(ComputeFn compute, ComputeFn incomplete = nullptr)
        : m_compute(compute), m_incompleteInput(incomplete) {}

    CalculatorResult operator()(const CalcValues& values, const ComputeContext& context) const;

    // The result shown for input that cannot be computed.
    CalculatorResult incompleteInput(const CalcValues& values, const ComputeContext& context) const;

private:
    ComputeFn m_compute = nullptr;
    ComputeFn m_incompleteInput = nullptr;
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
    return std::make_shared<const Calculator>(std::move(calculator));
}
