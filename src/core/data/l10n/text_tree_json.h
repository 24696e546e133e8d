#pragma once

#include "core/data/l10n/text_tree.h"

#include <nlohmann/json.hpp>

namespace text_tree_json {

// Objects become tables (key order kept), strings texts, everything else an "other" node.
// Nesting deeper than maxDepth is cut off: deeper objects become "other" nodes.
TextNodePtr fromJson(const nlohmann::ordered_json& value, int maxDepth = 64);

} // namespace text_tree_json
