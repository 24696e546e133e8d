#pragma once

// Threads of the worker pool (system/platform/worker_threads.h) held busy until release() or
// the end of the scope: work handed to a worker meanwhile (an index build, a ranking) waits in
// the pool's queue, so a test sees what the interface shows while that work is on its way, and
// then lets it run. (The toolkit's own pool, which its painting uses, is left alone.)
//
// With one thread left free, queued work runs on that thread one task after the other, in
// turn: drainFreeThread() waits, without turning the event loop, until what was queued before
// it has ended.

#include "system/platform/worker_threads.h"

#include <QSemaphore>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

class HeldWorkers {
public:
    explicit HeldWorkers(int leftFree = 0)
        : m_count(std::max(0, int(worker_threads::maxThreads()) - leftFree)) {
        for (int i = 0; i < m_count; ++i) {
            worker_threads::detail::postToWorkerPool([this] {
                m_started.release();
                m_gate.acquire();
                m_ended.release();
            });
        }
        // Once every holder runs, whatever comes next waits behind them.
        EXPECT_TRUE(m_started.tryAcquire(m_count, 60000));
    }
    ~HeldWorkers() {
        release();
        // The holders end before their semaphores go.
        EXPECT_TRUE(m_ended.tryAcquire(m_count, 60000));
    }
    HeldWorkers(const HeldWorkers&) = delete;
    HeldWorkers& operator=(const HeldWorkers&) = delete;

    void release() {
        if (!m_released) {
            m_released = true;
            m_gate.release(m_count);
        }
    }

    // With a thread left free: until the work queued so far has run on it.
    bool drainFreeThread() {
        auto done = std::make_shared<QSemaphore>();
        worker_threads::detail::postToWorkerPool([done] { done->release(); });
        return done->tryAcquire(1, 60000);
    }

private:
    int m_count;
    bool m_released = false;
    QSemaphore m_started;
    QSemaphore m_gate;
    QSemaphore m_ended;
};
