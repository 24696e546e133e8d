#include "core/services/search_ranking.h"

#include "core/data/search_index.h"

#include <algorithm>

namespace search_ranking {

namespace {

bool isAssistant(SearchResultType type) {
    return type == SearchResultType::checklist || type == SearchResultType::wizard;
}

bool admits(std::optional<SearchResultType> filter, SearchResultType type) {
    if (!filter) {
        return true;
    }
    if (isAssistant(*filter)) {
        return isAssistant(type);
    }
    return type == *filter;
}

void sortAndCap(QList<SearchResult>& group, int& total, bool selected) {
    total = int(group.size());
    std::stable_sort(group.begin(), group.end(), [](const SearchResult& a, const SearchResult& b) {
        return a.score > b.score;
    });
    if (!selected && group.size() > groupCap) {
        group.remove(groupCap, group.size() - groupCap);
    }
}

} // namespace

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
        if (end - start >= 2) {
            terms.append(normalizedQuery.mid(start, end - start));
        }
        start = end;
    }
    return terms;
}

int score(const SearchIndexEntry& entry, const QString& normalizedQuery, const QStringList& terms,
          const QString& lang) {
    const QString& title = entry.normalizedTitle(lang);
    const QString& subtitle = entry.normalizedSubtitle(lang);
    const QString& blob = entry.blob();
    int points = 0;
    if (title == normalizedQuery) {
        points += titleEqualsQuery;
    } else if (title.contains(normalizedQuery)) {
        points += titleContainsQuery;
    }
    bool everyTermInTitle = terms.size() > 1;
    for (const QString& term : terms) {
        if (title.contains(term)) {
            points += title.startsWith(term) ? termStartsTitle : termInTitle;
        } else {
            everyTermInTitle = false;
        }
        if (subtitle.contains(term)) {
            points += termInSubtitle;
        }
        if (blob.contains(term)) {
            points += termInSearchText;
        }
    }
    if (everyTermInTitle) {
        points += allTermsInTitle;
    }
    return points;
}

SearchResultGroups runSearch(const SearchIndex& index, const QString& query,
                             std::optional<SearchResultType> filter, const QString& lang) {
    const QString normalized = search_index::corSearchNormalize(query);
    if (normalized.isEmpty()) {
        return SearchResultGroups::empty();
    }
    const QStringList terms = queryTerms(normalized);
    if (terms.isEmpty()) {
        return SearchResultGroups::empty();
    }
    SearchResultGroups groups;
    for (const SearchIndexEntry& entry : index) {
        if (!admits(filter, entry.type())) {
            continue;
        }
        const int points = score(entry, normalized, terms, lang);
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
    const auto selects = [&filter](SearchResultType type) {
        return filter && (*filter == type || (isAssistant(*filter) && isAssistant(type)));
    };
    sortAndCap(groups.calculators, groups.calculatorsTotal, selects(SearchResultType::calculator));
    sortAndCap(groups.drugs, groups.drugsTotal, selects(SearchResultType::drug));
    sortAndCap(groups.flowcharts, groups.flowchartsTotal, selects(SearchResultType::flowchart));
    sortAndCap(groups.assistants, groups.assistantsTotal, selects(SearchResultType::checklist));
    sortAndCap(groups.marketProducts, groups.marketProductsTotal,
               selects(SearchResultType::marketProduct));
    return groups;
}

} // namespace search_ranking
