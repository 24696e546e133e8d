#include "system/providers/search_provider.h"

#include "core/data/search_index.h"
#include "core/models/content_catalog.h"
#include "core/services/search_ranking.h"
#include "core/text/text_rules.h"
#include "system/platform/worker_threads.h"
#include "system/providers/content_catalog_provider.h"

#include <QPointer>
#include <QtDebug>

#include <algorithm>
#include <exception>
#include <functional>
#include <utility>

const ProviderDef<SearchIndexHolder> searchIndexProvider{[](StateContainer& container) {
    return std::make_unique<SearchIndexHolder>(container.get(contentCatalogProvider));
}};

const ProviderDef<SearchNotifier> searchNotifierProvider{[](StateContainer&) {
    return std::make_unique<SearchNotifier>();
}};

const ProviderDef<SearchResultsFamily> searchResultsFamily{[](StateContainer& container) {
    return std::make_unique<SearchResultsFamily>(container.get(searchIndexProvider),
                                                 container.get(searchNotifierProvider));
}};

namespace {

SearchIndexPtr emptySearchIndex() {
    return std::make_shared<const SearchIndex>();
}

// What an exception that nobody expected says, for the log.
QString describe(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("an exception of unknown type");
    }
}

} // namespace

// What an index was built from but its market products: the catalog's own lists (shared, not
// copied) and its translation table, so that a later catalog can be told to hold the very same
// ones. Held only while that index is in use.
struct SearchIndexHolder::Source {
    CalculatorList calculators;
    QList<Drug> drugs;
    QList<ClinicalFlowchart> flowcharts;
    QList<AssistantChecklist> checklists;
    QList<AssistantWizard> wizards;
    TextNodePtr translations;
    qsizetype marketProducts = 0;

    static std::shared_ptr<const Source> of(const ContentCatalog& catalog) {
        return std::make_shared<const Source>(Source{
            catalog.calculators(), catalog.drugs(), catalog.flowcharts(), catalog.checklists(),
            catalog.wizards(), catalog.localizationTree(), catalog.marketProducts().size()});
    }

    // The catalog holds these very lists and this very table (the same data, not equal
    // copies): every entry but the market products' is the one built from them.
    bool sameApartFromMarket(const ContentCatalog& catalog) const {
        const auto same = [](const auto& a, const auto& b) {
            return a.size() == b.size() && (a.isEmpty() || a.constData() == b.constData());
        };
        return same(calculators, catalog.calculators()) && same(drugs, catalog.drugs()) &&
               same(flowcharts, catalog.flowcharts()) && same(checklists, catalog.checklists()) &&
               same(wizards, catalog.wizards()) && translations == catalog.localizationTree();
    }
};

struct SearchIndexHolder::Built {
    SearchIndexPtr index;
    std::shared_ptr<const Source> source;
};

namespace {

// The global search index of the catalog, in pieces on the worker and its helpers; with the
// index of an earlier catalog that differs from it only in its market products, that index's
// other entries are taken over and only the products' are built. Either way the index a
// one-thread build gives. Worker only.
SearchIndex defaultIndex(const ContentCatalog& catalog, const SearchIndex& before,
                         qsizetype beforeProducts, bool reuse) {
    if (!reuse || before.size() < beforeProducts) {
        return search_index::buildSearchIndexInPieces(catalog, worker_threads::inParallel);
    }
    SearchIndex products = search_index::buildSearchIndexInPieces(
        catalog, worker_threads::inParallel, SearchResultTypeSet{SearchResultType::marketProduct});
    const qsizetype kept = before.size() - beforeProducts;
    SearchIndex index;
    index.reserve(kept + products.size());
    for (qsizetype i = 0; i < kept; ++i) {
        index.append(before.at(i));
    }
    index.append(std::move(products));
    return index;
}

} // namespace

SearchIndexHolder::SearchIndexHolder(ContentCatalogNotifier& catalog, Builder builder)
    : m_catalog(catalog), m_builder(std::move(builder)), m_index(emptySearchIndex()) {
    connect(&catalog, &StateHolderBase::changed, this, &SearchIndexHolder::catalogChanged);
    catalogChanged();
}

bool SearchIndexHolder::isWaitingForContent() const {
    return m_indexWaiting || m_catalog.isLoadingOptionalContent();
}

