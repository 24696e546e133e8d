#include "support/wait.h"

#include <QAbstractAnimation>
#include <QApplication>
#include <QTest>
#include <QWidget>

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

bool waitForPostedEvents(int rounds, int timeoutMs) {
    for (int round = 0; round < rounds; ++round) {
        // Goes to the end of the queue: once it has run, everything posted before it has.
        auto delivered = std::make_shared<bool>(false);
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [delivered] { *delivered = true; }, Qt::QueuedConnection);
        if (!waitUntil([delivered] { return *delivered; }, timeoutMs)) {
            return false;
        }
    }
    return true;
}

namespace {

bool anAnimationRuns() {
    for (QWidget* window : QApplication::topLevelWidgets()) {
        for (const QAbstractAnimation* animation : window->findChildren<QAbstractAnimation*>()) {
            if (animation->state() == QAbstractAnimation::Running && animation->loopCount() >= 0) {
                return true;
            }
        }
    }
    return false;
}

} // namespace

bool waitForAnimations(int timeoutMs) {
    return waitUntil([] { return !anAnimationRuns(); }, timeoutMs) &&
           waitForPostedEvents(2, timeoutMs);
}
