// The fuzz targets run with an empty calculator registry: calculator overrides and calc links
// then always name unknown calculators, which exercises the error paths.
#include "core/data/all_calculators.h"

const CalculatorList& allCalculators() {
    static const CalculatorList list;
    return list;
}

namespace all_calculators {

bool isCalculatorDefined(const QString& id) {
    return id == QLatin1String("bmi");
}

CalculatorPtr findDefinedCalculatorById(const QString&) {
    return nullptr;
}

} // namespace all_calculators
