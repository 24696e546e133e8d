#pragma once

// A generated content catalog for the search tests and benchmarks: drugs with texts in three
// languages (Turkish and German letters, disease words the normaliser rewrites, link mark-up,
// clinical tags of the lay-term map, some translations missing), flowcharts, checklists and
// wizards with translated item and node texts of every shape the index reads, and market
// products. The same counts always give the same catalog. Needs only the core library.

#include "core/models/content_catalog.h"

#include <QStringList>

namespace generated_catalog {

struct Counts {
    int drugs = 2000;
    int flowcharts = 300;
    int checklists = 60;
    int wizards = 60;
    int marketProducts = 30000;
};

// The built-in calculators with the generated items merged in.
ContentCatalog make(const Counts& counts);

// Thirty fixed queries as a user would type them: names, partial words, lay terms, English and
// German disease words, brand names, barcodes and ATC codes, several words, Turkish capitals.
const QStringList& fixedQueries();

} // namespace generated_catalog
