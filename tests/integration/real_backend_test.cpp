// Against the real back end: PocketBase 0.22.20 behind nginx, started by scripts/backend.
#include "core/models/content_bundle.h"
#include "core/models/content_catalog.h"
#include "core/models/content_manifest.h"
#include "core/services/canonical_json.h"
#include "core/services/content_bundle_parser.h"
#include "core/services/content_link_validator.h"
#include "core/services/content_record_access.h"
#include "core/services/iso_date_time.h"
#include "core/services/json_reader.h"
#include "system/services/content_record_client.h"
#include "system/services/remote_config_http.h"

#include "integration/shared_backend.h"
#include "support/temp_dir.h"
#include "support/wait.h"

#include <QDir>
#include <QFile>

#include <QElapsedTimer>

#include <cstdio>

#include <gtest/gtest.h>

namespace integration_real_backend_test {

using nlohmann::ordered_json;
using namespace std::chrono_literals;
namespace records = content_record_access;

namespace {

// A file that does not open is recorded as a failure, but the function goes on: parse then runs on
// the empty bytes that readAll gives.
ordered_json readJsonFile(const QString& path) {
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    return json_reader::parse(file.readAll());
}

// Writes a content folder: the envelope and one file per chunk.
void writeContentFolder(const TempDir& dir, const std::map<QString, ordered_json>& chunks) {
    // The envelope names no chunks and no checksums. fetchVerified later reads both from the
    // published manifest, so they are added between this folder and the record.
    const ordered_json envelope = {{"manifestSchemaVersion", 1},
                                   {"schemaVersion", 1},
                                   {"contentVersion", "integration"},
                                   {"generatedAt", "2026-02-01T00:00:00Z"},
                                   {"minAppVersion", "1.0.0"}};
    // A failed ASSERT leaves only this helper, which must return void for it; the calling test
    // goes on to its own publish step.
    ASSERT_TRUE(dir.writeFile(QStringLiteral("manifest.json"),
                              canonical_json::compactJsonEncode(envelope)));
    for (const auto& [key, chunk] : chunks) {
        ASSERT_TRUE(dir.writeFile(QStringLiteral("chunks/") + key + QStringLiteral(".json"),
                                  canonical_json::compactJsonEncode(chunk)));
    }
}

// Fixture for tests that talk to the server through ContentRecordClient directly, without the sync
// service or a cache. The tests differ in the collection they read: the sample one, or one that
// they publish themselves.
class RealBackendTest : public ::testing::Test {
protected:
    void SetUp() override {
        backend = sharedBackend();
        // sharedBackend has already recorded the failure. The skip keeps the test body from
        // running, since the body and the static helpers use the pointer without a check.
        if (backend == nullptr) {
            GTEST_SKIP() << "no back end";
        }
    }

    // Builds a new client on each call, so a test can change its copy freely. It reads the backend
    // pointer and works only after SetUp has set it.
    static ContentRecordClient client(const QString& collection = records::defaultCollection) {
        ContentRecordClient c;
        c.baseUrl = backend->baseUrl().toString();
        c.collection = collection;
        c.requestTimeout = 10s;
        c.payloadTimeout = 30s;
        c.fetchJson = remote_config_http::fetcher(backend->trust());
        return c;
    }

    // The records of these keys, one request a key as a sync asks for them, in one list; none
    // when a request yields nothing.
    static std::optional<ordered_json> fetchRecords(const ContentRecordClient& c,
                                                    const QStringList& keys) {
        // The merged value has the shape of a single server answer, an object with an "items"
        // list, so extractRecordPayloadsByKey can take it like one.
        ordered_json merged = {{"items", ordered_json::array()}};
        for (const QString& key : keys) {
            // Requests run one after the other. The wait of 60 s is longer than the client's own
            // limits of 10 s and 30 s, so a slow answer ends by the client's limit first.
            std::optional<ordered_json> one = waitFor(c.fetchChunkRecord(key), 60000);
            if (!one) {
                return std::nullopt;
            }
            for (ordered_json& item : one->at("items")) {
                merged["items"].push_back(std::move(item));
            }
        }
        return merged;
    }

