/*
 * Runs the global search page: a query field in the app bar, a row of kind chips and a body that
 * switches between a prompt, a message and the result list. Typed text and the chosen kind go to
 * the shared search notifier, and showResults() shows the ranked results that come back once they
 * match this page's own query and kind. As that state is shared, a page that is not visible just
 * marks itself stale, and showEvent() puts its query and kind back and catches up. fill() remakes
 * the app bar and the chips, while the body made in the constructor stays.
 */
#include "ui/screens/global_search_screen.h"

#include "core/data/l10n/i18n.h"
#include "core/text/text_rules.h"
#include "system/providers/content_catalog_provider.h"
#include "system/providers/search_provider.h"
#include "ui/kit/divider.h"
#include "ui/kit/page_max_width.h"
#include "ui/kit/painters.h"
#include "ui/kit/plain_text.h"
#include "ui/kit/text_label.h"
#include "ui/kit/text_lines.h"
#include "ui/router.h"
#include "ui/routing/routes.h"
#include "ui/screens/search_results_model.h"
#include "ui/screens/search_results_view.h"
#include "ui/theme/app_theme.h"
#include "ui/widgets/chip_scroll_row.h"
#include "ui/widgets/circular_progress.h"
#include "ui/widgets/cor_app_bar.h"
#include "ui/widgets/cor_search_bar.h"
#include "ui/widgets/search_filter_chip.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace global_search_screen {

// Copies over the flowcharts and leaves the rest at their defaults, so a kind of result added
// later stays hidden behind the gate until it is copied here.
SearchResultGroups withoutGatedResults(const SearchResultGroups& groups) {
    SearchResultGroups kept;
    kept.flowcharts = groups.flowcharts;
    kept.flowchartsTotal = groups.flowchartsTotal;
    return kept;
}

CenteredMessage::CenteredMessage(Style style, QWidget* parent)
    : QWidget(parent), m_style(std::move(style)) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

// The texts are painted and not held in labels, so the accessible name is what a screen reader
// gets. A repaint is enough, as the size hint does not depend on the texts.
void CenteredMessage::setTexts(const QString& title, const QString& subtitle) {
    m_title = title;
    m_subtitle = subtitle;
    setAccessibleName(subtitle.isEmpty() ? title : title + QLatin1Char('\n') + subtitle);
    update();
}

QSize CenteredMessage::minimumSizeHint() const {
    return {0, m_style.iconSize + 80};
}

// Measures both texts first, to centre the block, and then draws from the top down with y as the
// running edge. The gaps of 16 and 6 stand both in the total and in the drawing, and have to
// change together.
void CenteredMessage::paintEvent(QPaintEvent*) {
    const AppTheme& theme = AppTheme::of(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double width = std::max(1, this->width() - 48);
    QFont titleFont = AppTheme::fontWithPixelSize(font(), 16);
    titleFont.setWeight(m_style.titleWeight);
    QFont subtitleFont = AppTheme::fontWithPixelSize(font(), m_style.subtitleSize);
    subtitleFont.setItalic(m_style.italicSubtitle);
    const QStringList titleLines = text_lines::wrapped(m_title, titleFont, width, 3);
    // The subtitle can be the typed query, which may be one long word without a space, so it may
    // break anywhere.
    const QStringList subtitleLines = text_lines::wrapped(m_subtitle, subtitleFont, width, 3,
                                                          text_lines::LongWords::breakAnywhere);
    const double titleLine = QFontMetricsF(titleFont).height();
    const double subtitleLine = QFontMetricsF(subtitleFont).height();
    const double total = m_style.iconSize + 16 + titleLines.size() * titleLine +
                         (subtitleLines.isEmpty() ? 0 : 6 + subtitleLines.size() * subtitleLine);
    // The block sits 24 pixels above the middle. With an icon of 64, a title line of 20 and a
    // subtitle line of 15 the total is 121, so a height of 500 starts at 165.5. A height of 140
    // would start at -14.5 and is held at 0, which keeps the icon in view.
    double y = std::max(0.0, (height() - total) / 2 - 24);
    kit::paintGlyph(painter, QRectF(0, y, this->width(), m_style.iconSize), m_style.icon,
                    m_style.iconSize, AppTheme::withOpacity(theme.onSurface, 0.18));
    y += m_style.iconSize + 16;
    painter.setFont(titleFont);
    painter.setPen(AppTheme::withOpacity(theme.onSurface, m_style.titleOpacity));
    for (const QString& line : titleLines) {
        painter.drawText(QRectF(24, y, width, titleLine), Qt::AlignCenter, line);
        y += titleLine;
    }
    if (!subtitleLines.isEmpty()) {
        y += 6;
        painter.setFont(subtitleFont);
        painter.setPen(AppTheme::withOpacity(theme.onSurface, m_style.subtitleOpacity));
        for (const QString& line : subtitleLines) {
            painter.drawText(QRectF(24, y, width, subtitleLine), Qt::AlignCenter, line);
            y += subtitleLine;
        }
    }
}

LoadingTexts loadingTexts(const QString& lang) {
    // The order is notice, title, subtitle: the first goes to the line above the body, the other
    // two to the message shown in place of results.
    return {i18n::t(QStringLiteral("ui.searchLoadingNotice"), lang),
            i18n::t(QStringLiteral("ui.searchLoadingTitle"), lang),
            i18n::t(QStringLiteral("ui.searchLoadingSub"), lang)};
}

} // namespace global_search_screen

