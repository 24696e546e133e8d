#include "system/providers/content_catalog_provider.h"

#include "core/models/content_catalog.h"
#include "system/providers/language_provider.h"

#include <type_traits>

namespace {

template <class T>
ContentCatalogPtr shareCatalog(T&& catalog) {
    if constexpr (std::is_convertible_v<T, ContentCatalogPtr>) {
        return std::forward<T>(catalog);
    } else {
        return std::make_shared<const ContentCatalog>(std::forward<T>(catalog));
    }
}

} // namespace

const ProviderDef<ContentCatalogNotifier> contentCatalogProvider{
    [](StateContainer&) { return std::make_unique<ContentCatalogNotifier>(); }};

const ProviderDef<SettableHolder<bool>> newContentAvailableProvider{
    [](StateContainer&) { return std::make_unique<SettableHolder<bool>>(false); }};

QCoro::Task<ContentCatalogPtr> ContentCatalogNotifier::build() {
    QPointer<ContentCatalogNotifier> self(this);
    co_await container().get(sharedPreferencesProvider).future();
    if (!self) {
        co_return ContentCatalogPtr();
    }
    co_return shareCatalog(ContentCatalog::bundled());
}

QCoro::Task<> ContentCatalogNotifier::refreshNow() {
    QPointer<ContentCatalogNotifier> self(this);
    invalidate();
    co_await future();
    if (!self) {
        co_return;
    }
    container().get(newContentAvailableProvider).set(false);
}
