#pragma once

#include "core/services/pediatric_dose_form_state.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

class QVBoxLayout;
namespace dose_ui {
class DoseNumberField;
class DoseChoiceField;
} // namespace dose_ui

// The liquid-dose mode of the pediatric dosing screen: nine number fields (four of them in a
// collapsible optional section), the dose basis and the measuring increment, and a result card
// that turns the verified dose into a measurable volume with its warnings.
//
// It lays out the PediatricLiquidDoseFormState of its screen, which survives switching modes,
// a new language and a new theme. The optional section's open state is the screen's too.
class PediatricLiquidDoseForm : public QWidget {
    Q_OBJECT
public:
    PediatricLiquidDoseForm(QString lang, PediatricLiquidDoseFormState& state,
                            const PediatricLiquidDoseService& service, bool& optionalOpen,
                            QWidget* parent = nullptr);

private:
    using Field = PediatricLiquidDoseFormState::Field;

    void build();
    QWidget* buildInputCard();
    QWidget* buildOptionalSection(const QList<QWidget*>& fields);
    QWidget* buildResultCard();
    void showOutcome();
    void calculate();
    void reset();

    QString m_lang;
    PediatricLiquidDoseFormState& m_state;
    const PediatricLiquidDoseService& m_service;
    bool& m_optionalOpen;

    QList<QPointer<dose_ui::DoseNumberField>> m_fields; // in field order
    QPointer<dose_ui::DoseChoiceField> m_basis;
    QPointer<dose_ui::DoseChoiceField> m_rounding;
    QVBoxLayout* m_errorColumn = nullptr;
    QVBoxLayout* m_resultColumn = nullptr;
};
