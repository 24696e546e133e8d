#pragma once

#include "core/models/search_result.h"

#include <QString>
#include <QStringList>

#include <atomic>
#include <optional>

// Ranking of the global search: additive integer points for the query against each entry's
// folded title and subtitle and its search text, results grouped by kind.
namespace search_ranking {

// Points, as the result card order depends on them.
inline constexpr int titleEqualsQuery = 200;
inline constexpr int titleContainsQuery = 100;
inline constexpr int allTermsInTitle = 60;
inline constexpr int termStartsTitle = 30;
inline constexpr int termInTitle = 20;
inline constexpr int termInSubtitle = 10;
inline constexpr int termInSearchText = 5;
// Results shown per group when the filter does not select that group.
inline constexpr int groupCap = 8;

// The terms of a normalised query: its pieces between blanks of at least two characters, in
// order, repeats kept.
QStringList queryTerms(const QString& normalizedQuery);

// The points of one entry for a normalised query and its terms in a language:
//   the whole query: 200 when the title equals it, else 100 when the title contains it;
//   +60 when there is more than one term and every term is in the title;
//   per term: +30 when the title starts with it, else +20 when the title contains it; +10 when
//   the subtitle contains it; +5 when the search text contains it.
// Title and subtitle are the entry's folded ones (not rewritten); the query, the terms and the
// search text are in the normaliser's form.
int score(const SearchIndexEntry& entry, const QString& normalizedQuery, const QStringList& terms,
          const QString& lang);

// The results of a query as typed over an index in a language. A query that normalises to ""
// or has no term of two characters gives SearchResultGroups::empty(). A filter scores only the
// kinds it admits (checklist and wizard admit both) and leaves the group it selects uncapped;
// every other group holds its best 8. Equal scores keep index order. A term the query repeats
// is searched for once and its points counted as often as it occurs, which gives the same
// scores as counting each repeat on its own.
SearchResultGroups runSearch(const SearchIndex& index, const QString& query,
                             std::optional<SearchResultType> filter, const QString& lang);

// The same, given up (no value) once `stop` reads true, which is looked at before each entry:
// a worker ranking a query that the user has typed over ends early.
std::optional<SearchResultGroups> runSearch(const SearchIndex& index, const QString& query,
                                            std::optional<SearchResultType> filter,
                                            const QString& lang, const std::atomic<bool>& stop);

// How many times a term has been looked for in an entry's texts so far in this process, on any
// thread: each distinct term of a query once per entry scored. What a test counts to see that a
// term the query repeats costs what it costs once.
quint64 termLookups();

} // namespace search_ranking
