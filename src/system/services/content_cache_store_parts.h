#pragma once

// What the parts of the content cache store share: its context, the names and forms of its
// entries, and the reads and writes of single entries. Private to the store's own files
// (content_cache_store*.cpp): the commit of a snapshot, the optional sets, the pruning of what is
// superseded or left behind, and the reads.

#include "system/services/content_cache_store.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

struct ContentCacheStore::Context {
    PreferenceStorePtr preferences;
    AppFilesPtr files;
    ClockPtr clock;
    std::optional<QString> lastFailure;
    bool laterCheckStored = false;
};

namespace content_cache_store::detail {

using Context = ContentCacheStore::Context;
using ContextPtr = std::shared_ptr<Context>;

inline const QString jsonSuffix = QStringLiteral(".json");
inline const QString manifestPrefix = QStringLiteral("manifest.");
inline const QString legacyManifestFile = QStringLiteral("manifest.json");

// Raise ArgumentError ("chunkKey", "checksum") for a malformed key or checksum.
void requireKey(const QString& key);
void requireChecksum(const QString& checksum);

// The names of entries: files (below the chunk folder) and preference keys.
QString chunkFile(const QString& key, const QString& checksum);
QString chunkPreference(const QString& key, const QString& checksum);
QString manifestFile(const QString& id);
QString manifestPreference(const QString& id);
QString inFolder(const QString& name);

// A name of the chunk folder split into key and checksum: "key.json" (no checksum) or
// "key.checksum.json". No value for any other name.
struct ChunkName {
    QString key;
    std::optional<QString> checksum;
};

std::optional<ChunkName> parseChunkName(const QString& base);

// A file name of an optional chunk entry ("key.checksum.json" with an optional key).
bool isOptionalFile(const QString& name);
// A file QSaveFile left behind when the process ended during a write of one of the cache's
// entries: the entry's name plus "." and six letters or digits.
bool isLeftoverOfWrite(const QString& name);

using Verifier = std::function<bool(const QString&)>;

// An entry already there is kept when it holds exactly the text to be written (an entry of the
// same name with other bytes, such as a damaged one, is written again).
Verifier identicalTo(const QString& expected);

// The stored snapshot pointer when it is a valid id.
std::optional<QString> storedPointer(const Context& context);

// Records and logs a failure of the mutation; gives false.
bool fail(Context& context, const QString& reason);
void beginMutation(Context& context);
bool failForLaterCheck(Context& context);
QString entryFailure(const QString& name);

// The stored last check as it holds back commits: one more than a day ahead of the clock comes
// from a clock that was set ahead and holds back nothing.
std::optional<QDateTime> effectiveLastCheck(const Context& context);
bool laterCheckStored(const Context& context, const QDateTime& checkedAt);

// Reads an entry: its file when that holds a non-blank text (that `accept` takes, when
// given), else its preference text on the same terms, else none.
QCoro::Task<std::optional<QString>> readEntry(ContextPtr context, QString fileName,
                                              QString preferenceKey, Verifier accept);
// readEntry (without an acceptance test) giving the entry's UTF-8 bytes.
QCoro::Task<std::optional<QByteArray>> readEntryUtf8(ContextPtr context, QString fileName,
                                                     QString preferenceKey);

// Hands the texts of a commit (the whole content, several megabytes) to a worker to be freed
// when the commit ends, however it ends.
class TextsFreedOnWorker {
public:
    explicit TextsFreedOnWorker(ChunkTexts& texts) : m_texts(texts) {}
    ~TextsFreedOnWorker();
    TextsFreedOnWorker(const TextsFreedOnWorker&) = delete;
    TextsFreedOnWorker& operator=(const TextsFreedOnWorker&) = delete;

private:
    ChunkTexts& m_texts;
};

enum class EntryWrite { unchanged, created, replaced, failed };

// An entry file to be written: its path and its text.
struct EntryText {
    QString path;
    QString text;
};

// Writes each entry file unless it already holds exactly its text (compared on workers), and
// gives what became of each, in order. The files are written side by side, their writes started
// in order; every write has ended when this does, also after a failed one.
QCoro::Task<QList<EntryWrite>> writeEntryFiles(ContextPtr context, QList<EntryText> entries);

// The chunk folder made ready for writing: a link or file in its place is removed first (a
// link itself, never what it points to).
QCoro::Task<bool> prepareChunkFolder(ContextPtr context);
// The plain files of the chunk folder; empty when it cannot be listed.
QCoro::Task<QStringList> chunkFolderFiles(ContextPtr context);
// Removes chunk-folder files, failures ignored.
QCoro::Task<bool> removeFiles(ContextPtr context, QStringList names);

void removeWhenPresent(const Context& context, QMap<QString, std::optional<QString>>& changes,
                       const QString& key);
void putDates(QMap<QString, std::optional<QString>>& changes, const QString& contentVersion,
              const QDateTime& checkedAt, const std::optional<QDateTime>& generatedAt);

// --- Across the parts ---

// (reading) With a pointer, the manifest of that snapshot; without, the legacy manifest.
QCoro::Task<std::optional<QString>> readManifest(ContextPtr context);

// (optional sets) The names ("key.checksum") of the optional set the pointer names; none
// without a pointer (a cache of the versions before it).
std::optional<QStringList> optionalSetPointer(const Context& context);

// (pruning) Removes the files of the chunk folder that the new snapshot superseded, and the
// legacy single bundle. Optional chunks and names of no cache form stay.
QCoro::Task<> pruneFolder(ContextPtr context, ChunkChecksums kept, QString pointer);

} // namespace content_cache_store::detail
