#pragma once

// Fixtures of the content cache tests: a data folder and a real preference file in a
// temporary directory, and seams around the real files and preferences that count writes,
// fail the Nth one, or let the event loop run inside every call.

#include "helpers/cache_chunk_sets.h"
#include "helpers/forwarding_stores.h"
#include "support/fixed_clock.h"
#include "support/temp_dir.h"
#include "support/wait.h"
#include "system/platform/app_files.h"
#include "system/platform/preference_store.h"
#include "system/services/content_cache_store.h"

#include <QCoro/QCoroTimer>
#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>

namespace cache_test {

// Shared by the seams of one test: writes counted across files and preferences.
struct WriteFaults {
    int writes = 0;
    int failAt = 0;                // the write (1-based) that fails; 0: none
    bool yieldOnEveryCall = false; // each call first lets the event loop run
    bool failEveryWrite = false;   // a read-only disk

    bool nextWriteFails() { return ++writes == failAt || failEveryWrite; }
};

inline QCoro::Task<> yieldIf(bool yield) {
    if (yield) {
        co_await QCoro::sleepFor(std::chrono::milliseconds(0));
    }
}

class FaultyAppFiles final : public AppFiles {
public:
    FaultyAppFiles(AppFilesPtr inner, std::shared_ptr<WriteFaults> faults)
        : m_inner(std::move(inner)), m_faults(std::move(faults)) {}

    QString rootPath() const override { return m_inner->rootPath(); }
    QCoro::Task<bool> exists(QString path) override {
        co_await yieldIf(m_faults->yieldOnEveryCall);
        co_return co_await m_inner->exists(path);
    }
    QCoro::Task<std::optional<QString>> readText(QString path) override {
        co_await yieldIf(m_faults->yieldOnEveryCall);
        co_return co_await m_inner->readText(path);
    }
    std::optional<QByteArray> readUtf8Now(const QString& path) const override {
        return m_inner->readUtf8Now(path);
    }
    QCoro::Task<bool> writeTextAtomically(QString path, QString text) override {
        co_await yieldIf(m_faults->yieldOnEveryCall);
        if (m_faults->nextWriteFails()) {
            co_return false;
        }
        co_return co_await m_inner->writeTextAtomically(path, text);
    }
    QCoro::Task<bool> move(QString from, QString to) override {
        co_return co_await m_inner->move(from, to);
    }
    QCoro::Task<bool> remove(QString path) override {
        co_await yieldIf(m_faults->yieldOnEveryCall);
        co_return co_await m_inner->remove(path);
    }
    QCoro::Task<bool> makeRoomFor(QString path, AppFileKind kind) override {
        co_await yieldIf(m_faults->yieldOnEveryCall);
        co_return co_await m_inner->makeRoomFor(path, kind);
    }
    QCoro::Task<bool> createDirectories(QString path) override {
        co_return co_await m_inner->createDirectories(path);
    }
    QCoro::Task<std::optional<QList<AppFileEntry>>> list(QString path) override {
        co_await yieldIf(m_faults->yieldOnEveryCall);
        co_return co_await m_inner->list(path);
    }

private:
    AppFilesPtr m_inner;
    std::shared_ptr<WriteFaults> m_faults;
};

class FaultyPreferences final : public ForwardingPreferences {
public:
    FaultyPreferences(PreferenceStorePtr inner, std::shared_ptr<WriteFaults> faults)
        : ForwardingPreferences(std::move(inner)), m_faults(std::move(faults)) {}

    QCoro::Task<bool> setString(QString key, QString value) override {
        co_await yieldIf(m_faults->yieldOnEveryCall);
        if (m_faults->nextWriteFails()) {
            co_return false;
        }
        const bool ok = co_await m_inner->setString(key, value);
        co_return ok;
    }
    QCoro::Task<bool> setStringList(QString key, QStringList value) override {
        if (m_faults->nextWriteFails()) {
            co_return false;
        }
        const bool ok = co_await m_inner->setStringList(key, value);
        co_return ok;
    }
    QCoro::Task<bool> setBool(QString key, bool value) override {
        if (m_faults->nextWriteFails()) {
            co_return false;
        }
        const bool ok = co_await m_inner->setBool(key, value);
        co_return ok;
    }
    QCoro::Task<bool> remove(QString key) override {
        co_await yieldIf(m_faults->yieldOnEveryCall);
        if (m_faults->nextWriteFails()) {
            co_return false;
        }
        const bool ok = co_await m_inner->remove(key);
        co_return ok;
    }
    QCoro::Task<bool> writeStrings(QMap<QString, std::optional<QString>> changes) override {
        co_await yieldIf(m_faults->yieldOnEveryCall);
        if (m_faults->nextWriteFails()) {
            co_return false;
        }
        const bool ok = co_await m_inner->writeStrings(changes);
        co_return ok;
    }

private:
    std::shared_ptr<WriteFaults> m_faults;
};

// The application's data folder and preference file, in a temporary directory.
class CacheFolder {
public:
    CacheFolder() : m_preferences(reopenPreferences()) {}

