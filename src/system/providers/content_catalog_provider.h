#pragma once

#include "system/providers/state_container.h"

#include <memory>

class ContentCatalog;
using ContentCatalogPtr = std::shared_ptr<const ContentCatalog>;

// The current content catalog. Until the first catalog exists every screen is replaced by the
// loading screen; later replacements keep the previous catalog visible while they run.
class ContentCatalogNotifier : public AsyncHolder<ContentCatalogPtr> {
    Q_OBJECT
public:
    // A refresh the user asked for: builds the catalog again while the previous one stays
    // visible, then clears the new-content flag (stands in for the forced sync until it exists).
    QCoro::Task<> refreshNow();

protected:
    QCoro::Task<ContentCatalogPtr> build() override;
};

extern const ProviderDef<ContentCatalogNotifier> contentCatalogProvider;

// Raised when a background sync brought a new content version; the home screen offers it.
extern const ProviderDef<SettableHolder<bool>> newContentAvailableProvider;
