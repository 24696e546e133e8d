// Market list benchmark on 30,000 generated market products. One keystroke of the list's search
// (the group-and-query step and the rows with their letter headings, the drug step unchanged)
// is timed against a plain substring scan of the 30,000 brand names for the same query, in the
// same run and interleaved with it; each figure is the minimum of several repetitions (CPU time
// of this thread), and the ratio is taken over the 95th percentile of the queries:
//   keystroke that starts over  / name scan    (<= 5): the previous query no prefix of the new
//   keystroke while typing on   / name scan    (<= 5): each query one letter longer than the last

#include "core/market/market_index_fixture.h"
#include "core/services/market_product_rows.h"
#include "support/generated_catalog.h"

#include <algorithm>
#include <cmath>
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

double percentile95(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const size_t rank = size_t(std::ceil(0.95 * double(values.size()))) - 1;
    return values[std::min(rank, values.size() - 1)];
}

bool report(const char* what, double ours, double baseline, double target) {
    const double ratio = ours / baseline;
    std::printf("  %-44s %8.3f ms / %8.3f ms = %5.2fx  (target <= %.0fx) %s\n", what, ours * 1e3,
                baseline * 1e3, ratio, target, ratio <= target ? "ok" : "OVER");
    return ratio <= target;
}

volatile qsizetype sink = 0;

} // namespace

int main() {
    generated_catalog::Counts counts;
    counts.drugs = 200;
    counts.flowcharts = 0;
    counts.checklists = 0;
    counts.wizards = 0;
    const ContentCatalog catalog = generated_catalog::make(counts);
    const QList<market_fixture::Entry> entries = market_fixture::index(catalog.marketProducts());
    const MarketProductRows::Items items = market_fixture::items(entries);
    QStringList names;
    for (const auto& entry : entries) {
        names.append(entry.product.brandName());
    }
    std::printf("market products: %lld\n", qlonglong(entries.size()));
    constexpr int repetitions = 7;
    bool allMet = true;
    std::printf("\nratios (minimum of %d interleaved repetitions, CPU time):\n", repetitions);

    // Each query measured after one that is not its prefix, so the step scans all of step 1.
    const QStringList& fixed = generated_catalog::fixedQueries();
    // Letter by letter, as a user types a brand name, an ingredient and a barcode.
    QStringList typed;
    for (const QString& word : {QStringLiteral("Ürün Markası 12"), QStringLiteral("parasetamol"),
                                QStringLiteral("8690")}) {
        for (qsizetype n = 1; n <= word.size(); ++n) {
            typed.append(word.left(n));
        }
    }

    const auto measure = [&](const QStringList& queries, bool startOver) {
        std::vector<double> ours(size_t(queries.size()), 1e9);
        std::vector<double> scan(size_t(queries.size()), 1e9);
        for (int r = 0; r < repetitions; ++r) {
            MarketProductRows rows;
            rows.setItems(items);
            rows.rows();
            for (qsizetype i = 0; i < queries.size(); ++i) {
                const QString& query = queries.at(i);
                if (startOver) {
                    rows.setQuery(QStringLiteral("qqqq"));
                    rows.rows();
                }
                ours[size_t(i)] = std::min(ours[size_t(i)], timed([&] {
                                               rows.setQuery(query);
                                               sink = sink + rows.rows().size();
                                           }));
                scan[size_t(i)] = std::min(scan[size_t(i)], timed([&] {
                                               for (const QString& name : names) {
                                                   sink = sink + (name.contains(query) ? 1 : 0);
                                               }
                                           }));
            }
        }
        return std::pair{percentile95(ours), percentile95(scan)};
    };

    const auto [over, overScan] = measure(fixed, true);
    allMet = report("keystroke starting over, p95 of 30", over, overScan, 5) && allMet;
    const auto [typing, typingScan] = measure(typed, false);
    allMet = report("keystroke while typing on, p95 of 30", typing, typingScan, 5) && allMet;

    std::printf("\n%s\n", allMet ? "all targets met" : "some targets missed");
    return 0;
}
