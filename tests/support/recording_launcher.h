#pragma once

// Stands in for the operating system's opener of outside addresses: records what it is asked to
// open and says it opened it.

#include "system/platform/launcher.h"

#include <QList>
#include <QUrl>

class RecordingLauncher : public Launcher {
public:
    QCoro::Task<bool> openUrl(QUrl url) override {
        opened.append(url);
        co_return true;
    }
    QList<QUrl> opened;
};
