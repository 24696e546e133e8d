#pragma once

#include "core/models/calculator_result.h"
#include "core/models/score_rule.h"

#include <QList>
#include <QString>

#include <optional>

namespace conditions {

// The 21 recommendation rules, in the order their banners are shown.
const QList<ScoreRule>& scoreRules();

// The number a result of the calculator states: a value that reads whole as a finite decimal
// ("7", "4.5"), the score of "score/maximum" ("12/15" states 12), and for PERC its verdict word
// in any of the three languages ("Positive" states 1, "Negative" 0). Anything else ("", "—",
// another word) states no number.
std::optional<double> statedNumber(const QString& calcId, const CalculatorResult& result);

// The rules of the calculator whose predicate holds for the number its result states, in table
// order; none when the result states no number.
QList<ScoreRule> applicableRules(const QString& calcId, const CalculatorResult& result);

} // namespace conditions
