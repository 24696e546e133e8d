#include "ui/kit/lazy_rows.h"

#include "ui/kit/painters.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QScrollBar>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

// Rows near the view: within this many view heights above and below it they are built between
// frames; beyond twice as many they go.
constexpr int nearViews = 1;
constexpr int keptViews = 2;
// The work of one slice between frames.
constexpr int sliceMs = 6;
// Tab looks this many rows on for one with a control (between two there are headers, a few).
constexpr int searchedRows = 64;
// Before the column knows its width, rows are estimated at this one.
constexpr int guessedWidth = 600;
// The rows whose estimates give the height of a row not built yet.
constexpr int sampledRows = 128;

bool isModifierKey(int key) {
    switch (key) {
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_Meta:
    case Qt::Key_Super_L:
    case Qt::Key_Super_R:
    case Qt::Key_CapsLock:
    case Qt::Key_NumLock:
        return true;
    default:
        return false;
    }
}

} // namespace

// Where the Tab order enters the column and leaves it: an empty widget before the rows and one
// after them. Reached from outside, it hands the focus to the first (or last) row's control;
// reached from the rows, it hands it on to what comes next.
class LazyRows::Entry : public QWidget {
public:
    Entry(LazyRows* rows, bool top) : QWidget(rows), m_rows(rows), m_top(top) {
        setObjectName(top ? QStringLiteral("lazyRowsStart") : QStringLiteral("lazyRowsEnd"));
        setFocusPolicy(Qt::TabFocus);
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFixedSize(0, 0);
    }

    void passOn(bool next) {
        // Handing on can lead back here only through a window with nothing else to focus.
        static int depth = 0;
        if (depth > 2) {
            return;
        }
        ++depth;
        focusNextPrevChild(next);
        --depth;
    }

protected:
    void focusInEvent(QFocusEvent* event) override {
        QWidget::focusInEvent(event);
        const bool forward = event->reason() != Qt::BacktabFocusReason;
        if (forward == m_top && m_rows->enterFrom(m_top)) {
            return;
        }
        passOn(forward);
    }

private:
    LazyRows* m_rows;
    bool m_top;
};

LazyRows::LazyRows(QWidget* parent) : QWidget(parent) {
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    m_head = new Entry(this, true);
    m_tail = new Entry(this, false);
    m_slice.setSingleShot(true);
    m_slice.setInterval(0);
    connect(&m_slice, &QTimer::timeout, this, [this] { buildSlice(); });
    // Clicks and keys on the rows' controls, which the rows' widgets do not report.
    qApp->installEventFilter(this);
    // The row that holds the focus, or held it until the focus was taken away without going
    // elsewhere (the column moving into a new page): it stays built.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        if (now) {
            m_focusRow = rowOf(now);
        }
    });
}

LazyRows::~LazyRows() {
    qApp->removeEventFilter(this);
}

void LazyRows::setRows(int count, Build build, Estimate estimate) {
    for (const auto& [row, widget] : m_built) {
        Q_UNUSED(row);
        m_rowOf.remove(widget);
        widget->hide();
        widget->deleteLater();
    }
    m_built.clear();
    m_rowOf.clear();
    m_focusRow = -1;
    m_count = std::max(0, count);
    m_build = std::move(build);
    m_estimate = std::move(estimate);
    // Until the column has its width, the rows are estimated at a width they may have.
    m_width = -1;
    m_estimated = estimateAtWidth(guessedWidth);
    clearHeights();
    m_anchor.reset();
    updateTotal();
    arrange();
}

