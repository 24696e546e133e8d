#pragma once

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <nlohmann/json.hpp>

#include <memory>
#include <optional>
#include <vector>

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

// The rows a screen lists a checklist's findings in: grouped by section, the groups in the order
// of their section's first appearance (the findings without a section one group, at the place
// of the first of them), each group its section's header (when it has a section) followed by
// its findings in item order. Kept as runs of consecutive findings of one section, so that its
// size follows the sections rather than the findings, and a row is found by a binary search.
class ChecklistRows {
public:
    struct Row {
        // The finding's position in the items; for a header, that of its section's first one.
        qsizetype item = -1;
        bool header = false;
    };

    ChecklistRows() = default;
    explicit ChecklistRows(const QList<ChecklistItem>& items);

    int size() const { return m_size; }
    // The row at 0 <= row < size().
    Row at(int row) const;

private:
    struct Run {
        int row = 0;  // its first row
        int item = 0; // the finding of its first row (the section's first one for a header)
        bool header = false;
    };
    std::vector<Run> m_runs;
    int m_size = 0;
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

    // Worked out once when the record is built, so that a screen opens a checklist of any length
    // at the same cost: how many distinct item ids it has (items that share an id are one
    // finding), whether an item has an id, and the rows its findings are listed in.
    int distinctItemCount() const;
    bool hasItemId(const QString& id) const;
    const ChecklistRows& rows() const;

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
    // Derived from the items; shared by the copies.
    struct Index {
        QSet<QString> itemIds;
        ChecklistRows rows;
    };
    std::shared_ptr<const Index> m_index;
};
