/*
 * Paints the switch from the button's own checked state, read anew at each paint, so no second
 * copy of it has to be kept in step. The setters change only the colour or the fixed size and then
 * ask for a repaint.
 */
#include "ui/kit/toggle_switch.h"

#include "ui/theme/app_theme.h"

#include <QPainter>

ToggleSwitch::ToggleSwitch(bool on, QWidget* parent) : TapButton(parent) {
    setCheckable(true);
    setChecked(on);
    setFixedSize(52, 32);
}

void ToggleSwitch::setOnColor(QColor color) {
    m_onColor = std::move(color);
    update();
}

void ToggleSwitch::setCompact(bool compact) {
    if (compact) {
        setFixedSize(36, 22);
    } else {
        setFixedSize(52, 32);
    }
    update();
}

void ToggleSwitch::paintEvent(QPaintEvent*) {
    const AppTheme& theme = AppTheme::of(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Drawn on the 52 x 32 grid of the regular switch, scaled to the size it has.
    painter.scale(width() / 52.0, height() / 32.0);
    // The inset leaves a track of 50 x 30, so r is 15 and both ends are half circles.
    const QRectF track = QRectF(0, 0, 52, 32).adjusted(1, 1, -1, -1);
    const double r = track.height() / 2;
    if (isChecked()) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(m_onColor.value_or(theme.primary));
        painter.drawRoundedRect(track, r, r);
        const double d = 24;
        painter.setBrush(m_onColor ? theme.onAccent : theme.onPrimary);
        // The knob of 24 sits 4 from the track's end and 3 from its top and bottom.
        painter.drawEllipse(QRectF(track.right() - 4 - d, track.center().y() - d / 2, d, d));
    } else {
        painter.setPen(QPen(AppTheme::withOpacity(theme.onSurface, 0.45), 2));
        painter.setBrush(AppTheme::withOpacity(theme.onSurface, 0.06));
        // A pen 2 wide paints 1 to each side of its path: drawn 1 further in, the outline's outer
        // edge meets the track's edge.
        painter.drawRoundedRect(track.adjusted(1, 1, -1, -1), r - 1, r - 1);
        const double d = 16;
        painter.setPen(Qt::NoPen);
        painter.setBrush(AppTheme::withOpacity(theme.onSurface, 0.55));
        painter.drawEllipse(QRectF(track.left() + 8, track.center().y() - d / 2, d, d));
    }
    // The painter is still scaled, so the ring is given in grid units too.
    paintFocus(painter, QRectF(0, 0, 52, 32), r);
}
