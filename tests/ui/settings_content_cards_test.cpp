// The settings screen's content sync card, its refresh dialog and the market-products card,
// driven against the scriptable back end with a real cache folder and an injected clock.

#include "sync_world_start.h"
#include "system/content_sync_test_support.h"
#include "ui/dialog_lookup.h"

#include "core/data/l10n/i18n.h"
#include "core/services/json_reader.h"
#include "system/providers/content_catalog_provider.h"
#include "system/providers/language_provider.h"
#include "system/providers/market_products_provider.h"
#include "system/providers/theme_provider.h"
#include "ui/app_router.h"
#include "ui/kit/text_label.h"
#include "ui/platform/clock_provider.h"
#include "ui/router.h"
#include "ui/routing/routes.h"
#include "ui/screens/settings_content_cards.h"
#include "ui/theme/app_theme.h"
#include "ui/widgets/floating_notice.h"

#include "support/router_view.h"
#include "support/screenshot.h"
#include "support/shown.h"

#include <QAbstractButton>
#include <QApplication>
#include <QScrollArea>
#include <QTest>

#include <gtest/gtest.h>

namespace ui_settings_content_cards_test {

using namespace sync_test;
namespace sc = settings_content;

namespace {

// A fetch that keeps count of the fetches still running.
QCoro::Task<std::optional<Json>> countedFetch(remote_config_http::FetchJson fetch,
                                              std::shared_ptr<int> running, QUrl url,
                                              remote_config_http::RequestLimits limits,
                                              remote_config_http::Received received) {
    ++*running;
    std::optional<Json> value = co_await fetch(std::move(url), limits, std::move(received));
    --*running;
    co_return value;
}

QString text(QWidget* root, const char* name) {
    auto* label = shown<TextLabel>(root, QString::fromLatin1(name));
    return label ? label->text() : QStringLiteral("<none>");
}

RefreshDialog* openDialog() {
    for (QWidget* widget : windowsAndDialogs()) {
        if (auto* dialog = qobject_cast<RefreshDialog*>(widget); dialog && dialog->isVisible()) {
            return dialog;
        }
    }
    return nullptr;
}

QStringList notices(QWidget* root) {
    QStringList out;
    for (auto* notice : root->window()->findChildren<FloatingNotice*>()) {
        out.append(notice->text());
    }
    return out;
}

// True when the widget draws differently with the keyboard focus than without it.
bool focusShows(QWidget* widget) {
    QApplication::setActiveWindow(widget->window());
    widget->setFocus(Qt::TabFocusReason);
    const QImage focused = widget->grab().toImage();
    widget->clearFocus();
    const QImage plain = widget->grab().toImage();
    return focused != plain;
}

// One start of the application over a world: its preference file, back end and clock.
class ContentCardsTest : public ::testing::Test, public RouterAndView {
protected:
    ContentCardsTest() {
        // No request of these tests stalls, and the event loop that builds the screens also
        // runs the test server: a loaded machine can hold it for seconds, which a short limit
        // would take for a server that does not answer (and retry).
        w.service.requestTimeout = std::chrono::seconds(60);
        w.service.payloadTimeout = std::chrono::seconds(60);
        w.service.fetchJson = [fetch = w.service.fetchJson, running = m_fetchesRunning](
                                  QUrl url, remote_config_http::RequestLimits limits,
                                  remote_config_http::Received received) {
            return countedFetch(fetch, running, std::move(url), limits, std::move(received));
        };
    }
    void start() { sync_world::startOver(w, m_container); }
    // Content v1 cached a day ago (no sync due), a market catalogue on the back end, and the
    // application started over it.
    void startWithMarketOnServer() {
        w.cachedAt("v1");
        w.folder.clock()->setNow(w.t0().addDays(1));
        w.publishMarket(QStringLiteral("m1"), {{marketKey, marketChunk("m1", 3)}});
        start();
    }
    // ... and the catalogue downloaded, then a newer one published; the request log empty.
    void startWithMarketInstalled() {
        startWithMarketOnServer();
        auto& market = m_container.get(marketProductsDownloadProvider);
        ASSERT_TRUE(waitUntil([&] { return market.state().hasValue(); }));
        ASSERT_TRUE(waitFor(market.download(nullptr), 60000).success());
        ASSERT_TRUE(waitUntil([&] { return !market.state().loading; }, 60000));
        // The catalog is rebuilt from the cache with the products, on a worker.
        auto& catalog = m_container.get(contentCatalogProvider);
        ASSERT_TRUE(waitUntil([&] { return !catalog.state().loading; }, 60000));
        w.publishMarket(QStringLiteral("m2"), {{marketKey2, marketChunk("m2", 2)}});
        w.backend.clearRequests();
    }
    void setLang(const QString& lang) { waitFor(m_container.get(languageProvider).setLang(lang)); }
    void setDark(bool dark) {
        auto& theme = m_container.get(themeProvider);
        ASSERT_TRUE(waitUntil([&] { return !theme.state().loading; }));
        if ((theme.current() == ThemeMode::dark) != dark) {
            waitFor(theme.toggle());
        }
        AppTheme::applyToApplication(dark);
    }
    void TearDown() override {
        w.folder.clock()->stopHolding();
        freeRouterAndView();
        AppTheme::applyToApplication(false);
        i18n::setRemoteLocalizationOverlay(nullptr);
    }
    // A new window showing the settings screen, as the router shows it.
    QWidget* open(int width = 420, int height = 1400) {
        makeRouterAndView(m_container);
        m_router->go(routes::settings());
        m_view->resize(width, height);
        m_view->show();
        QCoreApplication::processEvents();
        return m_view.get();
    }
    // The settings with both cards in view, light and dark, in the three languages, narrow and
    // wide: "<name>_<light|dark>_<width>_<lang>".
    void screenshots(const QString& name) {
        ScreenshotSeries series;
        series.applyTheme = [this](bool dark) {
            setDark(dark);
        };
        series.applyLang = [this](const QString& lang) {
            setLang(lang);
        };
        series.run([&](const ScreenshotCase& shot) {
            QWidget* view = open(shot.width, 1500);
            ASSERT_TRUE(waitForAnimations());
            if (auto* scroll = shown<QScrollArea>(view, QStringLiteral("settingsScroll"))) {
                scroll->ensureWidgetVisible(marketCard(), 0, 24);
            }
            ASSERT_TRUE(waitForAnimations());
            expectScreenshot(view, name + QLatin1Char('_') + shot.tag(), shot.dark);
        });
    }
    QWidget* syncCard() { return shown<QWidget>(m_view.get(), QStringLiteral("contentSyncCard")); }
    QWidget* marketCard() {
        return shown<QWidget>(m_view.get(), QStringLiteral("marketProductsCard"));
    }
    QAbstractButton* button(QWidget* card, const char* name) {
        return shown<QAbstractButton>(card, QString::fromLatin1(name));
    }
    // The market update checks the back end has seen: requests for the catalogue's index.
    int updateChecks() const {
        int n = 0;
        for (const TestHttpRequest& request : w.backend.requests()) {
            if (describe(request).startsWith(marketIndexKey + QStringLiteral(" "))) {
                ++n;
            }
        }
        return n;
    }
    // What the steps so far started has ended: what they put off until the next turn has run
    // (an update check among them), and every request has been answered.
    void settle() {
        ASSERT_TRUE(waitForPostedEvents());
        ASSERT_TRUE(waitUntil([this] { return *m_fetchesRunning == 0; }, 60000));
    }
    // Clicks the card's refresh button and waits for the refresh to end.
    void refresh() {
        QAbstractButton* refreshButton = button(syncCard(), "syncRefresh");
        ASSERT_NE(refreshButton, nullptr);
        refreshButton->click();
        auto& catalog = m_container.get(contentCatalogProvider);
        ASSERT_TRUE(waitUntil([&] { return !catalog.state().loading; }, 60000));
        QCoreApplication::processEvents();
    }

