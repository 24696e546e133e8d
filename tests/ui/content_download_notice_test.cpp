// The first start without a cache and without a reachable back end: the content screens say in
// one line that the content could not be downloaded and offer the sync card's Check Now, in the
// three languages; once a try succeeds the line goes and the content shows.

#include "sync_world_start.h"
#include "system/content_sync_test_support.h"
#include "ui/dialog_lookup.h"

#include "core/data/l10n/i18n.h"
#include "system/providers/content_catalog_provider.h"
#include "system/providers/language_provider.h"
#include "ui/app_router.h"
#include "ui/kit/text_label.h"
#include "ui/platform/clock_provider.h"
#include "ui/router.h"
#include "ui/screens/settings_content_cards.h"
#include "ui/theme/app_theme.h"
#include "ui/widgets/content_download_notice.h"

#include "support/router_view.h"
#include "support/screenshot.h"

#include <QApplication>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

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
            EXPECT_EQ(shown->retryButton()->text(), QString::fromUtf8(t.button));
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
    for (const bool dark : {false, true}) {
        AppTheme::applyToApplication(dark);
        QCoreApplication::processEvents();
        grabToPng(m_view.get(),
                  QStringLiteral("content_download_notice_drugs_%1").arg(dark ? "dark" : "light"));
    }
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
