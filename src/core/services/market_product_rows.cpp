/*
 * Computes the visible rows of a product list on demand, in three cached steps: entries linked to
 * a drug, then those matching group and folded query, then the heading runs over them. Each setter
 * compares its input with the stored one and, on a change, clears the valid flags of its own step
 * and the later ones. The work waits until a getter is called, and each step fetches its input
 * through the getter before it, so no caller has to refresh anything in order. Text queries run
 * over one joined buffer, which depends on the index alone and outlives changes of drug, group and
 * query.
 */
#include "core/services/market_product_rows.h"

#include "core/data/drug_search.h"

#include <algorithm>
#include <cstring>

namespace {

// The first place of `needle` in `text` at or after `from`, or npos.
std::size_t findIn(std::string_view text, std::string_view needle, std::size_t from) {
#if defined(__GLIBC__)
    // The scan in computeFiltered passes a start beyond the end after a hit in the last entry.
    // Without this test the subtraction below would wrap around to a huge length; the standard
    // find in the other branch returns npos for such a start by itself.
    if (from > text.size()) {
        return std::string_view::npos;
    }
    const void* hit = memmem(text.data() + from, text.size() - from, needle.data(), needle.size());
    return hit == nullptr ? std::string_view::npos
                          : static_cast<std::size_t>(static_cast<const char*>(hit) - text.data());
#else
    return text.find(needle, from);
#endif
}

// The place of a heading in the order of a sorted index: "#", "0" to "9", "A" to "Z".
int headingRank(QChar heading) {
    // Gives 0 to 36: '0' is 1, '9' is 10, 'A' is 11 and 'Z' is 36. Any other character, a null one
    // included, ranks 0 with "#". computeRows relies on these ranks never falling along the index.
    const char16_t unit = heading.unicode();
    if (unit >= u'0' && unit <= u'9') {
        return 1 + (unit - u'0');
    }
    if (unit >= u'A' && unit <= u'Z') {
        return 11 + (unit - u'A');
    }
    return 0;
}

} // namespace

MarketListSelection MarketListSelection::everything(qsizetype count) {
    MarketListSelection selection;
    selection.m_all = true;
    selection.m_count = count;
    return selection;
}

MarketListSelection MarketListSelection::of(QList<qsizetype> positions) {
    MarketListSelection selection;
    selection.m_positions = std::move(positions);
    return selection;
}

// Compares the positions, not the way they are held: everything(3) equals a list of 0, 1, 2. Two
// full selections of one size need no walk.
bool MarketListSelection::operator==(const MarketListSelection& other) const {
    if (size() != other.size()) {
        return false;
    }
    if (m_all && other.m_all) {
        return true;
    }
    for (qsizetype i = 0; i < size(); ++i) {
        if (at(i) != other.at(i)) {
            return false;
        }
    }
    return true;
}

// Needs 0 <= row < size(). The first run starts at row 0, so the search never stops at the first
// run and stepping back one is valid. With 3 entries under A and 2 under B, the runs start at rows
// 0 and 4 and at entries 0 and 3; row 5 gives 3 + (5 - 4 - 1) = 3, the first entry under B.
MarketListRow MarketListRows::at(qsizetype row) const {
    // The last run whose heading row is at or before the row.
    const auto next =
        std::upper_bound(m_runs.begin(), m_runs.end(), row,
                         [](qsizetype r, const Run& run) { return r < run.firstRow; });
    const Run& run = *(next - 1);
    if (row == run.firstRow) {
        return MarketListRow{-1, run.heading};
    }
    return MarketListRow{m_entries.at(run.firstEntry + (row - run.firstRow - 1)), QChar()};
}

bool MarketListRows::operator==(const MarketListRows& other) const {
    if (size() != other.size()) {
        return false;
    }
    for (qsizetype row = 0; row < size(); ++row) {
        if (!(at(row) == other.at(row))) {
            return false;
        }
    }
    return true;
}

// The view runs up to the next entry's start, so it also takes in the line break between them,
// which a query without a line break cannot match.
std::string_view MarketProductRows::Haystack::of(qsizetype entry) const {
    const auto index = static_cast<std::size_t>(entry);
    return std::string_view(text).substr(starts[index], starts[index + 1] - starts[index]);
}

