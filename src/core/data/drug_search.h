#pragma once

#include "core/models/drug.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <initializer_list>

// Drug search and the text folding that every search of the application shares.
namespace drug_search {

// The folded form of a text, the one form in which drug, market-product and global-search texts
// are compared:
//   1. lower case by the simple, language-independent mapping ("I" -> "i", "İ" -> "i");
//   2. ı, i with a combining dot, ğ, ü, ş, ö, ç, â, î, û, ä to their plain letters, ß to "ss",
//      the registered and trade-mark signs dropped (they do not break a word);
//   3. every run of other characters than a-z and 0-9 to one blank;
//   4. no blank at either end.
// "Ärzte-Info®" gives "arzte info", "Brand®X" "brandx", "Naïve café" "na ve caf".
QString normalizeDrugSearchText(QStringView text);
// The same one byte a letter (the folding holds only ASCII).
QByteArray normalizeDrugSearchTextLatin1(QStringView text);
// normalizeDrugSearchTextLatin1 of the texts joined by single blanks, without building the
// joined text. The folding of the first text alone is the result's first `firstLength` bytes:
// a blank that follows it comes only before letters of the next texts.
QByteArray normalizeDrugSearchTextsLatin1(std::initializer_list<QStringView> texts,
                                          qsizetype* firstLength = nullptr);

// The drugs a query finds, in their given order, by the first of three steps that finds any:
//   1. identity: the folded query inside the folded generic name, subcategory, brand names
//      (joined by blanks), search aliases (joined by blanks), or the translated generic name or
//      subcategory of `lang`;
//   2. indication: inside the folded indications or translated indications;
//   3. lay terms: every lay term (folded) found anywhere inside the folded query names its
//      clinical tags; the drugs carrying any of those tags.
// The steps never mix. A query that folds to "" returns every drug. Translations are read with
// i18n::tFallback under "drugs.<id>.<field>".
QList<Drug> searchDrugsDirectFirst(const QList<Drug>& drugs, const QString& query,
                                   const QString& lang);

// The same search giving the positions in `drugs` of the drugs found, ascending.
QList<qsizetype> searchDrugIndicesDirectFirst(const QList<Drug>& drugs, const QString& query,
                                              const QString& lang);

// One entry of the lay-term map: a lower-case lay term (Turkish, English or German) and the
// clinical tags it names, one to three.
struct LayTerm {
    QString term;
    QStringList tags;
};

// The lay-term map in its order: 537 terms naming 49 clinical tags.
const QList<LayTerm>& layTermTags();

// One tag of the inverse view and its lay terms (unfolded), in map order.
struct TagLayTerms {
    QString tag;
    QStringList terms;
};

// The inverse view of the map: every tag in the order of its first appearance with the terms
// that name it. Built once, at first use.
const QList<TagLayTerms>& layTermsByTag();

// The lay terms of one tag in map order; empty for a tag no term names.
const QStringList& layTermsOfTag(const QString& tag);

} // namespace drug_search
