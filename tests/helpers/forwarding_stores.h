/*
 * Each override makes the same call on the wrapped store and returns its result unchanged, so a
 * derived class changes only the calls it overrides itself. None of the task-returning methods is
 * a coroutine: the inner call is made at once and its task is handed straight to the caller. A
 * seam that acts before forwarding therefore acts during the call, before there is a task to
 * await.
 */
#pragma once

// Seams of the cache tests: a file system and a preference store that hand every call to the
// real ones below them. A seam derives from one and overrides the calls it watches or bends.

#include "system/platform/app_files.h"
#include "system/platform/preference_store.h"

#include <utility>

namespace cache_test {

class ForwardingAppFiles : public AppFiles {
public:
    // The pointer is not checked here, and every method dereferences it, so it must not be null.
    explicit ForwardingAppFiles(AppFilesPtr inner) : m_inner(std::move(inner)) {}

    QString rootPath() const override { return m_inner->rootPath(); }
    QCoro::Task<bool> exists(QString path) override { return m_inner->exists(path); }
    QCoro::Task<std::optional<QString>> readText(QString path) override {
        return m_inner->readText(path);
    }
    QCoro::Task<std::optional<QByteArray>> readUtf8(QString path) override {
        return m_inner->readUtf8(path);
    }
    // Returns its value directly instead of a task. It does not go through readUtf8() above, so a
    // seam that bends reads must override both.
    std::optional<QByteArray> readUtf8Now(const QString& path) const override {
        return m_inner->readUtf8Now(path);
    }
    QCoro::Task<bool> writeTextAtomically(QString path, QString text) override {
        return m_inner->writeTextAtomically(path, text);
    }
    QCoro::Task<bool> move(QString from, QString to) override { return m_inner->move(from, to); }
    QCoro::Task<bool> remove(QString path) override { return m_inner->remove(path); }
    QCoro::Task<bool> makeRoomFor(QString path, AppFileKind kind) override {
        return m_inner->makeRoomFor(path, kind);
    }
    QCoro::Task<bool> createDirectories(QString path) override {
        return m_inner->createDirectories(path);
    }
    QCoro::Task<std::optional<QList<AppFileEntry>>> list(QString path) override {
        return m_inner->list(path);
    }

protected:
    // Protected so that an override in a seam can reach the real files after its own step, as
    // PausingFiles does.
    AppFilesPtr m_inner;
};

class ForwardingPreferences : public PreferenceStore {
public:
    explicit ForwardingPreferences(PreferenceStorePtr inner) : m_inner(std::move(inner)) {}

    std::optional<QString> getString(const QString& key) const override {
        return m_inner->getString(key);
    }
    std::optional<QStringList> getStringList(const QString& key) const override {
        return m_inner->getStringList(key);
    }
    std::optional<bool> getBool(const QString& key) const override { return m_inner->getBool(key); }
    bool containsKey(const QString& key) const override { return m_inner->containsKey(key); }
    QStringList keys() const override { return m_inner->keys(); }
    QCoro::Task<bool> setString(QString key, QString value) override {
        return m_inner->setString(key, value);
    }
    QCoro::Task<bool> setStringList(QString key, QStringList value) override {
        return m_inner->setStringList(key, value);
    }
    QCoro::Task<bool> setBool(QString key, bool value) override {
        return m_inner->setBool(key, value);
    }
    QCoro::Task<bool> remove(QString key) override { return m_inner->remove(key); }
    // The whole map goes down in one call and does not pass through setString() or remove() here:
    // a seam that counts changes sees one, even for three keys.
    QCoro::Task<bool> writeStrings(QMap<QString, std::optional<QString>> changes) override {
        return m_inner->writeStrings(changes);
    }

protected:
    PreferenceStorePtr m_inner;
};

} // namespace cache_test
