#pragma once

#include "system/platform/clock.h"

#include <QList>

// A clock for tests: the time stands where the test puts it, and a delay completes on the next
// turn of the event loop, whatever its length. The delays asked for are recorded.
class FixedClock final : public Clock {
public:
    explicit FixedClock(QDateTime now = QDateTime(QDate(2024, 1, 15), QTime(9, 30), Qt::UTC))
        : m_now(std::move(now)) {}

    QDateTime now() const override { return m_now; }
    QCoro::Task<> delay(int ms) override;

    void setNow(QDateTime now) { m_now = std::move(now); }
    void advanceMs(qint64 ms) { m_now = m_now.addMSecs(ms); }
    // The lengths of the delays asked for, in order.
    const QList<int>& requestedDelays() const { return m_delays; }

private:
    QDateTime m_now;
    QList<int> m_delays;
};
