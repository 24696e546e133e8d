#include "system/platform/atomic_file.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <unistd.h>
#endif

namespace atomic_file {

bool write(const QString& path, const QByteArray& bytes, QString* error) {
    const auto fail = [error](const QString& reason) {
        if (error != nullptr) {
            *error = reason;
        }
        return false;
    };
    QSaveFile file(path);
    // Unbuffered: each write goes to the disk at once and reports how much it wrote, so a
    // write cut short by a full disk is seen here instead of being lost in a final flush.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        return fail(file.errorString());
    }
    qint64 written = 0;
    while (written < bytes.size()) {
        const qint64 n = file.write(bytes.constData() + written, bytes.size() - written);
        if (n <= 0) {
            const QString reason = file.errorString();
            file.cancelWriting();
            return fail(reason.isEmpty() ? QStringLiteral("Short write") : reason);
        }
        written += n;
    }
    if (file.error() != QFileDevice::NoError) {
        const QString reason = file.errorString();
        file.cancelWriting();
        return fail(reason);
    }
    if (!file.commit()) {
        return fail(file.errorString());
    }
    syncDirectory(QFileInfo(path).absolutePath());
    return true;
}

bool syncDirectory(const QString& directory) {
#ifdef Q_OS_UNIX
    const QByteArray native = QFile::encodeName(directory);
    const int fd = ::open(native.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    ::fsync(fd); // some file systems do not sync directories; nothing more can be done then
    ::close(fd);
    return true;
#else
    Q_UNUSED(directory);
    return true;
#endif
}

} // namespace atomic_file
