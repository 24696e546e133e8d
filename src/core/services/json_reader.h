#pragma once

#include "core/models/format_errors.h"

#include <QByteArray>
#include <QByteArrayView>

#include <nlohmann/json.hpp>

// Raised by the JSON reader for text that is not JSON: a syntax error, ill-formed UTF-8, an
// unpaired surrogate escape, a raw NUL byte, a number too large for a double, an integer outside
// the 64-bit range, or nesting deeper than the cap.
class JsonFormatException : public FormatException {
public:
    explicit JsonFormatException(QString message)
        : FormatException("JsonFormatException", std::move(message)) {}
};

namespace json_reader {

// Objects and lists may nest this many levels (the outermost value counts as one).
inline constexpr int maxDepth = 64;

// Decodes UTF-8 JSON text (one value, nothing after it but white space). Objects keep their key
// order; a repeated key keeps its first place and takes the later value. Numbers written
// without fraction and exponent stay integers; one beyond the 64-bit range (below -2^63 or
// above 2^64 - 1) is refused rather than read as a double, whose text would differ from the
// one that was written. A raw NUL byte anywhere is refused.
nlohmann::ordered_json parse(QByteArrayView utf8);

// The nesting depth of a value: 0 for a scalar, 1 for an object or list of scalars. Walks
// without recursion, so any value can be measured.
int nestingDepth(const nlohmann::ordered_json& value);

} // namespace json_reader
