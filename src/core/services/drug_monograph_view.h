#pragma once

#include "core/models/drug.h"
#include "core/models/market_product.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <optional>

// The pure side of a drug's monograph page: its title lines, its sections in page order with
// their texts and colours, the market products section and the source card.
namespace drug_monograph_view {

// The first drug with the id, or null.
const Drug* findDrug(const QList<Drug>& drugs, const QString& id);

// The sections of the page that carry a text, in the order they may appear.
enum class SectionKind {
    pregnancy,
    indications,
    spotNote,
    dosing,
    monitoring,
    contraindications,
    sideEffects,
    interactions,
    mechanism,
};

// Accent (icon and title) and icon-square colours of a section, ARGB, per theme.
struct SectionColors {
    quint32 accentLight = 0;
    quint32 accentDark = 0;
    quint32 squareLight = 0;
    quint32 squareDark = 0;

    quint32 accent(bool dark) const { return dark ? accentDark : accentLight; }
    quint32 square(bool dark) const { return dark ? squareDark : squareLight; }
    bool operator==(const SectionColors&) const = default;
};

struct Section {
    SectionKind kind = SectionKind::indications;
    QString title;
    // As stored or translated; for every kind but pregnancy it may hold inline link mark-up,
    // which the page turns into link pills. The pregnancy text is plain.
    QString text;
    bool linked = true;
    SectionColors colors;
    // The tag that chose the pregnancy section's colours and text; empty for the others.
    QString tag;

    bool operator==(const Section&) const = default;
};

// The first tag of the drug, in its order, that is "pregnancy_safe", "pregnancy_caution" or
// "pregnancy_contraind".
std::optional<QString> pregnancyTag(const Drug& drug);

// First app-bar line: the translated plain generic name, then " (" + brand names joined with
// ", " + ")" when there are any. Second line: the translated plain subcategory. Each is cut
// with "…" to the length of a line (display_text::lineLength).
QString titleLine(const Drug& drug, const QString& lang);
QString subtitleLine(const Drug& drug, const QString& lang);

// The text sections in page order: pregnancy (only with a pregnancy tag), indications, the spot
// note (only when the drug names one), dosing, monitoring, contraindications, side effects,
// interactions, mechanism. An empty translation gives a section with an empty text.
QList<Section> sections(const Drug& drug, const QString& lang);

// The colours of a text section; for pregnancy, those of the given tag. The spot note has a
// look of its own (see the page) and gives its title colours here.
SectionColors sectionColors(SectionKind kind, const QString& pregnancyTag = {});

// Brand names card.
QString brandNamesTitle(const QString& lang);

// The drug's products reordered: those whose folded brand name equals a folded brand name of
// the drug, or begins with one followed by a blank, first; then the others; each group in the
// given order. Brand names that fold to nothing are ignored; with none left the order is kept.
QList<MarketProduct> orderedMarketProducts(const QStringList& drugBrandNames,
                                           const QList<MarketProduct>& products);

// The products of the catalog linked to the drug, in the order of the market index: by folded
// brand name in code-unit order, equal names in catalog order.
QList<MarketProduct> productsOfDrug(const QList<MarketProduct>& catalogProducts,
                                    const QString& drugId);

struct MarketRow {
    QString brandName;
    QString atcCode; // empty when the product has none
    QString route;   // "/market-products/<id>"

    bool operator==(const MarketRow&) const = default;
};

struct MarketSectionView {
    QString title;
    QList<MarketRow> rows;  // at most 5
    QString moreText;       // "3 more" when more than 5 products, else empty
    QString seeAllText;     // "See all (8)"
    QString seeAllLocation; // "/market-products?drug=<id>"

    bool operator==(const MarketSectionView&) const = default;
};

// The number of product rows the section shows at most.
inline constexpr int kMarketRowsShown = 5;

// The market section, or nothing when the switch is off or the drug has no products that a
// row can open. `products` are the drug's products in the order of the market index; one
// whose id is no content id (marketProductRoute gives none) is left out of rows and counts.
std::optional<MarketSectionView> marketSection(const Drug& drug, bool marketEnabled,
                                               const QList<MarketProduct>& products,
                                               const QString& lang);

// The route of a market product's page, or nothing for an id outside the content id form.
std::optional<QString> marketProductRoute(const QString& id);

// The source card.
struct SourceView {
    QString title;
    QString reference; // as stored
    QString urlText;   // as stored, shown underlined
    // The address a tap opens: only an https address with a host, read strictly; nothing for
    // anything else, and the tap then does nothing.
    std::optional<QUrl> openUrl;
};
SourceView sourceView(const Drug& drug, const QString& lang);

// `text` read strictly as an address, when it is https with a host and nothing else.
std::optional<QUrl> openableReferenceUrl(const QString& text);

} // namespace drug_monograph_view
