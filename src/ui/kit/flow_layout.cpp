/*
 * Wraps items into rows, with one routine serving both measuring and placing, so the height
 * reported for a width matches the rows later laid out at that width. That routine first sorts the
 * items into rows, then walks the rows from top to bottom to find positions. Items that report
 * themselves empty, such as hidden widgets, take neither room nor a gap.
 */
#include "ui/kit/flow_layout.h"

#include <QWidget>

#include <algorithm>

// A negative row spacing means the gap between items is used between rows too.
FlowLayout::FlowLayout(QWidget* parent, int spacing, Qt::Alignment rows, int rowSpacing)
    : QLayout(parent), m_gap(spacing), m_rowGap(rowSpacing < 0 ? spacing : rowSpacing),
      m_rows(rows) {
    setContentsMargins(0, 0, 0, 0);
}

FlowLayout::~FlowLayout() {
    // The layout owns its items, and takeAt() gives null once none is left, which ends the loop.
    while (QLayoutItem* item = takeAt(0)) {
        delete item;
    }
}

void FlowLayout::addItem(QLayoutItem* item) {
    m_items.append(item);
}

int FlowLayout::count() const {
    return int(m_items.size());
}

QLayoutItem* FlowLayout::itemAt(int index) const {
    // An index out of range gives null, which is how Qt's walks over a layout find the end.
    return m_items.value(index);
}

QLayoutItem* FlowLayout::takeAt(int index) {
    return index >= 0 && index < m_items.size() ? m_items.takeAt(index) : nullptr;
}

Qt::Orientations FlowLayout::expandingDirections() const {
    return {};
}

bool FlowLayout::hasHeightForWidth() const {
    return true;
}

int FlowLayout::heightForWidth(int width) const {
    return arrange(QRect(0, 0, width, 0), false);
}

QSize FlowLayout::sizeHint() const {
    return minimumSize();
}

// Room for the largest single item, not for a row, since the rows can wrap down to one item each:
// items with minimums of 80x20 and 50x30 give 80x30 plus the margins.
QSize FlowLayout::minimumSize() const {
    QSize size;
    for (const QLayoutItem* item : m_items) {
        if (!item->isEmpty()) {
            size = size.expandedTo(item->minimumSize());
        }
    }
    const QMargins margins = contentsMargins();
    return size + QSize(margins.left() + margins.right(), margins.top() + margins.bottom());
}

void FlowLayout::setGeometry(const QRect& rect) {
    QLayout::setGeometry(rect);
    arrange(rect, true);
}

int FlowLayout::arrange(const QRect& rect, bool place) const {
    const QMargins margins = contentsMargins();
    const QRect area = rect.marginsRemoved(margins);
    // Stays at least 1 when the margins use up the whole width.
    const int available = std::max(1, area.width());
    struct Placed {
        QLayoutItem* item;
        QSize size;
    };
    QList<QList<Placed>> rows(1);
    int rowWidth = 0;
    for (QLayoutItem* item : m_items) {
        if (item->isEmpty()) {
            continue;
        }
        QSize size = item->sizeHint();
        // The width is capped first because the height asked for next depends on it.
        size.setWidth(std::min(size.width(), available));
        if (item->hasHeightForWidth()) {
            size.setHeight(item->heightForWidth(size.width()));
        }
        // With 100 available and a gap of 10, items 40, 40 and 30 wide fill 40, then 90; the third
        // would reach 130, so it starts a new row. The first item of a row never wraps, so a
        // full-width one leaves no empty row before it.
        if (!rows.last().isEmpty() && rowWidth + m_gap + size.width() > available) {
            rows.append(QList<Placed>{});
            rowWidth = 0;
        }
        rowWidth += (rows.last().isEmpty() ? 0 : m_gap) + size.width();
        rows.last().append({item, size});
    }
    int y = area.y();
    bool first = true;
    for (const QList<Placed>& row : rows) {
        // The starting row stays empty when no item is shown; the height is then just the margins.
        if (row.isEmpty()) {
            continue;
        }
        if (!first) {
            y += m_rowGap;
        }
        first = false;
        int width = 0;
        int height = 0;
        for (const Placed& placed : row) {
            width += (width > 0 ? m_gap : 0) + placed.size.width();
            height = std::max(height, placed.size.height());
        }
        int x = area.x();
        if (m_rows & Qt::AlignHCenter) {
            // A row 90 wide in 100 starts 5 further right.
            x += std::max(0, (available - width) / 2);
        }
        for (const Placed& placed : row) {
            if (place) {
                int top = y;
                if (m_rows & Qt::AlignBottom) {
                    top = y + height - placed.size.height();
                } else if (m_rows & Qt::AlignVCenter) {
                    top = y + (height - placed.size.height()) / 2;
                }
                placed.item->setGeometry(QRect(QPoint(x, top), placed.size));
            }
            x += placed.size.width() + m_gap;
        }
        y += height;
    }
    // The walk began below the top margin, so both margins are added back: rows of 20 and 30 with
    // a row gap of 8 give 58 plus the margins.
    return y - area.y() + margins.top() + margins.bottom();
}
