// Sync benchmark against the real back end (PocketBase behind nginx on 127.0.0.1, started by
// scripts/bench with the generated content of about 30 MB): each measure is a ratio against a
// baseline of the same run, from the smallest time of several interleaved repetitions.
//   full sync (content and market catalogue) / curl fetching the same records    (target <= 2,
//                                                          --sync-target: scripts/bench asks
//                                                          1.5 at the base scale)
//   loading the cached content               / reading the cache's files alone   (target <= 3)
//   peak memory of loading the cache (parse, link validation, merge, overlay)
//                                            / the cached text's size            (target <= 4)
//
//   sync_bench generate DIR [--scale F]          writes the content folder (F times the
//                                                default counts of drugs and products)
//   sync_bench measure --base-url URL --ca-cert FILE [--reps N] [--sync-target R]
//                                                (R: the sync / curl target, default 2)
//   sync_bench load-peak DIR                     (internal) loads the cache in DIR, prints KiB
//   sync_bench fill-cache CONTENT DIR            fills a cache folder from a content folder, as
//                                                a sync would, without a back end
//   sync_bench timeline --base-url URL --ca-cert FILE [--reps N]
//                                                full syncs alone, each with the times (ms from
//                                                its start) at which every request was sent,
//                                                its answer was in and its decoding done, and
//                                                the phases' ends (for profiling)

#include "core/data/l10n/i18n.h"
#include "core/models/content_catalog.h"
#include "core/models/content_manifest.h"
#include "core/services/canonical_json.h"
#include "core/services/json_reader.h"
#include "spread.h"
#include "support/generated_content.h"
#include "system/platform/app_files.h"
#include "system/platform/preference_store.h"
#include "system/services/content_sync_service.h"
#include "system/services/remote_config_http.h"

#include <QCoreApplication>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QSslCertificate>
#include <QTemporaryDir>
#include <QUrlQuery>

#include <malloc.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <exception>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <vector>

namespace {

using namespace std::chrono_literals;

// Runs the event loop until the task completes; its value.
template <class T> T await(QCoro::Task<T> task) {
    std::optional<T> result;
    std::exception_ptr error;
    QEventLoop loop;
    // The coroutine takes all it needs as parameters and captures nothing: parameters are kept in
    // its frame, while captures would die with the lambda object at the end of this statement. The
    // pointers to locals stay valid because await does not return before the coroutine is through
    // with them.
    auto runner = [](QCoro::Task<T> inner, std::optional<T>* out, std::exception_ptr* failure,
                     QEventLoop* done) -> QCoro::Task<> {
        try {
            out->emplace(co_await inner);
        } catch (...) {
            *failure = std::current_exception();
        }
        // Reached after a value and after an exception alike, so a failing task also ends the
        // wait.
        done->quit();
    }(std::move(task), &result, &error, &loop);
    // A task that never suspends has finished by now, and its quit() came before the loop ran,
    // where it has no effect. Entering exec() then would wait forever.
    if (!result && !error) {
        loop.exec();
    }
    // The task's exception reaches the caller as if the call had been an ordinary synchronous one.
    if (error) {
        std::rethrow_exception(error);
    }
    return std::move(*result);
}

// Kibibytes of a /proc/self/status line ("VmHWM:", "VmRSS:").
long statusKib(const char* field) {
    // Gives -1 when the file cannot be opened or has no such line. For "VmRSS:   61234 kB" the
    // field name is cut off, the rest is trimmed to "61234 kB", and the part before the space
    // gives 61234.
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) {
        return -1;
    }
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(field)) {
            return line.mid(static_cast<int>(qstrlen(field))).trimmed().split(' ').first().toLong();
        }
    }
    return -1;
}

// Resets the high-water mark of the resident set to the current size.
void resetPeak() {
    // Writing 5 is the kernel's command for this reset. When the file cannot be opened nothing
    // changes, and VmHWM still covers the process from its start.
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly)) {
        clear.write("5");
    }
}

// Both the network runs and the plain cache load get their service here, so they share the same
// time limits and file layout. The cache lambda holds its own copy of root because it is called
// after this function has returned.
ContentSyncService serviceFor(const QString& baseUrl, const QList<QSslCertificate>& trust,
                              const QString& root) {
    ContentSyncService service;
    service.baseUrl = baseUrl;
    service.requestTimeout = 30s;
    service.payloadTimeout = 120s;
    HttpClientOptions options;
    options.extraCaCertificates = trust;
    service.fetchJson = remote_config_http::fetcher(options);
    service.cacheFiles = [root] {
        return makeLocalAppFiles(root);
    };
    return service;
}

