/*
 * Checks how a content catalog changes as parsed bundles are merged onto it: items are replaced or
 * appended by id, deletions are applied and translations are merged key by key. A typical test
 * writes a bundle as JSON, parses it, merges it onto the built-in catalog and reads the result
 * back as lists, ids or translations. Merging returns a new catalog, so a test can hold the
 * earlier one beside the later one and compare them. Translations can be read as JSON or as a tree
 * of text nodes; since a built tree is kept, the later tests vary when it is built and let one
 * build fail.
 */
#include "content_test_support.h"

#include "core/data/all_calculators.h"
#include "core/data/l10n/text_tree_json.h"
#include "core/models/content_catalog.h"
#include "core/services/canonical_json.h"
#include "core/services/content_bundle_parser.h"
#include "support/backwards_threads.h"

#include <gtest/gtest.h>

#include <functional>
#include <new>
#include <type_traits>

namespace core_content_catalog_test {

using namespace content_test;

namespace {

ContentBundle parse(const Json& map) {
    return ContentBundleParser::parseMap(map, false);
}

// The deletions sit at the top level beside the items, so one bundle can bring an id and delete it
// at once.
ContentBundle withDeletions(const Json& items, const Json& deletions) {
    Json b = bundle(items);
    b["deletedIds"] = deletions;
    return parse(b);
}

// Joins id and dosing in list order, so a single comparison shows which drugs are there, where
// they stand and which version of each was kept.
QStringList drugDosings(const ContentCatalog& catalog) {
    QStringList texts;
    for (const auto& d : catalog.drugs()) {
        texts.append(d.id() + QLatin1Char('=') + d.dosing());
    }
    return texts;
}

// EXPECT_EQ cannot deduce a type from bare braces, so an expected empty list needs a typed value
// like this one.
const QStringList noIds;

} // namespace

TEST(ContentCatalog, BundledHoldsOnlyTheBuiltInCalculators) {
    const ContentCatalog catalog = ContentCatalog::bundled();
    ASSERT_EQ(catalog.calculators().size(), allCalculators().size());
    // List equality goes position by position, so the catalog has to give the calculators in the
    // registry's own order, not just the same set.
    QStringList registryIds;
    for (const auto& calculator : allCalculators()) {
        registryIds.append(calculator->id);
    }
    EXPECT_EQ(catalog.idsForType(QStringLiteral("calc")), registryIds);
    EXPECT_EQ(catalog.idsForType(QStringLiteral("drug")), noIds);
    EXPECT_TRUE(catalog.drugs().isEmpty());
    EXPECT_TRUE(catalog.marketProducts().isEmpty());
    EXPECT_TRUE(catalog.localizations().empty());
    EXPECT_TRUE(catalog.remoteIds().isEmpty());
    // Without any translations the tree is an empty table, not a null pointer, so it can be read
    // on a fresh catalog too.
    EXPECT_TRUE(catalog.localizationTree()->isTable());
    EXPECT_EQ(catalog.localizationTree()->size(), 0);
}

TEST(ContentCatalog, LaterBundlesReplaceByIdInPlaceAndAppendNewItems) {
    const ContentCatalog first = ContentCatalog::bundled().mergeBundle(
        parse(bundle(Json{{"drugs", {drug("a"), drug("b")}}})));
    // b keeps its second place while its text changes. c comes twice in the same bundle and ends
    // up in the list once, with the later text.
    const ContentCatalog second = first.mergeBundle(
        parse(bundle(Json{{"drugs", {drug("b", "changed"), drug("c"), drug("c", "twice")}}})));
    EXPECT_EQ(drugDosings(second), (QStringList{"a=1 tablet daily", "b=changed", "c=twice"}));
    // The receiver is left as it was.
    EXPECT_EQ(drugDosings(first), (QStringList{"a=1 tablet daily", "b=1 tablet daily"}));
    // The set gathers ids over all merges: a came with the first bundle alone and is still counted
    // after the second.
    EXPECT_EQ(second.remoteIds().value(QStringLiteral("drug")), (QSet<QString>{"a", "b", "c"}));
    EXPECT_EQ(second.calculators(), first.calculators());
}

TEST(ContentCatalog, ReplacedItemsKeepTheirFirstAccentColour) {
    const ContentCatalog first = ContentCatalog::bundled().mergeBundle(
        parse(bundle(Json{{"flowcharts", {flowchart("f1", "trauma")}},
                          {"checklists", {checklist("c1", "labs")}},
                          {"wizards", {wizard("w1", "ekg")}}})));
    // f1 moves from trauma to respiratory, and f2 is new in the same category. The pair shows a
    // kept colour next to a freshly chosen one.
    Json changed = flowchart("f1", "respiratory");
    changed["title"] = "New title";
    const ContentCatalog second = first.mergeBundle(
        parse(bundle(Json{{"flowcharts", {changed, flowchart("f2", "respiratory")}},
                          {"checklists", {checklist("c1", "imaging")}},
                          {"wizards", {wizard("w1", "other")}}})));
    ASSERT_EQ(second.flowcharts().size(), 2);
    EXPECT_EQ(second.flowcharts().at(0).title(), QStringLiteral("New title"));
    EXPECT_EQ(second.flowcharts().at(0).category(), QStringLiteral("respiratory"));
    // f1 is now respiratory but still has 0xFFD69E2E, while f2, which starts out as respiratory,
    // gets 0xFF3182CE. Title and category follow the new item; only the colour is carried over
    // from the old one.
    EXPECT_EQ(second.flowcharts().at(0).iconColor(), 0xFFD69E2Eu);
    EXPECT_EQ(second.flowcharts().at(0).icon(), QStringLiteral("account_tree_rounded"));
    EXPECT_EQ(second.flowcharts().at(1).iconColor(), 0xFF3182CEu);
    EXPECT_EQ(second.checklists().at(0).category(), QStringLiteral("imaging"));
    // Checklists follow the same rule: the category already reads imaging, yet the colour does not
    // move with it.
    EXPECT_EQ(second.checklists().at(0).iconColor(), 0xFF7B1FA2u);
    EXPECT_EQ(second.wizards().at(0).iconColor(), 0xFFE53E3Eu);
}

TEST(ContentCatalog, DeletionsRemoveOnlyIdsThatBundlesBrought) {
    const ContentCatalog base = ContentCatalog::bundled().mergeBundle(
        parse(bundle(Json{{"drugs", {drug("x"), drug("y")}},
                          {"wizards", {wizard("w1")}},
                          {"marketProducts", {marketProduct("mp_1")}}})));
    // The three lists are the ids expected to remain after the row's bundle is merged. Each row
    // starts from the same base, so no row sees what another one deleted.
    struct Row {
        const char* name;
        Json items;
        Json deletions;
        QStringList drugs;
        QStringList wizards;
        QStringList products;
    };
    // A deletion is written either as a "type:id" string or as an object with type and id. The
    // last row brings z and deletes it in one bundle; z is missing afterwards, so deletions count
    // after the bundle's own items.
    const Row rows[] = {
        {"drug deleted", Json::object(), json(R"(["drug:x"])"), {"y"}, {"w1"}, {"mp_1"}},
        {"unknown id ignored",
         Json::object(),
         json(R"(["drug:zz"])"),
         {"x", "y"},
         {"w1"},
         {"mp_1"}},
        {"calculator ignored",
         Json::object(),
         json(R"(["calc:bmi", "calculator:bmi"])"),
         {"x", "y"},
         {"w1"},
         {"mp_1"}},
        {"unknown type ignored",
         Json::object(),
         json(R"(["pill:x"])"),
         {"x", "y"},
         {"w1"},
         {"mp_1"}},
        {"exam names wizards",
         Json::object(),
         json(R"([{"type": "exam", "id": "w1"}])"),
         {"x", "y"},
         noIds,
         {"mp_1"}},
        {"market product",
         Json::object(),
         json(R"(["market_product:mp_1"])"),
         {"x", "y"},
         {"w1"},
         noIds},
        {"brought and deleted by one bundle",
         Json{{"drugs", {drug("z")}}},
         json(R"(["drug:z"])"),
         {"x", "y"},
         {"w1"},
         {"mp_1"}},
    };
    for (const auto& row : rows) {
        const ContentCatalog next = base.mergeBundle(withDeletions(row.items, row.deletions));
        EXPECT_EQ(next.idsForType(QStringLiteral("drug")), row.drugs) << row.name;
        EXPECT_EQ(next.idsForType(QStringLiteral("wizard")), row.wizards) << row.name;
        // "exam" and "wizard" are two words for the same list, so both must shrink together when
        // w1 is deleted through either of them.
        EXPECT_EQ(next.idsForType(QStringLiteral("exam")), row.wizards) << row.name;
        EXPECT_EQ(next.idsForType(QStringLiteral("market_product")), row.products) << row.name;
        // Calculators do not come from bundles, so they are not in the remote set and "calc:bmi"
        // finds nothing it may remove.
        EXPECT_EQ(next.calculators(), base.calculators()) << row.name;
    }
    // A deleted id leaves the remote set, so deleting it again is ignored, and bringing it back
    // makes it deletable again.
    const ContentCatalog deleted = base.mergeBundle(withDeletions({}, json(R"(["drug:x"])")));
    EXPECT_FALSE(deleted.remoteIds().value(QStringLiteral("drug")).contains(QStringLiteral("x")));
    const ContentCatalog back = deleted.mergeBundle(parse(bundle(Json{{"drugs", {drug("x")}}})));
    // x comes back as a new item and goes to the end. Its old first place was given up with the
    // deletion, unlike a replacement, which stays where it was.
    EXPECT_EQ(back.idsForType(QStringLiteral("drug")), (QStringList{"y", "x"}));
    EXPECT_EQ(back.mergeBundle(withDeletions({}, json(R"(["drug:x"])")))
                  .idsForType(QStringLiteral("drug")),
              QStringList{"y"});
}

TEST(ContentCatalog, TranslationsMergeDeeplyAndLaterBundlesWin) {
    Json first = bundle(Json::object());
    first["localizations"] = json(R"({"tr": {}, "de": {},
        "en": {"drugs": {"d1": {"dosing": "old", "mechanism": "kept"}},
               "ui": {"list": [1, 2, 3], "gone": "text", "obj": {"a": 1}}}})");
    Json second = bundle(Json::object());
    // Under "ui" each key shows one rule. A list is replaced whole, so [1, 2, 3] becomes [9]; null
    // is stored as a value and does not remove the key; a text takes the place of an entire
    // object. Only object onto object merges key by key, which is how d1 keeps its mechanism while
    // its dosing changes.
    second["localizations"] = json(R"({"tr": {}, "de": {"ui": {"x": "neu"}},
        "en": {"drugs": {"d1": {"dosing": "new"}, "d2": {"dosing": "added"}},
               "ui": {"list": [9], "gone": null, "obj": "now text"}}})");
    const ContentCatalog merged =
        ContentCatalog::bundled().mergeBundle(parse(first)).mergeBundle(parse(second));
    EXPECT_EQ(merged.localizations(), json(R"({"tr": {}, "de": {"ui": {"x": "neu"}},
        "en": {"drugs": {"d1": {"dosing": "new", "mechanism": "kept"}, "d2": {"dosing": "added"}},
               "ui": {"list": [9], "gone": null, "obj": "now text"}}})"));
    // The text table form, as laid over the built-in tables.
    const TextNodePtr tree = merged.localizationTree();
    const TextNodePtr d1 = tree->value("en")->value("drugs")->value("d1");
    // Stops the test here if the path is missing, since the lines below dereference d1.
    ASSERT_TRUE(d1);
    EXPECT_EQ(d1->value("dosing")->text(), QStringLiteral("new"));
    EXPECT_EQ(d1->value("mechanism")->text(), QStringLiteral("kept"));
    // The languages keep the order in which they were delivered; sorted by name they would read
    // de, en, tr.
    EXPECT_EQ(tree->keys(), (QList<QString>{"tr", "de", "en"}));
}

