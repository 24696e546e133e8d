#include "system/services/content_sync_service.h"

#include "core/models/content_manifest.h"
#include "core/models/format_errors.h"
#include "core/services/canonical_json.h"
#include "core/services/content_bundle_parser.h"
#include "core/services/content_link_validator.h"
#include "core/services/content_record_access.h"
#include "core/services/json_reader.h"
#include "core/text/text_rules.h"

#include <QCoro/QCoroFuture>
#include <QCryptographicHash>
#include <QFuture>
#include <QHash>
#include <QPromise>
#include <QSet>
#include <QThreadPool>

#include <algorithm>
#include <atomic>
#include <exception>
#include <map>
#include <thread>
#include <utility>
#include <vector>

namespace ccs = content_cache_store;
namespace records = content_record_access;

// A start from the cache in two steps: the snapshot's required chunks as the first step parsed
// and link-checked them, for the second step to add the optional ones in manifest order.
struct CachedStartRemainder {
    ContentCatalog bundled;
    QList<ContentManifestChunk> chunks;   // the manifest's, in its order
    QHash<QString, ContentBundle> parsed; // chunk name -> bundle, of the required chunks
};

namespace optional_content {

QString toString(OptionalContentPhase phase) {
    switch (phase) {
    case OptionalContentPhase::downloading:
        return QStringLiteral("OptionalContentPhase.downloading");
    case OptionalContentPhase::verifying:
        return QStringLiteral("OptionalContentPhase.verifying");
    case OptionalContentPhase::storing:
        return QStringLiteral("OptionalContentPhase.storing");
    }
    return QString();
}

QString chunkMissing(const QString& key) {
    return QStringLiteral("Market catalogue chunk \"") + key +
           QStringLiteral("\" is missing on the server.");
}

QString chunkCorrupt(const QString& key) {
    return QStringLiteral("Market catalogue chunk \"") + key +
           QStringLiteral("\" failed its integrity check.");
}

} // namespace optional_content

