#include "system/providers/content_catalog_provider.h"

#include "core/data/l10n/i18n.h"
#include "core/models/content_catalog.h"
#include "core/models/format_errors.h"
#include "core/text/text_rules.h"
#include "system/config/remote_config_settings.h"
#include "system/platform/fifo_lock.h"
#include "system/platform/memory_release.h"
#include "system/platform/signal_wait.h"
#include "system/providers/language_provider.h"
#include "system/services/remote_config_http.h"

#include <QCoro/QCoroTimer>
#include <QPointer>

#include <algorithm>
#include <chrono>
#include <utility>

namespace ccs = content_cache_store;

namespace {

ContentSyncService defaultSyncService() {
    const RemoteConfigSettings& settings = RemoteConfigSettings::fromBuild();
    ContentSyncService service;
    service.baseUrl = settings.baseUrl;
    service.requestTimeout = std::chrono::milliseconds(2000);
    // The build's extra authority, if any, is trusted for the back end beside the system's.
    service.fetchJson = remote_config_http::fetcher(settings.httpClientOptions());
    return service;
}

// Counts a running user refresh in its holder for as long as it lives. The refresh may outlive
// the holder (it ends after its sync does): the count is then left alone.
class RefreshCount {
public:
    using Count = int ContentCatalogNotifier::*;
    RefreshCount(QPointer<ContentCatalogNotifier> holder, Count count)
        : m_holder(std::move(holder)), m_count(count) {
        ++(m_holder.data()->*m_count);
    }
    ~RefreshCount() {
        if (m_holder) {
            --(m_holder.data()->*m_count);
        }
    }
    RefreshCount(const RefreshCount&) = delete;
    RefreshCount& operator=(const RefreshCount&) = delete;

private:
    QPointer<ContentCatalogNotifier> m_holder;
    Count m_count;
};

// True when a sync that is not forced would find nothing due: no back end, or a last check
// less than the check interval ago. Such a sync would only read the cache again and republish
// what the build already published from it.
bool nothingDue(const ContentSyncService& service, const ContentCacheStore& store) {
    if (text_rules::isBlank(service.baseUrl)) {
        return true;
    }
    const QDateTime now = service.clock ? service.clock->now() : QDateTime::currentDateTimeUtc();
    return !service.shouldCheck(now, ccs::effectiveLastCheck(store.readLastCheckedAt(), now));
}

} // namespace

const ProviderDef<ContentSyncServiceHolder> contentSyncServiceProvider{[](StateContainer&) {
    return std::make_unique<ContentSyncServiceHolder>(defaultSyncService());
}};

const ProviderDef<SettableHolder<ContentSyncStatus>> contentSyncStatusProvider{[](StateContainer&) {
    return std::make_unique<SettableHolder<ContentSyncStatus>>(ContentSyncStatus());
}};

const ProviderDef<SettableHolder<bool>> newContentAvailableProvider{[](StateContainer&) {
    return std::make_unique<SettableHolder<bool>>(false);
}};

const ProviderDef<SettableHolder<bool>> firstDownloadRunningProvider{[](StateContainer&) {
    return std::make_unique<SettableHolder<bool>>(false);
}};

NewContentPrompt::NewContentPrompt(SettableHolder<bool>& flag) : m_last(flag.value()) {
    connect(&flag, &StateHolderBase::changed, this, [this, &flag] {
        const bool raised = flag.value();
        if (raised && !m_last) {
            m_claimed = false;
        }
        m_last = raised;
    });
}

bool NewContentPrompt::claim() {
    if (m_claimed) {
        return false;
    }
    m_claimed = true;
    return true;
}

const ProviderDef<NewContentPrompt> newContentPromptProvider{[](StateContainer& container) {
    return std::make_unique<NewContentPrompt>(container.get(newContentAvailableProvider));
}};

const ProviderDef<ContentCatalogNotifier> contentCatalogProvider{[](StateContainer&) {
    return std::make_unique<ContentCatalogNotifier>();
}};

ContentCatalogNotifier::ContentCatalogNotifier() : m_syncQueue(std::make_shared<FifoLock>()) {}

