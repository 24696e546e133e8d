/*
 * Runs the references screen inside a real router and window, driving it with key presses, clicks
 * and wheel turns, and compares its texts, list rows, focus and opened addresses with fixed
 * expectations. A test chooses language and catalog first, then opens the screen, which lies on
 * top of the settings so that going back has a target. Without the fixture content the list holds
 * the 80 built-in entries, with it 85. Rows are read from the list's model rather than from
 * pixels, and addresses go to a recording launcher kept by the test class. The last test compares
 * whole windows with stored screenshots.
 */
#include "core/data/l10n/i18n.h"
#include "core/services/content_bundle_parser.h"
#include "system/providers/content_catalog_provider.h"
#include "ui/app_router.h"
#include "ui/kit/card_list_view.h"
#include "ui/kit/text_label.h"
#include "ui/platform/uri_helper.h"
#include "ui/router.h"
#include "ui/screens/reference_list_model.h"
#include "ui/screens/references_screen.h"
#include "ui/widgets/cor_choice_chip.h"
#include "ui/widgets/cor_search_bar.h"
#include "ui/widgets/site_footer.h"

#include "../core/content_test_support.h"
#include "assistants_fixture.h"
#include "kit_fixture.h"
#include "support/recording_launcher.h"
#include "support/router_view.h"
#include "support/screenshot.h"
#include "support/wheel.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>

namespace ui_references_screen_test {

namespace {

using assistants_fixture::FixedCatalogNotifier;
using content_test::Json;

// The built-in calculators and a little downloaded content: two drugs, a flowchart, a checklist
// and a wizard of the same category, the wizard without an address.
ContentCatalogPtr fixtureCatalog() {
    // Names set here differ from those in the localizations below: the item says "Varfarin", the
    // overlay "Warfarin". A test that expects "Warfarin" therefore also shows that the localized
    // name wins over the one in the item.
    Json warfarin = content_test::drug("warfarin");
    warfarin["category"] = "anticoagulant";
    warfarin["genericName"] = "Varfarin";
    warfarin["brandNames"] = Json::array({"Coumadin"});
    warfarin["reference"] = "Hirsh J. Chest 2008";
    Json paracetamol = content_test::drug("paracetamol");
    paracetamol["genericName"] = "Parasetamol";
    paracetamol["brandNames"] = Json::array({"Tylenol"});
    paracetamol["reference"] = "Farmakoloji ders kitabı";
    Json chest = content_test::flowchart("chest_trauma");
    chest["keywords"] = Json::array({"pneumothorax"});
    chest["reference"] = "ATLS, 10. baskı";
    chest["referenceUrl"] = "https://example.org/atls";
    Json exam = content_test::checklist("abdominal_exam", "examination");
    exam["reference"] = "Bates' Guide";
    exam["referenceUrl"] = "https://example.org/bates";
    Json ecg = content_test::wizard("ecg_reading", "examination");
    ecg["reference"] = "ESC";
    // Five items in four groups give the counts used below: 80 built-in entries + 2 drugs + 1
    // flowchart + 2 assistants = 85. Adding an item here changes those expected numbers.
    const Json items = {{"drugs", Json::array({warfarin, paracetamol})},
                        {"flowcharts", Json::array({chest})},
                        {"checklists", Json::array({exam})},
                        {"wizards", Json::array({ecg})}};
    Json bundle = content_test::bundle(items);
    // The three languages get the same titles, so a card keeps its title whatever the language,
    // and only labels such as type headers differ between them.
    for (const char* lang : {"tr", "en", "de"}) {
        // A reference, not a copy: the assignments below have to land in the bundle itself,
        // because it is the bundle that gets parsed afterwards.
        Json& locale = bundle["localizations"][lang];
        locale["drugs"]["warfarin"]["genericName"] = "Warfarin";
        locale["drugs"]["paracetamol"]["genericName"] = "Paracetamol";
        locale["flowcharts"]["chest_trauma"]["title"] = "Chest trauma";
        locale["assistants"]["abdominal_exam"]["title"] = "Abdominal examination";
        locale["assistants"]["ecg_reading"]["title"] = "ECG reading";
    }
    // Merging starts from the bundled catalog, so the fixture adds to the built-in calculators
    // instead of replacing them. The result is shared and const, which lets the provider override
    // hold it beyond this call.
    return std::make_shared<const ContentCatalog>(
        ContentCatalog::bundled().mergeBundle(ContentBundleParser::parseMap(bundle, false)));
}

// Common ground of the tests: one container with replaceable providers, a router with its view,
// and helpers that act on the screen as a user would. The helpers are static where they need
// nothing but the screen or list passed to them. useFixture has to run before open, since open
// settles the catalog provider and builds the view from it.
class ReferencesScreenTest : public KitFixture, public RouterAndView {
protected:
    // The base goes first because the launcher is installed into the container that the fixture
    // provides. With the recorder in place, opening a card adds an address to a list instead of
    // starting a browser.
    void SetUp() override {
        KitFixture::SetUp();
        m_launcher = installRecordingLauncher(m_container);
    }
    // The view goes before the things it shows: first router and widgets, then the localization
    // overlay, last the base fixture. The overlay is set through a free function and not held by
    // the container, so without the reset the titles of the fixture would leak into the next test.
    void TearDown() override {
        freeRouterAndView();
        i18n::setRemoteLocalizationOverlay(TextNode::emptyTable());
        KitFixture::TearDown();
    }

