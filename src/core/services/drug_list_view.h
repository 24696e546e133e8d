#pragma once

#include "core/models/drug.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// The pure side of the drug list screen: its category chips, the clinical-tag filter with the
// groups of its panel, the filtered list, the texts of its cards, header and empty states.
namespace drug_list_view {

// The category that shows every drug.
inline const QString kAllCategories = QStringLiteral("all");

// One group of the filter panel: its key (title "drugFilters.<key>") and its tags in panel
// order.
struct FilterGroup {
    QString key;
    QStringList tags;
};

// The six groups of the panel with their 21 tags, in panel order.
const QList<FilterGroup>& filterGroups();

// The filter key of a tag. Tags with one key stand for one clinical question and widen each
// other (any of them suffices); different keys narrow each other (all must hold):
// "pregnancy_", "renal_", "hepatic_" and "hf_" by prefix, "af_" for the tags beginning so,
// "cardiac_" for "bradycardia_risk", "elderly_" for "elderly_caution", any other tag itself.
// These keys are not the panel's groups: "hf_use" and "af_use" share a group but not a key.
QString tagPrefix(const QString& tag);

// The colour of a drug category (ARGB); 0xFF3182CE for a category outside the table.
quint32 drugColor(const QString& category);

// The selection with `tag` added at its end, or removed when it is already there. The order of
// the other tags is kept; the result never holds a tag twice.
QStringList toggledTag(const QStringList& selected, const QString& tag);

// True when the drug's tags satisfy the selection: for every filter key of the selected tags
// the drug carries at least one selected tag of that key. An empty selection holds for every
// drug.
bool matchesTags(const QStringList& clinicalTags, const QStringList& selectedTags);

// The positions in `drugs` of the drugs the list shows, ascending: those of the category (every
// drug for "all"), then those matching the selected tags.
QList<qsizetype> filteredIndices(const QList<Drug>& drugs, const QString& category,
                                 const QStringList& selectedTags);

// The keys of the category chips: "all", then every distinct category of the drugs in the
// order of its first appearance.
QStringList categoryKeys(const QList<Drug>& drugs);

// The chip text of a category key: "ui.allDrugCategories" for "all", else
// "drugCategories.<key>" (the key text itself when it has no translation).
QString categoryLabel(const QString& key, const QString& lang);

// The title of a panel group and the plain label of a tag ("drugFilters.<key>").
QString groupTitle(const QString& groupKey, const QString& lang);
QString tagLabel(const QString& tag, const QString& lang);

// The text of an empty list: "ui.noResultsFiltered" while tags are selected, else
// "ui.noResults".
QString emptyText(bool tagsSelected, const QString& lang);

// The texts of the header card. The count is the number of all drugs of the catalog, whatever
// the filters.
struct HeaderView {
    QString title;      // "Drug Reference"
    QString subtitle;   // "Clinical reference & dosage guide"
    QString countValue; // "2000"
    QString countLabel; // "drugs"

    bool operator==(const HeaderView&) const = default;
};
HeaderView headerView(qsizetype drugCount, const QString& lang);

// What a drug card shows, all plain text, each cut with "…" to the length of a line
// (display_text::lineLength) before anything measures it.
struct DrugCardView {
    QString name;        // translated generic name
    QString brandTag;    // the first brand name, empty without one
    QString detailLine;  // plain subcategory, " · ", category label
    QString indications; // translated indications, link mark-up reduced to labels
    quint32 color = 0;   // the category colour
    QString route;       // "/drugs/<id>", empty for an id that is not a content id

    bool operator==(const DrugCardView&) const = default;
};
DrugCardView cardView(const Drug& drug, const QString& lang);

// The route of a drug's monograph, or nothing for a text that is not a content id (such a text
// is never put into a path).
std::optional<QString> drugRoute(const QString& id);

// The start delay of a row's entrance, in milliseconds: 35 times its position for the first 15
// rows (0 to 490), none from the sixteenth on.
int entranceDelayMs(qsizetype position);

} // namespace drug_list_view

namespace drug_list_view {

// The screen's own state: the selected category, the selected tags in selection order and
// whether the filter panel is open, with the filtered list computed again only when the drugs,
// the category or the tags change.
class DrugListState {
public:
    // The catalog's drugs; a list sharing the previous one's data keeps the cached result.
    void setDrugs(const QList<Drug>& drugs);
    const QList<Drug>& drugs() const { return m_drugs; }

    const QString& category() const { return m_category; }
    // A tap on a chip: selects it (the selected chip again changes nothing).
    void selectCategory(const QString& key);

    const QStringList& selectedTags() const { return m_tags; }
    void toggleTag(const QString& tag);
    void clearTags();

    bool panelOpen() const { return m_panelOpen; }
    void togglePanel() { m_panelOpen = !m_panelOpen; }

    // The positions of the shown drugs in drugs(), ascending.
    const QList<qsizetype>& filtered() const;
    // How often filtered() had to compute the list (for tests of the caching).
    int filterRuns() const { return m_filterRuns; }

    // The chip keys, "all" first. The selected chip is the one whose key is category(): a
    // category that no drug carries any more keeps filtering while no chip shows selected.
    QStringList chipKeys() const { return categoryKeys(m_drugs); }

private:
    QList<Drug> m_drugs;
    QString m_category = kAllCategories;
    QStringList m_tags;
    bool m_panelOpen = false;
    mutable QList<qsizetype> m_filtered;
    mutable bool m_dirty = true;
    mutable int m_filterRuns = 0;
};

} // namespace drug_list_view
