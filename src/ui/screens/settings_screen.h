#pragma once

#include "ui/screens/screen_scaffold.h"

#include <QString>

#include <memory>

class Router;
class StateContainer;

// The screen of "/settings": language, light or dark theme, the way to the references, the
// content sync card, the market-products card, the application's version and the page footer.
// It fills itself again when the language or the theme changes, keeping its scroll position and
// the keyboard focus. Its back arrow, Escape, Alt+Left and the mouse's back button go back, or
// home when there is nothing to go back to.
class SettingsScreen : public ScreenScaffold {
    Q_OBJECT
public:
    SettingsScreen(StateContainer& container, Router& router, QWidget* parent = nullptr);

    bool hasBackAction() const override;
    void goBack() override;

protected:
    void fill() override;

private:
    QString m_lang;
    // The market catalogue's update check is made once per opening, not at every refill.
    std::shared_ptr<bool> m_marketUpdateChecked = std::make_shared<bool>(false);
};
