/*
 * Works out the texts, colours and routes of a drug's monograph page from its arguments alone,
 * keeping no state between calls. Field texts are looked up as translations with the drug's stored
 * text as the fallback, then cut to one plain line for the app bar or left with their link mark-up
 * for the sections. The market section expects the drug's own products, as productsOfDrug gives
 * them; it drops those without a route, moves brand matches to the front and takes rows and counts
 * from that one list. Ids are checked or percent-encoded before they enter a route.
 */
#include "core/services/drug_monograph_view.h"

#include "core/data/drug_search.h"
#include "core/data/l10n/i18n.h"
#include "core/text/display_text.h"
#include "core/text/inline_links.h"
#include "core/text/text_rules.h"

#include <algorithm>

namespace drug_monograph_view {

namespace {

// Gives the translation key "drugs.<id>.<field>": id "abc" and field "dosing" make
// "drugs.abc.dosing".
QString drugKey(const Drug& drug, const char* field) {
    return QStringLiteral("drugs.") + drug.id() + QLatin1Char('.') + QLatin1String(field);
}

// Compares whole tags, so another tag that merely begins with "pregnancy_" opens no pregnancy
// section and cannot reach sectionColors through sections().
bool isPregnancyTag(const QString& tag) {
    return tag == QLatin1String("pregnancy_safe") || tag == QLatin1String("pregnancy_caution") ||
           tag == QLatin1String("pregnancy_contraind");
}

// Fills a section whose text comes from a drug field. The link mark-up stays in the text, which is
// why `linked` keeps its default of true; `tag` stays empty.
Section textSection(SectionKind kind, const char* titleKey, const Drug& drug, const char* field,
                    const QString& stored, const QString& lang) {
    Section section;
    section.kind = kind;
    section.title = i18n::t(QStringLiteral("drugFields.") + QLatin1String(titleKey), lang);
    section.text = i18n::tFallback(drugKey(drug, field), stored, lang);
    section.colors = sectionColors(kind);
    return section;
}

// True when `name` is `brand` or begins with `brand` and a blank.
bool isBrandMatch(const QString& foldedName, const QStringList& foldedBrands) {
    // No brand may be empty: an empty one would match an empty name and any name that starts with
    // a blank. orderedMarketProducts drops such brands beforehand.
    for (const QString& brand : foldedBrands) {
        if (foldedName == brand) {
            return true;
        }
        // The size test keeps at() inside the name, and the blank makes the match end at a word:
        // brand "abc" matches "abc forte" but not "abcd".
        if (foldedName.size() > brand.size() && foldedName.startsWith(brand) &&
            foldedName.at(brand.size()) == QLatin1Char(' ')) {
            return true;
        }
    }
    return false;
}

} // namespace

// The pointer leads into `drugs`, so it holds only while that list lives and is not changed; a
// temporary list must not be passed.
const Drug* findDrug(const QList<Drug>& drugs, const QString& id) {
    for (const Drug& drug : drugs) {
        if (drug.id() == id) {
            return &drug;
        }
    }
    return nullptr;
}

std::optional<QString> pregnancyTag(const Drug& drug) {
    for (const QString& tag : drug.clinicalTags()) {
        if (isPregnancyTag(tag)) {
            return tag;
        }
    }
    return std::nullopt;
}

namespace {

// A translated field as one plain line: cut before its links are reduced, and after.
QString plainLine(const QString& text) {
    return display_text::cut(
        i18n::plainText(display_text::cutLinked(text, display_text::lineLength)),
        display_text::lineLength);
}

} // namespace

QString titleLine(const Drug& drug, const QString& lang) {
    QString line =
        plainLine(i18n::tFallback(drugKey(drug, "genericName"), drug.genericName(), lang));
    if (!drug.brandNames().isEmpty()) {
        // Names past the length of the line are cut off below anyway: they are not joined.
        QStringList brands;
        // Running length of the text so far. The 2 added per name stands for " (" before the first
        // and ", " before later ones; the closing bracket is not counted. A name of 10 with brands
        // of 6 and 8 gives 18, then 28, for a text of 29.
        qsizetype length = line.size();
        for (const QString& brand : drug.brandNames()) {
            if (length > display_text::lineLength) {
                break;
            }
            brands.append(display_text::cut(brand, display_text::lineLength));
            length += brands.last().size() + 2;
        }
        line += QStringLiteral(" (") + brands.join(QStringLiteral(", ")) + QLatin1Char(')');
    }
    // Needed although the parts were cut before, since the joined line can still be longer than
    // one of them.
    return display_text::cut(line, display_text::lineLength);
}

QString subtitleLine(const Drug& drug, const QString& lang) {
    return plainLine(i18n::tFallback(drugKey(drug, "subcategory"), drug.subcategory(), lang));
}

// The tag matters for the pregnancy kind only. There, a tag other than caution or contraindicated,
// the empty default included, gets the teal set.
SectionColors sectionColors(SectionKind kind, const QString& pregnancyTag) {
    switch (kind) {
    case SectionKind::pregnancy:
        if (pregnancyTag == QLatin1String("pregnancy_caution")) {
            return {0xFFE65100, 0xFFFFB74D, 0xFFFFF3E0, 0xFF4A1F00};
        }
        if (pregnancyTag == QLatin1String("pregnancy_contraind")) {
            return {0xFFC62828, 0xFFEF9A9A, 0xFFFFEBEE, 0xFF4A0E0E};
        }
        return {0xFF00796B, 0xFF80CBC4, 0xFFE0F2F1, 0xFF003330};
    case SectionKind::indications:
        return {0xFF2E7D32, 0xFF81C784, 0xFFE8F5E9, 0xFF1B3A1C};
    case SectionKind::spotNote:
        // Both accents are the same here, so the title colour does not change with the theme.
        return {0xFFE65100, 0xFFE65100, 0xFFFFE0B2, 0xFF4A2800};
    case SectionKind::dosing:
        return {0xFF1565C0, 0xFF90CAF9, 0xFFE3F2FD, 0xFF0D2A4A};
    case SectionKind::monitoring:
        return {0xFF6A1B9A, 0xFFCE93D8, 0xFFF3E5F5, 0xFF2D0D40};
    case SectionKind::contraindications:
        return {0xFFC62828, 0xFFEF9A9A, 0xFFFFEBEE, 0xFF4A0E0E};
    case SectionKind::sideEffects:
        return {0xFFE65100, 0xFFFFB74D, 0xFFFFF3E0, 0xFF4A1F00};
    case SectionKind::interactions:
        return {0xFF00695C, 0xFF80CBC4, 0xFFE0F2F1, 0xFF003330};
    case SectionKind::mechanism:
        return {0xFF37474F, 0xFF90A4AE, 0xFFECEFF1, 0xFF1A2427};
    }
    // Reached only by a value outside the enum; the colours are then all 0. With no default label
    // in the switch, compilers can warn when a new kind lacks a case.
    return {};
}

QList<Section> sections(const Drug& drug, const QString& lang) {
    QList<Section> out;
    // The optional decides two things at once: whether the section exists, and through the tag its
    // text and colours.
    if (const std::optional<QString> tag = pregnancyTag(drug)) {
        Section pregnancy;
        pregnancy.kind = SectionKind::pregnancy;
        pregnancy.title = i18n::t(QStringLiteral("drugFields.pregnancyUse"), lang);
        pregnancy.text = i18n::plainText(i18n::t(QStringLiteral("drugFilters.") + *tag, lang));
        // Must go together with plainText above: the mark-up is already gone from this text, so
        // the page has no links to turn into pills.
        pregnancy.linked = false;
        pregnancy.colors = sectionColors(SectionKind::pregnancy, *tag);
        pregnancy.tag = *tag;
        out.append(pregnancy);
    }
    out.append(textSection(SectionKind::indications, "indications", drug, "indications",
                           drug.indications(), lang));
    // The drug stores only the last part of the note's key, not a text to fall back on, hence the
    // plain lookup instead of textSection.
    if (drug.spotNote()) {
        Section note;
        note.kind = SectionKind::spotNote;
        note.title = i18n::t(QStringLiteral("ui.spotNote"), lang);
        note.text = i18n::t(QStringLiteral("drugSpotNotes.") + *drug.spotNote(), lang);
        note.colors = sectionColors(SectionKind::spotNote);
        out.append(note);
    }
    out.append(textSection(SectionKind::dosing, "dosing", drug, "dosing", drug.dosing(), lang));
    out.append(textSection(SectionKind::monitoring, "monitoring", drug, "monitoring",
                           drug.monitoring(), lang));
    out.append(textSection(SectionKind::contraindications, "contraindications", drug,
                           "contraindications", drug.contraindications(), lang));
    out.append(textSection(SectionKind::sideEffects, "sideEffects", drug, "sideEffects",
                           drug.sideEffects(), lang));
    out.append(textSection(SectionKind::interactions, "interactions", drug, "interactions",
                           drug.interactions(), lang));
    out.append(textSection(SectionKind::mechanism, "mechanism", drug, "mechanism", drug.mechanism(),
                           lang));
    return out;
}

QString brandNamesTitle(const QString& lang) {
    return i18n::t(QStringLiteral("drugFields.brandNames"), lang);
}

QList<MarketProduct> orderedMarketProducts(const QStringList& drugBrandNames,
                                           const QList<MarketProduct>& products) {
    // Folded once before the loop over the products, so that both sides of the comparison have the
    // same form.
    QStringList brands;
    for (const QString& name : drugBrandNames) {
        QString folded = drug_search::normalizeDrugSearchText(name);
        if (!folded.isEmpty()) {
            brands.append(std::move(folded));
        }
    }
    if (brands.isEmpty()) {
        return products;
    }
    // Two lists keep the given order inside each group. With brand "abc", the folded names "xyz",
    // "abc forte", "abcd", "abc" come out as "abc forte", "abc", "xyz", "abcd".
    QList<MarketProduct> matches;
    QList<MarketProduct> others;
    for (const MarketProduct& product : products) {
        if (isBrandMatch(drug_search::normalizeDrugSearchText(product.brandName()), brands)) {
            matches.append(product);
        } else {
            others.append(product);
        }
    }
    matches.append(others);
    return matches;
}

QList<MarketProduct> productsOfDrug(const QList<MarketProduct>& catalogProducts,
                                    const QString& drugId) {
    // Pairs the folded name with a pointer into `catalogProducts`: folding happens once per linked
    // product rather than at each comparison, and sorting moves no products. The pointers stay
    // valid because the list is not changed here.
    QList<std::pair<QString, const MarketProduct*>> keyed;
    for (const MarketProduct& product : catalogProducts) {
        if (product.linkedDrugId() == drugId) {
            keyed.append({drug_search::normalizeDrugSearchText(product.brandName()), &product});
        }
    }
    // The sort has to be stable to leave equal names in catalog order. QString::compare goes by
    // code units, so the order does not depend on the system's locale.
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) {
        return QString::compare(a.first, b.first, Qt::CaseSensitive) < 0;
    });
    QList<MarketProduct> out;
    out.reserve(keyed.size());
    for (const auto& entry : keyed) {
        out.append(*entry.second);
    }
    return out;
}

