/*
 * Builds the address, headers and JSON body of a routing request and turns the endpoint's answer
 * back into matches. The candidate list comes from the per-catalog routing cache as ready JSON
 * text, so the body is assembled around that text and only the question and language are
 * serialised per call. Reading goes the other way: parse, check the shape, then filter element by
 * element against the allowed kinds and the catalog's titles. An unusable address or answer comes
 * back as an empty optional, while an element that merely does not fit is skipped.
 */
#include "core/services/ai_route_wire.h"

#include "core/services/canonical_json.h"
#include "core/services/json_reader.h"
#include "core/text/number_text.h"
#include "core/text/text_rules.h"

#include <QSet>

#include <algorithm>
#include <cmath>

namespace ai_route {

namespace {

using Json = nlohmann::ordered_json;

// A finite confidence clamped to 0..1; anything else counts 0.
double clampedConfidence(double value) {
    // std::clamp would let NaN through, because both of its comparisons are false for it. Infinity
    // also ends here and counts 0, not 1.
    if (!std::isfinite(value)) {
        return 0.0;
    }
    return std::clamp(value, 0.0, 1.0);
}

// A number 1.7 gives 1.0 and a text that reads as 0.85 gives 0.85; a missing value, a boolean or a
// list gives 0, so a bad confidence does not cost the match itself.
double confidenceOf(const Json& element) {
    const auto it = element.find("confidence");
    if (it == element.end()) {
        return 0.0;
    }
    if (it->is_number()) {
        return clampedConfidence(it->get<double>());
    }
    if (it->is_string()) {
        const std::optional<double> read =
            number_text::readDecimal(QString::fromStdString(it->get_ref<const std::string&>()));
        return read ? clampedConfidence(*read) : 0.0;
    }
    return 0.0;
}

// Thrown inside the reader when the answer as a whole is unusable.
struct UnusableAnswer {};

// The kind an element names; none for a missing value, null or an unknown word. A "type" that
// is present but not a text makes the whole answer unusable.
std::optional<AiMatchType> kindOf(const Json& element) {
    const auto it = element.find("type");
    if (it == element.end() || it->is_null()) {
        return std::nullopt;
    }
    // The exception leaves the element loop of readRouteAnswer, so matches collected before this
    // element are dropped too.
    if (!it->is_string()) {
        throw UnusableAnswer{};
    }
    return ai_match_type::fromWireWord(QString::fromStdString(it->get_ref<const std::string&>()));
}

} // namespace

std::optional<QUrl> routeEndpoint(const QString& baseUrl, const QString& routePath) {
    const QString base = text_rules::trimBlank(baseUrl);
    QString route = text_rules::trimBlank(routePath);
    if (base.isEmpty() || route.isEmpty()) {
        return std::nullopt;
    }
    QUrl url(base, QUrl::StrictMode);
    // Only the path is replaced further down, so a query, fragment or user information in the base
    // would otherwise stay in the request address. QUrl lower-cases the scheme while parsing, so
    // "HTTPS" passes as well.
    if (!url.isValid() || url.isRelative() || url.scheme() != QLatin1String("https") ||
        url.host().isEmpty() || !url.userInfo().isEmpty() || url.hasQuery() || url.hasFragment()) {
        return std::nullopt;
    }
    // Base path "/api/" with route "v1/ai" becomes "/api/v1/ai"; a base without a path leaves the
    // route alone.
    QString path = url.path(QUrl::FullyEncoded);
    while (path.endsWith(QLatin1Char('/'))) {
        path.chop(1);
    }
    if (!route.startsWith(QLatin1Char('/'))) {
        route.prepend(QLatin1Char('/'));
    }
    // The base path was taken in encoded form, and tolerant mode reads its percent sequences as
    // such; decoded mode would turn "%20" into "%2520".
    url.setPath(path + route, QUrl::TolerantMode);
    if (!url.isValid()) {
        return std::nullopt;
    }
    return url;
}

HeaderList requestHeaders(const AiClientCredential& credential) {
    return {
        {QByteArrayLiteral("Content-Type"), QByteArrayLiteral("application/json")},
        {QByteArrayLiteral("X-AI-Client-Id"), credential.clientId().toLatin1()},
        {QByteArrayLiteral("X-AI-Client-Secret"), credential.clientSecret().toLatin1()},
    };
}

Json buildCatalogIndex(const ContentCatalogPtr& catalog, const QString& lang,
                       const std::optional<AiMatchTypeSet>& allowed) {
    if (!catalog) {
        return Json::array();
    }
    // This is the same cached text that requestBody embeds, so both show the same candidates. The
    // view below borrows its bytes, so the pointer must be held until parsing is done.
    const std::shared_ptr<const std::string> items =
        routingFor(catalog)->requestItemsJson(kindMask(allowed), lang);
    return json_reader::parse(QByteArrayView(items->data(), qsizetype(items->size())));
}

QByteArray requestBody(const QString& query, const QString& lang, const ContentCatalogPtr& catalog,
                       const std::optional<AiMatchTypeSet>& allowed) {
    const std::shared_ptr<const std::string> items =
        catalog ? routingFor(catalog)->requestItemsJson(kindMask(allowed), lang)
                : std::make_shared<const std::string>("[]");
    std::string out;
    // One UTF-16 unit needs at most 3 bytes in UTF-8. Escapes can make the text longer, in which
    // case the string simply grows.
    out.reserve(items->size() + size_t(query.size()) * 3 + 64);
    out += "{\"query\":";
    canonical_json::appendCompact(out, Json(query.toStdString()));
    out += ",\"lang\":";
    canonical_json::appendCompact(out, Json(lang.toStdString()));
    out += ",\"items\":";
    // Already JSON, so it goes in as it stands; passing it through the writer would turn the list
    // into one quoted string. Without a catalog it is "[]".
    out += *items;
    out += '}';
    return QByteArray::fromStdString(out);
}

std::optional<QList<AiRouteMatch>> readRouteAnswer(QByteArrayView body,
                                                   const std::optional<AiMatchTypeSet>& allowed,
                                                   const ContentCatalogPtr& catalog,
                                                   const QString& lang) {
    Json answer;
    try {
        answer = json_reader::parse(body);
    } catch (const std::exception&) {
        return std::nullopt;
    }
    if (!answer.is_object()) {
        return std::nullopt;
    }
    const auto matches = answer.find("matches");
    if (matches == answer.end() || !matches->is_array()) {
        return std::nullopt;
    }
    const std::shared_ptr<const CatalogRouting> routing = routingFor(catalog);
    QList<AiRouteMatch> read;
    QSet<QString> keys;
    try {
        for (const Json& element : *matches) {
            // The limit counts accepted matches, not elements looked at: skipped ones take no
            // place. Elements after the fifth match are not examined, so a "type" that is not a
            // text does no harm there.
            if (read.size() >= maxRemoteMatches) {
                break;
            }
            if (!element.is_object()) {
                continue;
            }
            // Read before the id is checked, so a "type" that is not a text voids the answer even
            // when the element has no usable id.
            const std::optional<AiMatchType> type = kindOf(element);
            const auto idValue = element.find("id");
            if (!type || idValue == element.end() || !idValue->is_string()) {
                continue;
            }
            if (allowed && !allowed->contains(*type)) {
                continue;
            }
            const QString id = QString::fromStdString(idValue->get_ref<const std::string&>());
            std::optional<QString> title = routing->resolveTitle(*type, id, lang);
            if (!title) {
                continue;
            }
            const QString key = matchKey(*type, id);
            // The first element of a key wins along with its confidence: the same item sent with
            // 0.9 and then 0.4 stays at 0.9.
            if (keys.contains(key)) {
                continue;
            }
            keys.insert(key);
            read.append(AiRouteMatch{id, *type, *std::move(title),
                                     ai_match_type::routePrefix(*type) + id,
                                     confidenceOf(element)});
        }
    } catch (const UnusableAnswer&) {
        return std::nullopt;
    }
    // May be empty: a well-formed answer without a usable element differs from none, which stands
    // for an unusable answer.
    return read;
}

} // namespace ai_route
