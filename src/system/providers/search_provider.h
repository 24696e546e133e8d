#pragma once

#include "core/models/search_result.h"
#include "system/providers/state_container.h"

#include <QCoro/QCoroTask>

#include <QHash>
#include <QString>

#include <memory>

class ContentCatalog;
class ContentCatalogNotifier;

// The index of the global search over the current catalog: every calculator, drug, flowchart,
// checklist, wizard and market product. Empty while there is no catalog; built again, whole, on
// a worker each time the catalog holder publishes another catalog, the previous index staying
// in use until the new one is ready (then changed() is emitted; the old index is released on a
// worker). The application makes this holder when it starts, so that opening the search builds
// nothing. The platform gate is not applied here but where results are shown.
class SearchIndexHolder : public StateHolderBase {
    Q_OBJECT
public:
    explicit SearchIndexHolder(ContentCatalogNotifier& catalog);

    // Never null.
    const SearchIndexPtr& index() const { return m_index; }
    // An index for a newer catalog is being built.
    bool isBuilding() const { return m_building; }

private:
    void catalogChanged();
    QCoro::Task<> build(quint64 generation, std::shared_ptr<const ContentCatalog> catalog);

    ContentCatalogNotifier& m_catalog;
    std::weak_ptr<const ContentCatalog> m_wanted;
    quint64 m_generation = 0;
    bool m_building = false;
    SearchIndexPtr m_index;
};

extern const ProviderDef<SearchIndexHolder> searchIndexProvider;

// The state of the global search: the query as typed and the kind filter. Kept for the life of
// the process; the search screen clears it when it opens. Publishes only real changes, so a
// repeated query (a cursor move in the field, say) recomputes nothing.
class SearchNotifier : public StateHolderBase {
    Q_OBJECT
public:
    const SearchState& state() const { return m_state; }

    void setQuery(const QString& query);
    // None clears the filter.
    void setFilter(std::optional<SearchResultType> filter);
    // Query "" and no filter.
    void clear();

private:
    void publish(SearchState state);

    SearchState m_state;
};

extern const ProviderDef<SearchNotifier> searchNotifierProvider;

// The ranked results of the current index and search state, one member per language code.
// A member is computed when first read after a change of the index or the state and kept until
// the next change; changed() tells that every member may differ.
class SearchResultsFamily : public StateHolderBase {
    Q_OBJECT
public:
    SearchResultsFamily(SearchIndexHolder& index, SearchNotifier& search);

    SearchResultGroups results(const QString& lang);

private:
    void inputsChanged();

    SearchIndexHolder& m_index;
    SearchNotifier& m_search;
    QHash<QString, SearchResultGroups> m_results;
};

extern const ProviderDef<SearchResultsFamily> searchResultsFamily;
