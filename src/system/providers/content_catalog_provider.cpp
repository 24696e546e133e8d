#include "system/providers/content_catalog_provider.h"

#include "core/data/l10n/i18n.h"
#include "core/models/content_catalog.h"
#include "core/models/format_errors.h"
#include "core/text/text_rules.h"
#include "system/config/remote_config_settings.h"
#include "system/platform/fifo_lock.h"
#include "system/platform/memory_release.h"
#include "system/providers/language_provider.h"
#include "system/services/remote_config_http.h"

#include <QCoro/QCoroTimer>
#include <QPointer>

#include <chrono>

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
    container().get(contentSyncStatusProvider).set(result.status());
}

QCoro::Task<ContentCatalogPtr> ContentCatalogNotifier::build() {
    QPointer<ContentCatalogNotifier> self(this);
    ++m_buildEpoch;
    const PreferenceStorePtr store = co_await container().get(sharedPreferencesProvider).future();
    if (!self) {
        co_return ContentCatalogPtr();
    }
    ContentCatalog bundled = ContentCatalog::bundled();
    const ContentSyncService service = container().get(contentSyncServiceProvider).value();
    const bool cached = co_await service.cacheStore(store).hasCachedContent();
    if (!self) {
        co_return ContentCatalogPtr();
    }
    if (!cached) {
        co_return co_await downloadBlocking(std::move(bundled), store);
    }
    // Only a start waits for the catalog; a rebuild keeps the previous one visible meanwhile,
    // so it loads the whole cache at once, and the products never blink out of the lists.
    std::optional<CachedStart> loaded;
    if (state().hasValue()) {
        ContentSyncResult whole = co_await service.resolveCachedCatalog(store, std::move(bundled));
        loaded.emplace(CachedStart{std::move(whole), nullptr});
    } else {
        CachedStart steps = co_await service.resolveCachedStart(store, std::move(bundled));
        loaded.emplace(std::move(steps));
    }
    const CachedStart& start = *loaded;
    if (!self) {
        co_return ContentCatalogPtr();
    }
    installResult(start.first);
    ContentCatalogPtr first = std::make_shared<const ContentCatalog>(start.first.catalog());
    // Queued now, so that whoever waits for the queue waits for it too; it begins once this
    // build has published its catalog.
    m_optionalPending = start.remainder != nullptr;
    if (start.remainder) {
        completeCachedStart(m_buildEpoch, first, start.remainder, store);
    } else {
        backgroundSync(start.first.status().errorCode() == ContentSyncErrorCode::cacheError, store);
        memory_release::returnFreedMemory(); // what the load decoded is freed by now
    }
    co_return first;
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
        installResult(*whole);
        ContentCatalogPtr complete = std::make_shared<const ContentCatalog>(whole->catalog());
        if (state().loading) {
            replaceValueKeepingLoading(std::move(complete)); // a user refresh decides the end
        } else {
            setValue(std::move(complete));
        }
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

QCoro::Task<ContentCatalogPtr> ContentCatalogNotifier::downloadBlocking(ContentCatalog bundled,
                                                                        PreferenceStorePtr store) {
    QPointer<ContentCatalogNotifier> self(this);
    // The first download waits longer for the back end than a background sync does.
    ContentSyncService service = container().get(contentSyncServiceProvider).value();
    service.requestTimeout = ContentSyncService::firstDownloadRequestTimeout;
    service.operationDeadline = ContentSyncService::firstDownloadDeadline;
    const ContentSyncResult result =
        co_await service.resolveCatalog(std::move(store), std::move(bundled), true);
    if (!self) {
        co_return ContentCatalogPtr();
    }
    installResult(result);
    m_optionalPending = false;
    co_return std::make_shared<const ContentCatalog>(result.catalog());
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
    const ContentSyncResult result =
        co_await service.resolveCatalog(std::move(store), ContentCatalog::bundled(), force);
    if (!self) {
        co_return;
    }
    if (isBackground && isUserRefreshing()) {
        co_return; // the user's refresh decides what is shown
    }
    if (epoch != m_buildEpoch) {
        co_return; // rebuilt from a newer cache meanwhile
    }
    installResult(result);
    m_optionalPending = false;
    setValue(std::make_shared<const ContentCatalog>(result.catalog()));
    if (result.status().newContentAvailable()) {
        container().get(newContentAvailableProvider).set(true);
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
        if (self) {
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
                                   ContentSyncErrorCode::cacheError, before.nextCheckAt(), false));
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

QCoro::Task<> ContentCatalogNotifier::syncsSettled() {
    const std::shared_ptr<FifoLock> queue = m_syncQueue;
    co_await queue->lock();
    queue->unlock();
}