// The preference file lies in the same root as the cached chunks, so one folder is a complete
// cache that can be loaded, measured or removed as a unit.
PreferenceStorePtr openPreferences(const QString& root) {
    return await(openPreferenceStore(root + QStringLiteral("/preferences.ini")));
}

// The cache load of a start, with the overlay the catalog state holder installs.
ContentCatalog loadCache(const QString& root, const ContentCatalog& bundled) {
    // The base address and the trust list stay empty: this path asks only for the cached catalog.
    const ContentSyncService service = serviceFor(QString(), {}, root);
    ContentSyncResult result = await(service.resolveCachedCatalog(openPreferences(root), bundled));
    // The overlay is shared by the whole process and stays installed after the return. The
    // language map is requested at once so that its cost counts towards the measured load.
    i18n::setRemoteLocalizationOverlay(result.catalog().localizationTree());
    (void)i18n::langMap(QStringLiteral("tr"));
    return result.catalog();
}

// Every file of the cache folder read whole, and the bytes read.
qint64 readFiles(const QString& root) {
    // Searches from the root downwards, so the preference file is read too. The byte count also
    // lets measure() notice an empty cache.
    qint64 bytes = 0;
    QDirIterator it(root, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile file(it.next());
        if (file.open(QIODevice::ReadOnly)) {
            bytes += file.readAll().size();
        }
    }
    return bytes;
}

// The same files decoded by the JSON reader (all but the preference file).
qint64 decodeFiles(const QString& root) {
    // Sums the number of top-level elements in each file. The figure only shows that something was
    // decoded; it is not a count of records.
    qint64 values = 0;
    QDirIterator it(root + QStringLiteral("/content_chunks"), QDir::Files);
    while (it.hasNext()) {
        QFile file(it.next());
        if (file.open(QIODevice::ReadOnly)) {
            values += json_reader::parse(file.readAll()).size();
        }
    }
    return values;
}

qint64 chunkTextBytes(const QString& root) {
    qint64 bytes = 0;
    QDirIterator it(root + QStringLiteral("/content_chunks"), QDir::Files);
    while (it.hasNext()) {
        // The iterator stands before the first entry until next() is called, so fileName() and
        // fileInfo() need this step first.
        it.next();
        // Manifests are left out because the sum is the divisor of the peak memory ratio, which is
        // taken against the chunk text alone.
        if (!it.fileName().startsWith(QStringLiteral("manifest."))) {
            bytes += it.fileInfo().size();
        }
    }
    return bytes;
}

double seconds(const QElapsedTimer& timer) {
    return timer.nsecsElapsed() / 1e9;
}

void ratio(const char* what, double value, double medianValue, double target) {
    // A zero baseline makes the quotient infinite or NaN. The negated comparison catches NaN as
    // well, since any comparison with NaN is false.
    if (!(value > 0) || !std::isfinite(value)) {
        std::printf("  %-52s    n/a\n", what);
    } else {
        // The verdict rests on the first value, the ratio of the minimums; the median is shown for
        // information. With 1.80 and 2.10 against a target of 2 the line says ok.
        std::printf("  %-52s min %6.2fx  median %6.2fx  (target <= %gx) %s\n", what, value,
                    medianValue, target, value <= target ? "ok" : "OVER");
    }
}

void ratio(const char* what, const Spread& a, const Spread& b, double target) {
    // Divides minimum by minimum and median by median, not repetition by repetition. Smallest
    // times of 3.0 s and 2.0 s give 1.50x even if they come from different rounds.
    ratio(what, a.min() / b.min(), a.median() / b.median(), target);
}

int generate(const QString& dir, double scale) {
    const generated_content::Size size = generated_content::Size::scaled(scale);
    const qint64 bytes = generated_content::writeContentFolder(dir, size);
    // A negative count is the writer's sign of failure; otherwise it is the number of bytes
    // reported below.
    if (bytes < 0) {
        std::fprintf(stderr, "sync_bench: cannot write %s\n", qPrintable(dir));
        return 1;
    }
    std::printf("generated %d drugs (3 languages) and %d market products in %d + %d chunks, "
                "%.1f MB of JSON\n",
                size.drugs, size.products, size.drugChunks, size.productChunks, bytes / 1e6);
    return 0;
}