    // The manifest under `key` and the payloads of its chunks, each checked against the
    // manifest's checksum and the record's own.
    static std::map<QString, ordered_json> fetchVerified(const ContentRecordClient& c,
                                                         const QString& key,
                                                         ContentManifest* manifestOut = nullptr) {
        // Two rounds are needed: the manifest record comes first, because only its payload tells
        // which chunk keys to ask for. An early return gives an empty map, which the callers catch
        // by asserting the size.
        auto listed = fetchRecords(c, {key});
        EXPECT_TRUE(listed.has_value()) << key.toStdString();
        if (!listed) {
            return {};
        }
        auto payloads = records::extractRecordPayloadsByKey(std::move(*listed));
        const ContentManifest manifest = ContentManifest::parseMap(payloads.at(key));
        QStringList keys;
        for (const ContentManifestChunk& chunk : manifest.chunks()) {
            keys.append(chunk.key());
        }
        auto response = fetchRecords(c, keys);
        EXPECT_TRUE(response.has_value());
        if (!response) {
            return {};
        }
        // The payload map built below holds payloads only, so each record's own checksum is set
        // aside here by key. A record that lacks the field gives an empty string for the
        // comparison instead of an exception.
        std::map<QString, QString> recordChecksums;
        for (const ordered_json& item : response->at("items")) {
            recordChecksums[QString::fromStdString(item.at("key"))] =
                QString::fromStdString(item.value("checksum", ""));
            EXPECT_TRUE(iso_date_time::parse(QString::fromStdString(item.at("updated"))))
                << item.at("updated");
        }
        std::map<QString, ordered_json> chunks = records::extractRecordPayloadsByKey(*response);
        // A count that differs from the manifest's shows a missing or an unasked record. Records
        // that share a key collapse into one map entry, so they also lower the count. The loop
        // below then names each key without a payload.
        EXPECT_EQ(chunks.size(), size_t(keys.size()));
        for (const ContentManifestChunk& chunk : manifest.chunks()) {
            const auto it = chunks.find(chunk.key());
            if (it == chunks.end()) {
                ADD_FAILURE() << "no payload for " << chunk.key().toStdString();
                continue;
            }
            // Two separate checks. Recomputing the checksum from the payload shows that the
            // content came through unchanged; comparing the record's stored checksum shows that
            // record and manifest belong to the same publication.
            EXPECT_EQ(content_manifest::chunkContentChecksum(it->second), chunk.checksum())
                << chunk.key().toStdString();
            EXPECT_EQ(recordChecksums[chunk.key()], chunk.checksum()) << chunk.key().toStdString();
        }
        if (manifestOut != nullptr) {
            *manifestOut = manifest;
        }
        return chunks;
    }

