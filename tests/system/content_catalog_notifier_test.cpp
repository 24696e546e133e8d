// The catalog state holder against the scriptable back end, a real cache folder and preference
// file, on an injected clock: what each start publishes, which requests it makes, and how the
// background syncs and the user's refreshes meet.

#include "system/content_sync_test_support.h"

#include "core/data/l10n/i18n.h"
#include "core/data/l10n/text_tree_json.h"
#include "system/providers/content_catalog_provider.h"
#include "system/providers/language_provider.h"
#include "system/providers/market_products_provider.h"

#include "core/services/json_reader.h"
#include "support/generated_content.h"

#include <QElapsedTimer>
#include <QFile>

#include <cstdio>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace system_content_catalog_notifier_test {

using namespace sync_test;

namespace {

QCoro::Task<PreferenceStorePtr> ready(PreferenceStorePtr store) {
    co_return store;
}

QCoro::Task<PreferenceStorePtr> failing() {
    throw std::runtime_error("preference file is locked");
    co_return PreferenceStorePtr();
}

// The drugs chunk of version `tag`, whose English dosing translation also names the version.
Json taggedDrugsChunk(const std::string& tag) {
    Json chunk = drugsChunk(tag);
    chunk["localizations"]["en"]["drugs"]["d_a"]["dosing"] = "dosing " + tag;
    return chunk;
}

void publishTagged(World& w, const std::string& tag) {
    w.backend.publishChunk(drugsKey, taggedDrugsChunk(tag));
    w.backend.publishChunk(flowchartsKey, flowchartsChunk(tag));
    w.backend.publishChunk(assistantsKey, assistantsChunk(tag));
    w.backend.publishManifest(QString::fromStdString(tag), requiredKeys);
}

// Version `tag` synced at T0 and cached, the request log then empty and the clock at T0 plus
// `daysLater`.
void cachedTagged(World& w, const std::string& tag, int daysLater) {
    publishTagged(w, tag);
    w.folder.clock()->setNow(w.t0());
    const ContentSyncResult first = w.sync(true);
    ASSERT_FALSE(first.status().errorCode().has_value());
    w.folder.clock()->setNow(w.t0().addDays(daysLater));
    w.backend.clearRequests();
}

// What one published catalog looked like to a watcher at the moment it arrived.
struct Seen {
    std::string dosing;             // of drug d_a; "" without drugs
    std::string overlay;            // the English dosing text the lookups gave at that moment
    std::optional<QString> version; // of the sync state at that moment
    qsizetype requests;             // the back end's request count at that moment
    std::string market;             // the market product ids
    bool marketPending;             // the holder said the market catalogue was still coming
};

// One start of the application: a state container over the world's preference file (opened
// afresh, as a new process does), its back end, cache folder and clock.
struct App {
    World& world;
    StateContainer container;
    QList<Seen> published;
    int statusSets = 0;
    int flagRaised = 0;
    // When set, the preference store fails from its next build on.
    std::shared_ptr<bool> storeFails = std::make_shared<bool>(false);
    bool m_watching = false;

    explicit App(World& w) : world(w) {
        const PreferenceStorePtr store = w.folder.reopenPreferences();
        const std::shared_ptr<bool> fails = storeFails;
        container.overrideProvider(sharedPreferencesProvider, [store, fails](StateContainer&) {
            return std::make_unique<PreferenceStoreHolder>(
                [store, fails](StateContainer&) { return *fails ? failing() : ready(store); });
        });
        const ContentSyncService service = w.service;
        container.overrideProvider(contentSyncServiceProvider, [service](StateContainer&) {
            return std::make_unique<ContentSyncServiceHolder>(service);
        });
        QObject::connect(&container.get(contentSyncStatusProvider), &StateHolderBase::changed,
                         [this] { ++statusSets; });
        QObject::connect(&container.get(newContentAvailableProvider), &StateHolderBase::changed,
                         [this] { flagRaised += flag() ? 1 : 0; });
    }

    ContentCatalogNotifier& notifier() {
        ContentCatalogNotifier& n = container.get(contentCatalogProvider);
        if (!m_watching) {
            m_watching = true;
            auto record = [this, &n] {
                if (n.state().loading || !n.state().hasValue()) {
                    return;
                }
                published.append(Seen{
                    drugDosing(**n.state().value),
                    i18n::t(QStringLiteral("drugs.d_a.dosing"), QStringLiteral("en")).toStdString(),
                    status().contentVersion(), world.backend.requests().size(),
                    marketIds(**n.state().value), n.isLoadingOptionalContent()});
            };
            QObject::connect(&n, &StateHolderBase::changed, record);
            // A build that needed no wait has published before anyone could watch.
            record();
        }
        return n;
    }
    // Starts and waits for the first catalog and every sync queued by then.
    ContentCatalogNotifier& started() {
        ContentCatalogNotifier& n = notifier();
        EXPECT_TRUE(waitUntil([&] { return !n.state().loading; }, 60000));
        settle();
        return n;
    }
    void settle() { waitFor(notifier().syncsSettled(), 60000); }

    ContentSyncStatus status() { return container.get(contentSyncStatusProvider).value(); }
    bool flag() { return container.get(newContentAvailableProvider).value(); }
    std::string dosing() {
        const auto& value = container.get(contentCatalogProvider).state().value;
        return value && *value ? drugDosing(**value) : std::string("-");
    }
};

class ContentCatalogNotifierTest : public ::testing::Test {
protected:
    void SetUp() override { i18n::setRemoteLocalizationOverlay(nullptr); }
    void TearDown() override { i18n::setRemoteLocalizationOverlay(nullptr); }
};

} // namespace

TEST_F(ContentCatalogNotifierTest, FirstStartWithoutNetworkOpensOnTheBuiltInCatalog) {
    World w;
    w.publish("v1");
    // Every request fails: the first download's two attempts.
    w.backend.scriptFaults({TestFault::serverError500, TestFault::serverError500,
                            TestFault::serverError500, TestFault::serverError500});
    App app(w);
    ContentCatalogNotifier& n = app.started();
    ASSERT_TRUE(n.state().hasValue());
    EXPECT_FALSE(n.state().hasError());
    EXPECT_TRUE((*n.state().value)->drugs().isEmpty());
    EXPECT_EQ((*n.state().value)->calculators().size(),
              ContentCatalog::bundled().calculators().size());
    EXPECT_EQ(app.status().errorCode(), ContentSyncErrorCode::fetchFailed);
    EXPECT_FALSE(app.status().hasCache());
    EXPECT_FALSE(app.flag());
    // The first download's attempts and nothing after it: no background sync.
    EXPECT_EQ(w.requests(),
              (QStringList{manifestRequest(), manifestRequest()}.join(u'\n')).toStdString());
    EXPECT_EQ(w.folder.clock()->requestedDelays(), QList<int>{1500});
}

TEST_F(ContentCatalogNotifierTest, FirstStartDownloadsAndStartsNoBackgroundSync) {
    World w;
    publishTagged(w, "v1");
    App app(w);
    ContentCatalogNotifier& n = app.started();
    EXPECT_EQ(app.dosing(), "500 mg (v1)");
    EXPECT_EQ(app.status().contentVersion(), QStringLiteral("v1"));
    EXPECT_FALSE(app.status().errorCode().has_value());
    EXPECT_FALSE(app.flag());
    EXPECT_FALSE(n.isUserRefreshing());
    EXPECT_EQ(
        w.requests(),
        (QStringList{manifestRequest(), chunkRequest(requiredKeys)}.join(u'\n')).toStdString());
    ASSERT_EQ(app.published.size(), 1);
    EXPECT_EQ(app.published[0].overlay, "dosing v1");
}

