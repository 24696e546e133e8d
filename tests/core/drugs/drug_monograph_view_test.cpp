// A drug's monograph: the sections in page order, the pregnancy section, translations with the
// Turkish fallback, the market section (brand-first order, five rows, the counts) and the
// addresses the source card may open.

#include "core/data/l10n/i18n.h"
#include "core/data/l10n/text_tree_json.h"
#include "core/services/drug_monograph_view.h"

#include <gtest/gtest.h>

namespace core_drugs_drug_monograph_view_test {

namespace {

using Json = nlohmann::ordered_json;
using namespace drug_monograph_view;

// The Drug constructor is positional and most of its arguments are strings, so two swapped texts
// would still compile; keep the order. A test varies the id, brands, clinical tags and spot note
// key, and expects the fixed Turkish texts back wherever no translation applies.
Drug drug(const char* id, QStringList tags, QStringList brands = {},
          std::optional<QString> spotNote = std::nullopt) {
    return Drug(QString::fromUtf8(id), QStringLiteral("analgesic"), QStringLiteral("Analjezik"),
                QStringLiteral("Parasetamol"), std::move(brands), {QStringLiteral("apap")},
                QStringLiteral("Ağrı, ateş"), QStringLiteral("500 mg"), QStringLiteral("KCFT"),
                QStringLiteral("Ağır karaciğer yetmezliği"), QStringLiteral("Hepatotoksisite"),
                QStringLiteral("[Varfarin](drug:warfarin) etkisini artırabilir"),
                QStringLiteral("COX inhibisyonu"), QStringLiteral("Kaynak kitap"),
                QStringLiteral("https://example.org/apap"), std::move(tags), std::move(spotNote));
}

// The id decides whether a row gets a route, the brand decides the order, and the ATC code is
// shown in the row. The remaining arguments are filler that no test here reads.
MarketProduct product(const char* id, const char* brand, const char* atc = "") {
    return MarketProduct(QString::fromUtf8(id), QString::fromUtf8(brand), QStringLiteral("x"),
                         QString::fromUtf8(atc), std::nullopt, QStringLiteral("d"), std::nullopt);
}

// Comparing lists of kinds checks order, presence and count of the sections in one expectation.
QList<SectionKind> kinds(const QList<Section>& list) {
    QList<SectionKind> out;
    for (const Section& s : list) {
        out.append(s.kind);
    }
    return out;
}

// Installs English texts for the drug "apap" before each test. German and Turkish get no entry, so
// for those languages the record's own text must appear. The overlay is shared state outside the
// fixture, which is why it is emptied again after each test.
class Monograph : public testing::Test {
protected:
    void SetUp() override {
        // The JSON library turns a brace list into an object when each element is a pair that
        // starts with a string. The extra braces around a single member matter: without them
        // {"apap", {...}} would become a two-element array. The empty "dosing" is deliberate, as
        // an existing but empty translation differs from a missing one.
        const Json overlay = {{"en",
                               {{"drugs",
                                 {{"apap",
                                   {{"genericName", "Paracetamol [acetaminophen](drug:apap)"},
                                    {"subcategory", "Analgesic"},
                                    {"indications", "Pain, fever"},
                                    {"dosing", ""}}}}}}}};
        i18n::setRemoteLocalizationOverlay(text_tree_json::fromJson(overlay));
    }
    // Without this reset, tests that run later in the same process would still see the English
    // texts for "apap".
    void TearDown() override { i18n::setRemoteLocalizationOverlay(TextNode::emptyTable()); }
};

TEST_F(Monograph, SectionsStandInPageOrder) {
    using K = SectionKind;
    // A tag without the pregnancy meaning and a missing spot note key add no section, which leaves
    // these seven.
    const QList<K> plain = {K::indications, K::dosing,       K::monitoring, K::contraindications,
                            K::sideEffects, K::interactions, K::mechanism};
    EXPECT_EQ(kinds(sections(drug("apap", {"indic_pain"}), "en")), plain);

    // The pregnancy tag adds a section at the very front, and the spot note key adds one between
    // indications and dosing, so seven sections become nine.
    const QList<Section> full =
        sections(drug("apap", {"pregnancy_safe"}, {}, QStringLiteral("paracetamol")), "en");
    EXPECT_EQ(kinds(full),
              (QList<K>{K::pregnancy, K::indications, K::spotNote, K::dosing, K::monitoring,
                        K::contraindications, K::sideEffects, K::interactions, K::mechanism}));
    QStringList titles;
    for (const Section& s : full) {
        titles.append(s.title);
    }
    // The overlay holds drug texts only, so these titles have to come from the app's own English
    // texts.
    EXPECT_EQ(titles, (QStringList{"Use in pregnancy", "Indications", "Clinical Note", "Dosing",
                                   "Monitoring", "Contraindications", "Side Effects",
                                   "Drug Interactions", "Mechanism"}));
    // The pregnancy text is a fixed phrase and is not marked as carrying links; the indications
    // text is.
    EXPECT_FALSE(full.at(0).linked);
    EXPECT_TRUE(full.at(1).linked);
}

// List order decides, not severity: with caution before safe the section shows caution, and with
// the two swapped it shows safe. Tags of other kinds in front, such as "indic_pain", are skipped.
TEST_F(Monograph, FirstPregnancyTagDecidesColoursAndText) {
    struct Case {
        QStringList tags;
        const char* lang;
        const char* text;
        quint32 accentLight;
        quint32 accentDark;
    };
    const Case cases[] = {
        {{"indic_pain", "pregnancy_caution", "pregnancy_safe"},
         "en",
         "Use with caution",
         0xFFE65100,
         0xFFFFB74D},
        {{"pregnancy_safe", "pregnancy_caution"},
         "en",
         "Generally compatible",
         0xFF00796B,
         0xFF80CBC4},
        {{"pregnancy_contraind"}, "de", "Kontraindiziert", 0xFFC62828, 0xFFEF9A9A},
        {{"pregnancy_safe"}, "tr", "Genellikle uyumlu", 0xFF00796B, 0xFF80CBC4},
    };
    for (const Case& c : cases) {
        // The section is copied out because the list returned by sections() is destroyed at the
        // end of this statement. Without a pregnancy tag the first section would be indications,
        // so the kind is checked before the text and colours.
        const Section first = sections(drug("apap", c.tags), QString::fromUtf8(c.lang)).first();
        EXPECT_EQ(first.kind, SectionKind::pregnancy);
        EXPECT_EQ(first.text, QString::fromUtf8(c.text));
        // The argument of accent() selects the dark variant, so false must give the light colour.
        EXPECT_EQ(first.colors.accent(false), c.accentLight) << c.text;
        EXPECT_EQ(first.colors.accent(true), c.accentDark) << c.text;
    }
    EXPECT_FALSE(pregnancyTag(drug("apap", {"renal_dose_adj"})));
}

// The fallback works field by field: a field missing in the requested language takes the record's
// Turkish text, while its neighbours may still be translated.
TEST_F(Monograph, TranslationsFallBackToTheRecordsTurkishText) {
    const Drug d = drug("apap", {}, {"Parol", "Calpol"});
    EXPECT_EQ(titleLine(d, "tr"), "Parasetamol (Parol, Calpol)");
    // The title line drops link markup and keeps the label, so "[acetaminophen](drug:apap)"
    // becomes "acetaminophen". Brands follow in parentheses, and a drug without brands gets no
    // parentheses at all.
    EXPECT_EQ(titleLine(d, "en"), "Paracetamol acetaminophen (Parol, Calpol)");
    EXPECT_EQ(titleLine(drug("apap", {}), "de"), "Parasetamol");
    EXPECT_EQ(subtitleLine(d, "en"), "Analgesic");
    EXPECT_EQ(subtitleLine(d, "de"), "Analjezik");

    // This drug has no pregnancy tag and no spot note, so the positions are fixed: 0 indications,
    // 1 dosing, 2 monitoring, 5 interactions.
    const QList<Section> en = sections(d, "en");
    EXPECT_EQ(en.at(0).text, "Pain, fever");
    EXPECT_EQ(en.at(1).text, ""); // an empty translation gives an empty section
    // Monitoring and interactions have no English entry and therefore show the Turkish text.
    // Unlike the title line, a section text keeps its link markup.
    EXPECT_EQ(en.at(2).text, "KCFT");
    EXPECT_EQ(en.at(5).text, "[Varfarin](drug:warfarin) etkisini artırabilir");
    const QList<Section> tr = sections(d, "tr");
    EXPECT_EQ(tr.at(0).text, "Ağrı, ateş");
    EXPECT_EQ(tr.at(1).text, "500 mg");
    EXPECT_EQ(tr.at(0).title, "Endikasyonlar");
}

TEST_F(Monograph, SpotNoteComesFromTheBuiltInTables) {
    // The record stores a key, not the note itself. Index 1 is the spot note because these drugs
    // have no pregnancy tag, which leaves indications alone in front of it.
    const auto note = [](const char* key, const char* lang) {
        return sections(drug("apap", {}, {}, QString::fromUtf8(key)), QString::fromUtf8(lang))
            .at(1);
    };
    EXPECT_TRUE(note("aspirin", "en").text.contains("[paracetamol](drug:parasetamol)"));
    EXPECT_TRUE(note("aspirin", "de").text.contains("[Paracetamol](drug:parasetamol)"));
    EXPECT_EQ(note("aspirin", "tr").title, "Klinik Not");
    // An unknown key does not remove the section; its text becomes the lookup path, which makes
    // the missing note visible on the page.
    EXPECT_EQ(note("no_such_note", "en").text, "drugSpotNotes.no_such_note");
    EXPECT_EQ(note("no_such_note", "en").kind, SectionKind::spotNote);
}

// A product matches when its folded brand equals a folded brand of the drug, or starts with it
// followed by a blank. Matches move to the front, and both groups keep the index order.
TEST(MarketOrder, BrandMatchesFirstThenIndexOrder) {
    const QList<MarketProduct> index = {product("mp_x", "X Abc"), product("mp_de", "Abcde"),
                                        product("mp_50", "ABC 50 mg"), product("mp_reg", "Abc®"),
                                        product("mp_z", "Zeta")};
    struct Case {
        const char* what;
        QStringList brands;
        QStringList expected;
    };
    // For "Abc", "ABC 50 mg" matches through the blank and "Abc®" because the sign folds away,
    // while "Abcde" and "X Abc" do not match. With several brands the matches still stand in index
    // order, so "Abcde" comes before "Zeta" although "Zeta" is named first. "Ç" folds to "c", but
    // "À" does not fold to "a".
    const Case cases[] = {
        {"equal or followed by a blank", {"Abc"}, {"mp_50", "mp_reg", "mp_x", "mp_de", "mp_z"}},
        {"several brands", {"Zeta", "Abcde"}, {"mp_de", "mp_z", "mp_x", "mp_50", "mp_reg"}},
        {"brands folding to nothing keep the order",
         {"®", "  "},
         {"mp_x", "mp_de", "mp_50", "mp_reg", "mp_z"}},
        {"no brands keep the order", {}, {"mp_x", "mp_de", "mp_50", "mp_reg", "mp_z"}},
        {"other accents break the word", {"ÀBC"}, {"mp_x", "mp_de", "mp_50", "mp_reg", "mp_z"}},
        {"Turkish letters fold", {"ABÇ"}, {"mp_50", "mp_reg", "mp_x", "mp_de", "mp_z"}},
    };
    for (const Case& c : cases) {
        QStringList ids;
        for (const MarketProduct& p : orderedMarketProducts(c.brands, index)) {
            ids.append(p.id());
        }
        EXPECT_EQ(ids, c.expected) << c.what;
    }
    // Both sides are folded: "Şeker" and "SEKER 5" meet as "seker" and "seker 5", so the second
    // product moves ahead of the first.
    EXPECT_EQ(orderedMarketProducts({QStringLiteral("Şeker")},
                                    {product("mp_a", "Other"), product("mp_b", "SEKER 5")})
                  .first()
                  .id(),
              "mp_b");
}

TEST(MarketSection, ShowsFiveRowsTheRestAndTheTotal) {
    // The toUtf8() temporaries live until the end of the full append() expression, long enough for
    // product() to copy the bytes into its own strings. The first product alone gets an ATC code,
    // so one list covers rows with and without it.
    const auto products = [](int n) {
        QList<MarketProduct> list;
        for (int i = 1; i <= n; ++i) {
            list.append(product(QStringLiteral("mp_p%1").arg(i).toUtf8().constData(),
                                QStringLiteral("Product %1").arg(i).toUtf8().constData(),
                                i == 1 ? "N02BE01" : ""));
        }
        return list;
    };
    // No "Product n" matches the brand "Parol", so the rows stay in index order and mp_p1 comes
    // first.
    const Drug d = drug("apap", {}, {"Parol"});
    struct Case {
        int count;
        const char* lang;
        int rows;
        const char* more;
        const char* seeAll;
    };
    // At most five rows are shown. Of 8 products, 8 - 5 = 3 are announced as more, while the "see
    // all" text gives the full 8. With five or fewer nothing remains, and the text for the rest is
    // empty rather than "0 more".
    const Case cases[] = {
        {8, "en", 5, "3 more", "See all (8)"},
        {6, "en", 5, "1 more", "See all (6)"},
        {5, "en", 5, "", "See all (5)"},
        {1, "en", 1, "", "See all (1)"},
        {8, "tr", 5, "3 tane daha", "Tümünü gör (8)"},
        {8, "de", 5, "3 weitere", "Alle anzeigen (8)"},
    };
    for (const Case& c : cases) {
        const auto view = marketSection(d, true, products(c.count), QString::fromUtf8(c.lang));
        // The result is an optional; a fatal check is needed, as the lines below dereference it.
        ASSERT_TRUE(view) << c.count;
        EXPECT_EQ(view->rows.size(), c.rows) << c.count;
        EXPECT_EQ(view->moreText, QString::fromUtf8(c.more)) << c.count;
        EXPECT_EQ(view->seeAllText, QString::fromUtf8(c.seeAll)) << c.count;
        EXPECT_EQ(view->seeAllLocation, "/market-products?drug=apap");
    }
    // Same arguments as the first case above, which has already established that a section exists.
    const auto en = marketSection(d, true, products(8), "en");
    EXPECT_EQ(en->title, "Products on the Market");
    EXPECT_EQ(en->rows.first(), (MarketRow{"Product 1", "N02BE01", "/market-products/mp_p1"}));
    EXPECT_EQ(en->rows.at(1).atcCode, "");
    EXPECT_EQ(marketSection(d, true, products(8), "tr")->title, "Piyasadaki Ürünler");

    // Either condition alone suppresses the section: the switch being off despite eight products,
    // or an empty list despite the switch being on.
    EXPECT_FALSE(marketSection(d, false, products(8), "en")) << "switch off";
    EXPECT_FALSE(marketSection(d, true, {}, "en")) << "no products";
}

TEST(MarketSection, BrandMatchesAreAmongTheFiveShown) {
    QList<MarketProduct> list;
    for (int i = 1; i <= 6; ++i) {
        list.append(product(QStringLiteral("mp_o%1").arg(i).toUtf8().constData(), "Other"));
    }
    // The matching product is seventh in the list, so cutting to five rows before ordering would
    // lose it. Ordered first, it takes the top row, and 7 - 5 = 2 remain.
    list.append(product("mp_parol", "PAROL 500 mg tablet"));
    const auto view = marketSection(drug("apap", {}, {"Parol"}), true, list, "en");
    ASSERT_TRUE(view);
    EXPECT_EQ(view->rows.first().route, "/market-products/mp_parol");
    EXPECT_EQ(view->moreText, "2 more");
}

TEST(MarketSection, RowsAndCountsSpeakOfTheProductsARowCanOpen) {
    // Ids outside the content id form have no page: no row for them, and no count either.
    const Drug d = drug("apap", {}, {});
    struct Case {
        const char* what;
        QList<MarketProduct> products;
        int rows;
        const char* more;
        const char* seeAll; // nullptr: no section
    };
    // These ids all begin with "mp_p", which none of the unopenable ids below do; the route check
    // at the end of the test depends on that.
    const auto valid = [](int n) {
        QList<MarketProduct> list;
        for (int i = 1; i <= n; ++i) {
            list.append(product(QStringLiteral("mp_p%1").arg(i).toUtf8().constData(),
                                QStringLiteral("Product %1").arg(i).toUtf8().constData()));
        }
        return list;
    };
    // The last case mixes p1 to p3, "mp_Ü", p4 to p6 and "mp_a?b". Six of the eight can be opened,
    // so five rows are shown, 6 - 5 = 1 is left, and the total reads 6, not 8.
    const Case cases[] = {
        {"only an unopenable product", {product("mp_A B", "Ali&Veli 5 mg")}, 0, "", nullptr},
        {"one of each", valid(1) << product("mp_x/../y", "Other"), 1, "", "See all (1)"},
        {"six openable among eight",
         valid(3) << product("mp_Ü", "Ü") << valid(6).mid(3) << product("mp_a?b", "Q"), 5, "1 more",
         "See all (6)"},
    };
    for (const Case& c : cases) {
        const auto view = marketSection(d, true, c.products, "en");
        // When no product can be opened the whole section is absent, not empty, and there is
        // nothing to dereference.
        if (c.seeAll == nullptr) {
            EXPECT_FALSE(view.has_value()) << c.what;
            continue;
        }
        ASSERT_TRUE(view.has_value()) << c.what;
        EXPECT_EQ(view->rows.size(), c.rows) << c.what;
        EXPECT_EQ(view->moreText, QString::fromUtf8(c.more)) << c.what;
        EXPECT_EQ(view->seeAllText, QString::fromUtf8(c.seeAll)) << c.what;
        for (const MarketRow& row : view->rows) {
            EXPECT_TRUE(row.route.startsWith("/market-products/mp_p")) << c.what;
        }
    }
}

TEST(SourceCard, OpensOnlyHttpsAddressesWithAHost) {
    struct Case {
        const char* text;
        bool opens;
    };
    const Case cases[] = {
        {"https://example.org/apap", true},
        {"https://example.org/a?b=c&d=%20e#f", true},
        {"HTTPS://Example.org/", true},
        {"https://example.org:8443/x", true},
        {"http://example.org/", false},
        {"https://", false},
        {"https:///path", false},
        {"https:example.org", false},
        {"javascript:alert(1)", false},
        {"file:///etc/passwd", false},
        {"mailto:a@example.org", false},
        {"ftp://example.org/", false},
        {" https://example.org/", false},
        {"https://example.org/\n", false},
        {"https://exa mple.org/", false},
        {"https://example.org/a b", false},
        {"", false},
        {"example.org", false},
    };
    for (const Case& c : cases) {
        const std::optional<QUrl> url = openableReferenceUrl(QString::fromUtf8(c.text));
        EXPECT_EQ(url.has_value(), c.opens) << c.text;
        if (url) {
            EXPECT_EQ(url->scheme(), "https") << c.text;
        }
    }
    // Only the card's title follows the language; the reference and address are the record's own,
    // as this test installs no translations.
    const SourceView source = sourceView(drug("apap", {}), "de");
    EXPECT_EQ(source.title, "Quelle");
    EXPECT_EQ(source.reference, "Kaynak kitap");
    EXPECT_EQ(source.urlText, "https://example.org/apap");
    ASSERT_TRUE(source.openUrl);
    EXPECT_EQ(source.openUrl->toString(), "https://example.org/apap");
}

TEST(MonographLookup, FindsTheFirstDrugWithTheId) {
    // The duplicate id "b" carries different tags, so the tag "x" proves that the earlier record
    // is returned.
    const QList<Drug> drugs = {drug("a", {}), drug("b", {"x"}), drug("b", {"y"})};
    ASSERT_NE(findDrug(drugs, "b"), nullptr);
    EXPECT_EQ(findDrug(drugs, "b")->clinicalTags(), QStringList{"x"});
    EXPECT_EQ(findDrug(drugs, "c"), nullptr);
    EXPECT_EQ(findDrug({}, "a"), nullptr);
    EXPECT_EQ(marketProductRoute("mp_a-1"), "/market-products/mp_a-1");
    // An id outside the allowed form yields an empty optional instead of a route with path steps
    // in it.
    EXPECT_FALSE(marketProductRoute("mp_a/../x"));
}

} // namespace

namespace {

TEST(MarketProductsOfDrug, LinkedProductsByFoldedBrandName) {
    // A null drug id has to become an empty optional. Passing it through fromUtf8 would give an
    // optional that holds an empty string, which is a different state from "not linked".
    const auto linked = [](const char* id, const char* brand, const char* drugId) {
        return MarketProduct(QString::fromUtf8(id), QString::fromUtf8(brand), {}, {}, std::nullopt,
                             drugId ? std::optional<QString>(QString::fromUtf8(drugId))
                                    : std::nullopt,
                             std::nullopt);
    };
    // The link decides, not the brand: "mp_none" is called "Alfa" too but has no drug, and "mp_o"
    // belongs to another one. "mp_a2" stands before "mp_a1" here, so an order by id would be
    // noticed where the folded brands are equal.
    const QList<MarketProduct> all = {
        linked("mp_z", "Zeta", "apap"),     linked("mp_s", "Şurup", "apap"),
        linked("mp_o", "Other", "ibu"),     linked("mp_a2", "alfa", "apap"),
        linked("mp_none", "Alfa", nullptr), linked("mp_a1", "Alfa®", "apap"),
        linked("mp_9", "9 Plus", "apap"),
    };
    QStringList ids;
    for (const MarketProduct& p : productsOfDrug(all, "apap")) {
        ids.append(p.id());
    }
    // "9 plus" < "alfa" (twice, catalog order kept) < "surup" < "zeta".
    EXPECT_EQ(ids, (QStringList{"mp_9", "mp_a2", "mp_a1", "mp_s", "mp_z"}));
    EXPECT_TRUE(productsOfDrug(all, "missing").isEmpty());
}

} // namespace

} // namespace core_drugs_drug_monograph_view_test
