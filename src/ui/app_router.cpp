/*
 * Turns a table of rows into the router's routes and the navigation's destinations. appRoutes
 * gives each row a build function that picks the screen factory and applies the gate, while
 * navDestinations keeps the rows with a section and sorts them. makeAppRouter joins the two over
 * the same table, creating an empty router first because the build functions need its address.
 * Container and router are captured as plain pointers, so both must outlive the routes.
 */
#include "ui/app_router.h"

#include "ui/router.h"
#include "ui/routing/route_guards.h"
#include "ui/routing/routes.h"
#include "ui/screens/ai_triage_screen.h"
#include "ui/screens/assistant_checklist_screen.h"
#include "ui/screens/assistant_wizard_screen.h"
#include "ui/screens/assistants_screen.h"
#include "ui/screens/calculator_screen.h"
#include "ui/screens/combined_assessment_screen.h"
#include "ui/screens/drug_detail_screen.h"
#include "ui/screens/drug_reference_screen.h"
#include "ui/screens/flowchart_detail_screen.h"
#include "ui/screens/flowchart_reference_screen.h"
#include "ui/screens/global_search_screen.h"
#include "ui/screens/home_screen.h"
#include "ui/screens/market_product_detail_screen.h"
#include "ui/screens/market_products_screen.h"
#include "ui/screens/not_found_screen.h"
#include "ui/screens/pediatric_liquid_dose_screen.h"
#include "ui/screens/references_screen.h"
#include "ui/screens/settings_screen.h"
#include "ui/screens/unit_converter_screen.h"
#include "ui/widgets/cor_bottom_nav.h"

#include <algorithm>

namespace {

// Serves two cases: a row whose factory is empty, and the router's own fallback set in
// makeAppRouter.
QWidget* notFound(StateContainer& container, Router& router, const RouteState& state) {
    return new NotFoundScreen(container, router, state.location);
}

// The label comes as a QString because Turkish letters such as "ı" and "ş" lie outside Latin-1,
// while the keys and icon names are plain ASCII. The values fill RouteSection by position, so they
// must follow its field order.
RouteSection section(int order, const char* navKey, const char* key, const QString& trLabel,
                     const char* icon, Accent accent) {
    return {order,   QString::fromLatin1(navKey), QString::fromLatin1(key),
            trLabel, QString::fromLatin1(icon),   accent};
}

} // namespace

namespace route_args {

bool showLinkedSummary(const QVariantMap& extra) {
    const QVariant value = extra.value(QStringLiteral("showLinkedSummary"));
    // The type is checked first because toBool would also convert the number 1 or the text "true";
    // both give false here, as does a missing key.
    return value.typeId() == QMetaType::Bool && value.toBool();
}

QStringList calcIds(const QVariantMap& extra) {
    const QVariant value = extra.value(QStringLiteral("calcIds"));
    // Both list forms are accepted: a QStringList is returned as it is, a QVariantList is checked
    // element by element below.
    if (value.typeId() == QMetaType::QStringList) {
        return value.toStringList();
    }
    if (value.typeId() != QMetaType::QVariantList) {
        return {};
    }
    QStringList ids;
    for (const QVariant& element : value.toList()) {
        if (element.typeId() != QMetaType::QString) {
            // One element that is not a text rejects the whole list: {"a", 3} gives an empty list,
            // not {"a"}.
            return {};
        }
        ids.append(element.toString());
    }
    return ids;
}

std::optional<QString> conditionId(const QVariantMap& extra) {
    const QVariant value = extra.value(QStringLiteral("conditionId"));
    // Without this check toString would turn a number 5 into "5". An empty text passes and stays
    // distinct from a missing one.
    if (value.typeId() != QMetaType::QString) {
        return std::nullopt;
    }
    return value.toString();
}

} // namespace route_args

