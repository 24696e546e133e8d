/*
 * Runs one calculator page: it looks the calculator up by id, shows its input form, evaluates the
 * values and draws the result beside or below the form. Typing arrives through onValuesChanged()
 * and the button through calculate(); both reach computeNow(), which stores m_result and leaves
 * the drawing to showResult(). buildScreen() makes the form and the slots once, and placeLayout()
 * moves these same widgets between the one-column and two-column page, so typed values survive a
 * resize. On a settings change the form is relabelled while the cards around it are made anew. An
 * unknown id has no form or slots, just a not-found card.
 */
#include "ui/screens/calculator_screen.h"

#include "core/data/all_calculators.h"
#include "core/data/calculator_references.h"
#include "core/data/l10n/i18n.h"
#include "core/data/score_rules.h"
#include "system/providers/favorites_provider.h"
#include "system/providers/language_provider.h"
#include "system/providers/theme_provider.h"
#include "ui/kit/action_button.h"
#include "ui/kit/card.h"
#include "ui/kit/clear_layout.h"
#include "ui/kit/dialog_frame.h"
#include "ui/kit/divider.h"
#include "ui/kit/empty_state.h"
#include "ui/kit/flow_layout.h"
#include "ui/kit/icon_tile.h"
#include "ui/kit/material_icon.h"
#include "ui/kit/painters.h"
#include "ui/kit/plain_text.h"
#include "ui/kit/round_icon_button.h"
#include "ui/kit/tap_button.h"
#include "ui/kit/text_label.h"
#include "ui/kit/transparent_scroll_area.h"
#include "ui/platform/clock_provider.h"
#include "ui/platform/uri_helper.h"
#include "ui/router.h"
#include "ui/routing/routes.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/severity_look.h"
#include "ui/widgets/calc_card.h"
#include "ui/widgets/calc_form.h"
#include "ui/widgets/cor_app_bar.h"
#include "ui/widgets/floating_notice.h"
#include "ui/widgets/linked_text.h"
#include "ui/widgets/rule_banner.h"
#include "ui/widgets/site_footer.h"

#include <QDate>
#include <QDialog>
#include <QEasingCurve>
#include <QFrame>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPropertyAnimation>
#include <QScrollArea>
#include <QShortcut>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

#include <stdexcept>

namespace {

// Length of the fade in showResult(). With its OutCubic curve most of the change comes early:
// after 150 ms the opacity is already 1 - 0.5^3 = 0.875.
constexpr int resultAnimationMs = 300;

// The favourite star of the calculator's bar: the filled amber star while the calculator is a
// favourite, else the outline in the bar's colour, a faint round backdrop under the pointer
// and the focus ring for the keyboard.
// The favourite star of the bar: filled in the favourite colour while the calculator is a
// favourite, an outline in the bar's colour otherwise.
RoundIconButton* makeFavoriteStar(bool favorite, const QString& lang) {
    const QString action =
        i18n::t(favorite ? QStringLiteral("ui.removeFav") : QStringLiteral("ui.addFav"), lang);
    const QString tooltip = action + QStringLiteral(" (") +
                            CalcCard::favoriteKey().toString(QKeySequence::NativeText) +
                            QLatin1Char(')');
    auto* star = favorite ? new RoundIconButton(QStringLiteral("star"), tooltip,
                                                AppTheme::accent(Accent::favorite))
                          : new RoundIconButton(QStringLiteral("star_border"), tooltip,
                                                &AppTheme::appBarForeground);
    star->setObjectName(QStringLiteral("favoriteStar"));
    star->setProperty("favorite", favorite);
    // The accessible name is the action alone, while the tooltip adds the shortcut in brackets.
    star->setAccessibleName(action);
    star->setSide(40, 24);
    return star;
}

// Turns a text that still is a key, such as "calcs.abc.reference", into the empty text. The
// callers test for emptiness to leave out whole cards and lines, so a raw key does not reach the
// page through them.
QString lookupExists(const QString& text) {
    return text.startsWith(QLatin1String("calcs.")) ? QString() : text;
}

// The calculator's reference text, or the empty text when the tables have none.
QString referenceText(const QString& calcId, const QString& lang) {
    return lookupExists(
        i18n::t(QStringLiteral("calcs.") + calcId + QStringLiteral(".reference"), lang));
}

// The calculator's extended description, or the empty text when the tables have none or only
// blanks.
QString extendedText(const QString& calcId, const QString& lang) {
    const QString text = lookupExists(i18n::calcExtDesc(calcId, lang));
    return text.trimmed().isEmpty() ? QString() : text;
}

// A fixed look: these parts are built again whenever the theme changes.
CardLook lookOf(const QColor& fill, const QColor& border, double radius) {
    CardLook look;
    look.fill = fill;
    look.border = border;
    look.radius = radius;
    return look;
}

IconTile* makeIconTile(const QString& icon, const QColor& accent, int side, int iconSize,
                       double tint) {
    IconTileLook look;
    look.side = side;
    look.iconSize = iconSize;
    // The corner radius follows the size: a tile of 34 pixels gets 8.5 and one of 72 gets 18. Both
    // tints take the same number, so a caller that wants a different one in the dark theme picks
    // it before calling.
    look.radius = side / 4.0;
    look.lightTint = tint;
    look.darkTint = tint;
    return new IconTile(icon, accent, look);
}

// Takes a card's own column and gives it these margins and spacing.
QVBoxLayout* columnOf(QVBoxLayout* column, int left, int top, int right, int bottom, int spacing) {
    column->setContentsMargins(left, top, right, bottom);
    column->setSpacing(spacing);
    return column;
}

QScrollArea* makeScroll(QWidget* content) {
    auto* scroll = new TransparentScrollArea;
    scroll->setFocusPolicy(Qt::ClickFocus); // Tab goes to the controls, never the page itself
    scroll->setWidget(content);
    // Has to come after setWidget(), because QScrollArea turns the background filling of its
    // widget on when it takes it.
    content->setAutoFillBackground(false);
    return scroll;
}

} // namespace

