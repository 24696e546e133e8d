#pragma once

#include <QLayout>
#include <QList>

// Lays its items out in rows at their preferred sizes, wrapping onto further rows, with a gap
// between items and a gap between rows (the same unless given). Rows start at the left, or are
// centred (Qt::AlignHCenter); items stand at the top of their row, in its middle
// (Qt::AlignVCenter) or at its foot (Qt::AlignBottom).
// The layout's contents margins are kept free. An item wider than a whole row gets the row's
// width (and the height it needs at that width). Its height follows its width.
class FlowLayout : public QLayout {
public:
    FlowLayout(QWidget* parent, int spacing, Qt::Alignment rows = Qt::AlignLeft,
               int rowSpacing = -1);
    ~FlowLayout() override;

    // Qt::AlignLeft or Qt::AlignHCenter, with Qt::AlignVCenter or Qt::AlignBottom.
    Qt::Alignment rowAlignment() const { return m_rows; }

    void addItem(QLayoutItem* item) override;
    int count() const override;
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;
    Qt::Orientations expandingDirections() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    void setGeometry(const QRect& rect) override;

private:
    // Places the items in the rectangle (or only measures) and gives the height used, margins
    // included.
    int arrange(const QRect& rect, bool place) const;

    QList<QLayoutItem*> m_items;
    int m_gap;
    int m_rowGap;
    Qt::Alignment m_rows;
};
