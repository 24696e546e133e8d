// The optional market catalogue: its state, download, removal and update check.

#include "core/models/content_manifest.h"
#include "core/models/format_errors.h"
#include "core/services/content_bundle_parser.h"
#include "core/services/content_record_access.h"
#include "system/services/content_sync_parts.h"
#include "system/services/content_sync_worker.h"

#include <map>
#include <memory>
#include <utility>

namespace content_sync {

namespace {

namespace records = content_record_access;
using content_sync_worker::ExtractedPayloads;
using content_sync_worker::extractPayloadsOnWorker;
using content_sync_worker::prepareChunksOnWorker;
using content_sync_worker::PreparedChunk;

// --- The market catalogue ---

struct MarketIndex {
    enum class Kind { unavailable, empty, listed };
    Kind kind = Kind::unavailable;
    std::optional<ContentManifest> manifest;
};

QCoro::Task<MarketIndex> fetchMarketIndex(ContentRecordClient client) {
    const QString key = ContentManifest::marketIndexRecordKey;
    const QList<QUrl> uris = client.chunksUris({key});
    std::optional<Json> response = co_await client.fetchWithRetry(uris.first(), false);
    if (!response) {
        co_return MarketIndex{};
    }
    std::map<QString, Json> payloads = records::extractRecordPayloadsByKey(std::move(*response));
    const auto it = payloads.find(key);
    if (it == payloads.end()) {
        co_return MarketIndex{};
    }
    const auto chunks = it->second.find("chunks");
    if (chunks != it->second.end() && chunks->is_array() && chunks->empty()) {
        co_return MarketIndex{MarketIndex::Kind::empty, std::nullopt};
    }
    co_return MarketIndex{MarketIndex::Kind::listed, ContentManifest::parseMap(it->second)};
}

// Same number of entries, and every entry of `a` under its key in `b`.
bool mapsMatch(const ChunkChecksums& a, const ChunkChecksums& b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (auto it = a.cbegin(); it != a.cend(); ++it) {
        const auto found = b.constFind(it.key());
        if (found == b.cend() || found.value() != it.value()) {
            return false;
        }
    }
    return true;
}

} // namespace

QCoro::Task<OptionalContentState> readOptionalStateOn(ContentSyncService service,
                                                      PreferenceStorePtr preferences) {
    const ContentCacheStore store = storeOf(service, std::move(preferences), clockOf(service));
    const ChunkChecksums installed = co_await store.readOptionalChunkChecksums();
    if (installed.isEmpty()) {
        co_return OptionalContentState();
    }
    qint64 bytes = 0;
    for (auto it = installed.cbegin(); it != installed.cend(); ++it) {
        const std::optional<QByteArray> text = co_await store.readChunkUtf8(it.key(), it.value());
        if (text) {
            bytes += text->size();
        }
    }
    co_return OptionalContentState(true, bytes, false);
}

QCoro::Task<OptionalContentResult> downloadOn(ContentSyncService service,
                                              PreferenceStorePtr preferences,
                                              ContentSyncService::PhaseCallback onPhase) {
    const auto report = [&onPhase](OptionalContentPhase phase) {
        if (onPhase) {
            onPhase(phase);
        }
    };
    const ClockPtr clock = clockOf(service);
    ContentCacheStore store = storeOf(service, std::move(preferences), clock);
    const ContentRecordClient client = recordClientOf(service, clock);
    QString failure;
    try {
        report(OptionalContentPhase::downloading);
        const MarketIndex index = co_await fetchMarketIndex(client);
        if (index.kind == MarketIndex::Kind::unavailable) {
            co_return OptionalContentResult::failed(optional_content::indexUnavailable);
        }
        if (index.kind == MarketIndex::Kind::empty) {
            co_return OptionalContentResult::failed(optional_content::nothingPublished);
        }
        const QList<ContentManifestChunk>& chunks = index.manifest->chunks();
        QStringList keys;
        for (const ContentManifestChunk& chunk : chunks) {
            keys.append(chunk.key());
        }
        std::optional<Json> response = co_await client.fetchChunkRecords(keys);
        if (!response) {
            co_return OptionalContentResult::failed(optional_content::downloadFailed);
        }
        ExtractedPayloads extracted = co_await extractPayloadsOnWorker(std::move(*response));
        response.reset();
        if (extracted.error) {
            std::rethrow_exception(extracted.error);
        }

        report(OptionalContentPhase::verifying);
        // Every chunk is hashed, written and parsed (to prove it well formed) on workers, then
        // taken up in index order: the first fault in that order ends the download.
        std::map<QString, PreparedChunk> prepared =
            co_await prepareChunksOnWorker(std::move(extracted.payloads), keys);
        ChunkChecksums checksums;
        ChunkTexts texts;
        for (const ContentManifestChunk& chunk : chunks) {
            const auto it = prepared.find(chunk.key());
            if (it == prepared.end()) {
                co_return OptionalContentResult::failed(
                    optional_content::chunkMissing(chunk.key()));
            }
            PreparedChunk& ready = it->second;
            if (ready.checksum != chunk.checksum()) {
                co_return OptionalContentResult::failed(
                    optional_content::chunkCorrupt(chunk.key()));
            }
            if (ready.error) {
                std::rethrow_exception(ready.error);
            }
            texts.insert(chunk.key(), std::move(ready.text));
            checksums.insert(chunk.key(), chunk.checksum());
        }
        // The parses (proofs that each chunk is well formed, no longer needed) are freed on a
        // worker, and the texts when the commit ends.
        worker_threads::releaseOnWorker(
            std::make_shared<std::map<QString, PreparedChunk>>(std::exchange(prepared, {})));

        report(OptionalContentPhase::storing);
        const bool stored = co_await store.commitOptionalChunks(checksums, std::move(texts));
        if (!stored) {
            co_return OptionalContentResult::failed(optional_content::storeFailed);
        }
        co_return OptionalContentResult::succeeded();
    } catch (const ContentManifestParseException& error) {
        failure = QStringLiteral("Manifest rejected: ") + exceptionText(error);
    } catch (const ContentBundleParseException& error) {
        failure = QStringLiteral("Market catalogue rejected: ") + exceptionText(error);
    } catch (...) {
        failure = QStringLiteral("Market catalogue failed: ") + currentExceptionText();
    }
    co_return OptionalContentResult::failed(failure);
}

QCoro::Task<> removeOn(ContentSyncService service, PreferenceStorePtr preferences) {
    ContentCacheStore store = storeOf(service, std::move(preferences), clockOf(service));
    co_await store.clearOptionalChunks();
}

QCoro::Task<bool> hasUpdateOn(ContentSyncService service, PreferenceStorePtr preferences) {
    try {
        const ClockPtr clock = clockOf(service);
        const ContentCacheStore store = storeOf(service, std::move(preferences), clock);
        const ChunkChecksums installed = co_await store.readOptionalChunkChecksums();
        if (installed.isEmpty()) {
            co_return false;
        }
        const MarketIndex index = co_await fetchMarketIndex(recordClientOf(service, clock));
        if (index.kind != MarketIndex::Kind::listed) {
            co_return false;
        }
        ChunkChecksums listed;
        for (const ContentManifestChunk& chunk : index.manifest->chunks()) {
            listed.insert(chunk.key(), chunk.checksum());
        }
        co_return !mapsMatch(listed, installed);
    } catch (...) {
        co_return false;
    }
}

} // namespace content_sync
