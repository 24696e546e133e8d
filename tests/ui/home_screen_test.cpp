/*
 * Drives the home screen through a router and its view and checks what a user sees and where
 * clicks and keys lead. The main fixture records how the combined-assessment route was opened, and
 * home() resizes the view and returns its current page. Tests change state through the container's
 * providers or through the widgets, then drain the event loop before looking, because widgets are
 * refilled and deleted later than the change that caused it. A second fixture puts a fixed catalog
 * with flowcharts under the router to check the condition sheet's flowchart rows. The test that
 * quits the application runs in a child process, started by the test after it.
 */
#include "core/data/all_calculators.h"
#include "core/data/clinical_conditions.h"
#include "core/data/l10n/i18n.h"
#include "core/data/l10n/text_tree_json.h"
#include "core/models/content_catalog.h"
#include "core/services/content_bundle_parser.h"
#include "system/providers/content_catalog_provider.h"
#include "system/providers/favorites_provider.h"
#include "system/providers/theme_provider.h"
#include "ui/app_router.h"
#include "ui/corvell_app.h"
#include "ui/dialog_lookup.h"
#include "ui/kit/dialog_frame.h"
#include "ui/kit/modal_backdrop.h"
#include "ui/kit/text_label.h"
#include "ui/router.h"
#include "ui/screens/home_screen.h"
#include "ui/screens/home_sections.h"
#include "ui/screens/ios_gate_page.h"
#include "ui/widgets/accent_icon_button.h"
#include "ui/widgets/calc_card.h"
#include "ui/widgets/combined_selection_dialog.h"
#include "ui/widgets/condition_card.h"
#include "ui/widgets/cor_bottom_nav.h"
#include "ui/widgets/cor_choice_chip.h"
#include "ui/widgets/cor_search_bar.h"
#include "ui/widgets/site_footer.h"

#include "core/content_test_support.h"
#include "kit_fixture.h"
#include "support/router_view.h"
#include "support/screenshot.h"
#include "support/window_input.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTest>
#include <QTimer>

#include <set>

namespace ui_home_screen_test {

namespace {

// What the stand-in combined assessment was opened with.
struct CombinedOpened {
    // Grows by one for each time the route builds its screen, so a test that opens it more than
    // once compares with the value from before.
    int count = 0;
    QStringList ids;
    // Empty when the assessment was opened from the picker, and the condition's id when it was
    // opened from a condition sheet.
    std::optional<QString> conditionId;
};

// Tests reach the page through home(), look up widgets with inside() and one(), and read
// m_combined to see what the combined-assessment route received. Both lookups return what is
// visible now, so a pointer from before a refill should be fetched again.
class HomeScreenTest : public KitFixture, public RouterAndView {
protected:
    void SetUp() override {
        KitFixture::SetUp();
        // The router is built over m_container, so the base fixture has to be set up before this.
        makeRouter();
    }
    void TearDown() override {
        KitFixture::TearDown();
        freeRouterAndView();
        deleteDialogs();
    }

    // Swaps the screen of one row in a copy of the app's route table and leaves the other rows as
    // they are. Called by SetUp, and again by a test that needs the flag raised before the home
    // screen exists; that test frees the first router beforehand.
    void makeRouter() {
        QList<RouteRow> table = appRouteTable();
        // The route's lambda keeps this plain pointer, so the router must be gone before the
        // fixture object is. TearDown frees it in time.
        CombinedOpened* opened = &m_combined;
        // The result is dereferenced at once, so the table has to hold this path; renaming the
        // route means changing it here too.
        findRouteRow(table, QStringLiteral("/combined-assessment"))->screen =
            [opened](StateContainer&, Router&, const RouteState& s) -> QWidget* {
            ++opened->count;
            opened->ids = route_args::calcIds(s.extra);
            opened->conditionId = route_args::conditionId(s.extra);
            return new QLabel(QStringLiteral("combined"));
        };
        makeRouterAndView(m_container, table);
    }

    // The home screen of the router's view, shown at the given width.
    HomeScreen* home(int width, int height = 900) {
        // The size is set before the view is shown, so the first layout already has the asked
        // width. Calling home() again resizes the same view and builds no new router, which is how
        // the tests move one page between its forms.
        m_view->resize(width, height);
        m_view->show();
        QCoreApplication::processEvents();
        auto* screen = qobject_cast<HomeScreen*>(currentPage());
        // An ASSERT needs a function that returns void, so this records the failure and still
        // returns null. Callers that go on to use the page assert on it themselves.
        EXPECT_NE(screen, nullptr);
        settleLayout();
        return screen;
    }

