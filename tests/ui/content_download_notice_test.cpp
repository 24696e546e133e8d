// The first start without a cache and without a reachable back end: the content screens say in
// one line that the content could not be downloaded and offer the sync card's Check Now, in the
// three languages; once a try succeeds the line goes and the content shows.

#include "sync_world_start.h"
#include "system/content_sync_test_support.h"
#include "ui/dialog_lookup.h"

#include "core/data/l10n/i18n.h"
#include "system/providers/content_catalog_provider.h"
#include "system/providers/language_provider.h"
#include "system/providers/theme_provider.h"
#include "ui/app_router.h"
#include "ui/kit/action_button.h"
#include "ui/kit/text_label.h"
#include "ui/platform/clock_provider.h"
#include "ui/router.h"
#include "ui/screens/settings_content_cards.h"
#include "ui/theme/app_theme.h"
#include "ui/widgets/content_download_notice.h"

#include "support/router_view.h"
#include "support/screenshot.h"
#include "support/shown.h"

#include <QApplication>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace ui_content_download_notice_test {

using namespace sync_test;

namespace {

RefreshDialog* openDialog() {
    for (QWidget* widget : windowsAndDialogs()) {
        if (auto* dialog = qobject_cast<RefreshDialog*>(widget); dialog && dialog->isVisible()) {
            return dialog;
        }
    }
    return nullptr;
}

class ContentDownloadNoticeTest : public ::testing::Test, public RouterAndView {
protected:
    // Starts the application over an empty cache; the back end has no content to give.
    void start() {
        w.folder.clock()->setNow(w.t0());
        sync_world::startOver(w, m_container);
    }
    void TearDown() override {
        w.folder.clock()->stopHolding();
        freeRouterAndView();
        AppTheme::applyToApplication(false);
        i18n::setRemoteLocalizationOverlay(nullptr);
    }
    QWidget* open(const QString& path, int width = 400, int height = 900) {
        makeRouterAndView(m_container);
        m_router->go(QStringLiteral("/"));
        m_router->push(path);
        m_view->resize(width, height);
        m_view->show();
        QCoreApplication::processEvents();
        return m_view.get();
    }
    // The notice on screen now, or none.
    ContentDownloadNotice* notice() const {
        for (auto* candidate : m_view->findChildren<ContentDownloadNotice*>()) {
            if (candidate->isVisibleTo(m_view.get())) {
                return candidate;
            }
        }
        return nullptr;
    }
    void setLang(const QString& lang) { waitFor(m_container.get(languageProvider).setLang(lang)); }

    World w;
    StateContainer m_container;
};

const char* const contentScreens[] = {"/drugs", "/flowcharts", "/assistants", "/references",
                                      "/search"};

} // namespace

TEST(ContentSyncStatusTexts, DownloadFailedWithoutContentOnlyWhenNothingIsInUse) {
    const auto status = [](bool hasCache, std::optional<QString> version,
                           std::optional<ContentSyncErrorCode> code) {
        return ContentSyncStatus(hasCache, std::nullopt, std::nullopt, std::move(version),
                                 std::nullopt, code, std::nullopt, false);
    };
    EXPECT_TRUE(status(false, std::nullopt, ContentSyncErrorCode::fetchFailed)
                    .downloadFailedWithoutContent());
    EXPECT_TRUE(status(false, std::nullopt, ContentSyncErrorCode::manifestError)
                    .downloadFailedWithoutContent());
    // Nothing known yet, a success, a cache in use, or downloaded content not stored.
    EXPECT_FALSE(ContentSyncStatus().downloadFailedWithoutContent());
    EXPECT_FALSE(status(false, std::nullopt, std::nullopt).downloadFailedWithoutContent());
    EXPECT_FALSE(status(true, QStringLiteral("v1"), ContentSyncErrorCode::fetchFailed)
                     .downloadFailedWithoutContent());
    EXPECT_FALSE(status(false, QStringLiteral("v1"), ContentSyncErrorCode::cacheError)
                     .downloadFailedWithoutContent());
}

