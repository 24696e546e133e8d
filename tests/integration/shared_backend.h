#pragma once

#include "support/real_backend.h"

// The one real back end of the integration test program, with the sample content published in
// "content_bundles": started by the first test that asks for it, stopped when the program's
// tests have run. Null (and the asking test failed) when it did not start.
RealBackend* sharedBackend();
