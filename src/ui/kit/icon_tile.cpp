/*
 * Draws an icon on a tinted shape, through a free function that takes the caller's painter and a
 * widget that passes it the stored icon, accent and look. The widget reads the theme's dark flag
 * at each paint, so a palette change needs only a repaint. Its constructor and its paint must
 * reserve the same margin for the badge.
 */
#include "ui/kit/icon_tile.h"

#include "ui/kit/painters.h"
#include "ui/theme/app_theme.h"

#include <QEvent>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

void paintIconTile(QPainter& painter, const QRectF& box, const QString& iconName,
                   const QColor& accent, const IconTileLook& look, bool dark) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const double tint = dark ? look.darkTint : look.lightTint;
    QPainterPath path;
    if (look.circle) {
        path.addEllipse(box);
    } else {
        // Inset by half the 1-wide pen, so a border centred on the path stays inside the box.
        path.addRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), look.radius, look.radius);
    }
    if (look.gradient) {
        QLinearGradient fill(box.topLeft(), box.bottomRight());
        fill.setColorAt(0, AppTheme::withOpacity(accent, tint));
        // The tint fades to two fifths: 0.12 ends at 0.048.
        fill.setColorAt(1, AppTheme::withOpacity(accent, tint * 0.4));
        painter.fillPath(path, fill);
    } else {
        painter.fillPath(path, AppTheme::withOpacity(accent, tint));
    }
    if (look.border) {
        painter.setPen(QPen(AppTheme::withOpacity(accent, 0.36), 1));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(path);
    }
    kit::paintGlyph(painter, box, iconName, look.iconSize, accent);
    if (!look.badgeIcon.isEmpty()) {
        const double badge = 13;
        // Overhangs by 3 above and to the right: a box at (0, 3) with side 40 puts it at x 30 to
        // 43, y 0 to 13.
        kit::paintGlyph(painter, QRectF(box.right() + 3 - badge, box.top() - 3, badge, badge),
                        look.badgeIcon, badge, accent);
    }
    painter.restore();
}

IconTile::IconTile(QString iconName, QColor accent, IconTileLook look, QWidget* parent)
    : QWidget(parent), m_iconName(std::move(iconName)), m_accent(std::move(accent)),
      m_look(std::move(look)) {
    setObjectName(QStringLiteral("iconTile"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // Room for the badge's overhang, taken twice in height to keep the tile vertically centred:
    // side 40 gives 43 by 46.
    const int extra = m_look.badgeIcon.isEmpty() ? 0 : 3;
    setFixedSize(m_look.side + extra, m_look.side + 2 * extra);
}

void IconTile::setIcon(const QString& iconName, const QColor& accent) {
    m_iconName = iconName;
    m_accent = accent;
    update();
}

void IconTile::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const int extra = m_look.badgeIcon.isEmpty() ? 0 : 3;
    paintIconTile(painter, QRectF(0, extra, m_look.side, m_look.side), m_iconName, m_accent, m_look,
                  AppTheme::of(this).isDark);
}

void IconTile::changeEvent(QEvent* event) {
    if (event->type() == QEvent::PaletteChange) {
        update();
    }
    QWidget::changeEvent(event);
}
