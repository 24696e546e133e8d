/*
 * Checks which destinations the bottom bar offers and how it labels, selects and reports them.
 * visibleNavDestinations() turns two switches into a list, and the bar is built from that list, a
 * current path and a language. Items are addressed by their index in the list, so an index means
 * something only together with the switches used: flowcharts is at 3 with the market on and at 2
 * without it. Choices come back as paths through a signal.
 */
#include "core/data/l10n/i18n.h"
#include "ui/app_router.h"
#include "ui/router.h"
#include "ui/widgets/cor_bottom_nav.h"

#include "kit_fixture.h"
#include "support/screenshot.h"

#include <QAbstractButton>
#include <QTest>

namespace ui_kit_bottom_nav_test {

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
    // The market switch inserts its item in third place. The gate leaves only the start page and
    // flowcharts and overrides the market switch, so its two rows are equal.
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

TEST_F(KitBottomNavTest, BarShowsItsDestinationsAndReportsTheChosenOne) {
    CorBottomNav nav(visibleNavDestinations(false, false), QStringLiteral("/drugs/aspirin"),
                     QStringLiteral("en"));
    EXPECT_EQ(nav.itemLabels(),
              (QStringList{i18n::t("ui.navCalculators", "en"), i18n::t("ui.navDrugs", "en"),
                           i18n::t("ui.navFlowcharts", "en"), i18n::t("ui.navAssistants", "en")}));
    // The label breaks the name over two lines; the tooltip has the same words on one.
    EXPECT_EQ(nav.itemLabels().at(1), QStringLiteral("Drug\nReference"));
    EXPECT_EQ(nav.itemTooltips().at(1), QStringLiteral("Drug Reference"));
    EXPECT_EQ(nav.selectedIndex(), -1); // a detail page selects nothing

    nav.setDestinations(visibleNavDestinations(false, true));
    // Asserted, not just expected, because at(2) below needs the item to exist.
    ASSERT_EQ(nav.itemPaths().size(), 5);
    EXPECT_EQ(nav.itemPaths().at(2), QStringLiteral("/market-products"));
    EXPECT_EQ(nav.itemTooltips().at(2), QStringLiteral("Market Products"));

    nav.setDestinations(visibleNavDestinations(true, true));
    EXPECT_EQ(nav.itemPaths(), (QStringList{"/", "/flowcharts"}));
    // Back to five items, so that 1, 3 and 4 below are drugs, flowcharts and assistants.
    // setDestinations() may replace the items, so they are fetched only after it.
    nav.setDestinations(visibleNavDestinations(false, true));

    // Tapping the drug item, or Space once Tab has reached it, reports "/drugs".
    QStringList chosen;
    QObject::connect(&nav, &CorBottomNav::destinationChosen,
                     [&chosen](const QString& path) { chosen.append(path); });
    static_cast<QAbstractButton*>(nav.itemAt(1))->click();
    EXPECT_EQ(chosen, QStringList{QStringLiteral("/drugs")});
    // focusPolicy() is a set of flags; masking it checks that Tab is accepted, whatever else is.
    EXPECT_EQ(nav.itemAt(3)->focusPolicy() & Qt::TabFocus, Qt::TabFocus);
    QTest::keyClick(nav.itemAt(3), Qt::Key_Space);
    QTest::keyClick(nav.itemAt(4), Qt::Key_Return);
    // The list keeps growing, so it also shows that each click or key reported exactly once and in
    // order.
    EXPECT_EQ(chosen, (QStringList{"/drugs", "/flowcharts", "/assistants"}));
}

TEST_F(KitBottomNavTest, SelectedItemAndLanguages) {
    for (const QString& lang : {QStringLiteral("tr"), QStringLiteral("en"), QStringLiteral("de")}) {
        CorBottomNav nav(visibleNavDestinations(false, true), QStringLiteral("/flowcharts"), lang);
        // The path equals that of the fourth item, unlike the detail path in the test above, which
        // matches none.
        EXPECT_EQ(nav.selectedIndex(), 3);
        EXPECT_EQ(nav.itemLabels().at(3), i18n::t("ui.navFlowcharts", lang));
        // Tapping the selected item does nothing.
        QStringList chosen;
        QObject::connect(&nav, &CorBottomNav::destinationChosen,
                         [&chosen](const QString& path) { chosen.append(path); });
        static_cast<QAbstractButton*>(nav.itemAt(3))->click();
        EXPECT_TRUE(chosen.isEmpty());
    }
}

TEST_F(KitBottomNavTest, Screenshots) {
    ScreenshotSeries series;
    series.widths = {360, 900};
    series.applyTheme = [this](bool dark) {
        setDark(dark);
    };
    series.run([](const ScreenshotCase& shot) {
        CorBottomNav nav(visibleNavDestinations(false, true), QStringLiteral("/drugs"), shot.lang);
        // The bar stands alone with no layout to size it, so it gets its size by hand.
        nav.resize(shot.width, CorBottomNav::barHeight);
        expectScreenshot(&nav, QStringLiteral("kit_bottom_nav_") + shot.tag(), shot.dark);
    });
}

} // namespace ui_kit_bottom_nav_test
