/*
 * Builds the liquid-dose calculator once and afterwards updates it in place, unlike a form that
 * replaces its input card on each choice. Fields and lists write to the host's state object; when
 * the state reports a change, the error line and the result card are rebuilt from it. Calculation
 * is done by the state with the service passed in. The number fields are kept in a list indexed by
 * the Field enum, and the layout, the unit updates and the reset all rely on that order.
 */
#include "ui/widgets/pediatric_liquid_dose_form.h"

#include "core/data/l10n/i18n.h"
#include "ui/kit/card.h"
#include "ui/kit/clear_layout.h"
#include "ui/kit/material_icon.h"
#include "ui/kit/text_label.h"
#include "ui/theme/app_theme.h"
#include "ui/widgets/pediatric_dose_parts.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace {

using namespace dose_ui;
namespace view = pediatric_liquid_dose_view;

// Breakpoint for the row of input and result cards, deciding between side by side and stacked.
constexpr int kSideBySideWidth = 880;

// Prefixes the key with the branch for this form, so text("reset", lang) reads
// "calcs.ped_dose.liquid.reset".
QString text(const char* subKey, const QString& lang) {
    return i18n::t(QStringLiteral("calcs.ped_dose.liquid.") + QLatin1String(subKey), lang);
}

QColor teal() {
    return colorOf(dose_colors::teal);
}

// Chooses by element key, so the icon does not depend on the language. A key that is not listed
// here gets the general warning icon.
QString noteIcon(const DoseNote& note) {
    if (note.elementKey == QLatin1String("pedDoseRoundingWarning")) {
        return QStringLiteral("report");
    }
    if (note.elementKey == QLatin1String("pedDoseMaximumUncheckedWarning")) {
        return QStringLiteral("info_outline");
    }
    return QStringLiteral("warning_amber");
}

// The header of the optional section: a real button (Tab, Enter and Space) with the title,
// the subtitle and a chevron that points down while the section is closed.
class SectionHeader : public ClickableCard {
public:
    // Being checkable lets the button carry the open or closed state itself, for assistive
    // technology as well as for the eye. Name and description are set explicitly because the
    // visible texts are child labels.
    SectionHeader(const QString& title, const QString& subtitle, bool open, const AppTheme& theme)
        : ClickableCard(CardLook::faint(theme).withRadius(10)) {
        setObjectName(QStringLiteral("pedDoseOptionalSectionHeader"));
        setCheckable(true);
        setChecked(open);
        setAccessibleName(title);
        setAccessibleDescription(subtitle);
        auto* row = new QHBoxLayout;
        row->setContentsMargins(12, 10, 12, 10);
        row->setSpacing(10);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(2);
        texts->addWidget(makeTextLabel(title, TextStyle{14, QFont::DemiBold, theme.titleText}));
        texts->addWidget(
            makeTextLabel(subtitle, TextStyle{12, QFont::Normal, theme.smallBodyText}));
        row->addLayout(texts, 1);
        // Starts without a glyph; showOpen at the end of the constructor fills it in, so the
        // choice of chevron is made in one place. That call must stay after this line, since it
        // uses the label.
        m_chevron = material_icon::makeLabel(QString(), 22, theme.smallBodyText);
        // Lets a press on the chevron reach the button beneath it.
        m_chevron->setAttribute(Qt::WA_TransparentForMouseEvents);
        row->addWidget(m_chevron, 0, Qt::AlignVCenter);
        column()->setContentsMargins(0, 0, 0, 0);
        column()->addLayout(row);
        showOpen(open);
    }

    void showOpen(bool open) {
        m_chevron->setText(material_icon::glyphName(open ? QStringLiteral("expand_less")
                                                         : QStringLiteral("expand_more")));
    }

private:
    QLabel* m_chevron = nullptr;
};

} // namespace

