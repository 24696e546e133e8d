/*
 * Reads UTC time and waits on Qt timers, treating negative delays as zero.
 */
#include "system/platform/clock.h"

#include "system/platform/background_work.h"

#include <QCoro/QCoroTimer>
#include <QTimer>

#include <algorithm>
#include <chrono>

namespace {

QCoro::Task<> sleepMs(int ms) {
    // Lives in the coroutine frame across the wait, so running() counts the pause until it ends.
    const background_work::Step step;
    co_await QCoro::sleepFor(std::chrono::milliseconds(std::max(ms, 0)));
}

} // namespace

QDateTime SystemClock::now() const {
    return QDateTime::currentDateTimeUtc();
}

QCoro::Task<> SystemClock::delay(int ms) {
    return sleepMs(ms);
}

void SystemClock::callAfter(int ms, QObject* context, std::function<void()> then) {
    // Holds no Step, so running() does not count this wait.
    QTimer::singleShot(std::max(ms, 0), Qt::CoarseTimer, context, std::move(then));
}