// The text table and the JSON of a catalog's translations tell the same, whichever is asked for
// first, also for a catalog merged onto one whose table was built (its translations then live
// in the table alone).
TEST(ContentCatalog, TranslationsReadTheSameAsTableOrJsonInEitherOrder) {
    const auto withTranslations = [](const char* text) {
        Json b = bundle(Json::object());
        b["localizations"] = json(text);
        return parse(b);
    };
    const ContentBundle first =
        withTranslations(R"({"tr": {}, "de": {}, "en": {"ui": {"a": "one", "n": 1.0,
        "list": [1, {"x": 2}], "gone": "text", "deep": {"k": {"l": "m"}}}}})");
    // 18446744073709551615 is the largest unsigned 64-bit number. Neither a signed 64-bit integer
    // nor a double holds it exactly, so it survives the way through the table only if the kind of
    // the number is kept.
    const ContentBundle second = withTranslations(R"({"tr": {}, "de": {"ui": {"a": "eins"}},
        "en": {"ui": {"gone": null, "n": 18446744073709551615, "new": "two"}}})");
    // Here "deep" shrinks from an object two levels down to a plain text, and -0.0 checks that the
    // sign of a zero is not lost.
    const ContentBundle third =
        withTranslations(R"({"tr": {}, "de": {}, "en": {"ui": {"deep": "flat", "z": -0.0}}})");
    const Json expected = json(R"({"tr": {}, "de": {"ui": {"a": "eins"}},
        "en": {"ui": {"a": "one", "n": 18446744073709551615, "list": [1, {"x": 2}], "gone": null,
        "deep": "flat", "new": "two", "z": -0.0}}})");
    // Gives "(none)" both for a null node and for one that is not a text, so the null under "gone"
    // can be compared like the others. The steps above the key are dereferenced unchecked: the
    // language must have a "ui" table.
    const auto text = [](const ContentCatalog& catalog, const char* lang, const char* key) {
        const TextNodePtr node = catalog.localizationTree()->value(lang)->value("ui")->value(key);
        return node && node->isText() ? node->text() : QStringLiteral("(none)");
    };
    for (const bool tableFirst : {true, false}) {
        SCOPED_TRACE(tableFirst ? "table first" : "JSON first");
        const ContentCatalog two = ContentCatalog::bundled().mergeBundle(first).mergeBundle(second);
        // Called for its effect alone: it builds the table of `two`, so the next merge starts from
        // a catalog that already has one. In the other pass `two` is merged onto without a table.
        if (tableFirst) {
            (void)two.localizationTree();
        }
        const ContentCatalog three = two.mergeBundle(third);
        // With this read the table of `three` is asked for before its JSON. In the second pass the
        // read is left out, so the JSON comparison below is the first request.
        if (tableFirst) {
            EXPECT_EQ(text(three, "en", "deep"), QStringLiteral("flat"));
        }
        EXPECT_EQ(canonical_json::compactJsonEncode(three.localizations()),
                  canonical_json::compactJsonEncode(expected));
        EXPECT_EQ(text(three, "en", "a"), QStringLiteral("one"));
        EXPECT_EQ(text(three, "de", "a"), QStringLiteral("eins"));
        EXPECT_EQ(text(three, "en", "gone"), QStringLiteral("(none)"));
        // Overwritten keys stay where they first stood, "gone" and "deep" among them, and keys
        // that later bundles add follow at the end: "new" from the second, "z" from the third.
        EXPECT_EQ(three.localizationTree()->value("en")->value("ui")->keys(),
                  (QList<QString>{"a", "n", "list", "gone", "deep", "new", "z"}));
        // The catalog merged onto keeps its own.
        EXPECT_EQ(two.localizations()["en"]["ui"]["deep"], json(R"({"k": {"l": "m"}})"));
        EXPECT_EQ(text(two, "en", "new"), QStringLiteral("two"));
    }
}

