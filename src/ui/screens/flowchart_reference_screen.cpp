/*
 * Builds the flowchart list page and keeps it in step with the content catalog. fill() makes the
 * page frame anew, with app bar, search field, chips and list area, and calls fillList(), which
 * replaces the card rows and decides which blocks are visible. A tap on a chip goes through
 * selectCategory() to fillList() alone, while a new catalog or a width that crosses wideFromWidth
 * goes through refill(). The list view and its model are kept across refills, so the view moves
 * from one page to the next.
 */
#include "ui/screens/flowchart_reference_screen.h"

#include "core/data/l10n/i18n.h"
#include "core/models/content_catalog.h"
#include "core/services/flowchart_list_view.h"
#include "system/providers/content_catalog_provider.h"
#include "ui/kit/card.h"
#include "ui/kit/card_list_view.h"
#include "ui/kit/card_rows_model.h"
#include "ui/kit/divider.h"
#include "ui/kit/empty_state.h"
#include "ui/kit/icon_tile.h"
#include "ui/kit/loading_rows.h"
#include "ui/kit/text_label.h"
#include "ui/router.h"
#include "ui/routing/routes.h"
#include "ui/theme/app_theme.h"
#include "ui/widgets/chip_scroll_row.h"
#include "ui/widgets/cor_bottom_nav.h"
#include "ui/widgets/cor_choice_chip.h"
#include "ui/widgets/cor_search_bar.h"
#include "ui/widgets/site_footer.h"

#include <QHBoxLayout>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QResizeEvent>
#include <QVBoxLayout>

#include <algorithm>

namespace list_view = flowchart_list_view;

namespace {

// A card's entrance: it fades in while sliding up, the first ones one after another.
constexpr int entranceMs = 260;
const QString flowchartIcon = QStringLiteral("account_tree_rounded");

// Without a catalog, whether no value has come yet or the value held is null, the list is empty;
// fillList() then decides between the loading rows and the empty message.
QList<ClinicalFlowchart> catalogFlowcharts(StateContainer& container) {
    const auto& value = container.get(contentCatalogProvider).state().value;
    if (value && *value) {
        return (*value)->flowcharts();
    }
    return {};
}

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
        // A pen 1 pixel wide is centred on its path, so the box is drawn in by half a pixel: at a
        // width of 300 the path runs from 0.5 to 299.5 and the line fills 0 to 300. On the full
        // rectangle its outer half would be cut off.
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
    // Chosen against the finished fill, so look.fill has to be set before this.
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
    // The hint depends on both labels, so the width is fixed after they are added. A hint of 50
    // becomes 64, 80 stays 80 and 130 becomes 104.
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

// The cards of the flowcharts shown, in list order.
QList<CardRow> cardRows(const QList<ClinicalFlowchart>& flowcharts, const QString& lang) {
    QList<CardRow> rows;
    for (const ClinicalFlowchart& flowchart : flowcharts) {
        const list_view::FlowchartCardView view = list_view::cardView(flowchart, lang);
        CardRow row;
        row.title = view.title;
        row.badge = view.categoryLabel;
        row.note = view.subtitle;
        row.icon = flowchartIcon;
        // The view's colour is a packed value with alpha, which fromRgba() keeps and a plain
        // QColor(QRgb) would drop.
        row.accent = QColor::fromRgba(view.color);
        row.target = routes::flowchart(view.id);
        rows.append(row);
    }
    return rows;
}

} // namespace

// The list's model and view are made once; each fill puts the view into the new page.
FlowchartReferenceScreen::FlowchartReferenceScreen(StateContainer& container, Router& router,
                                                   QWidget* parent)
    : ScreenScaffold(container, router, parent) {
    setObjectName(QStringLiteral("flowchartReferenceScreen"));
    m_model = new CardRowsModel(this);
    // Made without a parent, unlike the model: the layout in fill() gives it one.
    m_list = new CardListView;
    m_list->setObjectName(QStringLiteral("flowchartCards"));
    m_list->setModel(m_model);
    m_list->setFitsRows(true);
    m_list->setRowEntrance(entranceMs, [](int row) { return list_view::entranceDelayMs(row); });
    connect(m_list, &CardListView::rowActivated, this, [this](const QModelIndex& index) {
        // value() yields a default row for a number out of range; its empty target then opens
        // nothing.
        const QString target = m_model->rows().value(index.row()).target;
        if (!target.isEmpty()) {
            this->router().push(target);
        }
    });
    watch(watchGate | watchMarket);
    // Chips and the header count come from the catalog too, so a change needs the whole refill and
    // not just fillList().
    connect(&container.get(contentCatalogProvider), &StateHolderBase::changed, this,
            [this] { refill(); });
    // Comes last because fill() uses the model and the view made above.
    refill();
}

FlowchartReferenceScreen::~FlowchartReferenceScreen() {
    // The view stands in the page while one is shown; else it is the screen's own.
    if (m_list && !m_list->parent()) {
        // With a parent the widget tree deletes the view, and the QPointer reads null if that has
        // already happened.
        delete m_list;
    }
}

void FlowchartReferenceScreen::goBack() {
    router().go(routes::home());
}

