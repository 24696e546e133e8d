// One application per data folder, within one process: a claim made on another thread stands
// for a later start of the application (the end-to-end test starts the binary twice).

#include "support/temp_dir.h"
#include "support/wait.h"
#include "system/platform/single_instance.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHostInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QSignalSpy>
#include <QSysInfo>

#include <gtest/gtest.h>

#include <atomic>
#include <optional>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace system_single_instance_test {

namespace {

using Outcome = SingleInstance::Outcome;

// A claim of `folder` on a thread of its own while this thread's event loop turns, as a later
// start on the same folder makes it.
Outcome claimElsewhere(const QString& folder,
                       int answerTimeoutMs = SingleInstance::defaultAnswerTimeoutMs,
                       const QString& activationToken = {}) {
    std::atomic<int> outcome{-1};
    std::thread later([&] {
        outcome = int(SingleInstance::claim(folder, answerTimeoutMs, activationToken).outcome);
    });
    const bool ended = waitUntil([&] { return outcome.load() >= 0; }, answerTimeoutMs + 30000);
    later.join();
    EXPECT_TRUE(ended);
    return Outcome(outcome.load());
}

QString lockOf(const QString& folder) {
    return folder + QLatin1Char('/') + SingleInstance::lockFileName();
}

// The file of a folder's socket: a bare name is placed in the temporary folder.
QString socketFileOf(const QString& folder) {
    const QString name = SingleInstance::socketName(folder);
    return QDir::isAbsolutePath(name) ? name : QDir::tempPath() + QLatin1Char('/') + name;
}

// XDG_RUNTIME_DIR as a test sets it (nullopt: unset), given back as it was when it ends.
class RuntimeFolderVariable {
public:
    explicit RuntimeFolderVariable(const std::optional<QString>& value)
        : m_was(qEnvironmentVariableIsSet(name) ? std::optional(qgetenv(name)) : std::nullopt) {
        set(value);
    }
    ~RuntimeFolderVariable() {
        if (m_was) {
            qputenv(name, *m_was);
        } else {
            qunsetenv(name);
        }
    }
    RuntimeFolderVariable(const RuntimeFolderVariable&) = delete;
    RuntimeFolderVariable& operator=(const RuntimeFolderVariable&) = delete;

