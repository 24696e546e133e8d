/*
 * Keeps the favourites list: a toggle edits a copy of the published list and hands the whole list
 * to the base holder's save.
 */
#include "system/providers/favorites_provider.h"

const ProviderDef<FavoritesNotifier> favoritesProvider{[](StateContainer&) {
    return std::make_unique<FavoritesNotifier>();
}};

QCoro::Task<> FavoritesNotifier::toggle(QString calculatorId) {
    QStringList list = current();
    const qsizetype at = list.indexOf(calculatorId);
    if (at >= 0) {
        list.removeAt(at);
    } else {
        list.append(calculatorId);
    }
    co_await save(std::move(list), Publish::thenWrite);
}
