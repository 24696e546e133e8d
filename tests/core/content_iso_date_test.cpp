#include "core/services/iso_date_time.h"

#include <QTimeZone>

#include <gtest/gtest.h>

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
    // Without a zone the time is local; a date alone is local midnight.
    EXPECT_EQ(*iso_date_time::parse(QStringLiteral("2024-02-29")),
              QDateTime(QDate(2024, 2, 29), QTime(0, 0)));
    EXPECT_EQ(*iso_date_time::parse(QStringLiteral("2024-02-29T08:15:30")),
              QDateTime(QDate(2024, 2, 29), QTime(8, 15, 30)));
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
