/*
 * Scores the entries of a search index against a query and returns the matches in five groups,
 * best first. runSearch normalises the query, splits it into terms, folds repeated terms and then
 * makes one pass over the index, checking the stop flag, the filter and the score of each entry in
 * turn. Sorting and cutting follow once the pass is complete. The only state shared between
 * searches is an atomic count of lookups, which has no influence on the results.
 */
#include "core/services/search_ranking.h"

#include "core/data/search_index.h"

#include <QByteArray>

#include <algorithm>
#include <atomic>

namespace search_ranking {

namespace {

// Checklists and wizards share one result group, so the filter and the cap treat them as one kind.
// A further assistant type must be added here and to the switch in runSearch.
bool isAssistant(SearchResultType type) {
    return type == SearchResultType::checklist || type == SearchResultType::wizard;
}

bool admits(std::optional<SearchResultType> filter, SearchResultType type) {
    if (!filter) {
        return true;
    }
    // Filtering for either assistant type admits both, matching their common group.
    if (isAssistant(*filter)) {
        return isAssistant(type);
    }
    return type == *filter;
}

void sortAndCap(QList<SearchResult>& group, int& total, bool selected) {
    // The total is taken before the cut, so it still tells how many entries matched when only the
    // first groupCap are kept.
    total = int(group.size());
    // A stable sort keeps entries with equal points in index order, so the same query gives the
    // same list each time.
    std::stable_sort(group.begin(), group.end(), [](const SearchResult& a, const SearchResult& b) {
        return a.score > b.score;
    });
    // A group chosen by the filter is returned in full; only unselected groups are shortened.
    if (!selected && group.size() > groupCap) {
        group.remove(groupCap, group.size() - groupCap);
    }
}

// Relaxed ordering is enough, since no other data is published through this counter.
std::atomic<quint64> lookups{0};

// The terms of a query with each repeat folded into a count, in the order they first occur.
// A term's points depend only on the term and the entry, so a term given n times scores n
// times its points, and "every term is in the title" holds for the repeats when it holds for
// the term: ranking the counted terms gives every entry the points the whole list gives it,
// while each text is searched once per distinct term. The terms are kept one byte a letter, as
// the entries keep their folded texts (a normalised query holds only a-z, 0-9 and blanks).
struct CountedTerms {
    // The two lists run in parallel: counts[i] belongs to distinct[i], so both must grow together.
    QList<QByteArray> distinct;
    QList<int> counts;
    qsizetype total = 0; // with repeats
};

// For example, "ab", "cd", "ab" gives the distinct terms "ab" and "cd" with counts 2 and 1, and a
// total of 3.
CountedTerms countedTerms(const QStringList& terms) {
    CountedTerms counted;
    counted.total = terms.size();
    for (const QString& term : terms) {
        QByteArray bytes = term.toLatin1();
        const qsizetype at = counted.distinct.indexOf(bytes);
        if (at >= 0) {
            ++counted.counts[at];
        } else {
            counted.distinct.append(std::move(bytes));
            counted.counts.append(1);
        }
    }
    return counted;
}

// Matching is by substring, so "art" is also found in "heart". The query and terms must be folded
// in the same way as the entry's texts, because bytes are compared as they are.
int scoreOnce(const SearchIndexEntry& entry, const QByteArray& normalizedQuery,
              const CountedTerms& terms, const QString& lang) {
    const QByteArray& title = entry.normalizedTitle(lang);
    const QByteArray& subtitle = entry.normalizedSubtitle(lang);
    const QByteArray& blob = entry.blob();
    int points = 0;
    // An exact title earns the first bonus only, not both.
    if (title == normalizedQuery) {
        points += titleEqualsQuery;
    } else if (title.contains(normalizedQuery)) {
        points += titleContainsQuery;
    }
    // The bonus needs at least two terms, counted with repeats, so a single-term query cannot earn
    // it.
    bool everyTermInTitle = terms.total > 1;
    for (qsizetype i = 0; i < terms.distinct.size(); ++i) {
        const QByteArray& term = terms.distinct.at(i);
        int termPoints = 0;
        if (title.contains(term)) {
            // The start means the start of the whole title, not of any word in it.
            termPoints += title.startsWith(term) ? termStartsTitle : termInTitle;
        } else {
            everyTermInTitle = false;
        }
        // Title, subtitle and search text are checked independently, so one term can earn points
        // in all three.
        if (subtitle.contains(term)) {
            termPoints += termInSubtitle;
        }
        if (blob.contains(term)) {
            termPoints += termInSearchText;
        }
        points += termPoints * terms.counts.at(i);
    }
    if (everyTermInTitle) {
        points += allTermsInTitle;
    }
    return points;
}

} // namespace

// Pieces of one character are dropped: "a bc  def" gives "bc" and "def". They still count in the
// comparison of the whole query with the title.
QStringList queryTerms(const QString& normalizedQuery) {
    QStringList terms;
    qsizetype start = 0;
    const qsizetype size = normalizedQuery.size();
    while (start < size) {
        while (start < size && normalizedQuery.at(start).isSpace()) {
            ++start;
        }
        qsizetype end = start;
        while (end < size && !normalizedQuery.at(end).isSpace()) {
            ++end;
        }
        // After trailing blanks start and end are both at the end of the text, so the length is 0
        // and no empty term is added.
        if (end - start >= 2) {
            terms.append(normalizedQuery.mid(start, end - start));
        }
        start = end;
    }
    return terms;
}

// Converts the query and folds the terms on each call, whereas runSearch does this once before its
// loop. The query must already be normalised.
int score(const SearchIndexEntry& entry, const QString& normalizedQuery, const QStringList& terms,
          const QString& lang) {
    return scoreOnce(entry, normalizedQuery.toLatin1(), countedTerms(terms), lang);
}

// A running total over all searches of the process, which is not reset here; compare two readings
// to measure one search.
quint64 termLookups() {
    return lookups.load(std::memory_order_relaxed);
}

SearchResultGroups runSearch(const SearchIndex& index, const QString& query,
                             std::optional<SearchResultType> filter, const QString& lang) {
    // This flag is never set, so the search cannot be stopped and the dereferenced optional always
    // holds a value.
    const std::atomic<bool> never{false};
    return *runSearch(index, query, filter, lang, never);
}

// An absent result means the search was stopped; a search that finds nothing returns empty groups
// instead.
std::optional<SearchResultGroups> runSearch(const SearchIndex& index, const QString& query,
                                            std::optional<SearchResultType> filter,
                                            const QString& lang, const std::atomic<bool>& stop) {
    const QString normalized = search_index::corSearchNormalize(query);
    if (normalized.isEmpty()) {
        return SearchResultGroups::empty();
    }
    const CountedTerms terms = countedTerms(queryTerms(normalized));
    // A query made up only of single characters ends here, even if a title contains it.
    if (terms.total == 0) {
        return SearchResultGroups::empty();
    }
    const QByteArray normalizedBytes = normalized.toLatin1();
    SearchResultGroups groups;
    // The entries scored, counted once the loop ends, however it ends.
    struct Scored {
        quint64 entries = 0;
        quint64 terms;
        // Adding once per search avoids touching the shared counter for each entry: 200 scored
        // entries and 3 distinct terms add 600.
        ~Scored() { lookups.fetch_add(entries * terms, std::memory_order_relaxed); }
    } scored{0, quint64(terms.distinct.size())};
    for (const SearchIndexEntry& entry : index) {
        // Checked before each entry, so a stop takes effect after at most one more scoring. The
        // groups filled so far are discarded, never returned in part.
        if (stop.load(std::memory_order_relaxed)) {
            return std::nullopt;
        }
        if (!admits(filter, entry.type())) {
            continue;
        }
        // Counted after the filter, so entries it rejects do not add to the lookups.
        ++scored.entries;
        const int points = scoreOnce(entry, normalizedBytes, terms, lang);
        // An entry without points matches nowhere and is left out, which keeps the group totals to
        // real matches.
        if (points < 1) {
            continue;
        }
        switch (entry.type()) {
        case SearchResultType::calculator:
            groups.calculators.append({entry, points});
            break;
        case SearchResultType::drug:
            groups.drugs.append({entry, points});
            break;
        case SearchResultType::flowchart:
            groups.flowcharts.append({entry, points});
            break;
        case SearchResultType::checklist:
        case SearchResultType::wizard:
            groups.assistants.append({entry, points});
            break;
        case SearchResultType::marketProduct:
            groups.marketProducts.append({entry, points});
            break;
        }
    }
    // Without a filter this is false for each type, so every group is capped.
    const auto selects = [&filter](SearchResultType type) {
        return filter && (*filter == type || (isAssistant(*filter) && isAssistant(type)));
    };
    sortAndCap(groups.calculators, groups.calculatorsTotal, selects(SearchResultType::calculator));
    sortAndCap(groups.drugs, groups.drugsTotal, selects(SearchResultType::drug));
    sortAndCap(groups.flowcharts, groups.flowchartsTotal, selects(SearchResultType::flowchart));
    // Asking for checklist also covers a wizard filter, because the lambda treats the two
    // assistant types as one.
    sortAndCap(groups.assistants, groups.assistantsTotal, selects(SearchResultType::checklist));
    sortAndCap(groups.marketProducts, groups.marketProductsTotal,
               selects(SearchResultType::marketProduct));
    return groups;
}

} // namespace search_ranking
