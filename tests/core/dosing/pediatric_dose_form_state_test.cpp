/*
 * Drives the state objects behind the paediatric dosing screen without any widgets: the liquid
 * dose form, the reference panel, the emergency panel and the screen state that holds the liquid
 * form and the shown mode. Tests type text into fields, make choices, call calculate and then read
 * back an outcome, which is empty, a result or an error. Cards and messages are asked for by
 * language afterwards, so one calculation can be read in several languages. A recurring rule is
 * that a change to the input drops the shown outcome, and a new one appears after the next
 * calculate.
 */
#include "core/services/pediatric_dose_form_state.h"

#include "dosing_test_support.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace core_dosing_pediatric_dose_form_state_test {

using namespace dosing_test;
using Field = PediatricLiquidDoseFormState::Field;
using EField = PediatricEmergencyPanelState::Field;
using Mode = PediatricDoseMode;
using Outcome = DoseFormOutcome;

namespace {

// The services are const and shared by the tests, so no test can leave state in them for the next.
// The liquid form and the reference panel take theirs at each calculate, while the emergency panel
// takes its service once, in the constructor.
const PediatricLiquidDoseService kLiquid;
const PediatricDrugDoseReferenceService kReference;
const PediatricEmergencyRegimenService kEmergency;

// 10 kg, paracetamol 15 mg/kg/dose four times a day, 120 mg/5 mL: 150 mg is 6.25 mL, which a
// 0.1 mL syringe measures as 6.3 mL.
void fillParacetamol(PediatricLiquidDoseFormState& form) {
    // Fills five of the nine fields and leaves the optional ones blank. Basis and rounding step
    // are not touched, so the 6.3 mL holds only for a form still at mg/kg per dose and 0.1 mL.
    form.edit(Field::weight, qs("10"));
    form.edit(Field::prescribedDose, qs("15"));
    form.edit(Field::dosesPerDay, qs("4"));
    form.edit(Field::concentrationAmount, qs("120"));
    form.edit(Field::concentrationVolume, qs("5"));
}

std::string primaryOf(const PediatricLiquidDoseFormState& form, const char* lang = "en") {
    const auto card = form.resultView(qs(lang));
    return card ? str(card->primaryValue) : std::string("<none>");
}

} // namespace

TEST(PediatricDoseScreenState, LiquidFormAndResultSurviveModeSwitches) {
    PediatricDoseScreenState screen;
    EXPECT_EQ(screen.mode(), Mode::reference);
    EXPECT_TRUE(screen.showMode(Mode::liquid));
    fillParacetamol(screen.liquid());
    screen.liquid().calculate(kLiquid);
    ASSERT_EQ(screen.liquid().outcome(), Outcome::result);
    EXPECT_EQ(primaryOf(screen.liquid()), "6.3 mL/dose");

    // Each round leaves the liquid panel and comes back without calculating again, so the dose
    // must come from the kept result. Asking for German shows that the card is worded on request:
    // the same 6.3 mL reads "6,3 mL/Gabe".
    for (Mode other : {Mode::emergency, Mode::reference}) {
        EXPECT_TRUE(screen.showMode(other));
        EXPECT_TRUE(screen.showMode(Mode::liquid));
        EXPECT_EQ(primaryOf(screen.liquid(), "de"), "6,3 mL/Gabe");
        EXPECT_EQ(str(screen.liquid().text(Field::concentrationAmount)), "120");
    }
    // Pressing the shown mode's button again is no change: its panel keeps its state.
    EXPECT_FALSE(screen.showMode(Mode::liquid));
}

