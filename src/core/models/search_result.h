#pragma once

#include "core/models/market_product.h"

#include <QByteArray>
#include <QLatin1StringView>
#include <QList>
#include <QString>
#include <QStringList>

#include <atomic>
#include <initializer_list>
#include <memory>
#include <optional>

// The records of the global search: the kinds of searchable item, one index entry per item,
// the search state, and the ranked results grouped by kind.

// The kind of an indexed item. Checklists and wizards are shown together as the assistants
// group.
enum class SearchResultType { calculator, drug, flowchart, checklist, wizard, marketProduct };

// A set of kinds.
class SearchResultTypeSet {
public:
    SearchResultTypeSet() = default;
    SearchResultTypeSet(std::initializer_list<SearchResultType> types) {
        for (const SearchResultType type : types) {
            insert(type);
        }
    }

    void insert(SearchResultType type) { m_bits |= bit(type); }
    bool contains(SearchResultType type) const { return (m_bits & bit(type)) != 0; }
    bool isEmpty() const { return m_bits == 0; }

private:
    static unsigned bit(SearchResultType type) { return 1u << static_cast<unsigned>(type); }
    unsigned m_bits = 0;
};

// One text in the three languages of the application ("tr", "en", "de").
struct LanguageTexts {
    QString tr;
    QString en;
    QString de;

    // The text of "en" or "de", else the Turkish one (also for every other code).
    const QString& forLanguage(const QString& lang) const;
};

// One searchable item. Built only by search_index::buildSearchIndex; copies share one body, so
// copying an entry (into a result, say) is cheap and keeps the folded-title caches shared, also
// between indexes (the search holder's next index takes entries of the one before over). Each
// cache is filled once, by the first call that needs it, and then only read, so that entries
// may be ranked on several threads at once; the other fields never change and may be read from
// any thread.
class SearchIndexEntry {
public:
    // A null route stands for the kind's own (routePrefix and the id).
    SearchIndexEntry(QString id, SearchResultType type, QString route, LanguageTexts titles,
                     LanguageTexts subtitles, QString icon, quint32 iconColor, QByteArray blob,
                     QStringList brandNames = {});
    // The entry of a market product: its texts are the product's own, kept once with it (the
    // brand name as the title and the active ingredient as the subtitle in every language, the
    // product's search text as the blob).
    explicit SearchIndexEntry(const MarketProduct& product);

    // The router path prefix of a kind's items ("/drugs/"): an item's route is the prefix and its
    // id.
    static QLatin1StringView routePrefix(SearchResultType type);

    const QString& id() const;
    SearchResultType type() const { return d->type; }
    // The router path that opens the item ("/drugs/<id>", ...).
    QString route() const;
    // An icon name of the toolkit's standard set ("medication_outlined").
    const QString& icon() const;
    // Accent colour, ARGB.
    quint32 iconColor() const { return d->iconColor; }
    // The words of the item's searchable texts in their normalised search form, one byte a
    // letter (the form holds only a-z, 0-9 and blanks), for a market product the product's
    // search text. The search only asks whether a term without blanks occurs in it, which
    // no repeat of a word can change: an item other than a market product keeps each word once,
    // in the order in which it first occurs.
    const QByteArray& blob() const;
    // A drug's brand names in the drug's order; empty for every other kind.
    const QStringList& brandNames() const;

    // The title of the language; the Turkish one for a code other than "en" and "de". Every
    // entry holds a title (possibly empty) for each of the three languages.
    const QString& title(const QString& lang) const;
    // The subtitle of the language; the Turkish one for another code; may be empty.
    const QString& subtitle(const QString& lang) const;

    // The folded title and subtitle of a language (drug_search::normalizeDrugSearchText only,
    // not the search normaliser), one byte a letter, computed together at the first call of
    // either and kept.
    const QByteArray& normalizedTitle(const QString& lang) const;
    const QByteArray& normalizedSubtitle(const QString& lang) const;

private:
    // What every entry keeps; the texts are in the body of its form (ItemBody, ProductBody).
    struct Body {
        SearchResultType type;
        quint32 iconColor;
        bool ofProduct;
        // Folded titles and subtitles by language slot (tr, en, de), made at the first call:
        // most entries of a large index are never ranked in every language. Published once
        // (the first of threads that make it at once wins), each slot filled once.
        struct Folded;
        std::atomic<Folded*> folded{nullptr};
        ~Body();
    };
    struct ItemBody;
    struct ProductBody;
    const ItemBody& item() const;
    const MarketProduct& product() const;
    // The folded texts with the language's slot filled.
    const Body::Folded& foldedIn(int slot, const QString& lang) const;
    std::shared_ptr<Body> d;
};

using SearchIndex = QList<SearchIndexEntry>;
using SearchIndexPtr = std::shared_ptr<const SearchIndex>;

// What the global search looks for: the query as typed, and the kind it is narrowed to (none:
// every kind; a checklist or wizard filter stands for the assistants group).
struct SearchState {
    QString query;
    std::optional<SearchResultType> filter;

    // This state with another query; the filter stays.
    SearchState withQuery(QString newQuery) const { return {std::move(newQuery), filter}; }
    // This state with another filter (none clears it); the query stays.
    SearchState withFilter(std::optional<SearchResultType> newFilter) const {
        return {query, newFilter};
    }

    bool operator==(const SearchState&) const = default;
};

// One ranked hit.
struct SearchResult {
    SearchIndexEntry entry;
    // At least 1.
    int score = 0;
};

// The hits of one search split by kind, each list sorted by score (highest first, ties in index
// order) and possibly capped; the totals count each group before capping.
struct SearchResultGroups {
    QList<SearchResult> calculators;
    QList<SearchResult> drugs;
    QList<SearchResult> flowcharts;
    QList<SearchResult> assistants; // checklists and wizards
    QList<SearchResult> marketProducts;
    int calculatorsTotal = 0;
    int drugsTotal = 0;
    int flowchartsTotal = 0;
    int assistantsTotal = 0;
    int marketProductsTotal = 0;

    // The number of results in the lists as they are (after capping): the cards one can show.
    int totalCount() const {
        return int(calculators.size() + drugs.size() + flowcharts.size() + assistants.size() +
                   marketProducts.size());
    }
    bool isEmpty() const { return totalCount() == 0; }

    // No results at all.
    static const SearchResultGroups& empty();
};
