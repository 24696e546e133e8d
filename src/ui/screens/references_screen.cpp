/*
 * Builds the references page once and afterwards refreshes only the parts that depend on language,
 * theme or gate. The constructor makes the model, list, loading rows and three empty hosts, then
 * calls refill(), through which fill() puts a new header, empty note and footer into those hosts.
 * Typed text travels from the search field through m_query into the model, and a model reset comes
 * back to listChanged(), which sets the count and decides what is visible. Chip taps take the path
 * through selectFilter(), and an activated card ends in open().
 */
#include "ui/screens/references_screen.h"

#include "core/data/l10n/i18n.h"
#include "system/providers/content_catalog_provider.h"
#include "ui/kit/card_list_view.h"
#include "ui/kit/clear_layout.h"
#include "ui/kit/empty_state.h"
#include "ui/kit/loading_rows.h"
#include "ui/kit/page_max_width.h"
#include "ui/kit/painters.h"
#include "ui/kit/text_label.h"
#include "ui/kit/transparent_scroll_area.h"
#include "ui/platform/uri_helper.h"
#include "ui/screens/reference_list_model.h"
#include "ui/theme/app_theme.h"
#include "ui/widgets/chip_scroll_row.h"
#include "ui/widgets/cor_app_bar.h"
#include "ui/widgets/cor_choice_chip.h"
#include "ui/widgets/cor_search_bar.h"
#include "ui/widgets/site_footer.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

using reference_list::ReferenceFilter;

namespace {

constexpr int chipRowHeight = 50;

// The app bar's mark: a books icon with a small check seal on its top right corner, in a
// tinted amber box.
class TitleMark : public QWidget {
public:
    static constexpr int side = 34;

    explicit TitleMark(QWidget* parent = nullptr) : QWidget(parent) {
        setObjectName(QStringLiteral("referencesTitleMark"));
        // The 4 extra pixels make room for the seal outside the box. The box spans 0.5 to 33.5
        // across and 3.5 to 36.5 down, the seal 22 to 37 across and 0 to 15 down, so the seal
        // stands out 3.5 px at the top and at the right.
        setFixedSize(side + 4, side + 4);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        const AppTheme& theme = AppTheme::of(this);
        const QColor colour = AppTheme::accent(Accent::references);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The half-pixel offset puts the centre of the 1 px outline in the middle of a pixel row,
        // which keeps the antialiased line sharp.
        const QRectF box(0.5, 3.5, side - 1, side - 1);
        QPainterPath path;
        path.addRoundedRect(box, 12, 12);
        painter.fillPath(path, AppTheme::withOpacity(colour, theme.isDark ? 0.22 : 0.12));
        painter.setPen(QPen(AppTheme::withOpacity(colour, 0.42), 1));
        painter.drawPath(path);
        const QColor glyph = theme.readableOn(colour, theme.pageBackground);
        kit::paintGlyph(painter, box, QStringLiteral("library_books"), 19, glyph);
        const QRectF seal(side - 12, 0, 15, 15);
        painter.setPen(Qt::NoPen);
        // A disc in the page colour, 13 px wide, covers the box's corner and outline first;
        // without it they would show through the seal's glyph.
        painter.setBrush(theme.pageBackground);
        painter.drawEllipse(seal.adjusted(1, 1, -1, -1));
        kit::paintGlyph(painter, seal, QStringLiteral("verified"), 14, glyph);
    }

    void changeEvent(QEvent* event) override {
        if (event->type() == QEvent::PaletteChange) {
            // paintEvent() reads the theme anew on each call, so a repaint is enough to take over
            // new colours.
            update();
        }
        QWidget::changeEvent(event);
    }
};

QWidget* makeTitle(const QString& text) {
    auto* title = new QWidget;
    title->setObjectName(QStringLiteral("referencesTitle"));
    auto* row = new QHBoxLayout(title);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    row->addWidget(new TitleMark(title), 0, Qt::AlignVCenter);
    row->addWidget(CorAppBar::makeTitle(text), 1, Qt::AlignVCenter);
    return title;
}

// These names end up in the chips' object names, by which selectFilter() finds the chip to mark.
// Two filters with the same name would both appear selected.
QString filterName(ReferenceFilter filter) {
    switch (filter) {
    case ReferenceFilter::all:
        return QStringLiteral("all");
    case ReferenceFilter::calculator:
        return QStringLiteral("calculator");
    case ReferenceFilter::drug:
        return QStringLiteral("drug");
    case ReferenceFilter::flowchart:
        return QStringLiteral("flowchart");
    case ReferenceFilter::assistant:
        return QStringLiteral("assistant");
    }
    return QString();
}

QString countLine(int count, const QString& lang) {
    return QString::number(count) + QLatin1Char(' ') +
           i18n::t(QStringLiteral("ui.referenceEntriesCount"), lang);
}

} // namespace

