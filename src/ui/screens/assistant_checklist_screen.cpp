/*
 * Shows one checklist as a page of finding cards, with live counts in the app bar and a floating
 * button that copies the findings as text. The session holds the marks and typed wordings, and the
 * widgets are views of it: a click or keystroke on a card goes through a handler to the screen,
 * which writes to the session first and then updates the built cards that share the finding's id.
 * Rows are built on demand, so a card must be able to take its whole look from the session. Until
 * a checklist has been found there is no session, and the page is a progress indicator.
 */
#include "ui/screens/assistant_checklist_screen.h"

#include "core/data/l10n/i18n.h"
#include "core/models/content_catalog.h"
#include "system/providers/content_catalog_provider.h"
#include "system/providers/header_image_provider.h"
#include "ui/kit/action_button.h"
#include "ui/kit/card.h"
#include "ui/kit/clear_layout.h"
#include "ui/kit/divider.h"
#include "ui/kit/lazy_rows.h"
#include "ui/kit/material_icon.h"
#include "ui/kit/plain_text.h"
#include "ui/kit/progress_line.h"
#include "ui/kit/text_label.h"
#include "ui/platform/system_clipboard.h"
#include "ui/platform/uri_helper.h"
#include "ui/router.h"
#include "ui/routing/routes.h"
#include "ui/screens/cached_content_wait.h"
#include "ui/theme/app_theme.h"
#include "ui/widgets/accent_icon_button.h"
#include "ui/widgets/circular_progress.h"
#include "ui/widgets/cor_app_bar.h"
#include "ui/widgets/floating_notice.h"
#include "ui/widgets/header_image_panel.h"
#include "ui/widgets/site_footer.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QUrl>
#include <QVBoxLayout>

#include <cmath>
#include <memory>
#include <tuple>

using checklist_view::ChecklistSession;
using checklist_view::FindingState;

namespace {

// Upper limit in pixels for both the page column and the summary bar, so the two line up in a wide
// window.
constexpr int columnWidth = 800;

constexpr int copyButtonMargin = 16;
// The comparison with this width is strict: at 559 the summary takes two rows, at 560 it takes
// one.
constexpr int narrowSummaryWidth = 560;

// The unassessed case leaves the switch and shares the final return, so a value outside the three
// cases still gets a colour.
QColor stateColor(FindingState state) {
    switch (state) {
    case FindingState::normal:
        return AppTheme::accent(Accent::success);
    case FindingState::pathological:
        return AppTheme::accent(Accent::danger);
    case FindingState::unassessed:
        break;
    }
    return AppTheme::accent(Accent::unassessed);
}

} // namespace

// A count with its icon and label in one colour: "3 Normal".
class SummaryChip : public QWidget {
public:
    // The label starts empty and setCount writes the first text, so the format of number, space
    // and word exists in one place.
    SummaryChip(const QString& icon, const QColor& color, const QString& label, int count)
        : m_label(label) {
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(4);
        row->addWidget(material_icon::makeLabel(icon, 14, color));
        m_text =
            makeTextLabel(QString(), TextStyle{12, QFont::DemiBold, color}, TextLabel::Wrap::elide);
        m_text->setObjectName(QStringLiteral("summaryChipText"));
        row->addWidget(m_text, 1);
        setCount(count);
    }

    void setCount(int count) {
        m_text->setText(QString::number(count) + QLatin1Char(' ') + m_label);
    }
    QString text() const { return m_text->text(); }

private:
    // Kept without the number, because setCount puts the whole text together again for a new
    // count.
    QString m_label;
    TextLabel* m_text = nullptr;
};

// The card of one finding: title, hints, the three state buttons and, under them, the state's
// wording or the editable pathological wording. A change of state marks the chosen button and
// rebuilds the part under the buttons; typing only stores the text.
class ChecklistItemCard : public Card {
public:
    using StateHandler = std::function<void(FindingState)>;
    using TextHandler = std::function<void(const QString&)>;

