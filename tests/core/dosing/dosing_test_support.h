#pragma once

#include <QString>

#include <cmath>
#include <limits>
#include <string>

// Small helpers of the dosing tests: texts are compared as UTF-8 so failures print readably.
namespace dosing_test {

inline std::string str(const QString& text) {
    return text.toStdString();
}
inline QString qs(const char* utf8) {
    return QString::fromUtf8(utf8);
}

inline constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
inline constexpr double kInf = std::numeric_limits<double>::infinity();

} // namespace dosing_test
