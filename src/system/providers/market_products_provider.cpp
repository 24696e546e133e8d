#include "system/providers/market_products_provider.h"

#include "system/providers/language_provider.h"

namespace {
const QString enabledKey = QStringLiteral("market_products.enabled");
}

const ProviderDef<MarketProductsEnabledNotifier> marketProductsEnabledProvider{[](StateContainer&) {
    return std::make_unique<MarketProductsEnabledNotifier>();
}};

QCoro::Task<bool> MarketProductsEnabledNotifier::build() {
    QPointer<MarketProductsEnabledNotifier> self(this);
    const PreferenceStorePtr store = co_await container().get(sharedPreferencesProvider).future();
    if (!self) {
        co_return false;
    }
    co_return store->getBool(enabledKey).value_or(true);
}

QCoro::Task<> MarketProductsEnabledNotifier::setEnabled(bool enabled) {
    QPointer<MarketProductsEnabledNotifier> self(this);
    const PreferenceStorePtr store = co_await container().get(sharedPreferencesProvider).future();
    if (!self) {
        co_return;
    }
    co_await store->setBool(enabledKey, enabled); // its success flag is not looked at
    if (!self) {
        co_return;
    }
    setValue(enabled);
}