void SearchIndexHolder::catalogChanged() {
    const std::optional<ContentCatalogPtr> catalog = m_catalog.value();
    const ContentCatalogPtr current = catalog ? *catalog : ContentCatalogPtr();
    // The catalog holder also reports loading states; only another catalog changes the index.
    if (current ? current == m_wanted.lock() : (m_index->isEmpty() && !m_building)) {
        return;
    }
    m_wanted = current;
    const quint64 generation = ++m_generation;
    if (!current) {
        m_building = false;
        m_indexWaiting = false;
        worker_threads::releaseOnWorker(std::exchange(m_source, nullptr));
        worker_threads::releaseOnWorker(std::exchange(m_index, emptySearchIndex()));
        Q_EMIT changed();
        return;
    }
    m_building = true;
    build(generation, current, m_catalog.isLoadingOptionalContent());
}

QCoro::Task<> SearchIndexHolder::build(quint64 generation, ContentCatalogPtr catalog,
                                       bool waiting) {
    QPointer<SearchIndexHolder> self(this);
    std::function<std::shared_ptr<Built>()> work = [catalog, builder = m_builder, before = m_source,
                                                    beforeIndex = m_index]() {
        auto built = std::make_shared<Built>();
        if (builder) {
            built->index = std::make_shared<const SearchIndex>(builder(*catalog));
            return built;
        }
        const bool reuse = before && before->sameApartFromMarket(*catalog);
        built->index = std::make_shared<const SearchIndex>(
            defaultIndex(*catalog, *beforeIndex, before ? before->marketProducts : 0, reuse));
        built->source = Source::of(*catalog);
        return built;
    };
    catalog.reset();
    std::shared_ptr<Built> result;
    std::exception_ptr error;
    try {
        result = co_await worker_threads::onWorkerThread(std::move(work));
    } catch (...) {
        error = std::current_exception();
    }
    SearchIndexPtr built = result ? result->index : nullptr;
    std::shared_ptr<const Source> source = result ? result->source : nullptr;
    result.reset();
    if (!self || generation != m_generation) {
        worker_threads::releaseOnWorker(std::move(built));
        worker_threads::releaseOnWorker(std::move(source));
        co_return;
    }
    if (error) {
        // The previous index stays; the catalog is not taken for built, so that the next
        // publication of it, or of another one, builds afresh.
        qWarning().noquote() << "Search index: the build failed, the previous index stays:"
                             << describe(error);
        m_building = false;
        m_wanted.reset();
        co_return;
    }
    m_building = false;
    m_indexWaiting = waiting;
    worker_threads::releaseOnWorker(std::exchange(m_source, std::move(source)));
    worker_threads::releaseOnWorkerAndReturnMemory(std::exchange(m_index, std::move(built)));
    Q_EMIT changed();
}

void SearchNotifier::setQuery(const QString& query) {
    publish(m_state.withQuery(query));
}

void SearchNotifier::setFilter(std::optional<SearchResultType> filter) {
    publish(m_state.withFilter(filter));
}

void SearchNotifier::clear() {
    publish(SearchState{});
}

void SearchNotifier::publish(SearchState state) {
    if (state == m_state) {
        return;
    }
    m_state = std::move(state);
    Q_EMIT changed();
}

SearchResultsFamily::SearchResultsFamily(SearchIndexHolder& index, SearchNotifier& search,
                                         Ranker ranker)
    : m_index(index), m_search(search), m_ranker(std::move(ranker)) {
    if (!m_ranker) {
        m_ranker = [](const SearchIndex& searched, const SearchState& state, const QString& lang,
                      const std::atomic<bool>& stop) {
            return search_ranking::runSearch(searched, state.query, state.filter, lang, stop);
        };
    }
    connect(&index, &StateHolderBase::changed, this, &SearchResultsFamily::inputsChanged);
    connect(&search, &StateHolderBase::changed, this, &SearchResultsFamily::inputsChanged);
}

SearchResultsFamily::~SearchResultsFamily() {
    if (m_stop) {
        m_stop->store(true);
    }
}

SearchResultsFamily::Ranked SearchResultsFamily::ranked(const QString& lang) {
    auto it = m_members.find(lang);
    if (it == m_members.end()) {
        it = m_members.insert(lang, Member{});
    }
    it->watched = true;
    if (it->generation != m_generation) {
        rankNext();
        it = m_members.find(lang);
        it->watched = true; // read now, also when it took its results at once
    }
    return it->shown;
}