TEST(ContentCatalog, MergingLargeTranslationSectionsKeepsOrderAndValues) {
    Json first = bundle(Json::object());
    Json second = bundle(Json::object());
    first["localizations"] = {
        {"tr", Json::object()}, {"en", Json::object()}, {"de", Json::object()}};
    // Both bundles start with the same three languages in the same order, so the merge differs
    // only below en.drugs.
    second["localizations"] = first["localizations"];
    // The first bundle has d0 to d299. The second repeats the 150 even ones with another field and
    // adds n0 to n299, so the merge gives 300 + 300 = 600 keys, not 750.
    for (int i = 0; i < 300; ++i) {
        first["localizations"]["en"]["drugs"]["d" + std::to_string(i)] = {{"a", i}};
        if (i % 2 == 0) {
            second["localizations"]["en"]["drugs"]["d" + std::to_string(i)] = {{"b", i}};
        }
        second["localizations"]["en"]["drugs"]["n" + std::to_string(i)] = i;
    }
    const ContentCatalog merged =
        ContentCatalog::bundled().mergeBundle(parse(first)).mergeBundle(parse(second));
    const Json& drugs = merged.localizations()["en"]["drugs"];
    ASSERT_EQ(drugs.size(), 600u);
    std::vector<std::string> keys;
    for (const auto& [key, value] : drugs.items()) {
        keys.push_back(key);
    }
    // The 300 keys of the first bundle come before the new ones, and the even ones that were
    // merged again have not moved: d299 is at 299 and n0 follows at 300.
    EXPECT_EQ(keys.at(0), "d0");
    EXPECT_EQ(keys.at(299), "d299");
    EXPECT_EQ(keys.at(300), "n0");
    // d0 is in both bundles and holds both fields; d1 is odd, so the second bundle never touched
    // it.
    EXPECT_EQ(drugs["d0"], json(R"({"a": 0, "b": 0})"));
    EXPECT_EQ(drugs["d1"], json(R"({"a": 1})"));
    EXPECT_EQ(drugs["n299"], 299);
}

