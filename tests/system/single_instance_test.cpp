// One application per data folder, within one process: a claim made on another thread stands
// for a later start of the application (the end-to-end test starts the binary twice).

#include "support/temp_dir.h"
#include "support/wait.h"
#include "system/platform/single_instance.h"

#include <QDateTime>
#include <QFile>
#include <QLocalSocket>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

using Outcome = SingleInstance::Outcome;

// A claim of `folder` on a thread of its own while this thread's event loop turns, as a later
// start on the same folder makes it.
Outcome claimElsewhere(const QString& folder, int answerTimeoutMs = 30000) {
    std::atomic<int> outcome{-1};
    std::thread later(
        [&] { outcome = int(SingleInstance::claim(folder, answerTimeoutMs).outcome); });
    const bool ended = waitUntil([&] { return outcome.load() >= 0; }, answerTimeoutMs + 30000);
    later.join();
    EXPECT_TRUE(ended);
    return Outcome(outcome.load());
}

QString lockOf(const QString& folder) {
    return folder + QLatin1Char('/') + SingleInstance::lockFileName();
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

} // namespace
