/*
 * Runs the HTTP client against a real HTTPS server on this machine and checks what it reports for
 * good answers, redirects, late or broken ones, oversized bodies and encoded bodies. Each test
 * first sets a route on the fixture's server, then sends a request through the fixture's client
 * and waits for the response. The checks look at both ends: the response the client gives, and the
 * list of requests the server saw. Failures arrive as fields of the response, so the tests read
 * transportError and its companions instead of catching exceptions.
 */
#include "system/platform/http_client.h"

#include "support/test_https_server.h"
#include "support/wait.h"

#include <QElapsedTimer>

#include <gtest/gtest.h>

namespace system_platform_http_client_test {

namespace {

// Bit-by-bit CRC-32 in the reflected form that gzip uses, with the register inverted before and
// after. Empty input gives 0, and the nine bytes "123456789" give 0xCBF43926.
quint32 crc32(const QByteArray& data) {
    quint32 crc = 0xFFFFFFFFu;
    for (const char byte : data) {
        // The cast to an unsigned byte matters where char is signed: 0xff would otherwise widen to
        // 0xffffffff and disturb the upper 24 bits.
        crc ^= static_cast<quint8>(byte);
        for (int k = 0; k < 8; ++k) {
            // 0u minus the low bit is a mask of all ones or all zeros, so the polynomial is mixed
            // in just when the bit shifted out was 1.
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
        }
    }
    return ~crc;
}

// Writes the lowest byte first on any machine, as the gzip trailer requires: 0x12345678 becomes 78
// 56 34 12.
void appendLittleEndian(QByteArray& out, quint32 value) {
    for (int k = 0; k < 4; ++k) {
        out.append(static_cast<char>((value >> (8 * k)) & 0xFFu));
    }
}

// A gzip member holding `data`: qCompress's zlib stream without its length prefix, zlib header
// and Adler-32 trailer, framed by the gzip header and the CRC-32 and length trailer.
QByteArray gzip(const QByteArray& data) {
    const QByteArray zlib = qCompress(data, 9);
    // The length is given because the header holds zero bytes, at the first of which a plain C
    // string would end.
    QByteArray out("\x1f\x8b\x08\x00\x00\x00\x00\x00\x02\xff", 10);
    // Skips 6 bytes in front (4 of length, 2 of zlib header) and 4 behind (Adler-32). A 50-byte
    // result of qCompress thus leaves 40 bytes of raw deflate data.
    out += zlib.mid(4 + 2, zlib.size() - 4 - 2 - 4);
    appendLittleEndian(out, crc32(data));
    appendLittleEndian(out, static_cast<quint32>(data.size()));
    return out;
}

// GoogleTest builds a new fixture for every test, so routes, seen requests and the client never
// carry over from one test to the next.
class PlatformHttpClient : public ::testing::Test {
protected:
    HttpRequest request(const QString& pathAndQuery) const {
        HttpRequest r;
        r.url = server.url(pathAndQuery);
        // Shorter than the 20 s that get() waits, so a stuck request ends through its own deadline
        // and the test still receives a response to look at.
        r.deadlineMs = 10000;
        return r;
    }

    HttpResponse get(const HttpRequest& r) { return waitFor(client->get(r), 20000); }

