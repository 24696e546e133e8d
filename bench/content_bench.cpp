// Content core benchmark: a generated bundle of 2,000 drugs with texts in three languages and
// 30,000 market products (about 30 MB of JSON; --scale=F multiplies both counts). Each measure
// is printed as a ratio against a baseline taken in the same run:
//   parse to a ContentBundle      / the JSON reader the parse uses (json_reader::parse) alone
//                                   on the same text                              (target <= 2)
//   parse to a ContentBundle      / nlohmann's parser alone on the same text
//   the checksum's digest         / OpenSSL's SHA-256 of the same canonical bytes (target <= 1.5)
//   chunk checksum of a decoded chunk (canonical text written and hashed)
//                                 / OpenSSL's SHA-256 of the same canonical bytes (target <= 1.5)
//   Qt's SHA-256                  / OpenSSL's SHA-256 of the same bytes
//   merge, link validation        / parse to a ContentBundle
//   peak memory of the parse      / the text's size                               (target <= 4)
// Every ratio takes the smallest time of several passes (--passes=N, default 5), interleaved;
// the smallest and the median of the passes are printed.

#include "core/models/content_catalog.h"
#include "core/models/content_manifest.h"
#include "core/services/canonical_json.h"
#include "core/services/content_bundle_parser.h"
#include "core/services/content_link_validator.h"
#include "core/services/json_reader.h"
#include "core/services/sha256.h"
#include "support/generated_content.h"

#include <QCryptographicHash>

#include <benchmark/benchmark.h>
#include <openssl/evp.h>

#include <malloc.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>

