#pragma once

#include <QWidget>

#include <functional>

class QStackedLayout;
class Router;
class StateContainer;

// A view that shows its screen, or the home screen in its place while the screen is withheld,
// and swaps at once when that changes. The screen is built when first shown and dropped while
// withheld. The location stays as it is.
class RouteGuardBase : public QWidget {
    Q_OBJECT
public:
    using ScreenFactory = std::function<QWidget*()>;

    // The screen shown now (null while the home screen stands in for it).
    QWidget* child() const { return m_child; }
    bool showsHome() const { return m_home != nullptr; }

protected:
    RouteGuardBase(StateContainer& container, Router& router, ScreenFactory screen,
                   QWidget* parent);
    virtual bool withheld() const = 0;
    void refresh();

    StateContainer& m_container;

private:
    Router& m_router;
    ScreenFactory m_screen;
    QStackedLayout* m_stack = nullptr;
    QWidget* m_child = nullptr;
    QWidget* m_home = nullptr;
};

// Withholds its screen while the platform gate is active.
class IosCalculatorRouteGuard : public RouteGuardBase {
    Q_OBJECT
public:
    IosCalculatorRouteGuard(StateContainer& container, Router& router, ScreenFactory screen,
                            QWidget* parent = nullptr);

protected:
    bool withheld() const override;
};

// Withholds its screen unless the market-products switch reads true; the screen is also
// subject to the platform gate.
class MarketProductsRouteGuard : public RouteGuardBase {
    Q_OBJECT
public:
    MarketProductsRouteGuard(StateContainer& container, Router& router, ScreenFactory screen,
                             QWidget* parent = nullptr);

protected:
    bool withheld() const override;
};
