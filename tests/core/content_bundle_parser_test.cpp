/*
 * Checks the parser that turns a JSON content bundle into typed items, translations and deletions,
 * and the exact message it gives for each kind of broken bundle. Most failure tests start from a
 * valid bundle holding one item of each main kind, damage it in place and compare the message.
 * parseFailure() runs each such bundle through both ways of parsing, whole and in two steps, so
 * the two are held to the same errors throughout. The remaining tests look at parsed values:
 * defaults, trimming, link markup, colours, duplicates and the handover of the translation tree.
 * The item builders come from the content test support header.
 */
#include "content_test_support.h"

#include "core/data/all_calculators.h"
#include "core/services/content_bundle_parser.h"
#include "core/services/content_link_validator.h"

#include <gtest/gtest.h>

#include <QTimeZone>

#include <functional>

namespace core_content_bundle_parser_test {

using namespace content_test;

namespace {

// The short ids matter: the error rows spell them out in paths such as
// "localizations.tr.drugs.d1". Calculators are left out, so rows that need that section add it
// themselves.
Json fullItems() {
    return Json{{"drugs", Json::array({drug("d1")})},
                {"flowcharts", Json::array({flowchart("f1")})},
                {"checklists", Json::array({checklist("c1")})},
                {"wizards", Json::array({wizard("w1")})},
                {"marketProducts", Json::array({marketProduct("mp_x")})}};
}

// Catches only the parser's own exception. A reader or link error passes through and fails the
// calling test, so it cannot be taken for a format message.
QString failureOf(const std::function<void()>& parse) {
    try {
        parse();
    } catch (const ContentBundleParseException& error) {
        return error.message();
    }
    return QString();
}

// The message of the parse failure, or "" when the bundle parses; the parse in two steps
// (parseMapLeavingTranslations, then withTranslations) must fail alike.
QString parseFailure(const Json& map) {
    // false turns the link check off, so that only faults of format are reported.
    const QString whole = failureOf([&map] { ContentBundleParser::parseMap(map, false); });
    // The second step takes the translations out of the map it is given, so it gets a copy and the
    // caller's map stays whole.
    const QString inSteps = failureOf([&map] {
        ContentBundleParser::withTranslations(ContentBundleParser::parseMapLeavingTranslations(map),
                                              Json(map));
    });
    // Compared here so that every row of the error tables covers both ways. For rows with two
    // faults this also means that both ways must pick the same one.
    EXPECT_EQ(inSteps.toStdString(), whole.toStdString()) << "the parse in two steps";
    return whole;
}

// What a bundle holds, as text.
std::string contentOf(const ContentBundle& bundle) {
    // Flattens the bundle into one JSON text, so that two bundles can be compared in a single
    // expectation. A section without items gets no key, because push_back is what creates its
    // list.
    Json all = Json::object();
    all["contentVersion"] = bundle.contentVersion().toStdString();
    all["generatedAt"] =
        bundle.generatedAt() ? bundle.generatedAt()->toString(Qt::ISODateWithMs).toStdString() : "";
    const ContentBundleItems& items = bundle.items();
    // Calculators go in as a count only; the other kinds are written out in full.
    all["calculators"] = items.calculators().size();
    for (const Drug& d : items.drugs()) {
        all["drugs"].push_back(d.toJson());
    }
    for (const ClinicalFlowchart& f : items.flowcharts()) {
        all["flowcharts"].push_back(f.toJson());
    }
    for (const AssistantChecklist& c : items.checklists()) {
        all["checklists"].push_back(c.toJson());
    }
    for (const AssistantWizard& w : items.wizards()) {
        all["wizards"].push_back(w.toJson());
    }
    for (const MarketProduct& m : items.marketProducts()) {
        all["marketProducts"].push_back(m.toJson());
    }
    for (const ContentDeletion& deletion : bundle.deletedIds()) {
        all["deletedIds"].push_back((deletion.type() + u':' + deletion.id()).toStdString());
    }
    all["localizations"] = bundle.localizations();
    return all.dump();
}

// One broken bundle: mutate damages a valid bundle in place, and message is the exact text
// expected from the parser.
struct ErrorRow {
    const char* name;
    std::function<void(Json&)> mutate;
    std::string message;
};

// This and the helpers below return references into the bundle, so a row can change it in place.
// On a tree that may be changed, operator[] adds whatever is missing, so they suit only bundles
// that already hold the item.
Json& drug0(Json& b) {
    return b["items"]["drugs"][0];
}
Json& checklist0(Json& b) {
    return b["items"]["checklists"][0];
}
Json& wizard0(Json& b) {
    return b["items"]["wizards"][0];
}
// The node with the id n1. Its first option leads to another node and its second ends in a
// conclusion, which is why rows use index 0 for nextNodeId and 1 for conclusion.
Json& node0(Json& b) {
    return b["items"]["wizards"][0]["nodes"][0];
}
Json& product0(Json& b) {
    return b["items"]["marketProducts"][0];
}
Json& tr(Json& b) {
    return b["localizations"]["tr"];
}

} // namespace

// The control for the error tables: the undamaged bundle parses both ways, so a failure there
// comes from the row's own change.
TEST(ContentBundleParser, FullBundleParses) {
    EXPECT_EQ(parseFailure(bundle(fullItems())), QString());
}

TEST(ContentBundleParser, EveryFaultHasItsExactMessage) {
    // Paths name a list element by [] and not by its position, so "items.drugs[].dosing" reads the
    // same whichever drug is wrong. Checklist items and wizard nodes appear by id, as in
    // "items.i1.hints", once that id has been read. The version must be a JSON integer: 1.0 counts
    // as missing, while 2 is read and then refused as unsupported.
    const ErrorRow rows[] = {
        {"empty object", [](Json& b) { b = Json::object(); }, "Missing integer \"schemaVersion\"."},
        {"schema 1.0", [](Json& b) { b["schemaVersion"] = 1.0; },
         "Missing integer \"schemaVersion\"."},
        {"schema text", [](Json& b) { b["schemaVersion"] = "1"; },
         "Missing integer \"schemaVersion\"."},
        {"schema 2", [](Json& b) { b["schemaVersion"] = 2; }, "Unsupported schemaVersion 2."},
        {"schema -3", [](Json& b) { b["schemaVersion"] = -3; }, "Unsupported schemaVersion -3."},
        {"items list", [](Json& b) { b["items"] = Json::array(); }, "Expected object \"items\"."},
        {"unknown section", [](Json& b) { b["items"]["calculator"] = Json::array(); },
         "Unsupported content item section \"calculator\"."},
        {"section object", [](Json& b) { b["items"]["drugs"] = Json::object(); },
         "Expected list \"items.drugs\"."},
        {"null element", [](Json& b) { b["items"]["drugs"][0] = nullptr; },
         "Missing object \"items.drugs[]\"."},
        {"number element", [](Json& b) { b["items"]["flowcharts"][0] = 5; },
         "Expected object \"items.flowcharts[]\"."},
        {"unknown calculator",
         [](Json& b) { b["items"]["calculators"] = json(R"([{"id": "no_such_calc"}])"); },
         "Remote calculator override references unknown calculator \"no_such_calc\"."},
        {"calculator without id", [](Json& b) { b["items"]["calculators"] = json("[{}]"); },
         "Missing string \"items.calculators[].id\"."},
        {"drug without generic name", [](Json& b) { drug0(b).erase("genericName"); },
         "Missing string \"items.drugs[].genericName\"."},
        {"drug with blank dosing", [](Json& b) { drug0(b)["dosing"] = " \t\n"; },
         "Missing string \"items.drugs[].dosing\"."},
        {"drug with numeric category", [](Json& b) { drug0(b)["category"] = 3; },
         "Missing string \"items.drugs[].category\"."},
        {"drug id upper case", [](Json& b) { drug0(b)["id"] = "Aspirin"; },
         "Invalid id \"Aspirin\" at \"items.drugs[].id\"."},
        {"drug id with final line break", [](Json& b) { drug0(b)["id"] = "asa\n"; },
         "Invalid id \"asa\n\" at \"items.drugs[].id\"."},
        {"drug spot note number", [](Json& b) { drug0(b)["spotNote"] = 5; },
         "Expected string value."},
        {"drug brand names with number", [](Json& b) { drug0(b)["brandNames"] = json("[1]"); },
         "Expected string list \"items.drugs[].brandNames\"."},
        {"drug aliases object", [](Json& b) { drug0(b)["searchAliases"] = Json::object(); },
         "Expected string list \"items.drugs[].searchAliases\"."},
        {"drug http address", [](Json& b) { drug0(b)["referenceUrl"] = "http://example.org"; },
         "Invalid URL at \"items.drugs[].referenceUrl\": must be an https:// URL."},
        {"drug address without anything after the scheme",
         [](Json& b) { drug0(b)["referenceUrl"] = "https:"; },
         "Invalid URL at \"items.drugs[].referenceUrl\": must be an https:// URL."},
        {"drug address without host", [](Json& b) { drug0(b)["referenceUrl"] = "https://"; },
         "Invalid URL at \"items.drugs[].referenceUrl\": must be an https:// URL."},
        {"drug address with a path but no host",
         [](Json& b) { drug0(b)["referenceUrl"] = "https:///guidelines"; },
         "Invalid URL at \"items.drugs[].referenceUrl\": must be an https:// URL."},
        {"drug id longer than a file name may be",
         [](Json& b) { drug0(b)["id"] = std::string(129, 'a'); },
         "Invalid id \"" + std::string(129, 'a') + "\" at \"items.drugs[].id\"."},
        {"drug without address", [](Json& b) { drug0(b).erase("referenceUrl"); },
         "Missing string \"items.drugs[].referenceUrl\"."},
        {"flowchart without key pearls",
         [](Json& b) { b["items"]["flowcharts"][0].erase("keyPearls"); },
         "Missing string \"items.flowcharts[].keyPearls\"."},
        {"checklist without items", [](Json& b) { checklist0(b).erase("items"); },
         "Expected list or object \"items.checklists[].items\"."},
        {"checklist items text", [](Json& b) { checklist0(b)["items"] = "x"; },
         "Expected list or object \"items.checklists[].items\"."},
        {"checklist null item", [](Json& b) { checklist0(b)["items"] = json("[null]"); },
         "Missing object \"items.checklists[].items[]\"."},
        {"checklist number item", [](Json& b) { checklist0(b)["items"] = json("[3]"); },
         "Expected object \"items.checklists[].items[]\"."},
        {"checklist keyed number", [](Json& b) { checklist0(b)["items"] = json(R"({"x": 3})"); },
         "Expected object \"items.checklists[].items.x\"."},
        {"checklist keyed null", [](Json& b) { checklist0(b)["items"] = json(R"({"x": null})"); },
         "Missing object \"items.checklists[].items.x\"."},
        {"checklist item without id", [](Json& b) { checklist0(b)["items"][0].erase("id"); },
         "Invalid checklist item id \"null\"."},
        {"checklist item bad id", [](Json& b) { checklist0(b)["items"][0]["id"] = "I 1"; },
         "Invalid checklist item id \"I 1\"."},
        {"checklist item id too long",
         [](Json& b) { checklist0(b)["items"][0]["id"] = std::string(129, 'i'); },
         "Invalid checklist item id \"" + std::string(129, 'i') + "\"."},
        {"checklist item without default",
         [](Json& b) { checklist0(b)["items"][0].erase("defaultText"); },
         "Missing string \"items.checklists[].items.i1.defaultText\"."},
        {"checklist item hints number", [](Json& b) { checklist0(b)["items"][0]["hints"] = 4; },
         "Expected string list \"items.checklists[].items.i1.hints\"."},
        {"wizard without nodes", [](Json& b) { wizard0(b).erase("nodes"); },
         "Expected list or object \"items.wizards[].nodes\"."},
        {"wizard node bad id", [](Json& b) { node0(b)["id"] = "N!"; },
         "Invalid wizard node id \"N!\"."},
        {"wizard node id too long", [](Json& b) { node0(b)["id"] = std::string(129, 'n'); },
         "Invalid wizard node id \"" + std::string(129, 'n') + "\"."},
        {"wizard node without id", [](Json& b) { node0(b).erase("id"); },
         "Invalid wizard node id \"null\"."},
        {"wizard node without question", [](Json& b) { node0(b).erase("question"); },
         "Missing string \"items.wizards[].nodes.n1.question\"."},
        {"wizard options object", [](Json& b) { node0(b)["options"] = Json::object(); },
         "Expected list \"items.wizards[].nodes.n1.options\"."},
        {"wizard null option", [](Json& b) { node0(b)["options"][0] = nullptr; },
         "Missing object \"items.wizards[].nodes.n1.options[]\"."},
        {"wizard option without label", [](Json& b) { node0(b)["options"][0].erase("label"); },
         "Missing string \"items.wizards[].nodes.n1.options[].label\"."},
        {"wizard option conclusion number",
         [](Json& b) { node0(b)["options"][1]["conclusion"] = 1; }, "Expected string value."},
        {"wizard without start", [](Json& b) { wizard0(b).erase("startNodeId"); },
         "Missing string \"items.wizards[].startNodeId\"."},
        {"wizard start not a node", [](Json& b) { wizard0(b)["startNodeId"] = "zz"; },
         "Wizard startNodeId \"zz\" is not present in nodes."},
        {"wizard dangling next node", [](Json& b) { node0(b)["options"][0]["nextNodeId"] = "zz"; },
         "Wizard option points to missing nextNodeId \"zz\"."},
        {"wizard bad id", [](Json& b) { wizard0(b)["id"] = "W1"; },
         "Invalid id \"W1\" at \"items.wizards[].id\"."},
        {"market lower-case ATC", [](Json& b) { product0(b)["atcCode"] = " j01 "; },
         "Invalid ATC code \"j01\" at \"items.marketProducts[].atcCode\"."},
        {"market ATC number", [](Json& b) { product0(b)["atcCode"] = 7; },
         "Expected string value."},
        {"market 7-digit barcode", [](Json& b) { product0(b)["barcode"] = "1234567"; },
         "Invalid barcode \"1234567\" at \"items.marketProducts[].barcode\"."},
        {"market bad linked drug", [](Json& b) { product0(b)["linkedDrugId"] = "Bad Id"; },
         "Invalid id \"Bad Id\" at \"items.marketProducts[].linkedDrugId\"."},
        {"market id without prefix", [](Json& b) { product0(b)["id"] = "abc"; },
         "Market product id \"abc\" must start with \"mp_\" \u2014 the source slug is read back "
         "out of it."},
        {"market id that is only the prefix", [](Json& b) { product0(b)["id"] = "mp_"; },
         "Market product id \"mp_\" has no source slug after \"mp_\"."},
        {"market id too long", [](Json& b) { product0(b)["id"] = "mp_" + std::string(126, 'x'); },
         "Invalid id \"mp_" + std::string(126, 'x') + "\" at \"items.marketProducts[].id\"."},
        {"market linked drug too long",
         [](Json& b) { product0(b)["linkedDrugId"] = std::string(129, 'd'); },
         "Invalid id \"" + std::string(129, 'd') +
             "\" at \"items.marketProducts[].linkedDrugId\"."},
        {"market bad slug", [](Json& b) { product0(b)["sourceSlug"] = "a b"; },
         "Invalid slug \"a b\" at \"items.marketProducts[].sourceSlug\"."},
        {"market without brand", [](Json& b) { product0(b).erase("brandName"); },
         "Missing string \"items.marketProducts[].brandName\"."},
        {"localizations list", [](Json& b) { b["localizations"] = Json::array(); },
         "Expected object \"localizations\"."},
        {"locale missing", [](Json& b) { b["localizations"].erase("de"); },
         "Missing required locale \"de\"."},
        {"locale list", [](Json& b) { b["localizations"]["en"] = Json::array(); },
         "Expected object \"localizations.en\"."},
        {"section missing", [](Json& b) { tr(b).erase("drugs"); },
         "Missing localization section \"drugs\"."},
        {"section list", [](Json& b) { tr(b)["flowcharts"] = Json::array(); },
         "Expected object \"localizations.flowcharts\"."},
        {"entry missing", [](Json& b) { tr(b)["drugs"].erase("d1"); },
         "Missing localized entry \"localizations.tr.drugs.d1\"."},
        {"entry text", [](Json& b) { tr(b)["drugs"]["d1"] = "x"; },
         "Expected object \"localizations.tr.drugs.d1\"."},
        {"entry field blank",
         [](Json& b) { b["localizations"]["en"]["drugs"]["d1"]["dosing"] = " "; },
         "Missing localized string \"localizations.en.drugs.d1.dosing\"."},
        {"entry field number", [](Json& b) { tr(b)["flowcharts"]["f1"]["keyPearls"] = 1; },
         "Missing localized string \"localizations.tr.flowcharts.f1.keyPearls\"."},
        {"checklist translation items missing",
         [](Json& b) { tr(b)["assistants"]["c1"].erase("items"); },
         "Missing localized checklist items for c1."},
        {"checklist translation items list",
         [](Json& b) { tr(b)["assistants"]["c1"]["items"] = Json::array(); },
         "Expected object \"localizations.tr.assistants.c1.items\"."},
        {"checklist translated item missing",
         [](Json& b) { tr(b)["assistants"]["c1"]["items"].erase("i1"); },
         "Missing localized entry \"localizations.tr.assistants.c1.items.i1\"."},
        {"checklist translated item field",
         [](Json& b) { tr(b)["assistants"]["c1"]["items"]["i1"].erase("pathologicalText"); },
         "Missing localized string "
         "\"localizations.tr.assistants.c1.items.i1.pathologicalText\"."},
        {"wizard translation nodes missing",
         [](Json& b) { tr(b)["assistants"]["w1"].erase("nodes"); },
         "Missing localized wizard nodes for w1."},
        {"wizard translation nodes list",
         [](Json& b) { tr(b)["assistants"]["w1"]["nodes"] = Json::array(); },
         "Expected object \"localizations.tr.assistants.w1.nodes\"."},
        {"wizard node info untranslated",
         [](Json& b) {
             // Once the node has an info text, it needs a translation in each language. The
             // translations are therefore rebuilt from the changed items before the English one is
             // taken out; without that, Turkish, which is checked first, would be reported
             // instead.
             node0(b)["info"] = "Look closely";
             b["localizations"] = localizationsFor(b["items"]);
             b["localizations"]["en"]["assistants"]["w1"]["nodes"]["n1"].erase("info");
         },
         "Missing localized string \"localizations.en.assistants.w1.nodes.n1.info\"."},
        {"wizard options missing",
         [](Json& b) { tr(b)["assistants"]["w1"]["nodes"]["n2"].erase("options"); },
         "Missing localized wizard options for w1.n2."},
        {"wizard options list",
         [](Json& b) { tr(b)["assistants"]["w1"]["nodes"]["n1"]["options"] = Json::array(); },
         "Expected object \"localizations.tr.assistants.w1.nodes.n1.options\"."},
        {"wizard option conclusion untranslated",
         [](Json& b) {
             // Translated options are an object keyed by position written as text, so "1" belongs
             // to the second option.
             b["localizations"]["de"]["assistants"]["w1"]["nodes"]["n1"]["options"]["1"].erase(
                 "conclusion");
         },
         "Missing localized string "
         "\"localizations.de.assistants.w1.nodes.n1.options.1.conclusion\"."},
        {"content version missing", [](Json& b) { b.erase("contentVersion"); },
         "Missing string \"contentVersion\"."},
        {"generated number", [](Json& b) { b["generatedAt"] = 5; },
         "Expected ISO date \"generatedAt\"."},
        {"generated blank", [](Json& b) { b["generatedAt"] = "  "; },
         "Expected ISO date \"generatedAt\"."},
        {"generated word", [](Json& b) { b["generatedAt"] = "yesterday"; },
         "Invalid ISO date \"generatedAt\"."},
        {"generated month 13", [](Json& b) { b["generatedAt"] = "2024-13-01"; },
         "Invalid ISO date \"generatedAt\"."},
        {"min app version number", [](Json& b) { b["minAppVersion"] = 3; },
         "Expected string value."},
        {"deletions object", [](Json& b) { b["deletedIds"] = Json::object(); },
         "Expected list \"deletedIds\"."},
        {"deletion without colon", [](Json& b) { b["deletedIds"] = json(R"(["drug-d1"])"); },
         "Expected object \"deletedIds[]\"."},
        {"deletion with two colons", [](Json& b) { b["deletedIds"] = json(R"(["a:b:c"])"); },
         "Expected object \"deletedIds[]\"."},
        {"deletion null", [](Json& b) { b["deletedIds"] = json("[null]"); },
         "Missing object \"deletedIds[]\"."},
        {"deletion without type", [](Json& b) { b["deletedIds"] = json(R"([{"id": "x"}])"); },
         "Missing string \"deletedIds[].type\"."},
        {"deletion bad id",
         [](Json& b) { b["deletedIds"] = json(R"([{"type": "drug", "id": "X"}])"); },
         "Invalid id \"X\" at \"deletedIds[].id\"."},
        {"checksum number", [](Json& b) { b["checksum"] = 5; }, "Expected string value."},
    };
    for (const auto& row : rows) {
        // Each row gets a new bundle, because mutate changes it in place and one row's damage
        // would otherwise show up in the next.
        Json b = bundle(fullItems());
        row.mutate(b);
        // The row's name goes into the message, as the texts alone may fit several rows: many
        // expect "Expected string value.".
        EXPECT_EQ(parseFailure(b), QString::fromStdString(row.message)) << row.name;
    }
}

TEST(ContentBundleParser, TheParseOrderDecidesWhichFaultIsReported) {
    // Each row breaks two things at once and expects the one the parser meets first. Reordering
    // the parser's steps changes what is reported and fails here, even if each check still works
    // by itself.
    const ErrorRow rows[] = {
        {"schema before sections",
         [](Json& b) {
             // A version that is not supported ends the parse before the sections are looked at,
             // since their names may only be judged by a known schema.
             b["schemaVersion"] = 3;
             b["items"]["bogus"] = 1;
         },
         "Unsupported schemaVersion 3."},
        {"section names before any item",
         [](Json& b) {
             // Section names are checked as a whole up front, so the unknown one wins although a
             // drug is wrong too.
             drug0(b)["id"] = "BAD";
             b["items"]["bogus"] = 1;
         },
         "Unsupported content item section \"bogus\"."},
        {"calculators before drugs",
         [](Json& b) {
             drug0(b)["id"] = "BAD";
             b["items"]["calculators"] = json(R"([{"id": "no_such_calc"}])");
         },
         "Remote calculator override references unknown calculator \"no_such_calc\"."},
        {"drug fields in reading order",
         [](Json& b) {
             // mechanism is missing and subcategory blank. The blank one is reported, so
             // subcategory is read first.
             drug0(b).erase("mechanism");
             drug0(b)["subcategory"] = "";
         },
         "Missing string \"items.drugs[].subcategory\"."},
        {"market checks in their order",
         [](Json& b) {
             // The barcode check comes before the one for the mp_ prefix, so the id's missing
             // prefix goes unreported here.
             product0(b)["id"] = "abc";
             product0(b)["barcode"] = "12";
         },
         "Invalid barcode \"12\" at \"items.marketProducts[].barcode\"."},
        {"wizard nodes before its id",
         [](Json& b) {
             // The wizard's own id is looked at last, after its nodes and its start node.
             wizard0(b)["id"] = "BAD";
             wizard0(b)["startNodeId"] = "zz";
         },
         "Wizard startNodeId \"zz\" is not present in nodes."},
        {"items before translations",
         [](Json& b) {
             // The items need translations and there are none, yet the ATC code is reported, as
             // the items are finished first.
             b.erase("localizations");
             product0(b)["atcCode"] = "bad";
         },
         "Invalid ATC code \"bad\" at \"items.marketProducts[].atcCode\"."},
        {"locales in the order tr, en, de",
         [](Json& b) {
             // tr is intact and passes; en comes next and is reported, so the missing de is not
             // reached.
             b["localizations"].erase("de");
             b["localizations"].erase("en");
         },
         "Missing required locale \"en\"."},
        {"translations before the content version",
         [](Json& b) {
             // The version text stands at the top of a bundle but is read only after the
             // translations.
             b.erase("contentVersion");
             b["localizations"].erase("tr");
         },
         "Missing required locale \"tr\"."},
        {"content version before the generation time",
         [](Json& b) {
             b.erase("contentVersion");
             b["generatedAt"] = 1;
         },
         "Missing string \"contentVersion\"."},
        {"deletions before the checksum",
         [](Json& b) {
             // Both values are of the wrong kind. The entry 1 in the list is neither text nor
             // object and is met before the checksum.
             b["checksum"] = 1;
             b["deletedIds"] = json("[1]");
         },
         "Expected object \"deletedIds[]\"."},
    };
    for (const auto& row : rows) {
        Json b = bundle(fullItems());
        row.mutate(b);
        EXPECT_EQ(parseFailure(b), QString::fromStdString(row.message)) << row.name;
    }
}

TEST(ContentBundleParser, SmallestBundleNeedsNoTranslations) {
    const ContentBundle b =
        ContentBundleParser::parseMap(json(R"({"schemaVersion": 1, "contentVersion": " v7 "})"));
    // The version keeps its blanks. It only has to contain something other than blanks.
    EXPECT_EQ(b.contentVersion(), QStringLiteral(" v7 "));
    EXPECT_FALSE(b.generatedAt().has_value());
    EXPECT_TRUE(b.items().drugs().isEmpty());
    // Missing translations come out as an empty object and not as null, so readers have one kind
    // of value to deal with.
    EXPECT_TRUE(b.localizations().is_object());
    EXPECT_TRUE(b.localizations().empty());
    EXPECT_TRUE(b.deletedIds().isEmpty());
}

TEST(ContentBundleParser, MarketProductsNeedNoTranslationsButTranslationsNeedAllLocales) {
    Json onlyProducts = bundle(Json{{"marketProducts", Json::array({marketProduct("mp_a")})}});
    // Guards the premise: if the helper added translations here, the next line would no longer
    // show that products do without them.
    ASSERT_FALSE(onlyProducts.contains("localizations"));
    EXPECT_EQ(parseFailure(onlyProducts), QString());

    // Nothing in this bundle needs translating, but translations that are present must cover tr,
    // en and de. An empty object is enough for a language, as the next step shows by adding just
    // that for de.
    Json onlyTranslations = json(R"({"schemaVersion": 1, "contentVersion": "v",
        "localizations": {"tr": {"ui": {"x": "y"}}, "en": {}}})");
    EXPECT_EQ(parseFailure(onlyTranslations), QStringLiteral("Missing required locale \"de\"."));
    onlyTranslations["localizations"]["de"] = Json::object();
    EXPECT_EQ(parseFailure(onlyTranslations), QString());
}

