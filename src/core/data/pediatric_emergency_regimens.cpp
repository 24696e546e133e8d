/*
 * Holds the emergency regimens and the evidence sources they cite as two constant tables, each
 * built on the first call and handed out by const reference. A regimen row carries no dose: it
 * names a formula, a schedule and a route, together with the age and weight limits and the
 * sources. Rows refer to sources by enum value, and a linear search turns such a value into its
 * label and address. The order of the regimen rows is part of the data, because lists made from
 * the table follow it.
 */
#include "core/data/pediatric_emergency_regimens.h"

#include <stdexcept>

namespace {

using Id = PediatricEmergencyRegimenId;
using Drug = PediatricEmergencyDrug;
using Indication = PediatricEmergencyIndication;
using Route = PediatricEmergencyRoute;
using Schedule = PediatricEmergencySchedule;
using Formula = PediatricEmergencyFormula;
using Source = PediatricEmergencySource;
using Preparation = PediatricEmergencyPreparation;
using Caution = PediatricEmergencyCaution;

// Ages in months; the maximum is the first age no longer eligible.
constexpr int kAdultAgeMonths = 216;          // 18 years
// Only the ondansetron row uses this limit. With its minimum of 6 it covers the whole months 6 to
// 155; a child of 156 months is out.
constexpr int kOndansetronMaxAgeMonths = 156; // 13 years

// Arguments go by position, and the two ages are neighbouring ints, so the compiler accepts them
// swapped. The weight limit has no default, which makes every row state it. Preparation and
// cautions default to none; a row with cautions but no preparation has to pass std::nullopt in
// between, as the paracetamol row does.
PediatricEmergencyRegimen row(Id id, Drug drug, Indication indication, Route route,
                              Schedule schedule, Formula formula, int minAgeMonths,
                              int maxAgeMonths, std::optional<double> minWeightKg, bool highAlert,
                              QList<Source> sources,
                              std::optional<Preparation> preparation = std::nullopt,
                              QList<Caution> cautions = {}) {
    // The values are handed over by position, so this order has to follow that of
    // PediatricEmergencyRegimen; a member added or moved there has to be matched here. The two
    // lists are by-value parameters, which lets them be moved on instead of copied.
    return {id,
            drug,
            indication,
            route,
            schedule,
            formula,
            minAgeMonths,
            maxAgeMonths,
            minWeightKg,
            highAlert,
            std::move(sources),
            preparation,
            std::move(cautions)};
}

// Names for the bool argument, so that a row can be read without counting its arguments. In the
// table the oral and inhaled rows are not high alert, while the intramuscular, intravenous and
// intraosseous rows are; for dexamethasone in severe croup the flag therefore differs between
// routes of the same formula.
constexpr bool kHighAlert = true;
constexpr bool kNotHighAlert = false;
// An empty optional means that no weight limit is set, which differs from a limit of 0.0. The
// ibuprofen row is the only one that gives a number, 5.0. The default constructor of std::optional
// is constexpr, so this constant is ready before dynamic initialization begins.
const std::optional<double> kNoMinWeight;

} // namespace

