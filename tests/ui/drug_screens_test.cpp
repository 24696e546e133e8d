// The drug list and the monograph against a small catalog, in three languages: what the user
// sees, where taps lead, and screenshots of both screens.

#include "core/data/l10n/i18n.h"
#include "core/services/drug_list_view.h"
#include "system/platform/launcher.h"
#include "ui/app_router.h"
#include "ui/kit/action_button.h"
#include "ui/kit/card_list_view.h"
#include "ui/kit/text_label.h"
#include "ui/platform/uri_helper.h"
#include "ui/router.h"
#include "ui/screens/drug_detail_screen.h"
#include "ui/screens/drug_reference_screen.h"
#include "ui/theme/app_theme.h"
#include "ui/widgets/cor_app_bar.h"
#include "ui/widgets/cor_choice_chip.h"
#include "ui/widgets/cor_search_bar.h"
#include "ui/widgets/drug_card_delegate.h"
#include "ui/widgets/drug_filter_panel.h"
#include "ui/widgets/drug_list_model.h"
#include "ui/widgets/drug_page_parts.h"
#include "ui/widgets/linked_text.h"

#include "drug_catalog_fixture.h"
#include "support/generated_catalog.h"
#include "support/layout_checks.h"
#include "support/recording_launcher.h"
#include "support/router_view.h"
#include "support/screenshot.h"
#include "support/window_input.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTest>
#include <QToolButton>

namespace ui_drug_screens_test {

namespace {

using namespace drug_page_parts;

// Runs the screens in a real router and window on top of the catalog fixture. It also saves the
// application's palette and style sheet, because applyTheme changes them for the whole process and
// later tests would inherit them.
class DrugScreensTest : public DrugScreensFixture, public RouterAndView {
protected:
    // The order matters: the base prepares the container, the recording launcher goes into it, and
    // only then is the router made from it, so the screens find the replacements from the start.
    void SetUp() override {
        DrugScreensFixture::SetUp();
        m_launcher = installRecordingLauncher(m_container);
        makeRouterAndView(m_container);
        m_palette = QApplication::palette();
        m_styleSheet = qApp->styleSheet();
    }
    void TearDown() override {
        // The window and its screens go first, while the theme, the catalog and the texts they use
        // are still in place.
        freeRouterAndView();
        QApplication::setPalette(m_palette);
        qApp->setStyleSheet(m_styleSheet);
        DrugScreensFixture::TearDown();
    }

    // Goes to the location afresh rather than pushing it, so a list opened twice starts without
    // the earlier category and tags. The check inside is an EXPECT because a gtest ASSERT cannot
    // be used in a function that returns a value; callers therefore assert on the pointer before
    // they use it.
    template <class Screen> Screen* open(const QString& location, int width, int height = 900) {
        m_router->go(location);
        m_view->resize(width, height);
        m_view->show();
        settle();
        auto* screen = currentScreen<Screen>();
        EXPECT_NE(screen, nullptr) << location.toStdString();
        return screen;
    }

