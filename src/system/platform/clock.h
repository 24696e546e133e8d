#pragma once

#include <QCoro/QCoroTask>
#include <QDateTime>

#include <functional>
#include <memory>

class QObject;

// The wall clock and one-shot delays. Code that reads the time or waits takes a Clock, so that
// tests can fix the time and skip the waiting.
class Clock {
public:
    virtual ~Clock() = default;

    // The current time in UTC.
    virtual QDateTime now() const = 0;

    // Completes once, after `ms` milliseconds (at once, through the event loop, for ms <= 0).
    virtual QCoro::Task<> delay(int ms) = 0;

    // Calls `then` once, on the calling thread, `ms` milliseconds from now, unless `context`
    // has gone by then. For long waits that whoever asked may give up: nothing waits on it, and
    // it is dropped with its context.
    virtual void callAfter(int ms, QObject* context, std::function<void()> then) = 0;
};

using ClockPtr = std::shared_ptr<Clock>;

// The system clock with QTimer delays.
class SystemClock final : public Clock {
public:
    QDateTime now() const override;
    QCoro::Task<> delay(int ms) override;
    void callAfter(int ms, QObject* context, std::function<void()> then) override;
};
