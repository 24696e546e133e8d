/*
 * Runs six pharmacology calculators by id through run() and compares the result's value, unit,
 * label, severity and interpretation text with fixed expectations in English, German and Turkish.
 * Tables of named patients go to checkPatients, single results to expectResult, and long texts are
 * matched whole or by prefix or fragment. Two different guards are kept apart throughout: a
 * visible request for missing input, and the blank kSilent result. The renal calculators share
 * renalPatient, whose inputs are then varied one or two at a time. The last test ties the id list
 * to the calculator registry and its text tables.
 */
#include "calc_test_support.h"

#include "core/data/l10n/calc_table_check.h"
#include "core/data/l10n/i18n.h"

#include <gtest/gtest.h>

#include <limits>

namespace core_calc_calc_pharmacology_test {

using calc_test::checkPatients;
using calc_test::Expect;
using calc_test::expectResult;
using calc_test::Patient;
using calc_test::run;
using calc_test::str;

namespace {

// Order matters here: the registry test compares this list with the ids in the order
// allCalculators() yields them. The same list selects the calculators whose texts are checked for
// completeness, so an id left out would escape that check too.
const QStringList kPharmacology = {"vasoactive", "ped_resuscitation", "steroid", "opioid",
                                   "vanco",      "aminoglycoside"};

// Male, 60 years, 175 cm, creatinine 1.0 mg/dL: Cockcroft-Gault 77.8 mL/min at 70 kg, Devine
// ideal weight 70.5 kg.
CalcValues renalPatient(double weight, double creatinine = 1.0, const char* sex = "male") {
    // Age stays at 60, so the expected clearances follow from (140 − 60) × weight / (72 ×
    // creatinine), times 0.85 for a woman. Example: 60 kg, creatinine 1.0, female gives 66.7 ×
    // 0.85 = 56.7, shown as 57. Height is not part of that formula; it only feeds the ideal
    // weight.
    return {{"weight", weight},
            {"age", 60.0},
            {"sex", sex},
            {"height", 175.0},
            {"creatinine", creatinine}};
}

// Takes the values by value, so the caller's patient is left unchanged and one base patient can be
// reused for several drugs.
CalcValues withDrug(CalcValues values, const char* drug) {
    values.insert(QStringLiteral("drug"), drug);
    return values;
}

// Compared as a whole struct, so a stray label, unit or text also fails the test. It differs from
// the "Complete Required Inputs" result, which has the severity mod and a label; here the severity
// is info and nothing but the placeholder value is filled in.
const CalculatorResult kSilent = {calc_result::missingValue, QString(), QString(), SevClass::info,
                                  QString()};

} // namespace

// The rate is dose × weight × 60 / 1000 / concentration, with the dose in mcg and the stock in
// mg/mL. For norepinephrine 0.1 × 80 × 60 / 1000 = 0.48 mg/hr, and 0.48 / 0.064 = 7.5 mL/hr; for
// dopamine 24 mg/hr / 1.6 = 15.0. A zero dose has to end in the same guard as an absent field, not
// in a rate of 0.0.
TEST(CalcPharmacology, VasoactiveRate) {
    checkPatients("vasoactive",
                  {
                      // Norepinephrine 0.1 mcg/kg/min at 80 kg, 16 mg in 250 mL (0.064 mg/mL).
                      {"norepinephrine",
                       {{"weight", 80.0}, {"dose", 0.1}, {"concentration", 0.064}},
                       {"7.5", "mL/hr", "Infusion Rate", SevClass::info}},
                      {"dopamine 5",
                       {{"weight", 80.0}, {"dose", 5.0}, {"concentration", 1.6}},
                       {"15.0", "mL/hr", "Infusion Rate", SevClass::info}},
                      {"missing concentration",
                       {{"weight", 80.0}, {"dose", 5.0}},
                       {"—", "", "Complete Required Inputs", SevClass::mod}},
                      {"zero dose",
                       {{"weight", 80.0}, {"dose", 0.0}, {"concentration", 1.6}},
                       {"—", "", "Complete Required Inputs", SevClass::mod}},
                  });
    // The dose is passed as an integer here and as 5.0 in the table above; both must be accepted,
    // and the text must still read "5.0".
    const CalcValues dopamine = {{"weight", 80.0}, {"dose", 5}, {"concentration", 1.6}};
    // Sections 0 to 3 are the three figure lines plus the empty line after them. That empty fourth
    // section is why the expected string ends in a newline, and it pins the blank line that
    // separates the figures from the advice.
    EXPECT_EQ(str(run("vasoactive", dopamine).interpretation.section('\n', 0, 3)),
              "Dose: 5.0 mcg/kg/min\nConcentration: 1.6 mg/mL\nRate: 15.0 mL/hr\n");
    // A small dose keeps its second decimal: printed with one decimal like the 5.0 above, 0.05
    // would no longer show the dose that was entered.
    EXPECT_EQ(str(run("vasoactive", {{"weight", 80.0}, {"dose", 0.05}, {"concentration", 0.064}})
                      .interpretation.section('\n', 0, 0)),
              "Dose: 0.05 mcg/kg/min");
    // The unit field stays "mL/hr" in each language, while the rate line inside the text is
    // translated: "mL/h" in German, "mL/saat" in Turkish. A change to one must not be assumed to
    // carry over to the other.
    CalculatorResult r = run("vasoactive", dopamine, "de");
    expectResult(r, {"15.0", "mL/hr", "Infusionsrate", SevClass::info}, "de");
    EXPECT_TRUE(r.interpretation.startsWith(
        QStringLiteral("Dosis: 5.0 mcg/kg/min\nKonzentration: 1.6 mg/mL\nRate: 15.0 mL/h\n\n")));
    r = run("vasoactive", dopamine, "tr");
    expectResult(r, {"15.0", "mL/hr", "İnfüzyon Hızı", SevClass::info}, "tr");
    EXPECT_TRUE(r.interpretation.startsWith(
        QStringLiteral("Doz: 5.0 mcg/kg/dk\nKonsantrasyon: 1.6 mg/mL\nHız: 15.0 mL/saat\n\n")));
    // Any other code gets Turkish texts here.
    EXPECT_EQ(str(run("vasoactive", dopamine, "fr").label), "İnfüzyon Hızı");
    // The fallback language has to hold on the guard path as well, reached here with no input at
    // all.
    EXPECT_EQ(str(run("vasoactive", {}, "fr").label), "Gerekli Verileri Tamamlayın");
    EXPECT_TRUE(run("vasoactive", {})
                    .interpretation.startsWith(
                        QStringLiteral("Enter weight, target dose, and stock concentration")));
}

// Each line scales with weight. At 20 kg: epinephrine 0.01 mg/kg = 0.20 mg, shocks 2 and 4 J/kg =
// 40 and 80 J, amiodarone 5 mg/kg = 100 mg, lidocaine 1 mg/kg = 20 mg, fluid 10 to 20 mL/kg = 200
// to 400 mL. The English block is compared whole, so wording, order and line breaks are all fixed;
// the other languages are sampled.
TEST(CalcPharmacology, PediatricResuscitationDoses) {
    CalculatorResult r = run("ped_resuscitation", {{"weight", 20.0}});
    expectResult(r, {"Selected Emergency Doses", "", "Entered weight: 20.0 kg", SevClass::critical},
                 "20 kg");
    EXPECT_EQ(
        str(r.interpretation),
        "- **Epinephrine (Cardiac arrest, 0.1 mg/mL):** 0.20 mg IV/IO (max 1 mg)\n"
        "- **Defibrillation:** 1st shock 40 J | 2nd shock 80 J | Subsequent shocks at least 80 J "
        "(max 200 J or adult dose)\n"
        "- **Amiodarone:** 100.0 mg IV/IO bolus (follow the full PALS algorithm for repeat "
        "dosing)\n"
        "- **Lidocaine (alternative):** 20.0 mg IV/IO\n"
        "- **Isotonic fluid bolus (when indicated):** 200–400 mL IV/IO\n"
        "- **Approximate ET tube size:** 5.5 (Uncuffed) / 5.0 (Cuffed)\n"
        "\n"
        "This is a selected weight-based emergency-dose aid, not a full Broselow/PALS replacement. "
        "If weight is unknown, prefer a length-based tape. ET tube size is approximate only and "
        "must be clinically confirmed. Fluid bolus is indication-dependent, not universal; use "
        "smaller/repeated boluses when cardiogenic shock is possible and follow local "
        "protocols.\n");

    // Tube sizes go by weight band, and neighbouring rows straddle the steps: 5 kg still belongs
    // to the lower band while 5.1 kg is in the next, and 10 and 10.5 kg part in the same way. The
    // cuffed size is half a size below the uncuffed one in each row. The strings stop before
    // "(Cuffed)" because the pattern in the loop adds it.
    const struct {
        double weight;
        const char* tube;
    } tubes[] = {{5, "3.5 (Uncuffed) / 3.0"},  {5.1, "4.0 (Uncuffed) / 3.5"},
                 {10, "4.0 (Uncuffed) / 3.5"}, {10.5, "4.5 (Uncuffed) / 4.0"},
                 {14, "4.5 (Uncuffed) / 4.0"}, {15, "5.0 (Uncuffed) / 4.5"},
                 {22, "5.5 (Uncuffed) / 5.0"}, {23, "6.0 (Uncuffed) / 5.5"},
                 {30, "6.0 (Uncuffed) / 5.5"}, {31, "6.5 (Uncuffed) / 6.0"}};
    for (const auto& row : tubes) {
        EXPECT_TRUE(
            run("ped_resuscitation", {{"weight", row.weight}})
                .interpretation.contains(
                    QStringLiteral("tube size:** %1 (Cuffed)").arg(QLatin1String(row.tube))))
            << row.weight;
    }
    // A dose shown beside its maximum never exceeds it: epinephrine stops at 1 mg (0.01 mg/kg
    // from 100 kg on) and the amiodarone bolus at 300 mg (5 mg/kg from 60 kg on), each saying
    // that the cap applied; below the caps the texts stay as they are.
    const struct {
        double weight;
        const char* lang;
        const char* dose;
    } caps[] = {
        {100, "en", ":** 1.00 mg IV/IO (max 1 mg)\n"},
        {150, "en", ":** 1.00 mg IV/IO (max 1 mg, capped at the maximum dose)\n"},
        {150, "de", ":** 1.00 mg IV/IO (max. 1 mg, auf die Höchstdosis begrenzt)\n"},
        {150, "tr", ":** 1.00 mg İV/İO (maks 1 mg, maksimum doza sınırlandı)\n"},
        {60, "en", "Amiodarone:** 300.0 mg IV/IO bolus (follow the full PALS"},
        {150, "en",
         "Amiodarone:** 300.0 mg IV/IO bolus (max 300 mg, capped at the maximum dose; follow the "
         "full PALS algorithm for repeat dosing)"},
        {150, "de",
         "Amiodaron:** 300.0 mg IV/IO Bolus (max. 300 mg, auf die Höchstdosis begrenzt; für "
         "Wiederholungsdosen"},
        {150, "tr",
         "Amiodaron:** 300.0 mg İV/İO bolus (maks 300 mg, maksimum doza sınırlandı; gerekirse"},
    };
    // The expected fragments hold German and Turkish letters, so they are decoded as UTF-8. A
    // Latin-1 conversion, enough for the plain ASCII tube strings, would garble them and no row
    // with such letters would match.
    for (const auto& cap : caps) {
        EXPECT_TRUE(run("ped_resuscitation", {{"weight", cap.weight}}, cap.lang)
                        .interpretation.contains(QString::fromUtf8(cap.dose)))
            << cap.weight << " " << cap.lang << ": " << cap.dose;
    }
    // From 40 kg a note on adult doses follows the block.
    EXPECT_FALSE(run("ped_resuscitation", {{"weight", 39.9}})
                     .interpretation.contains(QStringLiteral("Note:")));
    // The dose block already ends in a newline, as the full comparison at 20 kg shows. The note
    // therefore adds two more, which gives the three in a row expected here. With 39.9 kg just
    // above, this fixes 40 kg as the first weight that gets the note.
    EXPECT_TRUE(run("ped_resuscitation", {{"weight", 40.0}})
                    .interpretation.endsWith(
                        QStringLiteral("local protocols.\n\n\nNote: In larger "
                                       "children/adolescents, confirm adult maximum doses, "
                                       "pubertal status, and local transition-to-adult "
                                       "resuscitation protocols.")));
    // Half a millilitre-joule rounds away from zero: 2 × 12.25 = 24.5 J shows 25.
    EXPECT_TRUE(run("ped_resuscitation", {{"weight", 12.25}})
                    .interpretation.contains(QStringLiteral("1st shock 25 J | 2nd shock 49 J")));

    // A weight of zero counts as not entered, just like the empty input below. The label is in the
    // singular because this calculator needs only one input.
    expectResult(run("ped_resuscitation", {{"weight", 0.0}}),
                 {"—", "", "Complete Required Input", SevClass::mod}, "0 kg");
    expectResult(run("ped_resuscitation", {}, "de"),
                 {"—", "", "Pflichtangabe ergänzen", SevClass::mod}, "de guard");

    r = run("ped_resuscitation", {{"weight", 20.0}}, "de");
    // Computed numbers keep the decimal point in German ("20.0 kg", "0.20 mg"), while the fixed
    // drug strength inside the translated text is written with a comma ("0,1 mg/mL").
    expectResult(
        r, {"Ausgewählte Notfalldosen", "", "Eingegebenes Gewicht: 20.0 kg", SevClass::critical},
        "de");
    EXPECT_TRUE(r.interpretation.startsWith(
        QStringLiteral("- **Adrenalin (Herzstillstand, 0,1 mg/mL):** 0.20 mg IV/IO (max. 1 mg)\n"
                       "- **Defibrillation:** 1. Schock 40 J | 2. Schock 80 J | Folgeschocks "
                       "mindestens 80 J (max. 200 J oder Erwachsenendosis)\n")));
    r = run("ped_resuscitation", {{"weight", 20.0}}, "tr");
    expectResult(r, {"Seçilmiş Acil Dozlar", "", "Girilen kilo: 20.0 kg", SevClass::critical},
                 "tr");
    EXPECT_TRUE(r.interpretation.contains(
        QStringLiteral("- **Yaklaşık ET tüp boyutu:** 5.5 (kafsız) / 5.0 (kaflı)\n")));
    // The value and dose block follow the English fallback, the label the Turkish one.
    r = run("ped_resuscitation", {{"weight", 20.0}}, "fr");
    EXPECT_EQ(str(r.value), "Selected Emergency Doses");
    EXPECT_EQ(str(r.label), "Girilen kilo: 20.0 kg");
    EXPECT_TRUE(r.interpretation.startsWith(QStringLiteral("- **Epinephrine")));
}

TEST(CalcPharmacology, SteroidEquivalence) {
    // Builds the three inputs in reading order: from this steroid, this dose, to that steroid.
    const auto steroid = [](const char* from, CalcValue dose, const char* to) {
        return CalcValues{{"steroid", from}, {"dose", dose}, {"target", to}};
    };
    // Conversion goes through equivalent doses: 5 mg prednisone or prednisolone match 20 mg
    // hydrocortisone, 4 mg methylprednisolone, 0.75 mg dexamethasone and 0.6 mg betamethasone.
    // Hydrocortisone 100 mg is 100 / 20 = 5 units, so 25 mg prednisone and 3.75 mg dexamethasone.
    // The value has two decimals and the label one, which is why methylprednisolone 125 mg shows
    // 156.25 next to 156.3.
    checkPatients("steroid",
                  {
                      {"prednisone 40 to hydrocortisone",
                       steroid("prednisone", 40.0, "hydrocortisone"),
                       {"160.00", "mg", "Prednisone equivalent: 40.0 mg", SevClass::info}},
                      {"dexamethasone 0.75 to prednisone",
                       steroid("dexamethasone", 0.75, "prednisone"),
                       {"5.00", "mg", "Prednisone equivalent: 5.0 mg", SevClass::info}},
                      {"hydrocortisone 100 to dexamethasone",
                       steroid("hydrocortisone", 100.0, "dexamethasone"),
                       {"3.75", "mg", "Prednisone equivalent: 25.0 mg", SevClass::info}},
                      {"methylprednisolone 125 to prednisolone",
                       steroid("methylprednisolone", 125.0, "prednisolone"),
                       {"156.25", "mg", "Prednisone equivalent: 156.3 mg", SevClass::info}},
                      {"betamethasone 6 to methylprednisolone",
                       steroid("betamethasone", 6.0, "methylprednisolone"),
                       {"40.00", "mg", "Prednisone equivalent: 50.0 mg", SevClass::info}},
                      {"no target",
                       {{"steroid", "prednisone"}, {"dose", 40.0}},
                       {"—", "", "Complete Required Inputs", SevClass::mod}},
                      {"zero dose",
                       steroid("prednisone", 0.0, "hydrocortisone"),
                       {"—", "", "Complete Required Inputs", SevClass::mod}},
                  });
    EXPECT_TRUE(run("steroid", steroid("prednisone", 40.0, "hydrocortisone"))
                    .interpretation.startsWith(QStringLiteral(
                        "40.0 mg prednisone → 160.00 mg hydrocortisone\n\nThis is")));
    EXPECT_TRUE(run("steroid", steroid("prednisone", 40.0, "hydrocortisone"))
                    .interpretation.startsWith(QStringLiteral("40.0 mg prednisone → ")));
    // The German label names prednisolone where English and Turkish name prednisone. The figure is
    // the same because the two convert one to one.
    EXPECT_EQ(str(run("steroid", steroid("prednisone", 40.0, "hydrocortisone"), "de").label),
              "Prednisolon-Äquivalent: 40.0 mg");
    EXPECT_EQ(str(run("steroid", steroid("prednisone", 40.0, "hydrocortisone"), "tr").label),
              "Prednizon eşdeğeri: 40.0 mg");
}

TEST(CalcPharmacology, OpioidMorphineEquivalents) {
    const auto opioid = [](const char* name, double dose, double frequency) {
        return CalcValues{{"opioid", name}, {"dose", dose}, {"frequency", frequency}};
    };
    // The value is dose × daily doses × factor: oxycodone 10 × 3 × 1.5 = 45, hydromorphone 2 × 4 ×
    // 5 = 40, tramadol 200 × 0.2 = 40, codeine 240 × 0.15 = 36. The patch is dose × 2.4 alone, 25
    // × 2.4 = 60. The rows at exactly 50 and 90 fix the band limits: each of these totals already
    // belongs to the higher band.
    checkPatients("opioid", {
                                {"oxycodone 10 mg tid",
                                 opioid("oxycodone", 10, 3),
                                 {"45.0", "MME/day", "Low Dose", SevClass::low}},
                                {"morphine 30 mg tid",
                                 opioid("morphine", 30, 3),
                                 {"90.0", "MME/day", "High Risk", SevClass::high}},
                                {"fentanyl 25 mcg/h",
                                 opioid("fentanyl_mcg", 25, 1),
                                 {"60.0", "MME/day", "Moderate Dose", SevClass::mod}},
                                {"hydromorphone 2 mg qid",
                                 opioid("hydromorphone", 2, 4),
                                 {"40.0", "MME/day", "Low Dose", SevClass::low}},
                                {"tramadol 50 mg qid",
                                 opioid("tramadol", 50, 4),
                                 {"40.0", "MME/day", "Low Dose", SevClass::low}},
                                {"codeine 60 mg qid",
                                 opioid("codeine", 60, 4),
                                 {"36.0", "MME/day", "Low Dose", SevClass::low}},
                                {"hydrocodone 10 mg x5",
                                 opioid("hydrocodone", 10, 5),
                                 {"50.0", "MME/day", "Moderate Dose", SevClass::mod}},
                            });
    // The patch ignores the daily-dose count, but it must still be given.
    EXPECT_EQ(str(run("opioid", opioid("fentanyl_mcg", 25, 6)).value), "60.0");
    EXPECT_EQ(run("opioid", {{"opioid", "fentanyl_mcg"}, {"dose", 25.0}}), kSilent);
    EXPECT_EQ(run("opioid", {{"dose", 25.0}, {"frequency", 2.0}}), kSilent);
    // A 50 mcg/h patch makes 120 MME/day, well above 90, yet the text must open with the fentanyl
    // wording. The choice by drug therefore comes before the choice by total.
    EXPECT_TRUE(run("opioid", opioid("fentanyl_mcg", 50, 1))
                    .interpretation.startsWith(QStringLiteral("Uses CDC 2022 conversion factors. "
                                                              "Transdermal fentanyl")));
    EXPECT_TRUE(run("opioid", opioid("morphine", 30, 3))
                    .interpretation.startsWith(QStringLiteral("Per CDC 2022, ≥90 MME/day")));
    // 29 × 3 = 87 stays just under 90 and gets the general text, while 30 × 3 = 90 above gets the
    // high-dose warning.
    EXPECT_TRUE(run("opioid", opioid("morphine", 29, 3))
                    .interpretation.startsWith(QStringLiteral(
                        "Uses CDC 2022 conversion factors for risk flagging only.")));
    expectResult(run("opioid", opioid("oxycodone", 10, 3), "de"),
                 {"45.0", "MME/Tag", "Niedrige Dosis", SevClass::low}, "de");
    expectResult(run("opioid", opioid("oxycodone", 10, 3), "tr"),
                 {"45.0", "MME/gün", "Düşük Doz", SevClass::low}, "tr");
}

TEST(CalcPharmacology, VancomycinStartingDose) {
    // The maintenance dose is 15 mg/kg rounded to steps of 250 mg: 1050 / 250 = 4.2, so 4 steps or
    // 1000 mg. The loading range in the text fits 20 to 25 mg/kg with the same rounding: 1400
    // becomes 1500, and 1750 stays.
    CalculatorResult r = run("vanco", renalPatient(70));
    expectResult(r, {"1000 mg", "q12h", "CrCl: 78 mL/min", SevClass::info}, "70 kg");
    EXPECT_EQ(str(r.interpretation),
              "1000 mg every 12h as an approximate initial maintenance dose. In serious invasive "
              "infection, an actual-body-weight loading dose of about 1500-1750 mg may be "
              "considered (usually capped at 3000 mg). Confirm with AUC-guided TDM.");

    // The interval follows the clearance: 83 and 92 give q8h, 78 and 57 q12h, and exactly 20 (80 ×
    // 72 / 288) still q24h. At 16 no interval is offered and the severity rises to mod, although
    // the dose is still shown. Obesity also drops the interval, even with a clearance of 222.
    checkPatients("vanco", {
                               // 15 × 75 / 250 = 4.5 rounds up to 5 steps.
                               {"tie of the 250 mg step",
                                renalPatient(75),
                                {"1250 mg", "q8h", "CrCl: 83 mL/min", SevClass::info}},
                               // 15 × 58 / 250 = 3.48: 3 steps.
                               {"below the tie",
                                renalPatient(58, 0.7),
                                {"750 mg", "q8h", "CrCl: 92 mL/min", SevClass::info}},
                               {"CrCl 20 keeps q24h",
                                renalPatient(72, 4.0),
                                {"1000 mg", "q24h", "CrCl: 20 mL/min", SevClass::info}},
                               {"female",
                                renalPatient(60, 1.0, "female"),
                                {"1000 mg", "q12h", "CrCl: 57 mL/min", SevClass::info}},
                               {"renal failure",
                                renalPatient(70, 5.0),
                                {"1000 mg", "", "CrCl: 16 mL/min", SevClass::mod}},
                               {"obesity",
                                renalPatient(200),
                                {"3000 mg", "", "CrCl: 222 mL/min • obesity", SevClass::mod}},
                           });
    // 200 kg: both loading figures stop at 3000 mg, the maintenance dose does not.
    r = run("vanco", renalPatient(200));
    EXPECT_TRUE(r.interpretation.startsWith(QStringLiteral("3000 mg may be used as an approximate "
                                                           "starting maintenance dose")));
    EXPECT_TRUE(r.interpretation.contains(QStringLiteral("about 3000-3000 mg")));
    // 15 × 250 = 3750 mg, above the 3000 mg at which the loading figures stop. At 200 kg the
    // maintenance dose happens to equal that limit, so only this heavier patient shows that it is
    // not capped.
    r = run("vanco", renalPatient(250));
    EXPECT_EQ(str(r.value), "3750 mg");
    EXPECT_TRUE(
        run("vanco", renalPatient(70, 5.0))
            .interpretation.contains(QStringLiteral("fixed q24-48h schedule is unreliable")));

    r = run("vanco", renalPatient(70), "de");
    EXPECT_EQ(str(r.label), "CrCl: 78 mL/min");
    // The German text joins the range with a hyphen and the Turkish one below with an en dash. The
    // match is exact, so the two characters are not interchangeable.
    EXPECT_TRUE(r.interpretation.contains(QStringLiteral("1500-1750 mg")));
    r = run("vanco", renalPatient(70), "tr");
    expectResult(r, {"1000 mg", "q12h", "CrCl: 78 mL/dk", SevClass::info}, "tr");
    EXPECT_TRUE(r.interpretation.contains(QStringLiteral("1500–1750 mg")));
    EXPECT_EQ(str(run("vanco", renalPatient(200), "tr").label), "CrCl: 222 mL/dk • obezite");

    EXPECT_EQ(run("vanco", {}), kSilent);
    // Clearance could be worked out without a height, but the ideal weight used to judge obesity
    // could not. One missing number is therefore enough to blank the whole result.
    CalcValues noHeight = renalPatient(70);
    noHeight.remove(QStringLiteral("height"));
    EXPECT_EQ(run("vanco", noHeight), kSilent);
    // A typed run of digits that reads as infinite cannot be rounded: the silent guard stands.
    EXPECT_EQ(run("vanco", renalPatient(std::numeric_limits<double>::infinity())), kSilent);
}

// The dose is 5 mg/kg for gentamicin and tobramycin and 15 mg/kg for amikacin, shown to the
// milligram without 250 mg steps. The weight used depends on the ideal 70.5 kg: 70 kg lies below
// it and is used as "actual", 80 kg lies moderately above and is used as "total", and 100 kg is
// adjusted to 70.5 + 0.4 × 29.5 = 82.3 kg, giving 411 mg. Clearance still uses the real weight:
// 100 kg gives 111, not the 91 that 82.3 kg would give.
TEST(CalcPharmacology, AminoglycosideExtendedInterval) {
    checkPatients(
        "aminoglycoside",
        {
            {"gentamicin, actual weight",
             withDrug(renalPatient(70), "gentamicin"),
             {"350 mg", "q24h", "CrCl: 78 mL/min • Actual body weight: 70.0 kg", SevClass::info}},
            {"adjusted weight",
             withDrug(renalPatient(100), "gentamicin"),
             {"411 mg", "q24h", "CrCl: 111 mL/min • Adjusted body weight: 82.3 kg",
              SevClass::info}},
            {"total weight",
             withDrug(renalPatient(80), "tobramycin"),
             {"400 mg", "q24h", "CrCl: 89 mL/min • Total body weight: 80.0 kg", SevClass::info}},
            {"amikacin",
             withDrug(renalPatient(80), "amikacin"),
             {"1200 mg", "q24h", "CrCl: 89 mL/min • Total body weight: 80.0 kg", SevClass::info}},
            {"q36h",
             withDrug(renalPatient(70, 1.6), "gentamicin"),
             {"350 mg", "q36h", "CrCl: 49 mL/min • Actual body weight: 70.0 kg", SevClass::info}},
            {"q48h",
             withDrug(renalPatient(70, 3.0), "gentamicin"),
             {"350 mg", "q48h", "CrCl: 26 mL/min • Actual body weight: 70.0 kg", SevClass::info}},
            {"no interval",
             withDrug(renalPatient(70, 5.0), "gentamicin"),
             {"350 mg", "", "CrCl: 16 mL/min • Actual body weight: 70.0 kg", SevClass::mod}},
        });
    EXPECT_EQ(str(run("aminoglycoside", withDrug(renalPatient(70), "gentamicin")).interpretation),
              "gentamicin 5 mg/kg initial estimate — every 24h. This approach may not apply to "
              "endocarditis/synergy regimens, pregnancy, dialysis, cystic fibrosis, major burns, "
              "or rapidly changing renal function; confirm with TDM.");
    // Below the lowest interval band the text switches from "every 24h" wording to a single
    // initial dose, here 15 × 70 = 1050 mg. The drug id appears in it in lower case, as entered.
    EXPECT_TRUE(run("aminoglycoside", withDrug(renalPatient(70, 5.0), "amikacin"))
                    .interpretation.startsWith(
                        QStringLiteral("amikacin about 1050 mg may be used as an initial dose")));
    CalculatorResult r = run("aminoglycoside", withDrug(renalPatient(70), "gentamicin"), "de");
    EXPECT_EQ(str(r.label), "CrCl: 78 mL/min • Tatsächliches Körpergewicht: 70.0 kg");
    EXPECT_TRUE(r.interpretation.startsWith(
        QStringLiteral("gentamicin 5 mg/kg als Initialschätzung — alle 24h. ")));
    r = run("aminoglycoside", withDrug(renalPatient(70), "gentamicin"), "tr");
    EXPECT_EQ(str(r.label), "CrCl: 78 mL/dk • Gerçek kilo: 70.0 kg");
    EXPECT_TRUE(r.interpretation.startsWith(
        QStringLiteral("gentamicin 5 mg/kg başlangıç tahmini — her 24 saatte bir. ")));
    // Without an interval (CrCl 16 mL/min) in German and Turkish.
    EXPECT_TRUE(run("aminoglycoside", withDrug(renalPatient(70, 5.0), "gentamicin"), "de")
                    .interpretation.startsWith(QStringLiteral(
                        "gentamicin ca. 350 mg kann als Initialdosis dienen, aber ein festes")));
    EXPECT_TRUE(run("aminoglycoside", withDrug(renalPatient(70, 5.0), "tobramycin"), "tr")
                    .interpretation.startsWith(QStringLiteral(
                        "tobramycin yaklaşık 350 mg yükleme/başlangıç dozu olarak")));
    EXPECT_EQ(run("aminoglycoside", {{"drug", "amikacin"}}), kSilent);
}

TEST(CalcPharmacology, RenalDoseEstimatesAskForSexAndDrugOnceTheNumbersAreIn) {
    // 60 years, 70 kg, 170 cm: vancomycin at creatinine 0.9 mg/dL is 1000 mg q8h for a man
    // (CrCl 86) and q12h for a woman (CrCl 73); gentamicin at creatinine 1.2 mg/dL is 350 mg
    // q24h for a man (CrCl 65) and q36h for a woman (CrCl 55), amikacin 1050 mg.
    const auto patient = [](double creatinine, const char* sex, const char* drug) {
        CalcValues values{
            {"weight", 70.0}, {"age", 60.0}, {"height", 170.0}, {"creatinine", creatinine}};
        if (sex) {
            values.insert(QStringLiteral("sex"), sex);
        }
        if (drug) {
            values.insert(QStringLiteral("drug"), drug);
        }
        return values;
    };
    checkPatients("vanco", {{"man",
                             patient(0.9, "male", nullptr),
                             {"1000 mg", "q8h", "CrCl: 86 mL/min", SevClass::info}},
                            {"woman",
                             patient(0.9, "female", nullptr),
                             {"1000 mg", "q12h", "CrCl: 73 mL/min", SevClass::info}}});
    checkPatients(
        "aminoglycoside",
        {{"man, gentamicin",
          patient(1.2, "male", "gentamicin"),
          {"350 mg", "q24h", "CrCl: 65 mL/min • Total body weight: 70.0 kg", SevClass::info}},
         {"woman, gentamicin",
          patient(1.2, "female", "gentamicin"),
          {"350 mg", "q36h", "CrCl: 55 mL/min • Total body weight: 70.0 kg", SevClass::info}},
         {"man, amikacin",
          patient(1.2, "male", "amikacin"),
          {"1050 mg", "q24h", "CrCl: 65 mL/min • Total body weight: 70.0 kg", SevClass::info}}});

    // The note serves twice: as the exact interpretation expected and as the context passed to
    // expectResult, so a failing row can be told from the others that share its id.
    struct Row {
        const char* id;
        CalcValues values;
        const char* note;
    };
    const Row rows[] = {
        {"vanco", patient(0.9, nullptr, nullptr),
         "Select sex before estimating the vancomycin dose: it changes the creatinine clearance, "
         "which sets the dosing interval, and the ideal body weight, against which obesity is "
         "judged. Do not derive a dose from missing data."},
        {"aminoglycoside", patient(1.2, nullptr, "gentamicin"),
         "Select sex before estimating the aminoglycoside dose: it changes the creatinine "
         "clearance, which sets the dosing interval, and the ideal body weight, which sets the "
         "dosing weight. Do not derive a dose from missing data."},
        {"aminoglycoside", patient(1.2, "male", nullptr),
         "Select the drug before estimating the aminoglycoside dose: gentamicin and tobramycin "
         "are dosed at 5 mg/kg, amikacin at 15 mg/kg. Do not derive a dose from missing data."},
        {"aminoglycoside", patient(1.2, nullptr, nullptr),
         "Select sex and drug before estimating the aminoglycoside dose: the sex changes the "
         "creatinine clearance and the ideal body weight, the drug the dose per kilogram. Do "
         "not derive a dose from missing data."},
    };
    // Each row has all its numbers but lacks a choice, so the visible guard must answer and name
    // what is missing. No default sex or drug may be assumed, since the rows above show that
    // either one changes the dose or the interval.
    for (const Row& row : rows) {
        const CalculatorResult r = run(row.id, row.values);
        expectResult(r, {"—", "", "Complete Required Inputs", SevClass::mod}, row.note);
        EXPECT_EQ(str(r.interpretation), row.note);
    }
    // While a number is missing the silent guard stands, whatever is chosen.
    CalcValues noWeight = patient(0.9, nullptr, nullptr);
    // Weight, sex and, for the aminoglycoside, drug are all absent now, so the result shows which
    // guard is tested first: numbers before choices. In the opposite order this input would bring
    // up the request for sex.
    noWeight.remove(QStringLiteral("weight"));
    EXPECT_EQ(run("vanco", noWeight), kSilent);
    EXPECT_EQ(run("aminoglycoside", noWeight), kSilent);

    CalculatorResult r = run("vanco", patient(0.9, nullptr, nullptr), "de");
    EXPECT_EQ(str(r.label), "Pflichtangaben ergänzen");
    EXPECT_TRUE(r.interpretation.startsWith(
        QStringLiteral("Vor der Schätzung der Vancomycin-Dosis das Geschlecht auswählen")));
    // Sex is given here and only the drug is missing, so the Turkish text must ask for the drug
    // alone.
    r = run("aminoglycoside", patient(1.2, "female", nullptr), "tr");
    EXPECT_EQ(str(r.label), "Gerekli Verileri Tamamlayın");
    EXPECT_TRUE(r.interpretation.startsWith(
        QStringLiteral("Aminoglikozid dozunu hesaplamadan önce ilacı seçin")));
}

TEST(CalcPharmacology, RegistryEntriesAndTexts) {
    QStringList ids;
    for (const CalculatorPtr& calc : allCalculators()) {
        // The entry "ped_dose" shares the category but is not covered by this file, so it is
        // skipped by id. Any other calculator added to the category will fail the list comparison
        // below until it is added to kPharmacology.
        if (calc->category == QLatin1String("pharmacology") &&
            calc->id != QLatin1String("ped_dose")) {
            ids << calc->id;
            EXPECT_TRUE(calc->combinable) << str(calc->id);
        }
    }
    EXPECT_EQ(ids, kPharmacology);

    // Each problem is reported as its own non-fatal failure, so one run lists all incomplete texts
    // by calculator id instead of stopping at the first.
    const auto problems = calc_table_check::missingOrIncompleteCalculatorTexts(kPharmacology);
    for (const auto& problem : problems) {
        ADD_FAILURE() << str(problem.id) << ": " << str(problem.reason);
    }
    // The dose field has to name both units, because the same number is read as mg for the other
    // opioids and as mcg/hr for the patch.
    EXPECT_EQ(str(i18n::fieldLabel("opioid", "dose", "en")), "Dose (mg; fentanyl patch mcg/hr)");
    EXPECT_EQ(str(i18n::optLabel("steroid", "target", "betamethasone", "en")),
              "Betamethasone equivalent");
    EXPECT_EQ(str(i18n::optLabel("opioid", "opioid", "fentanyl_mcg", "en")),
              "Transdermal fentanyl (mcg/hour)");
}

} // namespace core_calc_calc_pharmacology_test
