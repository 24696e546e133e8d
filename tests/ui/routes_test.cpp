/*
 * Checks the route table and what the router shows for a location: patterns, gates, redirects,
 * path and query values, extras and the not-found page. Most tests swap the table's screen
 * factories for labels that spell out the arguments they received, navigate with go(), and compare
 * the text on the current page with the expected one. Guards sit between the router and a gated
 * screen, so flipping the platform gate or the market switch changes the page while the location
 * stays. The last tests build a router from the application's own table, one of them with a row
 * altered, and look at the real screens.
 */
#include "ui/app_router.h"
#include "ui/kit/painters.h"
#include "ui/kit/text_label.h"
#include "ui/router.h"
#include "ui/routing/route_guards.h"
#include "ui/routing/routes.h"
#include "ui/screens/home_screen.h"
#include "ui/screens/not_found_screen.h"
#include "ui/widgets/cor_bottom_nav.h"

#include "kit_fixture.h"
#include "support/router_view.h"
#include "support/screenshot.h"
#include "support/wait.h"
#include "support/window_input.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QStackedWidget>
#include <QTest>

#include <algorithm>
#include <iterator>

namespace ui_routes_test {

namespace {

// A stand-in screen that names what the route handed it.
QWidget* screen(const QString& what) {
    // Has no parent, so whoever receives it from the factory takes it over. The object name is
    // what shown() searches for, and the text is what it reports.
    auto* label = new QLabel(what);
    label->setObjectName(QStringLiteral("testScreen"));
    return label;
}

// The application's table with a stand-in screen in every row.
QList<RouteRow> allTestScreens() {
    using C = StateContainer&;
    using R = Router&;
    using S = const RouteState&;
    // Starts from a copy of the application's rows, so patterns, gates, sections and order stay
    // real and just the factories change. The "/" row is left as it is, which is why shown()
    // recognises home by its HomeScreen type.
    QList<RouteRow> table = appRouteTable();
    const auto put = [&table](const char* pattern, ScreenFactory factory) {
        RouteRow* row = findRouteRow(table, QString::fromLatin1(pattern));
        // A fatal assertion returns from this lambda only: a pattern missing from the table is
        // reported, its row is skipped, and the remaining rows are still filled.
        ASSERT_NE(row, nullptr) << pattern;
        row->screen = std::move(factory);
    };
    // Captured by value in the factories below, since they are called long after this function has
    // returned.
    const auto id = [](S s) {
        return s.param(QStringLiteral("id"));
    };
    put("/assistants", [](C, R, S) { return screen(QStringLiteral("assistants")); });
    put("/assistants/checklist/:id", [id](C, R, S s) { return screen("checklist " + id(s)); });
    put("/assistants/wizard/:id", [id](C, R, S s) { return screen("wizard " + id(s)); });
    put("/unit-converter", [](C, R, S) { return screen(QStringLiteral("unit converter")); });
    put("/calc/:id", [id](C, R, S s) {
        return screen("calc " + id(s) +
                      (route_args::showLinkedSummary(s.extra) ? " summary" : " plain"));
    });
    findRouteRow(table, QStringLiteral("/calc/:id"))->screensById[QStringLiteral("ped_dose")] =
        [](C, R, S) {
            return screen(QStringLiteral("dosing"));
        };
    put("/settings", [](C, R, S) { return screen(QStringLiteral("settings")); });
    put("/references", [](C, R, S) { return screen(QStringLiteral("references")); });
    // Spells out both arguments, so a lost one shows up in the text: ids "heart" and "bmi" with
    // condition "chest_pain" give "combined [heart,bmi] chest_pain", and no extras give "combined
    // [] none".
    put("/combined-assessment", [](C, R, S s) {
        return screen("combined [" + route_args::calcIds(s.extra).join(',') + "] " +
                      route_args::conditionId(s.extra).value_or("none"));
    });
    put("/drugs", [](C, R, S) { return screen(QStringLiteral("drugs")); });
    put("/market-products", [](C, R, S s) {
        return screen("market " + s.queryValue(QStringLiteral("drug")).value_or("none"));
    });
    put("/market-products/:id", [id](C, R, S s) { return screen("product " + id(s)); });
    put("/drugs/:id", [id](C, R, S s) { return screen("drug " + id(s)); });
    put("/flowcharts", [](C, R, S) { return screen(QStringLiteral("flowcharts")); });
    put("/flowcharts/:id", [id](C, R, S s) { return screen("flowchart " + id(s)); });
    put("/search", [](C, R, S) { return screen(QStringLiteral("search")); });
    put("/ai", [](C, R, S) { return screen(QStringLiteral("ai")); });
    return table;
}

class RoutesTest : public KitFixture, public RouterAndView {
protected:
    void SetUp() override {
        // The base set-up goes first, because the router is built on the container that KitFixture
        // holds.
        KitFixture::SetUp();
        makeRouterAndView(m_container, allTestScreens());
    }

