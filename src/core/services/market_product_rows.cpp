#include "core/services/market_product_rows.h"

#include "core/data/drug_search.h"
#include "core/data/market_product_groups.h"

#include <algorithm>
#include <cstring>

namespace {

// The first place of `needle` in `text` at or after `from`, or npos.
std::size_t findIn(std::string_view text, std::string_view needle, std::size_t from) {
#if defined(__GLIBC__)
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

} // namespace

std::string_view MarketProductRows::Haystack::of(qsizetype entry) const {
    const auto index = static_cast<std::size_t>(entry);
    return std::string_view(text).substr(starts[index], starts[index + 1] - starts[index]);
}

qsizetype MarketProductRows::Haystack::entryAt(std::size_t offset) const {
    const auto next = std::upper_bound(starts.begin(), starts.end(), offset);
    return static_cast<qsizetype>(next - starts.begin()) - 1;
}

const MarketProductRows::Haystack& MarketProductRows::haystack() {
    if (!m_haystack) {
        Haystack built;
        const qsizetype count = indexSize();
        built.starts.reserve(static_cast<std::size_t>(count) + 1);
        for (qsizetype i = 0; i < count; ++i) {
            built.text.push_back('\n');
            built.starts.push_back(built.text.size());
            // Folded texts are ASCII; UTF-8 keeps any other character apart from a query's.
            const QByteArray utf8 = (*m_items)[i].searchText.toUtf8();
            built.text.append(utf8.constData(), static_cast<std::size_t>(utf8.size()));
        }
        built.starts.push_back(built.text.size() + 1);
        m_haystack = std::move(built);
    }
    return *m_haystack;
}

MarketListItem marketListItem(const MarketProduct& product, const QString& searchText,
                              const QString& sortKey) {
    MarketListItem item;
    item.searchText = searchText;
    item.linkedDrugId = product.linkedDrugId().value_or(QString());
    item.group = product.atcCode().isEmpty() ? QChar() : product.atcCode().front();
    item.heading = market_products_screen::headingLetter(sortKey);
    return item;
}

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
    m_group = group;
    m_filteredValid = false;
    m_filteredFromCurrentStep1 = false;
    m_rowsValid = false;
}

const QList<qsizetype>& MarketProductRows::drugFiltered() {
    if (!m_drugFilteredValid) {
        computeDrugFiltered();
    }
    return m_drugFiltered;
}

const QList<qsizetype>& MarketProductRows::filtered() {
    if (!m_filteredValid) {
        computeFiltered();
    }
    return m_filtered;
}

const QList<MarketListRow>& MarketProductRows::rows() {
    if (!m_rowsValid) {
        computeRows();
    }
    return m_rows;
}

void MarketProductRows::computeDrugFiltered() {
    ++m_runs.drugFilter;
    m_drugFiltered.clear();
    const qsizetype count = indexSize();
    if (!m_drugFilter) {
        m_drugFiltered.resize(count);
        for (qsizetype i = 0; i < count; ++i) {
            m_drugFiltered[i] = i;
        }
    } else {
        const QList<MarketListItem>& items = *m_items;
        for (qsizetype i = 0; i < count; ++i) {
            if (items[i].linkedDrugId == *m_drugFilter) {
                m_drugFiltered.append(i);
            }
        }
    }
    m_drugFilteredValid = true;
}

void MarketProductRows::computeFiltered() {
    const QList<qsizetype>& candidates = drugFiltered();
    // A query that only grew can match no entry the shorter one did not, so the previous
    // result (same step 1, same group) is the smaller place to look.
    const bool narrow = m_filteredFromCurrentStep1 && m_foldedQuery.contains(m_filteredQuery);
    const QList<qsizetype> from = narrow ? m_filtered : candidates;
    ++m_runs.filter;
    if (narrow) {
        ++m_runs.narrowed;
    }

    QList<qsizetype> kept;
    const bool allGroups = m_group == QLatin1String("all");
    const QChar group = m_group.size() == 1 ? m_group.front() : QChar();
    const QList<MarketListItem>& items = *m_items;
    const auto inGroup = [&](qsizetype position) {
        return allGroups || (!group.isNull() && items[position].group == group);
    };
    const QByteArray queryUtf8 = m_foldedQuery.toUtf8();
    const std::string_view query(queryUtf8.constData(), static_cast<std::size_t>(queryUtf8.size()));
    if (m_foldedQuery.isEmpty()) {
        if (allGroups) {
            kept = from;
        } else {
            for (const qsizetype position : from) {
                if (inGroup(position)) {
                    kept.append(position);
                }
            }
        }
    } else if (from.size() * 4 < indexSize()) {
        // Few candidates: test each one's own text.
        const Haystack& texts = haystack();
        for (const qsizetype position : from) {
            if (inGroup(position) && texts.of(position).find(query) != std::string_view::npos) {
                kept.append(position);
            }
        }
    } else {
        // One pass over all texts marks the entries that hold the query; then the candidates
        // of step 1 keep their order.
        const Haystack& texts = haystack();
        std::vector<bool> hit(static_cast<std::size_t>(indexSize()), false);
        bool any = false;
        for (std::size_t at = findIn(texts.text, query, 0); at != std::string_view::npos;) {
            const qsizetype entry = texts.entryAt(at);
            hit[static_cast<std::size_t>(entry)] = true;
            any = true;
            at = findIn(texts.text, query, texts.starts[static_cast<std::size_t>(entry) + 1]);
        }
        if (any) {
            for (const qsizetype position : from) {
                if (hit[static_cast<std::size_t>(position)] && inGroup(position)) {
                    kept.append(position);
                }
            }
        }
    }
    m_filtered = std::move(kept);
    m_filteredQuery = m_foldedQuery;
    m_filteredFromCurrentStep1 = true;
    m_filteredValid = true;
}

void MarketProductRows::computeRows() {
    const QList<qsizetype>& entries = filtered();
    ++m_runs.rows;
    m_rows.clear();
    m_rows.reserve(entries.size() + 37);
    QChar previous;
    const QList<MarketListItem>* items = m_items.get();
    for (const qsizetype position : entries) {
        const QChar heading = (*items)[position].heading;
        if (heading != previous) { // never null, so the first entry opens a heading
            m_rows.append(MarketListRow{-1, heading});
            previous = heading;
        }
        m_rows.append(MarketListRow{position, QChar()});
    }
    m_rowsValid = true;
}