TEST(ContentBundleParser, ReducesLinkMarkupOnlyInPlainFields) {
    Json d = drug("d1", "Give [paracetamol](drug:d1) now");
    // In a plain field a link shrinks to its label and the outer blanks go: this becomes "Take
    // Aspirin daily".
    d["genericName"] = "  Take [Aspirin](drug:asa) daily  ";
    // A link with an empty target is reduced in the same way, so no brackets are left for the
    // reader to see.
    d["subcategory"] = "[Empty target]() kept as label";
    const ContentBundle b = ContentBundleParser::parseMap(bundle(Json{{"drugs", {d}}}), false);
    const Drug& parsed = b.items().drugs().at(0);
    EXPECT_EQ(parsed.genericName(), QStringLiteral("Take Aspirin daily"));
    EXPECT_EQ(parsed.subcategory(), QStringLiteral("Empty target kept as label"));
    // dosing may carry links, so its markup must come through unchanged.
    EXPECT_EQ(parsed.dosing(), QStringLiteral("Give [paracetamol](drug:d1) now"));
}

TEST(ContentBundleParser, OptionalAddressesDropAnythingButHttps) {
    // An unusable address is dropped here and the item stays. For a drug the same http address
    // stops the whole parse, as the row "drug http address" expects.
    Json f = flowchart("f1");
    f["referenceUrl"] = "http://example.org";
    Json c = checklist("c1");
    // The scheme is matched without regard to case, and the address is kept as it was written.
    c["referenceUrl"] = "HTTPS://example.org/a";
    // A value that is not text is dropped as well, with no error.
    c["imageUrl"] = 42;
    Json w = wizard("w1");
    w["referenceUrl"] = "not a url at all";
    // An https address needs a host.
    Json hostless = checklist("c2");
    hostless["referenceUrl"] = "https://";
    // With a single slash, img.png is a path and not a host, so this counts as hostless too.
    hostless["imageUrl"] = "https:/img.png";
    const ContentBundle b = ContentBundleParser::parseMap(
        bundle(Json{{"flowcharts", {f}}, {"checklists", {c, hostless}}, {"wizards", {w}}}), false);
    EXPECT_FALSE(b.items().flowcharts().at(0).referenceUrl().has_value());
    EXPECT_EQ(b.items().checklists().at(0).referenceUrl(), QStringLiteral("HTTPS://example.org/a"));
    EXPECT_FALSE(b.items().checklists().at(0).imageUrl().has_value());
    EXPECT_FALSE(b.items().checklists().at(1).referenceUrl().has_value());
    EXPECT_FALSE(b.items().checklists().at(1).imageUrl().has_value());
    EXPECT_FALSE(b.items().wizards().at(0).referenceUrl().has_value());
}

