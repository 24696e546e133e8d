#pragma once

#include "core/data/l10n/text_tree.h"
#include "core/models/content_sync_status.h"
#include "system/platform/preference_store.h"
#include "system/providers/state_container.h"
#include "system/services/content_sync_service.h"

#include <QDateTime>

#include <chrono>
#include <memory>
#include <optional>

class ContentCatalog;
class FifoLock;
class FirstDownloadRun;
using ContentCatalogPtr = std::shared_ptr<const ContentCatalog>;

// The sync service every content operation uses: the build's back end (its base address and
// its extra certificate authority), a request time-out of 2 s, the other fields at their
// defaults. Tests override it with a service of their own back end, clock and cache folder.
using ContentSyncServiceHolder = SettableHolder<ContentSyncService>;
extern const ProviderDef<ContentSyncServiceHolder> contentSyncServiceProvider;

// The sync state of the content in use; at first nothing is known (no cache, no new content).
extern const ProviderDef<SettableHolder<ContentSyncStatus>> contentSyncStatusProvider;

// Raised when a background sync brought a new content version; the home screen offers it, and
// a user refresh clears it when it ends.
extern const ProviderDef<SettableHolder<bool>> newContentAvailableProvider;

// True while a first download runs (the start's, also once the start has stopped waiting for
// it, or a later try of it while no content is installed); the sync card says so.
extern const ProviderDef<SettableHolder<bool>> firstDownloadRunningProvider;

// Which raising of the new-content flag has had its question: every home screen claims it here
// before asking, so two home screens never ask twice for one raising.
class NewContentPrompt : public StateHolderBase {
    Q_OBJECT
public:
    explicit NewContentPrompt(SettableHolder<bool>& flag);

    // True for the first caller after the flag was raised.
    bool claim();

private:
    bool m_last = false;
    bool m_claimed = false;
};
extern const ProviderDef<NewContentPrompt> newContentPromptProvider;

// The current content catalog, for the life of the process.
//
// Start-up (build): with content in the cache, the built-in catalog is the value at once (the
// state still loading, isLoadingCachedContent() true, the sync state the one the cache stored),
// so that the first screens are drawn without waiting; the cache is read on workers as the first
// turn of the sync queue, and its catalog ends the build, with a background sync following
// (forced when the cache could not be read); with nothing cached, the
// first download runs (ContentSyncService::forFirstDownload: a request fails only once no byte
// has come for 30 s, the whole download within 30 minutes) as the first turn of the sync queue,
// and no background sync follows. The start waits for it at most 30 s
// (ContentSyncService::firstDownloadWait, the loading screen's bound): when it ends by then,
// its catalog is the build's; otherwise the build yields the built-in catalog and the download
// goes on, its result published when it ends, as a background sync's would be (dropped while a
// user refresh runs; the new-content flag is left alone either way). A failed first download
// still yields a catalog: the built-in one, with the failure in the sync state.
//
// A rebuild that finds no content while a first download runs (a market catalogue downloaded
// behind the home screen) takes that download over: it waits for it as a start does, and the
// download's result is the rebuild's (or, once the rebuild stops waiting, is published); no
// second download is queued, and no result is dropped for the rebuild.
//
// While no content is in use (none installed, or a required cache that cannot be read met by a
// failed sync), the first download is tried again in the same session after a pause that grows
// from 2 minutes, doubling up to 30 (firstDownloadRetryPause, firstDownloadRetryPauseLimit, by
// the service's clock); the sync state's next check is then the time of the next try. A try
// finds content in use meanwhile and stops there. A user refresh while no content is in use
// (the download notice's Try Again, the sync card's Check Now) is such a try, with the first
// download's limits: it joins the running one, or starts the next at once in place of the
// planned one. firstDownloadRunningProvider is true while a first download or a try runs.
//
// Syncs run one at a time in the order asked; a failed one never holds back the next. A user
// refresh keeps the previous catalog visible while it runs (loading with the previous value);
// background syncs asked for meanwhile are not queued, and background results that arrive
// meanwhile are dropped. A result is also dropped when the catalog was rebuilt from the cache
// after its sync began (a market catalogue download or removal): the rebuild read a newer cache
// and starts its own background sync.
//
// A cached start with the optional market catalogue installed publishes in two steps: first
// the catalog of the required content (so that the first screen need not wait for tens of
// thousands of products), then, as the first turn of the sync queue, the whole catalog, exactly
// as a load of the whole cache gives it (a damaged market chunk the manifest names fails the
// cache; a damaged installed one leaves the whole catalogue out, and the sync state says why).
// The background sync of the start follows in the same turn, forced when the whole
// load met a cache error. The second step is dropped when the catalog was rebuilt meanwhile;
// during a user refresh it replaces the visible catalog without ending the refresh.
//
// Once the start has settled (its syncs ended, as a turn of the sync queue of its own), what
// changes of the cache cut short at an earlier run (a killed or refused commit or removal) left
// behind is removed, the files on workers.
//
// Every catalog published (publishResult) installs its translation overlay first, and its sync
// state is set before the catalog, so a watcher of the catalog reads the matching state. The holder
// owns the overlay it installed: when it goes away, the built-in texts are all that remain.
//
// Rebuilding (invalidate: the loading screen's retry, a market catalogue change) keeps the
// previous catalog as the value until the new one is ready.
class ContentCatalogNotifier : public AsyncHolder<ContentCatalogPtr> {
    Q_OBJECT
public:
    ContentCatalogNotifier();
    ~ContentCatalogNotifier() override;

