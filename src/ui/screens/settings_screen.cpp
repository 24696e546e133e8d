/*
 * Builds the settings page as a column of cards made from the current language and theme. fill()
 * reads both values once, passes them to the card builders and wires the controls to the language
 * and theme providers, which hold the settings themselves. The cards are new widgets after each
 * fill, so what has to outlast them sits in the screen's members: the language last shown and the
 * shared flag handed to the market card. The version card is different in that it also changes in
 * place, through showState, whenever its provider reports a new state.
 */
#include "ui/screens/settings_screen.h"

#include "ui/kit/plain_text.h"
#include "ui/screens/settings_content_cards.h"

#include "core/data/l10n/i18n.h"
#include "system/providers/language_provider.h"
#include "system/providers/package_info_provider.h"
#include "system/providers/theme_provider.h"
#include "ui/kit/material_icon.h"
#include "ui/kit/page_max_width.h"
#include "ui/kit/text_label.h"
#include "ui/kit/toggle_switch.h"
#include "ui/router.h"
#include "ui/routing/routes.h"
#include "ui/theme/app_theme.h"
#include "ui/widgets/circular_progress.h"
#include "ui/widgets/cor_app_bar.h"
#include "ui/widgets/lang_selector.h"
#include "ui/widgets/settings_card.h"
#include "ui/widgets/site_footer.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <functional>

