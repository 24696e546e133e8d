#pragma once

// How long this thread's event loop went without turning while `run` runs (the event loop
// turning inside it), seen by a ticker of `intervalMs` on it.
//
// Two measures of the longest time between two turns of the ticker:
//   - wallMs: as a clock on the wall sees it;
//   - ownMs:  the time in that gap that the thread itself spent on a core (its CPU time, to the
//             nanosecond: the scheduler's statistics file counts it only at each of its ticks,
//             4 ms apart on some machines), the ticker's interval added: the work the program
//             did on this thread instead of turning the event loop, much the same on a busy
//             machine as on a quiet one, where a wall-clock gap also counts the time another
//             process held the core or the disk. Where the system does not tell the run time,
//             ownMs is wallMs.
//
// A test holds neither to a number of milliseconds: how fast a core runs differs between
// machines, builds (a sanitizer build is several times slower) and moments (other work on the
// machine shares the core's caches). It compares the own stall with a baseline measured in the
// same process and run, next to it (the same work over a small share of the content), as a ratio
// (stallRatio), and it counts the work that makes a stall (longestStallsCounting: rows built,
// chunks read or decoded on the interface thread), which is the same on any machine. Each is
// measured once and that figure is the one checked. The 50 ms bound itself is the benchmarks'
// (scripts/bench), on a machine of known speed.

#include <QElapsedTimer>
#include <QEventLoop>
#include <QObject>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <functional>
#include <string>

// The bound the benchmarks hold the optimised program's wall-clock gaps to (50 ms), and the
// looser one a sanitizer build had while checks held own stalls to a number; it stays for the
// code that still names it, which the ratios above replace.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr qint64 interfaceStallBoundMs = 250;
#else
inline constexpr qint64 interfaceStallBoundMs = 50;
#endif

struct Stalls {
    qint64 wallMs = 0;
    qint64 ownMs = 0;
};

// The stalls of a run and a count of work over it: the most of that work done between two
// turns of the ticker (the work that made a gap), and all of it.
struct CountedStalls {
    Stalls stalls;
    quint64 mostInAGap = 0;
    quint64 total = 0;
};

// The nanoseconds this thread has run on a core so far; -1 where unknown.
inline long long runTimeNs() {
    timespec now{};
    if (clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now) != 0) {
        return -1;
    }
    return static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

// The stalls while `run` runs, and the rise of `count()` (a running count the code keeps)
// between two turns of the ticker: its largest, and its whole.
template <class Count, class Run>
CountedStalls longestStallsCounting(int intervalMs, Count count, Run run) {
    QElapsedTimer clock;
    CountedStalls out;
    qint64 lastNs = 0;
    long long lastRunNs = 0;
    quint64 lastCount = 0;
    QTimer ticker;
    ticker.setTimerType(Qt::PreciseTimer);
    ticker.setInterval(intervalMs);
    const auto mark = [&] {
        lastNs = clock.nsecsElapsed();
        lastRunNs = runTimeNs();
        lastCount = quint64(count());
    };
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        const qint64 nowNs = clock.nsecsElapsed();
        const long long runNs = runTimeNs();
        const quint64 counted = quint64(count());
        const qint64 gapNs = nowNs - lastNs;
        const qint64 ownNs =
            runNs >= 0 && lastRunNs >= 0
                ? std::min<qint64>(gapNs, qint64(intervalMs) * 1000000 + (runNs - lastRunNs))
                : gapNs;
        out.stalls.wallMs = std::max(out.stalls.wallMs, gapNs / 1000000);
        out.stalls.ownMs = std::max(out.stalls.ownMs, ownNs / 1000000);
        out.mostInAGap = std::max(out.mostInAGap, counted - lastCount);
        mark();
    });
    clock.start();
    ticker.start();
    mark();
    const quint64 first = lastCount;
    run();
    ticker.stop();
    // The stretch after the last turn counts as a gap of its own, which the run's end closes:
    // a run that ends before the ticker first turns (work done at once, a first frame drawn as
    // a window shows) has that one gap.
    const qint64 endNs = clock.nsecsElapsed();
    const long long endRunNs = runTimeNs();
    const qint64 tailNs = endNs - lastNs;
    const qint64 tailOwnNs =
        endRunNs >= 0 && lastRunNs >= 0
            ? std::min<qint64>(tailNs, qint64(intervalMs) * 1000000 + (endRunNs - lastRunNs))
            : tailNs;
    out.stalls.wallMs = std::max(out.stalls.wallMs, tailNs / 1000000);
    out.stalls.ownMs = std::max(out.stalls.ownMs, tailOwnNs / 1000000);
    const quint64 last = quint64(count());
    out.mostInAGap = std::max(out.mostInAGap, last - lastCount);
    out.total = last - first;
    return out;
}

