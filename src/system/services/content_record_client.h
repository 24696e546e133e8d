#pragma once

#include "core/services/content_record_access.h"
#include "system/services/remote_config_http.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <nlohmann/json.hpp>

#include <chrono>
#include <functional>
#include <optional>

// Fetches the content back end's records: the manifest, the legacy single record and the
// chunks, one chunk a request (so that no answer has to hold more than one chunk, however much
// content there is, and the reply cap still guards each), each through the JSON GET with a
// bounded retry. A plain value holding the settings of
// the content service; every coroutine works on its own copy, so the object may go away while
// a request runs.
//
// Address faults (a base address that is not an HTTPS origin or base path, a collection or
// key that is not a slug) throw FormatException or ArgumentError out of the address functions
// and, when awaited, out of the fetches; network faults never throw, they yield nothing.
struct ContentRecordClient {
    // Waits for the given time; the retry pause. Injected so tests need not wait.
    using Delay = std::function<QCoro::Task<>(std::chrono::milliseconds)>;
    // Makes the request of one chunk's records for fetchChunkRecord, given this client without
    // it (whose fetchChunkRecord is the request made by default). Injected so tests can make a
    // request fail before its answer in ways no server can (a fault raised while it is made).
    using ChunkRequest = std::function<QCoro::Task<std::optional<nlohmann::ordered_json>>(
        ContentRecordClient client, QString key, remote_config_http::Received received)>;

    QString baseUrl;
    QString collection = content_record_access::defaultCollection;
    QString manifestKey = content_record_access::manifestKey;
    QString contentKey = content_record_access::contentKey;
    // Requests without payloads (the manifest) and requests that carry them (chunks, the
    // legacy bundle): a request fails once no byte has moved for its time-out.
    std::chrono::milliseconds requestTimeout{2000};
    std::chrono::milliseconds payloadTimeout{90000};
    // The longest one request may last in all while its bytes keep coming; unset: three times
    // its time-out.
    std::optional<std::chrono::milliseconds> wholeRequestLimit;
    int maxAttempts = 2;
    std::chrono::milliseconds retryDelay{1500};
    // The JSON GET; remote_config_http::getRemoteJson with the system's trust when empty.
    remote_config_http::FetchJson fetchJson;
    // A one-shot timer when empty.
    Delay delay;
    // The chunk address fetched with retry when empty.
    ChunkRequest chunkRequest;
    // The end of the whole operation these requests serve, when it has one: no request or
    // retry pause outlasts it (a request still running then is ended), and none starts after
    // it. It never shortens a request's time-out: a request that makes progress runs on.
    std::optional<std::chrono::steady_clock::time_point> deadline;

    QUrl manifestUri() const;
    QUrl legacyContentUri() const;
    // One address for a small set, more when one would break the address or page limits.
    QList<QUrl> chunksUris(const QStringList& keys) const;
    // The address of one chunk's records (page size 2).
    QUrl chunkUri(const QString& key) const;

    // At most maxAttempts GETs of `url` with the payload or the request time-out (and the whole
    // request limit, both cut to what is left of the deadline), the pause between two of them;
    // the first object obtained, or nothing after the last failure (no pause after it).
    // `received` is called when an attempt's answer is in, before it is decoded (see
    // remote_config_http::Received).
    QCoro::Task<std::optional<nlohmann::ordered_json>>
    fetchWithRetry(QUrl url, bool carriesPayload = false,
                   remote_config_http::Received received = {}) const;

    // The record list of the manifest record (request time-out), of the legacy record (payload
    // time-out).
    QCoro::Task<std::optional<nlohmann::ordered_json>> fetchManifestRecords() const;
    QCoro::Task<std::optional<nlohmann::ordered_json>> fetchLegacyRecords() const;
    // The record list of one chunk (chunkUri, payload time-out; or chunkRequest). A fault
    // raised while the request is made (an address fault) is raised when it is awaited.
    QCoro::Task<std::optional<nlohmann::ordered_json>>
    fetchChunkRecord(QString key, remote_config_http::Received received = {}) const;
};
