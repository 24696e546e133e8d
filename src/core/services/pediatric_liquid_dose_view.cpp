/*
 * Translates between the liquid-dose form and the calculation service. On the way in, buildInput
 * turns the typed texts into numbers without judging them, so range checks and the choice of error
 * stay with the service's validation. On the way out, resultView formats a finished result
 * together with the input that produced it, and errorMessageKey turns a failure code into a
 * translation key. Labels pass through text() and dose figures through formatDoseNumber, so both
 * follow the language handed in.
 */
#include "core/services/pediatric_liquid_dose_view.h"

#include "core/data/l10n/i18n.h"
#include "core/text/dose_number_text.h"
#include "core/text/number_text.h"

#include <cmath>

namespace pediatric_liquid_dose_view {

namespace {

using dose_number_text::formatDoseNumber;

// Callers pass only the tail of a key: "units.day" is looked up as
// "calcs.ped_dose.liquid.units.day". The tail is read as Latin-1, so it has to stay a plain ASCII
// literal.
QString text(const char* subKey, const QString& lang) {
    return i18n::t(QStringLiteral("calcs.ped_dose.liquid.") + QLatin1String(subKey), lang);
}

// The list is built on the first call and lives until the program ends, so the returned reference
// stays valid for callers.
const QList<double>& roundingIncrements() {
    static const QList<double> increments{0.01, 0.1, 0.5, 1.0};
    return increments;
}

// Returns a key tail for text(), not a text to show.
const char* prescribedDoseUnitKey(PediatricDoseBasis basis) {
    switch (basis) {
    case PediatricDoseBasis::mgPerKgPerDose:
        return "units.mgKgDose";
    case PediatricDoseBasis::mgPerKgPerDay:
        return "units.mgKgDay";
    case PediatricDoseBasis::fixedMgPerDose:
        return "units.mgDose";
    }
    // Reached only when basis holds a value outside the three enumerators. The switch has no
    // default, so a compiler can warn when a new basis is not handled.
    return "units.mgKgDose";
}

// The unit is appended untranslated and exactly as given, so it must bring its own leading blank
// and any punctuation, as in " mL (".
QString withUnit(double value, const char* unit, const QString& lang) {
    return formatDoseNumber(value, lang) + QLatin1String(unit);
}

// The rounding warning needs an absolute deviation strictly above this, as computed.
constexpr double kRoundingWarningPercent = 5;

} // namespace

QList<DoseChoice<PediatricDoseBasis>> basisChoices(const QString& lang) {
    QList<DoseChoice<PediatricDoseBasis>> choices;
    // An enum cannot be iterated, so a new basis must be added to this list by hand. The order
    // here is the order of the choices.
    for (PediatricDoseBasis basis :
         {PediatricDoseBasis::mgPerKgPerDose, PediatricDoseBasis::mgPerKgPerDay,
          PediatricDoseBasis::fixedMgPerDose}) {
        // The basis name is the tail of the translation key, so changing what name() returns also
        // requires changing the translations and affects basisFieldKey.
        choices.append({basis, i18n::t(QStringLiteral("calcs.ped_dose.liquid.basis.") +
                                           pediatric_dosing::name(basis),
                                       lang)});
    }
    return choices;
}

QString basisFieldKey(PediatricDoseBasis basis) {
    return QStringLiteral("pedDoseBasisField_") + pediatric_dosing::name(basis);
}

// Each choice pairs the exact double with its localised label, so the selected increment never has
// to be parsed back from a text with a decimal comma.
QList<DoseChoice<double>> roundingIncrementChoices(const QString& lang) {
    QList<DoseChoice<double>> choices;
    for (double increment : roundingIncrements()) {
        choices.append({increment, withUnit(increment, " mL", lang)});
    }
    return choices;
}

// Takes no language on purpose of the key: it identifies the element and must not change with the
// decimal sign shown in the label.
QString roundingFieldKey(double incrementMl) {
    return QStringLiteral("pedDoseRoundingField_") + number_text::plainNumber(incrementMl);
}

QList<LiquidFieldInfo> numberFields(PediatricDoseBasis basis, const QString& lang) {
    // The two trailing flags are wholeNumber, then optional, and swapping them would still
    // compile. Doses per day is the one field that passes true, false: whole numbers only, and
    // required.
    const auto field = [&lang](LiquidField id, const char* elementKey, const char* labelKey,
                               const QString& suffix, bool wholeNumber, bool optional) {
        return LiquidFieldInfo{
            id,      QString::fromLatin1(elementKey), text(labelKey, lang), suffix, wholeNumber,
            optional};
    };
    // These three symbols are the same in each language, while the units for the dose, "per day"
    // and "day" are looked up through text().
    const QString kg = QStringLiteral("kg");
    const QString mg = QStringLiteral("mg");
    const QString ml = QStringLiteral("mL");
    return {
        field(LiquidField::weight, "pedDoseWeightField", "fields.weight", kg, false, false),
        field(LiquidField::prescribedDose, "pedDosePrescribedDoseField", "fields.prescribedDose",
              text(prescribedDoseUnitKey(basis), lang), false, false),
        field(LiquidField::dosesPerDay, "pedDoseDosesPerDayField", "fields.dosesPerDay",
              text("units.perDay", lang), true, false),
        field(LiquidField::concentrationAmount, "pedDoseConcentrationAmountField",
              "fields.concentrationAmount", mg, false, false),
        field(LiquidField::concentrationVolume, "pedDoseConcentrationVolumeField",
              "fields.concentrationVolume", ml, false, false),
        field(LiquidField::maxSingle, "pedDoseMaxSingleField", "fields.maxSingle", mg, false, true),
        field(LiquidField::maxDaily, "pedDoseMaxDailyField", "fields.maxDaily", mg, false, true),
        field(LiquidField::duration, "pedDoseDurationField", "fields.duration",
              text("units.day", lang), false, true),
        field(LiquidField::bottleVolume, "pedDoseBottleVolumeField", "fields.bottleVolume", ml,
              false, true),
    };
}

// The fallback 0 lies below the service's minimum of 1, so a bad text ends in
// dosesPerDayOutOfRange. Validation runs before the service divides by the number of doses.
std::int64_t parseDosesPerDay(const QString& text) {
    return dose_number_text::readWholeFieldNumber(text).value_or(0);
}

PediatricLiquidDoseInput buildInput(PediatricDoseBasis basis, const LiquidFormTexts& texts,
                                    double roundingIncrementMl) {
    using dose_number_text::readFieldNumber;
    using dose_number_text::readOptionalFieldNumber;
    // Values are matched to the members of the input by position, and most are doubles, so a swap
    // would compile unnoticed: 120 mg in 5 mL is 24 mg/mL, but exchanged it would be about 0.04.
    // Not-a-number from an unreadable required text is passed on as it is, because the service's
    // finite-and-positive check rejects it with that field's own code.
    return {basis,
            readFieldNumber(texts.weight),
            readFieldNumber(texts.prescribedDose),
            parseDosesPerDay(texts.dosesPerDay),
            readFieldNumber(texts.concentrationAmount),
            readFieldNumber(texts.concentrationVolume),
            readOptionalFieldNumber(texts.maxSingle),
            readOptionalFieldNumber(texts.maxDaily),
            readOptionalFieldNumber(texts.duration),
            readOptionalFieldNumber(texts.bottleVolume),
            roundingIncrementMl};
}

// The form calculates with this rounded text, not with the full weight: 12.344 kg is written as
// 12.34, which at 10 mg/kg gives 123.4 mg instead of 123.44 mg.
QString handOverWeightText(double weightKg) {
    return formatDoseNumber(weightKg, QStringLiteral("en"), 2);
}

QString errorMessageKey(PediatricLiquidDoseErrorCode code) {
    using Code = PediatricLiquidDoseErrorCode;
    // This starting value keeps the key complete even for a code that matches no case below.
    const char* suffix = "calculation";
    switch (code) {
    case Code::invalidWeightKg:
    // A weight that is no positive number and one outside 0.5 to 100 kg share a message, since the
    // user has to correct the same field.
    case Code::weightKgOutOfRange:
        suffix = "weight";
        break;
    case Code::invalidPrescribedDose:
        suffix = "dose";
        break;
    case Code::dosesPerDayOutOfRange:
        suffix = "dosesPerDay";
        break;
    case Code::invalidConcentrationAmountMg:
    case Code::invalidConcentrationVolumeMl:
        suffix = "concentration";
        break;
    case Code::invalidMaxSingleDoseMg:
    case Code::invalidMaxDailyDoseMg:
        suffix = "maximum";
        break;
    case Code::invalidDurationDays:
        suffix = "duration";
        break;
    case Code::invalidBottleVolumeMl:
        suffix = "bottle";
        break;
    case Code::invalidRoundingIncrementMl:
        suffix = "rounding";
        break;
    case Code::roundingIncrementTooCoarse:
        suffix = "roundingTooCoarse";
        break;
    // Kept apart from the bottle message: here the volume itself is valid, but the duration needed
    // to work out a bottle count is absent.
    case Code::bottleVolumeRequiresDuration:
        suffix = "bottleRequiresDuration";
        break;
    case Code::calculationOutOfRange:
        suffix = "calculation";
        break;
    }
    return QStringLiteral("calcs.ped_dose.liquid.errors.") + QLatin1String(suffix);
}

QString errorMessage(PediatricLiquidDoseErrorCode code, const QString& lang) {
    return i18n::t(errorMessageKey(code), lang);
}

// The input must be the one the result was calculated from. Nothing is recalculated or compared
// here, so a mismatched pair would show a concentration or increment that does not belong to the
// dose.
LiquidResultView resultView(const PediatricLiquidDoseInput& input,
                            const PediatricLiquidDoseResult& result, const QString& lang) {
    LiquidResultView view;
    view.title = text("resultTitle", lang);
    view.caption = text("practicalDose", lang);
    // The headline is the rounded, measurable volume; the exact one appears only among the tiles.
    // Its unit is translated, so the blank is added separately instead of through withUnit.
    view.primaryValue = formatDoseNumber(result.practicalMlPerDose, lang) + QLatin1Char(' ') +
                        text("units.mlPerDose", lang);
    view.primaryMg = withUnit(result.practicalMgPerDose, " mg", lang);

    // The target figures are already cut to the entered maximums, because the service stores them
    // after capping. The daily volume is based on the rounded dose.
    view.metrics = {
        {text("metrics.targetMgDose", lang), withUnit(result.targetMgPerDose, " mg", lang)},
        {text("metrics.exactMlDose", lang), withUnit(result.exactMlPerDose, " mL", lang)},
        {text("metrics.targetMgDay", lang), withUnit(result.targetMgPerDay, " mg", lang)},
        {text("metrics.practicalMlDay", lang), withUnit(result.practicalMlPerDay, " mL", lang)},
    };
    if (result.courseTotalMl) {
        view.metrics.append(
            {text("metrics.courseTotal", lang), withUnit(*result.courseTotalMl, " mL", lang)});
    }
    // This tile never appears without the course total, as validation demands a duration whenever
    // a bottle volume is given.
    if (result.bottleCount) {
        view.metrics.append(
            {text("metrics.bottleCount", lang), number_text::plainInteger(*result.bottleCount)});
    }

    // Amount and volume are shown as entered and only the quotient comes from the result. The
    // bracket opened in the second unit is closed in the third.
    view.concentration = {text("metrics.concentration", lang),
                          withUnit(input.concentrationAmountMg, " mg / ", lang) +
                              withUnit(input.concentrationVolumeMl, " mL (", lang) +
                              withUnit(result.concentrationMgPerMl, " mg/mL)", lang)};
    // For example, 150 mg at 24 mg/mL is 6.25 mL, or 62.5 steps of 0.1 mL. That rounds to 63
    // steps, 6.3 mL, and is shown with a deviation of +0.8%.
    view.rounding = {text("metrics.rounding", lang),
                     withUnit(input.roundingIncrementMl, " mL (", lang) +
                         formatDoseNumber(result.deviationPercent, lang, 1, true) +
                         QStringLiteral("%)")};

    // Warnings are appended, so the order of the checks below is their order on the card.
    const auto warning = [&](const char* elementKey, const char* textKey, quint32 color) {
        view.warnings.append({QString::fromLatin1(elementKey), text(textKey, lang), color});
    };
    // The case of both caps must be tested first, or the single-cap branch would hide it. Both
    // apply when 900 mg is cut to a single maximum of 500 mg and a daily maximum of 1200 mg over 4
    // doses then allows only 300 mg.
    if (result.singleDoseCapped && result.dailyDoseCapped) {
        warning("pedDoseCapWarning", "warnings.bothCaps", dose_colors::amber);
    } else if (result.singleDoseCapped) {
        warning("pedDoseCapWarning", "warnings.singleCap", dose_colors::amber);
    } else if (result.dailyDoseCapped) {
        warning("pedDoseCapWarning", "warnings.dailyCap", dose_colors::amber);
    }
    // This can appear without a cap warning. With 99 mg, a maximum of 99.5 mg, 10 mg/mL and 0.5 mL
    // steps, 19.8 steps would round to 20, or 100 mg; the maximum allows 19, so the dose becomes
    // 9.5 mL.
    if (result.roundingLimitedByMaximum) {
        warning("pedDoseRoundingMaximumWarning", "warnings.roundingMaximum", dose_colors::amber);
    }
    // The absolute value catches underdosing as well as overdosing. The unrounded percentage is
    // compared, so 5.04 warns although the card shows one decimal.
    if (std::fabs(result.deviationPercent) > kRoundingWarningPercent) {
        warning("pedDoseRoundingWarning", "warnings.rounding", dose_colors::red);
    }
    // One entered maximum is enough to drop this note. The cap flags cannot replace the test,
    // since they are also false when a dose stays below an entered maximum.
    if (!input.maxSingleDoseMg && !input.maxDailyDoseMg) {
        warning("pedDoseMaximumUncheckedWarning", "warnings.maxUnchecked", dose_colors::amber);
    }
    view.closingNote = text("resultSafety", lang);
    return view;
}

} // namespace pediatric_liquid_dose_view
