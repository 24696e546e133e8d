/*
 * Checks the app bar, its common actions and the language selector by geometry, signals, simulated
 * input and screenshots. Tests that need a layout take their bar from page(), which shows it in a
 * host of a chosen width and hands back the host; the bar lives only as long as that host. Input
 * goes in two ways: events sent straight to a widget try its own handling, while events sent to
 * the window leave it to Qt to find the widget under the pointer. The selector widens by
 * animation, so positions are read after waiting for it to end.
 */
#include "core/data/l10n/i18n.h"
#include "ui/app_router.h"
#include "ui/router.h"
#include "ui/widgets/accent_icon_button.h"
#include "ui/widgets/cor_app_bar.h"
#include "ui/widgets/cor_app_bar_actions.h"
#include "ui/widgets/lang_selector.h"

#include "kit_fixture.h"
#include "support/router_view.h"
#include "support/screenshot.h"

#include <QAbstractButton>
#include <QEnterEvent>
#include <QTest>
#include <QVBoxLayout>
#include <QWindow>

namespace ui_kit_app_bar_test {

namespace {

class KitAppBarTest : public KitFixture, public RouterAndView {
protected:
    void SetUp() override {
        KitFixture::SetUp();
        makeRouterAndView(m_container);
    }

    // A bar in a page of the given width, shown and laid out.
    std::unique_ptr<QWidget> page(int width, CorAppBar** bar, CorAppBarOptions options = {},
                                  const QString& lang = QStringLiteral("en"), bool back = false) {
        // The host owns the bar once addWidget() has given it a parent, so *bar is valid only
        // while the caller keeps the returned pointer.
        auto host = std::make_unique<QWidget>();
        auto* column = new QVBoxLayout(host.get());
        column->setContentsMargins(0, 0, 0, 0);
        *bar =
            new CorAppBar(CorAppBar::makeTitle(i18n::t("ui.settings", lang)), std::move(options));
        (*bar)->setBackVisible(back);
        // The bar is also the context object, so the connection ends with it. The host is local to
        // a test body and goes before the fixture that the lambda writes to.
        QObject::connect(*bar, &CorAppBar::backRequested, *bar, [this] { ++m_backRequests; });
        column->addWidget(*bar);
        // The stretch takes what is left of the 200 pixel height, so the bar stays at the top.
        column->addStretch(1);
        host->resize(width, 200);
        host->show();
        // Lets the pending show, resize and layout events run; without this, callers could read
        // geometry from before the layout.
        QCoreApplication::processEvents();
        return host;
    }

    // Counts back requests from bars made by page(). GoogleTest builds a new fixture for each
    // test, so it starts at 0.
    int m_backRequests = 0;
};

} // namespace

// Above 1200 pixels the content is inset by half the excess: at 1400 that is (1400 - 1200) / 2 =
// 100 on each side. At 1200 the inset is 0.
TEST_F(KitAppBarTest, WideWindowsInsetLeadingAndActions) {
    CorAppBarOptions options;
    options.actions = buildCommonAppBarActions(QStringLiteral("en"), false).widgets;
    CorAppBar* bar = nullptr;
    auto host = page(1400, &bar, options, QStringLiteral("en"), true);
    ASSERT_TRUE(bar->backButton()->isVisible());
    // The inset of 100 plus a slot of 56 for the back button, which is 48 wide and centred in that
    // slot, so it starts at 104.
    EXPECT_EQ(bar->leadingArea()->width(), 156);
    EXPECT_EQ(bar->backButton()->x(), 100 + (56 - 48) / 2);
    EXPECT_EQ(bar->trailingGap()->width(), 100);
    const QRect actions = bar->actionsArea()->geometry();
    // QRect::right() is x + width - 1, hence the + 1 to compare with the window's width.
    EXPECT_EQ(actions.right() + 1, 1400);
    EXPECT_EQ(bar->titleArea()->x(), 156);

    host->resize(1200, 200);
    QCoreApplication::processEvents();
    EXPECT_EQ(bar->leadingArea()->width(), 56);
    EXPECT_EQ(bar->trailingGap()->width(), 0);
    // Without an inset the title keeps 16 pixels from the leading slot; at 1400 it started right
    // at the slot's end, 156.
    EXPECT_EQ(bar->titleArea()->x(), 56 + 16);

    // click() emits its signals before it returns, so the counter can be read without processing
    // events.
    static_cast<QAbstractButton*>(bar->backButton())->click();
    EXPECT_EQ(m_backRequests, 1);
    bar->setBackVisible(false);
    QCoreApplication::processEvents();
    EXPECT_FALSE(bar->backButton()->isVisible());
}

// With neither a back button nor actions the title itself starts at the inset: (1600 - 1200) / 2 =
// 200, and the same gap is kept at the far end.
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
    CorAppBar bar(nullptr, options);
    // The bar's own 56 plus the strip's 48. The bar is never shown here, so the height must come
    // from the options and not from a layout.
    EXPECT_EQ(bar.preferredHeight(), 104);
}

