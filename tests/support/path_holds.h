// What stands at a path, as lstat tells it (a link is a link, not what it names): the tests of
// the running application's socket check that a path still holds the same file.
#pragma once

#include <QFile>
#include <QString>

#include <optional>
#include <sys/stat.h>

struct PathHolds {
    mode_t type = 0;
    dev_t device = 0;
    ino_t inode = 0;
    bool operator==(const PathHolds&) const = default;
};

inline std::optional<PathHolds> whatIsAt(const QString& path) {
    struct stat info {};
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0) {
        return std::nullopt;
    }
    return PathHolds{mode_t(info.st_mode & S_IFMT), info.st_dev, info.st_ino};
}
