#pragma once

#include "core/models/clinical_flowchart.h"

#include <QList>
#include <QString>

#include <optional>

// What the flowchart detail page shows, worked out from one flowchart and the language: the
// header texts, the five content sections and the source section, the jump menu, and the
// expanded flags of the sections.
namespace flowchart_detail_view {

// Sections 0 to 4 hold the five section texts; index 5 is the source section.
inline constexpr int contentSectionCount = 5;
inline constexpr int sourceSection = 5;

inline constexpr quint32 sourceColor = 0xFF3182CE;
// The jump button's teal.
inline constexpr quint32 jumpButtonColor = 0xFF319795;

// The first flowchart with the id, or null.
const ClinicalFlowchart* findFlowchart(const QList<ClinicalFlowchart>& flowcharts,
                                       const QString& id);

// One section of the page.
struct SectionDef {
    int index = 0;
    QString titleKey; // "flowchartFields.<field>"
    QString title;    // its text in the language
    QString content;  // the translated section text (line mark-up); empty for the source
    QString icon;
    quint32 color = 0;

    bool operator==(const SectionDef&) const = default;
};

struct DetailView {
    QString id;
    // The app bar's title: the translated title with link mark-up reduced to its labels.
    QString appBarTitle;
    // The header: translated title and subtitle (shown as written), the category pill and
    // the translated overview (link mark-up; shown only when not blank).
    QString title;
    QString subtitle;
    QString categoryLabel;
    QString overview;
    bool showsOverview = false;
    quint32 color = 0;
    // All five content sections in page order, blank ones included.
    QList<SectionDef> sections;
    // The source section exists when the translated reference holds more than blanks or the
    // flowchart has an address.
    bool hasSource = false;
    SectionDef source;
    // The reference reduced to plain labels, and the address a tap opens.
    QString sourceText;
    std::optional<QString> sourceUrl;

    // The content sections whose text is not blank, in page order.
    QList<SectionDef> shownSections() const;
};

DetailView detailView(const ClinicalFlowchart& flowchart, const QString& lang);

// The expanded flag of each section while the page is shown. Every section starts expanded.
// There is one flag per content section and one more for the source section while it exists;
// `resize` is called on every new catalog or language, so a source section that appears later
// gets an expanded flag of its own, and the flags of sections that remain are kept (a content
// section whose text turned blank keeps its flag too).
class SectionFlags {
public:
    explicit SectionFlags(bool hasSource = false);

    void resize(bool hasSource);

    // A flag beyond the list counts as collapsed.
    bool isExpanded(int index) const;
    // Inverts the flag; nothing for an index beyond the list.
    void toggle(int index);
    // Sets the flag; an expanded section stays expanded.
    void expand(int index);

    qsizetype size() const { return m_flags.size(); }
    const QList<bool>& flags() const { return m_flags; }

    bool operator==(const SectionFlags&) const = default;

private:
    QList<bool> m_flags;
};

// One item of the jump menu.
struct JumpMenuItem {
    int section = 0; // the value handed to the jump
    QString title;
    quint32 color = 0; // the bar and the check mark
    bool checked = false;

    bool operator==(const JumpMenuItem&) const = default;
};

// The shown content sections in order, then the source section when it exists; each checked
// while its section is expanded.
QList<JumpMenuItem> jumpMenuItems(const DetailView& view, const SectionFlags& flags);

} // namespace flowchart_detail_view
