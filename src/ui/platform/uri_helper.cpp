/*
 * Filters an address by its scheme, awaits the launcher and turns a refusal or an exception into a
 * notice on the calling view. The container overload only looks up the launcher and passes on to
 * the other.
 */
#include "ui/platform/uri_helper.h"

#include "core/data/l10n/i18n.h"
#include "ui/platform/desktop_launcher.h"
#include "ui/widgets/floating_notice.h"

#include <QWidget>

const ProviderDef<LauncherHolder> launcherProvider{[](StateContainer&) {
    return std::make_unique<LauncherHolder>(std::make_shared<DesktopLauncher>());
}};

namespace UriHelper {

bool isAllowedScheme(const QUrl& url) {
    // QUrl keeps the scheme in lower case, so "HTTPS:" passes as well.
    const QString scheme = url.scheme();
    return scheme == QLatin1String("http") || scheme == QLatin1String("https") ||
           scheme == QLatin1String("mailto");
}

// The parameters are values because the coroutine can outlive the caller's variables while it
// waits. The QPointer turns null if the view is destroyed meanwhile.
QCoro::Task<> launchWithFallback(QPointer<QWidget> context, LauncherPtr launcher, QUrl url,
                                 QString lang, LaunchMode mode) {
    Q_UNUSED(mode); // the desktop opens every address in an outside application
    if (!url.isValid() || !isAllowedScheme(url)) {
        co_return;
    }
    bool opened = false;
    try {
        // A null launcher counts as not opened and leads to the notice.
        opened = launcher && co_await launcher->openUrl(url);
    } catch (...) {
        opened = false;
    }
    if (opened) {
        co_return;
    }
    // Checked after the wait, since the view may have been closed or hidden during it.
    if (context && context->isVisible()) {
        FloatingNotice::show(context, i18n::t(QStringLiteral("ui.error_link"), lang));
    }
}

QCoro::Task<> launchWithFallback(QWidget* context, StateContainer& container, const QUrl& url,
                                 const QString& lang, LaunchMode mode) {
    return launchWithFallback(QPointer<QWidget>(context), container.get(launcherProvider).value(),
                              url, lang, mode);
}

} // namespace UriHelper
