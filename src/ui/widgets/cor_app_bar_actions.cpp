#include "ui/widgets/cor_app_bar_actions.h"

#include "core/data/l10n/i18n.h"
#include "system/providers/theme_provider.h"
#include "ui/router.h"
#include "ui/widgets/accent_icon_button.h"
#include "ui/widgets/lang_selector.h"

#include <QPointer>

namespace {

const QColor lightModeColor = QColor::fromRgba(0xFFD69E2E);
const QColor darkModeColor = QColor::fromRgba(0xFF4C51BF);
const QColor settingsColor = QColor::fromRgba(0xFF718096);

void showThemeState(AccentIconButton* button, StateContainer& container, const QString& lang) {
    // Light, or not loaded yet, offers the dark mode.
    const bool dark = container.get(themeProvider).state().value == ThemeMode::dark;
    button->setIconName(dark ? QStringLiteral("light_mode") : QStringLiteral("dark_mode"));
    button->setAccentColor(dark ? lightModeColor : darkModeColor);
    button->setTooltipText(
        i18n::t(dark ? QStringLiteral("ui.lightMode") : QStringLiteral("ui.darkMode"), lang));
}

} // namespace

QList<QWidget*> buildCommonAppBarActions(StateContainer& container, Router& router,
                                         const QString& lang, QList<QWidget*> extraActions) {
    QList<QWidget*> actions = std::move(extraActions);

    auto* themeToggle =
        new AccentIconButton(container, QStringLiteral("dark_mode"), darkModeColor, {}, true);
    themeToggle->setObjectName(QStringLiteral("themeToggle"));
    showThemeState(themeToggle, container, lang);
    QObject::connect(
        &container.get(themeProvider), &StateHolderBase::changed, themeToggle,
        [themeToggle, &container, lang] { showThemeState(themeToggle, container, lang); });
    QObject::connect(themeToggle, &QAbstractButton::clicked, themeToggle,
                     [&container] { container.get(themeProvider).toggle(); });
    actions.append(themeToggle);

    auto* settings = new AccentIconButton(container, QStringLiteral("settings"), settingsColor,
                                          i18n::t(QStringLiteral("ui.settings"), lang), true);
    settings->setObjectName(QStringLiteral("settingsButton"));
    QPointer<Router> routerGuard(&router);
    QObject::connect(settings, &QAbstractButton::clicked, settings, [routerGuard] {
        if (routerGuard) {
            routerGuard->push(QStringLiteral("/settings"));
        }
    });
    actions.append(settings);

    actions.append(new LangSelector(container, lang, true));

    auto* gap = new QWidget();
    gap->setObjectName(QStringLiteral("appBarActionsGap"));
    gap->setFixedWidth(4);
    actions.append(gap);
    return actions;
}
