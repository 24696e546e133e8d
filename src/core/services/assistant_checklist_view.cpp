/*
 * Turns a checklist definition and the answers given to it into the texts, groups and counts to
 * show. The free functions look up translations under keys built from the checklist and item ids,
 * with the checklist's own text as fallback. A session holds its own checklist, the state of the
 * assessed items and the typed texts. setState moves two running tallies together with the
 * answers, and the counts, the progress text and the copy notice are derived from those tallies.
 * findingsText joins both sides, choosing each item's text by its state.
 */
#include "core/services/assistant_checklist_view.h"

#include "core/data/l10n/i18n.h"

#include <utility>

namespace checklist_view {

namespace {

// For a checklist "a" and the field "title" the key is "assistants.a.title".
QString checklistKey(const AssistantChecklist& checklist, const QString& field) {
    return QStringLiteral("assistants.") + checklist.id() + QLatin1Char('.') + field;
}

// For an item "b" of checklist "a" the key is "assistants.a.items.b.title". Changing an id
// therefore cuts the link to its translations.
QString itemKey(const AssistantChecklist& checklist, const ChecklistItem& item,
                const QString& field) {
    return QStringLiteral("assistants.") + checklist.id() + QStringLiteral(".items.") + item.id() +
           QLatin1Char('.') + field;
}

} // namespace

// An unknown id falls back to the first checklist; null comes back only for an empty list. The
// pointer refers into the caller's list, so it must not be used after that list is changed or
// destroyed.
const AssistantChecklist* pickChecklist(const QList<AssistantChecklist>& checklists,
                                        const QString& id) {
    if (checklists.isEmpty()) {
        return nullptr;
    }
    for (const AssistantChecklist& checklist : checklists) {
        if (checklist.id() == id) {
            return &checklist;
        }
    }
    return &checklists.front();
}

QString checklistTitle(const AssistantChecklist& checklist, const QString& lang) {
    return i18n::tFallback(checklistKey(checklist, QStringLiteral("title")), checklist.title(),
                           lang);
}

QString checklistSubtitle(const AssistantChecklist& checklist, const QString& lang) {
    return i18n::tFallback(checklistKey(checklist, QStringLiteral("subtitle")),
                           checklist.subtitle(), lang);
}

QString itemTitle(const AssistantChecklist& checklist, const ChecklistItem& item,
                  const QString& lang) {
    return i18n::tFallback(itemKey(checklist, item, QStringLiteral("title")), item.title(), lang);
}

QString itemDefaultText(const AssistantChecklist& checklist, const ChecklistItem& item,
                        const QString& lang) {
    return i18n::tFallback(itemKey(checklist, item, QStringLiteral("defaultText")),
                           item.defaultText(), lang);
}

QString itemPathologicalText(const AssistantChecklist& checklist, const ChecklistItem& item,
                             const QString& lang) {
    return i18n::tFallback(itemKey(checklist, item, QStringLiteral("pathologicalText")),
                           item.pathologicalText(), lang);
}

QStringList itemHints(const AssistantChecklist& checklist, const ChecklistItem& item,
                      const QString& lang) {
    const QStringList own = item.hints().value_or(QStringList{});
    // Turkish takes the checklist's own hints without any look-up.
    if (lang == QLatin1String("tr")) {
        return own;
    }
    const QString key = itemKey(checklist, item, QStringLiteral("hints"));
    const QString translated = i18n::t(key, lang);
    if (translated == key) {
        // Missing, or stored as something other than one text (a list, a table).
        return own;
    }
    // One line per hint; an empty line would show as a bare icon, so it is left out.
    QStringList lines;
    // "A\n\nB" gives the two hints A and B. A translation made only of line breaks gives no hints
    // at all, not the checklist's own ones.
    for (const QString& line : translated.split(QLatin1Char('\n'))) {
        if (!line.isEmpty()) {
            lines.append(line);
        }
    }
    return lines;
}

// Groups stand in the order in which their sections first appear, and a section that comes back
// later joins its earlier group. Sections A, A, B, A, none give A with items 0, 1, 3, then B with
// 2, then the group without a section with 4.
QList<ItemGroup> groupItems(const AssistantChecklist& checklist) {
    // One look-up per run of items of one section: the position of each section's group, and
    // of the group without one.
    QList<ItemGroup> groups;
    QHash<QString, qsizetype> sectionGroup;
    qsizetype noSectionGroup = -1;
    qsizetype lastGroup = -1;
    const QList<ChecklistItem>& items = checklist.items();
    for (qsizetype i = 0; i < items.size(); ++i) {
        const std::optional<QString>& section = items[i].section();
        // The first item has no predecessor, so it is paired with itself here; the test i > 0
        // below keeps that from counting as a run.
        const std::optional<QString>& before = i > 0 ? items[i - 1].section() : section;
        // Presence is compared first, so both values exist when they are read. An item without a
        // section differs from one whose section is an empty text.
        if (i > 0 && section.has_value() == before.has_value() &&
            (!section || QStringView(*section) == QStringView(*before))) {
            // The section of the item before: its group, whose place the look-up gave then.
            groups[lastGroup].itemIndexes.append(i);
            continue;
        }
        // Points to where the group's position is stored, in the hash or in the local variable, so
        // both cases share the code below; -1 means no group yet. It is used up within this pass,
        // since a later insert may move the hash's values.
        qsizetype* slot = nullptr;
        if (section) {
            const auto found = sectionGroup.find(*section);
            slot = found == sectionGroup.end() ? &*sectionGroup.insert(*section, -1) : &*found;
        } else {
            slot = &noSectionGroup;
        }
        // The size before appending is the position the new group gets.
        if (*slot < 0) {
            *slot = groups.size();
            groups.append(ItemGroup{section, {i}});
        } else {
            groups[*slot].itemIndexes.append(i);
        }
        // Needed by the shortcut above: when the next item has the same section, it is appended
        // here without a look-up.
        lastGroup = *slot;
    }
    return groups;
}

QString sectionLabel(const AssistantChecklist& checklist, const ItemGroup& group,
                     const QString& lang) {
    // The group must come from this same checklist, because its indexes are used to read the
    // checklist's items.
    if (!group.section || group.itemIndexes.isEmpty()) {
        return {};
    }
    // The first item's translation names the whole group, even if later items have differing ones.
    return itemSectionLabel(checklist, checklist.items().at(group.itemIndexes.front()), lang);
}

QString itemSectionLabel(const AssistantChecklist& checklist, const ChecklistItem& item,
                         const QString& lang) {
    if (!item.section()) {
        return {};
    }
    // The translation is keyed by the item, not by the section's name; that name is only the
    // fallback.
    return i18n::tFallback(itemKey(checklist, item, QStringLiteral("section")), *item.section(),
                           lang);
}

ChecklistSession::ChecklistSession(AssistantChecklist checklist)
    : m_checklist(std::move(checklist)) {}

// The tallies must be cleared together with the answers, as counts() trusts them without
// recounting. The checklist itself stays.
void ChecklistSession::reset() {
    m_answers.clear();
    m_normal = 0;
    m_pathological = 0;
    m_typedTexts.clear();
}

// An item without an entry is unassessed; setState removes the entry instead of storing that
// state.
FindingState ChecklistSession::state(const QString& itemId) const {
    return m_answers.value(itemId, FindingState::unassessed);
}

// Returns true only when something changed. Unknown ids are refused because their answers would
// raise the tallies while the total counts only the checklist's items.
bool ChecklistSession::setState(const QString& itemId, FindingState state) {
    const FindingState before = this->state(itemId);
    if (before == state || !m_checklist.hasItemId(itemId)) {
        return false;
    }
    // Unassessed has no tally, as counts() gets it by subtraction. Going from normal to
    // pathological takes 1 from the first tally and adds 1 to the second; going back to unassessed
    // only subtracts.
    const auto tally = [this](FindingState counted, int by) {
        if (counted == FindingState::normal) {
            m_normal += by;
        } else if (counted == FindingState::pathological) {
            m_pathological += by;
        }
    };
    tally(before, -1);
    tally(state, 1);
    if (state == FindingState::unassessed) {
        m_answers.remove(itemId);
    } else {
        m_answers.insert(itemId, state);
    }
    return true;
}

std::optional<QString> ChecklistSession::typedText(const QString& itemId) const {
    const auto text = m_typedTexts.constFind(itemId);
    if (text == m_typedTexts.constEnd()) {
        return std::nullopt;
    }
    return *text;
}

// Typed text is kept apart from the state: setState does not touch it, so it is there again when
// an item returns to pathological. An empty text is stored too and differs from nothing typed.
void ChecklistSession::setTypedText(const QString& itemId, const QString& text) {
    if (m_checklist.hasItemId(itemId)) {
        m_typedTexts.insert(itemId, text);
    }
}

QString ChecklistSession::pathologicalFieldText(const ChecklistItem& item,
                                                const QString& lang) const {
    // A typed text wins in every language, even when empty; the translated default appears only
    // while nothing was typed.
    if (const std::optional<QString> typed = typedText(item.id())) {
        return *typed;
    }
    return itemPathologicalText(m_checklist, item, lang);
}

Counts ChecklistSession::counts() const {
    Counts counts;
    // Items that share an id also share one answer, so they count once. With 8 distinct items, 3
    // normal and 1 pathological, 4 are assessed, 4 are unassessed and the progress is 0.5.
    counts.total = m_checklist.distinctItemCount();
    counts.normal = m_normal;
    counts.pathological = m_pathological;
    counts.assessed = counts.normal + counts.pathological;
    counts.unassessed = counts.total - counts.assessed;
    // A checklist without items would divide 0 by 0, so its progress is set to 0.
    counts.progress = counts.total == 0 ? 0.0 : double(counts.assessed) / double(counts.total);
    return counts;
}

QString ChecklistSession::progressText() const {
    const Counts c = counts();
    return QString::number(c.assessed) + QStringLiteral(" / ") + QString::number(c.total);
}

QString ChecklistSession::findingsText(const QString& lang) const {
    QString text = checklistTitle(m_checklist, lang) + QLatin1Char(' ') +
                   i18n::t(QStringLiteral("assistantUi.findings"), lang) + QStringLiteral(":\n\n");
    // Walks the items as listed, not the distinct ids, so items sharing an id each get a line with
    // the same state. An unassessed item keeps its line, with a marker in square brackets.
    for (const ChecklistItem& item : m_checklist.items()) {
        text += QStringLiteral("- ") + itemTitle(m_checklist, item, lang) + QStringLiteral(": ");
        switch (state(item.id())) {
        case FindingState::unassessed:
            text += QLatin1Char('[') + i18n::t(QStringLiteral("assistantUi.unassessed"), lang) +
                    QLatin1Char(']');
            break;
        case FindingState::pathological:
            text += pathologicalFieldText(item, lang);
            break;
        case FindingState::normal:
            text += itemDefaultText(m_checklist, item, lang);
            break;
        }
        text += QLatin1Char('\n');
    }
    return text;
}

QString ChecklistSession::copyNotice(const QString& lang) const {
    // Counts distinct ids, so the number can be lower than the count of bracketed lines in the
    // findings text when ids repeat.
    const int unassessed = counts().unassessed;
    if (unassessed == 0) {
        return i18n::t(QStringLiteral("assistantUi.epicrisisCopied"), lang);
    }
    // One finding takes the singular ("1 item not assessed."); Turkish keeps one form after a
    // number, so its two texts are the same.
    return QString::number(unassessed) + QLatin1Char(' ') +
           i18n::t(unassessed == 1 ? QStringLiteral("assistantUi.unassessedWarningOne")
                                   : QStringLiteral("assistantUi.unassessedWarning"),
                   lang);
}

} // namespace checklist_view
