/*
 * Puts calculator tiles, condition cards and rule banners into plain windows, sends them mouse,
 * enter and leave events, and checks what they show and where a tap leads. Home tiles are tied to
 * two shared things: the favourites notifier in the container, which their star follows, and the
 * fixture's router, whose depth tells how many calculators were opened. Tests that replace the
 * favourites provider must do so before the first tile is made, because making a tile builds the
 * notifier. Banner tests use small routers of their own, so that they decide how many pages lie
 * below the banner. The last test draws the widgets together for screenshots.
 */
#include "core/data/all_calculators.h"
#include "core/data/score_rules.h"
#include "system/providers/favorites_provider.h"
#include "ui/app_router.h"
#include "ui/kit/text_label.h"
#include "ui/router.h"
#include "ui/screens/home_sections.h"
#include "ui/theme/app_theme.h"
#include "ui/widgets/calc_card.h"
#include "ui/widgets/condition_card.h"
#include "ui/widgets/rule_banner.h"

#include "kit_fixture.h"
#include "support/router_view.h"
#include "support/screenshot.h"

#include <QAbstractButton>
#include <QAction>
#include <QEnterEvent>
#include <QGridLayout>
#include <QImage>
#include <QLabel>
#include <QPointer>
#include <QTest>
#include <QVBoxLayout>

namespace ui_tiles_test {

namespace {

// Favourites whose loading the test releases: each build waits for the gate to fire.
class GatedFavorites : public FavoritesNotifier {
public:
    explicit GatedFavorites(QStringList stored) : m_stored(std::move(stored)) {}
    // Lets the waiting build finish.
    void release() { m_gate.trigger(); }

protected:
    // Suspends until the gate fires, which keeps the notifier in its loading state for as long as
    // a test wants. The gate remembers nothing: a release() with no build waiting is lost, and
    // each rebuild needs a release() of its own.
    QCoro::Task<QStringList> build() override {
        // Taken before the wait, because the notifier may be destroyed while the coroutine is
        // suspended. After resuming, the members may be touched only once this pointer has been
        // checked.
        QPointer<GatedFavorites> self(this);
        co_await qCoro(&m_gate, &QAction::triggered);
        if (!self) {
            co_return QStringList();
        }
        QStringList copy = m_stored;
        co_return copy;
    }

private:
    // An action serves as the gate because trigger() emits a signal that can be awaited, so this
    // class needs no signal of its own.
    QAction m_gate;
    QStringList m_stored;
};

// A condition with fixed values. ConditionColoursInLightAndDark repeats both colour numbers, so a
// change here has to be made there as well.
ClinicalCondition sepsis() {
    ClinicalCondition condition;
    condition.conditionId = QStringLiteral("sepsis");
    condition.color = 0xFFE74C3C;
    condition.lightColor = 0xFFFDEDEC;
    condition.icon = QStringLiteral("access_time");
    condition.calcIds = {QStringLiteral("qsofa"), QStringLiteral("sofa")};
    return condition;
}

// Gives the rule with this message key. The reference points into the list that scoreRules() hands
// out, so it is good only while that list lives. An unknown key throws, which fails the test at
// once instead of building a banner from a wrong rule.
const ScoreRule& ruleNamed(const QString& messageKey) {
    for (const ScoreRule& rule : conditions::scoreRules()) {
        if (rule.messageKey == messageKey) {
            return rule;
        }
    }
    throw std::logic_error("no such rule");
}

// Compares channel by channel, so the tolerance bounds each difference and not their sum: with 3,
// (231, 76, 60) matches (234, 73, 60) but not (235, 76, 60). Alpha is left out; a test that cares
// about it has to compare it separately.
bool near(const QColor& a, const QColor& b, int tolerance) {
    return std::abs(a.red() - b.red()) <= tolerance &&
           std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance;
}

// Counts the pixels drawn in about this colour. Smoothed edges of text and icons blend into the
// ground and mostly fall outside a small tolerance, so callers ask for a minimum count and not for
// an exact one.
int pixelsNear(const QImage& image, const QColor& colour, int tolerance) {
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (near(image.pixelColor(x, y), colour, tolerance)) {
                ++count;
            }
        }
    }
    return count;
}