ContentCatalogNotifier::~ContentCatalogNotifier() {
    // Leaves the texts alone when someone else has installed an overlay since.
    if (m_installedOverlay && i18n::remoteLocalizationOverlay() == m_installedOverlay) {
        i18n::setRemoteLocalizationOverlay(TextNode::emptyTable());
    }
}

void ContentCatalogNotifier::installResult(const ContentSyncResult& result) {
    i18n::setRemoteLocalizationOverlay(result.catalog().localizationTree());
    m_installedOverlay = i18n::remoteLocalizationOverlay();
    ContentSyncStatus status = result.status();
    if (m_firstDownloadRetryAt && !status.hasCache()) {
        status = status.copyWith(*m_firstDownloadRetryAt); // the next try is the next check
    }
    container().get(contentSyncStatusProvider).set(std::move(status));
}

bool ContentCatalogNotifier::wouldPublish(quint64 epoch, Publish how) const {
    if (epoch != m_buildEpoch) {
        return false; // rebuilt from a newer cache meanwhile
    }
    // The user's refresh decides what is shown.
    return how != Publish::asBackgroundResult || !isUserRefreshing();
}

ContentCatalogPtr ContentCatalogNotifier::publishResult(const ContentSyncResult& result,
                                                        quint64 epoch, Publish how) {
    if (!wouldPublish(epoch, how)) {
        return nullptr;
    }
    installResult(result);
    m_optionalPending = false;
    m_basis = result.basis();
    m_cachedPending = false;
    ContentCatalogPtr catalog = std::make_shared<const ContentCatalog>(result.catalog());
    switch (how) {
    case Publish::asBuildResult:
        return catalog; // the build yields it
    case Publish::asStartStep:
        if (state().loading) {
            replaceValueKeepingLoading(catalog); // a user refresh decides the end
        } else {
            setValue(catalog);
        }
        return catalog;
    case Publish::asBackgroundResult:
    case Publish::asUserResult:
        setValue(catalog);
        return catalog;
    }
    return catalog;
}

std::chrono::milliseconds ContentCatalogNotifier::firstDownloadRetryPauseBefore(int attempt) {
    std::chrono::milliseconds pause = firstDownloadRetryPause;
    for (int i = 1; i < attempt && pause < firstDownloadRetryPauseLimit; ++i) {
        pause *= 2;
    }
    return std::min(pause, firstDownloadRetryPauseLimit);
}

void ContentCatalogNotifier::setFirstDownloadRunning(bool running) {
    SettableHolder<bool>& flag = container().get(firstDownloadRunningProvider);
    if (flag.value() != running) {
        flag.set(running);
    }
}