    // Processing events alone leaves objects waiting for deleteLater, so those deletions are sent
    // explicitly; otherwise findChild could still return a widget that has been replaced. The
    // rounds repeat because handling one event, or deleting a widget, can post further layout
    // events.
    static void settleLayout() {
        for (int i = 0; i < 3; ++i) {
            QCoreApplication::processEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }

    // Searches below the page's content widget and keeps what would be visible if the page itself
    // were shown. Widgets hidden in the current form are therefore left out. Without a name,
    // children of the type match whatever they are called; without content the list is empty.
    template <class T> static QList<T*> inside(HomeScreen* screen, const char* name = nullptr) {
        QList<T*> found;
        QWidget* content = screen->content();
        if (!content) {
            return found;
        }
        for (T* widget : content->findChildren<T*>(name ? QString::fromLatin1(name) : QString())) {
            if (widget->isVisibleTo(screen)) {
                found.append(widget);
            }
        }
        return found;
    }
    // Null means that nothing of this type and name is visible, not that no such widget exists.
    // Tests use it for both presence and absence.
    template <class T> static T* one(HomeScreen* screen, const char* name = nullptr) {
        const QList<T*> found = inside<T>(screen, name);
        return found.isEmpty() ? nullptr : found.first();
    }

    // The names the calculator tiles of a grid show, in layout order.
    static QStringList tileNames(QWidget* grid) {
        // Direct children only, so cards nested deeper in the grid do not count. The list comes in
        // child order, which need not be the order on screen, hence the sort.
        QList<CalcCard*> cards =
            grid->findChildren<CalcCard*>(QString(), Qt::FindDirectChildrenOnly);
        // Top to bottom, then left to right: cards at (0,124), (208,0) and (0,0) come out as
        // (0,0), (208,0), (0,124). The positions mean something only after the layout has settled.
        std::sort(cards.begin(), cards.end(), [](CalcCard* a, CalcCard* b) {
            return a->y() != b->y() ? a->y() < b->y() : a->x() < b->x();
        });
        QStringList names;
        for (CalcCard* card : cards) {
            names.append(card->shownName());
        }
        return names;
    }
    // Builds the expected side for tileNames: the same short names, in the order of the ids.
    // Comparing the two lists checks the content and the order of a grid at once.
    static QStringList namesOf(const QStringList& ids, const QString& lang) {
        QStringList names;
        for (const QString& id : ids) {
            names.append(i18n::plainText(i18n::calcShort(id, lang)));
        }
        return names;
    }

    // Returns the first visible dialog with this object name, or null. Hidden ones are passed
    // over, so a dialog that has been answered but not yet deleted is not found.
    static QDialog* openDialog(const char* name) {
        for (QWidget* widget : windowsAndDialogs()) {
            auto* dialog = qobject_cast<QDialog*>(widget);
            if (dialog && dialog->isVisible() && dialog->objectName() == QLatin1String(name)) {
                return dialog;
            }
        }
        return nullptr;
    }
    // Counted rather than just found, because two home screens can react to the same flag and the
    // tests must tell one dialog from two.
    static int openDialogs(const char* name) {
        int count = 0;
        for (QWidget* widget : windowsAndDialogs()) {
            auto* dialog = qobject_cast<QDialog*>(widget);
            if (dialog && dialog->isVisible() && dialog->objectName() == QLatin1String(name)) {
                ++count;
            }
        }
        return count;
    }

    // The star is an area inside the card and not a widget of its own, so the click goes to the
    // card at the centre of that area. The card must not be null.
    void clickStar(CalcCard* card) {
        QTest::mouseClick(card, Qt::LeftButton, {}, card->starRect().center());
    }

    CombinedOpened m_combined;
};

} // namespace

TEST_F(HomeScreenTest, FormsFollowTheWindowWidth) {
    setLang(QStringLiteral("en"));
    struct Row {
        int width;
        HomeScreen::Form form;
        bool bottomNav;
        bool sectionRow;
        bool brandTitle;
        int barHeight;
        int tileMax;
        int tileHeight;
        int conditionHeight;
    };
    // The widths stand on both sides of the two limits: 799 is narrow and 800 wide, 1099 is wide
    // and 1100 large. The last two jump from large straight to narrow and back, so the same page
    // also has to skip the middle form.
    const Row rows[] = {
        {799, HomeScreen::Form::narrow, true, false, false, 56, 180, 116, 52},
        {800, HomeScreen::Form::wide, false, true, false, 60, 200, 116, 64},
        {1099, HomeScreen::Form::wide, false, true, false, 60, 200, 116, 64},
        {1100, HomeScreen::Form::large, false, true, true, 60, 220, 126, 64},
        {400, HomeScreen::Form::narrow, true, false, false, 56, 180, 116, 52},
        {1400, HomeScreen::Form::large, false, true, true, 60, 220, 126, 64},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.width);
        HomeScreen* screen = home(row.width);
        ASSERT_NE(screen, nullptr);
        EXPECT_EQ(screen->form(), row.form);
        // Comparing presence with the expected flag checks both ways: a part that belongs to the
        // form must be there, and one that does not must be gone.
        EXPECT_EQ(one<CorBottomNav>(screen) != nullptr, row.bottomNav);
        EXPECT_EQ(one<SectionNavRow>(screen) != nullptr, row.sectionRow);
        EXPECT_EQ(one<QWidget>(screen, "homeBrandTitle") != nullptr, row.brandTitle);
        // The narrow bar and the wide bar are different widgets with different names, so the name
        // follows the form. Asking for the wrong one would give null.
        QWidget* bar = one<QWidget>(screen, row.bottomNav ? "homeNarrowAppBar" : "homeWideAppBar");
        ASSERT_NE(bar, nullptr);
        EXPECT_EQ(bar->height(), row.barHeight);
        EXPECT_EQ(one<QWidget>(screen, "homeStackedTitle") != nullptr, row.bottomNav);
        EXPECT_EQ(one<CorSearchBar>(screen) != nullptr, !row.bottomNav);

        for (const char* gridName : {"featuredGrid", "allToolsGrid"}) {
            SCOPED_TRACE(gridName);
            QWidget* grid = one<QWidget>(screen, gridName);
            ASSERT_NE(grid, nullptr);
            const QList<CalcCard*> cards =
                grid->findChildren<CalcCard*>(QString(), Qt::FindDirectChildrenOnly);
            ASSERT_FALSE(cards.isEmpty());
            // Tiles of one column share their left edge, so the number of distinct x values is the
            // number of columns.
            std::set<int> columns;
            for (CalcCard* card : cards) {
                EXPECT_EQ(card->height(), row.tileHeight);
                EXPECT_LE(card->width(), row.tileMax);
                columns.insert(card->x());
            }
            // One column fewer would make the tiles wider than the maximum.
            const int inner = grid->width() - 32;
            const int n = int(columns.size());
            // With n - 1 columns there are n - 2 gaps of 8. For an inner width of 768 and a
            // maximum of 200, four columns give tiles of 186, while three would give (768 - 16) /
            // 3, about 250.7, which is too wide, so four is the fewest allowed. A single column
            // divides by 0.0 and passes as infinity.
            EXPECT_GT(double(inner - 8 * (n - 2)) / (n - 1), row.tileMax);
            // 8 pixels between neighbours.
            auto it = columns.begin();
            // The set is sorted, so the first two values are the left edges of neighbouring
            // columns. With a single column there is no second value and the gap is not checked.
            const int first = *it++;
            if (it != columns.end()) {
                // Widths are whole pixels while a row may not divide evenly, so one pixel of
                // difference is allowed.
                EXPECT_NEAR(*it - first - cards.first()->width(), 8, 1);
            }
        }
        for (ConditionCard* card : inside<ConditionCard>(screen)) {
            EXPECT_EQ(card->height(), row.conditionHeight);
            EXPECT_LE(card->width(), HomeScreen::conditionTileMaxWidth);
        }

        // The sections stand in a centred column of at most 1200; the footer spans the width.
        QWidget* sections = one<QWidget>(screen, "homeSections");
        ASSERT_NE(sections, nullptr);
        // Measured on the viewport and not on the window, since a vertical scroll bar can take
        // part of the width.
        const int body = one<QScrollArea>(screen, "homeScroll")->viewport()->width();
        // A body of 1400 leaves 100 on each side of the column. At 1200 or less the column starts
        // at the left edge.
        const int side = body > 1200 ? (body - 1200) / 2 : 0;
        EXPECT_EQ(sections->mapTo(screen, QPoint(0, 0)).x(), side);
        EXPECT_EQ(one<SiteFooter>(screen)->width(), body);
    }
}

TEST_F(HomeScreenTest, FeaturedGridAlwaysHoldsTheTwelveInOrder) {
    setLang(QStringLiteral("en"));
    HomeScreen* screen = home(900);
    QWidget* featured = one<QWidget>(screen, "featuredGrid");
    ASSERT_NE(featured, nullptr);
    // Counts layout items, so an id that failed to get a tile shows up here even though the list
    // of expected names below would skip it.
    EXPECT_EQ(featured->layout()->count(), 12);
    QStringList expected;
    for (const QString& id : HomeScreen::featuredIds()) {
        // Names are expected only for ids the registry defines, in the order of featuredIds.
        if (all_calculators::findDefinedCalculatorById(id)) {
            expected.append(i18n::plainText(i18n::calcShort(id, "en")));
        }
    }
    EXPECT_EQ(tileNames(featured), expected);
    // The category filter belongs to the grid of all tools; the featured grid has to come through
    // it unchanged. It is looked up again afterwards in case the page was refilled.
    screen->selectCategory(QStringLiteral("psychiatry"));
    settleLayout();
    EXPECT_EQ(tileNames(one<QWidget>(screen, "featuredGrid")), expected);
    const auto* badge = one<QWidget>(screen, "featuredBadge");
    ASSERT_NE(badge, nullptr);
    EXPECT_EQ(badge->accessibleName(), QStringLiteral("Top 12"));
}

TEST_F(HomeScreenTest, CategoryChipsFilterTheAllToolsGridInRegistryOrder) {
    setLang(QStringLiteral("en"));
    HomeScreen* screen = home(1300);
    const QStringList chipTexts{"All",
                                "Tools",
                                "General",
                                "Cardiology",
                                "Pulmonary",
                                "Neurology",
                                "Nephrology",
                                "Fluid & Electrolytes",
                                "Gastro & Liver",
                                "ICU & Emergency",
                                "Endocrinology",
                                "Psychiatry",
                                "Obstetrics & Gyn",
                                "Pharmacology",
                                "Emergency / Trauma",
                                "Algorithms",
                                "Reference & Lab"};
    // The ids and the texts above are matched by position, so the count is asserted before the
    // loop indexes both lists. A new category needs its text at the same place.
    ASSERT_EQ(HomeScreen::categoryIds().size(), 17);
    for (int i = 0; i < 17; ++i) {
        CorChoiceChip* chip = screen->categoryChip(HomeScreen::categoryIds().at(i));
        ASSERT_NE(chip, nullptr);
        EXPECT_EQ(chip->label(), chipTexts.at(i));
        // Index 0 is the chip for everything, the one selected on a fresh page.
        EXPECT_EQ(chip->isSelected(), i == 0);
    }

    QStringList registry;
    QStringList cardiology;
    // The expected lists are taken from the registry itself, in its order, so adding a calculator
    // does not break the test.
    for (const CalculatorPtr& calculator : allCalculators()) {
        registry.append(calculator->id);
        if (calculator->category == QLatin1String("cardiology")) {
            cardiology.append(calculator->id);
        }
    }
    // A list of one or no entries would match in whatever order, so the comparison below needs
    // several cardiology calculators to mean something.
    ASSERT_GT(cardiology.size(), 3);
    EXPECT_EQ(screen->allToolsIds(), registry);

    QTest::mouseClick(screen->categoryChip(QStringLiteral("cardiology")), Qt::LeftButton);
    settleLayout();
    EXPECT_EQ(screen->selectedCategory(), QStringLiteral("cardiology"));
    EXPECT_TRUE(screen->categoryChip(QStringLiteral("cardiology"))->isSelected());
    EXPECT_FALSE(screen->categoryChip(QStringLiteral("all"))->isSelected());
    EXPECT_EQ(screen->allToolsIds(), cardiology);
    // allToolsIds tells what the page means to show and tileNames what the tiles really show and
    // where; both have to agree with the registry.
    EXPECT_EQ(tileNames(one<QWidget>(screen, "allToolsGrid")), namesOf(cardiology, "en"));

    // Tapping the selected chip keeps it selected.
    QTest::mouseClick(screen->categoryChip(QStringLiteral("cardiology")), Qt::LeftButton);
    EXPECT_EQ(screen->selectedCategory(), QStringLiteral("cardiology"));

    // The selection survives a change of form and of language; the names follow the language.
    home(700);
    // The test goes on with the first page pointer, so the page has to stay the same object across
    // the resize and the language change. The grid and the chips are looked up afresh instead.
    setLang(QStringLiteral("de"));
    settleLayout();
    EXPECT_EQ(tileNames(one<QWidget>(screen, "allToolsGrid")), namesOf(cardiology, "de"));

    QTest::mouseClick(screen->categoryChip(QStringLiteral("all")), Qt::LeftButton);
    settleLayout();
    EXPECT_EQ(screen->allToolsIds(), registry);
    EXPECT_EQ(tileNames(one<QWidget>(screen, "allToolsGrid")), namesOf(registry, "de"));
    // This label must stay away as long as the chosen category has tiles.
    EXPECT_EQ(one<QLabel>(screen, "allToolsNoResults"), nullptr);
}

TEST_F(HomeScreenTest, CalculatorTilesOpenTheirCalculator) {
    HomeScreen* screen = home(900);
    QWidget* grid = one<QWidget>(screen, "allToolsGrid");
    CalcCard* first = grid->findChildren<CalcCard*>(QString(), Qt::FindDirectChildrenOnly).first();
    // The point lies in the lower left part of the tile. A click that lands on the star would mark
    // a favourite and open nothing.
    QTest::mouseClick(first, Qt::LeftButton, {}, QPoint(first->width() / 3, first->height() - 20));
    EXPECT_EQ(m_router->currentLocation(), QStringLiteral("/calc/") + allCalculators().first()->id);
    // A depth of 2 means that the calculator was put on top of home, so going back leads home
    // again.
    EXPECT_EQ(m_router->depth(), 2);
}

TEST_F(HomeScreenTest, FavouritesFollowTheTilesAndSurviveARestart) {
    setLang(QStringLiteral("en"));
    auto& favorites = m_container.get(favoritesProvider);
    // Favourites load asynchronously. After this wait a missing section means that there are none,
    // not that they are still being read.
    settle(favorites);
    HomeScreen* screen = home(900);
    EXPECT_EQ(one<FavoritesSection>(screen), nullptr); // nothing at all without favourites

    // Finds a card by its shown name, since the test knows the id and the card shows the name. It
    // searches the grid anew on each call, because starring may refill the page, and returns null
    // when no name matches.
    const auto cardOf = [&](const QString& id) -> CalcCard* {
        const QString name = i18n::plainText(i18n::calcShort(id, "en"));
        for (CalcCard* card : one<QWidget>(screen, "allToolsGrid")->findChildren<CalcCard*>()) {
            if (card->shownName() == name) {
                return card;
            }
        }
        return nullptr;
    };
    clickStar(cardOf(QStringLiteral("qtc")));
    // A toggle finishes later than the click. Waiting for it before the next star also fixes the
    // order of the two.
    ASSERT_TRUE(waitUntil([&] { return favorites.current() == QStringList{"qtc"}; }));
    clickStar(cardOf(QStringLiteral("bmi")));
    ASSERT_TRUE(waitUntil([&] { return favorites.current().size() == 2; }));
    EXPECT_EQ(m_router->depth(), 1); // a star does not open the calculator
    settleLayout();
    FavoritesSection* section = one<FavoritesSection>(screen);
    ASSERT_NE(section, nullptr);
    // The section keeps the order in which the stars were set, which is why the second star waited
    // for the first.
    EXPECT_EQ(section->shownIds(), (QStringList{"qtc", "bmi"}));
    EXPECT_EQ(tileNames(section->findChild<QWidget*>(QStringLiteral("favoritesGrid"))),
              namesOf({"qtc", "bmi"}, "en"));
    auto* header = section->findChild<SectionHeader*>();
    ASSERT_NE(header, nullptr);
    EXPECT_EQ(header->title(), QStringLiteral("My Favorites"));

    // Unstarring from inside the section itself.
    CalcCard* inSection = section->findChild<QWidget*>(QStringLiteral("favoritesGrid"))
                              ->findChildren<CalcCard*>()
                              .first();
    // This click removes "qtc", the first of the two, so "bmi" is what remains.
    clickStar(inSection);
    ASSERT_TRUE(waitUntil([&] { return favorites.current() == QStringList{"bmi"}; }));
    settleLayout();
    EXPECT_EQ(one<FavoritesSection>(screen)->shownIds(), QStringList{"bmi"});
    // The unknown id is stored with the others, but the section has no calculator to show for it
    // and leaves it out.
    waitFor(favorites.toggle(QStringLiteral("no_such_calculator")));
    settleLayout();
    EXPECT_EQ(one<FavoritesSection>(screen)->shownIds(), QStringList{"bmi"});

    // A new container over the same preference file shows the same favourites.
    freeRouterAndView();
    {
        // Declared before the router and the view, so it is destroyed after them, as they are
        // built over it.
        StateContainer restarted;
        const QString path = m_dir.filePath(QStringLiteral("prefs.ini"));
        // The override comes before the first read of the preferences, so this container opens the
        // same file from the start. The path is copied into both lambdas, because the local
        // variable dies before the container does.
        restarted.overrideProvider(sharedPreferencesProvider, [path](StateContainer&) {
            return std::make_unique<PreferenceStoreHolder>(
                [path](StateContainer&) { return openPreferenceStore(path); });
        });
        auto router = makeAppRouter(restarted);
        std::unique_ptr<QWidget> view(router->view());
        view->resize(900, 900);
        view->show();
        // The view is the stack of pages the router fills, so its current widget is the page on
        // top. RouterAndView's helpers serve the first router, which is already freed here.
        auto* again =
            qobject_cast<HomeScreen*>(static_cast<QStackedWidget*>(view.get())->currentWidget());
        ASSERT_NE(again, nullptr);
        auto& loaded = restarted.get(favoritesProvider);
        // Reading the provider starts the load from the file; the section cannot be judged until
        // it has ended.
        ASSERT_TRUE(waitUntil([&] { return !loaded.state().loading; }));
        settleLayout();
        FavoritesSection* after = one<FavoritesSection>(again);
        ASSERT_NE(after, nullptr);
        EXPECT_EQ(after->shownIds(), QStringList{"bmi"});

        // Only unknown ids left: no section, no header.
        waitFor(loaded.toggle(QStringLiteral("bmi")));
        settleLayout();
        EXPECT_EQ(one<FavoritesSection>(again), nullptr);
        // The unknown id stays in the stored list even though nothing of it is shown.
        EXPECT_EQ(loaded.current(), QStringList{"no_such_calculator"});
    }
}

TEST_F(HomeScreenTest, ConditionSheetStartsTheCombinedAssessmentInTickOrder) {
    setLang(QStringLiteral("en"));
    for (const int width : {1000, 500}) {
        SCOPED_TRACE(width);
        // The first pass ends on the combined assessment, so the second starts by returning to a
        // stack with home alone.
        m_router->go(QStringLiteral("/"));
        HomeScreen* screen = home(width, 800);
        ConditionCard* pneumonia = nullptr;
        for (ConditionCard* card : inside<ConditionCard>(screen)) {
            if (card->shownName() == i18n::plainText(i18n::t("conditions.pneumonia", "en"))) {
                pneumonia = card;
            }
        }
        ASSERT_NE(pneumonia, nullptr);
        QTest::mouseClick(pneumonia, Qt::LeftButton);
        // The sheet lives inside the view instead of in a window of its own, so it is found among
        // the view's children.
        auto* sheet = m_view->findChild<ConditionSheet*>();
        ASSERT_NE(sheet, nullptr);
        DialogFrame* panel = DialogFrame::shownOver(m_view.get());
        ASSERT_NE(panel, nullptr);
        EXPECT_TRUE(panel->isAncestorOf(sheet));
        EXPECT_EQ(sheet->isDialogForm(), width >= 800);
        if (width >= 800) {
            EXPECT_EQ(panel->placement(), DialogFrame::Placement::centered);
            EXPECT_EQ(panel->width(), 480);
            ASSERT_NE(sheet->closeButton(), nullptr);
            EXPECT_EQ(sheet->closeButton()->toolTip(), QStringLiteral("Close"));
        } else {
            EXPECT_EQ(panel->placement(), DialogFrame::Placement::bottomSheet);
            // Six tenths of the 800 high view, which is 480.
            EXPECT_EQ(panel->height(), qRound(800 * 0.6));
            EXPECT_EQ(sheet->closeButton(), nullptr);
        }
        EXPECT_EQ(sheet->calculatorIds(), (QStringList{"curb65", "psi", "qsofa", "sofa"}));
        // Flowcharts the catalog does not hold get no row (a row would open nothing).
        EXPECT_TRUE(sheet->flowchartTitles().isEmpty());
        EXPECT_EQ(sheet->evaluateButton()->text(), QStringLiteral("Combined Assessment (0)"));
        EXPECT_FALSE(sheet->evaluateButton()->isEnabled());

        // The ticked list goes [psi], [psi, curb65], [curb65], and after the last click further
        // down [curb65, psi]. Clearing a box removes its id from the list, and ticking it again
        // puts it at the end, not back in its old place.
        sheet->checkBox("psi")->click();
        sheet->checkBox("curb65")->click();
        sheet->checkBox("psi")->click();
        EXPECT_EQ(sheet->evaluateButton()->text(), QStringLiteral("Combined Assessment (1)"));
        sheet->checkBox("psi")->click();
        EXPECT_EQ(sheet->tickedIds(), (QStringList{"curb65", "psi"}));
        EXPECT_EQ(sheet->evaluateButton()->text(), QStringLiteral("Combined Assessment (2)"));
        ASSERT_TRUE(sheet->evaluateButton()->isEnabled());

        // The recorder lives as long as the fixture, so the second width starts at 1 and the check
        // has to be relative.
        const int before = m_combined.count;
        sheet->evaluateButton()->click();
        EXPECT_EQ(m_combined.count, before + 1);
        // The route receives the ids in the order of the last ticks, along with the condition the
        // sheet was opened for.
        EXPECT_EQ(m_combined.ids, (QStringList{"curb65", "psi"}));
        EXPECT_EQ(m_combined.conditionId, std::optional<QString>(QStringLiteral("pneumonia")));
        EXPECT_EQ(m_router->currentLocation(), QStringLiteral("/combined-assessment"));
        EXPECT_EQ(m_router->depth(), 2);
        settleLayout();
        EXPECT_EQ(m_view->findChild<ConditionSheet*>(), nullptr);
    }
}

TEST_F(HomeScreenTest, ConditionSheetClosesOnOutsideClickAndOpensFlowcharts) {
    setLang(QStringLiteral("en"));
    HomeScreen* screen = home(1000, 800);
    const QList<ConditionCard*> cards = inside<ConditionCard>(screen);
    // One card for each condition, so nothing is missing or shown twice. It also guarantees that
    // first() below has a card, as long as the table has conditions.
    ASSERT_EQ(cards.size(), conditions::clinicalConditions().size());
    QTest::mouseClick(cards.first(), Qt::LeftButton);
    ASSERT_NE(m_view->findChild<ConditionSheet*>(), nullptr);
    ASSERT_NE(DialogFrame::shownOver(m_view.get()), nullptr);
    // The click goes through the window, so it reaches whatever lies on top at that point. The
    // panel is 480 wide and centred in 1000, from x = 260 on, so (5, 5) is well outside it.
    clickThroughWindow(m_view.get(), QPoint(5, 5));
    settleLayout();
    EXPECT_EQ(m_view->findChild<ConditionSheet*>(), nullptr);
    EXPECT_EQ(m_router->depth(), 1);

    // Escape closes it too.
    QTest::mouseClick(cards.first(), Qt::LeftButton);
    ASSERT_NE(m_view->findChild<ConditionSheet*>(), nullptr);
    // The key is sent to the widget that holds the focus, as a real key press would be. This
    // relies on the opened sheet having taken the focus.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    settleLayout();
    EXPECT_EQ(m_view->findChild<ConditionSheet*>(), nullptr);

    // A calculator the registry lacks is left out; the other ones stay.
    ClinicalCondition made = conditions::clinicalConditions().first();
    // A copy of the first condition is changed, so the shared table stays as it is for the rest of
    // the program.
    made.calcIds = QStringList{"no_such_calculator", "sofa"};
    made.flowchartIds.clear();
    // Built directly rather than through a click, because no card on the page stands for this
    // made-up condition. The last argument is the callback for closing, which has nothing to do
    // here.
    ConditionSheet sheet(m_container, *m_router, made, "en", true, [] {});
    EXPECT_EQ(sheet.calculatorIds(), QStringList{"sofa"});
    EXPECT_TRUE(sheet.flowchartTitles().isEmpty());
    // An empty section must also lose its heading, so the labels are searched for it and not just
    // the rows counted.
    bool labelShown = false;
    for (QLabel* label : sheet.findChildren<QLabel*>()) {
        labelShown = labelShown || label->text() == QStringLiteral("Related Flowcharts");
    }
    EXPECT_FALSE(labelShown);

    // Without content the condition's flowcharts are not in the catalog: no row for them (a
    // row that opens a flowchart: ConditionSheetFlowchartsTest).
    QTest::mouseClick(cards.first(), Qt::LeftButton);
    ASSERT_NE(m_view->findChild<ConditionSheet*>(), nullptr);
    EXPECT_EQ(m_view->findChild<ConditionSheet*>()->flowchartRow(0), nullptr);
}

TEST_F(HomeScreenTest, CombinedAssessmentButtonOpensThePickerAndPassesItsIds) {
    setLang(QStringLiteral("en"));
    HomeScreen* screen = home(1000);
    auto* button = one<QAbstractButton>(screen, "combinedAssessmentButton");
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->text(), QStringLiteral("Combined Assessment"));

