#pragma once

#include <QListView>
#include <QStyledItemDelegate>

// Long lists (references, drugs, market products, search results): an item model over the
// immutable catalog, shown by CardListView and painted by CardDelegate. One row is one model
// index, never one widget, so thirty thousand rows cost what the visible ones cost.
//
// The model answers the roles below; the delegate paints each row by its kind: a type header
// (capitals, primary colour), a category header (faded) or a card (the kit's surface card with
// an accent-tinted icon tile, the title, a badge pill and a faded line, a faded note, a detail
// of at most three lines, a faint boxed mark, and an "open" mark on rows that have a link).
// A card is a button unless it says it is inert: an inert card is never current, never
// activates and shows no pointing hand.
namespace card_list {

enum class Kind { header, subheader, card };

enum Role {
    kindRole = Qt::UserRole + 1, // card_list::Kind as int
    subtitleRole,                // faded line under the title (QString)
    badgeRole,                   // pill before the subtitle (QString)
    detailRole,                  // up to three lines, primary colour when linked (QString)
    iconRole,                    // icon-font name of the tile (QString)
    accentRole,                  // tile colour (QColor)
    linkRole,                    // address a tap opens; none for rows without one (QString)
    noteRole,                    // faded line under the badge line, up to three lines (QString)
    markRole,                    // text of a faint boxed mark at the foot of the card (QString)
    markIconRole,                // icon-font name shown before the mark's text (QString)
    inertRole,                   // true: the card is not a button (bool; absent: false)
};

} // namespace card_list

class CardDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    static constexpr int cardPadding = 12;
    static constexpr int iconTile = 36;
    static constexpr int rowGap = 8;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

// The list view of the kit: scrolls by pixels, never sideways, rows of varying height laid out
// again when the width changes. Tab reaches the list (focus ring on the current card); the
// arrow keys move between cards; Enter or Space, or a click, activates a card (rowActivated).
// Headers and inert cards are never current and never activate; a list without a card that
// activates is no Tab stop. A reset of the model (a new language, a new catalog) keeps the
// scroll position and the current row.
//
// Fitted to its rows (setFitsRows), the view never scrolls itself: it takes the height of all
// its rows and stands in a page's scroll area between other widgets; it still paints only the
// rows the page shows, and the page scrolls the current card into view.
class CardListView : public QListView {
    Q_OBJECT
public:
    explicit CardListView(QWidget* parent = nullptr);

    void setModel(QAbstractItemModel* model) override;

    void setFitsRows(bool fits);
    bool fitsRows() const { return m_fitsRows; }
    // True while the model holds a card that activates.
    bool hasActiveCards() const;
    // The rows the last paint reached (for tests of the lazy painting).
    int lastPaintedRows() const { return m_lastPainted; }

    void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;

    // The rectangle of a row in the view's coordinates (for tests and tools).
    QRect rowRect(int row) const { return visualRect(model()->index(row, 0)); }

Q_SIGNALS:
    void rowActivated(const QModelIndex& index);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
    void updateGeometries() override;
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    // A card that is a button.
    bool isCard(const QModelIndex& index) const;
    void activate(const QModelIndex& index);
    void updateFocusPolicy();
    void fitHeight();

    int m_keptScroll = 0;
    int m_keptRow = -1;
    bool m_fitsRows = false;
    bool m_keepPlace = false;
    int m_lastPainted = 0;
};