    World w;
    std::shared_ptr<int> m_fetchesRunning = std::make_shared<int>(0);
    StateContainer m_container;
};

} // namespace

TEST(SettingsContentTexts, SizesAreTheSameInEveryLanguage) {
    const std::pair<qint64, const char*> sizes[] = {
        {0, "0 KB"},           {511, "0 KB"},       {512, "1 KB"},
        {1048575, "1024 KB"},  {1048576, "1.0 MB"}, {1048576 * 3 / 2, "1.5 MB"},
        {31457280, "30.0 MB"},
    };
    for (const auto& [bytes, expected] : sizes) {
        EXPECT_EQ(sc::formatMegabytes(bytes), QString::fromUtf8(expected)) << bytes;
    }
}

// The card's rows read the time of the injected clock; their words follow the language: Turkish
// for "tr", English for every other language, German included.
TEST_F(ContentCardsTest, SyncRowsTellTheTimesByTheClockInTheCardsLanguage) {
    w.cachedAt("v1");
    w.folder.clock()->setNow(w.t0().addDays(1));
    start();
    const QDateTime now(QDate(2025, 3, 10), QTime(8, 15), Qt::UTC);
    w.folder.clock()->setNow(now);
    struct Row {
        const char* lang;
        qint64 lastCheck; // seconds from now (negative: in the past)
        qint64 nextCheck;
        const char* last;
        const char* next;
    };
    constexpr qint64 min = 60;
    constexpr qint64 hour = 3600;
    constexpr qint64 day = 86400;
    const Row rows[] = {
        {"en", -59, 30 * min, "Just now", "in 30m"},
        {"en", 10, 59 * min + 59, "Just now", "in 59m"}, // a last check ahead of the clock
        {"en", -(59 * min + 59), hour, "59m ago", "in 1h"},
        {"en", -61 * min, 5 * hour, "1h ago", "in 5h"},
        {"en", -(23 * hour + 59 * min), 23 * hour + 59 * min, "23h ago", "in 23h"},
        {"en", -day, day, "1d ago", "in 1d"},
        {"en", -(8 * day + 5), 7 * day, "8d ago", "in 7d"},
        {"en", -2 * day, -1, "2d ago", "Pending"},
        {"tr", -59, 30 * min, "Az önce", "30 dk"},
        {"tr", -5 * min, 5 * hour, "5 dk önce", "5 sa"},
        {"tr", -61 * min, 7 * day, "1 sa önce", "7 gün"},
        {"tr", -8 * day, -min, "8 gün önce", "Bekliyor"},
        {"de", -61 * min, 5 * hour, "1h ago", "in 5h"},
        {"de", -3 * day, -1, "3d ago", "Pending"},
    };
    for (const Row& row : rows) {
        const QString lang = QString::fromLatin1(row.lang);
        m_container.get(contentSyncStatusProvider)
            .set(ContentSyncStatus(true, now.addSecs(row.lastCheck), now.addSecs(row.lastCheck),
                                   QStringLiteral("v1"), std::nullopt, std::nullopt,
                                   now.addSecs(row.nextCheck), false));
        ContentSyncCard card(m_container, lang);
        const std::string where = std::string(row.lang) + " " + std::to_string(row.lastCheck) +
                                  " " + std::to_string(row.nextCheck);
        EXPECT_EQ(text(&card, "syncLastCheckValue"), QString::fromUtf8(row.last)) << where;
        EXPECT_EQ(text(&card, "syncNextCheckValue"), QString::fromUtf8(row.next)) << where;
        const bool turkish = lang == QStringLiteral("tr");
        EXPECT_EQ(text(&card, "syncTitle"), turkish ? QStringLiteral("İçerik Senkronizasyonu")
                                                    : QStringLiteral("Content Sync"))
            << where;
        EXPECT_EQ(text(&card, "syncLastCheckLabel"),
                  turkish ? QStringLiteral("Son kontrol:  ") : QStringLiteral("Last check:  "))
            << where;
        EXPECT_EQ(text(&card, "syncNextCheckLabel"),
                  turkish ? QStringLiteral("Sonraki:  ") : QStringLiteral("Next:  "))
            << where;
        EXPECT_EQ(text(&card, "syncVersionLabel"),
                  turkish ? QStringLiteral("Sürüm:  ") : QStringLiteral("Version:  "))
            << where;
    }
}

TEST_F(ContentCardsTest, RefreshDialogReportsUpToDateAndClosesItself1500MsLater) {
    w.cachedAt("v1");
    w.folder.clock()->setNow(w.t0().addDays(1).addSecs(3 * 3600)); // not due: no background sync
    start();
    setLang(QStringLiteral("en"));
    open();
    ASSERT_NE(syncCard(), nullptr);
    EXPECT_EQ(text(syncCard(), "syncVersionValue"), QStringLiteral("v1"));
    EXPECT_EQ(text(syncCard(), "syncLastCheckValue"), QStringLiteral("1d ago"));
    EXPECT_EQ(text(syncCard(), "syncNextCheckValue"), QStringLiteral("in 5d"));
    EXPECT_EQ(shown<QWidget>(syncCard(), QStringLiteral("syncError")), nullptr);

    // Nothing known: "Not checked yet"; during the refresh "Connecting…", a progress indicator
    // instead of the button, and a dialog that Escape does not close. The first request fails
    // and the clock holds the pause before the second, so the refresh is seen while it runs.
    // (The cached content stays in use, so the refresh is the forced sync of a cached start.)
    m_container.get(contentSyncStatusProvider)
        .set(ContentSyncStatus(true, std::nullopt, std::nullopt, std::nullopt, std::nullopt,
                               std::nullopt, std::nullopt, false));
    EXPECT_EQ(text(syncCard(), "syncNotChecked"), QStringLiteral("Not checked yet"));
    w.backend.scriptFaults({TestFault::serverError500});
    const int retryPauseMs = int(w.service.retryDelay.count());
    w.folder.clock()->holdDelaysOf(retryPauseMs);
    button(syncCard(), "syncRefresh")->click();
    RefreshDialog* dialog = openDialog();
    ASSERT_NE(dialog, nullptr);
    QApplication::setActiveWindow(dialog); // as the window system does with a modal dialog
    ASSERT_TRUE(waitUntil([&] { return w.folder.clock()->heldDelays() == 1; }, 60000))
        << w.requests();
    auto& catalog = m_container.get(contentCatalogProvider);
    ASSERT_TRUE(catalog.state().loading);
    EXPECT_EQ(text(syncCard(), "syncNotChecked"), QStringLiteral("Connecting…"));
    EXPECT_NE(shown<QWidget>(syncCard(), QStringLiteral("syncProgress")), nullptr);
    EXPECT_EQ(button(syncCard(), "syncRefresh"), nullptr);
    EXPECT_EQ(dialog->message(), QStringLiteral("Checking for updates…"));
    EXPECT_EQ(button(dialog, "syncDialogClose"), nullptr);
    QTest::keyClick(dialog, Qt::Key_Escape);
    ASSERT_TRUE(waitForPostedEvents());
    EXPECT_EQ(openDialog(), dialog);
    EXPECT_EQ(m_router->currentLocation(), routes::settings());
    // The pause ends; the second request is answered.
    w.folder.clock()->holdDelaysOf(RefreshDialog::closeAfterSuccessMs);
    w.folder.clock()->advanceMs(retryPauseMs);
    ASSERT_TRUE(waitUntil([&] { return !catalog.state().loading; }, 60000));
    QCoreApplication::processEvents();

    // The server held the stored version: up to date, open until 1500 ms have passed.
    ASSERT_EQ(openDialog(), dialog);
    EXPECT_EQ(dialog->phase(), RefreshDialog::Phase::success);
    EXPECT_EQ(dialog->message(), QStringLiteral("Content is up to date."));
    QAbstractButton* close = button(dialog, "syncDialogClose");
    ASSERT_NE(close, nullptr);
    EXPECT_EQ(close->text(), QStringLiteral("Close"));
    grabToPng(dialog, QStringLiteral("sync_dialog_success_en"));
    EXPECT_EQ(w.folder.clock()->heldDelays(), 1);
    w.folder.clock()->advanceMs(RefreshDialog::closeAfterSuccessMs - 1);
    ASSERT_TRUE(waitForPostedEvents());
    EXPECT_EQ(openDialog(), dialog) << "closed before 1500 ms";
    w.folder.clock()->advanceMs(1);
    EXPECT_TRUE(waitUntil([] { return openDialog() == nullptr; }));

    EXPECT_EQ(text(syncCard(), "syncVersionValue"), QStringLiteral("v1"));
    EXPECT_EQ(text(syncCard(), "syncLastCheckValue"), QStringLiteral("Just now"));
    EXPECT_NE(button(syncCard(), "syncRefresh"), nullptr);
}

TEST_F(ContentCardsTest, RefreshDialogShowsTheFailureAndStaysUntilClosed) {
    w.cachedAt("v1");
    w.folder.clock()->setNow(w.t0().addDays(1));
    start();
    // An earlier failure is on the card; a refresh hides it while it runs.
    const ContentSyncStatus s = m_container.get(contentSyncStatusProvider).value();
    m_container.get(contentSyncStatusProvider)
        .set(ContentSyncStatus(true, s.lastCheckedAt(), s.lastUpdatedAt(), s.contentVersion(),
                               QStringLiteral("Remote content fetch failed."),
                               ContentSyncErrorCode::fetchFailed, s.nextCheckAt(), false));
    setLang(QStringLiteral("de"));
    open();
    // German: the card's own texts are English, the error line comes from the German table.
    EXPECT_EQ(text(syncCard(), "syncTitle"), QStringLiteral("Content Sync"));
    EXPECT_EQ(text(syncCard(), "syncErrorText"),
              i18n::t(QStringLiteral("ui.sync.error.fetchFailed"), QStringLiteral("de")));
    QStringList errorBoxWhileLoading;
    auto& catalog = m_container.get(contentCatalogProvider);
    QObject::connect(&catalog, &StateHolderBase::changed, m_view.get(), [&] {
        if (catalog.state().loading) {
            errorBoxWhileLoading.append(text(syncCard(), "syncErrorText"));
        }
    });
    w.backend.scriptFaults({TestFault::serverError500, TestFault::serverError500});
    refresh();
    EXPECT_EQ(errorBoxWhileLoading, QStringList{QStringLiteral("<none>")});

    RefreshDialog* dialog = openDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->phase(), RefreshDialog::Phase::error);
    EXPECT_EQ(dialog->message(), QStringLiteral("Server nicht erreichbar."));
    EXPECT_EQ(button(dialog, "syncDialogClose")->text(),
              i18n::t(QStringLiteral("ui.sync.dialog.close"), QStringLiteral("de")));
    EXPECT_EQ(text(syncCard(), "syncErrorText"), QStringLiteral("Server nicht erreichbar."));
    // The test clock ends every delay on the next turn: a dialog that closed itself after a
    // time would be gone now.
    ASSERT_TRUE(waitForPostedEvents());
    EXPECT_TRUE(dialog->isVisible());
    grabToPng(dialog, QStringLiteral("sync_dialog_error_de"));
    QTest::keyClick(dialog, Qt::Key_Escape);
    EXPECT_TRUE(waitUntil([] { return openDialog() == nullptr; }));
}

