#include "system/services/content_record_client.h"

#include "system/platform/background_work.h"

#include <QCoro/QCoroTimer>

#include <algorithm>

namespace {

using Json = nlohmann::ordered_json;

QCoro::Task<> sleepFor(std::chrono::milliseconds time) {
    const background_work::Step step;
    co_await QCoro::sleepFor(time);
}

// The time left before the client's deadline, when it has one.
std::optional<std::chrono::milliseconds> timeLeft(const ContentRecordClient& client) {
    if (!client.deadline) {
        return std::nullopt;
    }
    return std::chrono::duration_cast<std::chrono::milliseconds>(*client.deadline -
                                                                 std::chrono::steady_clock::now());
}

// A request given `timeout` may last three times as long in all (connection, then a body that
// keeps coming): the time-out that keeps the whole request within `left`.
std::chrono::milliseconds requestTimeoutWithin(std::chrono::milliseconds timeout,
                                               std::chrono::milliseconds left) {
    return std::clamp(left / remote_config_http::wholeRequestFactor, std::chrono::milliseconds(1),
                      timeout);
}

QCoro::Task<std::optional<Json>> fetchWithRetryOn(ContentRecordClient client, QUrl url,
                                                  bool carriesPayload) {
    const remote_config_http::FetchJson fetch =
        client.fetchJson ? client.fetchJson : remote_config_http::fetcher();
    const ContentRecordClient::Delay delay = client.delay ? client.delay : sleepFor;
    const std::chrono::milliseconds timeout =
        carriesPayload ? client.payloadTimeout : client.requestTimeout;
    for (int attempt = 1; attempt <= client.maxAttempts; ++attempt) {
        const std::optional<std::chrono::milliseconds> left = timeLeft(client);
        if (left && left->count() <= 0) {
            break;
        }
        std::optional<Json> value;
        try {
            value = co_await fetch(url, left ? requestTimeoutWithin(timeout, *left) : timeout);
        } catch (...) {
            value.reset();
        }
        if (value) {
            co_return value;
        }
        if (attempt < client.maxAttempts) {
            const std::optional<std::chrono::milliseconds> before = timeLeft(client);
            if (before && *before <= client.retryDelay) {
                break; // no time for another attempt after the pause
            }
            co_await delay(client.retryDelay);
        }
    }
    co_return std::nullopt;
}

QCoro::Task<std::optional<Json>> fetchChunkRecordsOn(ContentRecordClient client, QStringList keys) {
    const QList<QUrl> uris = client.chunksUris(keys);
    Json merged = {{"items", Json::array()}};
    for (const QUrl& uri : uris) {
        std::optional<Json> response = co_await fetchWithRetryOn(client, uri, true);
        if (!response) {
            co_return std::nullopt;
        }
        const auto items = response->find("items");
        if (items != response->end() && items->is_array()) {
            for (Json& item : *items) {
                merged["items"].push_back(std::move(item));
            }
        }
    }
    co_return merged;
}

// Addresses are built inside the coroutines, so their faults reach the caller when it awaits.
QCoro::Task<std::optional<Json>> fetchManifestOn(ContentRecordClient client) {
    co_return co_await fetchWithRetryOn(client, client.manifestUri(), false);
}

QCoro::Task<std::optional<Json>> fetchLegacyOn(ContentRecordClient client) {
    co_return co_await fetchWithRetryOn(client, client.legacyContentUri(), true);
}

} // namespace

QUrl ContentRecordClient::manifestUri() const {
    return content_record_access::manifestUri(baseUrl, collection, manifestKey);
}

QUrl ContentRecordClient::legacyContentUri() const {
    return content_record_access::legacyContentUri(baseUrl, collection, contentKey);
}

QList<QUrl> ContentRecordClient::chunksUris(const QStringList& keys) const {
    return content_record_access::chunksUris(baseUrl, collection, keys);
}

QCoro::Task<std::optional<Json>> ContentRecordClient::fetchWithRetry(QUrl url,
                                                                     bool carriesPayload) const {
    return fetchWithRetryOn(*this, std::move(url), carriesPayload);
}

QCoro::Task<std::optional<Json>> ContentRecordClient::fetchManifestRecords() const {
    return fetchManifestOn(*this);
}

QCoro::Task<std::optional<Json>> ContentRecordClient::fetchLegacyRecords() const {
    return fetchLegacyOn(*this);
}

QCoro::Task<std::optional<Json>> ContentRecordClient::fetchChunkRecords(QStringList keys) const {
    return fetchChunkRecordsOn(*this, std::move(keys));
}