// The lookup uses m_calcId and not the parameter, which has been moved from by then. This needs
// m_calcId to be declared before m_calculator, since members are initialised in the order of their
// declaration.
CalculatorScreen::CalculatorScreen(StateContainer& container, Router& router, QString calcId,
                                   bool showLinkedSummary, QWidget* parent)
    : ScreenScaffold(container, router, parent), m_calcId(std::move(calcId)),
      m_calculator(all_calculators::findDefinedCalculatorById(m_calcId)),
      m_showLinkedSummary(showLinkedSummary) {
    setObjectName(QStringLiteral("calculatorScreen"));
    // For an unknown id the constructor ends here, without form, slots, shortcut or favourites
    // connection. Methods that can still be called later therefore test m_calculator or
    // m_resultSlot first.
    if (!m_calculator) {
        refill();
        return;
    }
    // Set before buildScreen(), which hands this language to the form; settingsChanged() later
    // compares against it.
    m_shownLang = lang();
    buildScreen();
    watch(watchGate);
    connect(&container.get(favoritesProvider), &StateHolderBase::changed, this,
            &CalculatorScreen::rebuildAppBar);
    // The same key as on the home screen's tiles flips the favourite.
    auto* favoriteKey = new QShortcut(CalcCard::favoriteKey(), this);
    // The key works while the focus is on the screen or a widget inside it, but not from a dialog
    // window opened above it.
    favoriteKey->setContext(Qt::WidgetWithChildrenShortcut);
    connect(favoriteKey, &QShortcut::activated, this, &CalculatorScreen::toggleFavorite);
    maybeShowLinkedSummary();
}

CalculatorScreen::~CalculatorScreen() = default;

void CalculatorScreen::fill() {
    // Without a calculator there are no slots to fill, so the not-found page is the whole content.
    // Otherwise the form is left alone and the stored result is drawn again without a fade.
    if (!m_calculator) {
        buildNotFound();
        return;
    }
    rebuildAppBar();
    rebuildTexts();
    showResult(false);
}

void CalculatorScreen::settingsChanged() {
    // The form holds what the user typed: it is relabelled in place, never built again.
    if (m_calculator && lang() != m_shownLang) {
        m_shownLang = lang();
        m_form->setLang(m_shownLang);
    }
    refill();
    // Asked again here because the attempt in the constructor gives up while the language is still
    // loading. Once the summary has been scheduled, the call does nothing.
    maybeShowLinkedSummary();
}

// Holds English and German texts; every other language code gets the Turkish one.
QString CalculatorScreen::emptyResultHint(const QString& lang) {
    if (lang == QLatin1String("en")) {
        return QStringLiteral("Fill in the fields and tap calculate");
    }
    if (lang == QLatin1String("de")) {
        return QStringLiteral("Felder ausfüllen und berechnen");
    }
    return QStringLiteral("Alanları doldurun ve hesaplayın");
}

QString CalculatorScreen::invalidInputText(const QString& lang) {
    const QString key = QStringLiteral("ui.invalidInputError");
    const QString text = i18n::t(key, lang);
    // A lookup that hands back the key itself counts as missing. The fallback then is Turkish for
    // "tr" and English for every other language, unlike emptyResultHint(), which falls back to
    // Turkish.
    if (text != key) {
        return text;
    }
    return lang == QLatin1String("tr") ? QStringLiteral("Lütfen girdiğiniz değerleri kontrol edin.")
                                       : QStringLiteral("Please check your input values.");
}

void CalculatorScreen::buildNotFound() {
    const QString language = lang();
    const AppTheme& theme = this->theme();
    CorAppBarOptions options;
    options.elevation = 0;
    // No calculator means no short name either, so the requested id serves as the title.
    setAppBar(makeAppBar(m_calcId, options, false));

    auto* body = new QWidget(this);
    auto* center = new QVBoxLayout(body);
    center->setContentsMargins(16, 24, 16, 24);
    auto* card = new Card(CardLook::surface(theme).withRadius(14), body);
    card->setObjectName(QStringLiteral("calculatorNotFound"));
    card->setMaximumWidth(520);
    card->column()->setContentsMargins(0, 0, 0, 0);
    auto* empty = new EmptyState(QStringLiteral("search_off_outlined"), theme.primary,
                                 i18n::t(QStringLiteral("ui.calculatorNotFoundMessage"), language),
                                 {.iconSize = 34,
                                  .margins = {24, 28, 24, 24},
                                  .spacing = 12,
                                  .ground = &AppTheme::cardColor});
    empty->setTitle(i18n::t(QStringLiteral("ui.calculatorNotFoundTitle"), language));
    auto* home = new ActionButton(ActionButton::Look::filled, QStringLiteral("home_outlined"),
                                  i18n::t(QStringLiteral("ui.backHome"), language));
    home->setObjectName(QStringLiteral("backHomeButton"));
    connect(home, &QAbstractButton::clicked, this, [this] { router().go(routes::home()); });
    empty->column()->addWidget(home, 0, Qt::AlignHCenter);
    card->column()->addWidget(empty);
    center->addWidget(card, 0, Qt::AlignHCenter | Qt::AlignVCenter);
    setBody(body);
}

