/*
 * Finds drugs for a typed query by comparing folded texts, and offers the same folding to other
 * searches. A query is folded once and then tried in three stages against names, indications and
 * lay terms, each stage running only when the one before found nothing. Lay terms work through bit
 * masks: the static table is folded once, terms found in the query collect tag bits, and drugs are
 * tested against those bits. The lay-term map and its inverse by tag are built from the same table
 * at first use and then shared.
 */
#include "core/data/drug_search.h"

#include "core/data/drug_lay_term_table.h"
#include "core/data/l10n/i18n.h"
#include "core/data/text_folding.h"

#include <QHash>

namespace drug_search {

namespace {

using text_folding::FoldedText;
using text_folding::lowerUnit;

// The caller keeps `previous` between calls, so a character at the start of one text is folded
// with knowledge of what came before it. It holds the lower-cased unit, not the original one.
void feedText(FoldedText& folded, QStringView text, char16_t& previous) {
    folded.reserveFor(text.size());
    for (const QChar unit : text) {
        const char16_t lower = lowerUnit(unit.unicode());
        folded.feed(lower, previous);
        previous = lower;
    }
}

// The folding of the texts joined by single blanks, without building the joined text.
QString foldJoined(const QStringList& texts) {
    // Counts one blank per text, one more than the joins need: texts of 5 and 3 units give 10,
    // while the joined text has 9.
    qsizetype size = 0;
    for (const QString& text : texts) {
        size += text.size() + 1;
    }
    FoldedText folded(size);
    char16_t previous = 0;
    for (qsizetype i = 0; i < texts.size(); ++i) {
        if (i > 0) {
            folded.reserveFor(1);
            folded.feed(u' ', previous);
            // The next text must see the blank as its predecessor, exactly as it would in a really
            // joined text, and not the last letter of the text before.
            previous = u' ';
        }
        feedText(folded, texts.at(i), previous);
    }
    return folded.take();
}

// The translated texts of drugs in one language, read as i18n::tFallback reads them under
// "drugs.<id>.<field>", with the language's table looked up once rather than per text.
class DrugTranslations {
public:
    // For Turkish both nodes stay null. That is fine because text() returns the inline text before
    // it touches them.
    explicit DrugTranslations(const QString& lang) : m_turkish(lang == QLatin1String("tr")) {
        if (!m_turkish) {
            m_table = i18n::langMap(lang);
            m_drugs = i18n::nodeAt(m_table, u"drugs");
        }
    }

    bool isTurkish() const { return m_turkish; }

    QString text(const Drug& drug, const QString& field, const QString& inlineText) const {
        if (m_turkish) {
            return inlineText;
        }
        TextNodePtr node;
        // The shortcut below takes the id as one key under "drugs". An id containing a dot is
        // looked up by its full dotted path instead, to stay in step with how i18n::tFallback
        // reads it.
        if (drug.id().contains(QLatin1Char('.'))) {
            node = i18n::nodeAt(m_table, key(drug, field));
        } else if (m_drugs && m_drugs->isTable()) {
            node = m_drugs->value(drug.id());
            // A drug without a table of its own leaves a null node here instead of being
            // dereferenced.
            node = node && node->isTable() ? node->value(field) : nullptr;
        }
        const std::optional<QString> found = i18n::textOf(node);
        // A translation that reads like its own key counts as missing, as in i18n::tFallback.
        if (!found || *found == key(drug, field)) {
            return inlineText;
        }
        return *found;
    }

private:
    static QString key(const Drug& drug, const QString& field) {
        return QStringLiteral("drugs.") + drug.id() + QLatin1Char('.') + field;
    }

