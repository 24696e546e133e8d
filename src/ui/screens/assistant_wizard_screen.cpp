/*
 * Walks the user through a diagnostic questionnaire one question at a time until it ends in a
 * normal or a pathological conclusion. The constructor picks the wizard from the catalog and opens
 * a session on it, or waits for the cached catalog to be read. From then on m_session holds the
 * state: answering, stepping back and restarting change it and then call refill(), and fill()
 * builds the page anew from it, so no widget is updated in place. fill() first makes sure that
 * there is a session with a current node, because the build functions dereference both without
 * checking. Clicks in the built widgets lead back to selectOption(), goBack() and restart().
 */
#include "ui/screens/assistant_wizard_screen.h"

#include "core/data/l10n/i18n.h"
#include "core/models/content_catalog.h"
#include "system/providers/content_catalog_provider.h"
#include "ui/kit/action_button.h"
#include "ui/kit/card.h"
#include "ui/kit/divider.h"
#include "ui/kit/icon_tile.h"
#include "ui/kit/material_icon.h"
#include "ui/kit/pill.h"
#include "ui/kit/progress_line.h"
#include "ui/kit/text_label.h"
#include "ui/platform/uri_helper.h"
#include "ui/router.h"
#include "ui/routing/routes.h"
#include "ui/screens/cached_content_wait.h"
#include "ui/theme/app_theme.h"
#include "ui/widgets/accent_icon_button.h"
#include "ui/widgets/circular_progress.h"
#include "ui/widgets/cor_app_bar.h"
#include "ui/widgets/site_footer.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>

using wizard_view::WizardSession;

namespace {

// Passed to pageColumn() by fill(), so the question and the conclusion share one width. The band
// under the app bar does not follow it; that one is limited by CorAppBar::contentMaxWidth.
constexpr int columnWidth = 600;

} // namespace

// Tries the catalog at hand first and waits for the cache only if that yields no session. Either
// way the page is filled once before the constructor returns, if need be with the progress
// indicator.
AssistantWizardScreen::AssistantWizardScreen(StateContainer& container, Router& router, QString id,
                                             QWidget* parent)
    : ScreenScaffold(container, router, parent) {
    setObjectName(QStringLiteral("assistantWizardScreen"));
    // The catalog is read once: a newer one published while the screen is open changes nothing.
    const std::optional<ContentCatalogPtr> catalog = container.get(contentCatalogProvider).value();
    // Two separate checks: the optional is empty while the provider has no value, and the pointer
    // inside it may still be null.
    if (catalog && *catalog) {
        if (const AssistantWizard* found = wizard_view::pickWizard((*catalog)->wizards(), id)) {
            m_session.emplace(*found);
        }
    }
    // Reached without a usable catalog, and also with one in which pickWizard() found nothing for
    // this id.
    if (!m_session) {
        // A start still reads the cache: the wizard is taken from the catalog it publishes.
        cached_content::whenRead(container.get(contentCatalogProvider), this,
                                 [this, id](const ContentCatalogPtr& published) {
                                     // A null catalog or one without a matching wizard leaves
                                     // m_session empty. The refill() below then shows the progress
                                     // indicator again.
                                     if (published) {
                                         if (const AssistantWizard* found = wizard_view::pickWizard(
                                                 published->wizards(), id)) {
                                             m_session.emplace(*found);
                                         }
                                     }
                                     refill();
                                 });
    }
    // The virtual fill() can be reached from here because this class's constructor is already
    // running; during the base constructor the call would not arrive at this override. It also has
    // to come after the session is set up, or a wizard found at once would first show as waiting.
    refill();
}

// The position is an index into the current node's options, as handed out by buildQuestion(). The
// session decides whether it is acceptable; when it returns false the page stays as it is and
// nothing is rebuilt.
void AssistantWizardScreen::selectOption(qsizetype position) {
    if (m_session && m_session->selectOption(position)) {
        refill();
    }
}