    // What the current page shows: the stand-in's text, "home" or "not found".
    QString shown() const {
        QWidget* p = currentPage();
        if (qobject_cast<NotFoundScreen*>(p)) {
            return QStringLiteral("not found");
        }
        if (qobject_cast<HomeScreen*>(p)) {
            return QStringLiteral("home");
        }
        auto* guard = qobject_cast<RouteGuardBase*>(p);
        // Guards can be nested, so they are walked from the outside in. One guard that shows home
        // settles the answer, whatever the guards inside it would say. Otherwise the loop stops at
        // the innermost guard and the label is looked up below.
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
        // findChild() searches descendants and not the page itself, so a page that is the bare
        // label, with no guard around it, needs the name check that follows. The cast there rests
        // on the name being given to nothing but the QLabel made by screen().
        auto* label = p->findChild<QLabel*>(QStringLiteral("testScreen"));
        if (!label && p->objectName() == QLatin1String("testScreen")) {
            label = static_cast<QLabel*>(p);
        }
        // A page with none of the known contents gives "?", which matches no expected text and so
        // fails the comparison instead of dereferencing null.
        return label ? label->text() : QStringLiteral("?");
    }
};

} // namespace

TEST_F(RoutesTest, TableHoldsTheSeventeenRoutesInOrder) {
    QStringList patterns;
    // Goes through the routes actually built from the table, so a row that is dropped or moved on
    // the way to the router shows up as a difference from appRoutePatterns().
    for (const Route& route : appRoutes(m_container, *m_router, allTestScreens())) {
        patterns.append(route.pattern);
    }
    EXPECT_EQ(patterns, appRoutePatterns());
    ASSERT_EQ(appRoutePatterns().size(), 17);
    EXPECT_EQ(appRoutePatterns().first(), QStringLiteral("/"));
    EXPECT_EQ(appRoutePatterns().last(), QStringLiteral("/ai"));
}

TEST_F(RoutesTest, EveryRowsGateAndScreenAsData) {
    struct Case {
        QString pattern;
        RouteGate gate;
        bool built; // the screen exists in this build
    };
    const QList<Case> cases{
        {"/", RouteGate::none, true},
        {"/assistants", RouteGate::platform, true},
        {"/assistants/checklist/:id", RouteGate::platform, true},
        {"/assistants/wizard/:id", RouteGate::platform, true},
        {"/unit-converter", RouteGate::none, true},
        {"/calc/:id", RouteGate::platform, true},
        {"/settings", RouteGate::none, true},
        {"/references", RouteGate::none, true},
        {"/combined-assessment", RouteGate::platform, true},
        {"/drugs", RouteGate::platform, true},
        {"/market-products", RouteGate::market, true},
        {"/market-products/:id", RouteGate::market, true},
        {"/drugs/:id", RouteGate::platform, true},
        {"/flowcharts", RouteGate::none, true},
        {"/flowcharts/:id", RouteGate::none, true},
        {"/search", RouteGate::none, true},
        {"/ai", RouteGate::none, true},
    };
    const QList<RouteRow> table = appRouteTable();
    // The sizes must agree before the loop, as it indexes both lists with the same i. Rows are
    // compared by position, so a changed order fails as well.
    ASSERT_EQ(table.size(), cases.size());
    for (qsizetype i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        EXPECT_EQ(table[i].pattern, c.pattern);
        EXPECT_EQ(table[i].gate, c.gate) << c.pattern.toStdString();
        // Tests whether the factory is set, without calling it: no screen is constructed here.
        EXPECT_EQ(bool(table[i].screen), c.built) << c.pattern.toStdString();
    }
    // The calculator path's "ped_dose" opens the dosing tools.
    const RouteRow* calc = findRouteRow(table, QStringLiteral("/calc/:id"));
    // Must hold before the next line means anything: value() on a missing key returns a default,
    // empty factory, which would look the same as an entry with no screen.
    ASSERT_TRUE(calc->screensById.contains(QStringLiteral("ped_dose")));
    EXPECT_TRUE(bool(calc->screensById.value(QStringLiteral("ped_dose"))));
}

TEST_F(RoutesTest, SectionsComeFromTheSameRows) {
    // The bottom navigation and the section links read the rows with a section: their paths,
    // in navigation order, gated exactly as their rows.
    struct Case {
        QString path;
        bool iosGated;
        bool needsMarket;
        QString icon;
    };
    // The two flags are not exclusive: "/market-products" carries both, because its market gate
    // also counts as a platform gate.
    const QList<Case> cases{
        {"/", false, false, "calculate_outlined"},
        {"/drugs", true, false, "medication_outlined"},
        {"/market-products", true, true, "local_pharmacy_outlined"},
        {"/flowcharts", false, false, "account_tree_outlined"},
        {"/assistants", true, false, "medical_services_outlined"},
    };
    const QList<NavDestination>& destinations = navDestinations();
    const QList<RouteRow> table = appRouteTable();
    ASSERT_EQ(destinations.size(), cases.size());
    for (qsizetype i = 0; i < cases.size(); ++i) {
        EXPECT_EQ(destinations[i].path, cases[i].path);
        EXPECT_EQ(destinations[i].iosGated, cases[i].iosGated) << cases[i].path.toStdString();
        EXPECT_EQ(destinations[i].needsMarketProducts, cases[i].needsMarket);
        EXPECT_EQ(destinations[i].icon, cases[i].icon);
        EXPECT_TRUE(destinations[i].accent.isValid());
        const RouteRow* row = findRouteRow(table, cases[i].path);
        ASSERT_NE(row, nullptr);
        // Ties the expectation back to the row: any gate other than none, market included, must
        // appear as iosGated in the navigation.
        EXPECT_EQ(row->gate != RouteGate::none, cases[i].iosGated);
    }
}

TEST(RoutePaths, BuildersSpellEveryPath) {
    // Ids are percent-encoded so that they can't change the shape of the address. The slash in
    // "a/b c" becomes %2F and the id remains one path segment; the ampersand in "a&b" becomes %26
    // and doesn't end the drug parameter.
    const QList<std::pair<QString, QString>> cases{
        {routes::home(), "/"},
        {routes::calc(QStringLiteral("bmi")), "/calc/bmi"},
        {routes::calc(QStringLiteral("a/b c")), "/calc/a%2Fb%20c"},
        {routes::combinedAssessment(), "/combined-assessment"},
        {routes::settings(), "/settings"},
        {routes::references(), "/references"},
        {routes::unitConverter(), "/unit-converter"},
        {routes::drugs(), "/drugs"},
        {routes::drug(QStringLiteral("aspirin")), "/drugs/aspirin"},
        {routes::marketProducts(), "/market-products"},
        {routes::marketProducts(QStringLiteral("amoxicillin")),
         "/market-products?drug=amoxicillin"},
        {routes::marketProducts(QStringLiteral("a&b")), "/market-products?drug=a%26b"},
        {routes::marketProduct(QStringLiteral("mp_1")), "/market-products/mp_1"},
        {routes::flowcharts(), "/flowcharts"},
        {routes::flowchart(QStringLiteral("sepsis")), "/flowcharts/sepsis"},
        {routes::assistants(), "/assistants"},
        {routes::checklist(QStringLiteral("n1")), "/assistants/checklist/n1"},
        {routes::wizard(QStringLiteral("w1")), "/assistants/wizard/w1"},
        {routes::search(), "/search"},
        {routes::ai(), "/ai"},
    };
    for (const auto& [built, expected] : cases) {
        EXPECT_EQ(built, expected);
    }
}

// The other half of the builders' test: what they encode, the router must decode. "a&b" travels as
// "drug=a%26b" and reaches the screen as "a&b" again.
TEST_F(RoutesTest, BuiltPathsReachTheirScreens) {
    const QList<std::pair<QString, QString>> cases{
        {routes::calc(QStringLiteral("bmi")), "calc bmi plain"},
        {routes::drug(QStringLiteral("aspirin")), "drug aspirin"},
        {routes::marketProducts(QStringLiteral("a&b")), "market a&b"},
        {routes::checklist(QStringLiteral("n1")), "checklist n1"},
        {routes::flowchart(QStringLiteral("sepsis")), "flowchart sepsis"},
    };
    for (const auto& [location, expected] : cases) {
        m_router->go(location);
        EXPECT_EQ(shown(), expected) << location.toStdString();
    }
}

TEST_F(RoutesTest, PathsArgumentsAndExtras) {
    struct Case {
        QString location;
        QVariantMap extra;
        // Differs from the requested location just for the redirect: "/calc/unit_converter" ends
        // at "/unit-converter", with or without extras. The match is case-sensitive, so
        // "/calc/Unit_Converter" stays an ordinary calculator id.
        QString expectedLocation;
        QString expectedScreen;
    };
    const QVariantMap trueFlag{{"showLinkedSummary", true}};
    // Extras count only with the exact type. The text "true" and the number 1 leave
    // showLinkedSummary off. A calcIds list with one non-text item, {"heart", 3}, is dropped whole
    // and not cut down to "heart", and the number 7 is no conditionId. Unknown keys such as
    // "source" are ignored. "/drugs/a/b" has one segment too many for "/drugs/:id", so it finds no
    // page.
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
        // The same router serves the whole list, so a case also shows that nothing of the previous
        // location or its extras is carried over.
        m_router->go(c.location, c.extra);
        EXPECT_EQ(m_router->currentLocation(), c.expectedLocation) << c.location.toStdString();
        EXPECT_EQ(shown(), c.expectedScreen) << c.location.toStdString();
    }
}

