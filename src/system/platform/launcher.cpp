/*
 * Judges an address by its scheme and refuses whatever matches none.
 */
#include "system/platform/launcher.h"

bool isLaunchableUrl(const QUrl& url) {
    if (!url.isValid() || url.isRelative()) {
        return false;
    }
    // QUrl lower-cases the scheme, so "HTTPS" matches too.
    const QString scheme = url.scheme();
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https")) {
        return !url.host().isEmpty();
    }
    if (scheme == QLatin1String("mailto")) {
        return !url.path().isEmpty();
    }
    return false;
}
