/*
 * Builds one page on which several calculators are filled in and computed together. The
 * constructor settles the calculators and the optional condition, and build() creates the input
 * cards once; refresh() then relabels those cards in place and replaces the condition strip, the
 * results and the footer. An edit in a form goes through updateCalculatorValues() into m_values
 * and from there to the other forms, while computeAll() reads m_values, stores m_results and
 * redraws the results. The cards have to outlive language and theme changes because they hold the
 * user's input.
 */
#include "ui/screens/combined_assessment_screen.h"

#include "core/data/all_calculators.h"
#include "core/data/clinical_conditions.h"
#include "core/data/l10n/i18n.h"
#include "core/data/score_rules.h"
#include "core/services/combined_assessment_sync.h"
#include "system/providers/language_provider.h"
#include "system/providers/theme_provider.h"
#include "ui/kit/action_button.h"
#include "ui/kit/card.h"
#include "ui/kit/clear_layout.h"
#include "ui/kit/icon_tile.h"
#include "ui/kit/material_icon.h"
#include "ui/kit/page_max_width.h"
#include "ui/kit/plain_text.h"
#include "ui/kit/text_label.h"
#include "ui/kit/transparent_scroll_area.h"
#include "ui/platform/clock_provider.h"
#include "ui/router.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/severity_look.h"
#include "ui/widgets/calc_form.h"
#include "ui/widgets/cor_app_bar.h"
#include "ui/widgets/linked_text.h"
#include "ui/widgets/rule_banner.h"
#include "ui/widgets/site_footer.h"

#include <QDate>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

constexpr int columnMaxWidth = 900;
constexpr int sidePadding = 16;
constexpr int verticalPadding = 24;

// An invalid border colour means no border: the width becomes 0, as for the interpretation shade,
// which passes QColor().
CardLook lookOf(const QColor& fill, const QColor& border, double radius,
                CardLook::Shadow shadow = CardLook::Shadow::none) {
    CardLook look;
    look.fill = fill;
    look.border = border;
    look.borderWidth = border.isValid() ? 1 : 0;
    look.radius = radius;
    look.shadow = shadow;
    return look;
}

// A calculator icon in a circle tinted with its accent colour.
IconTile* iconCircle(const QString& iconName, const QColor& color, double tint, int side,
                     int iconSize) {
    // One tint serves both themes here, so a caller that wants another strength in the dark has to
    // choose it itself, as rebuildResults() does with 0.20 against 0.15.
    IconTileLook look = IconTileLook::round(side, iconSize);
    look.lightTint = tint;
    look.darkTint = tint;
    return new IconTile(iconName, color, look);
}

// Adjusts the layout the card already has and hands it back; callers add to that one instead of
// giving the card a second layout.
QVBoxLayout* columnOf(Card* card, int left, int top, int right, int bottom, int spacing) {
    card->column()->setContentsMargins(left, top, right, bottom);
    card->column()->setSpacing(spacing);
    return card->column();
}

// A label a narrow row may wrap but never squeeze past its longest word: "CURB-65" stays whole
// beside a wide result, a unit never stands one letter a line.
void keepWordsWhole(TextLabel* label) {
    // The text is measured in the label's current font, so both must be set before this call, and
    // a later change of either needs another one. A widest word of 40.2 pixels gives a minimum
    // width of 41 + 1 = 42.
    const QFontMetricsF metrics(label->font());
    double widest = 0;
    for (const QString& word : label->text().split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        widest = std::max(widest, metrics.horizontalAdvance(word));
    }
    label->setMinimumWidth(int(std::ceil(widest)) + 1);
}