    // Handling one event can post others, hence several rounds. Deferred deletes are sent
    // explicitly because processEvents does not deliver them when no event loop is running, and
    // replaced widgets would still be found by findChild. It does not wait for timers or
    // animations; settleAnimations does that.
    static void settle() {
        for (int i = 0; i < 4; ++i) {
            QCoreApplication::processEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }

    // Waits out the entrance of the rows (each row painted so far has come in whole) and the
    // other animations.
    static void settleAnimations() {
        settle(); // the rows shown are painted, so their entrance has begun
        // A failed ASSERT leaves only this function. A caller that must stop as well wraps the
        // call in ASSERT_NO_FATAL_FAILURE.
        ASSERT_TRUE(waitUntil([] {
            for (QWidget* window : QApplication::topLevelWidgets()) {
                for (CardListView* view : window->findChildren<CardListView*>()) {
                    // A view without a model counts as having no rows and so holds nothing up.
                    const int rows = view->model() ? view->model()->rowCount() : 0;
                    for (int row = 0; row < rows; ++row) {
                        if (view->entranceProgress(row) < 1.0) {
                            return false;
                        }
                    }
                }
            }
            return true;
        }));
        ASSERT_TRUE(waitForAnimations());
        settle();
    }

    // The theme as the root view applies it to the whole application.
    void applyTheme(bool dark) {
        // The mode is switched first, then the palette and the style sheet of the same mode are
        // set on the application. Both reach every widget, which is why TearDown puts the saved
        // ones back.
        setDark(dark);
        const AppTheme& theme = AppTheme::forMode(dark);
        QApplication::setPalette(theme.palette());
        qApp->setStyleSheet(theme.styleSheet());
    }

    QPalette m_palette;
    QString m_styleSheet;
    // Records the addresses the screens ask to open, so a tap on a source can be checked without
    // starting a browser.
    std::shared_ptr<RecordingLauncher> m_launcher;
};

// The ids in row order, so that one comparison checks which drugs are shown, how many there are
// and how they are sorted.
QStringList shownIds(const DrugReferenceScreen* screen) {
    QStringList ids;
    for (int row = 0; row < screen->model().rowCount(); ++row) {
        ids.append(screen->model().drugId(row));
    }
    return ids;
}

} // namespace

// Also pins the fallbacks: the category without a label appears as its bare key, in each language,
// between its labelled neighbours.
TEST_F(DrugScreensTest, ListShowsEveryDrugWithChipsBadgeAndCards) {
    struct Case {
        const char* lang;
        QStringList chips;
        const char* firstName;
        const char* firstDetail;
    };
    // The labels are looked up with an explicit language, so the table can be built before the
    // loop switches to that language.
    const Case cases[] = {
        {"tr",
         {"Tümü", i18n::t("drugCategories.anticoagulant", "tr"),
          i18n::t("drugCategories.analgesic", "tr"),
          i18n::t("drugCategories.antihypertensive", "tr"), "drugCategories.antiarrhythmic_cc",
          i18n::t("drugCategories.antibiotic", "tr")},
         "Varfarin",
         "Vitamin K antagonisti · "},
        {"en",
         {"All", i18n::t("drugCategories.anticoagulant", "en"),
          i18n::t("drugCategories.analgesic", "en"),
          i18n::t("drugCategories.antihypertensive", "en"), "drugCategories.antiarrhythmic_cc",
          i18n::t("drugCategories.antibiotic", "en")},
         "Warfarin",
         "Vitamin K antagonist · "},
        {"de",
         {"Alle", i18n::t("drugCategories.anticoagulant", "de"),
          i18n::t("drugCategories.analgesic", "de"),
          i18n::t("drugCategories.antihypertensive", "de"), "drugCategories.antiarrhythmic_cc",
          i18n::t("drugCategories.antibiotic", "de")},
         "Warfarin",
         "Vitamin-K-Antagonist · "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lang);
        // The language is set before the screen is opened, so its chips and cards are built in
        // that language.
        setLang(QString::fromUtf8(c.lang));
        auto* screen = open<DrugReferenceScreen>(QStringLiteral("/drugs"), 1000);
        ASSERT_NE(screen, nullptr);
        EXPECT_EQ(screen->chipLabels(), c.chips);
        EXPECT_EQ(screen->selectedChip(), 0);
        EXPECT_EQ(screen->badgeValue(), "6");
        // The order is that of the catalog and the same in each language; sorting by the
        // translated name would put Diltiazem before Warfarin.
        EXPECT_EQ(shownIds(screen), (QStringList{"warfarin", "parasetamol", "ibuprofen",
                                                 "metoprolol", "diltiazem", "amoksisilin"}));
        const drug_list_view::DrugCardView& first = screen->model().card(0);
        EXPECT_EQ(first.name, QString::fromUtf8(c.firstName));
        EXPECT_EQ(first.brandTag, "Coumadin");
        // Only the start is compared: the subcategory and the separator, after which the line goes
        // on with more text.
        EXPECT_TRUE(first.detailLine.startsWith(QString::fromUtf8(c.firstDetail)));
        // A category without a colour is drawn in the default blue.
        EXPECT_EQ(screen->model().card(4).color, 0xFF3182CEu);
        EXPECT_TRUE(screen->emptyText().isEmpty());
    }
}

// Tags of one key are joined by "or", different keys by "and". The steps below follow a selection
// through both rules and through the ways to undo it: the chip's close mark, Clear Filters, a
// second tap and clearTags().
TEST_F(DrugScreensTest, PanelFiltersWidenWithinAKeyAndNarrowAcrossKeys) {
    setLang(QStringLiteral("en"));
    auto* screen = open<DrugReferenceScreen>(QStringLiteral("/drugs"), 1000);
    ASSERT_NE(screen, nullptr);
    DrugFilterPanel* panel = screen->filterPanel();
    EXPECT_FALSE(panel->panelArea()->isVisible());
    QTest::mouseClick(panel->toggleChip(), Qt::LeftButton);
    ASSERT_TRUE(waitForAnimations()); // the panel opens
    EXPECT_TRUE(panel->panelArea()->isVisible());
    EXPECT_EQ(panel->groupTitles(),
              (QStringList{"Pregnancy", "Renal Failure", "Hepatic Failure", "Cardiac Status",
                           "Elderly Patient", "Special Risks"}));

    // Taps the tag's chip in the open panel; a second tap on the same tag takes it out again. The
    // ASSERT returns from the lambda only, so after a missing chip the test itself goes on.
    const auto tap = [panel](const char* tag) {
        CorChoiceChip* chip = panel->panelChip(QString::fromUtf8(tag));
        ASSERT_NE(chip, nullptr) << tag;
        QTest::mouseClick(chip, Qt::LeftButton);
        settle();
    };
    tap("pregnancy_safe");
    tap("pregnancy_caution");
    // Two values of the pregnancy key: "safe" gives parasetamol and amoksisilin, "caution" adds
    // ibuprofen. The result keeps catalog order, not the order of the taps.
    EXPECT_EQ(shownIds(screen), (QStringList{"parasetamol", "ibuprofen", "amoksisilin"}));
    tap("renal_dose_adj");
    // A second key narrows the three: parasetamol has no renal_dose_adj tag and drops out.
    EXPECT_EQ(shownIds(screen), (QStringList{"ibuprofen", "amoksisilin"}));
    EXPECT_EQ(panel->activeChipLabels(), (QStringList{"Generally compatible", "Use with caution",
                                                      "Dose adjustment required"}));
    EXPECT_TRUE(panel->panelChip("pregnancy_safe")->isSelected());
    EXPECT_EQ(screen->badgeValue(), "6") << "the badge counts the whole catalog";

    // Removing through the close mark of an active chip.
    auto* remove = panel->activeChips().at(2)->findChild<QAbstractButton*>(
        QStringLiteral("drugActiveFilterRemove"));
    // Index 2 is the third chip, "Dose adjustment required", so the two pregnancy tags stay and
    // the list returns to three drugs.
    QTest::mouseClick(remove, Qt::LeftButton);
    settle();
    EXPECT_EQ(shownIds(screen), (QStringList{"parasetamol", "ibuprofen", "amoksisilin"}));
    EXPECT_FALSE(panel->panelChip("renal_dose_adj")->isSelected());

    // Clear Filters empties the selection and the bar.
    ASSERT_NE(panel->clearButton(), nullptr);
    EXPECT_EQ(panel->clearButton()->text(), "Clear Filters");
    QTest::mouseClick(panel->clearButton(), Qt::LeftButton);
    settle();
    EXPECT_EQ(shownIds(screen).size(), 6);
    EXPECT_TRUE(panel->activeChips().isEmpty());
    // The button exists only while something is selected, so its pointer has to be fetched again
    // after each change.
    EXPECT_EQ(panel->clearButton(), nullptr);

    // One group, two keys: HF use and AF use narrow; HF use and HF contraindicated widen.
    tap("hf_use");
    tap("af_use");
    // Metoprolol carries both tags. Diltiazem has af_use but not hf_use, so it fails the second
    // key even though both tags stand in the same group.
    EXPECT_EQ(shownIds(screen), QStringList{"metoprolol"});
    // Tapped again to take it out; otherwise af_use would still narrow the next result.
    tap("af_use");
    tap("hf_contraind");
    // Both tags now belong to one key, so either is enough: metoprolol has hf_use and diltiazem
    // hf_contraind.
    EXPECT_EQ(shownIds(screen), (QStringList{"metoprolol", "diltiazem"}));

    // Tags nothing carries together: the filtered empty text.
    screen->clearTags();
    tap("pregnancy_contraind");
    tap("hepatic_contraind");
    // Two different tags can have the same label, one for pregnancy and one for the liver, so a
    // label alone does not identify a chip; panelChip goes by tag.
    EXPECT_EQ(panel->activeChipLabels(), (QStringList{"Contraindicated", "Contraindicated"}));
    EXPECT_EQ(screen->emptyText(), "No drugs match the selected filters.");
    // With no card left the badge is empty, although six drugs are in the catalog and the badge
    // showed 6 while a filter still matched some.
    EXPECT_EQ(screen->badgeValue(), "");
}

// At 400 px, in every language, with any one tag chosen and with the three of the longest
// labels, the filter bar shows each of its controls whole inside the window: the toggle, every
// chosen tag's chip and "Clear Filters" (the bar takes a second row rather than pushing it out
// or cutting it), and a row keeps 40 px.
TEST_F(DrugScreensTest, TheFilterBarShowsEveryControlWholeInANarrowWindow) {
    QList<QStringList> selections;
    // The single selections come from the filter groups themselves, so a tag added there is
    // covered here without a change.
    for (const drug_list_view::FilterGroup& group : drug_list_view::filterGroups()) {
        for (const QString& tag : group.tags) {
            selections.append({tag});
        }
    }
    // These three also match no drug: the first two leave only amoksisilin, which lacks the third.
    // The bar is thus checked above an empty list too.
    selections.append({QStringLiteral("renal_dose_adj"), QStringLiteral("pregnancy_safe"),
                       QStringLiteral("hf_contraind")});
    for (const char* lang : {"tr", "en", "de"}) {
        setLang(QString::fromLatin1(lang));
        for (const QStringList& tags : selections) {
            const std::string where = std::string(lang) + " " + tags.join(", ").toStdString();
            SCOPED_TRACE(where);
            auto* screen = open<DrugReferenceScreen>(QStringLiteral("/drugs"), 400, 800);
            ASSERT_NE(screen, nullptr);
            // The screen has just been opened and has no tags, so each toggle selects.
            for (const QString& tag : tags) {
                screen->toggleTag(tag);
            }
            settle();
            DrugFilterPanel* panel = screen->filterPanel();
            QList<QWidget*> controls = panel->activeChips();
            controls.prepend(panel->toggleChip());
            ASSERT_NE(panel->clearButton(), nullptr);
            controls.append(panel->clearButton());
            // The toggle, one chip for each tag and the clear button. A tag left over from the
            // previous round would show up here as an extra chip.
            ASSERT_EQ(controls.size(), tags.size() + 2);
            const QRect window = m_view->rect();
            for (const QWidget* control : controls) {
                ASSERT_TRUE(control->isVisible());
                // The position is mapped to the window because each control knows its place only
                // relative to its parent.
                const QRect at(control->mapTo(m_view.get(), QPoint(0, 0)), control->size());
                EXPECT_TRUE(window.contains(at))
                    << control->objectName().toStdString() << " at " << at.x() << ".." << at.right()
                    << " in a " << window.width() << " px window";
                // A control can lie inside the window and still be squeezed, which the position
                // check above does not notice.
                EXPECT_GE(control->width(), control->sizeHint().width())
                    << control->objectName().toStdString() << " is narrower than it asks";
            }
            auto* clear = qobject_cast<ActionButton*>(panel->clearButton());
            ASSERT_NE(clear, nullptr);
            // The lines are joined with a slash, so a label broken over two lines, or a shortened
            // one, no longer equals the button's text.
            EXPECT_EQ(clear->labelLines(clear->width()).join(QStringLiteral(" / ")).toStdString(),
                      clear->text().toStdString());
            EXPECT_EQ(clear->text(),
                      i18n::t(QStringLiteral("ui.clearFilters"), QString::fromLatin1(lang)));
            const QStringList problems = overflowingWidgets(m_view.get());
            EXPECT_TRUE(problems.isEmpty()) << problems.join("; ").toStdString();
            // Rows of 40 px: as many as the controls need.
            const int bar = panel->toggleChip()->parentWidget()->height();
            EXPECT_EQ(bar % 40, 0) << bar;
            // Needed beside the remainder check, since a bar of height 0 would also be a multiple
            // of 40.
            EXPECT_GE(bar, 40);
        }
    }
    // Wide, the same controls stand in one row.
    setLang(QStringLiteral("de"));
    auto* screen = open<DrugReferenceScreen>(QStringLiteral("/drugs"), 1280, 800);
    ASSERT_NE(screen, nullptr);
    // The last selection is the one with three tags, the case that needs the most room.
    for (const QString& tag : selections.last()) {
        screen->toggleTag(tag);
    }
    settle();
    EXPECT_EQ(screen->filterPanel()->toggleChip()->parentWidget()->height(), 40);
}

// The open panel is a box as high as its six groups at its width up to 340 px, which scrolls
// the rest, over the drug cards as over the empty note. The six groups on chips 32 px high need
// more than that at every width (two rows of chips a group in a narrow window, three in German), so
// the box stands at 340 px: the first groups show whole at once, the rest come by scrolling inside
// it, down to the last chip. The window (700 px) is shorter than the panel and the list want
// together: the list gives way, the box does not. In each language, narrow and wide, light and
// dark.
TEST_F(DrugScreensTest, PanelBoxIsAsHighAsItsGroupsUpTo340) {
    // Keeps hold of the fixture's catalog, because replaceCatalog overwrites m_catalog and later
    // rounds need the drugs back.
    const ContentCatalogPtr drugs = m_catalog;
    const auto noDrugs = std::make_shared<const ContentCatalog>(ContentCatalog::bundled());
    for (const bool dark : {false, true}) {
        applyTheme(dark);
        for (const char* lang : {"tr", "en", "de"}) {
            setLang(QString::fromLatin1(lang));
            // With the drug cards and with the empty note (a catalog without drugs).
            for (const auto& [catalog, width] :
                 {std::pair{drugs, 400}, std::pair{drugs, 800}, std::pair{drugs, 1280},
                  std::pair{noDrugs, 400}, std::pair{noDrugs, 1280}}) {
                // Compares pointers, so the catalog is reloaded only when it changes: once within
                // a language, and again when the next language or theme starts with the drugs.
                if (m_catalog != catalog) {
                    replaceCatalog(catalog);
                }
                SCOPED_TRACE(std::string(dark ? "dark " : "light ") + lang + " " +
                             std::to_string(width) + (catalog == drugs ? "" : " without drugs"));
                auto* screen = open<DrugReferenceScreen>(QStringLiteral("/drugs"), width, 700);
                ASSERT_NE(screen, nullptr);
                DrugFilterPanel* panel = screen->filterPanel();
                QAbstractButton* toggle = panel->toggleChip();
                // The click is sent through the window, so it also fails if another widget covers
                // the chip.
                clickThroughWindow(toggle, toggle->rect().center());
                ASSERT_NO_FATAL_FAILURE(settleAnimations());
                // A window cannot be made smaller than its content's minimum, so a screen that
                // asks for too much height would show here as a taller window.
                ASSERT_EQ(m_view->height(), 700) << "the screen fits the window";
                QWidget* box = panel->panelArea();
                QScrollArea* scroll = panel->panelScroll();
                ASSERT_TRUE(box->isVisible());
                QWidget* groups = scroll->widget();
                QWidget* viewport = scroll->viewport();
                QScrollBar* bar = scroll->verticalScrollBar();
                // What the groups need at the width they are given.
                const int need = groups->heightForWidth(viewport->width());
                // Makes sure there is something to scroll; if the groups fitted, the checks on the
                // box and the bar below would have no meaning.
                ASSERT_GT(need, viewport->height());
                EXPECT_EQ(box->height(), DrugFilterPanel::panelMaxHeight);
                EXPECT_TRUE(bar->isVisible()) << "the bar always shows";
                // The scroll range is exactly the hidden part: groups that need 500 px in a
                // viewport of 330 px would give 170. A smaller range would cut off the last chips,
                // a larger one would leave a gap below them.
                EXPECT_EQ(bar->maximum(), need - viewport->height());
                EXPECT_EQ(groups->height(), need);

                // Whole in view: the parts of the groups (titles, chips) whose end lies within
                // the box, with the scroll bar at the top and at the end.
                const auto shownWhole = [&] {
                    QStringList out;
                    for (QWidget* part : groups->findChildren<QWidget*>()) {
                        // Mapping to the viewport takes the scroll position into account, so the
                        // same lambda serves at the top and at the end.
                        const QRect at(part->mapTo(viewport, QPoint(0, 0)), part->size());
                        if (part->isVisible() && viewport->rect().contains(at) &&
                            (part->objectName() == QLatin1String("drugFilterGroupTitle") ||
                             part->objectName().startsWith(QLatin1String("drugFilterChip_")))) {
                            out.append(part->objectName());
                        }
                    }
                    return out;
                };
                const QStringList atTop = shownWhole();
                // At least the first two groups at once, whatever the width.
                EXPECT_GE(atTop.count(QStringLiteral("drugFilterGroupTitle")), 2)
                    << atTop.join(' ').toStdString();
                // This chip belongs to the second group, so the box shows choices of that group
                // too and not just its title.
                EXPECT_TRUE(atTop.contains(QStringLiteral("drugFilterChip_renal_contraind")))
                    << atTop.join(' ').toStdString();
                bar->setValue(bar->maximum());
                settle();
                const QStringList atEnd = shownWhole();
                EXPECT_TRUE(atEnd.contains(QStringLiteral("drugFilterChip_ototoxic_risk")))
                    << atEnd.join(' ').toStdString();
            }
        }
    }
}

TEST_F(DrugScreensTest, CategoryChipNarrowsFirstAndSelectionSurvivesAMonograph) {
    setLang(QStringLiteral("de"));
    auto* screen = open<DrugReferenceScreen>(QStringLiteral("/drugs"), 1000);
    ASSERT_NE(screen, nullptr);
    auto* analgesic =
        screen->findChild<CorChoiceChip*>(QStringLiteral("drugCategoryChip_analgesic"));
    ASSERT_NE(analgesic, nullptr);
    QTest::mouseClick(analgesic, Qt::LeftButton);
    settle();
    EXPECT_EQ(shownIds(screen), (QStringList{"parasetamol", "ibuprofen"}));
    // Chip 0 is "all", 1 the anticoagulants and 2 the analgesics, in the order in which the
    // categories first appear in the catalog.
    EXPECT_EQ(screen->selectedChip(), 2);
    screen->toggleTag(QStringLiteral("renal_dose_adj"));
    // Of the two analgesics only ibuprofen has the tag. The model follows toggleTag at once, so
    // nothing needs to settle before the check.
    EXPECT_EQ(shownIds(screen), QStringList{"ibuprofen"});

    // A tap on a card opens its monograph; back keeps the category and the tag.
    settleAnimations();
    CardListView* rows = screen->rowsView();
    // Row 0 is counted in the filtered list, so this is ibuprofen and not the catalog's first
    // drug. The row must have come to rest first, which is why the animations are waited out
    // above.
    clickThroughWindow(rows->viewport(), rows->rowRect(0).center());
    settle();
    EXPECT_EQ(m_router->currentLocation(), "/drugs/ibuprofen");
    ASSERT_NE(currentScreen<DrugDetailScreen>(), nullptr);
    m_router->pop();
    settle();
    // It is the same object, not an equal one: the list stays alive beneath the monograph, and
    // that is how the selection survives.
    ASSERT_EQ(currentScreen<DrugReferenceScreen>(), screen);
    EXPECT_EQ(shownIds(screen), QStringList{"ibuprofen"});
    EXPECT_EQ(screen->listState().selectedTags(), QStringList{"renal_dose_adj"});

    // Reaching the list anew starts over.
    auto* fresh = open<DrugReferenceScreen>(QStringLiteral("/drugs"), 1000);
    EXPECT_EQ(shownIds(fresh).size(), 6);
    EXPECT_EQ(fresh->selectedChip(), 0);
}

TEST_F(DrugScreensTest, NoCatalogOrNoDrugsShowsOnlyAllAndNoResults) {
    replaceCatalog(std::make_shared<const ContentCatalog>(ContentCatalog::bundled()));
    for (const auto& [lang, text] :
         {std::pair{"tr", "Sonuç bulunamadı"}, std::pair{"en", "No results found"},
          std::pair{"de", "Keine Ergebnisse gefunden"}}) {
        setLang(QString::fromUtf8(lang));
        auto* screen = open<DrugReferenceScreen>(QStringLiteral("/drugs"), 700);
        ASSERT_NE(screen, nullptr);
        // Category chips are made only for categories that have drugs, so without drugs just the
        // chip for all remains.
        EXPECT_EQ(screen->chipLabels().size(), 1);
        // This text differs from the one for filters that match nothing, so users are not told to
        // loosen filters they have not set.
        EXPECT_EQ(screen->emptyText(), QString::fromUtf8(text));
        EXPECT_EQ(screen->badgeValue(), "");
    }
}

TEST_F(DrugScreensTest, SearchBackAndBottomNavigation) {
    setLang(QStringLiteral("en"));
    m_router->go(QStringLiteral("/"));
    // Pushed on top of home, so the list has a page beneath it as in normal use.
    m_router->push(QStringLiteral("/drugs"));
    m_view->resize(799, 800);
    m_view->show();
    settle();
    auto* screen = currentScreen<DrugReferenceScreen>();
    ASSERT_NE(screen, nullptr);
    EXPECT_TRUE(screen->bottomNav()->isVisible()) << "799 px";
    // The two widths stand on either side of the limit: 799 still has the bottom navigation, 800
    // no longer does. The same screen is resized, so the change has to work while it is open.
    m_view->resize(800, 800);
    settle();
    EXPECT_FALSE(screen->bottomNav()->isVisible()) << "800 px";

    auto* search = screen->findChild<CorSearchBar*>(QStringLiteral("drugsSearch"));
    ASSERT_NE(search, nullptr);
    EXPECT_EQ(search->placeholderText(), "Search all content...");
    // The search bar on this screen works as a button: a click leads to the search page rather
    // than starting input in place.
    QTest::mouseClick(search, Qt::LeftButton);
    settle();
    EXPECT_EQ(m_router->currentLocation(), "/search");

    m_router->go(QStringLiteral("/drugs"));
    // The list now lies on top of itself. A plain step back in history would end at the list
    // again, so this setup tells going home from going back.
    m_router->push(QStringLiteral("/drugs"));
    settle();
    auto* bar = qobject_cast<CorAppBar*>(currentScreen<DrugReferenceScreen>()->appBar());
    ASSERT_NE(bar, nullptr);
    ASSERT_NE(bar->backButton(), nullptr);
    EXPECT_TRUE(bar->backButton()->isVisible());
    QTest::mouseClick(bar->backButton(), Qt::LeftButton);
    settle();
    EXPECT_EQ(m_router->currentLocation(), "/");
    EXPECT_EQ(m_router->depth(), 1) << "back goes home, not back in history";
}

// Guards the cost of a long list: the number of rows painted has to depend on the window's height
// and not on the 2000 rows in the model.
TEST_F(DrugScreensTest, TwoThousandDrugsPaintOnlyWhatIsSeenAndRowsEnterInTurn) {
    replaceCatalog(
        std::make_shared<const ContentCatalog>(generated_catalog::make({2000, 0, 0, 0, 0})));
    // Tall enough for the first 15 cards.
    auto* screen = open<DrugReferenceScreen>(QStringLiteral("/drugs"), 1000, 2200);
    ASSERT_NE(screen, nullptr);
    ASSERT_EQ(screen->model().rowCount(), 2000);
    CardListView* rows = screen->rowsView();
    // At once: the first row has started, the fifteenth waits for 490 ms.
    rows->repaint();
    // An entrance starts when its row is painted. The repaint above paints at once, without
    // waiting for the event loop, so the row has begun by now.
    EXPECT_GT(rows->entranceProgress(0), 0.0);
    // 490 ms behind the first, however slow the machine.
    EXPECT_LT(rows->entranceProgress(14), rows->entranceProgress(0));
    // Waits for the condition instead of a fixed time, so a slow machine takes longer but does not
    // fail.
    ASSERT_TRUE(waitUntil([rows] { return rows->entranceProgress(14) == 1.0; }));
    rows->repaint();
    EXPECT_DOUBLE_EQ(rows->entranceProgress(0), 1.0);
    EXPECT_DOUBLE_EQ(rows->entranceProgress(14), 1.0);
    // About 15 cards fit into the window; the bound leaves a few rows of margin while still ruling
    // out painting the whole list.
    EXPECT_LE(rows->lastPaintedRows(), 20) << "only the visible cards are painted";

    // Far down the list a row enters at once, without the stagger.
    QScrollBar* bar = screen->listScroll()->verticalScrollBar();
    // Scrolls by 1500 row heights, which brings the rows around index 1500 into view; row 1502 is
    // then among those painted.
    bar->setValue(1500 * DrugCardDelegate::rowPitch);
    QCoreApplication::processEvents();
    rows->repaint();
    EXPECT_GT(rows->entranceProgress(1502), 0.0);
    EXPECT_LE(rows->lastPaintedRows(), 20);

    // The keyboard reaches the cards: End goes to the last, Enter opens it.
    rows->setFocus();
    QTest::keyClick(rows, Qt::Key_End);
    // Rows count from 0, so the last of 2000 is 1999.
    EXPECT_EQ(rows->currentIndex().row(), 1999);
    QTest::keyClick(rows, Qt::Key_Return);
    settle();
    EXPECT_EQ(m_router->currentLocation(),
              QStringLiteral("/drugs/") + screen->model().drugId(1999));
}

TEST_F(DrugScreensTest, KeyboardOnALongListPagesByTheScreenAndShowsTheCurrentCard) {
    replaceCatalog(
        std::make_shared<const ContentCatalog>(generated_catalog::make({2000, 0, 0, 0, 0})));
    auto* screen = open<DrugReferenceScreen>(QStringLiteral("/drugs"), 1000, 900);
    ASSERT_NE(screen, nullptr);
    m_view->activateWindow();
    // Keyboard focus is only given in an active window, and activation is asynchronous; without
    // this wait the focus checks below would depend on timing.
    ASSERT_TRUE(QTest::qWaitForWindowActive(m_view.get()));
    CardListView* rows = screen->rowsView();
    QScrollBar* bar = screen->listScroll()->verticalScrollBar();
    // Uses the visible region and not the viewport's own rectangle, because the surrounding scroll
    // area clips the list and only the region knows what is left of it.
    const auto inView = [rows](int row) {
        return rows->viewport()->visibleRegion().boundingRect().intersects(rows->rowRect(row));
    };

    // Tab into a list scrolled down lands on a card in view, and the page stays where it is.
    bar->setValue(40 * DrugCardDelegate::rowPitch);
    settle();
    const int scrolled = bar->value();
    // The reason matters: the list is entered as by the Tab key, which is what has to choose a
    // current card in view.
    rows->setFocus(Qt::TabFocusReason);
    settle();
    const int first = rows->currentIndex().row();
    // After a scroll of 40 rows a landing on card 0 would fail here; the bound allows two rows of
    // slack.
    EXPECT_GE(first, 38);
    EXPECT_TRUE(inView(first)) << first;
    EXPECT_EQ(bar->value(), scrolled);

    // Down and Up step by one card; Page Down by what the page shows, not to the end.
    QTest::keyClick(rows, Qt::Key_Down);
    EXPECT_EQ(rows->currentIndex().row(), first + 1);
    QTest::keyClick(rows, Qt::Key_Up);
    EXPECT_EQ(rows->currentIndex().row(), first);
    // The whole cards a page holds, by integer division. If it held 8, Page Down would have to
    // move between 7 and 9 cards. The max() in the check below still demands one step forward when
    // a page holds one card or none.
    const int page = screen->listScroll()->viewport()->height() / DrugCardDelegate::rowPitch;
    QTest::keyClick(rows, Qt::Key_PageDown);
    settle();
    const int paged = rows->currentIndex().row();
    EXPECT_GE(paged, first + std::max(1, page - 1)) << page;
    EXPECT_LE(paged, first + page + 1) << page;
    EXPECT_TRUE(inView(paged)) << "the page follows the current card";
    QTest::keyClick(rows, Qt::Key_PageUp);
    settle();
    // Page Up may end one card off, because a step by page need not fall on the same card in both
    // directions.
    EXPECT_LE(std::abs(rows->currentIndex().row() - first), 1);
    QTest::keyClick(rows, Qt::Key_Home);
    settle();
    EXPECT_EQ(rows->currentIndex().row(), 0);
    EXPECT_TRUE(inView(0));

    // The current card shows the ring along its edge; without focus it shows the plain border.
    settleAnimations();
    // The colour in the middle of the top edge of card 0, where both the focus ring and the plain
    // border are drawn. The middle keeps clear of the corners.
    const auto edge = [rows] {
        const QRect card = rows->rowRect(0);
        return rows->viewport()->grab(card).toImage().pixelColor(card.width() / 2, 0);
    };
    const QColor ring = AppTheme::of(rows).primary;
    const QColor focused = edge();
    // Adds up the differences of the three channels and allows a little, since drawing can blend
    // the ring with what lies next to it.
    EXPECT_LT(std::abs(focused.red() - ring.red()) + std::abs(focused.green() - ring.green()) +
                  std::abs(focused.blue() - ring.blue()),
              40)
        << focused.name().toStdString();
    // Moves the focus away with the keyboard's reason; the card itself stays where it is, so a
    // changed edge can only come from the lost focus.
    screen->findChild<CorSearchBar*>(QStringLiteral("drugsSearch"))->setFocus(Qt::TabFocusReason);
    settle();
    EXPECT_NE(edge(), focused);

    // A press on one card released over another opens neither; a click opens the card.
    pressAndReleaseThroughWindow(rows->viewport(), rows->rowRect(0).center(),
                                 rows->rowRect(1).center());
    settle();
    EXPECT_EQ(m_router->currentLocation(), "/drugs");
    EXPECT_NE(QApplication::focusWidget(), rows) << "a click gives the list no focus ring";
    // The second half of the pair: pressed and released on the same card, it opens that card, so
    // the silence before was not a dead list.
    clickThroughWindow(rows->viewport(), rows->rowRect(1).center());
    settle();
    EXPECT_EQ(m_router->currentLocation(), QStringLiteral("/drugs/") + screen->model().drugId(1));
}

TEST_F(DrugScreensTest, MonographShowsItsSectionsInThreeLanguages) {
    struct Case {
        const char* lang;
        const char* title;
        const char* subtitle;
        QStringList titles;
        const char* indications;
        const char* dosing;
    };
    const Case cases[] = {
        {"tr",
         "Varfarin (Coumadin, Orfarin)",
         "Vitamin K antagonisti",
         {"Gebelikte kullanım", "Endikasyonlar", "Klinik Not", "Dozaj", "İzlem",
          "Kontrendikasyonlar", "Yan Etkiler", "İlaç Etkileşimleri", "Etki Mekanizması"},
         "Derin ven trombozu, pulmoner emboli, AF'de inme önlemi.",
         "Erişkin: Varfarin günde 1–2 kez."},
        {"en",
         "Warfarin (Coumadin, Orfarin)",
         "Vitamin K antagonist",
         {"Use in pregnancy", "Indications", "Clinical Note", "Dosing", "Monitoring",
          "Contraindications", "Side Effects", "Drug Interactions", "Mechanism"},
         "Deep vein thrombosis, pulmonary embolism, stroke prevention in AF.",
         "Adults: individual dosing guided by the INR."},
        {"de",
         "Warfarin (Coumadin, Orfarin)",
         "Vitamin-K-Antagonist",
         {"Anwendung in der Schwangerschaft", "Indikationen", "Klinischer Hinweis", "Dosierung",
          "Überwachung", "Kontraindikationen", "Nebenwirkungen", "Wechselwirkungen",
          "Wirkmechanismus"},
         "Tiefe Venenthrombose, Lungenembolie, Schlaganfallprophylaxe bei Vorhofflimmern.",
         // No German dosing: the Turkish text.
         "Erişkin: Varfarin günde 1–2 kez."},
    };
    // The market section is off here because it has its own test; the final check of the loop
    // relies on this.
    setMarket(false);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lang);
        setLang(QString::fromUtf8(c.lang));
        auto* screen = open<DrugDetailScreen>(QStringLiteral("/drugs/warfarin"), 1000);
        ASSERT_NE(screen, nullptr);
        auto* title = screen->findChild<TwoLineTitle*>();
        ASSERT_NE(title, nullptr);
        EXPECT_EQ(title->firstLine()->text(), QString::fromUtf8(c.title));
        EXPECT_EQ(title->secondLine()->text(), QString::fromUtf8(c.subtitle));
        QStringList titles;
        // findChildren returns the cards in the order in which they stand among their parent's
        // children, so the comparison covers the order of the sections as well as their titles.
        for (SectionCard* card : screen->findChildren<SectionCard*>()) {
            titles.append(card->title());
        }
        EXPECT_EQ(titles, c.titles);
        auto* pregnancy = screen->findChild<SectionCard*>(QStringLiteral("drugSection_pregnancy"));
        // The pregnancy section has no text of its own in the drug: it shows the label of the
        // drug's pregnancy tag, the same text the filter uses.
        EXPECT_EQ(pregnancy->shownText(), i18n::t("drugFilters.pregnancy_contraind", c.lang));
        EXPECT_EQ(
            screen->findChild<SectionCard*>(QStringLiteral("drugSection_indications"))->shownText(),
            QString::fromUtf8(c.indications));
        EXPECT_EQ(
            screen->findChild<SectionCard*>(QStringLiteral("drugSection_dosing"))->shownText(),
            QString::fromUtf8(c.dosing));
        // The link in the interactions shows as a pill with its label.
        auto* linked = screen->findChild<SectionCard*>(QStringLiteral("drugSection_interactions"))
                           ->findChild<LinkedText*>();
        ASSERT_NE(linked, nullptr);
        ASSERT_EQ(linked->pills().size(), 1);
        // The label stays Turkish in all three languages, since the fixture translates no
        // interactions text and the Turkish one stands in.
        EXPECT_EQ(linked->pills().first().label, "Varfarin");
        // The plain text leaves out the words of the pill, so only the rest of the sentence
        // remains; trimming removes the space that followed the link.
        EXPECT_EQ(linked->shownPlainText().trimmed(), "ile kanama riski artar.");
        EXPECT_EQ(screen->findChild<BrandNamesCard*>()->tagTexts(),
                  (QStringList{"Coumadin", "Orfarin"}));
        EXPECT_EQ(screen->findChild<drug_page_parts::MarketProductsCard*>(), nullptr)
            << "market switched off";
    }
}

