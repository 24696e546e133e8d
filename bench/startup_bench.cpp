// Start-up of the application binary, with the generated content in the cache against the same
// start with an empty cache, interleaved, on the offscreen platform, without a content back end
// (neither start waits for the network). The application reports itself (--report-start): when
// the home screen was first drawn, when the whole catalog (market catalogue included), its
// syncs and the search and market indexes were done, the longest the interface thread did not
// turn its event loop from home drawn until a quiet moment after that (a 5 ms ticker), and its
// resident memory then and at its peak. Each figure is given as minimum and median of several
// repetitions, and as a ratio against a baseline of the same run:
//   cached start to home drawn      / empty-cache start to home drawn       (<= 1.3)
//   cached start to whole catalog   / empty-cache start to settled          (<= 3)
//   longest interface stall after home drawn, wall clock                   (<= 50 ms)
//     (beside it the longest gap in the interface thread's own processor time: on a busy
//     machine the wall clock also counts the time the thread waited for a core)
//   content's share of settled memory / the cached content's size on disk   (<= 3)
//     (the cached start's resident memory once settled minus the empty-cache start's)
// and, to tell how the start grows with the content, the content's own read and parse (every
// cached chunk file read and decoded as JSON, one after the other, in this process) against the
// empty-cache start.
//
//   startup_bench --app PATH --cached-home DIR [--reps N] [--label TEXT] [--catalog-target R]
// R, when given, is the target of the whole catalog against the empty start (the base scale
// has one; larger ones print the ratio alone).
// DIR is a home folder whose application data folder (.local/share/Corvell/Corvell) holds the
// cache (sync_bench fill-cache); the empty-cache starts each get a new home folder.

#include "core/services/json_reader.h"
#include "spread.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <optional>
#include <vector>

namespace {

struct Start {
    double homeMs = 0;
    double settledMs = 0;
    double stallMs = -1;
    double stallOwnMs = -1;
    double rssKib = -1;
    double peakKib = -1;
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
    if (!process.waitForFinished(600000) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0) {
        process.kill();
        process.waitForFinished(5000);
        std::fprintf(stderr, "startup_bench: the application did not report:\n%s\n",
                     process.readAllStandardError().right(2000).constData());
        return std::nullopt;
    }
    Start start;
    std::optional<long long> drawn, settled;
    for (const QByteArray& line : process.readAllStandardOutput().split('\n')) {
        if (line.startsWith("home-drawn-ns=")) {
            drawn = line.mid(14).toLongLong();
        } else if (line.startsWith("settled-ns=")) {
            settled = line.mid(11).toLongLong();
        } else if (line.startsWith("longest-stall-ms=")) {
            start.stallMs = line.mid(17).toDouble();
        } else if (line.startsWith("longest-stall-own-ms=")) {
            start.stallOwnMs = line.mid(21).toDouble();
        } else if (line.startsWith("rss-kib=")) {
            const QList<QByteArray> parts = line.split(' ');
            start.rssKib = parts.value(0).mid(8).toDouble();
            start.peakKib = parts.value(1).mid(13).toDouble();
        } else if (line.startsWith("drugs=")) {
            start.drugs = line.mid(6).toLong();
        }
    }
    if (!drawn || !settled) {
        std::fprintf(stderr, "startup_bench: no home-drawn or settled line\n");
        return std::nullopt;
    }
    start.homeMs = double(*drawn - started) / 1e6;
    start.settledMs = double(*settled - started) / 1e6;
    return start;
}

// The cached chunk files of the cache below `home`.
QStringList chunkFiles(const QString& home) {
    QStringList files;
    QDirIterator it(home + QStringLiteral("/.local/share/Corvell/Corvell/content_chunks"),
                    {QStringLiteral("*.json")}, QDir::Files);
    while (it.hasNext()) {
        files.append(it.next());
    }
    return files;
}

qint64 contentBytes(const QStringList& files) {
    qint64 total = 0;
    for (const QString& file : files) {
        total += QFileInfo(file).size();
    }
    return total;
}

// Every chunk file read and decoded as JSON, one after the other.
double readAndParseMs(const QStringList& files) {
    QElapsedTimer timer;
    timer.start();
    for (const QString& path : files) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            return -1;
        }
        const nlohmann::ordered_json value = json_reader::parse(file.readAll());
        if (value.is_discarded()) {
            return -1;
        }
    }
    return timer.nsecsElapsed() / 1e6;
}

void line(const char* what, const Spread& s, const char* unit) {
    std::printf("  %-44s min %9.1f  median %9.1f %s\n", what, s.min(), s.median(), unit);
}

