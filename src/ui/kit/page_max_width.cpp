/*
 * Centres a child by turning the width beyond the column into equal side margins of the layout,
 * worked out again at each resize.
 */
#include "ui/kit/page_max_width.h"

#include <QHBoxLayout>

PageMaxWidth::PageMaxWidth(QWidget* child, QWidget* parent, int columnWidth)
    : QWidget(parent), m_child(child), m_columnWidth(columnWidth) {
    setObjectName(QStringLiteral("pageMaxWidth"));
    m_layout = new QHBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    if (m_child) {
        m_layout->addWidget(m_child);
    }
}

int PageMaxWidth::sidePaddingFor(int availableWidth, int columnWidth) {
    // 1600 for a column of 1200 gives 200 a side; an odd pixel is dropped, so 1201 gives 0.
    return availableWidth > columnWidth ? (availableWidth - columnWidth) / 2 : 0;
}

QSize PageMaxWidth::minimumSizeHint() const {
    const QMargins pad = m_layout->contentsMargins();
    // The layout counts its margins in the minimum: with 200 a side, 400 comes off again.
    return QWidget::minimumSizeHint() - QSize(pad.left() + pad.right(), 0);
}

void PageMaxWidth::resizeEvent(QResizeEvent* event) {
    const int pad = sidePaddingFor(width(), m_columnWidth);
    m_layout->setContentsMargins(pad, 0, pad, 0);
    QWidget::resizeEvent(event);
}