TEST_F(DrugScreensTest, MonographWithoutOptionalSectionsAndWithAMissingNote) {
    setLang(QStringLiteral("en"));
    auto* screen = open<DrugDetailScreen>(QStringLiteral("/drugs/diltiazem"), 1000);
    ASSERT_NE(screen, nullptr);
    QStringList names;
    for (SectionCard* card : screen->findChildren<SectionCard*>()) {
        names.append(card->objectName());
    }
    // Seven sections against warfarin's nine: without a pregnancy tag and a spot note, those two
    // are left out rather than shown empty.
    EXPECT_EQ(names, (QStringList{"drugSection_indications", "drugSection_dosing",
                                  "drugSection_monitoring", "drugSection_contraindications",
                                  "drugSection_sideEffects", "drugSection_interactions",
                                  "drugSection_mechanism"}));
    EXPECT_EQ(screen->findChild<BrandNamesCard*>(), nullptr);
    auto* title = screen->findChild<TwoLineTitle*>();
    // Without brand names the title is the generic name alone, with no empty brackets after it.
    EXPECT_EQ(title->firstLine()->text(), "Diltiazem");

    // The opposite case: the drug names a note, but no text exists for it. The section still
    // appears and shows the full key.
    auto* amox = open<DrugDetailScreen>(QStringLiteral("/drugs/amoksisilin"), 1000);
    EXPECT_EQ(amox->findChild<SectionCard*>(QStringLiteral("drugSection_spotNote"))->shownText(),
              "drugSpotNotes.no_such_note");
}

