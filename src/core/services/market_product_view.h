#pragma once

#include "core/models/content_catalog.h"
#include "core/models/market_product.h"

#include <QList>
#include <QString>

#include <optional>

// What the market-product list and detail page show, as data and texts, from the catalog.
namespace market_product_view {

// The texts of the list screen in a language (Turkish shows the inline texts).
struct ListTexts {
    QString title;         // "Piyasa İlaçları"
    QString subtitle;      // "Türkiye piyasasındaki ticari isimler"
    QString searchHint;    // "ui.marketProductSearchHint"
    QString allChip;       // "ui.allCategories"
    QString empty;         // "Eşleşen ürün bulunamadı."
    QString notDownloaded; // "Piyasa ilaçları henüz indirilmedi."
    QString damaged;       // catalogueDamagedText
    QString openSettings;  // "Ayarlar’dan indir"
    QString monographTip;  // "Monografi var" unless the content translates it
    QString closeFilter;   // the drug banner's close button: "Kapat"

    bool operator==(const ListTexts&) const = default;
};
ListTexts listTexts(const QString& lang);

// The line for an installed catalogue that is damaged and left out until it is downloaded
// again ("ui.marketProductsDamaged"; Turkish shows the inline text), in the list and in the
// settings card.
QString catalogueDamagedText(const QString& lang);

// The count line under the subtitle: "<n> ürün" ("<n> products" in English).
QString countLine(qsizetype count, const QString& lang);

// The drug banner of a list opened for one drug: the generic name of the first catalog drug
// with that id as stored (untranslated), else the id itself, cut to the length of a line;
// then " · " and the count.
struct DrugBanner {
    QString name;
    qsizetype count = 0;
    QString text() const;

    bool operator==(const DrugBanner&) const = default;
};
DrugBanner drugBanner(const ContentCatalog* catalog, const QString& drugId, qsizetype count);

// One labelled row of the detail page's field card.
struct Field {
    QString label;
    QString value;
    bool tabularFigures = false; // the barcode: tabular figures, letter spacing 0.6

    bool operator==(const Field&) const = default;
};

// The detail page of one product id.
struct Detail {
    // The product, or nothing for an unknown id or a catalog not loaded yet.
    std::optional<MarketProduct> product;

    // Not found: the list title, a back arrow that always goes to the list, the empty text.
    // Found: the brand name, a back arrow that pops (else goes to the list).
    QString title;
    QString notFoundText;
    bool backAlwaysToList = false;
    QString backFallbackRoute; // "/market-products"

    // Found only. The brand name and the active ingredient as shown (cut to the length of a
    // line, display_text::lineLength; the product keeps them whole).
    QString brandName;
    QString activeIngredient; // may be empty
    QList<Field> fields;
    bool hasMonograph = false; // linked drug present in the catalog
    QString monographRoute;    // "/drugs/<linked id>" when hasMonograph
    QString monographLabel;    // "Etkin madde monografisini aç"
    QString noMonographNotice; // shown instead of the monograph card
    QString disclaimer;        // "Bu bölüm bir ürün kataloğudur, klinik bilgi içermez."
    QString sourceLabel;       // "Kaynak: İlaç Rehberi ürün sayfası"

    bool found() const { return product.has_value(); }
};

// The product of the id: the first with that id in the catalog; none without a catalog.
const MarketProduct* findProduct(const ContentCatalog* catalog, const QString& id);

Detail detail(const ContentCatalog* catalog, const QString& id, const QString& lang);

} // namespace market_product_view
