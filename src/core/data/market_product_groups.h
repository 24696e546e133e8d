#pragma once

#include <QChar>
#include <QLatin1StringView>
#include <QString>
#include <QStringView>

// The vocabulary the market-product list and detail page share: the ATC main groups with their
// Turkish labels and tints, and the letter heading a product is filed under.
namespace market_products_screen {

// The Turkish label of an ATC main group letter ("N" gives "Sinir sistemi"), the same in every
// language; a letter outside the table is returned as it is.
QString atcGroupLabel(QStringView group);

// The tint of a group letter (ARGB): the group's place in the label table, modulo the seven
// colours of the palette; grey 0xFF718096 for a letter outside the table and for "".
quint32 groupColor(QStringView group);

// The text of a product's group badge: the group letter, or "?" without an ATC code.
QString groupBadge(QStringView group);

// The heading a folded sort key files under: its first character in upper case, "#" for an
// empty key. Sort keys hold only a-z, 0-9 and single inner blanks, so the headings are "#",
// "0" to "9" and "A" to "Z".
QString headingOfSortKey(QStringView sortKey);
// The same heading as one character.
QChar headingLetter(QStringView sortKey);
// The same of a sort key kept one byte a letter.
QChar headingLetter(QLatin1StringView sortKey);

// The heading of a brand name: its first Latin letter or digit after folding, else "#".
QString headingOfBrandName(QStringView brandName);

} // namespace market_products_screen