// Fills a cache folder from a content folder without a back end, as a sync would leave it.
int fillCache(const QString& content, const QString& root) {
    QDir chunks(content + QStringLiteral("/chunks"));
    ChunkChecksums required, optional;
    ChunkTexts requiredTexts, optionalTexts;
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    for (const QString& name : chunks.entryList({QStringLiteral("*.json")}, QDir::Files)) {
        QFile file(chunks.filePath(name));
        if (!file.open(QIODevice::ReadOnly)) {
            return 1;
        }
        const QByteArray bytes = file.readAll();
        // Drops the five characters of ".json", so "abc.json" is stored under the key "abc".
        const QString key = name.chopped(5);
        // The checksum is taken from the decoded value, so white space between the tokens of the
        // file does not affect it. The text stored beside it is the file's own.
        const QString checksum = content_manifest::chunkContentChecksum(json_reader::parse(bytes));
        const bool isOptional = content_manifest::isOptionalChunkKey(key);
        (isOptional ? optional : required).insert(key, checksum);
        (isOptional ? optionalTexts : requiredTexts).insert(key, QString::fromUtf8(bytes));
        // Optional chunks stay out of the manifest's list; they reach the cache only through their
        // own commit below.
        if (!isOptional) {
            list.push_back({{"key", key.toStdString()}, {"checksum", checksum.toStdString()}});
        }
    }
    // The content version stands here and again in the commit call below. Change both together, or
    // the manifest and the committed set will carry different versions.
    const nlohmann::ordered_json manifest = {{"manifestSchemaVersion", 1},
                                             {"schemaVersion", 1},
                                             {"contentVersion", "2024.06.1"},
                                             {"chunks", list}};
    ContentCacheStore store(openPreferences(root), makeLocalAppFiles(root),
                            std::make_shared<SystemClock>());
    // The required set goes first, and the optional chunks are committed only if it succeeded.
    // Either failure gives exit code 1.
    const bool ok =
        await(store.commitChunkSet(
            QDateTime::currentDateTimeUtc(), required, requiredTexts, QStringLiteral("2024.06.1"),
            QString::fromUtf8(canonical_json::compactJsonEncode(manifest)), std::nullopt)) &&
        await(store.commitOptionalChunks(optional, optionalTexts));
    return ok ? 0 : 1;
}

int loadPeak(const QString& root) {
    // Built before the baseline is read, so that the bundled catalog's own memory is not charged
    // to the cache load.
    const ContentCatalog bundled = ContentCatalog::bundled();
    // The order matters: free heap pages go back to the system, then the peak is reset, then the
    // baseline is read. Without the trim, the load could reuse pages already counted in the
    // baseline and appear smaller.
    malloc_trim(0);
    resetPeak();
    const long before = statusKib("VmRSS:");
    {
        const ContentCatalog catalog = loadCache(root, bundled);
        std::printf("items %lld\n", static_cast<long long>(catalog.drugs().size() +
                                                           catalog.marketProducts().size()));
        // The peak includes memory the load used only for a while, even if it was released before
        // this point. A baseline of 60,000 KiB and a high-water mark of 180,000 KiB print 120000.
        std::printf("peak-kib %ld\n", statusKib("VmHWM:") - before);
    }
    return 0;
}

// The times of one request of a timeline, in ms from the sync's start.
struct RequestTimes {
    QString what;
    // The value -1 marks a stage that was not reached.
    double sent = 0, in = -1, decoded = -1;
};

struct Timeline {
    // Has to be started before the first request, since every recorded time is counted from it.
    QElapsedTimer clock;
    std::vector<RequestTimes> requests;
    double now() const { return clock.nsecsElapsed() / 1e6; }
};

// Parameters are taken by value because the coroutine is suspended during the request and may
// outlive the caller's arguments. The shared pointer keeps the timeline alive for as long.
QCoro::Task<std::optional<nlohmann::ordered_json>>
timedFetch(remote_config_http::FetchJson inner, std::shared_ptr<Timeline> timeline, QUrl url,
           remote_config_http::RequestLimits limits, remote_config_http::Received received) {
    // An index is kept, not a reference: requests sent while this one is waiting append to the
    // same vector and may move its elements.
    const std::size_t index = timeline->requests.size();
    // Full decoding turns %22 back into a quotation mark. The text between the first two marks
    // then names the request: key="abc" gives abc, and a filter without quotation marks gives an
    // empty name.
    const QString filter =
        QUrlQuery(url).queryItemValue(QStringLiteral("filter"), QUrl::FullyDecoded);
    timeline->requests.push_back(
        RequestTimes{filter.section(QLatin1Char('"'), 1, 1), timeline->now()});
    // Takes the time before passing the call on, so the caller's own work on receipt does not
    // count as network time.
    const remote_config_http::Received in = [timeline, index, received] {
        timeline->requests[index].in = timeline->now();
        if (received) {
            received();
        }
    };
    std::optional<nlohmann::ordered_json> value = co_await inner(std::move(url), limits, in);
    // Also set when the request produced no value. If the inner fetch throws, this line is skipped
    // and the time stays at -1.
    timeline->requests[index].decoded = timeline->now();
    co_return value;
}

