#include "core/services/json_reader.h"

#include <vector>

namespace json_reader {

namespace {

// Deepest nesting of brackets and braces outside strings. For well-formed JSON this is the
// exact depth of the value; for anything else the reader reports its own error anyway.
bool nestsDeeperThan(QByteArrayView text, int limit) {
    int depth = 0;
    bool inString = false;
    const char* p = text.data();
    const char* const end = p + text.size();
    for (; p != end; ++p) {
        const char c = *p;
        if (inString) {
            if (c == '\\') {
                if (++p == end) {
                    break;
                }
            } else if (c == '"') {
                inString = false;
            }
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > limit) {
                return true;
            }
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return false;
}

} // namespace

nlohmann::ordered_json parse(QByteArrayView utf8) {
    if (nestsDeeperThan(utf8, maxDepth)) {
        throw JsonFormatException(
            QStringLiteral("JSON nesting is deeper than %1 levels.").arg(maxDepth));
    }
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