TEST_F(ContentDownloadNoticeTest, EveryContentScreenSaysTheDownloadFailedInItsLanguage) {
    start();
    ASSERT_TRUE(m_container.get(contentSyncStatusProvider).value().downloadFailedWithoutContent());
    struct Row {
        const char* lang;
        const char* text;
        const char* button;
    };
    const Row rows[] = {
        {"tr", "İçerik indirilemedi.", "Tekrar Dene"},
        {"en", "Content could not be downloaded.", "Try Again"},
        {"de", "Inhalte konnten nicht heruntergeladen werden.", "Erneut versuchen"},
    };
    for (const Row& t : rows) {
        setLang(QString::fromLatin1(t.lang));
        for (const char* path : contentScreens) {
            SCOPED_TRACE(std::string(t.lang) + " " + path);
            open(QString::fromLatin1(path));
            ContentDownloadNotice* shown = notice();
            ASSERT_NE(shown, nullptr);
            EXPECT_EQ(shown->text(), QString::fromUtf8(t.text));
            // The kit's text button, its label set through the kit (text and accessible name).
            EXPECT_EQ(shown->retryButton()->text(), QString::fromUtf8(t.button));
            EXPECT_EQ(shown->retryButton()->accessibleName(), QString::fromUtf8(t.button));
            EXPECT_EQ(shown->retryButton()->look(), ActionButton::Look::outlined);
            // At 400 px it never widens the page, and no word of it is cut.
            EXPECT_LE(shown->width(), m_view->width());
            auto* text = shown->findChild<TextLabel*>(QStringLiteral("contentDownloadNoticeText"));
            ASSERT_NE(text, nullptr);
            EXPECT_FALSE(text->isElided())
                << text->shownLines().join(QLatin1Char('|')).toStdString();
        }
    }
    // A language change while a screen is open relabels the line in place.
    open(QStringLiteral("/search"));
    setLang(QStringLiteral("en"));
    QCoreApplication::processEvents();
    ASSERT_NE(notice(), nullptr);
    EXPECT_EQ(notice()->text(), QStringLiteral("Content could not be downloaded."));
    // Screens that show no downloaded content have no such line.
    for (const char* path : {"/", "/settings", "/unit-converter"}) {
        open(QString::fromLatin1(path));
        EXPECT_EQ(notice(), nullptr) << path;
    }
}

TEST_F(ContentDownloadNoticeTest, TryAgainRunsCheckNowAndTheLineGoesOnceContentArrives) {
    start();
    setLang(QStringLiteral("en"));
    open(QStringLiteral("/drugs"));
    ASSERT_NE(notice(), nullptr);
    ScreenshotSeries themes;
    themes.langs = {};
    themes.widths = {};
    themes.applyTheme = [](bool dark) {
        AppTheme::applyToApplication(dark);
        QCoreApplication::processEvents();
    };
    themes.run([this](const ScreenshotCase& shot) {
        grabToPng(m_view.get(), QStringLiteral("content_download_notice_drugs_") + shot.mode());
    });
    AppTheme::applyToApplication(false);

    // Still unreachable: the try fails, the dialog says why, the line stays.
    QTest::mouseClick(notice()->retryButton(), Qt::LeftButton);
    auto& catalog = m_container.get(contentCatalogProvider);
    ASSERT_TRUE(waitUntil([] { return openDialog() != nullptr; }));
    ASSERT_TRUE(waitUntil([&] { return !catalog.state().loading; }, 60000));
    ASSERT_TRUE(waitUntil([] { return openDialog()->phase() == RefreshDialog::Phase::error; }));
    QTest::keyClick(openDialog(), Qt::Key_Escape);
    ASSERT_TRUE(waitUntil([] { return openDialog() == nullptr; }));
    EXPECT_NE(notice(), nullptr);

    // The back end has content now: the next try brings it, and the line goes.
    w.publish("v1");
    notice()->retryButton()->setFocus();
    QTest::keyClick(notice()->retryButton(), Qt::Key_Space);
    ASSERT_TRUE(waitUntil([] { return openDialog() != nullptr; }));
    ASSERT_TRUE(waitUntil(
        [&] {
            return !catalog.state().loading &&
                   !m_container.get(contentSyncStatusProvider).value().errorCode();
        },
        60000));
    QCoreApplication::processEvents();
    EXPECT_EQ(notice(), nullptr);
    EXPECT_FALSE(catalog.state().valueOr(nullptr)->drugs().isEmpty());
}

