/*
 * Checks what a user sees when calculating a paediatric emergency dose: the result card, the error
 * messages, the field parsing and the narrowing of the selection. A selection of indication, drug
 * and route is resolved to a regimen row, the five field texts become numeric service input for
 * that row, and the service result becomes a card of localized strings. A rejected input leaves
 * the same path as an exception whose code is turned into a message. The tests share one const
 * service and no mutable state, so they can run in any order. Expected texts are written out in
 * full, so a wording change in the view or its translations has to be mirrored here.
 */
#include "core/data/pediatric_emergency_regimens.h"
#include "core/services/pediatric_emergency_view.h"

#include "dosing_test_support.h"

#include <gtest/gtest.h>

#include <vector>

namespace core_dosing_pediatric_emergency_view_test {

using namespace dosing_test;
namespace view = pediatric_emergency_view;
using Id = PediatricEmergencyRegimenId;
using Drug = PediatricEmergencyDrug;
using Indication = PediatricEmergencyIndication;
using Route = PediatricEmergencyRoute;
using Code = PediatricEmergencyRegimenErrorCode;

namespace {

// Shared by the tests in this namespace; being const, it limits them to const calls, so one test
// cannot leave state behind for the next.
const PediatricEmergencyRegimenService kService;

// Holds either a card or an error message. On success the error is empty, on a rejected input the
// card is absent, so testing `card` tells the two apart.
struct Outcome {
    std::optional<view::EmergencyResultView> card;
    std::string error;
};

// What the panel does on calculate for a selection and the five field texts.
Outcome press(const view::Selection& selection, const view::EmergencyFormTexts& texts,
              const char* lang) {
    // Resolved outside the try block on purpose of scope: a failed lookup here is not turned into
    // an error message but escapes and fails the test.
    const PediatricEmergencyRegimen& regimen = view::currentRegimen(kService, selection);
    try {
        // The regimen is needed before the texts can be read, because its route decides whether
        // the label fields are passed on at all.
        const auto result = kService.calculate(view::buildInput(regimen, texts));
        return {view::resultView(result, texts, qs(lang)), {}};
    } catch (const PediatricEmergencyRegimenException& e) {
        // Catches just the service's own exception type, whose code selects the localized message;
        // anything else escapes to the test framework.
        return {std::nullopt, str(view::errorMessage(e.code(), qs(lang)))};
    }
}

// Arguments follow the member order of the aggregate: indication, drug, route. The combination is
// not checked here; that happens when a regimen is looked up for it.
view::Selection selection(Indication indication, Drug drug, Route route) {
    return {indication, drug, route};
}

// Flattens labelled values to standard strings so that expected tables can be plain literals and a
// mismatch prints readable text. Order and length are kept, so a missing, extra or reordered entry
// fails the comparison.
std::vector<std::pair<std::string, std::string>> pairs(const QList<DoseLabelledValue>& values) {
    std::vector<std::pair<std::string, std::string>> out;
    for (const DoseLabelledValue& value : values) {
        out.emplace_back(str(value.label), str(value.value));
    }
    return out;
}

// Reduces the notes to their element keys in display order, which lets the big table check which
// notes appear and in what sequence without repeating their long texts.
std::vector<std::string> noteKeys(const view::EmergencyResultView& card) {
    std::vector<std::string> keys;
    for (const DoseNote& note : card.notes) {
        keys.push_back(str(note.elementKey));
    }
    return keys;
}

} // namespace

// Runs complete calculations and compares the whole card, so dose arithmetic, rounding, decimal
// separators, note order and sources are checked together for each example.
TEST(PediatricEmergencyView, WorkedExamplesShowTheirTexts) {
    struct Row {
        const char* name;
        view::Selection selection;
        // The five texts are years, months, weight in kg, label amount in mg and label volume in
        // mL, in that order.
        view::EmergencyFormTexts texts;
        const char* lang;
        const char* kind;
        const char* primary;
        // An absent value means the card has no such line, which is different from an empty
        // string. Inhaled and injected examples expect no volume.
        std::optional<std::string> volume;
        std::optional<std::string> secondary;
        std::vector<std::pair<std::string, std::string>> metrics;
        std::vector<std::pair<std::string, std::string>> details;
        std::vector<std::string> notes;
        std::vector<std::string> sources;
    };
    // The default selection is acute pain, paracetamol, oral. At 10 kg the dose is 15 x 10 = 150
    // mg; a 120 mg / 5 mL label holds 24 mg/mL, so 150 / 24 = 6.25 mL, or 1.25 x 5 mL. The daily
    // limit is min(60 x 10, 4000) = 600 mg.
    const view::Selection paracetamol;
    // Dosed by age band, not weight: 5 years 11 months still gets 6 x 100 = 600 mcg and 6 years 0
    // months gets 12 x 100 = 1200 mcg, both at 20 kg. Label texts filled in for the English row do
    // not produce a volume or a concentration detail.
    const view::Selection salbutamol =
        selection(Indication::acuteAsthma, Drug::salbutamol, Route::inhaled);
    // Two-phase dosing: at 20 kg day 1 is 10 x 20 = 200 mg and days 2-5 are 5 x 20 = 100 mg. With
    // 200 mg / 5 mL, or 40 mg/mL, these become 5 mL and 2.5 mL, and the second phase carries its
    // own volume inside the secondary line.
    const view::Selection azithromycin =
        selection(Indication::pertussis, Drug::azithromycin, Route::oral);
    // Exercises the lower limit: 0.01 x 5 = 0.05 mg is raised to 0.1 mg, which adds the minimum
    // warning as the first note. The blank years field with 3 months shows that one age field is
    // enough.
    const view::Selection anaphylaxis =
        selection(Indication::anaphylaxis, Drug::epinephrine, Route::intramuscular);
    // At 40 kg both doses start as 5 x 40 = 200 mg. The first stays under its 300 mg maximum,
    // while the subsequent one is cut to 150 mg; that alone is enough to bring up the maximum
    // warning.
    const view::Selection amiodarone = selection(Indication::refractoryShockableCardiacArrest,
                                                 Drug::amiodarone, Route::intravenous);
    const auto none = std::nullopt;
    // The general clinical warning closes the note list in each example below, after the notes
    // specific to the route, the limits or the drug.
    const std::string clinical = "pedEmergencyClinicalWarning";

    // The German rows expect a decimal comma ("6,25 mL") where the English ones have a point,
    // while the dose itself is the same. The German paracetamol row also types the label amount as
    // " 120 ", so surrounding blanks must not change the result.
    const Row rows[] = {
        {"paracetamol 10 kg, English",
         paracetamol,
         {qs("2"), qs(""), qs("10"), qs("120"), qs("5")},
         "en",
         "Administration dose",
         "150 mg",
         "6.25 mL",
         none,
         {{"Calibrated 5 mL scale equivalent", "1.25 x 5 mL"},
          {"Maximum daily dose", "600 mg"},
          {"Calculator age range", "1 mo - <18 yr"}},
         {{"Administration schedule", "Every 4-6 hours; maximum 4 doses in 24 hours"},
          {"Dose rule", "Using clinician-verified ideal dosing weight: 15 mg/kg/dose, maximum "
                        "1000 mg; conservative app limit min(60 mg/kg, 4000 mg) daily."},
          {"Entered label concentration", "120 mg / 5 mL"}},
         {"pedEmergencyOralMeasureWarning", "pedEmergencyCaution_paracetamolIdealBodyWeight",
          "pedEmergencyCaution_paracetamolConservativeDailyLimit", clinical},
         {"pedEmergencySource_rchPain"}},
        {"paracetamol 10 kg, German",
         paracetamol,
         {qs("2"), qs(""), qs("10"), qs(" 120 "), qs("5")},
         "de",
         "Verabreichungsdosis",
         "150 mg",
         "6,25 mL",
         none,
         {{"Entspricht kalibrierten 5-mL-Einheiten", "1,25 x 5 mL"},
          {"Maximale Tagesdosis", "600 mg"},
          {"Altersbereich des Rechners", "1 Mon. - <18 J."}},
         {{"Verabreichungsschema", "Alle 4-6 Stunden; höchstens 4 Dosen in 24 Stunden"},
          {"Dosisregel", "Mit ärztlich geprüftem idealem Dosierungsgewicht: 15 mg/kg/Dosis, "
                         "maximal 1000 mg; konservative App-Grenze min(60 mg/kg, 4000 mg) pro "
                         "Tag."},
          {"Eingegebene Konzentration laut Etikett", "120 mg / 5 mL"}},
         {"pedEmergencyOralMeasureWarning", "pedEmergencyCaution_paracetamolIdealBodyWeight",
          "pedEmergencyCaution_paracetamolConservativeDailyLimit", clinical},
         {"pedEmergencySource_rchPain"}},
        {"salbutamol for a 6-year-old, English",
         salbutamol,
         {qs("6"), qs("0"), qs("20"), qs("100"), qs("5")},
         "en",
         "Administration dose",
         "12 puffs (1200 mcg)",
         none,
         none,
         {{"Calculator age range", "1 yr - <18 yr"}},
         {{"Administration schedule", "Every 20 minutes for 3 initial administrations"},
          {"Dose rule", "Age 1-5: 6 puffs x 100 mcg; age 6-17: 12 puffs x 100 mcg."}},
         {"pedEmergencyInhalerStrengthWarning", clinical},
         {"pedEmergencySource_rchAsthma"}},
        {"salbutamol for a 5-year-old, German",
         salbutamol,
         {qs("5"), qs("11"), qs("20"), {}, {}},
         "de",
         "Verabreichungsdosis",
         "6 Hübe (600 mcg)",
         none,
         none,
         {{"Altersbereich des Rechners", "1 J. - <18 J."}},
         {{"Verabreichungsschema", "Alle 20 Minuten für die ersten 3 Gaben"},
          {"Dosisregel", "Alter 1-5: 6 Hübe x 100 mcg; Alter 6-17: 12 Hübe x 100 mcg."}},
         {"pedEmergencyInhalerStrengthWarning", clinical},
         {"pedEmergencySource_rchAsthma"}},
        {"salbutamol for a 6-year-old, Turkish",
         salbutamol,
         {qs("6"), qs(""), qs("20"), {}, {}},
         "tr",
         "Uygulama dozu",
         "12 puf (1200 mcg)",
         none,
         none,
         {{"Hesaplayıcının yaş aralığı", "1 yıl - <18 yıl"}},
         {{"Uygulama şeması", "İlk 3 uygulama için 20 dakikada bir"},
          {"Doz kuralı", "1-5 yaş: 6 puf x 100 mcg; 6-17 yaş: 12 puf x 100 mcg."}},
         {"pedEmergencyInhalerStrengthWarning", clinical},
         {"pedEmergencySource_rchAsthma"}},
        {"azithromycin 20 kg, 200 mg/5 mL",
         azithromycin,
         {qs("4"), qs(""), qs("20"), qs("200"), qs("5")},
         "en",
         "Day 1 dose",
         "200 mg",
         "5 mL",
         "Days 2-5 dose: 100 mg (2.5 mL; 0.5 x 5 mL)",
         {{"Calibrated 5 mL scale equivalent", "1 x 5 mL"},
          {"Calculator age range", "6 mo - <18 yr"}},
         {{"Administration schedule", "Initial dose on day 1, then once daily on days 2-5"},
          {"Dose rule", "Day 1: 10 mg/kg (maximum 500 mg); days 2-5: 5 mg/kg (maximum 250 mg)."},
          {"Entered label concentration", "200 mg / 5 mL"}},
         {"pedEmergencyOralMeasureWarning", clinical},
         {"pedEmergencySource_rchPertussis"}},
        {"azithromycin 20 kg, German",
         azithromycin,
         {qs("4"), qs(""), qs("20"), qs("200"), qs("5")},
         "de",
         "Dosis an Tag 1",
         "200 mg",
         "5 mL",
         "Dosis an Tag 2-5: 100 mg (2,5 mL; 0,5 x 5 mL)",
         {{"Entspricht kalibrierten 5-mL-Einheiten", "1 x 5 mL"},
          {"Altersbereich des Rechners", "6 Mon. - <18 J."}},
         {{"Verabreichungsschema", "Anfangsdosis an Tag 1, dann einmal täglich an Tag 2-5"},
          {"Dosisregel", "Tag 1: 10 mg/kg (maximal 500 mg); Tag 2-5: 5 mg/kg (maximal 250 mg)."},
          {"Eingegebene Konzentration laut Etikett", "200 mg / 5 mL"}},
         {"pedEmergencyOralMeasureWarning", clinical},
         {"pedEmergencySource_rchPertussis"}},
        {"epinephrine for anaphylaxis at 5 kg",
         anaphylaxis,
         {qs(""), qs("3"), qs("5"), {}, {}},
         "en",
         "Administration dose",
         "0.1 mg",
         none,
         none,
         {{"Calculator age range", "0 mo - <18 yr"}},
         {{"Administration schedule",
           "May repeat once after 5 minutes if response is inadequate; no improvement after two "
           "IM doses is refractory anaphylaxis and requires immediate critical-care help and "
           "IV/IO access"},
          {"Dose rule", "0.01 mg/kg IM; minimum 0.1 mg, maximum 0.5 mg."}},
         {"pedEmergencyMinimumWarning", "pedEmergencyPreparation_epinephrineIm1MgPerMl",
          "pedEmergencyHighAlertWarning", clinical},
         {"pedEmergencySource_rchAnaphylaxis"}},
        {"amiodarone 40 kg",
         amiodarone,
         {qs("12"), qs(""), qs("40"), {}, {}},
         "en",
         "First dose",
         "200 mg",
         none,
         "Subsequent dose: 150 mg",
         {{"Calculator age range", "1 mo - <18 yr"}},
         {{"Administration schedule", "AHA wording: may repeat up to 3 doses; verify the total "
                                      "dose count in the local PALS protocol"},
          {"Dose rule", "First dose 5 mg/kg (maximum 300 mg); subsequent dose 5 mg/kg (maximum "
                        "150 mg)."}},
         {"pedEmergencyMaximumWarning", "pedEmergencyHighAlertWarning", clinical},
         {"pedEmergencySource_ahaPals2025"}},
    };
    for (const Row& row : rows) {
        // Adds the row name to each failure inside this iteration, since the assertions themselves
        // do not say which example they belong to.
        SCOPED_TRACE(row.name);
        const Outcome outcome = press(row.selection, row.texts, row.lang);
        // Must be fatal because the card is dereferenced next. It prints the error message, so an
        // unexpected rejection shows its reason; the remaining rows are then not run.
        ASSERT_TRUE(outcome.card) << outcome.error;
        const view::EmergencyResultView& card = *outcome.card;
        EXPECT_EQ(str(card.primaryKindLabel), row.kind);
        EXPECT_EQ(str(card.primaryDose), row.primary);
        // Converts the text inside the optional but keeps its absence, so a missing volume and an
        // empty one do not compare equal.
        EXPECT_EQ(card.primaryVolume ? std::optional(str(*card.primaryVolume)) : std::nullopt,
                  row.volume);
        EXPECT_EQ(card.secondaryLine ? std::optional(str(*card.secondaryLine)) : std::nullopt,
                  row.secondary);
        // Compares labels, values, order and count at once; a metric that appears without being
        // listed in the row fails as well.
        EXPECT_EQ(pairs(card.metrics), row.metrics);
        EXPECT_EQ(pairs(card.details), row.details);
        EXPECT_EQ(noteKeys(card), row.notes);
        std::vector<std::string> sources;
        for (const view::EmergencySourceCard& source : card.sources) {
            sources.push_back(str(source.elementKey));
        }
        EXPECT_EQ(sources, row.sources);
    }
}

// Covers the parts of the card that the worked examples leave out: header labels, pill colour,
// full note texts with their colours, and the source title, label and link.
TEST(PediatricEmergencyView, HeaderNotesAndSourcesOfACard) {
    const Outcome outcome =
        press(selection(Indication::anaphylaxis, Drug::epinephrine, Route::intramuscular),
              {qs("0"), qs("6"), qs("5"), {}, {}}, "en");
    ASSERT_TRUE(outcome.card);
    const view::EmergencyResultView& card = *outcome.card;
    EXPECT_EQ(str(card.drugLabel), "Epinephrine");
    EXPECT_EQ(str(card.indicationLabel), "Anaphylaxis");
    EXPECT_EQ(str(card.routeLabel), "IM");
    // The intramuscular route is high-alert and gets a red pill; the oral card further down gets
    // an orange one.
    EXPECT_EQ(card.routePillColor, dose_colors::red);
    // Stops the test if the count differs, so that the indexed accesses below stay within the
    // list.
    ASSERT_EQ(card.notes.size(), 4);
    // Compares the whole note: key, text and colour. This is the amber minimum note, present
    // because 0.01 x 5 kg gives 0.05 mg, below the 0.1 mg floor.
    EXPECT_EQ(card.notes[0], (DoseNote{qs("pedEmergencyMinimumWarning"),
                                       qs("The source-defined minimum single dose was applied."),
                                       dose_colors::amber}));
    EXPECT_EQ(card.notes[1],
              (DoseNote{qs("pedEmergencyPreparation_epinephrineIm1MgPerMl"),
                        qs("The IM anaphylaxis dose applies only to epinephrine 1 mg/mL (1:1000). "
                           "Verify product strength; this tool does not calculate volume."),
                        dose_colors::red}));
    EXPECT_EQ(card.notes[2],
              (DoseNote{qs("pedEmergencyHighAlertWarning"),
                        qs("High-alert route: only the drug dose is shown. Dilution, "
                           "product/ampoule volume, administration rate, and infusion preparation "
                           "are not calculated."),
                        dose_colors::red}));
    EXPECT_EQ(str(card.notes[3].text),
              "This output is not a prescription. A clinician must verify diagnosis, allergy, "
              "organ function, interactions, monitoring, contraindications, and local-protocol "
              "suitability before administration.");
    EXPECT_EQ(str(card.sourcesTitle), "Regimen-specific sources");
    ASSERT_EQ(card.sources.size(), 1);
    EXPECT_EQ(str(card.sources[0].label), "RCH Anaphylaxis, updated 2025-10");
    // The address is taken from the evidence table instead of being repeated, so the check is that
    // the card passes on the link of the right source.
    EXPECT_EQ(card.sources[0].url,
              pediatricEmergencyEvidenceSource(PediatricEmergencySource::rchAnaphylaxis).url);

    // An oral, not high-alert row has an orange pill and the blue measuring note.
    const Outcome oral = press({}, {qs("3"), qs(""), qs("14"), qs("120"), qs("5")}, "en");
    ASSERT_TRUE(oral.card);
    EXPECT_EQ(oral.card->routePillColor, dose_colors::orange);
    EXPECT_EQ(oral.card->notes[0].color, dose_colors::blue);
    EXPECT_EQ(str(oral.card->notes[0].text),
              "The mL result uses only the label concentration you entered. The 5 mL equivalent "
              "means a calibrated scale; never use a household spoon, and prefer an oral syringe "
              "for fractional volumes.");
}

// Pins how the two age fields combine to total months, with -1 standing for an age that cannot be
// used.
TEST(PediatricEmergencyView, AgeFieldsAsTheUserTypesThem) {
    struct Row {
        const char* years;
        const char* months;
        int age;
    };
    // The total is years x 12 + months, so 17 and 11 give 215. One blank field counts as zero, but
    // two blanks give -1, which keeps an untouched form apart from a typed newborn age of 0 and 0.
    // Months stop at 11, "2,0" is accepted as a whole number of years, and "1.5" is refused. An
    // age of 18 years still parses to 216; rejecting it is left to a later step.
    const Row rows[] = {
        {"", "", -1},      {" ", "  ", -1},  {"1", "", 12},
        {"", "11", 11},    {"", "12", -1},   {"1", "6", 18},
        {"17", "11", 215}, {"18", "0", 216}, {"2,0", "", 24},
        {"1.5", "", -1},   {"abc", "", -1},  {"1", "1.2.3", -1},
        {"-1", "", -1},    {"0", "0", 0},    {"99999999999999999999", "", -1},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(view::parseAgeMonths(qs(row.years), qs(row.months)), row.age)
            << row.years << "/" << row.months;
    }
    // Years far beyond the table never wrap into a valid age.
    EXPECT_GE(view::parseAgeMonths(qs("9999999999"), qs("")), 216);
}

// Checks the numbers handed to the service first, then the message a user gets when one of them is
// unacceptable.
TEST(PediatricEmergencyView, FieldTextsBecomeTheServiceInput) {
    const PediatricEmergencyRegimen& paracetamol = view::currentRegimen(kService, {});
    // A comma is a decimal point; "1,000" is 1.0, not a thousand.
    PediatricEmergencyRegimenInput in =
        view::buildInput(paracetamol, {qs("1"), qs(""), qs("12,5"), qs("1,000"), qs("5")});
    EXPECT_EQ(in.regimenId, Id::paracetamolAcutePainOral);
    EXPECT_EQ(in.ageMonths, 12);
    // 12.5, 1.0 and 5.0 have exact binary representations, so plain equality is enough here and no
    // tolerance is needed.
    EXPECT_EQ(in.weightKg, 12.5);
    EXPECT_EQ(in.concentrationAmountMg, 1.0);
    EXPECT_EQ(in.concentrationVolumeMl, 5.0);
    // Blank label fields are absent; unreadable ones are not-a-number.
    in = view::buildInput(paracetamol, {qs("1"), {}, qs("12"), qs(" "), qs("x")});
    // Absent and unreadable must stay distinct: a blank label leads to the request to enter the
    // values, whereas a bad number is to be reported as an invalid concentration.
    EXPECT_EQ(in.concentrationAmountMg, std::nullopt);
    // NaN compares unequal to everything, itself included, so an equality check could not succeed
    // here.
    EXPECT_TRUE(std::isnan(*in.concentrationVolumeMl));
    // Other routes pass no label values, whatever the fields hold.
    const PediatricEmergencyRegimen& im = view::currentRegimen(
        kService, selection(Indication::severeCroup, Drug::dexamethasone, Route::intramuscular));
    in = view::buildInput(im, {qs("1"), {}, qs("12"), qs("120"), qs("5")});
    // Dropping the label texts matters because they may be left over from an oral selection, and
    // the service has an error code for a concentration given on a route that does not allow one.
    EXPECT_EQ(in.concentrationAmountMg, std::nullopt);
    EXPECT_EQ(in.concentrationVolumeMl, std::nullopt);

    struct Row {
        const char* name;
        view::Selection selection;
        view::EmergencyFormTexts texts;
        const char* error;
    };
    // The rows also fix which error wins. An empty form has no age, weight or label, yet reports
    // the age; the weight error shows once the age is valid. Ibuprofen at 4.9 kg lies within the
    // general 0.5-100 kg range, so it gets the regimen's own minimum message. In the last row 15 x
    // 70 = 1050 mg is capped at 1000 mg, and at 1 mg/mL that makes 1000 mL, above the 100 mL
    // limit.
    const Row rows[] = {
        {"untouched form: the age message whatever else is wrong",
         {},
         {},
         "Age must be 0-17 "
         "years and the months "
         "field must be 0-11."},
        {"months 12",
         {},
         {qs(""), qs("12"), qs("10"), qs("120"), qs("5")},
         "Age must be 0-17 years and the months field must be 0-11."},
        {"weight 1.2.3 once the age is valid",
         {},
         {qs("2"), qs(""), qs("1.2.3"), {}, {}},
         "Weight must be between 0.5 and 100 kg."},
        {"ondansetron at 13 years",
         selection(Indication::gastroenteritisOralRehydrationSupport, Drug::ondansetron,
                   Route::oral),
         {qs("13"), qs(""), qs("40"), qs("4"), qs("5")},
         "The entered age is not supported for this regimen in the calculator."},
        {"ibuprofen under 5 kg",
         selection(Indication::acutePain, Drug::ibuprofen, Route::oral),
         {qs("1"), qs(""), qs("4,9"), qs("100"), qs("5")},
         "The entered weight is below the minimum for this regimen."},
        {"oral without label",
         {},
         {qs("2"), qs(""), qs("12"), {}, {}},
         "Enter the labeled mg and mL concentration values for oral volume."},
        {"label amount 0",
         {},
         {qs("2"), qs(""), qs("12"), qs("0"), qs("5")},
         "The label concentration must be finite and greater than zero."},
        {"1000 mL to give",
         {},
         {qs("15"), qs(""), qs("70"), qs("1"), qs("1")},
         "The calculated oral volume is outside the 0.1-100 mL/dose measurement safety range; "
         "recheck the decimal separator, mg-mL units, and labeled concentration."},
    };
    for (const Row& row : rows) {
        const Outcome outcome = press(row.selection, row.texts, "en");
        // Non-fatal, so the remaining rows still run; the message comparison after it is valid in
        // either case, as the error is merely empty when a card was produced.
        EXPECT_FALSE(outcome.card) << row.name;
        EXPECT_EQ(outcome.error, row.error) << row.name;
    }
}

// Ties each listed code to its translation key and its English text. The loop walks this table and
// not the enum, so a newly added code needs its own row here.
TEST(PediatricEmergencyView, EveryErrorCodeHasItsMessage) {
    struct Row {
        Code code;
        // The last part of the translation key. It does not follow the code's name, for example
        // `ageNotEligible` maps to `ageEligible`, so it has to be spelled out.
        const char* suffix;
        const char* english;
    };
    // The two weight codes share one key and text: a weight that is not a usable number and one
    // outside the limits read the same to the user.
    const Row rows[] = {
        {Code::ageOutOfRange, "age", "Age must be 0-17 years and the months field must be 0-11."},
        {Code::ageNotEligible, "ageEligible",
         "The entered age is not supported for this regimen in the calculator."},
        {Code::invalidWeightKg, "weight", "Weight must be between 0.5 and 100 kg."},
        {Code::weightKgOutOfRange, "weight", "Weight must be between 0.5 and 100 kg."},
        {Code::weightNotEligible, "weightEligible",
         "The entered weight is below the minimum for this regimen."},
        {Code::concentrationRequired, "concentrationRequired",
         "Enter the labeled mg and mL concentration values for oral volume."},
        {Code::invalidConcentration, "concentration",
         "The label concentration must be finite and greater than zero."},
        {Code::concentrationNotAllowed, "concentrationNotAllowed",
         "Volume or concentration is not calculated for this route."},
        {Code::oralVolumeOutOfRange, "oralVolumeOutOfRange",
         "The calculated oral volume is outside the 0.1-100 mL/dose measurement safety range; "
         "recheck the decimal separator, mg-mL units, and labeled concentration."},
        {Code::calculationOutOfRange, "calculation",
         "A safe numeric result could not be produced; check values and units."},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(str(view::errorMessageKey(row.code)),
                  std::string("calcs.ped_dose.emergency.errors.") + row.suffix);
        EXPECT_EQ(str(view::errorMessage(row.code, qs("en"))), row.english);
    }
    // One Turkish message confirms that the language argument selects the text and that the
    // English one is not simply returned for each language.
    EXPECT_EQ(str(view::errorMessage(Code::ageOutOfRange, qs("tr"))),
              "Yaş 0-17 yıl, ay alanı 0-11 olmalıdır.");
}

TEST(PediatricEmergencyView, EligibleAgesOfEveryRow) {
    // One entry for each regimen, 21 in all, in the order of the regimen table. The entries carry
    // no names, so adding, removing or moving a regimen means changing the same position here. The
    // upper bound is exclusive: "<13 yr" admits 12 years 11 months but not 13 years.
    const std::vector<std::string> expected{
        "1 mo - <18 yr", "4 mo - <18 yr", "1 mo - <18 yr", "6 mo - <18 yr", "6 mo - <13 yr",
        "6 mo - <18 yr", "6 mo - <18 yr", "6 mo - <18 yr", "6 mo - <18 yr", "6 mo - <18 yr",
        "1 yr - <18 yr", "1 yr - <18 yr", "0 mo - <18 yr", "1 mo - <18 yr", "1 mo - <18 yr",
        "1 mo - <18 yr", "1 mo - <18 yr", "1 mo - <18 yr", "1 mo - <18 yr", "1 mo - <18 yr",
        "1 mo - <18 yr",
    };
    std::vector<std::string> shown;
    for (const PediatricEmergencyRegimen& row : pediatricEmergencyRegimens()) {
        shown.push_back(str(view::eligibleAgeText(row, qs("en"))));
    }
    EXPECT_EQ(shown, expected);
    // 18 months split into 1 x 12 + 6. A zero part is left out, as in 156 = 13 x 12, which shows
    // years alone, but an age of 0 still shows "0 ay" instead of an empty text.
    EXPECT_EQ(str(view::formatAge(18, qs("en"))), "1 yr 6 mo");
    EXPECT_EQ(str(view::formatAge(18, qs("de"))), "1 J. 6 Mon.");
    EXPECT_EQ(str(view::formatAge(18, qs("tr"))), "1 yıl 6 ay");
    EXPECT_EQ(str(view::formatAge(0, qs("tr"))), "0 ay");
    EXPECT_EQ(str(view::formatAge(156, qs("tr"))), "13 yıl");
}

// Follows the selection as the user changes it and checks that each step lands on a combination
// with a regimen, together with the parts of the form that depend on that regimen.
TEST(PediatricEmergencyView, SelectionNarrowsAndStaysConsistent) {
    // Start: acute pain, paracetamol, oral, with the dosing-weight note and the label fields.
    const view::Selection start;
    const PediatricEmergencyRegimen& startRow = view::currentRegimen(kService, start);
    EXPECT_EQ(startRow.id, Id::paracetamolAcutePainOral);
    EXPECT_TRUE(view::showsConcentrationSection(startRow));
    const std::optional<DoseNote> weightNote = view::dosingWeightNote(startRow, qs("en"));
    // Has to stop the test when the note is missing, because the optional is dereferenced right
    // after it.
    ASSERT_TRUE(weightNote);
    EXPECT_EQ(str(weightNote->elementKey), "pedEmergencyDosingWeightWarning");
    EXPECT_EQ(weightNote->color, dose_colors::amber);
    EXPECT_EQ(str(weightNote->text),
              "RCH doses paracetamol using ideal body weight. Confirm that the entered dosing "
              "weight is a clinician-verified ideal weight; do not directly use actual weight in "
              "obesity.");

    // Severe croup: dexamethasone, oral first; then oral, IM, IV in that order.
    const view::Selection croup = view::selectIndication(kService, Indication::severeCroup);
    EXPECT_EQ(croup, selection(Indication::severeCroup, Drug::dexamethasone, Route::oral));
    std::vector<std::string> routes;
    for (const auto& choice :
         view::routeChoices(kService, croup.drug, croup.indication, qs("en"))) {
        routes.push_back(str(choice.label));
    }
    // The order matters as well as the content: selecting the indication takes the first route,
    // which is why severe croup starts as oral.
    EXPECT_EQ(routes, (std::vector<std::string>{"Oral", "IM", "IV"}));
    // Changes the route alone and takes no service, so the result is matched to a regimen only by
    // the lookup that follows.
    const view::Selection croupIm = view::selectRoute(croup, Route::intramuscular);
    const PediatricEmergencyRegimen& croupImRow = view::currentRegimen(kService, croupIm);
    EXPECT_EQ(croupImRow.id, Id::dexamethasoneCroupIntramuscular);
    EXPECT_FALSE(view::showsConcentrationSection(croupImRow));
    // The dosing-weight note depends on the regimen; the paracetamol row has one and this row has
    // none.
    EXPECT_FALSE(view::dosingWeightNote(croupImRow, qs("en")));

    // Cardiac arrest: epinephrine IV, no concentration section.
    const view::Selection arrest = view::selectIndication(kService, Indication::cardiacArrest);
    EXPECT_EQ(arrest, selection(Indication::cardiacArrest, Drug::epinephrine, Route::intravenous));
    EXPECT_FALSE(view::showsConcentrationSection(view::currentRegimen(kService, arrest)));

    // A new drug takes its first route for the current indication.
    const view::Selection refractory =
        view::selectIndication(kService, Indication::refractoryShockableCardiacArrest);
    // Starts from the intraosseous route so that the reset is visible: the new drug does not
    // inherit it but goes back to its own first route, intravenous.
    const view::Selection lidocaine = view::selectDrug(
        kService, view::selectRoute(refractory, Route::intraosseous), Drug::lidocaine);
    EXPECT_EQ(lidocaine, selection(Indication::refractoryShockableCardiacArrest, Drug::lidocaine,
                                   Route::intravenous));

    // Every indication's first choices name a row.
    for (PediatricEmergencyIndication indication : pediatric_dosing::allIndications()) {
        // Both calls sit inside the macro, so a throw from choosing the defaults or from looking
        // up the row counts. The check is non-fatal and the other indications are still tried.
        EXPECT_NO_THROW(
            view::currentRegimen(kService, view::selectIndication(kService, indication)));
    }

    // The indication list holds all twelve in declared order, with their labels.
    const auto indications = view::indicationChoices(qs("en"));
    // Guards the first and last accesses below, which need a non-empty list.
    ASSERT_EQ(indications.size(), 12);
    EXPECT_EQ(indications.first().value, Indication::acutePain);
    EXPECT_EQ(str(indications.first().label), "Acute pain");
    EXPECT_EQ(indications.last().value, Indication::compromisedBradycardia);
    EXPECT_EQ(str(indications.last().label),
              "Compromised bradycardia from vagal tone or primary AV block");
    const auto drugs = view::drugChoices(kService, Indication::acuteAsthma, qs("en"));
    ASSERT_EQ(drugs.size(), 1);
    EXPECT_EQ(str(drugs.first().label), "Salbutamol/albuterol");
    EXPECT_EQ(str(view::routeLabel(Route::inhaled, qs("en"))), "MDI + spacer");

    // Field keys are a fixed prefix plus the enumerator's name, unlike the visible labels, and do
    // not take a language.
    EXPECT_EQ(str(view::indicationFieldKey(Indication::severeCroup)),
              "pedEmergencyIndicationField_severeCroup");
    EXPECT_EQ(str(view::drugFieldKey(Drug::dexamethasone)), "pedEmergencyDrugField_dexamethasone");
    EXPECT_EQ(str(view::routeFieldKey(Route::intraosseous)), "pedEmergencyRouteField_intraosseous");
}

} // namespace core_dosing_pediatric_emergency_view_test
