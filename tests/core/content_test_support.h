/*
 * Supplies the JSON that content tests feed to the parser. A test calls an item builder, changes
 * the returned value as it needs, puts it under its section name and passes the whole to bundle().
 * That function derives the translations from the same items through localizationsFor() and wraps
 * both with the version fields. Changes to an item therefore belong before bundle(): a node or
 * option added afterwards would have no translation entry.
 */
#pragma once

// Builders of small, valid content bundles for the content tests: every item kind with all
// required fields, and the translations that the locale-completeness rule asks for.

#include "core/services/json_reader.h"

#include <QByteArray>
#include <QString>

#include <nlohmann/json.hpp>

#include <string>

namespace content_test {

using Json = nlohmann::ordered_json;

// Reads through json_reader instead of Json::parse, so literals in tests follow that reader's
// rules. The text ends at its first NUL, as QByteArray takes it as a C string.
inline Json json(const char* text) {
    return json_reader::parse(QByteArray(text));
}

// The id also goes into genericName and referenceUrl, so drugs with different ids differ in their
// texts too. Passing dosing gives a changed drug under the same id.
inline Json drug(const std::string& id, const std::string& dosing = "1 tablet daily") {
    return Json{{"id", id},
                {"category", "analgesic"},
                {"subcategory", "NSAID"},
                {"genericName", "Generic " + id},
                {"brandNames", Json::array({"Brand"})},
                {"indications", "Pain"},
                {"dosing", dosing},
                {"monitoring", "Kidneys"},
                {"contraindications", "Ulcer"},
                {"sideEffects", "Nausea"},
                {"interactions", "Warfarin"},
                {"mechanism", "COX"},
                {"reference", "Textbook"},
                {"referenceUrl", "https://example.org/" + id}};
}

inline Json flowchart(const std::string& id, const std::string& category = "trauma") {
    return Json{{"id", id},
                {"category", category},
                {"keywords", Json::array({"k"})},
                {"title", "Title " + id},
                {"subtitle", "Subtitle"},
                {"overview", "Overview"},
                {"initialAssessment", "Assess"},
                {"decisionPoints", "Decide"},
                {"management", "Manage"},
                {"disposition", "Dispose"},
                {"keyPearls", "Pearls"},
                {"reference", "Ref"}};
}

// The three texts besides the id are the ones localizationsFor() translates for each item; a new
// translatable text has to be added in both places.
inline Json checklistItem(const std::string& id) {
    return Json{{"id", id},
                {"title", "Item " + id},
                {"defaultText", "Normal"},
                {"pathologicalText", "Abnormal"}};
}

inline Json checklist(const std::string& id, const std::string& category = "labs") {
    return Json{{"id", id},
                {"category", category},
                {"title", "Checklist " + id},
                {"subtitle", "Sub"},
                {"items", Json::array({checklistItem("i1")})},
                {"reference", "Ref"}};
}

// A two-step wizard: it starts at n1, "Yes" leads on to n2, and the other options end in a
// conclusion. startNodeId and nextNodeId must name ids from the node list, so renaming a node
// means changing them as well.
inline Json wizard(const std::string& id, const std::string& category = "ekg") {
    Json n1 = {{"id", "n1"},
               {"question", "First?"},
               {"options", Json::array({Json{{"label", "Yes"}, {"nextNodeId", "n2"}},
                                        Json{{"label", "No"}, {"conclusion", "Normal"}}})}};
    Json n2 = {{"id", "n2"},
               {"question", "Second?"},
               {"options",
                Json::array({Json{
                    {"label", "Done"}, {"conclusion", "Abnormal"}, {"isPathological", true}}})}};
    return Json{{"id", id},          {"category", category}, {"title", "Wizard " + id},
                {"subtitle", "Sub"}, {"startNodeId", "n1"},  {"nodes", Json::array({n1, n2})},
                {"reference", "Ref"}};
}

// localizationsFor() does not read market products, so a bundle holding nothing else gets no
// localizations.
inline Json marketProduct(const std::string& id) {
    return Json{{"id", id}, {"brandName", "Brand " + id}, {"atcCode", "N02BE01"}};
}

// The id of an entry of a list-or-object section: its own "id", else its key.
inline std::string entryId(const std::string& key, const Json& entry) {
    // contains() has to come first, because operator[] on a const Json requires the key to exist.
    // An id that is not a string falls back to the key as well.
    return entry.contains("id") && entry["id"].is_string() ? entry["id"].get<std::string>() : key;
}

// Lets callers treat [{"id":"n1"}] and {"n1":{}} alike: fn gets "n1" for both. Array entries have
// no key, so one without an id is reported under the empty string. Null or a scalar leads to no
// call.
template <typename Fn> void forEachEntry(const Json& listOrObject, Fn fn) {
    if (listOrObject.is_array()) {
        for (const auto& entry : listOrObject) {
            fn(entryId("", entry), entry);
        }
    } else if (listOrObject.is_object()) {
        for (const auto& [key, entry] : listOrObject.items()) {
            fn(entryId(key, entry), entry);
        }
    }
}

// Complete translations in "tr", "en" and "de" for every item of the bundle's items.
inline Json localizationsFor(const Json& items) {
    Json locale = Json::object();
    // value() below throws on anything but an object, so other input returns early with three
    // empty locales.
    if (!items.is_object()) {
        return Json{{"tr", locale}, {"en", locale}, {"de", locale}};
    }
    // Gives each named field a non-empty text, for example "c title" for the name title and the
    // text c.
    auto fields = [](std::initializer_list<const char*> names, const std::string& text) {
        Json entry = Json::object();
        for (const char* name : names) {
            entry[name] = text + " " + name;
        }
        return entry;
    };
    // A missing section counts as an empty array. The locale's section is created by the first
    // assignment into it, so without translatable items the locale stays empty, which bundle()
    // relies on. Each item must have a string id, or get() throws.
    for (const auto& calc : items.value("calculators", Json::array())) {
        locale["calcs"][calc["id"].get<std::string>()] = fields({"title", "short", "desc"}, "c");
    }
    for (const auto& d : items.value("drugs", Json::array())) {
        locale["drugs"][d["id"].get<std::string>()] =
            fields({"genericName", "subcategory", "indications", "dosing", "monitoring",
                    "contraindications", "sideEffects", "interactions", "mechanism"},
                   "d");
    }
    for (const auto& f : items.value("flowcharts", Json::array())) {
        locale["flowcharts"][f["id"].get<std::string>()] =
            fields({"title", "subtitle", "overview", "initialAssessment", "decisionPoints",
                    "management", "disposition", "keyPearls"},
                   "f");
    }
    for (const auto& c : items.value("checklists", Json::array())) {
        Json entry = fields({"title", "subtitle"}, "c");
        // Translations are keyed by entry id even when the checklist lists its items as an array.
        entry["items"] = Json::object();
        forEachEntry(c["items"], [&](const std::string& id, const Json&) {
            entry["items"][id] = fields({"title", "defaultText", "pathologicalText"}, "i");
        });
        // Checklists and wizards share this section. A wizard with the same id as a checklist
        // would replace its entry, so the two kinds need different ids within one bundle.
        locale["assistants"][c["id"].get<std::string>()] = entry;
    }
    for (const auto& w : items.value("wizards", Json::array())) {
        Json entry = fields({"title", "subtitle"}, "w");
        entry["nodes"] = Json::object();
        forEachEntry(w["nodes"], [&](const std::string& id, const Json& node) {
            Json nodeEntry = fields({"question"}, "n");
            // info is optional in a node, and its translation is added just for nodes that have
            // it.
            if (node.contains("info")) {
                nodeEntry["info"] = "n info";
            }
            nodeEntry["options"] = Json::object();
            int k = 0;
            for (const auto& option : node.value("options", Json::array())) {
                Json optionEntry = fields({"label"}, "o");
                if (option.contains("conclusion")) {
                    optionEntry["conclusion"] = "o conclusion";
                }
                // Options have no id, so their position serves as the key. For n1 of wizard(), "0"
                // holds a label and "1" a label and a conclusion. Reordering options changes which
                // translation belongs to which.
                nodeEntry["options"][std::to_string(k++)] = optionEntry;
            }
            entry["nodes"][id] = nodeEntry;
        });
        locale["assistants"][w["id"].get<std::string>()] = entry;
    }
    return Json{{"tr", locale}, {"en", locale}, {"de", locale}};
}

// A valid bundle holding `items`, with complete translations when any item needs them.
inline Json bundle(const Json& items, const std::string& version = "v1") {
    Json b = {{"schemaVersion", 1}, {"contentVersion", version}, {"items", items}};
    const Json localizations = localizationsFor(items);
    // All three locales are copies of one object, so looking at "tr" answers for the others.
    if (!localizations["tr"].empty()) {
        b["localizations"] = localizations;
    }
    return b;
}

} // namespace content_test
