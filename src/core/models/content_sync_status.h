#pragma once

#include "core/models/content_catalog.h"

#include <QDateTime>
#include <QString>

#include <memory>
#include <optional>

// The kinds of sync failure, in this order. Shown to the user through the translation key
// "ui.sync.error." plus the name.
enum class ContentSyncErrorCode {
    fetchFailed,
    noBundle,
    checksumMismatch,
    parseError,
    cacheError,
    manifestError,
    // The content arrived whole but could not be stored on this device (a read-only or full
    // disk); the content in use stays what it was.
    storeFailed,
};

namespace content_sync_error {

// "fetchFailed", "noBundle", ...
QString name(ContentSyncErrorCode code);
// "ui.sync.error.<name>"
QString messageKey(ContentSyncErrorCode code);
// "ContentSyncErrorCode.<name>"
QString toString(ContentSyncErrorCode code);

} // namespace content_sync_error

// What the sync side knows about the content in use. Immutable.
class ContentSyncStatus {
public:
    // Nothing known yet: no cache, no new content, every other field absent.
    ContentSyncStatus() = default;
    ContentSyncStatus(bool hasCache, std::optional<QDateTime> lastCheckedAt,
                      std::optional<QDateTime> lastUpdatedAt, std::optional<QString> contentVersion,
                      std::optional<QString> lastError,
                      std::optional<ContentSyncErrorCode> errorCode,
                      std::optional<QDateTime> nextCheckAt, bool newContentAvailable)
        : m_hasCache(hasCache), m_lastCheckedAt(std::move(lastCheckedAt)),
          m_lastUpdatedAt(std::move(lastUpdatedAt)), m_contentVersion(std::move(contentVersion)),
          m_lastError(std::move(lastError)), m_errorCode(errorCode),
          m_nextCheckAt(std::move(nextCheckAt)), m_newContentAvailable(newContentAvailable) {}

    // Cached content is in use (found at a cache load, or stored after a download).
    bool hasCache() const { return m_hasCache; }
    // The last check of the back end.
    const std::optional<QDateTime>& lastCheckedAt() const { return m_lastCheckedAt; }
    // The generation time of the content in use.
    const std::optional<QDateTime>& lastUpdatedAt() const { return m_lastUpdatedAt; }
    const std::optional<QString>& contentVersion() const { return m_contentVersion; }
    // English text of the last failure (for logs; the user sees the code).
    const std::optional<QString>& lastError() const { return m_lastError; }
    // Absent after a success.
    const std::optional<ContentSyncErrorCode>& errorCode() const { return m_errorCode; }
    const std::optional<QDateTime>& nextCheckAt() const { return m_nextCheckAt; }
    // The sync replaced a previously stored content version with another one.
    bool newContentAvailable() const { return m_newContentAvailable; }
    // No downloaded content is in use because getting it failed: nothing cached, no content
    // version, and a failure (a first start whose download did not come through).
    bool downloadFailedWithoutContent() const {
        return !m_hasCache && !m_contentVersion && m_errorCode.has_value();
    }

    // Why the cache could not be read when the content in use was loaded from it (English, for
    // logs): the content in use lacks what the cache held. Every status of that content carries
    // it (the load's own, and that of a sync that followed and found nothing due or failed), so
    // the sync card names the cache beside a sync's own result; none once a sync has brought
    // content of its own.
    const std::optional<QString>& cacheFault() const { return m_cacheFault; }
    // Why the installed market catalogue was left out of the content in use (English, for
    // logs): one of its entries is missing, cannot be read or fails its checksum, so none of it
    // is shown rather than a part. None while it is whole, or not installed.
    const std::optional<QString>& optionalContentDamage() const { return m_optionalContentDamage; }

    // A copy with only the next check time replaced.
    ContentSyncStatus copyWith(std::optional<QDateTime> nextCheckAt) const {
        ContentSyncStatus copy(*this);
        copy.m_nextCheckAt = std::move(nextCheckAt);
        return copy;
    }
    // A copy with only the cache fault replaced.
    ContentSyncStatus withCacheFault(std::optional<QString> fault) const {
        ContentSyncStatus copy(*this);
        copy.m_cacheFault = std::move(fault);
        return copy;
    }
    // A copy with only the market catalogue's damage replaced.
    ContentSyncStatus withOptionalContentDamage(std::optional<QString> damage) const {
        ContentSyncStatus copy(*this);
        copy.m_optionalContentDamage = std::move(damage);
        return copy;
    }

private:
    bool m_hasCache = false;
    std::optional<QDateTime> m_lastCheckedAt;
    std::optional<QDateTime> m_lastUpdatedAt;
    std::optional<QString> m_contentVersion;
    std::optional<QString> m_lastError;
    std::optional<ContentSyncErrorCode> m_errorCode;
    std::optional<QDateTime> m_nextCheckAt;
    bool m_newContentAvailable = false;
    std::optional<QString> m_cacheFault;
    std::optional<QString> m_optionalContentDamage;
};

// What a catalog was built from, when it is exactly what the cache holds (opaque: made and read
// by the sync service, which starts the next sync from it instead of loading the cache again).
struct LoadedContentBasis;

// What every sync operation returns: the catalog to publish and its status.
class ContentSyncResult {
public:
    ContentSyncResult(ContentCatalog catalog, ContentSyncStatus status,
                      std::shared_ptr<const LoadedContentBasis> basis = {})
        : m_catalog(std::move(catalog)), m_status(std::move(status)), m_basis(std::move(basis)) {}

    const ContentCatalog& catalog() const { return m_catalog; }
    const ContentSyncStatus& status() const { return m_status; }
    // Null when the catalog is not the whole cache as loaded (a first step of a start, a
    // catalog that could not be stored, the built-in one).
    const std::shared_ptr<const LoadedContentBasis>& basis() const { return m_basis; }

private:
    ContentCatalog m_catalog;
    ContentSyncStatus m_status;
    std::shared_ptr<const LoadedContentBasis> m_basis;
};
