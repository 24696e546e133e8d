#include "ui/app_router.h"

#include "ui/router.h"
#include "ui/screens/calculator_screen.h"
#include "ui/screens/combined_assessment_screen.h"
#include "ui/screens/drug_detail_screen.h"
#include "ui/screens/drug_reference_screen.h"
#include "ui/screens/home_screen.h"
#include "ui/screens/settings_screen.h"
#include "ui/widgets/not_found_page.h"
#include "ui/widgets/route_guards.h"

namespace {

const QString unitConverterId = QStringLiteral("unit_converter");
const QString pediatricDoseId = QStringLiteral("ped_dose");

QWidget* notFound(const RouteState& state) {
    return new NotFoundPage(state.location);
}

} // namespace

namespace route_args {

bool showLinkedSummary(const QVariantMap& extra) {
    const QVariant value = extra.value(QStringLiteral("showLinkedSummary"));
    return value.typeId() == QMetaType::Bool && value.toBool();
}

QStringList calcIds(const QVariantMap& extra) {
    const QVariant value = extra.value(QStringLiteral("calcIds"));
    if (value.typeId() == QMetaType::QStringList) {
        return value.toStringList();
    }
    if (value.typeId() != QMetaType::QVariantList) {
        return {};
    }
    QStringList ids;
    for (const QVariant& element : value.toList()) {
        if (element.typeId() != QMetaType::QString) {
            return {};
        }
        ids.append(element.toString());
    }
    return ids;
}

std::optional<QString> conditionId(const QVariantMap& extra) {
    const QVariant value = extra.value(QStringLiteral("conditionId"));
    if (value.typeId() != QMetaType::QString) {
        return std::nullopt;
    }
    return value.toString();
}

} // namespace route_args

AppScreens defaultAppScreens() {
    AppScreens screens;
    screens.home = [](StateContainer& c, Router& r) -> QWidget* {
        return new HomeScreen(c, r);
    };
    screens.calculator = [](StateContainer& c, Router& r, QString id, bool summary) -> QWidget* {
        return new CalculatorScreen(c, r, std::move(id), summary);
    };
    screens.settings = [](StateContainer& c, Router& r) -> QWidget* {
        return new SettingsScreen(c, r);
    };
    screens.combinedAssessment = [](StateContainer& c, Router& r, QStringList ids,
                                    std::optional<QString> condition) -> QWidget* {
        return new CombinedAssessmentScreen(c, r, std::move(ids), std::move(condition));
    };
    screens.drugs = [](StateContainer& c, Router& r) -> QWidget* {
        return new DrugReferenceScreen(c, r);
    };
    screens.drugDetail = [](StateContainer& c, Router& r, QString id) -> QWidget* {
        return new DrugDetailScreen(c, r, std::move(id));
    };
    return screens;
}

const QStringList& appRoutePatterns() {
    static const QStringList patterns{
        QStringLiteral("/"),
        QStringLiteral("/assistants"),
        QStringLiteral("/assistants/checklist/:id"),
        QStringLiteral("/assistants/wizard/:id"),
        QStringLiteral("/unit-converter"),
        QStringLiteral("/calc/:id"),
        QStringLiteral("/settings"),
        QStringLiteral("/references"),
        QStringLiteral("/combined-assessment"),
        QStringLiteral("/drugs"),
        QStringLiteral("/market-products"),
        QStringLiteral("/market-products/:id"),
        QStringLiteral("/drugs/:id"),
        QStringLiteral("/flowcharts"),
        QStringLiteral("/flowcharts/:id"),
        QStringLiteral("/search"),
        QStringLiteral("/ai"),
    };
    return patterns;
}