    static void set(const std::optional<QString>& value) {
        if (value) {
            qputenv(name, QFile::encodeName(*value));
        } else {
            qunsetenv(name);
        }
    }

private:
    static constexpr const char* name = "XDG_RUNTIME_DIR";
    std::optional<QByteArray> m_was;
};

mode_t modeOf(const QString& path) {
    struct stat info {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_mode : 0;
}

TEST(SingleInstance, ALaterClaimAsksTheHolderToShowItsWindow) {
    TempDir dir;
    const QString folder = dir.filePath(QStringLiteral("Corvell/Corvell"));
    SingleInstance::Claim first = SingleInstance::claim(folder);
    ASSERT_EQ(first.outcome, Outcome::holder);
    ASSERT_NE(first.instance, nullptr);
    EXPECT_EQ(first.warning, QString());
    EXPECT_TRUE(QFile::exists(lockOf(folder))); // the folder is made for it
    QSignalSpy shows(first.instance.get(), &SingleInstance::showRequested);

    EXPECT_EQ(claimElsewhere(folder), Outcome::handedOver);
    EXPECT_EQ(shows.size(), 1);
    EXPECT_EQ(claimElsewhere(folder), Outcome::handedOver);
    EXPECT_EQ(shows.size(), 2);

    // Another folder is another application; the socket names differ.
    SingleInstance::Claim other = SingleInstance::claim(dir.filePath(QStringLiteral("other")));
    EXPECT_EQ(other.outcome, Outcome::holder);
    EXPECT_NE(SingleInstance::socketName(folder),
              SingleInstance::socketName(dir.filePath(QStringLiteral("other"))));
    // The same folder by another spelling is the same folder.
    EXPECT_EQ(SingleInstance::socketName(folder),
              SingleInstance::socketName(folder + QStringLiteral("/../Corvell/")));

    // Once the holder has gone, the folder is free again.
    first.instance.reset();
    EXPECT_FALSE(QFile::exists(lockOf(folder)));
    SingleInstance::Claim again = SingleInstance::claim(folder);
    EXPECT_EQ(again.outcome, Outcome::holder);
}

TEST(SingleInstance, TheHolderAnswersOnlyItsOwnRequest) {
    TempDir dir;
    const QString folder = dir.filePath(QStringLiteral("data"));
    SingleInstance::Claim holder = SingleInstance::claim(folder);
    ASSERT_EQ(holder.outcome, Outcome::holder);
    QSignalSpy shows(holder.instance.get(), &SingleInstance::showRequested);
    for (const QByteArray& sent : {QByteArray("hello\n"), QByteArray("show"), QByteArray(200, 'x'),
                                   QByteArray("show\nshow\n").mid(1)}) {
        SCOPED_TRACE(sent.left(20).toStdString());
        QLocalSocket socket;
        socket.connectToServer(SingleInstance::socketName(folder));
        ASSERT_TRUE(socket.waitForConnected(5000));
        socket.write(sent);
        socket.flush();
        // A line it does not know, or too long a text, closes the connection; half a request
        // is closed after a while.
        EXPECT_TRUE(waitUntil(
            [&socket] { return socket.state() == QLocalSocket::UnconnectedState; }, 20000));
        EXPECT_EQ(socket.readAll(), QByteArray());
    }
    EXPECT_EQ(shows.size(), 0);
    EXPECT_EQ(claimElsewhere(folder), Outcome::handedOver);
    EXPECT_EQ(shows.size(), 1);
}

TEST(SingleInstance, ALockWithoutAHolderIsTakenOverOnceItIsOld) {
    TempDir dir;
    const QString folder = dir.filePath(QStringLiteral("data"));
    // A process killed between making the lock file and writing its name into it.
    ASSERT_TRUE(dir.writeFile(QStringLiteral("data/") + SingleInstance::lockFileName(), {}));
    // Young, it may still be being written: nothing answers for it, so no start runs.
    EXPECT_EQ(SingleInstance::claim(folder, 300).outcome, Outcome::noAnswer);

    QFile lock(lockOf(folder));
    ASSERT_TRUE(lock.open(QIODevice::ReadWrite));
    ASSERT_TRUE(lock.setFileTime(QDateTime::currentDateTime().addSecs(-10),
                                 QFileDevice::FileModificationTime));
    lock.close();
    SingleInstance::Claim claim = SingleInstance::claim(folder, 2000);
    EXPECT_EQ(claim.outcome, Outcome::holder);
    EXPECT_EQ(claim.warning, QString());
    EXPECT_EQ(claimElsewhere(folder), Outcome::handedOver);
}

TEST(SingleInstance, WithoutALockTheSocketStillKeepsASecondStartOut) {
    TempDir dir;
    // The data folder's place is taken by a file: no folder, no lock file.
    ASSERT_TRUE(dir.writeFile(QStringLiteral("data"), "not a folder"));
    const QString folder = dir.filePath(QStringLiteral("data"));
    SingleInstance::Claim holder = SingleInstance::claim(folder);
    ASSERT_EQ(holder.outcome, Outcome::holder);
    EXPECT_TRUE(holder.warning.contains(QStringLiteral("cannot be made")))
        << holder.warning.toStdString();
    QSignalSpy shows(holder.instance.get(), &SingleInstance::showRequested);
    EXPECT_EQ(claimElsewhere(folder), Outcome::handedOver);
    EXPECT_EQ(shows.size(), 1);
}

TEST(SingleInstance, TheStartersActivationTokenReachesTheHolder) {
    TempDir dir;
    const QString folder = dir.filePath(QStringLiteral("data"));
    SingleInstance::Claim holder = SingleInstance::claim(folder);
    ASSERT_EQ(holder.outcome, Outcome::holder);
    QSignalSpy shows(holder.instance.get(), &SingleInstance::showRequested);
    const struct {
        QString sent;
        QString received;
    } cases[] = {
        {QStringLiteral("kwin-1234_abcd.EF:9"), QStringLiteral("kwin-1234_abcd.EF:9")},
        {QString(), QString()},
        // Not in a form that may go over the socket: the request goes without it.
        {QStringLiteral("two words"), QString()},
        {QStringLiteral("line\nshow"), QString()},
        {QStringLiteral("tök"), QString()},
        {QString(401, u'x'), QString()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sent.left(20).toStdString());
        shows.clear();
        EXPECT_EQ(claimElsewhere(folder, SingleInstance::defaultAnswerTimeoutMs, c.sent),
                  Outcome::handedOver);
        ASSERT_EQ(shows.size(), 1);
        EXPECT_EQ(shows.at(0).at(0).toString(), c.received);
    }
}

TEST(SingleInstance, TheSocketLivesInTheUsersOwnRuntimeFolderWhereThereIsOne) {
    TempDir runtime; // made for this user alone
    const QString own = runtime.path();
    TempDir others;
    ASSERT_TRUE(QFile::setPermissions(others.path(), QFile::ReadOwner | QFile::WriteOwner |
                                                         QFile::ExeOwner | QFile::ReadGroup |
                                                         QFile::ExeGroup));
    ASSERT_TRUE(runtime.writeFile(QStringLiteral("a file"), "not a folder"));
    const QString deep = own + QLatin1Char('/') + QString(80, u'd');
    ASSERT_TRUE(QDir().mkpath(deep));
    ASSERT_TRUE(
        QFile::setPermissions(deep, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    const struct {
        const char* what;
        std::optional<QString> variable;
        bool inRuntimeFolder;
    } cases[] = {
        {"this user's runtime folder", own, true},
        {"by another spelling", own + QStringLiteral("/./"), true},
        {"no runtime folder", std::nullopt, false},
        {"an empty variable", QString(), false},
        {"a folder others may read", others.path(), false},
        {"a relative path", QStringLiteral("run/user"), false},
        {"a file", runtime.filePath(QStringLiteral("a file")), false},
        {"a missing folder", runtime.filePath(QStringLiteral("gone")), false},
        {"too long a path for a socket", deep, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        RuntimeFolderVariable variable(c.variable);
        TempDir dir;
        const QString folder = dir.filePath(QStringLiteral("data"));
        const QString name = SingleInstance::socketName(folder);
        const QString bare = QFileInfo(name).fileName();
        EXPECT_TRUE(bare.startsWith(QStringLiteral("corvell-"))) << name.toStdString();
        EXPECT_EQ(name, c.inRuntimeFolder ? own + QLatin1Char('/') + bare : bare);

        SingleInstance::Claim holder = SingleInstance::claim(folder);
        ASSERT_EQ(holder.outcome, Outcome::holder);
        EXPECT_EQ(holder.warning, QString());
        const QString tempFile = QDir::tempPath() + QLatin1Char('/') + bare;
        EXPECT_EQ(QFileInfo::exists(tempFile), !c.inRuntimeFolder);
        if (c.inRuntimeFolder) {
            // Kept from the runtime folder's clean-up, and for this user only.
            const mode_t mode = modeOf(name);
            EXPECT_TRUE(S_ISSOCK(mode)) << mode;
            EXPECT_NE(mode & S_ISVTX, 0u) << mode;
            EXPECT_EQ(mode & (S_IRWXG | S_IRWXO), 0u) << mode;
        }
        QSignalSpy shows(holder.instance.get(), &SingleInstance::showRequested);
        EXPECT_EQ(claimElsewhere(folder), Outcome::handedOver);
        EXPECT_EQ(shows.size(), 1);
        holder.instance.reset();
        EXPECT_FALSE(QFileInfo::exists(socketFileOf(folder)));
    }
}

TEST(SingleInstance, AHolderStartedWithoutARuntimeFolderIsFoundFromOneWithIt) {
    TempDir runtime;
    TempDir dir;
    const QString folder = dir.filePath(QStringLiteral("data"));
    RuntimeFolderVariable variable(std::nullopt);
    SingleInstance::Claim holder = SingleInstance::claim(folder);
    ASSERT_EQ(holder.outcome, Outcome::holder);
    QSignalSpy shows(holder.instance.get(), &SingleInstance::showRequested);

    RuntimeFolderVariable::set(runtime.path());
    EXPECT_EQ(claimElsewhere(folder), Outcome::handedOver);
    EXPECT_EQ(shows.size(), 1);
}

// A cleaner of the folder removes the socket file (or moves it away) under a running holder,
// more than once: each time the holder listens again, and later starts still reach it.
TEST(SingleInstance, AHolderWhoseSocketFileWasRemovedListensAgain) {
    TempDir runtime;
    const struct {
        const char* what;
        std::optional<QString> runtimeFolder;
        bool moved;
    } cases[] = {
        {"removed from the runtime folder", runtime.path(), false},
        {"moved away in the runtime folder", runtime.path(), true},
        {"removed from the temporary folder", std::nullopt, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        RuntimeFolderVariable variable(c.runtimeFolder);
        TempDir dir;
        const QString folder = dir.filePath(QStringLiteral("data"));
        SingleInstance::Claim holder = SingleInstance::claim(folder);
        ASSERT_EQ(holder.outcome, Outcome::holder);
        QSignalSpy shows(holder.instance.get(), &SingleInstance::showRequested);
        const QString socketFile = socketFileOf(folder);
        ASSERT_TRUE(QFileInfo::exists(socketFile));
        const QString movedTo = dir.filePath(QStringLiteral("moved"));
        for (int round = 1; round <= 2; ++round) {
            SCOPED_TRACE(round);
            ASSERT_TRUE(c.moved ? QFile::rename(socketFile, movedTo) : QFile::remove(socketFile));
            ASSERT_FALSE(QFileInfo::exists(socketFile));
            EXPECT_TRUE(waitUntil([&] { return QFileInfo::exists(socketFile); }, 10000));
            EXPECT_EQ(claimElsewhere(folder), Outcome::handedOver);
            EXPECT_EQ(shows.size(), round);
            if (c.moved) {
                ASSERT_TRUE(QFile::remove(movedTo));
            }
        }
        // The folder stays held all along.
        QLockFile other(lockOf(folder));
        EXPECT_FALSE(other.tryLock(0));
    }
}

// A lock file as the toolkit writes it: the holder's process id, program and host.
QByteArray lockNaming(qint64 pid, const QString& host) {
    return QByteArray::number(pid) + "\ncorvell\n" + host.toUtf8() + '\n' +
           QSysInfo::machineUniqueId() + '\n';
}

TEST(SingleInstance, ALockNoOneAnswersForIsTakenOverWhateverItNames) {
    TempDir dir;
    // A live process of this host that holds another folder: the lock of a data folder copied
    // while the application ran names it.
    const QString original = dir.filePath(QStringLiteral("original"));
    SingleInstance::Claim holderOfOriginal = SingleInstance::claim(original);
    ASSERT_EQ(holderOfOriginal.outcome, Outcome::holder);
    QFile originalLock(lockOf(original));
    ASSERT_TRUE(originalLock.open(QIODevice::ReadOnly));
    const QByteArray copied = originalLock.readAll();
    ASSERT_TRUE(copied.startsWith(QByteArray::number(QCoreApplication::applicationPid()) + '\n'));

    const struct {
        const char* what;
        QByteArray lock;
    } cases[] = {
        // A home restored from a backup taken on another machine, or a host renamed after a
        // crash: a process of that id may even run here.
        {"another host", lockNaming(1, QStringLiteral("some-other-host"))},
        {"another host, a process id unused here",
         lockNaming(4194000, QStringLiteral("elsewhere"))},
        {"a copied folder", copied},
        {"this host, a process that ended", lockNaming(4194001, QHostInfo::localHostName())},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir home;
        const QString folder = home.filePath(QStringLiteral("data"));
        ASSERT_TRUE(
            home.writeFile(QStringLiteral("data/") + SingleInstance::lockFileName(), c.lock));
        QElapsedTimer took;
        took.start();
        SingleInstance::Claim claim = SingleInstance::claim(folder);
        EXPECT_EQ(claim.outcome, Outcome::holder) << claim.warning.toStdString();
        EXPECT_EQ(claim.warning, QString());
        EXPECT_LT(took.elapsed(), 2000); // nothing to wait for
        QSignalSpy shows(claim.instance.get(), &SingleInstance::showRequested);
        EXPECT_EQ(claimElsewhere(folder), Outcome::handedOver);
        EXPECT_EQ(shows.size(), 1);
    }
    // The live holder's own lock stays its own.
    EXPECT_EQ(claimElsewhere(original), Outcome::handedOver);
}

// A lock held by a running process (this one, through a lock of its own): the claim below
// stands for a later start while the holder is alive but silent.
class SilentHolder : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(QDir().mkpath(folder));
        ASSERT_TRUE(lock.tryLock(0));
        lockText = readLock();
    }
    QByteArray readLock() const {
        QFile file(lockOf(folder));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // Claims the folder; checks the wait was a few seconds and the lock was not stolen.
    SingleInstance::Claim claimAndCheck() {
        QElapsedTimer took;
        took.start();
        SingleInstance::Claim claim = SingleInstance::claim(folder);
        const qint64 ms = took.elapsed();
        EXPECT_EQ(claim.outcome, Outcome::noAnswer);
        EXPECT_EQ(claim.instance, nullptr);
        EXPECT_GE(ms, SingleInstance::defaultAnswerTimeoutMs - 100);
        // The claim waits on one deadline; the bound is a catch for a catastrophe only.
        EXPECT_LE(ms, 5 * SingleInstance::defaultAnswerTimeoutMs);
        EXPECT_LE(SingleInstance::defaultAnswerTimeoutMs, 5000);
        EXPECT_TRUE(lock.isLocked());
        EXPECT_EQ(readLock(), lockText);
        EXPECT_TRUE(claim.warning.contains(
            QStringLiteral("process %1").arg(QCoreApplication::applicationPid())))
            << claim.warning.toStdString();
        return claim;
    }

    TempDir dir;
    const QString folder = dir.filePath(QStringLiteral("data"));
    QLockFile lock{lockOf(folder)};
    QByteArray lockText;
};

TEST_F(SilentHolder, OneThatListensAndNeverAnswersGetsAShortWaitAndMayAnswerLater) {
    QLocalServer server;
    QLocalServer::removeServer(SingleInstance::socketName(folder));
    ASSERT_TRUE(server.listen(SingleInstance::socketName(folder)));
    SingleInstance::Claim claim = claimAndCheck();
    EXPECT_TRUE(claim.warning.contains(QStringLiteral("did not answer in time")))
        << claim.warning.toStdString();
    ASSERT_NE(claim.pending, nullptr);

    // The holder wakes up: it reads the request that waited and answers on that connection.
    ASSERT_TRUE(server.waitForNewConnection(5000));
    QLocalSocket* peer = server.nextPendingConnection();
    ASSERT_NE(peer, nullptr);
    ASSERT_TRUE(waitUntil([peer] { return peer->canReadLine(); }));
    EXPECT_EQ(peer->readLine(), QByteArray("show\n"));
    QObject context;
    bool shown = false;
    SingleInstance::whenShown(claim, &context, [&shown] { shown = true; });
    peer->write("shown\n");
    peer->flush();
    EXPECT_TRUE(waitUntil([&shown] { return shown; }));
}

// However the holder was when the claim gave up, it is asked again until it answers: the
// connection that waited, or a new one once there is none.
TEST_F(SilentHolder, OneThatAnswersOnlyLaterIsAskedAgainUntilItDoes) {
    const struct {
        const char* what;
        bool listensAtOnce;
        // Connections it closes without an answer before it answers one.
        int closed;
    } cases[] = {
        {"listens only once the claim gave up", false, 0},
        {"listens later and closes the first connection", false, 1},
        {"closes the connection that waited", true, 1},
        {"closes the connection that waited and the next", true, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QLocalServer server;
        QLocalServer::removeServer(SingleInstance::socketName(folder));
        if (c.listensAtOnce) {
            ASSERT_TRUE(server.listen(SingleInstance::socketName(folder)));
        }
        SingleInstance::Claim claim = claimAndCheck();
        EXPECT_EQ(claim.pending != nullptr, c.listensAtOnce);
        QObject context;
        bool shown = false;
        SingleInstance::whenShown(claim, &context, [&shown] { shown = true; });
        if (!c.listensAtOnce) {
            ASSERT_TRUE(server.listen(SingleInstance::socketName(folder)));
        }
        for (int answered = 0; answered <= c.closed; ++answered) {
            ASSERT_TRUE(waitUntil([&] { return server.hasPendingConnections(); }, 10000));
            QLocalSocket* peer = server.nextPendingConnection();
            ASSERT_TRUE(waitUntil([peer] { return peer->canReadLine(); }, 10000));
            EXPECT_EQ(peer->readLine(), QByteArray("show\n"));
            EXPECT_FALSE(shown);
            if (answered < c.closed) {
                peer->disconnectFromServer();
            } else {
                peer->write("shown\n");
                peer->flush();
            }
        }
        EXPECT_TRUE(waitUntil([&shown] { return shown; }, 10000));
    }
}

TEST_F(SilentHolder, OneThatDoesNotListenYetGetsAShortWait) {
    SingleInstance::Claim claim = claimAndCheck();
    EXPECT_TRUE(claim.warning.contains(QStringLiteral("cannot be reached")))
        << claim.warning.toStdString();
    EXPECT_EQ(claim.pending, nullptr);
}

} // namespace

} // namespace system_single_instance_test
