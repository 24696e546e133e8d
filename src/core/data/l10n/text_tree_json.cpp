#include "core/data/l10n/text_tree_json.h"

namespace text_tree_json {

TextNodePtr fromJson(const nlohmann::ordered_json& value, int maxDepth) {
    if (value.is_string()) {
        return TextNode::makeText(QString::fromStdString(value.get<std::string>()));
    }
    if (value.is_object() && maxDepth > 0) {
        QList<std::pair<QString, TextNodePtr>> entries;
        entries.reserve(static_cast<qsizetype>(value.size()));
        for (const auto& [key, child] : value.items()) {
            entries.append({QString::fromStdString(key), fromJson(child, maxDepth - 1)});
        }
        return TextNode::makeTable(entries);
    }
    return TextNode::makeOther();
}

} // namespace text_tree_json
