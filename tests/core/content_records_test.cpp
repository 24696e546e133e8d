/*
 * Builds small bundles from the JSON helpers, parses them into typed records and checks what each
 * record's toJson() writes back. The first test fixes the keys and their order, including which
 * optional fields appear when unset. The second feeds the written JSON through bundle() and
 * parseMap again and expects the same JSON from the second set of records. Optional fields are set
 * on the JSON before bundle() is called, since the bundle takes its items and translations from
 * that value.
 */
#include "content_test_support.h"

#include "core/services/canonical_json.h"
#include "core/services/content_bundle_parser.h"

#include <gtest/gtest.h>

namespace core_content_records_test {

using namespace content_test;

namespace {

// Relies on Json being nlohmann::ordered_json, whose items() runs in insertion order. With plain
// nlohmann::json the keys would come out sorted, and the order checks below would say nothing
// about toJson().
QStringList keysOf(const Json& object) {
    QStringList keys;
    for (const auto& [key, value] : object.items()) {
        keys.append(QString::fromStdString(key));
    }
    return keys;
}

} // namespace

TEST(ContentRecords, JsonFormsHaveTheirKeysInOrder) {
    Json d = drug("d1");
    // d0 is left without this field, so the two drugs show the record with and without it.
    d["spotNote"] = "note";
    Json c = checklist("c1");
    c["referenceUrl"] = "https://example.org";
    c["items"][0]["hints"] = "h";
    Json w = wizard("w1");
    // A braced list turns into a JSON object only if each element is a pair starting with a
    // string. The section lists hold objects, so they become arrays.
    const ContentBundle b = ContentBundleParser::parseMap(
        bundle(Json{
            {"drugs", {drug("d0"), d}},
            {"checklists", {c}},
            {"wizards", {w}},
            {"flowcharts", {flowchart("f1")}},
            {"marketProducts", {Json{{"id", "mp_1"}, {"brandName", "B"}, {"sourceSlug", "s"}}}}}),
        false);
    // The drug() helper supplies 14 of these 16 keys. searchAliases and clinicalTags are missing
    // from the input, yet are still written.
    const QStringList drugKeys = {
        "id",         "category",          "subcategory",  "genericName",
        "brandNames", "searchAliases",     "indications",  "dosing",
        "monitoring", "contraindications", "sideEffects",  "interactions",
        "mechanism",  "reference",         "referenceUrl", "clinicalTags"};
    EXPECT_EQ(keysOf(b.items().drugs().at(0).toJson()), drugKeys);
    // An optional text that is set adds its key at the end, after the 16 fixed ones.
    EXPECT_EQ(keysOf(b.items().drugs().at(1).toJson()), drugKeys + QStringList{"spotNote"});
    EXPECT_EQ(keysOf(b.items().flowcharts().at(0).toJson()),
              (QStringList{"id", "category", "keywords", "title", "subtitle", "overview",
                           "initialAssessment", "decisionPoints", "management", "disposition",
                           "keyPearls", "reference"}));
    const Json checklistJson = b.items().checklists().at(0).toJson();
    EXPECT_EQ(keysOf(checklistJson), (QStringList{"id", "category", "title", "subtitle", "items",
                                                  "reference", "referenceUrl"}));
    EXPECT_EQ(keysOf(checklistJson["items"][0]),
              (QStringList{"id", "title", "defaultText", "pathologicalText", "hints"}));
    const Json wizardJson = b.items().wizards().at(0).toJson();
    EXPECT_EQ(keysOf(wizardJson), (QStringList{"id", "category", "title", "subtitle", "startNodeId",
                                               "nodes", "reference"}));
    // The helper passes nodes as an array, but toJson() writes an object keyed by node id, hence
    // the lookup by "n2". The option has no nextNodeId, and the key is left out rather than
    // written empty.
    EXPECT_EQ(canonical_json::compactJsonEncode(wizardJson["nodes"]["n2"]),
              QByteArray(R"({"id":"n2","question":"Second?","options":[{"label":"Done",)"
                         R"("conclusion":"Abnormal","isPathological":true}]})"));
    // Unset activeIngredient and atcCode are written as empty strings, while unset barcode and
    // linkedDrugId are left out.
    EXPECT_EQ(canonical_json::compactJsonEncode(b.items().marketProducts().at(0).toJson()),
              QByteArray(R"({"id":"mp_1","brandName":"B","activeIngredient":"","atcCode":"",)"
                         R"("sourceSlug":"s"})"));
}

TEST(ContentRecords, JsonFormsParseBackToTheSameRecords) {
    Json c = checklist("c1");
    c["items"][0]["section"] = "S";
    c["items"][0]["pathDescription"] = "pd";
    c["imageUrl"] = "https://example.org/i.png";
    Json m = marketProduct("mp_1");
    m["barcode"] = "12345678";
    m["linkedDrugId"] = "d1";
    const Json items = {{"drugs", {drug("d1")}},
                        {"flowcharts", {flowchart("f1")}},
                        {"checklists", {c}},
                        {"wizards", {wizard("w1")}},
                        {"marketProducts", {m}}};
    const ContentBundle first = ContentBundleParser::parseMap(bundle(items), false);
    // The wizard's nodes are now in object form, whereas the first parse got an array, so the
    // second parse also covers the other accepted form.
    const Json written = {{"drugs", {first.items().drugs().at(0).toJson()}},
                          {"flowcharts", {first.items().flowcharts().at(0).toJson()}},
                          {"checklists", {first.items().checklists().at(0).toJson()}},
                          {"wizards", {first.items().wizards().at(0).toJson()}},
                          {"marketProducts", {first.items().marketProducts().at(0).toJson()}}};
    const ContentBundle second = ContentBundleParser::parseMap(bundle(written), false);
    EXPECT_EQ(second.items().drugs().at(0).toJson(), written["drugs"][0]);
    EXPECT_EQ(second.items().flowcharts().at(0).toJson(), written["flowcharts"][0]);
    EXPECT_EQ(second.items().checklists().at(0).toJson(), written["checklists"][0]);
    EXPECT_EQ(second.items().wizards().at(0).toJson(), written["wizards"][0]);
    EXPECT_EQ(second.items().marketProducts().at(0).toJson(), written["marketProducts"][0]);
    // Compared directly because the wizard's JSON has no colour key, so the JSON comparison above
    // would not notice a difference.
    EXPECT_EQ(second.items().wizards().at(0).iconColor(),
              first.items().wizards().at(0).iconColor());
}

} // namespace core_content_records_test
