/*
 * Drives the worker pool and the coroutine lock from the test's own thread, which also serves as
 * the interface thread. Work goes out through onWorkerThread as a task, and waitFor brings back
 * its value or exception. Timing is pinned by a gate that holds workers in place, while atomic
 * counters record how many calls overlap. The lock test needs no workers: its coroutines
 * interleave on one thread, in the order they were started.
 */
#include "system/platform/background_work.h"
#include "system/platform/fifo_lock.h"
#include "system/platform/worker_threads.h"

#include "support/wait.h"

#include <QCoro/QCoroTimer>
#include <QObject>
#include <QPointer>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

namespace system_platform_worker_threads_test {

namespace {

using worker_threads::inParallel;
using worker_threads::onWorkerThread;

// A gate the workers wait at until the test opens it.
struct Gate {
    std::mutex mutex;
    std::condition_variable opened;
    bool open = false;
    void release() {
        {
            // The flag changes under the mutex, so a worker between its check and its sleep cannot
            // miss the wake-up. It is never reset: a worker that arrives after the release passes
            // straight through.
            const std::lock_guard lock(mutex);
            open = true;
        }
        opened.notify_all();
    }
    void pass() {
        std::unique_lock lock(mutex);
        opened.wait(lock, [this] { return open; });
    }
};

// Counts the calls running at once and keeps the highest count seen.
struct Concurrency {
    std::atomic<int> now{0};
    std::atomic<int> most{0};
    void enter() {
        const int running = ++now;
        int seen = most.load();
        // A failed exchange reloads seen, so the loop ends once another thread has stored a count
        // at least as high. With running 3 and seen 2, a rival storing 4 makes seen 4 and nothing
        // is overwritten.
        while (running > seen && !most.compare_exchange_weak(seen, running)) {
        }
    }
    void leave() { --now; }
};

// Yields the thread on which the exception was caught, or null if the work did not throw, so one
// comparison checks both the rethrow and the thread.
QCoro::Task<QThread*> threadAfterThrowingWork() {
    std::function<int()> work = []() -> int {
        throw std::runtime_error("worker failed");
    };
    try {
        co_await onWorkerThread(std::move(work));
    } catch (const std::runtime_error& error) {
        if (std::string(error.what()) != "worker failed") {
            throw;
        }
        co_return QThread::currentThread();
    }
    co_return nullptr;
}

TEST(WorkerThreads, AnExceptionOfTheWorkIsRethrownInTheAwaitingCoroutineOnItsThread) {
    QThread* resumedOn = waitFor(threadAfterThrowingWork());
    EXPECT_EQ(resumedOn, QThread::currentThread());

    // Work that threw must leave the pool usable: the next call still delivers its value.
    std::function<int()> work = [] {
        return 42;
    };
    EXPECT_EQ(waitFor(onWorkerThread(std::move(work))), 42);
}

// An owner that starts work on a worker and is destroyed before the work ends.
class Owner : public QObject {
public:
    // After the co_await, this may point to a destroyed object. The QPointer and the parameters
    // live in the coroutine frame, so they stay usable, and m_value is touched only once self is
    // known to be set. The work captures just the gate, so the worker never reaches into the
    // owner.
    QCoro::Task<> start(Gate* gate, bool* sawOwnerGone) {
        QPointer<Owner> self(this);
        std::function<int()> work = [gate] {
            gate->pass();
            return 7;
        };
        const int value = co_await onWorkerThread(std::move(work));
        if (!self) {
            *sawOwnerGone = true;
            co_return;
        }
        m_value = value;
    }
    int m_value = 0;
};

TEST(WorkerThreads, AnOwnerDestroyedWhileItsWorkRunsIsNoticedWhenTheWorkEnds) {
    Gate gate;
    bool sawOwnerGone = false;
    auto* owner = new Owner;
    // The coroutine runs at once up to its co_await, and the closed gate keeps the work from
    // ending. The owner is therefore deleted while the work is pending; opening the gate first
    // would lose that order.
    QCoro::Task<> running = owner->start(&gate, &sawOwnerGone);
    delete owner;
    gate.release();
    waitFor(std::move(running));
    EXPECT_TRUE(sawOwnerGone);
    EXPECT_TRUE(waitUntil([] { return background_work::running() == 0; }));
}

TEST(WorkerThreads, MoreTasksThanThreadsAllRunAndNeverMoreAtOnceThanThePoolHolds) {
    // With 4 threads this makes 13 tasks: three full rounds and one left over, so some must queue.
    const int tasks = int(worker_threads::maxThreads()) * 3 + 1;
    Concurrency concurrency;
    Gate gate;
    std::vector<QCoro::Task<int>> pending;
    for (int i = 0; i < tasks; ++i) {
        std::function<int()> work = [&concurrency, &gate, i] {
            concurrency.enter();
            gate.pass();
            concurrency.leave();
            return i;
        };
        pending.push_back(onWorkerThread(std::move(work)));
    }
    // The gate opens only after the pool has filled. Opened earlier, quick tasks could finish
    // before the others start and the peak would stay below the limit.
    EXPECT_TRUE(
        waitUntil([&] { return concurrency.most.load() == int(worker_threads::maxThreads()); }));
    gate.release();
    int sum = 0;
    for (QCoro::Task<int>& task : pending) {
        sum += waitFor(std::move(task));
    }
    // Each task returns its own index, so 13 tasks give 0 + 1 + ... + 12 = 78; a single lost
    // result other than index 0 changes the sum.
    EXPECT_EQ(sum, tasks * (tasks - 1) / 2);
    EXPECT_LE(concurrency.most.load(), int(worker_threads::maxThreads()));
}

TEST(WorkerThreads, InParallelRunsEveryCallOnceOnBoundedThreadsEvenFromEveryWorkerAtOnce) {
    // Every worker of the pool fans out at the same time: the helpers they ask for exceed the
    // helper pool, and each call still runs exactly once, with no deadlock.
    const int fans = int(worker_threads::maxThreads());
    constexpr std::size_t calls = 500;
    Concurrency concurrency;
    std::vector<QCoro::Task<std::size_t>> pending;
    for (int f = 0; f < fans; ++f) {
        std::function<std::size_t()> work = [&concurrency] {
            std::vector<std::atomic<int>> ran(calls);
            // Counts this fan alone, while the outer counter spans all fans together.
            Concurrency mine;
            inParallel(calls, [&](std::size_t i) {
                mine.enter();
                concurrency.enter();
                ++ran[i];
                concurrency.leave();
                mine.leave();
            });
            std::size_t once = 0;
            for (const std::atomic<int>& count : ran) {
                once += count.load() == 1 ? 1 : 0;
            }
            // A fan that exceeded its bound reports 0, so comparing the result with calls checks
            // both the bound and the single run of each call.
            return mine.most.load() <= int(worker_threads::maxThreads()) ? once : 0;
        };
        pending.push_back(onWorkerThread(std::move(work)));
    }
    for (QCoro::Task<std::size_t>& task : pending) {
        EXPECT_EQ(waitFor(std::move(task), 60000), calls);
    }
    // The callers and the shared helper pool together.
    EXPECT_LE(concurrency.most.load(), 2 * int(worker_threads::maxThreads()));
}

TEST(WorkerThreads, InParallelRethrowsTheFirstFailureAfterTheOtherCallsEndAndRefusesTheInterface) {
    std::function<std::string()> work = [] {
        std::atomic<int> running{0};
        std::atomic<bool> overlapAfterThrow{false};
        try {
            inParallel(64, [&](std::size_t i) {
                ++running;
                if (i == 3) {
                    // The count drops before the throw too; otherwise the failing call itself
                    // would look like one still running.
                    --running;
                    throw std::invalid_argument("call 3 failed");
                }
                --running;
            });
        } catch (const std::invalid_argument& error) {
            // Nothing of the fan runs once the failure has reached the caller.
            overlapAfterThrow = running.load() != 0;
            return overlapAfterThrow ? std::string("still running") : std::string(error.what());
        }
        return std::string("no failure");
    };
    EXPECT_EQ(waitFor(onWorkerThread(std::move(work))), "call 3 failed");
    // Called directly on the test's thread rather than through a worker, the fan-out is refused
    // with a logic_error.
    EXPECT_THROW(inParallel(2, [](std::size_t) {}), std::logic_error);
}

QCoro::Task<> takeInTurn(FifoLock* lock, std::vector<int>* order, int id, bool fail) {
    co_await lock->lock();
    FifoLockGuard guard(*lock);
    order->push_back(id);
    // Suspends while the lock is held, so the later turns are started and queue up behind this
    // one.
    co_await QCoro::sleepFor(std::chrono::milliseconds(0));
    if (fail) {
        throw std::runtime_error("holder failed");
    }
}

TEST(WorkerThreads, FifoLockServesInTheOrderAskedAndIsReleasedByAHolderThatThrows) {
    FifoLock lock;
    std::vector<int> order;
    std::vector<QCoro::Task<>> turns;
    turns.push_back(takeInTurn(&lock, &order, 1, true));
    turns.push_back(takeInTurn(&lock, &order, 2, false));
    turns.push_back(takeInTurn(&lock, &order, 3, true));
    turns.push_back(takeInTurn(&lock, &order, 4, false));
    EXPECT_EQ(order, std::vector<int>{1}); // the first took the free lock at once
    // Turns 1 and 3 fail while holding the lock; turns 2 and 4 can finish only if the guard
    // released it during unwinding.
    EXPECT_THROW(waitFor(std::move(turns[0])), std::runtime_error);
    waitFor(std::move(turns[1]));
    EXPECT_THROW(waitFor(std::move(turns[2])), std::runtime_error);
    waitFor(std::move(turns[3]));
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3, 4}));
    EXPECT_FALSE(lock.isLocked());
}

} // namespace

} // namespace system_platform_worker_threads_test
