#pragma once

// Fixtures of the sync service tests: a content world of the test back end (the scriptable
// HTTPS server with a PocketBase collection), a real cache folder and preference file, and the
// service between them on an injected clock.

#include "core/content_test_support.h"
#include "core/models/content_catalog.h"
#include "core/models/content_manifest.h"
#include "core/services/canonical_json.h"
#include "system/content_cache_test_support.h"
#include "system/services/content_sync_service.h"
#include "system/services/remote_config_http.h"

#include "support/test_https_server.h"
#include "support/test_pocketbase.h"
#include "support/wait.h"

#include <QRegularExpression>

#include <chrono>
#include <functional>
#include <memory>
#include <new>
#include <optional>

namespace sync_test {

using Json = nlohmann::ordered_json;
using namespace std::chrono_literals;

inline const QString drugsKey = QStringLiteral("medical_content_drugs");
inline const QString flowchartsKey = QStringLiteral("medical_content_flowcharts");
inline const QString assistantsKey = QStringLiteral("medical_content_assistants");
inline const QString marketKey = QStringLiteral("medical_content_market_products_1");
inline const QString marketKey2 = QStringLiteral("medical_content_market_products_2");
inline const QString marketIndexKey = ContentManifest::marketIndexRecordKey;
inline const QStringList requiredKeys{drugsKey, flowchartsKey, assistantsKey};

// The three required chunks of a content version `tag`: two drugs (the second links to the
// first), a flowchart that links to a drug of the other chunk, and a checklist.
inline Json drugsChunk(const std::string& tag) {
    return content_test::bundle(
        {{"drugs", Json::array({content_test::drug("d_a", "500 mg (" + tag + ")"),
                                content_test::drug("d_b", "See [A](drug:d_a).")})}},
        tag);
}
inline Json flowchartsChunk(const std::string& tag) {
    Json flowchart = content_test::flowchart("f_a");
    flowchart["overview"] = "Start with [A](drug:d_a) (" + tag + ")";
    return content_test::bundle({{"flowcharts", Json::array({flowchart})}}, tag);
}
inline Json assistantsChunk(const std::string& tag) {
    return content_test::bundle({{"checklists", Json::array({content_test::checklist("c_a")})}},
                                tag);
}
// A market catalogue chunk with `count` products named after `tag`.
inline Json marketChunk(const std::string& tag, int count = 2) {
    Json products = Json::array();
    for (int i = 0; i < count; ++i) {
        products.push_back(content_test::marketProduct("mp_" + tag + "_" + std::to_string(i)));
    }
    return content_test::bundle({{"marketProducts", products}}, tag);
}

inline const ContentCatalog& bundledCatalog() {
    static const ContentCatalog catalog = ContentCatalog::bundled();
    return catalog;
}

inline HttpClientOptions testTrust() {
    HttpClientOptions options;
    options.extraCaCertificates.append(testCaCertificate());
    return options;
}

// One request as the tests name it: the keys of its filter and its page size,
// "medical_content_manifest /2", "medical_content_drugs|medical_content_flowcharts /4".
inline QString describe(const TestHttpRequest& request) {
    static const QRegularExpression term(QStringLiteral(R"re(key="([^"]*)")re"));
    QStringList keys;
    const QString filter = request.queryValue(QStringLiteral("filter")).value_or(QString());
    for (auto it = term.globalMatch(filter); it.hasNext();) {
        keys.append(it.next().captured(1));
    }
    return keys.join(u'|') + QStringLiteral(" /") +
           request.queryValue(QStringLiteral("perPage")).value_or(QString());
}

inline QString manifestRequest() {
    return QStringLiteral("medical_content_manifest /2");
}
inline QString legacyRequest() {
    return QStringLiteral("medical_content /2");
}
// The requests of these chunks, one a key in this order, one per line.
inline QString chunkRequest(const QStringList& keys) {
    QStringList lines;
    for (const QString& key : keys) {
        lines.append(key + QStringLiteral(" /2"));
    }
    return lines.join(u'\n');
}

// The sync service of a device on the back end at `baseUrl` (trusting the test authority),
// with the folder's cache files and clock and the given timeouts.
inline ContentSyncService serviceOver(const QUrl& baseUrl, const cache_test::CacheFolder& folder,
                                      std::chrono::milliseconds requestTimeout,
                                      std::chrono::milliseconds payloadTimeout) {
    ContentSyncService service;
    service.baseUrl = baseUrl.toString();
    service.fetchJson = remote_config_http::fetcher(testTrust());
    service.requestTimeout = requestTimeout;
    service.payloadTimeout = payloadTimeout;
    service.clock = folder.clock();
    const QString root = folder.root();
    service.cacheFiles = [root] {
        return makeLocalAppFiles(root);
    };
    return service;
}

// The request of one chunk's records as the service makes it, except the request of the key
// `refused` holds (while it holds one): that one fails before its answer, thrown while it is
// made (an allocation that failed) or, `whileMade` false, raised by the request itself (the
// address refusing its key). The test server answers every other request.
inline ContentRecordClient::ChunkRequest
refusingChunkRequest(std::shared_ptr<std::optional<QString>> refused, bool whileMade) {
    return [refused,
            whileMade](ContentRecordClient client, QString key,
                       remote_config_http::Received received) -> QCoro::Task<std::optional<Json>> {
        if (*refused != key) {
            return client.fetchChunkRecord(std::move(key), std::move(received));
        }
        if (whileMade) {
            throw std::bad_alloc();
        }
        return client.fetchChunkRecord(QStringLiteral("not a key"), std::move(received));
    };
}

// The back end, the cache and the service of one scenario. Its clock starts at T0 =
// 2024-06-01 12:00 UTC.
struct World {
    TestHttpsServer server;
    TestPocketBaseCollection backend{server};
    cache_test::CacheFolder folder;
    // Timeouts long enough for a TLS handshake on a loaded machine, short enough for the
    // stalls.
    ContentSyncService service = serviceOver(server.baseUrl(), folder, 2s, 2s);

    QDateTime t0() const { return QDateTime(QDate(2024, 6, 1), QTime(12, 0), Qt::UTC); }
    QDateTime now() const { return folder.clock()->now(); }
    const PreferenceStorePtr& preferences() const { return folder.preferences(); }
    ContentCacheStore store() const { return service.cacheStore(folder.preferences()); }

    // Publishes the three required chunks of version `tag` and their manifest.
    void publish(const std::string& tag) {
        backend.publishChunk(drugsKey, drugsChunk(tag));
        backend.publishChunk(flowchartsKey, flowchartsChunk(tag));
        backend.publishChunk(assistantsKey, assistantsChunk(tag));
        backend.publishManifest(QString::fromStdString(tag), requiredKeys);
    }
    // Publishes a market catalogue of these chunks and its index.
    void publishMarket(const QString& version, const QList<std::pair<QString, Json>>& chunks) {
        QStringList keys;
        for (const auto& [key, chunk] : chunks) {
            backend.publishChunk(key, chunk);
            keys.append(key);
        }
        backend.publishManifest(version, keys, marketIndexKey);
    }

    ContentSyncResult sync(bool force = false) const {
        return waitFor(service.resolveCatalog(folder.preferences(), bundledCatalog(), force),
                       60000);
    }
    // The catalog and status a fresh start builds from the cache.
    ContentSyncResult fromCache() const {
        return waitFor(service.resolveCachedCatalog(folder.reopenPreferences(), bundledCatalog()),
                       60000);
    }
    OptionalContentResult download(QList<OptionalContentPhase>* phases = nullptr) const {
        return waitFor(service.downloadOptionalContent(folder.preferences(),
                                                       [phases](OptionalContentPhase phase) {
                                                           if (phases != nullptr) {
                                                               phases->append(phase);
                                                           }
                                                       }),
                       60000);
    }

    // Version `tag` published, synced at T0 and cached; the clock then 8 days on (a check is
    // due) and the request log empty.
    void cachedAt(const std::string& tag) {
        publish(tag);
        folder.clock()->setNow(t0());
        const ContentSyncResult first = sync(true);
        EXPECT_FALSE(first.status().errorCode().has_value())
            << first.status().lastError().value_or(QString()).toStdString();
        folder.clock()->setNow(t0().addDays(8));
        backend.clearRequests();
    }

    // The requests received, one per line.
    std::string requests() const {
        QStringList out;
        for (const TestHttpRequest& request : backend.requests()) {
            out.append(describe(request));
        }
        return out.join(u'\n').toStdString();
    }
};

// Rewrites the stored file of the chunk `key` (each file whose name begins with `key.`), as
// damage on the disk would.
inline void editStoredChunk(const World& w, const QString& key,
                            const std::function<void(QByteArray&)>& change) {
    bool found = false;
    for (const QString& name : w.folder.chunkFiles()) {
        if (name.startsWith(key + u'.')) {
            const QString path = QStringLiteral("data/content_chunks/") + name;
            QByteArray bytes = w.folder.dir().readFile(path);
            change(bytes);
            ASSERT_TRUE(w.folder.dir().writeFile(path, bytes));
            found = true;
        }
    }
    ASSERT_TRUE(found) << "no stored chunk " << key.toStdString();
}

// Changes one byte of a text: the one `offset` after the first `marker`, to `to`.
inline void changeByteAfter(QByteArray& bytes, const QByteArray& marker, int offset, char to) {
    const qsizetype at = bytes.indexOf(marker);
    ASSERT_GE(at, 0) << marker.toStdString();
    bytes[at + offset] = to;
}

// The dosing of drug "d_a" (which names the version) and the market product ids of a catalog.
inline std::string drugDosing(const ContentCatalog& catalog) {
    for (const Drug& drug : catalog.drugs()) {
        if (drug.id() == QStringLiteral("d_a")) {
            return drug.dosing().toStdString();
        }
    }
    return std::string();
}
inline std::string marketIds(const ContentCatalog& catalog) {
    QStringList ids;
    for (const MarketProduct& product : catalog.marketProducts()) {
        ids.append(product.id());
    }
    return ids.join(u' ').toStdString();
}

// Optional texts as plain strings for readable failures ("-" for none).
inline std::string str(const std::optional<QString>& text) {
    return text ? text->toStdString() : std::string("-");
}

} // namespace sync_test
