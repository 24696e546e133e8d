/*
 * Fetches images over https, decodes PNG, JPEG and WebP, and keeps the results in a cache weighed
 * in KiB. A load looks in the cache, then checks the address, sends the request, decodes the body
 * and stores the image under the address string it was given. A refused address, a failed request
 * or an undecodable body gives an empty optional and is not cached, so a later call tries again.
 * The crop calculation stands apart and needs no loader state.
 */
#include "system/services/header_image_loader.h"

#include <QBuffer>
#include <QImageReader>

#include <algorithm>
#include <utility>

namespace {

// The file's format by its signature: "png", "jpeg", "webp", or empty for anything else.
QByteArray sniffFormat(const QByteArray& bytes) {
    static const QByteArray png("\x89PNG\r\n\x1a\n", 8);
    if (bytes.startsWith(png)) {
        return QByteArrayLiteral("png");
    }
    if (bytes.size() >= 3 && static_cast<unsigned char>(bytes[0]) == 0xFF &&
        static_cast<unsigned char>(bytes[1]) == 0xD8 &&
        static_cast<unsigned char>(bytes[2]) == 0xFF) {
        return QByteArrayLiteral("jpeg");
    }
    // Bytes 4 to 7 hold the RIFF length, which varies, so the check jumps from the first tag to
    // the one at byte 8.
    if (bytes.size() >= 12 && bytes.startsWith("RIFF") && bytes.mid(8, 4) == "WEBP") {
        return QByteArrayLiteral("webp");
    }
    return {};
}

// Cost in KiB, the unit the cache limit is also set in. A 400-byte image would come to 0 and is
// raised to 1, so small images still count towards the limit.
qint64 costOf(const QImage& image) {
    return std::max<qint64>(1, image.sizeInBytes() / 1024);
}

} // namespace

HeaderImageLoader::HeaderImageLoader(HttpClientPtr client, Limits limits)
    : m_client(std::move(client)), m_limits(limits) {
    m_cache.setMaxCost(std::max<qint64>(1, m_limits.cacheBytes / 1024));
}

std::shared_ptr<HeaderImageLoader> HeaderImageLoader::create(HttpClientPtr client, Limits limits) {
    // load() calls shared_from_this(), which needs the loader to be owned by a shared_ptr, as it
    // is from here on.
    return std::shared_ptr<HeaderImageLoader>(new HeaderImageLoader(std::move(client), limits));
}

std::optional<QUrl> HeaderImageLoader::acceptedUrl(const QString& address) {
    const QUrl url(address, QUrl::StrictMode);
    if (!url.isValid() || url.scheme() != QLatin1String("https") || url.host().isEmpty()) {
        return std::nullopt;
    }
    return url;
}

std::optional<QImage> HeaderImageLoader::decode(const QByteArray& bytes, int allocationLimitMb) {
    const QByteArray format = sniffFormat(bytes);
    if (format.isEmpty()) {
        return std::nullopt;
    }
    QBuffer buffer;
    buffer.setData(bytes);
    if (!buffer.open(QIODevice::ReadOnly)) {
        return std::nullopt;
    }
    // The format is fixed from the signature, so no other decoder ever sees the bytes.
    QImageReader reader(&buffer, format);
    reader.setDecideFormatFromContent(false);
    // This setting is static in QImageReader, so it holds for the whole process and not just this
    // reader.
    reader.setAllocationLimit(allocationLimitMb);
    QImage image;
    if (!reader.read(&image) || image.isNull()) {
        return std::nullopt;
    }
    return image;
}

QRect HeaderImageLoader::coverSourceRect(QSize imageSize, QSize panelSize) {
    if (imageSize.isEmpty() || panelSize.isEmpty()) {
        return {};
    }
    // Compare the aspect ratios without rounding: image wider than the panel when
    // iw / ih > pw / ph.
    const qint64 iw = imageSize.width();
    const qint64 ih = imageSize.height();
    const qint64 pw = panelSize.width();
    const qint64 ph = panelSize.height();
    // The 64-bit products cannot overflow for int sizes. Image 400x100 in a 100x100 panel: 40000 >
    // 10000, so the width is (10000 + 50) / 100 = 100 and x is 150.
    if (iw * ph > pw * ih) {
        // Keep the full height; the width that has the panel's shape.
        const int width = static_cast<int>(std::max<qint64>(1, (ih * pw + ph / 2) / ph));
        return QRect(static_cast<int>((iw - width) / 2), 0, width, static_cast<int>(ih));
    }
    // Equal ratios also end up here and keep the whole image. Image 100x300 in a 200x100 panel:
    // the height is (10000 + 100) / 200 = 50 and y is 125.
    const int height = static_cast<int>(std::max<qint64>(1, (iw * ph + pw / 2) / pw));
    return QRect(0, static_cast<int>((ih - height) / 2), static_cast<int>(iw), height);
}

std::optional<QImage> HeaderImageLoader::cached(const QString& address) const {
    if (const QImage* image = m_cache.object(address)) {
        // Returned by value, so the caller's image outlives a later eviction from the cache.
        return *image;
    }
    return std::nullopt;
}

QCoro::Task<std::optional<QImage>> HeaderImageLoader::load(QString address) {
    // The loader stays alive while its request runs.
    const std::shared_ptr<HeaderImageLoader> self = shared_from_this();
    try {
        if (std::optional<QImage> image = cached(address)) {
            co_return image;
        }
        const std::optional<QUrl> url = acceptedUrl(address);
        if (!url || !m_client) {
            co_return std::nullopt;
        }
        HttpRequest request;
        request.url = *url;
        request.headers = {{"accept", "image/png, image/jpeg, image/webp"}};
        request.deadlineMs = m_limits.deadlineMs;
        request.maxBodyBytes = m_limits.maxBodyBytes;
        ++m_requestCount;
        const HttpResponse response = co_await m_client->get(std::move(request));
        if (response.transportError || response.status != 200) {
            co_return std::nullopt;
        }
        std::optional<QImage> image = decode(response.body, m_limits.allocationLimitMb);
        if (!image) {
            co_return std::nullopt;
        }
        // The cache owns the new QImage and deletes it at once if its cost exceeds the limit, so
        // the local `image` is returned instead of the cached one.
        m_cache.insert(address, new QImage(*image), costOf(*image));
        co_return image;
    } catch (...) {
        co_return std::nullopt;
    }
}
