/*
 * Drives the settings screen as a user would, through the router and a real view, and checks the
 * shown texts, the stored choices and the navigation. The tests share one fixture: it replaces the
 * package information with fixed values, and open() settles language and theme before it builds
 * the view at "/settings". Provider overrides therefore go before open(), while language and theme
 * may also change under an open view. Since a rebuild replaces widgets, the tests look them up by
 * name again after a change instead of keeping old pointers. The last test takes screenshots.
 */
#include "system/providers/package_info_provider.h"
#include "ui/app_router.h"
#include "ui/kit/text_label.h"
#include "ui/router.h"
#include "ui/screens/settings_screen.h"
#include "ui/widgets/settings_card.h"

#include "kit_fixture.h"
#include "support/layout_checks.h"
#include "support/router_view.h"
#include "support/screenshot.h"
#include "support/shown.h"
#include "support/wait.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCoro/QCoroTimer>
#include <QLabel>
#include <QTest>

namespace ui_settings_screen_test {

namespace {

// The child of that name that is on screen now (views replaced by a rebuild are hidden until
// they go).
QString shownText(QWidget* root, const QString& name) {
    if (auto* text = shown<TextLabel>(root, name)) {
        return text->text();
    }
    auto* label = shown<QLabel>(root, name);
    return label ? label->text() : QStringLiteral("<none>");
}

class SettingsScreenTest : public KitFixture, public RouterAndView {
protected:
    void SetUp() override {
        KitFixture::SetUp();
        // A fixed version keeps texts and screenshots independent of the real package. A test that
        // needs another answer overrides it again before open().
        overrideVersion(QStringLiteral("2.1.0"), QStringLiteral("7"));
    }

    // The outer lambda builds the holder and the inner one is the read that the holder is given.
    // Both capture by value because they can run after this function has returned.
    void overrideVersion(QString version, QString build, bool fail = false) {
        m_container.overrideProvider(packageInfoProvider, [version, build, fail](StateContainer&) {
            return std::make_unique<PackageInfoHolder>([version, build, fail](StateContainer&) {
                return fail ? failingRead() : read(version, build);
            });
        });
    }
    // The parameters are taken by value so that the coroutine frame holds its own copies.
    static QCoro::Task<PackageInfo> read(QString version, QString build) {
        co_return PackageInfo{version, build};
    }
    static QCoro::Task<PackageInfo> failingRead() {
        throw std::runtime_error("no package information");
        // Never reached, but the co_return is what makes this function a coroutine. Without it the
        // exception would leave the call itself instead of being kept in the task and rethrown
        // where the task is awaited.
        co_return PackageInfo{};
    }

