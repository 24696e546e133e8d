// Start-up of the application binary: the time from starting the process to the home screen
// drawn (reported by the application itself, --report-start), with the generated content of
// about 30 MB in the cache against the same start with an empty cache, interleaved, on the
// offscreen platform, without a content back end (neither start waits for the network). Each
// figure is the minimum of several repetitions:
//   cached start / empty-cache start (<= 2)
//
//   startup_bench --app PATH --cached-home DIR [--reps N]
// DIR is a home folder whose application data folder (.local/share/Corvell/Corvell) holds the
// cache (sync_bench fill-cache); the empty-cache starts each get a new home folder.

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <limits>
#include <optional>

namespace {

struct Start {
    double ms = 0;
    long drugs = -1;
};

long long steadyNanoseconds() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

QProcessEnvironment homeEnvironment(const QString& home) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), home);
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/.config"));
    env.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/.local/share"));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), home + QStringLiteral("/.cache"));
    env.insert(QStringLiteral("XDG_STATE_HOME"), home + QStringLiteral("/.local/state"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    return env;
}

// One start of the application in `home`; nothing when it did not report.
std::optional<Start> startOnce(const QString& app, const QString& home) {
    QProcess process;
    process.setProcessEnvironment(homeEnvironment(home));
    process.setProcessChannelMode(QProcess::SeparateChannels);
    const long long started = steadyNanoseconds();
    process.start(
        app, {QStringLiteral("--report-start"), QStringLiteral("--developer-no-content-backend")});
    if (!process.waitForFinished(180000) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0) {
        process.kill();
        process.waitForFinished(5000);
        std::fprintf(stderr, "startup_bench: the application did not report:\n%s\n",
                     process.readAllStandardError().right(2000).constData());
        return std::nullopt;
    }
    Start start;
    std::optional<long long> drawn;
    for (const QByteArray& line : process.readAllStandardOutput().split('\n')) {
        if (line.startsWith("home-drawn-ns=")) {
            drawn = line.mid(14).toLongLong();
        } else if (line.startsWith("drugs=")) {
            start.drugs = line.mid(6).toLong();
        }
    }
    if (!drawn) {
        std::fprintf(stderr, "startup_bench: no home-drawn line\n");
        return std::nullopt;
    }
    start.ms = double(*drawn - started) / 1e6;
    return start;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    QString appPath;
    QString cachedHome;
    int reps = 5;
    for (qsizetype i = 1; i + 1 < args.size(); i += 2) {
        if (args.at(i) == QStringLiteral("--app")) {
            appPath = args.at(i + 1);
        } else if (args.at(i) == QStringLiteral("--cached-home")) {
            cachedHome = args.at(i + 1);
        } else if (args.at(i) == QStringLiteral("--reps")) {
            reps = std::max(1, args.at(i + 1).toInt());
        }
    }
    if (appPath.isEmpty() || cachedHome.isEmpty()) {
        std::fprintf(stderr, "usage: startup_bench --app PATH --cached-home DIR [--reps N]\n");
        return 2;
    }

    double empty = std::numeric_limits<double>::infinity();
    double cached = std::numeric_limits<double>::infinity();
    long cachedDrugs = -1;
    // A first start of each kind warms the file cache and the font cache; it is not counted.
    for (int rep = 0; rep <= reps; ++rep) {
        QTemporaryDir fresh;
        const std::optional<Start> a = startOnce(appPath, fresh.path());
        const std::optional<Start> b = startOnce(appPath, cachedHome);
        if (!a || !b) {
            return 1;
        }
        if (a->drugs != 0) {
            std::fprintf(stderr, "startup_bench: the empty-cache start shows %ld drugs\n",
                         a->drugs);
            return 1;
        }
        if (b->drugs <= 0) {
            std::fprintf(stderr, "startup_bench: the cached start shows no drugs\n");
            return 1;
        }
        cachedDrugs = b->drugs;
        if (rep > 0) {
            empty = std::min(empty, a->ms);
            cached = std::min(cached, b->ms);
        }
    }
    const double ratio = cached / empty;
    std::printf("process start to home screen drawn (minimum of %d starts each)\n", reps);
    std::printf("  empty cache                      %8.1f ms\n", empty);
    std::printf("  generated content cached         %8.1f ms  (%ld drugs on the drug list)\n",
                cached, cachedDrugs);
    std::printf("  %-58s %6.2fx  (target <= 2x) %s\n", "cached start / empty-cache start", ratio,
                ratio <= 2 ? "ok" : "OVER");
    return 0;
}
