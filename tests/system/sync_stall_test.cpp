// The interface thread keeps turning while the network work runs on large generated content:
// a 10 ms ticker on it records the longest time between two of its turns during a first
// download, a background sync that replaces one chunk, the market catalogue's download, and an
// opening of the settings with a catalogue of 19 MB installed (the market card's first read of
// the stored state, which reads and checks every installed chunk, and its update check).
// The test server answers on a thread of its own, so that its serving is not counted as a
// stall of the client.

#include "core/services/json_reader.h"
#include "support/generated_content.h"
#include "support/stall_ticker.h"
#include "system/content_sync_test_support.h"
#include "system/providers/content_catalog_provider.h"
#include "system/providers/market_products_provider.h"

#include <QFileInfo>
#include <QThread>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <limits>
#include <memory>
#include <string>

namespace system_sync_stall_test {

namespace {

using namespace sync_test;

QCoro::Task<PreferenceStorePtr> ready(PreferenceStorePtr store) {
    co_return store;
}

// The test back end on a thread of its own event loop.
class ServerThread {
public:
    ServerThread() {
        m_anchor.moveToThread(&m_thread);
        m_thread.start();
        onServer([this] {
            m_server = std::make_unique<TestHttpsServer>();
            m_backend = std::make_unique<TestPocketBaseCollection>(*m_server);
        });
    }
    ~ServerThread() {
        onServer([this] {
            m_backend.reset();
            m_server.reset();
        });
        m_thread.quit();
        m_thread.wait();
    }
    // Runs `work` on the server's thread and returns when it has ended.
    void onServer(const std::function<void()>& work) {
        QMetaObject::invokeMethod(&m_anchor, work, Qt::BlockingQueuedConnection);
    }
    QUrl baseUrl() const { return m_server->baseUrl(); }
    TestPocketBaseCollection& backend() { return *m_backend; }

private:
    QThread m_thread;
    QObject m_anchor;
    std::unique_ptr<TestHttpsServer> m_server;
    std::unique_ptr<TestPocketBaseCollection> m_backend;
};

// A device with its own cache folder, preference file and clock, and the sync service on
// them.
struct Device {
    explicit Device(const QUrl& baseUrl) : service(serviceOver(baseUrl, folder, 60s, 120s)) {
        folder.clock()->setNow(start);
    }

