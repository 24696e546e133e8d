// The settings screen's content sync card, its refresh dialog and the market-products card,
// driven against the scriptable back end with a real cache folder and an injected clock.

#include "system/content_sync_test_support.h"

#include "core/data/l10n/i18n.h"
#include "system/providers/content_catalog_provider.h"
#include "system/providers/language_provider.h"
#include "system/providers/market_products_provider.h"
#include "system/providers/theme_provider.h"
#include "ui/app_router.h"
#include "ui/kit/text_label.h"
#include "ui/platform/clock_provider.h"
#include "ui/router.h"
#include "ui/screens/settings_content_cards.h"
#include "ui/theme/app_theme.h"
#include "ui/widgets/floating_notice.h"

#include "support/screenshot.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace sync_test;
namespace sc = settings_content;

namespace {

QCoro::Task<PreferenceStorePtr> ready(PreferenceStorePtr store) {
    co_return store;
}

template <class T> T* shown(QWidget* root, const QString& name) {
    for (T* child : root->findChildren<T*>(name)) {
        if (child->isVisibleTo(root)) {
            return child;
        }
    }
    return nullptr;
}

QString text(QWidget* root, const char* name) {
    auto* label = shown<TextLabel>(root, QString::fromLatin1(name));
    return label ? label->text() : QStringLiteral("<none>");
}

RefreshDialog* openDialog() {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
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

// One start of the application over a world: its preference file, back end and clock.
class ContentCardsTest : public ::testing::Test {
protected:
    void start() {
        const PreferenceStorePtr store = w.folder.reopenPreferences();
        m_container.overrideProvider(sharedPreferencesProvider, [store](StateContainer&) {
            return std::make_unique<PreferenceStoreHolder>(
                [store](StateContainer&) { return ready(store); });
        });
        const ContentSyncService service = w.service;
        m_container.overrideProvider(contentSyncServiceProvider, [service](StateContainer&) {
            return std::make_unique<ContentSyncServiceHolder>(service);
        });
        const ClockPtr clock = w.folder.clock();
        m_container.overrideProvider(clockProvider, [clock](StateContainer&) {
            return std::make_unique<ClockHolder>(clock);
        });
        auto& catalog = m_container.get(contentCatalogProvider);
        ASSERT_TRUE(waitUntil([&] { return !catalog.state().loading; }, 60000));
        waitFor(catalog.syncsSettled(), 60000);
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
        m_view.reset();
        m_router.reset();
        AppTheme::applyToApplication(false);
        i18n::setRemoteLocalizationOverlay(nullptr);
    }
    // The settings screen, as the router shows it.
    QWidget* open(int width = 420, int height = 1400) {
        m_view.reset();
        m_router.reset();
        m_router = makeAppRouter(m_container);
        m_view.reset(m_router->view());
        m_router->go(QStringLiteral("/settings"));
        m_view->resize(width, height);
        m_view->show();
        QCoreApplication::processEvents();
        return m_view.get();
    }
    QWidget* syncCard() { return shown<QWidget>(m_view.get(), QStringLiteral("contentSyncCard")); }
    QWidget* marketCard() {
        return shown<QWidget>(m_view.get(), QStringLiteral("marketProductsCard"));
    }
    // Clicks the card's refresh button and waits for the refresh to end.
    void refresh() {
        auto* button = shown<QToolButton>(syncCard(), QStringLiteral("syncRefresh"));
        ASSERT_NE(button, nullptr);
        button->click();
        auto& catalog = m_container.get(contentCatalogProvider);
        ASSERT_TRUE(waitUntil([&] { return !catalog.state().loading; }, 60000));
        QCoreApplication::processEvents();
    }

    World w;
    StateContainer m_container;
    std::unique_ptr<Router> m_router;
    std::unique_ptr<QWidget> m_view;
};

} // namespace

TEST(SettingsContentTexts, RelativeTimesAndSizes) {
    const QDateTime now(QDate(2024, 6, 1), QTime(12, 0), Qt::UTC);
    struct Row {
        qint64 seconds; // of the time relative to now
        const char* agoEn;
        const char* agoTr;
        const char* nextEn;
        const char* nextTr;
    };
    const Row rows[] = {
        {-59, "Just now", "Az önce", "Pending", "Bekliyor"},
        {-61 * 60, "1h ago", "1 sa önce", "Pending", "Bekliyor"},
        {-(23 * 3600 + 59 * 60), "23h ago", "23 sa önce", "Pending", "Bekliyor"},
        {-24 * 3600, "1d ago", "1 gün önce", "Pending", "Bekliyor"},
        {-(59 * 60 + 59), "59m ago", "59 dk önce", "Pending", "Bekliyor"},
        {-8 * 86400 - 5, "8d ago", "8 gün önce", "Pending", "Bekliyor"},
        {30 * 60, "Just now", "Az önce", "in 30m", "30 dk"},
        {5 * 3600, "Just now", "Az önce", "in 5h", "5 sa"},
        {7 * 86400, "Just now", "Az önce", "in 7d", "7 gün"},
        {23 * 3600 + 59 * 60, "Just now", "Az önce", "in 23h", "23 sa"},
        {24 * 3600, "Just now", "Az önce", "in 1d", "1 gün"},
        {0, "Just now", "Az önce", "in 0m", "0 dk"},
    };
    for (const Row& row : rows) {
        const QDateTime time = now.addSecs(row.seconds);
        EXPECT_EQ(sc::ago(now, time, false), QString::fromUtf8(row.agoEn)) << row.seconds;
        EXPECT_EQ(sc::ago(now, time, true), QString::fromUtf8(row.agoTr)) << row.seconds;
        EXPECT_EQ(sc::nextCheck(now, time, false), QString::fromUtf8(row.nextEn)) << row.seconds;
        EXPECT_EQ(sc::nextCheck(now, time, true), QString::fromUtf8(row.nextTr)) << row.seconds;
    }
    EXPECT_EQ(sc::nextCheck(now, now.addMSecs(-1), false), QStringLiteral("Pending"));

    const std::pair<qint64, const char*> sizes[] = {
        {0, "0 KB"},           {512, "1 KB"},       {511, "0 KB"},
        {1048575, "1024 KB"},  {1048576, "1.0 MB"}, {1048576 * 3 / 2, "1.5 MB"},
        {31457280, "30.0 MB"},
    };
    for (const auto& [bytes, expected] : sizes) {
        EXPECT_EQ(sc::formatMegabytes(bytes), QString::fromUtf8(expected)) << bytes;
    }
}

TEST_F(ContentCardsTest, SyncCardShowsTheStateAndTheDialogFollowsTheRefresh) {
    w.cachedAt("v1");
    w.folder.clock()->setNow(w.t0().addDays(1).addSecs(3 * 3600)); // not due: no background sync
    start();
    setLang(QStringLiteral("en"));
    open();
    ASSERT_NE(syncCard(), nullptr);
    EXPECT_EQ(text(syncCard(), "syncTitle"), QStringLiteral("Content Sync"));
    EXPECT_EQ(text(syncCard(), "syncVersionValue"), QStringLiteral("v1"));
    EXPECT_EQ(text(syncCard(), "syncLastCheckValue"), QStringLiteral("1d ago"));
    EXPECT_EQ(text(syncCard(), "syncNextCheckValue"), QStringLiteral("in 5d"));
    EXPECT_EQ(shown<QWidget>(syncCard(), QStringLiteral("syncError")), nullptr);

    // Nothing known: "Not checked yet"; during the refresh "Connecting…" and a progress
    // indicator instead of the button.
    m_container.get(contentSyncStatusProvider).set(ContentSyncStatus());
    EXPECT_EQ(text(syncCard(), "syncNotChecked"), QStringLiteral("Not checked yet"));
    QStringList whileLoading;
    auto& catalog = m_container.get(contentCatalogProvider);
    QObject::connect(&catalog, &StateHolderBase::changed, m_view.get(), [&] {
        if (catalog.state().loading) {
            whileLoading.append(text(syncCard(), "syncNotChecked"));
            whileLoading.append(shown<QWidget>(syncCard(), QStringLiteral("syncProgress")) &&
                                        !shown<QWidget>(syncCard(), QStringLiteral("syncRefresh"))
                                    ? QStringLiteral("progress")
                                    : QStringLiteral("button"));
            if (RefreshDialog* dialog = openDialog()) {
                whileLoading.append(dialog->message());
                dialog->reject(); // Escape does nothing while loading
                whileLoading.append(dialog->isVisible() ? QStringLiteral("open")
                                                        : QStringLiteral("closed"));
            }
        }
    });
    QString outcome;
    QObject::connect(&catalog, &StateHolderBase::changed, m_view.get(), [&] {
        if (RefreshDialog* open = openDialog(); open && !catalog.state().loading) {
            outcome = open->message();
            grabToPng(open, QStringLiteral("sync_dialog_success_en"));
        }
    });
    refresh();
    EXPECT_EQ(whileLoading,
              (QStringList{QStringLiteral("Connecting…"), QStringLiteral("progress"),
                           QStringLiteral("Checking for updates…"), QStringLiteral("open")}));
    // The server held the stored version: up to date, then closed 1500 ms later.
    EXPECT_EQ(outcome, QStringLiteral("Content is up to date."));
    EXPECT_TRUE(waitUntil([] { return openDialog() == nullptr; }));
    EXPECT_TRUE(w.folder.clock()->requestedDelays().contains(1500));
    EXPECT_EQ(text(syncCard(), "syncVersionValue"), QStringLiteral("v1"));
    EXPECT_EQ(text(syncCard(), "syncLastCheckValue"), QStringLiteral("Just now"));

    // A refresh that cannot reach the server: the error, and the dialog stays until Close.
    w.backend.scriptFaults({TestFault::serverError500, TestFault::serverError500});
    setLang(QStringLiteral("de"));
    open();
    refresh();
    RefreshDialog* dialog = openDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->phase(), RefreshDialog::Phase::error);
    EXPECT_EQ(dialog->message(), QStringLiteral("Server nicht erreichbar."));
    QTest::qWait(20);
    EXPECT_TRUE(dialog->isVisible());
    grabToPng(dialog, QStringLiteral("sync_dialog_error_de"));
    // German: the card's own texts are English, the error line comes from the German table.
    EXPECT_EQ(text(syncCard(), "syncTitle"), QStringLiteral("Content Sync"));
    EXPECT_EQ(text(syncCard(), "syncErrorText"), QStringLiteral("Server nicht erreichbar."));
    QTest::keyClick(dialog, Qt::Key_Escape);
    EXPECT_TRUE(waitUntil([] { return openDialog() == nullptr; }));
}