QCoro::Task<ContentCatalogPtr> ContentCatalogNotifier::build() {
    QPointer<ContentCatalogNotifier> self(this);
    const quint64 epoch = ++m_buildEpoch;
    const PreferenceStorePtr store = co_await container().get(sharedPreferencesProvider).future();
    if (!self) {
        co_return ContentCatalogPtr();
    }
    ContentCatalog bundled = ContentCatalog::bundled();
    const ContentSyncService service = container().get(contentSyncServiceProvider).value();
    const bool cached = co_await service.cacheStore(store).hasCachedContent();
    if (!self || epoch != m_buildEpoch) {
        co_return ContentCatalogPtr(); // rebuilt meanwhile: that build's result counts
    }
    if (!cached) {
        ContentCatalogPtr downloaded = co_await downloadBlocking(std::move(bundled), store);
        if (self) {
            removeCacheLeftoversOnce(store);
        }
        co_return downloaded;
    }
    // Only a start waits for the catalog; a rebuild keeps the previous one visible meanwhile,
    // so it loads the whole cache at once, and the products never blink out of the lists.
    std::optional<CachedStart> loaded;
    // A start's read of the cache is the first turn of the sync queue, held until what follows
    // it is queued: a sync asked for meanwhile runs on the catalog it publishes.
    const std::shared_ptr<FifoLock> queue = m_syncQueue;
    std::optional<FifoLockGuard> turn;
    if (state().hasValue()) {
        ContentSyncResult whole = co_await service.resolveCachedCatalog(store, std::move(bundled));
        loaded.emplace(CachedStart{std::move(whole), nullptr});
    } else {
        // The first screens are drawn from the built-in content while the cache is read.
        showBuiltInWhileReading(bundled, service.cacheStore(store));
        co_await queue->lock();
        turn.emplace(*queue);
        // The first screen is built and drawn before the workers take the cores.
        co_await QCoro::sleepFor(std::chrono::milliseconds(0));
        if (!self || epoch != m_buildEpoch) {
            co_return ContentCatalogPtr();
        }
        if (m_cacheReadHeld) {
            m_cacheReadWaiting = true;
            co_await signal_wait::signalOrTimeout(this, &ContentCatalogNotifier::cacheReadReleased,
                                                  cacheReadHoldLimit);
            if (!self) {
                co_return ContentCatalogPtr();
            }
            m_cacheReadWaiting = false;
            if (epoch != m_buildEpoch) {
                co_return ContentCatalogPtr();
            }
            m_cacheReadHeld = false;
        }
        try {
            CachedStart steps = co_await service.resolveCachedStart(store, std::move(bundled));
            loaded.emplace(std::move(steps));
        } catch (...) {
            if (self && epoch == m_buildEpoch) {
                m_cachedPending = false; // the build's error ends the wait
            }
            throw;
        }
    }
    const CachedStart& start = *loaded;
    if (!self || epoch != m_buildEpoch) {
        co_return ContentCatalogPtr(); // rebuilt meanwhile: that build's result counts
    }
    ContentCatalogPtr first = publishResult(start.first, epoch, Publish::asBuildResult);
    // Queued now, so that whoever waits for the queue waits for it too; it begins once this
    // build has published its catalog.
    m_optionalPending = start.remainder != nullptr;
    if (start.remainder) {
        completeCachedStart(epoch, first, start.remainder, store);
    } else {
        backgroundSync(start.first.status().errorCode() == ContentSyncErrorCode::cacheError, store);
        memory_release::returnFreedMemory(); // what the load decoded is freed by now
    }
    removeCacheLeftoversOnce(store); // behind the syncs just queued
    turn.reset();
    co_return first;
}

void ContentCatalogNotifier::releaseCacheRead() {
    if (std::exchange(m_cacheReadHeld, false)) {
        Q_EMIT cacheReadReleased();
    }
}

void ContentCatalogNotifier::showBuiltInWhileReading(const ContentCatalog& bundled,
                                                     const ContentCacheStore& cache) {
    // The stored sync state (the version and the last check the cache recorded): the sync card
    // shows what is installed, and a refresh is a sync, not a first download. Damage found in
    // the read replaces it when the read's catalog is published.
    m_cachedPending = true;
    installResult(ContentSyncResult(bundled, cache.readStatus(true)));
    replaceValueKeepingLoading(std::make_shared<const ContentCatalog>(bundled));
}

QCoro::Task<>
ContentCatalogNotifier::completeCachedStart(quint64 epoch, ContentCatalogPtr first,
                                            std::shared_ptr<const CachedStartRemainder> remainder,
                                            PreferenceStorePtr store) {
    QPointer<ContentCatalogNotifier> self(this);
    const std::shared_ptr<FifoLock> queue = m_syncQueue;
    co_await queue->lock();
    FifoLockGuard guard(*queue);
    if (!self) {
        co_return;
    }
    const ContentSyncService service = container().get(contentSyncServiceProvider).value();
    // The first screen is built and drawn meanwhile; the market catalogue is added on a worker.
    co_await QCoro::sleepFor(std::chrono::milliseconds(0));
    if (!self || epoch != m_buildEpoch) {
        co_return; // rebuilt meanwhile: that build completes its own catalog
    }
    std::optional<ContentSyncResult> whole;
    try {
        whole.emplace(co_await service.completeCachedStart(store, std::move(remainder)));
    } catch (...) {
        whole.reset();
    }
    if (!self || epoch != m_buildEpoch) {
        co_return;
    }
    m_optionalPending = false;
    // Compared here: nothing refers into the holder across the sync below.
    const bool firstShown = whole && state().value && state().value->get() == first.get();
    first.reset(); // not kept through the sync below
    if (firstShown) {
        publishResult(*whole, epoch, Publish::asStartStep);
    } else {
        Q_EMIT changed(); // what is shown stays; nothing more is coming
    }
    memory_release::returnFreedMemory(); // the start has settled
    const bool force = whole && whole->status().errorCode() == ContentSyncErrorCode::cacheError;
    whole.reset();
    try {
        co_await performSyncNow(force, true, std::move(store));
    } catch (...) {
        // A background sync fails quietly; the next one runs as usual.
    }
}

