#pragma once

#include <QWidget>

class QHBoxLayout;

// Keeps its child inside a centred column of at most 1200 pixels: pads it left and right by
// (available width - 1200) / 2 when its own width is more than 1200, never top or bottom.
class PageMaxWidth : public QWidget {
    Q_OBJECT
public:
    static constexpr int maxWidth = 1200;

    // Takes ownership of the child.
    explicit PageMaxWidth(QWidget* child, QWidget* parent = nullptr);

    QWidget* child() const { return m_child; }
    // The padding on each side for an available width.
    static int sidePaddingFor(int availableWidth);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QWidget* m_child;
    QHBoxLayout* m_layout;
};
