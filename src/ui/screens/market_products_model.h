#pragma once

#include "core/services/market_product_rows.h"
#include "system/providers/market_products_provider.h"

#include <QAbstractListModel>
#include <QList>
#include <QString>

#include <optional>

// The rows of the market-product list as a model: the header block (subtitle and count), the
// letter headings and the products of the current filters, and the footer. Only product rows
// can be selected. The filters go through the three memoised steps; the model resets only when
// the rows they give change.
class MarketProductsModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum class RowKind { headerBlock, heading, product, footer };

    explicit MarketProductsModel(QObject* parent = nullptr);

    // A new index (a list object not held yet) rebuilds the steps; the same one does nothing.
    // Nothing is converted: the steps read the index in place, and rows are looked up as the
    // view asks for them.
    void setIndex(const QList<MarketProductEntry>& index);
    void setDrugFilter(std::optional<QString> drugId);
    void setQuery(const QString& query);
    void setGroup(const QString& group);
    // The header block's texts in the current language.
    void setTexts(const QString& subtitle, const QString& countWord);

    const QList<MarketProductEntry>& marketIndex() const { return m_index; }
    const std::optional<QString>& drugFilter() const { return m_rows.drugFilter(); }
    const QString& group() const { return m_rows.group(); }
    // The query as the filter works on it: cut to a line, then folded.
    const QString& foldedQuery() const { return m_rows.foldedQuery(); }
    // Entries after the drug filter (the banner's count) and after every filter.
    qsizetype drugCount();
    qsizetype filteredCount();
    // How often each step ran (for tests).
    const MarketProductRows::Runs& runs() const { return m_rows.runs(); }

    RowKind kindAt(int row) const;
    // The product of a product row, else null.
    const MarketProductEntry* entryAt(int row) const;
    // The heading letter of a heading row.
    QString headingAt(int row) const;
    QString subtitle() const { return m_subtitle; }
    QString countLine() const;
    int footerRow() const { return m_shown.isEmpty() ? -1 : int(m_shown.size()) + 1; }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

Q_SIGNALS:
    // The rows were replaced (after a reset): the view puts its footer back.
    void rowsReplaced();

private:
    // Recomputes the rows and resets the model when they changed.
    void publish();

    QList<MarketProductEntry> m_index;
    MarketProductRows m_rows;
    MarketListRows m_shown;
    qsizetype m_filteredCount = 0;
    QString m_subtitle;
    QString m_countWord;
};