// Makes the widgets that live as long as the screen. The order matters: the slots and buttons come
// first, rebuildTexts() fills them, and placeLayout() then reads which slots have content and puts
// everything on the page.
void CalculatorScreen::buildScreen() {
    rebuildAppBar();

    // The slots that show and hide with their cards stand in the screen from the start: shown
    // without a parent, a widget would open as a window of its own (and take the keyboard from
    // the application's window) until the layout takes it.
    m_descSlot = new QWidget(this);
    (new QVBoxLayout(m_descSlot))->setContentsMargins(0, 0, 0, 0);
    m_form = new CalcForm(
        m_calcId, m_calculator->fields, m_values, m_shownLang,
        [this](const CalcValues& values) { onValuesChanged(values); },
        [this] { return todayOf(container()); });

    m_buttons = new QWidget;
    auto* buttons = new QHBoxLayout(m_buttons);
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->setSpacing(10);
    // Both buttons are made without a label; rebuildTexts() sets it in the current language. They
    // get m_buttons as parent at once, which is where rebuildTexts() searches for them.
    auto* calculateButton = new ActionButton(
        ActionButton::Look::filled, QStringLiteral("calculate_outlined"), {}, false, m_buttons);
    calculateButton->setObjectName(QStringLiteral("calculateButton"));
    auto* resetButton = new ActionButton(ActionButton::Look::outlined,
                                         QStringLiteral("refresh_rounded"), {}, false, m_buttons);
    resetButton->setObjectName(QStringLiteral("resetButton"));
    buttons->addWidget(calculateButton, 1);
    buttons->addWidget(resetButton, 0);
    connect(calculateButton, &QAbstractButton::clicked, this, &CalculatorScreen::calculate);
    connect(resetButton, &QAbstractButton::clicked, this, &CalculatorScreen::reset);

    m_resultSlot = new QWidget;
    (new QVBoxLayout(m_resultSlot))->setContentsMargins(0, 0, 0, 0);
    m_resultSlot->layout()->setSpacing(0);
    m_extSlot = new QWidget(this);
    (new QVBoxLayout(m_extSlot))->setContentsMargins(0, 0, 0, 0);
    m_footerSlot = new QWidget;
    (new QVBoxLayout(m_footerSlot))->setContentsMargins(0, 0, 0, 0);

    rebuildTexts();
    // The first choice comes from the width at construction; resizeEvent() corrects it when the
    // real size falls on the other side of wideMinWidth.
    m_wide = width() >= wideMinWidth;
    placeLayout();
    // Comes after m_wide is known, because without a result the wide page shows a hint and the
    // narrow one hides the slot.
    showResult(false);
}

void CalculatorScreen::rebuildAppBar() {
    if (!m_calculator) {
        return;
    }
    const QString language = lang();
    auto& favorites = container().get(favoritesProvider);
    // current() is read only once the favourites have a value. Until then the star is an outline,
    // and the changed signal builds the bar again when they arrive.
    const bool favorite = favorites.state().hasValue() && favorites.current().contains(m_calcId);

    QWidget* title = CorAppBar::makeTitle(i18n::plainText(i18n::calcShort(m_calcId, language)));
    title->setObjectName(QStringLiteral("calculatorTitle"));

    // The bar is built again when the favourite changes: a star that had the focus keeps it.
    const bool starHadFocus = m_star && m_star->hasFocus();
    RoundIconButton* star = makeFavoriteStar(favorite, language);
    connect(star, &QAbstractButton::clicked, this, &CalculatorScreen::toggleFavorite);
    m_star = star;

    CorAppBar::Options options;
    options.elevation = 0;
    options.actions = {star};
    setAppBar(makeAppBar(title, options, false));
    // The focus is given only after setAppBar() has put the star into the screen. The Tab reason
    // marks it as keyboard focus, as if the user had stepped there.
    if (starHadFocus) {
        star->setFocus(Qt::TabFocusReason);
    }
}

void CalculatorScreen::toggleFavorite() {
    // Changes only the provider. The star follows through the changed signal, which calls
    // rebuildAppBar(), so a toggle made elsewhere reaches this bar in the same way.
    container().get(favoritesProvider).toggle(m_calcId);
}

void CalculatorScreen::rebuildTexts() {
    const QString language = lang();

    // The object names have to match those given in buildScreen(): findChild() returns null for an
    // unknown name, and the result is used without a test.
    m_buttons->findChild<ActionButton*>(QStringLiteral("calculateButton"))
        ->setLabel(i18n::t(QStringLiteral("ui.calculate"), language));
    m_buttons->findChild<ActionButton*>(QStringLiteral("resetButton"))
        ->setLabel(i18n::t(QStringLiteral("ui.reset"), language));

    kit::clearLayout(m_descSlot->layout());
    // A null card means there is no text to show. The slot is then hidden, since a visible empty
    // slot would still cost the column its spacing of 14 pixels.
    if (QWidget* card = makeDescCard()) {
        m_descSlot->layout()->addWidget(card);
        m_descSlot->show();
    } else {
        m_descSlot->hide();
    }
    kit::clearLayout(m_extSlot->layout());
    if (QWidget* card = makeExtendedInfoCard()) {
        m_extSlot->layout()->addWidget(card);
        m_extSlot->show();
    } else {
        m_extSlot->hide();
    }
    kit::clearLayout(m_footerSlot->layout());
    m_footerSlot->layout()->addWidget(makeFooter());
}

