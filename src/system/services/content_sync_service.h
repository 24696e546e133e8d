#pragma once

// The content sync service: turns the back end's records and the local cache into the
// ContentCatalog every screen reads, and installs, updates and removes the optional market
// catalogue.
//
// How the catalog state holder calls it. One service value serves the process
// (contentSyncServiceProvider:
// ContentSyncService::fromSettings(RemoteConfigSettings::fromBuild())).
// Copies are cheap and every call works on its own copy, so the holder may drop or replace the
// value while a call runs. Every call takes the shared preference store
// (sharedPreferencesProvider) and `bundled` = ContentCatalog::bundled(), and is awaited on the
// interface thread. The heavy steps (reading the cache's chunk files, decoding, verifying and
// parsing chunks, link checks, merges, the translation tree) run on workers of the global pool
// and are handed back whole; the interface thread never waits on them, it resumes when they are
// done. A cache load reads one snapshot: no commit or prune of the cache runs while it reads.
//
//   build (start-up, and after every invalidation)
//       store = service.cacheStore(preferences);
//       if (co_await store.hasCachedContent()) {
//           result = co_await service.resolveCachedCatalog(preferences, bundled); // no network
//           i18n::setRemoteLocalizationOverlay(result.catalog().localizationTree());
//           contentSyncStatus = result.status();
//           // not awaited; forced when the cache could not be read:
//           backgroundSync(result.status().errorCode() == ContentSyncErrorCode::cacheError);
//           return result.catalog();
//       }
//       // The first download: no background sync follows, the flag stays.
//       first = service.forFirstDownload();  // 30 s without progress ends a request; 30 min
//       download = first.resolveCatalog(preferences, bundled, true);  // queued like a sync
//       The start waits for it at most firstDownloadWait (30 s: the loading screen's bound):
//       when it ends by then, overlay and status as above and return result.catalog() (the
//       built-in catalog with the failure status when it failed). Otherwise return the
//       built-in catalog at once and let the download go on: its result is then applied like
//       a background sync's (the content installed once it is complete and verified).
//       While no content is installed, a failed first download is tried again after a
//       growing pause.
//
//   one queued sync (background or user refresh; the holder runs one at a time)
//       result = co_await service.resolveCatalog(preferences, bundled, force, basis);
//       basis: the basis() of the result the holder published last (null when none), so that
//       the sync does not load the cache again.
//       A background result that arrives while a user refresh runs is dropped. Otherwise:
//       overlay, status, the catalog published, and newContentAvailable set when
//       result.status().newContentAvailable(). Failures come back the same way (the cached
//       catalog with the failure status) and are applied like any result; a sync that found
//       nothing due gives the cached catalog with the stored status.
//       force: false for the background sync (the back end is contacted only when the last
//       check is 7 days old or there was none), true for the user refresh and after a
//       cacheError.
//
//   market catalogue (not queued with the syncs: the cache serialises its own writes)
//       state    = co_await service.readRecordedOptionalContentState(preferences); // no network
//                  from the record of the set's commit and the entries' sizes, at once (an
//                  entry of another size than recorded is verified first, and the record
//                  mended when it is sound);
//                  state.damaged(): installed, but unusable (an entry missing, or of another
//                  size and failing its checksum); every catalog then leaves the catalogue out
//                  whole and its status names why (optionalContentDamage, also for an entry
//                  that fails its checksum, which only the load finds): the card is damaged
//                  when either says so; a download mends it. readOptionalContentState reads
//                  and verifies every entry instead.
//       result   = co_await service.downloadOptionalContent(preferences, onPhase);
//                  onPhase gets downloading, verifying, storing, in order, each at most once,
//                  on the interface thread; on result.success() invalidate the catalog holder
//                  (its build reads the cache again and merges the installed chunks, taking
//                  the download's own parse of each entry that holds the bytes it stored, so
//                  that no answer is decoded twice), then read the state again (from the
//                  record the download's commit wrote); result.message() is the English
//                  failure text.
//       co_await service.removeOptionalContent(preferences); then invalidate and read the
//                  state again, as after a download.
//       update   = co_await service.hasOptionalContentUpdate(preferences);
//                  false without a request when nothing is installed, and on every failure.
//
// Every result is a ContentSyncResult whose catalog is the one to publish, also on failure
// (then the cached catalog, or the built-in one when nothing is cached, with the failure's code
// and English text in the status); nothing here throws for network, cache or content faults. The
// service does not queue its own calls: the holder runs one sync at a time; cache writes are
// serialised by the cache itself, so market catalogue operations may run beside a sync.
//
// A sync (resolveCatalog, when due or forced and a base address is set):
//  1. the cache is loaded (as resolveCachedCatalog), unless the sync is handed the basis of a
//     catalog the cache still holds (then that catalog stands for it), and the stored last
//     check read;
//  2. the manifest record is requested (request time-out, one retry after 1.5 s) and the time
//     is stored as the last check, whatever the answer; no answer: fetchFailed;
//  3. without a manifest record the legacy single record is used (below);
//  4. a manifest describing the cached content (same version and key-checksum pairs, in any
//     order) ends the sync with the cached catalog and no error (a legacy chunk cache is then
//     rewritten as a snapshot);
//  5. otherwise the required chunks whose cached text verifies under an unchanged checksum are
//     reused and the others requested one at a time, in manifest order (payload time-out;
//     each answer holds one chunk, so none has to pass the reply cap as the content grows),
//     each verified and parsed as it arrives; the first chunk missing on the server or
//     failing its checksum ends the fetching and makes the service fetch the manifest once
//     more and, when
//     it changed, try again once; then every chunk is verified, parsed, the whole set with the
//     installed market catalogue link-checked against the built-in catalog, merged onto it, and
//     committed to the cache as the new snapshot. A refused commit puts the previous last check
//     back.
// Result texts (ContentSyncStatus::lastError) and codes:
//   fetchFailed       "Remote content fetch failed."
//   manifestError     "Content chunk "<key>" is missing on the server."
//   checksumMismatch  "Chunk integrity check failed for "<key>" (checksum mismatch)."
//   manifestError     "Remote content manifest rejected: " + the error
//   parseError        "Remote content rejected: " + the error (a chunk that fails to parse or
//                     to link, a duplicate record, a payload text that is not JSON, a base
//                     address that is not an HTTPS origin, a chunk request that failed before
//                     its answer with a fault of its own, such as a key its address refuses)
//   noBundle          "Remote content response did not include a bundle."
//   checksumMismatch  "Bundle integrity check failed (checksum mismatch)."
//   cacheError        "Invalid cached content: " + the error (from a cache load)
//   storeFailed       "Content could not be stored: " + the cache's reason (a commit that
//                     failed: the cached catalog stays, no new content is announced)
// An error is written by exceptionText ("FormatException: ...", "ArgumentError (name): ...",
// "ContentBundleParseException: ...", ...). A failure's status keeps the cached-content flag,
// the stored version and dates (its next check 7 days after the stored last check, which is
// this run's unless it could not be stored or was put back).
//
// Faults of the cache travel in every status of the content they concern: cacheFault() when the
// cache could not be read (so a sync that then fails, say unreachable, still names the cache),
// until a sync brings content of its own; optionalContentDamage() while the installed market
// catalogue is left out of the catalog because an entry is missing, unreadable or fails its
// checksum (never a part of it is merged), until it is downloaded again.
//
// The legacy record ("medical_content"): its bundle (the record's payload completed from the
// record) must carry a checksum, the lower-case hexadecimal SHA-256 (compared without regard to
// case) of the bundle's compact JSON text with its "checksum" member left out; a bundle without
// one, or with another, is refused as checksumMismatch. It is parsed with link validation and
// stored as the legacy single bundle.
//
// Stored texts (chunks, manifest, legacy bundle) are written by the compact JSON writer with
// the members in the order received.

