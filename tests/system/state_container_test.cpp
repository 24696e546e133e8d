#include "system/providers/state_container.h"

#include <QCoro/QCoroTimer>
#include <QTest>
#include <QTimer>

#include "support/settle.h"

#include <gtest/gtest.h>

#include <deque>

namespace system_state_container_test {

namespace {

// A build whose outcome the test decides: each build waits until the test answers it.
struct Script {
    std::deque<std::function<int()>> answers; // a value, or throw
    int builds = 0;
};

QCoro::Task<int> scriptedBuild(Script* script) {
    ++script->builds;
    QTimer timer;
    timer.setSingleShot(true);
    timer.start(5);
    co_await timer;
    while (script->answers.empty()) {
        timer.start(5);
        co_await timer;
    }
    auto answer = script->answers.front();
    script->answers.pop_front();
    co_return answer();
}

const ProviderDef<FutureHolder<int>> numberProvider{[](StateContainer&) {
    return std::make_unique<FutureHolder<int>>(
        [](StateContainer&) -> QCoro::Task<int> { co_return 1; });
}};

bool waitFor(const std::function<bool()>& done) {
    return QTest::qWaitFor(done, 5000);
}

} // namespace

TEST(StateHolder, ReloadKeepsThePreviousValueAndErrorVisible) {
    Script script;
    StateContainer container;
    container.overrideProvider(numberProvider, [&script](StateContainer&) {
        return std::make_unique<FutureHolder<int>>(
            [&script](StateContainer&) { return scriptedBuild(&script); });
    });
    auto& holder = container.get(numberProvider);
    EXPECT_TRUE(holder.state().loading);
    EXPECT_FALSE(holder.state().hasValue());
    EXPECT_EQ(holder.state().valueOr(-1), -1);

    script.answers.push_back([] { return 7; });
    ASSERT_TRUE(waitFor([&] { return !holder.state().loading; }));
    EXPECT_EQ(holder.state().value, 7);

    // A reload that fails keeps the value and adds the error.
    holder.invalidate();
    EXPECT_TRUE(holder.state().loading);
    EXPECT_EQ(holder.state().value, 7);
    script.answers.push_back([]() -> int { throw std::runtime_error("Exception: offline"); });
    ASSERT_TRUE(waitFor([&] { return !holder.state().loading; }));
    EXPECT_EQ(holder.state().value, 7);
    EXPECT_EQ(holder.state().error, QStringLiteral("Exception: offline"));

    // While the next reload runs the error stays visible; success clears it.
    holder.invalidate();
    EXPECT_TRUE(holder.state().loading);
    EXPECT_EQ(holder.state().error, QStringLiteral("Exception: offline"));
    script.answers.push_back([] { return 8; });
    ASSERT_TRUE(waitFor([&] { return !holder.state().loading; }));
    EXPECT_EQ(holder.state().value, 8);
    EXPECT_FALSE(holder.state().hasError());
    EXPECT_EQ(script.builds, 3);
}

TEST(StateHolder, OnlyTheNewestOfOverlappingBuildsIsPublished) {
    Script script;
    StateContainer container;
    container.overrideProvider(numberProvider, [&script](StateContainer&) {
        return std::make_unique<FutureHolder<int>>(
            [&script](StateContainer&) { return scriptedBuild(&script); });
    });
    auto& holder = container.get(numberProvider);
    holder.invalidate(); // a second build starts before the first has an answer
    int published = 0;
    QObject::connect(&holder, &StateHolderBase::changed, [&] {
        if (!holder.state().loading) {
            ++published;
        }
    });
    script.answers.push_back([] { return 1; });
    script.answers.push_back([] { return 2; });
    ASSERT_TRUE(waitFor([&] { return script.answers.empty() && !holder.state().loading; }));
    // Both builds have ended; whatever the older one's end put off has run too.
    ASSERT_TRUE(waitForPostedEvents());
    EXPECT_EQ(published, 1);
    EXPECT_EQ(holder.state().value, 2);
}

TEST(StateHolder, ContainerMakesEachHolderOnceAndSettableHoldersNotify) {
    StateContainer container;
    auto& first = container.get(numberProvider);
    auto& again = container.get(numberProvider);
    EXPECT_EQ(&first, &again);
    ASSERT_TRUE(waitFor([&] { return first.state().hasValue(); }));
    EXPECT_EQ(first.state().value, 1);

    SettableHolder<bool> flag(false);
    int changes = 0;
    QObject::connect(&flag, &StateHolderBase::changed, [&] { ++changes; });
    flag.set(true);
    EXPECT_TRUE(flag.value());
    EXPECT_EQ(changes, 1);
}

TEST(StateHolder, AContainerGoneMidBuildLeavesNothingBehind) {
    Script script;
    {
        StateContainer container;
        container.overrideProvider(numberProvider, [&script](StateContainer&) {
            return std::make_unique<FutureHolder<int>>(
                [&script](StateContainer&) { return scriptedBuild(&script); });
        });
        container.get(numberProvider);
    }
    script.answers.push_back([] { return 3; });
    // The build finishes after its holder is gone; it must not touch it (ASan watches), nor
    // what it puts off until the next turn.
    ASSERT_TRUE(waitFor([&] { return script.answers.empty(); }));
    ASSERT_TRUE(waitForPostedEvents());
}

} // namespace system_state_container_test
