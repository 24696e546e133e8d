#pragma once

#include "system/platform/http_client.h"

#include <QByteArray>
#include <QCache>
#include <QCoro/QCoroTask>
#include <QImage>
#include <QRect>
#include <QSize>
#include <QString>
#include <QUrl>

#include <memory>
#include <optional>

// The header images of checklists: fetched from their https address, decoded with a bound on
// memory, and kept for the rest of the session. Anything that goes wrong yields no image.
class HeaderImageLoader : public std::enable_shared_from_this<HeaderImageLoader> {
public:
    struct Limits {
        int deadlineMs = 15000;                 // the whole request
        qint64 maxBodyBytes = 5 * 1024 * 1024;  // the downloaded file
        int allocationLimitMb = 64;             // the decoded image
        qint64 cacheBytes = 96LL * 1024 * 1024; // decoded images kept for the session
    };

    // `client` follows no redirect and sends no cookies (the HTTP client of the system layer).
    static std::shared_ptr<HeaderImageLoader> create(HttpClientPtr client, Limits limits);
    static std::shared_ptr<HeaderImageLoader> create(HttpClientPtr client) {
        return create(std::move(client), Limits{});
    }

    // The address as a request target: only "https" with a host; nothing otherwise.
    static std::optional<QUrl> acceptedUrl(const QString& address);

    // A PNG, JPEG or WebP image told by its first bytes, decoded under the allocation limit;
    // nothing for any other format, a damaged file or one too large to decode.
    static std::optional<QImage> decode(const QByteArray& bytes, int allocationLimitMb);

    // The part of an image of `imageSize` that fills a panel of `panelSize` when the image is
    // scaled to cover the panel and centred: the whole width or the whole height, cut evenly on
    // the other side. Empty when either size is empty.
    static QRect coverSourceRect(QSize imageSize, QSize panelSize);

    // The image already loaded in this session from that address.
    std::optional<QImage> cached(const QString& address) const;

    // The image at the address: from the session cache, else one GET (status 200, within the
    // deadline and the size cap). Never throws.
    QCoro::Task<std::optional<QImage>> load(QString address);

    // How many requests were sent (for the tests of the cache).
    int requestCount() const { return m_requestCount; }

private:
    HeaderImageLoader(HttpClientPtr client, Limits limits);

    HttpClientPtr m_client;
    Limits m_limits;
    QCache<QString, QImage> m_cache; // cost: kilobytes
    int m_requestCount = 0;
};

using HeaderImageLoaderPtr = std::shared_ptr<HeaderImageLoader>;
