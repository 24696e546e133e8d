#include "ui/screens/flowchart_reference_screen.h"

#include "core/data/l10n/i18n.h"
#include "core/models/content_catalog.h"
#include "core/services/flowchart_list_view.h"
#include "system/providers/content_catalog_provider.h"
#include "ui/kit/card.h"
#include "ui/kit/pill.h"
#include "ui/kit/icon_tile.h"
#include "ui/kit/material_icon.h"
#include "ui/kit/painters.h"
#include "ui/kit/plain_text.h"
#include "ui/kit/text_label.h"
#include "ui/router.h"
#include "ui/routing/routes.h"
#include "ui/screens/flowchart_pieces.h"
#include "ui/theme/app_theme.h"
#include "ui/widgets/chip_scroll_row.h"
#include "ui/widgets/cor_bottom_nav.h"
#include "ui/widgets/cor_choice_chip.h"
#include "ui/widgets/cor_search_bar.h"

#include "ui/widgets/site_footer.h"
#include <QLabel>

#include <QHBoxLayout>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QResizeEvent>
#include <QVBoxLayout>
#include <algorithm>

namespace list_view = flowchart_list_view;

namespace {

constexpr int cardGap = 8;
const QString flowchartIcon = QStringLiteral("account_tree_rounded");

QList<ClinicalFlowchart> catalogFlowcharts(StateContainer& container) {
    const auto& value = container.get(contentCatalogProvider).state().value;
    if (value && *value) {
        return (*value)->flowcharts();
    }
    return {};
}

// The one-pixel line under the chips, fading out towards both ends.
class FadingDivider : public QWidget {
public:
    FadingDivider() {
        setFixedHeight(1);
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        const QColor line = AppTheme::of(this).divider;
        QLinearGradient gradient(0, 0, width(), 0);
        gradient.setColorAt(0, AppTheme::withOpacity(line, 0));
        gradient.setColorAt(0.5, line);
        gradient.setColorAt(1, AppTheme::withOpacity(line, 0));
        QPainter(this).fillRect(rect(), gradient);
    }
};

// The header card: a teal gradient from the top left to the bottom right.
class HeaderCard : public QWidget {
public:
    HeaderCard() { setObjectName(QStringLiteral("flowchartHeader")); }

protected:
    void paintEvent(QPaintEvent*) override {
        const AppTheme& theme = AppTheme::of(this);
        const QColor teal = QColor::fromRgba(list_view::accentColor);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        QPainterPath path;
        path.addRoundedRect(box, 16, 16);
        QLinearGradient fill(box.topLeft(), box.bottomRight());
        fill.setColorAt(0, AppTheme::over(AppTheme::withOpacity(teal, theme.isDark ? 0.18 : 0.10),
                                          theme.cardColor));
        fill.setColorAt(1, AppTheme::over(AppTheme::withOpacity(teal, theme.isDark ? 0.07 : 0.03),
                                          theme.cardColor));
        painter.fillPath(path, fill);
        painter.setPen(QPen(AppTheme::withOpacity(teal, 0.25), 1));
        painter.drawPath(path);
    }
};

// The count badge: the number in large bold digits above its label.
QWidget* makeStatBadge(const QString& count, const QString& label, const QColor& color,
                       const AppTheme& theme) {
    CardLook look;
    look.fill =
        AppTheme::over(AppTheme::withOpacity(color, theme.isDark ? 0.22 : 0.12), theme.cardColor);
    look.border = AppTheme::withOpacity(color, 0.3);
    look.radius = 12;
    auto* badge = new Card(look);
    badge->setObjectName(QStringLiteral("flowchartCountBadge"));
    badge->column()->setContentsMargins(10, 8, 10, 8);
    badge->column()->setSpacing(0);
    const QColor textColor = theme.readableOn(color, look.fill);
    auto* number = makeTextLabel(count, TextStyle{24, QFont::ExtraBold, textColor},
                                 TextLabel::Wrap::wrapAnywhere);
    number->setObjectName(QStringLiteral("flowchartCount"));
    number->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    auto* caption =
        makeTextLabel(label, TextStyle{10, QFont::DemiBold, textColor}, TextLabel::Wrap::elide);
    caption->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    badge->column()->addWidget(number);
    badge->column()->addWidget(caption);
    badge->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    badge->setFixedWidth(std::clamp(badge->sizeHint().width(), 64, 104));
    return badge;
}

QWidget* makeHeader(const QString& lang, const QString& count, const AppTheme& theme) {
    const QColor teal = QColor::fromRgba(list_view::accentColor);
    auto* header = new HeaderCard;
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(14, 14, 14, 14);
    row->setSpacing(12);
    IconTileLook tileLook;
    tileLook.side = 44;
    tileLook.iconSize = 24;
    tileLook.radius = 12;
    tileLook.gradient = true;
    tileLook.border = true;
    auto* tile = new IconTile(flowchartIcon, teal, tileLook);
    row->addWidget(tile, 0, Qt::AlignVCenter);

    auto* texts = new QVBoxLayout;
    texts->setSpacing(3);
    auto* title = makeTextLabel(i18n::t(QStringLiteral("ui.flowcharts"), lang),
                                TextStyle{16, QFont::Bold, theme.titleText});
    title->setObjectName(QStringLiteral("flowchartHeaderTitle"));
    auto* subtitle = makeTextLabel(i18n::t(QStringLiteral("ui.flowchartsSubtitle"), lang),
                                   TextStyle{12.5, QFont::Normal, theme.smallBodyText});
    texts->addWidget(title);
    texts->addWidget(subtitle);
    row->addLayout(texts, 1);
    row->addWidget(
        makeStatBadge(count, i18n::t(QStringLiteral("ui.flowchartsCount"), lang), teal, theme), 0,
        Qt::AlignVCenter);
    return header;
}

CardLook cardLook(const QColor& color, const AppTheme& theme) {
    CardLook look;
    look.fill = theme.isDark ? AppTheme::over(AppTheme::withOpacity(color, 0.06), theme.cardColor)
                             : AppTheme::over(AppTheme::withOpacity(color, 0.04), theme.surface);
    look.border = AppTheme::withOpacity(color, theme.isDark ? 0.22 : 0.16);
    look.radius = 14;
    look.shadow = theme.isDark ? CardLook::Shadow::none : CardLook::Shadow::soft;
    return look.withLeftBar(color, 4);
}

ClickableCard* makeCard(const ClinicalFlowchart& flowchart, const QString& lang,
                        const AppTheme& theme) {
    const list_view::FlowchartCardView view = list_view::cardView(flowchart, lang);
    const QColor color = QColor::fromRgba(view.color);
    auto* card = new ClickableCard(cardLook(color, theme));
    card->setObjectName(QStringLiteral("flowchartCard_") + view.id);
    card->setAccessibleName(view.title);
    kit::setToolTip(card, view.title);
    card->column()->setContentsMargins(16, 12, 12, 12);
    auto* row = new QHBoxLayout;
    row->setSpacing(12);
    IconTileLook tileLook;
    tileLook.side = 44;
    tileLook.iconSize = 24;
    tileLook.radius = 12;
    row->addWidget(new IconTile(flowchartIcon, color, tileLook), 0, Qt::AlignVCenter);

    auto* texts = new QVBoxLayout;
    texts->setSpacing(3);
    auto* title = makeTextLabel(view.title, TextStyle{14, QFont::Bold, theme.titleText});
    title->setObjectName(QStringLiteral("flowchartCardTitle"));
    auto* subtitle =
        makeTextLabel(view.subtitle, TextStyle{12, QFont::Normal, theme.smallBodyText});
    subtitle->setObjectName(QStringLiteral("flowchartCardSubtitle"));
    subtitle->setMaxLines(2);
    auto* pill = new kit::Pill(view.categoryLabel, color);
    pill->setShrinkable(true);
    pill->setObjectName(QStringLiteral("flowchartCardCategory"));
    texts->addWidget(title);
    texts->addWidget(subtitle);
    texts->addSpacing(3);
    texts->addWidget(pill, 0, Qt::AlignLeft);
    row->addLayout(texts, 1);
    row->addWidget(material_icon::makeLabel(QStringLiteral("chevron_right_rounded"), 22,
                                            AppTheme::withOpacity(color, 0.45)),
                   0, Qt::AlignVCenter);
    card->column()->addLayout(row);
    return card;
}

QWidget* makeEmptyView(const QString& lang, const AppTheme& theme) {
    auto* empty = new QWidget;
    empty->setObjectName(QStringLiteral("flowchartEmpty"));
    auto* column = new QVBoxLayout(empty);
    column->setContentsMargins(0, 64, 0, 0);
    column->setSpacing(12);
    column->addWidget(material_icon::makeLabel(QStringLiteral("account_tree_outlined"), 48,
                                               AppTheme::withOpacity(theme.onSurface, 0.3)),
                      0, Qt::AlignHCenter);
    auto* text = makeTextLabel(i18n::t(QStringLiteral("ui.noFlowcharts"), lang),
                               TextStyle{14, QFont::Medium, theme.smallBodyText});
    text->setObjectName(QStringLiteral("flowchartEmptyText"));
    text->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    column->addWidget(text);
    return empty;
}

} // namespace

