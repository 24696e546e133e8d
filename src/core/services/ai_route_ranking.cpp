/*
 * Ranks a catalog's flowcharts, wizards and calculators against a free-text question and merges
 * such local hits with remote ones. Question and items go through the same tokeniser, and the
 * score adds up points for title, phrase and single-word matches. The data derived from a catalog
 * (index, tokenised candidates, request JSON, translation tables) is built on demand and kept in a
 * CatalogRouting, which routingFor shares between callers through a cache that does not keep the
 * catalog alive. One mutex guards that cache and each CatalogRouting has another for its own
 * tables.
 */
#include "core/services/ai_route_ranking.h"

#include "core/data/l10n/i18n.h"
#include "core/data/search_index.h"
#include "core/services/canonical_json.h"

#include <QHash>
#include <QMutex>
#include <QMutexLocker>

#include <algorithm>
#include <array>
#include <map>
#include <mutex>
#include <utility>
#include <vector>

namespace ai_route {

namespace {

using Json = nlohmann::ordered_json;

// Already in search form, like the tokens they are compared with.
const QSet<QString>& stopWords() {
    static const QSet<QString> words = {
        QStringLiteral("bir"),   QStringLiteral("ve"),      QStringLiteral("ile"),
        QStringLiteral("icin"),  QStringLiteral("olan"),    QStringLiteral("hasta"),
        QStringLiteral("geldi"), QStringLiteral("var"),     QStringLiteral("bu"),
        QStringLiteral("the"),   QStringLiteral("and"),     QStringLiteral("with"),
        QStringLiteral("for"),   QStringLiteral("patient"), QStringLiteral("has"),
        QStringLiteral("der"),   QStringLiteral("die"),     QStringLiteral("das"),
        QStringLiteral("und"),   QStringLiteral("mit"),     QStringLiteral("ein"),
        QStringLiteral("eine"),
    };
    return words;
}

// Longer forms stand before the shorter forms they end with; the order decides.
constexpr std::array<const char*, 22> locativeSuffixes = {
    "lerindeki", "larindaki", "lerinde", "larinda", "lerde", "larda", "indeki", "indaki",
    "undeki",    "undaki",    "inde",    "inda",    "unde",  "unda",  "den",    "dan",
    "ten",       "tan",       "de",      "da",      "te",    "ta",
};

// Counted in characters of the search form; single letters are dropped.
constexpr qsizetype minTokenLength = 2;
// What must be left once a suffix is cut: "evde" stays whole, because without "de" just two
// letters would remain.
constexpr qsizetype minStemLength = 3;

// Yields each token once, in the order of first occurrence, which the phrase comparison relies on.
// Suffixes are cut for the code "tr" alone, so a question and the items it is compared with have
// to be tokenised with the same language.
QStringList tokensOfPieces(QStringView normalized, const QString& lang) {
    const bool turkish = lang == QLatin1String("tr");
    const QSet<QString>& stops = stopWords();
    QStringList tokens;
    QSet<QString> taken;
    for (const QStringView piece : normalized.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        if (piece.size() < minTokenLength) {
            continue;
        }
        QString token = piece.toString();
        if (turkish) {
            token = stripTurkishLocative(token);
            if (token.size() < minTokenLength) {
                continue;
            }
        }
        // Tested after the suffix is cut, so that inflected stop words go too: "hastada" becomes
        // "hasta" and is dropped. Two inflected forms of one word likewise count as one token.
        if (stops.contains(token) || taken.contains(token)) {
            continue;
        }
        taken.insert(token);
        tokens.append(std::move(token));
    }
    return tokens;
}

QSet<QString> setOf(const QStringList& tokens) {
    return QSet<QString>(tokens.cbegin(), tokens.cend());
}

// The table is indexed by the enum's numeric value, so its order has to be that of AiMatchType. It
// is built once, and callers get references into it.
const QString& wireType(AiMatchType type) {
    static const std::array<QString, 3> words = {ai_match_type::wireWord(AiMatchType::flowchart),
                                                 ai_match_type::wireWord(AiMatchType::wizard),
                                                 ai_match_type::wireWord(AiMatchType::calculator)};
    return words[static_cast<size_t>(type)];
}

// The bits are those of the kind masks used throughout: 1 flowchart, 2 wizard, 4 calculator. A
// mask of 5 thus gives flowcharts and calculators; a mask of 0 gives the empty set.
SearchResultTypeSet indexKinds(int mask) {
    SearchResultTypeSet kinds;
    if (mask & 1) {
        kinds.insert(SearchResultType::flowchart);
    }
    if (mask & 2) {
        kinds.insert(SearchResultType::wizard);
    }
    if (mask & 4) {
        kinds.insert(SearchResultType::calculator);
    }
    return kinds;
}

std::string utf8(const QString& text) {
    return text.toStdString();
}

Json textList(const QStringList& texts) {
    Json list = Json::array();
    for (const QString& text : texts) {
        list.push_back(utf8(text));
    }
    return list;
}

// The weak per-catalog cache: entries whose catalog is gone are dropped at each use.
struct CacheSlot {
    std::weak_ptr<const ContentCatalog> catalog;
    std::shared_ptr<const CatalogRouting> routing;
};

std::mutex& cacheMutex() {
    static std::mutex mutex;
    return mutex;
}

// To be touched only with cacheMutex() held.
std::vector<CacheSlot>& cacheEntries() {
    static std::vector<CacheSlot> entries;
    return entries;
}

// Drops the entries of catalogs that are gone; the caller holds the cache mutex. The routing
// data is released after the lock, by the caller's copy going out of scope.
std::vector<std::shared_ptr<const CatalogRouting>> pruneLocked() {
    std::vector<std::shared_ptr<const CatalogRouting>> released;
    auto& entries = cacheEntries();
    for (auto it = entries.begin(); it != entries.end();) {
        if (it->catalog.expired()) {
            // The routing is moved out before the slot is erased, so the erase does not destroy
            // its indexes and token lists under the lock.
            released.push_back(std::move(it->routing));
            it = entries.erase(it);
        } else {
            ++it;
        }
    }
    return released;
}

// Compares the control blocks, not the addresses. This works for an expired weak pointer as well,
// and a new catalog that happens to lie at a freed one's address is not taken for it.
bool sameOwner(const std::weak_ptr<const ContentCatalog>& a, const ContentCatalogPtr& b) {
    return !a.owner_before(b) && !b.owner_before(a);
}

} // namespace

// --- Tokens ---

QString stripTurkishLocative(const QString& token) {
    for (const char* suffix : locativeSuffixes) {
        const QLatin1String tail(suffix);
        // A suffix that leaves too short a stem is passed over and the search goes on with shorter
        // ones: "elinde" without "inde" would be "el", so "de" is cut and "elin" remains.
        // "hastanelerinde" loses "lerinde" at once and gives "hastane".
        if (token.endsWith(tail) && token.size() - tail.size() >= minStemLength) {
            return token.left(token.size() - tail.size());
        }
    }
    return token;
}

QStringList meaningfulTokens(QStringView text, const QString& lang) {
    const QString normalized = search_index::corSearchNormalize(text);
    return tokensOfPieces(normalized, lang);
}

// For text that is in search form already, such as an entry's blob; it skips the normalising step
// of meaningfulTokens and is otherwise the same.
QStringList meaningfulTokensOfNormalized(QStringView normalized, const QString& lang) {
    return tokensOfPieces(normalized, lang);
}

// True if b occurs in a as an unbroken run in the same order: [a, b, c] contains [b, c] but not
// [a, c]. An empty b is contained in nothing, so an item without tokens cannot earn phrase points.
bool containsPhrase(const QStringList& a, const QStringList& b) {
    if (b.isEmpty() || b.size() > a.size()) {
        return false;
    }
    for (qsizetype start = 0; start + b.size() <= a.size(); ++start) {
        if (std::equal(b.cbegin(), b.cend(), a.cbegin() + start)) {
            return true;
        }
    }
    return false;
}

// --- Scoring ---

ScoringTokens scoringTokens(const QString& title, const QString& subtitle,
                            const QString& normalizedBlob, const QStringList& priorityPhrases,
                            const QString& lang) {
    ScoringTokens tokens;
    // The title stays an ordered list, since scoring looks for runs in it and treats its first
    // word apart. For the subtitle and the blob the scoring asks just whether a word occurs, so
    // sets will do.
    tokens.title = meaningfulTokens(title, lang);
    tokens.titleText = tokens.title.join(QLatin1Char(' '));
    tokens.subtitle = setOf(meaningfulTokens(subtitle, lang));
    tokens.blob = setOf(meaningfulTokensOfNormalized(normalizedBlob, lang));
    for (const QString& phrase : priorityPhrases) {
        QStringList phraseTokens = meaningfulTokens(phrase, lang);
        // A phrase made up of stop words or single letters leaves no tokens and is skipped, which
        // keeps phrases and phraseTexts in step.
        if (phraseTokens.isEmpty()) {
            continue;
        }
        for (const QString& token : phraseTokens) {
            tokens.phraseTokens.insert(token);
        }
        tokens.phraseTexts.append(phraseTokens.join(QLatin1Char(' ')));
        tokens.phrases.append(std::move(phraseTokens));
    }
    return tokens;
}

// The queryText must be queryTokens joined by single blanks, as titleText and phraseTexts are
// built. Example: the query "heart failure" against an item with that title, the same priority
// phrase, both words in the blob and no subtitle gets 240 + 180 for the whole texts, 2 * 35 for
// phrase words, 30 + 25 for title words, 2 * 3 for the blob, 80 for full coverage and 100 for all
// words in phrases, 731 together.
int localScore(const ScoringTokens& candidate, const QStringList& queryTokens,
               const QString& queryText) {
    if (queryTokens.isEmpty()) {
        return 0;
    }
    int score = 0;
    if (candidate.titleText == queryText) {
        score += 240;
    } else if (containsPhrase(candidate.title, queryTokens)) {
        score += 120;
    }

    if (candidate.phraseTexts.contains(queryText)) {
        score += 180;
    } else {
        for (const QStringList& phrase : candidate.phrases) {
            // One-word phrases are left out here: such a phrase would lie in every query that has
            // the word, which already earns its points in the loop below. Containment counts in
            // both directions, so a longer question around a phrase and a part of a phrase both
            // qualify.
            if (phrase.size() >= 2 &&
                (containsPhrase(phrase, queryTokens) || containsPhrase(queryTokens, phrase))) {
                score += 120;
                // The points are given once, however many phrases match.
                break;
            }
        }
    }

    qsizetype matched = 0;
    bool allInPhrases = true;
    for (const QString& token : queryTokens) {
        const bool inPhrases = candidate.phraseTokens.contains(token);
        const bool inTitle = candidate.title.contains(token);
        const bool inSubtitle = candidate.subtitle.contains(token);
        const bool inBlob = candidate.blob.contains(token);
        if (inPhrases) {
            score += 35;
        } else {
            allInPhrases = false;
        }
        if (inTitle) {
            // inTitle implies that the title has a first token, so first() is valid here.
            score += token == candidate.title.first() ? 30 : 25;
        }
        if (inSubtitle) {
            score += 12;
        }
        if (inBlob) {
            score += 3;
        }
        // A word counts as matched once, even if it was found in several places; the points above
        // do add up.
        if (inPhrases || inTitle || inSubtitle || inBlob) {
            ++matched;
        }
    }

    const qsizetype count = queryTokens.size();
    // A question of three or more words needs two of them to match. One common word in the blob
    // would otherwise make an item a hit, and the points gathered so far are dropped.
    if (count >= 3 && matched < 2) {
        return 0;
    }
    if (matched == count) {
        // Two of three words matched give 20 (4 >= 3), two of five give nothing (4 < 5), and the
        // full 80 needs every word.
        score += 80;
    } else if (2 * matched >= count) {
        score += 20;
    }
    if (allInPhrases) {
        score += 100;
    }
    return score;
}

double confidenceOfScore(int score) {
    // A score of 200 becomes 0.5; from 400 on the confidence is 1, so strong hits can share a
    // confidence though their scores differ.
    return std::clamp(double(score) / 400.0, 0.0, 1.0);
}

// --- Kinds ---

int kindMask(const std::optional<AiMatchTypeSet>& allowed) {
    // No set at all means every kind; a set that is present is taken as it is.
    return allowed ? allowed->mask() : AiMatchTypeSet::all().mask();
}

std::optional<AiMatchType> matchTypeOf(SearchResultType type) {
    switch (type) {
    case SearchResultType::flowchart:
        return AiMatchType::flowchart;
    case SearchResultType::wizard:
        return AiMatchType::wizard;
    case SearchResultType::calculator:
        return AiMatchType::calculator;
    // Drugs, checklists and market products have no AI match type and so do not become candidates.
    default:
        return std::nullopt;
    }
}

// Flowcharts, wizards and calculators may share an id, so the kind is part of the key.
QString matchKey(AiMatchType type, const QString& id) {
    return wireType(type) + QLatin1Char(':') + id;
}

// --- The per-catalog cache ---

struct CatalogRouting::State {
    // Weak, so that cached routing data does not keep a replaced catalog in memory. Each public
    // method locks it for the length of its call.
    std::weak_ptr<const ContentCatalog> catalog;
    // The first item of each id, by list position.
    QHash<QString, qsizetype> flowchartAt;
    QHash<QString, qsizetype> wizardAt;
    QHash<QString, qsizetype> calculatorAt;

