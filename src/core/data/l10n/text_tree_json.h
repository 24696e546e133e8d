#pragma once

#include "core/data/l10n/text_tree.h"

#include <QString>

#include <nlohmann/json.hpp>

#include <functional>

namespace text_tree_json {

// A text the tree may keep in place of a delivered one, for the text at
// <language>/<section>/<id>/<field> (the item texts of a translation tree); null for none. It is
// kept only where it equals the delivered text, so the tree reads exactly the same either way:
// an item's own text then is one text, not two.
using KnownText = std::function<const QString*(const QString& language, const QString& section,
                                               const QString& id, const QString& field)>;

// Objects become tables (key order kept), strings texts, everything else an "other" node that
// keeps its value (null shares one node). Nesting deeper than maxDepth is cut off: deeper
// objects become "other" nodes, their value kept.
TextNodePtr fromJson(const nlohmann::ordered_json& value, int maxDepth = 64);
// The same, keeping a known text wherever it equals the delivered one.
TextNodePtr fromJson(const nlohmann::ordered_json& value, const KnownText& known,
                     int maxDepth = 64);

// The JSON a table came from: tables as objects (key order kept), texts as strings, other nodes
// as their kept value or null. toJson(fromJson(v)) equals v.
nlohmann::ordered_json toJson(const TextNodePtr& node);

} // namespace text_tree_json
