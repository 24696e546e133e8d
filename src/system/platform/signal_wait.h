#pragma once

#include <QMetaObject>
#include <QObject>
#include <QPointer>

#include <QCoro/QCoroTask>

#include <chrono>
#include <coroutine>
#include <functional>
#include <memory>

// Waiting for a signal with a time-out, for coroutines on the interface thread.
//
//     const bool came = co_await signal_wait::signalOrTimeout(run, &Run::ended, 30s);
//
// Completes with true when `signal` of `sender` is emitted, with false when `timeout` passes
// first or the sender is destroyed (or is gone already). The waiter is resumed from the event
// loop, never inside the emit, so the emitter finishes what it is doing first. A signal emitted
// before the wait begins is not seen: test the condition first.
//
// Why not QCoro 0.8's qCoro(sender, signal, timeout): it resumes the waiter inside the emit, and
// a waiter whose sender is destroyed is never resumed.
namespace signal_wait {

// The awaiter behind signalOrTimeout. Two GCC 12 faults shape it: the members of an
// aggregate-initialised temporary awaiter are destroyed twice (seen with a shared pointer
// member: its count went below zero), so it has a constructor of its own and is awaited by
// name; and an awaiter awaited by name is copied, so copies share one wait.
class Awaiter {
public:
    // Connects the signal to the given slot with the given context and returns the connection.
    using Connect = std::function<QMetaObject::Connection(QObject* context, std::function<void()>)>;

    Awaiter(QObject* sender, Connect connect, std::chrono::milliseconds timeout);
    ~Awaiter();
    Awaiter(const Awaiter&) = default;
    Awaiter& operator=(const Awaiter&) = default;

    bool await_ready() const noexcept;
    void await_suspend(std::coroutine_handle<> waiter);
    // True when the signal came.
    bool await_resume() const noexcept;

private:
    struct Wait;
    QPointer<QObject> m_sender;
    Connect m_connect;
    std::chrono::milliseconds m_timeout;
    std::shared_ptr<Wait> m_wait;
};

template <typename Sender, typename Signal>
QCoro::Task<bool> signalOrTimeout(Sender* sender, Signal signal,
                                  std::chrono::milliseconds timeout) {
    Awaiter awaiter(
        sender,
        [sender, signal](QObject* context, std::function<void()> slot) {
            return QObject::connect(sender, signal, context, std::move(slot));
        },
        timeout);
    const bool came = co_await awaiter;
    co_return came;
}

} // namespace signal_wait