// Finds the last start at or before the offset. With starts 1, 5 and 8, offset 6 stops at 8 and
// gives entry 1. Offset 0, the leading line break, belongs to no entry and would give -1.
qsizetype MarketProductRows::Haystack::entryAt(std::size_t offset) const {
    const auto next = std::upper_bound(starts.begin(), starts.end(), offset);
    return static_cast<qsizetype>(next - starts.begin()) - 1;
}

// The reference holds until setItems drops the buffer.
const MarketProductRows::Haystack& MarketProductRows::haystack() {
    if (!m_haystack) {
        Haystack built;
        const qsizetype count = indexSize();
        built.starts.reserve(static_cast<std::size_t>(count) + 1);
        for (qsizetype i = 0; i < count; ++i) {
            // The start is noted after the line break, so it points at the entry's first byte.
            // Texts "abc" and "de" take 7 bytes with their breaks and start at 1 and 5.
            built.text.push_back('\n');
            built.starts.push_back(built.text.size());
            const QByteArrayView folded = m_items->searchText(i);
            built.text.append(folded.data(), static_cast<std::size_t>(folded.size()));
        }
        // One past the buffer's size, as if another line break followed, so that the last entry is
        // measured like the others. In the example this is 8, and substr clamps the length 3 to
        // the 2 bytes left.
        built.starts.push_back(built.text.size() + 1);
        m_haystack = std::move(built);
    }
    return *m_haystack;
}

// Compares pointers, not contents, so a source changed in place would keep the old results. The
// joined texts go too, since their offsets fit only the old index.
void MarketProductRows::setItems(Items items) {
    if (items == m_items) {
        return;
    }
    m_items = std::move(items);
    m_haystack.reset();
    m_drugFilteredValid = false;
    m_filteredValid = false;
    m_filteredFromCurrentStep1 = false;
    m_rowsValid = false;
}

void MarketProductRows::setDrugFilter(std::optional<QString> drugId) {
    if (drugId == m_drugFilter) {
        return;
    }
    m_drugFilter = std::move(drugId);
    m_drugFilteredValid = false;
    m_filteredValid = false;
    m_filteredFromCurrentStep1 = false;
    m_rowsValid = false;
}

// Leaves m_filteredFromCurrentStep1 as it is: the old result still fits the drug filter and group,
// and computeFiltered decides by the two queries whether it can be narrowed.
void MarketProductRows::setQuery(const QString& query) {
    QString folded = drug_search::normalizeDrugSearchText(query);
    if (folded == m_foldedQuery) {
        return;
    }
    m_foldedQuery = std::move(folded);
    m_filteredValid = false;
    m_rowsValid = false;
}

void MarketProductRows::setGroup(const QString& group) {
    if (group == m_group) {
        return;
    }
    // The last result holds entries of the old group only, so it must not serve as the base for
    // narrowing, although step 1 stays valid.
    m_group = group;
    m_filteredValid = false;
    m_filteredFromCurrentStep1 = false;
    m_rowsValid = false;
}

const MarketListSelection& MarketProductRows::drugFiltered() {
    if (!m_drugFilteredValid) {
        computeDrugFiltered();
    }
    return m_drugFiltered;
}

const MarketListSelection& MarketProductRows::filtered() {
    if (!m_filteredValid) {
        computeFiltered();
    }
    return m_filtered;
}

const MarketListRows& MarketProductRows::rows() {
    if (!m_rowsValid) {
        computeRows();
    }
    return m_rows;
}

void MarketProductRows::computeDrugFiltered() {
    ++m_runs.drugFilter;
    const qsizetype count = indexSize();
    if (!m_drugFilter) {
        m_drugFiltered = MarketListSelection::everything(count);
    } else {
        QList<qsizetype> linked;
        // An empty id names no drug, so it never matches the products without a link.
        if (!m_drugFilter->isEmpty()) {
            for (qsizetype i = 0; i < count; ++i) {
                if (m_items->linkedDrugId(i) == *m_drugFilter) {
                    linked.append(i);
                }
            }
        }
        m_drugFiltered = MarketListSelection::of(std::move(linked));
    }
    m_drugFilteredValid = true;
}