// State, service and the open flag are all held by reference and must outlive the form. The flag
// belongs to the caller, so a form built again over the same flag shows the optional section as
// the user left it.
PediatricLiquidDoseForm::PediatricLiquidDoseForm(QString lang, PediatricLiquidDoseFormState& state,
                                                 const PediatricLiquidDoseService& service,
                                                 bool& optionalOpen, QWidget* parent)
    : QWidget(parent), m_lang(std::move(lang)), m_state(state), m_service(service),
      m_optionalOpen(optionalOpen) {
    setObjectName(QStringLiteral("pedDoseLiquidForm"));
    build();
}

void PediatricLiquidDoseForm::build() {
    const AppTheme& theme = AppTheme::of(this);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);
    column->addWidget(safetyBanner(QStringLiteral("pedDoseSafetyBanner"),
                                   QStringLiteral("medication_liquid"), teal(),
                                   text("safetyTitle", m_lang), text("manualBadge", m_lang),
                                   text("safetyBody", m_lang), theme));

    // The input card comes first because it creates the slot for error messages. Together with the
    // result column below, that gives showOutcome, the last call here, both places it writes to.
    QWidget* input = buildInputCard();
    auto* resultHolder = new QWidget;
    m_resultColumn = new QVBoxLayout(resultHolder);
    m_resultColumn->setContentsMargins(0, 0, 0, 0);

    BreakpointLayout::Options options;
    options.breakpoint = kSideBySideWidth;
    // Here the input side gets the larger share, 11 parts to 9.
    options.stretches = {11, 9};
    options.gap = 16;
    options.stackedGap = 16;
    QWidget* cards = breakpointRow({input, resultHolder}, options);
    cards->setObjectName(QStringLiteral("pedDoseCards"));
    column->addWidget(cards);
    showOutcome();
}