    // The checklist and the item are held by reference, so both must outlive the card. The state
    // handler is called without a test and must be set; the text handler may be null at first. A
    // new card has no stripe and nothing under its buttons until showState has run.
    ChecklistItemCard(const AssistantChecklist& checklist, const ChecklistItem& item,
                      const QString& lang, StateHandler onState, TextHandler onText)
        : Card(&CardLook::surface), m_checklist(checklist), m_item(item), m_lang(lang),
          m_onState(std::move(onState)), m_onText(std::move(onText)) {
        setObjectName(QStringLiteral("checklistItem_") + item.id());
        column()->setContentsMargins(18, 14, 14, 14);
        column()->setSpacing(8);
        const AppTheme& theme = AppTheme::light();
        TextLabel* title =
            makeTextLabel(checklist_view::itemTitle(checklist, item, lang),
                          TextStyle{15, QFont::Bold, theme.titleText}, TextLabel::Tone::title);
        title->setObjectName(QStringLiteral("checklistItemTitle"));
        column()->addWidget(title);
        const QStringList hints = checklist_view::itemHints(checklist, item, lang);
        for (const QString& hint : hints) {
            auto* line = new QWidget;
            line->setObjectName(QStringLiteral("checklistHint"));
            auto* row = new QHBoxLayout(line);
            row->setContentsMargins(0, 0, 0, 0);
            row->setSpacing(6);
            row->addWidget(material_icon::makeLabel(QStringLiteral("info_outline"), 13,
                                                    AppTheme::accent(Accent::unassessed)),
                           0, Qt::AlignTop);
            row->addWidget(makeTextLabel(hint, TextStyle{12}, TextLabel::Tone::muted), 1);
            column()->addWidget(line);
        }
        auto* buttons = new QWidget;
        auto* buttonRow = new QHBoxLayout(buttons);
        buttonRow->setContentsMargins(0, 2, 0, 0);
        buttonRow->setSpacing(8);
        // The stretch factors divide the width left after the gaps as 1:2:2. With 340 pixels for
        // the row, the two gaps of 8 leave 324, so the "?" button gets about 65 and the two worded
        // ones about 130 each.
        const struct {
            QString text;
            FindingState state;
            const char* name;
            int stretch;
        } entries[] = {
            {QStringLiteral("?"), FindingState::unassessed, "stateUnassessed", 1},
            {i18n::t(QStringLiteral("assistantUi.normal"), lang), FindingState::normal,
             "stateNormal", 2},
            {i18n::t(QStringLiteral("assistantUi.pathological"), lang), FindingState::pathological,
             "statePathological", 2},
        };
        for (const auto& entry : entries) {
            auto* button = new ActionButton(ActionButton::Look::tonal, {}, entry.text);
            // Dense: the three share a narrow card's width with their words whole.
            button->setDense(true);
            // Ignored takes the button's own text width out of the layout's sum, so the stretch
            // factors alone set the widths and a long translation does not push its neighbours
            // aside.
            button->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
            button->setObjectName(QString::fromLatin1(entry.name));
            const FindingState target = entry.state;
            // The click does not change the card itself. It reports the wanted state, and the
            // screen answers through showState once the session has taken it. A click on the state
            // already shown is dropped here. The target is captured by value because the table of
            // entries is gone when the constructor returns.
            connect(button, &QAbstractButton::clicked, this, [this, target] {
                if (target != m_state) {
                    m_onState(target);
                }
            });
            buttonRow->addWidget(button, entry.stretch);
            m_stateButtons.append({button, entry.state});
        }
        column()->addWidget(buttons);
        // The changing part has a container of its own, so it can be emptied without touching the
        // buttons. That matters because the rebuild runs inside the click signal of one of those
        // buttons.
        m_below = new QWidget;
        m_belowColumn = new QVBoxLayout(m_below);
        m_belowColumn->setContentsMargins(0, 0, 0, 0);
        m_belowColumn->setSpacing(4);
        column()->addWidget(m_below);
    }

    // Set after construction, because the screen's handler captures the pointer to this very card.
    void setTextHandler(TextHandler onText) { m_onText = std::move(onText); }
    const QString& itemId() const { return m_item.id(); }
    FindingState state() const { return m_state; }
    QPlainTextEdit* field() const { return m_field; }

    // Shows the state: highlighted button, stripe and the part under the buttons.
    void showState(FindingState state, const QString& fieldText) {
        // The member state starts as unassessed, so comparing states alone would skip the first
        // call for an unassessed finding and leave the card without its stripe and state line.
        // Later calls with the same state return early and ignore the text passed in, which leaves
        // an open field and its cursor alone.
        const bool first = !m_shown;
        if (!first && state == m_state) {
            return;
        }
        m_shown = true;
        // Stored before the two calls below, as both read the member and not the parameter.
        m_state = state;
        // The stripe of an unassessed finding has its own accent, different from the one
        // stateColor gives; the two marked states use the same colour for stripe and button.
        setLook(CardLook::surface(AppTheme::of(this))
                    .withLeftBar(state == FindingState::unassessed
                                     ? AppTheme::accent(Accent::unassessedBar)
                                     : stateColor(state),
                                 4));
        markButtons();
        rebuildBelow(fieldText);
    }

