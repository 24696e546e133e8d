// Rankings on several threads at once, on two indexes that share their entries (as the search
// holder's index for a catalog with other market products takes the earlier index's other
// entries over): each finds what a ranking alone finds. The entries' folded titles are made by
// whichever ranking reaches them first.

#include "core/data/search_index.h"
#include "core/services/search_ranking.h"
#include "support/backwards_threads.h"
#include "support/generated_catalog.h"

#include <gtest/gtest.h>

#include <vector>

namespace core_search_search_ranking_threads_test {

namespace {

// Each group's entries with their scores, in order, and its total.
QString resultsOf(const SearchResultGroups& groups) {
    QStringList out;
    const auto add = [&out](const char* name, const QList<SearchResult>& group, int total) {
        QStringList hits;
        for (const SearchResult& hit : group) {
            hits.append(hit.entry.route() + u'=' + QString::number(hit.score));
        }
        out.append(QString::fromLatin1(name) + u' ' + QString::number(total) + u':' +
                   hits.join(u' '));
    };
    add("calculators", groups.calculators, groups.calculatorsTotal);
    add("drugs", groups.drugs, groups.drugsTotal);
    add("flowcharts", groups.flowcharts, groups.flowchartsTotal);
    add("assistants", groups.assistants, groups.assistantsTotal);
    add("products", groups.marketProducts, groups.marketProductsTotal);
    return out.join(u'\n');
}

TEST(SearchRankingThreads, RankingsOnIndexesSharingEntriesFindWhatOneRankingFinds) {
    const ContentCatalog catalog = generated_catalog::make({80, 16, 6, 6, 1200});
    // The whole index, and one of its entries but the market products, whose entries are made
    // afresh: the two share the folded titles of every other entry, none made yet.
    const SearchIndex whole = search_index::buildSearchIndex(catalog);
    SearchIndex sharing;
    for (const SearchIndexEntry& entry : whole) {
        if (entry.type() != SearchResultType::marketProduct) {
            sharing.append(entry);
        }
    }
    sharing.append(search_index::buildSearchIndex(
        catalog, SearchResultTypeSet{SearchResultType::marketProduct}));
    ASSERT_EQ(sharing.size(), whole.size());

    const QStringList& queries = generated_catalog::fixedQueries();
    const QString langs[] = {QStringLiteral("tr"), QStringLiteral("en"), QStringLiteral("de")};
    // Ranking n: index n % 2, language n / 2 % 3, query n / 6, so that the rankings running at
    // once meet the same entries in the same and in other languages.
    const std::size_t count = std::size_t(queries.size()) * 6;
    const auto queryOf = [&](std::size_t n) {
        return queries.at(qsizetype(n / 6));
    };
    const auto langOf = [&](std::size_t n) {
        return langs[n / 2 % 3];
    };

    // What each ranking finds alone, on one thread, on an index of its own.
    const SearchIndex alone = search_index::buildSearchIndex(catalog);
    std::vector<QString> expected(count);
    for (std::size_t n = 0; n < count; ++n) {
        expected[n] =
            resultsOf(search_ranking::runSearch(alone, queryOf(n), std::nullopt, langOf(n)));
    }

    std::vector<QString> got(count);
    backwardsOnThreads(count, [&](std::size_t n) {
        got[n] = resultsOf(search_ranking::runSearch(n % 2 == 0 ? whole : sharing, queryOf(n),
                                                     std::nullopt, langOf(n)));
    });
    int found = 0;
    for (std::size_t n = 0; n < count; ++n) {
        EXPECT_EQ(got[n], expected[n])
            << queryOf(n).toStdString() << ' ' << langOf(n).toStdString();
        found += expected[n].contains(u'=') ? 1 : 0;
    }
    // The queries find something in most rankings, so the rankings compare hits.
    EXPECT_GT(found, int(count) / 2);
}

} // namespace

} // namespace core_search_search_ranking_threads_test
