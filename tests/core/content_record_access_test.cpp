#include "core/services/content_record_access.h"

#include "core/services/json_reader.h"

#include <gtest/gtest.h>

#include <functional>

namespace core_content_record_access_test {

using nlohmann::ordered_json;
namespace records = content_record_access;

namespace {

const QByteArray manifestQuery =
    "?perPage=2&filter=key%3D%22medical_content_manifest%22+%26%26+enabled%3Dtrue"
    "&sort=-updated"
    "&fields=key%2Cenabled%2CschemaVersion%2CcontentVersion%2CminAppVersion%2Cpayload%2Cchecksum"
    "%2Cupdated";

ordered_json json(const char* text) {
    return json_reader::parse(QByteArray(text));
}

QString formatFailure(const std::function<void()>& run) {
    try {
        run();
    } catch (const JsonFormatException& error) {
        return error.toString();
    } catch (const FormatException& error) {
        return error.toString();
    } catch (const ArgumentError& error) {
        return error.toString() + QStringLiteral(" [") + error.value() + QLatin1Char(']');
    }
    return QString();
}

// The query items of an address, decoded as a form.
QString queryValue(const QUrl& url, const QString& key) {
    QByteArray query = url.query(QUrl::FullyEncoded).toUtf8();
    for (const QByteArray& part : query.split('&')) {
        const qsizetype eq = part.indexOf('=');
        if (QString::fromUtf8(part.left(eq)) == key) {
            QByteArray value = part.mid(eq + 1);
            value.replace('+', ' ');
            return QString::fromUtf8(QByteArray::fromPercentEncoding(value));
        }
    }
    return QString();
}

} // namespace

TEST(ContentRecordAccess, AddressesKeepTheBasePathAndRefuseAnythingButAnHttpsBase) {
    struct Row {
        const char* base;
        const char* expectedPrefix; // nullptr: refused
    };
    const Row rows[] = {
        {"https://pb.example.org", "https://pb.example.org"},
        {"https://pb.example.org/", "https://pb.example.org"},
        {"https://pb.example.org//", "https://pb.example.org"},
        {"  https://pb.example.org/ \t", "https://pb.example.org"},
        {"https://PB.Example.org", "https://pb.example.org"},
        {"https://127.0.0.1:8443", "https://127.0.0.1:8443"},
        {"https://pb.example.org/content/v1", "https://pb.example.org/content/v1"},
        {"https://pb.example.org/content/v1//", "https://pb.example.org/content/v1"},
        {"https://pb.example.org//content//v1/", "https://pb.example.org/content/v1"},
        {"https://pb.example.org/a%20b/", "https://pb.example.org/a%20b"},
        {"http://pb.example.org", nullptr},
        {"HTTP://pb.example.org", nullptr},
        {"ftp://pb.example.org", nullptr},
        {"https://user@pb.example.org", nullptr},
        {"https://user:secret@pb.example.org", nullptr},
        {"https://pb.example.org?x=1", nullptr},
        {"https://pb.example.org/?", nullptr},
        {"https://pb.example.org#top", nullptr},
        {"https://pb.example.org/#", nullptr},
        {"https://", nullptr},
        {"https:///content", nullptr},
        {"pb.example.org", nullptr},
        {"", nullptr},
        {"   ", nullptr},
        {"https://pb example.org", nullptr},
    };
    const QString refused = QStringLiteral(
        "FormatException: PocketBase content URL must be an HTTPS origin or base path.");
    for (const Row& row : rows) {
        const QString base = QString::fromUtf8(row.base);
        if (row.expectedPrefix == nullptr) {
            EXPECT_EQ(
                formatFailure([&] { records::manifestUri(base, records::defaultCollection); }),
                refused)
                << row.base;
            continue;
        }
        const QByteArray records =
            QByteArray(row.expectedPrefix) + "/api/collections/content_bundles/records";
        EXPECT_EQ(records::manifestUri(base, records::defaultCollection).toEncoded(),
                  records + manifestQuery)
            << row.base;
        EXPECT_EQ(records::legacyContentUri(base, records::defaultCollection).toEncoded(),
                  records + "?perPage=2&filter=key%3D%22medical_content%22+%26%26+enabled%3Dtrue"
                            "&sort=-updated&fields=key%2Cenabled%2CschemaVersion%2CcontentVersion"
                            "%2CminAppVersion%2Cpayload%2Cchecksum%2Cupdated")
            << row.base;
    }
}

TEST(ContentRecordAccess, QueryValuesAreFormEncoded) {
    struct Row {
        const char* text;
        const char* encoded;
    };
    const Row rows[] = {
        {"key=\"a\" && enabled=true", "key%3D%22a%22+%26%26+enabled%3Dtrue"},
        {"(key=\"a\" || key=\"b\")", "%28key%3D%22a%22+%7C%7C+key%3D%22b%22%29"},
        {"AZaz09-._~", "AZaz09-._~"},
        {"a,b/c?d#e+f%g", "a%2Cb%2Fc%3Fd%23e%2Bf%25g"},
        {"ilaç é", "ila%C3%A7+%C3%A9"},
        {"*!'", "%2A%21%27"},
        {"", ""},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(records::formEncode(QString::fromUtf8(row.text)), QByteArray(row.encoded))
            << row.text;
    }
    // The address carries the bytes unchanged.
    const QUrl url = records::recordsUri(QStringLiteral("https://h"), QStringLiteral("c"),
                                         QStringLiteral("a b~*"), 7);
    EXPECT_EQ(url.toEncoded(), QByteArray("https://h/api/collections/c/records?perPage=7"
                                          "&filter=a+b~%2A&sort=-updated&fields=key%2Cenabled"
                                          "%2CschemaVersion%2CcontentVersion%2CminAppVersion"
                                          "%2Cpayload%2Cchecksum%2Cupdated"));
}

TEST(ContentRecordAccess, KeysAndCollectionsMustBeSlugs) {
    const QString base = QStringLiteral("https://pb.example.org");
    struct Row {
        const char* name;
        std::function<void()> build;
        QString failure;
    };
    const QString longKey(129, u'k');
    const Row rows[] = {
        {"collection with a hyphen",
         [&] { records::manifestUri(base, QStringLiteral("content-bundles")); },
         "ArgumentError (collection): Must match [a-z0-9_]+ [content-bundles]"},
        {"empty collection", [&] { records::chunksUris(base, QString(), {"a"}); },
         "ArgumentError (collection): Must match [a-z0-9_]+ []"},
        {"manifest key in capitals",
         [&] {
             records::manifestUri(base, records::defaultCollection, QStringLiteral("Manifest"));
         },
         "ArgumentError (manifestKey): Must match [a-z0-9_]+ [Manifest]"},
        {"content key with a quote",
         [&] {
             records::legacyContentUri(base, records::defaultCollection,
                                       QStringLiteral("x\" || key=\"y"));
         },
         "ArgumentError (contentKey): Must match [a-z0-9_]+ [x\" || key=\"y]"},
        {"chunk key with a final line break",
         [&] {
             records::chunksUris(base, records::defaultCollection, {"a", "b\n"});
         },
         "ArgumentError (chunkKey): Must match [a-z0-9_]+ [b\n]"},
        {"chunk key too long",
         [&] { records::chunksUris(base, records::defaultCollection, {longKey}); },
         "ArgumentError (chunkKey): Must be at most 128 characters long [" + longKey + "]"},
        {"a bad key before a bad base",
         [&] {
             records::chunksUris(QStringLiteral("http://x"), records::defaultCollection, {"A"});
         },
         "ArgumentError (chunkKey): Must match [a-z0-9_]+ [A]"},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(formatFailure(row.build), row.failure) << row.name;
    }
    EXPECT_TRUE(records::chunksUris(base, records::defaultCollection, {}).isEmpty());
}

TEST(ContentRecordAccess, ChunkRequestsAskForTwiceTheirKeysAndStayWithinTheAddressLimit) {
    const QString base = QStringLiteral("https://pb.example.org/base");
    // A small set is one request.
    const QList<QUrl> three = records::chunksUris(base, records::defaultCollection,
                                                  {"medical_content_drugs", "b_1", "c"});
    ASSERT_EQ(three.size(), 1);
    EXPECT_EQ(queryValue(three[0], QStringLiteral("perPage")), QStringLiteral("6"));
    EXPECT_EQ(
        queryValue(three[0], QStringLiteral("filter")),
        QStringLiteral(R"((key="medical_content_drugs" || key="b_1" || key="c") && enabled=true)"));
    EXPECT_EQ(queryValue(three[0], QStringLiteral("sort")), QStringLiteral("-updated"));
    EXPECT_EQ(three[0].path(), QStringLiteral("/base/api/collections/content_bundles/records"));

    struct Row {
        const char* name;
        int keys;
        int keyLength;
        int expectedRequests;
    };
    const Row rows[] = {
        {"one key", 1, 20, 1},
        {"long keys split by length", 200, 128, 0},
        {"short keys split by the page limit", 1000, 4, 4},
        {"one longest key", 1, 128, 1},
    };
    for (const Row& row : rows) {
        QStringList keys;
        for (int i = 0; i < row.keys; ++i) {
            const QString number = QString::number(i);
            keys.append(QString(row.keyLength - number.size(), u'k') + number);
        }
        const QList<QUrl> uris = records::chunksUris(base, records::defaultCollection, keys);
        if (row.expectedRequests > 0) {
            EXPECT_EQ(uris.size(), row.expectedRequests) << row.name;
        }
        QStringList requested;
        for (const QUrl& uri : uris) {
            EXPECT_LT(uri.toEncoded().size(), records::maxAddressBytes) << row.name;
            const QString filter = queryValue(uri, QStringLiteral("filter"));
            const qsizetype n = filter.count(QStringLiteral("key=\""));
            EXPECT_LE(n, records::maxKeysPerRequest) << row.name;
            EXPECT_EQ(queryValue(uri, QStringLiteral("perPage")), QString::number(2 * n))
                << row.name;
            EXPECT_EQ(filter, records::chunksFilter(keys.mid(requested.size(), n))) << row.name;
            requested += keys.mid(requested.size(), n);
        }
        EXPECT_EQ(requested, keys) << row.name;
        // Every request but the last is full: one more key would break a limit.
        for (qsizetype i = 0; i + 1 < uris.size(); ++i) {
            const qsizetype n =
                queryValue(uris[i], QStringLiteral("filter")).count(QStringLiteral("key=\""));
            EXPECT_TRUE(n == records::maxKeysPerRequest ||
                        records::recordsUri(base, records::defaultCollection,
                                            records::chunksFilter(keys.mid(0, n + 1)), 2 * (n + 1))
                                .toEncoded()
                                .size() >= records::maxAddressBytes)
                << row.name;
        }
    }
}

TEST(ContentRecordAccess, PayloadsAreTakenByKeyInResponseOrder) {
    struct Row {
        const char* name;
        const char* response;
        const char* expected; // the map as {"key": payload, ...} in key order; or the failure
    };
    const Row rows[] = {
        {"text and object payloads",
         R"({"items":[{"key":"b","payload":"{\"x\":1.0}"},{"key":"a","payload":{"y":[1]}}]})",
         R"({"a":{"y":[1]},"b":{"x":1.0}})"},
        {"no items", R"({"page":1})", "{}"},
        {"items not a list", R"({"items":{"key":"a"}})", "{}"},
        {"not an object", R"([1])", "{}"},
        {"records without a usable key",
         R"({"items":[3,{"payload":"{}"},{"key":"","payload":"{}"},{"key":7,"payload":"{}"}]})",
         "{}"},
        {"payloads that are not objects",
         R"({"items":[{"key":"a","payload":"[1]"},{"key":"b","payload":5},{"key":"c"},)"
         R"({"key":"d","payload":"\"text\""},{"key":"e","payload":null}]})",
         "{}"},
        {"a blank payload leaves the key free",
         R"({"items":[{"key":"a","payload":" \n\t"},{"key":"a","payload":"{\"v\":2}"}]})",
         R"({"a":{"v":2}})"},
        {"a payload that is no object leaves the key free",
         R"({"items":[{"key":"a","payload":"[]"},{"key":"a","payload":{"v":3}}]})",
         R"({"a":{"v":3}})"},
        {"two usable payloads under one key",
         R"({"items":[{"key":"a","payload":"{}"},{"key":"b","payload":"{}"},)"
         R"({"key":"a","payload":{"v":1}}]})",
         R"(FormatException: Duplicate enabled content record for "a".)"},
        {"a second record under a taken key fails even without a payload",
         R"({"items":[{"key":"a","payload":"{}"},{"key":"a"}]})",
         R"(FormatException: Duplicate enabled content record for "a".)"},
        {"payload text that is not JSON", R"({"items":[{"key":"a","payload":"{oops"}]})",
         "JsonFormatException"},
    };
    for (const Row& row : rows) {
        std::map<QString, ordered_json> payloads;
        const QString failure = formatFailure(
            [&] { payloads = records::extractRecordPayloadsByKey(json(row.response)); });
        const QString expected = QString::fromUtf8(row.expected);
        if (!failure.isEmpty() || !expected.startsWith(u'{')) {
            EXPECT_TRUE(failure.startsWith(expected)) << row.name << ": " << failure.toStdString();
            continue;
        }
        ordered_json map = ordered_json::object();
        for (const auto& [key, payload] : payloads) {
            map[key.toStdString()] = payload;
        }
        EXPECT_EQ(map, json(row.expected)) << row.name;
    }
}

