// The market-product list: letter headings, ATC group vocabulary, the three memoised steps of
// its rows, the drug banner and the list's texts.

#include "core/data/l10n/i18n.h"
#include "core/data/l10n/text_tree_json.h"
#include "core/data/market_product_groups.h"
#include "core/market/market_index_fixture.h"
#include "core/services/content_bundle_parser.h"
#include "core/services/market_product_view.h"
#include "support/generated_catalog.h"

#include "core/content_test_support.h"

#include <gtest/gtest.h>

namespace core_market_market_products_list_test {

namespace {

using market_fixture::Entry;

MarketProduct product(const char* id, const char* brand, const char* ingredient = "",
                      const char* atc = "", std::optional<QString> barcode = std::nullopt,
                      std::optional<QString> linkedDrug = std::nullopt) {
    return MarketProduct(QString::fromUtf8(id), QString::fromUtf8(brand),
                         QString::fromUtf8(ingredient), QString::fromUtf8(atc), std::move(barcode),
                         std::move(linkedDrug), std::nullopt);
}

TEST(MarketHeading, NameFilesUnderItsFirstLatinLetterOrDigit) {
    const struct {
        const char* brand;
        const char* heading;
    } cases[] = {
        {"4-Way Burun Spreyi", "4"},
        {"0,9% İzotonik", "0"},
        {"Çay-Ilaç® 5", "C"},
        {"Şurup Plus", "S"},
        {"İbuprofen", "I"},
        {"ılık", "I"},
        {"Über Pharma", "U"},
        {"ßeta", "S"},
        {"Аспирин Cardio", "C"}, // Cyrillic, then Latin
        {"Аспирин 100", "1"},    // Cyrillic, then a digit
        {"Аспирин", "#"},        // no Latin letter or digit
        {"®™ – ·", "#"},         // signs only
        {"", "#"},
        {"  zeta", "Z"},
        {"Parol", "P"},
        {"parol", "P"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(market_products_screen::headingOfBrandName(QString::fromUtf8(c.brand)),
                  QString::fromUtf8(c.heading))
            << c.brand;
    }
}

TEST(MarketAtcGroups, LabelsColoursAndBadges) {
    const struct {
        const char* group;
        const char* label;
        quint32 color;
        const char* badge;
    } cases[] = {
        {"A", "Sindirim ve metabolizma", 0xFF3182CE, "A"},
        {"B", "Kan ve kan yapıcı organlar", 0xFFD53F8C, "B"},
        {"H", "Sistemik hormonlar", 0xFF319795, "H"},
        {"J", "Sistemik antienfektifler", 0xFFE53E3E, "J"},
        {"L", "Antineoplastik ve immünomodülatör", 0xFF3182CE, "L"}, // the palette starts over
        {"N", "Sinir sistemi", 0xFFDD6B20, "N"},
        {"S", "Duyu organları", 0xFF319795, "S"},
        {"V", "Çeşitli", 0xFFE53E3E, "V"},
        {"E", "E", 0xFF718096, "E"}, // not a main group of the table
        {"n", "n", 0xFF718096, "n"}, // lower case is not a group letter
        {"NN", "NN", 0xFF718096, "NN"},
        {"", "", 0xFF718096, "?"}, // no ATC code
    };
    for (const auto& c : cases) {
        const QString group = QString::fromUtf8(c.group);
        EXPECT_EQ(market_products_screen::atcGroupLabel(group), QString::fromUtf8(c.label))
            << c.group;
        EXPECT_EQ(market_products_screen::groupColor(group), c.color) << c.group;
        EXPECT_EQ(market_products_screen::groupBadge(group), QString::fromUtf8(c.badge)) << c.group;
    }
}

// A small catalogue whose names cover every kind of heading, two products of one drug, one
// without an ATC code and one linked to a drug the catalog does not hold.
class MarketRows : public testing::Test {
protected:
    void SetUp() override {
        entries = market_fixture::index({
            product("mp_parol", "Parol 500 mg", "Parasetamol", "N02BE01", "8699514010019",
                    QStringLiteral("paracetamol")),
            product("mp_aspirin", "Аспирин", "Asetilsalisilik asit", "B01AC06"),
            product("mp_4way", "4-Way", "Oksimetazolin", "R01AA05"),
            product("mp_cay", "Çay-Ilaç® 5", "Bitki çayı", ""),
            product("mp_cyr", "Аспирин Cardio", "Asetilsalisilik asit", "B01AC06"),
            product("mp_amox", "Amoklavin", "Amoksisilin", "J01CR02"),
            product("mp_cal", "Calpol", "Parasetamol", "N02BE01", std::nullopt,
                    QStringLiteral("paracetamol")),
            product("mp_ghost", "Zeta Krem", "Çinko oksit", "D02AB", std::nullopt,
                    QStringLiteral("missing_drug")),
        });
        items = market_fixture::items(entries);
        rows.setItems(items);
    }

    // The list as a user reads it: "[H]" for a heading, else the brand name.
    QStringList shown() {
        QStringList out;
        const MarketListRows& list = rows.rows();
        for (qsizetype i = 0; i < list.size(); ++i) {
            const MarketListRow row = list.at(i);
            out << (row.isHeading() ? QStringLiteral("[") + row.heading + QStringLiteral("]")
                                    : entries[row.entry].product.brandName());
        }
        return out;
    }

    QList<Entry> entries;
    MarketProductRows::Items items;
    MarketProductRows rows;
};

TEST_F(MarketRows, HeadingsComeInSortKeyOrderEachOnce) {
    EXPECT_EQ(shown(), (QStringList{"[#]", "Аспирин", "[4]", "4-Way", "[A]", "Amoklavin", "[C]",
                                    "Calpol", "Аспирин Cardio", "Çay-Ilaç® 5", "[P]",
                                    "Parol 500 mg", "[Z]", "Zeta Krem"}));
    EXPECT_EQ(rows.filtered().size(), 8);
}

TEST_F(MarketRows, QueryAndGroupFilter) {
    const struct {
        const char* query;
        const char* group;
        QStringList expected;
    } cases[] = {
        {"",
         "all",
         {"[#]", "Аспирин", "[4]", "4-Way", "[A]", "Amoklavin", "[C]", "Calpol", "Аспирин Cardio",
          "Çay-Ilaç® 5", "[P]", "Parol 500 mg", "[Z]", "Zeta Krem"}},
        {"PARASETAMOL", "all", {"[C]", "Calpol", "[P]", "Parol 500 mg"}},
        {"çay", "all", {"[C]", "Çay-Ilaç® 5"}},
        {"cay ilac", "all", {"[C]", "Çay-Ilaç® 5"}},
        {"86995140", "all", {"[P]", "Parol 500 mg"}}, // barcode
        {"j01cr", "all", {"[A]", "Amoklavin"}},       // ATC code
        {"?!…",
         "all",
         {"[#]", "Аспирин", "[4]", "4-Way", "[A]", "Amoklavin", "[C]", "Calpol", "Аспирин Cardio",
          "Çay-Ilaç® 5", "[P]", "Parol 500 mg", "[Z]",
          "Zeta Krem"}}, // folds to nothing: filters nothing
        {"", "B", {"[#]", "Аспирин", "[C]", "Аспирин Cardio"}},
        {"cardio", "B", {"[C]", "Аспирин Cardio"}},
        {"parasetamol", "B", {}},
        {"", "E", {}}, // a letter no product has
        {"nonexistent", "all", {}},
        {"asit", "all", {"[#]", "Аспирин", "[C]", "Аспирин Cardio"}}, // the first entry
        {"krem", "all", {"[Z]", "Zeta Krem"}},                        // the last entry
        {"8699514010019 zeta", "all", {}}, // the end of one entry and the start of the next
        {"010019zeta", "all", {}},
    };
    for (const auto& c : cases) {
        rows.setGroup(QString::fromUtf8(c.group));
        rows.setQuery(QString::fromUtf8(c.query));
        EXPECT_EQ(shown(), c.expected) << c.query << " / " << c.group;
    }
}

TEST_F(MarketRows, ProductWithoutAtcCodeIsOnlyUnderAll) {
    for (const char* group :
         {"A", "B", "C", "D", "G", "H", "J", "L", "M", "N", "P", "R", "S", "V"}) {
        rows.setGroup(QString::fromUtf8(group));
        EXPECT_FALSE(shown().contains(QStringLiteral("Çay-Ilaç® 5"))) << group;
    }
    rows.setGroup(QStringLiteral("all"));
    EXPECT_TRUE(shown().contains(QStringLiteral("Çay-Ilaç® 5")));
}

TEST_F(MarketRows, DrugFilterThenGroupAndClosingTheBanner) {
    rows.setDrugFilter(QStringLiteral("paracetamol"));
    EXPECT_EQ(rows.drugFiltered().size(), 2);
    EXPECT_EQ(shown(), (QStringList{"[C]", "Calpol", "[P]", "Parol 500 mg"}));

    // Group D while the drug has no product in it: nothing, the empty text shows.
    rows.setGroup(QStringLiteral("D"));
    EXPECT_TRUE(rows.rows().isEmpty());
    rows.setGroup(QStringLiteral("N"));
    rows.setQuery(QStringLiteral("cal"));
    EXPECT_EQ(shown(), (QStringList{"[C]", "Calpol"}));

    // Closing the banner shows the whole catalogue; the query and the group stay.
    rows.setDrugFilter(std::nullopt);
    EXPECT_EQ(rows.group(), QStringLiteral("N"));
    EXPECT_EQ(rows.foldedQuery(), QStringLiteral("cal"));
    EXPECT_EQ(shown(), (QStringList{"[C]", "Calpol"}));
    rows.setQuery(QString());
    EXPECT_EQ(shown(), (QStringList{"[C]", "Calpol", "[P]", "Parol 500 mg"}));
}

TEST_F(MarketRows, LinkToADrugTheCatalogLacksStillFilters) {
    rows.setDrugFilter(QStringLiteral("missing_drug"));
    EXPECT_EQ(shown(), (QStringList{"[Z]", "Zeta Krem"}));
    rows.setDrugFilter(QStringLiteral("no_such_drug"));
    EXPECT_EQ(rows.drugFiltered().size(), 0);
    EXPECT_TRUE(rows.rows().isEmpty());
}

TEST_F(MarketRows, EachStepRunsOnlyWhenItsInputsChange) {
    rows.rows();
    EXPECT_EQ(rows.runs().drugFilter, 1);
    EXPECT_EQ(rows.runs().filter, 1);
    EXPECT_EQ(rows.runs().rows, 1);

    // What a rebuild for the language or the theme hands in again: the same index, the same
    // query (or one that folds to the same text), the same group and drug. No step runs.
    rows.setItems(items);
    rows.setQuery(QStringLiteral("  "));
    rows.setGroup(QStringLiteral("all"));
    rows.setDrugFilter(std::nullopt);
    rows.rows();
    EXPECT_EQ(rows.runs().drugFilter, 1);
    EXPECT_EQ(rows.runs().filter, 1);
    EXPECT_EQ(rows.runs().rows, 1);

    // A keystroke: steps 2 and 3.
    rows.setQuery(QStringLiteral("p"));
    rows.rows();
    EXPECT_EQ(rows.runs().drugFilter, 1);
    EXPECT_EQ(rows.runs().filter, 2);
    EXPECT_EQ(rows.runs().rows, 2);
    rows.setQuery(QStringLiteral("P!")); // folds to "p" again
    rows.rows();
    EXPECT_EQ(rows.runs().filter, 2);

    // A new index with the same products is a new input: every step runs.
    rows.setItems(market_fixture::items(entries));
    rows.rows();
    EXPECT_EQ(rows.runs().drugFilter, 2);
    EXPECT_EQ(rows.runs().filter, 3);
    EXPECT_EQ(rows.runs().rows, 3);
}

// Typing and deleting over the generated 30,000 products: the rows after every keystroke equal
// those of a list built afresh for that query, whether the step narrowed or started over.
TEST(MarketRowsTyping, IncrementalRowsEqualFreshRows) {
    generated_catalog::Counts counts;
    counts.drugs = 20;
    counts.flowcharts = 0;
    counts.checklists = 0;
    counts.wizards = 0;
    counts.marketProducts = 3000;
    const QList<Entry> entries =
        market_fixture::index(generated_catalog::make(counts).marketProducts());
    const auto items = market_fixture::items(entries);

    MarketProductRows typing;
    typing.setItems(items);
    const QStringList keystrokes = {"m",       "ma",       "mar",     "mark",  "marka",
                                    "marka 1", "marka 12", "marka 1", "marka", "ü",
                                    "ür",      "ürün 2",   "",        "n0",    "n02be"};
    for (const QString& group : {QStringLiteral("all"), QStringLiteral("N")}) {
        typing.setGroup(group);
        for (const QString& query : keystrokes) {
            typing.setQuery(query);
            MarketProductRows fresh;
            fresh.setItems(items);
            fresh.setGroup(group);
            fresh.setQuery(query);
            ASSERT_TRUE(typing.rows() == fresh.rows())
                << query.toStdString() << " / " << group.toStdString();
        }
    }
    EXPECT_GT(typing.runs().narrowed, 0);
}

// The rows are looked up on demand from their heading runs. Over a catalogue whose headings
// come in runs of every length (one product, a few, hundreds) and in which some headings are
// missing, each row read that way equals the row a plain walk of the filtered entries gives,
// whatever the drug, group and query leave.
TEST(MarketRowsOnDemand, EveryRowEqualsAWalkOfTheFilteredEntries) {
    const char* const initials[] = {"",  "0", "1", "4", "9", "A", "A", "A", "B", "C", "Ç",
                                    "D", "E", "F", "I", "İ", "K", "M", "M", "N", "O", "Ö",
                                    "P", "P", "P", "R", "S", "Ş", "T", "Ü", "W", "Z"};
    const char* const atc[] = {"N02BE01", "C07AB02", "", "B01AC06", "J01CR02", "N06AB06"};
    QList<MarketProduct> products;
    quint32 seed = 7;
    for (int i = 0; i < 1200; ++i) {
        seed = seed * 1103515245u + 12345u;
        // Initials drawn unevenly: runs of one ("Z" once), of a few and of hundreds.
        const int pick = i == 1199 ? 31 : int((seed >> 16) % 31);
        const std::string brand =
            pick == 0 ? std::string("Аспирин")
                      : initials[pick] + std::string("arka ") + std::to_string(i % 97);
        const std::string id = "mp_" + std::to_string(i);
        products.append(product(id.c_str(), brand.c_str(),
                                i % 3 == 0 ? "Parasetamol" : "Metoprolol", atc[i % 6], std::nullopt,
                                i % 4 == 0 ? std::optional<QString>(QStringLiteral("paracetamol"))
                                           : std::nullopt));
    }
    const QList<Entry> entries = market_fixture::index(products);
    const auto items = market_fixture::items(entries);

    const struct {
        std::optional<QString> drug;
        const char* group;
        const char* query;
    } cases[] = {
        {std::nullopt, "all", ""},
        {std::nullopt, "all", "arka 1"},
        {std::nullopt, "N", ""},
        {std::nullopt, "C", "metoprolol"},
        {std::nullopt, "all", "zarka"},
        {std::nullopt, "all", "96"},
        {QStringLiteral("paracetamol"), "all", ""},
        {QStringLiteral("paracetamol"), "N", "5"},
        {QStringLiteral("paracetamol"), "J", ""},
        {std::nullopt, "all", "nothing at all"},
    };
    for (const auto& c : cases) {
        MarketProductRows rows;
        rows.setItems(items);
        rows.setDrugFilter(c.drug);
        rows.setGroup(QString::fromUtf8(c.group));
        rows.setQuery(QString::fromUtf8(c.query));

        QList<MarketListRow> walked;
        const MarketListSelection& kept = rows.filtered();
        QChar previous;
        for (qsizetype i = 0; i < kept.size(); ++i) {
            const QChar heading =
                market_products_screen::headingLetter(entries[kept.at(i)].sortKey);
            if (heading != previous) {
                walked.append(MarketListRow{-1, heading});
                previous = heading;
            }
            walked.append(MarketListRow{kept.at(i), QChar()});
        }
        const MarketListRows& found = rows.rows();
        const std::string label = std::string(c.group) + " / " + c.query;
        ASSERT_EQ(found.size(), walked.size()) << label;
        EXPECT_EQ(found.entryCount(), kept.size()) << label;
        for (qsizetype row = 0; row < found.size(); ++row) {
            ASSERT_EQ(found.at(row), walked.at(row)) << label << " row " << row;
        }
    }
}

TEST(MarketListTexts, TheMonographTipReadsItsOwnKey) {
    // The built-in tables hold no text under that key: the inline text in every language.
    for (const char* lang : {"tr", "en", "de"}) {
        EXPECT_EQ(market_product_view::listTexts(QString::fromUtf8(lang)).monographTip,
                  QStringLiteral("Monografi var"))
            << lang;
    }
    // Content translations may supply it.
    i18n::setRemoteLocalizationOverlay(text_tree_json::fromJson(nlohmann::ordered_json{
        {"en", {{"ui", {{"marketProductHasMonograph", "Has monograph"}}}}}}));
    EXPECT_EQ(market_product_view::listTexts(QStringLiteral("en")).monographTip,
              QStringLiteral("Has monograph"));
    EXPECT_EQ(market_product_view::listTexts(QStringLiteral("tr")).monographTip,
              QStringLiteral("Monografi var"));
    i18n::setRemoteLocalizationOverlay(TextNode::emptyTable());
}

TEST(MarketListTexts, TitlesAndCountLineByLanguage) {
    const struct {
        const char* lang;
        const char* title;
        const char* count;
        const char* empty;
    } cases[] = {
        {"tr", "Piyasa İlaçları", "3 ürün", "Eşleşen ürün bulunamadı."},
        {"en", "Market Products", "3 products", "No matching product found."},
    };
    for (const auto& c : cases) {
        const QString lang = QString::fromUtf8(c.lang);
        const auto texts = market_product_view::listTexts(lang);
        EXPECT_EQ(texts.title, QString::fromUtf8(c.title));
        EXPECT_EQ(texts.empty, QString::fromUtf8(c.empty));
        EXPECT_EQ(market_product_view::countLine(3, lang), QString::fromUtf8(c.count));
    }
    // Every text has a German translation of its own, not the key.
    const auto de = market_product_view::listTexts(QStringLiteral("de"));
    for (const QString& text : {de.title, de.subtitle, de.searchHint, de.allChip, de.empty,
                                de.notDownloaded, de.openSettings}) {
        EXPECT_FALSE(text.startsWith(QStringLiteral("ui."))) << text.toStdString();
    }
}

class MarketBanner : public testing::Test {
protected:
    void SetUp() override {
        using content_test::Json;
        const Json items = {{"drugs", Json::array({content_test::drug("paracetamol")})}};
        catalog = ContentCatalog::bundled().mergeBundle(
            ContentBundleParser::parseMap(content_test::bundle(items)));
    }
    std::optional<ContentCatalog> catalog;
};

TEST_F(MarketBanner, NameOfTheDrugOrTheIdItself) {
    // Shown as stored: the untranslated generic name, in every language.
    EXPECT_EQ(market_product_view::drugBanner(&*catalog, QStringLiteral("paracetamol"), 2).text(),
              QStringLiteral("Generic paracetamol · 2"));
    // An id no drug has, and no catalog at all: the id, whatever it holds, as plain text.
    EXPECT_EQ(market_product_view::drugBanner(&*catalog, QStringLiteral("<b>x</b>"), 0).text(),
              QStringLiteral("<b>x</b> · 0"));
    EXPECT_EQ(market_product_view::drugBanner(nullptr, QStringLiteral("ibuprofen"), 0).text(),
              QStringLiteral("ibuprofen · 0"));
}

} // namespace

} // namespace core_market_market_products_list_test
