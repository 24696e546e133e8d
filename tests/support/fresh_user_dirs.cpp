#include "support/fresh_user_dirs.h"

#include "support/wait.h"
#include "system/platform/background_work.h"

#include <QDir>

void FreshUserDirectories::OnTestStart(const ::testing::TestInfo&) {
    m_home = std::make_unique<QTemporaryDir>();
    if (!m_home->isValid()) {
        ADD_FAILURE() << "No temporary home directory";
        return;
    }
    const QString home = m_home->path();
    const struct {
        const char* name;
        const char* sub;
    } variables[] = {
        {"XDG_CONFIG_HOME", ".config"},
        {"XDG_DATA_HOME", ".local/share"},
        {"XDG_CACHE_HOME", ".cache"},
        {"XDG_STATE_HOME", ".local/state"},
    };
    qputenv("HOME", QFile::encodeName(home));
    for (const auto& variable : variables) {
        const QString path = home + u'/' + QString::fromLatin1(variable.sub);
        QDir().mkpath(path);
        qputenv(variable.name, QFile::encodeName(path));
    }
}

void FreshUserDirectories::OnTestEnd(const ::testing::TestInfo& info) {
    // What the test left running (a sync whose screen is gone, a pause between attempts) ends
    // here, in the test's own directories, rather than in the next test or after the last one,
    // where a coroutine still waiting when the process ends is a leak.
    // Work still running after the drain is a fault of the test (a sync it never waited for,
    // a pause it held and never let go): the test fails, named, and the next one starts anyway.
    constexpr int drainMs = 60000;
    if (!waitUntil([] { return background_work::running() == 0; }, drainMs)) {
        ADD_FAILURE() << info.test_suite_name() << '.' << info.name() << " left "
                      << background_work::running() << " background steps running "
                      << drainMs / 1000 << " s after it ended";
    }
    waitForPostedEvents();
    m_home.reset();
}
