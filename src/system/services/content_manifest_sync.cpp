// A sync from the manifest record: the manifest is compared with the cached one, verified
// cached chunks are reused, the others fetched; everything is verified, parsed, link-checked,
// merged (on workers) and committed as the new snapshot.

#include "core/models/format_errors.h"
#include "core/services/content_bundle_parser.h"
#include "core/services/content_link_validator.h"
#include "core/services/content_record_access.h"
#include "core/text/text_rules.h"
#include "system/services/content_sync_parts.h"
#include "system/services/content_sync_worker.h"

#include <QCoreApplication>
#include <QHash>

#include <coroutine>
#include <functional>
#include <map>
#include <utility>
#include <vector>

namespace content_sync {

namespace {

namespace ccs = content_cache_store;
namespace records = content_record_access;
using content_sync_worker::ExtractedPayloads;
using content_sync_worker::extractPayloadsOnWorker;
using content_sync_worker::prepareChunksOnWorker;
using content_sync_worker::PreparedChunk;
using worker_threads::onWorkerThread;

QString chunkMissingOnServer(const QString& key) {
    return QStringLiteral("Content chunk \"") + key +
           QStringLiteral("\" is missing on the server.");
}

QString chunkIntegrityFailed(const QString& key) {
    return QStringLiteral("Chunk integrity check failed for \"") + key +
           QStringLiteral("\" (checksum mismatch).");
}

// The manifest payload of a record list, when it has one.
std::optional<Json> manifestPayloadOf(Json response, const QString& key) {
    std::map<QString, Json> payloads = records::extractRecordPayloadsByKey(std::move(response));
    const auto it = payloads.find(key);
    if (it == payloads.end()) {
        return std::nullopt;
    }
    return std::move(it->second);
}

// A cached chunk a sync reuses: its text as stored and its parse (links unchecked), or the
// parse's error.
struct ReusedChunk {
    QString text;
    std::optional<ContentBundle> bundle;
    std::exception_ptr error;
};

// The cached chunks that verify against their checksums, by key, each decoded once: every
// entry located here and read, decoded, verified and parsed on workers, several at a time; what
// does not verify is released there (and fetched instead).
QCoro::Task<QHash<QString, ReusedChunk>> verifiedChunks(QHash<QString, CacheEntryReader> readers,
                                                        QHash<QString, QString> checksums) {
    std::function<QHash<QString, ReusedChunk>()> work = [readers, checksums]() {
        const QStringList keys = readers.keys();
        std::vector<std::optional<ReusedChunk>> chunks(std::size_t(keys.size()));
        worker_threads::inParallel(
            std::size_t(keys.size()), [&keys, &chunks, &readers, &checksums](std::size_t i) {
                const QString& key = keys.at(qsizetype(i));
                std::optional<QByteArray> bytes = readers.value(key).read();
                if (!bytes) {
                    return;
                }
                ReusedChunk chunk;
                chunk.text = QString::fromUtf8(*bytes);
                std::optional<content_sync_worker::Json> decoded;
                try {
                    decoded.emplace(content_sync_worker::decodeVerifiedChunk(
                        std::move(*bytes), checksums.value(key), key));
                } catch (...) {
                    return; // not the chunk the checksum names: fetched instead
                }
                try {
                    chunk.bundle.emplace(ContentBundleParser::parseMap(std::move(*decoded), false));
                } catch (...) {
                    chunk.error = std::current_exception();
                }
                chunks[i] = std::move(chunk);
            });
        QHash<QString, ReusedChunk> verified;
        for (qsizetype i = 0; i < keys.size(); ++i) {
            if (chunks[std::size_t(i)]) {
                verified.insert(keys.at(i), std::move(*chunks[std::size_t(i)]));
            }
        }
        return verified;
    };
    co_return co_await onWorkerThread(std::move(work));
}

// The chunk set of a sync, assembled on a worker: the fetched chunks as prepared and the
// reused ones as verified, the installed market catalogue appended; or the first error in
// manifest order.
struct AssembledChunks {
    std::shared_ptr<QList<ContentBundle>> bundles;
    ChunkChecksums checksums;
    ChunkTexts texts;
    std::exception_ptr error;
};

struct AssemblyInput {
    QList<ContentManifestChunk> required;
    std::map<QString, PreparedChunk> fetched;
    QHash<QString, ReusedChunk> reused;
    QList<ContentBundle> optional;
    ContentCatalog bundled;
};

AssembledChunks assemble(AssemblyInput& in) {
    AssembledChunks out;
    try {
        QList<ContentBundle> bundles;
        for (qsizetype i = 0; i < in.required.size(); ++i) {
            const ContentManifestChunk& chunk = in.required.at(i);
            const auto it = in.fetched.find(chunk.key());
            if (it != in.fetched.end()) {
                if (it->second.error) {
                    std::rethrow_exception(it->second.error);
                }
                out.texts.insert(chunk.key(), std::move(it->second.text));
                bundles.append(std::move(*it->second.bundle));
                in.fetched.erase(it);
            } else {
                ReusedChunk reused = in.reused.take(chunk.key());
                if (reused.error) {
                    std::rethrow_exception(reused.error);
                }
                out.texts.insert(chunk.key(), std::move(reused.text));
                bundles.append(std::move(*reused.bundle));
            }
            out.checksums.insert(chunk.key(), chunk.checksum());
        }
        bundles.append(in.optional);
        in.optional.clear();
        out.bundles = std::make_shared<QList<ContentBundle>>(std::move(bundles));
    } catch (...) {
        out.error = std::current_exception();
        out.bundles.reset();
    }
    return out;
}

// Awaits a merge that is no longer wanted and lets its catalog go on a worker.
QCoro::Task<> dropMerge(QCoro::Task<ContentCatalog> merge) {
    try {
        ContentCatalog dropped = co_await merge;
        worker_threads::releaseOnWorker(std::make_shared<ContentCatalog>(std::move(dropped)));
    } catch (...) {
        // Whatever failed is reported otherwise.
    }
}

// The merge of a chunk set onto the built-in catalog a bundle at a time, as the bundles come in
// (in the set's order): each step merges its bundle on a worker once the step before it is
// done, and builds the translation tree of what it made, so that the merge of the whole set
// (mergeAll, the same steps) is all but done when its last bundle comes. Every step has ended
// once the merge is taken or dropped.
class MergeAsTheyCome {
public:
    explicit MergeAsTheyCome(ContentCatalog base) : m_merged(start(std::move(base))) {}

