#pragma once

#include <QByteArrayView>
#include <QChar>
#include <QList>
#include <QString>
#include <QStringView>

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
//
// Nothing is copied out of the index: the steps read its entries through MarketListSource, and
// a step that keeps every entry of its input shares that input. The rows are held as their
// heading runs (at most 37), so a row is found on demand and the list of 30,000 products costs
// the same to open as a list of 3,000.

// What the steps read of the index, entry by entry, in the index's order: sorted by sort key, so
// the headings come in the order "#", "0" to "9", "A" to "Z".
class MarketListSource {
public:
    virtual ~MarketListSource() = default;
    virtual qsizetype size() const = 0;
    // The folded brand, ingredient, ATC code and barcode: ASCII, one byte a letter.
    virtual QByteArrayView searchText(qsizetype entry) const = 0;
    // Empty when none.
    virtual QStringView linkedDrugId(qsizetype entry) const = 0;
    // The first character of the ATC code; null without one.
    virtual QChar group(qsizetype entry) const = 0;
    // "#", "0"-"9" or "A"-"Z", from the sort key.
    virtual QChar heading(qsizetype entry) const = 0;
};

// Positions in the index, ascending: every entry, or a list of them.
class MarketListSelection {
public:
    static MarketListSelection everything(qsizetype count);
    static MarketListSelection of(QList<qsizetype> positions);

    qsizetype size() const { return m_all ? m_count : m_positions.size(); }
    bool isEmpty() const { return size() == 0; }
    qsizetype at(qsizetype i) const { return m_all ? i : m_positions.at(i); }
    bool isEverything() const { return m_all; }

    bool operator==(const MarketListSelection& other) const;

private:
    bool m_all = false;
    qsizetype m_count = 0;
    QList<qsizetype> m_positions;
};

// One row of the list: a heading, or the entry at a position of the index.
struct MarketListRow {
    qsizetype entry = -1; // -1 for a heading row
    QChar heading;        // the heading of a heading row

    bool isHeading() const { return entry < 0; }
    bool operator==(const MarketListRow&) const = default;
};

// The rows of step 3: the entries of step 2 with a heading row before each run of one heading.
class MarketListRows {
public:
    qsizetype size() const { return m_entries.size() + qsizetype(m_runs.size()); }
    bool isEmpty() const { return m_entries.isEmpty(); }
    // The row at a position, 0 <= row < size().
    MarketListRow at(qsizetype row) const;
    // The number of entries (product rows).
    qsizetype entryCount() const { return m_entries.size(); }

    // Row by row.
    bool operator==(const MarketListRows& other) const;

private:
    friend class MarketProductRows;
    struct Run {
        qsizetype firstRow;   // the heading row
        qsizetype firstEntry; // its first entry, as a place in the selection
        QChar heading;
    };
    MarketListSelection m_entries;
    std::vector<Run> m_runs;
};

class MarketProductRows {
public:
    using Items = std::shared_ptr<const MarketListSource>;

    // The index; a new source counts as a new index, the same pointer as none.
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
    const MarketListSelection& drugFiltered();
    // Positions in the index after step 2 (the header block's count is its size).
    const MarketListSelection& filtered();
    // Step 3.
    const MarketListRows& rows();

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
    // Built on the first query, not before.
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
    MarketListSelection m_drugFiltered;

    bool m_filteredValid = false;
    // What the current step-2 result was computed from, for narrowing.
    bool m_filteredFromCurrentStep1 = false;
    QString m_filteredQuery;
    MarketListSelection m_filtered;

    bool m_rowsValid = false;
    MarketListRows m_rows;

    Runs m_runs;
};
