/*
 * Checks the iOS gate page as a real widget: its layout at several sizes, its navigation, its
 * language and theme controls, its site link and its pictures, plus the brand title on its own.
 * The fixture builds a container, a recording launcher and a router at "/", and its page() helper
 * then makes the page directly in a window of its own. Clicks therefore move the router while the
 * page under test stays alive and can be clicked again. Tests find widgets by object name and read
 * the effects back from the router, the providers, the stored preferences or the launcher.
 */
#include "system/config/legal_urls.h"
#include "ui/app_router.h"
#include "ui/platform/uri_helper.h"
#include "ui/router.h"
#include "ui/screens/ios_gate_page.h"
#include "ui/widgets/lang_selector.h"
#include "ui/widgets/stacked_brand_title.h"

#include "kit_fixture.h"
#include "support/recording_launcher.h"
#include "support/router_view.h"
#include "support/screenshot.h"
#include "support/shown.h"

#include <QAbstractButton>
#include <QLayout>
#include <QTest>

namespace ui_ios_gate_page_test {

namespace {

class IosGatePageTest : public KitFixture, public RouterAndView {
protected:
    // KitFixture::SetUp() has to run first because the launcher and the router are both set up
    // from m_container. Starting at "/" gives each test the same known location before it
    // navigates.
    void SetUp() override {
        KitFixture::SetUp();
        m_launcher = installRecordingLauncher(m_container);
        makeRouterAndView(m_container);
        m_router->go(QStringLiteral("/"));
    }

    // The page alone in a window of the given size, once the settings loaded.
    std::unique_ptr<IosCalculatorUnsupportedPage> page(int width, int height = 1600) {
        // Language and theme are settled before the page is built, so its first texts and colours
        // come from loaded settings rather than from a loading state.
        settle(m_container.get(languageProvider));
        settle(m_container.get(themeProvider));
        // The caller owns the page, which works with the fixture's router. Held as a local in the
        // test body, it is destroyed before the fixture and that router are.
        auto made = std::make_unique<IosCalculatorUnsupportedPage>(m_container, *m_router);
        made->resize(width, height);
        made->show();
        // Pending show and layout events run here; without this the tests could read sizes from
        // before the layout.
        QCoreApplication::processEvents();
        return made;
    }

