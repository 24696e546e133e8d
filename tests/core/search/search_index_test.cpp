// The global search index: what each kind puts into its search text, its titles and looks, the
// kinds asked for, and the shipped builder held to the reference on a generated catalog.

#include "search_reference.h"

#include "core/data/search_index.h"
#include "core/models/content_bundle.h"
#include "core/services/content_bundle_parser.h"
#include "support/generated_catalog.h"

#include <QSet>

#include <gtest/gtest.h>

#include <string>

namespace core_search_search_index_test {

namespace {

using Json = nlohmann::ordered_json;

// Runs the copies together without a blank, so the result is one long word. The fixture uses it to
// place a letter exactly on either side of a length limit: 79 times "x" and then "yzzz" shows
// whether the cut falls after the 80th letter.
QString repeat(const char* word, int times) {
    QStringList out;
    for (int i = 0; i < times; ++i) {
        out << QString::fromUtf8(word);
    }
    return out.join(QString());
}

// Only the id, the category and the tags differ between the drugs made here; all other texts are
// the same. Differences between their icons and colours can therefore come only from the category.
// The indication is English on purpose, so that the rewriting of "Heart failure" to its Turkish
// words can be seen in the search text.
Drug fixtureDrug(const char* id, const char* category, QStringList tags) {
    return Drug(QString::fromUtf8(id), QString::fromUtf8(category),
                QStringLiteral("ACE inhibitörü"), QStringLiteral("Enalapril"),
                {QStringLiteral("Enapril"), QStringLiteral("Konveril")},
                {QStringLiteral("enalaprilat")}, QStringLiteral("Heart failure"),
                QStringLiteral("Günde iki kez"), QStringLiteral("Potasyum"),
                QStringLiteral("Anjiyoödem"), QStringLiteral("Öksürük"),
                QStringLiteral("Lityum düzeyi"), QStringLiteral("ACE inhibisyonu"),
                QStringLiteral("Kaynak"), QStringLiteral("https://example.org"), std::move(tags));
}

// One item of each kind, with translations that show every rule of the search text.
ContentCatalog fixtureCatalog() {
    // The first drug has a category with its own icon and tags, one of them with lay terms behind
    // it. The second has another known category and no tags. The third has a category the looks
    // table does not hold, so it must get the fallback colour.
    QList<Drug> drugs = {
        fixtureDrug("enalapril", "antihypertensive", {"indic_hypertension", "own_tag"}),
        fixtureDrug("cetirizine", "antihistamine", {}),
        fixtureDrug("mystery", "not_in_the_table", {}),
    };
    QList<ClinicalFlowchart> flowcharts = {ClinicalFlowchart(
        QStringLiteral("stroke_flow"), QStringLiteral("cardiovascular"),
        ClinicalFlowchart::fixedIcon, 0xFFE53E3E, {QStringLiteral("inme"), QStringLiteral("fast")},
        QStringLiteral("Akut İnme"), QStringLiteral("İlk saat"), QStringLiteral("Genel bakış"),
        QStringLiteral("İlk değerlendirme"), QStringLiteral("Karar"), QStringLiteral("Tedavi"),
        QStringLiteral("Taburculuk"), QStringLiteral("İpuçları"), QStringLiteral("Kaynak"),
        std::nullopt)};
    // The hint is 83 letters long: 79 "x", then "yzzz". Cut at 80 it ends in "y", which
    // OtherKindsCarryTheirTexts asks for as a whole word, so a limit one higher or lower fails.
    QList<AssistantChecklist> checklists = {AssistantChecklist(
        QStringLiteral("abdomen"), QStringLiteral("imaging"), AssistantChecklist::fixedIcon,
        0xFF3182CE, QStringLiteral("Batın muayenesi"), QStringLiteral("Sistematik"),
        {ChecklistItem(QStringLiteral("liver"), QStringLiteral("Karaciğer"), QStringLiteral("N"),
                       QStringLiteral("P"), std::nullopt,
                       QStringList{repeat("x", 79) + QStringLiteral("yzzz")},
                       QStringLiteral("Organlar"))},
        QStringLiteral("Kaynak"), std::nullopt, std::nullopt)};
    // The node's info and the option's conclusion are each one unbroken word that goes past its
    // limit, 80 letters for the info and 120 for the conclusion. The letters after the limit
    // ("nfo", "utoff") would lengthen the word, and the whole-word check would then miss it.
    QList<AssistantWizard> wizards = {AssistantWizard(
        QStringLiteral("chest_pain"), QStringLiteral("ekg"), AssistantWizard::fixedIcon, 0xFFE53E3E,
        QStringLiteral("Göğüs ağrısı"), QStringLiteral("Sorular"), QStringLiteral("n1"),
        {DiagnosticNode(QStringLiteral("n1"), QStringLiteral("Ağrı var mı?"),
                        repeat("i", 80) + QStringLiteral("nfo"),
                        {DiagnosticOption(QStringLiteral("Evet"), std::nullopt,
                                          repeat("c", 120) + QStringLiteral("utoff"), true)})},
        QStringLiteral("Kaynak"), std::nullopt)};
    // The subtitle repeats the English "heart failure" of the drugs. In a drug's search text these
    // words are rewritten, in a product's they stay, so the same phrase shows both treatments.
    QList<MarketProduct> products = {
        MarketProduct(QStringLiteral("mp_enapril"), QStringLiteral("Enapril 10 mg"),
                      QStringLiteral("Enalapril heart failure"), QStringLiteral("C09AA02"),
                      QStringLiteral("8699514090123"), QStringLiteral("enalapril"), std::nullopt)};
    // Keyed by language, then kind, then id; checklists and wizards share "assistants". There is
    // no "tr" block, since the Turkish texts are those of the items above. Fields left out on
    // purpose, such as the German genericName, test the fall back to Turkish. The item "bad" is a
    // string where an object is expected, and the hints hold a number, so the builder must also
    // cope with values of the wrong type.
    const Json localizations = {
        {"en",
         {{"drugs",
           {{"enalapril",
             {{"genericName", "Enalapril [maleate](drug:enalapril)"},
              {"interactions", "englishonlyinteraction"},
              {"monitoring", "englishmonitoring"}}}}},
          {"drugCategories", {{"antihypertensive", "Blood pressure lowering"}}},
          {"flowcharts", {{"stroke_flow", {{"title", "Acute Stroke"}}}}},
          {"assistants",
           {{"abdomen",
             {{"title", "Abdominal exam"},
              {"items",
               {{"liver",
                 {{"title", "Liver edge"},
                  {"section", ""},
                  {"hints", Json::array({repeat("h", 80).toStdString() + "tail", 7})}}},
                {"bad", "not an object"}}}}},
            {"chest_pain",
             {{"title", "Chest pain"},
              {"nodes",
               {{"n1",
                 {{"question", "Is there pain?"},
                  {"info", repeat("j", 100).toStdString() + "cut"},
                  {"options",
                   {{"0",
                     {{"label", "Yes indeed"},
                      {"conclusion", repeat("k", 150).toStdString() + "gone"}}}}}}}}}}}}}}},
        {"de",
         {{"drugs",
           {{"enalapril",
             {{"interactions", "deutschewechselwirkung"}, {"monitoring", "Kalium\\nKontrolle"}}}}},
          {"flowcharts", {{"stroke_flow", {{"title", "Akuter Schlaganfall"}}}}}}}};
    // The bundle is merged into the bundled catalog, so the result also has the bundled
    // calculators. Tests that count entries must add them to the fixture's own seven.
    ContentBundle bundle(QStringLiteral("fixture"), std::nullopt,
                         ContentBundleItems({}, drugs, flowcharts, checklists, wizards, products),
                         std::make_shared<const Json>(localizations), {});
    return ContentCatalog::bundled().mergeBundle(bundle);
}

// Returns a reference into the index, so the index must be held in a variable for as long as the
// entry is used; a temporary index would leave it dangling. The first entry with the id wins,
// whatever its kind, so fixture ids must differ across kinds. An unknown id throws, which ends the
// test as failed instead of reading a wrong entry.
const SearchIndexEntry& entryOf(const SearchIndex& index, const char* id) {
    for (const SearchIndexEntry& entry : index) {
        if (entry.id() == QLatin1String(id)) {
            return entry;
        }
    }
    throw std::runtime_error(std::string("no entry ") + id);
}

// Blanks are put around both the search text and the word, so only whole words match, the first
// and the last included. That is how "kontrolle" is told from "nkontrolle", and a text cut at its
// limit from one cut later. The word must be given in folded form, as the search text is.
bool hasWord(const SearchIndexEntry& entry, const char* word) {
    return (QLatin1Char(' ') + QString::fromLatin1(entry.blob()) + QLatin1Char(' '))
        .contains(QLatin1Char(' ') + QString::fromUtf8(word) + QLatin1Char(' '));
}

// Leaving the set out asks for all kinds, while an empty set asks for none; the two must not be
// confused.
TEST(SearchIndex, KindsComeInOrderAndOnlyThoseAskedFor) {
    const ContentCatalog catalog = fixtureCatalog();
    const SearchIndex all = search_index::buildSearchIndex(catalog);
    // Three drugs and one each of flowchart, checklist, wizard and product follow the calculators.
    // The size is asserted, not just expected, because the next line reads the first entry.
    ASSERT_EQ(all.size(), catalog.calculators().size() + 3 + 1 + 1 + 1 + 1);
    EXPECT_EQ(all.at(0).id(), catalog.calculators().at(0)->id);
    // A kind is added only when it differs from the one before. A kind whose entries stood in two
    // separate runs would be listed twice, so the comparison proves both the order of the kinds
    // and that each stays together.
    QList<SearchResultType> kinds;
    for (const SearchIndexEntry& entry : all) {
        if (kinds.isEmpty() || kinds.last() != entry.type()) {
            kinds.append(entry.type());
        }
    }
    EXPECT_EQ(kinds,
              (QList<SearchResultType>{SearchResultType::calculator, SearchResultType::drug,
                                       SearchResultType::flowchart, SearchResultType::checklist,
                                       SearchResultType::wizard, SearchResultType::marketProduct}));

    EXPECT_TRUE(search_index::buildSearchIndex(catalog, SearchResultTypeSet{}).isEmpty());
    // The flowchart and the wizard are not neighbours in the full index: the checklist stands
    // between them. Leaving it out must not disturb the order of the other two.
    const SearchIndex some = search_index::buildSearchIndex(
        catalog, SearchResultTypeSet{SearchResultType::flowchart, SearchResultType::wizard});
    ASSERT_EQ(some.size(), 2);
    EXPECT_EQ(some.at(0).type(), SearchResultType::flowchart);
    EXPECT_EQ(some.at(1).type(), SearchResultType::wizard);
    // Calculators need no content, yet a set without them builds none.
    const SearchIndex builtIn = search_index::buildSearchIndex(ContentCatalog::bundled());
    // The bundled catalog alone gives 80 entries, so this number has to change along with the
    // bundled content.
    EXPECT_EQ(builtIn.size(), 80);
}

// Checks one drug through all its parts. The title treats a link differently from the search text:
// "[maleate](drug:enalapril)" leaves only the label "maleate" in the title, but in the search text
// the mark-up turns into blanks, so the target's "drug" becomes a word of its own.
TEST(SearchIndex, DrugEntryCarriesItsTextsTitlesAndLooks) {
    const SearchIndex index = search_index::buildSearchIndex(fixtureCatalog());
    const SearchIndexEntry& drug = entryOf(index, "enalapril");
    EXPECT_EQ(drug.route(), QStringLiteral("/drugs/enalapril"));
    EXPECT_EQ(drug.brandNames(), (QStringList{"Enapril", "Konveril"}));
    EXPECT_EQ(drug.title(QStringLiteral("tr")), QStringLiteral("Enalapril"));
    EXPECT_EQ(drug.title(QStringLiteral("en")), QStringLiteral("Enalapril maleate"));
    // German has a record for this drug but no genericName in it, and French has no texts at all.
    // Both fall back to the Turkish title.
    EXPECT_EQ(drug.title(QStringLiteral("de")), QStringLiteral("Enalapril"));
    EXPECT_EQ(drug.title(QStringLiteral("fr")), QStringLiteral("Enalapril"));
    EXPECT_EQ(drug.subtitle(QStringLiteral("en")), QStringLiteral("ACE inhibitörü"));
    // Folding lowers the case and drops the marks: "ACE inhibitörü" becomes "ace inhibitoru". The
    // subtitle has no English text, so the Turkish one is folded.
    EXPECT_EQ(drug.normalizedSubtitle(QStringLiteral("en")), QByteArray("ace inhibitoru"));
    EXPECT_EQ(drug.icon(), QStringLiteral("favorite_border"));
    EXPECT_EQ(drug.iconColor(), 0xFF1565C0u);

    struct Word {
        const char* word;
        bool present;
    };
    // Several words are made up so that they stand in one source text only, such as
    // "englishonlyinteraction". When one of them fails, it points straight to the field that was
    // wrongly left out or taken in.
    const Word words[] = {
        {"kalp", true}, // "Heart failure" rewritten
        {"heart", false},
        {"enalaprilat", true},      // alias
        {"konveril", true},         // brand names
        {"antihypertensive", true}, // category id
        {"lowering", true},         // translated category
        {"englishmonitoring", true},
        {"englishonlyinteraction", false}, // the English interactions text is left out
        {"deutschewechselwirkung", true},  // the German one is searched
        {"kontrolle", true},               // a stored "\n" became a line break
        {"nkontrolle", false},
        {"own", true},      // the tags themselves
        {"tansiyon", true}, // lay terms of indic_hypertension
        {"blutdruck", true},
        {"maleate", true}, // link mark-up reduced to blanks
        {"drug", true},
    };
    for (const Word& w : words) {
        EXPECT_EQ(hasWord(drug, w.word), w.present) << w.word;
    }
}

// The known category of cetirizine and the unknown one of mystery share the icon
// "medication_outlined", so the icon alone cannot tell them apart. Only the colour shows whether
// the category was found or the fallback was used.
TEST(SearchIndex, DrugCategoriesChooseIconAndColour) {
    const SearchIndex index = search_index::buildSearchIndex(fixtureCatalog());
    EXPECT_EQ(entryOf(index, "cetirizine").icon(), QStringLiteral("medication_outlined"));
    EXPECT_EQ(entryOf(index, "cetirizine").iconColor(), 0xFF4527A0u);
    EXPECT_EQ(entryOf(index, "mystery").icon(), QStringLiteral("medication_outlined"));
    EXPECT_EQ(entryOf(index, "mystery").iconColor(), 0xFF37474Fu);
}

TEST(SearchIndex, OtherKindsCarryTheirTexts) {
    const SearchIndex index = search_index::buildSearchIndex(fixtureCatalog());

    const SearchIndexEntry& flow = entryOf(index, "stroke_flow");
    EXPECT_EQ(flow.route(), QStringLiteral("/flowcharts/stroke_flow"));
    EXPECT_EQ(flow.icon(), ClinicalFlowchart::fixedIcon);
    EXPECT_EQ(flow.iconColor(), 0xFFE53E3Eu);
    EXPECT_EQ(flow.title(QStringLiteral("de")), QStringLiteral("Akuter Schlaganfall"));
    // The normalized title is folded but not rewritten: it keeps "stroke", while the search text,
    // checked below, has lost that word.
    EXPECT_EQ(flow.normalizedTitle(QStringLiteral("en")), QByteArray("acute stroke"));
    EXPECT_TRUE(hasWord(flow, "inme"));
    EXPECT_TRUE(hasWord(flow, "acute"));
    EXPECT_FALSE(hasWord(flow, "stroke")); // rewritten, but the title keeps it
    EXPECT_TRUE(flow.brandNames().isEmpty());

    const SearchIndexEntry& checklist = entryOf(index, "abdomen");
    EXPECT_EQ(checklist.route(), QStringLiteral("/assistants/checklist/abdomen"));
    EXPECT_EQ(checklist.icon(), AssistantChecklist::fixedIcon);
    EXPECT_EQ(checklist.title(QStringLiteral("en")), QStringLiteral("Abdominal exam"));
    EXPECT_EQ(checklist.subtitle(QStringLiteral("en")), QStringLiteral("Sistematik"));
    // The section comes from the Turkish item; its English translation is an empty string.
    EXPECT_TRUE(hasWord(checklist, "organlar"));
    EXPECT_TRUE(hasWord(checklist, (repeat("x", 79) + "y").toUtf8().constData()));
    EXPECT_TRUE(hasWord(checklist, "edge"));
    EXPECT_TRUE(hasWord(checklist, repeat("h", 80).toUtf8().constData()));
    // "not" is the first word of the string stored for the item "bad". A value that is not an
    // object must add nothing to the search text.
    EXPECT_FALSE(hasWord(checklist, "not"));

    const SearchIndexEntry& wizard = entryOf(index, "chest_pain");
    EXPECT_EQ(wizard.route(), QStringLiteral("/assistants/wizard/chest_pain"));
    EXPECT_EQ(wizard.icon(), AssistantWizard::fixedIcon);
    // The Turkish and the translated texts have different limits: info is cut at 80 letters in
    // Turkish but at 100 in translation, and conclusions at 120 and 150. Each run of one letter
    // must therefore be found at exactly its own length.
    EXPECT_TRUE(hasWord(wizard, repeat("i", 80).toUtf8().constData()));
    EXPECT_TRUE(hasWord(wizard, repeat("c", 120).toUtf8().constData()));
    EXPECT_TRUE(hasWord(wizard, repeat("j", 100).toUtf8().constData()));
    // options given as a map count like a list
    EXPECT_TRUE(hasWord(wizard, "indeed"));
    EXPECT_TRUE(hasWord(wizard, repeat("k", 150).toUtf8().constData()));

    const SearchIndexEntry& product = entryOf(index, "mp_enapril");
    EXPECT_EQ(product.route(), QStringLiteral("/market-products/mp_enapril"));
    EXPECT_EQ(product.icon(), QStringLiteral("local_pharmacy_outlined"));
    EXPECT_EQ(product.iconColor(), 0xFF4527A0u);
    EXPECT_EQ(product.title(QStringLiteral("de")), QStringLiteral("Enapril 10 mg"));
    EXPECT_EQ(product.subtitle(QStringLiteral("en")), QStringLiteral("Enalapril heart failure"));
    // folded only: the English words stay English
    EXPECT_EQ(product.blob(),
              QByteArray("enapril 10 mg enalapril heart failure c09aa02 8699514090123"));
}

// Calculators get their titles by key. If the lookup failed, the key itself could appear as the
// title, so the test asks that the English title is not "calcs.bmi.title".
TEST(SearchIndex, CalculatorEntryReadsItsTexts) {
    const SearchIndex index = search_index::buildSearchIndex(ContentCatalog::bundled());
    const SearchIndexEntry& bmi = entryOf(index, "bmi");
    EXPECT_EQ(bmi.route(), QStringLiteral("/calc/bmi"));
    EXPECT_FALSE(bmi.icon().isEmpty());
    EXPECT_NE(bmi.title(QStringLiteral("en")), QStringLiteral("calcs.bmi.title"));
    EXPECT_TRUE(bmi.brandNames().isEmpty());
    EXPECT_TRUE(hasWord(bmi, "general")); // the category id
}

// A text shorter than the limit comes back whole. The emoji takes two UTF-16 units, so "a", emoji,
// "b" is four units long; a cut at 2 keeps "a" and the first half of the emoji. Limits count
// units, not visible characters.
TEST(SearchIndex, CutsAreCountedInUtf16Units) {
    EXPECT_EQ(search_index::snip(QStringLiteral("abcdef"), 4), QStringLiteral("abcd"));
    EXPECT_EQ(search_index::snip(QStringLiteral("abc"), 4), QStringLiteral("abc"));
    EXPECT_EQ(search_index::snip(QStringLiteral("a\U0001F600b"), 2).size(), 2);
}

// The words of a text, each once, in the order in which they first stand.
QString distinctWordsOf(const QString& text) {
    // The set answers whether a word was seen, but has no order of its own; the list keeps the
    // order of first appearance. Blanks that stand side by side give no empty words.
    QStringList kept;
    QSet<QString> seen;
    for (const QString& word : text.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        if (!seen.contains(word)) {
            seen.insert(word);
            kept.append(word);
        }
    }
    return kept.join(QLatin1Char(' '));
}

// Every term the search can ask an entry's blob for (a piece of a word, at least two letters,
// no blank) is in the blob exactly when it is in the whole folded text; so is a term made of
// two neighbouring words run together, which is in neither.
void expectSameAnswers(const QByteArray& whole, const QByteArray& blob, const std::string& what) {
    // Both texts are compared term by term instead of byte by byte, because they differ by design:
    // the blob drops repeats. What must stay the same is the answer to a substring search.
    const QList<QByteArray> words = whole.split(' ');
    QSet<QByteArray> asked;
    // Holds the words already cut into pieces. A word that comes again skips the loops, which
    // would only give the same pieces; the pairs with its neighbour are still made below, since
    // the neighbour may be a new one.
    QSet<QByteArray> cut;
    for (qsizetype w = 0; w < words.size(); ++w) {
        const QByteArray& word = words.at(w);
        // every piece of up to 12 letters, and the word itself
        if (!cut.contains(word)) {
            cut.insert(word);
            asked.insert(word);
            // "doz" gives "do", "doz" and "oz". A word of 12 letters gives 11 + 10 + ... + 1 = 66
            // pieces, so the number of terms grows fast with long words. A one-letter word gives
            // no piece here and is asked for only as itself.
            for (qsizetype from = 0; from + 2 <= word.size(); ++from) {
                for (qsizetype length = 2; length <= 12 && from + length <= word.size(); ++length) {
                    asked.insert(word.mid(from, length));
                }
            }
        }
        if (w + 1 < words.size()) {
            // For "kalp yetmezligi" these are "kalpyetmezligi" and "lpye". Dropping repeats brings
            // other words side by side, and such terms would begin to match if the blank between
            // two kept words were lost.
            asked.insert(word + words.at(w + 1));
            asked.insert(word.right(2) + words.at(w + 1).left(2));
        }
    }
    for (const QByteArray& term : asked) {
        // The answers are compared, not demanded to be yes or no, since a run-together term may
        // happen to stand inside some other word. The assertion leaves only this helper at the
        // first difference; the calling loop goes on with its next text.
        ASSERT_EQ(blob.contains(term), whole.contains(term)) << what << ": " << term.toStdString();
    }
}

TEST(SearchIndex, DistinctWordsKeepEachWordOnceInItsFirstPlace) {
    struct Case {
        const char* folded;
        const char* kept;
    };
    // Words are compared whole: "doz" does not swallow "dozu", and "50" is kept after "500" and
    // "5000" although both contain it. If pieces counted as repeats, the text would lose words
    // that stand on their own.
    const Case cases[] = {
        {"", ""},
        {"kalp", "kalp"},
        {"kalp kalp kalp", "kalp"},
        {"a b a c b a", "a b c"},
        {"doz dozu doz dozu", "doz dozu"},
        {"mg 500 mg 5000 50", "mg 500 5000 50"},
        {"x y z", "x y z"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(search_index::distinctWords(QByteArray(c.folded)), QByteArray(c.kept))
            << c.folded;
    }
    // enough words to fill the first tables many times over, every one kept once
    QByteArray many;
    QByteArray once;
    // 7919 shares no factor with 5000, so i * 7919 % 5000 takes each value from 0 to 4999 once a
    // round, in scrambled order: 0, 2919, 838 and so on. The three rounds give 15000 words, of
    // which only the 5000 of the first may remain, in that round's order.
    for (int round = 0; round < 3; ++round) {
        for (int i = 0; i < 5000; ++i) {
            many += (many.isEmpty() ? "" : " ") + QByteArray::number(i * 7919 % 5000);
            if (round == 0) {
                once += (once.isEmpty() ? "" : " ") + QByteArray::number(i * 7919 % 5000);
            }
        }
    }
    EXPECT_EQ(search_index::distinctWords(many), once);
}

// Texts in Turkish and German (dotted and dotless i, a dotted capital written with a combining
// dot, sharp s, words the normaliser rewrites) answer every term alike in both forms.
TEST(SearchIndex, DistinctWordsAnswerEveryTermAsTheWholeTextDoes) {
    const QStringList texts = {
        QStringLiteral("İstanbul'da kalp yetmezliği; KALP YETMEZLİĞİ, kalp"),
        QStringLiteral("I\u0307laç ilaç İLAÇ ılık ILIK ıslak"),
        QStringLiteral("I\u0307NSÜLİN insülin i\u0307nsülin ınsülın"),
        QStringLiteral("Straße STRASSE strasse Größe größe Überwachung überwachung"),
        QStringLiteral("heart failure Herzinsuffizienz kalp yetmezligi hemoraji hemorajii"),
        QStringLiteral("günlük doz günlük doz 500 mg 5000 mg böbrek yetmezliğinde azaltılır"),
    };
    // The texts are joined one more at a time, so repeats are met both within a text and across
    // the border between two. The parts are views into texts, which must outlive them.
    for (qsizetype n = 1; n <= texts.size(); ++n) {
        QList<QStringView> parts;
        for (qsizetype i = 0; i < n; ++i) {
            parts.append(texts.at(i));
        }
        const QByteArray whole = search_index::corSearchNormalizeJoinedLatin1(parts);
        const QByteArray kept = search_index::distinctWords(whole);
        // Even the first text alone holds "kalp" three times, so something must always be dropped.
        // Without this check, a function that returned its input unchanged would pass the
        // comparison below.
        EXPECT_LT(kept.size(), whole.size());
        expectSameAnswers(whole, kept, "texts " + std::to_string(n));
    }
}

TEST(SearchIndex, EveryBlobAnswersEveryTermAsTheWholeSearchTextDoes) {
    for (const ContentCatalog& catalog :
         {fixtureCatalog(), generated_catalog::make({40, 12, 4, 4, 30})}) {
        const SearchIndex shipped = search_index::buildSearchIndex(catalog);
        const QList<search_reference::Entry> reference = search_reference::buildIndex(catalog);
        ASSERT_EQ(shipped.size(), reference.size());
        for (qsizetype i = 0; i < shipped.size(); ++i) {
            // The reference keeps every repeat and so serves as the whole text. Entries are paired
            // by position, which is why the sizes are asserted to be equal first.
            expectSameAnswers(reference.at(i).blob.toLatin1(), shipped.at(i).blob(),
                              reference.at(i).id.toStdString());
        }
    }
}

// Compares ids, types, routes, search texts, brand names, titles and subtitles with the reference.
// Icons, colours and normalized titles are not compared here; the tests on the fixture check
// examples of them.
void expectSameIndex(const ContentCatalog& catalog) {
    const SearchIndex shipped = search_index::buildSearchIndex(catalog);
    const QList<search_reference::Entry> reference = search_reference::buildIndex(catalog);
    ASSERT_EQ(shipped.size(), reference.size());
    // The order must be that of the reference's titles and subtitles, which are read by number
    // below: 0 is Turkish, 1 English and 2 German.
    const QString langs[] = {QStringLiteral("tr"), QStringLiteral("en"), QStringLiteral("de")};
    for (qsizetype i = 0; i < shipped.size(); ++i) {
        const SearchIndexEntry& s = shipped.at(i);
        const search_reference::Entry& r = reference.at(i);
        // Stops at the first id that differs: from there on the two lists are out of step, and
        // each further comparison would be between unrelated entries.
        ASSERT_EQ(s.id(), r.id);
        EXPECT_EQ(s.type(), r.type) << r.id.toStdString();
        EXPECT_EQ(s.route(), r.route);
        // The index keeps one byte a letter, and each word once (a product its search text as
        // it is); the reference folds to a QString and keeps every repeat.
        EXPECT_EQ(QString::fromLatin1(s.blob()),
                  r.type == SearchResultType::marketProduct ? r.blob : distinctWordsOf(r.blob))
            << r.id.toStdString();
        EXPECT_EQ(s.brandNames(), r.brandNames);
        for (int l = 0; l < 3; ++l) {
            EXPECT_EQ(s.title(langs[l]), r.titles[l]) << r.id.toStdString();
            EXPECT_EQ(s.subtitle(langs[l]), r.subtitles[l]) << r.id.toStdString();
        }
    }
}

// The fixture brings the odd cases, such as texts past their limits, missing translations and a
// value of the wrong type; the generated catalog in the next test brings the number of entries.
TEST(SearchIndex, MatchesTheReferenceOnTheFixture) {
    expectSameIndex(fixtureCatalog());
}

TEST(SearchIndex, MatchesTheReferenceOnAGeneratedCatalog) {
    expectSameIndex(generated_catalog::make({150, 30, 8, 8, 1500}));
}

} // namespace

} // namespace core_search_search_index_test
