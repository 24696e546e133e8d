// The interface thread keeps turning while the network work runs on large generated content: a
// first download, a background sync that replaces one chunk, the market catalogue's download,
// and an opening of the settings with a catalogue of 19 MB installed (the market card's first
// read of the stored state and its update check). A 10 ms ticker on the interface thread
// records the longest time between two of its turns (see longestStalls) during each step, which
// runs three times, one right after the other: with nothing to do (the ticker alone), over a
// hundredth of the content, and over the whole of it. The whole's own stall and the
// hundredth's stay within a few times each other: work that grows with the content, or a
// stall that comes with one run and not the other, on the interface thread shows on any
// machine, however fast or loaded. The interface thread reads, decodes and writes no chunk and
// frees no sync's bundles itself (counted where that work happens). The test servers answer on
// threads of their own, so that their serving is not counted as a stall of the client.

#include "core/services/json_reader.h"
#include "support/generated_content.h"
#include "support/stall_ticker.h"
#include "system/content_sync_test_support.h"
#include "system/platform/interface_thread_work.h"
#include "system/providers/content_catalog_provider.h"
#include "system/providers/market_products_provider.h"

#include <QFileInfo>
#include <QThread>

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <optional>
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

// Generated content of one size published on a back end of its own, and a device that syncs
// with it.
struct World {
    explicit World(const generated_content::Size& of) : size(of) {
        chunks = generated_content::chunks(size);
        for (const auto& [key, text] : chunks) {
            bytes += text.size();
        }
        server.onServer([this] {
            for (const auto& [key, text] : chunks) {
                (content_manifest::isOptionalChunkKey(key) ? market : required).append(key);
                server.backend().publishChunk(key, json_reader::parse(text));
            }
            server.backend().publishManifest(QStringLiteral("v1"), required);
            server.backend().publishManifest(QStringLiteral("m1"), market, marketIndexKey);
        });
        device = std::make_unique<Device>(server.baseUrl());
    }

    generated_content::Size size;
    std::vector<std::pair<QString, QByteArray>> chunks;
    qint64 bytes = 0;
    ServerThread server;
    QStringList required, market;
    std::unique_ptr<Device> device;
    // What the step measured last brought; kept until the next step, so that the interface
    // thread frees it outside the measures.
    std::optional<ContentSyncResult> result;
    std::optional<OptionalContentResult> download;
};

// The content work the interface thread did while `step` ran, and its stalls.
template <class Step> Stalls measured(Step step, interface_thread_work::Counts& work) {
    const interface_thread_work::Counts before = interface_thread_work::counts();
    const Stalls stalls = longestStalls(10, step);
    work = interface_thread_work::counts() - before;
    return stalls;
}

// How many times the shorter own stall of the hundredth and the whole the longer may reach. In
// the optimised program they are 1 to 2 times each other; a stall of 150 ms in one of the two
// runs is ten times the other's, and a cache read, a decode or a merge of the whole content on
// the interface thread hundreds of times the hundredth's. Against the idle ticker, the
// hundredth's stall has only a catch for a catastrophe: it is 1 to 2 times the ticker's in the
// optimised program and up to 4 times in the sanitizer build.
constexpr double apartRatio = 4;
constexpr double catastropheRatio = 25;

// A step's three runs, each once, one right after the other, and the content work the interface
// thread did in the two that do the step.
struct StepFigures {
    StallComparison stalls;
    interface_thread_work::Counts shareWork;
    interface_thread_work::Counts wholeWork;

    std::string line() const {
        return stalls.figures() + "; content work on the interface thread " +
               std::to_string(shareWork.steps()) + " and " + std::to_string(wholeWork.steps());
    }

    void check() const {
        EXPECT_LE(stalls.apart(), apartRatio)
            << "the whole content against a hundredth of it, " << stalls.figures();
        EXPECT_LE(stalls.fixedCost(), catastropheRatio)
            << "a hundredth of the content against the idle ticker, " << stalls.figures();
        EXPECT_EQ(shareWork.steps(), 0u)
            << stalls.name
            << ", a hundredth of the content: " << shareWork.describe().toStdString();
        EXPECT_EQ(wholeWork.steps(), 0u)
            << stalls.name << ", the whole content: " << wholeWork.describe().toStdString();
    }
};

