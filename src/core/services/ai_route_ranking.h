#pragma once

#include "core/data/l10n/text_tree.h"
#include "core/models/ai_route_result.h"
#include "core/models/content_catalog.h"
#include "core/models/search_result.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <memory>
#include <optional>

using ContentCatalogPtr = std::shared_ptr<const ContentCatalog>;

// The local side of the AI triage: the question tokeniser, the scoring of flowcharts, wizards
// and calculators against a question, the ranking that answers when no routing endpoint is
// configured or it fails, the merge of the endpoint's matches with that ranking, and the
// per-catalog cache that keeps the routing indexes and their tokens.
namespace ai_route {

// --- Tokens ---

// The meaningful tokens of a text, in order and without repeats: the text in its search form
// (search_index::corSearchNormalize) split at blanks; pieces shorter than 2 characters dropped;
// with the language "tr" one Turkish locative suffix removed (stripTurkishLocative) and pieces
// that became shorter than 2 dropped; the 22 stop words dropped.
QStringList meaningfulTokens(QStringView text, const QString& lang);

// The same rules on a text that is already in its search form (an index entry's search text),
// without normalising it again: the normaliser is not idempotent ("hemoraji" would become
// "hemorajii"), and a word of the search text must meet the same word of a question.
QStringList meaningfulTokensOfNormalized(QStringView normalized, const QString& lang);

// Removes the first of the 22 Turkish locative suffixes ("lerindeki" ... "ta", longest forms
// first) that the token ends with and whose removal leaves at least 3 characters; a suffix that
// would leave fewer is passed over. At most one suffix goes; without one the token is returned
// as it is. "kalpte" -> "kalp", "hastanede" -> "hastane", "evde" stays.
QString stripTurkishLocative(const QString& token);

// True when `b` is not empty, not longer than `a`, and equals a run of consecutive tokens of a.
bool containsPhrase(const QStringList& a, const QStringList& b);

// --- Scoring ---

// The token lists of one candidate in one language, computed once per catalog.
struct ScoringTokens {
    QStringList title;          // T, in order
    QString titleText;          // T joined by single blanks
    QSet<QString> subtitle;     // S
    QSet<QString> blob;         // B
    QList<QStringList> phrases; // P: the priority phrases with at least one token
    QStringList phraseTexts;    // each phrase of P joined by single blanks
    QSet<QString> phraseTokens; // PU: every token of P
};

// The tokens of a candidate's title, subtitle, search text (already in search form) and
// priority phrases in the language.
ScoringTokens scoringTokens(const QString& title, const QString& subtitle,
                            const QString& normalizedBlob, const QStringList& priorityPhrases,
                            const QString& lang);

// The score of a candidate for the question tokens (Q, not empty) and their joined text:
//   title:   240 when T equals the query text, else 120 when T holds Q as a run;
//   phrases: 180 when a phrase equals the query text, else 120 when a phrase of 2 or more
//            tokens holds Q as a run or is held by Q as a run;
//   each token of Q: +35 in PU, +30 in T as its first token or +25 elsewhere in T, +12 in S,
//            +3 in B (independent);
//   Q of 3 or more tokens of which fewer than 2 occur anywhere: 0, whatever the rest gave;
//   +80 when every token of Q occurs somewhere, else +20 when at least half of them do;
//   +100 when every token of Q is in PU.
int localScore(const ScoringTokens& candidate, const QStringList& queryTokens,
               const QString& queryText);

// The confidence of a local score: score / 400, clamped to 0..1.
double confidenceOfScore(int score);

// --- Kinds ---

// The kind mask of an allowed set: 7 (every kind) when none is given.
int kindMask(const std::optional<AiMatchTypeSet>& allowed);

// The match kind of an index kind; none for drugs, checklists and market products.
std::optional<AiMatchType> matchTypeOf(SearchResultType type);

// The key that de-duplicates matches: the wire word, ":" and the id ("flowchart:cv_pe").
QString matchKey(AiMatchType type, const QString& id);

// --- The per-catalog cache ---

// One candidate of a routing index with its tokens in one language.
struct RouteCandidate {
    SearchIndexEntry entry;
    AiMatchType type;
    ScoringTokens tokens;
};

// What routing keeps of one catalog: the routing index of each kind mask (built once with
// search_index::buildSearchIndex), its candidates' tokens per language, the candidate list of
// the routing request per mask and language, and the catalog's translations laid over the
// built-in tables per language. Each part is built on first use and kept as long as the
// catalog lives. Safe to use from several threads.
class CatalogRouting {
public:
    explicit CatalogRouting(const ContentCatalogPtr& catalog);
    ~CatalogRouting();
    CatalogRouting(const CatalogRouting&) = delete;
    CatalogRouting& operator=(const CatalogRouting&) = delete;

    // The routing index of a mask: flowcharts, wizards and calculators as the mask names them,
    // in the index builder's order.
    std::shared_ptr<const SearchIndex> index(int mask) const;

    // The index of the mask with each entry's tokens in the language.
    std::shared_ptr<const QList<RouteCandidate>> candidates(int mask, const QString& lang) const;

    // The "items" list of the routing request for the mask and language, as compact JSON text.
    std::shared_ptr<const std::string> requestItemsJson(int mask, const QString& lang) const;

    // The display title of the first catalog item of that kind and id in the language (the
    // calculator's "calcs.<id>.title"; the flowchart's or wizard's translated title, else its
    // inline one, without link mark-up); none when the catalog has no such item.
    std::optional<QString> resolveTitle(AiMatchType type, const QString& id,
                                        const QString& lang) const;

    // The priority phrases of an index entry: a flowchart's title, subtitle and keywords; a
    // calculator's title and keywords; a wizard's title and subtitle; none for another kind or
    // an id the catalog does not hold.
    QStringList priorityTerms(const SearchIndexEntry& entry, const QString& lang) const;

private:
    struct State;
    std::unique_ptr<State> d;
};

// The routing data of a catalog from the process-wide cache, made when missing. The cache
// holds no catalog alive: once the last reference to a catalog is gone, its entry is dropped
// at the next use of the cache.
std::shared_ptr<const CatalogRouting> routingFor(const ContentCatalogPtr& catalog);

// The number of catalogs the cache still holds data for (after dropping those that are gone).
int cachedCatalogCount();

// --- Ranking and merge ---

// The local ranking of a question: at most 5 matches, best first (score, then id in code-unit
// order), each with the entry's title in the language, its route and confidence. Empty when
// the question has no meaningful tokens or nothing scores.
QList<AiRouteMatch> localFallback(const std::optional<AiMatchTypeSet>& allowed,
                                  const ContentCatalogPtr& catalog, const QString& lang,
                                  const QString& question);

// The endpoint's matches merged with the local ranking, at most 6, each match key once: the
// best local match when its confidence is at least 0.6 leads (replaced by the endpoint's match
// of the same key when there is one), then the endpoint's matches in its order, then the other
// local matches of confidence 0.6 or more.
QList<AiRouteMatch> mergeRemoteAndLocal(const QList<AiRouteMatch>& remote,
                                        const QList<AiRouteMatch>& local);

inline constexpr int maxLocalMatches = 5;
inline constexpr int maxMergedMatches = 6;
inline constexpr double mergeThreshold = 0.6;

} // namespace ai_route
