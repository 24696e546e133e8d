#pragma once

#include <QList>
#include <QString>

#include <initializer_list>
#include <optional>

// What a triage question can be routed to, in this order.
enum class AiMatchType { flowchart, wizard, calculator };

namespace ai_match_type {

// The word that names a kind on the wire and in the stored history: "flowchart", "wizard",
// "calculator".
QString wireWord(AiMatchType type);

// The kind of a wire word; "calc" also names a calculator. None for any other text.
std::optional<AiMatchType> fromWireWord(const QString& word);

// The route prefix of a kind: "/flowcharts/", "/assistants/wizard/", "/calc/".
QString routePrefix(AiMatchType type);

} // namespace ai_match_type

// A set of match kinds. Its mask has the bit value 1 for flowcharts, 2 for wizards and 4 for
// calculators.
class AiMatchTypeSet {
public:
    AiMatchTypeSet() = default;
    AiMatchTypeSet(std::initializer_list<AiMatchType> types) {
        for (const AiMatchType type : types) {
            insert(type);
        }
    }

    // Flowcharts, wizards and calculators.
    static AiMatchTypeSet all() {
        return {AiMatchType::flowchart, AiMatchType::wizard, AiMatchType::calculator};
    }

    void insert(AiMatchType type) { m_mask |= bit(type); }
    bool contains(AiMatchType type) const { return (m_mask & bit(type)) != 0; }
    bool isEmpty() const { return m_mask == 0; }
    int mask() const { return m_mask; }

    bool operator==(const AiMatchTypeSet&) const = default;

private:
    static int bit(AiMatchType type) { return 1 << static_cast<int>(type); }
    int m_mask = 0;
};

// One item a question was routed to.
struct AiRouteMatch {
    // Calculator id or content id.
    QString id;
    AiMatchType type = AiMatchType::flowchart;
    // Display title in the language of the request.
    QString title;
    // Router path that opens the item: the kind's route prefix plus the id.
    QString route;
    // How well the item fits, 0 to 1.
    double confidence = 0;

    bool operator==(const AiRouteMatch&) const = default;
};

// The answer to one question: the matches, best first, and whether they come from the local
// ranking alone.
struct AiRouteResult {
    QList<AiRouteMatch> matches;
    bool fallback = false;

    bool isEmpty() const { return matches.isEmpty(); }
};