TEST(ContentBundleParser, ChoosesIconsAndAccentColoursFromTheCategory) {
    // Two colours per category, since flowcharts and assistants choose theirs by different rules.
    // Checklists and wizards share the assistant colour.
    struct Row {
        const char* category;
        quint32 flowchart;
        quint32 assistant;
    };
    // The last row shows the fallbacks: "Trauma" with a capital matches nothing and gets
    // 0xFF2C7A7B as a flowchart and 0xFF38A169 as an assistant. labs, ekg and imaging have a
    // colour of their own only as assistants, the first five categories only as flowcharts.
    const Row rows[] = {
        {"cardiovascular", 0xFFE53E3E, 0xFF38A169},
        {"cardiac_arrest", 0xFFE53E3E, 0xFF38A169},
        {"respiratory", 0xFF3182CE, 0xFF38A169},
        {"infectious", 0xFF38A169, 0xFF38A169},
        {"trauma", 0xFFD69E2E, 0xFF38A169},
        {"labs", 0xFF2C7A7B, 0xFF7B1FA2},
        {"ekg", 0xFF2C7A7B, 0xFFE53E3E},
        {"imaging", 0xFF2C7A7B, 0xFF3182CE},
        {"Trauma", 0xFF2C7A7B, 0xFF38A169},
    };
    for (const auto& row : rows) {
        const Json items = {{"flowcharts", {flowchart("f1", row.category)}},
                            {"checklists", {checklist("c1", row.category)}},
                            {"wizards", {wizard("w1", row.category)}}};
        const ContentBundle b = ContentBundleParser::parseMap(bundle(items), false);
        EXPECT_EQ(b.items().flowcharts().at(0).iconColor(), row.flowchart) << row.category;
        EXPECT_EQ(b.items().checklists().at(0).iconColor(), row.assistant) << row.category;
        EXPECT_EQ(b.items().wizards().at(0).iconColor(), row.assistant) << row.category;
        // Icons depend on the kind of item alone and stay the same for all categories in the
        // table.
        EXPECT_EQ(b.items().flowcharts().at(0).icon(), QStringLiteral("account_tree_rounded"));
        EXPECT_EQ(b.items().checklists().at(0).icon(), QStringLiteral("fact_check_outlined"));
        EXPECT_EQ(b.items().wizards().at(0).icon(), QStringLiteral("route_outlined"));
    }
}

