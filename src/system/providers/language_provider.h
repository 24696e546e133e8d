#pragma once

#include "system/platform/preference_store.h"
#include "system/providers/state_container.h"

// The one preference store of the application, shared by the settings, the content cache, the
// market-products switch and the triage history.
using PreferenceStoreHolder = FutureHolder<PreferenceStorePtr>;
extern const ProviderDef<PreferenceStoreHolder> sharedPreferencesProvider;

// The interface language code, stored under "lang"; "tr" when nothing is stored.
class LanguageNotifier : public AsyncHolder<QString> {
    Q_OBJECT
public:
    static inline const QString defaultLanguage = QStringLiteral("tr");

    // Publishes the code after handing it to the store; the write is not awaited.
    QCoro::Task<> setLang(QString code);

    // What every reader shows: the stored code, or "tr" while it loads or failed.
    QString current() const { return state().valueOr(defaultLanguage); }

protected:
    QCoro::Task<QString> build() override;
};

extern const ProviderDef<LanguageNotifier> languageProvider;