TEST_F(DrugScreensTest, MarketSectionCountsAndBrandFirstOrder) {
    setLang(QStringLiteral("en"));
    setMarket(true);
    auto* screen = open<DrugDetailScreen>(QStringLiteral("/drugs/warfarin"), 1000);
    ASSERT_NE(screen, nullptr);
    auto* market = screen->findChild<drug_page_parts::MarketProductsCard*>();
    ASSERT_NE(market, nullptr);
    QStringList rows;
    for (MarketProductRow* row : market->rows()) {
        rows.append(row->row().brandName);
    }
    // Coumadin and Orfarin are the drug's brand names: first; then index order.
    EXPECT_EQ(rows, (QStringList{"Coumadin 5 mg", "Orfarin 5 mg", "Antikoagülan A", "Babil 1 mg",
                                 "Delta 2 mg"}));
    ASSERT_NE(market->moreLabel(), nullptr);
    // Eight products less the five rows shown.
    EXPECT_EQ(market->moreLabel()->text(), "3 more");
    EXPECT_EQ(market->seeAllButton()->text(), "See all (8)");
    // The first row is "Coumadin 5 mg", the second name in the fixture and hence mp_warf2. The id
    // shows that the tap follows the sorted row and not the product's place in the catalog.
    QTest::mouseClick(market->rows().first(), Qt::LeftButton);
    settle();
    EXPECT_EQ(m_router->currentLocation(), "/market-products/mp_warf2");
    m_router->pop();
    settle();
    // The screen and its card are looked up again after the return instead of reusing the pointers
    // from before.
    auto* again = currentScreen<DrugDetailScreen>();
    ASSERT_NE(again, nullptr);
    again->findChild<drug_page_parts::MarketProductsCard*>()->seeAllButton()->click();
    settle();
    EXPECT_EQ(m_router->currentLocation(), "/market-products?drug=warfarin");

    // The edges of the limit of five: at exactly five nothing is left over, so there is no "more"
    // label, while the button with the total stays even for a single product.
    for (const auto& [count, rowsShown, seeAll] :
         {std::tuple{5, 5, "See all (5)"}, std::tuple{1, 1, "See all (1)"}}) {
        replaceCatalog(drug_fixture::makeCatalog(count));
        auto* page = open<DrugDetailScreen>(QStringLiteral("/drugs/warfarin"), 1000);
        auto* card = page->findChild<drug_page_parts::MarketProductsCard*>();
        ASSERT_NE(card, nullptr) << count;
        EXPECT_EQ(card->rows().size(), rowsShown);
        EXPECT_EQ(card->moreLabel(), nullptr);
        EXPECT_EQ(card->seeAllButton()->text(), QString::fromUtf8(seeAll));
    }
    // The switch turned off hides the section at once.
    auto* page = currentScreen<DrugDetailScreen>();
    // The open page has to react by itself; it is not opened again before the check. Settling lets
    // the removed card be deleted, as findChild would still find it until then.
    setMarket(false);
    settle();
    EXPECT_EQ(page->findChild<drug_page_parts::MarketProductsCard*>(), nullptr);
}