    TestHttpsServer server;
    HttpClientPtr client = makeTestHttpClient();
};

} // namespace

TEST_F(PlatformHttpClient, GetSendsHeadersAndGivesStatusLengthAndBody) {
    struct Row {
        int status;
        QByteArray body;
    };
    const Row rows[] = {
        {200, R"({"items":[{"key":"medical_content_manifest"}]})"},
        {404, R"({"code":404,"message":"Not found."})"},
        {500, "server fault"},
        {204, ""},
    };
    for (const Row& row : rows) {
        const QString path = QStringLiteral("/status/%1").arg(row.status);
        server.route("GET", path, TestHttpResponse::json(row.body, row.status));
        // The filter is percent-encoded by hand, with "+" for blanks. The server must read it back
        // as key="a" && x, which shows that the client does not encode it a second time or alter
        // it.
        HttpRequest r = request(path + QStringLiteral("?perPage=2&filter=key%3D%22a%22+%26%26+x"));
        // The names are sent in one letter case and looked up in another below, as header names do
        // not depend on case.
        r.headers = {{"accept", "application/json"}, {"X-Client-Id", "client-1"}};
        const HttpResponse response = get(r);
        EXPECT_FALSE(response.transportError) << row.status << response.errorText.toStdString();
        EXPECT_EQ(response.status, row.status);
        EXPECT_EQ(response.body, row.body);
        // The length is expected even for the empty 204 body, where it is 0 and not an absent
        // value.
        EXPECT_EQ(response.contentLength, std::optional<qint64>(row.body.size()));
        // Integer division leaves the class of the status: 204 / 100 is 2, 404 / 100 is 4. An
        // error status is a completed exchange, so it fails succeeded() without being a transport
        // error.
        EXPECT_EQ(response.succeeded(), row.status / 100 == 2);
    }
    // One request per row; a retry after the 500 would raise the count.
    ASSERT_EQ(server.requests().size(), 4);
    const TestHttpRequest& seen = server.requests().first();
    EXPECT_EQ(seen.method, "GET");
    EXPECT_EQ(seen.path, QStringLiteral("/status/200"));
    EXPECT_EQ(seen.header("Accept"), "application/json");
    EXPECT_EQ(seen.header("x-client-id"), "client-1");
    EXPECT_EQ(seen.queryValue(QStringLiteral("filter")), QStringLiteral("key=\"a\" && x"));
    EXPECT_EQ(seen.queryValue(QStringLiteral("perPage")), QStringLiteral("2"));
    EXPECT_FALSE(seen.hasHeader("Cookie"));
}

TEST_F(PlatformHttpClient, PostSendsTheBody) {
    // The handler wraps the received body in its answer, so the bytes are checked twice: as the
    // server recorded them and as they came back.
    server.route("POST", QStringLiteral("/api/ai/route"), [](const TestHttpRequest& r) {
        return TestHttpResponse::json("{\"echo\":" + r.body + "}", 201);
    });
    HttpRequest r = request(QStringLiteral("/api/ai/route"));
    r.headers = {{"Content-Type", "application/json"}, {"X-Client-Secret", "s3cret"}};
    // Letters outside ASCII make the byte count larger than the character count, so a length taken
    // from the text would cut the body short.
    r.body = QStringLiteral(R"({"question":"göğüs ağrısı","candidates":["heart"]})").toUtf8();
    const HttpResponse response = waitFor(client->post(r), 20000);
    ASSERT_FALSE(response.transportError) << response.errorText.toStdString();
    EXPECT_EQ(response.status, 201);
    EXPECT_EQ(response.body, "{\"echo\":" + r.body + "}");
    ASSERT_EQ(server.requests().size(), 1);
    EXPECT_EQ(server.requests()[0].method, "POST");
    EXPECT_EQ(server.requests()[0].body, r.body);
    EXPECT_EQ(server.requests()[0].header("x-client-secret"), "s3cret");
}

TEST_F(PlatformHttpClient, RedirectsAreReportedNotFollowed) {
    server.route("GET", QStringLiteral("/target"), TestHttpResponse::json("{}"));
    for (const int status : {301, 302}) {
        // Cleared for each status, so that the count of 1 below belongs to this round alone. A
        // followed redirect would add a request for /target and make it 2.
        server.clearRequests();
        server.route("GET", QStringLiteral("/moved"),
                     TestHttpResponse::redirect(status, server.url("/target").toString()));
        const HttpResponse response = get(request(QStringLiteral("/moved")));
        EXPECT_FALSE(response.transportError) << response.errorText.toStdString();
        EXPECT_EQ(response.status, status);
        EXPECT_FALSE(response.succeeded());
        ASSERT_EQ(server.requests().size(), 1);
        EXPECT_EQ(server.requests()[0].path, QStringLiteral("/moved"));
    }
}

TEST_F(PlatformHttpClient, DeadlinesEndSlowRequests) {
    TestHttpResponse slow = TestHttpResponse::json("{}");
    // Far beyond the 300 ms limits used below. The bound of 6000 ms then separates a request that
    // was ended from one that waited for the answer.
    slow.delayMs = 8000;
    server.route("GET", QStringLiteral("/slow"), slow);

    // The whole-request deadline.
    HttpRequest r = request(QStringLiteral("/slow"));
    r.deadlineMs = 300;
    QElapsedTimer clock;
    clock.start();
    HttpResponse response = get(r);
    EXPECT_LT(clock.elapsed(), 6000);
    EXPECT_TRUE(response.transportError);
    EXPECT_TRUE(response.deadlineExpired);
    EXPECT_TRUE(response.body.isEmpty());

    // The connection deadline: nothing moves for longer than the client allows.
    const HttpClientPtr impatient = makeTestHttpClient(300);
    clock.restart();
    // This request keeps the fixture's 10 s deadline, so only the client's own limit of 300 ms can
    // end it this early.
    response = waitFor(impatient->get(request(QStringLiteral("/slow"))), 20000);
    EXPECT_LT(clock.elapsed(), 6000);
    EXPECT_TRUE(response.transportError);
    // deadlineExpired speaks only of the request's own deadline; a quiet connection is a transport
    // error without it.
    EXPECT_FALSE(response.deadlineExpired);
}

TEST_F(PlatformHttpClient, HeadAndBodyDeadlinesAreSeparate) {
    const QByteArray body = "{\"matches\":[]}";
    struct Row {
        const char* what;
        int limitMs;       // for the head, and then for the body
        int delayMs;       // before the head
        int resumeAfterMs; // between the first body bytes and the rest; -1: never
        bool expired;
    };
    // Each part in time by 2.5 s, far more than a request takes on a loaded machine; the limit
    // ends a late part long before it would come.
    const Row rows[] = {
        {"head late", 2000, 8000, 0, true},
        {"body late", 2000, 0, -1, true},
        {"each in time, the whole beyond either limit", 6000, 3500, 3500, false},
    };
    for (const Row& row : rows) {
        TestHttpResponse response = TestHttpResponse::json(body);
        response.delayMs = row.delayMs;
        // A stall is set up for the second and third rows only. The -1 of "body late" becomes 0
        // here, which for the server means that the rest never comes, while a row value of 0 means
        // no stall at all.
        if (row.resumeAfterMs != 0) {
            response.stallAfter = 4;
            response.resumeAfterMs = std::max(row.resumeAfterMs, 0);
        }
        server.route("POST", QStringLiteral("/phased"), response);
        HttpRequest r = request(QStringLiteral("/phased"));
        // With the whole-request deadline at 0 only the two separate limits should act. The third
        // row needs this: 3500 + 3500 ms is 7 s, over either 6 s limit, yet it must succeed.
        r.deadlineMs = 0;
        r.headDeadlineMs = row.limitMs;
        r.bodyDeadlineMs = row.limitMs;
        const HttpResponse answer = waitFor(client->post(r), 20000);
        EXPECT_EQ(answer.transportError, row.expired) << row.what;
        EXPECT_EQ(answer.deadlineExpired, row.expired) << row.what;
        if (!row.expired) {
            EXPECT_EQ(answer.body, body) << row.what;
        }
    }
}

// The cap is inclusive: 1000 bytes pass a cap of 1000 and 1001 do not. Without a declared length
// the client can learn the size only by counting what arrives, so both ways are tried.
TEST_F(PlatformHttpClient, BodiesOverTheCapAreRefused) {
    struct Row {
        const char* name;
        qint64 bodyBytes;
        bool declareLength;
        qint64 cap;
        bool accepted;
    };
    const Row rows[] = {
        {"exactly the cap", 1000, true, 1000, true},
        {"one byte over, declared", 1001, true, 1000, false},
        {"one byte over, undeclared", 1001, false, 1000, false},
        {"exactly the cap, undeclared", 1000, false, 1000, true},
        {"huge, declared", 64LL * 1024 * 1024, true, 32LL * 1024 * 1024, false},
        {"huge, undeclared", 256LL * 1024 * 1024, false, 1024 * 1024, false},
    };
    for (const Row& row : rows) {
        TestHttpResponse big;
        big.generatedBodyBytes = row.bodyBytes;
        big.declareLength = row.declareLength;
        server.route("GET", QStringLiteral("/big"), big);
        HttpRequest r = request(QStringLiteral("/big"));
        r.maxBodyBytes = row.cap;
        QElapsedTimer clock;
        clock.start();
        const HttpResponse response = get(r);
        EXPECT_EQ(!response.transportError, row.accepted)
            << row.name << ": " << response.errorText.toStdString();
        EXPECT_EQ(response.bodyTooLarge, !row.accepted) << row.name;
        // A refused body is given as empty, not as the part that had arrived before the cap was
        // passed.
        EXPECT_EQ(response.body.size(), row.accepted ? row.bodyBytes : 0) << row.name;
        // Refusing does not wait for the rest of the body.
        EXPECT_LT(clock.elapsed(), 8000) << row.name;
    }
}

TEST_F(PlatformHttpClient, BrokenConnectionsAreErrors) {
    TestHttpResponse truncated = TestHttpResponse::json(QByteArray(5000, 'a'));
    // The connection ends after 1200 of 5000 bytes. Those bytes must not reach the caller, who
    // could take them for a complete body.
    truncated.truncateAfter = 1200;
    server.route("GET", QStringLiteral("/truncated"), truncated);
    server.route("GET", QStringLiteral("/dropped"), TestHttpResponse::dropped());
    server.route("GET", QStringLiteral("/fine"), TestHttpResponse::json("{\"ok\":true}"));

    for (const char* path : {"/dropped", "/truncated"}) {
        const HttpResponse response = get(request(QString::fromLatin1(path)));
        EXPECT_TRUE(response.transportError) << path;
        EXPECT_FALSE(response.succeeded()) << path;
        EXPECT_FALSE(response.errorText.isEmpty()) << path;
        EXPECT_TRUE(response.body.isEmpty()) << path;
    }
    // Nothing listens on a closed port.
    TestHttpsServer gone;
    HttpRequest refused;
    // The address is taken while the server still listens, as it needs the port; closing comes
    // after that.
    refused.url = gone.url(QStringLiteral("/x"));
    gone.close();
    EXPECT_TRUE(get(refused).transportError);

    // The client still works afterwards.
    const HttpResponse fine = get(request(QStringLiteral("/fine")));
    EXPECT_TRUE(fine.succeeded()) << fine.errorText.toStdString();
}

TEST_F(PlatformHttpClient, OnlyVerifiedHttpsIsSpoken) {
    server.route("GET", QStringLiteral("/fine"), TestHttpResponse::json("{}"));

    // A client that does not trust the test authority refuses the server.
    const HttpClientPtr untrusting = makeHttpClient();
    const HttpResponse refused = waitFor(untrusting->get(request(QStringLiteral("/fine"))), 20000);
    EXPECT_TRUE(refused.transportError);
    EXPECT_EQ(refused.status, 0);
    // The handshake fails before any HTTP is sent, so the server has no request to record and the
    // status stays 0.
    EXPECT_TRUE(server.requests().isEmpty());

    // Plain http is never sent.
    HttpRequest plain;
    // Aimed at the port of the HTTPS server, so that something does listen there and the refusal
    // cannot come from a closed port.
    plain.url = QUrl(QStringLiteral("http://127.0.0.1:%1/fine").arg(server.port()));
    EXPECT_TRUE(get(plain).transportError);
    HttpRequest empty;
    EXPECT_TRUE(get(empty).transportError);
    EXPECT_TRUE(server.requests().isEmpty());

    // The counterpart to the refusals: the same route answers the fixture's client, so neither the
    // route nor the server caused them. The count of 1 covers the whole test.
    const HttpResponse trusted = get(request(QStringLiteral("/fine")));
    EXPECT_TRUE(trusted.succeeded()) << trusted.errorText.toStdString();
    EXPECT_EQ(server.requests().size(), 1);
}

TEST_F(PlatformHttpClient, AClientGoneMidRequestEndsItsRequests) {
    TestHttpResponse slow = TestHttpResponse::json("{}");
    slow.delayMs = 3000;
    server.route("GET", QStringLiteral("/slow"), slow);
    QCoro::Task<HttpResponse> pending = client->get(request(QStringLiteral("/slow")));
    // Waits until the server has the request, so that the client is let go in the middle of an
    // exchange and not before it began.
    ASSERT_TRUE(waitUntil([this] { return !server.requests().isEmpty(); }, 10000));
    client.reset();
    const HttpResponse response = waitFor(std::move(pending), 10000);
    // Had the request lived on, the answer after 3 s would have arrived within the 10 s wait and
    // left transportError false.
    EXPECT_TRUE(response.transportError);
}

TEST_F(PlatformHttpClient, EncodedBodiesAreNeverTakenForTheContent) {
    const QByteArray content = R"({"items":[{"key":"medical_content_manifest","payload":"{}"}]})";
    const QByteArray whole = gzip(content);
    QByteArray corrupt = whole;
    // Flips four bits of the middle byte, which lies in the deflate data: the frame around it
    // takes only 10 bytes in front and 8 behind.
    corrupt[corrupt.size() / 2] = static_cast<char>(corrupt[corrupt.size() / 2] ^ 0x55);
    struct Row {
        const char* name;
        QByteArray body;
    };
    // Even the well-formed row must fail, because the client does not decode. Cutting 12 bytes
    // removes the 8-byte trailer and the last 4 bytes of data. The 64 MiB of zeros shrink to
    // roughly a thousandth, so little is sent but much would be unpacked.
    const Row rows[] = {
        {"well-formed gzip", whole},
        {"corrupt gzip", corrupt},
        {"gzip cut short", whole.left(whole.size() - 12)},
        {"decompression bomb", gzip(QByteArray(64 * 1024 * 1024, '\0'))},
    };
    for (const Row& row : rows) {
        TestHttpResponse encoded = TestHttpResponse::json(row.body);
        encoded.headers.append(std::pair<QByteArray, QByteArray>("Content-Encoding", "gzip"));
        server.route("GET", QStringLiteral("/encoded"), encoded);
        const HttpResponse response = get(request(QStringLiteral("/encoded")));
        EXPECT_TRUE(response.transportError) << row.name;
        EXPECT_FALSE(response.succeeded()) << row.name;
        EXPECT_TRUE(response.body.isEmpty()) << row.name;
    }
    ASSERT_FALSE(server.requests().isEmpty());
    for (const TestHttpRequest& seen : server.requests()) {
        // The client asks for unencoded answers by itself; no header was set in the requests
        // above.
        EXPECT_EQ(seen.header("Accept-Encoding"), "identity");
    }
    // "identity" is no encoding at all.
    TestHttpResponse plain = TestHttpResponse::json(content);
    plain.headers.append(std::pair<QByteArray, QByteArray>("Content-Encoding", "identity"));
    server.route("GET", QStringLiteral("/plain"), plain);
    const HttpResponse response = get(request(QStringLiteral("/plain")));
    EXPECT_TRUE(response.succeeded()) << response.errorText.toStdString();
    EXPECT_EQ(response.body, content);
}

} // namespace system_platform_http_client_test