// Runs once per form. The number fields are all made up front and placed afterwards, which is why
// the keyboard order has to be set by hand at the end. The returned card has no parent until the
// caller adds it to a layout.
QWidget* PediatricLiquidDoseForm::buildInputCard() {
    const AppTheme& theme = AppTheme::of(this);
    auto* card = new Card(CardLook::surface(theme).withRadius(14));
    QVBoxLayout* column = card->column();
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(14);

    m_fields.clear();
    // The fields are appended in the order numberFields returns them, and that order must match
    // the Field enum without gaps: fieldOf, the unit updates and reset all use the enum value as
    // an index into this list.
    for (const view::LiquidFieldInfo& info : view::numberFields(m_state.basis(), m_lang)) {
        auto* field = new DoseNumberField(info.elementKey, info.label, info.suffix,
                                          info.wholeNumber, m_state.text(info.field), m_lang);
        // A copy for the handler, because info refers to an element of a list that is gone once
        // the loop ends.
        const Field id = info.field;
        connect(field, &DoseNumberField::edited, this, [this, id](const QString& typed) {
            // The outcome is redrawn only when the state reports a change. The field itself is
            // left alone, so the cursor stays where it is.
            if (m_state.edit(id, typed)) {
                showOutcome();
            }
        });
        connect(field->edit(), &QLineEdit::returnPressed, this,
                &PediatricLiquidDoseForm::calculate);
        m_fields.append(field);
    }
    const auto fieldOf = [this](Field id) -> QWidget* {
        return m_fields.at(static_cast<int>(id));
    };

    column->addWidget(
        sectionTitle(text("inputTitle", m_lang), QStringLiteral("person"), teal(), theme));
    column->addWidget(fieldOf(Field::weight));

    const auto bases = view::basisChoices(m_lang);
    QStringList basisLabels;
    // Stays 0, the first entry, if the current basis is not among the choices.
    int basisIndex = 0;
    for (int i = 0; i < bases.size(); ++i) {
        basisLabels.append(bases.at(i).label);
        if (bases.at(i).value == m_state.basis()) {
            basisIndex = i;
        }
    }
    m_basis = new DoseChoiceField(m_state.basisFieldKey(), text("fields.basis", m_lang),
                                  basisLabels, basisIndex);
    // The list stays in place and is adjusted, not rebuilt. The handler keeps its own copy of the
    // choices, so the reported index matches the labels on screen.
    connect(m_basis, &DoseChoiceField::chosen, this, [this, bases](int index) {
        if (index < bases.size() && m_state.selectBasis(bases.at(index).value)) {
            // The name of the list is taken from the state, which can give a different one after a
            // choice, so it is refreshed to keep lookups by name in step.
            m_basis->combo()->setObjectName(m_state.basisFieldKey());
            // The prescribed dose's unit follows the basis.
            const auto fields = view::numberFields(m_state.basis(), m_lang);
            // Only the unit shown beside the prescribed dose changes; the other fields are not
            // touched.
            m_fields.at(static_cast<int>(Field::prescribedDose))
                ->setSuffix(fields.at(static_cast<int>(Field::prescribedDose)).suffix);
            showOutcome();
        }
    });
    column->addWidget(m_basis);
    column->addWidget(fieldPair(fieldOf(Field::prescribedDose), fieldOf(Field::dosesPerDay)));

    column->addWidget(
        sectionTitle(text("concentrationTitle", m_lang), QStringLiteral("science"), teal(), theme));
    column->addWidget(
        fieldPair(fieldOf(Field::concentrationAmount), fieldOf(Field::concentrationVolume)));

    const auto increments = view::roundingIncrementChoices(m_lang);
    QStringList incrementLabels;
    int incrementIndex = 0;
    for (int i = 0; i < increments.size(); ++i) {
        incrementLabels.append(increments.at(i).label);
        // Preselects the increment held by the state. If none matches, the first entry is shown.
        if (increments.at(i).value == m_state.roundingIncrementMl()) {
            incrementIndex = i;
        }
    }
    m_rounding = new DoseChoiceField(m_state.roundingFieldKey(), text("fields.rounding", m_lang),
                                     incrementLabels, incrementIndex);
    connect(m_rounding, &DoseChoiceField::chosen, this, [this, increments](int index) {
        if (index < increments.size() &&
            m_state.selectRoundingIncrement(increments.at(index).value)) {
            m_rounding->combo()->setObjectName(m_state.roundingFieldKey());
            showOutcome();
        }
    });
    column->addWidget(m_rounding);

    // These fields exist even while the section is closed, so reset can reach them and the
    // keyboard order can include them.
    column->addWidget(buildOptionalSection({
        fieldPair(fieldOf(Field::maxSingle), fieldOf(Field::maxDaily)),
        fieldPair(fieldOf(Field::duration), fieldOf(Field::bottleVolume)),
    }));

    auto* errorHolder = new QWidget;
    // An empty slot above the buttons for a validation message; showOutcome fills or empties it
    // without touching the fields around it.
    m_errorColumn = new QVBoxLayout(errorHolder);
    m_errorColumn->setContentsMargins(0, 0, 0, 0);
    column->addWidget(errorHolder);

    ActionButton* calculateButton =
        filledButton(QStringLiteral("pedDoseCalculateButton"), text("calculate", m_lang),
                     QStringLiteral("calculate"), teal(), theme);
    ActionButton* resetButton =
        outlinedButton(QStringLiteral("pedDoseResetButton"), text("reset", m_lang),
                       QStringLiteral("refresh"), teal(), theme);
    connect(calculateButton, &QAbstractButton::clicked, this, &PediatricLiquidDoseForm::calculate);
    // Capturing the button is fine because this card is never replaced during the life of the
    // form. Focus is dealt with before reset rewrites the texts of the fields.
    connect(resetButton, &QAbstractButton::clicked, this, [this, resetButton] {
        leaveTextField(this, resetButton);
        reset();
    });
    column->addWidget(buttonRow(calculateButton, resetButton));
    column->addStretch(1);

    // The keyboard meets the controls in reading order, not in the order they were made.
    const auto edit = [this](Field id) -> QWidget* {
        return m_fields.at(static_cast<int>(id))->edit();
    };
    // Without this list the keyboard would meet all number fields first, since they were created
    // in one go before the lists and buttons. A control added to the card needs an entry here at
    // the position where it is read.
    const QList<QWidget*> order{
        edit(Field::weight),
        m_basis->combo(),
        edit(Field::prescribedDose),
        edit(Field::dosesPerDay),
        edit(Field::concentrationAmount),
        edit(Field::concentrationVolume),
        m_rounding->combo(),
        card->findChild<QWidget*>(QStringLiteral("pedDoseOptionalSectionHeader")),
        edit(Field::maxSingle),
        edit(Field::maxDaily),
        edit(Field::duration),
        edit(Field::bottleVolume),
        calculateButton,
        resetButton,
    };
    // Links each control to the one before it, working forwards so that the pairs form one chain:
    // the 14 entries give 13 links. It has to run after the controls were placed in the card,
    // because Qt links only widgets of the same window. A null entry, such as a header not found
    // by name, skips the two links it is part of.
    for (qsizetype i = 1; i < order.size(); ++i) {
        if (order.at(i - 1) && order.at(i)) {
            QWidget::setTabOrder(order.at(i - 1), order.at(i));
        }
    }
    return card;
}