    // The router's view at the given width with "/settings" on top, once the settings loaded.
    QWidget* open(int width = 400, bool push = false, int height = 900) {
        // Language and theme are settled before the view exists, so its first build already uses
        // the loaded values.
        settle(m_container.get(languageProvider));
        settle(m_container.get(themeProvider));
        makeRouterAndView(m_container);
        // With push the stack is "/" below "/settings", depth 2, so there is a page to go back to.
        // Without it "/settings" stands alone at depth 1.
        if (push) {
            m_router->go(QStringLiteral("/"));
            m_router->push(QStringLiteral("/settings"));
        } else {
            m_router->go(QStringLiteral("/settings"));
        }
        m_view->resize(width, height);
        m_view->show();
        // Handles the pending show, resize and layout events, so that callers can look up widgets
        // at once.
        QCoreApplication::processEvents();
        // m_view keeps ownership. A test that opens the screen again must take the newly returned
        // pointer.
        return m_view.get();
    }
};

} // namespace

struct VersionCase {
    QString version;
    QString build;
    // When true the read throws, and version and build play no part.
    bool fail;
    QString label; // the view that shows it
    QString shows;
};

class SettingsVersionTest : public SettingsScreenTest,
                            public ::testing::WithParamInterface<VersionCase> {};

TEST_P(SettingsVersionTest, VersionCardShowsTheVersionAndBuildOrAFailureMark) {
    const VersionCase& c = GetParam();
    overrideVersion(c.version, c.build, c.fail);
    QWidget* view = open();
    // Loading ends after a failed read as well as after a good one, so the same wait serves every
    // case.
    ASSERT_TRUE(waitUntil([&] { return !m_container.get(packageInfoProvider).state().loading; }));
    EXPECT_EQ(shownText(view, c.label), c.shows);
    EXPECT_EQ(shown<QWidget>(view, QStringLiteral("versionSpinner")), nullptr);
    // No language was chosen here, so the title is in the default, Turkish.
    EXPECT_EQ(shownText(view, QStringLiteral("appVersionTitle")),
              QStringLiteral("Uygulama sürümü"));
}

INSTANTIATE_TEST_SUITE_P(Versions, SettingsVersionTest,
                         ::testing::Values(VersionCase{"2.1.0", "7", false, "versionText",
                                                       "2.1.0 (7)"},
                                           VersionCase{"2.1.0", "", false, "versionText", "2.1.0"},
                                           VersionCase{"2.1.0", "7", true, "versionFailed", "--"}));

namespace {
// Answers only once the test releases it, so a slow machine cannot finish the read before the
// screen is first looked at.
QCoro::Task<PackageInfo> readWhenReleased(std::shared_ptr<int> reads,
                                          std::shared_ptr<bool> released) {
    // Counted before the first suspension, so a read that is still waiting is included. The shared
    // pointers live in the coroutine frame and keep both values alive while it sleeps.
    ++*reads;
    while (!*released) {
        // Sleeping hands control back to the event loop, so the screen can be shown and inspected
        // while the read is pending.
        co_await QCoro::sleepFor(std::chrono::milliseconds(10));
    }
    co_return PackageInfo{QStringLiteral("3.0.1"), QStringLiteral("42")};
}
} // namespace

TEST_F(SettingsScreenTest, VersionShowsASpinnerUntilReadAndIsReadOnlyOnce) {
    auto reads = std::make_shared<int>(0);
    auto released = std::make_shared<bool>(false);
    m_container.overrideProvider(packageInfoProvider, [reads, released](StateContainer&) {
        return std::make_unique<PackageInfoHolder>(
            [reads, released](StateContainer&) { return readWhenReleased(reads, released); });
    });
    QWidget* view = open();
    // Reliable on any machine, as the read cannot finish before released is set.
    EXPECT_NE(shown<QWidget>(view, QStringLiteral("versionSpinner")), nullptr);
    EXPECT_EQ(shown<QWidget>(view, QStringLiteral("versionText")), nullptr);
    *released = true;
    ASSERT_TRUE(waitUntil([&] { return shownText(view, "versionText") == "3.0.1 (42)"; }));
    EXPECT_EQ(shown<QWidget>(view, QStringLiteral("versionSpinner")), nullptr);

    // Rebuilding the screen and opening it again keep the value read the first time.
    setDark(true);
    // This builds a new router and view over the same container. The version is kept by the
    // provider there and not by the screen, so the count of reads stays at 1.
    view = open();
    EXPECT_EQ(shownText(view, QStringLiteral("versionText")), QStringLiteral("3.0.1 (42)"));
    EXPECT_EQ(*reads, 1);
}

TEST_F(SettingsScreenTest, TappingTheCurrentLanguageStoresItAgainAndAnotherSwitches) {
    QWidget* view = open();
    auto store = waitFor(m_container.get(sharedPreferencesProvider).future());
    // Nothing is stored at the start, so a "tr" found later must come from the click and not from
    // the default.
    ASSERT_FALSE(store->getString("lang").has_value()); // Turkish only by default
    auto* turkish = shown<QAbstractButton>(view, QStringLiteral("languageButton_tr"));
    ASSERT_NE(turkish, nullptr);
    EXPECT_EQ(turkish->accessibleDescription(), QStringLiteral("selected"));
    int changes = 0;
    QObject::connect(&m_container.get(languageProvider), &StateHolderBase::changed,
                     [&changes] { ++changes; });
    QTest::mouseClick(turkish, Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return store->getString("lang") == QStringLiteral("tr"); }));
    // Choosing the language already in use must still notify. The test asks for at least one
    // signal and leaves the exact number open.
    EXPECT_GE(changes, 1);
    EXPECT_EQ(m_container.get(languageProvider).current(), QStringLiteral("tr"));

    QTest::mouseClick(shown<QAbstractButton>(view, QStringLiteral("languageButton_en")),
                      Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return store->getString("lang") == QStringLiteral("en"); }));
    EXPECT_EQ(m_container.get(languageProvider).current(), QStringLiteral("en"));
    // Looked up again, because the switch may have rebuilt the screen and the earlier buttons may
    // be hidden leftovers.
    auto* english = shown<QAbstractButton>(view, QStringLiteral("languageButton_en"));
    ASSERT_NE(english, nullptr);
    EXPECT_EQ(english->accessibleDescription(), QStringLiteral("selected"));
    EXPECT_EQ(
        shown<QAbstractButton>(view, QStringLiteral("languageButton_tr"))->accessibleDescription(),
        QString());
    EXPECT_EQ(shownText(view, QStringLiteral("themeLabel")), QStringLiteral("Light mode"));
}

