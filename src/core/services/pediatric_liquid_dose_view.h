#pragma once

#include "core/models/pediatric_liquid_dose.h"
#include "core/services/pediatric_dose_view_common.h"

#include <QList>
#include <QString>

#include <cstdint>

// The pure side of the liquid-dose form: its choices, its fields, how their texts become a
// service input, and every text of its result card.
namespace pediatric_liquid_dose_view {

// The form's starting measuring increment, in mL.
inline constexpr double kDefaultRoundingIncrementMl = 0.1;

// The three bases in declared order, labelled "calcs.ped_dose.liquid.basis.<name>".
QList<DoseChoice<PediatricDoseBasis>> basisChoices(const QString& lang);
// The element key of the basis selection showing `basis`: "pedDoseBasisField_<name>".
QString basisFieldKey(PediatricDoseBasis basis);

// The increments the form offers: 0.01, 0.1, 0.5 and 1.0 mL, labelled like "0,1 mL".
QList<DoseChoice<double>> roundingIncrementChoices(const QString& lang);
// The element key of the increment selection showing `incrementMl`: the increment in its plain
// text form, "pedDoseRoundingField_0.1", "pedDoseRoundingField_1.0".
QString roundingFieldKey(double incrementMl);

// The nine number fields, in form order.
enum class LiquidField {
    weight,
    prescribedDose,
    dosesPerDay,
    concentrationAmount,
    concentrationVolume,
    maxSingle,
    maxDaily,
    duration,
    bottleVolume,
};

struct LiquidFieldInfo {
    LiquidField field;
    QString elementKey; // "pedDoseWeightField", ...
    QString label;
    QString suffix;   // the unit after the field; the prescribed dose's follows the basis
    bool wholeNumber; // accepts only "[0-9]" instead of "[0-9,.]"
    bool optional;    // one of the four fields of the collapsible optional section

    bool operator==(const LiquidFieldInfo&) const = default;
};

// The nine fields in form order, with the labels and units of `lang`.
QList<LiquidFieldInfo> numberFields(PediatricDoseBasis basis, const QString& lang);

// The texts of the nine fields, as typed.
struct LiquidFormTexts {
    QString weight;
    QString prescribedDose;
    QString dosesPerDay;
    QString concentrationAmount;
    QString concentrationVolume;
    QString maxSingle;
    QString maxDaily;
    QString duration;
    QString bottleVolume;
};

// Doses per day from its text: a whole number gives that number; unreadable, non-finite or
// fractional text gives 0, which the service rejects as out of range.
std::int64_t parseDosesPerDay(const QString& text);

// The service input of the form: required fields read with a comma as decimal point
// (unreadable text is not-a-number), the four optional ones absent when blank.
PediatricLiquidDoseInput buildInput(PediatricDoseBasis basis, const LiquidFormTexts& texts,
                                    double roundingIncrementMl);

// The weight the reference mode hands over, as written into the weight field: two decimals,
// trailing zeros and point removed, always "." (12.5, 20, 12.35 for 12.345).
QString handOverWeightText(double weightKg);

// "calcs.ped_dose.liquid.errors.<suffix>" of a code, and its text.
QString errorMessageKey(PediatricLiquidDoseErrorCode code);
QString errorMessage(PediatricLiquidDoseErrorCode code, const QString& lang);

// The result card, built from the result and the input that produced it.
struct LiquidResultView {
    QString title;                    // section title
    QString caption;                  // "Measurable volume"
    QString primaryValue;             // "6.3 mL/dose"
    QString primaryMg;                // "151.2 mg"
    QList<DoseLabelledValue> metrics; // tiles in order; course and bottles only when present
    DoseLabelledValue concentration;  // "120 mg / 5 mL (24 mg/mL)"
    DoseLabelledValue rounding;       // "0.1 mL (+0.8%)"
    QList<DoseNote> warnings;         // in card order
    QString closingNote;

    bool operator==(const LiquidResultView&) const = default;
};

LiquidResultView resultView(const PediatricLiquidDoseInput& input,
                            const PediatricLiquidDoseResult& result, const QString& lang);

} // namespace pediatric_liquid_dose_view
