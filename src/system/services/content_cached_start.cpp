// Loading the cache into a catalog, whole or in the two steps of a start.
//
// The cache is located on the interface thread (the manifest, the snapshot pointer, the listing
// of the installed market catalogue and any preference mirrors: small reads) and read, decoded,
// verified, parsed, link-checked and merged on a worker, the chunks several at a time. The
// cache's mutation lock is held from locating to the end of the reading, so no commit or prune
// runs in between: the load reads one snapshot, whole.

#include "core/models/format_errors.h"
#include "core/services/content_bundle_parser.h"
#include "core/services/content_link_validator.h"
#include "core/services/sha256.h"
#include "system/services/content_sync_parts.h"
#include "system/services/content_sync_worker.h"

#include <QtDebug>

#include <functional>
#include <vector>

namespace ccs = content_cache_store;

// What the second step of a start needs: the first step's catalog and the market catalogue
// chunks as the first step read and decoded them (beside the required ones), in the order the
// whole load takes them.
struct CachedStartRemainder {
    struct OptionalChunk {
        QString key;
        QString checksum;
        // The chunk's bundle, or why it could not be verified or parsed.
        std::optional<ContentBundle> bundle;
        std::exception_ptr error;
        // Named by the manifest: a fault fails the snapshot. Else an installed chunk that a
        // fault leaves out.
        bool strict = false;
    };

    ContentCatalog bundled = ContentCatalog::bundled();
    ContentCatalog first = ContentCatalog::bundled();
    QList<OptionalChunk> optional;
    // Why the installed market catalogue cannot be used whole, found while it was located or
    // read: its installed chunks are then left out.
    std::optional<QString> installedDamage;
    // No required chunk follows a market catalogue chunk in the whole load's order, so the
    // whole catalog is the first one with the market catalogue merged on.
    bool requiredFirst = true;
    // The snapshot's manifest and the cache's stamp, for the basis of the whole catalog.
    std::optional<ContentManifest> manifest;
    std::optional<ContentStamp> stamp;
};

