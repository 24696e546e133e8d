/*
 * Shows the drug list with its search field, category chips, tag filter and header badge. m_state
 * holds the drugs, the category, the tags and whether the panel is open; a control changes m_state
 * first and then brings the widgets in line with it. refreshList() carries the result on to the
 * model, the badge and the page of the stack. The constructor must run buildList() before the
 * first refill(), since fill() puts the header and footer into hosts made there. A catalog change
 * renews only the chips and the list, not the whole page.
 */
#include "ui/screens/drug_reference_screen.h"

#include "core/data/l10n/i18n.h"
#include "core/models/content_catalog.h"
#include "system/providers/content_catalog_provider.h"
#include "ui/kit/card.h"
#include "ui/kit/card_list_view.h"
#include "ui/kit/clear_layout.h"
#include "ui/kit/divider.h"
#include "ui/kit/empty_state.h"
#include "ui/kit/icon_tile.h"
#include "ui/kit/loading_rows.h"
#include "ui/kit/page_max_width.h"
#include "ui/kit/text_label.h"
#include "ui/kit/transparent_scroll_area.h"
#include "ui/router.h"
#include "ui/routing/routes.h"
#include "ui/theme/app_theme.h"
#include "ui/widgets/chip_scroll_row.h"
#include "ui/widgets/cor_app_bar.h"
#include "ui/widgets/cor_bottom_nav.h"
#include "ui/widgets/cor_choice_chip.h"
#include "ui/widgets/cor_search_bar.h"
#include "ui/widgets/drug_card_delegate.h"
#include "ui/widgets/drug_filter_panel.h"
#include "ui/widgets/drug_list_model.h"
#include "ui/widgets/site_footer.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QResizeEvent>
#include <QScrollBar>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

constexpr int chipRowHeight = 58;

// The app-bar title: bold, on at most two lines.
QWidget* makeTitle(const AppTheme& theme, const QString& text) {
    auto* label = makeTextLabel(text, TextStyle{17, QFont::Bold, theme.appBarForeground});
    label->setObjectName(QStringLiteral("drugsTitle"));
    label->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    label->setMaxLines(2);
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    return label;
}

// The list's pages (the cards, the empty note, the placeholder cards) take the height the top
// leaves them and ask for none. A stack needs the most any of its pages needs, shown or not, for
// its height as for its height at a width: the six placeholder cards (712 px) would hold the
// screen taller than a short window, and the empty note would squeeze the filter panel.
class ListStack : public QStackedWidget {
public:
    ListStack() { setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Ignored); }
    bool hasHeightForWidth() const override { return false; }
};

} // namespace

// The page is made once: the scroll area with the header, the list's view over its model and
// the footer, and the empty view beside it. fill() makes again only what depends on the
// language: the bar, the top (search, chips, filter), the header and the footer.
DrugReferenceScreen::DrugReferenceScreen(StateContainer& container, Router& router, QWidget* parent)
    : ScreenScaffold(container, router, parent) {
    setObjectName(QStringLiteral("drugReferenceScreen"));
    // Made before buildList(), which hands it to the view. The screen is its parent and deletes
    // it.
    m_model = new DrugListModel(this);
    watch(watchGate | watchMarket);
    // The chips are made again because their keys come from m_state and may differ for the new
    // drugs. The search field and the filter panel stay as they are, and with them an open panel.
    connect(&container.get(contentCatalogProvider), &StateHolderBase::changed, this, [this] {
        const ContentCatalogPtr catalog =
            this->container().get(contentCatalogProvider).state().valueOr(nullptr);
        m_state.setDrugs(catalog ? catalog->drugs() : QList<Drug>());
        refreshChips();
        refreshList();
    });

    auto* body = new QWidget();
    body->setObjectName(QStringLiteral("drugsBody"));
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // An empty host for now: fill() puts a new top into it each time, while the list below it
    // stays the same widget.
    m_topHost = kit::makeSlot(QStringLiteral("drugsTopHost"), body);
    column->addWidget(m_topHost);
    // The stretch gives the list the height that the top leaves over.
    column->addWidget(buildList(), 1);
    setBody(body);
    // Comes last because fill() needs the three hosts, the view and the stack to exist.
    refill();
}

