// The global search as a user meets it: opened from the home screen over the sample content,
// typing finds every kind, the kind chips with their counts, the "+n" line, going back to the
// search, the keyboard, the platform gate, the result card, and screenshots in three languages.

#include "core/data/l10n/i18n.h"
#include "core/models/content_catalog.h"
#include "core/services/content_bundle_parser.h"
#include "core/services/search_ranking.h"
#include "system/providers/search_provider.h"
#include "ui/app_router.h"
#include "ui/router.h"
#include "ui/screens/global_search_screen.h"
#include "ui/screens/search_results_model.h"
#include "ui/screens/search_results_view.h"
#include "ui/widgets/cor_search_bar.h"
#include "ui/widgets/search_filter_chip.h"
#include "ui/widgets/search_result_card.h"

#include "drug_catalog_fixture.h"
#include "sample_catalog.h"
#include "support/generated_catalog.h"
#include "support/held_workers.h"
#include "support/real_backend.h"
#include "support/router_view.h"
#include "support/screenshot.h"
#include "support/window_input.h"

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QHash>
#include <QLineEdit>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTest>
#include <QToolButton>

#include <cstdio>

namespace ui_global_search_screen_test {

namespace {

using drug_fixture::Json;
using RowKind = SearchResultsModel::RowKind;

// Decodes UTF-8 so that the test tables can keep Turkish and German texts as plain const char*.
// Language codes and routes in those tables are ASCII and go through fromLatin1 instead.
QString u(const char* utf8) {
    return QString::fromUtf8(utf8);
}

// Nine drugs that all match "zolamid"; the first has six brand names.
ContentCatalogPtr withNineDrugs(const ContentCatalog& base) {
    // Builds the nine drugs as a content bundle and merges it into the base, so the sample content
    // stays searchable beside them. The base is a const reference; the result is a new catalog.
    Json drugs = Json::array();
    for (int i = 1; i <= 9; ++i) {
        // The id ends up in the route and the name in the card title: i = 9 gives "zolamid_9",
        // opened as "/drugs/zolamid_9", and "Zolamid 9". Tests spell both out, so changing the
        // pattern breaks them.
        const std::string id = "zolamid_" + std::to_string(i);
        const std::string name = "Zolamid " + std::to_string(i);
        // The first drug needs more brands than a card shows: the card test expects "Alfa" to
        // "Delta" from these six. The others get one brand each, "Marka 2" for the second.
        Json brands = i == 1 ? Json{"Alfa", "Beta", "Gama", "Delta", "Epsilon", "Zeta"}
                             : Json{"Marka " + std::to_string(i)};
        drugs.push_back(drug_fixture::drugJson(id.c_str(), "antihypertensive", name.c_str(),
                                               "Tiyazid benzeri diüretik", brands,
                                               Json{"indic_hypertension"}, "Hipertansiyon."));
    }
    // Content carries every drug text in every language; here the Turkish one stands in.
    Json localizations = Json::object();
    for (const char* code : {"tr", "en", "de"}) {
        for (const Json& d : drugs) {
            for (const char* field :
                 {"genericName", "subcategory", "indications", "dosing", "monitoring",
                  "contraindications", "sideEffects", "interactions", "mechanism"}) {
                // The nested objects for language, section and id come into being on first use.
                // The drug d is const, so reading it can't add a key: a field listed here has to
                // be one that drugJson writes.
                localizations[code]["drugs"][d["id"].get<std::string>()][field] = d[field];
            }
        }
    }
    Json map = {{"schemaVersion", 1},
                {"contentVersion", "nine-1"},
                {"generatedAt", "2026-01-15T09:00:00Z"},
                {"minAppVersion", "1.0.0"},
                {"items", {{"drugs", drugs}}},
                {"localizations", localizations},
                {"deletedIds", Json::array()}};
    // The bundle goes through the parser and mergeBundle rather than being put together by hand,
    // so the test drugs take the shape that bundle content takes.
    return std::make_shared<const ContentCatalog>(
        base.mergeBundle(ContentBundleParser::parseMap(map, false)));
}

// Base of the tests here. SetUp publishes a catalog, waits for its index and makes the router and
// view; a test then calls openSearch(), types, and compares rows() and chips() with plain string
// lists. Ranking runs on workers, so whatever changes the query or kind must be followed by
// settleResults() before results are read; type() does that itself.
class GlobalSearchTest : public KitFixture, public RouterAndView {
protected:
    // The order matters: the provider is overridden before it is first read, the texts are
    // installed before the catalog is settled, and the index is complete before a page exists that
    // could search it.
    void SetUp() override {
        KitFixture::SetUp();
        m_catalog = withNineDrugs(sample_content::catalog());
        // The notifier gets the address of the member, not the catalog itself. That lets
        // replaceCatalog() swap the catalog and invalidate the holder without a second override.
        m_container.overrideProvider(contentCatalogProvider, [this](StateContainer&) {
            return std::make_unique<drug_fixture::FixedCatalogNotifier>(&m_catalog);
        });
        installOverlay();
        settle(m_container.get(contentCatalogProvider));
        settleIndex();
        makeRouterAndView(m_container);
        // Palette and style sheet belong to the whole application, so they are kept here and put
        // back in TearDown; a test that ends in dark mode would otherwise pass its look on to the
        // next.
        m_palette = QApplication::palette();
        m_styleSheet = qApp->styleSheet();
    }
    // Undoes SetUp from the inside out: the view and router go first, while the container they
    // were made with still exists, and the base fixture goes last. The text overlay is global, so
    // it is emptied too, or the nine drugs' texts would outlive the test.
    void TearDown() override {
        freeRouterAndView();
        QApplication::setPalette(m_palette);
        qApp->setStyleSheet(m_styleSheet);
        i18n::setRemoteLocalizationOverlay(TextNode::emptyTable());
        KitFixture::TearDown();
    }

