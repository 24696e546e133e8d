#include "system/platform/app_files.h"

#include "system/platform/atomic_file.h"
#include "system/platform/interface_thread_work.h"
#include "system/platform/worker_threads.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QStringDecoder>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <system_error>

namespace {

std::filesystem::path nativePath(const QString& path) {
    return std::filesystem::path(QFile::encodeName(path).toStdString());
}

bool isLink(const QFileInfo& info) {
    return info.isSymLink() || info.isJunction();
}

// Whether a path of the last segment is acted on itself or through what it points to.
enum class LastSegment { followed, itself };

class LocalAppFiles final : public AppFiles {
public:
    explicit LocalAppFiles(const QString& root)
        : m_root(QDir::cleanPath(QDir(root).absolutePath())),
          m_rootPrefix(m_root.endsWith(u'/') ? m_root : m_root + u'/') {}

    QString rootPath() const override { return m_root; }

    QCoro::Task<bool> exists(QString path) override {
        const std::optional<QString> full = resolve(path);
        co_return full&& QFileInfo::exists(*full);
    }

    QCoro::Task<std::optional<QString>> readText(QString path) override {
        co_return readFile(path);
    }

    QCoro::Task<std::optional<QByteArray>> readUtf8(QString path) override {
        co_return readUtf8Now(path);
    }

    std::optional<QByteArray> readUtf8Now(const QString& path) const override {
        std::optional<QByteArray> bytes = readBytes(path);
        if (bytes && !bytes->isValidUtf8()) {
            bytes.reset();
        }
        return bytes;
    }

    // A write of several megabytes (encoded, then synced to the disk) runs on a worker with a
    // copy of the root, so that the interface thread keeps turning; the caller resumes on its
    // own thread with the result. Writes run only inside cache mutations, which wait on
    // workers anyway.
    QCoro::Task<bool> writeTextAtomically(QString path, QString text) override {
        std::function<bool()> work = [self = *this, path = std::move(path),
                                      text = std::move(text)]() mutable {
            const bool written = self.writeFile(path, text);
            text = QString();
            return written;
        };
        try {
            co_return co_await worker_threads::onWorkerThread(std::move(work));
        } catch (...) {
            co_return false; // no worker could take it
        }
    }

    QCoro::Task<bool> move(QString from, QString to) override { co_return rename(from, to); }

    // A removal (of a file of several megabytes, which the disk may take a while to free) runs
    // on a worker in the same way; removals too run only inside cache mutations.
    QCoro::Task<bool> remove(QString path) override {
        std::function<bool()> work = [self = *this, path = std::move(path)]() {
            return self.removePath(path);
        };
        try {
            co_return co_await worker_threads::onWorkerThread(std::move(work));
        } catch (...) {
            co_return false;
        }
    }

    QCoro::Task<bool> makeRoomFor(QString path, AppFileKind kind) override {
        co_return clearFor(path, kind);
    }

    QCoro::Task<bool> createDirectories(QString path) override {
        const std::optional<QString> full = resolve(path);
        co_return full&& QDir().mkpath(*full) && QFileInfo(*full).isDir();
    }

    QCoro::Task<std::optional<QList<AppFileEntry>>> list(QString path) override {
        co_return listDirectory(path);
    }

private:
    // The absolute path for a path relative to the root, or no value when it is absolute,
    // leads out of the root by its ".." segments, or leads out of the root through a link.
    std::optional<QString> resolve(const QString& relative,
                                   LastSegment last = LastSegment::followed) const {
        if (relative.contains(QChar(u'\0')) || relative.startsWith(u'/') ||
            QDir::isAbsolutePath(relative)) {
            return std::nullopt;
        }
        const QString full = QDir::cleanPath(m_rootPrefix + relative);
        if (full != m_root && !full.startsWith(m_rootPrefix)) {
            return std::nullopt;
        }
        if (!staysInside(full, last)) {
            return std::nullopt;
        }
        return full;
    }

    // The real location of the deepest existing part of the path (the path itself, or its
    // parent when the last segment is acted on itself) must lie inside the root's real
    // location. A link that points nowhere cannot be checked and is refused.
    bool staysInside(const QString& full, LastSegment last) const {
        QString probe = full;
        if (last == LastSegment::itself && full != m_root) {
            probe = QFileInfo(full).absolutePath();
        }
        for (;;) {
            const QFileInfo info(probe);
            if (info.exists() || isLink(info)) {
                break;
            }
            if (probe == m_root || !probe.startsWith(m_rootPrefix)) {
                return true; // the root does not exist yet, so nothing below it does
            }
            probe = info.absolutePath();
        }
        const QString real = QFileInfo(probe).canonicalFilePath();
        if (real.isEmpty()) {
            return false;
        }
        QString realRoot = QFileInfo(m_root).canonicalFilePath();
        if (realRoot.isEmpty()) {
            realRoot = m_root;
        }
        return real == realRoot ||
               real.startsWith(realRoot.endsWith(u'/') ? realRoot : realRoot + u'/');
    }

