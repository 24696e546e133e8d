#pragma once

// The route table of the application, as data: one row per path, in the table's order, each
// with the gate that may withhold it, the factory of its screen and, for the main sections, its
// entry in the bottom navigation and the home screen's section links. A new screen is one row's
// factory (or a new row) plus its own file; nothing else names its path.

#include "ui/theme/app_theme.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <optional>

class QWidget;
class Router;
class StateContainer;
struct NavDestination;
struct Route;
struct RouteState;

// What may withhold a route: nothing, the platform gate, or the market-products switch (which
// implies the platform gate too).
enum class RouteGate { none, platform, market };

// Builds a route's screen from the location's state (its ":id", query and extra map).
using ScreenFactory = std::function<QWidget*(StateContainer&, Router&, const RouteState&)>;

// A main section: its place in the bottom navigation and the section links, its labels and its
// icon and accent.
struct RouteSection {
    int order = 0;       // position in the bottom navigation
    QString navLabelKey; // short label, may hold a line break
    QString labelKey;    // long label
    QString trLabel;     // Turkish long label
    QString icon;        // base icon name: "_outlined" plain, "_rounded" when selected
    Accent accent = Accent::calculator;
};

struct RouteRow {
    QString pattern; // "/calc/:id"
    RouteGate gate = RouteGate::none;
    // Empty while the screen does not exist yet: the path then shows the not-found page.
    ScreenFactory screen;
    // Ids of this path that open another screen (the calculator path's "ped_dose" opens the
    // dosing tools); an empty factory shows the not-found page.
    QHash<QString, ScreenFactory> screensById;
    // A location to move to instead ("/calc/unit_converter" is the unit converter).
    std::function<std::optional<QString>(const RouteState&)> redirect;
    std::optional<RouteSection> section;
};

// The 17 rows, in the table's order.
QList<RouteRow> appRouteTable();
// The paths of the table, in its order.
const QStringList& appRoutePatterns();
// The row of a pattern in a table (none when the table has no such row).
RouteRow* findRouteRow(QList<RouteRow>& table, const QString& pattern);
const RouteRow* findRouteRow(const QList<RouteRow>& table, const QString& pattern);

// The router's routes over a table: every row becomes one route, its screen wrapped in the
// guard of its gate.
QList<Route> appRoutes(StateContainer& container, Router& router, const QList<RouteRow>& table);

// How the routes read the extra argument map.
namespace route_args {
// True exactly when "showLinkedSummary" is the boolean true.
bool showLinkedSummary(const QVariantMap& extra);
// "calcIds" when it is a list whose elements are all texts, else an empty list.
QStringList calcIds(const QVariantMap& extra);
// "conditionId" when it is a text, else none.
std::optional<QString> conditionId(const QVariantMap& extra);
} // namespace route_args

// The main sections of a table, in the bottom navigation's order: a destination for each row
// with a section, gated by the platform gate when its row has a gate, needing the
// market-products switch when its gate is the market's.
QList<NavDestination> navDestinations(const QList<RouteRow>& table);
// The sections of the application's table, and those shown under the gate and switch (the
// bottom navigation; the section links leave out the home screen).
const QList<NavDestination>& navDestinations();
QList<NavDestination> visibleNavDestinations(bool iosGateActive, bool marketProductsEnabled);

// The router of the application over the route table (tests pass a table of their own).
std::unique_ptr<Router> makeAppRouter(StateContainer& container);
std::unique_ptr<Router> makeAppRouter(StateContainer& container, QList<RouteRow> table);
