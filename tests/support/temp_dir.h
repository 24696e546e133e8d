#pragma once

#include "system/platform/preference_store.h"

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

// A temporary directory that is removed with its content when the helper goes away.
class TempDir {
public:
    TempDir(); // fails the running test when no directory could be made
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    QString path() const;
    // The absolute path of `relative` inside the directory.
    QString filePath(const QString& relative) const;
    // Writes the bytes to `relative`, making missing parent directories; false on failure.
    bool writeFile(const QString& relative, const QByteArray& bytes) const;
    // The bytes of `relative`, or an empty array when it cannot be read.
    QByteArray readFile(const QString& relative) const;
    bool exists(const QString& relative) const;

private:
    QTemporaryDir m_dir;
};

// A preference store of its own for one test, on a file in a temporary directory.
class TempPreferences {
public:
    TempPreferences(); // opens the store; fails the running test when that does not complete

    const PreferenceStorePtr& store() const { return m_store; }
    QString path() const { return m_dir.filePath(QStringLiteral("preferences.ini")); }
    // A new store instance on the same file, as the next start of the application sees it.
    PreferenceStorePtr reopen() const;

private:
    TempDir m_dir;
    PreferenceStorePtr m_store;
};