// One first download, shared by the start (or rebuild, or user refresh) that waits for it and
// the download itself.
class FirstDownloadRun : public QObject {
    Q_OBJECT
public:
    // The build whose start it serves; a rebuild that finds it running takes it over.
    quint64 epoch = 0;
    // Nobody waits to install the result: the download publishes it itself.
    bool startGaveUp = false;
    // Asked for by the user: a running user refresh does not drop its result.
    bool byUser = false;
    bool ended = false;
    // For the waiting start: the result, or what the download threw.
    std::optional<ContentSyncResult> result;
    std::exception_ptr error;

    void finish() {
        ended = true;
        Q_EMIT finished();
    }

Q_SIGNALS:
    void finished();
};

QCoro::Task<ContentCatalogPtr> ContentCatalogNotifier::downloadBlocking(ContentCatalog bundled,
                                                                        PreferenceStorePtr store) {
    QPointer<ContentCatalogNotifier> self(this);
    std::shared_ptr<FirstDownloadRun> run = m_firstDownload;
    if (run && !run->ended) {
        // A rebuild while a first download runs (a market catalogue change): it waits for that
        // download, whose result is now this build's.
        run->epoch = m_buildEpoch;
        run->startGaveUp = false;
    } else {
        run = std::make_shared<FirstDownloadRun>();
        run->epoch = m_buildEpoch;
        m_firstDownload = run;
        runFirstDownload(store, run);
    }
    const quint64 epoch = m_buildEpoch;
    if (!run->ended) {
        co_await signal_wait::signalOrTimeout(run.get(), &FirstDownloadRun::finished,
                                              ContentSyncService::firstDownloadWait);
    }
    if (!self || epoch != m_buildEpoch) {
        co_return ContentCatalogPtr();
    }
    if (run->ended && run->epoch == epoch) {
        if (run->error) {
            std::rethrow_exception(run->error);
        }
        if (run->result) {
            co_return publishResult(*run->result, epoch, Publish::asBuildResult);
        }
    }
    // The loading screen gives way; the download goes on and publishes what it brings.
    run->startGaveUp = true;
    m_optionalPending = false;
    m_cachedPending = false;
    i18n::setRemoteLocalizationOverlay(bundled.localizationTree());
    m_installedOverlay = i18n::remoteLocalizationOverlay();
    co_return std::make_shared<const ContentCatalog>(std::move(bundled));
}

QCoro::Task<> ContentCatalogNotifier::runFirstDownload(PreferenceStorePtr store,
                                                       std::shared_ptr<FirstDownloadRun> run) {
    QPointer<ContentCatalogNotifier> self(this);
    const std::shared_ptr<FifoLock> queue = m_syncQueue;
    co_await queue->lock();
    FifoLockGuard guard(*queue);
    if (!self || run->epoch != m_buildEpoch) {
        run->finish(); // rebuilt meanwhile: that build makes its own
        co_return;
    }
    const ContentSyncService service =
        container().get(contentSyncServiceProvider).value().forFirstDownload();
    if (run->startGaveUp && !run->byUser &&
        container().get(contentSyncStatusProvider).value().hasCache()) {
        // A later try: content installed meanwhile (a user refresh) ends the tries.
        cancelFirstDownloadRetry();
        run->finish();
        co_return;
    }
    setFirstDownloadRunning(true);
    std::optional<ContentSyncResult> result;
    try {
        result.emplace(co_await service.resolveCatalog(store, ContentCatalog::bundled(), true));
    } catch (...) {
        run->error = std::current_exception();
    }
    if (!self) {
        run->finish();
        co_return;
    }
    setFirstDownloadRunning(false);
    if (run->epoch != m_buildEpoch) {
        run->error = nullptr;
        run->finish();
        co_return;
    }
    if (!result || (result->status().errorCode() && !result->status().hasCache())) {
        retryFirstDownloadLater(store); // nothing installed yet: try again later
    } else {
        cancelFirstDownloadRetry();
    }
    if (!run->startGaveUp) {
        run->result = std::move(result); // the start installs it
        run->finish();
        co_return;
    }
    run->finish();
    // The start opened without it: published as a background result is (or as the user's).
    if (result) {
        publishResult(*result, run->epoch,
                      run->byUser ? Publish::asUserResult : Publish::asBackgroundResult);
    }
}

