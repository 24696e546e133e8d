#include "ui/screens/assistant_wizard_screen.h"

#include "core/data/l10n/i18n.h"
#include "core/models/content_catalog.h"
#include "system/providers/content_catalog_provider.h"
#include "ui/kit/card.h"
#include "ui/kit/icon_tile.h"
#include "ui/kit/material_icon.h"
#include "ui/kit/plain_text.h"
#include "ui/kit/text_label.h"
#include "ui/platform/uri_helper.h"
#include "ui/router.h"
#include "ui/routing/routes.h"
#include "ui/theme/app_theme.h"
#include "ui/widgets/accent_icon_button.h"
#include "ui/widgets/circular_progress.h"
#include "ui/widgets/cor_app_bar.h"
#include "ui/widgets/site_footer.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>

using wizard_view::WizardSession;

namespace {

constexpr int columnWidth = 600;

TextStyle textStyle(double pixelSize, QFont::Weight weight = QFont::Normal,
                    QColor color = QColor()) {
    TextStyle s;
    s.pixelSize = pixelSize;
    s.weight = weight;
    s.color = color;
    return s;
}

CardLook flatLook(const QColor& fill, const QColor& border, double borderWidth, double radius) {
    CardLook look;
    look.fill = fill;
    look.border = border;
    look.borderWidth = borderWidth;
    look.radius = radius;
    return look;
}

// The 2-pixel progress line: the accent over a faint track.
class ProgressLine : public QWidget {
public:
    ProgressLine(double value, QColor color) : m_value(value), m_color(std::move(color)) {
        setObjectName(QStringLiteral("wizardProgress"));
        setFixedHeight(2);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }
    double value() const { return m_value; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(rect(), AppTheme::withOpacity(m_color, 0.15));
        painter.fillRect(QRectF(0, 0, width() * std::clamp(m_value, 0.0, 1.0), height()), m_color);
    }

private:
    double m_value;
    QColor m_color;
};

// A flat text button with a look given by a style sheet; "&" stays a character.
QPushButton* makeButton(const QString& text, const QString& icon, const QColor& iconColor) {
    auto* button =
        new QPushButton(material_icon::icon(icon, 18, iconColor), kit::mnemonicFree(text));
    button->setCursor(Qt::PointingHandCursor);
    button->setIconSize(QSize(18, 18));
    button->setMinimumHeight(44);
    button->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    return button;
}

} // namespace

AssistantWizardScreen::AssistantWizardScreen(StateContainer& container, Router& router, QString id,
                                             QWidget* parent)
    : ScreenScaffold(container, router, parent) {
    setObjectName(QStringLiteral("assistantWizardScreen"));
    // The catalog is read once: a newer one published while the screen is open changes nothing.
    const std::optional<ContentCatalogPtr> catalog = container.get(contentCatalogProvider).value();
    if (catalog && *catalog) {
        if (const AssistantWizard* found = wizard_view::pickWizard((*catalog)->wizards(), id)) {
            m_session.emplace(*found);
        }
    }
    refill();
}

void AssistantWizardScreen::selectOption(qsizetype position) {
    if (m_session && m_session->selectOption(position)) {
        refill();
    }
}

void AssistantWizardScreen::restart() {
    if (m_session) {
        m_session->restart();
        refill();
    }
}

bool AssistantWizardScreen::hasBackAction() const {
    return (m_session && m_session->canGoBack()) || ScreenScaffold::hasBackAction();
}

void AssistantWizardScreen::goBack() {
    if (m_session && m_session->canGoBack()) {
        m_session->goBack();
        refill();
        return;
    }
    ScreenScaffold::goBack();
}

