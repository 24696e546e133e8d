/*
 * Maps a severity to its banner colour, fully opaque in each case.
 */
#include "core/models/score_rule.h"

quint32 ruleSeverityColor(RuleSeverity severity) {
    switch (severity) {
    case RuleSeverity::info:
        return 0xFF3182CE;
    case RuleSeverity::warning:
        return 0xFFE53E3E;
    case RuleSeverity::critical:
        break;
    }
    // Reached for critical, and for a value outside the enumeration.
    return 0xFF822727;
}