    // Records the links the page opens, so a test can compare them without starting a browser.
    std::shared_ptr<RecordingLauncher> m_launcher;
};

} // namespace

TEST_F(IosGatePageTest, SideInsetsWidenFrom430Pixels) {
    for (const auto& [width, inset] :
         {std::pair{429, 14}, std::pair{430, 22}, std::pair{320, 14}, std::pair{1000, 22}}) {
        auto gate = page(width);
        auto* hero = shown<QWidget>(gate.get(), QStringLiteral("iosGateHeroCard"));
        ASSERT_NE(hero, nullptr);
        // The card's own x() is relative to its parent, so it is mapped to the page before being
        // compared with the window width.
        const QRect card(hero->mapTo(gate.get(), QPoint(0, 0)), hero->size());
        // At 429 the card is 429 - 28 = 401 wide and starts at 14; at 430 it is 430 - 44 = 386 and
        // starts at 22. At 1000 the 720 cap applies instead of 956, and the card is centred at
        // (1000 - 720) / 2 = 140.
        const int expectedWidth = std::min(width - 2 * inset, 720);
        EXPECT_EQ(card.width(), expectedWidth) << width;
        EXPECT_EQ(card.x(), (width - expectedWidth) / 2) << width;
        if (expectedWidth < 720) {
            EXPECT_EQ(card.x(), inset) << width;
        }
    }
}

TEST_F(IosGatePageTest, BothNavigationCardsShareOneRowAndGoToTheirRoutes) {
    for (const int width : {300, 429, 1000}) {
        auto gate = page(width);
        auto* flowcharts =
            shown<QAbstractButton>(gate.get(), QStringLiteral("iosGateNav_flowcharts"));
        auto* settings = shown<QAbstractButton>(gate.get(), QStringLiteral("iosGateNav_settings"));
        ASSERT_NE(flowcharts, nullptr);
        ASSERT_NE(settings, nullptr);
        EXPECT_EQ(flowcharts->y(), settings->y()) << width;
        // One pixel of difference is allowed because an odd width cannot be split evenly between
        // two cards.
        EXPECT_LE(std::abs(flowcharts->width() - settings->width()), 1) << width;
        EXPECT_EQ(settings->x() - (flowcharts->x() + flowcharts->width()), 10) << width;
        EXPECT_EQ(flowcharts->text(), QStringLiteral("Akış Şemaları"));
        EXPECT_EQ(settings->text(), QStringLiteral("Ayarlar"));
    }
    auto gate = page(400);
    // The extra entry makes the depth check meaningful: a depth of 1 after the click shows that
    // the card replaced the whole stack instead of pushing onto it.
    m_router->push(QStringLiteral("/references"));
    QTest::mouseClick(shown<QAbstractButton>(gate.get(), QStringLiteral("iosGateNav_flowcharts")),
                      Qt::LeftButton);
    EXPECT_EQ(m_router->currentLocation(), QStringLiteral("/flowcharts"));
    EXPECT_EQ(m_router->depth(), 1);
    QTest::mouseClick(shown<QAbstractButton>(gate.get(), QStringLiteral("iosGateNav_settings")),
                      Qt::LeftButton);
    EXPECT_EQ(m_router->currentLocation(), QStringLiteral("/settings"));
    EXPECT_EQ(m_router->depth(), 1);
}

TEST_F(IosGatePageTest, LanguageChosenOnThePageChangesItEverywhere) {
    auto gate = page(400);
    auto* title = shown<QWidget>(gate.get(), QStringLiteral("iosGateTitle"));
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->accessibleName(),
              QStringLiteral("iOS cihazlarda yalnızca klinik akış şemaları desteklenir"));
    auto* selector = shown<LangSelector>(gate.get(), QStringLiteral("iosGateLangSelector"));
    ASSERT_NE(selector, nullptr);
    EXPECT_FALSE(selector->isCompact());
    QTest::mouseClick(selector, Qt::LeftButton, {}, QPoint(5, 5));
    ASSERT_TRUE(selector->isExpanded());
    // The opening animation must finish first, so that the click lands on the language button in
    // its final place.
    ASSERT_TRUE(waitForAnimations());
    QTest::mouseClick(selector->languageButton(QStringLiteral("de")), Qt::LeftButton);
    auto& language = m_container.get(languageProvider);
    ASSERT_TRUE(waitUntil([&language] { return language.current() == QStringLiteral("de"); }));
    auto store = waitFor(m_container.get(sharedPreferencesProvider).future());
    // The provider changing is not enough: the choice must also reach the preferences under
    // "lang".
    ASSERT_TRUE(waitUntil([&store] { return store->getString("lang") == QStringLiteral("de"); }));
    // The title is looked up again, so the check does not depend on the old widget surviving the
    // language change.
    title = shown<QWidget>(gate.get(), QStringLiteral("iosGateTitle"));
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->accessibleName(),
              QStringLiteral("Auf iOS-Geräten werden nur klinische Flussdiagramme unterstützt"));
    EXPECT_EQ(shown<QAbstractButton>(gate.get(), QStringLiteral("iosGateNav_flowcharts"))->text(),
              QStringLiteral("Klinische Flussdiagramme"));
    EXPECT_EQ(shown<QAbstractButton>(gate.get(), QStringLiteral("iosGateSiteButton"))->text(),
              QStringLiteral("corvell.app öffnen"));
}