TEST(ContentRecordAccess, LegacyRecordGivesItsBundleAndChecksum) {
    struct Row {
        const char* name;
        const char* response;
        const char* bundle;   // nullptr: none; "!": the failure below
        const char* checksum; // nullptr: none
    };
    const Row rows[] = {
        {"the response is the bundle", R"({"schemaVersion":1,"checksum":"top","items":{}})",
         R"({"schemaVersion":1,"checksum":"top","items":{}})", "top"},
        {"payload text completed from the record",
         R"({"items":[{"key":"medical_content","payload":"{\"items\":{},\"schemaVersion\":1}",)"
         R"("checksum":"ABC","contentVersion":"v2","minAppVersion":"1.0",)"
         R"("updated":"2026-12-15 07:16:32.958Z"}]})",
         R"({"items":{},"schemaVersion":1,"contentVersion":"v2","minAppVersion":"1.0",)"
         R"("checksum":"ABC","generatedAt":"2026-12-15 07:16:32.958Z"})",
         "ABC"},
        {"members the bundle has are never overwritten",
         R"({"items":[{"payload":{"contentVersion":"inner","generatedAt":"g"},)"
         R"("contentVersion":"outer","schemaVersion":1}]})",
         R"({"contentVersion":"inner","generatedAt":"g","schemaVersion":1,"minAppVersion":null,)"
         R"("checksum":null})",
         nullptr},
        {"the record itself when its payload is unusable",
         R"({"items":[{"schemaVersion":1,"payload":5,"updated":"u"}]})",
         R"({"schemaVersion":1,"payload":5,"updated":"u","contentVersion":null,)"
         R"("minAppVersion":null,"checksum":null,"generatedAt":"u"})",
         nullptr},
        {"no payload and no schema", R"({"items":[{"payload":[1],"checksum":"c"}]})", nullptr, "c"},
        {"no records", R"({"items":[]})", nullptr, nullptr},
        {"no items", R"({"page":1})", nullptr, nullptr},
        {"a record that is not an object", R"({"items":["x"]})", nullptr, nullptr},
        {"empty checksum", R"({"items":[{"payload":"{}","checksum":""}]})",
         R"({"schemaVersion":null,"contentVersion":null,"minAppVersion":null,"checksum":"",)"
         R"("generatedAt":null})",
         nullptr},
        {"the response's own checksum wins even when not a text",
         R"({"checksum":5,"items":[{"payload":"{}","checksum":"rec"}]})",
         R"({"schemaVersion":null,"contentVersion":null,"minAppVersion":null,"checksum":"rec",)"
         R"("generatedAt":null})",
         nullptr},
    };
    for (const Row& row : rows) {
        const ordered_json response = json(row.response);
        const auto bundle = records::extractBundlePayload(response);
        if (row.bundle == nullptr) {
            EXPECT_FALSE(bundle.has_value()) << row.name;
        } else {
            ASSERT_TRUE(bundle.has_value()) << row.name;
            EXPECT_EQ(bundle->dump(), json(row.bundle).dump()) << row.name;
        }
        const auto checksum = records::extractChecksum(response);
        if (row.checksum == nullptr) {
            EXPECT_FALSE(checksum.has_value()) << row.name;
        } else {
            EXPECT_EQ(checksum, QString::fromUtf8(row.checksum)) << row.name;
        }
    }

    const QString duplicate = QStringLiteral(
        R"(FormatException: Duplicate enabled legacy content records for "medical_content".)");
    const ordered_json two = json(R"({"items":[{"payload":"{}"},3]})");
    EXPECT_EQ(formatFailure([&] { records::extractBundlePayload(two); }), duplicate);
    EXPECT_EQ(formatFailure([&] { records::extractChecksum(two); }), duplicate);
    EXPECT_EQ(formatFailure(
                  [&] { records::extractChecksum(json(R"({"checksum":"top","items":[1,2]})")); }),
              QString()); // the records are not consulted
    for (const char* payload : {R"("")", R"("  ")", R"("{x")"}) {
        const QString text = QStringLiteral(R"({"items":[{"payload":%1}]})").arg(payload);
        EXPECT_TRUE(formatFailure([&] {
                        records::extractBundlePayload(json_reader::parse(text.toUtf8()));
                    }).startsWith(QStringLiteral("JsonFormatException")))
            << payload;
    }
}

} // namespace core_content_record_access_test
