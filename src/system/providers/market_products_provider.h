#pragma once

#include "core/models/market_product.h"
#include "core/services/market_product_rows.h"
#include "system/platform/preference_keys.h"
#include "system/providers/preference_holder.h"
#include "system/providers/state_container.h"
#include "system/services/content_sync_service.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

// The market-products switch, stored under "market_products.enabled"; on when nothing is
// stored. Readers treat a switch without a value (still loading, or failed) as off.
class MarketProductsEnabledNotifier : public PreferenceHolder<bool> {
    Q_OBJECT
public:
    MarketProductsEnabledNotifier()
        : PreferenceHolder(preference_keys::marketProductsEnabled, true) {}

    // Stores the flag, waits for the write, then publishes it; true when it was saved. A write
    // that fails publishes the stored value again (the switch shows what is kept) and gives
    // false.
    QCoro::Task<bool> setEnabled(bool enabled);

    // What every reader uses: the switch's value, false while it has none.
    bool isEnabled() const { return state().valueOr(false); }
};

extern const ProviderDef<MarketProductsEnabledNotifier> marketProductsEnabledProvider;

// What is installed of the optional market catalogue, and its download, update and removal.
// Operations run one at a time: while one runs (isBusy), another download or removal does
// nothing (a download then answers with a failure naming the running one).
//
// The state is what the store recorded of the installed set (readRecordedOptionalContentState:
// no entry is read while the sizes agree with the record, so it is there as soon as the settings
// open; an entry of another size is verified on a worker first), damaged also while the sync
// status names damage of the installed catalogue (optionalContentDamage: an entry that failed
// its checksum where the catalog loaded it); it follows the status as that changes.
//
// download: loading with the previous value; the sync service's download (the phase callback
// gets each step); on success the damage the status named is gone (the download verified every
// entry it stored) and the content catalog is rebuilt from the cache; then the stored state is
// read again and published. When that read fails, the previous value stays, with the
// error. remove: no loading state; removal, rebuild of the catalog, the stored state.
// checkForUpdate: only while installed; publishes a new update flag only when it changed.
class MarketProductsDownloadNotifier : public AsyncHolder<OptionalContentState> {
    Q_OBJECT
public:
    enum class Operation { none, download, remove };

    static inline const QString busyText =
        QStringLiteral("Another market catalogue operation is running.");

    QCoro::Task<OptionalContentResult> download(ContentSyncService::PhaseCallback onPhase);
    QCoro::Task<> remove();
    QCoro::Task<> checkForUpdate();
    // Runs checkForUpdate in the next turn of the event loop; the check counts as running from
    // this call on.
    void checkForUpdateSoon();
    // An update check has been asked for and has not ended yet: the state may still change.
    bool checkingForUpdate() const { return m_updateChecks > 0; }

    bool isBusy() const { return m_running != Operation::none; }
    Operation runningOperation() const { return m_running; }
    // The step of the running download, once it has begun one.
    std::optional<OptionalContentPhase> currentPhase() const { return m_phase; }

protected:
    QCoro::Task<OptionalContentState> build() override;

private:
    void setRunning(Operation operation);
    QCoro::Task<> republishStoredState(PreferenceStorePtr store, ContentSyncService service);
    // The stored state with the damage the sync status names added; `stored` is remembered.
    OptionalContentState withStatusDamage(const OptionalContentState& stored);
    void followStatus();
    void forgetStatusDamage();

    Operation m_running = Operation::none;
    int m_updateChecks = 0;
    bool m_storedDamaged = false;
    bool m_followingStatus = false;
    std::optional<OptionalContentPhase> m_phase;
};

extern const ProviderDef<MarketProductsDownloadNotifier> marketProductsDownloadProvider;

// One row of the market index. Immutable.
class MarketProductEntry {
public:
    explicit MarketProductEntry(MarketProduct product);

    const MarketProduct& product() const { return m_product; }
    // Folded brand name, active ingredient, ATC code and barcode, separated by blanks: the
    // product's own, shared with the global search.
    const QByteArray& searchText() const { return m_product.searchText(); }
    // The folded brand name: a-z, 0-9 and single blanks; empty without a Latin letter or digit.
    QLatin1StringView sortKey() const { return m_product.sortKey(); }

private:
    MarketProduct m_product;
};

