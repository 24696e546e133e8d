#pragma once

#include "core/services/pediatric_dose_form_state.h"
#include "system/platform/launcher.h"

#include <QPointer>
#include <QString>
#include <QWidget>

class QVBoxLayout;

// The emergency mode of the pediatric dosing screen: the child's age and dosing weight, an
// indication, drug and route that narrow each other, the label concentration for oral rows,
// and a result card with the dose, the notes that apply and the evidence sources, each of
// which opens its guideline page through the launcher.
//
// The panel lays out a PediatricEmergencyPanelState that its host keeps: a new language or
// theme builds the panel again over the same state; the host starts a fresh state each time
// the emergency mode is shown again.
class PediatricEmergencyRegimenPanel : public QWidget {
    Q_OBJECT
public:
    PediatricEmergencyRegimenPanel(QString lang, PediatricEmergencyPanelState& state,
                                   LauncherPtr launcher, QWidget* parent = nullptr);

private:
    using Field = PediatricEmergencyPanelState::Field;

    void build();
    // The input card follows the selection (its lists, notes and the concentration section),
    // so a new choice builds it again and gives the keyboard focus back to that choice.
    void rebuildInputCard(const QString& focusPrefix = QString());
    QWidget* buildInputCard();
    QWidget* buildResultCard();
    void showOutcome();
    void calculate();

    QString m_lang;
    PediatricEmergencyPanelState& m_state;
    LauncherPtr m_launcher;

    QVBoxLayout* m_inputColumn = nullptr;
    QVBoxLayout* m_errorColumn = nullptr;
    QVBoxLayout* m_resultColumn = nullptr;
};