bool SearchResultsFamily::isRanking() const {
    return std::any_of(m_members.cbegin(), m_members.cend(), [this](const Member& member) {
        return member.watched && member.generation != m_generation;
    });
}

void SearchResultsFamily::inputsChanged() {
    ++m_generation;
    if (m_stop) {
        m_stop->store(true); // what it finds is for inputs that are gone
    }
    if (rankNext()) {
        Q_EMIT changed();
    }
}

bool SearchResultsFamily::rankNext() {
    const SearchState& state = m_search.state();
    const SearchIndexPtr& index = m_index.index();
    // Nothing to rank: no results, at once.
    if (text_rules::isBlank(state.query) || index->isEmpty()) {
        bool took = false;
        for (Member& member : m_members) {
            if (member.generation != m_generation) {
                auto previous = std::make_shared<Ranked>(
                    std::exchange(member.shown, Ranked{state, SearchResultGroups::empty()}));
                worker_threads::releaseOnWorker(std::move(previous));
                member.generation = m_generation;
                member.watched = false;
                took = true;
            }
        }
        return took;
    }
    if (m_running) {
        return false; // the next one starts when it ends
    }
    for (auto it = m_members.cbegin(); it != m_members.cend(); ++it) {
        if (it->watched && it->generation != m_generation) {
            m_running = true;
            rank(m_generation, it.key(), index, state);
            return false;
        }
    }
    return false;
}

QCoro::Task<> SearchResultsFamily::rank(quint64 generation, QString lang, SearchIndexPtr index,
                                        SearchState state) {
    QPointer<SearchResultsFamily> self(this);
    auto stop = std::make_shared<std::atomic<bool>>(false);
    m_stop = stop;
    // The entries fill their folded-title caches as they are ranked, each once, whatever else
    // ranks them meanwhile (an index that shares them).
    std::function<std::shared_ptr<SearchResultGroups>()> work = [index, state, lang, stop,
                                                                 ranker = m_ranker]() {
        std::optional<SearchResultGroups> groups = ranker(*index, state, lang, *stop);
        return groups ? std::make_shared<SearchResultGroups>(std::move(*groups))
                      : std::shared_ptr<SearchResultGroups>();
    };
    index.reset();
    std::shared_ptr<SearchResultGroups> groups;
    bool ranked = true;
    std::exception_ptr error;
    try {
        groups = co_await worker_threads::onWorkerThread(std::move(work));
    } catch (const worker_threads::WorkerStartError&) {
        ranked = false;
    } catch (...) {
        ranked = false;
        error = std::current_exception();
    }
    if (!self) {
        worker_threads::releaseOnWorker(std::move(groups));
        co_return;
    }
    m_running = false;
    if (m_stop == stop) {
        m_stop.reset();
    }
    if (error) {
        qWarning().noquote() << "Search: the ranking failed on a worker:" << describe(error);
    }
    if (!ranked && generation == m_generation) {
        // No worker could take it, or it failed there: ranked here, as before there were
        // workers; failing here too, the state shows no results rather than an older query's.
        const std::atomic<bool> never(false);
        try {
            std::optional<SearchResultGroups> here = m_ranker(*m_index.index(), state, lang, never);
            groups = std::make_shared<SearchResultGroups>(here ? std::move(*here)
                                                               : SearchResultGroups::empty());
        } catch (...) {
            qWarning().noquote() << "Search: the ranking failed, no results are shown for it:"
                                 << describe(std::current_exception());
            groups = std::make_shared<SearchResultGroups>(SearchResultGroups::empty());
        }
    }
    bool took = false;
    auto member = m_members.find(lang);
    if (groups && generation == m_generation && member != m_members.end()) {
        auto previous = std::make_shared<Ranked>(
            std::exchange(member->shown, Ranked{std::move(state), std::move(*groups)}));
        member->generation = generation;
        member->watched = false;
        worker_threads::releaseOnWorker(std::move(previous));
        took = true;
    }
    // A ranking for inputs typed over is dropped whole; its results go on a worker.
    worker_threads::releaseOnWorker(std::move(groups));
    took = rankNext() || took;
    if (took) {
        Q_EMIT changed();
    }
}