void CalculatorScreen::placeLayout() {
    // Take the moving parts out of the old layout before it goes.
    for (QWidget* part : {static_cast<QWidget*>(m_descSlot), static_cast<QWidget*>(m_form.data()),
                          static_cast<QWidget*>(m_buttons), static_cast<QWidget*>(m_resultSlot),
                          static_cast<QWidget*>(m_extSlot), static_cast<QWidget*>(m_footerSlot)}) {
        // Without this step the parts would still be children of the old page and be destroyed
        // along with it, taking the typed input and the shown result with them. Changing the
        // parent also hides a widget, which is why the parts are shown again further down.
        part->setParent(nullptr);
    }
    auto* host = new QWidget;
    host->setObjectName(m_wide ? QStringLiteral("calculatorWide")
                               : QStringLiteral("calculatorNarrow"));
    auto* centre = new QHBoxLayout(host);
    centre->setContentsMargins(0, 0, 0, 0);
    auto* body = new QWidget(host);
    body->setMaximumWidth(bodyMaxWidth);
    body->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    // The body keeps at most 900 pixels; the stretches share what is left.
    centre->addStretch(1);
    // With the limit of 900, a page of 1400 pixels leaves 500, or 250 on each side. On a page of
    // 600 the weights 1, 1000 and 1 leave the body nearly the full width, about 599 pixels.
    centre->addWidget(body, 1000);
    centre->addStretch(1);
    auto* bodyLayout = new QHBoxLayout(body);
    bodyLayout->setContentsMargins(0, 0, 0, 0);
    bodyLayout->setSpacing(0);

    const auto column = [](QWidget* content) {
        auto* layout = new QVBoxLayout(content);
        layout->setContentsMargins(16, 16, 16, 24);
        layout->setSpacing(14);
        return layout;
    };

    // One scroll area holds everything in reading order, with the result directly below the
    // buttons. The stretch pushes the footer to the bottom when the content is shorter than the
    // page.
    if (!m_wide) {
        auto* content = new QWidget;
        QVBoxLayout* layout = column(content);
        layout->addWidget(m_descSlot);
        layout->addWidget(m_form);
        layout->addWidget(m_buttons);
        layout->addWidget(m_resultSlot);
        layout->addWidget(m_extSlot);
        layout->addStretch(1);
        layout->addWidget(m_footerSlot);
        bodyLayout->addWidget(makeScroll(content));
    } else {
        // The two columns scroll separately, so the result stays in view while a long form is
        // scrolled. Their weights of 5 and 4 split a body of 900 pixels into about 500 and 400.
        auto* left = new QWidget;
        QVBoxLayout* leftLayout = column(left);
        leftLayout->addWidget(m_descSlot);
        leftLayout->addWidget(m_form);
        leftLayout->addWidget(m_buttons);
        leftLayout->addWidget(m_extSlot);
        leftLayout->addStretch(1);
        leftLayout->addWidget(m_footerSlot);
        auto* right = new QWidget;
        QVBoxLayout* rightLayout = column(right);
        rightLayout->addWidget(m_resultSlot);
        rightLayout->addStretch(1);
        auto* divider = new Divider(nullptr, Qt::Vertical);
        bodyLayout->addWidget(makeScroll(left), 5);
        bodyLayout->addWidget(divider);
        bodyLayout->addWidget(makeScroll(right), 4);
    }
    // Shown only now that each part has a parent again; shown earlier, it would open as a window
    // of its own. The result slot is included, and the callers let showResult() settle its
    // visibility afterwards.
    for (QWidget* part :
         {static_cast<QWidget*>(m_form.data()), static_cast<QWidget*>(m_buttons),
          static_cast<QWidget*>(m_resultSlot), static_cast<QWidget*>(m_footerSlot)}) {
        part->show();
    }
    // These two depend on their content: a slot without a card stays hidden, as rebuildTexts()
    // left it.
    m_descSlot->setVisible(!m_descSlot->layout()->isEmpty());
    m_extSlot->setVisible(!m_extSlot->layout()->isEmpty());
    setBody(host);
}

void CalculatorScreen::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (!m_calculator) {
        return;
    }
    const bool wide = width() >= wideMinWidth;
    // Only crossing wideMinWidth moves the widgets; any other resize is left to the layouts.
    if (wide != m_wide) {
        m_wide = wide;
        placeLayout();
        // The empty state differs between the two forms of the page, so the slot has to be drawn
        // again. Nothing has been computed, hence no fade.
        showResult(false);
    }
}

void CalculatorScreen::onValuesChanged(const CalcValues& values) {
    // Stored first, because computeNow() evaluates m_values and reads the warnings from the form.
    m_values = values;
    m_form->setValues(m_values);
    computeNow();
}

// Takes the same path as typing. Pressing the button again with unchanged values leaves the panel
// as it is, but a rejected input brings its notice up once more.
void CalculatorScreen::calculate() {
    if (m_calculator) {
        computeNow();
    }
}

void CalculatorScreen::reset() {
    if (!m_calculator) {
        return;
    }
    m_values = {};
    m_form->setValues(m_values);
    // The result ends up absent and is not computed from empty values, so the wide page returns to
    // its hint and the narrow one hides the slot.
    m_result.reset();
    showResult(false);
}

void CalculatorScreen::computeNow() {
    // The old result and its warnings are copied before anything changes; they decide below
    // whether the panel is drawn again and whether it fades in.
    const std::optional<CalculatorResult> previous = m_result;
    const QList<CalcForm::FieldWarning> previousWarnings = m_shownWarnings;
    ComputeOutcome outcome;
    try {
        // The language and the day are read for each evaluation, so the texts and any date
        // arithmetic follow the current settings.
        outcome =
            m_calculator->compute.evaluate(m_values, ComputeContext{lang(), todayOf(container())});
    } catch (const std::exception&) {
        // An evaluation that throws leaves no result at all: the old panel goes too, as it no
        // longer matches the fields, and the notice explains why.
        m_result.reset();
        showResult(false);
        showInvalidInputNotice();
        return;
    }
    m_result = outcome.result;
    if (outcome.inputRejected) {
        // A result the quantity cannot take: the incomplete-input result stands, with the
        // notice to check the input.
        showInvalidInputNotice();
    }
    // Only a first result, a new value or a new label counts as a change worth a fade. If just the
    // interpretation differs, the panel is replaced at once, so typing does not make it flicker.
    const bool changed =
        !previous || previous->value != m_result->value || previous->label != m_result->label;
    // The warnings are compared as well, because the same result can come with different marks,
    // and the panel repeats those marks.
    if (previous && *previous == *m_result && m_form->warnings() == previousWarnings) {
        return;
    }
    showResult(changed);
}

void CalculatorScreen::showInvalidInputNotice() {
    const AppTheme& theme = this->theme();
    FloatingNotice::show(this, invalidInputText(lang()), theme.error, theme.onError);
}

QString CalculatorScreen::inputWarningTitle(const QString& lang) {
    return i18n::t(QStringLiteral("ui.inputWarningTitle"), lang);
}

