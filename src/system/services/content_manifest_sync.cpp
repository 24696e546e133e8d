// A sync from the manifest record: the manifest is compared with the cached one, verified
// cached chunks are reused, the others fetched; everything is verified, parsed, link-checked,
// merged (on workers) and committed as the new snapshot.

#include "core/models/format_errors.h"
#include "core/services/content_bundle_parser.h"
#include "core/services/content_link_validator.h"
#include "core/services/content_record_access.h"
#include "core/text/text_rules.h"
#include "system/platform/background_work.h"
#include "system/platform/interface_thread_work.h"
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

// The bundles of a set, shared by the merge, the link check and the sync; whoever lets go of
// them last frees them, which belongs on a worker (a free on the interface thread is counted).
std::shared_ptr<QList<ContentBundle>> sharedBundles(QList<ContentBundle> bundles) {
    return std::shared_ptr<QList<ContentBundle>>(
        new QList<ContentBundle>(std::move(bundles)), [](const QList<ContentBundle>* freed) {
            interface_thread_work::note(interface_thread_work::Step::bundleFree, 0);
            delete freed;
        });
}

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
        out.bundles = sharedBundles(std::move(bundles));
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

QCoro::Task<> nothingToDrop() {
    co_return;
}

// The merge of a chunk set onto the built-in catalog a bundle at a time, as the bundles come in
// (in the set's order): each step merges its bundle on a worker once the step before it is
// done, and builds the translation tree of what it made, so that the merge of the whole set
// (mergeAll, the same steps) is all but done when its last bundle comes. Every step has ended
// once the merge is taken and awaited, or dropped; until it has, each counts as background work
// under way.
class MergeAsTheyCome {
public:
    explicit MergeAsTheyCome(ContentCatalog base) : m_merged(start(std::move(base))) {}

    void add(ContentBundle bundle) {
        m_merged = step(std::move(m_merged), std::move(bundle));
        ++m_count;
    }

    // How many bundles it was given.
    qsizetype count() const { return m_count; }

    // Neither taken nor dropped yet.
    bool held() const { return m_held; }

    // The catalog with every bundle given merged onto the base; taken once.
    QCoro::Task<ContentCatalog> take() {
        m_held = false;
        return std::move(m_merged);
    }

    // Drops the merge, when it is still held, once every step has ended.
    QCoro::Task<> drop() { return m_held ? dropMerge(take()) : nothingToDrop(); }

private:
    static QCoro::Task<ContentCatalog> start(ContentCatalog base) { co_return base; }

    static QCoro::Task<ContentCatalog> step(QCoro::Task<ContentCatalog> before,
                                            ContentBundle bundle) {
        const background_work::Step underWay;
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
    bool m_held = true;
};

// One manifest's chunk set as a sync attempts it: the manifest, its payload (stored with the
// set) and its required chunks, in order, with their checksums.
struct ChunkSet {
    ContentManifest manifest;
    Json payload;
    QList<ContentManifestChunk> required;
    QHash<QString, QString> expected;

    // The set of a manifest payload; a payload that breaks a manifest rule raises
    // ContentManifestParseException.
    static std::shared_ptr<const ChunkSet> of(Json payload) {
        ContentManifest manifest = ContentManifest::parseMap(payload);
        QList<ContentManifestChunk> required = manifest.requiredChunks();
        QHash<QString, QString> expected;
        for (const ContentManifestChunk& chunk : required) {
            expected.insert(chunk.key(), chunk.checksum());
        }
        return std::make_shared<const ChunkSet>(ChunkSet{std::move(manifest), std::move(payload),
                                                         std::move(required), std::move(expected)});
    }
};
using ChunkSetPtr = std::shared_ptr<const ChunkSet>;

// The reused chunks of an attempt, by key.
using ReusedChunks = std::shared_ptr<QHash<QString, ReusedChunk>>;

// The merge of a chunk set as its bundles come in, in manifest order: the reused ones up to
// each fetched one as that is taken up, then the installed market catalogue. Should the order
// be broken (a reused chunk that did not parse, a fetched one taken up out of turn), it stops
// following it, and the set is merged whole at the end instead.
class ChunkSetMerge {
public:
    ChunkSetMerge(ContentCatalog base, QList<ContentManifestChunk> required)
        : m_merge(std::move(base)), m_required(std::move(required)) {}