TEST(ContentCatalog, EmptyBundleLeavesTheContentAsItWas) {
    const ContentCatalog base = ContentCatalog::bundled().mergeBundle(
        parse(bundle(Json{{"drugs", {drug("a")}}, {"flowcharts", {flowchart("f")}}})));
    // This bundle has its two version fields and no items, translations or deletions. A missing
    // section has to mean "nothing to change"; read as an empty list that replaces the old one, it
    // would wipe the catalog.
    const ContentCatalog same =
        base.mergeBundle(parse(json(R"({"schemaVersion": 1, "contentVersion": "v2"})")));
    EXPECT_EQ(same.calculators(), base.calculators());
    EXPECT_EQ(same.idsForType(QStringLiteral("drug")), base.idsForType(QStringLiteral("drug")));
    EXPECT_EQ(same.drugs().at(0).toJson(), base.drugs().at(0).toJson());
    EXPECT_EQ(same.flowcharts().at(0).toJson(), base.flowcharts().at(0).toJson());
    EXPECT_EQ(same.localizations(), base.localizations());
    EXPECT_EQ(same.remoteIds(), base.remoteIds());
}

TEST(ContentCatalog, IdsForTypeOfUnknownWordsIsEmpty) {
    const ContentCatalog catalog = ContentCatalog::bundled().mergeBundle(
        parse(bundle(Json{{"drugs", {drug("a")}}, {"checklists", {checklist("c")}}})));
    EXPECT_EQ(catalog.idsForType(QStringLiteral("checklist")), QStringList{"c"});
    // The type word must match exactly. "drugs" names the section in a bundle but is not a type
    // word, and a capital letter is enough to miss.
    EXPECT_EQ(catalog.idsForType(QStringLiteral("drugs")), noIds);
    EXPECT_EQ(catalog.idsForType(QStringLiteral("Drug")), noIds);
    EXPECT_EQ(catalog.idsForType(QString()), noIds);
}

