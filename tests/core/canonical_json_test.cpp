/*
 * Pins the exact bytes of the JSON writers, because content checksums are taken over them.
 * canonicalJsonEncode sorts the keys of every object, while compactJsonEncode keeps them in stored
 * order; both escape texts alike. chunkContentChecksum hashes the canonical form of an envelope
 * with the items, localizations and deletedIds of a chunk, so any change in key order, escaping or
 * number form would change checksums. The later tests cover what the writer and json_reader::parse
 * refuse, and that accepted text survives a round trip.
 */
#include "content_test_support.h"

#include "core/models/content_manifest.h"
#include "core/services/canonical_json.h"

#include <QCryptographicHash>
#include <QRandomGenerator>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace core_canonical_json_test {

using namespace content_test;
using canonical_json::canonicalJsonEncode;
using canonical_json::compactJsonEncode;

namespace {

// Passes text through reader and writer together, so an expected value depends on both.
QByteArray canonical(const char* text) {
    return canonicalJsonEncode(json(text));
}

} // namespace

TEST(CanonicalJson, WorkedExampleReproducesItsChecksum) {
    const Json chunk = json(R"({"schemaVersion": 1, "contentVersion": "2024.1",
        "generatedAt": "2024-01-01T00:00:00Z", "checksum": "ignored",
        "items": {"b": 1, "a": [true, null]}})");
    // Only these three members are hashed. The versions, the date and the "checksum" member of the
    // chunk stay out, and the two parts the chunk lacks go in as an empty object and an empty
    // list.
    Json envelope = {{"items", chunk["items"]},
                     {"localizations", Json::object()},
                     {"deletedIds", Json::array()}};
    EXPECT_EQ(
        canonicalJsonEncode(envelope),
        QByteArray(R"({"deletedIds":[],"items":{"a":[true,null],"b":1},"localizations":{}})"));
    EXPECT_EQ(content_manifest::chunkContentChecksum(chunk),
              QStringLiteral("5a082506572d361af5a757e96e24dfb8bc8a0c89e7b84e8edb53cdd41b46e122"));
}

TEST(CanonicalJson, ChunkWithoutContentHashesTheEmptyEnvelope) {
    const QByteArray empty = R"({"deletedIds":[],"items":{},"localizations":{}})";
    // Hashes the literal bytes directly, without the JSON writer, so an error in the writer cannot
    // cancel itself out in the comparison.
    const QString expected =
        QString::fromLatin1(QCryptographicHash::hash(empty, QCryptographicHash::Sha256).toHex());
    EXPECT_EQ(content_manifest::chunkContentChecksum(json(R"({"schemaVersion": 1})")), expected);
    // A null part counts the same as an absent one.
    EXPECT_EQ(content_manifest::chunkContentChecksum(
                  json(R"({"items": null, "localizations": null, "deletedIds": null})")),
              expected);
}

TEST(CanonicalJson, ChecksumIgnoresLayoutButSeesEveryContentChange) {
    const QString base = content_manifest::chunkContentChecksum(json(
        R"({"items": {"drugs": [{"id": "a", "n": 1}]}, "localizations": {"en": {"x": "y"}},
            "deletedIds": ["drug:b"]})"));
    // Differs from the base in spacing, in key order at both levels and by a contentVersion, none
    // of which may reach the hash.
    const QString reordered = content_manifest::chunkContentChecksum(json(
        R"({ "deletedIds" : [ "drug:b" ] ,"localizations":{"en":{"x":"y"}},
             "items":{"drugs":[{"n":1,"id":"a"}]}, "contentVersion": "other"})"));
    EXPECT_EQ(base, reordered);
    // Each text changes one thing: 1 becomes 1.0, "y" becomes "Y", a deleted id is replaced, a
    // deleted id is added, a drug is added. The first shows that the kind of a number is part of
    // the content, even when its value is equal.
    const char* changed[] = {
        R"({"items": {"drugs": [{"id": "a", "n": 1.0}]}, "localizations": {"en": {"x": "y"}},
            "deletedIds": ["drug:b"]})",
        R"({"items": {"drugs": [{"id": "a", "n": 1}]}, "localizations": {"en": {"x": "Y"}},
            "deletedIds": ["drug:b"]})",
        R"({"items": {"drugs": [{"id": "a", "n": 1}]}, "localizations": {"en": {"x": "y"}},
            "deletedIds": ["drug:c"]})",
        R"({"items": {"drugs": [{"id": "a", "n": 1}]}, "localizations": {"en": {"x": "y"}},
            "deletedIds": ["drug:b", "drug:c"]})",
        R"({"items": {"drugs": [{"id": "a", "n": 1}, {"id": "b"}]},
            "localizations": {"en": {"x": "y"}}, "deletedIds": ["drug:b"]})",
    };
    for (const char* text : changed) {
        EXPECT_NE(content_manifest::chunkContentChecksum(json(text)), base) << text;
    }
    // Sorting applies to object keys only, so the same deleted ids in another order give another
    // checksum.
    EXPECT_NE(content_manifest::chunkContentChecksum(json(R"({"deletedIds": ["a:1", "b:2"]})")),
              content_manifest::chunkContentChecksum(json(R"({"deletedIds": ["b:2", "a:1"]})")));
}

