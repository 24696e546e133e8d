/*
 * Checks the flowchart list and the flowchart page the way a user meets them: a router opens a
 * path in a window, and the tests click, toggle, switch language and read back the widgets.
 * Content starts as JSON, is parsed into a catalog, and reaches the screens by two ways that must
 * agree: the overridden catalog provider, which reads the fixture's current catalog, and the
 * translation overlay set through i18n. To change content while a screen is open, both are
 * replaced first, then the holder is invalidated and settled. The screen lookups search the view,
 * so a test has to open a path before it uses them.
 */
#include "core/content_test_support.h"
#include "core/data/l10n/i18n.h"
#include "core/data/l10n/text_tree_json.h"
#include "core/models/content_catalog.h"
#include "core/services/content_bundle_parser.h"
#include "system/providers/content_catalog_provider.h"
#include "ui/app_router.h"
#include "ui/kit/card.h"
#include "ui/kit/card_list_view.h"
#include "ui/kit/pill.h"
#include "ui/kit/text_label.h"
#include "ui/platform/uri_helper.h"
#include "ui/router.h"
#include "ui/screens/flowchart_detail_screen.h"
#include "ui/screens/flowchart_reference_screen.h"
#include "ui/widgets/cor_bottom_nav.h"
#include "ui/widgets/cor_choice_chip.h"
#include "ui/widgets/cor_search_bar.h"
#include "ui/widgets/linked_text.h"
#include "ui/widgets/site_footer.h"

#include "kit_fixture.h"
#include "support/real_backend.h"
#include "support/recording_launcher.h"
#include "support/router_view.h"
#include "support/screenshot.h"
#include "support/shown.h"
#include "support/window_input.h"

#include <QFile>
#include <QMenu>
#include <QScrollBar>
#include <QTest>

