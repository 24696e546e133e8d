#pragma once

// The content cache: downloaded content kept on the device so that the application starts
// offline.
//
// Layout. With an application data folder (the root of the AppFiles given; in the application
// QStandardPaths::AppDataLocation), entries are files; without one, the same entries are texts
// in the preference store. "key" is a chunk key ([a-z0-9_]+), "checksum" a chunk checksum and
// "id" a snapshot id (both 64 lower-case hexadecimal digits):
//
//   file (below the root)                    preference key (texts)                   entry
//   content_chunks/key.checksum.json         remote_content.chunk.key.checksum        chunk
//   content_chunks/manifest.id.json          remote_content.manifest_snapshot.id      manifest
//   content_chunks/key.json                  remote_content.chunk.key                 legacy chunk
//   content_chunks/manifest.json             remote_content.manifest                  legacy
//   manifest content_bundle.json                      remote_content.bundle_json legacy bundle
//
// and, in the preference store whatever the layout:
//   remote_content.manifest_pointer     the id of the current snapshot
//   remote_content.content_version      version of the cached content
//   remote_content.last_checked_at      last check of the back end
//   remote_content.last_updated_at      generation time of the cached content
// Dates are written as ISO-8601 UTC texts to the microsecond with "Z"; a text without a zone
// (the form earlier versions wrote) is read as local time.
//
// A snapshot id is the SHA-256 (lower-case hex) of the UTF-8 manifest text it stores. Reading an
// entry tries its file, then its preference key (the mirror); a blank text counts as missing.
// The cache is in one of three layouts: empty; legacy (a legacy bundle, or legacy chunks with a
// legacy manifest, and no pointer; legacy entries are read only while there is no pointer);
// current (a pointer to a snapshot whose manifest names key.checksum entries). Optional
// (market catalogue) chunks, whose keys begin with content_manifest::optionalChunkPrefix, live
// beside either layout as key.checksum entries.
//
// Switching snapshots: every entry of the new snapshot is written (each file replaced in one
// step once on the disk) before the pointer, version and dates change together in one write of
// the preference file; only then are superseded entries removed. A reader therefore sees the
// old snapshot or the new one, whole, also after the process is killed at any moment. A failed
// write leaves the previous snapshot current and readable.
//
// The optional chunks switch the same way: every entry of the new set is written before
// remote_content.optional_set names the set (one preference write), and only then are the
// entries of the previous set removed; a reader takes exactly the entries that key names, so it
// sees the old set or the new one, whole. A named entry that is missing makes the set damaged
// (installed, but not to be used in part). A cache of the versions before that key has no
// pointer: its optional chunks are the key.checksum entries found, and a key found in two
// versions (an update that was cut short) damages the set; the first commit or removal writes
// the pointer.
//
// An entry's path that holds a link, a folder or a special file instead of a file is cleared
// (the link removed, never what it points to) before the entry is written, and pruning removes
// such things under the names of superseded entries; nothing outside the data folder is ever
// touched. Names in content_chunks/ that are none of the forms above are left alone by every
// read, listing and removal.
//
// Every mutation runs through one process-wide queue (content_cache_store::
// withChunkMutationLock), one at a time in the order requested across all instances; reads take
// no lock. Everything runs on the interface thread, except that an entry located there
// (chunkReader, bundleReader) may be read on a worker; a reader that holds the mutation lock
// meanwhile reads the snapshot it located, whole. Instances are cheap: make one per
// operation. Only malformed keys, checksums or key sets raise (ArgumentError named "chunkKey",
// "checksum" or "chunkJsonByKey": a fault of the caller, which passes only values of a manifest
// that has already been validated); file and preference failures give false or no value.
//
// A stored last check later than the clock's now plus one day (futureCheckTolerance) comes from
// a clock that was once set ahead: it counts as no last check, so it holds back no commit and is
// overwritten by the next check instead of blocking every check until that date.

#include "core/models/content_sync_status.h"
#include "core/models/format_errors.h"
#include "system/platform/app_files.h"
#include "system/platform/clock.h"
#include "system/platform/fifo_lock.h"
#include "system/platform/preference_keys.h"
#include "system/platform/preference_store.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QMap>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <type_traits>

// Maps from chunk key to checksum and from chunk key to chunk JSON text.
using ChunkChecksums = QMap<QString, QString>;
using ChunkTexts = QMap<QString, QString>;

