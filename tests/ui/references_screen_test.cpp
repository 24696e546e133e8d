#include "core/data/l10n/i18n.h"
#include "system/providers/content_catalog_provider.h"
#include "ui/app_router.h"
#include "ui/kit/card_list_view.h"
#include "ui/platform/uri_helper.h"
#include "ui/router.h"
#include "ui/screens/reference_list_model.h"
#include "ui/screens/references_screen.h"

#include "kit_fixture.h"
#include "support/screenshot.h"

#include <QScrollBar>
#include <QTest>

namespace {

// Stands in for the operating system's opener: records the addresses.
class RecordingLauncher : public Launcher {
public:
    QCoro::Task<bool> openUrl(QUrl url) override {
        opened.append(url);
        co_return true;
    }
    QList<QUrl> opened;
};

class ReferencesScreenTest : public KitFixture {
protected:
    void SetUp() override {
        KitFixture::SetUp();
        m_launcher = std::make_shared<RecordingLauncher>();
        auto launcher = m_launcher;
        m_container.overrideProvider(launcherProvider, [launcher](StateContainer&) {
            return std::make_unique<LauncherHolder>(launcher);
        });
    }
    void TearDown() override {
        m_view.reset(); // before its router
        m_router.reset();
        KitFixture::TearDown();
    }

    // The settings with the references opened on top, as the references card does.
    ReferencesScreen* open(int width = 420, int height = 800) {
        settle(m_container.get(languageProvider));
        settle(m_container.get(themeProvider));
        settle(m_container.get(contentCatalogProvider));
        m_view.reset(); // before its router, which would otherwise free it too
        m_router = makeAppRouter(m_container);
        m_view.reset(m_router->view());
        m_router->go(QStringLiteral("/settings"));
        m_router->push(QStringLiteral("/references"));
        m_view->resize(width, height);
        m_view->show();
        QCoreApplication::processEvents();
        return m_view->findChild<ReferencesScreen*>();
    }

    static QString rowText(const CardListView* list, int row) {
        return list->model()->index(row, 0).data().toString();
    }
    static card_list::Kind kindAt(const CardListView* list, int row) {
        return card_list::Kind(list->model()->index(row, 0).data(card_list::kindRole).toInt());
    }

    std::shared_ptr<RecordingLauncher> m_launcher;
    std::unique_ptr<Router> m_router;
    std::unique_ptr<QWidget> m_view;
};

} // namespace

TEST_F(ReferencesScreenTest, ListsTheCalculatorsSourcesUnderTheirTypeAndCategoryHeaders) {
    setLang(QStringLiteral("en"));
    ReferencesScreen* screen = open();
    ASSERT_NE(screen, nullptr);
    const CardListView* list = screen->list();
    ASSERT_GT(list->model()->rowCount(), 80);
    EXPECT_EQ(kindAt(list, 0), card_list::Kind::header);
    EXPECT_EQ(rowText(list, 0), QStringLiteral("Calculators"));
    EXPECT_EQ(kindAt(list, 1), card_list::Kind::subheader);
    EXPECT_EQ(kindAt(list, 2), card_list::Kind::card);
    // Every listed entry has its card, and every card its entry.
    int cards = 0;
    for (int row = 0; row < list->model()->rowCount(); ++row) {
        if (kindAt(list, row) == card_list::Kind::card) {
            ++cards;
            ASSERT_NE(screen->model()->entryAt(row), nullptr) << row;
            EXPECT_EQ(rowText(list, row), screen->model()->entryAt(row)->title);
        }
    }
    EXPECT_EQ(cards, screen->model()->listedEntries().size());
}

