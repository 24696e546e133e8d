#pragma once

#include <QByteArray>
#include <QLatin1StringView>
#include <QString>
#include <QUrl>

#include <nlohmann/json.hpp>

#include <memory>
#include <optional>

// One trade-name product of the optional market catalogue. Immutable; built by the bundle
// parser, which guarantees the invariants noted below.
class MarketProduct {
public:
    MarketProduct(QString id, QString brandName, QString activeIngredient, QString atcCode,
                  std::optional<QString> barcode, std::optional<QString> linkedDrugId,
                  std::optional<QString> storedSourceSlug);

    // Always begins with "mp_".
    const QString& id() const { return d->id; }
    // Plain text: link mark-up reduced to labels.
    const QString& brandName() const { return d->brandName; }
    // May be empty.
    const QString& activeIngredient() const { return d->activeIngredient; }
    // Trimmed; empty or an ATC code such as "J01CA04".
    const QString& atcCode() const { return d->atcCode; }
    // 8 to 14 digits; absent rather than empty.
    std::optional<QString> barcode() const;
    // Id of the drug whose monograph covers the product; the drug need not exist.
    const std::optional<QString>& linkedDrugId() const { return d->linkedDrugId; }
    // The slug as delivered (JSON key "sourceSlug"); absent rather than empty.
    const std::optional<QString>& storedSourceSlug() const { return d->storedSourceSlug; }

    // The folded brand name, active ingredient, ATC code and barcode, separated by blanks
    // (drug_search::normalizeDrugSearchText), one byte a letter: what both the market list and
    // the global search look in, kept once with the product.
    const QByteArray& searchText() const { return d->searchText; }
    // The folded brand name: a-z, 0-9 and single blanks; empty without a Latin letter or digit.
    // It is where the search text begins.
    QLatin1StringView sortKey() const {
        return QLatin1StringView(d->searchText.constData(), d->sortKeyLength);
    }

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

    bool operator==(const MarketProduct& other) const { return d == other.d || *d == *other.d; }

    // "id", "brandName", "activeIngredient", "atcCode", then "barcode", "linkedDrugId" and
    // "sourceSlug" (the stored slug) each only when present.
    nlohmann::ordered_json toJson() const;

private:
    // Copies share one body: a product is copied into the catalog's lists and the market index.
    struct Body {
        QString id;
        QString brandName;
        QString activeIngredient;
        QString atcCode;
        std::optional<QString> linkedDrugId;
        std::optional<QString> storedSourceSlug;
        QByteArray searchText;
        qint32 sortKeyLength = 0;
        // A barcode of 8 to 14 digits is where the search text ends, its folded form being itself:
        // only its length is kept. Any other is kept as it is (null without a barcode).
        qint32 barcodeLength = 0;
        QString otherBarcode;

        bool operator==(const Body&) const = default;
    };
    std::shared_ptr<const Body> d;
};
