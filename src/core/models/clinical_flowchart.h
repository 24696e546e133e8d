#pragma once

#include <QString>
#include <QStringList>

#include <nlohmann/json.hpp>

#include <optional>

// One clinical flowchart. Immutable; the icon is always "account_tree_rounded" and the accent
// colour (ARGB) is chosen from the category when the record is first built.
class ClinicalFlowchart {
public:
    static inline const QString fixedIcon = QStringLiteral("account_tree_rounded");

    ClinicalFlowchart(QString id, QString category, QString icon, quint32 iconColor,
                      QStringList keywords, QString title, QString subtitle, QString overview,
                      QString initialAssessment, QString decisionPoints, QString management,
                      QString disposition, QString keyPearls, QString reference,
                      std::optional<QString> referenceUrl);

    const QString& id() const { return m_id; }
    const QString& category() const { return m_category; }
    // An icon name of the toolkit's standard set.
    const QString& icon() const { return m_icon; }
    quint32 iconColor() const { return m_iconColor; }
    const QStringList& keywords() const { return m_keywords; }
    // Plain text.
    const QString& title() const { return m_title; }
    const QString& subtitle() const { return m_subtitle; }
    // May hold inline link mark-up; the five section texts use the flowchart line mark-up.
    const QString& overview() const { return m_overview; }
    const QString& initialAssessment() const { return m_initialAssessment; }
    const QString& decisionPoints() const { return m_decisionPoints; }
    const QString& management() const { return m_management; }
    const QString& disposition() const { return m_disposition; }
    const QString& keyPearls() const { return m_keyPearls; }
    const QString& reference() const { return m_reference; }
    const std::optional<QString>& referenceUrl() const { return m_referenceUrl; }

    // A copy that differs only in the accent colour (and carries the fixed icon).
    ClinicalFlowchart withIconColor(quint32 iconColor) const;

    // "id", "category", "keywords", "title", "subtitle", "overview", the five section texts,
    // "reference", and "referenceUrl" only when present; icon and colour are not written.
    nlohmann::ordered_json toJson() const;

private:
    QString m_id;
    QString m_category;
    QString m_icon;
    quint32 m_iconColor;
    QStringList m_keywords;
    QString m_title;
    QString m_subtitle;
    QString m_overview;
    QString m_initialAssessment;
    QString m_decisionPoints;
    QString m_management;
    QString m_disposition;
    QString m_keyPearls;
    QString m_reference;
    std::optional<QString> m_referenceUrl;
};
