#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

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

// One picture of a screenshot series: the theme, the language and the window width.
struct ScreenshotCase {
    bool dark = false;
    QString lang;
    int width = 0;

    // "dark" or "light".
    QString mode() const { return dark ? QStringLiteral("dark") : QStringLiteral("light"); }
    // "<mode>_<width>_<lang>", the usual end of a picture's name.
    QString tag() const { return QStringLiteral("%1_%2_%3").arg(mode()).arg(width).arg(lang); }
};

// The series a test takes its pictures over: every theme, language and width, the themes
// outermost, then the languages, then the widths. Each step is told first (applyTheme when the
// theme changes, applyLang when the language does), then `shoot` runs for the case; a fatal
// failure in a step ends the series. An empty list of languages or widths runs the cases without
// one (lang empty, width 0), for a series over fewer axes.
struct ScreenshotSeries {
    QList<bool> themes{false, true};
    QStringList langs{QStringLiteral("tr"), QStringLiteral("en"), QStringLiteral("de")};
    QList<int> widths{400, 1280};
    std::function<void(bool dark)> applyTheme;
    std::function<void(const QString& lang)> applyLang;

    // Runs `shoot` for every case; the number of cases run.
    int run(const std::function<void(const ScreenshotCase&)>& shoot) const;
};
