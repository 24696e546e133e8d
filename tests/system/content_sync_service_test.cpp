#include "system/content_sync_test_support.h"

#include "core/data/l10n/text_tree_json.h"
#include "core/services/content_record_access.h"
#include "system/platform/background_work.h"
#include "system/services/content_sync_worker.h"

#include "support/held_workers.h"

#include <QCryptographicHash>

#include <gtest/gtest.h>

namespace system_content_sync_service_test {

using namespace sync_test;
namespace ccs = content_cache_store;

namespace {

const QString fetchFailed = QStringLiteral("Remote content fetch failed.");

// How a scenario ends.
struct Expect {
    QStringList requests;                     // in order, as describe() names them
    std::optional<ContentSyncErrorCode> code; // none: success
    QString text;                             // the status text; ends with "…": a prefix
    std::optional<QString> version;           // of the status
    bool newContent = false;
    bool hasCache = true;
    std::string dosing;                   // of drug d_a in the result's catalog
    std::optional<QString> cachedVersion; // what a fresh start then loads from the cache
};

struct Scenario {
    const char* name;
    // Runs before the sync under test; most start from cachedAt("v1").
    std::function<void(World&)> arrange;
    bool force;
    Expect expect;
    // Further checks of the outcome.
    std::function<void(World&, const ContentSyncResult&)> check = nullptr;
};

// Version v2 changes the drugs and the flowchart; the checklist chunk stays the same.
const QStringList changedInV2{drugsKey, flowchartsKey};
const std::string v1Dosing = "500 mg (v1)";
const std::string v2Dosing = "500 mg (v2)";

// A legacy single record holding `bundle` as its payload text, with `checksum`.
Json legacyRecord(const Json& bundle, const std::optional<QString>& checksum) {
    Json record = {{"key", "medical_content"},
                   {"enabled", true},
                   {"schemaVersion", 1},
                   {"contentVersion", bundle.value("contentVersion", "")},
                   {"payload", canonical_json::compactJsonEncode(bundle).toStdString()},
                   {"updated", "2026-01-02 00:00:00.000Z"}};
    if (checksum) {
        record["checksum"] = checksum->toStdString();
    }
    return record;
}

// The checksum of a legacy bundle: its compact text without the "checksum" member. (The bundle
// has every member the record would add, so completing it adds only the checksum.)
QString legacyChecksum(Json bundle) {
    bundle.erase("checksum");
    return QString::fromLatin1(QCryptographicHash::hash(canonical_json::compactJsonEncode(bundle),
                                                        QCryptographicHash::Sha256)
                                   .toHex());
}

// One bundle of all three kinds, as a legacy back end serves it.
Json legacyBundle(const std::string& tag) {
    Json items = drugsChunk(tag)["items"];
    items["flowcharts"] = flowchartsChunk(tag)["items"]["flowcharts"];
    Json bundle = content_test::bundle(items, tag);
    bundle["generatedAt"] = "2025-12-31T08:00:00Z";
    bundle["minAppVersion"] = "1.0.0";
    return bundle;
}

} // namespace

TEST(ContentSyncService, Scenarios) {
    const QString missingKey = QStringLiteral("medical_content_extra");
    const Scenario scenarios[] = {
        {"first sync of an empty cache: every chunk in one request, no new-content flag",
         [](World& w) { w.publish("v1"); }, false,
         Expect{{manifestRequest(), chunkRequest(requiredKeys)},
                std::nullopt,
                QString(),
                QStringLiteral("v1"),
                false,
                true,
                v1Dosing,
                QStringLiteral("v1")},
         [](World& w, const ContentSyncResult& r) {
             EXPECT_EQ(r.status().lastCheckedAt(), w.now());
             EXPECT_EQ(r.status().nextCheckAt(), w.now().addDays(7));
             EXPECT_EQ(r.status().lastUpdatedAt(),
                       QDateTime(QDate(2026, 1, 1), QTime(0, 0), Qt::UTC));
             EXPECT_EQ(r.catalog().drugs().size(), 2);
             EXPECT_EQ(r.catalog().flowcharts().size(), 1);
             EXPECT_EQ(r.catalog().checklists().size(), 1);
         }},
        {"not due at 6 d 23 h: no request",
         [](World& w) {
             w.cachedAt("v1");
             w.publish("v2");
             w.folder.clock()->setNow(w.t0().addDays(7).addSecs(-3600));
         },
         false,
         Expect{{},
                std::nullopt,
                QString(),
                QStringLiteral("v1"),
                false,
                true,
                v1Dosing,
                QStringLiteral("v1")},
         [](World& w, const ContentSyncResult& r) {
             EXPECT_EQ(r.status().lastCheckedAt(), w.t0());
             EXPECT_EQ(r.status().nextCheckAt(), w.t0().addDays(7));
         }},
        {"due at exactly 7 d",
         [](World& w) {
             w.cachedAt("v1");
             w.folder.clock()->setNow(w.t0().addDays(7));
         },
         false,
         Expect{{manifestRequest()},
                std::nullopt,
                QString(),
                QStringLiteral("v1"),
                false,
                true,
                v1Dosing,
                QStringLiteral("v1")},
         [](World& w, const ContentSyncResult& r) {
             EXPECT_EQ(r.status().lastCheckedAt(), w.now());
         }},
        {"a last check stored by a clock set years ahead does not hold checks back",
         [](World& w) {
             w.cachedAt("v1");
             w.folder.clock()->setNow(w.t0().addDays(1));
             waitFor(w.preferences()->setString(ccs::lastCheckedAtKey,
                                                QStringLiteral("2031-01-01T00:00:00.000000Z")));
             w.publish("v2");
         },
         false,
         Expect{{manifestRequest(), chunkRequest(changedInV2)},
                std::nullopt,
                QString(),
                QStringLiteral("v2"),
                true,
                true,
                v2Dosing,
                QStringLiteral("v2")},
         [](World& w, const ContentSyncResult&) {
             EXPECT_EQ(w.store().readLastCheckedAt(), w.now());
         }},
        {"forced sync while offline: the cached catalog, a check now and the next in 7 days",
         [](World& w) {
             w.cachedAt("v1");
             w.server.close();
         },
         true,
         Expect{{},
                ContentSyncErrorCode::fetchFailed,
                fetchFailed,
                QStringLiteral("v1"),
                false,
                true,
                v1Dosing,
                QStringLiteral("v1")},
         [](World& w, const ContentSyncResult& r) {
             EXPECT_EQ(r.status().lastCheckedAt(), w.now());
             EXPECT_EQ(r.status().nextCheckAt(), w.now().addDays(7));
             EXPECT_EQ(w.folder.clock()->requestedDelays(), QList<int>{1500});
             // The three chunks and the manifest of v1, nothing more.
             EXPECT_EQ(w.folder.chunkFiles().size(), 4)
                 << w.folder.chunkFiles().join(u' ').toStdString();
         }},
        {"the same manifest with its chunks in another order: no chunk request",
         [](World& w) {
             w.cachedAt("v1");
             w.backend.publishManifest(QStringLiteral("v1"),
                                       {assistantsKey, drugsKey, flowchartsKey});
         },
         false,
         Expect{{manifestRequest()},
                std::nullopt,
                QString(),
                QStringLiteral("v1"),
                false,
                true,
                v1Dosing,
                QStringLiteral("v1")}},
        {"one changed checksum: only that chunk is fetched",
         [](World& w) {
             w.cachedAt("v1");
             w.backend.publishChunk(drugsKey, drugsChunk("v2"));
             w.backend.publishManifest(QStringLiteral("v2"), requiredKeys);
         },
         false,
         Expect{{manifestRequest(), chunkRequest({drugsKey})},
                std::nullopt,
                QString(),
                QStringLiteral("v2"),
                true,
                true,
                v2Dosing,
                QStringLiteral("v2")},
         [](World& w, const ContentSyncResult& r) {
             // The flowchart of the reused chunk is still there, linking into the new one.
             EXPECT_EQ(r.catalog().flowcharts().size(), 1);
             EXPECT_EQ(w.folder.chunkFiles().size(), 4)
                 << w.folder.chunkFiles().join(u' ').toStdString();
         }},
        {"changed content under the stored version: no new-content flag",
         [](World& w) {
             w.cachedAt("v1");
             w.backend.publishChunk(drugsKey, drugsChunk("v2"));
             w.backend.publishManifest(QStringLiteral("v1"), requiredKeys);
         },
         false,
         Expect{{manifestRequest(), chunkRequest({drugsKey})},
                std::nullopt,
                QString(),
                QStringLiteral("v1"),
                false,
                true,
                v2Dosing,
                QStringLiteral("v1")},
         [](World& w, const ContentSyncResult&) {
             EXPECT_EQ(drugDosing(w.fromCache().catalog()), v2Dosing);
         }},
        {"a chunk missing on the server: one more manifest request, then manifestError",
         [missingKey](World& w) {
             w.cachedAt("v1");
             w.backend.publishChunk(missingKey, drugsChunk("x"));
             w.backend.publishManifest(QStringLiteral("v2"),
                                       {drugsKey, flowchartsKey, assistantsKey, missingKey});
             w.backend.removeRecords(missingKey);
         },
         false,
         Expect{{manifestRequest(), chunkRequest({missingKey}), manifestRequest()},
                ContentSyncErrorCode::manifestError,
                QStringLiteral("Content chunk \"medical_content_extra\" is missing on the server."),
                QStringLiteral("v1"),
                false,
                true,
                v1Dosing,
                QStringLiteral("v1")}},
        {"a chunk missing on the server while the manifest changes: the new one is tried",
         [missingKey](World& w) {
             w.cachedAt("v1");
             w.backend.publishChunk(missingKey, assistantsChunk("x"));
             w.backend.publishManifest(QStringLiteral("v2"),
                                       {drugsKey, flowchartsKey, assistantsKey, missingKey});
             w.backend.removeRecords(missingKey);
             // Request 6: the chunk request of this sync (cachedAt made four: the manifest and
             // one a chunk).
             w.backend.afterRequest(6, [missingKey](TestPocketBaseCollection& b) {
                 b.publishChunk(missingKey, assistantsChunk("y"));
                 b.publishManifest(QStringLiteral("v3"),
                                   {drugsKey, flowchartsKey, assistantsKey, missingKey});
             });
         },
         false,
         Expect{{manifestRequest(), chunkRequest({missingKey}), manifestRequest(),
                 chunkRequest({missingKey})},
                std::nullopt,
                QString(),
                QStringLiteral("v3"),
                true,
                true,
                v1Dosing,
                QStringLiteral("v3")}},
        {"a fetched chunk that does not match the manifest: checksumMismatch",
         [](World& w) {
             w.cachedAt("v1");
             w.backend.publishChunk(drugsKey, drugsChunk("v2"));
             w.backend.publishManifest(QStringLiteral("v2"), requiredKeys);
             w.backend.publishChunk(drugsKey, drugsChunk("v2 changed after the manifest"));
         },
         false,
         Expect{{manifestRequest(), chunkRequest({drugsKey}), manifestRequest()},
                ContentSyncErrorCode::checksumMismatch,
                QStringLiteral("Chunk integrity check failed for \"medical_content_drugs\" "
                               "(checksum mismatch)."),
                QStringLiteral("v1"),
                false,
                true,
                v1Dosing,
                QStringLiteral("v1")}},
        {"a chunk that links to an unknown item: parseError with the validator's text",
         [](World& w) {
             w.cachedAt("v1");
             Json chunk = drugsChunk("v2");
             chunk["items"]["drugs"][1]["dosing"] = "See [nothing](drug:nowhere).";
             w.backend.publishChunk(drugsKey, chunk);
             w.backend.publishManifest(QStringLiteral("v2"), requiredKeys);
         },
         false,
         Expect{
             {manifestRequest(), chunkRequest({drugsKey})},
             ContentSyncErrorCode::parseError,
             QStringLiteral("Remote content rejected: ContentLinkValidationException: "
                            "drugs.d_b.dosing points to missing internal target \"drug:nowhere\"."),
             QStringLiteral("v1"),
             false,
             true,
             v1Dosing,
             QStringLiteral("v1")}},
        {"a chunk that fails to parse: parseError with the parser's text",
         [](World& w) {
             w.cachedAt("v1");
             Json chunk = drugsChunk("v2");
             chunk["items"]["drugs"][0].erase("dosing");
             w.backend.publishChunk(drugsKey, chunk);
             w.backend.publishManifest(QStringLiteral("v2"), requiredKeys);
         },
         false,
         Expect{{manifestRequest(), chunkRequest({drugsKey})},
                ContentSyncErrorCode::parseError,
                QStringLiteral("Remote content rejected: ContentBundleParseException: …"),
                QStringLiteral("v1"),
                false,
                true,
                v1Dosing,
                QStringLiteral("v1")}},
        {"a manifest that breaks a rule: manifestError",
         [](World& w) {
             w.cachedAt("v1");
             Json manifest = *w.backend.record(QStringLiteral("medical_content_manifest"));
             Json payload = json_reader::parse(QByteArray::fromStdString(manifest["payload"]));
             payload["manifestSchemaVersion"] = 2;
             w.backend.publishChunk(QStringLiteral("medical_content_manifest"), payload);
         },
         false,
         Expect{
             {manifestRequest()},
             ContentSyncErrorCode::manifestError,
             QStringLiteral("Remote content manifest rejected: ContentManifestParseException: …"),
             QStringLiteral("v1"),
             false,
             true,
             v1Dosing,
             QStringLiteral("v1")},
         [](World& w, const ContentSyncResult& r) {
             EXPECT_EQ(r.status().lastCheckedAt(), w.now());
             EXPECT_EQ(w.store().readLastCheckedAt(), w.now());
         }},
        {"two enabled manifest records: parseError with the format error",
         [](World& w) {
             w.cachedAt("v1");
             Json copy = *w.backend.record(QStringLiteral("medical_content_manifest"));
             w.backend.addRecord(copy);
         },
         false,
         Expect{{manifestRequest()},
                ContentSyncErrorCode::parseError,
                QStringLiteral("Remote content rejected: FormatException: Duplicate enabled "
                               "content record for \"medical_content_manifest\"."),
                QStringLiteral("v1"),
                false,
                true,
                v1Dosing,
                QStringLiteral("v1")}},
        {"a manifest payload text that is not JSON: parseError with the format error",
         [](World& w) {
             w.cachedAt("v1");
             w.backend.setPayloadText(QStringLiteral("medical_content_manifest"),
                                      QStringLiteral("{\"chunks\":"));
         },
         false,
         Expect{{manifestRequest()},
                ContentSyncErrorCode::parseError,
                QStringLiteral("Remote content rejected: FormatException: …"),
                QStringLiteral("v1"),
                false,
                true,
                v1Dosing,
                QStringLiteral("v1")}},
        {"a base address that is not https: parseError, nothing requested, the check stored",
         [](World& w) {
             w.cachedAt("v1");
             w.service.baseUrl = QStringLiteral("http://127.0.0.1:%1").arg(w.server.port());
         },
         true,
         Expect{{},
                ContentSyncErrorCode::parseError,
                QStringLiteral("Remote content rejected: FormatException: PocketBase content URL "
                               "must be an HTTPS origin or base path."),
                QStringLiteral("v1"),
                false,
                true,
                v1Dosing,
                QStringLiteral("v1")},
         [](World& w, const ContentSyncResult&) {
             EXPECT_EQ(w.store().readLastCheckedAt(), w.now());
         }},
        {"no back end configured: nothing fetched, even when forced",
         [](World& w) {
             w.cachedAt("v1");
             w.service.baseUrl = QStringLiteral("  ");
         },
         true,
         Expect{{},
                std::nullopt,
                QString(),
                QStringLiteral("v1"),
                false,
                true,
                v1Dosing,
                QStringLiteral("v1")},
         [](World& w, const ContentSyncResult&) {
             EXPECT_EQ(w.store().readLastCheckedAt(), w.t0());
         }},
        {"a first manifest attempt that fails is retried after 1500 ms",
         [](World& w) {
             w.cachedAt("v1");
             w.publish("v2");
             w.backend.scriptFaults({TestFault::serverError500});
         },
         false,
         Expect{{manifestRequest(), manifestRequest(), chunkRequest(changedInV2)},
                std::nullopt,
                QString(),
                QStringLiteral("v2"),
                true,
                true,
                v2Dosing,
                QStringLiteral("v2")},
         [](World& w, const ContentSyncResult&) {
             EXPECT_EQ(w.folder.clock()->requestedDelays(), QList<int>{1500});
         }},
        {"a commit whose writes fail: storeFailed, the cached catalog stays, no new content "
         "is announced, and the last check is put back",
         [](World& w) {
             w.cachedAt("v1");
             w.publish("v2");
             auto faults = std::make_shared<cache_test::WriteFaults>();
             faults->failAt = 1;
             const QString root = w.folder.root();
             w.service.cacheFiles = [root, faults] {
                 return std::make_shared<cache_test::FaultyAppFiles>(makeLocalAppFiles(root),
                                                                     faults);
             };
         },
         false,
         Expect{{manifestRequest(), chunkRequest(changedInV2)},
                ContentSyncErrorCode::storeFailed,
                QStringLiteral("Content could not be stored: Failed to write content cache entry "
                               "\"content_chunks/medical_content_drugs.…"),
                QStringLiteral("v1"),
                false,
                true,
                v1Dosing,
                QStringLiteral("v1")},
         [](World& w, const ContentSyncResult& r) {
             EXPECT_EQ(r.status().lastCheckedAt(), w.t0());
             // The next start checks again at once.
             EXPECT_EQ(w.store().readLastCheckedAt(), w.t0());
         }},
        {"with the market catalogue installed, a sync keeps it in the catalog and the cache",
         [](World& w) {
             w.cachedAt("v1");
             w.publishMarket(QStringLiteral("m1"), {{marketKey, marketChunk("m1")}});
             ASSERT_TRUE(w.download().success());
             w.publish("v2");
             w.backend.clearRequests();
         },
         false,
         Expect{{manifestRequest(), chunkRequest(changedInV2)},
                std::nullopt,
                QString(),
                QStringLiteral("v2"),
                true,
                true,
                v2Dosing,
                QStringLiteral("v2")},
         [](World& w, const ContentSyncResult& r) {
             EXPECT_EQ(marketIds(r.catalog()), "mp_m1_0 mp_m1_1");
             EXPECT_EQ(marketIds(w.fromCache().catalog()), "mp_m1_0 mp_m1_1");
         }},
        {"no manifest record: the legacy record, its checksum in upper case",
         [](World& w) {
             const Json bundle = legacyBundle("legacy-1");
             w.backend.addRecord(legacyRecord(bundle, legacyChecksum(bundle).toUpper()));
         },
         false,
         Expect{{manifestRequest(), legacyRequest()},
                std::nullopt,
                QString(),
                QStringLiteral("legacy-1"),
                false,
                true,
                "500 mg (legacy-1)",
                QStringLiteral("legacy-1")},
         [](World& w, const ContentSyncResult& r) {
             EXPECT_EQ(r.status().lastUpdatedAt(),
                       QDateTime(QDate(2025, 12, 31), QTime(8, 0), Qt::UTC));
             EXPECT_EQ(r.catalog().flowcharts().size(), 1);
             EXPECT_TRUE(waitFor(w.store().readBundleJson()).has_value());
         }},
        {"a legacy bundle that replaces an earlier one raises the new-content flag",
         [](World& w) {
             const Json first = legacyBundle("legacy-1");
             w.backend.addRecord(legacyRecord(first, legacyChecksum(first)));
             ASSERT_FALSE(w.sync(true).status().errorCode().has_value());
             w.backend.removeRecords(QStringLiteral("medical_content"));
             const Json second = legacyBundle("legacy-2");
             w.backend.addRecord(legacyRecord(second, legacyChecksum(second)));
             w.backend.clearRequests();
         },
         true,
         Expect{{manifestRequest(), legacyRequest()},
                std::nullopt,
                QString(),
                QStringLiteral("legacy-2"),
                true,
                true,
                "500 mg (legacy-2)",
                QStringLiteral("legacy-2")}},
        {"a legacy bundle without a checksum is refused",
         [](World& w) {
             w.backend.addRecord(legacyRecord(legacyBundle("legacy-1"), std::nullopt));
         },
         false,
         Expect{{manifestRequest(), legacyRequest()},
                ContentSyncErrorCode::checksumMismatch,
                QStringLiteral("Bundle integrity check failed (checksum mismatch)."),
                std::nullopt,
                false,
                false,
                "",
                std::nullopt}},
        {"a legacy bundle whose checksum covers its own checksum member is refused",
         [](World& w) {
             Json bundle = legacyBundle("legacy-1");
             bundle["checksum"] = "";
             const QString digest = QString::fromLatin1(
                 QCryptographicHash::hash(canonical_json::compactJsonEncode(bundle),
                                          QCryptographicHash::Sha256)
                     .toHex());
             w.backend.addRecord(legacyRecord(bundle, digest));
         },
         false,
         Expect{{manifestRequest(), legacyRequest()},
                ContentSyncErrorCode::checksumMismatch,
                QStringLiteral("Bundle integrity check failed (checksum mismatch)."),
                std::nullopt,
                false,
                false,
                "",
                std::nullopt}},
        {"a legacy record without a bundle: noBundle",
         [](World& w) {
             w.backend.addRecord(
                 Json{{"key", "medical_content"}, {"enabled", true}, {"payload", 42}});
         },
         false,
         Expect{{manifestRequest(), legacyRequest()},
                ContentSyncErrorCode::noBundle,
                QStringLiteral("Remote content response did not include a bundle."),
                std::nullopt,
                false,
                false,
                "",
                std::nullopt}},
        {"neither record on the server: noBundle after both requests", [](World&) {}, false,
         Expect{{manifestRequest(), legacyRequest()},
                ContentSyncErrorCode::noBundle,
                QStringLiteral("Remote content response did not include a bundle."),
                std::nullopt,
                false,
                false,
                "",
                std::nullopt}},
        {"a chunk cache of the earlier layout becomes a snapshot without a chunk request",
         [](World& w) {
             w.publish("v1");
             const QString manifest = QString::fromStdString(
                 (*w.backend.record(QStringLiteral("medical_content_manifest")))["payload"]);
             ASSERT_TRUE(w.folder.dir().writeFile(
                 QStringLiteral("data/content_chunks/manifest.json"), manifest.toUtf8()));
             for (const QString& key : requiredKeys) {
                 const std::string text = (*w.backend.record(key))["payload"];
                 ASSERT_TRUE(w.folder.dir().writeFile(QStringLiteral("data/content_chunks/") + key +
                                                          QStringLiteral(".json"),
                                                      QByteArray::fromStdString(text)));
             }
             ASSERT_FALSE(w.store().hasChunkSnapshot());
         },
         false,
         Expect{{manifestRequest()},
                std::nullopt,
                QString(),
                QStringLiteral("v1"),
                false,
                true,
                v1Dosing,
                QStringLiteral("v1")},
         [](World& w, const ContentSyncResult&) {
             EXPECT_TRUE(w.store().hasChunkSnapshot());
             EXPECT_FALSE(w.folder.chunkFiles().contains(QStringLiteral("manifest.json")));
         }},
        {"a cache that lost a chunk is fetched whole by the forced sync that follows",
         [](World& w) {
             w.cachedAt("v1");
             for (const QString& name : w.folder.chunkFiles()) {
                 if (name.startsWith(flowchartsKey)) {
                     QFile::remove(w.folder.root() + QStringLiteral("/content_chunks/") + name);
                 }
             }
             ASSERT_EQ(w.fromCache().status().errorCode(), ContentSyncErrorCode::cacheError);
         },
         true,
         Expect{{manifestRequest(), chunkRequest(requiredKeys)},
                std::nullopt,
                QString(),
                QStringLiteral("v1"),
                false,
                true,
                v1Dosing,
                QStringLiteral("v1")}},
    };

    for (const Scenario& scenario : scenarios) {
        SCOPED_TRACE(scenario.name);
        World world;
        scenario.arrange(world);
        if (::testing::Test::HasFatalFailure()) {
            continue;
        }
        const ContentSyncResult result = world.sync(scenario.force);
        const Expect& expect = scenario.expect;
        const ContentSyncStatus& status = result.status();

        EXPECT_EQ(world.requests(), expect.requests.join(u'\n').toStdString());
        EXPECT_EQ(status.errorCode(), expect.code);
        const QString text = status.lastError().value_or(QString());
        if (expect.text.endsWith(u'…')) {
            EXPECT_TRUE(text.startsWith(expect.text.chopped(1))) << text.toStdString();
        } else {
            EXPECT_EQ(text.toStdString(), expect.text.toStdString());
        }
        EXPECT_EQ(str(status.contentVersion()), str(expect.version));
        EXPECT_EQ(status.newContentAvailable(), expect.newContent);
        EXPECT_EQ(status.hasCache(), expect.hasCache);
        EXPECT_EQ(drugDosing(result.catalog()), expect.dosing);
        if (expect.code) {
            // The times agree: the next check a week after the last, which is this run's unless
            // it was put back after a refused commit.
            ASSERT_TRUE(status.lastCheckedAt().has_value());
            EXPECT_EQ(status.nextCheckAt(), status.lastCheckedAt()->addDays(7));
            if (expect.code != ContentSyncErrorCode::storeFailed) {
                EXPECT_EQ(status.lastCheckedAt(), world.now());
            }
        }

        // What the next start finds: the cache whole, in the expected version.
        const ContentSyncResult next = world.fromCache();
        EXPECT_EQ(next.status().errorCode(), std::nullopt) << str(next.status().lastError());
        EXPECT_EQ(str(next.status().contentVersion()), str(expect.cachedVersion));
        if (expect.cachedVersion) {
            EXPECT_EQ(drugDosing(next.catalog()),
                      expect.cachedVersion == expect.version ? expect.dosing : v1Dosing);
        }
        if (scenario.check) {
            scenario.check(world, result);
        }
    }
}

// Every fault the test server plays, on both attempts of one request of a sync that has a new
// version to fetch: fetchFailed after one pause, the cached version whole and the check stored.
struct FaultedRequest {
    const char* name;
    // Answered normally before the faulted one.
    int answeredBefore;
    // Publishes what the sync then finds, over a cache of v1 made by cachedAt.
    std::function<void(World&)> publish;
};

class ContentSyncServerFaults : public ::testing::TestWithParam<FaultedRequest> {};

TEST_P(ContentSyncServerFaults, EveryFaultEndsInFetchFailedWithTheCacheWhole) {
    const FaultedRequest& request = GetParam();
    for (const TestFault fault : allTestFaults) {
        SCOPED_TRACE(testFaultName(fault));
        World world;
        world.cachedAt("v1");
        request.publish(world);
        const QStringList filesBefore = world.folder.chunkFiles();
        // A dropped connection may be sent again by the network layer itself, up to three
        // times per attempt: enough faults for both attempts.
        QList<std::optional<TestFault>> steps(request.answeredBefore, std::nullopt);
        steps.append(QList<std::optional<TestFault>>(10, fault));
        world.backend.scriptFaults(steps);

        const ContentSyncResult result = world.sync();
        EXPECT_EQ(result.status().errorCode(), ContentSyncErrorCode::fetchFailed);
        EXPECT_EQ(str(result.status().lastError()), fetchFailed.toStdString());
        EXPECT_EQ(drugDosing(result.catalog()), v1Dosing);
        EXPECT_EQ(result.status().nextCheckAt(), world.now().addDays(7));
        EXPECT_EQ(world.folder.clock()->requestedDelays(), QList<int>{1500});
        EXPECT_EQ(world.folder.chunkFiles(), filesBefore);
        const ContentSyncResult next = world.fromCache();
        EXPECT_FALSE(next.status().errorCode().has_value());
        EXPECT_EQ(str(next.status().contentVersion()), "v1");
        EXPECT_EQ(next.status().lastCheckedAt(), world.now());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Requests, ContentSyncServerFaults,
    ::testing::Values(
        FaultedRequest{"manifest", 0,
                       [](World& w) {
                           w.backend.publishChunk(drugsKey, drugsChunk("v2"));
                           w.backend.publishManifest(QStringLiteral("v2"), requiredKeys);
                       }},
        FaultedRequest{"chunks", 1,
                       [](World& w) {
                           w.backend.publishChunk(drugsKey, drugsChunk("v2"));
                           w.backend.publishManifest(QStringLiteral("v2"), requiredKeys);
                       }},
        // The manifest record withdrawn: the legacy record is asked for.
        FaultedRequest{"legacy", 1,
                       [](World& w) {
                           w.backend.setEnabled(QStringLiteral("medical_content_manifest"), false);
                       }}),
    [](const ::testing::TestParamInfo<FaultedRequest>& param) {
        return std::string(param.param.name);
    });

// The chunks of a sync go one after another over one kept-alive connection, in manifest order,
// each asked for as soon as the answer before it is in: while no worker can decode what came,
// the next requests are still sent, and the sync ends whole once the workers are free.
TEST(ContentSyncService, ChunksFollowEachOtherOnOneConnectionWithoutWaitingForTheDecoding) {
    World w;
    w.publish("v1");
    std::shared_ptr<HeldWorkers> held;
    // The first chunk's answer (the second request) goes out while every worker is held.
    w.backend.afterRequest(
        2, [&held](TestPocketBaseCollection&) { held = std::make_shared<HeldWorkers>(); });
    const int connectionsBefore = w.server.connectionsAccepted();
    QCoro::Task<ContentSyncResult> running =
        w.service.resolveCatalog(w.folder.preferences(), bundledCatalog(), true);
    EXPECT_TRUE(waitUntil([&w] { return w.backend.requests().size() == 4; }, 30000))
        << w.requests();
    ASSERT_TRUE(held);
    held->release();
    const ContentSyncResult result = waitFor(std::move(running), 60000);
    EXPECT_FALSE(result.status().errorCode().has_value())
        << str(result.status().lastError().value_or(QString()));
    EXPECT_EQ(drugDosing(result.catalog()), drugDosing(w.fromCache().catalog()));
    EXPECT_EQ(str(w.fromCache().status().contentVersion()), "v1");
    EXPECT_EQ(
        w.requests(),
        (QStringList{manifestRequest(), chunkRequest(requiredKeys)}.join(u'\n').toStdString()));
    EXPECT_EQ(w.server.connectionsAccepted() - connectionsBefore, 1);
}

// The reply cap guards each chunk's answer on the shared connection: an answer over it fails
// its request (and its retry), the sync fails with the cache whole, and no later chunk is asked
// for, since no answer came in before it.
TEST(ContentSyncService, AChunkAnswerOverTheCapEndsTheSyncBeforeTheNextChunk) {
    struct Row {
        const char* name;
        QList<std::optional<TestFault>> steps; // from the manifest request on
        QStringList chunkRequests;
    };
    const Row rows[] = {
        {"the first changed chunk",
         {std::nullopt, TestFault::declaredOverCap, TestFault::undeclaredOverCap},
         {drugsKey, drugsKey}},
        {"the second changed chunk",
         {std::nullopt, std::nullopt, TestFault::undeclaredOverCap, TestFault::declaredOverCap},
         {drugsKey, flowchartsKey, flowchartsKey}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        World w;
        w.cachedAt("v1");
        w.publish("v2");
        const QStringList filesBefore = w.folder.chunkFiles();
        w.backend.scriptFaults(row.steps);
        const ContentSyncResult result = w.sync();
        EXPECT_EQ(result.status().errorCode(), ContentSyncErrorCode::fetchFailed);
        EXPECT_EQ(drugDosing(result.catalog()), v1Dosing);
        EXPECT_EQ(w.requests(),
                  (QStringList{manifestRequest(), chunkRequest(row.chunkRequests)}.join(u'\n'))
                      .toStdString());
        EXPECT_EQ(w.folder.chunkFiles(), filesBefore);
        EXPECT_EQ(str(w.fromCache().status().contentVersion()), "v1");
    }
}

TEST(ContentSyncService, ShouldCheck) {
    const ContentSyncService service;
    const QDateTime now(QDate(2024, 10, 27), QTime(1, 30), Qt::UTC);
    struct Row {
        const char* name;
        std::optional<QDateTime> last;
        bool due;
    };
    const Row rows[] = {
        {"never checked", std::nullopt, true},
        {"6 d 23 h 59 min 59 s ago", now.addSecs(-7 * 86400 + 1), false},
        {"exactly 7 d ago", now.addDays(-7), true},
        {"a year ago", now.addDays(-365), true},
        {"an hour ahead (another machine's clock)", now.addSecs(3600), false},
        {"exactly a day ahead", now.addDays(1), false},
        {"more than a day ahead (a clock that was set wrong)", now.addSecs(86401), true},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(service.shouldCheck(now, row.last), row.due) << row.name;
    }
}

TEST(ContentSyncService, TheCachedCatalogAndItsFallbacks) {
    const QString invalid = QStringLiteral("Invalid cached content: ");
    // Damages one stored file of the snapshot: the first whose name begins with `prefix`.
    const auto damage = [](World& w, const QString& prefix,
                           const std::optional<QByteArray>& bytes) {
        for (const QString& name : w.folder.chunkFiles()) {
            if (name.startsWith(prefix)) {
                const QString path = QStringLiteral("data/content_chunks/") + name;
                if (bytes) {
                    ASSERT_TRUE(w.folder.dir().writeFile(path, *bytes));
                } else {
                    ASSERT_TRUE(QFile::remove(w.folder.dir().filePath(path)));
                }
                return;
            }
        }
        ADD_FAILURE() << "no file " << prefix.toStdString();
    };
    // Changes one byte of the stored file of the chunk `key`: the "1" of its first product id
    // becomes a "7".
    const auto flipByte = [](World& w, const QString& key) {
        editStoredChunk(w, key, [](QByteArray& bytes) { changeByteAfter(bytes, "_1\"", 1, '7'); });
    };
    // The market catalogue of two chunks downloaded over the snapshot of v1.
    const auto withMarket = [](World& w) {
        w.cachedAt("v1");
        w.publishMarket(QStringLiteral("m1"),
                        {{marketKey, marketChunk("m1")}, {marketKey2, marketChunk("m2")}});
        ASSERT_TRUE(w.download().success());
    };
    const auto storeLegacyBundle = [](World& w) {
        const Json bundle = legacyBundle("legacy-1");
        ASSERT_TRUE(waitFor(
            w.store().writeBundle(QString::fromUtf8(canonical_json::compactJsonEncode(bundle)),
                                  w.now(), QStringLiteral("legacy-1"), std::nullopt)));
    };
    struct Row {
        const char* name;
        std::function<void(World&)> arrange;
        bool hasCache;
        std::optional<ContentSyncErrorCode> code;
        QString text; // ends with "…": a prefix
        std::string dosing;
        std::string market = "";
        // A part of the status's account of the market catalogue left out; "" for none.
        std::string marketDamage = "";
    };
    const Row rows[] = {
        {"nothing cached: the built-in catalog", [](World&) {}, false, std::nullopt, QString(), ""},
        {"a whole snapshot", [](World& w) { w.cachedAt("v1"); }, true, std::nullopt, QString(),
         v1Dosing},
        {"a snapshot that lost a required chunk, with a legacy bundle stored: the bundle",
         [&](World& w) {
             w.cachedAt("v1");
             storeLegacyBundle(w);
             damage(w, flowchartsKey, std::nullopt);
         },
         true, ContentSyncErrorCode::cacheError,
         invalid + QStringLiteral("ContentBundleParseException: Cached chunk "
                                  "\"medical_content_flowcharts\" is missing."),
         "500 mg (legacy-1)"},
        {"a snapshot that lost a required chunk and nothing else: the built-in catalog",
         [&](World& w) {
             w.cachedAt("v1");
             damage(w, flowchartsKey, std::nullopt);
         },
         false, ContentSyncErrorCode::cacheError,
         invalid + QStringLiteral("ContentBundleParseException: Cached chunk "
                                  "\"medical_content_flowcharts\" is missing."),
         ""},
        {"a chunk text that no longer matches its checksum",
         [&](World& w) {
             w.cachedAt("v1");
             damage(w, drugsKey, canonical_json::compactJsonEncode(drugsChunk("tampered")));
         },
         false, ContentSyncErrorCode::cacheError,
         invalid + QStringLiteral("ContentBundleParseException: Content chunk "
                                  "\"medical_content_drugs\" failed its cached checksum "
                                  "verification."),
         ""},
        {"a chunk text that is not an object",
         [&](World& w) {
             w.cachedAt("v1");
             damage(w, drugsKey, QByteArray("[1,2]"));
         },
         false, ContentSyncErrorCode::cacheError,
         invalid + QStringLiteral("ContentBundleParseException: Content chunk "
                                  "\"medical_content_drugs\" is not an object."),
         ""},
        {"a chunk text that is not JSON",
         [&](World& w) {
             w.cachedAt("v1");
             damage(w, drugsKey, QByteArray("{\"items\":"));
         },
         false, ContentSyncErrorCode::cacheError, invalid + QStringLiteral("FormatException: …"),
         ""},
        {"a legacy bundle that is not JSON",
         [](World& w) {
             ASSERT_TRUE(w.folder.dir().writeFile(QStringLiteral("data/content_bundle.json"),
                                                  "{\"schemaVersion\":"));
         },
         false, ContentSyncErrorCode::cacheError, invalid + QStringLiteral("FormatException: …"),
         ""},
        {"a legacy bundle alone", [&](World& w) { storeLegacyBundle(w); }, true, std::nullopt,
         QString(), "500 mg (legacy-1)"},
        {"the installed market catalogue joins the snapshot", withMarket, true, std::nullopt,
         QString(), v1Dosing, "mp_m1_0 mp_m1_1 mp_m2_0 mp_m2_1"},
        // Never a part of the catalogue shown as if it were whole: the rest loads, and the
        // status tells why the catalogue is out.
        {"one changed byte in one market chunk leaves the whole catalogue out",
         [&](World& w) {
             withMarket(w);
             flipByte(w, marketKey2);
         },
         true, std::nullopt, QString(), v1Dosing, "",
         "ContentBundleParseException: Content chunk \"medical_content_market_products_2\" "
         "failed its cached checksum verification."},
        {"a market chunk whose text is another object leaves the whole catalogue out",
         [&](World& w) {
             withMarket(w);
             damage(w, marketKey, QByteArray("{}"));
         },
         true, std::nullopt, QString(), v1Dosing, "", "failed its cached checksum verification"},
        {"a deleted market chunk leaves the whole catalogue out",
         [&](World& w) {
             withMarket(w);
             damage(w, marketKey2, std::nullopt);
         },
         true, std::nullopt, QString(), v1Dosing, "",
         "Market catalogue chunk \"medical_content_market_products_2\" is missing from the "
         "cache."},
        {"the chunk folder replaced by a link out of the data folder: the cache is unreadable",
         [](World& w) {
             w.cachedAt("v1");
             const QString folder = w.folder.dir().filePath(QStringLiteral("data/content_chunks"));
             const QString outside = w.folder.dir().filePath(QStringLiteral("outside"));
             ASSERT_TRUE(QDir().rename(folder, outside));
             ASSERT_TRUE(QFile::link(outside, folder));
         },
         false, ContentSyncErrorCode::cacheError,
         invalid + QStringLiteral("ContentBundleParseException: The cached content index cannot "
                                  "be read."),
         ""},
        // A pointer that names no snapshot hides the snapshot as surely as a lost manifest:
        // named as an unreadable cache, never taken as a name.
        {"a pointer that names no snapshot: the cache is unreadable",
         [](World& w) {
             w.cachedAt("v1");
             ASSERT_TRUE(waitFor(w.preferences()->setString(ccs::manifestPointerKey,
                                                            QStringLiteral("../../etc/passwd"))));
         },
         false, ContentSyncErrorCode::cacheError,
         invalid + QStringLiteral("ContentBundleParseException: The cached content's snapshot "
                                  "pointer names no snapshot."),
         ""},
        {"a pointer that names no snapshot, with a legacy bundle stored: the bundle",
         [&](World& w) {
             w.cachedAt("v1");
             storeLegacyBundle(w);
             ASSERT_TRUE(waitFor(w.preferences()->setString(ccs::manifestPointerKey,
                                                            QStringLiteral("not-a-snapshot"))));
         },
         true, ContentSyncErrorCode::cacheError,
         invalid + QStringLiteral("ContentBundleParseException: The cached content's snapshot "
                                  "pointer names no snapshot."),
         "500 mg (legacy-1)"},
        {"a market chunk the manifest names but that is not installed is passed over",
         [](World& w) {
             w.backend.publishChunk(marketKey, marketChunk("m1"));
             w.publish("v1");
             w.backend.publishManifest(QStringLiteral("v1"),
                                       {drugsKey, flowchartsKey, assistantsKey, marketKey});
             ASSERT_FALSE(w.sync(true).status().errorCode().has_value());
         },
         true, std::nullopt, QString(), v1Dosing, ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        World world;
        row.arrange(world);
        if (::testing::Test::HasFatalFailure()) {
            continue;
        }
        const qsizetype requestsBefore = world.backend.requests().size();
        const ContentSyncResult result = world.fromCache();
        EXPECT_EQ(world.backend.requests().size(), requestsBefore); // no network
        EXPECT_EQ(result.status().hasCache(), row.hasCache);
        EXPECT_EQ(result.status().errorCode(), row.code);
        const QString text = result.status().lastError().value_or(QString());
        if (row.text.endsWith(u'…')) {
            EXPECT_TRUE(text.startsWith(row.text.chopped(1))) << text.toStdString();
        } else {
            EXPECT_EQ(text.toStdString(), row.text.toStdString());
        }
        EXPECT_EQ(drugDosing(result.catalog()), row.dosing);
        EXPECT_EQ(marketIds(result.catalog()), row.market);
        EXPECT_FALSE(result.status().newContentAvailable());
        // A cache that could not be read is kept as the cache's fault, for what follows.
        EXPECT_EQ(result.status().cacheFault(), row.code == ContentSyncErrorCode::cacheError
                                                    ? std::optional<QString>(text)
                                                    : std::nullopt);
        const std::string marketDamage = str(result.status().optionalContentDamage());
        if (row.marketDamage.empty()) {
            EXPECT_EQ(marketDamage, "-");
        } else {
            EXPECT_NE(marketDamage.find(row.marketDamage), std::string::npos) << marketDamage;
        }
        // The market card tells the same: installed, and damaged exactly when left out.
        const OptionalContentState state =
            waitFor(world.service.readOptionalContentState(world.preferences()), 60000);
        EXPECT_EQ(state.damaged(), !row.marketDamage.empty());
    }
}

// Each chunk a sync takes up is decoded once: a reused one as it is verified (its parse goes to
// the catalog), a downloaded one as its answer is prepared. The load of the cache that a sync
// starts from is counted apart.
TEST(ContentSyncService, ASyncDecodesEachChunkItReusesOrDownloadsOnce) {
    World world;
    world.cachedAt("v1");
    const quint64 beforeLoad = content_sync_worker::chunkTextDecodes();
    (void)world.fromCache();
    const quint64 load = content_sync_worker::chunkTextDecodes() - beforeLoad;
    EXPECT_EQ(load, 3u); // the three stored chunks

    world.backend.publishChunk(drugsKey, drugsChunk("v2"));
    world.backend.publishManifest(QStringLiteral("v2"), requiredKeys);
    const quint64 before = content_sync_worker::chunkTextDecodes();
    const ContentSyncResult result = world.sync(true);
    const quint64 decoded = content_sync_worker::chunkTextDecodes() - before;
    ASSERT_FALSE(result.status().errorCode().has_value())
        << result.status().lastError().value_or(QString()).toStdString();
    EXPECT_EQ(drugDosing(result.catalog()), "500 mg (v2)");
    EXPECT_EQ(world.requests().find("medical_content_flowcharts"), std::string::npos)
        << world.requests();
    // The load, then the two reused chunks and the one answer once each.
    EXPECT_EQ(decoded, load + 3u);
    // What was committed reads back whole.
    EXPECT_EQ(drugDosing(world.fromCache().catalog()), "500 mg (v2)");
}

// A catalog as far as any reader of it can tell: its items, its translations (merged and as a
// tree) and its remote ids, in one text.
std::string catalogShape(const ContentCatalog& catalog) {
    Json shape = Json::object();
    for (const Drug& drug : catalog.drugs()) {
        shape["drugs"].push_back(drug.toJson());
    }
    for (const MarketProduct& product : catalog.marketProducts()) {
        shape["marketProducts"].push_back(product.toJson());
    }
    for (const QString& type : {QStringLiteral("flowchart"), QStringLiteral("checklist")}) {
        for (const QString& id : catalog.idsForType(type)) {
            shape[type.toStdString()].push_back(id.toStdString());
        }
    }
    shape["localizations"] = catalog.localizations();
    shape["tree"] = text_tree_json::toJson(catalog.localizationTree());
    QStringList types = catalog.remoteIds().keys();
    types.sort();
    for (const QString& type : types) {
        QStringList ids(catalog.remoteIds().value(type).cbegin(),
                        catalog.remoteIds().value(type).cend());
        ids.sort();
        shape["remoteIds"][type.toStdString()] = ids.join(u',').toStdString();
    }
    return canonical_json::compactJsonEncode(shape).toStdString();
}

// A sync merges its chunks as they come in, the reused ones among them, yet in manifest order:
// where chunks overlap (translations of the same text, a deletion of an item of an earlier
// chunk) the later one wins, and the catalog is the one a start builds from the same cache.
TEST(ContentSyncService, ASyncMergesItsChunksInManifestOrderAsAStartDoes) {
    World world;
    const QString moreDrugsKey = QStringLiteral("medical_content_drugs_2");
    const QStringList keys{drugsKey, moreDrugsKey, flowchartsKey, assistantsKey};
    const auto overriding = [](Json chunk, const std::string& dosing) {
        chunk["localizations"]["en"]["drugs"]["d_a"]["dosing"] = dosing;
        return chunk;
    };
    const auto publish = [&](const std::string& tag) {
        world.backend.publishChunk(drugsKey, drugsChunk(tag));
        world.backend.publishChunk(
            moreDrugsKey,
            overriding(content_test::bundle({{"drugs", Json::array({content_test::drug("d_c"),
                                                                    content_test::drug("d_e")})}}),
                       "from the second drugs chunk"));
        Json flowcharts = overriding(flowchartsChunk(tag), "from the flowcharts " + tag);
        flowcharts["deletedIds"] = Json::array({"drug:d_e"});
        world.backend.publishChunk(flowchartsKey, flowcharts);
        world.backend.publishChunk(assistantsKey,
                                   overriding(assistantsChunk("v1"), "from the assistants"));
        world.backend.publishManifest(QString::fromStdString(tag), keys);
    };
    publish("v1");
    world.folder.clock()->setNow(world.t0());
    ASSERT_FALSE(world.sync(true).status().errorCode().has_value());
    world.publishMarket(QStringLiteral("m1"), {{marketKey, marketChunk("m1", 3)}});
    ASSERT_TRUE(world.download().success());
    world.backend.clearRequests();

    // The first and the third chunk change; the second and the fourth are reused.
    publish("v2");
    const ContentSyncResult result = world.sync(true);
    ASSERT_FALSE(result.status().errorCode().has_value())
        << result.status().lastError().value_or(QString()).toStdString();
    EXPECT_EQ(world.requests(),
              (manifestRequest() + u'\n' + chunkRequest({drugsKey, flowchartsKey})).toStdString());
    const ContentCatalog& catalog = result.catalog();
    EXPECT_EQ(catalog.localizations()["en"]["drugs"]["d_a"]["dosing"], "from the assistants");
    EXPECT_EQ(catalog.localizations()["tr"]["drugs"]["d_a"]["dosing"], "d dosing");
    EXPECT_EQ(catalog.idsForType(QStringLiteral("drug"))
                  .filter(QRegularExpression(QStringLiteral("^d_[a-z]$"))),
              (QStringList{QStringLiteral("d_a"), QStringLiteral("d_b"), QStringLiteral("d_c")}));
    EXPECT_EQ(drugDosing(catalog), v2Dosing);
    EXPECT_EQ(marketIds(catalog), "mp_m1_0 mp_m1_1 mp_m1_2");
    EXPECT_EQ(catalogShape(catalog), catalogShape(world.fromCache().catalog()));
}

// A sync handed the basis of the catalog published last starts from it: it loads nothing again
// and decodes only the chunks it takes up (each reused or downloaded chunk once, the installed
// market catalogue once for the link check and merge); one that finds the content unchanged
// decodes nothing. A cache changed since the basis was made (here, a market catalogue
// installed) is loaded again, and a basis is never made of a load that found damage.
TEST(ContentSyncService, ASyncFromTheLastCatalogsBasisLoadsNothingAgain) {
    World world;
    world.cachedAt("v1");
    const ContentSyncResult loaded = world.fromCache();
    ASSERT_NE(loaded.basis(), nullptr);
    const auto syncFrom = [&world](const ContentSyncResult& last) {
        return waitFor(
            world.service.resolveCatalog(world.preferences(), bundledCatalog(), true, last.basis()),
            60000);
    };
    const auto decodesOf = [](const std::function<ContentSyncResult()>& run, quint64* decoded) {
        const quint64 before = content_sync_worker::chunkTextDecodes();
        ContentSyncResult result = run();
        *decoded = content_sync_worker::chunkTextDecodes() - before;
        EXPECT_FALSE(result.status().errorCode().has_value())
            << result.status().lastError().value_or(QString()).toStdString();
        return result;
    };

    world.backend.publishChunk(drugsKey, drugsChunk("v2"));
    world.backend.publishManifest(QStringLiteral("v2"), requiredKeys);
    quint64 decoded = 0;
    const ContentSyncResult v2 = decodesOf([&] { return syncFrom(loaded); }, &decoded);
    EXPECT_EQ(drugDosing(v2.catalog()), "500 mg (v2)");
    EXPECT_EQ(decoded, 3u); // two reused chunks and one answer; no load
    ASSERT_NE(v2.basis(), nullptr);

    // Nothing new on the server: the catalog of the basis, nothing decoded.
    const ContentSyncResult same = decodesOf([&] { return syncFrom(v2); }, &decoded);
    EXPECT_EQ(decoded, 0u);
    EXPECT_EQ(drugDosing(same.catalog()), "500 mg (v2)");
    ASSERT_NE(same.basis(), nullptr);

    // A market catalogue installed since: the basis no longer names the cache, which is loaded.
    world.publishMarket(QStringLiteral("m1"), {{marketKey, marketChunk("m1", 2)}});
    ASSERT_TRUE(world.download().success());
    const ContentSyncResult withMarket = decodesOf([&] { return syncFrom(same); }, &decoded);
    // The load: the three required chunks; the market chunk's parse is the download's, whose
    // bytes the file still holds.
    EXPECT_EQ(decoded, 3u);
    EXPECT_EQ(marketIds(withMarket.catalog()), "mp_m1_0 mp_m1_1");
    ASSERT_NE(withMarket.basis(), nullptr);

    // A new version over it: the chunks and the market catalogue, once each.
    world.backend.publishChunk(flowchartsKey, flowchartsChunk("v3"));
    world.backend.publishManifest(QStringLiteral("v3"), requiredKeys);
    const ContentSyncResult v3 = decodesOf([&] { return syncFrom(withMarket); }, &decoded);
    EXPECT_EQ(decoded, 4u);
    EXPECT_EQ(marketIds(v3.catalog()), "mp_m1_0 mp_m1_1");
    EXPECT_EQ(drugDosing(v3.catalog()), "500 mg (v2)");
    // What the basis stood for is what a load of the cache gives.
    const ContentSyncResult reloaded = world.fromCache();
    EXPECT_EQ(marketIds(reloaded.catalog()), marketIds(v3.catalog()));
    EXPECT_EQ(reloaded.catalog().idsForType(QStringLiteral("flowchart")),
              v3.catalog().idsForType(QStringLiteral("flowchart")));

    // Damage found by a load: no basis, so the next sync loads (and names it) again.
    editStoredChunk(world, marketKey,
                    [](QByteArray& bytes) { changeByteAfter(bytes, "mp_m1_1", 4, '7'); });
    const ContentSyncResult damaged = world.fromCache();
    EXPECT_TRUE(damaged.status().optionalContentDamage().has_value());
    EXPECT_EQ(damaged.basis(), nullptr);
}

// A start meets a pointer that names no snapshot as it meets an unreadable cache: the first
// step is the whole answer and names the damage; the next sync commits a snapshot over it.
TEST(ContentSyncService, APointerThatNamesNoSnapshotIsDamageUntilASyncReplacesIt) {
    World world;
    world.cachedAt("v1");
    ASSERT_TRUE(waitFor(world.preferences()->setString(ccs::manifestPointerKey,
                                                       QStringLiteral("../../etc/passwd"))));
    EXPECT_TRUE(waitFor(world.store().hasCachedContent()));
    const CachedStart start = waitFor(
        world.service.resolveCachedStart(world.folder.reopenPreferences(), bundledCatalog()),
        60000);
    EXPECT_EQ(start.remainder, nullptr);
    EXPECT_EQ(start.first.status().errorCode(), ContentSyncErrorCode::cacheError);
    EXPECT_TRUE(start.first.status().cacheFault().has_value());
    EXPECT_EQ(drugDosing(start.first.catalog()), "");

    const ContentSyncResult synced = world.sync(true);
    ASSERT_FALSE(synced.status().errorCode().has_value())
        << synced.status().lastError().value_or(QString()).toStdString();
    EXPECT_TRUE(world.store().hasChunkSnapshot());
    const ContentSyncResult fresh = world.fromCache();
    EXPECT_FALSE(fresh.status().errorCode().has_value());
    EXPECT_EQ(drugDosing(fresh.catalog()), v1Dosing);
}

// The application's service reaches the back end of its settings through the authorities they
// add and no other: without the test authority the server's certificate is refused.
TEST(ContentSyncService, TheServiceOfTheSettingsTrustsWhatTheyAddAndNothingElse) {
    for (const bool withAuthority : {true, false}) {
        SCOPED_TRACE(withAuthority ? "with the test authority" : "with the system's alone");
        World world;
        world.publish("v1");
        RemoteConfigSettings settings;
        settings.baseUrl = world.server.baseUrl().toString();
        if (withAuthority) {
            settings.extraCaCertificates.append(testCaCertificate());
        }
        ContentSyncService service = ContentSyncService::fromSettings(settings);
        EXPECT_EQ(service.baseUrl, settings.baseUrl);
        EXPECT_EQ(service.requestTimeout, std::chrono::milliseconds(2000));
        service.clock = world.service.clock;
        service.cacheFiles = world.service.cacheFiles;

        const ContentSyncResult result =
            waitFor(service.resolveCatalog(world.preferences(), bundledCatalog(), true), 60000);
        if (withAuthority) {
            EXPECT_FALSE(result.status().errorCode().has_value())
                << str(result.status().lastError());
            EXPECT_EQ(drugDosing(result.catalog()), v1Dosing);
            EXPECT_EQ(world.requests(),
                      (manifestRequest() + u'\n' + chunkRequest(requiredKeys)).toStdString());
        } else {
            EXPECT_EQ(result.status().errorCode(), ContentSyncErrorCode::fetchFailed);
            EXPECT_EQ(world.requests(), "");
        }
    }
}

// What a sync's status says of a cache that could not be read and of a damaged market
// catalogue: the cache's fault stays beside the sync's own failure (the card names both) and
// goes once a sync has brought content; the damaged catalogue stays out of every catalog, and
// its status says so, until it is downloaded again.
TEST(ContentSyncService, ASyncKeepsTheCachesFaultsInItsStatus) {
    const QString unreadable =
        QStringLiteral("Invalid cached content: ContentBundleParseException: Content chunk "
                       "\"medical_content_drugs\" failed its cached checksum verification.");
    const auto breakStored = [](World& w, const QString& key) {
        editStoredChunk(w, key, [](QByteArray& bytes) {
            bytes.replace("Brand ", "Brend ");
            bytes.replace("500 mg", "900 mg");
        });
    };
    struct Row {
        const char* name;
        QString broken; // the stored chunk changed
        bool reachable; // the back end answers
        bool force;     // a forced sync (else one that is due)
        std::optional<ContentSyncErrorCode> code;
        std::optional<QString> cacheFault;
        std::string dosing;
        std::string market;
        bool marketDamaged;
    };
    const Row rows[] = {
        {"a damaged required chunk, the back end unreachable", drugsKey, false, true,
         ContentSyncErrorCode::fetchFailed, unreadable, "", "", false},
        {"a damaged required chunk, the back end answers", drugsKey, true, true, std::nullopt,
         std::nullopt, "500 mg (v2)", "mp_m1_0 mp_m1_1", false},
        {"a damaged market chunk, a sync that brings new content", marketKey, true, false,
         std::nullopt, std::nullopt, "500 mg (v2)", "", true},
        {"a damaged market chunk, the back end unreachable", marketKey, false, true,
         ContentSyncErrorCode::fetchFailed, std::nullopt, "500 mg (v1)", "", true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        World w;
        w.cachedAt("v1");
        w.publishMarket(QStringLiteral("m1"), {{marketKey, marketChunk("m1")}});
        ASSERT_TRUE(w.download().success());
        breakStored(w, row.broken);
        w.publish("v2");
        if (!row.reachable) {
            w.server.close();
        }
        const ContentSyncResult result = w.sync(row.force);
        EXPECT_EQ(result.status().errorCode(), row.code) << str(result.status().lastError());
        EXPECT_EQ(result.status().cacheFault(), row.cacheFault);
        EXPECT_EQ(drugDosing(result.catalog()), row.dosing);
        EXPECT_EQ(marketIds(result.catalog()), row.market);
        EXPECT_EQ(result.status().optionalContentDamage().has_value(), row.marketDamaged)
            << str(result.status().optionalContentDamage());
    }
}

// A failed sync that could not store its check (the data folder unwritable, the preference
// file with it): the status tells the stored check and the next one a week after it (due, so
// the next start checks again), never the stored check of long ago beside a next check a week
// from now.
TEST(ContentSyncService, AFailedSyncThatCouldNotStoreItsCheckTellsTimesThatAgree) {
    struct Row {
        const char* name;
        bool reachable;
        ContentSyncErrorCode code;
    };
    const Row rows[] = {
        {"the back end unreachable", false, ContentSyncErrorCode::fetchFailed},
        {"new content that cannot be stored", true, ContentSyncErrorCode::storeFailed}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        World w;
        w.cachedAt("v1");
        // The stored check is long past: 2,541 days before now.
        const QDateTime longAgo = w.now().addDays(-2541);
        ASSERT_TRUE(waitFor(w.preferences()->setString(content_cache_store::lastCheckedAtKey,
                                                       content_cache_store::formatDate(longAgo))));
        w.publish("v2");
        if (!row.reachable) {
            w.server.close();
        }
        auto faults = std::make_shared<cache_test::WriteFaults>();
        faults->failEveryWrite = true;
        const QString root = w.folder.root();
        w.service.cacheFiles = [root, faults] {
            return std::make_shared<cache_test::FaultyAppFiles>(makeLocalAppFiles(root), faults);
        };
        const auto preferences =
            std::make_shared<cache_test::FaultyPreferences>(w.preferences(), faults);
        const ContentSyncResult result =
            waitFor(w.service.resolveCatalog(preferences, bundledCatalog(), true), 60000);
        EXPECT_EQ(result.status().errorCode(), row.code) << str(result.status().lastError());
        EXPECT_EQ(result.status().lastCheckedAt(), longAgo);
        EXPECT_EQ(result.status().nextCheckAt(), longAgo.addDays(7));
        EXPECT_EQ(drugDosing(result.catalog()), "500 mg (v1)");
        // Nothing could be stored: the next start checks again.
        EXPECT_EQ(w.store().readLastCheckedAt(), longAgo);
    }
}

// A chunk request that fails before its answer, while it is made or as it runs, ends the sync as
// a request that got no answer does: fetchFailed, the cache whole, no later chunk asked for. The
// next sync then runs to its end.
TEST(ContentSyncService, AChunkRequestThatFailsBeforeItsAnswerEndsTheSyncAndTheNextOneRuns) {
    struct Row {
        const char* name;
        QString refused;
        bool whileMade;
        QStringList askedFor; // the chunks the server was asked for before it
        std::string rejected;
    };
    const Row rows[] = {
        {"the first changed chunk, thrown while it is made",
         drugsKey,
         true,
         {},
         "Remote content rejected: std::bad_alloc"},
        {"the second changed chunk, its key refused by its address",
         flowchartsKey,
         false,
         {drugsKey},
         "Remote content rejected: ArgumentError (chunkKey): Must match [a-z0-9_]+"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        World w;
        w.cachedAt("v1");
        w.publish("v2");
        const QStringList filesBefore = w.folder.chunkFiles();
        const auto refused = std::make_shared<std::optional<QString>>(row.refused);
        w.service.chunkRequest = refusingChunkRequest(refused, row.whileMade);

        const ContentSyncResult failed = w.sync();
        // A fault raised before any answer, as any other after the manifest came: rejected.
        EXPECT_EQ(failed.status().errorCode(), ContentSyncErrorCode::parseError);
        EXPECT_EQ(str(failed.status().lastError()), row.rejected);
        EXPECT_EQ(drugDosing(failed.catalog()), v1Dosing);
        QStringList requests{manifestRequest()};
        if (!row.askedFor.isEmpty()) {
            requests.append(chunkRequest(row.askedFor));
        }
        EXPECT_EQ(w.requests(), requests.join(u'\n').toStdString());
        EXPECT_EQ(w.folder.chunkFiles(), filesBefore);
        EXPECT_EQ(str(w.fromCache().status().contentVersion()), "v1");

        refused->reset();
        w.backend.clearRequests();
        const ContentSyncResult next = w.sync(true);
        EXPECT_FALSE(next.status().errorCode().has_value()) << str(next.status().lastError());
        EXPECT_EQ(drugDosing(next.catalog()), v2Dosing);
        EXPECT_EQ(
            w.requests(),
            (QStringList{manifestRequest(), chunkRequest(changedInV2)}.join(u'\n')).toStdString());
    }
}

namespace {

// A sync's result, and the background steps (requests, pauses, work on workers, merge steps)
// still under way the moment it came.
struct Ended {
    ContentSyncResult result;
    int underWay;
};

QCoro::Task<Ended> stepsUnderWayAtTheEnd(QCoro::Task<ContentSyncResult> sync) {
    ContentSyncResult result = co_await sync;
    co_return Ended{std::move(result), background_work::running()};
}

// The drugs chunk of version `tag` with `count` drugs more, each translated: a chunk whose
// merge takes a while.
Json manyDrugsChunk(const std::string& tag, int count) {
    Json chunk = drugsChunk(tag);
    Json more = Json::array();
    for (int i = 0; i < count; ++i) {
        more.push_back(content_test::drug("d_more_" + std::to_string(i)));
    }
    const Json texts = content_test::localizationsFor(Json{{"drugs", more}});
    for (const Json& drug : more) {
        chunk["items"]["drugs"].push_back(drug);
    }
    for (const auto& [lang, sections] : texts.items()) {
        for (const auto& [id, fields] : sections["drugs"].items()) {
            chunk["localizations"][lang]["drugs"][id] = fields;
        }
    }
    return chunk;
}

// v2 as World::publish makes it, with a drugs chunk whose merge takes a while, so that a merge
// a sync left behind would still be under way when its result comes.
void publishV2(World& w) {
    w.backend.publishChunk(drugsKey, manyDrugsChunk("v2", 400));
    w.backend.publishChunk(flowchartsKey, flowchartsChunk("v2"));
    w.backend.publishChunk(assistantsKey, assistantsChunk("v2"));
    w.backend.publishManifest(QStringLiteral("v2"), requiredKeys);
}

Ended syncToTheEnd(const World& w) {
    return waitFor(
        stepsUnderWayAtTheEnd(w.service.resolveCatalog(w.preferences(), bundledCatalog(), true)),
        60000);
}

} // namespace

// A sync merges its chunks as they come in; however it then ends (a later chunk that fails its
// checksum, does not parse, is missing on the server, cannot be asked for or links to nothing;
// or a commit), every step of that merge has ended by the time its result comes, and the next
// sync merges afresh to its own end.
TEST(ContentSyncService, EveryWayOutOfASyncLeavesNoMergeUnderWay) {
    struct Row {
        const char* name;
        // Over v1 cached: publishes v2, with a fault in its second changed chunk (but in the
        // last row), so that the drugs chunk before it is fetched and merged first.
        std::function<void(World&)> publish;
        bool refuseFlowcharts;
        std::optional<ContentSyncErrorCode> code;
    };
    const Row rows[] = {
        {"a chunk that fails its checksum",
         [](World& w) {
             publishV2(w);
             w.backend.publishChunk(flowchartsKey, flowchartsChunk("v2 changed after"));
         },
         false, ContentSyncErrorCode::checksumMismatch},
        {"a chunk that does not parse",
         [](World& w) {
             Json chunk = flowchartsChunk("v2");
             chunk["items"]["flowcharts"][0].erase("title");
             publishV2(w);
             w.backend.publishChunk(flowchartsKey, chunk);
             w.backend.publishManifest(QStringLiteral("v2"), requiredKeys);
         },
         false, ContentSyncErrorCode::parseError},
        {"a chunk missing on the server",
         [](World& w) {
             publishV2(w);
             w.backend.removeRecords(flowchartsKey);
         },
         false, ContentSyncErrorCode::manifestError},
        {"a chunk whose request fails before its answer", publishV2, true,
         ContentSyncErrorCode::parseError},
        {"a chunk that links to nothing",
         [](World& w) {
             Json chunk = flowchartsChunk("v2");
             chunk["items"]["flowcharts"][0]["overview"] = "See [nothing](drug:nowhere).";
             publishV2(w);
             w.backend.publishChunk(flowchartsKey, chunk);
             w.backend.publishManifest(QStringLiteral("v2"), requiredKeys);
         },
         false, ContentSyncErrorCode::parseError},
        {"the set committed", publishV2, false, std::nullopt},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        World w;
        w.cachedAt("v1");
        row.publish(w);
        const auto refused = std::make_shared<std::optional<QString>>();
        if (row.refuseFlowcharts) {
            *refused = flowchartsKey;
        }
        w.service.chunkRequest = refusingChunkRequest(refused, false);

        const Ended first = syncToTheEnd(w);
        EXPECT_EQ(first.result.status().errorCode(), row.code)
            << str(first.result.status().lastError());
        EXPECT_EQ(first.underWay, 0);
        EXPECT_EQ(drugDosing(first.result.catalog()), row.code ? v1Dosing : v2Dosing);

        refused->reset();
        w.publish("v3");
        const Ended next = syncToTheEnd(w);
        EXPECT_FALSE(next.result.status().errorCode().has_value())
            << str(next.result.status().lastError());
        EXPECT_EQ(next.underWay, 0);
        EXPECT_EQ(drugDosing(next.result.catalog()), "500 mg (v3)");
        EXPECT_EQ(drugDosing(next.result.catalog()), drugDosing(w.fromCache().catalog()));
    }
}

} // namespace system_content_sync_service_test
