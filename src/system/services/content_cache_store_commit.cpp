/*
 * Switches the cache to a new content snapshot, stores the single bundle, and writes or takes back
 * the date of the last check. The four public methods copy the shared context and run a matching
 * "Unlocked" coroutine under the chunk mutation lock, which those coroutines count on. A commit
 * writes chunks first, then the manifest, then the pointer in the preferences, and prunes last, so
 * the old pointer keeps its files until the new one is stored. Without a folder, the same texts
 * live in preference entries and change together with the pointer.
 */
#include "system/services/content_cache_store.h"

#include "core/models/content_manifest.h"
#include "core/text/text_rules.h"
#include "system/services/content_cache_store_parts.h"

// The switch to a new snapshot, the legacy single bundle and the dates of the checks.

namespace ccs = content_cache_store;
using namespace content_cache_store::detail;

namespace {

// Throws ArgumentError instead of returning a failure, so a malformed call ends before anything is
// stored. Both maps must have equal key lists: a text without a checksum could not be named, and a
// checksum without a text would promise a chunk that is never written.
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

QCoro::Task<bool> commitChunkSetUnlocked(ContextPtr context, QDateTime checkedAt,
                                         ChunkChecksums checksums, ChunkTexts texts,
                                         QString contentVersion, QString manifestJson,
                                         std::optional<QDateTime> generatedAt) {
    const TextsFreedOnWorker freed(texts);
    beginMutation(*context);
    validateChunkSet(checksums, texts);
    // Tested under the lock, before any write, so an older check that finishes late cannot replace
    // the result of a newer one.
    if (laterCheckStored(*context, checkedAt)) {
        co_return failForLaterCheck(*context);
    }
    const QString id = ccs::snapshotId(manifestJson);
    // A value stores the entry, std::nullopt removes it. Everything gathered here goes out in the
    // one writeStrings call below.
    QMap<QString, std::optional<QString>> changes;

    if (context->files) {
        const QString chunkFolder = ccs::chunkFolder;
        const bool made = co_await prepareChunkFolder(context);
        if (!made) {
            co_return fail(*context, entryFailure(chunkFolder));
        }
        // The chunk files side by side, then the manifest that names them; a failure is told
        // for the first failed file in key order.
        QList<EntryText> chunkEntries;
        for (auto it = texts.cbegin(); it != texts.cend(); ++it) {
            const QString checksum = checksums.value(it.key());
            chunkEntries.append(EntryText{inFolder(chunkFile(it.key(), checksum)), *it});
        }
        const QList<EntryWrite> written = co_await writeEntryFiles(context, chunkEntries);
        // Results are matched to chunkEntries by index, so the list must stay in the order it was
        // built until this loop ends.
        for (qsizetype i = 0; i < written.size(); ++i) {
            if (written.at(i) == EntryWrite::failed) {
                co_return fail(*context, entryFailure(chunkEntries.at(i).path));
            }
        }
        // The paths are no longer needed once no chunk has failed; clearing drops the list's
        // shares of the texts before the manifest write suspends.
        chunkEntries.clear();
        const QString manifestPath = inFolder(manifestFile(id));
        QList<EntryText> manifestEntry; // made beside the co_await (see signal_wait.h)
        manifestEntry.append(EntryText{manifestPath, manifestJson});
        const QList<EntryWrite> manifestWritten = co_await writeEntryFiles(context, manifestEntry);
        // An empty result list counts as a failed write through the default value.
        if (manifestWritten.value(0, EntryWrite::failed) == EntryWrite::failed) {
            co_return fail(*context, entryFailure(manifestPath));
        }
    } else {
        for (auto it = texts.cbegin(); it != texts.cend(); ++it) {
            // Without a folder nothing is written yet. Only texts that differ from the stored
            // entry are queued, and a missing entry compares unequal to any text, so it is queued
            // too.
            const QString key = chunkPreference(it.key(), checksums.value(it.key()));
            const std::optional<QString> stored = context->preferences->getString(key);
            if (stored != *it) {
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
    // Optional chunks share the chunk prefix but belong to their own set pointer, so they are
    // passed over. Without a folder, an entry stays only if the new set has its key with the same
    // checksum: when the new set maps k1 to c2, "k1.c1" is removed and "k1.c2" stays.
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
    // On failure the method leaves without pruning, so the files named by the earlier pointer are
    // still there; the newly written ones stay beside them.
    const bool switched = co_await context->preferences->writeStrings(changes);
    if (!switched) {
        co_return fail(*context, QStringLiteral("Failed to switch the content manifest pointer."));
    }

    if (context->files) {
        // Must follow the switch: pruning for the new checksums and id any earlier could delete
        // files that the stored pointer still names. The outcome does not change the result, since
        // the new snapshot is already current.
        co_await pruneFolder(context, checksums, id);
    }
    co_return true;
}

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
        // Each step runs only if the one before it succeeded, and a failure of any of the three is
        // reported for the bundle file.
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
        // The bundle is already in its file, so the method returns true whatever this write gives.
        co_await context->preferences->writeStrings(changes); // best-effort
        co_return true;
    }
    // Without a folder the bundle and its dates go in one write, so here a failed write fails the
    // whole call.
    changes.insert(ccs::bundleKey, bundleJson);
    const bool stored = co_await context->preferences->writeStrings(changes);
    if (!stored) {
        co_return fail(*context, entryFailure(ccs::bundleKey));
    }
    co_return true;
}

QCoro::Task<> writeLastCheckedAtUnlocked(ContextPtr context, QDateTime time) {
    // Keeps the date from moving backwards: with 10:00 in effect, a call with 09:00 changes
    // nothing, while an equal or later time is written.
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
    // Undoes only the date of the failed attempt. If the attempt stored 10:00 and 10:00 is still
    // there, the previous date returns; if another check has stored 10:05, or no date is stored,
    // nothing is touched. It reads the preference itself, not the effective date used above.
    const std::optional<QDateTime> stored =
        ccs::parseDate(context->preferences->getString(ccs::lastCheckedAtKey));
    if (stored != checkedAt) {
        co_return;
    }
    const QString key = ccs::lastCheckedAtKey;
    // No previous date means there was none before the attempt, so the entry is removed rather
    // than given a substitute.
    if (previous) {
        const QString text = ccs::formatDate(*previous);
        co_await context->preferences->setString(key, text);
    } else {
        co_await context->preferences->remove(key);
    }
}

} // namespace

QCoro::Task<bool> ContentCacheStore::commitChunkSet(QDateTime checkedAt, ChunkChecksums checksums,
                                                    ChunkTexts chunkJsonByKey,
                                                    QString contentVersion, QString manifestJson,
                                                    std::optional<QDateTime> generatedAt) {
    // The lambda captures this copy and not `this`, so work that waits for the lock does not reach
    // back into the store object.
    ContextPtr context = m_context;
    return ccs::withChunkMutationLock<bool>([context, checkedAt, checksums,
                                             chunkJsonByKey = std::move(chunkJsonByKey),
                                             contentVersion, manifestJson, generatedAt]() mutable {
        // The lambda is no coroutine itself; it hands its captures by value to one, whose frame
        // then owns them. Moving the texts out avoids a copy but means the lambda can serve one
        // run only.
        return commitChunkSetUnlocked(context, checkedAt, checksums, std::move(chunkJsonByKey),
                                      contentVersion, manifestJson, generatedAt);
    });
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
    // Both dates are captured by value, and the comparison with the stored date happens only once
    // the lock is held, so it sees what earlier holders wrote.
    return ccs::withChunkMutationLock<void>([context, checkedAt, previous] {
        return restoreLastCheckedAtUnlocked(context, checkedAt, previous);
    });
}
