#pragma once

#include "system/providers/content_catalog_provider.h"

#include <QObject>

#include <memory>
#include <optional>

namespace cached_content {

// While a start still reads the cache, calls `then` once with the catalog published when the
// read has ended (null when there is none), for as long as `receiver` lives; does nothing when
// no read is running. A screen opened during the read takes its item from that catalog.
template <class Then> void whenRead(ContentCatalogNotifier& holder, QObject* receiver, Then then) {
    if (!holder.isLoadingCachedContent()) {
        return;
    }
    auto waiting = std::make_shared<QMetaObject::Connection>();
    *waiting = QObject::connect(
        &holder, &StateHolderBase::changed, receiver, [&holder, waiting, then = std::move(then)] {
            if (holder.isLoadingCachedContent()) {
                return;
            }
            QObject::disconnect(*waiting);
            const std::optional<ContentCatalogPtr> published = holder.value();
            then(published ? *published : ContentCatalogPtr());
        });
}

} // namespace cached_content
