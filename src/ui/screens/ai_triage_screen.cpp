/*
 * Builds the page where a user asks a question and gets cards that open matching flowcharts,
 * wizards and calculators. A question comes from the field, an example chip or a history tile;
 * submit() trims it, askConsent() holds it back until the privacy notice has been accepted, and
 * route() hands it to aiRouteProvider. The provider's change signal then leads to showAnswer(),
 * which redraws the answer area alone, while fill() lays out the whole page. The text is kept in
 * m_question beside the field, so it survives a new fill().
 */
#include "ui/screens/ai_triage_screen.h"

#include "core/data/l10n/i18n.h"
#include "core/text/smart_time.h"
#include "system/config/legal_urls.h"
#include "system/providers/ai_history_provider.h"
#include "system/providers/ai_route_provider.h"
#include "ui/kit/action_button.h"
#include "ui/kit/card.h"
#include "ui/kit/clear_layout.h"
#include "ui/kit/dialog_frame.h"
#include "ui/kit/empty_state.h"
#include "ui/kit/flow_layout.h"
#include "ui/kit/gradient_header.h"
#include "ui/kit/icon_tile.h"
#include "ui/kit/material_icon.h"
#include "ui/kit/painters.h"
#include "ui/kit/pill.h"
#include "ui/kit/plain_text.h"
#include "ui/kit/round_icon_button.h"
#include "ui/kit/skeleton_row.h"
#include "ui/kit/suggestion_chip.h"
#include "ui/kit/text_label.h"
#include "ui/kit/transparent_scroll_area.h"
#include "ui/platform/clock_provider.h"
#include "ui/platform/uri_helper.h"
#include "ui/router.h"
#include "ui/routing/routes.h"
#include "ui/theme/app_theme.h"
#include "ui/widgets/circular_progress.h"
#include "ui/widgets/site_footer.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QDialog>
#include <QEasingCurve>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <cmath>

namespace ai_triage {

// The calculator entry stands after the switch, so a value outside the enum gets it too. With no
// default label, a compiler can warn when a new AiMatchType is not handled. Only the calculator
// takes its colour from the theme passed in.
TypeMeta typeMeta(AiMatchType type, const QString& lang, const AppTheme& theme) {
    switch (type) {
    case AiMatchType::flowchart:
        return {QStringLiteral("account_tree_outlined"),
                i18n::t(QStringLiteral("ai.typeFlowchart"), lang),
                AppTheme::accent(Accent::triageFlowchart)};
    case AiMatchType::wizard:
        return {QStringLiteral("medical_services_outlined"),
                i18n::t(QStringLiteral("ai.typeWizard"), lang),
                AppTheme::accent(Accent::triageWizard)};
    case AiMatchType::calculator:
        break;
    }
    return {QStringLiteral("calculate_outlined"),
            i18n::t(QStringLiteral("ai.typeCalculator"), lang), theme.primary};
}

// For example 0.495 gives 49.5 plus the nudge, which rounds to 50, and -0.495 gives -50. The
// result is not clamped: 1.2 gives 120.
int confidencePercent(double confidence) {
    // Converting NaN or an infinity to int is undefined in C++, so such a value counts as 0.
    if (!std::isfinite(confidence)) {
        return 0;
    }
    // std::round takes halves away from zero. The small nudge keeps a value written with three
    // decimals (0.495) from falling just under its half through binary representation.
    return int(std::round(confidence * 100.0 + (confidence >= 0 ? 1e-9 : -1e-9)));
}

// Works on the rounded percent, not the raw confidence, so that the colour agrees with the number
// on the pill: 0.796 reads as 80 and gets the high colour, 0.794 reads as 79 and gets the medium
// one.
QColor confidenceColor(int percent, const AppTheme& theme) {
    if (percent >= 80) {
        return AppTheme::accent(Accent::confidenceHigh);
    }
    if (percent >= 50) {
        return AppTheme::accent(Accent::confidenceMedium);
    }
    return AppTheme::withOpacity(theme.onSurface, 0.45);
}

} // namespace ai_triage

namespace {

constexpr int sectionGap = 20;

// Upper case depends on the language: Turkish turns i into a dotted capital İ, where the English
// rules give a plain I. A language other than tr and de takes the English rules rather than the
// system's locale.
QString upperIn(const QString& text, const QString& lang) {
    if (lang == QLatin1String("tr")) {
        return QLocale(QLocale::Turkish).toUpper(text);
    }
    if (lang == QLatin1String("de")) {
        return QLocale(QLocale::German).toUpper(text);
    }
    return QLocale(QLocale::English).toUpper(text);
}

// A round 40-pixel button with one icon on a disc of `fill` (the header's back and history
// buttons, the send button).
RoundIconButton* makeRoundButton(const QString& icon, const QColor& fill, const QColor& iconColor,
                                 QWidget* parent) {
    // The button shows an icon and no text, so the caller has to add the tooltip and the
    // accessible name.
    auto* button = new RoundIconButton(icon, {}, iconColor, parent);
    button->setFill(fill);
    button->setSide(40, 20);
    return button;
}

// Lets its one child fade in while it moves up from 12 pixels below its place.
class AnimatedIn : public QWidget {
public:
    AnimatedIn(QWidget* child, int durationMs, QWidget* parent) : QWidget(parent), m_child(child) {
        child->setParent(this);
        setObjectName(QStringLiteral("aiAnimatedIn"));
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
        // With a duration of 0 or less the child stands in its place at once, with no effect and
        // no animation. Otherwise it starts transparent and 12 pixels low, so it does not flash at
        // its final place first.
        if (durationMs <= 0) {
            return;
        }
        m_offset = rise;
        auto* effect = new QGraphicsOpacityEffect(this);
        effect->setOpacity(0);
        setGraphicsEffect(effect);
        auto* animation = new QVariantAnimation(this);
        animation->setDuration(durationMs);
        animation->setStartValue(0.0);
        animation->setEndValue(1.0);
        animation->setEasingCurve(QEasingCurve::OutCubic);
        connect(animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
            const double t = value.toDouble();
            // The effect is looked up on each tick instead of captured, because the finished
            // handler removes it and Qt deletes a removed effect.
            if (auto* opacity = qobject_cast<QGraphicsOpacityEffect*>(graphicsEffect())) {
                opacity->setOpacity(t);
            }
            // When the eased value t reaches 0.5, the child is half opaque and 6 pixels below its
            // place.
            m_offset = rise * (1.0 - t);
            place();
        });
        connect(animation, &QVariantAnimation::finished, this, [this] {
            // The end state is set outright, so it does not hang on the last tick. Removing the
            // effect also matters after the animation: while one is installed, Qt draws the whole
            // card through an off-screen picture.
            m_offset = 0;
            setGraphicsEffect(nullptr);
            place();
        });
        // The animation frees itself when it stops. It is also a child of this widget, so a card
        // deleted half-way takes its animation along.
        animation->start(QAbstractAnimation::DeleteWhenStopped);
    }