    // Downloaded content in the catalog (before the screen opens).
    void useFixture() {
        ContentCatalogPtr catalog = fixtureCatalog();
        i18n::setRemoteLocalizationOverlay(catalog->localizationTree());
        // The catalog is captured by value, so the shared pointer keeps it alive after useFixture
        // has returned; the factory runs later, when the provider is first read. The overlay set
        // above and this override use the same catalog, which keeps titles and items in step.
        m_container.overrideProvider(contentCatalogProvider, [catalog](StateContainer&) {
            return std::make_unique<FixedCatalogNotifier>(catalog);
        });
    }

    // The settings with the references opened on top, as the references card does.
    ReferencesScreen* open(int width = 420, int height = 800) {
        // Language, theme and catalog are settled before any widget exists. The tests read counts
        // and labels right after open without waiting, so a value arriving later would make them
        // see an earlier state.
        settle(m_container.get(languageProvider));
        settle(m_container.get(themeProvider));
        settle(m_container.get(contentCatalogProvider));
        makeRouterAndView(m_container);
        m_router->go(QStringLiteral("/settings"));
        // A push on top of the settings, not a second go: the Escape test needs a page below this
        // one to return to.
        m_router->push(QStringLiteral("/references"));
        m_view->resize(width, height);
        m_view->show();
        QCoreApplication::processEvents();
        // Null if the route shows no such screen, which is why callers assert on the result before
        // using it. Calling open again sets up router and view anew, so a pointer from an earlier
        // call must not be used any more.
        return m_view->findChild<ReferencesScreen*>();
    }

    // Replaces the whole text through real key events, so the field's own change handling runs.
    // The letters arrive one by one: typing "ecg" passes through "e" and "ec" before the final
    // query stands.
    static void type(ReferencesScreen* screen, const QString& text) {
        QLineEdit* edit = screen->searchBar()->lineEdit();
        edit->setFocus(Qt::TabFocusReason);
        edit->selectAll();
        if (text.isEmpty()) {
            // Typing an empty string sends no key at all and would leave the selected old text in
            // place, so emptying the field takes a Backspace on the selection.
            QTest::keyClick(edit, Qt::Key_Backspace);
        } else {
            QTest::keyClicks(edit, text);
        }
        QCoreApplication::processEvents();
    }

    // Looks the chip up afresh on every call, by the suffix of its object name, because the set of
    // chips changes with the gate. Null means that the chip is not offered at present.
    static CorChoiceChip* chip(ReferencesScreen* screen, const char* name) {
        for (CorChoiceChip* c : screen->chips()) {
            if (c->objectName() == QLatin1String("referenceFilterChip_") + QLatin1String(name)) {
                return c;
            }
        }
        return nullptr;
    }

    static void click(QWidget* widget) {
        // A fatal assertion leaves only this helper, not the test that called it. A missing chip
        // is thus reported here without a crash, and the test goes on with its next statement.
        ASSERT_NE(widget, nullptr);
        QTest::mouseClick(widget, Qt::LeftButton, {},
                          QPoint(widget->width() / 2, widget->height() / 2));
        QCoreApplication::processEvents();
    }

    // The list as read from top to bottom: "# TYPE", "- Category", "Title", one per line.
    static std::string shownRows(const CardListView* list) {
        return rowsOf(list).join(QLatin1Char('\n')).toStdString();
    }
    // Turns the model into plain lines so that grouping and order can be compared in one go. For
    // one matching drug that is "# Drugs", "- Anticoagulant", "Warfarin": three rows, though the
    // count on the screen says 1, as headers are not entries.
    static QStringList rowsOf(const CardListView* list) {
        QStringList rows;
        // A hidden list counts as empty, even if its model still has rows, because the result
        // stands for what a reader sees. Visibility is asked relative to the window, so a hidden
        // parent in between counts too.
        if (!list->isVisibleTo(list->window())) {
            return rows;
        }
        for (int row = 0; row < list->model()->rowCount(); ++row) {
            const QModelIndex index = list->model()->index(row, 0);
            const QString text = index.data().toString();
            switch (card_list::Kind(index.data(card_list::kindRole).toInt())) {
            case card_list::Kind::header:
                rows.append(QStringLiteral("# ") + text);
                break;
            case card_list::Kind::subheader:
                rows.append(QStringLiteral("- ") + text);
                break;
            case card_list::Kind::card:
                rows.append(text);
                break;
            }
        }
        return rows;
    }