TEST(ContentBundleParser, DeletionsInTextAndObjectFormAreEquivalent) {
    Json b = bundle(Json::object());
    // A text entry is split at its single colon, so "drug:d1" gives the type drug and the id d1,
    // the same as the object beside it. The last two entries have an empty half each and are kept.
    b["deletedIds"] = json(R"(["drug:d1", {"type": "drug", "id": "d1"}, "exam:", ":x"])");
    const ContentBundle parsed = ContentBundleParser::parseMap(b);
    ASSERT_EQ(parsed.deletedIds().size(), 4);
    EXPECT_EQ(parsed.deletedIds().at(0), parsed.deletedIds().at(1));
    EXPECT_EQ(parsed.deletedIds().at(0).type(), QStringLiteral("drug"));
    EXPECT_EQ(parsed.deletedIds().at(0).id(), QStringLiteral("d1"));
    // The text form is split without further checks.
    EXPECT_EQ(parsed.deletedIds().at(2), ContentDeletion(QStringLiteral("exam"), QString()));
    EXPECT_EQ(parsed.deletedIds().at(3), ContentDeletion(QString(), QStringLiteral("x")));
}

TEST(ContentBundleParser, ChecklistItemsAndWizardNodesComeAsListsOrKeyedObjects) {
    Json c = checklist("c1");
    // In a keyed object the key serves as the id unless the item brings its own: the first item
    // becomes k1, the second own and not k2.
    c["items"] = json(R"({
        "k1": {"title": "A", "defaultText": "n", "pathologicalText": "p", "hints": null},
        "k2": {"id": "own", "title": "B", "defaultText": "n", "pathologicalText": "p",
               "hints": "one hint", "section": "S", "pathDescription": "d"}})");
    Json w = wizard("w1");
    // Node "a2" has the id "a", so two nodes claim one id. Duplicates are resolved by id and not
    // by key.
    w["nodes"] = json(R"({
        "a": {"question": "Q1", "info": "I", "options": [{"label": "go", "nextNodeId": "b"}]},
        "b": {"question": "Q2"},
        "a2": {"id": "a", "question": "Q1 again", "options": [{"label": "stop",
               "isPathological": "true"}, {"label": "bad", "isPathological": true}]}})");
    w["startNodeId"] = "a";
    Json b = bundle(Json{{"checklists", {c}}, {"wizards", {w}}});
    const ContentBundle parsed = ContentBundleParser::parseMap(b, false);

    const auto& items = parsed.items().checklists().at(0).items();
    ASSERT_EQ(items.size(), 2);
    EXPECT_EQ(items.at(0).id(), QStringLiteral("k1"));
    // hints given as null is present but empty, and a single text becomes a list of one.
    ASSERT_TRUE(items.at(0).hints().has_value());
    EXPECT_TRUE(items.at(0).hints()->isEmpty());
    EXPECT_FALSE(items.at(0).section().has_value());
    EXPECT_EQ(items.at(1).id(), QStringLiteral("own"));
    EXPECT_EQ(items.at(1).hints(), QStringList{QStringLiteral("one hint")});
    EXPECT_EQ(items.at(1).section(), QStringLiteral("S"));
    EXPECT_EQ(items.at(1).pathDescription(), QStringLiteral("d"));

    const AssistantWizard& parsedWizard = parsed.items().wizards().at(0);
    // The later node "a" replaced the first in its place; "b" has no options.
    ASSERT_EQ(parsedWizard.nodes().size(), 2);
    EXPECT_EQ(parsedWizard.nodes().at(0).id(), QStringLiteral("a"));
    EXPECT_EQ(parsedWizard.nodes().at(0).question(), QStringLiteral("Q1 again"));
    // The replacement is complete and not a merge: the first node's info "I" is gone along with
    // its question.
    EXPECT_FALSE(parsedWizard.nodes().at(0).info().has_value());
    EXPECT_TRUE(parsedWizard.nodes().at(1).options().isEmpty());
    // Only the JSON value true counts. The text "true" is read as false and raises no error.
    EXPECT_FALSE(parsedWizard.nodes().at(0).options().at(0).isPathological());
    EXPECT_TRUE(parsedWizard.nodes().at(0).options().at(1).isPathological());
    ASSERT_NE(parsedWizard.node(QStringLiteral("b")), nullptr);
    EXPECT_EQ(parsedWizard.node(QStringLiteral("zz")), nullptr);
}

