#include "system/services/content_cache_store.h"

#include "core/models/content_manifest.h"
#include "core/services/iso_date_time.h"
#include "core/services/sha256.h"
#include "core/text/text_rules.h"
#include "system/platform/worker_threads.h"
#include "system/services/content_cache_store_parts.h"

#include <QRegularExpression>
#include <QtDebug>

#include <memory>
#include <utility>

namespace ccs = content_cache_store;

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

namespace content_cache_store::detail {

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

namespace {

// True when the entry file at `path` holds a text the verifier takes. An existing entry of
// several megabytes is read, decoded and verified on a worker (the files' immediate read and
// the verifiers share nothing that changes); what it reads is released there too.
QCoro::Task<bool> entryHolds(AppFilesPtr files, QString path, Verifier verifier) {
    std::function<bool()> check = [files, path, verifier]() {
        try {
            const std::optional<QByteArray> existing = files->readUtf8Now(path);
            return existing && verifier(QString::fromUtf8(*existing));
        } catch (...) {
            return false;
        }
    };
    try {
        co_return co_await worker_threads::onWorkerThread(std::move(check));
    } catch (...) {
        co_return false; // no worker could take it: the entry is written again
    }
}

} // namespace

QCoro::Task<QList<EntryWrite>> writeEntryFiles(ContextPtr context, QList<EntryText> entries) {
    const qsizetype count = entries.size();
    QList<EntryWrite> results(count, EntryWrite::failed);
    // A link, folder or special file at an entry's path goes first (a link itself, never what
    // it points to): it would refuse the write, or be read through, for good.
    QList<bool> room(count, false);
    for (qsizetype i = 0; i < count; ++i) {
        room[i] =
            co_await context->files->makeRoomFor(entries.at(i).path, AppFileKind::regularFile);
    }
    // The entries already there are compared side by side.
    std::vector<std::pair<qsizetype, QCoro::Task<bool>>> checks;
    for (qsizetype i = 0; i < count; ++i) {
        if (room.at(i)) {
            checks.emplace_back(
                i, entryHolds(context->files, entries.at(i).path, identicalTo(entries.at(i).text)));
        }
    }
    QList<bool> existed(count, false);
    QList<qsizetype> toWrite;
    for (auto& [i, check] : checks) {
        const bool same = co_await check;
        if (same) {
            results[i] = EntryWrite::unchanged;
        } else {
            toWrite.append(i);
        }
    }
    checks.clear();
    for (const qsizetype i : toWrite) {
        existed[i] = co_await context->files->exists(entries.at(i).path);
    }
    // The writes are started in order and run side by side; each is awaited.
    std::vector<std::pair<qsizetype, QCoro::Task<bool>>> writes;
    for (const qsizetype i : toWrite) {
        writes.emplace_back(
            i, context->files->writeTextAtomically(entries.at(i).path, entries.at(i).text));
    }
    for (auto& [i, write] : writes) {
        const bool written = co_await write;
        if (written) {
            results[i] = existed.at(i) ? EntryWrite::replaced : EntryWrite::created;
        }
    }
    co_return results;
}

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

// The plain files of the chunk folder; empty when it cannot be listed.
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

TextsFreedOnWorker::~TextsFreedOnWorker() {
    worker_threads::releaseOnWorker(std::make_shared<ChunkTexts>(std::exchange(m_texts, {})));
}

} // namespace content_cache_store::detail

using namespace content_cache_store::detail;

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

std::optional<QString> ContentCacheStore::lastFailure() const {
    return m_context->lastFailure;
}

bool ContentCacheStore::lastFailureWasLaterCheck() const {
    return m_context->laterCheckStored;
}