// Draws the stored m_result without evaluating anything, so it can be called after a layout, theme
// or language change. The slot is emptied first and then gets either the hint, nothing, or the
// panel with its rule banners and source card.
void CalculatorScreen::showResult(bool animate) {
    // The slot is missing when the calculator is unknown.
    if (!m_resultSlot) {
        return;
    }
    kit::clearLayout(m_resultSlot->layout());
    auto* layout = static_cast<QVBoxLayout*>(m_resultSlot->layout());
    // Has to be set before makeResultPanel(), which reads it. computeNow() also compares it with
    // the form's warnings next time, so it must describe what is really on the page.
    m_shownWarnings = m_result && m_form ? m_form->warnings() : QList<CalcForm::FieldWarning>{};
    if (!m_result) {
        if (m_wide) {
            layout->addWidget(makeEmptyResultHint());
            m_resultSlot->show();
        } else {
            // Hidden and not just empty, so that the narrow column leaves no double spacing
            // between the buttons and the card below.
            m_resultSlot->hide();
        }
        return;
    }
    m_resultSlot->show();
    auto* area = new QWidget;
    area->setObjectName(QStringLiteral("resultArea"));
    auto* column = new QVBoxLayout(area);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    column->addWidget(makeResultPanel(*m_result));
    // One banner for each rule that applies to this calculator and result, in the order in which
    // they are returned.
    for (const ScoreRule& rule : conditions::applicableRules(m_calcId, *m_result)) {
        column->addWidget(new RuleBanner(rule, lang(), nullptr));
    }
    if (QWidget* source = makeSourceCard()) {
        column->addSpacing(4);
        column->addWidget(source);
    }
    layout->addWidget(area);
    // On a screen that is not visible nobody would see the fade, so the panel simply appears in
    // full.
    if (animate && isVisible()) {
        auto* effect = new QGraphicsOpacityEffect(area);
        effect->setOpacity(0);
        area->setGraphicsEffect(effect);
        // A child of the area, as the effect is too: if a new result clears the slot during the
        // fade, deleting the area ends both.
        auto* fade = new QPropertyAnimation(effect, "opacity", area);
        fade->setDuration(resultAnimationMs);
        fade->setEasingCurve(QEasingCurve::OutCubic);
        fade->setStartValue(0.0);
        fade->setEndValue(1.0);
        // The effect is removed once the area is opaque. While it is set, the panel is painted
        // through an intermediate image, which is wasted work at full opacity.
        connect(fade, &QPropertyAnimation::finished, area,
                [area] { area->setGraphicsEffect(nullptr); });
        fade->start(QAbstractAnimation::DeleteWhenStopped);
    }
}

QWidget* CalculatorScreen::makeDescCard() {
    const QString language = lang();
    const AppTheme& theme = this->theme();
    const QString description = lookupExists(i18n::calcDesc(m_calcId, language));
    // Without a description there is no card, and with it go the reference line and the badge. The
    // reference can still appear in the source card once there is a result.
    if (description.isEmpty()) {
        return nullptr;
    }
    const QColor accent = QColor::fromRgba(m_calculator->iconColor);
    auto* card =
        new Card(CardLook::surface(theme).withTopBar(accent, AppTheme::withOpacity(accent, 0.3)));
    card->setObjectName(QStringLiteral("descCard"));
    QVBoxLayout* column = columnOf(card->column(), 14, 16, 14, 14, 10);
    auto* row = new QHBoxLayout;
    row->setSpacing(10);
    // makeIconTile() uses one tint for both themes, so the stronger one for the dark theme is
    // chosen here.
    row->addWidget(makeIconTile(m_calculator->icon, accent, 34, 20, theme.isDark ? 0.18 : 0.12), 0,
                   Qt::AlignTop);
    TextStyle style = theme.bodySmall;
    style.color = theme.mutedOn(theme.cardColor);
    row->addWidget(makeLinkedText(description, style), 1);
    column->addLayout(row);

    const QString reference = referenceText(m_calcId, language);
    if (!reference.isEmpty()) {
        const std::optional<QString> address = calculator_references::address(m_calcId);
        // With an address the line is a button (Tab, Enter and Space reach it); without one it
        // is plain text.
        QWidget* line = nullptr;
        if (address) {
            auto* button = new ClickableCard(lookOf(Qt::transparent, Qt::transparent, 4));
            button->column()->setContentsMargins(0, 0, 0, 0);
            button->setAccessibleName(i18n::plainText(reference));
            connect(button, &QAbstractButton::clicked, this, [this] { openReference(); });
            line = button;
        } else {
            line = new QWidget;
        }
        line->setObjectName(QStringLiteral("referenceLine"));
        line->setProperty("tappable", address.has_value());
        auto* lineLayout = new QHBoxLayout;
        lineLayout->setContentsMargins(0, 0, 0, 0);
        lineLayout->setSpacing(4);
        // The two kinds of line take the layout differently: the clickable card already has a
        // column of its own, to which the row is added, while the plain widget gets the row as its
        // layout.
        if (auto* button = qobject_cast<ClickableCard*>(line)) {
            button->column()->addLayout(lineLayout);
        } else {
            line->setLayout(lineLayout);
        }
        const QColor muted = theme.mutedOn(theme.cardColor);
        lineLayout->addWidget(
            makeTextLabel(i18n::t(QStringLiteral("ui.reference"), language) + QStringLiteral(": "),
                          TextStyle{12, QFont::DemiBold, muted}),
            0, Qt::AlignTop);
        TextStyle italic = TextStyle{.pixelSize = 12,
                                     .weight = QFont::Normal,
                                     .color = address ? theme.primary : muted,
                                     .italic = true};
        italic.underline = address.has_value();
        TextLabel* text =
            makeTextLabel(i18n::plainText(reference), italic, TextLabel::Wrap::wrapAnywhere);
        text->setObjectName(QStringLiteral("referenceText"));
        lineLayout->addWidget(text, 1);
        if (address) {
            lineLayout->addWidget(
                material_icon::makeLabel(QStringLiteral("open_in_new_rounded"), 14, theme.primary),
                0, Qt::AlignTop);
        }
        column->addWidget(line);
        // Stands inside the reference block, so a standard formula without a reference text gets
        // no badge.
        if (calculator_references::isStandardFormula(m_calcId)) {
            auto* badge = new Card(lookOf(theme.surfaceContainerHighest, theme.divider, 6));
            badge->setObjectName(QStringLiteral("standardFormulaBadge"));
            auto* badgeLayout = new QHBoxLayout;
            badgeLayout->setContentsMargins(0, 0, 0, 0);
            badgeLayout->setSpacing(4);
            columnOf(badge->column(), 8, 4, 10, 4, 0)->addLayout(badgeLayout);
            const QColor badgeInk = theme.mutedOn(theme.surfaceContainerHighest);
            badgeLayout->addWidget(
                material_icon::makeLabel(QStringLiteral("functions_rounded"), 14, badgeInk));
            badgeLayout->addWidget(
                makeTextLabel(i18n::t(QStringLiteral("ui.standardFormula"), language),
                              TextStyle{11.5, QFont::Medium, badgeInk}));
            column->addWidget(badge, 0, Qt::AlignLeft);
        }
    }
    return card;
}