TEST(PediatricDoseScreenState, HandOverFromReferenceCarriesOnlyTheWeightOfOralDrugs) {
    struct Row {
        PediatricReferenceDrug drug;
        const char* weight;
        const char* range; // English primary value of the reference card
        // Text expected in the liquid form's weight field; nullopt marks a drug that must not
        // offer the hand-over.
        std::optional<std::string> writtenWeight;
    };
    using Drug = PediatricReferenceDrug;
    // The ranges follow from the weight: 12.5 kg of ibuprofen at 5 to 10 mg/kg gives 62.5 to 125
    // mg. Amoxicillin at 25 mg/kg for 12.345 kg is 308.625 mg, shown as 308.63. The same weight is
    // written to the form with two decimals, as 12.35, and the typed comma in "12,5" comes out as
    // a point.
    const Row rows[] = {
        {Drug::paracetamol, "20", "200\u2013300 mg/dose", "20"},
        {Drug::ibuprofen, "12,5", "62.5\u2013125 mg/dose", "12.5"},
        {Drug::amoxicillin, "12.345", "308.63\u2013617.25 mg/day", "12.35"},
        {Drug::azithromycin, "20", "200 mg/day", "20"},
        {Drug::ceftriaxone, "45", "2250\u20134000 mg/day", std::nullopt},
        {Drug::ondansetron, "20", "2\u20133 mg/dose", std::nullopt},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(str(pediatric_dosing::name(row.drug)));
        PediatricDoseScreenState screen;
        // A liquid result from before, and a dose already typed in the form.
        screen.showMode(Mode::liquid);
        fillParacetamol(screen.liquid());
        screen.liquid().calculate(kLiquid);
        ASSERT_EQ(screen.liquid().outcome(), Outcome::result);
        // Going back to the reference mode first means that the later check for the liquid mode
        // can pass only if openLiquidConversion switches the mode itself.
        screen.showMode(Mode::reference);

        // This panel stands apart from the screen, so the test passes the weight across by hand:
        // handOverWeightKg yields it and openLiquidConversion receives it.
        PediatricReferencePanelState panel;
        panel.selectDrug(row.drug);
        panel.editWeight(qs(row.weight));
        panel.calculate(kReference);
        const auto card = panel.resultView(qs("en"));
        ASSERT_TRUE(card);
        EXPECT_EQ(str(card->primaryValue), row.range);
        EXPECT_EQ(card->offersLiquidHandOver, row.writtenWeight.has_value());

        const std::optional<double> weight = panel.handOverWeightKg();
        ASSERT_EQ(weight.has_value(), row.writtenWeight.has_value());
        // The ceftriaxone and ondansetron rows end here. For them the absent weight and the card's
        // missing offer are the whole expectation.
        if (!weight) {
            continue;
        }
        screen.openLiquidConversion(*weight);
        EXPECT_EQ(screen.mode(), Mode::liquid);
        EXPECT_EQ(str(screen.liquid().text(Field::weight)), *row.writtenWeight);
        // The earlier 6.3 mL was worked out for 10 kg. Left on show beside the new weight it would
        // be a dose for another child, so the hand-over has to drop it.
        EXPECT_EQ(screen.liquid().outcome(), Outcome::empty);
        // The dose and the concentration are the user's to enter; they stay as they were.
        EXPECT_EQ(str(screen.liquid().text(Field::prescribedDose)), "15");
        EXPECT_EQ(str(screen.liquid().text(Field::concentrationAmount)), "120");
    }
}

TEST(PediatricLiquidDoseFormState, EditsAndChoicesDropTheShownOutcome) {
    struct Step {
        const char* name;
        // A plain function pointer is enough because the lambdas capture nothing; the form to act
        // on is passed in.
        bool (*act)(PediatricLiquidDoseFormState&);
        bool dropsOutcome;
    };
    // Pairs a real change with a repeat of the current choice. The repeats rely on the form's
    // starting values, mg/kg per dose and 0.1 mL. Typing "10." counts as a change because the text
    // differs from "10", whatever number it stands for.
    const Step steps[] = {
        {"one character typed",
         [](PediatricLiquidDoseFormState& f) { return f.edit(Field::weight, qs("10.")); }, true},
        {"an optional field typed",
         [](PediatricLiquidDoseFormState& f) { return f.edit(Field::bottleVolume, qs("1")); },
         true},
        {"a new basis",
         [](PediatricLiquidDoseFormState& f) {
             return f.selectBasis(PediatricDoseBasis::mgPerKgPerDay);
         },
         true},
        {"the same basis again",
         [](PediatricLiquidDoseFormState& f) {
             return f.selectBasis(PediatricDoseBasis::mgPerKgPerDose);
         },
         false},
        {"a new increment",
         [](PediatricLiquidDoseFormState& f) { return f.selectRoundingIncrement(0.5); }, true},
        {"the same increment again",
         [](PediatricLiquidDoseFormState& f) { return f.selectRoundingIncrement(0.1); }, false},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        // Runs each step against a shown card and against a shown message, since both have to go
        // when the input changes.
        for (bool withError : {false, true}) {
            PediatricLiquidDoseFormState form;
            fillParacetamol(form);
            if (withError) {
                // 25 doses a day is refused by the calculation while the other fields stay valid,
                // which turns the filled form into one that shows an error.
                form.edit(Field::dosesPerDay, qs("25"));
            }
            form.calculate(kLiquid);
            ASSERT_EQ(form.outcome(), withError ? Outcome::error : Outcome::result);
            step.act(form);
            EXPECT_EQ(form.outcome() == Outcome::empty, step.dropsOutcome);
            // The input and the result are kept as a pair: both are there with a card, and neither
            // with a message or an empty outcome. The check holds whether or not the step dropped
            // the outcome.
            EXPECT_EQ(form.input().has_value(), form.result().has_value());
        }
    }
    // With nothing shown, typing has nothing to redraw.
    PediatricLiquidDoseFormState form;
    EXPECT_FALSE(form.edit(Field::weight, qs("1")));
    // Unlike typing, a new basis reports a change even with no outcome on show, because the chosen
    // basis itself is different now.
    EXPECT_TRUE(form.selectBasis(PediatricDoseBasis::fixedMgPerDose));
}

