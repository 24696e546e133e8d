/*
 * Runs the download, removal and update check of the optional market catalogue, and turns the
 * products of the current content catalog into a sorted index. A successful download or a removal
 * invalidates the content catalog; the index holder listens to that catalog, rebuilds on worker
 * threads when the product list differs, and the holders of the groups and of the products by drug
 * republish from it. A holder may go away while one of its coroutines waits, so a QPointer is
 * tested after a wait before members are touched.
 */
#include "system/providers/market_products_provider.h"

#include "core/data/drug_search.h"
#include "core/data/market_product_groups.h"
#include "core/models/content_catalog.h"
#include "core/models/format_errors.h"
#include "system/platform/worker_threads.h"
#include "system/providers/content_catalog_provider.h"
#include "system/providers/language_provider.h"

#include <QPointer>
#include <QTimer>
#include <QtDebug>

#include <QSet>

#include <algorithm>
#include <bitset>
#include <exception>
#include <utility>
#include <vector>

namespace {

// Marks an operation as running for as long as it lives.
class RunningOperation {
public:
    using Operation = MarketProductsDownloadNotifier::Operation;
    // The setter gets the operation here and none in the destructor, so early returns and
    // exceptions of a coroutine end the running state too. Copying is barred, since a second
    // object would report the end twice.
    RunningOperation(std::function<void(Operation)> set, Operation operation)
        : m_set(std::move(set)) {
        m_set(operation);
    }
    ~RunningOperation() { m_set(Operation::none); }
    RunningOperation(const RunningOperation&) = delete;
    RunningOperation& operator=(const RunningOperation&) = delete;

private:
    std::function<void(Operation)> m_set;
};

} // namespace

// --- The switch ---

const ProviderDef<MarketProductsEnabledNotifier> marketProductsEnabledProvider{[](StateContainer&) {
    return std::make_unique<MarketProductsEnabledNotifier>();
}};

QCoro::Task<bool> MarketProductsEnabledNotifier::setEnabled(bool enabled) {
    co_return co_await save(enabled, Publish::whenSaved);
}

// --- The download state ---

const ProviderDef<MarketProductsDownloadNotifier> marketProductsDownloadProvider{
    [](StateContainer&) {
        return std::make_unique<MarketProductsDownloadNotifier>();
    }};

QCoro::Task<OptionalContentState> MarketProductsDownloadNotifier::build() {
    QPointer<MarketProductsDownloadNotifier> self(this);
    followStatus();
    const PreferenceStorePtr store = co_await container().get(sharedPreferencesProvider).future();
    if (!self) {
        co_return OptionalContentState();
    }
    // Held by value, so the coroutine keeps its own service object while the call below waits,
    // even if the provider's is replaced.
    const ContentSyncService service = container().get(contentSyncServiceProvider).value();
    const OptionalContentState stored = co_await service.readRecordedOptionalContentState(store);
    if (!self) {
        co_return stored;
    }
    co_return withStatusDamage(stored);
}

// Merges two sources of damage: the record's own flag and the damage named in the sync state,
// which counts only while the catalogue is installed. The record's flag is kept apart in
// m_storedDamaged, so that the merged flag can fall again: an installed catalogue with a clean
// record reads as damaged while the sync state names damage, and as undamaged once that is
// cleared.
OptionalContentState
MarketProductsDownloadNotifier::withStatusDamage(const OptionalContentState& stored) {
    m_storedDamaged = stored.damaged();
    const bool named =
        container().get(contentSyncStatusProvider).value().optionalContentDamage().has_value();
    return OptionalContentState(stored.installed(), stored.bytes(), stored.updateAvailable(),
                                stored.damaged() || (stored.installed() && named));
}