    // The typed wording of another card of the same finding.
    void showTypedText(const QString& text) {
        // Without a field, in the other two states, there is nothing to update. The comparison
        // avoids resetting the cursor for equal text. The signals are blocked because setPlainText
        // emits textChanged, which would report the mirrored text as if it had been typed here and
        // start another round over the cards.
        if (m_field && m_field->toPlainText() != text) {
            const QSignalBlocker block(m_field);
            m_field->setPlainText(text);
        }
    }

private:
    // Goes over all three buttons, so the one chosen before returns to neutral in the same pass
    // that marks the new one.
    void markButtons() {
        const AppTheme& theme = AppTheme::of(this);
        for (const auto& [button, state] : std::as_const(m_stateButtons)) {
            // The chosen state stands out in its colour; the others stay neutral.
            const bool chosen = state == m_state;
            button->setTone(chosen ? stateColor(state) : theme.onSurface);
            button->setChosen(chosen);
        }
    }

    // Empties the lower part and builds the one that fits the stored state. The text passed in is
    // used for the pathological state alone; the other two show fixed wording.
    void rebuildBelow(const QString& fieldText) {
        kit::clearLayout(m_belowColumn);
        // The old field belonged to the column just cleared. A null pointer here also tells
        // showTypedText that the current state has no field.
        m_field = nullptr;
        const AppTheme& theme = AppTheme::of(this);
        switch (m_state) {
        case FindingState::unassessed: {
            TextLabel* text =
                makeTextLabel(i18n::t(QStringLiteral("assistantUi.unassessed"), m_lang),
                              TextStyle{13, QFont::Normal,
                                        theme.readableOn(AppTheme::accent(Accent::unassessedStrong),
                                                         theme.cardColor),
                                        true});
            text->setObjectName(QStringLiteral("checklistStateText"));
            m_belowColumn->addWidget(text);
            break;
        }
        case FindingState::normal: {
            TextLabel* text = makeTextLabel(
                checklist_view::itemDefaultText(m_checklist, m_item, m_lang),
                TextStyle{13, QFont::Normal,
                          theme.readableOn(theme.isDark ? AppTheme::accent(Accent::success)
                                                        : AppTheme::accent(Accent::successStrong),
                                           theme.cardColor),
                          true});
            text->setObjectName(QStringLiteral("checklistStateText"));
            m_belowColumn->addWidget(text);
            break;
        }
        case FindingState::pathological: {
            const QColor red =
                theme.readableOn(theme.isDark ? AppTheme::accent(Accent::danger)
                                              : AppTheme::accent(Accent::dangerStrong),
                                 theme.cardColor);
            TextLabel* label =
                makeTextLabel(i18n::t(QStringLiteral("assistantUi.pathDetailLabel"), m_lang),
                              TextStyle{12, QFont::DemiBold, red});
            label->setObjectName(QStringLiteral("checklistFieldLabel"));
            m_belowColumn->addWidget(label);
            m_field = new QPlainTextEdit;
            m_field->setObjectName(m_item.id() + QStringLiteral("_patho"));
            m_field->setAccessibleName(label->text());
            // Tab moves on to the next control instead of putting a tab character into the
            // wording.
            m_field->setTabChangesFocus(true);
            // Filled before textChanged is connected further down, so showing stored text is not
            // reported as typing.
            m_field->setPlainText(fieldText);
            const QFont font = AppTheme::fontWithPixelSize(m_field->font(), 14);
            m_field->setFont(font);
            // The height is fixed at two text lines plus 18 pixels: a line spacing of 17 gives 2 *
            // 17 + 18 = 52. Longer wording scrolls inside the field, so typing does not change the
            // height of the row.
            const int lineHeight = QFontMetrics(font).lineSpacing();
            m_field->setFixedHeight(2 * lineHeight + 18);
            // The tint is laid over the card colour first because fill.name() writes no alpha
            // channel; a translucent colour would reach the style sheet at full strength. The
            // border keeps its transparency by using the HexArgb form.
            const QColor fill = AppTheme::over(
                AppTheme::withOpacity(AppTheme::accent(Accent::danger), theme.isDark ? 0.12 : 0.05),
                theme.cardColor);
            m_field->setStyleSheet(
                QStringLiteral("QPlainTextEdit { color: %1; background: %2; border: 1px solid %3;"
                               " border-radius: 8px; padding: 2px 4px; }"
                               "QPlainTextEdit:focus { border: 2px solid %1; }")
                    .arg(red.name(), fill.name(),
                         AppTheme::withOpacity(AppTheme::accent(Accent::danger), 0.4)
                             .name(QColor::HexArgb)));
            connect(m_field, &QPlainTextEdit::textChanged, this, [this] {
                // The handler may still be unset, as the card can be constructed with a null one.
                if (m_onText) {
                    m_onText(m_field->toPlainText());
                }
            });
            m_belowColumn->addWidget(m_field);
            break;
        }
        }
    }