    bool hasHeightForWidth() const override { return true; }
    // Passes on the child's height for a given width, so a title that wraps into more lines in a
    // narrow window gets its room. A child without such a height, or one that answers with a
    // negative number, is measured by its size hint.
    int heightForWidth(int width) const override {
        const int h = m_child->hasHeightForWidth() ? m_child->heightForWidth(width) : -1;
        return h >= 0 ? h : m_child->sizeHint().height();
    }
    QSize sizeHint() const override { return m_child->sizeHint(); }
    // A minimum width of 0 lets the column become narrower than the child would ask for; the
    // minimum height still comes from the child.
    QSize minimumSizeHint() const override { return {0, m_child->minimumSizeHint().height()}; }

protected:
    void resizeEvent(QResizeEvent*) override { place(); }

private:
    static constexpr double rise = 12;
    // The child keeps its full size and is only shifted, so the layout around it stays still
    // during the rise. What hangs over the lower edge meanwhile is clipped by this widget.
    void place() { m_child->setGeometry(0, int(std::lround(m_offset)), width(), height()); }

    QWidget* m_child;
    double m_offset = 0;
};

// The question field: one line at first, growing to four as the text needs, then scrolling.
// Enter submits; Shift+Enter starts a new line. Tab leaves the field.
class QuestionField : public QPlainTextEdit {
public:
    std::function<void()> onSubmit;

    explicit QuestionField(QWidget* parent) : QPlainTextEdit(parent) {
        setObjectName(QStringLiteral("aiQuestionField"));
        setTabChangesFocus(true);
        setFrameShape(QFrame::NoFrame);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        setLineWrapMode(QPlainTextEdit::WidgetWidth);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        document()->setDocumentMargin(2);
        // Typing, pasting and setPlainText() all arrive here, so the height follows the text
        // whichever way it changes.
        connect(this, &QPlainTextEdit::textChanged, this, [this] { fitHeight(); });
        fitHeight();
    }

    // The number of lines shown now (1 to 4).
    int shownLines() const {
        // The layout of a plain text document gives its height in lines, not pixels, and counts
        // wrapped lines too. An empty field still counts as 1; a text of ten lines gives 4 and the
        // rest is reached by scrolling.
        const double lines = document()->documentLayout()->documentSize().height();
        return std::clamp(int(std::ceil(lines)), 1, 4);
    }

protected:
    void keyPressEvent(QKeyEvent* event) override {
        // The main Enter key and the one on the keypad are both handled here and not passed on, so
        // a plain Enter adds no line break even when onSubmit is unset.
        if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
            if (event->modifiers() & Qt::ShiftModifier) {
                insertPlainText(QStringLiteral("\n"));
            } else if (onSubmit) {
                onSubmit();
            }
            event->accept();
            return;
        }
        QPlainTextEdit::keyPressEvent(event);
    }
    // A new width wraps the text differently and can change the number of lines, so the height is
    // worked out again.
    void resizeEvent(QResizeEvent* event) override {
        QPlainTextEdit::resizeEvent(event);
        fitHeight();
    }

private:
    void fitHeight() {
        const int lineHeight = fontMetrics().lineSpacing();
        // With a document margin of 2 and no frame this comes to 8 pixels: 4 for the margins, 0
        // for the frame and 4 spare. At a line spacing of 18, a two-line question is then 44
        // pixels tall.
        const int margins = int(2 * document()->documentMargin()) + 2 * frameWidth() + 4;
        const int h = shownLines() * lineHeight + margins;
        // Setting the height causes a resize, and resizeEvent() calls this method again; the
        // comparison ends that circle once the height fits.
        if (h != height()) {
            setFixedHeight(h);
        }
    }
};

// The rounded white box that holds the question field and the send button; its border shows
// the keyboard focus of the field.
class InputBar : public QWidget {
public:
    explicit InputBar(QWidget* parent) : QWidget(parent) {
        setObjectName(QStringLiteral("aiInputBar"));
    }
    // Set by fill() after the field is made. While it is null the box is drawn without a focus
    // ring.
    QWidget* field = nullptr;

protected:
    void paintEvent(QPaintEvent*) override {
        const AppTheme& theme = AppTheme::of(this);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF box = QRectF(rect()).adjusted(1, 1, -1, -1);
        CardLook look = CardLook::flat(theme.surface, 16);
        look.shadow = CardLook::Shadow::raised;
        paintCard(painter, box, look);
        // The ring lies outside the field's own area, so a change of focus does not redraw it by
        // itself; AiTriageScreen::eventFilter() asks for the repaint.
        if (field && field->hasFocus()) {
            kit::paintFocusRing(painter, box, 16, theme);
        }
    }
};

