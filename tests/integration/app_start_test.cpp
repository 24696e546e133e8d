// The application binary itself, started as a user would start it (on the offscreen platform,
// with a home folder of its own) against the real back end with the sample content: the first
// start downloads, and a later start with the back end out of reach shows the same drugs from
// the cache. The application reports what it showed with --report-start. Then one application
// per data folder: a second start on a folder that a running application holds brings that one
// forward and ends, and a killed application's folder is taken over.
#include "core/services/json_reader.h"
#include "integration/shared_backend.h"
#include "system/platform/single_instance.h"

#include "support/path_holds.h"
#include "support/temp_dir.h"
#include "support/wait.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QProcess>
#include <QStringList>
#include <QTcpServer>

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <optional>
#include <sys/stat.h>

namespace integration_app_start_test {

namespace {

// Generous: a sanitizer build on a loaded machine starts slowly, and the first download has
// a request time-out of 30 s.
constexpr int startTimeoutMs = 180000;

struct StartReport {
    bool finished = false;
    int exitCode = -1;
    QString contentVersion;
    QString syncError;
    QStringList drugIds;
    QStringList drugNames;
    bool complete = false; // the report ended with its last line
    QString output;        // everything printed, for the failure message
};

// A user's home folder, as the application finds it through HOME and the XDG variables.
class UserHome {
public:
    QProcessEnvironment environment() const {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), m_dir.path());
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_dir.filePath(QStringLiteral(".config")));
        env.insert(QStringLiteral("XDG_DATA_HOME"), m_dir.filePath(QStringLiteral(".local/share")));
        env.insert(QStringLiteral("XDG_CACHE_HOME"), m_dir.filePath(QStringLiteral(".cache")));
        env.insert(QStringLiteral("XDG_STATE_HOME"),
                   m_dir.filePath(QStringLiteral(".local/state")));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("LANG"), QStringLiteral("C.UTF-8"));
        return env;
    }
    // The application's data folder (organisation and application both "Corvell").
    QString dataDir() const {
        return m_dir.filePath(QStringLiteral(".local/share/Corvell/Corvell"));
    }

private:
    TempDir m_dir;
};

// The environment with XDG_RUNTIME_DIR naming `folder`, or without it (nullopt), as a su shell,
// cron or a cleared environment start the application.
QProcessEnvironment withRuntimeFolder(QProcessEnvironment environment,
                                      const std::optional<QString>& folder) {
    if (folder) {
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), *folder);
    } else {
        environment.remove(QStringLiteral("XDG_RUNTIME_DIR"));
    }
    return environment;
}

StartReport startApp(const QProcessEnvironment& environment, const QStringList& arguments) {
    QProcess app;
    app.setProcessEnvironment(environment);
    app.setProcessChannelMode(QProcess::SeparateChannels);
    app.start(QStringLiteral(CORVELL_APP),
              QStringList{QStringLiteral("--report-start")} + arguments);
    StartReport report;
    if (!app.waitForStarted(30000)) {
        report.output = QStringLiteral("the application did not start: ") + app.errorString();
        return report;
    }
    report.finished = app.waitForFinished(startTimeoutMs);
    if (!report.finished) {
        app.kill();
        app.waitForFinished(10000);
    }
    report.exitCode = app.exitStatus() == QProcess::NormalExit ? app.exitCode() : -1;
    const QString out = QString::fromUtf8(app.readAllStandardOutput());
    report.output = out + QStringLiteral("\n--- stderr:\n") +
                    QString::fromUtf8(app.readAllStandardError()).right(4000);
    for (const QString& line : out.split(u'\n')) {
        if (line.startsWith(QStringLiteral("content-version="))) {
            report.contentVersion = line.mid(16);
        } else if (line.startsWith(QStringLiteral("sync-error="))) {
            report.syncError = line.mid(11);
        } else if (line.startsWith(QStringLiteral("drug="))) {
            const QStringList parts = line.mid(5).split(u'\t');
            report.drugIds.append(parts.value(0));
            report.drugNames.append(parts.value(1));
        } else if (line == QStringLiteral("end")) {
            report.complete = true;
        }
    }
    return report;
}

StartReport startApp(const UserHome& home, const QStringList& arguments) {
    return startApp(home.environment(), arguments);
}

