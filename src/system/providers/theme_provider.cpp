/*
 * Converts the light or dark choice to and from its stored text, makes the holder of that choice,
 * and flips it on request.
 */
#include "system/providers/theme_provider.h"

namespace {
const QString darkText = QStringLiteral("dark");
const QString lightText = QStringLiteral("light");
} // namespace

std::optional<ThemeMode> PreferenceForm<ThemeMode>::read(const PreferenceStore& store,
                                                         const QString& key) {
    const std::optional<QString> text = store.getString(key);
    // Nothing stored is reported as no value instead of light, so the caller can tell it from a
    // stored choice.
    if (!text) {
        return std::nullopt;
    }
    return *text == darkText ? ThemeMode::dark : ThemeMode::light;
}

QCoro::Task<bool> PreferenceForm<ThemeMode>::write(PreferenceStore& store, const QString& key,
                                                   ThemeMode mode) {
    return store.setString(key, mode == ThemeMode::dark ? darkText : lightText);
}

const ProviderDef<ThemeNotifier> themeProvider{[](StateContainer&) {
    return std::make_unique<ThemeNotifier>();
}};

QCoro::Task<> ThemeNotifier::toggle() {
    // An empty value compares unequal to dark, which is why a toggle before loading picks dark.
    const ThemeMode next = state().value == ThemeMode::dark ? ThemeMode::light : ThemeMode::dark;
    co_await save(next, Publish::withWrite);
}
