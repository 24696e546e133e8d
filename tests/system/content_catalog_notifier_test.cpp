// The catalog state holder against the scriptable back end, a real cache folder and preference
// file, on an injected clock: what each start publishes, which requests it makes, and how the
// background syncs and the user's refreshes meet.

#include "system/content_sync_test_support.h"

#include "core/data/l10n/i18n.h"
#include "core/data/l10n/text_tree_json.h"
#include "system/providers/content_catalog_provider.h"
#include "system/providers/language_provider.h"
#include "system/providers/market_products_provider.h"

#include <QElapsedTimer>
#include <QFile>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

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
    // v3 appears on the server once the first refresh has fetched v2's chunks (the collection
    // counts the two requests of the earlier sync too).
    w.backend.afterRequest(4, [](TestPocketBaseCollection& backend) {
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
    // The first applied its result (v2) after its two requests and before the second's first.
    EXPECT_EQ(app.published[1].dosing, "500 mg (v2)");
    EXPECT_EQ(app.published[1].requests, 2);
    EXPECT_EQ(app.published[1].overlay, "dosing v2");
    EXPECT_EQ(app.published[2].dosing, "500 mg (v3)");
    EXPECT_EQ(app.published[2].requests, 4);
    EXPECT_EQ(app.published[2].overlay, "dosing v3");
    EXPECT_EQ(app.status().contentVersion(), QStringLiteral("v3"));
    // A refresh that found new content does not leave the flag set.
    EXPECT_FALSE(app.flag());
    EXPECT_FALSE(n.isUserRefreshing());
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

// Rewrites the stored text of the chunk whose file name begins with `key.`.
void editStoredChunk(World& w, const QString& key, const std::function<void(QByteArray&)>& edit) {
    bool found = false;
    for (const QString& name : w.folder.chunkFiles()) {
        if (name.startsWith(key + u'.')) {
            QFile file(w.folder.root() + QStringLiteral("/content_chunks/") + name);
            ASSERT_TRUE(file.open(QIODevice::ReadWrite));
            QByteArray text = file.readAll();
            edit(text);
            file.resize(0);
            file.seek(0);
            file.write(text);
            found = true;
        }
    }
    ASSERT_TRUE(found) << key.toStdString();
}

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
    };
    const Row rows[] = {
        {"an installed chunk that fails its checksum is left out",
         false,
         breakChecksum,
         {},
         "500 mg (v1)",
         "mp_mb_0 mp_mb_1 mp_mb_2",
         std::nullopt,
         "",
         false},
        {"a chunk the manifest names that fails its checksum fails the cache",
         true,
         breakChecksum,
         {},
         "",
         "",
         ContentSyncErrorCode::cacheError,
         "Invalid cached content: ContentBundleParseException: Content chunk "
         "\"medical_content_market_products_1\" failed its cached checksum verification.",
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

// A start over a cache that cannot be read, without a back end to reach: the sync card shows
// no version (no downloaded content is in use), not the version the damaged cache stored.
TEST_F(ContentCatalogNotifierTest, AStartOverADamagedCacheShowsNoStoredVersion) {
    World w;
    cachedTagged(w, "v1", 1);
    for (const QString& name : w.folder.chunkFiles()) {
        if (name.startsWith(drugsKey)) {
            QFile file(w.folder.root() + QStringLiteral("/content_chunks/") + name);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write("{\"broken\":");
        }
    }
    w.server.close();
    App app(w);
    app.started();
    EXPECT_EQ(app.dosing(), "");
    EXPECT_FALSE(app.status().hasCache());
    EXPECT_EQ(app.status().errorCode(), ContentSyncErrorCode::fetchFailed);
    EXPECT_FALSE(app.status().contentVersion().has_value()) << str(app.status().contentVersion());
    EXPECT_FALSE(app.status().lastUpdatedAt().has_value());
    EXPECT_TRUE(app.status().downloadFailedWithoutContent());
    for (const Seen& seen : app.published) {
        EXPECT_FALSE(seen.version.has_value()) << str(seen.version);
    }
}

// A server that answers one byte a second: the first start's blocking download gives up
// within the 30 s the first start allows, and the application opens on the built-in content
// with the unreachable result.
TEST_F(ContentCatalogNotifierTest, ATricklingServerEndsTheFirstDownloadWithinItsDeadline) {
    World w;
    publishTagged(w, "v1");
    w.backend.scriptFaults(
        {TestFault::trickles, TestFault::trickles, TestFault::trickles, TestFault::trickles});
    App app(w);
    QElapsedTimer elapsed;
    elapsed.start();
    ContentCatalogNotifier& n = app.notifier();
    ASSERT_TRUE(waitUntil([&] { return !n.state().loading; }, 90000));
    const qint64 took = elapsed.elapsed();
    // The old way took 90 s and more; a loaded machine adds some seconds.
    EXPECT_LE(took, 30000 + 15000);
    EXPECT_GE(took, 20000); // the server was given the time
    ASSERT_TRUE(n.state().hasValue());
    EXPECT_TRUE((*n.state().value)->drugs().isEmpty());
    EXPECT_EQ(app.status().errorCode(), ContentSyncErrorCode::fetchFailed);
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
    EXPECT_LE(elapsed.elapsed(), 3000 + 12000); // each request alone may take 60 s
    EXPECT_EQ(result.status().errorCode(), ContentSyncErrorCode::fetchFailed);
    EXPECT_EQ(drugDosing(result.catalog()), "500 mg (v1)");
}