template <class Run> Stalls longestStalls(int intervalMs, Run run) {
    return longestStallsCounting(
               intervalMs, [] { return 0; }, std::move(run))
        .stalls;
}

// The stalls of the ticker with nothing to do, over `turns` of its turns: the baseline of a
// step's fixed cost (its own stall is the interval and the ticker's own bit of work).
inline Stalls idleStalls(int intervalMs, int turns = 10) {
    return longestStalls(intervalMs, [intervalMs, turns] {
        QEventLoop loop;
        QTimer turn;
        turn.setInterval(intervalMs);
        int left = turns;
        QObject::connect(&turn, &QTimer::timeout, &loop, [&] {
            if (--left <= 0) {
                loop.quit();
            }
        });
        turn.start();
        loop.exec();
    });
}

// The own stall of a run against the baseline's: how many times longer the interface thread
// worked without turning its event loop. The baseline's own stall holds at least the ticker's
// interval, so the ratio never divides by a vanishing figure.
inline double stallRatio(const Stalls& measured, const Stalls& baseline) {
    return double(measured.ownMs) / double(std::max<qint64>(baseline.ownMs, 1));
}

// A step measured three times, one right after the other, each once: the ticker with nothing
// to do, the step over a small share of the content, and the step over the whole of it. The
// whole's own stall against the share's is what grows with the content (growth); the longer of
// the two against the shorter (apart) also catches a stall that comes with one run and not the
// other, which the content does not explain either. The share's against the idle ticker's
// (fixedCost) is what the step costs whatever the content, in units of the ticker's interval:
// it scales with the machine's speed, so it holds only a catch for a catastrophe.
struct StallComparison {
    const char* name = "";
    Stalls idle;
    Stalls share;
    Stalls whole;

    double fixedCost() const { return stallRatio(share, idle); }
    double growth() const { return stallRatio(whole, share); }
    double apart() const { return std::max(growth(), stallRatio(share, whole)); }
    // "first download: idle 10 ms, share 12 ms (1.20x), whole 20 ms (1.67x); wall clock 10,
    // 15, 31 ms"
    std::string figures() const {
        char text[256];
        std::snprintf(text, sizeof text,
                      "%s: own stall idle %lld ms, share %lld ms (%.2fx), whole %lld ms (%.2fx); "
                      "wall clock %lld, %lld, %lld ms",
                      name, static_cast<long long>(idle.ownMs), static_cast<long long>(share.ownMs),
                      fixedCost(), static_cast<long long>(whole.ownMs), growth(),
                      static_cast<long long>(idle.wallMs), static_cast<long long>(share.wallMs),
                      static_cast<long long>(whole.wallMs));
        return text;
    }
};

// "31 ms against 12 ms (2.6x); wall clock 35 against 14 ms": the figures a check prints.
inline std::string stallFigures(const Stalls& measured, const Stalls& baseline) {
    char text[160];
    std::snprintf(text, sizeof text,
                  "own %lld ms against %lld ms (%.2fx); wall clock %lld against %lld ms",
                  static_cast<long long>(measured.ownMs), static_cast<long long>(baseline.ownMs),
                  stallRatio(measured, baseline), static_cast<long long>(measured.wallMs),
                  static_cast<long long>(baseline.wallMs));
    return text;
}
