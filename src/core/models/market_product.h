#pragma once

#include <QString>
#include <QUrl>

#include <nlohmann/json.hpp>

#include <optional>

// One trade-name product of the optional market catalogue. Immutable; built by the bundle
// parser, which guarantees the invariants noted below.
class MarketProduct {
public:
    MarketProduct(QString id, QString brandName, QString activeIngredient, QString atcCode,
                  std::optional<QString> barcode, std::optional<QString> linkedDrugId,
                  std::optional<QString> storedSourceSlug);

    // Always begins with "mp_".
    const QString& id() const { return m_id; }
    // Plain text: link mark-up reduced to labels.
    const QString& brandName() const { return m_brandName; }
    // May be empty.
    const QString& activeIngredient() const { return m_activeIngredient; }
    // Trimmed; empty or an ATC code such as "J01CA04".
    const QString& atcCode() const { return m_atcCode; }
    // 8 to 14 digits; absent rather than empty.
    const std::optional<QString>& barcode() const { return m_barcode; }
    // Id of the drug whose monograph covers the product; the drug need not exist.
    const std::optional<QString>& linkedDrugId() const { return m_linkedDrugId; }
    // The slug as delivered (JSON key "sourceSlug"); absent rather than empty.
    const std::optional<QString>& storedSourceSlug() const { return m_storedSourceSlug; }

    // The ATC main group letter, or "" without a code.
    QString atcGroup() const;
    // The stored slug, else the id without its "mp_" prefix.
    QString sourceSlug() const;
    // The product's page on the outside drug-catalogue site: the site's base address, "/v/",
    // the slug as one percent-encoded path segment (UTF-8 for letters beyond ASCII) and "/".
    // None when the slug is not a slug (isSlug) or the address would leave the site.
    std::optional<QUrl> sourceUrl() const;

    // True for a slug: one or more Unicode letters and digits, ",", "_" and "-".
    static bool isSlug(const QString& text);

    // The https base address of the outside drug-catalogue site.
    static const QUrl& sourceSiteBase();

    bool operator==(const MarketProduct&) const = default;

    // "id", "brandName", "activeIngredient", "atcCode", then "barcode", "linkedDrugId" and
    // "sourceSlug" (the stored slug) each only when present.
    nlohmann::ordered_json toJson() const;

private:
    QString m_id;
    QString m_brandName;
    QString m_activeIngredient;
    QString m_atcCode;
    std::optional<QString> m_barcode;
    std::optional<QString> m_linkedDrugId;
    std::optional<QString> m_storedSourceSlug;
};
