#pragma once

// How long this thread's event loop went without turning while `run` runs (the event loop
// turning inside it), seen by a ticker of `intervalMs` on it.
//
// Two measures of the longest time between two turns of the ticker:
//   - wallMs: as a clock on the wall sees it;
//   - ownMs:  the time in that gap that the thread itself spent on a core (its run time, from
//             /proc/thread-self/schedstat), the ticker's interval added: the work the program
//             did on this thread instead of turning the event loop, the same on a busy machine
//             as on a quiet one, where a wall-clock gap also counts the time another process held
//             the core or the disk. Where the system does not tell the run time, ownMs is wallMs.

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <algorithm>
#include <cstdio>

// The longest own stall the interface thread may have during the pipeline's heavy work: 50 ms
// in the optimised program, where scripts/test runs the stall tests alone. A sanitizer build
// makes that work several times slower and runs its tests beside others; there the bound still
// catches decoding, checks or cache files coming back to the interface thread (seconds at the
// test's sizes), not the last milliseconds.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr qint64 interfaceStallBoundMs = 250;
#else
inline constexpr qint64 interfaceStallBoundMs = 50;
#endif

struct Stalls {
    qint64 wallMs = 0;
    qint64 ownMs = 0;
};

// The nanoseconds this thread has run on a core so far; -1 where unknown.
inline long long runTimeNs() {
    std::FILE* file = std::fopen("/proc/thread-self/schedstat", "r");
    if (file == nullptr) {
        return -1;
    }
    unsigned long long onCpu = 0;
    const int read = std::fscanf(file, "%llu", &onCpu);
    std::fclose(file);
    return read == 1 ? static_cast<long long>(onCpu) : -1;
}

template <class Run> Stalls longestStalls(int intervalMs, Run run) {
    QElapsedTimer clock;
    Stalls longest;
    qint64 lastNs = 0;
    long long lastRunNs = 0;
    QTimer ticker;
    ticker.setTimerType(Qt::PreciseTimer);
    ticker.setInterval(intervalMs);
    const auto mark = [&] {
        lastNs = clock.nsecsElapsed();
        lastRunNs = runTimeNs();
    };
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        const qint64 nowNs = clock.nsecsElapsed();
        const long long runNs = runTimeNs();
        const qint64 gapNs = nowNs - lastNs;
        const qint64 ownNs =
            runNs >= 0 && lastRunNs >= 0
                ? std::min<qint64>(gapNs, qint64(intervalMs) * 1000000 + (runNs - lastRunNs))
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
