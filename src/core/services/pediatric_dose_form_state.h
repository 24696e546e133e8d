#pragma once

#include "core/services/pediatric_drug_dose_reference_service.h"
#include "core/services/pediatric_emergency_regimen_service.h"
#include "core/services/pediatric_emergency_view.h"
#include "core/services/pediatric_liquid_dose_service.h"
#include "core/services/pediatric_liquid_dose_view.h"
#include "core/services/pediatric_reference_view.h"

#include <QString>

#include <array>
#include <optional>

// The state behind the pediatric dosing screen and its panels, without widgets: what the user
// typed and chose, and the outcome of the last press of a calculate button. Every mode computes
// only on that press; any edit, any new choice and reset drop the shown outcome. The widgets
// hold one of these, forward the user's edits, and lay out what it gives back.

// What a form shows beside its inputs.
enum class DoseFormOutcome { empty, result, error };

// The liquid-dose form. It lives in the screen, so it survives switching to another mode and
// back.
class PediatricLiquidDoseFormState {
public:
    using Field = pediatric_liquid_dose_view::LiquidField;

    const QString& text(Field field) const;
    pediatric_liquid_dose_view::LiquidFormTexts texts() const;
    PediatricDoseBasis basis() const { return m_basis; }
    double roundingIncrementMl() const { return m_roundingIncrementMl; }

    // A user's edit of a field: stores the text and drops a shown result or error. True when
    // something shown was dropped, so the result card must be drawn again.
    bool edit(Field field, const QString& text);
    // A newly chosen basis or measuring increment drops the outcome; the current value again
    // changes nothing. True when the state changed.
    bool selectBasis(PediatricDoseBasis basis);
    bool selectRoundingIncrement(double incrementMl);

    // Reads the fields and runs the service. Only PediatricLiquidDoseException is taken as an
    // outcome; any other failure goes on to the caller.
    void calculate(const PediatricLiquidDoseService& service);
    // Empties all nine fields, restores the first basis and the 0.1 mL increment, drops the
    // outcome.
    void reset();
    // The weight handed over from the reference mode: written with two decimals and "." as the
    // decimal mark; drops the outcome and touches no other field.
    void receiveWeight(double weightKg);

    DoseFormOutcome outcome() const;
    const std::optional<PediatricLiquidDoseInput>& input() const { return m_input; }
    const std::optional<PediatricLiquidDoseResult>& result() const { return m_result; }
    const std::optional<PediatricLiquidDoseErrorCode>& errorCode() const { return m_errorCode; }

    // The result card of the shown result (from the input that produced it, not the current
    // fields), or none.
    std::optional<pediatric_liquid_dose_view::LiquidResultView>
    resultView(const QString& lang) const;
    // The message of the shown error, or none.
    std::optional<QString> errorMessage(const QString& lang) const;

    // Element keys of the two selections, built from their current values.
    QString basisFieldKey() const;
    QString roundingFieldKey() const;

private:
    bool clearOutput();

    std::array<QString, 9> m_texts;
    PediatricDoseBasis m_basis = PediatricDoseBasis::mgPerKgPerDose;
    double m_roundingIncrementMl = pediatric_liquid_dose_view::kDefaultRoundingIncrementMl;
    std::optional<PediatricLiquidDoseInput> m_input;
    std::optional<PediatricLiquidDoseResult> m_result;
    std::optional<PediatricLiquidDoseErrorCode> m_errorCode;
};

// The screen: the shown mode and the liquid form. The reference and emergency panels keep
// their own state, which starts afresh each time their mode is shown again.
class PediatricDoseScreenState {
public:
    PediatricDoseMode mode() const { return m_mode; }
    // Shows a mode and changes nothing else (a liquid result stays). True when the mode
    // changed, so the panel of the new mode is created afresh.
    bool showMode(PediatricDoseMode mode);
    // The hand-over of the reference panel: the weight goes into the liquid form, which is then
    // shown without an outcome.
    void openLiquidConversion(double weightKg);

    PediatricLiquidDoseFormState& liquid() { return m_liquid; }
    const PediatricLiquidDoseFormState& liquid() const { return m_liquid; }

private:
    PediatricDoseMode m_mode = PediatricDoseMode::reference;
    PediatricLiquidDoseFormState m_liquid;
};

