/*
 * Pins the emergency regimen table and the service that reads it. The table tests fix the row
 * order, age and weight bounds, routes and sources, and show that a drug, indication and route
 * name at most one row. The service tests then run calculate on chosen patients and compare doses,
 * volumes and flags, followed by the inputs it refuses and the code it gives for them. Two kinds
 * of failure are kept apart: bad patient data raises a regimen exception with a code, while a
 * combination or id outside the table is a logic error.
 */
#include "core/data/pediatric_emergency_regimens.h"
#include "core/services/pediatric_emergency_regimen_service.h"

#include "dosing_test_support.h"

#include <QUrl>

#include <gtest/gtest.h>

#include <map>
#include <stdexcept>
#include <vector>

namespace core_dosing_pediatric_emergency_regimen_test {

using namespace dosing_test;
using Id = PediatricEmergencyRegimenId;
using Drug = PediatricEmergencyDrug;
using Indication = PediatricEmergencyIndication;
using Route = PediatricEmergencyRoute;
using Code = PediatricEmergencyRegimenErrorCode;
using Unit = PediatricEmergencyDoseUnit;
using Primary = PediatricEmergencyPrimaryDoseKind;
using Secondary = PediatricEmergencySecondaryDoseKind;

namespace {

const PediatricEmergencyRegimenService kService;

// Age is in months, weight in kg. The last two arguments are the label strength, as mg in a volume
// of mL; leaving them out means absent, not zero, which is what the rows without an oral volume
// need.
PediatricEmergencyRegimenInput input(Id id, int ageMonths, double weightKg,
                                     std::optional<double> amountMg = std::nullopt,
                                     std::optional<double> volumeMl = std::nullopt) {
    // The braces fill the members by position, so this order has to match their declaration.
    return {id, ageMonths, weightKg, amountMg, volumeMl};
}

// Turns the outcome into a value that tables can compare: the error code, or nullopt when
// calculate succeeds. An exception of another type is not caught here and fails the calling test.
std::optional<Code> failureOf(const PediatricEmergencyRegimenInput& in) {
    try {
        kService.calculate(in);
    } catch (const PediatricEmergencyRegimenException& e) {
        return e.code();
    }
    return std::nullopt;
}

} // namespace

TEST(PediatricEmergencyRegimenTable, RowsInTableOrderWithTheirBounds) {
    const QList<PediatricEmergencyRegimen>& rows = pediatricEmergencyRegimens();
    // Written out by hand because the order is part of the contract: the choices offered to the
    // user follow it, and the row numbers used below count from it.
    const std::vector<Id> order{
        Id::paracetamolAcutePainOral,
        Id::ibuprofenAcutePainOral,
        Id::amoxicillinPneumoniaOral,
        Id::azithromycinPertussisOral,
        Id::ondansetronGastroenteritisOral,
        Id::dexamethasoneCroupOral,
        Id::dexamethasoneCroupIntramuscular,
        Id::dexamethasoneLifeThreateningCroupIntramuscular,
        Id::dexamethasoneLifeThreateningCroupIntravenous,
        Id::dexamethasoneCroupIntravenous,
        Id::salbutamolAsthmaInhaled,
        Id::ipratropiumAsthmaInhaled,
        Id::epinephrineAnaphylaxisIntramuscular,
        Id::epinephrineCardiacArrestIntravenous,
        Id::epinephrineCardiacArrestIntraosseous,
        Id::amiodaroneCardiacArrestIntravenous,
        Id::amiodaroneCardiacArrestIntraosseous,
        Id::lidocaineCardiacArrestIntravenous,
        Id::lidocaineCardiacArrestIntraosseous,
        Id::atropineBradycardiaIntravenous,
        Id::atropineBradycardiaIntraosseous,
    };
    // Stops the test on a mismatch, since the loop uses one index for both lists.
    ASSERT_EQ(rows.size(), qsizetype(order.size()));
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const PediatricEmergencyRegimen& row = rows[i];
        const int number = int(i) + 1;
        SCOPED_TRACE("row " + std::to_string(number));
        EXPECT_EQ(row.id, order[size_t(i)]);
        // Looking a row up by its id has to give back an equal row, which also catches an id used
        // by two different rows.
        EXPECT_EQ(kService.regimenFor(row.id), row);
        // Rows 1-6 oral, 11-12 inhaled, all others parenteral and exactly the high-alert ones.
        const bool oral = number <= 6;
        const bool inhaled = number == 11 || number == 12;
        EXPECT_EQ(row.route == Route::oral, oral);
        EXPECT_EQ(row.route == Route::inhaled, inhaled);
        EXPECT_EQ(row.highAlert, !oral && !inhaled);
        // Only row 2 has a minimum weight (absent, not 0, elsewhere).
        EXPECT_EQ(row.minWeightKg, number == 2 ? std::optional<double>(5.0) : std::nullopt);
        // Rows 13 to 15 are the three epinephrine rows.
        EXPECT_EQ(row.preparation.has_value(), number >= 13 && number <= 15);
        EXPECT_EQ(!row.cautions.isEmpty(),
                  number == 1 || number == 5 || number == 8 || number == 9);
        EXPECT_FALSE(row.sources.isEmpty());
        // The bound is the first month that is too old: 156 is the 13th birthday and 216 the 18th.
        // Row 5, ondansetron, therefore still accepts 155 months.
        EXPECT_EQ(row.maxAgeMonths, number == 5 ? 156 : 216);
        // Read from the top, the first match wins: 0 for anaphylaxis, 4 for ibuprofen, 12 for the
        // inhaled rows, 6 for azithromycin and rows 5 to 10, and 1 month for what is left, such as
        // paracetamol and amoxicillin.
        const int minAge = number == 13                                   ? 0
                           : number == 2                                  ? 4
                           : number == 11 || number == 12                 ? 12
                           : number == 4 || (number >= 5 && number <= 10) ? 6
                                                                          : 1;
        EXPECT_EQ(row.minAgeMonths, minAge);
    }
    const PediatricEmergencyRegimen& paracetamol = rows.first();
    // Lists are compared in order, so swapping the two cautions would fail as well.
    EXPECT_EQ(paracetamol.cautions,
              (QList<PediatricEmergencyCaution>{
                  PediatricEmergencyCaution::paracetamolIdealBodyWeight,
                  PediatricEmergencyCaution::paracetamolConservativeDailyLimit}));
    EXPECT_EQ(rows[1].sources,
              (QList<PediatricEmergencySource>{PediatricEmergencySource::rchPain,
                                               PediatricEmergencySource::nhsIbuprofen}));
}

