#include "core/data/l10n/text_tree.h"

#include <nlohmann/json.hpp>

TextNodePtr TextNode::makeText(QString text) {
    auto node = std::make_shared<TextNode>();
    node->m_kind = Kind::text;
    node->m_text = std::move(text);
    return node;
}

TextNodePtr TextNode::makeUtf8Text(QByteArray utf8) {
    auto node = std::make_shared<TextNode>();
    node->m_kind = Kind::text;
    node->m_text = std::move(utf8);
    return node;
}

QString TextNode::text() const {
    if (const QByteArray* utf8 = std::get_if<QByteArray>(&m_text)) {
        return QString::fromUtf8(*utf8);
    }
    return std::get<QString>(m_text);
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
    node->m_table = std::make_unique<Table>();
    Table& table = *node->m_table;
    table.keys.reserve(entries.size());
    table.values.reserve(entries.size());
    for (const auto& [key, value] : entries) {
        const qsizetype at = node->find(key);
        if (at >= 0) {
            table.values[at] = value ? value : makeOther();
            continue;
        }
        table.keys.append(key);
        table.values.append(value ? value : makeOther());
        if (table.positions) {
            table.positions->insert(key, table.keys.size() - 1);
        } else if (table.keys.size() > scannedKeys) {
            table.positions = std::make_unique<QHash<QString, qsizetype>>();
            table.positions->reserve(entries.size());
            for (qsizetype i = 0; i < table.keys.size(); ++i) {
                table.positions->insert(table.keys.at(i), i);
            }
        }
    }
    table.keys.squeeze();
    table.values.squeeze();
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

const QList<QString>& TextNode::keys() const {
    static const QList<QString> none;
    return m_table ? m_table->keys : none;
}

qsizetype TextNode::find(const QString& key) const {
    if (!m_table) {
        return -1;
    }
    if (m_table->positions) {
        return m_table->positions->value(key, -1);
    }
    return m_table->keys.indexOf(key);
}

TextNodePtr TextNode::value(const QString& key) const {
    const qsizetype at = find(key);
    return at < 0 ? TextNodePtr() : m_table->values.at(at);
}

int TextNode::leafCount() const {
    if (m_kind == Kind::text) {
        return 1;
    }
    int count = 0;
    if (m_table) {
        for (const TextNodePtr& value : m_table->values) {
            count += value->leafCount();
        }
    }
    return count;
}