// Fixture for tiles that need a router and a favourites list. Tests of a bare CalcCard, a
// ConditionCard or a banner use only its helpers and never cause the router to be made.
class TilesTest : public KitFixture, public RouterAndView {
protected:
    // The router starts with the first home tile, so a test can replace the favourites first.
    Router& router() {
        // Runs once per test; later calls hand back the same router. Going to the settings page
        // leaves one entry on the stack, which is the one that opened() subtracts.
        if (!m_router) {
            makeRouterAndView(m_container);
            m_router->go(QStringLiteral("/settings"));
        }
        return *m_router;
    }
    // The router and view were made over the container, so they go before the base fixture cleans
    // up.
    void TearDown() override {
        freeRouterAndView();
        KitFixture::TearDown();
    }

    // The home screen's tile of a calculator: it opens through the router and follows the
    // favourites.
    CalcCard* homeTile(const char* id, const QString& lang = QStringLiteral("en")) {
        // The tile is made without a parent, so the caller has to put it into a window, through
        // host() or setParent(), to have it freed.
        return makeHomeCalcCard(m_container, router(), calc(id), lang);
    }
    // How many calculators the router opened since the start.
    int opened() { return int(router().depth()) - 1; }

    // A window in the theme's page colour holding the widget.
    std::unique_ptr<QWidget> host(QWidget* child, QSize size, bool dark = false) {
        // The layout makes the child a child of the window, so the returned window owns it: the
        // caller must keep the window for as long as it uses the child, and must not delete the
        // child itself.
        auto window = std::make_unique<QWidget>();
        const AppTheme& theme = AppTheme::forMode(dark);
        window->setPalette(theme.palette());
        window->setAutoFillBackground(true);
        auto* column = new QVBoxLayout(window.get());
        column->setContentsMargins(12, 12, 12, 12);
        column->addWidget(child);
        // The stretch takes the spare height, so the child stays at the top in its own height and
        // is not pulled to the window's full size.
        column->addStretch(1);
        window->resize(size);
        window->show();
        // Lets the layout and the first paint happen, since the tests work out their click points
        // from the child's final size.
        QCoreApplication::processEvents();
        return window;
    }

    CalculatorPtr calc(const char* id) {
        CalculatorPtr calculator =
            all_calculators::findDefinedCalculatorById(QString::fromLatin1(id));
        // Only reports the unknown id; the test runs on with a null calculator.
        EXPECT_TRUE(calculator) << id;
        return calculator;
    }

    // Leaves exactly the given ids as favourites, by toggling off what is there and toggling on
    // what is wanted. An id given twice would be added and then removed again, so the ids must
    // differ.
    void setFavorites(const QStringList& ids) {
        auto& favorites = m_container.get(favoritesProvider);
        // The stored list has to be loaded first, or the loop below would miss favourites that are
        // still on their way. For the same reason each toggle is waited for before the next one
        // starts.
        settle(favorites);
        for (const QString& id : favorites.current()) {
            waitFor(favorites.toggle(id));
        }
        for (const QString& id : ids) {
            waitFor(favorites.toggle(id));
        }
    }
};

} // namespace

TEST_F(TilesTest, StarShowsTheFavouriteAndTogglesItWithoutOpening) {
    setFavorites({QStringLiteral("gcs")});
    auto* card = homeTile("gcs");
    auto* other = homeTile("sofa");
    auto window = host(card, {200, 160});
    // This tile is only asked for its state and is never clicked; the window becomes its parent so
    // that it is freed along with the first one.
    other->setParent(window.get());
    EXPECT_TRUE(card->isFavoriteShown());
    EXPECT_FALSE(other->isFavoriteShown());

    // The star is an area of the card and not a widget of its own, so the click goes to the card
    // at the star's centre, and the card has to tell the two kinds of click apart.
    QTest::mouseClick(card, Qt::LeftButton, {}, card->starRect().center());
    EXPECT_EQ(opened(), 0);
    EXPECT_TRUE(m_container.get(favoritesProvider).current().isEmpty());
    EXPECT_FALSE(card->isFavoriteShown());

    // A change made elsewhere reaches the star too.
    waitFor(m_container.get(favoritesProvider).toggle(QStringLiteral("gcs")));
    EXPECT_TRUE(card->isFavoriteShown());

    // The rest of the tile opens the calculator and leaves the favourites alone.
    QTest::mouseClick(card, Qt::LeftButton, {}, QPoint(30, card->height() - 20));
    // The settings page and the pushed calculator make a depth of 2, so opened() gives 1.
    EXPECT_EQ(opened(), 1);
    EXPECT_EQ(m_router->currentLocation(), QStringLiteral("/calc/gcs"));
    EXPECT_EQ(m_container.get(favoritesProvider).current(), QStringList{QStringLiteral("gcs")});
}