QStringList backendArguments(const QString& url, const QString& caFile) {
    QStringList arguments{QStringLiteral("--developer-content-url"), url};
    if (!caFile.isEmpty()) {
        arguments << QStringLiteral("--developer-content-ca") << caFile;
    }
    return arguments;
}

// An https address on 127.0.0.1 where nothing listens.
QString unreachableUrl() {
    QTcpServer probe;
    EXPECT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
    const quint16 port = probe.serverPort();
    probe.close();
    return QStringLiteral("https://127.0.0.1:%1").arg(port);
}

// The drug ids of the published sample content, in the order of its chunk.
QStringList publishedDrugIds() {
    QFile file(RealBackend::sampleContentDir() +
               QStringLiteral("/chunks/medical_content_drugs.json"));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    QStringList ids;
    const nlohmann::ordered_json chunk = json_reader::parse(file.readAll());
    for (const auto& drug : chunk["items"]["drugs"]) {
        ids.append(QString::fromStdString(drug["id"].get<std::string>()));
    }
    return ids;
}

QString publishedContentVersion() {
    QFile file(RealBackend::sampleContentDir() + QStringLiteral("/manifest.json"));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return QString::fromStdString(
        json_reader::parse(file.readAll())["contentVersion"].get<std::string>());
}

QStringList sorted(QStringList list) {
    std::sort(list.begin(), list.end());
    return list;
}

#define EXPECT_REPORTED(report)                                                                    \
    do {                                                                                           \
        ASSERT_TRUE((report).finished) << "no report in time:\n" << (report).output.toStdString(); \
        ASSERT_EQ((report).exitCode, 0) << (report).output.toStdString();                          \
        ASSERT_TRUE((report).complete) << (report).output.toStdString();                           \
    } while (false)

class AppStart : public ::testing::Test {
protected:
    void SetUp() override {
#ifndef CORVELL_APP_DEVELOPER_OPTIONS
        GTEST_SKIP() << "the application is built without CORVELL_DEVELOPER_OPTIONS";
#endif
    }
};

TEST_F(AppStart, DownloadsOnTheFirstStartAndShowsTheSameDrugsFromTheCacheWhenOffline) {
    RealBackend* backend = sharedBackend();
    ASSERT_NE(backend, nullptr);
    UserHome home;
    const QStringList published = publishedDrugIds();
    ASSERT_FALSE(published.isEmpty());

    const StartReport first =
        startApp(home, backendArguments(backend->baseUrl().toString(), backend->caPath()));
    EXPECT_REPORTED(first);
    EXPECT_EQ(first.syncError, QStringLiteral("none")) << first.output.toStdString();
    EXPECT_EQ(first.contentVersion, publishedContentVersion());
    EXPECT_EQ(sorted(first.drugIds), sorted(published)) << first.output.toStdString();
    for (const QString& name : first.drugNames) {
        EXPECT_FALSE(name.trimmed().isEmpty()) << first.output.toStdString();
    }
    // (The data folder itself is made at every start, for its instance lock.)
    EXPECT_TRUE(QDir(home.dataDir() + QStringLiteral("/content_chunks")).exists())
        << "nothing was cached";

    const StartReport offline = startApp(home, backendArguments(unreachableUrl(), QString()));
    EXPECT_REPORTED(offline);
    EXPECT_EQ(offline.contentVersion, first.contentVersion);
    EXPECT_EQ(offline.drugIds, first.drugIds) << offline.output.toStdString();
    EXPECT_EQ(offline.drugNames, first.drugNames);
}

// A first start that cannot download shows the built-in content only, with the failure in
// the sync state; an authority other than the back end's is never trusted for it.
TEST_F(AppStart, AFirstStartThatCannotDownloadShowsNoDownloadedDrugs) {
    RealBackend* backend = sharedBackend();
    ASSERT_NE(backend, nullptr);
    const QString url = backend->baseUrl().toString();
    const struct {
        const char* what;
        QString url;
        QString caFile;
    } cases[] = {
        {"nothing listens", unreachableUrl(), QString()},
        {"the system's authorities only", url, QString()},
        {"another authority", url, QStringLiteral(CORVELL_TEST_CA_CERT)},
    };
    const QStringList published = publishedDrugIds();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        UserHome home;
        const StartReport report = startApp(home, backendArguments(c.url, c.caFile));
        EXPECT_REPORTED(report);
        EXPECT_EQ(report.syncError, QStringLiteral("fetchFailed")) << report.output.toStdString();
        for (const QString& id : published) {
            EXPECT_FALSE(report.drugIds.contains(id)) << id.toStdString();
        }
    }
}

