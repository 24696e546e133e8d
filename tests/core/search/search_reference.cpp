/*
 * Turns a content catalog into a flat list of searchable entries and ranks that list against a
 * query. Text takes one path: normalize() lowercases and trims it, rewrite() swaps medical terms
 * for one common spelling, and fold() reduces it to a-z, 0-9 and single blanks. buildIndex()
 * collects the texts of an entry as parts, joins and normalises them into its blob, and passes the
 * joined raw text to the entry through a shared static string. runSearch() normalises the query in
 * the same way, so its terms can be found in blobs by plain substring tests. shapeOf() brings
 * results of the other ranking into the same Groups form, ready for comparison.
 */
#include "search_reference.h"

#include "core/data/drug_search.h"
#include "core/data/l10n/i18n.h"

#include "support/overlay_scope.h"

#include <QHash>
#include <QRegularExpression>

#include <algorithm>

namespace search_reference {

namespace {

using Json = nlohmann::ordered_json;

// Order matters, because the rows run one after another over the whole text. A longer form stands
// before its own prefix: were "fasciit" first, "fasciitis" would become "fasiitis" and miss its
// row. A later row also sees what an earlier one wrote: "miyokartitis" becomes "miyokarditis" and
// then "miyokardit". The left sides must be lowercase, and may hold letters with marks, since
// folding comes afterwards.
const char16_t* const rewriteRows[][2] = {
    {u"fasiyit", u"fasiit"},
    {u"fasciitis", u"fasiit"},
    {u"fasciit", u"fasiit"},
    {u"miyokart", u"miyokard"},
    {u"myocardium", u"miyokard"},
    {u"myocardial", u"miyokard"},
    {u"appendisit", u"apandisit"},
    {u"appendicitis", u"apandisit"},
    {u"pancreatitis", u"pankreatit"},
    {u"pancreatit", u"pankreatit"},
    {u"peritonitis", u"peritonit"},
    {u"hepatitis", u"hepatit"},
    {u"cellulitis", u"sel\u00fclit"},
    {u"selulitis", u"sel\u00fclit"},
    {u"endocarditis", u"endokardit"},
    {u"endokarditis", u"endokardit"},
    {u"myocarditis", u"miyokardit"},
    {u"miyokarditis", u"miyokardit"},
    {u"necrotizing", u"nekrotizan"},
    {u"nekrotize", u"nekrotizan"},
    {u"embolism", u"emboli"},
    {u"embolizm", u"emboli"},
    {u"ischemia", u"iskemi"},
    {u"iskemia", u"iskemi"},
    {u"thrombosis", u"tromboz"},
    {u"trombozis", u"tromboz"},
    {u"hypertension", u"hipertansiyon"},
    {u"hypertensiyon", u"hipertansiyon"},
    {u"hemorrhage", u"hemoraji"},
    {u"hemoraj", u"hemoraji"},
    {u"bluthochdruck", u"hipertansiyon"},
    {u"herzinsuffizienz", u"kalp yetmezligi"},
    {u"herzversagen", u"kalp yetmezligi"},
    {u"vorhofflimmern", u"atriyal fibrilasyon"},
    {u"herzrhythmusst\u00f6rung", u"aritmi"},
    {u"herzrhythmusstorung", u"aritmi"},
    {u"diabetes mellitus", u"diyabet"},
    {u"niereninsuffizienz", u"bobrek yetmezligi"},
    {u"leberinsuffizienz", u"karaciger yetmezligi"},
    {u"schwangerschaft", u"gebelik"},
    {u"lungenembolie", u"pulmoner emboli"},
    {u"tiefe venenthrombose", u"derin ven trombozu"},
    {u"schlaganfall", u"inme"},
    {u"herzinfarkt", u"miyokard enfarktusu"},
    {u"blutgerinnung", u"koagulasyon"},
    {u"gerinnungshemmend", u"antikoagulan"},
    {u"heart failure", u"kalp yetmezligi"},
    {u"atrial fibrillation", u"atriyal fibrilasyon"},
    {u"renal failure", u"bobrek yetmezligi"},
    {u"kidney failure", u"bobrek yetmezligi"},
    {u"liver failure", u"karaciger yetmezligi"},
    {u"anticoagulation", u"antikoagulasyon"},
    {u"anticoagulant", u"antikoagulan"},
    {u"stroke", u"inme"},
    {u"seizure", u"nobet"},
};

// Applied after lowercasing, so lowercase letters are enough. The second row takes the combining
// dot off an i, which would otherwise turn into a blank and split the word. The last two rows map
// to nothing for the same reason: "ab®c" folds to "abc", not "ab c".
const char16_t* const letterRows[][2] = {
    {u"\u0131", u"i"}, {u"i\u0307", u"i"}, {u"\u011f", u"g"}, {u"\u00fc", u"u"}, {u"\u015f", u"s"},
    {u"\u00f6", u"o"}, {u"\u00e7", u"c"},  {u"\u00e2", u"a"}, {u"\u00ee", u"i"}, {u"\u00fb", u"u"},
    {u"\u00e4", u"a"}, {u"\u00df", u"ss"}, {u"\u00ae", u""},  {u"\u2122", u""},
};

// The position is the slot in an entry's titles and subtitles, so this order must agree with
// slot().
const QStringList langs = {QStringLiteral("tr"), QStringLiteral("en"), QStringLiteral("de")};

// A lookup that hands back its own key counts as no text, which keeps the key's words out of the
// blob.
std::optional<QString> localizedOrNull(const QString& key, const QString& lang) {
    const QString text = i18n::t(key, lang);
    return text == key ? std::nullopt : std::optional<QString>(text);
}

// Null and empty parts are dropped before joining, so callers can push optional texts unchecked
// and no doubled blanks arise from them.
QString joined(const QList<std::optional<QString>>& parts) {
    QStringList kept;
    for (const auto& part : parts) {
        if (part && !part->isEmpty()) {
            kept.append(*part);
        }
    }
    return kept.join(QLatin1Char(' '));
}

// The raw text of the entry being built, for Entry::rawText.
QString& lastRawText() {
    // One string shared by all entries: blobOf() or the market product loop sets it, and
    // appendEntry() copies it into the entry. It must be set anew before each append, or an entry
    // would carry the text of the one before. It has no lock, so indexes are to be built on one
    // thread at a time.
    static QString text;
    return text;
}

// Normalises after joining, not part by part, so a rewrite of two words can match across a seam: a
// part ending in "heart" followed by one starting with "failure" gives "kalp yetmezligi". The
// order of the parts can therefore change the blob. Also leaves the joined text in lastRawText()
// for the next appendEntry().
QString blobOf(const QList<std::optional<QString>>& parts) {
    lastRawText() = joined(parts);
    return normalize(lastRawText());
}

// Counts UTF-16 units of the raw text, before normalising, so the cut can fall inside a word; the
// rest of that word is then not searchable from this part.
QString cut(const QString& text, int n) {
    return text.size() > n ? text.left(n) : text;
}

// Slot 0 is the catalog's inline text itself; the English and German slots are looked up by key,
// with the inline text handed over as the fallback.
std::array<QString, 3> plainTitles(const QString& key, const QString& inlineText) {
    return {i18n::plainText(inlineText), i18n::tFallbackPlain(key, inlineText, langs[1]),
            i18n::tFallbackPlain(key, inlineText, langs[2])};
}

// Follows the keys down from root and returns a pointer into it, or null when a step is missing or
// the value reached is not an object. root must outlive the result.
const Json* walk(const Json& root, const QStringList& path) {
    const Json* node = &root;
    for (const QString& step : path) {
        // The test has to come before the access below: operator[] on a const JSON object requires
        // the key to exist.
        if (!node->is_object() || !node->contains(step.toStdString())) {
            return nullptr;
        }
        node = &(*node)[step.toStdString()];
    }
    return node->is_object() ? node : nullptr;
}

// Missing, non-string and empty values all come back as null, so a malformed translation is left
// out instead of throwing from get().
std::optional<QString> textMember(const Json& object, const char* key) {
    if (!object.contains(key) || !object[key].is_string() ||
        object[key].get<std::string>().empty()) {
        return std::nullopt;
    }
    return QString::fromStdString(object[key].get<std::string>());
}

// Inverts the table from term to tags into tag to terms. The terms under a tag keep the table's
// order.
QHash<QString, QStringList> tagToKeywords() {
    QHash<QString, QStringList> out;
    for (const auto& entry : drug_search::layTermTags()) {
        for (const QString& tag : entry.tags) {
            out[tag].append(entry.term);
        }
    }
    return out;
}

// Any language but English and German falls to slot 0, the Turkish texts.
int slot(const QString& lang) {
    return lang == QLatin1String("en") ? 1 : lang == QLatin1String("de") ? 2 : 0;
}

// The number indexes Groups::lists and Groups::totals. Checklists and wizards share group 3, so
// their hits are sorted and cut together.
int groupOf(SearchResultType type) {
    switch (type) {
    case SearchResultType::calculator:
        return 0;
    case SearchResultType::drug:
        return 1;
    case SearchResultType::flowchart:
        return 2;
    case SearchResultType::checklist:
    case SearchResultType::wizard:
        return 3;
    case SearchResultType::marketProduct:
        return 4;
    }
    return 0;
}

QString lowerCaseImpl(const QString& text) {
    QList<uint> codePoints = text.toUcs4();
    for (uint& c : codePoints) {
        c = c == 0x130 ? uint('i') : uint(QChar::toLower(char32_t(c)));
    }
    // The list has no terminating zero, so its size is passed along; uint and char32_t have the
    // same width here.
    return QString::fromUcs4(reinterpret_cast<const char32_t*>(codePoints.constData()),
                             codePoints.size());
}

// N is deduced from the table, so a new row needs no count changed. fromUtf16 reads up to the
// literal's terminating zero, so an empty literal gives an empty string.
template <size_t N> QList<std::pair<QString, QString>> rowsOf(const char16_t* const (&rows)[N][2]) {
    QList<std::pair<QString, QString>> out;
    for (const auto& row : rows) {
        out.append({QString::fromUtf16(row[0]), QString::fromUtf16(row[1])});
    }
    return out;
}

} // namespace

QString lowerCase(const QString& text) {
    return lowerCaseImpl(text);
}

// The letter rows must run before the pattern, which would turn a "ş" into a blank. Example: "Yaş
// (2-5)" is lowered to "yaş (2-5)", becomes "yas (2-5)", then "yas 2 5 " and, trimmed, "yas 2 5".
// A letter with no row that is not a-z becomes a blank: "café au" gives "caf au". Text without
// letters or digits gives an empty string.
QString fold(const QString& text) {
    static const auto rows = rowsOf(letterRows);
    QString s = lowerCase(text);
    for (const auto& [from, to] : rows) {
        s.replace(from, to);
    }
    static const QRegularExpression other(QStringLiteral("[^a-z0-9]+"));
    s.replace(other, QStringLiteral(" "));
    return s.trimmed();
}

// Expects lowercase text, since the matching is case-sensitive. Rows also match inside longer
// words, as there is no test for word boundaries.
QString rewrite(const QString& lowered) {
    static const auto rows = rowsOf(rewriteRows);
    QString s = lowered;
    for (const auto& [from, to] : rows) {
        s.replace(from, to);
    }
    return s;
}

// Rewriting sees the text before punctuation is folded, so "Heart Failure" gives "kalp
// yetmezligi", while "heart-failure" matches no row and ends as "heart failure". Marked letters in
// the results are folded last: "cellulitis" becomes "selülit" and then "selulit".
QString normalize(const QString& text) {
    return fold(rewrite(lowerCase(text).trimmed()));
}

namespace {
// Must follow the blobOf() call for the same entry with no other in between. An Entry built in the
// argument list meets this, because arguments are evaluated before the body runs.
void appendEntry(QList<Entry>& index, Entry entry) {
    entry.rawText = lastRawText();
    index.append(std::move(entry));
}
} // namespace

// Entries come out by kind, in the order of the loops below, and within a kind in catalog order.
// runSearch() keeps this order among equal scores, so moving a loop can change a ranking.
QList<Entry> buildIndex(const ContentCatalog& catalog) {
    // Declared first and held until the return, so that it spans the i18n lookups below.
    const OverlayScope overlay(catalog);
    const QHash<QString, QStringList> layTerms = tagToKeywords();
    QList<Entry> index;
    for (const CalculatorPtr& calc : catalog.calculators()) {
        const QString base = QStringLiteral("calcs.") + calc->id;
        QList<std::optional<QString>> parts;
        for (const QString& lang : langs) {
            // Only ext_desc goes through localizedOrNull(); for the other three, whatever the
            // lookup returns is taken as it is.
            parts << i18n::t(base + ".title", lang) << i18n::t(base + ".short", lang)
                  << i18n::t(base + ".desc", lang) << localizedOrNull(base + ".ext_desc", lang);
        }
        for (const QString& keyword : calc->keywords) {
            parts << keyword;
        }
        // The raw category goes in beside its translations, so a query can match either.
        parts << calc->category;
        for (const QString& lang : langs) {
            parts << localizedOrNull("categories." + calc->category, lang);
        }
        Entry e{calc->id, SearchResultType::calculator, "/calc/" + calc->id, {}, {}, {}, {}};
        for (int l = 0; l < 3; ++l) {
            e.titles[l] = i18n::t(base + ".title", langs[l]);
            e.subtitles[l] = i18n::t(base + ".desc", langs[l]);
        }
        e.blob = blobOf(parts);
        appendEntry(index, e);
    }
    for (const Drug& d : catalog.drugs()) {
        const QString base = QStringLiteral("drugs.") + d.id() + ".";
        // The key is the drug's base plus the field name; the inline text is the fallback.
        auto tf = [&](const char* field, const QString& inlineText, const QString& lang) {
            return i18n::tFallback(base + field, inlineText, lang);
        };
        QList<std::optional<QString>> parts;
        parts << d.genericName() << d.subcategory() << d.category() << d.brandNames().join(' ')
              << d.searchAliases().join(' ') << d.indications() << d.mechanism() << d.dosing()
              << d.contraindications() << d.sideEffects() << d.interactions() << d.monitoring();
        const QString en = langs[1];
        parts << tf("genericName", d.genericName(), en) << tf("subcategory", d.subcategory(), en)
              << tf("indications", d.indications(), en) << tf("mechanism", d.mechanism(), en)
              << tf("dosing", d.dosing(), en) << tf("sideEffects", d.sideEffects(), en)
              << tf("contraindications", d.contraindications(), en)
              << tf("monitoring", d.monitoring(), en);
        const QString de = langs[2];
        // The German fields differ from the English ones in order and in taking the interactions
        // as well.
        parts << tf("genericName", d.genericName(), de) << tf("subcategory", d.subcategory(), de)
              << tf("indications", d.indications(), de) << tf("mechanism", d.mechanism(), de)
              << tf("contraindications", d.contraindications(), de)
              << tf("sideEffects", d.sideEffects(), de) << tf("dosing", d.dosing(), de)
              << tf("monitoring", d.monitoring(), de) << tf("interactions", d.interactions(), de);
        for (const QString& lang : langs) {
            parts << localizedOrNull("drugCategories." + d.category(), lang);
        }
        parts << d.clinicalTags().join(' ');
        // Lets lay words find a drug through its clinical tags. A tag without lay terms yields an
        // empty list and adds nothing. A term reached by two tags goes in twice, which doesn't
        // raise the score, as the blob is only tested for containing a term.
        for (const QString& tag : d.clinicalTags()) {
            for (const QString& term : layTerms.value(tag)) {
                parts << term;
            }
        }
        Entry e{d.id(),
                SearchResultType::drug,
                "/drugs/" + d.id(),
                plainTitles(base + "genericName", d.genericName()),
                plainTitles(base + "subcategory", d.subcategory()),
                blobOf(parts),
                d.brandNames()};
        appendEntry(index, e);
    }
    for (const ClinicalFlowchart& f : catalog.flowcharts()) {
        const QString base = QStringLiteral("flowcharts.") + f.id() + ".";
        QList<std::optional<QString>> parts;
        parts << f.title() << f.subtitle() << f.keywords().join(' ') << f.category() << f.overview()
              << f.initialAssessment() << f.decisionPoints() << f.management() << f.keyPearls()
              << f.disposition();
        for (const QString& lang : {langs[1], langs[2]}) {
            parts << i18n::tFallback(base + "title", f.title(), lang)
                  << i18n::tFallback(base + "subtitle", f.subtitle(), lang)
                  << i18n::tFallback(base + "overview", f.overview(), lang)
                  << i18n::tFallback(base + "initialAssessment", f.initialAssessment(), lang)
                  << i18n::tFallback(base + "decisionPoints", f.decisionPoints(), lang)
                  << i18n::tFallback(base + "management", f.management(), lang)
                  << i18n::tFallback(base + "keyPearls", f.keyPearls(), lang)
                  << i18n::tFallback(base + "disposition", f.disposition(), lang);
        }
        appendEntry(index, Entry{f.id(),
                                 SearchResultType::flowchart,
                                 "/flowcharts/" + f.id(),
                                 plainTitles(base + "title", f.title()),
                                 plainTitles(base + "subtitle", f.subtitle()),
                                 blobOf(parts),
                                 {}});
    }
    for (const AssistantChecklist& c : catalog.checklists()) {
        const QString base = QStringLiteral("assistants.") + c.id() + ".";
        QList<std::optional<QString>> parts;
        parts << c.title() << c.subtitle() << c.category();
        // Titles, sections and hints are gathered in separate passes, so the blob holds them
        // grouped by field, not by item.
        for (const ChecklistItem& item : c.items()) {
            parts << item.title();
        }
        for (const ChecklistItem& item : c.items()) {
            parts << item.section().value_or(QString());
        }
        for (const ChecklistItem& item : c.items()) {
            for (const QString& hint : item.hints().value_or(QStringList())) {
                parts << cut(hint, 80);
            }
        }
        for (const QString& lang : {langs[1], langs[2]}) {
            // Reads the overlay's JSON directly, as the items are keyed objects to be listed and
            // not single texts to look up. A language without this branch gives null and adds no
            // items.
            if (const Json* items =
                    walk(catalog.localizations(), {lang, "assistants", c.id(), "items"})) {
                // Json is the ordered kind, so the items come in the order they were inserted, not
                // sorted by key.
                for (const auto& [key, value] : items->items()) {
                    if (!value.is_object()) {
                        continue;
                    }
                    parts << textMember(value, "title") << textMember(value, "section");
                    if (value.contains("hints") && value["hints"].is_array()) {
                        for (const Json& hint : value["hints"]) {
                            if (hint.is_string() && !hint.get<std::string>().empty()) {
                                parts << cut(QString::fromStdString(hint.get<std::string>()), 80);
                            }
                        }
                    }
                }
            }
            parts << i18n::tFallback(base + "title", c.title(), lang)
                  << i18n::tFallback(base + "subtitle", c.subtitle(), lang);
        }
        appendEntry(index, Entry{c.id(),
                                 SearchResultType::checklist,
                                 "/assistants/checklist/" + c.id(),
                                 plainTitles(base + "title", c.title()),
                                 plainTitles(base + "subtitle", c.subtitle()),
                                 blobOf(parts),
                                 {}});
    }
    for (const AssistantWizard& w : catalog.wizards()) {
        const QString base = QStringLiteral("assistants.") + w.id() + ".";
        QList<std::optional<QString>> parts;
        parts << w.title() << w.subtitle() << w.category();
        for (const DiagnosticNode& node : w.nodes()) {
            parts << node.question();
        }
        for (const DiagnosticNode& node : w.nodes()) {
            // The limits differ by source: info is cut at 80 units here and at 100 in
            // translations, conclusions at 120 here and at 150 there.
            parts << cut(node.info().value_or(QString()), 80);
        }
        for (const DiagnosticNode& node : w.nodes()) {
            for (const DiagnosticOption& option : node.options()) {
                parts << option.label();
            }
        }
        for (const DiagnosticNode& node : w.nodes()) {
            for (const DiagnosticOption& option : node.options()) {
                if (option.conclusion()) {
                    parts << cut(*option.conclusion(), 120);
                }
            }
        }
        for (const QString& lang : {langs[1], langs[2]}) {
            parts << i18n::tFallback(base + "title", w.title(), lang)
                  << i18n::tFallback(base + "subtitle", w.subtitle(), lang);
            if (const Json* nodes =
                    walk(catalog.localizations(), {lang, "assistants", w.id(), "nodes"})) {
                for (const auto& [key, value] : nodes->items()) {
                    if (!value.is_object()) {
                        continue;
                    }
                    parts << textMember(value, "question");
                    if (auto info = textMember(value, "info")) {
                        parts << cut(*info, 100);
                    }
                    // The question and info are already added at this point, so a node without
                    // options still counts with those.
                    if (!value.contains("options")) {
                        continue;
                    }
                    const Json& options = value["options"];
                    // Options may be an array or an object keyed by name. Pointers to both kinds
                    // go into one list, so the loop below serves either; any other type leaves it
                    // empty.
                    QList<const Json*> answers;
                    if (options.is_array()) {
                        for (const Json& option : options) {
                            answers << &option;
                        }
                    } else if (options.is_object()) {
                        for (const auto& [k, option] : options.items()) {
                            answers << &option;
                        }
                    }
                    for (const Json* answer : answers) {
                        if (!answer->is_object()) {
                            continue;
                        }
                        parts << textMember(*answer, "label");
                        if (auto conclusion = textMember(*answer, "conclusion")) {
                            parts << cut(*conclusion, 150);
                        }
                    }
                }
            }
        }
        appendEntry(index, Entry{w.id(),
                                 SearchResultType::wizard,
                                 "/assistants/wizard/" + w.id(),
                                 plainTitles(base + "title", w.title()),
                                 plainTitles(base + "subtitle", w.subtitle()),
                                 blobOf(parts),
                                 {}});
    }
    for (const MarketProduct& p : catalog.marketProducts()) {
        const QString text = p.brandName() + " " + p.activeIngredient() + " " + p.atcCode() + " " +
                             p.barcode().value_or(QString());
        // Set by hand because blobOf() is not used here: product texts are folded but not
        // rewritten, so names stay as spelled. Without a barcode the raw text ends in a blank,
        // which fold() trims from the blob.
        lastRawText() = text;
        appendEntry(index, Entry{p.id(),
                                 SearchResultType::marketProduct,
                                 "/market-products/" + p.id(),
                                 {p.brandName(), p.brandName(), p.brandName()},
                                 {p.activeIngredient(), p.activeIngredient(), p.activeIngredient()},
                                 fold(text),
                                 {}});
    }
    // Titles are folded without rewriting, while the query is rewritten. The query "stroke"
    // becomes "inme", so an English title "Stroke" is matched through the blob and not as a title.
    for (Entry& e : index) {
        for (int l = 0; l < 3; ++l) {
            e.foldedTitles[l] = fold(e.titles[l]);
            e.foldedSubtitles[l] = fold(e.subtitles[l]);
        }
    }
    return index;
}

// Scores each entry, drops those with no match, then sorts and shortens each group. Worked
// example: the query "heart failure" becomes "kalp yetmezligi". A title equal to it scores 200,
// plus 60 for holding both terms, 30 for starting with "kalp" and 20 for containing "yetmezligi".
// With both terms in the blob and none in the subtitle, that adds 5 twice, for 320.
Groups runSearch(const QList<Entry>& index, const QString& query,
                 std::optional<SearchResultType> filter, const QString& lang) {
    Groups groups;
    const QString q = normalize(query);
    if (q.isEmpty()) {
        return groups;
    }
    QStringList terms;
    for (const QString& piece : q.split(QRegularExpression(QStringLiteral("\\s+")))) {
        // One-character pieces are no terms of their own but stay in q, so they still count in the
        // comparison with the whole title. A query such as "a b" leaves no terms and finds
        // nothing.
        if (piece.size() >= 2) {
            terms << piece;
        }
    }
    if (terms.isEmpty()) {
        return groups;
    }
    const auto isAssistant = [](SearchResultType t) {
        return t == SearchResultType::checklist || t == SearchResultType::wizard;
    };
    for (const Entry& e : index) {
        // A filter on checklists or wizards lets both through, as they share a group.
        if (filter && !(*filter == e.type || (isAssistant(*filter) && isAssistant(e.type)))) {
            continue;
        }
        const QString& title = e.foldedTitles[slot(lang)];
        const QString& subtitle = e.foldedSubtitles[slot(lang)];
        // Equality and containment exclude each other, so an exact title gets 200 and not 300.
        int score = title == q ? 200 : title.contains(q) ? 100 : 0;
        // Starts false for a single term, so the bonus of 60 needs at least two. It rewards titles
        // that hold the terms in another order: "yetmezligi kalp" misses "kalp yetmezligi" as a
        // whole but still earns it.
        bool all = terms.size() > 1;
        for (const QString& term : terms) {
            all = all && title.contains(term);
        }
        score += all ? 60 : 0;
        // Terms are not made unique, so a word typed twice scores twice.
        for (const QString& term : terms) {
            if (title.contains(term)) {
                score += title.startsWith(term) ? 30 : 20;
            }
            score += subtitle.contains(term) ? 10 : 0;
            score += e.blob.contains(term) ? 5 : 0;
        }
        if (score >= 1) {
            groups.lists[groupOf(e.type)].append(Hit{e.id, score});
        }
    }
    for (int g = 0; g < 5; ++g) {
        auto& list = groups.lists[g];
        // Taken before the list is shortened, so it counts all hits: 20 hits without a filter give
        // a total of 20 and a list of 8.
        groups.totals[g] = int(list.size());
        // Must be stable: equal scores keep their index order, which makes the result repeatable.
        std::stable_sort(list.begin(), list.end(),
                         [](const Hit& a, const Hit& b) { return a.score > b.score; });
        const bool selected = filter && groupOf(*filter) == g;
        // The group named by the filter keeps its whole list. For a wizard filter that is group 3,
        // checklists included.
        if (!selected && list.size() > 8) {
            list = list.mid(0, 8);
        }
    }
    return groups;
}

// Keeps ids, scores and totals, so that == compares just these. The pointers and the totals must
// both follow the numbering of groupOf().
Groups shapeOf(const SearchResultGroups& groups) {
    Groups out;
    const QList<SearchResult>* lists[] = {&groups.calculators, &groups.drugs, &groups.flowcharts,
                                          &groups.assistants, &groups.marketProducts};
    for (int g = 0; g < 5; ++g) {
        for (const SearchResult& r : *lists[g]) {
            out.lists[g].append(Hit{r.entry.id(), r.score});
        }
    }
    out.totals = {groups.calculatorsTotal, groups.drugsTotal, groups.flowchartsTotal,
                  groups.assistantsTotal, groups.marketProductsTotal};
    return out;
}

} // namespace search_reference
