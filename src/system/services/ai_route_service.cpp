/*
 * Builds a ranked answer to a question locally first, then tries to improve it over HTTP. The
 * remote path is a chain of gates (credential texts, parsed credential, endpoint, a 200 response,
 * a readable answer), and a stop at any of them leaves the local ranking as the result. The poster
 * and credential source are injectable functions, with defaults derived from the settings. The
 * coroutines are static or free functions taking their arguments by value, so a suspended request
 * depends on no service object.
 */
#include "system/services/ai_route_service.h"

#include "core/models/ai_client_credential.h"
#include "core/services/ai_route_ranking.h"
#include "core/text/text_rules.h"

#include <algorithm>
#include <climits>

// Shared as const by copies of the service and by running requests, so nothing in it changes after
// construction.
struct AiRouteService::Parts {
    RemoteConfigSettings settings;
    std::chrono::milliseconds timeout;
    AiPoster poster;
    AiCredentialSource credentials;
};

namespace {

QCoro::Task<std::optional<AiCredentialTexts>> credentialOf(QString clientId, QString clientSecret) {
    co_return AiCredentialTexts{std::move(clientId), std::move(clientSecret)};
}

QCoro::Task<std::optional<AiPostResponse>> postOnce(HttpClientOptions options, QUrl address,
                                                    ai_route::HeaderList headers, QByteArray body,
                                                    std::chrono::milliseconds timeout) {
    try {
        // The clamp keeps the narrowing to int in range and the limit positive: a timeout of 0 or
        // -5 ms becomes 1, a huge one INT_MAX. Head and body each get the full limit, so 35000 ms
        // allows up to about 70 seconds in total.
        const int limitMs = int(std::clamp<qint64>(timeout.count(), 1, INT_MAX));
        // The two limits below are the only ones: no idle limit may cut a slow head short.
        options.connectionTimeoutMs = 0;
        const HttpClientPtr client = makeHttpClient(std::move(options));
        HttpRequest request;
        request.url = std::move(address);
        request.headers = std::move(headers);
        request.body = std::move(body);
        request.deadlineMs = 0;
        request.headDeadlineMs = limitMs;
        request.bodyDeadlineMs = limitMs;
        request.maxBodyBytes = AiRouteService::maxAnswerBytes;
        HttpResponse response = co_await client->post(std::move(request));
        // Only a transport fault counts as no response here; an HTTP error such as 500 is passed
        // on with its status for the caller to judge.
        if (response.transportError) {
            co_return std::nullopt;
        }
        co_return AiPostResponse{response.status, std::move(response.body)};
    } catch (...) {
        co_return std::nullopt;
    }
}

} // namespace

AiPoster defaultAiPoster(HttpClientOptions options) {
    // This lambda is a plain function that hands a copy of the options to the coroutine. Were it a
    // coroutine itself, its capture could die with the poster while a request was suspended.
    return [options](QUrl address, ai_route::HeaderList headers, QByteArray body,
                     std::chrono::milliseconds timeout) {
        return postOnce(options, std::move(address), std::move(headers), std::move(body), timeout);
    };
}

AiRouteService AiRouteService::fromBuild() {
    return AiRouteService(RemoteConfigSettings::fromBuild());
}

AiRouteService::AiRouteService(RemoteConfigSettings settings, std::chrono::milliseconds timeout,
                               AiPoster poster, AiCredentialSource credentials) {
    // Both defaults read the settings, so they must be made before the settings are moved into the
    // shared parts below.
    if (!poster) {
        poster = defaultAiPoster(settings.httpClientOptions());
    }
    if (!credentials) {
        credentials = [id = settings.aiClientId, secret = settings.aiClientSecret] {
            return credentialOf(id, secret);
        };
    }
    d = std::make_shared<const Parts>(
        Parts{std::move(settings), timeout, std::move(poster), std::move(credentials)});
}

const RemoteConfigSettings& AiRouteService::settings() const {
    return d->settings;
}