// The weight-based reference panel.
class PediatricReferencePanelState {
public:
    const QString& weightText() const { return m_weightText; }
    PediatricReferenceDrug drug() const { return m_drug; }

    // As in the liquid form: true when a shown outcome was dropped.
    bool editWeight(const QString& text);
    // A new drug drops the outcome instead of computing again.
    bool selectDrug(PediatricReferenceDrug drug);
    void calculate(const PediatricDrugDoseReferenceService& service);
    // Empties the weight, selects the first drug, drops the outcome.
    void reset();

    DoseFormOutcome outcome() const;
    const std::optional<PediatricDrugDoseReferenceResult>& result() const { return m_result; }
    const std::optional<PediatricDrugDoseReferenceErrorCode>& errorCode() const {
        return m_errorCode;
    }
    std::optional<pediatric_reference_view::ReferenceResultView>
    resultView(const QString& lang) const;
    std::optional<QString> errorMessage(const QString& lang) const;
    // The weight to hand to the liquid form: only with a result for an oral drug.
    std::optional<double> handOverWeightKg() const;

    QString drugFieldKey() const;

private:
    bool clearOutput();

    QString m_weightText;
    PediatricReferenceDrug m_drug = PediatricReferenceDrug::paracetamol;
    std::optional<PediatricDrugDoseReferenceResult> m_result;
    std::optional<PediatricDrugDoseReferenceErrorCode> m_errorCode;
};

// The emergency regimen panel: five fields and a selection that always names exactly one row.
class PediatricEmergencyPanelState {
public:
    enum class Field { ageYears, ageMonths, weight, concentrationAmount, concentrationVolume };

    explicit PediatricEmergencyPanelState(const PediatricEmergencyRegimenService& service);

    const QString& text(Field field) const;
    pediatric_emergency_view::EmergencyFormTexts texts() const;
    const pediatric_emergency_view::Selection& selection() const { return m_selection; }
    // The row the selection names, taken afresh each time.
    const PediatricEmergencyRegimen& currentRegimen() const;

    // A user's edit: true when a shown outcome was dropped.
    bool edit(Field field, const QString& text);
    // A new choice narrows the ones after it to their first value, empties the two label
    // fields (by program, which is not an edit) and drops the outcome. Choosing the current
    // value again changes nothing. True when the state changed.
    bool selectIndication(PediatricEmergencyIndication indication);
    bool selectDrug(PediatricEmergencyDrug drug);
    bool selectRoute(PediatricEmergencyRoute route);

    void calculate();
    // Empties the five fields, returns to acute pain / paracetamol / oral, drops the outcome.
    void reset();

    DoseFormOutcome outcome() const;
    const std::optional<PediatricEmergencyRegimenResult>& result() const { return m_result; }
    const std::optional<PediatricEmergencyRegimenErrorCode>& errorCode() const {
        return m_errorCode;
    }
    std::optional<pediatric_emergency_view::EmergencyResultView>
    resultView(const QString& lang) const;
    std::optional<QString> errorMessage(const QString& lang) const;

    // What the input card shows for the current row.
    bool showsConcentrationSection() const;
    std::optional<DoseNote> dosingWeightNote(const QString& lang) const;
    QList<DoseChoice<PediatricEmergencyIndication>> indicationChoices(const QString& lang) const;
    QList<DoseChoice<PediatricEmergencyDrug>> drugChoices(const QString& lang) const;
    QList<DoseChoice<PediatricEmergencyRoute>> routeChoices(const QString& lang) const;
    // Element keys of the three selections, carrying the selected values.
    QString indicationFieldKey() const;
    QString drugFieldKey() const;
    QString routeFieldKey() const;

private:
    bool clearOutput();
    void applySelection(const pediatric_emergency_view::Selection& selection);

    const PediatricEmergencyRegimenService* m_service;
    std::array<QString, 5> m_texts;
    pediatric_emergency_view::Selection m_selection;
    std::optional<PediatricEmergencyRegimenResult> m_result;
    std::optional<PediatricEmergencyRegimenErrorCode> m_errorCode;
};