    // Guards the four lazily filled tables below. The position tables above are filled in the
    // constructor and then just read.
    mutable QMutex mutex;
    // The cached values are shared pointers, so a caller can go on reading its result without the
    // mutex while other keys are added.
    mutable std::map<int, std::shared_ptr<const SearchIndex>> indexes;
    mutable std::map<std::pair<int, QString>, std::shared_ptr<const QList<RouteCandidate>>>
        candidates;
    mutable std::map<std::pair<int, QString>, std::shared_ptr<const std::string>> items;
    mutable QHash<QString, TextNodePtr> tables;

    // The lookups below expect the mutex held and the catalog alive.

    const TextNodePtr& tableLocked(const ContentCatalog& c, const QString& lang) const {
        auto it = tables.find(lang);
        if (it == tables.end()) {
            it = tables.insert(lang, i18n::langMapWith(c.localizationTree(), lang));
        }
        return it.value();
    }

    // i18n::t against the catalog's own translations.
    QString tLocked(const ContentCatalog& c, const QString& key, const QString& lang) const {
        // A key without a text comes back as the key itself, which fallbackPlainLocked uses to
        // detect a missing translation.
        return i18n::textOf(i18n::nodeAt(tableLocked(c, lang), key)).value_or(key);
    }

    // i18n::tFallbackPlain against the catalog's own translations.
    QString fallbackPlainLocked(const ContentCatalog& c, const QString& key,
                                const QString& inlineText, const QString& lang) const {
        // The inline text is the Turkish one, so "tr" needs no lookup; other languages fall back
        // to it when the translation is missing.
        if (lang == QLatin1String("tr")) {
            return i18n::plainText(inlineText);
        }
        const QString text = tLocked(c, key, lang);
        return i18n::plainText(text == key ? inlineText : text);
    }

