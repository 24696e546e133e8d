/*
 * Supplies the text of the liquid-dose enumerations and of the exception that carries an error
 * code. A value's number is the index of its name, so the tables must follow the declared order in
 * the header. The exception's text is composed once, in its constructor.
 */
#include "core/models/pediatric_liquid_dose.h"

#include <array>

namespace {

constexpr std::array<const char*, 3> kBasisNames{"mgPerKgPerDose", "mgPerKgPerDay",
                                                 "fixedMgPerDose"};

// For example, weightKgOutOfRange is value 1 and calculationOutOfRange, the last, is 13; a code
// placed between them shifts all that follow it.
constexpr std::array<const char*, 14> kErrorCodeNames{
    "invalidWeightKg",
    "weightKgOutOfRange",
    "invalidPrescribedDose",
    "dosesPerDayOutOfRange",
    "invalidConcentrationAmountMg",
    "invalidConcentrationVolumeMl",
    "invalidMaxSingleDoseMg",
    "invalidMaxDailyDoseMg",
    "invalidDurationDays",
    "invalidBottleVolumeMl",
    "invalidRoundingIncrementMl",
    "roundingIncrementTooCoarse",
    "bottleVolumeRequiresDuration",
    "calculationOutOfRange",
};

} // namespace

namespace pediatric_dosing {

QString name(PediatricDoseBasis basis) {
    return QString::fromLatin1(kBasisNames.at(static_cast<std::size_t>(basis)));
}

QString toString(PediatricDoseBasis basis) {
    return QStringLiteral("PediatricDoseBasis.") + name(basis);
}

QString name(PediatricLiquidDoseErrorCode code) {
    return QString::fromLatin1(kErrorCodeNames.at(static_cast<std::size_t>(code)));
}

QString toString(PediatricLiquidDoseErrorCode code) {
    return QStringLiteral("PediatricLiquidDoseErrorCode.") + name(code);
}

} // namespace pediatric_dosing

// The text is stored as bytes because what() returns a pointer into it, valid only while the
// exception lives.
PediatricLiquidDoseException::PediatricLiquidDoseException(PediatricLiquidDoseErrorCode code)
    : m_code(code), m_what(toString().toLatin1()) {}

QString PediatricLiquidDoseException::toString() const {
    return QStringLiteral("PediatricLiquidDoseException(") + pediatric_dosing::name(m_code) +
           QLatin1Char(')');
}
