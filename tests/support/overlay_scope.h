#pragma once

// Installs a translation overlay (the content's texts in each language) for as long as it
// lives, as the catalog holder does, and leaves the lookups with none again at its end.
// Header-only: the benchmarks build the search reference, which uses it, without test_support.

#include "core/data/l10n/i18n.h"
#include "core/data/l10n/text_tree_json.h"
#include "core/models/content_catalog.h"

#include <nlohmann/json.hpp>

class OverlayScope {
public:
    // The overlay given as JSON text: {"en": {"drugs": {...}}, "de": ...}.
    explicit OverlayScope(const char* json) {
        i18n::setRemoteLocalizationOverlay(
            text_tree_json::fromJson(nlohmann::ordered_json::parse(json)));
    }
    // The translations the catalog carries.
    explicit OverlayScope(const ContentCatalog& catalog) {
        i18n::setRemoteLocalizationOverlay(catalog.localizationTree());
    }
    ~OverlayScope() { i18n::setRemoteLocalizationOverlay(TextNode::emptyTable()); }
    OverlayScope(const OverlayScope&) = delete;
    OverlayScope& operator=(const OverlayScope&) = delete;
};