namespace {

using global_search_screen::CenteredMessage;

constexpr int chipGap = 8;
constexpr int chipMarginY = 10;

// The hairline under the app bar and the chips: the divider at a share of its strength.
Divider* hairline(double strength, QWidget* parent = nullptr) {
    auto* line = new Divider(parent);
    line->setStrength(strength);
    return line;
}

// The band of the kind chips: the surface colour across the whole width.
class ChipBand : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(rect(), AppTheme::of(this).surface);
    }
};

// The app-bar title: the search field across all the room the bar leaves.
class SearchTitle : public QWidget {
public:
    explicit SearchTitle(CorSearchBar* bar) {
        setObjectName(QStringLiteral("globalSearchTitle"));
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(0, 0, 8, 0);
        row->addWidget(bar);
        setFocusProxy(bar);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    }
    QSize sizeHint() const override {
        return {CorAppBar::contentMaxWidth, CorSearchBar::barHeight};
    }
    QSize minimumSizeHint() const override { return {120, CorSearchBar::barHeight}; }
};

} // namespace

GlobalSearchScreen::GlobalSearchScreen(StateContainer& container, Router& router, QWidget* parent)
    : ScreenScaffold(container, router, parent) {
    setObjectName(QStringLiteral("globalSearchScreen"));
    watch(watchGate);
    m_query = new QueryNotifier(this);

    // A new visit starts afresh: results of an earlier one never show.
    container.get(searchNotifierProvider).clear();
    connect(m_query, &QueryNotifier::valueChanged, this, &GlobalSearchScreen::queryTyped);
    connect(&container.get(searchResultsFamily), &StateHolderBase::changed, this,
            &GlobalSearchScreen::resultsChanged);
    // A start that still loads content: the line says so until the index holds it.
    connect(&container.get(searchIndexProvider), &StateHolderBase::changed, this,
            &GlobalSearchScreen::contentLoadingChanged);
    connect(&container.get(contentCatalogProvider), &StateHolderBase::changed, this,
            &GlobalSearchScreen::contentLoadingChanged);

    auto* body = new QWidget;
    body->setObjectName(QStringLiteral("globalSearchBody"));
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* band = new ChipBand(body);
    band->setObjectName(QStringLiteral("globalSearchChipBand"));
    auto* bandColumn = new QVBoxLayout(band);
    bandColumn->setContentsMargins(0, 0, 0, 0);
    bandColumn->setSpacing(0);
    m_chipHost = new QWidget;
    auto* chipLayout = new QVBoxLayout(m_chipHost);
    chipLayout->setContentsMargins(0, 0, 0, 0);
    bandColumn->addWidget(new PageMaxWidth(m_chipHost));
    bandColumn->addWidget(hairline(0.25, band));
    column->addWidget(band);
    column->addWidget(new PageMaxWidth(makeContentDownloadNotice()));
    m_loadingNotice = new QWidget;
    m_loadingNotice->setObjectName(QStringLiteral("globalSearchLoading"));
    auto* noticeRow = new QHBoxLayout(m_loadingNotice);
    noticeRow->setContentsMargins(16, 10, 16, 2);
    noticeRow->setSpacing(10);
    auto* spinner = new CircularProgress(16, m_loadingNotice);
    noticeRow->addWidget(spinner, 0, Qt::AlignVCenter);
    m_loadingText = makeTextLabel(QString(), TextStyle{AppTheme::smallBodySize, QFont::Medium, {}},
                                  TextLabel::Tone::muted, TextLabel::Wrap::wrapWords);
    m_loadingText->setObjectName(QStringLiteral("globalSearchLoadingText"));
    m_loadingText->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    noticeRow->addWidget(m_loadingText, 1);
    m_loadingNotice->hide();
    column->addWidget(new PageMaxWidth(m_loadingNotice));

    m_stack = new QStackedWidget;
    m_stack->setObjectName(QStringLiteral("globalSearchStack"));
    m_emptyPrompt = new CenteredMessage(
        {QStringLiteral("manage_search"), 64, 0.5, QFont::Medium, 0.35, false, 12});
    m_emptyPrompt->setObjectName(QStringLiteral("globalSearchEmptyPrompt"));
    m_noResults = new CenteredMessage(
        {QStringLiteral("search_off"), 56, 0.55, QFont::DemiBold, 0.4, true, 13});
    m_noResults->setObjectName(QStringLiteral("globalSearchNoResults"));
    m_model = new SearchResultsModel(this);
    m_list = new SearchResultsView;
    m_list->setModel(m_model);
    connect(m_list, &CardListView::rowActivated, this,
            [this](const QModelIndex& index) { activate(index.row()); });
    m_stack->addWidget(m_emptyPrompt);
    m_stack->addWidget(m_noResults);
    m_stack->addWidget(m_list);
    column->addWidget(new PageMaxWidth(m_stack), 1);
    setBody(body);
    // Comes last, since fill() writes to the chip host, the messages, the stack and the model made
    // above.
    refill();
}