DrugReferenceScreen::~DrugReferenceScreen() = default;

void DrugReferenceScreen::goBack() {
    router().go(routes::home());
}

// True means that something was closed and the request is used up. What the base class has open
// goes first, then the filter panel, so one call closes one thing at most; false leaves the caller
// free to go back.
bool DrugReferenceScreen::closeWhatIsOpen() {
    if (ScreenScaffold::closeWhatIsOpen()) {
        return true;
    }
    if (!m_state.panelOpen() || !m_panel) {
        return false;
    }
    // A chip of the closing panel hands the focus to the chip that opens it again.
    if (QWidget* focused = QApplication::focusWidget();
        focused && m_panel->panelArea()->isAncestorOf(focused)) {
        m_panel->toggleChip()->setFocus(Qt::OtherFocusReason);
    }
    togglePanel();
    return true;
}

void DrugReferenceScreen::resizeEvent(QResizeEvent* event) {
    ScreenScaffold::resizeEvent(event);
    updateNav();
}

// At 799 px the bar shows, at 800 px it is hidden. Runs on each resize and also from fill(),
// because a newly made bar does not know the width yet. A resize before the first fill finds no
// bar and does nothing.
void DrugReferenceScreen::updateNav() {
    if (m_nav) {
        m_nav->setVisible(width() < wideFrom);
    }
}

void DrugReferenceScreen::fill() {
    const QString lang = this->lang();
    // Kept for refreshChips() and refreshList(), which also run without a fill, and set before
    // buildTop(), which already makes the chips with it.
    m_lang = lang;
    const ContentCatalogPtr catalog =
        container().get(contentCatalogProvider).state().valueOr(nullptr);
    // Has to precede buildTop(), whose chips are made from the keys of m_state.
    m_state.setDrugs(catalog ? catalog->drugs() : QList<Drug>());
    const AppTheme& theme = this->theme();

    CorAppBarOptions options;
    options.elevation = 2;
    CorAppBar* bar =
        makeAppBar(makeTitle(theme, i18n::t(QStringLiteral("ui.drugs"), lang)), options);
    setAppBar(bar);

    // The new top takes the category, the tags and the open panel from m_state, so a change of
    // language or theme loses none of them.
    QWidget* top = buildTop(lang);
    kit::fillSlot(m_topHost, new PageMaxWidth(top));
    kit::fillSlot(m_headerHost, buildHeader(lang));
    kit::fillSlot(m_footerHost, makeFooter());
    // The list was made before this top: Tab goes from the top's last control to the list.
    QWidget* lastInTop = nullptr;
    // Follows the focus chain from the top until it leaves the top's children or comes round to
    // the top itself, and remembers the last widget that takes Tab.
    for (QWidget* w = top->nextInFocusChain(); w != top && top->isAncestorOf(w);
         w = w->nextInFocusChain()) {
        // A bit test, not a comparison: Qt::StrongFocus (11) contains Qt::TabFocus (1) and must
        // count too.
        if (w->focusPolicy() & Qt::TabFocus) {
            lastInTop = w;
        }
    }
    if (lastInTop) {
        QWidget::setTabOrder(lastInTop, m_rows);
    }

    CorBottomNav* nav = makeBottomNav(routes::drugs());
    m_nav = nav;
    setBottom(nav);
    // The bar is new and no resize need follow, so its visibility is set here.
    updateNav();
    // Runs after the header is built, so the new badge label gets the current number, and the
    // cards and the empty text get the new language.
    refreshList();
}