// The bar's back arrow, clicked or reached by Tab and pressed with Enter, Return or Space, goes
// back, or home when the settings were opened on their own.
TEST_F(SettingsScreenTest, BackArrowGoesBackOrHomeWhenThereIsNothingToGoBackTo) {
    // The empty entry stands for a mouse click. Four ways for each of two ways of opening give
    // eight runs.
    const std::optional<Qt::Key> ways[] = {std::nullopt, Qt::Key_Enter, Qt::Key_Return,
                                           Qt::Key_Space};
    for (const bool pushed : {false, true}) {
        for (const std::optional<Qt::Key>& key : ways) {
            SCOPED_TRACE(std::string(pushed ? "pushed" : "alone") + " key " +
                         std::to_string(key ? int(*key) : 0));
            QWidget* view = open(400, pushed);
            ASSERT_EQ(m_router->depth(), pushed ? 2 : 1);
            auto* back = shown<QAbstractButton>(view, QStringLiteral("appBarBack"));
            ASSERT_NE(back, nullptr);
            EXPECT_EQ(back->toolTip(), QStringLiteral("Back"));
            if (key) {
                view->activateWindow();
                // Qt reports a focus widget only while the application has an active window, so
                // the Tab loop below depends on this wait.
                ASSERT_TRUE(QTest::qWaitForWindowActive(view));
                // The limit of 40 ends the loop when the arrow cannot be reached, and the
                // assertion after it then reports that.
                for (int i = 0; i < 40 && QApplication::focusWidget() != back; ++i) {
                    // Nothing may have the focus at first, so the first Tab goes to the view
                    // itself.
                    QWidget* target =
                        QApplication::focusWidget() ? QApplication::focusWidget() : view;
                    QTest::keyClick(target, Qt::Key_Tab);
                }
                ASSERT_EQ(QApplication::focusWidget(), back) << "Tab never reached it";
                QTest::keyClick(back, *key);
            } else {
                QTest::mouseClick(back, Qt::LeftButton);
            }
            QCoreApplication::processEvents();
            // Both starts end in the same state: the pushed page is removed, depth 2 to 1, and the
            // lone page gives way to home at depth 1.
            EXPECT_EQ(m_router->currentLocation(), QStringLiteral("/"));
            EXPECT_EQ(m_router->depth(), 1);
            freeRouterAndView();
        }
    }
}

TEST_F(SettingsScreenTest, TextsFollowTheLanguageButTheLanguageCardTitleStays) {
    struct Case {
        QString lang;
        QString barTitle;
        QString references;
        QString subtitle;
        QString themeLabel;
    };
    const QList<Case> cases{
        {"tr", "Ayarlar", "Referanslar", "Kaynak ve referanslar", "Açık mod"},
        {"en", "Settings", "References", "Sources and references", "Light mode"},
        {"de", "Einstellungen", "Referenzen", "Quellen und Referenzen", "Heller Modus"},
    };
    // Opened once, outside the loop, so each language has to reach a view that is already on
    // screen.
    QWidget* view = open();
    for (const Case& c : cases) {
        setLang(c.lang);
        QCoreApplication::processEvents();
        const std::string at = c.lang.toStdString();
        EXPECT_EQ(shownText(view, QStringLiteral("cardHeaderTitle")),
                  QStringLiteral("Dil / Language"))
            << at;
        // The bar title is checked through its accessible name, not through shownText() like the
        // other texts.
        auto* title = shown<QWidget>(view, QStringLiteral("appBarTitle"));
        ASSERT_NE(title, nullptr) << at;
        EXPECT_EQ(title->accessibleName(), c.barTitle) << at;
        EXPECT_EQ(shownText(view, QStringLiteral("referencesTitle")), c.references) << at;
        EXPECT_EQ(shownText(view, QStringLiteral("referencesSubtitle")), c.subtitle) << at;
        EXPECT_EQ(shownText(view, QStringLiteral("themeLabel")), c.themeLabel) << at;
    }
}