    bool m_turkish;
    TextNodePtr m_table;
    TextNodePtr m_drugs;
};

// Built once, so that a search over many drugs does not create the field names again for each of
// them.
const QString genericNameField = QStringLiteral("genericName");
const QString subcategoryField = QStringLiteral("subcategory");
const QString indicationsField = QStringLiteral("indications");

// The query must already be folded, since it is compared with folded texts as it stands. Because
// brand names are joined before the test, a query can match across two of them: "foo" and "bar"
// are found by "foo bar" and also by "o b".
bool identityMatch(const Drug& drug, const QString& query, const DrugTranslations& texts) {
    if (query.isEmpty()) {
        return true;
    }
    // The record's own texts come first, so the translation lookups are spared for a drug that
    // already matches.
    if (normalizeDrugSearchText(drug.genericName()).contains(query) ||
        normalizeDrugSearchText(drug.subcategory()).contains(query) ||
        foldJoined(drug.brandNames()).contains(query) ||
        foldJoined(drug.searchAliases()).contains(query)) {
        return true;
    }
    if (texts.isTurkish()) {
        return false; // the translated texts are the record's own
    }
    return normalizeDrugSearchText(texts.text(drug, genericNameField, drug.genericName()))
               .contains(query) ||
           normalizeDrugSearchText(texts.text(drug, subcategoryField, drug.subcategory()))
               .contains(query);
}

// Works like identityMatch on the indications alone, and expects the same folded query.
bool clinicalTextMatch(const Drug& drug, const QString& query, const DrugTranslations& texts) {
    if (query.isEmpty()) {
        return true;
    }
    if (normalizeDrugSearchText(drug.indications()).contains(query)) {
        return true;
    }
    // In Turkish the translated text would be the inline one just tested, so the second test is
    // skipped.
    return !texts.isTurkish() &&
           normalizeDrugSearchText(texts.text(drug, indicationsField, drug.indications()))
               .contains(query);
}

// Each tag index becomes a bit position, and shifting a 64-bit value by 64 or more is undefined.
// The present 49 tags use bits 0 to 48.
static_assert(drug_lay_term_table::tagCount <= 64, "tag sets are 64-bit masks");

// The lay terms folded once, each with the set of its tags.
struct FoldedLayTerm {
    QString folded;
    // Bit i stands for the tag at index i of tagNames.
    quint64 tags = 0;
};

// Built at the first search that gets as far as the lay terms, so queries answered by a name or an
// indication never pay for it.
const QList<FoldedLayTerm>& foldedLayTerms() {
    static const QList<FoldedLayTerm> terms = [] {
        QList<FoldedLayTerm> out;
        out.reserve(drug_lay_term_table::rowCount);
        for (const auto& row : drug_lay_term_table::rows) {
            FoldedLayTerm term;
            term.folded = normalizeDrugSearchText(QStringView(row.term));
            for (int i = 0; i < row.tagCount; ++i) {
                // A row with the tag indices 3 and 5 gives the mask 8 + 32 = 40. Slots beyond the
                // row's tagCount are not read.
                term.tags |= quint64(1) << row.tags[i];
            }
            out.append(term);
        }
        return out;
    }();
    return terms;
}

// Maps a tag name to its index in tagNames. The rows use the same numbering, so a drug's tags and
// a term's mask meet on the same bits.
const QHash<QString, int>& tagIndex() {
    static const QHash<QString, int> index = [] {
        QHash<QString, int> out;
        for (int i = 0; i < drug_lay_term_table::tagCount; ++i) {
            out.insert(QString::fromUtf16(drug_lay_term_table::tagNames[i]), i);
        }
        return out;
    }();
    return index;
}

bool carriesAnyTag(const Drug& drug, quint64 tags) {
    const QHash<QString, int>& index = tagIndex();
    for (const QString& tag : drug.clinicalTags()) {
        const auto it = index.constFind(tag);
        // A drug may carry a tag that no lay term names. It has no bit and is passed over.
        if (it != index.constEnd() && (tags & (quint64(1) << it.value())) != 0) {
            return true;
        }
    }
    return false;
}

} // namespace

QString normalizeDrugSearchText(QStringView text) {
    FoldedText folded(text.size());
    char16_t previous = 0;
    feedText(folded, text, previous);
    return folded.take();
}

QByteArray normalizeDrugSearchTextLatin1(QStringView text) {
    FoldedText folded(text.size());
    char16_t previous = 0;
    feedText(folded, text, previous);
    return folded.takeLatin1();
}

// With an empty list of texts `firstLength` is left unwritten, so a caller that may pass none must
// initialise it.
QByteArray normalizeDrugSearchTextsLatin1(std::initializer_list<QStringView> texts,
                                          qsizetype* firstLength) {
    qsizetype size = 0;
    for (const QStringView text : texts) {
        size += text.size() + 1;
    }
    FoldedText folded(size);
    char16_t previous = 0;
    bool first = true;
    for (const QStringView text : texts) {
        if (!first) {
            folded.reserveFor(1);
            folded.feed(u' ', previous);
            previous = u' ';
        }
        feedText(folded, text, previous);
        // Taken before the joining blank is fed. "Ibuprofen" and "400 mg" fold to "ibuprofen 400
        // mg" with a first length of 9.
        if (first && firstLength) {
            *firstLength = folded.size();
        }
        first = false;
    }
    return folded.takeLatin1();
}

QList<qsizetype> searchDrugIndicesDirectFirst(const QList<Drug>& drugs, const QString& query,
                                              const QString& lang) {
    QList<qsizetype> found;
    const QString folded = normalizeDrugSearchText(query);
    // Tests the folded query, not the typed one, so input made only of signs such as "--" also
    // lists every drug.
    if (folded.isEmpty()) {
        found.reserve(drugs.size());
        for (qsizetype i = 0; i < drugs.size(); ++i) {
            found.append(i);
        }
        return found;
    }
    // One reader serves both text stages, so the language table is looked up once per search.
    const DrugTranslations texts(lang);
    for (qsizetype i = 0; i < drugs.size(); ++i) {
        if (identityMatch(drugs.at(i), folded, texts)) {
            found.append(i);
        }
    }
    if (!found.isEmpty()) {
        return found;
    }
    for (qsizetype i = 0; i < drugs.size(); ++i) {
        if (clinicalTextMatch(drugs.at(i), folded, texts)) {
            found.append(i);
        }
    }
    if (!found.isEmpty()) {
        return found;
    }
    // The query is not split into words: a term counts anywhere inside it, also across a blank.
    quint64 tags = 0;
    for (const FoldedLayTerm& term : foldedLayTerms()) {
        // The test runs the other way round from the stages above: the term is sought in the
        // query. A term that folded to an empty text would be contained in every query.
        if (folded.contains(term.folded)) {
            tags |= term.tags;
        }
    }
    if (tags == 0) {
        return found;
    }
    for (qsizetype i = 0; i < drugs.size(); ++i) {
        if (carriesAnyTag(drugs.at(i), tags)) {
            found.append(i);
        }
    }
    return found;
}

QList<Drug> searchDrugsDirectFirst(const QList<Drug>& drugs, const QString& query,
                                   const QString& lang) {
    const QList<qsizetype> indices = searchDrugIndicesDirectFirst(drugs, query, lang);
    // The indices are distinct and ascending, so equal counts mean that nothing was left out and
    // the list can be returned without rebuilding it.
    if (indices.size() == drugs.size()) {
        return drugs; // every drug, in the given order
    }
    QList<Drug> found;
    found.reserve(indices.size());
    for (const qsizetype i : indices) {
        found.append(drugs.at(i));
    }
    return found;
}

const QList<LayTerm>& layTermTags() {
    static const QList<LayTerm> map = [] {
        QList<LayTerm> out;
        out.reserve(drug_lay_term_table::rowCount);
        for (const auto& row : drug_lay_term_table::rows) {
            LayTerm term{QString::fromUtf16(row.term), {}};
            for (int i = 0; i < row.tagCount; ++i) {
                // The row stores indices, which are resolved to tag names here. Terms keep their
                // original, unfolded spelling.
                term.tags.append(QString::fromUtf16(drug_lay_term_table::tagNames[row.tags[i]]));
            }
            out.append(term);
        }
        return out;
    }();
    return map;
}

const QList<TagLayTerms>& layTermsByTag() {
    static const QList<TagLayTerms> view = [] {
        QList<TagLayTerms> out;
        // Remembers where each tag stands in `out`. Indices are used because appending can move
        // the entries, which would break stored pointers.
        QHash<QString, qsizetype> position;
        for (const LayTerm& term : layTermTags()) {
            for (const QString& tag : term.tags) {
                auto it = position.constFind(tag);
                if (it == position.constEnd()) {
                    it = position.insert(tag, out.size());
                    out.append(TagLayTerms{tag, {}});
                }
                // Reached for new and known tags alike, so the term that introduces a tag is also
                // the first in its list.
                out[it.value()].terms.append(term.term);
            }
        }
        return out;
    }();
    return view;
}

const QStringList& layTermsOfTag(const QString& tag) {
    static const QHash<QString, QStringList> byTag = [] {
        QHash<QString, QStringList> out;
        for (const TagLayTerms& entry : layTermsByTag()) {
            out.insert(entry.tag, entry.terms);
        }
        return out;
    }();
    // Gives unknown tags an empty list that outlives the call, since the function returns a
    // reference.
    static const QStringList none;
    const auto it = byTag.constFind(tag);
    return it == byTag.constEnd() ? none : it.value();
}

} // namespace drug_search
