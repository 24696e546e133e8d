/*
 * Turns manifest JSON into a checked, immutable value, compares two such values, and computes the
 * checksum of a chunk's content. Bytes go through parseJson() to parseMap(), which tests the
 * fields one after another and leaves through fail() at the first broken rule, so a manifest is
 * built only once all its checks have passed. The later comparison leans on what parsing ensured:
 * unique keys and checksums in one spelling. chunkContentChecksum() stands apart from parsing and
 * yields the same lower-case hexadecimal form that parseMap() demands of a checksum.
 */
#include "core/models/content_manifest.h"

#include "core/services/canonical_json.h"
#include "core/services/iso_date_time.h"
#include "core/services/json_reader.h"
#include "core/services/sha256.h"
#include "core/text/number_text.h"
#include "core/text/text_rules.h"

#include <QRegularExpression>
#include <QSet>

namespace {

using Json = nlohmann::ordered_json;

// Since this never returns, code after a check may use the pointer that the check tested without
// an else branch.
[[noreturn]] void fail(const QString& message) {
    throw ContentManifestParseException(message);
}

QString fromUtf8(const std::string& text) {
    return QString::fromStdString(text);
}

// A value as the messages show it: a text as itself, a missing value as null, lists and
// objects with ", " between their parts.
QString valueText(const Json* value) {
    if (value == nullptr || value->is_null()) {
        return QStringLiteral("null");
    }
    switch (value->type()) {
    case Json::value_t::string:
        return fromUtf8(value->get_ref<const std::string&>());
    case Json::value_t::boolean:
        return value->get<bool>() ? QStringLiteral("true") : QStringLiteral("false");
    case Json::value_t::number_integer:
        return QString::number(value->get<qint64>());
    case Json::value_t::number_unsigned:
        return QString::number(value->get<quint64>());
    case Json::value_t::number_float:
        return number_text::plainNumber(value->get<double>());
    case Json::value_t::array: {
        QStringList parts;
        for (const auto& element : *value) {
            parts.append(valueText(&element));
        }
        return QStringLiteral("[") + parts.join(QStringLiteral(", ")) + QStringLiteral("]");
    }
    // Keys and texts are shown without quotes and members in insertion order, so
    // {"b":["x",null],"a":1} reads {b: [x, null], a: 1}.
    case Json::value_t::object: {
        QStringList parts;
        for (const auto& [key, member] : value->items()) {
            parts.append(fromUtf8(key) + QStringLiteral(": ") + valueText(&member));
        }
        return QStringLiteral("{") + parts.join(QStringLiteral(", ")) + QStringLiteral("}");
    }
    // Only binary and discarded values are left for this branch, as null was handled before the
    // switch.
    default:
        return QString();
    }
}

// Returns null for an absent key, while a key holding JSON null gives a pointer to that null
// value. The pointer leads into the object, so it is valid only while the object lives unchanged.
const Json* member(const Json& object, const char* key) {
    const auto it = object.find(key);
    return it == object.end() ? nullptr : &*it;
}

// A number held as floating point is refused even when it is whole, such as 1.0.
bool isInteger(const Json* value) {
    return value != nullptr && (value->is_number_integer() || value->is_number_unsigned());
}

} // namespace

ContentManifest::ContentManifest(QString contentVersion, std::optional<QDateTime> generatedAt,
                                 QList<ContentManifestChunk> chunks)
    : m_contentVersion(std::move(contentVersion)), m_generatedAt(std::move(generatedAt)),
      m_chunks(std::move(chunks)) {}