    button->click();
    auto* dialog = m_view->findChild<CombinedSelectionDialog*>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->selectedIds().isEmpty());
    // Rejecting the picker must not open a route; the depth of 1 below shows that home is still
    // alone.
    dialog->reject();
    settleLayout();
    EXPECT_EQ(m_router->depth(), 1);

    // Looked up again for each round, since the page may have been refilled while the picker was
    // up.
    button = one<QAbstractButton>(screen, "combinedAssessmentButton");
    button->click();
    dialog = m_view->findChild<CombinedSelectionDialog*>();
    ASSERT_NE(dialog, nullptr);
    dialog->accept(); // nothing ticked
    settleLayout();
    EXPECT_EQ(m_router->depth(), 1);

    one<QAbstractButton>(screen, "combinedAssessmentButton")->click();
    dialog = m_view->findChild<CombinedSelectionDialog*>();
    ASSERT_NE(dialog, nullptr);
    // Ticked in an order of the test's own choosing, so the check on the recorded ids shows that
    // the picker passes them in tick order.
    dialog->setTicked(QStringLiteral("sofa"), true);
    dialog->setTicked(QStringLiteral("bmi"), true);
    dialog->accept();
    EXPECT_EQ(m_router->currentLocation(), QStringLiteral("/combined-assessment"));
    EXPECT_EQ(m_combined.ids, (QStringList{"sofa", "bmi"}));
    // The picker knows no condition, which is how the assessment can tell this way in from the
    // sheet's.
    EXPECT_EQ(m_combined.conditionId, std::nullopt);
}