    // References and not copies: the checklist these point into has to stay in place for as long
    // as the card exists.
    const AssistantChecklist& m_checklist;
    const ChecklistItem& m_item;
    QString m_lang;
    StateHandler m_onState;
    TextHandler m_onText;
    FindingState m_state = FindingState::unassessed;
    // Tells the first showState call apart from a repeat, which the state's default value cannot
    // do.
    bool m_shown = false;
    QList<std::pair<ActionButton*, FindingState>> m_stateButtons;
    QWidget* m_below = nullptr;
    QVBoxLayout* m_belowColumn = nullptr;
    QPlainTextEdit* m_field = nullptr;
};

// Picks the checklist for the id from the catalog if one is already there, and otherwise waits for
// the cached content. The page is drawn at once in both cases.
AssistantChecklistScreen::AssistantChecklistScreen(StateContainer& container, Router& router,
                                                   QString id, QWidget* parent)
    : ScreenScaffold(container, router, parent) {
    setObjectName(QStringLiteral("assistantChecklistScreen"));
    // The catalog is read once: a newer one published while the screen is open changes nothing.
    const std::optional<ContentCatalogPtr> catalog = container.get(contentCatalogProvider).value();
    // Two things can be missing: the provider may have no value yet, or the value may be a null
    // pointer.
    if (catalog && *catalog) {
        if (const AssistantChecklist* found =
                checklist_view::pickChecklist((*catalog)->checklists(), id)) {
            m_session.emplace(*found);
        }
    }
    if (!m_session) {
        // A start still reads the cache: the checklist is taken from the catalog it publishes.
        cached_content::whenRead(
            container.get(contentCatalogProvider), this,
            [this, id](const ContentCatalogPtr& published) {
                if (published) {
                    if (const AssistantChecklist* found =
                            checklist_view::pickChecklist(published->checklists(), id)) {
                        m_session.emplace(*found);
                    }
                }
                // Replaces the waiting page once the session exists; fill looks at the session
                // again and takes the other branch.
                refill();
            });
    }
    refill();
}

// Clears the session and redraws the whole page, because any number of cards may change at once,
// including their fields.
void AssistantChecklistScreen::reset() {
    if (!m_session) {
        return;
    }
    m_session->reset();
    refill();
}

void AssistantChecklistScreen::setItemState(const QString& itemId, FindingState state) {
    // The session is changed first, since the field text and the counts below are read back from
    // it. When it returns false the cards and the summary are left as they are.
    if (!m_session || !m_session->setState(itemId, state)) {
        return;
    }
    // The built cards of the finding (items that share an id share it); the others show the
    // state when they are built.
    const AssistantChecklist& checklist = m_session->checklist();
    forEachBuiltCard([&](int row, ChecklistItemCard* card) {
        if (card->itemId() == itemId) {
            const ChecklistItem& item = checklist.items().at(checklist.rows().at(row).item);
            card->showState(state, m_session->pathologicalFieldText(item, lang()));
            // The part under the buttons may now have another height, for example a label and a
            // two-line field in place of one line, so the row list is told about the row.
            m_rows->rowChanged(row);
        }
    });
    updateSummary();
}

// Stores the wording in the session, from where the copied text and cards built later take it. The
// card being typed in is skipped, so its cursor and undo history are not disturbed.
void AssistantChecklistScreen::typed(const ChecklistItemCard* from, const QString& itemId,
                                     const QString& text) {
    if (!m_session) {
        return;
    }
    m_session->setTypedText(itemId, text);
    // Cards of the same finding share the wording.
    forEachBuiltCard([&](int, ChecklistItemCard* card) {
        if (card != from && card->itemId() == itemId) {
            card->showTypedText(text);
        }
    });
}

// Hands the row index and the card to the visitor for rows that currently have a widget. The
// session is used without a test because the row list is created in fill only once a session
// exists.
template <class Visit> void AssistantChecklistScreen::forEachBuiltCard(Visit visit) {
    if (!m_rows) {
        return;
    }
    const ChecklistRows& rows = m_session->checklist().rows();
    for (const int row : m_rows->builtRows()) {
        // Section headers are plain widgets made by buildRow, so they must be left out before the
        // cast, which does no check at run time.
        if (!rows.at(row).header) {
            visit(row, static_cast<ChecklistItemCard*>(m_rows->rowWidget(row)));
        }
    }
}

// The text comes from the session and not from the cards, so findings that were never scrolled
// into view are part of it.
void AssistantChecklistScreen::copyFindings() {
    if (!m_session) {
        return;
    }
    const QString language = lang();
    if (const ClipboardPtr clipboard = container().get(clipboardProvider).value()) {
        clipboard->setText(m_session->findingsText(language));
    }
    FloatingNotice::show(this, m_session->copyNotice(language));
}

