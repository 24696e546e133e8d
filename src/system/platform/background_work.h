#pragma once

// Counts the asynchronous steps under way that end on their own: network requests, the pauses
// between attempts and work handed to the thread pool. Each step holds a Step for as long as it
// runs, so `running()` is zero once no such step is pending. A coroutine whose owner has gone
// still ends its current step before it sees that; whoever tears everything down (the tests,
// between one test and the next) can let those steps end first.
namespace background_work {

class Step {
public:
    Step();
    ~Step();
    Step(const Step&) = delete;
    Step& operator=(const Step&) = delete;
};

// The number of steps under way, on every thread.
int running();

} // namespace background_work
