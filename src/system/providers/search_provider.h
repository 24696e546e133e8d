#pragma once

#include "core/models/search_result.h"
#include "system/providers/state_container.h"

#include <QHash>
#include <QString>

#include <memory>

class ContentCatalog;
class ContentCatalogNotifier;

// The index of the global search over the current catalog: every calculator, drug, flowchart,
// checklist, wizard and market product. Empty while there is no catalog; built again, whole,
// each time the catalog holder publishes another catalog (the old index is dropped). The
// platform gate is not applied here but where results are shown.
class SearchIndexHolder : public StateHolderBase {
    Q_OBJECT
public:
    explicit SearchIndexHolder(ContentCatalogNotifier& catalog);

    // Never null.
    const SearchIndexPtr& index() const { return m_index; }

private:
    void catalogChanged();

    ContentCatalogNotifier& m_catalog;
    std::weak_ptr<const ContentCatalog> m_builtFrom;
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
