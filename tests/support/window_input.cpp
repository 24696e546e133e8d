/*
 * Maps widget coordinates to the top-level window, sends QtTest events to its QWindow and then
 * drains the event queue, so that posted follow-up events have run when a helper returns. Where no
 * window is found, the test is marked as failed and the helper sends nothing. typeCharacter
 * differs: it addresses the widget directly and does not drain the queue.
 */
#include "support/window_input.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QTest>
#include <QWidget>
#include <QWindow>

#include <gtest/gtest.h>

namespace {

QWindow* windowOf(QWidget* widget) {
    QWidget* window = widget->window();
    // This is null until the native window has been created, so callers must check the result.
    QWindow* handle = window->windowHandle();
    EXPECT_NE(handle, nullptr) << "the widget's window is not shown";
    return handle;
}

} // namespace

void clickThroughWindow(QWidget* widget, QPoint at, Qt::MouseButton button) {
    QWindow* handle = windowOf(widget);
    if (!handle) {
        return;
    }
    QTest::mouseClick(handle, button, {}, widget->mapTo(widget->window(), at));
    QCoreApplication::processEvents();
}

void pressAndReleaseThroughWindow(QWidget* widget, QPoint from, QPoint to) {
    QWindow* handle = windowOf(widget);
    if (!handle) {
        return;
    }
    QWidget* window = widget->window();
    QTest::mousePress(handle, Qt::LeftButton, {}, widget->mapTo(window, from));
    // Without this move the release would be the first event at `to`.
    QTest::mouseMove(handle, widget->mapTo(window, to));
    QTest::mouseRelease(handle, Qt::LeftButton, {}, widget->mapTo(window, to));
    QCoreApplication::processEvents();
}

void pressKeyThroughWindow(Qt::Key key, Qt::KeyboardModifiers modifiers) {
    QWindow* focus = QGuiApplication::focusWindow();
    EXPECT_NE(focus, nullptr) << "no window has the keyboard";
    if (!focus) {
        return;
    }
    QTest::keyClick(focus, key, modifiers);
    QCoreApplication::processEvents();
}

void typeCharacter(QWidget* widget, QChar c) {
    if (c.unicode() < 0x80) {
        QTest::keyClick(widget, c.toLatin1());
        return;
    }
    QTest::sendKeyEvent(QTest::Press, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
    QTest::sendKeyEvent(QTest::Release, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
}
