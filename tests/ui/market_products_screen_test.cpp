// The market-product list and detail pages as a user meets them: the rows under their letter
// headings, the search field, the group chips, the drug banner, the not-downloaded and empty
// views, the product page's cases, the routes behind the switch, and screenshots over 30,000
// generated products.

#include "core/content_test_support.h"
#include "core/services/content_bundle_parser.h"
#include "support/generated_catalog.h"
#include "support/held_workers.h"
#include "support/recording_launcher.h"
#include "support/router_view.h"
#include "support/screenshot.h"
#include "support/shown.h"
#include "support/window_input.h"
#include "system/providers/content_catalog_provider.h"
#include "system/providers/market_products_provider.h"
#include "ui/app_router.h"
#include "ui/kit/card_list_view.h"
#include "ui/kit/selectable_text.h"
#include "ui/kit/text_label.h"
#include "ui/platform/uri_helper.h"
#include "ui/router.h"
#include "ui/routing/route_guards.h"
#include "ui/screens/market_product_detail_screen.h"
#include "ui/screens/market_products_list.h"
#include "ui/screens/market_products_model.h"
#include "ui/screens/market_products_screen.h"
#include "ui/widgets/cor_app_bar.h"
#include "ui/widgets/cor_choice_chip.h"
#include "ui/widgets/cor_search_bar.h"

#include "kit_fixture.h"

#include <QAbstractButton>
#include <QHelpEvent>
#include <QLineEdit>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>
#include <QToolTip>

#include <stdexcept>

namespace ui_market_products_screen_test {

namespace {

using content_test::Json;

// A catalog holder whose catalogs the test publishes; its own build yields none.
class ScriptedCatalog : public ContentCatalogNotifier {
public:
    // `marketStillLoading`: the catalog is the first step of a start, still without the
    // installed market catalogue.
    void publish(ContentCatalogPtr catalog, bool marketStillLoading = false) {
        // The flag goes in before the value, so whoever setValue() wakes finds the flag that
        // belongs to this catalog and not the one left by the publish before it. A call that
        // leaves the second argument out also clears an earlier "still loading".
        markOptionalContentLoading(marketStillLoading);
        setValue(std::move(catalog));
    }

protected:
    // Runs when the container first makes the notifier. It ends in an error, so no catalog is in
    // place until a test calls publish().
    QCoro::Task<ContentCatalogPtr> build() override {
        // The co_return after it is not reached, but it makes this function a coroutine. The
        // exception is therefore kept in the returned task, as a failed load would be, instead of
        // leaving build() in the middle of the caller.
        throw std::runtime_error("offline");
        co_return ContentCatalogPtr();
    }
};

// Builds one product in the bundle's JSON form. A null barcode or drug leaves its key out
// altogether, while an empty ATC code is written as an empty string, so the parser meets both ways
// of lacking a value.
Json product(const char* id, const char* brand, const char* ingredient, const char* atc,
             const char* barcode = nullptr, const char* drug = nullptr) {
    Json item = {
        {"id", id}, {"brandName", brand}, {"activeIngredient", ingredient}, {"atcCode", atc}};
    if (barcode != nullptr) {
        item["barcode"] = barcode;
    }
    if (drug != nullptr) {
        item["linkedDrugId"] = drug;
    }
    return item;
}

// Eight products: every kind of heading, two of one drug, one without an ATC code, one linked
// to a drug the catalog lacks.
ContentCatalogPtr smallCatalog(bool withProducts = true) {
    // The catalog gets this one drug only. Products linked to "paracetamol" therefore find their
    // monograph, and mp_ghost, linked to "zinc_oxide", points at a drug that is not there.
    Json items = {{"drugs", Json::array({content_test::drug("paracetamol")})}};
    // Without products the key is left out instead of holding an empty array. The pages read such
    // a catalog as "not downloaded", "damaged" or "still loading", depending on the sync status
    // and the loading flag.
    if (withProducts) {
        items["marketProducts"] = Json::array({
            product("mp_parol", "Parol 500 mg", "Parasetamol", "N02BE01", "8699514010019",
                    "paracetamol"),
            product("mp_aspirin", "Аспирин", "Asetilsalisilik asit", "B01AC06"),
            product("mp_4way", "4-Way", "Oksimetazolin", "R01AA05"),
            product("mp_cay", "Çay-Ilaç® 5", "Bitki çayı", ""),
            product("mp_cyr", "Аспирин Cardio", "Asetilsalisilik asit", "B01AC06"),
            product("mp_amox", "Amoklavin", "Amoksisilin", "J01CR02"),
            product("mp_cal", "Calpol", "Parasetamol", "N02BE01", nullptr, "paracetamol"),
            product("mp_ghost", "Zeta Krem", "Çinko oksit", "D02AB", nullptr, "zinc_oxide"),
        });
    }
    // The JSON goes through ContentBundleParser and is merged over the bundled catalog, so the
    // pages get a catalog that has passed through the parser and the merge, not one put together
    // by hand.
    return std::make_shared<const ContentCatalog>(ContentCatalog::bundled().mergeBundle(
        ContentBundleParser::parseMap(content_test::bundle(items))));
}

// 30,000 products with brand names of every initial, as a real catalogue spreads them.
ContentCatalogPtr bigCatalog() {
    // A function-local static: the 30,000 products are built and parsed on the first call, and
    // later calls in the same process share the result. It is const, so one test cannot change it
    // for the next.
    static const ContentCatalogPtr catalog = [] {
        const char* const stems[] = {"Arveles",  "Beloc",    "Coraspin",   "Dideral",  "Euthyrox",
                                     "Froben",   "Glifor",   "Hametan",    "İbufen",   "Jantoven",
                                     "Klamoks",  "Lustral",  "Majezik",    "Nexium",   "Oroferon",
                                     "Parol",    "Quadris",  "Rennie",     "Synjardy", "Tylol",
                                     "Ürikoliz", "Vermidon", "Wellbutrin", "Xanax",    "Yasmin",
                                     "Zyrtec",   "5-Fu",     "Çinkosan",   "Şelasyon"};
        const char* const atc[] = {"N02BE01", "C07AB02", "B01AC06", "C07AA05", "H03AA01", "M01AE09",
                                   "A10BA02", "D03AX03", "M01AE01", "B01AA03", "J01CR02", "N06AB06",
                                   "M03BX",   "A02BC05", "B03AB05", "",        "L01BC02", "A02AC01",
                                   "A10BD20", "R05X",    "V03AB"};
        const char* const ingredients[] = {"Deksketoprofen",
                                           "Metoprolol",
                                           "Asetilsalisilik asit",
                                           "Propranolol",
                                           "Levotiroksin",
                                           "Flurbiprofen",
                                           "Metformin",
                                           "Panthenol",
                                           "İbuprofen",
                                           "Varfarin",
                                           "Amoksisilin + klavulanik asit"};
        // Each field cycles with its own period (29 stems, 21 codes, 11 ingredients), so the
        // combinations vary while every run gives the same data. Screenshots can then be compared
        // from run to run.
        Json products = Json::array();
        // Item 10 gets stems[10], "20 mg tablet", ingredients[10], code J01CR02, barcode
        // 8691000000010 and the linked drug. Item 3 gets stems[3], "13 mg film tablet",
        // ingredients[3], code C07AA05 and neither barcode nor drug. The detail screenshots use
        // these two, so a change to the formulas changes those pictures.
        for (int i = 0; i < 30000; ++i) {
            const std::string stem = stems[i % std::size(stems)];
            // The id holds the running number and is unique, but the name is not. Stem and
            // strength repeat together after 29 * 990 = 28,710 items, so items 0 and 28,710 carry
            // the same brand name. Look products up by id.
            Json item = {{"id", "mp_gen-" + std::to_string(i)},
                         {"brandName", stem + " " + std::to_string(10 + i % 990) + " mg " +
                                           (i % 3 == 0 ? "film tablet" : "tablet")},
                         {"activeIngredient", i % 17 == 0 ? "" : ingredients[i % 11]},
                         {"atcCode", atc[i % std::size(atc)]}};
            // Every second product has a barcode: "869" and ten digits, 13 in all. The largest
            // number, 1,000,029,998, still fits an int.
            if (i % 2 == 0) {
                item["barcode"] = "869" + std::to_string(1000000000 + i);
            }
            // Every fifth product is linked, 6,000 in all, so the drug filter on this catalog
            // still leaves a long list.
            if (i % 5 == 0) {
                item["linkedDrugId"] = "paracetamol";
            }
            products.push_back(item);
        }
        Json items = {{"drugs", Json::array({content_test::drug("paracetamol")})},
                      {"marketProducts", products}};
        return std::make_shared<const ContentCatalog>(ContentCatalog::bundled().mergeBundle(
            ContentBundleParser::parseMap(content_test::bundle(items))));
    }();
    return catalog;
}

QString shownText(QWidget* root, const QString& name) {
    if (auto* text = shown<TextLabel>(root, name)) {
        return text->text();
    }
    auto* selectable = shown<SelectableText>(root, name);
    return selectable ? selectable->text() : QStringLiteral("<none>");
}

// The rows of smallCatalog() in the list, headings in brackets.
const QStringList allRows = {"[#]",       "Аспирин",      "[4]",    "4-Way",          "[A]",
                             "Amoklavin", "[C]",          "Calpol", "Аспирин Cardio", "Çay-Ilaç® 5",
                             "[P]",       "Parol 500 mg", "[Z]",    "Zeta Krem"};

// The fixture behind all the tests here. It puts the scripted catalog and a recording launcher
// into the container, then offers publish() to change the data, open() to show a page, and list(),
// detail(), rows(), type() and chip() to read and work it. The usual order is publish(), open(),
// then the checks. A publish() after open() tests how an open page follows new data.
class MarketScreens : public KitFixture, public RouterAndView {
protected:
    void SetUp() override {
        KitFixture::SetUp();
        // The override must stand before the first read of contentCatalogProvider, which is the
        // get() below; that read runs this factory. The container owns the notifier and m_catalog
        // only points at it.
        m_container.overrideProvider(contentCatalogProvider, [this](StateContainer&) {
            auto made = std::make_unique<ScriptedCatalog>();
            m_catalog = made.get();
            return made;
        });
        m_launcher = installRecordingLauncher(m_container);
        m_container.get(contentCatalogProvider);
        // Waits out the build that fails on purpose, so that its error is behind us before a test
        // publishes a catalog. It also shows that the factory has run: m_catalog is null until
        // then.
        ASSERT_TRUE(waitUntil([this] { return !m_catalog->state().loading; }));
        // Made at start, as the application makes it.
        m_container.get(marketProductIndexProvider);
        // The market routes exist only while this switch is on. RoutesFollowTheSwitch turns it off
        // and on again.
        setMarket(true);
    }
    void TearDown() override {
        // The router and view were made on m_container, so they go before the base fixture takes
        // down its own state.
        freeRouterAndView();
        KitFixture::TearDown();
    }