// The optional (market catalogue) chunk set installed.
struct OptionalChunkSet {
    // Key to checksum of each entry of the set that is there.
    ChunkChecksums chunks;
    // Why the set cannot be used whole (English, for logs): an entry it names is missing, its
    // pointer names something that is no optional chunk, or a cache without a pointer holds two
    // versions of a key (an update cut short). Such a set still counts as installed.
    std::optional<QString> damage;

    bool installed() const { return !chunks.isEmpty() || damage.has_value(); }
};

// The installed optional chunk set as the record of its commit and the entries' sizes tell it,
// without reading an entry.
struct RecordedOptionalSet {
    bool installed = false;
    // The sizes of the entries found (their UTF-8 bytes).
    qint64 bytes = 0;
    // Why the set cannot be used whole, as far as names tell (an entry missing, or the set
    // itself damaged). A changed byte that keeps the size is found only where the entries are
    // read (the load of the catalog).
    std::optional<QString> damage;
    // The entries ("key.checksum") found with another size than recorded, with the size found:
    // the record or the entry is wrong, and only the entry's checksum tells which (a text of
    // the same content in other bytes is sound, as the load takes it). Not damage by itself.
    QMap<QString, qint64> sizesToCheck;
    // When the commit verified every entry against its checksum.
    std::optional<QDateTime> verifiedAt;
    // The set pointer and record texts this was read from (for recordOptionalSizes).
    QString recordedAs;

    bool operator==(const RecordedOptionalSet&) const = default;
};

// What names the content the cache holds: the snapshot pointer, and the optional set's pointer
// and record as stored (preference texts). Every commit and removal changes one of them, so a
// catalog built from the cache is still the cache's while its stamp is the same.
struct ContentStamp {
    QString pointer;
    // "=" and the stored texts of the set pointer and of its record, or "-" for each missing.
    QString optional;

    bool operator==(const ContentStamp&) const = default;
};

namespace content_cache_store {

inline const QString chunkFolder = QStringLiteral("content_chunks");
inline const QString bundleFileName = QStringLiteral("content_bundle.json");

// The preference keys of the cache (preference_keys holds their forms).
inline const QString& chunkKeyPrefix = preference_keys::contentChunkPrefix;
inline const QString& manifestSnapshotKeyPrefix = preference_keys::contentManifestSnapshotPrefix;
inline const QString& legacyManifestKey = preference_keys::contentLegacyManifest;
inline const QString& manifestPointerKey = preference_keys::contentManifestPointer;
inline const QString& optionalSetKey = preference_keys::contentOptionalSet;
inline const QString& optionalRecordKey = preference_keys::contentOptionalRecord;
inline const QString& bundleKey = preference_keys::contentBundle;
inline const QString& contentVersionKey = preference_keys::contentVersion;
inline const QString& lastCheckedAtKey = preference_keys::contentLastCheckedAt;
inline const QString& lastUpdatedAtKey = preference_keys::contentLastUpdatedAt;

// Time between checks of the back end: the next check falls due this long after the last.
inline constexpr qint64 checkIntervalSeconds = 7 * 24 * 60 * 60;

// How far a stored last check may lie ahead of the clock before it counts as no last check.
inline constexpr qint64 futureCheckToleranceSeconds = 24 * 60 * 60;

// The stored last check as it counts: none when `stored` is later than `now` plus the
// tolerance.
std::optional<QDateTime> effectiveLastCheck(std::optional<QDateTime> stored, const QDateTime& now);

bool isChunkKey(const QString& text);
bool isChecksum(const QString& text);

// The lower-case hexadecimal SHA-256 of the UTF-8 text: the id of the snapshot that stores a
// manifest text.
QString snapshotId(const QString& manifestJson);

// A date as the cache stores it (UTC, "Z"), and back: a text with a zone or offset is that
// instant, one without is local time; no value for a missing, blank or unreadable text.
QString formatDate(const QDateTime& time);
std::optional<QDateTime> parseDate(const std::optional<QString>& text);

// The one queue of cache mutations in this process.
FifoLock& chunkMutationQueue();

// Runs the action once every mutation requested before it has ended (successfully or not),
// and gives the action's result or raises its error. The action must not capture references
// that die before it completes.
template <class T> QCoro::Task<T> withChunkMutationLock(std::function<QCoro::Task<T>()> action) {
    FifoLock& queue = chunkMutationQueue();
    co_await queue.lock();
    FifoLockGuard turn(queue);
    if constexpr (std::is_void_v<T>) {
        co_await action();
    } else {
        co_return co_await action();
    }
}

} // namespace content_cache_store

