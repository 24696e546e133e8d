/*
 * Shows the checklists and wizards of the current catalog as one searchable list under a row of
 * category chips. fill() builds a page around the one m_list and m_model made in the constructor,
 * then rebuildChips() and rebuildList() put the content in. Typing, choosing a chip and a catalog
 * change all end in rebuildList(), which runs m_filter over the catalog with m_category and
 * m_query and turns the outcome into model rows. Both choices are kept in the screen and not in
 * the page, so they outlast a refill. The list, the empty text and the loading rows share one
 * column, where rebuildList() decides which is visible.
 */
#include "ui/screens/assistants_screen.h"

#include "core/data/l10n/i18n.h"
#include "core/models/content_catalog.h"
#include "system/providers/content_catalog_provider.h"
#include "ui/kit/card.h"
#include "ui/kit/card_list_view.h"
#include "ui/kit/card_rows_model.h"
#include "ui/kit/clear_layout.h"
#include "ui/kit/empty_state.h"
#include "ui/kit/loading_rows.h"
#include "ui/kit/material_icon.h"
#include "ui/kit/page_max_width.h"
#include "ui/kit/round_icon_button.h"
#include "ui/kit/text_label.h"
#include "ui/kit/transparent_scroll_area.h"
#include "ui/router.h"
#include "ui/routing/routes.h"
#include "ui/theme/app_theme.h"
#include "ui/widgets/chip_scroll_row.h"
#include "ui/widgets/cor_app_bar.h"
#include "ui/widgets/cor_bottom_nav.h"
#include "ui/widgets/cor_choice_chip.h"
#include "ui/widgets/site_footer.h"

#include <QLineEdit>
#include <QVBoxLayout>

using namespace assistants_list_view;

namespace {

// Gives a null pointer while the provider holds no value, so callers have to test the catalog
// before reading its checklists or wizards.
ContentCatalogPtr currentCatalog(StateContainer& container) {
    const std::optional<ContentCatalogPtr> value = container.get(contentCatalogProvider).value();
    return value ? *value : ContentCatalogPtr();
}

} // namespace

AssistantsScreen::AssistantsScreen(StateContainer& container, Router& router, QWidget* parent)
    : ScreenScaffold(container, router, parent) {
    setObjectName(QStringLiteral("assistantsScreen"));
    // The list's model and view are made once; each fill puts the view into the new page.
    m_model = new CardRowsModel(this);
    // Made without a parent: fill() places it in a page, and the destructor deletes it if it
    // stands in none.
    m_list = new CardListView;
    m_list->setObjectName(QStringLiteral("assistantCards"));
    m_list->setModel(m_model);
    m_list->setFitsRows(true);
    connect(m_list, &CardListView::rowActivated, this, [this](const QModelIndex& index) {
        // value() yields a default row for an index out of range, and bodyRows() sets a target for
        // cards only, so activating a header or a gap leads nowhere.
        const QString target = m_model->rows().value(index.row()).target;
        if (!target.isEmpty()) {
            this->router().push(target);
        }
    });
    // A new catalog refreshes the chips and the list; the category and the query stay.
    connect(&container.get(contentCatalogProvider), &StateHolderBase::changed, this, [this] {
        // Only the chips and the rows are made anew. The page itself stays, so the search field
        // keeps its text, cursor and focus while a catalog arrives.
        rebuildChips();
        rebuildList();
    });
    // Has to follow the creation of the model and the view, because the page takes in m_list and
    // fills m_model.
    refill();
}

AssistantsScreen::~AssistantsScreen() {
    // The view stands in the page while one is shown; else it is the screen's own.
    if (m_list && !m_list->parent()) {
        delete m_list;
    }
}

void AssistantsScreen::goBack() {
    router().go(routes::home());
}

void AssistantsScreen::selectCategory(const QString& category) {
    // Stored before the loop and the rebuild, since both read m_category. The chips are switched
    // in place and not made again, each compared by the category kept in its property.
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
    // Stored before the field is touched: setText() emits textChanged, whose handler already
    // rebuilds the list. The call at the end serves the case where no field exists or it shows
    // this text already.
    m_query = query;
    if (m_search && m_search->text() != query) {
        m_search->setText(query);
    }
    rebuildList();
}

