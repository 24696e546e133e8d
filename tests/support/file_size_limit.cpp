/*
 * Caps the size of files this process writes while the object lives. The signal is ignored before
 * the limit drops, and the limit is put back before the old action returns, so no write past the
 * cap meets the default action, which ends the process.
 */
#include "support/file_size_limit.h"

#ifdef Q_OS_UNIX
#include <signal.h>
#include <sys/resource.h>

namespace {
using SignalAction = struct sigaction;
}
#endif

FileSizeLimit::FileSizeLimit(qint64 maxBytes) {
#ifdef Q_OS_UNIX
    rlimit limit{};
    if (getrlimit(RLIMIT_FSIZE, &limit) != 0) {
        return;
    }
    m_previousSoft = limit.rlim_cur;
    auto* previous = new SignalAction();
    SignalAction ignore{};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    if (sigaction(SIGXFSZ, &ignore, previous) != 0) {
        delete previous;
        return;
    }
    m_previousAction = previous;
    limit.rlim_cur = static_cast<rlim_t>(maxBytes);
    // A soft limit above the hard one is refused: with a hard limit of 1000, a request for 5000
    // becomes 1000.
    if (limit.rlim_max != RLIM_INFINITY && limit.rlim_cur > limit.rlim_max) {
        limit.rlim_cur = limit.rlim_max;
    }
    m_active = setrlimit(RLIMIT_FSIZE, &limit) == 0;
#else
    Q_UNUSED(maxBytes);
#endif
}

FileSizeLimit::~FileSizeLimit() {
#ifdef Q_OS_UNIX
    rlimit limit{};
    if (m_active && getrlimit(RLIMIT_FSIZE, &limit) == 0) {
        limit.rlim_cur = static_cast<rlim_t>(m_previousSoft);
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    if (m_previousAction != nullptr) {
        auto* previous = static_cast<SignalAction*>(m_previousAction);
        sigaction(SIGXFSZ, previous, nullptr);
        delete previous;
    }
#endif
}