GlobalSearchScreen::~GlobalSearchScreen() = default;

void GlobalSearchScreen::goBack() {
    // A page opened directly has nothing under it to go back to, so it leads home.
    if (router().canPop()) {
        router().pop();
    } else {
        router().go(routes::home());
    }
}

QString GlobalSearchScreen::typedQuery() const {
    return m_query->value();
}

void GlobalSearchScreen::fill() {
    const QString lang = this->lang();
    // The field is made anew in the language; it keeps the text and the cursor of the old one.
    const int cursor = m_bar ? m_bar->lineEdit()->cursorPosition() : 0;
    auto* bar =
        new CorSearchBar(lang, *m_query, QStringLiteral("ui.globalSearchPlaceholder"), m_firstFill);
    bar->setObjectName(QStringLiteral("globalSearchField"));
    bar->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The text goes in first: setText() moves the cursor to the end, so the old position is set
    // after it.
    bar->lineEdit()->setText(m_query->value());
    bar->lineEdit()->setCursorPosition(cursor);
    m_bar = bar;
    m_firstFill = false;

    CorAppBarOptions options;
    options.elevation = 0;
    options.scrolledUnderElevation = 0;
    options.backgroundColor = theme().surface;
    options.bottom = hairline(0.3);
    CorAppBar* appBar = makeAppBar(new SearchTitle(bar), options, false);
    if (QWidget* back = appBar->backButton()) {
        const QString backText = i18n::t(QStringLiteral("ui.back"), lang);
        kit::setToolTip(back, backText);
        back->setAccessibleName(backText);
    }
    setAppBar(appBar);

    // The chips have to exist before showResults(), which sets their selection and counts.
    buildChips();
    m_emptyPrompt->setTexts(i18n::t(QStringLiteral("ui.searchEmptyHint"), lang),
                            i18n::t(QStringLiteral("ui.searchEmptySub"), lang));
    showResults();

    // Behind the gate only flowcharts are offered: another selected kind goes back to "All".
    if (gateActive()) {
        // selectKind() changes the shared state and calls showResults(), so it waits for the event
        // loop and does not run inside this fill. The gate may have opened or another kind been
        // chosen by then, hence the second test. In the meantime effectiveKind() already answers
        // "All".
        QPointer<GlobalSearchScreen> self(this);
        QTimer::singleShot(0, this, [self] {
            if (self && self->gateActive() && self->m_selected &&
                *self->m_selected != SearchResultType::flowchart) {
                self->selectKind(std::nullopt);
            }
        });
    }
}

