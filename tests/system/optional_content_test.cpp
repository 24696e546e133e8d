// The optional market catalogue: its download, update check, state and removal, against the
// scriptable back end and a real cache folder.
#include "system/content_sync_test_support.h"

#include "core/services/json_reader.h"
#include "system/platform/worker_threads.h"
#include "system/services/content_sync_worker.h"

#include "support/backwards_threads.h"

#include <QFile>
#include <QFileInfo>
#include <QMutex>

#include <gtest/gtest.h>

#include <atomic>
#include <utility>
#include <vector>

namespace system_optional_content_test {

using namespace sync_test;
namespace ccs = content_cache_store;
using Phase = OptionalContentPhase;

namespace {

const QList<Phase> allPhases{Phase::downloading, Phase::verifying, Phase::storing};

std::string phaseNames(const QList<Phase>& phases) {
    QStringList names;
    for (const Phase phase : phases) {
        names.append(optional_content::toString(phase));
    }
    return names.join(u' ').toStdString();
}

// The stored market chunks as "key.checksum" names, sorted.
std::string installed(const World& w) {
    const ChunkChecksums stored = waitFor(w.store().readOptionalChunkChecksums());
    QStringList names;
    for (auto it = stored.cbegin(); it != stored.cend(); ++it) {
        names.append(it.key() + u'.' + it.value());
    }
    return names.join(u' ').toStdString();
}

std::string nameOf(const QString& key, const Json& chunk) {
    return (key + u'.' + content_manifest::chunkContentChecksum(chunk)).toStdString();
}

// Version m1: two chunks; version m2: one chunk of other products.
const Json m1a = marketChunk("m1a");
const Json m1b = marketChunk("m1b", 3);
const Json m2 = marketChunk("m2");

void publishM1(World& w) {
    w.publishMarket(QStringLiteral("m1"), {{marketKey, m1a}, {marketKey2, m1b}});
}

// Local files that note which market chunk files are read on the interface thread.
class ReadWatchingFiles final : public cache_test::ForwardingAppFiles {
public:
    explicit ReadWatchingFiles(AppFilesPtr inner) : ForwardingAppFiles(std::move(inner)) {}

    QCoro::Task<std::optional<QString>> readText(QString path) override {
        note(path);
        return m_inner->readText(path);
    }
    QCoro::Task<std::optional<QByteArray>> readUtf8(QString path) override {
        note(path);
        return m_inner->readUtf8(path);
    }
    std::optional<QByteArray> readUtf8Now(const QString& path) const override {
        note(path);
        return m_inner->readUtf8Now(path);
    }

    // The market chunk files read so far, on the interface thread and elsewhere.
    QStringList onInterface() const {
        const QMutexLocker lock(&m_mutex);
        return m_onInterface;
    }
    int elsewhere() const {
        const QMutexLocker lock(&m_mutex);
        return m_elsewhere;
    }

private:
    void note(const QString& path) const {
        if (!path.contains(QStringLiteral("market_products"))) {
            return;
        }
        const QMutexLocker lock(&m_mutex);
        if (worker_threads::onInterfaceThread()) {
            m_onInterface.append(path);
        } else {
            ++m_elsewhere;
        }
    }

