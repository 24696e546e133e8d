#include "core/models/market_product.h"

#include "core/models/content_json.h"

MarketProduct::MarketProduct(QString id, QString brandName, QString activeIngredient,
                             QString atcCode, std::optional<QString> barcode,
                             std::optional<QString> linkedDrugId,
                             std::optional<QString> storedSourceSlug)
    : m_id(std::move(id)), m_brandName(std::move(brandName)),
      m_activeIngredient(std::move(activeIngredient)), m_atcCode(std::move(atcCode)),
      m_barcode(std::move(barcode)), m_linkedDrugId(std::move(linkedDrugId)),
      m_storedSourceSlug(std::move(storedSourceSlug)) {}

QString MarketProduct::atcGroup() const {
    return m_atcCode.left(1);
}

QString MarketProduct::sourceSlug() const {
    if (m_storedSourceSlug) {
        return *m_storedSourceSlug;
    }
    static const QString prefix = QStringLiteral("mp_");
    return m_id.startsWith(prefix) ? m_id.mid(prefix.size()) : m_id;
}

nlohmann::ordered_json MarketProduct::toJson() const {
    using content_json::text;
    nlohmann::ordered_json json = nlohmann::ordered_json::object();
    json["id"] = text(m_id);
    json["brandName"] = text(m_brandName);
    json["activeIngredient"] = text(m_activeIngredient);
    json["atcCode"] = text(m_atcCode);
    if (m_barcode) {
        json["barcode"] = text(*m_barcode);
    }
    if (m_linkedDrugId) {
        json["linkedDrugId"] = text(*m_linkedDrugId);
    }
    if (m_storedSourceSlug) {
        json["sourceSlug"] = text(*m_storedSourceSlug);
    }
    return json;
}
