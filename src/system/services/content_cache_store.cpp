#include "system/services/content_cache_store.h"

#include "core/models/content_manifest.h"
#include "core/services/iso_date_time.h"
#include "core/services/json_reader.h"
#include "core/services/sha256.h"
#include "core/text/text_rules.h"
#include "system/platform/worker_threads.h"

#include <QRegularExpression>
#include <QSet>
#include <QtDebug>

#include <memory>
#include <utility>

namespace ccs = content_cache_store;

struct ContentCacheStore::Context {
    PreferenceStorePtr preferences;
    AppFilesPtr files;
    ClockPtr clock;
    std::optional<QString> lastFailure;
    bool laterCheckStored = false;
};

using Context = ContentCacheStore::Context;
using ContextPtr = std::shared_ptr<Context>;

namespace content_cache_store {

bool isChunkKey(const QString& text) {
    static const QRegularExpression pattern =
        text_rules::wholeTextPattern(QStringLiteral("[a-z0-9_]+"));
    return text_rules::matchesWhole(pattern, text);
}

bool isChecksum(const QString& text) {
    static const QRegularExpression pattern =
        text_rules::wholeTextPattern(QStringLiteral("[a-f0-9]{64}"));
    return text_rules::matchesWhole(pattern, text);
}

QString snapshotId(const QString& manifestJson) {
    return sha256::hex(manifestJson.toUtf8());
}

QString formatDate(const QDateTime& time) {
    // Always UTC with "Z": a zone-less local time misorders across a daylight-saving change and
    // reads back as UTC.
    static const QString format = QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz");
    return time.toUTC().toString(format) + QStringLiteral("000Z");
}

std::optional<QDateTime> parseDate(const std::optional<QString>& text) {
    if (!text || text_rules::isBlank(*text)) {
        return std::nullopt;
    }
    const std::optional<QDateTime> read = iso_date_time::parse(*text);
    // A date-time without "Z" or an offset: the wall-clock time of this machine, as earlier
    // versions wrote it. (The reader takes such a text as UTC.)
    static const QRegularExpression zoneless =
        text_rules::wholeTextPattern(QStringLiteral("[0-9-]+[T ][0-9:.,]+"));
    if (read && text_rules::matchesWhole(zoneless, *text)) {
        return QDateTime(read->date(), read->time(), Qt::LocalTime);
    }
    return read;
}

std::optional<QDateTime> effectiveLastCheck(std::optional<QDateTime> stored, const QDateTime& now) {
    if (stored && *stored > now.addSecs(futureCheckToleranceSeconds)) {
        return std::nullopt;
    }
    return stored;
}

FifoLock& chunkMutationQueue() {
    static FifoLock queue;
    return queue;
}

} // namespace content_cache_store