    void add(ContentBundle bundle) {
        m_merged = step(std::move(m_merged), std::move(bundle));
        ++m_count;
    }

    // How many bundles it was given.
    qsizetype count() const { return m_count; }

    // The catalog with every bundle given merged onto the base; taken once.
    QCoro::Task<ContentCatalog> take() { return std::move(m_merged); }

    // Drops the merge once every step has ended.
    QCoro::Task<> drop() { return dropMerge(take()); }

private:
    static QCoro::Task<ContentCatalog> start(ContentCatalog base) { co_return base; }

    static QCoro::Task<ContentCatalog> step(QCoro::Task<ContentCatalog> before,
                                            ContentBundle bundle) {
        ContentCatalog base = co_await before;
        // Both go with the work and are let go on its worker.
        std::function<ContentCatalog()> work = [base = std::move(base),
                                                bundle = std::move(bundle)]() {
            ContentCatalog merged = base.mergeBundle(bundle);
            merged.localizationTree();
            return merged;
        };
        co_return co_await onWorkerThread(std::move(work));
    }

    QCoro::Task<ContentCatalog> m_merged;
    qsizetype m_count = 0;
};

// The bundles merged onto the built-in catalog on a worker.
QCoro::Task<ContentCatalog> mergeOnWorker(ContentCatalog bundled,
                                          std::shared_ptr<const QList<ContentBundle>> bundles) {
    // The bundles go with the work, so that this frame keeps no share of them.
    std::function<ContentCatalog()> work = [bundled, bundles = std::move(bundles)]() {
        return mergeAll(bundled, *bundles);
    };
    co_return co_await onWorkerThread(std::move(work));
}

// The links of the bundles checked side by side on workers against `merged`, the built-in
// catalog with the bundles merged onto it: the fault, or none.
struct LinkCheck {
    std::exception_ptr fault;
};

QCoro::Task<LinkCheck> checkLinksOnWorker(std::shared_ptr<const QList<ContentBundle>> bundles,
                                          ContentCatalog merged) {
    std::function<LinkCheck()> work = [bundles = std::move(bundles), merged]() {
        LinkCheck out;
        try {
            ContentLinkValidator::validateMergedBundles(*bundles, merged,
                                                        worker_threads::inParallel);
        } catch (...) {
            out.fault = std::current_exception();
        }
        return out;
    };
    try {
        co_return co_await onWorkerThread(std::move(work));
    } catch (...) {
        LinkCheck none; // no worker could take it
        none.fault = std::current_exception();
        co_return none;
    }
}

// One chunk's answer made ready on workers: the prepared payload of its key (none when the
// answer has no payload for it), or the fault its extraction raised; or no answer at all (the
// request failed, its retry too). The answer is released there.
struct ArrivedChunk {
    std::optional<PreparedChunk> prepared;
    std::exception_ptr error;
    bool answered = true;
};

QCoro::Task<ArrivedChunk> prepareArrived(Json response, QString key, bool digestText) {
    ArrivedChunk out;
    try {
        ExtractedPayloads extracted = co_await extractPayloadsOnWorker(std::move(response));
        if (extracted.error) {
            out.error = extracted.error;
            co_return out;
        }
        QStringList wanted; // a list made beside the co_await: GCC mishandles one made inside it
        wanted.append(key);
        std::map<QString, PreparedChunk> one = co_await prepareChunksOnWorker(
            std::move(extracted.payloads), std::move(wanted), digestText);
        const auto it = one.find(key);
        if (it != one.end()) {
            out.prepared.emplace(std::move(it->second));
        }
    } catch (...) {
        out.error = std::current_exception(); // no worker could take the work
    }
    co_return out;
}

// Opens once: when a chunk's answer is in (only its decoding left) or its request has ended.
// A coroutine that awaits it is resumed from the event loop, never inside the call that opens
// it.
class AnswerIn {
public:
    void open() {
        if (m_open) {
            return;
        }
        m_open = true;
        if (const std::coroutine_handle<> waiting = std::exchange(m_waiting, {})) {
            QMetaObject::invokeMethod(
                QCoreApplication::instance(), [waiting] { waiting.resume(); },
                Qt::QueuedConnection);
        }
    }

