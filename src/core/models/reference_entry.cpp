/*
 * Decides whether a references row has an address to open.
 */
#include "core/models/reference_entry.h"

#include "core/text/text_rules.h"

bool ReferenceEntry::hasExternalUrl() const {
    return referenceUrl.has_value() && !text_rules::isBlank(*referenceUrl);
}
