/*
 * Creates the shared app-bar buttons and returns them twice: as named pointers for connecting
 * signals and in one list that sets their order in the bar.
 */
#include "ui/widgets/cor_app_bar_actions.h"

#include "core/data/l10n/i18n.h"
#include "ui/theme/app_theme.h"
#include "ui/widgets/accent_icon_button.h"
#include "ui/widgets/lang_selector.h"

// The widgets made here are given no parent, so the caller must place them in a bar that takes
// ownership. Icon, accent and text of the toggle all turn on `dark` together: true gives
// light_mode with the ui.lightMode text.
CommonAppBarActions buildCommonAppBarActions(const QString& lang, bool dark,
                                             QList<QWidget*> extraActions) {
    CommonAppBarActions actions;
    actions.widgets = std::move(extraActions);

    // Light (or not loaded yet) offers the dark mode.
    actions.themeToggle = new AccentIconButton(
        dark ? QStringLiteral("light_mode") : QStringLiteral("dark_mode"),
        AppTheme::accent(dark ? Accent::lightMode : Accent::darkMode),
        i18n::t(dark ? QStringLiteral("ui.lightMode") : QStringLiteral("ui.darkMode"), lang), true);
    actions.themeToggle->setObjectName(QStringLiteral("themeToggle"));
    actions.widgets.append(actions.themeToggle);

    actions.settings =
        new AccentIconButton(QStringLiteral("settings"), AppTheme::accent(Accent::settings),
                             i18n::t(QStringLiteral("ui.settings"), lang), true);
    actions.settings->setObjectName(QStringLiteral("settingsButton"));
    actions.widgets.append(actions.settings);

    actions.language = new LangSelector(lang, true);
    actions.widgets.append(actions.language);

    // Being a widget and not a layout spacer, the gap can travel in the same list as the buttons.
    auto* gap = new QWidget();
    gap->setObjectName(QStringLiteral("appBarActionsGap"));
    gap->setFixedWidth(4);
    actions.widgets.append(gap);
    return actions;
}