namespace ui_flowchart_screens_test {

using namespace content_test;

namespace {

// The catalog the holder hands out; a test changes it and asks the holder to build again.
class TestCatalogNotifier : public ContentCatalogNotifier {
public:
    // Keeps the address of the test's catalog pointer, not its value, so a later build sees
    // whatever the test has assigned since.
    explicit TestCatalogNotifier(ContentCatalogPtr* source) : m_source(source) {}

protected:
    // Runs again after each invalidate. It hands out the catalog pointer as it stands at that
    // moment.
    QCoro::Task<ContentCatalogPtr> build() override {
        ContentCatalogPtr copy = *m_source;
        co_return copy;
    }

private:
    ContentCatalogPtr* m_source;
};

const char* const chestPainTr = "Göğüs ağrısı";

// A long flowchart in the line mark-up, in Turkish with English and German translations.
Json chestPain() {
    // The helper supplies the id, the category and a base object; the lines below overwrite the
    // texts a test looks at. Turkish stands in the flowchart itself, while English and German come
    // from the localizations.
    Json f = flowchart("chest_pain", "cardiovascular");
    f["title"] = chestPainTr;
    f["subtitle"] = "Akut göğüs ağrısında ilk yaklaşım";
    f["overview"] = "Risk için [HEART](calc:heart) skorunu kullanın.";
    // Mixes what the page has to tell apart: numbered steps, items indented under a step, and a
    // blank line that must add neither a step nor an item.
    f["initialAssessment"] = "1. Hava yolu, solunum, dolaşım\n2. On dakika içinde 12 derivasyonlu "
                             "EKG\n  - ST yükselmesi\n  - Yeni sol dal bloğu\n\n"
                             "3. Troponin (0 ve 3. saat)";
    f["decisionPoints"] = "- STEMI: kateter laboratuvarı\n- NSTEMI: risk sınıflaması";
    // The second line begins with a digit and a point but is a dose, not a step, and the third has
    // a two-digit number. So the page must show steps 1 and 10 with one plain line between them.
    f["management"] = "1. Aspirin 300 mg çiğnetilir\n1.5 mg/kg enoksaparin yerine ağırlık "
                      "ayarlı doz\n10. Ağrı için titre edilen opioid";
    f["disposition"] = "Yüksek risk: koroner yoğun bakım";
    f["keyPearls"] = "• Normal EKG akut koroner sendromu dışlamaz";
    f["reference"] = "ESC 2023 akut koroner sendrom kılavuzu";
    // The address is set only here, not in the translations, so one erase in makeContent removes
    // it for every language.
    f["referenceUrl"] = "https://example.org/esc-acs";
    return f;
}

// Uses the same field names as the flowchart, since a translation is looked up field by field. The
// line structure matches the Turkish text, so the tests can count steps and items in English.
Json englishChestPain() {
    return Json{
        {"title", "Chest pain"},
        {"subtitle", "First steps in acute chest pain"},
        {"overview", "Use the [HEART](calc:heart) score for risk."},
        {"initialAssessment",
         "1. Airway, breathing, circulation\n2. 12-lead ECG within ten minutes\n"
         "  - ST elevation\n  - New left bundle branch block\n\n3. Troponin at 0 and 3 hours"},
        {"decisionPoints", "- STEMI: catheter laboratory\n- NSTEMI: risk stratification"},
        {"management", "1. Aspirin 300 mg chewed\n1.5 mg/kg enoxaparin or a weight-adjusted "
                       "dose\n10. Titrated opioid for pain"},
        // A blank translation: the section is left out in English.
        {"disposition", "  "},
        {"keyPearls", "• A normal ECG does not rule out an acute coronary syndrome"},
        {"reference", "ESC 2023 guideline on acute coronary syndromes"}};
}

// Has a text for every section, also for the disposition that is blank in English. A switch from
// English to German therefore has to add a section to a page that is already open.
Json germanChestPain() {
    return Json{{"title", "Brustschmerz"},
                {"subtitle", "Erste Schritte beim akuten Brustschmerz"},
                {"overview", "Zur Risikoabschätzung den [HEART](calc:heart)-Score verwenden."},
                {"initialAssessment",
                 "1. Atemweg, Atmung, Kreislauf\n2. 12-Kanal-EKG innerhalb von zehn Minuten\n"
                 "  - ST-Hebung\n  - Neuer Linksschenkelblock\n\n3. Troponin bei 0 und 3 Stunden"},
                {"decisionPoints", "- STEMI: Herzkatheterlabor\n- NSTEMI: Risikostratifizierung"},
                {"management",
                 "1. Aspirin 300 mg zerkaut\n1.5 mg/kg Enoxaparin oder gewichtsadaptierte "
                 "Dosis\n10. Titriertes Opioid gegen Schmerzen"},
                {"disposition", "Hohes Risiko: kardiologische Intensivstation"},
                {"keyPearls", "• Ein normales EKG schließt ein akutes Koronarsyndrom nicht aus"},
                {"reference", "ESC-Leitlinie 2023 zum akuten Koronarsyndrom"}};
}

// One row of the table below: the id and category go into the flowchart, the Turkish title too,
// and the other two titles go into the localizations.
struct Short {
    const char* id;
    const char* category;
    const char* tr;
    const char* en;
    const char* de;
};

// With the long flowchart in front the categories run cardiovascular, respiratory, cardiovascular,
// trauma, wilderness. That gives four category chips for five cards, and the cardiovascular filter
// leaves two cards. Reordering the rows changes the expected lists in the tests.
const Short shortOnes[] = {
    {"asthma", "respiratory", "Astım atağı", "Asthma attack", "Asthmaanfall"},
    {"syncope", "cardiovascular", "Senkop", "Syncope", "Synkope"},
    {"burns", "trauma", "Yanıklar", "Burns", "Verbrennungen"},
    {"altitude", "wilderness", "Yükseklik hastalığı", "Altitude sickness", "Höhenkrankheit"},
};

// What a test shows: the catalog, and the content translations laid over the built-in tables.
// The bundle parser refuses blank translations, but a translation can still read blank to the
// page (a later overlay, a text of white space only in another form), so the overlay may hold
// blanks the catalog's own bundle could not.
struct Content {
    // What the provider hands to the screens.
    ContentCatalogPtr catalog;
    // Nested by language, then "flowcharts", then id, then field, the same shape as the bundle's
    // own localizations.
    Json localizations;
};

// The long flowchart first, then four short ones. `englishReference` replaces the English
// reference of the long one in the overlay when given.
Content makeContent(std::optional<std::string> englishReference = std::nullopt,
                    bool withUrl = true) {
    // The explicit array call keeps the single object inside an array. Chest pain has to stay at
    // index 0, because the erase below addresses it by position.
    Json list = Json::array({chestPain()});
    for (const Short& s : shortOnes) {
        Json f = flowchart(s.id, s.category);
        f["title"] = s.tr;
        list.push_back(f);
    }
    // Leaves the source with its text alone, so the page has nothing to link to.
    if (!withUrl) {
        list[0].erase("referenceUrl");
    }
    Json b = bundle(Json{{"flowcharts", list}});
    // Both names are references into the bundle, so what is written through them below changes the
    // bundle that gets parsed.
    Json& en = b["localizations"]["en"]["flowcharts"];
    Json& de = b["localizations"]["de"]["flowcharts"];
    en["chest_pain"] = englishChestPain();
    de["chest_pain"] = germanChestPain();
    for (const Short& s : shortOnes) {
        en[s.id]["title"] = s.en;
        en[s.id]["subtitle"] = "Short algorithm";
        de[s.id]["title"] = s.de;
        de[s.id]["subtitle"] = "Kurzer Algorithmus";
    }
    // Copied at this point on purpose: the overlay keeps the blank English disposition, while the
    // next line gives the bundle a real word the parser accepts. Copied after that line, the
    // overlay would say "Admission" and the English page would show a sixth section.
    Json overlay = b["localizations"];
    en["chest_pain"]["disposition"] = "Admission";
    // Only the overlay is changed. The parsed bundle keeps its non-blank reference, so a test may
    // pass a single space here without the parser refusing it.
    if (englishReference) {
        overlay["en"]["flowcharts"]["chest_pain"]["reference"] = *englishReference;
    }
    auto catalog = std::make_shared<const ContentCatalog>(
        ContentCatalog::bundled().mergeBundle(ContentBundleParser::parseMap(b, false)));
    return {catalog, overlay};
}

// Puts the catalog provider, the translation overlay and a recording launcher in place for each
// test, and offers helpers that read the screens back as plain strings. The container, the router
// and the view come from the base classes.
class FlowchartScreensTest : public KitFixture, public RouterAndView {
protected:
    void SetUp() override {
        KitFixture::SetUp();
        // Sets the catalog before the provider is overridden, so the first build already finds one
        // to hand out.
        useContent(makeContent());
        m_container.overrideProvider(contentCatalogProvider, [this](StateContainer&) {
            return std::make_unique<TestCatalogNotifier>(&m_catalog);
        });
        // Takes the place of the real launcher, so an opened address is recorded and can be
        // compared.
        m_launcher = installRecordingLauncher(m_container);
    }