void LazyRows::rebuildRows() {
    // The focus comes back to the same control of its row.
    QWidget* focused = QApplication::focusWidget();
    // The control's place among its row's, or -2 for the row itself.
    int focusStop = -1;
    if (const int row = rowOf(focused); row >= 0) {
        focusStop =
            focused == m_built.at(row) ? -2 : int(tabStops(m_built.at(row)).indexOf(focused));
        // Taken away first, so that it does not move on while its row goes.
        focused->clearFocus();
        m_focusRow = row;
    }
    const int focusRow = m_focusRow;
    // The rows in view are built anew now; the others as they come near.
    std::vector<int> rows;
    for (const auto& [row, widget] : m_built) {
        Q_UNUSED(widget);
        rows.push_back(row);
    }
    const auto [top, bottom] = seen();
    for (const int row : rows) {
        const bool inView = rowTop(row) < bottom && rowTop(row) + heightOf(row) > top;
        drop(row);
        if (inView || row == focusRow) {
            build(row);
        }
    }
    if (focusStop == -2 && m_built.count(focusRow)) {
        m_built.at(focusRow)->setFocus(Qt::OtherFocusReason);
    } else if (focusStop >= 0 && m_built.count(focusRow)) {
        const QList<QWidget*> stops = tabStops(m_built.at(focusRow));
        if (focusStop >= 0 && focusStop < stops.size()) {
            stops.at(focusStop)->setFocus(Qt::OtherFocusReason);
        }
    }
    arrange();
}

void LazyRows::setSpacing(int spacing) {
    if (spacing != m_spacing) {
        m_spacing = spacing;
        m_totalStale = true;
        arrange();
    }
}

QWidget* LazyRows::rowWidget(int row) const {
    const auto found = m_built.find(row);
    return found == m_built.end() ? nullptr : found->second;
}

QList<int> LazyRows::builtRows() const {
    QList<int> rows;
    for (const auto& [row, widget] : m_built) {
        Q_UNUSED(widget);
        rows.append(row);
    }
    return rows;
}

int LazyRows::rowOf(const QWidget* widget) const {
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        if (w->parentWidget() == this) {
            return m_rowOf.value(w, -1);
        }
    }
    return -1;
}

QWidget* LazyRows::showRow(int row) {
    if (row < 0 || row >= m_count) {
        return nullptr;
    }
    QWidget* widget = rowWidget(row);
    if (!widget) {
        widget = build(row);
    }
    place();
    if (m_bar) {
        const auto [top, bottom] = seen();
        const int rowTopY = rowTop(row);
        const int rowBottomY = rowTopY + heightOf(row);
        if (rowTopY < top || rowBottomY - rowTopY > bottom - top) {
            holdInView(row, 0);
        } else if (rowBottomY > bottom) {
            holdInView(row, rowBottomY - rowTopY - (bottom - top));
        } else {
            takeAnchor();
        }
    }
    arrange();
    return rowWidget(row);
}

void LazyRows::holdInView(int row, int offset) {
    // The view anchored on the row: rows that come into view and are measured on the way do not
    // push it out again.
    m_anchor = Anchor{row, offset};
    applyAnchor();
}

void LazyRows::rowChanged(int row) {
    if (!m_built.count(row)) {
        return;
    }
    chain(row);
    if (remeasure(row)) {
        arrange();
    }
}

int LazyRows::rowTop(int row) {
    updateTotal();
    return topOf(std::clamp(row, 0, m_count));
}

int LazyRows::rowsHeight() {
    updateTotal();
    return m_total;
}

bool LazyRows::isSettled() {
    return !m_slice.isActive() && missingNearby().empty();
}

QSize LazyRows::sizeHint() const {
    return QSize(0, m_total);
}

QSize LazyRows::minimumSizeHint() const {
    return QSize(0, m_total);
}

bool LazyRows::event(QEvent* event) {
    if (event->type() == QEvent::LayoutRequest) {
        // A row's contents changed their size.
        bool changed = false;
        for (const auto& [row, widget] : m_built) {
            Q_UNUSED(widget);
            changed = remeasure(row) || changed;
        }
        if (changed) {
            arrange();
        }
    }
    return QWidget::event(event);
}

void LazyRows::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    arrange();
}

void LazyRows::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    arrange();
}

