#include "system/services/content_cache_store.h"

#include "core/models/content_manifest.h"
#include "system/services/content_cache_store_parts.h"

#include <QtDebug>

// The removal of superseded entries after a switch and of what cut-short changes left behind.

namespace ccs = content_cache_store;
using namespace content_cache_store::detail;

namespace {

// The entries of the chunk folder that are superseded: beside the snapshot `pointer` made of
// `kept`, other versions of its chunks and chunks it does not hold, older snapshots and the
// legacy chunks and manifest (left alone when `kept` is none: the snapshot is not known);
// optional entries outside the set `named` (left alone when `named` is none); and what writes
// ended by the process's death left behind. A link, folder or special file under a chunk or
// snapshot name is never an entry and is superseded too. Names of no cache form stay.
QStringList supersededEntries(const QList<AppFileEntry>& entries,
                              const std::optional<ChunkChecksums>& kept, const QString& pointer,
                              const std::optional<QStringList>& named) {
    QStringList doomed;
    for (const AppFileEntry& entry : entries) {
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
            if (kept) {
                doomed.append(name);
            }
            continue;
        }
        const std::optional<ChunkName> chunk = parseChunkName(base);
        if (!chunk) {
            continue;
        }
        if (content_manifest::isOptionalChunkKey(chunk->key)) {
            // The optional set has its own pointer.
            if (named && !entry.isDirectory && !named->contains(base)) {
                doomed.append(name);
            }
            continue;
        }
        const bool keep =
            entry.isPlainFile() &&
            (name == manifestFile(pointer) ||
             (chunk->checksum && kept && kept->value(chunk->key) == *chunk->checksum));
        if (kept && !keep) {
            doomed.append(name); // also older manifest.id.json: "manifest" is a key form
        }
    }
    return doomed;
}

// Removes what writes of the legacy single bundle ended by the process's death left behind.
QCoro::Task<bool> removeBundleWriteLeftovers(ContextPtr context) {
    bool all = true;
    const QString root = QStringLiteral(".");
    const std::optional<QList<AppFileEntry>> rootEntries = co_await context->files->list(root);
    for (const AppFileEntry& entry : rootEntries.value_or(QList<AppFileEntry>())) {
        if (entry.isPlainFile() && isLeftoverOfWrite(entry.name) &&
            entry.name.startsWith(ccs::bundleFileName)) {
            const QString leftover = entry.name;
            const bool removed = co_await context->files->remove(leftover);
            all = removed && all;
        }
    }
    co_return all;
}

} // namespace

namespace content_cache_store::detail {

// Removes the files of the chunk folder that the new snapshot superseded, and the legacy
// single bundle. Optional chunks and names of no cache form stay.
QCoro::Task<> pruneFolder(ContextPtr context, ChunkChecksums kept, QString pointer) {
    const QString folder = ccs::chunkFolder;
    const std::optional<QList<AppFileEntry>> entries = co_await context->files->list(folder);
    const QStringList doomed =
        supersededEntries(entries.value_or(QList<AppFileEntry>()), kept, pointer, std::nullopt);
    co_await removeFiles(context, doomed);

    // The legacy single bundle, and a write of it the process did not finish.
    const QString bundle = ccs::bundleFileName;
    co_await context->files->remove(bundle);
    co_await removeBundleWriteLeftovers(context);
}

} // namespace content_cache_store::detail

namespace {

QCoro::Task<bool> removeLeftoversUnlocked(ContextPtr context) {
    beginMutation(*context);
    if (!context->files) {
        co_return true; // every change of the preference store is one write: nothing is left
    }
    // What the current snapshot is made of, when its manifest reads; else no required entry
    // is touched.
    std::optional<ChunkChecksums> kept;
    QString pointer;
    if (const std::optional<QString> id = storedPointer(*context)) {
        const std::optional<QString> manifest = co_await readManifest(context);
        if (manifest) {
            try {
                const ContentManifest parsed = ContentManifest::parseJson(manifest->toUtf8());
                ChunkChecksums chunks;
                for (const ContentManifestChunk& chunk : parsed.chunks()) {
                    chunks.insert(chunk.key(), chunk.checksum());
                }
                kept = std::move(chunks);
                pointer = *id;
            } catch (...) {
                kept.reset();
            }
        }
    }
    const std::optional<QStringList> named = optionalSetPointer(*context);
    const QString folder = ccs::chunkFolder;
    const std::optional<QList<AppFileEntry>> entries = co_await context->files->list(folder);
    const QStringList doomed =
        supersededEntries(entries.value_or(QList<AppFileEntry>()), kept, pointer, named);
    bool ok = co_await removeFiles(context, doomed);
    const bool bundleWrites = co_await removeBundleWriteLeftovers(context);
    ok = bundleWrites && ok;
    if (ok && named && named->isEmpty() && context->preferences->containsKey(ccs::optionalSetKey)) {
        // A removal cut short: now that no optional entry is left, nothing is left to name.
        const QString key = ccs::optionalSetKey;
        co_await context->preferences->remove(key);
    }
    if (!doomed.isEmpty()) {
        qInfo().noquote() << "Content cache: removed" << doomed.size()
                          << "entries an earlier change left behind.";
    }
    if (!ok) {
        fail(*context, QStringLiteral("Some entries left behind could not be removed."));
    }
    co_return ok;
}

} // namespace

QCoro::Task<bool> ContentCacheStore::removeLeftovers() {
    ContextPtr context = m_context;
    return ccs::withChunkMutationLock<bool>([context] { return removeLeftoversUnlocked(context); });
}