FlowchartReferenceScreen::FlowchartReferenceScreen(StateContainer& container, Router& router,
                                                   QWidget* parent)
    : ScreenScaffold(container, router, parent) {
    setObjectName(QStringLiteral("flowchartReferenceScreen"));
    watch(watchGate | watchMarket);
    connect(&container.get(contentCatalogProvider), &StateHolderBase::changed, this,
            [this] { refill(); });
    refill();
}

void FlowchartReferenceScreen::goBack() {
    router().go(routes::home());
}

QList<CorChoiceChip*> FlowchartReferenceScreen::chips() const {
    QList<CorChoiceChip*> out;
    for (const auto& chip : m_chips) {
        if (chip) {
            out.append(chip.data());
        }
    }
    return out;
}

QList<ClickableCard*> FlowchartReferenceScreen::cards() const {
    if (!m_listArea) {
        return {};
    }
    QList<ClickableCard*> out;
    for (ClickableCard* card :
         m_listArea->findChildren<ClickableCard*>(Qt::FindDirectChildrenOnly)) {
        if (!card->isHidden() || !card->testAttribute(Qt::WA_WState_ExplicitShowHide)) {
            out.append(card); // cards of an earlier list are hidden until they go
        }
    }
    return out;
}

void FlowchartReferenceScreen::selectCategory(const QString& category) {
    m_category = category;
    for (int i = 0; i < m_chips.size(); ++i) {
        if (m_chips.at(i)) {
            m_chips.at(i)->setSelected(m_chipValues.value(i) == category);
        }
    }
    fillList();
}

