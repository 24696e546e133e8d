#pragma once

#include "core/models/pediatric_drug_dose_reference.h"
#include "core/services/pediatric_dose_view_common.h"

#include <QList>
#include <QString>

// The pure side of the weight-based reference panel: its drug choices, its error messages and
// every text of its result card.
namespace pediatric_reference_view {

// The six drugs in table order, labelled "calcs.ped_dose.referenceDose.drugs.<name>".
QList<DoseChoice<PediatricReferenceDrug>> drugChoices(const QString& lang);
// The element key of the drug selection showing `drug`: "pedReferenceDrugField_<name>".
QString drugFieldKey(PediatricReferenceDrug drug);

QString drugLabel(PediatricReferenceDrug drug, const QString& lang);
QString routeLabel(PediatricReferenceRoute route, const QString& lang);
// "dose" or "day" in `lang`.
QString basisUnit(PediatricReferenceDoseBasis basis, const QString& lang);

// A number of the panel: two decimals, trailing zeros and point removed, decimal comma but in
// English.
QString formatNumber(double value, const QString& lang);
// "a–b" (an en dash, no blanks), or a alone when the ends differ by less than 1e-12.
QString range(double low, double high, const QString& lang);

// The weight field's text as a number; unreadable text is not-a-number.
double parseWeight(const QString& text);

// "calcs.ped_dose.referenceDose.errors.<weight|calculation>" of a code, and its text.
QString errorMessageKey(PediatricDrugDoseReferenceErrorCode code);
QString errorMessage(PediatricDrugDoseReferenceErrorCode code, const QString& lang);

struct ReferenceResultView {
    QString drugLabel;
    QString routeLabel;
    quint32 routeColor = 0; // green for oral, amber otherwise
    QString caption;        // "Weight-based reference"
    QString primaryValue;   // "200–300 mg/dose"
    QString mgPerKgRange;   // "10–15 mg/kg/dose"
    QList<DoseNote> warnings;
    // Only oral rows hand the weight over to the liquid form (never the mg range).
    bool offersLiquidHandOver = false;
    QString handOverLabel; // empty without the hand-over
    double handOverWeightKg = 0;

    bool operator==(const ReferenceResultView&) const = default;
};

ReferenceResultView resultView(const PediatricDrugDoseReferenceResult& result, const QString& lang);

} // namespace pediatric_reference_view
