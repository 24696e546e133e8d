/*
 * Supplies what the sync operations share and starts each of them. A service's settings are turned
 * into a clock, a cache store and a record client, with the network deadline counted from the
 * moment the client is made. Small helpers fix the stored text form, the chunk name, the merge and
 * the basis that spares a later sync a cache load. The public coroutines only forward to functions
 * in content_sync, and no state is kept here between calls.
 */
#include "system/services/content_sync_service.h"

#include "core/services/canonical_json.h"
#include "system/services/content_sync_parts.h"

namespace ccs = content_cache_store;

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
    // Reached only by a value outside the enumerators. The switch has no default label, so a
    // compiler can warn when a new phase is left out.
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

namespace content_sync {

// Without an injected clock each call makes a new SystemClock, so an operation that wants one
// clock for its store and its client takes it once and passes it to both.
ClockPtr clockOf(const ContentSyncService& service) {
    return service.clock ? service.clock : std::make_shared<SystemClock>();
}

ContentCacheStore storeOf(const ContentSyncService& service, PreferenceStorePtr preferences,
                          ClockPtr clock) {
    // This tests whether a function is set, not what it returns: a set function that gives null
    // still selects this branch, and the cache then lives in the preference store alone.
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
    client.wholeRequestLimit = service.wholeRequestLimit;
    client.maxAttempts = service.maxAttempts;
    client.retryDelay = service.retryDelay;
    client.fetchJson = service.fetchJson;
    client.chunkRequest = service.chunkRequest;
    // The lambda holds its own share of the clock, so copies of the client can still pause after
    // the caller's pointer is gone. The clock must not be null here.
    client.delay = [clock](std::chrono::milliseconds pause) {
        return clock->delay(static_cast<int>(pause.count()));
    };
    // The operation this client serves begins now.
    client.deadline = std::chrono::steady_clock::now() + service.operationDeadline;
    return client;
}

// Json is the ordered type, so members keep the order received; a sorting type would change the
// text and any digest taken of it.
QString textOf(const Json& value) {
    return QString::fromUtf8(canonical_json::compactJsonEncode(value));
}

ContentCatalog mergeAll(ContentCatalog catalog, const QList<ContentBundle>& bundles) {
    catalog = catalog.mergeBundles(bundles);
    // Built here, on the worker that merges, so that installing the overlay costs the
    // interface thread nothing.
    catalog.localizationTree();
    return catalog;
}

std::shared_ptr<const LoadedContentBasis> basisOf(const CachedContent& cached) {
    // A missing manifest means the catalog did not come from a snapshot. One damaged market entry
    // is enough for null, even when every required chunk is sound, and the next sync then loads
    // the cache itself.
    if (!cached.stamp || !cached.manifest || !cached.hasCache || cached.errorCode ||
        cached.optionalDamage) {
        return nullptr;
    }
    return std::make_shared<const LoadedContentBasis>(LoadedContentBasis{cached});
}

// Key "a" with checksum "12" gives "a.12", so two versions of one chunk have different names.
QString chunkName(const QString& key, const QString& checksum) {
    return key + u'.' + checksum;
}

} // namespace content_sync

ContentSyncService ContentSyncService::fromSettings(const RemoteConfigSettings& settings) {
    ContentSyncService service;
    service.baseUrl = settings.baseUrl;
    service.fetchJson = remote_config_http::fetcher(settings.httpClientOptions());
    return service;
}

ContentSyncService ContentSyncService::forFirstDownload() const {
    ContentSyncService first = *this;
    first.requestTimeout = firstDownloadRequestTimeout;
    first.payloadTimeout = firstDownloadRequestTimeout;
    // Left unset, this limit would be three times the 30 s time-out, and a slow but steady request
    // would be ended after 90 s.
    first.wholeRequestLimit = firstDownloadDeadline;
    first.operationDeadline = firstDownloadDeadline;
    return first;
}

bool ContentSyncService::shouldCheck(const QDateTime& now,
                                     const std::optional<QDateTime>& lastCheckedAt) const {
    const std::optional<QDateTime> last = ccs::effectiveLastCheck(lastCheckedAt, now);
    if (!last) {
        return true;
    }
    // The bound is inclusive: with an interval of seven days, a check made at noon on a Monday is
    // due again from noon the next Monday.
    return now >= last->addSecs(checkInterval.count());
}

ContentCacheStore ContentSyncService::cacheStore(PreferenceStorePtr preferences) const {
    return content_sync::storeOf(*this, std::move(preferences), content_sync::clockOf(*this));
}

QCoro::Task<ContentSyncResult>
ContentSyncService::resolveCachedCatalog(PreferenceStorePtr preferences,
                                         ContentCatalog bundled) const {
    // The service is copied into the coroutine's by-value parameter during this call, so it may be
    // destroyed before the task is awaited; a reference parameter would dangle.
    return content_sync::resolveCachedOn(*this, std::move(preferences), std::move(bundled));
}

QCoro::Task<CachedStart> ContentSyncService::resolveCachedStart(PreferenceStorePtr preferences,
                                                                ContentCatalog bundled) const {
    return content_sync::resolveCachedStartOn(*this, std::move(preferences), std::move(bundled));
}

QCoro::Task<ContentSyncResult> ContentSyncService::completeCachedStart(
    PreferenceStorePtr preferences, std::shared_ptr<const CachedStartRemainder> remainder) const {
    return content_sync::completeCachedStartOn(*this, std::move(preferences), std::move(remainder));
}

QCoro::Task<ContentSyncResult>
ContentSyncService::resolveCatalog(PreferenceStorePtr preferences, ContentCatalog bundled,
                                   bool force,
                                   std::shared_ptr<const LoadedContentBasis> from) const {
    // The basis is shared rather than copied, so its catalog stays alive for the run even if the
    // holder publishes another one meanwhile.
    return content_sync::resolveOn(*this, std::move(preferences), std::move(bundled), force,
                                   std::move(from));
}

QCoro::Task<OptionalContentState>
ContentSyncService::readOptionalContentState(PreferenceStorePtr preferences) const {
    return content_sync::readOptionalStateOn(*this, std::move(preferences));
}

QCoro::Task<OptionalContentState>
ContentSyncService::readRecordedOptionalContentState(PreferenceStorePtr preferences) const {
    return content_sync::readRecordedStateOn(*this, std::move(preferences));
}

QCoro::Task<OptionalContentResult>
ContentSyncService::downloadOptionalContent(PreferenceStorePtr preferences,
                                            PhaseCallback onPhase) const {
    // The callback moves into the running download, so whatever it captures by reference must
    // outlive that download.
    return content_sync::downloadOn(*this, std::move(preferences), std::move(onPhase));
}

QCoro::Task<> ContentSyncService::removeOptionalContent(PreferenceStorePtr preferences) const {
    return content_sync::removeOn(*this, std::move(preferences));
}

QCoro::Task<bool>
ContentSyncService::hasOptionalContentUpdate(PreferenceStorePtr preferences) const {
    return content_sync::hasUpdateOn(*this, std::move(preferences));
}
