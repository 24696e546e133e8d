#include "core/models/market_product.h"

#include "core/data/drug_search.h"

#include <gtest/gtest.h>

#include <string>

namespace core_market_product_test {

namespace {

MarketProduct product(const QString& id, std::optional<QString> storedSlug) {
    return MarketProduct(id, QStringLiteral("Brand"), QString(), QString(), std::nullopt,
                         std::nullopt, std::move(storedSlug));
}

} // namespace

TEST(MarketProduct, SourceSlugAndAddressStayOnTheCatalogueSite) {
    const QString site = MarketProduct::sourceSiteBase().toString();
    ASSERT_TRUE(site.startsWith(QStringLiteral("https://")));
    struct Row {
        const char* id;
        std::optional<const char*> storedSlug;
        const char* slug;
        std::optional<const char*> path; // after the site's address; none: no address
    };
    const Row rows[] = {
        {"mp_abc-100", std::nullopt, "abc-100", "/v/abc-100/"},
        {"mp_abc-100", "parol-500-mg", "parol-500-mg", "/v/parol-500-mg/"},
        {"abc", std::nullopt, "abc", "/v/abc/"},
        // A comma is allowed in a slug and travels percent-encoded inside the one segment.
        {"mp_x", "a,b_C-9", "a,b_C-9", "/v/a%2Cb_C-9/"},
        // Anything that could leave the segment or the site gives no address.
        {"mp_x", "../../admin", "../../admin", std::nullopt},
        {"mp_x", "a/b", "a/b", std::nullopt},
        {"mp_x", "a?b=1", "a?b=1", std::nullopt},
        {"mp_x", "a#b", "a#b", std::nullopt},
        {"mp_x", "//evil.example", "//evil.example", std::nullopt},
        {"mp_x", "@evil.example", "@evil.example", std::nullopt},
        {"mp_x", "abc\n", "abc\n", std::nullopt},
        {"mp_x", "a b", "a b", std::nullopt},
        // Letters and digits of any script are slug characters too: their UTF-8 bytes travel
        // percent-encoded inside the one segment.
        {"mp_x", "ağrı-kesici", "ağrı-kesici", "/v/a%C4%9Fr%C4%B1-kesici/"},
        {"mp_x", "ilaç", "ilaç", "/v/ila%C3%A7/"},
        {"mp_x", "Аспирин_100", "Аспирин_100",
         "/v/%D0%90%D1%81%D0%BF%D0%B8%D1%80%D0%B8%D0%BD_100/"},
        {"mp_x", "dosis-١٢", "dosis-١٢", "/v/dosis-%D9%A1%D9%A2/"},
        // A character that only looks like a separator is no letter: no address.
        {"mp_x", "a\uFF0Fb", "a\uFF0Fb", std::nullopt},
        {"mp_x", "a\u2215b", "a\u2215b", std::nullopt},
        {"mp_x", "a\u2024b", "a\u2024b", std::nullopt},
        {"mp_x", "%2e%2e", "%2e%2e", std::nullopt},
        {"mp_", std::nullopt, "", std::nullopt},
    };
    for (const Row& row : rows) {
        const MarketProduct p =
            product(QString::fromUtf8(row.id),
                    row.storedSlug ? std::optional<QString>(QString::fromUtf8(*row.storedSlug))
                                   : std::nullopt);
        EXPECT_EQ(p.sourceSlug(), QString::fromUtf8(row.slug)) << row.slug;
        const std::optional<QUrl> url = p.sourceUrl();
        if (!row.path) {
            EXPECT_FALSE(url.has_value()) << row.slug << " gave " << url->toString().toStdString();
            continue;
        }
        ASSERT_TRUE(url.has_value()) << row.slug;
        EXPECT_EQ(url->toString(QUrl::FullyEncoded), site + QString::fromUtf8(*row.path));
        EXPECT_EQ(url->host(), MarketProduct::sourceSiteBase().host());
        EXPECT_EQ(url->scheme(), QStringLiteral("https"));
    }
}

// The product keeps one folded search text; its sort key is where that text begins. Both must
// be what folding the joined texts and the brand name alone gives, also where the brand ends
// or the next text begins with a character the folding treats on its own.
TEST(MarketProduct, SearchTextAndSortKeyAreTheFoldingOfItsTexts) {
    struct Case {
        const char* brand;
        const char* ingredient;
        const char* atc;
        std::optional<const char*> barcode;
        const char* searchText;
        const char* sortKey;
    };
    const Case cases[] = {
        {"Parol®", "Parasetamol 500 mg", "N02BE01", "8699514010019",
         "parol parasetamol 500 mg n02be01 8699514010019", "parol"},
        {"İNSÜLİN Işık", "ıslak şurup", "", std::nullopt, "insulin isik islak surup",
         "insulin isik"},
        {"Straße", "\u0307ağrı", "A", "12345678", "strasse agri a 12345678", "strasse"},
        {"®™", "Ärzte-Info", "B01", std::nullopt, "arzte info b01", ""},
        {"", "", "", std::nullopt, "", ""},
        {"Naïve  café ", " x", "", "12345678", "na ve caf x 12345678", "na ve caf"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.brand);
        const MarketProduct p(QStringLiteral("mp_x"), QString::fromUtf8(c.brand),
                              QString::fromUtf8(c.ingredient), QString::fromUtf8(c.atc),
                              c.barcode ? std::optional(QString::fromUtf8(*c.barcode))
                                        : std::nullopt,
                              std::nullopt, std::nullopt);
        EXPECT_EQ(p.searchText(), QByteArray(c.searchText));
        EXPECT_EQ(QString(p.sortKey()), QString::fromUtf8(c.sortKey));
        // the same as folding the texts joined by blanks, and the brand name alone
        const QString joined = p.brandName() + u' ' + p.activeIngredient() + u' ' + p.atcCode() +
                               u' ' + p.barcode().value_or(QString());
        EXPECT_EQ(QString::fromLatin1(p.searchText()),
                  drug_search::normalizeDrugSearchText(joined));
        EXPECT_EQ(QString(p.sortKey()), drug_search::normalizeDrugSearchText(p.brandName()));
    }
}

// A product keeps a barcode of digits as the end of its search text; every barcode, of digits or
// not (the parser lets only 8 to 14 digits through, a product made in code may hold anything),
// reads back as it was given, also in the bundle form, and equal products stay equal.
TEST(MarketProduct, BarcodesReadBackAsGiven) {
    const std::optional<QString> barcodes[] = {
        std::nullopt,
        QStringLiteral("12345678"),
        QStringLiteral("00012345678901"),
        QStringLiteral("8690000000123"),
        QStringLiteral("12AB"),
        QStringLiteral("١٢٣٤٥٦٧٨"), // digits of another script
        QStringLiteral("123 456"),
        QStringLiteral("ıİß"),
        QStringLiteral(""),
    };
    const char* brands[] = {"Parol 500", "", "Ürün 123", "1234"};
    for (const char* brand : brands) {
        for (const std::optional<QString>& barcode : barcodes) {
            SCOPED_TRACE(std::string(brand) + " / " + barcode.value_or("(none)").toStdString());
            const auto make = [&] {
                return MarketProduct(QStringLiteral("mp_x"), QString::fromUtf8(brand),
                                     QStringLiteral("Etken"), QStringLiteral("N02BE01"), barcode,
                                     std::nullopt, std::nullopt);
            };
            const MarketProduct p = make();
            EXPECT_EQ(p.barcode(), barcode);
            EXPECT_EQ(p.barcode().has_value(), barcode.has_value());
            EXPECT_EQ(p.toJson().contains("barcode"), barcode.has_value());
            if (barcode) {
                EXPECT_EQ(QString::fromStdString(p.toJson()["barcode"].get<std::string>()),
                          *barcode);
            }
            EXPECT_TRUE(p == make());
        }
    }
}

} // namespace core_market_product_test