namespace {

// Vertical gaps in pixels: the footer stands further off than the cards do from one another, so it
// reads as separate from them.
constexpr int cardGap = 12;
constexpr int footerGap = 28;
constexpr int titleSmallSize = 14;

// The theme row: the sun or the moon, the mode's name and the switch. Any change of the switch
// runs `onToggle`, whatever its new value.
QWidget* makeThemeRow(const AppTheme& theme, bool dark, const QString& lang,
                      std::function<void()> onToggle, QWidget* parent = nullptr) {
    auto* rowWidget = new QWidget(parent);
    rowWidget->setObjectName(QStringLiteral("themeRow"));
    auto* row = new QHBoxLayout(rowWidget);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    // Icon, colour and text name the mode in use, not the one a tap would bring: with `dark` true
    // the row shows dark_mode and ui.darkMode.
    row->addWidget(new AccentIcon(dark ? QStringLiteral("dark_mode") : QStringLiteral("light_mode"),
                                  AppTheme::accent(dark ? Accent::darkMode : Accent::lightMode), {},
                                  rowWidget));
    row->addSpacing(12);
    auto* label = makeTextLabel(
        i18n::t(dark ? QStringLiteral("ui.darkMode") : QStringLiteral("ui.lightMode"), lang),
        TextStyle{titleSmallSize, QFont::DemiBold, theme.onSurface}, TextLabel::Wrap::wrapWords,
        rowWidget);
    label->setObjectName(QStringLiteral("themeLabel"));
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // Stretch 1 gives the label all the spare width, which pushes the switch to the far edge.
    row->addWidget(label, 1);
    // The switch gets its state in the constructor, before `toggled` is connected, so building the
    // row cannot run `onToggle`.
    auto* toggle = new ToggleSwitch(dark, rowWidget);
    toggle->setObjectName(QStringLiteral("themeSwitch"));
    // The new value is dropped because the callback flips the stored mode itself. With the switch
    // as context object, the connection ends when the switch is deleted.
    QObject::connect(toggle, &QAbstractButton::toggled, toggle,
                     [run = std::move(onToggle)](bool) { run(); });
    row->addWidget(toggle);
    return rowWidget;
}

// The subtitle is chosen here by exact language code and not through i18n. Any code other than
// "tr" or "de", also an empty one, falls through to English; "de-AT" would do so too.
QString referencesSubtitle(const QString& lang) {
    if (lang == QLatin1String("tr")) {
        return QStringLiteral("Kaynak ve referanslar");
    }
    if (lang == QLatin1String("de")) {
        return QStringLiteral("Quellen und Referenzen");
    }
    return QStringLiteral("Sources and references");
}

// The whole card opens the references list on top of the settings.
SettingsCard* makeReferencesCard(const AppTheme& theme, Router& router, const QString& lang,
                                 QWidget* parent = nullptr) {
    auto* card = new SettingsCard({}, parent);
    card->setObjectName(QStringLiteral("referencesCard"));
    card->setClickable(true);
    // The card is the click target, so the name for screen readers belongs on it and not only on
    // the labels inside.
    card->setAccessibleName(i18n::t(QStringLiteral("ui.references"), lang));
    auto* rowWidget = new QWidget(card);
    auto* row = new QHBoxLayout(rowWidget);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    auto* icon =
        new AccentIcon(QStringLiteral("library_books"), AppTheme::accent(Accent::references),
                       QStringLiteral("verified"), rowWidget);
    row->addWidget(icon);
    // The badge's overhang already stands in the gap after the tile.
    row->addSpacing(12 - AccentIcon::badgeOverhang);
    auto* texts = new QVBoxLayout();
    texts->setContentsMargins(0, 0, 0, 0);
    texts->setSpacing(2);
    auto* title = makeTextLabel(i18n::t(QStringLiteral("ui.references"), lang),
                                TextStyle{titleSmallSize, QFont::DemiBold, theme.onSurface},
                                TextLabel::Wrap::wrapWords, rowWidget);
    title->setObjectName(QStringLiteral("referencesTitle"));
    auto* subtitle = makeTextLabel(referencesSubtitle(lang),
                                   TextStyle{AppTheme::smallBodySize, QFont::Normal,
                                             AppTheme::withOpacity(theme.onSurface, 0.5)},
                                   TextLabel::Wrap::wrapWords, rowWidget);
    subtitle->setObjectName(QStringLiteral("referencesSubtitle"));
    texts->addWidget(title);
    texts->addWidget(subtitle);
    row->addLayout(texts, 1);
    row->addWidget(material_icon::makeLabel(QStringLiteral("chevron_right"), 24,
                                            AppTheme::withOpacity(theme.onSurface, 0.35),
                                            rowWidget));
    // The labels must not take the clicks meant for the card.
    for (QWidget* child : rowWidget->findChildren<QWidget*>()) {
        // findChildren searches the whole subtree, so this has to run after the last child is in
        // the row; a widget added later would not get the attribute. The row widget itself is not
        // in the list, but a plain QWidget ignores mouse presses and they travel on to the card.
        child->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    card->addWidget(rowWidget);
    // The QPointer becomes null when the router is destroyed, so a late click does nothing, where
    // a captured reference would dangle.
    QPointer<Router> target(&router);
    QObject::connect(card, &SettingsCard::clicked, card, [target] {
        if (target) {
            target->push(routes::references());
        }
    });
    return card;
}

// The version card: the version as the platform reports it, a small spinner while it is read,
// "--" when it cannot be read. The screen hands it each state of the version (showState).
class AppVersionCard : public SettingsCard {
public:
    // Builds the views of all three states side by side in one row and leaves them unhidden. The
    // creator must call showState once before the card is seen, or spinner, "--" and an empty
    // version would appear together.
    AppVersionCard(const QString& lang, const AppTheme& theme, QWidget* parent = nullptr)
        : SettingsCard({}, parent) {
        setObjectName(QStringLiteral("appVersionCard"));
        auto* rowWidget = new QWidget(this);
        auto* row = new QHBoxLayout(rowWidget);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(0);
        row->addWidget(new AccentIcon(QStringLiteral("info_outline"),
                                      AppTheme::accent(Accent::version), {}, rowWidget));
        row->addSpacing(12);
        auto* title = makeTextLabel(i18n::t(QStringLiteral("ui.appVersion"), lang),
                                    TextStyle{titleSmallSize, QFont::DemiBold, theme.onSurface},
                                    TextLabel::Wrap::wrapWords, rowWidget);
        title->setObjectName(QStringLiteral("appVersionTitle"));
        title->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        row->addWidget(title, 1);

        m_spinner = new CircularProgress(16, rowWidget);
        m_spinner->setObjectName(QStringLiteral("versionSpinner"));
        m_spinner->setColor(theme.primary);
        row->addWidget(m_spinner, 0, Qt::AlignVCenter);
        // The scheme has no outline colour: the failure mark takes the on-background colour.
        m_failed =
            makeTextLabel(QStringLiteral("--"),
                          TextStyle{AppTheme::mediumBodySize, QFont::Normal, theme.onBackground},
                          TextLabel::Wrap::wrapWords, rowWidget);
        m_failed->setObjectName(QStringLiteral("versionFailed"));
        row->addWidget(m_failed);
        // Starts empty; showState sets the text once there is a version.
        m_version = makeTextLabel(QString(),
                                  TextStyle{AppTheme::mediumBodySize, QFont::DemiBold,
                                            AppTheme::withOpacity(theme.onSurface, 0.7)},
                                  TextLabel::Wrap::wrapWords, rowWidget);
        m_version->setObjectName(QStringLiteral("versionText"));
        row->addWidget(m_version);
        addWidget(rowWidget);
    }

    // Leaves exactly one view visible. A value wins over an error, so a state holding both still
    // shows the version; an error alone shows "--", and neither of them shows the spinner. Hidden
    // widgets take no room in the layout, so the visible one stands at the row's end.
    void showState(const AsyncValue<PackageInfo>& state) {
        const bool available = state.hasValue();
        const bool failed = !available && state.hasError();
        // `state.value` may be dereferenced only behind this check.
        if (available) {
            m_version->setText(packageVersionLabel(*state.value));
        }
        m_version->setVisible(available);
        m_failed->setVisible(failed);
        m_spinner->setVisible(!available && !failed);
    }

private:
    // The row widget owns these three through Qt's parent tree; the pointers only let showState
    // reach them.
    CircularProgress* m_spinner = nullptr;
    TextLabel* m_failed = nullptr;
    TextLabel* m_version = nullptr;
};

} // namespace

SettingsScreen::SettingsScreen(StateContainer& container, Router& router, QWidget* parent)
    : ScreenScaffold(container, router, parent) {
    setObjectName(QStringLiteral("settingsScreen"));
    // The first fill has to start here: fill() is virtual, and while the base constructor runs
    // this class's override cannot be reached.
    refill();
}

// Holds without a condition because goBack() falls back to home when the router has nothing to
// pop.
bool SettingsScreen::hasBackAction() const {
    return true;
}

void SettingsScreen::goBack() {
    // Back when there is somewhere to go back to, else home.
    if (router().canPop()) {
        router().pop();
    } else {
        router().go(routes::home());
    }
}

void SettingsScreen::fill() {
    const QString language = lang();
    const bool dark = isDark();
    // The language buttons move from the language shown before to the new one.
    const QString previousLang = m_lang.isEmpty() ? language : m_lang;
    // Stored only after the old value was read above. On the first fill m_lang is empty, so both
    // codes are equal and nothing moves; going from "en" to "de" gives previous "en" and current
    // "de"; a theme change after that gives "de" twice.
    m_lang = language;
    const AppTheme& theme = this->theme();
    // A pointer lets the lambdas below capture the container by value; it must outlive the cards.
    StateContainer* c = &container();

    // The bar's own back arrow: there is always a way back (see goBack).
    CorAppBarOptions options;
    // Both elevations are zero and the tint is transparent, so the bar keeps the plain surface
    // colour when the page scrolls under it.
    options.elevation = 0;
    options.scrolledUnderElevation = 0;
    options.backgroundColor = theme.surface;
    options.surfaceTintColor = QColor(Qt::transparent);
    setAppBar(makeAppBar(i18n::t(QStringLiteral("ui.settings"), language), options, false));

    QVBoxLayout* column = pageColumn(PageMaxWidth::maxWidth, QMargins(16, 20, 16, 32));
    column->parentWidget()->setObjectName(QStringLiteral("settingsContent"));

    auto* languageCard = new SettingsCard();
    languageCard->setObjectName(QStringLiteral("languageCard"));
    languageCard->addWidget(new CardHeader(QStringLiteral("language"),
                                           AppTheme::accent(Accent::language),
                                           QStringLiteral("Dil / Language")));
    languageCard->addSpacing(14);
    auto* languages = new LanguageCardSelector(language, previousLang);
    // The handler only writes the provider and touches no widget here; the new texts come with the
    // fill that follows the change.
    connect(languages, &LanguageCardSelector::languageChosen, languages,
            [c](const QString& code) { c->get(languageProvider).setLang(code); });
    languageCard->addWidget(languages);
    column->addWidget(languageCard);

    column->addSpacing(cardGap);
    auto* themeCard = new SettingsCard();
    themeCard->setObjectName(QStringLiteral("themeCard"));
    // toggle() flips the stored mode without looking at the switch, so the two agree only because
    // the switch is built from isDark().
    themeCard->addWidget(
        makeThemeRow(theme, dark, language, [c] { c->get(themeProvider).toggle(); }));
    column->addWidget(themeCard);

    column->addSpacing(cardGap);
    column->addWidget(makeReferencesCard(theme, router(), language));

    column->addSpacing(cardGap);
    column->addWidget(new ContentSyncCard(container(), language));
    column->addSpacing(cardGap);
    // The flag is passed as a shared pointer, so the cards of successive fills look at the same
    // bool.
    column->addWidget(new MarketProductsCard(container(), language, m_marketUpdateChecked));

    column->addSpacing(cardGap);
    auto* version = new AppVersionCard(language, theme);
    auto& packageInfo = container().get(packageInfoProvider);
    // The card is the context object: when a refill deletes it, the connection goes too and the
    // lambda cannot reach a dead card. The provider is captured by reference and must outlive the
    // card.
    connect(&packageInfo, &StateHolderBase::changed, version,
            [version, &packageInfo] { version->showState(packageInfo.state()); });
    // The signal reports later changes only. A version read before this fill may bring no further
    // signal, so the present state is shown at once.
    version->showState(packageInfo.state());
    column->addWidget(version);

    column->addSpacing(footerGap);
    column->addWidget(makeFooter());
    // Takes the leftover height, so the cards stay at the top of a tall window.
    column->addStretch(1);
    pageScroll()->setObjectName(QStringLiteral("settingsScroll"));
}