// Puts the given rows into a body that a header button opens and closes. The rows pass into the
// body's layout and belong to the section from then on.
QWidget* PediatricLiquidDoseForm::buildOptionalSection(const QList<QWidget*>& rows) {
    const AppTheme& theme = AppTheme::of(this);
    auto* section = new QWidget;
    section->setObjectName(QStringLiteral("pedDoseOptionalSection"));
    auto* column = new QVBoxLayout(section);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    auto* header = new SectionHeader(text("optionalTitle", m_lang),
                                     text("optionalSubtitle", m_lang), m_optionalOpen, theme);
    column->addWidget(header);
    auto* body = new QWidget;
    body->setObjectName(QStringLiteral("pedDoseOptionalBody"));
    auto* bodyColumn = new QVBoxLayout(body);
    bodyColumn->setContentsMargins(0, 0, 0, 0);
    bodyColumn->setSpacing(12);
    for (QWidget* row : rows) {
        bodyColumn->addWidget(row);
    }
    body->setVisible(m_optionalOpen);
    column->addWidget(body);
    // The caller's flag decides, and button, chevron and body are set from it. A click has already
    // toggled the checkable button by itself; setting it again keeps it tied to the flag. Closing
    // only hides the rows: nothing in the state is cleared, so values entered there remain.
    connect(header, &QAbstractButton::clicked, this, [this, header, body] {
        m_optionalOpen = !m_optionalOpen;
        header->setChecked(m_optionalOpen);
        header->showOpen(m_optionalOpen);
        body->setVisible(m_optionalOpen);
    });
    return section;
}

// Used by the button and by Return in a number field. The button is looked up by name because no
// member holds it, and focus is handled before the outcome changes.
void PediatricLiquidDoseForm::calculate() {
    if (auto* button = findChild<ActionButton*>(QStringLiteral("pedDoseCalculateButton"))) {
        leaveTextField(this, button);
    }
    m_state.calculate(m_service);
    showOutcome();
}

// Resets the state first and then copies its values into the existing widgets, since this form
// does not rebuild its input card. A control that is added later must be brought up to date here
// too.
void PediatricLiquidDoseForm::reset() {
    m_state.reset();
    for (int i = 0; i < m_fields.size(); ++i) {
        // The reverse of the lookup used when building: the position in the list is turned back
        // into the enum value, so entry 0 gets the text of the Field whose value is 0.
        m_fields.at(i)->showText(m_state.text(static_cast<Field>(i)));
    }
    // Selecting the first entry assumes that the basis after a reset is the first one offered. If
    // the default changes, this line must follow, or the list will disagree with the state.
    m_basis->combo()->setCurrentIndex(0);
    m_basis->combo()->setObjectName(m_state.basisFieldKey());
    // The unit beside the prescribed dose follows the basis, so it has to go back along with it.
    const auto fields = view::numberFields(m_state.basis(), m_lang);
    m_fields.at(static_cast<int>(Field::prescribedDose))
        ->setSuffix(fields.at(static_cast<int>(Field::prescribedDose)).suffix);
    const auto increments = view::roundingIncrementChoices(m_lang);
    // The default increment is searched for by value, so it may stand anywhere in the list.
    for (int i = 0; i < increments.size(); ++i) {
        if (increments.at(i).value == m_state.roundingIncrementMl()) {
            m_rounding->combo()->setCurrentIndex(i);
        }
    }
    m_rounding->combo()->setObjectName(m_state.roundingFieldKey());
    showOutcome();
}

