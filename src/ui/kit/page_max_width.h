#pragma once

#include <QWidget>

class QHBoxLayout;

// Keeps its child inside a centred column of at most `columnWidth` pixels (1200 by default,
// the page column of the app bar, the home screen and the list screens; narrower for single
// items such as a calculator): pads it left and right by (available width - column) / 2 when it
// is wider than the column, never top or bottom.
class PageMaxWidth : public QWidget {
    Q_OBJECT
public:
    static constexpr int maxWidth = 1200;

    // Takes ownership of the child.
    explicit PageMaxWidth(QWidget* child, QWidget* parent = nullptr, int columnWidth = maxWidth);

    QWidget* child() const { return m_child; }
    int columnWidth() const { return m_columnWidth; }

    // The padding on each side for an available width.
    static int sidePaddingFor(int availableWidth, int columnWidth = maxWidth);

    // The child's minimum: the padding of a wide window is given up as the window narrows, so
    // it never holds the window wide.
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QWidget* m_child;
    QHBoxLayout* m_layout;
    int m_columnWidth;
};