    // Publishes the catalog and waits until its market index, built on a worker, is in use.
    void publish(ContentCatalogPtr catalog, bool marketStillLoading = false) {
        m_catalog->publish(std::move(catalog), marketStillLoading);
        settleIndex();
    }
    // The minute is a ceiling for the 30,000 products; the wait ends as soon as the index is
    // ready. A failed ASSERT here leaves only this helper, so the calling test runs on with the
    // failure recorded. Do not call it while HeldWorkers is alive: the index could not finish and
    // the wait would run to its end.
    void settleIndex() {
        auto& index = m_container.get(marketProductIndexProvider);
        ASSERT_TRUE(waitUntil([&index] { return !index.isBuilding(); }, 60000));
    }

    // The router's view at a width with `location` on top (pushed over the home screen when
    // asked).
    QWidget* open(const QString& location, int width = 1000, bool push = false, int height = 800) {
        // Language and theme are settled before the view exists, so the first layout already uses
        // them and no late change redraws the page under a check.
        settle(m_container.get(languageProvider));
        settle(m_container.get(themeProvider));
        // Every call makes a new router and a new view. The history starts afresh, and pointers to
        // widgets of the page before (list view, chips, buttons) must be fetched again.
        makeRouterAndView(m_container);
        // With push the stack is home and then `location`, so the page can go back and the depth
        // is 2. Without it the page stands alone at depth 1.
        if (push) {
            m_router->go(QStringLiteral("/"));
            m_router->push(location);
        } else {
            m_router->go(location);
        }
        // Sized before it is shown, so the first layout is made for the width under test. The list
        // page, for one, has a bottom bar at 600 pixels and none at 1000.
        m_view->resize(width, height);
        m_view->show();
        QCoreApplication::processEvents();
        return m_view.get();
    }

    // Null when the list page is not on show, which the route tests check for. The helpers below
    // that go through list() do not test for null, so they need the list page open.
    MarketProductsScreen* list() { return shown<MarketProductsScreen>(m_view.get(), {}); }
    MarketProductDetailScreen* detail() {
        return shown<MarketProductDetailScreen>(m_view.get(), {});
    }

    // The list as a user reads it: "[H]" for a heading, else the brand name.
    // The open list follows a download made elsewhere (the list of every product comes) and a
    // removal (the not-downloaded view).
    void expectListFollowsADownloadAndARemoval() {
        // Publishes into the page that is already open, without a new open(), so the checks see
        // the page's own reaction. It ends with the products removed, which leaves the "not
        // downloaded" view and its settings button on the screen.
        // NotDownloadedViewOpensTheSettingsAndFollowsADownload clicks that button next.
        publish(smallCatalog());
        QCoreApplication::processEvents();
        EXPECT_EQ(list()->listAreaState(), QStringLiteral("list"));
        EXPECT_EQ(rows(), allRows);
        publish(smallCatalog(false));
        QCoreApplication::processEvents();
        EXPECT_EQ(list()->listAreaState(), QStringLiteral("notDownloaded"));
    }
    // Reads the model instead of the painted view, so rows scrolled out of sight count too and the
    // result does not depend on the window's height.
    QStringList rows() {
        QStringList out;
        MarketProductsModel* model = list()->model();
        for (int row = 0; row < model->rowCount(); ++row) {
            switch (model->kindAt(row)) {
            case MarketProductsModel::RowKind::heading:
                out << QStringLiteral("[") + model->headingAt(row) + QStringLiteral("]");
                break;
            case MarketProductsModel::RowKind::product:
                out << model->entryAt(row)->product().brandName();
                break;
            // Other kinds, such as the header block on top, are left out. A position in the result
            // is therefore one less than the row in the model, which is why tests add 1 before
            // they ask the view for an index.
            default:
                break;
            }
        }
        return out;
    }

    // Sends the text as single key presses, so the search runs once per character, as for a user.
    // Text already in the field stays: "xyz" typed after "PARA" searches for "PARAxyz".
    void type(const QString& text) {
        QLineEdit* edit = list()->searchBar()->lineEdit();
        edit->setFocus();
        QTest::keyClicks(edit, text);
        QCoreApplication::processEvents();
    }