// One cache entry located on the interface thread, to be read on any thread: its file (read
// then), else the text its preference mirror held when it was located, else, for a chunk
// located while no snapshot pointer was stored, the chunk's legacy entry on the same terms. A
// blank text, or a file that is not UTF-8, counts as missing. Read it while the cache cannot
// change (under withChunkMutationLock), so that it reads the snapshot it was located in.
class CacheEntryReader {
public:
    CacheEntryReader() = default;

    // The entry's UTF-8 bytes, or none. Touches nothing but the file system.
    std::optional<QByteArray> read() const;

private:
    friend class ContentCacheStore;
    struct Source {
        QString path; // below the files' root; empty without a files root
        std::optional<QString> mirror;
    };
    AppFilesPtr m_files;
    QList<Source> m_sources;
};

class ContentCacheStore {
public:
    // `files` is the application data folder, or null when none can be had (then every entry
    // lives in the preference store). The clock tells a stored last check that lies more than a
    // day in the future (a clock that was once set ahead), which then holds back no commit.
    ContentCacheStore(PreferenceStorePtr preferences, AppFilesPtr files, ClockPtr clock);

    // The store of the application: the default application data folder and the given clock
    // (the system clock when null).
    static ContentCacheStore forApplication(PreferenceStorePtr preferences, ClockPtr clock = {});

    // --- Reads (no lock) ---

    // The chunk text under key and checksum. When that entry is missing: none while a snapshot
    // pointer exists, else the legacy entry of the key. Without a checksum, the legacy entry.
    // Raises for a malformed key ("chunkKey") or checksum ("checksum").
    QCoro::Task<std::optional<QString>> readChunkJson(QString key,
                                                      std::optional<QString> checksum = {}) const;
    // The same entry as UTF-8 bytes, for a chunk that is parsed at once (no text is made).
    QCoro::Task<std::optional<QByteArray>>
    readChunkUtf8(QString key, std::optional<QString> checksum = {}) const;
    // With a pointer, the manifest of that snapshot (none when missing or when its text is not
    // the one the id names); without, the legacy manifest.
    QCoro::Task<std::optional<QString>> readManifestJson() const;
    // The legacy single bundle.
    QCoro::Task<std::optional<QString>> readBundleJson() const;
    // The stored version, untrimmed; none when missing or blank.
    std::optional<QString> readContentVersion() const;
    std::optional<QDateTime> readLastCheckedAt() const;
    std::optional<QDateTime> readLastUpdatedAt() const;
    // The sync state from what is stored: the given flag and error, the stored last check,
    // the stored version and last update only when cached content is in use (`hasCache`), the
    // next check 7 days after the last (none without one), no new content.
    ContentSyncStatus readStatus(bool hasCache, std::optional<QString> lastError = {},
                                 std::optional<ContentSyncErrorCode> errorCode = {}) const;
    // A manifest can be read, or a legacy bundle file exists (whatever it holds), or the legacy
    // bundle preference holds a non-empty text, or the snapshot pointer names no snapshot where
    // one was committed (snapshotPointerFault: a cache, and an unreadable one).
    QCoro::Task<bool> hasCachedContent() const;
    // A valid snapshot pointer is stored.
    bool hasChunkSnapshot() const;
    // The stamp of what the cache holds now; none without a valid snapshot pointer.
    std::optional<ContentStamp> contentStamp() const;
    // Why the snapshot pointer names no snapshot where one was committed, or none. Either a
    // pointer is stored that is no snapshot id, in whatever form the preference file holds it
    // (a path, a blank or empty text, a value without its text tag or of another kind), or
    // none is stored while the preference write that switched one left its other traces (the
    // version and dates, or a manifest or required chunk kept in the preferences) and no legacy
    // manifest or bundle is there. The reads take such a pointer as none and never make a name
    // of it, but the snapshot it stood for cannot be found, so a load of the cache names it as
    // damage. Without a pointer and without those traces (a first start, also one whose first
    // download failed or was cut short before its switch) there is no fault.
    QCoro::Task<std::optional<QString>> snapshotPointerFault() const;
    // Optional chunk key to checksum of the optional chunk set installed; empty when none is,
    // or when the set is damaged (incomplete or mixed).
    QCoro::Task<ChunkChecksums> readOptionalChunkChecksums() const;
    // The optional chunk set installed, damaged or not. Small reads only (the folder's listing
    // and the preferences), no entry is read.
    QCoro::Task<OptionalChunkSet> readOptionalChunkSet() const;
    // The optional chunk set installed as its commit recorded it, checked against the entries'
    // sizes (the folder's listing, or the mirrors' texts), no entry read and no lock taken. None
    // when no record names exactly the installed set (a cache of the versions before the
    // record, or one that such a version changed since): then only reading the entries tells.
    QCoro::Task<std::optional<RecordedOptionalSet>> readRecordedOptionalSet() const;