// Returns the widget without a parent; fill() puts it into its host. Also points m_chipHost and
// m_panel at the new widgets, so later changes reach these and not the former ones.
QWidget* DrugReferenceScreen::buildTop(const QString& lang) {
    const AppTheme& theme = this->theme();
    auto* top = new QWidget();
    top->setObjectName(QStringLiteral("drugsTop"));
    auto* column = new QVBoxLayout(top);
    column->setContentsMargins(0, 12, 0, 0);
    column->setSpacing(0);

    auto* searchRow = new QWidget(top);
    auto* searchLayout = new QHBoxLayout(searchRow);
    searchLayout->setContentsMargins(16, 0, 16, 0);
    // The callbacks of this top hold guarded pointers, to the router here and to the screen below,
    // and do nothing once their target is gone.
    QPointer<Router> router(&this->router());
    auto* search = new CorSearchBar(
        lang,
        [router] {
            if (router) {
                router->push(routes::search());
            }
        },
        QStringLiteral("ui.globalSearchPlaceholder"), searchRow);
    search->setObjectName(QStringLiteral("drugsSearch"));
    searchLayout->addWidget(search);
    column->addWidget(searchRow);
    column->addWidget(makeContentDownloadNotice());

    // A holder of its own lets refreshChips() exchange the row without touching the rest of the
    // top. It needs its layout before refreshChips() runs.
    m_chipHost = new QWidget(top);
    auto* chipLayout = new QVBoxLayout(m_chipHost);
    chipLayout->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_chipHost);
    refreshChips();

    QPointer<DrugReferenceScreen> self(this);
    // The panel reports a tap and the screen decides: the callbacks change m_state, and the screen
    // then hands the new selection or open state back to the panel.
    auto* panel = new DrugFilterPanel(
        theme, m_state.selectedTags(),
        [self](const QString& tag) {
            if (self) {
                self->toggleTag(tag);
            }
        },
        [self] {
            if (self) {
                self->clearTags();
            }
        },
        lang, m_state.panelOpen(),
        [self] {
            if (self) {
                self->togglePanel();
            }
        },
        top);
    m_panel = panel;
    column->addWidget(panel);
    column->addSpacing(6);
    auto* divider = new Divider(top);
    divider->setStrength(0.9);
    divider->setFading(true);
    column->addWidget(divider);
    return top;
}