// A refresh whose content cannot be stored (a read-only disk) is a failure of its own: the
// dialog and the card name it in the card's language, and the content in use stays.
TEST_F(ContentCardsTest, ARefreshThatCannotStoreItsContentReportsTheStoreFailure) {
    struct Row {
        const char* lang;
        QString message;
    };
    const Row rows[] = {
        {"tr", QStringLiteral("İçerik bu cihaza kaydedilemedi.")},
        {"en", QStringLiteral("Content could not be saved on this device.")},
        {"de", QStringLiteral("Inhalte konnten auf diesem Gerät nicht gespeichert werden.")},
    };
    w.cachedAt("v1");
    w.folder.clock()->setNow(w.t0().addDays(1));
    w.publish("v2");
    auto faults = std::make_shared<cache_test::WriteFaults>();
    faults->failEveryWrite = true;
    const QString root = w.folder.root();
    w.service.cacheFiles = [root, faults] {
        return std::make_shared<cache_test::FaultyAppFiles>(makeLocalAppFiles(root), faults);
    };
    start();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.lang);
        setLang(QString::fromLatin1(row.lang));
        open();
        refresh();
        RefreshDialog* dialog = openDialog();
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->phase(), RefreshDialog::Phase::error);
        EXPECT_EQ(dialog->message(), row.message);
        EXPECT_EQ(text(syncCard(), "syncErrorText"), row.message);
        EXPECT_EQ(m_container.get(contentSyncStatusProvider).value().contentVersion(),
                  QStringLiteral("v1"));
        EXPECT_FALSE(m_container.get(newContentAvailableProvider).value());
        QTest::keyClick(dialog, Qt::Key_Escape);
        ASSERT_TRUE(waitUntil([] { return openDialog() == nullptr; }));
    }
}