namespace {

const QString jsonSuffix = QStringLiteral(".json");
const QString manifestPrefix = QStringLiteral("manifest.");
const QString legacyManifestFile = QStringLiteral("manifest.json");

void requireKey(const QString& key) {
    if (!ccs::isChunkKey(key)) {
        throw ArgumentError(QStringLiteral("chunkKey"), key,
                            QStringLiteral("Must match [a-z0-9_]+"));
    }
}

void requireChecksum(const QString& checksum) {
    if (!ccs::isChecksum(checksum)) {
        throw ArgumentError(QStringLiteral("checksum"), checksum,
                            QStringLiteral("Must be a lowercase SHA-256 value"));
    }
}

QString chunkFile(const QString& key, const QString& checksum) {
    return key + u'.' + checksum + jsonSuffix;
}
QString chunkPreference(const QString& key, const QString& checksum) {
    return ccs::chunkKeyPrefix + key + u'.' + checksum;
}
QString manifestFile(const QString& id) {
    return manifestPrefix + id + jsonSuffix;
}
QString manifestPreference(const QString& id) {
    return ccs::manifestSnapshotKeyPrefix + id;
}
QString inFolder(const QString& name) {
    return ccs::chunkFolder + u'/' + name;
}

// A name of the chunk folder split into key and checksum: "key.json" (no checksum) or
// "key.checksum.json". No value for any other name.
struct ChunkName {
    QString key;
    std::optional<QString> checksum;
};

std::optional<ChunkName> parseChunkName(const QString& base) {
    const qsizetype dot = base.lastIndexOf(u'.');
    if (dot < 0) {
        if (ccs::isChunkKey(base)) {
            return ChunkName{base, std::nullopt};
        }
        return std::nullopt;
    }
    const QString key = base.left(dot);
    const QString checksum = base.mid(dot + 1);
    if (ccs::isChunkKey(key) && ccs::isChecksum(checksum)) {
        return ChunkName{key, checksum};
    }
    return std::nullopt;
}

bool isOptionalFile(const QString& name) {
    if (!name.endsWith(jsonSuffix)) {
        return false;
    }
    const std::optional<ChunkName> chunk = parseChunkName(name.chopped(jsonSuffix.size()));
    return chunk && content_manifest::isOptionalChunkKey(chunk->key);
}

// A file QSaveFile left behind when the process ended during a write of one of the cache's
// entries: the entry's name plus "." and six letters or digits.
bool isLeftoverOfWrite(const QString& name) {
    static const QRegularExpression pattern =
        text_rules::wholeTextPattern(QStringLiteral("(.+\\.json)\\.[A-Za-z0-9]{6}"));
    const QRegularExpressionMatch match = pattern.match(name);
    if (!match.hasMatch()) {
        return false;
    }
    const QString entry = match.captured(1);
    const QString base = entry.chopped(jsonSuffix.size());
    return entry == ccs::bundleFileName || entry == legacyManifestFile ||
           (base.startsWith(manifestPrefix) && ccs::isChecksum(base.mid(manifestPrefix.size()))) ||
           parseChunkName(base).has_value();
}

bool chunkVerifies(const QString& text, const QString& checksum) {
    try {
        const nlohmann::ordered_json chunk = json_reader::parse(text.toUtf8());
        return chunk.is_object() && content_manifest::chunkContentChecksum(chunk) == checksum;
    } catch (...) {
        return false;
    }
}

using Verifier = std::function<bool(const QString&)>;

Verifier chunkVerifier(const QString& checksum) {
    return [checksum](const QString& text) {
        return chunkVerifies(text, checksum);
    };
}

Verifier identicalTo(const QString& expected) {
    return [expected](const QString& text) {
        return text == expected;
    };
}

std::optional<QString> storedPointer(const Context& context) {
    const std::optional<QString> pointer = context.preferences->getString(ccs::manifestPointerKey);
    if (pointer && ccs::isChecksum(*pointer)) {
        return pointer;
    }
    return std::nullopt;
}

bool fail(Context& context, const QString& reason) {
    context.lastFailure = reason;
    qWarning().noquote() << "Content cache:" << reason;
    return false;
}

void beginMutation(Context& context) {
    context.lastFailure.reset();
    context.laterCheckStored = false;
}

bool failForLaterCheck(Context& context) {
    context.laterCheckStored = true;
    return fail(context, QStringLiteral("A later check is stored already."));
}

QString entryFailure(const QString& name) {
    return QStringLiteral("Failed to write content cache entry \"") + name + QStringLiteral("\".");
}

// The stored last check as it holds back commits: one more than a day ahead of the clock comes
// from a clock that was set ahead and holds back nothing.
std::optional<QDateTime> effectiveLastCheck(const Context& context) {
    const std::optional<QDateTime> stored =
        ccs::parseDate(context.preferences->getString(ccs::lastCheckedAtKey));
    if (!context.clock) {
        return stored;
    }
    return ccs::effectiveLastCheck(stored, context.clock->now());
}

bool laterCheckStored(const Context& context, const QDateTime& checkedAt) {
    const std::optional<QDateTime> stored = effectiveLastCheck(context);
    return stored && *stored > checkedAt;
}

// Reads an entry: its file when that holds a non-blank text (that `accept` takes, when
// given), else its preference text on the same terms, else none.
QCoro::Task<std::optional<QString>> readEntry(ContextPtr context, QString fileName,
                                              QString preferenceKey, Verifier accept) {
    const auto usable = [&accept](const std::optional<QString>& text) {
        return text && !text_rules::isBlank(*text) && (!accept || accept(*text));
    };
    if (context->files) {
        const QString path = inFolder(fileName);
        std::optional<QString> text = co_await context->files->readText(path);
        if (usable(text)) {
            co_return text;
        }
    }
    std::optional<QString> text = context->preferences->getString(preferenceKey);
    if (usable(text)) {
        co_return text;
    }
    co_return std::nullopt;
}

// readEntry (without an acceptance test) giving the entry's UTF-8 bytes.
QCoro::Task<std::optional<QByteArray>> readEntryUtf8(ContextPtr context, QString fileName,
                                                     QString preferenceKey) {
    if (context->files) {
        const QString path = inFolder(fileName);
        std::optional<QByteArray> bytes = co_await context->files->readUtf8(path);
        if (bytes && !text_rules::isBlankUtf8(*bytes)) {
            co_return bytes;
        }
    }
    const std::optional<QString> text = context->preferences->getString(preferenceKey);
    if (text && !text_rules::isBlank(*text)) {
        co_return text->toUtf8();
    }
    co_return std::nullopt;
}

// Hands the texts of a commit (the whole content, several megabytes) to a worker to be freed
// when the commit ends, however it ends.
class TextsFreedOnWorker {
public:
    explicit TextsFreedOnWorker(ChunkTexts& texts) : m_texts(texts) {}
    ~TextsFreedOnWorker() {
        worker_threads::releaseOnWorker(std::make_shared<ChunkTexts>(std::exchange(m_texts, {})));
    }
    TextsFreedOnWorker(const TextsFreedOnWorker&) = delete;
    TextsFreedOnWorker& operator=(const TextsFreedOnWorker&) = delete;

private:
    ChunkTexts& m_texts;
};

enum class EntryWrite { unchanged, created, replaced, failed };

// Writes an entry file unless it already holds a text the verifier takes.
QCoro::Task<EntryWrite> writeEntryFile(ContextPtr context, QString path, QString text,
                                       Verifier verifier) {
    // A link, folder or special file at the entry's path goes first (a link itself, never what
    // it points to): it would refuse the write, or be read through, for good.
    const bool room = co_await context->files->makeRoomFor(path, AppFileKind::regularFile);
    if (!room) {
        co_return EntryWrite::failed;
    }
    // An existing entry of several megabytes is read, decoded and verified on a worker (the
    // files' immediate read and the verifiers share nothing that changes); what it reads is
    // released there too.
    std::function<bool()> check = [files = context->files, path, verifier]() {
        try {
            const std::optional<QByteArray> existing = files->readUtf8Now(path);
            return existing && verifier(QString::fromUtf8(*existing));
        } catch (...) {
            return false;
        }
    };
    bool same = false;
    try {
        same = co_await worker_threads::onWorkerThread(std::move(check));
    } catch (...) {
        // No worker could take it: the entry is written again.
    }
    if (same) {
        co_return EntryWrite::unchanged;
    }
    const bool existed = co_await context->files->exists(path);
    const bool written = co_await context->files->writeTextAtomically(path, text);
    if (!written) {
        co_return EntryWrite::failed;
    }
    co_return existed ? EntryWrite::replaced : EntryWrite::created;
}

// The plain files of the chunk folder; empty when it cannot be listed.
// The chunk folder made ready for writing: a link or file in its place is removed first (a
// link itself, never what it points to).
QCoro::Task<bool> prepareChunkFolder(ContextPtr context) {
    const QString folder = ccs::chunkFolder;
    const bool room = co_await context->files->makeRoomFor(folder, AppFileKind::directory);
    if (!room) {
        co_return false;
    }
    co_return co_await context->files->createDirectories(folder);
}

QCoro::Task<QStringList> chunkFolderFiles(ContextPtr context) {
    QStringList names;
    const QString folder = ccs::chunkFolder;
    const std::optional<QList<AppFileEntry>> entries = co_await context->files->list(folder);
    for (const AppFileEntry& entry : entries.value_or(QList<AppFileEntry>())) {
        if (entry.isPlainFile()) {
            names.append(entry.name);
        }
    }
    co_return names;
}

// Removes chunk-folder files, failures ignored.
QCoro::Task<bool> removeFiles(ContextPtr context, QStringList names) {
    bool all = true;
    for (const QString& name : names) {
        const QString path = inFolder(name);
        const bool removed = co_await context->files->remove(path);
        all = removed && all;
    }
    co_return all;
}

void removeWhenPresent(const Context& context, QMap<QString, std::optional<QString>>& changes,
                       const QString& key) {
    if (context.preferences->containsKey(key)) {
        changes.insert(key, std::nullopt);
    }
}

void putDates(QMap<QString, std::optional<QString>>& changes, const QString& contentVersion,
              const QDateTime& checkedAt, const std::optional<QDateTime>& generatedAt) {
    changes.insert(ccs::contentVersionKey, contentVersion);
    changes.insert(ccs::lastCheckedAtKey, ccs::formatDate(checkedAt));
    changes.insert(ccs::lastUpdatedAtKey,
                   generatedAt ? std::optional<QString>(ccs::formatDate(*generatedAt))
                               : std::nullopt);
}

// --- Chunk set ---

void validateChunkSet(const ChunkChecksums& checksums, const ChunkTexts& texts) {
    for (auto it = texts.cbegin(); it != texts.cend(); ++it) {
        requireKey(it.key());
    }
    if (checksums.keys() != texts.keys()) {
        throw ArgumentError(
            QStringLiteral("chunkJsonByKey"), texts.keys().join(u','),
            QStringLiteral("Chunk JSON and checksum maps must contain the same keys."));
    }
    for (auto it = checksums.cbegin(); it != checksums.cend(); ++it) {
        requireKey(it.key());
        requireChecksum(*it);
    }
}

// Removes the files of the chunk folder that the new snapshot superseded: other versions of
// its chunks and chunks it does not hold, older snapshots, the legacy chunks and manifest, and
// what writes ended by the process's death left behind. Optional chunks and names of no cache
// form stay.
QCoro::Task<> pruneFolder(ContextPtr context, ChunkChecksums kept, QString pointer) {
    QStringList doomed;
    const QString folder = ccs::chunkFolder;
    const std::optional<QList<AppFileEntry>> entries = co_await context->files->list(folder);
    for (const AppFileEntry& entry : entries.value_or(QList<AppFileEntry>())) {
        const QString& name = entry.name;
        if (isLeftoverOfWrite(name)) {
            doomed.append(name);
            continue;
        }
        if (!name.endsWith(jsonSuffix)) {
            continue;
        }
        const QString base = name.chopped(jsonSuffix.size());
        if (name == legacyManifestFile) {
            doomed.append(name);
            continue;
        }
        if (const std::optional<ChunkName> chunk = parseChunkName(base)) {
            if (content_manifest::isOptionalChunkKey(chunk->key)) {
                continue; // the optional set has its own pointer
            }
            // A link, folder or special file under an entry's name is never an entry: it goes
            // (a link itself, never what it points to).
            const bool keep = entry.isPlainFile() &&
                              (name == manifestFile(pointer) ||
                               (chunk->checksum && kept.value(chunk->key) == *chunk->checksum));
            if (!keep) {
                doomed.append(name); // also older manifest.id.json: "manifest" is a key form
            }
        }
    }
    co_await removeFiles(context, doomed);

    // The legacy single bundle, and a write of it the process did not finish.
    const QString bundle = ccs::bundleFileName;
    co_await context->files->remove(bundle);
    const QString root = QStringLiteral(".");
    const std::optional<QList<AppFileEntry>> rootEntries = co_await context->files->list(root);
    for (const AppFileEntry& entry : rootEntries.value_or(QList<AppFileEntry>())) {
        if (entry.isPlainFile() && isLeftoverOfWrite(entry.name) &&
            entry.name.startsWith(ccs::bundleFileName)) {
            const QString leftover = entry.name;
            co_await context->files->remove(leftover);
        }
    }
}

QCoro::Task<bool> commitChunkSetUnlocked(ContextPtr context, QDateTime checkedAt,
                                         ChunkChecksums checksums, ChunkTexts texts,
                                         QString contentVersion, QString manifestJson,
                                         std::optional<QDateTime> generatedAt) {
    const TextsFreedOnWorker freed(texts);
    beginMutation(*context);
    validateChunkSet(checksums, texts);
    if (laterCheckStored(*context, checkedAt)) {
        co_return failForLaterCheck(*context);
    }
    const QString id = ccs::snapshotId(manifestJson);
    QMap<QString, std::optional<QString>> changes;

    if (context->files) {
        const QString chunkFolder = ccs::chunkFolder;
        const bool made = co_await prepareChunkFolder(context);
        if (!made) {
            co_return fail(*context, entryFailure(chunkFolder));
        }
        for (auto it = texts.cbegin(); it != texts.cend(); ++it) {
            const QString checksum = checksums.value(it.key());
            const QString path = inFolder(chunkFile(it.key(), checksum));
            const QString text = *it;
            const Verifier verifier = chunkVerifier(checksum);
            const EntryWrite written = co_await writeEntryFile(context, path, text, verifier);
            if (written == EntryWrite::failed) {
                co_return fail(*context, entryFailure(path));
            }
        }
        const QString manifestPath = inFolder(manifestFile(id));
        const Verifier sameManifest = identicalTo(manifestJson);
        const EntryWrite manifestWritten =
            co_await writeEntryFile(context, manifestPath, manifestJson, sameManifest);
        if (manifestWritten == EntryWrite::failed) {
            co_return fail(*context, entryFailure(manifestPath));
        }
    } else {
        for (auto it = texts.cbegin(); it != texts.cend(); ++it) {
            const QString key = chunkPreference(it.key(), checksums.value(it.key()));
            const std::optional<QString> stored = context->preferences->getString(key);
            if (!stored || !chunkVerifies(*stored, checksums.value(it.key()))) {
                changes.insert(key, *it);
            }
        }
        if (context->preferences->getString(manifestPreference(id)) != manifestJson) {
            changes.insert(manifestPreference(id), manifestJson);
        }
    }

    // The switch: pointer, version and dates in one write, which also drops the preference
    // entries the new snapshot supersedes (with a folder, every preference entry is a mirror of
    // a file and goes).
    changes.insert(ccs::manifestPointerKey, id);
    putDates(changes, contentVersion, checkedAt, generatedAt);
    for (const QString& key : context->preferences->keys()) {
        if (key.startsWith(ccs::chunkKeyPrefix)) {
            const QString rest = key.mid(ccs::chunkKeyPrefix.size());
            const std::optional<ChunkName> chunk = parseChunkName(rest);
            const bool kept = !context->files && chunk && chunk->checksum &&
                              checksums.value(chunk->key) == *chunk->checksum;
            if (!rest.startsWith(content_manifest::optionalChunkPrefix) && !kept) {
                changes.insert(key, std::nullopt);
            }
        } else if (key.startsWith(ccs::manifestSnapshotKeyPrefix) &&
                   (context->files || key != manifestPreference(id))) {
            changes.insert(key, std::nullopt);
        }
    }
    removeWhenPresent(*context, changes, ccs::legacyManifestKey);
    removeWhenPresent(*context, changes, ccs::bundleKey);
    const bool switched = co_await context->preferences->writeStrings(changes);
    if (!switched) {
        co_return fail(*context, QStringLiteral("Failed to switch the content manifest pointer."));
    }

    if (context->files) {
        co_await pruneFolder(context, checksums, id);
    }
    co_return true;
}

// --- Optional chunks ---

// The names ("key.checksum") of the optional set the pointer names; none without a pointer
// (a cache of the versions before it).
std::optional<QStringList> optionalSetPointer(const Context& context) {
    if (!context.preferences->containsKey(ccs::optionalSetKey)) {
        return std::nullopt;
    }
    const QString text = context.preferences->getString(ccs::optionalSetKey).value_or(QString());
    if (text.isEmpty()) {
        return QStringList();
    }
    return text.split(u',');
}

QString optionalSetText(const ChunkChecksums& set) {
    QStringList names;
    for (auto it = set.cbegin(); it != set.cend(); ++it) {
        names.append(it.key() + u'.' + it.value());
    }
    return names.join(u',');
}

// The optional chunks found by name, as caches without a pointer hold them: every optional
// key.checksum entry, in files and preferences. Empty when a key is found in two versions: an
// update of such a cache that was cut short left a mix.
QCoro::Task<ChunkChecksums> scanOptionalChunks(ContextPtr context) {
    QStringList names;
    if (context->files) {
        const QStringList files = co_await chunkFolderFiles(context);
        for (const QString& name : files) {
            if (name.endsWith(jsonSuffix)) {
                names.append(name.chopped(jsonSuffix.size()));
            }
        }
    }
    for (const QString& key : context->preferences->keys()) {
        if (key.startsWith(ccs::chunkKeyPrefix)) {
            names.append(key.mid(ccs::chunkKeyPrefix.size()));
        }
    }
    ChunkChecksums out;
    for (const QString& name : names) {
        const std::optional<ChunkName> chunk = parseChunkName(name);
        if (chunk && chunk->checksum && content_manifest::isOptionalChunkKey(chunk->key)) {
            const auto found = out.constFind(chunk->key);
            if (found != out.cend() && found.value() != *chunk->checksum) {
                co_return ChunkChecksums();
            }
            out.insert(chunk->key, *chunk->checksum);
        }
    }
    co_return out;
}

QCoro::Task<ChunkChecksums> readOptionalChecksums(ContextPtr context) {
    const std::optional<QStringList> named = optionalSetPointer(*context);
    if (!named) {
        co_return co_await scanOptionalChunks(context);
    }
    QSet<QString> files;
    if (context->files) {
        const QStringList listed = co_await chunkFolderFiles(context);
        files = QSet<QString>(listed.cbegin(), listed.cend());
    }
    // Exactly the entries named, each present; else the set counts as not installed.
    ChunkChecksums out;
    for (const QString& name : *named) {
        const std::optional<ChunkName> chunk = parseChunkName(name);
        if (!chunk || !chunk->checksum || !content_manifest::isOptionalChunkKey(chunk->key) ||
            out.contains(chunk->key)) {
            co_return ChunkChecksums();
        }
        const std::optional<QString> mirror =
            context->preferences->getString(ccs::chunkKeyPrefix + name);
        const bool present =
            files.contains(name + jsonSuffix) || (mirror && !text_rules::isBlank(*mirror));
        if (!present) {
            co_return ChunkChecksums();
        }
        out.insert(chunk->key, *chunk->checksum);
    }
    co_return out;
}

// Optional chunk-folder entries whose names ("key.checksum") are not in `keep`: plain files,
// and links and special files under such names.
QCoro::Task<QStringList> optionalFilesOutside(ContextPtr context, QStringList keep) {
    QStringList out;
    const QString folder = ccs::chunkFolder;
    const std::optional<QList<AppFileEntry>> entries = co_await context->files->list(folder);
    for (const AppFileEntry& entry : entries.value_or(QList<AppFileEntry>())) {
        if (!entry.isDirectory && isOptionalFile(entry.name) &&
            !keep.contains(entry.name.chopped(jsonSuffix.size()))) {
            out.append(entry.name);
        }
    }
    co_return out;
}

QCoro::Task<bool> commitOptionalUnlocked(ContextPtr context, ChunkChecksums checksums,
                                         ChunkTexts texts) {
    const TextsFreedOnWorker freed(texts);
    beginMutation(*context);
    for (auto it = texts.cbegin(); it != texts.cend(); ++it) {
        requireKey(it.key());
        if (!content_manifest::isOptionalChunkKey(it.key())) {
            throw ArgumentError(QStringLiteral("chunkJsonByKey"), it.key(),
                                QStringLiteral("Not an opt-in chunk key"));
        }
    }
    ChunkChecksums set;
    QStringList keep; // key.checksum of every chunk of this commit
    for (auto it = texts.cbegin(); it != texts.cend(); ++it) {
        const QString checksum = checksums.value(it.key());
        if (!ccs::isChecksum(checksum)) {
            co_return fail(*context, QStringLiteral("Optional chunk \"") + it.key() +
                                         QStringLiteral("\" has no valid checksum."));
        }
        set.insert(it.key(), checksum);
        keep.append(it.key() + u'.' + checksum);
    }

    QMap<QString, std::optional<QString>> changes;
    QStringList created;
    if (context->files) {
        // A cache without a pointer gets one for what it holds before any file changes, so
        // that an update cut short leaves that set current rather than a mix.
        if (!optionalSetPointer(*context)) {
            const ChunkChecksums found = co_await scanOptionalChunks(context);
            const QString key = ccs::optionalSetKey;
            const QString text = optionalSetText(found);
            const bool pointed = co_await context->preferences->setString(key, text);
            if (!pointed) {
                co_return fail(*context, QStringLiteral("Failed to store the optional chunks."));
            }
        }
        bool ok = co_await prepareChunkFolder(context);
        QString failedName = ccs::chunkFolder;
        for (auto it = texts.cbegin(); ok && it != texts.cend(); ++it) {
            const QString checksum = checksums.value(it.key());
            const QString name = chunkFile(it.key(), checksum);
            const QString path = inFolder(name);
            const QString text = *it;
            const Verifier verifier = chunkVerifier(checksum);
            const EntryWrite written = co_await writeEntryFile(context, path, text, verifier);
            if (written == EntryWrite::failed) {
                ok = false;
                failedName = path;
            } else if (written == EntryWrite::created) {
                created.append(name);
            }
        }
        if (!ok) {
            co_await removeFiles(context, created);
            co_return fail(*context, entryFailure(failedName));
        }
    } else {
        for (auto it = texts.cbegin(); it != texts.cend(); ++it) {
            const QString checksum = checksums.value(it.key());
            const QString key = chunkPreference(it.key(), checksum);
            const std::optional<QString> stored = context->preferences->getString(key);
            if (!stored || !chunkVerifies(*stored, checksum)) {
                changes.insert(key, *it);
            }
        }
    }
    // The switch: the pointer names the new set, and other versions go with the same write
    // (with a folder, every optional preference entry is a mirror or an older version).
    changes.insert(ccs::optionalSetKey, optionalSetText(set));
    for (const QString& key : context->preferences->keys()) {
        if (!key.startsWith(ccs::chunkKeyPrefix)) {
            continue;
        }
        const QString rest = key.mid(ccs::chunkKeyPrefix.size());
        if (rest.startsWith(content_manifest::optionalChunkPrefix) &&
            (context->files || !keep.contains(rest))) {
            changes.insert(key, std::nullopt);
        }
    }
    const bool stored = co_await context->preferences->writeStrings(changes);
    if (!stored) {
        if (context->files) {
            co_await removeFiles(context, created);
        }
        co_return fail(*context, QStringLiteral("Failed to store the optional chunks."));
    }
    if (context->files) {
        const QStringList superseded = co_await optionalFilesOutside(context, keep);
        co_await removeFiles(context, superseded);
    }
    co_return true;
}

QCoro::Task<bool> clearOptionalUnlocked(ContextPtr context) {
    beginMutation(*context);
    // First the pointer names no set (with the mirrors gone in the same write): from then on
    // nothing counts as installed, whatever the removal of the files below achieves.
    QMap<QString, std::optional<QString>> changes;
    for (const QString& key : context->preferences->keys()) {
        if (key.startsWith(ccs::chunkKeyPrefix + content_manifest::optionalChunkPrefix)) {
            changes.insert(key, std::nullopt);
        }
    }
    if (context->files) {
        changes.insert(ccs::optionalSetKey, QString());
    } else {
        removeWhenPresent(*context, changes, ccs::optionalSetKey);
    }
    bool ok = co_await context->preferences->writeStrings(changes);
    if (context->files) {
        QStringList optional;
        const QStringList names = co_await chunkFolderFiles(context);
        for (const QString& name : names) {
            if (isOptionalFile(name)) {
                optional.append(name);
            }
        }
        const bool removed = co_await removeFiles(context, optional);
        ok = removed && ok;
        if (ok) {
            // Nothing is left to name: the cache holds no trace of the catalogue.
            const QString key = ccs::optionalSetKey;
            co_await context->preferences->remove(key);
        }
    }
    if (!ok) {
        fail(*context, QStringLiteral("Some optional chunks could not be removed."));
    }
    co_return ok;
}

// --- Legacy bundle and dates ---

QCoro::Task<bool> writeBundleUnlocked(ContextPtr context, QString bundleJson, QDateTime checkedAt,
                                      QString contentVersion,
                                      std::optional<QDateTime> generatedAt) {
    beginMutation(*context);
    if (laterCheckStored(*context, checkedAt)) {
        co_return failForLaterCheck(*context);
    }
    QMap<QString, std::optional<QString>> changes;
    putDates(changes, contentVersion, checkedAt, generatedAt);
    if (context->files) {
        const QString root = QStringLiteral(".");
        const QString bundle = ccs::bundleFileName;
        bool made = co_await context->files->createDirectories(root);
        if (made) {
            made = co_await context->files->makeRoomFor(bundle, AppFileKind::regularFile);
        }
        bool written = false;
        if (made) {
            written = co_await context->files->writeTextAtomically(bundle, bundleJson);
        }
        if (!written) {
            co_return fail(*context, entryFailure(bundle));
        }
        removeWhenPresent(*context, changes, ccs::bundleKey);
        co_await context->preferences->writeStrings(changes); // best-effort
        co_return true;
    }
    changes.insert(ccs::bundleKey, bundleJson);
    const bool stored = co_await context->preferences->writeStrings(changes);
    if (!stored) {
        co_return fail(*context, entryFailure(ccs::bundleKey));
    }
    co_return true;
}

QCoro::Task<> writeLastCheckedAtUnlocked(ContextPtr context, QDateTime time) {
    const std::optional<QDateTime> stored = effectiveLastCheck(*context);
    if (stored && *stored > time) {
        co_return;
    }
    const QString key = ccs::lastCheckedAtKey;
    const QString text = ccs::formatDate(time);
    co_await context->preferences->setString(key, text);
}

QCoro::Task<> restoreLastCheckedAtUnlocked(ContextPtr context, QDateTime checkedAt,
                                           std::optional<QDateTime> previous) {
    const std::optional<QDateTime> stored =
        ccs::parseDate(context->preferences->getString(ccs::lastCheckedAtKey));
    if (stored != checkedAt) {
        co_return;
    }
    const QString key = ccs::lastCheckedAtKey;
    if (previous) {
        const QString text = ccs::formatDate(*previous);
        co_await context->preferences->setString(key, text);
    } else {
        co_await context->preferences->remove(key);
    }
}

// --- Reads ---

QCoro::Task<std::optional<QString>> readChunk(ContextPtr context, QString key,
                                              std::optional<QString> checksum) {
    requireKey(key);
    if (checksum) {
        requireChecksum(*checksum);
        const QString file = chunkFile(key, *checksum);
        const QString preference = chunkPreference(key, *checksum);
        std::optional<QString> text = co_await readEntry(context, file, preference, nullptr);
        if (text || storedPointer(*context)) {
            co_return text;
        }
    }
    const QString file = key + jsonSuffix;
    const QString preference = ccs::chunkKeyPrefix + key;
    std::optional<QString> text = co_await readEntry(context, file, preference, nullptr);
    co_return text;
}

QCoro::Task<std::optional<QByteArray>> readChunkEntryUtf8(ContextPtr context, QString key,
                                                          std::optional<QString> checksum) {
    requireKey(key);
    if (checksum) {
        requireChecksum(*checksum);
        const QString file = chunkFile(key, *checksum);
        const QString preference = chunkPreference(key, *checksum);
        std::optional<QByteArray> bytes = co_await readEntryUtf8(context, file, preference);
        if (bytes || storedPointer(*context)) {
            co_return bytes;
        }
    }
    const QString file = key + jsonSuffix;
    const QString preference = ccs::chunkKeyPrefix + key;
    std::optional<QByteArray> bytes = co_await readEntryUtf8(context, file, preference);
    co_return bytes;
}

QCoro::Task<std::optional<QString>> readManifest(ContextPtr context) {
    const std::optional<QString> pointer = storedPointer(*context);
    QString file = legacyManifestFile;
    QString preference = ccs::legacyManifestKey;
    Verifier accept;
    if (pointer) {
        const QString id = *pointer;
        file = manifestFile(id);
        preference = manifestPreference(id);
        // Only the text the id names is that snapshot's manifest.
        accept = [id](const QString& text) {
            return ccs::snapshotId(text) == id;
        };
    }
    std::optional<QString> text = co_await readEntry(context, file, preference, accept);
    co_return text;
}

QCoro::Task<std::optional<QString>> readBundle(ContextPtr context) {
    if (context->files) {
        const QString bundle = ccs::bundleFileName;
        std::optional<QString> text = co_await context->files->readText(bundle);
        if (text && !text_rules::isBlank(*text)) {
            co_return text;
        }
    }
    std::optional<QString> text = context->preferences->getString(ccs::bundleKey);
    if (text && !text_rules::isBlank(*text)) {
        co_return text;
    }
    co_return std::nullopt;
}

QCoro::Task<bool> hasCached(ContextPtr context) {
    const std::optional<QString> manifest = co_await readManifest(context);
    if (manifest) {
        co_return true;
    }
    if (context->files) {
        const QString bundle = ccs::bundleFileName;
        const bool exists = co_await context->files->exists(bundle);
        if (exists) {
            co_return true;
        }
    }
    const std::optional<QString> bundle = context->preferences->getString(ccs::bundleKey);
    co_return bundle && !bundle->isEmpty();
}

} // namespace

