/*
 * Serves HTTPS on the loopback address from the test's own event loop, so that a test can script
 * answers that come late, slowly, cut off or not at all. Arriving bytes gather in a per-connection
 * buffer; process cuts complete requests out of it, logs them, looks up the route and passes its
 * answer to respond, which writes the head and picks one way to send the body. The busy flag set
 * by respond and cleared by finishResponse keeps the answers on a connection in the order of its
 * requests. The event loop has to run while a client waits, and a route must be registered before
 * the request that needs it arrives.
 */
#include "support/test_https_server.h"

#include <QElapsedTimer>
#include <QFile>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslSocket>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace {

// The most that may pile up without the blank line that ends a head; process aborts a connection
// that goes beyond it.
constexpr qsizetype maxHeadBytes = 64 * 1024;
// Also the size of the filler that pump writes from, so one write may not take more than this.
constexpr qint64 streamChunk = 64 * 1024;
// Checked before each write, so the waiting bytes can pass it by about one chunk: at 500 KiB
// another 64 KiB still goes out.
constexpr qint64 streamBacklog = 512 * 1024;

// A failed read marks the test as failed but does not stop it; the callers then get an empty
// array, which loads as no certificate or a null key.
QByteArray readWholeFile(const char* path) {
    QFile file(QString::fromUtf8(path));
    if (!file.open(QIODevice::ReadOnly)) {
        ADD_FAILURE() << "Cannot read " << path;
        return {};
    }
    return file.readAll();
}

// Clients go by the number, so a status that is not listed can do with a placeholder word.
QByteArray reasonPhrase(int status) {
    switch (status) {
    case 200:
        return "OK";
    case 201:
        return "Created";
    case 204:
        return "No Content";
    case 301:
        return "Moved Permanently";
    case 302:
        return "Found";
    case 400:
        return "Bad Request";
    case 401:
        return "Unauthorized";
    case 403:
        return "Forbidden";
    case 404:
        return "Not Found";
    case 500:
        return "Internal Server Error";
    case 503:
        return "Service Unavailable";
    default:
        return "Status";
    }
}

bool hasHeaderIn(const HttpHeaderList& headers, const QByteArray& name) {
    return std::any_of(headers.cbegin(), headers.cend(), [&](const auto& header) {
        return header.first.compare(name, Qt::CaseInsensitive) == 0;
    });
}

// The plus signs must go first: "a%2Bb+c" becomes "a%2Bb c" and then "a+b c". Decoding first would
// turn the encoded plus into a blank as well.
QString formDecode(QByteArray part) {
    part.replace('+', ' ');
    return QString::fromUtf8(QByteArray::fromPercentEncoding(part));
}

} // namespace

// An absent header and one sent with an empty value look the same here; hasHeader tells them
// apart.
QByteArray TestHttpRequest::header(const QByteArray& name) const {
    for (const auto& [key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0) {
            return value;
        }
    }
    return {};
}

bool TestHttpRequest::hasHeader(const QByteArray& name) const {
    return hasHeaderIn(headers, name);
}

QList<std::pair<QString, QString>> TestHttpRequest::queryItems() const {
    QList<std::pair<QString, QString>> items;
    if (rawQuery.isEmpty()) {
        return items;
    }
    // The split comes before the decoding, so an encoded "&" or "=" stays part of its value:
    // "a=1%262&b" gives a with "1&2", and b with a null string.
    for (const QByteArray& part : rawQuery.split('&')) {
        const qsizetype eq = part.indexOf('=');
        if (eq < 0) {
            items.append({formDecode(part), QString()});
        } else {
            // Only the first "=" separates, so "filter=key=x" gives the value "key=x".
            items.append({formDecode(part.left(eq)), formDecode(part.mid(eq + 1))});
        }
    }
    return items;
}

// A key sent without "=" gives an empty string, not an absent value. The query is decoded anew at
// each call.
std::optional<QString> TestHttpRequest::queryValue(const QString& key) const {
    for (const auto& [name, value] : queryItems()) {
        if (name == key) {
            return value;
        }
    }
    return std::nullopt;
}

