/*
 * Reads, replaces, records and removes the optional chunk set. A pointer in the preferences names
 * the set as "key.checksum" entries, and a record beside it holds their UTF-8 sizes and a
 * verification date; without a pointer the set is found by scanning names. Reads run without the
 * mutation lock and report a damaged set instead of throwing for it, while the three changing
 * methods take the lock. A commit writes files first, then pointer and record in one write, then
 * removes superseded files; clearing works the other way round and empties the pointer before it
 * deletes files.
 */
#include "system/services/content_cache_store.h"

#include "core/models/content_manifest.h"
#include "core/services/canonical_json.h"
#include "core/services/json_reader.h"
#include "core/text/text_rules.h"
#include "system/services/content_cache_store_parts.h"

#include <QSet>

#include <bit>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <nlohmann/json.hpp>

// The optional (market catalogue) chunk sets: reading, committing and removing them.

namespace ccs = content_cache_store;
using namespace content_cache_store::detail;

namespace content_cache_store::detail {

// The names ("key.checksum") of the optional set the pointer names; none without a pointer
// (a cache of the versions before it).
std::optional<QStringList> optionalSetPointer(const Context& context) {
    // A missing pointer and an empty one mean different things: std::nullopt sends readOptionalSet
    // to the scan, while an empty list says that no optional chunk is installed.
    if (!context.preferences->containsKey(ccs::optionalSetKey)) {
        return std::nullopt;
    }
    const QString text = context.preferences->getString(ccs::optionalSetKey).value_or(QString());
    // Splitting an empty text would give a list with one empty name, which readers would report as
    // damage.
    if (text.isEmpty()) {
        return QStringList();
    }
    return text.split(u',');
}

} // namespace content_cache_store::detail

