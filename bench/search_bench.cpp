// Search benchmark on the generated catalog (2,000 drugs with texts in three languages, 300
// flowcharts, 60 checklists, 60 wizards, the 80 calculators, 30,000 market products). Each
// measure is timed against a baseline in the same run, interleaved with it, and the ratio is
// taken from the minimum of several repetitions of each (CPU time of this thread, because other
// work on the machine stretches wall time unevenly):
//   drug search, 30 queries       / case-insensitive substring scan of the same texts (<= 3)
//   index build                   / one lower-casing pass over the same texts        (<= 4)
//   one keystroke, p95 of 30      / substring scan of the search texts, p95           (<= 5)

#include "core/data/drug_search.h"
#include "core/data/l10n/i18n.h"
#include "core/data/search_index.h"
#include "core/services/search_ranking.h"
#include "search_reference.h"
#include "support/generated_catalog.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <functional>
#include <vector>

namespace {

double cpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

double timed(const std::function<void()>& work) {
    const double start = cpuSeconds();
    work();
    return cpuSeconds() - start;
}

// Runs `ours` and `baseline` one after the other `repetitions` times; the minimum of each.
std::pair<double, double> interleaved(int repetitions, const std::function<void()>& ours,
                                      const std::function<void()>& baseline) {
    double best = 1e9;
    double bestBaseline = 1e9;
    for (int r = 0; r < repetitions; ++r) {
        best = std::min(best, timed(ours));
        bestBaseline = std::min(bestBaseline, timed(baseline));
    }
    return {best, bestBaseline};
}

double percentile95(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const size_t rank = size_t(std::ceil(0.95 * double(values.size()))) - 1;
    return values[std::min(rank, values.size() - 1)];
}

bool report(const char* what, double ours, double baseline, double target) {
    const double ratio = ours / baseline;
    std::printf("  %-44s %9.3f ms / %9.3f ms = %5.2fx  (target <= %.0fx) %s\n", what, ours * 1e3,
                baseline * 1e3, ratio, target, ratio <= target ? "ok" : "OVER");
    return ratio <= target;
}

volatile qsizetype sink = 0;

} // namespace

int main() {
    const double startBuild = cpuSeconds();
    const ContentCatalog catalog = generated_catalog::make({});
    std::printf("catalog: %lld calculators, %lld drugs, %lld flowcharts, %lld checklists, "
                "%lld wizards, %lld market products (generated in %.1f s)\n",
                qlonglong(catalog.calculators().size()), qlonglong(catalog.drugs().size()),
                qlonglong(catalog.flowcharts().size()), qlonglong(catalog.checklists().size()),
                qlonglong(catalog.wizards().size()), qlonglong(catalog.marketProducts().size()),
                cpuSeconds() - startBuild);
    const QStringList& queries = generated_catalog::fixedQueries();
    constexpr int repetitions = 7;
    bool allMet = true;
    std::printf("\nratios (minimum of %d interleaved repetitions, CPU time):\n", repetitions);

    // Drug search: the drug list's own search over the drugs, with the catalog's translations
    // installed as the application installs them.
    i18n::setRemoteLocalizationOverlay(catalog.localizationTree());
    for (const char* lang : {"tr", "en"}) {
        const QString code = QString::fromLatin1(lang);
        std::vector<QStringList> texts;
        for (const Drug& d : catalog.drugs()) {
            const QString key = QStringLiteral("drugs.") + d.id() + QLatin1Char('.');
            texts.push_back({d.genericName(), d.subcategory(), d.brandNames().join(' '),
                             d.searchAliases().join(' '),
                             i18n::tFallback(key + "genericName", d.genericName(), code),
                             i18n::tFallback(key + "subcategory", d.subcategory(), code),
                             d.indications(),
                             i18n::tFallback(key + "indications", d.indications(), code)});
        }
        const auto [ours, baseline] = interleaved(
            repetitions,
            [&] {
                for (const QString& query : queries) {
                    sink = sink +
                           drug_search::searchDrugIndicesDirectFirst(catalog.drugs(), query, code)
                               .size();
                }
            },
            [&] {
                for (const QString& query : queries) {
                    for (const QStringList& drugTexts : texts) {
                        for (const QString& text : drugTexts) {
                            if (text.contains(query, Qt::CaseInsensitive)) {
                                sink = sink + 1;
                                break;
                            }
                        }
                    }
                }
            });
        const std::string what = std::string("drug search, 30 queries (") + lang + ")";
        allMet = report(what.c_str(), ours, baseline, 3) && allMet;
    }
    i18n::setRemoteLocalizationOverlay(TextNode::emptyTable());

    // Index build against lower-casing the texts it reads, joined as the builder joins them.
    QStringList rawTexts;
    for (const auto& entry : search_reference::buildIndex(catalog)) {
        rawTexts.append(entry.rawText);
    }
    qsizetype rawSize = 0;
    for (const QString& text : rawTexts) {
        rawSize += text.size();
    }
    SearchIndex index;
    const auto [build, lowering] = interleaved(
        repetitions, [&] { index = search_index::buildSearchIndex(catalog); },
        [&] {
            for (const QString& text : rawTexts) {
                sink = sink + text.toLower().size();
            }
        });
    std::printf("  (index: %lld entries, %.1f M characters of text)\n", qlonglong(index.size()),
                double(rawSize) / 1e6);
    allMet = report("index build", build, lowering, 4) && allMet;

    // One keystroke: the ranking of one query against a scan of the search texts for it.
    search_ranking::runSearch(index, QStringLiteral("warm"), std::nullopt, "tr"); // fold titles
    std::vector<double> keystroke(size_t(queries.size()), 1e9);
    std::vector<double> scan(size_t(queries.size()), 1e9);
    for (int r = 0; r < repetitions; ++r) {
        for (qsizetype i = 0; i < queries.size(); ++i) {
            const QString& query = queries.at(i);
            keystroke[size_t(i)] = std::min(
                keystroke[size_t(i)], timed([&] {
                    sink = sink +
                           search_ranking::runSearch(index, query, std::nullopt, "tr").totalCount();
                }));
            scan[size_t(i)] = std::min(scan[size_t(i)], timed([&] {
                                           const QByteArray q =
                                               search_index::corSearchNormalize(query).toLatin1();
                                           for (const SearchIndexEntry& entry : index) {
                                               sink = sink + (entry.blob().contains(q) ? 1 : 0);
                                           }
                                       }));
        }
    }
    allMet = report("one keystroke, p95 of 30 queries", percentile95(keystroke), percentile95(scan),
                    5) &&
             allMet;
    std::printf("\n%s\n", allMet ? "all targets met" : "some targets missed");
    return 0;
}
