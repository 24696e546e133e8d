#include "core/data/l10n/i18n.h"
#include "ui/app_router.h"
#include "ui/router.h"
#include "ui/widgets/accent_icon_button.h"
#include "ui/widgets/cor_app_bar.h"
#include "ui/widgets/cor_app_bar_actions.h"
#include "ui/widgets/lang_selector.h"

#include "kit_fixture.h"
#include "support/screenshot.h"

#include <QAbstractButton>
#include <QEnterEvent>
#include <QTest>
#include <QVBoxLayout>

namespace {

class KitAppBarTest : public KitFixture {
protected:
    void SetUp() override {
        KitFixture::SetUp();
        m_router = makeAppRouter(m_container);
        m_view.reset(m_router->view());
    }

    // A bar in a page of the given width, shown and laid out.
    std::unique_ptr<QWidget> page(int width, CorAppBar** bar, CorAppBarOptions options = {},
                                  const QString& lang = QStringLiteral("en")) {
        auto host = std::make_unique<QWidget>();
        auto* column = new QVBoxLayout(host.get());
        column->setContentsMargins(0, 0, 0, 0);
        *bar = new CorAppBar(m_container, m_router.get(),
                             CorAppBar::makeTitle(m_container, i18n::t("ui.settings", lang)),
                             std::move(options));
        column->addWidget(*bar);
        column->addStretch(1);
        host->resize(width, 200);
        host->show();
        QCoreApplication::processEvents();
        return host;
    }

    std::unique_ptr<Router> m_router;
    std::unique_ptr<QWidget> m_view;
};

} // namespace

TEST_F(KitAppBarTest, WideWindowsInsetLeadingAndActions) {
    m_router->push(QStringLiteral("/")); // something to go back to
    CorAppBarOptions options;
    options.actions = buildCommonAppBarActions(m_container, *m_router, QStringLiteral("en"));
    CorAppBar* bar = nullptr;
    auto host = page(1400, &bar, options);
    ASSERT_TRUE(bar->backButton()->isVisible());
    EXPECT_EQ(bar->leadingArea()->width(), 156);
    EXPECT_EQ(bar->backButton()->x(), 100 + (56 - 48) / 2);
    EXPECT_EQ(bar->trailingGap()->width(), 100);
    const QRect actions = bar->actionsArea()->geometry();
    EXPECT_EQ(actions.right() + 1, 1400);
    EXPECT_EQ(bar->titleArea()->x(), 156);

    host->resize(1200, 200);
    QCoreApplication::processEvents();
    EXPECT_EQ(bar->leadingArea()->width(), 56);
    EXPECT_EQ(bar->trailingGap()->width(), 0);
    EXPECT_EQ(bar->titleArea()->x(), 56 + 16);

    bar->backButton()->findChild<QAbstractButton*>();
    static_cast<QAbstractButton*>(bar->backButton())->click();
    EXPECT_EQ(m_router->depth(), 1);
}

TEST_F(KitAppBarTest, WithoutActionsOrBackTheTitleIsInset) {
    CorAppBar* bar = nullptr;
    auto host = page(1600, &bar);
    EXPECT_FALSE(bar->leadingArea()->isVisible());
    EXPECT_EQ(bar->titleArea()->x(), 200);
    EXPECT_EQ(bar->trailingGap()->width(), 200);
    EXPECT_EQ(bar->height(), 56);
}

TEST_F(KitAppBarTest, BottomStripAddsItsHeight) {
    auto* strip = new QWidget();
    strip->setFixedHeight(48);
    CorAppBarOptions options;
    options.bottom = strip;
    CorAppBar bar(m_container, m_router.get(), nullptr, options);
    EXPECT_EQ(bar.preferredHeight(), 104);
}