int timeline(const QString& baseUrl, const QString& caPath, int reps) {
    const QList<QSslCertificate> trust = QSslCertificate::fromPath(caPath);
    if (trust.isEmpty()) {
        std::fprintf(stderr, "sync_bench: no certificate in %s\n", qPrintable(caPath));
        return 1;
    }
    const ContentCatalog bundled = ContentCatalog::bundled();
    QTemporaryDir work;
    for (int rep = 0; rep < reps; ++rep) {
        // A new folder for each run, so no sync finds the chunks cached by the run before.
        const QString root = work.filePath(QStringLiteral("run%1").arg(rep));
        ContentSyncService service = serviceFor(baseUrl, trust, root);
        auto times = std::make_shared<Timeline>();
        // The original fetcher is copied out before the member is replaced; a wrapper that called
        // the member itself would call itself without end.
        const remote_config_http::FetchJson inner = service.fetchJson;
        service.fetchJson = [inner, times](QUrl url, remote_config_http::RequestLimits limits,
                                           remote_config_http::Received received) {
            return timedFetch(inner, times, std::move(url), limits, std::move(received));
        };
        const PreferenceStorePtr preferences = openPreferences(root);
        // Started after the preferences are open, so the times cover the sync alone. In measure()
        // the timer includes that opening.
        times->clock.start();
        const ContentSyncResult result = await(service.resolveCatalog(preferences, bundled, true));
        const double content = times->now();
        const OptionalContentResult market =
            await(service.downloadOptionalContent(preferences, nullptr));
        const double all = times->now();
        if (result.status().errorCode() || !market.success()) {
            std::fprintf(stderr, "sync_bench: sync failed\n");
            return 1;
        }
        // The start on the monotonic clock lets these relative times be lined up with other
        // records that use the same clock.
        std::printf(
            "sync %d: content %.1f ms, with the market catalogue %.1f ms (started at %.3f s "
            "of the monotonic clock)\n",
            rep, content, all, double(times->clock.msecsSinceReference()) / 1e3);
        for (const RequestTimes& r : times->requests) {
            std::printf("  %-36s sent %7.1f  in %7.1f  decoded %7.1f\n", qPrintable(r.what), r.sent,
                        r.in, r.decoded);
        }
        QDir(root).removeRecursively();
    }
    return 0;
}

