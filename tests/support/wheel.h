#pragma once

class QWidget;

// Turns the mouse wheel over the middle of `widget` by `notches` (negative scrolls down), as the
// window system delivers it: a wheel the widget does not take goes on to its parents.
void turnWheelOver(QWidget* widget, int notches);