    // Takes the texts from m_catalog as it is at the call, so it has to run again whenever that
    // member changes.
    void installOverlay() {
        i18n::setRemoteLocalizationOverlay(text_tree_json::fromJson(m_catalog->localizations()));
    }

    // Swaps the content under a running page. The member and the overlay change before
    // invalidate(), so whoever reads the catalog again finds matching texts; the index is awaited
    // last because it is rebuilt from the published catalog.
    void replaceCatalog(ContentCatalogPtr catalog) {
        m_catalog = std::move(catalog);
        installOverlay();
        auto& holder = m_container.get(contentCatalogProvider);
        holder.invalidate();
        settle(holder);
        settleIndex();
    }

    // The index follows the catalog as in the application, which makes it at start: built on
    // a worker once the catalog is published.
    void settleIndex() {
        // A failed ASSERT leaves this helper, not the test that called it: after a timeout the
        // test goes on with an unfinished index and reports further failures.
        SearchIndexHolder& index = m_container.get(searchIndexProvider);
        ASSERT_TRUE(waitUntil([&index] { return !index.isBuilding(); }, 60000));
    }

    // Makes the window active as well as visible, because Qt gives keyboard focus to widgets of
    // the active window; the focus and key tests depend on it. Processing events lets the resize
    // and layout take effect.
    void show(int width = 1280, int height = 900) {
        m_view->resize(width, height);
        m_view->show();
        QApplication::setActiveWindow(m_view.get());
        QCoreApplication::processEvents();
    }

    // Opens the search on top of the home screen, as the home screen's field does.
    void openSearch(int width = 1280, int height = 900) {
        // Going to "/" first drops whatever pages an earlier round of a loop left, so a pop or
        // Escape leads home. The pushed search starts with an empty field, which the tests that
        // loop over queries count on.
        m_router->go(QStringLiteral("/"));
        m_router->push(QStringLiteral("/search"));
        show(width, height);
        ASSERT_NE(search(), nullptr);
    }

    // Null when another page is on top, for instance after a card was opened. field() and model()
    // use the result unchecked, so they may be called only while a search is the current page.
    GlobalSearchScreen* search() const { return qobject_cast<GlobalSearchScreen*>(currentPage()); }
    QLineEdit* field() const { return search()->searchBar()->lineEdit(); }
    SearchResultsModel* model() const { return search()->resultsModel(); }

    // Types the text key by key, each key's results awaited (they are ranked on a worker);
    // letters beyond ASCII arrive as text-only key events, as a keyboard layout sends them.
    void type(const QString& text) {
        // Awaiting the results after each character gives one ranking per key: "apgar" makes five.
        // An empty text sends no key and merely processes events.
        for (const QChar c : text) {
            typeCharacter(field(), c);
            settleResults();
        }
        QCoreApplication::processEvents();
    }
    // Until the results of the query and kind as they stand have come (and shown).
    void settleResults() {
        // Waits on the family, not on the screen, then processes events so that the finished
        // results reach the model and widgets. A timeout is recorded with EXPECT, so the test
        // still runs to its end.
        SearchResultsFamily& family = m_container.get(searchResultsFamily);
        EXPECT_TRUE(waitUntil([&family] { return !family.isRanking(); }, 60000));
        QCoreApplication::processEvents();
    }
    void retype(const QString& text) {
        // Clears through select-all and Backspace rather than setText, so the change travels as a
        // user's edit does. The query is empty in between, and the screen passes through its
        // prompt.
        field()->selectAll();
        QTest::keyClick(field(), Qt::Key_Backspace);
        type(text);
    }

    // The rows as the list shows them: "# Drugs 9", "Zolamid 1", "+1 results found".
    QStringList rows() const {
        // Flattens the model into strings, so one list comparison covers order, grouping, totals
        // and titles. Index 0 is the first header and index 1 the first card, which the tests use
        // directly.
        QStringList out;
        for (int row = 0; row < model()->rowCount(); ++row) {
            switch (model()->rowKind(row)) {
            case RowKind::header:
                // The header carries the group's total, not the number of cards below it: nine
                // hits give "# Drugs 9" above eight cards and the "+1" line.
                out.append(QStringLiteral("# ") + model()->textAt(row) + QLatin1Char(' ') +
                           QString::number(model()->groupOf(row).total));
                break;
            case RowKind::result:
            case RowKind::more:
                out.append(model()->textAt(row));
                break;
            }
        }
        return out;
    }
    // The first row that shows the text.
    int rowOf(const QString& text) const { return int(rows().indexOf(text)); }

    // "label" or "label 3" per chip, "*" before the selected one.
    QStringList chips() const {
        // The order of the chips is fixed, so tests pick by position: at(2) is Calculators, at(3)
        // is Drugs.
        QStringList out;
        for (const SearchFilterChip* chip : search()->chips()) {
            QString text = chip->isSelected() ? QStringLiteral("*") : QString();
            text += chip->label();
            if (chip->showsCount()) {
                // The count is dereferenced only under showsCount(): a chip without a count may
                // have nothing to dereference.
                text += QLatin1Char(' ') + QString::number(*chip->count());
            }
            out.append(text);
        }
        return out;
    }
    // Looks the chip up by object name, such as "searchChip_drug", which doesn't change with the
    // language as the label does. The result is null if no child has that name, and callers use it
    // unchecked.
    SearchFilterChip* chip(const QString& name) const {
        return search()->findChild<SearchFilterChip*>(QStringLiteral("searchChip_") + name);
    }

    // Clicks by coordinates, as a user does, so the row must first be scrolled into view. The
    // rectangle is read after the events are processed, since scrolling moves it, and the click
    // goes to the viewport, whose coordinates the rectangle is in.
    void clickRow(int row) {
        SearchResultsView* list = search()->resultsView();
        list->scrollTo(model()->index(row, 0));
        QCoreApplication::processEvents();
        const QRect rect = list->rowRect(row);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rect.center() + QPoint(0, 4));
        QCoreApplication::processEvents();
    }