TEST_F(ContentCardsTest, MarketDownloadShowsItsStepsThenTheSizeAndButtons) {
    startWithMarketOnServer();
    setLang(QStringLiteral("en"));
    open();
    ASSERT_NE(marketCard(), nullptr);
    QAbstractButton* download = button(marketCard(), "marketProductsDownload");
    ASSERT_NE(download, nullptr);
    EXPECT_EQ(download->text(), QStringLiteral("Download"));

    auto& state = m_container.get(marketProductsDownloadProvider);
    QStringList busy;
    QObject::connect(&state, &StateHolderBase::changed, m_view.get(), [&] {
        const QString label = text(marketCard(), "marketProductsBusy");
        if (label != QStringLiteral("<none>") && (busy.isEmpty() || busy.last() != label)) {
            busy.append(label);
        }
    });
    download->click();
    ASSERT_TRUE(waitUntil([&] { return !state.isBusy() && !state.state().loading; }, 60000));
    QCoreApplication::processEvents();
    EXPECT_EQ(busy, (QStringList{QStringLiteral("Downloading…"), QStringLiteral("Verifying…"),
                                 QStringLiteral("Saving…")}))
        << busy.join(u'|').toStdString();
    EXPECT_TRUE(notices(m_view.get()).contains(QStringLiteral("Market products updated.")));
    EXPECT_TRUE(text(marketCard(), "marketProductsSize").endsWith(QStringLiteral(" KB")));
    EXPECT_EQ(button(marketCard(), "marketProductsUpdate")->text(), QStringLiteral("Update"));
    EXPECT_EQ(button(marketCard(), "marketProductsRemove")->text(), QStringLiteral("Remove"));
    EXPECT_EQ(button(marketCard(), "marketProductsDownload"), nullptr);
}

