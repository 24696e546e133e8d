#pragma once

#include "system/providers/state_container.h"

#include <QStringList>

// The favourite calculator ids in the order they were added, stored under "favorites".
class FavoritesNotifier : public AsyncHolder<QStringList> {
    Q_OBJECT
public:
    // Removes the id when present, else appends it; publishes first, then stores.
    QCoro::Task<> toggle(QString calculatorId);

    QStringList current() const { return state().valueOr({}); }

protected:
    QCoro::Task<QStringList> build() override;
};

extern const ProviderDef<FavoritesNotifier> favoritesProvider;
