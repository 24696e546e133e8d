#pragma once

// The application's router and its root view as a test fixture holds them, made over the
// fixture's container. The view goes before its router (the router would otherwise free it
// too); a fixture frees both in its TearDown, before the container they read goes.

#include "ui/app_router.h"
#include "ui/router.h"

#include <QStackedWidget>
#include <QWidget>

#include <memory>

class RouterAndView {
public:
    RouterAndView() = default;
    RouterAndView(const RouterAndView&) = delete;
    RouterAndView& operator=(const RouterAndView&) = delete;
    virtual ~RouterAndView() { freeRouterAndView(); }

    // Frees the pair held, then makes the application's router over the container (over the
    // route table when one is given) and its view.
    void makeRouterAndView(StateContainer& container) {
        freeRouterAndView();
        m_router = makeAppRouter(container);
        m_view.reset(m_router->view());
    }
    void makeRouterAndView(StateContainer& container, QList<RouteRow> table) {
        freeRouterAndView();
        m_router = makeAppRouter(container, std::move(table));
        m_view.reset(m_router->view());
    }
    void freeRouterAndView() {
        m_view.reset();
        m_router.reset();
    }

    // The page on top of the view.
    QWidget* currentPage() const {
        return m_view ? static_cast<QStackedWidget*>(m_view.get())->currentWidget() : nullptr;
    }
    // The screen of the current page (a route guard may hold it), else null.
    template <class Screen> Screen* currentScreen() const {
        QWidget* page = currentPage();
        if (auto* screen = qobject_cast<Screen*>(page)) {
            return screen;
        }
        return page ? page->findChild<Screen*>() : nullptr;
    }

    std::unique_ptr<Router> m_router;
    std::unique_ptr<QWidget> m_view;
};
