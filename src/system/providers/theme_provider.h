#pragma once

#include "system/providers/state_container.h"

enum class ThemeMode { light, dark };

// Light or dark, stored under "theme" as "light" or "dark"; light unless exactly "dark".
class ThemeNotifier : public AsyncHolder<ThemeMode> {
    Q_OBJECT
public:
    // Switches to the other mode (dark when the setting has not loaded yet), then stores it.
    QCoro::Task<> toggle();

    ThemeMode current() const { return state().valueOr(ThemeMode::light); }

protected:
    QCoro::Task<ThemeMode> build() override;
};

extern const ProviderDef<ThemeNotifier> themeProvider;
