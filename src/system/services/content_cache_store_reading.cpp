/*
 * Finds the cached content and the facts stored about it, and tells an empty cache from one whose
 * snapshot pointer is damaged or gone. The stored pointer steers the reads: with a valid one they
 * use the names of that snapshot, without one they turn to the legacy names. The coroutine reads
 * look for the file first and then for the preference text. The two reader builders instead
 * collect paths and preference texts up front, so that a later synchronous read needs neither the
 * store nor the preferences. Version, dates, status and stamp come from the preferences alone.
 */
#include "system/services/content_cache_store.h"

#include "core/models/content_manifest.h"
#include "core/text/text_rules.h"
#include "system/platform/interface_thread_work.h"
#include "system/services/content_cache_store_parts.h"

// The reads of the cache: entries, the manifest, the legacy bundle, the version and dates.

namespace ccs = content_cache_store;
using namespace content_cache_store::detail;

namespace content_cache_store::detail {

QCoro::Task<std::optional<QString>> readManifest(ContextPtr context) {
    const std::optional<QString> pointer = storedPointer(*context);
    QString file = legacyManifestFile;
    QString preference = ccs::legacyManifestKey;
    // Stays empty for the legacy manifest: no id names its text, so there is nothing to compare it
    // with and a non-blank text is enough.
    Verifier accept;
    if (pointer) {
        const QString id = *pointer;
        file = manifestFile(id);
        preference = manifestPreference(id);
        // Only the text the id names is that snapshot's manifest.
        accept = [id](const QString& text) {
            // A file that fails this test does not end the read: the preference text is tried next
            // and has to pass the same test.
            return ccs::snapshotId(text) == id;
        };
    }
    std::optional<QString> text = co_await readEntry(context, file, preference, accept);
    co_return text;
}

} // namespace content_cache_store::detail

