#pragma once

#include <QStyledItemDelegate>

#include <functional>

class CardListView;
class MarketProductsModel;

// The market list's column: at most 1000 pixels wide and centred from 800 pixels of width, the
// whole width below; 16 pixels of space at each side.
QRect marketListColumn(const QRect& viewport);

// Paints the rows of MarketProductsModel: the header block (subtitle and count), a letter
// heading in bold primary colour with a thin rule, and a product card (the ATC group badge, the
// brand name and active ingredient, the monograph icon with its tooltip, the ATC code pill and a
// chevron). Every row kind has its own fixed height; the footer row's is its widget's.
class MarketProductsDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    static constexpr int headerBlockHeight = 66;
    static constexpr int headingHeight = 40;
    static constexpr int productHeight = 72;
    static constexpr int badgeSide = 34;

    explicit MarketProductsDelegate(QObject* parent = nullptr);

    // The tooltip of the monograph icon.
    void setMonographTip(const QString& tip) { m_monographTip = tip; }
    QString monographTip() const { return m_monographTip; }

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const override;
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;

    // Where a product card draws its monograph icon (empty without a linked drug).
    QRect monographIconRect(const QRect& rowRect, const QModelIndex& index) const;

private:
    QString m_monographTip;
};

// The market list: a CardListView over the model, painted by MarketProductsDelegate. Rows are
// laid out a batch at a time, so the first paint costs the same for 3,000 rows as for 30,000.
// Tab reaches it; the arrow keys move between product cards (headings, the header block and
// the footer are skipped); Enter, Space or a click opens the card's product (rowActivated;
// productIdAt gives the product). The footer row holds the page footer widget, put back after
// every reset of the model.
namespace market_products_list {

using FooterFactory = std::function<QWidget*()>;

CardListView* makeView(MarketProductsModel* model, FooterFactory footer, QWidget* parent = nullptr);

// The product of an activated row ("" for a row without one).
QString productIdAt(const QModelIndex& index);

MarketProductsDelegate* delegateOf(const CardListView* view);

} // namespace market_products_list