QWidget* AssistantWizardScreen::buildTitle() {
    const QString language = lang();
    const AssistantWizard& wizard = m_session->wizard();
    auto* title = new QWidget;
    auto* column = new QVBoxLayout(title);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addStretch(1);
    TextLabel* main =
        makeTextLabel(wizard_view::wizardTitle(wizard, language), textStyle(15, QFont::Bold),
                      TextLabel::Tone::title, TextLabel::Wrap::elide);
    main->setObjectName(QStringLiteral("wizardTitle"));
    column->addWidget(main);
    TextLabel* sub = makeTextLabel(wizard_view::wizardSubtitle(wizard, language), textStyle(11),
                                   TextLabel::Tone::muted, TextLabel::Wrap::elide);
    sub->setObjectName(QStringLiteral("wizardSubtitle"));
    column->addWidget(sub);
    column->addStretch(1);
    return title;
}

QWidget* AssistantWizardScreen::buildBand() {
    const QString language = lang();
    const AppTheme& theme = this->theme();
    const QColor accent = QColor::fromRgba(m_session->wizard().iconColor());
    auto* outer = new QWidget;
    outer->setObjectName(QStringLiteral("wizardBand"));
    outer->setFixedHeight(44);
    auto* centring = new QHBoxLayout(outer);
    centring->setContentsMargins(0, 0, 0, 0);
    auto* band = new QWidget;
    band->setMaximumWidth(CorAppBar::contentMaxWidth);
    centring->addWidget(band);
    auto* column = new QVBoxLayout(band);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(new ProgressLine(m_session->progress(), accent));
    auto* row = new QHBoxLayout;
    row->setContentsMargins(16, 6, 16, 6);
    row->setSpacing(10);
    const QColor chipFill = AppTheme::over(AppTheme::withOpacity(accent, 0.12), theme.surface);
    auto* chip = new Card(flatLook(chipFill, QColor(Qt::transparent), 0, 10));
    chip->column()->setContentsMargins(10, 3, 10, 3);
    TextLabel* chipText = makeTextLabel(
        m_session->stepChipText(language),
        textStyle(11, QFont::Bold, theme.readableOn(accent, chipFill)), TextLabel::Wrap::elide);
    chipText->setObjectName(QStringLiteral("wizardStep"));
    chip->column()->addWidget(chipText);
    chip->setMinimumWidth(
        QFontMetrics(textStyle(11, QFont::Bold).font(font())).horizontalAdvance(chipText->text()) +
        24);
    row->addWidget(chip, 0, Qt::AlignVCenter);
    TextLabel* counter = makeTextLabel(m_session->counterText(language), textStyle(12),
                                       TextLabel::Tone::muted, TextLabel::Wrap::elide);
    counter->setObjectName(QStringLiteral("wizardCounter"));
    row->addWidget(counter, 1, Qt::AlignVCenter);
    if (m_session->showsRestartLink()) {
        auto* link = new QPushButton(
            kit::mnemonicFree(i18n::t(QStringLiteral("assistantUi.restart"), language)));
        link->setObjectName(QStringLiteral("wizardRestartLink"));
        link->setCursor(Qt::PointingHandCursor);
        link->setFlat(true);
        link->setStyleSheet(
            QStringLiteral("QPushButton { color: %1; text-decoration: underline; border: none;"
                           " background: transparent; padding: 2px 4px; font-size: 12px; }"
                           "QPushButton:focus { border: 2px solid %2; border-radius: 4px; }")
                .arg(AppTheme::withOpacity(theme.onSurface, 0.6).name(QColor::HexArgb),
                     theme.focusRing().name()));
        connect(link, &QPushButton::clicked, this, [this] { restart(); });
        row->addWidget(link, 0, Qt::AlignVCenter);
    }
    column->addLayout(row);
    return outer;
}

