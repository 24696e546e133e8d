/*
 * Turns the catalog and the translated texts into plain structures that the list and detail
 * screens can show. Nothing is cached: each call takes the language, and where needed the catalog,
 * and builds its result afresh. A null catalog is accepted and treated like one that lacks the id
 * asked for. Names are cut to one line for display, while ids are compared whole.
 */
#include "core/services/market_product_view.h"

#include "core/data/l10n/i18n.h"
#include "core/data/market_product_groups.h"
#include "core/text/display_text.h"

namespace market_product_view {

namespace {

// Both literals are decoded as UTF-8, which the Turkish letters in the inline texts need.
QString fallback(const char* key, const char* inlineText, const QString& lang) {
    return i18n::tFallback(QString::fromUtf8(key), QString::fromUtf8(inlineText), lang);
}

const QString listRoute = QStringLiteral("/market-products");

} // namespace

// Kept as a function of its own so that listTexts and other callers show the same wording.
QString catalogueDamagedText(const QString& lang) {
    return fallback("ui.marketProductsDamaged",
                    "Cihazdaki piyasa ilaçları kataloğu bozuk; yeniden indirilmesi gerekiyor.",
                    lang);
}

ListTexts listTexts(const QString& lang) {
    ListTexts texts;
    texts.title = fallback("ui.marketProducts", "Piyasa İlaçları", lang);
    texts.subtitle =
        fallback("ui.marketProductsSubtitle", "Türkiye piyasasındaki ticari isimler", lang);
    // This text and the next are looked up by key alone, with no inline text to fall back on.
    texts.searchHint = i18n::t(QStringLiteral("ui.marketProductSearchHint"), lang);
    texts.allChip = i18n::t(QStringLiteral("ui.allCategories"), lang);
    texts.empty = fallback("ui.marketProductsEmpty", "Eşleşen ürün bulunamadı.", lang);
    texts.notDownloaded =
        fallback("ui.marketProductsNotDownloaded", "Piyasa ilaçları henüz indirilmedi.", lang);
    texts.damaged = catalogueDamagedText(lang);
    texts.openSettings = fallback("ui.marketProductsOpenSettings", "Ayarlar’dan indir", lang);
    // Read under this exact key; the built-in tables leave it to the content's translations.
    texts.monographTip = fallback("ui.marketProductHasMonograph", "Monografi var", lang);
    // The tables' word for closing, which the sync dialog's close button reads too.
    texts.closeFilter = fallback("ui.sync.dialog.close", "Kapat", lang);
    return texts;
}

// The number is written without group separators and the noun does not vary with it: 30000 gives
// "30000 ürün" in Turkish.
QString countLine(qsizetype count, const QString& lang) {
    return QString::number(count) + QLatin1Char(' ') +
           fallback("ui.marketProductCount", "ürün", lang);
}

QString DrugBanner::text() const {
    return name + QStringLiteral(" · ") + QString::number(count);
}

DrugBanner drugBanner(const ContentCatalog* catalog, const QString& drugId, qsizetype count) {
    // The id stands in as the name and is replaced only if a drug matches, so a missing catalog or
    // an unknown id still gives a readable banner. The count is the caller's and is not checked
    // against the catalog.
    DrugBanner banner{display_text::cut(drugId, display_text::lineLength), count};
    if (catalog != nullptr) {
        for (const Drug& drug : catalog->drugs()) {
            if (drug.id() == drugId) {
                banner.name = display_text::cut(drug.genericName(), display_text::lineLength);
                break;
            }
        }
    }
    return banner;
}

// A linear search. The pointer leads into the catalog's list and must not outlive it; detail
// therefore copies the product into its page.
const MarketProduct* findProduct(const ContentCatalog* catalog, const QString& id) {
    if (catalog == nullptr) {
        return nullptr;
    }
    for (const MarketProduct& product : catalog->marketProducts()) {
        if (product.id() == id) {
            return &product;
        }
    }
    return nullptr;
}

Detail detail(const ContentCatalog* catalog, const QString& id, const QString& lang) {
    Detail page;
    page.backFallbackRoute = listRoute;
    const MarketProduct* product = findProduct(catalog, id);
    // An unknown id and a missing catalog end here alike. Fields, monograph and source texts stay
    // empty, so callers should test found() before reading them.
    if (product == nullptr) {
        page.title = fallback("ui.marketProducts", "Piyasa İlaçları", lang);
        page.notFoundText = fallback("ui.marketProductsEmpty", "Eşleşen ürün bulunamadı.", lang);
        page.backAlwaysToList = true;
        return page;
    }
    page.product = *product;
    page.brandName = display_text::cut(product->brandName(), display_text::lineLength);
    page.activeIngredient =
        display_text::cut(product->activeIngredient(), display_text::lineLength);
    page.title = page.brandName;

    // Rows are appended in display order, ATC code, group, barcode, and a missing value leaves out
    // its row instead of showing an empty one.
    if (!product->atcCode().isEmpty()) {
        page.fields.append(
            {fallback("ui.marketProductAtcCode", "ATC kodu", lang), product->atcCode(), false});
    }
    const QString group = product->atcGroup();
    if (!group.isEmpty()) {
        page.fields.append(
            {fallback("ui.marketProductAtcGroup", "ATC grubu", lang),
             group + QStringLiteral(" — ") + market_products_screen::atcGroupLabel(group), false});
    }
    if (product->barcode()) {
        page.fields.append(
            {fallback("ui.marketProductBarcode", "Barkod", lang), *product->barcode(), true});
    }

    // A link alone is not enough: if the catalog holds no drug with that id, hasMonograph stays
    // false and the route empty, so the page never offers a way to a missing monograph.
    if (const auto& linked = product->linkedDrugId(); linked && catalog != nullptr) {
        for (const Drug& drug : catalog->drugs()) {
            if (drug.id() == *linked) {
                page.hasMonograph = true;
                page.monographRoute = QStringLiteral("/drugs/") + *linked;
                break;
            }
        }
    }
    // The label and the notice below are both filled whether or not a monograph was found;
    // hasMonograph tells the page which one to show.
    page.monographLabel =
        fallback("ui.marketProductOpenMonograph", "Etkin madde monografisini aç", lang);
    page.noMonographNotice = fallback(
        "ui.marketProductNoMonograph",
        "Bu ürün için klinik monografi henüz yok. Doz, endikasyon ve kontrendikasyon bilgisi "
        "için ürünün KÜB/KT belgesine bakın.",
        lang);
    page.disclaimer = fallback("ui.marketProductDisclaimer",
                               "Bu bölüm bir ürün kataloğudur, klinik bilgi içermez.", lang);
    page.sourceLabel =
        fallback("ui.marketProductSource", "Kaynak: İlaç Rehberi ürün sayfası", lang);
    return page;
}

} // namespace market_product_view
