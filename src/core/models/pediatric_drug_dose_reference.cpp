/*
 * Turns the enumerations of the dose reference into text, using a value's number as the index into
 * a table of names. Each toString() puts the type's name and a point before what name() returns,
 * and the exception builds its text from the same lookup. The tables must therefore keep the
 * declared order of the enumerations in the header.
 */
#include "core/models/pediatric_drug_dose_reference.h"

#include <array>

namespace {

// Position is meaning here: ondansetron is value 5 and so the sixth entry. A drug inserted into
// the enumeration needs its name at the same place.
constexpr std::array<const char*, 6> kDrugNames{"paracetamol",  "ibuprofen",   "amoxicillin",
                                                "azithromycin", "ceftriaxone", "ondansetron"};
constexpr std::array<const char*, 2> kBasisNames{"perDose", "perDay"};
constexpr std::array<const char*, 3> kRouteNames{"oral", "oralOrIv", "ivOrIm"};
constexpr std::array<const char*, 3> kErrorCodeNames{"invalidWeightKg", "weightKgOutOfRange",
                                                     "calculationOutOfRange"};

template <std::size_t N, typename E>
QString nameIn(const std::array<const char*, N>& names, E value) {
    // at() checks the index, so a number cast to the enumeration without a listed value throws
    // std::out_of_range instead of reading past the table.
    return QString::fromLatin1(names.at(static_cast<std::size_t>(value)));
}

} // namespace

namespace pediatric_dosing {

QString name(PediatricReferenceDrug drug) {
    return nameIn(kDrugNames, drug);
}
QString toString(PediatricReferenceDrug drug) {
    return QStringLiteral("PediatricReferenceDrug.") + name(drug);
}
QString name(PediatricReferenceDoseBasis basis) {
    return nameIn(kBasisNames, basis);
}
QString toString(PediatricReferenceDoseBasis basis) {
    return QStringLiteral("PediatricReferenceDoseBasis.") + name(basis);
}
QString name(PediatricReferenceRoute route) {
    return nameIn(kRouteNames, route);
}
QString toString(PediatricReferenceRoute route) {
    return QStringLiteral("PediatricReferenceRoute.") + name(route);
}
QString name(PediatricDrugDoseReferenceErrorCode code) {
    return nameIn(kErrorCodeNames, code);
}
QString toString(PediatricDrugDoseReferenceErrorCode code) {
    return QStringLiteral("PediatricDrugDoseReferenceErrorCode.") + name(code);
}

} // namespace pediatric_dosing

// m_code is declared before m_what and so is set first, which matters because toString() reads it
// while m_what is being built.
PediatricDrugDoseReferenceException::PediatricDrugDoseReferenceException(
    PediatricDrugDoseReferenceErrorCode code)
    : m_code(code), m_what(toString().toLatin1()) {}

QString PediatricDrugDoseReferenceException::toString() const {
    return QStringLiteral("PediatricDrugDoseReferenceException(") + pediatric_dosing::name(m_code) +
           QLatin1Char(')');
}