TEST_F(RoutesTest, MarketRouteWaitsForTheSwitchAndKeepsItsPath) {
    auto& market = m_container.get(marketProductsEnabledProvider);
    m_router->go(QStringLiteral("/market-products?drug=amoxicillin"));
    // The switch is read from stored preferences, so its value has to settle before the page is
    // checked.
    settle(market);
    EXPECT_EQ(shown(), QStringLiteral("market amoxicillin")); // absent preference: on
    // Only the switch changes from here to the next go(). The location keeps its query, so turning
    // the switch on again brings back the same product list, filter included, with no new
    // navigation.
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
    // The market switch is still on at this point, so it is the platform gate alone that replaces
    // the page with home.
    EXPECT_EQ(shown(), QStringLiteral("home"));
    setGate(false);
    EXPECT_EQ(shown(), QStringLiteral("product mp_abc"));
}

TEST_F(RoutesTest, GateWithholdsItsRoutesAtOnce) {
    const QStringList gated{"/assistants", "/calc/bmi", "/drugs", "/drugs/x",
                            "/combined-assessment"};
    const QStringList open{"/unit-converter", "/settings", "/references", "/flowcharts", "/ai"};
    // Closed before the first navigation, so these routes are withheld on arrival. The closing
    // lines of the test cover the other order, where the gate changes while the page is already
    // open.
    setGate(true);
    for (const QString& location : gated) {
        m_router->go(location);
        EXPECT_EQ(shown(), QStringLiteral("home")) << location.toStdString();
        // Home is shown in place of the page, not navigated to: the address stays the requested
        // one, so the page can appear when the gate opens.
        EXPECT_EQ(m_router->currentLocation(), location);
    }
    for (const QString& location : open) {
        m_router->go(location);
        // Checks just that home isn't shown; what each open route does show is covered by the
        // tests above.
        EXPECT_NE(shown(), QStringLiteral("home")) << location.toStdString();
    }
    m_router->go(QStringLiteral("/drugs"));
    setGate(false);
    EXPECT_EQ(shown(), QStringLiteral("drugs"));
    setGate(true);
    EXPECT_EQ(shown(), QStringLiteral("home"));
}