int measure(const QString& baseUrl, const QString& caPath, int reps, double syncTarget) {
    const QList<QSslCertificate> trust = QSslCertificate::fromPath(caPath);
    if (trust.isEmpty()) {
        std::fprintf(stderr, "sync_bench: no certificate in %s\n", qPrintable(caPath));
        return 1;
    }
    const ContentCatalog bundled = ContentCatalog::bundled();
    QTemporaryDir work;

    // The addresses a full sync requests, for curl to fetch the same records.
    auto urls = std::make_shared<QList<QUrl>>();
    // Addresses are logged in the warm-up only. Logging in every repetition would append the same
    // requests again, and curl would fetch more than one sync does.
    const auto fullSync = [&](const QString& root, bool logUrls) {
        ContentSyncService service = serviceFor(baseUrl, trust, root);
        if (logUrls) {
            const remote_config_http::FetchJson inner = service.fetchJson;
            service.fetchJson = [inner, urls](QUrl url, remote_config_http::RequestLimits limits,
                                              remote_config_http::Received received) {
                urls->append(url);
                return inner(std::move(url), limits, std::move(received));
            };
        }
        const PreferenceStorePtr preferences = openPreferences(root);
        const ContentSyncResult result = await(service.resolveCatalog(preferences, bundled, true));
        const OptionalContentResult market =
            await(service.downloadOptionalContent(preferences, nullptr));
        if (result.status().errorCode() || !market.success()) {
            std::fprintf(stderr, "sync_bench: sync failed: %s %s\n",
                         qPrintable(result.status().lastError().value_or(QString())),
                         qPrintable(market.message().value_or(QString())));
            return false;
        }
        return true;
    };
    const auto curl = [&]() {
        // With --fail an HTTP error status counts as a failed transfer, and -sS hides the progress
        // display but keeps error messages.
        QStringList arguments{
            QStringLiteral("-sS"),      QStringLiteral("--fail"),
            QStringLiteral("--cacert"), caPath,
            QStringLiteral("-H"),       QStringLiteral("accept: application/json")};
        for (const QUrl& url : *urls) {
            // Each address needs an -o of its own, as curl applies one to a single transfer. All
            // go to one process, which can reuse its connections. The encoded form keeps quotation
            // marks and spaces escaped.
            arguments << QStringLiteral("-o") << QStringLiteral("/dev/null")
                      << QString::fromLatin1(url.toEncoded());
        }
        QProcess process;
        process.start(QStringLiteral("curl"), arguments);
        // False when curl could not be started or took longer than five minutes, as well as when
        // it reports an error.
        return process.waitForFinished(300000) && process.exitStatus() == QProcess::NormalExit &&
               process.exitCode() == 0;
    };

    // A warm-up: the first sync logs the addresses, and both sides get the server's caches
    // warm.
    const QString warm = work.filePath(QStringLiteral("warm"));
    // The sync has to come first, because it fills the address list that curl reads.
    if (!fullSync(warm, true) || !curl()) {
        return 1;
    }
    // This folder is kept to the end: its text size is the divisor of the memory ratio, and the
    // load-peak processes load it.
    const qint64 textBytes = chunkTextBytes(warm);
    std::printf("full sync: %lld requests, %.1f MB of chunk text cached\n",
                static_cast<long long>(urls->size()), textBytes / 1e6);

    // The app's own JSON GET of the same records: the network and the decoding of the answers,
    // without the rest of the sync.
    const auto jsonGets = [&]() {
        HttpClientOptions options;
        options.extraCaCertificates = trust;
        // One request at a time, each awaited before the next is sent; the first without an answer
        // ends the measurement.
        for (const QUrl& url : *urls) {
            if (!await(remote_config_http::getRemoteJson(url, 120s, options))) {
                return false;
            }
        }
        return true;
    };

    Spread curlTime, syncTime, loadTime, readTime, decodeTime, getTime;
    // Every round times all the measures in turn, so a slow spell of the machine tends to affect
    // both sides of a ratio. The sync must precede the reading, decoding and loading, which work
    // on the folder it fills.
    for (int rep = 0; rep < reps; ++rep) {
        QElapsedTimer timer;
        timer.start();
        if (!curl()) {
            return 1;
        }
        curlTime.take(seconds(timer));

        timer.start();
        if (!jsonGets()) {
            return 1;
        }
        getTime.take(seconds(timer));

        const QString root = work.filePath(QStringLiteral("run%1").arg(rep));
        timer.start();
        if (!fullSync(root, false)) {
            return 1;
        }
        syncTime.take(seconds(timer));

        timer.start();
        const qint64 read = readFiles(root);
        readTime.take(seconds(timer));
        timer.start();
        const qint64 decoded = decodeFiles(root);
        decodeTime.take(seconds(timer));
        timer.start();
        {
            // The inner scope destroys the catalog before the time is taken, so releasing it is
            // part of the load time.
            const ContentCatalog catalog = loadCache(root, bundled);
            // The market products come from the optional download, so their presence shows that
            // this part was cached and loaded too.
            if (catalog.marketProducts().isEmpty() || read <= 0 || decoded <= 0) {
                std::fprintf(stderr, "sync_bench: the cache did not load\n");
                return 1;
            }
        }
        loadTime.take(seconds(timer));
        QDir(root).removeRecursively();
    }

    // Peak memory in a process of its own, the smallest of three.
    long peakKib = std::numeric_limits<long>::max();
    for (int i = 0; i < 3; ++i) {
        QProcess child;
        // Starts this same program in its load-peak mode. In the present process, memory left from
        // the earlier syncs and loads would blur both the baseline and the peak.
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("load-peak"), warm});
        if (!child.waitForFinished(300000) || child.exitCode() != 0) {
            std::fprintf(stderr, "sync_bench: load-peak failed\n");
            return 1;
        }
        for (const QByteArray& line : child.readAllStandardOutput().split('\n')) {
            // Only this line is used; the item count printed before it is passed over. "peak-kib
            // 120000" gives 120000 after the nine characters of the prefix.
            if (line.startsWith("peak-kib ")) {
                peakKib = std::min(peakKib, line.mid(9).toLong());
            }
        }
    }

    std::printf("\nsmallest and median of %d repetitions (wall time, ms):\n", reps);
    const auto row = [](const char* what, const Spread& s) {
        std::printf("  %-34s min %9.1f  median %9.1f\n", what, s.min() * 1e3, s.median() * 1e3);
    };
    std::printf("  (curl and the app's GET: the same %lld requests)\n",
                static_cast<long long>(urls->size()));
    row("curl", curlTime);
    row("the app's JSON GET of them", getTime);
    row("full sync", syncTime);
    row("reading the cache's files", readTime);
    row("the same decoded as JSON", decodeTime);
    row("loading the cache, with overlay", loadTime);
    std::printf("  %-34s %9.1f MB\n", "peak memory of the load", peakKib / 1024.0);
    std::printf("\nratios (same run):\n");
    ratio("full sync / curl of the same records", syncTime, curlTime, syncTarget);
    ratio("cache load / reading the files alone", loadTime, readTime, 3);
    // Printed without a target or verdict: it shows how much the load costs beyond decoding the
    // chunks.
    std::printf("  %-52s min %6.2fx  median %6.2fx\n",
                "cache load / reading and decoding the files", loadTime.min() / decodeTime.min(),
                loadTime.median() / decodeTime.median());
    // Converts KiB to bytes first: 90,000 KiB for 30,000,000 bytes of text is 92,160,000 /
    // 30,000,000, about 3.07. There is just one figure, so it stands for both minimum and median.
    const double peak = peakKib * 1024.0 / static_cast<double>(textBytes);
    ratio("peak memory of the cache load / cached text size", peak, peak, 4);
    // A missed target does not change the exit code; only a measurement that could not be
    // completed gives 1.
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    // Without arguments this is an empty string, which matches no mode and leads to the usage
    // text.
    const QString mode = args.value(1);
    if (mode == QStringLiteral("generate") && args.size() == 3) {
        return generate(args.at(2), 1.0);
    }
    // Text that is not a number converts to 0, so it is turned away together with zero and
    // negative scales.
    if (mode == QStringLiteral("generate") && args.size() == 5 &&
        args.at(3) == QStringLiteral("--scale") && args.at(4).toDouble() > 0) {
        return generate(args.at(2), args.at(4).toDouble());
    }
    if (mode == QStringLiteral("fill-cache") && args.size() == 4) {
        return fillCache(args.at(2), args.at(3));
    }
    if (mode == QStringLiteral("load-peak") && args.size() == 3) {
        return loadPeak(args.at(2));
    }
    if (mode == QStringLiteral("measure") || mode == QStringLiteral("timeline")) {
        QString baseUrl, caPath;
        int reps = 5;
        double syncTarget = 2;
        // Options are read in pairs. A last option without a value is ignored, and an unknown one
        // is skipped along with its value.
        for (int i = 2; i + 1 < args.size(); i += 2) {
            if (args.at(i) == QStringLiteral("--base-url")) {
                baseUrl = args.at(i + 1);
            } else if (args.at(i) == QStringLiteral("--ca-cert")) {
                caPath = args.at(i + 1);
            } else if (args.at(i) == QStringLiteral("--sync-target") &&
                       args.at(i + 1).toDouble() > 0) {
                syncTarget = args.at(i + 1).toDouble();
            } else if (args.at(i) == QStringLiteral("--reps")) {
                // Zero, negative and unreadable counts all become 1, so each measure has at least
                // one value.
                reps = std::max(1, args.at(i + 1).toInt());
            }
        }
        if (!baseUrl.isEmpty() && !caPath.isEmpty()) {
            // The sync target is accepted in both modes but used only by measure().
            return mode == QStringLiteral("timeline") ? timeline(baseUrl, caPath, reps)
                                                      : measure(baseUrl, caPath, reps, syncTarget);
        }
    }
    std::fprintf(stderr, "usage: sync_bench generate DIR | measure --base-url URL --ca-cert FILE "
                         "[--reps N] [--sync-target R] | timeline --base-url URL --ca-cert FILE "
                         "[--reps N] | load-peak DIR\n");
    // Code 2 stands for a wrong command line, apart from the 1 of a run that failed.
    return 2;
}
