/*
 * Checks how a history entry is stored as JSON and read back, which words and route prefixes stand
 * for the match kinds, and how a time is shown in short form. Reading has three outcomes: an
 * entry, no entry when the query is missing or blank, and an exception when a field has a type or
 * time that is not allowed. The tests feed literal JSON through one small helper and compare
 * written JSON as text through another. They share no state and can run in any order.
 */
#include "core/models/ai_history_entry.h"
#include "core/services/canonical_json.h"
#include "core/services/json_reader.h"
#include "core/text/smart_time.h"

#include <gtest/gtest.h>

#include <limits>

namespace core_ai_history_entry_test {

namespace {

using Json = nlohmann::ordered_json;

Json json(const char* text) {
    return json_reader::parse(QByteArray(text));
}

// Text shows what a comparison of JSON values would hide, such as a confidence written as 1
// instead of 1.0.
QString compact(const Json& value) {
    return QString::fromUtf8(canonical_json::compactJsonEncode(value));
}

} // namespace

TEST(AiHistoryEntry, StoredFormKeepsKeyOrderAndFloatConfidence) {
    AiHistoryEntry entry;
    entry.query = QStringLiteral("göğüs ağrısı");
    // The odd 123 milliseconds would be lost if the time were stored in whole seconds.
    entry.time = QDateTime::fromMSecsSinceEpoch(1700000000123);
    entry.matches = {
        {QStringLiteral("cv_acs"), AiMatchType::flowchart, QStringLiteral("Akut koroner sendrom"),
         QStringLiteral("/flowcharts/cv_acs"), 1.0},
        {QStringLiteral("heart"), AiMatchType::calculator, QStringLiteral("HEART"),
         QStringLiteral("/calc/heart"), 0.25},
        {QStringLiteral("w1"), AiMatchType::wizard, QString(),
         QStringLiteral("/assistants/wizard/w1"), std::numeric_limits<double>::quiet_NaN()},
    };
    // JSON has no NaN, so the third confidence is written as 0.0, and its null title as an empty
    // text. Whole confidences keep their fraction part.
    EXPECT_EQ(
        compact(entry.toJson()),
        QStringLiteral(
            R"({"q":"göğüs ağrısı","t":1700000000123,"m":[)"
            R"({"id":"cv_acs","ty":"flowchart","ti":"Akut koroner sendrom","r":"/flowcharts/cv_acs","c":1.0},)"
            R"({"id":"heart","ty":"calculator","ti":"HEART","r":"/calc/heart","c":0.25},)"
            R"({"id":"w1","ty":"wizard","ti":"","r":"/assistants/wizard/w1","c":0.0}]})"));

    const auto back = AiHistoryEntry::fromJson(entry.toJson());
    ASSERT_TRUE(back);
    EXPECT_EQ(back->query, entry.query);
    EXPECT_EQ(back->time, entry.time);
    // Equality of QDateTime compares the moment only, so the local form needs a check of its own.
    EXPECT_EQ(back->time.timeSpec(), Qt::LocalTime);
    ASSERT_EQ(back->matches.size(), 3);
    EXPECT_EQ(back->matches.at(0), entry.matches.at(0));
    EXPECT_EQ(back->matches.at(1), entry.matches.at(1));
    // This match cannot be compared as a whole: the original confidence is NaN, and it comes back
    // as 0.0.
    EXPECT_EQ(back->matches.at(2).confidence, 0.0);
}

TEST(AiHistoryEntry, ReadingLenientWhereTheFormAllows) {
    struct Row {
        const char* json;
        const char* query; // null: no entry
        qint64 timeMs;
        const char* matches; // "type:id:title:route:confidence" per match, joined by "|"
    };
    // Missing or null t and m read as 0 and no matches, and fractions of a millisecond are cut
    // towards zero, so -1234.9 gives -1234. Without a query the rest is not looked at, which is
    // why a text in t does no harm there. A match of unknown kind is skipped along with its bad
    // confidence, while a bare wizard stays with empty fields. Numbers and booleans in id, ti and
    // r become text. Confidences of 2 and -3.5 stay as stored, unlike those of a routing answer.
    const Row rows[] = {
        {R"({"q":"  Chest pain \n","t":5,"m":[]})", "Chest pain", 5, ""},
        {R"({"q":"x"})", "x", 0, ""},
        {R"({"q":"x","t":null,"m":null})", "x", 0, ""},
        {R"({"q":"x","t":1234.9})", "x", 1234, ""},
        {R"({"q":"x","t":-1234.9})", "x", -1234, ""},
        {R"({"q":"   "})", nullptr, 0, ""},
        {R"({"q":""})", nullptr, 0, ""},
        {R"({"t":5})", nullptr, 0, ""},
        {R"({"q":null,"t":"not checked"})", nullptr, 0, ""},
        {R"({"q":"x","m":[{"ty":"calc","id":"bmi","ti":"BMI","r":"/calc/bmi","c":0.5}]})", "x", 0,
         "calculator:bmi:BMI:/calc/bmi:0.5"},
        {R"({"q":"x","m":[{"ty":"drug","id":"d","c":"bad"},{"ty":"wizard"}]})", "x", 0,
         "wizard::::0"},
        {R"({"q":"x","m":[1,"a",null,[],{"id":"no kind"},{"ty":null}]})", "x", 0, ""},
        {R"({"q":"x","m":[{"ty":"flowchart","id":5,"ti":true,"r":1.5,"c":2}]})", "x", 0,
         "flowchart:5:true:1.5:2"},
        {R"({"q":"x","m":[{"ty":"flowchart","c":-3.5}]})", "x", 0, "flowchart::::-3.5"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.json);
        const auto entry = AiHistoryEntry::fromJson(json(row.json));
        if (row.query == nullptr) {
            EXPECT_FALSE(entry);
            continue;
        }
        ASSERT_TRUE(entry);
        EXPECT_EQ(entry->query, QString::fromUtf8(row.query));
        EXPECT_EQ(entry->time.toMSecsSinceEpoch(), row.timeMs);
        QStringList matches;
        for (const AiRouteMatch& m : entry->matches) {
            // The kind is written back with its own word, so a match stored as "calc" shows up as
            // "calculator".
            matches.append(ai_match_type::wireWord(m.type) + ':' + m.id + ':' + m.title + ':' +
                           m.route + ':' + QString::number(m.confidence));
        }
        EXPECT_EQ(matches.join(QLatin1Char('|')), QString::fromUtf8(row.matches));
    }
}

TEST(AiHistoryEntry, DisallowedTypesAndImpossibleTimesFail) {
    // The time limit is 8640000000000000 ms on either side of 1970, and the fifth row is one past
    // it. 18446744073709551615 is the largest unsigned 64-bit number; forced into a signed one it
    // would become -1 and pass as a valid time, so the range must be checked before converting. A
    // kind of null is skipped, but a number there throws.
    const char* rows[] = {
        R"({"q":5})",
        R"({"q":["x"]})",
        R"({"q":"x","t":"5"})",
        R"({"q":"x","t":true})",
        R"({"q":"x","t":8640000000000001})",
        R"({"q":"x","t":-8.7e15})",
        R"({"q":"x","t":1e300})",
        R"({"q":"x","t":18446744073709551615})",
        R"({"q":"x","m":{}})",
        R"({"q":"x","m":"a"})",
        R"({"q":"x","m":[{"ty":5}]})",
        R"({"q":"x","m":[{"ty":"wizard","c":"0.5"}]})",
        R"({"q":"x","m":[{"ty":"wizard","c":false}]})",
    };
    for (const char* row : rows) {
        EXPECT_THROW(AiHistoryEntry::fromJson(json(row)), AiHistoryFormatException) << row;
    }
    // The edge of the range still reads.
    const auto edge = AiHistoryEntry::fromJson(json(R"({"q":"x","t":-8640000000000000})"));
    ASSERT_TRUE(edge);
    EXPECT_EQ(edge->time.toMSecsSinceEpoch(), -8640000000000000);
}

TEST(AiMatchType, WireWordsAndRoutes) {
    struct Row {
        const char* word;
        std::optional<AiMatchType> type;
    };
    // Two words read as calculator, and case matters, so "Calculator" matches nothing.
    const Row rows[] = {
        {"flowchart", AiMatchType::flowchart},
        {"wizard", AiMatchType::wizard},
        {"calculator", AiMatchType::calculator},
        {"calc", AiMatchType::calculator},
        {"Calculator", std::nullopt},
        {"drug", std::nullopt},
        {"", std::nullopt},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(ai_match_type::fromWireWord(QString::fromLatin1(row.word)), row.type) << row.word;
    }
    // Each prefix ends in a slash, so a route is just prefix plus id, as in "/calc/" and "bmi".
    EXPECT_EQ(ai_match_type::routePrefix(AiMatchType::flowchart), QStringLiteral("/flowcharts/"));
    EXPECT_EQ(ai_match_type::routePrefix(AiMatchType::wizard),
              QStringLiteral("/assistants/wizard/"));
    EXPECT_EQ(ai_match_type::routePrefix(AiMatchType::calculator), QStringLiteral("/calc/"));
}

TEST(SmartTime, TodayShowsTheClockOtherDaysTheDate) {
    // Local times (the tests run in Europe/Istanbul).
    const QDateTime now(QDate(2026, 1, 5), QTime(15, 30));
    struct Row {
        QDateTime time;
        const char* text;
    };
    // The calendar day decides, not the distance: 23:59 the evening before is under 16 hours back
    // and still shows its date. In Istanbul, 22:30 UTC on January 4 is 1:30 on January 5, hence a
    // clock time. The last row also needs that zone, as west of Greenwich the same moment falls in
    // 1969.
    const Row rows[] = {
        {QDateTime(QDate(2026, 1, 5), QTime(15, 7)), "3:07 PM"},
        {QDateTime(QDate(2026, 1, 5), QTime(0, 0)), "12:00 AM"},
        {QDateTime(QDate(2026, 1, 5), QTime(12, 5)), "12:05 PM"},
        {QDateTime(QDate(2026, 1, 4), QTime(23, 59)), "Jan 4, 2026"},
        {QDateTime(QDate(2025, 1, 5), QTime(15, 7)), "Jan 5, 2025"},
        {QDateTime(QDate(2026, 12, 25), QTime(9, 0)), "Dec 25, 2026"},
        // Stored times come back in UTC form too; the local date decides.
        {QDateTime(QDate(2026, 1, 4), QTime(22, 30), Qt::UTC), "1:30 AM"},
        {QDateTime::fromMSecsSinceEpoch(0), "Jan 1, 1970"},
    };
    for (const Row& row : rows) {
        // The current time is passed in, so the result does not depend on the day the test runs.
        EXPECT_EQ(smart_time::smartTime(row.time, now), QString::fromLatin1(row.text))
            << row.time.toString(Qt::ISODate).toStdString();
    }
}

} // namespace core_ai_history_entry_test
