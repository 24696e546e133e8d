#include "ui/app_router.h"
#include "ui/router.h"
#include "ui/screens/home_screen.h"
#include "ui/widgets/not_found_page.h"
#include "ui/widgets/route_guards.h"

#include "kit_fixture.h"

#include <QLabel>
#include <QStackedWidget>

namespace {

// A stand-in screen that names what the route handed it.
QWidget* screen(const QString& what) {
    auto* label = new QLabel(what);
    label->setObjectName(QStringLiteral("testScreen"));
    return label;
}

AppScreens allTestScreens() {
    using C = StateContainer&;
    using R = Router&;
    AppScreens s = defaultAppScreens();
    s.assistants = [](C, R) {
        return screen(QStringLiteral("assistants"));
    };
    s.assistantChecklist = [](C, R, QString id) {
        return screen("checklist " + id);
    };
    s.assistantWizard = [](C, R, QString id) {
        return screen("wizard " + id);
    };
    s.unitConverter = [](C, R) {
        return screen(QStringLiteral("unit converter"));
    };
    s.calculator = [](C, R, QString id, bool summary) {
        return screen("calc " + id + (summary ? " summary" : " plain"));
    };
    s.pediatricLiquidDose = [](C, R) {
        return screen(QStringLiteral("dosing"));
    };
    s.settings = [](C, R) {
        return screen(QStringLiteral("settings"));
    };
    s.references = [](C, R) {
        return screen(QStringLiteral("references"));
    };
    s.combinedAssessment = [](C, R, QStringList ids, std::optional<QString> condition) {
        return screen("combined [" + ids.join(',') + "] " + condition.value_or("none"));
    };
    s.drugs = [](C, R) {
        return screen(QStringLiteral("drugs"));
    };
    s.marketProducts = [](C, R, std::optional<QString> drug) {
        return screen("market " + drug.value_or("none"));
    };
    s.marketProductDetail = [](C, R, QString id) {
        return screen("product " + id);
    };
    s.drugDetail = [](C, R, QString id) {
        return screen("drug " + id);
    };
    s.flowcharts = [](C, R) {
        return screen(QStringLiteral("flowcharts"));
    };
    s.flowchartDetail = [](C, R, QString id) {
        return screen("flowchart " + id);
    };
    s.search = [](C, R) {
        return screen(QStringLiteral("search"));
    };
    s.aiTriage = [](C, R) {
        return screen(QStringLiteral("ai"));
    };
    return s;
}

class RoutesTest : public KitFixture {
protected:
    void SetUp() override {
        KitFixture::SetUp();
        m_router = makeAppRouter(m_container, allTestScreens());
        m_view.reset(m_router->view());
    }

    QWidget* page() const { return static_cast<QStackedWidget*>(m_view.get())->currentWidget(); }

    // What the current page shows: the stand-in's text, "home" or "not found".
    QString shown() const {
        QWidget* p = page();
        if (qobject_cast<NotFoundPage*>(p)) {
            return QStringLiteral("not found");
        }
        if (qobject_cast<HomeScreen*>(p)) {
            return QStringLiteral("home");
        }
        auto* guard = qobject_cast<RouteGuardBase*>(p);
        while (guard) {
            if (guard->showsHome()) {
                return QStringLiteral("home");
            }
            auto* inner = qobject_cast<RouteGuardBase*>(guard->child());
            if (!inner) {
                break;
            }
            guard = inner;
        }
        auto* label = p->findChild<QLabel*>(QStringLiteral("testScreen"));
        if (!label && p->objectName() == QLatin1String("testScreen")) {
            label = static_cast<QLabel*>(p);
        }
        return label ? label->text() : QStringLiteral("?");
    }

    std::unique_ptr<Router> m_router;
    std::unique_ptr<QWidget> m_view;
};

} // namespace

TEST_F(RoutesTest, TableHoldsTheSeventeenRoutesInOrder) {
    QStringList patterns;
    for (const Route& route : appRoutes(m_container, *m_router, allTestScreens())) {
        patterns.append(route.pattern);
    }
    EXPECT_EQ(patterns, appRoutePatterns());
    ASSERT_EQ(appRoutePatterns().size(), 17);
    EXPECT_EQ(appRoutePatterns().first(), QStringLiteral("/"));
    EXPECT_EQ(appRoutePatterns().last(), QStringLiteral("/ai"));
}

TEST_F(RoutesTest, DefaultTableHoldsOnlyTheScreensThatExist) {
    QStringList patterns;
    for (const Route& route : appRoutes(m_container, *m_router, defaultAppScreens())) {
        patterns.append(route.pattern);
    }
    EXPECT_EQ(patterns, (QStringList{QStringLiteral("/"), QStringLiteral("/calc/:id"),
                                     QStringLiteral("/settings"),
                                     QStringLiteral("/combined-assessment")}));
}

