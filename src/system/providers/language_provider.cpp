#include "system/providers/language_provider.h"

namespace {
const QString langKey = QStringLiteral("lang");
}

const ProviderDef<PreferenceStoreHolder> sharedPreferencesProvider{[](StateContainer&) {
    return std::make_unique<PreferenceStoreHolder>(
        [](StateContainer&) { return openPreferenceStore(defaultPreferenceStorePath()); });
}};

const ProviderDef<LanguageNotifier> languageProvider{
    [](StateContainer&) { return std::make_unique<LanguageNotifier>(); }};

QCoro::Task<QString> LanguageNotifier::build() {
    QPointer<LanguageNotifier> self(this);
    const PreferenceStorePtr store = co_await container().get(sharedPreferencesProvider).future();
    if (!self) {
        co_return defaultLanguage;
    }
    co_return store->getString(langKey).value_or(defaultLanguage);
}

QCoro::Task<> LanguageNotifier::setLang(QString code) {
    QPointer<LanguageNotifier> self(this);
    const PreferenceStorePtr store = co_await container().get(sharedPreferencesProvider).future();
    if (!self) {
        co_return;
    }
    store->setString(langKey, code); // not awaited: the choice shows at once
    setValue(code);
}