// Keeps the same session object and wizard and lets the session reset itself. Without a session it
// does nothing. The band link, the app bar action and the button under the conclusion all end up
// here.
void AssistantWizardScreen::restart() {
    if (m_session) {
        m_session->restart();
        refill();
    }
}

// Back has two meanings, tried in the same order as in goBack(): a step inside the wizard first,
// then whatever the scaffold offers. The two methods must agree, or the app bar would show a back
// button that does nothing or hide one that works.
bool AssistantWizardScreen::hasBackAction() const {
    return (m_session && m_session->canGoBack()) || ScreenScaffold::hasBackAction();
}

// Undoes one step of the wizard per call. Once the session has no step left, the call goes to the
// scaffold's own back action, so a user three answers deep goes back through the wizard before
// leaving the screen.
void AssistantWizardScreen::goBack() {
    if (m_session && m_session->canGoBack()) {
        m_session->goBack();
        refill();
        // Without this return a single press would both step back in the wizard and trigger the
        // scaffold's back action.
        return;
    }
    ScreenScaffold::goBack();
}

// Needs a session. The equal stretches above and below keep the two lines vertically centred, and
// both labels elide, so a long title is shortened instead of making the bar taller.
QWidget* AssistantWizardScreen::buildTitle() {
    const QString language = lang();
    const AssistantWizard& wizard = m_session->wizard();
    auto* title = new QWidget;
    auto* column = new QVBoxLayout(title);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addStretch(1);
    TextLabel* main =
        makeTextLabel(wizard_view::wizardTitle(wizard, language), TextStyle{15, QFont::Bold},
                      TextLabel::Tone::title, TextLabel::Wrap::elide);
    main->setObjectName(QStringLiteral("wizardTitle"));
    column->addWidget(main);
    TextLabel* sub = makeTextLabel(wizard_view::wizardSubtitle(wizard, language), TextStyle{11},
                                   TextLabel::Tone::muted, TextLabel::Wrap::elide);
    sub->setObjectName(QStringLiteral("wizardSubtitle"));
    column->addWidget(sub);
    column->addStretch(1);
    return title;
}

// Needs a session. The outer widget fills the width of the bar, while the inner one stops at the
// app bar's content width. A layout centres a widget that is narrower than its cell when no
// alignment is given, so the band stays in the middle of a wide window.
QWidget* AssistantWizardScreen::buildBand() {
    const QString language = lang();
    // fromRgba() keeps the alpha byte of the stored 0xAARRGGBB value, whereas the plain QColor
    // constructor would ignore it. The value must therefore carry its alpha: 0xFF112233 is opaque,
    // but 0x00112233 would be invisible.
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
    auto* progress = new ProgressLine(accent, 2);
    progress->setObjectName(QStringLiteral("wizardProgress"));
    progress->setValue(m_session->progress());
    column->addWidget(progress);
    auto* row = new QHBoxLayout;
    row->setContentsMargins(16, 4, 16, 4);
    row->setSpacing(10);
    auto* chip = new kit::Pill(m_session->stepChipText(language), accent);
    chip->setObjectName(QStringLiteral("wizardStep"));
    row->addWidget(chip, 0, Qt::AlignVCenter);
    TextLabel* counter = makeTextLabel(m_session->counterText(language), TextStyle{12},
                                       TextLabel::Tone::muted, TextLabel::Wrap::elide);
    counter->setObjectName(QStringLiteral("wizardCounter"));
    row->addWidget(counter, 1, Qt::AlignVCenter);
    // The session decides on this link and on the app bar's restart action through two different
    // queries, so changing the condition for one does not affect the other.
    if (m_session->showsRestartLink()) {
        auto* link = new ActionButton(ActionButton::Look::text, {},
                                      i18n::t(QStringLiteral("assistantUi.restart"), language));
        link->setObjectName(QStringLiteral("wizardRestartLink"));
        link->setDense(true);
        // The link keeps its own size, and the counter, which has the stretch, takes the rest of
        // the row and elides when that is too little.
        link->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        connect(link, &QAbstractButton::clicked, this, [this] { restart(); });
        row->addWidget(link, 0, Qt::AlignVCenter);
    }
    column->addLayout(row);
    return outer;
}

