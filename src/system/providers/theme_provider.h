#pragma once

#include "system/platform/preference_keys.h"
#include "system/providers/preference_holder.h"

enum class ThemeMode { light, dark };

// Stored as the text "dark" or "light"; any other text reads as light.
template <> struct PreferenceForm<ThemeMode> {
    static std::optional<ThemeMode> read(const PreferenceStore& store, const QString& key);
    static QCoro::Task<bool> write(PreferenceStore& store, const QString& key, ThemeMode mode);
};

// Light or dark, stored under "theme" as "light" or "dark"; light unless exactly "dark".
class ThemeNotifier : public PreferenceHolder<ThemeMode> {
    Q_OBJECT
public:
    ThemeNotifier() : PreferenceHolder(preference_keys::theme, ThemeMode::light) {}

    // Switches to the other mode (dark when the setting has not loaded yet), then stores it.
    QCoro::Task<> toggle();

    ThemeMode current() const { return state().valueOr(ThemeMode::light); }
};

extern const ProviderDef<ThemeNotifier> themeProvider;
