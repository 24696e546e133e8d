#pragma once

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
struct Route;

// The screens the route table builds. A screen left empty has no route yet: its path shows
// the not-found page. Each factory gets the container and the router.
struct AppScreens {
    template <class... Args>
    using Factory = std::function<QWidget*(StateContainer&, Router&, Args...)>;

    Factory<> home;
    Factory<> assistants;
    Factory<QString> assistantChecklist; // the checklist id
    Factory<QString> assistantWizard;    // the wizard id
    Factory<> unitConverter;
    Factory<QString, bool> calculator; // the calculator id, the show-linked-summary flag
    Factory<> pediatricLiquidDose;
    Factory<> settings;
    Factory<> references;
    Factory<QStringList, std::optional<QString>> combinedAssessment; // ids, condition id
    Factory<> drugs;
    Factory<std::optional<QString>> marketProducts; // the "drug" query value
    Factory<QString> marketProductDetail;
    Factory<QString> drugDetail;
    Factory<> flowcharts;
    Factory<QString> flowchartDetail;
    Factory<> search;
    Factory<> aiTriage;
};

// The screens that exist in this build.
AppScreens defaultAppScreens();

// The paths of the route table, in its order.
const QStringList& appRoutePatterns();

// The route table over the given screens, in the order of appRoutePatterns, leaving out the
// routes whose screens are missing.
QList<Route> appRoutes(StateContainer& container, Router& router, const AppScreens& screens);

// How the routes read the extra argument map.
namespace route_args {
// True exactly when "showLinkedSummary" is the boolean true.
bool showLinkedSummary(const QVariantMap& extra);
// "calcIds" when it is a list whose elements are all texts, else an empty list.
QStringList calcIds(const QVariantMap& extra);
// "conditionId" when it is a text, else none.
std::optional<QString> conditionId(const QVariantMap& extra);
} // namespace route_args

// The route table of the application over the screens that exist.
std::unique_ptr<Router> makeAppRouter(StateContainer& container);
// The same over the given screens (tests).
std::unique_ptr<Router> makeAppRouter(StateContainer& container, AppScreens screens);
