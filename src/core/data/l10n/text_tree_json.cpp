#include "core/data/l10n/text_tree_json.h"

#include <QAnyStringView>
#include <QSet>
#include <QUtf8StringView>

#include <array>
#include <vector>

namespace text_tree_json {

namespace {

// Keys repeat throughout a tree (every item has the same fields, every language the same ids):
// the tree keeps one copy of each.
using KeyPool = QSet<QString>;

// What a walk carries: the pool of keys, and the keys above the node (the first four).
struct Walk {
    KeyPool keys;
    const KnownText* known = nullptr;
    std::array<const QString*, 4> path{};
    int depth = 0;
    // The keys of the last table made at each depth.
    std::vector<QList<QString>> lastKeys;
};

TextNodePtr fromJsonPooled(const nlohmann::ordered_json& value, int maxDepth, Walk& walk) {
    if (value.is_string()) {
        const std::string& text = value.get_ref<const std::string&>();
        if (walk.known && walk.depth == 4) {
            const TextHint hint =
                (*walk.known)(*walk.path[0], *walk.path[1], *walk.path[2], *walk.path[3]);
            const QUtf8StringView delivered(text.data(), qsizetype(text.size()));
            if (hint.same && QAnyStringView::equal(delivered, *hint.same)) {
                return TextNode::makeText(*hint.same);
            }
            if (hint.keepDecoded) {
                return TextNode::makeText(delivered.toString());
            }
        }
        return TextNode::makeUtf8Text(QByteArray(text.data(), qsizetype(text.size())));
    }
    if (value.is_object() && maxDepth > 0) {
        QList<QString> keys;
        QList<TextNodePtr> values;
        keys.reserve(static_cast<qsizetype>(value.size()));
        values.reserve(static_cast<qsizetype>(value.size()));
        for (const auto& [key, child] : value.items()) {
            QString name = QString::fromStdString(key);
            const auto pooled = walk.keys.constFind(name);
            if (pooled != walk.keys.constEnd()) {
                name = *pooled;
            } else {
                walk.keys.insert(name);
            }
            keys.append(std::move(name));
            if (walk.depth < int(walk.path.size())) {
                walk.path[std::size_t(walk.depth)] = &keys.last();
            }
            ++walk.depth;
            values.append(fromJsonPooled(child, maxDepth - 1, walk));
            --walk.depth;
        }
        // The tables of one level mostly have the same keys (the fields of the items of a
        // section): they share one list of them.
        if (walk.depth >= int(walk.lastKeys.size())) {
            walk.lastKeys.resize(std::size_t(walk.depth) + 1);
        }
        QList<QString>& last = walk.lastKeys[std::size_t(walk.depth)];
        if (last == keys) {
            keys = last;
        } else {
            keys.squeeze();
            last = keys;
        }
        return TextNode::makeTable(std::move(keys), std::move(values));
    }
    if (value.is_null()) {
        return TextNode::makeOther();
    }
    return TextNode::makeOther(std::make_shared<const nlohmann::ordered_json>(value));
}

} // namespace

TextNodePtr fromJson(const nlohmann::ordered_json& value, int maxDepth) {
    Walk walk;
    return fromJsonPooled(value, maxDepth, walk);
}

TextNodePtr fromJson(const nlohmann::ordered_json& value, const KnownText& known, int maxDepth) {
    Walk walk;
    walk.known = known ? &known : nullptr;
    return fromJsonPooled(value, maxDepth, walk);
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
