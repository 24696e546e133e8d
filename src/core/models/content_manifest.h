#pragma once

#include "core/models/message_exception.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

#include <nlohmann/json.hpp>

#include <optional>

// Raised for a manifest that breaks one of its rules; nothing is returned partially.
class ContentManifestParseException : public MessageException {
public:
    explicit ContentManifestParseException(QString message)
        : MessageException("ContentManifestParseException", std::move(message)) {}
};

// One chunk a manifest names: its record key and the checksum its content must have.
class ContentManifestChunk {
public:
    // A key names a cache file, so it stays a valid file name on every file system.
    static constexpr int maxKeyLength = 128;

    ContentManifestChunk(QString key, QString checksum)
        : m_key(std::move(key)), m_checksum(std::move(checksum)) {}

    // Lower-case ASCII letters, digits and "_"; at most maxKeyLength characters.
    const QString& key() const { return m_key; }
    // 64 lower-case hexadecimal digits.
    const QString& checksum() const { return m_checksum; }
    bool operator==(const ContentManifestChunk&) const = default;

private:
    QString m_key;
    QString m_checksum;
};

// The index of one content version: the chunks to fetch and their checksums. Immutable.
class ContentManifest {
public:
    static inline const QString recordKey = QStringLiteral("medical_content_manifest");
    static inline const QString marketIndexRecordKey =
        QStringLiteral("medical_content_market_index");

    ContentManifest(QString contentVersion, std::optional<QDateTime> generatedAt,
                    QList<ContentManifestChunk> chunks);

    // Checks a decoded manifest object; throws ContentManifestParseException at the first
    // rule it breaks.
    static ContentManifest parseMap(const nlohmann::ordered_json& map);
    // Decodes UTF-8 JSON text; text that is not JSON raises JsonFormatException, a root that is
    // not an object ContentManifestParseException.
    static ContentManifest parseJson(const QByteArray& utf8);

    // Never blank; kept untrimmed.
    const QString& contentVersion() const { return m_contentVersion; }
    const std::optional<QDateTime>& generatedAt() const { return m_generatedAt; }
    // In manifest order; at least one; keys unique.
    const QList<ContentManifestChunk>& chunks() const { return m_chunks; }

    // The chunks whose key is not optional, in manifest order.
    QList<ContentManifestChunk> requiredChunks() const;

    // Equal content versions and the same key-checksum pairs, in any order; the generation
    // time is not compared.
    bool describesSameContentAs(const ContentManifest& other) const;

private:
    QString m_contentVersion;
    std::optional<QDateTime> m_generatedAt;
    QList<ContentManifestChunk> m_chunks;
};

namespace content_manifest {

// Chunks whose key begins with this are the opt-in market catalogue.
inline const QString optionalChunkPrefix = QStringLiteral("medical_content_market_products");

bool isOptionalChunkKey(const QString& key);

// The chunk checksum: lower-case hexadecimal SHA-256 of the UTF-8 canonical JSON of an object
// holding exactly the chunk's "items" ({} when absent or null), "localizations" ({} likewise)
// and "deletedIds" ([] likewise), taken as they are. Everything else of the chunk is left out.
QString chunkContentChecksum(const nlohmann::ordered_json& chunk);

} // namespace content_manifest