TEST_F(ContentCardsTest, MarketRemovalShowsRemovingAndNoNotice) {
    startWithMarketInstalled();
    setLang(QStringLiteral("en"));
    open();
    auto& state = m_container.get(marketProductsDownloadProvider);
    QStringList busy;
    QObject::connect(&state, &StateHolderBase::changed, m_view.get(), [&] {
        const QString label = text(marketCard(), "marketProductsBusy");
        if (label != QStringLiteral("<none>") && (busy.isEmpty() || busy.last() != label)) {
            busy.append(label);
        }
    });
    const qsizetype noticesBefore = notices(m_view.get()).size();
    QAbstractButton* remove = button(marketCard(), "marketProductsRemove");
    ASSERT_NE(remove, nullptr);
    remove->click();
    ASSERT_TRUE(waitUntil([&] { return !state.isBusy(); }, 60000));
    QCoreApplication::processEvents();
    EXPECT_EQ(busy, QStringList{QStringLiteral("Removing…")});
    EXPECT_EQ(notices(m_view.get()).size(), noticesBefore);
    EXPECT_NE(button(marketCard(), "marketProductsDownload"), nullptr);
    EXPECT_EQ(shown<QWidget>(marketCard(), QStringLiteral("marketProductsSize")), nullptr);
}

// Each opening of the settings screen asks the back end once for a newer catalogue, while the
// catalogue is installed and the switch is on; a refill of the open screen does not ask again.
TEST_F(ContentCardsTest, MarketUpdateCheckIsMadeOncePerOpening) {
    // One request per check, so that the request log counts checks, not attempts.
    w.service.maxAttempts = 1;
    startWithMarketInstalled();
    setLang(QStringLiteral("en"));
    auto& state = m_container.get(marketProductsDownloadProvider);
    ASSERT_FALSE(state.state().value->updateAvailable());

    open();
    ASSERT_TRUE(waitUntil([&] { return updateChecks() == 1; }, 20000)) << w.requests();
    ASSERT_TRUE(waitUntil([&] { return state.state().value->updateAvailable(); }, 20000));
    QCoreApplication::processEvents();
    EXPECT_EQ(text(marketCard(), "marketProductsSize").section(u' ', 2),
              QStringLiteral("· update available"));

    // Refills of the same screen: language and theme.
    setLang(QStringLiteral("de"));
    setDark(true);
    setDark(false);
    setLang(QStringLiteral("en"));
    settle();
    EXPECT_EQ(updateChecks(), 1) << w.requests();
    EXPECT_NE(marketCard(), nullptr);

    // Leaving for home and coming back is a new opening.
    m_router->go(routes::home());
    settle();
    EXPECT_EQ(marketCard(), nullptr);
    m_router->push(routes::settings());
    ASSERT_TRUE(waitUntil([&] { return updateChecks() == 2; }, 20000)) << w.requests();
    // Refills in the very turn the screen opens, before the check it puts off until the next
    // turn has run (a new language and theme show at once), still leave exactly one check.
    m_router->go(routes::home());
    m_router->push(routes::settings());
    QWidget* opened = marketCard();
    ASSERT_NE(opened, nullptr);
    m_container.get(languageProvider).setLang(QStringLiteral("tr"));
    m_container.get(themeProvider).toggle();
    m_container.get(themeProvider).toggle();
    ASSERT_NE(marketCard(), opened) << "the screen was not refilled in the turn it opened";
    ASSERT_TRUE(waitUntil([&] { return updateChecks() == 3; }, 20000)) << w.requests();
    settle();
    EXPECT_EQ(updateChecks(), 3) << w.requests();
    setLang(QStringLiteral("en"));

    // With the switch off: no controls and no check on opening; turning it on checks.
    waitFor(m_container.get(marketProductsEnabledProvider).setEnabled(false));
    open();
    settle();
    EXPECT_EQ(updateChecks(), 3) << w.requests();
    EXPECT_EQ(shown<QWidget>(marketCard(), QStringLiteral("marketProductsControls")), nullptr);
    QAbstractButton* toggle = button(marketCard(), "marketProductsSwitch");
    ASSERT_NE(toggle, nullptr);
    EXPECT_FALSE(toggle->isChecked());
    toggle->click();
    ASSERT_TRUE(waitUntil([&] { return updateChecks() == 4; }, 20000)) << w.requests();
    settle();
    EXPECT_EQ(updateChecks(), 4) << w.requests();
    EXPECT_NE(button(marketCard(), "marketProductsUpdate"), nullptr);
    EXPECT_EQ(w.folder.reopenPreferences()->getBool(QStringLiteral("market_products.enabled")),
              true);
}

