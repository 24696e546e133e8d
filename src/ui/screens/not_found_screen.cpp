#include "ui/screens/not_found_screen.h"

#include "core/data/l10n/i18n.h"
#include "core/text/texts.h"
#include "ui/kit/card.h"
#include "ui/kit/icon_tile.h"
#include "ui/kit/material_icon.h"
#include "ui/kit/plain_text.h"
#include "ui/kit/text_label.h"
#include "ui/router.h"
#include "ui/routing/routes.h"
#include "ui/theme/app_theme.h"
#include "ui/widgets/accent_icon_button.h"

#include <QPushButton>
#include <QVBoxLayout>

NotFoundScreen::NotFoundScreen(StateContainer& container, Router& router, QString location,
                               QWidget* parent)
    : ScreenScaffold(container, router, parent), m_location(std::move(location)) {
    setObjectName(QStringLiteral("notFoundPage"));
    refill();
}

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
    card->column()->setContentsMargins(24, 28, 24, 24);
    card->column()->setSpacing(12);
    IconTileLook look;
    look.side = 64;
    look.iconSize = 34;
    look.circle = true;
    card->column()->addWidget(new IconTile(QStringLiteral("explore_off"), theme.primary, look), 0,
                              Qt::AlignHCenter);
    TextLabel* title = makeTextLabel(titleText(language), theme.titleLarge, TextLabel::Tone::title);
    title->setObjectName(QStringLiteral("notFoundTitle"));
    title->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    card->column()->addWidget(title);
    TextLabel* message =
        makeTextLabel(messageText(language), theme.bodyMedium, TextLabel::Tone::text);
    message->setObjectName(QStringLiteral("notFoundMessage"));
    message->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    card->column()->addWidget(message);
    TextLabel* where = makeTextLabel(m_location, theme.bodySmall, TextLabel::Tone::muted,
                                     TextLabel::Wrap::wrapAnywhere);
    where->setObjectName(QStringLiteral("notFoundLocation"));
    where->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    card->column()->addWidget(where);
    auto* back =
        new QPushButton(material_icon::icon(QStringLiteral("home_outlined"), 18, theme.onPrimary),
                        kit::mnemonicFree(i18n::t(QStringLiteral("ui.backHome"), language)));
    back->setObjectName(QStringLiteral("notFoundBackHome"));
    back->setProperty("filled", true);
    back->setCursor(Qt::PointingHandCursor);
    connect(back, &QPushButton::clicked, this, [this] { router().go(routes::home()); });
    card->column()->addSpacing(4);
    card->column()->addWidget(back, 0, Qt::AlignHCenter);
    column->addWidget(card);
    column->addStretch(1);
}
