#pragma once

#include "system/platform/clock.h"

#include <QList>
#include <QObject>
#include <QPointer>

#include <coroutine>
#include <functional>
#include <optional>

// A clock for tests: the time stands where the test puts it, and a delay completes on the next
// turn of the event loop, whatever its length. The delays asked for are recorded.
//
// With holdDelaysOf(ms), a delay of exactly that length asked for from then on completes only
// once the test has moved the clock past its end (advanceMs), so a test can look at what shows
// just before and just after a timed step while other waits run as usual.
//
// A callAfter comes only once the test has moved the clock past its end (and is dropped when
// its context has gone by then), whatever its length; the calls asked for are recorded.
class FixedClock final : public Clock {
public:
    explicit FixedClock(QDateTime now = QDateTime(QDate(2024, 1, 15), QTime(9, 30), Qt::UTC))
        : m_now(std::move(now)) {}

    QDateTime now() const override { return m_now; }
    QCoro::Task<> delay(int ms) override;
    void callAfter(int ms, QObject* context, std::function<void()> then) override;

    void setNow(QDateTime now) { m_now = std::move(now); }
    // Moves the time on; held delays that have ended by then complete, in the order they end.
    void advanceMs(qint64 ms);
    // The lengths of the delays asked for, in order.
    const QList<int>& requestedDelays() const { return m_delays; }
    // The lengths of the calls asked for (callAfter), in order, and those still to come.
    const QList<int>& requestedCalls() const { return m_calls; }
    qsizetype pendingCalls() const { return m_pending.size(); }

    void holdDelaysOf(int ms) { m_holdMs = ms; }
    void stopHolding() { m_holdMs.reset(); }
    // Held delays that have not ended yet.
    qsizetype heldDelays() const { return m_held.size(); }

private:
    struct Held {
        QDateTime end;
        std::coroutine_handle<> waiter;
    };
    struct Until;
    struct Pending {
        QDateTime end;
        QPointer<QObject> context;
        std::function<void()> then;
    };

    QDateTime m_now;
    QList<int> m_delays;
    QList<int> m_calls;
    QList<Pending> m_pending;
    std::optional<int> m_holdMs;
    QList<Held> m_held;
};