TEST(ContentBundleParser, MarketProductFieldsAreTrimmedAndEmptyOnesAbsent) {
    Json eight = marketProduct("mp_abc-100");
    // Blanks are trimmed before the check, so this passes as exactly 8 digits, the shortest
    // barcode allowed. The 14 digits below are the longest.
    eight["barcode"] = " 12345678 ";
    eight["linkedDrugId"] = " asa ";
    eight["activeIngredient"] = "[Ibuprofen](drug:ibu) 400 mg";
    Json fourteen = marketProduct("mp_b");
    fourteen["barcode"] = "12345678901234";
    // A slug may hold letters beyond ASCII, commas, underscores and hyphens, unlike an id. A blank
    // inside it is refused, as the row "market bad slug" shows.
    fourteen["sourceSlug"] = "İlaç,ağrı_1-x";
    // Only an id and a brand name. The barcode is empty and the linked drug blank, which must
    // count as not given and not as an invalid code or id.
    Json bare = {{"id", "mp_c"}, {"brandName", "C"}, {"barcode", ""}, {"linkedDrugId", " "}};
    // The longest id a file name takes.
    Json longest = marketProduct("mp_" + std::string(125, 'z'));
    // "mp_" and 125 letters make 128, so the prefix counts towards the limit. The row "market id
    // too long" adds one letter and is refused at 129.
    longest["linkedDrugId"] = std::string(128, 'd');
    const ContentBundle b = ContentBundleParser::parseMap(
        bundle(Json{{"marketProducts", {eight, fourteen, bare, longest}}}), false);
    const auto& products = b.items().marketProducts();
    EXPECT_EQ(products.at(0).barcode(), QStringLiteral("12345678"));
    EXPECT_EQ(products.at(0).linkedDrugId(), QStringLiteral("asa"));
    EXPECT_EQ(products.at(0).activeIngredient(), QStringLiteral("Ibuprofen 400 mg"));
    // The expected slug is the id "mp_abc-100" without its prefix.
    EXPECT_EQ(products.at(0).sourceSlug(), QStringLiteral("abc-100"));
    EXPECT_EQ(products.at(1).barcode(), QStringLiteral("12345678901234"));
    EXPECT_EQ(products.at(1).sourceSlug(), QString::fromUtf8("İlaç,ağrı_1-x"));
    // Missing texts come out in two ways: code, group and ingredient as empty strings, barcode and
    // linked drug as absent optionals. Code that reads a product has to test each in its own way.
    EXPECT_EQ(products.at(2).atcCode(), QString());
    EXPECT_EQ(products.at(2).atcGroup(), QString());
    EXPECT_EQ(products.at(2).activeIngredient(), QString());
    EXPECT_FALSE(products.at(2).barcode().has_value());
    EXPECT_FALSE(products.at(2).linkedDrugId().has_value());
    EXPECT_EQ(products.at(0).atcGroup(), QStringLiteral("N"));
    EXPECT_EQ(products.at(3).id().size(), 128);
    EXPECT_EQ(products.at(3).linkedDrugId()->size(), 128);
}

