#include "core/services/json_reader.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <string_view>
#include <system_error>
#include <unordered_map>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace json_reader {

namespace {

using Json = nlohmann::ordered_json;

// The digits of the largest magnitudes a 64-bit integer holds: 2^64 - 1 unsigned and 2^63 for
// a negative value.
constexpr std::string_view maxUnsigned = "18446744073709551615";
constexpr std::string_view maxNegative = "9223372036854775808";

// A text with escapes is decoded into a buffer of at first this many bytes, grown up to
// partRoom, with a block of sixteen written whole past them.
constexpr std::ptrdiff_t firstRoom = 1024;
constexpr std::ptrdiff_t partRoom = 64 * 1024;
constexpr std::size_t blockRoom = 16;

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

// ---- The direct reader -------------------------------------------------------------------

// Thrown inside the direct reader for text it does not accept; never leaves this file.
struct Refused {};

[[noreturn]] void refuse() {
    throw Refused{};
}

// Bytes that may stand in a text as they are: printable ASCII but the quote and the backslash.
// Control characters must be escaped; bytes from 0x80 on start a UTF-8 sequence, checked apart.
struct PlainBytes {
    bool plain[256] = {};
    constexpr PlainBytes() {
        for (int c = 0x20; c < 0x80; ++c) {
            plain[c] = c != '"' && c != '\\';
        }
    }
};
constexpr PlainBytes plainBytes;

bool isPlain(char c) {
    return plainBytes.plain[static_cast<unsigned char>(c)];
}

// The first byte from `p` on that is not plain, or `end`.
const char* plainRunEnd(const char* p, const char* end) {
#if defined(__SSE2__)
    const __m128i quote = _mm_set1_epi8('"');
    const __m128i backslash = _mm_set1_epi8('\\');
    const __m128i space = _mm_set1_epi8(0x20);
    while (end - p >= 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        // A signed comparison: below 0x20 are the control characters and, as negative
        // numbers, every byte from 0x80 on.
        const __m128i stop = _mm_or_si128(
            _mm_or_si128(_mm_cmpeq_epi8(bytes, quote), _mm_cmpeq_epi8(bytes, backslash)),
            _mm_cmplt_epi8(bytes, space));
        const int mask = _mm_movemask_epi8(stop);
        if (mask != 0) {
            return p + __builtin_ctz(static_cast<unsigned>(mask));
        }
        p += 16;
    }
#endif
    while (p != end && isPlain(*p)) {
        ++p;
    }
    return p;
}

// The bytes from `q`, inside a text, to the text's closing quote, each backslash taken with the
// byte after it; -1 when the input ends first. A size to make room for, nothing checked.
std::ptrdiff_t textExtent(const char* q, const char* end) {
    const char* p = q;
    for (;;) {
#if defined(__SSE2__)
        const __m128i quote = _mm_set1_epi8('"');
        const __m128i backslash = _mm_set1_epi8('\\');
        while (end - p >= 16) {
            const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
            const int mask = _mm_movemask_epi8(
                _mm_or_si128(_mm_cmpeq_epi8(bytes, quote), _mm_cmpeq_epi8(bytes, backslash)));
            if (mask != 0) {
                p += __builtin_ctz(static_cast<unsigned>(mask));
                break;
            }
            p += 16;
        }
#endif
        while (p != end && *p != '"' && *p != '\\') {
            ++p;
        }
        if (p == end) {
            return -1;
        }
        if (*p == '"') {
            return p - q;
        }
        if (end - p < 2) {
            return -1;
        }
        p += 2;
    }
}

// The length of the well-formed UTF-8 sequence at `s` (its first byte from 0x80 on), or 0: no
// overlong form, no surrogate, nothing above U+10FFFF.
std::ptrdiff_t sequenceLength(const char* s, const char* end) {
    const auto byte = [s](std::ptrdiff_t i) {
        return static_cast<unsigned char>(s[i]);
    };
    const std::ptrdiff_t left = end - s;
    const auto follows = [&byte, left](std::ptrdiff_t i, unsigned lo, unsigned hi) {
        return i < left && byte(i) >= lo && byte(i) <= hi;
    };
    const unsigned first = byte(0);
    if (first >= 0xC2 && first <= 0xDF) {
        return follows(1, 0x80, 0xBF) ? 2 : 0;
    }
    if (first >= 0xE0 && first <= 0xEF) {
        const unsigned lo = first == 0xE0 ? 0xA0 : 0x80;
        const unsigned hi = first == 0xED ? 0x9F : 0xBF;
        return follows(1, lo, hi) && follows(2, 0x80, 0xBF) ? 3 : 0;
    }
    if (first >= 0xF0 && first <= 0xF4) {
        const unsigned lo = first == 0xF0 ? 0x90 : 0x80;
        const unsigned hi = first == 0xF4 ? 0x8F : 0xBF;
        return follows(1, lo, hi) && follows(2, 0x80, 0xBF) && follows(3, 0x80, 0xBF) ? 4 : 0;
    }
    return 0;
}

// The value of the four hex digits at `s`, or -1.
int hexQuad(const char* s) {
    int value = 0;
    for (int i = 0; i < 4; ++i) {
        const char c = s[i];
        int digit;
        if (c >= '0' && c <= '9') {
            digit = c - '0';
        } else if (c >= 'a' && c <= 'f') {
            digit = c - 'a' + 10;
        } else if (c >= 'A' && c <= 'F') {
            digit = c - 'A' + 10;
        } else {
            return -1;
        }
        value = value * 16 + digit;
    }
    return value;
}

// Writes the UTF-8 form of a code point at `w`; the place after it.
char* writeUtf8(char* w, unsigned codePoint) {
    if (codePoint < 0x80) {
        *w++ = static_cast<char>(codePoint);
    } else if (codePoint < 0x800) {
        *w++ = static_cast<char>(0xC0 | (codePoint >> 6));
        *w++ = static_cast<char>(0x80 | (codePoint & 0x3F));
    } else if (codePoint < 0x10000) {
        *w++ = static_cast<char>(0xE0 | (codePoint >> 12));
        *w++ = static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
        *w++ = static_cast<char>(0x80 | (codePoint & 0x3F));
    } else {
        *w++ = static_cast<char>(0xF0 | (codePoint >> 18));
        *w++ = static_cast<char>(0x80 | ((codePoint >> 12) & 0x3F));
        *w++ = static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
        *w++ = static_cast<char>(0x80 | (codePoint & 0x3F));
    }
    return w;
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

bool isSpace(char c) {
    return c == ' ' || c == '\n' || c == '\r' || c == '\t';
}

// A reader of RFC 8259 JSON that builds the library's values itself, with the library's
// acceptance: a UTF-8 byte order mark before the value, the four white-space characters,
// integers kept apart from doubles (unsigned when not negative), a double out of range refused.
// Values wait on a stack of their own until their object or list closes, which then takes them
// at its exact size.
class DirectReader {
public:
    DirectReader(const char* begin, const char* end) : m_p(begin), m_end(end) {
        m_frames.reserve(std::size_t(maxDepth));
    }

    Json read() {
        skipByteOrderMark();
        for (;;) {
            // A value starts here.
            skipSpace();
            if (m_p == m_end) {
                refuse();
            }
            const char c = *m_p;
            if (c == '{' || c == '[') {
                if (m_frames.size() == std::size_t(maxDepth)) {
                    refuse();
                }
                const bool object = c == '{';
                ++m_p;
                skipSpace();
                if (m_p != m_end && *m_p == (object ? '}' : ']')) {
                    ++m_p;
                    m_values.emplace_back(object ? Json::value_t::object : Json::value_t::array);
                } else {
                    m_frames.push_back(Frame{object, m_values.size(), m_keys.size()});
                    if (object) {
                        readKey();
                    }
                    continue;
                }
            } else {
                readScalar(c);
            }
            // A value ended here: the next one of its object or list, or the end of either.
            for (;;) {
                skipSpace();
                if (m_frames.empty()) {
                    if (m_p != m_end) {
                        refuse();
                    }
                    return std::move(m_values.back());
                }
                if (m_p == m_end) {
                    refuse();
                }
                const Frame frame = m_frames.back();
                if (*m_p == ',') {
                    ++m_p;
                    if (frame.object) {
                        readKey();
                    }
                    break;
                }
                if (*m_p != (frame.object ? '}' : ']')) {
                    refuse();
                }
                ++m_p;
                m_frames.pop_back();
                if (frame.object) {
                    closeObject(frame);
                } else {
                    closeList(frame);
                }
            }
        }
    }

private:
    struct Frame {
        bool object;
        std::size_t firstValue;
        std::size_t firstKey;
    };

    void skipByteOrderMark() {
        if (m_p != m_end && static_cast<unsigned char>(*m_p) == 0xEF) {
            if (m_end - m_p >= 3 && static_cast<unsigned char>(m_p[1]) == 0xBB &&
                static_cast<unsigned char>(m_p[2]) == 0xBF) {
                m_p += 3;
            } else {
                refuse();
            }
        }
    }

    void skipSpace() {
        while (m_p != m_end && isSpace(*m_p)) {
            ++m_p;
        }
    }

    void readKey() {
        skipSpace();
        if (m_p == m_end || *m_p != '"') {
            refuse();
        }
        m_keys.emplace_back();
        readText(m_keys.back());
        skipSpace();
        if (m_p == m_end || *m_p != ':') {
            refuse();
        }
        ++m_p;
    }

    void readScalar(char c) {
        switch (c) {
        case '"': {
            std::string text;
            readText(text);
            m_values.emplace_back(std::move(text));
            return;
        }
        case 't':
            readLiteral("true", 4);
            m_values.emplace_back(true);
            return;
        case 'f':
            readLiteral("false", 5);
            m_values.emplace_back(false);
            return;
        case 'n':
            readLiteral("null", 4);
            m_values.emplace_back(nullptr);
            return;
        default:
            readNumber();
        }
    }

    void readLiteral(const char* literal, std::ptrdiff_t length) {
        if (m_end - m_p < length || std::memcmp(m_p, literal, std::size_t(length)) != 0) {
            refuse();
        }
        m_p += length;
    }

    // The text whose opening quote is at the reading place, into `out`.
    void readText(std::string& out) {
        const char* const run = ++m_p;
        const char* q = run;
        for (;;) {
            q = plainRunEnd(q, m_end);
            if (q == m_end) {
                refuse();
            }
            const auto c = static_cast<unsigned char>(*q);
            if (c == '"') {
                break;
            }
            if (c >= 0x80) {
                const std::ptrdiff_t length = sequenceLength(q, m_end);
                if (length == 0) {
                    refuse();
                }
                q += length;
                continue;
            }
            if (c != '\\') {
                refuse(); // a control character
            }
            readEscapedText(out, run, q);
            return;
        }
        out.assign(run, q);
        m_p = q + 1;
    }

    // The rest of the text that starts at `run`, from its first escape at `q` on, into `out`.
    // The text is decoded into a buffer of the reader's, sixteen bytes at a time where it has
    // no escape; a short text is then copied out at its size, a long one is moved out in parts
    // into room made once for all its bytes (an escape never writes more than it reads).
    void readEscapedText(std::string& out, const char* run, const char* q) {
        std::ptrdiff_t room = std::clamp<std::ptrdiff_t>(2 * (q - run), firstRoom, partRoom);
        if (m_text.size() < std::size_t(room) + blockRoom) {
            m_text.resize(std::size_t(room) + blockRoom);
        } else {
            room = std::ptrdiff_t(m_text.size() - blockRoom);
        }
        char* start = m_text.data();
        char* last = start + room; // sixteen bytes may be written at every place up to here
        char* w = start;
        bool parted = false;
        const auto part = [&](const char* from) {
            if (!parted) {
                parted = true;
                out.clear();
                const std::ptrdiff_t extent = textExtent(from, m_end);
                if (extent > 0) {
                    out.reserve(std::size_t((from - run) + extent));
                }
            }
            out.append(start, w);
            w = start;
        };
        // Where the buffer is full: a larger one while the text may still be short, else the
        // decoded part goes out.
        const auto makeRoom = [&](const char* from) {
            if (!parted && room < partRoom) {
                const std::ptrdiff_t used = w - start;
                room = std::min(4 * room, partRoom);
                m_text.resize(std::size_t(room) + blockRoom);
                start = m_text.data();
                last = start + room;
                w = start + used;
                if (w <= last) {
                    return;
                }
            }
            part(from);
        };
        // The plain bytes (and UTF-8) from `from` to `to` into the buffer: sixteen at a time
        // where the input has them, straight out where they would fill the buffer.
        const auto copy = [&](const char* from, const char* to) {
            const std::ptrdiff_t n = to - from;
            if (w + n > last) {
                makeRoom(from);
                if (w + n > last) {
                    part(from);
                    out.append(from, to);
                    return;
                }
            }
            if (m_end - from >= n + 15) {
                for (std::ptrdiff_t i = 0; i < n; i += 16) {
                    std::memcpy(w + i, from + i, 16);
                }
            } else {
                std::memcpy(w, from, std::size_t(n));
            }
            w += n;
        };
        const char* plain = run; // where the bytes not yet copied start
        for (;;) {
            const auto c = static_cast<unsigned char>(*q);
            if (c >= 0x80) {
                const std::ptrdiff_t length = sequenceLength(q, m_end);
                if (length == 0) {
                    refuse();
                }
                q += length;
            } else {
                copy(plain, q);
                if (c == '"') {
                    break;
                }
                if (c != '\\') {
                    refuse(); // a control character
                }
                q += readEscape(q, w);
                plain = q;
            }
            q = plainRunEnd(q, m_end);
            if (q == m_end) {
                refuse();
            }
        }
        if (parted) {
            out.append(start, w);
        } else {
            out.assign(start, w);
        }
        m_p = q + 1;
    }

    // Writes what the escape at `q` stands for at `w`, and moves `w` past it; the bytes read.
    std::ptrdiff_t readEscape(const char* q, char*& w) {
        if (m_end - q < 2) {
            refuse();
        }
        char plain = 0;
        switch (q[1]) {
        case '"':
            plain = '"';
            break;
        case '\\':
            plain = '\\';
            break;
        case '/':
            plain = '/';
            break;
        case 'b':
            plain = '\b';
            break;
        case 'f':
            plain = '\f';
            break;
        case 'n':
            plain = '\n';
            break;
        case 'r':
            plain = '\r';
            break;
        case 't':
            plain = '\t';
            break;
        case 'u':
            break;
        default:
            refuse();
        }
        if (q[1] != 'u') {
            *w++ = plain;
            return 2;
        }
        if (m_end - q < 6) {
            refuse();
        }
        const int first = hexQuad(q + 2);
        if (first < 0 || (first >= 0xDC00 && first <= 0xDFFF)) {
            refuse();
        }
        if (first < 0xD800 || first > 0xDBFF) {
            w = writeUtf8(w, unsigned(first));
            return 6;
        }
        // A high surrogate: its low one must follow at once.
        if (m_end - q < 12 || q[6] != '\\' || q[7] != 'u') {
            refuse();
        }
        const int second = hexQuad(q + 8);
        if (second < 0xDC00 || second > 0xDFFF) {
            refuse();
        }
        w = writeUtf8(w,
                      0x10000 + ((unsigned(first) - 0xD800) << 10) + (unsigned(second) - 0xDC00));
        return 12;
    }

    void readNumber() {
        const char* const start = m_p;
        const bool negative = *m_p == '-';
        if (negative) {
            ++m_p;
        }
        if (m_p == m_end || !isDigit(*m_p)) {
            refuse();
        }
        std::uint64_t magnitude = 0;
        bool overflow = false;
        if (*m_p == '0') {
            ++m_p;
        } else {
            while (m_p != m_end && isDigit(*m_p)) {
                const auto digit = static_cast<std::uint64_t>(*m_p - '0');
                overflow = overflow || __builtin_mul_overflow(magnitude, 10u, &magnitude) ||
                           __builtin_add_overflow(magnitude, digit, &magnitude);
                ++m_p;
            }
        }
        bool fraction = false;
        if (m_p != m_end && *m_p == '.') {
            ++m_p;
            requireDigits();
            fraction = true;
        }
        if (m_p != m_end && (*m_p == 'e' || *m_p == 'E')) {
            ++m_p;
            if (m_p != m_end && (*m_p == '+' || *m_p == '-')) {
                ++m_p;
            }
            requireDigits();
            fraction = true;
        }
        if (!fraction) {
            constexpr std::uint64_t negativeLimit = std::uint64_t(1) << 63;
            if (overflow || (negative && magnitude > negativeLimit)) {
                refuse(); // outside the 64-bit range
            }
            if (negative) {
                m_values.emplace_back(static_cast<std::int64_t>(std::uint64_t(0) - magnitude));
            } else {
                m_values.emplace_back(magnitude);
            }
            return;
        }
        double value = 0;
        const std::from_chars_result result = std::from_chars(start, m_p, value);
        if (result.ec == std::errc() && result.ptr == m_p) {
            m_values.emplace_back(value);
            return;
        }
        // Out of the double range (the conversion gives nothing then): the library decides,
        // taking an underflow as zero and refusing an overflow.
        try {
            m_values.push_back(Json::parse(start, m_p));
        } catch (const Json::exception&) {
            refuse();
        }
    }

    void requireDigits() {
        if (m_p == m_end || !isDigit(*m_p)) {
            refuse();
        }
        while (m_p != m_end && isDigit(*m_p)) {
            ++m_p;
        }
    }

    void closeList(const Frame& frame) {
        Json list(Json::value_t::array);
        auto& items = list.get_ref<Json::array_t&>();
        const auto first = m_values.begin() + std::ptrdiff_t(frame.firstValue);
        items.assign(std::make_move_iterator(first), std::make_move_iterator(m_values.end()));
        m_values.erase(first, m_values.end());
        m_values.push_back(std::move(list));
    }

    // A repeated key keeps its first place and takes the later value.
    void closeObject(const Frame& frame) {
        Json object(Json::value_t::object);
        auto& members = object.get_ref<Json::object_t&>();
        using Members = Json::object_t::Container;
        Members& list = members;
        const std::size_t count = m_values.size() - frame.firstValue;
        list.reserve(count);
        constexpr std::size_t searchedInPlace = 16;
        if (count <= searchedInPlace) {
            for (std::size_t i = 0; i < count; ++i) {
                std::string& key = m_keys[frame.firstKey + i];
                Json& value = m_values[frame.firstValue + i];
                const auto same = std::find_if(list.begin(), list.end(),
                                               [&key](const auto& m) { return m.first == key; });
                if (same != list.end()) {
                    same->second = std::move(value);
                } else {
                    list.emplace_back(std::move(key), std::move(value));
                }
            }
        } else {
            // The places of the keys taken so far, by the key as it stands in the object (which
            // was given its whole room, so it does not move).
            std::unordered_map<std::string_view, std::size_t> places;
            places.reserve(count);
            for (std::size_t i = 0; i < count; ++i) {
                std::string& key = m_keys[frame.firstKey + i];
                Json& value = m_values[frame.firstValue + i];
                const auto same = places.find(key);
                if (same != places.end()) {
                    list[same->second].second = std::move(value);
                } else {
                    list.emplace_back(std::move(key), std::move(value));
                    places.emplace(list.back().first, list.size() - 1);
                }
            }
        }
        m_values.erase(m_values.begin() + std::ptrdiff_t(frame.firstValue), m_values.end());
        m_keys.erase(m_keys.begin() + std::ptrdiff_t(frame.firstKey), m_keys.end());
        m_values.push_back(std::move(object));
    }

    const char* m_p;
    const char* const m_end;
    std::vector<Frame> m_frames;
    std::vector<Json> m_values;
    std::vector<std::string> m_keys;
    std::string m_text; // a part of a text with escapes, as it is decoded
};

} // namespace

std::optional<nlohmann::ordered_json> readDirect(QByteArrayView utf8) {
    try {
        return DirectReader(utf8.data(), utf8.data() + utf8.size()).read();
    } catch (const Refused&) {
        return std::nullopt;
    }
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
    if (std::optional<nlohmann::ordered_json> value = readDirect(utf8)) {
        return std::move(*value);
    }
    // Refused: the library's reading gives the error, in its words.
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