// Order matters here: listChanged() uses m_list without a null check, so the list must exist
// before the first setCatalog(), which may reset the model. refill() comes last because fill()
// needs the model, the query and all three hosts.
ReferencesScreen::ReferencesScreen(StateContainer& container, Router& router, QWidget* parent)
    : ScreenScaffold(container, router, parent) {
    setObjectName(QStringLiteral("referencesScreen"));
    // The base class already refills on language and theme changes; the gate has to be asked for.
    watch(watchGate);
    m_query = new QueryNotifier(this);
    m_model = new ReferenceListModel(this);
    connect(m_query, &QueryNotifier::valueChanged, this,
            [this](const QString& query) { m_model->setQuery(query); });
    connect(m_model, &QAbstractItemModel::modelReset, this, [this] { listChanged(); });

    m_page = new TransparentScrollArea;
    m_page->setObjectName(QStringLiteral("referencesPage"));
    m_page->verticalScrollBar()->setSingleStep(40);

    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("referencesContent"));
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(16, 8, 16, 8);
    column->setSpacing(0);
    // The hosts hold the places in the column, so a refill can swap their contents without
    // disturbing the order or the list between them.
    m_headerHost = kit::makeSlot(QStringLiteral("referencesHeaderHost"), content);
    column->addWidget(m_headerHost);
    column->addSpacing(6);
    m_list = new CardListView(content);
    m_list->setObjectName(QStringLiteral("referencesList"));
    m_list->setModel(m_model);
    m_list->setFitsRows(true);
    connect(m_list, &CardListView::rowActivated, this,
            [this](const QModelIndex& index) { open(index.row()); });
    column->addWidget(m_list);
    m_emptyHost = kit::makeSlot(QStringLiteral("referencesEmptyHost"), content);
    column->addWidget(m_emptyHost);
    // While a start still reads the cache: the references of the content are on their way.
    LoadingRows::Look look;
    look.margins = QMargins(0, 4, 0, 0);
    look.rowName = QStringLiteral("referencesLoadingRow");
    m_loading = new LoadingRows(look, content);
    m_loading->setObjectName(QStringLiteral("referencesLoading"));
    column->addWidget(m_loading);
    column->addSpacing(16);
    m_footerHost = kit::makeSlot(QStringLiteral("referencesFooterHost"), content);
    column->addWidget(m_footerHost);
    column->addStretch(1);
    auto* centred = new PageMaxWidth(content, nullptr, PageMaxWidth::maxWidth);
    m_page->setWidget(centred);
    // Must follow setWidget(), which turns the automatic background on; the screen paints the page
    // colour itself.
    centred->setAutoFillBackground(false);
    // Set directly instead of through pageColumn(), so refill() has no page of its own to replace
    // and the scroll area stays the same throughout.
    setBody(m_page);

    auto& catalog = container.get(contentCatalogProvider);
    m_model->setCatalog(catalog.state().value.value_or(nullptr));
    // A state without a value leaves the model's present catalog in place. The reference captured
    // here is used only while the catalog itself is signalling, so it is alive then.
    connect(&catalog, &StateHolderBase::changed, this, [this, &catalog] {
        if (catalog.state().value) {
            m_model->setCatalog(*catalog.state().value);
        }
        // Loading can end without the model resetting, and the loading rows and the empty note
        // depend on that too.
        listChanged();
    });
    refill();
}

ReferencesScreen::~ReferencesScreen() = default;

