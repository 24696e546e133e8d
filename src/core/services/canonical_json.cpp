/*
 * Writes a JSON value as text without added blanks, with object keys either in their stored order
 * or sorted by UTF-16 code units. One recursive Writer serves both forms and appends to a string,
 * which it hands to a sink in pieces when one is given. Strings are checked as UTF-8 while they
 * are copied, and values that JSON cannot express raise JsonWriteError. After an exception, the
 * text already appended or passed to the sink is incomplete.
 */
#include "core/services/canonical_json.h"

#include "core/text/number_text.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <vector>

namespace canonical_json {

namespace {

using Json = nlohmann::ordered_json;

constexpr char hexDigits[] = "0123456789abcdef";
// The buffer size at which a streaming Writer passes its text on.
constexpr std::size_t flushSize = 64 * 1024;

unsigned byteAt(std::string_view text, std::size_t i) {
    return static_cast<unsigned char>(text[i]);
}

// Length of the well-formed UTF-8 sequence at i (1 to 4), or 0 when the bytes there are not
// one. A three-byte sequence for a surrogate (U+D800 to U+DFFF) counts as well formed here;
// the string writer escapes it.
std::size_t sequenceLength(std::string_view text, std::size_t i, char32_t& codePoint) {
    // The position i must lie inside the text, because the lead byte is read without a check.
    const unsigned lead = byteAt(text, i);
    const std::size_t left = text.size() - i;
    auto continuation = [&](std::size_t k) {
        return (byteAt(text, i + k) & 0xC0u) == 0x80u;
    };
    if (lead < 0x80u) {
        codePoint = lead;
        return 1;
    }
    // Leads 0xC0 and 0xC1 are left out because they could only encode characters below U+0080 in
    // too many bytes. For C3 A9 the result is (3 << 6) | 0x29 = U+00E9.
    if (lead >= 0xC2u && lead <= 0xDFu) {
        if (left < 2 || !continuation(1)) {
            return 0;
        }
        codePoint = ((lead & 0x1Fu) << 6) | (byteAt(text, i + 1) & 0x3Fu);
        return 2;
    }
    if (lead >= 0xE0u && lead <= 0xEFu) {
        // The length is tested first, so the continuation checks do not read past the end.
        if (left < 3 || !continuation(1) || !continuation(2)) {
            return 0;
        }
        codePoint = ((lead & 0x0Fu) << 12) | ((byteAt(text, i + 1) & 0x3Fu) << 6) |
                    (byteAt(text, i + 2) & 0x3Fu);
        // A smaller value would have fitted into two bytes, so the sequence is overlong. E2 82 AC
        // gives U+20AC and passes; E0 80 80 gives 0 and is refused.
        return codePoint >= 0x800u ? 3 : 0;
    }
    if (lead >= 0xF0u && lead <= 0xF4u) {
        if (left < 4 || !continuation(1) || !continuation(2) || !continuation(3)) {
            return 0;
        }
        codePoint = ((lead & 0x07u) << 18) | ((byteAt(text, i + 1) & 0x3Fu) << 12) |
                    ((byteAt(text, i + 2) & 0x3Fu) << 6) | (byteAt(text, i + 3) & 0x3Fu);
        // The lower limit refuses overlong forms, the upper one the values above the Unicode range
        // that lead 0xF4 can still produce.
        return codePoint >= 0x10000u && codePoint <= 0x10FFFFu ? 4 : 0;
    }
    // Reached for a stray continuation byte, for 0xC0 and 0xC1, and for leads above 0xF4.
    return 0;
}

bool isSurrogate(char32_t c) {
    return c >= 0xD800u && c <= 0xDFFFu;
}

[[noreturn]] void illFormed() {
    throw JsonWriteError("JSON text is not well-formed UTF-8");
}

void checkKey(std::string_view key) {
    char32_t c = 0;
    for (std::size_t i = 0; i < key.size();) {
        const std::size_t n = sequenceLength(key, i, c);
        if (n == 0) {
            illFormed();
        }
        i += n;
    }
}

void appendEscape(std::string& out, unsigned unit) {
    out += "\\u";
    out += hexDigits[(unit >> 12) & 0xFu];
    out += hexDigits[(unit >> 8) & 0xFu];
    out += hexDigits[(unit >> 4) & 0xFu];
    out += hexDigits[unit & 0xFu];
}

// Always writes four bytes, so it is only right for characters from U+10000 up, which is what a
// joined surrogate pair gives.
void appendUtf8(std::string& out, char32_t c) {
    out += static_cast<char>(0xF0u | (c >> 18));
    out += static_cast<char>(0x80u | ((c >> 12) & 0x3Fu));
    out += static_cast<char>(0x80u | ((c >> 6) & 0x3Fu));
    out += static_cast<char>(0x80u | (c & 0x3Fu));
}

void appendString(std::string& out, std::string_view text) {
    out += '"';
    std::size_t i = 0;
    // Bytes from runStart up to i need no change and are copied in one go by flushRun. Each branch
    // that writes something else must flush first and then set runStart behind the input it
    // consumed.
    std::size_t runStart = 0;
    auto flushRun = [&]() {
        out.append(text.data() + runStart, i - runStart);
    };
    while (i < text.size()) {
        const unsigned b = byteAt(text, i);
        if (b >= 0x20u && b < 0x80u && b != '"' && b != '\\') {
            ++i;
            continue;
        }
        if (b >= 0x80u) {
            char32_t c = 0;
            const std::size_t n = sequenceLength(text, i, c);
            if (n == 0) {
                illFormed();
            }
            if (!isSurrogate(c)) {
                i += n;
                continue;
            }
            flushRun();
            char32_t low = 0;
            // The bound on i + 3 must come before sequenceLength, which reads its first byte
            // unchecked. For the halves D83D and DE00 the sum is 0x10000 + 0xF400 + 0x200 =
            // U+1F600.
            if (c <= 0xDBFFu && i + 3 < text.size() && sequenceLength(text, i + 3, low) == 3 &&
                low >= 0xDC00u && low <= 0xDFFFu) {
                // A pair written as two three-byte halves: one character.
                appendUtf8(out, 0x10000u + ((c - 0xD800u) << 10) + (low - 0xDC00u));
                i += 6;
            } else {
                // A surrogate without its partner has no valid UTF-8 form, so it is written as an
                // escape and only its own three bytes are consumed.
                appendEscape(out, c);
                i += 3;
            }
            runStart = i;
            continue;
        }
        flushRun();
        switch (b) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\b':
            out += "\\b";
            break;
        case '\t':
            out += "\\t";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\f':
            out += "\\f";
            break;
        case '\r':
            out += "\\r";
            break;
        default:
            // The control characters without a short form end up here.
            appendEscape(out, b);
            break;
        }
        ++i;
        runStart = i;
    }
    flushRun();
    out += '"';
}

template <typename Integer> void appendInteger(std::string& out, Integer n) {
    // The longest 64-bit values take 20 characters, sign included, so to_chars always has room and
    // its error code need not be read.
    char buf[24];
    const auto res = std::to_chars(buf, buf + sizeof buf, n);
    out.append(buf, res.ptr);
}

void appendDouble(std::string& out, double x) {
    if (!std::isfinite(x)) {
        throw JsonWriteError("JSON has no text for NaN or an infinity");
    }
    const QString text = number_text::plainNumber(x);
    for (const QChar c : text) {
        // The narrowing keeps only characters that fit in one byte, so this depends on plainNumber
        // returning ASCII.
        out += static_cast<char>(c.unicode());
    }
}

class Writer {
public:
    Writer(std::string& out, bool sorted, const std::function<void(std::string_view)>* sink)
        : m_out(out), m_sorted(sorted), m_sink(sink) {}