// The compact value of a result: value, unit and label in the colour of its severity.
QWidget* makeResultBadge(const CalculatorResult& result, const AppTheme& theme, QWidget* parent) {
    // The texts in the severity colour, darkened or lightened until they read on the badge.
    const SeverityLook severity = severityLook(result.sevClass, theme);
    const QColor fg = severity.text;
    auto* badge = new Card(lookOf(severity.fill, severity.border, 6), parent);
    badge->setObjectName(QStringLiteral("resultBadge"));
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    columnOf(badge, 10, 6, 10, 6, 0)->addLayout(row);
    auto* value = makeTextLabel(result.value, TextStyle{15, QFont::ExtraBold, fg},
                                TextLabel::Wrap::wrapAnywhere, badge);
    value->setObjectName(QStringLiteral("resultValue"));
    keepWordsWhole(value);
    row->addWidget(value, 0, Qt::AlignVCenter);
    if (!result.unit.isEmpty()) {
        row->addSpacing(3);
        auto* unit = makeTextLabel(result.unit, TextStyle{11, QFont::Normal, fg},
                                   TextLabel::Wrap::wrapAnywhere, badge);
        unit->setObjectName(QStringLiteral("resultUnit"));
        keepWordsWhole(unit);
        row->addWidget(unit, 0, Qt::AlignVCenter);
    }
    // Converted to plain text before the test, so a label that comes out empty adds neither the
    // text nor the gap in front of it.
    const QString labelText = i18n::plainText(result.label);
    if (!labelText.isEmpty()) {
        row->addSpacing(6);
        auto* label = makeTextLabel(labelText, TextStyle{11, QFont::Normal, fg},
                                    TextLabel::Wrap::wrapWords, badge);
        label->setObjectName(QStringLiteral("resultLabel"));
        // The label is the one part with a width cap: a long one wraps within 220 pixels instead
        // of pushing the calculator's name aside.
        label->setMaximumWidth(220);
        row->addWidget(label, 0, Qt::AlignVCenter);
    }
    // Maximum keeps the badge from growing past its size hint, so the spare width of the row goes
    // to the names beside it.
    badge->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Preferred);
    return badge;
}

// Compares by value because applicableRules() returns a list of ScoreRule objects, which cannot be
// matched by address with those of scoreRules(). Two rules with the same calculator, message and
// predicate count as one.
bool sameRule(const ScoreRule& a, const ScoreRule& b) {
    return a.calcId == b.calcId && a.messageKey == b.messageKey && a.predicate == b.predicate;
}

// Keeps order and repeats and skips ids the registry does not know: "a", "x", "a" with an unknown
// "x" gives two entries for "a".
CalculatorList resolveCalculators(const QStringList& ids) {
    CalculatorList calculators;
    for (const QString& id : ids) {
        if (CalculatorPtr calculator = all_calculators::findDefinedCalculatorById(id)) {
            calculators.append(calculator);
        }
    }
    return calculators;
}

} // namespace

// One input card: the calculator's icon, names and form.
struct CombinedAssessmentScreen::InputCard {
    CalculatorPtr calculator;
    // The widgets belong to their Qt parents, with the frame a child of the page; the struct only
    // points at them and deletes none.
    QFrame* frame = nullptr;
    TextLabel* name = nullptr;
    TextLabel* description = nullptr;
    CalcForm* form = nullptr;
};

CombinedAssessmentScreen::CombinedAssessmentScreen(StateContainer& container, Router& router,
                                                   QStringList calcIds,
                                                   std::optional<QString> conditionId,
                                                   QWidget* parent)
    : CombinedAssessmentScreen(container, router, resolveCalculators(calcIds),
                               std::move(conditionId), parent) {}

// Both ways of construction end here. The condition is copied into m_condition, so later code does
// not depend on the pointer from the lookup; an unknown id leaves it empty, which the other
// methods read as "no condition".
CombinedAssessmentScreen::CombinedAssessmentScreen(StateContainer& container, Router& router,
                                                   CalculatorList calculators,
                                                   std::optional<QString> conditionId,
                                                   QWidget* parent)
    : ScreenScaffold(container, router, parent), m_calculators(std::move(calculators)) {
    setObjectName(QStringLiteral("combinedAssessmentScreen"));
    if (conditionId) {
        if (const ClinicalCondition* condition = conditions::findCondition(*conditionId)) {
            m_condition = *condition;
        }
    }
    build();
    watch(watchGate);
}

// Defined here, where InputCard is a complete type: the unique_ptr elements of m_cards cannot be
// destroyed from the header, which only declares the struct.
CombinedAssessmentScreen::~CombinedAssessmentScreen() = default;

void CombinedAssessmentScreen::fill() {
    refresh();
}

void CombinedAssessmentScreen::settingsChanged() {
    // The forms hold what the user typed: everything is relabelled in place.
    refill();
}

