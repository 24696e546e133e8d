/*
 * Builds the panel that looks up a reference dose from a weight and a drug: a safety banner above
 * an input card and a result card. Typing, choosing, calculating and resetting go into the state
 * object, and showOutcome then redraws the validation error and the result from what that state
 * reports. The widgets keep no result of their own, so a handler that changes the state has to be
 * followed by showOutcome. Both the error column and the result column must exist before the first
 * such call, which is why build makes it last.
 */
#include "ui/widgets/pediatric_drug_dose_reference_panel.h"

#include "core/data/l10n/i18n.h"
#include "ui/kit/card.h"
#include "ui/kit/clear_layout.h"
#include "ui/kit/text_label.h"
#include "ui/theme/app_theme.h"
#include "ui/widgets/pediatric_dose_parts.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QVBoxLayout>

namespace {

using namespace dose_ui;
namespace view = pediatric_reference_view;

// Width in pixels of the row that holds both cards: at 880 they stand side by side, at 879 the
// result goes below the input.
constexpr int kSideBySideWidth = 880;

// Completes a short key with the panel's common prefix, so "fields.weight" is looked up as
// "calcs.ped_dose.referenceDose.fields.weight".
QString text(const char* subKey, const QString& lang) {
    return i18n::t(QStringLiteral("calcs.ped_dose.referenceDose.") + QLatin1String(subKey), lang);
}

QColor green() {
    return colorOf(dose_colors::green);
}

// Picks the icon by the note's element key, which must match exactly; a note with any other key
// falls through to the amber warning icon.
QString noteIcon(const QString& elementKey) {
    if (elementKey == QLatin1String("pedReferenceBasisWarning")) {
        return QStringLiteral("info_outline");
    }
    if (elementKey == QLatin1String("pedReferenceParenteralWarning")) {
        return QStringLiteral("report");
    }
    if (elementKey == QLatin1String("pedReferenceClinicalWarning")) {
        return QStringLiteral("health_and_safety");
    }
    return QStringLiteral("warning_amber");
}

} // namespace

PediatricDrugDoseReferencePanel::PediatricDrugDoseReferencePanel(
    QString lang, PediatricReferencePanelState& state,
    const PediatricDrugDoseReferenceService& service, OpenLiquidConversion onOpenLiquidConversion,
    QWidget* parent)
    : QWidget(parent), m_lang(std::move(lang)), m_state(state), m_service(service),
      m_onOpenLiquidConversion(std::move(onOpenLiquidConversion)) {
    setObjectName(QStringLiteral("pedReferencePanel"));
    build();
}

void PediatricDrugDoseReferencePanel::build() {
    const AppTheme& theme = AppTheme::of(this);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);
    column->addWidget(safetyBanner(
        QStringLiteral("pedReferenceSafetyBanner"), QStringLiteral("monitor_weight"), green(),
        text("safetyTitle", m_lang), QString(), text("safetyBody", m_lang), theme));

    // The input card comes first because building it also creates m_inputColumn, which showOutcome
    // needs at the end.
    m_inputCard = buildInputCard();
    auto* resultHolder = new QWidget;
    m_resultColumn = new QVBoxLayout(resultHolder);
    m_resultColumn->setContentsMargins(0, 0, 0, 0);

    BreakpointLayout::Options options;
    options.breakpoint = kSideBySideWidth;
    // Shares the width left after the gap as 9 to 11. A row of 1000 px leaves 984 px, so the input
    // card gets about 443 px and the result about 541 px.
    options.stretches = {9, 11};
    options.gap = 16;
    options.stackedGap = 16;
    QWidget* cards = breakpointRow({m_inputCard, resultHolder}, options);
    cards->setObjectName(QStringLiteral("pedReferenceCards"));
    column->addWidget(cards);
    showOutcome();
}

