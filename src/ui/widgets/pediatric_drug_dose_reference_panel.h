#pragma once

#include "core/services/pediatric_dose_form_state.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>

class QVBoxLayout;
namespace dose_ui {
class DoseNumberField;
}

// The weight-based reference mode of the pediatric dosing screen: a weight and one of six
// drugs give a broad mg range per dose or per day, with its warnings, and for oral drugs a
// button that carries the weight over to the liquid-dose form.
//
// The panel lays out a PediatricReferencePanelState that its host keeps: a new language or
// theme builds the panel again over the same state, and the host starts a fresh state each
// time the reference mode is shown again.
class PediatricDrugDoseReferencePanel : public QWidget {
    Q_OBJECT
public:
    using OpenLiquidConversion = std::function<void(double weightKg)>;

    PediatricDrugDoseReferencePanel(QString lang, PediatricReferencePanelState& state,
                                    const PediatricDrugDoseReferenceService& service,
                                    OpenLiquidConversion onOpenLiquidConversion,
                                    QWidget* parent = nullptr);

private:
    void build();
    QWidget* buildInputCard();
    void showOutcome();
    QWidget* buildResultCard();
    void calculate();
    void reset();

    QString m_lang;
    PediatricReferencePanelState& m_state;
    const PediatricDrugDoseReferenceService& m_service;
    OpenLiquidConversion m_onOpenLiquidConversion;

    QPointer<dose_ui::DoseNumberField> m_weight;
    QPointer<QWidget> m_inputCard;
    QPointer<QWidget> m_errorSlot;
    QPointer<QWidget> m_resultSlot;
    QVBoxLayout* m_inputColumn = nullptr;
    QVBoxLayout* m_resultColumn = nullptr;
};
