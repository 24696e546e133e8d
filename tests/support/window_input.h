#pragma once

// Mouse input as the user gives it: through the window, so that the window's hit-testing picks
// the widget under the point (a widget covered by another one never gets the click).

#include <QChar>
#include <QPoint>
#include <Qt>

class QWidget;

// Clicks the point (in the widget's coordinates) on the widget's window.
void clickThroughWindow(QWidget* widget, QPoint at, Qt::MouseButton button = Qt::LeftButton);
// Presses the left button at `from` and releases it at `to` (both in the widget's coordinates).
void pressAndReleaseThroughWindow(QWidget* widget, QPoint from, QPoint to);
// Types one character into the widget as a key press and release; one outside ASCII (ç, ü, ß)
// comes as its text with no key code, as an input method gives it.
void typeCharacter(QWidget* widget, QChar c);