TEST(CanonicalJson, KeysSortByUtf16CodeUnits) {
    // Capitals come before small letters, as B is 0x42, Z is 0x5A and a is 0x61.
    EXPECT_EQ(canonical(R"({"a": 1, "Z": 2, "B": 3})"), QByteArray(R"({"B":3,"Z":2,"a":1})"));
    // The empty key comes first, and a key that begins another goes before it: item, items,
    // itemsX.
    EXPECT_EQ(canonical(R"({"items": 1, "deletedIds": 2, "": 3, "itemsX": 4, "item": 5})"),
              QByteArray(R"({"":3,"deletedIds":2,"item":5,"items":1,"itemsX":4})"));
    // U+1F600 is D83D DE00 in UTF-16, so it sorts before U+E000 and U+FFFD, although its code
    // point (and its UTF-8 bytes) are greater.
    const Json mixed = {
        {"\xEF\xBF\xBD", 1}, {"\xF0\x9F\x98\x80", 2}, {"\xEE\x80\x80", 3}, {"\xE2\x82\xAC", 4}};
    // By first code unit the order is 20AC, D83D, E000, FFFD, which gives the values 4, 2, 3, 1.
    // Plain byte order of the UTF-8 keys would put the D83D key last.
    EXPECT_EQ(canonicalJsonEncode(mixed),
              QByteArray("{\"\xE2\x82\xAC\":4,\"\xF0\x9F\x98\x80\":2,\"\xEE\x80\x80\":3,"
                         "\"\xEF\xBF\xBD\":1}"));
    // Nested objects are sorted too; lists keep their order.
    EXPECT_EQ(canonical(R"({"l": [{"y": 1, "x": 2}, 3, "b", "a"]})"),
              QByteArray(R"({"l":[{"x":2,"y":1},3,"b","a"]})"));
}

TEST(CanonicalJson, KeyOrderAgreesWithQStringCompare) {
    // Random keys over characters from every region that matters for the order.
    const char32_t alphabet[] = {U'a',   U'B',   U'~',   0x7F,   0xE9,    0x7FF,   0x800,
                                 0xD7FF, 0xE000, 0xFFFD, 0xFFFF, 0x10000, 0x1F600, 0x10FFFF};
    // The fixed seed gives the same keys on every run, so a failure can be repeated.
    QRandomGenerator random(20240601);
    for (int round = 0; round < 2000; ++round) {
        QString keys[2];
        for (auto& key : keys) {
            // Lengths run from 0 to 3, short enough for empty, equal and prefix keys to turn up
            // among the 2000 pairs.
            const int length = random.bounded(4);
            for (int i = 0; i < length; ++i) {
                // An entry from 0x10000 up becomes a surrogate pair, so one pick may add two code
                // units.
                key += QString::fromUcs4(&alphabet[random.bounded(int(std::size(alphabet)))], 1);
            }
        }
        const std::string a = keys[0].toStdString();
        const std::string b = keys[1].toStdString();
        // The function under test gets UTF-8, while QString compares UTF-16 code units, which
        // makes it an independent check. For equal keys both sides must be false.
        EXPECT_EQ(canonical_json::utf16KeyLess(a, b), QString::compare(keys[0], keys[1]) < 0)
            << a << " vs " << b;
    }
}

