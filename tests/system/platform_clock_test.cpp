/*
 * Checks three small platform services: the clock, the decision which addresses may be opened, and
 * the version texts. The tests share no state and can run in any order. Delays are asynchronous,
 * so waitFor drives them to their end while a QElapsedTimer measures the real time they took.
 */
#include "system/platform/app_version.h"
#include "system/platform/clock.h"
#include "system/platform/launcher.h"

#include "support/fixed_clock.h"
#include "support/wait.h"

#include <QElapsedTimer>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace system_platform_clock_test {

TEST(PlatformClock, SystemClockGivesUtcAndWaits) {
    SystemClock clock;
    const QDateTime before = QDateTime::currentDateTimeUtc();
    const QDateTime now = clock.now();
    EXPECT_EQ(now.timeSpec(), Qt::UTC);
    // The absolute value allows for a system clock that is stepped back between the two reads,
    // which would make the difference negative.
    EXPECT_LE(std::abs(before.msecsTo(now)), 1000);

    QElapsedTimer elapsed;
    elapsed.start();
    waitFor(clock.delay(120));
    // Ten milliseconds less than the 120 asked for, since a timer may fire slightly early.
    EXPECT_GE(elapsed.elapsed(), 110);
    waitFor(clock.delay(-5)); // completes at once
}

TEST(PlatformClock, FixedClockStandsStillAndRecordsDelays) {
    FixedClock clock(QDateTime(QDate(2025, 3, 1), QTime(12, 0), Qt::UTC));
    QElapsedTimer elapsed;
    elapsed.start();
    waitFor(clock.delay(1500));
    waitFor(clock.delay(60000));
    // The two delays ask for 61.5 s together, so ending within one second shows that neither was
    // really waited for.
    EXPECT_LT(elapsed.elapsed(), 1000);
    EXPECT_EQ(clock.requestedDelays(), (QList<int>{1500, 60000}));
    EXPECT_EQ(clock.now(), QDateTime(QDate(2025, 3, 1), QTime(12, 0), Qt::UTC));
    clock.advanceMs(2000);
    EXPECT_EQ(clock.now(), QDateTime(QDate(2025, 3, 1), QTime(12, 0, 2), Qt::UTC));
}

TEST(PlatformLauncher, OnlyWebAndMailAddressesAreLaunchable) {
    struct Row {
        const char* url;
        bool launchable;
    };
    const Row rows[] = {
        {"https://example.org/guideline?id=1", true},
        {"http://example.org", true},
        {"mailto:feedback@example.org?subject=Corvell%20App%20Feedback", true},
        {"HTTPS://example.org", true}, // schemes are case-insensitive; QUrl lowers them
        {"file:///etc/passwd", false},
        {"tel:+905550000000", false},
        {"javascript:alert(1)", false},
        {"example.org/page", false},
        {"https://", false},
        {"mailto:", false},
        {"", false},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(isLaunchableUrl(QUrl(QString::fromLatin1(row.url))), row.launchable) << row.url;
    }
}

TEST(PlatformAppVersion, VersionAndBuildNumberComeFromTheBuild) {
    // \A and \z bind the whole text: "1.2.3" matches, "1.2" and "1.2.3-beta" do not.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("\\A\\d+\\.\\d+\\.\\d+\\z"))
                    .match(appVersionText())
                    .hasMatch())
        << appVersionText().toStdString();
    EXPECT_TRUE(QRegularExpression(QStringLiteral("\\A\\d+\\z")).match(appBuildNumber()).hasMatch())
        << appBuildNumber().toStdString();
}

} // namespace system_platform_clock_test
