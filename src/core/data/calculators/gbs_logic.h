#pragma once

#include "core/models/calculator_result.h"

#include <QString>

// The Glasgow-Blatchford score of upper gastrointestinal bleeding, shared by the emergency
// calculator "glasgow_blatchford" and the liver calculator "gbs".
namespace gbs_logic {

// The score from the five criterion flags, the sex text ("male" uses the male haemoglobin
// bands, any other text the female ones), urea in mg/dL, haemoglobin in g/dL and systolic
// pressure in mmHg.
int computeGlasgowBlatchfordScore(bool pulseAtLeast100, bool melena, bool syncope,
                                  bool hepaticDisease, bool cardiacFailure, const QString& sex,
                                  double ureaMgDl, double haemoglobin, double systolic);

// The banded result of a score, with the texts of calcs.<calculatorId>.results in the language.
CalculatorResult buildGlasgowBlatchfordResult(const QString& calculatorId, const QString& lang,
                                              int score);

} // namespace gbs_logic
