#pragma once

// A market index built the way the catalogue state builds it: per product the folded search
// text and sort key, sorted by sort key in code-unit order.

#include "core/data/drug_search.h"
#include "core/data/market_product_groups.h"
#include "core/models/market_product.h"
#include "core/services/market_product_rows.h"

#include <QList>

#include <algorithm>
#include <memory>

namespace market_fixture {

struct Entry {
    MarketProduct product;
    QByteArray searchText;
    QString sortKey;
};

inline QList<Entry> index(const QList<MarketProduct>& products) {
    QList<Entry> entries;
    entries.reserve(products.size());
    for (const MarketProduct& product : products) {
        const QString raw = product.brandName() + QLatin1Char(' ') + product.activeIngredient() +
                            QLatin1Char(' ') + product.atcCode() + QLatin1Char(' ') +
                            product.barcode().value_or(QString());
        entries.append({product, drug_search::normalizeDrugSearchText(raw).toLatin1(),
                        drug_search::normalizeDrugSearchText(product.brandName())});
    }
    std::stable_sort(entries.begin(), entries.end(),
                     [](const Entry& a, const Entry& b) { return a.sortKey < b.sortKey; });
    return entries;
}

// The steps' view of the entries, read in place as the application's index is.
class Source : public MarketListSource {
public:
    explicit Source(QList<Entry> entries) : m_entries(std::move(entries)) {}
    qsizetype size() const override { return m_entries.size(); }
    QByteArrayView searchText(qsizetype entry) const override {
        return m_entries[entry].searchText;
    }
    QStringView linkedDrugId(qsizetype entry) const override {
        const auto& id = m_entries[entry].product.linkedDrugId();
        return id ? QStringView(*id) : QStringView();
    }
    QChar group(qsizetype entry) const override {
        const QString& atc = m_entries[entry].product.atcCode();
        return atc.isEmpty() ? QChar() : atc.front();
    }
    QChar heading(qsizetype entry) const override {
        return market_products_screen::headingLetter(m_entries[entry].sortKey);
    }

private:
    QList<Entry> m_entries;
};

inline MarketProductRows::Items items(const QList<Entry>& entries) {
    return std::make_shared<Source>(entries);
}

} // namespace market_fixture