TEST_F(DrugScreensTest, SourceCardOpensTheHttpsAddress) {
    setLang(QStringLiteral("tr"));
    auto* screen = open<DrugDetailScreen>(QStringLiteral("/drugs/parasetamol"), 1000);
    ASSERT_NE(screen, nullptr);
    auto* source = screen->findChild<SourceCard*>();
    ASSERT_NE(source, nullptr);
    EXPECT_EQ(source->text(), "Kaynak");
    EXPECT_EQ(source->referenceText(), "Örnek kaynak, 2024.");
    EXPECT_EQ(source->urlText(), "https://example.org/drugs/parasetamol");
    QTest::mouseClick(source, Qt::LeftButton);
    // The address may be opened only after the click has been handled, so the test waits for the
    // record instead of reading it at once.
    ASSERT_TRUE(waitUntil([this] { return !m_launcher->opened.isEmpty(); }));
    // Comparing the whole list also shows that one click opens the address once.
    EXPECT_EQ(m_launcher->opened, QList<QUrl>{QUrl("https://example.org/drugs/parasetamol")});
}

TEST_F(DrugScreensTest, UnknownDrugGoesHomeAndBackWithoutHistoryGoesToTheList) {
    // Does not use open(), because its settling would run the redirect before the intermediate
    // state with the progress display could be seen.
    m_router->go(QStringLiteral("/drugs/no-such-drug"));
    m_view->resize(900, 700);
    m_view->show();
    auto* missing = currentScreen<DrugDetailScreen>();
    ASSERT_NE(missing, nullptr);
    EXPECT_TRUE(missing->showsProgress());
    // The redirect needs the event loop, so this waits for the location to change.
    ASSERT_TRUE(waitUntil([this] { return m_router->currentLocation() == "/"; }));

    auto* screen = open<DrugDetailScreen>(QStringLiteral("/drugs/ibuprofen"), 900);
    ASSERT_NE(screen, nullptr);
    EXPECT_FALSE(screen->showsProgress());
    auto* bar = qobject_cast<CorAppBar*>(screen->appBar());
    ASSERT_NE(bar, nullptr);
    // The monograph is the only page in the history here, yet it has a back button, and that
    // button leads to the list rather than home.
    ASSERT_TRUE(bar->backButton() && bar->backButton()->isVisible())
        << "shown with nothing to go back to";
    QTest::mouseClick(bar->backButton(), Qt::LeftButton);
    settle();
    EXPECT_EQ(m_router->currentLocation(), "/drugs");
}