TEST(ContentBundleParser, KeepsDuplicatesTranslationsAndGenerationTime) {
    // Two drugs with one id are both kept, in order. Wizard nodes differ: there the later one
    // replaces the earlier.
    Json b = bundle(Json{{"drugs", {drug("d1"), drug("d1", "second")}}});
    // Translations outside the required entries are passed on as they are, whatever their kind: a
    // number, a flag, null and a list.
    b["localizations"]["en"]["ui"] =
        json(R"({"n": 1.5, "flag": true, "none": null, "l": [1, "a"]})");
    b["generatedAt"] = "2024-03-01T10:30:00.250+03:00";
    // An unknown key at the top level is ignored, whereas an unknown section under items is an
    // error.
    b["unknownTopLevel"] = Json::array();
    const ContentBundle parsed = ContentBundleParser::parseMap(b, false);
    ASSERT_EQ(parsed.items().drugs().size(), 2);
    EXPECT_EQ(parsed.items().drugs().at(1).dosing(), QStringLiteral("second"));
    EXPECT_EQ(parsed.localizations()["en"]["ui"], b["localizations"]["en"]["ui"]);
    // Looks at the kind of number, since the comparison above could hold for a number stored in
    // another form.
    EXPECT_TRUE(parsed.localizations()["en"]["ui"]["n"].is_number_float());
    ASSERT_TRUE(parsed.generatedAt().has_value());
    // Compared in UTC: 10:30:00.250 at +03:00 is 07:30:00.250, and the milliseconds must survive.
    EXPECT_EQ(parsed.generatedAt()->toUTC(),
              QDateTime(QDate(2024, 3, 1), QTime(7, 30, 0, 250), QTimeZone::utc()));
}

