/*
 * Makes a widget seem to fade in by laying a cover in the page colour over it and fading that
 * cover out. The cover is a child of the widget, follows its size through an event filter, and
 * paints with the opacity that the animation from start() sets. It deletes itself at the end, so a
 * creator that keeps a pointer to it needs a guarded one.
 */
#include "ui/screens/flowchart_pieces.h"

#include "ui/theme/app_theme.h"

#include <QEasingCurve>
#include <QEvent>
#include <QPainter>
#include <QPointer>
#include <QTimer>
#include <QVariantAnimation>

namespace flowchart_pieces {

FadeInCover::FadeInCover(QWidget* parent, int delayMs, int durationMs)
    : QWidget(parent), m_durationMs(durationMs) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    setGeometry(parent->rect());
    parent->installEventFilter(this);
    // Puts the cover above the children that exist now; children added to the parent later lie
    // above it.
    raise();
    if (delayMs <= 0) {
        start();
    } else {
        QTimer::singleShot(delayMs, this, [this] { start(); });
    }
}

void FadeInCover::start() {
    QWidget* covered = parentWidget();
    if (!covered ||
        (covered->testAttribute(Qt::WA_WState_ExplicitShowHide) && covered->isHidden())) {
        // Nothing to fade for a card that is not shown any more.
        deleteLater();
        return;
    }
    m_animation = new QVariantAnimation(this);
    m_animation->setDuration(m_durationMs);
    m_animation->setStartValue(1.0);
    m_animation->setEndValue(0.0);
    m_animation->setEasingCurve(QEasingCurve::OutCubic);
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_cover = value.toDouble();
        update();
    });
    connect(m_animation, &QVariantAnimation::finished, this, [this] {
        m_cover = 0;
        hide();
        deleteLater();
    });
    m_animation->start();
}

void FadeInCover::paintEvent(QPaintEvent*) {
    if (m_cover <= 0) {
        return;
    }
    QPainter painter(this);
    painter.fillRect(rect(), AppTheme::withOpacity(AppTheme::of(this).pageBackground, m_cover));
}

bool FadeInCover::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parentWidget() && event->type() == QEvent::Resize) {
        setGeometry(parentWidget()->rect());
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace flowchart_pieces
