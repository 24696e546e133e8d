#pragma once

#include <QString>

class QWidget;

// Renders the widget into CORVELL_TEST_OUTPUT_DIR/<name>.png and gives that path (empty, and
// the running test failed, when it could not be written). Characters other than ASCII letters,
// digits, "-", "_" and "." in the name become "_".
QString grabToPng(QWidget* widget, const QString& name);

// A screenshot that checks what it shows: writes the PNG like grabToPng and fails the running
// test when a widget under `widget` is wider than it or cut (overflowingWidgets), or when the
// picture does not show the theme (light surfaces for the light theme, dark ones for the dark).
QString expectScreenshot(QWidget* widget, const QString& name, bool dark);

// The mean lightness (0..1) of the widget as drawn.
double meanLightness(QWidget* widget);
