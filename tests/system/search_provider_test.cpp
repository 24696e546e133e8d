// The search state holders: the index follows the catalog holder, the search state publishes
// only real changes, and the results of each language follow both.

#include "core/models/content_catalog.h"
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

    search.setQuery(QStringLiteral("bmi"));
    EXPECT_TRUE(family.results(QStringLiteral("tr")).isEmpty()); // no catalog yet

    catalog->publish(std::make_shared<const ContentCatalog>(ContentCatalog::bundled()));
    ASSERT_TRUE(waitUntil([this] { return !container.get(searchIndexProvider).isBuilding(); }));
    const SearchResultGroups turkish = family.results(QStringLiteral("tr"));
    ASSERT_FALSE(turkish.calculators.isEmpty());
    EXPECT_EQ(turkish.calculators.first().entry.id(), QStringLiteral("bmi"));
    EXPECT_EQ(family.results(QStringLiteral("en")).calculators.first().entry.id(),
              QStringLiteral("bmi"));

    search.setFilter(SearchResultType::drug);
    EXPECT_TRUE(family.results(QStringLiteral("tr")).isEmpty());
    EXPECT_TRUE(family.results(QStringLiteral("en")).isEmpty());
    search.clear();
    EXPECT_TRUE(family.results(QStringLiteral("de")).isEmpty());
    EXPECT_EQ(changes.size(), 4);
}

} // namespace
