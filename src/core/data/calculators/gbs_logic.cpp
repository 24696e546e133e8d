/*
 * Turns clinical findings into a bleeding score, and a score into a banded, worded result. The two
 * functions share no state: the integer returned by the first is the input of the second. The
 * result builder picks label, severity and interpretation together by band, then looks their texts
 * up under the calculator id it was given, so two calculators can use the same bands with their
 * own wording.
 */
#include "core/data/calculators/gbs_logic.h"

#include "core/data/l10n/i18n.h"

namespace gbs_logic {

int computeGlasgowBlatchfordScore(bool pulseAtLeast100, bool melena, bool syncope,
                                  bool hepaticDisease, bool cardiacFailure, const QString& sex,
                                  double ureaMgDl, double haemoglobin, double systolic) {
    int score = 0;

    // Tests run from the highest limit down and the first match wins, so 30 mg/dL adds 4 points;
    // below 18.2 nothing is added.
    if (ureaMgDl >= 70) {
        score += 6;
    } else if (ureaMgDl >= 28) {
        score += 4;
    } else if (ureaMgDl >= 22.4) {
        score += 3;
    } else if (ureaMgDl >= 18.2) {
        score += 2;
    }

    if (sex == QLatin1String("male")) {
        if (haemoglobin < 10) {
            score += 6;
        } else if (haemoglobin < 12) {
            score += 3;
        } else if (haemoglobin < 13) {
            score += 1;
        }
    } else {
        if (haemoglobin < 10) {
            score += 6;
        } else if (haemoglobin < 12) {
            score += 1;
        }
    }

    if (systolic < 90) {
        score += 3;
    } else if (systolic < 100) {
        score += 2;
    } else if (systolic < 110) {
        score += 1;
    }

    score += pulseAtLeast100 ? 1 : 0;
    score += melena ? 1 : 0;
    score += syncope ? 2 : 0;
    score += hepaticDisease ? 2 : 0;
    score += cardiacFailure ? 2 : 0;
    return score;
}

CalculatorResult buildGlasgowBlatchfordResult(const QString& calculatorId, const QString& lang,
                                              int score) {
    const auto text = [&](const char* key) {
        return i18n::t(QStringLiteral("calcs.%1.results.%2").arg(calculatorId, QLatin1String(key)),
                       lang);
    };
    // Starts from the critical band, which a score above 11 keeps. A score of 10 fails the first
    // two tests and becomes high.
    const char* label = "risk_critical";
    const char* interpretation = "interp_critical";
    SevClass sev = SevClass::critical;
    if (score <= 1) {
        label = "risk_low";
        interpretation = "interp_low";
        sev = SevClass::low;
    } else if (score <= 5) {
        label = "risk_mod";
        interpretation = "interp_mod";
        sev = SevClass::mod;
    } else if (score <= 11) {
        label = "risk_high";
        interpretation = "interp_high";
        sev = SevClass::high;
    }
    return {QString::number(score), text("points"), text(label), sev, text(interpretation)};
}

} // namespace gbs_logic