TestHttpResponse TestHttpResponse::json(QByteArray body, int status) {
    TestHttpResponse response;
    response.status = status;
    response.headers = {{"Content-Type", "application/json"}};
    response.body = std::move(body);
    return response;
}

TestHttpResponse TestHttpResponse::text(QByteArray body, int status) {
    TestHttpResponse response;
    response.status = status;
    response.headers = {{"Content-Type", "text/plain; charset=utf-8"}};
    response.body = std::move(body);
    return response;
}

// No body is set, so respond declares a length of 0 and the connection can be reused.
TestHttpResponse TestHttpResponse::redirect(int status, const QString& location) {
    TestHttpResponse response;
    response.status = status;
    response.headers = {{"Location", location.toUtf8()}};
    return response;
}

TestHttpResponse TestHttpResponse::dropped() {
    TestHttpResponse response;
    response.dropConnection = true;
    return response;
}

// What one socket needs between signals. The slots and timers that use it share its ownership, and
// each has the socket as its context object, so none of them runs with the plain pointer after the
// socket is deleted.
struct TestHttpsServer::Connection {
    QSslSocket* socket = nullptr;
    QByteArray buffer;
    bool busy = false;          // a response is on its way; later requests wait
    qint64 streamRemaining = 0; // bytes of a generated body still to send
    QByteArray fill;            // one chunk of the generated body's filler
    bool closeAfterStream = false;
};

TestHttpsServer::TestHttpsServer() {
    QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
    const QList<QSslCertificate> certificates =
        QSslCertificate::fromData(readWholeFile(CORVELL_TEST_SERVER_CERT), QSsl::Pem);
    const QSslKey key(readWholeFile(CORVELL_TEST_SERVER_KEY), QSsl::Rsa, QSsl::Pem);
    if (certificates.isEmpty() || key.isNull()) {
        ADD_FAILURE() << "The test server certificate or key does not load";
    } else {
        ssl.setLocalCertificate(certificates.first());
    }
    ssl.setPrivateKey(key);
    // On the server side this means that clients are not asked for a certificate of their own.
    ssl.setPeerVerifyMode(QSslSocket::VerifyNone);
    m_server.setSslConfiguration(ssl);

    // QSslServer queues a socket after its handshake, and this signal follows the queueing;
    // newConnection would come too early to find an encrypted socket. One signal may stand for
    // several sockets, hence the loop.
    connect(&m_server, &QTcpServer::pendingConnectionAvailable, this, [this] {
        while (m_server.hasPendingConnections()) {
            if (auto* socket = qobject_cast<QSslSocket*>(m_server.nextPendingConnection())) {
                accept(socket);
            }
        }
    });
    // Port 0 lets the system choose a free port, so test programs running side by side do not
    // collide.
    if (!m_server.listen(QHostAddress::LocalHost, 0)) {
        ADD_FAILURE() << "The test server cannot listen: " << m_server.errorString().toStdString();
    }
}

TestHttpsServer::~TestHttpsServer() {
    m_server.close();
}

// Reads 0 once the server no longer listens, so a test that wants the address of a closed server
// has to take it before close.
quint16 TestHttpsServer::port() const {
    return m_server.serverPort();
}

QUrl TestHttpsServer::baseUrl() const {
    return QUrl(QStringLiteral("https://127.0.0.1:%1").arg(port()));
}

QUrl TestHttpsServer::url(const QString& pathAndQuery) const {
    // Strict parsing gives an invalid URL for a malformed path instead of quietly repairing it, so
    // a test sends what it wrote.
    return QUrl(baseUrl().toString() + pathAndQuery, QUrl::StrictMode);
}

// The key is compared with the path as it came over the wire, so a path with special characters
// has to be registered percent-encoded. The method is matched with case.
void TestHttpsServer::route(const QByteArray& method, const QString& path, Handler handler) {
    m_routes.insert(method + ' ' + path.toUtf8(), std::move(handler));
}

void TestHttpsServer::route(const QByteArray& method, const QString& path,
                            TestHttpResponse response) {
    // Each request gets its own copy, because respond changes and moves from the response it is
    // given.
    route(method, path, [response](const TestHttpRequest&) { return response; });
}

