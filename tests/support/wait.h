#pragma once

#include "support/settle.h"

#include <QCoro/QCoroTask>
#include <QEventLoop>
#include <QTimer>

#include <gtest/gtest.h>

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <type_traits>

// Thrown by waitFor after it has failed the running test because the task did not finish.
class WaitTimedOut : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

namespace wait_detail {

struct WaitState {
    bool done = false;
    std::exception_ptr error;
    QEventLoop* loop = nullptr;
};

template <class T>
QCoro::Task<> runTask(QCoro::Task<T> task, std::shared_ptr<WaitState> state,
                      std::shared_ptr<std::optional<T>> result) {
    try {
        result->emplace(co_await task);
    } catch (...) {
        state->error = std::current_exception();
    }
    state->done = true;
    if (state->loop) {
        state->loop->quit();
    }
}

inline QCoro::Task<> runVoidTask(QCoro::Task<> task, std::shared_ptr<WaitState> state) {
    try {
        co_await task;
    } catch (...) {
        state->error = std::current_exception();
    }
    state->done = true;
    if (state->loop) {
        state->loop->quit();
    }
}

// Runs an event loop until the state is done or the time is up; fails the test on timeout.
void spinUntilDone(WaitState& state, int timeoutMs);

} // namespace wait_detail

// Runs the event loop until the task completes and gives its value, or rethrows what it threw.
// When it has not completed after timeoutMs, the running test fails and WaitTimedOut is
// thrown (the task keeps running; it may finish later on its own).
//
// Called as waitFor(task) or waitFor(task, timeoutMs). It is a function object rather than a
// function template so that an unqualified call never also finds QCoro::waitFor through the
// task's namespace.
struct WaitForTask {
    template <class T> T operator()(QCoro::Task<T> task, int timeoutMs = 10000) const {
        auto state = std::make_shared<wait_detail::WaitState>();
        if constexpr (std::is_void_v<T>) {
            auto runner = wait_detail::runVoidTask(std::move(task), state);
            wait_detail::spinUntilDone(*state, timeoutMs);
            if (state->error) {
                std::rethrow_exception(state->error);
            }
        } else {
            auto result = std::make_shared<std::optional<T>>();
            auto runner = wait_detail::runTask(std::move(task), state, result);
            wait_detail::spinUntilDone(*state, timeoutMs);
            if (state->error) {
                std::rethrow_exception(state->error);
            }
            return std::move(**result);
        }
    }
};
inline constexpr WaitForTask waitFor{};

// Spins the event loop until the condition holds; false when it still does not after
// timeoutMs.
bool waitUntil(const std::function<bool()>& condition, int timeoutMs = 10000);
