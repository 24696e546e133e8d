/*
 * Gives the enumerations of the emergency regimens their text forms and lists the indications.
 * Each enumeration has one table of names, and a value's number is its index there, so table and
 * enumeration must change together. One macro line per enumeration then defines its name() and
 * toString(), both of which go through nameIn(). The list of indications takes its length from the
 * indication table rather than from the enumeration.
 */
#include "core/models/pediatric_emergency_regimen.h"

#include <array>

namespace {

// N is taken from the table and E from the value, and nothing ties the two together: a route
// looked up among the drug names would compile and give a wrong word.
template <std::size_t N, typename E>
QString nameIn(const std::array<const char*, N>& names, E value) {
    // A value beyond the table throws std::out_of_range; a negative one becomes a huge index in
    // the cast and throws as well.
    return QString::fromLatin1(names.at(static_cast<std::size_t>(value)));
}

// The order is that of the enumeration, not of the regimen table: dexamethasoneCroupIntravenous is
// value 7 and stands before both life-threatening croup names. As keys are built from these names,
// changing a spelling changes the keys too.
constexpr std::array<const char*, 21> kRegimenIdNames{
    "paracetamolAcutePainOral",
    "ibuprofenAcutePainOral",
    "amoxicillinPneumoniaOral",
    "azithromycinPertussisOral",
    "ondansetronGastroenteritisOral",
    "dexamethasoneCroupOral",
    "dexamethasoneCroupIntramuscular",
    "dexamethasoneCroupIntravenous",
    "dexamethasoneLifeThreateningCroupIntramuscular",
    "dexamethasoneLifeThreateningCroupIntravenous",
    "salbutamolAsthmaInhaled",
    "ipratropiumAsthmaInhaled",
    "epinephrineAnaphylaxisIntramuscular",
    "epinephrineCardiacArrestIntravenous",
    "epinephrineCardiacArrestIntraosseous",
    "amiodaroneCardiacArrestIntravenous",
    "amiodaroneCardiacArrestIntraosseous",
    "lidocaineCardiacArrestIntravenous",
    "lidocaineCardiacArrestIntraosseous",
    "atropineBradycardiaIntravenous",
    "atropineBradycardiaIntraosseous",
};

// The numbering is this enumeration's own: ondansetron is 4 here but 5 among the drugs of the dose
// reference, so values must not be cast from one to the other.
constexpr std::array<const char*, 12> kDrugNames{
    "paracetamol", "ibuprofen",   "amoxicillin", "azithromycin", "ondansetron", "dexamethasone",
    "salbutamol",  "ipratropium", "epinephrine", "amiodarone",   "lidocaine",   "atropine",
};

// This table also sets how many values allIndications() returns; an indication added to the
// enumeration without a name here would be left out of that list.
constexpr std::array<const char*, 12> kIndicationNames{
    "acutePain",
    "communityAcquiredPneumonia",
    "pertussis",
    "gastroenteritisOralRehydrationSupport",
    "severeCroup",
    "lifeThreateningCroup",
    "acuteAsthma",
    "severeAcuteAsthma",
    "anaphylaxis",
    "cardiacArrest",
    "refractoryShockableCardiacArrest",
    "compromisedBradycardia",
};

// The stated size guards one way only: a name too many fails to compile, while a missing one
// leaves a null pointer at the end, which reads back as an empty string.
constexpr std::array<const char*, 5> kRouteNames{"oral", "inhaled", "intramuscular", "intravenous",
                                                 "intraosseous"};

constexpr std::array<const char*, 2> kDoseUnitNames{"milligram", "microgram"};

constexpr std::array<const char*, 12> kScheduleNames{
    "every4To6HoursMax4",
    "every6To8HoursMax3",
    "threeTimesDaily3To5Days",
    "onceDaily5Days",
    "singleDose",
    "singleDoseThenOralRehydration",
    "every20MinutesThreeDoses",
    "repeatOnceAfter5Minutes",
    "every3To5Minutes",
    "mayRepeatUpToThreeDoses",
    "algorithmDoseOnly",
    "repeatOnce",
};

constexpr std::array<const char*, 13> kFormulaNames{
    "paracetamolAcutePain",     "ibuprofenAcutePain",         "amoxicillinPneumonia",
    "azithromycinPertussis",    "ondansetronGastroenteritis", "dexamethasoneCroup",
    "salbutamolAsthma",         "ipratropiumAsthma",          "epinephrineAnaphylaxis",
    "epinephrineCardiacArrest", "amiodaroneCardiacArrest",    "lidocaineCardiacArrest",
    "atropineBradycardia",
};

constexpr std::array<const char*, 3> kPrimaryKindNames{"dose", "day1", "firstDose"};

constexpr std::array<const char*, 2> kSecondaryKindNames{"days2To5", "subsequentDose"};

constexpr std::array<const char*, 9> kSourceNames{
    "rchPain",  "nhsIbuprofen", "rchPneumonia",   "rchPertussis", "cpsOndansetron",
    "rchCroup", "rchAsthma",    "rchAnaphylaxis", "ahaPals2025",
};

constexpr std::array<const char*, 2> kPreparationNames{"epinephrineIm1MgPerMl",
                                                       "epinephrineIvIo0Point1MgPerMl"};

constexpr std::array<const char*, 4> kCautionNames{
    "paracetamolIdealBodyWeight",
    "paracetamolConservativeDailyLimit",
    "ondansetronPatientSelection",
    "lifeThreateningCroupAirway",
};

} // namespace

