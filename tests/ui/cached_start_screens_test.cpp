// A start with content in the cache, as the user meets it while the cache is still being read:
// the home screen is there at once, the content screens show their loading rows (never the
// "nothing here" text), the search says it is still loading, and the content takes their place
// once the read ends.

#include "system/content_sync_test_support.h"

#include "system/providers/content_catalog_provider.h"
#include "system/providers/language_provider.h"
#include "system/providers/preference_holder.h"
#include "system/providers/search_provider.h"
#include "system/providers/theme_provider.h"
#include "ui/corvell_app.h"
#include "ui/kit/text_label.h"
#include "ui/platform/clock_provider.h"
#include "ui/router.h"
#include "ui/routing/routes.h"
#include "ui/screens/content_loading_screen.h"
#include "ui/screens/drug_reference_screen.h"
#include "ui/screens/flowchart_reference_screen.h"
#include "ui/screens/global_search_screen.h"
#include "ui/screens/home_screen.h"
#include "ui/screens/search_results_model.h"
#include "ui/theme/app_theme.h"
#include "ui/widgets/cor_search_bar.h"
#include "ui/widgets/drug_list_model.h"

#include "support/screenshot.h"
#include "support/wait.h"
#include "support/window_input.h"

#include <QLineEdit>
#include <QSemaphore>
#include <QTest>

#include <gtest/gtest.h>

#include <atomic>

namespace ui_cached_start_screens_test {

namespace {

using namespace sync_test;

QCoro::Task<PreferenceStorePtr> ready(PreferenceStorePtr store) {
    co_return store;
}

// Local files whose first read of the drugs chunk (on a worker) waits until the test lets it
// go, so that the test can look at the screens while the cache is being read.
class GatedAppFiles final : public cache_test::ForwardingAppFiles {
public:
    explicit GatedAppFiles(AppFilesPtr inner) : ForwardingAppFiles(std::move(inner)) {}

    std::atomic<bool> entered{false};
    QSemaphore gate;

    std::optional<QByteArray> readUtf8Now(const QString& path) const override {
        auto* self = const_cast<GatedAppFiles*>(this);
        if (path.contains(drugsKey) && !self->entered.exchange(true)) {
            self->gate.acquire();
        }
        return m_inner->readUtf8Now(path);
    }
};

// Lets the read go when the test ends, also when it fails half-way.
struct OpenGateAtEnd {
    GatedAppFiles& files;
    bool opened = false;
    void open() {
        if (!opened) {
            opened = true;
            files.gate.release();
        }
    }
    ~OpenGateAtEnd() { open(); }
};

bool shown(const QWidget* root, const char* name) {
    const auto* widget = root->findChild<QWidget*>(QString::fromLatin1(name));
    return widget && widget->isVisible();
}

class CachedStartScreensTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_world.publish("v1");
        ASSERT_FALSE(m_world.sync(true).status().errorCode());
        m_files = std::make_shared<GatedAppFiles>(makeLocalAppFiles(m_world.folder.root()));
        const PreferenceStorePtr store = m_world.folder.reopenPreferences();
        m_container.overrideProvider(sharedPreferencesProvider, [store](StateContainer&) {
            return std::make_unique<PreferenceStoreHolder>(
                [store](StateContainer&) { return ready(store); });
        });
        ContentSyncService service = m_world.service;
        service.baseUrl.clear(); // no back end: the start reads the cache and nothing else
        const std::shared_ptr<GatedAppFiles> files = m_files;
        service.cacheFiles = [files] {
            return files;
        };
        m_container.overrideProvider(contentSyncServiceProvider, [service](StateContainer&) {
            return std::make_unique<ContentSyncServiceHolder>(service);
        });
        const ClockPtr clock = m_world.folder.clock();
        m_container.overrideProvider(clockProvider, [clock](StateContainer&) {
            return std::make_unique<ClockHolder>(clock);
        });
    }
    void TearDown() override { AppTheme::applyToApplication(false); }

    void setLang(const QString& lang) { waitFor(m_container.get(languageProvider).setLang(lang)); }
    void setDark(bool dark) {
        auto& theme = m_container.get(themeProvider);
        ASSERT_TRUE(waitUntil([&theme] { return !theme.state().loading; }));
        if ((theme.current() == ThemeMode::dark) != dark) {
            waitFor(theme.toggle());
        }
        ASSERT_TRUE(
            waitUntil([&theme, dark] { return (theme.current() == ThemeMode::dark) == dark; }));
    }

    World m_world;
    std::shared_ptr<GatedAppFiles> m_files;
    StateContainer m_container;
};