// The match's card: the kind's colour along the left edge, its icon tile, the kind and
// confidence pills and the title; a tap opens the matched item.
ClickableCard* makeMatchCard(const AiRouteMatch& match, const QString& lang,
                             const AppTheme& theme) {
    const ai_triage::TypeMeta meta = ai_triage::typeMeta(match.type, lang, theme);
    const QColor color = meta.color;
    // The card is made without a parent; showAnswer() hands it to AnimatedIn, which adopts it. The
    // bar colour is captured when the card is made, while the rest of the look is worked out from
    // the theme given to the function.
    auto* card = new ClickableCard([color](const AppTheme& t) {
        return CardLook::surface(t).withRadius(14).withLeftBar(color, 4);
    });
    card->setObjectName(QStringLiteral("aiMatchCard"));
    card->setProperty("route", match.route);
    card->setAccessibleName(match.title);
    card->column()->setContentsMargins(16, 12, 12, 12);
    auto* rowWidget = new QWidget(card);
    auto* row = new QHBoxLayout(rowWidget);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    IconTileLook look;
    look.side = 44;
    look.iconSize = 24;
    look.radius = 12;
    row->addWidget(new IconTile(meta.icon, color, look, rowWidget), 0, Qt::AlignVCenter);
    auto* texts = new QVBoxLayout();
    texts->setContentsMargins(0, 0, 0, 0);
    texts->setSpacing(6);
    auto* pills = new QHBoxLayout();
    pills->setContentsMargins(0, 0, 0, 0);
    pills->setSpacing(6);
    auto* kind = new kit::Pill(meta.label, color, {}, rowWidget);
    kind->setObjectName(QStringLiteral("aiTypePill"));
    pills->addWidget(kind);
    const int percent = ai_triage::confidencePercent(match.confidence);
    // No pill appears for a confidence that rounds to 0, such as 0.004, nor for one that is
    // negative or not finite.
    if (percent > 0) {
        // The percent sign stands before the number in all languages, so 85 reads "%85".
        auto* confidence = new kit::Pill(QStringLiteral("%") + QString::number(percent),
                                         ai_triage::confidenceColor(percent, theme),
                                         QStringLiteral("bolt"), rowWidget);
        confidence->setObjectName(QStringLiteral("aiConfidencePill"));
        pills->addWidget(confidence);
    }
    pills->addStretch(1);
    texts->addLayout(pills);
    auto* title = makeTextLabel(match.title, TextStyle{15, QFont::Bold, theme.onSurface},
                                TextLabel::Wrap::wrapWords, rowWidget);
    title->setObjectName(QStringLiteral("aiMatchTitle"));
    texts->addWidget(title);
    row->addLayout(texts, 1);
    row->addWidget(material_icon::makeLabel(QStringLiteral("chevron_right"), 24,
                                            AppTheme::withOpacity(theme.onSurface, 0.35),
                                            rowWidget),
                   0, Qt::AlignVCenter);
    // Presses on the labels, pills and icons fall through to the plain row widget, which ignores
    // them, and so reach the card. The search covers nested children but only those that exist
    // now, so it has to stay after the last widget is added.
    for (QWidget* child : rowWidget->findChildren<QWidget*>()) {
        child->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    card->column()->addWidget(rowWidget);
    return card;
}

// A card with an icon and one message (failure, no match).
Card* makeStateCard(const QString& icon, const QColor& iconColor, const QString& text,
                    const QString& name, const AppTheme& theme) {
    auto* card = new Card(&CardLook::surface);
    card->setObjectName(name);
    card->column()->setContentsMargins(20, 24, 20, 24);
    card->column()->setSpacing(10);
    card->column()->addWidget(material_icon::makeLabel(icon, 36, iconColor), 0, Qt::AlignHCenter);
    auto* message = makeTextLabel(text, TextStyle{AppTheme::mediumBodySize, QFont::Medium,
                                                  AppTheme::withOpacity(theme.onSurface, 0.75)});
    // The label's object name is derived from the card's: a card named aiError holds a message
    // named aiErrorText. Renaming the card therefore renames the label.
    message->setObjectName(name + QStringLiteral("Text"));
    message->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    card->column()->addWidget(message);
    return card;
}

// A small text label in upper case with spaced letters.
TextLabel* sectionLabel(const QString& text, const QString& lang, const AppTheme& theme) {
    return makeTextLabel(upperIn(text, lang),
                         TextStyle{.pixelSize = 11.5,
                                   .weight = QFont::Bold,
                                   .color = AppTheme::withOpacity(theme.onSurface, 0.55),
                                   .letterSpacing = 0.8},
                         TextLabel::Wrap::elide);
}

// The text button of the sheet that empties the history.
ActionButton* makeClearButton(const QString& text, QWidget* parent) {
    auto* clear = new ActionButton(ActionButton::Look::text, QStringLiteral("cleaning_services"),
                                   text, true, parent);
    clear->setObjectName(QStringLiteral("aiHistoryClear"));
    // Fixed in both directions, so the button keeps the size of its content and the spare width of
    // the header goes to the stretch beside it.
    clear->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    return clear;
}

// One earlier question of the history sheet; a tap asks it again.
ClickableCard* makeHistoryTile(const AiHistoryEntry& entry, const QString& lang,
                               const QDateTime& now, const AppTheme& theme) {
    auto* tile =
        new ClickableCard([](const AppTheme& t) { return CardLook::faint(t).withRadius(12); });
    tile->setObjectName(QStringLiteral("aiHistoryTile"));
    tile->setAccessibleName(entry.query);
    tile->column()->setContentsMargins(12, 10, 12, 10);
    auto* rowWidget = new QWidget(tile);
    auto* row = new QHBoxLayout(rowWidget);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    IconTileLook look;
    look.side = 38;
    look.iconSize = 20;
    // An entry may hold no matches, and first() needs a list that is not empty. Such an entry gets
    // a neutral arrow and no second line.
    if (entry.matches.isEmpty()) {
        row->addWidget(new IconTile(QStringLiteral("north_east"), theme.primary, look, rowWidget));
    } else {
        const ai_triage::TypeMeta meta =
            ai_triage::typeMeta(entry.matches.first().type, lang, theme);
        row->addWidget(new IconTile(meta.icon, meta.color, look, rowWidget));
    }
    auto* texts = new QVBoxLayout();
    texts->setContentsMargins(0, 0, 0, 0);
    texts->setSpacing(3);
    auto* question = makeTextLabel(
        entry.query, TextStyle{AppTheme::mediumBodySize, QFont::Bold, theme.onSurface},
        TextLabel::Wrap::elide, rowWidget);
    question->setObjectName(QStringLiteral("aiHistoryQuestion"));
    texts->addWidget(question);
    if (!entry.matches.isEmpty()) {
        auto* second = new QHBoxLayout();
        second->setContentsMargins(0, 0, 0, 0);
        second->setSpacing(6);
        auto* first = makeTextLabel(entry.matches.first().title,
                                    TextStyle{AppTheme::smallBodySize, QFont::Normal,
                                              AppTheme::withOpacity(theme.onSurface, 0.6)},
                                    TextLabel::Wrap::elide, rowWidget);
        first->setObjectName(QStringLiteral("aiHistoryFirstMatch"));
        second->addWidget(first);
        // Only the first match is named and the others are counted: three matches show the first
        // title and a "+2" badge.
        if (entry.matches.size() > 1) {
            auto* more =
                new kit::Badge(QStringLiteral("+") + QString::number(entry.matches.size() - 1),
                               theme.primary, rowWidget);
            more->setObjectName(QStringLiteral("aiHistoryMore"));
            second->addWidget(more);
        }
        second->addStretch(1);
        texts->addLayout(second);
    }
    row->addLayout(texts, 1);
    auto* side = new QVBoxLayout();
    side->setContentsMargins(0, 0, 0, 0);
    side->setSpacing(2);
    auto* time =
        makeTextLabel(smart_time::smartTime(entry.time, now),
                      TextStyle{11, QFont::Medium, AppTheme::withOpacity(theme.onSurface, 0.5)},
                      TextLabel::Wrap::elide, rowWidget);
    time->setObjectName(QStringLiteral("aiHistoryTime"));
    time->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // An eliding label can be squeezed by its neighbours. Its own text width plus 2 pixels is set
    // as the minimum, so a long question is shortened instead of the time.
    time->setMinimumWidth(QFontMetrics(time->font()).horizontalAdvance(time->text()) + 2);
    side->addWidget(time);
    side->addWidget(material_icon::makeLabel(QStringLiteral("refresh"), 16,
                                             AppTheme::withOpacity(theme.onSurface, 0.4)),
                    0, Qt::AlignRight);
    row->addLayout(side);
    // This has to follow addLayout(side): the refresh icon is made without a parent and becomes a
    // child of the row only when the side layout joins it. Run earlier, the loop would miss it.
    for (QWidget* child : rowWidget->findChildren<QWidget*>()) {
        child->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    tile->column()->addWidget(rowWidget);
    return tile;
}

// The history sheet: a sheet at the foot of the window over the dimmed page, as tall as its
// content but at most 72 % of the window. A tap on the dimmed page closes it. It opens with the
// focus on itself (no ring on any control yet); Tab goes on to its buttons and tiles.
class HistorySheet : public BottomSheet {
public:
    static constexpr double share = 0.72;

    HistorySheet(StateContainer& container, QString lang, std::function<void(QString)> askAgain,
                 QWidget* anchor)
        : BottomSheet(anchor, share), m_container(container), m_lang(std::move(lang)),
          m_askAgain(std::move(askAgain)) {
        setObjectName(QStringLiteral("aiHistorySheet"));
        setWindowTitle(i18n::t(QStringLiteral("ai.history.title"), m_lang));
        setAccessibleName(windowTitle());
        setClosesOnOutsideClick(true);
        setInitialFocus(this);
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(16, BottomSheet::handleRoom, 16, 16);
        column->setSpacing(12);
        m_column = column;
        AiHistoryNotifier& history = m_container.get(aiHistoryProvider);
        // An open sheet follows the history, so an entry that is added or removed shows without
        // reopening it.
        connect(&history, &StateHolderBase::changed, this, [this] { rebuild(); });
        rebuild();
    }

    void rebuild() {
        // Asked before the old controls go, because a focused tile or button is among those taken
        // away and the answer would be lost with it.
        const bool hadFocus = isAncestorOf(QApplication::focusWidget());
        // The old list content belongs to the scroll area inside m_column. The sheet lets go of it
        // before the layout is cleared, so it is not left holding a widget that has been removed.
        setScrollContent(nullptr);
        kit::clearLayout(m_column);
        const AppTheme& theme = AppTheme::of(m_container);
        const QList<AiHistoryEntry> entries = m_container.get(aiHistoryProvider).current();

        auto* header = new QHBoxLayout();
        header->setContentsMargins(0, 0, 0, 0);
        header->setSpacing(8);
        header->addWidget(material_icon::makeLabel(QStringLiteral("history"), 22, theme.primary));
        auto* title =
            makeTextLabel(i18n::t(QStringLiteral("ai.history.title"), m_lang),
                          TextStyle{16, QFont::Bold, theme.onSurface}, TextLabel::Wrap::elide);
        title->setObjectName(QStringLiteral("aiHistoryTitle"));
        title->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        title->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        header->addWidget(title);
        if (!entries.isEmpty()) {
            auto* count = new kit::Badge(QString::number(entries.size()), theme.primary, this);
            count->setObjectName(QStringLiteral("aiHistoryCount"));
            header->addWidget(count, 0, Qt::AlignVCenter);
        }
        header->addStretch(1);
        if (!entries.isEmpty()) {
            auto* clear =
                makeClearButton(i18n::t(QStringLiteral("ai.history.clear"), m_lang), this);
            StateContainer* c = &m_container;
            // The handler leaves the sheet alone: the emptied history reports a change, and the
            // connection made in the constructor then calls rebuild().
            connect(clear, &QAbstractButton::clicked, this,
                    [c] { c->get(aiHistoryProvider).clear(); });
            header->addWidget(clear);
        }
        m_column->addLayout(header);

        if (entries.isEmpty()) {
            auto* empty = new EmptyState(QStringLiteral("history_toggle_off"), theme.primary,
                                         i18n::t(QStringLiteral("ai.history.empty"), m_lang),
                                         {.side = 56,
                                          .iconSize = 28,
                                          .margins = {0, 16, 0, 20},
                                          .spacing = 10,
                                          .ground = &AppTheme::surface},
                                         this);
            empty->setObjectName(QStringLiteral("aiHistoryEmpty"));
            empty->messageLabel()->setObjectName(QStringLiteral("aiHistoryEmptyText"));
            m_column->addWidget(empty);
        } else {
            auto* scroll = new TransparentScrollArea(this);
            scroll->setObjectName(QStringLiteral("aiHistoryList"));
            auto* content = new QWidget();
            content->setAutoFillBackground(false);
            auto* list = new QVBoxLayout(content);
            list->setContentsMargins(0, 0, 0, 0);
            list->setSpacing(8);
            const ClockPtr& clock = m_container.get(clockProvider).value();
            // The time is read once for the whole list, so all tiles measure their age from the
            // same moment. When the provider holds no clock, the system time in UTC is used.
            const QDateTime now = clock ? clock->now() : QDateTime::currentDateTimeUtc();
            for (const AiHistoryEntry& entry : entries) {
                ClickableCard* tile = makeHistoryTile(entry, m_lang, now, theme);
                // The entry lives in the local list, which ends with this method, so the click
                // handler keeps its own copy of the question.
                const QString query = entry.query;
                connect(tile, &QAbstractButton::clicked, this, [this, query] {
                    // The sheet goes first; asking again may open the consent dialog.
                    auto askAgain = m_askAgain;
                    // The sheet is set to delete itself on close, so from here on the handler uses
                    // its local copy of the callback rather than the member.
                    reject();
                    askAgain(query);
                });
                list->addWidget(tile);
            }
            // Takes up the spare height, so a few tiles stay together at the top instead of
            // spreading out.
            list->addStretch(1);
            scroll->setWidget(content);
            setScrollContent(content);
            m_column->addWidget(scroll, 1);
        }
        relayout();
        // Gives the keyboard to the sheet itself when one of its old controls had it, or when
        // nothing inside has it now. Before the first show the sheet is not visible, and the
        // initial focus set in the constructor applies instead.
        if (isVisible() && (hadFocus || !isAncestorOf(QApplication::focusWidget()))) {
            kit::moveFocus(this);
        }
    }

private:
    StateContainer& m_container;
    QString m_lang;
    std::function<void(QString)> m_askAgain;
    QVBoxLayout* m_column = nullptr;
};

// The consent dialog: the privacy notice with the policy link, cancel and accept. Escape
// cancels. A click outside does nothing.
class ConsentDialog : public DialogFrame {
public:
    ConsentDialog(StateContainer& container, const QString& lang, QWidget* parent)
        : DialogFrame(parent) {
        setObjectName(QStringLiteral("aiConsentDialog"));
        setWindowTitle(i18n::t(QStringLiteral("ai.privacy.title"), lang));
        setAccessibleName(windowTitle());
        setWidthRange(280, 520);
        const AppTheme& theme = AppTheme::of(container);
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(24, 22, 24, 18);
        column->setSpacing(14);
        auto* head = new QHBoxLayout();
        head->setSpacing(10);
        head->addWidget(
            material_icon::makeLabel(QStringLiteral("privacy_tip_outlined"), 24, theme.primary));
        auto* title = makeTextLabel(i18n::t(QStringLiteral("ai.privacy.title"), lang),
                                    TextStyle{18, QFont::Bold, theme.onSurface});
        title->setObjectName(QStringLiteral("aiConsentTitle"));
        head->addWidget(title, 1);
        column->addLayout(head);
        auto* message = makeTextLabel(i18n::t(QStringLiteral("ai.privacy.message"), lang),
                                      TextStyle{AppTheme::mediumBodySize, QFont::Normal,
                                                AppTheme::withOpacity(theme.onSurface, 0.8)});
        message->setObjectName(QStringLiteral("aiConsentMessage"));
        message->setLineHeight(1.45);
        column->addWidget(message);

        auto* buttons = new FlowLayout(nullptr, 8, Qt::AlignLeft);
        auto* buttonRow = new QWidget(this);
        buttonRow->setLayout(buttons);
        auto* policy =
            new ActionButton(ActionButton::Look::text, {},
                             i18n::t(QStringLiteral("ai.privacy.policy"), lang), false, buttonRow);
        policy->setObjectName(QStringLiteral("aiConsentPolicy"));
        auto* cancel =
            new ActionButton(ActionButton::Look::text, {},
                             i18n::t(QStringLiteral("ai.privacy.cancel"), lang), false, buttonRow);
        cancel->setObjectName(QStringLiteral("aiConsentCancel"));
        auto* accept =
            new ActionButton(ActionButton::Look::filled, {},
                             i18n::t(QStringLiteral("ai.privacy.accept"), lang), false, buttonRow);
        accept->setObjectName(QStringLiteral("aiConsentAccept"));
        for (QAbstractButton* button :
             {static_cast<QAbstractButton*>(policy), static_cast<QAbstractButton*>(cancel),
              static_cast<QAbstractButton*>(accept)}) {
            buttons->addWidget(button);
        }
        column->addWidget(buttonRow);
        setCancelButton(cancel);

        QPointer<QWidget> self(this);
        StateContainer* c = &container;
        // The parameter is only a reference to the caller's string, while the click comes after
        // the constructor has returned, so the handler holds a copy.
        const QString language = lang;
        // Opening the policy is neither a yes nor a no: the dialog stays open and gives no result
        // until it is accepted or rejected.
        connect(policy, &QAbstractButton::clicked, this, [self, c, language] {
            if (self) {
                UriHelper::launchWithFallback(self.data(), *c, legal_urls::privacyPolicyUri(),
                                              language);
            }
        });
        // Both buttons end in QDialog::finished with their result code, and askConsent() acts on
        // that code in one place.
        connect(cancel, &QAbstractButton::clicked, this, &QDialog::reject);
        connect(accept, &QAbstractButton::clicked, this, &QDialog::accept);
        // Consent is a deliberate step: the keyboard starts on Cancel, and no Enter accepts
        // unless Accept has the focus.
        cancel->setFocus(Qt::OtherFocusReason);
    }
};

} // namespace

AiTriageScreen::AiTriageScreen(StateContainer& container, Router& router, QWidget* parent)
    : ScreenScaffold(container, router, parent) {
    setObjectName(QStringLiteral("aiTriageScreen"));
    // Loading, failure and matches all arrive through this one signal. Only the answer area is
    // redrawn, so the field keeps its text, cursor and focus while an answer comes in.
    connect(&container.get(aiRouteProvider), &StateHolderBase::changed, this,
            [this] { showAnswer(); });
    // Called here and not left to the base constructor, from which a virtual call would not yet
    // reach the overrides of this class.
    refill();
}

AiTriageScreen::~AiTriageScreen() {
    if (m_dialog) {
        // The dialog is a child and is destroyed only later, by the base destructor. Cutting its
        // connections first keeps a late finished signal from running a handler that uses members
        // already gone.
        m_dialog->disconnect(this);
    }
    // The sheet stands over the window, not the screen: it goes with the screen.
    if (m_sheet) {
        // The connections go before the delete, so a signal sent while the sheet is torn down does
        // not lead back into closeHistorySheet().
        m_sheet->disconnect(this);
        delete m_sheet.data();
    }
}

// True in every state, since goBack() has somewhere to go even when nothing is left on the back
// stack.
bool AiTriageScreen::hasBackAction() const {
    return true;
}

// Back undoes one layer at a time: an open history sheet is closed first and the page stays. With
// nothing beneath this page, as when its location was opened directly, it goes to the home screen.
void AiTriageScreen::goBack() {
    if (m_sheet) {
        closeHistorySheet();
        return;
    }
    if (router().canPop()) {
        router().pop();
    } else {
        router().go(routes::home());
    }
}

// Both values are in milliseconds and are used the next time showAnswer() builds cards; those
// already on the page keep their timing. A first value of 0 or less turns the animation off.
void AiTriageScreen::setCardAnimation(int firstMs, int stepMs) {
    m_firstMs = firstMs;
    m_stepMs = stepMs;
}

// Answers from the stored copy, so the text can be read whether or not a field exists at the
// moment.
QString AiTriageScreen::questionText() const {
    return m_question;
}

void AiTriageScreen::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), theme().named(ThemeColor::triagePage));
}

