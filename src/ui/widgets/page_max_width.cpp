/*
 * Recomputes the side margins of a one-child layout on each resize, so the child stays centred.
 */
#include "ui/widgets/page_max_width.h"

#include <QHBoxLayout>

PageMaxWidth::PageMaxWidth(QWidget* child, QWidget* parent) : QWidget(parent), m_child(child) {
    setObjectName(QStringLiteral("pageMaxWidth"));
    m_layout = new QHBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    if (m_child) {
        m_layout->addWidget(m_child);
    }
}

int PageMaxWidth::sidePaddingFor(int availableWidth) {
    // A width of 1500 gives 150 on each side; 1200 or less gives 0. An odd pixel stays with the
    // child.
    return availableWidth > maxWidth ? (availableWidth - maxWidth) / 2 : 0;
}

void PageMaxWidth::resizeEvent(QResizeEvent* event) {
    const int pad = sidePaddingFor(width());
    m_layout->setContentsMargins(pad, 0, pad, 0);
    QWidget::resizeEvent(event);
}