QWidget* PediatricDrugDoseReferencePanel::buildInputCard() {
    const AppTheme& theme = AppTheme::of(this);
    auto* card = new Card(CardLook::surface(theme).withRadius(14));
    QVBoxLayout* column = card->column();
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(14);
    column->addWidget(
        sectionTitle(text("inputTitle", m_lang), QStringLiteral("person"), green(), theme));

    m_weight = new DoseNumberField(QStringLiteral("pedReferenceWeightField"),
                                   text("fields.weight", m_lang), QStringLiteral("kg"), false,
                                   m_state.weightText(), m_lang);
    // The state decides whether an edit matters: only when editWeight returns true are the error
    // and result redrawn, otherwise what is on screen stays.
    connect(m_weight, &DoseNumberField::edited, this, [this](const QString& typed) {
        if (m_state.editWeight(typed)) {
            showOutcome();
        }
    });
    // Enter in the weight field takes the same path as the calculate button.
    connect(m_weight->edit(), &QLineEdit::returnPressed, this,
            &PediatricDrugDoseReferencePanel::calculate);
    column->addWidget(m_weight);

    QStringList drugs;
    // Stays 0 when no choice equals the state's drug, so the list then opens on its first entry; a
    // match on the third entry gives 2.
    int current = 0;
    const auto choices = view::drugChoices(m_lang);
    for (int i = 0; i < choices.size(); ++i) {
        drugs.append(choices.at(i).label);
        if (choices.at(i).value == m_state.drug()) {
            current = i;
        }
    }
    auto* drug =
        new DoseChoiceField(m_state.drugFieldKey(), text("fields.drug", m_lang), drugs, current);
    // The handler keeps its own copy of the choices, since the local list is gone by the time the
    // user picks. The list index is the index into choices, so both must keep the same order.
    connect(drug, &DoseChoiceField::chosen, this, [this, drug, choices](int index) {
        if (index < choices.size() && m_state.selectDrug(choices.at(index).value)) {
            // The key is read again after the state has taken the new drug, so the list's object
            // name follows the key the state now gives.
            drug->combo()->setObjectName(m_state.drugFieldKey());
            showOutcome();
        }
    });
    column->addWidget(drug);

    // Keeps a place for the validation error between the fields and the buttons. The holder shows
    // only while there is a message.
    auto* errorHolder = new QWidget;
    m_inputColumn = new QVBoxLayout(errorHolder);
    m_inputColumn->setContentsMargins(0, 0, 0, 0);
    column->addWidget(errorHolder);

    ActionButton* calculateButton =
        filledButton(QStringLiteral("pedReferenceCalculateButton"), text("calculate", m_lang),
                     QStringLiteral("calculate"), green(), theme);
    ActionButton* resetButton =
        outlinedButton(QStringLiteral("pedReferenceResetButton"), text("reset", m_lang),
                       QStringLiteral("refresh"), green(), theme);
    connect(calculateButton, &QAbstractButton::clicked, this,
            &PediatricDrugDoseReferencePanel::calculate);
    // The state is reset before the widgets are refilled, because the weight text and the drug key
    // are read back from it. showText does not report an edit, so refilling the field does not run
    // the weight handler again.
    connect(resetButton, &QAbstractButton::clicked, this, [this, drug, resetButton] {
        leaveTextField(this, resetButton);
        m_state.reset();
        m_weight->showText(m_state.weightText());
        drug->combo()->setCurrentIndex(0);
        drug->combo()->setObjectName(m_state.drugFieldKey());
        showOutcome();
    });
    column->addWidget(buttonRow(calculateButton, resetButton));
    // Takes up spare height, so the fields and buttons stay together at the top of the card.
    column->addStretch(1);
    return card;
}

void PediatricDrugDoseReferencePanel::calculate() {
    // Finds the button by its object name, so this text must equal the key given in
    // buildInputCard. Without a match the focus stays where it is, but the calculation still runs.
    if (auto* button = findChild<ActionButton*>(QStringLiteral("pedReferenceCalculateButton"))) {
        leaveTextField(this, button);
    }
    m_state.calculate(m_service);
    showOutcome();
}