void AssistantWizardScreen::buildQuestion(QVBoxLayout* column) {
    const QString language = lang();
    const AppTheme& theme = this->theme();
    const AssistantWizard& wizard = m_session->wizard();
    const DiagnosticNode& node = *m_session->currentNode();
    const QColor accent = QColor::fromRgba(wizard.iconColor());

    auto* card = new Card(&CardLook::surface);
    card->setObjectName(QStringLiteral("wizardQuestionCard"));
    card->column()->setContentsMargins(18, 16, 18, 16);
    card->column()->setSpacing(10);
    auto* badgeRow = new QHBoxLayout;
    badgeRow->setSpacing(8);
    IconTileLook tileLook;
    tileLook.side = 28;
    tileLook.iconSize = 16;
    tileLook.radius = 8;
    badgeRow->addWidget(new IconTile(QStringLiteral("route"), accent, tileLook));
    badgeRow->addWidget(
        makeTextLabel(i18n::t(QStringLiteral("assistantUi.wizardBadge"), language),
                      textStyle(12, QFont::Bold, theme.readableOn(accent, theme.cardColor)),
                      TextLabel::Wrap::elide),
        1);
    card->column()->addLayout(badgeRow);
    TextLabel* question = makeTextLabel(wizard_view::nodeQuestion(wizard, node, language),
                                        textStyle(17, QFont::Bold), TextLabel::Tone::title);
    question->setObjectName(QStringLiteral("wizardQuestion"));
    card->column()->addWidget(question);
    if (const std::optional<QString> info = wizard_view::nodeInfo(wizard, node, language)) {
        auto* box = new Card(&CardLook::faint);
        box->setObjectName(QStringLiteral("wizardInfo"));
        box->column()->setContentsMargins(12, 10, 12, 10);
        auto* infoRow = new QHBoxLayout;
        infoRow->setSpacing(8);
        infoRow->addWidget(material_icon::makeLabel(QStringLiteral("info_outline"), 16,
                                                    theme.readableOn(accent, theme.cardColor)),
                           0, Qt::AlignTop);
        TextLabel* infoText = makeTextLabel(*info, textStyle(13), TextLabel::Tone::text);
        infoText->setObjectName(QStringLiteral("wizardInfoText"));
        infoRow->addWidget(infoText, 1);
        box->column()->addLayout(infoRow);
        card->column()->addWidget(box);
    }
    column->addWidget(card);

    column->addSpacing(6);
    TextLabel* caption =
        makeTextLabel(i18n::t(QStringLiteral("assistantUi.selectOption"), language).toUpper(),
                      textStyle(11, QFont::Bold), TextLabel::Tone::muted);
    caption->setObjectName(QStringLiteral("wizardSelectCaption"));
    column->addWidget(caption);

    for (qsizetype i = 0; i < node.options().size(); ++i) {
        const DiagnosticOption& option = node.options().at(i);
        const bool terminal = !option.nextNodeId().has_value();
        const QColor stripe =
            AppTheme::withOpacity(option.isPathological() ? AppTheme::accent(Accent::danger)
                                                          : AppTheme::accent(Accent::success),
                                  0.55);
        auto* row = new ClickableCard(CardLook::surface(theme).withLeftBar(stripe, 4));
        row->setObjectName(QStringLiteral("wizardOption_") + QString::number(i));
        const QString label = wizard_view::optionLabel(wizard, node, i, language);
        row->setAccessibleName(label);
        row->setCursor(Qt::PointingHandCursor);
        auto* inner = new QWidget;
        auto* line = new QHBoxLayout(inner);
        line->setContentsMargins(18, 12, 12, 12);
        line->setSpacing(10);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(2);
        TextLabel* labelText =
            makeTextLabel(label, textStyle(14, QFont::DemiBold), TextLabel::Tone::title);
        labelText->setObjectName(QStringLiteral("wizardOptionLabel"));
        texts->addWidget(labelText);
        if (terminal) {
            TextLabel* assessed =
                makeTextLabel(i18n::t(QStringLiteral("assistantUi.assessed"), language),
                              textStyle(11), TextLabel::Tone::muted);
            assessed->setObjectName(QStringLiteral("wizardOptionAssessed"));
            texts->addWidget(assessed);
        }
        line->addLayout(texts, 1);
        QLabel* icon = material_icon::makeLabel(terminal ? QStringLiteral("flag")
                                                         : QStringLiteral("chevron_right"),
                                                20, AppTheme::withOpacity(theme.onSurface, 0.5));
        icon->setObjectName(terminal ? QStringLiteral("wizardOptionFlag")
                                     : QStringLiteral("wizardOptionChevron"));
        line->addWidget(icon, 0, Qt::AlignVCenter);
        row->column()->setContentsMargins(0, 0, 0, 0);
        row->column()->addWidget(inner);
        connect(row, &QAbstractButton::clicked, this, [this, i] { selectOption(i); });
        column->addWidget(row);
    }
}

