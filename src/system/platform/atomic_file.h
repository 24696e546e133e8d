#pragma once

#include <QByteArray>
#include <QString>

// Replacing a file in one step, for the preference file and the application's files.
namespace atomic_file {

// Writes `bytes` to a temporary file beside `path`, checks that every byte was written, flushes
// it to the disk and renames it over `path` (QSaveFile); then the directory entry is synced too
// where the platform allows it. On any failure (a full disk cutting the write short, a
// directory that cannot be written) the temporary file is removed, the file at `path` stays as
// it was, `error` (when given) receives the reason and the result is false.
bool write(const QString& path, const QByteArray& bytes, QString* error = nullptr);

// Flushes the directory's entries (renames and removals in it) to the disk. No-op where the
// platform has no such call; false when the directory cannot be opened.
bool syncDirectory(const QString& directory);

} // namespace atomic_file