// Tab reaches every control of both cards, each shows the focus ring, and Space or Enter
// works it.
TEST_F(ContentCardsTest, KeyboardReachesAndWorksEveryControlOfBothCards) {
    startWithMarketInstalled();
    setLang(QStringLiteral("en"));
    QWidget* view = open(1280, 1600);
    QApplication::setActiveWindow(view);
    ASSERT_NE(marketCard(), nullptr);

    QStringList order;
    QWidget* first = nullptr;
    for (int i = 0; i < 60; ++i) {
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : view,
                        Qt::Key_Tab);
        QWidget* now = QApplication::focusWidget();
        if (now == nullptr || now == first) {
            break;
        }
        if (first == nullptr) {
            first = now;
        }
        order.append(now->objectName());
    }
    const QStringList wanted{QStringLiteral("syncRefresh"), QStringLiteral("marketProductsSwitch"),
                             QStringLiteral("marketProductsUpdate"),
                             QStringLiteral("marketProductsRemove")};
    qsizetype at = -1;
    for (const QString& name : wanted) {
        const qsizetype found = order.indexOf(name);
        EXPECT_GT(found, at) << name.toStdString() << " in " << order.join(u',').toStdString();
        at = std::max(at, found);
        QWidget* control = shown<QWidget>(view, name);
        ASSERT_NE(control, nullptr) << name.toStdString();
        EXPECT_TRUE(focusShows(control)) << name.toStdString() << ": no focus ring";
    }

    QWidget* ringed = shown<QWidget>(view, QStringLiteral("marketProductsUpdate"));
    ringed->setFocus(Qt::TabFocusReason);
    grabToPng(marketCard(), QStringLiteral("settings_market_card_focus_en"));
    shown<QWidget>(view, QStringLiteral("syncRefresh"))->setFocus(Qt::TabFocusReason);
    grabToPng(syncCard(), QStringLiteral("settings_sync_card_focus_en"));

    // Space flips the switch (stored), Space again brings the controls back.
    QAbstractButton* toggle = button(marketCard(), "marketProductsSwitch");
    toggle->setFocus(Qt::TabFocusReason);
    QTest::keyClick(toggle, Qt::Key_Space);
    ASSERT_TRUE(
        waitUntil([&] { return !m_container.get(marketProductsEnabledProvider).isEnabled(); }));
    QCoreApplication::processEvents();
    EXPECT_EQ(shown<QWidget>(marketCard(), QStringLiteral("marketProductsControls")), nullptr);
    toggle = button(marketCard(), "marketProductsSwitch");
    toggle->setFocus(Qt::TabFocusReason);
    QTest::keyClick(toggle, Qt::Key_Space);
    ASSERT_TRUE(
        waitUntil([&] { return m_container.get(marketProductsEnabledProvider).isEnabled(); }));
    QCoreApplication::processEvents();

    // Enter on the refresh button opens the dialog; once it has ended, Enter on its Close.
    w.folder.clock()->holdDelaysOf(RefreshDialog::closeAfterSuccessMs);
    QAbstractButton* refreshButton = button(syncCard(), "syncRefresh");
    ASSERT_NE(refreshButton, nullptr);
    refreshButton->setFocus(Qt::TabFocusReason);
    QTest::keyClick(refreshButton, Qt::Key_Return);
    ASSERT_NE(openDialog(), nullptr);
    auto& catalog = m_container.get(contentCatalogProvider);
    ASSERT_TRUE(waitUntil([&] { return !catalog.state().loading; }, 60000));
    QCoreApplication::processEvents();
    RefreshDialog* dialog = openDialog();
    ASSERT_NE(dialog, nullptr);
    QAbstractButton* close = button(dialog, "syncDialogClose");
    ASSERT_NE(close, nullptr);
    EXPECT_TRUE(focusShows(close));
    close->setFocus(Qt::TabFocusReason);
    QTest::keyClick(close, Qt::Key_Enter);
    EXPECT_TRUE(waitUntil([] { return openDialog() == nullptr; }));
    w.folder.clock()->advanceMs(RefreshDialog::closeAfterSuccessMs);
    w.folder.clock()->stopHolding();

    // Enter on Update runs an update, Enter on Remove the removal.
    auto& state = m_container.get(marketProductsDownloadProvider);
    QAbstractButton* update = button(marketCard(), "marketProductsUpdate");
    ASSERT_NE(update, nullptr);
    update->setFocus(Qt::TabFocusReason);
    QTest::keyClick(update, Qt::Key_Return);
    EXPECT_TRUE(state.isBusy());
    ASSERT_TRUE(waitUntil([&] { return !state.isBusy() && !state.state().loading; }, 60000));
    QCoreApplication::processEvents();
    EXPECT_TRUE(notices(view).contains(QStringLiteral("Market products updated.")));
    QAbstractButton* remove = button(marketCard(), "marketProductsRemove");
    ASSERT_NE(remove, nullptr);
    remove->setFocus(Qt::TabFocusReason);
    QTest::keyClick(remove, Qt::Key_Enter);
    ASSERT_TRUE(waitUntil([&] { return !state.state().value->installed(); }, 60000));
    QCoreApplication::processEvents();
    QAbstractButton* download = button(marketCard(), "marketProductsDownload");
    ASSERT_NE(download, nullptr);
    // Remove is gone with the catalogue (and the buttons while it is removed): the focus stays
    // in the card, on its switch, not on whatever follows the card on the page.
    EXPECT_TRUE(waitUntil([&] {
        return QApplication::focusWidget() == button(marketCard(), "marketProductsSwitch");
    })) << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName().toStdString()
                                        : std::string("no focus"));
    download->setFocus(Qt::TabFocusReason);
    EXPECT_TRUE(focusShows(download));
}

