#pragma once

// Stands in for the operating system's opener of outside addresses: records what it is asked to
// open and answers as told (by default, that it opened it).

#include "system/platform/launcher.h"
#include "ui/platform/uri_helper.h"

#include <QList>
#include <QUrl>

#include <memory>
#include <stdexcept>

class RecordingLauncher : public Launcher {
public:
    QCoro::Task<bool> openUrl(QUrl url) override {
        opened.append(url);
        if (fail) {
            throw std::runtime_error("no browser");
        }
        co_return answer;
    }
    QList<QUrl> opened;
    // What openUrl answers, and whether it throws instead.
    bool answer = true;
    bool fail = false;
};

// Puts a recording launcher in the container's place for the opener and gives it.
inline std::shared_ptr<RecordingLauncher> installRecordingLauncher(StateContainer& container) {
    auto launcher = std::make_shared<RecordingLauncher>();
    container.overrideProvider(launcherProvider, [launcher](StateContainer&) {
        return std::make_unique<LauncherHolder>(launcher);
    });
    return launcher;
}