TEST(PediatricLiquidDoseFormState, CalculateShowsEitherTheCardOrTheMessageOfTheFirstFailure) {
    PediatricLiquidDoseFormState form;
    // Several required fields are blank here, yet the message names the weight, the first check to
    // fail.
    form.calculate(kLiquid);
    ASSERT_EQ(form.outcome(), Outcome::error);
    EXPECT_EQ(str(*form.errorMessage(qs("en"))), "Weight must be between 0.5 and 100 kg.");
    EXPECT_FALSE(form.resultView(qs("en")));

    fillParacetamol(form);
    // Blanks in an optional field count as nothing entered, so the calculation succeeds and the
    // stored input has no maximum. The "0" further down is an entry, and it is refused.
    form.edit(Field::maxSingle, qs("   "));
    form.calculate(kLiquid);
    ASSERT_EQ(form.outcome(), Outcome::result);
    EXPECT_FALSE(form.errorMessage(qs("en")));
    EXPECT_TRUE(form.input()->maxSingleDoseMg == std::nullopt);

    form.edit(Field::maxSingle, qs("0"));
    form.calculate(kLiquid);
    EXPECT_EQ(str(*form.errorMessage(qs("de"))),
              "Eine eingegebene Höchstdosis muss größer als null sein.");
    // The previous calculate succeeded, so this also shows that a failed one leaves no earlier
    // result or input behind.
    EXPECT_FALSE(form.result());
    EXPECT_FALSE(form.input());
}

TEST(PediatricLiquidDoseFormState, ResultCardKeepsTheValuesThatProducedIt) {
    PediatricLiquidDoseFormState form;
    fillParacetamol(form);
    // 6.25 mL lies exactly between 6.0 and 6.5, so this case also pins that a tie goes up. At 24
    // mg/mL, 6.5 mL holds 156 mg, and 156/150 gives the +4%.
    form.selectRoundingIncrement(0.5);
    form.calculate(kLiquid);
    // 6.25 mL measured in 0.5 mL steps: 6.5 mL, 156 mg, +4%.
    const auto card = form.resultView(qs("en"));
    ASSERT_TRUE(card);
    EXPECT_EQ(str(card->primaryValue), "6.5 mL/dose");
    // The 0.5 mL in the line is the chosen measuring step, not the distance moved, which is 0.25
    // mL.
    EXPECT_EQ(str(card->rounding.line()), "Rounding: 0.5 mL (+4%)");
    EXPECT_EQ(str(form.roundingFieldKey()), "pedDoseRoundingField_0.5");
    EXPECT_EQ(str(form.basisFieldKey()), "pedDoseBasisField_mgPerKgPerDose");
}

