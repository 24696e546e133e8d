#pragma once

// A fresh state container over a temporary preference file, for the interface-kit tests.

#include "system/providers/ios_calculator_gate_provider.h"
#include "system/providers/language_provider.h"
#include "system/providers/market_products_provider.h"
#include "system/providers/theme_provider.h"
#include "ui/theme/app_theme.h"

#include "support/wait.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

class KitFixture : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        const QString path = m_dir.filePath(QStringLiteral("prefs.ini"));
        m_container.overrideProvider(sharedPreferencesProvider, [path](StateContainer&) {
            return std::make_unique<PreferenceStoreHolder>(
                [path](StateContainer&) { return openPreferenceStore(path); });
        });
    }

    // Waits until the holder has a value.
    template <class H> void settle(H& holder) {
        ASSERT_TRUE(waitUntil([&holder] { return !holder.state().loading; }));
    }

    void setMarket(bool on) {
        auto& market = m_container.get(marketProductsEnabledProvider);
        waitFor(market.setEnabled(on));
    }
    void setGate(bool on) { m_container.get(iosCalculatorGateProvider).setActiveForTesting(on); }
    void setLang(const QString& lang) { waitFor(m_container.get(languageProvider).setLang(lang)); }
    // Sets the theme setting and gives the application the theme's look, as the root view
    // does: shared widgets follow the application palette.
    void setDark(bool dark) {
        auto& theme = m_container.get(themeProvider);
        settle(theme);
        if ((theme.current() == ThemeMode::dark) != dark) {
            waitFor(theme.toggle());
        }
        AppTheme::applyToApplication(dark);
    }
    void TearDown() override { AppTheme::applyToApplication(false); }

    QTemporaryDir m_dir;
    StateContainer m_container;
};