namespace {

using Json = nlohmann::ordered_json;

const QString fetchFailedText = QStringLiteral("Remote content fetch failed.");
const QString noBundleText = QStringLiteral("Remote content response did not include a bundle.");
const QString bundleMismatchText =
    QStringLiteral("Bundle integrity check failed (checksum mismatch).");

QString chunkMissingOnServer(const QString& key) {
    return QStringLiteral("Content chunk \"") + key +
           QStringLiteral("\" is missing on the server.");
}

QString chunkIntegrityFailed(const QString& key) {
    return QStringLiteral("Chunk integrity check failed for \"") + key +
           QStringLiteral("\" (checksum mismatch).");
}

ClockPtr clockOf(const ContentSyncService& service) {
    return service.clock ? service.clock : std::make_shared<SystemClock>();
}

ContentCacheStore storeOf(const ContentSyncService& service, PreferenceStorePtr preferences,
                          ClockPtr clock) {
    if (service.cacheFiles) {
        return ContentCacheStore(std::move(preferences), service.cacheFiles(), std::move(clock));
    }
    return ContentCacheStore::forApplication(std::move(preferences), std::move(clock));
}

ContentRecordClient recordClientOf(const ContentSyncService& service, ClockPtr clock) {
    ContentRecordClient client;
    client.baseUrl = service.baseUrl;
    client.collection = service.collection;
    client.manifestKey = service.manifestKey;
    client.contentKey = service.contentKey;
    client.requestTimeout = service.requestTimeout;
    client.payloadTimeout = service.payloadTimeout;
    client.maxAttempts = service.maxAttempts;
    client.retryDelay = service.retryDelay;
    client.fetchJson = service.fetchJson;
    client.delay = [clock](std::chrono::milliseconds pause) {
        return clock->delay(static_cast<int>(pause.count()));
    };
    return client;
}

QString textOf(const Json& value) {
    return QString::fromUtf8(canonical_json::compactJsonEncode(value));
}

// Runs work(0) ... work(count - 1) on up to as many threads as the processor has, this one
// included, and returns when every call has ended. The calls must not throw and must share
// nothing they change. For the pure, heavy steps of a sync (decoding, hashing and parsing
// chunks of several megabytes), whose results are taken up whole afterwards.
void inParallel(std::size_t count, const std::function<void(std::size_t)>& work) {
    const std::size_t threads =
        std::min<std::size_t>(count, std::max(1u, std::thread::hardware_concurrency()));
    std::atomic<std::size_t> next{0};
    const auto worker = [&next, count, &work] {
        for (std::size_t i = next++; i < count; i = next++) {
            work(i);
        }
    };
    std::vector<std::thread> pool;
    for (std::size_t t = 1; t < threads; ++t) {
        pool.emplace_back(worker);
    }
    worker();
    for (std::thread& thread : pool) {
        thread.join();
    }
}

// Decodes the payload texts of a record list into objects in place, several at a time. Only a
// text that decodes to an object is replaced, by that object, which the extraction then takes
// exactly as it would have taken the text; every other text (blank, not JSON, not an object)
// stays for the extraction to deal with in its order.
void decodePayloadTexts(Json& response) {
    const auto items = response.is_object() ? response.find("items") : response.end();
    if (!response.is_object() || items == response.end() || !items->is_array()) {
        return;
    }
    std::vector<Json*> texts;
    for (Json& record : *items) {
        if (record.is_object()) {
            const auto payload = record.find("payload");
            if (payload != record.end() && payload->is_string()) {
                texts.push_back(&*payload);
            }
        }
    }
    std::vector<std::optional<Json>> decoded(texts.size());
    inParallel(texts.size(), [&texts, &decoded](std::size_t i) {
        const std::string& text = texts[i]->get_ref<const std::string&>();
        const QByteArrayView bytes(text.data(), qsizetype(text.size()));
        try {
            if (!text_rules::isBlankUtf8(bytes)) {
                Json value = json_reader::parse(bytes);
                if (value.is_object()) {
                    decoded[i] = std::move(value);
                }
            }
        } catch (...) {
            // Left as text: the extraction meets the error in its place.
        }
    });
    for (std::size_t i = 0; i < texts.size(); ++i) {
        if (decoded[i]) {
            *texts[i] = std::move(*decoded[i]);
        }
    }
}

// The record payloads of a chunk response by key, their texts decoded several at a time.
std::map<QString, Json> extractPayloads(Json response) {
    decodePayloadTexts(response);
    return records::extractRecordPayloadsByKey(std::move(response));
}

// What the heavy steps make of one fetched chunk: its checksum, its text as stored and its
// parse, or the error that parse raised.
struct PreparedChunk {
    QString checksum;
    QString text;
    std::optional<ContentBundle> bundle;
    std::exception_ptr error;
};

// Hashes, writes and parses (links unchecked) each payload, several at a time. The payloads
// are consumed.
std::vector<PreparedChunk> prepareChunks(std::vector<Json*> payloads) {
    std::vector<PreparedChunk> prepared(payloads.size());
    inParallel(payloads.size(), [&payloads, &prepared](std::size_t i) {
        PreparedChunk& out = prepared[i];
        try {
            out.checksum = content_manifest::chunkContentChecksum(*payloads[i]);
            out.text = textOf(*payloads[i]);
            out.bundle.emplace(ContentBundleParser::parseMap(std::move(*payloads[i]), false));
        } catch (...) {
            out.error = std::current_exception();
        }
    });
    return prepared;
}

// Decodes a stored chunk and checks it against the checksum it is stored under. The bytes are
// released as soon as they are decoded.
Json decodeVerifiedChunk(QByteArray utf8, const QString& checksum, const QString& key) {
    Json chunk = json_reader::parse(utf8);
    utf8 = QByteArray();
    if (!chunk.is_object()) {
        throw ContentBundleParseException(QStringLiteral("Content chunk \"") + key +
                                          QStringLiteral("\" is not an object."));
    }
    if (content_manifest::chunkContentChecksum(chunk) != checksum) {
        throw ContentBundleParseException(QStringLiteral("Content chunk \"") + key +
                                          QStringLiteral("\" failed its cached checksum "
                                                         "verification."));
    }
    return chunk;
}

bool chunkJsonMatchesChecksum(const QString& text, const QString& checksum) {
    try {
        const Json chunk = json_reader::parse(text.toUtf8());
        return chunk.is_object() && content_manifest::chunkContentChecksum(chunk) == checksum;
    } catch (...) {
        return false;
    }
}

ContentCatalog mergeAll(ContentCatalog catalog, const QList<ContentBundle>& bundles) {
    for (const ContentBundle& bundle : bundles) {
        catalog = catalog.mergeBundle(bundle);
    }
    return catalog;
}

QString chunkName(const QString& key, const QString& checksum) {
    return key + u'.' + checksum;
}

// What a cache load yields.
struct CachedContent {
    ContentCatalog catalog;
    // The cached manifest, when the catalog was built from a snapshot.
    std::optional<ContentManifest> manifest;
    bool hasCache = false;
    std::optional<QString> lastError;
    std::optional<ContentSyncErrorCode> errorCode;
};

// The text of one installed market catalogue chunk, as stored (not yet verified).
struct InstalledChunkText {
    QString key;
    QString checksum;
    QByteArray utf8;
};

// The installed market catalogue chunks' texts, in the stored order; a chunk that cannot be
// read is passed over, as is one named in `skip` (key.checksum, already loaded from the
// manifest).
QCoro::Task<QList<InstalledChunkText>> readInstalledOptionalTexts(ContentCacheStore store,
                                                                  QSet<QString> skip) {
    QList<InstalledChunkText> texts;
    const ChunkChecksums installed = co_await store.readOptionalChunkChecksums();
    for (auto it = installed.cbegin(); it != installed.cend(); ++it) {
        if (skip.contains(chunkName(it.key(), it.value()))) {
            continue;
        }
        std::optional<QByteArray> text;
        try {
            text = co_await store.readChunkUtf8(it.key(), it.value());
        } catch (...) {
            text.reset();
        }
        if (text) {
            texts.append(InstalledChunkText{it.key(), it.value(), std::move(*text)});
        }
    }
    co_return texts;
}

// The installed market catalogue chunks, parsed without link checks; a chunk that cannot be
// read, verified or parsed is passed over, as is one named in `skip`.
QCoro::Task<QList<ContentBundle>> loadCachedOptionalBundles(ContentCacheStore store,
                                                            QSet<QString> skip) {
    QList<InstalledChunkText> texts = co_await readInstalledOptionalTexts(store, std::move(skip));
    QList<ContentBundle> bundles;
    for (InstalledChunkText& text : texts) {
        try {
            bundles.append(ContentBundleParser::parseMap(
                decodeVerifiedChunk(std::move(text.utf8), text.checksum, text.key), false));
        } catch (...) {
            // A damaged installed chunk leaves the catalogue out; the required content stays.
        }
    }
    co_return bundles;
}

// The legacy single bundle, with the installed market catalogue, after the snapshot (if any)
// failed with `lastError`; else `bundled` with no cache.
QCoro::Task<CachedContent> loadLegacyCache(ContentCacheStore store, ContentCatalog bundled,
                                           std::optional<QString> lastError,
                                           std::optional<ContentSyncErrorCode> errorCode) {
    const auto failed = [&lastError, &errorCode](const QString& error) {
        lastError = QStringLiteral("Invalid cached content: ") + error;
        errorCode = ContentSyncErrorCode::cacheError;
    };
    std::optional<QString> bundleText = co_await store.readBundleJson();
    if (bundleText) {
        std::optional<QString> failure;
        try {
            const QByteArray utf8 = bundleText->toUtf8();
            bundleText.reset();
            const ContentBundle bundle = ContentBundleParser::parseJson(utf8);
            QList<ContentBundle> bundles{bundle};
            bundles.append(co_await loadCachedOptionalBundles(store, {}));
            co_return CachedContent{mergeAll(bundled, bundles), std::nullopt, true, lastError,
                                    errorCode};
        } catch (...) {
            failure = currentExceptionText();
        }
        failed(*failure);
    }
    co_return CachedContent{std::move(bundled), std::nullopt, false, lastError, errorCode};
}

QCoro::Task<CachedContent> loadCachedCatalog(ContentCacheStore store, ContentCatalog bundled) {
    std::optional<QString> lastError;
    std::optional<ContentSyncErrorCode> errorCode;
    const auto failed = [&lastError, &errorCode](const QString& error) {
        lastError = QStringLiteral("Invalid cached content: ") + error;
        errorCode = ContentSyncErrorCode::cacheError;
    };

    std::optional<QString> manifestText = co_await store.readManifestJson();
    if (manifestText) {
        std::optional<QString> failure;
        try {
            const ContentManifest manifest = ContentManifest::parseJson(manifestText->toUtf8());
            QList<ContentBundle> bundles;
            QSet<QString> loaded;
            for (const ContentManifestChunk& chunk : manifest.chunks()) {
                std::optional<QByteArray> text =
                    co_await store.readChunkUtf8(chunk.key(), chunk.checksum());
                if (!text) {
                    if (content_manifest::isOptionalChunkKey(chunk.key())) {
                        continue;
                    }
                    throw ContentBundleParseException(QStringLiteral("Cached chunk \"") +
                                                      chunk.key() +
                                                      QStringLiteral("\" is missing."));
                }
                bundles.append(ContentBundleParser::parseMap(
                    decodeVerifiedChunk(std::move(*text), chunk.checksum(), chunk.key()), false));
                loaded.insert(chunkName(chunk.key(), chunk.checksum()));
            }
            bundles.append(co_await loadCachedOptionalBundles(store, loaded));
            ContentLinkValidator::validateBundles(bundles, bundled);
            ContentCatalog catalog = mergeAll(bundled, bundles);
            co_return CachedContent{std::move(catalog), manifest, true, std::nullopt, std::nullopt};
        } catch (...) {
            failure = currentExceptionText();
        }
        failed(*failure);
    }
    co_return co_await loadLegacyCache(std::move(store), std::move(bundled), lastError, errorCode);
}

// One optional chunk as read for the second step; `strict` when the manifest names it (a fault
// then fails the snapshot), else an installed chunk that a fault leaves out.
struct OptionalChunkText {
    QString key;
    QString checksum;
    QByteArray utf8;
    bool strict = false;
    qsizetype position = 0; // in the bundle list of the second step
};

// What the second step's worker makes of the whole snapshot: the catalog, or the text of the
// first fault.
struct CompletedSnapshot {
    std::optional<ContentCatalog> catalog;
    QString failure;
};

// Runs `work` on a thread of the global pool; the calling coroutine resumes on its own thread
// with the result. `work` must share nothing that changes.
template <class T> QCoro::Task<T> onWorkerThread(std::function<T()> work) {
    auto promise = std::make_shared<QPromise<T>>();
    QFuture<T> future = promise->future();
    promise->start();
    QThreadPool::globalInstance()->start([promise, work = std::move(work)] {
        promise->addResult(work());
        promise->finish();
    });
    co_return co_await future;
}

CompletedSnapshot completeSnapshot(const CachedStartRemainder& step,
                                   std::vector<OptionalChunkText> texts) {
    CompletedSnapshot out;
    try {
        QList<std::optional<ContentBundle>> ordered;
        for (const ContentManifestChunk& chunk : step.chunks) {
            if (content_manifest::isOptionalChunkKey(chunk.key())) {
                ordered.append(std::nullopt);
            } else {
                const auto parsed = step.parsed.constFind(chunkName(chunk.key(), chunk.checksum()));
                ordered.append(parsed == step.parsed.cend() ? std::nullopt
                                                            : std::optional(parsed.value()));
            }
        }
        for (OptionalChunkText& text : texts) {
            std::optional<ContentBundle> bundle;
            if (text.strict) {
                bundle.emplace(ContentBundleParser::parseMap(
                    decodeVerifiedChunk(std::move(text.utf8), text.checksum, text.key), false));
            } else {
                try {
                    bundle.emplace(ContentBundleParser::parseMap(
                        decodeVerifiedChunk(std::move(text.utf8), text.checksum, text.key), false));
                } catch (...) {
                    // A damaged installed chunk leaves the catalogue out; the required content
                    // stays.
                }
            }
            while (ordered.size() <= text.position) {
                ordered.append(std::nullopt);
            }
            ordered[text.position] = std::move(bundle);
        }
        QList<ContentBundle> bundles;
        for (std::optional<ContentBundle>& bundle : ordered) {
            if (bundle) {
                bundles.append(std::move(*bundle));
            }
        }
        ordered.clear();
        ContentLinkValidator::validateBundles(bundles, step.bundled);
        ContentCatalog catalog = mergeAll(step.bundled, bundles);
        // Built here, so that installing the overlay costs the interface thread nothing.
        catalog.localizationTree();
        out.catalog.emplace(std::move(catalog));
    } catch (...) {
        out.failure = currentExceptionText();
    }
    return out;
}

// One sync run from the manifest request on.
struct SyncRun {
    ContentSyncService service;
    ContentCacheStore store;
    ContentRecordClient client;
    ContentCatalog bundled;
    CachedContent cached;
    QDateTime now;
    std::optional<QDateTime> lastChecked;

