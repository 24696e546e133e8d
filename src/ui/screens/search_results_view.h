#pragma once

#include "ui/kit/card_list_view.h"

#include <QStyledItemDelegate>

class QVariantAnimation;
class SearchResultsModel;

// The result list of the global search: the kit's list view over a SearchResultsModel, painted
// by SearchResultsDelegate (group headers with their total, SearchResultCard rows, "+n" lines).
// It tracks the card under the pointer (its hover look fades in and out over 120 ms) and the
// pressed card; the clicking hand shows over cards and "+n" lines. Tab reaches the list, the
// arrow keys move between cards and lines, Enter, Space or a click activates one (rowActivated).
class SearchResultsView : public CardListView {
    Q_OBJECT
public:
    // Margins of the list: 16 at the sides, 8 above the first row and 32 below the last.
    static constexpr int sideMargin = 16;
    static constexpr int topMargin = 8;
    static constexpr int bottomMargin = 32;

    explicit SearchResultsView(QWidget* parent = nullptr);

    void setModel(QAbstractItemModel* model) override;

    // The hover look of a row, 0..1.
    double hoverOf(int row) const;
    int hoveredRow() const { return m_hoverIn; }
    int pressedRow() const { return m_pressed; }

protected:
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    bool isActivatable(int row) const;
    void hoverRow(int row);

    QVariantAnimation* m_hover = nullptr;
    double m_hoverT = 1;
    int m_hoverIn = -1;
    int m_hoverOut = -1;
    double m_hoverOutFrom = 0;
    int m_pressed = -1;
};

// Paints the rows of a SearchResultsModel for a SearchResultsView.
class SearchResultsDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // Space above a card (8 px apart) and above a group header after another group.
    static constexpr int cardGap = 8;
    static constexpr int groupGap = 20;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};