    // A fetched chunk taken up, after the reused chunks that come before it.
    void addFetched(const QString& key, const PreparedChunk& chunk,
                    const QHash<QString, ReusedChunk>& reused) {
        addReusedUpTo(key, reused);
        if (m_inOrder && m_merged < m_required.size() && chunk.bundle) {
            m_merge.add(*chunk.bundle);
            ++m_merged;
        } else {
            m_inOrder = false;
        }
    }

    // The reused chunks that are left, then the market catalogue's bundles.
    void addTheRest(const QList<ContentBundle>& optional,
                    const QHash<QString, ReusedChunk>& reused) {
        addReusedUpTo(QString(), reused);
        for (const ContentBundle& bundle : optional) {
            m_merge.add(bundle);
        }
    }

    // It merged these `count` bundles, all in order.
    bool mergedAll(qsizetype count) const { return m_inOrder && m_merge.count() == count; }

    bool held() const { return m_merge.held(); }
    QCoro::Task<ContentCatalog> take() { return m_merge.take(); }
    QCoro::Task<> drop() { return m_merge.drop(); }

private:
    // The reused chunks from the next one in order up to `key` (all that are left for a null
    // key).
    void addReusedUpTo(const QString& key, const QHash<QString, ReusedChunk>& reused) {
        while (m_inOrder && m_merged < m_required.size() && m_required.at(m_merged).key() != key) {
            const auto it = reused.constFind(m_required.at(m_merged).key());
            if (it == reused.cend() || !it->bundle) {
                m_inOrder = false;
                return;
            }
            m_merge.add(*it->bundle);
            ++m_merged;
        }
    }

    MergeAsTheyCome m_merge;
    QList<ContentManifestChunk> m_required;
    qsizetype m_merged = 0;
    bool m_inOrder = true;
};
using ChunkSetMergePtr = std::shared_ptr<ChunkSetMerge>;

// Holds the merge of one attempt at a chunk set and drops it, unless it was taken, on every way
// out of the attempt: drop() is awaited where the attempt ends, whatever ended it (a result, a
// failure, an exception); should the attempt's frame go without that (it was destroyed while it
// waited), the destructor drops a merge still held, leaving its steps to end on their own and
// their catalog to be let go on a worker.
class MergeGuard {
public:
    explicit MergeGuard(ChunkSetMergePtr merge) : m_merge(std::move(merge)) {}
    ~MergeGuard() {
        if (m_merge->held()) {
            // Not awaited: the drop runs on by itself.
            [[maybe_unused]] const QCoro::Task<> dropping = m_merge->drop();
        }
    }
    MergeGuard(const MergeGuard&) = delete;
    MergeGuard& operator=(const MergeGuard&) = delete;