void MarketProductsDownloadNotifier::followStatus() {
    // A rebuild of the state comes through here again; a second connection would run the handler
    // twice for one change.
    if (m_followingStatus) {
        return;
    }
    m_followingStatus = true;
    // The catalog's load names damage the record cannot see (a changed byte of the same size);
    // the card says so as soon as the load has found it, and no longer once a sync or download
    // has mended it.
    connect(&container().get(contentSyncStatusProvider), &StateHolderBase::changed, this, [this] {
        const std::optional<OptionalContentState> current = state().value;
        if (!current || state().loading || isBusy()) {
            return; // the build or operation running publishes with the newest status
        }
        // Starts from the record's flag, not from current->damaged(), which may already hold the
        // sync state's damage and would then never clear.
        const OptionalContentState stored(current->installed(), current->bytes(),
                                          current->updateAvailable(), m_storedDamaged);
        const OptionalContentState now = withStatusDamage(stored);
        if (now != *current) {
            setValue(now);
        }
    });
}

// Runs after a successful download or a removal and before the catalog is invalidated, so that
// damage found in the replaced files is not held against the new ones. If the next load finds
// damage, it names it afresh.
void MarketProductsDownloadNotifier::forgetStatusDamage() {
    auto& status = container().get(contentSyncStatusProvider);
    if (status.value().optionalContentDamage()) {
        status.set(status.value().withOptionalContentDamage(std::nullopt));
    }
}

// The phase is reset at the start and at the end, so no phase of an earlier download shows in a
// later operation. The signal is emitted by hand because the operation and its phase are not part
// of the published value.
void MarketProductsDownloadNotifier::setRunning(Operation operation) {
    m_running = operation;
    m_phase.reset();
    Q_EMIT changed();
}

// Reads the record again once an operation has ended and publishes it. A failed read is not thrown
// on: it becomes the state's error beside the previous value, so that download() can still return
// its own result.
QCoro::Task<> MarketProductsDownloadNotifier::republishStoredState(PreferenceStorePtr store,
                                                                   ContentSyncService service) {
    QPointer<MarketProductsDownloadNotifier> self(this);
    try {
        const OptionalContentState stored =
            co_await service.readRecordedOptionalContentState(store);
        if (self) {
            setValue(withStatusDamage(stored));
        }
    } catch (...) {
        if (self) {
            setErrorKeepingValue(currentExceptionText());
        }
    }
}

QCoro::Task<OptionalContentResult>
MarketProductsDownloadNotifier::download(ContentSyncService::PhaseCallback onPhase) {
    // A second call while busy gets a failed result at once and changes nothing. A failure to open
    // the preference store reaches the caller as an exception instead, after the state has taken
    // the error.
    if (isBusy()) {
        co_return OptionalContentResult::failed(busyText);
    }
    QPointer<MarketProductsDownloadNotifier> self(this);
    // This object lives in the coroutine's frame, which can outlast the notifier, hence the setter
    // through the QPointer. It ends with the coroutine, so the operation counts as running until
    // the record has been republished.
    RunningOperation running(
        [self](Operation op) {
            if (self) {
                self->setRunning(op);
            }
        },
        Operation::download);
    setLoadingKeepingPrevious();
    PreferenceStorePtr store;
    try {
        store = co_await container().get(sharedPreferencesProvider).future();
    } catch (...) {
        if (self) {
            setErrorKeepingValue(currentExceptionText());
        }
        throw;
    }
    if (!self) {
        co_return OptionalContentResult::failed(optional_content::downloadFailed);
    }
    const ContentSyncService service = container().get(contentSyncServiceProvider).value();
    auto phases = [self, onPhase](OptionalContentPhase phase) {
        if (self) {
            self->m_phase = phase;
            Q_EMIT self->changed();
        }
        // The caller's callback may be empty; when it is set it hears the phases even after the
        // notifier has gone.
        if (onPhase) {
            onPhase(phase);
        }
    };
    const OptionalContentResult result = co_await service.downloadOptionalContent(store, phases);
    if (!self) {
        co_return result;
    }
    // A failed download leaves the sync state and the catalog alone; the record is read again in
    // both cases.
    if (result.success()) {
        forgetStatusDamage();
        container().get(contentCatalogProvider).invalidate();
    }
    co_await republishStoredState(store, service);
    co_return result;
}

