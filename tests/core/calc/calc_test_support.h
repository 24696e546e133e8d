#pragma once

// Shared helpers of the calculator tests: readable failure output for values and results, and
// a short way to run a registered calculator.

#include "core/data/all_calculators.h"
#include "core/models/calc_value.h"
#include "core/models/calculator.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

inline const char* sevName(SevClass sev) {
    switch (sev) {
    case SevClass::info:
        return "info";
    case SevClass::low:
        return "low";
    case SevClass::mod:
        return "mod";
    case SevClass::high:
        return "high";
    case SevClass::critical:
        break;
    }
    return "critical";
}

inline void PrintTo(const CalcValue& value, std::ostream* os) {
    static const char* const kinds[] = {"absent", "none", "boolean", "integer", "decimal", "text"};
    *os << kinds[static_cast<int>(value.kind())] << "(" << value.textForm().toStdString() << ")";
}

inline void PrintTo(const CalculatorResult& r, std::ostream* os) {
    *os << "{value \"" << r.value.toStdString() << "\", unit \"" << r.unit.toStdString()
        << "\", label \"" << r.label.toStdString() << "\", " << sevName(r.sevClass)
        << ", interpretation \"" << r.interpretation.toStdString() << "\"}";
}

namespace calc_test {

inline std::string str(const QString& text) {
    return text.toStdString();
}

// The result of the registered calculator `id` for these values in the language.
inline CalculatorResult run(const char* id, const CalcValues& values, const char* lang = "en") {
    const CalculatorPtr calculator =
        all_calculators::findDefinedCalculatorById(QString::fromLatin1(id));
    if (!calculator) {
        ADD_FAILURE() << "no calculator " << id;
        return {};
    }
    return calculator->compute(values,
                               ComputeContext{QString::fromLatin1(lang), QDate(2024, 3, 7)});
}

} // namespace calc_test