// The header card: the title and subtitle beside the drug icon, the number of drugs in a badge.
QWidget* DrugReferenceScreen::buildHeader(const QString& lang) {
    // The 0 is not what the badge shows: only the texts of this view are used here, and the number
    // comes from m_badgeValue.
    const drug_list_view::HeaderView header = drug_list_view::headerView(0, lang);
    auto* card = new Card([](const AppTheme& t) {
        return CardLook::flat(t.isDark ? t.surfaceContainerHighest : t.surface, 12,
                              AppTheme::withOpacity(t.divider, 0.8), 1);
    });
    card->setObjectName(QStringLiteral("drugsHeader"));
    card->column()->setContentsMargins(16, 14, 16, 14);
    auto* cardRow = new QHBoxLayout;
    cardRow->setSpacing(14);
    IconTileLook iconLook;
    iconLook.side = 48;
    iconLook.iconSize = 26;
    iconLook.radius = 12;
    // The icon's tile has the same tint strength in the dark theme as in the light one.
    iconLook.darkTint = iconLook.lightTint;
    cardRow->addWidget(new IconTile(QStringLiteral("medication"), theme().primary, iconLook), 0,
                       Qt::AlignVCenter);
    auto* textColumn = new QVBoxLayout;
    textColumn->setSpacing(2);
    auto* title = makeTextLabel(header.title, TextStyle{18, QFont::Bold}, TextLabel::Tone::title);
    title->setObjectName(QStringLiteral("drugsHeaderTitle"));
    textColumn->addWidget(title);
    auto* subtitle =
        makeTextLabel(header.subtitle, TextStyle{13, QFont::Normal}, TextLabel::Tone::muted);
    subtitle->setObjectName(QStringLiteral("drugsHeaderSubtitle"));
    textColumn->addWidget(subtitle);
    cardRow->addLayout(textColumn, 1);
    auto* badge = new Card([](const AppTheme& t) {
        return CardLook::flat(AppTheme::withOpacity(t.primary, 0.10), 10);
    });
    badge->setObjectName(QStringLiteral("drugsBadge"));
    badge->column()->setContentsMargins(14, 6, 14, 6);
    badge->column()->setSpacing(0);
    // Starts with the number of the last refreshList(), which is empty on the first fill; the
    // refresh at the end of fill() sets the current one.
    auto* value = makeTextLabel(m_badgeValue, TextStyle{18, QFont::Bold}, TextLabel::Tone::primary,
                                TextLabel::Wrap::wrapAnywhere);
    value->setObjectName(QStringLiteral("drugsBadgeValue"));
    value->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    badge->column()->addWidget(value);
    auto* unit = makeTextLabel(header.countLabel, TextStyle{11, QFont::Normal},
                               TextLabel::Tone::muted, TextLabel::Wrap::elide);
    unit->setObjectName(QStringLiteral("drugsBadgeLabel"));
    unit->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    badge->column()->addWidget(unit);
    // The badge does not grow beyond its size hint, so the text column with its stretch of 1 takes
    // the spare width.
    badge->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Preferred);
    cardRow->addWidget(badge, 0, Qt::AlignVCenter);
    card->column()->addLayout(cardRow);
    m_badge = value;
    return card;
}

// The order in which pages are added is a contract: 0 is the scrolling list, 1 the empty note, 2
// the placeholder cards. refreshList(), emptyText() and badgeValue() use these numbers, so a page
// added in between would break them.
QWidget* DrugReferenceScreen::buildList() {
    auto* stack = new ListStack();
    stack->setObjectName(QStringLiteral("drugsStack"));
    m_stack = stack;

    auto* scroll = new TransparentScrollArea(stack);
    scroll->setObjectName(QStringLiteral("drugsScroll"));
    scroll->verticalScrollBar()->setSingleStep(40);
    m_listScroll = scroll;

    auto* content = new QWidget();
    content->setObjectName(QStringLiteral("drugsContent"));
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(16, 14, 16, 16);
    column->setSpacing(0);
    // The header and the footer scroll with the cards, but live in hosts so that fill() can
    // exchange them around the lasting view.
    m_headerHost = kit::makeSlot(QStringLiteral("drugsHeaderHost"), content);
    column->addWidget(m_headerHost);
    column->addSpacing(12);

    CardListView* rows = drug_list::makeView(m_model, content);
    connect(rows, &CardListView::rowActivated, this, [this](const QModelIndex& index) {
        const QString route = m_model->card(index.row()).route;
        // A card without a route is no link; activating it does nothing.
        if (!route.isEmpty()) {
            router().push(route);
        }
    });
    m_rows = rows;
    column->addWidget(rows);
    // The last card's row keeps its gap below it.
    column->addSpacing(24 - DrugCardDelegate::rowGap);
    m_footerHost = kit::makeSlot(QStringLiteral("drugsFooterHost"), content);
    column->addWidget(m_footerHost);
    column->addStretch(1);
    scroll->setWidget(new PageMaxWidth(content));
    // Must follow setWidget(), since QScrollArea turns the automatic background fill on for the
    // widget it is given.
    scroll->widget()->setAutoFillBackground(false);
    stack->addWidget(scroll);

    auto* empty = new QWidget(stack);
    empty->setObjectName(QStringLiteral("drugsEmpty"));
    auto* emptyColumn = new QVBoxLayout(empty);
    // With stretches of 1 above and 2 below, the note stands higher than the middle: 300 px of
    // spare height split into 100 above and 200 below.
    emptyColumn->addStretch(1);
    // Made without a message; refreshList() sets it, as it depends on the language and on the
    // selected tags.
    auto* state = new EmptyState(QStringLiteral("medication"), AppTheme::accent(Accent::drug),
                                 QString(), empty);
    state->messageLabel()->setObjectName(QStringLiteral("drugsEmptyText"));
    emptyColumn->addWidget(state);
    emptyColumn->addStretch(2);
    m_empty = state->messageLabel();
    stack->addWidget(empty);
    // While a start still reads the cache: the drug cards are on their way.
    LoadingRows::Look look;
    // The placeholders take height and pitch from the delegate that draws the real cards, so a
    // change there reaches both.
    look.cardHeight = DrugCardDelegate::cardHeight;
    look.pitch = DrugCardDelegate::rowPitch;
    look.badgeSide = 44;
    look.margins = QMargins(16, 14, 16, 0);
    look.rowName = QStringLiteral("drugsLoadingRow");
    auto* loading = new PageMaxWidth(new LoadingRows(look), stack);
    loading->setObjectName(QStringLiteral("drugsLoading"));
    stack->addWidget(loading);
    return stack;
}