// An address without a page: the title, the address itself and a way home, in each language;
// grabbed in both themes, narrow and wide.
TEST_F(RoutesTest, TheNotFoundPageNamesTheAddressAndLeadsHome) {
    const struct {
        const char* lang;
        const char* title;
        const char* button;
    } cases[] = {{"tr", "Sayfa Bulunamadı", "Ana Sayfaya Dön"},
                 {"en", "Page Not Found", "Back to Home"},
                 {"de", "Seite nicht gefunden", "Zur Startseite"}};
    const QString address = QStringLiteral("/no/such/page");
    ScreenshotSeries series;
    series.widths = {420, 1400};
    series.applyTheme = [this](bool dark) {
        setDark(dark);
    };
    series.applyLang = [this](const QString& lang) {
        setLang(lang);
    };
    series.run([&](const ScreenshotCase& shot) {
        // Picks the expected texts by the language of the shot. The result is used directly, so a
        // language added to the series needs a row in cases too.
        const auto& c = *std::find_if(std::begin(cases), std::end(cases), [&shot](const auto& row) {
            return shot.lang == QLatin1String(row.lang);
        });
        m_router->go(address);
        m_view->resize(shot.width, 800);
        m_view->show();
        ASSERT_TRUE(waitForPostedEvents(6)); // the page laid out at the new width
        // A fatal assertion leaves this lambda only: the rest of the shot is skipped, and the code
        // after run() is still reached.
        ASSERT_EQ(shown(), QStringLiteral("not found"));
        QWidget* page = currentPage();
        EXPECT_EQ(page->findChild<TextLabel*>(QStringLiteral("notFoundTitle"))->text(),
                  QString::fromUtf8(c.title));
        EXPECT_EQ(page->findChild<TextLabel*>(QStringLiteral("notFoundLocation"))->text(), address);
        EXPECT_EQ(page->findChild<QAbstractButton*>(QStringLiteral("notFoundBackHome"))->text(),
                  QString::fromUtf8(c.button));
        expectScreenshot(m_view.get(), QStringLiteral("not_found_") + shot.tag(), shot.dark);
    });
    // The page left by the last shot is still open, so its button is looked up afresh here;
    // pointers from earlier shots may belong to pages since replaced.
    auto* home = currentPage()->findChild<QAbstractButton*>(QStringLiteral("notFoundBackHome"));
    clickThroughWindow(home, home->rect().center());
    // Lets the events still pending after the click be handled before the page is read.
    QCoreApplication::processEvents();
    EXPECT_EQ(shown(), QStringLiteral("home"));
}