#include "core/models/content_catalog.h"
#include "core/models/content_sync_status.h"
#include "core/services/parallel_runner.h"
#include "system/config/remote_config_settings.h"
#include "system/platform/app_files.h"
#include "system/platform/clock.h"
#include "system/platform/preference_store.h"
#include "system/services/content_cache_store.h"
#include "system/services/content_record_client.h"
#include "system/services/remote_config_http.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

// What is stored of the optional market catalogue. Immutable.
class OptionalContentState {
public:
    // Nothing installed: (false, 0, false), not damaged.
    OptionalContentState() = default;
    OptionalContentState(bool installed, qint64 bytes, bool updateAvailable, bool damaged = false)
        : m_installed(installed), m_bytes(bytes), m_updateAvailable(updateAvailable),
          m_damaged(damaged) {}

    // Optional chunks are stored.
    bool installed() const { return m_installed; }
    // The UTF-8 size of the stored optional chunk texts that can be read.
    qint64 bytes() const { return m_bytes; }
    // The server lists other optional chunks than those stored.
    bool updateAvailable() const { return m_updateAvailable; }
    // Installed, but an entry is missing, cannot be read or fails its checksum: the catalogue is
    // left out of the content (none of it is shown) until it is downloaded again.
    bool damaged() const { return m_damaged; }

