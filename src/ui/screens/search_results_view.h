#pragma once

#include "ui/kit/card_list_view.h"

#include <QFont>
#include <QHash>
#include <QStyledItemDelegate>

class QVariantAnimation;
class SearchResultsModel;
struct SearchResult;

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
    // Rows laid out in one go; the rest follow while the event loop is idle.
    static constexpr int layoutBatch = 60;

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

    // How many rows it has measured (sizeHint) so far: the list's layout work, which the view
    // spreads over turns of the event loop (SearchResultsView::layoutBatch rows a turn).
    quint64 rowsMeasured() const { return m_rowsMeasured; }

private:
    // Card heights by route for one width, language and font: a keystroke that keeps most of a
    // long group measures only the cards it has not met.
    int cardHeight(const SearchResult& result, const QString& lang, const QFont& font,
                   double width) const;

    mutable QHash<QString, int> m_heights;
    mutable double m_heightsWidth = -1;
    mutable QString m_heightsLang;
    mutable QFont m_heightsFont;
    mutable quint64 m_rowsMeasured = 0;
};
