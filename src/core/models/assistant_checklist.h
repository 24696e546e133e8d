#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <nlohmann/json.hpp>

#include <optional>

// One finding of an assessment checklist. Immutable; texts are Turkish and may hold link
// mark-up.
class ChecklistItem {
public:
    ChecklistItem(QString id, QString title, QString defaultText, QString pathologicalText,
                  std::optional<QString> pathDescription, std::optional<QStringList> hints,
                  std::optional<QString> section);

    const QString& id() const { return m_id; }
    const QString& title() const { return m_title; }
    const QString& defaultText() const { return m_defaultText; }
    const QString& pathologicalText() const { return m_pathologicalText; }
    const std::optional<QString>& pathDescription() const { return m_pathDescription; }
    // Absent when the content has no "hints" key; may be present and empty.
    const std::optional<QStringList>& hints() const { return m_hints; }
    const std::optional<QString>& section() const { return m_section; }

    // "id", "title", "defaultText", "pathologicalText", then "pathDescription", "hints" and
    // "section" each only when present.
    nlohmann::ordered_json toJson() const;

private:
    QString m_id;
    QString m_title;
    QString m_defaultText;
    QString m_pathologicalText;
    std::optional<QString> m_pathDescription;
    std::optional<QStringList> m_hints;
    std::optional<QString> m_section;
};

// One assessment checklist. Immutable; the icon is always "fact_check_outlined" and the accent
// colour (ARGB) is chosen from the category when the record is first built.
class AssistantChecklist {
public:
    static inline const QString fixedIcon = QStringLiteral("fact_check_outlined");

    AssistantChecklist(QString id, QString category, QString icon, quint32 iconColor, QString title,
                       QString subtitle, QList<ChecklistItem> items, QString reference,
                       std::optional<QString> referenceUrl, std::optional<QString> imageUrl);

    const QString& id() const { return m_id; }
    const QString& category() const { return m_category; }
    const QString& icon() const { return m_icon; }
    quint32 iconColor() const { return m_iconColor; }
    // Plain text.
    const QString& title() const { return m_title; }
    const QString& subtitle() const { return m_subtitle; }
    // The findings in display order.
    const QList<ChecklistItem>& items() const { return m_items; }
    const QString& reference() const { return m_reference; }
    const std::optional<QString>& referenceUrl() const { return m_referenceUrl; }
    const std::optional<QString>& imageUrl() const { return m_imageUrl; }

    // A copy that differs only in the accent colour (and carries the fixed icon).
    AssistantChecklist withIconColor(quint32 iconColor) const;

    // "id", "category", "title", "subtitle", "items", "reference", then "referenceUrl" and
    // "imageUrl" only when present; icon and colour are not written.
    nlohmann::ordered_json toJson() const;

private:
    QString m_id;
    QString m_category;
    QString m_icon;
    quint32 m_iconColor;
    QString m_title;
    QString m_subtitle;
    QList<ChecklistItem> m_items;
    QString m_reference;
    std::optional<QString> m_referenceUrl;
    std::optional<QString> m_imageUrl;
};