TEST_F(TilesTest, NoFilledStarWhileTheFavouritesLoad) {
    GatedFavorites* gated = nullptr;
    // Has to come before homeTile(), which asks the container for the favourites and so runs this
    // function. The container owns the notifier; the test keeps a plain pointer to work the gate.
    m_container.overrideProvider(favoritesProvider, [&gated](StateContainer&) {
        auto made = std::make_unique<GatedFavorites>(QStringList{QStringLiteral("gcs")});
        gated = made.get();
        return made;
    });
    auto* card = homeTile("gcs");
    auto window = host(card, {200, 160});
    ASSERT_NE(gated, nullptr);
    EXPECT_TRUE(gated->state().loading);
    EXPECT_FALSE(card->isFavoriteShown());

    gated->release();
    // The resumed build hands its list over through the notifier, so the test waits for the state
    // to change instead of reading it straight after the release.
    ASSERT_TRUE(waitUntil([gated] { return !gated->state().loading; }));
    EXPECT_TRUE(card->isFavoriteShown());

    // A reload keeps the old list around while it runs; the star still waits for it.
    gated->invalidate();
    // During a reload the state is loading and has a value at the same time. A star that looked
    // only for a value would already be filled here, so the card must look at the loading flag
    // too.
    EXPECT_TRUE(gated->state().loading);
    EXPECT_TRUE(gated->state().hasValue());
    EXPECT_FALSE(card->isFavoriteShown());
    gated->release();
    ASSERT_TRUE(waitUntil([gated] { return !gated->state().loading; }));
    EXPECT_TRUE(card->isFavoriteShown());
}

TEST_F(TilesTest, PressDraggedOffIsCancelled) {
    int taps = 0;
    auto* card = new CalcCard(calc("qsofa"), QStringLiteral("en"));
    QObject::connect(card, &CalcCard::tapped, [&taps] { ++taps; });
    auto window = host(card, {200, 160});
    // A point on the tile but off the star: the plain tap at the end of the test lands here and
    // counts as a tap.
    const QPoint middle(card->width() / 3, card->height() - 24);

    QTest::mousePress(card, Qt::LeftButton, {}, middle);
    EXPECT_TRUE(card->isPressed());
    // Leaving the tile with the button down ends the press at once, before any release arrives.
    QTest::mouseMove(card, QPoint(card->width() + 40, card->height() + 40));
    EXPECT_FALSE(card->isPressed());
    QTest::mouseRelease(card, Qt::LeftButton, {}, QPoint(card->width() + 40, card->height() + 40));
    EXPECT_FALSE(card->isPressed());
    EXPECT_EQ(taps, 0);

    // Dragged off and back before the release: still cancelled.
    QTest::mousePress(card, Qt::LeftButton, {}, middle);
    QTest::mouseMove(card, QPoint(-30, middle.y()));
    // Coming back over the tile must not revive the press, or the release at the same point as the
    // press would count as a tap.
    QTest::mouseMove(card, middle);
    QTest::mouseRelease(card, Qt::LeftButton, {}, middle);
    EXPECT_EQ(taps, 0);

    // The tile is at rest and a plain tap opens the calculator once.
    QTest::mousePress(card, Qt::LeftButton, {}, middle);
    QTest::mouseRelease(card, Qt::LeftButton, {}, middle);
    EXPECT_FALSE(card->isPressed());
    EXPECT_EQ(taps, 1);
    EXPECT_EQ(card->cursor().shape(), Qt::PointingHandCursor);
}

