#pragma once

#include "system/platform/launcher.h"

// Opens addresses with QDesktopServices::openUrl.
class DesktopLauncher final : public Launcher {
public:
    QCoro::Task<bool> openUrl(QUrl url) override;
};