ContentCacheStore::ContentCacheStore(PreferenceStorePtr preferences, AppFilesPtr files,
                                     ClockPtr clock)
    : m_context(std::make_shared<Context>(
          Context{std::move(preferences), std::move(files), std::move(clock), std::nullopt})) {}

ContentCacheStore ContentCacheStore::forApplication(PreferenceStorePtr preferences,
                                                    ClockPtr clock) {
    const std::optional<QString> folder = defaultAppDataDirectory();
    return ContentCacheStore(std::move(preferences), folder ? makeLocalAppFiles(*folder) : nullptr,
                             clock ? std::move(clock) : std::make_shared<SystemClock>());
}

QCoro::Task<std::optional<QString>>
ContentCacheStore::readChunkJson(QString key, std::optional<QString> checksum) const {
    return readChunk(m_context, std::move(key), std::move(checksum));
}

QCoro::Task<std::optional<QByteArray>>
ContentCacheStore::readChunkUtf8(QString key, std::optional<QString> checksum) const {
    return readChunkEntryUtf8(m_context, std::move(key), std::move(checksum));
}

std::optional<QByteArray> CacheEntryReader::read() const {
    for (const Source& source : m_sources) {
        if (m_files && !source.path.isEmpty()) {
            std::optional<QByteArray> bytes = m_files->readUtf8Now(source.path);
            if (bytes && !text_rules::isBlankUtf8(*bytes)) {
                return bytes;
            }
        }
        if (source.mirror && !text_rules::isBlank(*source.mirror)) {
            return source.mirror->toUtf8();
        }
    }
    return std::nullopt;
}

