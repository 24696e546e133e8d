/*
 * Builds the market product page and keeps it in step with the catalogue, the filters and the
 * window's width. Changes of query, group or drug go to the model first; updateListArea then reads
 * the model's count and shows either the list or the empty message. Changes that need other
 * widgets, such as an index that becomes empty or a window that turns narrow, go through refill.
 * The m_was fields remember the state the page was last built for, so that a notification without
 * a real change rebuilds nothing. The model and the list view are kept from one build to the next.
 */
#include "ui/screens/market_products_screen.h"

#include "core/data/l10n/i18n.h"
#include "core/services/market_product_view.h"
#include "system/providers/content_catalog_provider.h"
#include "system/providers/market_products_provider.h"
#include "ui/kit/action_button.h"
#include "ui/kit/card.h"
#include "ui/kit/card_list_view.h"
#include "ui/kit/empty_state.h"
#include "ui/kit/loading_rows.h"
#include "ui/kit/material_icon.h"
#include "ui/kit/page_max_width.h"
#include "ui/kit/plain_text.h"
#include "ui/kit/round_icon_button.h"
#include "ui/kit/text_label.h"
#include "ui/router.h"
#include "ui/routing/routes.h"
#include "ui/screens/market_products_list.h"
#include "ui/screens/market_products_model.h"
#include "ui/theme/app_theme.h"
#include "ui/widgets/chip_scroll_row.h"
#include "ui/widgets/cor_bottom_nav.h"
#include "ui/widgets/cor_choice_chip.h"
#include "ui/widgets/cor_search_bar.h"
#include "ui/widgets/site_footer.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QResizeEvent>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

const QString allGroups = QStringLiteral("all");
// The placeholder rows shown while the catalogue is on its way.
constexpr int loadingRows = 6;
// Equals the painted product card: the row height of 72 less the 4 pixels cardParts takes off
// above and below.
constexpr int loadingCardHeight = 64;

} // namespace

MarketProductsScreen::MarketProductsScreen(StateContainer& container, Router& router,
                                           std::optional<QString> drug, QWidget* parent)
    : ScreenScaffold(container, router, parent), m_query(new QueryNotifier(this)),
      m_drugFilter(std::move(drug)), m_model(new MarketProductsModel(this)) {
    setObjectName(QStringLiteral("marketProductsScreen"));
    connect(m_query, &QueryNotifier::valueChanged, this, &MarketProductsScreen::queryChanged);
    // The drug goes in before the index, so the first rows computed from real products are already
    // filtered.
    m_model->setDrugFilter(m_drugFilter);
    m_model->setIndex(container.get(marketProductIndexProvider).value());
    // These three must be set before refill below: the page built for an empty index is chosen by
    // m_wasLoading and m_wasDamaged.
    m_wasEmpty = m_model->marketIndex().isEmpty();
    m_wasLoading = catalogueStillLoading();
    m_wasDamaged = catalogueDamaged();
    connect(&container.get(marketProductIndexProvider), &StateHolderBase::changed, this,
            &MarketProductsScreen::indexChanged);
    connect(&container.get(marketProductIndexProvider), &MarketProductIndexHolder::buildingChanged,
            this, &MarketProductsScreen::loadingChanged);
    connect(&container.get(marketProductGroupsProvider), &StateHolderBase::changed, this,
            [this] { refill(); });
    connect(&container.get(contentCatalogProvider), &StateHolderBase::changed, this,
            &MarketProductsScreen::catalogChanged);
    connect(&container.get(contentSyncStatusProvider), &StateHolderBase::changed, this,
            &MarketProductsScreen::catalogChanged);
    // The back arrow shows whether or not there is a page to pop: it falls back to a route.
    connect(&router, &Router::locationChanged, this, [this] {
        if (auto* bar = qobject_cast<CorAppBar*>(appBar())) {
            bar->setBackVisible(true);
        }
    });
    refill();
}

MarketProductsScreen::~MarketProductsScreen() = default;

