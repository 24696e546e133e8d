// The catalog state holder against the scriptable back end, a real cache folder and preference
// file, on an injected clock: what each start publishes, which requests it makes, and how the
// background syncs and the user's refreshes meet.

#include "system/content_sync_test_support.h"

#include "core/data/l10n/i18n.h"
#include "core/data/l10n/text_tree_json.h"
#include "system/providers/content_catalog_provider.h"
#include "system/providers/language_provider.h"

#include <QFile>

#include <gtest/gtest.h>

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
                    status().contentVersion(), world.backend.requests().size()});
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
    int done = 0;
    auto refresh = [](ContentCatalogNotifier* notifier, int* count) -> QCoro::Task<> {
        co_await notifier->refreshNow();
        ++*count;
    };
    refresh(&n, &done);
    refresh(&n, &done);
    ASSERT_TRUE(waitUntil([&] { return done >= 1; }, 60000));
    if (done == 1) {
        EXPECT_TRUE(n.isUserRefreshing()); // the second still runs
    }
    ASSERT_TRUE(waitUntil([&] { return done == 2; }, 60000));
    EXPECT_FALSE(n.isUserRefreshing());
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
