#pragma once

#include <QList>
#include <QString>

class AccentIconButton;
class LangSelector;
class QWidget;

// The actions of most app bars, in order: the caller's extra actions, the theme toggle (it
// offers the other theme than `dark`), the settings button, the compact language selector and
// a 4-pixel gap. The widgets only report (clicked(), LangSelector::languageChosen); the screen
// that places them decides what happens (the screen scaffold wires them to the settings).
struct CommonAppBarActions {
    AccentIconButton* themeToggle = nullptr;
    AccentIconButton* settings = nullptr;
    LangSelector* language = nullptr;
    // Everything in bar order, for CorAppBarOptions::actions.
    QList<QWidget*> widgets;
};

CommonAppBarActions buildCommonAppBarActions(const QString& lang, bool dark,
                                             QList<QWidget*> extraActions = {});
