// The market product detail page as data: found and not-found pages, the field rows, the
// monograph card or notice, and its texts by language.

#include "core/content_test_support.h"
#include "core/services/content_bundle_parser.h"
#include "core/services/market_product_view.h"

#include <gtest/gtest.h>

namespace core_market_market_product_detail_test {

namespace {

using content_test::Json;
using market_product_view::Field;

// Builds a small catalogue of one drug and four market products for each test, then checks the
// detail page data that market_product_view::detail computes from it. SetUp parses the JSON bundle
// and merges it into the bundled catalogue, and page() looks up one product id in one language
// against the result. The tests compare the returned Detail field by field: titles, back
// navigation, card rows, and the monograph link or the notice in its place.
class MarketDetail : public testing::Test {
protected:
    void SetUp() override {
        // Each product covers one case: mp_parol has every field and a link to the drug above,
        // mp_ghost links to a drug that is not in this list, mp_abc has an empty ATC code and no
        // barcode or link, and mp_odd has a group letter without a name.
        const Json items = {
            {"drugs", Json::array({content_test::drug("paracetamol")})},
            {"marketProducts",
             Json::array({
                 Json{{"id", "mp_parol"},
                      {"brandName", "Parol 500 mg"},
                      {"activeIngredient", "Parasetamol"},
                      {"atcCode", "N02BE01"},
                      {"barcode", "8699514010019"},
                      {"linkedDrugId", "paracetamol"}},
                 Json{{"id", "mp_ghost"},
                      {"brandName", "Zeta Krem"},
                      {"activeIngredient", "Çinko oksit"},
                      {"atcCode", "D02AB"},
                      {"linkedDrugId", "zinc_oxide"}},
                 Json{{"id", "mp_abc"}, {"brandName", "Bare"}, {"atcCode", ""}},
                 Json{{"id", "mp_odd"}, {"brandName", "Odd Group"}, {"atcCode", "E01"}},
             })}};
        // The items are added to the bundled content, so the mp_ghost case holds only while that
        // content has no drug with the id zinc_oxide either.
        catalog = ContentCatalog::bundled().mergeBundle(
            ContentBundleParser::parseMap(content_test::bundle(items)));
    }

    // Dereferences the optional, so it may be called only after SetUp has filled it. The language
    // defaults to Turkish.
    market_product_view::Detail page(const char* id, const char* lang = "tr") {
        return market_product_view::detail(&*catalog, QString::fromUtf8(id),
                                           QString::fromUtf8(lang));
    }

    std::optional<ContentCatalog> catalog;
};

TEST_F(MarketDetail, UnknownIdOrNoCatalogShowsNotFoundWithBackToTheList) {
    const struct {
        const char* lang;
        const char* title;
        const char* text;
    } cases[] = {
        {"tr", "Piyasa İlaçları", "Eşleşen ürün bulunamadı."},
        {"en", "Market Products", "No matching product found."},
    };
    for (const auto& c : cases) {
        // Both ways to miss, an unknown id and a null catalogue, must give the same page. The
        // second uses an id that does exist, so only the null pointer can cause the miss.
        for (const auto& detail : {page("mp_unknown", c.lang),
                                   market_product_view::detail(nullptr, QStringLiteral("mp_parol"),
                                                               QString::fromUtf8(c.lang))}) {
            EXPECT_FALSE(detail.found());
            EXPECT_EQ(detail.title, QString::fromUtf8(c.title));
            EXPECT_EQ(detail.notFoundText, QString::fromUtf8(c.text));
            EXPECT_TRUE(detail.backAlwaysToList);
            EXPECT_EQ(detail.backFallbackRoute, QStringLiteral("/market-products"));
            EXPECT_TRUE(detail.fields.isEmpty());
        }
    }
}

TEST_F(MarketDetail, FoundProductWithMonograph) {
    const auto detail = page("mp_parol", "en");
    ASSERT_TRUE(detail.found());
    EXPECT_EQ(detail.title, QStringLiteral("Parol 500 mg"));
    EXPECT_FALSE(detail.backAlwaysToList);
    EXPECT_EQ(detail.backFallbackRoute, QStringLiteral("/market-products"));
    // The list comparison also fixes the row order. The flag is true for the barcode row alone,
    // and the group name stays Turkish on this English page.
    EXPECT_EQ(detail.fields, (QList<Field>{{"ATC code", "N02BE01", false},
                                           {"ATC group", "N — Sinir sistemi", false},
                                           {"Barcode", "8699514010019", true}}));
    EXPECT_TRUE(detail.hasMonograph);
    EXPECT_EQ(detail.monographRoute, QStringLiteral("/drugs/paracetamol"));
    EXPECT_EQ(detail.monographLabel, QStringLiteral("Open active ingredient monograph"));
}

TEST_F(MarketDetail, GroupRowIsTheTurkishLabelInEveryLanguage) {
    const struct {
        const char* lang;
        const char* groupLabel;
    } cases[] = {{"tr", "ATC grubu"}, {"en", "ATC group"}, {"de", "ATC-Gruppe"}};
    for (const auto& c : cases) {
        const auto detail = page("mp_parol", c.lang);
        // Stops the test before fields[1] is read from a list that is too short.
        ASSERT_EQ(detail.fields.size(), 3) << c.lang;
        EXPECT_EQ(detail.fields[1],
                  (Field{QString::fromUtf8(c.groupLabel), "N — Sinir sistemi", false}))
            << c.lang;
    }
    // A group outside the table shows the bare letter.
    EXPECT_EQ(page("mp_odd").fields[1].value, QStringLiteral("E — E"));
}

TEST_F(MarketDetail, LinkedDrugMissingFromTheCatalogShowsTheNotice) {
    // The product has a linked id, but the lookup of zinc_oxide fails, so the page is found and
    // shows the notice instead of a route.
    const auto detail = page("mp_ghost");
    ASSERT_TRUE(detail.found());
    EXPECT_FALSE(detail.hasMonograph);
    EXPECT_TRUE(detail.monographRoute.isEmpty());
    EXPECT_EQ(detail.noMonographNotice,
              QStringLiteral("Bu ürün için klinik monografi henüz yok. Doz, endikasyon ve "
                             "kontrendikasyon bilgisi için ürünün KÜB/KT belgesine bakın."));
}

TEST_F(MarketDetail, NoAtcCodeAndNoBarcodeGiveAnEmptyCard) {
    const auto detail = page("mp_abc");
    ASSERT_TRUE(detail.found());
    // An empty ATC code drops both the code row and the group row, and the absent barcode drops
    // the third, leaving none of the three rows mp_parol has.
    EXPECT_TRUE(detail.fields.isEmpty());
    EXPECT_FALSE(detail.hasMonograph);
    // The outside page is built from the id without its prefix.
    EXPECT_EQ(detail.product->sourceSlug(), QStringLiteral("abc"));
}

TEST_F(MarketDetail, NoticeTextsByLanguage) {
    const struct {
        const char* lang;
        const char* disclaimer;
        const char* source;
    } cases[] = {
        {"tr", "Bu bölüm bir ürün kataloğudur, klinik bilgi içermez.",
         "Kaynak: İlaç Rehberi ürün sayfası"},
        {"en", "This section is a product catalogue and carries no clinical content.",
         "Source: İlaç Rehberi product page"},
    };
    for (const auto& c : cases) {
        const auto detail = page("mp_parol", c.lang);
        EXPECT_EQ(detail.disclaimer, QString::fromUtf8(c.disclaimer));
        EXPECT_EQ(detail.sourceLabel, QString::fromUtf8(c.source));
    }
}

} // namespace

} // namespace core_market_market_product_detail_test
