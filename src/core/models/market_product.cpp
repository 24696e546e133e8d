#include "core/models/market_product.h"

#include "core/models/content_json.h"
#include "core/text/text_rules.h"

#include <QRegularExpression>

namespace {
const char* const sourceSiteAddress = "https://ilac-rehberi.corvell.app";
}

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

const QUrl& MarketProduct::sourceSiteBase() {
    static const QUrl base(QString::fromLatin1(sourceSiteAddress), QUrl::StrictMode);
    return base;
}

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
    if (path.endsWith(u'/')) {
        path.chop(1);
    }
    // Letters beyond ASCII travel as their UTF-8 bytes, percent-encoded, like "," does.
    path += QStringLiteral("/v/") + QString::fromLatin1(QUrl::toPercentEncoding(slug)) + u'/';
    QUrl url = base;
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