// Makes the widgets that updateSummary later writes to, so fill has to call it again for each new
// app bar. It needs a session. The outer widget takes the full width, and the inner one, capped at
// the column width, is centred in it.
QWidget* AssistantChecklistScreen::buildSummaryBar() {
    const QString language = lang();
    const checklist_view::Counts counts = m_session->counts();
    auto* outer = new QWidget;
    auto* centring = new QHBoxLayout(outer);
    centring->setContentsMargins(0, 0, 0, 0);
    auto* bar = new QWidget;
    bar->setObjectName(QStringLiteral("checklistSummary"));
    bar->setMaximumWidth(columnWidth);
    centring->addWidget(bar);
    auto* column = new QVBoxLayout(bar);
    column->setContentsMargins(16, 6, 16, 8);
    column->setSpacing(6);
    m_normalChip =
        new SummaryChip(QStringLiteral("check_circle"), AppTheme::accent(Accent::success),
                        i18n::t(QStringLiteral("assistantUi.normal"), language), counts.normal);
    m_normalChip->setObjectName(QStringLiteral("summaryNormal"));
    m_pathologicalChip = new SummaryChip(
        QStringLiteral("cancel"), AppTheme::accent(Accent::danger),
        i18n::t(QStringLiteral("assistantUi.pathological"), language), counts.pathological);
    m_pathologicalChip->setObjectName(QStringLiteral("summaryPathological"));
    m_unassessedChip = new SummaryChip(QStringLiteral("help"), AppTheme::accent(Accent::unassessed),
                                       i18n::t(QStringLiteral("assistantUi.unassessed"), language),
                                       counts.unassessed);
    m_unassessedChip->setObjectName(QStringLiteral("summaryUnassessed"));
    m_progressText = makeTextLabel(QString(), TextStyle{12, QFont::Bold}, TextLabel::Tone::muted,
                                   TextLabel::Wrap::elide);
    m_progressText->setObjectName(QStringLiteral("summaryProgressText"));
    m_progressText->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // The text is elided when space is short, so a minimum width keeps it from shrinking away
    // beside the chips.
    m_progressText->setMinimumWidth(48);
    // Narrow windows put the counts on two rows, so that no label is cut.
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(14);
    grid->setVerticalSpacing(4);
    // Two by two when narrow, one row when wide. Columns 0 and 1 stretch in both cases. Column 2
    // stretches in the wide form alone, where the three chips share the space and the progress
    // text takes what it needs.
    if (m_narrowSummary) {
        grid->addWidget(m_normalChip, 0, 0);
        grid->addWidget(m_pathologicalChip, 0, 1);
        grid->addWidget(m_unassessedChip, 1, 0);
        grid->addWidget(m_progressText, 1, 1);
    } else {
        grid->addWidget(m_normalChip, 0, 0);
        grid->addWidget(m_pathologicalChip, 0, 1);
        grid->addWidget(m_unassessedChip, 0, 2);
        grid->addWidget(m_progressText, 0, 3);
        grid->setColumnStretch(2, 1);
    }
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1);
    column->addLayout(grid);
    m_progressBar = new ProgressLine(AppTheme::accent(Accent::success), 5);
    m_progressBar->setObjectName(QStringLiteral("summaryProgress"));
    m_progressBar->setTrack(ProgressLine::Track::neutral);
    m_progressBar->setRounded(true);
    column->addWidget(m_progressBar);
    // Called last because it writes to the chips, the progress text and the bar, which must all
    // exist by now.
    updateSummary();
    return outer;
}

// Brings the summary in line with the session without rebuilding it, so marking a finding does not
// redraw the page. The progress bar is the last of these widgets to be made, so testing it also
// covers the chips and the text on the first build.
void AssistantChecklistScreen::updateSummary() {
    if (!m_session || !m_progressBar) {
        return;
    }
    const checklist_view::Counts counts = m_session->counts();
    m_normalChip->setCount(counts.normal);
    m_pathologicalChip->setCount(counts.pathological);
    m_unassessedChip->setCount(counts.unassessed);
    m_progressText->setText(m_session->progressText());
    m_progressBar->setValue(counts.progress);
    // A single pathological finding is enough to turn the bar to the warning colour, whatever the
    // progress; with none it keeps the success colour.
    m_progressBar->setColor(counts.pathological > 0 ? AppTheme::accent(Accent::warning)
                                                    : AppTheme::accent(Accent::success));
}