    // Static because client() and fetchVerified() are static and need it. SetUp assigns it again
    // before each test; the object belongs to the slot in shared_backend.cpp.
    static RealBackend* backend;
};

RealBackend* RealBackendTest::backend = nullptr;

} // namespace

TEST_F(RealBackendTest, TheSampleContentArrivesWithTrueChecksumsAndParses) {
    const ContentRecordClient c = client();
    // A placeholder that fetchVerified overwrites. If the fetch fails it stays without chunks, but
    // the size assertion below ends the test before it is read.
    ContentManifest manifest(QString(), std::nullopt, {});
    const auto required = fetchVerified(c, records::manifestKey, &manifest);
    ASSERT_EQ(required.size(), 3u);
    EXPECT_EQ(manifest.contentVersion(), QStringLiteral("sample-2026.1"));
    // Every chunk this manifest lists is a required one. The market products are reached through a
    // manifest of their own, under the second key.
    EXPECT_TRUE(manifest.requiredChunks() == manifest.chunks());
    const auto optional = fetchVerified(c, ContentManifest::marketIndexRecordKey);
    ASSERT_EQ(optional.size(), 1u);

    QList<ContentBundle> bundles;
    for (const auto* set : {&required, &optional}) {
        for (const auto& [key, chunk] : *set) {
            bundles.append(ContentBundleParser::parseMap(chunk, false));
            // What arrived is what the repository holds, number forms included.
            const ordered_json file =
                readJsonFile(RealBackend::sampleContentDir() + QStringLiteral("/chunks/") + key +
                             QStringLiteral(".json"));
            // The comparison is made on encoded text because the JSON library treats 15 and 15.0
            // as equal values; only the text shows that a number changed its form.
            EXPECT_EQ(canonical_json::compactJsonEncode(chunk),
                      canonical_json::compactJsonEncode(file))
                << key.toStdString();
        }
    }
    // All four bundles, three required and one optional, are checked in one call together with the
    // bundled catalog. A broken link is reported by an exception.
    EXPECT_NO_THROW(ContentLinkValidator::validateBundles(bundles, ContentCatalog::bundled()));
    // mergeBundle returns a new catalog, so the result has to be assigned back on each turn. The
    // totals below count what bundled() starts with as well.
    ContentCatalog catalog = ContentCatalog::bundled();
    for (const ContentBundle& bundle : bundles) {
        catalog = catalog.mergeBundle(bundle);
    }
    EXPECT_EQ(catalog.drugs().size(), 3);
    EXPECT_EQ(catalog.flowcharts().size(), 3);
    EXPECT_EQ(catalog.checklists().size(), 1);
    EXPECT_EQ(catalog.wizards().size(), 1);
    EXPECT_EQ(catalog.marketProducts().size(), 3);

    // A whole-valued floating-point number keeps its form ("15.0", not "15").
    const ordered_json& paracetamol =
        required.at(QStringLiteral("medical_content_drugs")).at("items").at("drugs").at(0);
    EXPECT_TRUE(paracetamol.at("pediatricDoseMgPerKg").is_number_float());
}

TEST_F(RealBackendTest, PayloadsKeptAsTextKeepEveryNumberForm) {
    TempDir dir;
    // Each value breaks under a different loss. 9007199254740993 is 2^53 + 1, which a double
    // rounds to ...992; 18446744073709551615 is 2^64 - 1 and fits only an unsigned 64-bit integer;
    // 1.0 and -0.0 lose their fraction mark or sign when written as integers. The text mixes a
    // non-ASCII letter, a slash and two control characters.
    ordered_json numbers = {
        {"whole", 1.0},
        {"big", 9007199254740993LL},
        {"largest", 18446744073709551615ULL},
        {"tiny", 1e-7},
        {"huge", 1e21},
        {"negativeZero", -0.0},
        {"fraction", 0.1},
        {"text", "é/\t\u001f"},
    };
    ordered_json localizations;
    for (const char* locale : {"tr", "en", "de"}) {
        localizations[locale] = {{"numberCheck", numbers}};
    }
    // "items" stays empty: the numbers travel only in the localizations, where they sit under the
    // test's own "numberCheck" key.
    const ordered_json chunk = {{"schemaVersion", 1},
                                {"contentVersion", "integration"},
                                {"items", ordered_json::object()},
                                {"localizations", localizations}};
    writeContentFolder(dir, {{QStringLiteral("medical_content_numbers"), chunk}});
    ASSERT_TRUE(backend->publish(dir.path(), QStringLiteral("number_check")));

    const auto chunks = fetchVerified(client(QStringLiteral("number_check")), records::manifestKey);
    ASSERT_EQ(chunks.size(), 1u);
    const ordered_json& back = chunks.begin()->second;
    EXPECT_EQ(content_manifest::chunkContentChecksum(back),
              content_manifest::chunkContentChecksum(chunk));
    // Equal checksums would not show a form that the encoder drops on both sides, so the exact
    // text is pinned too. Canonical form sorts the keys ("big" comes before "whole", though
    // "whole" was put in first) and writes 1e21 as 1e+21.
    EXPECT_EQ(canonical_json::canonicalJsonEncode(back.at("localizations").at("de")),
              R"({"numberCheck":{"big":9007199254740993,"fraction":0.1,"huge":1e+21,)"
              R"("largest":18446744073709551615,"negativeZero":-0.0,"text":"é/\t\u001f",)"
              R"("tiny":1e-7,"whole":1.0}})");
}

TEST_F(RealBackendTest, ALargeChunkSetComesThroughOneChunkARequest) {
    TempDir dir;
    std::map<QString, ordered_json> chunks;
    QStringList keys;
    for (int i = 0; i < 300; ++i) {
        // The number is padded to three digits, from medical_content_part_000 to
        // medical_content_part_299, so the sorted order of the map is also the numeric order.
        const QString key =
            QStringLiteral("medical_content_part_%1").arg(i, 3, 10, QLatin1Char('0'));
        keys.append(key);
        // Each chunk carries a single deleted id and is tiny; what this test strains is the number
        // of keys, not the size of the bodies.
        chunks[key] = {{"schemaVersion", 1},
                       {"contentVersion", "integration"},
                       {"deletedIds", ordered_json::array({"drug:gone_" + std::to_string(i)})}};
    }
    writeContentFolder(dir, chunks);
    const QString collection = QStringLiteral("many_check");
    ASSERT_TRUE(backend->publish(dir.path(), collection));

    // One address for the whole set is longer than nginx takes.
    HttpRequest single;
    single.url = records::recordsUri(backend->baseUrl().toString(), collection,
                                     records::chunksFilter(keys), 2 * int(keys.size()));
    // Asserted first, so that the refusal below can be put down to length. Each key has 24
    // characters, which makes 7200 for 300 keys, and the filter text around them carries the
    // address past 8192.
    ASSERT_GT(single.url.toEncoded().size(), 8192);
    const HttpResponse refused = waitFor(makeHttpClient(backend->trust())->get(single), 30000);
    // 414 is the HTTP status for an address that is too long.
    EXPECT_EQ(refused.status, 414);

    const ContentRecordClient c = client(collection);
    // Given the same 300 keys, the client's own batching splits them over several addresses
    // instead of building the one refused above.
    EXPECT_GT(c.chunksUris(keys).size(), 1);
    // A sync asks for one chunk a request, each address far below the limit.
    EXPECT_LT(c.chunkUri(keys.last()).toEncoded().size(), 1024);
    QElapsedTimer fetchTime;
    fetchTime.start();
    auto response = fetchRecords(c, keys);
    // The time is printed and not checked, so a slow machine does not fail the test.
    std::printf("300 chunk requests: %lld ms\n", static_cast<long long>(fetchTime.elapsed()));
    ASSERT_TRUE(response.has_value());
    const auto payloads = records::extractRecordPayloadsByKey(std::move(*response));
    // The map holds one entry a key, so a size of 300 means 300 different keys arrived.
    ASSERT_EQ(payloads.size(), 300u);
    for (const auto& [key, chunk] : chunks) {
        // Compared with the chunks written above, not with the manifest's checksums: this test
        // fetches the records by key and never reads the manifest.
        EXPECT_EQ(content_manifest::chunkContentChecksum(payloads.at(key)),
                  content_manifest::chunkContentChecksum(chunk))
            << key.toStdString();
    }
}

} // namespace integration_real_backend_test
