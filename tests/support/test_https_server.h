#pragma once

#include "system/platform/http_client.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSslCertificate>
#include <QSslServer>
#include <QString>
#include <QUrl>

#include <functional>
#include <optional>
#include <utility>

using HttpHeaderList = QList<std::pair<QByteArray, QByteArray>>;

// One request as the test server received it.
struct TestHttpRequest {
    QByteArray method;
    QString path;        // the request target before "?", as sent (percent-encoded)
    QByteArray rawQuery; // after "?", as sent
    HttpHeaderList headers;
    QByteArray body;

    // The first header of that name (names compare without case); empty when absent.
    QByteArray header(const QByteArray& name) const;
    bool hasHeader(const QByteArray& name) const;
    // The query decoded as a form: "+" is a blank, %XX a UTF-8 byte.
    QList<std::pair<QString, QString>> queryItems() const;
    // The first value under that query key, or no value.
    std::optional<QString> queryValue(const QString& key) const;
};

// How the test server answers one request.
struct TestHttpResponse {
    int status = 200;
    HttpHeaderList headers; // Content-Length and Connection are added as needed
    QByteArray body;

    int delayMs = 0;                     // wait this long before answering
    bool dropConnection = false;         // close the connection without answering
    std::optional<qint64> truncateAfter; // send the full Content-Length, then only this
                                         // many body bytes, and close
    qint64 generatedBodyBytes = 0;       // > 0: stream a body of this many bytes: `body`
                                         // first, then `generatedFill` up to the length
    char generatedFill = 'x';
    bool declareLength = true;        // false: no Content-Length; the end of the body
                                      // is the close of the connection
    bool closeConnection = false;     // close after answering
    bool holdWithoutAnswer = false;   // keep the connection open and never answer: the
                                      // head never comes
    std::optional<qint64> stallAfter; // send the head (with the full Content-Length) and
                                      // this many body bytes, then nothing more while the
                                      // connection stays open: the body stalls
    int resumeAfterMs = 0;            // > 0 with stallAfter: after this long the rest of
                                      // the body follows (a slow body that still ends)
    int trickleIntervalMs = 0;        // > 0: the head at once (with the full Content-Length),
                                      // then the body one byte every this many milliseconds
    qint64 bytesPerSecond = 0;        // > 0: the head at once (with the full Content-Length),
                                      // then the body at this rate, as over a slow link

    static TestHttpResponse json(QByteArray body, int status = 200);
    static TestHttpResponse text(QByteArray body, int status = 200);
    static TestHttpResponse redirect(int status, const QString& location);
    static TestHttpResponse dropped();
};

// A real HTTPS server on 127.0.0.1 (a free port) for tests, speaking enough HTTP/1.1 for
// QNetworkAccessManager: Content-Length bodies, keep-alive and "Connection: close". Its
// certificate is signed by the test certificate authority; clients from makeTestHttpClient
// trust it, other clients refuse it. It runs on the test's event loop.
class TestHttpsServer : public QObject {
public:
    using Handler = std::function<TestHttpResponse(const TestHttpRequest&)>;

    TestHttpsServer(); // fails the running test when it cannot listen
    ~TestHttpsServer() override;

    quint16 port() const;
    // "https://127.0.0.1:<port>"
    QUrl baseUrl() const;
    // The base address followed by `pathAndQuery` ("/api/x?a=1"), taken as already encoded.
    QUrl url(const QString& pathAndQuery) const;

    // Answers requests of that method to that exact path (without the query); a later route
    // for the same method and path replaces the earlier one. Anything else gets 404.
    void route(const QByteArray& method, const QString& path, Handler handler);
    void route(const QByteArray& method, const QString& path, TestHttpResponse response);

    // Stops listening and drops the connections still open, as a server that goes offline:
    // later connections are refused, and a client that kept one open finds it closed.
    void close();

    // The requests received so far, in order.
    const QList<TestHttpRequest>& requests() const { return m_requests; }
    void clearRequests() { m_requests.clear(); }
    // The connections accepted so far (a client that keeps its connections open between
    // requests makes one).
    int connectionsAccepted() const { return m_connectionsAccepted; }

private:
    struct Connection;
    void accept(QSslSocket* socket);
    void process(const std::shared_ptr<Connection>& connection);
    void respond(const std::shared_ptr<Connection>& connection, TestHttpResponse response,
                 bool clientCloses);
    // Sends `body` a part at every tick of `tickMs`: up to what `allowed` gives for the time
    // since the start and the bytes sent so far; then closes or ends the response.
    void sendPaced(const std::shared_ptr<Connection>& connection, QByteArray body, bool close,
                   int tickMs, std::function<qint64(qint64 elapsedMs, qint64 sent)> allowed);
    void pump(const std::shared_ptr<Connection>& connection);
    void finishResponse(const std::shared_ptr<Connection>& connection);

    QHash<QByteArray, Handler> m_routes; // method + " " + path
    QList<TestHttpRequest> m_requests;
    int m_connectionsAccepted = 0;
    QList<QPointer<QSslSocket>> m_open;
    QSslServer m_server; // last: its sockets go before the state they use
};

// The test certificate authority that signs the test server's certificate.
QSslCertificate testCaCertificate();

// An HTTP client that trusts the test certificate authority.
HttpClientPtr makeTestHttpClient(int connectionTimeoutMs = 15000);