// Expects a session with a current node and no conclusion yet; fill() checks this before calling.
// It appends to the given column in reading order: the question card with its optional info box,
// the caption, then one clickable card per option.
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
                      TextStyle{12, QFont::Bold, theme.readableOn(accent, theme.cardColor)},
                      TextLabel::Wrap::elide),
        1);
    card->column()->addLayout(badgeRow);
    TextLabel* question = makeTextLabel(wizard_view::nodeQuestion(wizard, node, language),
                                        TextStyle{17, QFont::Bold}, TextLabel::Tone::title);
    question->setObjectName(QStringLiteral("wizardQuestion"));
    card->column()->addWidget(question);
    // The info box exists only for nodes that have an info text, so a node without one gets no
    // empty box.
    if (const std::optional<QString> info = wizard_view::nodeInfo(wizard, node, language)) {
        auto* box = new Card(&CardLook::faint);
        box->setObjectName(QStringLiteral("wizardInfo"));
        box->column()->setContentsMargins(12, 10, 12, 10);
        auto* infoRow = new QHBoxLayout;
        infoRow->setSpacing(8);
        infoRow->addWidget(material_icon::makeLabel(QStringLiteral("info_outline"), 16,
                                                    theme.readableOn(accent, theme.cardColor)),
                           0, Qt::AlignTop);
        TextLabel* infoText = makeTextLabel(*info, TextStyle{13}, TextLabel::Tone::text);
        infoText->setObjectName(QStringLiteral("wizardInfoText"));
        infoRow->addWidget(infoText, 1);
        box->column()->addLayout(infoRow);
        card->column()->addWidget(box);
    }
    column->addWidget(card);

    column->addSpacing(6);
    TextLabel* caption =
        makeTextLabel(i18n::t(QStringLiteral("assistantUi.selectOption"), language).toUpper(),
                      TextStyle{11, QFont::Bold}, TextLabel::Tone::muted);
    caption->setObjectName(QStringLiteral("wizardSelectCaption"));
    column->addWidget(caption);

    // The index ties a card to its option: it goes into the object name, the label lookup and the
    // click. The cards must therefore follow the order of node.options(), without sorting or
    // filtering here.
    for (qsizetype i = 0; i < node.options().size(); ++i) {
        const DiagnosticOption& option = node.options().at(i);
        // An option without a next node ends the questionnaire. It gets a flag and the extra
        // "assessed" line, while one that leads on gets a chevron.
        const bool terminal = !option.nextNodeId().has_value();
        // The stripe follows the option's own pathological mark and not whether it is terminal, so
        // an option that leads to another question is coloured as well.
        const QColor stripe =
            AppTheme::withOpacity(option.isPathological() ? AppTheme::accent(Accent::danger)
                                                          : AppTheme::accent(Accent::success),
                                  0.55);
        // The look is made from the current theme at this point, because the bar's colour differs
        // from option to option.
        auto* row = new ClickableCard(CardLook::surface(theme).withLeftBar(stripe, 4));
        row->setObjectName(QStringLiteral("wizardOption_") + QString::number(i));
        const QString label = wizard_view::optionLabel(wizard, node, i, language);
        // The visible text sits in child labels and not in the button itself, so the name has to
        // be set for screen readers.
        row->setAccessibleName(label);
        row->setCursor(Qt::PointingHandCursor);
        auto* inner = new QWidget;
        auto* line = new QHBoxLayout(inner);
        line->setContentsMargins(18, 12, 12, 12);
        line->setSpacing(10);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(2);
        TextLabel* labelText =
            makeTextLabel(label, TextStyle{14, QFont::DemiBold}, TextLabel::Tone::title);
        labelText->setObjectName(QStringLiteral("wizardOptionLabel"));
        texts->addWidget(labelText);
        if (terminal) {
            TextLabel* assessed =
                makeTextLabel(i18n::t(QStringLiteral("assistantUi.assessed"), language),
                              TextStyle{11}, TextLabel::Tone::muted);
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
        // The padding comes from the inner widget's margins; margins on the card's column would
        // add to it.
        row->column()->setContentsMargins(0, 0, 0, 0);
        row->column()->addWidget(inner);
        // The index is captured by value because the click comes long after the loop variable is
        // gone.
        connect(row, &QAbstractButton::clicked, this, [this, i] { selectOption(i); });
        column->addWidget(row);
    }
}

