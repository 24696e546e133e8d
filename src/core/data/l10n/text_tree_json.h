#pragma once

#include "core/data/l10n/text_tree.h"

#include <QString>

#include <nlohmann/json.hpp>

#include <functional>

namespace text_tree_json {

// What a tree may know of the text at <language>/<section>/<id>/<field> (the item texts of a
// translation tree): a text that may equal it, kept in its place where it does (an item's own
// text then is one text, not two); and whether the text is read so often in full that it is
// kept decoded rather than as UTF-8 (the titles an index shows, which it keeps decoded anyway).
// Either way every lookup reads exactly the delivered text.
struct TextHint {
    const QString* same = nullptr;
    bool keepDecoded = false;
};
using KnownText = std::function<TextHint(const QString& language, const QString& section,
                                         const QString& id, const QString& field)>;

// Objects become tables (key order kept), strings texts, everything else an "other" node that
// keeps its value (null shares one node). Nesting deeper than maxDepth is cut off: deeper
// objects become "other" nodes, their value kept.
TextNodePtr fromJson(const nlohmann::ordered_json& value, int maxDepth = 64);
// The same, with what is known of the item texts.
TextNodePtr fromJson(const nlohmann::ordered_json& value, const KnownText& known,
                     int maxDepth = 64);

// The JSON a table came from: tables as objects (key order kept), texts as strings, other nodes
// as their kept value or null. toJson(fromJson(v)) equals v.
nlohmann::ordered_json toJson(const TextNodePtr& node);

} // namespace text_tree_json