TEST_F(HomeScreenTest, AppBarActionsOpenTheirRoutes) {
    setLang(QStringLiteral("en"));
    struct Row {
        int width;
        const char* widget;
        const char* location;
    };
    // Search is reached through a bar at 1000 and through a button at 500, so both widgets are
    // tried for the same route. Each row gives the width at which its widget is visible.
    const Row rows[] = {
        {1000, "corSearchBar", "/search"},         {500, "homeSearchButton", "/search"},
        {1000, "referencesButton", "/references"}, {500, "referencesButton", "/references"},
        {1000, "settingsButton", "/settings"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.widget) + " " + std::to_string(row.width));
        // Every row starts from home alone, so the depth of 2 below is the effect of this one
        // click.
        m_router->go(QStringLiteral("/"));
        HomeScreen* screen = home(row.width);
        QWidget* target = one<QWidget>(screen, row.widget);
        ASSERT_NE(target, nullptr);
        QTest::mouseClick(target, Qt::LeftButton, {},
                          QPoint(target->width() / 2, target->height() / 2));
        EXPECT_EQ(m_router->currentLocation(), QString::fromLatin1(row.location));
        EXPECT_EQ(m_router->depth(), 2);
    }
    m_router->go(QStringLiteral("/"));
    HomeScreen* screen = home(1200);
    auto* references = one<AccentIconButton>(screen, "referencesButton");
    EXPECT_EQ(references->toolTip(), i18n::t("ui.references", "en"));
    EXPECT_EQ(references->badgeIcon(), QStringLiteral("verified"));
    EXPECT_EQ(one<CorSearchBar>(screen)->placeholderText(),
              QStringLiteral("Search calculators..."));

    auto* theme = one<AccentIconButton>(screen, "themeToggle");
    // The text names the theme a click would switch to, not the one in use: "Dark mode" while the
    // theme is light.
    EXPECT_EQ(theme->toolTip(), QStringLiteral("Dark mode"));
    theme->click();
    auto& mode = m_container.get(themeProvider);
    // The provider changes after the click has returned, and the button gets its new text later
    // still, so it is fetched again once the page has settled.
    ASSERT_TRUE(waitUntil([&] { return mode.current() == ThemeMode::dark; }));
    settleLayout();
    EXPECT_EQ(one<AccentIconButton>(screen, "themeToggle")->toolTip(),
              QStringLiteral("Light mode"));
}

TEST_F(HomeScreenTest, SectionRowFollowsTheMarketSwitchAndReplacesTheLocation) {
    setLang(QStringLiteral("en"));
    // Set explicitly, so the first check does not depend on the switch's initial value. Turning it
    // on later has to insert the new link in second place and leave the others in order.
    setMarket(false);
    HomeScreen* screen = home(1000);
    SectionNavRow* row = one<SectionNavRow>(screen);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->paths(), (QStringList{"/drugs", "/flowcharts", "/assistants"}));
    setMarket(true);
    // The screen fills itself again with the new row.
    settleLayout();
    row = one<SectionNavRow>(screen);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->paths(),
              (QStringList{"/drugs", "/market-products", "/flowcharts", "/assistants"}));
    ASSERT_EQ(row->buttons().size(), 4);
    EXPECT_EQ(row->buttons().at(1)->label(), i18n::t("ui.marketProducts", "en"));
    EXPECT_EQ(row->buttons().at(1)->accent(), QColor::fromRgba(0xFF805AD5));
    EXPECT_EQ(row->buttons().at(0)->toolTip(), i18n::t("ui.drugs", "en"));
    settleLayout();
    const QList<SectionNavButton*> buttons = row->buttons();
    // The links share the row evenly. First and last are compared with one pixel to spare, for
    // widths that do not divide by four.
    EXPECT_NEAR(buttons.at(0)->width(), buttons.at(3)->width(), 1);
    row->buttons().at(2)->click();
    EXPECT_EQ(m_router->currentLocation(), QStringLiteral("/flowcharts"));
    // Still 1: a section link replaces the location, while the app bar's buttons put their screen
    // on top.
    EXPECT_EQ(m_router->depth(), 1);
}

// The AI assistant's entry: under the section links on the wide forms, first on the narrow one,
// in the links' look with its title and subtitle; a click through the window, Space and Enter
// each open "/ai" on top of home.
TEST_F(HomeScreenTest, AssistantEntryOpensTheTriageScreenByPointerAndKeyboard) {
    struct Row {
        const char* lang;
        int width;
        const char* title;
        const char* subtitle;
    };
    // The first two rows differ only in width, so one text is checked in both layouts; the other
    // two bring in the remaining languages.
    const Row rows[] = {
        {"en", 1200, "AI Assistant", "Describe it, find the algorithm"},
        {"en", 420, "AI Assistant", "Describe it, find the algorithm"},
        {"tr", 900, "Yapay Zekâ Asistanı", "Tanımlayın, algoritmayı bulun"},
        {"de", 420, "KI-Assistent", "Beschreiben und den Algorithmus finden"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.lang) + " " + std::to_string(row.width));
        setLang(QString::fromLatin1(row.lang));
        m_router->go(QStringLiteral("/"));
        HomeScreen* screen = home(row.width);
        auto* entry = one<SectionNavButton>(screen, "assistantEntry");
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry->label(), QString::fromUtf8(row.title));
        EXPECT_EQ(entry->subtitle(), QString::fromUtf8(row.subtitle));
        EXPECT_EQ(entry->accessibleName(), QString::fromUtf8(row.title));
        EXPECT_EQ(entry->accessibleDescription(), QString::fromUtf8(row.subtitle));
        EXPECT_EQ(entry->accent(), QColor::fromRgba(0xFF2B6CB0));
        // Placed like the links: 16 from the edges; under them on the wide forms, first on the
        // narrow one.
        QWidget* sections = entry->parentWidget()->parentWidget();
        // The entry sits inside a wrapper, so its position is mapped into the column of sections
        // before it is measured.
        const QRect box(entry->mapTo(sections, QPoint(0, 0)), entry->size());
        // The widget itself starts 14 from the edge; the 2 added here brings the value to the 16
        // that is checked.
        EXPECT_NEAR(box.left() + 2, 16, 1);
        // QRect::right() is the last pixel inside, hence the extra 1. With a column of 420 and a
        // box 392 wide from x = 14, right() is 405, the gap is 420 - 405 - 1 = 14, and 2 more make
        // 16.
        EXPECT_NEAR(sections->width() - box.right() - 1 + 2, 16, 1);
        SectionNavRow* links = one<SectionNavRow>(screen);
        if (row.width >= 800) {
            ASSERT_NE(links, nullptr);
            EXPECT_GT(box.top(), links->geometry().bottom() - 1);
            EXPECT_EQ(entry->height(), links->buttons().first()->height());
        } else {
            EXPECT_EQ(links, nullptr);
            // The wrapper starts at the very top of the column, so nothing stands above the entry
            // in the narrow form.
            EXPECT_EQ(entry->parentWidget()->y(), 0);
        }
    }
    setLang(QStringLiteral("en"));
    for (const int width : {1200, 420}) {
        for (const char* how : {"click", "space", "enter"}) {
            SCOPED_TRACE(std::string(how) + " " + std::to_string(width));
            m_router->go(QStringLiteral("/"));
            HomeScreen* screen = home(width);
            auto* entry = one<SectionNavButton>(screen, "assistantEntry");
            ASSERT_NE(entry, nullptr);
            if (QLatin1String(how) == QLatin1String("click")) {
                // The click is sent to the native window, so Qt has to find the widget under the
                // point by itself. A click sent straight to the entry would succeed even if
                // something covered it.
                QWidget* window = m_view->window();
                const QPoint at = entry->mapTo(window, entry->rect().center());
                EXPECT_EQ(window->childAt(at), entry);
                QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {}, at);
            } else {
                // The focus is given with the reason a Tab press has, so the entry is in the state
                // a keyboard user would find it in.
                entry->setFocus(Qt::TabFocusReason);
                QTest::keyClick(entry, QLatin1String(how) == QLatin1String("space")
                                           ? Qt::Key_Space
                                           : Qt::Key_Return);
            }
            settleLayout();
            EXPECT_EQ(m_router->currentLocation(), QStringLiteral("/ai"));
            EXPECT_EQ(m_router->depth(), 2);
        }
    }
}

