#pragma once

#include <QScrollArea>

// The scroll area of a page, a list or a strip: no frame, no fill of its own (the page's
// background shows through it and its viewport), the widget it holds resized to its width, never
// scrolled sideways. A strip that scrolls sideways (chips) turns the policies and the resizing
// after construction.
class TransparentScrollArea : public QScrollArea {
    Q_OBJECT
public:
    explicit TransparentScrollArea(QWidget* parent = nullptr);
};
