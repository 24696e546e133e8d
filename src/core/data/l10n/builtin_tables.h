#pragma once

#include "core/data/l10n/text_tree.h"

#include <QList>
#include <QString>

// The three built-in translation tables, compiled into the program as data files:
//   tables/<lang>.json        every namespace of one language, in table order; "calcs" is
//                             an empty table there and is filled from the files below
//   tables/calcs/<id>.json    {"en": {...}, "de": {...}, "tr": {...}}: one calculator's
//                             subtree in all three languages
// Each table is assembled once, at its first use, and never changes afterwards.
namespace l10n_tables {

enum class Table { english, german, turkish };

// The assembled table; the calculator subtrees stand under "calcs" in calculatorTableOrder().
const TextNodePtr& builtInTable(Table table);

// "en" -> English, "de" -> German, any other code -> Turkish.
Table tableForLanguage(const QString& languageCode);

// The ids of the calculator subtrees under "calcs", in table order.
const QList<QString>& calculatorTableOrder();

} // namespace l10n_tables