    void TearDown() override {
        freeRouterAndView();
        // The overlay does not belong to the fixture and would stay in force for the next test, so
        // it is put back to an empty table once the view is gone.
        i18n::setRemoteLocalizationOverlay(TextNode::emptyTable());
    }

    // Replaces the catalog and the overlay together but tells nobody. That is enough before the
    // provider is first built; with a built holder setCatalog has to be used.
    void useContent(const Content& content) {
        m_catalog = content.catalog;
        i18n::setRemoteLocalizationOverlay(text_tree_json::fromJson(content.localizations));
    }

    // Passes the overlay on explicitly, because it may differ from the catalog's own
    // localizations, as with the blank texts of makeContent.
    void setContent(const Content& content) { setCatalog(content.catalog, content.localizations); }

    // Without translations of its own the catalog's are laid over the tables.
    void setCatalog(ContentCatalogPtr catalog, const Json& localizations = Json::object()) {
        // Has to be worked out before the next line moves the catalog pointer away. An empty
        // object counts as "none given", so an empty overlay cannot be asked for this way.
        const Json overlay = localizations.empty() ? catalog->localizations() : localizations;
        useContent({std::move(catalog), overlay});
        auto& holder = m_container.get(contentCatalogProvider);
        // The new catalog is already in place here, so the rebuild picks it up. Settling waits for
        // that build, and the event loop then lets an open screen take the change in.
        holder.invalidate();
        settle(holder);
        QCoreApplication::processEvents();
    }

    // The router's view showing `location` (pushed over the list when `overList`).
    QWidget* open(const QString& location, int width = 1280, int height = 900,
                  bool overList = false) {
        // Language, theme and catalog are settled before the view exists, so a test's first look
        // does not meet a screen that is still loading.
        settle(m_container.get(languageProvider));
        settle(m_container.get(themeProvider));
        settle(m_container.get(contentCatalogProvider));
        makeRouterAndView(m_container);
        if (overList) {
            // Leaves two entries on the router's stack, the list below and the location on top.
            // The other branch leaves only the location.
            m_router->go(QStringLiteral("/flowcharts"));
            m_router->push(location);
        } else {
            m_router->go(location);
        }
        // Sized before it is shown, so the first visible layout already has the width under test.
        m_view->resize(width, height);
        m_view->show();
        QCoreApplication::processEvents();
        return m_view.get();
    }

    // Searches the view on every call, as the screens come and go with navigation. The result is
    // null when the view holds no such screen, so check it before use where that can happen.
    FlowchartReferenceScreen* list() { return m_view->findChild<FlowchartReferenceScreen*>(); }
    FlowchartDetailScreen* page() { return m_view->findChild<FlowchartDetailScreen*>(); }

    // Returns nothing when the card list is hidden, even if it still has rows, so an empty view
    // reads as an empty list here. The screen's own cardTitles makes no such check.
    QStringList cardTitles() {
        CardListView* cards = list()->cardList();
        return cards && cards->isVisibleTo(m_view.get()) ? list()->cardTitles() : QStringList();
    }
    // Opens the card of the row as a user does: scrolled into view, clicked through the window.
    void clickCard(int row) {
        // The row counts the cards now shown, so with a filter on, row 0 is the first match. The
        // scroll must have taken effect before the rectangle is read, otherwise the click could
        // land beside the card.
        CardListView* cards = list()->cardList();
        cards->scrollTo(cards->model()->index(row, 0));
        QCoreApplication::processEvents();
        clickThroughWindow(cards->viewport(), cards->rowRect(row).center());
        QCoreApplication::processEvents();
    }

