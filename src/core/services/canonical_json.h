#pragma once

#include <QByteArray>

#include <nlohmann/json.hpp>

#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>

// The one JSON writer of the application. Its bytes are hashed (the content checksum) and
// compared, so the output is fixed exactly:
//   - no white space; true, false and null as words;
//   - texts in double quotes; \" and \\; \b \t \n \f \r; other characters below U+0020 as
//     \u00xx (lower-case hex); a surrogate that is not part of a pair as \uxxxx; everything
//     else, "/" and non-ASCII included, as itself (UTF-8);
//   - integers in plain decimal; floating-point numbers in the shortest form that reads back
//     the same, with ".0" on whole values and exponent form below 1e-6 and from 1e21
//     (number_text::plainNumber).
// Texts must be UTF-8; a lone surrogate may appear in its three-byte form and is escaped.
namespace canonical_json {

// Raised for values that have no JSON text: NaN or an infinity, ill-formed UTF-8, binary or
// discarded values, or nesting deeper than maxWriteDepth.
class JsonWriteError : public std::runtime_error {
public:
    explicit JsonWriteError(const std::string& what) : std::runtime_error(what) {}
};

inline constexpr int maxWriteDepth = 512;

// Object members in their stored order.
QByteArray compactJsonEncode(const nlohmann::ordered_json& value);

// Every object's members sorted by key, comparing the keys' UTF-16 code units (so "B" < "Z" <
// "a", and a character above U+FFFF sorts before one in U+E000 to U+FFFF); lists keep order.
QByteArray canonicalJsonEncode(const nlohmann::ordered_json& value);

// Appends the encoding to `out`; returns nothing. Used to write several values into one
// buffer without copying.
void appendCompact(std::string& out, const nlohmann::ordered_json& value);
void appendCanonical(std::string& out, const nlohmann::ordered_json& value);

// Hands the canonical text to `sink` in pieces of about 64 KiB, so a large value can be hashed
// without holding its whole text.
void streamCanonical(const nlohmann::ordered_json& value,
                     const std::function<void(std::string_view)>& sink);

// True when key a sorts before key b in UTF-16 code-unit order. Both must be well-formed
// UTF-8 (the writer checks keys before it sorts them).
bool utf16KeyLess(std::string_view a, std::string_view b);

} // namespace canonical_json