namespace {

using Json = nlohmann::ordered_json;
generated_content::Size& contentSize() {
    static generated_content::Size size;
    return size;
}

const QByteArray& bundleText() {
    static const QByteArray text = generated_content::wholeBundle(contentSize());
    return text;
}

const QByteArray& canonicalText() {
    static const QByteArray text =
        canonical_json::canonicalJsonEncode(json_reader::parse(bundleText()));
    return text;
}

// The reader the parse reads its text with.
void BM_JsonReader(benchmark::State& state) {
    const QByteArray& text = bundleText();
    for (auto _ : state) {
        Json value = json_reader::parse(text);
        benchmark::DoNotOptimize(value);
    }
}

// The library's own parser, for comparison.
void BM_NlohmannParse(benchmark::State& state) {
    const QByteArray& text = bundleText();
    for (auto _ : state) {
        Json value = Json::parse(text.constData(), text.constData() + text.size());
        benchmark::DoNotOptimize(value);
    }
}

void BM_ParseBundle(benchmark::State& state) {
    const QByteArray& text = bundleText();
    for (auto _ : state) {
        ContentBundle bundle = ContentBundleParser::parseMap(json_reader::parse(text), false);
        benchmark::DoNotOptimize(bundle);
    }
}

// The baseline: OpenSSL's SHA-256 of the canonical bytes, one call.
void BM_Sha256OpenSsl(benchmark::State& state) {
    const QByteArray& canonical = canonicalText();
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    for (auto _ : state) {
        EVP_Digest(canonical.constData(), std::size_t(canonical.size()), digest, &size,
                   EVP_sha256(), nullptr);
        benchmark::DoNotOptimize(digest);
    }
}

void BM_Sha256Qt(benchmark::State& state) {
    const QByteArray& canonical = canonicalText();
    for (auto _ : state) {
        QByteArray digest = QCryptographicHash::hash(canonical, QCryptographicHash::Sha256);
        benchmark::DoNotOptimize(digest);
    }
}

// The digest behind the one checksum function, on the same bytes.
void BM_ChecksumDigest(benchmark::State& state) {
    const QByteArray& canonical = canonicalText();
    for (auto _ : state) {
        QString digest = sha256::hex(canonical);
        benchmark::DoNotOptimize(digest);
    }
}

void BM_ChunkChecksum(benchmark::State& state) {
    const Json chunk = json_reader::parse(bundleText());
    for (auto _ : state) {
        QString checksum = content_manifest::chunkContentChecksum(chunk);
        benchmark::DoNotOptimize(checksum);
    }
}

void BM_Merge(benchmark::State& state) {
    const ContentBundle bundle =
        ContentBundleParser::parseMap(json_reader::parse(bundleText()), false);
    for (auto _ : state) {
        ContentCatalog catalog = ContentCatalog::bundled().mergeBundle(bundle);
        benchmark::DoNotOptimize(catalog);
    }
}

void BM_LinkValidation(benchmark::State& state) {
    const ContentBundle bundle =
        ContentBundleParser::parseMap(json_reader::parse(bundleText()), false);
    for (auto _ : state) {
        ContentLinkValidator::validateBundle(bundle, ContentCatalog::bundled());
    }
}

double smallest(const std::vector<double>& values) {
    return values.empty() ? 0.0 : *std::min_element(values.begin(), values.end());
}

BENCHMARK(BM_JsonReader)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(0.5)
    ->ComputeStatistics("min", smallest);
BENCHMARK(BM_NlohmannParse)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(0.5)
    ->ComputeStatistics("min", smallest);
BENCHMARK(BM_ParseBundle)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(0.5)
    ->ComputeStatistics("min", smallest);
BENCHMARK(BM_Sha256OpenSsl)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(0.5)
    ->ComputeStatistics("min", smallest);
BENCHMARK(BM_Sha256Qt)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(0.5)
    ->ComputeStatistics("min", smallest);
BENCHMARK(BM_ChecksumDigest)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(0.5)
    ->ComputeStatistics("min", smallest);
BENCHMARK(BM_ChunkChecksum)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(0.5)
    ->ComputeStatistics("min", smallest);
BENCHMARK(BM_Merge)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(0.5)
    ->ComputeStatistics("min", smallest);
BENCHMARK(BM_LinkValidation)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(0.5)
    ->ComputeStatistics("min", smallest);

// Keeps the smallest CPU time each benchmark showed over all passes, by its base name
// ("BM_ParseBundle"): the time of one iteration from every plain run, and from aggregate-only
// output the "min" or else the "median" aggregate. CPU time, because other work on the machine
// stretches wall time unevenly; the minimum, because load only ever adds. The console shows the
// first pass only.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    bool ReportContext(const Context& context) override {
        return m_pass > 0 || ConsoleReporter::ReportContext(context);
    }
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const auto& run : runs) {
            const bool plain = run.run_type == Run::RT_Iteration;
            const bool aggregate = run.run_type == Run::RT_Aggregate &&
                                   (run.aggregate_name == "min" || run.aggregate_name == "median");
            if (!plain && !aggregate) {
                continue;
            }
            const std::string& base = run.run_name.function_name;
            const double seconds = run.GetAdjustedCPUTime(); // in the unit of the run: ms
            const auto it = m_pass_seconds.find(base);
            if (seconds > 0 && (it == m_pass_seconds.end() || seconds < it->second)) {
                m_pass_seconds[base] = seconds;
            }
        }
        if (m_pass == 0) {
            ConsoleReporter::ReportRuns(runs);
        }
    }
    void nextPass() {
        for (const auto& [name, seconds] : m_pass_seconds) {
            m_seconds[name].push_back(seconds);
        }
        m_pass_seconds.clear();
        ++m_pass;
    }
    // The smallest time of any pass; 0 when the benchmark did not run.
    double time(const std::string& name) const {
        const auto it = m_seconds.find(name);
        return it == m_seconds.end() ? 0.0
                                     : *std::min_element(it->second.begin(), it->second.end());
    }
    // The median over the passes of each pass's smallest time.
    double median(const std::string& name) const {
        const auto it = m_seconds.find(name);
        if (it == m_seconds.end() || it->second.empty()) {
            return 0.0;
        }
        std::vector<double> sorted = it->second;
        std::sort(sorted.begin(), sorted.end());
        const std::size_t n = sorted.size();
        return n % 2 == 1 ? sorted[n / 2] : (sorted[n / 2 - 1] + sorted[n / 2]) / 2;
    }

private:
    int m_pass = 0;
    std::map<std::string, double> m_pass_seconds;
    std::map<std::string, std::vector<double>> m_seconds;
};