TEST(CanonicalJson, TextsAreEscapedExactly) {
    struct Row {
        Json value;
        const char* text;
    };
    const Row rows[] = {
        {"caf\xC3\xA9/a", "\"caf\xC3\xA9/a\""},
        {"tab\there", R"("tab\there")"},
        {"\x1F", R"("\u001f")"},
        {std::string("\x00", 1), R"("\u0000")"},
        {"quote\" back\\slash", R"("quote\" back\\slash")"},
        {"\b\f\n\r", R"("\b\f\n\r")"},
        {"\x7F", "\"\x7F\""},
        {"\xE2\x80\xA8", "\"\xE2\x80\xA8\""},
        {"\xF0\x9F\x98\x80", "\"\xF0\x9F\x98\x80\""},
        // A lone surrogate in its three-byte form is escaped; a pair so written is one character.
        {"a\xED\xA0\x80z", R"("a\ud800z")"},
        {"\xED\xBF\xBF", R"("\udfff")"},
        {"\xED\xA0\xBD\xED\xB8\x80", "\"\xF0\x9F\x98\x80\""},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(canonicalJsonEncode(row.value), QByteArray(row.text)) << row.text;
        EXPECT_EQ(compactJsonEncode(row.value), QByteArray(row.text)) << row.text;
    }
}

TEST(CanonicalJson, NumbersKeepTheKindTheReaderGaveThem) {
    struct Row {
        const char* input;
        const char* output;
    };
    // Integers and doubles stay apart: "-0" is read as an integer and loses its sign, "-0.0" is a
    // double and keeps it. Doubles use plain decimals from 0.000001 up to below 1e21 and an
    // exponent outside that range. 9007199254740993 is 2^53 + 1, which a double cannot hold, so it
    // shows that integers are not routed through one.
    const Row rows[] = {
        {"1", "1"},
        {"1.0", "1.0"},
        {"-0", "0"},
        {"-0.0", "-0.0"},
        {"-42", "-42"},
        {"1e2", "100.0"},
        {"2.50", "2.5"},
        {"0.000001", "0.000001"},
        {"1e-7", "1e-7"},
        {"1.5e-7", "1.5e-7"},
        {"123456789012345680000.0", "123456789012345680000.0"},
        {"1e21", "1e+21"},
        {"-2.5E+22", "-2.5e+22"},
        {"0.1", "0.1"},
        {"9007199254740993", "9007199254740993"},
        {"-9223372036854775808", "-9223372036854775808"},
        {"18446744073709551615", "18446744073709551615"},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(canonicalJsonEncode(json(row.input)), QByteArray(row.output)) << row.input;
    }
    EXPECT_EQ(canonical("[true,false,null,{},[]]"), QByteArray("[true,false,null,{},[]]"));
}

TEST(CanonicalJson, CompactWriterKeepsStoredOrder) {
    const Json value = json(R"({ "z": [1, 2.0, {"b": null, "a": "x"}], "a": {} })");
    // The canonical form would put "a" before "z" here, and "a" before "b" in the nested object.
    EXPECT_EQ(compactJsonEncode(value), QByteArray(R"({"z":[1,2.0,{"b":null,"a":"x"}],"a":{}})"));
}

TEST(CanonicalJson, EncodingReadsBackToTheSameBytes) {
    const QByteArray first = canonical(
        R"({"k": ["\u0001\u001f\"\\/", 1e300, -1e-300, 0.1, 12, {"\u00e9": "\ud83d\ude00"}]})");
    EXPECT_EQ(canonicalJsonEncode(json_reader::parse(first)), first);
}

TEST(CanonicalJson, RepeatedKeyKeepsItsFirstPlaceAndTheLaterValue) {
    // The compact writer is needed here, as sorting would hide the place where the repeated key
    // was stored.
    EXPECT_EQ(compactJsonEncode(json(R"({"a": 1, "b": 2, "a": 3})")),
              QByteArray(R"({"a":3,"b":2})"));
}

