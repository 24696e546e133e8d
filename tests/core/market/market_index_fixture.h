#pragma once

// A market index built the way the catalogue state builds it: per product the folded search
// text and sort key, sorted by sort key in code-unit order.

#include "core/data/drug_search.h"
#include "core/models/market_product.h"
#include "core/services/market_product_rows.h"

#include <QList>

#include <algorithm>
#include <memory>

namespace market_fixture {

struct Entry {
    MarketProduct product;
    QString searchText;
    QString sortKey;
};

inline QList<Entry> index(const QList<MarketProduct>& products) {
    QList<Entry> entries;
    entries.reserve(products.size());
    for (const MarketProduct& product : products) {
        const QString raw = product.brandName() + QLatin1Char(' ') + product.activeIngredient() +
                            QLatin1Char(' ') + product.atcCode() + QLatin1Char(' ') +
                            product.barcode().value_or(QString());
        entries.append({product, drug_search::normalizeDrugSearchText(raw),
                        drug_search::normalizeDrugSearchText(product.brandName())});
    }
    std::stable_sort(entries.begin(), entries.end(),
                     [](const Entry& a, const Entry& b) { return a.sortKey < b.sortKey; });
    return entries;
}

inline MarketProductRows::Items items(const QList<Entry>& entries) {
    auto list = std::make_shared<QList<MarketListItem>>();
    list->reserve(entries.size());
    for (const Entry& entry : entries) {
        list->append(marketListItem(entry.product, entry.searchText, entry.sortKey));
    }
    return list;
}

} // namespace market_fixture
