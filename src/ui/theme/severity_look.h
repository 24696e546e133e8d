#pragma once

#include "core/models/calculator_result.h"

#include <QColor>

struct AppTheme;

// How a result of a severity class looks in a theme: the panel's fill (opaque: the light colour
// in the light theme, the strong colour at 15 % over the page in the dark one), its border (the
// strong colour at 35 %) and its text (the strong colour, darkened or lightened until it reads
// at 4.5:1 on the fill).
struct SeverityLook {
    QColor strong;
    QColor fill;
    QColor border;
    QColor text;
};

SeverityLook severityLook(SevClass sevClass, const AppTheme& theme);