// A start over a cache that cannot be read (one changed byte in a drug chunk), with the back
// end unreachable: the card names the cache beside the server, in the card's language.
TEST_F(ContentCardsTest, ACacheThatCannotBeReadIsNamedBesideTheServersResult) {
    w.cachedAt("v1");
    editStoredChunk(w, drugsKey,
                    [](QByteArray& bytes) { changeByteAfter(bytes, "500 mg", 0, '9'); });
    w.server.close();
    start();
    const ContentSyncStatus status = m_container.get(contentSyncStatusProvider).value();
    EXPECT_EQ(status.errorCode(), ContentSyncErrorCode::fetchFailed);
    EXPECT_TRUE(status.cacheFault().has_value());
    struct Row {
        const char* lang;
        const char* cache;
        const char* server;
    };
    const Row rows[] = {
        {"tr", "Önbellekteki içerik yüklenemedi.", "Sunucuya ulaşılamadı."},
        {"en", "Cached content could not be loaded.", "Could not reach server."},
        {"de", "Zwischengespeicherte Inhalte konnten nicht geladen werden.",
         "Server nicht erreichbar."},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.lang);
        setLang(QString::fromLatin1(row.lang));
        open();
        ASSERT_NE(syncCard(), nullptr);
        EXPECT_EQ(text(syncCard(), "syncCacheErrorText"), QString::fromUtf8(row.cache));
        EXPECT_EQ(text(syncCard(), "syncErrorText"), QString::fromUtf8(row.server));
        ScreenshotSeries series;
        series.langs = {};
        series.applyTheme = [this](bool dark) {
            setDark(dark);
        };
        series.run([&](const ScreenshotCase& shot) {
            QWidget* view = open(shot.width, 1100);
            ASSERT_TRUE(waitForAnimations());
            expectScreenshot(view,
                             QStringLiteral("settings_sync_cache_unreadable_%1_%2_%3")
                                 .arg(shot.mode())
                                 .arg(shot.width)
                                 .arg(QString::fromLatin1(row.lang)),
                             shot.dark);
        });
        setDark(false);
    }
    // A cache error alone (no sync after it) is one line (the card is German now).
    m_container.get(contentSyncStatusProvider)
        .set(ContentSyncStatus(false, status.lastCheckedAt(), std::nullopt, std::nullopt,
                               status.cacheFault(), ContentSyncErrorCode::cacheError,
                               status.nextCheckAt(), false)
                 .withCacheFault(status.cacheFault()));
    QCoreApplication::processEvents();
    EXPECT_EQ(text(syncCard(), "syncCacheErrorText"), QStringLiteral("<none>"));
    EXPECT_EQ(text(syncCard(), "syncErrorText"),
              QStringLiteral("Zwischengespeicherte Inhalte konnten nicht geladen werden."));
}

// A snapshot pointer that names no snapshot (here without its text tag, as a hand may leave it),
// with the back end unreachable: the card names the cache beside the server and its next check
// is the next try, minutes away, not the week's.
TEST_F(ContentCardsTest, APointerThatNamesNoSnapshotIsNamedOnTheCard) {
    w.cachedAt("v1");
    w.folder.clock()->setNow(w.t0().addDays(1));
    ASSERT_TRUE(cache_test::putRawPreferenceLine(w.folder, content_cache_store::manifestPointerKey,
                                                 QByteArray("../../etc/passwd")));
    w.server.close();
    start();
    struct Row {
        const char* lang;
        const char* cache;
        const char* server;
        const char* next;
    };
    const Row rows[] = {
        {"tr", "Önbellekteki içerik yüklenemedi.", "Sunucuya ulaşılamadı.", "2 dk"},
        {"en", "Cached content could not be loaded.", "Could not reach server.", "in 2m"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.lang);
        setLang(QString::fromLatin1(row.lang));
        open();
        ASSERT_NE(syncCard(), nullptr);
        EXPECT_EQ(text(syncCard(), "syncCacheErrorText"), QString::fromUtf8(row.cache));
        EXPECT_EQ(text(syncCard(), "syncErrorText"), QString::fromUtf8(row.server));
        EXPECT_EQ(text(syncCard(), "syncNextCheckValue"), QString::fromUtf8(row.next));
    }
}

// An installed catalogue whose record holds one size a byte off (the entries as stored): the card
// checks that entry and shows the catalogue as installed, its true size with the update and
// removal, as the catalog shows its products; the record holds the true size again.
TEST_F(ContentCardsTest, ARecordedSizeOffByOneLeavesASoundCatalogueInstalled) {
    w.cachedAt("v1");
    w.folder.clock()->setNow(w.t0().addDays(1));
    w.publishMarket(QStringLiteral("m1"),
                    {{marketKey, marketChunk("m1", 3)}, {marketKey2, marketChunk("m2", 2)}});
    ASSERT_TRUE(w.download().success());
    const QString committed =
        *w.folder.preferences()->getString(content_cache_store::optionalRecordKey);
    Json record = json_reader::parse(committed.toUtf8());
    qint64 bytes = 0;
    for (auto it = record["sizes"].begin(); it != record["sizes"].end(); ++it) {
        bytes += it.value().get<qint64>();
    }
    auto first = record["sizes"].begin();
    first.value() = first.value().get<qint64>() + 1;
    ASSERT_TRUE(waitFor(w.folder.preferences()->setString(content_cache_store::optionalRecordKey,
                                                          QString::fromStdString(record.dump()))));
    start();
    auto& catalog = m_container.get(contentCatalogProvider);
    EXPECT_EQ(marketIds(**catalog.state().value), "mp_m1_0 mp_m1_1 mp_m1_2 mp_m2_0 mp_m2_1");

    setLang(QStringLiteral("en"));
    open();
    auto& market = m_container.get(marketProductsDownloadProvider);
    ASSERT_TRUE(waitUntil([&] { return market.state().hasValue(); }, 60000));
    QCoreApplication::processEvents();
    ASSERT_NE(marketCard(), nullptr);
    EXPECT_FALSE(market.state().value->damaged());
    EXPECT_EQ(market.state().value->bytes(), bytes);
    EXPECT_EQ(text(marketCard(), "marketProductsDamaged"), QStringLiteral("<none>"));
    EXPECT_EQ(text(marketCard(), "marketProductsSize"), sc::formatMegabytes(bytes));
    EXPECT_NE(button(marketCard(), "marketProductsUpdate"), nullptr);
    EXPECT_NE(button(marketCard(), "marketProductsRemove"), nullptr);
    EXPECT_EQ(button(marketCard(), "marketProductsDownload"), nullptr);
    EXPECT_TRUE(waitUntil([&] {
        return w.folder.reopenPreferences()->getString(content_cache_store::optionalRecordKey) ==
               committed;
    }));
}

