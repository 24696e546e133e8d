/*
 * Waits by spinning the event loop, each wait with a time limit. Animations are waited for first,
 * then the posted events they leave behind.
 */
#include "support/settle.h"

#include <QAbstractAnimation>
#include <QApplication>
#include <QTest>
#include <QWidget>

#include <memory>

namespace {

bool anAnimationRuns() {
    for (QWidget* window : QApplication::topLevelWidgets()) {
        for (const QAbstractAnimation* animation : window->findChildren<QAbstractAnimation*>()) {
            // A negative loop count means that the animation repeats for ever, and waiting for it
            // would only run into the time limit.
            if (animation->state() == QAbstractAnimation::Running && animation->loopCount() >= 0) {
                return true;
            }
        }
    }
    return false;
}

} // namespace

bool waitForPostedEvents(int rounds, int timeoutMs) {
    for (int round = 0; round < rounds; ++round) {
        // Goes to the end of the queue: once it has run, everything posted before it has.
        auto delivered = std::make_shared<bool>(false);
        // The flag is shared because this call may still be queued, and run later, after a timeout
        // has ended the function.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [delivered] { *delivered = true; }, Qt::QueuedConnection);
        if (!QTest::qWaitFor([delivered] { return *delivered; }, timeoutMs)) {
            return false;
        }
    }
    return true;
}

bool waitForAnimations(int timeoutMs) {
    return QTest::qWaitFor([] { return !anAnimationRuns(); }, timeoutMs) &&
           waitForPostedEvents(2, timeoutMs);
}