    // Finds a chip by its "marketGroup" property, not by its label, so it works in every language:
    // the first chip is "all" whether it reads "Tümü" or something else. Returns null for a group
    // without a chip.
    CorChoiceChip* chip(const QString& group) {
        for (CorChoiceChip* c : list()->chips()) {
            if (c->property("marketGroup").toString() == group) {
                return c;
            }
        }
        return nullptr;
    }

    // Owned by the container. Set by the factory in SetUp() and valid as long as the container
    // keeps that notifier.
    ScriptedCatalog* m_catalog = nullptr;
    // Shared with the container; keeps the addresses the pages asked to open, for the tests to
    // read.
    std::shared_ptr<RecordingLauncher> m_launcher;
};

} // namespace

TEST_F(MarketScreens, ListShowsHeadingsChipsAndCount) {
    publish(smallCatalog());
    open(QStringLiteral("/market-products"));
    ASSERT_NE(list(), nullptr);
    // The order shows how brand names are filed. The Cyrillic name of mp_aspirin leaves no Latin
    // letter and stands under "#". That of mp_cyr is filed by the word that remains, "Cardio",
    // under C. There it comes between "Calpol" and "Çay", because Ç counts as C.
    EXPECT_EQ(rows(), allRows);
    EXPECT_EQ(list()->model()->countLine(), QStringLiteral("8 ürün"));
    EXPECT_EQ(list()->model()->subtitle(), QStringLiteral("Türkiye piyasasındaki ticari isimler"));
    QStringList labels;
    for (CorChoiceChip* c : list()->chips()) {
        // The star marks the selected chip, so the one comparison below checks the labels, their
        // order and the selection together.
        labels << c->label() + (c->isSelected() ? QStringLiteral("*") : QString());
    }
    // The chips are the first letters of the ATC codes, once each and sorted: N, B, R, B, J, N, D
    // gives B, D, J, N, R. The product with an empty code adds no chip.
    EXPECT_EQ(labels, (QStringList{"Tümü*", "B", "D", "J", "N", "R"}));
    EXPECT_EQ(list()->listAreaState(), QStringLiteral("list"));
    EXPECT_EQ(list()->searchBar()->placeholderText(),
              QStringLiteral("Ticari isim, etkin madde veya barkod ara"));
    // No banner without a drug in the address; a bottom bar only below 800 pixels.
    EXPECT_EQ(list()->bannerText(), QString());
    EXPECT_EQ(list()->bottom(), nullptr);
    open(QStringLiteral("/market-products"), 600);
    EXPECT_NE(list()->bottom(), nullptr);
}

TEST_F(MarketScreens, TypingFiltersOnEveryKeyAndTheClearButtonRestores) {
    publish(smallCatalog());
    open(QStringLiteral("/market-products"));
    // Taken once the page is open, so the drug step that opening may need is already counted and
    // only the typing can change the number.
    const int drugSteps = list()->model()->runs().drugFilter;
    type(QStringLiteral("PARA"));
    // Both products match by their ingredient, "Parasetamol": neither brand name contains "para".
    // Typing in capitals shows that case does not matter.
    EXPECT_EQ(rows(), (QStringList{"[C]", "Calpol", "[P]", "Parol 500 mg"}));
    EXPECT_EQ(list()->model()->countLine(), QStringLiteral("2 ürün"));
    // Each keystroke ran the group-and-query step, never the drug step.
    EXPECT_EQ(list()->model()->runs().drugFilter, drugSteps);

    type(QStringLiteral("xyz"));
    EXPECT_EQ(list()->listAreaState(), QStringLiteral("empty"));
    EXPECT_EQ(shownText(m_view.get(), QStringLiteral("emptyText")),
              QStringLiteral("Eşleşen ürün bulunamadı."));

    QAbstractButton* clear = list()->searchBar()->clearButton();
    ASSERT_NE(clear, nullptr);
    QTest::mouseClick(clear, Qt::LeftButton);
    QCoreApplication::processEvents();
    EXPECT_EQ(list()->searchBar()->lineEdit()->text(), QString());
    EXPECT_EQ(rows(), allRows);
    EXPECT_EQ(list()->listAreaState(), QStringLiteral("list"));

    // Punctuation alone folds to nothing and filters nothing.
    type(QStringLiteral("?!."));
    EXPECT_EQ(rows(), allRows);
}

TEST_F(MarketScreens, ChipsFilterByGroupAndAProductWithoutCodeIsOnlyUnderAll) {
    publish(smallCatalog());
    open(QStringLiteral("/market-products"));
    QTest::mouseClick(chip(QStringLiteral("B")), Qt::LeftButton);
    // Two products have a code starting with B, both B01AC06. The headings are made anew for the
    // rows that remain, so the other letters vanish with their products.
    EXPECT_EQ(rows(), (QStringList{"[#]", "Аспирин", "[C]", "Аспирин Cardio"}));
    EXPECT_TRUE(chip(QStringLiteral("B"))->isSelected());
    EXPECT_FALSE(chip(QStringLiteral("all"))->isSelected());
    // Tapping the selected chip keeps it.
    QTest::mouseClick(chip(QStringLiteral("B")), Qt::LeftButton);
    EXPECT_TRUE(chip(QStringLiteral("B"))->isSelected());
    QTest::mouseClick(chip(QStringLiteral("all")), Qt::LeftButton);
    EXPECT_TRUE(rows().contains(QStringLiteral("Çay-Ilaç® 5")));
}

TEST_F(MarketScreens, DrugBannerNamesTheDrugAndClosingItKeepsQueryAndGroup) {
    publish(smallCatalog());
    open(QStringLiteral("/market-products?drug=paracetamol"));
    // The banner gives the drug's name from the catalog and the number of its products, here
    // mp_parol and mp_cal.
    EXPECT_EQ(list()->bannerText(), QStringLiteral("Generic paracetamol · 2"));
    EXPECT_EQ(rows(), (QStringList{"[C]", "Calpol", "[P]", "Parol 500 mg"}));
    // The chips still come from the whole catalogue; D has nothing of this drug.
    QTest::mouseClick(chip(QStringLiteral("D")), Qt::LeftButton);
    EXPECT_EQ(list()->listAreaState(), QStringLiteral("empty"));
    QTest::mouseClick(chip(QStringLiteral("N")), Qt::LeftButton);
    type(QStringLiteral("cal"));
    EXPECT_EQ(rows(), (QStringList{"[C]", "Calpol"}));

    QTest::mouseClick(qobject_cast<QAbstractButton*>(list()->bannerCloseButton()), Qt::LeftButton);
    QCoreApplication::processEvents();
    EXPECT_EQ(list()->bannerText(), QString());
    EXPECT_EQ(list()->searchBar()->lineEdit()->text(), QStringLiteral("cal"));
    EXPECT_TRUE(chip(QStringLiteral("N"))->isSelected());
    // The same row as before is right: "cal" within group N finds Calpol with or without the drug
    // filter. The empty banner text is what shows that the filter has gone, and the kept query and
    // group are what hold the list at one row.
    EXPECT_EQ(rows(), (QStringList{"[C]", "Calpol"}));
}

TEST_F(MarketScreens, BannerCloseButtonIsNamedInTheLanguageAndReachedByTab) {
    publish(smallCatalog());
    const struct {
        const char* lang;
        const char* close;
    } cases[] = {{"tr", "Kapat"}, {"en", "Close"}, {"de", "Schließen"}};
    // A page is opened for each language, so this checks the texts a new page starts with. The
    // button used after the loop belongs to the last of them, the German one.
    for (const auto& c : cases) {
        setLang(QString::fromUtf8(c.lang));
        open(QStringLiteral("/market-products?drug=paracetamol"));
        QWidget* close = list()->bannerCloseButton();
        ASSERT_NE(close, nullptr);
        EXPECT_EQ(close->toolTip(), QString::fromUtf8(c.close)) << c.lang;
        EXPECT_EQ(close->accessibleName(), QString::fromUtf8(c.close)) << c.lang;
    }
    // Tab goes from the close button to the search field; Space on the button closes the banner
    // and leaves the keyboard in the search field.
    QWidget* close = list()->bannerCloseButton();
    close->setFocus(Qt::TabFocusReason);
    QTest::keyClick(close, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), list()->searchBar()->lineEdit());
    close->setFocus(Qt::TabFocusReason);
    QTest::keyClick(close, Qt::Key_Space);
    QCoreApplication::processEvents();
    EXPECT_EQ(list()->bannerText(), QString());
    EXPECT_EQ(QApplication::focusWidget(), list()->searchBar()->lineEdit());
}

