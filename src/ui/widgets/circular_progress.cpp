/*
 * Paints a three-quarter arc whose start angle is moved by an endless animation that starts on
 * show and stops on hide, so a hidden indicator asks for no repaints.
 */
#include "ui/widgets/circular_progress.h"

#include "ui/theme/app_theme.h"

#include <QPainter>
#include <QVariantAnimation>

CircularProgress::CircularProgress(int diameter, QWidget* parent)
    : QWidget(parent), m_color(AppTheme::accent(Accent::brand)) {
    setFixedSize(diameter, diameter);
    m_animation = new QVariantAnimation(this);
    m_animation->setStartValue(0.0);
    m_animation->setEndValue(360.0);
    m_animation->setDuration(1200);
    // Loops without end; 360 degrees looks the same as 0, so the restart is not seen.
    m_animation->setLoopCount(-1);
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        m_angle = v.toReal();
        update();
    });
}

void CircularProgress::setColor(const QColor& color) {
    m_color = color;
    update();
}

void CircularProgress::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // A tenth of the width but at least 3: 36 gives 3.6, 20 gives 3.
    const qreal stroke = qMax(3.0, width() / 10.0);
    const QRectF box = QRectF(rect()).adjusted(stroke, stroke, -stroke, -stroke);
    QPen pen(m_color, stroke, Qt::SolidLine, Qt::RoundCap);
    painter.setPen(pen);
    // Qt counts sixteenths of a degree, anticlockwise, so the minus sign turns the arc clockwise:
    // 90 becomes -1440.
    const int start = static_cast<int>(-m_angle * 16);
    painter.drawArc(box, start, 270 * 16);
}

void CircularProgress::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    m_animation->start();
}

void CircularProgress::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    m_animation->stop();
}
