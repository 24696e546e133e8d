#include "ui/widgets/site_footer.h"

#include "core/data/l10n/i18n.h"
#include "system/config/legal_urls.h"
#include "ui/kit/action_button.h"
#include "ui/kit/flow_layout.h"
#include "ui/kit/material_icon.h"
#include "ui/kit/plain_text.h"
#include "ui/kit/text_label.h"
#include "ui/platform/uri_helper.h"
#include "ui/theme/app_theme.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace {

TextLabel* plainLabel(const QString& text, int pixelSize, TextLabel::Wrap wrap, QWidget* parent) {
    TextStyle style;
    style.pixelSize = pixelSize;
    auto* label = makeTextLabel(text, style, wrap, parent);
    label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    return label;
}

// What the footer is drawn on.
QColor footerGround(const AppTheme& theme) {
    return theme.named(ThemeColor::footerBackground);
}

// A link of the footer: a tonal button in the primary colour.
ActionButton* linkButton(const QString& iconName, const QString& text, QWidget* parent) {
    auto* button = new ActionButton(ActionButton::Look::tonal, iconName, text, false, parent);
    // In a column narrower than the label the label takes a second line; it is read whole.
    button->setWrapsLabel(true);
    return button;
}

} // namespace

SiteFooter::SiteFooter(QString lang, LauncherPtr launcher, QWidget* parent)
    : QWidget(parent), m_lang(std::move(lang)), m_launcher(std::move(launcher)) {
    setObjectName(QStringLiteral("siteFooter"));
    const AppTheme& theme = AppTheme::of(this);
    const QColor on = theme.onSurface;
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 20 + 1, 24, 20);
    column->setSpacing(10);

    auto* warningRow = new QHBoxLayout();
    warningRow->addStretch(1);
    warningRow->addWidget(material_icon::makeLabel(QStringLiteral("warning_amber_outlined"), 15,
                                                   AppTheme::withOpacity(on, 0.55), this),
                          0, Qt::AlignTop);
    m_disclaimer = plainLabel(i18n::t(QStringLiteral("ui.disclaimer"), m_lang),
                              AppTheme::smallBodySize, TextLabel::Wrap::wrapWords, this);
    m_disclaimer->setObjectName(QStringLiteral("footerDisclaimer"));
    m_disclaimer->setMaximumWidth(900);
    // The text takes the width; the stretches only centre it once it reaches 900 pixels.
    warningRow->addWidget(m_disclaimer, 100);
    warningRow->addStretch(1);
    column->addLayout(warningRow);

    auto* footerText =
        plainLabel(i18n::t(QStringLiteral("ui.footerText"), m_lang) + QLatin1Char(' ') +
                       i18n::t(QStringLiteral("ui.footerSub"), m_lang),
                   11, TextLabel::Wrap::wrapWords, this);
    footerText->setObjectName(QStringLiteral("footerText"));
    m_smallPrint.append(footerText);
    column->addWidget(footerText);

    // The two buttons stand side by side, centred, and wrap one under the other when the
    // column is too narrow for both.
    auto* buttonRow = new QWidget(this);
    buttonRow->setObjectName(QStringLiteral("footerButtons"));
    auto* buttons = new FlowLayout(buttonRow, 8, Qt::AlignHCenter);
    auto* feedback = linkButton(QStringLiteral("mail_outline"),
                                i18n::t(QStringLiteral("ui.feedback"), m_lang), this);
    feedback->setObjectName(QStringLiteral("footerFeedback"));
    connect(feedback, &QAbstractButton::clicked, this, [this] {
        UriHelper::launchWithFallback(this, m_launcher, legal_urls::feedbackMailUri(), m_lang);
    });
    auto* privacy = linkButton(QStringLiteral("privacy_tip_outlined"),
                               i18n::t(QStringLiteral("ui.privacyPolicy"), m_lang), this);
    privacy->setObjectName(QStringLiteral("footerPrivacy"));
    connect(privacy, &QAbstractButton::clicked, this, [this] {
        UriHelper::launchWithFallback(this, m_launcher, legal_urls::privacyPolicyUri(), m_lang);
    });
    buttons->addWidget(feedback);
    buttons->addWidget(privacy);
    column->addWidget(buttonRow);

    // It names the address, which is read whole.
    auto* fallback = plainLabel(i18n::t(QStringLiteral("ui.feedback_fallback"), m_lang), 10,
                                TextLabel::Wrap::wrapAnywhere, this);
    fallback->setObjectName(QStringLiteral("footerFallback"));
    m_smallPrint.append(fallback);
    column->addWidget(fallback);
    applyTextColors();
    // The footer never makes its column wider.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
}

void SiteFooter::changeEvent(QEvent* event) {
    if (event->type() == QEvent::PaletteChange) {
        applyTextColors();
        update();
    }
    QWidget::changeEvent(event);
}

void SiteFooter::applyTextColors() {
    const AppTheme& theme = AppTheme::of(this);
    m_disclaimer->setColor(AppTheme::withOpacity(theme.onSurface, 0.65));
    // The small print is the theme's muted grey, as dark (or light) as it must be to read on
    // the footer.
    for (TextLabel* label : m_smallPrint) {
        label->setColor(theme.mutedOn(footerGround(theme)));
    }
}

void SiteFooter::paintEvent(QPaintEvent*) {
    const AppTheme& theme = AppTheme::of(this);
    QPainter painter(this);
    painter.fillRect(rect(), footerGround(theme));
    painter.fillRect(QRect(0, 0, width(), 1), theme.divider);
}
