/*
 * Builds the addresses of content records and fetches them as JSON, with a limited number of
 * attempts, a timeout for each request and an optional deadline for the whole operation. The
 * public fetch methods pass a copy of the client into a coroutine, so a running task does not
 * depend on the object it was started from. They end in one retry loop, except that a chunk fetch
 * goes to the client's chunkRequest when that is set. A request that fails or throws in that loop
 * is retried, and the caller finally gets an empty optional.
 */
#include "system/services/content_record_client.h"

#include "system/platform/background_work.h"

#include <QCoro/QCoroTimer>

#include <algorithm>
#include <utility>

namespace {

using Json = nlohmann::ordered_json;

QCoro::Task<> sleepFor(std::chrono::milliseconds time) {
    // Lives in the coroutine frame, so it lasts for the whole pause.
    const background_work::Step step;
    co_await QCoro::sleepFor(time);
}

// The time left before the client's deadline, when it has one.
std::optional<std::chrono::milliseconds> timeLeft(const ContentRecordClient& client) {
    // Empty means no deadline at all, as opposed to zero or less, which means the deadline has
    // passed.
    if (!client.deadline) {
        return std::nullopt;
    }
    // The cast cuts off fractions, so 0.9 ms left becomes 0 and counts as no time left.
    return std::chrono::duration_cast<std::chrono::milliseconds>(*client.deadline -
                                                                 std::chrono::steady_clock::now());
}

// The limits of one request given `timeout`: no byte for `timeout` ends it, and so does the end
// of its whole-request limit or of the time `left` of the operation, whichever comes first.
remote_config_http::RequestLimits limitsOf(const ContentRecordClient& client,
                                           std::chrono::milliseconds timeout,
                                           const std::optional<std::chrono::milliseconds>& left) {
    remote_config_http::RequestLimits limits = remote_config_http::RequestLimits::of(timeout);
    if (client.wholeRequestLimit) {
        limits.whole = *client.wholeRequestLimit;
    }
    if (left) {
        // The remaining time can only shorten the limit: with a limit of 20000 ms, 5000 ms left
        // gives 5000 and 30000 ms left gives 20000. The limit must be at least 1 ms, since clamp
        // needs its lower bound not to exceed its upper one.
        limits.whole = std::clamp(*left, std::chrono::milliseconds(1), limits.whole);
    }
    return limits;
}

QCoro::Task<std::optional<Json>> fetchWithRetryOn(ContentRecordClient client, QUrl url,
                                                  bool carriesPayload,
                                                  remote_config_http::Received received) {
    const remote_config_http::FetchJson fetch =
        client.fetchJson ? client.fetchJson : remote_config_http::fetcher();
    const ContentRecordClient::Delay delay = client.delay ? client.delay : sleepFor;
    const std::chrono::milliseconds timeout =
        carriesPayload ? client.payloadTimeout : client.requestTimeout;
    // With maxAttempts at 0 or below no request is made and the result is empty.
    for (int attempt = 1; attempt <= client.maxAttempts; ++attempt) {
        const std::optional<std::chrono::milliseconds> left = timeLeft(client);
        // Checked before each attempt, because earlier requests and pauses use up the same
        // deadline.
        if (left && left->count() <= 0) {
            break;
        }
        std::optional<Json> value;
        try {
            // The address and the callback are passed without being moved, since a later attempt
            // needs them again. The limits are worked out anew from the time left.
            value = co_await fetch(url, limitsOf(client, timeout, left), received);
        } catch (...) {
            value.reset();
        }
        if (value) {
            co_return value;
        }
        // No pause follows the last attempt, as it would only delay the empty result.
        if (attempt < client.maxAttempts) {
            const std::optional<std::chrono::milliseconds> before = timeLeft(client);
            // Equal counts as too short: with 500 ms left and a pause of 500 ms, nothing would
            // remain for the request.
            if (before && *before <= client.retryDelay) {
                break; // no time for another attempt after the pause
            }
            co_await delay(client.retryDelay);
        }
    }
    co_return std::nullopt;
}

// Addresses are built inside the coroutines, so their faults reach the caller when it awaits.
QCoro::Task<std::optional<Json>> fetchManifestOn(ContentRecordClient client) {
    co_return co_await fetchWithRetryOn(client, client.manifestUri(), false, {});
}

QCoro::Task<std::optional<Json>> fetchLegacyOn(ContentRecordClient client) {
    // The true selects the payload timeout, while the manifest fetch above uses the request
    // timeout.
    co_return co_await fetchWithRetryOn(client, client.legacyContentUri(), true, {});
}

QCoro::Task<std::optional<Json>> fetchChunkOn(ContentRecordClient client, QString key,
                                              remote_config_http::Received received) {
    if (client.chunkRequest) {
        // The hook is taken out of this copy before the client is passed to it. If the hook calls
        // fetchChunkRecord on the client it receives, that call takes the ordinary path below and
        // does not come back to the hook.
        const ContentRecordClient::ChunkRequest request = std::exchange(client.chunkRequest, {});
        co_return co_await request(std::move(client), std::move(key), std::move(received));
    }
    co_return co_await fetchWithRetryOn(client, client.chunkUri(key), true, std::move(received));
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

QUrl ContentRecordClient::chunkUri(const QString& key) const {
    // Relies on chunksUris giving at least one address for a single key, because first() needs a
    // list that is not empty.
    return content_record_access::chunksUris(baseUrl, collection, {key}).first();
}

QCoro::Task<std::optional<Json>>
ContentRecordClient::fetchWithRetry(QUrl url, bool carriesPayload,
                                    remote_config_http::Received received) const {
    return fetchWithRetryOn(*this, std::move(url), carriesPayload, std::move(received));
}

QCoro::Task<std::optional<Json>> ContentRecordClient::fetchManifestRecords() const {
    return fetchManifestOn(*this);
}

QCoro::Task<std::optional<Json>> ContentRecordClient::fetchLegacyRecords() const {
    return fetchLegacyOn(*this);
}

QCoro::Task<std::optional<Json>>
ContentRecordClient::fetchChunkRecord(QString key, remote_config_http::Received received) const {
    return fetchChunkOn(*this, std::move(key), std::move(received));
}