// An installed catalogue with one changed byte in one entry: the card says in the card's
// language that it must be downloaded again and offers the download (and the removal), not a
// size; the download mends it, and the products are back in the catalog.
TEST_F(ContentCardsTest, ADamagedCatalogueIsOfferedForDownloadAgain) {
    w.cachedAt("v1");
    w.folder.clock()->setNow(w.t0().addDays(1));
    w.publishMarket(QStringLiteral("m1"),
                    {{marketKey, marketChunk("m1", 3)}, {marketKey2, marketChunk("m2", 2)}});
    ASSERT_TRUE(w.download().success());
    editStoredChunk(w, marketKey2,
                    [](QByteArray& bytes) { changeByteAfter(bytes, "mp_m2_1", 6, '7'); });
    start();
    // The start left the whole catalogue out and said why.
    auto& catalog = m_container.get(contentCatalogProvider);
    EXPECT_EQ(marketIds(**catalog.state().value), "");
    EXPECT_TRUE(
        m_container.get(contentSyncStatusProvider).value().optionalContentDamage().has_value());

    struct Row {
        const char* lang;
        const char* line;
        const char* download;
        const char* remove;
    };
    const Row rows[] = {
        {"tr", "Cihazdaki piyasa ilaçları kataloğu bozuk; yeniden indirilmesi gerekiyor.", "İndir",
         "Kaldır"},
        {"en", "The market catalogue on this device is damaged and needs to be downloaded again.",
         "Download", "Remove"},
        {"de",
         "Der Katalog der Handelspräparate auf diesem Gerät ist beschädigt und muss erneut "
         "heruntergeladen werden.",
         "Download", "Remove"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.lang);
        setLang(QString::fromLatin1(row.lang));
        open();
        auto& market = m_container.get(marketProductsDownloadProvider);
        ASSERT_TRUE(waitUntil([&] { return market.state().hasValue(); }, 60000));
        QCoreApplication::processEvents();
        ASSERT_NE(marketCard(), nullptr);
        EXPECT_EQ(text(marketCard(), "marketProductsDamaged"), QString::fromUtf8(row.line));
        ASSERT_NE(button(marketCard(), "marketProductsDownload"), nullptr);
        EXPECT_EQ(button(marketCard(), "marketProductsDownload")->text(),
                  QString::fromUtf8(row.download));
        ASSERT_NE(button(marketCard(), "marketProductsRemove"), nullptr);
        EXPECT_EQ(button(marketCard(), "marketProductsRemove")->text(),
                  QString::fromUtf8(row.remove));
        EXPECT_EQ(text(marketCard(), "marketProductsSize"), QStringLiteral("<none>"));
        EXPECT_EQ(button(marketCard(), "marketProductsUpdate"), nullptr);
    }

    screenshots(QStringLiteral("settings_market_damaged"));
    setDark(false);
    setLang(QStringLiteral("en"));
    open();

    auto& market = m_container.get(marketProductsDownloadProvider);
    button(marketCard(), "marketProductsDownload")->click();
    ASSERT_TRUE(waitUntil([&] { return !market.isBusy() && !market.state().loading; }, 60000));
    ASSERT_TRUE(waitUntil([&] { return !catalog.state().loading; }, 60000));
    QCoreApplication::processEvents();
    EXPECT_TRUE(notices(m_view.get()).contains(QStringLiteral("Market products updated.")));
    EXPECT_EQ(text(marketCard(), "marketProductsDamaged"), QStringLiteral("<none>"));
    EXPECT_TRUE(text(marketCard(), "marketProductsSize").endsWith(QStringLiteral(" KB")));
    EXPECT_FALSE(market.state().value->damaged());
    EXPECT_EQ(marketIds(**catalog.state().value), "mp_m1_0 mp_m1_1 mp_m1_2 mp_m2_0 mp_m2_1");
    EXPECT_FALSE(
        m_container.get(contentSyncStatusProvider).value().optionalContentDamage().has_value());
}

TEST_F(ContentCardsTest, Screenshots) {
    startWithMarketInstalled();
    auto& market = m_container.get(marketProductsDownloadProvider);
    waitFor(market.checkForUpdate(), 60000);
    ASSERT_TRUE(market.state().value->updateAvailable());
    // An earlier failure, so the error box shows too.
    const ContentSyncStatus s = m_container.get(contentSyncStatusProvider).value();
    m_container.get(contentSyncStatusProvider)
        .set(ContentSyncStatus(true, s.lastCheckedAt(), s.lastUpdatedAt(), s.contentVersion(),
                               QStringLiteral("Remote content fetch failed."),
                               ContentSyncErrorCode::fetchFailed, s.nextCheckAt(), false));
    screenshots(QStringLiteral("settings_content"));
}

} // namespace ui_settings_content_cards_test
