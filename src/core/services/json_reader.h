#pragma once

#include "core/models/format_errors.h"

#include <QByteArray>
#include <QByteArrayView>

#include <nlohmann/json.hpp>

#include <optional>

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

// Decodes UTF-8 JSON text (one value, nothing after it but white space; a UTF-8 byte order mark
// may lead). Objects keep their key order; a repeated key keeps its first place and takes the
// later value. Numbers written without fraction and exponent stay integers (unsigned when not
// negative); one beyond the 64-bit range (below -2^63 or above 2^64 - 1) is refused rather than
// read as a double, whose text would differ from the one that was written. A raw NUL byte
// anywhere is refused.
//
// The text is read by readDirect; what that refuses is read again by parseWithLibrary, whose
// error is raised.
nlohmann::ordered_json parse(QByteArrayView utf8);

// The two readers parse combines, which accept the same texts and give the same values (their
// comparison on every kind of input is a test of its own).
//   readDirect         a reader of its own, several times faster than the library's; nothing
//                      for text it refuses.
//   parseWithLibrary   nlohmann::ordered_json::parse after a pass that refuses a NUL byte,
//                      nesting beyond the cap and integers beyond 64 bits, which the library
//                      would take; raises JsonFormatException with the library's message.
std::optional<nlohmann::ordered_json> readDirect(QByteArrayView utf8);
nlohmann::ordered_json parseWithLibrary(QByteArrayView utf8);

// The nesting depth of a value: 0 for a scalar, 1 for an object or list of scalars. Walks
// without recursion, so any value can be measured.
int nestingDepth(const nlohmann::ordered_json& value);

} // namespace json_reader
