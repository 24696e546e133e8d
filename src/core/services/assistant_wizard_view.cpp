/*
 * Walks a user through a branching set of questions and supplies the translated text for what is
 * on screen. The free functions build dotted translation keys and pass them to i18n together with
 * the record's own text as the fallback. A session holds its wizard, the current node id, the ids
 * already left and an optional terminal position. selectOption moves that state forward, goBack
 * and restart take it back, and the progress and text methods are computed from it on demand.
 */
#include "core/services/assistant_wizard_view.h"

#include "core/data/l10n/i18n.h"

#include <algorithm>
#include <utility>

namespace wizard_view {

namespace {

QString wizardKey(const AssistantWizard& wizard, const QString& field) {
    return QStringLiteral("assistants.") + wizard.id() + QLatin1Char('.') + field;
}

QString nodeKey(const AssistantWizard& wizard, const DiagnosticNode& node, const QString& field) {
    return QStringLiteral("assistants.") + wizard.id() + QStringLiteral(".nodes.") + node.id() +
           QLatin1Char('.') + field;
}

// Passing "options." as the field makes nodeKey end in a dot, so position 2 of node "n" in wizard
// "w" gives "assistants.w.nodes.n.options.2.label". The key holds a position, so reordering a
// node's options pairs the existing translations with other answers.
QString optionKey(const AssistantWizard& wizard, const DiagnosticNode& node, qsizetype position,
                  const QString& field) {
    return nodeKey(wizard, node, QStringLiteral("options.")) + QString::number(position) +
           QLatin1Char('.') + field;
}

} // namespace

// The result points into the caller's list, so it is valid only while that list lives unchanged.
const AssistantWizard* pickWizard(const QList<AssistantWizard>& wizards, const QString& id) {
    if (wizards.isEmpty()) {
        return nullptr;
    }
    for (const AssistantWizard& wizard : wizards) {
        if (wizard.id() == id) {
            return &wizard;
        }
    }
    return &wizards.front();
}

QString wizardTitle(const AssistantWizard& wizard, const QString& lang) {
    return i18n::tFallback(wizardKey(wizard, QStringLiteral("title")), wizard.title(), lang);
}

QString wizardSubtitle(const AssistantWizard& wizard, const QString& lang) {
    return i18n::tFallback(wizardKey(wizard, QStringLiteral("subtitle")), wizard.subtitle(), lang);
}

QString nodeQuestion(const AssistantWizard& wizard, const DiagnosticNode& node,
                     const QString& lang) {
    return i18n::tFallback(nodeKey(wizard, node, QStringLiteral("question")), node.question(),
                           lang);
}

std::optional<QString> nodeInfo(const AssistantWizard& wizard, const DiagnosticNode& node,
                                const QString& lang) {
    // The record decides whether there is info at all; a translation without it is not looked up.
    if (!node.info()) {
        return std::nullopt;
    }
    return i18n::tFallback(nodeKey(wizard, node, QStringLiteral("info")), *node.info(), lang);
}

QString optionLabel(const AssistantWizard& wizard, const DiagnosticNode& node, qsizetype position,
                    const QString& lang) {
    if (position < 0 || position >= node.options().size()) {
        return {};
    }
    return i18n::tFallback(optionKey(wizard, node, position, QStringLiteral("label")),
                           node.options().at(position).label(), lang);
}

// The start id is read from m_wizard because the parameter has been moved from by then. This needs
// m_wizard to stay declared before m_currentNodeId.
WizardSession::WizardSession(AssistantWizard wizard)
    : m_wizard(std::move(wizard)), m_currentNodeId(m_wizard.startNodeId()) {}

const DiagnosticOption* WizardSession::conclusion() const {
    const DiagnosticNode* node = currentNode();
    // A non-null result means that both the node and the position exist, which conclusionText
    // relies on when it dereferences them.
    if (!m_conclusion || !node || *m_conclusion >= node->options().size()) {
        return nullptr;
    }
    return &node->options().at(*m_conclusion);
}

bool WizardSession::selectOption(qsizetype position) {
    const DiagnosticNode* node = currentNode();
    if (!node || position < 0 || position >= node->options().size()) {
        return false;
    }
    const DiagnosticOption& option = node->options().at(position);
    // Without a next node the walk ends here: the node stays current and is not added to the
    // history. Choosing another terminal answer later just replaces the position.
    if (!option.nextNodeId()) {
        m_conclusion = position;
        return true;
    }
    // The old id must be saved before it is overwritten. The next id is not looked up here: if it
    // names no node, currentNode() is null and selectOption fails, but goBack still returns to
    // this one.
    m_history.append(m_currentNodeId);
    m_currentNodeId = *option.nextNodeId();
    m_conclusion.reset();
    return true;
}

bool WizardSession::goBack() {
    // A conclusion added nothing to the history, so undoing it must not remove an entry.
    if (m_conclusion) {
        m_conclusion.reset();
        return true;
    }
    if (!m_history.isEmpty()) {
        m_currentNodeId = m_history.takeLast();
        return true;
    }
    return false;
}

void WizardSession::restart() {
    m_history.clear();
    m_currentNodeId = m_wizard.startNodeId();
    m_conclusion.reset();
}

double WizardSession::progress() const {
    if (m_conclusion) {
        return 1.0;
    }
    // Five nodes make 4 steps, so a history of 2 gives 0.5. With one node or none there is nothing
    // to divide by, and the progress is full.
    const qsizetype steps = m_wizard.nodes().size() - 1;
    if (steps <= 0) {
        return 1.0;
    }
    // A loop can make the history longer than the number of steps, hence the upper bound.
    return std::clamp(double(m_history.size()) / double(steps), 0.0, 1.0);
}

QString WizardSession::stepChipText(const QString& lang) const {
    if (m_conclusion) {
        return i18n::t(QStringLiteral("assistantUi.assessed"), lang);
    }
    return QStringLiteral("Adım ") + QString::number(m_history.size() + 1);
}

QString WizardSession::counterText(const QString& lang) const {
    if (m_conclusion) {
        return i18n::t(QStringLiteral("assistantUi.assessed"), lang);
    }
    return QString::number(m_history.size() + 1) + QStringLiteral(" / ~") +
           QString::number(m_wizard.nodes().size());
}

QString WizardSession::conclusionText(const QString& lang) const {
    const DiagnosticOption* option = conclusion();
    if (!option) {
        return {};
    }
    if (!option->conclusion()) {
        return i18n::t(QStringLiteral("assistantUi.followUp"), lang);
    }
    return i18n::tFallback(
        optionKey(m_wizard, *currentNode(), *m_conclusion, QStringLiteral("conclusion")),
        *option->conclusion(), lang);
}

QStringList WizardSession::pathTaken(const QString& lang) const {
    QStringList questions;
    for (const QString& id : m_history) {
        const DiagnosticNode* node = m_wizard.node(id);
        // The empty entry keeps the result the same length as the history.
        questions.append(node ? nodeQuestion(m_wizard, *node, lang) : QString());
    }
    return questions;
}

} // namespace wizard_view
