// The search state holders: the index follows the catalog holder, the search state publishes
// only real changes, and the results of each language follow both, ranked on a worker: the
// previous results stay until the new ones come, and those of a query typed over never show.

#include "core/models/content_catalog.h"
#include "core/services/search_ranking.h"
#include "support/generated_catalog.h"
#include "support/held_workers.h"
#include "support/wait.h"
#include "system/providers/content_catalog_provider.h"
#include "system/providers/search_provider.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

// A catalog holder whose catalogs the test publishes; its own build yields none.
class ScriptedCatalog : public ContentCatalogNotifier {
public:
    void publish(ContentCatalogPtr catalog) { setValue(std::move(catalog)); }
    void startLoading() { setLoadingKeepingPrevious(); }

protected:
    QCoro::Task<ContentCatalogPtr> build() override {
        throw std::runtime_error("offline");
        co_return ContentCatalogPtr();
    }
};

class SearchProviders : public testing::Test {
protected:
    void SetUp() override {
        container.overrideProvider(contentCatalogProvider, [this](StateContainer&) {
            auto made = std::make_unique<ScriptedCatalog>();
            catalog = made.get();
            return made;
        });
        container.get(contentCatalogProvider);
        ASSERT_TRUE(waitUntil([this] { return !catalog->state().loading; }));
    }

    StateContainer container;
    ScriptedCatalog* catalog = nullptr;
};

TEST_F(SearchProviders, IndexFollowsTheCatalog) {
    SearchIndexHolder& holder = container.get(searchIndexProvider);
    // The first load failed without a catalog: no entries, so no search finds anything.
    ASSERT_TRUE(holder.index());
    EXPECT_TRUE(holder.index()->isEmpty());

    QSignalSpy changes(&holder, &StateHolderBase::changed);
    const auto first = std::make_shared<const ContentCatalog>(ContentCatalog::bundled());
    catalog->publish(first);
    // Built on a worker: the previous (empty) index stays until the new one is ready.
    EXPECT_TRUE(holder.isBuilding());
    EXPECT_TRUE(holder.index()->isEmpty());
    ASSERT_TRUE(waitUntil([&] { return !holder.isBuilding(); }));
    ASSERT_EQ(changes.size(), 1);
    EXPECT_EQ(holder.index()->size(), 80);
    const SearchIndexPtr built = holder.index();

    // A refresh that is still loading, or the same catalog again, changes nothing.
    catalog->startLoading();
    catalog->publish(first);
    EXPECT_FALSE(holder.isBuilding());
    EXPECT_EQ(changes.size(), 1);
    EXPECT_EQ(holder.index(), built);

    // Another catalog builds a whole new index; the old one serves until it is ready.
    catalog->publish(std::make_shared<const ContentCatalog>(ContentCatalog::bundled()));
    EXPECT_EQ(holder.index(), built);
    ASSERT_TRUE(waitUntil([&] { return !holder.isBuilding(); }));
    EXPECT_EQ(changes.size(), 2);
    EXPECT_NE(holder.index(), built);
    EXPECT_EQ(holder.index()->size(), 80);

    // Two catalogs in a row: only the last one's index is published.
    catalog->publish(std::make_shared<const ContentCatalog>(ContentCatalog::bundled()));
    const auto last = std::make_shared<const ContentCatalog>(ContentCatalog::bundled());
    catalog->publish(last);
    ASSERT_TRUE(waitUntil([&] { return !holder.isBuilding(); }));
    EXPECT_EQ(changes.size(), 3);
}

TEST_F(SearchProviders, SearchStatePublishesOnlyChanges) {
    SearchNotifier& search = container.get(searchNotifierProvider);
    EXPECT_EQ(search.state(), SearchState{});
    QSignalSpy changes(&search, &StateHolderBase::changed);

    search.setQuery(QStringLiteral("bmi"));
    search.setQuery(QStringLiteral("bmi")); // a cursor move re-sends the same text
    search.setFilter(SearchResultType::drug);
    EXPECT_EQ(search.state(), (SearchState{QStringLiteral("bmi"), SearchResultType::drug}));
    search.setQuery(QStringLiteral("  "));
    EXPECT_EQ(search.state().filter, SearchResultType::drug); // the filter stays
    search.setFilter(std::nullopt);
    EXPECT_EQ(search.state().query, QStringLiteral("  ")); // the query stays
    search.clear();
    search.clear();
    EXPECT_EQ(search.state(), SearchState{});
    EXPECT_EQ(changes.size(), 5);
}

TEST_F(SearchProviders, ResultsFollowTheIndexAndTheStatePerLanguage) {
    SearchResultsFamily& family = container.get(searchResultsFamily);
    SearchNotifier& search = container.get(searchNotifierProvider);
    QSignalSpy changes(&family, &StateHolderBase::changed);
    // The results of a language once its ranking has ended.
    const auto settled = [&family](const char* lang) {
        family.ranked(QString::fromLatin1(lang));
        EXPECT_TRUE(waitUntil([&family] { return !family.isRanking(); }));
        return family.results(QString::fromLatin1(lang));
    };

    search.setQuery(QStringLiteral("bmi"));
    EXPECT_TRUE(family.results(QStringLiteral("tr")).isEmpty()); // no catalog yet
    EXPECT_FALSE(family.isRanking());                            // nothing to rank

    catalog->publish(std::make_shared<const ContentCatalog>(ContentCatalog::bundled()));
    ASSERT_TRUE(waitUntil([this] { return !container.get(searchIndexProvider).isBuilding(); }));
    const SearchResultGroups turkish = settled("tr");
    ASSERT_FALSE(turkish.calculators.isEmpty());
    EXPECT_EQ(turkish.calculators.first().entry.id(), QStringLiteral("bmi"));
    EXPECT_EQ(family.ranked(QStringLiteral("tr")).state.query, QStringLiteral("bmi"));
    EXPECT_EQ(settled("en").calculators.first().entry.id(), QStringLiteral("bmi"));

    search.setFilter(SearchResultType::drug);
    EXPECT_TRUE(settled("tr").isEmpty());
    EXPECT_TRUE(settled("en").isEmpty());
    // A blank query needs no ranking: no results at once, for every language read.
    search.clear();
    EXPECT_FALSE(family.isRanking());
    EXPECT_EQ(family.ranked(QStringLiteral("tr")).state, SearchState{});
    EXPECT_TRUE(settled("de").isEmpty());
    // The index (bmi, tr, en), the filter (tr, en) and the clear (once for all).
    EXPECT_EQ(changes.size(), 5);
}