    // Awaited by name (see signal_wait.h for the GCC faults this avoids).
    class Awaiter {
    public:
        explicit Awaiter(AnswerIn* turn) : m_turn(turn) {}
        bool await_ready() const noexcept { return m_turn->m_open; }
        void await_suspend(std::coroutine_handle<> waiting) { m_turn->m_waiting = waiting; }
        void await_resume() const noexcept {}

    private:
        AnswerIn* m_turn;
    };

private:
    bool m_open = false;
    std::coroutine_handle<> m_waiting;
};

// One chunk's request (with its retry), opening `turn` when its answer is in or the request
// has ended, however it ended; then the answer decoded and made ready on workers. A request
// that fails before its answer (a fault raised while it is made or run) yielded nothing, as a
// request without an answer.
QCoro::Task<ArrivedChunk> fetchAndPrepare(ContentRecordClient client, QString key,
                                          std::shared_ptr<AnswerIn> turn, bool digestText) {
    std::optional<Json> response;
    try {
        // Made beside the co_await: GCC destroys a temporary made inside it twice.
        const remote_config_http::Received in = [turn] {
            turn->open();
        };
        response = co_await client.fetchChunkRecord(key, in);
    } catch (...) {
        response.reset();
    }
    turn->open();
    if (!response) {
        ArrivedChunk none;
        none.answered = false;
        co_return none;
    }
    co_return co_await prepareArrived(std::move(*response), std::move(key), digestText);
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
        co_return ContentSyncResult(run->cached.catalog, cachedStatus(run->store, run->cached),
                                    basisOf(run->cached));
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
        QHash<QString, QString> expected;
        for (const ContentManifestChunk& chunk : required) {
            expected.insert(chunk.key(), chunk.checksum());
        }

        // Verified cached texts are reused; the rest is asked for in one request.
        QHash<QString, CacheEntryReader> candidates;
        for (const ContentManifestChunk& chunk : required) {
            if (cachedChecksums.value(chunk.key()) == chunk.checksum()) {
                candidates.insert(chunk.key(),
                                  run->store.chunkReader(chunk.key(), chunk.checksum()));
            }
        }
        QHash<QString, ReusedChunk> reused;
        if (!candidates.isEmpty()) {
            reused = co_await verifiedChunks(std::move(candidates), expected);
        }
        QStringList missing;
        for (const ContentManifestChunk& chunk : required) {
            if (!reused.contains(chunk.key())) {
                missing.append(chunk.key());
            }
        }

        // The set is merged onto the built-in catalog in manifest order as its bundles come
        // in: the reused ones up to each fetched one as that is taken up. Should the order be
        // broken (a reused chunk that did not parse), the set is merged whole at the end.
        MergeAsTheyCome merge(run->bundled);
        qsizetype merged = 0;
        bool mergeInOrder = true;
        const auto mergeReusedUpTo = [&](const QString& key) {
            while (mergeInOrder && merged < required.size() && required.at(merged).key() != key) {
                const auto it = reused.constFind(required.at(merged).key());
                if (it == reused.cend() || !it->bundle) {
                    mergeInOrder = false;
                    return;
                }
                merge.add(*it->bundle);
                ++merged;
            }
        };
        const TakenUp mergeFetched = [&](const QString& key, const PreparedChunk& chunk) {
            mergeReusedUpTo(key);
            if (mergeInOrder && merged < required.size() && chunk.bundle) {
                merge.add(*chunk.bundle);
                ++merged;
            } else {
                mergeInOrder = false;
            }
        };

        // Fetched chunks are hashed, written and parsed on workers as they arrive, one at a
        // time; they are then taken up in manifest order, so the first fault in that order is
        // the one reported.
        std::map<QString, PreparedChunk> fetched;
        std::optional<std::pair<ContentSyncErrorCode, QString>> failure;
        if (!missing.isEmpty()) {
            std::optional<std::map<QString, PreparedChunk>> arrived;
            std::exception_ptr fetchFault;
            try {
                arrived = co_await fetchPreparedChunks(run->client, missing, expected, false,
                                                       mergeFetched);
            } catch (...) {
                fetchFault = std::current_exception();
            }
            if (fetchFault) {
                co_await merge.drop();
                std::rethrow_exception(fetchFault);
            }
            if (!arrived) {
                co_await merge.drop();
                co_return run->errorResult(ContentSyncErrorCode::fetchFailed, fetchFailedText);
            }
            std::map<QString, PreparedChunk>& prepared = *arrived;
            for (const QString& key : missing) {
                const auto it = prepared.find(key);
                if (it == prepared.end()) {
                    failure.emplace(ContentSyncErrorCode::manifestError, chunkMissingOnServer(key));
                    break;
                }
                if (it->second.checksum != expected.value(key)) {
                    failure.emplace(ContentSyncErrorCode::checksumMismatch,
                                    chunkIntegrityFailed(key));
                    break;
                }
                fetched.emplace(key, std::move(it->second));
            }
        }

        if (!failure) {
            OptionalBundles optional = co_await loadCachedOptionalBundles(run->store);
            mergeReusedUpTo(QString());
            for (const ContentBundle& bundle : optional.bundles) {
                merge.add(bundle);
            }
            auto input = std::make_shared<AssemblyInput>(
                AssemblyInput{required, std::move(fetched), std::move(reused),
                              std::move(optional.bundles), run->bundled});
            std::function<AssembledChunks()> work = [input]() {
                AssembledChunks out = assemble(*input);
                *input = AssemblyInput{{}, {}, {}, {}, input->bundled};
                return out;
            };
            AssembledChunks assembled = co_await onWorkerThread(std::move(work));
            if (assembled.error) {
                co_await merge.drop();
                std::rethrow_exception(assembled.error);
            }

            // The set's links are checked against the merge, all but done by now; the set is
            // committed once they pass, and the merge let go after a link fault. The bundles
            // are released on a worker once both are done (the work of each frees its share on
            // its worker; this one is the last).
            std::shared_ptr<QList<ContentBundle>> bundles = std::move(assembled.bundles);
            QCoro::Task<ContentCatalog> merging = merge.take();
            if (!mergeInOrder || merge.count() != bundles->size()) {
                co_await dropMerge(std::move(merging));
                merging = mergeOnWorker(run->bundled, bundles);
            }
            ContentCatalog catalog = co_await merging;
            const LinkCheck links = co_await checkLinksOnWorker(bundles, catalog);
            if (links.fault) {
                worker_threads::releaseOnWorker(
                    std::make_shared<ContentCatalog>(std::move(catalog)));
                worker_threads::releaseOnWorker(std::move(bundles));
                std::rethrow_exception(links.fault);
            }
            const QDateTime generatedAt = manifest.generatedAt().value_or(run->now);
            const std::optional<QString> previousVersion = run->store.readContentVersion();
            const QString manifestText = textOf(*payload);
            const bool committed = co_await run->store.commitChunkSet(
                run->now, assembled.checksums, std::move(assembled.texts),
                manifest.contentVersion(), manifestText, generatedAt);
            worker_threads::releaseOnWorker(std::move(bundles));
            if (!committed) {
                co_await run->store.restoreLastCheckedAtAfterFailedCommit(run->now,
                                                                          run->lastChecked);
                if (std::optional<ContentSyncResult> failed = run->storeFailure()) {
                    worker_threads::releaseOnWorker(
                        std::make_shared<ContentCatalog>(std::move(catalog)));
                    co_return std::move(*failed);
                }
            }
            // What was committed is the cache's content now: the next sync starts from it. The
            // market catalogue is the one read for it (its stamp as found then).
            std::shared_ptr<const LoadedContentBasis> basis;
            if (committed && optional.stamp) {
                basis = basisOf(CachedContent{
                    catalog, manifest, true, std::nullopt, std::nullopt, optional.damage,
                    ContentStamp{ccs::snapshotId(manifestText), optional.stamp->optional}});
            }
            co_return run->successResult(std::move(catalog), committed, generatedAt,
                                         manifest.contentVersion(), previousVersion,
                                         optional.damage, std::move(basis));
        }

        co_await merge.drop();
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

} // namespace

QCoro::Task<std::optional<std::map<QString, PreparedChunk>>>
fetchPreparedChunks(ContentRecordClient client, QStringList keys, QHash<QString, QString> expected,
                    bool digestTexts, TakenUp takenUp) {
    // The requests go one after another on the client's kept-alive connection, in key order;
    // the next one is sent as soon as the answer before it is in, while that answer is decoded
    // and prepared on workers. What is prepared is taken up in key order, and a fault found
    // there, or a chunk that got no answer, ends the fetching.
    std::vector<std::pair<QString, QCoro::Task<ArrivedChunk>>> arriving;
    std::size_t taken = 0;
    std::map<QString, PreparedChunk> prepared;
    std::exception_ptr error;
    bool faulted = false;
    bool answered = true;
    const auto takeUp = [&](ArrivedChunk one, const QString& key) {
        if (!one.answered) {
            answered = false;
            return;
        }
        if (one.error) {
            error = one.error;
        } else if (one.prepared) {
            faulted = one.prepared->checksum != expected.value(key);
            const auto placed = prepared.emplace(key, std::move(*one.prepared));
            if (!faulted && takenUp && placed.second && !placed.first->second.error) {
                takenUp(key, placed.first->second);
            }
            return;
        }
        faulted = true; // an extraction fault, or no payload: missing on the server
    };
    for (const QString& key : keys) {
        while (!faulted && answered && taken < arriving.size() &&
               arriving[taken].second.isReady()) {
            ArrivedChunk one = co_await arriving[taken].second; // ready: no suspension
            takeUp(std::move(one), arriving[taken].first);
            ++taken;
        }
        if (faulted || !answered) {
            break;
        }
        const auto turn = std::make_shared<AnswerIn>();
        arriving.emplace_back(key, fetchAndPrepare(client, key, turn, digestTexts));
        AnswerIn::Awaiter in(turn.get());
        co_await in;
    }
    // Every request and preparation ends before this does; after a fault, or a chunk without
    // an answer, the rest is dropped.
    for (; taken < arriving.size(); ++taken) {
        ArrivedChunk one = co_await arriving[taken].second;
        if (!faulted && answered) {
            takeUp(std::move(one), arriving[taken].first);
        }
    }
    if (error) {
        std::rethrow_exception(error);
    }
    if (!answered && !faulted) {
        co_return std::nullopt;
    }
    co_return prepared;
}

ContentSyncResult SyncRun::errorResult(ContentSyncErrorCode code, const QString& text) const {
    // The stored status with the failure: its next check a week after the stored last check,
    // which this run's check is, unless it could not be stored (an unwritable data folder) or
    // was put back after a refused commit: then the times still agree, and tell that the next
    // start checks again.
    return ContentSyncResult(cached.catalog,
                             withFaultsOf(store.readStatus(cached.hasCache, text, code), cached),
                             basisOf(cached));
}

std::optional<ContentSyncResult> SyncRun::storeFailure() const {
    if (store.lastFailureWasLaterCheck()) {
        return std::nullopt;
    }
    return errorResult(ContentSyncErrorCode::storeFailed,
                       storeFailedPrefix + store.lastFailure().value_or(QString()));
}

ContentSyncResult SyncRun::successResult(ContentCatalog catalog, bool stored,
                                         const QDateTime& generatedAt, const QString& version,
                                         const std::optional<QString>& previousVersion,
                                         const std::optional<QString>& optionalDamage,
                                         std::shared_ptr<const LoadedContentBasis> basis) const {
    const bool changed = previousVersion && *previousVersion != version;
    return ContentSyncResult(std::move(catalog),
                             ContentSyncStatus(stored, now, generatedAt, version, std::nullopt,
                                               std::nullopt, nextCheck(), changed)
                                 .withOptionalContentDamage(optionalDamage),
                             std::move(basis));
}

QCoro::Task<ContentSyncResult> resolveOn(ContentSyncService service, PreferenceStorePtr preferences,
                                         ContentCatalog bundled, bool force,
                                         std::shared_ptr<const LoadedContentBasis> from) {
    const ClockPtr clock = clockOf(service);
    const QDateTime now = clock->now();
    const ContentCacheStore store = storeOf(service, std::move(preferences), clock);
    // The catalog published last stands for the cache while the cache holds what it was built
    // from; else the cache is loaded.
    const std::optional<ContentStamp> stamp = store.contentStamp();
    std::optional<CachedContent> start;
    if (from && stamp && from->cached.stamp == stamp) {
        start.emplace(from->cached);
    } else {
        start.emplace(co_await loadCachedCatalog(store, bundled));
    }
    from.reset();
    CachedContent cached = std::move(*start);
    start.reset();
    const std::optional<QDateTime> lastChecked =
        ccs::effectiveLastCheck(store.readLastCheckedAt(), now);
    if (text_rules::isBlank(service.baseUrl) ||
        (!force && !service.shouldCheck(now, lastChecked))) {
        ContentSyncStatus status = cachedStatus(store, cached);
        std::shared_ptr<const LoadedContentBasis> basis = basisOf(cached);
        co_return ContentSyncResult(std::move(cached.catalog), std::move(status), std::move(basis));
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
    if (!result) {
        co_await run->store.writeLastCheckedAt(now);
        result.emplace(run->errorResult(failure->first, failure->second));
    }
    // The catalog the run started from, which the result may no longer share, is freed on a
    // worker.
    worker_threads::releaseOnWorker(
        std::make_shared<ContentCatalog>(std::move(run->cached.catalog)));
    co_return std::move(*result);
}

} // namespace content_sync
