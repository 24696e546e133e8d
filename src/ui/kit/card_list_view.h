#pragma once

#include <QElapsedTimer>
#include <QHash>
#include <QListView>
#include <QPersistentModelIndex>
#include <QStyledItemDelegate>
#include <QTimer>

#include <functional>

class QVariantAnimation;

// Long lists (references, drugs, market products, search results): an item model over the
// immutable catalog, shown by CardListView and painted by a delegate. One row is one model
// index, never one widget, so thirty thousand rows cost what the visible ones cost. Every long
// list is a CardListView; a list whose cards look different brings its own delegate (the drug
// cards in widgets/drug_card_delegate.h, the market products in screens/market_products_list.h)
// and its model still answers kindRole, so the view knows which rows are cards.
//
// The model answers the roles below; CardDelegate paints each row by its kind: a type header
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

// How a row is drawn at this moment: its entrance (fading in, sliding up) and its press (a
// pressed card shrinks). The identity for lists without motion.
struct RowMotion {
    double opacity = 1.0;
    double offset = 0.0; // downwards, in pixels
    double scale = 1.0;  // about the card's centre
};

// Applies the row's motion to the painter (the caller saved it) for a card drawn in `box`;
// false while the row has not begun to enter, so there is nothing to draw yet. A delegate calls
// this first in its paint.
bool applyMotion(QPainter& painter, const QStyleOptionViewItem& option, const QModelIndex& index,
                 const QRectF& box);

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
// A click opens the card only when it is released over the card it pressed. Tab lands on the
// first card in view when no card is current. Headers and inert cards are never current and
// never activate; a list without a card that activates is no Tab stop. The row under the mouse
// is painted as hovered (QStyle::State_MouseOver). A reset of the model (a new language, a new
// catalog) keeps the scroll position and the current row.
//
// Rows may come in (setRowEntrance: each row fades in while sliding up the first time it is
// painted, after a delay of its own) and a pressed card may shrink (setPressScale); delegates
// draw that through card_list::applyMotion.
//
// Fitted to its rows (setFitsRows), the view never scrolls itself: it takes the height of all
// its rows and stands in a page's scroll area between other widgets; it still paints only the
// rows the page shows, and the page scrolls the current card into view; Page Up and Page Down
// move by the page's height.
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

    // Each row enters once, `durationMs` long, starting `delayMs(row)` after its first paint.
    void setRowEntrance(int durationMs, std::function<int(int row)> delayMs);
    // The entrance of a row, 0 (not begun) to 1 (done); 1 for rows never painted and for lists
    // without an entrance.
    double entranceProgress(int row) const;
    // A pressed card shrinks to `scale` in `inMs` and springs back in `outMs` when released.
    void setPressScale(double scale, int inMs, int outMs);
    card_list::RowMotion rowMotion(const QModelIndex& index, const QRectF& box) const;

    // Lays the rows out again once the waiting events are handled (a row's height changed, e.g.
    // a row's widget was put in).
    void relayoutRows() { scheduleDelayedItemsLayout(); }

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
    // The first card at or below the top of what is seen, else the first card.
    QModelIndex firstCardInView() const;
    QModelIndex pageStep(bool down) const;
    void pressTo(double scale, int ms);

    int m_keptScroll = 0;
    int m_keptRow = -1;
    bool m_fitsRows = false;
    bool m_keepPlace = false;
    int m_lastPainted = 0;

    int m_entranceMs = 0;
    std::function<int(int)> m_entranceDelay;
    QElapsedTimer m_clock;
    // Start time of each row's entrance (ms on m_clock), set when the row is first painted.
    QHash<int, qint64> m_entranceStart;
    QTimer m_frame;

    QPersistentModelIndex m_pressed;
    // The row the press scale applies to (kept while it springs back).
    int m_scaledRow = -1;
    double m_pressedScale = 1.0;
    int m_pressInMs = 0;
    int m_pressOutMs = 0;
    double m_pressScale = 1.0;
    QVariantAnimation* m_press = nullptr;
};
