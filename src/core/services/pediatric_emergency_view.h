#pragma once

#include "core/services/pediatric_dose_view_common.h"
#include "core/services/pediatric_emergency_regimen_service.h"

#include <QList>
#include <QString>

#include <optional>

// The pure side of the emergency regimen panel: the chained indication → drug → route
// selection, how the form's texts become a service input, and every text of its result card.
namespace pediatric_emergency_view {

// A selection that always names exactly one row: the drug is one the indication offers, the
// route one the drug offers for it. Starts at acute pain, paracetamol, oral.
struct Selection {
    PediatricEmergencyIndication indication = PediatricEmergencyIndication::acutePain;
    PediatricEmergencyDrug drug = PediatricEmergencyDrug::paracetamol;
    PediatricEmergencyRoute route = PediatricEmergencyRoute::oral;

    bool operator==(const Selection&) const = default;
};

// A new indication: its first drug and that drug's first route.
Selection selectIndication(const PediatricEmergencyRegimenService& service,
                           PediatricEmergencyIndication indication);
// A new drug for the current indication: its first route.
Selection selectDrug(const PediatricEmergencyRegimenService& service, const Selection& current,
                     PediatricEmergencyDrug drug);
Selection selectRoute(const Selection& current, PediatricEmergencyRoute route);

// The one row the selection names.
const PediatricEmergencyRegimen& currentRegimen(const PediatricEmergencyRegimenService& service,
                                                const Selection& selection);

// Choices: every indication in declared order; the drugs of an indication and the routes of a
// drug in table order. Labels "calcs.ped_dose.emergency.<indications|drugs|routes>.<name>".
QList<DoseChoice<PediatricEmergencyIndication>> indicationChoices(const QString& lang);
QList<DoseChoice<PediatricEmergencyDrug>>
drugChoices(const PediatricEmergencyRegimenService& service,
            PediatricEmergencyIndication indication, const QString& lang);
QList<DoseChoice<PediatricEmergencyRoute>>
routeChoices(const PediatricEmergencyRegimenService& service, PediatricEmergencyDrug drug,
             PediatricEmergencyIndication indication, const QString& lang);

// Element keys of the three selections showing a value: "pedEmergencyIndicationField_<name>",
// "pedEmergencyDrugField_<name>", "pedEmergencyRouteField_<name>".
QString indicationFieldKey(PediatricEmergencyIndication indication);
QString drugFieldKey(PediatricEmergencyDrug drug);
QString routeFieldKey(PediatricEmergencyRoute route);

QString indicationLabel(PediatricEmergencyIndication indication, const QString& lang);
QString drugLabel(PediatricEmergencyDrug drug, const QString& lang);
QString routeLabel(PediatricEmergencyRoute route, const QString& lang);

// The concentration section (and its two fields) is shown for oral rows only.
bool showsConcentrationSection(const PediatricEmergencyRegimen& regimen);
// The input card's dosing-weight note, for a row with the ideal-body-weight caution.
std::optional<DoseNote> dosingWeightNote(const PediatricEmergencyRegimen& regimen,
                                         const QString& lang);

// The texts of the five fields, as typed.
struct EmergencyFormTexts {
    QString ageYears;
    QString ageMonths;
    QString weight;
    QString concentrationAmount;
    QString concentrationVolume;
};

// Whole months from the two age fields: -1 when both are blank, when either is not a whole
// number, when the years are negative or the months are outside 0 to 11; a blank field alone
// counts as 0.
int parseAgeMonths(const QString& yearsText, const QString& monthsText);

// The service input for the row: the label fields are read for oral rows only (blank gives
// absent, unreadable not-a-number) and passed as absent for every other route.
PediatricEmergencyRegimenInput buildInput(const PediatricEmergencyRegimen& regimen,
                                          const EmergencyFormTexts& texts);

// "7 mo", "1 yr", "1 yr 6 mo"; 0 months is "0 mo".
QString formatAge(int months, const QString& lang);
// "1 mo - <18 yr"
QString eligibleAgeText(const PediatricEmergencyRegimen& regimen, const QString& lang);

// A dose, volume or count: three decimals, trailing zeros and point removed, decimal comma but
// in English.
QString formatNumber(double value, const QString& lang);
// "150 mg", or with puffs "6 puffs (600 mcg)".
QString primaryDoseText(const PediatricEmergencyRegimenResult& result, const QString& lang);
// "100 mg (2.5 mL; 0.5 x 5 mL)"; empty without a secondary dose.
QString secondaryDoseText(const PediatricEmergencyRegimenResult& result, const QString& lang);

// "calcs.ped_dose.emergency.errors.<suffix>" of a code, and its text.
QString errorMessageKey(PediatricEmergencyRegimenErrorCode code);
QString errorMessage(PediatricEmergencyRegimenErrorCode code, const QString& lang);

struct EmergencySourceCard {
    QString elementKey; // "pedEmergencySource_<name>"
    QString label;      // not translated
    QString url;

    bool operator==(const EmergencySourceCard&) const = default;
};

struct EmergencyResultView {
    QString drugLabel;
    QString indicationLabel;
    QString routeLabel;
    quint32 routePillColor = 0;           // red for high-alert rows, orange otherwise
    QString primaryKindLabel;             // "Administration dose", "Day 1 dose", "First dose"
    QString primaryDose;                  // "150 mg"
    std::optional<QString> primaryVolume; // "6.25 mL", oral rows
    std::optional<QString> secondaryLine; // "Days 2-5 dose: 100 mg (2.5 mL; 0.5 x 5 mL)"
    QList<DoseLabelledValue> metrics;     // 5 mL scale, daily maximum, eligible age
    QList<DoseLabelledValue> details;     // schedule, dose rule, entered concentration
    QList<DoseNote> notes;                // in card order
    QString sourcesTitle;
    QList<EmergencySourceCard> sources; // in the row's order

    bool operator==(const EmergencyResultView&) const = default;
};

// The result card; the concentration line repeats the label texts as typed (trimmed).
EmergencyResultView resultView(const PediatricEmergencyRegimenResult& result,
                               const EmergencyFormTexts& texts, const QString& lang);

} // namespace pediatric_emergency_view
