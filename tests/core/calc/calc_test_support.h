#pragma once

// Shared helpers of the calculator tests: readable failure output for values and results, and
// a short way to run a registered calculator.

#include "core/data/all_calculators.h"
#include "core/models/calc_value.h"
#include "core/models/calculator.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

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

// The expected value, unit, label and severity of one result.
struct Expect {
    const char* value;
    const char* unit;
    const char* label;
    SevClass sev;
};

inline void expectResult(const CalculatorResult& r, const Expect& e, const std::string& what) {
    EXPECT_EQ(str(r.value), e.value) << what;
    EXPECT_EQ(str(r.unit), e.unit) << what;
    EXPECT_EQ(str(r.label), e.label) << what;
    EXPECT_EQ(r.sevClass, e.sev) << what;
}

// A known patient: the inputs and the result a published source gives for them.
struct Patient {
    const char* note;
    CalcValues values;
    Expect expected;
};

inline void checkPatients(const char* id, const std::vector<Patient>& patients,
                          const char* lang = "en") {
    for (const auto& p : patients) {
        expectResult(run(id, p.values, lang), p.expected, std::string(id) + ": " + p.note);
    }
}

} // namespace calc_test
