/*
 * Paints a band filled with a diagonal gradient, asking the colour function for the current
 * theme's colours at every paint, so a palette change needs only a repaint.
 */
#include "ui/kit/gradient_header.h"

#include "ui/theme/app_theme.h"

#include <QEvent>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

GradientHeader::GradientHeader(ColorsFor colorsFor, double cornerRadius, QWidget* parent)
    : QWidget(parent), m_colorsFor(std::move(colorsFor)), m_radius(cornerRadius) {}

GradientHeader::Colors GradientHeader::colors() const {
    // Without a function both colours are default, invalid QColors.
    return m_colorsFor ? m_colorsFor(AppTheme::of(this)) : Colors{};
}

void GradientHeader::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect());
    // Held to half of each side so the lower curves cannot overlap: radius 24 in a 100 by 30 box
    // becomes 15.
    const double r = std::min({m_radius, box.width() / 2, box.height() / 2});
    QPainterPath path;
    path.moveTo(box.topLeft());
    path.lineTo(box.topRight());
    path.lineTo(box.right(), box.bottom() - r);
    // The corner is only the control point: the curve bends towards it without reaching it.
    path.quadTo(box.bottomRight(), QPointF(box.right() - r, box.bottom()));
    path.lineTo(box.left() + r, box.bottom());
    path.quadTo(box.bottomLeft(), QPointF(box.left(), box.bottom() - r));
    path.closeSubpath();
    const Colors shown = colors();
    QLinearGradient gradient(box.topLeft(), box.bottomRight());
    gradient.setColorAt(0, shown.top);
    gradient.setColorAt(1, shown.bottom);
    painter.fillPath(path, gradient);
}

void GradientHeader::changeEvent(QEvent* event) {
    if (event->type() == QEvent::PaletteChange) {
        update();
    }
    QWidget::changeEvent(event);
}
