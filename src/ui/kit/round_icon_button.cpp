/*
 * Paints a round button as an optional disc or tint, then the glyph, then the focus ring on top.
 * The glyph's colour comes from iconColor(), which looks up the theme at each call while a role is
 * set, and the hover and down states come from the base button.
 */
#include "ui/kit/round_icon_button.h"

#include "ui/kit/painters.h"
#include "ui/kit/plain_text.h"
#include "ui/theme/app_theme.h"

#include <QPainter>

RoundIconButton::RoundIconButton(QString icon, const QString& tooltip, QColor iconColor,
                                 QWidget* parent)
    : TapButton(parent), m_icon(std::move(icon)), m_iconColor(std::move(iconColor)) {
    if (!tooltip.isEmpty()) {
        kit::setToolTip(this, tooltip);
        setAccessibleName(tooltip);
    }
    setCursor(Qt::PointingHandCursor);
    setFixedSize(40, 40);
}

// The invalid QColor is only a filler: while a role is set, iconColor() does not read it.
RoundIconButton::RoundIconButton(QString icon, const QString& tooltip, ThemeRole iconRole,
                                 QWidget* parent)
    : RoundIconButton(std::move(icon), tooltip, QColor(), parent) {
    m_iconRole = iconRole;
}

QColor RoundIconButton::iconColor() const {
    return m_iconRole ? AppTheme::of(this).*m_iconRole : m_iconColor;
}

void RoundIconButton::setFill(const QColor& fill) {
    m_fill = fill;
    update();
}

void RoundIconButton::setSide(int side, double glyphSize) {
    setFixedSize(side, side);
    m_glyphSize = glyphSize;
    update();
}

void RoundIconButton::setIconColor(const QColor& color) {
    m_iconColor = color;
    // A role left set would win over the new colour in iconColor().
    m_iconRole = nullptr;
    update();
}

void RoundIconButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect());
    // Hovering counts here too: a filled disc lightens the same for both, while the bare tint goes
    // from 0.1 to 0.18 when held down.
    const bool pressed = isHovered() || isDown();
    const QColor ink = iconColor();
    if (m_fill.isValid()) {
        QColor fill = m_fill;
        if (pressed) {
            fill = AppTheme::over(AppTheme::withOpacity(AppTheme::of(this).onAccent, 0.12), fill);
        }
        painter.setPen(Qt::NoPen);
        painter.setBrush(fill);
        painter.drawEllipse(box.adjusted(1, 1, -1, -1));
    } else if (pressed) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(AppTheme::withOpacity(ink, isDown() ? 0.18 : 0.1));
        painter.drawEllipse(box.adjusted(2, 2, -2, -2));
    }
    kit::paintGlyph(painter, box, m_icon, m_glyphSize, ink);
    const QRectF ring = m_fill.isValid() ? box.adjusted(1, 1, -1, -1) : box;
    paintFocus(painter, ring, ring.height() / 2);
}
