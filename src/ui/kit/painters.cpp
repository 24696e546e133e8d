#include "ui/kit/painters.h"

#include "ui/kit/material_icon.h"
#include "ui/theme/app_theme.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QWidget>

#include <algorithm>

namespace kit {

void paintGlyph(QPainter& painter, const QRectF& box, const QString& iconName, double pixelSize,
                const QColor& color) {
    QFont font(material_icon::fontFamily());
    font.setPixelSize(std::max(1, int(pixelSize)));
    painter.save();
    painter.setFont(font);
    painter.setPen(color);
    painter.drawText(box, Qt::AlignCenter, material_icon::glyphName(iconName));
    painter.restore();
}

void paintSoftShadow(QPainter& painter, const QRectF& box, double radius, const QColor& color,
                     double dy, double blur) {
    const int steps = std::max(2, int(blur));
    QColor layer = color;
    layer.setAlphaF(float(color.alphaF() / steps));
    painter.save();
    painter.setPen(Qt::NoPen);
    painter.setBrush(layer);
    for (int i = 0; i < steps; ++i) {
        const double grow = blur / 2.0 * double(i + 1) / steps;
        QPainterPath path;
        path.addRoundedRect(box.translated(0, dy).adjusted(-grow, -grow, grow, grow), radius + grow,
                            radius + grow);
        painter.drawPath(path);
    }
    painter.restore();
}

void paintDropShadow(QPainter& painter, const QRectF& band, bool dark) {
    QLinearGradient gradient(band.topLeft(), band.bottomLeft());
    gradient.setColorAt(0, AppTheme::shadow(dark ? 70 : 22));
    gradient.setColorAt(1, AppTheme::shadow(0));
    painter.fillRect(band, gradient);
}

void paintFocusRing(QPainter& painter, const QRectF& box, double radius, const AppTheme& theme) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(theme.focusRing(), 2));
    painter.drawRoundedRect(box.adjusted(1, 1, -1, -1), std::max(0.0, radius - 1),
                            std::max(0.0, radius - 1));
    painter.restore();
}

bool showsFocusRing(const QWidget* widget) {
    // Tiles and cards take focus by Tab only, so a ring never follows a click.
    return widget->hasFocus();
}

} // namespace kit
