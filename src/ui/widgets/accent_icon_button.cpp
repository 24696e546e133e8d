/*
 * Draws a rounded, tinted square button with a glyph, a soft shadow and an optional round badge at
 * its top right corner. The icon, colour and badge setters store their value and ask for a
 * repaint; paintEvent() then builds the whole picture from these fields, the theme and the hover
 * and press state. The constructor fixes the widget's size from the compact flag, with room around
 * the square.
 */
#include "ui/widgets/accent_icon_button.h"

#include "ui/kit/material_icon.h"
#include "ui/kit/painters.h"
#include "ui/kit/plain_text.h"
#include "ui/theme/app_theme.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace {
// Room around the square for its shadow (offset 3 down, blur 9).
constexpr int shadowRoomTop = 2;
constexpr int shadowRoomBottom = 6;
constexpr double radius = 14;

} // namespace

AccentIconButton::AccentIconButton(QString iconName, QColor color, QString tooltip, bool compact,
                                   QWidget* parent)
    : TapButton(parent), m_iconName(std::move(iconName)), m_color(std::move(color)),
      m_compact(compact) {
    setObjectName(QStringLiteral("accentIconButton"));
    setTooltipText(tooltip);
    setFixedSize(sizeHint());
}

QSize AccentIconButton::sizeHint() const {
    // paintEvent() works out the same margin to place the square, so the two must change together
    // or the square sits off centre.
    const int margin = m_compact ? 1 : 2;
    return {squareSize() + 2 * margin, squareSize() + shadowRoomTop + shadowRoomBottom};
}

void AccentIconButton::setIconName(const QString& iconName) {
    m_iconName = iconName;
    update();
}

void AccentIconButton::setAccentColor(const QColor& color) {
    m_color = color;
    update();
}

void AccentIconButton::setTooltipText(const QString& tooltip) {
    kit::setToolTip(this, tooltip);
    // The button shows only a glyph, so the tooltip also serves as its name for screen readers.
    setAccessibleName(tooltip);
}

void AccentIconButton::setBadgeIcon(const QString& iconName) {
    m_badgeIcon = iconName;
    update();
}

void AccentIconButton::paintEvent(QPaintEvent*) {
    const AppTheme& theme = AppTheme::of(this);
    const bool d = theme.isDark;
    const int margin = m_compact ? 1 : 2;
    const double s = squareSize();
    const QRectF square(margin, shadowRoomTop, s, s);

    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);

    // Shadow: a few widening layers, offset downwards.
    const double shadowAlpha = d ? 0.22 : 0.14;
    // The layers overlap, so their alphas build up towards the square. In the light theme the
    // widest gets 0.14 / 4 / 4 * 2 = 0.0175 and the narrowest 0.07.
    for (int layer = 4; layer >= 1; --layer) {
        QPainterPath path;
        const double grow = layer * 1.1;
        path.addRoundedRect(square.translated(0, 3).adjusted(-grow, -grow, grow, grow),
                            radius + grow, radius + grow);
        painter.fillPath(path, AppTheme::withOpacity(m_color, shadowAlpha / 4.0 / layer * 2));
    }

    QPainterPath body;
    body.addRoundedRect(square, radius, radius);
    QLinearGradient fill(square.topLeft(), square.bottomRight());
    fill.setColorAt(0, AppTheme::withOpacity(m_color, d ? 0.34 : 0.18));
    fill.setColorAt(1, AppTheme::withOpacity(m_color, d ? 0.16 : 0.07));
    // The surface colour goes under the translucent gradient; without it the shadow layers would
    // show through the button's face.
    painter.fillPath(body, theme.surface);
    painter.fillPath(body, fill);
    if (isHovered() || isDown()) {
        painter.fillPath(body, AppTheme::withOpacity(m_color, isDown() ? 0.16 : 0.08));
    }
    const double border = 1.4;
    painter.setPen(QPen(AppTheme::withOpacity(m_color, d ? 0.58 : 0.42), border));
    // Inset and radius both give way by half the pen's width, so the stroke's outer edge follows
    // the body's outline.
    painter.drawRoundedRect(square.adjusted(border / 2, border / 2, -border / 2, -border / 2),
                            radius - border / 2, radius - border / 2);

    const QColor iconColor = d ? AppTheme::tint(m_color, 0.65) : m_color;
    kit::paintGlyph(painter, square, m_iconName, m_compact ? 18 : 19, iconColor);

    if (!m_badgeIcon.isEmpty()) {
        // The badge reaches 2 px beyond the square's top and right edges; with shadowRoomTop at 2
        // its upper edge lands at y = 0.
        const QRectF badge(square.right() - 14 + 2, square.top() - 2, 14, 14);
        painter.setBrush(theme.surface);
        painter.setPen(QPen(AppTheme::withOpacity(m_color, 0.70), 1));
        painter.drawEllipse(badge.adjusted(0.5, 0.5, -0.5, -0.5));
        kit::paintGlyph(painter, badge, m_badgeIcon, 10, m_color);
    }
    // Drawn last, so that neither the body nor the badge covers the focus mark.
    paintFocus(painter, square, radius);
}
