/*
 * Gives index entries their data and the folded texts the search ranks by. An entry points to a
 * shared body of one of two forms, one with its own strings and one around a market product, and
 * each accessor picks the form by the body's ofProduct flag. A language code is first mapped to a
 * slot, which chooses both the text and its cache. Folded texts are made on demand: the first
 * caller publishes the cache object, then fills the slot it needs, while later calls just read it.
 */
#include "core/models/search_result.h"

#include "core/data/drug_search.h"

#include <array>
#include <mutex>

namespace {

// 0 for Turkish (and every code other than "en" and "de"), 1 for English, 2 for German.
int languageSlot(const QString& lang) {
    if (lang == QLatin1String("en")) {
        return 1;
    }
    if (lang == QLatin1String("de")) {
        return 2;
    }
    return 0;
}

} // namespace

const QString& LanguageTexts::forLanguage(const QString& lang) const {
    switch (languageSlot(lang)) {
    case 1:
        return en;
    case 2:
        return de;
    default:
        return tr;
    }
}

struct SearchIndexEntry::ItemBody : Body {
    QString id;
    // Null when it is the kind's prefix and the id, as for every entry the index builds.
    QString route;
    LanguageTexts titles;
    LanguageTexts subtitles;
    QString icon;
    QByteArray blob;
    QStringList brandNames;
};

// Holds its own MarketProduct, constructed from the argument, so the references that product()
// hands out live as long as the body.
struct SearchIndexEntry::ProductBody : Body {
    explicit ProductBody(const MarketProduct& p) : product(p) {}
    MarketProduct product;
};

struct SearchIndexEntry::Body::Folded {
    // One flag a slot, so a thread filling the German texts does not hold up one that needs the
    // English ones.
    std::array<std::once_flag, 3> once;
    // A bit a slot, set (after its texts) once they are in: a call that sees it reads them
    // without going through the flag.
    std::atomic<unsigned char> filled{0};
    std::array<QByteArray, 3> titles;
    std::array<QByteArray, 3> subtitles;
};

// Defined here because Folded is an incomplete type in the header. The pointer is null if no
// folded text was ever asked for, and deleting null does nothing.
SearchIndexEntry::Body::~Body() {
    delete folded.load(std::memory_order_acquire);
}

SearchIndexEntry::SearchIndexEntry(QString id, SearchResultType type, QString route,
                                   LanguageTexts titles, LanguageTexts subtitles, QString icon,
                                   quint32 iconColor, QByteArray blob, QStringList brandNames) {
    auto body = std::make_shared<ItemBody>();
    body->type = type;
    body->iconColor = iconColor;
    body->ofProduct = false;
    const QLatin1StringView prefix = routePrefix(type);
    // Tested before the id is moved away below, since the comparison still reads it. For a drug
    // with id "x1", the route "/drugs/x1" (7 + 2 characters) matches and is not stored; a route
    // that differs, even an empty but non-null one, is kept.
    const bool ownRoute =
        route.isNull() || (route.size() == prefix.size() + id.size() && route.startsWith(prefix) &&
                           QStringView(route).sliced(prefix.size()) == id);
    if (!ownRoute) {
        body->route = std::move(route);
    }
    body->id = std::move(id);
    body->titles = std::move(titles);
    body->subtitles = std::move(subtitles);
    body->icon = std::move(icon);
    body->blob = std::move(blob);
    body->brandNames = std::move(brandNames);
    // The pointer becomes a shared_ptr<Body>, yet its control block still destroys an ItemBody, so
    // Body needs no virtual destructor.
    d = std::move(body);
}

SearchIndexEntry::SearchIndexEntry(const MarketProduct& product) {
    auto body = std::make_shared<ProductBody>(product);
    body->type = SearchResultType::marketProduct;
    body->iconColor = 0xFF4527A0;
    body->ofProduct = true;
    d = std::move(body);
}