TEST(PediatricLiquidDoseFormState, ResetEmptiesTheFormAndRestoresItsChoices) {
    PediatricDoseScreenState screen;
    screen.showMode(Mode::liquid);
    // A reference, not a copy: the form is reset in place inside the screen, so the last check can
    // show that the screen's mode is not affected.
    PediatricLiquidDoseFormState& form = screen.liquid();
    fillParacetamol(form);
    form.edit(Field::duration, qs("5"));
    form.selectBasis(PediatricDoseBasis::fixedMgPerDose);
    form.selectRoundingIncrement(1.0);
    form.calculate(kLiquid);
    form.reset();
    // Casting 0 to 8 covers the nine fields only while the enumerators run on from 0 without a
    // gap. A field added later needs a higher bound here.
    for (int f = 0; f < 9; ++f) {
        EXPECT_TRUE(form.text(static_cast<Field>(f)).isEmpty());
    }
    EXPECT_EQ(form.basis(), PediatricDoseBasis::mgPerKgPerDose);
    // An exact comparison of doubles works because 0.1 is expected back as the same constant, not
    // as the outcome of arithmetic.
    EXPECT_EQ(form.roundingIncrementMl(), 0.1);
    EXPECT_EQ(str(form.roundingFieldKey()), "pedDoseRoundingField_0.1");
    EXPECT_EQ(form.outcome(), Outcome::empty);
    EXPECT_EQ(screen.mode(), Mode::liquid);
}

TEST(PediatricReferencePanelState, ADrugChangeClearsTheResultInsteadOfComputingAgain) {
    PediatricReferencePanelState panel;
    EXPECT_EQ(str(panel.drugFieldKey()), "pedReferenceDrugField_paracetamol");
    // A comma is accepted as the decimal sign. 7.3 kg of ibuprofen at 5 to 10 mg/kg gives 36.5 to
    // 73 mg.
    panel.editWeight(qs("7,3"));
    panel.selectDrug(PediatricReferenceDrug::ibuprofen);
    panel.calculate(kReference);
    const auto card = panel.resultView(qs("tr"));
    ASSERT_TRUE(card);
    // The nine are bytes, not characters: four for "36,5", three for the en dash in UTF-8 and two
    // for "73". Cutting there keeps the Turkish unit text out of the comparison.
    EXPECT_EQ(str(card->primaryValue).substr(0, 9), "36,5\u201373");

    EXPECT_TRUE(panel.selectDrug(PediatricReferenceDrug::amoxicillin));
    EXPECT_EQ(panel.outcome(), Outcome::empty);
    EXPECT_EQ(str(panel.drugFieldKey()), "pedReferenceDrugField_amoxicillin");
    // Amoxicillin is a drug that can be handed over, but without a result there is no weight to
    // pass on.
    EXPECT_FALSE(panel.handOverWeightKg());

    // Blank and unreadable text gets the same message as a number outside 0.5 to 100, so the user
    // sees one rule for the field.
    for (const char* weight : {"", "0", "0.4", "100.5", "1.2.3"}) {
        SCOPED_TRACE(weight);
        panel.editWeight(qs(weight));
        panel.calculate(kReference);
        EXPECT_EQ(str(*panel.errorMessage(qs("en"))), "Weight must be between 0.5 and 100 kg.");
        EXPECT_FALSE(panel.resultView(qs("en")));
    }
    // The first edit removes the message left by the loop and reports a change. By the second edit
    // nothing is shown any more, so it reports none.
    EXPECT_TRUE(panel.editWeight(qs("10")));
    EXPECT_FALSE(panel.editWeight(qs("10.5")));

    panel.calculate(kReference);
    panel.reset();
    EXPECT_EQ(panel.drug(), PediatricReferenceDrug::paracetamol);
    EXPECT_TRUE(panel.weightText().isEmpty());
    EXPECT_EQ(panel.outcome(), Outcome::empty);
}