// Replaces the whole row, for a new top or new drugs. A mere change of category goes through
// selectCategory(), which keeps the row.
void DrugReferenceScreen::refreshChips() {
    if (!m_chipHost) {
        return;
    }
    // After a new top, m_chips may still be the row of the former host. The new layout then has
    // nothing to remove, but the old row is hidden and deleted all the same. deleteLater() waits
    // for the event loop, so a chip still handling an event is not destroyed under it.
    if (m_chips) {
        m_chipHost->layout()->removeWidget(m_chips);
        m_chips->hide();
        m_chips->deleteLater();
    }
    const QStringList keys = m_state.chipKeys();
    const QString lang = m_lang;
    QPointer<DrugReferenceScreen> self(this);
    const QString selected = m_state.category();
    // The row makes its chips through this callback, which owns copies of the keys, the language
    // and the selection and so does not depend on this call's locals.
    auto* row = new ChipScrollRow(
        int(keys.size()),
        [keys, lang, selected, self](int i) -> QWidget* {
            auto* chip = new CorChoiceChip(drug_list_view::categoryLabel(keys.at(i), lang),
                                           keys.at(i) == selected);
            chip->setObjectName(QStringLiteral("drugCategoryChip_") + keys.at(i));
            // Tab reaches the chip, but a click does not move the focus to it.
            chip->setFocusPolicy(Qt::TabFocus);
            const QString key = keys.at(i);
            // The requested on or off state is ignored: a tap on the selected chip asks for the
            // category already set, and selectCategory() returns at once. So a tap cannot leave
            // the row without a choice.
            QObject::connect(chip, &CorChoiceChip::selectionRequested, chip, [self, key](bool) {
                if (self) {
                    self->selectCategory(key);
                }
            });
            return chip;
        },
        {}, QMargins(16, 0, 16, 0), chipRowHeight, theme().pageBackground, m_chipHost);
    row->setObjectName(QStringLiteral("drugCategoryChips"));
    m_chips = row;
    m_chipHost->layout()->addWidget(row);
}