TEST_F(SettingsScreenTest, DarkThemeSwitchIsOnAndTurningItOffGoesLight) {
    setDark(true);
    setLang(QStringLiteral("en"));
    QWidget* view = open();
    auto* toggle = shown<QAbstractButton>(view, QStringLiteral("themeSwitch"));
    ASSERT_NE(toggle, nullptr);
    EXPECT_TRUE(toggle->isChecked());
    EXPECT_EQ(shownText(view, QStringLiteral("themeLabel")), QStringLiteral("Dark mode"));

    QTest::mouseClick(toggle, Qt::LeftButton);
    auto& theme = m_container.get(themeProvider);
    ASSERT_TRUE(waitUntil([&theme] { return theme.current() == ThemeMode::light; }));
    // The theme change may have rebuilt the screen, so the switch is fetched again before its
    // state is read.
    toggle = shown<QAbstractButton>(view, QStringLiteral("themeSwitch"));
    ASSERT_NE(toggle, nullptr);
    EXPECT_FALSE(toggle->isChecked());
    EXPECT_EQ(shownText(view, QStringLiteral("themeLabel")), QStringLiteral("Light mode"));
    // The choice must reach the preferences too, not just the provider's current state.
    auto store = waitFor(m_container.get(sharedPreferencesProvider).future());
    EXPECT_EQ(store->getString("theme"), QStringLiteral("light"));
}

TEST_F(SettingsScreenTest, ReferencesCardOpensTheReferencesOnTop) {
    QWidget* view = open();
    auto* card = shown<SettingsCard>(view, QStringLiteral("referencesCard"));
    ASSERT_NE(card, nullptr);
    QTest::mouseClick(card, Qt::LeftButton, {}, QPoint(card->width() / 2, card->height() / 2));
    // Checked without a wait, so the navigation has to be done when the click returns. Depth 2
    // shows that the references lie on top of the settings and did not replace them.
    EXPECT_EQ(m_router->currentLocation(), QStringLiteral("/references"));
    EXPECT_EQ(m_router->depth(), 2);
}

TEST_F(SettingsScreenTest, Screenshots) {
    ScreenshotSeries series;
    series.widths = {400, 1000};
    series.applyTheme = [this](bool dark) {
        setDark(dark);
    };
    series.applyLang = [this](const QString& lang) {
        setLang(lang);
    };
    series.run([this](const ScreenshotCase& shot) {
        QWidget* view = open(shot.width);
        // A failed ASSERT inside this lambda returns from the lambda only, not from the whole
        // test.
        ASSERT_TRUE(waitForAnimations());
        // A card that rebuilds after a sync update is laid out a turn later: wait for it (a
        // lasting overflow still fails below).
        waitUntil([view] { return overflowingWidgets(view).isEmpty(); });
        expectScreenshot(view, QStringLiteral("settings_") + shot.tag(), shot.dark);
        freeRouterAndView();
    });
    // The whole list with its footer, in the narrowest window.
    ScreenshotSeries full;
    full.langs = {QStringLiteral("tr")};
    full.widths = {};
    full.applyTheme = series.applyTheme;
    full.applyLang = series.applyLang;
    full.run([this](const ScreenshotCase& shot) {
        // The size is fixed here and shot.width is not used. The height of 1500, against the usual
        // 900, makes room for the footer.
        QWidget* view = open(360, false, 1500);
        ASSERT_TRUE(waitForAnimations());
        expectScreenshot(view, QStringLiteral("settings_%1_360_full").arg(shot.mode()), shot.dark);
    });
}

} // namespace ui_settings_screen_test
