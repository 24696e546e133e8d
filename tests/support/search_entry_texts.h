#pragma once

// Every field of every entry of a search index as a text, one an entry (its titles and
// subtitles in Turkish, English and German): what a search reads of it, for comparing two
// indexes entry for entry.

#include "core/data/search_index.h"

#include <QStringList>

QStringList searchEntryTexts(const SearchIndex& index);