TEST(ContentBundleParser, ParseJsonKeepsReaderErrorsApartFromFormatErrors) {
    EXPECT_THROW(ContentBundleParser::parseJson("{\"schemaVersion\": 1,"), JsonFormatException);
    // The byte C3 opens a two-byte UTF-8 character, but 28 cannot continue it, so the text is not
    // valid UTF-8.
    EXPECT_THROW(ContentBundleParser::parseJson("{\"a\": \"\xC3\x28\"}"), JsonFormatException);
    // The brackets are balanced, so it is the depth of 100 that the reader refuses. If it were
    // accepted, the list root would raise the other exception type.
    EXPECT_THROW(ContentBundleParser::parseJson(QByteArray(100, '[') + QByteArray(100, ']')),
                 JsonFormatException);
    try {
        // This is valid JSON of the wrong shape, so it must raise the parser's exception and not
        // the reader's.
        ContentBundleParser::parseJson("[1]");
        // Without this the test would pass when nothing is thrown, because the expectations stand
        // in the catch block.
        ADD_FAILURE() << "a list root parsed";
    } catch (const ContentBundleParseException& error) {
        EXPECT_EQ(error.message(), QStringLiteral("Bundle root must be an object."));
        // Only toString() puts the type's name in front; message() and what() carry the bare text.
        EXPECT_EQ(error.toString(),
                  QStringLiteral("ContentBundleParseException: Bundle root must be an object."));
        EXPECT_STREQ(error.what(), "Bundle root must be an object.");
    }
}