TEST(ContentCatalog, ListsAndMapsRefuseChanges) {
    using Catalog = ContentCatalog;
    // These checks run in the compiler, and declval never creates a catalog. Since what the
    // accessors hand out is const, a line such as catalog.drugs().clear() does not compile.
    static_assert(
        std::is_const_v<std::remove_reference_t<decltype(std::declval<Catalog>().drugs())>>);
    static_assert(std::is_const_v<
                  std::remove_reference_t<decltype(std::declval<Catalog>().localizations())>>);
    static_assert(
        std::is_const_v<std::remove_reference_t<decltype(std::declval<Catalog>().remoteIds())>>);
    static_assert(std::is_const_v<
                  std::remove_reference_t<decltype(std::declval<AssistantWizard>().nodes())>>);
    // A copy taken from a catalog is the caller's own; the catalog keeps its list.
    const ContentCatalog catalog =
        ContentCatalog::bundled().mergeBundle(parse(bundle(Json{{"drugs", {drug("a")}}})));
    // QList copies share their data until one of them is written to. clear() therefore has to part
    // the copy from the catalog's list, which still counts one drug below.
    QList<Drug> copy = catalog.drugs();
    copy.clear();
    EXPECT_EQ(catalog.drugs().size(), 1);
}

// Every text leaf below two tables, by its path: the two trees read the same texts.
void expectSameTexts(const TextNodePtr& got, const TextNodePtr& want, const std::string& path) {
    // A failed ASSERT leaves only this call, so a mismatch ends the branch below this path while
    // the caller goes on with the sibling keys. The kinds have to agree before text() or keys() is
    // compared.
    ASSERT_EQ(got->kind(), want->kind()) << path;
    if (want->isText()) {
        EXPECT_EQ(got->text(), want->text()) << path;
        return;
    }
    // Compares the order of the keys as well. Once the lists are equal, each key looked up below
    // exists in both tables.
    ASSERT_EQ(got->keys(), want->keys()) << path;
    for (const QString& key : want->keys()) {
        expectSameTexts(got->value(key), want->value(key), path + "/" + key.toStdString());
    }
}

