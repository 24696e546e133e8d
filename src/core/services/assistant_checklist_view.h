#pragma once

#include "core/models/assistant_checklist.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// The pure side of the checklist screen: which checklist opens, the state of each finding, the
// running counts, the grouping by section, every text of a card and the findings summary that
// goes to the clipboard.
namespace checklist_view {

// The three states of a finding.
enum class FindingState { unassessed, normal, pathological };

// The checklist the screen opens for `id`: the first one with that id, else the first of the
// list; null for an empty list.
const AssistantChecklist* pickChecklist(const QList<AssistantChecklist>& checklists,
                                        const QString& id);

// Texts of a checklist and its items in a language, through the content translations; for
// "tr" the record's own text.
QString checklistTitle(const AssistantChecklist& checklist, const QString& lang);
QString checklistSubtitle(const AssistantChecklist& checklist, const QString& lang);
QString itemTitle(const AssistantChecklist& checklist, const ChecklistItem& item,
                  const QString& lang);
QString itemDefaultText(const AssistantChecklist& checklist, const ChecklistItem& item,
                        const QString& lang);
QString itemPathologicalText(const AssistantChecklist& checklist, const ChecklistItem& item,
                             const QString& lang);
// The hint lines under an item's title: a translation holding one text gives its lines, else
// the record's own hints. Empty when there are none to show.
QStringList itemHints(const AssistantChecklist& checklist, const ChecklistItem& item,
                      const QString& lang);

// One run of cards under one section header (none for the items without a section).
struct ItemGroup {
    std::optional<QString> section; // the section value of the items; absent: no header
    QList<qsizetype> itemIndexes;   // positions in the checklist's items, in order

    bool operator==(const ItemGroup&) const = default;
};

// The items grouped by section, groups in order of the section's first appearance; the items
// without a section form one group at the place of the first of them.
QList<ItemGroup> groupItems(const AssistantChecklist& checklist);
// The header text of a group with a section: the translated section of its first item.
QString sectionLabel(const AssistantChecklist& checklist, const ItemGroup& group,
                     const QString& lang);
// The header text of the section of the item, the first of its section.
QString itemSectionLabel(const AssistantChecklist& checklist, const ChecklistItem& item,
                         const QString& lang);

// The counts the summary bar shows. Items that share an id share one answer, so they are
// counted once.
struct Counts {
    int total = 0;
    int normal = 0;
    int pathological = 0;
    int unassessed = 0;
    int assessed = 0;
    double progress = 0.0; // assessed / total; 0 without findings

    bool operator==(const Counts&) const = default;
};

// The state of one open checklist screen: an answer and perhaps a typed wording per item id.
class ChecklistSession {
public:
    // Every finding starts unassessed; nothing here visits the findings.
    explicit ChecklistSession(AssistantChecklist checklist);

    const AssistantChecklist& checklist() const { return m_checklist; }

    // Every finding back to unassessed, typed wordings forgotten.
    void reset();

    FindingState state(const QString& itemId) const;
    // False when nothing changed (the same state again, or an id the checklist lacks).
    bool setState(const QString& itemId, FindingState state);

    // The wording the user typed for a pathological finding, when any (possibly empty).
    std::optional<QString> typedText(const QString& itemId) const;
    void setTypedText(const QString& itemId, const QString& text);
    // The starting text of the editable field: the typed wording, else the translated
    // pathological wording.
    QString pathologicalFieldText(const ChecklistItem& item, const QString& lang) const;

    Counts counts() const;
    // "assessed / total"
    QString progressText() const;

    // The findings summary for the clipboard: a heading line, an empty line, then one line per
    // item "- title: wording".
    QString findingsText(const QString& lang) const;
    // The notice shown after copying: the copied message, or the number of unassessed findings
    // with the warning.
    QString copyNotice(const QString& lang) const;

private:
    AssistantChecklist m_checklist;
    // The answers given, by item id: a finding that is not here is unassessed, so that opening
    // and resetting a checklist of any length cost the same.
    QHash<QString, FindingState> m_answers;
    // How many answers are normal and pathological, kept as the answers change.
    int m_normal = 0;
    int m_pathological = 0;
    QHash<QString, QString> m_typedTexts;
};

} // namespace checklist_view