    // The depth is the number of arrays and objects around the value, 0 at the top. Only
    // containers raise it, so a scalar inside the deepest permitted array is still written.
    void write(const Json& value, int depth) {
        switch (value.type()) {
        case Json::value_t::null:
            m_out += "null";
            break;
        case Json::value_t::boolean:
            m_out += value.get<bool>() ? "true" : "false";
            break;
        case Json::value_t::number_integer:
            appendInteger(m_out, value.get<std::int64_t>());
            break;
        case Json::value_t::number_unsigned:
            appendInteger(m_out, value.get<std::uint64_t>());
            break;
        case Json::value_t::number_float:
            appendDouble(m_out, value.get<double>());
            break;
        case Json::value_t::string:
            appendString(m_out, value.get_ref<const std::string&>());
            break;
        case Json::value_t::array:
            writeArray(value, depth + 1);
            break;
        case Json::value_t::object:
            writeObject(value, depth + 1);
            break;
        case Json::value_t::binary:
        case Json::value_t::discarded:
            throw JsonWriteError("JSON has no text for binary or discarded values");
        }
        // Flushing happens only after a complete value, so a piece never ends inside a string or a
        // UTF-8 sequence. It also means that a long string can push the buffer well past
        // flushSize.
        maybeFlush();
    }

    void finish() {
        // Passes on the rest that stayed below flushSize; without this call the end of a streamed
        // text would be lost.
        if (m_sink != nullptr && !m_out.empty()) {
            (*m_sink)(m_out);
            m_out.clear();
        }
    }

private:
    void checkDepth(int depth) const {
        // Checked before the container's elements are visited, which bounds the recursion.
        if (depth > maxWriteDepth) {
            throw JsonWriteError("JSON value nests too deeply to be written");
        }
    }

