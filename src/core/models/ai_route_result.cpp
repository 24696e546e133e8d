/*
 * Maps match kinds to their wire words and route prefixes, and wire words back to kinds. The two
 * directions are not symmetric: "calc" is accepted on reading, but wireWord gives "calculator", so
 * a stored "calc" changes form when it is written again.
 */
#include "core/models/ai_route_result.h"

namespace ai_match_type {

QString wireWord(AiMatchType type) {
    switch (type) {
    case AiMatchType::flowchart:
        return QStringLiteral("flowchart");
    case AiMatchType::wizard:
        return QStringLiteral("wizard");
    case AiMatchType::calculator:
        return QStringLiteral("calculator");
    }
    // Reached when the value is none of the enumerators, for example after a cast from an integer.
    return QString();
}

std::optional<AiMatchType> fromWireWord(const QString& word) {
    if (word == QLatin1String("flowchart")) {
        return AiMatchType::flowchart;
    }
    if (word == QLatin1String("wizard")) {
        return AiMatchType::wizard;
    }
    // The comparison is exact and case-sensitive: "Calc" gives none.
    if (word == QLatin1String("calculator") || word == QLatin1String("calc")) {
        return AiMatchType::calculator;
    }
    return std::nullopt;
}

QString routePrefix(AiMatchType type) {
    switch (type) {
    case AiMatchType::flowchart:
        return QStringLiteral("/flowcharts/");
    case AiMatchType::wizard:
        return QStringLiteral("/assistants/wizard/");
    case AiMatchType::calculator:
        return QStringLiteral("/calc/");
    }
    return QString();
}

} // namespace ai_match_type