std::chrono::milliseconds AiRouteService::timeout() const {
    return d->timeout;
}

QCoro::Task<AiRouteResult> AiRouteService::route(QString question,
                                                 std::optional<AiMatchTypeSet> allowed,
                                                 ContentCatalogPtr catalog, QString lang) const {
    // Passing the shared pointer by value lets the returned task outlive this object.
    return routeWith(d, std::move(question), allowed, std::move(catalog), std::move(lang));
}

QList<AiRouteMatch> AiRouteService::localFallback(const std::optional<AiMatchTypeSet>& allowed,
                                                  const ContentCatalogPtr& catalog,
                                                  const QString& lang, const QString& question) {
    return ai_route::localFallback(allowed, catalog, lang, question);
}

nlohmann::ordered_json
AiRouteService::buildCatalogIndex(const ContentCatalogPtr& catalog, const QString& lang,
                                  const std::optional<AiMatchTypeSet>& allowed) {
    return ai_route::buildCatalogIndex(catalog, lang, allowed);
}

QCoro::Task<AiRouteResult> AiRouteService::routeWith(std::shared_ptr<const Parts> parts,
                                                     QString question,
                                                     std::optional<AiMatchTypeSet> allowed,
                                                     ContentCatalogPtr catalog, QString lang) {
    const QString trimmed = text_rules::trimBlank(question);
    if (trimmed.isEmpty()) {
        co_return AiRouteResult{{}, false};
    }
    QList<AiRouteMatch> local;
    // A ranking that throws counts as an empty one, so the remote path still gets its chance.
    try {
        local = ai_route::localFallback(allowed, catalog, lang, trimmed);
    } catch (...) {
        local.clear();
    }
    // Leaving here means that the credential source is not called and no request is built.
    if (!parts->settings.isAiRouteConfigured()) {
        co_return AiRouteResult{local, true};
    }
    const std::optional<QList<AiRouteMatch>> remote =
        co_await routeRemote(parts, trimmed, allowed, catalog, lang);
    // An answer with no matches is treated like a failure, so the local ranking is kept and
    // flagged as fallback.
    if (!remote || remote->isEmpty()) {
        co_return AiRouteResult{local, true};
    }
    co_return AiRouteResult{ai_route::mergeRemoteAndLocal(*remote, local), false};
}

QCoro::Task<std::optional<QList<AiRouteMatch>>>
AiRouteService::routeRemote(std::shared_ptr<const Parts> parts, QString question,
                            std::optional<AiMatchTypeSet> allowed, ContentCatalogPtr catalog,
                            QString lang) {
    try {
        const std::optional<AiCredentialTexts> texts = co_await parts->credentials();
        if (!texts) {
            co_return std::nullopt;
        }
        // Either text may be absent; parsing decides whether the pair is usable before any request
        // data is put together.
        const std::optional<AiClientCredential> credential =
            AiClientCredential::tryParse(texts->clientId, texts->clientSecret);
        if (!credential) {
            co_return std::nullopt;
        }
        const std::optional<QUrl> endpoint =
            ai_route::routeEndpoint(parts->settings.baseUrl, parts->settings.aiRoutePath);
        if (!endpoint) {
            co_return std::nullopt;
        }
        QByteArray body = ai_route::requestBody(question, lang, catalog, allowed);
        ai_route::HeaderList headers = ai_route::requestHeaders(*credential);
        const std::optional<AiPostResponse> response =
            co_await parts->poster(*endpoint, std::move(headers), std::move(body), parts->timeout);
        // Exactly 200 is required: a 204 or an unfollowed 302 also ends in the local ranking.
        if (!response || response->status != 200) {
            co_return std::nullopt;
        }
        // The answer is read against the same kinds, catalog and language that the request was
        // built from.
        co_return ai_route::readRouteAnswer(response->body, allowed, catalog, lang);
    } catch (...) {
        // Covers exceptions from injected functions as well as from building or reading the
        // messages, so the caller sees one kind of failure.
        co_return std::nullopt;
    }
}
