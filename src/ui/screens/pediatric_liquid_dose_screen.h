#pragma once

#include "core/services/pediatric_dose_form_state.h"
#include "ui/screens/screen_scaffold.h"

#include <memory>

class Router;
class StateContainer;

// The pediatric dosing tool, opened by "/calc/ped_dose" in place of the calculator screen. Its
// mode switcher offers the weight-based dose reference (shown first), the liquid-dose form and
// the emergency regimens. Each mode computes only when its calculate button is pressed.
//
// The liquid form's inputs and outcome live in the screen and survive switching modes; the
// reference and emergency panels start afresh each time their mode is shown again. A new
// language or theme builds the page again over the same states, so nothing typed is lost.
class PediatricLiquidDoseScreen : public ScreenScaffold {
    Q_OBJECT
public:
    PediatricLiquidDoseScreen(StateContainer& container, Router& router,
                              PediatricLiquidDoseService service = {}, QWidget* parent = nullptr);
    ~PediatricLiquidDoseScreen() override;

    const PediatricDoseScreenState& state() const { return m_state; }

protected:
    void fill() override;

private:
    void showMode(PediatricDoseMode mode);
    void openLiquidConversion(double weightKg);
    QWidget* buildModeSwitcher();
    QWidget* buildModeBody();

    PediatricLiquidDoseService m_service;
    PediatricDrugDoseReferenceService m_referenceService;
    PediatricEmergencyRegimenService m_emergencyService;
    PediatricDoseScreenState m_state;
    std::unique_ptr<PediatricReferencePanelState> m_reference;
    std::unique_ptr<PediatricEmergencyPanelState> m_emergency;
    bool m_optionalOpen = false;
};
