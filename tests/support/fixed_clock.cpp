/*
 * Keeps a time that moves only when a test moves it, and queues what waits for it. Held delays
 * park their coroutine handle in m_held and calls wait in m_pending; advanceMs sets the new time,
 * then resumes the ended waiters, then makes the due calls, all on the caller's stack.
 */
#include "support/fixed_clock.h"

#include <QCoro/QCoroTimer>

#include <algorithm>
#include <chrono>

namespace {

QCoro::Task<> nextTurn() {
    co_await QCoro::sleepFor(std::chrono::milliseconds(0));
}

} // namespace

// Suspends until the clock has reached `end`.
struct FixedClock::Until {
    FixedClock* clock;
    QDateTime end;

    bool await_ready() const noexcept { return clock->m_now >= end; }
    void await_suspend(std::coroutine_handle<> waiter) { clock->m_held.append({end, waiter}); }
    void await_resume() const noexcept {}
};

QCoro::Task<> FixedClock::delay(int ms) {
    m_delays.append(ms);
    // An empty m_holdMs differs from every ms, so nothing is held then.
    if (m_holdMs != ms) {
        return nextTurn();
    }
    // The clock and the end are parameters, not captures, because a coroutine copies its
    // parameters into its frame, while captures would die with this temporary lambda.
    return [](FixedClock* clock, QDateTime end) -> QCoro::Task<> {
        co_await Until{clock, std::move(end)};
    }(this, m_now.addMSecs(ms));
}

void FixedClock::callAfter(int ms, QObject* context, std::function<void()> then) {
    m_calls.append(ms);
    m_pending.append({m_now.addMSecs(std::max(ms, 0)), context, std::move(then)});
}

void FixedClock::advanceMs(qint64 ms) {
    m_now = m_now.addMSecs(ms);
    std::stable_sort(m_held.begin(), m_held.end(),
                     [](const Held& a, const Held& b) { return a.end < b.end; });
    while (!m_held.isEmpty() && m_held.first().end <= m_now) {
        const std::coroutine_handle<> waiter = m_held.takeFirst().waiter;
        waiter.resume();
    }
    // A call may ask for another; that one comes at a later advance.
    std::stable_sort(m_pending.begin(), m_pending.end(),
                     [](const Pending& a, const Pending& b) { return a.end < b.end; });
    // Due calls leave m_pending before the first one runs, so a call may append to that list
    // during the loop.
    QList<Pending> due;
    while (!m_pending.isEmpty() && m_pending.first().end <= m_now) {
        due.append(m_pending.takeFirst());
    }
    for (const Pending& call : due) {
        if (call.context) {
            call.then();
        }
    }
}
