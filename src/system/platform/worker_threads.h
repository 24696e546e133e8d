#pragma once

// Moving pure, heavy work off the interface thread. Work handed here shares nothing that
// changes and touches no QObject; its result is handed back whole.
//
//   co_await onWorkerThread(work)   runs work() on a thread of the worker pool; the awaiting
//                                   coroutine resumes on its own thread with the result, or
//                                   with the exception work() threw, rethrown there. The
//                                   interface thread never waits on the pool.
//   inParallel(count, work)         fans work(0..count-1) out over at most as many threads as
//                                   the processor has, the calling one included. Only ever
//                                   called on a worker (inside onWorkerThread).
//   releaseOnWorker(value)          drops the caller's share of a large value on a worker.
//   releaseOnWorkerAndReturnMemory  the same, then gives the freed memory back to the system.
//
// Both pools are bounded by the processor's thread count and keep their threads for the life
// of the process. A thread that cannot be started never ends the process: inParallel leaves
// its share to the threads that run (the caller always among them), and onWorkerThread, when
// no worker runs at all, gives the awaiting coroutine a WorkerStartError.

#include "system/platform/background_work.h"
#include "system/platform/memory_release.h"

#include <QCoro/QCoroFuture>
#include <QCoro/QCoroTask>
#include <QFuture>
#include <QPromise>

#include <atomic>
#include <cstddef>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <utility>

namespace worker_threads {

// No worker thread runs and none could be started.
class WorkerStartError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Lowers the calling worker thread's priority below the interface thread's (once per thread).
void yieldToInterface();

// True on the thread of the application object (the interface thread).
bool onInterfaceThread();

// The most threads either pool runs at once: the processor's thread count.
std::size_t maxThreads();

namespace detail {

// Queues `task` on the worker pool. False when no worker runs and none could be started; the
// task is then dropped without running.
bool postToWorkerPool(std::function<void()> task);

// What a worker hands back to the awaiting coroutine: the result or the exception. `ready` is
// set (release) once the worker has written them and read (acquire) before the coroutine reads
// them: the future already orders the two, but inside Qt's own locks, which a race detector
// does not see; the flag states the order in the C++ memory model as well.
template <class T> struct Handover {
    std::optional<T> value;
    std::exception_ptr error;
    std::atomic<bool> ready{false};
};

} // namespace detail

// Runs `work` on a thread of the worker pool and resumes the caller on its own thread with the
// result; an exception thrown by `work` is rethrown in the caller. The result is handed over by
// moving it (a future would keep a copy of its own, to be copied out and freed on the awaiting
// thread); what the work held is freed on the worker before the caller resumes.
template <class T> QCoro::Task<T> onWorkerThread(std::function<T()> work) {
    const background_work::Step step;
    auto handover = std::make_shared<detail::Handover<T>>();
    auto promise = std::make_shared<QPromise<void>>();
    QFuture<void> done = promise->future();
    promise->start();
    const bool queued =
        detail::postToWorkerPool([promise, handover, work = std::move(work)]() mutable {
            yieldToInterface();
            try {
                handover->value.emplace(work());
            } catch (...) {
                handover->error = std::current_exception();
            }
            work = nullptr;
            handover->ready.store(true, std::memory_order_release);
            promise->finish();
        });
    if (!queued) {
        throw WorkerStartError("No worker thread could be started.");
    }
    co_await done;
    if (!handover->ready.load(std::memory_order_acquire)) {
        throw WorkerStartError("The work was dropped before a worker ran it.");
    }
    // The exception is taken out, so that the worker's share of the hand-over, which it may
    // drop after the caller has caught it, holds no reference to it.
    if (std::exception_ptr error = std::exchange(handover->error, nullptr)) {
        std::rethrow_exception(error);
    }
    co_return std::move(*handover->value);
}

// Drops the caller's share of a large value on a worker, so that freeing it costs the
// interface thread nothing (or here, when no worker can take it).
template <class T> void releaseOnWorker(std::shared_ptr<T> value) {
    if (value) {
        // A task that no worker takes is dropped here, and the value with it.
        detail::postToWorkerPool([value = std::move(value)]() mutable { value.reset(); });
    }
}

// releaseOnWorker, and once the value is freed the allocator gives what it kept of it back to
// the system (memory_release::returnFreedMemory): for a large value replaced whole, such as an
// index, whose memory would otherwise stay with the process.
template <class T> void releaseOnWorkerAndReturnMemory(std::shared_ptr<T> value) {
    if (value) {
        detail::postToWorkerPool([value = std::move(value)]() mutable {
            value.reset();
            memory_release::returnFreedMemory();
        });
    }
}

// Runs work(0) ... work(count - 1) on up to maxThreads() threads, this one included, and
// returns when every call that started has ended. The calls must share nothing they change.
// The first exception a call throws stops the calls not yet begun and is rethrown here once
// the others have ended. Refuses (std::logic_error) to run on the interface thread.
void inParallel(std::size_t count, const std::function<void(std::size_t)>& work);

// Drops the work queued on the worker pool that has not started and waits until the work
// that runs has ended. For the end of the process.
void finishWorkerPool();

} // namespace worker_threads
