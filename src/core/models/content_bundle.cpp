/*
 * Constructs bundles whose translation pointer is never null: a null argument is replaced by one
 * shared empty object, so localizations() can dereference it unchecked.
 */
#include "core/models/content_bundle.h"

ContentBundle::ContentBundle(QString contentVersion, std::optional<QDateTime> generatedAt,
                             ContentBundleItems items,
                             std::shared_ptr<const nlohmann::ordered_json> localizations,
                             QList<ContentDeletion> deletedIds)
    : m_contentVersion(std::move(contentVersion)), m_generatedAt(std::move(generatedAt)),
      m_items(std::move(items)),
      m_localizations(localizations ? std::move(localizations) : emptyLocalizations()),
      m_deletedIds(std::move(deletedIds)) {}

const std::shared_ptr<const nlohmann::ordered_json>& ContentBundle::emptyLocalizations() {
    // Initialised once, at the first call, even with several threads; later calls return the same
    // pointer.
    static const auto empty =
        std::make_shared<const nlohmann::ordered_json>(nlohmann::ordered_json::object());
    return empty;
}