TEST_F(HomeScreenTest, HeaderPutsItsTrailingElementOnItsOwnLineWhenNarrowOrTheTitleWouldBeCut) {
    // Beside the title the element takes what it asks for; narrower than 380 pixels, or where
    // two lines beside it would cut the title, the element stands under it.
    struct Row {
        const char* title;
        const char* trailing;
        int width;
        bool ownLine;
    };
    // 379 and 380 stand on the two sides of the width limit. The third row is wider than the
    // limit, so there it is the long title that sends the element to its own line.
    const Row rows[] = {
        {"Clinical Conditions", "Combined Assessment", 379, true},
        {"Clinical Conditions", "Combined Assessment", 380, false},
        {"Klinische Krankheitsbilderübersichten", "Kombinierte Beurteilung", 420, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.title) + " " + std::to_string(row.width));
        // Created without a parent and not deleted by the test: the header takes it over, and its
        // geometry below is read in the header's coordinates.
        auto* trailing = new QPushButton(QString::fromUtf8(row.trailing));
        SectionHeader header(QString::fromUtf8(row.title), QStringLiteral("star"), Qt::red,
                             Qt::white, trailing);
        // The height depends on the width, because the element may move to a line of its own, so
        // it is asked for the very width that is set.
        header.resize(row.width, header.heightForWidth(row.width));
        header.show();
        QCoreApplication::processEvents();
        EXPECT_EQ(header.trailingOnOwnLine(), row.ownLine);
        // The last pixel inside a margin of 16: at a width of 380 that is 363.
        EXPECT_EQ(trailing->geometry().right(), row.width - 16 - 1); // right-aligned
        if (row.ownLine) {
            // Under the title the element begins at 56 or lower; beside it, it begins above 48.
            EXPECT_GE(trailing->y(), 20 + 28 + 8);
        } else {
            EXPECT_LT(trailing->y(), 20 + 28);
        }
        // If the title were cut, its lines put together would no longer give the full text.
        EXPECT_EQ(header.titleLines().join(u' '), QString::fromUtf8(row.title))
            << "the title is cut";
    }
}

TEST_F(HomeScreenTest, NewContentDialogShowsOnceAndItsAnswersClearTheFlag) {
    setLang(QStringLiteral("en"));
    auto& catalog = m_container.get(contentCatalogProvider);
    settle(catalog);
    // Catalogs are compared by pointer in this test: a reload counts as done when the holder hands
    // out another object, whatever its content.
    const ContentCatalogPtr firstCatalog = *catalog.value();
    HomeScreen* screen = home(1000);
    ASSERT_NE(screen, nullptr);
    // A second home screen, as a route guard shows one.
    HomeScreen second(m_container, *m_router);
    second.resize(600, 600);
    second.show();
    QCoreApplication::processEvents();
    EXPECT_EQ(openDialogs("newContentDialog"), 0);

    auto& flag = m_container.get(newContentAvailableProvider);
    // The spy starts after the first load has ended, so it counts nothing but the changes made
    // from here on.
    QSignalSpy catalogChanges(&catalog, &StateHolderBase::changed);
    flag.set(true);
    ASSERT_TRUE(waitUntil([] { return openDialogs("newContentDialog") > 0; }));
    // The other screen's turn to show it has come too.
    ASSERT_TRUE(waitForPostedEvents());
    // Both home screens watch the same flag, yet one dialog has to be enough for them.
    EXPECT_EQ(openDialogs("newContentDialog"), 1);
    flag.set(true); // raised again while up: still one
    ASSERT_TRUE(waitForPostedEvents());
    EXPECT_EQ(openDialogs("newContentDialog"), 1);

    QDialog* dialog = openDialog("newContentDialog");
    EXPECT_EQ(dialog->findChild<TextLabel*>(QStringLiteral("newContentTitle"))->text(),
              i18n::t("newContent.title", "en"));
    // The close request leaves it open.
    dialog->close();
    // The dialog ignores the request, so the flag cannot stay raised with nothing on the screen to
    // answer it.
    QCoreApplication::processEvents();
    EXPECT_TRUE(dialog->isVisible());

    auto* later = dialog->findChild<QAbstractButton*>(QStringLiteral("newContentLater"));
    EXPECT_EQ(later->text(), QStringLiteral("Later"));
    later->click();
    settleLayout();
    // "Later" lowers the flag and leaves the catalog alone: no change was signalled and the
    // pointer is the same.
    EXPECT_FALSE(flag.value());
    EXPECT_EQ(openDialogs("newContentDialog"), 0);
    EXPECT_EQ(catalogChanges.count(), 0);
    EXPECT_EQ(*catalog.value(), firstCatalog);

    // The earlier "Later" is not remembered. Raising the flag again has to bring the dialog back.
    flag.set(true);
    ASSERT_TRUE(waitUntil([] { return openDialogs("newContentDialog") > 0; }));
    ASSERT_TRUE(waitForPostedEvents());
    EXPECT_EQ(openDialogs("newContentDialog"), 1);
    auto* update = openDialog("newContentDialog")
                       ->findChild<QAbstractButton*>(QStringLiteral("newContentUpdateNow"));
    EXPECT_EQ(update->text(), QStringLiteral("Update Now"));
    update->click();
    // Checked right after the click, without a wait: the flag falls at once, while the reload is
    // still to come.
    EXPECT_FALSE(flag.value());
    // During the reload the holder still gives out the previous catalog, so a value alone proves
    // nothing. Both conditions are needed: the load has ended and the object is another one.
    ASSERT_TRUE(
        waitUntil([&] { return !catalog.state().loading && *catalog.value() != firstCatalog; }));
    EXPECT_GE(catalogChanges.count(), 2); // loading with the previous catalog, then the new one
    settleLayout();
    EXPECT_EQ(openDialogs("newContentDialog"), 0);
    EXPECT_FALSE(flag.value());
}

// The dialog refuses a close request, but never an application quit: QApplication::quit (as
// the start report and the session's end use it) asks every window to close, and the quit
// goes through with the dialog up. A quit ends the application object's event handling for
// good, so this part runs in a process of its own (the test below starts it).
TEST_F(HomeScreenTest, QuitWithTheNewContentDialogUpInAProcessOfItsOwn) {
    // An ordinary run skips this test, because the quit would end event handling for the tests
    // after it. The parent test sets the variable for the child.
    if (qEnvironmentVariableIsEmpty("CORVELL_QUIT_CHILD")) {
        GTEST_SKIP() << "runs when AnApplicationQuitClosesTheNewContentDialog starts it";
    }
    setLang(QStringLiteral("en"));
    auto& catalog = m_container.get(contentCatalogProvider);
    settle(catalog);
    HomeScreen* screen = home(1000);
    ASSERT_NE(screen, nullptr);
    m_container.get(newContentAvailableProvider).set(true);
    ASSERT_TRUE(waitUntil([] { return openDialogs("newContentDialog") > 0; }));
    // A QPointer turns null when the dialog is deleted, so the last check can be made whether the
    // quit hid the dialog or destroyed it.
    QPointer<QDialog> dialog = openDialog("newContentDialog");
    ASSERT_FALSE(dialog.isNull());

    // The quit, from inside the running event loop; a quit that is refused leaves the loop
    // running until the guard ends it with another code.
    QTimer guard;
    guard.setSingleShot(true);
    // The code differs from the 0 of a normal quit, so a refused quit fails the comparison below
    // instead of hanging.
    QObject::connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(7); });
    // Twenty seconds, well below the two minutes the parent waits, so the child reports the
    // failure itself before it would be killed.
    guard.start(20000);
    // Queued, so it runs once exec() has started the loop. A quit made before that would find no
    // loop to end.
    QTimer::singleShot(0, [] { QApplication::quit(); });
    const int code = QApplication::exec();
    guard.stop();
    EXPECT_EQ(code, 0);
    EXPECT_TRUE(dialog.isNull() || !dialog->isVisible());
}