TEST_F(CachedStartScreensTest, ContentScreensShowLoadingRowsUntilTheCacheIsRead) {
    OpenGateAtEnd gate{*m_files};
    setLang(QStringLiteral("en"));
    CorvellApp app(m_container);
    app.resize(400, 800);
    app.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&app));
    ContentCatalogNotifier& catalog = m_container.get(contentCatalogProvider);

    // Home is drawn from the built-in content while a worker still reads the cache.
    ASSERT_TRUE(waitUntil([&] { return m_files->entered.load() && shown(&app, "homeScreen"); }));
    EXPECT_TRUE(catalog.isLoadingCachedContent());
    EXPECT_FALSE(app.findChild<ContentLoadingScreen*>()->isVisible());
    // The sync card knows the installed version already.
    EXPECT_EQ(m_container.get(contentSyncStatusProvider).value().contentVersion(),
              std::optional<QString>(QStringLiteral("v1")));

    // The drug list, reached through the bottom navigation: loading rows, no empty text.
    auto* nav = app.findChild<QWidget*>(QStringLiteral("navItem:") + routes::drugs());
    ASSERT_NE(nav, nullptr);
    clickThroughWindow(nav, nav->rect().center());
    ASSERT_TRUE(waitUntil([&] { return shown(&app, "drugReferenceScreen"); }));
    auto* drugs = app.findChild<DrugReferenceScreen*>();
    EXPECT_TRUE(shown(drugs, "drugsLoading"));
    EXPECT_GE(drugs->findChildren<QWidget*>(QStringLiteral("drugsLoadingRow")).size(), 3);
    EXPECT_FALSE(shown(drugs, "drugsEmpty"));
    EXPECT_EQ(drugs->emptyText(), QString());

    // The flowcharts likewise.
    app.router().go(routes::flowcharts());
    ASSERT_TRUE(waitUntil([&] { return shown(&app, "flowchartReferenceScreen"); }));
    EXPECT_TRUE(shown(&app, "flowchartLoading"));
    EXPECT_FALSE(shown(&app, "flowchartEmpty"));

    // The search says it is still loading, and a query that finds nothing yet says "not yet".
    app.router().go(routes::search());
    ASSERT_TRUE(waitUntil([&] { return shown(&app, "globalSearchScreen"); }));
    auto* search = app.findChild<GlobalSearchScreen*>();
    EXPECT_EQ(search->loadingNotice(),
              QStringLiteral("Content is still loading: more results will follow."));
    QLineEdit* field = search->searchBar()->lineEdit();
    for (const QChar c : QStringLiteral("Generic")) {
        typeCharacter(field, c);
    }
    ASSERT_TRUE(waitUntil([&] { return search->body() == GlobalSearchScreen::Body::noResults; }));
    EXPECT_EQ(search->noResults()->title(), QStringLiteral("Still loading content"));

    // The read ends: the results come in place of the note, and the notice goes.
    gate.open();
    ASSERT_TRUE(
        waitUntil([&] { return search->body() == GlobalSearchScreen::Body::results; }, 30000));
    EXPECT_FALSE(catalog.isLoadingCachedContent());
    EXPECT_EQ(search->loadingNotice(), QString());
    EXPECT_GT(search->resultsModel()->rowCount(), 0);

    // Back on the drug list: the cached drugs, no loading rows.
    app.router().go(routes::drugs());
    ASSERT_TRUE(waitUntil([&] { return shown(&app, "drugReferenceScreen"); }));
    drugs = app.findChild<DrugReferenceScreen*>();
    ASSERT_TRUE(waitUntil([&] { return drugs->model().rowCount() == 2; }));
    EXPECT_FALSE(shown(drugs, "drugsLoading"));
    EXPECT_EQ(drugs->model().drugId(0), QStringLiteral("d_a"));
}

TEST_F(CachedStartScreensTest, Screenshots) {
    OpenGateAtEnd gate{*m_files};
    CorvellApp app(m_container);
    app.resize(1280, 800);
    app.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&app));
    ASSERT_TRUE(waitUntil([&] { return m_files->entered.load() && shown(&app, "homeScreen"); }));
    ASSERT_TRUE(m_container.get(contentCatalogProvider).isLoadingCachedContent());

    ScreenshotSeries series;
    series.applyTheme = [this](bool dark) {
        setDark(dark);
    };
    series.applyLang = [this](const QString& lang) {
        setLang(lang);
    };
    const int cases = series.run([&](const ScreenshotCase& shot) {
        app.resize(shot.width, 800);
        app.router().go(routes::drugs());
        ASSERT_TRUE(waitUntil([&] { return shown(&app, "drugsLoading"); }));
        ASSERT_TRUE(waitForAnimations()); // past the theme's cross-fade
        expectScreenshot(&app, QStringLiteral("cached_start_drugs_loading_") + shot.tag(),
                         shot.dark);
        app.router().go(routes::search());
        ASSERT_TRUE(waitUntil([&] { return shown(&app, "globalSearchLoading"); }));
        ASSERT_TRUE(waitForAnimations());
        expectScreenshot(&app, QStringLiteral("cached_start_search_loading_") + shot.tag(),
                         shot.dark);
    });
    EXPECT_EQ(cases, 12);
    EXPECT_TRUE(m_container.get(contentCatalogProvider).isLoadingCachedContent());
}

} // namespace

} // namespace ui_cached_start_screens_test
