#pragma once

#include <QCoro/QCoroTask>
#include <QDateTime>

#include <memory>

// The wall clock and one-shot delays. Code that reads the time or waits takes a Clock, so that
// tests can fix the time and skip the waiting.
class Clock {
public:
    virtual ~Clock() = default;

    // The current time in UTC.
    virtual QDateTime now() const = 0;

    // Completes once, after `ms` milliseconds (at once, through the event loop, for ms <= 0).
    virtual QCoro::Task<> delay(int ms) = 0;
};

using ClockPtr = std::shared_ptr<Clock>;

// The system clock with QTimer delays.
class SystemClock final : public Clock {
public:
    QDateTime now() const override;
    QCoro::Task<> delay(int ms) override;
};