    // The catalog notifier holds this member's address, so assigning here changes what the
    // notifier finds when it is next built.
    ContentCatalogPtr m_catalog;
    QPalette m_palette;
    QString m_styleSheet;
};

} // namespace

TEST_F(GlobalSearchTest, TheHomeScreensSearchFieldLeadsToTheSearchWithTheFocusInIt) {
    // The narrow home screen has a search button, the wide one a search bar; both open "/search".
    for (const int width : {400, 1280}) {
        // Each round starts at home again; without this the second width would begin on the search
        // page that the first one opened.
        m_router->go(QStringLiteral("/"));
        show(width, 800);
        QWidget* home = currentPage();
        if (width < 800) {
            auto* button = home->findChild<QAbstractButton*>(QStringLiteral("homeSearchButton"));
            ASSERT_NE(button, nullptr);
            button->click();
        } else {
            auto* bar = home->findChild<CorSearchBar*>();
            ASSERT_NE(bar, nullptr);
            // The home screen's bar is just a way in: it takes the click and no text. An editable
            // bar here would mean that the wrong page or widget was found.
            ASSERT_FALSE(bar->isEditable());
            QTest::mouseClick(bar, Qt::LeftButton);
        }
        QCoreApplication::processEvents();
        ASSERT_NE(search(), nullptr) << width;
        EXPECT_EQ(m_router->currentPath(), QStringLiteral("/search"));
        // The focus may come only after further events, so it is waited for rather than checked
        // once.
        ASSERT_TRUE(QTest::qWaitFor([this] { return field()->hasFocus(); }, 10000)) << width;
        EXPECT_EQ(search()->body(), GlobalSearchScreen::Body::emptyPrompt);
        // The results show at once, and the focus stays in the field.
        type(QStringLiteral("ibu"));
        EXPECT_EQ(search()->body(), GlobalSearchScreen::Body::results);
        ASSERT_TRUE(waitForPostedEvents()); // what the typing put off has run
        EXPECT_TRUE(field()->hasFocus()) << width;
        // The field spans the bar, whatever it holds.
        EXPECT_GT(search()->searchBar()->width(), width / 2);
    }
}

TEST_F(GlobalSearchTest, TypingFindsEveryKindOfTheSampleContentAndOpensIt) {
    struct Case {
        const char* lang;
        const char* query;
        const char* group; // header of the group it lands in
        const char* title; // the card's title
        const char* route;
    };
    // Each row is one search in one language. A null title means that the title isn't compared,
    // only the route. "kapsül" is searched with the interface in English, so a Turkish product
    // name has to be found whatever the language.
    const Case cases[] = {
        {"en", "ibuprofen", "Drugs", "Ibuprofen", "/drugs/ibuprofen"},
        {"tr", "amoksisilin", "İlaçlar", "Amoksisilin", "/drugs/amoxicillin"},
        {"en", "apgar", "Calculators", nullptr, "/calc/apgar"},
        {"en", "sepsis", "Flowcharts", "Sepsis in adults: the first hour",
         "/flowcharts/inf_sepsis"},
        {"de", "sepsis", "Flussdiagramme", nullptr, "/flowcharts/inf_sepsis"},
        {"en", "abdominal examination", "Assistants", "Abdominal examination",
         "/assistants/checklist/abdominal_exam"},
        {"tr", "senkop", "Asistanlar", "Senkopta risk", "/assistants/wizard/syncope_risk"},
        {"en", "kapsül", "Market product", "Örnek Amoksisilin 500 mg kapsül (örnek ürün)",
         "/market-products/mp_sample-amoxicillin-500"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.lang) + " " + c.query);
        setLang(QString::fromLatin1(c.lang));
        openSearch();
        type(u(c.query));
        ASSERT_EQ(search()->body(), GlobalSearchScreen::Body::results);
        const QStringList shown = rows();
        // Matches the header up to its total, so "# Drugs 1" and "# Drugs 12" both fit "Drugs";
        // the test doesn't depend on how many hits the sample content has.
        const auto header = std::find_if(shown.begin(), shown.end(), [&c](const QString& r) {
            return r.startsWith(QStringLiteral("# ") + u(c.group) + QLatin1Char(' '));
        });
        ASSERT_NE(header, shown.end()) << shown.join(" | ").toStdString();
        // The item's card within its group, opened by a click.
        int row = -1;
        // Walks from the row after the header while the rows are cards, so it ends at the next
        // header, at a "+n" line or at the end. A card of another group can't be taken for the one
        // wanted.
        for (int r = int(header - shown.begin()) + 1;
             r < model()->rowCount() && model()->rowKind(r) == RowKind::result; ++r) {
            // The route identifies the item in any language, while its title may be translated.
            if (model()->resultAt(r)->entry.route() == QString::fromLatin1(c.route)) {
                row = r;
                break;
            }
        }
        ASSERT_GE(row, 0) << shown.join(" | ").toStdString();
        if (c.title) {
            EXPECT_EQ(model()->textAt(row), u(c.title));
        }
        clickRow(row);
        EXPECT_EQ(m_router->currentPath(), QString::fromLatin1(c.route));
        // The item was pushed above the search, so one pop must bring back the same query; the
        // next lines check that before the next case opens a fresh search.
        m_router->pop();
        QCoreApplication::processEvents();
        ASSERT_NE(search(), nullptr);
        EXPECT_EQ(field()->text(), u(c.query));
    }
}