// Expects a session whose conclusion is set; fill() calls it only then. It appends the verdict
// card, the questions that led there if there are any, and the back and restart buttons.
void AssistantWizardScreen::buildConclusion(QVBoxLayout* column) {
    const QString language = lang();
    const AppTheme& theme = this->theme();
    const AssistantWizard& wizard = m_session->wizard();
    const QColor accent = QColor::fromRgba(wizard.iconColor());
    const bool pathological = m_session->conclusion()->isPathological();
    const QColor verdict =
        pathological ? AppTheme::accent(Accent::danger) : AppTheme::accent(Accent::success);
    // The card's background is a 10% tint of the verdict colour over the surface. It is kept in a
    // variable because the verdict text below is matched against this tint, not against the plain
    // surface.
    const QColor fill = AppTheme::over(AppTheme::withOpacity(verdict, 0.10), theme.surface);

    auto* card = new Card(CardLook::flat(fill, 14, AppTheme::withOpacity(verdict, 0.5), 1.5));
    card->setObjectName(QStringLiteral("wizardVerdict"));
    card->column()->setContentsMargins(18, 16, 18, 18);
    card->column()->setSpacing(10);
    auto* header = new QHBoxLayout;
    header->setSpacing(8);
    // A dark theme starts from the plain accent and a light one from its strong variant.
    // readableOn() then gets that colour together with the tinted fill it will be drawn on.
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
                      TextStyle{17, QFont::Bold, verdictText}, TextLabel::Wrap::elide);
    verdictLabel->setObjectName(QStringLiteral("wizardVerdictLabel"));
    header->addWidget(verdictLabel, 1);
    card->column()->addLayout(header);
    TextLabel* text =
        makeTextLabel(m_session->conclusionText(language), TextStyle{15}, TextLabel::Tone::title);
    text->setObjectName(QStringLiteral("wizardConclusion"));
    card->column()->addWidget(text);
    column->addWidget(card);

    const QStringList path = m_session->pathTaken(language);
    // With an empty path the caption is left out together with the box, so no heading stands over
    // nothing.
    if (!path.isEmpty()) {
        column->addSpacing(8);
        TextLabel* caption =
            makeTextLabel(i18n::t(QStringLiteral("assistantUi.pathTaken"), language).toUpper(),
                          TextStyle{11, QFont::Bold}, TextLabel::Tone::muted);
        caption->setObjectName(QStringLiteral("wizardPathCaption"));
        column->addWidget(caption);
        auto* box = new Card(&CardLook::faint);
        box->setObjectName(QStringLiteral("wizardPath"));
        box->column()->setContentsMargins(14, 12, 14, 12);
        box->column()->setSpacing(0);
        const QColor number = theme.readableOn(accent, theme.surface);
        // Numbers start at 1 while the index starts at 0. For a path of three questions the
        // circles read 1, 2 and 3, with connectors after the first and the second.
        for (qsizetype i = 0; i < path.size(); ++i) {
            auto* entry = new QWidget;
            entry->setObjectName(QStringLiteral("wizardPathEntry"));
            auto* row = new QHBoxLayout(entry);
            row->setContentsMargins(0, 0, 0, 0);
            row->setSpacing(10);
            auto* marker = new QVBoxLayout;
            marker->setSpacing(0);
            auto* circle = new kit::StepNumber(QString::number(i + 1), number);
            marker->addWidget(circle, 0, Qt::AlignHCenter);
            // The last entry has nothing below it to connect to. Written as i + 1 < size, the test
            // also avoids subtracting from the size.
            if (i + 1 < path.size()) {
                auto* connector = new QFrame;
                connector->setFixedSize(2, 14);
                // HexArgb writes the colour as #AARRGGBB; the default format would drop the alpha
                // and draw the connector solid. For an opaque accent, an opacity of 0.4 gives 0.4
                // * 255 = 102, so the string starts with #66.
                connector->setStyleSheet(
                    QStringLiteral("background: %1;")
                        .arg(AppTheme::withOpacity(accent, 0.4).name(QColor::HexArgb)));
                marker->addWidget(connector, 0, Qt::AlignHCenter);
            }
            // Takes up the spare height when a question wraps over several lines, so that the
            // circle stays level with the first line.
            marker->addStretch(1);
            row->addLayout(marker);
            TextLabel* question = makeTextLabel(path.at(i), TextStyle{12}, TextLabel::Tone::muted);
            question->setObjectName(QStringLiteral("wizardPathQuestion"));
            row->addWidget(question, 1, Qt::AlignTop);
            box->column()->addWidget(entry);
        }
        column->addWidget(box);
    }

    column->addSpacing(8);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(12);
    auto* back = new ActionButton(ActionButton::Look::outlined, QStringLiteral("arrow_back"),
                                  i18n::t(QStringLiteral("assistantUi.goBack"), language));
    back->setObjectName(QStringLiteral("wizardGoBack"));
    // Goes through the screen's goBack(), so this button and the scaffold's back action behave
    // alike: the first press returns from the conclusion into the wizard if the session can step
    // back.
    connect(back, &QAbstractButton::clicked, this, [this] { goBack(); });
    auto* again = new ActionButton(ActionButton::Look::filled, QStringLiteral("restart_alt"),
                                   i18n::t(QStringLiteral("assistantUi.restart"), language));
    again->setObjectName(QStringLiteral("wizardRestart"));
    again->setTone(accent);
    connect(again, &QAbstractButton::clicked, this, [this] { restart(); });
    // Each takes a share of the row in proportion to its text, so that both stay whole while
    // the row has room for them.
    buttons->addWidget(back, back->sizeHint().width());
    // For example, size hints of 120 and 180 in a row 612 wide leave 600 after the spacing of 12,
    // shared out as 240 and 360. Equal stretches would give 300 each, and in a tight row the
    // longer text would be cut first.
    buttons->addWidget(again, again->sizeHint().width());
    column->addLayout(buttons);
}

