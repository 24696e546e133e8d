/*
 * Passes an address to the desktop only when isLaunchableUrl accepts it; a refused one gives
 * false, just as a failed opening does.
 */
#include "ui/platform/desktop_launcher.h"

#include <QDesktopServices>

namespace {

QCoro::Task<bool> openOutside(QUrl url) {
    if (!isLaunchableUrl(url)) {
        co_return false;
    }
    co_return QDesktopServices::openUrl(url);
}

} // namespace

QCoro::Task<bool> DesktopLauncher::openUrl(QUrl url) {
    return openOutside(std::move(url));
}