TEST_F(ReferencesScreenTest, KeyboardReachesTheCardsSkipsHeadersOpensAndGoesBack) {
    ReferencesScreen* screen = open();
    ASSERT_NE(screen, nullptr);
    CardListView* list = screen->list();
    // Tab from the app bar's back arrow reaches the list, on its first card.
    list->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(list->hasFocus());
    EXPECT_EQ(list->currentIndex().row(), 2);
    // Down passes over the headers: the current row is always a card.
    for (int i = 0; i < 12; ++i) {
        QTest::keyClick(list, Qt::Key_Down);
        EXPECT_EQ(kindAt(list, list->currentIndex().row()), card_list::Kind::card) << i;
    }
    // Enter on the first card with an address opens it outside.
    int linked = -1;
    for (int row = 0; row < list->model()->rowCount() && linked < 0; ++row) {
        const ReferenceEntry* entry = screen->model()->entryAt(row);
        if (entry && entry->hasExternalUrl()) {
            linked = row;
        }
    }
    ASSERT_GE(linked, 0);
    list->setCurrentIndex(list->model()->index(linked, 0));
    QTest::keyClick(list, Qt::Key_Return);
    ASSERT_TRUE(waitUntil([this] { return !m_launcher->opened.isEmpty(); }));
    EXPECT_EQ(m_launcher->opened.first(), QUrl(*screen->model()->entryAt(linked)->referenceUrl));
    // A card without an address opens nothing.
    for (int row = 0; row < list->model()->rowCount(); ++row) {
        const ReferenceEntry* entry = screen->model()->entryAt(row);
        if (entry && !entry->hasExternalUrl()) {
            list->setCurrentIndex(list->model()->index(row, 0));
            QTest::keyClick(list, Qt::Key_Space);
            break;
        }
    }
    QCoreApplication::processEvents();
    EXPECT_EQ(m_launcher->opened.size(), 1);

    QTest::keyClick(list, Qt::Key_Escape);
    EXPECT_EQ(m_router->currentLocation(), QStringLiteral("/settings"));
}

TEST_F(ReferencesScreenTest, GateLeavesOnlyAssistantsAndSaysWhenNothingIsListed) {
    ReferencesScreen* screen = open();
    ASSERT_NE(screen, nullptr);
    const int before = screen->list()->model()->rowCount();
    setGate(true);
    // The built-in content has no checklists or wizards: one card says so.
    ASSERT_TRUE(waitUntil([screen] { return screen->model()->listedEntries().isEmpty(); }));
    EXPECT_EQ(screen->list()->model()->rowCount(), 1);
    EXPECT_EQ(rowText(screen->list(), 0), i18n::t(QStringLiteral("ui.noReferences"), "tr"));
    EXPECT_EQ(screen->model()->entryAt(0), nullptr);
    setGate(false);
    ASSERT_TRUE(waitUntil([&] { return screen->list()->model()->rowCount() == before; }));
}

TEST_F(ReferencesScreenTest, LanguageRelabelsTheSameListAndKeepsItsPlace) {
    ReferencesScreen* screen = open();
    ASSERT_NE(screen, nullptr);
    CardListView* list = screen->list();
    EXPECT_EQ(rowText(list, 0), QStringLiteral("Hesaplayıcılar"));
    const int builds = screen->model()->buildCount();
    list->setFocus(Qt::TabFocusReason);
    list->setCurrentIndex(list->model()->index(10, 0));
    list->verticalScrollBar()->setValue(600);
    const int scrolled = list->verticalScrollBar()->value();
    ASSERT_GT(scrolled, 0);

    setLang(QStringLiteral("de"));
    ASSERT_TRUE(waitUntil([&] { return rowText(list, 0) == QStringLiteral("Rechner"); }));
    EXPECT_EQ(screen->list(), list);
    EXPECT_EQ(screen->model()->buildCount(), builds + 1);
    ASSERT_TRUE(waitUntil([&] { return list->verticalScrollBar()->value() == scrolled; }));
    EXPECT_EQ(list->currentIndex().row(), 10);

    // The theme changes no row.
    setDark(true);
    QCoreApplication::processEvents();
    EXPECT_EQ(screen->model()->buildCount(), builds + 1);
}

TEST_F(ReferencesScreenTest, Screenshots) {
    for (const bool dark : {false, true}) {
        setDark(dark);
        for (const int width : {360, 1400}) {
            for (const char* lang : {"tr", "en", "de"}) {
                setLang(QString::fromLatin1(lang));
                ReferencesScreen* screen = open(width, 800);
                ASSERT_NE(screen, nullptr);
                screen->list()->setFocus(Qt::TabFocusReason);
                QTest::keyClick(screen->list(), Qt::Key_Down);
                expectScreenshot(m_view.get(),
                                 QStringLiteral("references_%1_%2_%3")
                                     .arg(dark ? "dark" : "light")
                                     .arg(width)
                                     .arg(QString::fromLatin1(lang)),
                                 dark);
            }
        }
    }
}