QWidget* CalculatorScreen::makeExtendedInfoCard() {
    const QString language = lang();
    const AppTheme& theme = this->theme();
    // Null tells rebuildTexts() to hide the slot; extendedText() has already turned blank texts
    // into empty ones.
    const QString extended = extendedText(m_calcId, language);
    if (extended.isEmpty()) {
        return nullptr;
    }
    auto* card = new Card(CardLook::surface(theme));
    card->setObjectName(QStringLiteral("extendedInfoCard"));
    QVBoxLayout* column = columnOf(card->column(), 14, 12, 14, 14, 8);
    auto* header = new QHBoxLayout;
    header->setSpacing(6);
    header->addWidget(
        material_icon::makeLabel(QStringLiteral("lightbulb_outline_rounded"), 18, theme.primary));
    header->addWidget(makeTextLabel(i18n::t(QStringLiteral("ui.recommendations"), language),
                                    TextStyle{14, QFont::DemiBold, theme.primary}),
                      1);
    column->addLayout(header);
    TextStyle style = theme.bodyMedium;
    style.color = theme.onSurface;
    column->addWidget(makeLinkedText(extended, style));
    return card;
}

// Builds the panel from top to bottom: input warnings if there are any, the "result" tag, the
// value with its unit, the label and the interpretation. It also reads m_shownWarnings, so
// showResult() has to refresh that before calling.
QWidget* CalculatorScreen::makeResultPanel(const CalculatorResult& result) {
    const AppTheme& theme = this->theme();
    // Texts in the strong colour, darkened or lightened until they read on the panel.
    const SeverityLook severity = severityLook(result.sevClass, theme);
    const QColor strong = severity.text;
    auto* panel = new Card(lookOf(severity.fill, severity.border, 14));
    panel->setObjectName(QStringLiteral("resultPanel"));
    panel->setProperty("sevClass", int(result.sevClass));
    QVBoxLayout* column = columnOf(panel->column(), 18, 14, 18, 16, 6);

    // Inputs outside their stated range (or unreadable) are marked on the form; the result
    // computed from them carries the same marks.
    if (!m_shownWarnings.isEmpty()) {
        // The translucent error tint is flattened onto the panel's fill first, because
        // readableOn() needs the colour that really lies behind the text to choose a legible one.
        const QColor boxFill = AppTheme::over(
            AppTheme::withOpacity(theme.error, theme.isDark ? 0.16 : 0.08), severity.fill);
        const QColor warn = theme.readableOn(theme.error, boxFill);
        auto* box = new Card(lookOf(boxFill, AppTheme::withOpacity(theme.error, 0.45), 8));
        box->setObjectName(QStringLiteral("resultInputWarning"));
        QVBoxLayout* boxColumn = columnOf(box->column(), 10, 8, 10, 8, 4);
        auto* head = new QHBoxLayout;
        head->setSpacing(6);
        head->addWidget(material_icon::makeLabel(QStringLiteral("warning_rounded"), 16, warn), 0,
                        Qt::AlignTop);
        head->addWidget(
            makeTextLabel(inputWarningTitle(lang()), TextStyle{13, QFont::DemiBold, warn}), 1);
        boxColumn->addLayout(head);
        for (const CalcForm::FieldWarning& warning : m_shownWarnings) {
            // Each line names its field, since the panel stands apart from the form and may even
            // be in another column.
            TextLabel* line = makeTextLabel(warning.label + QStringLiteral(": ") + warning.text,
                                            TextStyle{12, QFont::Medium, warn});
            line->setObjectName(QStringLiteral("resultInputWarningLine"));
            boxColumn->addWidget(line);
        }
        column->addWidget(box);
    }

    auto* tag = new Card(lookOf(AppTheme::withOpacity(strong, 0.14), Qt::transparent, 6));
    columnOf(tag->column(), 8, 3, 8, 3, 0);
    TextLabel* tagText = makeTextLabel(i18n::t(QStringLiteral("ui.result"), lang()).toUpper(),
                                       TextStyle{11, QFont::Bold, strong}, TextLabel::Wrap::elide);
    QFont tagFont = tagText->font();
    tagFont.setLetterSpacing(QFont::AbsoluteSpacing, 0.8);
    tagText->setFont(tagFont);
    tag->column()->addWidget(tagText);
    column->addWidget(tag, 0, Qt::AlignLeft);

    // The value and its unit share a line while they fit; a value longer than the panel is
    // wide (a huge or tiny number) wraps inside itself, and the unit then follows below.
    auto* valueRow = new QWidget;
    valueRow->setObjectName(QStringLiteral("resultValueRow"));
    auto* valueFlow = new FlowLayout(valueRow, 6, Qt::AlignLeft | Qt::AlignBottom);
    const TextStyle valueStyle = TextStyle{36, QFont::Bold, strong};
    const QFont valueFont = valueStyle.font(AppTheme::baseFont());
    TextLabel* value = makeTextLabel(result.value, valueStyle, TextLabel::Wrap::wrapAnywhere);
    value->setObjectName(QStringLiteral("resultValue"));
    valueFlow->addWidget(value);
    if (!result.unit.isEmpty()) {
        const TextStyle unitStyle = TextStyle{15, QFont::Medium, strong};
        const QFont unitFont = unitStyle.font(AppTheme::baseFont());
        TextLabel* unit = makeTextLabel(result.unit, unitStyle, TextLabel::Wrap::wrapAnywhere);
        unit->setObjectName(QStringLiteral("resultUnit"));
        // The unit stands on the value's baseline.
        auto* unitSlot = new QWidget;
        auto* unitLayout = new QVBoxLayout(unitSlot);
        // The flow aligns both parts at the bottom, but the larger font reaches further below its
        // baseline. With descents of 9 and 4 pixels the margin is 5, which lifts the unit onto the
        // same baseline. The lower limit of 0 prevents a negative margin.
        unitLayout->setContentsMargins(
            0, 0, 0,
            std::max(0, int(QFontMetrics(valueFont).descent() - QFontMetrics(unitFont).descent())));
        unitLayout->addWidget(unit);
        valueFlow->addWidget(unitSlot);
    }
    column->addWidget(valueRow);

    TextStyle labelStyle{15, QFont::DemiBold, strong};
    auto* label = makeLinkedText(result.label, labelStyle);
    label->setObjectName(QStringLiteral("resultLabel"));
    column->addWidget(label);
    // The divider belongs to the interpretation, so without that text the panel ends with the
    // label and no loose line.
    if (!result.interpretation.isEmpty()) {
        auto* divider = new Divider;
        divider->setTone(AppTheme::withOpacity(strong, 0.25));
        column->addSpacing(4);
        column->addWidget(divider);
        column->addSpacing(4);
        TextStyle noteStyle{12, QFont::Normal, strong};
        auto* note = makeLinkedText(result.interpretation, noteStyle);
        note->setObjectName(QStringLiteral("resultInterpretation"));
        column->addWidget(note);
    }
    return panel;
}

