#pragma once

// The parts of the content sync service, one job a file, and what they share. Private to the
// service: callers use content_sync_service.h.
//
//   content_sync_service.cpp       the public operations, the service's settings and the small
//                                  helpers below
//   content_sync_worker.cpp        the chunk steps that run on workers: decoding,
//                                  verification and preparation (content_sync_worker.h)
//   content_cached_start.cpp       loading the cache into a catalog, and the two-step start
//   content_manifest_sync.cpp      a sync from the manifest record
//   content_legacy_sync.cpp        the legacy single record and the migration of a legacy
//                                  chunk cache
//   content_market_catalogue.cpp   the optional market catalogue

#include "core/models/content_catalog.h"
#include "core/models/content_manifest.h"
#include "system/services/content_cache_store.h"
#include "system/services/content_record_client.h"
#include "system/services/content_sync_service.h"
#include "system/services/content_sync_worker.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

#include <nlohmann/json.hpp>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <utility>

namespace content_sync {

using Json = nlohmann::ordered_json;

inline const QString fetchFailedText = QStringLiteral("Remote content fetch failed.");
inline const QString noBundleText =
    QStringLiteral("Remote content response did not include a bundle.");
inline const QString bundleMismatchText =
    QStringLiteral("Bundle integrity check failed (checksum mismatch).");
inline const QString invalidCachePrefix = QStringLiteral("Invalid cached content: ");
inline const QString storeFailedPrefix = QStringLiteral("Content could not be stored: ");

ClockPtr clockOf(const ContentSyncService& service);
ContentCacheStore storeOf(const ContentSyncService& service, PreferenceStorePtr preferences,
                          ClockPtr clock);
ContentRecordClient recordClientOf(const ContentSyncService& service, ClockPtr clock);

// The compact text of a value, members in their order: the form every stored text has.
QString textOf(const Json& value);
// The bundles merged in order, the translation tree built: the catalog a worker hands over.
ContentCatalog mergeAll(ContentCatalog catalog, const QList<ContentBundle>& bundles);
// key.checksum
QString chunkName(const QString& key, const QString& checksum);

// What a cache load yields.
struct CachedContent {
    ContentCatalog catalog;
    // The cached manifest, when the catalog was built from a snapshot.
    std::optional<ContentManifest> manifest;
    bool hasCache = false;
    std::optional<QString> lastError;
    std::optional<ContentSyncErrorCode> errorCode;
    // Why the installed market catalogue was left out of `catalog`.
    std::optional<QString> optionalDamage;
    // The cache's stamp as the load found it (none without a snapshot pointer).
    std::optional<ContentStamp> stamp;
};

// The installed market catalogue chunks as a load takes them: all of them, or none and why.
struct OptionalBundles {
    QList<ContentBundle> bundles;
    std::optional<QString> damage;
    // The cache's stamp as the load found it.
    std::optional<ContentStamp> stamp;
};

} // namespace content_sync

// A catalog that is exactly what the cache holds, loaded whole and sound, with the stamp of the
// cache it was built from: a sync starts from it while the cache's stamp is the same.
struct LoadedContentBasis {
    content_sync::CachedContent cached;
};