// Uses no fixture: the parent only starts the same program again and judges its exit code and its
// output.
TEST(HomeScreenQuit, AnApplicationQuitClosesTheNewContentDialog) {
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("CORVELL_QUIT_CHILD"), QStringLiteral("1"));
    // The child runs its one test, whatever shard or filter this run has.
    for (const char* name :
         {"GTEST_TOTAL_SHARDS", "GTEST_SHARD_INDEX", "GTEST_FILTER", "GTEST_SHARD_STATUS_FILE"}) {
        environment.remove(QString::fromLatin1(name));
    }
    child.setProcessEnvironment(environment);
    // Both output streams are read as one, so a failure message below shows everything the child
    // printed.
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=HomeScreenTest."
                                "QuitWithTheNewContentDialogUpInAProcessOfItsOwn")});
    ASSERT_TRUE(child.waitForStarted(10000));
    const bool ended = child.waitForFinished(120000);
    // A child that hangs is killed and waited for, so the process object is not destroyed while
    // its process is still running.
    if (!ended) {
        child.kill();
        child.waitForFinished(5000);
    }
    const QByteArray output = child.readAll();
    ASSERT_TRUE(ended) << output.toStdString();
    EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
    // The exit code is 0 as well when the child skips its test or the filter matches none, but
    // then the summary counts 0 passed tests. If the child test is renamed, this line is what
    // catches it.
    EXPECT_TRUE(output.contains("[  PASSED  ] 1 test")) << output.toStdString();
}

// The dialog dims the window behind it while it is up. From the keyboard, Escape answers
// "Later" (the catalog stays), Enter "Update Now" (the catalog reloads), and Tab moves between
// the two answers.
TEST_F(HomeScreenTest, NewContentDialogDimsTheWindowAndAnswersFromTheKeyboard) {
    setLang(QStringLiteral("en"));
    auto& catalog = m_container.get(contentCatalogProvider);
    settle(catalog);
    // New content is offered only over content in use: Update Now is then a forced sync.
    m_container.get(contentSyncStatusProvider)
        .set(ContentSyncStatus(true, std::nullopt, std::nullopt, QStringLiteral("v1"), std::nullopt,
                               std::nullopt, std::nullopt, false));
    HomeScreen* screen = home(1000);
    ASSERT_NE(screen, nullptr);
    auto& flag = m_container.get(newContentAvailableProvider);
    // Raises the flag and waits for the dialog, then makes it the active window so that it gets
    // the keyboard focus. Returns null if the dialog does not appear, and callers assert on that.
    const auto raise = [&]() -> QDialog* {
        flag.set(true);
        if (!waitUntil([] { return openDialogs("newContentDialog") > 0; })) {
            return nullptr;
        }
        QDialog* dialog = openDialog("newContentDialog");
        dialog->activateWindow();
        (void)QTest::qWaitForWindowActive(dialog);
        return dialog;
    };
    // Sends the key to the focused widget if it lies inside the dialog, otherwise to the dialog
    // itself, so a focus elsewhere does not send the key to the page behind.
    const auto press = [](QDialog* dialog, Qt::Key key) {
        QWidget* target = QApplication::focusWidget();
        QTest::keyClick(target && dialog->isAncestorOf(target) ? target : dialog, key);
        QCoreApplication::processEvents();
    };

    struct Case {
        Qt::Key key;
        bool reloads;
    };
    // Key_Return is the main key and Key_Enter the one on the number pad. Qt reports them
    // separately, so each needs a case.
    const Case cases[] = {{Qt::Key_Escape, false}, {Qt::Key_Return, true}, {Qt::Key_Enter, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.key));
        // Taken anew for each case, since a case that reloads leaves another catalog behind.
        const ContentCatalogPtr before = *catalog.value();
        QDialog* dialog = raise();
        ASSERT_NE(dialog, nullptr);
        EXPECT_NE(ModalBackdrop::shownOver(screen->window()), nullptr);
        // "Update Now" has the focus from the start, which is why Enter answers it without a Tab.
        EXPECT_EQ(QApplication::focusWidget(),
                  dialog->findChild<QAbstractButton*>(QStringLiteral("newContentUpdateNow")));
        press(dialog, c.key);
        EXPECT_FALSE(flag.value());
        ASSERT_TRUE(waitUntil([] { return openDialogs("newContentDialog") == 0; }));
        EXPECT_EQ(ModalBackdrop::shownOver(screen->window()), nullptr);
        if (c.reloads) {
            // Both waits matter for the next case as well. If the flag were raised while this
            // refresh was still ending, the refresh would clear it again.
            ASSERT_TRUE(
                waitUntil([&] { return !catalog.state().loading && *catalog.value() != before; }));
            // The refresh ends after it has published (it clears the offer last).
            ASSERT_TRUE(waitUntil([&] { return !catalog.isUserRefreshing(); }));
        } else {
            EXPECT_FALSE(catalog.state().loading);
            EXPECT_EQ(*catalog.value(), before);
        }
    }

    // Shift+Tab goes to "Later", and Enter there answers it.
    const ContentCatalogPtr before = *catalog.value();
    // After the loop, with the last reload finished, so the comparison with the catalog taken just
    // above is not disturbed by it.
    QDialog* dialog = raise();
    ASSERT_NE(dialog, nullptr);
    // Moves back from "Update Now" to "Later". The same Enter that reloaded above must now answer
    // "Later", because it acts on the focused button.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, Qt::ShiftModifier);
    ASSERT_EQ(QApplication::focusWidget(),
              dialog->findChild<QAbstractButton*>(QStringLiteral("newContentLater")));
    press(dialog, Qt::Key_Return);
    ASSERT_TRUE(waitUntil([] { return openDialogs("newContentDialog") == 0; }));
    EXPECT_FALSE(flag.value());
    EXPECT_FALSE(catalog.state().loading);
    EXPECT_EQ(*catalog.value(), before);
}

// The dialog and the dimmed window under it, in both themes and the three languages.
TEST_F(HomeScreenTest, NewContentDialogScreenshots) {
    settle(m_container.get(contentCatalogProvider));
    auto& flag = m_container.get(newContentAvailableProvider);
    ScreenshotSeries series;
    // No list of widths: the case chooses the window's width itself, from the theme.
    series.widths = {};
    series.applyTheme = [this](bool dark) {
        setDark(dark);
    };
    series.applyLang = [this](const QString& lang) {
        setLang(lang);
    };
    series.run([&](const ScreenshotCase& shot) {
        // Dark cases get the wide page and light ones the narrow page, so both forms appear behind
        // the dialog without doubling the pictures.
        HomeScreen* screen = home(shot.dark ? 1000 : 420, 700);
        ASSERT_NE(screen, nullptr);
        // Measured before the dialog comes up, as the reference for how much the backdrop darkens
        // this very page in this theme.
        const double undimmed = meanLightness(screen->window());
        flag.set(true);
        // A failed ASSERT in here leaves the lambda, and so this one case, not the whole test
        // function.
        ASSERT_TRUE(waitUntil([] { return openDialogs("newContentDialog") > 0; }));
        QDialog* dialog = openDialog("newContentDialog");
        const QString name = QStringLiteral("new-content-%1-%2").arg(shot.lang, shot.mode());
        expectScreenshot(dialog, name, shot.dark);
        // The page behind, dimmed.
        ASSERT_NE(ModalBackdrop::shownOver(screen->window()), nullptr);
        EXPECT_FALSE(grabToPng(screen->window(), name + QStringLiteral("-behind")).isEmpty());
        // The dimmed page must lose at least a quarter of its lightness. As a ratio this works in
        // both themes: 0.8 has to fall below 0.6, and 0.2 below 0.15.
        EXPECT_LT(meanLightness(screen->window()), undimmed * 0.75);
        // Answering lowers the flag and removes the backdrop, so the next case starts from an
        // undimmed page and can raise the flag again.
        dialog->findChild<QAbstractButton*>(QStringLiteral("newContentLater"))->click();
        ASSERT_TRUE(waitUntil([] { return openDialogs("newContentDialog") == 0; }));
    });
}

TEST_F(HomeScreenTest, NewContentDialogShowsAtFirstBuildWhenTheFlagIsUp) {
    // SetUp has already built a router. It goes first, so the flag is up before a new home screen
    // is made and no change of the flag is left to trigger the dialog.
    freeRouterAndView();
    settle(m_container.get(contentCatalogProvider));
    m_container.get(newContentAvailableProvider).set(true);
    makeRouter();
    HomeScreen* screen = home(900);
    ASSERT_NE(screen, nullptr);
    ASSERT_TRUE(waitUntil([] { return openDialogs("newContentDialog") > 0; }));
    // The language is Turkish while nothing is stored.
    EXPECT_EQ(openDialog("newContentDialog")
                  ->findChild<QAbstractButton*>(QStringLiteral("newContentLater"))
                  ->text(),
              i18n::t("newContent.later", "tr"));
}

TEST_F(HomeScreenTest, PlatformGateShowsOnlyTheGatePage) {
    HomeScreen* screen = home(500);
    // The gate closes while the page is up, so the page has to swap its content in place; the same
    // pointer is used to the end of the test.
    setGate(true);
    settleLayout();
    EXPECT_NE(one<IosCalculatorUnsupportedPage>(screen), nullptr);
    EXPECT_EQ(one<CorBottomNav>(screen), nullptr);
    EXPECT_EQ(one<SectionHeader>(screen), nullptr);
    EXPECT_EQ(one<CalcCard>(screen), nullptr);
    EXPECT_EQ(one<QWidget>(screen, "homeNarrowAppBar"), nullptr);
    // A change of width makes the page choose its form again. That must not bring the bars or the
    // section row back while the gate is closed.
    home(1200);
    EXPECT_EQ(one<SectionNavRow>(screen), nullptr);
    EXPECT_EQ(one<QWidget>(screen, "homeWideAppBar"), nullptr);
    setGate(false);
    settleLayout();
    // With the gate open again the page fills itself with the form for the width it now has, 1200.
    EXPECT_EQ(one<IosCalculatorUnsupportedPage>(screen), nullptr);
    EXPECT_NE(one<SectionNavRow>(screen), nullptr);
}

