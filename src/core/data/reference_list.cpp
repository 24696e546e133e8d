/*
 * Turns the finished reference rows into the lines a grouped list shows. Rows first pass the
 * platform gate in visibleRows, then the query and chip in matchingRows, and buildListItems puts
 * what is left under type and category headers. matchesFilter is the one place that ties row types
 * to chips, and the gate, the search and the grouping all go through it. Nothing is kept between
 * calls; an entry item only holds a position, so it must be read against the same list that
 * buildListItems was given.
 */
#include "core/data/reference_list.h"

#include "core/text/text_rules.h"

#include <QHash>
#include <QStringList>

#include <algorithm>

namespace reference_list {

namespace {

// Lower-cases both sides, then compares code units, so "Beta" sorts after "alpha" although a
// capital B has the smaller code. Labels that differ only in case count as equal here.
bool lowerLess(const QString& a, const QString& b) {
    return QString::compare(a.toLower(), b.toLower(), Qt::CaseSensitive) < 0;
}

} // namespace

QList<ReferenceFilter> offeredFilters(bool gateOn) {
    if (gateOn) {
        return {ReferenceFilter::all, ReferenceFilter::assistant};
    }
    return {ReferenceFilter::all, ReferenceFilter::calculator, ReferenceFilter::drug,
            ReferenceFilter::flowchart, ReferenceFilter::assistant};
}

// Must agree with offeredFilters: a chip chosen before the gate came on may no longer be offered,
// and with the gate on the result here is one of the two that are.
ReferenceFilter effectiveFilter(ReferenceFilter selected, bool gateOn) {
    return gateOn && selected != ReferenceFilter::assistant ? ReferenceFilter::all : selected;
}

QString filterLabelKey(ReferenceFilter filter) {
    switch (filter) {
    case ReferenceFilter::all:
        return QStringLiteral("ui.searchAll");
    case ReferenceFilter::calculator:
        return QStringLiteral("ui.typeCalcs");
    case ReferenceFilter::drug:
        return QStringLiteral("ui.typeDrugs");
    case ReferenceFilter::flowchart:
        return QStringLiteral("ui.typeFlowcharts");
    case ReferenceFilter::assistant:
        return QStringLiteral("ui.typeAssistants");
    }
    // Reached only by a value outside the enumerators; with no default case, a compiler's switch
    // warning can point out a new one that lacks a key.
    return QString();
}

QString entryBadgeKey(ReferenceEntryType type) {
    switch (type) {
    case ReferenceEntryType::calculator:
        return QStringLiteral("ui.typeCalcs");
    case ReferenceEntryType::drug:
        return QStringLiteral("ui.typeDrugs");
    case ReferenceEntryType::flowchart:
        return QStringLiteral("ui.typeFlowcharts");
    case ReferenceEntryType::checklist:
        return QStringLiteral("assistantUi.checklistBadge");
    case ReferenceEntryType::wizard:
        return QStringLiteral("assistantUi.wizardBadge");
    }
    return QString();
}

bool matchesFilter(const ReferenceEntry& entry, ReferenceFilter filter) {
    switch (filter) {
    case ReferenceFilter::all:
        return true;
    case ReferenceFilter::calculator:
        return entry.type == ReferenceEntryType::calculator;
    case ReferenceFilter::drug:
        return entry.type == ReferenceEntryType::drug;
    case ReferenceFilter::flowchart:
        return entry.type == ReferenceEntryType::flowchart;
    case ReferenceFilter::assistant:
        return entry.type == ReferenceEntryType::checklist ||
               entry.type == ReferenceEntryType::wizard;
    }
    return false;
}

QList<ReferenceEntry> visibleRows(const QList<ReferenceEntry>& rows, bool gateOn) {
    if (!gateOn) {
        return rows;
    }
    QList<ReferenceEntry> kept;
    for (const ReferenceEntry& row : rows) {
        // Reuses the assistant chip's test, so the gate and that chip cannot disagree about which
        // rows count.
        if (matchesFilter(row, ReferenceFilter::assistant)) {
            kept.append(row);
        }
    }
    return kept;
}

QList<ReferenceEntry> matchingRows(const QList<ReferenceEntry>& rows, const QString& query,
                                   ReferenceFilter filter) {
    const QString needle = text_rules::trimBlank(query).toLower();
    QList<ReferenceEntry> kept;
    for (const ReferenceEntry& row : rows) {
        if (!matchesFilter(row, filter)) {
            continue;
        }
        if (needle.isEmpty() || row.searchText.toLower().contains(needle, Qt::CaseSensitive)) {
            kept.append(row);
        }
    }
    return kept;
}

QList<ReferenceListItem> buildListItems(const QList<ReferenceEntry>& rows) {
    using Kind = ReferenceListItem::Kind;
    // Sort keys are made once per row; the sorts then compare code units only.
    QStringList lowerTitles;
    lowerTitles.reserve(rows.size());
    for (const ReferenceEntry& row : rows) {
        lowerTitles.append(row.title.toLower());
    }
    QList<ReferenceListItem> items;
    // Each row type matches exactly one of these four filters, so no row is dropped or listed
    // twice.
    for (ReferenceFilter filter : {ReferenceFilter::calculator, ReferenceFilter::drug,
                                   ReferenceFilter::flowchart, ReferenceFilter::assistant}) {
        QStringList labels; // in first-seen order
        QHash<QString, QList<qsizetype>> groups;
        for (qsizetype i = 0; i < rows.size(); ++i) {
            const ReferenceEntry& row = rows.at(i);
            if (!matchesFilter(row, filter)) {
                continue;
            }
            // Groups by the exact label: "Sepsis" and "sepsis" get separate headers, which the
            // stable sort below leaves next to each other in first-seen order.
            auto it = groups.find(row.categoryLabel);
            if (it == groups.end()) {
                labels.append(row.categoryLabel);
                it = groups.insert(row.categoryLabel, {});
            }
            it->append(i);
        }
        if (labels.isEmpty()) {
            continue;
        }
        items.append({Kind::typeHeader, filter, QString(), -1});
        std::stable_sort(labels.begin(), labels.end(), lowerLess);
        for (const QString& label : labels) {
            items.append({Kind::categoryHeader, filter, label, -1});
            // Sorts a copy of the positions; rows with the same lower-cased title keep their order
            // from `rows`. Titles "b", "A", "a" at 0, 1, 2 come out as 1, 2, 0.
            QList<qsizetype> group = groups.value(label);
            std::stable_sort(group.begin(), group.end(), [&lowerTitles](qsizetype a, qsizetype b) {
                return QString::compare(lowerTitles.at(a), lowerTitles.at(b), Qt::CaseSensitive) <
                       0;
            });
            for (qsizetype index : group) {
                items.append({Kind::entry, filter, QString(), index});
            }
        }
    }
    return items;
}

} // namespace reference_list
