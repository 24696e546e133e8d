/*
 * Drives the application window through the content load that precedes its first routed screen,
 * with a scripted catalog in place of the real one. Each test fills a queue of outcomes and sets a
 * release flag; the scripted notifier polls both from the event loop and ends one build per queued
 * outcome. The test then waits for the window to change and checks which screen is visible.
 * Script, temporary preference file and state container belong to the fixture, so each test starts
 * from its own.
 */
#include "core/models/content_catalog.h"
#include "system/providers/content_catalog_provider.h"
#include "system/providers/language_provider.h"
#include "system/providers/theme_provider.h"
#include "ui/corvell_app.h"
#include "ui/kit/text_label.h"
#include "ui/router.h"
#include "ui/screens/content_loading_screen.h"

#include "support/screenshot.h"
#include "support/settle.h"

#include <QCoro/QCoroTimer>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <deque>

namespace ui_root_view_test {

namespace {

// Keeps the event loop running while it polls, so timers and coroutines can progress. It gives
// false after 5 seconds, which the callers turn into a failed assertion.
bool waitFor(const std::function<bool()>& done) {
    return QTest::qWaitFor(done, 5000);
}

// Each build of the catalog takes the next scripted outcome: a catalog, or an error text.
struct CatalogScript {
    std::deque<std::optional<QString>> outcomes; // nullopt: succeed
    // While false, builds are held back even with outcomes queued, so a test can look at the
    // loading state for as long as it needs.
    bool release = false;
};

class ScriptedCatalogNotifier : public ContentCatalogNotifier {
public:
    explicit ScriptedCatalogNotifier(CatalogScript* script) : m_script(script) {}

protected:
    QCoro::Task<ContentCatalogPtr> build() override {
        QTimer timer;
        timer.setSingleShot(true);
        // The wait comes before the check, so even a released build with an outcome ready suspends
        // once, for about 5 ms, before it ends. An empty queue keeps the build waiting too.
        do {
            timer.start(5);
            co_await timer;
        } while (!m_script->release || m_script->outcomes.empty());
        const auto outcome = m_script->outcomes.front();
        // Taken off before the throw, so a failure uses up its outcome and the next build gets the
        // following one.
        m_script->outcomes.pop_front();
        if (outcome) {
            throw std::runtime_error(outcome->toStdString());
        }
        co_return std::make_shared<const ContentCatalog>(ContentCatalog::bundled());
    }

private:
    CatalogScript* m_script;
};

class RootViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        const QString path = m_dir.filePath(QStringLiteral("prefs.ini"));
        m_container.overrideProvider(sharedPreferencesProvider, [path](StateContainer&) {
            return std::make_unique<PreferenceStoreHolder>(
                [path](StateContainer&) { return openPreferenceStore(path); });
        });
        m_container.overrideProvider(contentCatalogProvider, [this](StateContainer&) {
            return std::make_unique<ScriptedCatalogNotifier>(&m_script);
        });
    }

    TextLabel* label(QWidget* root, const char* name) {
        return root->findChild<TextLabel*>(QString::fromLatin1(name));
    }
    bool showsLoadingScreen(CorvellApp& app) {
        auto* loading = app.findChild<ContentLoadingScreen*>();
        return loading && loading->isVisible();
    }

    QTemporaryDir m_dir;
    // Declared before the container and so destroyed after it: the notifier's raw pointer stays
    // valid while the container is torn down.
    CatalogScript m_script;
    StateContainer m_container;
};

} // namespace

TEST(ContentLoadingScreenText, DropsOnlyTheFirstExceptionPrefix) {
    struct Row {
        const char* in;
        const char* out;
    };
    // The prefix is removed wherever it first occurs, not just at the start: "FormatException:
    // bad" loses "Exception: " from its middle and joins up as "Formatbad". In the second row the
    // later occurrence stays.
    const Row rows[] = {
        {"Exception: Server unreachable", "Server unreachable"},
        {"Exception: a Exception: b", "a Exception: b"},
        {"FormatException: bad", "Formatbad"},
        {"Timed out", "Timed out"},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(ContentLoadingScreen::displayedErrorText(QString::fromUtf8(row.in)),
                  QString::fromUtf8(row.out));
    }
}

