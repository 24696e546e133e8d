#pragma once

#include <QString>

// The absolute path of `relative` inside the project's source tree (fixtures kept beside the
// tests, e.g. "tests/core/calc/fixtures/calculator_texts.txt").
QString sourceFilePath(const QString& relative);