    // Compares the text of every row, headers included, and returns the first match, so the title
    // must not equal a type or category label. The answer is -1 if nothing matches, and it holds
    // only until filter or query change the rows.
    static int rowOf(const CardListView* list, const QString& title) {
        for (int row = 0; row < list->model()->rowCount(); ++row) {
            if (list->model()->index(row, 0).data().toString() == title) {
                return row;
            }
        }
        return -1;
    }

    // Held here as well as in the container so that tests can read the opened addresses; SetUp
    // makes a new one, so each test starts with an empty record.
    std::shared_ptr<RecordingLauncher> m_launcher;
};

} // namespace

// ---- Header, count and search ---------------------------------------------------------------

TEST_F(ReferencesScreenTest, HeaderExplainsAndCountsInEachLanguage) {
    struct Case {
        const char* lang;
        const char* subtitle;
        const char* count;
        const char* placeholder;
    };
    const Case cases[] = {
        {"tr", "Hesaplayıcı, ilaç, akış şeması ve asistan kaynaklarını tek bir listede arayın.",
         "80 referans kaydı", "Referanslarda ara..."},
        {"en", "Search calculator, drug, flowchart, and assistant sources in one list.",
         "80 reference entries", "Search references..."},
        {"de",
         "Quellen von Rechnern, Arzneimitteln, Flussdiagrammen und Assistenten in einer Liste "
         "durchsuchen.",
         "80 Referenzeinträge", "Referenzen durchsuchen..."},
    };
    // The language is set before open, so each round builds the screen in that language from the
    // start; switching it under an open screen is a test of its own below. No fixture is used,
    // hence 80 entries.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lang);
        setLang(QString::fromLatin1(c.lang));
        ReferencesScreen* screen = open();
        ASSERT_NE(screen, nullptr);
        EXPECT_EQ(screen->subtitleText(), QString::fromUtf8(c.subtitle));
        EXPECT_EQ(screen->countText(), QString::fromUtf8(c.count));
        EXPECT_EQ(screen->searchBar()->placeholderText(), QString::fromUtf8(c.placeholder));
        EXPECT_TRUE(screen->searchBar()->isEditable());
        EXPECT_FALSE(screen->searchBar()->lineEdit()->hasFocus()); // no autofocus
        // The title, and the page ends with the footer.
        EXPECT_EQ(
            screen->appBar()->findChild<QWidget*>(QStringLiteral("appBarTitle"))->accessibleName(),
            i18n::t(QStringLiteral("ui.references"), QString::fromLatin1(c.lang)));
        EXPECT_NE(screen->page()->widget()->findChild<SiteFooter*>(), nullptr);
    }
}

TEST_F(ReferencesScreenTest, TypingFiltersTheListAndTheCountOnTheWholeSearchText) {
    useFixture();
    setLang(QStringLiteral("en"));
    ReferencesScreen* screen = open();
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->countText(), QStringLiteral("85 reference entries"));

    // What a row is found by: its title, a brand name, a keyword, a piece of its address, the
    // raw category id, the translated badge of standard formulas.
    struct Case {
        const char* query;
        QStringList rows;
    };
    // Every query leaves exactly one card, so the expected rows are its type header, its category
    // and its title. "WARFARIN" shows that case does not matter, "  tylenol  " that blanks around
    // the text are dropped.
    const Case cases[] = {
        {"WARFARIN", {"# Drugs", "- Anticoagulant", "Warfarin"}},
        {"coumadin", {"# Drugs", "- Anticoagulant", "Warfarin"}},
        {"pneumothorax", {"# Flowcharts", "- Trauma", "Chest trauma"}},
        {"example.org/bates", {"# Assistants", "- Examination", "Abdominal examination"}},
        {"  tylenol  ", {"# Drugs", "- Analgesics", "Paracetamol"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.query);
        type(screen, QString::fromUtf8(c.query));
        EXPECT_EQ(shownRows(screen->list()), c.rows.join(QLatin1Char('\n')).toStdString());
        EXPECT_EQ(screen->countText(), QStringLiteral("1 reference entries"));
    }
    // 13 is also the number found without the fixture in the German test below: the five
    // downloaded items do not carry this badge and add nothing here.
    type(screen, QStringLiteral("standard formula"));
    EXPECT_EQ(screen->countText(), QStringLiteral("13 reference entries"));

    // Blanks only filter nothing; the clear button empties field and list filter.
    type(screen, QStringLiteral("   "));
    EXPECT_EQ(screen->countText(), QStringLiteral("85 reference entries"));
    type(screen, QStringLiteral("coumadin"));
    // The button must be visible before it is clicked, since the test is about what a user can
    // reach while the field has text.
    ASSERT_TRUE(screen->searchBar()->clearButton()->isVisible());
    click(screen->searchBar()->clearButton());
    EXPECT_EQ(screen->searchBar()->lineEdit()->text(), QString());
    EXPECT_EQ(screen->countText(), QStringLiteral("85 reference entries"));
}