namespace content_sync {

namespace {

using worker_threads::inParallel;
using worker_threads::onWorkerThread;

struct LocatedChunk {
    QString key;
    QString checksum;
    CacheEntryReader reader;
};

// The cache as located on the interface thread, for a worker to read.
struct LocatedCache {
    ContentCatalog bundled;
    bool hasManifestText = false;
    std::optional<ContentManifest> manifest;
    std::exception_ptr manifestError;
    QList<LocatedChunk> manifestChunks; // in manifest order
    QList<LocatedChunk> installed;      // every installed market catalogue chunk, stored order
    // Why the installed market catalogue cannot be used whole, as far as locating it tells.
    std::optional<QString> installedDamage;
    CacheEntryReader legacyBundle;
    // The cache's stamp when it was located.
    std::optional<ContentStamp> stamp;
    // The parses of the download just stored, taken for this load.
    std::shared_ptr<const DownloadedParses> downloaded;
};

// The cache with the snapshot's manifest and its chunks located (or the legacy manifest without
// a pointer); the rest is left for locateCache.
QCoro::Task<LocatedCache> locateManifest(ContentCacheStore store, ContentCatalog bundled) {
    LocatedCache located{std::move(bundled), false, std::nullopt, nullptr, {}, {}, {}, {}, {}, {}};
    const std::optional<QString> manifestText = co_await store.readManifestJson();
    if (!manifestText && store.hasChunkSnapshot()) {
        // A snapshot is current but its manifest cannot be read (a damaged file, or a chunk
        // folder that is a link out of the data folder): the cache is there and unreadable.
        located.hasManifestText = true;
        located.manifestError = std::make_exception_ptr(ContentBundleParseException(
            QStringLiteral("The cached content index cannot be read.")));
    }
    if (manifestText) {
        located.hasManifestText = true;
        try {
            located.manifest.emplace(ContentManifest::parseJson(manifestText->toUtf8()));
            for (const ContentManifestChunk& chunk : located.manifest->chunks()) {
                located.manifestChunks.append(
                    LocatedChunk{chunk.key(), chunk.checksum(),
                                 store.chunkReader(chunk.key(), chunk.checksum())});
            }
        } catch (...) {
            located.manifest.reset();
            located.manifestChunks.clear();
            located.manifestError = std::current_exception();
        }
    }
    co_return located;
}

// The parses the last download kept, until a load takes them.
std::shared_ptr<const DownloadedParses>& keptParses() {
    static std::shared_ptr<const DownloadedParses> kept;
    return kept;
}

QCoro::Task<LocatedCache> locateCache(ContentCacheStore store, ContentCatalog bundled) {
    const std::optional<ContentStamp> stamp = store.contentStamp();
    LocatedCache located{bundled, false, std::nullopt, nullptr, {}, {}, {}, {}, {}, {}};
    const std::optional<QString> pointerFault = co_await store.snapshotPointerFault();
    if (pointerFault) {
        // The pointer names no snapshot (a damaged preference file, or a value put there or
        // removed by hand): the snapshot it stood for cannot be found, and the reads would fall
        // back to the legacy names as if nothing had ever been committed. Named as an unreadable
        // cache; the pointer's text is never made a name. (The legacy single bundle is still
        // tried.)
        located.hasManifestText = true;
        located.manifestError = std::make_exception_ptr(ContentBundleParseException(*pointerFault));
    } else {
        located = co_await locateManifest(store, std::move(bundled));
    }
    const OptionalChunkSet installed = co_await store.readOptionalChunkSet();
    located.installedDamage = installed.damage;
    for (auto it = installed.chunks.cbegin(); it != installed.chunks.cend(); ++it) {
        try {
            located.installed.append(
                LocatedChunk{it.key(), it.value(), store.chunkReader(it.key(), it.value())});
        } catch (...) {
            located.installedDamage = located.installedDamage.value_or(currentExceptionText());
        }
    }
    located.legacyBundle = store.bundleReader();
    located.stamp = stamp;
    located.downloaded = std::exchange(keptParses(), nullptr);
    co_return located;
}

// The text form of a caught error.
QString exceptionTextOf(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (...) {
        return currentExceptionText();
    }
}

QString optionalChunkUnreadable(const QString& key) {
    return QStringLiteral("Market catalogue chunk \"") + key +
           QStringLiteral("\" cannot be read from the cache.");
}

void warnOfOptionalDamage(const QString& damage) {
    qWarning().noquote() << "Content cache: the installed market catalogue is left out:" << damage;
}

// One chunk read, decoded, verified and parsed (links unchecked).
struct ParsedChunk {
    bool present = false;
    std::optional<ContentBundle> bundle;
    std::exception_ptr error;
};

ParsedChunk parseChunkText(std::optional<QByteArray> text, const QString& key,
                           const QString& checksum, const DownloadedParses* downloaded) {
    ParsedChunk out;
    if (!text) {
        return out;
    }
    out.present = true;
    if (downloaded != nullptr) {
        // Stored by the download just now: its parse stands for exactly the bytes it stored.
        const auto parse = downloaded->constFind(chunkName(key, checksum));
        if (parse != downloaded->cend() && sha256::hex(*text) == parse->bytesDigest) {
            out.bundle.emplace(parse->bundle);
            return out;
        }
    }
    try {
        out.bundle.emplace(ContentBundleParser::parseMap(
            content_sync_worker::decodeVerifiedChunk(std::move(*text), checksum, key), false));
    } catch (...) {
        out.error = std::current_exception();
    }
    return out;
}

// Reads and parses the chunks for which `wanted` holds, several at a time; the others stay
// absent.
std::vector<ParsedChunk> parseChunks(const QList<LocatedChunk>& chunks,
                                     const std::function<bool(const LocatedChunk&)>& wanted,
                                     const DownloadedParses* downloaded) {
    std::vector<ParsedChunk> parsed(std::size_t(chunks.size()));
    inParallel(parsed.size(), [&chunks, &parsed, &wanted, downloaded](std::size_t i) {
        const LocatedChunk& chunk = chunks.at(qsizetype(i));
        if (wanted(chunk)) {
            parsed[i] = parseChunkText(chunk.reader.read(), chunk.key, chunk.checksum, downloaded);
        }
    });
    return parsed;
}

// The bundles merged onto `base` (mergeBundles: the catalog mergeBundle after mergeBundle gives)
// and link-checked against the catalog they make with it; the check raises its error (and the
// merge is dropped) when a link fails. The bundles are checked side by side, beside the building
// of the merged translation table, whose layers are converted side by side too. Worker only.
ContentCatalog checkedMerge(const QList<ContentBundle>& bundles, const ContentCatalog& base) {
    const ContentCatalog merged = base.mergeBundles(bundles, inParallel);
    std::exception_ptr failures[2];
    inParallel(2, [&](std::size_t i) {
        try {
            if (i == 0) {
                ContentLinkValidator::validateMergedBundles(bundles, merged, inParallel);
            } else {
                // Built here, on the workers, so that installing the overlay costs the
                // interface thread nothing.
                merged.localizationTree(inParallel);
            }
        } catch (...) {
            failures[i] = std::current_exception();
        }
    });
    for (const std::exception_ptr& failure : failures) {
        if (failure) {
            std::rethrow_exception(failure);
        }
    }
    return merged;
}

// The installed market catalogue chunks not named in `skip`, all of them or none: when one
// cannot be read, verified or parsed (or the set is damaged as located), none is taken, and the
// damage is told.
OptionalBundles installedBundles(const LocatedCache& cache, const QSet<QString>& skip) {
    OptionalBundles out;
    out.damage = cache.installedDamage;
    if (!out.damage) {
        std::vector<ParsedChunk> parsed = parseChunks(
            cache.installed,
            [&skip](const LocatedChunk& chunk) {
                return !skip.contains(chunkName(chunk.key, chunk.checksum));
            },
            cache.downloaded.get());
        for (qsizetype i = 0; i < cache.installed.size() && !out.damage; ++i) {
            const LocatedChunk& chunk = cache.installed.at(i);
            ParsedChunk& read = parsed[std::size_t(i)];
            if (skip.contains(chunkName(chunk.key, chunk.checksum))) {
                continue;
            }
            if (!read.present) {
                out.damage = optionalChunkUnreadable(chunk.key);
            } else if (read.error) {
                out.damage = exceptionTextOf(read.error);
            } else {
                out.bundles.append(std::move(*read.bundle));
            }
        }
    }
    if (out.damage) {
        out.bundles.clear();
        warnOfOptionalDamage(*out.damage);
    }
    return out;
}

// The legacy single bundle with the installed market catalogue, after the snapshot (if any)
// failed with `lastError`; else `bundled` with no cache.
CachedContent loadLegacy(const LocatedCache& cache, std::optional<QString> lastError,
                         std::optional<ContentSyncErrorCode> errorCode) {
    std::optional<QByteArray> text = cache.legacyBundle.read();
    if (text) {
        try {
            const QByteArray utf8 = std::move(*text);
            text.reset();
            QList<ContentBundle> bundles{ContentBundleParser::parseJson(utf8)};
            OptionalBundles optional = installedBundles(cache, {});
            bundles.append(std::move(optional.bundles));
            return CachedContent{
                mergeAll(cache.bundled, bundles), std::nullopt, true, lastError, errorCode,
                std::move(optional.damage),       std::nullopt};
        } catch (...) {
            lastError = invalidCachePrefix + currentExceptionText();
            errorCode = ContentSyncErrorCode::cacheError;
        }
    }
    return CachedContent{cache.bundled, std::nullopt, false,       lastError,
                         errorCode,     std::nullopt, std::nullopt};
}

// The whole load of a located cache. Worker only.
CachedContent loadLocated(const LocatedCache& cache) {
    std::optional<QString> lastError;
    std::optional<ContentSyncErrorCode> errorCode;
    if (cache.hasManifestText) {
        try {
            if (cache.manifestError) {
                std::rethrow_exception(cache.manifestError);
            }
            std::vector<ParsedChunk> parsed = parseChunks(
                cache.manifestChunks, [](const LocatedChunk&) { return true; },
                cache.downloaded.get());
            QList<ContentBundle> bundles;
            QSet<QString> loaded;
            for (qsizetype i = 0; i < cache.manifestChunks.size(); ++i) {
                const LocatedChunk& chunk = cache.manifestChunks.at(i);
                ParsedChunk& read = parsed[std::size_t(i)];
                if (!read.present) {
                    if (content_manifest::isOptionalChunkKey(chunk.key)) {
                        continue;
                    }
                    throw ContentBundleParseException(QStringLiteral("Cached chunk \"") +
                                                      chunk.key + QStringLiteral("\" is missing."));
                }
                if (read.error) {
                    std::rethrow_exception(read.error);
                }
                bundles.append(std::move(*read.bundle));
                loaded.insert(chunkName(chunk.key, chunk.checksum));
            }
            parsed.clear();
            OptionalBundles optional = installedBundles(cache, loaded);
            bundles.append(std::move(optional.bundles));
            return CachedContent{checkedMerge(bundles, cache.bundled),
                                 cache.manifest,
                                 true,
                                 std::nullopt,
                                 std::nullopt,
                                 std::move(optional.damage),
                                 cache.stamp};
        } catch (...) {
            lastError = invalidCachePrefix + currentExceptionText();
            errorCode = ContentSyncErrorCode::cacheError;
        }
    }
    return loadLegacy(cache, lastError, errorCode);
}

// Runs `work` over the cache located now, on a worker, with the cache's mutations held back
// until it has ended.
template <class T>
QCoro::Task<T> overLocatedCache(ContentCacheStore store, ContentCatalog bundled,
                                std::function<T(const LocatedCache&)> work) {
    FifoLock& queue = ccs::chunkMutationQueue();
    co_await queue.lock();
    FifoLockGuard turn(queue);
    LocatedCache found = co_await locateCache(store, std::move(bundled));
    auto located = std::make_shared<LocatedCache>(std::move(found));
    std::function<T()> job = [located, work = std::move(work)]() {
        T out = work(*located);
        *located =
            LocatedCache{located->bundled, false, std::nullopt, nullptr, {}, {}, {}, {}, {}, {}};
        return out;
    };
    co_return co_await onWorkerThread(std::move(job));
}

ContentSyncResult resultOf(const ContentCacheStore& store, CachedContent cached) {
    ContentSyncStatus status = cachedStatus(store, cached);
    std::shared_ptr<const LoadedContentBasis> basis = basisOf(cached);
    return ContentSyncResult(std::move(cached.catalog), std::move(status), std::move(basis));
}

// What the first step's worker makes of the cache: the catalog of the required chunks with the
// rest for the second step, or, when there is nothing to leave for later or the required chunks
// fail on their own, the whole load.
struct FirstStep {
    std::optional<CachedContent> whole;
    std::shared_ptr<CachedStartRemainder> remainder;
};

FirstStep firstStep(const LocatedCache& cache) {
    bool optional = !cache.installed.isEmpty();
    for (const LocatedChunk& chunk : cache.manifestChunks) {
        optional = optional || content_manifest::isOptionalChunkKey(chunk.key);
    }
    if (!cache.manifest || !optional) {
        // Nothing to leave for later (or a cache that does not read as a snapshot): the whole
        // load at once, with its own account of any fault.
        return FirstStep{loadLocated(cache), nullptr};
    }
    auto remainder = std::make_shared<CachedStartRemainder>();
    remainder->bundled = cache.bundled;
    remainder->installedDamage = cache.installedDamage;
    remainder->manifest = cache.manifest;
    remainder->stamp = cache.stamp;
    try {
        // Every chunk the start takes is read and decoded in one fan, the market catalogue's
        // beside the required ones, so that the second step only merges. An installed chunk
        // that the manifest names too is the same file: it is decoded once, as the manifest's.
        QSet<QString> manifestOptional;
        for (const LocatedChunk& chunk : cache.manifestChunks) {
            if (content_manifest::isOptionalChunkKey(chunk.key)) {
                manifestOptional.insert(chunkName(chunk.key, chunk.checksum));
            }
        }
        const qsizetype manifestCount = cache.manifestChunks.size();
        const bool installedWanted = !cache.installedDamage;
        std::vector<ParsedChunk> parsed(std::size_t(manifestCount + cache.installed.size()));
        inParallel(parsed.size(), [&](std::size_t i) {
            const bool inManifest = qsizetype(i) < manifestCount;
            const LocatedChunk& chunk = inManifest
                                            ? cache.manifestChunks.at(qsizetype(i))
                                            : cache.installed.at(qsizetype(i) - manifestCount);
            const bool market = !inManifest || content_manifest::isOptionalChunkKey(chunk.key);
            if (!inManifest && (!installedWanted ||
                                manifestOptional.contains(chunkName(chunk.key, chunk.checksum)))) {
                return;
            }
            parsed[i] = parseChunkText(chunk.reader.read(), chunk.key, chunk.checksum,
                                       market ? cache.downloaded.get() : nullptr);
        });
        QList<ContentBundle> required;
        QSet<QString> named;
        bool optionalSeen = false;
        for (qsizetype i = 0; i < manifestCount; ++i) {
            const LocatedChunk& chunk = cache.manifestChunks.at(i);
            ParsedChunk& read = parsed[std::size_t(i)];
            if (content_manifest::isOptionalChunkKey(chunk.key)) {
                if (read.present) {
                    optionalSeen = true;
                    named.insert(chunkName(chunk.key, chunk.checksum));
                    remainder->optional.append(CachedStartRemainder::OptionalChunk{
                        chunk.key, chunk.checksum, std::move(read.bundle), read.error, true});
                }
                continue;
            }
            if (!read.present || read.error) {
                return FirstStep{loadLocated(cache), nullptr};
            }
            remainder->requiredFirst = remainder->requiredFirst && !optionalSeen;
            named.insert(chunkName(chunk.key, chunk.checksum));
            required.append(std::move(*read.bundle));
        }
        for (qsizetype i = 0; i < cache.installed.size(); ++i) {
            if (remainder->installedDamage) {
                break; // none of it is taken
            }
            const LocatedChunk& chunk = cache.installed.at(i);
            if (named.contains(chunkName(chunk.key, chunk.checksum))) {
                continue;
            }
            ParsedChunk& read = parsed[std::size_t(manifestCount + i)];
            if (!read.present) {
                remainder->installedDamage = optionalChunkUnreadable(chunk.key);
                break;
            }
            remainder->optional.append(CachedStartRemainder::OptionalChunk{
                chunk.key, chunk.checksum, std::move(read.bundle), read.error, false});
        }
        parsed.clear();
        if (remainder->installedDamage) {
            // The installed chunks are left out whole; those the manifest names stay.
            remainder->optional.removeIf(
                [](const CachedStartRemainder::OptionalChunk& chunk) { return !chunk.strict; });
        }
        remainder->first = checkedMerge(required, cache.bundled);
        // What the bundles still hold alone (their translations, now in the table) is freed
        // beside the steps that follow.
        worker_threads::releaseOnWorker(
            std::make_shared<QList<ContentBundle>>(std::exchange(required, {})));
    } catch (...) {
        // The required chunks fail on their own: the whole load reports it as it always has.
        return FirstStep{loadLocated(cache), nullptr};
    }
    return FirstStep{std::nullopt, std::move(remainder)};
}

// What the second step's worker makes of the market catalogue: the whole catalog, the text of
// the first fault, or neither when only a whole load can tell (a required chunk after a market
// one, or a market chunk that deletes).
struct SecondStep {
    std::optional<ContentCatalog> catalog;
    std::optional<QString> failure;
    // Why the installed market catalogue was left out of `catalog`.
    std::optional<QString> optionalDamage;
};

SecondStep secondStep(CachedStartRemainder& step) {
    SecondStep out;
    try {
        out.optionalDamage = step.installedDamage;
        for (const CachedStartRemainder::OptionalChunk& chunk : step.optional) {
            if (chunk.error) {
                if (chunk.strict) {
                    std::rethrow_exception(chunk.error);
                }
                // A damaged installed chunk leaves the installed catalogue out, whole.
                out.optionalDamage = out.optionalDamage.value_or(exceptionTextOf(chunk.error));
            }
        }
        if (out.optionalDamage) {
            warnOfOptionalDamage(*out.optionalDamage);
        }
        QList<ContentBundle> bundles;
        bool deletes = false;
        for (CachedStartRemainder::OptionalChunk& chunk : step.optional) {
            if (chunk.error || (out.optionalDamage && !chunk.strict)) {
                continue;
            }
            deletes = deletes || !chunk.bundle->deletedIds().isEmpty();
            bundles.append(std::move(*chunk.bundle));
        }
        step.optional.clear();
        if (!step.requiredFirst || deletes) {
            return out;
        }
        // The required chunks linked among themselves in the first step, and without deletions
        // every item they link to is still there: only the market chunks' links remain.
        out.catalog.emplace(checkedMerge(bundles, step.first));
    } catch (...) {
        out.failure = currentExceptionText();
    }
    return out;
}

} // namespace

void keepDownloadedParses(std::shared_ptr<const DownloadedParses> parses) {
    worker_threads::releaseOnWorker(std::exchange(keptParses(), std::move(parses)));
}

QCoro::Task<CachedContent> loadCachedCatalog(ContentCacheStore store, ContentCatalog bundled) {
    std::function<CachedContent(const LocatedCache&)> work = loadLocated;
    CachedContent cached =
        co_await overLocatedCache(std::move(store), std::move(bundled), std::move(work));
    co_return cached;
}

QCoro::Task<OptionalBundles> loadCachedOptionalBundles(ContentCacheStore store) {
    std::function<OptionalBundles(const LocatedCache&)> work = [](const LocatedCache& cache) {
        OptionalBundles out = installedBundles(cache, {});
        out.stamp = cache.stamp;
        return out;
    };
    OptionalBundles bundles =
        co_await overLocatedCache(std::move(store), ContentCatalog::bundled(), std::move(work));
    co_return bundles;
}

ContentSyncStatus withFaultsOf(const ContentSyncStatus& status, const CachedContent& cached) {
    const bool unreadable = cached.errorCode == ContentSyncErrorCode::cacheError;
    return status.withCacheFault(unreadable ? cached.lastError : std::nullopt)
        .withOptionalContentDamage(cached.optionalDamage);
}

ContentSyncStatus cachedStatus(const ContentCacheStore& store, const CachedContent& cached) {
    return withFaultsOf(store.readStatus(cached.hasCache, cached.lastError, cached.errorCode),
                        cached);
}

QCoro::Task<ContentSyncResult> resolveCachedOn(ContentSyncService service,
                                               PreferenceStorePtr preferences,
                                               ContentCatalog bundled) {
    const ContentCacheStore store = storeOf(service, std::move(preferences), clockOf(service));
    CachedContent cached = co_await loadCachedCatalog(store, std::move(bundled));
    co_return resultOf(store, std::move(cached));
}

QCoro::Task<CachedStart> resolveCachedStartOn(ContentSyncService service,
                                              PreferenceStorePtr preferences,
                                              ContentCatalog bundled) {
    const ContentCacheStore store = storeOf(service, std::move(preferences), clockOf(service));
    std::function<FirstStep(const LocatedCache&)> work = firstStep;
    FirstStep step = co_await overLocatedCache(store, std::move(bundled), std::move(work));
    if (step.whole) {
        co_return CachedStart{resultOf(store, std::move(*step.whole)), nullptr};
    }
    ContentSyncResult first(step.remainder->first, store.readStatus(true));
    co_return CachedStart{std::move(first), std::move(step.remainder)};
}

QCoro::Task<ContentSyncResult>
completeCachedStartOn(ContentSyncService service, PreferenceStorePtr preferences,
                      std::shared_ptr<const CachedStartRemainder> remainder) {
    const ContentCacheStore store = storeOf(service, std::move(preferences), clockOf(service));
    // The decoded chunks are taken over by the worker, which releases them as it merges them.
    auto step = std::make_shared<CachedStartRemainder>(*remainder);
    remainder.reset();
    std::function<SecondStep()> work = [step]() {
        SecondStep out = secondStep(*step);
        step->optional.clear();
        return out;
    };
    SecondStep done = co_await onWorkerThread(std::move(work));
    if (done.catalog) {
        CachedContent whole{
            std::move(*done.catalog), step->manifest, true, std::nullopt, std::nullopt,
            done.optionalDamage,      step->stamp};
        std::shared_ptr<const LoadedContentBasis> basis = basisOf(whole);
        co_return ContentSyncResult(
            std::move(whole.catalog),
            store.readStatus(true).withOptionalContentDamage(std::move(done.optionalDamage)),
            std::move(basis));
    }
    if (done.failure) {
        const QString failure = invalidCachePrefix + *done.failure;
        std::function<CachedContent(const LocatedCache&)> legacy =
            [failure](const LocatedCache& cache) {
                return loadLegacy(cache, failure, ContentSyncErrorCode::cacheError);
            };
        CachedContent cached = co_await overLocatedCache(store, step->bundled, std::move(legacy));
        co_return resultOf(store, std::move(cached));
    }
    CachedContent cached = co_await loadCachedCatalog(store, step->bundled);
    co_return resultOf(store, std::move(cached));
}

} // namespace content_sync
