#include "system/platform/single_instance.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <optional>
#include <utility>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#include <unistd.h>
#endif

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
// The longest socket path every Unix takes (104 bytes with the closing zero on some, 108 on
// Linux).
constexpr qsizetype maxSocketPath = 103;
// How often a holder that cannot watch its socket file (or could not listen again) looks.
constexpr int recheckMs = 5000;
// A later start that got no answer asks again after these delays, doubling from the first;
// a connection that is not made within the last is given up.
constexpr int firstAskAgainMs = 100;
constexpr int lastAskAgainMs = 2000;

QString realPath(const QString& folder) {
    const QFileInfo info(folder);
    const QString canonical = info.canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : canonical;
}

QString bareSocketName(const QString& folder) {
    const QByteArray digest =
        QCryptographicHash::hash(realPath(folder).toUtf8(), QCryptographicHash::Sha256);
    return QStringLiteral("corvell-") + QString::fromLatin1(digest.toHex().left(32));
}

#ifdef Q_OS_UNIX
// A folder that no other user can change: its real path (links resolved, so that a link cannot
// be turned elsewhere later) and every folder above it belong to this user or to root, and each
// of them that others may write to carries the sticky bit (as the temporary folder does), so
// that only this user can remove or replace what this user put there. With `ownOnly`, the folder
// itself is this user's, and no one else may even enter it. Its real path, or empty.
QString safeFolder(const QString& folder, bool ownOnly) {
    if (folder.isEmpty() || !QDir::isAbsolutePath(folder)) {
        return {};
    }
    const QString real = QFileInfo(folder).canonicalFilePath();
    if (real.isEmpty()) {
        return {};
    }
    const uid_t user = ::getuid();
    QString at = real;
    for (bool itself = true;; itself = false) {
        struct stat info {};
        if (::lstat(QFile::encodeName(at).constData(), &info) != 0 || !S_ISDIR(info.st_mode) ||
            (info.st_uid != user && info.st_uid != 0) ||
            ((info.st_mode & (S_IWGRP | S_IWOTH)) != 0 && (info.st_mode & S_ISVTX) == 0)) {
            return {};
        }
        if (itself && ownOnly &&
            (info.st_uid != user || (info.st_mode & (S_IRWXG | S_IRWXO)) != 0)) {
            return {};
        }
        const QString parent = QFileInfo(at).path();
        if (parent == at) {
            return real;
        }
        at = parent;
    }
}

// The user's runtime folder, when XDG_RUNTIME_DIR names a folder that is this user's alone;
// empty otherwise.
QString runtimeFolder() {
    return safeFolder(qEnvironmentVariable("XDG_RUNTIME_DIR"), true);
}

// The temporary folder, when no other user can change it; empty otherwise.
QString temporaryFolder() {
    return safeFolder(QDir::tempPath(), false);
}

// Where a file and inode live: what tells one socket from another at the same path.
struct FileIdentity {
    dev_t device = 0;
    ino_t inode = 0;
    bool operator==(const FileIdentity&) const = default;
};

// The socket at `path`, when it is a socket of this user's (not a link to one, not a file).
std::optional<FileIdentity> ownSocketAt(const QString& path) {
    struct stat info {};
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0 || !S_ISSOCK(info.st_mode) ||
        info.st_uid != ::getuid()) {
        return std::nullopt;
    }
    return FileIdentity{info.st_dev, info.st_ino};
}
#else
QString runtimeFolder() {
    return {};
}
QString temporaryFolder() {
    return {};
}
struct FileIdentity {
    bool operator==(const FileIdentity&) const = default;
};
std::optional<FileIdentity> ownSocketAt(const QString& path) {
    return QFileInfo::exists(path) ? std::optional(FileIdentity{}) : std::nullopt;
}
#endif

QString inFolder(const QString& folder, const QString& name) {
    return folder.endsWith(u'/') ? folder + name : folder + u'/' + name;
}