// Runs once, from the constructor. It creates the parts that stay for the life of the page and
// empty placeholders for those that are replaced, then lets refresh() fill in the texts, so
// wording and theme colours are kept up to date in one place.
void CombinedAssessmentScreen::build() {
    const QString code = lang();
    // Set before the forms are created with the same code, so the refresh() at the end does not
    // set their language a second time.
    m_appliedLang = code;
    rebuildAppBar();

    auto* scroll = new TransparentScrollArea(this);
    scroll->setObjectName(QStringLiteral("combinedScroll"));
    auto* content = new QWidget();
    content->setObjectName(QStringLiteral("combinedContent"));
    content->setAutoFillBackground(false);
    auto* contentColumn = new QVBoxLayout(content);
    contentColumn->setContentsMargins(0, 0, 0, 0);
    contentColumn->setSpacing(0);
    // The page content: a column of at most 900 pixels (plus its side padding), centred.
    auto* page = new QWidget;
    m_column = new QVBoxLayout(page);
    m_column->setContentsMargins(sidePadding, verticalPadding, sidePadding, verticalPadding);
    m_column->setSpacing(0);
    // The cap includes the side padding: 900 + 2 * 16 = 932 pixels for the page leave 900 for its
    // content.
    contentColumn->addWidget(new PageMaxWidth(page, content, columnMaxWidth + 2 * sidePadding));
    scroll->setWidget(content);
    setBody(scroll);

    // 2. The condition strip (rebuilt with texts and theme).
    m_conditionHeader = new QWidget(page);
    // An empty placeholder that marks the position. rebuildConditionHeader() swaps it for the real
    // strip and needs a widget in this place to swap.
    m_column->addWidget(m_conditionHeader);

    // 3. The input cards.
    const AppTheme& theme = this->theme();
    // Without calculators there is no heading and m_patientInfo stays null, which refresh() checks
    // for.
    if (!m_calculators.isEmpty()) {
        m_patientInfo = makeTextLabel(QString(), TextStyle{16, QFont::Bold, theme.titleText},
                                      TextLabel::Wrap::wrapWords, page);
        m_patientInfo->setObjectName(QStringLiteral("patientInfoHeading"));
        m_column->addWidget(m_patientInfo);
        m_column->addSpacing(12);
        for (const CalculatorPtr& calculator : m_calculators) {
            auto card = std::make_unique<InputCard>();
            card->calculator = calculator;
            card->frame = new QFrame(page);
            card->frame->setObjectName(QStringLiteral("combinedInputCard"));
            card->frame->setProperty("corCard", true);
            card->frame->setProperty("calcId", calculator->id);
            auto* cardColumn = new QVBoxLayout(card->frame);
            cardColumn->setContentsMargins(16, 14, 16, 16);
            cardColumn->setSpacing(12);
            auto* header = new QHBoxLayout();
            header->setSpacing(12);
            const QColor accent = QColor::fromRgba(calculator->iconColor);
            header->addWidget(iconCircle(calculator->icon, accent, 0.12, 36, 20), 0, Qt::AlignTop);
            auto* names = new QVBoxLayout();
            names->setSpacing(2);
            card->name = makeTextLabel(QString(), TextStyle{15, QFont::Bold, theme.titleText},
                                       TextLabel::Wrap::wrapWords, card->frame);
            card->name->setObjectName(QStringLiteral("inputCardName"));
            card->description = makeTextLabel(
                QString(),
                TextStyle{12, QFont::Normal, AppTheme::withOpacity(theme.onSurface, 0.7)},
                TextLabel::Wrap::wrapWords, card->frame);
            card->description->setObjectName(QStringLiteral("inputCardDescription"));
            names->addWidget(card->name);
            names->addWidget(card->description);
            header->addLayout(names, 1);
            cardColumn->addLayout(header);
            // A copy of the id for the callback below, which runs long after this loop has ended.
            // Cards of a repeated calculator carry the same id and so share one entry in m_values.
            const QString id = calculator->id;
            card->form = new CalcForm(
                id, calculator->fields, m_values.value(id), code,
                [this, id](const CalcValues& values) { updateCalculatorValues(id, values); },
                [this] { return todayOf(container()); }, card->frame);
            // The form reports edits through its first callback and asks for today's date through
            // the second, so the date is read when it is needed and not fixed when the page is
            // built.
            cardColumn->addWidget(card->form);
            m_column->addWidget(card->frame);
            m_column->addSpacing(12);
            m_cards.push_back(std::move(card));
        }
        // The last card has already added 12 pixels, so another 12 make the gap above the button
        // 24.
        m_column->addSpacing(24 - 12);
    }

    // 4. Calculate All.
    m_calcAll = new ActionButton(ActionButton::Look::filled, QStringLiteral("calculate"), QString(),
                                 false, page);
    // Created without a text; refresh() sets the text and the accessible name, here and after each
    // language change.
    m_calcAll->setObjectName(QStringLiteral("calcAllButton"));
    connect(m_calcAll, &QAbstractButton::clicked, this, &CombinedAssessmentScreen::computeAll);
    m_column->addWidget(m_calcAll);
    m_column->addSpacing(32);

    // 5.-7. Results and recommendations (rebuilt after each computation).
    m_resultsBlock = new QWidget(page);
    // Another placeholder, replaced by rebuildResults(). The button stands outside this block, so
    // a click can replace the block without destroying the button that sent it.
    m_column->addWidget(m_resultsBlock);
    m_column->addStretch(1);

    // 8. The footer, across the whole width.
    m_footer = new QWidget(content);
    auto* footerSlot = new QVBoxLayout(m_footer);
    footerSlot->setContentsMargins(0, 0, 0, 0);
    contentColumn->addWidget(m_footer);

    refresh();
}

