#include "system/platform/worker_threads.h"

#include <QCoreApplication>
#include <QThread>
#include <QtGlobal>

#if defined(__linux__)
#include <sys/resource.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>

namespace worker_threads {
namespace {

// A fixed number of threads at most, started when work waits and none is free, kept for the
// life of the process. The pools are never destroyed (threads that wait on them at exit stay
// blocked until the process ends).
class Pool {
public:
    explicit Pool(std::size_t limit) : m_limit(std::max<std::size_t>(1, limit)) {}

    // Queues the task; starts a thread when the task would otherwise wait and the limit allows.
    // False (the task dropped) when no thread runs and none could be started.
    bool post(std::function<void()> task) {
        std::unique_lock lock(m_mutex);
        m_queue.push_back(std::move(task));
        if (m_queue.size() > m_idle && m_threads < m_limit) {
            try {
                std::thread(&Pool::run, this).detach();
                ++m_threads;
            } catch (const std::system_error&) {
                if (m_threads == 0) {
                    std::function<void()> dropped = std::move(m_queue.back());
                    m_queue.pop_back();
                    lock.unlock();
                    return false;
                }
                // The threads that run take it in turn.
            }
        }
        lock.unlock();
        m_wake.notify_one();
        return true;
    }

    // Drops what waits and waits until what runs has ended.
    void finish() {
        std::deque<std::function<void()>> dropped;
        std::unique_lock lock(m_mutex);
        dropped.swap(m_queue);
        m_done.wait(lock, [this] { return m_busy == 0; });
        lock.unlock();
        dropped.clear();
    }

private:
    void run() {
        yieldToInterface();
        std::unique_lock lock(m_mutex);
        for (;;) {
            ++m_idle;
            m_wake.wait(lock, [this] { return !m_queue.empty(); });
            --m_idle;
            std::function<void()> task = std::move(m_queue.front());
            m_queue.pop_front();
            ++m_busy;
            lock.unlock();
            task();
            task = nullptr;
            lock.lock();
            --m_busy;
            if (m_busy == 0) {
                m_done.notify_all();
            }
        }
    }

    const std::size_t m_limit;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_done;
    std::deque<std::function<void()>> m_queue;
    std::size_t m_threads = 0;
    std::size_t m_idle = 0;
    std::size_t m_busy = 0;
};

Pool& workerPool() {
    static Pool* pool = new Pool(maxThreads());
    return *pool;
}

// The helpers of inParallel: one thread fewer than the processor has, the caller being one.
Pool& parallelPool() {
    static Pool* pool = new Pool(maxThreads() > 1 ? maxThreads() - 1 : 1);
    return *pool;
}

// What the calls of one inParallel share. Helpers that start late, after the caller has
// closed it, leave at once without touching the work.
struct Fan {
    std::atomic<std::size_t> next{0};
    std::size_t count = 0;
    const std::function<void(std::size_t)>* work = nullptr;
    std::mutex mutex;
    std::condition_variable idle;
    std::size_t active = 0;
    bool closed = false;
    std::exception_ptr error;

    void runCalls() {
        for (std::size_t i = next++; i < count; i = next++) {
            try {
                (*work)(i);
            } catch (...) {
                const std::lock_guard lock(mutex);
                if (!error) {
                    error = std::current_exception();
                }
                next = count;
            }
        }
    }
};

} // namespace

void yieldToInterface() {
#if defined(__linux__)
    // A worker gives way to the interface thread where both want the same core (a machine
    // with two cores, say): a nice value of its own, set once per thread.
    thread_local bool lowered = false;
    if (!lowered) {
        lowered = true;
        setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), 5);
    }
#endif
}

bool onInterfaceThread() {
    const QCoreApplication* app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

std::size_t maxThreads() {
    return std::size_t(std::max(1, QThread::idealThreadCount()));
}

namespace detail {

bool postToWorkerPool(std::function<void()> task) {
    return workerPool().post(std::move(task));
}

} // namespace detail

void inParallel(std::size_t count, const std::function<void(std::size_t)>& work) {
    if (onInterfaceThread()) {
        throw std::logic_error("inParallel must not run on the interface thread.");
    }
    if (count == 0) {
        return;
    }
    auto fan = std::make_shared<Fan>();
    fan->count = count;
    fan->work = &work;
    const std::size_t helpers = std::min(count, maxThreads()) - 1;
    for (std::size_t h = 0; h < helpers; ++h) {
        const bool queued = parallelPool().post([fan] {
            {
                const std::lock_guard lock(fan->mutex);
                if (fan->closed) {
                    return;
                }
                ++fan->active;
            }
            fan->runCalls();
            const std::lock_guard lock(fan->mutex);
            if (--fan->active == 0) {
                fan->idle.notify_all();
            }
        });
        if (!queued) {
            qWarning("No helper thread could be started; the work runs on fewer threads.");
            break;
        }
    }
    fan->runCalls();
    std::unique_lock lock(fan->mutex);
    fan->closed = true;
    fan->idle.wait(lock, [&fan] { return fan->active == 0; });
    // Taken out: a late helper, which drops the last share of the fan, holds no reference to it.
    if (std::exception_ptr error = std::exchange(fan->error, nullptr)) {
        std::rethrow_exception(error);
    }
}

void finishWorkerPool() {
    workerPool().finish();
}

} // namespace worker_threads