QLatin1StringView SearchIndexEntry::routePrefix(SearchResultType type) {
    switch (type) {
    case SearchResultType::calculator:
        return QLatin1StringView("/calc/");
    case SearchResultType::drug:
        return QLatin1StringView("/drugs/");
    case SearchResultType::flowchart:
        return QLatin1StringView("/flowcharts/");
    case SearchResultType::checklist:
        return QLatin1StringView("/assistants/checklist/");
    case SearchResultType::wizard:
        return QLatin1StringView("/assistants/wizard/");
    case SearchResultType::marketProduct:
        return QLatin1StringView("/market-products/");
    }
    return QLatin1StringView();
}

// The cast is unchecked: callers test ofProduct first, and the same holds for product().
const SearchIndexEntry::ItemBody& SearchIndexEntry::item() const {
    return static_cast<const ItemBody&>(*d);
}

const MarketProduct& SearchIndexEntry::product() const {
    return static_cast<const ProductBody&>(*d).product;
}

const QString& SearchIndexEntry::id() const {
    return d->ofProduct ? product().id() : item().id;
}

QString SearchIndexEntry::route() const {
    if (!d->ofProduct && !item().route.isNull()) {
        return item().route;
    }
    return routePrefix(d->type) + id();
}

const QString& SearchIndexEntry::icon() const {
    // Static because the function returns a reference, which has to outlive the call.
    static const QString productIcon = QStringLiteral("local_pharmacy_outlined");
    return d->ofProduct ? productIcon : item().icon;
}

const QByteArray& SearchIndexEntry::blob() const {
    return d->ofProduct ? product().searchText() : item().blob;
}

const QStringList& SearchIndexEntry::brandNames() const {
    static const QStringList none;
    return d->ofProduct ? none : item().brandNames;
}

const QString& SearchIndexEntry::title(const QString& lang) const {
    return d->ofProduct ? product().brandName() : item().titles.forLanguage(lang);
}

const QString& SearchIndexEntry::subtitle(const QString& lang) const {
    return d->ofProduct ? product().activeIngredient() : item().subtitles.forLanguage(lang);
}

// The slot must be languageSlot(lang): the texts are read by lang but stored under slot.
const SearchIndexEntry::Body::Folded& SearchIndexEntry::foldedIn(int slot,
                                                                 const QString& lang) const {
    Body::Folded* folded = d->folded.load(std::memory_order_acquire);
    if (!folded) {
        auto made = std::make_unique<Body::Folded>();
        // On failure `folded` is what another thread published meanwhile; ours goes.
        if (d->folded.compare_exchange_strong(folded, made.get(), std::memory_order_acq_rel,
                                              std::memory_order_acquire)) {
            folded = made.release();
        }
    }
    // Every code of a slot has the slot's texts, so whichever call fills it fills it alike.
    const auto bit = static_cast<unsigned char>(1u << slot);
    if ((folded->filled.load(std::memory_order_acquire) & bit) == 0) {
        // Threads that come for the same slot meanwhile wait here until its texts are in. If
        // folding throws, the flag stays unset and a later call tries again.
        std::call_once(folded->once[slot], [&] {
            folded->titles[slot] = drug_search::normalizeDrugSearchTextLatin1(title(lang));
            folded->subtitles[slot] = drug_search::normalizeDrugSearchTextLatin1(subtitle(lang));
            // fetch_or and not a plain store, as another slot may be filled at the same moment and
            // its bit must survive. The release pairs with the acquire load above, so whoever sees
            // the bit also sees both texts.
            folded->filled.fetch_or(bit, std::memory_order_release);
        });
    }
    return *folded;
}

const QByteArray& SearchIndexEntry::normalizedTitle(const QString& lang) const {
    const int slot = languageSlot(lang);
    return foldedIn(slot, lang).titles[slot];
}

const QByteArray& SearchIndexEntry::normalizedSubtitle(const QString& lang) const {
    const int slot = languageSlot(lang);
    return foldedIn(slot, lang).subtitles[slot];
}

const SearchResultGroups& SearchResultGroups::empty() {
    static const SearchResultGroups none;
    return none;
}
