// The JSON reader's own reading (json_reader::readDirect) against the library's
// (json_reader::parseWithLibrary): on every input both accept or both refuse, and what they
// accept is the same value down to the kind of each number, the bits of each double and the
// order of each object's keys. parse() then gives that value, or the library's error.

#include "core/services/json_reader.h"
#include "support/source_files.h"

#include <QDir>
#include <QFile>

#include <QRandomGenerator>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

namespace core_json_reader_test {

using Json = nlohmann::ordered_json;

namespace {

// Where two values first differ ("" when they are the same): kinds, integer signedness,
// double bits, texts byte for byte, key order.
std::string difference(const Json& a, const Json& b, const std::string& path = "$") {
    // The library's == finds 1 signed, 1 unsigned and 1.0 equal, so the kinds have to be compared
    // before the values. type_name() says "number" for all three, which is why the message adds
    // the numeric kinds as well.
    if (a.type() != b.type()) {
        return path + ": " + a.type_name() + " against " + b.type_name() + " (" +
               std::to_string(int(a.type())) + "/" + std::to_string(int(b.type())) + ")";
    }
    switch (a.type()) {
    case Json::value_t::object: {
        if (a.size() != b.size()) {
            return path + ": " + std::to_string(a.size()) + " members against " +
                   std::to_string(b.size());
        }
        // The second iterator walks b in step with the loop over a. The sizes are equal here, so
        // it cannot run past the end, and comparing the keys pairwise makes a different order
        // count as a difference.
        auto ib = b.items().begin();
        for (const auto& item : a.items()) {
            if (item.key() != ib.key()) {
                return path + ": key \"" + item.key() + "\" against \"" + ib.key() + "\"";
            }
            const std::string inner = difference(item.value(), ib.value(), path + "." + item.key());
            if (!inner.empty()) {
                return inner;
            }
            ++ib;
        }
        return {};
    }
    case Json::value_t::array:
        if (a.size() != b.size()) {
            return path + ": " + std::to_string(a.size()) + " items against " +
                   std::to_string(b.size());
        }
        for (std::size_t i = 0; i < a.size(); ++i) {
            const std::string inner = difference(a[i], b[i], path + "[" + std::to_string(i) + "]");
            if (!inner.empty()) {
                return inner;
            }
        }
        return {};
    case Json::value_t::number_float: {
        const double x = a.get<double>();
        const double y = b.get<double>();
        // The bits are compared because == would take 0.0 and -0.0 for the same value, and the
        // sign of a zero is one of the things the two readers must agree on.
        return std::memcmp(&x, &y, sizeof x) == 0
                   ? std::string()
                   : path + ": " + std::to_string(x) + " against " + std::to_string(y);
    }
    default:
        // Both sides have the same kind by now, so == compares like with like: integers of one
        // signedness, texts byte by byte, booleans, or null with null.
        return a == b ? std::string() : path + ": " + a.dump() + " against " + b.dump();
    }
}

// Both readers on `text`: "" when they agree, else what differs. parse() is checked too.
std::string disagreement(QByteArrayView text) {
    // An empty optional stands for a refusal, while a JSON null is a value held in it. The two
    // must not be mixed up, since "null" is an accepted text.
    std::optional<Json> library;
    QString libraryError;
    try {
        library = json_reader::parseWithLibrary(text);
    } catch (const JsonFormatException& error) {
        // Kept for the end of the function, where parse() has to fail with exactly this message.
        libraryError = error.message();
    }
    // The direct reader reports a refusal as an empty optional and gives no message, so at this
    // point just the verdicts can be compared; the values follow once both have accepted.
    const std::optional<Json> direct = json_reader::readDirect(text);
    if (library.has_value() != direct.has_value()) {
        return library ? std::string("refused by the direct reader only")
                       : "accepted by the direct reader only (the library: " +
                             libraryError.toStdString() + ")";
    }
    if (library) {
        const std::string inner = difference(*library, *direct);
        if (!inner.empty()) {
            return inner;
        }
        // parse() is held to the library's value too. The prefix in the result tells a fault of
        // parse() from one of the direct reader, which has already passed when this line is
        // reached.
        const std::string parsed = difference(*library, json_reader::parse(text));
        return parsed.empty() ? std::string() : "parse: " + parsed;
    }
    // Both readers have refused the text, so parse() must throw as well. Returning from the call
    // is itself the disagreement, and a throw with other words is one too.
    try {
        json_reader::parse(text);
        return "parse accepted it";
    } catch (const JsonFormatException& error) {
        return error.message() == libraryError
                   ? std::string()
                   : "parse's message: " + error.message().toStdString();
    }
}

// Makes a failing input legible in the test log: control bytes and bytes beyond ASCII come out as
// percent codes, while the listed JSON punctuation stays as it is. The cut at 200 bytes keeps
// inputs of 100 KiB and more from flooding the log.
QByteArray printable(QByteArrayView view) {
    const QByteArray text = view.toByteArray();
    return text.size() <= 200 ? text.toPercentEncoding(" {}[]\":,.-+")
                              : text.left(200).toPercentEncoding(" {}[]\":,.-+") + "...";
}

// A macro rather than a function, so that a failure is reported at the line of the test that used
// it. The argument is evaluated once, which matters for calls such as generator.mutated(text) that
// draw new random numbers. The trailing underscores keep the locals apart from a caller's variable
// named text or input, which would otherwise be hidden by its own copy.
#define EXPECT_AGREE(text)                                                                         \
    do {                                                                                           \
        const QByteArray input_ = (text);                                                          \
        const std::string why_ = disagreement(input_);                                             \
        EXPECT_TRUE(why_.empty()) << why_ << "\n  input: " << printable(input_).constData();       \
    } while (false)

// Texts of random JSON: every kind of value, escapes of every form, UTF-8 of every length,
// numbers near every edge, repeated keys, random white space.
class Generator {
public:
    // The same seed gives the same sequence of texts, so a failure comes back on the next run.
    // Adding, dropping or reordering a draw anywhere in the class changes what follows it for a
    // given seed.
    explicit Generator(quint32 seed) : m_random(seed) {}

