// The interface thread keeps turning while the network work runs on large generated content:
// a 10 ms ticker on it records the longest time between two of its turns during a first
// download, a background sync that replaces one chunk, and the market catalogue's download.
// The test server answers on a thread of its own, so that its serving is not counted as a
// stall of the client.

#include "core/services/json_reader.h"
#include "support/generated_content.h"
#include "support/stall_ticker.h"
#include "system/content_sync_test_support.h"

#include <QThread>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <limits>
#include <memory>

namespace {

using namespace sync_test;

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

    cache_test::CacheFolder folder;
    ContentSyncService service;
    service.baseUrl = server.baseUrl().toString();
    service.fetchJson = remote_config_http::fetcher(testTrust());
    service.requestTimeout = 60s;
    service.payloadTimeout = 120s;
    service.clock = folder.clock();
    const QString root = folder.root();
    service.cacheFiles = [root] {
        return makeLocalAppFiles(root);
    };
    folder.clock()->setNow(QDateTime(QDate(2024, 6, 1), QTime(12, 0), Qt::UTC));

    std::optional<ContentSyncResult> first;
    const qint64 firstStall = longestStall(10, [&] {
        first =
            waitFor(service.resolveCatalog(folder.preferences(), bundledCatalog(), true), 300000);
    });
    ASSERT_FALSE(first->status().errorCode().has_value()) << str(first->status().lastError());
    ASSERT_EQ(first->catalog().drugs().size(), size.drugs);

    // A new version that replaces the first drug chunk; the others are reused from the cache.
    // Work on the interface thread stalls every such sync alike, while another process taking
    // the cores for a moment stalls one: the shortest of up to three syncs counts.
    qint64 syncStall = std::numeric_limits<qint64>::max();
    for (int round = 1; round <= 3 && syncStall > 50; ++round) {
        server.onServer([&] {
            Json changed = json_reader::parse(chunks.front().second);
            changed["items"]["drugs"][0]["dosing"] =
                QStringLiteral("changed %1").arg(round).toStdString();
            server.backend().publishChunk(chunks.front().first, changed);
            server.backend().publishManifest(QStringLiteral("v%1").arg(round + 1), required);
        });
        folder.clock()->setNow(
            QDateTime(QDate(2024, 6, 1), QTime(12, 0), Qt::UTC).addDays(8 * round));
        std::optional<ContentSyncResult> second;
        syncStall = std::min(syncStall, longestStall(10, [&] {
                                 second = waitFor(service.resolveCatalog(folder.preferences(),
                                                                         bundledCatalog(), false),
                                                  300000);
                             }));
        ASSERT_FALSE(second->status().errorCode().has_value()) << str(second->status().lastError());
        ASSERT_EQ(second->catalog().drugs().size(), size.drugs);
    }

    std::optional<OptionalContentResult> download;
    const qint64 marketStall = longestStall(10, [&] {
        download = waitFor(service.downloadOptionalContent(folder.preferences(), nullptr), 300000);
    });
    ASSERT_TRUE(download->success()) << str(download->message());

    std::printf("%.1f MB of content; longest interface stalls: first download %lld ms, "
                "background sync %lld ms, market download %lld ms\n",
                bytes / 1e6, static_cast<long long>(firstStall), static_cast<long long>(syncStall),
                static_cast<long long>(marketStall));
    // A debug build with sanitizers, beside other tests on a loaded machine: quiet, each step
    // keeps the interface within about 50 ms. The bounds leave room for the load and still
    // catch the work coming back to this thread: before the decoding, verification and entry
    // checks moved to workers, a background sync stalled it about 540 ms and a first download
    // 2.5 to 2.9 s.
    EXPECT_LE(syncStall, 250);
    EXPECT_LE(firstStall, 1000);
    EXPECT_LE(marketStall, 1000);
    RecordProperty("firstDownloadStallMs", std::to_string(firstStall));
    RecordProperty("backgroundSyncStallMs", std::to_string(syncStall));
    RecordProperty("marketDownloadStallMs", std::to_string(marketStall));
}

} // namespace