ContentManifest ContentManifest::parseMap(const nlohmann::ordered_json& map) {
    static const QRegularExpression keyPattern =
        text_rules::wholeTextPattern(QStringLiteral("[a-z0-9_]+"));
    static const QRegularExpression checksumPattern =
        text_rules::wholeTextPattern(QStringLiteral("[a-f0-9]{64}"));
    if (!map.is_object()) {
        fail(QStringLiteral("Manifest root must be an object."));
    }

    const Json* manifestSchemaVersion = member(map, "manifestSchemaVersion");
    if (!isInteger(manifestSchemaVersion)) {
        fail(QStringLiteral("manifestSchemaVersion must be an integer."));
    }
    // is_number_integer() is also true for unsigned values, so a 1 held either way passes. Another
    // integer, such as 2, is refused and named in the message.
    if (!(manifestSchemaVersion->is_number_integer() &&
          manifestSchemaVersion->get<qint64>() == 1)) {
        fail(QStringLiteral("Unsupported manifestSchemaVersion ") +
             valueText(manifestSchemaVersion) + QStringLiteral("."));
    }
    // Only presence and type matter here: the value is neither compared nor kept in the manifest.
    if (!isInteger(member(map, "schemaVersion"))) {
        fail(QStringLiteral("schemaVersion must be an integer."));
    }

    const Json* contentVersion = member(map, "contentVersion");
    // The null and type tests must come first, because get_ref() throws the JSON library's own
    // exception on another type instead of the manifest's.
    if (contentVersion == nullptr || !contentVersion->is_string() ||
        text_rules::isBlank(fromUtf8(contentVersion->get_ref<const std::string&>()))) {
        fail(QStringLiteral("contentVersion must be a non-empty string."));
    }

    const Json* chunks = member(map, "chunks");
    if (chunks == nullptr || !chunks->is_array() || chunks->empty()) {
        fail(QStringLiteral("chunks must be a non-empty list."));
    }
    QList<ContentManifestChunk> accepted;
    accepted.reserve(static_cast<qsizetype>(chunks->size()));
    QSet<QString> seen;
    for (const Json& entry : *chunks) {
        if (!entry.is_object()) {
            fail(QStringLiteral("chunks entries must be objects."));
        }
        const Json* keyValue = member(entry, "key");
        // A missing or non-text key leaves this empty, which the pattern refuses. The message
        // therefore prints the raw value: a key of 5 is reported as "5" and a missing one as
        // "null".
        const QString key = keyValue != nullptr && keyValue->is_string()
                                ? fromUtf8(keyValue->get_ref<const std::string&>())
                                : QString();
        if (keyValue == nullptr || !keyValue->is_string() ||
            !text_rules::matchesWhole(keyPattern, key)) {
            fail(QStringLiteral("Chunk key \"") + valueText(keyValue) +
                 QStringLiteral("\" must match [a-z0-9_]+."));
        }
        // The pattern has already limited the key to ASCII, so size() counts characters and bytes
        // alike: 128 passes, 129 fails.
        if (key.size() > ContentManifestChunk::maxKeyLength) {
            fail(QStringLiteral("Chunk key \"") + key +
                 QStringLiteral("\" is longer than %1 "
                                "characters.")
                     .arg(ContentManifestChunk::maxKeyLength));
        }
        // A repeated key is refused even when both entries carry the same checksum.
        if (seen.contains(key)) {
            fail(QStringLiteral("Duplicate chunk key \"") + key + QStringLiteral("\"."));
        }
        seen.insert(key);
        // Upper-case digits are refused, so equal checksums have equal texts and can be compared
        // without folding case.
        const Json* checksum = member(entry, "checksum");
        if (checksum == nullptr || !checksum->is_string() ||
            !text_rules::matchesWhole(checksumPattern,
                                      fromUtf8(checksum->get_ref<const std::string&>()))) {
            fail(QStringLiteral("Chunk \"") + key +
                 QStringLiteral("\" checksum must be a lowercase sha256 hex string."));
        }
        accepted.append(
            ContentManifestChunk(key, fromUtf8(checksum->get_ref<const std::string&>())));
    }

    // The time is optional and treated leniently: an absent, non-text or blank value leaves it
    // empty. Only a non-blank text that cannot be parsed rejects the manifest.
    std::optional<QDateTime> generatedAt;
    const Json* generated = member(map, "generatedAt");
    if (generated != nullptr && generated->is_string()) {
        const QString text = fromUtf8(generated->get_ref<const std::string&>());
        if (!text_rules::isBlank(text)) {
            generatedAt = iso_date_time::parse(text);
            if (!generatedAt) {
                fail(QStringLiteral("generatedAt must be an ISO-8601 date."));
            }
        }
    }
    // "minAppVersion" is read and ignored: no version comparison is made.

    return ContentManifest(fromUtf8(contentVersion->get_ref<const std::string&>()), generatedAt,
                           std::move(accepted));
}