// While another try of the first download runs, the content screens hold back the failure line
// and the sync card says that the content is being downloaded, in the card's language, with a
// progress indicator for its button and no failure box; once the try brings the content the
// card shows it.
TEST_F(ContentDownloadNoticeTest, ATryOfTheFirstDownloadShowsOnTheSyncCard) {
    start();
    auto& running = m_container.get(firstDownloadRunningProvider);
    ASSERT_TRUE(m_container.get(contentSyncStatusProvider).value().downloadFailedWithoutContent());
    EXPECT_FALSE(running.value());
    const auto card = [this] {
        return shown<QWidget>(m_view.get(), QStringLiteral("contentSyncCard"));
    };
    const auto line = [&card](const char* name) {
        auto* label = shown<TextLabel>(card(), QString::fromLatin1(name));
        return label ? label->text() : QStringLiteral("<none>");
    };
    setLang(QStringLiteral("en"));
    open(QStringLiteral("/settings"), 400, 1400);
    ASSERT_NE(card(), nullptr);
    EXPECT_EQ(line("syncNextCheckValue"), QStringLiteral("in 2m")); // the planned try
    EXPECT_NE(shown<QWidget>(card(), QStringLiteral("syncError")), nullptr);
    EXPECT_EQ(line("syncDownloading"), QStringLiteral("<none>"));

    // The try comes: its first request fails and the clock holds the pause before the second.
    w.publish("v1");
    w.backend.scriptFaults({TestFault::serverError500});
    const int pauseMs = int(w.service.retryDelay.count());
    w.folder.clock()->holdDelaysOf(pauseMs);
    w.folder.clock()->advanceMs(ContentCatalogNotifier::firstDownloadRetryPause.count());
    ASSERT_TRUE(waitUntil([&] { return w.folder.clock()->heldDelays() == 1; }, 60000))
        << w.requests();
    EXPECT_TRUE(running.value());
    struct Row {
        const char* lang;
        const char* text;
    };
    const Row rows[] = {{"tr", "İçerik indiriliyor…"},
                        {"en", "Downloading content…"},
                        {"de", "Inhalte werden heruntergeladen…"}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.lang);
        setLang(QString::fromLatin1(row.lang));
        open(QStringLiteral("/settings"), 400, 1400);
        ASSERT_NE(card(), nullptr);
        EXPECT_EQ(line("syncDownloading"), QString::fromUtf8(row.text));
        EXPECT_NE(shown<QWidget>(card(), QStringLiteral("syncProgress")), nullptr);
        EXPECT_EQ(shown<QWidget>(card(), QStringLiteral("syncRefresh")), nullptr);
        EXPECT_EQ(shown<QWidget>(card(), QStringLiteral("syncError")), nullptr);
        grabToPng(card(), QStringLiteral("sync_card_downloading_light_400_%1").arg(row.lang));
    }
    EXPECT_EQ(line("syncNextCheckValue"), QStringLiteral("<none>")); // it runs now
    auto& theme = m_container.get(themeProvider);
    ASSERT_TRUE(waitUntil([&] { return !theme.state().loading; }));
    ScreenshotSeries themes;
    themes.langs = {};
    themes.widths = {1200};
    themes.applyTheme = [&theme](bool dark) {
        if ((theme.current() == ThemeMode::dark) != dark) {
            waitFor(theme.toggle());
        }
        AppTheme::applyToApplication(dark);
    };
    themes.run([&](const ScreenshotCase& shot) {
        open(QStringLiteral("/settings"), shot.width, 1400);
        ASSERT_NE(card(), nullptr);
        expectScreenshot(
            card(),
            QStringLiteral("sync_card_downloading_%1_%2_de").arg(shot.mode()).arg(shot.width),
            shot.dark);
    });
    waitFor(theme.toggle());
    AppTheme::applyToApplication(false);
    open(QStringLiteral("/drugs"));
    EXPECT_EQ(notice(), nullptr);

    // The pause ends and the second request is answered: the content is in use.
    w.folder.clock()->stopHolding();
    w.folder.clock()->advanceMs(pauseMs);
    auto& catalog = m_container.get(contentCatalogProvider);
    ASSERT_TRUE(waitUntil(
        [&] { return !running.value() && !catalog.state().valueOr(nullptr)->drugs().isEmpty(); },
        60000));
    setLang(QStringLiteral("en"));
    open(QStringLiteral("/settings"), 400, 1400);
    EXPECT_EQ(line("syncVersionValue"), QStringLiteral("v1"));
    EXPECT_EQ(line("syncDownloading"), QStringLiteral("<none>"));
    EXPECT_NE(shown<QWidget>(card(), QStringLiteral("syncRefresh")), nullptr);
    open(QStringLiteral("/drugs"));
    EXPECT_EQ(notice(), nullptr);
}

} // namespace ui_content_download_notice_test