TEST_F(KitAppBarTest, CommonActionsInOrderAndTheirReports) {
    struct Case {
        bool dark;
        QString icon;
        QString tip;
    };
    // The icon and tip name the mode that the toggle leads to, not the current one: a light page
    // offers dark_mode.
    const QList<Case> cases{{false, QStringLiteral("dark_mode"), i18n::t("ui.darkMode", "de")},
                            {true, QStringLiteral("light_mode"), i18n::t("ui.lightMode", "de")}};
    for (const Case& c : cases) {
        auto* extra = new QWidget;
        const CommonAppBarActions actions =
            buildCommonAppBarActions(QStringLiteral("de"), c.dark, {extra});
        const QList<QWidget*>& widgets = actions.widgets;
        // The extra widget comes first, then the theme toggle, settings, language and a last
        // widget 4 pixels wide. The size is asserted because the indexing below relies on it.
        ASSERT_EQ(widgets.size(), 5);
        EXPECT_EQ(widgets[0], extra);
        EXPECT_EQ(widgets[1], actions.themeToggle);
        EXPECT_EQ(actions.themeToggle->iconName(), c.icon);
        EXPECT_EQ(actions.themeToggle->toolTip(), c.tip);
        EXPECT_TRUE(actions.themeToggle->isCompact());
        EXPECT_EQ(widgets[2], actions.settings);
        EXPECT_EQ(actions.settings->toolTip(), i18n::t("ui.settings", "de"));
        EXPECT_EQ(widgets[3], actions.language);
        EXPECT_TRUE(actions.language->isCompact());
        EXPECT_EQ(widgets[4]->width(), 4);
        // No bar takes these widgets, so the test deletes them, the extra one included. The named
        // pointers in actions point into the same list and must not be used afterwards.
        qDeleteAll(widgets);
    }
}

// Hovering and clicking each open and close the selector. Every event goes straight to the widget
// and is handled before the call returns, so the state is checked at once.
TEST_F(KitAppBarTest, LangSelectorExpandsAndReportsTheLanguage) {
    LangSelector selector(QStringLiteral("tr"), true);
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

    QStringList chosen;
    QObject::connect(&selector, &LangSelector::languageChosen,
                     [&chosen](const QString& code) { chosen.append(code); });
    ASSERT_NE(selector.languageButton("en"), nullptr);
    EXPECT_EQ(selector.languageButton("de")->text(), QStringLiteral("DE"));
    // The selector is closed at this point; click() works on the button all the same, as it needs
    // no pointer position.
    selector.languageButton("en")->click();
    EXPECT_EQ(chosen, QStringList{QStringLiteral("en")});
    selector.setLang(QStringLiteral("en"));
    EXPECT_EQ(selector.lang(), QStringLiteral("en"));
    EXPECT_EQ(selector.toolTip(), i18n::t("ui.language", "en"));
}

