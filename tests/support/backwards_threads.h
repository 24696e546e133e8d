#pragma once

// ParallelRunners for tests of work split over threads.

#include <cstddef>
#include <functional>

// The calls run on four threads of its own, the last call first, as a worker pool may take
// them; the first exception a call throws is raised once every call has ended.
void backwardsOnThreads(std::size_t count, const std::function<void(std::size_t)>& work);

// Each call runs on a thread of its own, however little work the calls are (a pool may run small
// calls one after the other on one thread): nothing orders one call before another, so calls
// that change something they share without a lock are reported by ThreadSanitizer. The first
// exception a call throws is raised once every call has ended.
void eachOnAThreadOfItsOwn(std::size_t count, const std::function<void(std::size_t)>& work);