    QString calculatorTitleLocked(const ContentCatalog& c, const QString& id,
                                  const QString& lang) const {
        // There is no inline text to fall back on: an untranslated title is the key,
        // "calcs.<id>.title".
        return tLocked(c, QStringLiteral("calcs.") + id + QStringLiteral(".title"), lang);
    }

    QString flowchartTextLocked(const ContentCatalog& c, const ClinicalFlowchart& flowchart,
                                bool subtitle, const QString& lang) const {
        return fallbackPlainLocked(
            c,
            QStringLiteral("flowcharts.") + flowchart.id() +
                (subtitle ? QStringLiteral(".subtitle") : QStringLiteral(".title")),
            subtitle ? flowchart.subtitle() : flowchart.title(), lang);
    }

    QString wizardTextLocked(const ContentCatalog& c, const AssistantWizard& wizard, bool subtitle,
                             const QString& lang) const {
        return fallbackPlainLocked(
            c,
            QStringLiteral("assistants.") + wizard.id() +
                (subtitle ? QStringLiteral(".subtitle") : QStringLiteral(".title")),
            subtitle ? wizard.subtitle() : wizard.title(), lang);
    }

    // Kept by mask alone, because an entry carries its texts in all three languages.
    std::shared_ptr<const SearchIndex> indexLocked(const ContentCatalog& c, int mask) const {
        auto it = indexes.find(mask);
        if (it == indexes.end()) {
            it = indexes
                     .emplace(mask, std::make_shared<const SearchIndex>(
                                        search_index::buildSearchIndex(c, indexKinds(mask))))
                     .first;
        }
        return it->second;
    }