CacheEntryReader ContentCacheStore::chunkReader(const QString& key,
                                                std::optional<QString> checksum) const {
    requireKey(key);
    CacheEntryReader reader;
    reader.m_files = m_context->files;
    const auto add = [this, &reader](const QString& file, const QString& preference) {
        reader.m_sources.append(
            CacheEntryReader::Source{m_context->files ? inFolder(file) : QString(),
                                     m_context->preferences->getString(preference)});
    };
    if (checksum) {
        requireChecksum(*checksum);
        add(chunkFile(key, *checksum), chunkPreference(key, *checksum));
        if (storedPointer(*m_context)) {
            return reader;
        }
    }
    add(key + jsonSuffix, ccs::chunkKeyPrefix + key);
    return reader;
}

CacheEntryReader ContentCacheStore::bundleReader() const {
    CacheEntryReader reader;
    reader.m_files = m_context->files;
    reader.m_sources.append(
        CacheEntryReader::Source{m_context->files ? ccs::bundleFileName : QString(),
                                 m_context->preferences->getString(ccs::bundleKey)});
    return reader;
}

QCoro::Task<std::optional<QString>> ContentCacheStore::readManifestJson() const {
    return readManifest(m_context);
}

QCoro::Task<std::optional<QString>> ContentCacheStore::readBundleJson() const {
    return readBundle(m_context);
}

