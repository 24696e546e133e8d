#pragma once

#include <QStyledItemDelegate>

class CardListView;
class DrugListModel;
class QWidget;

// Paints the drug cards of DrugListModel: the coloured bar along the left edge, the icon
// square, the name with the first brand name as a small tag, the subcategory and category, two
// lines of indications and a chevron. Every card is as tall as the others.
class DrugCardDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    static constexpr int cardHeight = 108;
    static constexpr int rowGap = 10;
    static constexpr int rowPitch = cardHeight + rowGap;

    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

// The drug list: a CardListView fitted to its rows (it stands in the page's scroll area between
// the header card and the footer), painted by DrugCardDelegate. Each row enters once (fading in
// while sliding up, 340 ms; the first 15 one after another, 35 ms apart); a pressed card shrinks
// to 0.965 and a release over it opens it at once. Tab gives it the focus; the arrow keys,
// Page Up/Down, Home and End move the current card (outlined by the focus ring and scrolled into
// view), Enter or Space opens it (rowActivated).
namespace drug_list {

constexpr int entranceMs = 340;
constexpr int pressInMs = 80;
constexpr int pressOutMs = 160;
constexpr double pressedScale = 0.965;

CardListView* makeView(DrugListModel* model, QWidget* parent = nullptr);

} // namespace drug_list
