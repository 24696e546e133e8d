/*
 * Keeps a band along its parent's top edge by watching the parent's resize events, and looks the
 * theme up at each paint.
 */
#include "ui/kit/edge_shadow.h"

#include "ui/kit/painters.h"
#include "ui/theme/app_theme.h"

#include <QEvent>
#include <QPainter>

EdgeShadow::EdgeShadow(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("edgeShadow"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // The parent is used at once, so it must not be null.
    parent->installEventFilter(this);
    setGeometry(0, 0, parent->width(), bandHeight);
    raise();
}

bool EdgeShadow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parentWidget() && event->type() == QEvent::Resize) {
        setGeometry(0, 0, parentWidget()->width(), bandHeight);
        // Raised again so that siblings stacked above it since do not cover it.
        raise();
    }
    return false;
}

void EdgeShadow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    kit::paintDropShadow(painter, QRectF(rect()), AppTheme::of(this).isDark);
}
