/*
 * Draws the logo from vector shapes, so one routine serves both the fixed-size widget and the
 * pixmaps of the application icon. The colours are static accents, not read from a widget's theme.
 */
#include "ui/widgets/cor_logo.h"

#include "ui/theme/app_theme.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

CorLogoIcon::CorLogoIcon(int size, QWidget* parent) : QWidget(parent), m_size(size) {
    setObjectName(QStringLiteral("corLogoIcon"));
    setFixedSize(size, size);
    setAttribute(Qt::WA_TranslucentBackground);
}

void CorLogoIcon::paintLogo(QPainter& painter, QPointF origin, double size) {
    // The shape is laid out on a 32-unit grid and scaled: at size 22 a unit is 0.6875 px, so the
    // corner radius of 8 units becomes 5.5 px.
    const double u = size / 32.0;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(origin);
    QPainterPath square;
    square.addRoundedRect(QRectF(0, 0, size, size), 8 * u, 8 * u);
    painter.fillPath(square, AppTheme::accent(Accent::brand));
    QPen pen(AppTheme::accent(Accent::logoTrace), 2.5 * u, Qt::SolidLine, Qt::RoundCap,
             Qt::RoundJoin);
    painter.setPen(pen);
    const QPointF trace[] = {{4 * u, 16 * u},  {9 * u, 16 * u},  {12 * u, 8 * u},
                             {18 * u, 26 * u}, {21 * u, 16 * u}, {28 * u, 16 * u}};
    painter.drawPolyline(trace, 6);
    painter.restore();
}

QIcon CorLogoIcon::applicationIcon() {
    QIcon icon;
    for (const int side : {16, 24, 32, 48, 64, 128, 256}) {
        QPixmap pixmap(side, side);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        paintLogo(painter, QPointF(0, 0), side);
        // Painting has to finish before the pixmap is handed to the icon.
        painter.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

void CorLogoIcon::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    paintLogo(painter, QPointF(0, 0), m_size);
}
