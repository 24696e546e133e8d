/*
 * Converts a history entry to and from its stored JSON object. Reading has two kinds of failure:
 * content that is merely absent or unknown gives no entry or skips one match, while a value of a
 * wrong type raises AiHistoryFormatException and ends the reading of the whole entry. The member
 * helper treats null like a missing key for each field, and readTime and readMatch build on it.
 * Writing uses an ordered object, so the keys stay in the order they are set.
 */
#include "core/models/ai_history_entry.h"

#include "core/services/canonical_json.h"
#include "core/text/number_text.h"
#include "core/text/text_rules.h"

#include <cmath>
#include <limits>

namespace {

using Json = nlohmann::ordered_json;

// The widest span a date holds: 100,000,000 days either side of 1970-01-01 UTC.
constexpr double maxTimeMs = 8.64e15;

QString fromUtf8(const std::string& text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// The value under the key, or null when the key is absent.
const Json* member(const Json& object, const char* key) {
    // The pointer returned below refers into the object, so it must not outlive it.
    const auto it = object.find(key);
    if (it == object.end() || it->is_null()) {
        return nullptr;
    }
    return &*it;
}

// Never returns, which lets callers use the value straight after their type check without a branch
// of their own.
[[noreturn]] void fail(const char* key, const char* expected) {
    throw AiHistoryFormatException(QStringLiteral("History value \"%1\" must be %2.")
                                       .arg(QLatin1String(key), QLatin1String(expected)));
}

// The text form of any JSON value: a text as it stands, a number in its usual form, true and
// false as words, lists and objects as compact JSON.
QString textForm(const Json& value) {
    switch (value.type()) {
    case Json::value_t::string:
        return fromUtf8(value.get_ref<const std::string&>());
    // Signed and unsigned integers are read through their own types, so an id above the signed
    // 64-bit range, such as 18446744073709551615, keeps its digits.
    case Json::value_t::number_integer:
        return QString::number(value.get<std::int64_t>());
    case Json::value_t::number_unsigned:
        return QString::number(value.get<std::uint64_t>());
    case Json::value_t::number_float:
        return number_text::plainNumber(value.get<double>());
    case Json::value_t::boolean:
        return value.get<bool>() ? QStringLiteral("true") : QStringLiteral("false");
    default:
        return QString::fromUtf8(canonical_json::compactJsonEncode(value));
    }
}

QString optionalText(const Json& object, const char* key) {
    const Json* value = member(object, key);
    return value ? textForm(*value) : QString();
}

QDateTime readTime(const Json& object) {
    const Json* value = member(object, "t");
    if (value == nullptr) {
        return QDateTime::fromMSecsSinceEpoch(0);
    }
    if (!value->is_number()) {
        fail("t", "a number");
    }
    double ms = 0;
    // The library's integer test is true for unsigned values too, hence the second test; unsigned
    // values take the next branch.
    if (value->is_number_integer() && !value->is_number_unsigned()) {
        ms = static_cast<double>(value->get<std::int64_t>());
    } else if (value->is_number_unsigned()) {
        ms = static_cast<double>(value->get<std::uint64_t>());
    } else {
        // Cuts toward zero: 1.9 gives 1 and -1.9 gives -1.
        ms = std::trunc(value->get<double>());
    }
    // Written as a negated "within range" so that NaN, which fails every comparison, is refused as
    // well. It must come before the cast below, because casting a double outside the integer's
    // range is undefined.
    if (!(std::fabs(ms) <= maxTimeMs)) {
        throw AiHistoryFormatException(QStringLiteral("History time is out of range."));
    }
    return QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(ms));
}

std::optional<AiRouteMatch> readMatch(const Json& element) {
    if (!element.is_object()) {
        return std::nullopt;
    }
    const Json* typeValue = member(element, "ty");
    if (typeValue == nullptr) {
        return std::nullopt;
    }
    if (!typeValue->is_string()) {
        fail("ty", "a text");
    }
    const auto type =
        ai_match_type::fromWireWord(fromUtf8(typeValue->get_ref<const std::string&>()));
    // An unknown kind is skipped before the other keys are read, so a wrong type in its "c" does
    // not raise.
    if (!type) {
        return std::nullopt;
    }
    AiRouteMatch match;
    match.type = *type;
    match.id = optionalText(element, "id");
    match.title = optionalText(element, "ti");
    match.route = optionalText(element, "r");
    if (const Json* confidence = member(element, "c")) {
        if (!confidence->is_number()) {
            fail("c", "a number");
        }
        match.confidence = confidence->get<double>();
    }
    return match;
}

} // namespace

nlohmann::ordered_json AiHistoryEntry::toJson() const {
    Json matchList = Json::array();
    for (const AiRouteMatch& match : matches) {
        // The replacement affects the stored number alone; the match in memory keeps its value.
        const double confidence = std::isfinite(match.confidence) ? match.confidence : 0.0;
        Json item = Json::object();
        item["id"] = match.id.toStdString();
        item["ty"] = ai_match_type::wireWord(match.type).toStdString();
        item["ti"] = match.title.toStdString();
        item["r"] = match.route.toStdString();
        item["c"] = confidence;
        matchList.push_back(std::move(item));
    }
    Json object = Json::object();
    object["q"] = query.toStdString();
    // An invalid time is stored as 0 and therefore reads back as 1970-01-01 UTC.
    object["t"] = static_cast<std::int64_t>(time.isValid() ? time.toMSecsSinceEpoch() : 0);
    object["m"] = std::move(matchList);
    return object;
}

std::optional<AiHistoryEntry> AiHistoryEntry::fromJson(const nlohmann::ordered_json& object) {
    if (!object.is_object()) {
        return std::nullopt;
    }
    QString question;
    if (const Json* value = member(object, "q")) {
        if (!value->is_string()) {
            fail("q", "a text");
        }
        question = text_rules::trimBlank(fromUtf8(value->get_ref<const std::string&>()));
    }
    // Leaves before the time and the matches are read, so an entry with a blank question gives
    // none even when its "t" or "m" has a wrong type.
    if (question.isEmpty()) {
        return std::nullopt;
    }
    AiHistoryEntry entry;
    entry.query = question;
    entry.time = readTime(object);
    if (const Json* list = member(object, "m")) {
        if (!list->is_array()) {
            fail("m", "a list");
        }
        // Skipped elements leave no gap, and the rest keep their order. An empty or missing list
        // still gives an entry, with no matches.
        for (const Json& element : *list) {
            if (auto match = readMatch(element)) {
                entry.matches.append(std::move(*match));
            }
        }
    }
    return entry;
}