    // A copy with only the update flag replaced.
    OptionalContentState withUpdateAvailable(bool updateAvailable) const {
        OptionalContentState copy(*this);
        copy.m_updateAvailable = updateAvailable;
        return copy;
    }

    bool operator==(const OptionalContentState&) const = default;

private:
    bool m_installed = false;
    qint64 m_bytes = 0;
    bool m_updateAvailable = false;
    bool m_damaged = false;
};

// The outcome of a market catalogue download: success, or a failure with its English text.
class OptionalContentResult {
public:
    static OptionalContentResult succeeded() { return OptionalContentResult(true, std::nullopt); }
    static OptionalContentResult failed(QString message) {
        return OptionalContentResult(false, std::move(message));
    }

    bool success() const { return m_success; }
    // None on success.
    const std::optional<QString>& message() const { return m_message; }

private:
    OptionalContentResult(bool success, std::optional<QString> message)
        : m_success(success), m_message(std::move(message)) {}

    bool m_success;
    std::optional<QString> m_message;
};

// The steps of a market catalogue download, in this order.
enum class OptionalContentPhase {
    downloading,
    verifying,
    storing,
};

namespace optional_content {

// "OptionalContentPhase.<name>"
QString toString(OptionalContentPhase phase);

// The failure texts of a download; the chunk texts take the chunk key.
inline const QString indexUnavailable =
    QStringLiteral("The market catalogue index is unavailable.");
inline const QString nothingPublished =
    QStringLiteral("The server publishes no market catalogue yet.");
inline const QString downloadFailed = QStringLiteral("Market catalogue download failed.");
inline const QString storeFailed = QStringLiteral("Market catalogue could not be stored.");
QString chunkMissing(const QString& key);
QString chunkCorrupt(const QString& key);

} // namespace optional_content

// What a start from the cache still has to load after its first catalog (opaque).
struct CachedStartRemainder;

// The first step of a start from the cache.
struct CachedStart {
    ContentSyncResult first;
    // Null when `first` is already the whole cached catalog.
    std::shared_ptr<const CachedStartRemainder> remainder;
};

struct ContentSyncService {
    // Receives each phase of a download, on the interface thread, in order, each at most once.
    using PhaseCallback = std::function<void(OptionalContentPhase)>;
    // The folder of the cache's files, or null for none (then the cache lives in the
    // preference store alone).
    using CacheFiles = std::function<AppFilesPtr()>;

