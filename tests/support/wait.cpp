/*
 * Spins a nested event loop that either the finishing task or a single-shot timer quits; `done`
 * alone then tells success from timeout.
 */
#include "support/wait.h"

#include <QTest>

namespace wait_detail {

void spinUntilDone(WaitState& state, int timeoutMs) {
    if (!state.done) {
        QEventLoop loop;
        QTimer timer;
        timer.setSingleShot(true);
        QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
        state.loop = &loop;
        timer.start(timeoutMs);
        loop.exec();
        // The task may still finish after a timeout, when this local loop no longer exists.
        state.loop = nullptr;
    }
    if (!state.done) {
        ADD_FAILURE() << "The awaited task did not finish within " << timeoutMs << " ms";
        throw WaitTimedOut("waitFor timed out");
    }
}

} // namespace wait_detail

bool waitUntil(const std::function<bool()>& condition, int timeoutMs) {
    return QTest::qWaitFor(condition, timeoutMs);
}