// May be called only for a wizard with a reference URL, since the optional is dereferenced below;
// fill() tests it first. The whole bar is one clickable card, so a click on the text or on either
// icon counts.
QWidget* AssistantWizardScreen::buildReferenceBar() {
    const QString language = lang();
    const AppTheme& theme = this->theme();
    const AssistantWizard& wizard = m_session->wizard();
    auto* bar = new ClickableCard(CardLook::flat(theme.surface, 0));
    bar->setObjectName(QStringLiteral("wizardReference"));
    bar->setAccessibleName(i18n::t(QStringLiteral("assistantUi.medicalReference"), language));
    bar->setCursor(Qt::PointingHandCursor);
    bar->column()->setContentsMargins(0, 0, 0, 0);
    bar->column()->setSpacing(0);
    bar->column()->addWidget(new Divider);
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
                      TextStyle{11, QFont::Bold, blue}, TextLabel::Wrap::elide));
    TextStyle referenceStyle = TextStyle{12, QFont::Normal, blue};
    referenceStyle.underline = true;
    TextLabel* reference =
        makeTextLabel(wizard.reference(), referenceStyle, TextLabel::Wrap::elide);
    reference->setObjectName(QStringLiteral("wizardReferenceText"));
    texts->addWidget(reference);
    row->addLayout(texts, 1);
    row->addWidget(material_icon::makeLabel(QStringLiteral("open_in_new"), 16, blue));
    bar->column()->addWidget(inner);
    // The handler keeps its own copy of the address, so a later click does not depend on
    // references obtained while the bar was built.
    const QString address = *wizard.referenceUrl();
    connect(bar, &QAbstractButton::clicked, this, [this, address] {
        // Strict parsing rejects a malformed address, such as one with a stray percent sign, where
        // the tolerant default would try to repair it. An empty or rejected address makes the
        // click do nothing.
        const QUrl url(address, QUrl::StrictMode);
        if (url.isValid()) {
            UriHelper::launchWithFallback(this, container(), url, lang(),
                                          UriHelper::LaunchMode::externalApplication);
        }
    });
    return bar;
}

