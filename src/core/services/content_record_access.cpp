/*
 * Builds the record-list addresses of a PocketBase collection and turns its JSON answers into
 * payloads, checksums and bundles. Addresses pass through slug checks, parseBase and
 * recordsAddress, which works on encoded bytes, and become a QUrl last. Answers take one of two
 * paths: extractRecordPayloadsByKey for many keyed records, or singleLegacyRecord, on which
 * extractChecksum and extractBundlePayload build. No state is kept between calls, and faults leave
 * as exceptions, while an answer that merely lacks the expected members gives an empty result.
 */
#include "core/services/content_record_access.h"

#include "core/services/json_reader.h"
#include "core/text/text_rules.h"

#include <QRegularExpression>

namespace content_record_access {

namespace {

using Json = nlohmann::ordered_json;

const QString baseUrlMessage =
    QStringLiteral("PocketBase content URL must be an HTTPS origin or base path.");

QString quoted(const QString& text) {
    return QLatin1Char('"') + text + QLatin1Char('"');
}

// "https://host[:port]" and the "/"-led, still encoded path segments of a checked base.
struct Base {
    QByteArray origin;
    QByteArray path;
};

// Splits a base into origin and cleaned path, so that later code can join bytes without looking at
// slashes again.
Base parseBase(const QString& baseUrl) {
    QString text = text_rules::trimBlank(baseUrl);
    // A text of slashes alone ends up empty here, which the isEmpty test below turns into the
    // FormatException.
    while (text.endsWith(QLatin1Char('/'))) {
        text.chop(1);
    }
    const QUrl url(text, QUrl::StrictMode);
    if (text.isEmpty() || !url.isValid() || url.scheme() != QLatin1String("https") ||
        url.host().isEmpty() || !url.userInfo().isEmpty() || url.hasQuery() || url.hasFragment()) {
        throw FormatException(baseUrlMessage);
    }
    Base base;
    // User information was refused above, so the authority holds just the host and, where given,
    // the port.
    base.origin = "https://" + url.authority(QUrl::FullyEncoded).toUtf8();
    const QByteArray path = url.path(QUrl::FullyEncoded).toUtf8();
    // Splitting "/a//b" gives "", "a", "" and "b"; dropping the empty parts leaves "/a/b". A bare
    // origin leaves the path empty, so "/api" follows the host directly.
    for (const QByteArray& segment : path.split('/')) {
        if (!segment.isEmpty()) {
            base.path += '/' + segment;
        }
    }
    return base;
}

// The collection goes in unencoded, so callers must have run assertSlug on it. Bytes are returned
// rather than a QUrl so that chunksUris can measure the encoded length.
QByteArray recordsAddress(const Base& base, const QString& collection, const QString& filter,
                          int perPage) {
    return base.origin + base.path + "/api/collections/" + collection.toUtf8() +
           "/records?perPage=" + QByteArray::number(perPage) + "&filter=" + formEncode(filter) +
           "&sort=" + formEncode(QStringLiteral("-updated")) +
           "&fields=" + formEncode(recordFields);
}

QUrl toUrl(const QByteArray& encoded) {
    return QUrl::fromEncoded(encoded, QUrl::StrictMode);
}

// The key is placed between the quotes without escaping, which holds only for a slug: it has no
// quote or backslash that could end the literal early.
QString keyFilter(const QString& key) {
    return QStringLiteral("key=\"") + key + QStringLiteral("\" && enabled=true");
}

// The pointer leads into `object` and lasts only as long as that object stays unchanged. A member
// holding JSON null still gives a non-null pointer; nullptr means the member is absent or the
// value is no object.
const Json* member(const Json& object, const char* key) {
    if (!object.is_object()) {
        return nullptr;
    }
    const auto it = object.find(key);
    return it == object.end() ? nullptr : &*it;
}

// Nothing is trimmed, so a text of spaces counts as non-empty.
std::optional<QString> nonEmptyText(const Json* value) {
    if (value == nullptr || !value->is_string() || value->get_ref<const std::string&>().empty()) {
        return std::nullopt;
    }
    return QString::fromStdString(value->get_ref<const std::string&>());
}

} // namespace

// The pattern is tested before the length, so a value that breaks both rules is reported for its
// characters.
void assertSlug(const QString& value, const QString& name) {
    static const QRegularExpression pattern =
        text_rules::wholeTextPattern(QStringLiteral("[a-z0-9_]+"));
    if (!text_rules::matchesWhole(pattern, value)) {
        throw ArgumentError(name, value, QStringLiteral("Must match [a-z0-9_]+"));
    }
    if (value.size() > maxSlugLength) {
        throw ArgumentError(
            name, value, QStringLiteral("Must be at most %1 characters long").arg(maxSlugLength));
    }
}

QByteArray formEncode(const QString& text) {
    const QByteArray utf8 = text.toUtf8();
    QByteArray out;
    // Each byte grows to at most three, so the appends below need no reallocation.
    out.reserve(utf8.size() * 3);
    static const char hex[] = "0123456789ABCDEF";
    for (const char c : utf8) {
        // Plain char may be signed; without the cast a byte such as 0xC3 could be negative and
        // index outside `hex`. As unsigned it gives "%C3".
        const auto b = static_cast<unsigned char>(c);
        if ((b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z') || (b >= '0' && b <= '9') ||
            b == '-' || b == '.' || b == '_' || b == '~') {
            out += c;
        } else if (b == ' ') {
            out += '+';
        } else {
            out += '%';
            out += hex[b >> 4];
            out += hex[b & 0x0F];
        }
    }
    return out;
}

QUrl recordsUri(const QString& baseUrl, const QString& collection, const QString& filter,
                int perPage) {
    // Checked before the base is parsed, so with both wrong the ArgumentError is the one thrown.
    assertSlug(collection, QStringLiteral("collection"));
    return toUrl(recordsAddress(parseBase(baseUrl), collection, filter, perPage));
}

QUrl manifestUri(const QString& baseUrl, const QString& collection, const QString& key) {
    assertSlug(key, QStringLiteral("manifestKey"));
    return recordsUri(baseUrl, collection, keyFilter(key), 2);
}

QUrl legacyContentUri(const QString& baseUrl, const QString& collection, const QString& key) {
    assertSlug(key, QStringLiteral("contentKey"));
    // Two records are requested for a single key so that a duplicate becomes visible:
    // singleLegacyRecord throws on a second entry, which a page of one would hide.
    return recordsUri(baseUrl, collection, keyFilter(key), 2);
}

// Keys "a" and "b" give (key="a" || key="b") && enabled=true; the parentheses make the enabled
// test apply to every key. An empty list would give "()", so chunksUris returns before calling
// this.
QString chunksFilter(const QStringList& keys) {
    QStringList terms;
    terms.reserve(keys.size());
    for (const QString& key : keys) {
        terms.append(QStringLiteral("key=\"") + key + QLatin1Char('"'));
    }
    return QLatin1Char('(') + terms.join(QStringLiteral(" || ")) +
           QStringLiteral(") && enabled=true");
}

QList<QUrl> chunksUris(const QString& baseUrl, const QString& collection, const QStringList& keys) {
    assertSlug(collection, QStringLiteral("collection"));
    for (const QString& key : keys) {
        assertSlug(key, QStringLiteral("chunkKey"));
    }
    // The slugs are already checked at this point but the base is not, so an empty key list gives
    // no address even for a malformed base.
    if (keys.isEmpty()) {
        return {};
    }
    const Base base = parseBase(baseUrl);
    // Room for two records per key lets a duplicate of each show up in the answer. A full batch of
    // 250 keys asks for 500, exactly maxPageSize.
    auto address = [&](const QStringList& batch) {
        return recordsAddress(base, collection, chunksFilter(batch),
                              2 * static_cast<int>(batch.size()));
    };
    QList<QUrl> uris;
    QStringList batch;
    // Greedy split: a key joins the batch unless that would break a limit, in which case the batch
    // is sent and the key starts the next one. With 600 keys short enough that length never
    // decides, the batches hold 250, 250 and 100. A lone key is accepted even if its address alone
    // reaches maxAddressBytes.
    for (const QString& key : keys) {
        QStringList grown = batch;
        grown.append(key);
        if (!batch.isEmpty() &&
            (grown.size() > maxKeysPerRequest || address(grown).size() >= maxAddressBytes)) {
            uris.append(toUrl(address(batch)));
            grown = QStringList{key};
        }
        batch = std::move(grown);
    }
    uris.append(toUrl(address(batch)));
    return uris;
}

// Takes the response by value so that payload objects can be moved out of it instead of copied.
std::map<QString, Json> extractRecordPayloadsByKey(Json response) {
    std::map<QString, Json> payloads;
    if (!response.is_object()) {
        return payloads;
    }
    const auto items = response.find("items");
    if (items == response.end() || !items->is_array()) {
        return payloads;
    }
    for (Json& record : *items) {
        const std::optional<QString> key = nonEmptyText(member(record, "key"));
        if (!key) {
            continue;
        }
        // A key counts as taken once a payload was stored for it. An earlier record with a blank
        // payload therefore blocks nothing, while after a stored one any further record with that
        // key throws, before its own payload is looked at.
        if (payloads.count(*key) != 0) {
            throw FormatException(QStringLiteral("Duplicate enabled content record for ") +
                                  quoted(*key) + QLatin1Char('.'));
        }
        // A key was found, which proves that the record is an object and that find applies.
        const auto payload = record.find("payload");
        if (payload == record.end()) {
            continue;
        }
        if (payload->is_string()) {
            const std::string& text = payload->get_ref<const std::string&>();
            // Blank text has to be skipped before parsing, since the reader throws on text that is
            // not JSON.
            if (text_rules::isBlankUtf8(QByteArrayView(text.data(), qsizetype(text.size())))) {
                continue;
            }
            Json decoded = json_reader::parse(QByteArrayView(text.data(), qsizetype(text.size())));
            if (decoded.is_object()) {
                payloads.emplace(*key, std::move(decoded));
            }
        } else if (payload->is_object()) {
            payloads.emplace(*key, std::move(*payload));
        }
    }
    return payloads;
}

std::optional<Json> singleLegacyRecord(const Json& response) {
    const Json* items = member(response, "items");
    if (items == nullptr || !items->is_array()) {
        return std::nullopt;
    }
    // Entries are counted whatever their type, so two entries throw even if neither is an object.
    if (items->size() > 1) {
        throw FormatException(
            QStringLiteral("Duplicate enabled legacy content records for \"medical_content\"."));
    }
    if (items->size() == 1 && items->front().is_object()) {
        return items->front();
    }
    return std::nullopt;
}

std::optional<QString> extractChecksum(const Json& response) {
    // Presence alone decides: a null or empty "checksum" on the response gives none and does not
    // fall back to the record.
    if (const Json* own = member(response, "checksum")) {
        return nonEmptyText(own);
    }
    const std::optional<Json> record = singleLegacyRecord(response);
    if (!record) {
        return std::nullopt;
    }
    return nonEmptyText(member(*record, "checksum"));
}

std::optional<Json> extractBundlePayload(Json response) {
    if (member(response, "schemaVersion") != nullptr) {
        return response;
    }
    std::optional<Json> record = singleLegacyRecord(response);
    if (!record) {
        return std::nullopt;
    }
    std::optional<Json> bundle;
    const Json* payload = member(*record, "payload");
    if (payload != nullptr && payload->is_string()) {
        const std::string& text = payload->get_ref<const std::string&>();
        // There is no blank test here, unlike in extractRecordPayloadsByKey, so blank text goes to
        // the reader too.
        Json decoded = json_reader::parse(QByteArrayView(text.data(), qsizetype(text.size())));
        if (decoded.is_object()) {
            bundle = std::move(decoded);
        }
    } else if (payload != nullptr && payload->is_object()) {
        bundle = *payload;
    }
    // Also reached when the payload text decoded to something other than an object, such as an
    // array.
    if (!bundle) {
        if (member(*record, "schemaVersion") == nullptr) {
            return std::nullopt;
        }
        bundle = *record;
    }
    // Only absent names are filled; a null already in the bundle stays. If the bundle is the
    // record itself, a name missing there becomes null.
    for (const char* name : {"schemaVersion", "contentVersion", "minAppVersion", "checksum"}) {
        if (!bundle->contains(name)) {
            const Json* value = member(*record, name);
            (*bundle)[name] = value != nullptr ? *value : Json();
        }
    }
    if (!bundle->contains("generatedAt")) {
        const Json* updated = member(*record, "updated");
        (*bundle)["generatedAt"] = updated != nullptr ? *updated : Json();
    }
    return bundle;
}

} // namespace content_record_access