// The list may hold sockets that are long gone; their QPointer is null by then and is skipped.
void TestHttpsServer::close() {
    m_server.close();
    for (const QPointer<QSslSocket>& socket : std::as_const(m_open)) {
        if (socket) {
            socket->abort();
        }
    }
    m_open.clear();
}

// Sets up one connection. Entries in the open list are not taken out when a client leaves, they
// only turn null, and the count of accepted connections never goes down.
void TestHttpsServer::accept(QSslSocket* socket) {
    ++m_connectionsAccepted;
    m_open.append(QPointer<QSslSocket>(socket));
    auto connection = std::make_shared<Connection>();
    connection->socket = socket;
    connect(socket, &QIODevice::readyRead, socket, [this, connection] {
        connection->buffer += connection->socket->readAll();
        process(connection);
    });
    // pump limits the plain and the encrypted bytes still waiting, so a drop in either can make
    // room for the next chunk.
    connect(socket, &QIODevice::bytesWritten, socket, [this, connection] { pump(connection); });
    connect(socket, &QSslSocket::encryptedBytesWritten, socket,
            [this, connection] { pump(connection); });
    connect(socket, &QAbstractSocket::disconnected, socket, &QObject::deleteLater);
    // Bytes that were decrypted before readyRead was connected raise no further signal; without
    // this a request that came along with the handshake could wait forever.
    if (socket->bytesAvailable() > 0) {
        connection->buffer += socket->readAll();
        process(connection);
    }
}

// Takes as many complete requests from the buffer as it can. An incomplete one is left there
// untouched and parsed again from its start when more bytes arrive.
void TestHttpsServer::process(const std::shared_ptr<Connection>& connection) {
    while (!connection->busy && connection->socket->state() == QAbstractSocket::ConnectedState) {
        QByteArray& buffer = connection->buffer;
        const qsizetype headEnd = buffer.indexOf("\r\n\r\n");
        if (headEnd < 0) {
            if (buffer.size() > maxHeadBytes) {
                connection->socket->abort();
            }
            return;
        }
        // Splitting at the line feed leaves a carriage return at the end of each line, which the
        // trimming below removes.
        const QList<QByteArray> lines = buffer.left(headEnd).split('\n');
        const QList<QByteArray> requestLine = lines.first().trimmed().split(' ');
        // Method, target and version; with anything else the place where the next request begins
        // can't be relied on, so the connection ends.
        if (requestLine.size() != 3) {
            connection->socket->abort();
            return;
        }
        TestHttpRequest request;
        request.method = requestLine[0];
        const QByteArray target = requestLine[1];
        const qsizetype question = target.indexOf('?');
        request.path = QString::fromUtf8(question < 0 ? target : target.left(question));
        request.rawQuery = question < 0 ? QByteArray() : target.mid(question + 1);
        // Stays 0 without a Content-Length header, and toLongLong also gives 0 for text that is no
        // number; the request then has no body.
        qint64 contentLength = 0;
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const QByteArray line = lines[i].trimmed();
            const qsizetype colon = line.indexOf(':');
            if (colon <= 0) {
                continue;
            }
            const QByteArray name = line.left(colon).trimmed();
            const QByteArray value = line.mid(colon + 1).trimmed();
            if (name.compare("content-length", Qt::CaseInsensitive) == 0) {
                contentLength = value.toLongLong();
            }
            request.headers.append({name, value});
        }
        const qsizetype bodyStart = headEnd + 4;
        // With the blank line at 80 the body starts at 84; a length of 10 then needs 94 bytes. At
        // 90 it waits, at 100 it takes the request and leaves 6 bytes of the next one.
        if (buffer.size() - bodyStart < contentLength) {
            return; // the body is still on its way
        }
        request.body = buffer.mid(bodyStart, contentLength);
        buffer.remove(0, bodyStart + contentLength);

        const bool clientCloses =
            request.header("connection").compare("close", Qt::CaseInsensitive) == 0;
        // Logged before the handler runs, so a handler finds its own request in the list, and
        // requests without a route are recorded too.
        m_requests.append(request);
        const auto handler = m_routes.constFind(request.method + ' ' + request.path.toUtf8());
        TestHttpResponse response = handler == m_routes.cend()
                                        ? TestHttpResponse::text("no such route", 404)
                                        : (*handler)(request);
        // If the whole answer was written at once, busy is false again and the loop goes on with
        // the next request. Otherwise it ends here, and finishResponse starts it again.
        respond(connection, std::move(response), clientCloses);
    }
}

