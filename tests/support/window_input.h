#pragma once

// Mouse input as the user gives it: through the window, so that the window's hit-testing picks
// the widget under the point (a widget covered by another one never gets the click). Keys the
// same way: to the window that has the keyboard, so that its shortcuts and an open pop-up see
// them as they see a user's.

#include <QChar>
#include <QPoint>
#include <Qt>

class QWidget;

// Clicks the point (in the widget's coordinates) on the widget's window.
void clickThroughWindow(QWidget* widget, QPoint at, Qt::MouseButton button = Qt::LeftButton);
// Presses the left button at `from` and releases it at `to` (both in the widget's coordinates).
void pressAndReleaseThroughWindow(QWidget* widget, QPoint from, QPoint to);
// Presses and releases a key on the window that has the keyboard (the active window; a pop-up
// open over it gets the key from there), as the window system gives it.
void pressKeyThroughWindow(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
// Types one character into the widget as a key press and release; one outside ASCII (ç, ü, ß)
// comes as its text with no key code, as an input method gives it.
void typeCharacter(QWidget* widget, QChar c);
