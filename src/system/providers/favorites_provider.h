#pragma once

#include "system/platform/preference_keys.h"
#include "system/providers/preference_holder.h"

#include <QStringList>

// The favourite calculator ids in the order they were added, stored under "favorites".
class FavoritesNotifier : public PreferenceHolder<QStringList> {
    Q_OBJECT
public:
    FavoritesNotifier() : PreferenceHolder(preference_keys::favorites, QStringList()) {}

    // Removes the id when present, else appends it; publishes first, then stores.
    QCoro::Task<> toggle(QString calculatorId);

    QStringList current() const { return state().valueOr({}); }
};

extern const ProviderDef<FavoritesNotifier> favoritesProvider;