// Redraws the error line and the result from the state. It runs after each accepted edit as well
// as after a calculation, so what is shown always comes from the state as it is now.
void PediatricLiquidDoseForm::showOutcome() {
    const AppTheme& theme = AppTheme::of(this);
    showErrorIn(m_errorColumn, QStringLiteral("pedDoseValidationError"),
                m_state.errorMessage(m_lang), theme);
    kit::clearLayout(m_resultColumn);
    m_resultColumn->addWidget(buildResultCard());
}

QWidget* PediatricLiquidDoseForm::buildResultCard() {
    const AppTheme& theme = AppTheme::of(this);
    const auto shown = m_state.resultView(m_lang);
    // With no result in the state, a placeholder takes the place of the card.
    if (!shown) {
        return emptyResult(QStringLiteral("pedDoseEmptyResult"),
                           QStringLiteral("medication_liquid"), teal(), text("emptyTitle", m_lang),
                           text("emptyBody", m_lang), theme);
    }
    auto* card = new Card(CardLook::surface(theme).withRadius(14));
    card->setObjectName(QStringLiteral("pedDoseResultCard"));
    QVBoxLayout* column = card->column();
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(12);
    column->addWidget(
        sectionTitle(shown->title, QStringLiteral("medication_liquid"), teal(), theme));

    CardLook highlight = CardLook::tinted(teal(), theme).withRadius(12);
    auto* block = new Card(highlight);
    block->column()->setContentsMargins(16, 14, 16, 14);
    block->column()->setSpacing(4);
    // The text colour is chosen against the tint as it appears on the card, that is, after
    // blending with the card colour.
    const QColor ground = AppTheme::over(highlight.fill, theme.cardColor);
    const QColor ink = theme.readableOn(teal(), ground);
    block->column()->addWidget(
        makeTextLabel(shown->caption, TextStyle{12, QFont::DemiBold, theme.smallBodyText}));
    // Large text that may break at any point, so a long value wraps in a narrow card and does not
    // force it wider.
    TextLabel* primary = makeTextLabel(shown->primaryValue, TextStyle{28, QFont::Bold, ink},
                                       TextLabel::Wrap::wrapAnywhere);
    primary->setObjectName(QStringLiteral("pedDosePrimaryResult"));
    block->column()->addWidget(primary);
    TextLabel* mg = makeTextLabel(shown->primaryMg, TextStyle{14, QFont::DemiBold, theme.onSurface},
                                  TextLabel::Wrap::wrapAnywhere);
    mg->setObjectName(QStringLiteral("pedDosePrimaryMg"));
    block->column()->addWidget(mg);
    column->addWidget(block);

    QWidget* grid = metricGrid(shown->metrics, teal(), theme);
    grid->setObjectName(QStringLiteral("pedDoseMetrics"));
    column->addWidget(grid);
    QWidget* concentration = detailLine(QStringLiteral("science"), shown->concentration, theme);
    concentration->setObjectName(QStringLiteral("pedDoseConcentrationLine"));
    column->addWidget(concentration);
    QWidget* rounding = detailLine(QStringLiteral("straighten"), shown->rounding, theme);
    rounding->setObjectName(QStringLiteral("pedDoseRoundingLine"));
    column->addWidget(rounding);
    // One box per warning, in the state's order and below the figures; no warnings means no boxes,
    // and the closing note then follows the rounding line directly.
    for (const DoseNote& note : shown->warnings) {
        column->addWidget(noteBox(note, noteIcon(note), theme));
    }
    CardLook muted = CardLook::faint(theme).withRadius(10);
    auto* closing = new Card(muted);
    closing->setObjectName(QStringLiteral("pedDoseResultSafety"));
    closing->column()->setContentsMargins(12, 10, 12, 10);
    closing->column()->addWidget(
        makeTextLabel(shown->closingNote, TextStyle{12, QFont::Normal, theme.smallBodyText}));
    column->addWidget(closing);
    return card;
}
