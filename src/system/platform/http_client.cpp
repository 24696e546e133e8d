#include "system/platform/http_client.h"

#include "system/platform/background_work.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QSslConfiguration>
#include <QTimer>

#include <algorithm>
#include <coroutine>

namespace {

// How much QNetworkAccessManager may hold unread for one reply; the rest waits in the socket.
constexpr qint64 replyReadBuffer = 4 * 1024 * 1024;

// The state of one transfer that the reply's signal handlers and the awaiting coroutine share.
struct Transfer {
    qint64 maxBodyBytes = 0;
    QByteArray body;
    bool deadlineExpired = false;
    bool bodyTooLarge = false;
};

// Takes what the reply holds into the body, or aborts the reply when that would pass the cap;
// nothing beyond the cap is ever read.
void takeAvailable(QNetworkReply* reply, Transfer& transfer) {
    if (transfer.bodyTooLarge || transfer.deadlineExpired) {
        return;
    }
    const qint64 available = reply->bytesAvailable();
    if (available <= 0) {
        return;
    }
    if (transfer.body.size() + available > transfer.maxBodyBytes) {
        transfer.bodyTooLarge = true;
        reply->abort();
        return;
    }
    // Read straight into the body: no copy of what arrived, and a body announced by its
    // length was given its room at once (reserveBody), so no growing copies it again.
    const qsizetype start = transfer.body.size();
    transfer.body.resize(start + available);
    const qint64 read = reply->read(transfer.body.data() + start, available);
    transfer.body.resize(start + std::max<qint64>(read, 0));
}

// Room for the whole announced body, when it lies within the cap, so that it grows in place.
void reserveBody(qint64 announced, Transfer& transfer) {
    if (announced > 0 && announced <= transfer.maxBodyBytes && transfer.body.isEmpty()) {
        transfer.body.reserve(qsizetype(announced));
    }
}

// Awaits the end of a reply: its finished() signal, or its destruction when the client goes
// away first. The coroutine resumes from the event loop, never inside the reply's own signal
// emission or destructor.
class ReplyEnded {
public:
    // Copied at most before it suspends; the connections belong to the copy that waits.
    explicit ReplyEnded(QNetworkReply* reply) : m_reply(reply) {}

    bool await_ready() const noexcept { return !m_reply || m_reply->isFinished(); }

    void await_suspend(std::coroutine_handle<> waiting) {
        m_waiting = waiting;
        m_finished =
            QObject::connect(m_reply, &QNetworkReply::finished, m_reply, [this] { resumeLater(); });
        m_destroyed = QObject::connect(m_reply, &QObject::destroyed, [this] { resumeLater(); });
    }

    void await_resume() const noexcept {}

private:
    void disconnectAll() {
        QObject::disconnect(m_finished);
        QObject::disconnect(m_destroyed);
    }

    void resumeLater() {
        disconnectAll();
        const std::coroutine_handle<> waiting = m_waiting;
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [waiting] { waiting.resume(); }, Qt::QueuedConnection);
    }

    QPointer<QNetworkReply> m_reply;
    std::coroutine_handle<> m_waiting;
    QMetaObject::Connection m_finished;
    QMetaObject::Connection m_destroyed;
};

HttpResponse failure(QString text) {
    HttpResponse response;
    response.transportError = true;
    response.errorText = std::move(text);
    return response;
}

// Errors that mean no usable HTTP answer arrived: connection, TLS, proxy and protocol faults.
// The other codes only restate an HTTP status that did arrive.
bool isTransportFault(QNetworkReply::NetworkError error) {
    return error < QNetworkReply::ContentAccessDenied ||
           error == QNetworkReply::ProtocolUnknownError || error == QNetworkReply::ProtocolFailure;
}

struct StartedRequest {
    QPointer<QNetworkReply> reply;
    std::shared_ptr<Transfer> transfer;
    std::optional<HttpResponse> immediate; // set when no request was sent
};

// Awaits a started request and collects its response. It touches only the reply and the
// transfer state, so the client may be gone by the time it resumes.
QCoro::Task<HttpResponse> collect(StartedRequest started) {
    const background_work::Step step;
    if (started.immediate) {
        co_return std::move(*started.immediate);
    }
    try {
        co_await ReplyEnded(started.reply.data());
        QNetworkReply* reply = started.reply.data();
        if (!reply) {
            co_return failure(QStringLiteral("The request was cancelled."));
        }
        Transfer& transfer = *started.transfer;
        takeAvailable(reply, transfer);

        HttpResponse response;
        const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        if (status.isValid()) {
            response.status = status.toInt();
        }
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        if (length.isValid()) {
            response.contentLength = length.toLongLong();
        }
        const QNetworkReply::NetworkError error = reply->error();
        const QByteArray encoding = reply->rawHeader("Content-Encoding").trimmed().toLower();
        const bool answered = status.isValid();
        const bool success = answered && response.status >= 200 && response.status < 300;
        if (transfer.deadlineExpired) {
            response.transportError = true;
            response.deadlineExpired = true;
            response.errorText = QStringLiteral("The request did not complete in time.");
        } else if (transfer.bodyTooLarge) {
            response.transportError = true;
            response.bodyTooLarge = true;
            response.errorText =
                QStringLiteral("The response is larger than %1 bytes.").arg(transfer.maxBodyBytes);
        } else if ((error != QNetworkReply::NoError && (isTransportFault(error) || success)) ||
                   !answered) {
            // A 2xx answer whose body did not arrive whole (a broken or oversized encoding, a cut
            // transfer) is no answer at all.
            response.transportError = true;
            response.errorText = reply->errorString();
        } else if (!encoding.isEmpty() && encoding != "identity") {
            // Only unencoded bodies are asked for; an encoded one is never passed on as if it
            // were the content.
            response.transportError = true;
            response.errorText =
                QStringLiteral("The response body is encoded (%1), which was not asked for.")
                    .arg(QString::fromLatin1(encoding));
        } else {
            response.body = std::move(transfer.body);
        }
        reply->deleteLater();
        co_return response;
    } catch (const std::exception& e) {
        if (started.reply) {
            started.reply->abort();
            started.reply->deleteLater();
        }
        co_return failure(QString::fromUtf8(e.what()));
    }
}