TEST_F(KitAppBarTest, CommonActionsInOrderAndThemeToggle) {
    const QList<QWidget*> actions =
        buildCommonAppBarActions(m_container, *m_router, QStringLiteral("de"));
    ASSERT_EQ(actions.size(), 4);
    auto* toggle = qobject_cast<AccentIconButton*>(actions[0]);
    ASSERT_NE(toggle, nullptr);
    // Before the setting loads, the toggle offers the dark mode.
    EXPECT_EQ(toggle->iconName(), QStringLiteral("dark_mode"));
    EXPECT_EQ(toggle->toolTip(), i18n::t("ui.darkMode", "de"));
    EXPECT_TRUE(toggle->isCompact());
    auto* settings = qobject_cast<AccentIconButton*>(actions[1]);
    ASSERT_NE(settings, nullptr);
    EXPECT_EQ(settings->toolTip(), i18n::t("ui.settings", "de"));
    auto* selector = qobject_cast<LangSelector*>(actions[2]);
    ASSERT_NE(selector, nullptr);
    EXPECT_TRUE(selector->isCompact());
    EXPECT_EQ(actions[3]->width(), 4);

    toggle->click();
    auto& theme = m_container.get(themeProvider);
    ASSERT_TRUE(waitUntil([&theme] { return theme.current() == ThemeMode::dark; }));
    EXPECT_EQ(toggle->iconName(), QStringLiteral("light_mode"));
    EXPECT_EQ(toggle->toolTip(), i18n::t("ui.lightMode", "de"));

    settings->click();
    EXPECT_EQ(m_router->currentLocation(), QStringLiteral("/settings"));
    EXPECT_EQ(m_router->depth(), 2);
    qDeleteAll(actions);
}

TEST_F(KitAppBarTest, LangSelectorExpandsAndWritesTheLanguage) {
    LangSelector selector(m_container, QStringLiteral("tr"), true);
    selector.show();
    EXPECT_FALSE(selector.isExpanded());
    EXPECT_EQ(selector.toolTip(), i18n::t("ui.language", "tr"));
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QCoreApplication::sendEvent(&selector, &enter);
    EXPECT_TRUE(selector.isExpanded());
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(&selector, &leave);
    EXPECT_FALSE(selector.isExpanded());
    QTest::mouseClick(&selector, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_TRUE(selector.isExpanded());
    QTest::mouseClick(&selector, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_FALSE(selector.isExpanded());

    ASSERT_NE(selector.languageButton("en"), nullptr);
    EXPECT_EQ(selector.languageButton("de")->text(), QStringLiteral("DE"));
    selector.languageButton("en")->click();
    auto& language = m_container.get(languageProvider);
    ASSERT_TRUE(waitUntil([&language] { return language.current() == QLatin1String("en"); }));
    EXPECT_EQ(selector.lang(), QStringLiteral("en"));
    EXPECT_EQ(selector.toolTip(), i18n::t("ui.language", "en"));
    auto store = waitFor(m_container.get(sharedPreferencesProvider).future());
    ASSERT_TRUE(waitUntil([&store] { return store->getString("lang") == QStringLiteral("en"); }));
}

TEST_F(KitAppBarTest, Screenshots) {
    m_router->push(QStringLiteral("/"));
    for (const bool dark : {false, true}) {
        setDark(dark);
        for (const int width : {400, 1000, 1500}) {
            for (const QString& lang :
                 {QStringLiteral("tr"), QStringLiteral("en"), QStringLiteral("de")}) {
                CorAppBarOptions options;
                options.actions = buildCommonAppBarActions(m_container, *m_router, lang);
                CorAppBar* bar = nullptr;
                auto host = page(width, &bar, options, lang);
                if (width == 1000) {
                    auto* selector = bar->findChild<LangSelector*>();
                    QTest::mouseClick(selector, Qt::LeftButton, {}, QPoint(5, 5));
                    QTest::qWait(300);
                }
                expectScreenshot(bar,
                                 QStringLiteral("kit_app_bar_%1_%2_%3")
                                     .arg(dark ? "dark" : "light")
                                     .arg(width)
                                     .arg(lang),
                                 dark);
            }
        }
    }
}
