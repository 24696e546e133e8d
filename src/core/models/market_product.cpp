/*
 * Holds one market product, with its search text prepared at construction, and derives its
 * barcode, slug and web address on request. The constructor folds the searchable fields into one
 * Latin-1 text whose tail can double as the barcode's storage, and barcode() undoes that.
 * sourceUrl() builds on sourceSlug(), isSlug() and sourceSiteBase(), and gives no address when a
 * check fails.
 */
#include "core/models/market_product.h"

#include "core/data/drug_search.h"
#include "core/models/content_json.h"
#include "core/text/code_forms.h"
#include "core/text/text_rules.h"

#include <QRegularExpression>

namespace {
const char* const sourceSiteAddress = "https://ilac-rehberi.corvell.app";
}

MarketProduct::MarketProduct(QString id, QString brandName, QString activeIngredient,
                             QString atcCode, std::optional<QString> barcode,
                             std::optional<QString> linkedDrugId,
                             std::optional<QString> storedSourceSlug) {
    auto body = std::make_shared<Body>();
    body->id = std::move(id);
    body->brandName = std::move(brandName);
    body->activeIngredient = std::move(activeIngredient);
    body->atcCode = std::move(atcCode);
    body->linkedDrugId = std::move(linkedDrugId);
    body->storedSourceSlug = std::move(storedSourceSlug);
    qsizetype sortKeyLength = 0;
    // Reads the texts from the body because the parameters have been moved from. The barcode must
    // stay last, since barcode() may cut it from the end of this text.
    body->searchText = drug_search::normalizeDrugSearchTextsLatin1(
        {body->brandName, body->activeIngredient, body->atcCode,
         barcode ? QStringView(*barcode) : u""},
        &sortKeyLength);
    body->sortKeyLength = qint32(sortKeyLength);
    if (barcode) {
        // A barcode found unchanged at the end is kept only as a length: for one of 13 characters,
        // barcode() returns the last 13. Any other is stored separately.
        if (code_forms::isBarcode(*barcode) && body->searchText.endsWith(barcode->toLatin1())) {
            body->barcodeLength = qint32(barcode->size());
        } else {
            // barcode() takes a null text here to mean no barcode, so a given but null one is
            // stored as empty.
            body->otherBarcode = barcode->isNull() ? QStringLiteral("") : *std::move(barcode);
        }
    }
    d = std::move(body);
}

std::optional<QString> MarketProduct::barcode() const {
    if (d->barcodeLength > 0) {
        return QString::fromLatin1(QByteArrayView(d->searchText).last(qsizetype(d->barcodeLength)));
    }
    if (!d->otherBarcode.isNull()) {
        return d->otherBarcode;
    }
    return std::nullopt;
}

QString MarketProduct::atcGroup() const {
    return d->atcCode.left(1);
}

// A stored slug wins, even an empty one. Otherwise the id is used without its prefix: "mp_abc"
// gives "abc", and "abc" stays "abc".
QString MarketProduct::sourceSlug() const {
    if (d->storedSourceSlug) {
        return *d->storedSourceSlug;
    }
    static const QString prefix = QStringLiteral("mp_");
    return d->id.startsWith(prefix) ? d->id.mid(prefix.size()) : d->id;
}

const QUrl& MarketProduct::sourceSiteBase() {
    static const QUrl base(QString::fromLatin1(sourceSiteAddress), QUrl::StrictMode);
    return base;
}

// The pattern has no "/", ".", "?" or "%", so a slug cannot add a path segment or a query. "a,b-1"
// passes; "a/b" and an empty text do not.
bool MarketProduct::isSlug(const QString& text) {
    static const QRegularExpression pattern =
        text_rules::wholeTextPattern(QStringLiteral("[\\p{L}\\p{N},_-]+"));
    return text_rules::matchesWhole(pattern, text);
}

std::optional<QUrl> MarketProduct::sourceUrl() const {
    const QString slug = sourceSlug();
    if (!isSlug(slug)) {
        return std::nullopt;
    }
    const QUrl& base = sourceSiteBase();
    QString path = base.path(QUrl::FullyEncoded);
    // Dropping a final slash avoids "//v/" when the base has a path ending in one. With no base
    // path, the slug "a,b" gives "/v/a%2Cb/".
    if (path.endsWith(u'/')) {
        path.chop(1);
    }
    // Letters beyond ASCII travel as their UTF-8 bytes, percent-encoded, like "," does.
    path += QStringLiteral("/v/") + QString::fromLatin1(QUrl::toPercentEncoding(slug)) + u'/';
    QUrl url = base;
    // The path is already percent-encoded; StrictMode takes it as such, where DecodedMode would
    // encode each "%" again.
    url.setPath(path, QUrl::StrictMode);
    // Whatever the slug held, the address must still name the site itself, with the slug as
    // the one segment after "/v/".
    if (!url.isValid() || url.scheme() != base.scheme() || url.host() != base.host() ||
        url.port() != base.port() || url.scheme() != QStringLiteral("https") ||
        url.path(QUrl::FullyEncoded) != path) {
        return std::nullopt;
    }
    return url;
}

nlohmann::ordered_json MarketProduct::toJson() const {
    using content_json::text;
    nlohmann::ordered_json json = nlohmann::ordered_json::object();
    json["id"] = text(d->id);
    json["brandName"] = text(d->brandName);
    json["activeIngredient"] = text(d->activeIngredient);
    json["atcCode"] = text(d->atcCode);
    if (const std::optional<QString> code = barcode()) {
        json["barcode"] = text(*code);
    }
    if (d->linkedDrugId) {
        json["linkedDrugId"] = text(*d->linkedDrugId);
    }
    // Only a stored slug is written, not one derived from the id. The search text is left out too,
    // as the constructor computes it afresh.
    if (d->storedSourceSlug) {
        json["sourceSlug"] = text(*d->storedSourceSlug);
    }
    return json;
}