TEST_F(MarketScreens, BannerOfAnUnknownDrugShowsItsIdAndTheEmptyText) {
    publish(smallCatalog());
    // The query value is shown as it is, as plain text.
    open(QStringLiteral("/market-products?drug=%3Cb%3Enope%3C%2Fb%3E"));
    EXPECT_EQ(list()->bannerText(), QStringLiteral("<b>nope</b> · 0"));
    EXPECT_NE(list()->searchBar(), nullptr);
    // "All" and the five groups of the whole catalogue. The chips stay even where the drug leaves
    // no product to show.
    EXPECT_EQ(list()->chips().size(), 6);
    EXPECT_EQ(list()->listAreaState(), QStringLiteral("empty"));
}

TEST_F(MarketScreens, NotDownloadedViewOpensTheSettingsAndFollowsADownload) {
    publish(smallCatalog(false));
    open(QStringLiteral("/market-products"), 1000, true);
    EXPECT_EQ(list()->listAreaState(), QStringLiteral("notDownloaded"));
    EXPECT_EQ(shownText(m_view.get(), QStringLiteral("notDownloadedText")),
              QStringLiteral("Piyasa ilaçları henüz indirilmedi."));
    EXPECT_EQ(list()->searchBar(), nullptr);

    // A download made elsewhere replaces the index: the list comes.
    expectListFollowsADownloadAndARemoval();

    // The button is there because the helper above ended with the products removed. Had it ended
    // with the list, there would be nothing to click.
    auto* button = shown<QAbstractButton>(m_view.get(), QStringLiteral("openSettings"));
    ASSERT_NE(button, nullptr);
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(m_router->currentLocation(), QStringLiteral("/settings"));
    // Home, the list and the settings: the settings are pushed over the list, so going back
    // returns to it.
    EXPECT_EQ(m_router->depth(), 3);
}

// An installed catalogue that a start found damaged is left out whole: the list says it must
// be downloaded again (never that it was never downloaded, never a part of it as the whole),
// offers the settings, and shows the products once a download has mended it.
TEST_F(MarketScreens, ADamagedCatalogueSaysItMustBeDownloadedAgain) {
    // Sets or clears the damage in the sync status, as a start that checks the cached content
    // would report it. The message is a technical one in English; the page must show its own
    // translated text instead, which the loop below compares.
    const auto damaged = [this](bool yes) {
        const std::optional<QString> damage =
            yes ? std::optional<QString>(QStringLiteral("Content chunk \"x\" failed its cached "
                                                        "checksum verification."))
                : std::nullopt;
        m_container.get(contentSyncStatusProvider)
            .set(ContentSyncStatus().withOptionalContentDamage(damage));
    };
    struct Row {
        const char* lang;
        const char* text;
        const char* button;
    };
    const Row looks[] = {
        {"tr", "Cihazdaki piyasa ilaçları kataloğu bozuk; yeniden indirilmesi gerekiyor.",
         "Ayarlar’dan indir"},
        {"en", "The market catalogue on this device is damaged and needs to be downloaded again.",
         "Download in Settings"},
        {"de",
         "Der Katalog der Handelspräparate auf diesem Gerät ist beschädigt und muss erneut "
         "heruntergeladen werden.",
         "In den Einstellungen herunterladen"},
    };
    for (const Row& row : looks) {
        SCOPED_TRACE(row.lang);
        setLang(QString::fromLatin1(row.lang));
        // Two things together make the "damaged" view: a damage in the sync status and a catalog
        // without products. The same catalog with the damage cleared gives "not downloaded", as
        // the end of each round shows.
        damaged(true);
        publish(smallCatalog(false));
        open(QStringLiteral("/market-products"), 1000, true);
        EXPECT_EQ(list()->listAreaState(), QStringLiteral("catalogueDamaged"));
        EXPECT_EQ(shownText(m_view.get(), QStringLiteral("catalogueDamagedText")),
                  QString::fromUtf8(row.text));
        EXPECT_EQ(shownText(m_view.get(), QStringLiteral("notDownloadedText")),
                  QStringLiteral("<none>"));
        auto* button = shown<QAbstractButton>(m_view.get(), QStringLiteral("openSettings"));
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->text(), QString::fromUtf8(row.button));

        // The catalogue mended (downloaded again): the list comes.
        damaged(false);
        expectListFollowsADownloadAndARemoval();
    }
    // What a user sees, light and dark, narrow and wide.
    damaged(true);
    publish(smallCatalog(false));
    ScreenshotSeries series;
    // No languages are listed and no applyLang is set, so the pages stay in German, the last
    // language the loop above chose.
    series.langs = {};
    series.widths = {400, 1200};
    series.applyTheme = [this](bool dark) {
        setDark(dark);
    };
    series.run([this](const ScreenshotCase& shot) {
        open(QStringLiteral("/market-products"), shot.width, true);
        expectScreenshot(
            m_view.get(),
            QStringLiteral("market_products_damaged_%1_%2").arg(shot.mode()).arg(shot.width),
            shot.dark);
    });
    setDark(false);
}