    // A forced sync asked for by the user; completes when it has ended. When it fails
    // unexpectedly (the preference store cannot be opened, ...), the previous catalog is
    // published again, the sync state shows a cache error, and the error reaches the caller.
    QCoro::Task<> refreshNow();

    // A user refresh is running.
    bool isUserRefreshing() const { return m_userRefreshes > 0; }

    // Completes once every sync queued so far has ended.
    QCoro::Task<> syncsSettled();

    // The catalog shown is the built-in one a cached start shows while it reads the cache: an
    // empty list of downloaded content means "not yet", not "none".
    bool isLoadingCachedContent() const { return m_cachedPending; }

    // The catalog shown lacks the installed market catalogue a start is still adding (also while
    // the start still reads the cache), so an empty product list means "not yet", not "none".
    bool isLoadingOptionalContent() const { return m_optionalPending || m_cachedPending; }

    // A window that is about to draw its first screen holds the start's read of the cache until
    // it has drawn it, so that the read's workers do not compete with that first frame. Only a
    // read that has not begun waits, and at most cacheReadHoldLimit. Unheld, the read begins as
    // soon as the built-in catalog is shown.
    void holdCacheRead() { m_cacheReadHeld = true; }
    void releaseCacheRead();
    // The start has reached its read of the cache and waits for the hold to be released.
    bool isCacheReadWaiting() const { return m_cacheReadWaiting; }
    static constexpr std::chrono::milliseconds cacheReadHoldLimit{2000};

