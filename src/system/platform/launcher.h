#pragma once

#include <QCoro/QCoroTask>
#include <QUrl>

#include <memory>

// Opens outside addresses in another application (browser, mail program). The Qt
// implementation lives with the interface layer (ui/platform/desktop_launcher.h), which links
// QtGui.
class Launcher {
public:
    virtual ~Launcher() = default;

    // True when the address was handed to an outside application. An address that
    // isLaunchableUrl refuses gives false without reaching the platform.
    virtual QCoro::Task<bool> openUrl(QUrl url) = 0;
};

using LauncherPtr = std::shared_ptr<Launcher>;

// The addresses a launcher may open: valid "http" and "https" addresses with a host, and
// "mailto" addresses with a recipient. Anything else (files, other schemes, relative or
// unparsable addresses) is refused.
bool isLaunchableUrl(const QUrl& url);