TEST_F(GlobalSearchTest, ChipsCarryTheTotalsOfTheCurrentResults) {
    setLang(QStringLiteral("en"));
    openSearch();
    // No query: no counts, "All" selected.
    EXPECT_EQ(chips(), (QStringList{"*All", "Flowcharts", "Calculators", "Drugs", "Assistants",
                                    "Market product"}));
    // "ibuprofen": one drug (the sample drug) and one market product.
    type(QStringLiteral("ibuprofen"));
    // Kinds without a hit show no number at all rather than a 0.
    EXPECT_EQ(chips(), (QStringList{"*All", "Flowcharts", "Calculators", "Drugs 1", "Assistants",
                                    "Market product 1"}));
    EXPECT_EQ(rows(), (QStringList{"# Drugs 1", "Ibuprofen", "# Market product 1",
                                   "Örnek İbuprofen 400 mg tablet (örnek ürün)"}));
    // The Drugs chip: only drugs are scored, so the others show no count.
    chip(QStringLiteral("drug"))->click();
    // The click changes the kind, which starts a new ranking; without the wait the rows would
    // still be those of "All".
    settleResults();
    EXPECT_EQ(search()->selectedKind(), SearchResultType::drug);
    EXPECT_EQ(chips(), (QStringList{"All", "Flowcharts", "Calculators", "*Drugs 1", "Assistants",
                                    "Market product"}));
    EXPECT_EQ(rows(), (QStringList{"# Drugs 1", "Ibuprofen"}));
    // Tapping the selected chip again changes nothing.
    chip(QStringLiteral("drug"))->click();
    EXPECT_EQ(search()->selectedKind(), SearchResultType::drug);
    // Back to everything.
    chip(QStringLiteral("all"))->click();
    settleResults();
    // No value stands for "All". The four rows are the two headers and two cards from before the
    // Drugs chip was chosen.
    EXPECT_EQ(search()->selectedKind(), std::nullopt);
    EXPECT_EQ(rows().size(), 4);
}

TEST_F(GlobalSearchTest, AFullGroupShowsEightAndItsMoreLineSelectsTheKind) {
    setLang(QStringLiteral("en"));
    openSearch(1280, 2400);
    type(QStringLiteral("zolamid"));
    QStringList expected{"# Drugs 9"};
    // Nine hits with eight cards shown leave one over, hence "+1". With the header that makes ten
    // rows.
    for (int i = 1; i <= 8; ++i) {
        expected.append(QStringLiteral("Zolamid %1").arg(i));
    }
    expected.append(QStringLiteral("+1 results found"));
    EXPECT_EQ(rows(), expected);
    EXPECT_EQ(chips().at(3), QStringLiteral("Drugs 9"));

    clickRow(rowOf(QStringLiteral("+1 results found")));
    settleResults();
    EXPECT_EQ(search()->selectedKind(), SearchResultType::drug);
    EXPECT_TRUE(chip(QStringLiteral("drug"))->isSelected());
    // With the kind chosen the whole group is listed: the "+1" line gives way to the ninth card,
    // and the number of rows stays ten.
    expected.removeLast();
    expected.append(QStringLiteral("Zolamid 9"));
    EXPECT_EQ(rows(), expected);

    // German: the line reads in the language, and Enter on it works like a click.
    chip(QStringLiteral("all"))->click();
    setLang(QStringLiteral("de"));
    settleResults();
    const int more = rowOf(QStringLiteral("+1 Ergebnisse gefunden"));
    ASSERT_GE(more, 0) << rows().join(" | ").toStdString();
    SearchResultsView* list = search()->resultsView();
    list->setFocus(Qt::TabFocusReason);
    // Makes the line current without a click, so that the key press alone has to select the kind.
    // The selection is there right after the events; only its results would need settleResults().
    list->setCurrentIndex(model()->index(more, 0));
    QTest::keyClick(list, Qt::Key_Return);
    QCoreApplication::processEvents();
    EXPECT_EQ(search()->selectedKind(), SearchResultType::drug);
}

TEST_F(GlobalSearchTest, TheAssistantsChipListsChecklistsAndWizardsTogether) {
    setLang(QStringLiteral("tr"));
    openSearch();
    // The kind is chosen before typing on purpose: the added drugs have brands such as "Marka 2",
    // which contain "ar" as well and would bring a group of their own.
    chip(QStringLiteral("checklist"))->click();
    // "ar" stands in "Karın muayenesi" and in "bulgularının taranması".
    type(QStringLiteral("ar"));
    const QStringList shown = rows();
    // One header and two cards: checklists and wizards form a single group with a common total of
    // 2.
    ASSERT_EQ(shown.size(), 3) << shown.join(" | ").toStdString();
    EXPECT_EQ(shown.first(), QStringLiteral("# Asistanlar 2"));
    for (int row = 1; row < model()->rowCount(); ++row) {
        ASSERT_EQ(model()->rowKind(row), RowKind::result);
        const SearchResultType type = model()->resultAt(row)->entry.type();
        EXPECT_TRUE(type == SearchResultType::checklist || type == SearchResultType::wizard);
    }
    // The selected kind stays "checklist" although wizards are listed too; that one value stands
    // for both.
    EXPECT_EQ(search()->selectedKind(), SearchResultType::checklist);
    EXPECT_TRUE(chip(QStringLiteral("checklist"))->isSelected());
}