// An application left running (no back end, so it only sits there), killed with SIGKILL when
// the test asks or ends (then the sockets it leaves behind are removed too).
class RunningApp {
public:
    explicit RunningApp(const UserHome& home) : RunningApp(home, home.environment()) {}
    RunningApp(const UserHome& home, const QProcessEnvironment& environment)
        : m_sockets(SingleInstance::socketPaths(home.dataDir())) {
        m_process.setProcessEnvironment(environment);
        m_process.start(QStringLiteral(CORVELL_APP),
                        {QStringLiteral("--developer-no-content-backend")});
        EXPECT_TRUE(m_process.waitForStarted(30000)) << m_process.errorString().toStdString();
    }
    ~RunningApp() {
        if (running()) {
            kill();
            for (const QString& socket : m_sockets) {
                QLocalServer::removeServer(socket);
            }
        }
    }
    RunningApp(const RunningApp&) = delete;
    RunningApp& operator=(const RunningApp&) = delete;

    bool running() const { return m_process.state() == QProcess::Running; }
    bool ended() const { return m_process.state() == QProcess::NotRunning; }
    int exitCode() const {
        return m_process.exitStatus() == QProcess::NormalExit ? m_process.exitCode() : -1;
    }
    QString errors() { return QString::fromUtf8(m_process.readAllStandardError()); }
    // Stops (SIGSTOP) or continues (SIGCONT) the process.
    void signal(int number) { ::kill(pid_t(m_process.processId()), number); }
    void kill() {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(30000);
        }
    }

private:
    QStringList m_sockets;
    QProcess m_process;
};

// Generous, for a sanitizer build on a loaded machine: a holder answers once its window is up.
constexpr int holderUpMs = 120000;

// An application holds the home's data folder and answers a later start (this test acting as
// one, once the folder's lock is there: a free folder it would take itself): it is up, its
// window brought forward.
bool holderAnswers(const UserHome& home) {
    const QString lock = home.dataDir() + QLatin1Char('/') + SingleInstance::lockFileName();
    return waitUntil([&lock] { return QFile::exists(lock); }, holderUpMs) &&
           SingleInstance::claim(home.dataDir(), holderUpMs).outcome ==
               SingleInstance::Outcome::handedOver;
}

// The same, asked with the holder's own runtime folder in this process's environment (so that
// it is asked where it listens whatever else it does).
bool holderAnswers(const UserHome& home, const QString& runtimeFolder) {
    const char* name = "XDG_RUNTIME_DIR";
    const std::optional<QByteArray> was =
        qEnvironmentVariableIsSet(name) ? std::optional(qgetenv(name)) : std::nullopt;
    qputenv(name, QFile::encodeName(runtimeFolder));
    const bool answers = holderAnswers(home);
    if (was) {
        qputenv(name, *was);
    } else {
        qunsetenv(name);
    }
    return answers;
}

const QString broughtForward = QStringLiteral("its window was brought forward");

class OneApplicationPerDataFolder : public ::testing::Test {
protected:
    void SetUp() override {
#ifndef CORVELL_APP_DEVELOPER_OPTIONS
        GTEST_SKIP() << "the application is built without CORVELL_DEVELOPER_OPTIONS";
#endif
    }
    const QStringList noBackend{QStringLiteral("--developer-no-content-backend")};
};

TEST_F(OneApplicationPerDataFolder, ASecondStartBringsTheFirstForwardAndAKilledOnesFolderIsTaken) {
    UserHome home;
    RunningApp first(home);
    ASSERT_TRUE(holderAnswers(home));
    const QString lock = home.dataDir() + QLatin1Char('/') + SingleInstance::lockFileName();
    EXPECT_TRUE(QFile::exists(lock));

    // A second start on the same folder ends at once, with the first one's window forward; it
    // shows and reports nothing.
    const StartReport second = startApp(home, noBackend);
    ASSERT_TRUE(second.finished) << second.output.toStdString();
    EXPECT_EQ(second.exitCode, 0) << second.output.toStdString();
    EXPECT_FALSE(second.complete) << second.output.toStdString();
    EXPECT_TRUE(second.output.contains(broughtForward)) << second.output.toStdString();
    EXPECT_TRUE(first.running());

    // A start on another data folder runs beside it.
    UserHome elsewhere;
    const StartReport beside = startApp(elsewhere, noBackend);
    EXPECT_REPORTED(beside);

    // Killed, the first leaves its lock behind; the next start takes the folder over and runs,
    // and gives the folder back when it ends.
    first.kill();
    ASSERT_TRUE(QFile::exists(lock));
    const StartReport next = startApp(home, noBackend);
    EXPECT_REPORTED(next);
    EXPECT_FALSE(next.output.contains(broughtForward)) << next.output.toStdString();
    EXPECT_FALSE(QFile::exists(lock));
}