void AssistantWizardScreen::buildConclusion(QVBoxLayout* column) {
    const QString language = lang();
    const AppTheme& theme = this->theme();
    const AssistantWizard& wizard = m_session->wizard();
    const QColor accent = QColor::fromRgba(wizard.iconColor());
    const bool pathological = m_session->conclusion()->isPathological();
    const QColor verdict =
        pathological ? AppTheme::accent(Accent::danger) : AppTheme::accent(Accent::success);
    const QColor fill = AppTheme::over(AppTheme::withOpacity(verdict, 0.10), theme.surface);

    auto* card = new Card(flatLook(fill, AppTheme::withOpacity(verdict, 0.5), 1.5, 14));
    card->setObjectName(QStringLiteral("wizardVerdict"));
    card->column()->setContentsMargins(18, 16, 18, 18);
    card->column()->setSpacing(10);
    auto* header = new QHBoxLayout;
    header->setSpacing(8);
    const QColor verdictText =
        theme.readableOn(theme.isDark ? verdict
                                      : (pathological ? AppTheme::accent(Accent::dangerStrong)
                                                      : AppTheme::accent(Accent::successStrong)),
                         fill);
    header->addWidget(material_icon::makeLabel(pathological ? QStringLiteral("warning")
                                                            : QStringLiteral("check_circle"),
                                               24, verdictText));
    TextLabel* verdictLabel =
        makeTextLabel(i18n::t(pathological ? QStringLiteral("assistantUi.pathological")
                                           : QStringLiteral("assistantUi.normal"),
                              language),
                      textStyle(17, QFont::Bold, verdictText), TextLabel::Wrap::elide);
    verdictLabel->setObjectName(QStringLiteral("wizardVerdictLabel"));
    header->addWidget(verdictLabel, 1);
    card->column()->addLayout(header);
    TextLabel* text =
        makeTextLabel(m_session->conclusionText(language), textStyle(15), TextLabel::Tone::title);
    text->setObjectName(QStringLiteral("wizardConclusion"));
    card->column()->addWidget(text);
    column->addWidget(card);

    const QStringList path = m_session->pathTaken(language);
    if (!path.isEmpty()) {
        column->addSpacing(8);
        TextLabel* caption =
            makeTextLabel(i18n::t(QStringLiteral("assistantUi.pathTaken"), language).toUpper(),
                          textStyle(11, QFont::Bold), TextLabel::Tone::muted);
        caption->setObjectName(QStringLiteral("wizardPathCaption"));
        column->addWidget(caption);
        auto* box = new Card(&CardLook::faint);
        box->setObjectName(QStringLiteral("wizardPath"));
        box->column()->setContentsMargins(14, 12, 14, 12);
        box->column()->setSpacing(0);
        const QColor number = theme.readableOn(accent, theme.surface);
        for (qsizetype i = 0; i < path.size(); ++i) {
            auto* entry = new QWidget;
            entry->setObjectName(QStringLiteral("wizardPathEntry"));
            auto* row = new QHBoxLayout(entry);
            row->setContentsMargins(0, 0, 0, 0);
            row->setSpacing(10);
            auto* marker = new QVBoxLayout;
            marker->setSpacing(0);
            auto* circle = new QLabel(QString::number(i + 1));
            circle->setTextFormat(Qt::PlainText);
            circle->setAlignment(Qt::AlignCenter);
            circle->setFixedSize(22, 22);
            circle->setStyleSheet(QStringLiteral("QLabel { color: white; background: %1;"
                                                 " border-radius: 11px; font-size: 11px;"
                                                 " font-weight: bold; }")
                                      .arg(number.name()));
            marker->addWidget(circle, 0, Qt::AlignHCenter);
            if (i + 1 < path.size()) {
                auto* connector = new QFrame;
                connector->setFixedSize(2, 14);
                connector->setStyleSheet(
                    QStringLiteral("background: %1;")
                        .arg(AppTheme::withOpacity(accent, 0.4).name(QColor::HexArgb)));
                marker->addWidget(connector, 0, Qt::AlignHCenter);
            }
            marker->addStretch(1);
            row->addLayout(marker);
            TextLabel* question = makeTextLabel(path.at(i), textStyle(12), TextLabel::Tone::muted);
            question->setObjectName(QStringLiteral("wizardPathQuestion"));
            row->addWidget(question, 1, Qt::AlignTop);
            box->column()->addWidget(entry);
        }
        column->addWidget(box);
    }

    column->addSpacing(8);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(12);
    QPushButton* back = makeButton(i18n::t(QStringLiteral("assistantUi.goBack"), language),
                                   QStringLiteral("arrow_back"), theme.onSurface);
    back->setObjectName(QStringLiteral("wizardGoBack"));
    back->setStyleSheet(
        QStringLiteral("QPushButton { color: %1; background: transparent; border: 1.5px solid %2;"
                       " border-radius: 12px; padding: 8px 14px; font-weight: 600; }"
                       "QPushButton:hover { background: %3; }"
                       "QPushButton:focus { border: 2px solid %4; }")
            .arg(theme.onSurface.name(), theme.divider.name(),
                 AppTheme::withOpacity(theme.onSurface, 0.06).name(QColor::HexArgb),
                 theme.focusRing().name()));
    connect(back, &QPushButton::clicked, this, [this] { goBack(); });
    QPushButton* again = makeButton(i18n::t(QStringLiteral("assistantUi.restart"), language),
                                    QStringLiteral("restart_alt"), Qt::white);
    again->setObjectName(QStringLiteral("wizardRestart"));
    again->setStyleSheet(
        QStringLiteral("QPushButton { color: white; background: %1; border: none;"
                       " border-radius: 12px; padding: 8px 14px; font-weight: 600; }"
                       "QPushButton:hover { background: %2; }"
                       "QPushButton:focus { border: 2px solid %3; }")
            .arg(accent.name(), accent.darker(115).name(), theme.focusRing().name()));
    connect(again, &QPushButton::clicked, this, [this] { restart(); });
    buttons->addWidget(back, 1);
    buttons->addWidget(again, 1);
    column->addLayout(buttons);
}

