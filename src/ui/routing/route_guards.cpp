/*
 * Each guard ties one state holder's change signal to refresh(), which asks withheld() and puts
 * either the wrapped screen or a HomeScreen on a stacked layout. The base constructor does not
 * call refresh(), because withheld() is still pure at that point; a subclass does so at the end of
 * its own constructor. The market guard wraps its screen in a calculator guard, so both conditions
 * have to allow the screen.
 */
#include "ui/routing/route_guards.h"

#include "system/providers/ios_calculator_gate_provider.h"
#include "system/providers/market_products_provider.h"
#include "ui/router.h"
#include "ui/screens/home_screen.h"

#include <QStackedLayout>

RouteGuardBase::RouteGuardBase(StateContainer& container, Router& router, ScreenFactory screen,
                               QWidget* parent)
    : QWidget(parent), m_container(container), m_router(router), m_screen(std::move(screen)) {
    m_stack = new QStackedLayout(this);
    m_stack->setContentsMargins(0, 0, 0, 0);
}

// A change that leaves withheld() as it was returns early and keeps the shown widget with its
// state. Otherwise the new widget becomes current before the old one is removed, so the stack is
// not empty in between.
void RouteGuardBase::refresh() {
    if (withheld()) {
        if (m_home) {
            return;
        }
        m_home = new HomeScreen(m_container, m_router, this);
        m_stack->addWidget(m_home);
        m_stack->setCurrentWidget(m_home);
        if (m_child) {
            m_stack->removeWidget(m_child);
            // Deferred, since the change may have started in a handler of the widget that is being
            // dropped.
            m_child->deleteLater();
            m_child = nullptr;
        }
        return;
    }
    if (m_child) {
        return;
    }
    m_child = m_screen();
    m_stack->addWidget(m_child);
    m_stack->setCurrentWidget(m_child);
    if (m_home) {
        m_stack->removeWidget(m_home);
        m_home->deleteLater();
        m_home = nullptr;
    }
}

IosCalculatorRouteGuard::IosCalculatorRouteGuard(StateContainer& container, Router& router,
                                                 ScreenFactory screen, QWidget* parent)
    : RouteGuardBase(container, router, std::move(screen), parent) {
    setObjectName(QStringLiteral("iosCalculatorRouteGuard"));
    connect(&container.get(iosCalculatorGateProvider), &StateHolderBase::changed, this,
            &IosCalculatorRouteGuard::refresh);
    refresh();
}

bool IosCalculatorRouteGuard::withheld() const {
    return isIosCalculatorGateActive(m_container.get(iosCalculatorGateProvider).state());
}

MarketProductsRouteGuard::MarketProductsRouteGuard(StateContainer& container, Router& router,
                                                   ScreenFactory screen, QWidget* parent)
    : RouteGuardBase(
          container, router,
          [&container, &router, screen = std::move(screen)]() -> QWidget* {
              // The factory is copied, not moved out: this lambda runs again whenever the market
              // switch comes back on.
              return new IosCalculatorRouteGuard(container, router, screen);
          },
          parent) {
    setObjectName(QStringLiteral("marketProductsRouteGuard"));
    connect(&container.get(marketProductsEnabledProvider), &StateHolderBase::changed, this,
            &MarketProductsRouteGuard::refresh);
    refresh();
}

bool MarketProductsRouteGuard::withheld() const {
    return !m_container.get(marketProductsEnabledProvider).isEnabled();
}
