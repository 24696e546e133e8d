/*
 * Derives the column count from the available width, and takes both the height and the tile
 * rectangles from that count, so the height reported for a width fits the rows setGeometry places.
 * Items fill the rows from left to right in the order they were added. The layout owns them until
 * takeAt hands one out, and adding or taking one invalidates it so that sizes are worked out
 * again.
 */
#include "ui/kit/tile_grid_layout.h"

#include <QWidget>

#include <algorithm>
#include <cmath>

TileGridLayout::TileGridLayout(int maxTileWidth, int tileHeight, int spacing, QWidget* parent)
    : QLayout(parent), m_maxTileWidth(std::max(1, maxTileWidth)), m_tileHeight(tileHeight),
      m_spacing(spacing) {
    setContentsMargins(0, 0, 0, 0);
}

TileGridLayout::~TileGridLayout() {
    // takeAt gives null once the list is empty, which ends the loop.
    while (QLayoutItem* item = takeAt(0)) {
        delete item;
    }
}

int TileGridLayout::columnsForWidth(int width) const {
    // The smallest count c with (width - (c - 1) * spacing) / c <= maximum width.
    const double needed = double(width + m_spacing) / double(m_maxTileWidth + m_spacing);
    // With a maximum of 200 and a spacing of 8, a width of 616 gives 624 / 208 = 3 columns of 200,
    // and 617 already needs 4. The small subtraction keeps rounding noise from adding a column to
    // an exact fit. At least 1 is returned, even for a width of zero or less, because callers
    // divide by it.
    return std::max(1, int(std::ceil(needed - 1e-9)));
}

void TileGridLayout::addItem(QLayoutItem* item) {
    m_items.append(item);
    invalidate();
}

QLayoutItem* TileGridLayout::itemAt(int index) const {
    return index >= 0 && index < int(m_items.size()) ? m_items.at(index) : nullptr;
}

QLayoutItem* TileGridLayout::takeAt(int index) {
    if (index < 0 || index >= int(m_items.size())) {
        return nullptr;
    }
    QLayoutItem* item = m_items.takeAt(index);
    invalidate();
    return item;
}

int TileGridLayout::rowsFor(int columns) const {
    // Division rounded up: 7 items in 3 columns give 9 / 3 = 3 rows, and no items give 0.
    return (int(m_items.size()) + columns - 1) / columns;
}

int TileGridLayout::heightForWidth(int width) const {
    const QMargins m = contentsMargins();
    const int rows = rowsFor(columnsForWidth(width - m.left() - m.right()));
    return m.top() + m.bottom() + (rows > 0 ? rows * m_tileHeight + (rows - 1) * m_spacing : 0);
}

QSize TileGridLayout::sizeHint() const {
    const QMargins m = contentsMargins();
    const int width = m_maxTileWidth * 3 + m_spacing * 2 + m.left() + m.right();
    return {width, heightForWidth(width)};
}

QSize TileGridLayout::minimumSize() const {
    const QMargins m = contentsMargins();
    return {m.left() + m.right(), 0};
}

void TileGridLayout::setGeometry(const QRect& rect) {
    QLayout::setGeometry(rect);
    const QRect area = rect.marginsRemoved(contentsMargins());
    const int columns = columnsForWidth(area.width());
    const double tileWidth = double(area.width() - (columns - 1) * m_spacing) / columns;
    for (int i = 0; i < int(m_items.size()); ++i) {
        const int row = i / columns;
        const int column = i % columns;
        // Both edges are rounded down from the exact position, so rounding errors don't add up
        // along a row. An area 101 wide with 3 columns and a spacing of 8 has tiles of 28.33:
        // column 1 runs from 36 to 64.
        const int left = area.left() + int(std::floor(column * (tileWidth + m_spacing)));
        const int right =
            area.left() + int(std::floor(column * (tileWidth + m_spacing) + tileWidth));
        m_items.at(i)->setGeometry(
            QRect(left, area.top() + row * (m_tileHeight + m_spacing), right - left, m_tileHeight));
    }
}