    mutable QMutex m_mutex;
    mutable QStringList m_onInterface;
    mutable int m_elsewhere = 0;
};

} // namespace

TEST(OptionalContent, Downloads) {
    const std::string m1Installed = nameOf(marketKey, m1a) + " " + nameOf(marketKey2, m1b);
    struct Row {
        const char* name;
        std::function<void(World&)> arrange;
        std::optional<QString> failure; // none: success; ends with "…": a prefix
        QList<Phase> phases;
        std::string installedAfter; // the stored chunks afterwards
    };
    const Row rows[] = {
        {"a first download stores every indexed chunk", [](World& w) { publishM1(w); },
         std::nullopt, allPhases, m1Installed},
        {"an unreachable server",
         [](World& w) {
             publishM1(w);
             w.server.close();
         },
         optional_content::indexUnavailable,
         {Phase::downloading},
         ""},
        {"no index record on the server",
         [](World& w) { w.backend.publishChunk(marketKey, m1a); },
         optional_content::indexUnavailable,
         {Phase::downloading},
         ""},
        {"an index that lists no chunk",
         [](World& w) { w.backend.publishManifest(QStringLiteral("m0"), {}, marketIndexKey); },
         optional_content::nothingPublished,
         {Phase::downloading},
         ""},
        {"the chunk request fails twice",
         [](World& w) {
             publishM1(w);
             w.backend.scriptFaults(
                 {std::nullopt, TestFault::serverError500, TestFault::serverError500});
         },
         optional_content::downloadFailed,
         {Phase::downloading},
         ""},
        {"an indexed chunk missing on the server",
         [](World& w) {
             publishM1(w);
             w.backend.removeRecords(marketKey2);
         },
         optional_content::chunkMissing(marketKey2),
         {Phase::downloading, Phase::verifying},
         ""},
        {"the second chunk fails its checksum: nothing is stored",
         [](World& w) {
             publishM1(w);
             w.backend.publishChunk(marketKey2, marketChunk("changed"));
         },
         optional_content::chunkCorrupt(marketKey2),
         {Phase::downloading, Phase::verifying},
         ""},
        {"a chunk that does not parse",
         [](World& w) {
             Json broken = marketChunk("m1");
             broken["items"]["marketProducts"][0]["id"] = "not_a_market_id";
             w.publishMarket(QStringLiteral("m1"), {{marketKey, broken}});
         },
         QStringLiteral("Market catalogue rejected: ContentBundleParseException: …"),
         {Phase::downloading, Phase::verifying},
         ""},
        {"an index that breaks a manifest rule",
         [](World& w) {
             publishM1(w);
             Json index = json_reader::parse(QByteArray::fromStdString(
                 (*w.backend.record(marketIndexKey))["payload"].get<std::string>()));
             index["chunks"][0]["checksum"] = "ABC";
             w.backend.publishChunk(marketIndexKey, index);
         },
         QStringLiteral("Manifest rejected: ContentManifestParseException: …"),
         {Phase::downloading},
         ""},
        {"an index that names a required chunk",
         [](World& w) {
             w.backend.publishChunk(drugsKey, drugsChunk("v1"));
             w.backend.publishManifest(QStringLiteral("m1"), {drugsKey}, marketIndexKey);
         },
         QStringLiteral("Market catalogue failed: ArgumentError (chunkJsonByKey): Not an opt-in "
                        "chunk key"),
         allPhases, ""},
        {"two enabled index records",
         [](World& w) {
             publishM1(w);
             w.backend.addRecord(*w.backend.record(marketIndexKey));
         },
         QStringLiteral("Market catalogue failed: FormatException: Duplicate enabled content "
                        "record for \"medical_content_market_index\"."),
         {Phase::downloading},
         ""},
        {"a new version leaves only its own chunks stored",
         [](World& w) {
             publishM1(w);
             ASSERT_TRUE(w.download().success());
             w.backend.removeRecords(marketKey2);
             w.publishMarket(QStringLiteral("m2"), {{marketKey, m2}});
         },
         std::nullopt, allPhases, nameOf(marketKey, m2)},
        {"a new version that cannot be stored keeps the installed one",
         [](World& w) {
             publishM1(w);
             ASSERT_TRUE(w.download().success());
             w.publishMarket(QStringLiteral("m2"), {{marketKey, m2}});
             auto faults = std::make_shared<cache_test::WriteFaults>();
             faults->failAt = 1;
             const QString root = w.folder.root();
             w.service.cacheFiles = [root, faults] {
                 return std::make_shared<cache_test::FaultyAppFiles>(makeLocalAppFiles(root),
                                                                     faults);
             };
         },
         optional_content::storeFailed, allPhases, m1Installed},
        {"a download that fails before storing keeps the installed one",
         [](World& w) {
             publishM1(w);
             ASSERT_TRUE(w.download().success());
             w.publishMarket(QStringLiteral("m2"), {{marketKey, m2}});
             w.backend.publishChunk(marketKey, marketChunk("changed"));
         },
         optional_content::chunkCorrupt(marketKey),
         {Phase::downloading, Phase::verifying},
         m1Installed},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        World world;
        row.arrange(world);
        if (::testing::Test::HasFatalFailure()) {
            continue;
        }
        QList<Phase> phases;
        const OptionalContentResult result = world.download(&phases);
        EXPECT_EQ(result.success(), !row.failure.has_value());
        const QString message = result.message().value_or(QString());
        const QString expected = row.failure.value_or(QString());
        if (expected.endsWith(u'…')) {
            EXPECT_TRUE(message.startsWith(expected.chopped(1))) << message.toStdString();
        } else {
            EXPECT_EQ(message.toStdString(), expected.toStdString());
        }
        EXPECT_EQ(phaseNames(phases), phaseNames(row.phases));
        EXPECT_EQ(installed(world), row.installedAfter);
    }
}

// A chunk request that fails before its answer, while it is made or as it runs, fails the
// download as a request without an answer does, with nothing stored; the next download runs.
TEST(OptionalContent, AChunkRequestThatFailsBeforeItsAnswerFailsTheDownloadAndTheNextOneRuns) {
    for (const bool whileMade : {true, false}) {
        SCOPED_TRACE(whileMade ? "thrown while it is made" : "its key refused by its address");
        World world;
        publishM1(world);
        const auto refused = std::make_shared<std::optional<QString>>(marketKey2);
        world.service.chunkRequest = refusingChunkRequest(refused, whileMade);
        QList<Phase> phases;
        const OptionalContentResult failed = world.download(&phases);
        EXPECT_FALSE(failed.success());
        // The request's own fault, as any other fault of the download.
        EXPECT_EQ(failed.message(),
                  QStringLiteral("Market catalogue failed: ") +
                      (whileMade
                           ? QStringLiteral("std::bad_alloc")
                           : QStringLiteral("ArgumentError (chunkKey): Must match [a-z0-9_]+")));
        EXPECT_EQ(phaseNames(phases), phaseNames({Phase::downloading}));
        EXPECT_EQ(installed(world), "");

        refused->reset();
        EXPECT_TRUE(world.download().success());
        EXPECT_EQ(installed(world), nameOf(marketKey, m1a) + " " + nameOf(marketKey2, m1b));
    }
}

TEST(OptionalContent, StateCountsTheUtf8BytesOfTheStoredChunks) {
    World world;
    const OptionalContentState nothing =
        waitFor(world.service.readOptionalContentState(world.preferences()));
    EXPECT_EQ(nothing, OptionalContentState(false, 0, false));

    // Nine ASCII characters and one two-byte letter.
    const QString text = QStringLiteral("{\"ab\":\"é\"}");
    const QString checksum =
        content_manifest::chunkContentChecksum(Json::parse(text.toUtf8().toStdString()));
    ASSERT_TRUE(
        waitFor(world.store().commitOptionalChunks({{marketKey, checksum}}, {{marketKey, text}})));
    EXPECT_EQ(waitFor(world.service.readOptionalContentState(world.preferences())),
              OptionalContentState(true, 11, false));

    publishM1(world);
    ASSERT_TRUE(world.download().success());
    const qint64 downloaded = canonical_json::compactJsonEncode(m1a).size() +
                              canonical_json::compactJsonEncode(m1b).size();
    EXPECT_EQ(waitFor(world.service.readOptionalContentState(world.folder.reopenPreferences())),
              OptionalContentState(true, downloaded, false));
}

// An installed catalogue with an entry that is missing, unreadable or fails its checksum is
// installed and damaged: the card offers it again instead of showing a size.
TEST(OptionalContent, StateTellsADamagedCatalogue) {
    struct Row {
        const char* name;
        std::function<void(World&)> damage; // of the second chunk's file
    };
    const Row rows[] = {
        {"one changed byte",
         [](World& w) {
             editStoredChunk(w, marketKey2,
                             [](QByteArray& bytes) { changeByteAfter(bytes, "m1b_1", 4, '7'); });
         }},
        {"a file that is not UTF-8",
         [](World& w) {
             editStoredChunk(w, marketKey2,
                             [](QByteArray& bytes) { bytes = QByteArray("{\"a\":\"\xff\"}"); });
         }},
        {"a deleted file",
         [](World& w) {
             for (const QString& name : w.folder.chunkFiles().filter(marketKey2 + u'.')) {
                 ASSERT_TRUE(
                     QFile::remove(w.folder.root() + QStringLiteral("/content_chunks/") + name));
             }
         }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        World world;
        publishM1(world);
        ASSERT_TRUE(world.download().success());
        row.damage(world);
        const OptionalContentState state =
            waitFor(world.service.readOptionalContentState(world.folder.reopenPreferences()));
        EXPECT_TRUE(state.installed());
        EXPECT_TRUE(state.damaged());
        // A damaged catalogue asks for no update (the card offers the download as it is); a
        // download mends it.
        EXPECT_FALSE(waitFor(world.service.hasOptionalContentUpdate(world.preferences()), 30000));
        ASSERT_TRUE(world.download().success());
        EXPECT_FALSE(
            waitFor(world.service.readOptionalContentState(world.folder.reopenPreferences()))
                .damaged());
    }
}

// The card's state comes from the record of the set's commit and the entries' sizes: while they
// agree no entry is read and nothing decoded. An entry gone makes it damaged; one of another
// size is read and verified as the load verifies it (damaged when it fails, sound when the same
// content only has other bytes); a changed byte of the same size is left to the load of the
// catalog, which names it in the status. A cache without a record (an earlier version's) gets
// the full check, as before.
TEST(OptionalContent, TheRecordedStateComesFromTheCommitsRecordAndTheSizes) {
    struct Row {
        const char* name;
        std::function<void(World&)> change; // after the download
        bool damaged;
        int chunksRead; // by the state, on workers
    };
    const auto dropRecord = [](World& w) {
        ASSERT_TRUE(waitFor(w.folder.preferences()->remove(ccs::optionalRecordKey)));
    };
    const Row rows[] = {
        {"as stored", [](World&) {}, false, 0},
        {"a deleted entry",
         [](World& w) {
             for (const QString& name : w.folder.chunkFiles().filter(marketKey2 + u'.')) {
                 ASSERT_TRUE(
                     QFile::remove(w.folder.root() + QStringLiteral("/content_chunks/") + name));
             }
         },
         true, 0},
        {"an entry cut short",
         [](World& w) { editStoredChunk(w, marketKey2, [](QByteArray& bytes) { bytes.chop(3); }); },
         true, 1},
        {"an entry with a byte more: the same content, as the load takes it",
         [](World& w) { editStoredChunk(w, marketKey2, [](QByteArray& bytes) { bytes += ' '; }); },
         false, 1},
        {"one changed byte: the size holds, the load finds it",
         [](World& w) {
             editStoredChunk(w, marketKey2,
                             [](QByteArray& bytes) { changeByteAfter(bytes, "m1b_1", 4, '7'); });
         },
         false, 0},
        {"no record: every entry read and verified", dropRecord, false, 2},
        {"no record, one changed byte: the full check finds it",
         [dropRecord](World& w) {
             dropRecord(w);
             editStoredChunk(w, marketKey2,
                             [](QByteArray& bytes) { changeByteAfter(bytes, "m1b_1", 4, '7'); });
         },
         true, 2},
        {"a record of another set (an earlier version changed the set since)",
         [](World& w) {
             const QString set = *w.folder.preferences()->getString(ccs::optionalSetKey);
             ASSERT_TRUE(waitFor(
                 w.folder.preferences()->setString(ccs::optionalSetKey, set.section(u',', 0, 0))));
         },
         false, 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        World world;
        publishM1(world);
        ASSERT_TRUE(world.download().success());
        const OptionalContentState checked =
            waitFor(world.service.readOptionalContentState(world.folder.reopenPreferences()));
        row.change(world);
        if (::testing::Test::HasFatalFailure()) {
            continue;
        }
        const QString root = world.folder.root();
        auto files = std::make_shared<ReadWatchingFiles>(makeLocalAppFiles(root));
        world.service.cacheFiles = [files] {
            return files;
        };
        const quint64 decodes = content_sync_worker::chunkTextDecodes();
        const OptionalContentState state = waitFor(
            world.service.readRecordedOptionalContentState(world.folder.reopenPreferences()));
        EXPECT_EQ(content_sync_worker::chunkTextDecodes() - decodes, quint64(row.chunksRead));
        EXPECT_EQ(files->onInterface(), QStringList());
        EXPECT_EQ(files->elsewhere(), row.chunksRead);
        EXPECT_TRUE(state.installed());
        EXPECT_EQ(state.damaged(), row.damaged);
        EXPECT_FALSE(state.updateAvailable());
        if (!row.damaged && row.chunksRead != 1) {
            EXPECT_EQ(state, checked); // the same size as the full check counts
        }
    }
}

namespace {

// The stored record of the optional set, as JSON.
Json storedRecord(const World& w) {
    const std::optional<QString> text =
        w.folder.reopenPreferences()->getString(ccs::optionalRecordKey);
    return text ? json_reader::parse(text->toUtf8()) : Json();
}

// The size the record holds for the entry of `key`, changed by `delta`.
void shiftRecordedSize(World& w, const QString& key, qint64 delta) {
    Json record = storedRecord(w);
    bool found = false;
    for (auto it = record["sizes"].begin(); it != record["sizes"].end(); ++it) {
        if (QString::fromStdString(it.key()).startsWith(key + u'.')) {
            it.value() = it.value().get<qint64>() + delta;
            found = true;
        }
    }
    ASSERT_TRUE(found) << key.toStdString();
    ASSERT_TRUE(waitFor(w.folder.preferences()->setString(ccs::optionalRecordKey,
                                                          QString::fromStdString(record.dump()))));
}

// The stored market entries' file sizes by "key.checksum".
std::map<std::string, qint64> marketFileSizes(const World& w) {
    std::map<std::string, qint64> sizes;
    for (const QString& name : w.folder.chunkFiles()) {
        if (content_manifest::isOptionalChunkKey(name.section(u'.', 0, 0))) {
            sizes[name.chopped(5).toStdString()] =
                QFileInfo(w.folder.root() + QStringLiteral("/content_chunks/") + name).size();
        }
    }
    return sizes;
}

} // namespace

// A recorded size that disagrees with its entry (the record or the entry changed) is checked
// against the entry's checksum before the card names damage, so that the card and the load of
// the catalog agree: a sound entry counts as installed, and the record is written again with
// the true sizes (the next opening reads nothing); real damage is named by both, and the record
// stays as it was. Each case runs with the entries checked side by side by the worker pool, and
// by a runner that gives each entry a thread of its own (the pool may check small entries one
// after the other on one thread), so that ThreadSanitizer sees what the checks share.
TEST(OptionalContent, ASizeThatDisagreesWithTheRecordIsCheckedBeforeDamageIsNamed) {
    struct Row {
        const char* name;
        std::function<void(World&)> change; // after the download
        bool damaged;
        int chunksRead; // by the card's state, on workers
    };
    const Row rows[] = {
        {"one recorded size a byte more", [](World& w) { shiftRecordedSize(w, marketKey2, 1); },
         false, 1},
        {"one recorded size a byte less", [](World& w) { shiftRecordedSize(w, marketKey, -1); },
         false, 1},
        {"both recorded sizes off",
         [](World& w) {
             shiftRecordedSize(w, marketKey, 7);
             shiftRecordedSize(w, marketKey2, -7);
         },
         false, 2},
        {"an entry with a blank more: the same content",
         [](World& w) { editStoredChunk(w, marketKey2, [](QByteArray& bytes) { bytes += ' '; }); },
         false, 1},
        {"a recorded size off, and the entry has a changed byte",
         [](World& w) {
             shiftRecordedSize(w, marketKey2, 1);
             editStoredChunk(w, marketKey2,
                             [](QByteArray& bytes) { changeByteAfter(bytes, "m1b_1", 4, '7'); });
         },
         true, 1},
        {"an entry with a changed product name of another length",
         [](World& w) {
             editStoredChunk(w, marketKey2,
                             [](QByteArray& bytes) { bytes.replace("m1b_1", "m1b_11"); });
         },
         true, 1},
        {"an entry cut short",
         [](World& w) { editStoredChunk(w, marketKey, [](QByteArray& bytes) { bytes.chop(1); }); },
         true, 1},
        {"a recorded size off, and another entry removed",
         [](World& w) {
             shiftRecordedSize(w, marketKey2, 1);
             for (const QString& name : w.folder.chunkFiles().filter(marketKey + u'.')) {
                 if (!name.startsWith(marketKey2)) {
                     ASSERT_TRUE(QFile::remove(w.folder.root() +
                                               QStringLiteral("/content_chunks/") + name));
                 }
             }
         },
         true, 0},
    };
    std::vector<std::pair<const Row*, bool>> runs; // each row, on the pool and on own threads
    for (const Row& row : rows) {
        runs.emplace_back(&row, false);
        runs.emplace_back(&row, true);
    }
    for (const auto& [rowOfRun, ownThreads] : runs) {
        const Row& row = *rowOfRun;
        SCOPED_TRACE(std::string(row.name) +
                     (ownThreads ? ", each entry on a thread of its own" : ", the worker pool"));
        World world;
        // The entries the runner of own threads was given.
        auto onOwnThreads = std::make_shared<std::atomic<std::size_t>>(0);
        if (ownThreads) {
            world.service.marketEntryRunner =
                [onOwnThreads](std::size_t count, const std::function<void(std::size_t)>& work) {
                    *onOwnThreads += count;
                    eachOnAThreadOfItsOwn(count, work);
                };
        }
        world.cachedAt("v1");
        publishM1(world);
        ASSERT_TRUE(world.download().success());
        const Json committed = storedRecord(world);
        row.change(world);
        if (::testing::Test::HasFatalFailure()) {
            continue;
        }
        const Json before = storedRecord(world);
        const std::map<std::string, qint64> files = marketFileSizes(world);
        qint64 bytes = 0;
        for (const auto& [name, size] : files) {
            bytes += size;
        }

        const auto readState = [&world](quint64& decodes) {
            const quint64 start = content_sync_worker::chunkTextDecodes();
            const OptionalContentState state = waitFor(
                world.service.readRecordedOptionalContentState(world.folder.reopenPreferences()));
            decodes = content_sync_worker::chunkTextDecodes() - start;
            return state;
        };
        quint64 decodes = 0;
        const OptionalContentState state = readState(decodes);
        EXPECT_EQ(decodes, quint64(row.chunksRead));
        EXPECT_EQ(onOwnThreads->load(), ownThreads ? std::size_t(row.chunksRead) : 0u);
        EXPECT_TRUE(state.installed());
        EXPECT_EQ(state.damaged(), row.damaged);
        EXPECT_EQ(state.bytes(), bytes);

        // The load says the same of the catalogue.
        const ContentSyncResult loaded = world.fromCache();
        EXPECT_FALSE(loaded.status().errorCode().has_value()) << str(loaded.status().lastError());
        EXPECT_EQ(loaded.status().optionalContentDamage().has_value(), row.damaged)
            << str(loaded.status().optionalContentDamage());
        EXPECT_EQ(marketIds(loaded.catalog()).empty(), row.damaged);

        const Json after = storedRecord(world);
        if (row.damaged) {
            EXPECT_EQ(after, before); // nothing is written over damage
            continue;
        }
        // Written again: the true sizes, the commit's time; the next opening reads nothing.
        std::map<std::string, qint64> recorded;
        for (auto it = after["sizes"].begin(); it != after["sizes"].end(); ++it) {
            recorded[it.key()] = it.value().get<qint64>();
        }
        EXPECT_EQ(recorded, files);
        EXPECT_EQ(after["verified_at"], committed["verified_at"]);
        const OptionalContentState again = readState(decodes);
        EXPECT_EQ(decodes, quint64(0));
        EXPECT_EQ(again, state);
    }
}

// The record goes with the set: a removal leaves nothing recorded, and the next download records
// its own set at the clock's time.
TEST(OptionalContent, TheRecordFollowsEveryChangeOfTheSet) {
    World world;
    publishM1(world);
    ASSERT_TRUE(world.download().success());
    const auto record = [&world] {
        return world.folder.reopenPreferences()->getString(ccs::optionalRecordKey);
    };
    ASSERT_TRUE(record().has_value());
    EXPECT_TRUE(record()->contains(ccs::formatDate(world.folder.clock()->now())));
    const OptionalContentState m1 =
        waitFor(world.service.readRecordedOptionalContentState(world.preferences()));
    EXPECT_TRUE(m1.installed());

    world.publishMarket(QStringLiteral("m2"), {{marketKey, m2}});
    ASSERT_TRUE(world.download().success());
    const OptionalContentState updated =
        waitFor(world.service.readRecordedOptionalContentState(world.preferences()));
    EXPECT_EQ(updated,
              OptionalContentState(true, canonical_json::compactJsonEncode(m2).size(), false));
    EXPECT_FALSE(record()->contains(QString::fromStdString(nameOf(marketKey2, m1b))));

    waitFor(world.service.removeOptionalContent(world.preferences()));
    EXPECT_FALSE(record().has_value());
    EXPECT_EQ(waitFor(world.service.readRecordedOptionalContentState(world.preferences())),
              OptionalContentState());
}

// A download decodes each answer once: the commit compares what is there byte for byte, and the
// state afterwards comes from the record, so a second download of the same set decodes only
// its answers again.
TEST(OptionalContent, ADownloadDecodesEachChunkOnce) {
    World world;
    publishM1(world);
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        const quint64 before = content_sync_worker::chunkTextDecodes();
        ASSERT_TRUE(world.download().success());
        const OptionalContentState state =
            waitFor(world.service.readRecordedOptionalContentState(world.preferences()));
        EXPECT_EQ(content_sync_worker::chunkTextDecodes() - before, quint64(2));
        EXPECT_TRUE(state.installed());
        EXPECT_FALSE(state.damaged());
    }
}

// What the settings screen asks when it opens, the state and the update check, reads no market
// chunk on the interface thread: the state's size and soundness come from a worker.
TEST(OptionalContent, TheStateAndUpdateCheckReadNoChunkOnTheInterfaceThread) {
    World world;
    publishM1(world);
    ASSERT_TRUE(world.download().success());
    const QString root = world.folder.root();
    auto files = std::make_shared<ReadWatchingFiles>(makeLocalAppFiles(root));
    world.service.cacheFiles = [files] {
        return files;
    };
    const OptionalContentState state =
        waitFor(world.service.readOptionalContentState(world.folder.reopenPreferences()));
    EXPECT_TRUE(state.installed());
    EXPECT_FALSE(state.damaged());
    EXPECT_FALSE(waitFor(world.service.hasOptionalContentUpdate(world.preferences()), 30000));
    EXPECT_EQ(files->onInterface(), QStringList());
    EXPECT_EQ(files->elsewhere(), 2); // each chunk once, on a worker
}

TEST(OptionalContent, UpdateCheck) {
    struct Row {
        const char* name;
        bool install;
        std::function<void(World&)> change; // after the install
        bool update;
        bool contactsServer;
    };
    const Row rows[] = {
        {"nothing installed: no update, and no request", false, [](World&) {}, false, false},
        {"the same chunks listed in another order", true,
         [](World& w) {
             w.backend.publishManifest(QStringLiteral("m1"), {marketKey2, marketKey},
                                       marketIndexKey);
         },
         false, true},
        {"one changed checksum", true,
         [](World& w) {
             w.backend.publishChunk(marketKey2, marketChunk("m1b changed"));
             w.backend.publishManifest(QStringLiteral("m1"), {marketKey, marketKey2},
                                       marketIndexKey);
         },
         true, true},
        {"one added chunk", true,
         [](World& w) {
             const QString third = QStringLiteral("medical_content_market_products_3");
             w.backend.publishChunk(third, marketChunk("m1c"));
             w.backend.publishManifest(QStringLiteral("m1"), {marketKey, marketKey2, third},
                                       marketIndexKey);
         },
         true, true},
        {"one removed chunk", true,
         [](World& w) {
             w.backend.publishManifest(QStringLiteral("m1"), {marketKey}, marketIndexKey);
         },
         true, true},
        {"an unreachable server", true, [](World& w) { w.server.close(); }, false, false},
        {"an index that lists no chunk", true,
         [](World& w) { w.backend.publishManifest(QStringLiteral("m0"), {}, marketIndexKey); },
         false, true},
        {"an index that breaks a rule", true,
         [](World& w) { w.backend.setPayloadText(marketIndexKey, QStringLiteral("{\"x\":")); },
         false, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        World world;
        publishM1(world);
        if (row.install) {
            ASSERT_TRUE(world.download().success());
        }
        row.change(world);
        world.backend.clearRequests();
        EXPECT_EQ(waitFor(world.service.hasOptionalContentUpdate(world.preferences()), 30000),
                  row.update);
        EXPECT_EQ(!world.backend.requests().isEmpty(), row.contactsServer);
    }
}

TEST(OptionalContent, RemovingLeavesTheRequiredContent) {
    for (const bool withFolder : {true, false}) {
        SCOPED_TRACE(withFolder ? "files" : "preferences only");
        World world;
        if (!withFolder) {
            world.service.cacheFiles = [] {
                return AppFilesPtr();
            };
        }
        world.cachedAt("v1");
        publishM1(world);
        ASSERT_TRUE(world.download().success());
        ASSERT_EQ(marketIds(world.fromCache().catalog()).empty(), false);

        waitFor(world.service.removeOptionalContent(world.preferences()));
        EXPECT_EQ(installed(world), "");
        EXPECT_TRUE(world.folder.chunkFiles().filter(QStringLiteral("market")).isEmpty());
        EXPECT_TRUE(world.folder.cacheKeys().filter(QStringLiteral("market")).isEmpty());
        EXPECT_EQ(waitFor(world.service.readOptionalContentState(world.preferences())),
                  OptionalContentState());
        const ContentSyncResult next = world.fromCache();
        EXPECT_FALSE(next.status().errorCode().has_value());
        EXPECT_EQ(drugDosing(next.catalog()), "500 mg (v1)");
        EXPECT_EQ(marketIds(next.catalog()), "");
    }
}

} // namespace system_optional_content_test