void GlobalSearchScreen::buildChips() {
    const QString lang = this->lang();
    struct Chip {
        QString label;
        std::optional<SearchResultType> kind;
    };
    QList<Chip> chips{
        {i18n::t(QStringLiteral("ui.searchAll"), lang), std::nullopt},
        {i18n::t(QStringLiteral("ui.typeFlowcharts"), lang), SearchResultType::flowchart}};
    if (!gateActive()) {
        chips.append({i18n::t(QStringLiteral("ui.typeCalcs"), lang), SearchResultType::calculator});
        chips.append({i18n::t(QStringLiteral("ui.typeDrugs"), lang), SearchResultType::drug});
        // One chip stands for checklists and wizards together: wizards have no chip of their own,
        // and totalOf() in showResults() gives both kinds the same number.
        chips.append(
            {i18n::t(QStringLiteral("ui.typeAssistants"), lang), SearchResultType::checklist});
        chips.append({i18n::tFallback(QStringLiteral("ui.typeMarketProducts"),
                                      QStringLiteral("Piyasa İlacı"), lang),
                      SearchResultType::marketProduct});
    }
    // deleteLater() waits for the event loop, so the old row is taken out of the layout and hidden
    // at once; otherwise it would show together with the new one.
    if (m_chipRow) {
        m_chipHost->layout()->removeWidget(m_chipRow);
        m_chipRow->hide();
        m_chipRow->deleteLater();
    }
    // Emptied before the new row is made, as its maker appends each chip. The two lists are read
    // in step, so chip i must belong to kind i.
    m_chipList.clear();
    m_chipKinds.clear();
    for (const Chip& chip : chips) {
        m_chipKinds.append(chip.kind);
    }
    QPointer<GlobalSearchScreen> self(this);
    auto* row = new ChipScrollRow(
        int(chips.size()),
        [self, chips](int i) -> QWidget* {
            auto* chip = new SearchFilterChip(chips[i].label, false);
            const std::optional<SearchResultType> kind = chips[i].kind;
            // Indexed by the value of the kind, so the names must stand in the order of
            // SearchResultType, and a new kind needs its name here. "wizard" has no chip but keeps
            // the place of the one after it.
            static const char* const names[] = {"calculator", "drug",   "flowchart",
                                                "checklist",  "wizard", "marketProduct"};
            chip->setObjectName(
                QStringLiteral("searchChip_") +
                (kind ? QString::fromLatin1(names[int(*kind)]) : QStringLiteral("all")));
            QObject::connect(chip, &SearchFilterChip::chosen, chip, [self, kind] {
                if (self) {
                    self->selectKind(kind);
                }
            });
            if (self) {
                self->m_chipList.append(chip);
            }
            return chip;
        },
        [](int) -> QWidget* {
            auto* gap = new QWidget;
            gap->setFixedWidth(chipGap);
            return gap;
        },
        QMargins(16, 0, 16, 0), SearchFilterChip::chipHeight + 2 * chipMarginY, theme().surface,
        m_chipHost);
    row->setObjectName(QStringLiteral("globalSearchChips"));
    // The strip lies on the band's surface colour (a scroll area fills its content otherwise).
    for (QScrollArea* scroll : row->findChildren<QScrollArea*>()) {
        if (scroll->widget()) {
            scroll->widget()->setAutoFillBackground(false);
        }
    }
    m_chipRow = row;
    m_chipHost->layout()->addWidget(row);
}

// Tells what to show, while m_selected keeps what was asked for. With drugs selected and the gate
// on it gives no kind, which means "All"; m_selected stays on drugs until selectKind() changes it.
std::optional<SearchResultType> GlobalSearchScreen::effectiveKind() const {
    if (gateActive() && m_selected && *m_selected != SearchResultType::flowchart) {
        return std::nullopt;
    }
    return m_selected;
}