TEST_F(DrugScreensTest, ScreenshotsOfTheListAndTheMonograph) {
    // Switched on so that the monograph's pictures include the market section.
    setMarket(true);
    ScreenshotSeries series;
    series.langs = {QStringLiteral("tr"), QStringLiteral("de"), QStringLiteral("en")};
    series.widths = {1280, 400};
    series.applyTheme = [this](bool dark) {
        applyTheme(dark);
    };
    series.applyLang = [this](const QString& lang) {
        setLang(lang);
    };
    // Called for each combination of the series, with the theme and language hooks above supplying
    // the look. An ASSERT in here leaves only the current combination; the next one still runs.
    series.run([this](const ScreenshotCase& shot) {
        auto* list = open<DrugReferenceScreen>(QStringLiteral("/drugs"), shot.width, 900);
        ASSERT_NE(list, nullptr);
        // The wide pictures show the open panel with two tags chosen, the narrow ones the plain
        // list; the panel in a narrow window has its own picture below.
        if (shot.width == 1280) {
            list->togglePanel();
            list->toggleTag(QStringLiteral("pregnancy_safe"));
            list->toggleTag(QStringLiteral("pregnancy_caution"));
        }
        settleAnimations(); // the panel's opening among them
        // The tag of the case is part of the name, which keeps the pictures of different cases
        // apart.
        expectScreenshot(m_view.get(), QStringLiteral("drug_list_") + shot.tag(), shot.dark);
        if (shot.width == 400) {
            // Tags chosen in the narrow window: the bar goes on in a second row.
            list->toggleTag(QStringLiteral("renal_dose_adj"));
            list->toggleTag(QStringLiteral("hf_contraind"));
            // No drug has both tags, so this picture shows the two-row bar above the empty note.
            settleAnimations();
            expectScreenshot(m_view.get(), QStringLiteral("drug_filter_bar_") + shot.tag(),
                             shot.dark);
        }
        if (shot.width == 400) {
            // The narrow window with the panel open, as tall as a laptop's window.
            list = open<DrugReferenceScreen>(QStringLiteral("/drugs"), shot.width, 800);
            // Opened anew, so the tags chosen for the previous picture are gone and the panel
            // starts closed; the toggle below therefore opens it.
            ASSERT_NE(list, nullptr);
            list->togglePanel();
            settleAnimations();
            expectScreenshot(m_view.get(), QStringLiteral("drug_filter_panel_") + shot.tag(),
                             shot.dark);
        }
        auto* page = open<DrugDetailScreen>(QStringLiteral("/drugs/warfarin"), shot.width, 1400);
        ASSERT_NE(page, nullptr);
        expectScreenshot(m_view.get(), QStringLiteral("drug_monograph_") + shot.tag(), shot.dark);
    });
}

} // namespace ui_drug_screens_test
