#pragma once

// A path-based router: path patterns with ":name" parameters, query parameters, an extra
// argument map, redirects, guards and a back stack. Screens are built by the route that
// matches the current location; each entry of the back stack keeps its own screen.

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <QStackedWidget>
#include <QWidget>

#include "ui/routing/nav_destination.h"
#include "ui/routing/navigator.h"

// What a route's builder receives about the location it shows.
struct RouteState {
    QString location;               // path plus query, as navigated to
    QString path;                   // the path alone
    QHash<QString, QString> params; // ":id" and the like, unchanged
    QHash<QString, QString> query;  // decoded query parameters
    QVariantMap extra;              // the extra argument map; empty when none was given

    QString param(const QString& name) const { return params.value(name); }
    std::optional<QString> queryValue(const QString& name) const;
};

struct Route {
    QString pattern; // e.g. "/calc/:id"
    // A location to move to instead of building this route, or nothing.
    std::function<std::optional<QString>(const RouteState&)> redirect;
    std::function<QWidget*(const RouteState&)> build;
};

class Router : public QObject, public Navigator {
    Q_OBJECT
public:
    // notFound builds the page for a location that matches no route.
    Router(QList<Route> routes, std::function<QWidget*(const RouteState&)> notFound,
           QObject* parent = nullptr);
    ~Router() override;

    // Sets the route table and the not-found page; before the first navigation.
    void setRoutes(QList<Route> routes) { m_routes = std::move(routes); }
    void setNotFound(std::function<QWidget*(const RouteState&)> notFound) {
        m_notFound = std::move(notFound);
    }

    // The main sections of the routes, in the bottom navigation's order, for the screens that
    // offer them (the bottom navigation, the home screen's section links).
    void setDestinations(QList<NavDestination> destinations) {
        m_destinations = std::move(destinations);
    }
    const QList<NavDestination>& destinations() const { return m_destinations; }

    // The widget that shows the top of the back stack; owned by the caller's layout.
    QWidget* view();
    // While a route builds the page pushed over the one shown: the view (the screen is made
    // inside it, hidden, at its size, so that what it builds is styled once); nothing otherwise,
    // as for a screen a caller makes on its own.
    QWidget* viewBuildingPage() const { return m_building ? m_view.data() : nullptr; }

    // Replaces the whole back stack with one location.
    void go(const QString& location, const QVariantMap& extra = {});
    // Puts a location on top of the back stack.
    void push(const QString& location, const QVariantMap& extra = {});
    // Drops the top location; nothing when only one is left.
    void pop();
    bool canPop() const;
    // Replaces the top location (pop and push in one step); the first location of the stack is
    // never replaced: the new one goes on top of it.
    void replaceTop(const QString& location, const QVariantMap& extra = {});

    // The one method of a Navigator.
    void navigate(const Navigation& navigation) override;

    QString currentLocation() const;
    QString currentPath() const;
    int depth() const;

    // Matches a path against a pattern; the parameters when it matches.
    static std::optional<QHash<QString, QString>> matchPattern(const QString& pattern,
                                                               const QString& path);

Q_SIGNALS:
    void locationChanged(const QString& location);

private:
    struct Entry {
        RouteState state;
        QPointer<QWidget> page;
    };

    RouteState resolve(const QString& location, const QVariantMap& extra,
                       const Route** route) const;
    Entry makeEntry(const QString& location, const QVariantMap& extra);
    void showTop();

    QList<Route> m_routes;
    QList<NavDestination> m_destinations;
    std::function<QWidget*(const RouteState&)> m_notFound;
    QPointer<QStackedWidget> m_view;
    bool m_building = false; // a route is building a pushed page
    std::vector<Entry> m_stack;
};
