/*
 * Turns a folder of JSON files into checked chunks with checksums, then mirrors them into one
 * PocketBase collection. readContentFolder does all local checks and returns a ContentFolder,
 * which publishContentFolder takes as it is, so the reading has to come first. The manifests are
 * not stored in the folder object but built from its envelope and chunk lists on request, so they
 * match the chunks at hand. Uploading runs through Api, which blocks on each request and keeps the
 * admin token between calls. Failures surface as exceptions that end the run; writes already made
 * on the server stay.
 */
#include "publisher.h"

#include "core/models/content_bundle.h"
#include "core/models/content_catalog.h"
#include "core/models/content_manifest.h"
#include "core/services/canonical_json.h"
#include "core/services/content_bundle_parser.h"
#include "core/services/content_link_validator.h"
#include "core/services/content_record_access.h"
#include "core/services/json_reader.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSslConfiguration>

#include <map>
#include <stdexcept>

using Json = nlohmann::ordered_json;

namespace {

// Declared noreturn so that a function such as readJson may end in a call to it without a return
// value.
[[noreturn]] void fail(const QString& message) {
    throw std::runtime_error(message.toStdString());
}

QByteArray readFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        fail(QStringLiteral("Cannot read %1: %2").arg(path, file.errorString()));
    }
    return file.readAll();
}

// The parser knows only the text, so its error gets the path put in front here. An unreadable file
// already names its path in readFile and passes through the catch untouched.
Json readJson(const QString& path) {
    try {
        return json_reader::parse(readFile(path));
    } catch (const JsonFormatException& error) {
        fail(path + QStringLiteral(": ") + error.toString());
    }
}

// "bytes" is the length of the same compact encoding that recordFor stores as the payload, without
// the escapes an answer adds. For {"a":1} it is 7, whereas replyBytesFor counts 9 for the text, 2
// for its quotes and 65536 of reserve.
Json chunkList(const QList<PublishedChunk>& chunks) {
    Json list = Json::array();
    for (const PublishedChunk& chunk : chunks) {
        list.push_back({{"key", chunk.key.toStdString()},
                        {"checksum", chunk.checksum.toStdString()},
                        {"bytes", canonical_json::compactJsonEncode(chunk.chunk).size()}});
    }
    return list;
}

// The version of the manifest format is fixed at 1, whatever the envelope says. The four other
// members are copied only when present; a gap is left for ContentManifest::parseMap to judge in
// readContentFolder.
Json manifestFor(const Json& envelope, const QList<PublishedChunk>& chunks) {
    Json manifest = Json::object();
    manifest["manifestSchemaVersion"] = 1;
    for (const char* key : {"schemaVersion", "contentVersion", "generatedAt", "minAppVersion"}) {
        if (envelope.contains(key)) {
            manifest[key] = envelope[key];
        }
    }
    manifest["chunks"] = chunkList(chunks);
    return manifest;
}

// Room in an answer for what surrounds a payload: the list's members and the record's id,
// collection, dates, key, versions and checksum (well under 2 KiB); kept generous.
constexpr qint64 answerReserve = 64 * 1024;

// One decimal, so 1572864 gives "1.5 MiB". Two close sizes can round to the same text, which is
// why the message on oversized chunks prints the exact bytes as well.
QString mebibytes(qint64 bytes) {
    return QString::number(double(bytes) / (1024.0 * 1024.0), 'f', 1) + QStringLiteral(" MiB");
}

} // namespace

qint64 replyCap() {
    return content_record_access::maxResponseBytes;
}

qint64 replyBytesFor(const Json& payload) {
    const QByteArray text = canonical_json::compactJsonEncode(payload);
    qint64 bytes = answerReserve + 2; // and the quotes of the text
    // Walks the UTF-8 bytes, not the characters: a two-byte letter such as é falls into the last
    // branch twice and counts 2.
    for (qsizetype i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c == '"' || c == '\\') {
            bytes += 2;
        } else if (c < 0x20 || c == '<' || c == '>' || c == '&') {
            bytes += 6;
        } else if (c == 0xE2 && i + 2 < text.size() &&
                   static_cast<unsigned char>(text[i + 1]) == 0x80 &&
                   (static_cast<unsigned char>(text[i + 2]) == 0xA8 ||
                    static_cast<unsigned char>(text[i + 2]) == 0xA9)) {
            bytes += 6; // U+2028, U+2029
            // Skips the two remaining bytes of the sequence; with the loop's own step, all three
            // bytes are consumed and counted once as 6. The bound on i + 2 above keeps a sequence
            // cut off at the end from being read past the text.
            i += 2;
        } else {
            bytes += 1;
        }
    }
    return bytes;
}