std::optional<QString> ContentCacheStore::readContentVersion() const {
    std::optional<QString> version = m_context->preferences->getString(ccs::contentVersionKey);
    if (!version || text_rules::isBlank(*version)) {
        return std::nullopt;
    }
    return version;
}

std::optional<QDateTime> ContentCacheStore::readLastCheckedAt() const {
    return ccs::parseDate(m_context->preferences->getString(ccs::lastCheckedAtKey));
}

std::optional<QDateTime> ContentCacheStore::readLastUpdatedAt() const {
    return ccs::parseDate(m_context->preferences->getString(ccs::lastUpdatedAtKey));
}

ContentSyncStatus
ContentCacheStore::readStatus(bool hasCache, std::optional<QString> lastError,
                              std::optional<ContentSyncErrorCode> errorCode) const {
    const std::optional<QDateTime> lastChecked = readLastCheckedAt();
    std::optional<QDateTime> next;
    if (lastChecked) {
        next = lastChecked->addSecs(ccs::checkIntervalSeconds);
    }
    // The version and date of the content in use: without cached content in use (nothing
    // stored, or a cache that could not be read) the stored ones describe nothing on screen.
    const std::optional<QDateTime> updated = hasCache ? readLastUpdatedAt() : std::nullopt;
    const std::optional<QString> version = hasCache ? readContentVersion() : std::nullopt;
    return ContentSyncStatus(hasCache, lastChecked, updated, version, std::move(lastError),
                             errorCode, next, false);
}