// The flag is set before setQuery(), which may bring ready results at once. The test against the
// shared query keeps the scroll position when the same text comes again.
void GlobalSearchScreen::queryTyped(const QString& text) {
    SearchNotifier& search = container().get(searchNotifierProvider);
    if (search.state().query != text) {
        m_toTopWhenShown = true;
    }
    search.setQuery(text);
}

// m_selected and the flag change before setFilter(), because results that are ready may arrive
// inside that call and showResults() compares them with m_selected. Choosing the kind already
// selected does nothing and leaves the scroll position.
void GlobalSearchScreen::selectKind(std::optional<SearchResultType> kind) {
    if (kind == m_selected) {
        return;
    }
    m_selected = kind;
    m_toTopWhenShown = true;
    container().get(searchNotifierProvider).setFilter(kind);
    // The chip follows at once, the results when they come (at once when they are ready).
    showResults();
}

void GlobalSearchScreen::resultsChanged() {
    showResults();
}

// Checks that the results are this page's own and then tries the cases in order: prompt, not yet,
// none, list. The test of m_shownOnce lets the fill in the constructor through, which runs before
// the page is visible; later calls on a hidden page end in m_stale, and showEvent() calls again.
void GlobalSearchScreen::showResults() {
    // A page under another one on the back stack keeps what it shows: the shared state may
    // belong to another search meanwhile. It catches up when it shows again.
    if (m_restoring || (m_shownOnce && !isVisible())) {
        m_stale = true;
        return;
    }
    m_stale = false;
    updateLoadingNotice();
    const QString lang = this->lang();
    const std::optional<SearchResultType> shown = effectiveKind();
    const SearchResultsFamily::Ranked& ranked = container().get(searchResultsFamily).ranked(lang);
    // The comparison uses m_selected and not the effective kind, because the notifier was given
    // m_selected. If "as" is ranked while the field holds "asp", the old results stay, and
    // m_toTopWhenShown is not used up, so the scroll to the top waits for the results of "asp".
    if (ranked.state != SearchState{m_query->value(), m_selected}) {
        // The results of what the page asks for are being ranked: until they come it keeps
        // showing the previous ones, with the chip chosen meanwhile.
        for (qsizetype i = 0; i < m_chipList.size() && i < m_chipKinds.size(); ++i) {
            m_chipList[i]->setSelected(m_chipKinds[i] == shown);
        }
        return;
    }
    SearchResultGroups groups = ranked.groups;
    if (gateActive()) {
        groups = global_search_screen::withoutGatedResults(groups);
    }
    const bool queryEmpty = text_rules::isBlank(ranked.state.query);
    // Read and cleared in one step once the right results are here, even if a message is shown, so
    // a later redraw of the same results does not jump to the top.
    const bool toTop = std::exchange(m_toTopWhenShown, false);

    const auto totalOf = [&groups](SearchResultType kind) {
        switch (kind) {
        case SearchResultType::calculator:
            return groups.calculatorsTotal;
        case SearchResultType::drug:
            return groups.drugsTotal;
        case SearchResultType::flowchart:
            return groups.flowchartsTotal;
        case SearchResultType::checklist:
        case SearchResultType::wizard:
            return groups.assistantsTotal;
        case SearchResultType::marketProduct:
            return groups.marketProductsTotal;
        }
        return 0;
    };
    for (qsizetype i = 0; i < m_chipList.size() && i < m_chipKinds.size(); ++i) {
        const std::optional<SearchResultType> kind = m_chipKinds[i];
        m_chipList[i]->setSelected(kind == shown);
        // "All" has no kind and so no number, and a blank query clears the numbers of the other
        // chips as well.
        m_chipList[i]->setCount(queryEmpty || !kind ? std::nullopt
                                                    : std::optional<int>(totalOf(*kind)));
    }

    // Asked before the loading case, so a blank query shows the prompt even while content loads.
    // The model is emptied here and in the two cases below, so the hidden list keeps no rows of an
    // earlier search.
    if (queryEmpty) {
        m_stack->setCurrentWidget(m_emptyPrompt);
        m_model->setResults(SearchResultGroups::empty(), shown, lang);
        return;
    }
    if (groups.isEmpty() && container().get(searchIndexProvider).isWaitingForContent()) {
        // Nothing yet, not nothing at all.
        const global_search_screen::LoadingTexts texts = global_search_screen::loadingTexts(lang);
        m_noResults->setTexts(texts.title, texts.subtitle);
        m_stack->setCurrentWidget(m_noResults);
        m_model->setResults(SearchResultGroups::empty(), shown, lang);
        return;
    }
    if (groups.isEmpty()) {
        m_noResults->setTexts(i18n::t(QStringLiteral("ui.searchNoResults"), lang),
                              QLatin1Char('"') + ranked.state.query + QLatin1Char('"'));
        m_stack->setCurrentWidget(m_noResults);
        m_model->setResults(SearchResultGroups::empty(), shown, lang);
        return;
    }
    // New rows first, then the page, then the scroll, so the list does not appear with old rows
    // and the jump applies to the new ones.
    m_model->setResults(groups, shown, lang);
    m_stack->setCurrentWidget(m_list);
    if (toTop) {
        m_list->scrollToTop();
    }
}

