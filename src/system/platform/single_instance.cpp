#include "system/platform/single_instance.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QPointer>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <optional>

namespace {

const QByteArray showRequest = QByteArrayLiteral("show");
const QByteArray shownAnswer = QByteArrayLiteral("shown\n");
// The longest line either side sends ("show", a space and an activation token), with room.
constexpr qint64 maxLine = 512;
constexpr qsizetype maxTokenLength = 400;
// A lock file without a readable holder is what a process killed while writing it leaves;
// the toolkit writes it right after making it, so a few seconds are plenty.
constexpr qint64 unnamedLockStaleMs = 3000;
// How long the holder keeps a connection that sends nothing.
constexpr int idleConnectionMs = 5000;

QString realPath(const QString& folder) {
    const QFileInfo info(folder);
    const QString canonical = info.canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : canonical;
}

// An activation token goes over the socket only in a plain form: printable ASCII without
// spaces, and not too long.
bool plainToken(const QByteArray& token) {
    if (token.isEmpty() || token.size() > maxTokenLength) {
        return false;
    }
    return std::all_of(token.begin(), token.end(), [](char c) { return c > ' ' && c < 127; });
}

QByteArray requestLine(const QString& activationToken) {
    const QByteArray token = activationToken.toLatin1();
    if (activationToken.isEmpty() || QString::fromLatin1(token) != activationToken ||
        !plainToken(token)) {
        return showRequest + '\n';
    }
    return showRequest + ' ' + token + '\n';
}

// The token of a request line ("show" or "show <token>", with its line break); nullopt when
// the line is no request.
std::optional<QString> requestedToken(const QByteArray& line) {
    if (!line.endsWith('\n')) {
        return std::nullopt;
    }
    const QByteArray text = line.chopped(1);
    if (text == showRequest) {
        return QString();
    }
    if (text.startsWith(showRequest + ' ') && plainToken(text.mid(showRequest.size() + 1))) {
        return QString::fromLatin1(text.mid(showRequest.size() + 1));
    }
    return std::nullopt;
}

// Asks the holder listening on `name` to show its window: true once it answered "shown".
// False at once when nothing listens there. A connection that got no answer by the deadline
// is left in `pending`.
bool askToShow(const QString& name, const QByteArray& request, const QDeadlineTimer& deadline,
               bool* connected, std::unique_ptr<QLocalSocket>* pending) {
    auto socket = std::make_unique<QLocalSocket>();
    socket->connectToServer(name);
    *connected =
        socket->waitForConnected(int(std::clamp<qint64>(deadline.remainingTime(), 1, 1000)));
    if (!*connected) {
        return false;
    }
    socket->write(request);
    QByteArray answer;
    while (!deadline.hasExpired() && socket->state() == QLocalSocket::ConnectedState) {
        if (socket->bytesToWrite() > 0) {
            socket->waitForBytesWritten(int(std::max<qint64>(deadline.remainingTime(), 1)));
            continue;
        }
        if (!socket->waitForReadyRead(int(std::max<qint64>(deadline.remainingTime(), 1)))) {
            break;
        }
        answer += socket->read(maxLine - answer.size());
        if (answer.contains('\n') || answer.size() >= maxLine) {
            break;
        }
    }
    if (!answer.contains('\n') && socket->bytesAvailable() > 0) {
        answer += socket->read(maxLine - answer.size());
    }
    if (answer.startsWith(shownAnswer)) {
        socket->abort();
        return true;
    }
    if (answer.isEmpty() && socket->state() == QLocalSocket::ConnectedState) {
        // Still open and silent: the holder may answer later.
        *pending = std::move(socket);
    } else {
        socket->abort();
    }
    return false;
}

// The lock file holds no holder one can read (empty, cut short) and is young enough that its
// maker may still be writing it.
bool unnamedAndYoung(QLockFile& lock, const QString& path) {
    qint64 pid = 0;
    QString host;
    QString app;
    if (lock.getLockInfo(&pid, &host, &app)) {
        return false;
    }
    const QFileInfo info(path);
    if (!info.exists()) {
        return false;
    }
    const qint64 age = info.lastModified().msecsTo(QDateTime::currentDateTime());
    return qAbs(age) < unnamedLockStaleMs;
}

QString holderText(QLockFile& lock) {
    qint64 pid = 0;
    QString host;
    QString app;
    if (!lock.getLockInfo(&pid, &host, &app)) {
        return QStringLiteral("another process");
    }
    return QStringLiteral("process %1 on host %2").arg(pid).arg(host);
}

} // namespace

QString SingleInstance::socketName(const QString& dataFolder) {
    const QByteArray digest =
        QCryptographicHash::hash(realPath(dataFolder).toUtf8(), QCryptographicHash::Sha256);
    return QStringLiteral("corvell-") + QString::fromLatin1(digest.toHex().left(32));
}