// The first setting that applies wins, in the order of the checks: delay, drop, hold, generated
// body, trickle, rate, stall, truncation. Only the delay combines with each of the others, since
// the response comes back here after the pause.
void TestHttpsServer::respond(const std::shared_ptr<Connection>& connection,
                              TestHttpResponse response, bool clientCloses) {
    connection->busy = true;
    if (response.delayMs > 0) {
        const int delay = response.delayMs;
        // Cleared because the same response comes through here again after the pause and would
        // otherwise wait once more, without end.
        response.delayMs = 0;
        // Precise: a coarse timer of two seconds or more may fire up to 5 % early, and tests
        // measure the product's limits against these pauses.
        QTimer::singleShot(delay, Qt::PreciseTimer, connection->socket,
                           [this, connection, response = std::move(response), clientCloses] {
                               respond(connection, response, clientCloses);
                           });
        return;
    }
    QSslSocket* socket = connection->socket;
    // abort discards what is unsent, so the client sees the connection end without a status line.
    if (response.dropConnection) {
        socket->abort();
        return;
    }
    if (response.holdWithoutAnswer) {
        return; // busy for good: later requests on this connection wait as well
    }
    const bool generated = response.generatedBodyBytes > 0;
    const qint64 fullLength = generated ? response.generatedBodyBytes : response.body.size();
    // Without a length only the close marks the end of the body, and after a truncated body the
    // client would take the next answer for the missing rest.
    const bool close = clientCloses || response.closeConnection || !response.declareLength ||
                       response.truncateAfter.has_value();

    QByteArray head = "HTTP/1.1 " + QByteArray::number(response.status) + ' ' +
                      reasonPhrase(response.status) + "\r\n";
    for (const auto& [name, value] : response.headers) {
        head += name + ": " + value + "\r\n";
    }
    // A length set by the route itself is kept, so a test can declare one that does not match the
    // body.
    if (response.declareLength && !hasHeaderIn(response.headers, "content-length")) {
        head += "Content-Length: " + QByteArray::number(fullLength) + "\r\n";
    }
    if (close) {
        head += "Connection: close\r\n";
    }
    head += "\r\n";
    socket->write(head);

    if (generated) {
        // The given body counts towards the length: 30 bytes of a total of 100 leave 70 of filler,
        // and a body longer than the total is cut.
        const QByteArray prefix = response.body.left(fullLength);
        socket->write(prefix);
        connection->streamRemaining = fullLength - prefix.size();
        connection->fill = QByteArray(streamChunk, response.generatedFill);
        connection->closeAfterStream = close;
        pump(connection);
        return;
    }
    if (response.trickleIntervalMs > 0) {
        sendPaced(connection, response.body, close, response.trickleIntervalMs,
                  [](qint64, qint64 sent) { return sent + 1; });
        return; // busy until the last byte has gone
    }
    if (response.bytesPerSecond > 0) {
        // What the rate allows by now goes out at every tick, so the pace holds however late
        // the ticks come.
        sendPaced(connection, response.body, close, 20,
                  [rate = response.bytesPerSecond](qint64 elapsedMs, qint64) {
                      // Whole bytes only: at 30 bytes per second, 20 ms give 600 / 1000 = 0 and 40
                      // ms give 1.
                      return elapsedMs * rate / 1000;
                  });
        return; // busy until the last byte has gone
    }
    // A negative count sends no body bytes. With 4 of 10 bytes, the other 6 follow after the pause
    // if one is set.
    if (response.stallAfter) {
        const qint64 sent = std::max<qint64>(*response.stallAfter, 0);
        socket->write(response.body.left(sent));
        if (response.resumeAfterMs > 0) {
            QTimer::singleShot(response.resumeAfterMs, Qt::PreciseTimer, socket,
                               [this, connection, rest = response.body.mid(sent), close] {
                                   connection->socket->write(rest);
                                   if (close) {
                                       connection->socket->disconnectFromHost();
                                   } else {
                                       finishResponse(connection);
                                   }
                               });
        }
        return; // busy until then (for good without a resume), the connection left open
    }
    if (response.truncateAfter) {
        socket->write(response.body.left(std::max<qint64>(*response.truncateAfter, 0)));
    } else {
        socket->write(response.body);
    }
    // disconnectFromHost sends what is still waiting before it closes, unlike abort. busy stays
    // set, so no further request is answered on the closing connection.
    if (close) {
        socket->disconnectFromHost();
        return;
    }
    finishResponse(connection);
}