    std::optional<QByteArray> readBytes(const QString& path) const {
        const std::optional<QString> full = resolve(path);
        if (!full || !QFileInfo(*full).isFile()) {
            return std::nullopt;
        }
        QFile file(*full);
        if (!file.open(QIODevice::ReadOnly)) {
            return std::nullopt;
        }
        QByteArray bytes = file.readAll();
        if (file.error() != QFileDevice::NoError) {
            return std::nullopt;
        }
        return bytes;
    }

    std::optional<QString> readFile(const QString& path) const {
        const std::optional<QByteArray> bytes = readBytes(path);
        if (!bytes) {
            return std::nullopt;
        }
        QStringDecoder decoder(QStringDecoder::Utf8);
        QString text = decoder.decode(*bytes);
        if (decoder.hasError()) {
            return std::nullopt;
        }
        return text;
    }

    bool writeFile(const QString& path, const QString& text) const {
        const std::optional<QString> full = resolve(path);
        if (!full || *full == m_root || QFileInfo(*full).isDir()) {
            return false;
        }
        const QByteArray bytes = text.toUtf8();
        interface_thread_work::note(interface_thread_work::Step::fileWrite, bytes.size());
        return atomic_file::write(*full, bytes);
    }

    bool rename(const QString& from, const QString& to) const {
        const std::optional<QString> source = resolve(from, LastSegment::itself);
        const std::optional<QString> target = resolve(to, LastSegment::itself);
        if (!source || !target || *source == m_root || *target == m_root) {
            return false;
        }
        std::error_code error;
        std::filesystem::rename(nativePath(*source), nativePath(*target), error);
        return !error;
    }

    bool removePath(const QString& path) const {
        const std::optional<QString> full = resolve(path, LastSegment::itself);
        if (!full || *full == m_root) {
            return false;
        }
        const QFileInfo info(*full);
        if (isLink(info) || (info.exists() && !info.isDir())) {
            return QFile::remove(*full);
        }
        if (!info.exists()) {
            return true;
        }
        return QDir(*full).removeRecursively();
    }

    bool clearFor(const QString& path, AppFileKind kind) const {
        const std::optional<QString> full = resolve(path, LastSegment::itself);
        if (!full || *full == m_root) {
            return false;
        }
        std::error_code error;
        const std::filesystem::file_status status =
            std::filesystem::symlink_status(nativePath(*full), error);
        if (status.type() == std::filesystem::file_type::not_found) {
            return true;
        }
        if (error) {
            return false;
        }
        const std::filesystem::file_type wanted = kind == AppFileKind::regularFile
                                                      ? std::filesystem::file_type::regular
                                                      : std::filesystem::file_type::directory;
        if (status.type() == wanted) {
            return true;
        }
        // removePath acts on a link itself and removes a directory without following the
        // links inside it.
        return removePath(path);
    }

    std::optional<QList<AppFileEntry>> listDirectory(const QString& path) const {
        const std::optional<QString> full = resolve(path);
        if (!full) {
            return std::nullopt;
        }
        const QDir dir(*full);
        if (!QFileInfo(*full).isDir() || !dir.isReadable()) {
            return std::nullopt;
        }
        const QFileInfoList infos = dir.entryInfoList(
            QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::NoSort);
        QList<AppFileEntry> entries;
        entries.reserve(infos.size());
        for (const QFileInfo& info : infos) {
            const bool link = isLink(info);
            const bool directory = info.isDir() && !link;
            // Neither a regular file, a directory nor a link: a device, pipe or socket.
            const bool special = !link && !directory && !info.isFile();
            const bool plain = !link && !directory && !special;
            entries.append(
                AppFileEntry{info.fileName(), directory, link, special, plain ? info.size() : -1});
        }
        std::sort(entries.begin(), entries.end(),
                  [](const AppFileEntry& a, const AppFileEntry& b) { return a.name < b.name; });
        return entries;
    }

    QString m_root;
    QString m_rootPrefix;
};

} // namespace

QCoro::Task<std::optional<QByteArray>> AppFiles::readUtf8(QString path) {
    const std::optional<QString> text = co_await readText(std::move(path));
    if (!text) {
        co_return std::nullopt;
    }
    co_return text->toUtf8();
}

AppFilesPtr makeLocalAppFiles(QString rootDirectory) {
    return std::make_shared<LocalAppFiles>(rootDirectory);
}

std::optional<QString> defaultAppDataDirectory() {
    const QString path = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    if (path.isEmpty()) {
        return std::nullopt;
    }
    return path;
}
