/*
 * Turns a list of flowcharts into what a list page displays, keeping no state between calls. The
 * values from categoryChips serve twice: chipLabel turns one into display text, and
 * visibleFlowcharts takes the same one as its filter. They must therefore stay raw category keys,
 * because a translated label would match no flowchart.
 */
#include "core/services/flowchart_list_view.h"

#include "core/data/l10n/i18n.h"

#include <QSet>

namespace flowchart_list_view {

namespace {

QString fieldKey(const QString& id, const char* field) {
    return QStringLiteral("flowcharts.") + id + QLatin1Char('.') + QLatin1String(field);
}

} // namespace

QStringList categoryChips(const QList<ClinicalFlowchart>& flowcharts) {
    QStringList chips{allCategories};
    // The set only answers whether a category was already added; the order comes from the list,
    // since a QSet has none.
    QSet<QString> seen;
    for (const ClinicalFlowchart& flowchart : flowcharts) {
        if (!seen.contains(flowchart.category())) {
            seen.insert(flowchart.category());
            chips.append(flowchart.category());
        }
    }
    return chips;
}

QString categoryLabel(const QString& category, const QString& lang) {
    return i18n::t(QStringLiteral("flowchartCategories.") + category, lang);
}

QString chipLabel(const QString& chipValue, const QString& lang) {
    if (chipValue == allCategories) {
        return i18n::t(QStringLiteral("ui.allFlowchartCategories"), lang);
    }
    return categoryLabel(chipValue, lang);
}

QList<ClinicalFlowchart> visibleFlowcharts(const QList<ClinicalFlowchart>& flowcharts,
                                           const QString& selectedChip) {
    // Tested before the loop, which would otherwise compare "all" with real categories.
    if (selectedChip == allCategories) {
        return flowcharts;
    }
    QList<ClinicalFlowchart> out;
    for (const ClinicalFlowchart& flowchart : flowcharts) {
        if (flowchart.category() == selectedChip) {
            out.append(flowchart);
        }
    }
    return out;
}

QString detailRoute(const QString& flowchartId) {
    return QStringLiteral("/flowcharts/") + flowchartId;
}

int entranceDelayMs(qsizetype position) {
    // The range test comes before the narrowing to int, so a huge position cannot overflow.
    // Position 14 gives 490, while 15 and negative positions give 0.
    return position >= 0 && position < 15 ? int(position) * 35 : 0;
}

FlowchartCardView cardView(const ClinicalFlowchart& flowchart, const QString& lang) {
    FlowchartCardView view;
    view.id = flowchart.id();
    // The flowchart's own title goes along as the fallback for the key "flowcharts.<id>.title".
    view.title = i18n::tFallback(fieldKey(flowchart.id(), "title"), flowchart.title(), lang);
    view.subtitle =
        i18n::tFallback(fieldKey(flowchart.id(), "subtitle"), flowchart.subtitle(), lang);
    view.categoryLabel = categoryLabel(flowchart.category(), lang);
    view.color = flowchart.iconColor();
    return view;
}

QString countText(const QList<ClinicalFlowchart>& flowcharts) {
    return QString::number(flowcharts.size());
}

} // namespace flowchart_list_view