template <class Share, class Whole>
StepFigures figures(const char* name, Share onShare, Whole onWhole) {
    StepFigures out;
    out.stalls.name = name;
    out.stalls.idle = idleStalls(10);
    out.stalls.share = measured(onShare, out.shareWork);
    out.stalls.whole = measured(onWhole, out.wholeWork);
    return out;
}

// A step over both worlds, what the step before brought freed first.
template <class Step> StepFigures figures(const char* name, World& small, World& large, Step step) {
    for (World* w : {&small, &large}) {
        w->result.reset();
        w->download.reset();
    }
    return figures(
        name, [&] { step(small); }, [&] { step(large); });
}

// The sync of the step before ended well; `newContent`, when given, is what it announced.
void expectSynced(const World& w, std::optional<bool> newContent = std::nullopt) {
    ASSERT_TRUE(w.result.has_value());
    EXPECT_FALSE(w.result->status().errorCode().has_value()) << str(w.result->status().lastError());
    EXPECT_EQ(w.result->catalog().drugs().size(), w.size.drugs);
    if (newContent) {
        EXPECT_EQ(w.result->status().newContentAvailable(), *newContent);
    }
}

// A state container as the application makes it at its start, over the device's cache; its
// market card is made when the settings open.
struct Opening {
    explicit Opening(const Device& device) {
        const PreferenceStorePtr store = device.folder.preferences();
        container.overrideProvider(sharedPreferencesProvider, [store](StateContainer&) {
            return std::make_unique<PreferenceStoreHolder>(
                [store](StateContainer&) { return ready(store); });
        });
        const ContentSyncService service = device.service;
        container.overrideProvider(contentSyncServiceProvider, [service](StateContainer&) {
            return std::make_unique<ContentSyncServiceHolder>(service);
        });
    }

    // The card reads the stored state, then asks the server for an update, as the card does.
    void open() {
        auto& card = container.get(marketProductsDownloadProvider);
        EXPECT_TRUE(waitUntil([&] { return card.state().hasValue(); }, 120000));
        waitFor(card.checkForUpdate(), 60000);
        state = card.state().value;
    }

    void expectShown(qint64 bytes) const {
        EXPECT_TRUE(state && state->installed());
        EXPECT_TRUE(state && !state->damaged());
        EXPECT_TRUE(state && state->updateAvailable()); // the server lists another catalogue
        EXPECT_EQ(state ? state->bytes() : 0, bytes);
    }

    StateContainer container;
    std::optional<OptionalContentState> state;
};

// A market catalogue of `products` products stored on the device as a download stores it; the
// bytes its entries hold on the disk (the card's size is their UTF-8 length, which is their file
// size: the files hold the UTF-8 text and nothing else).
qint64 installMarket(Device& device, int products) {
    generated_content::Size size;
    size.drugs = size.drugChunks;
    size.products = products;
    ChunkChecksums checksums;
    ChunkTexts texts;
    for (const auto& [key, text] : generated_content::chunks(size)) {
        if (content_manifest::isOptionalChunkKey(key)) {
            checksums.insert(key, content_manifest::chunkContentChecksum(json_reader::parse(text)));
            texts.insert(key, QString::fromUtf8(text));
        }
    }
    ContentCacheStore store = device.service.cacheStore(device.folder.preferences());
    EXPECT_TRUE(waitFor(store.commitOptionalChunks(checksums, texts), 300000));
    qint64 bytes = 0;
    for (const QString& name : device.folder.chunkFiles()) {
        if (name.startsWith(QStringLiteral("medical_content_market_products"))) {
            bytes +=
                QFileInfo(device.folder.root() + QStringLiteral("/content_chunks/") + name).size();
        }
    }
    return bytes;
}