// Also stores the title in m_titleText, from which title() answers. With a condition the bar shows
// its name on an 8 percent tint of its colour, otherwise the general title on the default
// background.
void CombinedAssessmentScreen::rebuildAppBar() {
    const QString code = lang();
    m_titleText = m_condition ? i18n::plainText(i18n::t(
                                    QStringLiteral("conditions.") + m_condition->conditionId, code))
                              : i18n::t(QStringLiteral("ui.combinedScore"), code);
    CorAppBarOptions options;
    options.elevation = 0;
    if (m_condition) {
        options.backgroundColor = AppTheme::withOpacity(QColor::fromRgba(m_condition->color), 0.08);
    }
    setAppBar(makeAppBar(m_titleText, options, true));
}

// Makes a new strip from the current language and theme and puts it where the old one stood.
// Nothing the user entered lives in it, so it can be replaced at any refresh.
void CombinedAssessmentScreen::rebuildConditionHeader() {
    QWidget* parent = m_conditionHeader->parentWidget();
    QWidget* strip = nullptr;
    if (m_condition) {
        const QString code = lang();
        const QColor color = QColor::fromRgba(m_condition->color);
        // The tint is laid over the page background first, because the ink below is chosen to be
        // readable on the colour that really shows and not on a translucent one.
        const QColor fill =
            AppTheme::over(AppTheme::withOpacity(color, 0.10), theme().pageBackground);
        const QColor ink = theme().readableOn(color, fill);
        auto* box = new Card(lookOf(fill, AppTheme::withOpacity(color, 0.25), 10), parent);
        QVBoxLayout* outer = columnOf(box, 0, 0, 0, 0, 0);
        auto* row = new QHBoxLayout();
        row->setContentsMargins(14, 10, 14, 10);
        row->setSpacing(8);
        row->addWidget(material_icon::makeLabel(m_condition->icon, 18, ink, box));
        auto* name =
            makeTextLabel(i18n::plainText(i18n::t(
                              QStringLiteral("conditions.") + m_condition->conditionId, code)),
                          TextStyle{14, QFont::Bold, ink}, TextLabel::Wrap::wrapWords, box);
        name->setObjectName(QStringLiteral("conditionName"));
        row->addWidget(name, 1);
        auto* count =
            makeTextLabel(QString::number(m_calculators.size()) + QLatin1Char(' ') +
                              i18n::t(QStringLiteral("ui.scoreCount"), code),
                          TextStyle{12, QFont::Medium, ink}, TextLabel::Wrap::wrapWords, box);
        count->setObjectName(QStringLiteral("conditionCount"));
        row->addWidget(count);
        outer->addLayout(row);
        // The strip and the gap under it.
        strip = new QWidget(parent);
        // The 16 pixel gap is part of the strip, so a page without a condition loses the gap
        // together with the box.
        auto* holder = new QVBoxLayout(strip);
        holder->setContentsMargins(0, 0, 0, 16);
        box->setParent(strip);
        holder->addWidget(box);
    } else {
        // Even without a condition a widget of height 0 holds the place, since the next rebuild
        // again needs something to replace.
        strip = new QWidget(parent);
        strip->setFixedHeight(0);
    }
    strip->setObjectName(QStringLiteral("conditionHeader"));
    // replaceWidget() returns the layout item of the old widget, which the layout no longer owns.
    // Deleting that item does not delete the widget, so the widget needs its own delete, and only
    // then may the member point to the new strip.
    delete m_column->replaceWidget(m_conditionHeader, strip);
    delete m_conditionHeader;
    m_conditionHeader = strip;
}

