#pragma once

#include "core/models/assistant_checklist.h"
#include "core/models/assistant_wizard.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

class ContentCatalog;

// The pure side of the assistants list: the category chips, the filter by category and typed
// query, and what the body shows (sections, one flat list with badges, or the empty text).
namespace assistants_list_view {

// The category every list starts with; it keeps every item.
inline const QString allCategory = QStringLiteral("all");

enum class AssistantKind { checklist, wizard };

// The type word of a kind, as it appears in the route: "checklist" or "wizard".
QString typeWord(AssistantKind kind);
// The badge text of a type word: the wizard badge for "wizard", the checklist badge otherwise.
QString typeBadgeText(const QString& typeWord, const QString& lang);

// One card of the list.
struct AssistantEntry {
    AssistantKind kind = AssistantKind::checklist;
    QString id;
    QString title;    // plain, in the list's language
    QString subtitle; // plain, in the list's language
    quint32 iconColor = 0;
    QString icon; // the record's fixed icon name

    // "/assistants/checklist/<id>" or "/assistants/wizard/<id>"
    QString route() const;

    bool operator==(const AssistantEntry&) const = default;
};

AssistantEntry checklistEntry(const AssistantChecklist& checklist, const QString& lang);
AssistantEntry wizardEntry(const AssistantWizard& wizard, const QString& lang);

// "all", then the distinct categories of the checklists and then of the wizards, in order of
// first appearance.
QStringList categories(const QList<AssistantChecklist>& checklists,
                       const QList<AssistantWizard>& wizards);
// The chip label of a category: "assistantUi.cat_<category>" translated; the key itself when
// there is no built-in label.
QString categoryLabel(const QString& category, const QString& lang);

// The entries of the category whose plain title or subtitle in `lang` holds the query, compared
// in lower case; a query that is blank after trimming filters by category only.
QList<AssistantEntry> filterChecklists(const QList<AssistantChecklist>& checklists,
                                       const QString& category, const QString& query,
                                       const QString& lang);
QList<AssistantEntry> filterWizards(const QList<AssistantWizard>& wizards, const QString& category,
                                    const QString& query, const QString& lang);

// What the body shows.
enum class BodyForm {
    sections,  // "all" with an empty query: a section per kind, no badges
    flat,      // one list of the filtered checklists and then wizards, each with its badge
    noContent, // a category or query that leaves nothing: the empty text alone
};

// One header or card of the body, in order.
struct BodyRow {
    enum class Type { sectionHeader, gap, card };
    Type type = Type::card;
    QString headerText;   // sectionHeader
    AssistantEntry entry; // card
    bool showBadge = false;

    bool operator==(const BodyRow&) const = default;
};

// The filtered lists of one catalog, kept until the catalog, the category, the query or the
// language changes; asking again with the same inputs recomputes nothing.
class AssistantsFilter {
public:
    // The checklists and wizards of the catalog; an absent catalog counts as empty.
    void update(std::shared_ptr<const ContentCatalog> catalog, const QString& category,
                const QString& query, const QString& lang);

    const QList<AssistantEntry>& filteredChecklists() const { return m_checklists; }
    const QList<AssistantEntry>& filteredWizards() const { return m_wizards; }
    // How often the filtered lists were computed (for the tests of the memo).
    int computeCount() const { return m_computeCount; }

    // The chip row's categories of the current catalog, unfiltered.
    QStringList categories() const;

    BodyForm bodyForm() const;
    // The rows of the body in order (the footer that ends a list is not among them).
    QList<BodyRow> bodyRows() const;

private:
    std::shared_ptr<const ContentCatalog> m_catalog;
    QString m_category;
    QString m_query;
    QString m_lang;
    bool m_computed = false;
    int m_computeCount = 0;
    QList<AssistantEntry> m_checklists;
    QList<AssistantEntry> m_wizards;
};

} // namespace assistants_list_view
