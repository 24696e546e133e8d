#include "system/platform/memory_release.h"

#include <QThreadPool>

#include <atomic>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace memory_release {

void returnFreedMemory() {
#if defined(__GLIBC__)
    static std::atomic<int> requested{0};
    // The trim that runs takes every request made before it starts.
    if (requested.fetch_add(1) > 0) {
        return;
    }
    QThreadPool::globalInstance()->start([] {
        int seen = requested.load();
        for (;;) {
            malloc_trim(0);
            if (requested.compare_exchange_strong(seen, 0)) {
                return;
            }
        }
    });
#endif
}

} // namespace memory_release