    // The pause before the first try of a failed first download, and the longest pause; each
    // later try waits twice as long as the one before.
    static constexpr std::chrono::milliseconds firstDownloadRetryPause{2 * 60 * 1000};
    static constexpr std::chrono::milliseconds firstDownloadRetryPauseLimit{30 * 60 * 1000};
    // The pause before try `attempt` (1 for the first try after the failed download).
    static std::chrono::milliseconds firstDownloadRetryPauseBefore(int attempt);

Q_SIGNALS:
    // The hold on the start's read of the cache was released.
    void cacheReadReleased();

protected:
    QCoro::Task<ContentCatalogPtr> build() override;
    // For holders that publish catalogs of their own: whether the next one still lacks the
    // installed market catalogue (read with it; nothing is emitted).
    void markOptionalContentLoading(bool loading) { m_optionalPending = loading; }

private:
    // How a sync result is published.
    enum class Publish {
        asBuildResult,      // the build yields the catalog
        asStartStep,        // the start's whole catalog; a user refresh keeps running
        asBackgroundResult, // dropped while a user refresh runs
        asUserResult,       // a user refresh's own result
    };
    // The one way a sync result is shown: the translation overlay, then the sync state, then
    // the catalog. Dropped (nothing changes; null) when the catalog was rebuilt since `epoch`
    // or, for a background result, while a user refresh runs. The catalog published.
    ContentCatalogPtr publishResult(const ContentSyncResult& result, quint64 epoch, Publish how);
    bool wouldPublish(quint64 epoch, Publish how) const;

    // Waits for the running first download (a rebuild takes its result over) or starts one.
    QCoro::Task<ContentCatalogPtr> downloadBlocking(ContentCatalog bundled,
                                                    PreferenceStorePtr store);
    // One first download (or a try of it) in the sync queue; hands its result to the start
    // that waits for it, or publishes it once the start has stopped waiting.
    QCoro::Task<> runFirstDownload(PreferenceStorePtr store, std::shared_ptr<FirstDownloadRun> run);
    // A user refresh while no content is in use: joins the running first download, or starts
    // its next try at once; completes when it has ended.
    QCoro::Task<> firstDownloadForUser(PreferenceStorePtr store);
    void retryFirstDownloadLater(PreferenceStorePtr store);
    void cancelFirstDownloadRetry();
    void setFirstDownloadRunning(bool running);
    QCoro::Task<> backgroundSync(bool force, PreferenceStorePtr store);
    QCoro::Task<> completeCachedStart(quint64 epoch, ContentCatalogPtr first,
                                      std::shared_ptr<const CachedStartRemainder> remainder,
                                      PreferenceStorePtr store);
    QCoro::Task<> syncNow(bool force, PreferenceStorePtr store, bool isBackground = false);
    QCoro::Task<> performSyncNow(bool force, bool isBackground, PreferenceStorePtr store);
    // Once in the holder's life, after the start's syncs: removes what changes of the cache cut
    // short at an earlier run left behind.
    QCoro::Task<> removeCacheLeftoversOnce(PreferenceStorePtr store);
    // A start with a cache: the built-in catalog is the value while the build reads the cache.
    void showBuiltInWhileReading(const ContentCatalog& bundled, const ContentCacheStore& cache);
    // Overlay, then sync state; the caller publishes the catalog.
    void installResult(const ContentSyncResult& result);

    int m_userRefreshes = 0;
    bool m_optionalPending = false;
    bool m_cachedPending = false;
    bool m_leftoversRemoved = false;
    bool m_cacheReadHeld = false;
    bool m_cacheReadWaiting = false;
    // Counts the builds begun; a sync result from before the latest one is stale.
    quint64 m_buildEpoch = 0;
    // The sync queue; shared with the syncs that hold it, so that it outlives this holder.
    std::shared_ptr<FifoLock> m_syncQueue;
    // The translation overlay this holder installed last.
    TextNodePtr m_installedOverlay;
    // What the catalog published last was built from, for the next sync to start from.
    std::shared_ptr<const LoadedContentBasis> m_basis;
    // First downloads that failed in a row while no content was installed, and when the next
    // try comes (none while none is planned).
    int m_firstDownloadFailures = 0;
    std::optional<QDateTime> m_firstDownloadRetryAt;
    // Counts the plans of a try; a planned try that another has replaced does nothing.
    quint64 m_firstDownloadRetryPlan = 0;
    // The first download running or last run.
    std::shared_ptr<FirstDownloadRun> m_firstDownload;
};

extern const ProviderDef<ContentCatalogNotifier> contentCatalogProvider;
