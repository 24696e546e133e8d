#include "support/fresh_user_dirs.h"
#include "system/platform/worker_threads.h"

#include <QApplication>
#include <QLocale>
#include <QThreadPool>

#include <ctime>

#include <gtest/gtest.h>

#if defined(__SANITIZE_ADDRESS__)
// AddressSanitizer checks only the reads and writes of code compiled with it. Qt's own code is
// not: a dangling reference handed to it (a QString assigned from an element of a list that is
// already gone) reads freed memory unseen, and the old bytes there still look valid, so the
// test passes where the optimised program crashes. Overwriting every freed block makes such a
// read fail here too, as it does for a user.
extern "C" const char* __asan_default_options() {
    return "max_free_fill_size=2147483647:free_fill_byte=85";
}
#endif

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
    worker_threads::finishWorkerPool();
    QThreadPool::globalInstance()->clear();
    QThreadPool::globalInstance()->waitForDone();
    return result;
}