QCoro::Task<> MarketProductsDownloadNotifier::remove() {
    if (isBusy()) {
        co_return;
    }
    QPointer<MarketProductsDownloadNotifier> self(this);
    RunningOperation running(
        [self](Operation op) {
            if (self) {
                self->setRunning(op);
            }
        },
        Operation::remove);
    // An exception from opening the store or from the removal goes to the caller; the catalog is
    // then not invalidated, and the running state still ends.
    const PreferenceStorePtr store = co_await container().get(sharedPreferencesProvider).future();
    if (!self) {
        co_return;
    }
    const ContentSyncService service = container().get(contentSyncServiceProvider).value();
    co_await service.removeOptionalContent(store);
    if (!self) {
        co_return;
    }
    forgetStatusDamage();
    container().get(contentCatalogProvider).invalidate();
    co_await republishStoredState(store, service);
}

// The count rises at the request, not at the start of the check, so the check counts as pending
// during the turn of the event loop in between. The timer is bound to this object and does not
// fire once it is destroyed.
void MarketProductsDownloadNotifier::checkForUpdateSoon() {
    ++m_updateChecks;
    QTimer::singleShot(0, this, [this] {
        checkForUpdate().then([self = QPointer<MarketProductsDownloadNotifier>(this)] {
            if (self) {
                --self->m_updateChecks;
            }
        });
    });
}

QCoro::Task<> MarketProductsDownloadNotifier::checkForUpdate() {
    QPointer<MarketProductsDownloadNotifier> self(this);
    const std::optional<OptionalContentState> current = state().value;
    if (!current || !current->installed()) {
        co_return;
    }
    const PreferenceStorePtr store = co_await container().get(sharedPreferencesProvider).future();
    if (!self) {
        co_return;
    }
    const ContentSyncService service = container().get(contentSyncServiceProvider).value();
    const bool update = co_await service.hasOptionalContentUpdate(store);
    if (!self) {
        co_return;
    }
    // The value may have changed meanwhile (a download or removal): compare with the newest.
    const std::optional<OptionalContentState> now = state().value;
    if (!now || !now->installed() || now->updateAvailable() == update) {
        co_return;
    }
    setValue(now->withUpdateAvailable(update));
}

// --- The market index and what derives from it ---

MarketProductEntry::MarketProductEntry(MarketProduct product) : m_product(std::move(product)) {}

// Keeps positions in the index instead of copies of the products. Drug ids are listed in the order
// they first appear, and entries without a linked drug are passed over: entries linked to a, none,
// b, a give the ids a, b and the positions a: 0, 3 and b: 2. The positions fit only the index
// stored with them, so the two must be replaced together.
MarketProductsByDrug::MarketProductsByDrug(const QList<MarketProductEntry>& index)
    : m_index(index) {
    for (qsizetype i = 0; i < index.size(); ++i) {
        const std::optional<QString>& drugId = index.at(i).product().linkedDrugId();
        if (!drugId) {
            continue;
        }
        auto it = m_positions.find(*drugId);
        if (it == m_positions.end()) {
            m_drugIds.append(*drugId);
            it = m_positions.insert(*drugId, {});
        }
        it->append(i);
    }
}

// Positions were added in ascending order, so the products come in the order of the index. An
// unknown id gives an empty list.
QList<MarketProduct> MarketProductsByDrug::productsFor(const QString& drugId) const {
    QList<MarketProduct> products;
    const auto it = m_positions.constFind(drugId);
    if (it == m_positions.constEnd()) {
        return products;
    }
    products.reserve(it->size());
    for (const qsizetype position : *it) {
        products.append(m_index.at(position).product());
    }
    return products;
}

