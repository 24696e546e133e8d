#include "system/content_cache_test_support.h"

#include "support/file_size_limit.h"
#include "system/services/content_sync_service.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QThread>

#include <gtest/gtest.h>

#ifdef Q_OS_UNIX
#include <csignal>
#include <sys/types.h>
#endif
#ifdef Q_OS_LINUX
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace system_content_cache_store_faults_test {
#endif

using namespace cache_test;
namespace ccs = content_cache_store;

namespace {

const ChunkSet oldSet{
    QStringLiteral("old"),
    {makeChunk(QStringLiteral("medical_content_drugs"), QStringLiteral("old")),
     makeChunk(QStringLiteral("medical_content_flowcharts"), QStringLiteral("old"))}};
const ChunkSet newSet{
    QStringLiteral("new"),
    {makeChunk(QStringLiteral("medical_content_drugs"), QStringLiteral("new")),
     makeChunk(QStringLiteral("medical_content_wizards"), QStringLiteral("new")),
     makeChunk(QStringLiteral("medical_content_flowcharts"), QStringLiteral("new"))}};

} // namespace

TEST(ContentCacheStoreFaults, EveryFailingWriteOfACommitKeepsThePreviousSnapshot) {
    for (const bool withFolder : {true, false}) {
        // The writes of one commit: with a folder each chunk file, the manifest file and the
        // preference switch; without, the switch alone.
        const int writes = withFolder ? int(newSet.chunks.size()) + 2 : 1;
        for (int failAt = 1; failAt <= writes + 1; ++failAt) {
            const std::string label =
                (withFolder ? "folder, write " : "preferences, write ") + std::to_string(failAt);
            CacheFolder folder;
            ASSERT_TRUE(commit(folder.store(withFolder), oldSet, folder.daysAgo(2))) << label;
            const auto faults = std::make_shared<WriteFaults>();
            faults->failAt = failAt;
            ContentCacheStore store = folder.faultyStore(faults, withFolder);
            const bool stored = commit(store, newSet, folder.daysAgo(1));
            if (failAt <= writes) {
                EXPECT_FALSE(stored) << label;
                EXPECT_TRUE(store.lastFailure().has_value()) << label;
                EXPECT_TRUE(servesWhole(folder.freshStore(withFolder), oldSet)) << label;
                EXPECT_EQ(folder.freshStore(withFolder).readLastCheckedAt(), folder.daysAgo(2))
                    << label;
                // The next commit goes through and leaves nothing of the failed one behind.
                ASSERT_TRUE(commit(folder.store(withFolder), newSet, folder.daysAgo(0))) << label;
            } else {
                EXPECT_TRUE(stored) << label;
            }
            EXPECT_TRUE(servesWhole(folder.freshStore(withFolder), newSet)) << label;
            if (withFolder) {
                EXPECT_EQ(folder.chunkFiles().size(), newSet.chunks.size() + 1) << label;
            }
        }
    }
}

TEST(ContentCacheStoreFaults, AFailingWriteOfAnOptionalCommitKeepsTheInstalledCatalogue) {
    const QString m1 = QStringLiteral("medical_content_market_products_1");
    const QString m2 = QStringLiteral("medical_content_market_products_2");
    const Chunk m1Old = makeChunk(m1, QStringLiteral("old"));
    const Chunk m2Old = makeChunk(m2, QStringLiteral("old"));
    // The new version keeps chunk 1 and replaces chunk 2, and adds a third.
    const QString m3 = QStringLiteral("medical_content_market_products_3");
    const Chunk m2New = makeChunk(m2, QStringLiteral("new"));
    const Chunk m3New = makeChunk(m3, QStringLiteral("new"));
    for (int failAt = 1; failAt <= 3; ++failAt) {
        CacheFolder folder;
        ContentCacheStore plain = folder.store();
        ASSERT_TRUE(commit(plain, oldSet, folder.daysAgo(1)));
        ASSERT_TRUE(waitFor(plain.commitOptionalChunks({{m1, m1Old.checksum}, {m2, m2Old.checksum}},
                                                       {{m1, m1Old.json}, {m2, m2Old.json}})));
        const QStringList before = folder.chunkFiles();
        const auto faults = std::make_shared<WriteFaults>();
        faults->failAt = failAt; // chunk 2's file, chunk 3's file, the preference write
        ContentCacheStore store = folder.faultyStore(faults);
        EXPECT_FALSE(waitFor(store.commitOptionalChunks(
            {{m1, m1Old.checksum}, {m2, m2New.checksum}, {m3, m3New.checksum}},
            {{m1, m1Old.json}, {m2, m2New.json}, {m3, m3New.json}})))
            << failAt;
        EXPECT_EQ(folder.chunkFiles(), before) << failAt;
        EXPECT_EQ(waitFor(plain.readOptionalChunkChecksums()),
                  (ChunkChecksums{{m1, m1Old.checksum}, {m2, m2Old.checksum}}))
            << failAt;
        EXPECT_TRUE(servesWhole(folder.freshStore(), oldSet)) << failAt;
    }
}

TEST(ContentCacheStoreFaults, AFullDiskFailsTheCommitAndKeepsThePreviousSnapshot) {
    CacheFolder folder;
    ASSERT_TRUE(commit(folder.store(), oldSet, folder.daysAgo(2)));
    // Chunks bigger than the room left on the disk.
    const ChunkSet big{
        QStringLiteral("big"),
        {makeChunk(QStringLiteral("medical_content_drugs"), QStringLiteral("big"), 900)}};
    ContentCacheStore store = folder.store();
    {
        const FileSizeLimit full(32 * 1024);
        ASSERT_TRUE(full.isActive());
        EXPECT_FALSE(commit(store, big, folder.daysAgo(1)));
    }
    ASSERT_TRUE(store.lastFailure().has_value());
    EXPECT_TRUE(store.lastFailure()->startsWith(QStringLiteral(
        "Failed to write content cache entry \"content_chunks/medical_content_drugs.")));
    EXPECT_TRUE(servesWhole(folder.freshStore(), oldSet));
    // Nothing half-written is left.
    for (const QString& name : folder.chunkFiles()) {
        EXPECT_TRUE(name.endsWith(QStringLiteral(".json"))) << name.toStdString();
    }
}

#ifdef Q_OS_LINUX

namespace {

// Makes a folder read-only for this process: by its permissions, or, for a user whom
// permissions do not stop, by the file system's immutable flag. isActive() is false when
// neither works here. Everything is put back when the helper goes away.
class ReadOnlyFolder {
public:
    explicit ReadOnlyFolder(QString path) : m_path(std::move(path)) {
        QFile::setPermissions(m_path, QFile::ReadOwner | QFile::ExeOwner);
        if (!canWrite()) {
            m_active = true;
            return;
        }
        m_immutable = setImmutable(true);
        m_active = m_immutable && !canWrite();
    }
    ~ReadOnlyFolder() {
        if (m_immutable) {
            setImmutable(false);
        }
        QFile::setPermissions(m_path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    bool isActive() const { return m_active; }

private:
    bool canWrite() const {
        QFile probe(m_path + QStringLiteral("/probe"));
        const bool opened = probe.open(QIODevice::WriteOnly);
        if (opened) {
            probe.remove();
        }
        return opened;
    }
    bool setImmutable(bool on) const {
        const int fd = ::open(QFile::encodeName(m_path).constData(), O_RDONLY | O_DIRECTORY);
        if (fd < 0) {
            return false;
        }
        int flags = 0;
        bool ok = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
        if (ok) {
            flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
            ok = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
        }
        ::close(fd);
        return ok;
    }

    QString m_path;
    bool m_active = false;
    bool m_immutable = false;
};

} // namespace

TEST(ContentCacheStoreFaults, AReadOnlyFolderFailsTheCommitAndKeepsThePreviousSnapshot) {
    CacheFolder folder;
    ASSERT_TRUE(commit(folder.store(), oldSet, folder.daysAgo(2)));
    ContentCacheStore store = folder.store();
    {
        const ReadOnlyFolder readOnly(folder.dir().filePath(QStringLiteral("data/content_chunks")));
        if (!readOnly.isActive()) {
            GTEST_SKIP() << "no folder can be made read-only here";
        }
        EXPECT_FALSE(commit(store, newSet, folder.daysAgo(1)));
        EXPECT_TRUE(store.lastFailure().has_value());
        EXPECT_TRUE(servesWhole(folder.freshStore(), oldSet));
    }
    // Writable again, the next sync's commit goes through.
    EXPECT_TRUE(commit(store, newSet, folder.daysAgo(0)));
    EXPECT_TRUE(servesWhole(folder.freshStore(), newSet));
}

#endif

TEST(ContentCacheStoreFaults, MutationsRunOneAtATimeInTheOrderRequested) {
    QStringList log;
    const auto step = [&log](QString name, bool fails) -> QCoro::Task<int> {
        // Not a coroutine itself: the work below copies what it needs.
        return [](QStringList* out, QString label, bool failing) -> QCoro::Task<int> {
            out->append(label + QStringLiteral(" starts"));
            co_await QCoro::sleepFor(std::chrono::milliseconds(5));
            out->append(label + QStringLiteral(" ends"));
            if (failing) {
                throw std::runtime_error("failed on purpose");
            }
            co_return 7;
        }(&log, std::move(name), fails);
    };
    auto first =
        ccs::withChunkMutationLock<int>([&] { return step(QStringLiteral("first"), true); });
    auto second =
        ccs::withChunkMutationLock<int>([&] { return step(QStringLiteral("second"), false); });
    auto third =
        ccs::withChunkMutationLock<int>([&] { return step(QStringLiteral("third"), false); });
    EXPECT_EQ(waitFor(std::move(third)), 7);
    EXPECT_THROW(waitFor(std::move(first)), std::runtime_error);
    EXPECT_EQ(waitFor(std::move(second)), 7);
    EXPECT_EQ(log, (QStringList{QStringLiteral("first starts"), QStringLiteral("first ends"),
                                QStringLiteral("second starts"), QStringLiteral("second ends"),
                                QStringLiteral("third starts"), QStringLiteral("third ends")}));
    EXPECT_FALSE(ccs::chunkMutationQueue().isLocked());
}

TEST(ContentCacheStoreFaults, TenOverlappingCommitsEndWithTheLastOneCurrent) {
    CacheFolder folder;
    const auto faults = std::make_shared<WriteFaults>();
    faults->yieldOnEveryCall = true; // every file and preference call lets the others run
    std::vector<ChunkSet> sets;
    std::vector<QCoro::Task<bool>> commits;
    for (int i = 0; i < 10; ++i) {
        sets.push_back(
            ChunkSet{QStringLiteral("v%1").arg(i),
                     {makeChunk(QStringLiteral("medical_content_drugs"), QString::number(i)),
                      makeChunk(QStringLiteral("medical_content_core"), QStringLiteral("core")),
                      makeChunk(QStringLiteral("medical_content_extra_%1").arg(i % 3),
                                QString::number(i))}});
        // Separate instances, as each sync makes its own; the queue spans them all.
        ContentCacheStore store = folder.faultyStore(faults);
        const ChunkSet& set = sets.back();
        commits.push_back(store.commitChunkSet(folder.daysAgo(0).addSecs(-600 + i), set.checksums(),
                                               set.texts(), set.version, set.manifestJson(),
                                               std::nullopt));
    }
    // One more, started from an earlier check time, arrives after them and is refused.
    commits.push_back(folder.faultyStore(faults).commitChunkSet(
        folder.daysAgo(1), sets[0].checksums(), sets[0].texts(), sets[0].version,
        sets[0].manifestJson(), std::nullopt));
    for (std::size_t i = 0; i < commits.size(); ++i) {
        EXPECT_EQ(waitFor(std::move(commits[i])), i < 10) << i;
    }
    EXPECT_TRUE(servesWhole(folder.freshStore(), sets.back()));
    EXPECT_EQ(folder.chunkFiles().size(), sets.back().chunks.size() + 1);
}

#ifdef Q_OS_UNIX

namespace {

// The committing program of the kill test, spoken to line by line.
class CommitLoop {
public:
    CommitLoop(const CacheFolder& folder) {
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(QStringLiteral(CORVELL_CACHE_COMMIT_LOOP),
                        {folder.root(), folder.preferencesPath()});
    }
    ~CommitLoop() {
        m_process.closeWriteChannel(); // ends the program and its child
        if (!m_process.waitForFinished(5000)) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }

    bool started() { return m_process.waitForStarted(5000); }
    void send(const char* command) {
        m_process.write(command);
        m_process.write("\n");
    }
    // The next line that begins with `prefix`; earlier lines are passed over, and a
    // "committed" line among them is remembered. Empty when none comes within the time.
    QByteArray lineStartingWith(const QByteArray& prefix, int timeoutMs = 10000) {
        QElapsedTimer waited;
        waited.start();
        for (;;) {
            while (m_process.canReadLine()) {
                const QByteArray line = m_process.readLine().trimmed();
                m_sawCommit = m_sawCommit || line.startsWith("committed");
                if (line.startsWith(prefix)) {
                    return line;
                }
            }
            const qint64 left = timeoutMs - waited.elapsed();
            if (left <= 0 || !m_process.waitForReadyRead(int(left))) {
                return {};
            }
        }
    }
    bool sawCommit() const { return m_sawCommit; }

private:
    QProcess m_process;
    bool m_sawCommit = false;
};

// Has the committing program make a change to the optional set ("optional": install
// optionalSetB(); "remove": remove what is installed) and kills it where it pauses, before its
// change number `step`. True when the change ran to its end instead (it makes fewer changes);
// no value, with the failure recorded, when the program did not answer.
std::optional<bool> changeKilledWhereItPauses(CommitLoop& loop, const char* change, int step) {
    loop.send((std::string(change) + " " + std::to_string(step)).c_str());
    const QByteArray child = loop.lineStartingWith("child ");
    const pid_t pid = child.isEmpty() ? 0 : child.mid(6).toInt();
    if (pid <= 0) {
        ADD_FAILURE() << "no child started";
        return std::nullopt;
    }
    const QByteArray outcome = loop.lineStartingWith("", 30000);
    const bool paused = outcome.startsWith("paused");
    if (!paused && outcome != QByteArray("finished")) {
        ADD_FAILURE() << "the child neither paused nor finished: " << outcome.toStdString();
        return std::nullopt;
    }
    if (paused && ::kill(pid, SIGKILL) != 0) {
        ADD_FAILURE() << "the child could not be killed";
        return std::nullopt;
    }
    loop.send("reap");
    if (loop.lineStartingWith("reaped").isEmpty()) {
        ADD_FAILURE() << "the child was not reaped";
        return std::nullopt;
    }
    return !paused;
}

// The items of the optional chunks in the catalog that a fresh start builds from the cache:
// how many carry each version tag.
QMap<QString, int> optionalItemTags(const CacheFolder& folder) {
    ContentSyncService service;
    service.clock = folder.clock();
    const QString root = folder.root();
    service.cacheFiles = [root] {
        return makeLocalAppFiles(root);
    };
    const ContentSyncResult result = waitFor(
        service.resolveCachedCatalog(folder.reopenPreferences(), ContentCatalog::bundled()), 60000);
    EXPECT_FALSE(result.status().errorCode().has_value())
        << result.status().lastError().value_or(QString()).toStdString();
    QMap<QString, int> tags;
    for (const MarketProduct& product : result.catalog().marketProducts()) {
        ++tags[product.brandName().section(u' ', 1, 1)];
    }
    return tags;
}

// The market chunk files of the folder, sorted.
QStringList optionalFiles(const CacheFolder& folder) {
    return folder.chunkFiles().filter(QStringLiteral("medical_content_market_products"));
}

QStringList fileNamesOf(const ChunkSet& set) {
    QStringList names;
    for (const Chunk& chunk : set.chunks) {
        names.append(chunk.key + u'.' + chunk.checksum + QStringLiteral(".json"));
    }
    names.sort();
    return names;
}

} // namespace

// An update of the installed optional set, killed before each change it makes in turn (every
// file written, the preference switch, every old file removed): the cache then holds the old
// set or the new one, whole, and a start loads exactly that one.
TEST(ContentCacheStoreFaults, AKilledOptionalUpdateLeavesTheOldSetOrTheNewOneWhole) {
    const ChunkSet oldOptional = optionalSetA();
    const ChunkSet newOptional = optionalSetB();
    const ChunkSet required{
        QStringLiteral("req"),
        {makeProductChunk(QStringLiteral("medical_content_core"), QStringLiteral("req"), 0)}};
    const int items = 4 * 40;
    int kills = 0;
    int sawOld = 0;
    int sawNew = 0;
    bool finished = false;
    for (int step = 1; !finished && step <= 40; ++step) {
        SCOPED_TRACE("killed before change " + std::to_string(step));
        CacheFolder folder;
        ASSERT_TRUE(commit(folder.store(), required, folder.daysAgo(1)));
        ASSERT_TRUE(waitFor(
            folder.store().commitOptionalChunks(oldOptional.checksums(), oldOptional.texts())));
        CommitLoop loop(folder);
        ASSERT_TRUE(loop.started());
        const std::optional<bool> ran = changeKilledWhereItPauses(loop, "optional", step);
        ASSERT_TRUE(ran.has_value());
        finished = *ran;
        kills += finished ? 0 : 1;

        const ContentCacheStore fresh = folder.freshStore();
        const ChunkChecksums installed = waitFor(fresh.readOptionalChunkChecksums());
        const bool isOld = installed == oldOptional.checksums();
        const bool isNew = installed == newOptional.checksums();
        ASSERT_TRUE(isOld || isNew) << "a mixed set is installed";
        const ChunkSet& current = isNew ? newOptional : oldOptional;
        for (const Chunk& chunk : current.chunks) {
            EXPECT_EQ(waitFor(fresh.readChunkJson(chunk.key, chunk.checksum)), chunk.json);
        }
        EXPECT_EQ(optionalItemTags(folder), (QMap<QString, int>{{current.version, items}}));
        EXPECT_TRUE(servesWhole(fresh, required));
        // The next start removes what the cut update left: the set in use stays, alone.
        EXPECT_TRUE(waitFor(folder.freshStore().removeLeftovers()));
        EXPECT_EQ(optionalFiles(folder), fileNamesOf(current));
        EXPECT_EQ(optionalItemTags(folder), (QMap<QString, int>{{current.version, items}}));
        sawOld += isOld ? 1 : 0;
        sawNew += isNew ? 1 : 0;
        if (finished) {
            EXPECT_TRUE(isNew);
        }
    }
    EXPECT_TRUE(finished);
    EXPECT_GE(kills, 5); // four files, the switch, the removals
    EXPECT_GT(sawOld, 0);
    EXPECT_GT(sawNew, 0);
}

// A removal of the installed set, killed before each change it makes in turn (the switch of the
// set pointer, every file removed): the set stays installed whole, or counts as removed (never
// damaged), and the next start removes what the removal left of it.
TEST(ContentCacheStoreFaults, AKilledRemovalLeavesTheSetWholeOrNoneAndTheNextStartTheRest) {
    const ChunkSet installedSet = optionalSetA();
    int kills = 0;
    int sawWhole = 0;
    int sawLeftovers = 0;
    bool finished = false;
    for (int step = 1; !finished && step <= 20; ++step) {
        SCOPED_TRACE("killed before change " + std::to_string(step));
        CacheFolder folder;
        ASSERT_TRUE(waitFor(
            folder.store().commitOptionalChunks(installedSet.checksums(), installedSet.texts())));
        CommitLoop loop(folder);
        ASSERT_TRUE(loop.started());
        const std::optional<bool> ran = changeKilledWhereItPauses(loop, "remove", step);
        ASSERT_TRUE(ran.has_value());
        finished = *ran;
        kills += finished ? 0 : 1;

        const OptionalChunkSet set = waitFor(folder.freshStore().readOptionalChunkSet());
        EXPECT_FALSE(set.damage.has_value()) << set.damage->toStdString();
        const bool whole = set.installed();
        if (whole) {
            EXPECT_EQ(set.chunks, installedSet.checksums());
        }
        sawWhole += whole ? 1 : 0;
        sawLeftovers += !whole && !optionalFiles(folder).isEmpty() ? 1 : 0;
        EXPECT_TRUE(waitFor(folder.freshStore().removeLeftovers()));
        EXPECT_EQ(optionalFiles(folder), whole ? fileNamesOf(installedSet) : QStringList());
        EXPECT_EQ(waitFor(folder.freshStore().readOptionalChunkSet()).installed(), whole);
    }
    EXPECT_TRUE(finished);
    EXPECT_GE(kills, 3); // the switch, then the files
    EXPECT_GT(sawWhole, 0);
    EXPECT_GT(sawLeftovers, 0);
}

TEST(ContentCacheStoreFaults, AKilledCommitLeavesTheOldSnapshotOrTheNewOneWhole) {
    const ChunkSet sets[] = {killSetA(), killSetB()};
    CacheFolder folder;
    CommitLoop loop(folder);
    ASSERT_TRUE(loop.started());
    QRandomGenerator random(20240601);
    int kills = 0;
    int sawNew = 0;
    QElapsedTimer running;
    running.start();
    // At least 50 kills; more while time allows, within about 6 s.
    while (kills < 50 || (kills < 200 && running.elapsed() < 6000)) {
        loop.send("start");
        const QByteArray child = loop.lineStartingWith("child ");
        ASSERT_FALSE(child.isEmpty()) << "no child started";
        const pid_t pid = child.mid(6).toInt();
        ASSERT_GT(pid, 0);
        // Mostly in the middle of later commits; now and then during the very first one.
        if (loop.sawCommit() || random.bounded(4) != 0) {
            ASSERT_FALSE(loop.lineStartingWith("committed").isEmpty()) << "no commit within 10 s";
        }
        QThread::usleep(random.bounded(40000));
        ASSERT_EQ(::kill(pid, SIGKILL), 0);
        loop.send("reap");
        ASSERT_FALSE(loop.lineStartingWith("reaped").isEmpty());
        ++kills;

        const ContentCacheStore fresh = folder.freshStore();
        if (!loop.sawCommit() && !fresh.hasChunkSnapshot()) {
            continue; // killed before anything was ever stored
        }
        const ChunkSet& current =
            waitFor(fresh.readManifestJson()) == sets[1].manifestJson() ? sets[1] : sets[0];
        ASSERT_TRUE(servesWhole(fresh, current)) << "after kill " << kills;
        sawNew += &current == &sets[1] ? 1 : 0;
        if (kills % 10 == 0) {
            // The next start removes what the killed commit left: the snapshot in use, alone.
            EXPECT_TRUE(waitFor(folder.freshStore().removeLeftovers()));
            EXPECT_EQ(folder.chunkFiles().size(), current.chunks.size() + 1)
                << folder.chunkFiles().join(u' ').toStdString();
            ASSERT_TRUE(servesWhole(folder.freshStore(), current));
        }
        // What killed writes left behind goes with the next commit: the folder stays small.
        EXPECT_LE(folder.chunkFiles().size(), 12) << folder.chunkFiles().join(u' ').toStdString();
    }
    EXPECT_TRUE(loop.sawCommit());
    EXPECT_GT(sawNew, 0);
    EXPECT_LT(sawNew, kills);
}

#endif

} // namespace system_content_cache_store_faults_test