TEST_F(RoutesTest, ScreensNotYetBuiltShowTheNotFoundPage) {
    // A row whose screen is not built, whichever rows are built in this build.
    QList<RouteRow> table = appRouteTable();
    // Emptying one factory in a copy of the table makes the case independent of which screens the
    // application has. The row itself stays, so the location still matches a route and the page
    // comes from the missing screen.
    findRouteRow(table, QStringLiteral("/references"))->screen = nullptr;
    auto router = makeAppRouter(m_container, table);
    // Takes ownership of the view. Being declared after the router, it is destroyed before it.
    std::unique_ptr<QWidget> view(router->view());
    router->go(QStringLiteral("/references"));
    auto* stack = static_cast<QStackedWidget*>(view.get());
    EXPECT_NE(qobject_cast<NotFoundScreen*>(stack->currentWidget()), nullptr);
    // Home still opens, so the empty factory affects its own row and not the rest of the table.
    router->go(QStringLiteral("/"));
    EXPECT_NE(qobject_cast<HomeScreen*>(stack->currentWidget()), nullptr);
}

TEST_F(KitFixture, TheBottomNavigationShowsTheSectionsOfItsRoutersTable) {
    // The scaffold takes the sections from the router it is given, so a table without the
    // flowcharts' section offers no flowcharts item, and the order stays the table's.
    setGate(false);
    // With the gate open and the market switch on, no section is held back for those reasons, and
    // the missing item can be put down to the altered table alone.
    setMarket(true);
    QList<RouteRow> table = appRouteTable();
    // Clears the section and leaves the route in place. It must happen before the router is built,
    // since the navigation gets its sections through that router.
    findRouteRow(table, QStringLiteral("/flowcharts"))->section.reset();
    RouterAndView app;
    app.makeRouterAndView(m_container, table);
    app.m_router->go(QStringLiteral("/"));
    app.m_view->resize(400, 800);
    app.m_view->show();
    QCoreApplication::processEvents();
    auto* nav = app.currentPage()->findChild<CorBottomNav*>();
    ASSERT_NE(nav, nullptr);
    EXPECT_EQ(nav->itemPaths(), (QStringList{"/", "/drugs", "/market-products", "/assistants"}));
}

