#include "content_test_support.h"

#include "core/models/content_manifest.h"

#include <QTimeZone>

#include <gtest/gtest.h>

#include <functional>

namespace core_content_manifest_test {

using namespace content_test;

namespace {

const std::string sumA(64, 'a');
const std::string sumB(64, 'b');

Json validManifest() {
    return Json{
        {"manifestSchemaVersion", 1},
        {"schemaVersion", 1},
        {"contentVersion", "2024.06"},
        {"generatedAt", "2024-06-01T12:00:00Z"},
        {"minAppVersion", Json::array()},
        {"chunks",
         Json::array(
             {Json{{"key", "medical_content_drugs"}, {"checksum", sumA}, {"bytes", "ignored"}},
              Json{{"key", "medical_content_flowcharts_1"}, {"checksum", sumB}}})}};
}

QString failure(const Json& map) {
    try {
        ContentManifest::parseMap(map);
    } catch (const ContentManifestParseException& error) {
        return error.message();
    }
    return QString();
}

ContentManifest manifest(const char* version,
                         std::initializer_list<std::pair<const char*, std::string>> chunks) {
    QList<ContentManifestChunk> list;
    for (const auto& [key, sum] : chunks) {
        list.append(ContentManifestChunk(QString::fromLatin1(key), QString::fromStdString(sum)));
    }
    return ContentManifest(QString::fromLatin1(version), std::nullopt, list);
}

} // namespace

TEST(ContentManifest, ParsesAValidManifest) {
    const ContentManifest m = ContentManifest::parseMap(validManifest());
    EXPECT_EQ(m.contentVersion(), QStringLiteral("2024.06"));
    ASSERT_TRUE(m.generatedAt().has_value());
    EXPECT_EQ(*m.generatedAt(), QDateTime(QDate(2024, 6, 1), QTime(12, 0), QTimeZone::utc()));
    ASSERT_EQ(m.chunks().size(), 2);
    EXPECT_EQ(m.chunks().at(0).key(), QStringLiteral("medical_content_drugs"));
    EXPECT_EQ(m.chunks().at(1).checksum(), QString::fromStdString(sumB));
}

TEST(ContentManifest, EveryBrokenRuleHasItsExactMessage) {
    struct Row {
        const char* name;
        std::function<void(Json&)> mutate;
        std::string message;
    };
    const Row rows[] = {
        {"schema missing", [](Json& m) { m.erase("manifestSchemaVersion"); },
         "manifestSchemaVersion must be an integer."},
        {"schema real", [](Json& m) { m["manifestSchemaVersion"] = 1.0; },
         "manifestSchemaVersion must be an integer."},
        {"schema text", [](Json& m) { m["manifestSchemaVersion"] = "1"; },
         "manifestSchemaVersion must be an integer."},
        {"schema 2", [](Json& m) { m["manifestSchemaVersion"] = 2; },
         "Unsupported manifestSchemaVersion 2."},
        {"content schema missing", [](Json& m) { m.erase("schemaVersion"); },
         "schemaVersion must be an integer."},
        {"content schema real", [](Json& m) { m["schemaVersion"] = 7.5; },
         "schemaVersion must be an integer."},
        {"version blank", [](Json& m) { m["contentVersion"] = " \t "; },
         "contentVersion must be a non-empty string."},
        {"version number", [](Json& m) { m["contentVersion"] = 3; },
         "contentVersion must be a non-empty string."},
        {"chunks empty", [](Json& m) { m["chunks"] = Json::array(); },
         "chunks must be a non-empty list."},
        {"chunks object",
         [](Json& m) {
             m["chunks"] = Json::object({{"a", 1}});
         },
         "chunks must be a non-empty list."},
        {"entry text", [](Json& m) { m["chunks"][1] = "medical_content_x"; },
         "chunks entries must be objects."},
        {"key missing", [](Json& m) { m["chunks"][0].erase("key"); },
         "Chunk key \"null\" must match [a-z0-9_]+."},
        {"key number", [](Json& m) { m["chunks"][0]["key"] = 12; },
         "Chunk key \"12\" must match [a-z0-9_]+."},
        {"key upper case", [](Json& m) { m["chunks"][0]["key"] = "Drugs"; },
         "Chunk key \"Drugs\" must match [a-z0-9_]+."},
        {"key hyphen", [](Json& m) { m["chunks"][0]["key"] = "drugs-1"; },
         "Chunk key \"drugs-1\" must match [a-z0-9_]+."},
        {"key final line break", [](Json& m) { m["chunks"][0]["key"] = "drugs\n"; },
         "Chunk key \"drugs\n\" must match [a-z0-9_]+."},
        {"key empty", [](Json& m) { m["chunks"][0]["key"] = ""; },
         "Chunk key \"\" must match [a-z0-9_]+."},
        {"key longer than a file name may be",
         [](Json& m) { m["chunks"][0]["key"] = std::string(129, 'k'); },
         "Chunk key \"" + std::string(129, 'k') + "\" is longer than 128 characters."},
        {"duplicate before its bad checksum",
         [](Json& m) {
             m["chunks"][1]["key"] = "medical_content_drugs";
             m["chunks"][1]["checksum"] = "XYZ";
         },
         "Duplicate chunk key \"medical_content_drugs\"."},
        {"checksum upper case", [](Json& m) { m["chunks"][1]["checksum"] = std::string(64, 'A'); },
         "Chunk \"medical_content_flowcharts_1\" checksum must be a lowercase sha256 hex string."},
        {"checksum 63 digits", [](Json& m) { m["chunks"][0]["checksum"] = std::string(63, 'a'); },
         "Chunk \"medical_content_drugs\" checksum must be a lowercase sha256 hex string."},
        {"checksum missing", [](Json& m) { m["chunks"][0].erase("checksum"); },
         "Chunk \"medical_content_drugs\" checksum must be a lowercase sha256 hex string."},
        {"second entry before a later one",
         [](Json& m) {
             m["chunks"][1]["key"] = "B";
             m["chunks"].push_back(5);
         },
         "Chunk key \"B\" must match [a-z0-9_]+."},
        {"generated word", [](Json& m) { m["generatedAt"] = "soon"; },
         "generatedAt must be an ISO-8601 date."},
        {"generated with blanks", [](Json& m) { m["generatedAt"] = " 2024-06-01 "; },
         "generatedAt must be an ISO-8601 date."},
        {"chunks before generation time",
         [](Json& m) {
             m["generatedAt"] = "soon";
             m["chunks"] = Json::array();
         },
         "chunks must be a non-empty list."},
    };
    for (const auto& row : rows) {
        Json m = validManifest();
        row.mutate(m);
        EXPECT_EQ(failure(m), QString::fromStdString(row.message)) << row.name;
    }
}

TEST(ContentManifest, AcceptsWhatTheRulesLeaveOpen) {
    Json m = validManifest();
    m["schemaVersion"] = 7;
    m["contentVersion"] = " v1 ";
    m["generatedAt"] = "";
    m["extra"] = Json::object();
    m["chunks"][1]["key"] = std::string(128, 'k');
    EXPECT_EQ(failure(m), QString());
    const ContentManifest parsed = ContentManifest::parseMap(m);
    EXPECT_EQ(parsed.contentVersion(), QStringLiteral(" v1 "));
    EXPECT_FALSE(parsed.generatedAt().has_value());
    m["generatedAt"] = 20240601;
    EXPECT_FALSE(ContentManifest::parseMap(m).generatedAt().has_value());
    m["generatedAt"] = "2024-06-01T15:00:00.5+03:00";
    EXPECT_EQ(*ContentManifest::parseMap(m).generatedAt(),
              QDateTime(QDate(2024, 6, 1), QTime(12, 0, 0, 500), QTimeZone::utc()));
}

TEST(ContentManifest, ParseJsonSeparatesSyntaxFromRules) {
    EXPECT_THROW(ContentManifest::parseJson("not json"), JsonFormatException);
    try {
        ContentManifest::parseJson("[]");
        ADD_FAILURE() << "a list root parsed";
    } catch (const ContentManifestParseException& error) {
        EXPECT_EQ(
            error.toString(),
            QStringLiteral("ContentManifestParseException: Manifest root must be an object."));
    }
    const QByteArray text = QByteArray::fromStdString(validManifest().dump());
    EXPECT_EQ(ContentManifest::parseJson(text).chunks().size(), 2);
}

TEST(ContentManifest, RequiredChunksLeaveOutTheOptionalMarketCatalogue) {
    const ContentManifest m = manifest("v", {{"medical_content_drugs", sumA},
                                             {"medical_content_market_products_1", sumB},
                                             {"medical_content_flowcharts", sumA}});
    const auto required = m.requiredChunks();
    ASSERT_EQ(required.size(), 2);
    EXPECT_EQ(required.at(0).key(), QStringLiteral("medical_content_drugs"));
    EXPECT_EQ(required.at(1).key(), QStringLiteral("medical_content_flowcharts"));
    EXPECT_TRUE(
        content_manifest::isOptionalChunkKey(QStringLiteral("medical_content_market_products")));
    EXPECT_FALSE(
        content_manifest::isOptionalChunkKey(QStringLiteral("medical_content_market_index")));
}

TEST(ContentManifest, SameContentMeansSameVersionAndKeyChecksumPairs) {
    const ContentManifest m = manifest("v1", {{"a", sumA}, {"b", sumB}});
    EXPECT_TRUE(m.describesSameContentAs(manifest("v1", {{"b", sumB}, {"a", sumA}})));
    EXPECT_FALSE(m.describesSameContentAs(manifest("v1", {{"a", sumA}, {"b", sumA}})));
    EXPECT_FALSE(m.describesSameContentAs(manifest("v1", {{"a", sumA}, {"b", sumB}, {"c", sumA}})));
    EXPECT_FALSE(m.describesSameContentAs(manifest("v2", {{"a", sumA}, {"b", sumB}})));
    EXPECT_FALSE(m.describesSameContentAs(manifest("v1", {{"a", sumA}, {"c", sumB}})));
}

} // namespace core_content_manifest_test
