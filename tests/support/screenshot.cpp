/*
 * Draws widgets into pictures and checks them. expectScreenshot() saves the PNG, then looks for
 * cut or overflowing widgets and compares the mean lightness with the theme asked for.
 * ScreenshotSeries::run() calls a test's own function for each combination of theme, language and
 * width.
 */
#include "support/screenshot.h"

#include "support/layout_checks.h"

#include <QColor>
#include <QDir>
#include <QImage>
#include <QPixmap>
#include <QWidget>

#include <gtest/gtest.h>

QString grabToPng(QWidget* widget, const QString& name) {
    if (!widget) {
        ADD_FAILURE() << "grabToPng without a widget";
        return {};
    }
    QString fileName;
    for (const QChar c : name) {
        // Letters are compared as ASCII ranges, so "home/ü 1" becomes "home__1".
        const bool plain = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') ||
                           (c >= u'0' && c <= u'9') || c == u'-' || c == u'_' || c == u'.';
        fileName += plain ? c : QChar(u'_');
    }
    const QString dir = QStringLiteral(CORVELL_TEST_OUTPUT_DIR);
    const QString path = dir + u'/' + fileName + QStringLiteral(".png");
    widget->ensurePolished();
    if (!QDir().mkpath(dir) || !widget->grab().save(path, "PNG")) {
        ADD_FAILURE() << "Could not write " << path.toStdString();
        return {};
    }
    return path;
}

double meanLightness(QWidget* widget) {
    widget->ensurePolished();
    const QImage image = widget->grab().toImage();
    double sum = 0;
    qint64 count = 0;
    // Samples every third pixel both ways, about a ninth of the picture: 400 by 300 pixels give
    // 134 * 100 = 13400 samples.
    for (int y = 0; y < image.height(); y += 3) {
        for (int x = 0; x < image.width(); x += 3) {
            sum += QColor(image.pixel(x, y)).lightnessF();
            ++count;
        }
    }
    // An empty picture has no samples, and 0 avoids the division by zero.
    return count > 0 ? sum / double(count) : 0;
}

QString expectScreenshot(QWidget* widget, const QString& name, bool dark) {
    const QString path = grabToPng(widget, name);
    if (path.isEmpty()) {
        return path;
    }
    const QStringList problems = overflowingWidgets(widget);
    EXPECT_TRUE(problems.isEmpty())
        << name.toStdString() << ": " << problems.join(QStringLiteral("; ")).toStdString();
    // The checks do not stop the test, so one run can report both layout and theme. A lightness
    // from 0.4 to 0.6 fails for either theme.
    const double lightness = meanLightness(widget);
    if (dark) {
        EXPECT_LT(lightness, 0.4) << name.toStdString() << " does not show the dark theme";
    } else {
        EXPECT_GT(lightness, 0.6) << name.toStdString() << " does not show the light theme";
    }
    return path;
}

int ScreenshotSeries::run(const std::function<void(const ScreenshotCase&)>& shoot) const {
    // An empty list becomes one placeholder entry, because the loops below would otherwise run no
    // case.
    const QStringList languages = langs.isEmpty() ? QStringList{QString()} : langs;
    const QList<int> sizes = widths.isEmpty() ? QList<int>{0} : widths;
    int cases = 0;
    for (const bool dark : themes) {
        if (applyTheme) {
            applyTheme(dark);
        }
        for (const QString& lang : languages) {
            if (applyLang && !lang.isEmpty()) {
                applyLang(lang);
            }
            for (const int width : sizes) {
                const ScreenshotCase shot{dark, lang, width};
                SCOPED_TRACE(shot.tag().toStdString());
                shoot(shot);
                ++cases;
                // A fatal assertion inside `shoot` only leaves that function, so the series has to
                // check for it here. The failed case is already counted.
                if (::testing::Test::HasFatalFailure()) {
                    return cases;
                }
            }
        }
    }
    return cases;
}
