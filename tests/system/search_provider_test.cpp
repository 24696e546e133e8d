// The search state holders: the index follows the catalog holder, the search state publishes
// only real changes, and the results of each language follow both, ranked on a worker: the
// previous results stay until the new ones come, and those of a query typed over never show.

#include "core/data/search_index.h"
#include "core/models/content_catalog.h"
#include "core/services/content_bundle_parser.h"
#include "core/services/search_ranking.h"
#include "support/generated_catalog.h"
#include "support/generated_content.h"
#include "support/held_workers.h"
#include "support/search_entry_texts.h"
#include "support/wait.h"
#include "system/platform/worker_threads.h"
#include "system/providers/content_catalog_provider.h"
#include "system/providers/market_products_provider.h"
#include "system/providers/search_provider.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <stdexcept>

namespace system_search_provider_test {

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

    // Another catalog builds a whole new index; the old one serves until it is ready. (The
    // workers are held meanwhile: a build that ends before the holder awaits it is taken at
    // once, and taking over the entries of an index is that quick.)
    {
        HeldWorkers held;
        catalog->publish(std::make_shared<const ContentCatalog>(ContentCatalog::bundled()));
        EXPECT_EQ(holder.index(), built);
        EXPECT_TRUE(holder.isBuilding());
    }
    ASSERT_TRUE(waitUntil([&] { return !holder.isBuilding(); }));
    EXPECT_EQ(changes.size(), 2);
    EXPECT_NE(holder.index(), built);
    EXPECT_EQ(holder.index()->size(), 80);

    // Two catalogs in a row, the second before the first one's index is ready: only the last
    // one's index is published.
    {
        HeldWorkers held;
        catalog->publish(std::make_shared<const ContentCatalog>(ContentCatalog::bundled()));
        const auto last = std::make_shared<const ContentCatalog>(ContentCatalog::bundled());
        catalog->publish(last);
    }
    ASSERT_TRUE(waitUntil([&] { return !holder.isBuilding(); }));
    EXPECT_EQ(changes.size(), 3);
}

ContentBundle bundleOf(const generated_content::Json& json) {
    return ContentBundleParser::parseMap(json, false);
}