namespace {

// Writes what optionalSetPointer reads back: k1 with c1 and k2 with c2 become "k1.c1,k2.c2", and
// an empty set becomes an empty text. The form relies on keys and checksums holding no comma.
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
    // A chunk that is both a file and a preference entry is listed twice under one name. That is
    // harmless, because only differing checksums for a key count as damage.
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
            // The first conflict found is the one told. The later checksum still overwrites the
            // earlier one in the map, so with damage set, `chunks` is no usable set.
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
        // Only a missing pointer leads here. An empty pointer goes through the loop below with no
        // names and yields an empty, undamaged set.
        co_return co_await scanOptionalChunks(context);
    }
    QSet<QString> files;
    if (context->files) {
        const QStringList listed = co_await chunkFolderFiles(context);
        files = QSet<QString>(listed.cbegin(), listed.cend());
    }
    // Exactly the entries named, each present; else the set is damaged.
    OptionalChunkSet out;
    // Keeps the first reason; later ones are dropped, though the loop goes on and collects the
    // chunks that are in order.
    const auto damage = [&out](QString why) {
        if (!out.damage) {
            out.damage = std::move(why);
        }
    };
    for (const QString& name : *named) {
        const std::optional<ChunkName> chunk = parseChunkName(name);
        // The last condition catches a key named twice in the pointer, even with the same
        // checksum.
        if (!chunk || !chunk->checksum || !content_manifest::isOptionalChunkKey(chunk->key) ||
            out.chunks.contains(chunk->key)) {
            damage(QStringLiteral("The installed market catalogue names no chunk of its own: \"") +
                   name + QStringLiteral("\"."));
            continue;
        }
        const std::optional<QString> mirror =
            context->preferences->getString(ccs::chunkKeyPrefix + name);
        // Presence is judged by file name or by a preference entry that is not blank; file
        // contents are not read. Without a folder `files` stays empty, so the preference entry
        // alone decides.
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

// The UTF-8 size of a text, counted without encoding it (an unpaired surrogate is written as
// the three bytes of U+FFFD, as QString::toUtf8 does).
qint64 utf8Size(QStringView text) {
    // One byte a unit, one more from U+0080 and one more from U+0800; a surrogate pair (two
    // units of three bytes each by themselves) takes four.
    const char16_t* units = text.utf16();
    const qsizetype count = text.size();
    // True only for the first half of a pair, so each pair is corrected once: its halves count 3 +
    // 3 bytes, less 2, which gives 4. The bounds test comes before the look at the next unit, so a
    // first half at the very end counts as unpaired.
    const auto paired = [units, count](qsizetype i) {
        return (units[i] & 0xFC00) == 0xD800 && i + 1 < count && (units[i + 1] & 0xFC00) == 0xDC00;
    };
    // Starts with one byte for each unit; the loops add only what goes beyond that.
    qint64 size = count;
    qsizetype i = 0;
#if defined(__SSE2__)
    // A unit ANDed with the first mask is zero below U+0080, with the second below U+0800. Under
    // the second mask, exactly the surrogates U+D800 to U+DFFF give 0xD800.
    const __m128i above7F = _mm_set1_epi16(static_cast<short>(0xFF80));
    const __m128i above7FF = _mm_set1_epi16(static_cast<short>(0xF800));
    const __m128i surrogate = _mm_set1_epi16(static_cast<short>(0xD800));
    const __m128i zero = _mm_setzero_si128();
    // Eight units a round, loaded without any alignment demand. The remainder, up to seven units,
    // is left to the plain loop below.
    for (; i + 8 <= count; i += 8) {
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(units + i));
        const int ascii = _mm_movemask_epi8(_mm_cmpeq_epi16(_mm_and_si128(block, above7F), zero));
        // All eight units are ASCII and already counted, so the block adds nothing.
        if (ascii == 0xFFFF) {
            continue;
        }
        // Example: seven ASCII units and one U+00E9 set 14 bits in the first mask and 16 in the
        // second, so (16 - 14) / 2 + 0 adds 1 to the 8 already counted, giving 9 bytes. With
        // U+20AC instead, both terms add 1, giving 10.
        const __m128i high = _mm_and_si128(block, above7FF);
        const int twoBytes = _mm_movemask_epi8(_mm_cmpeq_epi16(high, zero));
        // Each unit sets two bits of a mask.
        size += (16 - std::popcount(static_cast<unsigned>(ascii))) / 2 +
                (16 - std::popcount(static_cast<unsigned>(twoBytes))) / 2;
        if (_mm_movemask_epi8(_mm_cmpeq_epi16(high, surrogate)) != 0) {
            // Looks at single units because a pair may straddle two blocks. With the halves at 7
            // and 8, the first block takes off the 2 bytes at unit 7, and the next block finds no
            // pair starting at its first unit.
            for (qsizetype j = i; j < i + 8; ++j) {
                size -= paired(j) ? 2 : 0;
            }
        }
    }
#endif
    // Applies the same rule unit by unit, to the tail of the text or, where SSE2 is not available,
    // to all of it.
    for (; i < count; ++i) {
        const char16_t unit = units[i];
        size += (unit >= 0x80 ? 1 : 0) + (unit >= 0x800 ? 1 : 0) - (paired(i) ? 2 : 0);
    }
    return size;
}

using RecordedSizes = QMap<QString, qint64>; // "key.checksum" -> UTF-8 size

// Gives an object with "verified_at" and "sizes", such as a size of 120 under "k1.c1". The names
// match those in the set pointer, which is how readRecordedSet tells whether a record belongs to
// the current set.
QString recordText(const RecordedSizes& sizes, const QDateTime& verifiedAt) {
    nlohmann::ordered_json record = nlohmann::ordered_json::object();
    record["verified_at"] = ccs::formatDate(verifiedAt).toStdString();
    nlohmann::ordered_json entries = nlohmann::ordered_json::object();
    for (auto it = sizes.cbegin(); it != sizes.cend(); ++it) {
        entries[it.key().toStdString()] = it.value();
    }
    record["sizes"] = std::move(entries);
    return QString::fromUtf8(canonical_json::compactJsonEncode(record));
}

