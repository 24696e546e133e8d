#pragma once

#include <QByteArray>
#include <QString>

#include <exception>

// Records of the weight-based dose reference: a broad mg range for one of six common drugs,
// labelled per dose or per day and capped at a common maximum. Not a prescription.

// The drugs of the reference table, in table order.
enum class PediatricReferenceDrug {
    paracetamol,
    ibuprofen,
    amoxicillin,
    azithromycin,
    ceftriaxone,
    ondansetron,
};

// Whether a row's range and maximum are per single dose or per day.
enum class PediatricReferenceDoseBasis { perDose, perDay };

enum class PediatricReferenceRoute { oral, oralOrIv, ivOrIm };

enum class PediatricDrugDoseReferenceErrorCode {
    invalidWeightKg,
    weightKgOutOfRange,
    calculationOutOfRange,
};

// One row of the reference table.
struct PediatricDrugDoseReference {
    PediatricReferenceDrug drug = PediatricReferenceDrug::paracetamol;
    double minMgPerKg = 0;
    double maxMgPerKg = 0;
    double maxMg = 0; // per dose or per day, as the basis says
    PediatricReferenceDoseBasis basis = PediatricReferenceDoseBasis::perDose;
    PediatricReferenceRoute route = PediatricReferenceRoute::oral;

    bool operator==(const PediatricDrugDoseReference&) const = default;
};

struct PediatricDrugDoseReferenceResult {
    PediatricDrugDoseReference reference;
    double weightKg = 0; // the weight given
    double lowMg = 0;    // the capped range, in the row's basis
    double highMg = 0;
    bool cappedByMaximum = false; // the uncapped upper end exceeded maxMg

    bool operator==(const PediatricDrugDoseReferenceResult&) const = default;
};

// The one failure of the reference service.
class PediatricDrugDoseReferenceException : public std::exception {
public:
    explicit PediatricDrugDoseReferenceException(PediatricDrugDoseReferenceErrorCode code);

    PediatricDrugDoseReferenceErrorCode code() const { return m_code; }
    // "PediatricDrugDoseReferenceException(weightKgOutOfRange)"
    QString toString() const;
    const char* what() const noexcept override { return m_what.constData(); }

private:
    PediatricDrugDoseReferenceErrorCode m_code;
    QByteArray m_what;
};

namespace pediatric_dosing {

// The value's name ("oralOrIv") and its text form ("PediatricReferenceRoute.oralOrIv").
QString name(PediatricReferenceDrug drug);
QString toString(PediatricReferenceDrug drug);
QString name(PediatricReferenceDoseBasis basis);
QString toString(PediatricReferenceDoseBasis basis);
QString name(PediatricReferenceRoute route);
QString toString(PediatricReferenceRoute route);
QString name(PediatricDrugDoseReferenceErrorCode code);
QString toString(PediatricDrugDoseReferenceErrorCode code);

} // namespace pediatric_dosing