void MarketProductsScreen::goBack() {
    if (router().canPop()) {
        router().pop();
    } else {
        router().go(routes::home());
    }
}

// Asks isHidden and not isVisible, because a banner on a page that is not on screen yet is not
// visible, though nobody has hidden it.
QString MarketProductsScreen::bannerText() const {
    return m_banner && m_bannerBox && !m_bannerBox->isHidden() ? m_banner->text() : QString();
}

// The object names double as states: list, empty, catalogueLoading, notDownloaded or
// catalogueDamaged. Renaming one of those widgets changes this answer.
QString MarketProductsScreen::listAreaState() const {
    if (!m_area) {
        return QString();
    }
    return m_area->currentWidget() ? m_area->currentWidget()->objectName() : QString();
}

// The model has to take the query first, since updateListArea decides by the count the model has
// just updated.
void MarketProductsScreen::queryChanged(const QString& query) {
    m_model->setQuery(query);
    updateListArea();
}

void MarketProductsScreen::indexChanged() {
    m_model->setIndex(container().get(marketProductIndexProvider).value());
    const bool empty = m_model->marketIndex().isEmpty();
    const bool loading = catalogueStillLoading();
    // Loading matters just while the index is empty, when it decides between placeholders and the
    // not-downloaded view. If products arrive, empty turns from true to false and the page is
    // rebuilt with the list.
    if (empty != m_wasEmpty || (empty && loading != m_wasLoading)) {
        m_wasEmpty = empty;
        m_wasLoading = loading;
        refill(); // the not-downloaded view, the loading rows and the list swap
        return;
    }
    // Stored before catalogChanged is called, whose loadingChanged would otherwise take the same
    // change for a new one.
    m_wasLoading = loading;
    if (m_banner && m_drugFilter) {
        catalogChanged();
    }
    updateListArea();
}

bool MarketProductsScreen::catalogueStillLoading() const {
    // A start still adds the installed catalogue to the catalog, or the catalog holds products
    // whose index is being built: either way an empty index means "not yet", not "none".
    return container().get(contentCatalogProvider).isLoadingOptionalContent() ||
           container().get(marketProductIndexProvider).isBuilding();
}

// Returns true when it has rebuilt the page, so that catalogChanged can stop there. With products
// in the index the new flags are remembered but nothing is rebuilt, because the list shows neither
// state.
bool MarketProductsScreen::loadingChanged() {
    const bool loading = catalogueStillLoading();
    const bool damaged = catalogueDamaged();
    if (loading == m_wasLoading && damaged == m_wasDamaged) {
        return false;
    }
    m_wasLoading = loading;
    m_wasDamaged = damaged;
    if (!m_model->marketIndex().isEmpty()) {
        return false;
    }
    refill(); // the loading rows, the damaged and the not-downloaded views swap
    return true;
}

bool MarketProductsScreen::catalogueDamaged() const {
    return container().get(contentSyncStatusProvider).value().optionalContentDamage().has_value();
}

void MarketProductsScreen::catalogChanged() {
    if (loadingChanged()) {
        return;
    }
    if (!m_drugFilter || !m_banner) {
        return;
    }
    // Without a catalogue value the banner text is made from a null catalogue; the drug's id and
    // the count are still passed.
    const auto catalog = container().get(contentCatalogProvider).value();
    const ContentCatalog* current = catalog ? catalog->get() : nullptr;
    // The count is the one after the drug filter alone, so typing or choosing a group does not
    // change the banner.
    m_banner->setText(
        market_product_view::drugBanner(current, *m_drugFilter, m_model->drugCount()).text());
}

// Restyles the existing chips instead of rebuilding the row. Each chip is recognised by the
// property buildTop gave it, not by its label, which for the first chip is translated.
void MarketProductsScreen::selectGroup(const QString& group) {
    m_model->setGroup(group);
    for (CorChoiceChip* chip : std::as_const(m_chips)) {
        const QString chipGroup = chip->property("marketGroup").toString();
        chip->setSelected(chipGroup == group);
    }
    updateListArea();
}