TEST_F(OneApplicationPerDataFolder, TwoStartsAtOnceRunOneApplication) {
    UserHome home;
    RunningApp one(home);
    RunningApp two(home);
    // One of them hands over to the other and ends; the other runs on and answers.
    ASSERT_TRUE(waitUntil([&] { return one.ended() || two.ended(); }, holderUpMs));
    RunningApp& ended = one.ended() ? one : two;
    RunningApp& runs = one.ended() ? two : one;
    EXPECT_EQ(ended.exitCode(), 0);
    EXPECT_TRUE(ended.errors().contains(broughtForward));
    EXPECT_TRUE(holderAnswers(home));
    EXPECT_TRUE(runs.running());
}

TEST_F(OneApplicationPerDataFolder, AStoppedFirstGetsAShortWaitThenAWindowAndMayStillAnswer) {
    UserHome home;
    RunningApp first(home);
    ASSERT_TRUE(holderAnswers(home));
    first.signal(SIGSTOP);

    // The second start waits a few seconds for the stopped one, then says so in a window (and
    // on standard error) and waits there for the user.
    QProcess second;
    second.setProcessEnvironment(home.environment());
    QElapsedTimer took;
    took.start();
    second.start(QStringLiteral(CORVELL_APP), noBackend);
    ASSERT_TRUE(second.waitForStarted(30000));
    QString errors;
    const bool told = waitUntil(
        [&] {
            errors += QString::fromUtf8(second.readAllStandardError());
            return errors.contains(QStringLiteral("Said so in a window"));
        },
        60000);
    const qint64 toldMs = took.elapsed();
    first.signal(SIGCONT);
    ASSERT_TRUE(told) << errors.toStdString();
    EXPECT_GE(toldMs, SingleInstance::defaultAnswerTimeoutMs);
    EXPECT_TRUE(errors.contains(QStringLiteral("did not answer in time"))) << errors.toStdString();
    EXPECT_EQ(second.state(), QProcess::Running); // the window waits for Quit

    // Continued, the first answers the request that waited: the second's window closes and it
    // ends, the first one's window forward.
    ASSERT_TRUE(second.waitForFinished(holderUpMs));
    errors += QString::fromUtf8(second.readAllStandardError());
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0) << errors.toStdString();
    EXPECT_TRUE(errors.contains(broughtForward)) << errors.toStdString();
    EXPECT_TRUE(first.running());
}

// A cleaner of the folder the socket lives in removed it under the running first one: that one
// listens again, and the second start still finds it in its first wait.
TEST_F(OneApplicationPerDataFolder, ASecondStartReachesAFirstWhoseSocketFileWasRemoved) {
    UserHome home;
    RunningApp first(home);
    ASSERT_TRUE(holderAnswers(home));
    const QString name = SingleInstance::socketName(home.dataDir());
    const QString socketFile =
        QDir::isAbsolutePath(name) ? name : QDir::tempPath() + QLatin1Char('/') + name;
    ASSERT_TRUE(QFile::remove(socketFile));

    const StartReport second = startApp(home, noBackend);
    ASSERT_TRUE(second.finished) << second.output.toStdString();
    EXPECT_EQ(second.exitCode, 0) << second.output.toStdString();
    EXPECT_TRUE(second.output.contains(broughtForward)) << second.output.toStdString();
    EXPECT_FALSE(second.output.contains(QStringLiteral("Said so in a window")))
        << second.output.toStdString();
    EXPECT_TRUE(first.running());
    EXPECT_TRUE(QFileInfo::exists(socketFile));
}

