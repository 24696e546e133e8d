// The market-products switch, the download state against the scriptable back end, and the
// index, groups and by-drug map derived from the catalog.

#include "system/content_sync_test_support.h"

#include "system/platform/worker_threads.h"
#include "system/providers/content_catalog_provider.h"
#include "system/providers/language_provider.h"
#include "system/providers/market_products_provider.h"
#include "system/services/content_sync_worker.h"

#include <gtest/gtest.h>

namespace system_market_products_provider_test {

using namespace sync_test;

namespace {

QCoro::Task<PreferenceStorePtr> ready(PreferenceStorePtr store) {
    co_return store;
}

// A state container over a preference store and, when given, a world's back end.
std::unique_ptr<StateContainer> containerOver(PreferenceStorePtr store, const World* world) {
    auto container = std::make_unique<StateContainer>();
    container->overrideProvider(sharedPreferencesProvider, [store](StateContainer&) {
        return std::make_unique<PreferenceStoreHolder>(
            [store](StateContainer&) { return ready(store); });
    });
    if (world != nullptr) {
        const ContentSyncService service = world->service;
        container->overrideProvider(contentSyncServiceProvider, [service](StateContainer&) {
            return std::make_unique<ContentSyncServiceHolder>(service);
        });
    }
    return container;
}

template <class H> H& loaded(StateContainer& container, const ProviderDef<H>& def) {
    H& holder = container.get(def);
    EXPECT_TRUE(waitUntil([&] { return !holder.state().loading; }, 60000));
    return holder;
}

MarketProduct product(const char* id, const char* brand, const char* atc = "",
                      std::optional<const char*> drug = std::nullopt, const char* ingredient = "",
                      std::optional<const char*> barcode = {}) {
    auto text = [](std::optional<const char*> t) {
        return t ? std::optional<QString>(QString::fromUtf8(*t)) : std::nullopt;
    };
    return MarketProduct(QString::fromUtf8(id), QString::fromUtf8(brand),
                         QString::fromUtf8(ingredient), QString::fromUtf8(atc), text(barcode),
                         text(drug), std::nullopt);
}

QStringList ids(const QList<MarketProductEntry>& index) {
    QStringList out;
    for (const MarketProductEntry& entry : index) {
        out.append(entry.product().id());
    }
    return out;
}

QStringList ids(const QList<MarketProduct>& products) {
    QStringList out;
    for (const MarketProduct& p : products) {
        out.append(p.id());
    }
    return out;
}

} // namespace

TEST(MarketProductsSwitch, OnByDefaultStoredAndKeptOnAFailedWrite) {
    cache_test::CacheFolder folder;
    {
        auto container = containerOver(folder.preferences(), nullptr);
        auto& enabled = loaded(*container, marketProductsEnabledProvider);
        EXPECT_TRUE(enabled.isEnabled());
        EXPECT_TRUE(waitFor(enabled.setEnabled(false)));
        EXPECT_FALSE(enabled.isEnabled());
    }
    {
        // After a restart the stored choice holds; a write that fails is not shown as saved.
        auto faults = std::make_shared<cache_test::WriteFaults>();
        faults->failAt = 1;
        auto container = containerOver(
            std::make_shared<cache_test::FaultyPreferences>(folder.reopenPreferences(), faults),
            nullptr);
        auto& enabled = loaded(*container, marketProductsEnabledProvider);
        EXPECT_FALSE(enabled.isEnabled());
        int changes = 0;
        QObject::connect(&enabled, &StateHolderBase::changed, [&] { ++changes; });
        EXPECT_FALSE(waitFor(enabled.setEnabled(true)));
        EXPECT_FALSE(enabled.isEnabled());
        EXPECT_EQ(changes, 1); // published again, so a switch on screen snaps back
    }
    auto container = containerOver(folder.reopenPreferences(), nullptr);
    EXPECT_FALSE(loaded(*container, marketProductsEnabledProvider).isEnabled());
}

TEST(MarketProductIndex, DerivedValues) {
    struct Row {
        const char* name;
        QList<MarketProduct> products;
        QStringList order;    // ids in index order
        QStringList sortKeys; // in index order
        QStringList groups;
        QStringList drugIds;       // keys of the by-drug map, in order
        QList<QStringList> byDrug; // product ids per key
    };
    const Row rows[] = {
        {"no products", {}, {}, {}, {}, {}, {}},
        {"folding and code-unit order: the empty key first, a blank before digits and letters",
         {product("mp_1", "Çay-Ilaç® 5", "J01CA04"), product("mp_2", "Ωμέγα"),
          product("mp_3", "cay 10", "J01AA02"), product("mp_4", "ÄSPIRIN", "N02BA01"),
          product("mp_5", "Cay-ilac 4")},
         {"mp_2", "mp_4", "mp_3", "mp_5", "mp_1"},
         {"", "aspirin", "cay 10", "cay ilac 4", "cay ilac 5"},
         {"J", "N"},
         {},
         {}},
        {"products by drug in index order; a drug the catalog lacks still counts",
         {product("mp_b", "Beta", "", "d_x"), product("mp_a", "Alfa", "C07AB02", "d_x"),
          product("mp_c", "Gamma", "", "d_missing"), product("mp_d", "Delta")},
         {"mp_a", "mp_b", "mp_d", "mp_c"},
         {"alfa", "beta", "delta", "gamma"},
         {"C"},
         {"d_x", "d_missing"},
         {{"mp_a", "mp_b"}, {"mp_c"}}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const QList<MarketProductEntry> index = market_products::buildIndex(row.products);
        QStringList keys;
        for (const MarketProductEntry& entry : index) {
            keys.append(QString(entry.sortKey()));
        }
        EXPECT_EQ(ids(index), row.order);
        EXPECT_EQ(keys, row.sortKeys);
        EXPECT_EQ(market_products::atcGroups(index), row.groups);
        const MarketProductsByDrug byDrug = market_products::byDrug(index);
        EXPECT_EQ(byDrug.drugIds(), row.drugIds);
        for (qsizetype i = 0; i < row.drugIds.size(); ++i) {
            EXPECT_EQ(ids(byDrug.productsFor(row.drugIds[i])), row.byDrug[i]);
        }
        EXPECT_TRUE(byDrug.productsFor(QStringLiteral("d_none")).isEmpty());
    }
    // The search text joins the folded brand, ingredient, ATC code and barcode.
    const MarketProductEntry entry(
        product("mp_p", "Parol®", "N02BE01", std::nullopt, "Parasetamol 500 mg", "8699514010019"));
    EXPECT_EQ(entry.searchText(), QByteArray("parol parasetamol 500 mg n02be01 8699514010019"));
}

namespace {

// The market catalogue published as two chunks of three products each, beside version v1.
void publishMarket(World& w, const QString& version, const std::string& tag) {
    Json first = marketChunk(tag + "a", 3);
    first["items"]["marketProducts"][0]["linkedDrugId"] = "d_a";
    w.publishMarket(version, {{marketKey, first}, {marketKey2, marketChunk(tag + "b", 3)}});
}

struct MarketWorld {
    World w;
    std::unique_ptr<StateContainer> container;

    MarketWorld() {
        w.cachedAt("v1");
        w.folder.clock()->setNow(w.t0().addDays(1)); // no background check due
        container = containerOver(w.folder.reopenPreferences(), &w);
        loaded(*container, contentCatalogProvider);
    }
    MarketProductsDownloadNotifier& download() {
        return loaded(*container, marketProductsDownloadProvider);
    }
    ContentCatalogNotifier& catalog() { return container->get(contentCatalogProvider); }
    std::string catalogMarketIds() { return marketIds(**catalog().state().value); }
};

} // namespace

// The index sorted in runs side by side is the one-thread stable sort: products of equal sort
// keys keep their list order across the runs' borders. The groups are the codes' first units.
TEST(MarketProductIndex, SortedSideBySideAsInOneThread) {
    const char* brands[] = {"Parol", "parol", "Ürün", "İlaç 500", "a", "", "---", "Zeta", "ß"};
    const char* codes[] = {"N02BE01", "", "J01", "A", "ÄX", "n02", "B01AC06", "Z"};
    for (const int count : {0, 1, 4095, 9000, 40000}) {
        QList<MarketProduct> products;
        for (int i = 0; i < count; ++i) {
            const std::string id = "mp_" + std::to_string(i);
            const std::string brand =
                std::string(brands[(i * 7) % 9]) + (i % 5 == 0 ? "" : std::to_string(i % 13));
            products.append(product(id.c_str(), brand.c_str(), codes[(i * 3) % 8]));
        }
        std::function<QList<MarketProductEntry>()> work = [products] {
            return market_products::buildIndexSideBySide(products);
        };
        const QList<MarketProductEntry> sideBySide = waitFor(worker_threads::onWorkerThread(work));
        const QList<MarketProductEntry> oneThread = market_products::buildIndex(products);
        EXPECT_EQ(ids(sideBySide), ids(oneThread)) << count;

        QSet<QString> seen;
        QStringList groups;
        for (const MarketProduct& p : products) {
            if (!p.atcGroup().isEmpty() && !seen.contains(p.atcGroup())) {
                seen.insert(p.atcGroup());
                groups.append(p.atcGroup());
            }
        }
        std::sort(groups.begin(), groups.end(), [](const QString& a, const QString& b) {
            return QString::compare(a, b, Qt::CaseSensitive) < 0;
        });
        EXPECT_EQ(market_products::atcGroups(sideBySide), groups) << count;
    }
}

TEST(MarketProductsDownload, DownloadUpdateCheckAndRemove) {
    MarketWorld m;
    publishMarket(m.w, QStringLiteral("m1"), "m1");
    m.w.backend.clearRequests();
    auto& state = m.download();
    EXPECT_EQ(state.state().value, OptionalContentState());
    auto& index = m.container->get(marketProductIndexProvider);
    auto& byDrug = m.container->get(marketProductsByDrugProvider);
    int indexBuilds = 0;
    QObject::connect(&index, &StateHolderBase::changed, [&] { ++indexBuilds; });

    // checkForUpdate before anything is installed contacts nothing and publishes nothing.
    int published = 0;
    QObject::connect(&state, &StateHolderBase::changed, [&] {
        if (!state.state().loading) {
            ++published;
        }
    });
    waitFor(state.checkForUpdate());
    EXPECT_TRUE(m.w.backend.requests().isEmpty());
    EXPECT_EQ(published, 0);

    // A download: loading with the previous value while it runs; nothing else can start.
    QList<OptionalContentPhase> phases;
    QList<bool> loadingWithValue;
    std::optional<OptionalContentResult> second;
    auto run = state.download([&](OptionalContentPhase phase) {
        phases.append(phase);
        loadingWithValue.append(state.state().loading && state.state().hasValue() &&
                                state.isBusy());
    });
    EXPECT_TRUE(state.isBusy());
    EXPECT_EQ(state.runningOperation(), MarketProductsDownloadNotifier::Operation::download);
    second = waitFor(state.download(nullptr));
    EXPECT_FALSE(second->success());
    EXPECT_EQ(second->message(), MarketProductsDownloadNotifier::busyText);
    waitFor(state.remove()); // does nothing while the download runs
    const OptionalContentResult result = waitFor(std::move(run), 60000);
    EXPECT_TRUE(result.success()) << result.message().value_or(QString()).toStdString();
    EXPECT_EQ(phases, (QList<OptionalContentPhase>{OptionalContentPhase::downloading,
                                                   OptionalContentPhase::verifying,
                                                   OptionalContentPhase::storing}));
    EXPECT_EQ(loadingWithValue, (QList<bool>{true, true, true}));
    EXPECT_FALSE(state.isBusy());
    ASSERT_TRUE(state.state().hasValue());
    EXPECT_FALSE(state.state().loading);
    EXPECT_TRUE(state.state().value->installed());
    EXPECT_GT(state.state().value->bytes(), 0);
    // The catalog is rebuilt from the cache with the products, the previous one visible meanwhile.
    EXPECT_TRUE(m.catalog().state().hasValue());
    ASSERT_TRUE(waitUntil([&] { return !m.catalog().state().loading; }, 60000));
    EXPECT_EQ(m.catalogMarketIds(), "mp_m1a_0 mp_m1a_1 mp_m1a_2 mp_m1b_0 mp_m1b_1 mp_m1b_2");
    ASSERT_TRUE(waitUntil([&] { return !index.isBuilding(); }, 60000)); // built on a worker
    EXPECT_EQ(index.value().size(), 6);
    EXPECT_EQ(byDrug.value().drugIds(), QStringList{QStringLiteral("d_a")});
    EXPECT_EQ(indexBuilds, 1);

    // The same catalogue on the server: no new value. Another one: the update flag, once.
    published = 0;
    waitFor(state.checkForUpdate(), 60000);
    EXPECT_EQ(published, 0);
    publishMarket(m.w, QStringLiteral("m2"), "m2");
    // A check asked for the next turn counts as running from the asking until it has published.
    state.checkForUpdateSoon();
    EXPECT_TRUE(state.checkingForUpdate());
    EXPECT_EQ(published, 0);
    ASSERT_TRUE(waitUntil([&] { return !state.checkingForUpdate(); }, 60000));
    EXPECT_EQ(published, 1);
    EXPECT_TRUE(state.state().value->updateAvailable());
    EXPECT_TRUE(state.state().value->installed());

    // A catalog rebuilt with the same products keeps the index.
    m.catalog().invalidate();
    ASSERT_TRUE(waitUntil([&] { return !m.catalog().state().loading; }, 60000));
    EXPECT_FALSE(index.isBuilding());
    EXPECT_EQ(indexBuilds, 1);

    // Removal: no loading state, the catalog rebuilt without the products.
    int loadingSeen = 0;
    QObject::connect(&state, &StateHolderBase::changed,
                     [&] { loadingSeen += state.state().loading ? 1 : 0; });
    waitFor(state.remove(), 60000);
    EXPECT_EQ(loadingSeen, 0);
    EXPECT_EQ(state.state().value, OptionalContentState());
    ASSERT_TRUE(waitUntil([&] { return !m.catalog().state().loading; }, 60000));
    EXPECT_EQ(m.catalogMarketIds(), "");
    EXPECT_TRUE(index.value().isEmpty());
    EXPECT_TRUE(byDrug.value().isEmpty());
    EXPECT_TRUE(m.container->get(marketProductGroupsProvider).value().isEmpty());
    // The rebuild's background sync ends before the test does, so it leaves nothing waiting.
    waitFor(m.catalog().syncsSettled(), 60000);
}

TEST(MarketProductsDownload, FailedDownloadKeepsTheCatalog) {
    MarketWorld m; // nothing published for the market catalogue
    auto& state = m.download();
    int catalogLoading = 0;
    QObject::connect(&m.catalog(), &StateHolderBase::changed,
                     [&] { catalogLoading += m.catalog().state().loading ? 1 : 0; });
    const OptionalContentResult result = waitFor(state.download(nullptr), 60000);
    EXPECT_FALSE(result.success());
    EXPECT_TRUE(result.message().has_value());
    EXPECT_FALSE(state.state().loading);
    EXPECT_FALSE(state.isBusy());
    EXPECT_EQ(state.state().value, OptionalContentState());
    EXPECT_EQ(catalogLoading, 0);
}

// The card's state comes from the record of the set's commit, and is damaged also while the
// sync status names damage that only the catalog's load can find (a changed byte of the same
// size): it follows the status both ways, and a download that mends the catalogue clears it.
TEST(MarketProductsDownload, TheStateNamesTheDamageTheLoadFound) {
    MarketWorld m;
    publishMarket(m.w, QStringLiteral("m1"), "m1");
    auto& state = m.download();
    ASSERT_TRUE(waitFor(state.download(nullptr), 60000).success());
    ASSERT_TRUE(waitUntil([&] { return !m.catalog().state().loading; }, 60000));
    EXPECT_FALSE(state.state().value->damaged());
    const qint64 bytes = state.state().value->bytes();

    editStoredChunk(m.w, marketKey2,
                    [](QByteArray& text) { changeByteAfter(text, "mp_m1b_1", 6, '7'); });
    auto& status = m.container->get(contentSyncStatusProvider);
    m.catalog().invalidate();
    ASSERT_TRUE(
        waitUntil([&] { return status.value().optionalContentDamage().has_value(); }, 60000));
    EXPECT_EQ(m.catalogMarketIds(), "");
    ASSERT_TRUE(waitUntil([&] { return state.state().value->damaged(); }, 60000));
    EXPECT_EQ(state.state().value, OptionalContentState(true, bytes, false, true));
    // Read again from the store (whose record holds: the size is the same), still damaged.
    state.invalidate();
    ASSERT_TRUE(waitUntil([&] { return !state.state().loading; }, 60000));
    EXPECT_TRUE(state.state().value->damaged());

    // The download writes the entry again: sound at once, and after the rebuild too.
    ASSERT_TRUE(waitFor(state.download(nullptr), 60000).success());
    EXPECT_FALSE(state.state().value->damaged());
    EXPECT_FALSE(status.value().optionalContentDamage().has_value());
    ASSERT_TRUE(waitUntil(
        [&] {
            return !m.catalog().state().loading && !m.catalog().isLoadingOptionalContent() &&
                   !m.catalogMarketIds().empty();
        },
        60000));
    EXPECT_FALSE(state.state().value->damaged());
    EXPECT_FALSE(status.value().optionalContentDamage().has_value());
    EXPECT_EQ(m.catalogMarketIds(), "mp_m1a_0 mp_m1a_1 mp_m1a_2 mp_m1b_0 mp_m1b_1 mp_m1b_2");
    waitFor(m.catalog().syncsSettled(), 60000);
}

// A download parses each market chunk once: the rebuild of the catalog after it takes the
// download's parses for the entries that still hold the bytes stored, and reads only the
// required chunks.
TEST(MarketProductsDownload, TheRebuildAfterADownloadTakesTheDownloadsParses) {
    MarketWorld m;
    publishMarket(m.w, QStringLiteral("m1"), "m1");
    auto& state = m.download();
    const quint64 before = content_sync_worker::chunkTextDecodes();
    ASSERT_TRUE(waitFor(state.download(nullptr), 60000).success());
    ASSERT_TRUE(waitUntil(
        [&] {
            return !m.catalog().state().loading && !m.catalog().isLoadingOptionalContent() &&
                   !m.catalogMarketIds().empty();
        },
        60000));
    waitFor(m.catalog().syncsSettled(), 60000);
    EXPECT_EQ(m.catalogMarketIds(), "mp_m1a_0 mp_m1a_1 mp_m1a_2 mp_m1b_0 mp_m1b_1 mp_m1b_2");
    // The two answers once each, then the rebuild's three required chunks.
    EXPECT_EQ(content_sync_worker::chunkTextDecodes() - before, quint64(2 + 3));
    EXPECT_FALSE(state.state().value->damaged());
}

} // namespace system_market_products_provider_test
