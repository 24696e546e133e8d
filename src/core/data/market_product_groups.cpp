/*
 * Turns a one-letter ATC group into its label, tint and badge text, and a sort key or brand name
 * into the letter it is filed under. The label and the tint both depend on the group's place in
 * one table, so reordering that table changes tints but not labels. The ways to a heading all end
 * in the QStringView form of headingLetter, which alone holds the rules.
 */
#include "core/data/market_product_groups.h"

#include "core/data/drug_search.h"

#include <array>

namespace market_products_screen {

namespace {

struct AtcGroup {
    char16_t letter;
    const char* label; // UTF-8
};

// In table order; a group's colour is its place here modulo the palette.
constexpr std::array<AtcGroup, 14> atcGroups{{
    {u'A', "Sindirim ve metabolizma"},
    {u'B', "Kan ve kan yapıcı organlar"},
    {u'C', "Kardiyovasküler sistem"},
    {u'D', "Dermatolojikler"},
    {u'G', "Ürogenital sistem"},
    {u'H', "Sistemik hormonlar"},
    {u'J', "Sistemik antienfektifler"},
    {u'L', "Antineoplastik ve immünomodülatör"},
    {u'M', "Kas-iskelet sistemi"},
    {u'N', "Sinir sistemi"},
    {u'P', "Antiparaziter"},
    {u'R', "Solunum sistemi"},
    {u'S', "Duyu organları"},
    {u'V', "Çeşitli"},
}};

// With seven tints for fourteen groups each tint serves two: 'A' at place 0 and 'L' at place 7
// both get 0xFF3182CE.
constexpr std::array<quint32, 7> palette{0xFF3182CE, 0xFFD53F8C, 0xFFDD6B20, 0xFF38A169,
                                         0xFF805AD5, 0xFF319795, 0xFFE53E3E};
constexpr quint32 unknownGroupColor = 0xFF718096;

// The place of a one-letter group in the table, or -1.
int groupPosition(QStringView group) {
    // An empty view leaves here, so front() below has a character to read; a longer code such as
    // "N02" counts as unknown.
    if (group.size() != 1) {
        return -1;
    }
    for (std::size_t i = 0; i < atcGroups.size(); ++i) {
        if (group.front().unicode() == atcGroups[i].letter) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

} // namespace

QString atcGroupLabel(QStringView group) {
    const int position = groupPosition(group);
    if (position < 0) {
        return group.toString();
    }
    return QString::fromUtf8(atcGroups[static_cast<std::size_t>(position)].label);
}

quint32 groupColor(QStringView group) {
    const int position = groupPosition(group);
    if (position < 0) {
        return unknownGroupColor;
    }
    return palette[static_cast<std::size_t>(position) % palette.size()];
}

QString groupBadge(QStringView group) {
    return group.isEmpty() ? QStringLiteral("?") : group.toString();
}

QChar headingLetter(QLatin1StringView sortKey) {
    // The view made below points at this local, which is fine because the called overload returns
    // a QChar by value.
    const QChar first = sortKey.isEmpty() ? QChar() : QChar(sortKey.front());
    return headingLetter(QStringView(&first, sortKey.isEmpty() ? 0 : 1));
}

QChar headingLetter(QStringView sortKey) {
    if (sortKey.isEmpty()) {
        return QLatin1Char('#');
    }
    const QChar first = sortKey.front();
    if (first >= QLatin1Char('a') && first <= QLatin1Char('z')) {
        return QChar(first.unicode() - u'a' + u'A');
    }
    if (first >= QLatin1Char('0') && first <= QLatin1Char('9')) {
        return first;
    }
    // Sort keys hold nothing else; a key that did would be filed under "#" rather than under a
    // heading of its own.
    return QLatin1Char('#');
}

QString headingOfSortKey(QStringView sortKey) {
    return QString(headingLetter(sortKey));
}

QString headingOfBrandName(QStringView brandName) {
    return headingOfSortKey(drug_search::normalizeDrugSearchText(brandName));
}

} // namespace market_products_screen