    QString root() const { return m_dir.filePath(QStringLiteral("data")); }
    QString preferencesPath() const {
        return m_dir.filePath(QStringLiteral("data/preferences.ini"));
    }
    const TempDir& dir() const { return m_dir; }
    const PreferenceStorePtr& preferences() const { return m_preferences; }
    const std::shared_ptr<FixedClock>& clock() const { return m_clock; }

    // A new preference store on the same file, as the next start of the application has it.
    PreferenceStorePtr reopenPreferences() const {
        return waitFor(openPreferenceStore(preferencesPath()));
    }

    // The cache with the data folder, or in the preference store alone.
    ContentCacheStore store(bool withFolder = true) const {
        return ContentCacheStore(m_preferences, withFolder ? makeLocalAppFiles(root()) : nullptr,
                                 m_clock);
    }
    // The cache as a fresh start sees it: the preference file read again.
    ContentCacheStore freshStore(bool withFolder = true) const {
        return ContentCacheStore(reopenPreferences(),
                                 withFolder ? makeLocalAppFiles(root()) : nullptr, m_clock);
    }
    // The cache through the seams.
    ContentCacheStore faultyStore(const std::shared_ptr<WriteFaults>& faults,
                                  bool withFolder = true) const {
        return ContentCacheStore(
            std::make_shared<FaultyPreferences>(m_preferences, faults),
            withFolder ? std::make_shared<FaultyAppFiles>(makeLocalAppFiles(root()), faults)
                       : nullptr,
            m_clock);
    }

    // The names in content_chunks/, sorted.
    QStringList chunkFiles() const {
        return QDir(m_dir.filePath(QStringLiteral("data/content_chunks")))
            .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                       QDir::Name);
    }
    // The cache's preference keys ("remote_content."), sorted.
    QStringList cacheKeys() const {
        return m_preferences->keys().filter(
            QRegularExpression(QStringLiteral("^remote_content\\.")));
    }

    // A check time `days` before the clock's now.
    QDateTime daysAgo(int days) const { return m_clock->now().addDays(-days); }

private:
    TempDir m_dir;
    std::shared_ptr<FixedClock> m_clock =
        std::make_shared<FixedClock>(QDateTime(QDate(2024, 6, 1), QTime(12, 0), Qt::UTC));
    PreferenceStorePtr m_preferences;
};

// Puts the line of `key` in the preference file as the file holds it, "key=" and `raw` (the value
// with its kind's tag, or without one, as a hand or a damaged disk may leave it), in place of the
// line there; no value removes the line. The stores opened before do not see it: a start opens
// the file afresh.
inline ::testing::AssertionResult putRawPreferenceLine(const CacheFolder& folder,
                                                       const QString& key,
                                                       const std::optional<QByteArray>& raw) {
    QFile file(folder.preferencesPath());
    if (!file.open(QIODevice::ReadOnly)) {
        return ::testing::AssertionFailure() << "no preference file";
    }
    const QList<QByteArray> lines = file.readAll().split('\n');
    file.close();
    const QByteArray prefix = key.toUtf8() + '=';
    const bool present = std::any_of(lines.cbegin(), lines.cend(), [&prefix](const QByteArray& l) {
        return l.startsWith(prefix);
    });
    QList<QByteArray> out;
    bool placed = false;
    for (const QByteArray& line : lines) {
        if (line.startsWith(prefix)) {
            if (raw) {
                out.append(prefix + *raw);
            }
            placed = true;
            continue;
        }
        out.append(line);
        if (!present && raw && !placed && line.trimmed() == "[General]") {
            out.append(prefix + *raw);
            placed = true;
        }
    }
    if (!placed && raw) {
        out.prepend(prefix + *raw);
        out.prepend("[General]");
    }
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(out.join('\n')) < 0) {
        return ::testing::AssertionFailure() << "preference file not written";
    }
    return ::testing::AssertionSuccess();
}

inline bool commit(ContentCacheStore store, const ChunkSet& set, const QDateTime& checkedAt) {
    return waitFor(store.commitChunkSet(checkedAt, set.checksums(), set.texts(), set.version,
                                        set.manifestJson(), checkedAt.addSecs(-3600)));
}

// The store serves exactly this set: its manifest, every chunk under its checksum, its version.
inline ::testing::AssertionResult servesWhole(const ContentCacheStore& store, const ChunkSet& set) {
    if (!store.hasChunkSnapshot()) {
        return ::testing::AssertionFailure() << "no snapshot pointer";
    }
    const std::optional<QString> manifest = waitFor(store.readManifestJson());
    if (manifest != set.manifestJson()) {
        return ::testing::AssertionFailure()
               << "manifest is "
               << manifest.value_or(QStringLiteral("none")).left(120).toStdString();
    }
    for (const Chunk& chunk : set.chunks) {
        if (waitFor(store.readChunkJson(chunk.key, chunk.checksum)) != chunk.json) {
            return ::testing::AssertionFailure()
                   << "chunk " << chunk.key.toStdString() << " is missing or changed";
        }
    }
    if (store.readContentVersion() != set.version) {
        return ::testing::AssertionFailure()
               << "version is "
               << store.readContentVersion().value_or(QStringLiteral("none")).toStdString();
    }
    return ::testing::AssertionSuccess();
}

} // namespace cache_test
