/*
 * Starts one back end on the first request and gives every caller the same pointer. The slot and
 * the failure flag are function-local statics, created on first use. A failed start is remembered,
 * so later calls report a failure at once instead of trying again. A registered test environment
 * stops the back end.
 */
#include "integration/shared_backend.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

std::unique_ptr<RealBackend>& backendSlot() {
    static std::unique_ptr<RealBackend> backend;
    return backend;
}

bool& startFailed() {
    static bool failed = false;
    return failed;
}

// Stops the back end after the last test, while the application object still exists.
class StopBackend : public ::testing::Environment {
public:
    void TearDown() override { backendSlot().reset(); }
};

// GoogleTest takes ownership of the environment, which has to be registered before the tests run;
// static initialization does that.
const auto* const registered = ::testing::AddGlobalTestEnvironment(new StopBackend);

} // namespace

RealBackend* sharedBackend() {
    (void)registered;
    std::unique_ptr<RealBackend>& backend = backendSlot();
    if (!backend && !startFailed()) {
        backend = std::make_unique<RealBackend>();
        if (!backend->start(RealBackend::sampleContentDir())) {
            backend.reset();
            startFailed() = true;
        }
    }
    if (!backend) {
        ADD_FAILURE() << "the back end did not start";
    }
    return backend.get();
}
