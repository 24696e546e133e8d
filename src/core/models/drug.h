#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <nlohmann/json.hpp>

#include <optional>

// One drug monograph as content delivers it. Immutable; the texts are the Turkish texts, the
// translations live in the catalog's translation tree under "drugs.<id>.<field>".
class Drug {
public:
    Drug(QString id, QString category, QString subcategory, QString genericName,
         QStringList brandNames, QStringList searchAliases, QString indications, QString dosing,
         QString monitoring, QString contraindications, QString sideEffects, QString interactions,
         QString mechanism, QString reference, QString referenceUrl, QStringList clinicalTags,
         std::optional<QString> spotNote = std::nullopt);

    const QString& id() const { return m_id; }
    const QString& category() const { return m_category; }
    // Plain text: link mark-up reduced to labels.
    const QString& subcategory() const { return m_subcategory; }
    const QString& genericName() const { return m_genericName; }
    const QStringList& brandNames() const { return m_brandNames; }
    const QStringList& searchAliases() const { return m_searchAliases; }
    // May hold inline link mark-up.
    const QString& indications() const { return m_indications; }
    const QString& dosing() const { return m_dosing; }
    const QString& monitoring() const { return m_monitoring; }
    const QString& contraindications() const { return m_contraindications; }
    const QString& sideEffects() const { return m_sideEffects; }
    const QString& interactions() const { return m_interactions; }
    const QString& mechanism() const { return m_mechanism; }
    const QString& reference() const { return m_reference; }
    const QString& referenceUrl() const { return m_referenceUrl; }
    const QStringList& clinicalTags() const { return m_clinicalTags; }
    const std::optional<QString>& spotNote() const { return m_spotNote; }

    // The bundle form: 16 keys in field order, "spotNote" last and only when present.
    nlohmann::ordered_json toJson() const;

private:
    QString m_id;
    QString m_category;
    QString m_subcategory;
    QString m_genericName;
    QStringList m_brandNames;
    QStringList m_searchAliases;
    QString m_indications;
    QString m_dosing;
    QString m_monitoring;
    QString m_contraindications;
    QString m_sideEffects;
    QString m_interactions;
    QString m_mechanism;
    QString m_reference;
    QString m_referenceUrl;
    QStringList m_clinicalTags;
    std::optional<QString> m_spotNote;
};