TEST_F(MarketScreens, WhileAStartStillAddsTheCatalogueThePagesWaitInsteadOfSayingNone) {
    // How the start ends: the products arrive, or a damaged catalogue leaves them out.
    for (const bool productsArrive : {true, false}) {
        SCOPED_TRACE(productsArrive ? "the products arrive" : "the products stay out");
        // The same catalog without products that gives "not downloaded" elsewhere; only the flag
        // tells the two apart. An answer of "none" here would be wrong a moment later, when the
        // products arrive.
        publish(smallCatalog(false), true);
        open(QStringLiteral("/market-products"), 1000, true);
        EXPECT_EQ(list()->listAreaState(), QStringLiteral("catalogueLoading"));
        EXPECT_EQ(shownText(m_view.get(), QStringLiteral("notDownloadedText")),
                  QStringLiteral("<none>"));
        // No way to the settings either: while the start may still bring the catalogue, the page
        // does not send the user to download it.
        EXPECT_EQ(shown<QAbstractButton>(m_view.get(), QStringLiteral("openSettings")), nullptr);
        // Another catalog of the same first step changes nothing.
        publish(smallCatalog(false), true);
        EXPECT_EQ(list()->listAreaState(), QStringLiteral("catalogueLoading"));

        // When the products stay out, this catalog has the same content as the one before it and
        // only the flag is cleared. The page must therefore follow the flag and not just a change
        // in the products.
        publish(smallCatalog(productsArrive), false);
        QCoreApplication::processEvents();
        if (productsArrive) {
            EXPECT_EQ(list()->listAreaState(), QStringLiteral("list"));
            EXPECT_EQ(rows(), allRows);
        } else {
            EXPECT_EQ(list()->listAreaState(), QStringLiteral("notDownloaded"));
            EXPECT_EQ(shownText(m_view.get(), QStringLiteral("notDownloadedText")),
                      QStringLiteral("Piyasa ilaçları henüz indirilmedi."));
        }

        // A product page opened meanwhile waits too, then shows the product or the notice.
        publish(smallCatalog(false), true);
        open(QStringLiteral("/market-products/mp_parol"), 1000, true);
        ASSERT_NE(detail(), nullptr);
        // The catalog lacks mp_parol at this point, exactly as it would lack an unknown id. The
        // loading flag is what holds back the "not found" notice.
        EXPECT_NE(shown<QWidget>(m_view.get(), QStringLiteral("marketProductLoading")), nullptr);
        EXPECT_EQ(shownText(m_view.get(), QStringLiteral("marketProductNotFound")),
                  QStringLiteral("<none>"));
        publish(smallCatalog(productsArrive), false);
        QCoreApplication::processEvents();
        EXPECT_EQ(shown<QWidget>(m_view.get(), QStringLiteral("marketProductLoading")), nullptr);
        if (productsArrive) {
            EXPECT_EQ(shownText(m_view.get(), QStringLiteral("marketProductBrand")),
                      QStringLiteral("Parol 500 mg"));
        } else {
            EXPECT_EQ(shownText(m_view.get(), QStringLiteral("marketProductNotFound")),
                      QStringLiteral("Eşleşen ürün bulunamadı."));
        }
    }

    // What the waiting list looks like.
    const struct {
        bool dark;
        int width;
        const char* lang;
    } looks[] = {{false, 1280, "tr"}, {false, 1280, "en"}, {false, 1280, "de"},
                 {true, 420, "tr"},   {false, 420, "de"},  {true, 1280, "en"}};
    // Published once for all the pictures: nothing clears the flag in between, so every page
    // opened below is a waiting one.
    publish(smallCatalog(false), true);
    for (const auto& look : looks) {
        setDark(look.dark);
        setLang(QString::fromLatin1(look.lang));
        QWidget* view = open(QStringLiteral("/market-products"), look.width, true);
        // The picture is compared with a stored one, so it must not catch the page halfway through
        // an animation.
        ASSERT_TRUE(waitForAnimations());
        EXPECT_EQ(list()->listAreaState(), QStringLiteral("catalogueLoading"));
        expectScreenshot(view,
                         QStringLiteral("market_catalogue_loading_%1_%2_%3")
                             .arg(look.dark ? "dark" : "light")
                             .arg(look.width)
                             .arg(QString::fromLatin1(look.lang)),
                         look.dark);
    }
}

TEST_F(MarketScreens, WhileTheIndexIsBuiltTheListShowsItsLoadingRows) {
    auto& index = m_container.get(marketProductIndexProvider);
    const auto placeholders = [this] {
        int shownRows = 0;
        for (QWidget* row : m_view->findChildren<QWidget*>(QStringLiteral("catalogueLoadingRow"))) {
            // Counts the rows on show, not those that exist, since a hidden placeholder would be
            // found by findChildren() as well.
            shownRows += row->isVisible() ? 1 : 0;
        }
        return shownRows;
    };
    // A list open when the products arrive, and one opened while their index is built.
    for (const bool openBefore : {true, false}) {
        SCOPED_TRACE(openBefore ? "open before" : "opened meanwhile");
        // Each round starts without products, so that the catalog published below brings a new
        // index to build.
        publish(smallCatalog(false));
        if (openBefore) {
            open(QStringLiteral("/market-products"), 1000, true);
            EXPECT_EQ(list()->listAreaState(), QStringLiteral("notDownloaded"));
        }
        {
            // As long as this object lives no worker is free, so the index stays unbuilt for as
            // many checks as are needed, without a race against a fast machine. The end of the
            // block lets the workers go, and settleIndex() must come after it.
            HeldWorkers held; // the index waits for a worker
            // Published through m_catalog and not through the fixture's publish(), which would
            // wait for an index that cannot be finished while the workers are held.
            m_catalog->publish(smallCatalog());
            ASSERT_TRUE(index.isBuilding());
            if (!openBefore) {
                open(QStringLiteral("/market-products"), 1000, true);
            }
            QCoreApplication::processEvents();
            // Checked again after the events have run: the page below must be judged in the
            // building state, not after the build has slipped through.
            EXPECT_TRUE(index.isBuilding());
            EXPECT_EQ(list()->listAreaState(), QStringLiteral("catalogueLoading"));
            EXPECT_EQ(placeholders(), 6);
            EXPECT_EQ(shownText(m_view.get(), QStringLiteral("notDownloadedText")),
                      QStringLiteral("<none>"));
            EXPECT_EQ(shown<QAbstractButton>(m_view.get(), QStringLiteral("openSettings")),
                      nullptr);
        }
        settleIndex();
        QCoreApplication::processEvents();
        EXPECT_EQ(list()->listAreaState(), QStringLiteral("list"));
        EXPECT_EQ(rows(), allRows);
    }

    // Removed again: "not downloaded" at once (no index to build).
    m_catalog->publish(smallCatalog(false));
    EXPECT_FALSE(index.isBuilding());
    QCoreApplication::processEvents();
    EXPECT_EQ(list()->listAreaState(), QStringLiteral("notDownloaded"));
}

TEST_F(MarketScreens, CardsOpenTheirProductByClickAndKeyboard) {
    publish(smallCatalog());
    open(QStringLiteral("/market-products"), 1000, true);
    CardListView* view = list()->listView();
    // Turns a brand name into the card's rectangle in viewport coordinates, which is what the
    // click helpers are given together with the viewport. The name must be in the list: indexOf()
    // gives -1 otherwise, and the rectangle would be that of row 0, the header block.
    const auto rectOf = [&view](const QString& brand, const QStringList& shownRows) {
        const int row = int(shownRows.indexOf(brand)) + 1; // after the header block
        return view->visualRect(view->model()->index(row, 0));
    };
    const QStringList before = rows();
    // A press on one card released over another opens neither; a heading opens nothing.
    pressAndReleaseThroughWindow(view->viewport(),
                                 rectOf(QStringLiteral("Calpol"), before).center(),
                                 rectOf(QStringLiteral("Parol 500 mg"), before).center());
    clickThroughWindow(view->viewport(), rectOf(QStringLiteral("[P]"), before).center());
    EXPECT_EQ(m_router->currentLocation(), QStringLiteral("/market-products"));
    clickThroughWindow(view->viewport(), rectOf(QStringLiteral("Parol 500 mg"), before).center());
    EXPECT_EQ(m_router->currentLocation(), QStringLiteral("/market-products/mp_parol"));

    // Tab lands on the first card, the arrows step over headings, Enter opens.
    open(QStringLiteral("/market-products"), 1000, true);
    view = list()->listView();
    view->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(market_products_list::productIdAt(view->currentIndex()),
              QStringLiteral("mp_aspirin"));
    QTest::keyClick(view, Qt::Key_Down);
    EXPECT_EQ(market_products_list::productIdAt(view->currentIndex()), QStringLiteral("mp_4way"));
    QTest::keyClick(view, Qt::Key_Up);
    EXPECT_EQ(market_products_list::productIdAt(view->currentIndex()),
              QStringLiteral("mp_aspirin"));
    QTest::keyClick(view, Qt::Key_End);
    EXPECT_EQ(market_products_list::productIdAt(view->currentIndex()), QStringLiteral("mp_ghost"));
    // Home returns to the first card, mp_aspirin, and Down steps over the heading "[4]" to
    // mp_4way. Return therefore opens the second card, which shows that the key acts on the
    // current card and not on the first.
    QTest::keyClick(view, Qt::Key_Home);
    QTest::keyClick(view, Qt::Key_Down);
    QTest::keyClick(view, Qt::Key_Return);
    EXPECT_EQ(m_router->currentLocation(), QStringLiteral("/market-products/mp_4way"));
}