// A large index whose ranking takes a while, with the calculators' titles among its entries.
class SearchWhileTyping : public SearchProviders {
protected:
    void SetUp() override {
        SearchProviders::SetUp();
        catalog->publish(std::make_shared<const ContentCatalog>(
            generated_catalog::make({400, 60, 12, 12, 12000})));
        ASSERT_TRUE(
            waitUntil([this] { return !container.get(searchIndexProvider).isBuilding(); }, 60000));
        family = &container.get(searchResultsFamily);
        search = &container.get(searchNotifierProvider);
        family->ranked(QStringLiteral("en")); // the screen's language, watched
        QObject::connect(family, &StateHolderBase::changed, family, [this] {
            const SearchResultsFamily::Ranked& shown = family->ranked(QStringLiteral("en"));
            shownQueries.append(shown.state.query);
            // What comes is always for the query as it stands.
            EXPECT_EQ(shown.state, search->state());
        });
    }
    bool settle() {
        return waitUntil([this] { return !family->isRanking(); }, 60000);
    }
    // The results ranked here and now, as "group id score" lines and the totals.
    QStringList direct(const QString& query) {
        return shape(search_ranking::runSearch(*container.get(searchIndexProvider).index(), query,
                                               std::nullopt, QStringLiteral("en")));
    }
    QStringList shown() const { return shape(family->results(QStringLiteral("en"))); }
    static QStringList shape(const SearchResultGroups& groups) {
        QStringList lines;
        const QList<SearchResult>* lists[] = {&groups.calculators, &groups.drugs,
                                              &groups.flowcharts, &groups.assistants,
                                              &groups.marketProducts};
        for (int g = 0; g < 5; ++g) {
            for (const SearchResult& r : *lists[g]) {
                lines.append(QStringLiteral("%1 %2 %3").arg(g).arg(r.entry.id()).arg(r.score));
            }
        }
        lines.append(QStringLiteral("totals %1 %2 %3 %4 %5")
                         .arg(groups.calculatorsTotal)
                         .arg(groups.drugsTotal)
                         .arg(groups.flowchartsTotal)
                         .arg(groups.assistantsTotal)
                         .arg(groups.marketProductsTotal));
        return lines;
    }

    SearchResultsFamily* family = nullptr;
    SearchNotifier* search = nullptr;
    QStringList shownQueries; // the query of the results at each change
};

TEST_F(SearchWhileTyping, KeepsThePreviousResultsUntilTheNewOnesCome) {
    search->setQuery(QStringLiteral("bmi"));
    ASSERT_TRUE(settle());
    ASSERT_FALSE(family->results(QStringLiteral("en")).isEmpty());
    const QStringList bmi = shown();

    {
        HeldWorkers held;
        search->setQuery(QStringLiteral("apgar"));
        QCoreApplication::processEvents();
        // Ranked on a worker: meanwhile the results of "bmi" stay, as the ones of "bmi".
        EXPECT_TRUE(family->isRanking());
        EXPECT_EQ(family->ranked(QStringLiteral("en")).state.query, QStringLiteral("bmi"));
        EXPECT_EQ(shown(), bmi);
    }
    ASSERT_TRUE(settle());
    EXPECT_EQ(family->ranked(QStringLiteral("en")).state.query, QStringLiteral("apgar"));
    EXPECT_EQ(shown(), direct(QStringLiteral("apgar")));
    EXPECT_EQ(shownQueries, (QStringList{"bmi", "apgar"}));
}

TEST_F(SearchWhileTyping, DropsTheResultsOfAQueryTypedOver) {
    // Keystrokes while the event loop turns only now and then: each one stops the ranking of
    // the one before, and what shows is always for the query as it stands (checked at each
    // change).
    const QString word = QStringLiteral("paracetamol tablet");
    for (qsizetype typed = 1; typed <= word.size(); ++typed) {
        search->setQuery(word.left(typed));
        if (typed % 4 == 0) {
            QCoreApplication::processEvents();
        }
    }
    ASSERT_TRUE(settle());
    EXPECT_EQ(shownQueries.last(), word);
    EXPECT_EQ(shown(), direct(word));

    // A ranking that has ended on its worker but not yet come back is dropped too: the query
    // changes before the event loop takes its result.
    shownQueries.clear();
    {
        HeldWorkers held(1); // one worker, which takes the queued work in turn
        search->setQuery(QStringLiteral("mg"));
        ASSERT_TRUE(held.drainFreeThread()); // "mg" ranked; the event loop has stood still
        search->setQuery(QStringLiteral("sepsis"));
    }
    ASSERT_TRUE(settle());
    EXPECT_EQ(shownQueries, (QStringList{"sepsis"}));
    EXPECT_EQ(shown(), direct(QStringLiteral("sepsis")));
}

} // namespace
