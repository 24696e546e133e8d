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

// Fetches the content back end's records: the manifest, the legacy single record and chunk
// sets, each through the JSON GET with a bounded retry. A plain value holding the settings of
// the content service; every coroutine works on its own copy, so the object may go away while
// a request runs.
//
// Address faults (a base address that is not an HTTPS origin or base path, a collection or
// key that is not a slug) throw FormatException or ArgumentError out of the address functions
// and, when awaited, out of the fetches; network faults never throw, they yield nothing.
struct ContentRecordClient {
    // Waits for the given time; the retry pause. Injected so tests need not wait.
    using Delay = std::function<QCoro::Task<>(std::chrono::milliseconds)>;

    QString baseUrl;
    QString collection = content_record_access::defaultCollection;
    QString manifestKey = content_record_access::manifestKey;
    QString contentKey = content_record_access::contentKey;
    // Requests without payloads (the manifest) and requests that carry them (chunks, the
    // legacy bundle).
    std::chrono::milliseconds requestTimeout{2000};
    std::chrono::milliseconds payloadTimeout{90000};
    int maxAttempts = 2;
    std::chrono::milliseconds retryDelay{1500};
    // The JSON GET; remote_config_http::getRemoteJson with the system's trust when empty.
    remote_config_http::FetchJson fetchJson;
    // A one-shot timer when empty.
    Delay delay;
    // The end of the whole operation these requests serve, when it has one: no request or
    // retry pause outlasts it (each request's time-out shrinks to the time left), and none
    // starts after it.
    std::optional<std::chrono::steady_clock::time_point> deadline;

    QUrl manifestUri() const;
    QUrl legacyContentUri() const;
    // One address for a small set, more when one would break the address or page limits.
    QList<QUrl> chunksUris(const QStringList& keys) const;

    // At most maxAttempts GETs of `url` with the payload or the request time-out, the pause
    // between two of them; the first object obtained, or nothing after the last failure (no
    // pause after it).
    QCoro::Task<std::optional<nlohmann::ordered_json>>
    fetchWithRetry(QUrl url, bool carriesPayload = false) const;

    // The record list of the manifest record (request time-out), of the legacy record (payload
    // time-out).
    QCoro::Task<std::optional<nlohmann::ordered_json>> fetchManifestRecords() const;
    QCoro::Task<std::optional<nlohmann::ordered_json>> fetchLegacyRecords() const;
    // The records of these keys with the payload time-out: one record list whose "items" hold
    // the items of every request of chunksUris in order, or nothing as soon as one request
    // yields nothing. Asks for nothing and yields an empty list when there are no keys.
    QCoro::Task<std::optional<nlohmann::ordered_json>> fetchChunkRecords(QStringList keys) const;
};