TEST_F(ReferencesScreenTest, CountAndGroupsAreWorkedOutOnlyWhenTheQueryTextChanges) {
    ReferencesScreen* screen = open();
    ASSERT_NE(screen, nullptr);
    type(screen, QStringLiteral("qsofa"));
    // The counters are read after typing, because each letter of "qsofa" may cost a pass of its
    // own. From here on only differences to these values matter, not the values themselves.
    const int passes = screen->model()->matchPasses();
    const int builds = screen->model()->buildCount();
    // A blank after the text, the same letters in capitals pasted over it: the same query.
    QLineEdit* edit = screen->searchBar()->lineEdit();
    QTest::keyClick(edit, Qt::Key_Space);
    EXPECT_EQ(edit->text(), QStringLiteral("qsofa "));
    // Pasting changes the field in a single step. Typed letter by letter, the text would pass
    // through "Q", "QS" and so on, which are different queries and would raise the counter. The
    // selection makes the paste replace "qsofa " instead of adding to it.
    QApplication::clipboard()->setText(QStringLiteral("QSOFA"));
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
    ASSERT_EQ(edit->text(), QStringLiteral("QSOFA"));
    EXPECT_EQ(screen->model()->matchPasses(), passes);
    // The theme rebuilds the header, not the rows.
    setDark(true);
    QCoreApplication::processEvents();
    EXPECT_EQ(screen->model()->matchPasses(), passes);
    EXPECT_EQ(screen->model()->buildCount(), builds);
    EXPECT_EQ(screen->searchBar()->lineEdit()->text(), QStringLiteral("QSOFA"));
    // A new letter does.
    edit->end(false);
    QTest::keyClick(edit, Qt::Key_X);
    EXPECT_EQ(screen->model()->matchPasses(), passes + 1);
}

// ---- Type chips -----------------------------------------------------------------------------