TEST(PediatricEmergencyPanelState, ChoicesNarrowEachOtherAndEmptyTheLabelFields) {
    struct Row {
        const char* name;
        bool (*choose)(PediatricEmergencyPanelState&);
        const char* indicationKey;
        const char* drugKey;
        const char* routeKey;
        std::vector<std::string> routes; // English route choices after the choice
        bool concentrationSection;
    };
    using Indication = PediatricEmergencyIndication;
    using Route = PediatricEmergencyRoute;
    // The panel starts at acute pain, paracetamol, oral. A choice that no longer fits the others
    // moves them to values that do: cardiac arrest has no oral row, so the route becomes
    // intravenous, the first one offered. Ibuprofen keeps the oral route, yet the label fields are
    // still emptied, because the strength typed in belonged to paracetamol.
    const Row rows[] = {
        {"severe croup",
         [](PediatricEmergencyPanelState& p) {
             return p.selectIndication(Indication::severeCroup);
         },
         "pedEmergencyIndicationField_severeCroup",
         "pedEmergencyDrugField_dexamethasone",
         "pedEmergencyRouteField_oral",
         {"Oral", "IM", "IV"},
         true},
        {"severe croup, then intramuscular",
         [](PediatricEmergencyPanelState& p) {
             // Sets the scene for the route choice. The return value that counts is that of the
             // last call, and oral stays on offer after it.
             p.selectIndication(Indication::severeCroup);
             return p.selectRoute(Route::intramuscular);
         },
         "pedEmergencyIndicationField_severeCroup",
         "pedEmergencyDrugField_dexamethasone",
         "pedEmergencyRouteField_intramuscular",
         {"Oral", "IM", "IV"},
         false},
        {"cardiac arrest",
         [](PediatricEmergencyPanelState& p) {
             return p.selectIndication(Indication::cardiacArrest);
         },
         "pedEmergencyIndicationField_cardiacArrest",
         "pedEmergencyDrugField_epinephrine",
         "pedEmergencyRouteField_intravenous",
         {"IV", "IO"},
         false},
        {"acute pain, then ibuprofen",
         [](PediatricEmergencyPanelState& p) {
             return p.selectDrug(PediatricEmergencyDrug::ibuprofen);
         },
         "pedEmergencyIndicationField_acutePain",
         "pedEmergencyDrugField_ibuprofen",
         "pedEmergencyRouteField_oral",
         {"Oral"},
         true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        PediatricEmergencyPanelState panel(kEmergency);
        panel.edit(EField::ageYears, qs("2"));
        panel.edit(EField::weight, qs("10"));
        panel.edit(EField::concentrationAmount, qs("120"));
        panel.edit(EField::concentrationVolume, qs("5"));
        panel.calculate();
        // Without a result on show beforehand, the later check for an empty outcome would prove
        // nothing.
        ASSERT_EQ(panel.outcome(), Outcome::result);

        EXPECT_TRUE(row.choose(panel));
        EXPECT_EQ(panel.outcome(), Outcome::empty);
        EXPECT_TRUE(panel.text(EField::concentrationAmount).isEmpty());
        EXPECT_TRUE(panel.text(EField::concentrationVolume).isEmpty());
        // The patient's fields are not part of the regimen choice.
        EXPECT_EQ(str(panel.text(EField::weight)), "10");
        EXPECT_EQ(str(panel.indicationFieldKey()), row.indicationKey);
        EXPECT_EQ(str(panel.drugFieldKey()), row.drugKey);
        EXPECT_EQ(str(panel.routeFieldKey()), row.routeKey);
        std::vector<std::string> routes;
        for (const auto& choice : panel.routeChoices(qs("en"))) {
            routes.push_back(str(choice.label));
        }
        // Compares the labels in sequence, so the order in which the routes are offered counts as
        // well.
        EXPECT_EQ(routes, row.routes);
        EXPECT_EQ(panel.showsConcentrationSection(), row.concentrationSection);
    }
}

TEST(PediatricEmergencyPanelState, ChoosingTheCurrentValueAgainKeepsTheLabelAndTheResult) {
    PediatricEmergencyPanelState panel(kEmergency);
    panel.edit(EField::ageYears, qs("2"));
    panel.edit(EField::weight, qs("10"));
    panel.edit(EField::concentrationAmount, qs("120"));
    panel.edit(EField::concentrationVolume, qs("5"));
    panel.calculate();
    // The three values are those a new panel starts with. Each call must return false and leave
    // everything alone; treating a repeat as a choice would wipe the typed label and the result.
    EXPECT_FALSE(panel.selectIndication(PediatricEmergencyIndication::acutePain));
    EXPECT_FALSE(panel.selectDrug(PediatricEmergencyDrug::paracetamol));
    EXPECT_FALSE(panel.selectRoute(PediatricEmergencyRoute::oral));
    EXPECT_EQ(panel.outcome(), Outcome::result);
    EXPECT_EQ(str(panel.text(EField::concentrationAmount)), "120");
}

TEST(PediatricEmergencyPanelState, ARouteTheDrugDoesNotOfferIsAProgrammingError) {
    PediatricEmergencyPanelState panel(kEmergency);
    panel.edit(EField::concentrationAmount, qs("120"));
    // Paracetamol for acute pain has an oral row only. The exception has to come before any field
    // is emptied, which the typed 120 makes visible.
    EXPECT_THROW(panel.selectRoute(PediatricEmergencyRoute::intravenous), std::logic_error);
    // Nothing changed.
    EXPECT_EQ(str(panel.routeFieldKey()), "pedEmergencyRouteField_oral");
    EXPECT_EQ(str(panel.text(EField::concentrationAmount)), "120");
}

TEST(PediatricEmergencyPanelState, CalculateReadsTheFormAsTheUserTypedIt) {
    struct Row {
        const char* name;
        const char* years;
        const char* months;
        const char* weight;
        const char* lang;
        std::string shown; // the primary dose and volume, or the message
    };
    // The age is checked before the weight, so the untouched form reports the age. Twelve months
    // is refused, not carried over into a year, and a blank months field beside a filled years
    // field is accepted. For 12.5 kg, 15 mg/kg is 187.5 mg, and at 24 mg/mL that is 7.8125 mL,
    // shown with three decimals and not rounded to a syringe step as in the liquid form.
    const Row rows[] = {
        {"untouched form", "", "", "", "en",
         "Age must be 0-17 years and the months field must be 0-11."},
        {"months 12", "", "12", "10", "en",
         "Age must be 0-17 years and the months field must be 0-11."},
        {"weight 1.2.3", "2", "", "1.2.3", "en", "Weight must be between 0.5 and 100 kg."},
        {"10 kg, 2 years", "2", "", "10", "en", "150 mg / 6.25 mL"},
        {"12,5 kg, 1 year 6 months, German", "1", "6", "12,5", "de", "187,5 mg / 7,813 mL"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        PediatricEmergencyPanelState panel(kEmergency);
        panel.edit(EField::ageYears, qs(row.years));
        panel.edit(EField::ageMonths, qs(row.months));
        panel.edit(EField::weight, qs(row.weight));
        panel.edit(EField::concentrationAmount, qs("120"));
        panel.edit(EField::concentrationVolume, qs("5"));
        panel.calculate();
        const QString lang = qs(row.lang);
        if (const auto card = panel.resultView(lang)) {
            // An absent volume becomes empty text, so the joined string ends after the slash and
            // fails the comparison with both strings on view.
            EXPECT_EQ(str(card->primaryDose) + " / " + str(card->primaryVolume.value_or(QString())),
                      row.shown);
            EXPECT_FALSE(panel.errorMessage(lang));
        } else {
            ASSERT_TRUE(panel.errorMessage(lang));
            EXPECT_EQ(str(*panel.errorMessage(lang)), row.shown);
        }
    }
}

TEST(PediatricEmergencyPanelState, LabelFieldsAreIgnoredForRoutesWithoutAVolume) {
    // Epinephrine for anaphylaxis at 5 kg: 0.05 mg raised to the 0.1 mg minimum. Label values
    // left over from an oral row would otherwise be rejected as not allowed.
    PediatricEmergencyPanelState panel(kEmergency);
    // The indication has to come first: choosing it empties the label fields, so an amount typed
    // before it would be gone before calculate could ignore it.
    panel.selectIndication(PediatricEmergencyIndication::anaphylaxis);
    panel.edit(EField::ageYears, qs("1"));
    panel.edit(EField::weight, qs("5"));
    panel.edit(EField::concentrationAmount, qs("1"));
    panel.calculate();
    const auto card = panel.resultView(qs("en"));
    ASSERT_TRUE(card);
    EXPECT_EQ(str(card->primaryDose), "0.1 mg");
    EXPECT_FALSE(card->primaryVolume);
    EXPECT_EQ(str(card->notes.at(0).elementKey), "pedEmergencyMinimumWarning");

    panel.reset();
    EXPECT_EQ(panel.selection(), pediatric_emergency_view::Selection{});
    EXPECT_TRUE(panel.text(EField::weight).isEmpty());
    // The note is back with a blank weight field and no new calculate, so it does not depend on a
    // result.
    EXPECT_TRUE(panel.dosingWeightNote(qs("en")).has_value());
}

} // namespace core_dosing_pediatric_dose_form_state_test
