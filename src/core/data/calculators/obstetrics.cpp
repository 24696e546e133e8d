// Obstetric calculators: edd, apgar, bishop; then the registry entry of the pediatric dosing
// tool, which the display order places after them.
//
// Every result text is looked up under calcs.<id>.results.<key>; field and option labels come
// from the translation tables as well.

#include "core/data/calculators/calculator_lists.h"
#include "core/data/l10n/i18n.h"
#include "core/models/calc_values.h"
#include "core/text/date_text.h"
#include "core/text/number_text.h"
#include "core/text/text_rules.h"

#include <QDate>

#include <utility>

namespace {

using calc_values::hasValue;
using calc_values::n;

// The result text calcs.<id>.results.<key> in the language of the context.
QString text(const char* id, const char* key, const ComputeContext& c) {
    // Both placeholders are filled in one arg call, so text("edd", "w", c) asks for
    // calcs.edd.results.w. The id passed here has to match the calculator's own id, or the lookup
    // goes to another table.
    return i18n::t(QStringLiteral("calcs.%1.results.%2").arg(QLatin1String(id), QLatin1String(key)),
                   c.lang);
}

// The options double as score points: componentSum adds the picked number itself, so choosing 2
// contributes 2.
CalculatorField select(const char* key, QList<CalcValue> options) {
    return CalculatorField::selectInput(QString::fromLatin1(key), std::move(options));
}

// Fixes the category, colour and combinable flag for edd, apgar and bishop. pedDose builds its
// entry directly because it needs other values for all three.
CalculatorPtr obstetric(const char* id, const char* icon, QList<CalculatorField> fields,
                        ComputeFunction compute, QStringList keywords) {
    return makeCalculator({
        .id = QString::fromLatin1(id),
        .category = QStringLiteral("obstetrics"),
        .icon = QString::fromLatin1(icon),
        .iconColor = 0xFFD53F8C,
        .combinable = true,
        .fields = std::move(fields),
        .compute = std::move(compute),
        .keywords = std::move(keywords),
    });
}

// ---- edd ------------------------------------------------------------------------------------

// A full-term pregnancy counted from the first day of the last menstrual period.
constexpr int kTermDays = 280;
// The latest ultrasound due date the form offers: a little beyond a full term ahead of today.
constexpr int kUltrasoundDueDateDaysAhead = 300;

// A date input as yyyy-MM-dd; an invalid date for an absent, blank or unreadable value.
QDate dateInput(const CalcValues& values, const char* key) {
    // Trimming comes before the empty check, so a field holding only blanks takes the same path as
    // an absent one.
    const QString entered =
        text_rules::trimBlank(values.value(QString::fromLatin1(key)).textForm());
    if (entered.isEmpty()) {
        return {};
    }
    // An impossible day such as 30 February also comes back invalid, so callers need a single
    // isValid() test for both missing and malformed input.
    return QDate::fromString(entered, Qt::ISODate);
}

// Serves two routes: it is registered beside computeEdd in edd(), and computeEdd returns it when
// neither date is usable.
CalculatorResult eddIncomplete(const CalcValues&, const ComputeContext& c) {
    return {calc_result::missingValue, QString(), text("edd", "enter_date", c), SevClass::info,
            QString()};
}

// Whole weeks and remaining days, with weeks * 7 + days == elapsed and days in 0..6.
std::pair<qint64, qint64> weeksAndDays(qint64 elapsed) {
    // Integer division in C++ truncates toward zero, so a negative count first gives a remainder
    // in -6..0 and needs the step below.
    qint64 weeks = elapsed / 7;
    qint64 days = elapsed % 7;
    // A negative count arises when the reference date lies after today. An ultrasound due date 300
    // days ahead puts the reference 20 days ahead: -20 gives -2 weeks and -6 days, corrected to -3
    // weeks and 1 day, and -3 * 7 + 1 is -20 again.
    if (days < 0) {
        days += 7;
        weeks -= 1;
    }
    return {weeks, days};
}

CalculatorResult computeEdd(const CalcValues& values, const ComputeContext& c) {
    const QDate lmp = dateInput(values, "lmp");
    const QDate ultrasound = dateInput(values, "usg_edd");
    // One valid date is enough. An unreadable ultrasound date therefore falls back to the
    // menstrual date instead of stopping the calculation.
    if (!lmp.isValid() && !ultrasound.isValid()) {
        return eddIncomplete(values, c);
    }
    // With both dates present the ultrasound one wins. Due date and reference stay 280 days apart
    // on either route: an ultrasound date 210 days ahead puts the reference 70 days back, the same
    // 10 weeks and 0 days as a last period 70 days ago.
    const bool byUltrasound = ultrasound.isValid();
    const QDate dueDate = byUltrasound ? ultrasound : lmp.addDays(kTermDays);
    const QDate reference = byUltrasound ? ultrasound.addDays(-kTermDays) : lmp;

    // Calendar days from the reference date to today, the caller's local date.
    const auto [weeks, days] = weeksAndDays(reference.daysTo(c.today));
    const QString w = number_text::plainInteger(weeks);
    const QString d = number_text::plainInteger(days);

    // The label is the compact form, while the interpretation spells out the same two numbers in
    // words and adds a paragraph saying which date was used.
    const QString label = w + text("edd", "w", c) + QLatin1Char(' ') + d + text("edd", "d", c);
    const QString interpretation =
        text("edd", "gest_age", c) + QLatin1Char(' ') + w + QLatin1Char(' ') +
        text("edd", "weeks", c) + QLatin1Char(' ') + d + QLatin1Char(' ') + text("edd", "days", c) +
        QStringLiteral("\n\n") + text("edd", byUltrasound ? "usg_priority" : "lmp_only", c);
    return {date_text::shortDate(dueDate, c.lang), QString(), label, SevClass::info,
            interpretation};
}

CalculatorPtr edd() {
    return obstetric(
        "edd", "calendar_today_outlined",
        {CalculatorField::dateInput(QStringLiteral("lmp")),
         CalculatorField::dateInput(QStringLiteral("usg_edd"), kUltrasoundDueDateDaysAhead)},
        {computeEdd, eddIncomplete},
        {"tahmini doğum tarihi", "hamilelik", "gebelik", "due date", "Naegele",
         "doğum tarihi hesaplama", "Entbindungstermin"});
}

// ---- apgar and bishop -----------------------------------------------------------------------

// The sum of the five component scores; none while a component is not yet recorded.
std::optional<std::int64_t> componentSum(const CalcValues& values, const QStringList& keys) {
    double sum = 0;
    for (const QString& key : keys) {
        // Presence is tested before the number is read because 0 is a valid component score and
        // must not be confused with an unanswered one.
        if (!hasValue(values, key)) {
            return std::nullopt;
        }
        sum += n(values, key);
    }
    // The options on both forms are whole numbers, so truncating the double sum drops nothing
    // there.
    return number_text::truncateToInteger(calc_result::finite(sum));
}

// These names must equal the field keys in apgar(). A key without a field would never have a
// value, and the score would stay incomplete.
const QStringList kApgarKeys = {"appearance", "pulse", "grimace", "activity", "respiration"};

CalculatorResult apgarIncomplete(const CalcValues&, const ComputeContext& c) {
    return calc_result::missingInput(text("apgar", "complete", c),
                                     text("apgar", "complete_interp", c));
}

CalculatorResult computeApgar(const CalcValues& values, const ComputeContext& c) {
    const auto score = componentSum(values, kApgarKeys);
    if (!score) {
        return apgarIncomplete(values, c);
    }
    // Five components of 0 to 2 give 0 to 10: 7 and above is reassuring, 4 to 6 is "mod", 0 to 3
    // is severe. The text key and the severity repeat the same limits and have to change together.
    const char* band = *score >= 7 ? "reassuring" : *score < 4 ? "severe" : "mod";
    const SevClass sev = *score >= 7 ? SevClass::low : *score < 4 ? SevClass::high : SevClass::mod;
    // For a whole number, > 6 is the same limit as >= 7 above. The middle and the severe band
    // share the one "interp" text.
    return {number_text::plainInteger(*score) + QStringLiteral("/10"), QString(),
            text("apgar", band, c), sev,
            text("apgar", *score > 6 ? "reassuring_interp" : "interp", c)};
}

CalculatorPtr apgar() {
    return obstetric("apgar", "favorite_border",
                     {select("appearance", {0, 1, 2}), select("pulse", {0, 1, 2}),
                      select("grimace", {0, 1, 2}), select("activity", {0, 1, 2}),
                      select("respiration", {0, 1, 2})},
                     {computeApgar, apgarIncomplete},
                     {"yenidoğan değerlendirme", "bebek", "newborn", "APGAR", "doğum",
                      "yenidoğan skoru", "Neugeborenenbeurteilung", "APGAR-Score"});
}

const QStringList kBishopKeys = {"dilation", "effacement", "station", "consistency", "position"};

CalculatorResult bishopIncomplete(const CalcValues&, const ComputeContext& c) {
    return calc_result::missingInput(text("bishop", "complete", c),
                                     text("bishop", "complete_interp", c));
}

CalculatorResult computeBishop(const CalcValues& values, const ComputeContext& c) {
    const auto score = componentSum(values, kBishopKeys);
    if (!score) {
        return bishopIncomplete(values, c);
    }
    // Starts from the middle band, which is left standing for 6 and 7. The two branches replace
    // text key, note key and severity together, so the three cannot drift apart.
    const char* band = "mod";
    const char* note = "mod_interp";
    SevClass sev = SevClass::mod;
    if (*score >= 8) {
        band = "favorable";
        note = "favorable_interp";
        sev = SevClass::low;
    } else if (*score < 6) {
        band = "unfavorable";
        note = "interp";
        sev = SevClass::high;
    }
    return {number_text::plainInteger(*score), text("bishop", "points", c), text("bishop", band, c),
            sev, text("bishop", note, c)};
}

CalculatorPtr bishop() {
    // Three components reach 3 and two reach 2, so the highest total is 13. The keys must match
    // kBishopKeys.
    return obstetric("bishop", "access_time_outlined",
                     {select("dilation", {0, 1, 2, 3}), select("effacement", {0, 1, 2, 3}),
                      select("station", {0, 1, 2, 3}), select("consistency", {0, 1, 2}),
                      select("position", {0, 1, 2})},
                     {computeBishop, bishopIncomplete},
                     {"servikal olgunluk", "doğum indüksiyonu", "cervical", "induction", "doğum",
                      "servikal puan", "Zervixreife", "Geburtsvorbereitung"});
}

// ---- ped_dose -------------------------------------------------------------------------------

// No inputs and never computed on screen: its calculator path opens the pediatric dosing screen.
CalculatorPtr pedDose() {
    return makeCalculator({
        .id = QStringLiteral("ped_dose"),
        .category = QStringLiteral("pharmacology"),
        .icon = QStringLiteral("medication_liquid_outlined"),
        .iconColor = 0xFF319795,
        .combinable = false,
        .fields = {},
        .compute = {},
        .keywords = {"çocuk ilaç dozu", "pediatrik doz", "şurup doz hesabı", "süspansiyon",
                     "mg 5 ml", "pediatric dosing", "oral liquid dose", "syrup dose", "pediatri",
                     "çocuk doz", "pediatrik acil doz", "anafilaksi dozu", "PALS ilaç dozu",
                     "pediatric emergency dose", "PALS medication dose", "Kinderdosierung",
                     "pediatrische Dosis", "pädiatrische Notfalldosis"},
    });
}

} // namespace

const CalculatorList& obstetricsCalculators() {
    // Built once, on the first call, and shared by reference afterwards. The order in the braces
    // is the order of the list.
    static const CalculatorList list = {edd(), apgar(), bishop(), pedDose()};
    return list;
}