// A second start that found the first one: it ended at once, the first one's window brought
// forward, and showed no window of its own.
#define EXPECT_HANDED_OVER(report)                                                                 \
    do {                                                                                           \
        ASSERT_TRUE((report).finished) << (report).output.toStdString();                           \
        EXPECT_EQ((report).exitCode, 0) << (report).output.toStdString();                          \
        EXPECT_FALSE((report).complete) << (report).output.toStdString();                          \
        EXPECT_TRUE((report).output.contains(broughtForward)) << (report).output.toStdString();    \
        EXPECT_FALSE((report).output.contains(QStringLiteral("Said so in a window")))              \
            << (report).output.toStdString();                                                      \
    } while (false)

// A second start whose environment names another runtime folder than the first one's, or none
// (a su shell, cron, a cleared environment), still finds the first one: it brings it forward
// and ends, never showing the no-answer window.
TEST_F(OneApplicationPerDataFolder, ASecondStartWithAnotherRuntimeFolderOrNoneFindsTheFirst) {
    UserHome home;
    TempDir firstRuntime;
    TempDir otherRuntime;
    RunningApp first(home, withRuntimeFolder(home.environment(), firstRuntime.path()));
    ASSERT_TRUE(holderAnswers(home, firstRuntime.path()));
    const QString bare = QFileInfo(SingleInstance::socketName(home.dataDir())).fileName();
    const std::optional<PathHolds> inRuntime = whatIsAt(firstRuntime.filePath(bare));
    ASSERT_TRUE(inRuntime && S_ISSOCK(inRuntime->type)); // it listens in its runtime folder

    const struct {
        const char* what;
        std::optional<QString> runtimeFolder;
    } cases[] = {
        {"the same runtime folder", firstRuntime.path()},
        {"no runtime folder", std::nullopt},
        {"another runtime folder", otherRuntime.path()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const StartReport second =
            startApp(withRuntimeFolder(home.environment(), c.runtimeFolder), noBackend);
        EXPECT_HANDED_OVER(second);
        EXPECT_TRUE(first.running());
    }
}

// A file and a link renamed over the first one's two sockets (in its runtime folder and in the
// temporary folder), then the other way round: it listens on each again, and later starts with
// its runtime folder and without one reach it.
TEST_F(OneApplicationPerDataFolder, ASecondStartReachesAFirstWhoseSocketsWereRenamedOver) {
    UserHome home;
    TempDir runtime;
    TempDir planted;
    const QProcessEnvironment environment = withRuntimeFolder(home.environment(), runtime.path());
    RunningApp first(home, environment);
    ASSERT_TRUE(holderAnswers(home, runtime.path()));
    const QString bare = QFileInfo(SingleInstance::socketName(home.dataDir())).fileName();
    const QStringList sockets{runtime.filePath(bare), QDir::tempPath() + QLatin1Char('/') + bare};
    // Where the link leads: a socket of this user's that never answers.
    QLocalServer silent;
    ASSERT_TRUE(silent.listen(planted.filePath(QStringLiteral("silent"))));

    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        QList<std::optional<PathHolds>> put;
        for (qsizetype i = 0; i < sockets.size(); ++i) {
            const std::optional<PathHolds> was = whatIsAt(sockets.at(i));
            ASSERT_TRUE(was && S_ISSOCK(was->type)) << sockets.at(i).toStdString();
            const QString made = planted.filePath(QStringLiteral("put%1-%2").arg(round).arg(i));
            if ((i == 0) == (round == 0)) {
                ASSERT_TRUE(planted.writeFile(QFileInfo(made).fileName(), "not a socket"));
            } else {
                ASSERT_TRUE(QFile::link(silent.fullServerName(), made));
            }
            // What is put there is known before the rename (a rename keeps the file): the holder
            // may listen there again before the path could be looked at afterwards.
            put.append(whatIsAt(made));
            ASSERT_TRUE(put.last() && !S_ISSOCK(put.last()->type));
            ASSERT_EQ(::rename(QFile::encodeName(made).constData(),
                               QFile::encodeName(sockets.at(i)).constData()),
                      0);
        }
        // Each path holds a socket again, not what was put there.
        ASSERT_TRUE(waitUntil(
            [&] {
                for (qsizetype i = 0; i < sockets.size(); ++i) {
                    const std::optional<PathHolds> now = whatIsAt(sockets.at(i));
                    if (!now || !S_ISSOCK(now->type) || now == put.at(i)) {
                        return false;
                    }
                }
                return true;
            },
            holderUpMs));
        for (const std::optional<QString>& runtimeFolder :
             {std::optional<QString>(runtime.path()), std::optional<QString>()}) {
            SCOPED_TRACE(runtimeFolder ? "with its runtime folder" : "without a runtime folder");
            const StartReport second =
                startApp(withRuntimeFolder(home.environment(), runtimeFolder), noBackend);
            EXPECT_HANDED_OVER(second);
        }
        EXPECT_TRUE(first.running());
    }
    EXPECT_FALSE(silent.hasPendingConnections());
}