TEST(PediatricEmergencyRegimenTable, EverySelectionNamesExactlyOneRow) {
    // All 12 × 12 × 5 combinations: exactly the 21 rows resolve, each once; the rest are
    // programming errors.
    std::map<Id, int> hits;
    // Two counts are needed. If one row were found twice and another never, resolved would still
    // be 21, but the map would hold 20 ids.
    int resolved = 0;
    for (int i = 0; i < 12; ++i) {
        for (int d = 0; d < 12; ++d) {
            for (int r = 0; r < 5; ++r) {
                // The casts reach the whole of each enum only while its values run on from 0. A
                // new drug, indication or route needs a higher loop bound.
                const auto indication = static_cast<Indication>(i);
                const auto drug = static_cast<Drug>(d);
                const auto route = static_cast<Route>(r);
                // The try sits in the innermost loop, so an expected failure moves on to the next
                // combination. Of the 720 combinations, 699 end in the catch.
                try {
                    const PediatricEmergencyRegimen& row =
                        kService.regimenForSelection(drug, indication, route);
                    EXPECT_EQ(row.indication, indication);
                    EXPECT_EQ(row.drug, drug);
                    EXPECT_EQ(row.route, route);
                    ++hits[row.id];
                    ++resolved;
                } catch (const std::logic_error&) {
                }
            }
        }
    }
    EXPECT_EQ(resolved, 21);
    EXPECT_EQ(hits.size(), 21u);
    // Drug, indication and route each occur in the table, but not together in one row.
    EXPECT_THROW(
        kService.regimenForSelection(Drug::paracetamol, Indication::cardiacArrest, Route::oral),
        std::logic_error);
    // The cast makes an id that has no row, to show that the lookup by id throws as well.
    EXPECT_THROW(kService.regimenFor(static_cast<Id>(99)), std::logic_error);
}

