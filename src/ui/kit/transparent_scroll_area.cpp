#include "ui/kit/transparent_scroll_area.h"

TransparentScrollArea::TransparentScrollArea(QWidget* parent) : QScrollArea(parent) {
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Named by its class: a scroll area inside the page keeps its own look.
    setStyleSheet(QStringLiteral("TransparentScrollArea { background: transparent; }"));
    viewport()->setAutoFillBackground(false);
}