// The first one had taken the folder's lock but did not listen yet when the second start gave
// up on it (this test is that first one): the second start's window keeps asking, and once the
// first one listens and answers, the window closes and the second start ends.
TEST_F(OneApplicationPerDataFolder, ASecondStartsWindowClosesOnceAFirstThatWasStartingAnswers) {
    UserHome home;
    ASSERT_TRUE(QDir().mkpath(home.dataDir()));
    QLockFile starting(home.dataDir() + QLatin1Char('/') + SingleInstance::lockFileName());
    ASSERT_TRUE(starting.tryLock(0));

    QProcess second;
    second.setProcessEnvironment(home.environment());
    second.start(QStringLiteral(CORVELL_APP), noBackend);
    ASSERT_TRUE(second.waitForStarted(30000));
    QString errors;
    const auto readErrors = [&] {
        errors += QString::fromUtf8(second.readAllStandardError());
    };
    ASSERT_TRUE(waitUntil(
        [&] {
            readErrors();
            return errors.contains(QStringLiteral("Said so in a window"));
        },
        60000))
        << errors.toStdString();
    EXPECT_TRUE(errors.contains(QStringLiteral("cannot be reached"))) << errors.toStdString();
    EXPECT_EQ(second.state(), QProcess::Running);

    // Up now, it listens and answers the request that comes.
    QLocalServer first;
    QLocalServer::removeServer(SingleInstance::socketName(home.dataDir()));
    ASSERT_TRUE(first.listen(SingleInstance::socketName(home.dataDir())));
    ASSERT_TRUE(waitUntil([&] { return first.hasPendingConnections(); }, 60000));
    QLocalSocket* peer = first.nextPendingConnection();
    ASSERT_TRUE(waitUntil([peer] { return peer->canReadLine(); }, 60000));
    EXPECT_EQ(peer->readLine(), QByteArray("show\n"));
    peer->write("shown\n");
    peer->flush();

    ASSERT_TRUE(waitUntil(
        [&] {
            readErrors();
            return second.state() == QProcess::NotRunning;
        },
        holderUpMs))
        << errors.toStdString();
    readErrors();
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0) << errors.toStdString();
    EXPECT_TRUE(errors.contains(broughtForward)) << errors.toStdString();
}

TEST_F(OneApplicationPerDataFolder, ALockFromAnotherHostOrACopiedFolderDoesNotKeepItFromStarting) {
    // Restored from a backup of another machine while the application ran there.
    UserHome restored;
    ASSERT_TRUE(QDir().mkpath(restored.dataDir()));
    {
        QFile lock(restored.dataDir() + QLatin1Char('/') + SingleInstance::lockFileName());
        ASSERT_TRUE(lock.open(QIODevice::WriteOnly));
        lock.write("1\ncorvell\nsome-other-host\n");
    }
    const StartReport report = startApp(restored, noBackend);
    EXPECT_REPORTED(report);
    EXPECT_FALSE(report.output.contains(broughtForward)) << report.output.toStdString();

    // A copy of a data folder made while its application runs: the lock names that running
    // process, which holds the other folder.
    UserHome original;
    RunningApp running(original);
    ASSERT_TRUE(holderAnswers(original));
    UserHome copy;
    ASSERT_TRUE(QDir().mkpath(copy.dataDir()));
    const QString lockName = QLatin1Char('/') + SingleInstance::lockFileName();
    ASSERT_TRUE(QFile::copy(original.dataDir() + lockName, copy.dataDir() + lockName));
    const StartReport copied = startApp(copy, noBackend);
    EXPECT_REPORTED(copied);
    EXPECT_FALSE(copied.output.contains(broughtForward)) << copied.output.toStdString();
    EXPECT_TRUE(running.running());
}

} // namespace

} // namespace integration_app_start_test
