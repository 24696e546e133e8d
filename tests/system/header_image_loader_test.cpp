/*
 * Checks how a header picture is accepted, fetched, decoded and fitted to its panel. The decoding,
 * cover and address tests call static functions with tables of cases and need no server. The
 * loading tests script a route on an HTTPS test server first, then load through a loader with a
 * chosen deadline, and judge both the returned image and the request log the server kept. That log
 * grows with each request, so a test that counts per case clears it in between. The pictures are
 * built in memory by the helpers, so no image files are needed.
 */
#include "system/services/header_image_loader.h"

#include "support/test_https_server.h"
#include "support/wait.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QImageWriter>

#include <gtest/gtest.h>

namespace system_header_image_loader_test {

namespace {

// A small striped picture in one of the formats, as a server would send it.
QByteArray encoded(const char* format, QSize size = QSize(48, 24)) {
    QImage image(size, QImage::Format_RGB32);
    // A QImage created from a size holds uninitialised pixels, so the fill must come before the
    // stripes, which cover only every fourth row.
    image.fill(Qt::white);
    for (int y = 0; y < size.height(); y += 4) {
        for (int x = 0; x < size.width(); ++x) {
            image.setPixel(x, y, qRgb(0, 137, 123));
        }
    }
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    // The writer fails when Qt has no plugin for the format. Reporting its error here tells a
    // missing plugin apart from a decoder that refuses the picture.
    EXPECT_TRUE(writer.write(image)) << format << ": " << writer.errorString().toStdString();
    return buffer.data();
}

// A 1 x 1 GIF (Qt decodes GIF but cannot write it).
const QByteArray gif("GIF89a\x01\x00\x01\x00\x80\x00\x00\xFF\xFF\xFF\x00\x00\x00!\xF9\x04"
                     "\x01\x00\x00\x00\x00,\x00\x00\x00\x00\x01\x00\x01\x00\x00\x02\x02"
                     "D\x01\x00;",
                     43);

// The CRC-32 that PNG chunks carry, computed bit by bit: it starts with all bits set and is
// inverted at the end.
quint32 crc32(const QByteArray& bytes) {
    quint32 crc = 0xFFFFFFFFu;
    for (const char c : bytes) {
        crc ^= static_cast<unsigned char>(c);
        for (int k = 0; k < 8; ++k) {
            // The subtraction gives a mask of all ones when the lowest bit is set and zero
            // otherwise, so the polynomial is applied only for a set bit, without a branch.
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
        }
    }
    return ~crc;
}

void putBigEndian(QByteArray& bytes, qsizetype at, quint32 value) {
    for (int i = 0; i < 4; ++i) {
        // The highest byte goes first, as PNG stores its numbers: 30000 is 0x7530 and becomes 00
        // 00 75 30.
        bytes[at + i] = static_cast<char>((value >> (24 - 8 * i)) & 0xFF);
    }
}

// A valid small PNG whose header claims width × height pixels: a few bytes that would make a
// decoder allocate a huge image.
QByteArray pngClaiming(quint32 width, quint32 height) {
    QByteArray png = encoded("png", QSize(1, 1));
    // Signature (8), IHDR length (4), "IHDR" (4), then width and height; CRC after 13 bytes.
    putBigEndian(png, 16, width);
    putBigEndian(png, 20, height);
    // The checksum covers the chunk type and its data, 4 + 13 = 17 bytes from offset 12, and sits
    // right behind them at 29. It must be computed after both sizes are written; with a stale one
    // the picture could be refused for its checksum and not for its size.
    putBigEndian(png, 29, crc32(png.mid(12, 17)));
    return png;
}

TestHttpResponse imageResponse(QByteArray body, const char* type) {
    TestHttpResponse response;
    response.headers = {{"Content-Type", type}};
    response.body = std::move(body);
    return response;
}

class HeaderImageLoading : public ::testing::Test {
protected:
    // Only the deadline varies between tests; the other limits keep their defaults.
    std::shared_ptr<HeaderImageLoader> loader(int deadlineMs = 15000) {
        HeaderImageLoader::Limits limits;
        limits.deadlineMs = deadlineMs;
        return HeaderImageLoader::create(makeTestHttpClient(), limits);
    }