// A translation that repeats a drug's own text is kept as that text, not as a second copy; one
// that differs in the least (a dotted capital written with a combining dot, a sharp s written
// out, a letter more) is kept as delivered. Every lookup reads the delivered texts.
TEST(ContentCatalog, TranslationsThatRepeatADrugsTextAreTheDrugsText) {
    Json d1 = drug("d1");
    d1["indications"] = "İnsülin direnci, ılık su; Straße";
    d1["dosing"] = "Günde iki kez İ";
    d1["monitoring"] = "Böbrek işlevi";
    d1["mechanism"] = "Größe";
    Json d2 = drug("d2");
    d2["sideEffects"] = "Baş ağrısı";
    Json b = bundle(Json{{"drugs", {d1, d2}}});
    // Do not write through `tr` once the en and de entries below are set: adding a key to an
    // object that keeps insertion order may move its values and leave this reference dangling.
    Json& tr = b["localizations"]["tr"]["drugs"];
    tr["d1"]["indications"] = "İnsülin direnci, ılık su; Straße"; // the same
    tr["d1"]["dosing"] = "Günde iki kez I\u0307";                 // a combining dot
    tr["d1"]["monitoring"] = "Böbrek işlevi ";                    // a blank more
    tr["d1"]["mechanism"] = "Grösse";                             // ß written out
    tr["d2"]["sideEffects"] = "Baş ağrısı";                       // the same
    b["localizations"]["en"]["drugs"]["d1"]["indications"] = "İnsülin direnci, ılık su; Straße";
    b["localizations"]["de"]["drugs"]["d9"] = {{"dosing", "Günde iki kez İ"}}; // no such drug
    const Json delivered = b["localizations"];
    // The table built on the calling thread, and its layers converted side by side on other
    // threads (as a cached start builds it): both share the drugs' texts.
    for (const bool sideBySide : {false, true}) {
        SCOPED_TRACE(sideBySide ? "side by side" : "one thread");
        // Made anew in each pass. A catalog keeps the table it has built, so reusing one would
        // leave the second pass with nothing to build.
        const ContentCatalog catalog = ContentCatalog::bundled().mergeBundle(parse(b));
        const TextNodePtr tree =
            sideBySide ? catalog.localizationTree(backwardsOnThreads) : catalog.localizationTree();
        expectSameTexts(tree, text_tree_json::fromJson(delivered), "");
        EXPECT_EQ(canonical_json::compactJsonEncode(catalog.localizations()),
                  canonical_json::compactJsonEncode(delivered));

        const auto textAt = [&tree](const char* lang, const char* id, const char* field) {
            return tree->value(lang)->value("drugs")->value(id)->value(field)->text();
        };
        // Equal characters alone would also hold for a second copy. The same data address shows
        // that both strings share one buffer, which is the point of the test.
        const auto same = [](const QString& text, const QString& own) {
            return text == own && text.constData() == own.constData();
        };
        const Drug& first = catalog.drugs().at(0);
        const Drug& second = catalog.drugs().at(1);
        EXPECT_TRUE(same(textAt("tr", "d1", "indications"), first.indications()));
        EXPECT_TRUE(same(textAt("en", "d1", "indications"), first.indications()));
        EXPECT_TRUE(same(textAt("tr", "d2", "sideEffects"), second.sideEffects()));
        // This would be false for an equal text in a buffer of its own too, so the next line
        // checks that the delivered spelling was kept.
        EXPECT_FALSE(same(textAt("tr", "d1", "dosing"), first.dosing()));
        EXPECT_EQ(textAt("tr", "d1", "dosing"), QStringLiteral("Günde iki kez I\u0307"));
        EXPECT_EQ(textAt("tr", "d1", "monitoring"), QStringLiteral("Böbrek işlevi "));
        EXPECT_EQ(textAt("tr", "d1", "mechanism"), QStringLiteral("Grösse"));
        // The text equals the dosing of d1, but d9 has no drug behind it. It must still read as
        // delivered.
        EXPECT_EQ(textAt("de", "d9", "dosing"), QStringLiteral("Günde iki kez İ"));
    }
}

