#pragma once

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>

#include <memory>
#include <optional>

// One entry of a directory listing.
struct AppFileEntry {
    QString name;             // the bare name, without the directory
    bool isDirectory = false; // a directory (or a link to one); else a file
};

// The application's files below one root directory (the user's documents directory in the
// application). Every path is relative to the root, with "/" between segments; an absolute path,
// or one whose ".." segments would leave the root, is refused: the operation fails and touches
// nothing. The operations never throw.
class AppFiles {
public:
    virtual ~AppFiles() = default;

    // The absolute, clean path of the root directory.
    virtual QString rootPath() const = 0;

    // True when a file or directory exists at the path.
    virtual QCoro::Task<bool> exists(QString path) = 0;

    // The file's text, decoded as UTF-8; no value when the file is missing, unreadable or
    // not valid UTF-8.
    virtual QCoro::Task<std::optional<QString>> readText(QString path) = 0;

    // Writes the text as UTF-8 through a temporary file that replaces the target in one step,
    // so a reader sees the old text or the new one, never a part. The directory must exist.
    virtual QCoro::Task<bool> writeTextAtomically(QString path, QString text) = 0;

    // Renames a file or directory; an existing target file is replaced in one step.
    virtual QCoro::Task<bool> move(QString from, QString to) = 0;

    // Removes a file, or a directory with everything in it (links are removed, never
    // followed). True when nothing is left at the path, also when nothing was there. The root
    // itself cannot be removed.
    virtual QCoro::Task<bool> remove(QString path) = 0;

    // Creates the directory and any missing parents; true when it exists afterwards.
    virtual QCoro::Task<bool> createDirectories(QString path) = 0;

    // The entries of a directory, "." and ".." left out, ordered by name (UTF-16 code units);
    // no value when the path is not a readable directory.
    virtual QCoro::Task<std::optional<QList<AppFileEntry>>> list(QString path) = 0;
};

using AppFilesPtr = std::shared_ptr<AppFiles>;

// Files below `rootDirectory` on the local file system (QFile, QSaveFile, QDir). The root need
// not exist yet; createDirectories(".") makes it.
AppFilesPtr makeLocalAppFiles(QString rootDirectory);

// The user's documents directory, or no value when the platform names none.
std::optional<QString> defaultDocumentsDirectory();