// verifiedAt is empty when the stored date is a string that does not parse. The record still
// counts as readable then, but recordSizesUnlocked refuses to update it.
struct Record {
    RecordedSizes sizes;
    std::optional<QDateTime> verifiedAt;
};

// The stored record, when it reads as one.
std::optional<Record> storedRecord(const Context& context) {
    const std::optional<QString> text = context.preferences->getString(ccs::optionalRecordKey);
    if (!text || text_rules::isBlank(*text)) {
        return std::nullopt;
    }
    try {
        const nlohmann::ordered_json record = json_reader::parse(text->toUtf8());
        const auto sizes = record.find("sizes");
        const auto verified = record.find("verified_at");
        // Calling find on a value that is no object gives end(), so the lookups above may come
        // before this type test.
        if (!record.is_object() || sizes == record.end() || !sizes->is_object() ||
            verified == record.end() || !verified->is_string()) {
            return std::nullopt;
        }
        Record out;
        out.verifiedAt = ccs::parseDate(QString::fromStdString(verified->get<std::string>()));
        for (auto it = sizes->begin(); it != sizes->end(); ++it) {
            // A single size that is negative or no integer rejects the whole record, so callers
            // never work with part of one.
            if (!it.value().is_number_integer() || it.value().get<qint64>() < 0) {
                return std::nullopt;
            }
            out.sizes.insert(QString::fromStdString(it.key()), it.value().get<qint64>());
        }
        return out;
    } catch (...) {
        // A text that cannot be parsed is treated like a missing record and does not reach the
        // caller as an exception.
        return std::nullopt;
    }
}

// The set pointer's and the record's texts as stored, "-" for each missing.
QString recordedAsText(const Context& context) {
    // The "=" keeps a stored text apart from a missing one: a stored "-" becomes "=-", a missing
    // entry is just "-".
    const auto stored = [&context](const QString& key) {
        const std::optional<QString> text = context.preferences->getString(key);
        return text ? u'=' + *text : QStringLiteral("-");
    };
    return stored(ccs::optionalSetKey) + u'\n' + stored(ccs::optionalRecordKey);
}

QCoro::Task<std::optional<RecordedOptionalSet>> readRecordedSet(ContextPtr context) {
    // Taken before the folder listing suspends the coroutine. As no lock is held here, a change
    // made during that wait shows up when recordSizesUnlocked compares this text with the stored
    // one.
    const QString recordedAs = recordedAsText(*context);
    const std::optional<QStringList> named = optionalSetPointer(*context);
    if (!named) {
        co_return std::nullopt; // a cache of the versions before the set pointer
    }
    if (named->isEmpty()) {
        co_return RecordedOptionalSet{}; // nothing installed
    }
    const std::optional<Record> record = storedRecord(*context);
    // Equal counts here and every name found below mean that record and pointer name the same set,
    // as long as the pointer repeats no name. Any mismatch gives std::nullopt, not damage.
    if (!record || record->sizes.size() != named->size()) {
        co_return std::nullopt;
    }
    for (const QString& name : *named) {
        if (!record->sizes.contains(name)) {
            co_return std::nullopt; // a record of another set
        }
    }
    QHash<QString, qint64> fileSizes;
    // One listing supplies all file sizes, so no chunk has to be opened.
    if (context->files) {
        const std::optional<QList<AppFileEntry>> entries =
            co_await context->files->list(ccs::chunkFolder);
        for (const AppFileEntry& entry : entries.value_or(QList<AppFileEntry>())) {
            if (entry.isPlainFile() && entry.name.endsWith(jsonSuffix)) {
                fileSizes.insert(entry.name.chopped(jsonSuffix.size()), entry.size);
            }
        }
    }
    RecordedOptionalSet out;
    out.installed = true;
    out.verifiedAt = record->verifiedAt;
    out.recordedAs = recordedAs;
    const auto damage = [&out](QString why) {
        if (!out.damage) {
            out.damage = std::move(why);
        }
    };
    QSet<QString> keys;
    for (const QString& name : *named) {
        const std::optional<ChunkName> chunk = parseChunkName(name);
        if (!chunk || !chunk->checksum || !content_manifest::isOptionalChunkKey(chunk->key) ||
            keys.contains(chunk->key)) {
            damage(QStringLiteral("The installed market catalogue names no chunk of its own: \"") +
                   name + QStringLiteral("\"."));
            continue;
        }
        keys.insert(chunk->key);
        std::optional<qint64> size;
        const auto file = fileSizes.constFind(name);
        // An empty file counts as missing, so the preference entry of the same name gets its
        // chance; its size is counted as UTF-8 to be comparable with the recorded one.
        if (file != fileSizes.cend() && file.value() > 0) {
            size = file.value();
        } else {
            const std::optional<QString> mirror =
                context->preferences->getString(ccs::chunkKeyPrefix + name);
            if (mirror && !text_rules::isBlank(*mirror)) {
                size = utf8Size(*mirror);
            }
        }
        if (!size) {
            damage(QStringLiteral("Market catalogue chunk \"") + chunk->key +
                   QStringLiteral("\" is missing from the cache."));
            continue;
        }
        out.bytes += *size;
        // A differing size is no damage by itself. With 120 recorded and 118 found, `bytes` grows
        // by 118 and sizesToCheck maps the name to 118.
        if (*size != record->sizes.value(name)) {
            out.sizesToCheck.insert(name, *size);
        }
    }
    co_return out;
}

