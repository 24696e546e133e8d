/*
 * Opens the preference store at its default path for the holders that share it, and saves the
 * chosen interface language through the preference holder's base class.
 */
#include "system/providers/language_provider.h"

const ProviderDef<PreferenceStoreHolder> sharedPreferencesProvider{[](StateContainer&) {
    return std::make_unique<PreferenceStoreHolder>(
        [](StateContainer&) { return openPreferenceStore(defaultPreferenceStorePath()); });
}};

const ProviderDef<LanguageNotifier> languageProvider{[](StateContainer&) {
    return std::make_unique<LanguageNotifier>();
}};

QCoro::Task<> LanguageNotifier::setLang(QString code) {
    co_await save(std::move(code), Publish::withWrite); // the choice shows at once
}