// Three bundles of drugs translated in three languages: 20 drugs, 540 texts in all; the later
// bundles also give drug d0 a dosing text of their own.
QList<ContentBundle> translatedDrugBundles() {
    QList<ContentBundle> bundles;
    // Bundle b holds the drugs from firsts[b] up to, but not including, firsts[b + 1]: d0 to d9,
    // d10 to d14 and d15 to d19. With 20 drugs in three languages, 540 texts make 9 for each drug
    // and language.
    const int firsts[] = {0, 10, 15, 20};
    for (int b = 0; b < 3; ++b) {
        Json drugs = Json::array();
        for (int i = firsts[b]; i < firsts[b + 1]; ++i) {
            drugs.push_back(drug("d" + std::to_string(i)));
        }
        Json map = bundle(Json{{"drugs", drugs}}, "v" + std::to_string(b));
        // d0 belongs to the first bundle, so these texts replace one that is already there. The
        // total stays at 540, and the dosing that remains is "from bundle 2".
        if (b > 0) {
            map["localizations"]["en"]["drugs"]["d0"]["dosing"] =
                "from bundle " + std::to_string(b);
        }
        bundles.append(parse(map));
    }
    return bundles;
}

// A table build that fails part way (no memory for the next layer's table) leaves the catalog as
// it was: the next call builds the whole table, the JSON form reads the same, and a catalog
// merged onto it meanwhile carries every translation, exactly as for a catalog whose build never
// failed.
TEST(ContentCatalog, ATableBuildThatFailsLeavesTheTranslationsAsTheyWere) {
    const QList<ContentBundle> bundles = translatedDrugBundles();
    // Adds one drug, d20, and with it 3 x 9 = 27 texts. The mechanism of d0 only replaces an
    // existing text, so it adds nothing to the count.
    const Json later = [] {
        Json map = bundle(Json{{"drugs", {drug("d20")}}}, "v3");
        map["localizations"]["en"]["drugs"]["d0"]["mechanism"] = "from bundle 3";
        return map;
    }();
    struct Row {
        const char* name;
        bool baseBuilt;    // the first bundle's table was built before the others were merged
        std::size_t fails; // the layer whose table has no memory
    };
    // Without a built table all three bundles are still to be converted, as layers 0 to 2. If the
    // first one's table exists, only the two later bundles are left, so the last layer is 1.
    const Row rows[] = {
        {"at the first layer", false, 0},
        {"at the last layer", false, 2},
        {"over a built table, at its first layer", true, 0},
        {"over a built table, at its second layer", true, 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Each call merges from the start, so `failed` and `sound` have equal content but share no
        // table. Otherwise a table built for one could hide the failure in the other.
        const auto build = [&bundles, &row] {
            ContentCatalog first = ContentCatalog::bundled().mergeBundle(bundles.at(0));
            if (row.baseBuilt) {
                (void)first.localizationTree();
            }
            return first.mergeBundles(bundles.mid(1));
        };
        const ContentCatalog failed = build();
        const ContentCatalog sound = build();
        std::size_t ran = 0;
        // Runs the layers one after another on the calling thread and throws in place of the
        // chosen one. The order is fixed, so it is known which layers were finished before the
        // failure.
        const ParallelRunner outOfMemory =
            [&row, &ran](std::size_t count, const std::function<void(std::size_t)>& work) {
                for (std::size_t i = 0; i < count; ++i) {
                    if (i == row.fails) {
                        throw std::bad_alloc();
                    }
                    work(i);
                    ++ran;
                }
            };
        EXPECT_THROW((void)failed.localizationTree(outOfMemory), std::bad_alloc);
        // Just the layers before the failing one were converted: for "at the last layer", 0 and 1
        // ran and 2 threw. It also shows that the build went through this runner.
        EXPECT_EQ(ran, row.fails);
        // Merged onto the failed catalog before its table is built again.
        const ContentCatalog next = failed.mergeBundle(parse(later));

        // Asked for without a runner this time. The full count of 540 shows that no layer was lost
        // or added twice by the broken attempt.
        const TextNodePtr table = failed.localizationTree();
        EXPECT_EQ(table->leafCount(), 540);
        EXPECT_EQ(text_tree_json::toJson(table), text_tree_json::toJson(sound.localizationTree()));
        EXPECT_EQ(table->value("en")->value("drugs")->value("d0")->value("dosing")->text(),
                  QStringLiteral("from bundle 2"));
        EXPECT_EQ(canonical_json::compactJsonEncode(failed.localizations()),
                  canonical_json::compactJsonEncode(sound.localizations()));
        // 540 texts from the three bundles and 27 from d20. A smaller number would mean that the
        // merge took over a half-built state.
        EXPECT_EQ(next.localizationTree()->leafCount(), 567);
        EXPECT_EQ(text_tree_json::toJson(next.localizationTree()),
                  text_tree_json::toJson(sound.mergeBundle(parse(later)).localizationTree()));
    }
}

} // namespace core_content_catalog_test