QCoro::Task<ChunkChecksums> readOptionalChecksums(ContextPtr context) {
    const OptionalChunkSet set = co_await readOptionalSet(context);
    // A damaged set comes back as an empty map, so this result cannot tell damage from nothing
    // installed; readOptionalSet carries the reason.
    co_return set.damage ? ChunkChecksums() : set.chunks;
}

// Optional chunk-folder entries whose names ("key.checksum") are not in `keep`: plain files,
// and links and special files under such names.
QCoro::Task<QStringList> optionalFilesOutside(ContextPtr context, QStringList keep) {
    QStringList out;
    const QString folder = ccs::chunkFolder;
    // A listing that fails gives an empty result, so the caller then removes nothing.
    const std::optional<QList<AppFileEntry>> entries = co_await context->files->list(folder);
    for (const AppFileEntry& entry : entries.value_or(QList<AppFileEntry>())) {
        if (!entry.isDirectory && isOptionalFile(entry.name) &&
            !keep.contains(entry.name.chopped(jsonSuffix.size()))) {
            out.append(entry.name);
        }
    }
    co_return out;
}

// Replaces the whole optional set with the chunks in `texts`: an installed chunk that is not
// passed again drops out of the pointer and is removed. Keys that are not optional throw, whereas
// a bad checksum or a failed write returns false through fail().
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
    RecordedSizes sizes;
    for (auto it = texts.cbegin(); it != texts.cend(); ++it) {
        // The texts decide what is committed: a checksum without a text is ignored, and a text
        // without a valid checksum ends the commit before anything is written.
        const QString checksum = checksums.value(it.key());
        if (!ccs::isChecksum(checksum)) {
            co_return fail(*context, QStringLiteral("Optional chunk \"") + it.key() +
                                         QStringLiteral("\" has no valid checksum."));
        }
        set.insert(it.key(), checksum);
        keep.append(it.key() + u'.' + checksum);
        sizes.insert(it.key() + u'.' + checksum, utf8Size(*it));
    }

    QMap<QString, std::optional<QString>> changes;
    QStringList created;
    if (context->files) {
        // A cache without a pointer gets one for what it holds before any file changes, so
        // that an update cut short leaves that set current rather than a mix.
        if (!optionalSetPointer(*context)) {
            const OptionalChunkSet found = co_await scanOptionalChunks(context);
            const QString key = ccs::optionalSetKey;
            // A damaged scan is recorded as an empty set, since a mix of versions must not become
            // the current one.
            const QString text = optionalSetText(found.damage ? ChunkChecksums() : found.chunks);
            const bool pointed = co_await context->preferences->setString(key, text);
            if (!pointed) {
                co_return fail(*context, QStringLiteral("Failed to store the optional chunks."));
            }
        }
        bool ok = co_await prepareChunkFolder(context);
        // Stands as the failed path if the folder itself cannot be prepared; a failed chunk write
        // replaces it.
        QString failedName = ccs::chunkFolder;
        if (ok) {
            // The files side by side; a failure is told for the first failed one in key order,
            // and every file the commit created goes again.
            QList<EntryText> entries;
            QStringList names;
            for (auto it = texts.cbegin(); it != texts.cend(); ++it) {
                const QString name = chunkFile(it.key(), checksums.value(it.key()));
                names.append(name);
                entries.append(EntryText{inFolder(name), *it});
            }
            const QList<EntryWrite> written = co_await writeEntryFiles(context, entries);
            for (qsizetype i = 0; i < written.size(); ++i) {
                // Testing `ok` keeps the first failure. The loop does not stop there, because
                // files created after the failed entry must also be gathered for removal.
                if (written.at(i) == EntryWrite::failed && ok) {
                    ok = false;
                    failedName = entries.at(i).path;
                } else if (written.at(i) == EntryWrite::created) {
                    created.append(names.at(i));
                }
            }
        }
        if (!ok) {
            // Only files this commit created are removed. One that was there before may belong to
            // the set the pointer still names.
            co_await removeFiles(context, created);
            co_return fail(*context, entryFailure(failedName));
        }
    } else {
        // Without a folder, the texts wait in `changes` and are stored in the same write as the
        // pointer.
        for (auto it = texts.cbegin(); it != texts.cend(); ++it) {
            const QString checksum = checksums.value(it.key());
            const QString key = chunkPreference(it.key(), checksum);
            const std::optional<QString> stored = context->preferences->getString(key);
            if (stored != *it) {
                changes.insert(key, *it);
            }
        }
    }
    // The switch: the pointer names the new set, and other versions go with the same write
    // (with a folder, every optional preference entry is a mirror or an older version).
    changes.insert(ccs::optionalSetKey, optionalSetText(set));
    // Pointer and record change in one write and are built from the same chunks, so their names
    // agree. The date comes from the context's clock if it has one, else from the system time in
    // UTC.
    changes.insert(ccs::optionalRecordKey,
                   recordText(sizes, context->clock ? context->clock->now()
                                                    : QDateTime::currentDateTimeUtc()));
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
        // The pointer was not switched, so the new files are taken away again and the earlier set
        // keeps its own.
        if (context->files) {
            co_await removeFiles(context, created);
        }
        co_return fail(*context, QStringLiteral("Failed to store the optional chunks."));
    }
    if (context->files) {
        // Runs after the switch, when no stored pointer names these files any more. A failed
        // removal does not fail the commit, because reads that follow the pointer ignore files it
        // does not name.
        const QStringList superseded = co_await optionalFilesOutside(context, keep);
        co_await removeFiles(context, superseded);
    }
    co_return true;
}