// A stopped one-shot timer, owned by the reply, that ends the reply as expired when it fires.
QTimer* makeDeadline(QNetworkReply* reply, const std::shared_ptr<Transfer>& transfer) {
    auto* deadline = new QTimer(reply);
    deadline->setSingleShot(true);
    QObject::connect(deadline, &QTimer::timeout, reply, [reply, transfer] {
        if (!reply->isFinished()) {
            transfer->deadlineExpired = true;
            reply->abort();
        }
    });
    return deadline;
}

class QtHttpClient final : public HttpClient {
public:
    explicit QtHttpClient(HttpClientOptions options)
        : m_connectionTimeoutMs(options.connectionTimeoutMs),
          m_ssl(QSslConfiguration::defaultConfiguration()) {
        m_manager.setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
        m_ssl.setPeerVerifyMode(QSslSocket::VerifyPeer);
        if (!options.extraCaCertificates.isEmpty()) {
            m_ssl.addCaCertificates(options.extraCaCertificates);
        }
    }

    QCoro::Task<HttpResponse> get(HttpRequest request) override {
        return collect(start(QByteArrayLiteral("GET"), std::move(request)));
    }

    QCoro::Task<HttpResponse> post(HttpRequest request) override {
        return collect(start(QByteArrayLiteral("POST"), std::move(request)));
    }

private:
    StartedRequest start(const QByteArray& method, HttpRequest request) {
        StartedRequest started;
        const QUrl& url = request.url;
        if (!url.isValid() || url.scheme() != QLatin1String("https") || url.host().isEmpty()) {
            started.immediate =
                failure(QStringLiteral("Not an https address: %1").arg(url.toDisplayString()));
            return started;
        }

        QNetworkRequest networkRequest(url);
        networkRequest.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                                    QNetworkRequest::ManualRedirectPolicy);
        networkRequest.setAttribute(QNetworkRequest::CookieLoadControlAttribute,
                                    QNetworkRequest::Manual);
        networkRequest.setAttribute(QNetworkRequest::CookieSaveControlAttribute,
                                    QNetworkRequest::Manual);
        // The manager reuses open connections whatever a later request asks, so every request
        // carries the same TLS settings.
        networkRequest.setSslConfiguration(m_ssl);
        if (const int stallMs = request.stallMs.value_or(m_connectionTimeoutMs); stallMs > 0) {
            networkRequest.setTransferTimeout(stallMs);
        }
        for (const auto& [name, value] : request.headers) {
            networkRequest.setRawHeader(name, value);
        }
        // Bodies arrive as sent: no decompression, so no truncated or corrupt stream can pass as
        // a shorter body and no small answer can expand without bound.
        networkRequest.setRawHeader("Accept-Encoding", "identity");

        QNetworkReply* reply = method == "POST" ? m_manager.post(networkRequest, request.body)
                                                : m_manager.get(networkRequest);
        reply->setReadBufferSize(replyReadBuffer);

        auto transfer = std::make_shared<Transfer>();
        transfer->maxBodyBytes = std::max<qint64>(request.maxBodyBytes, 0);

        // The head limit runs from the start; once the head is in, the body limit takes over.
        QTimer* headDeadline = request.headDeadlineMs > 0 ? makeDeadline(reply, transfer) : nullptr;
        QTimer* bodyDeadline = request.bodyDeadlineMs > 0 ? makeDeadline(reply, transfer) : nullptr;
        if (headDeadline) {
            headDeadline->start(request.headDeadlineMs);
        }
        const int bodyDeadlineMs = request.bodyDeadlineMs;
        QObject::connect(reply, &QNetworkReply::metaDataChanged, reply,
                         [reply, transfer, headDeadline, bodyDeadline, bodyDeadlineMs] {
                             if (headDeadline) {
                                 headDeadline->stop();
                             }
                             if (bodyDeadline && !bodyDeadline->isActive()) {
                                 bodyDeadline->start(bodyDeadlineMs);
                             }
                             const QVariant length =
                                 reply->header(QNetworkRequest::ContentLengthHeader);
                             if (length.isValid() && length.toLongLong() > transfer->maxBodyBytes &&
                                 !transfer->bodyTooLarge) {
                                 transfer->bodyTooLarge = true;
                                 reply->abort();
                             } else if (length.isValid()) {
                                 reserveBody(length.toLongLong(), *transfer);
                             }
                         });
        QObject::connect(reply, &QIODevice::readyRead, reply,
                         [reply, transfer] { takeAvailable(reply, *transfer); });
        if (request.deadlineMs > 0) {
            makeDeadline(reply, transfer)->start(request.deadlineMs);
        }

        started.reply = reply;
        started.transfer = std::move(transfer);
        return started;
    }

    int m_connectionTimeoutMs;
    QSslConfiguration m_ssl;
    QNetworkAccessManager m_manager;
};

} // namespace

HttpClientPtr makeHttpClient(HttpClientOptions options) {
    return std::make_shared<QtHttpClient>(std::move(options));
}
