#include "core/services/iso_date_time.h"

#include <QTimeZone>

#include <ctime>

#include <gtest/gtest.h>

namespace core_content_iso_date_test {

TEST(ContentIsoDate, ReadsDatesAndDateTimesWithTheirZones) {
    const QDateTime noonUtc(QDate(2024, 2, 29), QTime(12, 0), QTimeZone::utc());
    struct Row {
        const char* text;
        QDateTime utc;
    };
    const Row rows[] = {
        {"2024-02-29T12:00:00Z", noonUtc},
        {"2024-02-29T12:00Z", noonUtc},
        {"2024-02-29 12:00:00z", noonUtc},
        {"2024-02-29T15:00:00+03:00", noonUtc},
        {"2024-02-29T15:00:00+0300", noonUtc},
        {"2024-02-29T09:30:00-02:30", noonUtc},
        {"20240229T120000Z", noonUtc},
        {"2024-02-29T12Z", noonUtc},
        {"2024-02-29T12:00:00.999999Z", noonUtc.addMSecs(999)},
        {"2024-02-29T12:00:00,5Z", noonUtc.addMSecs(500)},
    };
    for (const auto& row : rows) {
        const auto parsed = iso_date_time::parse(QString::fromLatin1(row.text));
        ASSERT_TRUE(parsed.has_value()) << row.text;
        EXPECT_EQ(parsed->toUTC(), row.utc) << row.text;
    }
    // Without a zone the time is UTC; a date alone is midnight UTC.
    EXPECT_EQ(*iso_date_time::parse(QStringLiteral("2024-02-29")),
              QDateTime(QDate(2024, 2, 29), QTime(0, 0), QTimeZone::utc()));
    EXPECT_EQ(*iso_date_time::parse(QStringLiteral("2024-02-29T08:15:30")),
              QDateTime(QDate(2024, 2, 29), QTime(8, 15, 30), QTimeZone::utc()));
    // The back end's record time, with a blank instead of "T".
    EXPECT_EQ(*iso_date_time::parse(QStringLiteral("2026-12-15 07:16:32.958Z")),
              QDateTime(QDate(2026, 12, 15), QTime(7, 16, 32, 958), QTimeZone::utc()));
}

namespace {

// Runs the body with the process's time zone set to `zone`, then puts the previous one back.
template <class Body> void inTimeZone(const char* zone, Body body) {
    const QByteArray previous = qgetenv("TZ");
    qputenv("TZ", zone);
    tzset();
    body();
    qputenv("TZ", previous);
    tzset();
}

} // namespace

TEST(ContentIsoDate, ReadingDoesNotDependOnTheMachinesTimeZone) {
    // 02:30 on these days does not exist in Berlin (clocks go forward) and exists twice in New
    // York's autumn; neither may change what is read.
    const char* texts[] = {"2024-03-31T02:30:00", "2024-11-03T01:30:00", "2024-03-31"};
    for (const char* text : texts) {
        std::optional<QDateTime> readings[3];
        const char* zones[] = {"UTC", "Europe/Berlin", "America/New_York"};
        for (int i = 0; i < 3; ++i) {
            inTimeZone(zones[i],
                       [&] { readings[i] = iso_date_time::parse(QString::fromLatin1(text)); });
            ASSERT_TRUE(readings[i].has_value()) << text << " in " << zones[i];
            EXPECT_EQ(readings[i]->offsetFromUtc(), 0) << text << " in " << zones[i];
        }
        EXPECT_EQ(*readings[1], *readings[0]) << text;
        EXPECT_EQ(*readings[2], *readings[0]) << text;
    }
}

TEST(ContentIsoDate, RefusesAnythingElse) {
    const char* rejected[] = {
        "",
        "2024",
        "2024-02-30",
        "2023-02-29",
        "2024-13-01",
        "2024-02-29T24:00",
        "2024-02-29T12:60",
        "2024-02-29T12:00:60",
        " 2024-02-29",
        "2024-02-29 ",
        "2024-02-29\n",
        "2024-02-29T12:00+24:00",
        "29.02.2024",
        "2024-02-29T",
        "2024-02-29T12:00:00X",
        "\xD9\xA2\xD9\xA0\xD9\xA2\xD9\xA4-01-01",
    };
    for (const char* text : rejected) {
        EXPECT_FALSE(iso_date_time::parse(QString::fromUtf8(text)).has_value()) << text;
    }
}

} // namespace core_content_iso_date_test
