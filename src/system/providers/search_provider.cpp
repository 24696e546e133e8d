#include "system/providers/search_provider.h"

#include "core/data/search_index.h"
#include "core/models/content_catalog.h"
#include "core/services/search_ranking.h"
#include "system/platform/memory_release.h"
#include "system/providers/content_catalog_provider.h"
#include "system/platform/worker_threads.h"

#include <QPointer>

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

} // namespace

SearchIndexHolder::SearchIndexHolder(ContentCatalogNotifier& catalog)
    : m_catalog(catalog), m_index(emptySearchIndex()) {
    connect(&catalog, &StateHolderBase::changed, this, &SearchIndexHolder::catalogChanged);
    catalogChanged();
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
        worker_threads::releaseOnWorker(std::exchange(m_index, emptySearchIndex()));
        Q_EMIT changed();
        return;
    }
    m_building = true;
    build(generation, current);
}

QCoro::Task<> SearchIndexHolder::build(quint64 generation, ContentCatalogPtr catalog) {
    QPointer<SearchIndexHolder> self(this);
    std::function<SearchIndexPtr()> work = [catalog]() {
        return std::make_shared<const SearchIndex>(search_index::buildSearchIndex(*catalog));
    };
    catalog.reset();
    SearchIndexPtr built = co_await worker_threads::onWorkerThread(std::move(work));
    if (!self || generation != m_generation) {
        worker_threads::releaseOnWorker(std::move(built));
        co_return;
    }
    m_building = false;
    worker_threads::releaseOnWorker(std::exchange(m_index, std::move(built)));
    Q_EMIT changed();
    memory_release::returnFreedMemory();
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

SearchResultsFamily::SearchResultsFamily(SearchIndexHolder& index, SearchNotifier& search)
    : m_index(index), m_search(search) {
    connect(&index, &StateHolderBase::changed, this, &SearchResultsFamily::inputsChanged);
    connect(&search, &StateHolderBase::changed, this, &SearchResultsFamily::inputsChanged);
}

SearchResultGroups SearchResultsFamily::results(const QString& lang) {
    auto it = m_results.find(lang);
    if (it == m_results.end()) {
        const SearchState& state = m_search.state();
        it = m_results.insert(
            lang, search_ranking::runSearch(*m_index.index(), state.query, state.filter, lang));
    }
    return it.value();
}

void SearchResultsFamily::inputsChanged() {
    m_results.clear();
    Q_EMIT changed();
}