QList<RouteRow> appRouteTable() {
    using C = StateContainer&;
    using R = Router&;
    using S = const RouteState&;
    // Rows are filled by position: pattern, gate, screen, screensById, redirect, section. A {}
    // therefore means no special ids, no redirect or no section, depending on its place. The
    // number given to section() decides the place in the navigation, not the row's position: the
    // assistants come second here but last there, with order 4.
    return {
        {QStringLiteral("/"),
         RouteGate::none,
         [](C c, R r, S) -> QWidget* { return new HomeScreen(c, r); },
         {},
         {},
         section(0, "ui.navCalculators", "ui.calculators", QStringLiteral("Hesaplayıcılar"),
                 "calculate", Accent::calculator)},
        {QStringLiteral("/assistants"),
         RouteGate::platform,
         [](C c, R r, S) -> QWidget* { return new AssistantsScreen(c, r); },
         {},
         {},
         section(4, "ui.navAssistants", "ui.assistants", QStringLiteral("Asistanlar"),
                 "medical_services", Accent::assistantsSection)},
        {QStringLiteral("/assistants/checklist/:id"),
         RouteGate::platform,
         [](C c, R r, S s) -> QWidget* {
             return new AssistantChecklistScreen(c, r, s.param(QStringLiteral("id")));
         },
         {},
         {},
         {}},
        {QStringLiteral("/assistants/wizard/:id"),
         RouteGate::platform,
         [](C c, R r, S s) -> QWidget* {
             return new AssistantWizardScreen(c, r, s.param(QStringLiteral("id")));
         },
         {},
         {},
         {}},
        {QStringLiteral("/unit-converter"),
         RouteGate::none,
         [](C c, R r, S) -> QWidget* { return new UnitConverterScreen(c, r); },
         {},
         {},
         {}},
        {QStringLiteral("/calc/:id"),
         RouteGate::platform,
         [](C c, R r, S s) -> QWidget* {
             return new CalculatorScreen(c, r, s.param(QStringLiteral("id")),
                                         route_args::showLinkedSummary(s.extra));
         },
         // The pediatric dosing tools, in their reference mode; nothing of the extra map.
         {{QStringLiteral("ped_dose"),
           [](C c, R r, S) -> QWidget* {
               // "/calc/ped_dose" takes this factory instead of CalculatorScreen but still passes
               // through the platform gate of its row, since appRoutes swaps the factory before it
               // applies the gate.
               return new PediatricLiquidDoseScreen(c, r);
           }}},
         [](S s) -> std::optional<QString> {
             // Other ids return nullopt and stay on this row. The unit converter's own row has no
             // gate, unlike this one.
             if (s.param(QStringLiteral("id")) == QLatin1String("unit_converter")) {
                 return routes::unitConverter();
             }
             return std::nullopt;
         },
         {}},
        {QStringLiteral("/settings"),
         RouteGate::none,
         [](C c, R r, S) -> QWidget* { return new SettingsScreen(c, r); },
         {},
         {},
         {}},
        {QStringLiteral("/references"),
         RouteGate::none,
         [](C c, R r, S) -> QWidget* { return new ReferencesScreen(c, r); },
         {},
         {},
         {}},
        {QStringLiteral("/combined-assessment"),
         RouteGate::platform,
         [](C c, R r, S s) -> QWidget* {
             // A location without usable extras still builds the screen, with an empty id list and
             // no condition.
             return new CombinedAssessmentScreen(c, r, route_args::calcIds(s.extra),
                                                 route_args::conditionId(s.extra));
         },
         {},
         {},
         {}},
        {QStringLiteral("/drugs"),
         RouteGate::platform,
         [](C c, R r, S) -> QWidget* { return new DrugReferenceScreen(c, r); },
         {},
         {},
         section(1, "ui.navDrugs", "ui.drugs", QStringLiteral("İlaçlar"), "medication",
                 Accent::calculator)},
        {QStringLiteral("/market-products"),
         RouteGate::market,
         [](C c, R r, S s) -> QWidget* {
             // The drug is read from the query, not from the path, so this row needs no parameter
             // in its pattern.
             return new MarketProductsScreen(c, r, s.queryValue(QStringLiteral("drug")));
         },
         {},
         {},
         section(2, "ui.navMarketProducts", "ui.marketProducts", QStringLiteral("Piyasa İlaçları"),
                 "local_pharmacy", Accent::marketSection)},
        {QStringLiteral("/market-products/:id"),
         RouteGate::market,
         [](C c, R r, S s) -> QWidget* {
             // The detail row repeats the market gate of the list row, because gates belong to
             // single rows and are not inherited from a shorter path.
             return new MarketProductDetailScreen(c, r, s.param(QStringLiteral("id")));
         },
         {},
         {},
         {}},
        {QStringLiteral("/drugs/:id"),
         RouteGate::platform,
         [](C c, R r, S s) -> QWidget* {
             return new DrugDetailScreen(c, r, s.param(QStringLiteral("id")));
         },
         {},
         {},
         {}},
        {QStringLiteral("/flowcharts"),
         RouteGate::none,
         [](C c, R r, S) -> QWidget* { return new FlowchartReferenceScreen(c, r); },
         {},
         {},
         section(3, "ui.navFlowcharts", "ui.flowcharts", QStringLiteral("Akış Şemaları"),
                 "account_tree", Accent::flowchartsSection)},
        {QStringLiteral("/flowcharts/:id"),
         RouteGate::none,
         [](C c, R r, S s) -> QWidget* {
             return new FlowchartDetailScreen(c, r, s.param(QStringLiteral("id")));
         },
         {},
         {},
         {}},
        {QStringLiteral("/search"),
         RouteGate::none,
         [](C c, R r, S) -> QWidget* { return new GlobalSearchScreen(c, r); },
         {},
         {},
         {}},
        {QStringLiteral("/ai"),
         RouteGate::none,
         [](C c, R r, S) -> QWidget* { return new AiTriageScreen(c, r); },
         {},
         {},
         {}},
    };
}

const QStringList& appRoutePatterns() {
    // Built at the first call and kept for the life of the program, so the returned reference
    // stays valid. It reflects the application's table, not one passed to makeAppRouter.
    static const QStringList patterns = [] {
        QStringList all;
        for (const RouteRow& row : appRouteTable()) {
            all.append(row.pattern);
        }
        return all;
    }();
    return patterns;
}