bool fitsSocket(const QString& path) {
    return QFile::encodeName(path).size() <= maxSocketPath;
}

// Files in the runtime folder that do not carry the sticky bit may be cleaned up after a few
// hours; the socket of a holder that runs for days keeps it (in the temporary folder as well,
// where it does no harm).
void keepFromCleanUp(const QString& socketPath) {
#ifdef Q_OS_UNIX
    const QByteArray name = QFile::encodeName(socketPath);
    struct stat info {};
    if (::lstat(name.constData(), &info) == 0 && S_ISSOCK(info.st_mode) &&
        (info.st_mode & S_ISVTX) == 0) {
        ::chmod(name.constData(), (info.st_mode & 07777) | S_ISVTX);
    }
#else
    Q_UNUSED(socketPath);
#endif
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

// Asks the holder listening at `path` to show its window: true once it answered "shown".
// False at once when nothing of this user's listens there. A connection that got no answer by
// the deadline is left in `pending`.
bool askToShowAt(const QString& path, const QByteArray& request, const QDeadlineTimer& deadline,
                 bool* connected, std::unique_ptr<QLocalSocket>* pending) {
    *connected = false;
    if (!ownSocketAt(path)) {
        return false;
    }
    auto socket = std::make_unique<QLocalSocket>();
    socket->connectToServer(path);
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

// The same at the first of `paths` where something listens.
bool askToShow(const QStringList& paths, const QByteArray& request, const QDeadlineTimer& deadline,
               bool* connected, std::unique_ptr<QLocalSocket>* pending) {
    for (const QString& path : paths) {
        if (askToShowAt(path, request, deadline, connected, pending)) {
            return true;
        }
        if (*connected) {
            return false;
        }
    }
    return false;
}

// Asks the holder to show its window until it answers "shown", without blocking: on one
// connection at a time, a new one (at the first path where a socket of this user's listens)
// whenever the last one could not be made or ended without the answer, each a little later than
// the last.
class ShowAsker : public QObject {
public:
    ShowAsker(QStringList paths, QByteArray request, std::function<void()> shown, QObject* parent)
        : QObject(parent), m_paths(std::move(paths)), m_request(std::move(request)),
          m_shown(std::move(shown)) {
        m_askAgain.setSingleShot(true);
        connect(&m_askAgain, &QTimer::timeout, this, [this] { connectTo(0); });
        m_connecting.setSingleShot(true);
        connect(&m_connecting, &QTimer::timeout, this, [this] {
            if (m_socket && m_socket->state() != QLocalSocket::ConnectedState) {
                drop(m_socket);
            }
        });
    }

    void start(std::unique_ptr<QLocalSocket> pending) {
        if (pending && pending->state() == QLocalSocket::ConnectedState) {
            m_socket = pending.release();
            m_socket->setParent(this);
            m_reached = true;
            watch(m_socket);
            // What arrived before this was called.
            QTimer::singleShot(0, this, [this, socket = m_socket] { read(socket); });
            return;
        }
        askAgainLater();
    }

private:
    void connectTo(qsizetype index) {
        while (index < m_paths.size() && !ownSocketAt(m_paths.at(index))) {
            ++index;
        }
        if (index >= m_paths.size()) {
            askAgainLater();
            return;
        }
        m_pathIndex = index;
        m_reached = false;
        m_socket = new QLocalSocket(this);
        watch(m_socket);
        connect(m_socket, &QLocalSocket::connected, this, [this, socket = m_socket] {
            if (socket == m_socket) {
                m_connecting.stop();
                m_reached = true;
                socket->write(m_request);
            }
        });
        m_connecting.start(lastAskAgainMs);
        m_socket->connectToServer(m_paths.at(index));
    }

    void watch(QLocalSocket* socket) {
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { read(socket); });
        connect(socket, &QLocalSocket::disconnected, this, [this, socket] { drop(socket); });
        connect(socket, &QLocalSocket::errorOccurred, this, [this, socket] { drop(socket); });
    }

    void read(QLocalSocket* socket) {
        if (socket != m_socket) {
            return;
        }
        if (socket->canReadLine()) {
            if (socket->readLine(maxLine) == shownAnswer) {
                finish();
            } else {
                drop(socket); // not the answer of ours
            }
        } else if (socket->bytesAvailable() >= maxLine) {
            drop(socket);
        }
    }

    // The connection ended, failed or was given up before the answer.
    void drop(QLocalSocket* socket) {
        if (socket != m_socket) {
            return;
        }
        read(socket); // an answer that came with the end
        if (socket != m_socket) {
            return;
        }
        const bool reached = m_reached;
        m_socket = nullptr;
        m_connecting.stop();
        socket->disconnect(this);
        socket->abort();
        socket->deleteLater();
        if (!reached && m_pathIndex + 1 < m_paths.size()) {
            connectTo(m_pathIndex + 1);
        } else {
            askAgainLater();
        }
    }

    void askAgainLater() {
        m_askAgain.start(m_delayMs);
        m_delayMs = std::min(m_delayMs * 2, lastAskAgainMs);
    }

    void finish() {
        QLocalSocket* socket = std::exchange(m_socket, nullptr);
        socket->disconnect(this);
        socket->abort();
        socket->deleteLater();
        m_connecting.stop();
        m_askAgain.stop();
        const std::function<void()> shown = std::move(m_shown);
        deleteLater();
        shown();
    }

    const QStringList m_paths;
    const QByteArray m_request;
    std::function<void()> m_shown;
    QLocalSocket* m_socket = nullptr;
    // The path m_socket was connected to, and whether it was reached (the request sent).
    qsizetype m_pathIndex = 0;
    bool m_reached = false;
    QTimer m_askAgain;
    QTimer m_connecting;
    int m_delayMs = firstAskAgainMs;
};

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

// One socket the holder listens on. A cleaner of its folder may remove the socket file, or
// something may be put in its place (a file or a link renamed over it, another socket): the
// socket still listens, but no later start can reach it. A watcher tells at once when the path
// changes; where no watch can be set, a one-shot timer looks every few seconds. Whenever the
// path no longer holds this socket (its type, device, inode and owner tell), it listens again.
class SingleInstance::Listener {
public:
    Listener(SingleInstance* owner, QString path) : m_path(std::move(path)) {
        m_server.setSocketOptions(QLocalServer::UserAccessOption);
        QObject::connect(&m_server, &QLocalServer::newConnection, owner,
                         [owner, server = &m_server] { owner->answer(server); });
        m_recheck.setSingleShot(true);
        QObject::connect(&m_recheck, &QTimer::timeout, &m_server,
                         [this] { listenAgainUnlessItsOwn(); });
    }

    ~Listener() {
        // Closing removes the socket file, which is no reason to listen again.
        m_watcher.reset();
        m_recheck.stop();
        m_server.close();
    }

    Listener(const Listener&) = delete;
    Listener& operator=(const Listener&) = delete;

    bool listen(QString* error) {
        // What a killed holder left (held by this process's lock now, or by no one without a
        // lock: nothing answered there), or what was put in this socket's place.
        QLocalServer::removeServer(m_path);
        if (!m_server.listen(m_path)) {
            *error = QStringLiteral("the local socket %1 cannot be opened (%2); a later start on "
                                    "this data folder will not find this one there")
                         .arg(m_path, m_server.errorString());
            m_listening.reset();
            recheckLater();
            return false;
        }
        keepFromCleanUp(m_path);
        m_listening = ownSocketAt(m_path);
        watch();
        return true;
    }

private:
    void watch() {
#ifdef Q_OS_UNIX
        if (!m_watcher) {
            m_watcher = std::make_unique<QFileSystemWatcher>();
            QObject::connect(m_watcher.get(), &QFileSystemWatcher::fileChanged, &m_server,
                             [this] { listenAgainUnlessItsOwn(); });
        }
        // The watch follows the file it was set on; the new socket is another.
        if (!m_watcher->files().isEmpty()) {
            m_watcher->removePaths(m_watcher->files());
        }
        if (m_watcher->addPath(m_path)) {
            m_recheck.stop();
            return;
        }
        recheckLater();
#endif
    }

    void recheckLater() {
        m_recheck.start(recheckMs);
    }

    void listenAgainUnlessItsOwn() {
        if (m_server.isListening() && m_listening && ownSocketAt(m_path) == m_listening) {
            // Still its own socket (its times or rights changed).
            if (!m_watcher || m_watcher->files().isEmpty()) {
                recheckLater();
            }
            return;
        }
        // Said once, not at every later try.
        const bool wasListening = m_server.isListening();
        m_server.close();
        QString error;
        if (!listen(&error) && wasListening) {
            qWarning().noquote() << "Single instance: the socket file went or was replaced,"
                                 << error;
        }
    }

    const QString m_path;
    QLocalServer m_server;
    // The socket listened on, as its path showed it right after listening.
    std::optional<FileIdentity> m_listening;
    std::unique_ptr<QFileSystemWatcher> m_watcher;
    QTimer m_recheck;
};

QString SingleInstance::socketName(const QString& dataFolder) {
    const QString bare = bareSocketName(dataFolder);
    const QString runtime = runtimeFolder();
    if (!runtime.isEmpty()) {
        const QString path = inFolder(runtime, bare);
        if (fitsSocket(path)) {
            return path;
        }
    }
    return bare;
}

QStringList SingleInstance::socketPaths(const QString& dataFolder) {
    const QString bare = bareSocketName(dataFolder);
    QStringList paths;
    for (const QString& folder : {runtimeFolder(), temporaryFolder()}) {
        if (folder.isEmpty()) {
            continue;
        }
        const QString path = inFolder(folder, bare);
        if (fitsSocket(path) && !paths.contains(path)) {
            paths.append(path);
        }
    }
    return paths;
}

SingleInstance::Claim SingleInstance::claim(const QString& dataFolder, int answerTimeoutMs,
                                            const QString& activationToken) {
    Claim claim;
    claim.dataFolder = dataFolder;
    claim.activationToken = activationToken;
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
    const QStringList paths = socketPaths(dataFolder);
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
        if (askToShow(paths, request, deadline, &connected, &claim.pending)) {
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

    claim.instance.reset(new SingleInstance(std::move(lock), paths));
    const QString error = claim.instance->listen();
    if (!error.isEmpty()) {
        claim.warning =
            claim.warning.isEmpty() ? error : claim.warning + QStringLiteral("; ") + error;
    }
    return claim;
}

void SingleInstance::whenShown(Claim& claim, QObject* context, std::function<void()> shown) {
    auto* asker = new ShowAsker(socketPaths(claim.dataFolder), requestLine(claim.activationToken),
                                std::move(shown), context);
    asker->start(std::move(claim.pending));
}

SingleInstance::SingleInstance(std::unique_ptr<QLockFile> lock, const QStringList& socketPaths)
    : m_lock(std::move(lock)) {
    for (const QString& path : socketPaths) {
        m_listeners.push_back(std::make_unique<Listener>(this, path));
    }
}

SingleInstance::~SingleInstance() {
    // The sockets close before the lock is given up.
    m_listeners.clear();
}

QString SingleInstance::listen() {
    if (m_listeners.empty()) {
        return QStringLiteral("neither the runtime folder nor the temporary folder is a folder "
                              "that only this user can change; a later start on this data "
                              "folder will not find this one");
    }
    QStringList errors;
    for (const std::unique_ptr<Listener>& listener : m_listeners) {
        QString error;
        if (!listener->listen(&error)) {
            errors.append(error);
        }
    }
    return errors.join(QStringLiteral("; "));
}

void SingleInstance::answer(QLocalServer* server) {
    while (QLocalSocket* socket = server->nextPendingConnection()) {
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