    const ChunkSetMergePtr& merge() const { return m_merge; }
    QCoro::Task<> drop() const { return m_merge->drop(); }

private:
    ChunkSetMergePtr m_merge;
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
// that fails before its answer (a fault raised while it is made or run, such as a key its
// address refuses) carries that fault, which ends the fetching and is raised to the sync.
QCoro::Task<ArrivedChunk> fetchAndPrepare(ContentRecordClient client, QString key,
                                          std::shared_ptr<AnswerIn> turn, bool digestText) {
    std::optional<Json> response;
    std::exception_ptr fault;
    try {
        // Made beside the co_await: GCC destroys a temporary made inside it twice.
        const remote_config_http::Received in = [turn] {
            turn->open();
        };
        response = co_await client.fetchChunkRecord(key, in);
    } catch (...) {
        fault = std::current_exception();
    }
    turn->open();
    if (fault) {
        ArrivedChunk failed;
        failed.error = fault;
        co_return failed;
    }
    if (!response) {
        ArrivedChunk none;
        none.answered = false;
        co_return none;
    }
    co_return co_await prepareArrived(std::move(*response), std::move(key), digestText);
}

using Failure = std::pair<ContentSyncErrorCode, QString>;

// How an attempt at a chunk set ended: with the sync's result, or with a chunk missing on the
// server or failing its checksum (which a second look at the manifest may mend).
struct Attempt {
    std::optional<ContentSyncResult> result;
    std::optional<Failure> failure;
};

// The cached chunks of the set that verify under an unchanged checksum (the cached manifest's,
// `cachedChecksums`), each decoded and parsed once.
QCoro::Task<ReusedChunks> reusableChunks(RunPtr run, ChunkSetPtr set,
                                         QHash<QString, QString> cachedChecksums) {
    QHash<QString, CacheEntryReader> candidates;
    for (const ContentManifestChunk& chunk : set->required) {
        if (cachedChecksums.value(chunk.key()) == chunk.checksum()) {
            candidates.insert(chunk.key(), run->store.chunkReader(chunk.key(), chunk.checksum()));
        }
    }
    auto reused = std::make_shared<QHash<QString, ReusedChunk>>();
    if (!candidates.isEmpty()) {
        *reused = co_await verifiedChunks(std::move(candidates), set->expected);
    }
    co_return reused;
}

// The required keys of the set that are not reused, in order.
QStringList missingKeys(const ChunkSet& set, const QHash<QString, ReusedChunk>& reused) {
    QStringList missing;
    for (const ContentManifestChunk& chunk : set.required) {
        if (!reused.contains(chunk.key())) {
            missing.append(chunk.key());
        }
    }
    return missing;
}

// The missing chunks fetched (hashed, written and parsed on workers as they arrive, one at a
// time) and examined in manifest order, each merged as it is taken up: the chunks, or the
// first failure in that order (missing on the server, a checksum that differs); nothing when a
// request yielded nothing. An extraction fault is raised.
struct FetchedChunks {
    std::map<QString, PreparedChunk> chunks;
    std::optional<Failure> failure;
};

QCoro::Task<std::optional<FetchedChunks>> fetchMissingChunks(RunPtr run, ChunkSetPtr set,
                                                             QStringList missing,
                                                             ReusedChunks reused,
                                                             ChunkSetMergePtr merge) {
    const TakenUp mergeFetched = [merge, reused](const QString& key, const PreparedChunk& chunk) {
        merge->addFetched(key, chunk, *reused);
    };
    std::optional<std::map<QString, PreparedChunk>> arrived =
        co_await fetchPreparedChunks(run->client, missing, set->expected, false, mergeFetched);
    if (!arrived) {
        co_return std::nullopt;
    }
    FetchedChunks out;
    for (const QString& key : missing) {
        const auto it = arrived->find(key);
        if (it == arrived->end()) {
            out.failure.emplace(ContentSyncErrorCode::manifestError, chunkMissingOnServer(key));
            break;
        }
        if (it->second.checksum != set->expected.value(key)) {
            out.failure.emplace(ContentSyncErrorCode::checksumMismatch, chunkIntegrityFailed(key));
            break;
        }
        out.chunks.emplace(key, std::move(it->second));
    }
    co_return out;
}

// The chunk set assembled on a worker (its first fault raised), with the installed market
// catalogue, which the merge also takes.
struct AssembledSet {
    AssembledChunks chunks;
    OptionalBundles optional;
};

QCoro::Task<AssembledSet> assembleChunkSet(RunPtr run, ChunkSetPtr set,
                                           std::map<QString, PreparedChunk> fetched,
                                           ReusedChunks reused, ChunkSetMergePtr merge) {
    OptionalBundles optional = co_await loadCachedOptionalBundles(run->store);
    merge->addTheRest(optional.bundles, *reused);
    auto input = std::make_shared<AssemblyInput>(
        AssemblyInput{set->required, std::move(fetched), std::move(*reused),
                      std::move(optional.bundles), run->bundled});
    std::function<AssembledChunks()> work = [input]() {
        AssembledChunks out = assemble(*input);
        *input = AssemblyInput{{}, {}, {}, {}, input->bundled};
        return out;
    };
    AssembledChunks assembled = co_await onWorkerThread(std::move(work));
    if (assembled.error) {
        std::rethrow_exception(assembled.error);
    }
    co_return AssembledSet{std::move(assembled), std::move(optional)};
}

// The catalog of the set's bundles: the merge as they came when it took them all in order, else
// (that merge dropped) the set merged whole on a worker; then the set's links checked against
// it, all but done by then. After a link fault, the fault, the catalog let go on a worker.
struct CheckedCatalog {
    std::optional<ContentCatalog> catalog;
    std::exception_ptr linkFault;
};

QCoro::Task<CheckedCatalog> checkedCatalog(RunPtr run,
                                           std::shared_ptr<const QList<ContentBundle>> bundles,
                                           ChunkSetMergePtr merge) {
    if (!merge->mergedAll(bundles->size())) {
        co_await merge->drop();
    }
    QCoro::Task<ContentCatalog> merging =
        merge->held() ? merge->take() : mergeOnWorker(run->bundled, bundles);
    CheckedCatalog out;
    ContentCatalog merged = co_await merging;
    out.catalog.emplace(std::move(merged));
    const LinkCheck links = co_await checkLinksOnWorker(bundles, *out.catalog);
    if (links.fault) {
        worker_threads::releaseOnWorker(std::make_shared<ContentCatalog>(std::move(*out.catalog)));
        out.catalog.reset();
        out.linkFault = links.fault;
    }
    // This frame's share goes on a worker too: the frame is freed after the caller has resumed
    // and let go of its own, and would be the last.
    worker_threads::releaseOnWorker(std::move(bundles));
    co_return out;
}

// The set committed as the cache's new snapshot: the sync's result, of the set committed, or of
// one that could not be stored (the last check put back).
QCoro::Task<ContentSyncResult> commitChunkSet(RunPtr run, ChunkSetPtr set, AssembledSet assembled,
                                              ContentCatalog catalog) {
    const ContentManifest& manifest = set->manifest;
    const QDateTime generatedAt = manifest.generatedAt().value_or(run->now);
    const std::optional<QString> previousVersion = run->store.readContentVersion();
    const QString manifestText = textOf(set->payload);
    const bool committed = co_await run->store.commitChunkSet(
        run->now, assembled.chunks.checksums, std::move(assembled.chunks.texts),
        manifest.contentVersion(), manifestText, generatedAt);
    if (!committed) {
        co_await run->store.restoreLastCheckedAtAfterFailedCommit(run->now, run->lastChecked);
        if (std::optional<ContentSyncResult> failed = run->storeFailure()) {
            worker_threads::releaseOnWorker(std::make_shared<ContentCatalog>(std::move(catalog)));
            co_return std::move(*failed);
        }
    }
    // What was committed is the cache's content now: the next sync starts from it. The market
    // catalogue is the one read for it (its stamp as found then).
    const OptionalBundles& optional = assembled.optional;
    std::shared_ptr<const LoadedContentBasis> basis;
    if (committed && optional.stamp) {
        basis = basisOf(
            CachedContent{catalog, manifest, true, std::nullopt, std::nullopt, optional.damage,
                          ContentStamp{ccs::snapshotId(manifestText), optional.stamp->optional}});
    }
    co_return run->successResult(std::move(catalog), committed, generatedAt,
                                 manifest.contentVersion(), previousVersion, optional.damage,
                                 std::move(basis));
}

// The chunks that were not reused fetched, the set assembled, merged, checked and committed.
QCoro::Task<Attempt> fetchAndCommit(RunPtr run, ChunkSetPtr set, ReusedChunks reused,
                                    ChunkSetMergePtr merge) {
    std::map<QString, PreparedChunk> fetched;
    const QStringList missing = missingKeys(*set, *reused);
    if (!missing.isEmpty()) {
        std::optional<FetchedChunks> arrived =
            co_await fetchMissingChunks(run, set, missing, reused, merge);
        if (!arrived) {
            co_return Attempt{run->errorResult(ContentSyncErrorCode::fetchFailed, fetchFailedText),
                              std::nullopt};
        }
        if (arrived->failure) {
            co_return Attempt{std::nullopt, std::move(arrived->failure)};
        }
        fetched = std::move(arrived->chunks);
    }
    AssembledSet assembled = co_await assembleChunkSet(run, set, std::move(fetched), reused, merge);
    // The bundles are released on a worker once the merge and the link check are done (the
    // work of each frees its share on its worker; this one is the last).
    std::shared_ptr<const QList<ContentBundle>> bundles = std::move(assembled.chunks.bundles);
    CheckedCatalog checked = co_await checkedCatalog(run, bundles, merge);
    worker_threads::releaseOnWorker(std::move(bundles));
    if (checked.linkFault) {
        std::rethrow_exception(checked.linkFault);
    }
    ContentSyncResult result =
        co_await commitChunkSet(run, set, std::move(assembled), std::move(*checked.catalog));
    co_return Attempt{std::move(result), std::nullopt};
}

// One attempt at the set: verified cached chunks reused, the others fetched, and the set merged
// onto the built-in catalog in manifest order as its bundles come in. The merge is held by one
// guard, and dropped however the attempt ends.
QCoro::Task<Attempt> attemptChunkSet(RunPtr run, ChunkSetPtr set,
                                     QHash<QString, QString> cachedChecksums) {
    const ReusedChunks reused = co_await reusableChunks(run, set, std::move(cachedChecksums));
    const MergeGuard merge(std::make_shared<ChunkSetMerge>(run->bundled, set->required));
    std::optional<Attempt> attempt;
    std::exception_ptr fault;
    try {
        Attempt ended = co_await fetchAndCommit(run, set, reused, merge.merge());
        attempt.emplace(std::move(ended));
    } catch (...) {
        fault = std::current_exception();
    }
    co_await merge.drop();
    if (fault) {
        std::rethrow_exception(fault);
    }
    co_return std::move(*attempt);
}

// The manifest record asked for once more, after a chunk was missing or did not match (it may
// be one the server has replaced since the manifest was read): its set when it describes other
// content than `set`; none when nothing came back, it holds no manifest, or the content is the
// same. A manifest rule broken there is raised.
QCoro::Task<ChunkSetPtr> renewedChunkSet(RunPtr run, ChunkSetPtr set) {
    std::optional<Json> again = co_await run->client.fetchManifestRecords();
    if (!again) {
        co_return ChunkSetPtr();
    }
    std::optional<Json> payload = manifestPayloadOf(std::move(*again), run->service.manifestKey);
    if (!payload) {
        co_return ChunkSetPtr();
    }
    ChunkSetPtr renewed = ChunkSet::of(std::move(*payload));
    if (renewed->manifest.describesSameContentAs(set->manifest)) {
        co_return ChunkSetPtr();
    }
    co_return renewed;
}

// The server describes the cached content: the cached catalog (a legacy chunk cache rewritten
// as a snapshot first).
QCoro::Task<ContentSyncResult> sameContentResult(RunPtr run, ChunkSetPtr set) {
    if (!run->store.hasChunkSnapshot()) {
        co_await migrateLegacyChunkCache(run, set->manifest, set->payload);
    }
    co_return ContentSyncResult(run->cached.catalog, cachedStatus(run->store, run->cached),
                                basisOf(run->cached));
}

// Key to checksum of every chunk of the cached manifest (empty without one).
QHash<QString, QString> cachedChecksumsOf(const CachedContent& cached) {
    QHash<QString, QString> checksums;
    if (cached.manifest) {
        for (const ContentManifestChunk& chunk : cached.manifest->chunks()) {
            checksums.insert(chunk.key(), chunk.checksum());
        }
    }
    return checksums;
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
    const ChunkSetPtr set = ChunkSet::of(std::move(*payload));
    if (run->cached.manifest && set->manifest.describesSameContentAs(*run->cached.manifest)) {
        co_return co_await sameContentResult(run, set);
    }
    const QHash<QString, QString> cachedChecksums = cachedChecksumsOf(run->cached);
    Attempt attempt = co_await attemptChunkSet(run, set, cachedChecksums);
    if (!attempt.result) {
        if (const ChunkSetPtr renewed = co_await renewedChunkSet(run, set)) {
            attempt = co_await attemptChunkSet(run, renewed, cachedChecksums);
        }
    }
    if (attempt.result) {
        co_return std::move(*attempt.result);
    }
    co_return run->errorResult(attempt.failure->first, attempt.failure->second);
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
