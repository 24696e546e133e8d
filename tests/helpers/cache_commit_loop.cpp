// The committing side of the kill test. Driven through its standard input, one command a line:
//
//     start   fork a child that commits two chunk sets in turn, without end, into the content
//             cache below the folder given; prints "child <pid>", and the child prints
//             "committed <version>" after each commit that succeeded. The test then ends the
//             child with SIGKILL at a moment of its choosing.
//     reap    wait for that child to end; prints "reaped".
//     optional <n>
//             fork a child that installs the optional chunk set optionalSetB() over whatever
//             is installed, and stops before the n-th change it makes to the files or the
//             preferences (a write, a removal or a move): it prints "child <pid>", then
//             "paused <n>" and waits there to be killed, or "finished" when the commit makes
//             fewer changes than n.
//     remove <n>
//             the same for a removal of whatever optional chunks are installed.
//
// The end of the input ends the program (and a child still running). Forking a process that
// is already loaded lets each round start at once; a child stops by itself after 60 s so
// that nothing outlives a broken test run.
//
//     cache_commit_loop <data folder> <preference file>

#include "helpers/cache_chunk_sets.h"
#include "helpers/forwarding_stores.h"
#include "system/platform/app_files.h"
#include "system/platform/clock.h"
#include "system/platform/preference_store.h"
#include "system/services/content_cache_store.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <csignal>
#include <cstdio>
#include <iostream>
#include <string>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

void say(const std::string& line) {
    std::fputs((line + "\n").c_str(), stdout);
    std::fflush(stdout);
}

// Counts the changes of the files and preferences below it and stops the process for good
// before the one numbered `stopAt`.
struct ChangeCounter {
    int changes = 0;
    int stopAt = 0;

    void beforeChange() {
        if (++changes == stopAt) {
            say("paused " + std::to_string(stopAt));
            for (;;) {
                ::pause(); // until SIGKILL
            }
        }
    }
};

class PausingFiles final : public cache_test::ForwardingAppFiles {
public:
    PausingFiles(AppFilesPtr inner, std::shared_ptr<ChangeCounter> counter)
        : ForwardingAppFiles(std::move(inner)), m_counter(std::move(counter)) {}

    QCoro::Task<bool> writeTextAtomically(QString path, QString text) override {
        m_counter->beforeChange();
        return m_inner->writeTextAtomically(path, text);
    }
    QCoro::Task<bool> move(QString from, QString to) override {
        m_counter->beforeChange();
        return m_inner->move(from, to);
    }
    QCoro::Task<bool> remove(QString path) override {
        m_counter->beforeChange();
        return m_inner->remove(path);
    }

private:
    std::shared_ptr<ChangeCounter> m_counter;
};

class PausingPreferences final : public cache_test::ForwardingPreferences {
public:
    PausingPreferences(PreferenceStorePtr inner, std::shared_ptr<ChangeCounter> counter)
        : ForwardingPreferences(std::move(inner)), m_counter(std::move(counter)) {}

    QCoro::Task<bool> setString(QString key, QString value) override {
        m_counter->beforeChange();
        return m_inner->setString(key, value);
    }
    QCoro::Task<bool> setStringList(QString key, QStringList value) override {
        m_counter->beforeChange();
        return m_inner->setStringList(key, value);
    }
    QCoro::Task<bool> setBool(QString key, bool value) override {
        m_counter->beforeChange();
        return m_inner->setBool(key, value);
    }
    QCoro::Task<bool> remove(QString key) override {
        m_counter->beforeChange();
        return m_inner->remove(key);
    }
    QCoro::Task<bool> writeStrings(QMap<QString, std::optional<QString>> changes) override {
        m_counter->beforeChange();
        return m_inner->writeStrings(changes);
    }

private:
    std::shared_ptr<ChangeCounter> m_counter;
};

