#include "system/services/remote_config_http.h"

#include "core/services/content_record_access.h"
#include "core/services/json_reader.h"

#include <algorithm>
#include <climits>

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
        const HttpResponse response = co_await client->get(std::move(request));
        if (response.transportError || response.status != 200) {
            co_return std::nullopt;
        }
        nlohmann::ordered_json value = json_reader::parse(response.body);
        if (!value.is_object()) {
            co_return std::nullopt;
        }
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