    // The texts whose words weigh most in localScore. An entry whose id is not in this catalog, or
    // whose kind is not routed, gives an empty list.
    QStringList priorityTermsLocked(const ContentCatalog& c, const SearchIndexEntry& entry,
                                    const QString& lang) const {
        QStringList terms;
        switch (entry.type()) {
        case SearchResultType::flowchart: {
            const auto at = flowchartAt.constFind(entry.id());
            if (at == flowchartAt.constEnd()) {
                break;
            }
            const ClinicalFlowchart& flowchart = c.flowcharts().at(at.value());
            terms << flowchartTextLocked(c, flowchart, false, lang)
                  << flowchartTextLocked(c, flowchart, true, lang) << flowchart.keywords();
            break;
        }
        case SearchResultType::calculator: {
            const auto at = calculatorAt.constFind(entry.id());
            if (at == calculatorAt.constEnd()) {
                break;
            }
            terms << entry.title(lang) << c.calculators().at(at.value())->keywords;
            break;
        }
        case SearchResultType::wizard: {
            const auto at = wizardAt.constFind(entry.id());
            if (at == wizardAt.constEnd()) {
                break;
            }
            const AssistantWizard& wizard = c.wizards().at(at.value());
            terms << wizardTextLocked(c, wizard, false, lang)
                  << wizardTextLocked(c, wizard, true, lang);
            break;
        }
        default:
            break;
        }
        return terms;
    }
};

CatalogRouting::CatalogRouting(const ContentCatalogPtr& catalog) : d(std::make_unique<State>()) {
    d->catalog = catalog;
    // Without a catalog the position tables stay empty and the weak pointer cannot be locked, so
    // the methods return their empty results.
    if (!catalog) {
        return;
    }
    // The first item of an id decides (a catalog never holds two, but the lookups say so).
    const auto firstAt = [](QHash<QString, qsizetype>& at, const QString& id, qsizetype i) {
        if (!at.contains(id)) {
            at.insert(id, i);
        }
    };
    // The stored positions stay valid because the catalog is reached through a pointer to const.
    const auto& flowcharts = catalog->flowcharts();
    for (qsizetype i = 0; i < flowcharts.size(); ++i) {
        firstAt(d->flowchartAt, flowcharts.at(i).id(), i);
    }
    const auto& wizards = catalog->wizards();
    for (qsizetype i = 0; i < wizards.size(); ++i) {
        firstAt(d->wizardAt, wizards.at(i).id(), i);
    }
    const auto& calculators = catalog->calculators();
    for (qsizetype i = 0; i < calculators.size(); ++i) {
        firstAt(d->calculatorAt, calculators.at(i)->id, i);
    }
}

CatalogRouting::~CatalogRouting() = default;

std::shared_ptr<const SearchIndex> CatalogRouting::index(int mask) const {
    // The strong pointer keeps the catalog alive during the call. It is taken before the mutex and
    // therefore released after it, so a catalog whose last owner this is gets destroyed outside
    // the lock.
    const ContentCatalogPtr catalog = d->catalog.lock();
    if (!catalog) {
        return std::make_shared<const SearchIndex>();
    }
    QMutexLocker lock(&d->mutex);
    return d->indexLocked(*catalog, mask);
}

std::shared_ptr<const QList<RouteCandidate>> CatalogRouting::candidates(int mask,
                                                                        const QString& lang) const {
    const ContentCatalogPtr catalog = d->catalog.lock();
    if (!catalog) {
        return std::make_shared<const QList<RouteCandidate>>();
    }
    QMutexLocker lock(&d->mutex);
    // The code is part of the key as given, not as a language slot: an unknown code gets the
    // Turkish titles but not the cutting of suffixes, so its tokens can differ from those of "tr".
    const auto key = std::make_pair(mask, lang);
    auto it = d->candidates.find(key);
    if (it != d->candidates.end()) {
        return it->second;
    }
    // indexLocked and not index(), which would lock the same non-recursive mutex again and hang.
    const std::shared_ptr<const SearchIndex> index = d->indexLocked(*catalog, mask);
    QList<RouteCandidate> list;
    list.reserve(index->size());
    for (const SearchIndexEntry& entry : *index) {
        const std::optional<AiMatchType> type = matchTypeOf(entry.type());
        if (!type) {
            continue;
        }
        list.append(
            RouteCandidate{entry, *type,
                           scoringTokens(entry.title(lang), entry.subtitle(lang),
                                         QString::fromLatin1(entry.blob()),
                                         d->priorityTermsLocked(*catalog, entry, lang), lang)});
    }
    auto made = std::make_shared<const QList<RouteCandidate>>(std::move(list));
    // Stored while the mutex is still held, so a second thread asking for the same key waits and
    // then finds this list instead of building another.
    d->candidates.emplace(key, made);
    return made;
}

std::shared_ptr<const std::string> CatalogRouting::requestItemsJson(int mask,
                                                                    const QString& lang) const {
    const ContentCatalogPtr catalog = d->catalog.lock();
    if (!catalog) {
        return std::make_shared<const std::string>("[]");
    }
    QMutexLocker lock(&d->mutex);
    const auto key = std::make_pair(mask, lang);
    auto it = d->items.find(key);
    if (it != d->items.end()) {
        return it->second;
    }
    const ContentCatalog& c = *catalog;
    // Flowcharts come first, then wizards, then calculators, each in catalog order. Json is the
    // ordered variant, so an object keeps its fields in the order they are set here.
    Json items = Json::array();
    if (mask & 1) {
        for (const ClinicalFlowchart& flowchart : c.flowcharts()) {
            Json item = Json::object();
            item["id"] = utf8(flowchart.id());
            item["type"] = utf8(wireType(AiMatchType::flowchart));
            item["title"] = utf8(d->flowchartTextLocked(c, flowchart, false, lang));
            item["category"] = utf8(flowchart.category());
            const QString subtitle = d->flowchartTextLocked(c, flowchart, true, lang);
            // Optional fields are left out when empty instead of being sent as empty values.
            if (!subtitle.isEmpty()) {
                item["subtitle"] = utf8(subtitle);
            }
            if (!flowchart.keywords().isEmpty()) {
                item["keywords"] = textList(flowchart.keywords());
            }
            items.push_back(std::move(item));
        }
    }
    if (mask & 2) {
        for (const AssistantWizard& wizard : c.wizards()) {
            Json item = Json::object();
            item["id"] = utf8(wizard.id());
            item["type"] = utf8(wireType(AiMatchType::wizard));
            item["title"] = utf8(d->wizardTextLocked(c, wizard, false, lang));
            item["category"] = utf8(wizard.category());
            const QString subtitle = d->wizardTextLocked(c, wizard, true, lang);
            if (!subtitle.isEmpty()) {
                item["subtitle"] = utf8(subtitle);
                // The subtitle stands in as the wizard's single keyword.
                item["keywords"] = textList({subtitle});
            }
            items.push_back(std::move(item));
        }
    }
    if (mask & 4) {
        for (const CalculatorPtr& calculator : c.calculators()) {
            Json item = Json::object();
            item["id"] = utf8(calculator->id);
            item["type"] = utf8(wireType(AiMatchType::calculator));
            item["title"] = utf8(d->calculatorTitleLocked(c, calculator->id, lang));
            item["category"] = utf8(calculator->category);
            if (!calculator->keywords.isEmpty()) {
                item["keywords"] = textList(calculator->keywords);
            }
            items.push_back(std::move(item));
        }
    }
    auto made =
        std::make_shared<const std::string>(canonical_json::compactJsonEncode(items).toStdString());
    d->items.emplace(key, made);
    return made;
}

// An id that the catalog does not hold for this kind gives nullopt, which tells an unknown id
// apart from an untranslated title; an untranslated calculator gives its key.
std::optional<QString> CatalogRouting::resolveTitle(AiMatchType type, const QString& id,
                                                    const QString& lang) const {
    const ContentCatalogPtr catalog = d->catalog.lock();
    if (!catalog) {
        return std::nullopt;
    }
    QMutexLocker lock(&d->mutex);
    const ContentCatalog& c = *catalog;
    switch (type) {
    case AiMatchType::calculator:
        if (!d->calculatorAt.contains(id)) {
            return std::nullopt;
        }
        return d->calculatorTitleLocked(c, id, lang);
    case AiMatchType::wizard: {
        const auto at = d->wizardAt.constFind(id);
        if (at == d->wizardAt.constEnd()) {
            return std::nullopt;
        }
        return d->wizardTextLocked(c, c.wizards().at(at.value()), false, lang);
    }
    case AiMatchType::flowchart: {
        const auto at = d->flowchartAt.constFind(id);
        if (at == d->flowchartAt.constEnd()) {
            return std::nullopt;
        }
        return d->flowchartTextLocked(c, c.flowcharts().at(at.value()), false, lang);
    }
    }
    return std::nullopt;
}

QStringList CatalogRouting::priorityTerms(const SearchIndexEntry& entry,
                                          const QString& lang) const {
    const ContentCatalogPtr catalog = d->catalog.lock();
    if (!catalog) {
        return {};
    }
    QMutexLocker lock(&d->mutex);
    return d->priorityTermsLocked(*catalog, entry, lang);
}

std::shared_ptr<const CatalogRouting> routingFor(const ContentCatalogPtr& catalog) {
    // Not cached: with no catalog there is no owner to find the slot by, so each call gets a
    // fresh, empty routing.
    if (!catalog) {
        return std::make_shared<const CatalogRouting>(catalog);
    }
    // Declared before the lock guard on purpose: locals are destroyed in reverse order, so the
    // mutex is free again by the time the old routing data is torn down.
    std::vector<std::shared_ptr<const CatalogRouting>> released;
    std::lock_guard<std::mutex> lock(cacheMutex());
    released = pruneLocked();
    for (const CacheSlot& slot : cacheEntries()) {
        if (sameOwner(slot.catalog, catalog)) {
            return slot.routing;
        }
    }
    // Cheap enough to do under the cache lock, as the constructor just fills the position tables.
    // Indexes and tokens are built later, under the routing's own mutex.
    auto made = std::make_shared<const CatalogRouting>(catalog);
    cacheEntries().push_back(CacheSlot{catalog, made});
    return made;
}

int cachedCatalogCount() {
    std::vector<std::shared_ptr<const CatalogRouting>> released;
    std::lock_guard<std::mutex> lock(cacheMutex());
    // Pruned first, so that the count covers catalogs still alive at this moment.
    released = pruneLocked();
    return int(cacheEntries().size());
}

// --- Ranking and merge ---

QList<AiRouteMatch> localFallback(const std::optional<AiMatchTypeSet>& allowed,
                                  const ContentCatalogPtr& catalog, const QString& lang,
                                  const QString& question) {
    const QStringList queryTokens = meaningfulTokens(question, lang);
    if (queryTokens.isEmpty() || !catalog) {
        return {};
    }
    const QString queryText = queryTokens.join(QLatin1Char(' '));
    const int mask = kindMask(allowed);
    // Held to the end of the function, because the Scored records point into this list.
    const std::shared_ptr<const QList<RouteCandidate>> candidates =
        routingFor(catalog)->candidates(mask, lang);

    struct Scored {
        const RouteCandidate* candidate;
        int score;
        qsizetype position;
    };
    std::vector<Scored> kept;
    for (qsizetype i = 0; i < candidates->size(); ++i) {
        const RouteCandidate& candidate = candidates->at(i);
        // A kind's mask bit is 1 shifted by its enum value, so the values of AiMatchType have to
        // agree with the bits 1, 2 and 4 in indexKinds.
        if (!(mask & (1 << static_cast<int>(candidate.type)))) {
            continue;
        }
        const int score = localScore(candidate.tokens, queryTokens, queryText);
        if (score >= 1) {
            kept.push_back(Scored{&candidate, score, i});
        }
    }
    // Higher score first, then the smaller id, then the earlier candidate. Positions differ, so no
    // two records compare equal, and partial_sort, which is not stable, still gives the same order
    // each time.
    const auto better = [](const Scored& a, const Scored& b) {
        if (a.score != b.score) {
            return a.score > b.score;
        }
        const int byId = QString::compare(a.candidate->entry.id(), b.candidate->entry.id());
        if (byId != 0) {
            return byId < 0;
        }
        return a.position < b.position;
    };
    const size_t take = std::min<size_t>(kept.size(), maxLocalMatches);
    // Sorts just the part that is returned; the records behind it stay in no particular order.
    std::partial_sort(kept.begin(), kept.begin() + std::ptrdiff_t(take), kept.end(), better);

    QList<AiRouteMatch> matches;
    matches.reserve(qsizetype(take));
    for (size_t i = 0; i < take; ++i) {
        const RouteCandidate& candidate = *kept[i].candidate;
        matches.append(AiRouteMatch{candidate.entry.id(), candidate.type,
                                    candidate.entry.title(lang), candidate.entry.route(),
                                    confidenceOfScore(kept[i].score)});
    }
    return matches;
}

// Expects local best first, as localFallback returns it. With remote [A, B] and local [B, C, D],
// where B and C reach the threshold and D does not, B leads, A follows, the second B is skipped
// and C comes last: [B, A, C].
QList<AiRouteMatch> mergeRemoteAndLocal(const QList<AiRouteMatch>& remote,
                                        const QList<AiRouteMatch>& local) {
    QList<AiRouteMatch> merged;
    QSet<QString> keys;
    const auto add = [&](const AiRouteMatch& match) {
        // The limit holds for every source, so what is added first wins a place; a duplicate takes
        // none.
        if (merged.size() >= maxMergedMatches) {
            return;
        }
        const QString key = matchKey(match.type, match.id);
        if (keys.contains(key)) {
            return;
        }
        keys.insert(key);
        merged.append(match);
    };

    qsizetype restFrom = 0;
    if (!local.isEmpty() && local.first().confidence >= mergeThreshold) {
        const AiRouteMatch& best = local.first();
        const QString bestKey = matchKey(best.type, best.id);
        const auto same = std::find_if(remote.cbegin(), remote.cend(), [&](const AiRouteMatch& m) {
            return matchKey(m.type, m.id) == bestKey;
        });
        // If the remote list has the same item, its version goes in, so its title, route and
        // confidence are kept while the local ranking decides the place.
        add(same != remote.cend() ? *same : best);
        restFrom = 1;
    }
    // Remote matches are taken whatever their confidence; the threshold applies to local ones.
    for (const AiRouteMatch& match : remote) {
        add(match);
    }
    for (qsizetype i = restFrom; i < local.size(); ++i) {
        if (local.at(i).confidence >= mergeThreshold) {
            add(local.at(i));
        }
    }
    return merged;
}

} // namespace ai_route
