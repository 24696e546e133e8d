/*
 * Checks the due date calculator and the Apgar and Bishop scores, along with the completeness of
 * the texts for these and two further calculators. Due date cases go through runOn(), which passes
 * in a fixed current day, because the gestational age depends on it; the two scores need no date
 * and use the shared run() helper. For the scores, fiveOf() pairs a key list with five points, and
 * both calculators have to refuse a total while any component is unusable. Notes are often
 * compared with the text table itself, so rewording a text there does not break those checks.
 */
#include "calc_test_support.h"

#include "core/data/l10n/calc_table_check.h"
#include "core/data/l10n/i18n.h"

#include <gtest/gtest.h>

namespace core_calc_calc_obstetrics_test {

using calc_test::str;

namespace {

// Computes with the given day in place of the system clock, so the expected ages stay true
// whenever the test runs. An unknown id is recorded as a failure and yields a default result,
// which lets the calling test carry on instead of dereferencing null.
CalculatorResult runOn(const char* id, const CalcValues& values, QDate today,
                       const char* lang = "en") {
    const CalculatorPtr calculator =
        all_calculators::findDefinedCalculatorById(QString::fromLatin1(id));
    if (!calculator) {
        ADD_FAILURE() << "no calculator " << id;
        return {};
    }
    return calculator->compute(values, ComputeContext{QString::fromLatin1(lang), today});
}

// Returns null for an unknown calculator or key without recording a failure, so the caller has to
// check it. The pointer refers to an entry in the calculator's own field list and must not outlive
// that calculator.
const CalculatorField* fieldOf(const char* id, const char* key) {
    const CalculatorPtr calculator =
        all_calculators::findDefinedCalculatorById(QString::fromLatin1(id));
    if (!calculator) {
        return nullptr;
    }
    for (const CalculatorField& field : calculator->fields) {
        if (field.key == QLatin1String(key)) {
            return &field;
        }
    }
    return nullptr;
}

} // namespace

TEST(CalcObstetrics, DueDateByNaegeleUnderAFixedClock) {
    struct Row {
        const char* note;
        CalcValues values;
        QDate today;
        const char* value;
        const char* label;
        const char* noteKey;
    };
    // Without an ultrasound date the due date is the LMP plus 280 days, and the age is the number
    // of days since the LMP: 1 January to 7 March 2023 is 65 days, or 9w 2d, and 66 days in the
    // leap year 2024. With an ultrasound date the age is 280 minus the days still to go: 20
    // October is 227 days after 7 March, which leaves 53 days, or 7w 4d. For 290 days ahead that
    // is -10 days, written as -2 weeks plus 4 days, so the day part stays between 0 and 6.
    const std::vector<Row> rows = {
        // 1 January + 280 days: 8 October, or 7 October when February has 29 days.
        {"LMP 1 Jan 2023",
         {{"lmp", "2023-01-01"}},
         QDate(2023, 3, 7),
         "10/08/2023",
         "9w 2d",
         "lmp_only"},
        {"LMP 1 Jan 2024 (leap year)",
         {{"lmp", "2024-01-01"}},
         QDate(2024, 3, 7),
         "10/07/2024",
         "9w 3d",
         "lmp_only"},
        {"LMP 20 May 2024 across new year",
         {{"lmp", " 2024-05-20 "}},
         QDate(2025, 1, 6),
         "02/24/2025",
         "33w 0d",
         "lmp_only"},
        {"LMP today",
         {{"lmp", "2024-03-07"}},
         QDate(2024, 3, 7),
         "12/12/2024",
         "0w 0d",
         "lmp_only"},
        // The ultrasound date wins over the LMP; the age is counted back from it.
        {"ultrasound over LMP",
         {{"lmp", "2024-01-01"}, {"usg_edd", "2024-10-20"}},
         QDate(2024, 3, 7),
         "10/20/2024",
         "7w 4d",
         "usg_priority"},
        {"ultrasound with unreadable LMP",
         {{"lmp", "not a date"}, {"usg_edd", "2024-10-07"}},
         QDate(2024, 3, 7),
         "10/07/2024",
         "9w 3d",
         "usg_priority"},
        // A due date more than 280 days ahead: weeks and days still add up to the elapsed days.
        {"ultrasound 290 days ahead",
         {{"usg_edd", "2024-12-22"}},
         QDate(2024, 3, 7),
         "12/22/2024",
         "-2w 4d",
         "usg_priority"},
    };
    for (const Row& row : rows) {
        const CalculatorResult r = runOn("edd", row.values, row.today);
        EXPECT_EQ(str(r.value), row.value) << row.note;
        EXPECT_EQ(str(r.label), row.label) << row.note;
        EXPECT_EQ(str(r.unit), "") << row.note;
        EXPECT_EQ(r.sevClass, SevClass::info) << row.note;
        // Only the end of the note is compared, because the gestational age is written in front of
        // it. The key shows which date was used: lmp_only or usg_priority.
        EXPECT_TRUE(r.interpretation.endsWith(
            i18n::t(QStringLiteral("calcs.edd.results.") + QLatin1String(row.noteKey), "en")))
            << row.note << ": " << str(r.interpretation);
    }
    const CalculatorResult r = runOn("edd", {{"lmp", "2024-01-01"}}, QDate(2024, 3, 7));
    EXPECT_TRUE(r.interpretation.startsWith(QStringLiteral("Gestational age: 9 weeks 3 days\n\n")))
        << str(r.interpretation);
}

// Uses the leap-year case from above, so only the format can differ: German and Turkish put the
// day first with dots, and both shorten weeks and days with their own letters.
TEST(CalcObstetrics, DueDateFormatsByLanguage) {
    const CalcValues lmp = {{"lmp", "2024-01-01"}};
    const QDate today(2024, 3, 7);
    const CalculatorResult de = runOn("edd", lmp, today, "de");
    EXPECT_EQ(str(de.value), "07.10.2024");
    EXPECT_EQ(str(de.label), "9W 3T");
    EXPECT_TRUE(
        de.interpretation.startsWith(QStringLiteral("Schwangerschaftsalter: 9 Wochen 3 Tage")));
    const CalculatorResult tr = runOn("edd", lmp, today, "tr");
    EXPECT_EQ(str(tr.value), "07.10.2024");
    EXPECT_EQ(str(tr.label), "9h 3g");
    EXPECT_TRUE(tr.interpretation.startsWith(QStringLiteral("Gebelik haftası: 9 hafta 3 gün")));
}

TEST(CalcObstetrics, DueDateWithoutAReadableDateAsksForOne) {
    const QDate today(2024, 3, 7);
    // None of these holds a usable date: an empty form, spaces only, a day that does not exist (30
    // February), and a date that is not in year-month-day order next to a cleared ultrasound
    // field.
    for (const CalcValues& values : std::vector<CalcValues>{
             {},
             {{"lmp", "   "}},
             {{"lmp", "2024-02-30"}},
             {{"lmp", "07.03.2024"}, {"usg_edd", CalcValue::none()}},
         }) {
        const CalculatorResult r = runOn("edd", values, today);
        // Compares the complete result, so the empty unit and the empty note are part of the
        // expectation as well.
        EXPECT_EQ(r, (CalculatorResult{"\u2014", "", "Enter a date", SevClass::info, ""}));
    }
}

TEST(CalcObstetrics, UltrasoundDueDatePickerReachesAheadWhileLmpStopsAtToday) {
    const CalculatorField* lmp = fieldOf("edd", "lmp");
    const CalculatorField* usg = fieldOf("edd", "usg_edd");
    // Stops the test here if either lookup returned null, since the next lines read through both
    // pointers.
    ASSERT_TRUE(lmp && usg);
    EXPECT_EQ(lmp->type, FieldType::date);
    EXPECT_EQ(lmp->maxDaysAhead, 0);
    EXPECT_EQ(usg->type, FieldType::date);
    // 300 days leaves room beyond the 280 days of a full term, so a date such as the one 290 days
    // ahead in the due date rows can still be picked.
    EXPECT_EQ(usg->maxDaysAhead, 300);
}

namespace {

// Pairs keys and points by position. points must have at least as many entries as keys, because
// the loop runs over keys and indexes points without a check.
CalcValues fiveOf(const QStringList& keys, const QList<int>& points) {
    CalcValues values;
    for (qsizetype i = 0; i < keys.size(); ++i) {
        values.insert(keys[i], points[i]);
    }
    return values;
}

const QStringList kApgar = {"appearance", "pulse", "grimace", "activity", "respiration"};
const QStringList kBishop = {"dilation", "effacement", "station", "consistency", "position"};

} // namespace

TEST(CalcObstetrics, ApgarBands) {
    struct Row {
        QList<int> points;
        const char* value;
        const char* label;
        SevClass sev;
        const char* noteKey;
    };
    // The limits lie between 7 and 6 and between 4 and 3. A high total is the good end here, so
    // the severity class falls as the points rise. The two lower bands share one note, and only
    // the top band has its own.
    const std::vector<Row> rows = {
        {{2, 2, 2, 2, 2}, "10/10", "Generally Reassuring", SevClass::low, "reassuring_interp"},
        // A pink-bodied newborn with blue hands, pulse 120, grimace, some flexion, good cry.
        {{1, 2, 1, 1, 2}, "7/10", "Generally Reassuring", SevClass::low, "reassuring_interp"},
        {{1, 1, 1, 1, 2}, "6/10", "Moderate Depression", SevClass::mod, "interp"},
        {{0, 1, 1, 1, 1}, "4/10", "Moderate Depression", SevClass::mod, "interp"},
        {{0, 1, 1, 1, 0}, "3/10", "Severe Depression", SevClass::high, "interp"},
        {{0, 0, 0, 0, 0}, "0/10", "Severe Depression", SevClass::high, "interp"},
    };
    for (const Row& row : rows) {
        const CalculatorResult r = calc_test::run("apgar", fiveOf(kApgar, row.points));
        EXPECT_EQ(str(r.value), row.value);
        EXPECT_EQ(str(r.unit), "");
        EXPECT_EQ(str(r.label), row.label) << row.value;
        EXPECT_EQ(r.sevClass, row.sev) << row.value;
        EXPECT_EQ(
            r.interpretation,
            i18n::t(QStringLiteral("calcs.apgar.results.") + QLatin1String(row.noteKey), "en"));
    }
    EXPECT_EQ(str(calc_test::run("apgar", fiveOf(kApgar, {2, 2, 2, 2, 2}), "de").label),
              "Im Allgemeinen beruhigend");
    EXPECT_EQ(str(calc_test::run("apgar", fiveOf(kApgar, {0, 0, 0, 0, 0}), "tr").label),
              "Ağır Depresyon");
}

TEST(CalcObstetrics, BishopBands) {
    struct Row {
        QList<int> points;
        const char* value;
        const char* label;
        SevClass sev;
    };
    // As with Apgar, more points mean a lower severity class. The limits lie between 8 and 7 and
    // between 6 and 5; for example 2 + 2 + 1 + 1 + 1 = 7 is already one band below favorable.
    const std::vector<Row> rows = {
        {{3, 3, 3, 2, 2}, "13", "Favorable Cervix", SevClass::low},
        // 3-4 cm, 60-70 %, station -1, soft, mid: 2 + 2 + 2 + 2 + 1.
        {{2, 2, 2, 1, 1}, "8", "Favorable Cervix", SevClass::low},
        {{2, 2, 1, 1, 1}, "7", "Moderately Favorable", SevClass::mod},
        {{1, 2, 1, 1, 1}, "6", "Moderately Favorable", SevClass::mod},
        {{1, 1, 1, 1, 1}, "5", "Unfavorable", SevClass::high},
        {{0, 0, 0, 0, 0}, "0", "Unfavorable", SevClass::high},
    };
    for (const Row& row : rows) {
        const CalculatorResult r = calc_test::run("bishop", fiveOf(kBishop, row.points));
        EXPECT_EQ(str(r.value), row.value);
        EXPECT_EQ(str(r.unit), "points");
        EXPECT_EQ(str(r.label), row.label) << row.value;
        EXPECT_EQ(r.sevClass, row.sev) << row.value;
    }
    const CalculatorResult de = calc_test::run("bishop", fiveOf(kBishop, {1, 1, 1, 1, 1}), "de");
    EXPECT_EQ(str(de.unit), "Punkte");
    EXPECT_EQ(str(de.label), "Unreif");
    EXPECT_EQ(str(calc_test::run("bishop", fiveOf(kBishop, {1, 1, 1, 1, 1}), "tr").label),
              "Olgunlaşmamış");
}

TEST(CalcObstetrics, ScoresWithABlankComponentAskForIt) {
    for (const auto& [id, keys] :
         std::vector<std::pair<const char*, QStringList>>{{"apgar", kApgar}, {"bishop", kBishop}}) {
        const QString complete = QStringLiteral("calcs.%1.results.complete_interp").arg(id);
        // Begins with one entry, the empty map of an untouched form. The three maps added below
        // each spoil a single component in a different way and at a different position: spaces, a
        // cleared value, and an absent key.
        std::vector<CalcValues> inputs = {{}};
        // The other components are 0 on purpose. If the blank one were counted as 0 too, the total
        // would be 0 and the result would fall into the worst band instead of asking for the
        // input.
        CalcValues blank = fiveOf(keys, {0, 0, 0, 0, 0});
        blank.insert(keys[2], QStringLiteral(" "));
        inputs.push_back(blank);
        CalcValues none = fiveOf(keys, {2, 2, 2, 2, 2});
        none.insert(keys[4], CalcValue::none());
        inputs.push_back(none);
        CalcValues missing = fiveOf(keys, {2, 2, 2, 2, 2});
        missing.remove(keys[0]);
        inputs.push_back(missing);
        for (const CalcValues& values : inputs) {
            EXPECT_EQ(calc_test::run(id, values),
                      (CalculatorResult{"\u2014", "", "Complete Required Inputs", SevClass::mod,
                                        i18n::t(complete, "en")}))
                << id;
        }
        EXPECT_EQ(str(calc_test::run(id, {}, "de").label), "Pflichtangaben ergänzen");
        EXPECT_EQ(str(calc_test::run(id, {}, "tr").label), "Gerekli Verileri Tamamlayın");
    }
}

TEST(CalcObstetrics, TextsAreCompleteInAllLanguages) {
    // Comparing with an empty list makes a failure show the problems that were found. ped_dose and
    // unit_converter have only their texts checked in these tests, not their calculations.
    EXPECT_EQ(calc_table_check::missingOrIncompleteCalculatorTexts(
                  {"edd", "apgar", "bishop", "ped_dose", "unit_converter"}),
              QList<calc_table_check::CalculatorTextProblem>{});
}

} // namespace core_calc_calc_obstetrics_test