// Brings the model, the badge and the visible page in line with m_state. Call it after each change
// of the drugs, the category, the tags or the language; it does not touch the chips or the panel.
void DrugReferenceScreen::refreshList() {
    if (!m_rows) {
        return;
    }
    const QList<qsizetype>& shown = m_state.filtered();
    m_model->setRows(m_state.drugs(), shown, m_lang);
    // Counts the drugs of the catalog, not the filtered ones: with 3 of 120 drugs shown, the badge
    // says 120. The text is also kept in a member because buildHeader() makes a new label from it.
    m_badgeValue = QString::number(m_state.drugs().size());
    if (m_badge) {
        m_badge->setText(m_badgeValue);
    }
    if (m_stack) {
        const bool empty = shown.isEmpty();
        // Needs both: no drugs at all, and a cache read still running. A filter that matches
        // nothing among 120 drugs is therefore not taken for loading.
        const bool loading = m_state.drugs().isEmpty() &&
                             container().get(contentCatalogProvider).isLoadingCachedContent();
        // Loading is tested first because without drugs the filtered list is empty too: no drugs
        // during the read gives page 2, no drugs after it page 1, and at least one match page 0.
        m_stack->setCurrentIndex(loading ? 2 : empty ? 1 : 0);
        if (m_empty) {
            m_empty->setText(
                empty ? drug_list_view::emptyText(!m_state.selectedTags().isEmpty(), m_lang)
                      : QString());
        }
    }
}

// Changes the chips in place instead of making the row again, so the row keeps its scroll position
// and the tapped chip stays alive while its signal is handled.
void DrugReferenceScreen::selectCategory(const QString& key) {
    if (key == m_state.category()) {
        return;
    }
    m_state.selectCategory(key);
    if (m_chips) {
        const QStringList keys = m_state.chipKeys();
        // Index i means the same chip in the row as in chipKeys(), because refreshChips() makes
        // the row from that list and runs after each change of the drugs.
        for (int i = 0; i < keys.size(); ++i) {
            if (auto* chip = qobject_cast<CorChoiceChip*>(m_chips->item(i))) {
                chip->setSelected(keys.at(i) == key);
            }
        }
    }
    refreshList();
}

// The state changes first; the panel and the list then read the result from it, so the two cannot
// show different selections. clearTags() keeps the same order.
void DrugReferenceScreen::toggleTag(const QString& tag) {
    m_state.toggleTag(tag);
    if (m_panel) {
        m_panel->setSelection(m_state.selectedTags());
    }
    refreshList();
}

void DrugReferenceScreen::clearTags() {
    m_state.clearTags();
    if (m_panel) {
        m_panel->setSelection(m_state.selectedTags());
    }
    refreshList();
}

// Opening or closing leaves the tags alone, so the list needs no refresh.
void DrugReferenceScreen::togglePanel() {
    m_state.togglePanel();
    if (m_panel) {
        m_panel->setOpen(m_state.panelOpen());
    }
}

// Reads the labels from the chips themselves, not from m_state. An item that is not a chip is
// skipped, so the result can be shorter than chipKeys().
QStringList DrugReferenceScreen::chipLabels() const {
    QStringList out;
    if (!m_chips) {
        return out;
    }
    const QStringList keys = m_state.chipKeys();
    for (int i = 0; i < keys.size(); ++i) {
        if (auto* chip = qobject_cast<CorChoiceChip*>(m_chips->item(i))) {
            out.append(chip->label());
        }
    }
    return out;
}

// The position of the first chip that looks selected, as the widgets have it, or -1 without a row
// or a selected chip.
int DrugReferenceScreen::selectedChip() const {
    if (!m_chips) {
        return -1;
    }
    const QStringList keys = m_state.chipKeys();
    for (int i = 0; i < keys.size(); ++i) {
        if (auto* chip = qobject_cast<CorChoiceChip*>(m_chips->item(i));
            chip && chip->isSelected()) {
            return i;
        }
    }
    return -1;
}

QString DrugReferenceScreen::emptyText() const {
    // The page must be checked, not just the label: while the placeholders show, refreshList() has
    // already put the empty text into the hidden label.
    return m_empty && m_stack && m_stack->currentIndex() == 1 ? m_empty->text() : QString();
}

QString DrugReferenceScreen::badgeValue() const {
    // The label keeps its number while another page covers the header, so only page 0 counts as
    // showing it.
    return m_badge && m_stack && m_stack->currentIndex() == 0 ? m_badge->text() : QString();
}
