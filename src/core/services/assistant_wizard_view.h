#pragma once

#include "core/models/assistant_wizard.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// The pure side of the question wizard screen: which wizard opens, the walk through its
// questions (history, current question, conclusion), the progress band's texts and every
// translated text of the two views.
namespace wizard_view {

// The wizard the screen opens for `id`: the first one with that id, else the first of the list;
// null for an empty list.
const AssistantWizard* pickWizard(const QList<AssistantWizard>& wizards, const QString& id);

// Texts of a wizard in a language, through the content translations; for "tr" the record's own.
QString wizardTitle(const AssistantWizard& wizard, const QString& lang);
QString wizardSubtitle(const AssistantWizard& wizard, const QString& lang);
QString nodeQuestion(const AssistantWizard& wizard, const DiagnosticNode& node,
                     const QString& lang);
// Nothing when the node has no info.
std::optional<QString> nodeInfo(const AssistantWizard& wizard, const DiagnosticNode& node,
                                const QString& lang);
// The label of the answer at `position` of the node's options.
QString optionLabel(const AssistantWizard& wizard, const DiagnosticNode& node, qsizetype position,
                    const QString& lang);

// The page shown when the current question is not one of the wizard's.
inline const QString nodeNotFoundText = QStringLiteral("Düğüm bulunamadı");

// One walk through a wizard: the questions left so far, the question on screen and the
// terminal answer chosen on it.
class WizardSession {
public:
    // Starts at the start node with an empty history.
    explicit WizardSession(AssistantWizard wizard);

    const AssistantWizard& wizard() const { return m_wizard; }

    // Every node left by a non-terminal answer, oldest first (a loop lists a node again).
    const QStringList& history() const { return m_history; }
    const QString& currentNodeId() const { return m_currentNodeId; }
    // Null when the current id names no node.
    const DiagnosticNode* currentNode() const { return m_wizard.node(m_currentNodeId); }

    // The terminal answer chosen on the current node, or null while the question is open.
    const DiagnosticOption* conclusion() const;
    // Its position in the current node's options.
    std::optional<qsizetype> conclusionPosition() const { return m_conclusion; }

    // Chooses the answer at `position` of the current node: a terminal answer becomes the
    // conclusion; any other leaves the node for the next one. False for a position that names
    // no answer.
    bool selectOption(qsizetype position);
    // From a conclusion back to its question; else back to the last node left. False when
    // there is nothing to go back to.
    bool goBack();
    // Back to the start node with an empty history and no conclusion.
    void restart();
    bool canGoBack() const { return !m_history.isEmpty() || m_conclusion.has_value(); }

    // The app bar's restart action: shown once the walk has moved.
    bool showsRestartAction() const { return canGoBack(); }
    // The underlined restart text in the progress band: while questions remain after a move.
    bool showsRestartLink() const { return !m_history.isEmpty() && !m_conclusion; }

    // 0 to 1: 1 at a conclusion, else the history's share of the nodes after the first.
    double progress() const;
    // "Adım <step>" while a question is open, else the translated "assessed".
    QString stepChipText(const QString& lang) const;
    // "<step> / ~<nodes>" while a question is open, else the translated "assessed".
    QString counterText(const QString& lang) const;

    // The conclusion's text: its translation under the answering node and position, or the
    // follow-up advice when the answer carries none. Empty without a conclusion.
    QString conclusionText(const QString& lang) const;

    // The questions of the history in order, for the path taken; an id that names no node
    // gives an empty entry.
    QStringList pathTaken(const QString& lang) const;

private:
    AssistantWizard m_wizard;
    QStringList m_history;
    QString m_currentNodeId;
    std::optional<qsizetype> m_conclusion;
};

} // namespace wizard_view
