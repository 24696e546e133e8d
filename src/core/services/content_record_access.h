#pragma once

#include "core/models/format_errors.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <nlohmann/json.hpp>

#include <map>
#include <optional>

// The addresses and answers of the content back end: the record-list endpoint of a PocketBase
// collection, GET {base}/api/collections/{collection}/records with the query keys perPage,
// filter, sort and fields, and the records it lists ("key", "payload" as JSON text or object,
// and on the legacy single-record path "checksum", the versions and "updated"). Pure: the
// requests themselves are made by the system layer (remote_config_http, ContentRecordClient).
//
// Address faults throw: FormatException for a base address that is not an HTTPS origin or base
// path, ArgumentError for a collection or key that is not a slug. Extraction faults throw
// FormatException (two usable records under one key) or the JSON reader's JsonFormatException
// (a payload text that is not JSON).
namespace content_record_access {

inline const QString defaultCollection = QStringLiteral("content_bundles");
inline const QString manifestKey = QStringLiteral("medical_content_manifest");
inline const QString contentKey = QStringLiteral("medical_content");

// The record members every request asks for.
inline const QString recordFields =
    QStringLiteral("key,enabled,schemaVersion,contentVersion,minAppVersion,payload,checksum,"
                   "updated");

// A response body, declared or read, may hold at most this many bytes (32 MiB); exactly this
// many are accepted.
inline constexpr qint64 maxResponseBytes = 33554432;

// A record key or collection name is at most this long, so it stays a valid file name.
inline constexpr int maxSlugLength = 128;

// A request address stays below this many bytes: front ends refuse longer request lines (nginx
// answers 414 above 8 KiB).
inline constexpr int maxAddressBytes = 8000;

// PocketBase returns at most this many records per page whatever perPage asks, so one chunk
// request names at most half as many keys (perPage is twice the keys).
inline constexpr int maxPageSize = 500;
inline constexpr int maxKeysPerRequest = maxPageSize / 2;

// Accepts a value of "^[a-z0-9_]+$" (at most maxSlugLength characters); otherwise throws an
// ArgumentError carrying `name`, the value and "Must match [a-z0-9_]+" (or, for a longer
// value, "Must be at most 128 characters long").
void assertSlug(const QString& value, const QString& name);

// A text as a form-encoded query value: a blank becomes "+", ASCII letters, digits and "-._~"
// stay, every other character is percent-encoded as UTF-8 (upper-case hexadecimal).
QByteArray formEncode(const QString& text);

// The record-list address: the base address trimmed of blanks and of every trailing "/", its
// non-empty path segments, then api/collections/{collection}/records, with perPage, filter,
// sort=-updated and fields, in that order, form-encoded. Throws FormatException("PocketBase
// content URL must be an HTTPS origin or base path.") for a base that does not parse or has
// another scheme, no host, user information, a query or a fragment; ArgumentError
// ("collection") for a collection that is not a slug.
QUrl recordsUri(const QString& baseUrl, const QString& collection, const QString& filter,
                int perPage);

// key="{key}" && enabled=true, perPage 2; the key checked under "manifestKey" and "contentKey".
QUrl manifestUri(const QString& baseUrl, const QString& collection,
                 const QString& key = manifestKey);
QUrl legacyContentUri(const QString& baseUrl, const QString& collection,
                      const QString& key = contentKey);

// The addresses that list the enabled records of these keys: (key="k1" || key="k2" ...) &&
// enabled=true with perPage twice the keys of each address. A set whose address fits in
// maxAddressBytes and maxKeysPerRequest is one address; a larger one is split, in key order,
// into as few addresses as keep within both. Every key is checked first (ArgumentError
// "chunkKey"). No keys: no address.
QList<QUrl> chunksUris(const QString& baseUrl, const QString& collection, const QStringList& keys);

// The filter of one chunk request.
QString chunksFilter(const QStringList& keys);

// Record key -> payload object of a record-list response. Records are taken in response order;
// one that is not an object or has no non-empty text "key" is skipped; a payload text blank
// after trimming, a payload that decodes or is anything but an object, is skipped and leaves the
// key free. A second usable payload for a key throws FormatException("Duplicate enabled content
// record for "{key}"."); a payload text that is not JSON throws the reader's error.
std::map<QString, nlohmann::ordered_json>
extractRecordPayloadsByKey(nlohmann::ordered_json response);

// The one record of a legacy response: none without an "items" array of exactly one object;
// more than one entry throws FormatException("Duplicate enabled legacy content records for
// "medical_content".").
std::optional<nlohmann::ordered_json> singleLegacyRecord(const nlohmann::ordered_json& response);

// The legacy checksum: the response's own "checksum" when it has that member (a non-empty text,
// else none), otherwise the single record's non-empty text "checksum".
std::optional<QString> extractChecksum(const nlohmann::ordered_json& response);

// The legacy bundle: the response itself when it has "schemaVersion"; otherwise the single
// record's payload (a text decoded as JSON, or an object), or the record itself when its
// payload is neither and it has "schemaVersion"; then completed from the record with
// "schemaVersion", "contentVersion", "minAppVersion" and "checksum" (the record's value, null
// without one) and "generatedAt" (the record's "updated"), each only where it is missing.
std::optional<nlohmann::ordered_json> extractBundlePayload(nlohmann::ordered_json response);

} // namespace content_record_access
