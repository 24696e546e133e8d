// The application state a benchmark builds its screens on: the preferences in a file of its
// own, and a catalog holder of the benchmark's that publishes the catalogs it is given.
#pragma once

#include "system/platform/preference_store.h"
#include "system/providers/content_catalog_provider.h"
#include "system/providers/preference_holder.h"

#include <QString>

#include <memory>

inline QCoro::Task<PreferenceStorePtr> openedPreferences(QString path) {
    co_return co_await openPreferenceStore(path);
}

// The preferences of `container` read from and written to the file `path`.
inline void usePreferencesAt(StateContainer& container, const QString& path) {
    container.overrideProvider(sharedPreferencesProvider, [path](StateContainer&) {
        return std::make_unique<PreferenceStoreHolder>(
            [path](StateContainer&) { return openedPreferences(path); });
    });
}

// Puts a `Holder` (a ContentCatalogNotifier) in place of the catalog's holder of `container`,
// made at once, and returns it.
template <class Holder> Holder* useGivenCatalog(StateContainer& container) {
    Holder* given = nullptr;
    container.overrideProvider(contentCatalogProvider, [&given](StateContainer&) {
        auto made = std::make_unique<Holder>();
        given = made.get();
        return made;
    });
    container.get(contentCatalogProvider);
    return given;
}