    // Marks a selected chip with a star, as in "All*", so one comparison covers labels, order and
    // selection.
    QStringList chipLabels() {
        QStringList out;
        for (CorChoiceChip* chip : list()->chips()) {
            out.append(chip->label() + (chip->isSelected() ? QStringLiteral("*") : QString()));
        }
        return out;
    }

    QString countShown() {
        auto* count = shown<TextLabel>(m_view.get(), QStringLiteral("flowchartCount"));
        // A marker of its own, so a missing count does not look like an empty one.
        return count ? count->text() : QStringLiteral("<none>");
    }

    // The titles of the sections shown, with "-" for collapsed ones.
    QStringList sectionsShown() {
        // A section keeps its index when another is left out; the missing one is null and skipped.
        // In English index 3 is blank, so the titles come from 0, 1, 2, 4 and 5.
        QStringList out;
        for (int i = 0; i < 6; ++i) {
            if (FlowchartSection* s = page()->section(i)) {
                out.append(s->title() + (s->isExpanded() ? QString() : QStringLiteral(" -")));
            }
        }
        return out;
    }

    // Returns at once when no card list is there. Otherwise it repaints on each poll and waits
    // until every row has reached 1.0. The ASSERT leaves only this helper, so the calling test
    // goes on after a timeout, though it is marked as failed.
    void waitForEntrance() {
        CardListView* cards = list() ? list()->cardList() : nullptr;
        if (!cards) {
            return;
        }
        ASSERT_TRUE(waitUntil([cards] {
            cards->viewport()->repaint();
            for (int row = 0; row < cards->model()->rowCount(); ++row) {
                if (cards->entranceProgress(row) < 1.0) {
                    return false;
                }
            }
            return true;
        }));
    }