Json ContentFolder::manifest() const {
    return manifestFor(envelope, required);
}

// With no optional chunks there is no index to upsert, and an index record left from an earlier
// publish is then removed by the closing clean-up of publishContentFolder.
std::optional<Json> ContentFolder::marketIndex() const {
    if (optional.isEmpty()) {
        return std::nullopt;
    }
    return manifestFor(envelope, optional);
}

ContentFolder readContentFolder(const QString& path, bool unchecked) {
    ContentFolder folder;
    const QDir root(path);
    folder.envelope = readJson(root.filePath(QStringLiteral("manifest.json")));
    if (!folder.envelope.is_object()) {
        fail(root.filePath(QStringLiteral("manifest.json")) + QStringLiteral(" is no object."));
    }
    const QDir chunks(root.filePath(QStringLiteral("chunks")));
    // Sorting by name is what puts both chunk lists in key order. A missing chunks folder gives an
    // empty list here and is reported further down as holding no required chunk.
    const QStringList files = chunks.entryList({QStringLiteral("*.json")}, QDir::Files, QDir::Name);
    QList<ContentBundle> bundles;
    for (const QString& file : files) {
        // Drops only the last suffix: "a.b.json" gives the key "a.b", which assertSlug then judges
        // as a whole.
        const QString key = QFileInfo(file).completeBaseName();
        const QString filePath = chunks.filePath(file);
        try {
            content_record_access::assertSlug(key, QStringLiteral("chunkKey"));
        } catch (const ArgumentError& error) {
            fail(filePath + QStringLiteral(": ") + error.toString());
        }
        Json chunk = readJson(filePath);
        // Checked before the parse, so that an oversized folder is refused at once. A larger
        // record would publish and never download: the application refuses the answer.
        const qint64 answer = replyBytesFor(chunk);
        // A chunk that reaches the cap exactly still passes; only one byte more is refused.
        if (answer > replyCap()) {
            fail(QStringLiteral("%1: the chunk takes %2 bytes (%3) in the back end's answer, over "
                                "the application's cap of %4 bytes (%5); split its items over "
                                "more chunk files.")
                     .arg(filePath)
                     .arg(answer)
                     .arg(mebibytes(answer))
                     .arg(replyCap())
                     .arg(mebibytes(replyCap())));
        }
        try {
            // The parsed bundle serves the link check below. What gets published is the JSON as
            // read, so the parser's view of it does not alter the payload.
            bundles.append(ContentBundleParser::parseMap(chunk, false));
        } catch (const ContentBundleParseException& error) {
            fail(filePath + QStringLiteral(": ") + error.toString());
        }
        // The checksum is taken from the same JSON value that recordFor later encodes. Any change
        // to the chunk after this point would leave the two out of step.
        PublishedChunk published{key, chunk, content_manifest::chunkContentChecksum(chunk)};
        (content_manifest::isOptionalChunkKey(key) ? folder.optional : folder.required)
            .append(std::move(published));
    }
    if (folder.required.isEmpty()) {
        fail(QStringLiteral("%1 holds no required chunk.").arg(chunks.path()));
    }
    try {
        // The results are dropped: the parser is run only so that a manifest it rejects stops the
        // run before anything is sent.
        ContentManifest::parseMap(folder.manifest());
        if (const auto index = folder.marketIndex()) {
            ContentManifest::parseMap(*index);
        }
    } catch (const ContentManifestParseException& error) {
        fail(path + QStringLiteral(": ") + error.toString());
    }
    // Has to wait until every file is parsed, because the validator gets the required and optional
    // bundles together, and a link may lead from one chunk into another.
    if (!unchecked) {
        try {
            ContentLinkValidator::validateBundles(bundles, ContentCatalog::bundled());
        } catch (const ContentLinkValidationException& error) {
            fail(path + QStringLiteral(": ") + error.toString());
        }
    }
    return folder;
}

