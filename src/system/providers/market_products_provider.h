#pragma once

#include "system/providers/state_container.h"

// The market-products switch, stored under "market_products.enabled"; on when nothing is
// stored. Readers treat a switch without a value (still loading, or failed) as off.
class MarketProductsEnabledNotifier : public AsyncHolder<bool> {
    Q_OBJECT
public:
    // Stores the flag, waits for the write, then publishes it.
    QCoro::Task<> setEnabled(bool enabled);

    // What every reader uses: the switch's value, false while it has none.
    bool isEnabled() const { return state().valueOr(false); }

protected:
    QCoro::Task<bool> build() override;
};

extern const ProviderDef<MarketProductsEnabledNotifier> marketProductsEnabledProvider;