    // The back end's HTTPS origin or base path; blank: no back end, so nothing is fetched.
    QString baseUrl;
    QString collection = content_record_access::defaultCollection;
    QString contentKey = content_record_access::contentKey;
    QString manifestKey = content_record_access::manifestKey;
    // The back end is contacted at most this often, unless forced.
    std::chrono::seconds checkInterval{content_cache_store::checkIntervalSeconds};
    // Requests without payloads (the manifest, the market index); 30 s for the first download.
    // A request fails once no byte has moved for its time-out.
    std::chrono::milliseconds requestTimeout{2000};
    // Requests that carry payloads (chunks, the legacy bundle).
    std::chrono::milliseconds payloadTimeout{90000};
    // The longest one request may last in all while its bytes keep coming; unset: three times
    // its time-out. The operation's deadline ends every request in any case.
    std::optional<std::chrono::milliseconds> wholeRequestLimit;
    int maxAttempts = 2;
    std::chrono::milliseconds retryDelay{1500};
    // The JSON GET; remote_config_http::getRemoteJson with the system's trust when empty.
    remote_config_http::FetchJson fetchJson;
    // The request of one chunk's records (ContentRecordClient::chunkRequest); the chunk address
    // fetched with retry when empty.
    ContentRecordClient::ChunkRequest chunkRequest;
    // The whole network part of one operation (a sync, a market catalogue download or update
    // check): every request, retry and pause ends within it; a sync that runs out of it fails
    // with fetchFailed. It never shortens the time-out of a request that makes progress. The
    // first download gets firstDownloadDeadline.
    std::chrono::milliseconds operationDeadline{180000};
    // The time of a run and the retry pause; the system clock when null.
    ClockPtr clock;
    // The application data folder when empty.
    CacheFiles cacheFiles;
    // What runs the reads and checks of the installed market catalogue's entries side by side,
    // on a worker; worker_threads::inParallel when empty.
    ParallelRunner marketEntryRunner;

    // The first download: every request of it (with or without payloads) fails once no byte
    // has moved for this long, and only then, or at the deadline below.
    static constexpr std::chrono::milliseconds firstDownloadRequestTimeout{30000};
    // How long a start without content waits for its first download before it opens on the
    // built-in content (the loading screen's bound); the download goes on meanwhile.
    static constexpr std::chrono::milliseconds firstDownloadWait{30000};
    // The whole first download, however steadily its bytes come.
    static constexpr std::chrono::milliseconds firstDownloadDeadline{30 * 60 * 1000};

    // This service as the first download uses it: firstDownloadRequestTimeout for every
    // request, no whole-request limit below the deadline, firstDownloadDeadline for the whole.
    ContentSyncService forFirstDownload() const;

    // The service of the application: the back end of `settings` (its base address, and its GET
    // trusting the authorities the settings add to the system's), every other field at its
    // default. RemoteConfigSettings::fromBuild() gives the application's settings.
    static ContentSyncService fromSettings(const RemoteConfigSettings& settings);

    // True when there is no last check (or one more than a day ahead of `now`, from a clock
    // that was set ahead), or when `now` is at least checkInterval after it.
    bool shouldCheck(const QDateTime& now, const std::optional<QDateTime>& lastCheckedAt) const;

    // The cache this service reads and writes over `preferences`.
    ContentCacheStore cacheStore(PreferenceStorePtr preferences) const;

    // The catalog built from the cache alone, with the stored status (cacheError and "Invalid
    // cached content: ..." when the cache could not be read; it then falls back to the legacy
    // bundle, else to `bundled`). No network.
    QCoro::Task<ContentSyncResult> resolveCachedCatalog(PreferenceStorePtr preferences,
                                                        ContentCatalog bundled) const;

