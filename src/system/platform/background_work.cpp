/*
 * Keeps one process-wide atomic count, raised for as long as each Step lives.
 */
#include "system/platform/background_work.h"

#include <atomic>

namespace background_work {
namespace {

std::atomic<int>& counter() {
    static std::atomic<int> count{0};
    return count;
}

} // namespace

Step::Step() {
    counter().fetch_add(1, std::memory_order_relaxed);
}

Step::~Step() {
    // Pairs with the acquire load in running(): whoever reads zero also sees what the ended steps
    // wrote.
    counter().fetch_sub(1, std::memory_order_release);
}

int running() {
    return counter().load(std::memory_order_acquire);
}

} // namespace background_work
