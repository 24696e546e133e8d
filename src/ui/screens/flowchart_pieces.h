#pragma once

#include <QWidget>

class QVariantAnimation;

// A piece of the flowchart list: the entrance of its cards.
namespace flowchart_pieces {

// Lets the widget under it appear: after `delayMs` it paints the page colour over its parent
// and fades that cover out over `durationMs` (ease-out), then removes itself. Clicks pass
// through. When the wait ends on a parent that was taken off the page, nothing starts.
class FadeInCover : public QWidget {
    Q_OBJECT
public:
    FadeInCover(QWidget* parent, int delayMs, int durationMs = 260);

    // 1 while fully covered, 0 once the parent shows fully.
    double coverOpacity() const { return m_cover; }

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void start();

    int m_durationMs;
    double m_cover = 1.0;
    QVariantAnimation* m_animation = nullptr;
};

} // namespace flowchart_pieces