namespace market_products {

namespace {

// Compares UTF-16 code units, not by locale, so the order does not depend on the user's language
// settings.
bool sortsBefore(const MarketProductEntry& a, const MarketProductEntry& b) {
    return QtPrivate::compareStrings(a.sortKey(), b.sortKey(), Qt::CaseSensitive) < 0;
}

QList<MarketProductEntry> unsortedIndex(const QList<MarketProduct>& products) {
    QList<MarketProductEntry> index;
    index.reserve(products.size());
    for (const MarketProduct& product : products) {
        index.append(MarketProductEntry(product));
    }
    return index;
}

} // namespace

QList<MarketProductEntry> buildIndex(const QList<MarketProduct>& products) {
    QList<MarketProductEntry> index = unsortedIndex(products);
    // Stable, so products with equal sort keys keep the order of the catalog.
    std::stable_sort(index.begin(), index.end(), sortsBefore);
    return index;
}

// Yields the same order as buildIndex: the runs are sorted stably, and the merge is stable with
// the earlier run on its left, so equal keys keep the order of the catalog. Replacing either step
// with an unstable one would let the result vary with the number of threads.
QList<MarketProductEntry> buildIndexSideBySide(const QList<MarketProduct>& products) {
    QList<MarketProductEntry> index = unsortedIndex(products);
    // Runs of a few thousand entries at least: below that a thread costs more than it saves.
    constexpr qsizetype leastRun = 4096;
    // With at most 4 threads, 30000 entries give 30000 / 4096 = 7, cut to 4 runs; 5000 entries
    // give 1. An empty list gives 0, raised to 1, which keeps the division below from dividing by
    // zero.
    const std::size_t runs = std::size_t(
        std::clamp<qsizetype>(index.size() / leastRun, 1, qsizetype(worker_threads::maxThreads())));
    MarketProductEntry* const first = index.data(); // detached once, before the threads
    std::vector<qsizetype> bounds(runs + 1);
    for (std::size_t run = 0; run <= runs; ++run) {
        // Multiplied before dividing, so the last bound is exactly the size and no entry is left
        // out: 10 entries in 3 runs give the bounds 0, 3, 6, 10.
        bounds[run] = index.size() * qsizetype(run) / qsizetype(runs);
    }
    // The runs do not overlap, so the threads need no lock; all must have ended before the merging
    // starts.
    worker_threads::inParallel(runs, [&](std::size_t run) {
        std::stable_sort(first + bounds[run], first + bounds[run + 1], sortsBefore);
    });
    // Neighbouring sorted runs merged, twice as long each round, the earlier run on the left.
    for (std::size_t width = 1; width < runs; width *= 2) {
        // Rounded up so that a leftover run is covered too. With 5 runs the first round merges the
        // runs 0-1 and 2-3 and leaves 4 with an empty right half; the second merges 0-1 with 2-3,
        // and the third 0-3 with 4. The bounds cut off at the number of runs make the incomplete
        // groups work.
        const std::size_t merges = (runs + 2 * width - 1) / (2 * width);
        worker_threads::inParallel(merges, [&](std::size_t merge) {
            const std::size_t left = merge * 2 * width;
            const std::size_t middle = std::min(runs, left + width);
            const std::size_t right = std::min(runs, left + 2 * width);
            std::inplace_merge(first + bounds[left], first + bounds[middle], first + bounds[right],
                               sortsBefore);
        });
    }
    return index;
}

QStringList atcGroups(const QList<MarketProductEntry>& index) {
    // A group is the code's first UTF-16 unit (MarketProduct::atcGroup), so one-unit texts in
    // code-unit order: the units seen, sorted.
    std::bitset<0x10000> seen;
    std::vector<char16_t> units;
    for (const MarketProductEntry& entry : index) {
        const QString& code = entry.product().atcCode();
        // The set has a bit for each possible UTF-16 unit, so no range check is needed. Products
        // without a code add no group: the codes N02, A10, an empty one and N05 give the groups A,
        // N.
        if (!code.isEmpty() && !seen.test(code.front().unicode())) {
            seen.set(code.front().unicode());
            units.push_back(code.front().unicode());
        }
    }
    std::sort(units.begin(), units.end());
    QStringList groups;
    groups.reserve(qsizetype(units.size()));
    for (const char16_t unit : units) {
        groups.append(QString(QChar(unit)));
    }
    return groups;
}

MarketProductsByDrug byDrug(const QList<MarketProductEntry>& index) {
    return MarketProductsByDrug(index);
}

namespace {

// Presents an index to the list code through positions. It holds its own list, so a source already
// handed out keeps its entries when the holder publishes a newer index. The view of a linked drug
// id points into that list and must not outlive the source.
class IndexSource : public MarketListSource {
public:
    explicit IndexSource(QList<MarketProductEntry> index) : m_index(std::move(index)) {}

