#pragma once

// A ParallelRunner for tests of work split over threads: the calls run on four threads of its
// own, the last call first, as a worker pool may take them; the first exception a call throws
// is raised once every call has ended.

#include <cstddef>
#include <functional>

void backwardsOnThreads(std::size_t count, const std::function<void(std::size_t)>& work);