void ContentCatalogNotifier::retryFirstDownloadLater(PreferenceStorePtr store) {
    const ContentSyncService service = container().get(contentSyncServiceProvider).value();
    const ClockPtr clock = service.clock ? service.clock : std::make_shared<SystemClock>();
    ++m_firstDownloadFailures;
    const std::chrono::milliseconds pause = firstDownloadRetryPauseBefore(m_firstDownloadFailures);
    m_firstDownloadRetryAt = clock->now().addMSecs(pause.count());
    const quint64 plan = ++m_firstDownloadRetryPlan;
    clock->callAfter(static_cast<int>(pause.count()), this, [this, plan, store] {
        if (plan != m_firstDownloadRetryPlan) {
            return; // a later plan (or the content) took its place
        }
        m_firstDownloadRetryAt.reset();
        auto run = std::make_shared<FirstDownloadRun>();
        run->epoch = m_buildEpoch;
        run->startGaveUp = true;
        m_firstDownload = run;
        runFirstDownload(store, std::move(run));
    });
}

void ContentCatalogNotifier::cancelFirstDownloadRetry() {
    m_firstDownloadFailures = 0;
    m_firstDownloadRetryAt.reset();
    ++m_firstDownloadRetryPlan;
}

QCoro::Task<> ContentCatalogNotifier::backgroundSync(bool force, PreferenceStorePtr store) {
    if (isUserRefreshing()) {
        co_return;
    }
    try {
        co_await syncNow(force, std::move(store), true);
    } catch (...) {
        // A background sync fails quietly; the next one runs as usual.
    }
}

QCoro::Task<> ContentCatalogNotifier::syncNow(bool force, PreferenceStorePtr store,
                                              bool isBackground) {
    QPointer<ContentCatalogNotifier> self(this);
    const std::shared_ptr<FifoLock> queue = m_syncQueue;
    co_await queue->lock();
    FifoLockGuard guard(*queue);
    if (!self) {
        co_return;
    }
    co_await performSyncNow(force, isBackground, std::move(store));
}

QCoro::Task<> ContentCatalogNotifier::performSyncNow(bool force, bool isBackground,
                                                     PreferenceStorePtr store) {
    QPointer<ContentCatalogNotifier> self(this);
    if (isBackground) {
        co_await QCoro::sleepFor(std::chrono::milliseconds(0)); // after the build's publish
        if (!self || isUserRefreshing()) {
            co_return;
        }
    }
    const ContentSyncService service = container().get(contentSyncServiceProvider).value();
    if (!force && nothingDue(service, service.cacheStore(store))) {
        co_return;
    }
    const quint64 epoch = m_buildEpoch;
    // Started from the catalog published last, so that the cache is not loaded again.
    const ContentSyncResult result =
        co_await service.resolveCatalog(store, ContentCatalog::bundled(), force, m_basis);
    if (!self) {
        co_return;
    }
    const Publish how = isBackground ? Publish::asBackgroundResult : Publish::asUserResult;
    if (!wouldPublish(epoch, how)) {
        co_return;
    }
    if (result.status().errorCode() && !result.status().hasCache()) {
        // The cache cannot be read and the sync brought nothing: tried again as a start without
        // content is, the next try being the next check.
        retryFirstDownloadLater(store);
    }
    publishResult(result, epoch, how);
    if (result.status().newContentAvailable()) {
        container().get(newContentAvailableProvider).set(true);
    }
}

