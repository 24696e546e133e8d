/*
 * Turns the checklists and wizards of a catalog into one kind of list entry, filters them and lays
 * them out as rows. AssistantsFilter::update must run first: it stores the inputs and fills both
 * filtered lists, which bodyForm and bodyRows then read. The free functions hold no state of their
 * own and do the work of translating, matching and collecting categories.
 */
#include "core/services/assistants_list_view.h"

#include "core/data/l10n/i18n.h"
#include "core/models/content_catalog.h"
#include "core/text/text_rules.h"

#include <utility>

namespace assistants_list_view {

namespace {

// The kind is not part of the key, so a checklist and a wizard with the same id would share their
// translations.
QString contentKey(const QString& id, const QString& field) {
    return QStringLiteral("assistants.") + id + QLatin1Char('.') + field;
}

// The lower-cased, trimmed query; empty when nothing but blanks was typed.
QString normalisedQuery(const QString& query) {
    return text_rules::trimBlank(query.toLower());
}

// The needle must already be lower case, as normalisedQuery returns it. The search runs on the
// translated texts of the entry, so the same query can find different records in another language.
bool matches(const AssistantEntry& entry, const QString& needle) {
    return needle.isEmpty() || entry.title.toLower().contains(needle) ||
           entry.subtitle.toLower().contains(needle);
}

// One filter serves both record types; makeEntry supplies the conversion, checklistEntry or
// wizardEntry. The order of the records is kept.
template <class Record, class MakeEntry>
QList<AssistantEntry> filterRecords(const QList<Record>& records, const QString& category,
                                    const QString& query, const QString& lang,
                                    MakeEntry makeEntry) {
    const QString needle = normalisedQuery(query);
    QList<AssistantEntry> entries;
    for (const Record& record : records) {
        // The category is tested before the entry is built, so records of other categories cost no
        // translation lookups.
        if (category != allCategory && record.category() != category) {
            continue;
        }
        AssistantEntry entry = makeEntry(record, lang);
        if (matches(entry, needle)) {
            entries.append(std::move(entry));
        }
    }
    return entries;
}

// A static list gives update something to bind its reference to when there is no catalog; a local
// list would be gone on return.
const QList<AssistantChecklist>& noChecklists() {
    static const QList<AssistantChecklist> none;
    return none;
}

const QList<AssistantWizard>& noWizards() {
    static const QList<AssistantWizard> none;
    return none;
}

} // namespace

QString typeWord(AssistantKind kind) {
    return kind == AssistantKind::wizard ? QStringLiteral("wizard") : QStringLiteral("checklist");
}

QString typeBadgeText(const QString& word, const QString& lang) {
    return word == QLatin1String("wizard")
               ? i18n::t(QStringLiteral("assistantUi.wizardBadge"), lang)
               : i18n::t(QStringLiteral("assistantUi.checklistBadge"), lang);
}

QString AssistantEntry::route() const {
    return QStringLiteral("/assistants/") + typeWord(kind) + QLatin1Char('/') + id;
}

AssistantEntry checklistEntry(const AssistantChecklist& checklist, const QString& lang) {
    // The values are matched to the fields of AssistantEntry by position, so reordering that
    // struct means reordering them here and in wizardEntry.
    return AssistantEntry{
        AssistantKind::checklist,
        checklist.id(),
        i18n::tFallbackPlain(contentKey(checklist.id(), QStringLiteral("title")), checklist.title(),
                             lang),
        i18n::tFallbackPlain(contentKey(checklist.id(), QStringLiteral("subtitle")),
                             checklist.subtitle(), lang),
        checklist.iconColor(),
        checklist.icon(),
    };
}

AssistantEntry wizardEntry(const AssistantWizard& wizard, const QString& lang) {
    return AssistantEntry{
        AssistantKind::wizard,
        wizard.id(),
        i18n::tFallbackPlain(contentKey(wizard.id(), QStringLiteral("title")), wizard.title(),
                             lang),
        i18n::tFallbackPlain(contentKey(wizard.id(), QStringLiteral("subtitle")), wizard.subtitle(),
                             lang),
        wizard.iconColor(),
        wizard.icon(),
    };
}

QStringList categories(const QList<AssistantChecklist>& checklists,
                       const QList<AssistantWizard>& wizards) {
    QStringList result{allCategory};
    const auto add = [&result](const QString& category) {
        // The linear search keeps the order of first appearance. Since the result starts with
        // allCategory, a record whose category is "all" adds no second chip.
        if (!result.contains(category)) {
            result.append(category);
        }
    };
    for (const AssistantChecklist& checklist : checklists) {
        add(checklist.category());
    }
    for (const AssistantWizard& wizard : wizards) {
        add(wizard.category());
    }
    return result;
}

QString categoryLabel(const QString& category, const QString& lang) {
    return i18n::t(QStringLiteral("assistantUi.cat_") + category, lang);
}

QList<AssistantEntry> filterChecklists(const QList<AssistantChecklist>& checklists,
                                       const QString& category, const QString& query,
                                       const QString& lang) {
    return filterRecords(checklists, category, query, lang, checklistEntry);
}

QList<AssistantEntry> filterWizards(const QList<AssistantWizard>& wizards, const QString& category,
                                    const QString& query, const QString& lang) {
    return filterRecords(wizards, category, query, lang, wizardEntry);
}

void AssistantsFilter::update(std::shared_ptr<const ContentCatalog> catalog,
                              const QString& category, const QString& query, const QString& lang) {
    // The catalog is compared by pointer, so a catalog changed in place would not cause a new
    // computation, while a new object with equal content does. m_computed is needed for the first
    // call: a null catalog and empty strings would equal the initial members.
    if (m_computed && catalog == m_catalog && category == m_category && query == m_query &&
        lang == m_lang) {
        return;
    }
    m_catalog = std::move(catalog);
    m_category = category;
    m_query = query;
    m_lang = lang;
    // From here on the member is read, because the parameter has been moved from.
    const QList<AssistantChecklist>& checklists =
        m_catalog ? m_catalog->checklists() : noChecklists();
    const QList<AssistantWizard>& wizards = m_catalog ? m_catalog->wizards() : noWizards();
    m_checklists = filterChecklists(checklists, m_category, m_query, m_lang);
    m_wizards = filterWizards(wizards, m_category, m_query, m_lang);
    m_computed = true;
    ++m_computeCount;
}

QStringList AssistantsFilter::categories() const {
    if (!m_catalog) {
        return {allCategory};
    }
    // The qualified name is needed, since the plain one would find this member function instead of
    // the free one.
    return assistants_list_view::categories(m_catalog->checklists(), m_catalog->wizards());
}

BodyForm AssistantsFilter::bodyForm() const {
    // The query is tested as typed, not trimmed. With "all", two blanks therefore give the flat
    // form although they filter nothing out. An empty catalog with no query still gives sections,
    // with no rows in them.
    if (m_category == allCategory && m_query.isEmpty()) {
        return BodyForm::sections;
    }
    if (m_checklists.isEmpty() && m_wizards.isEmpty()) {
        return BodyForm::noContent;
    }
    return BodyForm::flat;
}

QList<BodyRow> AssistantsFilter::bodyRows() const {
    QList<BodyRow> rows;
    const auto addCards = [&rows](const QList<AssistantEntry>& entries, bool badge) {
        for (const AssistantEntry& entry : entries) {
            rows.append(BodyRow{BodyRow::Type::card, {}, entry, badge});
        }
    };
    switch (bodyForm()) {
    case BodyForm::sections:
        // A kind without entries gets no header either.
        if (!m_checklists.isEmpty()) {
            rows.append(BodyRow{BodyRow::Type::sectionHeader,
                                i18n::t(QStringLiteral("assistantUi.checklistsSection"), m_lang),
                                {},
                                false});
            addCards(m_checklists, false);
            // The gap belongs to the checklist section and is added even when no wizards follow.
            rows.append(BodyRow{BodyRow::Type::gap, {}, {}, false});
        }
        if (!m_wizards.isEmpty()) {
            rows.append(BodyRow{BodyRow::Type::sectionHeader,
                                i18n::t(QStringLiteral("assistantUi.wizardsSection"), m_lang),
                                {},
                                false});
            addCards(m_wizards, false);
        }
        break;
    case BodyForm::flat:
        // Without headers the badge is what tells the two kinds apart.
        addCards(m_checklists, true);
        addCards(m_wizards, true);
        break;
    case BodyForm::noContent:
        break;
    }
    return rows;
}

} // namespace assistants_list_view