TEST_F(GlobalSearchTest, EmptyAndNoResultTexts) {
    struct Case {
        const char* lang;
        const char* query;
        GlobalSearchScreen::Body body;
        const char* title;
        const char* subtitle;
    };
    // Spaces alone count as no query and leave the prompt, while "?!" is a query that finds
    // nothing. In the no-result rows the subtitle is the query in quotation marks, so it is the
    // same in any language.
    const Case cases[] = {
        {"en", "   ", GlobalSearchScreen::Body::emptyPrompt, "Start typing to search",
         "calculators · drugs · flowcharts · assistants"},
        {"en", "x", GlobalSearchScreen::Body::noResults, "No results found", "\"x\""},
        {"en", "?!", GlobalSearchScreen::Body::noResults, "No results found", "\"?!\""},
        {"tr", "zzqq", GlobalSearchScreen::Body::noResults, "Sonuç bulunamadı", "\"zzqq\""},
        {"de", "", GlobalSearchScreen::Body::emptyPrompt, "Zum Suchen Text eingeben",
         "Rechner · Arzneimittel · Flussdiagramme · Assistenten"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.lang) + " '" + c.query + "'");
        setLang(QString::fromLatin1(c.lang));
        openSearch();
        type(u(c.query));
        ASSERT_EQ(search()->body(), c.body);
        const auto* message = c.body == GlobalSearchScreen::Body::emptyPrompt
                                  ? search()->emptyPrompt()
                                  : search()->noResults();
        EXPECT_EQ(message->title(), u(c.title));
        EXPECT_EQ(message->subtitle(), u(c.subtitle));
        EXPECT_TRUE(message->isVisible());
    }
    // Emptying the field shows the prompt again, the clear button too.
    setLang(QStringLiteral("en"));
    openSearch();
    type(QStringLiteral("apgar"));
    EXPECT_EQ(search()->body(), GlobalSearchScreen::Body::results);
    // No ranking has to be awaited here, since an empty query goes straight to the prompt. The
    // Calculators chip must lose its count along with the results.
    search()->searchBar()->clearButton()->click();
    QCoreApplication::processEvents();
    EXPECT_EQ(search()->body(), GlobalSearchScreen::Body::emptyPrompt);
    EXPECT_EQ(chips().at(2), QStringLiteral("Calculators"));
}

TEST_F(GlobalSearchTest, GoingBackRestoresQueryKindResultsAndScroll) {
    setLang(QStringLiteral("en"));
    // A small window, so that the header and nine cards don't fit and there is a scroll position
    // to restore; the check that it is above zero guards this.
    openSearch(400, 500);
    type(QStringLiteral("zolamid"));
    chip(QStringLiteral("drug"))->click();
    settleResults();
    SearchResultsView* list = search()->resultsView();
    list->verticalScrollBar()->setValue(list->verticalScrollBar()->maximum());
    QCoreApplication::processEvents();
    // Kept to prove later that the very same page comes back, not a new one filled with the same
    // query. The list pointer is used across the navigation for the same reason.
    GlobalSearchScreen* kept = search();
    clickRow(rowOf(QStringLiteral("Zolamid 9")));
    ASSERT_EQ(m_router->currentPath(), QStringLiteral("/drugs/zolamid_9"));
    // Read after the click, because clickRow() scrolls the row into view and may move the list
    // from where it was set.
    const int scrolled = list->verticalScrollBar()->value();
    ASSERT_GT(scrolled, 0);

    // Meanwhile a second search clears the shared state and searches something else.
    m_router->push(QStringLiteral("/search"));
    QCoreApplication::processEvents();
    // field() now belongs to the second search, the current page. Its "apgar" overwrites the query
    // in the shared notifier, so the first page can't find its own there when it returns.
    type(QStringLiteral("apgar"));
    m_router->pop();
    QCoreApplication::processEvents();

    m_router->pop();
    settleResults(); // the page's own query and kind, ranked again
    ASSERT_EQ(search(), kept);
    EXPECT_EQ(field()->text(), QStringLiteral("zolamid"));
    EXPECT_EQ(search()->selectedKind(), SearchResultType::drug);
    EXPECT_TRUE(chip(QStringLiteral("drug"))->isSelected());
    // The header and all nine drugs. Eight cards and a "+1" line would also make ten rows, so the
    // kind is checked separately above.
    EXPECT_EQ(rows().size(), 10);
    EXPECT_EQ(list->verticalScrollBar()->value(), scrolled);
    // The returning page has to write its query back into the shared state, not just show it in
    // its field.
    EXPECT_EQ(m_container.get(searchNotifierProvider).state().query, QStringLiteral("zolamid"));
}

TEST_F(GlobalSearchTest, UntilTheResultsOfAKeystrokeComeThePreviousOnesStay) {
    setLang(QStringLiteral("en"));
    openSearch();
    SearchResultsFamily& family = m_container.get(searchResultsFamily);
    type(QStringLiteral("zolamid"));
    const QStringList before = rows();
    ASSERT_EQ(before.at(1), QStringLiteral("Zolamid 1"));
    {
        // The workers are busy: the next keys' results are on their way meanwhile.
        HeldWorkers held;
        QTest::keyClick(field(), Qt::Key_Space);
        QTest::keyClick(field(), Qt::Key_2);
        QCoreApplication::processEvents();
        EXPECT_TRUE(family.isRanking());
        EXPECT_EQ(field()->text(), QStringLiteral("zolamid 2"));
        EXPECT_EQ(search()->body(), GlobalSearchScreen::Body::results);
        EXPECT_EQ(rows(), before);
        EXPECT_EQ(chips().at(3), QStringLiteral("Drugs 9"));
    }
    settleResults();
    EXPECT_EQ(rows().at(1), QStringLiteral("Zolamid 2")); // the title equals the query

    // "No results found" names the query its results are for.
    retype(QStringLiteral("zzqq"));
    // The results for "zzqq" are in, so the text on screen has a known query before the workers
    // are held again.
    ASSERT_EQ(search()->body(), GlobalSearchScreen::Body::noResults);
    {
        HeldWorkers held;
        QTest::keyClick(field(), Qt::Key_X);
        QCoreApplication::processEvents();
        // The field already holds "zzqqx", but the message still belongs to the finished search;
        // naming the new query would claim a result that isn't known yet.
        EXPECT_EQ(search()->noResults()->subtitle(), QStringLiteral("\"zzqq\""));
        // A chosen kind shows on its chip at once, its results when they come.
        chip(QStringLiteral("drug"))->click();
        QCoreApplication::processEvents();
        EXPECT_TRUE(chip(QStringLiteral("drug"))->isSelected());
        EXPECT_EQ(search()->noResults()->subtitle(), QStringLiteral("\"zzqq\""));
    }
    settleResults();
    EXPECT_EQ(search()->noResults()->subtitle(), QStringLiteral("\"zzqqx\""));

    // Emptying the field needs no ranking: the prompt shows at once.
    {
        HeldWorkers held;
        QTest::keyClick(field(), Qt::Key_Y);
        // Shows that a ranking is really under way, so that the check after the deletion proves it
        // was given up and not that none had started.
        EXPECT_TRUE(family.isRanking());
        field()->selectAll();
        QTest::keyClick(field(), Qt::Key_Backspace);
        QCoreApplication::processEvents();
        EXPECT_FALSE(family.isRanking());
        EXPECT_EQ(search()->body(), GlobalSearchScreen::Body::emptyPrompt);
    }
    // Once the workers run again, a late result for the deleted text must not replace the prompt.
    settleResults();
    EXPECT_EQ(search()->body(), GlobalSearchScreen::Body::emptyPrompt);
}

