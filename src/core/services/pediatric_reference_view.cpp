/*
 * Builds the texts of the reference panel from the rows of the reference service and from a
 * finished calculation, without any dose arithmetic of its own. Enumerator names tie the parts
 * together, as they form the tails of both element keys and translation keys. resultView reads the
 * row carried inside the result: its basis sets the units and the first warning, and its route
 * sets the colour, the parenteral warning and whether the weight can be handed to the liquid form.
 */
#include "core/services/pediatric_reference_view.h"

#include "core/data/l10n/i18n.h"
#include "core/services/pediatric_drug_dose_reference_service.h"
#include "core/text/dose_number_text.h"

#include <cmath>

namespace pediatric_reference_view {

namespace {

// The prefix belongs to this panel, so a tail such as "units.day" leads to a different entry than
// the same tail in the liquid form.
QString text(const QString& subKey, const QString& lang) {
    return i18n::t(QStringLiteral("calcs.ped_dose.referenceDose.") + subKey, lang);
}

// Absorbs floating-point noise: 0.1 + 0.2 and 0.3 differ by about 5.6e-17 and count as one value.
constexpr double kEqualEndsTolerance = 1e-12;

} // namespace

QList<DoseChoice<PediatricReferenceDrug>> drugChoices(const QString& lang) {
    QList<DoseChoice<PediatricReferenceDrug>> choices;
    // The choices follow the service's table, so a new row appears here by itself but needs a
    // translation under its name.
    for (const PediatricDrugDoseReference& row : PediatricDrugDoseReferenceService::references()) {
        choices.append({row.drug, drugLabel(row.drug, lang)});
    }
    return choices;
}

QString drugFieldKey(PediatricReferenceDrug drug) {
    return QStringLiteral("pedReferenceDrugField_") + pediatric_dosing::name(drug);
}

QString drugLabel(PediatricReferenceDrug drug, const QString& lang) {
    return text(QStringLiteral("drugs.") + pediatric_dosing::name(drug), lang);
}

QString routeLabel(PediatricReferenceRoute route, const QString& lang) {
    return text(QStringLiteral("routes.") + pediatric_dosing::name(route), lang);
}

// Every basis other than perDose is labelled as per day, so a third basis would need its own
// branch.
QString basisUnit(PediatricReferenceDoseBasis basis, const QString& lang) {
    return text(basis == PediatricReferenceDoseBasis::perDose ? QStringLiteral("units.dose")
                                                              : QStringLiteral("units.day"),
                lang);
}

// Sets the precision for the whole panel, so the ranges and the maximum quoted in a warning are
// rounded alike.
QString formatNumber(double value, const QString& lang) {
    return dose_number_text::formatDoseNumber(value, lang, 2);
}

// The ends are printed in the order given and are not swapped, so the caller must pass the lower
// one first.
QString range(double low, double high, const QString& lang) {
    if (std::fabs(high - low) < kEqualEndsTolerance) {
        return formatNumber(low, lang);
    }
    return formatNumber(low, lang) + QStringLiteral("\u2013") + formatNumber(high, lang);
}

double parseWeight(const QString& text) {
    return dose_number_text::readFieldNumber(text);
}

// Any code other than calculationOutOfRange is reported as a weight problem; a new code gets that
// text too unless it is added here.
QString errorMessageKey(PediatricDrugDoseReferenceErrorCode code) {
    return code == PediatricDrugDoseReferenceErrorCode::calculationOutOfRange
               ? QStringLiteral("calcs.ped_dose.referenceDose.errors.calculation")
               : QStringLiteral("calcs.ped_dose.referenceDose.errors.weight");
}

QString errorMessage(PediatricDrugDoseReferenceErrorCode code, const QString& lang) {
    return i18n::t(errorMessageKey(code), lang);
}

ReferenceResultView resultView(const PediatricDrugDoseReferenceResult& result,
                               const QString& lang) {
    const PediatricDrugDoseReference& row = result.reference;
    // This one flag decides the route colour, the parenteral warning and the hand-over, so any
    // route that is not oral is treated alike.
    const bool oral = row.route == PediatricReferenceRoute::oral;
    const QString unit = basisUnit(row.basis, lang);

    ReferenceResultView view;
    view.drugLabel = drugLabel(row.drug, lang);
    view.routeLabel = routeLabel(row.route, lang);
    view.routeColor = oral ? dose_colors::green : dose_colors::amber;
    view.caption = text(QStringLiteral("referenceRange"), lang);
    // Both ranges take their unit from the row's basis, so the mg and mg/kg figures always refer
    // to the same period.
    view.primaryValue = range(result.lowMg, result.highMg, lang) + QStringLiteral(" mg/") + unit;
    view.mgPerKgRange =
        range(row.minMgPerKg, row.maxMgPerKg, lang) + QStringLiteral(" mg/kg/") + unit;

    const bool perDose = row.basis == PediatricReferenceDoseBasis::perDose;
    // Added for every result and placed first, because the same figure means a different amount
    // per dose than per day.
    view.warnings.append(
        {QStringLiteral("pedReferenceBasisWarning"),
         text(perDose ? QStringLiteral("warnings.perDose") : QStringLiteral("warnings.perDay"),
              lang),
         dose_colors::blue});
    // The placeholders are filled in after translation, so each language can place them freely.
    // They must be spelled exactly {max} and {unit} there, as replace leaves a text without them
    // unchanged.
    if (result.cappedByMaximum) {
        QString maximum = text(QStringLiteral("warnings.maximum"), lang);
        maximum.replace(QStringLiteral("{max}"), formatNumber(row.maxMg, lang));
        maximum.replace(QStringLiteral("{unit}"), unit);
        view.warnings.append(
            {QStringLiteral("pedReferenceMaximumWarning"), maximum, dose_colors::amber});
    }
    if (!oral) {
        view.warnings.append({QStringLiteral("pedReferenceParenteralWarning"),
                              text(QStringLiteral("warnings.parenteral"), lang), dose_colors::red});
    }
    // Added for every result, after the conditional warnings, so the list is never empty and this
    // note closes it.
    view.warnings.append({QStringLiteral("pedReferenceClinicalWarning"),
                          text(QStringLiteral("warnings.clinical"), lang), dose_colors::amber});

    // For other routes the label stays empty and the weight keeps its default of 0, so readers
    // must check this flag before using either. The weight is passed on unrounded.
    view.offersLiquidHandOver = oral;
    if (oral) {
        view.handOverLabel = text(QStringLiteral("openLiquid"), lang);
        view.handOverWeightKg = result.weightKg;
    }
    return view;
}

} // namespace pediatric_reference_view
