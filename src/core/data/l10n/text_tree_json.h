#pragma once

#include "core/data/l10n/text_tree.h"

#include <nlohmann/json.hpp>

namespace text_tree_json {

// Objects become tables (key order kept), strings texts, everything else an "other" node that
// keeps its value (null shares one node). Nesting deeper than maxDepth is cut off: deeper
// objects become "other" nodes, their value kept.
TextNodePtr fromJson(const nlohmann::ordered_json& value, int maxDepth = 64);

// The JSON a table came from: tables as objects (key order kept), texts as strings, other nodes
// as their kept value or null. toJson(fromJson(v)) equals v.
nlohmann::ordered_json toJson(const TextNodePtr& node);

} // namespace text_tree_json