    // Returns one value with random white space around it, and in about one of five cases a byte
    // order mark in front. Most results are valid JSON, but not all: number() and text() also
    // produce forms that the grammar refuses.
    QByteArray document() {
        QByteArray out;
        if (chance(20)) {
            out += "\xEF\xBB\xBF";
        }
        space(out);
        value(out, 0);
        space(out);
        return out;
    }

    // The document with one random change: a byte replaced, dropped or added, or cut short.
    QByteArray mutated(QByteArray text) {
        static const char interesting[] = {'"',    '\\',   ',',    ']',    '}',    '{',    '[',
                                           ':',    '0',    '-',    'e',    '.',    ' ',    'u',
                                           '\x80', '\xC3', '\xED', '\xF4', '\xF5', '\x1F', '\xEF'};
        // An empty text has no position to replace, drop or cut at, so it is returned unchanged.
        if (text.isEmpty()) {
            return text;
        }
        const qsizetype at = qsizetype(below(quint32(text.size())));
        // Half of the draws take a byte that means something to a JSON or UTF-8 reader, the other
        // half any of the 256 values. The byte is drawn even when the change below turns out to be
        // a removal or a cut.
        const char byte =
            chance(50) ? interesting[below(sizeof interesting)] : static_cast<char>(below(256));
        switch (below(4)) {
        case 0:
            text[at] = byte;
            break;
        case 1:
            text.remove(at, 1);
            break;
        case 2:
            text.insert(at, byte);
            break;
        default:
            // The position is below the size, so at least one byte goes; position 0 leaves an
            // empty text.
            text.truncate(at);
        }
        return text;
    }