// Compares the pattern's text, so "/calc/:id" finds a row and "/calc/abc" does not. The pointer
// leads into the caller's list, which lets a row be changed before the table goes to
// makeAppRouter; adding or removing rows may invalidate it.
RouteRow* findRouteRow(QList<RouteRow>& table, const QString& pattern) {
    for (RouteRow& row : table) {
        if (row.pattern == pattern) {
            return &row;
        }
    }
    return nullptr;
}

// The const loop does not detach a shared QList. A temporary table would also bind here, and the
// pointer would dangle once it is destroyed.
const RouteRow* findRouteRow(const QList<RouteRow>& table, const QString& pattern) {
    for (const RouteRow& row : table) {
        if (row.pattern == pattern) {
            return &row;
        }
    }
    return nullptr;
}

QList<Route> appRoutes(StateContainer& container, Router& router, const QList<RouteRow>& table) {
    StateContainer* c = &container;
    Router* r = &router;
    QList<Route> routes;
    for (const RouteRow& row : table) {
        Route route;
        route.pattern = row.pattern;
        route.redirect = row.redirect;
        // The row is captured by value, so the routes do not depend on the table after this
        // function returns.
        route.build = [c, r, row](const RouteState& state) -> QWidget* {
            ScreenFactory factory = row.screen;
            // A match replaces the row's factory even when the special one is empty, which then
            // leads to the not-found page below. For a row with no special ids the lookup finds
            // nothing, whatever the parameter holds.
            const auto special = row.screensById.constFind(state.param(QStringLiteral("id")));
            if (special != row.screensById.constEnd()) {
                factory = special.value();
            }
            // This comes before the gate, so a path without a screen shows the not-found page even
            // where a guard would apply.
            if (!factory) {
                return notFound(*c, *r, state);
            }
            // A guard is handed build and may run it after this call has returned, when the state
            // reference could be gone; hence the copy.
            const RouteState kept = state;
            const auto build = [c, r, factory, kept]() -> QWidget* {
                return factory(*c, *r, kept);
            };
            // A gate value without a case here would drop through to the unguarded build, so a new
            // RouteGate needs its own case.
            switch (row.gate) {
            case RouteGate::none:
                break;
            case RouteGate::platform:
                return new IosCalculatorRouteGuard(*c, *r, build);
            case RouteGate::market:
                return new MarketProductsRouteGuard(*c, *r, build);
            }
            return build();
        };
        routes.append(route);
    }
    return routes;
}

std::unique_ptr<Router> makeAppRouter(StateContainer& container, QList<RouteRow> table) {
    auto router = std::make_unique<Router>(QList<Route>{}, nullptr);
    // The address stays the same when the unique_ptr is returned, because only ownership of the
    // router moves.
    Router* r = router.get();
    StateContainer* c = &container;
    router->setNotFound([c, r](const RouteState& state) { return notFound(*c, *r, state); });
    router->setRoutes(appRoutes(container, *router, table));
    // Taken from the table passed in rather than the cached list, so that a custom table brings
    // its own navigation.
    router->setDestinations(navDestinations(table));
    return router;
}

std::unique_ptr<Router> makeAppRouter(StateContainer& container) {
    return makeAppRouter(container, appRouteTable());
}

QList<NavDestination> navDestinations(const QList<RouteRow>& table) {
    QList<std::pair<int, NavDestination>> sections;
    for (const RouteRow& row : table) {
        if (!row.section) {
            continue;
        }
        const RouteSection& s = *row.section;
        // Example: "/drugs" has order 1 and icon "medication", giving "medication_outlined" and
        // "medication_rounded", with the platform flag true and the market flag false. A market
        // row sets both flags, and "/" sets neither.
        sections.append(
            {s.order,
             NavDestination{row.pattern, s.navLabelKey, s.labelKey, s.trLabel,
                            s.icon + QStringLiteral("_outlined"),
                            s.icon + QStringLiteral("_rounded"), row.gate != RouteGate::none,
                            row.gate == RouteGate::market, AppTheme::accent(s.accent)}});
    }
    // The application's rows arrive with orders 0, 4, 1, 2, 3 and leave as home, drugs, market
    // products, flowcharts, assistants. Being stable, the sort keeps table order between equal
    // numbers.
    std::stable_sort(sections.begin(), sections.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    QList<NavDestination> destinations;
    for (const auto& entry : sections) {
        destinations.append(entry.second);
    }
    return destinations;
}

const QList<NavDestination>& navDestinations() {
    static const QList<NavDestination> table = navDestinations(appRouteTable());
    return table;
}

// Filters the application's cached sections, so a router made over another table is not reflected
// here. The two switches are both bool: swapped arguments would still compile.
QList<NavDestination> visibleNavDestinations(bool iosGateActive, bool marketProductsEnabled) {
    return shownDestinations(navDestinations(), iosGateActive, marketProductsEnabled);
}
