#pragma once

#include <QLayout>
#include <QList>

// Lays its items out in rows of equal tiles: as many columns as tiles of at most the maximum
// width allow, with the spacing between tiles in both directions, every tile exactly the tile
// height.
class TileGridLayout : public QLayout {
public:
    TileGridLayout(int maxTileWidth, int tileHeight, int spacing = 8, QWidget* parent = nullptr);
    ~TileGridLayout() override;

    int maxTileWidth() const { return m_maxTileWidth; }
    int tileHeight() const { return m_tileHeight; }
    // The fewest columns whose tiles are at most the maximum width, for a content width.
    int columnsForWidth(int width) const;

    void addItem(QLayoutItem* item) override;
    int count() const override { return int(m_items.size()); }
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    Qt::Orientations expandingDirections() const override { return Qt::Horizontal; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    void setGeometry(const QRect& rect) override;

private:
    int rowsFor(int columns) const;

    QList<QLayoutItem*> m_items;
    int m_maxTileWidth;
    int m_tileHeight;
    int m_spacing;
};
