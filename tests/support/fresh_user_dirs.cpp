#include "support/fresh_user_dirs.h"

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

void FreshUserDirectories::OnTestEnd(const ::testing::TestInfo&) {
    m_home.reset();
}
