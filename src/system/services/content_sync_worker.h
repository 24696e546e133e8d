#pragma once

// The chunk steps of the content pipeline that run on workers (worker_threads.h): decoding,
// verifying, hashing and parsing chunks and extracting record payloads. Nothing here touches a
// QObject, the preference store or anything else the interface thread changes; results are
// handed back whole.

#include "core/models/content_bundle.h"
#include "system/platform/worker_threads.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QString>
#include <QStringList>

#include <nlohmann/json.hpp>

#include <exception>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace content_sync_worker {

using Json = nlohmann::ordered_json;

// Decodes a stored chunk and checks it against the checksum it is stored under: a text that is
// not an object raises "Content chunk "<key>" is not an object.", another checksum "Content
// chunk "<key>" failed its cached checksum verification." (ContentBundleParseException); a text
// that is not JSON the reader's error. The bytes are released as soon as they are decoded.
Json decodeVerifiedChunk(QByteArray utf8, const QString& checksum, const QString& key);

// A stored chunk text decodes to an object with this checksum.
bool chunkJsonMatchesChecksum(const QString& text, const QString& checksum);

// How many chunk texts have been decoded here in this process (a stored chunk by the two calls
// above, a payload text of an answer by extractPayloads), on any thread: what a test counts to
// see that each text is decoded once.
quint64 chunkTextDecodes();

// The record payloads of a chunk response by key (content_record_access::
// extractRecordPayloadsByKey), their texts decoded several at a time first. Worker only.
std::map<QString, Json> extractPayloads(Json response);

// What the heavy steps make of one fetched chunk: its checksum, its text as stored (the compact
// writer, members in the order received), when asked for the SHA-256 digest of that text's
// UTF-8 bytes, and its parse (links unchecked), or the parse's error.
struct PreparedChunk {
    QString checksum;
    QString text;
    QString textDigest;
    std::optional<ContentBundle> bundle;
    std::exception_ptr error;
};

// Hashes, writes and parses each payload, several at a time, and digests the texts of those
// `digestTexts` names (by position); the payloads are consumed. Worker only.
std::vector<PreparedChunk> prepareChunks(std::vector<Json*> payloads,
                                         std::vector<bool> digestTexts = {});

// A chunk response's payloads by key, extracted on a worker (extractPayloads), or the error
// the extraction raised (a duplicate record, a payload text that is not JSON). The response is
// released on the worker.
struct ExtractedPayloads {
    std::shared_ptr<std::map<QString, Json>> payloads;
    std::exception_ptr error;
};
QCoro::Task<ExtractedPayloads> extractPayloadsOnWorker(Json response);

// The prepared chunk (prepareChunks) of each wanted key that has a payload, made on workers,
// with the texts' digests when asked; the payloads are consumed and released there.
QCoro::Task<std::map<QString, PreparedChunk>>
prepareChunksOnWorker(std::shared_ptr<std::map<QString, Json>> payloads, QStringList keys,
                      bool digestTexts = false);

} // namespace content_sync_worker
