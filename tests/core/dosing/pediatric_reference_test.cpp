/*
 * Exercises the weight-based dose reference for children in two layers: the service that turns a
 * drug and a weight into a mg range, and the view functions that turn that result into card texts.
 * Most checks go through one helper that parses a typed weight, calls the service and builds
 * either a card or an error message, so a failed row may stem from any of these steps. The others
 * call the service or a view function directly. No test keeps state between cases; the reference
 * table is the shared input, and the expected ranges, caps and warnings all follow from its rows.
 */
#include "core/services/pediatric_drug_dose_reference_service.h"
#include "core/services/pediatric_reference_view.h"

#include "dosing_test_support.h"

#include <gtest/gtest.h>

#include <vector>

namespace core_dosing_pediatric_reference_test {

using namespace dosing_test;
namespace view = pediatric_reference_view;
using Drug = PediatricReferenceDrug;
using Basis = PediatricReferenceDoseBasis;
using Route = PediatricReferenceRoute;
using Code = PediatricDrugDoseReferenceErrorCode;

namespace {

// Turns the service's throw-or-return contract into a comparable value: nullopt means the weight
// was accepted, otherwise the code says why it was refused. The calculated result is dropped, and
// an exception of another type passes through and fails the calling test.
std::optional<Code> failureOf(Drug drug, double weightKg) {
    try {
        PediatricDrugDoseReferenceService().calculate(drug, weightKg);
    } catch (const PediatricDrugDoseReferenceException& e) {
        return e.code();
    }
    return std::nullopt;
}

// What the panel does on calculate: the weight text read, the service called, the outcome.
struct Outcome {
    // Set when the calculation succeeded. On failure it is empty and the error text is filled
    // instead, so check it before dereferencing.
    std::optional<view::ReferenceResultView> card;
    std::string error;
};

// Parsing happens inside the try block, so a PediatricDrugDoseReferenceException from the parser
// or the service ends up as the same kind of outcome. The language affects the texts only; the
// calculation does not receive it.
Outcome press(Drug drug, const char* weightText, const char* lang) {
    try {
        const auto result =
            PediatricDrugDoseReferenceService().calculate(drug, view::parseWeight(qs(weightText)));
        return {view::resultView(result, qs(lang)), {}};
    } catch (const PediatricDrugDoseReferenceException& e) {
        return {std::nullopt, str(view::errorMessage(e.code(), qs(lang)))};
    }
}

} // namespace

TEST(PediatricDrugDoseReference, TheTableHoldsTheSixCommonRanges) {
    const QList<PediatricDrugDoseReference>& table =
        PediatricDrugDoseReferenceService::references();
    // Each row gives the lower and upper mg/kg, the maximum in mg, whether these count per dose or
    // per day, and the route. Paracetamol at 70 kg therefore gives 10 × 70 = 700 up to 15 × 70 =
    // 1050, which its maximum cuts to 1000.
    const QList<PediatricDrugDoseReference> expected{
        {Drug::paracetamol, 10, 15, 1000, Basis::perDose, Route::oral},
        {Drug::ibuprofen, 5, 10, 400, Basis::perDose, Route::oral},
        {Drug::amoxicillin, 25, 50, 4000, Basis::perDay, Route::oral},
        {Drug::azithromycin, 10, 10, 500, Basis::perDay, Route::oral},
        {Drug::ceftriaxone, 50, 100, 4000, Basis::perDay, Route::ivOrIm},
        {Drug::ondansetron, 0.1, 0.15, 8, Basis::perDose, Route::oralOrIv},
    };
    // List equality also covers length and order, so adding, removing or moving a row fails here.
    // The order matters beyond this test because the drug choices are expected in the same
    // sequence.
    EXPECT_EQ(table, expected);
    const PediatricDrugDoseReferenceService service;
    // The lookup by drug must return the same row as the table, which guards against a search that
    // hits a neighbouring entry.
    for (const PediatricDrugDoseReference& row : expected) {
        EXPECT_EQ(service.referenceFor(row.drug), row);
    }
}

// Every row runs the whole path from typed text to card. When a table value changes, the expected
// range, the cap flag and the maximum warning of that drug's rows have to be recalculated
// together.
TEST(PediatricDrugDoseReference, WorkedExamplesAsShown) {
    struct Row {
        Drug drug;
        const char* weight;
        const char* lang;
        const char* primary;
        const char* mgPerKg;
        // True when the maximum lowered at least one end. Ceftriaxone at 45 kg gives 2250 to 4500
        // mg; only the upper end is cut to 4000, and that is enough to set it.
        bool capped;
        // Element keys in the order the card lists them: basis, then maximum if a cap applied,
        // then parenteral if the route is not purely oral, then clinical.
        std::vector<std::string> warnings;
        // In these rows it is true for the drugs with an oral route and false for ceftriaxone and
        // ondansetron, whose routes include an injection.
        bool handOver;
    };
    const std::string basis = "pedReferenceBasisWarning";
    const std::string maximum = "pedReferenceMaximumWarning";
    const std::string parenteral = "pedReferenceParenteralWarning";
    const std::string clinical = "pedReferenceClinicalWarning";
    // The rows pair each effect with its counterpart: below and above the cap, equal and different
    // range ends, decimal point and comma as input, and oral against mixed or parenteral routes.
    // Azithromycin has 10 mg/kg at both ends, so it shows one number even without a cap: 0.5 kg
    // gives 5 mg/day.
    const Row rows[] = {
        {Drug::paracetamol,
         "20",
         "en",
         "200–300 mg/dose",
         "10–15 mg/kg/dose",
         false,
         {basis, clinical},
         true},
        {Drug::paracetamol,
         "70",
         "en",
         "700–1000 mg/dose",
         "10–15 mg/kg/dose",
         true,
         {basis, maximum, clinical},
         true},
        // Both ends at the cap: one number.
        {Drug::paracetamol,
         "100",
         "en",
         "1000 mg/dose",
         "10–15 mg/kg/dose",
         true,
         {basis, maximum, clinical},
         true},
        {Drug::azithromycin,
         "20",
         "en",
         "200 mg/day",
         "10 mg/kg/day",
         false,
         {basis, clinical},
         true},
        {Drug::azithromycin,
         "70",
         "en",
         "500 mg/day",
         "10 mg/kg/day",
         true,
         {basis, maximum, clinical},
         true},
        {Drug::azithromycin,
         "0.5",
         "en",
         "5 mg/day",
         "10 mg/kg/day",
         false,
         {basis, clinical},
         true},
        {Drug::ceftriaxone,
         "45",
         "en",
         "2250–4000 mg/day",
         "50–100 mg/kg/day",
         true,
         {basis, maximum, parenteral, clinical},
         false},
        {Drug::ondansetron,
         "20",
         "en",
         "2–3 mg/dose",
         "0.1–0.15 mg/kg/dose",
         false,
         {basis, parenteral, clinical},
         false},
        {Drug::amoxicillin,
         "100",
         "en",
         "2500–4000 mg/day",
         "25–50 mg/kg/day",
         true,
         {basis, maximum, clinical},
         true},
        {Drug::ibuprofen,
         "12,5",
         "en",
         "62.5–125 mg/dose",
         "5–10 mg/kg/dose",
         false,
         {basis, clinical},
         true},
        // Decimal commas and the units of the language.
        {Drug::ibuprofen,
         "7.3",
         "tr",
         "36,5–73 mg/doz",
         "5–10 mg/kg/doz",
         false,
         {basis, clinical},
         true},
        {Drug::ibuprofen,
         "7,3",
         "de",
         "36,5–73 mg/Dosis",
         "5–10 mg/kg/Dosis",
         false,
         {basis, clinical},
         true},
        {Drug::ondansetron,
         "20",
         "de",
         "2–3 mg/Dosis",
         "0,1–0,15 mg/kg/Dosis",
         false,
         {basis, parenteral, clinical},
         false},
        {Drug::amoxicillin,
         "20",
         "tr",
         "500–1000 mg/gün",
         "25–50 mg/kg/gün",
         false,
         {basis, clinical},
         true},
        // Exact ties: an upper end equal to the maximum is not capped ...
        {Drug::ibuprofen,
         "40",
         "en",
         "200–400 mg/dose",
         "5–10 mg/kg/dose",
         false,
         {basis, clinical},
         true},
        {Drug::azithromycin,
         "50",
         "en",
         "500 mg/day",
         "10 mg/kg/day",
         false,
         {basis, clinical},
         true},
        {Drug::amoxicillin,
         "80",
         "en",
         "2000–4000 mg/day",
         "25–50 mg/kg/day",
         false,
         {basis, clinical},
         true},
        // ... and exact binary halves round away from zero (5.625 -> 5.63, 8.4375 -> 8.44).
        {Drug::paracetamol,
         "0.5625",
         "en",
         "5.63–8.44 mg/dose",
         "10–15 mg/kg/dose",
         false,
         {basis, clinical},
         true},
    };
    for (const Row& row : rows) {
        // Adds the weight, drug and language to any failure message inside the loop body, since
        // the line number alone would not tell which row failed.
        SCOPED_TRACE(std::string(row.weight) + " kg " + str(pediatric_dosing::name(row.drug)) +
                     " " + row.lang);
        const Outcome outcome = press(row.drug, row.weight, row.lang);
        // A fatal assertion, because the next line dereferences the card. It ends the whole test,
        // so the rows after a refused one are not checked in that run.
        ASSERT_TRUE(outcome.card) << outcome.error;
        const view::ReferenceResultView& card = *outcome.card;
        EXPECT_EQ(str(card.primaryValue), row.primary);
        EXPECT_EQ(str(card.mgPerKgRange), row.mgPerKg);
        // The keys are collected into a list and compared as a whole, so an extra, missing or
        // reordered warning fails, not merely an absent one.
        std::vector<std::string> keys;
        for (const DoseNote& note : card.warnings) {
            keys.push_back(str(note.elementKey));
        }
        EXPECT_EQ(keys, row.warnings);
        EXPECT_EQ(card.offersLiquidHandOver, row.handOver);
        // The helper returns the card and not the service result, so the cap flag needs a second
        // calculation. It cannot be refused here, as the same inputs have just produced a card.
        const auto result = PediatricDrugDoseReferenceService().calculate(
            row.drug, view::parseWeight(qs(row.weight)));
        EXPECT_EQ(result.cappedByMaximum, row.capped);
    }
}

TEST(PediatricDrugDoseReference, CardTextsInEnglish) {
    // 100 kg is chosen so that the cap applies: 50 × 100 = 5000 mg is above 4000. That puts the
    // maximum warning at index 1 and the clinical one at index 2.
    const Outcome capped = press(Drug::amoxicillin, "100", "en");
    ASSERT_TRUE(capped.card);
    const view::ReferenceResultView& card = *capped.card;
    EXPECT_EQ(str(card.drugLabel), "Amoxicillin");
    EXPECT_EQ(str(card.routeLabel), "Oral");
    EXPECT_EQ(card.routeColor, dose_colors::green);
    EXPECT_EQ(str(card.caption), "Weight-based reference");
    // Guards the indexed reads below; with fewer notes they would run past the end of the list.
    ASSERT_EQ(card.warnings.size(), 3);
    EXPECT_EQ(card.warnings[0],
              (DoseNote{qs("pedReferenceBasisWarning"),
                        qs("This result is the total daily mg range, not a single dose. Divide it "
                           "per administration only using a verified daily frequency."),
                        dose_colors::blue}));
    EXPECT_EQ(card.warnings[1],
              (DoseNote{qs("pedReferenceMaximumWarning"),
                        qs("The common upper limit of 4000 mg/day was applied. Separately verify "
                           "any lower indication-, age-, or product-specific maximum."),
                        dose_colors::amber}));
    EXPECT_EQ(str(card.warnings[2].text),
              "Indication, age/neonatal status, route, organ function, treatment duration, and "
              "additional daily/product-specific maximums are not assessed by this broad range.");
    EXPECT_EQ(str(card.handOverLabel), "Enter an exact dose and continue to mL");
    EXPECT_EQ(card.handOverWeightKg, 100);

    // Only the weight is handed over; the liquid form writes it with "." in every language.
    const Outcome handOver = press(Drug::paracetamol, "12,5", "de");
    ASSERT_TRUE(handOver.card);
    // Exact comparison of doubles is fine here, since 12.5 has an exact binary form.
    EXPECT_EQ(handOver.card->handOverWeightKg, 12.5);

    // 20 kg gives 2 to 3 mg, well under the maximum of 8, so there is no maximum warning and the
    // parenteral one moves up to index 1.
    const Outcome ondansetron = press(Drug::ondansetron, "20", "en");
    ASSERT_TRUE(ondansetron.card);
    EXPECT_EQ(str(ondansetron.card->routeLabel), "Oral / IV");
    EXPECT_EQ(ondansetron.card->routeColor, dose_colors::amber);
    EXPECT_EQ(str(ondansetron.card->warnings[0].text),
              "This result is a single-dose range. Daily frequency and maximum daily dose are "
              "not determined by this calculation.");
    EXPECT_EQ(ondansetron.card->warnings[1],
              (DoseNote{qs("pedReferenceParenteralWarning"),
                        qs("This mixed or parenteral reference requires route-specific dose "
                           "verification; it is not transferred automatically to oral-liquid "
                           "conversion."),
                        dose_colors::red}));
    // No hand-over is offered for this mixed route, and the label stays empty along with it.
    EXPECT_TRUE(ondansetron.card->handOverLabel.isEmpty());
    EXPECT_EQ(str(press(Drug::ceftriaxone, "45", "en").card.value().routeLabel), "IV / IM");

    // The maximum warning in German and Turkish fills the same placeholders.
    EXPECT_EQ(str(press(Drug::paracetamol, "70", "de").card.value().warnings[1].text),
              "Die übliche Obergrenze von 1000 mg/Dosis wurde angewendet. Niedrigere indikations-, "
              "alters- oder präparatspezifische Höchstdosen gesondert prüfen.");
    // The Turkish sentence opens with the number and unit while the German one has them in the
    // middle, so the texts must be filled by placeholder and not by joining fixed pieces.
    EXPECT_EQ(str(press(Drug::amoxicillin, "100", "tr").card.value().warnings[1].text),
              "4000 mg/gün olan genel üst sınır uygulandı. Endikasyona, yaşa veya ürüne özgü daha "
              "düşük bir en yüksek dozu ayrıca doğrulayın.");
}

TEST(PediatricDrugDoseReference, WeightValidation) {
    struct Row {
        double weight;
        std::optional<Code> code;
    };
    const Row rows[] = {
        {0, Code::invalidWeightKg},
        {-2, Code::invalidWeightKg},
        {kNaN, Code::invalidWeightKg},
        {kInf, Code::invalidWeightKg},
        {0.4, Code::weightKgOutOfRange},
        {0.49, Code::weightKgOutOfRange},
        {100.5, Code::weightKgOutOfRange},
        {0.5, std::nullopt},
        {100, std::nullopt},
    };
    for (const Row& row : rows) {
        // Comparing optionals covers both directions: an accepted weight must give nullopt, and a
        // refused one must give exactly the listed code.
        EXPECT_EQ(failureOf(Drug::paracetamol, row.weight), row.code) << row.weight;
    }
    // Every bad weight text shows the one weight message.
    for (const char* text : {"", "0", "0.4", "100.5", "1.2.3", "abc"}) {
        const Outcome outcome = press(Drug::ibuprofen, text, "en");
        EXPECT_FALSE(outcome.card) << text;
        // The message hides the difference between the two weight codes, so unreadable text and a
        // number beyond the limits look the same to the user.
        EXPECT_EQ(outcome.error, "Weight must be between 0.5 and 100 kg.") << text;
    }
    // Asked for by code directly, without a calculation that fails this way.
    EXPECT_EQ(str(view::errorMessage(Code::calculationOutOfRange, qs("en"))),
              "A safe numeric result could not be produced for this weight. Check the value and "
              "unit.");
    EXPECT_EQ(str(view::errorMessage(Code::weightKgOutOfRange, qs("de"))),
              "Das Gewicht muss zwischen 0,5 und 100 kg liegen.");

    // Building the exception without throwing it is enough to check its text, which names the code
    // by its enumerator.
    EXPECT_EQ(str(PediatricDrugDoseReferenceException(Code::weightKgOutOfRange).toString()),
              "PediatricDrugDoseReferenceException(weightKgOutOfRange)");
    EXPECT_EQ(str(pediatric_dosing::toString(Route::oralOrIv)), "PediatricReferenceRoute.oralOrIv");
    EXPECT_EQ(str(pediatric_dosing::toString(Code::calculationOutOfRange)),
              "PediatricDrugDoseReferenceErrorCode.calculationOutOfRange");
}

// Labels must follow the order of the reference table and not the alphabet: paracetamol comes
// before amoxicillin.
TEST(PediatricDrugDoseReference, DrugChoicesInTableOrder) {
    const auto choices = view::drugChoices(qs("en"));
    std::vector<std::string> labels;
    for (const auto& choice : choices) {
        labels.push_back(str(choice.label));
    }
    EXPECT_EQ(labels,
              (std::vector<std::string>{"Paracetamol/acetaminophen", "Ibuprofen", "Amoxicillin",
                                        "Azithromycin", "Ceftriaxone", "Ondansetron"}));
    EXPECT_EQ(choices.first().value, Drug::paracetamol);
    EXPECT_EQ(str(view::drugFieldKey(Drug::azithromycin)), "pedReferenceDrugField_azithromycin");
    EXPECT_EQ(str(view::drugLabel(Drug::ceftriaxone, qs("tr"))), "Seftriakson");
    // Ends closer than 1e-12 show one number.
    EXPECT_EQ(str(view::range(2, 2 + 1e-13, qs("en"))), "2");
    // The counterpart to the merged case: a gap of 0.01 is far above the tolerance and still
    // visible with two decimals, so both ends are shown.
    EXPECT_EQ(str(view::range(2, 2.01, qs("en"))), "2–2.01");
}

} // namespace core_dosing_pediatric_reference_test