    // GoogleTest builds a new fixture for each test, so routes and the request log never carry
    // over from one test to another.
    TestHttpsServer server;
};

} // namespace

TEST(HeaderImageDecoding, PngJpegAndWebpOnly) {
    struct Case {
        const char* name;
        QByteArray bytes;
        bool decodes;
    };
    // The refused rows are of three sorts: real pictures in formats that aren't offered, bytes
    // that are no picture at all, and PNG or JPEG data that is cut short or claims a huge size. A
    // correct signature alone must not be enough.
    const QList<Case> cases{
        {"png", encoded("png"), true},
        {"jpeg", encoded("jpeg"), true},
        {"webp", encoded("webp"), true},
        {"gif is not offered", gif, false},
        {"bmp is not offered", encoded("bmp"), false},
        {"html", QByteArrayLiteral("<!doctype html><title>Not found</title>"), false},
        {"empty", QByteArray(), false},
        {"a png cut short", encoded("png").left(40), false},
        {"a jpeg signature and nothing else", QByteArray("\xFF\xD8\xFF\xE0", 4), false},
        {"a png claiming 30000 x 30000 pixels", pngClaiming(30000, 30000), false},
    };
    for (const Case& c : cases) {
        const std::optional<QImage> image = HeaderImageLoader::decode(c.bytes, 64);
        EXPECT_EQ(image.has_value(), c.decodes) << c.name;
        // The size is compared only where an image was expected; an unexpected one has already
        // failed the check above.
        if (image && c.decodes) {
            EXPECT_EQ(image->size(), QSize(48, 24)) << c.name;
        }
    }
    // The refused formats are real pictures that Qt itself would read.
    EXPECT_FALSE(QImage::fromData(gif).isNull());
    EXPECT_FALSE(QImage::fromData(encoded("bmp")).isNull());
}

TEST(HeaderImageCover, FillsThePanelAndCutsEvenly) {
    struct Case {
        QSize image;
        QSize panel;
        QRect source;
    };
    // The source is the largest centred part of the image with the panel's shape. For 1600 x 900
    // on 800 x 180 the full width is kept, the height is 1600 * 180 / 800 = 360, and the top is
    // (900 - 360) / 2 = 270. For 300 x 600 the height of 67.5 rounds to 68, which puts the top at
    // 266. An image or panel with a zero side gives an empty rectangle.
    const QList<Case> cases{
        {{1600, 900}, {800, 180}, {0, 270, 1600, 360}}, // wide photo: rows cut top and bottom
        {{400, 400}, {800, 180}, {0, 155, 400, 90}},
        {{300, 600}, {800, 180}, {0, 266, 300, 68}},   // portrait: a thin band of the middle
        {{2000, 100}, {800, 180}, {778, 0, 444, 100}}, // wider than the panel: sides cut
        {{800, 180}, {800, 180}, {0, 0, 800, 180}},    // same shape: all of it
        {{0, 100}, {800, 180}, {}},
        {{100, 100}, {0, 180}, {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(HeaderImageLoader::coverSourceRect(c.image, c.panel), c.source)
            << c.image.width() << "x" << c.image.height();
    }
}

TEST(HeaderImageAddress, OnlyHttpsWithAHost) {
    struct Case {
        const char* address;
        bool accepted;
    };
    // The right scheme isn't enough: two of the refused addresses are https but name no host, and
    // another has a space in its host. An IP address, a port and a query are all accepted.
    const QList<Case> cases{
        {"https://img.example.org/exam.png", true},
        {"https://127.0.0.1:8443/a.webp?v=2", true},
        {"http://img.example.org/exam.png", false},
        {"HTTPS://img.example.org/exam.png", true}, // schemes are case-insensitive
        {"https:///exam.png", false},
        {"https:exam.png", false},
        {"file:///etc/passwd", false},
        {"ftp://img.example.org/a.png", false},
        {"data:image/png;base64,iVBORw0KGgo=", false},
        {"/relative/path.png", false},
        {"", false},
        {"https://exa mple.org/a.png", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(HeaderImageLoader::acceptedUrl(QString::fromUtf8(c.address)).has_value(),
                  c.accepted)
            << c.address;
    }
}

TEST_F(HeaderImageLoading, LoadsEachFormatOnceAndKeepsItForTheSession) {
    const std::shared_ptr<HeaderImageLoader> images = loader();
    server.route("GET", QStringLiteral("/a.png"), imageResponse(encoded("png"), "image/png"));
    server.route("GET", QStringLiteral("/b.jpg"), imageResponse(encoded("jpeg"), "image/jpeg"));
    server.route("GET", QStringLiteral("/c.webp"), imageResponse(encoded("webp"), "image/webp"));
    for (const char* path : {"/a.png", "/b.jpg", "/c.webp"}) {
        const QString address = server.url(QString::fromLatin1(path)).toString();
        // The cache must be empty before the load, or the check after it wouldn't show that the
        // load filled it.
        EXPECT_FALSE(images->cached(address).has_value());
        const std::optional<QImage> image = waitFor(images->load(address));
        ASSERT_TRUE(image.has_value()) << path;
        EXPECT_EQ(image->size(), QSize(48, 24));
        EXPECT_TRUE(images->cached(address).has_value());
    }
    // This has to stop the test on failure, since the next lines index into the log.
    ASSERT_EQ(server.requests().size(), 3);
    EXPECT_TRUE(server.requests()[0].header("accept").contains("image/png"));
    EXPECT_FALSE(server.requests()[0].hasHeader("cookie"));

    // The second opening of the screen reads the session cache.
    EXPECT_TRUE(waitFor(images->load(server.url(QStringLiteral("/a.png")).toString())));
    EXPECT_EQ(server.requests().size(), 3);
    // Both sides are counted: the server saw no fourth request, and the loader didn't count one
    // either.
    EXPECT_EQ(images->requestCount(), 3);
}

TEST_F(HeaderImageLoading, EveryFaultGivesNoImageAndIsNotCached) {
    const QByteArray png = encoded("png");
    const auto oversize = [&](bool declared) {
        TestHttpResponse r = imageResponse(png, "image/png");
        // One byte more than 5 MiB, the smallest body that breaks the limit.
        r.generatedBodyBytes = 5 * 1024 * 1024 + 1;
        // With a declared length the excess can be known from the header; without one it shows
        // only while the bytes are counted, so both ways need a row.
        r.declareLength = declared;
        return r;
    };
    const auto slowBody = [&] {
        TestHttpResponse r = imageResponse(png, "image/png");
        r.stallAfter = 20;
        // The rest of the body comes after 1500 ms, well past the 600 ms deadline of the loader
        // used below.
        r.resumeAfterMs = 1500;
        return r;
    };
    const auto withCookie = [&] {
        TestHttpResponse r = TestHttpResponse::redirect(302, QStringLiteral("/good.png"));
        // The rows after this one go to the same server through the same loader, so a cookie that
        // was kept would show up in their requests.
        r.headers.append(std::pair<QByteArray, QByteArray>("Set-Cookie", "session=abc; Path=/"));
        return r;
    };
    struct Row {
        const char* what;
        TestHttpResponse response;
        bool resent = false; // the network layer retries a connection closed before any answer
    };
    const Row rows[] = {
        {"a redirect to a good image",
         TestHttpResponse::redirect(301, QStringLiteral("/good.png"))},
        {"a redirect that sets a cookie", withCookie()},
        {"a body over 5 MiB, declared", oversize(true)},
        {"a body over 5 MiB, undeclared", oversize(false)},
        {"a body slower than the deadline", slowBody()},
        {"a page instead of an image", TestHttpResponse::text("<html>Not here</html>")},
        {"a gif", imageResponse(gif, "image/gif")},
        {"an image with a server error",
         [&] {
             TestHttpResponse r = imageResponse(png, "image/png");
             // The body is a good picture, so the status alone must cause the refusal.
             r.status = 500;
             return r;
         }()},
        {"not found", TestHttpResponse::text("missing", 404)},
        {"a truncated body",
         [&] {
             TestHttpResponse r = imageResponse(png, "image/png");
             r.truncateAfter = 30;
             return r;
         }()},
        {"a dropped connection", TestHttpResponse::dropped(), true},
    };
    // Followed, a redirect would find a good image.
    server.route("GET", QStringLiteral("/good.png"), imageResponse(png, "image/png"));
    // All rows share one loader and one address. If a fault were cached as an image, the next row
    // would be answered without a request and fail the check of the log.
    const std::shared_ptr<HeaderImageLoader> images = loader(600);
    const QString address = server.url(QStringLiteral("/header.png")).toString();
    for (const Row& row : rows) {
        server.route("GET", QStringLiteral("/header.png"), row.response);
        server.clearRequests();
        QElapsedTimer clock;
        clock.start();
        EXPECT_FALSE(waitFor(images->load(address), 10000).has_value()) << row.what;
        // The load has to end by itself. The limit is half of the time the wait allows, so a load
        // that merely hangs can't pass.
        EXPECT_LT(clock.elapsed(), 5000) << row.what;
        EXPECT_FALSE(images->cached(address).has_value()) << row.what;
        // A load refused before it reached the server would also give no image and prove nothing
        // about the scripted fault.
        ASSERT_FALSE(server.requests().isEmpty()) << row.what;
        if (!row.resent) {
            EXPECT_EQ(server.requests().size(), 1) << row.what;
        }
        for (const TestHttpRequest& request : server.requests()) {
            // A redirect that was followed would appear here as a request for the good picture.
            EXPECT_EQ(request.path, QStringLiteral("/header.png")) << row.what;
            EXPECT_FALSE(request.hasHeader("cookie")) << row.what;
        }
    }
}

TEST_F(HeaderImageLoading, RefusedAddressesSendNothing) {
    server.route("GET", QStringLiteral("/a.png"), imageResponse(encoded("png"), "image/png"));
    const std::shared_ptr<HeaderImageLoader> images = loader();
    // The address is that of a working route with only the scheme changed, so nothing but the
    // scheme can be the reason for the refusal.
    QUrl plain = server.url(QStringLiteral("/a.png"));
    plain.setScheme(QStringLiteral("http"));
    for (const QString& address :
         {plain.toString(), QStringLiteral("https:///a.png"), QStringLiteral("a.png")}) {
        EXPECT_FALSE(waitFor(images->load(address)).has_value()) << address.toStdString();
    }
    EXPECT_TRUE(server.requests().isEmpty());
    // A refused address must not even be counted as a request, which shows that it is turned down
    // before one is made.
    EXPECT_EQ(images->requestCount(), 0);
}

TEST_F(HeaderImageLoading, ASlowBodyWithinTheDeadlineStillArrives) {
    TestHttpResponse slow = imageResponse(encoded("png"), "image/png");
    // The counterpart of the slow row above: the body pauses after 20 bytes for 200 ms, far less
    // than the 3000 ms deadline, so a pause by itself must not end the load.
    slow.stallAfter = 20;
    slow.resumeAfterMs = 200;
    server.route("GET", QStringLiteral("/slow.png"), slow);
    const std::shared_ptr<HeaderImageLoader> images = loader(3000);
    EXPECT_TRUE(waitFor(images->load(server.url(QStringLiteral("/slow.png")).toString())));
}

} // namespace system_header_image_loader_test
