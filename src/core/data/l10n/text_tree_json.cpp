#include "core/data/l10n/text_tree_json.h"

#include <QSet>

namespace text_tree_json {

namespace {

// Keys repeat throughout a tree (every item has the same fields, every language the same ids):
// the tree keeps one copy of each.
using KeyPool = QSet<QString>;

TextNodePtr fromJsonPooled(const nlohmann::ordered_json& value, int maxDepth, KeyPool& keys) {
    if (value.is_string()) {
        const std::string& text = value.get_ref<const std::string&>();
        return TextNode::makeUtf8Text(QByteArray(text.data(), qsizetype(text.size())));
    }
    if (value.is_object() && maxDepth > 0) {
        QList<std::pair<QString, TextNodePtr>> entries;
        entries.reserve(static_cast<qsizetype>(value.size()));
        for (const auto& [key, child] : value.items()) {
            QString name = QString::fromStdString(key);
            const auto known = keys.constFind(name);
            if (known != keys.constEnd()) {
                name = *known;
            } else {
                keys.insert(name);
            }
            entries.append({std::move(name), fromJsonPooled(child, maxDepth - 1, keys)});
        }
        return TextNode::makeTable(entries);
    }
    if (value.is_null()) {
        return TextNode::makeOther();
    }
    return TextNode::makeOther(std::make_shared<const nlohmann::ordered_json>(value));
}

} // namespace

TextNodePtr fromJson(const nlohmann::ordered_json& value, int maxDepth) {
    KeyPool keys;
    return fromJsonPooled(value, maxDepth, keys);
}

nlohmann::ordered_json toJson(const TextNodePtr& node) {
    if (!node) {
        return nullptr;
    }
    if (node->isText()) {
        return node->text().toStdString();
    }
    if (node->isTable()) {
        nlohmann::ordered_json object = nlohmann::ordered_json::object();
        // Keys are unique: append to the member list without a search for each.
        auto& members = static_cast<nlohmann::ordered_json::object_t::Container&>(
            object.get_ref<nlohmann::ordered_json::object_t&>());
        members.reserve(static_cast<std::size_t>(node->size()));
        for (const QString& key : node->keys()) {
            members.emplace_back(key.toStdString(), toJson(node->value(key)));
        }
        return object;
    }
    const nlohmann::ordered_json* value = node->otherValue();
    return value ? *value : nlohmann::ordered_json(nullptr);
}

} // namespace text_tree_json