// Redraws both halves together, so an error and a result from different moments never stand side
// by side. An empty error message clears the old error box.
void PediatricDrugDoseReferencePanel::showOutcome() {
    const AppTheme& theme = AppTheme::of(this);
    showErrorIn(m_inputColumn, QStringLiteral("pedReferenceValidationError"),
                m_state.errorMessage(m_lang), theme);
    // Each redraw builds a new card, so the old one must go first or the cards would pile up in
    // the column.
    kit::clearLayout(m_resultColumn);
    m_resultColumn->addWidget(buildResultCard());
}

QWidget* PediatricDrugDoseReferencePanel::buildResultCard() {
    const AppTheme& theme = AppTheme::of(this);
    const auto shown = m_state.resultView(m_lang);
    // Without a result to show, the placeholder card takes the same place in the column and the
    // rest is skipped.
    if (!shown) {
        return emptyResult(QStringLiteral("pedReferenceEmptyResult"),
                           QStringLiteral("monitor_weight"), green(), text("emptyTitle", m_lang),
                           text("emptyBody", m_lang), theme);
    }
    auto* card = new Card(CardLook::surface(theme).withRadius(14));
    card->setObjectName(QStringLiteral("pedReferenceResultCard"));
    QVBoxLayout* column = card->column();
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(12);

    auto* header = new QHBoxLayout;
    header->setSpacing(10);
    TextLabel* drug = makeTextLabel(shown->drugLabel, TextStyle{17, QFont::Bold, theme.titleText});
    drug->setObjectName(QStringLiteral("pedReferenceResultDrug"));
    header->addWidget(drug, 1);
    QWidget* route = pill(shown->routeLabel, colorOf(shown->routeColor), theme);
    route->setObjectName(QStringLiteral("pedReferenceRouteChip"));
    header->addWidget(route, 0, Qt::AlignTop);
    column->addLayout(header);

    CardLook highlight = CardLook::tinted(green(), theme).withRadius(12);
    auto* block = new Card(highlight);
    block->column()->setContentsMargins(16, 14, 16, 14);
    block->column()->setSpacing(4);
    // The tinted fill is laid over the card colour first, because the ink for the large value is
    // chosen to be readable on the colour that results.
    const QColor ground = AppTheme::over(highlight.fill, theme.cardColor);
    const QColor ink = theme.readableOn(green(), ground);
    block->column()->addWidget(
        makeTextLabel(shown->caption, TextStyle{12, QFont::DemiBold, theme.smallBodyText}));
    // The value may break at any character, so a long dose range wraps instead of widening the
    // card.
    TextLabel* primary = makeTextLabel(shown->primaryValue, TextStyle{26, QFont::Bold, ink},
                                       TextLabel::Wrap::wrapAnywhere);
    primary->setObjectName(QStringLiteral("pedReferencePrimaryResult"));
    block->column()->addWidget(primary);
    TextLabel* perKg =
        makeTextLabel(shown->mgPerKgRange, TextStyle{13, QFont::Medium, theme.onSurface},
                      TextLabel::Wrap::wrapAnywhere);
    perKg->setObjectName(QStringLiteral("pedReferenceMgKgRange"));
    block->column()->addWidget(perKg);
    column->addWidget(block);

    for (const DoseNote& note : shown->warnings) {
        column->addWidget(noteBox(note, noteIcon(note.elementKey), theme));
    }

    // The button to the liquid conversion exists only when the state has a weight to hand over.
    if (const std::optional<double> weightKg = m_state.handOverWeightKg()) {
        QAbstractButton* handOver =
            wrappingButton(QStringLiteral("pedReferenceOpenLiquidButton"), shown->handOverLabel,
                           QStringLiteral("medication_liquid"), green(), theme);
        // The click passes on the weight read while this card was built, not one read from the
        // state at click time.
        const double weight = *weightKg;
        connect(handOver, &QAbstractButton::clicked, this, [this, weight] {
            // The host shows another mode, which ends this panel: nothing may follow.
            if (m_onOpenLiquidConversion) {
                m_onOpenLiquidConversion(weight);
            }
        });
        column->addWidget(handOver);
    }
    return card;
}