// Draws the whole block anew from m_results and m_computed and computes nothing itself, so a
// language or theme change can call it without altering a result. Before the first computation it
// shows just the faded calculator sections, without headings, missing-data notes or
// recommendations.
void CombinedAssessmentScreen::rebuildResults() {
    const QString code = lang();
    const AppTheme& theme = this->theme();
    // Parented to the page, like the block it replaces, and filled completely before the swap at
    // the end.
    auto* block = new QWidget(m_resultsBlock->parentWidget());
    block->setObjectName(QStringLiteral("combinedResultsBlock"));
    auto* column = new QVBoxLayout(block);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    if (m_computed) {
        auto* heading = makeTextLabel(i18n::t(QStringLiteral("ui.combinedResults"), code),
                                      TextStyle{16, QFont::Bold, theme.titleText},
                                      TextLabel::Wrap::wrapWords, block);
        heading->setObjectName(QStringLiteral("combinedResultsHeading"));
        column->addWidget(heading);
        column->addSpacing(12);
    }

    for (const CalculatorPtr& calculator : m_calculators) {
        // The "this->" is needed: the local variable hides the method of the same name from its
        // own initialiser on.
        const std::optional<CalculatorResult> result = this->result(calculator->id);
        const bool has = result.has_value();
        const CardLook look =
            has ? lookOf(theme.cardColor, AppTheme::withOpacity(theme.primary, 0.2), 10,
                         CardLook::Shadow::soft)
                : lookOf(AppTheme::withOpacity(theme.cardColor, 0.5),
                         AppTheme::withOpacity(theme.cardBorder, 0.6), 10);
        auto* section = new Card(look, block);
        section->setObjectName(QStringLiteral("combinedCalcSection"));
        section->setProperty("calcId", calculator->id);
        QVBoxLayout* sectionColumn = columnOf(section, 14, 12, 14, 12, 10);
        auto* row = new QHBoxLayout();
        row->setSpacing(12);
        const QColor accent = QColor::fromRgba(calculator->iconColor);
        row->addWidget(iconCircle(calculator->icon, accent, theme.isDark ? 0.20 : 0.15, 40, 22), 0,
                       Qt::AlignVCenter);
        auto* names = new QVBoxLayout();
        names->setSpacing(2);
        auto* name = makeTextLabel(
            i18n::plainText(i18n::calcShort(calculator->id, code)),
            TextStyle{14, QFont::Bold,
                      has ? theme.titleText : AppTheme::withOpacity(theme.titleText, 0.75)},
            TextLabel::Wrap::wrapWords, section);
        name->setObjectName(QStringLiteral("sectionName"));
        keepWordsWhole(name);
        names->addWidget(name);
        // An absent result counts as missing data only after a computation; before that it just
        // means that the button has not been pressed yet.
        if (m_computed && !has) {
            auto* missing = makeTextLabel(i18n::t(QStringLiteral("ui.missingData"), code),
                                          TextStyle{12, QFont::Medium, theme.error},
                                          TextLabel::Wrap::wrapWords, section);
            missing->setObjectName(QStringLiteral("sectionMissingData"));
            names->addWidget(missing);
        }
        row->addLayout(names, 1);
        // A result with an empty value gets no badge but keeps the look of a computed section, and
        // its interpretation still appears below.
        if (has && !result->value.isEmpty()) {
            row->addWidget(makeResultBadge(*result, theme, section), 0, Qt::AlignVCenter);
        }
        sectionColumn->addLayout(row);
        if (has && !result->interpretation.isEmpty()) {
            auto* shade =
                new Card(lookOf(AppTheme::withOpacity(theme.onSurface, theme.isDark ? 0.06 : 0.04),
                                QColor(), 8),
                         section);
            shade->setObjectName(QStringLiteral("sectionInterpretation"));
            QVBoxLayout* shadeColumn = columnOf(shade, 12, 10, 12, 10, 0);
            TextStyle style{12, QFont::Normal, AppTheme::withOpacity(theme.onSurface, 0.85)};
            shadeColumn->addWidget(makeLinkedText(result->interpretation, style));
            sectionColumn->addWidget(shade);
        }
        column->addWidget(section);
        column->addSpacing(10);
    }

    if (m_computed) {
        // The last section has already added 10 pixels, so 22 more give a gap of 32 above the
        // recommendations.
        column->addSpacing(32 - 10);
        auto* panel = new QWidget(block);
        panel->setObjectName(QStringLiteral("recommendationsPanel"));
        auto* panelColumn = new QVBoxLayout(panel);
        panelColumn->setContentsMargins(0, 0, 0, 0);
        panelColumn->setSpacing(0);
        auto* title = new QHBoxLayout();
        title->setSpacing(8);
        title->addWidget(material_icon::makeLabel(QStringLiteral("lightbulb_outline"), 20,
                                                  QColor::fromRgba(sevColors(SevClass::mod).strong),
                                                  panel));
        auto* heading = makeTextLabel(i18n::t(QStringLiteral("ui.recommendations"), code),
                                      TextStyle{16, QFont::Bold, theme.titleText},
                                      TextLabel::Wrap::wrapWords, panel);
        heading->setObjectName(QStringLiteral("recommendationsHeading"));
        title->addWidget(heading, 1);
        panelColumn->addLayout(title);
        panelColumn->addSpacing(12);

        int shown = 0;
        // Walks through the rules and not the calculators, so banners keep the order of
        // scoreRules() and a calculator that is on the page twice does not show its banners twice.
        // Rules of calculators without a result are passed over.
        for (const ScoreRule& rule : conditions::scoreRules()) {
            const std::optional<CalculatorResult> ruleResult = result(rule.calcId);
            if (!ruleResult) {
                continue;
            }
            const QList<ScoreRule> applicable =
                conditions::applicableRules(rule.calcId, *ruleResult);
            // applicableRules() answers for all rules of the calculator at once; this picks out
            // whether the current one is among them. If a calculator has three rules and only the
            // second applies, the first and third turns of the loop end here.
            if (std::none_of(applicable.begin(), applicable.end(),
                             [&rule](const ScoreRule& other) { return sameRule(rule, other); })) {
                continue;
            }
            auto* banner = new RuleBanner(rule, code, &router(), panel);
            banner->setProperty("messageKey", rule.messageKey);
            panelColumn->addWidget(banner);
            ++shown;
        }
        if (shown == 0) {
            auto* none = makeTextLabel(
                i18n::t(QStringLiteral("ui.noRecommendations"), code),
                TextStyle{14, QFont::Normal, AppTheme::withOpacity(theme.onSurface, 0.6)},
                TextLabel::Wrap::wrapWords, panel);
            none->setObjectName(QStringLiteral("noRecommendations"));
            panelColumn->addWidget(none);
        }
        column->addWidget(panel);
    }

    // Same swap as for the condition strip: first the layout item, then the old widget with all
    // its sections and banners, then the member.
    delete m_column->replaceWidget(m_resultsBlock, block);
    delete m_resultsBlock;
    m_resultsBlock = block;
}

