#pragma once

#include "core/models/ai_route_result.h"
#include "core/services/ai_route_wire.h"
#include "system/config/remote_config_settings.h"
#include "system/platform/http_client.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QString>
#include <QUrl>

#include <nlohmann/json.hpp>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

// What the routing endpoint answered: its status and whole body.
struct AiPostResponse {
    int status = 0;
    QByteArray body;
};

// Performs one routing request: (address, headers in order, body, time-out) -> the response,
// or none when no complete response arrived (connection or TLS fault, a time-out, a body over
// the cap). Never throws.
using AiPoster = std::function<QCoro::Task<std::optional<AiPostResponse>>(
    QUrl address, ai_route::HeaderList headers, QByteArray body,
    std::chrono::milliseconds timeout)>;

// The client id and secret as the settings give them, unchecked; either may be missing.
struct AiCredentialTexts {
    std::optional<QString> clientId;
    std::optional<QString> clientSecret;
};

// Yields the credential texts, or nothing. Never throws.
using AiCredentialSource = std::function<QCoro::Task<std::optional<AiCredentialTexts>>()>;

// Answers a triage question with a short ranked list of the catalog's flowcharts, wizards and
// calculators. It always ranks them itself (ai_route::localFallback); when remote routing is
// switched on and a valid client credential is set, it also sends the question with the
// candidate list to the back end's routing endpoint and merges the answer with its own ranking.
// Every failure of the remote path ends in the local ranking with the fallback flag set.
//
// Nothing of a request is logged or kept: not the secret, not the question, not the answer.
// Copies share one body; a running route() keeps what it needs alive.
class AiRouteService {
public:
    static constexpr std::chrono::milliseconds defaultTimeout{35000};
    // The routing answer may hold this many bytes; a longer one counts as no answer.
    static constexpr qint64 maxAnswerBytes = 1024 * 1024;

    // The service of the application: the build settings, the default poster trusting the
    // build's extra authority, the build's credential, 35 seconds.
    static AiRouteService fromBuild();

    // A service over these settings. An empty poster stands for the default poster with the
    // settings' authorities; an empty credential source for the settings' own client id and
    // secret. `timeout` bounds the wait for the answer's head and then for its body.
    explicit AiRouteService(RemoteConfigSettings settings,
                            std::chrono::milliseconds timeout = defaultTimeout,
                            AiPoster poster = {}, AiCredentialSource credentials = {});

    // Routes a question. A question that is blank after trimming gives no matches and the
    // fallback flag false. Otherwise the local ranking is computed first; without remote
    // routing, or when the endpoint fails or contributes nothing, it is the answer (fallback
    // true); else the merge of the endpoint's matches with it (fallback false). `allowed` none
    // means every kind. Never throws.
    QCoro::Task<AiRouteResult> route(QString question, std::optional<AiMatchTypeSet> allowed,
                                     ContentCatalogPtr catalog, QString lang) const;

    // The local ranking alone (at most 5 matches, best first).
    static QList<AiRouteMatch> localFallback(const std::optional<AiMatchTypeSet>& allowed,
                                             const ContentCatalogPtr& catalog, const QString& lang,
                                             const QString& question);

    // The candidate list that a routing request carries.
    static nlohmann::ordered_json buildCatalogIndex(const ContentCatalogPtr& catalog,
                                                    const QString& lang,
                                                    const std::optional<AiMatchTypeSet>& allowed);

    const RemoteConfigSettings& settings() const;
    std::chrono::milliseconds timeout() const;

private:
    struct Parts;
    static QCoro::Task<AiRouteResult> routeWith(std::shared_ptr<const Parts> parts,
                                                QString question,
                                                std::optional<AiMatchTypeSet> allowed,
                                                ContentCatalogPtr catalog, QString lang);
    static QCoro::Task<std::optional<QList<AiRouteMatch>>>
    routeRemote(std::shared_ptr<const Parts> parts, QString question,
                std::optional<AiMatchTypeSet> allowed, ContentCatalogPtr catalog, QString lang);

    std::shared_ptr<const Parts> d;
};

// The default poster: a new HTTP client (trusting the options' extra authorities, TLS always
// verified) for each request, closed when it ends; a POST of the body with the headers in their
// order; no redirect followed (a redirect is an answer with its status); at most `timeout` until
// the response head arrives, then at most `timeout` again for the body, which may hold
// AiRouteService::maxAnswerBytes.
AiPoster defaultAiPoster(HttpClientOptions options);