bool LazyRows::eventFilter(QObject* watched, QEvent* event) {
    // Every object's events pass here: only their kind is looked at before one of these.
    switch (event->type()) {
    case QEvent::Resize:
        if (m_area && watched == m_area->viewport()) {
            arrange();
        }
        break;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        if (watched->isWidgetType()) {
            focusClicked(static_cast<QWidget*>(watched));
        }
        break;
    case QEvent::KeyPress:
        if (watched->isWidgetType() && !isModifierKey(static_cast<QKeyEvent*>(event)->key())) {
            bringIntoView(static_cast<QWidget*>(watched));
        }
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

void LazyRows::focusClicked(QWidget* widget) {
    const int row = rowOf(widget);
    if (row < 0) {
        return;
    }
    QWidget* rowWidget = m_built.at(row);
    // The control under the pointer, or the row when the click is on none of its controls.
    for (QWidget* at = widget; at; at = at->parentWidget()) {
        if ((at->focusPolicy() & Qt::ClickFocus) == Qt::ClickFocus && at->isEnabled()) {
            // A field takes the focus of a click by itself.
            if (!at->hasFocus()) {
                at->setFocus(Qt::MouseFocusReason);
            }
            return;
        }
        if (isTabStop(at, rowWidget)) {
            if (!at->hasFocus()) {
                kit::focusWithoutRing(at);
            }
            return;
        }
        if (at == rowWidget) {
            if (!at->hasFocus()) {
                at->setFocus(Qt::MouseFocusReason);
            }
            return;
        }
    }
}

void LazyRows::bringIntoView(QWidget* widget) {
    const int row = rowOf(widget);
    if (row < 0 || !m_bar) {
        return;
    }
    const auto [top, bottom] = seen();
    if (bottom <= top) {
        return;
    }
    const int rowTopY = rowTop(row);
    const int rowBottomY = rowTopY + heightOf(row);
    if (rowBottomY - rowTopY <= bottom - top) {
        if (rowTopY < top || rowBottomY > bottom) {
            showRow(row);
        }
        return;
    }
    // A row taller than the view: the part the key goes to.
    const QRect box(widget->mapTo(this, QPoint(0, 0)), widget->size());
    if (box.top() < top || box.height() > bottom - top) {
        holdInView(row, box.top() - rowTopY);
    } else if (box.bottom() >= bottom) {
        holdInView(row, box.bottom() + 1 - (bottom - top) - rowTopY);
    } else {
        return;
    }
    arrange();
}

bool LazyRows::focusNextPrevChild(bool next) {
    QWidget* focused = QApplication::focusWidget();
    const int row = rowOf(focused);
    if (row < 0) {
        return QWidget::focusNextPrevChild(next);
    }
    if (focused == m_built.at(row)) {
        return moveFromRow(row, next);
    }
    // The rows up to the next one with a control are built and in the Tab order, so that the
    // focus goes there and not past rows that are not built yet.
    chain(row);
    const QList<QWidget*> stops = tabStops(m_built.at(row));
    qsizetype at = -1;
    for (qsizetype i = 0; i < stops.size(); ++i) {
        if (stops[i] == focused || stops[i]->isAncestorOf(focused)) {
            at = i;
        }
    }
    const bool leaves = at < 0 || (next ? at == stops.size() - 1 : at == 0);
    int target = -1;
    if (leaves) {
        const int step = next ? 1 : -1;
        for (int r = row + step; r >= 0 && r < m_count && std::abs(r - row) <= searchedRows;
             r += step) {
            QWidget* widget = rowWidget(r);
            if (!widget) {
                widget = build(r);
            }
            if (!tabStops(widget).isEmpty()) {
                chain(r);
                target = r;
                break;
            }
        }
    }
    const bool moved = QWidget::focusNextPrevChild(next);
    if (target >= 0) {
        showRow(target);
    } else if (moved && rowOf(QApplication::focusWidget()) == row) {
        showRow(row);
    }
    return moved;
}

bool LazyRows::moveFromRow(int row, bool next) {
    // Tab goes to the row's first control; Shift+Tab to the last control above it.
    QWidget* target = nullptr;
    int targetRow = row;
    if (next) {
        const QList<QWidget*> stops = tabStops(m_built.at(row));
        if (!stops.isEmpty()) {
            chain(row);
            target = stops.first();
        }
    }
    const int step = next ? 1 : -1;
    for (int r = row + step; !target && r >= 0 && r < m_count && std::abs(r - row) <= searchedRows;
         r += step) {
        QWidget* widget = rowWidget(r);
        if (!widget) {
            widget = build(r);
        }
        const QList<QWidget*> stops = tabStops(widget);
        if (!stops.isEmpty()) {
            chain(r);
            target = next ? stops.first() : stops.last();
            targetRow = r;
        }
    }
    const Qt::FocusReason reason = next ? Qt::TabFocusReason : Qt::BacktabFocusReason;
    if (!target) {
        // No control after (or before) it among the rows: on past the column.
        (next ? m_tail : m_head)->setFocus(reason);
        return true;
    }
    target->setFocus(reason);
    showRow(targetRow);
    return true;
}

std::pair<int, int> LazyRows::rowsBetween(int top, int bottom) {
    updateTotal();
    if (m_count == 0 || bottom <= 0 || top >= m_total) {
        return {0, -1};
    }
    // The first row ending below `top`, the last one starting above `bottom`.
    int first = firstRowBelow(std::max(0, top), false) - 1;
    int last = firstRowBelow(bottom, true) - 1;
    first = std::clamp(first, 0, m_count - 1);
    last = std::clamp(last, first, m_count - 1);
    return {first, last};
}

int LazyRows::firstRowBelow(int y, bool orAt) const {
    // The tops grow with the row: a binary search, each step a top in the logarithm of the rows.
    int low = 0;
    int high = m_count;
    while (low < high) {
        const int middle = low + (high - low) / 2;
        const int top = topOf(middle);
        if (top > y || (orAt && top == y)) {
            high = middle;
        } else {
            low = middle + 1;
        }
    }
    return low;
}

std::pair<int, int> LazyRows::seen() const {
    if (!m_area || !isVisible()) {
        return {0, 0};
    }
    QWidget* port = m_area->viewport();
    const int top = mapFrom(port, QPoint(0, 0)).y();
    return {top, top + port->height()};
}

void LazyRows::watchScrollArea() {
    QAbstractScrollArea* area = nullptr;
    for (QWidget* up = parentWidget(); up && !area; up = up->parentWidget()) {
        auto* candidate = qobject_cast<QAbstractScrollArea*>(up);
        if (candidate && candidate->viewport()->isAncestorOf(this)) {
            area = candidate;
        }
    }
    if (area == m_area) {
        return;
    }
    if (m_bar) {
        disconnect(m_bar, nullptr, this, nullptr);
    }
    m_area = area;
    m_bar = area ? area->verticalScrollBar() : nullptr;
    if (!area) {
        return;
    }
    connect(m_bar, &QScrollBar::valueChanged, this, [this] {
        if (!m_scrolling) {
            takeAnchor();
        }
        arrange();
    });
    connect(m_bar, &QScrollBar::rangeChanged, this, [this] { applyAnchor(); });
}

void LazyRows::useWidth(int width) {
    if (width <= 0 || width == m_width) {
        return;
    }
    // Heights measured at another width no longer hold; the built rows are measured again.
    m_width = width;
    m_estimated = estimateAtWidth(width);
    clearHeights();
    for (const auto& [row, widget] : m_built) {
        setHeight(row, measure(widget));
    }
}

int LazyRows::estimateAtWidth(int width) {
    if (m_count == 0 || !m_estimate) {
        return 0;
    }
    // Rows spread evenly over the list by the golden ratio's steps, which fall into no period of
    // the rows (a header every so many), or every row of a short list.
    const int samples = std::min(m_count, sampledRows);
    const double golden = (std::sqrt(5.0) - 1.0) / 2.0;
    long long sum = 0;
    for (int i = 0; i < samples; ++i) {
        double spread = double(i) * golden;
        spread -= std::floor(spread);
        const int row = samples == m_count ? i : std::min(m_count - 1, int(spread * m_count));
        sum += std::max(0, m_estimate(row, width));
    }
    m_work.estimated += quint64(samples);
    return int((sum + samples / 2) / samples);
}

void LazyRows::clearHeights() {
    m_measured.clear();
    m_deltas.assign(size_t(m_count) + 1, 0);
    m_totalStale = true;
}

int LazyRows::heightOf(int row) const {
    return m_measured.value(row, m_estimated);
}

bool LazyRows::setHeight(int row, int height) {
    const auto found = m_measured.constFind(row);
    const int before = found == m_measured.constEnd() ? m_estimated : *found;
    m_measured.insert(row, height);
    if (height == before) {
        return false;
    }
    for (int i = row + 1; i <= m_count; i += i & -i) {
        m_deltas[size_t(i)] += height - before;
    }
    m_totalStale = true;
    return true;
}

int LazyRows::topOf(int row) const {
    int delta = 0;
    for (int i = row; i > 0; i -= i & -i) {
        delta += m_deltas[size_t(i)];
    }
    return row * (m_estimated + m_spacing) + delta;
}

void LazyRows::updateTotal() {
    if (!m_totalStale) {
        return;
    }
    m_totalStale = false;
    const int total = m_count > 0 ? topOf(m_count) - m_spacing : 0;
    if (total != m_total) {
        m_total = total;
        updateGeometry();
    }
}

QWidget* LazyRows::build(int row) {
    QWidget* widget = m_build(row);
    widget->setParent(this);
    // Among the children in row order, so that a screen reader reads them so.
    const auto below = m_built.upper_bound(row);
    widget->stackUnder(below != m_built.end() ? below->second : m_tail);
    m_built[row] = widget;
    m_rowOf.insert(widget, row);
    ++m_work.built;
    widget->ensurePolished();
    const int height = measure(widget);
    setHeight(row, height);
    widget->setGeometry(0, rowTop(row), m_width > 0 ? m_width : guessedWidth, height);
    if (isVisible()) {
        widget->show();
    }
    chain(row);
    return widget;
}

void LazyRows::drop(int row) {
    const auto found = m_built.find(row);
    if (found == m_built.end()) {
        return;
    }
    QWidget* widget = found->second;
    m_built.erase(found);
    m_rowOf.remove(widget);
    // Out of the children at once; deleted once the running event is done with it.
    widget->hide();
    widget->setParent(nullptr);
    widget->deleteLater();
}

int LazyRows::measure(const QWidget* widget) const {
    const int width = m_width > 0 ? m_width : guessedWidth;
    const int height = widget->hasHeightForWidth() ? widget->heightForWidth(width) : -1;
    return std::max(height >= 0 ? height : widget->sizeHint().height(),
                    widget->minimumSizeHint().height());
}

bool LazyRows::remeasure(int row) {
    const QWidget* widget = rowWidget(row);
    if (!widget) {
        return false;
    }
    return setHeight(row, measure(widget));
}

void LazyRows::place() {
    updateTotal();
    const bool visible = isVisible();
    for (const auto& [row, widget] : m_built) {
        const QRect box(0, topOf(row), m_width > 0 ? m_width : guessedWidth, heightOf(row));
        if (widget->geometry() != box) {
            widget->setGeometry(box);
        }
        if (visible && widget->isHidden()) {
            widget->show();
        }
    }
}

void LazyRows::arrange() {
    if (m_arranging) {
        m_arrangeAgain = true;
        return;
    }
    m_arranging = true;
    watchScrollArea();
    for (int round = 0; round < 12; ++round) {
        m_arrangeAgain = false;
        useWidth(width());
        bool built = false;
        const auto [top, bottom] = seen();
        if (bottom > top) {
            const auto [first, last] = rowsBetween(top, bottom);
            for (int row = first; row <= last; ++row) {
                if (!m_built.count(row)) {
                    build(row);
                    built = true;
                }
            }
        }
        place();
        applyAnchor();
        if (!built && !m_arrangeAgain) {
            break;
        }
    }
    // Rows far from the view go, unless they hold the focus.
    const auto [top, bottom] = seen();
    const int view = std::max(1, bottom - top);
    const auto [keepFirst, keepLast] =
        bottom > top ? rowsBetween(top - keptViews * view, bottom + keptViews * view)
                     : std::pair<int, int>{0, -1};
    const int focusRow = rowOf(QApplication::focusWidget());
    std::vector<int> far;
    for (const auto& [row, widget] : m_built) {
        Q_UNUSED(widget);
        if ((row < keepFirst || row > keepLast) && row != focusRow && row != m_focusRow &&
            bottom > top) {
            far.push_back(row);
        }
    }
    for (const int row : far) {
        drop(row);
    }
    if (!m_slice.isActive() && !missingNearby().empty()) {
        m_slice.start();
    }
    m_arranging = false;
}

void LazyRows::buildSlice() {
    QElapsedTimer clock;
    clock.start();
    for (const int row : missingNearby()) {
        if (clock.elapsed() >= sliceMs) {
            break;
        }
        if (!m_built.count(row)) {
            build(row);
        }
    }
    arrange();
}

std::vector<int> LazyRows::missingNearby() {
    std::vector<int> rows;
    const auto [top, bottom] = seen();
    if (bottom <= top || m_count == 0) {
        return rows;
    }
    const int view = bottom - top;
    const auto [seenFirst, seenLast] = rowsBetween(top, bottom);
    const auto [first, last] = rowsBetween(top - nearViews * view, bottom + nearViews * view);
    // Below the view first (where reading goes on), then above it, nearest first.
    for (int row = std::max(seenLast + 1, first); row <= last; ++row) {
        if (!m_built.count(row)) {
            rows.push_back(row);
        }
    }
    for (int row = std::min(seenFirst - 1, last); row >= first; --row) {
        if (!m_built.count(row)) {
            rows.push_back(row);
        }
    }
    return rows;
}

void LazyRows::takeAnchor() {
    const auto [top, bottom] = seen();
    if (bottom <= top || top <= 0 || m_count == 0) {
        // The view begins above the rows: what they do moves nothing in view above them.
        m_anchor.reset();
        return;
    }
    updateTotal();
    // Below the last row (the footer at the top of the view), the last row still anchors it.
    const int at = top >= m_total ? m_count - 1 : rowsBetween(top, top + 1).first;
    m_anchor = Anchor{at, top - topOf(at)};
}

void LazyRows::applyAnchor() {
    if (!m_anchor || !m_bar || m_anchor->row >= m_count) {
        return;
    }
    const auto [top, bottom] = seen();
    if (bottom <= top) {
        return;
    }
    const int wanted = rowTop(m_anchor->row) + m_anchor->offset;
    if (wanted != top) {
        scrollBy(wanted - top);
    }
}

void LazyRows::scrollBy(int pixels) {
    if (!m_bar || pixels == 0) {
        return;
    }
    m_scrolling = true;
    m_bar->setValue(m_bar->value() + pixels);
    m_scrolling = false;
}

void LazyRows::chain(int row) {
    const QList<QWidget*> stops = tabStops(rowWidget(row));
    QWidget* before = lastStopAbove(row);
    for (QWidget* stop : stops) {
        QWidget::setTabOrder(before, stop);
        before = stop;
    }
}

bool LazyRows::isTabStop(const QWidget* widget, const QWidget* row) {
    return (widget->focusPolicy() & Qt::TabFocus) == Qt::TabFocus && !widget->focusProxy() &&
           widget->isEnabled() && (widget == row || widget->isVisibleTo(row)) &&
           !widget->isWindow();
}

QList<QWidget*> LazyRows::tabStops(QWidget* row) {
    QList<QWidget*> stops;
    if (!row) {
        return stops;
    }
    if (isTabStop(row, row)) {
        stops.append(row);
    }
    for (QWidget* child : row->findChildren<QWidget*>()) {
        if (isTabStop(child, row)) {
            stops.append(child);
        }
    }
    return stops;
}

QWidget* LazyRows::lastStopAbove(int row) const {
    auto it = m_built.lower_bound(row);
    while (it != m_built.begin()) {
        --it;
        const QList<QWidget*> stops = tabStops(it->second);
        if (!stops.isEmpty()) {
            return stops.last();
        }
    }
    return m_head;
}

bool LazyRows::enterFrom(bool top) {
    for (int i = 0; i < std::min(m_count, searchedRows); ++i) {
        const int row = top ? i : m_count - 1 - i;
        QWidget* widget = rowWidget(row);
        if (!widget) {
            widget = build(row);
        }
        const QList<QWidget*> stops = tabStops(widget);
        if (!stops.isEmpty()) {
            chain(row);
            stops.at(top ? 0 : stops.size() - 1)
                ->setFocus(top ? Qt::TabFocusReason : Qt::BacktabFocusReason);
            showRow(row);
            return true;
        }
    }
    return false;
}
