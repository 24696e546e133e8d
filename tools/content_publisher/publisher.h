#pragma once

#include <QList>
#include <QSslCertificate>
#include <QString>
#include <QStringList>

#include <nlohmann/json.hpp>

#include <optional>

#include <QUrl>

// One chunk of a content folder, ready to publish.
struct PublishedChunk {
    QString key;
    nlohmann::ordered_json chunk;
    QString checksum;
};

// A content folder:
//   manifest.json   the envelope: manifestSchemaVersion 1, schemaVersion, contentVersion,
//                   generatedAt, minAppVersion (no chunk list: it is made from the chunks)
//   chunks/<key>.json   one content bundle per chunk; keys starting with
//                   "medical_content_market_products" are the optional market catalogue
struct ContentFolder {
    nlohmann::ordered_json envelope;
    QList<PublishedChunk> required; // in key order
    QList<PublishedChunk> optional; // in key order

    // The manifest record's payload (the required chunks) and the market index's (the
    // optional ones; none when there are none).
    nlohmann::ordered_json manifest() const;
    std::optional<nlohmann::ordered_json> marketIndex() const;
};

// The most bytes the application reads in one answer of the back end
// (content_record_access::maxResponseBytes); the front's request-body limit is set to it.
qint64 replyCap();

// How many bytes a record holding this payload (as JSON text) takes in the back end's answer
// to a record-list request: the payload text with the escapes the back end writes (a quote or
// backslash two bytes, a control character, "<", ">", "&", U+2028 and U+2029 six), plus room
// for the record's other members and the list around it.
qint64 replyBytesFor(const nlohmann::ordered_json& payload);

// Reads and checks a content folder: every chunk's record fits in one answer under replyCap()
// (the application asks for one chunk a request); every chunk parses, and (unless `unchecked`) all
// chunks together pass the link validator against the built-in catalog. Throws std::runtime_error
// with a message naming the file for anything wrong.
ContentFolder readContentFolder(const QString& path, bool unchecked);

struct PublishTarget {
    QUrl baseUrl; // the back end behind its TLS front
    QString collection = QStringLiteral("content_bundles");
    QString adminEmail;
    QString adminPassword;
    QList<QSslCertificate> extraCaCertificates; // the trust of the front's certificate
};

// Publishes the folder: makes the collection when it is missing (fields key, enabled,
// schemaVersion, contentVersion, minAppVersion, payload, checksum; anyone may list and view,
// only an admin may change), upserts one enabled record per chunk with its payload as JSON text
// (the back end keeps text byte for byte, while a JSON field would be re-serialised: keys
// sorted, 1.0 written as 1, integers beyond 2^53 rounded, so its checksum would no longer
// hold), then the market index and the manifest last, then removes records of keys it did not
// publish. Throws std::runtime_error on any failure.
// Every request goes through the front over verified TLS.
void publishContentFolder(const PublishTarget& target, const ContentFolder& folder);