namespace {

// What the server said in a refusal: PocketBase's "message" (with its field errors), the
// title of a front's HTML page (nginx: "413 Request Entity Too Large"), else the start of it.
QString serverMessage(const QByteArray& answer) {
    try {
        const Json body = json_reader::parse(answer);
        if (body.is_object() && body.contains("message") && body["message"].is_string()) {
            QString message = QString::fromStdString(body["message"].get<std::string>());
            // PocketBase puts the reasons for single fields in "data", while "message" alone is
            // often general. The cut at 400 bytes keeps the error line short.
            if (body.contains("data") && body["data"].is_object() && !body["data"].empty()) {
                message +=
                    QLatin1Char(' ') +
                    QString::fromUtf8(canonical_json::compactJsonEncode(body["data"]).left(400));
            }
            return message;
        }
    } catch (...) {
        // Not JSON: a front's page.
    }
    const QString text = QString::fromUtf8(answer.left(2000));
    const qsizetype open = text.indexOf(QLatin1String("<title>"));
    const qsizetype close = text.indexOf(QLatin1String("</title>"));
    if (open >= 0 && close > open) {
        // 7 is the length of "<title>". For "<title>502 Bad Gateway</title>" open is 0 and close
        // is 22, so 15 characters are taken: "502 Bad Gateway".
        return text.mid(open + 7, close - open - 7).trimmed() + QStringLiteral(" (from the front)");
    }
    return text.left(600).trimmed();
}

// Synchronous admin requests on one connection (the tool does nothing else meanwhile).
class Api {
public:
    explicit Api(const PublishTarget& target) : m_target(target) {
        // Redirects are not followed, so the token and the password go only to the address given.
        // A 3xx arrives as an ordinary status, is not among the accepted ones and fails the call.
        m_manager.setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
        m_ssl = QSslConfiguration::defaultConfiguration();
        m_ssl.setPeerVerifyMode(QSslSocket::VerifyPeer);
        m_ssl.addCaCertificates(target.extraCaCertificates);
    }

    // Sends one request and waits for its end. A null body means no payload and no content type.
    // Any status outside `accepted` throws, so a caller that wants to handle one, such as 404,
    // must list it.
    Json call(const QByteArray& method, const QString& pathAndQuery, const Json& body = nullptr,
              QList<int> accepted = {200, 204}) {
        QNetworkRequest request(QUrl(m_target.baseUrl.toString() + pathAndQuery, QUrl::StrictMode));
        request.setSslConfiguration(m_ssl);
        // In milliseconds. A stalled transfer is aborted after two minutes, which also emits
        // finished; without it the loop below could wait for ever.
        request.setTransferTimeout(120000);
        request.setRawHeader("Accept", "application/json");
        request.setRawHeader("Accept-Encoding", "identity");
        if (!m_token.isEmpty()) {
            request.setRawHeader("Authorization", m_token);
        }
        QByteArray payload;
        if (!body.is_null()) {
            request.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
            payload = canonical_json::compactJsonEncode(body);
        }
        QNetworkReply* reply = m_manager.sendCustomRequest(request, method, payload);
        QEventLoop loop;
        // finished is delivered through the event loop, so connecting after the send but before
        // exec() does not miss it.
        QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        loop.exec();
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        const QByteArray answer = reply->readAll();
        const QString error = reply->errorString();
        // Tells an HTTP refusal from no HTTP answer at all, such as a failed connection or TLS
        // handshake. In the second case status is merely 0 and the text of the network error is
        // reported instead.
        const bool answered = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid();
        delete reply; // the loop has returned: nothing of the reply runs any more
        if (!answered || !accepted.contains(status)) {
            fail(QStringLiteral("%1 %2 (%3 bytes) failed: %4")
                     .arg(QString::fromLatin1(method), pathAndQuery)
                     .arg(payload.size())
                     .arg(answered
                              ? QStringLiteral("HTTP %1: %2").arg(status).arg(serverMessage(answer))
                              : error));
        }
        // A 204, as for a deletion, has no body to parse. An empty object lets callers use
        // contains() and value() without a special case.
        if (answer.trimmed().isEmpty()) {
            return Json::object();
        }
        return json_reader::parse(answer);
    }

    void setToken(QByteArray token) { m_token = std::move(token); }

private:
    // Held by reference: the target must outlive this object, as it does in publishContentFolder.
    const PublishTarget& m_target;
    QNetworkAccessManager m_manager;
    QSslConfiguration m_ssl;
    QByteArray m_token;
};

Json textField(const char* name, bool required = false) {
    return {{"name", name}, {"type", "text"}, {"required", required}};
}

// The name goes unquoted into the index statement, so it must have passed assertSlug first. The
// index on key is not unique; the server accepts several records with one key, and the upsert
// below has to cope with that.
Json collectionSchema(const QString& name) {
    return {
        {"name", name.toStdString()},
        {"type", "base"},
        // Anyone may list and read the records; only an admin may change them.
        {"listRule", ""},
        {"viewRule", ""},
        {"createRule", nullptr},
        {"updateRule", nullptr},
        {"deleteRule", nullptr},
        {"schema", Json::array({textField("key", true),
                                {{"name", "enabled"}, {"type", "bool"}},
                                {{"name", "schemaVersion"}, {"type", "number"}},
                                textField("contentVersion"),
                                textField("minAppVersion"),
                                textField("payload"),
                                textField("checksum")})},
        {"indexes", Json::array({"CREATE INDEX idx_" + name.toStdString() + "_key ON " +
                                 name.toStdString() + " (key)"})},
    };
}

// Serves chunks and manifests alike. The version members are copied out of the payload, with 1 or
// empty text when it lacks them; the two manifest records are passed an empty checksum.
Json recordFor(const QString& key, const Json& payload, const QString& checksum) {
    return {
        {"key", key.toStdString()},
        {"enabled", true},
        {"schemaVersion", payload.value("schemaVersion", Json(1))},
        {"contentVersion", payload.value("contentVersion", Json(""))},
        {"minAppVersion", payload.value("minAppVersion", Json(""))},
        // The payload as JSON text: kept byte for byte, so the chunk checksum holds.
        {"payload", canonical_json::compactJsonEncode(payload).toStdString()},
        {"checksum", checksum.toStdString()},
    };
}

} // namespace