TEST_F(HomeScreenTest, TurkishLabelsFitTheNarrowWindow) {
    // The language is set before the inner loop, so both widths are laid out with its texts.
    for (const QString& lang : {QStringLiteral("tr"), QStringLiteral("en"), QStringLiteral("de")}) {
        SCOPED_TRACE(lang.toStdString());
        setLang(lang);
        for (const int width : {360, 400}) {
            HomeScreen* screen = home(width);
            // The title row, the combined-assessment button and the chips stay inside the window.
            for (SectionHeader* header : inside<SectionHeader>(screen)) {
                // Two lines are the limit for a title, however narrow the window is.
                EXPECT_LE(header->titleLines().size(), 2);
                if (header->trailing()) {
                    const QRect trailing = header->trailing()->geometry();
                    // The trailing element keeps the margin of 16 on both sides, also when it
                    // stands on a line of its own.
                    EXPECT_GE(trailing.left(), 16);
                    EXPECT_LE(trailing.right(), header->width() - 16);
                    // Squeezed, the label wraps instead of being clipped.
                    EXPECT_GE(header->trailing()->height(),
                              header->trailing()->heightForWidth(header->trailing()->width()));
                }
            }
            QWidget* bar = one<QWidget>(screen, "homeNarrowAppBar");
            for (QWidget* child :
                 bar->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
                if (child->isVisible()) {
                    // Children of the bar are measured in its coordinates, and right() is the last
                    // pixel inside, so width - 1 is the furthest allowed.
                    EXPECT_LE(child->geometry().right(), width - 1);
                }
            }
            // The title gets what the buttons leave over, and it must not be squeezed to nothing.
            EXPECT_GE(one<QWidget>(screen, "homeStackedTitle")->width(), 60);
        }
    }
}

TEST_F(HomeScreenTest, Screenshots) {
    settle(m_container.get(contentCatalogProvider));
    // The whole application window over the same container, separate from the fixture's own view.
    // Widgets are therefore looked up below app, while theme and language still come from the
    // shared providers.
    CorvellApp app(m_container);
    ScreenshotSeries series;
    series.widths = {400, 900, 1300};
    series.applyTheme = [this](bool dark) {
        setDark(dark);
    };
    series.applyLang = [this](const QString& lang) {
        setLang(lang);
    };
    series.run([&](const ScreenshotCase& shot) {
        app.resize(shot.width, 1000);
        app.show();
        settleLayout();
        ASSERT_TRUE(waitForAnimations()); // past the theme cross-fade
        // Looked up for each case, so a page replaced after a change of theme or language is not
        // used through an old pointer.
        auto* screen = app.findChild<HomeScreen*>();
        ASSERT_NE(screen, nullptr);
        const QString name = QStringLiteral("home_") + shot.tag();
        expectScreenshot(&app, name, shot.dark);
        // No section title is cut.
        for (SectionHeader* header : screen->findChildren<SectionHeader*>()) {
            EXPECT_EQ(header->titleLines().join(u' '), header->title());
        }
        // Turkish is pictured further down the page at each width and the other languages just at
        // 900, which limits the number of pictures.
        if (shot.lang == QLatin1String("tr") || shot.width == 900) {
            auto* scroll = screen->content()->findChild<QScrollArea*>(QStringLiteral("homeScroll"));
            // The maximum depends on the length of the page, so the position is a share of it and
            // not a fixed number of pixels.
            scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum() / 3);
            QCoreApplication::processEvents();
            expectScreenshot(&app, name + QStringLiteral("_scrolled"), shot.dark);
            scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
            QCoreApplication::processEvents();
            expectScreenshot(&app, name + QStringLiteral("_bottom"), shot.dark);
            // The page outlives the case, so it goes back to the top for the next picture.
            scroll->verticalScrollBar()->setValue(0);
        }
    });
    // The condition sheet in both forms, then the new-content dialog, in Turkish.
    ScreenshotSeries sheets = series;
    // The copy keeps the functions that apply theme and language; only the languages and widths
    // are replaced.
    sheets.langs = {QStringLiteral("tr")};
    // One width for each form of the sheet: 400 gives the bottom sheet and 1000 the centred
    // dialog.
    sheets.widths = {400, 1000};
    sheets.run([&](const ScreenshotCase& shot) {
        app.resize(shot.width, 800);
        settleLayout();
        auto* screen = app.findChild<HomeScreen*>();
        ConditionCard* card = screen->content()->findChildren<ConditionCard*>().at(1);
        QTest::mouseClick(card, Qt::LeftButton);
        QCoreApplication::processEvents();
        auto* sheet = app.findChild<ConditionSheet*>();
        ASSERT_NE(sheet, nullptr);
        // One box is ticked, so the picture shows both states of a row.
        sheet->setTicked(sheet->calculatorIds().first(), true);
        QCoreApplication::processEvents();
        // The theme is judged on the sheet itself: around it the window lies under the dim
        // backdrop, and how much of it shows depends on how many rows the sheet has.
        const QString name = QStringLiteral("home_sheet_%1_%2").arg(shot.mode()).arg(shot.width);
        grabToPng(&app, name);
        expectScreenshot(sheet, name + QStringLiteral("_sheet"), shot.dark);
        // Closed before the next case, which would otherwise click a card under the backdrop and
        // find two sheets.
        DialogFrame::shownOver(&app)->reject();
        settleLayout();
        // The dialog is pictured at one width per theme. The return ends this case and not the
        // test.
        if (shot.width != 1000) {
            return;
        }
        m_container.get(newContentAvailableProvider).set(true);
        ASSERT_TRUE(waitUntil([] { return openDialogs("newContentDialog") > 0; }));
        QDialog* dialog = openDialog("newContentDialog");
        QCoreApplication::processEvents();
        expectScreenshot(dialog, QStringLiteral("home_new_content_%1").arg(shot.mode()), shot.dark);
        // Lowers the flag again, so the next theme can raise it and get a dialog of its own.
        dialog->findChild<QAbstractButton*>(QStringLiteral("newContentLater"))->click();
        settleLayout();
    });
}

TEST_F(HomeScreenTest, BottomSheetDragsUpToItsLimitAndClosesWhenDraggedDown) {
    HomeScreen* screen = home(500, 800);
    QTest::mouseClick(inside<ConditionCard>(screen).first(), Qt::LeftButton);
    // The cast gives null if the panel is not a bottom sheet, so the assertion also confirms the
    // form at a width of 500.
    auto* panel = qobject_cast<BottomSheet*>(DialogFrame::shownOver(m_view.get()));
    ASSERT_NE(panel, nullptr);
    ASSERT_TRUE(panel->isResizable());
    // The view is 800 high, so the panel touches its last row of pixels, 799, and starts at 480,
    // six tenths of the height.
    EXPECT_EQ(panel->geometry().bottom(), 799);
    EXPECT_EQ(panel->height(), 480);

    // A point 4 pixels below the panel's top edge. It is relative to the panel, so it stays on the
    // same part of it after the panel has grown.
    const QPoint handle(panel->width() / 2, 4);
    QTest::mousePress(panel, Qt::LeftButton, {}, handle);
    // Pulling up by 400 asks for 480 + 400 = 880, more than the view holds. The panel stops at its
    // limit of 0.85, which is 680 of 800.
    QTest::mouseMove(panel, handle - QPoint(0, 400));
    QTest::mouseRelease(panel, Qt::LeftButton, {}, handle - QPoint(0, 400));
    EXPECT_DOUBLE_EQ(panel->shownShare(), 0.85);
    EXPECT_EQ(panel->height(), 680);

    const QPoint top(panel->width() / 2, 4);
    QTest::mousePress(panel, Qt::LeftButton, {}, top);
    // From 680, a pull of 560 down leaves about 120, or 0.15 of the view. Let go that low, the
    // sheet closes instead of staying small.
    QTest::mouseMove(panel, top + QPoint(0, 560));
    QTest::mouseRelease(panel, Qt::LeftButton, {}, top + QPoint(0, 560));
    settleLayout();
    EXPECT_EQ(m_view->findChild<ConditionSheet*>(), nullptr);
    // The sheet is no route of its own, so closing it leaves the stack as it was.
    EXPECT_EQ(m_router->depth(), 1);
}