namespace content_sync {

// The basis a result of `cached` carries: null unless it is a whole, sound load of a snapshot
// (no cache fault, no market catalogue damage), whose stamp is known.
std::shared_ptr<const LoadedContentBasis> basisOf(const CachedContent& cached);

// --- content_cached_start.cpp ---

// The market catalogue chunks a download has just stored, parsed, by name ("key.checksum"),
// each with the SHA-256 (hex) of the bytes stored for it. The next load of the cache (the
// catalog holder's rebuild after the download) takes a parse in place of decoding an entry
// whose bytes have that digest; an entry with other bytes (a changed byte) is decoded and
// verified as always. Kept for one load; interface thread only.
struct DownloadedParse {
    QString bytesDigest;
    ContentBundle bundle;
};
using DownloadedParses = QHash<QString, DownloadedParse>;
void keepDownloadedParses(std::shared_ptr<const DownloadedParses> parses);

// The catalog the cache holds: the snapshot (its chunks verified, parsed, link-checked
// together with the installed market catalogue, merged onto `bundled`), else the legacy single
// bundle, else `bundled`; a failure is kept as "Invalid cached content: ..." with cacheError.
// The cache is located on the calling (interface) thread and read, verified, parsed and merged
// on a worker, under the cache's mutation lock, so no commit interleaves with the read.
QCoro::Task<CachedContent> loadCachedCatalog(ContentCacheStore store, ContentCatalog bundled);

// The installed market catalogue chunks, parsed without link checks, read and parsed on a
// worker: all of them, or, when one cannot be read, verified or parsed (or the set is
// damaged), none and why.
QCoro::Task<OptionalBundles> loadCachedOptionalBundles(ContentCacheStore store);

// `status` with the faults of the cache load `cached`: the cache fault when the cache could not
// be read, and the damage of the installed market catalogue.
ContentSyncStatus withFaultsOf(const ContentSyncStatus& status, const CachedContent& cached);

// The stored status of a cache load: its error, with the load's faults (withFaultsOf).
ContentSyncStatus cachedStatus(const ContentCacheStore& store, const CachedContent& cached);

QCoro::Task<ContentSyncResult>
resolveCachedOn(ContentSyncService service, PreferenceStorePtr preferences, ContentCatalog bundled);
QCoro::Task<CachedStart> resolveCachedStartOn(ContentSyncService service,
                                              PreferenceStorePtr preferences,
                                              ContentCatalog bundled);
QCoro::Task<ContentSyncResult>
completeCachedStartOn(ContentSyncService service, PreferenceStorePtr preferences,
                      std::shared_ptr<const CachedStartRemainder> remainder);

// --- content_manifest_sync.cpp ---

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
    // The cached catalog with the failure (and the cache's own fault, when it could not be
    // read) and the stored dates: the next check a check interval after the stored last check.
    ContentSyncResult errorResult(ContentSyncErrorCode code, const QString& text) const;
    // After a commit that stored nothing: the cached catalog with storeFailed, unless a later
    // check was stored meanwhile (no fault: none, and the caller goes on as before).
    std::optional<ContentSyncResult> storeFailure() const;
    // A sync that brought content: its catalog, with `optionalDamage` when the installed market
    // catalogue was left out of it.
    // `basis`: of the committed set, when it was stored.
    ContentSyncResult successResult(ContentCatalog catalog, bool stored,
                                    const QDateTime& generatedAt, const QString& version,
                                    const std::optional<QString>& previousVersion,
                                    const std::optional<QString>& optionalDamage,
                                    std::shared_ptr<const LoadedContentBasis> basis) const;
};
using RunPtr = std::shared_ptr<SyncRun>;

// `from`, when its stamp is the cache's, stands for the load of the cache the sync starts from.
QCoro::Task<ContentSyncResult> resolveOn(ContentSyncService service, PreferenceStorePtr preferences,
                                         ContentCatalog bundled, bool force,
                                         std::shared_ptr<const LoadedContentBasis> from);

// The chunks of `keys` fetched one at a time in that order, so that no answer holds more than
// one chunk; each answer's payload is extracted and prepared (hashed, written, parsed) on
// workers while the next one downloads, and released there. Once a key is known whose answer
// holds no payload for it (absent from the result) or a payload whose checksum is not the one
// `expected` gives (in the result with that checksum), nothing more is asked for: the caller,
// examining the keys in order, meets that key as its first fault. An extraction fault (a
// duplicate record, a payload text that is not JSON), like a fault raised by a request before
// its answer (a key its address refuses), is raised, the first in key order; without a fault,
// nothing when a request yielded nothing. `digestTexts` asks for the digest of each stored
// text (PreparedChunk::textDigest). `takenUp`, when given, is called on the
// calling thread with each chunk prepared whole with its expected checksum, in key order, as
// soon as the fetching takes it up (before the next request goes out, or once every request is
// out), and with none after a fault.
using TakenUp =
    std::function<void(const QString& key, const content_sync_worker::PreparedChunk& chunk)>;
QCoro::Task<std::optional<std::map<QString, content_sync_worker::PreparedChunk>>>
fetchPreparedChunks(ContentRecordClient client, QStringList keys, QHash<QString, QString> expected,
                    bool digestTexts = false, TakenUp takenUp = {});

// --- content_legacy_sync.cpp ---

QCoro::Task<ContentSyncResult> syncFromLegacyRecord(RunPtr run);
// Rewrites a chunk cache of the earlier layout (key.json entries and a plain manifest) as a
// snapshot, when every required chunk is there and verifies.
QCoro::Task<> migrateLegacyChunkCache(RunPtr run, ContentManifest manifest, Json payload);

// --- content_market_catalogue.cpp ---

QCoro::Task<OptionalContentState> readOptionalStateOn(ContentSyncService service,
                                                      PreferenceStorePtr preferences);
QCoro::Task<OptionalContentState> readRecordedStateOn(ContentSyncService service,
                                                      PreferenceStorePtr preferences);
QCoro::Task<OptionalContentResult> downloadOn(ContentSyncService service,
                                              PreferenceStorePtr preferences,
                                              ContentSyncService::PhaseCallback onPhase);
QCoro::Task<> removeOn(ContentSyncService service, PreferenceStorePtr preferences);
QCoro::Task<bool> hasUpdateOn(ContentSyncService service, PreferenceStorePtr preferences);

} // namespace content_sync
