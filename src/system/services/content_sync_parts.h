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

#include <QDateTime>
#include <QList>
#include <QSet>
#include <QString>

#include <nlohmann/json.hpp>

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
};

// --- content_cached_start.cpp ---

// The catalog the cache holds: the snapshot (its chunks verified, parsed, link-checked
// together with the installed market catalogue, merged onto `bundled`), else the legacy single
// bundle, else `bundled`; a failure is kept as "Invalid cached content: ..." with cacheError.
// The cache is located on the calling (interface) thread and read, verified, parsed and merged
// on a worker, under the cache's mutation lock, so no commit interleaves with the read.
QCoro::Task<CachedContent> loadCachedCatalog(ContentCacheStore store, ContentCatalog bundled);

// The installed market catalogue chunks, parsed without link checks, read and parsed on a
// worker; a chunk that cannot be read, verified or parsed is passed over.
QCoro::Task<QList<ContentBundle>> loadCachedOptionalBundles(ContentCacheStore store);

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
    // The cached catalog with the failure, the next check a check interval from now.
    ContentSyncResult errorResult(ContentSyncErrorCode code, const QString& text) const;
    // After a commit that stored nothing: the cached catalog with storeFailed, unless a later
    // check was stored meanwhile (no fault: none, and the caller goes on as before).
    std::optional<ContentSyncResult> storeFailure() const;
    ContentSyncResult successResult(ContentCatalog catalog, bool stored,
                                    const QDateTime& generatedAt, const QString& version,
                                    const std::optional<QString>& previousVersion) const;
};
using RunPtr = std::shared_ptr<SyncRun>;

QCoro::Task<ContentSyncResult> resolveOn(ContentSyncService service, PreferenceStorePtr preferences,
                                         ContentCatalog bundled, bool force);

// --- content_legacy_sync.cpp ---

QCoro::Task<ContentSyncResult> syncFromLegacyRecord(RunPtr run);
// Rewrites a chunk cache of the earlier layout (key.json entries and a plain manifest) as a
// snapshot, when every required chunk is there and verifies.
QCoro::Task<> migrateLegacyChunkCache(RunPtr run, ContentManifest manifest, Json payload);

// --- content_market_catalogue.cpp ---

QCoro::Task<OptionalContentState> readOptionalStateOn(ContentSyncService service,
                                                      PreferenceStorePtr preferences);
QCoro::Task<OptionalContentResult> downloadOn(ContentSyncService service,
                                              PreferenceStorePtr preferences,
                                              ContentSyncService::PhaseCallback onPhase);
QCoro::Task<> removeOn(ContentSyncService service, PreferenceStorePtr preferences);
QCoro::Task<bool> hasUpdateOn(ContentSyncService service, PreferenceStorePtr preferences);

} // namespace content_sync
