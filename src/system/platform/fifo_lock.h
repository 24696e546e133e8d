#pragma once

#include <coroutine>
#include <deque>

// An asynchronous lock for coroutines on the interface thread: whoever asks first gets it
// first. Taking a free lock does not suspend; a waiter is resumed from the event loop once the
// holder before it unlocks, so no caller runs inside another's unlock. Not for use across
// threads.
//
//     co_await lock.lock();
//     FifoLockGuard guard(lock); // unlocks when the scope ends, also on an exception
class FifoLock {
public:
    class Awaiter {
    public:
        explicit Awaiter(FifoLock& lock) : m_lock(lock) {}
        bool await_ready() noexcept;
        void await_suspend(std::coroutine_handle<> waiter);
        void await_resume() const noexcept {}

    private:
        FifoLock& m_lock;
    };

    FifoLock() = default;
    FifoLock(const FifoLock&) = delete;
    FifoLock& operator=(const FifoLock&) = delete;

    // Completes when the caller holds the lock; callers are served in the order they asked.
    Awaiter lock() { return Awaiter(*this); }
    // Hands the lock to the next waiter, or frees it.
    void unlock();

    bool isLocked() const { return m_locked; }

private:
    bool m_locked = false;
    std::deque<std::coroutine_handle<>> m_waiters;
};

// Takes over a lock already held and unlocks it when it goes away.
class FifoLockGuard {
public:
    explicit FifoLockGuard(FifoLock& lock) : m_lock(lock) {}
    ~FifoLockGuard() { m_lock.unlock(); }
    FifoLockGuard(const FifoLockGuard&) = delete;
    FifoLockGuard& operator=(const FifoLockGuard&) = delete;

private:
    FifoLock& m_lock;
};
