#include "system/platform/fifo_lock.h"

#include <QCoreApplication>
#include <QMetaObject>

bool FifoLock::Awaiter::await_ready() noexcept {
    if (!m_lock.m_locked) {
        m_lock.m_locked = true;
        return true;
    }
    return false;
}

void FifoLock::Awaiter::await_suspend(std::coroutine_handle<> waiter) {
    m_lock.m_waiters.push_back(waiter);
}

void FifoLock::unlock() {
    if (m_waiters.empty()) {
        m_locked = false;
        return;
    }
    // The lock passes straight to the next waiter (it stays locked), so nobody who asks
    // meanwhile can overtake it.
    const std::coroutine_handle<> next = m_waiters.front();
    m_waiters.pop_front();
    QCoreApplication* app = QCoreApplication::instance();
    if (app == nullptr) {
        next.resume();
        return;
    }
    QMetaObject::invokeMethod(
        app, [next] { next.resume(); }, Qt::QueuedConnection);
}
