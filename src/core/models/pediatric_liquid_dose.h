#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <exception>
#include <optional>

// Records of the oral liquid-dose conversion: a dose regimen verified elsewhere becomes a
// measurable volume of an oral liquid.

// What the entered dose means, in this order.
enum class PediatricDoseBasis {
    mgPerKgPerDose, // mg per kg per single dose: weight × dose
    mgPerKgPerDay,  // mg per kg per day: weight × dose ÷ doses per day
    fixedMgPerDose, // mg per single dose, whatever the weight
};

// The input of one calculation. Not-a-number is a legal value of every number: the form passes
// it for a field it cannot read, and validation rejects it with that field's code.
struct PediatricLiquidDoseInput {
    PediatricDoseBasis basis = PediatricDoseBasis::mgPerKgPerDose;
    double weightKg = 0;       // also required for fixedMgPerDose
    double prescribedDose = 0; // mg/kg/dose, mg/kg/day or mg/dose by basis
    std::int64_t dosesPerDay = 0;
    double concentrationAmountMg = 0; // label amount in mg ...
    double concentrationVolumeMl = 0; // ... in this label volume in mL
    std::optional<double> maxSingleDoseMg;
    std::optional<double> maxDailyDoseMg;
    std::optional<double> durationDays; // need not be whole
    std::optional<double> bottleVolumeMl;
    double roundingIncrementMl = 0; // measuring increment in mL; any positive value

    bool operator==(const PediatricLiquidDoseInput&) const = default;
};

// The outcome of one calculation.
struct PediatricLiquidDoseResult {
    double targetMgPerDose = 0; // after both caps
    double targetMgPerDay = 0;  // targetMgPerDose × doses per day (not the uncapped amount)
    bool singleDoseCapped = false;
    bool dailyDoseCapped = false;
    double concentrationMgPerMl = 0;
    double exactMlPerDose = 0;
    double practicalMlPerDose = 0; // a whole number of increments
    double deviationPercent = 0;   // negative when the measurable volume is smaller
    bool roundingLimitedByMaximum = false;
    double practicalMgPerDose = 0;
    double practicalMlPerDay = 0;
    std::optional<double> courseTotalMl;     // only with a duration
    std::optional<std::int64_t> bottleCount; // only with a bottle volume

    bool operator==(const PediatricLiquidDoseResult&) const = default;
};

// The kinds of failure, in this order.
enum class PediatricLiquidDoseErrorCode {
    invalidWeightKg,
    weightKgOutOfRange,
    invalidPrescribedDose,
    dosesPerDayOutOfRange,
    invalidConcentrationAmountMg,
    invalidConcentrationVolumeMl,
    invalidMaxSingleDoseMg,
    invalidMaxDailyDoseMg,
    invalidDurationDays,
    invalidBottleVolumeMl,
    invalidRoundingIncrementMl,
    roundingIncrementTooCoarse,
    bottleVolumeRequiresDuration,
    calculationOutOfRange,
};

// The one failure of the liquid-dose service. The screen shows the message of the code, never
// the text of the exception.
class PediatricLiquidDoseException : public std::exception {
public:
    explicit PediatricLiquidDoseException(PediatricLiquidDoseErrorCode code);

    PediatricLiquidDoseErrorCode code() const { return m_code; }
    // "PediatricLiquidDoseException(weightKgOutOfRange)"
    QString toString() const;
    const char* what() const noexcept override { return m_what.constData(); }

private:
    PediatricLiquidDoseErrorCode m_code;
    QByteArray m_what;
};

namespace pediatric_dosing {

// The value's name ("mgPerKgPerDay") and its text form ("PediatricDoseBasis.mgPerKgPerDay").
QString name(PediatricDoseBasis basis);
QString toString(PediatricDoseBasis basis);
QString name(PediatricLiquidDoseErrorCode code);
QString toString(PediatricLiquidDoseErrorCode code);

} // namespace pediatric_dosing
