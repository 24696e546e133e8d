#pragma once

#include "core/models/reference_entry.h"

#include <QList>
#include <QString>

// The steps of the references screen between the built rows and what it lists: the platform
// gate, the query and type filter, and the grouping under type and category headers. Each is
// a pure function of its inputs, so the screen can keep every result until one input changes.
namespace reference_list {

// The type chips, in chip order. `assistant` covers checklists and wizards together.
enum class ReferenceFilter { all, calculator, drug, flowchart, assistant };

// The chips offered: all five, or only `all` and `assistant` while the platform gate is on.
QList<ReferenceFilter> offeredFilters(bool gateOn);

// The filter in force: while the gate is on, a calculator, drug or flowchart filter falls back
// to `all`.
ReferenceFilter effectiveFilter(ReferenceFilter selected, bool gateOn);

// The key of a chip's label ("ui.searchAll", "ui.typeCalcs", "ui.typeDrugs",
// "ui.typeFlowcharts", "ui.typeAssistants"); the type header of a group uses the same key.
QString filterLabelKey(ReferenceFilter filter);

// The key of a row's badge: "ui.typeCalcs", "ui.typeDrugs", "ui.typeFlowcharts",
// "assistantUi.checklistBadge", "assistantUi.wizardBadge".
QString entryBadgeKey(ReferenceEntryType type);

bool matchesFilter(const ReferenceEntry& entry, ReferenceFilter filter);

// The rows the screen may show: while the gate is on, only checklists and wizards.
QList<ReferenceEntry> visibleRows(const QList<ReferenceEntry>& rows, bool gateOn);

// The rows of the filter whose lower-cased search text holds the trimmed, lower-cased query as
// a plain substring; a blank query matches every row of the filter. List order is kept.
QList<ReferenceEntry> matchingRows(const QList<ReferenceEntry>& rows, const QString& query,
                                   ReferenceFilter filter);

// One line of the grouped list.
struct ReferenceListItem {
    enum class Kind { typeHeader, categoryHeader, entry };
    Kind kind = Kind::entry;
    // typeHeader: the group's filter (calculator, drug, flowchart or assistant).
    ReferenceFilter filter = ReferenceFilter::all;
    // categoryHeader: the label as the rows carry it (shown unchanged).
    QString categoryLabel;
    // entry: the row's position in the list given to buildListItems.
    qsizetype entryIndex = -1;
};

// For calculators, drugs, flowcharts and assistants in turn, when the kind has rows: its type
// header, then per category label (sorted by lower-cased label, UTF-16 code units) the
// category header and its rows sorted by lower-cased title. Checklists and wizards share the
// assistants header, and one category header when their labels are equal. No rows: no items.
QList<ReferenceListItem> buildListItems(const QList<ReferenceEntry>& rows);

} // namespace reference_list
