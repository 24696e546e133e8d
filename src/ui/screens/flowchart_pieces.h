#pragma once

#include <QColor>
#include <QString>
#include <QWidget>

class QVariantAnimation;

// Small pieces the flowchart list and the flowchart page share.
namespace flowchart_pieces {

// A rounded pill with a short text in an accent colour on a faint tint of it.
class CategoryPill : public QWidget {
    Q_OBJECT
public:
    CategoryPill(QString text, QColor accent, QWidget* parent = nullptr);

    QString text() const { return m_text; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QFont pillFont() const;

    QString m_text;
    QColor m_accent;
};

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
