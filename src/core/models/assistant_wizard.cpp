/*
 * Models a question-and-answer wizard as a graph: nodes hold options, and an option can name the
 * next node by id, carry a conclusion, or both. The AssistantWizard constructor puts the nodes in
 * a list and records each id's position in a hash, so node can follow an option's id without
 * searching. The list keeps the order for toJson, and the hash depends on those positions, so the
 * two must change together.
 */
#include "core/models/assistant_wizard.h"

#include "core/models/content_json.h"

DiagnosticOption::DiagnosticOption(QString label, std::optional<QString> nextNodeId,
                                   std::optional<QString> conclusion, bool isPathological)
    : m_label(std::move(label)), m_nextNodeId(std::move(nextNodeId)),
      m_conclusion(std::move(conclusion)), m_isPathological(isPathological) {}

nlohmann::ordered_json DiagnosticOption::toJson() const {
    using content_json::text;
    nlohmann::ordered_json json = nlohmann::ordered_json::object();
    json["label"] = text(m_label);
    // The next node and the conclusion are written independently; neither key excludes the other.
    if (m_nextNodeId) {
        json["nextNodeId"] = text(*m_nextNodeId);
    }
    if (m_conclusion) {
        json["conclusion"] = text(*m_conclusion);
    }
    // Written when true; a missing key stands for false.
    if (m_isPathological) {
        json["isPathological"] = true;
    }
    return json;
}

DiagnosticNode::DiagnosticNode(QString id, QString question, std::optional<QString> info,
                               QList<DiagnosticOption> options)
    : m_id(std::move(id)), m_question(std::move(question)), m_info(std::move(info)),
      m_options(std::move(options)) {}

nlohmann::ordered_json DiagnosticNode::toJson() const {
    using content_json::text;
    nlohmann::ordered_json json = nlohmann::ordered_json::object();
    json["id"] = text(m_id);
    json["question"] = text(m_question);
    if (m_info) {
        json["info"] = text(*m_info);
    }
    auto options = nlohmann::ordered_json::array();
    for (const auto& option : m_options) {
        options.push_back(option.toJson());
    }
    json["options"] = std::move(options);
    return json;
}

AssistantWizard::AssistantWizard(QString id, QString category, QString icon, quint32 iconColor,
                                 QString title, QString subtitle, QString startNodeId,
                                 QList<DiagnosticNode> nodes, QString reference,
                                 std::optional<QString> referenceUrl)
    : m_id(std::move(id)), m_category(std::move(category)), m_icon(std::move(icon)),
      m_iconColor(iconColor), m_title(std::move(title)), m_subtitle(std::move(subtitle)),
      m_startNodeId(std::move(startNodeId)), m_reference(std::move(reference)),
      m_referenceUrl(std::move(referenceUrl)) {
    // A repeated id keeps its first place and takes the later node.
    m_nodes.reserve(nodes.size());
    // Nodes with ids a, b, a end as two entries: the second a at position 0 and b at position 1.
    // Replacing in place keeps the recorded positions valid.
    for (auto& node : nodes) {
        const auto it = m_nodeIndex.constFind(node.id());
        if (it != m_nodeIndex.constEnd()) {
            m_nodes[it.value()] = std::move(node);
        } else {
            // The size before the append is the new node's position, and the id must be read
            // before the node is moved into the list.
            m_nodeIndex.insert(node.id(), m_nodes.size());
            m_nodes.append(std::move(node));
        }
    }
}

// Gives null for an unknown id. The constructor does not check that the start node or an option's
// next node exists, so callers must be ready for null. The pointer refers into this wizard's own
// list and must not outlive it.
const DiagnosticNode* AssistantWizard::node(const QString& nodeId) const {
    const auto it = m_nodeIndex.constFind(nodeId);
    return it == m_nodeIndex.constEnd() ? nullptr : &m_nodes.at(it.value());
}

// The hash holds positions, not pointers, so the copied hash works with the copy's own list.
AssistantWizard AssistantWizard::withIconColor(quint32 iconColor) const {
    AssistantWizard copy(*this);
    copy.m_icon = fixedIcon;
    copy.m_iconColor = iconColor;
    return copy;
}

nlohmann::ordered_json AssistantWizard::toJson() const {
    using content_json::text;
    nlohmann::ordered_json json = nlohmann::ordered_json::object();
    json["id"] = text(m_id);
    json["category"] = text(m_category);
    json["title"] = text(m_title);
    json["subtitle"] = text(m_subtitle);
    json["startNodeId"] = text(m_startNodeId);
    auto nodes = nlohmann::ordered_json::object();
    for (const auto& node : m_nodes) {
        // Ids are distinct after the constructor, so no node overwrites another here, and the
        // ordered object keeps the list's order.
        nodes[node.id().toStdString()] = node.toJson();
    }
    json["nodes"] = std::move(nodes);
    json["reference"] = text(m_reference);
    if (m_referenceUrl) {
        json["referenceUrl"] = text(*m_referenceUrl);
    }
    return json;
}
