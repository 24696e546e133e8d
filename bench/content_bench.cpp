// Content core benchmark: a generated bundle of 2,000 drugs with texts in three languages and
// 30,000 market products (about 30 MB of JSON). Each measure is printed as a ratio against a
// baseline taken in the same run:
//   parse to a ContentBundle      / the JSON reader alone on the same text   (target <= 2)
//   chunk checksum                / SHA-256 of the same canonical bytes alone (target <= 3)
//   merge, link validation        / parse to a ContentBundle
//   peak memory of the parse      / the text's size                          (target <= 4)
// Every ratio takes the smallest time of several passes (--passes=N, default 5).

#include "core/models/content_catalog.h"
#include "core/models/content_manifest.h"
#include "core/services/canonical_json.h"
#include "core/services/content_bundle_parser.h"
#include "core/services/content_link_validator.h"
#include "core/services/json_reader.h"
#include "generated_content.h"

#include <QCryptographicHash>

#include <benchmark/benchmark.h>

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
using generated_content::drugCount;
using generated_content::productCount;

const QByteArray& bundleText() {
    static const QByteArray text = generated_content::wholeBundle();
    return text;
}

void BM_ReaderAlone(benchmark::State& state) {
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

void BM_Sha256Alone(benchmark::State& state) {
    const QByteArray canonical =
        canonical_json::canonicalJsonEncode(json_reader::parse(bundleText()));
    for (auto _ : state) {
        QByteArray digest = QCryptographicHash::hash(canonical, QCryptographicHash::Sha256);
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

BENCHMARK(BM_ReaderAlone)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(0.5)
    ->ComputeStatistics("min", smallest);
BENCHMARK(BM_ParseBundle)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(0.5)
    ->ComputeStatistics("min", smallest);
BENCHMARK(BM_Sha256Alone)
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
            const double seconds = run.GetAdjustedCPUTime();
            const auto it = m_seconds.find(base);
            if (seconds > 0 && (it == m_seconds.end() || seconds < it->second)) {
                m_seconds[base] = seconds;
            }
        }
        if (m_pass == 0) {
            ConsoleReporter::ReportRuns(runs);
        }
    }
    void nextPass() { ++m_pass; }
    // The smallest time seen; 0 when the benchmark did not run.
    double time(const std::string& name) const {
        const auto it = m_seconds.find(name);
        return it == m_seconds.end() ? 0.0 : it->second;
    }

private:
    int m_pass = 0;
    std::map<std::string, double> m_seconds;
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

void ratio(const char* what, double value, double target) {
    if (!(value > 0) || !std::isfinite(value)) {
        std::printf("  %-48s    n/a  (not measured)\n", what);
    } else if (target > 0) {
        std::printf("  %-48s %6.2fx  (target <= %.0fx) %s\n", what, value, target,
                    value <= target ? "ok" : "OVER");
    } else {
        std::printf("  %-48s %6.2fx\n", what, value);
    }
}

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    int passes = 5;
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--passes=", 9) == 0) {
            passes = std::max(1, std::atoi(argv[i] + 9));
        }
    }
    const QByteArray& text = bundleText();
    std::printf("bundle: %d drugs (3 languages), %d market products, %.1f MB of JSON\n\n",
                drugCount, productCount, text.size() / 1e6);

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

    const double parse = reporter.time("BM_ParseBundle");
    std::printf("\nratios (same run):\n");
    ratio("parse to ContentBundle / JSON reader alone", parse / reporter.time("BM_ReaderAlone"), 2);
    ratio("chunk checksum / SHA-256 alone",
          reporter.time("BM_ChunkChecksum") / reporter.time("BM_Sha256Alone"), 3);
    ratio("merge into bundled catalog / parse", reporter.time("BM_Merge") / parse, 0);
    ratio("link validation / parse", reporter.time("BM_LinkValidation") / parse, 0);
    ratio("peak memory of parse (text included) / text size",
          (static_cast<double>(parsed - idle) + textKib) / textKib, 4);
    benchmark::Shutdown();
    return 0;
}