QWidget* AssistantWizardScreen::buildReferenceBar() {
    const QString language = lang();
    const AppTheme& theme = this->theme();
    const AssistantWizard& wizard = m_session->wizard();
    auto* bar = new ClickableCard(flatLook(theme.surface, QColor(Qt::transparent), 0, 0));
    bar->setObjectName(QStringLiteral("wizardReference"));
    bar->setAccessibleName(i18n::t(QStringLiteral("assistantUi.medicalReference"), language));
    bar->setCursor(Qt::PointingHandCursor);
    bar->column()->setContentsMargins(0, 0, 0, 0);
    bar->column()->setSpacing(0);
    auto* divider = new QFrame;
    divider->setFixedHeight(1);
    divider->setStyleSheet(QStringLiteral("background: %1;").arg(theme.divider.name()));
    bar->column()->addWidget(divider);
    auto* inner = new QWidget;
    auto* row = new QHBoxLayout(inner);
    row->setContentsMargins(16, 8, 16, 8);
    row->setSpacing(10);
    const QColor blue = theme.readableOn(theme.isDark ? AppTheme::accent(Accent::info)
                                                      : AppTheme::accent(Accent::infoStrong),
                                         theme.surface);
    row->addWidget(material_icon::makeLabel(QStringLiteral("verified"), 18, blue));
    auto* texts = new QVBoxLayout;
    texts->setSpacing(0);
    texts->addWidget(
        makeTextLabel(i18n::t(QStringLiteral("assistantUi.medicalReference"), language),
                      textStyle(11, QFont::Bold, blue), TextLabel::Wrap::elide));
    TextStyle referenceStyle = textStyle(12, QFont::Normal, blue);
    referenceStyle.underline = true;
    TextLabel* reference =
        makeTextLabel(wizard.reference(), referenceStyle, TextLabel::Wrap::elide);
    reference->setObjectName(QStringLiteral("wizardReferenceText"));
    texts->addWidget(reference);
    row->addLayout(texts, 1);
    row->addWidget(material_icon::makeLabel(QStringLiteral("open_in_new"), 16, blue));
    bar->column()->addWidget(inner);
    const QString address = *wizard.referenceUrl();
    connect(bar, &QAbstractButton::clicked, this, [this, address] {
        const QUrl url(address, QUrl::StrictMode);
        if (url.isValid()) {
            UriHelper::launchWithFallback(this, container(), url, lang(),
                                          UriHelper::LaunchMode::externalApplication);
        }
    });
    return bar;
}