    static inline const QDateTime start = QDateTime(QDate(2024, 6, 1), QTime(12, 0), Qt::UTC);
    cache_test::CacheFolder folder;
    ContentSyncService service;
};

// The stall that counts is the interface thread's own: its time on a core between two turns
// (see longestStalls), which work moved back onto it raises on any machine; the wall-clock stall
// is printed beside it. The shortest of up to five runs counts, and a step runs again only while
// it stalled longer than the bound.
constexpr qint64 stallBoundMs = interfaceStallBoundMs;
constexpr int runsPerStep = 5;

struct StepStalls {
    qint64 shortest = std::numeric_limits<qint64>::max();
    std::string runs; // each run's own stall and wall-clock stall, in order: "12/62, 9/19"
};

template <class Step> StepStalls shortestStall(Step step) {
    StepStalls stalls;
    for (int run = 1; run <= runsPerStep && stalls.shortest > stallBoundMs; ++run) {
        const Stalls stall = step(run);
        stalls.shortest = std::min(stalls.shortest, stall.ownMs);
        stalls.runs += (stalls.runs.empty() ? "" : ", ") + std::to_string(stall.ownMs) + "/" +
                       std::to_string(stall.wallMs);
    }
    return stalls;
}

TEST(SyncStallTest, TheInterfaceKeepsTurningDuringDownloadsOfLargeContent) {
    const generated_content::Size size = generated_content::Size::scaled(0.6);
    const auto chunks = generated_content::chunks(size);
    qint64 bytes = 0;
    for (const auto& [key, text] : chunks) {
        bytes += text.size();
    }
    ASSERT_GE(bytes, 15'000'000);

    ServerThread server;
    QStringList required, market;
    server.onServer([&] {
        for (const auto& [key, text] : chunks) {
            (content_manifest::isOptionalChunkKey(key) ? market : required).append(key);
            server.backend().publishChunk(key, json_reader::parse(text));
        }
        server.backend().publishManifest(QStringLiteral("v1"), required);
        server.backend().publishManifest(QStringLiteral("m1"), market, marketIndexKey);
    });

    // Each first download starts on a device of its own, with nothing cached; the last one
    // goes on to the syncs and the market download.
    std::unique_ptr<Device> device;
    const StepStalls firstStall = shortestStall([&](int) {
        device = std::make_unique<Device>(server.baseUrl());
        std::optional<ContentSyncResult> first;
        const Stalls stall = longestStalls(10, [&] {
            first = waitFor(device->service.resolveCatalog(device->folder.preferences(),
                                                           bundledCatalog(), true),
                            300000);
        });
        EXPECT_FALSE(first->status().errorCode().has_value()) << str(first->status().lastError());
        EXPECT_EQ(first->catalog().drugs().size(), size.drugs);
        return stall;
    });
    ASSERT_FALSE(HasFailure());

    // A new version that replaces the first drug chunk; the others are reused from the cache.
    const StepStalls syncStall = shortestStall([&](int run) {
        server.onServer([&] {
            Json changed = json_reader::parse(chunks.front().second);
            changed["items"]["drugs"][0]["dosing"] =
                QStringLiteral("changed %1").arg(run).toStdString();
            server.backend().publishChunk(chunks.front().first, changed);
            server.backend().publishManifest(QStringLiteral("v%1").arg(run + 1), required);
        });
        device->folder.clock()->setNow(Device::start.addDays(8 * run));
        std::optional<ContentSyncResult> second;
        const Stalls stall = longestStalls(10, [&] {
            second = waitFor(device->service.resolveCatalog(device->folder.preferences(),
                                                            bundledCatalog(), false),
                             300000);
        });
        EXPECT_FALSE(second->status().errorCode().has_value()) << str(second->status().lastError());
        EXPECT_EQ(second->catalog().drugs().size(), size.drugs);
        EXPECT_TRUE(second->status().newContentAvailable());
        return stall;
    });
    ASSERT_FALSE(HasFailure());

    // Each market download installs the whole catalogue: the one before is removed first.
    const StepStalls marketStall = shortestStall([&](int run) {
        if (run > 1) {
            waitFor(device->service.removeOptionalContent(device->folder.preferences()), 60000);
        }
        std::optional<OptionalContentResult> download;
        const Stalls stall = longestStalls(10, [&] {
            download = waitFor(
                device->service.downloadOptionalContent(device->folder.preferences(), nullptr),
                300000);
        });
        EXPECT_TRUE(download->success()) << str(download->message());
        return stall;
    });
    // The settings opening reads what is installed: on a device of its own, a market
    // catalogue of three times the benchmark's products, stored as a download stores it.
    generated_content::Size large;
    large.drugs = large.drugChunks;
    large.products = 3 * generated_content::productCount;
    Device settingsDevice(server.baseUrl());
    {
        ChunkChecksums checksums;
        ChunkTexts texts;
        for (const auto& [key, text] : generated_content::chunks(large)) {
            if (content_manifest::isOptionalChunkKey(key)) {
                checksums.insert(key,
                                 content_manifest::chunkContentChecksum(json_reader::parse(text)));
                texts.insert(key, QString::fromUtf8(text));
            }
        }
        ContentCacheStore store =
            settingsDevice.service.cacheStore(settingsDevice.folder.preferences());
        ASSERT_TRUE(waitFor(store.commitOptionalChunks(checksums, texts), 300000));
    }
    // What the market entries hold on the disk: the card's size is their UTF-8 length, which
    // is their file size (the files hold the UTF-8 text and nothing else).
    qint64 marketBytes = 0;
    for (const QString& name : settingsDevice.folder.chunkFiles()) {
        if (name.startsWith(QStringLiteral("medical_content_market_products"))) {
            marketBytes +=
                QFileInfo(settingsDevice.folder.root() + QStringLiteral("/content_chunks/") + name)
                    .size();
        }
    }
    ASSERT_GT(marketBytes, 15'000'000);

    // Each opening is the first of a process: a fresh state container, whose market card reads
    // the stored state and then asks the server for an update, as the card does.
    const StepStalls settingsStall = shortestStall([&](int) {
        StateContainer container;
        const PreferenceStorePtr store = settingsDevice.folder.preferences();
        container.overrideProvider(sharedPreferencesProvider, [store](StateContainer&) {
            return std::make_unique<PreferenceStoreHolder>(
                [store](StateContainer&) { return ready(store); });
        });
        const ContentSyncService service = settingsDevice.service;
        container.overrideProvider(contentSyncServiceProvider, [service](StateContainer&) {
            return std::make_unique<ContentSyncServiceHolder>(service);
        });
        std::optional<OptionalContentState> state;
        const Stalls stall = longestStalls(10, [&] {
            auto& card = container.get(marketProductsDownloadProvider);
            EXPECT_TRUE(waitUntil([&] { return card.state().hasValue(); }, 120000));
            waitFor(card.checkForUpdate(), 60000);
            state = card.state().value;
        });
        EXPECT_TRUE(state && state->installed());
        EXPECT_TRUE(state && !state->damaged());
        EXPECT_TRUE(state && state->updateAvailable()); // the server lists another catalogue
        EXPECT_EQ(state ? state->bytes() : 0, marketBytes);
        return stall;
    });

    std::printf("%.1f MB of content; longest interface stalls (shortest of up to %d runs; each "
                "run, own/wall-clock): first download %lld ms (%s), background sync %lld ms "
                "(%s), market download %lld ms (%s), settings opening with %.1f MB of market "
                "catalogue %lld ms (%s)\n",
                bytes / 1e6, runsPerStep, static_cast<long long>(firstStall.shortest),
                firstStall.runs.c_str(), static_cast<long long>(syncStall.shortest),
                syncStall.runs.c_str(), static_cast<long long>(marketStall.shortest),
                marketStall.runs.c_str(), marketBytes / 1e6,
                static_cast<long long>(settingsStall.shortest), settingsStall.runs.c_str());
    // Reading, checking, writing and removing cache entries, decoding and parsing all run on
    // workers, so each step keeps the interface thread's own work between two turns within the
    // bound (50 ms in the optimised program). In the sanitizer build, before the cache entries
    // were read, written and freed there, a background sync stalled it 40 to 60 ms and a first
    // download up to 180 ms; before the decoding and parsing moved, seconds.
    EXPECT_LE(firstStall.shortest, stallBoundMs);
    EXPECT_LE(syncStall.shortest, stallBoundMs);
    EXPECT_LE(marketStall.shortest, stallBoundMs);
    EXPECT_LE(settingsStall.shortest, stallBoundMs);
    RecordProperty("firstDownloadStallMs", std::to_string(firstStall.shortest));
    RecordProperty("backgroundSyncStallMs", std::to_string(syncStall.shortest));
    RecordProperty("marketDownloadStallMs", std::to_string(marketStall.shortest));
    RecordProperty("settingsOpeningStallMs", std::to_string(settingsStall.shortest));
}

} // namespace

} // namespace system_sync_stall_test