    // Returns a number as text from one of five sources, picked evenly. Some of the fixed edges,
    // such as "00", "1." and "NaN", are not JSON numbers, so a caller cannot count on the result
    // being accepted.
    QByteArray number() {
        static const char* const edges[] = {
            "0",
            "-0",
            "0.0",
            "-0.0",
            "1",
            "-1",
            "1.0",
            "1E2",
            "1e+2",
            "1e-2",
            "-1E-0",
            "9223372036854775807",
            "9223372036854775808",
            "-9223372036854775808",
            "-9223372036854775809",
            "18446744073709551615",
            "18446744073709551616",
            "99999999999999999999",
            "1e308",
            "1.7976931348623157e308",
            "1.7976931348623159e308",
            "1e400",
            "-1e400",
            "1e-400",
            "-1e-400",
            "4.9e-324",
            "2.4703282292062327e-324",
            "2.4703282292062328e-324",
            "2.2250738585072011e-308",
            "0.1",
            "123456789012345678901234567890e-5",
            "1.00000000000000011102230246251565404236316680908203125",
            "0e99999999999",
            "1e-99999999999999999999",
            "00",
            "01",
            "-",
            "1.",
            ".5",
            "1e",
            "1e+",
            "+1",
            "--1",
            "0x10",
            "1.5e3.2",
            "Infinity",
            "NaN",
            "-01"};
        switch (below(5)) {
        case 0:
            return edges[below(sizeof edges / sizeof *edges)];
        case 1:
            // Shifting right by 0 to 63 bits spreads the values over all lengths; unshifted draws
            // would nearly all have 18 digits or more. The shift works on the unsigned draw before
            // the cast, so a negative number comes out just when the shift is 0 and the top bit is
            // set.
            return QByteArray::number(qint64(m_random.generate64() >> below(64)));
        case 2:
            return QByteArray::number(quint64(m_random.generate64() >> below(64)));
        case 3: {
            double d;
            // Random bits taken as a double reach every exponent, subnormal values included, which
            // a draw from a numeric range would hardly do. Infinities and NaN have no JSON form
            // and become 2.5. The precision runs from 1 to 18 digits, so some texts are rounded
            // and others carry more digits than the value needs.
            quint64 bits = m_random.generate64();
            std::memcpy(&d, &bits, sizeof d);
            return std::isfinite(d) ? QByteArray::number(d, 'g', int(below(18)) + 1) : "2.5";
        }
        default: {
            QByteArray digits;
            // One to 25 digits, so some integers exceed the 20 digits of the largest unsigned
            // 64-bit value.
            const int count = int(below(25)) + 1;
            for (int i = 0; i < count; ++i) {
                digits += char('0' + below(10));
            }
            // A leading zero before further digits would make the text invalid, so "042" becomes
            // "742". A lone "0" is valid and stays.
            if (digits.size() > 1 && digits.front() == '0') {
                digits.front() = '7';
            }
            QByteArray out = (chance(30) ? "-" : "") + digits;
            if (chance(40)) {
                out += "." + QByteArray::number(below(1000000));
            }
            // The exponent reaches 399 with either sign, which carries some numbers past the
            // largest double and others below the smallest one.
            if (chance(40)) {
                out += (chance(50) ? "e" : "E") + QByteArray(chance(50) ? "-" : "") +
                       QByteArray::number(below(400));
            }
            return out;
        }
        }
    }

    // Returns a JSON text in its written form, with the quotes and escapes in place. It joins 0 to
    // 11 pieces, and no pieces give the empty text "".
    QByteArray text() {
        QByteArray out = "\"";
        const int pieces = int(below(12));
        for (int i = 0; i < pieces; ++i) {
            switch (below(8)) {
            case 0:
                out += "plain text ";
                break;
            case 1: {
                static const char* const escapes[] = {"\\\"", "\\\\", "\\/", "\\b",    "\\f",
                                                      "\\n",  "\\r",  "\\t", "\\u0000"};
                out += escapes[below(sizeof escapes / sizeof *escapes)];
                break;
            }
            case 2:
                // Any 16-bit unit may come up here, including a surrogate without its partner,
                // which makes the text one to be refused. The digits are upper case, while the
                // high surrogates of the next case use lower case.
                out += QByteArray("\\u") + hex4(below(0x10000)).toUpper();
                break;
            case 3: // a surrogate pair, or half of one
                out += "\\ud" + hex4(0x800 + below(0x400)).right(3);
                if (!chance(10)) {
                    out += "\\uDC" + hex4(below(0x400)).right(2);
                }
                break;
            case 4: // UTF-8 of each length
                // The ranges match the UTF-8 lengths: 0x80 to 0x7FF takes two bytes, and 0x800 to
                // 0xD7FF on the next line takes three. The second range ends right below the
                // surrogates, which have no UTF-8 form of their own. The fixed strings add
                // sequences of four bytes.
                out += QString(QChar(char16_t(0x80 + below(0x780)))).toUtf8();
                out += QString(QChar(char16_t(0x800 + below(0xD000)))).toUtf8();
                out += "\xF0\x9F\x98\x80";
                out += "ş\u00E7\U0010FFFF";
                break;
            case 5: // a long run, past the width of a vector scan
                out += QByteArray(int(below(70)), 'x');
                break;
            case 6:
                // A printable ASCII character from 0x20 to 0x7E. It can be a bare quote or a
                // backslash, which ends the text early or starts an escape with whatever piece
                // comes next.
                out += char(0x20 + below(0x5F));
                break;
            default:
                out += "\\\"nested\\\": [1, \\\"two\\\"]";
            }
        }
        return out + "\"";
    }

private:
    // Gives 0 to n - 1, so n must be at least 1. The array picks rely on this to stay inside their
    // tables.
    quint32 below(std::size_t n) { return m_random.bounded(quint32(n)); }
    bool chance(int percent) { return below(100) < quint32(percent); }

    // Lower-case hex, padded to four digits: 0x41 gives "0041". Callers pass values up to 0xFFFF,
    // since a larger one would give more digits than an escape holds.
    static QByteArray hex4(quint32 v) { return QByteArray::number(v, 16).rightJustified(4, '0'); }