void MarketProductRows::computeFiltered() {
    // Must come first: it brings step 1 up to date before its result is used.
    const MarketListSelection& candidates = drugFiltered();
    // A query that only grew can match no entry the shorter one did not, so the previous
    // result (same step 1, same group) is the smaller place to look.
    const bool narrow = m_filteredFromCurrentStep1 && m_foldedQuery.contains(m_filteredQuery);
    // Going from "par" to "para" searches the previous result, while going back to "pa" starts
    // again from step 1. An empty previous query is contained in any query, so the first letter
    // typed after it counts as narrowing too.
    const MarketListSelection from = narrow ? m_filtered : candidates;
    ++m_runs.filter;
    if (narrow) {
        ++m_runs.narrowed;
    }

    const bool allGroups = m_group == QLatin1String("all");
    // A group that is neither "all" nor one character becomes null and matches nothing. The null
    // test in inGroup also keeps it from matching entries without an ATC code, whose group is null
    // as well.
    const QChar group = m_group.size() == 1 ? m_group.front() : QChar();
    const MarketListSource& items = *m_items;
    const auto inGroup = [&](qsizetype position) {
        return allGroups || (!group.isNull() && items.group(position) == group);
    };
    if (m_foldedQuery.isEmpty() && allGroups) {
        m_filtered = from; // every candidate stays: share them
    } else {
        QList<qsizetype> kept;
        const QByteArray queryUtf8 = m_foldedQuery.toUtf8();
        const std::string_view query(queryUtf8.constData(),
                                     static_cast<std::size_t>(queryUtf8.size()));
        if (m_foldedQuery.isEmpty()) {
            for (qsizetype i = 0; i < from.size(); ++i) {
                if (inGroup(from.at(i))) {
                    kept.append(from.at(i));
                }
            }
        } else if (from.size() * 4 < indexSize()) {
            // Few candidates: test each one's own text.
            const Haystack& texts = haystack();
            for (qsizetype i = 0; i < from.size(); ++i) {
                const qsizetype position = from.at(i);
                if (inGroup(position) && texts.of(position).find(query) != std::string_view::npos) {
                    kept.append(position);
                }
            }
        } else {
            // One pass over all texts marks the entries that hold the query; then the
            // candidates keep their order.
            const Haystack& texts = haystack();
            std::vector<bool> hit(static_cast<std::size_t>(indexSize()), false);
            bool any = false;
            for (std::size_t at = findIn(texts.text, query, 0); at != std::string_view::npos;) {
                const qsizetype entry = texts.entryAt(at);
                hit[static_cast<std::size_t>(entry)] = true;
                any = true;
                // Continues at the next entry, so several hits within one text cost a single step.
                at = findIn(texts.text, query, texts.starts[static_cast<std::size_t>(entry) + 1]);
            }
            if (any) {
                for (qsizetype i = 0; i < from.size(); ++i) {
                    const qsizetype position = from.at(i);
                    if (hit[static_cast<std::size_t>(position)] && inGroup(position)) {
                        kept.append(position);
                    }
                }
            }
        }
        m_filtered = MarketListSelection::of(std::move(kept));
    }
    // Stored only now, because the narrowing test above needs the query of the previous result.
    m_filteredQuery = m_foldedQuery;
    m_filteredFromCurrentStep1 = true;
    m_filteredValid = true;
}

void MarketProductRows::computeRows() {
    const MarketListSelection& entries = filtered();
    ++m_runs.rows;
    m_rows.m_entries = entries;
    // These are the heading runs of the rows; the m_runs counted above belongs to this class and
    // tells how often each step ran.
    m_rows.m_runs.clear();
    // The entries keep the index's order, in which each heading forms one run: a binary search
    // finds where each run ends, so this costs a few steps per heading, not one per entry.
    const MarketListSource& items = *m_items;
    const qsizetype count = entries.size();
    qsizetype first = 0;
    while (first < count) {
        const QChar heading = items.heading(entries.at(first));
        const int rank = headingRank(heading);
        // Starting one past the first entry gives every run at least one entry, so the outer loop
        // always advances. The search finds the first entry of a higher rank, or count when there
        // is none.
        qsizetype low = first + 1; // the run's end lies in [low, count]
        qsizetype high = count;
        while (low < high) {
            const qsizetype middle = low + (high - low) / 2;
            if (headingRank(items.heading(entries.at(middle))) <= rank) {
                low = middle + 1;
            } else {
                high = middle;
            }
        }
        // The heading's row is its first entry's place plus the number of headings before it: a
        // second run starting at entry 3 gets row 3 + 1 = 4.
        m_rows.m_runs.push_back(
            MarketListRows::Run{first + qsizetype(m_rows.m_runs.size()), first, heading});
        first = low;
    }
    m_rowsValid = true;
}
