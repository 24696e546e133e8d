#include "system/providers/theme_provider.h"

#include "system/providers/language_provider.h"

namespace {
const QString themeKey = QStringLiteral("theme");
const QString darkText = QStringLiteral("dark");
} // namespace

const ProviderDef<ThemeNotifier> themeProvider{
    [](StateContainer&) { return std::make_unique<ThemeNotifier>(); }};

QCoro::Task<ThemeMode> ThemeNotifier::build() {
    QPointer<ThemeNotifier> self(this);
    const PreferenceStorePtr store = co_await container().get(sharedPreferencesProvider).future();
    if (!self) {
        co_return ThemeMode::light;
    }
    co_return store->getString(themeKey) == darkText ? ThemeMode::dark : ThemeMode::light;
}

QCoro::Task<> ThemeNotifier::toggle() {
    QPointer<ThemeNotifier> self(this);
    const std::optional<ThemeMode> previous = state().value;
    const ThemeMode next =
        previous == ThemeMode::dark ? ThemeMode::light : ThemeMode::dark;
    const PreferenceStorePtr store = co_await container().get(sharedPreferencesProvider).future();
    if (!self) {
        co_return;
    }
    store->setString(themeKey, next == ThemeMode::dark ? darkText : QStringLiteral("light"));
    setValue(next);
}