// Runs for the first contents and again at every refill. m_offered must be set before
// buildHeader(), which makes one chip for each filter in it, and before chips() counts through it.
void ReferencesScreen::fill() {
    const QString lang = this->lang();
    setAppBar(makeAppBar(makeTitle(i18n::t(QStringLiteral("ui.references"), lang)), {}, false));
    const bool gate = gateActive();
    m_offered = reference_list::offeredFilters(gate);
    m_model->setLang(lang);
    m_model->setGateActive(gate);
    replaceIn(m_headerHost, m_header, buildHeader(lang));
    replaceIn(m_emptyHost, m_empty, buildEmptyNote(lang));
    replaceIn(m_footerHost, m_footer, makeFooter());
    // The list was made before this header: Tab goes from the last chip to the list.
    if (const QList<CorChoiceChip*> shown = chips(); !shown.isEmpty()) {
        QWidget::setTabOrder(shown.last(), m_list);
    }
    // The new count label is still blank and the new note has no visibility set, while unchanged
    // model inputs bring no reset that would do it.
    listChanged();
    if (!m_offered.contains(m_model->filter())) {
        // A type the gate hides is no longer offered: back to all after this frame.
        QPointer<ReferencesScreen> self(this);
        QTimer::singleShot(0, this, [self] {
            // Checked again because, before the timer fires, another fill may offer the type once
            // more or a different chip may have been chosen.
            if (self && !self->m_offered.contains(self->m_model->filter())) {
                self->selectFilter(ReferenceFilter::all);
            }
        });
    }
}

// The slot is a QPointer, so it turns null by itself once its widget is deleted; users of these
// members therefore test them first.
void ReferencesScreen::replaceIn(QWidget* host, QPointer<QWidget>& slot, QWidget* widget) {
    slot = widget;
    kit::fillSlot(host, widget);
}

// Points m_subtitle, m_count, m_search and m_chipRow at the new widgets, so the old header is no
// longer updated from here on. The chips take their selected state from the model's filter.
QWidget* ReferencesScreen::buildHeader(const QString& lang) {
    const AppTheme& theme = this->theme();
    auto* header = new QWidget;
    header->setObjectName(QStringLiteral("referencesHeader"));
    auto* column = new QVBoxLayout(header);
    column->setContentsMargins(4, 8, 4, 0);
    column->setSpacing(0);

    auto* subtitle = makeTextLabel(i18n::t(QStringLiteral("ui.referencesSubtitle"), lang),
                                   TextStyle{13, QFont::Normal, QColor()}, TextLabel::Tone::muted,
                                   TextLabel::Wrap::wrapWords, header);
    subtitle->setObjectName(QStringLiteral("referencesSubtitle"));
    m_subtitle = subtitle;
    column->addWidget(subtitle);
    column->addSpacing(6);

    // Left blank here; listChanged() writes the text at the end of fill().
    auto* count = makeTextLabel(
        QString(),
        TextStyle{14, QFont::Bold, theme.readableOn(theme.primary, theme.pageBackground)},
        TextLabel::Wrap::wrapWords, header);
    count->setObjectName(QStringLiteral("referencesCount"));
    m_count = count;
    column->addWidget(count);
    column->addSpacing(10);

    // The field works on m_query, which belongs to the screen and outlives each header.
    auto* search =
        new CorSearchBar(lang, *m_query, QStringLiteral("ui.searchReferences"), false, header);
    search->setObjectName(QStringLiteral("referencesSearch"));
    // A new header in another language shows the query typed so far.
    search->lineEdit()->setText(m_query->value());
    m_search = search;
    column->addWidget(search);
    column->addWidget(makeContentDownloadNotice(QMargins(0, 8, 0, 0)));
    column->addSpacing(2);

    const QList<ReferenceFilter> offered = m_offered;
    const ReferenceFilter selected = m_model->filter();
    QPointer<ReferencesScreen> self(this);
    auto* chips = new ChipScrollRow(
        int(offered.size()),
        [offered, selected, lang, self](int i) -> QWidget* {
            const ReferenceFilter filter = offered.at(i);
            auto* chip = new CorChoiceChip(i18n::t(reference_list::filterLabelKey(filter), lang),
                                           filter == selected);
            chip->setObjectName(QStringLiteral("referenceFilterChip_") + filterName(filter));
            // Tab reaches the chips, but a click does not move the focus, so someone typing in the
            // search field can tap a chip and type on.
            chip->setFocusPolicy(Qt::TabFocus);
            // The requested state is ignored: a tap on the selected chip selects it again, so
            // there is no way to end up without a type filter. With the chip as context, the
            // connection ends when the chip does.
            QObject::connect(chip, &CorChoiceChip::selectionRequested, chip, [self, filter](bool) {
                if (self) {
                    self->selectFilter(filter);
                }
            });
            return chip;
        },
        [](int) -> QWidget* {
            auto* gap = new QWidget;
            gap->setFixedWidth(8);
            return gap;
        },
        QMargins(0, 0, 0, 0), chipRowHeight, theme.pageBackground, header);
    chips->setObjectName(QStringLiteral("referenceFilterChips"));
    m_chipRow = chips;
    column->addWidget(chips);
    return header;
}

