#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>

#include <nlohmann/json_fwd.hpp>

#include <memory>
#include <variant>

// An immutable nested table of texts: the shape of the built-in translation tables and of the
// translations that content bundles lay over them. A node is a text, a table (keys in their
// stored order) or some other value (a number, list or null from JSON) that lookups treat as
// neither text nor table.
class TextNode;
using TextNodePtr = std::shared_ptr<const TextNode>;

class TextNode {
public:
    enum class Kind { text, table, other };

    static TextNodePtr makeText(QString text);
    // A text kept as its UTF-8 bytes, as JSON delivers it: about half the room of the decoded
    // text for the Latin scripts of the translations. text() decodes it.
    static TextNodePtr makeUtf8Text(QByteArray utf8);
    static TextNodePtr makeOther();
    // An other node that keeps the JSON value it stands for (a number, list, ...), so that the
    // table can be written back as the JSON it came from.
    static TextNodePtr makeOther(std::shared_ptr<const nlohmann::ordered_json> value);
    // Builds a table from entries in order; a repeated key keeps its first place and takes the
    // later value.
    static TextNodePtr makeTable(const QList<std::pair<QString, TextNodePtr>>& entries);
    // Builds a table from keys that are all different and their values, in order. A list of
    // keys may be shared with other tables (the items of a section have the same fields).
    static TextNodePtr makeTable(QList<QString> keys, QList<TextNodePtr> values);
    static const TextNodePtr& emptyTable();
    // base with overlay merged in recursively: tables merge, anything else is replaced by the
    // overlay's value; existing keys keep their place, new keys are added at the end. Parts
    // that do not change are shared, not copied.
    static TextNodePtr deepMerge(const TextNodePtr& base, const TextNodePtr& overlay);

    Kind kind() const;
    bool isText() const { return kind() == Kind::text; }
    bool isTable() const { return kind() == Kind::table; }
    QString text() const;
    // The JSON value of an other node made from one; null otherwise.
    const nlohmann::ordered_json* otherValue() const;

    // Table access; an empty result on a node that is not a table.
    const QList<QString>& keys() const;
    qsizetype size() const;
    TextNodePtr value(const QString& key) const;
    bool contains(const QString& key) const { return find(key) >= 0; }

    // Number of text leaves below this node (1 for a text).
    int leafCount() const;

private:
    // The entries of a table, in order. Most tables hold a few keys (the fields of one item),
    // found by a scan; only a larger one keeps a hash of its keys.
    struct Table {
        QList<QString> keys;
        QList<TextNodePtr> values;
        std::unique_ptr<QHash<QString, qsizetype>> positions;
    };
    static constexpr qsizetype scannedKeys = 16;

    // The position of a key in the table; -1 when it is not there.
    qsizetype find(const QString& key) const;
    const Table* table() const;

    // One of: an other node without a value, a text (decoded or as UTF-8), a table, an other
    // node with its value. A tree holds many small nodes: each keeps only what its kind needs.
    std::variant<std::monostate, QString, QByteArray, std::unique_ptr<Table>,
                 std::shared_ptr<const nlohmann::ordered_json>>
        m_value;
};