// Clears the drug in the screen as well as in the model, so a later fill builds no banner. The box
// is hidden and not deleted, because the clicked button stands inside it and its signal is still
// being handled. The focus moves on to the search field.
void MarketProductsScreen::closeBanner() {
    m_drugFilter.reset();
    m_model->setDrugFilter(std::nullopt);
    if (m_bannerBox) {
        m_bannerBox->hide();
    }
    if (m_search && m_search->lineEdit()) {
        m_search->lineEdit()->setFocus(Qt::OtherFocusReason);
    }
    updateListArea();
}

void MarketProductsScreen::updateListArea() {
    if (!m_area) {
        return;
    }
    if (m_model->marketIndex().isEmpty()) {
        return; // the not-downloaded view stands alone
    }
    // Both pages are looked up by the object names that fill gives them; with a name changed on
    // one side alone, the area would stop switching.
    QWidget* target = m_model->filteredCount() == 0
                          ? m_area->findChild<QWidget*>(QStringLiteral("empty"))
                          : m_area->findChild<QWidget*>(QStringLiteral("list"));
    if (target != nullptr && m_area->currentWidget() != target) {
        m_area->setCurrentWidget(target);
    }
}

// Acts when the width crosses the narrow limit and not on each resize. The page is rebuilt then
// because the column limit is fixed while it is being filled.
void MarketProductsScreen::resizeEvent(QResizeEvent* event) {
    ScreenScaffold::resizeEvent(event);
    if (isNarrow() != m_wasNarrow) {
        m_wasNarrow = isNarrow();
        setBottom(m_wasNarrow ? makeBottomNav(routes::marketProducts()) : nullptr);
        refill();
    }
}

// Serves two states, chosen by m_wasDamaged and not by asking the provider again; loadingChanged
// therefore updates that flag before it calls refill.
QWidget* MarketProductsScreen::buildNotDownloaded() {
    const QString language = lang();
    const AppTheme& theme = this->theme();
    const auto texts = market_product_view::listTexts(language);
    // A damaged catalogue is installed but left out whole: the view says it must be downloaded
    // again, never that there is none.
    auto* view = new QWidget;
    view->setObjectName(m_wasDamaged ? QStringLiteral("catalogueDamaged")
                                     : QStringLiteral("notDownloaded"));
    auto* column = new QVBoxLayout(view);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(14);
    // One part of the spare height goes above and two parts below, so the message stands higher
    // than the middle.
    column->addStretch(1);
    auto* empty = m_wasDamaged
                      ? new EmptyState(QStringLiteral("warning_amber"), theme.error, texts.damaged,
                                       {.margins = {}, .spacing = 14})
                      : new EmptyState(QStringLiteral("download_for_offline"), theme.primary,
                                       texts.notDownloaded, {.margins = {}, .spacing = 14});
    empty->messageLabel()->setObjectName(m_wasDamaged ? QStringLiteral("catalogueDamagedText")
                                                      : QStringLiteral("notDownloadedText"));
    auto* open = new ActionButton(ActionButton::Look::filled, QStringLiteral("settings"),
                                  texts.openSettings);
    open->setObjectName(QStringLiteral("openSettings"));
    connect(open, &QAbstractButton::clicked, this, [this] { router().push(routes::settings()); });
    empty->column()->addWidget(open, 0, Qt::AlignHCenter);
    column->addWidget(empty);
    column->addStretch(2);
    return view;
}

QWidget* MarketProductsScreen::buildLoading() {
    // Placeholder cards where the product cards will stand: a faint badge and two faint lines.
    LoadingRows::Look look;
    look.count = loadingRows;
    look.cardHeight = loadingCardHeight;
    look.pitch = MarketProductsDelegate::productHeight;
    look.badgeSide = MarketProductsDelegate::badgeSide;
    look.rowName = QStringLiteral("catalogueLoadingRow");
    // QWIDGETSIZE_MAX is Qt's value for no maximum, so a narrow window gives the placeholders its
    // whole width.
    auto* view = new PageMaxWidth(new LoadingRows(look), nullptr,
                                  isNarrow() ? QWIDGETSIZE_MAX : columnWidth);
    view->setObjectName(QStringLiteral("catalogueLoading"));
    return view;
}

