/*
 * Runs GETs for JSON as coroutines that end in a decoded object or in nothing. The overloads build
 * on one another: a single time-out becomes RequestLimits, the options become a client, and the
 * overload taking a client sends the request, checks the answer and has a worker thread decode the
 * body. fetcher goes straight to that last overload with a client kept between calls. The
 * coroutines turn exceptions into an empty optional, so a caller cannot tell a time-out from
 * malformed JSON.
 */
#include "system/services/remote_config_http.h"

#include "core/services/content_record_access.h"
#include "core/services/json_reader.h"
#include "system/platform/interface_thread_work.h"
#include "system/platform/worker_threads.h"

#include <algorithm>
#include <climits>
#include <functional>
#include <memory>

namespace remote_config_http {

namespace {

// Whole milliseconds from 1 to INT_MAX, as the HTTP client takes them.
int clientMs(std::chrono::milliseconds time) {
    // The clamp works on 64 bits before the cast, so a huge count cannot wrap into a negative
    // limit, and 0 becomes 1.
    return static_cast<int>(std::clamp<qint64>(time.count(), 1, INT_MAX));
}

} // namespace

RequestLimits RequestLimits::of(std::chrono::milliseconds timeout) {
    // Dividing first tests for overflow without causing it: with the factor 3 the bound is
    // 715,827,882 ms, so 20,000 gives 60,000 and a larger time-out than the bound gives INT_MAX.
    const qint64 whole = timeout.count() > INT_MAX / wholeRequestFactor
                             ? qint64(INT_MAX)
                             : wholeRequestFactor * timeout.count();
    return RequestLimits{timeout, std::chrono::milliseconds(whole)};
}

QCoro::Task<std::optional<nlohmann::ordered_json>>
getRemoteJson(QUrl url, std::chrono::milliseconds timeout, HttpClientOptions options) {
    return getRemoteJson(std::move(url), RequestLimits::of(timeout), std::move(options));
}

QCoro::Task<std::optional<nlohmann::ordered_json>> getRemoteJson(QUrl url, RequestLimits limits,
                                                                 HttpClientOptions options) {
    HttpClientPtr client;
    // This try covers the making of the client; the awaited overload has a catch of its own for
    // the request.
    try {
        options.connectionTimeoutMs = clientMs(limits.stall);
        client = makeHttpClient(std::move(options));
    } catch (...) {
        co_return std::nullopt;
    }
    co_return co_await getRemoteJson(std::move(client), std::move(url), limits);
}

QCoro::Task<std::optional<nlohmann::ordered_json>>
getRemoteJson(HttpClientPtr client, QUrl url, RequestLimits limits, Received received) {
    try {
        HttpRequest request;
        request.stallMs = clientMs(limits.stall);
        request.url = std::move(url);
        request.headers = {{"accept", "application/json"}};
        request.deadlineMs = clientMs(limits.whole);
        request.maxBodyBytes = content_record_access::maxResponseBytes;
        HttpResponse response = co_await client->get(std::move(request));
        if (response.transportError || response.status != 200) {
            co_return std::nullopt;
        }
        // An exception from the callback lands in the outer catch and discards the answer.
        if (received) {
            received();
        }
        // A body of up to 32 MB is decoded on a worker, so the interface thread keeps turning.
        auto body = std::make_shared<QByteArray>(std::move(response.body));
        // Leaves no second reference to the bytes, so that clearing *body on the worker can free
        // them.
        response.body = QByteArray();
        std::function<std::optional<nlohmann::ordered_json>()> decode =
            [body]() -> std::optional<nlohmann::ordered_json> {
            try {
                interface_thread_work::note(interface_thread_work::Step::answerDecode,
                                            body->size());
                nlohmann::ordered_json value = json_reader::parse(*body);
                *body = QByteArray();
                // Valid JSON such as [1, 2] or 5 ends here, since callers are promised an object.
                if (!value.is_object()) {
                    return std::nullopt;
                }
                return value;
            } catch (...) {
                *body = QByteArray();
                return std::nullopt;
            }
        };
        std::optional<nlohmann::ordered_json> value =
            co_await worker_threads::onWorkerThread(std::move(decode));
        co_return value;
    } catch (...) {
        co_return std::nullopt;
    }
}

FetchJson fetcher(HttpClientOptions options) {
    struct Shared {
        HttpClientOptions options;
        HttpClientPtr client; // made on the first request, in its thread
    };
    // Copies of the returned function copy this pointer, not the struct, so they see the same
    // client. No lock guards it: calls must not overlap across threads.
    auto shared = std::make_shared<Shared>();
    shared->options = std::move(options);
    return [shared](QUrl url, RequestLimits limits, Received received) {
        if (!shared->client) {
            shared->client = makeHttpClient(shared->options);
        }
        return getRemoteJson(shared->client, std::move(url), limits, std::move(received));
    };
}

} // namespace remote_config_http