TEST_F(TilesTest, HoverAndLeave) {
    auto* card = new CalcCard(calc("qsofa"), QStringLiteral("en"));
    auto window = host(card, {200, 160});
    const QPointF at(20, 20);
    QEnterEvent enter(at, at, card->mapToGlobal(at));
    // The enter and leave events are sent straight to the card, so the result does not hang on
    // where the real mouse pointer stands.
    QApplication::sendEvent(card, &enter);
    EXPECT_TRUE(card->isHovered());
    QTest::mousePress(card, Qt::LeftButton, {}, QPoint(20, 90));
    EXPECT_TRUE(card->isPressed());
    QEvent leave(QEvent::Leave);
    // The button is still down at this point. Leaving has to clear the pressed look together with
    // the hover, because no release is sent to do it.
    QApplication::sendEvent(card, &leave);
    EXPECT_FALSE(card->isHovered());
    EXPECT_FALSE(card->isPressed());
}

TEST_F(TilesTest, NamesFollowTheLanguage) {
    auto* card = new CalcCard(calc("geneva"), QStringLiteral("tr"));
    auto* condition = new ConditionCard(sepsis(), QStringLiteral("tr"));
    auto window = host(card, {200, 200});
    condition->setParent(window.get());
    struct Case {
        const char* lang;
        const char* calcName;
    };
    // The first step sets the language both widgets already have, which must leave the names as
    // they are; the next two relabel the same widgets in place.
    for (const Case& c : {Case{"tr", "Cenevre"}, Case{"en", "Geneva"}, Case{"de", "Genf"}}) {
        card->setLang(QString::fromLatin1(c.lang));
        condition->setLang(QString::fromLatin1(c.lang));
        EXPECT_EQ(card->shownName(), QString::fromUtf8(c.calcName)) << c.lang;
        EXPECT_EQ(condition->shownName(), QStringLiteral("Sepsis")) << c.lang;
    }
}

TEST_F(TilesTest, ConditionColoursInLightAndDark) {
    struct Case {
        bool dark;
        QColor name;
        QColor background;
    };
    // This is (231, 76, 60). Going 55 % of the way to 255 gives 231 + 13.2, 76 + 98.45 and 60 +
    // 107.25, which is the (244, 174, 167) used below.
    const QColor strong = QColor::fromRgba(0xFFE74C3C);
    // 55 % of the way from the strong red to white.
    const QColor lightRed(244, 174, 167);
    for (const Case& c : {Case{false, strong, QColor::fromRgba(0xFFFDEDEC)},
                          Case{true, lightRed, AppTheme::withOpacity(strong, 0.15)}}) {
        SCOPED_TRACE(c.dark ? "dark" : "light");
        setDark(c.dark);
        int taps = 0;
        auto* card = new ConditionCard(sepsis(), QStringLiteral("en"));
        QObject::connect(card, &ConditionCard::tapped, [&taps] { ++taps; });
        auto window = host(card, {240, 90}, c.dark);
        // The name keeps the condition's hue and reads at 4.5:1 on its tile: the light
        // theme's red is darkened for it, the dark theme's light red already reads.
        const QColor shown = card->nameColor();
        // The dark theme's tile colour is the red at 15 % opacity, so what the eye sees is that
        // red laid over the page. The light theme's tile is opaque and comes out unchanged.
        const QColor tile =
            AppTheme::over(card->backgroundColor(), AppTheme::forMode(c.dark).pageBackground);
        EXPECT_GE(AppTheme::contrastRatio(shown, tile), 4.5) << shown.name().toStdString();
        // Hue runs from 0 to 1 around the colour circle, so 0.02 is about 7 degrees. Both reds lie
        // near 0.015.
        EXPECT_NEAR(shown.hslHueF(), c.name.hslHueF(), 0.02) << shown.name().toStdString();
        if (c.dark) {
            EXPECT_TRUE(near(shown, c.name, 1)) << shown.name().toStdString();
        } else {
            // How far the light theme darkens the red depends on the contrast it needs, so only
            // the direction is checked, not a fixed colour.
            EXPECT_LT(shown.lightness(), c.name.lightness());
        }
        EXPECT_TRUE(near(card->backgroundColor(), c.background, 1));
        // near() does not look at alpha, which is the main difference between the two tiles: 1 in
        // light and 0.15 in dark.
        EXPECT_NEAR(card->backgroundColor().alphaF(), c.background.alphaF(), 0.01);
        // The icon and name are drawn in that colour.
        const QImage image = card->grab().toImage();
        EXPECT_GT(pixelsNear(image, shown, 3), 20);
        if (c.dark) {
            // The dark theme must draw with the lightened red only; a leftover of the strong red
            // would mean that the icon or the name skipped the adjustment.
            EXPECT_EQ(pixelsNear(image, strong, 3), 0);
        }
        QTest::mouseClick(card, Qt::LeftButton, {}, QPoint(card->width() - 6, 6));
        EXPECT_EQ(taps, 1);
    }
}

