#pragma once

// Bounded waits for what the program puts off: posted events and animations. (Also included by
// support/wait.h; a test file with a waitFor of its own includes this one alone.)

// Spins the event loop until every event posted before the call has been delivered (queued
// calls and zero-delay timers among them), and what those post in turn, `rounds` steps deep;
// false when that takes longer than timeoutMs. Posted events are delivered in order, so this
// is how a test knows that something the program put off "until the next turn" has run, or
// would have run, without waiting for a guessed time.
bool waitForPostedEvents(int rounds = 2, int timeoutMs = 10000);

// Spins the event loop until no animation of any window runs any more (those that repeat for
// ever, such as a progress spinner, aside), then delivers what the last frames posted (the
// repaints); false when that takes longer than timeoutMs. An animation whose start a timer
// still puts off is not seen: wait for what that timer does instead.
bool waitForAnimations(int timeoutMs = 10000);