    // The entries readChunkUtf8 and readBundleJson read, located now for reading on a worker.
    // Raises for a malformed key or checksum, as readChunkUtf8 does.
    CacheEntryReader chunkReader(const QString& key, std::optional<QString> checksum = {}) const;
    CacheEntryReader bundleReader() const;

    // --- Mutations (one at a time, process-wide) ---

    // Stores the chunk set as the new current snapshot, with the content version, the
    // manifest text, this run's check time as the last check and the generation time (none
    // removes the stored one) as the last update; then removes superseded chunk versions, older
    // snapshots, legacy chunks and manifest, and the legacy bundle. False when a later check is
    // stored already (a sync that started later has committed or checked) or a write failed;
    // the previous snapshot then stays current. Raises for malformed keys or checksums or when
    // the two maps have different keys.
    QCoro::Task<bool> commitChunkSet(QDateTime checkedAt, ChunkChecksums checksums,
                                     ChunkTexts chunkJsonByKey, QString contentVersion,
                                     QString manifestJson, std::optional<QDateTime> generatedAt);

    // Stores optional chunks and then drops every other optional chunk version, recording with
    // the set each entry's UTF-8 size and the time (the chunks have been verified against their
    // checksums by the caller). Raises when a key is malformed or not optional. A missing or
    // malformed checksum, or a failed write, gives false and removes only what this call wrote: the
    // optional chunks installed before stay whole.
    QCoro::Task<bool> commitOptionalChunks(ChunkChecksums checksums, ChunkTexts chunkJsonByKey);

    // Removes every optional chunk; false when something could not be removed.
    QCoro::Task<bool> clearOptionalChunks();

    // Writes the record of the installed optional set again with these entries' sizes
    // ("key.checksum" -> UTF-8 size) in place of the recorded ones, keeping the rest of the
    // record and its time, when the set and its record are still those `recordedAs` names
    // (RecordedOptionalSet::recordedAs); the caller has verified those entries against their
    // checksums. False when they changed meanwhile, a name is not in the record, or the write
    // failed; the record then stays as it was.
    QCoro::Task<bool> recordOptionalSizes(QString recordedAs, QMap<QString, qint64> sizes);

    // Removes what changes cut short (a killed or refused commit or removal) left behind: the
    // entries of the chunk folder outside the current snapshot (only when its manifest reads),
    // optional entries outside the installed set (only when a set pointer is stored), and the
    // leftovers of interrupted writes. The current snapshot, the installed set, the legacy
    // bundle and names of no cache form stay. False when something could not be removed.
    QCoro::Task<bool> removeLeftovers();

    // Stores a legacy single bundle with its version, this run's check time and the generation
    // time; any snapshot stays. False when a later check is stored already or the bundle could
    // not be written.
    QCoro::Task<bool> writeBundle(QString bundleJson, QDateTime checkedAt, QString contentVersion,
                                  std::optional<QDateTime> generatedAt);

    // Stores the time as the last check unless a later one is stored (best-effort): the stored
    // last check never moves back, except from a time more than a day ahead of the clock.
    QCoro::Task<> writeLastCheckedAt(QDateTime time);

    // After a failed commit: when the stored last check is still this run's, puts the previous
    // one back (or removes it when there was none). A time another run stored meanwhile stays.
    QCoro::Task<> restoreLastCheckedAtAfterFailedCommit(QDateTime checkedAt,
                                                        std::optional<QDateTime> previous);

    // Why the last mutation of this instance failed (English, for logs), or none when it did
    // not fail.
    std::optional<QString> lastFailure() const;
    // The last mutation of this instance stored nothing because a later check was stored
    // already (a sync that started later has checked): no fault of the cache.
    bool lastFailureWasLaterCheck() const;

    struct Context;

private:
    std::shared_ptr<Context> m_context;
};
