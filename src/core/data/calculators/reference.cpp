// Reference cards: lab_values (adult laboratory reference intervals) and ped_vitals (pediatric
// vital-sign bands by age group).
//
// Their texts are written here in three languages (Turkish for "tr", German for "de", English
// for any other code); the field and option labels of ped_vitals come from the translation
// tables.

#include "core/data/calculators/calculator_lists.h"
#include "core/text/texts.h"

namespace {

// Picks one string from a set of translations by the language code in the context. The wording of
// both cards passes through here, so a new piece of translatable text needs its Texts entry at the
// place of use and no language test of its own.
QString s(const ComputeContext& context, const Texts& texts) {
    return texts.in(context.lang);
}

// ---- lab_values -----------------------------------------------------------------------------

// One line of the laboratory card; every line ends with a line break. Headings start with
// "### ", items with "- **label:** interval"; an item whose interval depends on sex has an
// empty interval and two indented sub-items.
const char* const kLabValuesEnglish =
    "Note: These representative adult reference intervals vary by laboratory, assay method, and "
    "analyzer. Confirm clinically relevant decisions against your local laboratory ranges.\n"
    "\n"
    "### Arterial Blood Gas (ABG)\n"
    "- **pH:** 7.35 - 7.45\n"
    "- **pCO2:** 35 - 45 mmHg\n"
    "- **pO2:** 80 - 100 mmHg\n"
    "- **HCO3:** 22 - 26 mEq/L\n"
    "- **Base Excess (BE):** -2 to +2 mEq/L\n"
    "- **SaO2:** 95% - 100%\n"
    "\n"
    "### Complete Blood Count (CBC)\n"
    "- **WBC:** 4.0 - 10.0 x 10³/µL\n"
    "- **HGB:** \n"
    "  - Male: 13.5 - 17.5 g/dL\n"
    "  - Female: 12.0 - 15.5 g/dL\n"
    "- **PLT:** 150 - 450 x 10³/µL\n"
    "- **HCT:** \n"
    "  - Male: 41% - 50%\n"
    "  - Female: 36% - 48%\n"
    "\n"
    "### Basic Metabolic Panel (BMP)\n"
    "- **Glucose (Fasting):** 70 - 100 mg/dL\n"
    "- **Creatinine:** 0.6 - 1.2 mg/dL\n"
    "- **BUN:** 7 - 20 mg/dL\n"
    "- **Sodium (Na):** 135 - 145 mEq/L\n"
    "- **Potassium (K):** 3.5 - 5.0 mEq/L\n"
    "- **Chloride (Cl):** 98 - 106 mEq/L\n"
    "- **Calcium (Ca):** 8.5 - 10.5 mg/dL\n"
    "\n"
    "### Hepatic / Pancreatic\n"
    "- **AST:** 8 - 40 U/L\n"
    "- **ALT:** 7 - 56 U/L\n"
    "- **Total Bilirubin:** 0.1 - 1.2 mg/dL\n"
    "- **Albumin:** 3.5 - 5.0 g/dL\n"
    "- **Amylase:** 40 - 140 U/L\n"
    "- **Lipase:** 0 - 160 U/L\n";

// Same headings, items and order as the English card, but with other units. The numbers stay equal
// where the units are equivalent: 4.0 x 10³/µL is 4.0 /nL, and for singly charged ions such as
// sodium 135 mEq/L is 135 mmol/L. Calcium carries two charges, so its figure does change: 8.5 -
// 10.5 mg/dL divided by about 4 gives 2.1 - 2.6 mmol/L, with the mg/dL range kept in brackets.
const char* const kLabValuesGerman =
    "Hinweis: Dies sind repräsentative Referenzbereiche für Erwachsene; sie sind labor-, "
    "methoden- und geräteabhängig. Für klinische Entscheidungen die lokalen Laborreferenzen "
    "verwenden.\n"
    "\n"
    "### Blutgasanalyse (BGA)\n"
    "- **pH:** 7.35 - 7.45\n"
    "- **pCO2:** 35 - 45 mmHg\n"
    "- **pO2:** 80 - 100 mmHg\n"
    "- **HCO3:** 22 - 26 mmol/L\n"
    "- **Base Excess (BE):** -2 to +2 mmol/L\n"
    "- **SaO2:** 95% - 100%\n"
    "\n"
    "### Blutbild (CBC)\n"
    "- **Leukozyten (WBC):** 4.0 - 10.0 /nL\n"
    "- **Hämoglobin (Hb):** \n"
    "  - Männer: 13.5 - 17.5 g/dL\n"
    "  - Frauen: 12.0 - 15.5 g/dL\n"
    "- **Thrombozyten (PLT):** 150 - 450 /nL\n"
    "- **Hämatokrit (Hkt):** \n"
    "  - Männer: 41% - 50%\n"
    "  - Frauen: 36% - 48%\n"
    "\n"
    "### Klinische Chemie\n"
    "- **Glukose (nüchtern):** 70 - 100 mg/dL\n"
    "- **Kreatinin:** 0.6 - 1.2 mg/dL\n"
    "- **BUN:** 7 - 20 mg/dL\n"
    "- **Natrium (Na):** 135 - 145 mmol/L\n"
    "- **Kalium (K):** 3.5 - 5.0 mmol/L\n"
    "- **Chlorid (Cl):** 98 - 106 mmol/L\n"
    "- **Calcium (Ca):** 2.1 - 2.6 mmol/L (8.5 - 10.5 mg/dL)\n"
    "\n"
    "### Leber / Pankreas\n"
    "- **AST (GOT):** 8 - 40 U/L\n"
    "- **ALT (GPT):** 7 - 56 U/L\n"
    "- **Gesamtbilirubin:** 0.1 - 1.2 mg/dL\n"
    "- **Albumin:** 3.5 - 5.0 g/dL\n"
    "- **Amylase:** 40 - 140 U/L\n"
    "- **Lipase:** 0 - 160 U/L\n";

// Uses the same units and numbers as the English card. The three cards are independent literals,
// so a changed interval has to be edited in each of them, and converted for the German one where
// its unit differs.
const char* const kLabValuesTurkish =
    "Not: Bunlar temsili erişkin referans aralıklarıdır; laboratuvara, kullanılan yönteme ve "
    "cihaza göre değişebilir. Klinik karar için yerel laboratuvarın referans aralığını esas "
    "alın.\n"
    "\n"
    "### Kan Gazı (ABG)\n"
    "- **pH:** 7.35 - 7.45\n"
    "- **pCO2:** 35 - 45 mmHg\n"
    "- **pO2:** 80 - 100 mmHg\n"
    "- **HCO3:** 22 - 26 mEq/L\n"
    "- **Baza Fazlası (BE):** -2 to +2 mEq/L\n"
    "- **SaO2:** 95% - 100%\n"
    "\n"
    "### Tam Kan Sayımı (Hemogram)\n"
    "- **WBC (Lökosit):** 4.0 - 10.0 x 10³/µL\n"
    "- **HGB (Hemoglobin):** \n"
    "  - Erkek: 13.5 - 17.5 g/dL\n"
    "  - Kadın: 12.0 - 15.5 g/dL\n"
    "- **PLT (Trombosit):** 150 - 450 x 10³/µL\n"
    "- **HCT (Hematokrit):** \n"
    "  - Erkek: 41% - 50%\n"
    "  - Kadın: 36% - 48%\n"
    "\n"
    "### Biyokimya\n"
    "- **Glukoz (Açlık):** 70 - 100 mg/dL\n"
    "- **Kreatinin:** 0.6 - 1.2 mg/dL\n"
    "- **BUN:** 7 - 20 mg/dL\n"
    "- **Sodyum (Na):** 135 - 145 mEq/L\n"
    "- **Potasyum (K):** 3.5 - 5.0 mEq/L\n"
    "- **Klor (Cl):** 98 - 106 mEq/L\n"
    "- **Kalsiyum (Ca):** 8.5 - 10.5 mg/dL\n"
    "\n"
    "### Karaciğer / Pankreas\n"
    "- **AST:** 8 - 40 U/L\n"
    "- **ALT:** 7 - 56 U/L\n"
    "- **Total Bilirubin:** 0.1 - 1.2 mg/dL\n"
    "- **Albumin:** 3.5 - 5.0 g/dL\n"
    "- **Amilaz:** 40 - 140 U/L\n"
    "- **Lipaz:** 0 - 160 U/L\n";

// Selects a whole card at once instead of assembling it line by line, so languages are never mixed
// within one result.
QString labValuesText(const ComputeContext& c) {
    return s(c, {.en = kLabValuesEnglish, .tr = kLabValuesTurkish, .de = kLabValuesGerman});
}

// The values argument is unnamed because this card has no input fields: the result depends on the
// language alone. The three leading strings stay empty and the complete card travels in the last
// member.
CalculatorResult computeLabValues(const CalcValues&, const ComputeContext& c) {
    return {QString(), QString(), QString(), SevClass::info, labValuesText(c)};
}

// With an empty field list there is no input that could be missing, so one compute function is
// enough here, while ped_vitals lists a second one.
CalculatorPtr labValues() {
    return makeCalculator({
        .id = QStringLiteral("lab_values"),
        .category = QStringLiteral("reference"),
        .icon = QStringLiteral("biotech_outlined"),
        .iconColor = 0xFF673AB7,
        .combinable = true,
        .fields = {},
        .compute = {computeLabValues},
        .keywords = {},
    });
}

// ---- ped_vitals -----------------------------------------------------------------------------

struct VitalBands {
    // Each band is a "low-high" text without a unit; pedVitalsText adds the units. Keep the texts
    // plain ASCII, since they are decoded as Latin-1 there.
    const char* heartRate;
    const char* respiratoryRate;
    const char* systolic;
};

// Approximate acute-care bands per age group; an unknown group has empty bands.
VitalBands bandsFor(const QString& ageGroup) {
    // The group names are lookup keys and must match the option strings of the ped_age field in
    // pedVitals. The bands hold pointers to string literals, which live as long as the program, so
    // the copy returned to the caller stays valid.
    static const struct {
        const char* group;
        VitalBands bands;
    } table[] = {
        {"neonate", {"100-180", "30-60", "60-80"}}, {"infant", {"100-160", "30-53", "70-100"}},
        {"toddler", {"90-150", "22-37", "80-110"}}, {"preschool", {"80-140", "20-28", "80-110"}},
        {"school", {"70-120", "18-25", "85-120"}},  {"adolescent", {"60-100", "12-20", "95-130"}},
    };
    for (const auto& row : table) {
        // The comparison is exact and case-sensitive: "infant" yields 100-160, 30-53 and 70-100,
        // while "Infant" matches no row and falls through to the empty bands.
        if (ageGroup == QLatin1String(row.group)) {
            return row.bands;
        }
    }
    return {"", "", ""};
}

// Builds four lines: a caution, then heart rate, respiratory rate and systolic pressure, with no
// line break after the last. For "infant" in English the second line reads "Heart Rate: 100-160
// bpm". Empty bands are not treated specially, so the labels and units would still appear without
// numbers.
QString pedVitalsText(const VitalBands& bands, const ComputeContext& c) {
    const QString hr = QString::fromLatin1(bands.heartRate);
    const QString rr = QString::fromLatin1(bands.respiratoryRate);
    const QString sbp = QString::fromLatin1(bands.systolic);
    // The labels end with a space and the units begin with one, so the band goes between them
    // without extra spacing. "mmHg" is the same in all three languages and needs no selection.
    return s(c,
             {.en = "Approximate age-band acute care references, not universal normal values. "
                    "Pediatric "
                    "systolic BP here is not a percentile-based BP assessment; confirm against "
                    "age/sex/height-aware references when precision matters.",
              .tr = "Yaklaşık akut bakım yaş bantlarıdır; evrensel normal değerler değildir. "
                    "Buradaki "
                    "sistolik kan basıncı persantil temelli pediatrik KB değerlendirmesi değildir; "
                    "kesin "
                    "yorum gerektiğinde yaş/cinsiyet/boy uyumlu referansla doğrulayın.",
              .de = "Ungefähre altersbezogene Akutreferenzen, keine universellen Normalwerte. Der "
                    "systolische Blutdruck hier ist keine perzentilenbasierte pädiatrische "
                    "Blutdruckbeurteilung; bei präziser Einordnung gegen alters-/geschlechts-/"
                    "größenbezogene Referenzen prüfen."}) +
           QLatin1Char('\n') +
           s(c, {.en = "Heart Rate: ", .tr = "Kalp Hızı: ", .de = "Herzfrequenz: "}) + hr +
           s(c, {.en = " bpm", .tr = " atım/dk", .de = " SpM"}) + QLatin1Char('\n') +
           s(c, {.en = "Respiratory Rate: ", .tr = "Solunum Hızı: ", .de = "Atemfrequenz: "}) + rr +
           s(c, {.en = " /min", .tr = " /dk", .de = " /min"}) + QLatin1Char('\n') +
           s(c, {.en = "Systolic BP: ", .tr = "Sistolik KB: ", .de = "Systolischer BD: "}) + sbp +
           QStringLiteral(" mmHg");
}

CalculatorResult computePedVitals(const CalcValues& values, const ComputeContext& c) {
    const CalcValue age = values.value(QStringLiteral("ped_age"));
    // This test comes before the lookup so that an unanswered age gives the missing-value result
    // rather than a card with blank bands.
    if (age.isAbsent() || age.isNone()) {
        return {calc_result::missingValue, QString(), QString(), SevClass::info, QString()};
    }
    // The text form of the age is the key into the band table. The numbers appear only in the last
    // member; the first and third hold fixed, translated captions that are the same for each age
    // group.
    return {s(c, {.en = "References", .tr = "Referanslar", .de = "Referenzen"}), QString(),
            s(c, {.en = "Approximate Bands", .tr = "Yaklaşık bantlar", .de = "Ungefähre Bereiche"}),
            SevClass::info, pedVitalsText(bandsFor(age.textForm()), c)};
}

// Ignores both arguments and gives the same result as the missing-age branch of computePedVitals.
// Change the two together, or an absent age will be reported in two different ways.
CalculatorResult pedVitalsIncomplete(const CalcValues&, const ComputeContext&) {
    return {calc_result::missingValue, QString(), QString(), SevClass::info, QString()};
}

// The field id "ped_age" is the key computePedVitals reads, and the options are the group names
// bandsFor searches for. A new age group therefore needs both an option here and a table row
// there; a renamed one must change in both places.
CalculatorPtr pedVitals() {
    return makeCalculator({
        .id = QStringLiteral("ped_vitals"),
        .category = QStringLiteral("reference"),
        .icon = QStringLiteral("child_friendly_outlined"),
        .iconColor = 0xFF1ABC9C,
        .combinable = true,
        .fields = {CalculatorField::selectInput(
            QStringLiteral("ped_age"),
            {"neonate", "infant", "toddler", "preschool", "school", "adolescent"})},
        .compute = {computePedVitals, pedVitalsIncomplete},
        .keywords = {},
    });
}

} // namespace

// The only function here visible outside the anonymous namespace. The list is built on the first
// call and kept until the program ends, so callers share one instance and may hold on to the
// reference. Initialization of a local static is thread-safe in C++. A new reference card must be
// added to this list to be returned, in the position it should take.
const CalculatorList& referenceCalculators() {
    static const CalculatorList list = {labValues(), pedVitals()};
    return list;
}