QWidget* MarketProductsScreen::buildTop() {
    const QString language = lang();
    const AppTheme& theme = this->theme();
    const auto texts = market_product_view::listTexts(language);
    auto* top = new QWidget;
    auto* column = new QVBoxLayout(top);
    column->setContentsMargins(16, 12, 16, 0);
    column->setSpacing(10);

    // The drug banner.
    m_bannerBox = nullptr;
    // Cleared on each build, so that without a drug filter no pointer is left to the banner of the
    // previous page.
    m_banner = nullptr;
    m_bannerClose = nullptr;
    if (m_drugFilter) {
        auto* box = new Card([](const AppTheme& t) { return CardLook::tinted(t.primary, t); });
        box->setObjectName(QStringLiteral("drugBanner"));
        auto* row = new QHBoxLayout;
        row->setContentsMargins(12, 6, 6, 6);
        row->setSpacing(8);
        row->addWidget(material_icon::makeLabel(QStringLiteral("filter_alt"), 18,
                                                theme.readableOn(theme.primary, theme.surface)));
        auto* line = makeTextLabel(QString(), theme.bodyMedium, TextLabel::Tone::title,
                                   TextLabel::Wrap::elide);
        line->setObjectName(QStringLiteral("drugBannerText"));
        row->addWidget(line, 1);
        auto* close =
            new RoundIconButton(QStringLiteral("close"), texts.closeFilter, &AppTheme::onSurface);
        close->setObjectName(QStringLiteral("drugBannerClose"));
        close->setSide(32, 18);
        connect(close, &QAbstractButton::clicked, this, &MarketProductsScreen::closeBanner);
        row->addWidget(close);
        box->column()->addLayout(row);
        column->addWidget(box);
        m_bannerBox = box;
        m_banner = line;
        m_bannerClose = close;
        // Fills in the text of the line made empty above, and needs m_banner set for that. It
        // cannot start another refill from inside this one: buildTop runs with a filled index, for
        // which loadingChanged returns false.
        catalogChanged();
    }

    // The search field, holding the query typed so far (text set here writes no query).
    m_search = new CorSearchBar(language, *m_query, QStringLiteral("ui.marketProductSearchHint"));
    m_search->setObjectName(QStringLiteral("marketProductSearch"));
    m_search->lineEdit()->setText(m_query->value());
    column->addWidget(m_search);

    // The group chips, from the whole index.
    const QStringList groups = container().get(marketProductGroupsProvider).value();
    m_chips.clear();
    const QString selected = m_model->group();
    auto* chips = new ChipScrollRow(
        int(groups.size()) + 1,
        [this, groups, selected, texts](int index) -> QWidget* {
            // Index 0 is the chip for all groups, so the groups are shifted by one: with 3 groups
            // there are 4 chips, and index 3 shows groups.at(2). The lists are captured by value,
            // so the builder does not depend on locals of buildTop.
            const QString group = index == 0 ? allGroups : groups.at(index - 1);
            auto* chip = index == 0 ? new CorChoiceChip(texts.allChip, selected == allGroups)
                                    : new CorChoiceChip(group, selected == group, true);
            chip->setObjectName(QStringLiteral("marketGroupChip_") + group);
            chip->setProperty("marketGroup", group);
            // The flag is dropped: a click on the selected chip selects the same group again and
            // does not switch it off.
            connect(chip, &CorChoiceChip::selectionRequested, this,
                    [this, group](bool) { selectGroup(group); });
            m_chips.append(chip);
            return chip;
        },
        [](int) -> QWidget* {
            auto* gap = new QWidget;
            gap->setFixedWidth(8);
            return gap;
        },
        QMargins(0, 4, 0, 4), 46, theme.pageBackground);
    chips->setObjectName(QStringLiteral("marketGroupChips"));
    column->addWidget(chips);
    return top;
}

