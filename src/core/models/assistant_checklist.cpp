#include "core/models/assistant_checklist.h"

#include "core/models/content_json.h"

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
    if (m_hints) {
        json["hints"] = textList(*m_hints);
    }
    if (m_section) {
        json["section"] = text(*m_section);
    }
    return json;
}

AssistantChecklist::AssistantChecklist(QString id, QString category, QString icon,
                                       quint32 iconColor, QString title, QString subtitle,
                                       QList<ChecklistItem> items, QString reference,
                                       std::optional<QString> referenceUrl,
                                       std::optional<QString> imageUrl)
    : m_id(std::move(id)), m_category(std::move(category)), m_icon(std::move(icon)),
      m_iconColor(iconColor), m_title(std::move(title)), m_subtitle(std::move(subtitle)),
      m_items(std::move(items)), m_reference(std::move(reference)),
      m_referenceUrl(std::move(referenceUrl)), m_imageUrl(std::move(imageUrl)) {}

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
