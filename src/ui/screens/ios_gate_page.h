#pragma once

#include <QLinearGradient>
#include <QPointer>
#include <QWidget>

class QScrollArea;
class Router;
class StateContainer;
struct AppTheme;

// The page the home screen shows while the platform gate is active: it explains that only the
// clinical flowcharts are offered, links to the flowcharts and the settings, opens the
// product's web site and offers the language and theme controls. It follows the language and
// theme settings by itself.
class IosCalculatorUnsupportedPage : public QWidget {
    Q_OBJECT
public:
    IosCalculatorUnsupportedPage(StateContainer& container, Router& router,
                                 QWidget* parent = nullptr);

    // The page's background: a vertical gradient through three colours, with stops at 0, 0.5
    // and 1 in object-bounding mode (top to bottom).
    static QLinearGradient backgroundGradient(const AppTheme& theme, bool dark);

    // The left and right inset of the scrolling content for a body width: 22 from 430 pixels
    // on, else 14.
    static int sideInsetFor(int bodyWidth);

private:
    void rebuild();

    StateContainer& m_container;
    Router& m_router;
    QPointer<QWidget> m_content;
    QString m_lang;
    int m_dark = -1;
};