// The table is a local static: the language guarantees that it is built once, even when several
// threads make the first call together. The reference stays valid until static objects are
// destroyed at exit, so callers may keep pointers to rows.
const QList<PediatricEmergencyRegimen>& pediatricEmergencyRegimens() {
    // Each row is one drug for one indication by one route, under its own id. Where a treatment
    // has several routes it takes several rows with the same formula: epinephrine in cardiac
    // arrest has an intravenous and an intraosseous row that differ only in id and route. Reading
    // the ibuprofen row: whole months 4 to 215, a weight limit of 5.0 kg, not high alert, two
    // sources. The epinephrine rows alone name a preparation, and it differs between the
    // intramuscular row and the other two. Only the anaphylaxis row starts at age 0.
    static const QList<PediatricEmergencyRegimen> table{
        row(Id::paracetamolAcutePainOral, Drug::paracetamol, Indication::acutePain, Route::oral,
            Schedule::every4To6HoursMax4, Formula::paracetamolAcutePain, 1, kAdultAgeMonths,
            kNoMinWeight, kNotHighAlert, {Source::rchPain}, std::nullopt,
            {Caution::paracetamolIdealBodyWeight, Caution::paracetamolConservativeDailyLimit}),
        row(Id::ibuprofenAcutePainOral, Drug::ibuprofen, Indication::acutePain, Route::oral,
            Schedule::every6To8HoursMax3, Formula::ibuprofenAcutePain, 4, kAdultAgeMonths, 5.0,
            kNotHighAlert, {Source::rchPain, Source::nhsIbuprofen}),
        row(Id::amoxicillinPneumoniaOral, Drug::amoxicillin, Indication::communityAcquiredPneumonia,
            Route::oral, Schedule::threeTimesDaily3To5Days, Formula::amoxicillinPneumonia, 1,
            kAdultAgeMonths, kNoMinWeight, kNotHighAlert, {Source::rchPneumonia}),
        row(Id::azithromycinPertussisOral, Drug::azithromycin, Indication::pertussis, Route::oral,
            Schedule::onceDaily5Days, Formula::azithromycinPertussis, 6, kAdultAgeMonths,
            kNoMinWeight, kNotHighAlert, {Source::rchPertussis}),
        row(Id::ondansetronGastroenteritisOral, Drug::ondansetron,
            Indication::gastroenteritisOralRehydrationSupport, Route::oral,
            Schedule::singleDoseThenOralRehydration, Formula::ondansetronGastroenteritis, 6,
            kOndansetronMaxAgeMonths, kNoMinWeight, kNotHighAlert, {Source::cpsOndansetron},
            std::nullopt, {Caution::ondansetronPatientSelection}),
        row(Id::dexamethasoneCroupOral, Drug::dexamethasone, Indication::severeCroup, Route::oral,
            Schedule::singleDose, Formula::dexamethasoneCroup, 6, kAdultAgeMonths, kNoMinWeight,
            kNotHighAlert, {Source::rchCroup}),
        row(Id::dexamethasoneCroupIntramuscular, Drug::dexamethasone, Indication::severeCroup,
            Route::intramuscular, Schedule::singleDose, Formula::dexamethasoneCroup, 6,
            kAdultAgeMonths, kNoMinWeight, kHighAlert, {Source::rchCroup}),
        row(Id::dexamethasoneLifeThreateningCroupIntramuscular, Drug::dexamethasone,
            Indication::lifeThreateningCroup, Route::intramuscular, Schedule::singleDose,
            Formula::dexamethasoneCroup, 6, kAdultAgeMonths, kNoMinWeight, kHighAlert,
            {Source::rchCroup}, std::nullopt, {Caution::lifeThreateningCroupAirway}),
        row(Id::dexamethasoneLifeThreateningCroupIntravenous, Drug::dexamethasone,
            Indication::lifeThreateningCroup, Route::intravenous, Schedule::singleDose,
            Formula::dexamethasoneCroup, 6, kAdultAgeMonths, kNoMinWeight, kHighAlert,
            {Source::rchCroup}, std::nullopt, {Caution::lifeThreateningCroupAirway}),
        // After the life-threatening croup rows, so severe croup offers oral, IM, IV.
        row(Id::dexamethasoneCroupIntravenous, Drug::dexamethasone, Indication::severeCroup,
            Route::intravenous, Schedule::singleDose, Formula::dexamethasoneCroup, 6,
            kAdultAgeMonths, kNoMinWeight, kHighAlert, {Source::rchCroup}),
        row(Id::salbutamolAsthmaInhaled, Drug::salbutamol, Indication::acuteAsthma, Route::inhaled,
            Schedule::every20MinutesThreeDoses, Formula::salbutamolAsthma, 12, kAdultAgeMonths,
            kNoMinWeight, kNotHighAlert, {Source::rchAsthma}),
        row(Id::ipratropiumAsthmaInhaled, Drug::ipratropium, Indication::severeAcuteAsthma,
            Route::inhaled, Schedule::every20MinutesThreeDoses, Formula::ipratropiumAsthma, 12,
            kAdultAgeMonths, kNoMinWeight, kNotHighAlert, {Source::rchAsthma}),
        row(Id::epinephrineAnaphylaxisIntramuscular, Drug::epinephrine, Indication::anaphylaxis,
            Route::intramuscular, Schedule::repeatOnceAfter5Minutes,
            Formula::epinephrineAnaphylaxis, 0, kAdultAgeMonths, kNoMinWeight, kHighAlert,
            {Source::rchAnaphylaxis}, Preparation::epinephrineIm1MgPerMl),
        row(Id::epinephrineCardiacArrestIntravenous, Drug::epinephrine, Indication::cardiacArrest,
            Route::intravenous, Schedule::every3To5Minutes, Formula::epinephrineCardiacArrest, 1,
            kAdultAgeMonths, kNoMinWeight, kHighAlert, {Source::ahaPals2025},
            Preparation::epinephrineIvIo0Point1MgPerMl),
        row(Id::epinephrineCardiacArrestIntraosseous, Drug::epinephrine, Indication::cardiacArrest,
            Route::intraosseous, Schedule::every3To5Minutes, Formula::epinephrineCardiacArrest, 1,
            kAdultAgeMonths, kNoMinWeight, kHighAlert, {Source::ahaPals2025},
            Preparation::epinephrineIvIo0Point1MgPerMl),
        row(Id::amiodaroneCardiacArrestIntravenous, Drug::amiodarone,
            Indication::refractoryShockableCardiacArrest, Route::intravenous,
            Schedule::mayRepeatUpToThreeDoses, Formula::amiodaroneCardiacArrest, 1, kAdultAgeMonths,
            kNoMinWeight, kHighAlert, {Source::ahaPals2025}),
        row(Id::amiodaroneCardiacArrestIntraosseous, Drug::amiodarone,
            Indication::refractoryShockableCardiacArrest, Route::intraosseous,
            Schedule::mayRepeatUpToThreeDoses, Formula::amiodaroneCardiacArrest, 1, kAdultAgeMonths,
            kNoMinWeight, kHighAlert, {Source::ahaPals2025}),
        row(Id::lidocaineCardiacArrestIntravenous, Drug::lidocaine,
            Indication::refractoryShockableCardiacArrest, Route::intravenous,
            Schedule::algorithmDoseOnly, Formula::lidocaineCardiacArrest, 1, kAdultAgeMonths,
            kNoMinWeight, kHighAlert, {Source::ahaPals2025}),
        row(Id::lidocaineCardiacArrestIntraosseous, Drug::lidocaine,
            Indication::refractoryShockableCardiacArrest, Route::intraosseous,
            Schedule::algorithmDoseOnly, Formula::lidocaineCardiacArrest, 1, kAdultAgeMonths,
            kNoMinWeight, kHighAlert, {Source::ahaPals2025}),
        row(Id::atropineBradycardiaIntravenous, Drug::atropine, Indication::compromisedBradycardia,
            Route::intravenous, Schedule::repeatOnce, Formula::atropineBradycardia, 1,
            kAdultAgeMonths, kNoMinWeight, kHighAlert, {Source::ahaPals2025}),
        row(Id::atropineBradycardiaIntraosseous, Drug::atropine, Indication::compromisedBradycardia,
            Route::intraosseous, Schedule::repeatOnce, Formula::atropineBradycardia, 1,
            kAdultAgeMonths, kNoMinWeight, kHighAlert, {Source::ahaPals2025}),
    };
    // The list is shared and const: a caller that wants to filter or sort has to work on its own
    // copy, so the table order stays the same for everyone.
    return table;
}

