/*
 * Paints a placeholder bar over a clamped share of its width, with the theme looked up at each
 * paint, so a palette change needs only a repaint.
 */
#include "ui/kit/skeleton_row.h"

#include "ui/theme/app_theme.h"

#include <QEvent>
#include <QPainter>

#include <algorithm>

SkeletonRow::SkeletonRow(double share, QWidget* parent)
    : QWidget(parent), m_share(std::clamp(share, 0.0, 1.0)) {
    setFixedHeight(12);
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    setFocusPolicy(Qt::NoFocus);
}

void SkeletonRow::paintEvent(QPaintEvent*) {
    const AppTheme& theme = AppTheme::of(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(AppTheme::withOpacity(theme.onSurface, theme.isDark ? 0.12 : 0.08));
    // A share of 0.6 in a width of 200 gives a bar of 120; the radius is half the height.
    painter.drawRoundedRect(QRectF(0, 0, width() * m_share, height()), 6, 6);
}

void SkeletonRow::changeEvent(QEvent* event) {
    if (event->type() == QEvent::PaletteChange) {
        update();
    }
    QWidget::changeEvent(event);
}