    void space(QByteArray& out) {
        // The empty string stands three times among the seven entries, so that many places between
        // tokens get no white space.
        static const char* const spaces[] = {"", "", "", " ", "\n", "\t", "\r\n  "};
        out += spaces[below(sizeof spaces / sizeof *spaces)];
    }

    void value(QByteArray& out, int depth) {
        // From depth 6 on the kinds run from 2 to 6, which leaves out objects and lists and so
        // ends the recursion. With the root at depth 0, a document nests at most six containers.
        const quint32 kind = depth >= 6 ? 2 + below(5) : below(8);
        switch (kind) {
        case 0:
        case 1: {
            const bool object = kind == 0;
            out += object ? '{' : '[';
            space(out);
            // One object in ten may get up to 39 members; other objects and the lists get up to
            // five. The draw of chance() happens for objects alone, because && skips it for lists.
            const int count = int(below(object && chance(10) ? 40 : 6));
            for (int i = 0; i < count; ++i) {
                if (i > 0) {
                    out += ',';
                    space(out);
                }
                if (object) {
                    // Few keys, so that some repeat (and a big object takes the other path).
                    static const char* const keys[] = {"\"a\"", "\"b\"",       "\"id\"",
                                                       "\"\"",  "\"\\u0061\"", "\"ş\""};
                    out += chance(70) ? QByteArray(keys[below(sizeof keys / sizeof *keys)])
                                      : "\"k" + QByteArray::number(below(30)) + "\"";
                    space(out);
                    out += ':';
                    space(out);
                }
                value(out, depth + 1);
                space(out);
            }
            out += object ? '}' : ']';
            break;
        }
        case 2:
        case 3:
            out += number();
            break;
        case 4:
        case 5:
            out += text();
            break;
        default: {
            static const char* const literals[] = {"true", "false", "null"};
            out += literals[below(3)];
        }
        }
    }

