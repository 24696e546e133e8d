#include "ui/screens/assistants_screen.h"

#include "core/data/l10n/i18n.h"
#include "core/models/content_catalog.h"
#include "system/providers/content_catalog_provider.h"
#include "ui/kit/card.h"
#include "ui/kit/clear_layout.h"
#include "ui/kit/icon_tile.h"
#include "ui/kit/material_icon.h"
#include "ui/kit/page_max_width.h"
#include "ui/kit/pill.h"
#include "ui/kit/round_icon_button.h"
#include "ui/kit/text_label.h"
#include "ui/router.h"
#include "ui/routing/routes.h"
#include "ui/theme/app_theme.h"
#include "ui/widgets/chip_scroll_row.h"
#include "ui/widgets/cor_app_bar.h"
#include "ui/widgets/cor_bottom_nav.h"
#include "ui/widgets/cor_choice_chip.h"
#include "ui/widgets/site_footer.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QVBoxLayout>

using namespace assistants_list_view;

namespace {

ContentCatalogPtr currentCatalog(StateContainer& container) {
    const std::optional<ContentCatalogPtr> value = container.get(contentCatalogProvider).value();
    return value ? *value : ContentCatalogPtr();
}

} // namespace

AssistantsScreen::AssistantsScreen(StateContainer& container, Router& router, QWidget* parent)
    : ScreenScaffold(container, router, parent) {
    setObjectName(QStringLiteral("assistantsScreen"));
    // A new catalog refreshes the chips and the list; the category and the query stay.
    connect(&container.get(contentCatalogProvider), &StateHolderBase::changed, this, [this] {
        rebuildChips();
        rebuildList();
    });
    refill();
}

void AssistantsScreen::goBack() {
    router().go(routes::home());
}

void AssistantsScreen::selectCategory(const QString& category) {
    m_category = category;
    for (const QPointer<CorChoiceChip>& chip : std::as_const(m_chips)) {
        if (chip) {
            chip->setSelected(chip->property("category").toString() == m_category);
        }
    }
    rebuildList();
}

void AssistantsScreen::setQuery(const QString& query) {
    if (query == m_query) {
        return;
    }
    m_query = query;
    if (m_search && m_search->text() != query) {
        m_search->setText(query);
    }
    rebuildList();
}