// Chips already destroyed are left out, so the result can be shorter than chipValues() and an
// index need not mean the same chip in both.
QList<CorChoiceChip*> FlowchartReferenceScreen::chips() const {
    QList<CorChoiceChip*> out;
    for (const auto& chip : m_chips) {
        if (chip) {
            out.append(chip.data());
        }
    }
    return out;
}

QStringList FlowchartReferenceScreen::cardTitles() const {
    QStringList titles;
    for (const CardRow& row : m_model->rows()) {
        titles.append(row.title);
    }
    return titles;
}

QStringList FlowchartReferenceScreen::cardCategories() const {
    QStringList categories;
    for (const CardRow& row : m_model->rows()) {
        categories.append(row.badge);
    }
    return categories;
}

// Chips are changed in place and not made again, so the chip whose tap led here is not replaced
// during the call. The category is not checked against the chips: one that no chip has leaves them
// unselected, and the list follows it anyway.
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
    // Refills only when the width changes sides: 700 to 790 does nothing, 790 to 800 does a
    // refill. fill() then stores the new side in m_wide, so the next resize on that side does not
    // fill again.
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

    // Both lists are set up before the row is made, since its chip maker reads the value by index
    // and appends the chip. The append order must follow the index order, because selectCategory()
    // pairs the two lists by position.
    m_chipValues = list_view::categoryChips(catalogFlowcharts(container()));
    m_chips.clear();
    auto* chipRow = new ChipScrollRow(
        int(m_chipValues.size()),
        [this, language](int index) -> QWidget* {
            const QString value = m_chipValues.value(index);
            auto* chip =
                new CorChoiceChip(list_view::chipLabel(value, language), value == m_category);
            chip->setObjectName(QStringLiteral("flowchartChip_") + value);
            // The flag is ignored, so a tap on the selected chip selects it again and does not
            // clear the choice.
            connect(chip, &CorChoiceChip::selectionRequested, this,
                    [this, value](bool) { selectCategory(value); });
            m_chips.append(chip);
            return chip;
        },
        {}, QMargins(16, 0, 16, 0), chipRowHeight);
    chipRow->setObjectName(QStringLiteral("flowchartChips"));
    column->addWidget(chipRow);
    auto* divider = new Divider;
    divider->setFading(true);
    column->addWidget(divider);

    const QList<ClinicalFlowchart> all = catalogFlowcharts(container());
    auto* listArea = new QWidget;
    listArea->setObjectName(QStringLiteral("flowchartList"));
    auto* list = new QVBoxLayout(listArea);
    list->setContentsMargins(16, 12, 16, 16);
    list->setSpacing(0);
    m_header = makeHeader(language, list_view::countText(all), theme());
    list->addWidget(m_header);
    list->addSpacing(14);
    // The layout reparents the view to listArea, which takes it out of the page it stood in
    // before.
    list->addWidget(m_list);
    m_empty = new EmptyState(
        QStringLiteral("account_tree_outlined"), QColor::fromRgba(list_view::accentColor),
        i18n::t(QStringLiteral("ui.noFlowcharts"), language), {.margins = {0, 48, 0, 0}});
    m_empty->setObjectName(QStringLiteral("flowchartEmpty"));
    m_empty->messageLabel()->setObjectName(QStringLiteral("flowchartEmptyText"));
    list->addWidget(m_empty);
    LoadingRows::Look look;
    look.margins = QMargins(0, 4, 0, 0);
    look.rowName = QStringLiteral("flowchartLoadingRow");
    m_loading = new LoadingRows(look);
    m_loading->setObjectName(QStringLiteral("flowchartLoading"));
    list->addWidget(m_loading);
    list->addSpacing(24 - CardDelegate::rowGap);
    m_footer = makeFooter();
    list->addWidget(m_footer);
    // Set once the header, the list, the footer, the empty message and the loading rows are in
    // place, as fillList() takes it as the sign that they exist.
    m_listArea = listArea;
    column->addWidget(listArea);
    column->addStretch(1);
    fillList();

    // A width of exactly 800 already counts as wide. The nullptr clears the bar that an earlier,
    // narrower fill may have set.
    if (!m_wide && !gateActive()) {
        setBottom(makeBottomNav(routes::flowcharts()));
    } else {
        setBottom(nullptr);
    }
}

void FlowchartReferenceScreen::fillList() {
    // m_listArea is null before the first fill and once its page is destroyed. The blocks used
    // below stand inside it, so this one test covers them too.
    if (!m_listArea) {
        return;
    }
    const QList<ClinicalFlowchart> visible =
        list_view::visibleFlowcharts(catalogFlowcharts(container()), m_category);
    m_model->setRows(cardRows(visible, lang()));
    const bool empty = visible.isEmpty();
    // While a start still reads the cache, no flowchart means "not yet".
    const bool loading = empty && container().get(contentCatalogProvider).isLoadingCachedContent();
    // One of three views shows: three visible flowcharts give header, cards and footer; none while
    // the cache is being read gives the loading rows; none otherwise gives the empty message. A
    // category without flowcharts counts as empty too and hides the header, even if its count is
    // above zero.
    m_header->setVisible(!empty);
    m_list->setVisible(!empty);
    m_footer->setVisible(!empty);
    m_empty->setVisible(empty && !loading);
    m_loading->setVisible(loading);
}