void ratio(const char* what, double minRatio, double medianRatio, double target) {
    std::printf("  %-52s min %6.2fx  median %6.2fx  (target <= %gx) %s\n", what, minRatio,
                medianRatio, target, minRatio <= target ? "ok" : "OVER");
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    QString appPath;
    QString cachedHome;
    QString label;
    int reps = 5;
    double catalogTarget = 0; // none
    for (qsizetype i = 1; i + 1 < args.size(); i += 2) {
        if (args.at(i) == QStringLiteral("--app")) {
            appPath = args.at(i + 1);
        } else if (args.at(i) == QStringLiteral("--cached-home")) {
            cachedHome = args.at(i + 1);
        } else if (args.at(i) == QStringLiteral("--reps")) {
            reps = std::max(1, args.at(i + 1).toInt());
        } else if (args.at(i) == QStringLiteral("--label")) {
            label = args.at(i + 1);
        } else if (args.at(i) == QStringLiteral("--catalog-target")) {
            catalogTarget = args.at(i + 1).toDouble();
        }
    }
    if (appPath.isEmpty() || cachedHome.isEmpty()) {
        std::fprintf(stderr, "usage: startup_bench --app PATH --cached-home DIR [--reps N] "
                             "[--label TEXT] [--catalog-target R]\n");
        return 2;
    }
    const QStringList files = chunkFiles(cachedHome);
    const qint64 bytes = contentBytes(files);
    if (files.isEmpty() || bytes <= 0) {
        std::fprintf(stderr, "startup_bench: no cached content below %s\n", qPrintable(cachedHome));
        return 1;
    }

    Spread emptyHome, emptySettled, cachedHome_, cachedSettled, stall, rss, peak, readParse;
    Spread emptyRss, contentShare, stallOwn, emptyStall, emptyStallOwn;
    long cachedDrugs = -1;
    // A first round warms the file cache and the font cache; it is not counted.
    for (int rep = 0; rep <= reps; ++rep) {
        QTemporaryDir fresh;
        const std::optional<Start> a = startOnce(appPath, fresh.path());
        const std::optional<Start> b = startOnce(appPath, cachedHome);
        const double parse = readAndParseMs(files);
        if (!a || !b || parse < 0) {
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
            emptyHome.take(a->homeMs);
            emptySettled.take(a->settledMs);
            cachedHome_.take(b->homeMs);
            cachedSettled.take(b->settledMs);
            stall.take(b->stallMs);
            stallOwn.take(b->stallOwnMs);
            emptyStall.take(a->stallMs);
            emptyStallOwn.take(a->stallOwnMs);
            rss.take(b->rssKib / 1024.0);
            emptyRss.take(a->rssKib / 1024.0);
            contentShare.take((b->rssKib - a->rssKib) / 1024.0);
            peak.take(b->peakKib / 1024.0);
            readParse.take(parse);
        }
    }
    const double mb = bytes / 1048576.0;
    std::printf("start-up %s: %.1f MB of cached content in %lld chunk files, %ld drugs shown; "
                "%d interleaved repetitions\n",
                qPrintable(label), mb, static_cast<long long>(files.size()), cachedDrugs, reps);
    line("empty cache: process start to home drawn", emptyHome, "ms");
    line("empty cache: process start to settled", emptySettled, "ms");
    line("cached: process start to home drawn", cachedHome_, "ms");
    line("cached: process start to whole catalog", cachedSettled, "ms");
    line("empty cache: longest interface stall, wall", emptyStall, "ms");
    line("empty cache: longest interface stall, own", emptyStallOwn, "ms");
    line("cached: longest interface stall after home", stall, "ms");
    line("cached: longest stall, thread's own time", stallOwn, "ms");
    line("empty cache: resident memory once settled", emptyRss, "MB");
    line("cached: resident memory once settled", rss, "MB");
    line("content's share of settled memory", contentShare, "MB");
    line("cached: peak resident memory", peak, "MB");
    line("the content's read and parse alone", readParse, "ms");
    ratio("cached home drawn / empty-cache home drawn", cachedHome_.min() / emptyHome.min(),
          cachedHome_.median() / emptyHome.median(), 1.3);
    if (catalogTarget > 0) {
        ratio("cached whole catalog / empty-cache settled",
              cachedSettled.min() / emptySettled.min(),
              cachedSettled.median() / emptySettled.median(), catalogTarget);
    } else {
        std::printf("  %-52s min %6.2fx  median %6.2fx\n",
                    "cached whole catalog / empty-cache settled",
                    cachedSettled.min() / emptySettled.min(),
                    cachedSettled.median() / emptySettled.median());
    }
    // The verdict is the wall-clock median's, as the interface gaps' is; where only the own
    // time keeps within the bound, the thread waited for a core, which is named beside it.
    std::printf("  %-52s min %6.1fms median %6.1fms (target <= 50 ms) %s\n",
                "longest interface stall after home drawn", stall.min(), stall.median(),
                stall.median() <= 50      ? "ok"
                : stallOwn.median() <= 50 ? "OVER (own time within 50 ms)"
                                          : "OVER");
    std::printf("  %-52s min %6.1fms median %6.1fms\n",
                "  the same, the thread's own processor time", stallOwn.min(), stallOwn.median());
    ratio("content's share of settled memory / content on disk", contentShare.min() / mb,
          contentShare.median() / mb, 3);
    std::printf("  %-52s min %6.2fx  median %6.2fx\n", "settled resident memory / content on disk",
                rss.min() / mb, rss.median() / mb);
    std::printf("  %-52s min %6.2fx  median %6.2fx\n", "peak resident memory / content on disk",
                peak.min() / mb, peak.median() / mb);
    std::printf("  %-52s min %6.2fx  median %6.2fx\n",
                "content read and parse / empty-cache home drawn",
                readParse.min() / emptyHome.min(), readParse.median() / emptyHome.median());
    return 0;
}