namespace {

// Tries the entry named by key and checksum first, then the one named by the key alone. For key
// "a" and checksum "c" that is "a.c.json", then "a.json", each with its preference text behind it.
// Without a checksum only "a.json" is looked for, whether or not a pointer is stored. A malformed
// key or checksum raises inside the coroutine, so the caller meets the error when it awaits the
// task.
QCoro::Task<std::optional<QString>> readChunk(ContextPtr context, QString key,
                                              std::optional<QString> checksum) {
    requireKey(key);
    if (checksum) {
        requireChecksum(*checksum);
        const QString file = chunkFile(key, *checksum);
        const QString preference = chunkPreference(key, *checksum);
        std::optional<QString> text = co_await readEntry(context, file, preference, nullptr);
        // With a pointer stored, a missing entry is reported as missing. The name without a
        // checksum does not tell which version it holds, so falling back to it could mix other
        // content into the snapshot.
        if (text || storedPointer(*context)) {
            co_return text;
        }
    }
    const QString file = key + jsonSuffix;
    const QString preference = ccs::chunkKeyPrefix + key;
    std::optional<QString> text = co_await readEntry(context, file, preference, nullptr);
    co_return text;
}

// Follows the same order and fallback rule as readChunk, but gives bytes. A change to the rule has
// to be made in both, and in chunkReader.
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

QCoro::Task<std::optional<QString>> readBundle(ContextPtr context) {
    if (context->files) {
        const QString bundle = ccs::bundleFileName;
        std::optional<QString> text = co_await context->files->readText(bundle);
        // A blank file counts as no bundle, so it does not hide a usable text in the preferences.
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

// A pointer is stored, in whatever form the preference file holds it (a text, a text that is
// blank or no id, a value without the text tag, a value of another kind), and it is no id.
bool malformedPointer(const Context& context) {
    return context.preferences->containsKey(ccs::manifestPointerKey) && !storedPointer(context);
}

// No pointer is stored, while what the preference write that switches one also writes is
// there: the version and dates of a commit, a manifest or required chunk kept in the
// preferences. (Chunk and manifest files alone are no such trace: a first commit cut short
// before its switch leaves them, and that cache never held content.) The legacy bundle's write
// leaves the version too; the caller tells that cache by its bundle.
bool pointerRemovedAfterASwitch(const Context& context) {
    // Any stored pointer ends the search, a malformed one too: that case belongs to
    // malformedPointer, so the two tests never both hold for the same preferences.
    if (context.preferences->containsKey(ccs::manifestPointerKey)) {
        return false;
    }
    for (const QString& key : context.preferences->keys()) {
        if (key == ccs::contentVersionKey || key == ccs::lastUpdatedAtKey ||
            key.startsWith(ccs::manifestSnapshotKeyPrefix)) {
            return true;
        }
        if (key.startsWith(ccs::chunkKeyPrefix)) {
            const std::optional<ChunkName> chunk =
                parseChunkName(key.mid(ccs::chunkKeyPrefix.size()));
            // A name without a checksum is a legacy chunk, which needs no pointer, and optional
            // chunks have a pointer of their own. Neither shows that a snapshot was ever switched
            // to.
            if (chunk && chunk->checksum && !content_manifest::isOptionalChunkKey(chunk->key)) {
                return true;
            }
        }
    }
    return false;
}

// Asks only whether a bundle is there, not whether it can be used: a blank file counts here, while
// readBundle would give none for it.
QCoro::Task<bool> hasLegacyBundle(ContextPtr context) {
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

const QString malformedPointerText =
    QStringLiteral("The cached content's snapshot pointer names no snapshot.");
const QString removedPointerText =
    QStringLiteral("The cached content's snapshot pointer is missing.");

// Gives the text of the fault, or none. A malformed pointer is a fault even beside legacy entries,
// whereas a missing one is excused by a legacy manifest or bundle. A valid pointer ends at the
// second test without a file being read, so its manifest is not checked here.
QCoro::Task<std::optional<QString>> pointerFault(ContextPtr context) {
    if (malformedPointer(*context)) {
        co_return malformedPointerText;
    }
    if (!pointerRemovedAfterASwitch(*context)) {
        co_return std::nullopt;
    }
    // A cache of the versions before snapshots is read by its legacy names.
    const std::optional<QString> legacyManifest = co_await readManifest(context);
    // No pointer is stored at this point, so the manifest just read was looked up under its legacy
    // names.
    if (legacyManifest) {
        co_return std::nullopt;
    }
    const bool legacyBundle = co_await hasLegacyBundle(context);
    if (legacyBundle) {
        co_return std::nullopt;
    }
    co_return removedPointerText;
}

QCoro::Task<bool> hasCached(ContextPtr context) {
    const std::optional<QString> manifest = co_await readManifest(context);
    if (manifest) {
        co_return true;
    }
    const bool bundle = co_await hasLegacyBundle(context);
    if (bundle) {
        co_return true;
    }
    // A pointer that names no snapshot: a cache, and an unreadable one.
    co_return malformedPointer(*context) || pointerRemovedAfterASwitch(*context);
}

} // namespace

QCoro::Task<std::optional<QString>>
ContentCacheStore::readChunkJson(QString key, std::optional<QString> checksum) const {
    // The coroutine gets its own share of the context, which stays alive until the read ends even
    // if the store is destroyed before.
    return readChunk(m_context, std::move(key), std::move(checksum));
}

QCoro::Task<std::optional<QByteArray>>
ContentCacheStore::readChunkUtf8(QString key, std::optional<QString> checksum) const {
    return readChunkEntryUtf8(m_context, std::move(key), std::move(checksum));
}

// Takes the sources in order and gives the first non-blank one, trying the file of a source before
// its preference text. The file is read at the time of this call, while the preference text is the
// one found when the reader was built.
std::optional<QByteArray> CacheEntryReader::read() const {
    for (const Source& source : m_sources) {
        if (m_files && !source.path.isEmpty()) {
            std::optional<QByteArray> bytes = m_files->readUtf8Now(source.path);
            if (bytes) {
                // Noted before the blank test, so the reading of a blank file is counted as well.
                interface_thread_work::note(interface_thread_work::Step::chunkRead, bytes->size());
            }
            if (bytes && !text_rules::isBlankUtf8(*bytes)) {
                return bytes;
            }
        }
        if (source.mirror && !text_rules::isBlank(*source.mirror)) {
            QByteArray bytes = source.mirror->toUtf8();
            interface_thread_work::note(interface_thread_work::Step::chunkRead, bytes.size());
            return bytes;
        }
    }
    return std::nullopt;
}

// Settles at once what readChunk decides between its reads: a checksum gives one source when a
// pointer is stored and two when none is, and no checksum gives one. A pointer stored later does
// not change a reader already built. A malformed key or checksum raises directly from this call.
CacheEntryReader ContentCacheStore::chunkReader(const QString& key,
                                                std::optional<QString> checksum) const {
    requireKey(key);
    CacheEntryReader reader;
    reader.m_files = m_context->files;
    const auto add = [this, &reader](const QString& file, const QString& preference) {
        // Without file storage the path stays empty, and read() goes straight to the preference
        // text.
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
        // With no last check stored there is no next one either. The time may already have passed,
        // which means that a check is due.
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

// Tells only that a valid pointer is stored; whether the manifest it names can be read is not
// tested.
bool ContentCacheStore::hasChunkSnapshot() const {
    return storedPointer(*m_context).has_value();
}

// Joins the pointer with both optional preference texts, so the stamp also changes when the
// optional set changes and the snapshot stays the same.
std::optional<ContentStamp> ContentCacheStore::contentStamp() const {
    const std::optional<QString> pointer = storedPointer(*m_context);
    if (!pointer) {
        return std::nullopt;
    }
    const auto stored = [this](const QString& key) {
        const std::optional<QString> text = m_context->preferences->getString(key);
        // The sign in front keeps a missing value apart from a stored one: missing gives "-", a
        // stored empty text gives "=", and a stored "-" gives "=-".
        return text ? u'=' + *text : QStringLiteral("-");
    };
    return ContentStamp{*pointer,
                        stored(ccs::optionalSetKey) + u'\n' + stored(ccs::optionalRecordKey)};
}

QCoro::Task<std::optional<QString>> ContentCacheStore::snapshotPointerFault() const {
    return pointerFault(m_context);
}