// Of the three bodies the message alone depends on whether content is loading, so it is redone;
// for the others the notice line is enough. A hidden page becomes stale just in the first case, as
// showEvent() updates the notice line anyway.
void GlobalSearchScreen::contentLoadingChanged() {
    if (m_restoring || (m_shownOnce && !isVisible())) {
        m_stale = m_stale || m_stack->currentWidget() == m_noResults;
        return; // caught up when it shows again
    }
    if (m_stack->currentWidget() == m_noResults) {
        showResults(); // "not yet" or "none": nothing to rank again, nothing to copy
        return;
    }
    updateLoadingNotice();
}

void GlobalSearchScreen::updateLoadingNotice() {
    const bool waiting = container().get(searchIndexProvider).isWaitingForContent();
    m_loadingText->setText(waiting ? global_search_screen::loadingTexts(lang()).notice : QString());
    m_loadingNotice->setVisible(waiting);
}

QString GlobalSearchScreen::loadingNotice() const {
    // isHidden() tells whether the notice itself was hidden, while isVisible() would also be false
    // when the whole page is off screen.
    return m_loadingNotice && !m_loadingNotice->isHidden() ? m_loadingText->text() : QString();
}

GlobalSearchScreen::Body GlobalSearchScreen::body() const {
    if (m_stack->currentWidget() == m_list) {
        return Body::results;
    }
    return m_stack->currentWidget() == m_noResults ? Body::noResults : Body::emptyPrompt;
}

void GlobalSearchScreen::activate(int row) {
    // An invalid index has row -1 and ends here.
    if (row < 0 || row >= m_model->rowCount()) {
        return;
    }
    switch (m_model->rowKind(row)) {
    case SearchResultsModel::RowKind::result:
        router().push(m_model->resultAt(row)->entry.route());
        break;
    case SearchResultsModel::RowKind::more:
        // Does the same as choosing that kind by its chip. selectKind() may replace the rows, so
        // the row number must not be used after it.
        selectKind(m_model->groupOf(row).kind);
        break;
    case SearchResultsModel::RowKind::header:
        break;
    }
}

void GlobalSearchScreen::showEvent(QShowEvent* event) {
    ScreenScaffold::showEvent(event);
    if (m_shownOnce) {
        // Back from an opened result: should another search have moved the shared state, this
        // page's own query and kind come back (nothing is recomputed when they are unchanged).
        // Both first, then the results once: a half-restored state would move the scroll.
        auto& search = container().get(searchNotifierProvider);
        // Compared before the restore below, after which the two would be equal. A mark left while
        // the page was hidden is kept.
        m_stale = m_stale || search.state() != SearchState{m_query->value(), m_selected};
        // While this is set, a call of showResults() only sets m_stale, which the test after the
        // restore picks up.
        m_restoring = true;
        search.setQuery(m_query->value());
        search.setFilter(m_selected);
        m_restoring = false;
        if (m_stale) {
            // isVisible() is already true inside a show event, so showResults() does not turn back
            // at its own test.
            showResults();
        }
        // Needed for a page that is not stale: the loading state may have changed while it was
        // hidden.
        updateLoadingNotice();
    }
    // The first showing skips the restore, as the constructor has already filled the page.
    m_shownOnce = true;
}
