#pragma once

// The repetitions of one measure of a benchmark: their smallest value (load on a shared machine
// only ever adds) and their median.

#include <algorithm>
#include <vector>

struct Spread {
    std::vector<double> values;

    void take(double v) { values.push_back(v); }
    double min() const {
        return values.empty() ? 0 : *std::min_element(values.begin(), values.end());
    }
    double median() const {
        if (values.empty()) {
            return 0;
        }
        std::vector<double> sorted = values;
        std::sort(sorted.begin(), sorted.end());
        const std::size_t n = sorted.size();
        return n % 2 == 1 ? sorted[n / 2] : (sorted[n / 2 - 1] + sorted[n / 2]) / 2;
    }
};
