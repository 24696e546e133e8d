#include "core/services/json_reader.h"

#include <simdjson.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace json_reader {

namespace {

using Json = nlohmann::ordered_json;

// The digits of the largest magnitudes a 64-bit integer holds: 2^64 - 1 unsigned and 2^63 for
// a negative value.
constexpr std::string_view maxUnsigned = "18446744073709551615";
constexpr std::string_view maxNegative = "9223372036854775808";

bool isNumberChar(char c) {
    return (c >= '0' && c <= '9') || c == '-' || c == '+' || c == '.' || c == 'e' || c == 'E';
}

// True when an integer literal (an optional minus and digits) lies outside the 64-bit range.
bool integerOutOfRange(std::string_view literal) {
    const bool negative = !literal.empty() && literal.front() == '-';
    std::string_view digits = negative ? literal.substr(1) : literal;
    while (digits.size() > 1 && digits.front() == '0') {
        digits.remove_prefix(1); // not JSON anyway; the reader reports that
    }
    const std::string_view limit = negative ? maxNegative : maxUnsigned;
    return digits.size() > limit.size() || (digits.size() == limit.size() && digits > limit);
}

QString shortened(std::string_view text) {
    constexpr std::size_t shown = 32;
    QString out = QString::fromLatin1(text.data(), qsizetype(std::min(text.size(), shown)));
    if (text.size() > shown) {
        out += QChar(0x2026);
    }
    return out;
}

// One pass over the text outside strings that refuses what the library would accept wrongly or
// handle badly: a raw NUL (it stops at one and takes what came before it), nesting deeper than
// the cap, and integers beyond 64 bits (it turns those into doubles). For well-formed JSON the
// depth is exact; for anything else the library reports its own error.
void checkText(QByteArrayView text, int depthLimit) {
    int depth = 0;
    bool inString = false;
    const char* p = text.data();
    const char* const end = p + text.size();
    if (std::find(p, end, '\0') != end) {
        throw JsonFormatException(QStringLiteral("JSON text holds a NUL byte."));
    }
    while (p != end) {
        const char c = *p;
        if (inString) {
            if (c == '\\') {
                if (++p == end) {
                    break;
                }
            } else if (c == '"') {
                inString = false;
            }
            ++p;
            continue;
        }
        if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > depthLimit) {
                throw JsonFormatException(
                    QStringLiteral("JSON nesting is deeper than %1 levels.").arg(depthLimit));
            }
        } else if (c == ']' || c == '}') {
            --depth;
        } else if (c == '-' || (c >= '0' && c <= '9')) {
            const char* const start = p;
            bool integer = true;
            while (p != end && isNumberChar(*p)) {
                integer = integer && *p != '.' && *p != 'e' && *p != 'E';
                ++p;
            }
            const std::string_view literal(start, std::size_t(p - start));
            if (integer && integerOutOfRange(literal)) {
                throw JsonFormatException(QStringLiteral("JSON integer %1 is outside the 64-bit "
                                                         "range.")
                                              .arg(shortened(literal)));
            }
            continue;
        }
        ++p;
    }
}

// ---- The fast reading --------------------------------------------------------------------

// Thrown inside the fast reading for a document it does not copy; never leaves this file.
struct Refused {};

// True when the text, which is JSON, holds an integer written "-0" outside its texts.
bool holdsNegativeZeroInteger(const char* p, const char* const end) {
    constexpr std::string_view negativeZero = "-0";
    if (std::search(p, end, negativeZero.begin(), negativeZero.end()) == end) {
        return false; // not even inside a text
    }
    while (p != end) {
        const char c = *p++;
        if (c == '"') {
            // To the closing quote: the first one after an even run of backslashes.
            for (;;) {
                const auto* quote =
                    static_cast<const char*>(std::memchr(p, '"', std::size_t(end - p)));
                if (quote == nullptr) {
                    return false;
                }
                const char* before = quote;
                while (before != p && before[-1] == '\\') {
                    --before;
                }
                p = quote + 1;
                if ((quote - before) % 2 == 0) {
                    break;
                }
            }
        } else if (c == '-' && p != end && *p == '0' &&
                   (p + 1 == end || (p[1] != '.' && p[1] != 'e' && p[1] != 'E'))) {
            return true;
        }
    }
    return false;
}

// Copies a document of the vectorised parser into the library's values, as the library's own
// reading builds them: a number without fraction and exponent unsigned when not negative,
// signed when negative; a repeated key keeps its first place and takes the later value.
class DocumentCopy {
public:
    // Whether an integer 0 was copied: the parser reads "-0" as that too.
    bool copiedZeroInteger() const { return m_zeroInteger; }