QCoro::Task<bool> recordSizesUnlocked(ContextPtr context, QString recordedAs,
                                      QMap<QString, qint64> sizes) {
    beginMutation(*context);
    // The caller measured the sizes without the lock. If the pointer or the record has changed
    // since then, the sizes may belong to another set and are refused.
    if (recordedAsText(*context) != recordedAs) {
        co_return fail(*context, QStringLiteral("The optional chunks changed meanwhile."));
    }
    std::optional<Record> record = storedRecord(*context);
    if (!record || !record->verifiedAt) {
        co_return fail(*context, QStringLiteral("No record of the optional chunks is stored."));
    }
    for (auto it = sizes.cbegin(); it != sizes.cend(); ++it) {
        // Sizes can be corrected but not added: a new name would make the record's count differ
        // from the pointer's, and readRecordedSet would then reject it.
        if (!record->sizes.contains(it.key()) || it.value() < 0) {
            co_return fail(*context, QStringLiteral("Optional chunk \"") + it.key() +
                                         QStringLiteral("\" is not in the record."));
        }
        record->sizes.insert(it.key(), it.value());
    }
    // The changes above touched only the copy in memory, so a bad entry found midway leaves the
    // stored record as it was. The verification date is written back unchanged.
    const bool stored = co_await context->preferences->setString(
        ccs::optionalRecordKey, recordText(record->sizes, *record->verifiedAt));
    if (!stored) {
        co_return fail(*context, QStringLiteral("Failed to store the optional chunks' record."));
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
    // With a folder the pointer is emptied, not removed: a missing pointer would make
    // readOptionalSet scan the folder and find files not yet deleted. Without one, the chunk
    // entries go in this same write, so the pointer can go too.
    if (context->files) {
        changes.insert(ccs::optionalSetKey, QString());
    } else {
        removeWhenPresent(*context, changes, ccs::optionalSetKey);
    }
    removeWhenPresent(*context, changes, ccs::optionalRecordKey);
    bool ok = co_await context->preferences->writeStrings(changes);
    if (context->files) {
        QStringList optional;
        const QStringList names = co_await chunkFolderFiles(context);
        for (const QString& name : names) {
            if (isOptionalFile(name)) {
                optional.append(name);
            }
        }
        // The files are removed even if the write above failed, but the call then still reports
        // failure.
        const bool removed = co_await removeFiles(context, optional);
        ok = removed && ok;
        // The empty pointer is dropped only after both the write and the removal succeeded.
        // Otherwise it stays and keeps leftover files from being scanned as an installed set.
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

// The three read methods start at once without the mutation lock, so they can overlap with a
// commit and see its files before its pointer.
QCoro::Task<ChunkChecksums> ContentCacheStore::readOptionalChunkChecksums() const {
    return readOptionalChecksums(m_context);
}

QCoro::Task<OptionalChunkSet> ContentCacheStore::readOptionalChunkSet() const {
    return readOptionalSet(m_context);
}

QCoro::Task<std::optional<RecordedOptionalSet>> ContentCacheStore::readRecordedOptionalSet() const {
    return readRecordedSet(m_context);
}

QCoro::Task<bool> ContentCacheStore::commitOptionalChunks(ChunkChecksums checksums,
                                                          ChunkTexts chunkJsonByKey) {
    ContextPtr context = m_context;
    // `mutable` lets the texts be moved on into the coroutine instead of copied, so this lambda
    // can serve a single run only.
    return ccs::withChunkMutationLock<bool>(
        [context, checksums, chunkJsonByKey = std::move(chunkJsonByKey)]() mutable {
            return commitOptionalUnlocked(context, checksums, std::move(chunkJsonByKey));
        });
}

// `recordedAs` must be the text from the readRecordedOptionalSet result that the sizes were
// checked against; it is compared with the stored state once the lock is held.
QCoro::Task<bool> ContentCacheStore::recordOptionalSizes(QString recordedAs,
                                                         QMap<QString, qint64> sizes) {
    ContextPtr context = m_context;
    return ccs::withChunkMutationLock<bool>(
        [context, recordedAs = std::move(recordedAs), sizes = std::move(sizes)]() {
            return recordSizesUnlocked(context, recordedAs, sizes);
        });
}

QCoro::Task<bool> ContentCacheStore::clearOptionalChunks() {
    ContextPtr context = m_context;
    return ccs::withChunkMutationLock<bool>([context] { return clearOptionalUnlocked(context); });
}
