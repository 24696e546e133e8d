#include "core/data/l10n/text_tree.h"

#include <nlohmann/json.hpp>

TextNodePtr TextNode::makeText(QString text) {
    auto node = std::make_shared<TextNode>();
    node->m_kind = Kind::text;
    node->m_text = std::move(text);
    return node;
}

TextNodePtr TextNode::makeOther() {
    static const TextNodePtr other = std::make_shared<TextNode>();
    return other;
}

TextNodePtr TextNode::makeOther(std::shared_ptr<const nlohmann::ordered_json> value) {
    if (!value) {
        return makeOther();
    }
    auto node = std::make_shared<TextNode>();
    node->m_other = std::move(value);
    return node;
}

TextNodePtr TextNode::makeTable(const QList<std::pair<QString, TextNodePtr>>& entries) {
    auto node = std::make_shared<TextNode>();
    node->m_kind = Kind::table;
    node->m_keys.reserve(entries.size());
    for (const auto& [key, value] : entries) {
        if (!node->m_values.contains(key)) {
            node->m_keys.append(key);
        }
        node->m_values.insert(key, value ? value : makeOther());
    }
    return node;
}

TextNodePtr TextNode::deepMerge(const TextNodePtr& base, const TextNodePtr& overlay) {
    QList<std::pair<QString, TextNodePtr>> entries;
    entries.reserve(base->size() + overlay->size());
    for (const QString& key : base->keys()) {
        entries.append({key, base->value(key)});
    }
    for (const QString& key : overlay->keys()) {
        const TextNodePtr incoming = overlay->value(key);
        const TextNodePtr existing = base->value(key);
        const TextNodePtr merged = existing && existing->isTable() && incoming->isTable()
                                       ? deepMerge(existing, incoming)
                                       : incoming;
        // makeTable keeps an existing key at its place and takes the later value.
        entries.append({key, merged});
    }
    return makeTable(entries);
}

const TextNodePtr& TextNode::emptyTable() {
    static const TextNodePtr empty = makeTable({});
    return empty;
}

TextNodePtr TextNode::value(const QString& key) const {
    const auto it = m_values.constFind(key);
    return it == m_values.constEnd() ? TextNodePtr() : it.value();
}

int TextNode::leafCount() const {
    if (m_kind == Kind::text) {
        return 1;
    }
    int count = 0;
    for (const auto& value : m_values) {
        count += value->leafCount();
    }
    return count;
}
