#include "system/providers/favorites_provider.h"

#include "system/providers/language_provider.h"

namespace {
const QString favoritesKey = QStringLiteral("favorites");
}

const ProviderDef<FavoritesNotifier> favoritesProvider{
    [](StateContainer&) { return std::make_unique<FavoritesNotifier>(); }};

QCoro::Task<QStringList> FavoritesNotifier::build() {
    QPointer<FavoritesNotifier> self(this);
    const PreferenceStorePtr store = co_await container().get(sharedPreferencesProvider).future();
    if (!self) {
        co_return QStringList();
    }
    co_return store->getStringList(favoritesKey).value_or(QStringList());
}

QCoro::Task<> FavoritesNotifier::toggle(QString calculatorId) {
    QPointer<FavoritesNotifier> self(this);
    QStringList list = current();
    const qsizetype at = list.indexOf(calculatorId);
    if (at >= 0) {
        list.removeAt(at);
    } else {
        list.append(calculatorId);
    }
    setValue(list);
    const PreferenceStorePtr store = co_await container().get(sharedPreferencesProvider).future();
    if (!self) {
        co_return;
    }
    store->setStringList(favoritesKey, list);
}