TEST(PediatricEmergencyRegimenTable, ChoicesNarrowInTableOrder) {
    struct Row {
        Indication indication;
        std::vector<Drug> drugs;
        // One list serves the whole indication, as amiodarone and lidocaine, for instance, offer
        // the same two routes.
        std::vector<Route> routes; // of each drug
    };
    // Duplicates are dropped and the first appearance decides the place: the four rows for
    // refractory arrest give two drugs, amiodarone first. Rows of one indication need not be
    // neighbours. Intravenous dexamethasone for severe croup is row 10, after the two
    // life-threatening rows, and still comes third in its list.
    const Row rows[] = {
        {Indication::acutePain, {Drug::paracetamol, Drug::ibuprofen}, {Route::oral}},
        {Indication::communityAcquiredPneumonia, {Drug::amoxicillin}, {Route::oral}},
        {Indication::pertussis, {Drug::azithromycin}, {Route::oral}},
        {Indication::gastroenteritisOralRehydrationSupport, {Drug::ondansetron}, {Route::oral}},
        {Indication::severeCroup,
         {Drug::dexamethasone},
         {Route::oral, Route::intramuscular, Route::intravenous}},
        {Indication::lifeThreateningCroup,
         {Drug::dexamethasone},
         {Route::intramuscular, Route::intravenous}},
        {Indication::acuteAsthma, {Drug::salbutamol}, {Route::inhaled}},
        {Indication::severeAcuteAsthma, {Drug::ipratropium}, {Route::inhaled}},
        {Indication::anaphylaxis, {Drug::epinephrine}, {Route::intramuscular}},
        {Indication::cardiacArrest, {Drug::epinephrine}, {Route::intravenous, Route::intraosseous}},
        {Indication::refractoryShockableCardiacArrest,
         {Drug::amiodarone, Drug::lidocaine},
         {Route::intravenous, Route::intraosseous}},
        {Indication::compromisedBradycardia,
         {Drug::atropine},
         {Route::intravenous, Route::intraosseous}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(str(pediatric_dosing::name(row.indication)));
        const QList<Drug> drugs = kService.drugsFor(row.indication);
        EXPECT_EQ(std::vector<Drug>(drugs.begin(), drugs.end()), row.drugs);
        for (Drug drug : row.drugs) {
            const QList<Route> routes = kService.routesFor(drug, row.indication);
            EXPECT_EQ(std::vector<Route>(routes.begin(), routes.end()), row.routes);
            for (Route route : routes) {
                // What the lists offer must always lead to a row; otherwise a user could pick a
                // combination that throws.
                EXPECT_NO_THROW(kService.regimenForSelection(drug, row.indication, route));
            }
        }
    }
    // Asking for the routes of a pair that has none gives an empty list, whereas
    // regimenForSelection throws for such a pair.
    EXPECT_TRUE(kService.routesFor(Drug::atropine, Indication::acutePain).isEmpty());
}

TEST(PediatricEmergencyRegimenTable, EverySourceHasALabelAndAnHttpsAddress) {
    const QList<PediatricEmergencyEvidenceSource>& sources = pediatricEmergencyEvidenceSources();
    // In the order of the source enum, because the loop below uses the position as the enum value.
    const std::vector<std::string> labels{
        "RCH Analgesia and sedation, updated 2024-10",
        "NHS: ibuprofen for children, reviewed 2022-06",
        "RCH Pneumonia, updated 2023-10",
        "RCH Whooping cough (pertussis), updated 2025-05",
        "Canadian Paediatric Society: oral ondansetron, 2018-12",
        "RCH Croup, updated 2024-09",
        "RCH Acute asthma, updated 2023-07",
        "RCH Anaphylaxis, updated 2025-10",
        "American Heart Association 2025 PALS algorithms",
    };
    ASSERT_EQ(sources.size(), qsizetype(labels.size()));
    for (qsizetype i = 0; i < sources.size(); ++i) {
        EXPECT_EQ(sources[i].source, static_cast<PediatricEmergencySource>(i));
        EXPECT_EQ(str(sources[i].label), labels[size_t(i)]);
        // Strict mode reports a malformed address as invalid, where Qt's default tolerant mode
        // would try to correct it first.
        const QUrl url(sources[i].url, QUrl::StrictMode);
        EXPECT_TRUE(url.isValid()) << str(sources[i].url);
        EXPECT_EQ(url.scheme(), QStringLiteral("https"));
        // A URL can be valid without a host, so validity and scheme alone would let an address
        // through that leads nowhere.
        EXPECT_FALSE(url.host().isEmpty());
    }
    for (const PediatricEmergencyRegimen& row : pediatricEmergencyRegimens()) {
        // Checks the lookup from a row's side: each source cited in the table must be found, and
        // be the one asked for.
        for (PediatricEmergencySource source : row.sources) {
            EXPECT_EQ(pediatricEmergencyEvidenceSource(source).source, source);
        }
    }
}

TEST(PediatricEmergencyRegimenService, PublishedDosesOfTheRegimens) {
    struct Row {
        const char* name;
        PediatricEmergencyRegimenInput in;
        // The amount given first, after limits, in the unit below. Dexamethasone at 0.6 mg/kg for
        // 25 kg would be 15 mg and is held at 12; for 10 kg it is 6 mg.
        double dose;
        Unit unit;
        Primary kind;
        // A later dose that differs in kind from the first. Azithromycin gives 10 mg/kg on day 1
        // and half of that afterwards: 200 mg, then 100 mg for 20 kg. At 60 kg both are limited,
        // to 500 and 250 mg.
        std::optional<double> secondary;
        // Daily limit, itself bounded. Paracetamol at 60 mg/kg gives 600 mg for 10 kg, but for
        // 66.7 kg it would be 4002 mg and stops at 4000.
        std::optional<double> maximumDaily;
        // Present for inhaled rows, where age and not weight decides. Six puffs of salbutamol make
        // 600 micrograms, and the count doubles to 12 at 72 months, the sixth birthday.
        // Ipratropium goes from 4 to 8 puffs, at 21 micrograms each.
        std::optional<int> puffs;
        // Dose divided by label strength: 120 mg in 5 mL is 24 mg/mL, so 150 mg needs 6.25 mL. The
        // capped 1000 mg needs 1000/24 mL, which is left unrounded.
        std::optional<double> volume;
        std::optional<double> secondaryVolume;
        // Set when a limit lowered a dose. For 66.7 kg of paracetamol, 15 mg/kg is 1000.5 mg, just
        // above the 1000 mg limit. Meeting a limit exactly does not count.
        bool capped;
        // Set when a small dose was lifted to the minimum. Atropine at 0.02 mg/kg is 0.06 mg for 3
        // kg and becomes 0.1 mg; at 5 kg it is 0.1 mg already, so the flag stays off.
        bool raised;
    };
    const auto none = std::nullopt;
    // Many rows sit on an edge or just beside it. Epinephrine into the muscle at 0.01 mg/kg meets
    // its minimum at 10 kg and its maximum at 50 kg, and neither sets a flag. Amiodarone at 5
    // mg/kg gives 200 mg for 40 kg: the first dose stands, the subsequent one is held at 150 mg,
    // and that alone sets the capped flag.
    const Row rows[] = {
        {"paracetamol 10 kg, 120 mg/5 mL", input(Id::paracetamolAcutePainOral, 24, 10, 120, 5), 150,
         Unit::milligram, Primary::dose, none, 600.0, none, 6.25, none, false, false},
        {"paracetamol 66.7 kg", input(Id::paracetamolAcutePainOral, 180, 66.7, 120, 5), 1000,
         Unit::milligram, Primary::dose, none, 4000.0, none, 1000.0 / 24, none, true, false},
        {"ibuprofen 12 months at exactly 5 kg", input(Id::ibuprofenAcutePainOral, 12, 5.0, 100, 5),
         50, Unit::milligram, Primary::dose, none, 150.0, none, 2.5, none, false, false},
        {"ibuprofen 50 kg", input(Id::ibuprofenAcutePainOral, 180, 50, 200, 5), 400,
         Unit::milligram, Primary::dose, none, 1500.0, none, 10.0, none, true, false},
        {"amoxicillin 40 kg", input(Id::amoxicillinPneumoniaOral, 120, 40, 500, 5), 1000,
         Unit::milligram, Primary::dose, none, none, none, 10.0, none, true, false},
        {"azithromycin 20 kg, 200 mg/5 mL", input(Id::azithromycinPertussisOral, 72, 20, 200, 5),
         200, Unit::milligram, Primary::day1, 100.0, none, none, 5.0, 2.5, false, false},
        {"azithromycin 60 kg", input(Id::azithromycinPertussisOral, 180, 60, 200, 5), 500,
         Unit::milligram, Primary::day1, 250.0, none, none, 12.5, 6.25, true, false},
        {"ondansetron at 155 months", input(Id::ondansetronGastroenteritisOral, 155, 20, 4, 5), 3,
         Unit::milligram, Primary::dose, none, none, none, 3.75, none, false, false},
        {"dexamethasone 25 kg IM", input(Id::dexamethasoneCroupIntramuscular, 60, 25), 12,
         Unit::milligram, Primary::dose, none, none, none, none, none, true, false},
        {"dexamethasone 10 kg oral", input(Id::dexamethasoneCroupOral, 24, 10, 2, 5), 6,
         Unit::milligram, Primary::dose, none, none, none, 15.0, none, false, false},
        {"salbutamol at 71 months", input(Id::salbutamolAsthmaInhaled, 71, 20), 600,
         Unit::microgram, Primary::dose, none, none, 6, none, none, false, false},
        {"salbutamol at 72 months", input(Id::salbutamolAsthmaInhaled, 72, 20), 1200,
         Unit::microgram, Primary::dose, none, none, 12, none, none, false, false},
        {"ipratropium at 71 months", input(Id::ipratropiumAsthmaInhaled, 71, 20), 84,
         Unit::microgram, Primary::dose, none, none, 4, none, none, false, false},
        {"ipratropium at 72 months", input(Id::ipratropiumAsthmaInhaled, 72, 20), 168,
         Unit::microgram, Primary::dose, none, none, 8, none, none, false, false},
        {"epinephrine IM 5 kg, newborn", input(Id::epinephrineAnaphylaxisIntramuscular, 0, 5), 0.1,
         Unit::milligram, Primary::dose, none, none, none, none, none, false, true},
        {"epinephrine IM exactly 10 kg", input(Id::epinephrineAnaphylaxisIntramuscular, 12, 10),
         0.1, Unit::milligram, Primary::dose, none, none, none, none, none, false, false},
        {"epinephrine IM exactly 50 kg", input(Id::epinephrineAnaphylaxisIntramuscular, 150, 50),
         0.5, Unit::milligram, Primary::dose, none, none, none, none, none, false, false},
        {"epinephrine IM 60 kg", input(Id::epinephrineAnaphylaxisIntramuscular, 170, 60), 0.5,
         Unit::milligram, Primary::dose, none, none, none, none, none, true, false},
        {"epinephrine IO 20 kg", input(Id::epinephrineCardiacArrestIntraosseous, 60, 20), 0.2,
         Unit::milligram, Primary::dose, none, none, none, none, none, false, false},
        // 100 kg reaches the 1 mg maximum exactly: equal is not capped.
        {"epinephrine IV 100 kg", input(Id::epinephrineCardiacArrestIntravenous, 200, 100), 1,
         Unit::milligram, Primary::dose, none, none, none, none, none, false, false},
        {"amiodarone 40 kg: the subsequent dose alone is capped",
         input(Id::amiodaroneCardiacArrestIntravenous, 150, 40), 200, Unit::milligram,
         Primary::firstDose, 150.0, none, none, none, none, true, false},
        {"amiodarone 20 kg", input(Id::amiodaroneCardiacArrestIntraosseous, 72, 20), 100,
         Unit::milligram, Primary::firstDose, 100.0, none, none, none, none, false, false},
        {"lidocaine 100 kg, no maximum", input(Id::lidocaineCardiacArrestIntravenous, 200, 100),
         100, Unit::milligram, Primary::dose, none, none, none, none, none, false, false},
        {"atropine exactly 5 kg", input(Id::atropineBradycardiaIntravenous, 6, 5), 0.1,
         Unit::milligram, Primary::dose, none, none, none, none, none, false, false},
        {"atropine 3 kg", input(Id::atropineBradycardiaIntraosseous, 1, 3), 0.1, Unit::milligram,
         Primary::dose, none, none, none, none, none, false, true},
        {"atropine 30 kg", input(Id::atropineBradycardiaIntravenous, 120, 30), 0.5, Unit::milligram,
         Primary::dose, none, none, none, none, none, true, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const PediatricEmergencyRegimenResult r = kService.calculate(row.in);
        EXPECT_EQ(r.regimen.id, row.in.regimenId);
        // The tolerance absorbs binary rounding in products such as 0.01 times the weight; it is
        // far below a difference that would matter in a dose.
        EXPECT_NEAR(r.dose, row.dose, 1e-9);
        EXPECT_EQ(r.unit, row.unit);
        EXPECT_EQ(r.primaryDoseKind, row.kind);
        // Presence is asserted before the value is read, because the blocks below dereference the
        // result's optional on the strength of the expected one.
        ASSERT_EQ(r.secondaryDose.has_value(), row.secondary.has_value());
        EXPECT_EQ(r.secondaryDoseKind.has_value(), row.secondary.has_value());
        if (row.secondary) {
            EXPECT_NEAR(*r.secondaryDose, *row.secondary, 1e-9);
            // The name of the later dose follows from the first: day 1 goes with days 2 to 5, and
            // a first dose with a subsequent dose.
            EXPECT_EQ(r.secondaryDoseKind,
                      row.kind == Primary::day1 ? Secondary::days2To5 : Secondary::subsequentDose);
        }
        ASSERT_EQ(r.maximumDailyDose.has_value(), row.maximumDaily.has_value());
        if (row.maximumDaily) {
            EXPECT_NEAR(*r.maximumDailyDose, *row.maximumDaily, 1e-9);
        }
        EXPECT_EQ(r.puffs, row.puffs);
        ASSERT_EQ(r.primaryVolumeMl.has_value(), row.volume.has_value());
        EXPECT_EQ(r.primaryFiveMlEquivalent.has_value(), row.volume.has_value());
        if (row.volume) {
            EXPECT_NEAR(*r.primaryVolumeMl, *row.volume, 1e-9);
            // The equivalent counts 5 mL measures: 6.25 mL is 1.25 of them. It exists exactly when
            // the volume does.
            EXPECT_NEAR(*r.primaryFiveMlEquivalent, *row.volume / 5, 1e-9);
        }
        ASSERT_EQ(r.secondaryVolumeMl.has_value(), row.secondaryVolume.has_value());
        EXPECT_EQ(r.secondaryFiveMlEquivalent.has_value(), row.secondaryVolume.has_value());
        // In this table the azithromycin rows get here: 100 mg at 40 mg/mL is 2.5 mL, half a
        // measure.
        if (row.secondaryVolume) {
            EXPECT_NEAR(*r.secondaryVolumeMl, *row.secondaryVolume, 1e-9);
            EXPECT_NEAR(*r.secondaryFiveMlEquivalent, *row.secondaryVolume / 5, 1e-9);
        }
        EXPECT_EQ(r.capped, row.capped);
        EXPECT_EQ(r.raisedToMinimum, row.raised);
    }
}

TEST(PediatricEmergencyRegimenService, ValidationOrderFirstFailingCheckWins) {
    struct Row {
        const char* name;
        PediatricEmergencyRegimenInput in;
        // The code expected, or nullopt where the input must pass. Passing rows stand next to
        // failing ones to pin the side on which a limit falls.
        std::optional<Code> code;
    };
    // Several rows break more than one rule to fix the order: age range, age for the regimen,
    // weight, weight for the regimen, then the label and the volume. A weight of 0, NaN or
    // infinity is invalid, while 0.49 is a usable number out of range. At the volume limits, 1000
    // mg at 10 mg/mL is exactly 100 mL and passes; 1.5 mg of ondansetron is 0.1 mL at 15 mg/mL and
    // passes, but 0.094 mL at 16 mg/mL fails. 1e-300 over 1e300 is too small for a double and
    // becomes 0, though both entries are positive.
    const Row rows[] = {
        {"215 months passes", input(Id::lidocaineCardiacArrestIntravenous, 215, 60), std::nullopt},
        {"216 months", input(Id::lidocaineCardiacArrestIntravenous, 216, 60), Code::ageOutOfRange},
        {"-1 before anything else", input(Id::paracetamolAcutePainOral, -1, kNaN, 0, 0),
         Code::ageOutOfRange},
        {"ondansetron at 156 months", input(Id::ondansetronGastroenteritisOral, 156, 40, 4, 5),
         Code::ageNotEligible},
        {"0 months outside anaphylaxis", input(Id::paracetamolAcutePainOral, 0, 4, 120, 5),
         Code::ageNotEligible},
        {"0 months for anaphylaxis", input(Id::epinephrineAnaphylaxisIntramuscular, 0, 3),
         std::nullopt},
        {"salbutamol under 1 year", input(Id::salbutamolAsthmaInhaled, 11, 9),
         Code::ageNotEligible},
        {"age is checked before weight", input(Id::ibuprofenAcutePainOral, 3, 0, 100, 5),
         Code::ageNotEligible},
        {"weight 0", input(Id::atropineBradycardiaIntravenous, 24, 0), Code::invalidWeightKg},
        {"weight not a number", input(Id::atropineBradycardiaIntravenous, 24, kNaN),
         Code::invalidWeightKg},
        {"weight infinite", input(Id::atropineBradycardiaIntravenous, 24, kInf),
         Code::invalidWeightKg},
        {"weight 0.49", input(Id::atropineBradycardiaIntravenous, 24, 0.49),
         Code::weightKgOutOfRange},
        {"weight 100.01", input(Id::atropineBradycardiaIntravenous, 24, 100.01),
         Code::weightKgOutOfRange},
        {"weight 0.5", input(Id::atropineBradycardiaIntravenous, 24, 0.5), std::nullopt},
        {"weight 100", input(Id::atropineBradycardiaIntravenous, 24, 100), std::nullopt},
        {"ibuprofen at 4.9 kg", input(Id::ibuprofenAcutePainOral, 12, 4.9, 100, 5),
         Code::weightNotEligible},
        {"weight before concentration", input(Id::ibuprofenAcutePainOral, 12, 4.9),
         Code::weightNotEligible},
        // The panel never passes label values for other routes; the service still refuses them.
        {"IV row with a label amount", input(Id::epinephrineCardiacArrestIntravenous, 24, 12, 1),
         Code::concentrationNotAllowed},
        {"inhaled row with a label volume",
         input(Id::salbutamolAsthmaInhaled, 24, 12, std::nullopt, 5),
         Code::concentrationNotAllowed},
        {"oral without a volume", input(Id::paracetamolAcutePainOral, 24, 12, 120),
         Code::concentrationRequired},
        {"oral without any label", input(Id::paracetamolAcutePainOral, 24, 12),
         Code::concentrationRequired},
        {"label amount 0", input(Id::paracetamolAcutePainOral, 24, 12, 0, 5),
         Code::invalidConcentration},
        {"label volume not a number", input(Id::paracetamolAcutePainOral, 24, 12, 120, kNaN),
         Code::invalidConcentration},
        {"1000 mg from 1 mg in 1 mL is 1000 mL", input(Id::paracetamolAcutePainOral, 180, 70, 1, 1),
         Code::oralVolumeOutOfRange},
        {"exactly 100 mL passes", input(Id::paracetamolAcutePainOral, 180, 70, 10, 1),
         std::nullopt},
        {"exactly 0.1 mL passes", input(Id::ondansetronGastroenteritisOral, 12, 10, 15, 1),
         std::nullopt},
        {"under 0.1 mL", input(Id::ondansetronGastroenteritisOral, 12, 10, 16, 1),
         Code::oralVolumeOutOfRange},
        // 0.5 kg: day 1 5 mg in 0.15 mL passes, days 2-5 2.5 mg in 0.075 mL does not.
        {"the secondary volume is range-checked too",
         input(Id::azithromycinPertussisOral, 6, 0.5, 5, 0.15), Code::oralVolumeOutOfRange},
        {"a concentration that underflows to 0",
         input(Id::amoxicillinPneumoniaOral, 24, 12, 1e-300, 1e300), Code::calculationOutOfRange},
    };
    for (const Row& row : rows) {
        // Both sides are optionals, so an unexpected pass and a wrong code fail alike. The check
        // does not stop the loop, and the row's name tells which input it was.
        EXPECT_EQ(failureOf(row.in), row.code) << row.name;
    }
}

TEST(PediatricEmergencyRegimenService, TextForms) {
    // toString puts the type name before the value, while name gives the value alone.
    EXPECT_EQ(str(pediatric_dosing::toString(Route::oral)), "PediatricEmergencyRoute.oral");
    EXPECT_EQ(str(pediatric_dosing::toString(Id::dexamethasoneCroupIntravenous)),
              "PediatricEmergencyRegimenId.dexamethasoneCroupIntravenous");
    EXPECT_EQ(
        str(pediatric_dosing::name(PediatricEmergencyPreparation::epinephrineIvIo0Point1MgPerMl)),
        "epinephrineIvIo0Point1MgPerMl");
    EXPECT_EQ(str(pediatric_dosing::toString(Code::oralVolumeOutOfRange)),
              "PediatricEmergencyRegimenErrorCode.oralVolumeOutOfRange");
    const PediatricEmergencyRegimenException e(Code::ageOutOfRange);
    EXPECT_EQ(str(e.toString()), "PediatricEmergencyRegimenException(ageOutOfRange)");
    // what() returns a C string, so the characters are compared here and not the pointers. It has
    // to carry the same text as toString, including the bare code name in brackets.
    EXPECT_STREQ(e.what(), "PediatricEmergencyRegimenException(ageOutOfRange)");
}

} // namespace core_dosing_pediatric_emergency_regimen_test