    void maybeFlush() {
        if (m_sink != nullptr && m_out.size() >= flushSize) {
            (*m_sink)(m_out);
            // The sink's view refers to this buffer, so the sink must use or copy the bytes before
            // it returns.
            m_out.clear();
        }
    }

    void writeArray(const Json& value, int depth) {
        checkDepth(depth);
        m_out += '[';
        bool first = true;
        for (const auto& element : value) {
            if (!first) {
                m_out += ',';
            }
            first = false;
            write(element, depth);
        }
        m_out += ']';
    }

    void writeMember(const std::string& key, const Json& member, int depth, bool& first) {
        if (!first) {
            m_out += ',';
        }
        first = false;
        appendString(m_out, key);
        m_out += ':';
        write(member, depth);
    }

    void writeObject(const Json& value, int depth) {
        checkDepth(depth);
        m_out += '{';
        bool first = true;
        const auto& members = value.get_ref<const Json::object_t&>();
        // Fewer than two members need no sorting. Keys on this path are checked by appendString as
        // they are written.
        if (!m_sorted || members.size() < 2) {
            for (const auto& [key, member] : members) {
                writeMember(key, member, depth, first);
            }
        } else {
            // Sorting pointers leaves the value untouched and copies no members.
            std::vector<const Json::object_t::value_type*> order;
            order.reserve(members.size());
            for (const auto& entry : members) {
                // All keys must be well formed before the sort: utf16KeyLess falls back to byte
                // order for broken ones, and mixing the two orders could give std::sort an
                // inconsistent comparison.
                checkKey(entry.first);
                order.push_back(&entry);
            }
            std::sort(order.begin(), order.end(), [](const auto* a, const auto* b) {
                return utf16KeyLess(a->first, b->first);
            });
            for (const auto* entry : order) {
                writeMember(entry->first, entry->second, depth, first);
            }
        }
        m_out += '}';
    }

    std::string& m_out;
    bool m_sorted;
    const std::function<void(std::string_view)>* m_sink;
};

QByteArray toBytes(const std::string& text) {
    return QByteArray(text.data(), static_cast<qsizetype>(text.size()));
}

// The position of a code point in UTF-16 code-unit order: characters above U+FFFF compare by
// their high surrogate first, so they sort below U+E000 to U+FFFF.
std::pair<char32_t, char32_t> utf16Rank(char32_t c) {
    if (c >= 0x10000u) {
        // U+1F600 ranks as D83D and so comes before U+FF01, although its UTF-8 bytes are larger.
        // The code point as second part orders characters that share a high surrogate.
        return {0xD800u + ((c - 0x10000u) >> 10), c};
    }
    return {c, c};
}

} // namespace

bool utf16KeyLess(std::string_view a, std::string_view b) {
    const std::size_t n = std::min(a.size(), b.size());
    std::size_t i = 0;
    while (i < n && a[i] == b[i]) {
        ++i;
    }
    if (i == n) {
        // One text is a prefix of the other, so the shorter sorts first; equal texts give false,
        // as a strict ordering requires.
        return a.size() < b.size();
    }
    // Both texts agree up to i; step back to the start of the character that differs.
    while (i > 0 && (byteAt(a, i) & 0xC0u) == 0x80u) {
        // For C3 A9 against C3 A8 the difference is at index 1, and stepping back to 0 lets both
        // characters be decoded whole. Testing a alone is enough for well-formed texts, since the
        // equal bytes before i fix where the character starts in both.
        --i;
    }
    char32_t ca = 0;
    char32_t cb = 0;
    const std::size_t na = sequenceLength(a, i, ca);
    const std::size_t nb = sequenceLength(b, i, cb);
    if (na == 0 || nb == 0) {
        return a.substr(i) < b.substr(i);
    }
    return utf16Rank(ca) < utf16Rank(cb);
}

// The text is added after whatever out already holds. {"b":1,"a":2} keeps its order here, while
// appendCanonical writes {"a":2,"b":1}.
void appendCompact(std::string& out, const nlohmann::ordered_json& value) {
    Writer(out, false, nullptr).write(value, 0);
}

void appendCanonical(std::string& out, const nlohmann::ordered_json& value) {
    Writer(out, true, nullptr).write(value, 0);
}

QByteArray compactJsonEncode(const nlohmann::ordered_json& value) {
    std::string out;
    appendCompact(out, value);
    return toBytes(out);
}

QByteArray canonicalJsonEncode(const nlohmann::ordered_json& value) {
    std::string out;
    appendCanonical(out, value);
    return toBytes(out);
}

void streamCanonical(const nlohmann::ordered_json& value,
                     const std::function<void(std::string_view)>& sink) {
    std::string buffer;
    // The extra room lets the buffer pass flushSize by a small value without growing.
    buffer.reserve(flushSize + 1024);
    Writer writer(buffer, true, &sink);
    writer.write(value, 0);
    writer.finish();
}

} // namespace canonical_json
