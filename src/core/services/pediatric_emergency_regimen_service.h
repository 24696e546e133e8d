#pragma once

#include "core/models/pediatric_emergency_regimen.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <exception>
#include <optional>

// The input of one emergency regimen calculation.
struct PediatricEmergencyRegimenInput {
    PediatricEmergencyRegimenId regimenId = PediatricEmergencyRegimenId::paracetamolAcutePainOral;
    int ageMonths = -1;  // whole months; the panel passes -1 for unreadable age fields
    double weightKg = 0; // the panel passes not-a-number for an unreadable weight
    std::optional<double> concentrationAmountMg; // label amount, oral rows only
    std::optional<double> concentrationVolumeMl; // label volume holding it, oral rows only

    bool operator==(const PediatricEmergencyRegimenInput&) const = default;
};

// The computed regimen; amounts are in the result's unit.
struct PediatricEmergencyRegimenResult {
    PediatricEmergencyRegimen regimen;
    double dose = 0;
    PediatricEmergencyDoseUnit unit = PediatricEmergencyDoseUnit::milligram;
    PediatricEmergencyPrimaryDoseKind primaryDoseKind = PediatricEmergencyPrimaryDoseKind::dose;
    std::optional<double> secondaryDose; // azithromycin days 2-5, amiodarone subsequent dose
    std::optional<PediatricEmergencySecondaryDoseKind> secondaryDoseKind;
    std::optional<double> maximumDailyDose; // paracetamol and ibuprofen
    std::optional<int> puffs;               // salbutamol and ipratropium
    std::optional<double> primaryVolumeMl;  // oral rows
    std::optional<double> secondaryVolumeMl;
    std::optional<double> primaryFiveMlEquivalent;
    std::optional<double> secondaryFiveMlEquivalent;
    // A source-defined maximum limited the primary or the secondary dose (the daily maximum
    // never counts).
    bool capped = false;
    // The source-defined minimum was applied (epinephrine for anaphylaxis, atropine).
    bool raisedToMinimum = false;

    bool operator==(const PediatricEmergencyRegimenResult&) const = default;
};

// The kinds of failure, in declared order.
enum class PediatricEmergencyRegimenErrorCode {
    ageOutOfRange,           // below 0 or above 215 months
    ageNotEligible,          // outside the row's [minimum, maximum) age
    invalidWeightKg,         // not a finite number above zero
    weightKgOutOfRange,      // below 0.5 or above 100 kg
    weightNotEligible,       // below the row's minimum weight
    concentrationRequired,   // oral row without label amount or volume
    invalidConcentration,    // oral row with a label value that is not finite and positive
    concentrationNotAllowed, // non-oral row with a label value
    oralVolumeOutOfRange,    // an oral volume below 0.1 mL or above 100 mL
    calculationOutOfRange,   // a computed value that is not finite and positive
};

// The one failure of the regimen service's calculation.
class PediatricEmergencyRegimenException : public std::exception {
public:
    explicit PediatricEmergencyRegimenException(PediatricEmergencyRegimenErrorCode code);

    PediatricEmergencyRegimenErrorCode code() const { return m_code; }
    // "PediatricEmergencyRegimenException(ageOutOfRange)"
    QString toString() const;
    const char* what() const noexcept override { return m_what.constData(); }

private:
    PediatricEmergencyRegimenErrorCode m_code;
    QByteArray m_what;
};

namespace pediatric_dosing {
QString name(PediatricEmergencyRegimenErrorCode code);
QString toString(PediatricEmergencyRegimenErrorCode code);
} // namespace pediatric_dosing

// The stateless calculation behind the emergency mode, and the narrowing of its choices. Reads
// only the constant regimen table.
class PediatricEmergencyRegimenService {
public:
    // Validates the input against its row (the first failing check wins: age before weight
    // before concentration), then computes. Raises PediatricEmergencyRegimenException.
    PediatricEmergencyRegimenResult calculate(const PediatricEmergencyRegimenInput& input) const;

    // The row of an id. Every id has one; std::logic_error otherwise.
    const PediatricEmergencyRegimen& regimenFor(PediatricEmergencyRegimenId id) const;

    // The drugs of an indication's rows, in table order, each once.
    QList<PediatricEmergencyDrug> drugsFor(PediatricEmergencyIndication indication) const;

    // The routes of the rows of an indication and a drug, in table order, each once.
    QList<PediatricEmergencyRoute> routesFor(PediatricEmergencyDrug drug,
                                             PediatricEmergencyIndication indication) const;

    // The one row of a complete selection. A selection that names no row, or several, is a
    // programming error (std::logic_error): the panel only offers what drugsFor and routesFor
    // give.
    const PediatricEmergencyRegimen& regimenForSelection(PediatricEmergencyDrug drug,
                                                         PediatricEmergencyIndication indication,
                                                         PediatricEmergencyRoute route) const;
};
