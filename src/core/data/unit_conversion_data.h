#pragma once

#include <QHash>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

// The laboratory unit converter's built-in table: 25 substances in four categories, each with
// two or three units and a conversion from one unit into all the others. Nothing of it comes
// from content or the network.

// One unit of a substance.
struct UnitDef {
    // Short ASCII id, unique within its substance ("mgdl").
    QString id;
    // The text of the unit menu, the substance card and the result tiles ("mg/dL", "μmol/L").
    QString label;
};

// One converted value: the target unit's label and the value, not rounded.
struct ConversionResult {
    QString label;
    double value = 0;
};

using ConversionResults = QList<ConversionResult>;

// One substance. Immutable once built.
struct SubstanceDef {
    // value in the unit `fromUnitId` -> the values in every other unit, in menu order; none
    // when the substance has no unit of that id.
    using ConvertFn =
        std::function<std::optional<ConversionResults>(double value, const QString& fromUnitId)>;

    QString id;
    // "biochem", "lipids", "electrolyte" or "hematology".
    QString category;
    QString nameTr;
    QString nameEn;
    QString nameDe;
    // In menu order.
    QList<UnitDef> units;
    // The unit selected when the substance is chosen (the first one).
    QString defaultUnit;
    ConvertFn convert;

    // The English name for "en", the German one for "de", the Turkish one otherwise.
    const QString& name(const QString& lang) const;

    // The unit labels joined by " · " (the second line of the substance card and picker).
    QString unitLabelsLine() const;

    // The label of the unit with this id, or none.
    std::optional<QString> unitLabel(const QString& unitId) const;

    // A substance whose units differ by constant factors. A factor is the number of default
    // units that make one unit of that kind (the default unit's factor is 1.0); every unit
    // needs one. A value converts as value × from-factor ÷ to-factor, in that order.
    static SubstanceDef linear(QString id, QString category, QString nameTr, QString nameEn,
                               QString nameDe, QList<UnitDef> units, QString defaultUnit,
                               QHash<QString, double> factors);
};

namespace unit_conversion_data {

// The 25 substances in list order. Built at the first call, never changed afterwards.
const QList<SubstanceDef>& allSubstances();

// "all" gives allSubstances() itself; another category id the substances of that category in
// list order (none for an unknown id). Each is a table built once and never changed, like
// allSubstances(): a reference into it stays valid.
const QList<SubstanceDef>& substancesForCategory(const QString& categoryId);

// One chip of the converter's category bar.
struct Category {
    // "all", "biochem", "lipids", "electrolyte", "hematology"; its label is the text of
    // "unitConverter.categories.<id>".
    QString id;
    // Material icon name.
    QString icon;
};

// The five categories in bar order, "all" first.
const QList<Category>& categories();

// The HbA1c master equation between the NGSP/DCCT percentage and IFCC mmol/mol.
double hba1cPercentToMmolPerMol(double percent);
double hba1cMmolPerMolToPercent(double mmolPerMol);

} // namespace unit_conversion_data