void AssistantChecklistScreen::fill() {
    // Set before buildSummaryBar reads it. It also records which layout is on screen, which
    // resizeEvent compares with the new width.
    m_narrowSummary = width() < narrowSummaryWidth;
    if (!m_session) {
        setAppBar(nullptr);
        auto* waiting = new QWidget;
        waiting->setObjectName(QStringLiteral("checklistWaiting"));
        auto* center = new QVBoxLayout(waiting);
        center->addWidget(new CircularProgress(36), 0, Qt::AlignCenter);
        setBody(waiting);
        return;
    }
    const QString language = lang();
    const AppTheme& theme = this->theme();
    const AssistantChecklist& checklist = m_session->checklist();
    // fromRgba keeps the alpha part of the stored value, which the plain QColor constructor for
    // such a value would drop.
    const QColor accent = QColor::fromRgba(checklist.iconColor());

    auto* resetButton =
        new AccentIconButton(QStringLiteral("refresh"), theme.primary,
                             i18n::t(QStringLiteral("assistantUi.resetAll"), language), true);
    resetButton->setObjectName(QStringLiteral("checklistReset"));
    connect(resetButton, &QAbstractButton::clicked, this, [this] { reset(); });
    auto* assistantsButton = new AccentIconButton(
        QStringLiteral("medical_services"), AppTheme::accent(Accent::assistant),
        i18n::t(QStringLiteral("assistantUi.backToAssistants"), language), true);
    assistantsButton->setObjectName(QStringLiteral("checklistBackToAssistants"));
    connect(assistantsButton, &QAbstractButton::clicked, this,
            [this] { router().go(routes::assistants()); });
    CorAppBarOptions options;
    options.actions = {resetButton, assistantsButton};
    options.elevation = 0;
    options.scrolledUnderElevation = 0;
    options.backgroundColor = theme.surface;
    // The summary hangs in the app bar and not in the page column, so it is apart from the
    // findings in the body.
    options.bottom = buildSummaryBar();
    setAppBar(makeAppBar(checklist_view::checklistTitle(checklist, language), options));

    // The larger bottom margin keeps the end of the page clear of the floating copy button, as
    // long as the button's height plus its 16 pixel margin stays within 88.
    QVBoxLayout* column = pageColumn(columnWidth, QMargins(16, 16, 16, 88));
    column->setSpacing(12);
    if (checklist.imageUrl()) {
        column->addWidget(new HeaderImagePanel(container().get(headerImageLoaderProvider).value(),
                                               *checklist.imageUrl()));
    }

    // The tint is flattened to an opaque colour so that the text colour below is chosen against
    // the background the user really sees.
    const QColor subtitleFill = AppTheme::over(AppTheme::withOpacity(accent, 0.10), theme.surface);
    auto* subtitleBox = new Card(CardLook::flat(subtitleFill, 12));
    subtitleBox->setObjectName(QStringLiteral("checklistSubtitle"));
    subtitleBox->column()->setContentsMargins(14, 12, 14, 12);
    subtitleBox->column()->addWidget(
        makeTextLabel(checklist_view::checklistSubtitle(checklist, language),
                      TextStyle{14, QFont::DemiBold, theme.readableOn(accent, subtitleFill)}));
    column->addWidget(subtitleBox);

    // The findings, built as they come into view: a checklist of thousands opens at the cost of
    // a short one, as nothing here visits every finding.
    if (!m_rows) {
        m_rows = new LazyRows;
        m_rows->setObjectName(QStringLiteral("checklistFindings"));
        m_rows->setSpacing(12);
        setRows();
    } else {
        m_rows->rebuildRows();
    }
    column->addWidget(m_rows);
    // Comes after addWidget, because showing a widget that has no parent yet would open it as a
    // window. An empty checklist hides the list, and the layout then leaves out its gap as well.
    m_rows->setVisible(!checklist.items().isEmpty());

    // This test is the precondition of buildReferenceBox, which reads the address without checking
    // it.
    if (checklist.referenceUrl()) {
        column->addSpacing(4);
        column->addWidget(buildReferenceBox(checklist, language));
    }
    column->addSpacing(16);
    column->addWidget(makeFooter());
    column->addStretch(1);

    // The copy button floats over the page and is made once: it keeps the focus through a change
    // of the language or the theme.
    const QString copyText = i18n::t(QStringLiteral("assistantUi.copyEpicrisis"), language);
    // Its parent is the screen and not the column, so no layout places it: placeCopyButton has to
    // do that after each change of text or size.
    if (!m_copyButton) {
        m_copyButton = new ActionButton(ActionButton::Look::filled, QStringLiteral("content_paste"),
                                        copyText, false, this);
        m_copyButton->setObjectName(QStringLiteral("checklistCopy"));
        connect(m_copyButton, &QAbstractButton::clicked, this, [this] { copyFindings(); });
    }
    kit::setButtonText(m_copyButton, copyText);
    m_copyButton->setAccessibleName(copyText);
    m_copyButton->setTone(accent);
    m_copyButton->updateGeometry();
    m_copyButton->show();
    // Last, because the position depends on the width of the new text.
    placeCopyButton();
}

