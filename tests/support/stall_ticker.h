#pragma once

// How long this thread's event loop went without turning while `run` runs (the event loop
// turning inside it), seen by a ticker of `intervalMs` on it.
//
// Two measures of the longest time between two turns of the ticker:
//   - wallMs: as a clock on the wall sees it;
//   - ownMs:  the same, less the time in that gap that the thread was ready to run but waited
//             for a core that the system gave to another thread or process (its run-queue
//             delay, from /proc/thread-self/schedstat). What is left is the time the thread
//             spent working or blocked: what the program itself made the interface wait, the
//             same on a busy machine as on a quiet one. Where the system does not tell the
//             delay, ownMs is wallMs.

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <algorithm>
#include <cstdio>

struct Stalls {
    qint64 wallMs = 0;
    qint64 ownMs = 0;
};

// The nanoseconds this thread has waited on the run queue so far; -1 where unknown.
inline long long runQueueWaitNs() {
    std::FILE* file = std::fopen("/proc/thread-self/schedstat", "r");
    if (file == nullptr) {
        return -1;
    }
    unsigned long long onCpu = 0;
    unsigned long long waiting = 0;
    const int read = std::fscanf(file, "%llu %llu", &onCpu, &waiting);
    std::fclose(file);
    return read == 2 ? static_cast<long long>(waiting) : -1;
}

template <class Run> Stalls longestStalls(int intervalMs, Run run) {
    QElapsedTimer clock;
    Stalls longest;
    qint64 lastNs = 0;
    long long lastWaitNs = 0;
    QTimer ticker;
    ticker.setTimerType(Qt::PreciseTimer);
    ticker.setInterval(intervalMs);
    const auto mark = [&] {
        lastNs = clock.nsecsElapsed();
        lastWaitNs = runQueueWaitNs();
    };
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        const qint64 nowNs = clock.nsecsElapsed();
        const long long waitNs = runQueueWaitNs();
        const qint64 gapNs = nowNs - lastNs;
        const qint64 ownNs =
            waitNs >= 0 && lastWaitNs >= 0 ? std::max<qint64>(0, gapNs - (waitNs - lastWaitNs))
                                           : gapNs;
        longest.wallMs = std::max(longest.wallMs, gapNs / 1000000);
        longest.ownMs = std::max(longest.ownMs, ownNs / 1000000);
        mark();
    });
    clock.start();
    ticker.start();
    mark();
    run();
    ticker.stop();
    return longest;
}
