/*
 * Builds a drug record from its texts and writes it back as JSON. The constructor takes over its
 * arguments without checking them, and toJson() goes through the content_json helpers, so texts
 * become UTF-8 strings and lists become arrays, empty ones included.
 */
#include "core/models/drug.h"

#include "core/models/content_json.h"

// Many neighbouring parameters share the type QString, so two swapped arguments still compile;
// keep calls in exactly this order.
Drug::Drug(QString id, QString category, QString subcategory, QString genericName,
           QStringList brandNames, QStringList searchAliases, QString indications, QString dosing,
           QString monitoring, QString contraindications, QString sideEffects, QString interactions,
           QString mechanism, QString reference, QString referenceUrl, QStringList clinicalTags,
           std::optional<QString> spotNote)
    : m_id(std::move(id)), m_category(std::move(category)), m_subcategory(std::move(subcategory)),
      m_genericName(std::move(genericName)), m_brandNames(std::move(brandNames)),
      m_searchAliases(std::move(searchAliases)), m_indications(std::move(indications)),
      m_dosing(std::move(dosing)), m_monitoring(std::move(monitoring)),
      m_contraindications(std::move(contraindications)), m_sideEffects(std::move(sideEffects)),
      m_interactions(std::move(interactions)), m_mechanism(std::move(mechanism)),
      m_reference(std::move(reference)), m_referenceUrl(std::move(referenceUrl)),
      m_clinicalTags(std::move(clinicalTags)), m_spotNote(std::move(spotNote)) {}

nlohmann::ordered_json Drug::toJson() const {
    using namespace content_json;
    // ordered_json keeps members in insertion order, so the order of the assignments below is the
    // order of the output. Moving a line changes the written text.
    nlohmann::ordered_json json = nlohmann::ordered_json::object();
    json["id"] = text(m_id);
    json["category"] = text(m_category);
    json["subcategory"] = text(m_subcategory);
    json["genericName"] = text(m_genericName);
    json["brandNames"] = textList(m_brandNames);
    json["searchAliases"] = textList(m_searchAliases);
    json["indications"] = text(m_indications);
    json["dosing"] = text(m_dosing);
    json["monitoring"] = text(m_monitoring);
    json["contraindications"] = text(m_contraindications);
    json["sideEffects"] = text(m_sideEffects);
    json["interactions"] = text(m_interactions);
    json["mechanism"] = text(m_mechanism);
    json["reference"] = text(m_reference);
    json["referenceUrl"] = text(m_referenceUrl);
    json["clinicalTags"] = textList(m_clinicalTags);
    // An absent note leaves the key out instead of writing null, while a present but empty note is
    // written as "".
    if (m_spotNote) {
        json["spotNote"] = text(*m_spotNote);
    }
    return json;
}
