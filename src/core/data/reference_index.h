#pragma once

#include "core/models/reference_entry.h"

#include <QList>
#include <QString>

#include <optional>

class ContentCatalog;

// The references list: the literature behind every built-in calculator that has a citation,
// an address or a standard formula, every drug, every flowchart that names a source, every
// checklist and every wizard.
namespace reference_index {

// The rows for one language, sorted by kind (calculators, drugs, flowcharts, checklists,
// wizards), then by lower-cased title in UTF-16 code-unit order (no collation: "ç", "ş", "ü"
// follow "z"); rows with equal keys keep build order. Reads the calculator registry, the
// catalog's content lists and the translation tables (with the overlay installed for the
// catalog). No side effects; never fails on any catalog.
QList<ReferenceEntry> buildReferenceEntries(const ContentCatalog& catalog, const QString& lang);

// The text under the key in that language, or none when the key is missing (or names a table).
std::optional<QString> localizedOrNull(const QString& key, const QString& lang);

// The colour (ARGB) and Material icon of a drug category's rows; a category without its own
// gets 0xFF37474F and "medication_outlined".
quint32 drugColor(const QString& category);
QString drugIcon(const QString& category);

} // namespace reference_index
