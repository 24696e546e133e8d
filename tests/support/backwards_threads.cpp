/*
 * Runs numbered calls on threads and hands the first exception back to the caller. Both runners
 * wrap each call in FirstError::run, so that no exception leaves a thread and ends the process,
 * and joinAndRethrow waits for all threads before it reads the error, which therefore needs no
 * lock there.
 */
#include "support/backwards_threads.h"

#include <atomic>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

namespace {

// The first exception the threads' work threw, thrown again once they have all ended.
class FirstError {
public:
    template <class Work> void run(Work&& work) {
        try {
            work();
        } catch (...) {
            const std::lock_guard lock(m_mutex);
            m_error = m_error ? m_error : std::current_exception();
        }
    }
    void joinAndRethrow(std::vector<std::thread>& threads) {
        for (std::thread& thread : threads) {
            thread.join();
        }
        if (m_error) {
            std::rethrow_exception(m_error);
        }
    }

private:
    std::exception_ptr m_error;
    std::mutex m_mutex;
};

} // namespace

void backwardsOnThreads(std::size_t count, const std::function<void(std::size_t)>& work) {
    std::atomic<std::size_t> left{count};
    FirstError error;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&] {
            // The decrement yields the value before it: with count 3 the calls get 2, 1, 0. The
            // thread that draws 0 wraps the counter round, so later draws exceed count and stop
            // too.
            for (std::size_t n = left--; n > 0 && n <= count; n = left--) {
                error.run([&] { work(n - 1); });
            }
        });
    }
    error.joinAndRethrow(threads);
}

void eachOnAThreadOfItsOwn(std::size_t count, const std::function<void(std::size_t)>& work) {
    FirstError error;
    std::vector<std::thread> threads;
    threads.reserve(count);
    for (std::size_t n = 0; n < count; ++n) {
        // n is copied because the loop changes it while the threads run.
        threads.emplace_back([&, n] { error.run([&] { work(n); }); });
    }
    error.joinAndRethrow(threads);
}
