#pragma once

// Starts the application's state over a sync test world (tests/system): its preference file,
// its back end's sync service and its clock, and waits until the catalog holder has built and
// every sync it queued has ended.

#include "system/content_sync_test_support.h"

#include "system/providers/content_catalog_provider.h"
#include "system/providers/preference_holder.h"
#include "system/providers/state_container.h"
#include "ui/platform/clock_provider.h"

namespace sync_world {

inline QCoro::Task<PreferenceStorePtr> ready(PreferenceStorePtr store) {
    co_return store;
}

inline void startOver(sync_test::World& w, StateContainer& container) {
    // Retries wait briefly: a test's only long waits are the ones it looks at.
    w.service.retryDelay = std::chrono::milliseconds(7);
    const PreferenceStorePtr store = w.folder.reopenPreferences();
    container.overrideProvider(sharedPreferencesProvider, [store](StateContainer&) {
        return std::make_unique<PreferenceStoreHolder>(
            [store](StateContainer&) { return ready(store); });
    });
    const ContentSyncService service = w.service;
    container.overrideProvider(contentSyncServiceProvider, [service](StateContainer&) {
        return std::make_unique<ContentSyncServiceHolder>(service);
    });
    const ClockPtr clock = w.folder.clock();
    container.overrideProvider(
        clockProvider, [clock](StateContainer&) { return std::make_unique<ClockHolder>(clock); });
    auto& catalog = container.get(contentCatalogProvider);
    ASSERT_TRUE(waitUntil([&] { return !catalog.state().loading; }, 60000));
    waitFor(catalog.syncsSettled(), 60000);
}

} // namespace sync_world
