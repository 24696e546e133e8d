#pragma once

#include <QList>
#include <QString>

#include <optional>

// Records of the pediatric emergency regimens: a fixed, curated table of indication-specific
// regimens. The panel builds translation keys and element keys from the value names.

// The regimens. The table lists dexamethasoneCroupIntravenous after the two life-threatening
// croup rows; nothing depends on this declared order.
enum class PediatricEmergencyRegimenId {
    paracetamolAcutePainOral,
    ibuprofenAcutePainOral,
    amoxicillinPneumoniaOral,
    azithromycinPertussisOral,
    ondansetronGastroenteritisOral,
    dexamethasoneCroupOral,
    dexamethasoneCroupIntramuscular,
    dexamethasoneCroupIntravenous,
    dexamethasoneLifeThreateningCroupIntramuscular,
    dexamethasoneLifeThreateningCroupIntravenous,
    salbutamolAsthmaInhaled,
    ipratropiumAsthmaInhaled,
    epinephrineAnaphylaxisIntramuscular,
    epinephrineCardiacArrestIntravenous,
    epinephrineCardiacArrestIntraosseous,
    amiodaroneCardiacArrestIntravenous,
    amiodaroneCardiacArrestIntraosseous,
    lidocaineCardiacArrestIntravenous,
    lidocaineCardiacArrestIntraosseous,
    atropineBradycardiaIntravenous,
    atropineBradycardiaIntraosseous,
};

enum class PediatricEmergencyDrug {
    paracetamol,
    ibuprofen,
    amoxicillin,
    azithromycin,
    ondansetron,
    dexamethasone,
    salbutamol,
    ipratropium,
    epinephrine,
    amiodarone,
    lidocaine,
    atropine,
};

// The indications; this declared order is the order of the panel's indication choices.
enum class PediatricEmergencyIndication {
    acutePain,
    communityAcquiredPneumonia,
    pertussis,
    gastroenteritisOralRehydrationSupport,
    severeCroup,
    lifeThreateningCroup,
    acuteAsthma,
    severeAcuteAsthma,
    anaphylaxis,
    cardiacArrest,
    refractoryShockableCardiacArrest,
    compromisedBradycardia,
};

enum class PediatricEmergencyRoute { oral, inhaled, intramuscular, intravenous, intraosseous };

// The unit of a computed dose: micrograms for the inhaled rows, milligrams elsewhere.
enum class PediatricEmergencyDoseUnit { milligram, microgram };

// Administration schedules, shown as text only.
enum class PediatricEmergencySchedule {
    every4To6HoursMax4,
    every6To8HoursMax3,
    threeTimesDaily3To5Days,
    onceDaily5Days,
    singleDose,
    singleDoseThenOralRehydration,
    every20MinutesThreeDoses,
    repeatOnceAfter5Minutes,
    every3To5Minutes,
    mayRepeatUpToThreeDoses,
    algorithmDoseOnly,
    repeatOnce,
};

// Descriptive dose rules, shown as text; the dose itself is computed by regimen id.
enum class PediatricEmergencyFormula {
    paracetamolAcutePain,
    ibuprofenAcutePain,
    amoxicillinPneumonia,
    azithromycinPertussis,
    ondansetronGastroenteritis,
    dexamethasoneCroup,
    salbutamolAsthma,
    ipratropiumAsthma,
    epinephrineAnaphylaxis,
    epinephrineCardiacArrest,
    amiodaroneCardiacArrest,
    lidocaineCardiacArrest,
    atropineBradycardia,
};

// What a computed primary dose is: an administration dose, the day-1 dose (azithromycin) or
// the first dose (amiodarone).
enum class PediatricEmergencyPrimaryDoseKind { dose, day1, firstDose };

// What a computed follow-on dose is.
enum class PediatricEmergencySecondaryDoseKind { days2To5, subsequentDose };

enum class PediatricEmergencySource {
    rchPain,
    nhsIbuprofen,
    rchPneumonia,
    rchPertussis,
    cpsOndansetron,
    rchCroup,
    rchAsthma,
    rchAnaphylaxis,
    ahaPals2025,
};

// The product strength a dose presupposes.
enum class PediatricEmergencyPreparation { epinephrineIm1MgPerMl, epinephrineIvIo0Point1MgPerMl };

enum class PediatricEmergencyCaution {
    paracetamolIdealBodyWeight,
    paracetamolConservativeDailyLimit,
    ondansetronPatientSelection,
    lifeThreateningCroupAirway,
};

// One row of the regimen table.
struct PediatricEmergencyRegimen {
    PediatricEmergencyRegimenId id = PediatricEmergencyRegimenId::paracetamolAcutePainOral;
    PediatricEmergencyDrug drug = PediatricEmergencyDrug::paracetamol;
    PediatricEmergencyIndication indication = PediatricEmergencyIndication::acutePain;
    PediatricEmergencyRoute route = PediatricEmergencyRoute::oral;
    PediatricEmergencySchedule schedule = PediatricEmergencySchedule::every4To6HoursMax4;
    PediatricEmergencyFormula formula = PediatricEmergencyFormula::paracetamolAcutePain;
    int minAgeMonths = 0; // first eligible age in whole months
    int maxAgeMonths = 0; // first age in months that is no longer eligible
    std::optional<double> minWeightKg;
    bool highAlert = false;
    QList<PediatricEmergencySource> sources; // display order; never empty
    std::optional<PediatricEmergencyPreparation> preparation;
    QList<PediatricEmergencyCaution> cautions; // display order; may be empty

    bool operator==(const PediatricEmergencyRegimen&) const = default;
};

// One evidence source: a fixed label (the same in every language) and the https address of the
// cited guideline page.
struct PediatricEmergencyEvidenceSource {
    PediatricEmergencySource source = PediatricEmergencySource::rchPain;
    QString label;
    QString url;

    bool operator==(const PediatricEmergencyEvidenceSource&) const = default;
};

namespace pediatric_dosing {

// The value's name ("oral") and its text form ("PediatricEmergencyRoute.oral").
QString name(PediatricEmergencyRegimenId value);
QString toString(PediatricEmergencyRegimenId value);
QString name(PediatricEmergencyDrug value);
QString toString(PediatricEmergencyDrug value);
QString name(PediatricEmergencyIndication value);
QString toString(PediatricEmergencyIndication value);
QString name(PediatricEmergencyRoute value);
QString toString(PediatricEmergencyRoute value);
QString name(PediatricEmergencyDoseUnit value);
QString toString(PediatricEmergencyDoseUnit value);
QString name(PediatricEmergencySchedule value);
QString toString(PediatricEmergencySchedule value);
QString name(PediatricEmergencyFormula value);
QString toString(PediatricEmergencyFormula value);
QString name(PediatricEmergencyPrimaryDoseKind value);
QString toString(PediatricEmergencyPrimaryDoseKind value);
QString name(PediatricEmergencySecondaryDoseKind value);
QString toString(PediatricEmergencySecondaryDoseKind value);
QString name(PediatricEmergencySource value);
QString toString(PediatricEmergencySource value);
QString name(PediatricEmergencyPreparation value);
QString toString(PediatricEmergencyPreparation value);
QString name(PediatricEmergencyCaution value);
QString toString(PediatricEmergencyCaution value);

// Every value of an enumeration, in declared order.
const QList<PediatricEmergencyIndication>& allIndications();

} // namespace pediatric_dosing
