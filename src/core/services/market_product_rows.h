#pragma once

#include "core/models/market_product.h"

#include <QChar>
#include <QList>
#include <QString>

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The rows of the market-product list, computed in three steps that each run again only when
// their own inputs change:
//   1. drug filter   (the index, the drug id): the whole index, or the entries linked to the drug;
//   2. group, query  (step 1, the folded query, the group): entries of the group ("all" keeps
//                    every group) whose search text holds the folded query;
//   3. rows          (step 2): the entries with a letter heading row before each new heading.
// A language or theme change touches none of them; a keystroke recomputes steps 2 and 3 only,
// and a query that only grows narrows the previous step-2 result instead of the whole step 1.

// What the steps read of one index entry, taken once per index.
struct MarketListItem {
    QString searchText;   // folded brand, ingredient, ATC code and barcode
    QString linkedDrugId; // empty when none
    QChar group;          // first character of the ATC code; null without one
    QChar heading;        // "#", "0"-"9" or "A"-"Z" from the sort key
};

// The item of an index entry, from its product and its precomputed folded texts.
MarketListItem marketListItem(const MarketProduct& product, const QString& searchText,
                              const QString& sortKey);

// One row of the list: a heading, or the entry at a position of the index.
struct MarketListRow {
    qsizetype entry = -1; // -1 for a heading row
    QChar heading;        // the heading of a heading row

    bool isHeading() const { return entry < 0; }
    bool operator==(const MarketListRow&) const = default;
};

class MarketProductRows {
public:
    using Items = std::shared_ptr<const QList<MarketListItem>>;

    // The index, already sorted; a new pointer counts as a new index, the same pointer as none.
    void setItems(Items items);
    // The drug filter; none shows every product.
    void setDrugFilter(std::optional<QString> drugId);
    // The query as typed; it is folded here, and a change that folds to the same text is none.
    void setQuery(const QString& query);
    // "all" or one ATC main group letter.
    void setGroup(const QString& group);

    const std::optional<QString>& drugFilter() const { return m_drugFilter; }
    const QString& foldedQuery() const { return m_foldedQuery; }
    const QString& group() const { return m_group; }
    qsizetype indexSize() const { return m_items ? m_items->size() : 0; }

    // Positions in the index after step 1 (the drug banner's count is its size).
    const QList<qsizetype>& drugFiltered();
    // Positions in the index after step 2 (the header block's count is its size).
    const QList<qsizetype>& filtered();
    // Step 3.
    const QList<MarketListRow>& rows();

    // How often each step ran, for tests of the memoisation.
    struct Runs {
        int drugFilter = 0;
        int filter = 0;
        int narrowed = 0; // step-2 runs that narrowed the previous result
        int rows = 0;
    };
    const Runs& runs() const { return m_runs; }

private:
    // The search texts of the index in one buffer, each after a line break, so that a query
    // (which never holds one) is found by one pass over the buffer and never across entries.
    struct Haystack {
        std::string text;
        std::vector<std::size_t> starts; // start of each entry's text, then the buffer's end
        std::string_view of(qsizetype entry) const;
        qsizetype entryAt(std::size_t offset) const;
    };
    const Haystack& haystack();

    void computeDrugFiltered();
    void computeFiltered();
    void computeRows();

    Items m_items;
    std::optional<Haystack> m_haystack;
    std::optional<QString> m_drugFilter;
    QString m_foldedQuery;
    QString m_group = QStringLiteral("all");

    bool m_drugFilteredValid = false;
    QList<qsizetype> m_drugFiltered;

    bool m_filteredValid = false;
    // What the current step-2 result was computed from, for narrowing.
    bool m_filteredFromCurrentStep1 = false;
    QString m_filteredQuery;
    QList<qsizetype> m_filtered;

    bool m_rowsValid = false;
    QList<MarketListRow> m_rows;

    Runs m_runs;
};