    qsizetype size() const override { return m_index.size(); }
    QByteArrayView searchText(qsizetype entry) const override {
        return m_index[entry].searchText();
    }
    QStringView linkedDrugId(qsizetype entry) const override {
        const std::optional<QString>& id = m_index[entry].product().linkedDrugId();
        // A null view means that the product has no linked drug.
        return id ? QStringView(*id) : QStringView();
    }
    QChar group(qsizetype entry) const override {
        const QString& atc = m_index[entry].product().atcCode();
        // The same first unit atcGroups collects, so that an entry can be matched with its group;
        // a null character when there is no code.
        return atc.isEmpty() ? QChar() : atc.front();
    }
    QChar heading(qsizetype entry) const override {
        return market_products_screen::headingLetter(m_index[entry].sortKey());
    }

private:
    QList<MarketProductEntry> m_index;
};

} // namespace

std::shared_ptr<const MarketListSource> listSource(const QList<MarketProductEntry>& index) {
    return std::make_shared<IndexSource>(index);
}

} // namespace market_products

MarketProductIndexHolder::MarketProductIndexHolder(StateContainer& container, Builder builder)
    : m_container(container), m_builder(std::move(builder)) {
    if (!m_builder) {
        m_builder = [](const QList<MarketProduct>& products) {
            return market_products::buildIndexSideBySide(products);
        };
    }
    connect(&container.get(contentCatalogProvider), &StateHolderBase::changed, this,
            &MarketProductIndexHolder::refresh);
    // The signal tells only of later changes; the catalog already there is taken here.
    refresh();
}

// The whole result of one build. The three parts travel together, so the groups and the products
// by drug match the index they were made from.
struct MarketProductIndexHolder::Built {
    QList<MarketProductEntry> index;
    QStringList groups;
    MarketProductsByDrug byDrug;
};

void MarketProductIndexHolder::refresh() {
    const std::optional<ContentCatalogPtr>& catalog =
        m_container.get(contentCatalogProvider).state().value;
    // A catalog still missing or null counts as one without products.
    const QList<MarketProduct> products =
        (catalog && *catalog) ? (*catalog)->marketProducts() : QList<MarketProduct>();
    // A catalog change that leaves the product list as it was keeps the index (QList compares
    // a shared list at once and another one item by item, far cheaper than folding them all).
    if (m_built && products == m_source) {
        return;
    }
    m_built = true;
    m_source = products;
    // Makes the result of any build still running stale, also when the new list is empty and no
    // build follows.
    const quint64 generation = ++m_generation;
    // An empty list needs no worker. The groups and the products by drug are emptied before the
    // publishing, so that watchers of the index do not read the old ones beside it.
    if (products.isEmpty()) {
        const bool wasBuilding = std::exchange(m_building, false);
        m_groups.clear();
        m_byDrug = MarketProductsByDrug();
        publish({});
        if (wasBuilding) {
            Q_EMIT buildingChanged();
        }
        return;
    }
    // Told only when building begins. A build replaced by a newer one leaves the flag up, and the
    // newest build lowers it.
    if (!std::exchange(m_building, true)) {
        Q_EMIT buildingChanged();
    }
    build(generation, products);
}

