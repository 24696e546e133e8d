#include "system/services/content_cache_store.h"

#include "core/models/content_manifest.h"
#include "core/text/text_rules.h"
#include "system/services/content_cache_store_parts.h"

#include <QSet>

// The optional (market catalogue) chunk sets: reading, committing and removing them.

namespace ccs = content_cache_store;
using namespace content_cache_store::detail;

namespace content_cache_store::detail {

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

} // namespace content_cache_store::detail

namespace {

QString optionalSetText(const ChunkChecksums& set) {
    QStringList names;
    for (auto it = set.cbegin(); it != set.cend(); ++it) {
        names.append(it.key() + u'.' + it.value());
    }
    return names.join(u',');
}

// The optional chunks found by name, as caches without a pointer hold them: every optional
// key.checksum entry, in files and preferences. A key found in two versions (an update of such
// a cache that was cut short left a mix) damages the set.
QCoro::Task<OptionalChunkSet> scanOptionalChunks(ContextPtr context) {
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
    OptionalChunkSet out;
    for (const QString& name : names) {
        const std::optional<ChunkName> chunk = parseChunkName(name);
        if (chunk && chunk->checksum && content_manifest::isOptionalChunkKey(chunk->key)) {
            const auto found = out.chunks.constFind(chunk->key);
            if (found != out.chunks.cend() && found.value() != *chunk->checksum && !out.damage) {
                out.damage = QStringLiteral("Two versions of the market catalogue chunk \"") +
                             chunk->key + QStringLiteral("\" are stored.");
            }
            out.chunks.insert(chunk->key, *chunk->checksum);
        }
    }
    co_return out;
}

QCoro::Task<OptionalChunkSet> readOptionalSet(ContextPtr context) {
    const std::optional<QStringList> named = optionalSetPointer(*context);
    if (!named) {
        co_return co_await scanOptionalChunks(context);
    }
    QSet<QString> files;
    if (context->files) {
        const QStringList listed = co_await chunkFolderFiles(context);
        files = QSet<QString>(listed.cbegin(), listed.cend());
    }
    // Exactly the entries named, each present; else the set is damaged.
    OptionalChunkSet out;
    const auto damage = [&out](QString why) {
        if (!out.damage) {
            out.damage = std::move(why);
        }
    };
    for (const QString& name : *named) {
        const std::optional<ChunkName> chunk = parseChunkName(name);
        if (!chunk || !chunk->checksum || !content_manifest::isOptionalChunkKey(chunk->key) ||
            out.chunks.contains(chunk->key)) {
            damage(QStringLiteral("The installed market catalogue names no chunk of its own: \"") +
                   name + QStringLiteral("\"."));
            continue;
        }
        const std::optional<QString> mirror =
            context->preferences->getString(ccs::chunkKeyPrefix + name);
        const bool present =
            files.contains(name + jsonSuffix) || (mirror && !text_rules::isBlank(*mirror));
        if (!present) {
            damage(QStringLiteral("Market catalogue chunk \"") + chunk->key +
                   QStringLiteral("\" is missing from the cache."));
            continue;
        }
        out.chunks.insert(chunk->key, *chunk->checksum);
    }
    co_return out;
}

QCoro::Task<ChunkChecksums> readOptionalChecksums(ContextPtr context) {
    const OptionalChunkSet set = co_await readOptionalSet(context);
    co_return set.damage ? ChunkChecksums() : set.chunks;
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
            const OptionalChunkSet found = co_await scanOptionalChunks(context);
            const QString key = ccs::optionalSetKey;
            const QString text = optionalSetText(found.damage ? ChunkChecksums() : found.chunks);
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

} // namespace

QCoro::Task<ChunkChecksums> ContentCacheStore::readOptionalChunkChecksums() const {
    return readOptionalChecksums(m_context);
}

QCoro::Task<OptionalChunkSet> ContentCacheStore::readOptionalChunkSet() const {
    return readOptionalSet(m_context);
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