TEST_F(MarketScreens, TabIntoAScrolledListLandsOnACardInViewAndKeepsThePlace) {
    publish(bigCatalog());
    open(QStringLiteral("/market-products"), 1000, true);
    CardListView* view = list()->listView();
    QScrollBar* bar = view->verticalScrollBar();
    // The rows are laid out in batches and the scroll range grows with them. Set too early, the
    // bar would cut 20,000 down to the range reached so far, and the place checked below would be
    // another one.
    ASSERT_TRUE(waitUntil([bar] { return bar->maximum() > 20000; }));
    bar->setValue(20000);
    QCoreApplication::processEvents();
    view->setFocus(Qt::TabFocusReason);
    QCoreApplication::processEvents();
    const QModelIndex current = view->currentIndex();
    // An empty id would mean that the focus rests on no product, for instance on a heading.
    ASSERT_FALSE(market_products_list::productIdAt(current).isEmpty());
    // Intersecting is enough: at an arbitrary scroll position the card may be cut by the edge of
    // the window.
    EXPECT_TRUE(view->viewport()->rect().intersects(view->visualRect(current)));
    EXPECT_EQ(bar->value(), 20000) << "the list stays where the user left it";

    // Down and Page Down move from there, never back to the top.
    QTest::keyClick(view, Qt::Key_Down);
    EXPECT_GT(view->currentIndex().row(), current.row());
    const int beforePage = view->currentIndex().row();
    QTest::keyClick(view, Qt::Key_PageDown);
    // A page must move by more than a few rows. Without the margin a Page Down that acted like the
    // Down key would pass as well.
    EXPECT_GT(view->currentIndex().row(), beforePage + 3);
    EXPECT_TRUE(view->viewport()->rect().intersects(view->visualRect(view->currentIndex())));
}

TEST_F(MarketScreens, FirstScreenOf30000ProductsLaysOutOneBatch) {
    // The delegate counts the rows measured before the list has been painted once: laid out all
    // at once, that would be every one of the 30,000, and the first paint would wait for them.
    class CountingDelegate : public MarketProductsDelegate {
    public:
        using MarketProductsDelegate::MarketProductsDelegate;
        QSize sizeHint(const QStyleOptionViewItem& option,
                       const QModelIndex& index) const override {
            // Counting ends with the first paint, because batches laid out later are allowed to
            // measure the rest.
            if (!painted) {
                ++measured;
            }
            return MarketProductsDelegate::sizeHint(option, index);
        }
        void paint(QPainter* painter, const QStyleOptionViewItem& option,
                   const QModelIndex& index) const override {
            painted = true;
            MarketProductsDelegate::paint(painter, option, index);
        }
        // Mutable because sizeHint() and paint() are const in the base class, yet both have to
        // record something here.
        mutable int measured = 0;
        mutable bool painted = false;
    };
    publish(bigCatalog());
    // The list is built without the router and page, so that the test decides when events run and
    // can look before the later batches. The model is declared ahead of the view, hence destroyed
    // after it, and outlives the view that uses it.
    MarketProductsModel model;
    model.setTexts(QStringLiteral("Ticari isimler"), QStringLiteral("ürün"));
    model.setIndex(m_container.get(marketProductIndexProvider).value());
    // More rows than products: the headings are rows as well.
    ASSERT_GT(model.rowCount(), 30000);
    std::unique_ptr<CardListView> view(
        market_products_list::makeView(&model, [] { return new QWidget; }));
    // setItemDelegate() does not take ownership, so the view is passed as parent and deletes the
    // delegate. The raw pointer is good as long as the view is.
    auto* counting = new CountingDelegate(view.get());
    view->setItemDelegate(counting);
    view->resize(1000, 800);
    view->show();
    // What the first paint needs, asked for before the later batches have had a turn: the
    // rows at the top are placed, the last one not yet.
    EXPECT_TRUE(view->rowRect(1).isValid());
    EXPECT_FALSE(view->rowRect(model.rowCount() - 1).isValid());
    // A loose limit, a tenth of the products: it leaves room for a different batch size but fails
    // when all rows are measured at once.
    EXPECT_LT(counting->measured, 3000) << "rows measured for the first screen";
    // The later batches follow; the paint shows only the rows in view.
    ASSERT_TRUE(waitUntil([counting] { return counting->painted; }));
    EXPECT_GT(view->lastPaintedRows(), 0);
    EXPECT_LT(view->lastPaintedRows(), 20) << "only the rows in view are painted";
}

TEST_F(MarketScreens, KeyboardReachesSearchChipsAndCardsAndEscapeGoesBack) {
    publish(smallCatalog());
    open(QStringLiteral("/market-products"), 1000, true);
    // Keyboard focus belongs to the active window; without this QApplication::focusWidget() could
    // be null and the Tab walk would have nowhere to start.
    m_view->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(m_view.get()));
    // One letter that still matches products, so the clear button has something to clear and takes
    // its place in the Tab order checked below.
    type(QStringLiteral("a"));
    QLineEdit* edit = list()->searchBar()->lineEdit();
    ASSERT_EQ(QApplication::focusWidget(), edit);

    // Tab from the search field: its clear button, every chip in order, then the list; no stop
    // in between that shows no focus.
    QStringList reached;
    // Normally ends at the list, after eight steps. The limit of 12 keeps a broken Tab order from
    // looping for ever and leaves the names reached so far for the failure message.
    for (int i = 0; i < 12 && QApplication::focusWidget() != list()->listView(); ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QWidget* focused = QApplication::focusWidget();
        ASSERT_NE(focused, nullptr);
        EXPECT_TRUE(focused->isVisible()) << focused->objectName().toStdString();
        reached << focused->objectName();
    }
    EXPECT_EQ(reached, (QStringList{"corSearchBarClear", "marketGroupChip_all", "marketGroupChip_B",
                                    "marketGroupChip_D", "marketGroupChip_J", "marketGroupChip_N",
                                    "marketGroupChip_R", "list"}))
        << reached.join(u',').toStdString();

    // Space on a chip selects its group; Shift+Tab walks back to it.
    QTest::keyClick(list()->listView(), Qt::Key_Backtab);
    ASSERT_EQ(QApplication::focusWidget(), chip(QStringLiteral("R")));
    QTest::keyClick(chip(QStringLiteral("R")), Qt::Key_Space);
    EXPECT_TRUE(chip(QStringLiteral("R"))->isSelected());
    // Group and query work together: mp_4way is the only product with a code in R, and it matches
    // the "a" still in the field.
    EXPECT_EQ(rows(), (QStringList{"[4]", "4-Way"}));

    // Space on the clear button empties the field and the query; the rows come back.
    list()->searchBar()->clearButton()->setFocus(Qt::TabFocusReason);
    QTest::keyClick(list()->searchBar()->clearButton(), Qt::Key_Space);
    EXPECT_EQ(edit->text(), QString());
    // Clearing the field resets the query and not the chip, so the count is 1 and not 8.
    EXPECT_EQ(list()->model()->filteredCount(), 1); // group R keeps one product

    // Escape in the search field goes back to the page below.
    edit->setFocus(Qt::TabFocusReason);
    QTest::keyClick(edit, Qt::Key_Escape);
    QCoreApplication::processEvents();
    EXPECT_EQ(m_router->currentLocation(), QStringLiteral("/"));
}