QWidget* CalculatorScreen::makeSourceCard() {
    const QString language = lang();
    const AppTheme& theme = this->theme();
    const QString reference = referenceText(m_calcId, language);
    const std::optional<QString> address = calculator_references::address(m_calcId);
    // Either a text or an address is enough for a card; only when both are missing is there none,
    // and showResult() then leaves out the spacing too.
    if (reference.isEmpty() && !address) {
        return nullptr;
    }
    // With an address the whole card is a button that opens it.
    QWidget* card = nullptr;
    // Both kinds of card have a column but are created as different types, so the pointer is taken
    // from each branch and the content below is built once for both.
    QVBoxLayout* column = nullptr;
    if (address) {
        auto* button = new ClickableCard(CardLook::surface(theme));
        button->setAccessibleName(i18n::t(QStringLiteral("ui.source"), language));
        connect(button, &QAbstractButton::clicked, this, [this] { openReference(); });
        column = button->column();
        card = button;
    } else {
        auto* plain = new Card(CardLook::surface(theme));
        column = plain->column();
        card = plain;
    }
    card->setObjectName(QStringLiteral("sourceCard"));
    card->setProperty("tappable", address.has_value());
    columnOf(column, 14, 12, 14, 12, 6);
    auto* header = new QHBoxLayout;
    header->setSpacing(6);
    header->addWidget(
        material_icon::makeLabel(QStringLiteral("verified_outlined"), 18, theme.primary));
    header->addWidget(makeTextLabel(i18n::t(QStringLiteral("ui.source"), language),
                                    TextStyle{14, QFont::DemiBold, theme.primary}),
                      1);
    if (address) {
        header->addWidget(
            material_icon::makeLabel(QStringLiteral("open_in_new_rounded"), 16, theme.primary));
    }
    column->addLayout(header);
    // With no reference text the address itself is shown. Reading it is valid here, because the
    // early return has ruled out that both are missing.
    const QString shown = reference.isEmpty() ? *address : i18n::plainText(reference);
    column->addWidget(
        makeTextLabel(shown,
                      TextStyle{.pixelSize = 12,
                                .weight = QFont::Normal,
                                .color = address ? theme.primary : theme.mutedOn(theme.cardColor),
                                .italic = true},
                      TextLabel::Wrap::wrapAnywhere));
    return card;
}

QWidget* CalculatorScreen::makeEmptyResultHint() {
    const QString language = lang();
    const AppTheme& theme = this->theme();
    const CardLook look = CardLook::faint(theme);
    // The hint's texts are the muted grey, as dark (light) as they must be to read on the box.
    const QColor muted = theme.mutedOn(AppTheme::over(look.fill, theme.pageBackground));
    auto* box = new Card(look);
    box->setObjectName(QStringLiteral("emptyResultHint"));
    box->setMinimumHeight(220);
    QVBoxLayout* column = columnOf(box->column(), 20, 28, 20, 28, 10);
    // Together with the stretch at the end this centres the icon and the texts when the box is
    // higher than they need, as its minimum height can make it.
    column->addStretch(1);
    auto* circle = makeIconTile(QStringLiteral("calculate_outlined"), theme.primary, 72, 40, 0.08);
    column->addWidget(circle, 0, Qt::AlignHCenter);
    TextLabel* title = makeTextLabel(i18n::t(QStringLiteral("ui.calculate"), language),
                                     TextStyle{14, QFont::DemiBold, muted});
    title->setObjectName(QStringLiteral("emptyResultTitle"));
    title->setAlignment(Qt::AlignCenter);
    column->addWidget(title);
    TextLabel* hint = makeTextLabel(emptyResultHint(language), TextStyle{12, QFont::Normal, muted});
    hint->setObjectName(QStringLiteral("emptyResultText"));
    hint->setAlignment(Qt::AlignCenter);
    column->addWidget(hint);
    column->addStretch(1);
    return box;
}

