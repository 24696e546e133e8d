#pragma once

#include <QString>

class QWidget;

// Renders the widget into CORVELL_TEST_OUTPUT_DIR/<name>.png and gives that path (empty, and
// the running test failed, when it could not be written). Characters other than ASCII letters,
// digits, "-", "_" and "." in the name become "_".
QString grabToPng(QWidget* widget, const QString& name);