TEST_F(MarketScreens, KeyboardOnTheDetailPageOpensTheMonographAndGoesBack) {
    publish(smallCatalog());
    open(QStringLiteral("/market-products"), 1000, true);
    // Pushed over the list, which stands over home, so that Escape has the list to return to.
    m_router->push(QStringLiteral("/market-products/mp_parol"));
    QCoreApplication::processEvents();
    m_view->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(m_view.get()));
    auto* monograph =
        shown<QAbstractButton>(m_view.get(), QStringLiteral("marketProductMonograph"));
    auto* source = shown<QAbstractButton>(m_view.get(), QStringLiteral("marketProductSource"));
    ASSERT_NE(monograph, nullptr);
    ASSERT_NE(source, nullptr);
    // Tab from the monograph card reaches the outside-page button.
    monograph->setFocus(Qt::TabFocusReason);
    QStringList reached;
    // Some stops may lie between the card and the button, so the loop allows up to four and
    // collects their names for the message.
    for (int i = 0; i < 4 && QApplication::focusWidget() != source; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        reached << QApplication::focusWidget()->objectName();
    }
    EXPECT_EQ(QApplication::focusWidget(), source) << reached.join(u',').toStdString();

    // Escape goes back to the list; Enter on the monograph card opens the drug.
    QTest::keyClick(source, Qt::Key_Escape);
    QCoreApplication::processEvents();
    EXPECT_EQ(m_router->currentLocation(), QStringLiteral("/market-products"));
    m_router->push(QStringLiteral("/market-products/mp_parol"));
    QCoreApplication::processEvents();
    // The first page was left by Escape and this is a new one, so the old pointer must not be used
    // again.
    monograph = shown<QAbstractButton>(m_view.get(), QStringLiteral("marketProductMonograph"));
    ASSERT_NE(monograph, nullptr);
    monograph->setFocus(Qt::TabFocusReason);
    QTest::keyClick(monograph, Qt::Key_Return); // the card shows its press, then opens
    EXPECT_TRUE(waitUntil(
        [this] { return m_router->currentLocation() == QStringLiteral("/drugs/paracetamol"); }));
}

TEST_F(MarketScreens, MonographTooltipReadsMonografiVarInEveryLanguage) {
    publish(smallCatalog());
    for (const QString& lang : {QStringLiteral("en"), QStringLiteral("de")}) {
        setLang(lang);
        open(QStringLiteral("/market-products"));
        CardListView* view = list()->listView();
        MarketProductsDelegate* delegate = list()->listDelegate();
        ASSERT_NE(delegate, nullptr);
        // The tip is the same Turkish text whatever the language: both languages tried here are
        // other than Turkish.
        EXPECT_EQ(delegate->monographTip(), QStringLiteral("Monografi var"));
        const int row = int(rows().indexOf(QStringLiteral("Parol 500 mg"))) + 1;
        const QModelIndex index = view->model()->index(row, 0);
        const QRect icon = delegate->monographIconRect(view->visualRect(index), index);
        ASSERT_FALSE(icon.isEmpty());
        // The tooltip event is sent straight to the viewport, without waiting for a resting mouse.
        // sendEvent() returns when it has been handled, so the text can be read on the next line.
        // The position is given twice, in viewport and in screen coordinates.
        QHelpEvent help(QEvent::ToolTip, icon.center(),
                        view->viewport()->mapToGlobal(icon.center()));
        QCoreApplication::sendEvent(view->viewport(), &help);
        EXPECT_EQ(QToolTip::text(), QStringLiteral("Monografi var"));
        QToolTip::hideText();
        // A product without a linked drug has no icon.
        const int bare = int(rows().indexOf(QStringLiteral("4-Way"))) + 1;
        const QModelIndex bareIndex = view->model()->index(bare, 0);
        EXPECT_TRUE(delegate->monographIconRect(view->visualRect(bareIndex), bareIndex).isEmpty());
    }
}

TEST_F(MarketScreens, LanguageAndThemeChangesRecomputeNoStep) {
    publish(smallCatalog());
    open(QStringLiteral("/market-products"));
    type(QStringLiteral("a"));
    // A copy of the counters: `auto` drops a reference, so these values stand still while the
    // model goes on counting.
    const auto before = list()->model()->runs();
    setLang(QStringLiteral("en"));
    setDark(true);
    QCoreApplication::processEvents();
    const auto after = list()->model()->runs();
    EXPECT_EQ(after.drugFilter, before.drugFilter);
    EXPECT_EQ(after.filter, before.filter);
    EXPECT_EQ(after.rows, before.rows);
    // The line is in the new language although no step ran again, so the text is made apart from
    // the filtering. All eight still count because "a" occurs in each product's brand name or
    // ingredient: mp_aspirin, for one, matches through "Asetilsalisilik asit".
    EXPECT_EQ(list()->model()->countLine(), QStringLiteral("8 products"));
    EXPECT_EQ(list()->searchBar()->lineEdit()->text(), QStringLiteral("a"));
}

TEST_F(MarketScreens, RoutesFollowTheSwitch) {
    publish(smallCatalog());
    for (const QString& location :
         {QStringLiteral("/market-products"), QStringLiteral("/market-products/mp_parol")}) {
        open(location);
        // One check for both addresses: the list or the product page, whichever the address leads
        // to.
        EXPECT_TRUE(list() != nullptr || detail() != nullptr) << location.toStdString();
        // The switch is changed under an open page, without a new open(). The page must leave by
        // itself and come back when the switch is on again.
        setMarket(false);
        QCoreApplication::processEvents();
        EXPECT_EQ(list(), nullptr);
        EXPECT_EQ(detail(), nullptr);
        setMarket(true);
        QCoreApplication::processEvents();
        EXPECT_TRUE(list() != nullptr || detail() != nullptr) << location.toStdString();
    }
}

