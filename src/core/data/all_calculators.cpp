#include "core/data/all_calculators.h"

const CalculatorList& allCalculators() {
    static const CalculatorList list;
    return list;
}

namespace all_calculators {

bool isCalculatorDefined(const QString& id) { return findDefinedCalculatorById(id) != nullptr; }

CalculatorPtr findDefinedCalculatorById(const QString& id) {
    for (const auto& calculator : allCalculators()) {
        if (calculator->id == id) {
            return calculator;
        }
    }
    return nullptr;
}

} // namespace all_calculators
