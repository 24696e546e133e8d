#pragma once

#include "system/platform/preference_keys.h"
#include "system/providers/preference_holder.h"

// The interface language code, stored under "lang"; "tr" when nothing is stored.
class LanguageNotifier : public PreferenceHolder<QString> {
    Q_OBJECT
public:
    static inline const QString defaultLanguage = QStringLiteral("tr");

    LanguageNotifier() : PreferenceHolder(preference_keys::language, defaultLanguage) {}

    // Publishes the code after handing it to the store; the write is not awaited.
    QCoro::Task<> setLang(QString code);

    // What every reader shows: the stored code, or "tr" while it loads or failed.
    QString current() const { return state().valueOr(defaultLanguage); }
};

extern const ProviderDef<LanguageNotifier> languageProvider;
