/*
 * Holds assessment checklists and works out, once per checklist, the rows a screen shows. The
 * AssistantChecklist constructor stores the findings, then derives from them a set of ids and a
 * ChecklistRows, both kept in one shared index that copies reuse. ChecklistRows groups the
 * findings by section and stores runs instead of single rows; its at method turns a row number
 * back into a finding or a header. The toJson methods write the content back and leave out
 * optional keys that are absent.
 */
#include "core/models/assistant_checklist.h"

#include "core/models/content_json.h"

#include <QHash>

#include <algorithm>
#include <cstdint>

ChecklistItem::ChecklistItem(QString id, QString title, QString defaultText,
                             QString pathologicalText, std::optional<QString> pathDescription,
                             std::optional<QStringList> hints, std::optional<QString> section)
    : m_id(std::move(id)), m_title(std::move(title)), m_defaultText(std::move(defaultText)),
      m_pathologicalText(std::move(pathologicalText)),
      m_pathDescription(std::move(pathDescription)), m_hints(std::move(hints)),
      m_section(std::move(section)) {}

nlohmann::ordered_json ChecklistItem::toJson() const {
    using namespace content_json;
    nlohmann::ordered_json json = nlohmann::ordered_json::object();
    json["id"] = text(m_id);
    json["title"] = text(m_title);
    json["defaultText"] = text(m_defaultText);
    json["pathologicalText"] = text(m_pathologicalText);
    if (m_pathDescription) {
        json["pathDescription"] = text(*m_pathDescription);
    }
    // A list that is present but empty still writes its key, which keeps it apart from an absent
    // one.
    if (m_hints) {
        json["hints"] = textList(*m_hints);
    }
    if (m_section) {
        json["section"] = text(*m_section);
    }
    return json;
}

// Works in two passes: the first collects runs per group, the second numbers the rows. Sections A,
// A, none, B, A give group A with items 0-1 and 4, the group without a section with item 2, and B
// with item 3. The rows are then header A, items 0, 1, 4, item 2, header B, item 3: seven rows
// held in six runs.
ChecklistRows::ChecklistRows(const QList<ChecklistItem>& items) {
    // The runs of each group in order: a run is a stretch of consecutive items of one section.
    struct Group {
        bool hasSection = false;
        int firstItem = 0;
        std::vector<std::pair<int, int>> runs; // first item, count
    };
    std::vector<Group> groups;
    QHash<QString, size_t> sectionGroup;
    // SIZE_MAX stands for "no group yet", here and in the hash.
    size_t noSectionGroup = SIZE_MAX;
    size_t current = SIZE_MAX;
    for (qsizetype i = 0; i < items.size(); ++i) {
        const std::optional<QString>& section = items[i].section();
        if (i > 0) {
            const std::optional<QString>& before = items[i - 1].section();
            // An item of the same section as the one before lengthens the current run without a
            // hash lookup. An absent section and an empty one differ, so the presence flags are
            // compared first.
            if (section.has_value() == before.has_value() &&
                (!section || QStringView(*section) == QStringView(*before))) {
                ++groups[current].runs.back().second;
                continue;
            }
        }
        // Points at the place that holds this section's group number. Nothing is inserted into the
        // hash between taking the pointer and using it, as an insertion could move the entry.
        size_t* slot = &noSectionGroup;
        if (section) {
            const auto found = sectionGroup.find(*section);
            slot =
                found == sectionGroup.end() ? &*sectionGroup.insert(*section, SIZE_MAX) : &*found;
        }
        // A first appearance takes the next group number, read before the group is appended, so
        // groups stand in order of first appearance.
        if (*slot == SIZE_MAX) {
            *slot = groups.size();
            groups.push_back(Group{section.has_value(), int(i), {}});
        }
        current = *slot;
        groups[current].runs.emplace_back(int(i), 1);
    }
    int row = 0;
    for (const Group& group : groups) {
        if (group.hasSection) {
            // A header is a run of its own that fills one row and names the group's first item.
            m_runs.push_back(Run{row, group.firstItem, true});
            ++row;
        }
        for (const auto& [first, count] : group.runs) {
            m_runs.push_back(Run{row, first, false});
            row += count;
        }
    }
    m_size = row;
}

ChecklistRows::Row ChecklistRows::at(int row) const {
    // The last run starting at or before the row.
    const auto after = std::upper_bound(m_runs.begin(), m_runs.end(), row,
                                        [](int r, const Run& run) { return r < run.row; });
    // A row out of range, or any row of an empty list, gives the default Row with item -1. This
    // test also guards the step back to the previous run below.
    if (after == m_runs.begin() || row < 0 || row >= m_size) {
        return {};
    }
    const Run& run = *(after - 1);
    // Within a run, items advance with the rows. In the example of the constructor, row 2 falls in
    // the run that starts at row 1 with item 0, so it shows item 0 + (2 - 1) = 1.
    return run.header ? Row{run.item, true} : Row{run.item + (row - run.row), false};
}

AssistantChecklist::AssistantChecklist(QString id, QString category, QString icon,
                                       quint32 iconColor, QString title, QString subtitle,
                                       QList<ChecklistItem> items, QString reference,
                                       std::optional<QString> referenceUrl,
                                       std::optional<QString> imageUrl)
    : m_id(std::move(id)), m_category(std::move(category)), m_icon(std::move(icon)),
      m_iconColor(iconColor), m_title(std::move(title)), m_subtitle(std::move(subtitle)),
      m_items(std::move(items)), m_reference(std::move(reference)),
      m_referenceUrl(std::move(referenceUrl)), m_imageUrl(std::move(imageUrl)) {
    // Built from m_items, not from the parameter, which has already been moved from. The index is
    // filled while it is still mutable and then stored as a pointer to const, so copies can share
    // it.
    auto index = std::make_shared<Index>();
    index->itemIds.reserve(m_items.size());
    for (const ChecklistItem& item : std::as_const(m_items)) {
        // A repeated id is held once, so the distinct count can be lower than the number of items.
        index->itemIds.insert(item.id());
    }
    index->rows = ChecklistRows(m_items);
    m_index = std::move(index);
}

int AssistantChecklist::distinctItemCount() const {
    return int(m_index->itemIds.size());
}

bool AssistantChecklist::hasItemId(const QString& id) const {
    return m_index->itemIds.contains(id);
}

const ChecklistRows& AssistantChecklist::rows() const {
    return m_index->rows;
}

// The copy shares the index, which stays correct because the items do not change.
AssistantChecklist AssistantChecklist::withIconColor(quint32 iconColor) const {
    AssistantChecklist copy(*this);
    copy.m_icon = fixedIcon;
    copy.m_iconColor = iconColor;
    return copy;
}

nlohmann::ordered_json AssistantChecklist::toJson() const {
    using content_json::text;
    nlohmann::ordered_json json = nlohmann::ordered_json::object();
    json["id"] = text(m_id);
    json["category"] = text(m_category);
    json["title"] = text(m_title);
    json["subtitle"] = text(m_subtitle);
    auto items = nlohmann::ordered_json::array();
    for (const auto& item : m_items) {
        items.push_back(item.toJson());
    }
    json["items"] = std::move(items);
    json["reference"] = text(m_reference);
    if (m_referenceUrl) {
        json["referenceUrl"] = text(*m_referenceUrl);
    }
    if (m_imageUrl) {
        json["imageUrl"] = text(*m_imageUrl);
    }
    return json;
}