// The note's visibility is left to listChanged(), which fill() runs once the note is in its host.
QWidget* ReferencesScreen::buildEmptyNote(const QString& lang) {
    auto* note = new EmptyState(QStringLiteral("search_off"), AppTheme::accent(Accent::references),
                                i18n::t(QStringLiteral("ui.noReferencesSub"), lang),
                                {.margins = {16, 40, 16, 40}, .spacing = 8});
    note->setObjectName(QStringLiteral("referencesEmpty"));
    note->setTitle(i18n::t(QStringLiteral("ui.noReferences"), lang))
        ->setObjectName(QStringLiteral("referencesEmptyTitle"));
    note->messageLabel()->setObjectName(QStringLiteral("referencesEmptySubtitle"));
    return note;
}

// Visibility follows from the match count and the cache read. With 0 matches during the read only
// the loading rows show, with 0 afterwards only the note; with 3 matches the list shows, joined by
// the loading rows while the read lasts. The count label and the note are null until the first
// fill, and a model reset can come before that.
void ReferencesScreen::listChanged() {
    const int count = m_model->matchCount();
    if (m_count) {
        m_count->setText(countLine(count, lang()));
    }
    const bool empty = count == 0;
    const bool loading = container().get(contentCatalogProvider).isLoadingCachedContent();
    m_list->setVisible(!empty);
    if (m_empty) {
        m_empty->setVisible(empty && !loading);
    }
    if (m_loading) {
        m_loading->setVisible(loading);
    }
}

// Filters outside m_offered are ignored, so a type hidden by the gate cannot be chosen, whether
// from a chip or from code.
void ReferencesScreen::selectFilter(ReferenceFilter filter) {
    if (!m_offered.contains(filter)) {
        return;
    }
    m_model->setFilter(filter);
    for (CorChoiceChip* chip : chips()) {
        // Compares with the name given in buildHeader(): choosing the drug type selects
        // "referenceFilterChip_drug" and deselects the rest.
        chip->setSelected(chip->objectName() ==
                          QStringLiteral("referenceFilterChip_") + filterName(filter));
    }
    listChanged();
}

// Places in the chip row match the indexes of m_offered, since the row was built from that list.
// The cast drops whatever is not a chip, null included.
QList<CorChoiceChip*> ReferencesScreen::chips() const {
    QList<CorChoiceChip*> out;
    if (!m_chipRow) {
        return out;
    }
    for (int i = 0; i < m_offered.size(); ++i) {
        if (auto* chip = qobject_cast<CorChoiceChip*>(m_chipRow->item(i))) {
            out.append(chip);
        }
    }
    return out;
}

QString ReferencesScreen::countText() const {
    return m_count ? m_count->text() : QString();
}

QString ReferencesScreen::subtitleText() const {
    return m_subtitle ? m_subtitle->text() : QString();
}

// Headers have no entry and some cards no address; both end here without effect. referenceUrl is
// dereferenced unchecked below, so hasExternalUrl() has to stay ahead of it.
void ReferencesScreen::open(int row) {
    const ReferenceEntry* entry = m_model->entryAt(row);
    if (!entry || !entry->hasExternalUrl()) {
        return;
    }
    // Blanks are trimmed first because StrictMode rejects malformed text instead of repairing it.
    // The scheme needs its own test: a relative text such as "docs/page" is a valid QUrl, yet
    // names nothing an outside application could open.
    const QUrl url(entry->referenceUrl->trimmed(), QUrl::StrictMode);
    if (!url.isValid() || url.scheme().isEmpty()) {
        return;
    }
    UriHelper::launchWithFallback(this, container(), url, lang(),
                                  UriHelper::LaunchMode::externalApplication);
}