bool AiTriageScreen::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_input &&
        (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)) {
        // The field is a child of the input bar, so its parent is the box whose ring has to be
        // drawn or removed. The event is only observed here and goes on to the base class.
        if (QWidget* bar = m_input->parentWidget()) {
            bar->update();
        }
    }
    return ScreenScaffold::eventFilter(watched, event);
}

void AiTriageScreen::fill() {
    const QString language = lang();
    const AppTheme& theme = this->theme();
    QVBoxLayout* column = pageColumn(720, QMargins(0, 0, 0, 24));
    column->setSpacing(0);
    column->parentWidget()->setObjectName(QStringLiteral("aiContent"));

    // Header: back and history, title, subtitle, the question.
    auto* header = new GradientHeader([](const AppTheme& t) {
        return GradientHeader::Colors{t.named(ThemeColor::triageHeaderTop),
                                      t.named(ThemeColor::triageHeaderBottom)};
    });
    header->setObjectName(QStringLiteral("aiHeader"));
    // Text and icons on the header's gradient.
    const QColor ink = theme.onPrimary;
    auto* h = new QVBoxLayout(header);
    h->setContentsMargins(16, 14, 16, 22);
    h->setSpacing(0);
    auto* top = new QHBoxLayout();
    top->setContentsMargins(0, 0, 0, 0);
    const QColor buttonFill = AppTheme::withOpacity(ink, 0.18);
    auto* back = makeRoundButton(QStringLiteral("arrow_back"), buttonFill, ink, header);
    back->setObjectName(QStringLiteral("aiBack"));
    kit::setToolTip(back, QStringLiteral("Back"));
    back->setAccessibleName(QStringLiteral("Back"));
    connect(back, &QAbstractButton::clicked, this, [this] { goBack(); });
    top->addWidget(back);
    top->addStretch(1);
    auto* historyButton = makeRoundButton(QStringLiteral("history"), buttonFill, ink, header);
    historyButton->setObjectName(QStringLiteral("aiHistoryButton"));
    const QString historyText = i18n::t(QStringLiteral("ai.history.tooltip"), language);
    kit::setToolTip(historyButton, historyText);
    historyButton->setAccessibleName(historyText);
    connect(historyButton, &QAbstractButton::clicked, this, [this] { openHistorySheet(); });
    top->addWidget(historyButton);
    h->addLayout(top);
    h->addSpacing(14);
    auto* title = makeTextLabel(i18n::t(QStringLiteral("ai.title"), language),
                                TextStyle{24, QFont::Bold, ink});
    title->setObjectName(QStringLiteral("aiTitle"));
    h->addWidget(title);
    h->addSpacing(6);
    auto* subtitle = makeTextLabel(
        i18n::t(QStringLiteral("ai.subtitle"), language),
        TextStyle{AppTheme::mediumBodySize, QFont::Normal, AppTheme::withOpacity(ink, 0.88)});
    subtitle->setObjectName(QStringLiteral("aiSubtitle"));
    h->addWidget(subtitle);
    h->addSpacing(18);

    auto* bar = new InputBar(header);
    auto* b = new QHBoxLayout(bar);
    b->setContentsMargins(14, 6, 6, 6);
    b->setSpacing(8);
    auto* field = new QuestionField(bar);
    field->setPlaceholderText(i18n::t(QStringLiteral("ai.inputHint"), language));
    field->setAccessibleName(i18n::t(QStringLiteral("ai.inputHint"), language));
    QFont fieldFont = AppTheme::fontWithPixelSize(field->font(), 15);
    // The font is set before the text, because the field fits its height on a text change and
    // measures with the line spacing of the font it has then.
    field->setFont(fieldFont);
    QPalette fp = field->palette();
    fp.setColor(QPalette::Base, theme.surface); // the input bar's fill
    fp.setColor(QPalette::Text, theme.onSurface);
    fp.setColor(QPalette::PlaceholderText, AppTheme::withOpacity(theme.onSurface, 0.45));
    field->setPalette(fp);
    field->viewport()->setAutoFillBackground(false);
    // No box of its own: the input bar around it is the box.
    field->setProperty("corBare", true);
    // Puts back what was typed before the page was filled again. It comes before the connection
    // below, so restoring the text does not write it to m_question once more.
    field->setPlainText(m_question);
    field->moveCursor(QTextCursor::End);
    connect(field, &QPlainTextEdit::textChanged, this,
            [this, field] { m_question = field->toPlainText(); });
    field->onSubmit = [this] {
        // m_question follows each edit, so it holds the current text at the key press. submit()
        // takes it by reference but works on a trimmed copy, so later edits do not alter a
        // question that is waiting for consent.
        submit(m_question);
    };
    field->installEventFilter(this);
    bar->field = field;
    m_input = field;
    b->addWidget(field, 1, Qt::AlignVCenter);
    auto* send =
        makeRoundButton(QStringLiteral("arrow_upward"), theme.primary, theme.onPrimary, bar);
    send->setObjectName(QStringLiteral("aiSend"));
    const QString sendText = i18n::t(QStringLiteral("ai.submit"), language);
    kit::setToolTip(send, sendText);
    send->setAccessibleName(sendText);
    connect(send, &QAbstractButton::clicked, this, [this] { submit(m_question); });
    // As the field grows towards four lines the button stays beside the last one, where the typing
    // happens.
    b->addWidget(send, 0, Qt::AlignBottom);
    h->addWidget(bar);
    column->addWidget(header);

    // Everything under the header stands on the page with side margins.
    auto* body = new QWidget();
    auto* col = new QVBoxLayout(body);
    col->setContentsMargins(16, sectionGap, 16, 0);
    col->setSpacing(0);
    auto* examplesLabel =
        sectionLabel(i18n::t(QStringLiteral("ai.examplesLabel"), language), language, theme);
    examplesLabel->setObjectName(QStringLiteral("aiExamplesLabel"));
    col->addWidget(examplesLabel);
    col->addSpacing(10);
    auto* chips = new QWidget(body);
    auto* flow = new FlowLayout(chips, 8);
    flow->setContentsMargins(0, 0, 0, 0);
    for (const char* key : {"example1", "example2", "example3"}) {
        const QString text = i18n::t(QStringLiteral("ai.") + QLatin1String(key), language);
        auto* chip = new SuggestionChip(QStringLiteral("auto_awesome"), text, chips);
        chip->setObjectName(QStringLiteral("aiExample_") + QLatin1String(key));
        // The key points to a string literal, which lives as long as the program, so capturing the
        // pointer is enough. The text is looked up again at the tap, in the language of that
        // moment.
        connect(chip, &QAbstractButton::clicked, this, [this, key] {
            const QString example = i18n::t(QStringLiteral("ai.") + QLatin1String(key), lang());
            if (m_input) {
                m_input->setPlainText(example);
                m_input->moveCursor(QTextCursor::End);
            }
            // With a field present, setPlainText() has already updated m_question through its
            // signal; this line covers the case without one.
            m_question = example;
            submit(example);
        });
        flow->addWidget(chip);
    }
    col->addWidget(chips);
    col->addSpacing(sectionGap);

    auto* answer = new QWidget(body);
    answer->setObjectName(QStringLiteral("aiAnswer"));
    auto* a = new QVBoxLayout(answer);
    a->setContentsMargins(0, 0, 0, 0);
    a->setSpacing(10);
    // showAnswer() draws into m_answer and returns at once while it is null, so the pointer is set
    // before the call below. That call brings back an answer the provider already holds, which a
    // new fill() would otherwise drop from the page.
    m_answer = answer;
    col->addWidget(answer);
    showAnswer();

    auto* note = new QWidget(body);
    note->setObjectName(QStringLiteral("aiDisclaimer"));
    auto* n = new QHBoxLayout(note);
    n->setContentsMargins(4, sectionGap, 4, 0);
    n->setSpacing(8);
    n->addWidget(material_icon::makeLabel(QStringLiteral("info_outline"), 16,
                                          AppTheme::withOpacity(theme.onSurface, 0.45)),
                 0, Qt::AlignTop);
    auto* noteText = makeTextLabel(i18n::t(QStringLiteral("ai.aiNote"), language),
                                   TextStyle{AppTheme::smallBodySize, QFont::Normal,
                                             AppTheme::withOpacity(theme.onSurface, 0.55)});
    noteText->setObjectName(QStringLiteral("aiNote"));
    noteText->setLineHeight(1.4);
    n->addWidget(noteText, 1);
    col->addWidget(note);
    col->addSpacing(28);
    col->addWidget(makeFooter());
    column->addWidget(body);
    column->addStretch(1);
    pageScroll()->setObjectName(QStringLiteral("aiScroll"));

    if (m_sheet) {
        // The sheet follows the language too.
        closeHistorySheet();
        // The order matters: openHistorySheet() does nothing while m_sheet is set, and
        // closeHistorySheet() clears it at once. The new sheet then takes its texts in the
        // language that lang() gives now.
        openHistorySheet();
    }
}