TEST_F(IosGatePageTest, ThemeButtonsToggleTheThemeEverywhere) {
    setLang(QStringLiteral("en"));
    auto gate = page(400);
    auto* button = shown<QAbstractButton>(gate.get(), QStringLiteral("iosGateThemeButton"));
    ASSERT_NE(button, nullptr);
    // The label names the theme a click would switch to, so it reads "Dark mode" while the theme
    // is light and "Light mode" once it is dark.
    EXPECT_EQ(button->text(), QStringLiteral("Dark mode"));
    QTest::mouseClick(button, Qt::LeftButton);
    auto& theme = m_container.get(themeProvider);
    ASSERT_TRUE(waitUntil([&theme] { return theme.current() == ThemeMode::dark; }));
    button = shown<QAbstractButton>(gate.get(), QStringLiteral("iosGateThemeButton"));
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->text(), QStringLiteral("Light mode"));
    auto* bar = shown<QAbstractButton>(gate.get(), QStringLiteral("iosGateBarTheme"));
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->toolTip(), QStringLiteral("Light mode"));
    QTest::mouseClick(bar, Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&theme] { return theme.current() == ThemeMode::light; }));
}

TEST_F(IosGatePageTest, SiteButtonOpensTheProductSite) {
    auto gate = page(400);
    auto* site = shown<QAbstractButton>(gate.get(), QStringLiteral("iosGateSiteButton"));
    ASSERT_NE(site, nullptr);
    QTest::mouseClick(site, Qt::LeftButton);
    ASSERT_TRUE(waitUntil([this] { return !m_launcher->opened.isEmpty(); }));
    // Comparing the whole list also proves that one click opens exactly one address.
    EXPECT_EQ(m_launcher->opened, QList<QUrl>{legal_urls::websiteUri()});
}

TEST_F(IosGatePageTest, ShortWindowsScrollTallOnesCentre) {
    auto gate = page(400, 500);
    auto* hero = shown<QWidget>(gate.get(), QStringLiteral("iosGateHeroCard"));
    auto* content = shown<QWidget>(gate.get(), QStringLiteral("iosGateContent"));
    auto* body = shown<QWidget>(gate.get(), QStringLiteral("iosGateBody"));
    ASSERT_TRUE(hero && content && body);
    // In a 500 pixel high window the content is taller than the visible body, so it has to scroll,
    // and the card sits 28 pixels from the top.
    EXPECT_GT(content->height(), body->height());
    EXPECT_EQ(hero->mapTo(content, QPoint(0, 0)).y(), 28);

    // Assigning the new page destroys the old one, so hero, content and body must all be fetched
    // again before use.
    gate = page(1000, 3000);
    hero = shown<QWidget>(gate.get(), QStringLiteral("iosGateHeroCard"));
    content = shown<QWidget>(gate.get(), QStringLiteral("iosGateContent"));
    body = shown<QWidget>(gate.get(), QStringLiteral("iosGateBody"));
    EXPECT_EQ(content->height(), body->height());
    EXPECT_GT(hero->mapTo(content, QPoint(0, 0)).y(), 100);
}

TEST_F(IosGatePageTest, BrandTitleShrinksToFitAndStaysLeft) {
    StackedBrandTitle title;
    const QSize natural = title.sizeHint();
    EXPECT_GE(natural.height(), StackedBrandTitle::logoSize);
    title.resize(natural);
    EXPECT_DOUBLE_EQ(title.scale(), 1.0);
    title.resize(natural.width() * 3, natural.height());
    EXPECT_DOUBLE_EQ(title.scale(), 1.0); // never grows
    // Only the width is halved, so the scale near 0.5 comes from the width alone; the tolerance
    // leaves room for rounding.
    title.resize(natural.width() / 2, natural.height());
    EXPECT_NEAR(title.scale(), 0.5, 0.02);
    EXPECT_EQ(StackedBrandTitle::firstLine() + StackedBrandTitle::secondLine(),
              QStringLiteral("Corvell"));
}

TEST_F(IosGatePageTest, Screenshots) {
    ScreenshotSeries series;
    series.widths = {400, 1000};
    series.applyTheme = [this](bool dark) {
        setDark(dark);
    };
    series.applyLang = [this](const QString& lang) {
        setLang(lang);
    };
    series.run([this](const ScreenshotCase& shot) {
        auto gate = page(shot.width, 900);
        // A failed wait leaves only this lambda, so it ends the current case before its picture is
        // taken.
        ASSERT_TRUE(waitForAnimations());
        expectScreenshot(gate.get(), QStringLiteral("ios_gate_") + shot.tag(), shot.dark);
    });
}

} // namespace ui_ios_gate_page_test
