#pragma once

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QList>
#include <QString>

#include <memory>
#include <optional>

// One entry of a directory listing.
struct AppFileEntry {
    QString name;             // the bare name, without the directory
    bool isDirectory = false; // a directory (not a link to one)
    bool isSymLink = false;   // a symbolic link, whatever it points to (never followed)
    bool isSpecial = false;   // a device, pipe or socket (not a link)
    qint64 size = -1;         // the size in bytes of a plain file; -1 for anything else

    // A plain file: a regular file, neither a directory, a link nor a special file.
    bool isPlainFile() const { return !isDirectory && !isSymLink && !isSpecial; }
};

// What an entry at a path is expected to be.
enum class AppFileKind { regularFile, directory };

// The application's files below one root directory (the application's own data directory in
// the application). Every path is relative to the root, with "/" between segments. A path is
// refused (the operation fails and touches nothing) when it is absolute, when its ".." segments
// would leave the root, or when a symbolic link on the way leads out of the root: the real
// location of every existing part of the path must lie inside the root's real location. A
// removal or move acts on a link itself, never on what it points to. The operations never
// throw.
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

    // The same file's UTF-8 bytes, undecoded (for a large file that is parsed as bytes anyway);
    // no value where readText gives none. By default readText encoded again.
    virtual QCoro::Task<std::optional<QByteArray>> readUtf8(QString path);

    // readUtf8 at once, on whatever thread calls it (a worker reading the cache): it touches
    // nothing but the file system.
    virtual std::optional<QByteArray> readUtf8Now(const QString& path) const = 0;

    // Writes the text as UTF-8 through a temporary file that replaces the target in one step
    // once every byte has reached the disk, so a reader sees the old text or the new one, never
    // a part; a full disk fails the write and leaves the old file whole. The directory must
    // exist.
    virtual QCoro::Task<bool> writeTextAtomically(QString path, QString text) = 0;

    // Renames a file or directory; an existing target file is replaced in one step.
    virtual QCoro::Task<bool> move(QString from, QString to) = 0;

    // Removes a file, or a directory with everything in it (links are removed, never
    // followed). True when nothing is left at the path, also when nothing was there. The root
    // itself cannot be removed.
    virtual QCoro::Task<bool> remove(QString path) = 0;

    // Clears the path for an entry of that kind: whatever stands there that is not a real entry
    // of the kind (a link, removed itself and never what it points to; a special file; a
    // directory where a file belongs, with everything in it; a file where a directory belongs)
    // is removed. True when the path is then free or holds an entry of the kind; false when the
    // path is refused or what stands there could not be removed.
    virtual QCoro::Task<bool> makeRoomFor(QString path, AppFileKind kind) = 0;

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

// The application's own data directory (QStandardPaths::AppDataLocation), or no value when
// the platform names none. It need not exist yet.
std::optional<QString> defaultAppDataDirectory();