TEST_F(ReferencesScreenTest, EachChipShowsItsTypesUnderOneHeader) {
    useFixture();
    setLang(QStringLiteral("en"));
    ReferencesScreen* screen = open();
    ASSERT_NE(screen, nullptr);
    QStringList labels;
    for (CorChoiceChip* c : screen->chips()) {
        labels.append(c->label());
    }
    EXPECT_EQ(labels, (QStringList{"All", "Calculators", "Drugs", "Flowcharts", "Assistants"}));
    EXPECT_TRUE(chip(screen, "all")->isSelected());

    struct Case {
        const char* chip;
        const char* count;
        QStringList typeHeaders;
    };
    // The counts of the four kinds add up to that of all: 80 + 2 + 1 + 2 = 85. "all" comes last,
    // after a narrower filter, and so shows that the filter is really lifted and not merely the
    // state the screen opened with.
    const Case cases[] = {
        {"drug", "2 reference entries", {"# Drugs"}},
        {"flowchart", "1 reference entries", {"# Flowcharts"}},
        {"assistant", "2 reference entries", {"# Assistants"}},
        {"calculator", "80 reference entries", {"# Calculators"}},
        {"all",
         "85 reference entries",
         {"# Calculators", "# Drugs", "# Flowcharts", "# Assistants"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.chip);
        click(chip(screen, c.chip));
        for (CorChoiceChip* other : screen->chips()) {
            // Checked for all chips, not just the clicked one: exactly that one may be selected,
            // so the former choice has to be given up in the same step.
            EXPECT_EQ(other->isSelected(), other == chip(screen, c.chip))
                << other->label().toStdString();
        }
        EXPECT_EQ(screen->countText(), QString::fromLatin1(c.count));
        QStringList headers;
        for (const QString& row : rowsOf(screen->list())) {
            if (row.startsWith(QLatin1String("# "))) {
                headers.append(row);
            }
        }
        EXPECT_EQ(headers.join(QLatin1Char(' ')).toStdString(),
                  c.typeHeaders.join(QLatin1Char(' ')).toStdString());
    }
    // A checklist and a wizard of one category share its header; a tap on the selected chip
    // keeps it.
    click(chip(screen, "assistant"));
    click(chip(screen, "assistant"));
    EXPECT_TRUE(chip(screen, "assistant")->isSelected());
    EXPECT_EQ(rowsOf(screen->list()).join(QLatin1Char('\n')).toStdString(),
              (QStringList{"# Assistants", "- Examination", "Abdominal examination", "ECG reading"})
                  .join(QLatin1Char('\n'))
                  .toStdString());
    // The query and the chip together.
    type(screen, QStringLiteral("ecg"));
    EXPECT_EQ(rowsOf(screen->list()).join(QLatin1Char('\n')).toStdString(),
              (QStringList{"# Assistants", "- Examination", "ECG reading"})
                  .join(QLatin1Char('\n'))
                  .toStdString());
}

TEST_F(ReferencesScreenTest, GateOffersOnlyAllAndAssistantsAndFallsBackToAll) {
    useFixture();
    setLang(QStringLiteral("en"));
    ReferencesScreen* screen = open();
    ASSERT_NE(screen, nullptr);
    click(chip(screen, "drug"));
    ASSERT_EQ(screen->countText(), QStringLiteral("2 reference entries"));

    setGate(true);
    // The gate reaches the open screen with a delay, so the test waits for the number of chips to
    // fall from 5 to 2 before looking at anything else.
    ASSERT_TRUE(waitUntil([screen] { return screen->chips().size() == 2; }));
    EXPECT_NE(chip(screen, "all"), nullptr);
    EXPECT_NE(chip(screen, "assistant"), nullptr);
    // The drug filter is gone: back to all, which now holds the assistants alone.
    ASSERT_TRUE(waitUntil([&] { return chip(screen, "all")->isSelected(); }));
    // The count alone proves little here, as there were 2 drugs before and there are 2 assistants
    // now. It is the comparison of the rows that tells the two states apart.
    EXPECT_EQ(screen->countText(), QStringLiteral("2 reference entries"));
    EXPECT_EQ(rowsOf(screen->list()).join(QLatin1Char('\n')).toStdString(),
              (QStringList{"# Assistants", "- Examination", "Abdominal examination", "ECG reading"})
                  .join(QLatin1Char('\n'))
                  .toStdString());
    // Search cannot reach what the gate hides.
    type(screen, QStringLiteral("warfarin"));
    EXPECT_EQ(screen->countText(), QStringLiteral("0 reference entries"));

    setGate(false);
    ASSERT_TRUE(waitUntil([screen] { return screen->chips().size() == 5; }));
    // The query typed under the gate is still in the field and goes on filtering, so the lifted
    // gate brings back the one warfarin entry and not all 85.
    EXPECT_EQ(screen->countText(), QStringLiteral("1 reference entries"));
}

// ---- Rows -----------------------------------------------------------------------------------

TEST_F(ReferencesScreenTest, ARowWithAnAddressOpensItARowWithoutIsNoButton) {
    useFixture();
    setLang(QStringLiteral("en"));
    ReferencesScreen* screen = open(1280, 900);
    ASSERT_NE(screen, nullptr);
    click(chip(screen, "assistant"));
    CardListView* list = screen->list();
    const int exam = rowOf(list, QStringLiteral("Abdominal examination"));
    const int ecg = rowOf(list, QStringLiteral("ECG reading"));
    ASSERT_GE(exam, 0);
    ASSERT_GE(ecg, 0);

    // What each card says: the badge and category, the subtitle, the source.
    struct Case {
        int row;
        const char* badge;
        const char* detail;
        const char* link;
    };
    // The pair differs in its address, and the inert flag has to follow from that: an empty link
    // string starts with the terminating zero, so the comparison below yields true for the wizard
    // and false for the checklist.
    for (const Case& c : {Case{exam, "Checklist", "Bates' Guide", "https://example.org/bates"},
                          Case{ecg, "Algorithm", "ESC", ""}}) {
        SCOPED_TRACE(c.badge);
        const QModelIndex index = list->model()->index(c.row, 0);
        EXPECT_EQ(index.data(card_list::badgeRole).toString(), QString::fromLatin1(c.badge));
        EXPECT_EQ(index.data(card_list::subtitleRole).toString(), QStringLiteral("Examination"));
        EXPECT_EQ(index.data(card_list::detailRole).toString(), QString::fromLatin1(c.detail));
        EXPECT_EQ(index.data(card_list::linkRole).toString(), QString::fromLatin1(c.link));
        EXPECT_EQ(index.data(card_list::inertRole).toBool(), *c.link == 0);
    }
    // The note is a text of its own; the subtitle role is already taken by the category name.
    EXPECT_EQ(list->model()->index(exam, 0).data(card_list::noteRole).toString(),
              QStringLiteral("c subtitle"));

    // The card without an address is clicked first, while the record is still empty. Such a click
    // must neither open anything nor move the keyboard cursor. The later comparison with a list of
    // exactly one address would also catch an opening that arrived late.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->rowRect(ecg).center());
    QCoreApplication::processEvents();
    EXPECT_TRUE(m_launcher->opened.isEmpty());
    EXPECT_FALSE(list->currentIndex().isValid());

    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->rowRect(exam).center());
    ASSERT_TRUE(waitUntil([this] { return !m_launcher->opened.isEmpty(); }));
    EXPECT_EQ(m_launcher->opened, (QList<QUrl>{QUrl(QStringLiteral("https://example.org/bates"))}));
}

