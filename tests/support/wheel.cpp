#include "support/wheel.h"

#include <QApplication>
#include <QWheelEvent>
#include <QWidget>
#include <QtTest/qtestspontaneevent.h>

void turnWheelOver(QWidget* widget, int notches) {
    const int step = notches < 0 ? -120 : 120;
    for (int i = 0; i < (notches < 0 ? -notches : notches); ++i) {
        const QPointF at(widget->width() / 2.0, widget->height() / 2.0);
        QWheelEvent wheel(at, widget->mapToGlobal(at), QPoint(), QPoint(0, step), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        // Only events from the window system travel up to the parents; sendEvent would mark
        // it as sent by the program, so it goes through notify as QtTest's key clicks do.
        QSpontaneKeyEvent::setSpontaneous(&wheel);
        qApp->notify(widget, &wheel);
    }
}