    // A start from the cache in two steps, so that the first screen need not wait for the
    // optional market catalogue. `first` is the catalog of the cached snapshot's required
    // chunks with the stored status; when market catalogue chunks are installed, `remainder`
    // holds what completeCachedStart needs to add them. Without a remainder (nothing optional
    // installed, a legacy cache, or a snapshot that fails on its own) `first` is exactly what
    // resolveCachedCatalog gives. No network.
    QCoro::Task<CachedStart> resolveCachedStart(PreferenceStorePtr preferences,
                                                ContentCatalog bundled) const;

    // The second step: the whole cached catalog, exactly as resolveCachedCatalog would give it
    // (verification, link checks, failures and their texts alike), built on the first step's
    // catalog from the market catalogue chunks the first step read with it (one snapshot).
    // Where the whole catalog cannot be told from that alone (a required chunk listed after a
    // market chunk, a market chunk that deletes items) the cache is loaded whole again.
    QCoro::Task<ContentSyncResult>
    completeCachedStart(PreferenceStorePtr preferences,
                        std::shared_ptr<const CachedStartRemainder> remainder) const;

    // A sync, as described at the top; `force` contacts the back end even when no check is due.
    // `from` is the basis of the result published last (ContentSyncResult::basis): while the
    // cache still holds what that catalog was built from, the sync starts from it and loads
    // nothing again (step 1), reading only the chunks it reuses; otherwise it loads the cache.
    // Every result that is the cache's content whole carries its own basis for the next sync.
    QCoro::Task<ContentSyncResult>
    resolveCatalog(PreferenceStorePtr preferences, ContentCatalog bundled, bool force,
                   std::shared_ptr<const LoadedContentBasis> from = {}) const;

    // --- The optional market catalogue (records "medical_content_market_index" and the chunks
    // it lists, keys beginning "medical_content_market_products") ---

    // What is stored; no network; updateAvailable is false. The stored chunks are read and
    // verified against their checksums on workers (the interface thread reads only the folder's
    // listing and the preferences), while no cache change runs.
    QCoro::Task<OptionalContentState>
    readOptionalContentState(PreferenceStorePtr preferences) const;

    // What the market card shows: the state as recorded when the set was committed (its
    // checksums, sizes and the time it was verified), checked against the entries' sizes; while
    // they agree no entry is read and no cache change is waited for; updateAvailable is false.
    // An entry of another size than recorded is read and verified against its checksum on a
    // worker, as the load does (while no cache change runs): a sound one counts as installed
    // and the record is written again with the true sizes; one that fails makes the state
    // damaged. A changed byte that keeps an entry's size is found where the catalog loads the
    // entries and named in the status (optionalContentDamage), which the card adds. A cache
    // without a record that names the installed set (written by an earlier version) gets
    // readOptionalContentState.
    QCoro::Task<OptionalContentState>
    readRecordedOptionalContentState(PreferenceStorePtr preferences) const;

    // Fetches the index and every chunk it lists, verifies and parses each (once: the parses
    // are kept for the next load of the cache, which takes them for the entries that still
    // hold the bytes stored), and stores them in one step, dropping other stored versions,
    // with the record of the set (sizes, time). Never throws; the failure texts are those of
    // optional_content, or "Manifest rejected: ", "Market catalogue rejected: " (a chunk that
    // does not parse) or "Market catalogue failed: " followed by the error. A failure before
    // the storing phase leaves the stored catalogue as it was; a failed store keeps the
    // catalogue installed before.
    QCoro::Task<OptionalContentResult> downloadOptionalContent(PreferenceStorePtr preferences,
                                                               PhaseCallback onPhase) const;

    // Removes every stored optional chunk (files and preference entries).
    QCoro::Task<> removeOptionalContent(PreferenceStorePtr preferences) const;

    // True when optional chunks are stored and the server's index lists another set of keys
    // and checksums; false otherwise, failures included (and without a request when nothing is
    // stored).
    QCoro::Task<bool> hasOptionalContentUpdate(PreferenceStorePtr preferences) const;
};