// Drug id -> its market products, keys in the order they first occur in the index, each list
// in index order. Holds only drugs with at least one product. It keeps positions in the index
// (whose data it shares), not copies of the products.
class MarketProductsByDrug {
public:
    MarketProductsByDrug() = default;
    explicit MarketProductsByDrug(const QList<MarketProductEntry>& index);

    const QStringList& drugIds() const { return m_drugIds; }
    // Empty for a drug without products.
    QList<MarketProduct> productsFor(const QString& drugId) const;
    bool isEmpty() const { return m_drugIds.isEmpty(); }
    qsizetype size() const { return m_drugIds.size(); }

private:
    QList<MarketProductEntry> m_index;
    QStringList m_drugIds;
    QHash<QString, QList<qsizetype>> m_positions;
};

namespace market_products {

// One entry per product, sorted by sort key in code-unit order.
QList<MarketProductEntry> buildIndex(const QList<MarketProduct>& products);
// The same index with its sort split over worker threads (worker_threads::inParallel): runs of
// the list sorted side by side, then merged pairwise, each merge keeping the earlier run's
// entries first among equals, which gives exactly the order of the one-thread stable sort.
// Worker only.
QList<MarketProductEntry> buildIndexSideBySide(const QList<MarketProduct>& products);
// The ATC main group letters of the index, without empties and duplicates, sorted.
QStringList atcGroups(const QList<MarketProductEntry>& index);
MarketProductsByDrug byDrug(const QList<MarketProductEntry>& index);
// The index as the list's steps read it, in place: the source shares the index's data and
// converts nothing, so it costs the same for any number of products.
std::shared_ptr<const MarketListSource> listSource(const QList<MarketProductEntry>& index);

} // namespace market_products

// A value derived from other holders; it changes only when its inputs do.
template <class T> class DerivedHolder : public StateHolderBase {
public:
    const T& value() const { return m_value; }

protected:
    void publish(T value) {
        m_value = std::move(value);
        Q_EMIT changed();
    }

private:
    T m_value{};
};

// The market index of the current catalog (its previous catalog while it reloads), built again
// only when the catalog's market-product list changes, on a worker, together with its ATC
// groups and its drug map; the previous index stays in use until the new one is ready. The
// application makes this holder when it starts, so that opening the market list builds nothing.
// A build that fails is logged and leaves the previous index in use; the next catalog builds
// afresh.
class MarketProductIndexHolder : public DerivedHolder<QList<MarketProductEntry>> {
    Q_OBJECT
public:
    // What builds the index from the product list on a worker
    // (market_products::buildIndexSideBySide; a test gives one that fails).
    using Builder = std::function<QList<MarketProductEntry>(const QList<MarketProduct>&)>;

    explicit MarketProductIndexHolder(StateContainer& container, Builder builder = {});

    // Of the index published last.
    const QStringList& groups() const { return m_groups; }
    const MarketProductsByDrug& byDrug() const { return m_byDrug; }
    // An index for a newer product list is being built.
    bool isBuilding() const { return m_building; }

Q_SIGNALS:
    // isBuilding() changed; when a build ends, after the changed() of the index it built.
    void buildingChanged();

private:
    struct Built;
    void refresh();
    QCoro::Task<> build(quint64 generation, QList<MarketProduct> products);

    StateContainer& m_container;
    Builder m_builder;
    QList<MarketProduct> m_source;
    bool m_built = false;
    bool m_building = false;
    quint64 m_generation = 0;
    QStringList m_groups;
    MarketProductsByDrug m_byDrug;
};

class MarketProductGroupsHolder : public DerivedHolder<QStringList> {
    Q_OBJECT
public:
    explicit MarketProductGroupsHolder(StateContainer& container);
};

class MarketProductsByDrugHolder : public DerivedHolder<MarketProductsByDrug> {
    Q_OBJECT
public:
    explicit MarketProductsByDrugHolder(StateContainer& container);
};

extern const ProviderDef<MarketProductIndexHolder> marketProductIndexProvider;
extern const ProviderDef<MarketProductGroupsHolder> marketProductGroupsProvider;
extern const ProviderDef<MarketProductsByDrugHolder> marketProductsByDrugProvider;