TEST_F(KitFixture, AScreenOpenedByAClickFocusesWithoutARingUntilAKey) {
    // The screen a click opens gives its first control the focus; the ring is for the keyboard,
    // so it shows only once a key is pressed.
    setGate(false);
    RouterAndView app;
    app.makeRouterAndView(m_container);
    app.m_router->go(QStringLiteral("/"));
    app.m_view->resize(400, 800);
    app.m_view->show();
    // QApplication::focusWidget() reports the focus of the active window, so without this it could
    // be null however the page sets its focus.
    QApplication::setActiveWindow(app.m_view.get());
    QCoreApplication::processEvents();
    auto* nav = app.currentPage()->findChild<CorBottomNav*>();
    ASSERT_NE(nav, nullptr);
    // Looked up by path, so the test doesn't depend on the item's position. indexOf() gives -1
    // when the item isn't there, which the assertion stops before itemAt() is called.
    const qsizetype index = nav->itemPaths().indexOf(QStringLiteral("/assistants"));
    ASSERT_GE(index, 0);
    QWidget* item = nav->itemAt(int(index));
    clickThroughWindow(item, item->rect().center());
    ASSERT_TRUE(waitUntil([&] { return app.m_router->currentPath() == "/assistants"; }));
    // The path can change before the new page has been given its focus, so pending events are run
    // once more before the focus is read.
    waitForPostedEvents();
    QWidget* focused = QApplication::focusWidget();
    ASSERT_NE(focused, nullptr);
    // Makes sure the focus is inside the newly opened page; a control left focused elsewhere would
    // make the ring check below meaningless.
    ASSERT_TRUE(app.currentPage()->isAncestorOf(focused));
    EXPECT_FALSE(kit::showsFocusRing(focused)) << focused->objectName().toStdString();
    // Tab both counts as the key press and moves the focus, so the ring is checked on the widget
    // focused afterwards, not on the first one.
    QTest::keyClick(focused, Qt::Key_Tab);
    QWidget* next = QApplication::focusWidget();
    ASSERT_NE(next, nullptr);
    EXPECT_TRUE(kit::showsFocusRing(next)) << next->objectName().toStdString();
}

} // namespace ui_routes_test