// The addresses are data of the build: each the https page of the guideline, statement or
// algorithm named in its label.
const QList<PediatricEmergencyEvidenceSource>& pediatricEmergencyEvidenceSources() {
    // One source may back many rows: rchCroup is cited by five, ahaPals2025 by eight. A value
    // added to PediatricEmergencySource needs an entry here before a row cites it, or the lookup
    // below throws. Neighbouring literals are joined by the compiler, so an address split over two
    // lines is one string without a gap.
    static const QList<PediatricEmergencyEvidenceSource> sources{
        {Source::rchPain, QStringLiteral("RCH Analgesia and sedation, updated 2024-10"),
         QStringLiteral("https://www.rch.org.au/clinicalguide/guideline_index/"
                        "Analgesia_and_sedation/")},
        {Source::nhsIbuprofen, QStringLiteral("NHS: ibuprofen for children, reviewed 2022-06"),
         QStringLiteral("https://www.nhs.uk/medicines/ibuprofen-for-children/")},
        {Source::rchPneumonia, QStringLiteral("RCH Pneumonia, updated 2023-10"),
         QStringLiteral("https://www.rch.org.au/clinicalguide/guideline_index/"
                        "Community_acquired_pneumonia/")},
        {Source::rchPertussis, QStringLiteral("RCH Whooping cough (pertussis), updated 2025-05"),
         QStringLiteral("https://www.rch.org.au/clinicalguide/guideline_index/Whooping_cough/")},
        {Source::cpsOndansetron,
         QStringLiteral("Canadian Paediatric Society: oral ondansetron, 2018-12"),
         QStringLiteral("https://cps.ca/en/documents/position/ondansetron")},
        {Source::rchCroup, QStringLiteral("RCH Croup, updated 2024-09"),
         QStringLiteral("https://www.rch.org.au/clinicalguide/guideline_index/"
                        "Croup_laryngotracheobronchitis/")},
        {Source::rchAsthma, QStringLiteral("RCH Acute asthma, updated 2023-07"),
         QStringLiteral("https://www.rch.org.au/clinicalguide/guideline_index/Asthma_acute/")},
        {Source::rchAnaphylaxis, QStringLiteral("RCH Anaphylaxis, updated 2025-10"),
         QStringLiteral("https://www.rch.org.au/clinicalguide/guideline_index/Anaphylaxis/")},
        {Source::ahaPals2025, QStringLiteral("American Heart Association 2025 PALS algorithms"),
         QStringLiteral("https://cpr.heart.org/en/resuscitation-science/cpr-and-ecc-guidelines/"
                        "algorithms")},
    };
    return sources;
}

// Compares enum values instead of using the value as an index, so a change in the order of the
// list cannot return the wrong source. Should a source be listed twice, the first entry wins.
const PediatricEmergencyEvidenceSource&
pediatricEmergencyEvidenceSource(PediatricEmergencySource source) {
    // The loop variable has to be a reference: the function returns it, and a copy would be gone
    // by then. What it refers to lives in the static list.
    for (const PediatricEmergencyEvidenceSource& entry : pediatricEmergencyEvidenceSources()) {
        if (entry.source == source) {
            return entry;
        }
    }
    // There is no entry to refer to, so the function cannot return. Getting here means that the
    // enum and the built-in list disagree, an error in the program rather than in its input.
    throw std::logic_error("no evidence source entry");
}