QCoro::Task<bool> ContentCacheStore::hasCachedContent() const {
    return hasCached(m_context);
}

bool ContentCacheStore::hasChunkSnapshot() const {
    return storedPointer(*m_context).has_value();
}

QCoro::Task<ChunkChecksums> ContentCacheStore::readOptionalChunkChecksums() const {
    return readOptionalChecksums(m_context);
}

QCoro::Task<bool> ContentCacheStore::commitChunkSet(QDateTime checkedAt, ChunkChecksums checksums,
                                                    ChunkTexts chunkJsonByKey,
                                                    QString contentVersion, QString manifestJson,
                                                    std::optional<QDateTime> generatedAt) {
    ContextPtr context = m_context;
    return ccs::withChunkMutationLock<bool>([context, checkedAt, checksums,
                                             chunkJsonByKey = std::move(chunkJsonByKey),
                                             contentVersion, manifestJson, generatedAt]() mutable {
        return commitChunkSetUnlocked(context, checkedAt, checksums, std::move(chunkJsonByKey),
                                      contentVersion, manifestJson, generatedAt);
    });
}

QCoro::Task<bool> ContentCacheStore::commitOptionalChunks(ChunkChecksums checksums,
                                                          ChunkTexts chunkJsonByKey) {
    ContextPtr context = m_context;
    return ccs::withChunkMutationLock<bool>(
        [context, checksums, chunkJsonByKey = std::move(chunkJsonByKey)]() mutable {
            return commitOptionalUnlocked(context, checksums, std::move(chunkJsonByKey));
        });
}

