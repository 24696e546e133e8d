#pragma once

#include "core/models/content_catalog.h"
#include "core/models/search_result.h"
#include "core/services/parallel_runner.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringView>

#include <optional>

// The index of the global search and the one text form in which all searching compares.
namespace search_index {

// The canonical search form of a text, for queries and index texts alike:
//   1. lower case (simple, language-independent mapping: "İ" -> "i");
//   2. white space trimmed at both ends;
//   3. corNormalize: English, German and variant Turkish disease words rewritten to one Turkish
//      form ("heart failure", "Herzinsuffizienz" -> "kalp yetmezligi");
//   4. drug_search::normalizeDrugSearchText.
// The result holds only a-z, 0-9 and single blanks. Not idempotent: "hemoraji" becomes
// "hemorajii", and normalising that again gives "hemorajiii".
QString corSearchNormalize(QStringView text);

// corSearchNormalize of the texts joined by single blanks, without building the joined text.
QString corSearchNormalizeJoined(const QList<QStringView>& parts);
// The same one byte a letter (the form holds only ASCII): the form an index keeps.
QByteArray corSearchNormalizeJoinedLatin1(const QList<QStringView>& parts);

// The words of a folded text (single blanks between words, none at either end), each once, in
// the order in which they first occur: the form of an index entry's blob. A search term without
// blanks occurs in it exactly when it occurs in the text.
QByteArray distinctWords(QByteArray folded);

// The 55 ordered rewrites alone, on a text that is already lower case: each row replaces every
// occurrence of its word (plain substrings, left to right, no word boundaries; a later row sees
// what earlier rows wrote). Nothing else changes.
QString corNormalize(QStringView lowered);

// Every searchable item of the catalog, kind by kind: calculators (registry order), drugs,
// flowcharts, checklists, wizards, market products (catalog order). Without `includedTypes`
// every kind is built; with a set only its kinds (an empty set gives an empty index).
// Translations are read from the catalog's own translation tree laid over the built-in tables,
// exactly as the lookups read them once that tree is installed; nothing global is touched, so
// an index may be built on any thread.
SearchIndex buildSearchIndex(const ContentCatalog& catalog,
                             std::optional<SearchResultTypeSet> includedTypes = std::nullopt);

// The same index as buildSearchIndex, its entries built in pieces of one kind that `runner`
// may run side by side; the pieces are joined in the one-thread order, so the index is entry
// for entry the one buildSearchIndex gives.
SearchIndex
buildSearchIndexInPieces(const ContentCatalog& catalog, const ParallelRunner& runner,
                         std::optional<SearchResultTypeSet> includedTypes = std::nullopt);

// The first n UTF-16 units of the text, or the whole text when it is not longer.
QString snip(const QString& text, qsizetype n);

} // namespace search_index