    QRandomGenerator m_random;
};

// Wraps inner in depth containers. With objects set, the even levels are objects and the odd ones
// lists: nested(3, true) gives {"k":[{"k":1}]}. An inner of "[]" or "{}" adds one more level to
// the count.
QByteArray nested(int depth, bool objects, const QByteArray& inner = "1") {
    QByteArray out;
    for (int i = 0; i < depth; ++i) {
        out += (objects && i % 2 == 0) ? "{\"k\":" : "[";
    }
    out += inner;
    // Closing runs from the innermost level outwards, with the same test on i as above, so each
    // bracket matches the one opened for its level.
    for (int i = depth - 1; i >= 0; --i) {
        out += (objects && i % 2 == 0) ? "}" : "]";
    }
    return out;
}

} // namespace

TEST(JsonReader, HandMadeTextsReadAlikeByBothReaders) {
    // The list does not say which texts are valid; the check is that both readers treat them
    // alike. A literal turned into a QByteArray ends at its first NUL, so texts meant to contain
    // one are built with an explicit length: QByteArray("[1]\0", 4) keeps all four bytes.
    const QByteArray texts[] = {
        // White space, the byte order mark, what may stand around the value.
        "",
        " ",
        "1",
        " 1 ",
        "\t\n\r 1\r\n",
        "\xEF\xBB\xBF{}",
        "\xEF\xBB\xBF",
        "\xEF\xBB{}",
        " \xEF\xBB\xBF{}",
        "\xEF\xBB\xBF\xEF\xBB\xBF{}",
        "\f1",
        "\v1",
        "\xC2\xA0"
        "1",
        "1 2",
        "{} x",
        "[]]",
        "{}}",
        "[1,]",
        "[,1]",
        "{,}",
        "{\"a\":1,}",
        "{\"a\"}",
        "{\"a\" 1}",
        "{1:2}",
        "{'a':1}",
        "[1 2]",
        "[1,,2]",
        "[",
        "]",
        "{",
        "}",
        "[[]",
        "{\"a\":",
        "/* c */ 1",
        "1 // c",
        "{\"a\":1}\0",
        QByteArray("[1]\0", 4),
        QByteArray("[\"a\0\"]", 6),
        QByteArray("\0", 1),
        // Literals.
        "true",
        "false",
        "null",
        "True",
        "nul",
        "nulll",
        "[true,false,null]",
        "truefalse",
        "[tru]",
        "t",
        "[null1]",
        // Roots that are not a list or an object, with a byte after them.
        "nullu",
        "false9",
        "true0",
        "null,",
        "1x",
        "1]",
        "\"a\"x",
        "\"a\"1",
        "{\"a\":false9}",
        "[truex]",
        // Texts and every escape.
        "\"\"",
        "\"a\"",
        "\"\\\"\\\\\\/\\b\\f\\n\\r\\t\"",
        "\"\\a\"",
        "\"\\x41\"",
        "\"\\'\"",
        "\"\\u0041\\u00e7\\u00E7\\u20AC\\uFFFF\\u0000\"",
        "\"\\u004\"",
        "\"\\u00G0\"",
        "\"\\u\"",
        "\"\\U0041\"",
        "\"\\",
        "\"abc",
        "\"a\"\"",
        "\"\t\"",
        "\"\x7F\"",
        "\"\x1F\"",
        // Surrogate escapes: paired, unpaired, reversed, cut short.
        "\"\\ud83d\\ude00\"",
        "\"\\uD800\\uDC00\"",
        "\"\\uDBFF\\uDFFF\"",
        "\"\\ud800\"",
        "\"\\udc00\"",
        "\"\\udfff\\ud800\"",
        "\"\\ud800\\u0041\"",
        "\"\\ud800\\ud800\"",
        "\"\\ud800x\"",
        "\"\\ud800\\\"",
        "\"\\ud800\\u\"",
        "\"\\ud800\\udc0\"",
        "\"\\ud800\\n\"",
        // Numbers at the integer and double edges and what is not a number.
        "-0",
        "0",
        "-0.0",
        "0.0",
        "1.0",
        "1E2",
        "1e2",
        "1E+2",
        "1e-2",
        "1.5e-0",
        "-1.25E+3",
        "9223372036854775807",
        "9223372036854775808",
        "-9223372036854775808",
        "-9223372036854775809",
        "18446744073709551615",
        "18446744073709551616",
        "[18446744073709551615,-9223372036854775808]",
        "100000000000000000000",
        "1e400",
        "-1e400",
        "1e-400",
        "-1e-400",
        "4.9e-324",
        "2.4703282292062327e-324",
        "2.4703282292062328e-324",
        "1.7976931348623157e308",
        "1.7976931348623159e308",
        "0.30000000000000004",
        "123456789012345678901234567890e-5",
        "[1.00000000000000000000000000001]",
        "1e-99999999999999999999",
        "0e9999999999999999",
        "00",
        "01",
        "-01",
        "1.",
        ".5",
        "-.5",
        "1e",
        "1e+",
        "1E-",
        "+1",
        "--1",
        "-",
        "0x1F",
        "1.5e3.2",
        "1e5e5",
        "Infinity",
        "-Infinity",
        "NaN",
        "[1-2]",
        "[0.]",
        "[1.e2]",
        "[1" + QByteArray(400, '7') + "]",
        "[-" + QByteArray(30, '9') + "]",
        "[" + QByteArray(400, '7') + ".5]",
        // Objects: order and repeated keys, in small and large objects.
        "{\"b\":1,\"a\":2}",
        "{\"a\":1,\"b\":2,\"a\":3}",
        "{\"a\":{\"x\":1},\"a\":[2]}",
        "{\"a\":1,\"\\u0061\":2}",
        "{\"\":1,\"\":2}",
        "{\"a\" : 1 , \"b\" :2}",
        // Brackets and quotes inside texts.
        "[\"[[[[\",\"{\",\"]\"]",
        "{\"}\":\"{\"}",
    };
    for (const QByteArray& text : texts) {
        EXPECT_AGREE(text);
    }
}

// An integer written "-0" stays a signed integer (the library's kind for it), apart from 0,
// inside texts and beside doubles that keep their sign themselves.
TEST(JsonReader, AnIntegerWrittenMinusZeroKeepsItsSign) {
    for (const char* text : {"[0,-0]", "{\"a\":0,\"b\":[1,{\"c\":-0}]}", "-0", "[\"\\\"\",-0]",
                             "[\"\\\\\",-0,0]", "[0,\"-0\"]", "[0,-0.0,-0e1,-0E1]"}) {
        EXPECT_AGREE(QByteArray(text));
    }
    const Json value = json_reader::parse("[0,-0,-0.0]");
    EXPECT_TRUE(value[0].is_number_unsigned());
    // is_number_integer() is true for unsigned integers too, so a signed one is told by ruling the
    // unsigned kind out.
    EXPECT_TRUE(value[1].is_number_integer() && !value[1].is_number_unsigned());
    // signbit() is needed because -0.0 compares equal to 0.0.
    EXPECT_TRUE(value[2].is_number_float() && std::signbit(value[2].get<double>()));
}

// A view into a larger buffer is read to its own end and no further: the bytes after it would
// complete the text, or spoil it.
TEST(JsonReader, ReadsTheBytesOfItsViewOnly) {
    // The list takes bytes 0 to 5, the x is byte 6 and the object takes bytes 7 to 13. A view of
    // length 5 from 0 thus lacks the bracket that follows it in the buffer, and one of length 1
    // from 3 must give 2, not 23.
    const QByteArray buffer = "[1,23]x{\"a\":1}";
    const struct {
        qsizetype from;
        qsizetype length;
        const char* value; // empty: refused
    } cases[] = {
        {0, 2, ""},   {0, 5, ""}, {0, 6, "[1,23]"},    {3, 1, "2"},
        {3, 2, "23"}, {7, 6, ""}, {7, 7, "{\"a\":1}"},
    };
    for (const auto& c : cases) {
        const QByteArrayView view(buffer.constData() + c.from, c.length);
        const std::string why = disagreement(view);
        EXPECT_TRUE(why.empty()) << why << " at " << c.from << "+" << c.length;
        const std::optional<Json> direct = json_reader::readDirect(view);
        // The dump of a value has at least one character, so the empty string can stand for a
        // refusal in the table.
        EXPECT_EQ(direct ? direct->dump() : std::string(), c.value) << c.from << "+" << c.length;
    }
}

TEST(JsonReader, LargeObjectsKeepFirstPlacesAndLastValues) {
    QByteArray text = "{";
    for (int i = 0; i < 60; ++i) {
        // The 60 members share 23 keys. k0 is written with 0, 23 and 46, and k22 with 22 and 45,
        // so these last values must win, while the keys stay in the order of their first
        // appearance. With "last" that makes 24 members.
        text += "\"k" + QByteArray::number(i % 23) + "\":" + QByteArray::number(i) + ",";
    }
    text += "\"last\":true}";
    EXPECT_AGREE(text);
    const Json value = json_reader::parse(text);
    ASSERT_EQ(value.size(), 24u);
    EXPECT_EQ(value.begin().key(), "k0");
    EXPECT_EQ(value["k0"].get<int>(), 46);
    EXPECT_EQ(value["k22"].get<int>(), 45);
    EXPECT_EQ(std::prev(value.end()).key(), "last");
}

TEST(JsonReader, NestingUpToTheCapOnly) {
    for (const bool objects : {false, true}) {
        // The depths lie on both sides of the cap and far beyond it. The empty containers used as
        // inner go one level deeper than the number, so they meet the cap one step sooner.
        for (const int depth : {1, 2, json_reader::maxDepth - 1, json_reader::maxDepth,
                                json_reader::maxDepth + 1, 500}) {
            EXPECT_AGREE(nested(depth, objects));
            EXPECT_AGREE(nested(depth, objects, "[]"));
            EXPECT_AGREE(nested(depth, objects, "{}"));
            // Without its last bracket the text is incomplete at whatever depth, so here a refusal
            // for depth meets a refusal for an early end.
            EXPECT_AGREE(nested(depth, objects).chopped(1));
        }
    }
    // The comparisons above would still pass if both readers moved their cap together. These two
    // lines pin it: exactly maxDepth levels are read, and one more, made by the inner list, is
    // refused.
    EXPECT_TRUE(json_reader::readDirect(nested(json_reader::maxDepth, true)));
    EXPECT_FALSE(json_reader::readDirect(nested(json_reader::maxDepth, false, "[]")));
}

TEST(JsonReader, EveryByteAfterEveryUtf8LeadReadsAlike) {
    // Every pair of bytes from 0x80 on, and every lead byte of a longer sequence with the edges
    // of each following byte's range: overlong forms, surrogates, code points beyond U+10FFFF,
    // lone continuation bytes, sequences cut short by the quote or by the end.
    const char edges[] = {'"',    'A',    '\x7F', '\x80', '\x8F', '\x90',
                          '\x9F', '\xA0', '\xBF', '\xC0', '\xFF'};
    for (int lead = 0x80; lead <= 0xFF; ++lead) {
        for (int second = 1; second <= 0xFF; ++second) { // (a NUL is refused before reading)
            QByteArray pair(2, char(lead));
            pair[1] = char(second);
            EXPECT_AGREE("\"" + pair + "\"");
        }
        // A lead byte below 0xE0 starts no sequence longer than two bytes, and the pairs above
        // have covered those.
        if (lead < 0xE0) {
            continue;
        }
        for (const char second : edges) {
            for (const char third : edges) {
                const QByteArray three = QByteArray(1, char(lead)) + second + third;
                EXPECT_AGREE("[\"" + three + "\"]");
                // Four-byte sequences begin at 0xF0, so a fourth byte is tried from there on.
                if (lead >= 0xF0) {
                    for (const char fourth : edges) {
                        EXPECT_AGREE("\"" + three + fourth + "\"");
                    }
                }
            }
        }
    }
    // The first three end inside a sequence of two, three and four bytes, with no closing quote.
    // The last is a complete letter, but it stands outside a text, where no value can begin with
    // it.
    for (const QByteArray cut : {"\"\xC3", "\"\xE2\x82", "\"\xF0\x9F\x98", "\xC3\xA7"}) {
        EXPECT_AGREE(cut);
    }
}

TEST(JsonReader, EveryUnicodeEscapeReadsAlike) {
    // All 65536 units are tried alone, so the surrogates are among them without a partner.
    for (int unit = 0; unit <= 0xFFFF; ++unit) {
        const QByteArray hex = QByteArray::number(unit, 16).rightJustified(4, '0');
        EXPECT_AGREE("\"\\u" + hex + "\"");
        // For every seventh value that is a high surrogate, the text pairs it with DC00 and with
        // DFFF, the two ends of the low range, in upper and lower case.
        if (unit >= 0xD800 && unit <= 0xDBFF && unit % 7 == 0) {
            EXPECT_AGREE("\"\\u" + hex + "\\uDC00\\u" + hex + "\\udfff\"");
        }
    }
    // A fixed high surrogate is followed by units from below DC00 to just past DFFF, so both
    // borders of the low range are crossed.
    for (int low = 0xDB00; low <= 0xE000; ++low) {
        EXPECT_AGREE("\"\\uD834\\u" + QByteArray::number(low, 16).toUpper() + "\"");
    }
}

TEST(JsonReader, NumbersReadAlike) {
    Generator generator(7);
    for (int i = 0; i < 20000; ++i) {
        const QByteArray number = generator.number();
        // On its own a number ends with the input, in the list below with a bracket. The two ends
        // are separate cases for a reader that looks for the byte after the last digit.
        EXPECT_AGREE(number);
        EXPECT_AGREE("[" + number + "]");
    }
}

TEST(JsonReader, GeneratedDocumentsAndTheirMutationsReadAlike) {
    Generator generator(20240601);
    int accepted = 0;
    for (int i = 0; i < 3000; ++i) {
        const QByteArray text = generator.document();
        accepted += json_reader::readDirect(text).has_value() ? 1 : 0;
        EXPECT_AGREE(text);
        for (int m = 0; m < 8; ++m) {
            // Each mutation starts from the same unchanged text, as mutated() works on its own
            // copy, so the changes do not pile up.
            EXPECT_AGREE(generator.mutated(text));
        }
    }
    // The generated texts are mostly JSON: the comparison is mostly one of values.
    EXPECT_GT(accepted, 1000);
}

// Texts long enough to be read sixteen bytes at a time: each kind of stop (an escape of each
// form, UTF-8 of each length, the closing quote, and what is refused there) at every place of
// a block, in texts below and above the length from which a text keeps the room it was read
// into; and a document inside a text, as a record carries its payload, whole and cut short.
TEST(JsonReader, LongTextsWithEscapesReadAlike) {
    const QByteArray stops[] = {"\\\"",
                                "\\\\",
                                "\\n",
                                "\\/",
                                "\\u00e7",
                                "\\u20AC",
                                "\\ud83d\\ude00",
                                "\xC3\xA7",
                                "\xE2\x82\xAC",
                                "\xF0\x9F\x98\x80",
                                "\x01",
                                "\\",
                                "\\x",
                                "\\u12",
                                "\\ud83d",
                                "\xC3(",
                                "\xED\xA0\x80"};
    // The places pass the borders at 16 and 32 bytes, with neighbours on both sides. The 68 KiB
    // texts below use just two of them, since each extra place costs several readings of the whole
    // text.
    const std::vector<int> everyPlace = {0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11,
                                         12, 13, 14, 15, 16, 17, 18, 19, 20, 31, 32, 33};
    const std::vector<int> somePlaces = {0, 17};
    for (const int length : {40, 1000, 68 * 1024}) {
        for (const QByteArray& stop : stops) {
            for (const int at : length <= 1000 ? everyPlace : somePlaces) {
                QByteArray text(length, 'a');
                text[length / 2] = 'b';
                // An escape first, so the whole text is read as one with escapes.
                text.replace(0, 2, "\\t");
                // The first stop stands at bytes after the leading escape, the second is placed
                // from the end: at 18 gives 18 % 17 = 1, so two bytes follow it. Both the start
                // and the tail of a long text are met this way.
                text.insert(2 + at, stop);
                text.insert(text.size() - 1 - (at % 17), stop);
                EXPECT_AGREE("\"" + text + "\"");
                if (length <= 1000) {
                    // A second text in the list shows whether the reader resumes properly after
                    // the first. It is cut short: at 0 gives the leading escape and one byte of
                    // the stop, and when that byte is a backslash it escapes the closing quote.
                    EXPECT_AGREE("[\"" + text + "\",\"" + text.left(at + 3) + "\"]");
                }
                EXPECT_AGREE("\"" + text); // never closed
            }
        }
    }
    Generator generator(77);
    QByteArray inner = "{\"items\":[";
    while (inner.size() < 100 * 1024) {
        // The generated documents need not be valid, because together they become the content of a
        // text. What they must be is valid UTF-8, or dump() below would throw; that is why
        // mutated() is not used here.
        inner += generator.document().trimmed();
        inner += ',';
    }
    inner += "1]}";
    const std::string escaped = Json(inner.toStdString()).dump();
    const QByteArray record =
        "{\"items\":[{\"key\":\"k\",\"payload\":" + QByteArray::fromStdString(escaped) + "}]}";
    EXPECT_AGREE(record);
    // The record ends with a quote and three brackets. Cuts of 1 to 3 take brackets away, 4 takes
    // the closing quote as well, and the larger ones reach into the payload.
    for (const int cut : {1, 2, 3, 4, 5, 6, 7, 9, 13, 17, 21, 33}) {
        EXPECT_AGREE(record.left(record.size() - cut));
    }
    const Json read = json_reader::parse(record);
    // Agreement alone would not show that the payload is right, so the unescaped text is compared
    // with the bytes it was made from.
    EXPECT_EQ(read["items"][0]["payload"].get<std::string>(), inner.toStdString());
}

// The fuzz target's seeds of the grammar's rules come in twins: "<rule>_refused.json", which
// both readers refuse, and "<rule>_accepted.json", its sound form, which both read alike.
TEST(JsonReader, TheFuzzSeedsOfEachRuleAreRefusedAndAcceptedAsNamed) {
    const QDir corpus(sourceFilePath(QStringLiteral("fuzz/corpus/json_reader_fuzz")));
    const QStringList refused = corpus.entryList({QStringLiteral("*_refused.json")}, QDir::Files);
    // A missing or empty folder gives an empty list, and the loops below would then pass without
    // checking anything. The lower bound turns that into a failure.
    EXPECT_GE(refused.size(), 20);
    for (const QString& name : refused) {
        // sizeof counts the closing NUL, hence the 1 taken off: 12 characters go, so
        // "x_refused.json" becomes "x_" and then "x_accepted.json".
        const QString twin = name.chopped(int(sizeof "refused.json") - 1) + "accepted.json";
        EXPECT_TRUE(corpus.exists(twin)) << name.toStdString() << " has no twin";
    }
    // Both endings are listed afresh, so an accepted seed without a refused twin is read as well.
    for (const QString& name : corpus.entryList(
             {QStringLiteral("*_refused.json"), QStringLiteral("*_accepted.json")}, QDir::Files)) {
        QFile file(corpus.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
        const QByteArray text = file.readAll();
        EXPECT_AGREE(text);
        const bool accepted = name.endsWith(QStringLiteral("_accepted.json"));
        // Agreement would also hold if both readers were wrong about a seed, so the verdict is
        // checked against the file name, for the direct reader here and for the library below.
        EXPECT_EQ(json_reader::readDirect(text).has_value(), accepted) << name.toStdString();
        if (accepted) {
            EXPECT_NO_THROW(json_reader::parseWithLibrary(text)) << name.toStdString();
        } else {
            EXPECT_THROW(json_reader::parseWithLibrary(text), JsonFormatException)
                << name.toStdString();
        }
    }
}

TEST(JsonReader, ParseGivesTheLibrarysErrors) {
    // The messages a refused text gets are the ones the library's reading gives.
    const QByteArray texts[] = {"{\"a\":1} x",       "[18446744073709551616]",
                                QByteArray(70, '['), QByteArray("[1]\0", 4),
                                "\"\\ud800\"",       "1e400"};
    for (const QByteArray& text : texts) {
        QString expected;
        try {
            json_reader::parseWithLibrary(text);
        } catch (const JsonFormatException& error) {
            expected = error.message();
        }
        // The text stays empty if the library accepts the input. The assertion stops the test
        // then, because there would be no message to hold parse() to.
        ASSERT_FALSE(expected.isEmpty()) << text.constData();
        try {
            json_reader::parse(text);
            // Reached just when parse() returns; without it, an accepted text would pass
            // unnoticed, as the comparison of messages sits in the handler.
            ADD_FAILURE() << text.constData() << ": accepted";
        } catch (const JsonFormatException& error) {
            EXPECT_EQ(error.message(), expected);
        }
    }
}

} // namespace core_json_reader_test