void AiTriageScreen::showAnswer() {
    // The provider is connected before the page is first filled, so a change may find no answer
    // area; fill() draws the current state later.
    if (!m_answer) {
        return;
    }
    QLayout* layout = m_answer->layout();
    kit::clearLayout(layout);
    const AiRouteState& state = container().get(aiRouteProvider).state();
    const QString language = lang();
    const AppTheme& theme = this->theme();
    // fill() gives the answer area a QVBoxLayout, so the cast holds. Another layout type there
    // would need a change here as well.
    auto* a = static_cast<QVBoxLayout*>(layout);

    // The first state that applies wins: loading, then error, then no result, then no match. While
    // a new question is under way, an old error or result still held in the state is therefore not
    // shown. With no result at all the area stays empty.
    if (state.loading) {
        auto* card = new Card(&CardLook::surface);
        card->setObjectName(QStringLiteral("aiThinking"));
        card->column()->setContentsMargins(18, 16, 18, 18);
        card->column()->setSpacing(12);
        auto* row = new QHBoxLayout();
        row->setSpacing(10);
        auto* spinner = new CircularProgress(18);
        spinner->setColor(theme.primary);
        row->addWidget(spinner, 0, Qt::AlignVCenter);
        auto* text = makeTextLabel(i18n::t(QStringLiteral("ai.thinking"), language),
                                   TextStyle{AppTheme::mediumBodySize, QFont::Medium,
                                             AppTheme::withOpacity(theme.onSurface, 0.75)});
        text->setObjectName(QStringLiteral("aiThinkingText"));
        row->addWidget(text, 1);
        card->column()->addLayout(row);
        card->column()->addWidget(new SkeletonRow(1.0, card));
        card->column()->addWidget(new SkeletonRow(0.6, card));
        a->addWidget(card);
        return;
    }
    if (state.error) {
        a->addWidget(makeStateCard(QStringLiteral("cloud_off"), theme.error,
                                   i18n::t(QStringLiteral("ai.error"), language),
                                   QStringLiteral("aiError"), theme));
        return;
    }
    if (!state.result) {
        return;
    }
    const AiRouteResult& result = *state.result;
    if (result.matches.isEmpty()) {
        a->addWidget(makeStateCard(
            QStringLiteral("search_off"), AppTheme::withOpacity(theme.onSurface, 0.5),
            i18n::t(QStringLiteral("ai.noMatch"), language), QStringLiteral("aiNoMatch"), theme));
        return;
    }
    auto* head = new QHBoxLayout();
    head->setContentsMargins(0, 0, 0, 0);
    auto* suggested =
        sectionLabel(i18n::t(QStringLiteral("ai.suggestedLabel"), language), language, theme);
    suggested->setObjectName(QStringLiteral("aiSuggestedLabel"));
    head->addWidget(suggested, 1);
    auto* count =
        makeTextLabel(QString::number(result.matches.size()),
                      TextStyle{12, QFont::Bold, AppTheme::withOpacity(theme.onSurface, 0.55)},
                      TextLabel::Wrap::elide);
    count->setObjectName(QStringLiteral("aiMatchCount"));
    count->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    count->setFixedWidth(32);
    head->addWidget(count);
    a->addLayout(head);
    for (int i = 0; i < result.matches.size(); ++i) {
        const AiRouteMatch& match = result.matches[i];
        ClickableCard* card = makeMatchCard(match, language, theme);
        // The match lives in the provider's state, which another answer may replace, so the
        // handler keeps its own copy of the route.
        const QString location = match.route;
        connect(card, &QAbstractButton::clicked, this,
                [this, location] { router().push(location); });
        // With a first value of 300 and a step of 100, three cards take 300, 400 and 500 ms. They
        // start together and the later ones just arrive more slowly. Without a positive first
        // value the step is ignored.
        const int ms = m_firstMs > 0 ? m_firstMs + m_stepMs * i : 0;
        a->addWidget(new AnimatedIn(card, ms, m_answer));
    }
    // Reached only with at least one match: an empty result has already returned above, so a
    // fallback answer without matches shows the no-match card alone.
    if (result.fallback) {
        auto* fallback = new QWidget(m_answer);
        fallback->setObjectName(QStringLiteral("aiFallbackNote"));
        auto* f = new QHBoxLayout(fallback);
        f->setContentsMargins(4, 2, 4, 0);
        f->setSpacing(6);
        f->addWidget(material_icon::makeLabel(QStringLiteral("wifi_off"), 15,
                                              AppTheme::withOpacity(theme.onSurface, 0.5)));
        auto* text = makeTextLabel(i18n::t(QStringLiteral("ai.fallbackNote"), language),
                                   TextStyle{AppTheme::smallBodySize, QFont::Normal,
                                             AppTheme::withOpacity(theme.onSurface, 0.6)});
        text->setObjectName(QStringLiteral("aiFallbackText"));
        f->addWidget(text, 1);
        a->addWidget(fallback);
    }
}