    // The overridden notifier reads this member by address. Assigning to it does not by itself
    // refresh a holder that has already been built.
    ContentCatalogPtr m_catalog;
    std::shared_ptr<RecordingLauncher> m_launcher;
};

// ---- the list

TEST_F(FlowchartScreensTest, ListShowsChipsInFirstAppearanceOrderAndCountsEveryFlowchart) {
    setLang(QStringLiteral("en"));
    open(QStringLiteral("/flowcharts"));
    ASSERT_NE(list(), nullptr);
    EXPECT_EQ(chipLabels(), (QStringList{"All*", "Cardiovascular", "Respiratory", "Trauma",
                                         "flowchartCategories.wilderness"}));
    EXPECT_EQ(cardTitles(), (QStringList{"Chest pain", "Asthma attack", "Syncope", "Burns",
                                         "Altitude sickness"}));
    EXPECT_EQ(countShown(), "5");
    EXPECT_EQ(list()->searchBar()->placeholderText(), "Search all content...");

    // Chip 0 is "All", so the categories begin at 1.
    QTest::mouseClick(list()->chips().at(1), Qt::LeftButton);
    QCoreApplication::processEvents();
    EXPECT_EQ(list()->selectedCategory(), "cardiovascular");
    EXPECT_EQ(chipLabels().at(1), "Cardiovascular*");
    EXPECT_EQ(cardTitles(), (QStringList{"Chest pain", "Syncope"}));
    // The count stays at 5 with two cards showing: it gives the size of the catalog, not of the
    // filtered list.
    EXPECT_EQ(countShown(), "5");

    // Category pills follow the same labels, an untranslated key shows as the key.
    EXPECT_EQ(list()->cardCategories(), (QStringList{"Cardiovascular", "Cardiovascular"}));
}

TEST_F(FlowchartScreensTest, ANewCatalogKeepsTheChosenCategoryEvenWhenItIsGone) {
    setLang(QStringLiteral("en"));
    open(QStringLiteral("/flowcharts"));
    list()->selectCategory(QStringLiteral("wilderness"));
    QCoreApplication::processEvents();
    EXPECT_EQ(cardTitles(), QStringList{"Altitude sickness"});

    // One trauma flowchart and nothing else, so the chosen category has no match left.
    Json only = bundle(Json{{"flowcharts", Json::array({flowchart("x", "trauma")})}});
    setCatalog(std::make_shared<const ContentCatalog>(
        ContentCatalog::bundled().mergeBundle(ContentBundleParser::parseMap(only, false))));
    EXPECT_EQ(list()->selectedCategory(), "wilderness");
    // Neither label has a star: the choice is kept although no chip stands for it, and it does not
    // fall back to "All".
    EXPECT_EQ(chipLabels(), (QStringList{"All", "Trauma"}));
    EXPECT_TRUE(cardTitles().isEmpty());
    EXPECT_EQ(shown<TextLabel>(m_view.get(), QStringLiteral("flowchartEmptyText"))->text(),
              "No flowcharts found");
    EXPECT_EQ(shown<QWidget>(m_view.get(), QStringLiteral("flowchartHeader")), nullptr);
}

TEST_F(FlowchartScreensTest, ACatalogWithoutFlowchartsShowsTheEmptyViewAndNoFooter) {
    // The built-in catalog alone brings no flowcharts, so only the "All" chip is left.
    setCatalog(std::make_shared<const ContentCatalog>(ContentCatalog::bundled()));
    setLang(QStringLiteral("de"));
    open(QStringLiteral("/flowcharts"));
    EXPECT_EQ(chipLabels(), QStringList{"Alle*"});
    ASSERT_NE(shown<TextLabel>(m_view.get(), QStringLiteral("flowchartEmptyText")), nullptr);
    EXPECT_EQ(shown<QWidget>(m_view.get(), QStringLiteral("flowchartHeader")), nullptr);
    EXPECT_TRUE(allShown<SiteFooter>(list(), QString()).isEmpty());
}

TEST_F(FlowchartScreensTest, SearchAndCardsNavigateAndTheListStaysAsItWas) {
    setLang(QStringLiteral("en"));
    open(QStringLiteral("/flowcharts"), 400);
    list()->selectCategory(QStringLiteral("respiratory"));
    QCoreApplication::processEvents();
    // The search bar works as a button here: a click leads to the search page instead of taking
    // text in place.
    QTest::mouseClick(list()->searchBar(), Qt::LeftButton);
    QCoreApplication::processEvents();
    EXPECT_EQ(m_router->currentPath(), "/search");
    m_router->pop();
    QCoreApplication::processEvents();
    ASSERT_NE(list(), nullptr);
    // The filter has to survive the way to the search page and back, not just the list itself.
    EXPECT_EQ(list()->selectedCategory(), "respiratory");
    EXPECT_EQ(cardTitles(), QStringList{"Asthma attack"});

    // Asthma is the second flowchart of the catalog but row 0 under the respiratory filter, so
    // this also checks that a row leads to the right id. Depth 2 means the list is still below the
    // page.
    clickCard(0);
    EXPECT_EQ(m_router->currentPath(), "/flowcharts/asthma");
    EXPECT_EQ(m_router->depth(), 2);
}

TEST_F(FlowchartScreensTest, TheBottomNavigationShowsOnlyInNarrowWindowsWithoutTheGate) {
    struct Case {
        int width;
        bool gate;
        bool nav;
    };
    // The limit lies between 799 and 800: the bar shows at 799 and is gone at 800. With the gate
    // on it stays away even at 400.
    for (const Case& c : {Case{400, false, true}, Case{799, false, true}, Case{800, false, false},
                          Case{1280, false, false}, Case{400, true, false}}) {
        setGate(c.gate);
        open(QStringLiteral("/flowcharts"), c.width);
        QCoreApplication::processEvents();
        CorBottomNav* nav = list()->findChild<CorBottomNav*>();
        // A bar that was not created and one that is hidden both count as not shown.
        EXPECT_EQ(nav != nullptr && nav->isVisibleTo(m_view.get()), c.nav)
            << c.width << (c.gate ? " gate" : "");
    }
    // The last case left the gate on, so it is turned off first. The window then shrinks from 1280
    // to 500 without a new open, and the bar must appear on the living screen.
    setGate(false);
    open(QStringLiteral("/flowcharts"), 1280);
    m_view->resize(500, 900);
    QCoreApplication::processEvents();
    EXPECT_NE(list()->findChild<CorBottomNav*>(), nullptr);
}

TEST_F(FlowchartScreensTest, CardsFadeInOneAfterAnother) {
    open(QStringLiteral("/flowcharts"));
    CardListView* cards = list()->cardList();
    // Stops the test when rows are missing, because row 4 is read below.
    ASSERT_EQ(cards->model()->rowCount(), 5);
    // At once the first card has begun; the fifth comes 140 ms behind it.
    cards->viewport()->repaint();
    EXPECT_GT(cards->entranceProgress(0), 0.0);
    EXPECT_LT(cards->entranceProgress(4), cards->entranceProgress(0));
    waitForEntrance();
}

// ---- the page

TEST_F(FlowchartScreensTest, ThePageShowsTheNonBlankSectionsInOrderAndTheSource) {
    setLang(QStringLiteral("en"));
    open(QStringLiteral("/flowcharts/chest_pain"));
    ASSERT_NE(page(), nullptr);
    EXPECT_EQ(shown<TextLabel>(m_view.get(), QStringLiteral("flowchartTitle"))->text(),
              "Chest pain");
    // The blank English disposition is left out and does not fall back to the Turkish text, so
    // five of the six sections show.
    EXPECT_EQ(sectionsShown(), (QStringList{"Initial Assessment", "Decision Points", "Management",
                                            "Key Pearls", "Source"}));
    EXPECT_EQ(shown<TextLabel>(m_view.get(), QStringLiteral("flowchartSourceText"))->text(),
              "ESC 2023 guideline on acute coronary syndromes");
    // The overview's calculator link opens the calculator with its summary.
    LinkedText* overview = shown<LinkedText>(m_view.get(), QStringLiteral("flowchartOverview"));
    ASSERT_NE(overview, nullptr);
    EXPECT_TRUE(overview->openCalcWithSummary());
    ASSERT_EQ(overview->pills().size(), 1);
    // The pill takes its label from the words in brackets of [HEART](calc:heart), not from the
    // target.
    EXPECT_EQ(overview->pills().at(0).label, "HEART");

    // Switches the open page. German has a disposition, so the section must appear in its place
    // between management and key pearls, not at the end.
    setLang(QStringLiteral("de"));
    QCoreApplication::processEvents();
    EXPECT_EQ(sectionsShown(), (QStringList{"Erstbeurteilung", "Entscheidungspunkte", "Behandlung",
                                            "Weiteres Vorgehen", "Wichtige Hinweise", "Quelle"}));
}

TEST_F(FlowchartScreensTest, LinesShowAsStepsItemsAndPlainText) {
    setLang(QStringLiteral("en"));
    open(QStringLiteral("/flowcharts/chest_pain"));
    QWidget* management = page()->section(2);
    ASSERT_NE(management, nullptr);
    QStringList numbers;
    // The number is read from the accessible name, so the check does not depend on how the widget
    // draws it.
    for (QWidget* n : management->findChildren<QWidget*>(QStringLiteral("flowchartStepNumber"))) {
        numbers.append(n->accessibleName());
    }
    // "10." has to be read as a whole number, and "1.5 mg/kg" must not turn up as another step 1.
    EXPECT_EQ(numbers, (QStringList{"1", "10"}));
    QStringList plain;
    for (auto* line : management->findChildren<LinkedText*>(QStringLiteral("flowchartLine"))) {
        plain.append(line->text());
    }
    EXPECT_EQ(plain, QStringList{"1.5 mg/kg enoxaparin or a weight-adjusted dose"});

    QWidget* first = page()->section(0);
    const auto items = first->findChildren<LinkedText*>(QStringLiteral("flowchartItem"));
    ASSERT_EQ(items.size(), 2);
    EXPECT_EQ(items.at(0)->text(), "ST elevation");
    const auto steps = first->findChildren<LinkedText*>(QStringLiteral("flowchartStep"));
    ASSERT_EQ(steps.size(), 3);
    // Indented items stand 16 px further right than the steps' text starts at the number.
    const int stepLeft =
        steps.at(0)->parentWidget()->mapFromGlobal(steps.at(0)->mapToGlobal(QPoint(0, 0))).x();
    // Dot and number are both mapped to the section's own coordinates, since they may sit in
    // different parents and their plain x values could not be compared.
    const int itemDot = first->findChildren<QWidget*>(QStringLiteral("flowchartBullet"))
                            .at(0)
                            ->mapTo(first, QPoint(0, 0))
                            .x();
    const int numberLeft = first->findChildren<QWidget*>(QStringLiteral("flowchartStepNumber"))
                               .at(0)
                               ->mapTo(first, QPoint(0, 0))
                               .x();
    EXPECT_EQ(itemDot - numberLeft, 16);
    // Position of the step's text within its parent; above zero means room is left in front of it.
    EXPECT_GT(stepLeft, 0);
}

TEST_F(FlowchartScreensTest, SectionsToggleAndKeepTheirStateAcrossALanguageSwitch) {
    setLang(QStringLiteral("en"));
    open(QStringLiteral("/flowcharts/chest_pain"));
    // The expanded flag flips at once, but the body is hidden only later, so the test waits for
    // that separately.
    QTest::mouseClick(page()->section(1)->headerButton(), Qt::LeftButton);
    EXPECT_FALSE(page()->section(1)->isExpanded());
    ASSERT_TRUE(waitUntil([this] { return !page()->section(1)->bodyArea()->isVisible(); }));
    // Turkish brings back the section at index 3 that English leaves out. The collapsed mark must
    // still be on index 1 after the page has been filled again.
    setLang(QStringLiteral("tr"));
    QCoreApplication::processEvents();
    EXPECT_EQ(sectionsShown(), (QStringList{"İlk Değerlendirme", "Karar Noktaları -", "Tedavi",
                                            "Yatış / Taburculuk", "Klinik İpuçları", "Kaynak"}));
    // Enter on the focused header opens it again.
    page()->section(1)->headerButton()->setFocus(Qt::TabFocusReason);
    QTest::keyClick(page()->section(1)->headerButton(), Qt::Key_Return);
    EXPECT_TRUE(page()->section(1)->isExpanded());
}

TEST_F(FlowchartScreensTest, TheJumpMenuOpensACollapsedSectionAndScrollsItToATenth) {
    setLang(QStringLiteral("en"));
    // A low window, so the sections do not fit and the page has room to scroll.
    open(QStringLiteral("/flowcharts/chest_pain"), 1280, 500);
    QScrollArea* scroll = page()->pageScroll();
    ASSERT_NE(scroll, nullptr);
    // Collapsed first, and the hiding waited for, so that the jump really has something to open.
    page()->toggle(2);
    ASSERT_TRUE(waitUntil([this] { return !page()->section(2)->bodyArea()->isVisible(); }));

    // The caller owns the menu, so it is held in a unique_ptr.
    std::unique_ptr<QMenu> menu(page()->buildJumpMenu());
    QStringList items;
    for (QAction* action : menu->actions()) {
        items.append(action->text() + QLatin1Char('=') + action->data().toString());
    }
    // Each action carries the section's fixed index, not its place in the menu: Key Pearls is the
    // fourth entry but has index 4, because 3 is left out.
    EXPECT_EQ(items, (QStringList{"Initial Assessment=0", "Decision Points=1", "Management=2",
                                  "Key Pearls=4", "Source=5"}));
    EXPECT_EQ(page()->jumpButton()->toolTip(), "Jump to Section");

    // Where the section's top stands in the visible part of the page.
    auto topInView = [this, scroll](int index) {
        return page()->section(index)->mapTo(scroll->viewport(), QPoint(0, 0)).y();
    };
    // Rounded, not cut off: a viewport 456 high gives 45.6 and so 46. The position is compared for
    // equality, so the test has to round the same way as the page.
    const int tenth = int(std::round(0.1 * scroll->viewport()->height()));
    // The body must be visible right after the trigger, while the scroll position is waited for.
    menu->actions().at(2)->trigger();
    EXPECT_TRUE(page()->section(2)->isExpanded());
    EXPECT_TRUE(page()->section(2)->bodyArea()->isVisible());
    ASSERT_TRUE(waitUntil([&] { return topInView(2) == tenth; }))
        << "top at " << topInView(2) << ", wanted " << tenth;
    EXPECT_GT(scroll->verticalScrollBar()->value(), 0);

    // An open section only scrolls.
    page()->jumpTo(1);
    EXPECT_TRUE(page()->section(1)->isExpanded());
    ASSERT_TRUE(waitUntil([&] { return topInView(1) == tenth; }));
    // There is a flag for each of the six indexes, also for section 3, which has no widget in
    // English.
    EXPECT_EQ(page()->flags().flags(), QList<bool>(6, true));
}

TEST_F(FlowchartScreensTest, AnUnknownFlowchartGoesHome) {
    // Pushed over the list, so there are two entries to begin with. Ending at depth 1 shows that
    // going home replaced the stack and did not just add to it.
    open(QStringLiteral("/flowcharts/no_such_chart"), 1280, 900, true);
    ASSERT_TRUE(waitUntil([this] { return m_router->currentPath() == QStringLiteral("/"); }));
    EXPECT_EQ(m_router->depth(), 1);
}

TEST_F(FlowchartScreensTest, BackGoesToTheListWhenNothingIsBelow) {
    open(QStringLiteral("/flowcharts/asthma"));
    ASSERT_NE(page(), nullptr);
    // The page was opened with go, so there is no entry to pop; going back has to lead to the list
    // by its path.
    page()->goBack();
    QCoreApplication::processEvents();
    EXPECT_EQ(m_router->currentPath(), "/flowcharts");
}

TEST_F(FlowchartScreensTest, ASourceSectionThatALaterCatalogBringsOpensAndToggles) {
    // A single space as English reference and no address: the source section must be missing at
    // first.
    setContent(makeContent(std::string(" "), false));
    setLang(QStringLiteral("en"));
    open(QStringLiteral("/flowcharts/chest_pain"));
    EXPECT_EQ(page()->section(5), nullptr);
    // Collapsed now so that the new catalog can be seen to leave an existing choice alone.
    page()->toggle(0);

    // Arrives while the page is open. The new section 5 starts out open, and section 0 stays
    // closed.
    setContent(makeContent(std::string("ESC 2023"), false));
    ASSERT_NE(page()->section(5), nullptr);
    EXPECT_TRUE(page()->section(5)->isExpanded());
    EXPECT_FALSE(page()->section(0)->isExpanded());
    page()->toggle(5);
    EXPECT_FALSE(page()->section(5)->isExpanded());
    // Jumping to a section closed by hand opens it again.
    page()->jumpTo(5);
    EXPECT_TRUE(page()->section(5)->isExpanded());
    // Without an address the source is plain text, nothing to tap.
    EXPECT_EQ(shown<QWidget>(m_view.get(), QStringLiteral("flowchartSourceLink")), nullptr);
}

TEST_F(FlowchartScreensTest, TheSourceOpensItsAddressThroughTheLauncher) {
    setLang(QStringLiteral("en"));
    open(QStringLiteral("/flowcharts/chest_pain"));
    auto* link = shown<QAbstractButton>(m_view.get(), QStringLiteral("flowchartSourceLink"));
    ASSERT_NE(link, nullptr);
    link->click();
    // Waits because the address need not have reached the launcher by the time the click returns.
    ASSERT_TRUE(waitUntil([this] { return !m_launcher->opened.isEmpty(); }));
    EXPECT_EQ(m_launcher->opened, QList<QUrl>{QUrl("https://example.org/esc-acs")});
}

TEST_F(FlowchartScreensTest, TheSampleContentOpensFromTheListAndFromLinks) {
    QFile file(RealBackend::sampleContentDir() +
               QStringLiteral("/chunks/medical_content_flowcharts.json"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // No translations are passed, so the ones that came with the sample file are laid over the
    // tables.
    setCatalog(std::make_shared<const ContentCatalog>(
        ContentCatalog::bundled().mergeBundle(ContentBundleParser::parseJson(file.readAll()))));
    setLang(QStringLiteral("en"));
    open(QStringLiteral("/flowcharts"));
    const QStringList ids = m_catalog->idsForType(QStringLiteral("flowchart"));
    ASSERT_FALSE(ids.isEmpty());
    ASSERT_EQ(list()->cardTitles().size(), ids.size());
    // Row i is paired with id i, so the cards must stand in the catalog's order. Each pop returns
    // to the list, which the next click needs.
    for (int i = 0; i < ids.size(); ++i) {
        clickCard(i);
        ASSERT_NE(page(), nullptr);
        EXPECT_TRUE(page()->isFound()) << ids.at(i).toStdString();
        EXPECT_EQ(m_router->currentPath(), QStringLiteral("/flowcharts/") + ids.at(i));
        m_router->pop();
        QCoreApplication::processEvents();
    }
    // A flowchart link in any text opens the page.
    LinkedText link(QStringLiteral("[Sepsis](flowchart:") + ids.at(0) + QStringLiteral(")"));
    // The widget stands alone, outside the view, so it is given the router by hand and its handler
    // is called directly. The words in brackets are only a label; the id decides which page opens.
    link.setNavigator(m_router.get());
    link.handleNavigate(QStringLiteral("flowchart:") + ids.at(0), false);
    QCoreApplication::processEvents();
    ASSERT_NE(page(), nullptr);
    EXPECT_TRUE(page()->isFound());
}

TEST_F(FlowchartScreensTest, Screenshots) {
    ScreenshotSeries series;
    series.applyTheme = [this](bool dark) {
        setDark(dark);
    };
    series.applyLang = [this](const QString& lang) {
        setLang(lang);
    };
    // Runs for each combination the series offers. Both pictures wait for movement to end, since a
    // half-faded card or a running animation would make them differ from run to run.
    series.run([this](const ScreenshotCase& shot) {
        open(QStringLiteral("/flowcharts"), shot.width, 900);
        waitForEntrance();
        expectScreenshot(m_view.get(), QStringLiteral("flowcharts_list_") + shot.tag(), shot.dark);
        open(QStringLiteral("/flowcharts/chest_pain"), shot.width, 1400);
        ASSERT_TRUE(waitForAnimations());
        expectScreenshot(m_view.get(), QStringLiteral("flowcharts_page_") + shot.tag(), shot.dark);
    });
    // The series leaves whatever language it used last, so it is set again here.
    setLang(QStringLiteral("en"));
    open(QStringLiteral("/flowcharts/chest_pain"), 400, 800);
    page()->toggle(1);
    page()->toggle(3);
    ASSERT_TRUE(waitForAnimations()); // the sections' resize
    std::unique_ptr<QMenu> menu(page()->buildJumpMenu());
    // Unlike exec, popup returns at once, so the test can go on and wait for the menu. The point
    // lies 40 px below the top left corner of the button.
    menu->popup(page()->jumpButton()->mapToGlobal(QPoint(0, 40)));
    ASSERT_TRUE(waitUntil([&menu] { return menu->isVisible(); }));
    ASSERT_TRUE(waitForAnimations());
    // The menu is a window of its own, so it is grabbed separately from the view.
    grabToPng(menu.get(), QStringLiteral("flowcharts_jump_menu"));
    expectScreenshot(m_view.get(), QStringLiteral("flowcharts_page_collapsed"), true);
}

} // namespace

} // namespace ui_flowchart_screens_test
