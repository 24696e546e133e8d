/*
 * Runs the content cache store against temporary folders and checks both what it answers and what
 * it leaves on disk and in the preferences. Each test builds a CacheFolder, changes it through
 * store commits or by planting raw files and preference values, then reads it back, often through
 * a fresh store so that the answer comes from stored data. Required content is switched by a
 * manifest pointer and market content by a separate set pointer, and much of the checking is about
 * what a commit, a cleanup or a damaged pointer does to entries around them. Times must rise from
 * one commit to the next or stay equal, because a commit older than the stored check is refused.
 * Many tests loop over rows or over both layouts, with a data folder and with preferences alone.
 */
#include "system/content_cache_test_support.h"

#include "system/platform/clock.h"

#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QStandardPaths>

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <ctime>

namespace system_content_cache_store_test {

using namespace cache_test;
namespace ccs = content_cache_store;

namespace {

// The first three keys belong to required content and the two market keys to optional content. The
// split matters: commitOptionalChunks raises an ArgumentError for a key such as this one, as
// OptionalChunkCommits checks.
const QString drugs = QStringLiteral("medical_content_drugs");
const QString flows = QStringLiteral("medical_content_flowcharts");
const QString wizards = QStringLiteral("medical_content_wizards");
const QString market1 = QStringLiteral("medical_content_market_products_1");
const QString market2 = QStringLiteral("medical_content_market_products_2");

// Takes the list by value and moves it into the set, so a braced list of chunks can be passed
// directly.
ChunkSet setOf(const QString& version, QList<Chunk> chunks) {
    return ChunkSet{version, std::move(chunks)};
}

// Set "a, c" and set "a, b" share chunk a.
const Chunk chunkA = makeChunk(drugs, QStringLiteral("a"));
// Chunk b is in setAB only and chunk c in setAC only, so after a switch from setAC to setAB a test
// can tell an added, a dropped and a kept chunk apart.
const Chunk chunkB = makeChunk(wizards, QStringLiteral("b"));
const Chunk chunkC = makeChunk(flows, QStringLiteral("c"));
// Tests usually commit this set first and setAB after it. The different versions and chunk lists
// give the two sets different manifests, and therefore different snapshot ids.
const ChunkSet setAC = setOf(QStringLiteral("v1"), {chunkA, chunkC});
const ChunkSet setAB = setOf(QStringLiteral("v2"), {chunkA, chunkB});

// Gives key, checksum and extension joined by dots. Since the checksum is in the name, two
// versions of one key can lie side by side until a cleanup removes the one not in use.
QString chunkFileName(const Chunk& chunk) {
    return chunk.key + u'.' + chunk.checksum + QStringLiteral(".json");
}
// The id comes from the manifest text itself, so this name fits only that exact text. Writing
// other text under it gives a file that the store must refuse to read as the manifest.
QString manifestFileName(const ChunkSet& set) {
    return QStringLiteral("manifest.") + ccs::snapshotId(set.manifestJson()) +
           QStringLiteral(".json");
}

// Sets a preference directly, past the store's own checks, and waits for the write to finish. This
// is how tests plant legacy values, mirrors and odd pointers that a commit would not produce.
bool put(const CacheFolder& folder, const QString& key, const QString& value) {
    return waitFor(folder.preferences()->setString(key, value));
}

// Places raw bytes below the chunk folder without the store seeing them. The name is not checked,
// so callers can plant stray names, cut-off writes and text that does not match its checksum.
bool writeChunkFile(const CacheFolder& folder, const QString& name, const QByteArray& bytes) {
    return folder.dir().writeFile(QStringLiteral("data/content_chunks/") + name, bytes);
}

} // namespace

// The argument false selects the layout without a data folder. Chunks and manifest must then be
// kept as preference values, and the same rules of switching and cleanup apply to them as to
// files.
TEST(ContentCacheStore, WithoutAFolderEveryEntryLivesInThePreferenceStore) {
    CacheFolder folder;
    ASSERT_TRUE(commit(folder.store(false), setAC, folder.daysAgo(1)));

    const QString id = ccs::snapshotId(setAC.manifestJson());
    // The whole key list is compared, not just the expected members, so an extra key left by a
    // commit also fails here. The expected keys stand in alphabetical order.
    EXPECT_EQ(folder.cacheKeys(),
              (QStringList{QStringLiteral("remote_content.chunk.") + drugs + u'.' + chunkA.checksum,
                           QStringLiteral("remote_content.chunk.") + flows + u'.' + chunkC.checksum,
                           QStringLiteral("remote_content.content_version"),
                           QStringLiteral("remote_content.last_checked_at"),
                           QStringLiteral("remote_content.last_updated_at"),
                           QStringLiteral("remote_content.manifest_pointer"),
                           QStringLiteral("remote_content.manifest_snapshot.") + id}));
    // The pointer holds the bare snapshot id, while the manifest text lies under the key that ends
    // in that id. A reader goes from the pointer to the manifest and from there to the chunks.
    EXPECT_EQ(folder.preferences()->getString(ccs::manifestPointerKey), id);
    EXPECT_FALSE(folder.dir().exists(QStringLiteral("data/content_chunks")));
    EXPECT_TRUE(servesWhole(folder.freshStore(false), setAC));

    // A later commit replaces the entries; the superseded ones leave with the switch.
    ASSERT_TRUE(commit(folder.store(false), setAB, folder.daysAgo(0)));
    const ContentCacheStore fresh = folder.freshStore(false);
    EXPECT_TRUE(servesWhole(fresh, setAB));
    EXPECT_FALSE(waitFor(fresh.readChunkJson(flows, chunkC.checksum)).has_value());
    // The first commit left one manifest and the chunks a and c. After the switch one manifest
    // remains, and two chunks: a, which both sets share, and b. Chunk c is gone.
    EXPECT_EQ(folder.cacheKeys().filter(QStringLiteral("manifest_snapshot")).size(), 1);
    EXPECT_EQ(folder.cacheKeys().filter(QStringLiteral("remote_content.chunk.")).size(), 2);
}

// A chunk may exist as a file and as a preference mirror under the same key and checksum. The rows
// fix the order of preference and what makes a file count as unusable, so that the mirror is
// tried.
TEST(ContentCacheStore, AnEntryIsReadFromItsFileElseFromItsMirror) {
    const QString mirror = QStringLiteral("remote_content.chunk.") + drugs + u'.' + chunkA.checksum;
    // For both sources nullopt means that nothing is written at all, which differs from writing
    // blank text. An expected nullopt means the read finds neither source usable.
    struct Row {
        const char* name;
        std::optional<QByteArray> file;
        std::optional<QString> mirrorText;
        std::optional<QString> expected;
    };
    // Blankness is judged on decoded text, not on ASCII spaces alone: the bytes E3 80 80 are
    // U+3000 and EF BB BF are U+FEFF, and a file with just these and a line break yields the
    // mirror. The byte FF cannot occur in UTF-8, so that file is passed over as well. Blankness
    // only decides whether a source is used; text that is used keeps its outer spaces.
    const Row rows[] = {
        {"file wins", QByteArray("{\"file\":1}"), QStringLiteral("{\"mirror\":1}"),
         QStringLiteral("{\"file\":1}")},
        {"blank file passed over", QByteArray(" \n\t"), QStringLiteral("{\"mirror\":1}"),
         QStringLiteral("{\"mirror\":1}")},
        {"missing file", std::nullopt, QStringLiteral("{\"mirror\":1}"),
         QStringLiteral("{\"mirror\":1}")},
        {"file not UTF-8", QByteArray("{\"\xff\"}"), QStringLiteral("{\"mirror\":1}"),
         QStringLiteral("{\"mirror\":1}")},
        {"blank both", QByteArray(""), QStringLiteral("  "), std::nullopt},
        {"file of wide spaces passed over", QByteArray("\xE3\x80\x80\n\xEF\xBB\xBF"),
         QStringLiteral("{\"mirror\":1}"), QStringLiteral("{\"mirror\":1}")},
        {"non-ASCII text kept", QByteArray("{\"ağrı\":1}"), std::nullopt,
         QStringLiteral("{\"ağrı\":1}")},
        {"text kept untrimmed", QByteArray(" {} \n"), std::nullopt, QStringLiteral(" {} \n")},
    };
    for (const Row& row : rows) {
        // A new folder for each row keeps a file or mirror of one row from answering for the next.
        CacheFolder folder;
        if (row.file) {
            ASSERT_TRUE(writeChunkFile(folder, chunkFileName(chunkA), *row.file)) << row.name;
        }
        if (row.mirrorText) {
            ASSERT_TRUE(put(folder, mirror, *row.mirrorText)) << row.name;
        }
        EXPECT_EQ(waitFor(folder.store().readChunkJson(drugs, chunkA.checksum)), row.expected)
            << row.name;
        // The same entry as bytes, for chunks parsed at once.
        const std::optional<QByteArray> bytes =
            waitFor(folder.store().readChunkUtf8(drugs, chunkA.checksum));
        // The byte form must choose the same source as the text form, so both have a value or
        // neither has. Comparing with the UTF-8 form of the expected text also shows that the
        // bytes are not trimmed.
        EXPECT_EQ(bytes.has_value(), row.expected.has_value()) << row.name;
        if (bytes && row.expected) {
            EXPECT_EQ(*bytes, row.expected->toUtf8()) << row.name;
        }
    }
}

// Legacy entries carry no checksum in their names. They serve as a fallback only until a valid
// snapshot pointer exists; after that, falling back would mix old content into a snapshot.
TEST(ContentCacheStore, LegacyEntriesAreReadOnlyWhileNoPointerExists) {
    CacheFolder folder;
    ASSERT_TRUE(writeChunkFile(folder, drugs + QStringLiteral(".json"), "{\"legacy\":1}"));
    ASSERT_TRUE(writeChunkFile(folder, QStringLiteral("manifest.json"), "{\"legacyManifest\":1}"));
    const ContentCacheStore store = folder.store();
    EXPECT_FALSE(store.hasChunkSnapshot());
    // The read asks for a particular checksum and still gets the legacy text, whose file name has
    // none. With no pointer, the store accepts the legacy chunk for any version of the key.
    EXPECT_EQ(waitFor(store.readChunkJson(drugs, chunkA.checksum)),
              QStringLiteral("{\"legacy\":1}"));
    EXPECT_EQ(waitFor(store.readChunkJson(drugs)), QStringLiteral("{\"legacy\":1}"));
    EXPECT_EQ(waitFor(store.readManifestJson()), QStringLiteral("{\"legacyManifest\":1}"));
    EXPECT_TRUE(waitFor(store.hasCachedContent()));

    // With a pointer the legacy names are not looked at: a chunk missing from the snapshot and
    // a snapshot manifest that is missing, or that is not the text the pointer names, are none.
    const QString id = ccs::snapshotId(setAB.manifestJson());
    // Only the pointer is set; neither the manifest nor the chunks it implies are stored. The same
    // store object sees the change at its next call, so it does not hold on to the answer it gave
    // before.
    ASSERT_TRUE(put(folder, ccs::manifestPointerKey, id));
    EXPECT_TRUE(store.hasChunkSnapshot());
    EXPECT_FALSE(waitFor(store.readChunkJson(drugs, chunkA.checksum)).has_value());
    EXPECT_FALSE(waitFor(store.readManifestJson()).has_value());
    EXPECT_FALSE(waitFor(store.hasCachedContent()));
    // The file has the right name but other content. Its text does not give the id in the pointer,
    // so the manifest counts as absent until the real text replaces it.
    ASSERT_TRUE(writeChunkFile(folder, manifestFileName(setAB), "{\"not\":\"the named text\"}"));
    EXPECT_FALSE(waitFor(store.readManifestJson()).has_value());
    ASSERT_TRUE(writeChunkFile(folder, manifestFileName(setAB), setAB.manifestJson().toUtf8()));
    EXPECT_EQ(waitFor(store.readManifestJson()), setAB.manifestJson());
    // Without a checksum the legacy entry is what was asked for.
    EXPECT_EQ(waitFor(store.readChunkJson(drugs)), QStringLiteral("{\"legacy\":1}"));

    // A pointer that is not a snapshot id counts as none.
    ASSERT_TRUE(put(folder, ccs::manifestPointerKey, id.toUpper()));
    // Snapshot ids are lowercase, so the same id in capitals is not accepted and legacy reading
    // resumes, even though the manifest file for the lowercase id is still in the folder.
    EXPECT_FALSE(store.hasChunkSnapshot());
    EXPECT_EQ(waitFor(store.readManifestJson()), QStringLiteral("{\"legacyManifest\":1}"));
}

// This answer decides whether there is a cache worth loading, not whether it is good. A blank
// bundle file and an unusable pointer both count as cached content, so that the load can report
// what is wrong.
TEST(ContentCacheStore, HasCachedContentForEachLayout) {
    // Each arrange function changes an otherwise untouched folder. The expected value is the
    // answer of hasCachedContent alone; whether the content could be read is not part of it.
    struct Row {
        const char* name;
        std::function<void(const CacheFolder&)> arrange;
        bool expected;
    };
    const Row rows[] = {
        {"empty", [](const CacheFolder&) {}, false},
        {"legacy bundle file, even blank",
         [](const CacheFolder& f) {
             f.dir().writeFile(QStringLiteral("data/content_bundle.json"), "");
         },
         true},
        {"legacy bundle preference",
         [](const CacheFolder& f) { put(f, ccs::bundleKey, QStringLiteral(" ")); }, true},
        {"empty legacy bundle preference",
         [](const CacheFolder& f) { put(f, ccs::bundleKey, QString()); }, false},
        {"legacy manifest preference",
         [](const CacheFolder& f) { put(f, ccs::legacyManifestKey, QStringLiteral("{}")); }, true},
        {"snapshot", [](const CacheFolder& f) { commit(f.store(), setAB, f.daysAgo(1)); }, true},
        // The cache is there, and cannot be read: a load names it as damage.
        {"a pointer that names no snapshot",
         [](const CacheFolder& f) { put(f, ccs::manifestPointerKey, QStringLiteral("../x")); },
         true},
    };
    for (const Row& row : rows) {
        CacheFolder folder;
        row.arrange(folder);
        EXPECT_EQ(waitFor(folder.store().hasCachedContent()), row.expected) << row.name;
    }
}

// A snapshot pointer that names no snapshot where one was committed is a fault of the cache, in
// whatever form the preference file holds it: the cache counts as there (a start loads it and
// names the damage) and the pointer's text is never taken for a name. No pointer and no trace
// of a switch is a first start, also after a first download that failed or was cut short.
TEST(ContentCacheStore, APointerThatNamesNoSnapshotIsAFaultInEveryForm) {
    // The two fault texts separate a pointer that is present but unusable from one that is gone
    // although traces of a switch remain. They are compared word for word below.
    const QString names =
        QStringLiteral("The cached content's snapshot pointer names no snapshot.");
    const QString missing = QStringLiteral("The cached content's snapshot pointer is missing.");
    const QByteArray id = ccs::snapshotId(setAB.manifestJson()).toUtf8();
    // A fault of nullopt means the store sees nothing wrong with the pointer. It can go with
    // either value of cached: false for a first start, true for a legacy cache that has no pointer
    // by nature.
    struct Row {
        const char* name;
        std::function<void(const CacheFolder&)> arrange;
        std::optional<QString> fault;
        bool cached;
    };
    // Builds an arrange step that commits a proper snapshot and then replaces the pointer's raw
    // line in the preference file, or removes the line when raw is nullopt. Both values are
    // captured by copy because the returned function runs later, after this call's parameters are
    // gone.
    const auto committed = [](bool withFolder, std::optional<QByteArray> raw) {
        return [withFolder, raw](const CacheFolder& f) {
            ASSERT_TRUE(commit(f.store(withFolder), setAB, f.daysAgo(1)));
            ASSERT_TRUE(putRawPreferenceLine(f, ccs::manifestPointerKey, raw));
        };
    };
    // The raw forms go past the preference store's own encoding. The right id is rejected both
    // without its "s:" tag and in capitals, so a pointer must have the right type and the right
    // spelling. The rows after "First starts" have no pointer either, but no trace of a switch,
    // and so no fault.
    const Row rows[] = {
        {"a tagged path", committed(true, "s:../../etc/passwd"), names, true},
        {"an untagged path", committed(true, "../../etc/passwd"), names, true},
        {"the right id without its text tag", committed(true, id), names, true},
        {"the right id in capitals", committed(true, "s:" + id.toUpper()), names, true},
        {"empty", committed(true, ""), names, true},
        {"an empty text", committed(true, "s:"), names, true},
        {"a blank text", committed(true, "\"s:   \""), names, true},
        {"blanks", committed(true, "   "), names, true},
        {"a flag", committed(true, "b:true"), names, true},
        {"a list", committed(true, "l:[\"x\"]"), names, true},
        {"a typed value", committed(true, "@ByteArray(" + id + ")"), names, true},
        {"an untagged path, in the preferences alone", committed(false, "../x"), names, true},
        {"removed, the snapshot's files and version left", committed(true, std::nullopt), missing,
         true},
        {"removed, in the preferences alone", committed(false, std::nullopt), missing, true},
        {"removed with the version, the dates left",
         [&committed](const CacheFolder& f) {
             // The committed step already removed the pointer; now the version goes too. The dates
             // that the commit stored are then the remaining preference traces of a switch, and
             // they suffice to report the pointer as missing.
             committed(true, std::nullopt)(f);
             ASSERT_TRUE(putRawPreferenceLine(f, ccs::contentVersionKey, std::nullopt));
         },
         missing, true},
        // First starts.
        {"nothing stored", [](const CacheFolder&) {}, std::nullopt, false},
        {"a failed first download: its check alone",
         [](const CacheFolder& f) { waitFor(f.store().writeLastCheckedAt(f.daysAgo(1))); },
         std::nullopt, false},
        {"a first commit refused at its switch: its files alone",
         [](const CacheFolder& f) {
             auto faults = std::make_shared<WriteFaults>();
             // Writes are counted from one: chunk a, chunk b, the manifest, then the preference
             // switch. Refusing the fourth leaves the files in place with no pointer, which must
             // look like a first start and not like damage.
             faults->failAt = 4; // two chunks, the manifest, the switch
             ASSERT_FALSE(commit(f.faultyStore(faults), setAB, f.daysAgo(1)));
             ASSERT_FALSE(f.chunkFiles().isEmpty());
         },
         std::nullopt, false},
        {"a market catalogue alone",
         [](const CacheFolder& f) {
             // Market content has its own pointer and is no trace of a required snapshot. A folder
             // that holds nothing else must still be treated as a first start.
             const ChunkSet market = optionalSetA();
             ASSERT_TRUE(
                 waitFor(f.store().commitOptionalChunks(market.checksums(), market.texts())));
         },
         std::nullopt, false},
        // Caches of the versions before snapshots have no pointer.
        {"a legacy bundle with its version",
         [](const CacheFolder& f) {
             ASSERT_TRUE(waitFor(f.store().writeBundle(QStringLiteral("{}"), f.daysAgo(1),
                                                       QStringLiteral("v0"), std::nullopt)));
         },
         std::nullopt, true},
        {"legacy chunks with their manifest and version",
         [](const CacheFolder& f) {
             // Together with the next line this forms an old cache: a version and a manifest, but
             // no pointer. The version alone must not be read as proof of a lost pointer when
             // legacy content explains it.
             ASSERT_TRUE(put(f, ccs::contentVersionKey, QStringLiteral("v0")));
             ASSERT_TRUE(put(f, ccs::legacyManifestKey, QStringLiteral("{}")));
         },
         std::nullopt, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        CacheFolder folder;
        row.arrange(folder);
        // An ASSERT inside an arrange function returns from that function only, not from the test.
        // Without this check the expectations would run on a cache that was only half built.
        if (::testing::Test::HasFatalFailure()) {
            continue;
        }
        // The reading store has a data folder even for the rows committed to preferences alone, so
        // the fault must be found from the preferences when no snapshot file exists.
        const ContentCacheStore store = folder.freshStore();
        EXPECT_EQ(waitFor(store.snapshotPointerFault()), row.fault);
        EXPECT_EQ(waitFor(store.hasCachedContent()), row.cached);
        // No row ends with a usable pointer, so this is false throughout, including the rows where
        // the stored characters match the right id but the type tag is missing or the letters are
        // capitals.
        EXPECT_FALSE(store.hasChunkSnapshot());
    }
}

// Files are named by content, so a file already in place need not be written again. The shared
// write counter makes the skipped writes visible, which a comparison of the folder alone could not
// do.
TEST(ContentCacheStore, ASecondIdenticalCommitWritesNoFile) {
    CacheFolder folder;
    const auto faults = std::make_shared<WriteFaults>();
    ASSERT_TRUE(commit(folder.faultyStore(faults), setAB, folder.daysAgo(2)));
    EXPECT_EQ(faults->writes, 4); // two chunks, the manifest, the preference switch
    const QStringList files = folder.chunkFiles();

    // Resetting the counter leaves the second commit's writes alone in it. Both stores share this
    // one object, so the count carries over unless it is cleared.
    faults->writes = 0;
    // Uses the same time as the first commit. An equal time is not earlier than the stored check,
    // so the commit is accepted and not refused as out of date.
    ASSERT_TRUE(commit(folder.faultyStore(faults), setAB, folder.daysAgo(2)));
    EXPECT_EQ(faults->writes, 1); // only the preference batch, which finds everything in place
    EXPECT_EQ(folder.chunkFiles(), files);
    EXPECT_EQ(folder.chunkFiles().filter(QStringLiteral("manifest.")).size(), 1);
    EXPECT_TRUE(servesWhole(folder.freshStore(), setAB));
}

// Two runs may overlap and finish in the wrong order. The stored check time decides between them:
// work by a run that began earlier must not replace the result of one that began later.
TEST(ContentCacheStore, TheStoredLastCheckNeverMovesBack) {
    CacheFolder folder;
    ContentCacheStore store = folder.store();
    ASSERT_TRUE(commit(store, setAC, folder.daysAgo(1)));
    // File names and preference bytes are kept as a baseline, so the refused writes below can be
    // shown to change nothing at all, not just to leave the pointer alone.
    const QStringList files = folder.chunkFiles();
    const QByteArray preferences = folder.dir().readFile(QStringLiteral("data/preferences.ini"));

    // A run that started earlier than the stored check commits nothing.
    EXPECT_FALSE(commit(store, setAB, folder.daysAgo(2)));
    EXPECT_FALSE(waitFor(store.writeBundle(QStringLiteral("{}"), folder.daysAgo(2),
                                           QStringLiteral("old"), std::nullopt)));
    EXPECT_EQ(folder.chunkFiles(), files);
    EXPECT_EQ(folder.dir().readFile(QStringLiteral("data/preferences.ini")), preferences);

    // An older time is ignored without an error: the stored value stays at one day ago. The newer
    // time two lines on is taken, so the value can only move forward by this call.
    waitFor(store.writeLastCheckedAt(folder.daysAgo(3)));
    EXPECT_EQ(store.readLastCheckedAt(), folder.daysAgo(1));
    waitFor(store.writeLastCheckedAt(folder.daysAgo(0)));
    EXPECT_EQ(store.readLastCheckedAt(), folder.daysAgo(0));
}

// A stored check in the future would block every commit until the clock caught up. Small
// differences between clocks are respected, but beyond one day the stored time is taken as wrong
// and no longer counts.
TEST(ContentCacheStore, ALastCheckMoreThanADayAheadOfTheClockHoldsNothingBack) {
    struct Row {
        const char* name;
        qint64 aheadSeconds; // of the stored last check, past the clock's now
        bool commits;
    };
    // The limit is inclusive. At 86400 seconds ahead the stored check still holds the commit back;
    // at 86401 it is disregarded and the commit goes through.
    const Row rows[] = {
        {"a minute ahead (clocks of two runs a little apart)", 60, false},
        {"exactly a day ahead", 24 * 3600, false},
        {"a day and a second ahead", 24 * 3600 + 1, true},
        {"years ahead", 7LL * 365 * 24 * 3600, true},
    };
    for (const Row& row : rows) {
        CacheFolder folder;
        ContentCacheStore store = folder.store();
        // The folder's own clock supplies now, so the distance to the stored check is exact to the
        // second and the two rows on either side of the limit do not depend on how fast the test
        // runs.
        const QDateTime now = folder.clock()->now();
        const QDateTime ahead = now.addSecs(row.aheadSeconds);
        ASSERT_TRUE(put(folder, ccs::lastCheckedAtKey, ccs::formatDate(ahead))) << row.name;

        EXPECT_EQ(commit(store, setAB, now), row.commits) << row.name;
        // An accepted commit replaces the future time by now, which repairs the stored check. A
        // refused one leaves the future time in place.
        EXPECT_EQ(store.readLastCheckedAt(), row.commits ? now : ahead) << row.name;
        // In the accepted rows the stored check is now equal to this bundle's time, so the write
        // passes as not older. In the refused rows the check is still ahead and the bundle is
        // refused too.
        EXPECT_EQ(waitFor(store.writeBundle(QStringLiteral("{}"), now, QStringLiteral("b"),
                                            std::nullopt)),
                  row.commits)
            << row.name;

        // The commit may have replaced the future check, so it is planted again before
        // writeLastCheckedAt is tried under the same starting condition.
        ASSERT_TRUE(put(folder, ccs::lastCheckedAtKey, ccs::formatDate(ahead))) << row.name;
        waitFor(store.writeLastCheckedAt(now));
        EXPECT_EQ(store.readLastCheckedAt(), row.commits ? now : ahead) << row.name;
        // Tests the rule by itself: a check that is too far ahead comes back as none, and one
        // within a day comes back unchanged. This is the decision that the commits above turn on.
        EXPECT_EQ(ccs::effectiveLastCheck(ahead, now),
                  row.commits ? std::nullopt : std::optional<QDateTime>(ahead))
            << row.name;
    }
}

// Makes this process's local time that of `zone` until it goes away.
class ScopedTimeZone {
public:
    // The old value is read in the initializer, before the body overwrites it. The tzset call
    // makes the C library take up the new TZ value; setting the variable alone need not affect
    // conversions already in use.
    explicit ScopedTimeZone(const char* zone) : m_previous(qgetenv("TZ")) {
        qputenv("TZ", zone);
        tzset();
    }
    // Puts the saved value back when the scope ends, also when a failed ASSERT leaves the test
    // early. TZ belongs to the whole process, so without this later tests would compute local
    // times in the wrong zone.
    ~ScopedTimeZone() {
        qputenv("TZ", m_previous);
        tzset();
    }

private:
    QByteArray m_previous;
};

// Checks are ordered by the instants they stand for. If they were stored as wall-clock text, the
// hour that occurs twice in autumn would make two different checks look the same.
TEST(ContentCacheStore, ChecksAnHourApartKeepTheirOrderAcrossTheAutumnClockChange) {
    const ScopedTimeZone berlin("Europe/Berlin");
    // 02:30 summer time, then 02:30 winter time an hour later: the same wall-clock text.
    const QDateTime earlier(QDate(2024, 10, 27), QTime(0, 30), Qt::UTC);
    // Berlin leaves summer time at 01:00 UTC on this day. So 00:30 UTC is 02:30 at UTC+2, and
    // 01:30 UTC is 02:30 again at UTC+1.
    const QDateTime later(QDate(2024, 10, 27), QTime(1, 30), Qt::UTC);
    ASSERT_EQ(earlier.toLocalTime().toString(QStringLiteral("HH:mm")),
              later.toLocalTime().toString(QStringLiteral("HH:mm")));
    // Compares the stored texts, not the dates. Both are written in UTC with fields of fixed
    // width, so 00:30 sorts before 01:30 and text order agrees with time order.
    EXPECT_LT(ccs::formatDate(earlier), ccs::formatDate(later));

    CacheFolder folder;
    // Sets the clock to the later check, so the stored check is not ahead of it and the rule for
    // times far in the future plays no part in the refusal.
    folder.clock()->setNow(later);
    ContentCacheStore store = folder.store();
    waitFor(store.writeLastCheckedAt(later));
    EXPECT_EQ(store.readLastCheckedAt(), later);
    // The run that started an hour earlier commits nothing over the later check.
    EXPECT_FALSE(commit(store, setAB, earlier));
    EXPECT_EQ(store.readLastCheckedAt(), later);

    // A zone-less text of an earlier version is wall-clock time here.
    EXPECT_EQ(ccs::parseDate(QStringLiteral("2024-07-14T23:05:06.007000")),
              QDateTime(QDate(2024, 7, 14), QTime(21, 5, 6, 7), Qt::UTC));
}

// A run may store its check before its commit and then fail. Restoring undoes that, and so may
// move the time back, but only while the stored value is still the one this run wrote.
TEST(ContentCacheStore, RestoringTheLastCheckAfterAFailedCommit) {
    struct Row {
        const char* name;
        // When false, the stored check is newer than this run's and stands for a second run that
        // has finished in the meantime.
        bool storedIsThisRun;
        std::optional<int> previousDaysAgo;
        std::optional<int> expectedDaysAgo; // none: the key is gone
    };
    const Row rows[] = {
        {"puts the previous check back", true, 5, 5},
        {"removes the check when there was none", true, std::nullopt, std::nullopt},
        {"leaves another run's check", false, 5, 0},
    };
    for (const Row& row : rows) {
        CacheFolder folder;
        ContentCacheStore store = folder.store();
        const QDateTime thisRun = folder.daysAgo(1);
        // Stores either this run's time, one day ago, or the other run's time, now. The restore
        // call below is given this run's time in each row, and the comparison with the stored
        // value decides whether it acts.
        waitFor(store.writeLastCheckedAt(row.storedIsThisRun ? thisRun : folder.daysAgo(0)));
        std::optional<QDateTime> previous;
        if (row.previousDaysAgo) {
            previous = folder.daysAgo(*row.previousDaysAgo);
        }
        // In the first row the stored check equals thisRun, so it goes from one day ago back to
        // five. In the last row the stored value is now, which differs from thisRun, so the
        // five-day value is not used.
        waitFor(store.restoreLastCheckedAtAfterFailedCommit(thisRun, previous));
        std::optional<QDateTime> expected;
        if (row.expectedDaysAgo) {
            expected = folder.daysAgo(*row.expectedDaysAgo);
        }
        EXPECT_EQ(store.readLastCheckedAt(), expected) << row.name;
        // A missing previous check must remove the key, not leave a blank value behind. Reading
        // the date alone could not tell these two states apart.
        EXPECT_EQ(folder.preferences()->containsKey(ccs::lastCheckedAtKey), expected.has_value())
            << row.name;
    }
}

TEST(ContentCacheStore, DatesKeepTheirTimeAndStatusShowsTheNextCheck) {
    // Every date is written in UTC with "Z", whatever zone it came in.
    const QDateTime utc(QDate(2024, 3, 31), QTime(0, 59, 58, 123), Qt::UTC);
    // This date and the expectations built on it depend on the zone of the test process: 23:05
    // local must be 20:05 UTC, so the process has to run at UTC+3 for them to hold.
    const QDateTime local(QDate(2024, 7, 14), QTime(23, 5, 6, 7), Qt::LocalTime);
    EXPECT_EQ(ccs::formatDate(utc), QStringLiteral("2024-03-31T00:59:58.123000Z"));
    // Istanbul is UTC+3 all year: a local time is stored as its UTC instant.
    EXPECT_EQ(ccs::formatDate(local), QStringLiteral("2024-07-14T20:05:06.007000Z"));
    // The same instant expressed at UTC+3, where the wall clock shows 03:59:58, must give the same
    // text. The offset of the incoming value is not kept.
    EXPECT_EQ(ccs::formatDate(utc.toOffsetFromUtc(3 * 3600)),
              QStringLiteral("2024-03-31T00:59:58.123000Z"));
    EXPECT_EQ(ccs::parseDate(ccs::formatDate(utc)), utc);
    EXPECT_EQ(ccs::parseDate(ccs::formatDate(local)), local);
    // The zone-less form of earlier versions is this machine's wall-clock time.
    EXPECT_EQ(ccs::parseDate(QStringLiteral("2024-07-14T23:05:06.007000")), local);
    // An offset in the text wins over the local zone: 23:05 at +02:00 is 21:05 UTC, whereas
    // reading it as local time would give 20:05.
    EXPECT_EQ(ccs::parseDate(QStringLiteral("2024-07-14T23:05:06.007000+02:00")),
              QDateTime(QDate(2024, 7, 14), QTime(21, 5, 6, 7), Qt::UTC));
    for (const QString& bad : {QString(), QStringLiteral("  "), QStringLiteral("yesterday")}) {
        EXPECT_FALSE(ccs::parseDate(bad).has_value()) << bad.toStdString();
    }

    CacheFolder folder;
    ContentCacheStore store = folder.store();
    // The next check is derived from the last one. With no check stored there is nothing to count
    // from, so the status has none.
    EXPECT_EQ(store.readStatus(false).nextCheckAt(), std::nullopt);
    const QDateTime checked = folder.daysAgo(2);
    const QDateTime generated(QDate(2024, 5, 1), QTime(8, 0), Qt::UTC);
    ASSERT_TRUE(
        waitFor(store.commitChunkSet(checked, setAB.checksums(), setAB.texts(),
                                     QStringLiteral(" v2 "), setAB.manifestJson(), generated)));
    // The cache flag, error text and error code are passed in by the caller and come back in the
    // status; the dates and the version are read from the preferences by a fresh store.
    const ContentSyncStatus status = folder.freshStore().readStatus(
        true, QStringLiteral("Invalid cached content: x"), ContentSyncErrorCode::cacheError);
    EXPECT_TRUE(status.hasCache());
    EXPECT_EQ(status.lastCheckedAt(), checked);
    EXPECT_EQ(status.lastUpdatedAt(), generated);
    // The version keeps its outer spaces. Blankness is tested on reading, further down, but a
    // version that is not blank is returned exactly as it was committed.
    EXPECT_EQ(status.contentVersion(), QStringLiteral(" v2 "));
    // The interval is 604800 seconds, which is seven days. As the check was two days ago, the next
    // one falls five days after the present.
    EXPECT_EQ(status.nextCheckAt(), checked.addSecs(604800));
    EXPECT_EQ(status.errorCode(), ContentSyncErrorCode::cacheError);
    EXPECT_EQ(status.lastError(), QStringLiteral("Invalid cached content: x"));
    EXPECT_FALSE(status.newContentAvailable());

    // A commit without a generation time leaves no stale one; a blank version reads as none.
    ASSERT_TRUE(
        waitFor(store.commitChunkSet(checked, setAB.checksums(), setAB.texts(),
                                     QStringLiteral("  "), setAB.manifestJson(), std::nullopt)));
    // The first commit stored a generation time. Passing nullopt has to remove it, or the status
    // would show the old content's date beside the new content.
    EXPECT_EQ(store.readLastUpdatedAt(), std::nullopt);
    EXPECT_EQ(store.readContentVersion(), std::nullopt);
}

// The folder is filled with each kind of entry a commit might meet before the second commit runs.
// The cleanup must recognise its own names exactly and leave market content and unknown files
// where they are.
TEST(ContentCacheStore, ACommitRemovesWhatTheNewSnapshotSupersedes) {
    CacheFolder folder;
    ContentCacheStore store = folder.store();
    ASSERT_TRUE(commit(store, setAC, folder.daysAgo(2)));
    // Beside the snapshot "a, c": an optional chunk, legacy entries of every kind, a write the
    // process did not finish, and files the cache never writes.
    const Chunk optional = makeChunk(market1, QStringLiteral("m"));
    ASSERT_TRUE(waitFor(
        store.commitOptionalChunks({{market1, optional.checksum}}, {{market1, optional.json}})));
    // These names come close to the cache's own without fitting them: "drugs.ABC.json" has no
    // proper checksum, and "x.json.tmp" does not end like an unfinished write. They must survive
    // the commit.
    const QStringList strays = {QStringLiteral("Notes.json"), QStringLiteral("read me.txt"),
                                QStringLiteral("drugs.ABC.json"), QStringLiteral("x.json.tmp")};
    for (const QString& name : strays) {
        ASSERT_TRUE(writeChunkFile(folder, name, "mine"));
    }
    ASSERT_TRUE(writeChunkFile(folder, drugs + QStringLiteral(".json"), "{}"));
    ASSERT_TRUE(writeChunkFile(folder, QStringLiteral("manifest.json"), "{}"));
    // A file name followed by a dot and six letters or digits is the form of a write in progress.
    // Such a file is never read as an entry, so the commit removes it even though chunk b itself
    // belongs to the new set.
    ASSERT_TRUE(
        writeChunkFile(folder, chunkFileName(chunkB) + QStringLiteral(".Ab12Cd"), "{\"cut"));
    ASSERT_TRUE(folder.dir().writeFile(QStringLiteral("data/content_bundle.json"), "{}"));
    ASSERT_TRUE(folder.dir().writeFile(QStringLiteral("data/content_bundle.json.Zz9yX8"), "{"));
    ASSERT_TRUE(put(folder, ccs::legacyManifestKey, QStringLiteral("{}")));
    ASSERT_TRUE(put(folder, ccs::bundleKey, QStringLiteral("{}")));
    // A chunk key without a checksum is the legacy form in the preferences, the counterpart of the
    // legacy file for drugs planted above.
    ASSERT_TRUE(put(folder, ccs::chunkKeyPrefix + flows, QStringLiteral("{}")));
    // Chunk a stays in use in the new set, yet this mirror must go as well: the file already holds
    // the chunk, and the key list below has no room for a second copy.
    ASSERT_TRUE(
        put(folder, ccs::chunkKeyPrefix + drugs + u'.' + chunkA.checksum, QStringLiteral("{}")));

    ASSERT_TRUE(commit(store, setAB, folder.daysAgo(1)));

    // What should remain is the strays, the chunks of the new set, its manifest and the market
    // chunk. Chunk c and the manifest of setAC are absent because the new pointer no longer leads
    // to them.
    QStringList expected = strays;
    expected << chunkFileName(chunkA) << chunkFileName(chunkB) << chunkFileName(optional)
             << manifestFileName(setAB);
    // The lists are compared element by element, so the expected names have to be put in the
    // sorted order in which the folder's files are listed.
    expected.sort();
    EXPECT_EQ(folder.chunkFiles(), expected);
    EXPECT_FALSE(folder.dir().exists(QStringLiteral("data/content_bundle.json")));
    EXPECT_FALSE(folder.dir().exists(QStringLiteral("data/content_bundle.json.Zz9yX8")));
    // No chunk, bundle or legacy manifest key is left. The market set keeps two keys, its pointer
    // and its record, because a commit of required content does not touch that set.
    EXPECT_EQ(folder.cacheKeys(),
              (QStringList{ccs::contentVersionKey, ccs::lastCheckedAtKey, ccs::lastUpdatedAtKey,
                           ccs::manifestPointerKey, ccs::optionalRecordKey, ccs::optionalSetKey}));
    EXPECT_EQ(folder.dir().readFile(QStringLiteral("data/content_chunks/Notes.json")), "mine");
    EXPECT_TRUE(servesWhole(folder.freshStore(), setAB));
    EXPECT_EQ(waitFor(store.readOptionalChunkChecksums()),
              (ChunkChecksums{{market1, optional.checksum}}));
}

// No set pointer is stored here, so the installed market chunks are found by listing the folder.
// That makes it important which names and which kinds of file the listing accepts.
TEST(ContentCacheStore, StrayNamesInTheChunkFolderAreSkipped) {
    CacheFolder folder;
    const Chunk optional = makeChunk(market1, QStringLiteral("m"));
    ASSERT_TRUE(writeChunkFile(folder, chunkFileName(optional), optional.json.toUtf8()));
    // Each name breaks one part of the form: a short upper-case checksum, none at all, a capital
    // letter in the key, no key, or an unrelated file. The capitalised one carries a valid
    // checksum, so it is the key that rules it out.
    for (const QString& name :
         {QStringLiteral("medical_content_market_products_2.ABC.json"),
          QStringLiteral("medical_content_market_products_2.json"),
          QStringLiteral("Medical_content_market_products_3.") + optional.checksum +
              QStringLiteral(".json"),
          QStringLiteral(".json"), QStringLiteral("..json"), QStringLiteral("notes.txt")}) {
        ASSERT_TRUE(writeChunkFile(folder, name, "x")) << name.toStdString();
    }
    // A folder under a perfectly valid chunk name. The name alone must not be enough; the entry
    // also has to be a regular file.
    ASSERT_TRUE(
        QDir().mkpath(folder.dir().filePath(QStringLiteral("data/content_chunks/") + market2 +
                                            u'.' + optional.checksum + QStringLiteral(".json"))));
    // This link leads to a real chunk file, so following it would yield readable text. It must
    // still not be counted as an installed chunk, because the listing accepts no links.
    ASSERT_TRUE(QFile::link(
        folder.dir().filePath(QStringLiteral("data/content_chunks/") + chunkFileName(optional)),
        folder.dir().filePath(QStringLiteral("data/content_chunks/") +
                              QStringLiteral("medical_content_market_products_4.") +
                              optional.checksum + QStringLiteral(".json"))));
    ContentCacheStore store = folder.store();
    EXPECT_EQ(waitFor(store.readOptionalChunkChecksums()),
              (ChunkChecksums{{market1, optional.checksum}}));
    // Clearing removes the optional chunk and nothing else.
    const QStringList before = folder.chunkFiles();
    // Clearing goes further than reading: the legacy file for the second market key was not
    // reported as installed above, but it is removed here together with the proper chunk.
    ASSERT_TRUE(waitFor(store.clearOptionalChunks()));
    QStringList expected = before;
    expected.removeOne(chunkFileName(optional));
    // A legacy name of an optional key is an optional chunk too.
    expected.removeOne(QStringLiteral("medical_content_market_products_2.json"));
    EXPECT_EQ(folder.chunkFiles(), expected);
}

// Follows the market content through installing, a refused update, an accepted update and removal.
// At the stages where it is checked, the required snapshot must still be served whole.
TEST(ContentCacheStore, OptionalChunkCommits) {
    CacheFolder folder;
    ContentCacheStore store = folder.store();
    ASSERT_TRUE(commit(store, setAB, folder.daysAgo(1)));
    const Chunk m1 = makeChunk(market1, QStringLiteral("first"));
    const Chunk m2 = makeChunk(market2, QStringLiteral("first"));
    ASSERT_TRUE(waitFor(store.commitOptionalChunks({{market1, m1.checksum}, {market2, m2.checksum}},
                                                   {{market1, m1.json}, {market2, m2.json}})));
    const ChunkChecksums first = {{market1, m1.checksum}, {market2, m2.checksum}};
    EXPECT_EQ(waitFor(store.readOptionalChunkChecksums()), first);

    // A checksum missing for one chunk: false, and the installed catalogue stays whole.
    const Chunk m1New = makeChunk(market1, QStringLiteral("second"));
    const Chunk m2New = makeChunk(market2, QStringLiteral("second"));
    const QStringList files = folder.chunkFiles();
    // The texts have two keys and the checksums only one. This method reports that as false with a
    // recorded failure, whereas commitChunkSet raises an ArgumentError for differing key sets.
    EXPECT_FALSE(waitFor(store.commitOptionalChunks(
        {{market1, m1New.checksum}}, {{market1, m1New.json}, {market2, m2New.json}})));
    EXPECT_TRUE(store.lastFailure().has_value());
    EXPECT_EQ(folder.chunkFiles(), files);
    EXPECT_EQ(waitFor(store.readOptionalChunkChecksums()), first);
    EXPECT_EQ(waitFor(store.readChunkJson(market2, m2.checksum)), m2.json);

    // A new version: exactly the new chunk versions stay; the required content is untouched.
    ASSERT_TRUE(
        waitFor(store.commitOptionalChunks({{market1, m1New.checksum}, {market2, m2New.checksum}},
                                           {{market1, m1New.json}, {market2, m2New.json}})));
    // A successful commit clears the failure recorded by the refused one, so lastFailure speaks of
    // the latest commit and not of any earlier one.
    EXPECT_FALSE(store.lastFailure().has_value());
    EXPECT_EQ(waitFor(store.readOptionalChunkChecksums()),
              (ChunkChecksums{{market1, m1New.checksum}, {market2, m2New.checksum}}));
    // Two market files remain, one for each key. Four would mean that the first version had been
    // left behind after the switch.
    EXPECT_EQ(folder.chunkFiles().filter(QStringLiteral("market_products")).size(), 2);
    EXPECT_TRUE(servesWhole(folder.freshStore(), setAB));

    // Keys that are not optional are refused before anything is written.
    try {
        waitFor(store.commitOptionalChunks({{drugs, chunkA.checksum}}, {{drugs, chunkA.json}}));
        ADD_FAILURE() << "a required chunk key was taken as optional";
    } catch (const ArgumentError& error) {
        // The refusal names the argument and not the key itself. A caller that passes a required
        // key has made a programming error, so it is raised and not returned as false.
        EXPECT_EQ(error.name(), QStringLiteral("chunkJsonByKey"));
        EXPECT_EQ(error.message(), QStringLiteral("Not an opt-in chunk key"));
    }

    // Removing the catalogue leaves no optional entry, in files or preferences.
    ASSERT_TRUE(waitFor(
        folder.store(false).commitOptionalChunks({{market1, m1.checksum}}, {{market1, m1.json}})));
    ASSERT_TRUE(waitFor(store.clearOptionalChunks()));
    EXPECT_TRUE(waitFor(store.readOptionalChunkChecksums()).isEmpty());
    EXPECT_TRUE(folder.cacheKeys().filter(QStringLiteral("market")).isEmpty());
    EXPECT_TRUE(servesWhole(folder.freshStore(), setAB));
}

// The market chunk is installed before there is any snapshot, and then two commits run their
// cleanup past it. Its chunk is in neither manifest, so only its standing as optional content
// protects it.
TEST(ContentCacheStore, OptionalChunksSurviveEveryChunkSetCommitInBothLayouts) {
    for (const bool withFolder : {true, false}) {
        CacheFolder folder;
        ContentCacheStore store = folder.store(withFolder);
        const Chunk m1 = makeChunk(market1, QStringLiteral("x"));
        ASSERT_TRUE(
            waitFor(store.commitOptionalChunks({{market1, m1.checksum}}, {{market1, m1.json}})));
        ASSERT_TRUE(commit(store, setAC, folder.daysAgo(2)));
        ASSERT_TRUE(commit(store, setAB, folder.daysAgo(1)));
        EXPECT_EQ(waitFor(store.readOptionalChunkChecksums()),
                  (ChunkChecksums{{market1, m1.checksum}}))
            << withFolder;
        EXPECT_EQ(waitFor(folder.freshStore(withFolder).readChunkJson(market1, m1.checksum)),
                  m1.json)
            << withFolder;
    }
}

// The size recorded for each market chunk is its UTF-8 size: characters of one to four bytes
// (a surrogate pair among them, and pairs next to each other) leave the set undamaged, in a file
// as in the mirror.
TEST(ContentCacheStore, AMarketSetOfEveryUtf8LengthReadsUndamagedInBothLayouts) {
    for (const bool withFolder : {true, false}) {
        CacheFolder folder;
        ContentCacheStore store = folder.store(withFolder);
        // The text given here takes 1, 2, 3, 4 and 4 bytes in UTF-8, 14 in all, but only 7 UTF-16
        // units in a QString. Recording the string's length as the size would make the set look
        // damaged.
        const Chunk m1 = makeChunk(market1, QStringLiteral("a\u00e9\u20ac\U0001F600\U0001F48A"));
        // Sits on the borders between lengths: U+07FF is the last two-byte character, U+0800 the
        // first with three and U+10000 the first with four. U+FFFD is there as real text, so it
        // must not be mistaken for a decoding error.
        const Chunk m2 = makeChunk(market2, QStringLiteral("\U00010000\uFFFD\u07FF\u0800z"));
        const ChunkChecksums both{{market1, m1.checksum}, {market2, m2.checksum}};
        ASSERT_TRUE(
            waitFor(store.commitOptionalChunks(both, {{market1, m1.json}, {market2, m2.json}})));
        const std::optional<RecordedOptionalSet> recorded =
            waitFor(folder.freshStore(withFolder).readRecordedOptionalSet());
        ASSERT_TRUE(recorded.has_value()) << withFolder;
        EXPECT_TRUE(recorded->installed) << withFolder;
        EXPECT_FALSE(recorded->damage.has_value())
            << recorded->damage.value_or(QString()).toStdString();
        // The total is the sum of both chunks' UTF-8 sizes. It must agree in both layouts,
        // although the preference layout holds the text as a string and not as bytes.
        EXPECT_EQ(recorded->bytes, m1.json.toUtf8().size() + m2.json.toUtf8().size()) << withFolder;
        EXPECT_EQ(waitFor(folder.freshStore(withFolder).readOptionalChunkChecksums()), both)
            << withFolder;
        EXPECT_EQ(waitFor(folder.freshStore(withFolder).readChunkJson(market1, m1.checksum)),
                  m1.json)
            << withFolder;
    }
}

// The two forms of content are not symmetrical. Writing a legacy bundle leaves the snapshot
// readable beside it, while committing a snapshot removes the bundle.
TEST(ContentCacheStore, ALegacyBundleLeavesTheSnapshotAndAChunkSetCommitRemovesTheBundle) {
    for (const bool withFolder : {true, false}) {
        CacheFolder folder;
        ContentCacheStore store = folder.store(withFolder);
        ASSERT_TRUE(commit(store, setAB, folder.daysAgo(3)));
        ASSERT_TRUE(waitFor(store.writeBundle(QStringLiteral("{\"bundle\":1}"), folder.daysAgo(2),
                                              QStringLiteral("legacy-7"), std::nullopt)));
        const ContentCacheStore fresh = folder.freshStore(withFolder);
        EXPECT_EQ(waitFor(fresh.readBundleJson()), QStringLiteral("{\"bundle\":1}")) << withFolder;
        // There is one version value for both forms, so the bundle's version replaces the
        // snapshot's, even though the manifest read on the next line is still that of setAB.
        EXPECT_EQ(fresh.readContentVersion(), QStringLiteral("legacy-7")) << withFolder;
        EXPECT_EQ(waitFor(fresh.readManifestJson()), setAB.manifestJson()) << withFolder;
        // The bundle is a file only in the layout with a folder. Without one it lives in the
        // preferences, and no file may appear in the data folder.
        EXPECT_EQ(folder.dir().exists(QStringLiteral("data/content_bundle.json")), withFolder);

        ASSERT_TRUE(commit(store, setAC, folder.daysAgo(1)));
        EXPECT_FALSE(waitFor(folder.freshStore(withFolder).readBundleJson()).has_value())
            << withFolder;
        EXPECT_FALSE(folder.dir().exists(QStringLiteral("data/content_bundle.json")));
    }
}

// Bad arguments are raised to the caller, unlike refusals and failed writes, which are returned as
// false. The checks have to come before the first write, as the end of the test confirms.
TEST(ContentCacheStore, MalformedArgumentsReachTheCaller) {
    CacheFolder folder;
    ContentCacheStore store = folder.store();
    const QString good = chunkA.checksum;
    // Each call is expected to throw. The argument and message together pin which check fires, so
    // a row cannot pass because some other check rejected the call first.
    struct Row {
        const char* name;
        std::function<void()> call;
        const char* argument;
        const char* message;
    };
    const Row rows[] = {
        {"read with a bad key",
         [&] { waitFor(store.readChunkJson(QStringLiteral("Drugs"), good)); }, "chunkKey",
         "Must match [a-z0-9_]+"},
        {"read with an upper-case checksum",
         [&] { waitFor(store.readChunkJson(drugs, good.toUpper())); }, "checksum",
         "Must be a lowercase SHA-256 value"},
        {"commit with a key that ends in a line break",
         [&] {
             // A line break at the very end is a special case: in many pattern languages "$" also
             // matches just before it. The key must be matched as a whole, or this one would get
             // through and end up in a file name.
             waitFor(store.commitChunkSet(folder.daysAgo(0), {{drugs + u'\n', good}},
                                          {{drugs + u'\n', chunkA.json}}, QStringLiteral("v"),
                                          QStringLiteral("{}"), std::nullopt));
         },
         "chunkKey", "Must match [a-z0-9_]+"},
        {"commit with different key sets",
         [&] {
             waitFor(store.commitChunkSet(folder.daysAgo(0), {{drugs, good}},
                                          {{drugs, chunkA.json}, {flows, chunkC.json}},
                                          QStringLiteral("v"), QStringLiteral("{}"), std::nullopt));
         },
         "chunkJsonByKey", "Chunk JSON and checksum maps must contain the same keys."},
        {"commit with a short checksum",
         [&] {
             // A SHA-256 value has 64 hexadecimal digits, so 63 of them is the nearest wrong
             // length. The characters themselves are all valid, which leaves the length as the
             // reason for refusal.
             waitFor(store.commitChunkSet(folder.daysAgo(0), {{drugs, good.left(63)}},
                                          {{drugs, chunkA.json}}, QStringLiteral("v"),
                                          QStringLiteral("{}"), std::nullopt));
         },
         "checksum", "Must be a lowercase SHA-256 value"},
    };
    for (const Row& row : rows) {
        try {
            row.call();
            // Reached only if the call returned normally. Without this line a row whose check had
            // been lost would pass unnoticed.
            ADD_FAILURE() << row.name << ": nothing raised";
        } catch (const ArgumentError& error) {
            EXPECT_EQ(error.name(), QString::fromLatin1(row.argument)) << row.name;
            EXPECT_EQ(error.message(), QString::fromLatin1(row.message)) << row.name;
            EXPECT_EQ(error.toString(),
                      QStringLiteral("ArgumentError (%1): %2")
                          .arg(QString::fromLatin1(row.argument), QString::fromLatin1(row.message)))
                << row.name;
        }
    }
    // Shared by all rows: none of the refused commits wrote a chunk file or set a key, so the
    // arguments were rejected before any change was made.
    EXPECT_TRUE(folder.chunkFiles().isEmpty());
    EXPECT_TRUE(folder.cacheKeys().isEmpty());
}

// Uses the real application paths and not a CacheFolder. The planted files have the names of
// legacy entries, which a commit removes in its own folder, so they would disappear if the cache
// worked in the documents folder.
TEST(ContentCacheStore, TheApplicationsCacheLivesInItsOwnDataFolder) {
    // A user's own files in the documents folder, with names the cache also uses.
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    ASSERT_TRUE(QDir().mkpath(documents + QStringLiteral("/content_chunks")));
    for (const QString& name :
         {QStringLiteral("/content_bundle.json"), QStringLiteral("/content_chunks/manifest.json"),
          QStringLiteral("/content_chunks/notes.json")}) {
        QFile file(documents + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("the user's own");
    }
    // Opens the preference store at its default path and hands it to forApplication, which chooses
    // the data folder itself. The test therefore checks that choice, as nothing here passes a
    // folder.
    const PreferenceStorePtr preferences =
        waitFor(openPreferenceStore(defaultPreferenceStorePath()));
    ContentCacheStore store = ContentCacheStore::forApplication(preferences);
    // The commit time is a minute before the system clock, so the stored check does not lie in the
    // future.
    ASSERT_TRUE(waitFor(store.commitChunkSet(QDateTime::currentDateTimeUtc().addSecs(-60),
                                             setAB.checksums(), setAB.texts(), setAB.version,
                                             setAB.manifestJson(), std::nullopt)));

    const QString data = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    EXPECT_TRUE(
        QFileInfo::exists(data + QStringLiteral("/content_chunks/") + manifestFileName(setAB)));
    // Existence is not enough here. The content is compared too, since a bundle or manifest
    // written to this folder would keep the name and change the text.
    for (const QString& name :
         {QStringLiteral("/content_bundle.json"), QStringLiteral("/content_chunks/manifest.json"),
          QStringLiteral("/content_chunks/notes.json")}) {
        QFile file(documents + name);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
        EXPECT_EQ(file.readAll(), "the user's own") << name.toStdString();
    }
}

// Caches written before the optional set had a pointer hold their optional chunks as plain
// key.checksum entries: they still load as installed, a mix of two versions of a key (an
// update cut short) damages the set, and the next commit names its set.
TEST(ContentCacheStore, OptionalChunksOfACacheWithoutASetPointerStillLoad) {
    const Chunk m1 = makeChunk(market1, QStringLiteral("one"));
    const Chunk m2 = makeChunk(market2, QStringLiteral("one"));
    const Chunk m2Other = makeChunk(market2, QStringLiteral("two"));
    for (const bool withFolder : {true, false}) {
        SCOPED_TRACE(withFolder ? "files" : "preferences");
        CacheFolder folder;
        ASSERT_TRUE(commit(folder.store(withFolder), setAB, folder.daysAgo(1)));
        // Plants a chunk directly in the layout being tested: as a file, or as a preference under
        // the chunk prefix. Going through commitOptionalChunks would store the set pointer that
        // this test needs to be absent.
        const auto store = [&](const Chunk& chunk) {
            if (withFolder) {
                return writeChunkFile(folder, chunkFileName(chunk), chunk.json.toUtf8());
            }
            return put(folder, ccs::chunkKeyPrefix + chunk.key + u'.' + chunk.checksum, chunk.json);
        };
        ASSERT_TRUE(store(m1));
        ASSERT_TRUE(store(m2));
        // Confirms the starting condition: committing required content and planting chunks has not
        // created a set pointer.
        ASSERT_FALSE(folder.preferences()->containsKey(ccs::optionalSetKey));
        const ChunkChecksums both{{market1, m1.checksum}, {market2, m2.checksum}};
        EXPECT_EQ(waitFor(folder.freshStore(withFolder).readOptionalChunkChecksums()), both);

        // Now the second market key has two checksums and no pointer says which one is current.
        // The store must not guess, so it gives no checksums at all rather than part of the set.
        ASSERT_TRUE(store(m2Other));
        EXPECT_TRUE(waitFor(folder.freshStore(withFolder).readOptionalChunkChecksums()).isEmpty());
        // The checksum list above is empty, which looks the same as nothing installed. This fuller
        // answer tells the two apart: the set is installed, and damage says why it cannot be used.
        const OptionalChunkSet mixed =
            waitFor(folder.freshStore(withFolder).readOptionalChunkSet());
        EXPECT_TRUE(mixed.installed());
        EXPECT_EQ(mixed.damage.value_or(QString()).toStdString(),
                  "Two versions of the market catalogue chunk "
                  "\"medical_content_market_products_2\" are stored.");

        // The next download installs its set whole and names it.
        ContentCacheStore fresh = folder.freshStore(withFolder);
        ASSERT_TRUE(
            waitFor(fresh.commitOptionalChunks(both, {{market1, m1.json}, {market2, m2.json}})));
        // The pointer lists the whole set as key.checksum pairs joined by commas. Preferences are
        // opened again, so the value is known to have reached the disk.
        EXPECT_EQ(folder.reopenPreferences()->getString(ccs::optionalSetKey),
                  market1 + u'.' + m1.checksum + u',' + market2 + u'.' + m2.checksum);
        EXPECT_EQ(waitFor(folder.freshStore(withFolder).readOptionalChunkChecksums()), both);
        EXPECT_TRUE(servesWhole(folder.freshStore(withFolder), setAB));
    }
}

// A set pointer that names an entry that is gone, or a name of no optional chunk, makes the
// set damaged: installed, but none of it to be read (so it is offered again); the pointer alone
// decides what is installed, whatever else lies in the folder.
TEST(ContentCacheStore, AnOptionalSetWithAMissingEntryIsDamaged) {
    const Chunk m1 = makeChunk(market1, QStringLiteral("one"));
    const Chunk m2 = makeChunk(market2, QStringLiteral("one"));
    const Chunk stray = makeChunk(market2, QStringLiteral("stray"));
    CacheFolder folder;
    ContentCacheStore store = folder.store();
    ASSERT_TRUE(waitFor(store.commitOptionalChunks({{market1, m1.checksum}, {market2, m2.checksum}},
                                                   {{market1, m1.json}, {market2, m2.json}})));
    // A well-formed second version of a market key, placed beside a stored set. The previous test
    // shows the same mix to be damage without a pointer; with one, the file is simply not part of
    // the set.
    ASSERT_TRUE(writeChunkFile(folder, chunkFileName(stray), stray.json.toUtf8()));
    const ChunkChecksums whole{{market1, m1.checksum}, {market2, m2.checksum}};
    EXPECT_EQ(waitFor(store.readOptionalChunkChecksums()), whole);
    const OptionalChunkSet sound = waitFor(store.readOptionalChunkSet());
    EXPECT_EQ(sound.chunks, whole);
    EXPECT_FALSE(sound.damage.has_value());

    // Takes away a file the pointer still names. The first market chunk remains intact, but the
    // set is served whole or not at all, so its checksum is withheld as well.
    ASSERT_TRUE(QFile::remove(
        folder.dir().filePath(QStringLiteral("data/content_chunks/") + chunkFileName(m2))));
    EXPECT_TRUE(waitFor(folder.freshStore().readOptionalChunkChecksums()).isEmpty());
    const OptionalChunkSet missing = waitFor(folder.freshStore().readOptionalChunkSet());
    EXPECT_TRUE(missing.installed());
    EXPECT_EQ(missing.damage.value_or(QString()).toStdString(),
              "Market catalogue chunk \"medical_content_market_products_2\" is missing from the "
              "cache.");

    // The pair is well formed, but drugs is a required key and no optional one. The pointer is
    // then damaged in itself, and the set still counts as installed because something is named.
    ASSERT_TRUE(put(folder, ccs::optionalSetKey,
                    QStringLiteral("medical_content_drugs.") + chunkA.checksum));
    EXPECT_TRUE(waitFor(folder.freshStore().readOptionalChunkChecksums()).isEmpty());
    const OptionalChunkSet foreign = waitFor(folder.freshStore().readOptionalChunkSet());
    EXPECT_TRUE(foreign.installed());
    EXPECT_TRUE(foreign.damage.has_value());

    // A removal names no set: nothing is installed, nothing is damaged.
    ASSERT_TRUE(put(folder, ccs::optionalSetKey, QString()));
    EXPECT_FALSE(waitFor(folder.freshStore().readOptionalChunkSet()).installed());
}

// What changes cut short left behind goes with removeLeftovers: entries outside the current
// snapshot (only while its manifest reads), market entries outside the installed set (only
// while a set pointer is stored), and writes the process did not finish. The current snapshot,
// the installed set, the legacy bundle and names of no cache form stay.
TEST(ContentCacheStore, RemovingLeftoversKeepsWhatIsInUse) {
    const Chunk m1 = makeChunk(market1, QStringLiteral("one"));
    const Chunk m2 = makeChunk(market2, QStringLiteral("one"));
    const Chunk m1New = makeChunk(market1, QStringLiteral("new"));
    const Chunk olderA = makeChunk(drugs, QStringLiteral("older"));
    const QString stray = QStringLiteral("notes.txt");
    // A proper chunk file name with the ending of an unfinished write. It is removed in every row,
    // even where the finished chunk of the same name is kept.
    const QString writeCut = chunkFileName(olderA) + QStringLiteral(".Xy12Zq");
    struct Row {
        const char* name;
        std::function<void(CacheFolder&)> arrange;
        QStringList removed; // of the names the rows leave below
    };
    // Every row starts from snapshot a, b and market chunks 1 and 2 installed, then leaves
    // these beside them: a chunk and a manifest of a commit that never switched, a market chunk
    // of an update that never switched, and a write cut short.
    const QStringList left = {chunkFileName(olderA),
                              QStringLiteral("manifest.") + olderA.checksum +
                                  QStringLiteral(".json"),
                              chunkFileName(m1New), writeCut};
    // Each row breaks a different piece of knowledge that cleanup depends on. Without a readable
    // manifest or a set pointer the store cannot tell which entries of that kind are in use, so it
    // must leave them.
    const Row rows[] = {
        {"a whole cache", [](CacheFolder&) {}, left},
        {"a manifest that does not read: no required entry is touched",
         [](CacheFolder& folder) {
             // The manifest file keeps its name but no longer holds the text its id stands for.
             // The older chunk and manifest therefore stay, while market entries, which depend on
             // the other pointer, are still cleaned up.
             ASSERT_TRUE(writeChunkFile(folder, manifestFileName(setAB), "{\"broken\":"));
         },
         {chunkFileName(m1New), writeCut}},
        {"a removal cut short: every market entry goes, and the empty set pointer too",
         [](CacheFolder& folder) { ASSERT_TRUE(put(folder, ccs::optionalSetKey, QString())); },
         QStringList{chunkFileName(m1), chunkFileName(m2)} + left},
        {"a cache older than the set pointer: its market entries are left alone",
         [](CacheFolder& folder) {
             // Removes the key entirely. That means an older cache whose set is unknown, unlike
             // the row above, where the key is present and says that nothing is installed.
             ASSERT_TRUE(waitFor(folder.preferences()->remove(ccs::optionalSetKey)));
         },
         {chunkFileName(olderA),
          QStringLiteral("manifest.") + olderA.checksum + QStringLiteral(".json"), writeCut}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        CacheFolder folder;
        ASSERT_TRUE(commit(folder.store(), setAB, folder.daysAgo(1)));
        ASSERT_TRUE(waitFor(
            folder.store().commitOptionalChunks({{market1, m1.checksum}, {market2, m2.checksum}},
                                                {{market1, m1.json}, {market2, m2.json}})));
        ASSERT_TRUE(folder.dir().writeFile(QStringLiteral("data/content_bundle.json"), "{}"));
        ASSERT_TRUE(writeChunkFile(folder, stray, "mine"));
        // The leftovers are written after both commits, because a commit does its own cleanup and
        // would have removed them before removeLeftovers could be tried.
        for (const QString& name : left) {
            ASSERT_TRUE(writeChunkFile(folder, name, "{}"));
        }
        row.arrange(folder);
        const QStringList before = folder.chunkFiles();

        EXPECT_TRUE(waitFor(folder.freshStore().removeLeftovers()));
        QStringList expected = before;
        for (const QString& name : row.removed) {
            // Expected names are worked out from the folder as it was before cleanup, so each name
            // outside the row's list has to survive, including the stray file and the current
            // entries.
            expected.removeAll(name);
        }
        EXPECT_EQ(folder.chunkFiles(), expected);
        EXPECT_TRUE(folder.dir().exists(QStringLiteral("data/content_bundle.json")));
        // This condition picks out the row with the interrupted removal. Once its last market
        // entries are gone, the pointer has done its work and goes too.
        if (row.removed.contains(chunkFileName(m1))) {
            EXPECT_FALSE(folder.reopenPreferences()->containsKey(ccs::optionalSetKey));
        }
        // Nothing in use changed.
        const ContentCacheStore fresh = folder.freshStore();
        // The older chunk is removed only in rows whose manifest can be read, so these are the
        // rows in which the snapshot can be expected to load whole.
        if (row.removed.contains(chunkFileName(olderA))) {
            EXPECT_TRUE(servesWhole(fresh, setAB));
        }
        if (!row.removed.contains(chunkFileName(m1))) {
            EXPECT_EQ(waitFor(fresh.readChunkJson(market1, m1.checksum)), m1.json);
        }
        // A second pass finds nothing more.
        const QStringList after = folder.chunkFiles();
        // With nothing left to remove the call still succeeds and changes no name, so it can be
        // run again at any time, for instance at each start.
        EXPECT_TRUE(waitFor(folder.freshStore().removeLeftovers()));
        EXPECT_EQ(folder.chunkFiles(), after);
    }
}

namespace {

// What a link test puts at a path: a link to a file outside the data folder, a link to an
// entry inside it, a folder, or a named pipe.
enum class Obstacle { linkOutside, linkInside, folder, pipe };

// Gives the trace label that tells which obstacle a failed expectation belongs to.
const char* obstacleName(Obstacle obstacle) {
    switch (obstacle) {
    case Obstacle::linkOutside:
        return "link to a file outside";
    case Obstacle::linkInside:
        return "link to a file inside";
    case Obstacle::folder:
        return "folder";
    case Obstacle::pipe:
        return "named pipe";
    }
    // Not reached for the listed values, each of which returns from the switch. It gives the
    // function a result for any other value.
    return "";
}

// Used for the target of both kinds of link, the one inside the data folder included. Finding
// these exact bytes afterwards shows that nothing was written through the link.
const QByteArray outsideText = "outside the data folder: must stay";

// Puts the obstacle at `relative` (below the temporary directory); false when it could not.
bool putObstacle(const CacheFolder& folder, Obstacle obstacle, const QString& relative) {
    const QString path = folder.dir().filePath(relative);
    // Creates the parent folders first, since neither a link nor a pipe can be made in a folder
    // that does not exist.
    if (!QDir().mkpath(QFileInfo(path).absolutePath())) {
        return false;
    }
    switch (obstacle) {
    case Obstacle::linkOutside:
        // The target is written before the link, so the link is a working one and following it
        // would do visible damage to the target.
        return folder.dir().writeFile(QStringLiteral("outside/target.json"), outsideText) &&
               QFile::link(folder.dir().filePath(QStringLiteral("outside/target.json")), path);
    case Obstacle::linkInside:
        return folder.dir().writeFile(QStringLiteral("data/inside.json"), outsideText) &&
               QFile::link(folder.dir().filePath(QStringLiteral("data/inside.json")), path);
    case Obstacle::folder:
        // The folder contains another folder with a file in it. Removing the obstacle therefore
        // takes a recursive removal, as a plain one fails on a folder that is not empty.
        return QDir().mkpath(path + QStringLiteral("/inner")) &&
               folder.dir().writeFile(relative + QStringLiteral("/inner/x.json"), "{}");
    case Obstacle::pipe:
        // Opening a pipe for reading normally waits until someone writes to it, so a store that
        // opened this path without checking its kind could hang and not just fail.
        return ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0;
    }
    return false;
}

// The path holds a regular file now (no link, folder or pipe).
bool isRegularFile(const CacheFolder& folder, const QString& relative) {
    // QFileInfo follows links when it answers exists and isFile, so a link to a regular file would
    // pass both. The separate isSymLink test is what excludes it.
    const QFileInfo info(folder.dir().filePath(relative));
    return info.exists() && info.isFile() && !info.isSymLink();
}

} // namespace

// A link, folder or pipe at an entry's path is removed before the entry is written (a link
// itself, never its target), so the commit succeeds and an offline start reads the new
// snapshot; what lies outside the data folder is never touched.
TEST(ContentCacheStore, ALinkOrSpecialFileAtAnEntryPathIsReplacedNeverFollowed) {
    const Obstacle obstacles[] = {Obstacle::linkOutside, Obstacle::linkInside, Obstacle::folder,
                                  Obstacle::pipe};
    for (const Obstacle obstacle : obstacles) {
        SCOPED_TRACE(obstacleName(obstacle));
        struct Place {
            const char* name;
            QString relative;
        };
        // One path for each kind of entry that a commit writes. None of them is in use after the
        // first commit of setAC, so the obstacle can be put there before the entry is first
        // written.
        const Place places[] = {
            {"chunk", QStringLiteral("data/content_chunks/") + chunkFileName(chunkB)},
            {"manifest", QStringLiteral("data/content_chunks/") + manifestFileName(setAB)},
            {"optional chunk", QStringLiteral("data/content_chunks/") +
                                   chunkFileName(makeChunk(market1, QStringLiteral("m")))},
        };
        for (const Place& place : places) {
            SCOPED_TRACE(place.name);
            CacheFolder folder;
            ContentCacheStore store = folder.store();
            // A snapshot is in place before the obstacle appears, so the next commit is an update
            // of a working cache, with cleanup to do as well as files to write.
            ASSERT_TRUE(commit(store, setAC, folder.daysAgo(2)));
            ASSERT_TRUE(putObstacle(folder, obstacle, place.relative));
            const Chunk optional = makeChunk(market1, QStringLiteral("m"));
            // Both commits run for each place. Whichever entry is blocked gets written by one of
            // them, and the other must not be disturbed by an obstacle at a path it does not
            // write.
            ASSERT_TRUE(commit(store, setAB, folder.daysAgo(1)));
            ASSERT_TRUE(waitFor(store.commitOptionalChunks({{market1, optional.checksum}},
                                                           {{market1, optional.json}})));
            EXPECT_TRUE(isRegularFile(folder, place.relative));
            EXPECT_TRUE(servesWhole(folder.freshStore(), setAB));
            EXPECT_EQ(waitFor(folder.freshStore().readOptionalChunkChecksums()),
                      (ChunkChecksums{{market1, optional.checksum}}));
            if (obstacle == Obstacle::linkOutside) {
                // The target's bytes are compared because following the link would have replaced
                // them with chunk or manifest text while the path itself still looked right.
                EXPECT_EQ(folder.dir().readFile(QStringLiteral("outside/target.json")),
                          outsideText);
            }
            if (obstacle == Obstacle::linkInside) {
                EXPECT_EQ(folder.dir().readFile(QStringLiteral("data/inside.json")), outsideText);
            }
        }
    }
}

// The chunk folder or the legacy bundle file replaced by a link out of the data folder: the
// link goes, the commit or bundle write succeeds, and the place it pointed to keeps its files.
TEST(ContentCacheStore, ALinkInPlaceOfTheChunkFolderOrTheBundleIsRemovedNotFollowed) {
    {
        CacheFolder folder;
        ASSERT_TRUE(folder.dir().writeFile(QStringLiteral("outside/keep.json"), outsideText));
        // The link has to be created inside the data folder, which no store has made yet at this
        // point.
        ASSERT_TRUE(QDir().mkpath(folder.root()));
        // Here the whole chunk folder is a link. Every entry path below it would look normal by
        // itself, so the folder must be checked as well as the entries.
        ASSERT_TRUE(QFile::link(folder.dir().filePath(QStringLiteral("outside")),
                                folder.dir().filePath(QStringLiteral("data/content_chunks"))));
        ASSERT_TRUE(commit(folder.store(), setAB, folder.daysAgo(1)));
        EXPECT_FALSE(
            QFileInfo(folder.dir().filePath(QStringLiteral("data/content_chunks"))).isSymLink());
        EXPECT_TRUE(servesWhole(folder.freshStore(), setAB));
        // Lists the outside folder to show that no chunk or manifest was created through the link.
        // Checking keep.json alone would miss added files.
        EXPECT_EQ(QDir(folder.dir().filePath(QStringLiteral("outside"))).entryList(QDir::Files),
                  QStringList{QStringLiteral("keep.json")});
        EXPECT_EQ(folder.dir().readFile(QStringLiteral("outside/keep.json")), outsideText);
    }
    {
        CacheFolder folder;
        ASSERT_TRUE(
            putObstacle(folder, Obstacle::linkOutside, QStringLiteral("data/content_bundle.json")));
        ContentCacheStore store = folder.store();
        // The legacy bundle is written by another call than the snapshot, so its path needs the
        // same treatment checked separately.
        ASSERT_TRUE(waitFor(store.writeBundle(QStringLiteral("{\"bundle\":1}"), folder.daysAgo(1),
                                              QStringLiteral("legacy-1"), std::nullopt)));
        EXPECT_TRUE(isRegularFile(folder, QStringLiteral("data/content_bundle.json")));
        EXPECT_EQ(waitFor(folder.freshStore().readBundleJson()), QStringLiteral("{\"bundle\":1}"));
        EXPECT_EQ(folder.dir().readFile(QStringLiteral("outside/target.json")), outsideText);
    }
}

// Pruning removes links, folders and pipes under the names of superseded entries (a link
// itself, never its target) and keeps what is not a cache name.
TEST(ContentCacheStore, PruningRemovesLinksAndSpecialFilesUnderEntryNames) {
    const Obstacle obstacles[] = {Obstacle::linkOutside, Obstacle::linkInside, Obstacle::folder,
                                  Obstacle::pipe};
    for (const Obstacle obstacle : obstacles) {
        SCOPED_TRACE(obstacleName(obstacle));
        CacheFolder folder;
        ContentCacheStore store = folder.store();
        ASSERT_TRUE(commit(store, setAC, folder.daysAgo(2)));
        // An older version of a chunk, a legacy chunk and an older snapshot's manifest.
        const Chunk older = makeChunk(drugs, QStringLiteral("older"));
        // One name for each form that is superseded: a chunk with another checksum, a legacy chunk
        // and a manifest with another id. The manifest borrows the older chunk's checksum only to
        // have an id of the right form.
        const QStringList names = {chunkFileName(older), flows + QStringLiteral(".json"),
                                   QStringLiteral("manifest.") + older.checksum +
                                       QStringLiteral(".json")};
        for (const QString& name : names) {
            ASSERT_TRUE(
                putObstacle(folder, obstacle, QStringLiteral("data/content_chunks/") + name))
                << name.toStdString();
            if (obstacle == Obstacle::linkOutside) {
                break; // one link to the one outside target
            }
        }
        // This commit writes to none of the obstructed paths, so the obstacles can go only through
        // the cleanup that follows the switch.
        ASSERT_TRUE(commit(store, setAB, folder.daysAgo(1)));
        QStringList expected{chunkFileName(chunkA), chunkFileName(chunkB), manifestFileName(setAB)};
        expected.sort();
        // The exact list shows that the obstacles are gone together with chunk c and the manifest
        // of setAC, and that the new set's files are all there.
        EXPECT_EQ(folder.chunkFiles(), expected);
        if (obstacle == Obstacle::linkOutside) {
            EXPECT_EQ(folder.dir().readFile(QStringLiteral("outside/target.json")), outsideText);
        }
        if (obstacle == Obstacle::linkInside) {
            EXPECT_EQ(folder.dir().readFile(QStringLiteral("data/inside.json")), outsideText);
        }
    }
}

} // namespace system_content_cache_store_test