    QDateTime nextCheck() const { return now.addSecs(service.checkInterval.count()); }

    ContentSyncResult errorResult(ContentSyncErrorCode code, const QString& text) const {
        return ContentSyncResult(
            cached.catalog, store.readStatus(cached.hasCache, text, code).copyWith(nextCheck()));
    }

    ContentSyncResult successResult(ContentCatalog catalog, bool stored,
                                    const QDateTime& generatedAt, const QString& version,
                                    const std::optional<QString>& previousVersion) const {
        const bool changed = previousVersion && *previousVersion != version;
        return ContentSyncResult(std::move(catalog),
                                 ContentSyncStatus(stored, now, generatedAt, version, std::nullopt,
                                                   std::nullopt, nextCheck(), changed));
    }
};

// The manifest payload of a record list, when it has one.
std::optional<Json> manifestPayloadOf(Json response, const QString& key) {
    std::map<QString, Json> payloads = records::extractRecordPayloadsByKey(std::move(response));
    const auto it = payloads.find(key);
    if (it == payloads.end()) {
        return std::nullopt;
    }
    return std::move(it->second);
}

// Rewrites a chunk cache of the earlier layout (key.json entries and a plain manifest) as a
// snapshot, when every required chunk is there and verifies.
using RunPtr = std::shared_ptr<SyncRun>;

QCoro::Task<> migrateLegacyChunkCache(RunPtr run, ContentManifest manifest, Json payload) {
    ChunkChecksums checksums;
    ChunkTexts texts;
    for (const ContentManifestChunk& chunk : manifest.requiredChunks()) {
        const std::optional<QString> text =
            co_await run->store.readChunkJson(chunk.key(), chunk.checksum());
        if (!text || !chunkJsonMatchesChecksum(*text, chunk.checksum())) {
            co_return;
        }
        checksums.insert(chunk.key(), chunk.checksum());
        texts.insert(chunk.key(), *text);
    }
    co_await run->store.commitChunkSet(run->now, checksums, texts, manifest.contentVersion(),
                                       textOf(payload), manifest.generatedAt().value_or(run->now));
}

QCoro::Task<ContentSyncResult> syncFromLegacyRecord(RunPtr run) {
    std::optional<Json> response = co_await run->client.fetchLegacyRecords();
    if (!response) {
        co_return run->errorResult(ContentSyncErrorCode::fetchFailed, fetchFailedText);
    }
    const std::optional<QString> checksum = records::extractChecksum(*response);
    std::optional<Json> bundle = records::extractBundlePayload(std::move(*response));
    if (!bundle) {
        co_return run->errorResult(ContentSyncErrorCode::noBundle, noBundleText);
    }
    // The checksum covers the bundle without the member that carries it.
    if (!checksum || checksum->isEmpty()) {
        co_return run->errorResult(ContentSyncErrorCode::checksumMismatch, bundleMismatchText);
    }
    {
        Json hashed = *bundle;
        hashed.erase("checksum");
        const QString digest =
            QString::fromLatin1(QCryptographicHash::hash(canonical_json::compactJsonEncode(hashed),
                                                         QCryptographicHash::Sha256)
                                    .toHex());
        if (digest != checksum->toLower()) {
            co_return run->errorResult(ContentSyncErrorCode::checksumMismatch, bundleMismatchText);
        }
    }
    const ContentBundle parsed = ContentBundleParser::parseMap(*bundle, true);
    const QDateTime generatedAt = parsed.generatedAt().value_or(run->now);
    const std::optional<QString> previousVersion = run->store.readContentVersion();
    const QString text = textOf(*bundle);
    bundle.reset();
    const bool stored =
        co_await run->store.writeBundle(text, run->now, parsed.contentVersion(), generatedAt);
    if (!stored) {
        co_await run->store.restoreLastCheckedAtAfterFailedCommit(run->now, run->lastChecked);
    }
    QList<ContentBundle> bundles{parsed};
    bundles.append(co_await loadCachedOptionalBundles(run->store, {}));
    co_return run->successResult(mergeAll(run->bundled, bundles), stored, generatedAt,
                                 parsed.contentVersion(), previousVersion);
}

// Steps from the manifest request to the commit. Errors of the manifest rules and every other
// exception reach the caller.
QCoro::Task<ContentSyncResult> syncFromManifest(RunPtr run) {
    std::optional<Json> response = co_await run->client.fetchManifestRecords();
    co_await run->store.writeLastCheckedAt(run->now);
    if (!response) {
        co_return run->errorResult(ContentSyncErrorCode::fetchFailed, fetchFailedText);
    }
    std::optional<Json> payload = manifestPayloadOf(std::move(*response), run->service.manifestKey);
    if (!payload) {
        co_return co_await syncFromLegacyRecord(run);
    }
    ContentManifest manifest = ContentManifest::parseMap(*payload);
    if (run->cached.manifest && manifest.describesSameContentAs(*run->cached.manifest)) {
        if (!run->store.hasChunkSnapshot()) {
            co_await migrateLegacyChunkCache(run, manifest, *payload);
        }
        co_return ContentSyncResult(run->cached.catalog,
                                    run->store.readStatus(run->cached.hasCache));
    }

    QHash<QString, QString> cachedChecksums;
    if (run->cached.manifest) {
        for (const ContentManifestChunk& chunk : run->cached.manifest->chunks()) {
            cachedChecksums.insert(chunk.key(), chunk.checksum());
        }
    }

    bool manifestFetchedAgain = false;
    for (;;) {
        const QList<ContentManifestChunk> required = manifest.requiredChunks();

        // Verified cached texts are reused; the rest is asked for in one request.
        QHash<QString, QString> reused;
        QStringList missing;
        for (const ContentManifestChunk& chunk : required) {
            std::optional<QString> text;
            if (cachedChecksums.value(chunk.key()) == chunk.checksum()) {
                text = co_await run->store.readChunkJson(chunk.key(), chunk.checksum());
            }
            if (text && chunkJsonMatchesChecksum(*text, chunk.checksum())) {
                reused.insert(chunk.key(), *text);
            } else {
                missing.append(chunk.key());
            }
        }

        // Fetched chunks are hashed, written and parsed as they arrive, several at a time; they
        // are then taken up in manifest order, so the first fault in that order is the one
        // reported.
        std::map<QString, PreparedChunk> fetched;
        std::optional<std::pair<ContentSyncErrorCode, QString>> failure;
        if (!missing.isEmpty()) {
            std::optional<Json> chunkResponse = co_await run->client.fetchChunkRecords(missing);
            if (!chunkResponse) {
                co_return run->errorResult(ContentSyncErrorCode::fetchFailed, fetchFailedText);
            }
            std::map<QString, Json> payloads = extractPayloads(std::move(*chunkResponse));
            chunkResponse.reset();
            QStringList present;
            std::vector<Json*> toPrepare;
            for (const QString& key : missing) {
                const auto it = payloads.find(key);
                if (it != payloads.end()) {
                    present.append(key);
                    toPrepare.push_back(&it->second);
                }
            }
            std::vector<PreparedChunk> prepared = prepareChunks(std::move(toPrepare));
            payloads.clear();
            QHash<QString, QString> expected;
            for (const ContentManifestChunk& chunk : required) {
                expected.insert(chunk.key(), chunk.checksum());
            }
            for (const QString& key : missing) {
                const qsizetype at = present.indexOf(key);
                if (at < 0) {
                    failure.emplace(ContentSyncErrorCode::manifestError, chunkMissingOnServer(key));
                    break;
                }
                if (prepared[std::size_t(at)].checksum != expected.value(key)) {
                    failure.emplace(ContentSyncErrorCode::checksumMismatch,
                                    chunkIntegrityFailed(key));
                    break;
                }
                fetched.emplace(key, std::move(prepared[std::size_t(at)]));
            }
        }

        if (!failure) {
            QList<ContentBundle> bundles;
            ChunkChecksums checksums;
            ChunkTexts texts;
            for (const ContentManifestChunk& chunk : required) {
                const auto it = fetched.find(chunk.key());
                if (it != fetched.end()) {
                    if (it->second.error) {
                        std::rethrow_exception(it->second.error);
                    }
                    texts.insert(chunk.key(), std::move(it->second.text));
                    bundles.append(std::move(*it->second.bundle));
                    fetched.erase(it);
                } else {
                    // Reused cached texts verify as they decode.
                    const QString text = reused.take(chunk.key());
                    texts.insert(chunk.key(), text);
                    bundles.append(ContentBundleParser::parseMap(
                        decodeVerifiedChunk(text.toUtf8(), chunk.checksum(), chunk.key()), false));
                }
                checksums.insert(chunk.key(), chunk.checksum());
            }
            bundles.append(co_await loadCachedOptionalBundles(run->store, {}));
            ContentLinkValidator::validateBundles(bundles, run->bundled);
            ContentCatalog catalog = mergeAll(run->bundled, bundles);
            bundles.clear();

            const QDateTime generatedAt = manifest.generatedAt().value_or(run->now);
            const std::optional<QString> previousVersion = run->store.readContentVersion();
            const bool committed = co_await run->store.commitChunkSet(
                run->now, checksums, texts, manifest.contentVersion(), textOf(*payload),
                generatedAt);
            if (!committed) {
                co_await run->store.restoreLastCheckedAtAfterFailedCommit(run->now,
                                                                          run->lastChecked);
            }
            co_return run->successResult(std::move(catalog), committed, generatedAt,
                                         manifest.contentVersion(), previousVersion);
        }

        // A chunk that is missing or does not match may be one the server has replaced since
        // the manifest was read: one more look at the manifest.
        if (manifestFetchedAgain) {
            co_return run->errorResult(failure->first, failure->second);
        }
        manifestFetchedAgain = true;
        std::optional<Json> again = co_await run->client.fetchManifestRecords();
        if (!again) {
            co_return run->errorResult(failure->first, failure->second);
        }
        std::optional<Json> renewedPayload =
            manifestPayloadOf(std::move(*again), run->service.manifestKey);
        if (!renewedPayload) {
            co_return run->errorResult(failure->first, failure->second);
        }
        ContentManifest renewed = ContentManifest::parseMap(*renewedPayload);
        if (renewed.describesSameContentAs(manifest)) {
            co_return run->errorResult(failure->first, failure->second);
        }
        manifest = std::move(renewed);
        payload = std::move(renewedPayload);
    }
}

QCoro::Task<ContentSyncResult> resolveCachedOn(ContentSyncService service,
                                               PreferenceStorePtr preferences,
                                               ContentCatalog bundled) {
    const ContentCacheStore store = storeOf(service, std::move(preferences), clockOf(service));
    CachedContent cached = co_await loadCachedCatalog(store, std::move(bundled));
    co_return ContentSyncResult(
        std::move(cached.catalog),
        store.readStatus(cached.hasCache, cached.lastError, cached.errorCode));
}

QCoro::Task<CachedStart> resolveCachedStartOn(ContentSyncService service,
                                              PreferenceStorePtr preferences,
                                              ContentCatalog bundled) {
    const ContentCacheStore store = storeOf(service, std::move(preferences), clockOf(service));
    const auto whole = [&store](CachedContent cached) {
        return CachedStart{ContentSyncResult(std::move(cached.catalog),
                                             store.readStatus(cached.hasCache, cached.lastError,
                                                              cached.errorCode)),
                           nullptr};
    };
    const std::optional<QString> manifestText = co_await store.readManifestJson();
    std::optional<ContentManifest> manifest;
    if (manifestText) {
        try {
            manifest.emplace(ContentManifest::parseJson(manifestText->toUtf8()));
        } catch (...) {
            manifest.reset();
        }
    }
    bool optional = false;
    if (manifest) {
        for (const ContentManifestChunk& chunk : manifest->chunks()) {
            optional = optional || content_manifest::isOptionalChunkKey(chunk.key());
        }
        const ChunkChecksums installed = co_await store.readOptionalChunkChecksums();
        optional = optional || !installed.isEmpty();
    }
    if (!optional) {
        // Nothing to leave for later (or a cache that does not read as a snapshot): the whole
        // load at once, with its own account of any fault.
        co_return whole(co_await loadCachedCatalog(store, std::move(bundled)));
    }

    auto remainder = std::make_shared<CachedStartRemainder>(
        CachedStartRemainder{bundled, manifest->chunks(), {}});
    bool complete = true;
    std::optional<ContentCatalog> first;
    try {
        QList<ContentBundle> bundles;
        for (const ContentManifestChunk& chunk : manifest->chunks()) {
            if (content_manifest::isOptionalChunkKey(chunk.key())) {
                continue;
            }
            std::optional<QByteArray> text =
                co_await store.readChunkUtf8(chunk.key(), chunk.checksum());
            if (!text) {
                complete = false;
                break;
            }
            ContentBundle bundle = ContentBundleParser::parseMap(
                decodeVerifiedChunk(std::move(*text), chunk.checksum(), chunk.key()), false);
            remainder->parsed.insert(chunkName(chunk.key(), chunk.checksum()), bundle);
            bundles.append(std::move(bundle));
        }
        if (complete) {
            ContentLinkValidator::validateBundles(bundles, bundled);
            first.emplace(mergeAll(bundled, bundles));
        }
    } catch (...) {
        first.reset();
    }
    if (!first) {
        // The required chunks fail on their own: the whole load reports it as it always has.
        co_return whole(co_await loadCachedCatalog(store, std::move(bundled)));
    }
    co_return CachedStart{ContentSyncResult(std::move(*first), store.readStatus(true)),
                          std::move(remainder)};
}

QCoro::Task<ContentSyncResult>
completeCachedStartOn(ContentSyncService service, PreferenceStorePtr preferences,
                      std::shared_ptr<const CachedStartRemainder> remainder) {
    const ContentCacheStore store = storeOf(service, std::move(preferences), clockOf(service));
    // The optional chunks are read here, in the order the whole load reads them: those the
    // manifest names, then the other installed ones.
    std::vector<OptionalChunkText> texts;
    std::optional<QString> readFailure;
    try {
        QSet<QString> named;
        qsizetype position = 0;
        for (const ContentManifestChunk& chunk : remainder->chunks) {
            const qsizetype at = position++;
            if (!content_manifest::isOptionalChunkKey(chunk.key())) {
                named.insert(chunkName(chunk.key(), chunk.checksum()));
                continue;
            }
            std::optional<QByteArray> text =
                co_await store.readChunkUtf8(chunk.key(), chunk.checksum());
            if (!text) {
                continue;
            }
            named.insert(chunkName(chunk.key(), chunk.checksum()));
            texts.push_back(
                OptionalChunkText{chunk.key(), chunk.checksum(), std::move(*text), true, at});
        }
        QList<InstalledChunkText> installed =
            co_await readInstalledOptionalTexts(store, std::move(named));
        for (InstalledChunkText& text : installed) {
            texts.push_back(OptionalChunkText{text.key, text.checksum, std::move(text.utf8), false,
                                              position++});
        }
    } catch (...) {
        readFailure = currentExceptionText();
    }

    CompletedSnapshot done;
    if (readFailure) {
        done.failure = *readFailure;
    } else {
        std::function<CompletedSnapshot()> work = [remainder, texts = std::move(texts)]() mutable {
            return completeSnapshot(*remainder, std::move(texts));
        };
        done = co_await onWorkerThread(std::move(work));
    }
    if (done.catalog) {
        co_return ContentSyncResult(std::move(*done.catalog), store.readStatus(true));
    }
    CachedContent legacy = co_await loadLegacyCache(
        store, remainder->bundled, QStringLiteral("Invalid cached content: ") + done.failure,
        ContentSyncErrorCode::cacheError);
    co_return ContentSyncResult(
        std::move(legacy.catalog),
        store.readStatus(legacy.hasCache, legacy.lastError, legacy.errorCode));
}

QCoro::Task<ContentSyncResult> resolveOn(ContentSyncService service, PreferenceStorePtr preferences,
                                         ContentCatalog bundled, bool force) {
    const ClockPtr clock = clockOf(service);
    const QDateTime now = clock->now();
    const ContentCacheStore store = storeOf(service, std::move(preferences), clock);
    CachedContent cached = co_await loadCachedCatalog(store, bundled);
    const std::optional<QDateTime> lastChecked =
        ccs::effectiveLastCheck(store.readLastCheckedAt(), now);
    if (text_rules::isBlank(service.baseUrl) ||
        (!force && !service.shouldCheck(now, lastChecked))) {
        co_return ContentSyncResult(
            std::move(cached.catalog),
            store.readStatus(cached.hasCache, cached.lastError, cached.errorCode));
    }

    const ContentRecordClient client = recordClientOf(service, clock);
    const RunPtr run =
        std::make_shared<SyncRun>(SyncRun{std::move(service), store, client, std::move(bundled),
                                          std::move(cached), now, lastChecked});
    std::optional<ContentSyncResult> result;
    std::optional<std::pair<ContentSyncErrorCode, QString>> failure;
    try {
        result.emplace(co_await syncFromManifest(run));
    } catch (const ContentManifestParseException& error) {
        failure.emplace(ContentSyncErrorCode::manifestError,
                        QStringLiteral("Remote content manifest rejected: ") +
                            exceptionText(error));
    } catch (...) {
        failure.emplace(ContentSyncErrorCode::parseError,
                        QStringLiteral("Remote content rejected: ") + currentExceptionText());
    }
    if (result) {
        co_return std::move(*result);
    }
    co_await run->store.writeLastCheckedAt(now);
    co_return run->errorResult(failure->first, failure->second);
}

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
        std::map<QString, Json> payloads = extractPayloads(std::move(*response));
        response.reset();