// Null until fill has made the list, which it does for an index with products.
MarketProductsDelegate* MarketProductsScreen::listDelegate() const {
    return m_list ? market_products_list::delegateOf(m_list) : nullptr;
}

// Builds the page from the current language, theme and width, and hands it over with setBody at
// the end. An empty index gives one view that fills the area; otherwise the banner, search field
// and chips stand above a stack of the list and the empty message.
void MarketProductsScreen::fill() {
    const QString language = lang();
    const AppTheme& theme = this->theme();
    const auto texts = market_product_view::listTexts(language);

    auto* title = makeTextLabel(texts.title, theme.appBarTitle, TextLabel::Tone::title);
    title->setMaxLines(2);
    title->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    CorAppBar* bar = makeAppBar(title);
    bar->setBackVisible(true);
    setAppBar(bar);

    auto* body = new QWidget;
    body->setObjectName(QStringLiteral("marketProductsBody"));
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // The list view and its model outlive a refill, so the language or the theme recomputes
    // nothing and the list keeps its place.
    m_area = new QStackedWidget;
    m_area->setObjectName(QStringLiteral("marketListArea"));
    if (m_model->marketIndex().isEmpty()) {
        // This branch builds no search field, chips or banner, and the other methods test these
        // pointers before using them.
        m_search = nullptr;
        m_chips.clear();
        m_banner = nullptr;
        m_bannerBox = nullptr;
        m_bannerClose = nullptr;
        // While a start still adds the installed catalogue, an empty index means "not yet".
        m_area->addWidget(m_wasLoading ? buildLoading() : buildNotDownloaded());
        column->addWidget(m_area, 1);
    } else {
        const int columnLimit = isNarrow() ? QWIDGETSIZE_MAX : columnWidth;
        auto* top = new PageMaxWidth(buildTop(), nullptr, columnLimit);
        top->setObjectName(QStringLiteral("marketProductsTop"));
        column->addWidget(top);

        m_model->setTexts(texts.subtitle, i18n::tFallback(QStringLiteral("ui.marketProductCount"),
                                                          QStringLiteral("ürün"), language));
        // Made once and used again by later fills, so rowActivated is connected a single time and
        // one click opens one page.
        if (!m_list) {
            m_list = market_products_list::makeView(m_model, [this] { return makeFooter(); });
            connect(m_list, &CardListView::rowActivated, this, [this](const QModelIndex& index) {
                const QString id = market_products_list::productIdAt(index);
                if (!id.isEmpty()) {
                    router().push(routes::marketProduct(id));
                }
            });
        }
        // Set on each fill and not just when the list is made, because the text depends on the
        // language.
        listDelegate()->setMonographTip(texts.monographTip);
        m_list->setObjectName(QStringLiteral("list"));
        // A kept list still belongs to the stack of the previous page. Qt deletes children with
        // their parent, so the list has to leave that stack before the old page goes; addWidget
        // then gives it to the new one.
        m_list->setParent(nullptr);
        m_area->addWidget(m_list);

        auto* empty = new QWidget;
        empty->setObjectName(QStringLiteral("empty"));
        auto* emptyColumn = new QVBoxLayout(empty);
        TextLabel* emptyText = makeTextLabel(texts.empty, theme.bodyMedium, TextLabel::Tone::muted);
        emptyText->setObjectName(QStringLiteral("emptyText"));
        emptyText->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
        emptyColumn->addStretch(1);
        emptyColumn->addWidget(emptyText);
        emptyColumn->addStretch(1);
        m_area->addWidget(empty);
        column->addWidget(m_area, 1);
        // Called once both pages are in the stack. Before that the list, added first, would be the
        // current page even with nothing to show.
        updateListArea();
        // A change of theme alters no row of the model, so a kept list is told to repaint with the
        // new colours.
        m_list->viewport()->update();
    }
    setBody(body);
    m_wasNarrow = isNarrow();
    setBottom(m_wasNarrow ? makeBottomNav(routes::marketProducts()) : nullptr);
}
