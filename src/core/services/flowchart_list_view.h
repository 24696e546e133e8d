#pragma once

#include "core/models/clinical_flowchart.h"

#include <QList>
#include <QString>
#include <QStringList>

// What the flowchart list shows, worked out from the catalog's flowcharts: the category
// chips, the flowcharts a chip leaves visible, the texts of each card and the entrance delay
// of each card.
namespace flowchart_list_view {

// The chip value that shows every flowchart.
inline const QString allCategories = QStringLiteral("all");

// The list's accent teal (header card and count badge).
inline constexpr quint32 accentColor = 0xFF2C7A7B;

// "all", then each distinct category of the flowcharts in the order of its first appearance.
QStringList categoryChips(const QList<ClinicalFlowchart>& flowcharts);

// The label of a category key: "flowchartCategories.<key>" in `lang`, the key text itself
// when no table has it.
QString categoryLabel(const QString& category, const QString& lang);

// The label of a chip: "ui.allFlowchartCategories" for "all", else the category label.
QString chipLabel(const QString& chipValue, const QString& lang);

// The flowcharts in catalog order; for any chip but "all" only those of that category (a
// category no flowchart has any more yields none).
QList<ClinicalFlowchart> visibleFlowcharts(const QList<ClinicalFlowchart>& flowcharts,
                                           const QString& selectedChip);

// The route of a flowchart's detail page: "/flowcharts/<id>".
QString detailRoute(const QString& flowchartId);

// The wait before the card at `position` (from 0 among the visible ones) fades in: 35 ms per
// position below 15, none from 15 on.
int entranceDelayMs(qsizetype position);

// The texts and colour of one card, in `lang`.
struct FlowchartCardView {
    QString id;
    QString title;         // translated title
    QString subtitle;      // translated subtitle
    QString categoryLabel; // the pill
    quint32 color = 0;     // the flowchart's accent colour (ARGB)

    bool operator==(const FlowchartCardView&) const = default;
};

FlowchartCardView cardView(const ClinicalFlowchart& flowchart, const QString& lang);

// The text of the count badge: the number of every flowchart of the catalog, whatever chip is
// selected.
QString countText(const QList<ClinicalFlowchart>& flowcharts);

} // namespace flowchart_list_view
