/*
 * Gives painted buttons their shared input handling and turns changes of hover, focus and palette
 * into repaints. The handlers only record the hover and call update(); the subclass's paintEvent()
 * then reads the state afresh and ends with paintFocus(), which draws the ring only when
 * kit::showsFocusRing() says so.
 */
#include "ui/kit/tap_button.h"

#include "ui/kit/painters.h"
#include "ui/theme/app_theme.h"

#include <QEvent>
#include <QKeyEvent>
#include <QPainter>

TapButton::TapButton(QWidget* parent) : QAbstractButton(parent) {
    setFocusPolicy(Qt::TabFocus);
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
}

void TapButton::paintFocus(QPainter& painter, const QRectF& box, double radius) const {
    if (kit::showsFocusRing(this)) {
        kit::paintFocusRing(painter, box, radius, AppTheme::of(this));
    }
}

void TapButton::keyPressEvent(QKeyEvent* event) {
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
        event->modifiers() == Qt::NoModifier) {
        // An event left unaccepted would go on to the parent, where a QDialog presses its default
        // button on Return.
        event->accept();
        click();
        return;
    }
    QAbstractButton::keyPressEvent(event);
}

void TapButton::changeEvent(QEvent* event) {
    if (event->type() == QEvent::PaletteChange) {
        update();
    }
    QAbstractButton::changeEvent(event);
}

void TapButton::enterEvent(QEnterEvent* event) {
    m_hovered = true;
    update();
    QAbstractButton::enterEvent(event);
}

void TapButton::leaveEvent(QEvent* event) {
    m_hovered = false;
    update();
    QAbstractButton::leaveEvent(event);
}

void TapButton::focusInEvent(QFocusEvent* event) {
    update();
    QAbstractButton::focusInEvent(event);
}

void TapButton::focusOutEvent(QFocusEvent* event) {
    update();
    QAbstractButton::focusOutEvent(event);
}