namespace {

// The catalog the holder hands out.
class FixedCatalogNotifier : public ContentCatalogNotifier {
public:
    explicit FixedCatalogNotifier(ContentCatalogPtr catalog) : m_catalog(std::move(catalog)) {}

protected:
    // Has nothing to wait for and returns the same catalog on each build, so the tests do not
    // depend on real content or on a network.
    QCoro::Task<ContentCatalogPtr> build() override {
        ContentCatalogPtr copy = m_catalog;
        co_return copy;
    }

private:
    ContentCatalogPtr m_catalog;
};

// A condition sheet over content that names some of its flowcharts.
class ConditionSheetFlowchartsTest : public KitFixture, public RouterAndView {
protected:
    // The order matters. The bundle is parsed while its translations are complete; then titles are
    // taken out of a copy for the overlay; then the provider is overridden, before its first read;
    // the router comes last, so its pages see all of this.
    void SetUp() override {
        KitFixture::SetUp();
        using content_test::Json;
        Json pneumonia = content_test::flowchart("resp_pneumonia", "respiratory");
        pneumonia["title"] = "Toplum kökenli pnömoni";
        Json fever = content_test::flowchart("inf_fever_approach", "infectious");
        // The title carries link markup on purpose: it has to be shown as "Ateşli hastaya
        // yaklaşım", with the link reduced to its label.
        fever["title"] = "[Ateşli](flowchart:inf_fever_approach) hastaya yaklaşım";
        Json acidosis = content_test::flowchart("met_dka", "metabolic");
        acidosis["title"] = "Diyabetik ketoasidoz";
        Json b =
            content_test::bundle(Json{{"flowcharts", Json::array({pneumonia, fever, acidosis})}});
        b["localizations"]["tr"]["flowcharts"]["met_dka"]["title"] = acidosis["title"];
        b["localizations"]["tr"]["flowcharts"]["inf_fever_approach"]["title"] = fever["title"];
        b["localizations"]["tr"]["flowcharts"]["resp_pneumonia"]["title"] = pneumonia["title"];
        b["localizations"]["en"]["flowcharts"]["resp_pneumonia"]["title"] =
            "Community-acquired pneumonia";
        b["localizations"]["de"]["flowcharts"]["resp_pneumonia"]["title"] =
            "Ambulant erworbene Pneumonie";
        // Named by the translations only: the catalog has no such flowchart.
        b["localizations"]["en"]["flowcharts"]["cv_pe"]["title"] = "Pulmonary embolism";
        auto catalog = std::make_shared<const ContentCatalog>(
            ContentCatalog::bundled().mergeBundle(ContentBundleParser::parseMap(b, false)));
        // The translations laid over the tables lack the fever flowchart's English and German
        // titles (a bundle must carry them, a later overlay need not): it reads in Turkish.
        Json overlay = b["localizations"];
        // Without these two entries the fever flowchart has no translated title in English and
        // German, which tests the fallback to its own title.
        for (const char* lang : {"en", "de"}) {
            overlay[lang]["flowcharts"]["inf_fever_approach"].erase("title");
        }
        // One that reads blank in English.
        overlay["en"]["flowcharts"]["met_dka"]["title"] = "  ";
        overlay["de"]["flowcharts"]["met_dka"]["title"] = "Diabetische Ketoazidose";
        i18n::setRemoteLocalizationOverlay(text_tree_json::fromJson(overlay));
        // The factory holds the shared pointer, so the catalog lives at least as long as the
        // override that hands it out.
        m_container.overrideProvider(contentCatalogProvider, [catalog](StateContainer&) {
            return std::make_unique<FixedCatalogNotifier>(catalog);
        });
        settle(m_container.get(contentCatalogProvider));
        makeRouterAndView(m_container);
        m_condition = conditions::clinicalConditions().first();
        // Three ids are in the catalog, "cv_pe" is named by the English translations alone, and
        // the last is known nowhere. Three rows are therefore expected, in this order.
        m_condition.flowchartIds = QStringList{"resp_pneumonia", "inf_fever_approach", "met_dka",
                                               "cv_pe", "no_such_flowchart"};
    }
    void TearDown() override {
        freeRouterAndView();
        // The overlay belongs to the whole process and not to the container. Left in place, it
        // would give its titles to the tests that run later.
        i18n::setRemoteLocalizationOverlay(TextNode::emptyTable());
        KitFixture::TearDown();
    }

    // A copy with the ids set above, for sheets the tests build themselves. A sheet opened from a
    // card on the home page uses the condition table instead.
    ClinicalCondition m_condition;
};

} // namespace

// The related flowcharts read as the flowchart list names them, in the language: the content's
// translation, else (none, or one that reads blank) the flowchart's own Turkish title, links
// reduced to their labels. A flowchart the catalog does not hold gets no row, also when the
// translations name it: a row would open nothing.
TEST_F(ConditionSheetFlowchartsTest, FlowchartsShowTheirTitlesInTheLanguage) {
    struct Case {
        QString lang;
        QStringList titles;
    };
    // The fever flowchart reads in Turkish everywhere, since its other titles were removed. In
    // English the ketoasidoz title is blank and falls back too, while German has a real
    // translation for it.
    const QList<Case> cases{
        {"tr", {"Toplum kökenli pnömoni", "Ateşli hastaya yaklaşım", "Diyabetik ketoasidoz"}},
        {"en", {"Community-acquired pneumonia", "Ateşli hastaya yaklaşım", "Diyabetik ketoasidoz"}},
        {"de",
         {"Ambulant erworbene Pneumonie", "Ateşli hastaya yaklaşım", "Diabetische Ketoazidose"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lang.toStdString());
        // The language is passed to the sheet directly, so the stored language plays no part here.
        ConditionSheet sheet(m_container, *m_router, m_condition, c.lang, true, [] {});
        EXPECT_EQ(sheet.flowchartTitles(), c.titles);
        for (int i = 0; i < c.titles.size(); ++i) {
            ASSERT_NE(sheet.flowchartRow(i), nullptr);
            EXPECT_EQ(sheet.flowchartRow(i)->accessibleName(), c.titles[i]);
        }
        // The index just past the last title gives null, so the two ids without a flowchart left
        // no untitled row behind.
        EXPECT_EQ(sheet.flowchartRow(int(c.titles.size())), nullptr);
    }
}

// A condition none of whose flowcharts the catalog holds shows no flowchart section at all.
TEST_F(ConditionSheetFlowchartsTest, FlowchartsTheCatalogLacksShowNoSection) {
    // One id that the translations name and one that nothing names: neither is in the catalog, and
    // that alone decides.
    m_condition.flowchartIds = QStringList{"cv_pe", "no_such_flowchart"};
    ConditionSheet sheet(m_container, *m_router, m_condition, QStringLiteral("en"), true, [] {});
    EXPECT_TRUE(sheet.flowchartTitles().isEmpty());
    EXPECT_EQ(sheet.flowchartRow(0), nullptr);
    QStringList sections;
    for (const TextLabel* label :
         sheet.findChildren<TextLabel*>(QStringLiteral("sheetSectionLabel"))) {
        sections.append(label->text());
    }
    // Comparing the whole list of headings shows that the flowchart heading is gone and that the
    // calculators' one is still there.
    EXPECT_EQ(sections, QStringList{QStringLiteral("Calculators")});
}

// On the home screen a click on a flowchart row closes the sheet and opens the flowchart.
TEST_F(ConditionSheetFlowchartsTest, AClickedFlowchartRowClosesTheSheetAndOpensIt) {
    setLang(QStringLiteral("en"));
    m_router->go(QStringLiteral("/"));
    m_view->resize(1000, 800);
    m_view->show();
    QCoreApplication::processEvents();
    ConditionCard* pneumonia = nullptr;
    for (ConditionCard* card : m_view->findChildren<ConditionCard*>()) {
        // This fixture has no lookup helpers of its own, so hidden cards are left out here by
        // hand.
        if (card->isVisibleTo(m_view.get()) &&
            card->shownName() == i18n::plainText(i18n::t("conditions.pneumonia", "en"))) {
            pneumonia = card;
        }
    }
    ASSERT_NE(pneumonia, nullptr);
    QTest::mouseClick(pneumonia, Qt::LeftButton);
    auto* sheet = m_view->findChild<ConditionSheet*>();
    ASSERT_NE(sheet, nullptr);
    // The page uses the condition table's pneumonia and not m_condition. Two of its flowcharts are
    // in the catalog, and the ketoasidoz one does not belong to it.
    EXPECT_EQ(sheet->flowchartTitles(),
              (QStringList{"Community-acquired pneumonia", "Ateşli hastaya yaklaşım"}));
    ASSERT_NE(sheet->flowchartRow(0), nullptr);
    QTest::mouseClick(sheet->flowchartRow(0), Qt::LeftButton);
    EXPECT_EQ(m_router->currentLocation(), QStringLiteral("/flowcharts/resp_pneumonia"));
    // The route changes at once, but the sheet is deleted later, so its end is waited for.
    EXPECT_TRUE(waitUntil([this] { return m_view->findChild<ConditionSheet*>() == nullptr; }));
}

// A flowchart row is a Tab stop with a ring; Enter closes the sheet and opens the flowchart.
TEST_F(ConditionSheetFlowchartsTest, FlowchartRowsOpenByKeyboardAndAreGrabbed) {
    ScreenshotSeries series;
    series.widths = {360, 480};
    series.applyTheme = [this](bool dark) {
        setDark(dark);
    };
    series.run([&](const ScreenshotCase& shot) {
        const int width = shot.width;
        // The case before ended on the flowchart's route. Without this, the location check at the
        // end could pass on what was left over from it.
        m_router->go(QStringLiteral("/"));
        int closed = 0;
        // The sheet stands alone here, so its closing callback just counts. The flag makes the 480
        // wide case the dialog form and the 360 wide one the bottom sheet form.
        ConditionSheet sheet(m_container, *m_router, m_condition, shot.lang, width >= 480,
                             [&closed] { ++closed; });
        sheet.resize(width, 720);
        // Keyboard use from the start: after a click (an earlier test's) the focus the
        // window gives its first control at activation shows no ring until a key.
        QTest::keyClick(&sheet, Qt::Key_Shift);
        sheet.show();
        sheet.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&sheet));
        QAbstractButton* row = sheet.flowchartRow(0);
        ASSERT_NE(row, nullptr);
        // The focus is read anew at each press, so repeated calls walk along the Tab order. With
        // nothing focused the key goes to the sheet itself.
        const auto tab = [&sheet] {
            QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : &sheet;
            QTest::keyClick(target, Qt::Key_Tab);
        };
        // The limit ends the walk if the row is no Tab stop; otherwise the focus would circle
        // through the other controls for ever.
        for (int i = 0; i < 60 && QApplication::focusWidget() != row; ++i) {
            tab();
        }
        ASSERT_EQ(QApplication::focusWidget(), row) << "Tab never reached the row";
        // The ring is checked by comparing two pictures of the same row, with the focus and after
        // one more Tab, so the test needs no knowledge of how it is drawn.
        const QImage focused = row->grab().toImage();
        tab();
        ASSERT_NE(QApplication::focusWidget(), row);
        EXPECT_NE(row->grab().toImage(), focused) << "the row shows no focus ring";
        // The focus returns with a keyboard reason, so the ring is on the row again for the
        // picture, and the Enter below reaches it.
        row->setFocus(Qt::BacktabFocusReason);
        expectScreenshot(&sheet,
                         QStringLiteral("condition-sheet-flowcharts-%1-%2-%3")
                             .arg(shot.lang, shot.mode())
                             .arg(width),
                         shot.dark);
        QTest::keyClick(row, Qt::Key_Return);
        // Exactly one call: the row asks for the sheet to be closed once and then, or before,
        // opens the route.
        EXPECT_EQ(closed, 1);
        EXPECT_EQ(m_router->currentLocation(), QStringLiteral("/flowcharts/resp_pneumonia"));
    });
}

} // namespace ui_home_screen_test