void AssistantWizardScreen::fill() {
    if (!m_session || !m_session->currentNode()) {
        setAppBar(nullptr);
        setBottom(nullptr);
        auto* page = new QWidget;
        page->setObjectName(QStringLiteral("wizardWaiting"));
        auto* center = new QVBoxLayout(page);
        if (!m_session) {
            center->addWidget(new CircularProgress(36), 0, Qt::AlignCenter);
        } else {
            TextLabel* missing =
                makeTextLabel(wizard_view::nodeNotFoundText, textStyle(15), TextLabel::Tone::text);
            missing->setObjectName(QStringLiteral("wizardNodeMissing"));
            missing->setAlignment(Qt::AlignCenter);
            center->addWidget(missing, 0, Qt::AlignCenter);
        }
        setBody(page);
        return;
    }
    const QString language = lang();
    const AppTheme& theme = this->theme();

    QList<QWidget*> actions;
    if (m_session->showsRestartAction()) {
        auto* again =
            new AccentIconButton(QStringLiteral("restart_alt"), theme.primary,
                                 i18n::t(QStringLiteral("assistantUi.restart"), language), true);
        again->setObjectName(QStringLiteral("wizardRestartAction"));
        connect(again, &QAbstractButton::clicked, this, [this] { restart(); });
        actions.append(again);
    }
    auto* assistants = new AccentIconButton(
        QStringLiteral("medical_services"), AppTheme::accent(Accent::assistant),
        i18n::t(QStringLiteral("assistantUi.backToAssistants"), language), true);
    assistants->setObjectName(QStringLiteral("wizardBackToAssistants"));
    connect(assistants, &QAbstractButton::clicked, this,
            [this] { router().go(routes::assistants()); });
    actions.append(assistants);
    CorAppBarOptions options;
    options.actions = actions;
    options.elevation = 0;
    options.scrolledUnderElevation = 0;
    options.backgroundColor = theme.surface;
    options.surfaceTintColor = QColor(Qt::transparent);
    options.bottom = buildBand();
    CorAppBar* bar = makeAppBar(buildTitle(), options);
    bar->setBackVisible(hasBackAction());
    setAppBar(bar);

    QVBoxLayout* column = pageColumn(columnWidth, QMargins(16, 20, 16, 24));
    column->setSpacing(10);
    if (m_session->conclusion()) {
        buildConclusion(column);
    } else {
        buildQuestion(column);
    }
    column->addSpacing(24);
    column->addWidget(makeFooter());
    column->addStretch(1);

    setBottom(m_session->wizard().referenceUrl() ? buildReferenceBar() : nullptr);
}
