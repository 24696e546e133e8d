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
    static const TextNodePtr& emptyTable();
    // base with overlay merged in recursively: tables merge, anything else is replaced by the
    // overlay's value; existing keys keep their place, new keys are added at the end. Parts
    // that do not change are shared, not copied.
    static TextNodePtr deepMerge(const TextNodePtr& base, const TextNodePtr& overlay);

    Kind kind() const { return m_kind; }
    bool isText() const { return m_kind == Kind::text; }
    bool isTable() const { return m_kind == Kind::table; }
    QString text() const;
    // The JSON value of an other node made from one; null otherwise.
    const nlohmann::ordered_json* otherValue() const { return m_other.get(); }

    // Table access; an empty result on a node that is not a table.
    const QList<QString>& keys() const;
    qsizetype size() const { return m_table ? m_table->keys.size() : 0; }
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

    Kind m_kind = Kind::other;
    std::variant<QString, QByteArray> m_text;
    std::unique_ptr<Table> m_table;
    std::shared_ptr<const nlohmann::ordered_json> m_other;
};