TEST_F(TilesTest, BannerChipsCloseThePageThenOpenTheCalculator) {
    QPointer<RuleBanner> banner;
    // The page builder below needs the router, which does not exist until its routes have been
    // passed in. It therefore captures this variable by reference and reads it only when the page
    // is built.
    Router* routerPtr = nullptr;
    Router router({Route{QStringLiteral("/"),
                         {},
                         [](const RouteState&) {
                             return new QWidget();
                         }},
                   Route{QStringLiteral("/combined"),
                         {},
                         [&banner, &routerPtr](const RouteState&) {
                             auto* page = new QWidget();
                             auto* column = new QVBoxLayout(page);
                             banner = new RuleBanner(ruleNamed(QStringLiteral("rules.perc_pos")),
                                                     QStringLiteral("de"), routerPtr, page);
                             column->addWidget(banner);
                             return page;
                         }},
                   Route{QStringLiteral("/calc/:id"),
                         {},
                         [](const RouteState& state) {
                             auto* page = new QLabel(state.param(QStringLiteral("id")));
                             return page;
                         }}},
                  [](const RouteState&) { return new QWidget(); });
    // Must be set before the combined page is pushed: a banner given a null router shows no chips.
    routerPtr = &router;
    // Declared after the router, so it is destroyed before it.
    std::unique_ptr<QWidget> view(router.view());
    view->resize(420, 300);
    view->show();
    router.go(QStringLiteral("/"));
    // Leaves the start page underneath, so the banner's page is one that can be closed.
    router.push(QStringLiteral("/combined"));
    ASSERT_TRUE(banner);

    const QList<QAbstractButton*> chips = banner->findChildren<QAbstractButton*>();
    ASSERT_EQ(chips.size(), 2);
    EXPECT_EQ(chips[0]->text(), QStringLiteral("Wells LE"));
    EXPECT_EQ(chips[1]->text(), QStringLiteral("Genf"));
    const auto message = banner->findChild<TextLabel*>(QStringLiteral("ruleMessage"));
    ASSERT_NE(message, nullptr);
    EXPECT_EQ(message->text(), QStringLiteral("PERC positiv → LE kann nicht ausgeschlossen werden. "
                                              "Wells-LE und revidierten Genf-Score berechnen."));
    EXPECT_EQ(banner->bannerColor(), QColor::fromRgba(0xFFE53E3E));

    QTest::mouseClick(chips[1], Qt::LeftButton);
    // The start page and the calculator: the combined page was replaced, since a plain push would
    // have made the depth 3.
    EXPECT_EQ(router.depth(), 2);
    EXPECT_EQ(router.currentLocation(), QStringLiteral("/calc/geneva"));
    // The combined page went away with its banner.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // A page handed to deleteLater() lives until deferred deletes are carried out, so they are
    // flushed before this check.
    EXPECT_FALSE(banner);
    router.pop();
    EXPECT_EQ(router.currentLocation(), QStringLiteral("/"));
}