QCoro::Task<> MarketProductIndexHolder::build(quint64 generation, QList<MarketProduct> products) {
    QPointer<MarketProductIndexHolder> self(this);
    // Captures copies and not this holder, so the work can finish on its worker after the holder
    // has gone.
    std::function<std::shared_ptr<Built>()> work = [products, builder = m_builder]() {
        auto built = std::make_shared<Built>();
        built->index = builder(products);
        // The groups and the products by drug, side by side: both only read the index.
        worker_threads::inParallel(2, [&built](std::size_t part) {
            if (part == 0) {
                built->groups = market_products::atcGroups(built->index);
            } else {
                built->byDrug = market_products::byDrug(built->index);
            }
        });
        return built;
    };
    // Gives up the coroutine's own share of the list; the work holds the one it needs.
    products.clear();
    std::shared_ptr<Built> built;
    QString failure;
    try {
        built = co_await worker_threads::onWorkerThread(std::move(work));
    } catch (const std::exception& e) {
        failure = QString::fromUtf8(e.what());
    } catch (...) {
        failure = QStringLiteral("an exception of unknown type");
    }
    // The holder is tested first, because m_generation is its member. When two catalogs follow
    // each other quickly, the first build carries 1 while m_generation is 2: its result is
    // dropped, and the building flag stays up for the second. The freeing goes to a worker, as a
    // large index takes time to destroy.
    if (!self || generation != m_generation) {
        worker_threads::releaseOnWorker(std::move(built));
        co_return;
    }
    if (!built) {
        // The previous index stays; the list is not taken for built, so that the next catalog
        // builds afresh, also with the same products.
        qWarning().noquote() << "Market products: the index build failed, the previous index"
                             << "stays:" << failure;
        m_built = false;
        m_building = false;
        Q_EMIT buildingChanged();
        co_return;
    }
    // Done before the index is published, so that its readers see it built; told after it.
    m_building = false;
    // The previous index goes on a worker once nothing here holds it.
    auto previous = std::make_shared<Built>(Built{value(), std::exchange(m_groups, built->groups),
                                                  std::exchange(m_byDrug, built->byDrug)});
    // The groups and the products by drug were exchanged just above, and must be by now: the
    // holders derived from the index read both as soon as the change is signalled.
    publish(built->index);
    Q_EMIT buildingChanged();
    // Gives up the coroutine's share of the new result; the holder keeps the parts in use.
    built.reset();
    worker_threads::releaseOnWorkerAndReturnMemory(std::move(previous));
}

// Follows the index and not the catalog, so the groups change together with the index and the
// previous ones stay while a new index is built.
MarketProductGroupsHolder::MarketProductGroupsHolder(StateContainer& container) {
    auto& index = container.get(marketProductIndexProvider);
    auto refresh = [this, &index] {
        publish(index.groups());
    };
    connect(&index, &StateHolderBase::changed, this, refresh);
    refresh();
}

// Works as the groups holder does: the first call takes what is there, the signal brings each
// later index.
MarketProductsByDrugHolder::MarketProductsByDrugHolder(StateContainer& container) {
    auto& index = container.get(marketProductIndexProvider);
    auto refresh = [this, &index] {
        publish(index.byDrug());
    };
    connect(&index, &StateHolderBase::changed, this, refresh);
    refresh();
}

// No builder is passed, so the index is built side by side on several threads.
const ProviderDef<MarketProductIndexHolder> marketProductIndexProvider{[](StateContainer& c) {
    return std::make_unique<MarketProductIndexHolder>(c);
}};
const ProviderDef<MarketProductGroupsHolder> marketProductGroupsProvider{[](StateContainer& c) {
    return std::make_unique<MarketProductGroupsHolder>(c);
}};
const ProviderDef<MarketProductsByDrugHolder> marketProductsByDrugProvider{[](StateContainer& c) {
    return std::make_unique<MarketProductsByDrugHolder>(c);
}};