QCoro::Task<> ContentCatalogNotifier::firstDownloadForUser(PreferenceStorePtr store) {
    QPointer<ContentCatalogNotifier> self(this);
    std::shared_ptr<FirstDownloadRun> run = m_firstDownload;
    if (run && !run->ended) {
        run->byUser = true; // the running one is the user's try: its result is not dropped
    } else {
        // Starts the next try at once; the pauses after a failure keep growing.
        m_firstDownloadRetryAt.reset();
        ++m_firstDownloadRetryPlan;
        run = std::make_shared<FirstDownloadRun>();
        run->epoch = m_buildEpoch;
        run->startGaveUp = true;
        run->byUser = true;
        m_firstDownload = run;
        runFirstDownload(store, run);
    }
    while (self && !run->ended) {
        co_await signal_wait::signalOrTimeout(run.get(), &FirstDownloadRun::finished,
                                              std::chrono::minutes(1));
    }
    // A start that waited for it publishes it; otherwise the download did, or it failed.
    if (self && run->startGaveUp && run->error) {
        std::rethrow_exception(run->error);
    }
}

QCoro::Task<> ContentCatalogNotifier::refreshNow() {
    QPointer<ContentCatalogNotifier> self(this);
    RefreshCount counting(self, &ContentCatalogNotifier::m_userRefreshes);
    setLoadingKeepingPrevious();
    std::exception_ptr failure;
    try {
        const PreferenceStorePtr store =
            co_await container().get(sharedPreferencesProvider).future();
        if (self && !container().get(contentSyncStatusProvider).value().hasCache()) {
            // No content in use (none installed, or the cache cannot be read): the first
            // download's path and limits, as its automatic tries have.
            co_await firstDownloadForUser(store);
        } else if (self) {
            co_await syncNow(true, store);
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self) {
        co_return;
    }
    if (failure) {
        // End the refresh: the sync state names the failure, and the previous catalog is the
        // value again (a catalog that never existed is built afresh instead).
        const ContentSyncStatus before = container().get(contentSyncStatusProvider).value();
        QString text;
        try {
            std::rethrow_exception(failure);
        } catch (...) {
            text = currentExceptionText();
        }
        container()
            .get(contentSyncStatusProvider)
            .set(ContentSyncStatus(before.hasCache(), before.lastCheckedAt(),
                                   before.lastUpdatedAt(), before.contentVersion(), text,
                                   ContentSyncErrorCode::cacheError, before.nextCheckAt(), false)
                     .withCacheFault(before.cacheFault())
                     .withOptionalContentDamage(before.optionalContentDamage()));
        // The catalog kept visible meanwhile (the start's whole catalog may have replaced its
        // first step).
        const std::optional<ContentCatalogPtr> previous = state().value;
        if (previous) {
            setValue(*previous);
        } else {
            invalidate();
        }
        std::rethrow_exception(failure);
    }
    container().get(newContentAvailableProvider).set(false);
}

QCoro::Task<> ContentCatalogNotifier::removeCacheLeftoversOnce(PreferenceStorePtr store) {
    if (m_leftoversRemoved) {
        co_return;
    }
    m_leftoversRemoved = true;
    QPointer<ContentCatalogNotifier> self(this);
    // A turn of the sync queue of its own, so that it begins once the start has settled: after
    // the syncs the start queued, never beside the first screen's loading.
    const std::shared_ptr<FifoLock> queue = m_syncQueue;
    co_await queue->lock();
    FifoLockGuard guard(*queue);
    co_await QCoro::sleepFor(std::chrono::milliseconds(0)); // after the build's publish
    if (!self) {
        co_return;
    }
    ContentCacheStore cache = container().get(contentSyncServiceProvider).value().cacheStore(store);
    try {
        co_await cache.removeLeftovers(); // a failure is logged and tried again at the next start
    } catch (...) {
    }
}

QCoro::Task<> ContentCatalogNotifier::syncsSettled() {
    const std::shared_ptr<FifoLock> queue = m_syncQueue;
    co_await queue->lock();
    queue->unlock();
}

#include "content_catalog_provider.moc"