// A catalog that only gains market products (a start adding the installed market catalogue)
// keeps the entries of every other kind; one whose translations or drugs change builds them
// again, and so does one that loses products. Either way the index is the one a one-thread
// build from nothing gives.
TEST_F(SearchProviders, AnIndexTakesOverTheEntriesTheCatalogKept) {
    SearchIndexHolder& holder = container.get(searchIndexProvider);
    const auto publish = [&](const ContentCatalog& next) {
        catalog->publish(std::make_shared<const ContentCatalog>(next));
        EXPECT_TRUE(waitUntil([&] { return !holder.isBuilding(); }));
        EXPECT_EQ(searchEntryTexts(*holder.index()),
                  searchEntryTexts(search_index::buildSearchIndex(next)));
        return holder.index();
    };
    const ContentCatalog drugs = ContentCatalog::bundled().mergeBundles(
        {bundleOf(generated_content::bundle(0, 40, 0, 0, 40))});
    const SearchIndexPtr first = publish(drugs);
    const qsizetype kept = first->size();
    ASSERT_GT(kept, 40);

    const ContentCatalog withProducts =
        drugs.mergeBundles({bundleOf(generated_content::bundle(0, 0, 0, 300, 40)),
                            bundleOf(generated_content::bundle(0, 0, 250, 3000, 40))});
    const SearchIndexPtr second = publish(withProducts);
    ASSERT_EQ(second->size(), kept + 3000);
    for (qsizetype i = 0; i < kept; ++i) {
        EXPECT_EQ(&second->at(i).id(), &first->at(i).id()) << i; // the very same entry
    }
    // More products again: the entries kept are those before the products.
    const ContentCatalog moreProducts =
        withProducts.mergeBundle(bundleOf(generated_content::bundle(0, 0, 3000, 3100, 40)));
    const SearchIndexPtr third = publish(moreProducts);
    EXPECT_EQ(&third->at(kept - 1).id(), &first->at(kept - 1).id());

    // Only a translation changes: the drug's entry shows the new name.
    generated_content::Json renamed = generated_content::bundle(0, 0, 0, 0, 40);
    renamed["localizations"] = {{"tr", {{"drugs", generated_content::Json::object()}}},
                                {"en", {{"drugs", {{"drug_0", {{"genericName", "Renamed"}}}}}}},
                                {"de", {{"drugs", generated_content::Json::object()}}}};
    const ContentCatalog translated = moreProducts.mergeBundle(bundleOf(renamed));
    ASSERT_EQ(translated.drugs().constData(), moreProducts.drugs().constData());
    const QStringList before = searchEntryTexts(*third);
    const QStringList after = searchEntryTexts(*publish(translated));
    EXPECT_NE(after, before);
    EXPECT_EQ(after.size(), before.size());

    // A drug replaced, and products deleted: built again, as from nothing.
    generated_content::Json changed = generated_content::bundle(3, 4, 0, 0, 40);
    changed["deletedIds"] = generated_content::Json::array({"market_product:mp_product-7"});
    publish(translated.mergeBundle(bundleOf(changed)));
    publish(drugs);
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

// Work on a worker that throws what nobody expected: the holder logs it, clears its flag and
// the next input starts afresh.
class FailingBackgroundWork : public SearchProviders {
protected:
    // The number of builds still to fail; shared with the workers.
    std::shared_ptr<std::atomic<int>> toFail = std::make_shared<std::atomic<int>>(0);
};

TEST_F(FailingBackgroundWork, AFailedIndexBuildKeepsTheIndexAndTheNextCatalogBuilds) {
    const auto failures = toFail;
    container.overrideProvider(searchIndexProvider, [failures](StateContainer& c) {
        return std::make_unique<SearchIndexHolder>(
            c.get(contentCatalogProvider), [failures](const ContentCatalog& built) {
                if (failures->fetch_sub(1) > 0) {
                    throw std::runtime_error("out of memory in the index");
                }
                return search_index::buildSearchIndex(built);
            });
    });
    SearchIndexHolder& holder = container.get(searchIndexProvider);
    QSignalSpy changes(&holder, &StateHolderBase::changed);
    const auto first = std::make_shared<const ContentCatalog>(ContentCatalog::bundled());
    catalog->publish(first);
    ASSERT_TRUE(waitUntil([&] { return !holder.isBuilding(); }));
    EXPECT_EQ(holder.index()->size(), 80);
    const SearchIndexPtr good = holder.index();

    // A build that throws: the flag clears, the index in use stays, nothing is published.
    // (The workers are held while the flag is looked at: a build that throws at once could
    // otherwise end before the publication returns.)
    toFail->store(1);
    const auto second = std::make_shared<const ContentCatalog>(ContentCatalog::bundled());
    {
        HeldWorkers held;
        catalog->publish(second);
        ASSERT_TRUE(holder.isBuilding());
    }
    ASSERT_TRUE(waitUntil([&] { return !holder.isBuilding(); }));
    EXPECT_EQ(holder.index(), good);
    EXPECT_EQ(changes.size(), 1);

    // The same catalog published again, and then another, build afresh.
    catalog->startLoading();
    {
        HeldWorkers held;
        catalog->publish(second);
        ASSERT_TRUE(holder.isBuilding());
    }
    ASSERT_TRUE(waitUntil([&] { return !holder.isBuilding(); }));
    EXPECT_NE(holder.index(), good);
    EXPECT_EQ(holder.index()->size(), 80);
    EXPECT_EQ(changes.size(), 2);
}

TEST_F(FailingBackgroundWork, AFailedRankingShowsNoOlderQueryAndTheNextKeystrokeRanks) {
    // Rankings of "crash" throw wherever they run; those of "worker" only on a worker.
    container.overrideProvider(searchResultsFamily, [](StateContainer& c) {
        return std::make_unique<SearchResultsFamily>(
            c.get(searchIndexProvider), c.get(searchNotifierProvider),
            [](const SearchIndex& index, const SearchState& state, const QString& lang,
               const std::atomic<bool>& stop) {
                if (state.query == QLatin1String("crash") ||
                    (state.query == QLatin1String("worker") &&
                     !worker_threads::onInterfaceThread())) {
                    throw std::runtime_error("ranking broke");
                }
                return search_ranking::runSearch(
                    index,
                    state.query == QLatin1String("worker") ? QStringLiteral("bmi") : state.query,
                    state.filter, lang, stop);
            });
    });
    catalog->publish(std::make_shared<const ContentCatalog>(ContentCatalog::bundled()));
    ASSERT_TRUE(waitUntil([this] { return !container.get(searchIndexProvider).isBuilding(); }));
    SearchResultsFamily& family = container.get(searchResultsFamily);
    SearchNotifier& search = container.get(searchNotifierProvider);
    const auto settle = [&family] {
        family.ranked(QStringLiteral("en"));
        return waitUntil([&family] { return !family.isRanking(); });
    };

    search.setQuery(QStringLiteral("apgar"));
    ASSERT_TRUE(settle());
    ASSERT_FALSE(family.results(QStringLiteral("en")).isEmpty());

    // Failing on the worker, it is ranked on the interface thread instead.
    search.setQuery(QStringLiteral("worker"));
    ASSERT_TRUE(settle());
    SearchResultsFamily::Ranked shown = family.ranked(QStringLiteral("en"));
    EXPECT_EQ(shown.state.query, QStringLiteral("worker"));
    ASSERT_FALSE(shown.groups.calculators.isEmpty());
    EXPECT_EQ(shown.groups.calculators.first().entry.id(), QStringLiteral("bmi"));

    // Failing there too: no results for the new text, not the old query's.
    search.setQuery(QStringLiteral("crash"));
    ASSERT_TRUE(settle());
    shown = family.ranked(QStringLiteral("en"));
    EXPECT_EQ(shown.state.query, QStringLiteral("crash"));
    EXPECT_TRUE(shown.groups.isEmpty());

    // The next keystroke ranks as before.
    search.setQuery(QStringLiteral("bmi"));
    ASSERT_TRUE(settle());
    shown = family.ranked(QStringLiteral("en"));
    EXPECT_EQ(shown.state.query, QStringLiteral("bmi"));
    ASSERT_FALSE(shown.groups.calculators.isEmpty());
    EXPECT_EQ(shown.groups.calculators.first().entry.id(), QStringLiteral("bmi"));
}

TEST_F(FailingBackgroundWork, AFailedMarketIndexBuildKeepsTheIndexAndTheNextCatalogBuilds) {
    const auto failures = toFail;
    container.overrideProvider(marketProductIndexProvider, [failures](StateContainer& c) {
        return std::make_unique<MarketProductIndexHolder>(
            c, [failures](const QList<MarketProduct>& products) {
                if (failures->fetch_sub(1) > 0) {
                    throw std::runtime_error("out of memory in the market index");
                }
                return market_products::buildIndex(products);
            });
    });
    MarketProductIndexHolder& holder = container.get(marketProductIndexProvider);
    const auto withProducts = [] {
        return std::make_shared<const ContentCatalog>(generated_catalog::make({1, 1, 1, 1, 40}));
    };
    catalog->publish(withProducts());
    ASSERT_TRUE(waitUntil([&] { return !holder.isBuilding(); }));
    ASSERT_EQ(holder.value().size(), 40);
    const QList<MarketProductEntry> good = holder.value();
    QSignalSpy building(&holder, &MarketProductIndexHolder::buildingChanged);

    // A build that throws: the flag clears (and says so), the index in use stays.
    toFail->store(1);
    catalog->publish(
        std::make_shared<const ContentCatalog>(generated_catalog::make({1, 1, 1, 1, 30})));
    ASSERT_TRUE(waitUntil([&] { return building.size() == 2; }));
    EXPECT_FALSE(holder.isBuilding());
    EXPECT_EQ(holder.value().size(), 40);

    // The next catalog, with the very product list that failed, builds afresh.
    catalog->publish(
        std::make_shared<const ContentCatalog>(generated_catalog::make({1, 1, 1, 1, 30})));
    ASSERT_TRUE(waitUntil([&] { return holder.value().size() == 30; }));
    EXPECT_FALSE(holder.isBuilding());
}

} // namespace

} // namespace system_search_provider_test