TEST_F(GlobalSearchTest, OnlyATextChangeRecomputesTheResults) {
    setLang(QStringLiteral("en"));
    openSearch();
    type(QStringLiteral("zolamid"));
    // Both spies are made after the typing, so they start at zero and count just what follows:
    // recomputations in the family and resets of the list model.
    QSignalSpy recomputed(&m_container.get(searchResultsFamily), &StateHolderBase::changed);
    QSignalSpy reset(model(), &QAbstractItemModel::modelReset);
    // Cursor moves and selections.
    for (const Qt::Key key : {Qt::Key_Left, Qt::Key_Left, Qt::Key_Home, Qt::Key_End}) {
        QTest::keyClick(field(), key);
    }
    QTest::keyClick(field(), Qt::Key_Left, Qt::ShiftModifier);
    QTest::mouseClick(field(), Qt::LeftButton, {}, QPoint(10, field()->height() / 2));
    QCoreApplication::processEvents();
    EXPECT_EQ(recomputed.size(), 0);
    EXPECT_EQ(reset.size(), 0);
    // One more letter: once.
    field()->end(false);
    type(QStringLiteral(" 1"));
    // Two characters are typed, the space and the 1, and each makes one change.
    EXPECT_EQ(recomputed.size(), 2);
    EXPECT_EQ(rows().at(1), QStringLiteral("Zolamid 1"));
}

TEST_F(GlobalSearchTest, KeyboardTabEnterAndEscape) {
    setLang(QStringLiteral("en"));
    openSearch();
    ASSERT_TRUE(QTest::qWaitFor([this] { return field()->hasFocus(); }, 10000));
    type(QStringLiteral("zolamid"));
    // Tab leaves the field for the chips, in their order, then the list.
    QStringList reached;
    // Twelve presses are more than the seven stops of interest, since other widgets may come
    // between the field and the first chip. If "searchChip_all" is reached at index 5, the seven
    // names still fit, at 5 to 11.
    for (int i = 0; i < 12; ++i) {
        // Sends Tab to whichever widget has the focus at that moment, so each press goes on from
        // where the last one led.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCoreApplication::processEvents();
        reached.append(QApplication::focusWidget()->objectName());
    }
    const int all = int(reached.indexOf(QStringLiteral("searchChip_all")));
    ASSERT_GE(all, 0) << reached.join(' ').toStdString();
    // Seven stops in a row, six chips and the list, with nothing in between. Object names are
    // compared, so the order is checked apart from the language.
    EXPECT_EQ(reached.mid(all, 7),
              (QStringList{"searchChip_all", "searchChip_flowchart", "searchChip_calculator",
                           "searchChip_drug", "searchChip_checklist", "searchChip_marketProduct",
                           "searchResultsList"}))
        << reached.join(' ').toStdString();
    // Enter on a chip selects it.
    chip(QStringLiteral("drug"))->setFocus(Qt::TabFocusReason);
    QTest::keyClick(chip(QStringLiteral("drug")), Qt::Key_Return);
    settleResults();
    EXPECT_EQ(search()->selectedKind(), SearchResultType::drug);
    // In the list the first card is current; Down moves on, Enter opens.
    SearchResultsView* list = search()->resultsView();
    list->setFocus(Qt::TabFocusReason);
    QCoreApplication::processEvents();
    // The current row is the first card and not the header above it, so one Down leads to "Zolamid
    // 2" and Enter opens "/drugs/zolamid_2".
    EXPECT_EQ(model()->textAt(list->currentIndex().row()), QStringLiteral("Zolamid 1"));
    QTest::keyClick(list, Qt::Key_Down);
    QTest::keyClick(list, Qt::Key_Return);
    QCoreApplication::processEvents();
    EXPECT_EQ(m_router->currentPath(), QStringLiteral("/drugs/zolamid_2"));
    m_router->pop();
    QCoreApplication::processEvents();
    // Escape in the field goes back to the home screen.
    field()->setFocus();
    QTest::keyClick(field(), Qt::Key_Escape);
    QCoreApplication::processEvents();
    EXPECT_EQ(m_router->currentPath(), QStringLiteral("/"));
}

