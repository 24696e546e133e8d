#pragma once

#include <QString>

#include <QtGlobal>

#include <stdexcept>

// Colour class of a result, from harmless to alarming.
enum class SevClass { info, low, mod, high, critical };

// The strong colour (text, border, tag) and the light colour (panel background in the light
// theme) of a severity class, as ARGB.
struct SevColors {
    quint32 strong = 0;
    quint32 light = 0;
};
SevColors sevColors(SevClass sevClass);

// One computed result as shown.
struct CalculatorResult {
    // The headline value as shown: a number ("7", "4.5"), a score over its maximum ("12/15"), a
    // word ("Positive"), "—" for incomplete input, or the empty text for the prompt of an
    // untouched form.
    QString value;
    // Shown beside the value ("points", "kg/m²"); may be empty.
    QString unit;
    // Short verdict under the value; may hold inline link mark-up.
    QString label;
    SevClass sevClass = SevClass::info;
    // Longer note after a divider; may be empty; may hold inline link mark-up and line breaks.
    QString interpretation;

    bool operator==(const CalculatorResult&) const = default;
};

// The result shapes that recur across calculators, and the number helpers that keep NaN and
// infinities out of result texts.
namespace calc_result {

// The value of a result whose required input is missing: an em dash.
inline const QString missingValue = QStringLiteral("\u2014");

// Prompt of an untouched form: empty value.
CalculatorResult prompt(const QString& unit, const QString& label, const QString& interpretation,
                        SevClass sevClass = SevClass::info);

// Some but not all criteria reviewed: the partial score (or the empty text) as value.
CalculatorResult incompleteReview(const QString& value, const QString& unit, const QString& label,
                                  const QString& interpretation, SevClass sevClass = SevClass::mod);

// Required input absent or not a number: value "—".
CalculatorResult missingInput(const QString& label, const QString& interpretation,
                              const QString& unit = QString(), SevClass sevClass = SevClass::mod);

// "Complete Required Inputs" in German ("de"), Turkish ("tr") or English (any other code).
QString completeRequiredInputsLabel(const QString& lang);

// The constant result of the entries without inputs: every text empty, severity info.
const CalculatorResult& empty();

// x itself when it is a finite number; otherwise raises number_text::NonFiniteNumberError,
// which Calculator::compute turns into the calculator's incomplete-input result. Pass every
// intermediate through it that an entered value can push out of the finite range (a division
// by an entered number, a logarithm, a root or a power).
double finite(double x);

// number_text::formatFixed of a finite number; raises like finite() otherwise.
QString fixed(double x, int decimals);

// Raised when a result is a quantity the patient cannot have: a negative glucose, interval,
// concentration, clearance, percentage or energy need. Calculator::compute turns it into the
// calculator's incomplete-input result and reports the input as rejected.
class ImpossibleResultError : public std::domain_error {
public:
    explicit ImpossibleResultError(const char* what) : std::domain_error(what) {}
};

// x itself when it is a finite number of at least 0; raises like finite() for NaN and
// infinities and ImpossibleResultError below 0. Pass every result through it whose quantity
// cannot be negative (values that truly can, such as an anion gap, a base excess or a score
// with negative points, stay as they are).
double nonNegative(double x);

// x itself when it is a finite share between 0 and 100 (a percentage of a whole); raises like
// nonNegative otherwise.
double percentage(double x);

} // namespace calc_result
