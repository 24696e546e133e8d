/*
 * Shows one of three dosing tools under a row of mode buttons and rebuilds the whole page whenever
 * the mode changes. The widgets are disposable: the mode and the inputs live in state objects
 * owned by the screen, and fill() hands them to freshly made panels. A mode button leads through
 * showMode(), and a weight passed on by the reference panel through openLiquidConversion(). Both
 * change the state first and call refill() last, since the new page is built from whatever the
 * state holds at that moment.
 */
#include "ui/screens/pediatric_liquid_dose_screen.h"

#include "core/data/l10n/i18n.h"
#include "ui/kit/action_button.h"
#include "ui/platform/uri_helper.h"
#include "ui/theme/app_theme.h"
#include "ui/widgets/pediatric_dose_parts.h"
#include "ui/widgets/pediatric_drug_dose_reference_panel.h"
#include "ui/widgets/pediatric_emergency_regimen_panel.h"
#include "ui/widgets/pediatric_liquid_dose_form.h"
#include "ui/widgets/site_footer.h"

#include <QVBoxLayout>

namespace {

constexpr int kModeRowWidth = 620;

// A mode added to the enum needs a case here and in buildModeBody(); without one it gets an empty
// icon name and an empty body.
QString modeIcon(PediatricDoseMode mode) {
    switch (mode) {
    case PediatricDoseMode::reference:
        return QStringLiteral("monitor_weight");
    case PediatricDoseMode::liquid:
        return QStringLiteral("medication_liquid");
    case PediatricDoseMode::emergency:
        return QStringLiteral("emergency");
    }
    return {};
}

} // namespace

// m_emergency is built from m_emergencyService, which works because the header declares the
// service first: members are initialised in the order of declaration, not in the order of this
// list.
PediatricLiquidDoseScreen::PediatricLiquidDoseScreen(StateContainer& container, Router& router,
                                                     PediatricLiquidDoseService service,
                                                     QWidget* parent)
    : ScreenScaffold(container, router, parent), m_service(service),
      m_reference(std::make_unique<PediatricReferencePanelState>()),
      m_emergency(std::make_unique<PediatricEmergencyPanelState>(m_emergencyService)) {
    setObjectName(QStringLiteral("pedDoseScreen"));
    refill();
}

PediatricLiquidDoseScreen::~PediatricLiquidDoseScreen() = default;

void PediatricLiquidDoseScreen::fill() {
    const QString language = lang();
    CorAppBarOptions options;
    options.elevation = 0;
    setAppBar(makeAppBar(i18n::t(QStringLiteral("calcs.ped_dose.title"), language), options));

    QVBoxLayout* column = pageColumn(1200, QMargins(16, 16, 16, 24));
    column->setSpacing(16);
    column->addWidget(buildModeSwitcher());
    column->addWidget(buildModeBody());
    column->addSpacing(8);
    column->addWidget(makeFooter());
    column->addStretch(1);
    pageScroll()->setObjectName(QStringLiteral("pedDoseScroll"));
}

QWidget* PediatricLiquidDoseScreen::buildModeSwitcher() {
    const QString language = lang();
    const AppTheme& theme = this->theme();
    QList<QWidget*> buttons;
    for (const PediatricDoseModeInfo& info : pediatricDoseModes()) {
        // The current mode in its accent, the others neutral; a label wraps onto a second line.
        const bool current = info.mode == m_state.mode();
        auto* button = new ActionButton(ActionButton::Look::tonal, modeIcon(info.mode),
                                        i18n::t(info.labelKey, language));
        button->setObjectName(info.elementKey);
        button->setTone(current ? dose_ui::colorOf(info.accentColor) : theme.onSurface);
        button->setChosen(current);
        button->setWrapsLabel(true);
        // Only the horizontal policy changes; the vertical one stays as the button set it.
        // Expanding lets the buttons fill the widths that the equal stretches below give them.
        QSizePolicy policy = button->sizePolicy();
        policy.setHorizontalPolicy(QSizePolicy::Expanding);
        button->setSizePolicy(policy);
        // The click comes long after this loop has ended, so the lambda takes a copy of the mode
        // and not the loop's reference.
        const PediatricDoseMode mode = info.mode;
        // The page is built again and the old one, with this button, goes after the event.
        connect(button, &QAbstractButton::clicked, this, [this, mode] { showMode(mode); });
        buttons.append(button);
    }
    dose_ui::BreakpointLayout::Options options;
    options.breakpoint = kModeRowWidth;
    // One stretch for each of the three modes, so a new mode needs another entry. Side by side at
    // 620 pixels, two gaps of 8 leave about 201 pixels for each button.
    options.stretches = {1, 1, 1};
    options.gap = 8;
    options.stackedGap = 2;
    options.equalHeights = true;
    QWidget* switcher = dose_ui::breakpointRow(buttons, options);
    switcher->setObjectName(QStringLiteral("pedDoseModeSwitcher"));
    return switcher;
}

QWidget* PediatricLiquidDoseScreen::buildModeBody() {
    const QString language = lang();
    switch (m_state.mode()) {
    case PediatricDoseMode::reference:
        return new PediatricDrugDoseReferencePanel(
            language, *m_reference, m_referenceService,
            [this](double weightKg) { openLiquidConversion(weightKg); });
    case PediatricDoseMode::liquid:
        return new PediatricLiquidDoseForm(language, m_state.liquid(), m_service, m_optionalOpen);
    case PediatricDoseMode::emergency:
        return new PediatricEmergencyRegimenPanel(language, *m_emergency,
                                                  container().get(launcherProvider).value());
    }
    // Reached only with a value outside the enum; an empty widget spares fill() from adding a null
    // one to the column.
    return new QWidget;
}

// When the state reports no change, nothing is rebuilt. Otherwise the state of the mode being
// entered is replaced before refill(), so that the new panel is built over it. The liquid mode has
// no branch because its inputs are held in m_state and have to survive.
void PediatricLiquidDoseScreen::showMode(PediatricDoseMode mode) {
    if (!m_state.showMode(mode)) {
        return;
    }
    // The panel of a mode shown again starts with its first values.
    if (mode == PediatricDoseMode::reference) {
        m_reference = std::make_unique<PediatricReferencePanelState>();
    } else if (mode == PediatricDoseMode::emergency) {
        m_emergency = std::make_unique<PediatricEmergencyPanelState>(m_emergencyService);
    }
    refill();
}

// Carries the weight, in kilograms, from the reference panel to the liquid form. The focus can
// only be set after refill(), as the form's field does not exist before it.
void PediatricLiquidDoseScreen::openLiquidConversion(double weightKg) {
    m_state.openLiquidConversion(weightKg);
    refill();
    // The keyboard goes on where the user now has to type: the verified dose.
    if (auto* dose = findChild<QWidget*>(QStringLiteral("pedDosePrescribedDoseField"))) {
        // isVisibleTo() asks whether the field would show once this screen does, so the answer
        // does not depend on the screen itself being on show already.
        if (dose->isVisibleTo(this)) {
            dose->setFocus(Qt::OtherFocusReason);
        }
    }
}