long maxRssKibOfChild(bool parse) {
    const pid_t pid = fork();
    if (pid == 0) {
        if (parse) {
            ContentBundle bundle =
                ContentBundleParser::parseMap(json_reader::parse(bundleText()), false);
            benchmark::DoNotOptimize(bundle);
        }
        _exit(0);
    }
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    return usage.ru_maxrss;
}

void ratio(const char* what, double value, double medianValue, double target) {
    if (!(value > 0) || !std::isfinite(value)) {
        std::printf("  %-58s    n/a  (not measured)\n", what);
    } else if (target > 0) {
        std::printf("  %-58s min %6.2fx  median %6.2fx  (target <= %gx) %s\n", what, value,
                    medianValue, target, value <= target ? "ok" : "OVER");
    } else {
        std::printf("  %-58s min %6.2fx  median %6.2fx\n", what, value, medianValue);
    }
}

// The ratio of two benchmarks, of their smallest and of their median times.
void ratio(const RatioReporter& r, const char* what, const std::string& a, const std::string& b,
           double target) {
    ratio(what, r.time(a) / r.time(b), r.median(a) / r.median(b), target);
}

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    int passes = 5;
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--passes=", 9) == 0) {
            passes = std::max(1, std::atoi(argv[i] + 9));
        } else if (std::strncmp(argv[i], "--scale=", 8) == 0 && std::atof(argv[i] + 8) > 0) {
            contentSize() = generated_content::Size::scaled(std::atof(argv[i] + 8));
        }
    }
    const QByteArray& text = bundleText();
    std::printf("bundle: %d drugs (3 languages), %d market products, %.1f MB of JSON\n\n",
                contentSize().drugs, contentSize().products, text.size() / 1e6);

    // Several passes over all benchmarks, one after the other, so that a slow spell of the
    // machine touches every measure alike; each ratio takes the minimum of every pass.
    RatioReporter reporter;
    for (int pass = 0; pass < passes; ++pass) {
        benchmark::RunSpecifiedBenchmarks(&reporter);
        reporter.nextPass();
    }

    // Peak memory: a child that parses against a child that only holds the text; both start
    // from the same image, so the difference is what parsing adds at its peak.
    malloc_trim(0);
    const long idle = maxRssKibOfChild(false);
    const long parsed = maxRssKibOfChild(true);
    const double textKib = text.size() / 1024.0;

    std::printf("\nsmallest and median of %d passes (CPU time, ms):\n", passes);
    for (const char* name :
         {"BM_JsonReader", "BM_NlohmannParse", "BM_ParseBundle", "BM_Sha256OpenSsl", "BM_Sha256Qt",
          "BM_ChecksumDigest", "BM_ChunkChecksum", "BM_Merge", "BM_LinkValidation"}) {
        std::printf("  %-24s min %9.2f  median %9.2f\n", name, reporter.time(name),
                    reporter.median(name));
    }
    std::printf("\nratios (same run):\n");
    ratio(reporter, "parse to ContentBundle / its JSON reader alone", "BM_ParseBundle",
          "BM_JsonReader", 2);
    ratio(reporter, "parse to ContentBundle / nlohmann's parser alone", "BM_ParseBundle",
          "BM_NlohmannParse", 0);
    ratio(reporter, "its JSON reader / nlohmann's parser", "BM_JsonReader", "BM_NlohmannParse", 0);
    ratio(reporter, "checksum digest / OpenSSL SHA-256, same canonical bytes", "BM_ChecksumDigest",
          "BM_Sha256OpenSsl", 1.5);
    ratio(reporter, "chunk checksum of a decoded chunk / OpenSSL SHA-256", "BM_ChunkChecksum",
          "BM_Sha256OpenSsl", 1.5);
    ratio(reporter, "Qt's SHA-256 / OpenSSL's, same bytes", "BM_Sha256Qt", "BM_Sha256OpenSsl", 0);
    ratio(reporter, "merge into bundled catalog / parse", "BM_Merge", "BM_ParseBundle", 0);
    ratio(reporter, "link validation / parse", "BM_LinkValidation", "BM_ParseBundle", 0);
    const double peak = (static_cast<double>(parsed - idle) + textKib) / textKib;
    ratio("peak memory of parse (text included) / text size", peak, peak, 4);
    benchmark::Shutdown();
    return 0;
}