TEST_F(RoutesTest, PathsArgumentsAndExtras) {
    struct Case {
        QString location;
        QVariantMap extra;
        QString expectedLocation;
        QString expectedScreen;
    };
    const QVariantMap trueFlag{{"showLinkedSummary", true}};
    const QList<Case> cases{
        {"/", {}, "/", "home"},
        {"/calc/unit_converter", {}, "/unit-converter", "unit converter"},
        {"/calc/unit_converter", trueFlag, "/unit-converter", "unit converter"},
        {"/calc/ped_dose", trueFlag, "/calc/ped_dose", "dosing"},
        {"/calc/bmi", {{"showLinkedSummary", "true"}}, "/calc/bmi", "calc bmi plain"},
        {"/calc/bmi", {{"showLinkedSummary", 1}}, "/calc/bmi", "calc bmi plain"},
        {"/calc/bmi", trueFlag, "/calc/bmi", "calc bmi summary"},
        {"/calc/bmi",
         {{"showLinkedSummary", true}, {"source", "flowchart"}},
         "/calc/bmi",
         "calc bmi summary"},
        {"/calc/Unit_Converter", {}, "/calc/Unit_Converter", "calc Unit_Converter plain"},
        {"/combined-assessment", {}, "/combined-assessment", "combined [] none"},
        {"/combined-assessment",
         {{"calcIds", QStringList{"heart", "bmi"}}, {"conditionId", "chest_pain"}},
         "/combined-assessment",
         "combined [heart,bmi] chest_pain"},
        {"/combined-assessment",
         {{"calcIds", QVariantList{"heart", 3}}, {"conditionId", 7}},
         "/combined-assessment",
         "combined [] none"},
        {"/assistants/checklist/abc-1", {}, "/assistants/checklist/abc-1", "checklist abc-1"},
        {"/assistants/wizard/w_2", {}, "/assistants/wizard/w_2", "wizard w_2"},
        {"/drugs/Aspirin", {}, "/drugs/Aspirin", "drug Aspirin"},
        {"/flowcharts/sepsis", {}, "/flowcharts/sepsis", "flowchart sepsis"},
        {"/search", {}, "/search", "search"},
        {"/ai", {}, "/ai", "ai"},
        {"/nowhere", {}, "/nowhere", "not found"},
        {"/drugs/a/b", {}, "/drugs/a/b", "not found"},
    };
    for (const Case& c : cases) {
        m_router->go(c.location, c.extra);
        EXPECT_EQ(m_router->currentLocation(), c.expectedLocation) << c.location.toStdString();
        EXPECT_EQ(shown(), c.expectedScreen) << c.location.toStdString();
    }
}

TEST_F(RoutesTest, MarketRouteWaitsForTheSwitchAndKeepsItsPath) {
    auto& market = m_container.get(marketProductsEnabledProvider);
    m_router->go(QStringLiteral("/market-products?drug=amoxicillin"));
    settle(market);
    EXPECT_EQ(shown(), QStringLiteral("market amoxicillin")); // absent preference: on
    setMarket(false);
    EXPECT_EQ(shown(), QStringLiteral("home"));
    EXPECT_EQ(m_router->currentLocation(), QStringLiteral("/market-products?drug=amoxicillin"));
    setMarket(true);
    EXPECT_EQ(shown(), QStringLiteral("market amoxicillin"));

    m_router->go(QStringLiteral("/market-products"));
    EXPECT_EQ(shown(), QStringLiteral("market none"));
    m_router->go(QStringLiteral("/market-products/mp_abc"));
    EXPECT_EQ(shown(), QStringLiteral("product mp_abc"));
    // Market pages are also subject to the platform gate.
    setGate(true);
    EXPECT_EQ(shown(), QStringLiteral("home"));
    setGate(false);
    EXPECT_EQ(shown(), QStringLiteral("product mp_abc"));
}

TEST_F(RoutesTest, GateWithholdsItsRoutesAtOnce) {
    const QStringList gated{"/assistants", "/calc/bmi", "/drugs", "/drugs/x",
                            "/combined-assessment"};
    const QStringList open{"/unit-converter", "/settings", "/references", "/flowcharts", "/ai"};
    setGate(true);
    for (const QString& location : gated) {
        m_router->go(location);
        EXPECT_EQ(shown(), QStringLiteral("home")) << location.toStdString();
        EXPECT_EQ(m_router->currentLocation(), location);
    }
    for (const QString& location : open) {
        m_router->go(location);
        EXPECT_NE(shown(), QStringLiteral("home")) << location.toStdString();
    }
    m_router->go(QStringLiteral("/drugs"));
    setGate(false);
    EXPECT_EQ(shown(), QStringLiteral("drugs"));
    setGate(true);
    EXPECT_EQ(shown(), QStringLiteral("home"));
}

TEST_F(RoutesTest, ScreensNotYetBuiltShowTheNotFoundPage) {
    auto router = makeAppRouter(m_container);
    std::unique_ptr<QWidget> view(router->view());
    router->go(QStringLiteral("/drugs"));
    auto* stack = static_cast<QStackedWidget*>(view.get());
    EXPECT_NE(qobject_cast<NotFoundPage*>(stack->currentWidget()), nullptr);
    router->go(QStringLiteral("/"));
    EXPECT_NE(qobject_cast<HomeScreen*>(stack->currentWidget()), nullptr);
}