TEST_F(ReferencesScreenTest, StandardFormulasCarryTheirBadgeAndNoAddress) {
    setLang(QStringLiteral("de"));
    ReferencesScreen* screen = open();
    ASSERT_NE(screen, nullptr);
    type(screen, QStringLiteral("standardformel"));
    EXPECT_EQ(screen->countText(), QStringLiteral("13 Referenzeinträge"));
    int withAddress = 0;
    int marked = 0;
    const QAbstractItemModel* model = screen->list()->model();
    for (int row = 0; row < model->rowCount(); ++row) {
        const QModelIndex index = model->index(row, 0);
        // Headers and subheaders are rows of the same model but carry no badge or address, so they
        // must not enter the two sums.
        if (card_list::Kind(index.data(card_list::kindRole).toInt()) != card_list::Kind::card) {
            continue;
        }
        marked += index.data(card_list::markRole).toString() == QStringLiteral("Standardformel");
        withAddress += !index.data(card_list::linkRole).toString().isEmpty();
        EXPECT_EQ(index.data(card_list::inertRole).toBool(),
                  index.data(card_list::linkRole).toString().isEmpty());
    }
    // As many marks as the count on the screen: every result was found through its badge, and none
    // slipped in through another text.
    EXPECT_EQ(marked, 13);
    // Seven standard formulas cite a source with an address; six have none.
    EXPECT_EQ(withAddress, 7);
}

TEST_F(ReferencesScreenTest, NothingMatchingShowsTheEmptyNoteInEachLanguage) {
    struct Case {
        const char* lang;
        const char* title;
        const char* subtitle;
        const char* count;
    };
    const Case cases[] = {
        {"tr", "Referans bulunamadı", "Farklı bir arama veya tür filtresi deneyin.",
         "0 referans kaydı"},
        {"en", "No references found", "Try a different search or type filter.",
         "0 reference entries"},
        {"de", "Keine Referenzen gefunden",
         "Versuchen Sie eine andere Suche oder einen anderen Typfilter.", "0 Referenzeinträge"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lang);
        setLang(QString::fromLatin1(c.lang));
        ReferencesScreen* screen = open();
        ASSERT_NE(screen, nullptr);
        // Checked before typing, so that the note seen afterwards is known to come from the search
        // and not to have been there from the start.
        EXPECT_FALSE(screen->emptyNote()->isVisible());
        type(screen, QStringLiteral("zzqx"));
        EXPECT_EQ(screen->countText(), QString::fromUtf8(c.count));
        ASSERT_TRUE(screen->emptyNote()->isVisible());
        // Note and list take turns: with no match the list is hidden as a whole, not shown empty.
        EXPECT_FALSE(screen->list()->isVisible());
        EXPECT_EQ(screen->emptyNote()
                      ->findChild<TextLabel*>(QStringLiteral("referencesEmptyTitle"))
                      ->text(),
                  QString::fromUtf8(c.title));
        EXPECT_EQ(screen->emptyNote()
                      ->findChild<TextLabel*>(QStringLiteral("referencesEmptySubtitle"))
                      ->text(),
                  QString::fromUtf8(c.subtitle));
        // The header and the footer stay.
        EXPECT_TRUE(screen->searchBar()->isVisible());
        EXPECT_TRUE(screen->page()->widget()->findChild<SiteFooter*>()->isVisible());
    }
}

// ---- Keyboard, wheel, language --------------------------------------------------------------

