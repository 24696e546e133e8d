#pragma once

#include "core/models/search_result.h"
#include "system/providers/state_container.h"

#include <QCoro/QCoroTask>

#include <QHash>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

class ContentCatalog;
class ContentCatalogNotifier;

// The index of the global search over the current catalog: every calculator, drug, flowchart,
// checklist, wizard and market product. Empty while there is no catalog; built again, whole, on
// a worker (in pieces, side by side on its helpers) each time the catalog holder publishes
// another catalog; a catalog that holds the very lists and translations of the index in use
// and differs only in its market products (a start adding the installed market catalogue)
// takes that index's other entries over and builds only the products'. The previous index stays
// in use until the new one is ready (then changed() is emitted; the old index is released on a
// worker). The application makes this holder when it starts, so that opening the search builds
// nothing. The platform gate is not applied here but where results are shown. A build that
// fails is logged and leaves the previous index in use; the next catalog builds afresh.
class SearchIndexHolder : public StateHolderBase {
    Q_OBJECT
public:
    // What builds an index from a catalog on a worker (none: the global search index, taking
    // entries over as above; a test gives one that fails).
    using Builder = std::function<SearchIndex(const ContentCatalog&)>;

    explicit SearchIndexHolder(ContentCatalogNotifier& catalog, Builder builder = {});

    // Never null.
    const SearchIndexPtr& index() const { return m_index; }
    // An index for a newer catalog is being built.
    bool isBuilding() const { return m_building; }
    // A start is still loading content the index does not hold yet: the catalog shown is the
    // built-in one or lacks the installed market catalogue, or the index in use was built from
    // such a catalog and the index of the whole one is not ready.
    bool isWaitingForContent() const;

private:
    void catalogChanged();
    QCoro::Task<> build(quint64 generation, std::shared_ptr<const ContentCatalog> catalog,
                        bool waiting);

    struct Source;
    struct Built;

    ContentCatalogNotifier& m_catalog;
    Builder m_builder;
    // What the index in use was built from, when the default build made it.
    std::shared_ptr<const Source> m_source;
    std::weak_ptr<const ContentCatalog> m_wanted;
    quint64 m_generation = 0;
    bool m_building = false;
    SearchIndexPtr m_index;
    // The index in use was built from a catalog a start was still completing.
    bool m_indexWaiting = false;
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
// Ranking runs on a worker, one ranking at a time, so that a keystroke costs the interface
// thread nothing whatever the size of the content: a member keeps the results it shows until
// those of the current index and state are ready, then changed() tells that they came. A change
// while a ranking runs stops it and drops what it found (the query was typed over); only the
// latest index and state are ranked next. A member is made when a language is first read; it
// is ranked again at a change when it was read since its last results came (a screen watches
// it), else when it is next read. A blank query, and an empty index, give no results at once.
// A ranking that no worker can take runs on the interface thread; one that fails is logged and
// tried there once more, and when that fails too the member shows no results for that state,
// never those of an older query; the next change ranks afresh.
class SearchResultsFamily : public StateHolderBase {
    Q_OBJECT
public:
    // What ranks a query (the global search ranking; a test gives one that fails). Gives no
    // value once `stop` reads true.
    using Ranker = std::function<std::optional<SearchResultGroups>(
        const SearchIndex&, const SearchState&, const QString& lang,
        const std::atomic<bool>& stop)>;

    // What a member shows: results and the search state they were ranked for.
    struct Ranked {
        SearchState state;
        SearchResultGroups groups;
    };

    SearchResultsFamily(SearchIndexHolder& index, SearchNotifier& search, Ranker ranker = {});
    ~SearchResultsFamily() override;

    // The results of the language last ranked (none before its first ranking ended), and the
    // state they belong to; reading a language for the first time has it ranked. A copy (its
    // groups share their data), so that it outlives a later read of another language.
    Ranked ranked(const QString& lang);
    SearchResultGroups results(const QString& lang) { return ranked(lang).groups; }
    // Some watched member is behind the current index and state: its ranking runs or waits.
    bool isRanking() const;

private:
    struct Member {
        Ranked shown;
        quint64 generation = 0; // of the inputs `shown` was ranked from; 0: none yet
        bool watched = true;    // read since `shown` came
    };

    void inputsChanged();
    // Ranks members that are behind when no ranking runs; results that need no ranking are
    // taken at once. True when some member took new results that way.
    bool rankNext();
    QCoro::Task<> rank(quint64 generation, QString lang, SearchIndexPtr index, SearchState state);

    SearchIndexHolder& m_index;
    SearchNotifier& m_search;
    Ranker m_ranker;
    QHash<QString, Member> m_members;
    // Counts changes of the index or the state.
    quint64 m_generation = 1;
    bool m_running = false;
    // Tells the ranking that runs to give up.
    std::shared_ptr<std::atomic<bool>> m_stop;
};

extern const ProviderDef<SearchResultsFamily> searchResultsFamily;
