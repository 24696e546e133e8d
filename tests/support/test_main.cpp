#include "support/fresh_user_dirs.h"

#include <QApplication>
#include <QLocale>
#include <QThreadPool>

#include <ctime>

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    // Every test sees the same platform, language and time zone, whatever the machine has.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("LANG", "C.UTF-8");
    qputenv("LC_ALL", "C.UTF-8");
    qputenv("TZ", "Europe/Istanbul");
    tzset();
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("corvell-tests"));
    ::testing::UnitTest::GetInstance()->listeners().Append(new FreshUserDirectories);
    const int result = RUN_ALL_TESTS();
    // Work handed to the pool (index builds, releases, memory trims) ends before the process
    // does, so that nothing runs while the statics and the leak check go.
    QThreadPool::globalInstance()->clear();
    QThreadPool::globalInstance()->waitForDone();
    return result;
}