void publishContentFolder(const PublishTarget& target, const ContentFolder& folder) {
    Api api(target);
    const Json auth = api.call("POST", QStringLiteral("/api/admins/auth-with-password"),
                               {{"identity", target.adminEmail.toStdString()},
                                {"password", target.adminPassword.toStdString()}});
    // From here on each call carries the token; the login above had to go without.
    api.setToken(QByteArray::fromStdString(auth.value("token", std::string())));

    const QString collection = target.collection;
    // Checked before its first use, since the name becomes part of request paths and of the index
    // statement.
    content_record_access::assertSlug(collection, QStringLiteral("collection"));
    // 404 is accepted because it means the collection is missing: its answer has no "id", which
    // leads to the creation below. An existing collection keeps its fields and rules as they are.
    const Json existing =
        api.call("GET", QStringLiteral("/api/collections/") + collection, nullptr, {200, 404});
    if (!existing.contains("id")) {
        api.call("POST", QStringLiteral("/api/collections"), collectionSchema(collection));
    }

    // key -> ids of the records stored now
    std::map<QString, QStringList> stored;
    const QString records =
        QStringLiteral("/api/collections/") + collection + QStringLiteral("/records");
    // All pages are read before the first write, so that new or deleted records cannot shift
    // entries between pages. With 1200 records the server reports 3 pages and the loop ends after
    // page 3; an answer without totalPages counts as a single page.
    for (int page = 1;; ++page) {
        const Json list = api.call(
            "GET", records + QStringLiteral("?perPage=500&fields=id,key&page=%1").arg(page));
        for (const Json& item : list.value("items", Json::array())) {
            stored[QString::fromStdString(item.value("key", ""))].append(
                QString::fromStdString(item.value("id", "")));
        }
        if (page >= list.value("totalPages", 1)) {
            break;
        }
    }

    QStringList published;
    auto upsert = [&](const QString& key, const Json& record) {
        // An unknown key gets an empty list here. The closing clean-up passes over it, because the
        // key is also put in `published`.
        QStringList& ids = stored[key];
        if (ids.isEmpty()) {
            api.call("POST", records, record);
        } else {
            // The first record is updated before its duplicates go, so the key stays present
            // throughout. With ids a, b and c, a is patched, then b and c are deleted.
            api.call("PATCH", records + u'/' + ids.first(), record);
            for (qsizetype i = 1; i < ids.size(); ++i) {
                api.call("DELETE", records + u'/' + ids[i]);
            }
        }
        published.append(key);
    };
    // Chunks first and the manifest last, so that a client never meets a manifest naming a
    // chunk that is not there yet.
    for (const QList<PublishedChunk>* chunks : {&folder.required, &folder.optional}) {
        for (const PublishedChunk& chunk : *chunks) {
            upsert(chunk.key, recordFor(chunk.key, chunk.chunk, chunk.checksum));
        }
    }
    if (const auto index = folder.marketIndex()) {
        upsert(ContentManifest::marketIndexRecordKey,
               recordFor(ContentManifest::marketIndexRecordKey, *index, QString()));
    }
    upsert(ContentManifest::recordKey,
           recordFor(ContentManifest::recordKey, folder.manifest(), QString()));
    // Runs after the new manifest is in place, so chunks named only by the old one stay available
    // until then. Whatever else the collection holds goes too, including records without a key,
    // which were gathered under the empty text.
    for (const auto& [key, ids] : stored) {
        if (!published.contains(key)) {
            for (const QString& id : ids) {
                api.call("DELETE", records + u'/' + id);
            }
        }
    }
}