void FlowchartReferenceScreen::resizeEvent(QResizeEvent* event) {
    ScreenScaffold::resizeEvent(event);
    if ((event->size().width() >= wideFromWidth) != m_wide) {
        refill();
    }
}

void FlowchartReferenceScreen::fill() {
    const QString language = lang();
    m_wide = width() >= wideFromWidth;

    auto* title = makeTextLabel(i18n::t(QStringLiteral("ui.flowcharts"), language),
                                theme().appBarTitle.in(theme().appBarForeground));
    title->setMaxLines(2);
    title->setObjectName(QStringLiteral("flowchartsTitle"));
    title->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    CorAppBar* bar = makeAppBar(title);
    bar->setBackVisible(true);
    setAppBar(bar);

    QVBoxLayout* column = pageColumn(1200, QMargins(0, 0, 0, 0));
    column->setSpacing(0);
    column->parentWidget()->setObjectName(QStringLiteral("flowchartListContent"));

    Router* r = &router();
    auto* search = new CorSearchBar(
        language, [r] { r->push(routes::search()); }, QStringLiteral("ui.globalSearchPlaceholder"));
    search->setObjectName(QStringLiteral("flowchartSearch"));
    m_searchBar = search;
    auto* searchBox = new QWidget;
    auto* searchRow = new QVBoxLayout(searchBox);
    searchRow->setContentsMargins(16, 12, 16, 4);
    searchRow->addWidget(search);
    column->addWidget(searchBox);
    column->addWidget(makeContentDownloadNotice());

    m_chipValues = list_view::categoryChips(catalogFlowcharts(container()));
    m_chips.clear();
    auto* chipRow = new ChipScrollRow(
        int(m_chipValues.size()),
        [this, language](int index) -> QWidget* {
            const QString value = m_chipValues.value(index);
            auto* chip =
                new CorChoiceChip(list_view::chipLabel(value, language), value == m_category);
            chip->setObjectName(QStringLiteral("flowchartChip_") + value);
            connect(chip, &CorChoiceChip::selectionRequested, this,
                    [this, value](bool) { selectCategory(value); });
            m_chips.append(chip);
            return chip;
        },
        {}, QMargins(16, 0, 16, 0), chipRowHeight);
    chipRow->setObjectName(QStringLiteral("flowchartChips"));
    column->addWidget(chipRow);
    column->addWidget(new FadingDivider);

    auto* listArea = new QWidget;
    listArea->setObjectName(QStringLiteral("flowchartList"));
    new QVBoxLayout(listArea);
    m_listArea = listArea;
    column->addWidget(listArea);
    column->addStretch(1);
    fillList();

    if (!m_wide && !gateActive()) {
        setBottom(makeBottomNav(routes::flowcharts()));
    } else {
        setBottom(nullptr);
    }
}

void FlowchartReferenceScreen::fillList() {
    if (!m_listArea) {
        return;
    }
    auto* layout = qobject_cast<QVBoxLayout*>(m_listArea->layout());
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            widget->hide();
            widget->deleteLater();
        }
        delete item;
    }
    layout->setContentsMargins(16, 12, 16, 16);
    layout->setSpacing(0);

    const QString language = lang();
    const AppTheme& theme = this->theme();
    const QList<ClinicalFlowchart> all = catalogFlowcharts(container());
    const QList<ClinicalFlowchart> visible = list_view::visibleFlowcharts(all, m_category);
    if (visible.isEmpty()) {
        layout->addWidget(makeEmptyView(language, theme));
        return;
    }
    layout->addWidget(makeHeader(language, list_view::countText(all), theme));
    layout->addSpacing(14);
    Router* r = &router();
    for (qsizetype i = 0; i < visible.size(); ++i) {
        if (i > 0) {
            layout->addSpacing(cardGap);
        }
        ClickableCard* card = makeCard(visible.at(i), language, theme);
        const QString route = routes::flowchart(visible.at(i).id());
        connect(card, &QAbstractButton::clicked, this, [r, route] { r->push(route); });
        layout->addWidget(card);
        new flowchart_pieces::FadeInCover(card, list_view::entranceDelayMs(i));
    }
    layout->addSpacing(24);
    layout->addWidget(makeFooter());
}
