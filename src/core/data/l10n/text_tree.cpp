/*
 * Builds and reads the nodes of an immutable text tree. Each factory fills a fresh node and hands
 * it out as a pointer to const, which is why merged trees can share unchanged subtrees with their
 * sources. The kind of a node follows from the variant alternative it holds, and table reads go
 * through one key search that either scans or uses a hash. Merging lists the entries of both sides
 * and leaves the handling of repeated keys to the table builder.
 */
#include "core/data/l10n/text_tree.h"

#include <nlohmann/json.hpp>

TextNodePtr TextNode::makeText(QString text) {
    auto node = std::make_shared<TextNode>();
    node->m_value = std::move(text);
    return node;
}

TextNodePtr TextNode::makeUtf8Text(QByteArray utf8) {
    auto node = std::make_shared<TextNode>();
    node->m_value = std::move(utf8);
    return node;
}

TextNode::Kind TextNode::kind() const {
    // The numbers follow the order of the alternatives in m_value: 1 decoded text, 2 UTF-8 text, 3
    // table, and 0 and 4 the two other forms. Reordering the variant means changing this switch.
    switch (m_value.index()) {
    case 1:
    case 2:
        return Kind::text;
    case 3:
        return Kind::table;
    default:
        return Kind::other;
    }
}

QString TextNode::text() const {
    // Decoded on each call and not kept, so a caller that needs the text repeatedly should hold on
    // to the result.
    if (const QByteArray* utf8 = std::get_if<QByteArray>(&m_value)) {
        return QString::fromUtf8(*utf8);
    }
    if (const QString* text = std::get_if<QString>(&m_value)) {
        return *text;
    }
    return QString();
}

const nlohmann::ordered_json* TextNode::otherValue() const {
    const auto* value = std::get_if<std::shared_ptr<const nlohmann::ordered_json>>(&m_value);
    return value ? value->get() : nullptr;
}

const TextNode::Table* TextNode::table() const {
    const auto* table = std::get_if<std::unique_ptr<Table>>(&m_value);
    return table ? table->get() : nullptr;
}

qsizetype TextNode::size() const {
    const Table* entries = table();
    return entries ? entries->keys.size() : 0;
}

TextNodePtr TextNode::makeOther() {
    // One shared node serves for every value-less entry, including the null pointers passed to
    // makeTable.
    static const TextNodePtr other = std::make_shared<TextNode>();
    return other;
}

TextNodePtr TextNode::makeOther(std::shared_ptr<const nlohmann::ordered_json> value) {
    if (!value) {
        return makeOther();
    }
    auto node = std::make_shared<TextNode>();
    node->m_value = std::move(value);
    return node;
}

TextNodePtr TextNode::makeTable(const QList<std::pair<QString, TextNodePtr>>& entries) {
    auto node = std::make_shared<TextNode>();
    Table& table = *std::get<std::unique_ptr<Table>>(node->m_value = std::make_unique<Table>());
    table.keys.reserve(entries.size());
    table.values.reserve(entries.size());
    for (const auto& [key, value] : entries) {
        // Searches the table while it is being built, so keys, values and positions must agree
        // after each step. Entries a=1, b=2, a=3 end as a=3, b=2.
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
            // Reached at the 17th distinct key: the hash is filled with all keys so far, the new
            // one included, and later keys are added one by one.
            table.positions = std::make_unique<QHash<QString, qsizetype>>();
            table.positions->reserve(entries.size());
            for (qsizetype i = 0; i < table.keys.size(); ++i) {
                table.positions->insert(table.keys.at(i), i);
            }
        }
    }
    // Room was reserved for every entry, and repeated keys leave part of it unused, as happens
    // whenever a merge overlaps.
    table.keys.squeeze();
    table.values.squeeze();
    return node;
}

// The caller must pass lists of equal length and distinct keys; neither is checked here. find()
// would otherwise give a position without a value, or answer differently by scan and by hash.
TextNodePtr TextNode::makeTable(QList<QString> keys, QList<TextNodePtr> values) {
    auto node = std::make_shared<TextNode>();
    Table& table = *std::get<std::unique_ptr<Table>>(node->m_value = std::make_unique<Table>());
    for (TextNodePtr& value : values) {
        if (!value) {
            value = makeOther();
        }
    }
    if (keys.size() > scannedKeys) {
        table.positions = std::make_unique<QHash<QString, qsizetype>>();
        table.positions->reserve(keys.size());
        for (qsizetype i = 0; i < keys.size(); ++i) {
            table.positions->insert(keys.at(i), i);
        }
    }
    // Moved only after the hash has read the keys, and not squeezed, because squeezing a list
    // shared with other tables would make a separate copy.
    table.keys = std::move(keys);
    table.values = std::move(values);
    table.values.squeeze();
    return node;
}

// Both arguments must be non-null. Merging {b: {y}, c} over {a, b: {x}} gives {a, b: {x, y}, c}; a
// text laid over a table replaces the whole subtree.
TextNodePtr TextNode::deepMerge(const TextNodePtr& base, const TextNodePtr& overlay) {
    QList<std::pair<QString, TextNodePtr>> entries;
    entries.reserve(base->size() + overlay->size());
    for (const QString& key : base->keys()) {
        entries.append({key, base->value(key)});
    }
    for (const QString& key : overlay->keys()) {
        const TextNodePtr incoming = overlay->value(key);
        const TextNodePtr existing = base->value(key);
        // Only existing can be null, when the key is new; incoming comes from the overlay's own
        // keys, and tables store no null values.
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
    const Table* entries = table();
    return entries ? entries->keys : none;
}

qsizetype TextNode::find(const QString& key) const {
    const Table* entries = table();
    if (!entries) {
        return -1;
    }
    // Without a hash the table has at most 16 keys, so the scan below stays short.
    if (entries->positions) {
        return entries->positions->value(key, -1);
    }
    return entries->keys.indexOf(key);
}

TextNodePtr TextNode::value(const QString& key) const {
    const qsizetype at = find(key);
    // A position of 0 or more proves that this node is a table, so table() is not null here. A
    // null result therefore means a missing key.
    return at < 0 ? TextNodePtr() : table()->values.at(at);
}

int TextNode::leafCount() const {
    if (isText()) {
        return 1;
    }
    // Other nodes and empty tables add nothing: {a: text, b: {c: text, d: number}} counts 2.
    int count = 0;
    if (const Table* entries = table()) {
        for (const TextNodePtr& value : entries->values) {
            count += value->leafCount();
        }
    }
    return count;
}
