#pragma once

#include "core/models/ai_route_result.h"
#include "core/models/message_exception.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <nlohmann/json.hpp>

#include <optional>

// Raised when a stored history entry holds a value of a type its form does not allow, or a
// time no date can hold.
class AiHistoryFormatException : public MessageException {
public:
    explicit AiHistoryFormatException(QString message)
        : MessageException("AiHistoryFormatException", std::move(message)) {}
};

// One answered triage question. The titles and routes are copies taken when it was recorded:
// the entry keeps showing them after the content or the language changed.
struct AiHistoryEntry {
    // Trimmed, never empty.
    QString query;
    // When the answer was recorded, local time.
    QDateTime time;
    // The matches shown for it, in their order.
    QList<AiRouteMatch> matches;

    // The stored form, keys in this order: "q" (the question), "t" (milliseconds since
    // 1970-01-01 UTC, an integer), "m" (the matches, each with "id", "ty" (wire word), "ti"
    // (title), "r" (route) and "c" (confidence, a floating-point number; a value that is not
    // finite is written as 0.0, so the stored text stays JSON)).
    nlohmann::ordered_json toJson() const;

    // The entry of a stored object (null counts as missing throughout), or none when it holds
    // no question: "q" a text or missing (missing or blank: none), "t" a number or missing (cut
    // toward zero; missing is 0), "m" a list or missing. A match that is not an object, or whose
    // "ty" is missing or not a kind ("calc" reads as calculator) is skipped; "id", "ti" and "r"
    // read as the text form of any value (empty when missing); "c" a number or missing (0),
    // not clamped. A value of another type, or a time outside ±8.64e15 ms, raises
    // AiHistoryFormatException.
    static std::optional<AiHistoryEntry> fromJson(const nlohmann::ordered_json& object);
};