ContentManifest ContentManifest::parseJson(const QByteArray& utf8) {
    // The decoded tree lives only for this call. parseMap() copies the texts it keeps, so the
    // manifest holds nothing that points into it.
    const Json root = json_reader::parse(utf8);
    if (!root.is_object()) {
        fail(QStringLiteral("Manifest root must be an object."));
    }
    return parseMap(root);
}

// The result can be empty although a parsed manifest has at least one chunk: all of its chunks may
// be optional.
QList<ContentManifestChunk> ContentManifest::requiredChunks() const {
    QList<ContentManifestChunk> required;
    for (const auto& chunk : m_chunks) {
        if (!content_manifest::isOptionalChunkKey(chunk.key())) {
            required.append(chunk);
        }
    }
    return required;
}

bool ContentManifest::describesSameContentAs(const ContentManifest& other) const {
    // The size test is what makes a one-way lookup enough. Without it, a manifest with only chunk
    // "a" would equal one with "a" and "b". It also needs unique keys on both sides, which
    // parseMap() ensures.
    if (m_contentVersion != other.m_contentVersion || m_chunks.size() != other.m_chunks.size()) {
        return false;
    }
    QHash<QString, QString> checksums;
    for (const auto& chunk : other.m_chunks) {
        checksums.insert(chunk.key(), chunk.checksum());
    }
    for (const auto& chunk : m_chunks) {
        const auto it = checksums.constFind(chunk.key());
        if (it == checksums.constEnd() || it.value() != chunk.checksum()) {
            return false;
        }
    }
    return true;
}

namespace content_manifest {

// The prefix alone counts as optional too, and so does any longer key, such as the prefix plus
// "_2". The comparison is case-sensitive.
bool isOptionalChunkKey(const QString& key) {
    return key.startsWith(optionalChunkPrefix);
}

QString chunkContentChecksum(const nlohmann::ordered_json& chunk) {
    // part() returns references, so the defaults must be objects that outlive its calls. A chunk
    // that is no object hashes like one whose three members are empty:
    // {"deletedIds":[],"items":{},"localizations":{}}.
    static const Json emptyObject = Json::object();
    static const Json emptyList = Json::array();
    auto part = [&chunk](const char* key, const Json& fallback) -> const Json& {
        if (!chunk.is_object()) {
            return fallback;
        }
        const auto it = chunk.find(key);
        return it == chunk.end() || it->is_null() ? fallback : *it;
    };
    // The members written in their sorted order: "deletedIds" < "items" < "localizations".
    sha256::Hasher hash;
    // Each piece goes into the hash as it arrives, so this function never gathers the whole
    // canonical text in memory.
    const std::function<void(std::string_view)> sink = [&hash](std::string_view piece) {
        hash.add(QByteArrayView(piece.data(), static_cast<qsizetype>(piece.size())));
    };
    // The literals supply the names and punctuation around the streamed values, so changing one
    // byte or the order changes every checksum. Each view ends before the literal's terminating
    // null, which must not be hashed.
    hash.add(QByteArrayView("{\"deletedIds\":"));
    canonical_json::streamCanonical(part("deletedIds", emptyList), sink);
    hash.add(QByteArrayView(",\"items\":"));
    canonical_json::streamCanonical(part("items", emptyObject), sink);
    hash.add(QByteArrayView(",\"localizations\":"));
    canonical_json::streamCanonical(part("localizations", emptyObject), sink);
    hash.add(QByteArrayView("}"));
    return hash.finishHex();
}

} // namespace content_manifest
