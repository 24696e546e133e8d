#pragma once

#include <cstddef>
#include <functional>

// What runs work(0) ... work(count - 1) and returns once every call has ended. The calls may run
// side by side in any order (worker_threads::inParallel on a worker); a call that throws ends
// the run with that exception. Pure work in the core takes one of these to split itself over
// threads it cannot start on its own.
using ParallelRunner =
    std::function<void(std::size_t count, const std::function<void(std::size_t)>& work)>;

namespace parallel_runner {

// Runs the calls one after the other on the calling thread.
inline void oneByOne(std::size_t count, const std::function<void(std::size_t)>& work) {
    for (std::size_t i = 0; i < count; ++i) {
        work(i);
    }
}

} // namespace parallel_runner