TEST_F(GlobalSearchTest, BehindThePlatformGateOnlyFlowchartsAreOffered) {
    setLang(QStringLiteral("en"));
    openSearch();
    type(QStringLiteral("zolamid"));
    // Selects a kind that the gate is about to withdraw, so the screen has to drop a selection
    // whose chip is gone.
    chip(QStringLiteral("drug"))->click();
    QCoreApplication::processEvents();
    setGate(true);
    QCoreApplication::processEvents();
    EXPECT_EQ(chips(), (QStringList{"*All", "Flowcharts"}));
    // The chips change first and the selection may follow with later events, so it is waited for.
    // The shared filter must be cleared as well, or the next search would still be limited to
    // drugs.
    ASSERT_TRUE(QTest::qWaitFor([this] { return !search()->selectedKind(); }, 10000));
    settleResults();
    EXPECT_EQ(m_container.get(searchNotifierProvider).state().filter, std::nullopt);
    EXPECT_EQ(search()->body(), GlobalSearchScreen::Body::noResults);
    retype(QStringLiteral("sepsis"));
    // This loop alone would also pass without a single card; the header check after it makes sure
    // that there are flowcharts.
    for (int row = 0; row < model()->rowCount(); ++row) {
        if (model()->rowKind(row) == RowKind::result) {
            EXPECT_EQ(model()->resultAt(row)->entry.type(), SearchResultType::flowchart);
        }
    }
    EXPECT_TRUE(rows().first().startsWith(QStringLiteral("# Flowcharts ")));
}

TEST_F(GlobalSearchTest, ACatalogUpdateWhileOpenShowsAtOnce) {
    setLang(QStringLiteral("en"));
    openSearch();
    type(QStringLiteral("zolamid"));
    ASSERT_EQ(rows().first(), QStringLiteral("# Drugs 9"));
    // The plain sample catalog has none of the nine drugs, so the unchanged query must lose its
    // hits without another key press.
    replaceCatalog(std::make_shared<const ContentCatalog>(sample_content::catalog()));
    settleResults();
    EXPECT_EQ(search()->body(), GlobalSearchScreen::Body::noResults);
}

TEST_F(GlobalSearchTest, TheResultCardShowsBrandsAndFoldsWhenNarrow) {
    setLang(QStringLiteral("en"));
    openSearch();
    type(QStringLiteral("zolamid"));
    // Copies the result out of the model, because the next search replaces the rows it comes from.
    const SearchResult withBrands = *model()->resultAt(rowOf(QStringLiteral("Zolamid 1")));
    type(QString());
    retype(QStringLiteral("apgar"));
    // Row 0 is the group's header, so the first card is row 1.
    const SearchResult calculator = *model()->resultAt(1);
    ASSERT_EQ(calculator.entry.type(), SearchResultType::calculator);

    const QFont font = AppTheme::baseFont();
    struct Case {
        double width;
        bool compact;
    };
    // The widths 324 and 323 stand on either side of the point where the card folds; the two
    // others lie well clear of it.
    for (const Case& c : {Case{600, false}, Case{324, false}, Case{323, true}, Case{200, true}}) {
        SCOPED_TRACE(c.width);
        const SearchResultCard card(withBrands, QStringLiteral("en"), font, c.width);
        // Four of the six brands are shown, and the number doesn't depend on the width or on
        // folding.
        EXPECT_EQ(card.brandNames(), (QStringList{"Alfa", "Beta", "Gama", "Delta"}));
        EXPECT_EQ(card.isCompact(), c.compact);
        // Compact: the badge stands under the title; otherwise beside it.
        if (c.compact) {
            EXPECT_GE(card.badgeBox().top(), card.titleBox().bottom());
        } else {
            EXPECT_GT(card.badgeBox().left(), card.titleBox().left());
            EXPECT_LT(card.badgeBox().top(), card.titleBox().bottom());
        }
        // The brand column stays within 72 to 132 at each of the tested widths, the narrow ones
        // included.
        EXPECT_GE(card.brandColumnWidth(), 72);
        EXPECT_LE(card.brandColumnWidth(), 132);
    }
    EXPECT_EQ(SearchResultCard(calculator, QStringLiteral("en"), font, 600).brandNames(),
              QStringList());
    // Large text (10 px grows past 12 px) folds a wide card too.
    const QFont large = AppTheme::fontWithPixelSize(font, 17);
    // At 900 there is plenty of room, so the font size alone decides: 17 folds the card and 16
    // doesn't.
    EXPECT_TRUE(SearchResultCard(calculator, QStringLiteral("en"), large, 900).isCompact());
    EXPECT_FALSE(SearchResultCard(calculator, QStringLiteral("en"),
                                  AppTheme::fontWithPixelSize(font, 16), 900)
                     .isCompact());
}