TEST_F(TilesTest, BannerChipOnTheFirstPageOnlyPushes) {
    Router router({Route{QStringLiteral("/"),
                         {},
                         [](const RouteState&) {
                             return new QWidget();
                         }},
                   Route{QStringLiteral("/calc/:id"),
                         {},
                         [](const RouteState&) {
                             return new QWidget();
                         }}},
                  [](const RouteState&) { return new QWidget(); });
    std::unique_ptr<QWidget> view(router.view());
    router.go(QStringLiteral("/"));
    // Only the start page is on the stack, so there is nothing to close and the chip's push takes
    // the depth from 1 to 2. The banner is declared after the router and so goes before it.
    RuleBanner banner(ruleNamed(QStringLiteral("rules.bmi30")), QStringLiteral("en"), &router);
    banner.resize(400, 120);
    banner.show();
    const QList<QAbstractButton*> chips = banner.findChildren<QAbstractButton*>();
    ASSERT_EQ(chips.size(), 1);
    EXPECT_EQ(chips[0]->text(), QStringLiteral("STOP-BANG"));
    QTest::mouseClick(chips[0], Qt::LeftButton);
    EXPECT_EQ(router.depth(), 2);
    EXPECT_EQ(router.currentLocation(), QStringLiteral("/calc/stop_bang"));
    EXPECT_EQ(banner.bannerColor(), QColor::fromRgba(0xFF3182CE));
}

TEST_F(TilesTest, BannerWithoutRouterShowsOnlyTheMessage) {
    RuleBanner banner(ruleNamed(QStringLiteral("rules.qsofa2")), QStringLiteral("tr"), nullptr);
    EXPECT_TRUE(banner.findChildren<QAbstractButton*>().isEmpty());
    // A kit text label: the message is always shown as plain text.
    const auto message = banner.findChild<TextLabel*>(QStringLiteral("ruleMessage"));
    ASSERT_NE(message, nullptr);
    EXPECT_TRUE(message->text().startsWith(
        QStringLiteral("qSOFA ≥2 → Enfeksiyon şüphesinde kötü sonlanım riski yüksek.")));
}

TEST_F(TilesTest, Screenshots) {
    ScreenshotSeries series;
    // No widths, because the window below has a fixed size; the pictures differ by theme and
    // language only.
    series.widths = {};
    series.applyTheme = [this](bool dark) {
        setDark(dark);
    };
    series.applyLang = [this](const QString& lang) {
        setLang(lang);
    };
    series.run([&](const ScreenshotCase& shot) {
        setFavorites({QStringLiteral("gcs")});
        auto* page = new QWidget();
        auto* grid = new QGridLayout(page);
        grid->setSpacing(8);
        const char* ids[] = {"gcs", "opioid_toxicity", "cha2ds2va", "egfr_ckdepi"};
        CalcCard* hovered = nullptr;
        for (int i = 0; i < 4; ++i) {
            auto* card = homeTile(ids[i], shot.lang);
            // Four tiles of 150 and three gaps of 8 make 624 px, which fits the 656 that a 680 px
            // window leaves inside its 12 px margins.
            card->setFixedSize(150, 112);
            grid->addWidget(card, 0, i);
            if (i == 1) {
                hovered = card;
            }
        }
        // A tile 40 px narrower than the others shows how a long name is fitted in.
        auto* narrow = homeTile("cannabis_toxicity", shot.lang);
        narrow->setFixedSize(110, 112);
        grid->addWidget(narrow, 1, 0);
        auto* condition = new ConditionCard(sepsis(), shot.lang);
        grid->addWidget(condition, 1, 1, 1, 2);
        auto* banners = new QVBoxLayout();
        banners->setSpacing(0);
        // Has no routes and is never navigated; it is there so that the banners show their chips.
        // It is declared before the window, so it outlives the banners that point to it.
        Router router({}, [](const RouteState&) { return new QWidget(); });
        for (const char* key : {"rules.perc_pos", "rules.sofa10", "rules.bmi30"}) {
            banners->addWidget(
                new RuleBanner(ruleNamed(QString::fromLatin1(key)), shot.lang, &router));
        }
        banners->addWidget(
            new RuleBanner(ruleNamed(QStringLiteral("rules.gcs8")), shot.lang, nullptr));
        grid->addLayout(banners, 2, 0, 1, 4);
        auto window = host(page, {680, 560}, shot.dark);
        const QPointF at(10, 10);
        QEnterEvent enter(at, at, hovered->mapToGlobal(at));
        QApplication::sendEvent(hovered, &enter);
        // The hover effect has to have run to its end, or the picture would depend on the moment
        // it was taken.
        ASSERT_TRUE(waitForAnimations());
        const QString name = QStringLiteral("tiles_%1_%2").arg(shot.mode(), shot.lang);
        expectScreenshot(window.get(), name, shot.dark);
    });
}

} // namespace ui_tiles_test