QCoro::Task<bool> ContentCacheStore::clearOptionalChunks() {
    ContextPtr context = m_context;
    return ccs::withChunkMutationLock<bool>([context] { return clearOptionalUnlocked(context); });
}

QCoro::Task<bool> ContentCacheStore::writeBundle(QString bundleJson, QDateTime checkedAt,
                                                 QString contentVersion,
                                                 std::optional<QDateTime> generatedAt) {
    ContextPtr context = m_context;
    return ccs::withChunkMutationLock<bool>(
        [context, bundleJson, checkedAt, contentVersion, generatedAt] {
            return writeBundleUnlocked(context, bundleJson, checkedAt, contentVersion, generatedAt);
        });
}

QCoro::Task<> ContentCacheStore::writeLastCheckedAt(QDateTime time) {
    ContextPtr context = m_context;
    return ccs::withChunkMutationLock<void>(
        [context, time] { return writeLastCheckedAtUnlocked(context, time); });
}

QCoro::Task<>
ContentCacheStore::restoreLastCheckedAtAfterFailedCommit(QDateTime checkedAt,
                                                         std::optional<QDateTime> previous) {
    ContextPtr context = m_context;
    return ccs::withChunkMutationLock<void>([context, checkedAt, previous] {
        return restoreLastCheckedAtUnlocked(context, checkedAt, previous);
    });
}

std::optional<QString> ContentCacheStore::lastFailure() const {
    return m_context->lastFailure;
}

bool ContentCacheStore::lastFailureWasLaterCheck() const {
    return m_context->laterCheckStored;
}
