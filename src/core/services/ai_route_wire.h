#pragma once

#include "core/models/ai_client_credential.h"
#include "core/models/ai_route_result.h"
#include "core/services/ai_route_ranking.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QUrl>

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <utility>

// The wire format of the back end's routing endpoint: where the request goes, its headers and
// body, and how its answer is read. The endpoint can only name items of the catalog: every id
// it answers is resolved against the catalog and the route is built here.
namespace ai_route {

using HeaderList = QList<std::pair<QByteArray, QByteArray>>;

// The routing address: the base address (trimmed) must be absolute with the scheme "https", a
// host, and no user information, query or fragment; its path loses every trailing "/" and gets
// the routing path, with a "/" in front when the path has none. Scheme, host and port stay.
// None for an unusable base address or a blank routing path.
std::optional<QUrl> routeEndpoint(const QString& baseUrl, const QString& routePath);

// The headers of a routing request, in this order: "Content-Type: application/json",
// "X-AI-Client-Id", "X-AI-Client-Secret".
HeaderList requestHeaders(const AiClientCredential& credential);

// The candidate list of a routing request: every flowchart, then every wizard, then every
// calculator of the catalog, in catalog order and each kind only when allowed (all when none is
// given). Each candidate holds "id", "type", "title", "category", then "subtitle" (flowcharts
// and wizards, when not empty) and "keywords" (a flowchart's keywords, a wizard's subtitle, a
// calculator's keywords; when not empty), in this key order.
nlohmann::ordered_json buildCatalogIndex(const ContentCatalogPtr& catalog, const QString& lang,
                                         const std::optional<AiMatchTypeSet>& allowed);

// The request body, compact UTF-8 JSON: {"query": the question as typed (trimmed), "lang",
// "items": the candidates}. Raises canonical_json::JsonWriteError for a question that is not
// well-formed text.
QByteArray requestBody(const QString& query, const QString& lang, const ContentCatalogPtr& catalog,
                       const std::optional<AiMatchTypeSet>& allowed);

// Reads the endpoint's answer (the body of a 200 response). None when the body is not JSON, not
// an object, has no "matches" list, or an element's "type" is present but not a text. Otherwise
// the usable elements in the endpoint's order, at most 5: an element needs a known kind ("calc"
// names a calculator) that is allowed, a text id that the catalog holds for that kind, and a
// match key not taken before; its title comes from the catalog in the language, its route from
// the kind's prefix and the id, its confidence from a number or a decimal text clamped to 0..1
// (0 for anything else, for a text that does not read, and for a value that is not finite).
std::optional<QList<AiRouteMatch>> readRouteAnswer(QByteArrayView body,
                                                   const std::optional<AiMatchTypeSet>& allowed,
                                                   const ContentCatalogPtr& catalog,
                                                   const QString& lang);

inline constexpr int maxRemoteMatches = 5;

} // namespace ai_route