TEST(ContentBundleParser, ParseJsonChecksLinksAndParseMapMaySkipThem) {
    const Json b = bundle(Json{{"drugs", {drug("d1", "See [other](drug:missing)")}}});
    const QByteArray text = QByteArray::fromStdString(b.dump());
    // With the text alone, parseJson checks links, and so does parseMap unless told otherwise. The
    // same bundle passes once false is given, so the missing target is the only thing wrong with
    // it.
    EXPECT_THROW(ContentBundleParser::parseJson(text), ContentLinkValidationException);
    EXPECT_THROW(ContentBundleParser::parseMap(b), ContentLinkValidationException);
    EXPECT_NO_THROW(ContentBundleParser::parseMap(b, false));
    // A link from a drug to itself is valid, as its target is in the bundle.
    const Json selfLinked = bundle(Json{{"drugs", {drug("d1", "See [self](drug:d1)")}}});
    EXPECT_NO_THROW(ContentBundleParser::parseJson(QByteArray::fromStdString(selfLinked.dump())));
}

TEST(ContentBundleParser, MovedInputKeepsTheSameTranslations) {
    Json b = bundle(fullItems());
    // Copied before the move, since b must not be relied on for its translations afterwards.
    const Json expected = b["localizations"];
    const ContentBundle parsed = ContentBundleParser::parseMap(std::move(b), false);
    EXPECT_EQ(parsed.localizations(), expected);
}

TEST(ContentBundleParser, TheParseInTwoStepsGivesTheWholeParsesBundle) {
    Json withEverything = bundle(fullItems());
    withEverything["deletedIds"] = Json::array({"drug:d_old"});
    withEverything["generatedAt"] = "2024-03-01T10:30:00.250+03:00";
    // Products need no translations, so this bundle can carry them as null, as an empty object or
    // not at all. All three must parse alike both ways.
    Json nullTranslations = bundle(Json{{"marketProducts", {marketProduct("mp_a")}}});
    nullTranslations["localizations"] = nullptr;
    Json emptyTranslations = nullTranslations;
    emptyTranslations["localizations"] = Json::object();
    Json noTranslations = nullTranslations;
    noTranslations.erase("localizations");
    for (const Json& map : {withEverything, nullTranslations, emptyTranslations, noTranslations}) {
        const ContentBundle whole = ContentBundleParser::parseMap(Json(map), false);
        // A separate copy for the two steps: the second empties its translations, while map is
        // still needed for the comparison.
        Json taken = map;
        const ContentBundle first = ContentBundleParser::parseMapLeavingTranslations(taken);
        EXPECT_EQ(taken, map) << "the first step leaves the map as it is";
        const ContentBundle second = ContentBundleParser::withTranslations(first, std::move(taken));
        // Compares the items, deletions, time and translations of both bundles as one text.
        EXPECT_EQ(contentOf(second), contentOf(whole));
    }
    // The tree is taken over, not copied: the map is left without it.
    Json taken = withEverything;
    const ContentBundle first = ContentBundleParser::parseMapLeavingTranslations(taken);
    const ContentBundle parsed = ContentBundleParser::withTranslations(first, std::move(taken));
    EXPECT_EQ(parsed.localizations(), withEverything["localizations"]);
    // operator[] adds a null for a missing key, so this holds whether the tree was left as null or
    // its key was removed.
    EXPECT_TRUE(taken["localizations"].is_null());
}

TEST(ContentBundleParser, RejectsTranslationsNestedDeeperThanTheReaderAllows) {
    Json deep = "leaf";
    // Wraps the text in 80 objects, well beyond the limit of 64. The tree is built in memory and
    // does not pass through the JSON reader, so the parser has to check the depth itself.
    for (int i = 0; i < 80; ++i) {
        deep = Json{{"x", deep}};
    }
    Json b = bundle(Json::object());
    // tr and en are present and shallow, so the depth of de is the only thing left to report.
    b["localizations"] = {{"tr", Json::object()}, {"en", Json::object()}, {"de", deep}};
    EXPECT_EQ(parseFailure(b), QStringLiteral("Localizations nest deeper than 64 levels."));
}

TEST(ContentBundleParser, CalculatorOverrideNamesABuiltInCalculator) {
    // Guards the premise: if bmi left the registry, the parse below would fail for a reason this
    // test is not about.
    ASSERT_TRUE(all_calculators::isCalculatorDefined(QStringLiteral("bmi")));
    // An id is enough for an override, provided that a built-in calculator has it.
    Json b = bundle(Json{{"calculators", json(R"([{"id": "bmi"}])")}});
    const ContentBundle parsed = ContentBundleParser::parseMap(b);
    ASSERT_EQ(parsed.items().calculators().size(), 1);
    EXPECT_EQ(parsed.items().calculators().at(0).id(), QStringLiteral("bmi"));
    // An override needs its translations like any other item. They stand under "calcs", although
    // the section in items is called "calculators".
    b["localizations"]["tr"]["calcs"]["bmi"].erase("short");
    EXPECT_EQ(parseFailure(b), QStringLiteral("Missing localized string "
                                              "\"localizations.tr.calcs.bmi.short\"."));
}

} // namespace core_content_bundle_parser_test