// Gives the row list its count, a builder and a height estimate. The font metrics are worked out
// once and kept in the lambda, so an estimate costs some arithmetic and no font lookups.
void AssistantChecklistScreen::setRows() {
    // The rows (each section's header, then its cards) come with the checklist, worked out when
    // the content was read.
    m_rows->setRows(
        m_session->checklist().rows().size(), [this](int row) { return buildRow(row); },
        [this, metrics = RowMetrics::of(font())](int row, int width) {
            return estimateRow(metrics, row, width);
        });
}

// Builds the widget of one row: a header for a section or the card of a finding. The row's item
// index is valid for both kinds; a header uses it to find the item whose section label it shows.
QWidget* AssistantChecklistScreen::buildRow(int row) {
    const QString language = lang();
    const AssistantChecklist& checklist = m_session->checklist();
    const ChecklistRows::Row at = checklist.rows().at(row);
    if (at.header) {
        const AppTheme& theme = this->theme();
        auto* header = new QWidget;
        header->setObjectName(QStringLiteral("checklistSection"));
        auto* line = new QHBoxLayout(header);
        line->setContentsMargins(0, 8, 0, 0);
        line->setSpacing(10);
        line->addWidget(new Divider, 1);
        TextLabel* label = makeTextLabel(
            checklist_view::itemSectionLabel(checklist, checklist.items().at(at.item), language),
            TextStyle{13, QFont::Bold, theme.primary}, TextLabel::Tone::primary,
            TextLabel::Wrap::elide);
        label->setObjectName(QStringLiteral("checklistSectionLabel"));
        label->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
        // The label can be elided, so it needs a minimum to hold its place between the two
        // dividers. A text 180 pixels wide gets 184; one of 500 stops at 400 and may be cut.
        label->setMinimumWidth(std::min(
            400,
            QFontMetrics(TextStyle{13, QFont::Bold}.font(font())).horizontalAdvance(label->text()) +
                4));
        line->addWidget(label, 0);
        line->addWidget(new Divider, 1);
        return header;
    }
    const ChecklistItem& item = checklist.items().at(at.item);
    const QString itemId = item.id();
    // Built without a text handler, since that handler needs the card's pointer. The id is
    // captured by value, so the handlers do not depend on the local reference to the item.
    auto* card = new ChecklistItemCard(
        checklist, item, language,
        [this, itemId](FindingState state) { setItemState(itemId, state); }, nullptr);
    card->setTextHandler([this, card, itemId](const QString& text) { typed(card, itemId, text); });
    // The mark and the wording come from the session, so a card built late, or built again, shows
    // what was set before.
    card->showState(m_session->state(itemId), m_session->pathologicalFieldText(item, language));
    return card;
}

// Line heights are rounded up to whole pixels. Average character widths stay fractional, because
// they are multiplied by text lengths and rounding would add up.
AssistantChecklistScreen::RowMetrics AssistantChecklistScreen::RowMetrics::of(const QFont& base) {
    const auto lineOf = [&base](const TextStyle& style) {
        const QFontMetricsF metrics(style.font(base));
        return std::pair{int(std::ceil(metrics.lineSpacing())), metrics.averageCharWidth()};
    };
    RowMetrics m;
    std::tie(m.titleLine, m.titleChar) = lineOf(TextStyle{15, QFont::Bold});
    std::tie(m.hintLine, m.hintChar) = lineOf(TextStyle{12});
    m.stateLine = lineOf(TextStyle{13, QFont::Normal, {}, true}).first;
    m.headerLine = lineOf(TextStyle{13, QFont::Bold}).first;
    // A throwaway button, dense like the ones on the cards, is asked for its height, so the
    // estimate follows the button's own sizing.
    ActionButton button(ActionButton::Look::tonal, {}, QStringLiteral("?"));
    button.setDense(true);
    m.buttons = button.sizeHint().height();
    return m;
}

