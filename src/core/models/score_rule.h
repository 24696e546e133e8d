#pragma once

#include <QString>
#include <QStringList>

#include <QtGlobal>

// Severity of a recommendation banner, from advice to alarm.
enum class RuleSeverity { info, warning, critical };

// Banner colour of a severity, ARGB.
quint32 ruleSeverityColor(RuleSeverity severity);

// A recommendation tied to one calculator's result: when the number the result states passes
// the predicate, the message is shown under the result.
struct ScoreRule {
    // The calculator whose results the rule tests.
    QString calcId;
    bool (*predicate)(double n) = nullptr;
    RuleSeverity severity = RuleSeverity::info;
    // Translation key of the message: "rules.<name>".
    QString messageKey;
    // Calculators offered as chips under the message; may be empty.
    QStringList suggestedCalcIds;
};