TEST_F(ReferencesScreenTest, TabReachesSearchChipsAndOpenableCardsEnterOpensEscapeGoesBack) {
    useFixture();
    setLang(QStringLiteral("en"));
    ReferencesScreen* screen = open(1280, 900);
    ASSERT_NE(screen, nullptr);
    QLineEdit* edit = screen->searchBar()->lineEdit();
    edit->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(edit->hasFocus());
    QStringList reached;
    // Six steps: five chips, then the list, which is a single stop however many cards it has. Each
    // key goes to the widget that has the focus at that moment, since the focus moves on with
    // every press.
    for (int i = 0; i < 6; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QWidget* focused = QApplication::focusWidget();
        ASSERT_NE(focused, nullptr);
        reached.append(focused->objectName());
    }
    EXPECT_EQ(reached.join(QLatin1Char(' ')).toStdString(),
              "referenceFilterChip_all referenceFilterChip_calculator referenceFilterChip_drug "
              "referenceFilterChip_flowchart referenceFilterChip_assistant referencesList");
    // Space on a chip selects it.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    ASSERT_EQ(QApplication::focusWidget(), chip(screen, "assistant"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    EXPECT_TRUE(chip(screen, "assistant")->isSelected());

    // In the list the cursor only stops on cards that open something: the wizard below the
    // checklist has no address.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    CardListView* list = screen->list();
    ASSERT_TRUE(list->hasFocus());
    // Entering the list by Tab already puts the cursor on the first card that can be opened. Down
    // then finds only the inert wizard below and stays where it is, instead of stopping there or
    // leaving the list.
    EXPECT_EQ(list->currentIndex().data().toString(), QStringLiteral("Abdominal examination"));
    QTest::keyClick(list, Qt::Key_Down);
    EXPECT_EQ(list->currentIndex().data().toString(), QStringLiteral("Abdominal examination"));
    QTest::keyClick(list, Qt::Key_Return);
    ASSERT_TRUE(waitUntil([this] { return !m_launcher->opened.isEmpty(); }));
    EXPECT_EQ(m_launcher->opened.first(), QUrl(QStringLiteral("https://example.org/bates")));

    // Escape goes back, from the list and from the search field.
    QTest::keyClick(list, Qt::Key_Escape);
    EXPECT_EQ(m_router->currentLocation(), QStringLiteral("/settings"));
    // The first screen was left by Escape, so a fresh one is opened and its pointer replaces the
    // old. Here Escape is pressed with text in the field and must still go back at the first
    // press.
    screen = open();
    screen->searchBar()->lineEdit()->setFocus(Qt::TabFocusReason);
    QTest::keyClicks(screen->searchBar()->lineEdit(), QStringLiteral("bmi"));
    QTest::keyClick(screen->searchBar()->lineEdit(), Qt::Key_Escape);
    EXPECT_EQ(m_router->currentLocation(), QStringLiteral("/settings"));
}

TEST_F(ReferencesScreenTest, OnlyOpenableCardsAreKeyboardStopsAndNoneMakesTheListNoStop) {
    setLang(QStringLiteral("en"));
    ReferencesScreen* screen = open();
    ASSERT_NE(screen, nullptr);
    CardListView* list = screen->list();
    list->setFocus(Qt::TabFocusReason);
    // 90 presses are more than the 80 entries, so the cursor reaches the last openable card and is
    // pushed against the end as well. A lost cursor would fail too, because an invalid index gives
    // an empty link.
    for (int i = 0; i < 90; ++i) {
        QTest::keyClick(list, Qt::Key_Down);
        EXPECT_FALSE(list->currentIndex().data(card_list::linkRole).toString().isEmpty()) << i;
    }
    // Only standard formulas without an address left: nothing in the list is a button.
    type(screen, QStringLiteral("lab_values"));
    // Guards the two checks below: with no match at all the list would have no active cards
    // either, and they would pass without saying anything.
    ASSERT_GT(screen->model()->matchCount(), 0);
    EXPECT_FALSE(list->hasActiveCards());
    EXPECT_EQ(list->focusPolicy(), Qt::NoFocus);
}

TEST_F(ReferencesScreenTest, PageScrollsAsOneAndPaintsOnlyTheShownCards) {
    ReferencesScreen* screen = open(400, 700);
    ASSERT_NE(screen, nullptr);
    QScrollBar* page = screen->page()->verticalScrollBar();
    // A long way to scroll shows that the list takes its full height within the page and has no
    // scrolling of its own.
    ASSERT_GT(page->maximum(), 2000);
    // The wheel over the cards moves the page (the header scrolls away with it).
    turnWheelOver(screen->list(), -3);
    QCoreApplication::processEvents();
    EXPECT_GT(page->value(), 0);
    // repaint draws at once, unlike update, so the number read next belongs to this paint. Fewer
    // than 20 rows out of more than 80 means that painting is limited to the visible part.
    screen->list()->repaint();
    EXPECT_GT(screen->list()->lastPaintedRows(), 0);
    EXPECT_LT(screen->list()->lastPaintedRows(), 20);
    // The keyboard cursor brings its card into view.
    CardListView* list = screen->list();
    list->setFocus(Qt::TabFocusReason);
    for (int i = 0; i < 40; ++i) {
        QTest::keyClick(list, Qt::Key_Down);
    }
    const QRect card = list->rowRect(list->currentIndex().row());
    // The row rectangle is relative to the list, but visibility is decided by the page around it,
    // so the corner is mapped into the page's viewport. In a viewport 600 high, a card of 80 may
    // start anywhere from 0 to 520.
    const QPoint top = list->viewport()->mapTo(screen->page()->viewport(), card.topLeft());
    EXPECT_GE(top.y(), 0);
    EXPECT_LE(top.y() + card.height(), screen->page()->viewport()->height());
}