SingleInstance::Claim SingleInstance::claim(const QString& dataFolder, int answerTimeoutMs,
                                            const QString& activationToken) {
    Claim claim;
    const QDeadlineTimer deadline(answerTimeoutMs);
    std::unique_ptr<QLockFile> lock;
    if (QDir().mkpath(dataFolder)) {
        lock = std::make_unique<QLockFile>(QDir(dataFolder).filePath(lockFileName()));
        // Never stale by age: a process that runs for days keeps its folder. Whether a lock
        // that no one answers for is taken over is decided below.
        lock->setStaleLockTime(0);
    } else {
        claim.warning = QStringLiteral("the data folder %1 cannot be made; another start on it is "
                                       "not kept out")
                            .arg(dataFolder);
    }
    const QString name = socketName(dataFolder);
    const QString lockPath = lock ? lock->fileName() : QString();
    const QByteArray request = requestLine(activationToken);

    bool connectedOnce = false;
    for (;;) {
        if (lock) {
            if (lock->tryLock(0)) {
                break;
            }
            if (lock->error() != QLockFile::LockFailedError) {
                claim.warning = QStringLiteral("the lock file %1 cannot be made; another start on "
                                               "this data folder is not kept out")
                                    .arg(lockPath);
                lock.reset();
            }
        }
        bool connected = false;
        claim.pending.reset();
        if (askToShow(name, request, deadline, &connected, &claim.pending)) {
            claim.outcome = Outcome::handedOver;
            return claim;
        }
        connectedOnce = connectedOnce || connected;
        if (!lock) {
            // Without a lock the socket alone keeps a second start out, as far as it can: no one
            // answers there, so this process takes it.
            break;
        }
        // Nothing listens for the lock: whatever host or process it names, it is taken over,
        // unless a running process still holds its system lock (then that one is starting, or
        // hangs before it listens) or it may still be being written.
        if (!connected && !unnamedAndYoung(*lock, lockPath) && lock->removeStaleLockFile()) {
            continue;
        }
        if (deadline.hasExpired()) {
            claim.outcome = Outcome::noAnswer;
            claim.warning =
                QStringLiteral("the data folder is held by %1, which %2")
                    .arg(holderText(*lock), connectedOnce ? QStringLiteral("did not answer in time")
                                                          : QStringLiteral("cannot be reached"));
            return claim;
        }
        // The holder may still be starting (it locks before it listens), or have just ended.
        QThread::msleep(50);
    }

    claim.instance.reset(new SingleInstance(std::move(lock), name));
    QString error;
    if (!claim.instance->listen(&error)) {
        claim.warning = error;
    }
    return claim;
}

void SingleInstance::whenShown(QLocalSocket& pending, QObject* context,
                               std::function<void()> shown) {
    const auto check = [socket = QPointer<QLocalSocket>(&pending), shown = std::move(shown)] {
        if (socket && socket->canReadLine() && socket->readLine(maxLine) == shownAnswer) {
            socket->abort();
            shown();
        }
    };
    QObject::connect(&pending, &QLocalSocket::readyRead, context, check);
    // What arrived before this was called.
    QTimer::singleShot(0, context, check);
}

SingleInstance::SingleInstance(std::unique_ptr<QLockFile> lock, QString socketName)
    : m_lock(std::move(lock)), m_socketName(std::move(socketName)) {}

SingleInstance::~SingleInstance() {
    if (m_server) {
        m_server->close();
    }
}

bool SingleInstance::listen(QString* error) {
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    connect(m_server, &QLocalServer::newConnection, this, &SingleInstance::answer);
    // What a killed holder left (held by this process's lock now, or by no one without a lock:
    // nothing answered there).
    QLocalServer::removeServer(m_socketName);
    if (!m_server->listen(m_socketName)) {
        *error = QStringLiteral("the local socket %1 cannot be opened (%2); a later start on this "
                                "data folder will not find this one")
                     .arg(m_socketName, m_server->errorString());
        return false;
    }
    return true;
}

void SingleInstance::answer() {
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
        socket->setParent(this);
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        auto* idle = new QTimer(socket);
        idle->setSingleShot(true);
        connect(idle, &QTimer::timeout, socket, [socket] {
            socket->abort();
            socket->deleteLater();
        });
        idle->start(idleConnectionMs);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            if (!socket->canReadLine()) {
                if (socket->bytesAvailable() >= maxLine) {
                    socket->abort(); // not one of ours
                    socket->deleteLater();
                }
                return;
            }
            const std::optional<QString> token = requestedToken(socket->readLine(maxLine));
            if (token) {
                Q_EMIT showRequested(*token);
                socket->write(shownAnswer);
            }
            socket->disconnectFromServer(); // once what was written has gone
        });
    }
}
