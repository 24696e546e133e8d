#include "ui/kit/wheel_guard.h"

#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QEvent>
#include <QScrollBar>
#include <QWidget>

namespace {

// The inputs whose value a wheel turns.
bool isValueInput(const QWidget* widget) {
    return qobject_cast<const QComboBox*>(widget) ||
           qobject_cast<const QAbstractSpinBox*>(widget) ||
           (qobject_cast<const QAbstractSlider*>(widget) &&
            !qobject_cast<const QScrollBar*>(widget));
}

} // namespace

WheelGuard::WheelGuard(QObject* parent) : QObject(parent) {}

bool WheelGuard::takesWheel(const QWidget* widget) {
    if (qobject_cast<const QComboBox*>(widget)) {
        // Its open list is a window of its own and takes the wheel there.
        return false;
    }
    if (qobject_cast<const QAbstractSpinBox*>(widget) ||
        (qobject_cast<const QAbstractSlider*>(widget) &&
         !qobject_cast<const QScrollBar*>(widget))) {
        return widget->hasFocus();
    }
    return true;
}

bool WheelGuard::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Polish && watched->isWidgetType()) {
        // A wheel would give these focus before they see it, and with focus they would take
        // it: they take focus by a click or Tab only.
        auto* widget = static_cast<QWidget*>(watched);
        if (isValueInput(widget) && (widget->focusPolicy() & Qt::WheelFocus) == Qt::WheelFocus) {
            widget->setFocusPolicy(Qt::StrongFocus);
        }
    }
    if (event->type() == QEvent::Wheel && watched->isWidgetType() &&
        !takesWheel(static_cast<QWidget*>(watched))) {
        // Not accepted and not delivered: the wheel goes on to the parents, up to the scrolling
        // page.
        event->ignore();
        return true;
    }
    return QObject::eventFilter(watched, event);
}