        report(OptionalContentPhase::verifying);
        // Every chunk is hashed, written and parsed (to prove it well formed) several at a
        // time, then taken up in index order: the first fault in that order ends the download.
        std::vector<Json*> toPrepare;
        std::vector<qsizetype> slot(std::size_t(chunks.size()), -1);
        for (qsizetype i = 0; i < chunks.size(); ++i) {
            const auto it = payloads.find(chunks.at(i).key());
            if (it != payloads.end()) {
                slot[std::size_t(i)] = qsizetype(toPrepare.size());
                toPrepare.push_back(&it->second);
            }
        }
        std::vector<PreparedChunk> prepared = prepareChunks(std::move(toPrepare));
        payloads.clear();
        ChunkChecksums checksums;
        ChunkTexts texts;
        for (qsizetype i = 0; i < chunks.size(); ++i) {
            const ContentManifestChunk& chunk = chunks.at(i);
            if (slot[std::size_t(i)] < 0) {
                co_return OptionalContentResult::failed(
                    optional_content::chunkMissing(chunk.key()));
            }
            PreparedChunk& ready = prepared[std::size_t(slot[std::size_t(i)])];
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
        prepared.clear();

        report(OptionalContentPhase::storing);
        const bool stored = co_await store.commitOptionalChunks(checksums, texts);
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

} // namespace

ContentSyncService ContentSyncService::fromSettings(const RemoteConfigSettings& settings) {
    ContentSyncService service;
    service.baseUrl = settings.baseUrl;
    service.fetchJson = remote_config_http::fetcher(settings.httpClientOptions());
    return service;
}

bool ContentSyncService::shouldCheck(const QDateTime& now,
                                     const std::optional<QDateTime>& lastCheckedAt) const {
    const std::optional<QDateTime> last = ccs::effectiveLastCheck(lastCheckedAt, now);
    if (!last) {
        return true;
    }
    return now >= last->addSecs(checkInterval.count());
}

ContentCacheStore ContentSyncService::cacheStore(PreferenceStorePtr preferences) const {
    return storeOf(*this, std::move(preferences), clockOf(*this));
}

QCoro::Task<ContentSyncResult>
ContentSyncService::resolveCachedCatalog(PreferenceStorePtr preferences,
                                         ContentCatalog bundled) const {
    return resolveCachedOn(*this, std::move(preferences), std::move(bundled));
}

QCoro::Task<CachedStart> ContentSyncService::resolveCachedStart(PreferenceStorePtr preferences,
                                                                ContentCatalog bundled) const {
    return resolveCachedStartOn(*this, std::move(preferences), std::move(bundled));
}

QCoro::Task<ContentSyncResult> ContentSyncService::completeCachedStart(
    PreferenceStorePtr preferences, std::shared_ptr<const CachedStartRemainder> remainder) const {
    return completeCachedStartOn(*this, std::move(preferences), std::move(remainder));
}

QCoro::Task<ContentSyncResult> ContentSyncService::resolveCatalog(PreferenceStorePtr preferences,
                                                                  ContentCatalog bundled,
                                                                  bool force) const {
    return resolveOn(*this, std::move(preferences), std::move(bundled), force);
}

QCoro::Task<OptionalContentState>
ContentSyncService::readOptionalContentState(PreferenceStorePtr preferences) const {
    return readOptionalStateOn(*this, std::move(preferences));
}

QCoro::Task<OptionalContentResult>
ContentSyncService::downloadOptionalContent(PreferenceStorePtr preferences,
                                            PhaseCallback onPhase) const {
    return downloadOn(*this, std::move(preferences), std::move(onPhase));
}

QCoro::Task<> ContentSyncService::removeOptionalContent(PreferenceStorePtr preferences) const {
    return removeOn(*this, std::move(preferences));
}

QCoro::Task<bool>
ContentSyncService::hasOptionalContentUpdate(PreferenceStorePtr preferences) const {
    return hasUpdateOn(*this, std::move(preferences));
}
