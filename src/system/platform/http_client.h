#pragma once

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QList>
#include <QSslCertificate>
#include <QString>
#include <QUrl>

#include <memory>
#include <optional>
#include <utility>

// One HTTPS request. Only "https" addresses are sent; anything else fails without a request.
struct HttpRequest {
    QUrl url;
    QList<std::pair<QByteArray, QByteArray>> headers; // name, value; sent in this order
    QByteArray body;                                  // sent by post(); ignored by get()
    int deadlineMs = 30000;                           // whole request; <= 0: none
    // The response head (status and headers) must arrive within this many milliseconds of the
    // start, and then the whole body within bodyDeadlineMs of the head; <= 0: no such limit.
    // Either limit ends the request like the whole-request deadline.
    int headDeadlineMs = 0;
    int bodyDeadlineMs = 0;
    qint64 maxBodyBytes = 32 * 1024 * 1024; // the response body may hold this many
    // The request fails once no byte has moved for this many milliseconds (connecting
    // included); <= 0: no such limit. Unset: the client's connectionTimeoutMs.
    std::optional<int> stallMs;
};

// What came back. A request fails as a whole (transportError) when no complete response
// arrived: connection, TLS or protocol faults, a dropped connection, a body over the cap,
// the deadline, a body sent with a content encoding (every request asks for "identity"), or
// any fault reported alongside a 2xx status. HTTP statuses of any kind, redirects included, are
// answers, not failures.
struct HttpResponse {
    bool transportError = false;
    QString errorText;                   // why it failed; empty when it did not
    bool deadlineExpired = false;        // the request's deadline ended it
    bool bodyTooLarge = false;           // the body (or its declared length) exceeded the cap
    int status = 0;                      // HTTP status; 0 when none arrived
    std::optional<qint64> contentLength; // the Content-Length header, when sent
    QByteArray body;                     // the whole body; empty when the request failed

    // An answer with a 2xx status.
    bool succeeded() const { return !transportError && status >= 200 && status < 300; }
};

// An HTTP client. Redirects are never followed; TLS is always verified. The operations never
// throw: every fault comes back as a response with transportError set.
class HttpClient {
public:
    virtual ~HttpClient() = default;

    virtual QCoro::Task<HttpResponse> get(HttpRequest request) = 0;
    virtual QCoro::Task<HttpResponse> post(HttpRequest request) = 0;
};

using HttpClientPtr = std::shared_ptr<HttpClient>;

struct HttpClientOptions {
    // A request fails when no byte moves for this long (connecting included); <= 0: none.
    int connectionTimeoutMs = 15000;
    // Certificate authorities trusted in addition to the system's, for every request of the
    // client (tests trust their local server's authority this way).
    QList<QSslCertificate> extraCaCertificates;
};

// The client backed by one QNetworkAccessManager that lives as long as the client. Requests
// still running when the client goes away end with transportError.
HttpClientPtr makeHttpClient(HttpClientOptions options = {});
