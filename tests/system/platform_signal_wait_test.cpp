// Waiting for a signal with a time-out: which end wins, and that the waiter resumes from the
// event loop, never inside the emit.

#include "system/platform/signal_wait.h"

#include "support/settle.h"
#include "support/wait.h"

#include <QElapsedTimer>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

namespace system_platform_signal_wait_test {

namespace {

// Emits QObject::objectNameChanged, telling whether the emit is still running.
struct Emitter : QObject {
    bool emitting = false;
    int fired = 0;
    void fire() {
        emitting = true;
        // The counter makes each name differ from the last ("1", then "2"); QObject emits
        // objectNameChanged only when the name really changes, so a constant name would emit just
        // once.
        setObjectName(QString::number(++fired));
        emitting = false;
    }
};

struct Outcome {
    bool came = false;
    bool resumedInsideEmit = false;
    bool done = false;
};

// The outcome is held by value in the coroutine frame, so it outlives a test block that is left
// early by a failed ASSERT.
QCoro::Task<> await(Emitter* emitter, std::chrono::milliseconds timeout,
                    std::shared_ptr<Outcome> outcome) {
    // This pointer turns null when the emitter is destroyed, so the check after the wait does not
    // read a flag in a dead object.
    const QPointer<QObject> watched(emitter);
    outcome->came =
        co_await signal_wait::signalOrTimeout(emitter, &QObject::objectNameChanged, timeout);
    outcome->resumedInsideEmit = watched && emitter->emitting;
    outcome->done = true;
}

} // namespace

TEST(PlatformSignalWait, TheFirstEndWins) {
    {
        SCOPED_TRACE("the signal");
        Emitter emitter;
        auto outcome = std::make_shared<Outcome>();
        // The returned task is dropped and the coroutine goes on by itself. The 30 s time-out lies
        // far beyond the 5 s limit of waitUntil below, so an end in time can only come from the
        // signal.
        await(&emitter, std::chrono::seconds(30), outcome);
        EXPECT_FALSE(outcome->done);
        QTimer::singleShot(20, &emitter, [&] {
            emitter.fire();
            emitter.fire(); // a second emit resumes nothing
        });
        ASSERT_TRUE(waitUntil([&] { return outcome->done; }, 5000));
        EXPECT_TRUE(outcome->came);
        EXPECT_FALSE(outcome->resumedInsideEmit);
    }
    {
        SCOPED_TRACE("the time-out");
        Emitter emitter;
        auto outcome = std::make_shared<Outcome>();
        QElapsedTimer elapsed;
        elapsed.start();
        await(&emitter, std::chrono::milliseconds(100), outcome);
        ASSERT_TRUE(waitUntil([&] { return outcome->done; }, 5000));
        EXPECT_FALSE(outcome->came);
        // The bound is 10 ms below the time-out, which leaves room for a timer that fires slightly
        // early.
        EXPECT_GE(elapsed.elapsed(), 90);
        emitter.fire(); // after the wait: nothing happens
        waitForPostedEvents();
    }
    {
        SCOPED_TRACE("the sender destroyed");
        auto emitter = std::make_unique<Emitter>();
        auto outcome = std::make_shared<Outcome>();
        await(emitter.get(), std::chrono::seconds(30), outcome);
        // Destruction has to end the wait long before its 30 s are over, and it counts as no
        // signal.
        emitter.reset();
        ASSERT_TRUE(waitUntil([&] { return outcome->done; }, 5000));
        EXPECT_FALSE(outcome->came);
    }
}

} // namespace system_platform_signal_wait_test
