#pragma once

#include <QHash>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <map>
#include <optional>
#include <vector>

class QAbstractScrollArea;
class QScrollBar;

// A column of many rows of widgets inside a page's scroll area, each row built only while it is
// in view or near it: a list of forty thousand rows costs what the rows on screen cost, and the
// rest of the page (a header above it, a footer below it) scrolls with it as one page. Use it for
// a long list whose rows hold controls of their own (a checklist's findings with their buttons
// and fields); a list of cards that only open something is a CardListView.
//
// The rows in view are built at once when the page scrolls there, so no frame shows them
// missing; those within a view's height above and below follow in slices between frames, and
// those further away go. A row's height is its widget's once it was built (for the width it was
// measured at); until then every row counts as tall as the average of the screen's estimates
// for a sample of rows spread over the list, so that neither setting the rows nor a new width
// visits every row. When heights become known above the view, the page scrolls by as much, so
// that what is in view stays where it was.
//
// Keyboard and screen reader: the rows' controls follow one another in the Tab order and among
// the widget's children in row order, between what comes before the column and after it. Tab
// from a row's last control builds the next row and goes there (Shift+Tab the same upwards);
// Tab into the column from above lands on the first row's first control and Shift+Tab from
// below on the last row's last one, each built and scrolled into view. A click on a row's
// control gives it the keyboard focus (without a ring until a key is pressed), a click on the
// rest of a row gives the row the focus, so that Tab and Shift+Tab go on from there. A key
// pressed on a row first scrolls that row into view, so that no key acts on a row out of sight.
// The row holding the keyboard focus is never dropped.
class LazyRows : public QWidget {
    Q_OBJECT
public:
    // Builds the widget of a row (without a parent).
    using Build = std::function<QWidget*(int row)>;
    // The height a row is expected to take at a width, before it was built.
    using Estimate = std::function<int(int row, int width)>;

    explicit LazyRows(QWidget* parent = nullptr);
    ~LazyRows() override;

    // New rows: the built ones go, the heights are estimated again.
    void setRows(int count, Build build, Estimate estimate);
    // Builds the rows again (new texts or colours): those in view at once, the others as they
    // come near; the focus stays on the same control of its row.
    void rebuildRows();
    // The gap between two rows.
    void setSpacing(int spacing);

    int rowCount() const { return m_count; }
    // The widget of the row while it is built, else null.
    QWidget* rowWidget(int row) const;
    // The built rows, in row order.
    QList<int> builtRows() const;
    // The row the widget belongs to (the row's widget or a widget inside it); -1 otherwise.
    int rowOf(const QWidget* widget) const;
    // Builds the row (when it is not) and scrolls the page so that it shows.
    QWidget* showRow(int row);
    // A built row changed inside (its height, or controls replaced): measured and put in the
    // Tab order again at once.
    void rowChanged(int row);
    // The top of a row, and the height of all rows, as laid out now.
    int rowTop(int row);
    int rowsHeight();
    // True while no row near the view waits to be built.
    bool isSettled();

    // The work done so far: rows built, and rows whose height the screen estimated.
    struct Work {
        quint64 built = 0;
        quint64 estimated = 0;
    };
    const Work& work() const { return m_work; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool focusNextPrevChild(bool next) override;

private:
    class Entry;
    friend class Entry;

    // The rows from `top` to `bottom` (own coordinates), first and last; empty when none.
    std::pair<int, int> rowsBetween(int top, int bottom);
    // The first row whose top is past `y` (or at it, when `orAt`); m_count when none is.
    int firstRowBelow(int y, bool orAt) const;
    // What the page's view shows of the column now, in own coordinates.
    std::pair<int, int> seen() const;
    void watchScrollArea();
    void useWidth(int width);
    // The height of a row not measured yet: the mean of the estimates of a sample of rows.
    int estimateAtWidth(int width);
    // Forgets the measured heights; every row counts as estimated.
    void clearHeights();
    int heightOf(int row) const;
    // The row's measured height; true when its height changed.
    bool setHeight(int row, int height);
    int topOf(int row) const;
    void updateTotal();
    QWidget* build(int row);
    void drop(int row);
    int measure(const QWidget* widget) const;
    // Measures the built row; true when its height changed.
    bool remeasure(int row);
    void place();
    // Builds what is in view, places the rows, keeps the view on its anchor, plans the rest.
    void arrange();
    void buildSlice();
    // The rows near the view that are not built yet, nearest first.
    std::vector<int> missingNearby();
    void keepAnchor();
    void takeAnchor();
    void applyAnchor();
    void chain(int row);
    static bool isTabStop(const QWidget* widget, const QWidget* row);
    static QList<QWidget*> tabStops(QWidget* row);
    QWidget* lastStopAbove(int row) const;
    // From an entry: the first control of the first row, or the last control of the last row.
    bool enterFrom(bool top);
    // Tab or Shift+Tab from a row's part that is not among its controls (the row itself).
    bool moveFromRow(int row, bool next);
    // A press of the mouse on the widget, or a key on it, when it belongs to a row.
    void focusClicked(QWidget* widget);
    void bringIntoView(QWidget* widget);
    void scrollBy(int pixels);
    // Scrolls the view to begin `offset` below the row's top, and keeps it there.
    void holdInView(int row, int offset);

    int m_count = 0;
    Build m_build;
    Estimate m_estimate;
    int m_spacing = 0;
    int m_width = -1;
    // The height of every row not measured at this width, and the measured ones.
    int m_estimated = 0;
    QHash<int, int> m_measured;
    // Over the rows: the sums of their measured heights less the estimated one (a Fenwick tree,
    // m_count + 1 entries), for a row's top in the logarithm of their number.
    std::vector<int> m_deltas;
    int m_total = 0;
    bool m_totalStale = false;
    std::map<int, QWidget*> m_built;
    QHash<const QWidget*, int> m_rowOf;
    Entry* m_head = nullptr;
    Entry* m_tail = nullptr;
    QPointer<QAbstractScrollArea> m_area;
    QPointer<QScrollBar> m_bar;
    QTimer m_slice;
    // The row at the top of the view and how far below its top the view begins.
    struct Anchor {
        int row = 0;
        int offset = 0;
    };
    std::optional<Anchor> m_anchor;
    int m_focusRow = -1;
    bool m_arranging = false;
    bool m_arrangeAgain = false;
    bool m_scrolling = false;
    Work m_work;
};
