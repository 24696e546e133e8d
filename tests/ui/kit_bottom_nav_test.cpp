#include "core/data/l10n/i18n.h"
#include "ui/app_router.h"
#include "ui/router.h"
#include "ui/widgets/cor_bottom_nav.h"

#include "kit_fixture.h"
#include "support/screenshot.h"

#include <QAbstractButton>

namespace {

class KitBottomNavTest : public KitFixture {
protected:
    void SetUp() override {
        KitFixture::SetUp();
        m_router = makeAppRouter(m_container);
    }
    std::unique_ptr<Router> m_router;
};

} // namespace

TEST_F(KitBottomNavTest, DestinationsFollowGateAndMarketSwitch) {
    struct Case {
        bool gate;
        bool market;
        QStringList paths;
    };
    const QList<Case> cases{
        {false, false, {"/", "/drugs", "/flowcharts", "/assistants"}},
        {false, true, {"/", "/drugs", "/market-products", "/flowcharts", "/assistants"}},
        {true, false, {"/", "/flowcharts"}},
        {true, true, {"/", "/flowcharts"}},
    };
    for (const Case& c : cases) {
        QStringList paths;
        for (const NavDestination& d : visibleNavDestinations(c.gate, c.market)) {
            paths.append(d.path);
        }
        EXPECT_EQ(paths, c.paths) << c.gate << c.market;
    }
}

TEST_F(KitBottomNavTest, BarFollowsTheSwitchAtOnceAndShowsLabels) {
    setMarket(false);
    CorBottomNav nav(m_container, *m_router, QStringLiteral("/drugs/aspirin"),
                     QStringLiteral("en"));
    EXPECT_EQ(nav.itemLabels(),
              (QStringList{i18n::t("ui.navCalculators", "en"), i18n::t("ui.navDrugs", "en"),
                           i18n::t("ui.navFlowcharts", "en"), i18n::t("ui.navAssistants", "en")}));
    EXPECT_EQ(nav.itemLabels().at(1), QStringLiteral("Drug\nReference"));
    EXPECT_EQ(nav.itemTooltips().at(1), QStringLiteral("Drug Reference"));
    EXPECT_EQ(nav.selectedIndex(), -1); // a detail page selects nothing

    setMarket(true);
    ASSERT_EQ(nav.itemPaths().size(), 5);
    EXPECT_EQ(nav.itemPaths().at(2), QStringLiteral("/market-products"));
    EXPECT_EQ(nav.itemTooltips().at(2), QStringLiteral("Market Products"));

    setGate(true);
    EXPECT_EQ(nav.itemPaths(), (QStringList{"/", "/flowcharts"}));
    setGate(false);

    // Tapping the drug item replaces the location with "/drugs".
    m_router->push(QStringLiteral("/drugs/aspirin"));
    static_cast<QAbstractButton*>(nav.itemAt(1))->click();
    EXPECT_EQ(m_router->currentLocation(), QStringLiteral("/drugs"));
    EXPECT_EQ(m_router->depth(), 1);
}

TEST_F(KitBottomNavTest, SelectedItemAndLanguages) {
    setMarket(true);
    for (const QString& lang : {QStringLiteral("tr"), QStringLiteral("en"), QStringLiteral("de")}) {
        CorBottomNav nav(m_container, *m_router, QStringLiteral("/flowcharts"), lang);
        EXPECT_EQ(nav.selectedIndex(), 3);
        EXPECT_EQ(nav.itemLabels().at(3), i18n::t("ui.navFlowcharts", lang));
        // Tapping the selected item does nothing.
        m_router->go(QStringLiteral("/"));
        static_cast<QAbstractButton*>(nav.itemAt(3))->click();
        EXPECT_EQ(m_router->currentLocation(), QStringLiteral("/"));
    }
}

TEST_F(KitBottomNavTest, Screenshots) {
    setMarket(true);
    for (const bool dark : {false, true}) {
        setDark(dark);
        for (const int width : {360, 900}) {
            for (const QString& lang :
                 {QStringLiteral("tr"), QStringLiteral("en"), QStringLiteral("de")}) {
                CorBottomNav nav(m_container, *m_router, QStringLiteral("/drugs"), lang);
                nav.resize(width, CorBottomNav::barHeight);
                expectScreenshot(&nav,
                                 QStringLiteral("kit_bottom_nav_%1_%2_%3")
                                     .arg(dark ? "dark" : "light")
                                     .arg(width)
                                     .arg(lang),
                                 dark);
            }
        }
    }
}
