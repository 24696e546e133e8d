/*
 * Gives tests a temporary folder with simple file access, and a preference store opened on such a
 * folder.
 */
#include "support/temp_dir.h"

#include "support/wait.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

TempDir::TempDir() {
    if (!m_dir.isValid()) {
        ADD_FAILURE() << "No temporary directory: " << m_dir.errorString().toStdString();
    }
}

QString TempDir::path() const {
    return m_dir.path();
}

QString TempDir::filePath(const QString& relative) const {
    return m_dir.filePath(relative);
}

bool TempDir::writeFile(const QString& relative, const QByteArray& bytes) const {
    const QString full = filePath(relative);
    if (!QDir().mkpath(QFileInfo(full).absolutePath())) {
        return false;
    }
    // Truncating replaces an older, longer file completely. The byte count and the flush are
    // checked so that a failed write is reported.
    QFile file(full);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.write(bytes) == bytes.size() && file.flush();
}

QByteArray TempDir::readFile(const QString& relative) const {
    QFile file(filePath(relative));
    if (!file.open(QIODevice::ReadOnly)) {
        // A file that cannot be opened reads like an empty one; exists() tells a missing file
        // apart.
        return {};
    }
    return file.readAll();
}

bool TempDir::exists(const QString& relative) const {
    return QFileInfo::exists(filePath(relative));
}

// reopen() uses path(), so the folder must be ready before m_store is initialised.
TempPreferences::TempPreferences() : m_store(reopen()) {}

PreferenceStorePtr TempPreferences::reopen() const {
    return waitFor(openPreferenceStore(path()));
}