// With a width of 400, a 60-character title at 8 pixels needs 480 of the 368 available, so 2
// lines; at 18 each the height is 14 + 14 + 36 = 64. A one-line hint of 15 adds 8 + 15, making 87.
// With buttons of 32 and a state line of 16, the rest is 8 + 2 + 32 + 8 + 16 = 66, so the result
// is 153.
int AssistantChecklistScreen::estimateRow(const RowMetrics& m, int row, int width) const {
    // From the lengths of the record's own texts and the fonts, without building anything: the
    // card's margins and gaps, its title's lines, its hints, the buttons and the line under them
    // as an unassessed finding shows it (a marked one is measured when it is built).
    const AssistantChecklist& checklist = m_session->checklist();
    const ChecklistRows::Row at = checklist.rows().at(row);
    if (at.header) {
        // The header's top margin and its one line of text.
        return 8 + m.headerLine;
    }
    const ChecklistItem& item = checklist.items().at(at.item);
    // The floor of 40 keeps the divisor positive in very narrow widths: the hints below still have
    // 40 - 19 = 21 pixels to divide by.
    const double inner = std::max(40, width - 18 - 14);
    const auto lines = [](qsizetype chars, double charWidth, double lineWidth) {
        return std::max(1, int(std::ceil(double(chars) * charWidth / lineWidth)));
    };
    int height = 14 + 14 + lines(item.title().size(), m.titleChar, inner) * m.titleLine;
    if (item.hints()) {
        for (const QString& hint : *item.hints()) {
            // The 19 pixels are the hint's 13 pixel icon and the 6 pixel gap after it; the 8 is
            // the card's spacing. These numbers have to follow the card's constructor.
            height += 8 + lines(hint.size(), m.hintChar, inner - 19) * m.hintLine;
        }
    }
    return height + 8 + 2 + m.buttons + 8 + m.stateLine;
}

// The checklist must have a reference address. The whole box is one clickable card, so it gets an
// accessible name of its own.
QWidget* AssistantChecklistScreen::buildReferenceBox(const AssistantChecklist& checklist,
                                                     const QString& language) {
    const AppTheme& theme = this->theme();
    const QColor blue = AppTheme::accent(Accent::info);
    const QColor fill = AppTheme::over(AppTheme::withOpacity(blue, 0.08), theme.surface);
    auto* box = new ClickableCard(CardLook::flat(fill, 12, AppTheme::withOpacity(blue, 0.35), 1));
    box->setObjectName(QStringLiteral("checklistReference"));
    box->setAccessibleName(i18n::t(QStringLiteral("assistantUi.medicalReference"), language));
    box->setCursor(Qt::PointingHandCursor);
    auto* inner = new QWidget;
    auto* row = new QHBoxLayout(inner);
    row->setContentsMargins(14, 12, 14, 12);
    row->setSpacing(12);
    const QColor text =
        theme.readableOn(theme.isDark ? blue : AppTheme::accent(Accent::infoStrong), fill);
    row->addWidget(material_icon::makeLabel(QStringLiteral("school"), 22, text), 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    TextLabel* label =
        makeTextLabel(i18n::t(QStringLiteral("assistantUi.medicalReference"), language),
                      TextStyle{12, QFont::Bold, text});
    texts->addWidget(label);
    TextStyle referenceStyle = TextStyle{13, QFont::Normal, text};
    referenceStyle.underline = true;
    TextLabel* reference = makeTextLabel(checklist.reference(), referenceStyle);
    reference->setObjectName(QStringLiteral("checklistReferenceText"));
    texts->addWidget(reference);
    row->addLayout(texts, 1);
    row->addWidget(material_icon::makeLabel(QStringLiteral("open_in_new"), 18, text), 0,
                   Qt::AlignTop);
    box->column()->setContentsMargins(0, 0, 0, 0);
    box->column()->addWidget(inner);
    // Copied, so the click handler does not hold on to the checklist passed in.
    const QString address = *checklist.referenceUrl();
    connect(box, &QAbstractButton::clicked, this, [this, address] {
        // Strict mode makes a malformed address invalid instead of repairing it; the click then
        // does nothing.
        const QUrl url(address, QUrl::StrictMode);
        if (!url.isValid()) {
            return;
        }
        UriHelper::launchWithFallback(this, container(), url, lang(),
                                      UriHelper::LaunchMode::externalApplication);
    });
    return box;
}

// Anchors the button to the lower right corner, above a bottom bar if there is one. In a screen of
// 400 by 700 with a button of 180 by 40 and no bar, it goes to x = 204 and y = 644; a bar of 56
// moves y to 588.
void AssistantChecklistScreen::placeCopyButton() {
    if (!m_copyButton) {
        return;
    }
    const QSize hint = m_copyButton->sizeHint();
    const int bottomInset = bottom() ? bottom()->height() : 0;
    m_copyButton->setGeometry(width() - hint.width() - copyButtonMargin,
                              height() - bottomInset - hint.height() - copyButtonMargin,
                              hint.width(), hint.height());
    // Widgets added by a later fill could lie over the button, so it is brought to the front
    // again.
    m_copyButton->raise();
}

void AssistantChecklistScreen::resizeEvent(QResizeEvent* event) {
    ScreenScaffold::resizeEvent(event);
    // Refills when the width crosses the limit and not on every resize. From 600 to 500 the
    // layouts differ and the page is rebuilt; from 500 to 480 they agree. Since fill stores the
    // new value, the test is false again afterwards. Before a session exists there is no summary
    // to rearrange.
    if (m_session && (width() < narrowSummaryWidth) != m_narrowSummary) {
        refill();
    }
    placeCopyButton();
}