// The holder owns the translations it installed: once it is gone, lookups give the built-in
// texts again, unless someone installed other translations since.
TEST_F(ContentCatalogNotifierTest, TranslationsLeaveWithTheHolderThatInstalledThem) {
    const QString key = QStringLiteral("drugs.d_a.dosing");
    const QString en = QStringLiteral("en");
    World w;
    publishTagged(w, "v1");
    {
        App app(w);
        app.started();
        EXPECT_EQ(i18n::t(key, en), QStringLiteral("dosing v1"));
    }
    EXPECT_EQ(i18n::t(key, en), key);

    const TextNodePtr later = text_tree_json::fromJson(
        nlohmann::ordered_json{{"en", {{"drugs", {{"d_a", {{"dosing", "installed later"}}}}}}}});
    {
        App app(w);
        app.started();
        EXPECT_EQ(i18n::t(key, en), QStringLiteral("dosing v1"));
        i18n::setRemoteLocalizationOverlay(later);
    }
    EXPECT_EQ(i18n::t(key, en), QStringLiteral("installed later"));
}

TEST_F(ContentCatalogNotifierTest, CachedStarts) {
    struct Row {
        const char* name;
        int daysSinceCheck;
        bool corruptCache;
        std::vector<std::string> dosings; // of every catalog published, in order
        QStringList requests;
        std::optional<ContentSyncErrorCode> code;
        bool flag;
    };
    const QStringList fullSync{manifestRequest(), chunkRequest({drugsKey, flowchartsKey})};
    const Row rows[] = {
        {"checked 6 days ago: the cache alone, no request at all",
         6,
         false,
         {"500 mg (v1)"},
         {},
         std::nullopt,
         false},
        {"checked 8 days ago: the cache first, then the background sync brings v2",
         8,
         false,
         {"500 mg (v1)", "500 mg (v2)"},
         fullSync,
         std::nullopt,
         true},
        {"unreadable cache checked yesterday: the sync is forced",
         1,
         true,
         {"", "500 mg (v2)"},
         QStringList{manifestRequest(), chunkRequest(requiredKeys)},
         std::nullopt,
         true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        World w;
        cachedTagged(w, "v1", row.daysSinceCheck);
        if (row.corruptCache) {
            for (const QString& name : w.folder.chunkFiles()) {
                if (name.startsWith(drugsKey)) {
                    QFile file(w.folder.root() + QStringLiteral("/content_chunks/") + name);
                    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
                    file.write("{\"broken\":");
                }
            }
        }
        publishTagged(w, "v2");
        w.backend.clearRequests();
        i18n::setRemoteLocalizationOverlay(nullptr);

        App app(w);
        app.started();
        std::vector<std::string> dosings;
        for (const Seen& seen : app.published) {
            dosings.push_back(seen.dosing);
        }
        EXPECT_EQ(dosings, row.dosings);
        ASSERT_FALSE(app.published.isEmpty());
        // The cached catalog comes before any request.
        EXPECT_EQ(app.published[0].requests, 0);
        // Each catalog arrived with its own translations and its own sync state.
        for (const Seen& seen : app.published) {
            if (!seen.dosing.empty()) {
                EXPECT_EQ(seen.overlay, "dosing " + seen.dosing.substr(8, 2));
                EXPECT_EQ(seen.version, QString::fromStdString(seen.dosing.substr(8, 2)));
            }
        }
        EXPECT_EQ(w.requests(), row.requests.join(u'\n').toStdString());
        EXPECT_EQ(app.status().errorCode(), row.code);
        EXPECT_EQ(app.flag(), row.flag);
    }
}

TEST_F(ContentCatalogNotifierTest, BackgroundResultDuringARefreshIsDropped) {
    World w;
    cachedTagged(w, "v1", 8);
    publishTagged(w, "v2");
    App app(w);
    ContentCatalogNotifier& n = app.notifier();
    ASSERT_TRUE(waitUntil([&] { return !n.state().loading; }, 60000));
    const int statusSetsAfterStart = app.statusSets;
    // The background sync has asked for the manifest; the user refreshes before it answers.
    ASSERT_TRUE(waitUntil([&] { return !w.backend.requests().isEmpty(); }, 60000));
    bool refreshed = false;
    [](ContentCatalogNotifier* notifier, bool* done) -> QCoro::Task<> {
        co_await notifier->refreshNow();
        *done = true;
    }(&n, &refreshed);
    EXPECT_TRUE(n.isUserRefreshing());
    EXPECT_TRUE(n.state().loading);
    EXPECT_EQ(app.dosing(), "500 mg (v1)"); // still visible while loading
    ASSERT_TRUE(waitUntil([&] { return refreshed; }, 60000));

    // One catalog published after the start: the refresh's. The background result (v2, new
    // content) changed neither the catalog nor the state nor the flag.
    ASSERT_EQ(app.published.size(), 2);
    EXPECT_EQ(app.published[0].dosing, "500 mg (v1)");
    EXPECT_EQ(app.published[1].dosing, "500 mg (v2)");
    EXPECT_EQ(app.statusSets, statusSetsAfterStart + 1);
    EXPECT_EQ(app.flagRaised, 0);
    EXPECT_FALSE(app.flag());
    EXPECT_FALSE(n.isUserRefreshing());
    EXPECT_FALSE(n.state().loading);
    // The background sync stored v2; the refresh then found the cache up to date.
    EXPECT_EQ(w.requests(), (QStringList{manifestRequest(), chunkRequest({drugsKey, flowchartsKey}),
                                         manifestRequest()}
                                 .join(u'\n'))
                                .toStdString());

    // A background sync asked for during a refresh is not queued at all.
    w.backend.clearRequests();
}

TEST_F(ContentCatalogNotifierTest, TwoRefreshesRunOneAfterTheOther) {
    World w;
    cachedTagged(w, "v1", 1);
    publishTagged(w, "v2");
    App app(w);
    ContentCatalogNotifier& n = app.started();
    ASSERT_EQ(app.published.size(), 1);
    // v3 appears on the server once the first refresh has fetched the two chunks v2 changed,
    // one a request (the collection counts the four requests of the earlier sync too).
    w.backend.afterRequest(7, [](TestPocketBaseCollection& backend) {
        backend.publishChunk(drugsKey, taggedDrugsChunk("v3"));
        backend.publishManifest(QStringLiteral("v3"), requiredKeys);
    });
    int done = 0;
    auto refresh = [](ContentCatalogNotifier* notifier, int* count) -> QCoro::Task<> {
        co_await notifier->refreshNow();
        ++*count;
    };
    refresh(&n, &done);
    refresh(&n, &done);
    ASSERT_TRUE(waitUntil([&] { return done == 2; }, 60000));

    ASSERT_EQ(app.published.size(), 3);
    // The first applied its result (v2) after its three requests and before the second's
    // first.
    EXPECT_EQ(app.published[1].dosing, "500 mg (v2)");
    EXPECT_EQ(app.published[1].requests, 3);
    EXPECT_EQ(app.published[1].overlay, "dosing v2");
    EXPECT_EQ(app.published[2].dosing, "500 mg (v3)");
    EXPECT_EQ(app.published[2].requests, 5);
    EXPECT_EQ(app.published[2].overlay, "dosing v3");
    EXPECT_EQ(app.status().contentVersion(), QStringLiteral("v3"));
    // A refresh that found new content does not leave the flag set.
    EXPECT_FALSE(app.flag());
    EXPECT_FALSE(n.isUserRefreshing());
}

// A refresh whose chunk request fails before its answer ends, with fetchFailed and the catalog
// in use, and frees the sync queue: the next refresh runs and brings the new content.
TEST_F(ContentCatalogNotifierTest, ARefreshWhoseChunkRequestFailsEndsAndTheNextOneRuns) {
    World w;
    cachedTagged(w, "v1", 1);
    publishTagged(w, "v2");
    const auto refused = std::make_shared<std::optional<QString>>(drugsKey);
    w.service.chunkRequest = refusingChunkRequest(refused, true);
    App app(w);
    ContentCatalogNotifier& n = app.started();
    int done = 0;
    auto refresh = [](ContentCatalogNotifier* notifier, int* count) -> QCoro::Task<> {
        co_await notifier->refreshNow();
        ++*count;
    };
    refresh(&n, &done);
    ASSERT_TRUE(waitUntil([&] { return done == 1; }, 60000));
    EXPECT_EQ(app.status().errorCode(), ContentSyncErrorCode::parseError);
    EXPECT_EQ(app.dosing(), "500 mg (v1)");
    EXPECT_FALSE(n.isUserRefreshing());
    EXPECT_FALSE(n.state().loading);

    refused->reset();
    refresh(&n, &done);
    ASSERT_TRUE(waitUntil([&] { return done == 2; }, 60000));
    EXPECT_EQ(app.dosing(), "500 mg (v2)");
    ASSERT_FALSE(app.published.isEmpty());
    EXPECT_EQ(app.published.back().overlay, "dosing v2");
    EXPECT_FALSE(app.status().errorCode().has_value());
    EXPECT_EQ(w.requests(), (QStringList{manifestRequest(), manifestRequest(),
                                         chunkRequest({drugsKey, flowchartsKey})}
                                 .join(u'\n'))
                                .toStdString());
}

TEST_F(ContentCatalogNotifierTest, RefreshKeepsTheRefreshFlagUntilTheLastRefreshEnds) {
    World w;
    cachedTagged(w, "v1", 1);
    App app(w);
    ContentCatalogNotifier& n = app.started();
    // Whether the holder still says a refresh runs, seen the moment each refresh has ended
    // (the second waits in the queue behind the first, so the first always ends first).
    std::vector<bool> refreshingAtEnd;
    auto refresh = [](ContentCatalogNotifier* notifier, std::vector<bool>* seen) -> QCoro::Task<> {
        co_await notifier->refreshNow();
        seen->push_back(notifier->isUserRefreshing());
    };
    refresh(&n, &refreshingAtEnd);
    refresh(&n, &refreshingAtEnd);
    ASSERT_TRUE(waitUntil([&] { return refreshingAtEnd.size() == 2; }, 60000));
    EXPECT_EQ(refreshingAtEnd, (std::vector<bool>{true, false})); // the second still ran
    EXPECT_FALSE(n.isUserRefreshing());
}

// The holder goes while a user refresh waits for the back end: the refresh ends once its sync
// does and touches nothing of the holder that is gone.
TEST_F(ContentCatalogNotifierTest, ARefreshOutlivesItsHolder) {
    World w;
    cachedTagged(w, "v1", 1);
    publishTagged(w, "v2");
    auto app = std::make_unique<App>(w);
    ContentCatalogNotifier& n = app->started();
    bool ended = false;
    [](ContentCatalogNotifier* notifier, bool* finished) -> QCoro::Task<> {
        try {
            co_await notifier->refreshNow();
        } catch (...) {
        }
        *finished = true;
    }(&n, &ended);
    ASSERT_TRUE(n.isUserRefreshing());
    ASSERT_FALSE(ended); // suspended in its sync
    app.reset();
    ASSERT_TRUE(waitUntil([&] { return ended; }, 60000));
}

TEST_F(ContentCatalogNotifierTest, RefreshThatFailsRestoresThePreviousCatalog) {
    World w;
    cachedTagged(w, "v1", 1);
    App app(w);
    ContentCatalogNotifier& n = app.started();
    const ContentCatalogPtr before = *n.state().value;
    // The preference store cannot be opened any more.
    *app.storeFails = true;
    auto& store = app.container.get(sharedPreferencesProvider);
    store.invalidate();
    ASSERT_TRUE(waitUntil([&] { return !store.state().loading; }));

    std::optional<std::string> error;
    bool ended = false;
    [](ContentCatalogNotifier* notifier, std::optional<std::string>* message,
       bool* finished) -> QCoro::Task<> {
        try {
            co_await notifier->refreshNow();
        } catch (const std::exception& e) {
            *message = e.what();
        }
        *finished = true;
    }(&n, &error, &ended);
    ASSERT_TRUE(waitUntil([&] { return ended; }));

    EXPECT_EQ(error, std::optional<std::string>("preference file is locked"));
    EXPECT_FALSE(n.state().loading);
    ASSERT_TRUE(n.state().hasValue());
    EXPECT_EQ(n.state().value->get(), before.get());
    EXPECT_FALSE(n.isUserRefreshing());
    EXPECT_EQ(app.status().errorCode(), ContentSyncErrorCode::cacheError);
    EXPECT_EQ(app.status().contentVersion(), QStringLiteral("v1"));
    EXPECT_TRUE(w.backend.requests().isEmpty());
}

TEST_F(ContentCatalogNotifierTest, RebuildKeepsThePreviousCatalogVisible) {
    World w;
    cachedTagged(w, "v1", 1);
    App app(w);
    ContentCatalogNotifier& n = app.started();
    int emptyWhileLoading = 0;
    int loadingWithValue = 0;
    QObject::connect(&n, &StateHolderBase::changed, [&] {
        if (!n.state().hasValue()) {
            ++emptyWhileLoading;
        } else if (n.state().loading && drugDosing(**n.state().value) == "500 mg (v1)") {
            ++loadingWithValue;
        }
    });
    n.invalidate();
    EXPECT_EQ(loadingWithValue, 1);
    ASSERT_TRUE(waitUntil([&] { return !n.state().loading; }, 60000));
    app.settle();
    EXPECT_EQ(emptyWhileLoading, 0);
    EXPECT_EQ(app.dosing(), "500 mg (v1)");
    EXPECT_TRUE(w.backend.requests().isEmpty());
}

namespace {

// Version v1 cached and checked `daysLater` days before the start, with a market catalogue of
// two chunks installed (three products each; the first chunk's first product belongs to d_a).
// `manifestNamesMarket`: the content manifest lists the first market chunk too.
// `changeFirst` edits the first market chunk before it is published.
void cachedWithMarket(World& w, int daysLater, bool manifestNamesMarket = false,
                      const std::function<void(Json&)>& changeFirst = {}) {
    Json first = marketChunk("ma", 3);
    first["items"]["marketProducts"][0]["linkedDrugId"] = "d_a";
    if (changeFirst) {
        changeFirst(first);
    }
    w.backend.publishChunk(marketKey, first);
    w.backend.publishChunk(drugsKey, taggedDrugsChunk("v1"));
    w.backend.publishChunk(flowchartsKey, flowchartsChunk("v1"));
    w.backend.publishChunk(assistantsKey, assistantsChunk("v1"));
    QStringList keys = requiredKeys;
    if (manifestNamesMarket) {
        keys.append(marketKey);
    }
    w.backend.publishManifest(QStringLiteral("v1"), keys);
    w.folder.clock()->setNow(w.t0());
    ASSERT_FALSE(w.sync(true).status().errorCode().has_value());
    w.publishMarket(QStringLiteral("m1"), {{marketKey, first}, {marketKey2, marketChunk("mb", 3)}});
    const OptionalContentResult downloaded = w.download();
    ASSERT_TRUE(downloaded.success()) << str(downloaded.message());
    w.folder.clock()->setNow(w.t0().addDays(daysLater));
    w.backend.clearRequests();
}

const char* const allMarketIds = "mp_ma_0 mp_ma_1 mp_ma_2 mp_mb_0 mp_mb_1 mp_mb_2";

} // namespace

TEST_F(ContentCatalogNotifierTest, CachedStartShowsTheRequiredContentBeforeTheMarketCatalogue) {
    struct Row {
        const char* name;
        int daysSinceCheck;
        std::vector<std::string> dosings; // of every catalog published, in order
        std::vector<std::string> market;
        std::vector<bool> pending;
        bool flag;
    };
    const Row rows[] = {
        {"checked yesterday: the cache in two steps, no request",
         1,
         {"500 mg (v1)", "500 mg (v1)"},
         {"", allMarketIds},
         {true, false},
         false},
        {"checked 8 days ago: the background sync follows the second step",
         8,
         {"500 mg (v1)", "500 mg (v1)", "500 mg (v2)"},
         {"", allMarketIds, allMarketIds},
         {true, false, false},
         true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        World w;
        cachedWithMarket(w, row.daysSinceCheck);
        publishTagged(w, "v2");
        w.backend.clearRequests();
        i18n::setRemoteLocalizationOverlay(nullptr);

        App app(w);
        // Watched from before the start, as the market pages watch it.
        auto& index = app.container.get(marketProductIndexProvider);
        int indexChanges = 0;
        QObject::connect(&index, &StateHolderBase::changed, [&] { ++indexChanges; });
        ContentCatalogNotifier& n = app.started();
        std::vector<std::string> dosings, market;
        std::vector<bool> pending;
        for (const Seen& seen : app.published) {
            dosings.push_back(seen.dosing);
            market.push_back(seen.market);
            pending.push_back(seen.marketPending);
            // Each step carries the translations and the sync state of its content.
            EXPECT_EQ(seen.overlay, "dosing " + seen.dosing.substr(8, 2));
            EXPECT_EQ(seen.version, QString::fromStdString(seen.dosing.substr(8, 2)));
        }
        EXPECT_EQ(dosings, row.dosings);
        EXPECT_EQ(market, row.market);
        EXPECT_EQ(pending, row.pending);
        ASSERT_GE(app.published.size(), 2);
        // Both steps come from the cache alone.
        EXPECT_EQ(app.published[0].requests, 0);
        EXPECT_EQ(app.published[1].requests, 0);
        EXPECT_FALSE(n.isLoadingOptionalContent());
        EXPECT_FALSE(app.status().errorCode().has_value());
        // What the market pages and the monograph read follows the second step, once (built
        // on a worker).
        ASSERT_TRUE(waitUntil([&] { return !index.isBuilding(); }, 60000));
        EXPECT_EQ(index.value().size(), 6);
        EXPECT_EQ(indexChanges, 1);
        EXPECT_EQ(app.container.get(marketProductsByDrugProvider).value().drugIds(),
                  QStringList{QStringLiteral("d_a")});
        // The second step does not count as new content; only a new version does.
        EXPECT_EQ(app.flag(), row.flag);
        EXPECT_EQ(app.flagRaised, row.flag ? 1 : 0);
    }
}

TEST_F(ContentCatalogNotifierTest, CachedStartWithoutAMarketCatalogueTakesOneStep) {
    World w;
    cachedTagged(w, "v1", 1);
    App app(w);
    ContentCatalogNotifier& n = app.started();
    ASSERT_EQ(app.published.size(), 1);
    EXPECT_EQ(app.published[0].dosing, "500 mg (v1)");
    EXPECT_FALSE(app.published[0].marketPending);
    EXPECT_FALSE(n.isLoadingOptionalContent());
}

TEST_F(ContentCatalogNotifierTest, ARefreshAskedBeforeTheMarketCatalogueArrivesHasTheLastWord) {
    World w;
    cachedWithMarket(w, 1);
    publishTagged(w, "v2");
    w.backend.clearRequests();
    App app(w);
    ContentCatalogNotifier& n = app.notifier();
    bool refreshed = false;
    bool asked = false;
    // What a watcher saw while the refresh ran: the market ids of each change.
    std::vector<std::pair<bool, std::string>> duringRefresh;
    const auto watch = [&] {
        if (!n.state().hasValue()) {
            return;
        }
        if (asked && !refreshed) {
            duringRefresh.emplace_back(n.state().loading, marketIds(**n.state().value));
        }
        if (!asked && !n.state().loading && n.isLoadingOptionalContent()) {
            // The first step is shown: the user refreshes at once.
            asked = true;
            [](ContentCatalogNotifier* notifier, bool* done) -> QCoro::Task<> {
                co_await notifier->refreshNow();
                *done = true;
            }(&n, &refreshed);
        }
    };
    QObject::connect(&n, &StateHolderBase::changed, watch);
    watch(); // the first step may be out before anyone watches
    ASSERT_TRUE(waitUntil([&] { return refreshed; }, 60000));
    ASSERT_TRUE(asked);
    app.settle();

    // The whole cached catalog replaced the first step while the refresh still ran (the dialog
    // stays busy); the refresh's v2 came last.
    ASSERT_FALSE(duringRefresh.empty());
    EXPECT_EQ(duringRefresh.front(), (std::pair<bool, std::string>{true, ""}));
    EXPECT_NE(std::find(duringRefresh.begin(), duringRefresh.end(),
                        std::pair<bool, std::string>{true, allMarketIds}),
              duringRefresh.end());
    ASSERT_EQ(app.published.size(), 2);
    EXPECT_EQ(app.published[0].dosing, "500 mg (v1)");
    EXPECT_EQ(app.published[0].market, "");
    EXPECT_EQ(app.published[1].dosing, "500 mg (v2)");
    EXPECT_EQ(app.published[1].market, allMarketIds);
    EXPECT_FALSE(n.state().loading);
    EXPECT_FALSE(n.isLoadingOptionalContent());
    EXPECT_FALSE(app.flag());
    EXPECT_EQ(app.status().contentVersion(), QStringLiteral("v2"));
}

TEST_F(ContentCatalogNotifierTest, ARebuildBeforeTheMarketCatalogueArrivesDropsTheSecondStep) {
    World w;
    cachedWithMarket(w, 1);
    App app(w);
    ContentCatalogNotifier& n = app.notifier();
    bool rebuilt = false;
    const auto rebuildOnFirstStep = [&] {
        if (!rebuilt && n.state().hasValue() && !n.state().loading &&
            n.isLoadingOptionalContent()) {
            rebuilt = true;
            n.invalidate(); // as a market catalogue download or removal does
        }
    };
    QObject::connect(&n, &StateHolderBase::changed, rebuildOnFirstStep);
    rebuildOnFirstStep(); // the first step may be out before anyone watches
    app.started();
    ASSERT_TRUE(rebuilt);
    // The rebuild's whole catalog, and nothing after it: the start's second step was dropped.
    ASSERT_EQ(app.published.size(), 2);
    EXPECT_EQ(app.published[0].market, "");
    EXPECT_TRUE(app.published[0].marketPending);
    EXPECT_EQ(app.published[1].market, allMarketIds);
    EXPECT_FALSE(app.published[1].marketPending);
    EXPECT_FALSE(n.isLoadingOptionalContent());
}

TEST_F(ContentCatalogNotifierTest, ADamagedMarketChunkEndsTheStartAsAWholeLoadWould) {
    const auto breakChecksum = [](QByteArray& text) {
        text.replace("Brand ", "Brend ");
    };
    const auto addBrokenLink = [](Json& chunk) {
        chunk = content_test::bundle(
            {{"marketProducts", chunk["items"]["marketProducts"]},
             {"drugs", Json::array({content_test::drug("d_m", "See [X](drug:d_none).")})}},
            "ma");
    };
    struct Row {
        const char* name;
        bool manifestNamesMarket;
        std::function<void(QByteArray&)> stored; // the stored text, after the download
        std::function<void(Json&)> published;    // the chunk, before it is published
        std::string dosing;                      // of the whole catalog
        std::string market;
        std::optional<ContentSyncErrorCode> code;
        std::string errorPart;
        bool forcedSync;
        bool marketDamaged = false; // the whole load says the installed catalogue is left out
        bool damagedAfter = false;  // so does the state after the start's sync
    };
    const Row rows[] = {
        // Not the other chunk's products as if they were the whole catalogue: none of it.
        {"an installed chunk that fails its checksum leaves the catalogue out",
         false,
         breakChecksum,
         {},
         "500 mg (v1)",
         "",
         std::nullopt,
         "",
         false,
         true,
         true},
        {"a chunk the manifest names that fails its checksum fails the cache",
         true,
         breakChecksum,
         {},
         "",
         "",
         ContentSyncErrorCode::cacheError,
         "Invalid cached content: ContentBundleParseException: Content chunk "
         "\"medical_content_market_products_1\" failed its cached checksum verification.",
         true,
         false,
         true},
        {"a chunk that links to an unknown drug fails the link check of the cache",
         false,
         {},
         addBrokenLink,
         "",
         "",
         ContentSyncErrorCode::cacheError,
         "d_none",
         true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        World w;
        cachedWithMarket(w, 1, row.manifestNamesMarket, row.published);
        if (row.stored) {
            editStoredChunk(w, marketKey, row.stored);
        }
        // What a load of the whole cache gives.
        const ContentSyncResult whole = w.fromCache();
        EXPECT_EQ(drugDosing(whole.catalog()), row.dosing);
        EXPECT_EQ(marketIds(whole.catalog()), row.market);
        EXPECT_EQ(whole.status().errorCode(), row.code);
        EXPECT_NE(str(whole.status().lastError()).find(row.errorPart), std::string::npos)
            << str(whole.status().lastError());
        EXPECT_EQ(whole.status().optionalContentDamage().has_value(), row.marketDamaged);

        App app(w);
        app.started();
        ASSERT_GE(app.published.size(), 2);
        EXPECT_EQ(app.published[0].dosing, "500 mg (v1)");
        EXPECT_TRUE(app.published[0].marketPending);
        // The second step is the whole load's catalog and state.
        EXPECT_EQ(app.published[1].dosing, row.dosing);
        EXPECT_EQ(app.published[1].market, row.market);
        EXPECT_FALSE(app.published[1].marketPending);
        // A cache error forces the background sync although no check is due.
        EXPECT_EQ(!w.backend.requests().isEmpty(), row.forcedSync) << w.requests();
        if (!row.forcedSync) {
            EXPECT_EQ(app.status().errorCode(), row.code);
            EXPECT_EQ(app.published.size(), 2);
        }
        // The start reports the damage (the market pages and card read it from the state); the
        // sync that a cache error forces restores the required content, not the catalogue.
        EXPECT_EQ(app.status().optionalContentDamage().has_value(), row.damagedAfter)
            << str(app.status().optionalContentDamage());
    }
}

// A sync whose content arrived whole but could not be stored (a read-only disk): the failure is
// reported with its own code, the content in use stays what it was, and no new content is
// announced, whether a background sync, a user refresh or the first download met it.
TEST_F(ContentCatalogNotifierTest, AFailedCommitIsReportedAndAnnouncesNothing) {
    enum class Kind { background, refresh, firstDownload };
    struct Row {
        const char* name;
        Kind kind;
    };
    const Row rows[] = {{"background sync", Kind::background},
                        {"user refresh", Kind::refresh},
                        {"first download", Kind::firstDownload}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        World w;
        if (row.kind == Kind::firstDownload) {
            publishTagged(w, "v2");
        } else {
            cachedTagged(w, "v1", row.kind == Kind::background ? 8 : 1);
            publishTagged(w, "v2");
        }
        auto faults = std::make_shared<cache_test::WriteFaults>();
        faults->failEveryWrite = true;
        const QString root = w.folder.root();
        w.service.cacheFiles = [root, faults] {
            return std::make_shared<cache_test::FaultyAppFiles>(makeLocalAppFiles(root), faults);
        };
        i18n::setRemoteLocalizationOverlay(nullptr);
        App app(w);
        ContentCatalogNotifier& n = app.started();
        if (row.kind == Kind::refresh) {
            waitFor(n.refreshNow(), 60000);
            app.settle();
        }
        EXPECT_EQ(app.status().errorCode(), ContentSyncErrorCode::storeFailed);
        EXPECT_TRUE(app.status().lastError().value_or(QString()).startsWith(
            QStringLiteral("Content could not be stored: ")))
            << str(app.status().lastError());
        EXPECT_FALSE(app.flag());
        EXPECT_EQ(app.flagRaised, 0);
        if (row.kind == Kind::firstDownload) {
            EXPECT_EQ(app.dosing(), "");
            EXPECT_FALSE(app.status().contentVersion().has_value());
            EXPECT_FALSE(app.status().hasCache());
        } else {
            EXPECT_EQ(app.dosing(), "500 mg (v1)");
            EXPECT_EQ(app.status().contentVersion(), QStringLiteral("v1"));
            EXPECT_TRUE(app.status().hasCache());
            // The cache still holds v1: the next start shows it.
            EXPECT_EQ(drugDosing(w.fromCache().catalog()), "500 mg (v1)");
        }
    }
}

// A start over a cache that cannot be read (a damaged chunk; the chunk folder replaced by a
// link out of the data folder), without a back end to reach: the sync card shows no version
// (no downloaded content is in use), not the version the damaged cache stored, and the state
// names the cache beside the unreachable server.
TEST_F(ContentCatalogNotifierTest, AStartOverADamagedCacheShowsNoStoredVersion) {
    struct Row {
        const char* name;
        bool link;
        std::string fault;
    };
    const Row rows[] = {
        {"a damaged chunk", false, "Invalid cached content: FormatException: "},
        {"the chunk folder a link out of the data folder", true,
         "Invalid cached content: ContentBundleParseException: The cached content index cannot "
         "be read."},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        World w;
        cachedTagged(w, "v1", 1);
        const QString folder = w.folder.root() + QStringLiteral("/content_chunks");
        if (row.link) {
            const QString outside = w.folder.dir().filePath(QStringLiteral("outside"));
            ASSERT_TRUE(QDir().rename(folder, outside));
            ASSERT_TRUE(QFile::link(outside, folder));
        } else {
            for (const QString& name : w.folder.chunkFiles()) {
                if (name.startsWith(drugsKey)) {
                    QFile file(folder + u'/' + name);
                    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
                    file.write("{\"broken\":");
                }
            }
        }
        w.server.close();
        App app(w);
        app.started();
        EXPECT_EQ(app.dosing(), "");
        EXPECT_FALSE(app.status().hasCache());
        EXPECT_EQ(app.status().errorCode(), ContentSyncErrorCode::fetchFailed);
        EXPECT_EQ(str(app.status().cacheFault()).substr(0, row.fault.size()), row.fault);
        EXPECT_FALSE(app.status().contentVersion().has_value())
            << str(app.status().contentVersion());
        EXPECT_FALSE(app.status().lastUpdatedAt().has_value());
        EXPECT_TRUE(app.status().downloadFailedWithoutContent());
        for (const Seen& seen : app.published) {
            EXPECT_FALSE(seen.version.has_value()) << str(seen.version);
        }
    }
}

namespace {

// Starts the application (over an empty cache) and waits until the loading screen gives way:
// it keeps its 30 s, whole, and then opens on the built-in content, no failure shown, while the
// first download goes on (so the wait's own bound ended it, not the download: the old way
// waited for the download's requests, 90 s and more behind a trickle, and ended it with a
// failure). The time that took.
qint64 openedBehindTheDownload(App& app) {
    const qint64 boundMs = ContentSyncService::firstDownloadWait.count();
    QElapsedTimer elapsed;
    elapsed.start();
    ContentCatalogNotifier& n = app.notifier();
    EXPECT_TRUE(waitUntil([&] { return !n.state().loading; }, int(5 * boundMs)));
    const qint64 took = elapsed.elapsed();
    EXPECT_GE(took, boundMs - 1000);
    EXPECT_LE(took, 5 * boundMs); // a catch for a catastrophe only: a loaded machine adds seconds
    EXPECT_TRUE(n.state().hasValue());
    EXPECT_TRUE(!n.state().hasValue() || (*n.state().value)->drugs().isEmpty());
    EXPECT_FALSE(app.status().errorCode().has_value());
    EXPECT_TRUE(app.container.get(firstDownloadRunningProvider).value());
    return took;
}

} // namespace

// A server that answers one byte a second: the loading screen of the first start gives way
// after its 30 s, on the built-in content, and the download goes on behind it (its requests
// make progress, so none of them is cut), the sync card telling so.
TEST_F(ContentCatalogNotifierTest, ATricklingServerHoldsTheLoadingScreenOnlyForItsBound) {
    World w;
    publishTagged(w, "v1");
    w.backend.scriptFaults(
        {TestFault::trickles, TestFault::trickles, TestFault::trickles, TestFault::trickles});
    App app(w);
    openedBehindTheDownload(app);
    EXPECT_EQ(w.backend.requests().size(), 1); // the first request still trickles
}

namespace {

// Publishes generated drug content of about `megabytes` MB of chunk text in four required
// chunks and its manifest; the number of drugs.
int publishGenerated(World& w, double megabytes) {
    generated_content::Size size;
    // The default 2,000 drugs make about 22 MB of chunk text.
    size.drugs = int(2000 * megabytes / 22.3);
    size.products = 0;
    size.productChunks = 0;
    QStringList keys;
    for (const auto& [key, bytes] : generated_content::chunks(size)) {
        w.backend.publishChunk(key, json_reader::parse(bytes));
        keys.append(key);
    }
    w.backend.publishManifest(QStringLiteral("generated-1"), keys);
    return size.drugs;
}

qsizetype drugCount(App& app) {
    const auto& value = app.container.get(contentCatalogProvider).state().value;
    return value && *value ? (*value)->drugs().size() : 0;
}

} // namespace

// The first start over a slow link (400 KB/s, about 19 MB of content: 50 s): the loading screen
// keeps its 30 s and gives way to the built-in content, and the download goes on while its
// bytes keep coming. The content is installed once it is complete and verified, as the first
// download's content always is: published, cached, no new-content question, no background
// sync after it.
TEST_F(ContentCatalogNotifierTest, AFirstDownloadOverASlowLinkGoesOnAfterTheLoadingScreen) {
    World w;
    const int drugs = publishGenerated(w, 19);
    w.backend.pace(400 * 1000);
    App app(w);
    QElapsedTimer elapsed;
    elapsed.start();
    const qint64 opened = openedBehindTheDownload(app);

    ASSERT_TRUE(waitUntil([&] { return drugCount(app) == drugs; }, 180000))
        << "drugs " << drugCount(app) << " after " << elapsed.elapsed()
        << " ms: " << str(app.status().lastError());
    const qint64 installed = elapsed.elapsed();
    RecordProperty("openedMs", std::to_string(opened));
    RecordProperty("installedMs", std::to_string(installed));
    std::printf("slow link: the home screen after %lld ms, the content after %lld ms\n",
                static_cast<long long>(opened), static_cast<long long>(installed));
    EXPECT_GE(installed, 40000); // the link's pace held
    app.settle();
    EXPECT_FALSE(app.container.get(firstDownloadRunningProvider).value());
    EXPECT_FALSE(app.status().errorCode().has_value()) << str(app.status().lastError());
    EXPECT_EQ(app.status().contentVersion(), QStringLiteral("generated-1"));
    EXPECT_TRUE(app.status().hasCache());
    EXPECT_FALSE(app.flag());
    EXPECT_EQ(app.flagRaised, 0);
    // The manifest and each chunk once, one chunk a request: nothing failed, nothing followed.
    QStringList keys;
    for (int c = 1; c <= generated_content::drugChunks; ++c) {
        keys.append(QStringLiteral("medical_content_drugs_%1").arg(c));
    }
    EXPECT_EQ(w.requests(),
              (QStringList{manifestRequest(), chunkRequest(keys)}.join(u'\n')).toStdString());
    EXPECT_EQ(w.fromCache().catalog().drugs().size(), drugs);
}

// A server slow to its first byte (every answer's head after 6 s, as a loaded PocketBase was
// seen to answer): no request of the first download gives up on it, and its content arrives in
// the same session without the user, by the start itself or just after it.
TEST_F(ContentCatalogNotifierTest, AServerSlowToAnswerStillGivesTheFirstDownload) {
    World w;
    publishTagged(w, "v1");
    w.backend.pace(0, 6000);
    App app(w);
    ContentCatalogNotifier& n = app.notifier();
    ASSERT_TRUE(waitUntil([&] { return !n.state().loading; }, 90000));
    ASSERT_TRUE(waitUntil([&] { return app.dosing() == "500 mg (v1)"; }, 120000))
        << str(app.status().lastError());
    app.settle();
    EXPECT_FALSE(app.status().errorCode().has_value());
    EXPECT_EQ(app.status().contentVersion(), QStringLiteral("v1"));
    EXPECT_EQ(
        w.requests(),
        (QStringList{manifestRequest(), chunkRequest(requiredKeys)}.join(u'\n')).toStdString());
    for (const Seen& seen : app.published) {
        EXPECT_TRUE(seen.dosing.empty() || seen.dosing == "500 mg (v1)") << seen.dosing;
    }
}

// While no content is installed, a failed first download is tried again in the same session
// after pauses of 2, 4, 8 ... minutes (by the clock, at most 30 minutes), the sync state
// naming the next try as the next check, until one brings the content; then no try follows.
TEST_F(ContentCatalogNotifierTest, AFailedFirstDownloadIsTriedAgainAfterGrowingPauses) {
    using Notifier = ContentCatalogNotifier;
    const QList<qint64> minutes{2, 4, 8, 16, 30, 30};
    for (int attempt = 1; attempt <= minutes.size(); ++attempt) {
        EXPECT_EQ(Notifier::firstDownloadRetryPauseBefore(attempt).count(),
                  minutes.at(attempt - 1) * 60000)
            << attempt;
    }

    World w;
    w.publish("v1");
    // The first download and the first two tries fail, each with its two attempts.
    w.backend.scriptFaults(QList<std::optional<TestFault>>(6, TestFault::serverError500));
    const std::shared_ptr<FixedClock> clock = w.folder.clock();
    App app(w);
    app.started();
    EXPECT_EQ(app.dosing(), "");
    EXPECT_EQ(app.status().errorCode(), ContentSyncErrorCode::fetchFailed);
    EXPECT_EQ(clock->requestedCalls(), QList<int>{2 * 60000});
    EXPECT_EQ(app.status().nextCheckAt(), clock->now().addSecs(2 * 60));
    EXPECT_EQ(w.backend.requests().size(), 2);

    const auto advance = [&](qint64 ms) {
        clock->advanceMs(ms);
        waitForPostedEvents();
        app.settle();
    };
    advance(2 * 60000 - 1);
    EXPECT_EQ(w.backend.requests().size(), 2); // not before its time
    advance(1);
    EXPECT_EQ(w.backend.requests().size(), 4);
    EXPECT_EQ(app.status().errorCode(), ContentSyncErrorCode::fetchFailed);
    EXPECT_EQ(clock->requestedCalls(), (QList<int>{2 * 60000, 4 * 60000}));
    EXPECT_EQ(app.status().nextCheckAt(), clock->now().addSecs(4 * 60));
    advance(4 * 60000);
    EXPECT_EQ(w.backend.requests().size(), 6);
    // The server answers again: the third try brings the content, and none follows.
    advance(8 * 60000);
    EXPECT_EQ(app.dosing(), "500 mg (v1)");
    EXPECT_FALSE(app.status().errorCode().has_value());
    EXPECT_EQ(app.status().nextCheckAt(), clock->now().addDays(7));
    EXPECT_FALSE(app.flag());
    EXPECT_EQ(clock->pendingCalls(), 0);
    EXPECT_FALSE(app.container.get(firstDownloadRunningProvider).value());
    const qsizetype afterContent = w.backend.requests().size();
    advance(60 * 60000);
    EXPECT_EQ(w.backend.requests().size(), afterContent);
}

// A user refresh that brings the content during a pause ends the tries: the planned one finds
// the content installed and asks the back end nothing.
TEST_F(ContentCatalogNotifierTest, ContentInstalledDuringAPauseEndsTheTries) {
    World w;
    w.publish("v1");
    w.backend.scriptFaults({TestFault::serverError500, TestFault::serverError500});
    const std::shared_ptr<FixedClock> clock = w.folder.clock();
    App app(w);
    ContentCatalogNotifier& n = app.started();
    EXPECT_EQ(app.status().errorCode(), ContentSyncErrorCode::fetchFailed);
    EXPECT_EQ(clock->pendingCalls(), 1);
    waitFor(n.refreshNow(), 60000);
    EXPECT_EQ(app.dosing(), "500 mg (v1)");
    const qsizetype afterRefresh = w.backend.requests().size();
    clock->advanceMs(2 * 60000);
    waitForPostedEvents();
    app.settle();
    EXPECT_EQ(w.backend.requests().size(), afterRefresh);
    EXPECT_EQ(clock->pendingCalls(), 0);
    EXPECT_EQ(app.dosing(), "500 mg (v1)");
    EXPECT_FALSE(app.status().errorCode().has_value());
}

// Every sync has its overall deadline: against a server that trickles every answer, a sync
// fails as unreachable once the deadline has passed, however long each request may take.
TEST_F(ContentCatalogNotifierTest, ATricklingServerEndsASyncAtItsDeadline) {
    World w;
    cachedTagged(w, "v1", 8);
    w.service.requestTimeout = 20s;
    w.service.payloadTimeout = 20s;
    w.service.operationDeadline = 3s;
    w.backend.scriptFaults(
        {TestFault::trickles, TestFault::trickles, TestFault::trickles, TestFault::trickles});
    QElapsedTimer elapsed;
    elapsed.start();
    const ContentSyncResult result = w.sync(true);
    // Each request alone may take 20 s, and the deadline ends the sync after 3 s; the bound is
    // a catch for a catastrophe only, five times the deadline.
    EXPECT_LE(elapsed.elapsed(), 5 * 3000);
    EXPECT_EQ(result.status().errorCode(), ContentSyncErrorCode::fetchFailed);
    EXPECT_EQ(drugDosing(result.catalog()), "500 mg (v1)");
}

// What changes cut short at an earlier run left in the chunk folder (the chunks and manifest of
// a killed commit, a market chunk of a killed update, a write the process did not finish) is
// removed by the next start once it has settled: after every catalog of the start is out and
// its sync has ended. The content in use, the installed catalogue and names of no cache form
// stay, and the next start loads them whole.
TEST_F(ContentCatalogNotifierTest, AStartRemovesWhatACutChangeLeftBehindOnceItHasSettled) {
    for (const int daysSinceCheck : {1, 8}) {
        SCOPED_TRACE(daysSinceCheck == 1 ? "no check due" : "a background sync follows");
        World w;
        cachedWithMarket(w, daysSinceCheck);
        publishTagged(w, "v2");
        w.backend.clearRequests();
        const QString folder = w.folder.root() + QStringLiteral("/content_chunks/");
        const QStringList kept = w.folder.chunkFiles();
        const QString other = QString(64, u'e');
        const QStringList leftovers = {
            drugsKey + u'.' + other + QStringLiteral(".json"),
            QStringLiteral("manifest.") + other + QStringLiteral(".json"),
            marketKey2 + u'.' + other + QStringLiteral(".json"),
            drugsKey + u'.' + other + QStringLiteral(".json.Ab3dE9"),
        };
        for (const QString& name : leftovers) {
            ASSERT_TRUE(w.folder.dir().writeFile(QStringLiteral("data/content_chunks/") + name,
                                                 QByteArray(4096, 'x')));
        }
        ASSERT_TRUE(
            w.folder.dir().writeFile(QStringLiteral("data/content_chunks/notes.txt"), "mine"));

        App app(w);
        ContentCatalogNotifier& n = app.notifier();
        // Every catalog of the start comes out before the removal begins.
        int publishedWithoutLeftovers = 0;
        QObject::connect(&n, &StateHolderBase::changed, [&] {
            // The market chunk of the killed update: only the removal takes it away (a commit of
            // the background sync prunes the other leftovers itself).
            if (!n.state().loading && !QFile::exists(folder + leftovers.at(2))) {
                ++publishedWithoutLeftovers;
            }
        });
        app.started();
        EXPECT_EQ(publishedWithoutLeftovers, 0);
        EXPECT_GE(app.published.size(), daysSinceCheck == 8 ? 3 : 2);
        QStringList expected = kept;
        expected.append(QStringLiteral("notes.txt"));
        expected.sort();
        if (daysSinceCheck == 8) {
            // The background sync brought v2: its chunks replaced those of v1.
            EXPECT_EQ(app.dosing(), "500 mg (v2)");
            EXPECT_EQ(w.folder.chunkFiles().size(), expected.size());
        } else {
            EXPECT_EQ(w.folder.chunkFiles(), expected);
        }
        for (const QString& name : leftovers) {
            EXPECT_FALSE(QFile::exists(folder + name)) << name.toStdString();
        }
        EXPECT_EQ(marketIds(w.fromCache().catalog()), allMarketIds);
        EXPECT_FALSE(w.fromCache().status().optionalContentDamage().has_value());
    }
}

// A market catalogue downloaded while a slow first download runs behind the home screen (each
// answer's head after 20 s: the download outlasts the loading screen's 30 s): the catalogue's
// rebuild takes the running download over instead of queueing another, so the content is
// shown when it ends, with the catalogue, and the sync card names its version. Nothing is
// fetched twice.
TEST_F(ContentCatalogNotifierTest, AMarketDownloadDuringASlowFirstDownloadShowsItsContent) {
    World w;
    publishTagged(w, "v1");
    w.publishMarket(QStringLiteral("m1"),
                    {{marketKey, marketChunk("ma", 3)}, {marketKey2, marketChunk("mb", 3)}});
    w.backend.pace(0, 20000);
    App app(w);
    ContentCatalogNotifier& n = app.notifier();
    ASSERT_TRUE(waitUntil([&] { return !n.state().loading; }, 90000));
    EXPECT_EQ(app.dosing(), "");
    ASSERT_TRUE(app.container.get(firstDownloadRunningProvider).value());

    w.backend.pace(0); // the chunks' answer, asked for already, keeps its delay
    const OptionalContentResult market = waitFor(app.container.get(marketProductsDownloadProvider)
                                                     .download(ContentSyncService::PhaseCallback()),
                                                 60000);
    ASSERT_TRUE(market.success()) << str(market.message());
    ASSERT_TRUE(waitUntil([&] { return app.dosing() == "500 mg (v1)"; }, 90000))
        << str(app.status().lastError());
    app.settle();
    EXPECT_EQ(app.dosing(), "500 mg (v1)");
    EXPECT_EQ(marketIds(**n.state().value), allMarketIds);
    EXPECT_FALSE(n.state().loading);
    EXPECT_EQ(app.status().contentVersion(), QStringLiteral("v1"));
    EXPECT_FALSE(app.status().errorCode().has_value()) << str(app.status().lastError());
    EXPECT_TRUE(app.status().hasCache());
    EXPECT_EQ(app.status().nextCheckAt(), w.now().addDays(7));
    EXPECT_FALSE(app.container.get(firstDownloadRunningProvider).value());
    EXPECT_FALSE(app.flag());
    qsizetype manifests = 0;
    for (const TestHttpRequest& request : w.backend.requests()) {
        manifests += describe(request) == manifestRequest() ? 1 : 0;
    }
    EXPECT_EQ(manifests, 1) << w.requests();
    EXPECT_EQ(w.fromCache().catalog().drugs().size(), drugCount(app));
}

// The user's Try Again (and Check Now) while no content is in use takes the first download's
// path and limits: against a server that answers each head after 6 s (a background sync gives
// up after 2 s a request, 6 s in all) the user's try brings the content, and the try planned
// after the failed start is not made.
TEST_F(ContentCatalogNotifierTest, TryAgainWithoutContentRunsTheFirstDownload) {
    World w;
    w.publish("v1");
    w.backend.scriptFaults({TestFault::serverError500, TestFault::serverError500});
    const std::shared_ptr<FixedClock> clock = w.folder.clock();
    App app(w);
    ContentCatalogNotifier& n = app.started();
    ASSERT_EQ(app.status().errorCode(), ContentSyncErrorCode::fetchFailed);
    ASSERT_EQ(clock->pendingCalls(), 1);

    w.backend.pace(0, 6000);
    QElapsedTimer elapsed;
    elapsed.start();
    waitFor(n.refreshNow(), 90000);
    EXPECT_GE(elapsed.elapsed(), 12000); // two heads of 6 s each
    EXPECT_EQ(app.dosing(), "500 mg (v1)");
    EXPECT_FALSE(n.state().loading);
    EXPECT_FALSE(app.status().errorCode().has_value()) << str(app.status().lastError());
    EXPECT_EQ(app.status().contentVersion(), QStringLiteral("v1"));
    EXPECT_EQ(app.status().nextCheckAt(), clock->now().addDays(7));
    EXPECT_FALSE(app.container.get(firstDownloadRunningProvider).value());
    const qsizetype afterTry = w.backend.requests().size();
    // The failed start's two attempts, then the user's try.
    EXPECT_EQ(w.requests(), (QStringList{manifestRequest(), manifestRequest(), manifestRequest(),
                                         chunkRequest(requiredKeys)}
                                 .join(u'\n'))
                                .toStdString());
    clock->advanceMs(60 * 60000);
    waitForPostedEvents();
    app.settle();
    EXPECT_EQ(w.backend.requests().size(), afterTry);
    EXPECT_EQ(clock->pendingCalls(), 0);
}

// A required cache that cannot be read, met by a sync that fails: tried again in the same
// session with the pauses of a start without content, the sync card's next check naming the
// try (not a week on); the try brings the content. Check Now meanwhile takes the same path.
TEST_F(ContentCatalogNotifierTest, AnUnreadableCacheIsTriedAgainAsAStartWithoutContent) {
    for (const bool userTries : {false, true}) {
        SCOPED_TRACE(userTries ? "Check Now" : "the planned try");
        World w;
        cachedTagged(w, "v1", 1);
        editStoredChunk(w, drugsKey, [](QByteArray& text) { text = "{\"broken\":"; });
        w.backend.scriptFaults({TestFault::serverError500, TestFault::serverError500});
        const std::shared_ptr<FixedClock> clock = w.folder.clock();
        App app(w);
        ContentCatalogNotifier& n = app.started();
        EXPECT_EQ(app.dosing(), "");
        EXPECT_FALSE(app.status().hasCache());
        EXPECT_EQ(app.status().errorCode(), ContentSyncErrorCode::fetchFailed);
        EXPECT_EQ(clock->requestedCalls(), QList<int>{2 * 60000});
        EXPECT_EQ(app.status().nextCheckAt(), clock->now().addSecs(2 * 60));
        if (userTries) {
            w.backend.pace(0, 3000); // over a background sync's 2 s a request
            waitFor(n.refreshNow(), 90000);
        } else {
            clock->advanceMs(2 * 60000);
            waitForPostedEvents();
            app.settle();
        }
        EXPECT_EQ(app.dosing(), "500 mg (v1)");
        EXPECT_TRUE(app.status().hasCache());
        EXPECT_FALSE(app.status().errorCode().has_value()) << str(app.status().lastError());
        EXPECT_EQ(app.status().nextCheckAt(), clock->now().addDays(7));
        const qsizetype afterContent = w.backend.requests().size();
        clock->advanceMs(60 * 60000);
        waitForPostedEvents();
        app.settle();
        EXPECT_EQ(w.backend.requests().size(), afterContent); // no try follows
        EXPECT_EQ(clock->pendingCalls(), 0);
    }
}

// A start over a snapshot pointer that names no snapshot, in the forms a preference file can
// hold it (the last check a day old, so no sync is due by the week), meets it as it meets an
// unreadable cache: the state names the cache's fault beside the server's failure, shows no
// stored version, and plans the next try in 2 minutes, not 6 days on; the try brings the content
// and a pointer that names it. A first start (nothing stored, or only the check of a first
// download that failed) names no fault, and is tried again the same way.
TEST_F(ContentCatalogNotifierTest, APointerThatNamesNoSnapshotIsNamedAndTriedAgain) {
    struct Row {
        const char* name;
        // Done to v1 cached a day before the start; none: nothing is stored.
        std::function<void(World&)> damage;
        const char* fault; // a part of the cache's fault named; none: no fault
    };
    const auto pointerLine = [](std::optional<QByteArray> raw) {
        return [raw](World& w) {
            ASSERT_TRUE(cache_test::putRawPreferenceLine(
                w.folder, content_cache_store::manifestPointerKey, raw));
        };
    };
    const char* names = "snapshot pointer names no snapshot";
    const Row rows[] = {
        {"a tagged path", pointerLine("s:../../etc/passwd"), names},
        {"an untagged path", pointerLine("../../etc/passwd"), names},
        {"an id without its text tag", pointerLine("5f0c" + QByteArray(60, 'a')), names},
        {"empty", pointerLine(""), names},
        {"a blank text", pointerLine("\"s:  \""), names},
        {"a flag", pointerLine("b:false"), names},
        {"removed", pointerLine(std::nullopt), "snapshot pointer is missing"},
        {"the right id, its snapshot's manifest gone",
         [](World& w) {
             for (const QString& name : w.folder.chunkFiles()) {
                 if (name.startsWith(QStringLiteral("manifest."))) {
                     ASSERT_TRUE(QFile::remove(w.folder.root() +
                                               QStringLiteral("/content_chunks/") + name));
                 }
             }
         },
         "index cannot be read"},
        {"nothing stored: a first start", nullptr, nullptr},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        World w;
        if (row.damage) {
            cachedTagged(w, "v1", 1);
            row.damage(w);
            if (HasFatalFailure()) {
                continue;
            }
        } else {
            publishTagged(w, "v1");
            w.folder.clock()->setNow(w.t0().addDays(1));
        }
        w.backend.scriptFaults({TestFault::serverError500, TestFault::serverError500});
        const std::shared_ptr<FixedClock> clock = w.folder.clock();
        App app(w);
        app.started();
        EXPECT_EQ(app.dosing(), "");
        EXPECT_FALSE(app.status().hasCache());
        EXPECT_EQ(app.status().errorCode(), ContentSyncErrorCode::fetchFailed);
        EXPECT_EQ(app.status().cacheFault().has_value(), row.fault != nullptr)
            << str(app.status().cacheFault());
        if (row.fault) {
            EXPECT_NE(str(app.status().cacheFault()).find(row.fault), std::string::npos)
                << str(app.status().cacheFault());
        }
        EXPECT_FALSE(app.status().contentVersion().has_value());
        EXPECT_EQ(clock->requestedCalls(), QList<int>{2 * 60000});
        EXPECT_EQ(app.status().nextCheckAt(), clock->now().addSecs(2 * 60));

        clock->advanceMs(2 * 60000);
        waitForPostedEvents();
        app.settle();
        EXPECT_EQ(app.dosing(), "500 mg (v1)");
        EXPECT_TRUE(app.status().hasCache());
        EXPECT_FALSE(app.status().errorCode().has_value()) << str(app.status().lastError());
        EXPECT_FALSE(app.status().cacheFault().has_value());
        const ContentCacheStore store = w.service.cacheStore(w.folder.reopenPreferences());
        EXPECT_TRUE(store.hasChunkSnapshot());
        EXPECT_EQ(waitFor(store.snapshotPointerFault()), std::nullopt);
    }
}

} // namespace system_content_catalog_notifier_test