TEST(SyncStallTest, TheInterfaceKeepsTurningDuringDownloadsOfLargeContent) {
    World large(generated_content::Size::scaled(0.6));
    World small(generated_content::Size::scaled(0.006));
    ASSERT_GE(large.bytes, 15'000'000);
    ASSERT_LE(small.bytes * 50, large.bytes);

    // The first download, with nothing cached.
    const StepFigures first = figures("first download", small, large, [](World& w) {
        w.result = waitFor(w.device->service.resolveCatalog(w.device->folder.preferences(),
                                                            bundledCatalog(), true),
                           300000);
    });
    expectSynced(small);
    expectSynced(large);
    ASSERT_FALSE(HasFailure());

    // A new version that replaces the first drug chunk; the others are reused from the cache.
    for (World* w : {&small, &large}) {
        w->server.onServer([w] {
            Json changed = json_reader::parse(w->chunks.front().second);
            changed["items"]["drugs"][0]["dosing"] = "changed";
            w->server.backend().publishChunk(w->chunks.front().first, changed);
            w->server.backend().publishManifest(QStringLiteral("v2"), w->required);
        });
        w->device->folder.clock()->setNow(Device::start.addDays(8));
    }
    const StepFigures sync = figures("background sync", small, large, [](World& w) {
        w.result = waitFor(w.device->service.resolveCatalog(w.device->folder.preferences(),
                                                            bundledCatalog(), false),
                           300000);
    });
    expectSynced(small, true);
    expectSynced(large, true);
    ASSERT_FALSE(HasFailure());

    // The market download installs the whole catalogue.
    const StepFigures market = figures("market download", small, large, [](World& w) {
        w.download = waitFor(
            w.device->service.downloadOptionalContent(w.device->folder.preferences(), nullptr),
            300000);
    });
    for (const World* w : {&small, &large}) {
        ASSERT_TRUE(w->download.has_value());
        EXPECT_TRUE(w->download->success()) << str(w->download->message());
    }
    ASSERT_FALSE(HasFailure());

    // The settings opening reads what is installed: on a device of its own, a market catalogue
    // of three times the benchmark's products (a hundredth of that for the baseline), stored as
    // a download stores it. Each opening is the first of a process: a fresh state container.
    Device largeSettings(large.server.baseUrl());
    Device smallSettings(small.server.baseUrl());
    const qint64 largeMarketBytes =
        installMarket(largeSettings, 3 * generated_content::productCount);
    const qint64 smallMarketBytes =
        installMarket(smallSettings, 3 * generated_content::productCount / 100);
    ASSERT_GT(largeMarketBytes, 15'000'000);
    Opening smallOpening(smallSettings);
    Opening largeOpening(largeSettings);
    const StepFigures settings = figures(
        "settings opening", [&] { smallOpening.open(); }, [&] { largeOpening.open(); });
    smallOpening.expectShown(smallMarketBytes);
    largeOpening.expectShown(largeMarketBytes);

    std::printf("%.1f MB of content, %.2f MB for the baseline; %.1f MB of market catalogue "
                "installed for the settings; longest interface stalls:\n  %s\n  %s\n  %s\n  %s\n",
                large.bytes / 1e6, small.bytes / 1e6, largeMarketBytes / 1e6, first.line().c_str(),
                sync.line().c_str(), market.line().c_str(), settings.line().c_str());
    // Reading, checking, writing and removing cache entries, decoding and parsing all run on
    // workers, so that no step's stall grows with the content. Before the cache entries were
    // read, written and freed there, a background sync stalled the interface thread 40 to 60 ms
    // in the sanitizer build and a first download up to 180 ms; before the decoding and parsing
    // moved, seconds.
    for (const StepFigures* step : {&first, &sync, &market, &settings}) {
        step->check();
    }
    RecordProperty("firstDownloadStallGrowth", std::to_string(first.stalls.growth()));
    RecordProperty("backgroundSyncStallGrowth", std::to_string(sync.stalls.growth()));
    RecordProperty("marketDownloadStallGrowth", std::to_string(market.stalls.growth()));
    RecordProperty("settingsOpeningStallGrowth", std::to_string(settings.stalls.growth()));
}

} // namespace

} // namespace system_sync_stall_test