    // The copy of a value inside `depth` objects and lists; a list or object deeper than the cap
    // is refused.
    Json copy(simdjson::dom::element element, int depth = 0) {
        using Type = simdjson::dom::element_type;
        const Type type = element.type();
        if ((type == Type::OBJECT || type == Type::ARRAY) && depth == maxDepth) {
            throw Refused{};
        }
        switch (type) {
        case Type::OBJECT:
            return copyObject(element.get_object().value_unsafe(), depth + 1);
        case Type::ARRAY: {
            const simdjson::dom::array items = element.get_array().value_unsafe();
            Json list(Json::value_t::array);
            auto& out = list.get_ref<Json::array_t&>();
            out.reserve(items.size());
            for (const simdjson::dom::element item : items) {
                out.push_back(copy(item, depth + 1));
            }
            return list;
        }
        case Type::INT64: {
            const std::int64_t value = element.get_int64().value_unsafe();
            if (value >= 0) {
                m_zeroInteger = m_zeroInteger || value == 0;
                return Json(static_cast<std::uint64_t>(value));
            }
            return Json(value);
        }
        case Type::UINT64:
            return Json(element.get_uint64().value_unsafe());
        case Type::DOUBLE:
            return Json(element.get_double().value_unsafe());
        case Type::STRING:
            return Json(std::string(element.get_string().value_unsafe()));
        case Type::BOOL:
            return Json(element.get_bool().value_unsafe());
        case Type::NULL_VALUE:
            return Json(nullptr);
        }
        throw Refused{};
    }

private:
    Json copyObject(simdjson::dom::object members, int depth) {
        Json object(Json::value_t::object);
        using Members = Json::object_t::Container;
        Members& out = object.get_ref<Json::object_t&>();
        const std::size_t count = members.size();
        out.reserve(count);
        constexpr std::size_t searchedInPlace = 16;
        if (count <= searchedInPlace) {
            for (const simdjson::dom::key_value_pair member : members) {
                const auto same = std::find_if(out.begin(), out.end(), [&member](const auto& m) {
                    return m.first == member.key;
                });
                if (same != out.end()) {
                    same->second = copy(member.value, depth);
                } else {
                    out.emplace_back(std::string(member.key), copy(member.value, depth));
                }
            }
        } else {
            // The places of the keys taken so far, by the key as the parser's document holds it.
            std::unordered_map<std::string_view, std::size_t> places;
            places.reserve(count);
            for (const simdjson::dom::key_value_pair member : members) {
                const auto [place, taken] = places.emplace(member.key, out.size());
                if (!taken) {
                    out[place->second].second = copy(member.value, depth);
                } else {
                    out.emplace_back(std::string(member.key), copy(member.value, depth));
                }
            }
        }
        return object;
    }

    bool m_zeroInteger = false;
};

} // namespace

FastReading readFast(QByteArrayView utf8) {
    if (utf8.isEmpty()) {
        return {};
    }
    const char* begin = utf8.data();
    const char* const end = begin + utf8.size();
    if (std::memchr(begin, '\0', std::size_t(utf8.size())) != nullptr) {
        return {}; // the parser would take a NUL inside a text
    }
    constexpr std::string_view byteOrderMark = "\xEF\xBB\xBF";
    if (QByteArrayView(begin, end - begin).startsWith(byteOrderMark)) {
        begin += byteOrderMark.size();
    }
    const auto length = std::size_t(end - begin);
    // The parser reads past the end of its input: it copies the text into room of its own with
    // the padding it needs (a copy is a small share of a parse). Its depth counts a scalar
    // inside the deepest list as a level of its own: the cap is applied in the copy.
    simdjson::dom::parser parser;
    if (parser.allocate(std::max<std::size_t>(length, 1), std::size_t(maxDepth) + 1) !=
        simdjson::SUCCESS) {
        return {};
    }
    simdjson::dom::element root;
    if (parser.parse(begin, length, true).get(root) != simdjson::SUCCESS) {
        return {};
    }
    DocumentCopy copy;
    FastReading reading;
    try {
        reading.value = copy.copy(root);
    } catch (const Refused&) {
        return {};
    }
    if (copy.copiedZeroInteger() && holdsNegativeZeroInteger(begin, end)) {
        return FastReading{std::nullopt, true};
    }
    return reading;
}

nlohmann::ordered_json parseWithLibrary(QByteArrayView utf8) {
    checkText(utf8, maxDepth);
    try {
        const char* begin = utf8.data();
        return nlohmann::ordered_json::parse(begin, begin + utf8.size());
    } catch (const nlohmann::ordered_json::exception& error) {
        // Syntax errors, ill-formed UTF-8 and numbers out of the double range.
        throw JsonFormatException(QString::fromUtf8(error.what()));
    }
}

nlohmann::ordered_json parse(QByteArrayView utf8) {
    if (FastReading reading = readFast(utf8); reading.value) {
        return std::move(*reading.value);
    }
    // Refused, or left to the library: its reading gives the value or the error, in its words.
    return parseWithLibrary(utf8);
}

int nestingDepth(const nlohmann::ordered_json& value) {
    int deepest = 0;
    std::vector<std::pair<const nlohmann::ordered_json*, int>> pending{{&value, 0}};
    while (!pending.empty()) {
        const auto [node, depth] = pending.back();
        pending.pop_back();
        if (node->is_object() || node->is_array()) {
            const int inner = depth + 1;
            deepest = std::max(deepest, inner);
            for (const auto& child : *node) {
                if (child.is_object() || child.is_array()) {
                    pending.emplace_back(&child, inner);
                }
            }
        }
    }
    return deepest;
}

} // namespace json_reader
