/*
 * Paints a share of the widget's width over a full-width track. The setters store what they are
 * given and ask for a repaint; the value is checked only in paintEvent.
 */
#include "ui/kit/progress_line.h"

#include "ui/theme/app_theme.h"

#include <QEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

ProgressLine::ProgressLine(QColor color, int thickness, QWidget* parent)
    : QWidget(parent), m_color(std::move(color)) {
    setFixedHeight(thickness);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFocusPolicy(Qt::NoFocus);
}

void ProgressLine::setValue(double value) {
    m_value = value;
    update();
}

void ProgressLine::setColor(const QColor& color) {
    m_color = color;
    update();
}

void ProgressLine::setTrack(Track track) {
    m_track = track;
    update();
}

void ProgressLine::setRounded(bool rounded) {
    m_rounded = rounded;
    update();
}

void ProgressLine::paintEvent(QPaintEvent*) {
    const AppTheme& theme = AppTheme::of(this);
    QPainter painter(this);
    // Square bars skip antialiasing, so a share that ends between two pixels still gets a hard
    // edge.
    painter.setRenderHint(QPainter::Antialiasing, m_rounded);
    painter.setPen(Qt::NoPen);
    const QColor track = m_track == Track::tint ? AppTheme::withOpacity(m_color, 0.15)
                                                : AppTheme::withOpacity(theme.onSurface, 0.1);
    // NaN and both infinities count as 0, since std::clamp would hand NaN straight on to the
    // width. Otherwise 1.7 fills the line, and 0.25 of a 200-pixel line fills 50 pixels.
    const double share = std::isfinite(m_value) ? std::clamp(m_value, 0.0, 1.0) : 0.0;
    const QRectF all = QRectF(rect());
    const QRectF done(0, 0, width() * share, height());
    const double r = m_rounded ? height() / 2.0 : 0;
    painter.setBrush(track);
    painter.drawRoundedRect(all, r, r);
    if (done.width() > 0) {
        painter.setBrush(m_color);
        painter.drawRoundedRect(done, r, r);
    }
}

void ProgressLine::changeEvent(QEvent* event) {
    if (event->type() == QEvent::PaletteChange) {
        update();
    }
    QWidget::changeEvent(event);
}