TEST(CanonicalJson, ValuesWithoutJsonTextAreRefused) {
    // NaN and infinity have no JSON form, and neither has binary data. The byte texts are invalid
    // UTF-8: a lead byte without its continuation, a byte that never occurs, a code point above
    // U+10FFFF and an overlong slash. One bad text is a key beside a good one, so keys must be
    // checked as well as values.
    const Json rejected[] = {
        Json(std::numeric_limits<double>::quiet_NaN()),
        Json::array({std::numeric_limits<double>::infinity()}),
        Json{{"k", "\xC3\x28"}},
        Json{{"\xFF", 1}, {"a", 2}},
        Json("\xF4\x90\x80\x80"),
        Json("\xC0\xAF"),
        Json::binary({1, 2}),
    };
    for (const auto& value : rejected) {
        EXPECT_THROW(canonicalJsonEncode(value), canonical_json::JsonWriteError);
    }
    Json deep = 1;
    // Wraps the number in one array more than maxWriteDepth, so the test follows the constant if
    // it changes.
    for (int i = 0; i < canonical_json::maxWriteDepth + 1; ++i) {
        deep = Json::array({deep});
    }
    EXPECT_THROW(canonicalJsonEncode(deep), canonical_json::JsonWriteError);
}

TEST(CanonicalJson, ReaderRefusesWhatIsNotJson) {
    const QByteArray rejected[] = {
        "",
        "{",
        "{\"a\": 1} trailing",
        "[1,]",
        "{\"a\": \"\xC3\x28\"}",
        "\"\\ud800\"",
        "1e999",
        QByteArray(65, '[') + QByteArray(65, ']'),
        "[\"" + QByteArray(70, '[') + "\"]",
    };
    // Stops before the last entry, which is the valid one: its 70 brackets stand inside a text. A
    // new invalid text must therefore go in front of it.
    for (qsizetype i = 0; i < qsizetype(std::size(rejected)) - 1; ++i) {
        EXPECT_THROW(json_reader::parse(rejected[i]), JsonFormatException)
            << rejected[i].constData();
    }
    // Brackets inside a text do not count as nesting.
    EXPECT_NO_THROW(json_reader::parse(rejected[std::size(rejected) - 1]));
    // 64 nested arrays are the deepest accepted; the list above holds the refused case with 65.
    EXPECT_NO_THROW(json_reader::parse(QByteArray(64, '[') + QByteArray(64, ']')));
}

TEST(CanonicalJson, ReaderRefusesNulBytesAndIntegersBeyondSixtyFourBits) {
    struct Row {
        const char* name;
        QByteArray text;
        const char* message; // nullptr: accepted
    };
    // Texts with a NUL need their length spelled out, or QByteArray would stop at it: 7 bytes of
    // object, the NUL and 7 of "garbage" make 15. The integer rows stand on both sides of 2^64 - 1
    // and -2^63. A fraction or an exponent makes the number a double, so its count of digits no
    // longer matters, and the message for a very long integer quotes only its beginning.
    const Row rows[] = {
        {"NUL after the value", QByteArray("{\"a\":1}\0garbage", 15),
         "JSON text holds a NUL byte."},
        {"NUL inside a text", QByteArray("[\"a\0b\"]", 7), "JSON text holds a NUL byte."},
        {"largest unsigned", "[18446744073709551615]", nullptr},
        {"one above", "[18446744073709551616]",
         "JSON integer 18446744073709551616 is outside the 64-bit range."},
        {"smallest signed", "{\"n\":-9223372036854775808}", nullptr},
        {"one below", "{\"n\":-9223372036854775809}",
         "JSON integer -9223372036854775809 is outside the 64-bit range."},
        {"very long", "[" + QByteArray(400, '7') + "]",
         "JSON integer 77777777777777777777777777777777\u2026 is outside the 64-bit range."},
        {"long fraction is a double", "[1.00000000000000000000000000001]", nullptr},
        {"long exponent form is a double", "[123456789012345678901234567890e-5]", nullptr},
        {"digits inside a text", "[\"123456789012345678901234567890\"]", nullptr},
    };
    for (const Row& row : rows) {
        if (row.message == nullptr) {
            EXPECT_NO_THROW(json_reader::parse(row.text)) << row.name;
            continue;
        }
        // The message is checked too, since a refusal for another reason would throw the same
        // type.
        try {
            json_reader::parse(row.text);
            // Reached only if parse returned without throwing; the loop then goes on with the next
            // row.
            ADD_FAILURE() << row.name << ": accepted";
        } catch (const JsonFormatException& error) {
            EXPECT_EQ(error.message(), QString::fromUtf8(row.message)) << row.name;
        }
    }
    // What is accepted keeps its exact text.
    EXPECT_EQ(
        canonicalJsonEncode(json_reader::parse("[18446744073709551615,-9223372036854775808]")),
        "[18446744073709551615,-9223372036854775808]");
}

} // namespace core_canonical_json_test