void CalculatorScreen::openReference() {
    // Looked up on each click and not handed over by the caller; the description card and the
    // source card both end here.
    const std::optional<QString> address = calculator_references::address(m_calcId);
    if (!address) {
        return;
    }
    const QUrl url(*address, QUrl::StrictMode);
    // isValid() alone is not enough: a text such as "page/one" parses as a valid relative URL, but
    // without a scheme there is nothing to open it with.
    if (!url.isValid() || url.scheme().isEmpty()) {
        return;
    }
    UriHelper::launchWithFallback(this, container(), url, lang(),
                                  UriHelper::LaunchMode::externalApplication);
}

// Opens the summary at most once per screen, and only if it was asked for, the calculator exists
// and the language has been loaded. Otherwise the texts could appear in a language that changes a
// moment later.
void CalculatorScreen::maybeShowLinkedSummary() {
    if (!m_showLinkedSummary || m_summaryOpened || !m_calculator ||
        container().get(languageProvider).state().loading) {
        return;
    }
    // Set when the opening is scheduled and not when it happens, so a second call before the timer
    // fires does not queue another dialog.
    m_summaryOpened = true;
    QPointer<CalculatorScreen> self(this);
    // Waits for the event loop, so the dialog does not open in the middle of the constructor or a
    // settings change. With the screen as context, the timer is dropped if the screen is destroyed
    // first.
    QTimer::singleShot(0, this, [self] {
        if (self) {
            self->openLinkedSummary();
        }
    });
}

void CalculatorScreen::openLinkedSummary() {
    const QString language = lang();
    const AppTheme& theme = this->theme();
    const QColor accent = QColor::fromRgba(m_calculator->iconColor);
    // The form is chosen once, by the page at this moment: a dialog on the wide page, a sheet at
    // the bottom on the narrow one. Both are used as a DialogFrame from here on.
    DialogFrame* dialog = m_wide ? new DialogFrame(this) : new BottomSheet(this);
    dialog->setObjectName(m_wide ? QStringLiteral("linkedSummaryDialog")
                                 : QStringLiteral("linkedSummarySheet"));
    // The dialog deletes itself when it is accepted or closed, so nothing here has to free it.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(i18n::t(QStringLiteral("ui.quickSummary"), language));
    dialog->setAccessibleName(dialog->windowTitle());
    dialog->setWidthRange(320, 560);
    auto* outer = new QVBoxLayout(dialog);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    // In the sheet the top margin is the room kept for its handle, in place of the dialog's 20
    // pixels.
    column->setContentsMargins(20, m_wide ? 20 : BottomSheet::handleRoom, 20, 8);
    column->setSpacing(12);
    auto* header = new QHBoxLayout;
    header->setSpacing(12);
    header->addWidget(makeIconTile(m_calculator->icon, accent, 40, 22, 0.14));
    auto* titles = new QVBoxLayout;
    titles->setSpacing(2);
    titles->addWidget(makeTextLabel(i18n::t(QStringLiteral("ui.quickSummary"), language),
                                    TextStyle{13, QFont::Bold, theme.primary}));
    titles->addWidget(makeTextLabel(i18n::plainText(i18n::calcShort(m_calcId, language)),
                                    TextStyle{16, QFont::Bold, theme.titleText}));
    header->addLayout(titles, 1);
    column->addLayout(header);
    const QString description = lookupExists(i18n::calcDesc(m_calcId, language));
    TextStyle body = theme.bodyMedium;
    body.color = theme.onSurface;
    // Each of the three texts is optional, and one that is missing takes its heading along. With
    // none of them the dialog still shows the header and the button.
    if (!description.isEmpty()) {
        column->addWidget(makeLinkedText(description, body));
    }
    const QString extended = extendedText(m_calcId, language);
    if (!extended.isEmpty()) {
        column->addWidget(makeTextLabel(i18n::t(QStringLiteral("ui.recommendations"), language),
                                        TextStyle{14, QFont::Bold, theme.primary}));
        column->addWidget(makeLinkedText(extended, body));
    }
    const QString reference = referenceText(m_calcId, language);
    if (!reference.isEmpty()) {
        column->addWidget(makeTextLabel(i18n::t(QStringLiteral("ui.reference"), language) +
                                            QStringLiteral(": ") + i18n::plainText(reference),
                                        TextStyle{.pixelSize = 12,
                                                  .weight = QFont::Normal,
                                                  .color = theme.mutedOn(theme.pageBackground),
                                                  .italic = true},
                                        TextLabel::Wrap::wrapAnywhere));
    }
    auto* scroll = makeScroll(content);
    outer->addWidget(scroll, 1);
    dialog->setScrollContent(content);
    // The answer stays in view below the scrolled text, whatever its length.
    auto* footer = new QHBoxLayout;
    footer->setContentsMargins(20, 4, 20, 16);
    footer->addStretch(1);
    auto* proceed = new ActionButton(ActionButton::Look::filled, {},
                                     i18n::t(QStringLiteral("ui.continue"), language));
    proceed->setObjectName(QStringLiteral("summaryContinue"));
    connect(proceed, &QAbstractButton::clicked, dialog, &QDialog::accept);
    footer->addWidget(proceed);
    outer->addLayout(footer);
    dialog->setDefaultButton(proceed);
    m_summary = dialog;
    // open() returns at once and blocks only the window below, unlike exec(), so the rest of the
    // application keeps running in the normal event loop.
    dialog->open();
}
