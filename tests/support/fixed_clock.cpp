#include "support/fixed_clock.h"

#include <QCoro/QCoroTimer>

#include <chrono>

namespace {

QCoro::Task<> nextTurn() {
    co_await QCoro::sleepFor(std::chrono::milliseconds(0));
}

} // namespace

QCoro::Task<> FixedClock::delay(int ms) {
    m_delays.append(ms);
    return nextTurn();
}
