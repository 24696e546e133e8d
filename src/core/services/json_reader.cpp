#include "core/services/json_reader.h"

#include <algorithm>
#include <string_view>
#include <vector>

namespace json_reader {

namespace {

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

// One pass over the text outside strings that refuses what the reader would accept wrongly or
// handle badly: a raw NUL (the reader stops at one and takes what came before it), nesting
// deeper than the cap, and integers beyond 64 bits (the reader turns those into doubles). For
// well-formed JSON the depth is exact; for anything else the reader reports its own error.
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

} // namespace

nlohmann::ordered_json parse(QByteArrayView utf8) {
    checkText(utf8, maxDepth);
    try {
        const char* begin = utf8.data();
        return nlohmann::ordered_json::parse(begin, begin + utf8.size());
    } catch (const nlohmann::ordered_json::exception& error) {
        // Syntax errors, ill-formed UTF-8 and numbers out of the double range.
        throw JsonFormatException(QString::fromUtf8(error.what()));
    }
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
