#include "system/platform/signal_wait.h"

#include <QCoreApplication>
#include <QTimer>

#include <utility>

namespace signal_wait {

// One wait; the slots that may end it reach it through a weak pointer, so none of them outlives
// it in effect.
struct Awaiter::Wait {
    std::coroutine_handle<> waiter;
    bool came = false;
    // Owns the connections and the timer: deleting it ends them all.
    QObject* context = new QObject;

    ~Wait() { endConnections(); }

    void endConnections() {
        if (context) {
            std::exchange(context, nullptr)->deleteLater();
        }
    }

    // The first end of the wait resumes the waiter, from the event loop.
    void end(bool signalCame) {
        const std::coroutine_handle<> handle = std::exchange(waiter, {});
        if (!handle) {
            return;
        }
        came = signalCame;
        endConnections();
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [handle] { handle.resume(); }, Qt::QueuedConnection);
    }
};

Awaiter::Awaiter(QObject* sender, Connect connect, std::chrono::milliseconds timeout)
    : m_sender(sender), m_connect(std::move(connect)), m_timeout(timeout),
      m_wait(std::make_shared<Wait>()) {}

Awaiter::~Awaiter() = default;

bool Awaiter::await_ready() const noexcept {
    return m_sender.isNull();
}

void Awaiter::await_suspend(std::coroutine_handle<> waiter) {
    m_wait->waiter = waiter;
    const std::weak_ptr<Wait> weak = m_wait;
    const auto ender = [weak](bool came) {
        return [weak, came] {
            if (const std::shared_ptr<Wait> wait = weak.lock()) {
                wait->end(came);
            }
        };
    };
    QObject* context = m_wait->context;
    m_connect(context, ender(true));
    QObject::connect(m_sender.data(), &QObject::destroyed, context, ender(false));
    QTimer::singleShot(m_timeout, context, ender(false));
}

bool Awaiter::await_resume() const noexcept {
    return m_wait->came;
}

} // namespace signal_wait
