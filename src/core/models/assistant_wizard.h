#pragma once

#include <QHash>
#include <QList>
#include <QString>

#include <nlohmann/json.hpp>

#include <optional>

// One answer of a wizard question. Immutable.
class DiagnosticOption {
public:
    DiagnosticOption(QString label, std::optional<QString> nextNodeId,
                     std::optional<QString> conclusion, bool isPathological);

    const QString& label() const { return m_label; }
    // A node of the same wizard; absent on a terminal answer.
    const std::optional<QString>& nextNodeId() const { return m_nextNodeId; }
    const std::optional<QString>& conclusion() const { return m_conclusion; }
    bool isPathological() const { return m_isPathological; }

    // "label", then "nextNodeId" and "conclusion" when present, "isPathological" only when true.
    nlohmann::ordered_json toJson() const;

private:
    QString m_label;
    std::optional<QString> m_nextNodeId;
    std::optional<QString> m_conclusion;
    bool m_isPathological;
};

// One wizard question. Immutable; an option's position in options() is its translation key.
class DiagnosticNode {
public:
    DiagnosticNode(QString id, QString question, std::optional<QString> info,
                   QList<DiagnosticOption> options);

    const QString& id() const { return m_id; }
    const QString& question() const { return m_question; }
    const std::optional<QString>& info() const { return m_info; }
    const QList<DiagnosticOption>& options() const { return m_options; }

    // "id", "question", "info" when present, "options".
    nlohmann::ordered_json toJson() const;

private:
    QString m_id;
    QString m_question;
    std::optional<QString> m_info;
    QList<DiagnosticOption> m_options;
};

// One question wizard. Immutable; the icon is always "route_outlined" and the accent colour
// (ARGB) is chosen from the category when the record is first built.
class AssistantWizard {
public:
    static inline const QString fixedIcon = QStringLiteral("route_outlined");

    // `nodes` in content order, each id once (the map from node id to node); startNodeId names
    // one of them.
    AssistantWizard(QString id, QString category, QString icon, quint32 iconColor, QString title,
                    QString subtitle, QString startNodeId, QList<DiagnosticNode> nodes,
                    QString reference, std::optional<QString> referenceUrl);

    const QString& id() const { return m_id; }
    const QString& category() const { return m_category; }
    const QString& icon() const { return m_icon; }
    quint32 iconColor() const { return m_iconColor; }
    const QString& title() const { return m_title; }
    const QString& subtitle() const { return m_subtitle; }
    const QString& startNodeId() const { return m_startNodeId; }
    // The node map's values in order; a node's key is its id.
    const QList<DiagnosticNode>& nodes() const { return m_nodes; }
    // The node with this id, or null.
    const DiagnosticNode* node(const QString& nodeId) const;
    bool hasNode(const QString& nodeId) const { return m_nodeIndex.contains(nodeId); }
    const QString& reference() const { return m_reference; }
    const std::optional<QString>& referenceUrl() const { return m_referenceUrl; }

    // A copy that differs only in the accent colour (and carries the fixed icon).
    AssistantWizard withIconColor(quint32 iconColor) const;

    // "id", "category", "title", "subtitle", "startNodeId", "nodes" (node id -> node, in
    // order), "reference", then "referenceUrl" only when present.
    nlohmann::ordered_json toJson() const;

private:
    QString m_id;
    QString m_category;
    QString m_icon;
    quint32 m_iconColor;
    QString m_title;
    QString m_subtitle;
    QString m_startNodeId;
    QList<DiagnosticNode> m_nodes;
    QHash<QString, qsizetype> m_nodeIndex;
    QString m_reference;
    std::optional<QString> m_referenceUrl;
};