// The pointer comes onto the app bar's pill from any side, stops, and the user clicks once:
// the pill opens (hovering opened it already) and stays open, whether the click comes before
// the widening has ended or after it has slid a language button under the still pointer; no
// language is chosen. Moving onto a button and clicking it then chooses that language.
TEST_F(KitAppBarTest, LangSelectorOpensOnTheFirstClickThroughTheWindow) {
    struct Approach {
        const char* from;
        QPoint offset; // where the pointer starts, from the point it stops at
        bool waitForWidening;
    };
    // Six approaches at two widths make twelve rounds. The early click is tried from the left and
    // right only.
    const QList<Approach> approaches{
        {"left", QPoint(-60, 0), true},  {"right", QPoint(40, 0), true},
        {"below", QPoint(0, 80), true},  {"above", QPoint(0, -40), true},
        {"left", QPoint(-60, 0), false}, {"right", QPoint(40, 0), false},
    };
    for (const int width : {400, 1000}) {
        for (const Approach& approach : approaches) {
            SCOPED_TRACE(testing::Message() << width << " px, from " << approach.from
                                            << (approach.waitForWidening ? ", late" : ", early"));
            // Each round builds a new bar, so no open pill or pointer state of the selector
            // carries over from the round before.
            CorAppBarOptions options;
            options.actions = buildCommonAppBarActions(QStringLiteral("en"), false).widgets;
            CorAppBar* bar = nullptr;
            auto host = page(width, &bar, options, QStringLiteral("en"), true);
            auto* selector = bar->findChild<LangSelector*>();
            ASSERT_NE(selector, nullptr);
            QStringList chosen;
            QObject::connect(selector, &LangSelector::languageChosen,
                             [&chosen](const QString& code) { chosen.append(code); });
            // A widget has a window handle only once its native window exists, which showing the
            // host has brought about.
            QWindow* window = host->windowHandle();
            ASSERT_NE(window, nullptr);
            // Taken while the pill is still narrow, 8 pixels in from its right edge, and not
            // worked out again: the pointer has to stay still while the pill widens under it.
            const QPoint stop = selector->mapTo(host.get(), QPoint(selector->width() - 8, 16));
            QTest::mouseMove(window, stop + approach.offset);
            QTest::mouseMove(window, stop);
            QCoreApplication::processEvents();
            if (approach.waitForWidening) {
                ASSERT_TRUE(waitForAnimations());
            }
            QTest::mouseClick(window, Qt::LeftButton, {}, stop);
            QCoreApplication::processEvents();
            // Waits in the early rounds too, so that the checks and the German button's position
            // below see the final layout.
            ASSERT_TRUE(waitForAnimations());
            EXPECT_TRUE(selector->isExpanded());
            EXPECT_TRUE(selector->languageButton("de")->isVisible());
            EXPECT_TRUE(chosen.isEmpty()) << chosen.join(' ').toStdString();

            // Onto the German button, then a click chooses it.
            QAbstractButton* german = selector->languageButton("de");
            const QPoint onGerman = german->mapTo(host.get(), german->rect().center());
            // Starting 3 pixels to the left gives a real movement to the centre, as the pointer
            // has been at rest since the first click.
            QTest::mouseMove(window, onGerman + QPoint(-3, 0));
            QTest::mouseMove(window, onGerman);
            QTest::mouseClick(window, Qt::LeftButton, {}, onGerman);
            QCoreApplication::processEvents();
            EXPECT_EQ(chosen, QStringList{QStringLiteral("de")});
            // Away from the bar, the pill closes.
            QTest::mouseMove(window, QPoint(width / 2, 150));
            // The pointer is now at y = 150, below the bar but still inside the 200 pixel host.
            QCoreApplication::processEvents();
            EXPECT_FALSE(selector->isExpanded());
        }
    }
}

TEST_F(KitAppBarTest, Screenshots) {
    ScreenshotSeries series;
    // 1500 is above 1200 and shows the inset, 150 on each side; 1000 is the width that shows the
    // selector open.
    series.widths = {400, 1000, 1500};
    series.applyTheme = [this](bool dark) {
        setDark(dark);
    };
    series.run([this](const ScreenshotCase& shot) {
        CorAppBarOptions options;
        options.actions = buildCommonAppBarActions(shot.lang, shot.dark).widgets;
        CorAppBar* bar = nullptr;
        auto host = page(shot.width, &bar, options, shot.lang, true);
        if (shot.width == 1000) {
            auto* selector = bar->findChild<LangSelector*>();
            QTest::mouseClick(selector, Qt::LeftButton, {}, QPoint(5, 5));
            // A fatal assertion inside the lambda leaves only this shot, not the whole series.
            ASSERT_TRUE(waitForAnimations()); // the widening
            // The open selector stands inside the bar once it has widened.
            EXPECT_TRUE(waitUntil([bar, selector] {
                // Maps the selector's right edge into the bar's coordinates, so a pill that
                // widened past the bar's end fails.
                return selector->isExpanded() &&
                       selector->mapTo(bar, QPoint(selector->width(), 0)).x() <= bar->width();
            }));
        }
        expectScreenshot(bar, QStringLiteral("kit_app_bar_") + shot.tag(), shot.dark);
    });
}

} // namespace ui_kit_app_bar_test
