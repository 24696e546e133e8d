#pragma once

// How long this thread's event loop went without turning: the longest time between two turns
// of a ticker of `intervalMs` on it while `run` runs (the event loop turning inside it).

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <algorithm>

template <class Run> qint64 longestStall(int intervalMs, Run run) {
    QElapsedTimer clock;
    clock.start();
    qint64 last = clock.elapsed();
    qint64 longest = 0;
    QTimer ticker;
    ticker.setTimerType(Qt::PreciseTimer);
    ticker.setInterval(intervalMs);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        const qint64 now = clock.elapsed();
        longest = std::max(longest, now - last);
        last = now;
    });
    ticker.start();
    last = clock.elapsed();
    run();
    ticker.stop();
    return longest;
}
