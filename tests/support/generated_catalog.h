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

// A catalog of the built-in calculators and one checklist, "check_large", of `findings` findings
// in sections of twenty-five: Turkish titles, wordings of one to three lines and, on every third
// finding, two hint lines, each translated into English and German (the German of every
// seventh finding missing, so that it falls back to the Turkish text). 40,000 findings are as
// many as the back end's largest chunk holds.
ContentCatalog largeChecklist(int findings);

// Thirty fixed queries as a user would type them: names, partial words, lay terms, English and
// German disease words, brand names, barcodes and ATC codes, several words, Turkish capitals.
const QStringList& fixedQueries();

} // namespace generated_catalog