// Installs optionalSetB(), or removes what is installed, stopping before change `stopAt`.
QCoro::Task<> changeOptionalPausing(QString folder, QString preferencesPath, int stopAt,
                                    bool removal) {
    const PreferenceStorePtr preferences = co_await openPreferenceStore(preferencesPath);
    auto counter = std::make_shared<ChangeCounter>();
    counter->stopAt = stopAt;
    ContentCacheStore store(std::make_shared<PausingPreferences>(preferences, counter),
                            std::make_shared<PausingFiles>(makeLocalAppFiles(folder), counter),
                            std::make_shared<SystemClock>());
    bool done = false;
    if (removal) {
        done = co_await store.clearOptionalChunks();
    } else {
        const cache_test::ChunkSet set = cache_test::optionalSetB();
        const ChunkChecksums checksums = set.checksums();
        const ChunkTexts texts = set.texts();
        done = co_await store.commitOptionalChunks(checksums, texts);
    }
    say(done ? "finished" : "failed");
    QCoreApplication::exit(0);
}

int runOptionalChild(int argc, char** argv, int stopAt, bool removal) {
    QCoreApplication app(argc, argv);
    const QString folder = QString::fromLocal8Bit(argv[1]);
    const QString preferencesPath = QString::fromLocal8Bit(argv[2]);
    QTimer::singleShot(0, [folder, preferencesPath, stopAt, removal] {
        changeOptionalPausing(folder, preferencesPath, stopAt, removal);
    });
    return app.exec();
}

QCoro::Task<> commitForever(QString folder, QString preferencesPath,
                            QList<cache_test::ChunkSet> sets) {
    const PreferenceStorePtr preferences = co_await openPreferenceStore(preferencesPath);
    const auto clock = std::make_shared<SystemClock>();
    ContentCacheStore store(preferences, makeLocalAppFiles(folder), clock);
    QElapsedTimer running;
    running.start();
    // Start with the set that is not stored now, so that every child's first commit switches
    // the snapshot, however slowly the machine runs.
    const std::optional<QString> current = co_await store.readManifestJson();
    const int first = current && *current == sets[0].manifestJson() ? 1 : 0;
    for (int round = first; running.elapsed() < 60000; ++round) {
        const cache_test::ChunkSet& set = sets[round % sets.size()];
        // Never earlier than the check stored by the child before this one.
        QDateTime checkedAt = clock->now();
        if (const auto stored = store.readLastCheckedAt(); stored && *stored >= checkedAt) {
            checkedAt = stored->addMSecs(1);
        }
        const ChunkChecksums checksums = set.checksums();
        const ChunkTexts texts = set.texts();
        const QString manifest = set.manifestJson();
        const bool committed = co_await store.commitChunkSet(checkedAt, checksums, texts,
                                                             set.version, manifest, checkedAt);
        if (committed) {
            say("committed " + set.version.toStdString());
        }
    }
    QCoreApplication::exit(0);
}

int runChild(int argc, char** argv, const QList<cache_test::ChunkSet>& sets) {
    QCoreApplication app(argc, argv);
    const QString folder = QString::fromLocal8Bit(argv[1]);
    const QString preferencesPath = QString::fromLocal8Bit(argv[2]);
    QTimer::singleShot(
        0, [folder, preferencesPath, sets] { commitForever(folder, preferencesPath, sets); });
    return app.exec();
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: cache_commit_loop <data folder> <preference file>\n");
        return 2;
    }
    // Made before any child exists, so that every child starts committing at once. Nothing
    // here starts a thread, so forking stays safe.
    const QList<cache_test::ChunkSet> sets = {cache_test::killSetA(), cache_test::killSetB()};
    pid_t child = 0;
    std::string command;
    while (std::getline(std::cin, command)) {
        if (command == "start" && child == 0) {
            child = fork();
            if (child < 0) {
                std::perror("fork");
                return 1;
            }
            if (child == 0) {
                return runChild(argc, argv, sets);
            }
            say("child " + std::to_string(child));
        } else if ((command.rfind("optional ", 0) == 0 || command.rfind("remove ", 0) == 0) &&
                   child == 0) {
            const bool removal = command.rfind("remove ", 0) == 0;
            const int stopAt = std::stoi(command.substr(command.find(' ') + 1));
            child = fork();
            if (child < 0) {
                std::perror("fork");
                return 1;
            }
            if (child == 0) {
                return runOptionalChild(argc, argv, stopAt, removal);
            }
            say("child " + std::to_string(child));
        } else if (command == "reap" && child > 0) {
            int status = 0;
            waitpid(child, &status, 0);
            child = 0;
            say("reaped");
        }
    }
    if (child > 0) {
        kill(child, SIGKILL);
        waitpid(child, nullptr, 0);
    }
    return 0;
}
