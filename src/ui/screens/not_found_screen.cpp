/*
 * Builds a one-card page that tells the user an address leads nowhere and offers two ways home,
 * one in the app bar and one in the card. The constructor stores the address and starts the first
 * build; fill() then makes the bar and the card from the current language and theme. The title and
 * message come from static functions that need only a language code, and the title serves both the
 * bar and the card.
 */
#include "ui/screens/not_found_screen.h"

#include "core/data/l10n/i18n.h"
#include "core/text/texts.h"
#include "ui/kit/action_button.h"
#include "ui/kit/card.h"
#include "ui/kit/empty_state.h"
#include "ui/kit/text_label.h"
#include "ui/router.h"
#include "ui/routing/routes.h"
#include "ui/theme/app_theme.h"
#include "ui/widgets/accent_icon_button.h"

#include <QVBoxLayout>

// The address is stored before refill(), because the page built there shows it. The build has to
// start here: a virtual call from the base constructor would not reach this class's fill().
NotFoundScreen::NotFoundScreen(StateContainer& container, Router& router, QString location,
                               QWidget* parent)
    : ScreenScaffold(container, router, parent), m_location(std::move(location)) {
    setObjectName(QStringLiteral("notFoundPage"));
    refill();
}

// Holds its three translations in place instead of looking up an i18n key, and names Turkish as
// the fallback for other languages. messageText() works the same way.
QString NotFoundScreen::titleText(const QString& lang) {
    return Texts{.en = QStringLiteral("Page Not Found"),
                 .tr = QStringLiteral("Sayfa Bulunamadı"),
                 .de = QStringLiteral("Seite nicht gefunden")}
        .in(lang, Texts::Fallback::turkish);
}

QString NotFoundScreen::messageText(const QString& lang) {
    return Texts{.en = QStringLiteral("There is no page at this address."),
                 .tr = QStringLiteral("Bu adreste bir sayfa yok."),
                 .de = QStringLiteral("Unter dieser Adresse gibt es keine Seite.")}
        .in(lang, Texts::Fallback::turkish);
}

void NotFoundScreen::fill() {
    const QString language = lang();
    const AppTheme& theme = this->theme();

    auto* home = new AccentIconButton(QStringLiteral("home"), theme.primary,
                                      i18n::t(QStringLiteral("ui.backHome"), language), true);
    home->setObjectName(QStringLiteral("notFoundHome"));
    connect(home, &QAbstractButton::clicked, this, [this] { router().go(routes::home()); });
    CorAppBarOptions options;
    options.actions = {home};
    setAppBar(makeAppBar(titleText(language), options, false));

    QVBoxLayout* column = pageColumn(560, QMargins(16, 32, 16, 32));
    auto* card = new Card(&CardLook::surface);
    card->setObjectName(QStringLiteral("notFoundCard"));
    // The empty state below brings its own margins (28 at the top, 24 on the other sides), so the
    // card's are set to zero; otherwise the two would add up.
    card->column()->setContentsMargins(0, 0, 0, 0);
    auto* empty =
        new EmptyState(QStringLiteral("explore_off"), theme.primary, messageText(language),
                       {.iconSize = 34,
                        .margins = {24, 28, 24, 24},
                        .spacing = 12,
                        .ground = &AppTheme::cardColor});
    empty->setTitle(titleText(language))->setObjectName(QStringLiteral("notFoundTitle"));
    empty->messageLabel()->setObjectName(QStringLiteral("notFoundMessage"));
    // An address can be long and have no spaces. Breaking it at any character keeps it from
    // forcing the card wider than the page.
    TextLabel* where = makeTextLabel(m_location, theme.bodySmall, TextLabel::Tone::muted,
                                     TextLabel::Wrap::wrapAnywhere);
    where->setObjectName(QStringLiteral("notFoundLocation"));
    where->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    empty->column()->addWidget(where);
    auto* back = new ActionButton(ActionButton::Look::filled, QStringLiteral("home_outlined"),
                                  i18n::t(QStringLiteral("ui.backHome"), language));
    back->setObjectName(QStringLiteral("notFoundBackHome"));
    connect(back, &QAbstractButton::clicked, this, [this] { router().go(routes::home()); });
    empty->column()->addSpacing(4);
    empty->column()->addWidget(back, 0, Qt::AlignHCenter);
    card->column()->addWidget(empty);
    column->addWidget(card);
    // The stretch takes the height left over, which keeps the card at the top of the page.
    column->addStretch(1);
}