TEST_F(RootViewTest, RetryKeepsTheErrorUntilTheNewAttemptEndsThenShowsHome) {
    CorvellApp app(m_container);
    app.resize(900, 700);
    app.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&app));
    EXPECT_EQ(app.windowTitle(), QStringLiteral("Corvell"));
    EXPECT_TRUE(showsLoadingScreen(app));
    EXPECT_TRUE(label(&app, "loadingTitle")->isVisible());
    EXPECT_EQ(label(&app, "loadingTitle")->text(), QString::fromUtf8("İçerik yükleniyor…"));
    EXPECT_EQ(label(&app, "loadingSubtitle")->text(),
              QString::fromUtf8("Klinik veriler sunucudan alınıyor"));
    grabToPng(&app, QStringLiteral("loading_light"));

    // The language is English: the loading screen stays Turkish.
    m_container.get(languageProvider).setLang(QStringLiteral("en"));

    m_script.outcomes = {QStringLiteral("Exception: Server unreachable"), std::nullopt};
    m_script.release = true;
    ASSERT_TRUE(waitFor([&] { return label(&app, "errorMessage")->isVisible(); }));
    EXPECT_EQ(label(&app, "errorTitle")->text(), QString::fromUtf8("Bağlantı Hatası"));
    EXPECT_EQ(label(&app, "errorMessage")->text(), QStringLiteral("Server unreachable"));
    auto* retry = app.findChild<QAbstractButton*>(QStringLiteral("retryButton"));
    ASSERT_TRUE(retry);
    EXPECT_EQ(retry->text(), QString::fromUtf8("Tekrar Dene"));
    grabToPng(&app, QStringLiteral("loading_error_light"));

    // Closed before the click, because a success is still queued: an open script could end the
    // retry before the checks below see the old error and the loading state together.
    m_script.release = false;
    QTest::mouseClick(retry, Qt::LeftButton);
    ASSERT_TRUE(waitForPostedEvents()); // what the click put off has run
    EXPECT_TRUE(m_container.get(contentCatalogProvider).state().loading);
    EXPECT_TRUE(label(&app, "errorMessage")->isVisible());

    m_script.release = true;
    ASSERT_TRUE(waitFor([&] { return !showsLoadingScreen(app); }));
    EXPECT_EQ(app.router().currentLocation(), QStringLiteral("/"));
    EXPECT_TRUE(app.findChild<QWidget*>(QStringLiteral("homeScreen"))->isVisible());
}

TEST_F(RootViewTest, ALaterFailedReloadKeepsTheRoutedScreen) {
    // Released from the start: the first load takes the success, the reload after invalidate()
    // takes the error.
    m_script.outcomes = {std::nullopt, QStringLiteral("Exception: offline")};
    m_script.release = true;
    CorvellApp app(m_container);
    app.show();
    ASSERT_TRUE(waitFor([&] { return !showsLoadingScreen(app); }));
    m_container.get(contentCatalogProvider).invalidate();
    // Waits on the provider's state, since the window is expected to stay as it is when the reload
    // fails.
    ASSERT_TRUE(
        waitFor([&] { return m_container.get(contentCatalogProvider).state().hasError(); }));
    EXPECT_FALSE(showsLoadingScreen(app));
    EXPECT_TRUE(app.findChild<QWidget*>(QStringLiteral("homeScreen"))->isVisible());
}

TEST_F(RootViewTest, ThemeFollowsTheSettingAndDarkLoadingScreenLooksRight) {
    CorvellApp app(m_container);
    app.resize(420, 760);
    app.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&app));
    auto& theme = m_container.get(themeProvider);
    theme.toggle();
    ASSERT_TRUE(waitFor([&] { return theme.current() == ThemeMode::dark; }));
    ASSERT_TRUE(waitForAnimations()); // the theme's cross-fade
    // Read after the cross-fade has ended, so the comparison is with the final colour and not a
    // blend of the two themes.
    EXPECT_EQ(QApplication::palette().color(QPalette::Window), QColor(0xFF0F1117));
    grabToPng(&app, QStringLiteral("loading_dark_narrow"));
    m_script.outcomes = {QStringLiteral("Exception: The content server could not be reached.")};
    m_script.release = true;
    ASSERT_TRUE(waitFor([&] { return label(&app, "errorMessage")->isVisible(); }));
    grabToPng(&app, QStringLiteral("loading_error_dark_narrow"));
}

} // namespace ui_root_view_test
