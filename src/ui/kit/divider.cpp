/*
 * Paints a one-pixel line from the settings the widget holds: each setter stores its value and
 * schedules a repaint, and painting asks for the colour at that moment. Nothing taken from the
 * theme is kept, so a palette change needs only another repaint.
 */
#include "ui/kit/divider.h"

#include "ui/theme/app_theme.h"

#include <QEvent>
#include <QLinearGradient>
#include <QPainter>

Divider::Divider(QWidget* parent, Qt::Orientation orientation)
    : QWidget(parent), m_orientation(orientation) {
    if (orientation == Qt::Horizontal) {
        setFixedHeight(1);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    } else {
        setFixedWidth(1);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    }
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void Divider::setStrength(double strength) {
    m_strength = strength;
    update();
}

void Divider::setTone(const QColor& tone) {
    m_tone = tone;
    update();
}

void Divider::setFading(bool fading) {
    m_fading = fading;
    update();
}

QColor Divider::lineColor() const {
    const QColor base = m_tone.isValid() ? m_tone : AppTheme::of(this).divider;
    // The strength multiplies the opacity the colour already has: a base at 0.5 with a strength of
    // 0.4 gives 0.2.
    return AppTheme::withOpacity(base, base.alphaF() * m_strength);
}

QSize Divider::sizeHint() const {
    // The length is 0 because the expanding size policy lets the layout stretch the line.
    return m_orientation == Qt::Horizontal ? QSize(0, 1) : QSize(1, 0);
}

void Divider::paintEvent(QPaintEvent*) {
    const QColor line = lineColor();
    QPainter painter(this);
    if (!m_fading) {
        painter.fillRect(rect(), line);
        return;
    }
    const bool across = m_orientation == Qt::Horizontal;
    // The gradient runs along the line only: at a width of 200 it ends at (200, 0), with the full
    // colour at x = 100.
    QLinearGradient gradient(0, 0, across ? width() : 0, across ? 0 : height());
    gradient.setColorAt(0, AppTheme::withOpacity(line, 0));
    gradient.setColorAt(0.5, line);
    gradient.setColorAt(1, AppTheme::withOpacity(line, 0));
    painter.fillRect(rect(), gradient);
}

void Divider::changeEvent(QEvent* event) {
    if (event->type() == QEvent::PaletteChange) {
        update();
    }
    QWidget::changeEvent(event);
}