// name() gives the bare value name, toString() the enumeration's name, a point and the value's.
#define CORVELL_EMERGENCY_ENUM_TEXTS(Type, names)                                                  \
    QString name(Type value) {                                                                     \
        return nameIn(names, value);                                                               \
    }                                                                                              \
    QString toString(Type value) {                                                                 \
        return QLatin1String(#Type ".") + name(value);                                             \
    }

namespace pediatric_dosing {

// Each line defines two overloads, chosen by the argument's type. The type must be written bare,
// since the macro also turns it into text: PediatricEmergencyRoute::oral gives
// "PediatricEmergencyRoute." and then "oral", entry 0 of kRouteNames.
CORVELL_EMERGENCY_ENUM_TEXTS(PediatricEmergencyRegimenId, kRegimenIdNames)
CORVELL_EMERGENCY_ENUM_TEXTS(PediatricEmergencyDrug, kDrugNames)
CORVELL_EMERGENCY_ENUM_TEXTS(PediatricEmergencyIndication, kIndicationNames)
CORVELL_EMERGENCY_ENUM_TEXTS(PediatricEmergencyRoute, kRouteNames)
CORVELL_EMERGENCY_ENUM_TEXTS(PediatricEmergencyDoseUnit, kDoseUnitNames)
CORVELL_EMERGENCY_ENUM_TEXTS(PediatricEmergencySchedule, kScheduleNames)
CORVELL_EMERGENCY_ENUM_TEXTS(PediatricEmergencyFormula, kFormulaNames)
CORVELL_EMERGENCY_ENUM_TEXTS(PediatricEmergencyPrimaryDoseKind, kPrimaryKindNames)
CORVELL_EMERGENCY_ENUM_TEXTS(PediatricEmergencySecondaryDoseKind, kSecondaryKindNames)
CORVELL_EMERGENCY_ENUM_TEXTS(PediatricEmergencySource, kSourceNames)
CORVELL_EMERGENCY_ENUM_TEXTS(PediatricEmergencyPreparation, kPreparationNames)
CORVELL_EMERGENCY_ENUM_TEXTS(PediatricEmergencyCaution, kCautionNames)

const QList<PediatricEmergencyIndication>& allIndications() {
    // Built on the first call and kept for the life of the program, so callers may hold on to the
    // returned reference.
    static const QList<PediatricEmergencyIndication> values = [] {
        QList<PediatricEmergencyIndication> list;
        // Counting works because the enumerators have no explicit numbers: 0 is acutePain and 11,
        // the last, is compromisedBradycardia.
        for (std::size_t i = 0; i < kIndicationNames.size(); ++i) {
            list.append(static_cast<PediatricEmergencyIndication>(i));
        }
        return list;
    }();
    return values;
}

} // namespace pediatric_dosing

#undef CORVELL_EMERGENCY_ENUM_TEXTS