std::optional<MarketSectionView> marketSection(const Drug& drug, bool marketEnabled,
                                               const QList<MarketProduct>& products,
                                               const QString& lang) {
    if (!marketEnabled) {
        return std::nullopt;
    }
    // A product whose id is no content id has no page to open: it is neither shown nor counted,
    // so the rows, the "N more" line and "See all (n)" always speak of the same products.
    QList<MarketProduct> openable;
    for (const MarketProduct& product : products) {
        // This test is also what allows the route to be dereferenced without a check when the rows
        // are built.
        if (marketProductRoute(product.id())) {
            openable.append(product);
        }
    }
    if (openable.isEmpty()) {
        return std::nullopt;
    }
    MarketSectionView view;
    view.title = i18n::tFallback(QStringLiteral("ui.marketProductsForDrug"),
                                 QStringLiteral("Piyasadaki Ürünler"), lang);
    const QList<MarketProduct> ordered = orderedMarketProducts(drug.brandNames(), openable);
    for (qsizetype i = 0; i < ordered.size() && i < kMarketRowsShown; ++i) {
        const MarketProduct& product = ordered.at(i);
        view.rows.append({display_text::cut(product.brandName(), display_text::lineLength),
                          product.atcCode(), *marketProductRoute(product.id())});
    }
    // Counts the openable products, not just the rows. With 8 there are 5 rows, a "more" line
    // beginning with 3 and "(8)" at the end of the link; with 5 there are 5 rows, no "more" line
    // and "(5)".
    const qsizetype total = ordered.size();
    if (total > kMarketRowsShown) {
        view.moreText = QString::number(total - kMarketRowsShown) + QLatin1Char(' ') +
                        i18n::tFallback(QStringLiteral("ui.marketProductsMore"),
                                        QStringLiteral("tane daha"), lang);
    }
    view.seeAllText = i18n::tFallback(QStringLiteral("ui.marketProductsSeeAll"),
                                      QStringLiteral("Tümünü gör"), lang) +
                      QStringLiteral(" (") + QString::number(total) + QLatin1Char(')');
    // The drug id is encoded, not checked, because it goes into a query: "a&b" becomes "a%26b" and
    // cannot start a second parameter. The encoded bytes are ASCII, so fromLatin1 loses nothing.
    view.seeAllLocation = QStringLiteral("/market-products?drug=") +
                          QString::fromLatin1(QUrl::toPercentEncoding(drug.id()));
    return view;
}

// The id enters the path unencoded, so the check has to come first.
std::optional<QString> marketProductRoute(const QString& id) {
    if (!inline_links::isValidTarget(id)) {
        return std::nullopt;
    }
    return QStringLiteral("/market-products/") + id;
}

std::optional<QUrl> openableReferenceUrl(const QString& text) {
    // The empty test must stand first, as front() and back() need at least one character.
    if (text.isEmpty() || text_rules::isBlankChar(text.front()) ||
        text_rules::isBlankChar(text.back())) {
        return std::nullopt;
    }
    const QUrl url(text, QUrl::StrictMode);
    // Validity alone is not enough: an http address or "https:page", which has no host, is turned
    // down here.
    if (!url.isValid() || url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) != 0 ||
        url.host().isEmpty()) {
        return std::nullopt;
    }
    return url;
}

SourceView sourceView(const Drug& drug, const QString& lang) {
    // Filled by position, so the order must follow SourceView's fields; swapping the two stored
    // texts would still compile. An address that fails the check is still shown, but has no
    // openUrl.
    return {i18n::t(QStringLiteral("drugFields.source"), lang), drug.reference(),
            drug.referenceUrl(), openableReferenceUrl(drug.referenceUrl())};
}

} // namespace drug_monograph_view
