/*
 * Turns a flowchart and a language into the values of its detail page, and keeps the expanded
 * flags of the page's sections. detailView fills the five content sections from one table, in
 * which a row's position is the section's index, and then the source section. That index, not the
 * place on screen, links a section to its flag and its jump menu item. The flags must be resized
 * to the view's hasSource before the menu is built from both.
 */
#include "core/services/flowchart_detail_view.h"

#include "core/data/l10n/i18n.h"
#include "core/services/flowchart_list_view.h"
#include "core/text/text_rules.h"

namespace flowchart_detail_view {

namespace {

QString fieldKey(const QString& id, const char* field) {
    return QStringLiteral("flowcharts.") + id + QLatin1Char('.') + QLatin1String(field);
}

// One row ties a content section to its field: `field` serves both the title key and the
// translation key, and `text` is the getter of the stored fallback.
struct SectionLayout {
    const char* field;
    const QString& (ClinicalFlowchart::*text)() const;
    const char* icon;
    quint32 color;
};

// Row order is page order and fixes the indices used by SectionFlags. A missing row would still
// compile but leave a null getter for detailView to call.
constexpr SectionLayout sectionLayouts[contentSectionCount] = {
    {"initialAssessment", &ClinicalFlowchart::initialAssessment, "checklist", 0xFF38A169},
    {"decisionPoints", &ClinicalFlowchart::decisionPoints, "fork_right", 0xFFD69E2E},
    {"management", &ClinicalFlowchart::management, "medical_services_outlined", 0xFF805AD5},
    {"disposition", &ClinicalFlowchart::disposition, "exit_to_app", 0xFFE67E22},
    {"keyPearls", &ClinicalFlowchart::keyPearls, "lightbulb_outline", 0xFFE53E3E},
};

} // namespace

// The result points into `flowcharts` and is valid only while that list lives unchanged.
const ClinicalFlowchart* findFlowchart(const QList<ClinicalFlowchart>& flowcharts,
                                       const QString& id) {
    for (const ClinicalFlowchart& flowchart : flowcharts) {
        if (flowchart.id() == id) {
            return &flowchart;
        }
    }
    return nullptr;
}

// The copies keep their index: with section 1 blank the result holds 0, 2, 3 and 4, so a position
// in this list must not be used as a section number.
QList<SectionDef> DetailView::shownSections() const {
    QList<SectionDef> out;
    for (const SectionDef& section : sections) {
        if (!text_rules::isBlank(section.content)) {
            out.append(section);
        }
    }
    return out;
}

DetailView detailView(const ClinicalFlowchart& flowchart, const QString& lang) {
    const QString& id = flowchart.id();
    DetailView view;
    view.id = id;
    view.title = i18n::tFallback(fieldKey(id, "title"), flowchart.title(), lang);
    view.appBarTitle = i18n::plainText(view.title);
    view.subtitle = i18n::tFallback(fieldKey(id, "subtitle"), flowchart.subtitle(), lang);
    view.categoryLabel = flowchart_list_view::categoryLabel(flowchart.category(), lang);
    view.overview = i18n::tFallback(fieldKey(id, "overview"), flowchart.overview(), lang);
    view.showsOverview = !text_rules::isBlank(view.overview);
    view.color = flowchart.iconColor();

    for (int i = 0; i < contentSectionCount; ++i) {
        const SectionLayout& layout = sectionLayouts[i];
        SectionDef section;
        section.index = i;
        section.titleKey = QStringLiteral("flowchartFields.") + QLatin1String(layout.field);
        section.title = i18n::t(section.titleKey, lang);
        // The brackets around flowchart.*layout.text are required, since a call binds tighter than
        // the member pointer operator.
        section.content =
            i18n::tFallback(fieldKey(id, layout.field), (flowchart.*layout.text)(), lang);
        section.icon = QLatin1String(layout.icon);
        section.color = layout.color;
        view.sections.append(section);
    }

    const QString reference =
        i18n::tFallbackQuiet(fieldKey(id, "reference"), flowchart.reference(), lang);
    // An address alone is enough, so sourceText can be empty while hasSource is true. The source
    // fields below are filled in either case; readers have to look at hasSource first.
    view.hasSource = !text_rules::isBlank(reference) || flowchart.referenceUrl().has_value();
    view.source.index = sourceSection;
    view.source.titleKey = QStringLiteral("flowchartFields.source");
    view.source.title = i18n::t(view.source.titleKey, lang);
    view.source.icon = QStringLiteral("verified_outlined");
    view.source.color = sourceColor;
    view.sourceText = i18n::plainText(reference);
    view.sourceUrl = flowchart.referenceUrl();
    return view;
}

// Round brackets choose QList's count-and-value constructor, giving 5 or 6 flags set to true.
SectionFlags::SectionFlags(bool hasSource)
    : m_flags(hasSource ? contentSectionCount + 1 : contentSectionCount, true) {}

void SectionFlags::resize(bool hasSource) {
    const qsizetype wanted = hasSource ? contentSectionCount + 1 : contentSectionCount;
    // Appends before resizing because QList::resize would add false, a collapsed section. Going
    // from 6 to 5 drops the source flag, so a source section that returns starts expanded again.
    while (m_flags.size() < wanted) {
        m_flags.append(true);
    }
    m_flags.resize(wanted);
}

bool SectionFlags::isExpanded(int index) const {
    return index >= 0 && index < m_flags.size() && m_flags.at(index);
}

void SectionFlags::toggle(int index) {
    if (index >= 0 && index < m_flags.size()) {
        m_flags[index] = !m_flags.at(index);
    }
}

void SectionFlags::expand(int index) {
    if (index >= 0 && index < m_flags.size()) {
        m_flags[index] = true;
    }
}

// Flags not yet resized for a view with a source have no entry 5, and the source item would then
// show unchecked.
QList<JumpMenuItem> jumpMenuItems(const DetailView& view, const SectionFlags& flags) {
    QList<JumpMenuItem> items;
    for (const SectionDef& section : view.shownSections()) {
        items.append(
            {section.index, section.title, section.color, flags.isExpanded(section.index)});
    }
    if (view.hasSource) {
        items.append(
            {sourceSection, view.source.title, sourceColor, flags.isExpanded(sourceSection)});
    }
    return items;
}

} // namespace flowchart_detail_view