TEST_F(ReferencesScreenTest, LanguageRelabelsKeepingQueryFilterAndPlace) {
    useFixture();
    ReferencesScreen* screen = open();
    ASSERT_NE(screen, nullptr);
    click(chip(screen, "drug"));
    type(screen, QStringLiteral("a"));
    ASSERT_EQ(rowsOf(screen->list()).first(), QStringLiteral("# İlaçlar"));
    // Taken after the chip and the typing, so that only the change of language can raise it. One
    // more build is expected: the labels need new rows once, not once per label.
    const int builds = screen->model()->buildCount();
    CardListView* list = screen->list();

    setLang(QStringLiteral("de"));
    ASSERT_TRUE(waitUntil(
        [&] { return screen->countText().endsWith(QStringLiteral("Referenzeinträge")); }));
    // The list widget itself must survive the change, while the search field is asked from the
    // screen again each time because it is made anew.
    EXPECT_EQ(screen->list(), list);
    EXPECT_EQ(screen->model()->buildCount(), builds + 1);
    EXPECT_EQ(screen->searchBar()->lineEdit()->text(), QStringLiteral("a"));
    // The new field has the keyboard, as the old one had.
    EXPECT_TRUE(waitUntil([screen] { return screen->searchBar()->lineEdit()->hasFocus(); }));
    EXPECT_TRUE(chip(screen, "drug")->isSelected());
    EXPECT_EQ(chip(screen, "drug")->label(), QStringLiteral("Arzneimittel"));
    EXPECT_EQ(rowsOf(list).first(), QStringLiteral("# Arzneimittel"));
}

TEST_F(ReferencesScreenTest, Screenshots) {
    useFixture();
    ScreenshotSeries series;
    series.applyTheme = [this](bool dark) {
        setDark(dark);
    };
    series.applyLang = [this](const QString& lang) {
        setLang(lang);
    };
    series.run([this](const ScreenshotCase& shot) {
        ReferencesScreen* screen = open(shot.width, 900);
        ASSERT_NE(screen, nullptr);
        screen->list()->setFocus(Qt::TabFocusReason);
        QTest::keyClick(screen->list(), Qt::Key_Down);
        // The Down key gives a card its focus look, but may also scroll the page to it. Going back
        // to 0 makes each picture start at the top.
        screen->page()->verticalScrollBar()->setValue(0);
        ASSERT_TRUE(waitForAnimations());
        expectScreenshot(m_view.get(), QStringLiteral("references_") + shot.tag(), shot.dark);
    });
    // A chosen kind, a search and a search that finds nothing, narrow and in English.
    ScreenshotSeries filtered;
    filtered.langs = {QStringLiteral("en")};
    // No widths are listed, since the screen is opened at a fixed 400 below. The picture names
    // therefore use only the mode, not the full tag.
    filtered.widths = {};
    filtered.applyTheme = series.applyTheme;
    filtered.applyLang = series.applyLang;
    filtered.run([this](const ScreenshotCase& shot) {
        const QString mode = shot.mode();
        ReferencesScreen* screen = open(400, 900);
        click(chip(screen, "assistant"));
        ASSERT_TRUE(waitForAnimations());
        expectScreenshot(m_view.get(), QStringLiteral("references_%1_assistants").arg(mode),
                         shot.dark);
        // Back to all kinds before the search: the standard formulas are calculators, and with the
        // assistants still chosen this picture would show the empty note as well.
        click(chip(screen, "all"));
        type(screen, QStringLiteral("standard formula"));
        ASSERT_TRUE(waitForAnimations());
        expectScreenshot(m_view.get(), QStringLiteral("references_%1_standard").arg(mode),
                         shot.dark);
        type(screen, QStringLiteral("zzqx"));
        ASSERT_TRUE(waitForAnimations());
        expectScreenshot(m_view.get(), QStringLiteral("references_%1_empty").arg(mode), shot.dark);
    });
}

} // namespace ui_references_screen_test
