#pragma once

#include <QtGlobal>

// Makes every file this process writes stop growing at `maxBytes`, as a full disk does: a write
// past the limit is cut short, the next one fails (RLIMIT_FSIZE, with SIGXFSZ ignored). The
// previous limit and signal action come back when the helper goes away. Unix only; elsewhere
// isActive() is false.
class FileSizeLimit {
public:
    explicit FileSizeLimit(qint64 maxBytes);
    ~FileSizeLimit();
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

    bool isActive() const { return m_active; }

private:
    bool m_active = false;
    quint64 m_previousSoft = 0;
    void* m_previousAction = nullptr;
};