// The field, the send button, the chips and the history tiles all come through here, so the blank
// check and the consent check hold for each of them. A text of spaces alone does nothing and opens
// no dialog.
void AiTriageScreen::submit(const QString& text) {
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty()) {
        return;
    }
    // Consent holds for this screen object once given, so later questions go straight on.
    if (m_consent) {
        route(trimmed);
        return;
    }
    askConsent(trimmed);
}

void AiTriageScreen::askConsent(const QString& text) {
    if (m_dialogOpen) {
        // One dialog at a time: this attempt ends without consent.
        return;
    }
    // Set before the dialog opens, so another question sent meanwhile returns above. That second
    // text is not kept: the dialog goes on with the one it was opened for.
    m_dialogOpen = true;
    auto* dialog = new ConsentDialog(container(), lang(), this);
    m_dialog = dialog;
    connect(dialog, &QDialog::finished, this, [this, dialog, text](int result) {
        m_dialogOpen = false;
        m_dialog = nullptr;
        // The dialog is still sending its finished signal at this point, so it may not be deleted
        // on the spot.
        dialog->deleteLater();
        if (result == QDialog::Accepted) {
            m_consent = true;
            route(text);
        } else if (isVisible()) {
            // Back to the question, unsent.
            activateWindow();
            // The text is still in the field, so it can be changed or sent again; sending it opens
            // the dialog once more, since consent is still not given.
            if (m_input) {
                m_input->setFocus(Qt::OtherFocusReason);
            }
        }
    });
    // open() returns at once and does not wait for an answer, so the outcome is handled in the
    // finished handler, which has to be connected before this call.
    dialog->open();
}

