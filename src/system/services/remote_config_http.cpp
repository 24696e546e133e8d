#include "system/services/remote_config_http.h"

#include "core/services/content_record_access.h"
#include "core/services/json_reader.h"
#include "system/platform/worker_threads.h"

#include <algorithm>
#include <climits>
#include <functional>
#include <memory>

namespace remote_config_http {

QCoro::Task<std::optional<nlohmann::ordered_json>>
getRemoteJson(QUrl url, std::chrono::milliseconds timeout, HttpClientOptions options) {
    try {
        const int timeoutMs = static_cast<int>(std::max<qint64>(timeout.count(), 1));
        options.connectionTimeoutMs = timeoutMs;
        const HttpClientPtr client = makeHttpClient(std::move(options));
        HttpRequest request;
        request.url = std::move(url);
        request.headers = {{"accept", "application/json"}};
        request.deadlineMs =
            timeoutMs > INT_MAX / wholeRequestFactor ? INT_MAX : wholeRequestFactor * timeoutMs;
        request.maxBodyBytes = content_record_access::maxResponseBytes;
        HttpResponse response = co_await client->get(std::move(request));
        if (response.transportError || response.status != 200) {
            co_return std::nullopt;
        }
        // A body of up to 32 MB is decoded on a worker, so the interface thread keeps turning.
        auto body = std::make_shared<QByteArray>(std::move(response.body));
        response.body = QByteArray();
        std::function<std::optional<nlohmann::ordered_json>()> decode =
            [body]() -> std::optional<nlohmann::ordered_json> {
            try {
                nlohmann::ordered_json value = json_reader::parse(*body);
                *body = QByteArray();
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
    return [options](QUrl url, std::chrono::milliseconds timeout) {
        return getRemoteJson(std::move(url), timeout, options);
    };
}

} // namespace remote_config_http