QList<Route> appRoutes(StateContainer& container, Router& router, const AppScreens& screens) {
    StateContainer* c = &container;
    Router* r = &router;
    using Build = std::function<QWidget*(const RouteState&)>;
    const auto gate = [c, r](std::function<QWidget*()> screen) -> QWidget* {
        return new IosCalculatorRouteGuard(*c, *r, std::move(screen));
    };
    const auto market = [c, r](std::function<QWidget*()> screen) -> QWidget* {
        return new MarketProductsRouteGuard(*c, *r, std::move(screen));
    };

    QList<Route> routes;
    const auto add = [&routes](const QString& pattern, bool present, Build build) {
        if (present) {
            routes.append({pattern, {}, std::move(build)});
        }
    };
    const QStringList& p = appRoutePatterns();

    add(p[0], bool(screens.home),
        [c, r, f = screens.home](const RouteState&) { return f(*c, *r); });
    add(p[1], bool(screens.assistants), [c, r, gate, f = screens.assistants](const RouteState&) {
        return gate([c, r, f] { return f(*c, *r); });
    });
    add(p[2], bool(screens.assistantChecklist),
        [c, r, gate, f = screens.assistantChecklist](const RouteState& s) {
            const QString id = s.param(QStringLiteral("id"));
            return gate([c, r, f, id] { return f(*c, *r, id); });
        });
    add(p[3], bool(screens.assistantWizard),
        [c, r, gate, f = screens.assistantWizard](const RouteState& s) {
            const QString id = s.param(QStringLiteral("id"));
            return gate([c, r, f, id] { return f(*c, *r, id); });
        });
    add(p[4], bool(screens.unitConverter),
        [c, r, f = screens.unitConverter](const RouteState&) { return f(*c, *r); });
    if (screens.calculator || screens.pediatricLiquidDose) {
        Route calc;
        calc.pattern = p[5];
        calc.redirect = [](const RouteState& s) -> std::optional<QString> {
            if (s.param(QStringLiteral("id")) == unitConverterId) {
                return QStringLiteral("/unit-converter");
            }
            return std::nullopt;
        };
        calc.build = [c, r, gate, calculator = screens.calculator,
                      dose = screens.pediatricLiquidDose](const RouteState& s) -> QWidget* {
            const QString id = s.param(QStringLiteral("id"));
            if (id == pediatricDoseId) {
                if (!dose) {
                    return notFound(s);
                }
                return gate([c, r, dose] { return dose(*c, *r); });
            }
            if (!calculator) {
                return notFound(s);
            }
            const bool summary = route_args::showLinkedSummary(s.extra);
            return gate(
                [c, r, calculator, id, summary] { return calculator(*c, *r, id, summary); });
        };
        routes.append(calc);
    }
    add(p[6], bool(screens.settings),
        [c, r, f = screens.settings](const RouteState&) { return f(*c, *r); });
    add(p[7], bool(screens.references),
        [c, r, f = screens.references](const RouteState&) { return f(*c, *r); });
    add(p[8], bool(screens.combinedAssessment),
        [c, r, gate, f = screens.combinedAssessment](const RouteState& s) {
            const QStringList ids = route_args::calcIds(s.extra);
            const std::optional<QString> condition = route_args::conditionId(s.extra);
            return gate([c, r, f, ids, condition] { return f(*c, *r, ids, condition); });
        });
    add(p[9], bool(screens.drugs), [c, r, gate, f = screens.drugs](const RouteState&) {
        return gate([c, r, f] { return f(*c, *r); });
    });
    add(p[10], bool(screens.marketProducts),
        [c, r, market, f = screens.marketProducts](const RouteState& s) {
            const std::optional<QString> drug = s.queryValue(QStringLiteral("drug"));
            return market([c, r, f, drug] { return f(*c, *r, drug); });
        });
    add(p[11], bool(screens.marketProductDetail),
        [c, r, market, f = screens.marketProductDetail](const RouteState& s) {
            const QString id = s.param(QStringLiteral("id"));
            return market([c, r, f, id] { return f(*c, *r, id); });
        });
    add(p[12], bool(screens.drugDetail), [c, r, gate, f = screens.drugDetail](const RouteState& s) {
        const QString id = s.param(QStringLiteral("id"));
        return gate([c, r, f, id] { return f(*c, *r, id); });
    });
    add(p[13], bool(screens.flowcharts),
        [c, r, f = screens.flowcharts](const RouteState&) { return f(*c, *r); });
    add(p[14], bool(screens.flowchartDetail),
        [c, r, f = screens.flowchartDetail](const RouteState& s) {
            return f(*c, *r, s.param(QStringLiteral("id")));
        });
    add(p[15], bool(screens.search),
        [c, r, f = screens.search](const RouteState&) { return f(*c, *r); });
    add(p[16], bool(screens.aiTriage),
        [c, r, f = screens.aiTriage](const RouteState&) { return f(*c, *r); });
    return routes;
}

std::unique_ptr<Router> makeAppRouter(StateContainer& container, AppScreens screens) {
    auto router = std::make_unique<Router>(QList<Route>{}, notFound);
    router->setRoutes(appRoutes(container, *router, screens));
    return router;
}

std::unique_ptr<Router> makeAppRouter(StateContainer& container) {
    return makeAppRouter(container, defaultAppScreens());
}
