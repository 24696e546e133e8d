/*
 * Turns the choices and typed texts of the emergency regimen panel into a service input, and the
 * service's result or error code back into display text. A selection narrows from indication to
 * drug to route, with the service supplying the options, and the row it names decides in
 * buildInput whether the label concentration is read. The caller runs the calculation between
 * buildInput and resultView; resultView then formats the numbers and picks labels, notes and
 * colours from the row inside the result. No state is kept here: selection, form texts and
 * language are passed in on each call.
 */
#include "core/services/pediatric_emergency_view.h"

#include "core/data/l10n/i18n.h"
#include "core/data/pediatric_emergency_regimens.h"
#include "core/text/dose_number_text.h"
#include "core/text/text_rules.h"

namespace pediatric_emergency_view {

namespace {

using pediatric_dosing::name;

// Every key built through here sits under one prefix, so callers pass only the rest, such as
// "units.puff".
QString text(const QString& subKey, const QString& lang) {
    return i18n::t(QStringLiteral("calcs.ped_dose.emergency.") + subKey, lang);
}

// Joins the group and the enum value's name with a dot, so "routes" gives "routes.<name>". The
// name overload is picked by E, so each enum used here needs one, and renaming a value's text also
// changes the translation key looked up.
template <typename E> QString textOf(const char* group, E value, const QString& lang) {
    return text(QLatin1String(group) + QLatin1Char('.') + name(value), lang);
}

// The unit is the same text in every language. Anything but microgram prints as mg, so a further
// unit needs its own branch here.
QString unitText(PediatricEmergencyDoseUnit unit) {
    return unit == PediatricEmergencyDoseUnit::microgram ? QStringLiteral("mcg")
                                                         : QStringLiteral("mg");
}

constexpr int kMonthsPerYear = 12;

bool isOral(const PediatricEmergencyRegimen& regimen) {
    return regimen.route == PediatricEmergencyRoute::oral;
}

} // namespace

Selection selectIndication(const PediatricEmergencyRegimenService& service,
                           PediatricEmergencyIndication indication) {
    // constFirst needs a non-empty list, so each indication offered must have at least one row in
    // the table. The route is looked up for this drug and indication together, which keeps the
    // three values on an existing row.
    const PediatricEmergencyDrug drug = service.drugsFor(indication).constFirst();
    return {indication, drug, service.routesFor(drug, indication).constFirst()};
}

Selection selectDrug(const PediatricEmergencyRegimenService& service, const Selection& current,
                     PediatricEmergencyDrug drug) {
    // The old route is dropped because the new drug may not have it. The drug must be one that
    // drugsFor gives for the current indication; otherwise the route list is empty and constFirst
    // has nothing to return.
    return {current.indication, drug, service.routesFor(drug, current.indication).constFirst()};
}

// Makes no check, since it has no service to ask: the route must come from routesFor for the
// current drug and indication. A wrong one shows up only later, as the std::logic_error of
// regimenForSelection.
Selection selectRoute(const Selection& current, PediatricEmergencyRoute route) {
    return {current.indication, current.drug, route};
}

const PediatricEmergencyRegimen& currentRegimen(const PediatricEmergencyRegimenService& service,
                                                const Selection& selection) {
    return service.regimenForSelection(selection.drug, selection.indication, selection.route);
}

QList<DoseChoice<PediatricEmergencyIndication>> indicationChoices(const QString& lang) {
    QList<DoseChoice<PediatricEmergencyIndication>> choices;
    for (PediatricEmergencyIndication indication : pediatric_dosing::allIndications()) {
        choices.append({indication, indicationLabel(indication, lang)});
    }
    return choices;
}

QList<DoseChoice<PediatricEmergencyDrug>>
drugChoices(const PediatricEmergencyRegimenService& service,
            PediatricEmergencyIndication indication, const QString& lang) {
    QList<DoseChoice<PediatricEmergencyDrug>> choices;
    for (PediatricEmergencyDrug drug : service.drugsFor(indication)) {
        choices.append({drug, drugLabel(drug, lang)});
    }
    return choices;
}

QList<DoseChoice<PediatricEmergencyRoute>>
routeChoices(const PediatricEmergencyRegimenService& service, PediatricEmergencyDrug drug,
             PediatricEmergencyIndication indication, const QString& lang) {
    QList<DoseChoice<PediatricEmergencyRoute>> choices;
    for (PediatricEmergencyRoute route : service.routesFor(drug, indication)) {
        choices.append({route, routeLabel(route, lang)});
    }
    return choices;
}

QString indicationFieldKey(PediatricEmergencyIndication indication) {
    return QStringLiteral("pedEmergencyIndicationField_") + name(indication);
}

QString drugFieldKey(PediatricEmergencyDrug drug) {
    return QStringLiteral("pedEmergencyDrugField_") + name(drug);
}

QString routeFieldKey(PediatricEmergencyRoute route) {
    return QStringLiteral("pedEmergencyRouteField_") + name(route);
}

QString indicationLabel(PediatricEmergencyIndication indication, const QString& lang) {
    return textOf("indications", indication, lang);
}

QString drugLabel(PediatricEmergencyDrug drug, const QString& lang) {
    return textOf("drugs", drug, lang);
}

QString routeLabel(PediatricEmergencyRoute route, const QString& lang) {
    return textOf("routes", route, lang);
}

// The same route test guards the reading of the label fields in buildInput and the concentration
// line in resultView, so the three must change together.
bool showsConcentrationSection(const PediatricEmergencyRegimen& regimen) {
    return isOral(regimen);
}

// Shows the caution already while the user is entering the weight. The same text appears again
// among the result notes, under a different element key.
std::optional<DoseNote> dosingWeightNote(const PediatricEmergencyRegimen& regimen,
                                         const QString& lang) {
    constexpr auto caution = PediatricEmergencyCaution::paracetamolIdealBodyWeight;
    if (!regimen.cautions.contains(caution)) {
        return std::nullopt;
    }
    return DoseNote{QStringLiteral("pedEmergencyDosingWeightWarning"),
                    textOf("cautions", caution, lang), dose_colors::amber};
}

int parseAgeMonths(const QString& yearsText, const QString& monthsText) {
    const bool yearsBlank = text_rules::isBlank(yearsText);
    const bool monthsBlank = text_rules::isBlank(monthsText);
    if (yearsBlank && monthsBlank) {
        return -1;
    }
    // The 0 for a blank field becomes an optional holding zero, not an empty one, so it passes the
    // check below. An empty optional is left to mean unreadable text.
    const std::optional<std::int64_t> years =
        yearsBlank ? 0 : dose_number_text::readWholeFieldNumber(yearsText);
    const std::optional<std::int64_t> months =
        monthsBlank ? 0 : dose_number_text::readWholeFieldNumber(monthsText);
    // The two presence tests must come first, since the later ones dereference the values. Months
    // of 12 or more are refused and not carried over: 1 year and 12 months gives -1, not 24.
    if (!years || !months || *years < 0 || *months < 0 || *months >= kMonthsPerYear) {
        return -1;
    }
    // An age far beyond childhood is out of range whatever its size; keep it inside int.
    constexpr std::int64_t kYearsBeyondRange = 1000;
    // Must run before the multiplication and the narrowing to int. From 1000 years on the result
    // is fixed at 12000 months, far above the service's limit of 215, so the user still gets the
    // out-of-range age error.
    if (*years >= kYearsBeyondRange) {
        return static_cast<int>(kYearsBeyondRange * kMonthsPerYear);
    }
    // For example, 2 years and 5 months give 2 * 12 + 5 = 29. The largest value reaching this line
    // is 999 * 12 + 11 = 11999, which fits an int.
    return static_cast<int>(*years * kMonthsPerYear + *months);
}

PediatricEmergencyRegimenInput buildInput(const PediatricEmergencyRegimen& regimen,
                                          const EmergencyFormTexts& texts) {
    PediatricEmergencyRegimenInput input;
    input.regimenId = regimen.id;
    input.ageMonths = parseAgeMonths(texts.ageYears, texts.ageMonths);
    input.weightKg = dose_number_text::readFieldNumber(texts.weight);
    // For other routes the label values stay absent even if the fields still hold text, because
    // the service answers any label value on a non-oral row with concentrationNotAllowed.
    if (isOral(regimen)) {
        input.concentrationAmountMg =
            dose_number_text::readOptionalFieldNumber(texts.concentrationAmount);
        input.concentrationVolumeMl =
            dose_number_text::readOptionalFieldNumber(texts.concentrationVolume);
    }
    return input;
}

// Expects a count of zero or more. 18 months split into 18 / 12 = 1 and 18 % 12 = 6, giving both
// parts.
QString formatAge(int months, const QString& lang) {
    const int years = months / kMonthsPerYear;
    const int rest = months % kMonthsPerYear;
    const QString yearsUnit = text(QStringLiteral("units.yearsShort"), lang);
    const QString monthsUnit = text(QStringLiteral("units.monthsShort"), lang);
    // Tested before the zero remainder, so that 0 months reads as months and not as "0 yr".
    if (years == 0) {
        return QString::number(rest) + QLatin1Char(' ') + monthsUnit;
    }
    if (rest == 0) {
        return QString::number(years) + QLatin1Char(' ') + yearsUnit;
    }
    return QString::number(years) + QLatin1Char(' ') + yearsUnit + QLatin1Char(' ') +
           QString::number(rest) + QLatin1Char(' ') + monthsUnit;
}

QString eligibleAgeText(const PediatricEmergencyRegimen& regimen, const QString& lang) {
    // The "<" marks the upper age as exclusive: with a maximum of 216 months, printed as 18 years,
    // a child of 215 months is the oldest accepted.
    return formatAge(regimen.minAgeMonths, lang) + QStringLiteral(" - <") +
           formatAge(regimen.maxAgeMonths, lang);
}

// Sets the precision for doses, volumes and 5 mL counts alike; ages and puffs are integers and do
// not pass through here.
QString formatNumber(double value, const QString& lang) {
    return dose_number_text::formatDoseNumber(value, lang, 3);
}

QString primaryDoseText(const PediatricEmergencyRegimenResult& result, const QString& lang) {
    // With puffs the count leads and the dose follows in brackets. The bracket's "mcg" is fixed
    // text and ignores result.unit, so a result with puffs must hold its dose in micrograms.
    if (result.puffs) {
        return QString::number(*result.puffs) + QLatin1Char(' ') +
               text(QStringLiteral("units.puff"), lang) + QStringLiteral(" (") +
               formatNumber(result.dose, lang) + QStringLiteral(" mcg)");
    }
    return formatNumber(result.dose, lang) + QLatin1Char(' ') + unitText(result.unit);
}

QString secondaryDoseText(const PediatricEmergencyRegimenResult& result, const QString& lang) {
    if (!result.secondaryDose) {
        return {};
    }
    QString out =
        formatNumber(*result.secondaryDose, lang) + QLatin1Char(' ') + unitText(result.unit);
    // The 5 mL count sits inside the volume's brackets, so it is shown only when there is also a
    // volume. Without a volume the text ends after the unit.
    if (result.secondaryVolumeMl) {
        out += QStringLiteral(" (") + formatNumber(*result.secondaryVolumeMl, lang) +
               QStringLiteral(" mL");
        if (result.secondaryFiveMlEquivalent) {
            out += QStringLiteral("; ") + formatNumber(*result.secondaryFiveMlEquivalent, lang) +
                   QStringLiteral(" x 5 mL");
        }
        out += QLatin1Char(')');
    }
    return out;
}

QString errorMessageKey(PediatricEmergencyRegimenErrorCode code) {
    using Code = PediatricEmergencyRegimenErrorCode;
    // Starting value for a code outside the enum. The switch has no default branch, so compilers
    // that check enum switches can point out a newly added code.
    const char* suffix = "calculation";
    switch (code) {
    case Code::ageOutOfRange:
        suffix = "age";
        break;
    case Code::ageNotEligible:
        suffix = "ageEligible";
        break;
    // Both weight codes share one message, so the user is not told whether the weight was
    // unreadable or outside the limits. A weight below the row's own minimum has a separate text.
    case Code::invalidWeightKg:
    case Code::weightKgOutOfRange:
        suffix = "weight";
        break;
    case Code::weightNotEligible:
        suffix = "weightEligible";
        break;
    case Code::concentrationRequired:
        suffix = "concentrationRequired";
        break;
    case Code::invalidConcentration:
        suffix = "concentration";
        break;
    case Code::concentrationNotAllowed:
        suffix = "concentrationNotAllowed";
        break;
    case Code::oralVolumeOutOfRange:
        suffix = "oralVolumeOutOfRange";
        break;
    case Code::calculationOutOfRange:
        suffix = "calculation";
        break;
    }
    return QStringLiteral("calcs.ped_dose.emergency.errors.") + QLatin1String(suffix);
}

QString errorMessage(PediatricEmergencyRegimenErrorCode code, const QString& lang) {
    return i18n::t(errorMessageKey(code), lang);
}

// The row comes from the result, not from the current selection, so the card stays consistent if
// the selection has moved on. The texts must be the ones the result was calculated from, since the
// concentration line is taken from them.
EmergencyResultView resultView(const PediatricEmergencyRegimenResult& result,
                               const EmergencyFormTexts& texts, const QString& lang) {
    const PediatricEmergencyRegimen& regimen = result.regimen;
    EmergencyResultView view;
    view.drugLabel = drugLabel(regimen.drug, lang);
    view.indicationLabel = indicationLabel(regimen.indication, lang);
    view.routeLabel = routeLabel(regimen.route, lang);
    view.routePillColor = regimen.highAlert ? dose_colors::red : dose_colors::orange;
    view.primaryKindLabel = textOf("doseKinds", result.primaryDoseKind, lang);
    view.primaryDose = primaryDoseText(result, lang);
    if (result.primaryVolumeMl) {
        view.primaryVolume = formatNumber(*result.primaryVolumeMl, lang) + QStringLiteral(" mL");
    }
    // Needs both the amount and its kind, because the kind supplies the label in front; with
    // either absent the line is left out.
    if (result.secondaryDose && result.secondaryDoseKind) {
        view.secondaryLine = textOf("doseKinds", *result.secondaryDoseKind, lang) +
                             QStringLiteral(": ") + secondaryDoseText(result, lang);
    }

    if (result.primaryFiveMlEquivalent) {
        view.metrics.append(
            {text(QStringLiteral("metrics.fiveMlSpoon"), lang),
             formatNumber(*result.primaryFiveMlEquivalent, lang) + QStringLiteral(" x 5 mL")});
    }
    if (result.maximumDailyDose) {
        view.metrics.append({text(QStringLiteral("metrics.maximumDaily"), lang),
                             formatNumber(*result.maximumDailyDose, lang) + QLatin1Char(' ') +
                                 unitText(result.unit)});
    }
    // Added without a condition, so the metrics list is never empty and eligible age always comes
    // last.
    view.metrics.append(
        {text(QStringLiteral("metrics.eligibleAge"), lang), eligibleAgeText(regimen, lang)});

    view.details = {
        {text(QStringLiteral("metrics.schedule"), lang),
         textOf("schedules", regimen.schedule, lang)},
        {text(QStringLiteral("metrics.formula"), lang), textOf("formulas", regimen.formula, lang)},
    };
    // The result does not carry the label values, so they are taken from the form and are not
    // reformatted: a typed "2,50" stays "2,50".
    if (isOral(regimen)) {
        view.details.append(
            {text(QStringLiteral("metrics.concentration"), lang),
             text_rules::trimBlank(texts.concentrationAmount) + QStringLiteral(" mg / ") +
                 text_rules::trimBlank(texts.concentrationVolume) + QStringLiteral(" mL")});
    }

    // Appends straight to view.notes, so the order of the calls below is the order on the card.
    // The strings are taken by value and moved in.
    const auto note = [&view](QString elementKey, QString noteText, quint32 color) {
        view.notes.append({std::move(elementKey), std::move(noteText), color});
    };
    if (result.capped) {
        note(QStringLiteral("pedEmergencyMaximumWarning"),
             text(QStringLiteral("warnings.maximum"), lang), dose_colors::amber);
    }
    if (result.raisedToMinimum) {
        note(QStringLiteral("pedEmergencyMinimumWarning"),
             text(QStringLiteral("warnings.minimum"), lang), dose_colors::amber);
    }
    if (isOral(regimen)) {
        note(QStringLiteral("pedEmergencyOralMeasureWarning"),
             text(QStringLiteral("warnings.oralMeasure"), lang), dose_colors::blue);
    }
    if (regimen.route == PediatricEmergencyRoute::inhaled) {
        note(QStringLiteral("pedEmergencyInhalerStrengthWarning"),
             text(QStringLiteral("warnings.inhalerStrength"), lang), dose_colors::amber);
    }
    // Each preparation gets its own element key from its name, unlike the fixed keys of the
    // warnings around it.
    if (regimen.preparation) {
        note(QStringLiteral("pedEmergencyPreparation_") + name(*regimen.preparation),
             textOf("preparations", *regimen.preparation, lang), dose_colors::red);
    }
    if (regimen.highAlert) {
        note(QStringLiteral("pedEmergencyHighAlertWarning"),
             text(QStringLiteral("warnings.highAlert"), lang), dose_colors::red);
    }
    for (PediatricEmergencyCaution caution : regimen.cautions) {
        note(QStringLiteral("pedEmergencyCaution_") + name(caution),
             textOf("cautions", caution, lang), dose_colors::amber);
    }
    // The one note without a condition: every result card ends its notes with it.
    note(QStringLiteral("pedEmergencyClinicalWarning"),
         text(QStringLiteral("warnings.clinical"), lang), dose_colors::amber);

    view.sourcesTitle = text(QStringLiteral("sourcesTitle"), lang);
    for (PediatricEmergencySource source : regimen.sources) {
        // The source table supplies label and address as they stand; lang plays no part in them,
        // only in the title above.
        const PediatricEmergencyEvidenceSource& entry = pediatricEmergencyEvidenceSource(source);
        view.sources.append(
            {QStringLiteral("pedEmergencySource_") + name(source), entry.label, entry.url});
    }
    return view;
}

} // namespace pediatric_emergency_view
