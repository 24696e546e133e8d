/*
 * Spells sync failure codes as text: name() holds the spellings and the other functions put a
 * prefix before them, so changing one there also changes the translation key.
 */
#include "core/models/content_sync_status.h"

namespace content_sync_error {

QString name(ContentSyncErrorCode code) {
    switch (code) {
    case ContentSyncErrorCode::fetchFailed:
        return QStringLiteral("fetchFailed");
    case ContentSyncErrorCode::noBundle:
        return QStringLiteral("noBundle");
    case ContentSyncErrorCode::checksumMismatch:
        return QStringLiteral("checksumMismatch");
    case ContentSyncErrorCode::parseError:
        return QStringLiteral("parseError");
    case ContentSyncErrorCode::cacheError:
        return QStringLiteral("cacheError");
    case ContentSyncErrorCode::manifestError:
        return QStringLiteral("manifestError");
    case ContentSyncErrorCode::storeFailed:
        return QStringLiteral("storeFailed");
    }
    // Without a default above, a compiler can warn about a code lacking its case. A value outside
    // the enumeration ends here and gives an empty name.
    return QString();
}

QString messageKey(ContentSyncErrorCode code) {
    return QStringLiteral("ui.sync.error.") + name(code);
}

QString toString(ContentSyncErrorCode code) {
    return QStringLiteral("ContentSyncErrorCode.") + name(code);
}

} // namespace content_sync_error