// The footer's host widget stays and only its content changes, because it sits in the outer column
// and not in m_column. The slot is emptied first, otherwise each refresh would add one more
// footer.
void CombinedAssessmentScreen::rebuildFooter() {
    QLayout* slot = m_footer->layout();
    kit::clearLayout(slot);
    SiteFooter* footer = makeFooter();
    footer->setObjectName(QStringLiteral("combinedFooter"));
    slot->addWidget(footer);
}

// Brings the page in line with the current language and theme without touching m_values or
// m_results. It uses the button, the placeholders and the footer host without checking them, so
// build() must have created them before.
void CombinedAssessmentScreen::refresh() {
    const QString code = lang();
    const AppTheme& theme = this->theme();
    rebuildAppBar();
    rebuildConditionHeader();
    if (m_patientInfo) {
        m_patientInfo->setText(i18n::t(QStringLiteral("ui.patientInfo"), code));
        m_patientInfo->setColor(theme.titleText);
    }
    for (const auto& card : m_cards) {
        const QString id = card->calculator->id;
        card->name->setText(i18n::plainText(i18n::calcShort(id, code)));
        card->name->setColor(theme.titleText);
        card->description->setText(i18n::plainText(i18n::calcDesc(id, code)));
        card->description->setColor(AppTheme::withOpacity(theme.onSurface, 0.7));
        // Theme changes come through here too; the forms are given a language only when it differs
        // from the one last applied.
        if (code != m_appliedLang) {
            card->form->setLang(code);
        }
    }
    // Updated after the loop, so that every card is compared with the old language. Set any
    // earlier, it would leave forms in the previous one.
    m_appliedLang = code;
    kit::setButtonText(m_calcAll, i18n::t(QStringLiteral("ui.calcAll"), code));
    m_calcAll->setAccessibleName(m_calcAll->text());
    rebuildResults();
    rebuildFooter();
}