void AssistantsScreen::fill() {
    const QString language = lang();
    const AppTheme& theme = this->theme();
    // Forgets which navigation state was placed, so that placeBottomNav() at the end acts even
    // when the width has not changed.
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
    // The kept query goes in before textChanged is connected. Otherwise restoring it would run
    // rebuildList() while the parts of the new page are still being made.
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

    auto* scroll = new TransparentScrollArea;
    scroll->setObjectName(QStringLiteral("assistantsScroll"));
    auto* content = new QWidget;
    content->setAutoFillBackground(false);
    auto* contentColumn = new QVBoxLayout(content);
    contentColumn->setContentsMargins(0, 0, 0, 0);
    contentColumn->setSpacing(0);
    auto* list = new QWidget;
    auto* listColumn = new QVBoxLayout(list);
    // The bottom margin and one rowGap of the delegate together make 24 pixels.
    listColumn->setContentsMargins(16, 8, 16, 24 - CardDelegate::rowGap);
    listColumn->setSpacing(0);
    // Adding the view here moves it out of the page that held it before, so the former page can go
    // without taking the view along.
    listColumn->addWidget(m_list);
    auto* empty = new EmptyState(QStringLiteral("fact_check"), AppTheme::accent(Accent::assistant),
                                 QString(), {.margins = {16, 40, 16, 24}});
    m_empty = empty->messageLabel();
    m_empty->setObjectName(QStringLiteral("assistantsEmpty"));
    m_emptyBox = empty;
    listColumn->addWidget(empty);
    LoadingRows::Look look;
    look.margins = QMargins(0, 4, 0, 0);
    look.rowName = QStringLiteral("assistantsLoadingRow");
    m_loading = new LoadingRows(look);
    m_loading->setObjectName(QStringLiteral("assistantsLoading"));
    listColumn->addWidget(m_loading);
    contentColumn->addWidget(new PageMaxWidth(list));
    m_footer = makeFooter();
    contentColumn->addWidget(m_footer);
    contentColumn->addStretch(1);
    // Set after the empty text, its box, the loading rows and the footer. rebuildList() tests this
    // pointer alone and then uses those four unchecked.
    m_listHost = content;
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
    // The builder below appends the new chips here, so the entries of the previous row have to go
    // first.
    m_chips.clear();
    const ContentCatalogPtr catalog = currentCatalog(container());
    // Without a catalog the row still offers the "all" chip alone.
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

// The rows of the body: a header per section, a gap between sections, a card per checklist or
// wizard (its type badge in the flat list).
QList<CardRow> AssistantsScreen::bodyRows() const {
    // Reads what the last m_filter.update() left, so rebuildList() has to update the filter before
    // it asks for rows.
    const QString language = lang();
    QList<CardRow> rows;
    for (const BodyRow& body : m_filter.bodyRows()) {
        CardRow row;
        switch (body.type) {
        case BodyRow::Type::sectionHeader:
            row.kind = card_list::Kind::header;
            row.title = body.headerText;
            break;
        case BodyRow::Type::gap:
            // A gap becomes a subheader row without a title, which leaves just its space between
            // two sections.
            row.kind = card_list::Kind::subheader;
            break;
        case BodyRow::Type::card: {
            const AssistantEntry& entry = body.entry;
            const bool wizard = entry.kind == AssistantKind::wizard;
            row.title = entry.title;
            row.note = entry.subtitle;
            row.icon = wizard ? QStringLiteral("route") : QStringLiteral("fact_check");
            row.accent = QColor::fromRgba(entry.iconColor);
            if (body.showBadge) {
                row.badge = typeBadgeText(typeWord(entry.kind), language);
            }
            row.target = wizard ? routes::wizard(entry.id) : routes::checklist(entry.id);
            break;
        }
        }
        rows.append(row);
    }
    return rows;
}

void AssistantsScreen::rebuildList() {
    if (!m_listHost) {
        return;
    }
    const QString language = lang();
    // Comes before bodyForm() and bodyRows(), which both answer from this update.
    m_filter.update(currentCatalog(container()), m_category, m_query, language);
    // While a start still reads the cache, no assistant means "not yet".
    const ContentCatalogPtr catalog = currentCatalog(container());
    // Entries that are already there win over a running read: the loading rows show only while the
    // catalog is null or has neither checklists nor wizards.
    const bool loading =
        container().get(contentCatalogProvider).isLoadingCachedContent() &&
        (!catalog || (catalog->checklists().isEmpty() && catalog->wizards().isEmpty()));
    // Three outcomes follow. While loading, only the loading rows show; with no content, only the
    // message; otherwise the list together with the footer.
    const bool empty = loading || m_filter.bodyForm() == BodyForm::noContent;
    m_model->setRows(empty ? QList<CardRow>() : bodyRows());
    m_empty->setText(empty && !loading ? i18n::t(QStringLiteral("assistantUi.noContent"), language)
                                       : QString());
    m_list->setVisible(!empty);
    m_emptyBox->setVisible(empty && !loading);
    m_loading->setVisible(loading);
    m_footer->setVisible(!empty);
}

void AssistantsScreen::placeBottomNav() {
    // The state is an int because -1 means "not placed yet". A width of 799 gives 1 and a width of
    // 800 gives 0, so resizing from 900 to 1000 changes nothing and only crossing the limit builds
    // or removes the bar.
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