TEST_F(ContentCardsTest, MarketCardDownloadsUpdatesChecksOnceAndRemoves) {
    w.cachedAt("v1");
    w.folder.clock()->setNow(w.t0().addDays(1));
    Json chunk = marketChunk("m1", 3);
    w.publishMarket(QStringLiteral("m1"), {{marketKey, chunk}});
    start();
    setLang(QStringLiteral("en"));
    open();
    ASSERT_NE(marketCard(), nullptr);
    auto* download = shown<QPushButton>(marketCard(), QStringLiteral("marketProductsDownload"));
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
    w.backend.clearRequests();
    download->click();
    ASSERT_TRUE(waitUntil([&] { return !state.isBusy() && !state.state().loading; }, 60000));
    QCoreApplication::processEvents();
    EXPECT_EQ(busy, (QStringList{QStringLiteral("Downloading…"), QStringLiteral("Verifying…"),
                                 QStringLiteral("Saving…")}))
        << busy.join(u'|').toStdString();
    EXPECT_TRUE(notices(m_view.get()).contains(QStringLiteral("Market products updated.")));
    EXPECT_TRUE(text(marketCard(), "marketProductsSize").endsWith(QStringLiteral(" KB")));
    EXPECT_NE(shown<QPushButton>(marketCard(), QStringLiteral("marketProductsUpdate")), nullptr);
    EXPECT_NE(shown<QPushButton>(marketCard(), QStringLiteral("marketProductsRemove")), nullptr);

    // Each opening asks once whether a newer catalogue exists; a refill of the open screen
    // (the language changing) does not ask again.
    w.publishMarket(QStringLiteral("m2"), {{marketKey2, marketChunk("m2", 2)}});
    w.backend.clearRequests();
    open();
    ASSERT_TRUE(waitUntil([&] { return state.state().value->updateAvailable(); }, 60000));
    QTest::qWait(20);
    const qsizetype oneCheck = w.backend.requests().size();
    EXPECT_GE(oneCheck, 1);
    EXPECT_TRUE(
        text(marketCard(), "marketProductsSize").endsWith(QStringLiteral(" · update available")));
    setLang(QStringLiteral("de"));
    QTest::qWait(20);
    EXPECT_EQ(w.backend.requests().size(), oneCheck);
    // German: the controls speak English, the title and hint come from the German table.
    EXPECT_EQ(shown<QPushButton>(marketCard(), QStringLiteral("marketProductsUpdate"))->text(),
              QStringLiteral("Update"));
    EXPECT_EQ(text(marketCard(), "marketProductsHint"),
              i18n::t(QStringLiteral("ui.marketProductsSettingsHint"), QStringLiteral("de")));

    // Removal: "Removing…" while it runs, no notice after it, the download button again.
    setLang(QStringLiteral("en"));
    open();
    busy.clear();
    const qsizetype noticesBefore = notices(m_view.get()).size();
    shown<QPushButton>(marketCard(), QStringLiteral("marketProductsRemove"))->click();
    ASSERT_TRUE(waitUntil([&] { return !state.isBusy(); }, 60000));
    QCoreApplication::processEvents();
    EXPECT_EQ(busy, QStringList{QStringLiteral("Removing…")});
    EXPECT_EQ(notices(m_view.get()).size(), noticesBefore);
    EXPECT_NE(shown<QPushButton>(marketCard(), QStringLiteral("marketProductsDownload")), nullptr);

    // The switch off hides the controls and is stored.
    auto* toggle = shown<QAbstractButton>(marketCard(), QStringLiteral("marketProductsSwitch"));
    ASSERT_NE(toggle, nullptr);
    toggle->click();
    ASSERT_TRUE(
        waitUntil([&] { return !m_container.get(marketProductsEnabledProvider).isEnabled(); }));
    QCoreApplication::processEvents();
    EXPECT_EQ(shown<QWidget>(marketCard(), QStringLiteral("marketProductsControls")), nullptr);
    EXPECT_EQ(w.folder.reopenPreferences()->getBool(QStringLiteral("market_products.enabled")),
              false);
}

TEST_F(ContentCardsTest, Screenshots) {
    w.cachedAt("v1");
    w.folder.clock()->setNow(w.t0().addDays(2));
    start();
    // An earlier failure, so the error box shows too.
    const ContentSyncStatus s = m_container.get(contentSyncStatusProvider).value();
    m_container.get(contentSyncStatusProvider)
        .set(ContentSyncStatus(true, s.lastCheckedAt(), s.lastUpdatedAt(), s.contentVersion(),
                               QStringLiteral("Remote content fetch failed."),
                               ContentSyncErrorCode::fetchFailed, s.nextCheckAt(), false));
    for (const bool dark : {false, true}) {
        setDark(dark);
        for (const QString& lang : {QStringLiteral("tr"), QStringLiteral("en")}) {
            setLang(lang);
            for (const int width : {360, 1000}) {
                QWidget* view = open(width, 1500);
                QTest::qWait(30);
                expectScreenshot(view,
                                 QStringLiteral("settings_content_%1_%2_%3")
                                     .arg(dark ? "dark" : "light")
                                     .arg(width)
                                     .arg(lang),
                                 dark);
            }
        }
    }
}