// Called by a form after an edit. The sync works out the values of the whole page from the old
// state, the new values and the calculator they came from, and its answer replaces m_values before
// any form is compared with it.
void CombinedAssessmentScreen::updateCalculatorValues(const QString& calcId,
                                                      const CalcValues& newValues) {
    m_values = combined_assessment_sync::syncCombinedAssessmentValues(m_calculators, m_values,
                                                                      newValues, calcId);
    for (const auto& card : m_cards) {
        const CalcValues values = m_values.value(card->calculator->id);
        // Only forms that differ are written to, so a form that already shows its values, normally
        // the one being edited, is not set again.
        if (card->form->values() != values) {
            card->form->setValues(values);
        }
    }
}

// Computes from m_values and not from the forms, which works because each edit is stored there
// first. A calculator without an entry is computed with default-constructed values.
void CombinedAssessmentScreen::computeAll() {
    // One context for the whole run, so all calculators work with the same language and the same
    // date, even around midnight.
    const ComputeContext context{lang(), todayOf(container())};
    QMap<QString, std::optional<CalculatorResult>> results;
    for (const CalculatorPtr& calculator : m_calculators) {
        if (results.contains(calculator->id)) {
            continue; // a repeated calculator shares the result of its first card
        }
        std::optional<CalculatorResult> computed;
        try {
            computed = calculator->compute(m_values.value(calculator->id), context);
        } catch (...) {
            // A calculator that cannot handle its input shows as missing; the others go on.
            computed.reset();
        }
        // A failed computation is stored as well, as an empty optional, so contains() also stops a
        // repeated calculator from being tried again.
        results.insert(calculator->id, computed);
    }
    // The old results are replaced only when the new set is complete. The flag must be set before
    // rebuildResults(), which decides by it whether to show headings, missing-data notes and
    // recommendations.
    m_results = std::move(results);
    m_computed = true;
    rebuildResults();
}

// A calculator with no entry and one whose computation gave nothing both come back as an empty
// optional; callers cannot tell them apart.
std::optional<CalculatorResult> CombinedAssessmentScreen::result(const QString& calcId) const {
    return m_results.value(calcId, std::nullopt);
}

QList<CalcForm*> CombinedAssessmentScreen::forms() const {
    QList<CalcForm*> forms;
    for (const auto& card : m_cards) {
        forms.append(card->form);
    }
    return forms;
}

QString CombinedAssessmentScreen::title() const {
    return m_titleText;
}

QStringList CombinedAssessmentScreen::shownTexts() const {
    QStringList texts;
    for (const QWidget* widget : findChildren<QWidget*>()) {
        QString text;
        if (const auto* plain = qobject_cast<const TextLabel*>(widget)) {
            text = plain->text();
        } else if (const auto* label = qobject_cast<const QLabel*>(widget);
                   label && label->font().family() != material_icon::fontFamily()) {
            text = label->text();
        }
        // isVisibleTo(this) leaves aside whether the screen itself is on display, so the texts can
        // be read before it is shown, when isVisible() would be false for every label. Icon labels
        // were dropped above by their font, since their text is a glyph and not wording.
        if (!text.isEmpty() && widget->isVisibleTo(this) && !appBar()->isAncestorOf(widget)) {
            texts.append(text);
        }
    }
    return texts;
}