void TestHttpsServer::sendPaced(const std::shared_ptr<Connection>& connection, QByteArray body,
                                bool close, int tickMs,
                                std::function<qint64(qint64 elapsedMs, qint64 sent)> allowed) {
    // A child of the socket, so a client that leaves early ends the sending too.
    auto* timer = new QTimer(connection->socket);
    auto started = std::make_shared<QElapsedTimer>();
    started->start();
    auto sent = std::make_shared<qint64>(0);
    QObject::connect(timer, &QTimer::timeout, connection->socket,
                     [this, connection, timer, started, sent, body = std::move(body), close,
                      allowed = std::move(allowed)] {
                         // `allowed` gives a running total, not a portion, and may go past the end
                         // of the body.
                         const qint64 upTo =
                             std::min<qint64>(body.size(), allowed(started->elapsed(), *sent));
                         if (upTo > *sent) {
                             connection->socket->write(body.constData() + *sent, upTo - *sent);
                             *sent = upTo;
                         }
                         if (*sent < body.size()) {
                             return;
                         }
                         // An empty body also gets here, at the first tick, so its response ends
                         // one tick after the head.
                         timer->stop();
                         timer->deleteLater();
                         if (close) {
                             connection->socket->disconnectFromHost();
                         } else {
                             finishResponse(connection);
                         }
                     });
    timer->setTimerType(Qt::PreciseTimer);
    timer->start(tickMs);
}

// Feeds a generated body to the socket in portions, called once by respond and then whenever bytes
// have left.
void TestHttpsServer::pump(const std::shared_ptr<Connection>& connection) {
    // The write signals come for ordinary responses as well. Without this check they would count
    // as the end of a stream and clear busy while an answer is still delayed or paced.
    if (connection->streamRemaining <= 0) {
        return;
    }
    QSslSocket* socket = connection->socket;
    const QByteArray& chunk = connection->fill;
    // Stopping at the backlog keeps memory small however long the body is. With 150 KiB left and
    // room enough, the writes are 64, 64 and 22 KiB.
    while (connection->streamRemaining > 0 &&
           socket->bytesToWrite() + socket->encryptedBytesToWrite() < streamBacklog) {
        const qint64 n = std::min(connection->streamRemaining, streamChunk);
        socket->write(chunk.constData(), n);
        connection->streamRemaining -= n;
    }
    if (connection->streamRemaining == 0) {
        if (connection->closeAfterStream) {
            socket->disconnectFromHost();
        } else {
            finishResponse(connection);
        }
    }
}

void TestHttpsServer::finishResponse(const std::shared_ptr<Connection>& connection) {
    // Cleared at once rather than in the timer, so that a process loop further up the call stack
    // can go on by itself.
    connection->busy = false;
    // Requests that arrived meanwhile are answered from the event loop, not from inside the
    // write that ended this response.
    QTimer::singleShot(0, connection->socket, [this, connection] { process(connection); });
}

QSslCertificate testCaCertificate() {
    const QList<QSslCertificate> certificates =
        QSslCertificate::fromData(readWholeFile(CORVELL_TEST_CA_CERT), QSsl::Pem);
    if (certificates.isEmpty()) {
        ADD_FAILURE() << "The test certificate authority does not load";
        // A null certificate lets the caller go on; the test is already marked as failed.
        return QSslCertificate();
    }
    return certificates.first();
}

HttpClientPtr makeTestHttpClient(int connectionTimeoutMs) {
    HttpClientOptions options;
    options.connectionTimeoutMs = connectionTimeoutMs;
    // Added to the client's options, so certificate checks stay on and a test connection goes
    // through them.
    options.extraCaCertificates.append(testCaCertificate());
    return makeHttpClient(std::move(options));
}