void AiTriageScreen::route(const QString& text) {
    // The answer to the consent dialog may come when the screen is no longer shown. The question
    // is then dropped, but the consent recorded just before stays in force.
    if (!isVisible()) {
        return;
    }
    // The field gives up the focus (the keyboard keeps working on the screen); a control of
    // the page that has it, a chip, keeps it.
    QWidget* focus = QApplication::focusWidget();
    // Three cases move the focus to the screen: nothing has it, the field has it, or it lies
    // outside this screen, for instance in a dialog that is closing.
    if (!focus || focus == m_input || !isAncestorOf(focus)) {
        if (m_input) {
            m_input->clearFocus();
        }
        activateWindow();
        setFocus(Qt::OtherFocusReason);
    }
    container().get(aiRouteProvider).submit(text, lang());
}

void AiTriageScreen::openHistorySheet() {
    if (m_sheet) {
        return;
    }
    // Both handlers below hold this guarded pointer, so a call that comes after the screen has
    // gone finds null and does nothing.
    QPointer<AiTriageScreen> self(this);
    auto* sheet = new HistorySheet(
        container(), lang(),
        [self](const QString& question) {
            if (!self) {
                return;
            }
            if (self->m_input) {
                self->m_input->setPlainText(question);
                self->m_input->moveCursor(QTextCursor::End);
            }
            self->m_question = question;
            self->submit(question);
        },
        this);
    // On a normal close the sheet deletes itself and the screen only forgets it. The destructor is
    // the one place where the screen deletes a sheet that is still open.
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    // The button is looked up by name at each opening, because fill() makes a new one and a kept
    // pointer would go stale.
    if (QWidget* button = findChild<QWidget*>(QStringLiteral("aiHistoryButton"))) {
        sheet->setReturnFocus(button);
    }
    // However the sheet closes (Escape, a tap beside it, a tile), the screen lets it go.
    connect(sheet, &QDialog::finished, this, [self] {
        if (self) {
            self->closeHistorySheet();
        }
    });
    // Set before the sheet is shown, so from then on a second tap on the history button is turned
    // away and goBack() closes the sheet first.
    m_sheet = sheet;
    sheet->open();
}

void AiTriageScreen::closeHistorySheet() {
    if (!m_sheet) {
        return;
    }
    auto* sheet = static_cast<DialogFrame*>(m_sheet.data());
    // Cleared before reject(), because reject() sends finished, whose handler calls this method
    // again. That second call finds null and returns, which ends the circle.
    m_sheet = nullptr;
    // A sheet that closed by itself is already hidden when finished arrives, so it is not rejected
    // a second time. reject() is left for calls from the screen, such as goBack() or a new fill().
    if (sheet->isVisible()) {
        // The focus goes back to the history button as the sheet hides.
        sheet->reject();
    }
}