void AssistantsScreen::fill() {
    const QString language = lang();
    const AppTheme& theme = this->theme();
    m_bottomNavShown = -1;

    const QString backText = i18n::t(QStringLiteral("ui.backHome"), language);
    auto* back =
        new RoundIconButton(QStringLiteral("arrow_back"), backText, theme.appBarForeground);
    back->setObjectName(QStringLiteral("assistantsBack"));
    back->setSide(48, 24);
    connect(back, &QAbstractButton::clicked, this, [this] { goBack(); });
    CorAppBarOptions options;
    options.leading = back;
    options.elevation = 0;
    options.scrolledUnderElevation = 0;
    auto* title = new QWidget;
    auto* titleColumn = new QVBoxLayout(title);
    titleColumn->setContentsMargins(0, 0, 0, 0);
    titleColumn->addStretch(1);
    TextLabel* titleText = makeTextLabel(
        i18n::tFallback(QStringLiteral("ui.assistants"), QStringLiteral("Asistanlar"), language),
        TextStyle{17, QFont::DemiBold}, TextLabel::Tone::title);
    titleText->setObjectName(QStringLiteral("assistantsTitle"));
    titleText->setMaxLines(2);
    titleColumn->addWidget(titleText);
    titleColumn->addStretch(1);
    setAppBar(makeAppBar(title, options));

    auto* body = new QWidget;
    body->setObjectName(QStringLiteral("assistantsBody"));
    auto* bodyColumn = new QVBoxLayout(body);
    bodyColumn->setContentsMargins(0, 0, 0, 0);
    bodyColumn->setSpacing(0);

    auto* top = new QWidget;
    auto* topColumn = new QVBoxLayout(top);
    topColumn->setContentsMargins(16, 12, 16, 8);
    topColumn->setSpacing(8);
    m_search = new QLineEdit;
    m_search->setObjectName(QStringLiteral("assistantsSearch"));
    m_search->setPlaceholderText(i18n::t(QStringLiteral("ui.globalSearchPlaceholder"), language));
    m_search->setClearButtonEnabled(true);
    m_search->addAction(material_icon::icon(QStringLiteral("search"), 18,
                                            AppTheme::withOpacity(theme.onSurface, 0.6)),
                        QLineEdit::LeadingPosition);
    m_search->setFixedHeight(40);
    m_search->setText(m_query);
    m_search->setStyleSheet(
        QStringLiteral("QLineEdit { background: %1; border: 1px solid %2; border-radius: 20px;"
                       " padding: 0 12px; color: %3; font-size: 14px; }"
                       "QLineEdit:focus { border: 2px solid %4; }")
            .arg(theme.inputFill.name(QColor::HexArgb), theme.inputBorder.name(QColor::HexArgb),
                 theme.onSurface.name(), theme.focusRing().name()));
    connect(m_search, &QLineEdit::textChanged, this, [this](const QString& text) {
        m_query = text;
        rebuildList();
    });
    topColumn->addWidget(m_search);
    topColumn->addWidget(makeContentDownloadNotice(QMargins()));

    const QColor stripFill =
        AppTheme::over(AppTheme::withOpacity(theme.primary, 0.04), theme.pageBackground);
    auto* strip = new Card(CardLook::flat(stripFill, 12, theme.divider, 1));
    strip->setObjectName(QStringLiteral("assistantsChipStrip"));
    strip->column()->setContentsMargins(0, 0, 0, 0);
    m_chipHost = strip;
    topColumn->addWidget(strip);
    bodyColumn->addWidget(new PageMaxWidth(top));

    auto* scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("assistantsScroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    scroll->viewport()->setAutoFillBackground(false);
    auto* content = new QWidget;
    content->setAutoFillBackground(false);
    m_listHost = content;
    new QVBoxLayout(content);
    scroll->setWidget(content);
    bodyColumn->addWidget(scroll, 1);
    setBody(body);

    rebuildChips();
    rebuildList();
    placeBottomNav();
}

void AssistantsScreen::rebuildChips() {
    if (!m_chipHost) {
        return;
    }
    const QString language = lang();
    kit::clearLayout(m_chipHost->layout());
    m_chips.clear();
    const ContentCatalogPtr catalog = currentCatalog(container());
    const QStringList categories =
        catalog ? assistants_list_view::categories(catalog->checklists(), catalog->wizards())
                : QStringList{allCategory};
    auto* row = new ChipScrollRow(
        int(categories.size()),
        [this, categories, language](int index) -> QWidget* {
            const QString category = categories.at(index);
            auto* chip =
                new CorChoiceChip(categoryLabel(category, language), category == m_category);
            chip->setObjectName(QStringLiteral("assistantsChip_") + category);
            chip->setProperty("category", category);
            connect(chip, &CorChoiceChip::selectionRequested, this,
                    [this, category](bool) { selectCategory(category); });
            m_chips.append(chip);
            return chip;
        },
        {}, QMargins(4, 8, 4, 8), 54, theme().pageBackground);
    row->setObjectName(QStringLiteral("assistantsChips"));
    m_chipHost->layout()->addWidget(row);
}

QWidget* AssistantsScreen::buildCard(const AssistantEntry& entry, bool badge) {
    const QString language = lang();
    const AppTheme& theme = this->theme();
    const QColor accent = QColor::fromRgba(entry.iconColor);
    auto* card = new ClickableCard(
        CardLook::flat(theme.cardColor, 12, AppTheme::withOpacity(accent, 0.25), 1));
    card->setObjectName(QStringLiteral("assistantCard_") + typeWord(entry.kind) + QLatin1Char('_') +
                        entry.id);
    card->setAccessibleName(entry.title);
    card->setCursor(Qt::PointingHandCursor);
    card->column()->setContentsMargins(0, 0, 0, 0);
    auto* inner = new QWidget;
    auto* row = new QHBoxLayout(inner);
    row->setContentsMargins(14, 12, 12, 12);
    row->setSpacing(12);
    IconTileLook look;
    look.side = 48;
    look.iconSize = 24;
    look.radius = 12;
    look.lightTint = 0.15;
    look.darkTint = 0.2;
    row->addWidget(new IconTile(entry.kind == AssistantKind::wizard ? QStringLiteral("route")
                                                                    : QStringLiteral("fact_check"),
                                accent, look),
                   0, Qt::AlignVCenter);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(3);
    auto* titleRow = new QHBoxLayout;
    titleRow->setSpacing(8);
    TextLabel* title =
        makeTextLabel(entry.title, TextStyle{15, QFont::Bold}, TextLabel::Tone::title);
    title->setObjectName(QStringLiteral("assistantCardTitle"));
    titleRow->addWidget(title, 1);
    if (badge) {
        const bool wizard = entry.kind == AssistantKind::wizard;
        const QColor hue =
            wizard ? AppTheme::accent(Accent::wizard) : AppTheme::accent(Accent::checklist);
        auto* pill = new kit::Pill(typeBadgeText(typeWord(entry.kind), language),
                                   theme.isDark ? hue
                                   : wizard     ? AppTheme::accent(Accent::wizardStrong)
                                                : AppTheme::accent(Accent::checklistStrong));
        pill->setObjectName(QStringLiteral("assistantCardBadge"));
        titleRow->addWidget(pill, 0, Qt::AlignTop);
    }
    texts->addLayout(titleRow);
    TextLabel* subtitle = makeTextLabel(entry.subtitle, TextStyle{13}, TextLabel::Tone::muted);
    subtitle->setObjectName(QStringLiteral("assistantCardSubtitle"));
    texts->addWidget(subtitle);
    row->addLayout(texts, 1);
    row->addWidget(material_icon::makeLabel(QStringLiteral("chevron_right"), 22,
                                            AppTheme::withOpacity(theme.onSurface, 0.45)),
                   0, Qt::AlignVCenter);
    card->column()->addWidget(inner);
    const QString target = entry.kind == AssistantKind::wizard ? routes::wizard(entry.id)
                                                               : routes::checklist(entry.id);
    connect(card, &QAbstractButton::clicked, this, [this, target] { router().push(target); });
    return card;
}

void AssistantsScreen::rebuildList() {
    if (!m_listHost) {
        return;
    }
    const QString language = lang();
    m_filter.update(currentCatalog(container()), m_category, m_query, language);
    auto* layout = static_cast<QVBoxLayout*>(m_listHost->layout());
    kit::clearLayout(layout);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* list = new QWidget;
    auto* column = new QVBoxLayout(list);
    column->setContentsMargins(16, 8, 16, 24);
    column->setSpacing(10);
    if (m_filter.bodyForm() == BodyForm::noContent) {
        TextLabel* empty = makeTextLabel(i18n::t(QStringLiteral("assistantUi.noContent"), language),
                                         TextStyle{14}, TextLabel::Tone::muted);
        empty->setObjectName(QStringLiteral("assistantsEmpty"));
        empty->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
        column->addSpacing(48);
        column->addWidget(empty);
        layout->addWidget(new PageMaxWidth(list));
        layout->addStretch(1);
        return;
    }
    for (const BodyRow& row : m_filter.bodyRows()) {
        switch (row.type) {
        case BodyRow::Type::sectionHeader: {
            TextLabel* header =
                makeTextLabel(row.headerText, TextStyle{16, QFont::Bold}, TextLabel::Tone::title);
            header->setObjectName(QStringLiteral("assistantsSection"));
            column->addSpacing(6);
            column->addWidget(header);
            break;
        }
        case BodyRow::Type::gap:
            column->addSpacing(24);
            break;
        case BodyRow::Type::card:
            column->addWidget(buildCard(row.entry, row.showBadge));
            break;
        }
    }
    layout->addWidget(new PageMaxWidth(list));
    layout->addWidget(makeFooter());
    layout->addStretch(1);
}

void AssistantsScreen::placeBottomNav() {
    const int narrow = width() < bottomNavBelowWidth ? 1 : 0;
    if (narrow == m_bottomNavShown) {
        return;
    }
    m_bottomNavShown = narrow;
    setBottom(narrow ? makeBottomNav(routes::assistants()) : nullptr);
}

void AssistantsScreen::resizeEvent(QResizeEvent* event) {
    ScreenScaffold::resizeEvent(event);
    placeBottomNav();
}