// Produces one of three pages: a progress indicator without a session, a message when the session
// has no current node, or the wizard with app bar, column and reference bar. Each path sets app
// bar, body and bottom afresh, because the previous page may have left different ones.
void AssistantWizardScreen::fill() {
    // This check has to come before any build function runs. It also precedes the test for a
    // conclusion, so the session must still report a current node once it has concluded, or the
    // message would replace the verdict.
    if (!m_session || !m_session->currentNode()) {
        setAppBar(nullptr);
        setBottom(nullptr);
        auto* page = new QWidget;
        page->setObjectName(QStringLiteral("wizardWaiting"));
        auto* center = new QVBoxLayout(page);
        if (!m_session) {
            center->addWidget(new CircularProgress(36), 0, Qt::AlignCenter);
        } else {
            // Unlike the other captions, this text is looked up without a language and reads the
            // same in all of them.
            TextLabel* missing =
                makeTextLabel(wizard_view::nodeNotFoundText, TextStyle{15}, TextLabel::Tone::text);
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
    // The restart action is optional, whereas the way back to the assistants is added on all
    // wizard pages. Appending in this order puts restart first in the list.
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
    // Goes straight to the list of assistants, whatever step the wizard is at, where the back
    // button would take one step at a time.
    connect(assistants, &QAbstractButton::clicked, this,
            [this] { router().go(routes::assistants()); });
    actions.append(assistants);
    CorAppBarOptions options;
    options.actions = actions;
    options.elevation = 0;
    options.scrolledUnderElevation = 0;
    options.backgroundColor = theme.surface;
    options.bottom = buildBand();
    CorAppBar* bar = makeAppBar(buildTitle(), options);
    // Worked out again on each fill, since answering or stepping back can change it. With nothing
    // to go back to behind the screen, the button appears once the session can step back and
    // disappears again at the start.
    bar->setBackVisible(hasBackAction());
    setAppBar(bar);

    QVBoxLayout* column = pageColumn(columnWidth, QMargins(16, 20, 16, 24));
    column->setSpacing(10);
    // The conclusion decides between the two pages. buildConclusion() dereferences it, so it must
    // not be called on the other branch.
    if (m_session->conclusion()) {
        buildConclusion(column);
    } else {
        buildQuestion(column);
    }
    column->addSpacing(24);
    column->addWidget(makeFooter());
    // Absorbs the spare height of a short page, so the cards keep their natural height at the top.
    column->addStretch(1);

    // This test is what allows buildReferenceBar() to dereference the URL. Passing null otherwise
    // leaves the page without a bottom bar, even if the wizard has a reference text but no
    // address.
    setBottom(m_session->wizard().referenceUrl() ? buildReferenceBar() : nullptr);
}
