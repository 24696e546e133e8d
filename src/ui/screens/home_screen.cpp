#include "ui/screens/home_screen.h"

#include "core/data/l10n/i18n.h"
#include "system/providers/language_provider.h"
#include "ui/router.h"

#include <QLabel>
#include <QVBoxLayout>

HomeScreen::HomeScreen(StateContainer& container, Router& router, QWidget* parent)
    : QWidget(parent), m_container(container), m_router(router) {
    setObjectName(QStringLiteral("homeScreen"));
    auto* layout = new QVBoxLayout(this);
    auto* title = new QLabel(this);
    title->setObjectName(QStringLiteral("homeTitle"));
    title->setTextFormat(Qt::PlainText);
    title->setAlignment(Qt::AlignCenter);
    QFont font = title->font();
    font.setPixelSize(22);
    font.setBold(true);
    title->setFont(font);
    auto* subtitle = new QLabel(this);
    subtitle->setObjectName(QStringLiteral("homeSubtitle"));
    subtitle->setTextFormat(Qt::PlainText);
    subtitle->setAlignment(Qt::AlignCenter);
    layout->addStretch(1);
    layout->addWidget(title);
    layout->addWidget(subtitle);
    layout->addStretch(1);
    connect(&m_container.get(languageProvider), &StateHolderBase::changed, this,
            &HomeScreen::refresh);
    refresh();
}

void HomeScreen::refresh() {
    const QString lang = m_container.get(languageProvider).current();
    findChild<QLabel*>(QStringLiteral("homeTitle"))->setText(i18n::t(QStringLiteral("ui.siteTitle"), lang));
    findChild<QLabel*>(QStringLiteral("homeSubtitle"))->setText(i18n::t(QStringLiteral("ui.siteSub"), lang));
}
