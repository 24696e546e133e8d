// The optional market catalogue: its state, download, removal and update check.

#include "core/models/content_manifest.h"
#include "core/models/format_errors.h"
#include "core/services/content_bundle_parser.h"
#include "core/services/content_record_access.h"
#include "system/platform/worker_threads.h"
#include "system/services/content_sync_parts.h"
#include "system/services/content_sync_worker.h"

#include <functional>
#include <map>
#include <memory>
#include <utility>
#include <vector>

namespace content_sync {

namespace {

namespace records = content_record_access;
using content_sync_worker::PreparedChunk;

// --- The market catalogue ---

struct MarketIndex {
    // The default kind is unavailable, so a plain MarketIndex{} stands for a fetch that gave no
    // usable index. An index whose chunk list is an empty array gets a kind of its own, which lets
    // the download tell it apart from a failed fetch.
    enum class Kind { unavailable, empty, listed };
    Kind kind = Kind::unavailable;
    // Set only when the kind is listed, so callers test the kind before they dereference it.
    std::optional<ContentManifest> manifest;
};

// Fetches the index record as if it were a chunk, under its own key, and sorts the answer into one
// of the three kinds. No response and a response without that key both give unavailable. A fault
// in parsing the manifest is not caught here: downloadOn turns it into a message, hasUpdateOn into
// "no update".
QCoro::Task<MarketIndex> fetchMarketIndex(ContentRecordClient client) {
    const QString key = ContentManifest::marketIndexRecordKey;
    // The false picks the client's request timeout instead of its payload timeout. Going through
    // fetchWithRetry also bypasses the client's chunkRequest hook.
    std::optional<Json> response = co_await client.fetchWithRetry(client.chunkUri(key), false);
    if (!response) {
        co_return MarketIndex{};
    }
    std::map<QString, Json> payloads = records::extractRecordPayloadsByKey(std::move(*response));
    const auto it = payloads.find(key);
    if (it == payloads.end()) {
        co_return MarketIndex{};
    }
    const auto chunks = it->second.find("chunks");
    // Tested before parsing, so an empty list never reaches parseMap. A missing or non-array
    // "chunks" does go on to the parser.
    if (chunks != it->second.end() && chunks->is_array() && chunks->empty()) {
        co_return MarketIndex{MarketIndex::Kind::empty, std::nullopt};
    }
    co_return MarketIndex{MarketIndex::Kind::listed, ContentManifest::parseMap(it->second)};
}

// Same number of entries, and every entry of `a` under its key in `b`.
bool mapsMatch(const ChunkChecksums& a, const ChunkChecksums& b) {
    // Equal sizes make the one-way walk below enough. Without this test {x: 1} would match {x: 1,
    // y: 2}, because each entry of the first is found in the second.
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

// The runner set on the service wins; the shared worker runner is used when none is set.
ParallelRunner marketEntryRunnerOf(const ContentSyncService& service) {
    return service.marketEntryRunner ? service.marketEntryRunner
                                     : ParallelRunner(worker_threads::inParallel);
}

} // namespace

// Measures and verifies the installed set by reading each entry, unlike readRecordedStateOn, which
// starts from the stored record. The entries are located here, then read and decoded in one piece
// of work on a worker, and the reads are folded into a byte total and a soundness flag.
QCoro::Task<OptionalContentState> readOptionalStateOn(ContentSyncService service,
                                                      PreferenceStorePtr preferences) {
    const ContentCacheStore store = storeOf(service, std::move(preferences), clockOf(service));
    const ParallelRunner inParallel = marketEntryRunnerOf(service);
    // Located while no cache change runs, and read on a worker: the set is tens of megabytes.
    FifoLock& queue = content_cache_store::chunkMutationQueue();
    co_await queue.lock();
    // The guard lives until the coroutine ends, so this turn in the queue covers the worker's
    // reads as well as the locating of the set.
    FifoLockGuard turn(queue);
    const OptionalChunkSet set = co_await store.readOptionalChunkSet();
    if (!set.installed()) {
        co_return OptionalContentState();
    }
    struct Entry {
        QString key;
        QString checksum;
        CacheEntryReader reader;
    };
    // Held by shared pointer so that the work handed to the worker keeps the entries alive itself,
    // and copying the work does not copy the list.
    auto entries = std::make_shared<QList<Entry>>();
    for (auto it = set.chunks.cbegin(); it != set.chunks.cend(); ++it) {
        entries->append(Entry{it.key(), it.value(), store.chunkReader(it.key(), it.value())});
    }
    struct Read {
        qint64 bytes = 0;   // the UTF-8 size of the text found
        bool sound = false; // found, and it verifies against its checksum
    };
    std::function<Read()> work = [entries, inParallel]() {
        // One slot for each entry: parallel calls write to different elements and need no lock. A
        // slot left untouched stays at 0 bytes and not sound, which is the result for an entry
        // that is not found.
        std::vector<Read> reads(std::size_t(entries->size()));
        inParallel(reads.size(), [&entries, &reads](std::size_t i) {
            const Entry& entry = entries->at(qsizetype(i));
            std::optional<QByteArray> text = entry.reader.read();
            if (!text) {
                return;
            }
            // Taken before the text is moved into the decoder. An entry that then fails its
            // checksum still counts towards the bytes.
            reads[i].bytes = text->size();
            try {
                // The decoded value is dropped; only whether the call throws matters here.
                content_sync_worker::decodeVerifiedChunk(std::move(*text), entry.checksum,
                                                         entry.key);
                reads[i].sound = true;
            } catch (...) {
                reads[i].sound = false;
            }
        });
        // Reads of {100, sound} and {40, not sound} add up to {140, not sound}: one bad entry
        // marks the whole set, but its bytes stay in the total.
        Read all{0, true};
        for (const Read& read : reads) {
            all.bytes += read.bytes;
            all.sound = all.sound && read.sound;
        }
        return all;
    };
    const Read read = co_await worker_threads::onWorkerThread(std::move(work));
    co_return OptionalContentState(true, read.bytes, false, !read.sound || set.damage.has_value());
}

namespace {

// The entries found with another size than recorded, read and verified against their checksums
// on a worker, as the load verifies them, side by side (`inParallel`): the sizes of the sound
// ones, or none when one is missing or fails its checksum. The caller holds the cache's
// mutation lock.
QCoro::Task<std::optional<QMap<QString, qint64>>>
checkedSizes(ContentCacheStore store, QMap<QString, qint64> names, ParallelRunner inParallel) {
    struct Entry {
        QString name;
        QString key;
        QString checksum;
        CacheEntryReader reader;
    };
    auto entries = std::make_shared<QList<Entry>>();
    for (auto it = names.cbegin(); it != names.cend(); ++it) {
        // A name is the key, a dot and the checksum. Splitting at the last dot lets the key hold
        // dots itself: "a.b.12ef" gives key "a.b" and checksum "12ef". The checksum must therefore
        // contain no dot.
        const qsizetype dot = it.key().lastIndexOf(u'.');
        const QString key = it.key().left(dot);
        const QString checksum = it.key().mid(dot + 1);
        entries->append(Entry{it.key(), key, checksum, store.chunkReader(key, checksum)});
    }
    std::function<std::optional<QMap<QString, qint64>>()> work =
        [entries, inParallel]() -> std::optional<QMap<QString, qint64>> {
        std::vector<std::optional<qint64>> sizes(std::size_t(entries->size()));
        inParallel(sizes.size(), [&entries, &sizes](std::size_t i) {
            const Entry& entry = entries->at(qsizetype(i));
            std::optional<QByteArray> text = entry.reader.read();
            if (!text) {
                return;
            }
            // The size has to be read first, because the next call moves the text away.
            const qint64 size = text->size();
            try {
                content_sync_worker::decodeVerifiedChunk(std::move(*text), entry.checksum,
                                                         entry.key);
                sizes[i] = size;
            } catch (...) {
                sizes[i].reset();
            }
        });
        QMap<QString, qint64> out;
        for (qsizetype i = 0; i < entries->size(); ++i) {
            // An empty slot means a missing or failed entry, and one is enough to reject the whole
            // result, so the caller never records sizes for part of the names.
            if (!sizes[std::size_t(i)]) {
                return std::nullopt;
            }
            out.insert(entries->at(i).name, *sizes[std::size_t(i)]);
        }
        return out;
    };
    co_return co_await worker_threads::onWorkerThread(std::move(work));
}

} // namespace

// Answers from the stored record where it can, without reading the chunks. Entries are read only
// if their size disagrees with the record, and the full reading of readOptionalStateOn is the
// fallback when there is no record.
QCoro::Task<OptionalContentState> readRecordedStateOn(ContentSyncService service,
                                                      PreferenceStorePtr preferences) {
    // The preferences are copied here, not moved, because the fallback at the end still needs
    // them.
    ContentCacheStore store = storeOf(service, preferences, clockOf(service));
    std::optional<RecordedOptionalSet> recorded = co_await store.readRecordedOptionalSet();
    // This first test runs without the lock, so a record with nothing to check is answered without
    // waiting in the queue.
    if (recorded && !recorded->damage && !recorded->sizesToCheck.isEmpty()) {
        // An entry of another size than recorded: the record or the entry is wrong. The entry
        // is read and verified as the load does (on a worker, while no cache change runs); a
        // sound one counts as installed, and the record is written again with the true sizes.
        std::optional<QMap<QString, qint64>> sizes;
        {
            FifoLock& queue = content_cache_store::chunkMutationQueue();
            co_await queue.lock();
            FifoLockGuard turn(queue);
            recorded = co_await store.readRecordedOptionalSet(); // as it is now
            // The test is repeated because a change that ran while this call waited may have
            // removed the set, damaged it or settled the sizes. In those cases sizes stays empty
            // and nothing is written.
            if (recorded && !recorded->damage && !recorded->sizesToCheck.isEmpty()) {
                sizes = co_await checkedSizes(store, recorded->sizesToCheck,
                                              marketEntryRunnerOf(service));
                if (!sizes) {
                    // Marks only the local copy, which shapes the state returned below; the stored
                    // record is not rewritten on this path.
                    recorded->damage =
                        QStringLiteral("An installed market catalogue chunk fails its checksum.");
                }
            }
        }
        // The guard's scope has ended by now. The sizes are passed with the recordedAs of the same
        // reading under the lock that they were checked against.
        if (sizes) {
            co_await store.recordOptionalSizes(recorded->recordedAs, *sizes);
        }
    }
    // The second reading can also come back empty. The fallback takes the same mutation queue
    // itself, so it is called only after the scope above has released it.
    if (!recorded) {
        co_return co_await readOptionalStateOn(std::move(service), std::move(preferences));
    }
    co_return OptionalContentState(recorded->installed, recorded->bytes, false,
                                   recorded->damage.has_value());
}

// Runs the download in three reported phases: fetch the index and its chunks, verify them in index
// order, then commit them in one call. Nothing is handed to the store until each listed chunk has
// passed. Expected failures return a result directly, and exceptions thrown inside the try block
// become a failure text.
QCoro::Task<OptionalContentResult> downloadOn(ContentSyncService service,
                                              PreferenceStorePtr preferences,
                                              ContentSyncService::PhaseCallback onPhase) {
    // The callback may be empty. It is called inside the try block, so an exception from it also
    // ends as a failed result.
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
        // The two tests above leave only the listed kind, so the manifest is set. This reference
        // points into index and is valid for as long as index is, to the end of the try block.
        const QList<ContentManifestChunk>& chunks = index.manifest->chunks();
        QStringList keys;
        QHash<QString, QString> expected;
        for (const ContentManifestChunk& chunk : chunks) {
            keys.append(chunk.key());
            expected.insert(chunk.key(), chunk.checksum());
        }
        // Every chunk is fetched by itself and hashed, written and parsed (to prove it well
        // formed) on workers as it arrives, then taken up in index order: the first fault in
        // that order ends the download.
        std::optional<std::map<QString, PreparedChunk>> arrived =
            co_await fetchPreparedChunks(client, keys, expected, true);
        if (!arrived) {
            co_return OptionalContentResult::failed(optional_content::downloadFailed);
        }
        std::map<QString, PreparedChunk>& prepared = *arrived;

        report(OptionalContentPhase::verifying);
        ChunkChecksums checksums;
        ChunkTexts texts;
        // For example, if the first chunk failed to parse and the second is missing, the parse
        // fault is the one reported.
        for (const ContentManifestChunk& chunk : chunks) {
            const auto it = prepared.find(chunk.key());
            if (it == prepared.end()) {
                co_return OptionalContentResult::failed(
                    optional_content::chunkMissing(chunk.key()));
            }
            PreparedChunk& ready = it->second;
            // Compared before the parse error is looked at, so a chunk with altered bytes is
            // reported as corrupt even if it also failed to parse.
            if (ready.checksum != chunk.checksum()) {
                co_return OptionalContentResult::failed(
                    optional_content::chunkCorrupt(chunk.key()));
            }
            if (ready.error) {
                // Raises the worker's stored exception here, where the handlers below choose the
                // message by its type.
                std::rethrow_exception(ready.error);
            }
            texts.insert(chunk.key(), std::move(ready.text));
            checksums.insert(chunk.key(), chunk.checksum());
        }
        // The parses are kept for the catalog's rebuild after the download, each with the
        // digest of the bytes stored for it (made on a worker as it was prepared); the texts
        // are freed when the commit ends.
        auto parses = std::make_shared<DownloadedParses>();
        // A second pass, so that parses are collected only once the whole set has been verified.
        // The first pass found each key, so at() finds it too.
        for (const ContentManifestChunk& chunk : chunks) {
            PreparedChunk& ready = prepared.at(chunk.key());
            // The name is built from both key and checksum, which ties the parse to this content
            // of the chunk and not just to its key.
            parses->insert(chunkName(chunk.key(), chunk.checksum()),
                           DownloadedParse{std::move(ready.textDigest), std::move(*ready.bundle)});
        }
        // The exchange leaves prepared as an empty map and passes what remains of the chunks to a
        // worker to be freed there. References into the old map must not be used after this.
        worker_threads::releaseOnWorker(
            std::make_shared<std::map<QString, PreparedChunk>>(std::exchange(prepared, {})));
        report(OptionalContentPhase::storing);
        const bool stored = co_await store.commitOptionalChunks(checksums, std::move(texts));
        if (!stored) {
            worker_threads::releaseOnWorker(std::move(parses));
            co_return OptionalContentResult::failed(optional_content::storeFailed);
        }
        // Kept only after a successful commit, so the kept parses belong to chunks that were
        // stored; the failure branch above releases them instead.
        keepDownloadedParses(std::move(parses));
        co_return OptionalContentResult::succeeded();
    } catch (const ContentManifestParseException& error) {
        failure = QStringLiteral("Manifest rejected: ") + exceptionText(error);
    } catch (const ContentBundleParseException& error) {
        failure = QStringLiteral("Market catalogue rejected: ") + exceptionText(error);
    } catch (...) {
        failure = QStringLiteral("Market catalogue failed: ") + currentExceptionText();
    }
    // Reached only from the handlers, as each path through the try block returns by itself.
    co_return OptionalContentResult::failed(failure);
}

// Exceptions from the store pass on to the awaiting caller here, unlike in downloadOn and
// hasUpdateOn.
QCoro::Task<> removeOn(ContentSyncService service, PreferenceStorePtr preferences) {
    ContentCacheStore store = storeOf(service, std::move(preferences), clockOf(service));
    co_await store.clearOptionalChunks();
}

// Compares the installed checksums with those the index lists now. A fault of any kind reads as
// "no update", so false does not prove that the set is current.
QCoro::Task<bool> hasUpdateOn(ContentSyncService service, PreferenceStorePtr preferences) {
    try {
        const ClockPtr clock = clockOf(service);
        const ContentCacheStore store = storeOf(service, std::move(preferences), clock);
        const ChunkChecksums installed = co_await store.readOptionalChunkChecksums();
        // With nothing installed there is nothing to update, and no request is sent.
        if (installed.isEmpty()) {
            co_return false;
        }
        const MarketIndex index = co_await fetchMarketIndex(recordClientOf(service, clock));
        // An index that lists no chunks also counts as no update, although it differs from the
        // installed set.
        if (index.kind != MarketIndex::Kind::listed) {
            co_return false;
        }
        ChunkChecksums listed;
        for (const ContentManifestChunk& chunk : index.manifest->chunks()) {
            listed.insert(chunk.key(), chunk.checksum());
        }
        // An added, dropped or changed chunk each counts. With {x: 1, y: 2} installed, a listing
        // of {x: 1, y: 3} or of {x: 1} alone gives true.
        co_return !mapsMatch(listed, installed);
    } catch (...) {
        co_return false;
    }
}

} // namespace content_sync