TEST_F(MarketScreens, DetailShowsFieldsMonographAndOpensTheOutsidePage) {
    publish(smallCatalog());
    setLang(QStringLiteral("en"));
    open(QStringLiteral("/market-products/mp_parol"), 1000, true);
    ASSERT_NE(detail(), nullptr);
    ASSERT_TRUE(detail()->found());
    QWidget* root = m_view.get();
    EXPECT_EQ(shownText(root, QStringLiteral("marketProductBrand")),
              QStringLiteral("Parol 500 mg"));
    EXPECT_EQ(shownText(root, QStringLiteral("marketProductIngredient")),
              QStringLiteral("Parasetamol"));
    QStringList fields;
    // The three rows are read by their position, so the comparison below also fixes their order.
    for (int i = 0; i < 3; ++i) {
        auto* row = shown<QWidget>(root, QStringLiteral("marketProductField_%1").arg(i));
        ASSERT_NE(row, nullptr);
        QStringList texts;
        // The caption is a TextLabel and the value a SelectableText. Taking the labels first gives
        // "caption: value", whatever order the children were made in.
        for (TextLabel* label : row->findChildren<TextLabel*>()) {
            texts << label->text();
        }
        for (SelectableText* value : row->findChildren<SelectableText*>()) {
            texts << value->text();
        }
        fields << texts.join(QStringLiteral(": "));
    }
    // Only the captions follow the language: the name of the group stays Turkish on the English
    // page.
    EXPECT_EQ(fields, (QStringList{"ATC code: N02BE01", "ATC group: N — Sinir sistemi",
                                   "Barcode: 8699514010019"}));
    EXPECT_EQ(shown<QWidget>(root, QStringLiteral("marketProductNoMonograph")), nullptr);

    auto* source = shown<QAbstractButton>(root, QStringLiteral("marketProductSource"));
    ASSERT_NE(source, nullptr);
    EXPECT_EQ(source->text(), QStringLiteral("Source: İlaç Rehberi product page"));
    QTest::mouseClick(source, Qt::LeftButton);
    // The click need not reach the launcher at once, so the test waits for the first address
    // recorded.
    ASSERT_TRUE(waitUntil([this] { return !m_launcher->opened.isEmpty(); }));
    EXPECT_EQ(m_launcher->opened.first(), *detail()->sourceUrl());
    // The line before compares with the page's own sourceUrl(), which would agree even if both
    // were wrong. The fixed ending checks the address itself.
    EXPECT_TRUE(m_launcher->opened.first().path().endsWith(QStringLiteral("/v/parol/")));

    auto* monograph = shown<QAbstractButton>(root, QStringLiteral("marketProductMonograph"));
    ASSERT_NE(monograph, nullptr);
    QTest::mouseClick(monograph, Qt::LeftButton);
    EXPECT_EQ(m_router->currentLocation(), QStringLiteral("/drugs/paracetamol"));
}

TEST_F(MarketScreens, DetailOfAMissingDrugShowsTheNoticeAndUnknownIdGoesBackToTheList) {
    publish(smallCatalog());
    open(QStringLiteral("/market-products/mp_ghost"), 1000, true);
    // Found, although its drug is missing: a dead link to a monograph costs the product its
    // monograph card, not its page.
    ASSERT_TRUE(detail()->found());
    EXPECT_NE(shown<QWidget>(m_view.get(), QStringLiteral("marketProductNoMonograph")), nullptr);
    EXPECT_EQ(shown<QWidget>(m_view.get(), QStringLiteral("marketProductMonograph")), nullptr);

    // Unknown id: the not-found page, whose back goes to the list although it could pop.
    open(QStringLiteral("/market-products/mp_nothing"), 1000, true);
    ASSERT_NE(detail(), nullptr);
    EXPECT_FALSE(detail()->found());
    EXPECT_EQ(shownText(m_view.get(), QStringLiteral("marketProductNotFound")),
              QStringLiteral("Eşleşen ürün bulunamadı."));
    EXPECT_EQ(shownText(m_view.get(), QStringLiteral("marketProductTitle")),
              QStringLiteral("Piyasa İlaçları"));
    ASSERT_TRUE(m_router->canPop());
    // Sent to the page itself, as no field on it has been given the focus.
    QTest::keyClick(detail(), Qt::Key_Escape);
    QCoreApplication::processEvents();
    EXPECT_EQ(m_router->currentLocation(), QStringLiteral("/market-products"));
    // The depth tells going to the list from going back. A pop would have led to home, the page
    // below; here the list has replaced the whole stack.
    EXPECT_EQ(m_router->depth(), 1);
}

TEST_F(MarketScreens, ScreenshotsOfTheListWith30000ProductsAndTheDetailPage) {
    publish(bigCatalog());
    ScreenshotSeries series;
    series.widths = {420, 1280};
    series.applyTheme = [this](bool dark) {
        setDark(dark);
    };
    series.applyLang = [this](const QString& lang) {
        setLang(lang);
    };
    series.run([this](const ScreenshotCase& shot) {
        QWidget* view = open(QStringLiteral("/market-products"), shot.width);
        ASSERT_TRUE(waitForAnimations());
        // Each picture starts from the full list: the page is new for every case, so no query or
        // chip is carried over.
        EXPECT_EQ(list()->model()->filteredCount(), 30000);
        // The list lays its rows out in batches and shows them once the last batch is in.
        CardListView* cards = list()->listView();
        const auto rowsShown = [cards] {
            // Asks for a row just under the top edge, in the middle of the width. While the rows
            // are not laid out there is none at that point.
            return cards->indexAt(QPoint(cards->viewport()->width() / 2, 10)).isValid();
        };
        ASSERT_TRUE(waitUntil(rowsShown));
        const QString name = QStringLiteral("market_list_") + shot.tag();
        expectScreenshot(view, name, shot.dark);
        // Scrolled far down: headings and cards still line up.
        QScrollBar* bar = cards->verticalScrollBar();
        ASSERT_TRUE(waitForAnimations());
        // Half of the range as it stands after the rows have appeared. The range depends on the
        // row heights, so the place is given as a share and not as a number of pixels.
        bar->setValue(bar->maximum() / 2);
        ASSERT_TRUE(waitForAnimations());
        ASSERT_TRUE(waitUntil(rowsShown));
        expectScreenshot(view, name + QStringLiteral("_scrolled"), shot.dark);
    });
    // The detail page in every language.
    ScreenshotSeries details = series;
    details.widths = {};
    details.run([this](const ScreenshotCase& shot) {
        // Product 10 has every field: ingredient, code, barcode and linked drug.
        QWidget* view = open(QStringLiteral("/market-products/mp_gen-10"), 1000);
        ASSERT_TRUE(waitForAnimations());
        expectScreenshot(view, QStringLiteral("market_detail_%1_%2").arg(shot.mode(), shot.lang),
                         shot.dark);
    });
    // The list narrowed by a drug and the detail page, narrow, in Turkish.
    ScreenshotSeries narrow = details;
    narrow.langs = {QStringLiteral("tr")};
    narrow.run([this](const ScreenshotCase& shot) {
        QWidget* view = open(QStringLiteral("/market-products?drug=paracetamol"), 420);
        // Narrows the drug's 6,000 products to those whose name begins with stems[15]: item 15,
        // then every 145th (29 stems times the step of 5 for the linked drug), such as item 160.
        type(QStringLiteral("parol"));
        ASSERT_TRUE(waitForAnimations());
        expectScreenshot(view, QStringLiteral("market_list_%1_banner").arg(shot.mode()), shot.dark);
        // Product 3 has an odd number and none divisible by 5, so it has no barcode and no linked
        // drug: the narrow picture shows the page without them.
        view = open(QStringLiteral("/market-products/mp_gen-3"), 420);
        ASSERT_TRUE(waitForAnimations());
        expectScreenshot(view, QStringLiteral("market_detail_%1_420").arg(shot.mode()), shot.dark);
    });
    publish(smallCatalog(false));
    QWidget* view = open(QStringLiteral("/market-products"), 420);
    ASSERT_TRUE(waitForAnimations());
    // No theme is set here. The name and the flag count on the dark theme that the series above
    // leaves behind, so keep this part after it.
    expectScreenshot(view, QStringLiteral("market_list_dark_not_downloaded"), true);
}

} // namespace ui_market_products_screen_test
