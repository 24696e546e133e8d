// Content core benchmark: a generated bundle of 2,000 drugs with texts in three languages and
// 30,000 market products (about 30 MB of JSON). Each measure is printed as a ratio against a
// baseline taken in the same run:
//   parse to a ContentBundle      / the JSON reader alone on the same text   (target <= 2)
//   chunk checksum                / SHA-256 of the same canonical bytes alone (target <= 3)
//   merge, link validation        / parse to a ContentBundle
//   peak memory of the parse      / the text's size                          (target <= 4)

#include "core/models/content_catalog.h"
#include "core/models/content_manifest.h"
#include "core/services/canonical_json.h"
#include "core/services/content_bundle_parser.h"
#include "core/services/content_link_validator.h"
#include "core/services/json_reader.h"

#include <QCryptographicHash>

#include <benchmark/benchmark.h>

#include <malloc.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <map>
#include <string>

namespace {

using Json = nlohmann::ordered_json;

constexpr int drugCount = 2000;
constexpr int productCount = 30000;

// About 300 characters of text with Turkish and German letters and, now and then, a link to
// another drug of the bundle.
std::string text(const char* field, int i, const char* lang) {
    std::string out = std::string(lang) + " " + field + " " + std::to_string(i) + ": ";
    static const char* words[] = {"günlük",    "doz",         "böbrek",     "yetmezliğinde",
                                  "azaltılır", "Überwachung", "Leberwerte", "monitoring",
                                  "tablet",    "şurup",       "çocuk",      "ağırlık",
                                  "kg",        "mg",          "ıslak"};
    for (int w = 0; out.size() < 280; ++w) {
        out += words[(i * 7 + w * 3) % 15];
        out += ' ';
    }
    if (i % 5 == 0) {
        out += "[see](drug:drug_" + std::to_string((i * 13) % drugCount) + ")";
    }
    return out;
}

const char* const drugFields[] = {"genericName", "subcategory",  "indications",
                                  "dosing",      "monitoring",   "contraindications",
                                  "sideEffects", "interactions", "mechanism"};

QByteArray generateBundle() {
    Json drugs = Json::array();
    Json locales = {{"tr", {{"drugs", Json::object()}}},
                    {"en", {{"drugs", Json::object()}}},
                    {"de", {{"drugs", Json::object()}}}};
    for (int i = 0; i < drugCount; ++i) {
        const std::string id = "drug_" + std::to_string(i);
        Json d = {{"id", id},
                  {"category", "category_" + std::to_string(i % 40)},
                  {"subcategory", "Alt grup " + std::to_string(i % 90)},
                  {"genericName", "Etken madde " + std::to_string(i)},
                  {"brandNames", Json::array({"Marka A" + std::to_string(i), "Marka B"})},
                  {"searchAliases", Json::array({"alias" + std::to_string(i)})}};
        for (const char* field : {"indications", "dosing", "monitoring", "contraindications",
                                  "sideEffects", "interactions", "mechanism", "reference"}) {
            d[field] = text(field, i, "tr");
        }
        d["referenceUrl"] = "https://example.org/drugs/" + id;
        d["clinicalTags"] = Json::array({"indic_pain", "renal_dose_adj"});
        drugs.push_back(std::move(d));
        for (const char* lang : {"tr", "en", "de"}) {
            Json entry = Json::object();
            for (const char* field : drugFields) {
                entry[field] = text(field, i, lang);
            }
            locales[lang]["drugs"][id] = std::move(entry);
        }
    }
    Json products = Json::array();
    for (int i = 0; i < productCount; ++i) {
        products.push_back(Json{{"id", "mp_product-" + std::to_string(i)},
                                {"brandName", "Ürün Markası " + std::to_string(i) + " 500 mg"},
                                {"activeIngredient", "Etken madde " + std::to_string(i % 2000)},
                                {"atcCode", "N02BE01"},
                                {"barcode", std::to_string(8690000000000LL + i)},
                                {"linkedDrugId", "drug_" + std::to_string(i % drugCount)},
                                {"sourceSlug", "urun-markasi-" + std::to_string(i)}});
    }
    const Json bundle = {{"schemaVersion", 1},
                         {"contentVersion", "2024.06.1"},
                         {"generatedAt", "2024-06-01T12:00:00Z"},
                         {"items", {{"drugs", drugs}, {"marketProducts", products}}},
                         {"localizations", locales},
                         {"deletedIds", Json::array({"drug:old_1", "market_product:mp_old"})}};
    return canonical_json::compactJsonEncode(bundle);
}

const QByteArray& bundleText() {
    static const QByteArray text = generateBundle();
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

BENCHMARK(BM_ReaderAlone)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_ParseBundle)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_Sha256Alone)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_ChunkChecksum)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_Merge)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_LinkValidation)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// Keeps the CPU time of every run by its base name ("BM_ParseBundle"), next to the usual console
// output. CPU time, because other work on the machine stretches wall time unevenly.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const auto& run : runs) {
            if (run.run_type == Run::RT_Iteration) {
                const std::string name = run.benchmark_name();
                m_seconds[name.substr(0, name.find('/'))] = run.GetAdjustedCPUTime();
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }
    double time(const std::string& name) const {
        const auto it = m_seconds.find(name);
        return it == m_seconds.end() ? 0.0 : it->second;
    }

private:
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
    if (target > 0) {
        std::printf("  %-48s %6.2fx  (target <= %.0fx) %s\n", what, value, target,
                    value <= target ? "ok" : "OVER");
    } else {
        std::printf("  %-48s %6.2fx\n", what, value);
    }
}

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    const QByteArray& text = bundleText();
    std::printf("bundle: %d drugs (3 languages), %d market products, %.1f MB of JSON\n\n",
                drugCount, productCount, text.size() / 1e6);

    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);

    // Peak memory: a child that parses against a child that only holds the text; both start
    // from the same image, so the difference is what parsing adds at its peak.
    malloc_trim(0);
    const long idle = maxRssKibOfChild(false);
    const long parsed = maxRssKibOfChild(true);
    const double textKib = text.size() / 1024.0;

    const double parse = reporter.time("BM_ParseBundle");
    std::printf("\nratios (same run):\n");
    ratio("parse to ContentBundle / JSON reader alone", parse / reporter.time("BM_ReaderAlone"), 2);
    ratio("chunk checksum / SHA-256 of canonical bytes",
          reporter.time("BM_ChunkChecksum") / reporter.time("BM_Sha256Alone"), 3);
    ratio("merge into bundled catalog / parse", reporter.time("BM_Merge") / parse, 0);
    ratio("link validation / parse", reporter.time("BM_LinkValidation") / parse, 0);
    ratio("peak memory of parse (text included) / text size",
          (static_cast<double>(parsed - idle) + textKib) / textKib, 4);
    benchmark::Shutdown();
    return 0;
}
