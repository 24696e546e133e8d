/*
 * Holds a flowchart's texts and look, makes recoloured copies of it and writes its content as
 * JSON. The catalog merge calls withIconColor() on an incoming record to carry over the colour of
 * the one it replaces. Icon and colour stay out of the JSON, so they can't be restored from it.
 */
#include "core/models/clinical_flowchart.h"

#include "core/models/content_json.h"

// Twelve parameters are plain QStrings, so two swapped arguments still compile; keep call sites in
// this order.
ClinicalFlowchart::ClinicalFlowchart(QString id, QString category, QString icon, quint32 iconColor,
                                     QStringList keywords, QString title, QString subtitle,
                                     QString overview, QString initialAssessment,
                                     QString decisionPoints, QString management,
                                     QString disposition, QString keyPearls, QString reference,
                                     std::optional<QString> referenceUrl)
    : m_id(std::move(id)), m_category(std::move(category)), m_icon(std::move(icon)),
      m_iconColor(iconColor), m_keywords(std::move(keywords)), m_title(std::move(title)),
      m_subtitle(std::move(subtitle)), m_overview(std::move(overview)),
      m_initialAssessment(std::move(initialAssessment)),
      m_decisionPoints(std::move(decisionPoints)), m_management(std::move(management)),
      m_disposition(std::move(disposition)), m_keyPearls(std::move(keyPearls)),
      m_reference(std::move(reference)), m_referenceUrl(std::move(referenceUrl)) {}

// With 0xFF112233 passed to a record coloured 0xFF445566, the copy has 0xFF112233 and the record
// itself is unchanged.
ClinicalFlowchart ClinicalFlowchart::withIconColor(quint32 iconColor) const {
    ClinicalFlowchart copy(*this);
    // The constructor accepts any icon name, so the fixed one is set here.
    copy.m_icon = fixedIcon;
    copy.m_iconColor = iconColor;
    return copy;
}

nlohmann::ordered_json ClinicalFlowchart::toJson() const {
    using namespace content_json;
    // ordered_json keeps insertion order, so the assignments below set the key order of the
    // output.
    nlohmann::ordered_json json = nlohmann::ordered_json::object();
    json["id"] = text(m_id);
    json["category"] = text(m_category);
    json["keywords"] = textList(m_keywords);
    json["title"] = text(m_title);
    json["subtitle"] = text(m_subtitle);
    json["overview"] = text(m_overview);
    json["initialAssessment"] = text(m_initialAssessment);
    json["decisionPoints"] = text(m_decisionPoints);
    json["management"] = text(m_management);
    json["disposition"] = text(m_disposition);
    json["keyPearls"] = text(m_keyPearls);
    json["reference"] = text(m_reference);
    // Without a URL the key is left out, not written as null.
    if (m_referenceUrl) {
        json["referenceUrl"] = text(*m_referenceUrl);
    }
    return json;
}