TEST_F(GlobalSearchTest, BadgesNameTheKindInTheLanguage) {
    struct Case {
        SearchResultType type;
        const char* lang;
        const char* label;
    };
    const Case cases[] = {
        {SearchResultType::calculator, "en", "Calculators"},
        {SearchResultType::drug, "de", "Arzneimittel"},
        {SearchResultType::flowchart, "tr", "Akış Şemaları"},
        {SearchResultType::checklist, "en", "Assistants"},
        {SearchResultType::wizard, "de", "Assistenten"},
        {SearchResultType::marketProduct, "en", "Market product"},
        {SearchResultType::marketProduct, "tr", "Piyasa İlacı"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(
            search_result_card::badgeInfo(c.type, QString::fromLatin1(c.lang), AppTheme::light())
                .label,
            u(c.label));
    }
    // Checklists and wizards share one colour; the calculator badge follows the theme.
    EXPECT_EQ(
        search_result_card::badgeInfo(SearchResultType::checklist, "en", AppTheme::light()).color,
        search_result_card::badgeInfo(SearchResultType::wizard, "en", AppTheme::light()).color);
    // Compared with the dark theme's own colour, so a badge that kept a fixed or light colour
    // would fail.
    EXPECT_EQ(
        search_result_card::badgeInfo(SearchResultType::calculator, "en", AppTheme::dark()).color,
        AppTheme::dark().primary);
}

TEST_F(GlobalSearchTest, Screenshots) {
    // One query per language, so that the pictures differ in content as well as in labels. A
    // language added to the series needs an entry here, otherwise value() returns null and the
    // field stays empty.
    const QHash<QString, const char*> queries{{QStringLiteral("tr"), "parasetamol"},
                                              {QStringLiteral("en"), "sepsis"},
                                              {QStringLiteral("de"), "ibuprofen"}};
    ScreenshotSeries series;
    series.applyTheme = [this](bool dark) {
        setDark(dark);
    };
    series.applyLang = [this](const QString& lang) {
        setLang(lang);
    };
    series.run([&](const ScreenshotCase& shot) {
        openSearch(shot.width, 900);
        type(u(queries.value(shot.lang)));
        // A picture taken during an animation would differ from run to run.
        ASSERT_TRUE(waitForAnimations());
        expectScreenshot(m_view.get(), QStringLiteral("search_results_") + shot.tag(), shot.dark);
    });
    setLang(QStringLiteral("en"));
    // The copy keeps the theme and language callbacks. Its language list is emptied, and English,
    // set just before, is used for these pictures, which are named by mode alone.
    ScreenshotSeries themes = series;
    themes.langs = {};
    themes.widths = {400};
    themes.run([&](const ScreenshotCase& shot) {
        openSearch(shot.width, 900);
        // Taken before anything is typed; the brands and no-result pictures then come from the
        // same page, in this order.
        expectScreenshot(m_view.get(), QStringLiteral("search_empty_") + shot.mode(), shot.dark);
        type(QStringLiteral("zolamid"));
        ASSERT_TRUE(waitForAnimations());
        expectScreenshot(m_view.get(), QStringLiteral("search_brands_") + shot.mode(), shot.dark);
        retype(QStringLiteral("qqzz"));
        expectScreenshot(m_view.get(), QStringLiteral("search_none_") + shot.mode(), shot.dark);
    });
}

TEST_F(GlobalSearchTest, AWholeGroupOfThousandsListsEveryCard) {
    // The fifth number asks for 3000 market products and the others for none, so the list is one
    // long group.
    replaceCatalog(
        std::make_shared<const ContentCatalog>(generated_catalog::make({0, 0, 0, 0, 3000})));
    setLang(QStringLiteral("en"));
    openSearch(1280, 700);
    // The kind comes first: under "All" the group would stop at eight cards and a "+n" line.
    chip(QStringLiteral("marketProduct"))->click();
    type(QStringLiteral("mg"));
    const int total = model()->groups().first().total;
    // Not every generated product has to match "mg", so the test requires a large number and takes
    // the real total from the group.
    ASSERT_GT(total, 2000);
    EXPECT_EQ(chip(QStringLiteral("marketProduct"))->count(), total);
    // Every product is a row, the first card shows at once and the last one is reached.
    ASSERT_EQ(model()->rowCount(), total + 1);
    SearchResultsView* list = search()->resultsView();
    EXPECT_TRUE(list->viewport()->rect().intersects(list->rowRect(1)));
    list->setFocus(Qt::TabFocusReason);
    // End is pressed again at each poll until the last row is both current and visible. Being
    // current isn't enough, because its rectangle may still lie outside the viewport.
    ASSERT_TRUE(QTest::qWaitFor(
        [list, total] {
            QTest::keyClick(list, Qt::Key_End);
            return list->currentIndex().row() == total &&
                   list->viewport()->rect().intersects(list->rowRect(total));
        },
        20000));
}

// A pasted long text is cut to the field's limit: the query never holds more than a search
// needs, so a keystroke after the paste searches at most that much. (1,000 characters took
// 1.1 s a keystroke before the limit.)
TEST_F(GlobalSearchTest, APastedLongQueryIsCutToTheFieldsLimit) {
    openSearch();
    QString pasted;
    // Whole phrases are added until the text has at least 10,000 characters, so it may end a
    // little above that.
    while (pasted.size() < 10000) {
        pasted += QStringLiteral("parasetamol ağrı sepsis 12,5 mg ");
    }
    QGuiApplication::clipboard()->setText(pasted);
    QElapsedTimer timer;
    timer.start();
    // The paste arrives as a single edit through the keyboard shortcut, the way a user makes it.
    QTest::keyClick(field(), Qt::Key_V, Qt::ControlModifier);
    QCoreApplication::processEvents();
    const qint64 pasteMs = timer.elapsed();
    EXPECT_EQ(field()->text(), pasted.left(CorSearchBar::maxQueryLength));
    // The shared query is checked apart from the field, since it is what gets searched.
    EXPECT_EQ(m_container.get(searchNotifierProvider).state().query.size(),
              CorSearchBar::maxQueryLength);
    // Typing on at the limit changes nothing; a keystroke after a deletion searches the cut
    // text again, as quickly as any query of that length.
    QTest::keyClick(field(), Qt::Key_X);
    EXPECT_EQ(field()->text().size(), CorSearchBar::maxQueryLength);
    // Backspace and X are two text changes that end at the limit again. The time covers the key
    // handling and the events processed here; the ranking on the workers isn't awaited.
    timer.restart();
    QTest::keyClick(field(), Qt::Key_Backspace);
    QTest::keyClick(field(), Qt::Key_X);
    QCoreApplication::processEvents();
    const qint64 keystrokesMs = timer.elapsed();
    EXPECT_EQ(m_container.get(searchNotifierProvider).state().query.size(),
              CorSearchBar::maxQueryLength);
    std::printf("paste of %lld characters: %lld ms; two keystrokes at the limit: %lld ms\n",
                qlonglong(pasted.size()), qlonglong(pasteMs), qlonglong(keystrokesMs));
    // Catches for a catastrophe only (a search of the whole pasted text took a second a
    // keystroke): either build takes a few milliseconds.
    EXPECT_LT(pasteMs, 2000);
    EXPECT_LT(keystrokesMs, 4000);
}

} // namespace ui_global_search_screen_test
