#include "support/backwards_threads.h"

#include <atomic>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

void backwardsOnThreads(std::size_t count, const std::function<void(std::size_t)>& work) {
    std::atomic<std::size_t> left{count};
    std::exception_ptr error;
    std::mutex mutex;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&] {
            for (std::size_t n = left--; n > 0 && n <= count; n = left--) {
                try {
                    work(n - 1);
                } catch (...) {
                    const std::lock_guard lock(mutex);
                    error = error ? error : std::current_exception();
                }
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    if (error) {
        std::rethrow_exception(error);
    }
}

void eachOnAThreadOfItsOwn(std::size_t count, const std::function<void(std::size_t)>& work) {
    std::exception_ptr error;
    std::mutex mutex;
    std::vector<std::thread> threads;
    threads.reserve(count);
    for (std::size_t n = 0; n < count; ++n) {
        threads.emplace_back([&, n] {
            try {
                work(n);
            } catch (...) {
                const std::lock_guard lock(mutex);
                error = error ? error : std::current_exception();
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    if (error) {
        std::rethrow_exception(error);
    }
}
