/*
 * Answers text lookups by walking a tree of texts one key segment at a time. A lookup first picks
 * the table for its language: the built-in one, or that table merged with the installed overlay's
 * entry for the language. The overlay and the merged tables are process-wide state, and installing
 * an overlay empties the merged cache so that later lookups rebuild from the new one. Misses are
 * passed up as an empty optional, and the outer functions turn them into the key, an inline text
 * or a label borrowed from another calculator.
 */
#include "core/data/l10n/i18n.h"

#include "core/data/l10n/builtin_tables.h"
#include "core/text/shared_pattern.h"

#include <QHash>
#include <QRegularExpression>

namespace i18n {

namespace {

// Never null: it starts as the empty table, and the setter puts the empty table in place of a null
// or non-table argument, so readers call value() on it without a check.
TextNodePtr& overlayRoot() {
    static TextNodePtr overlay = TextNode::emptyTable();
    return overlay;
}

// Keyed by the language code rather than by the built-in table, because two codes can share the
// Turkish base and still have different overlay entries. Only merged tables are stored here.
QHash<QString, TextNodePtr>& mergedCache() {
    static QHash<QString, TextNodePtr> cache;
    return cache;
}

// Under "calcs" of `table`, the first calculator subtree whose `section` holds a text at `path`.
std::optional<QString> searchCalculators(const TextNodePtr& table, const QString& section,
                                         const QStringList& path) {
    const TextNodePtr calcs = table ? table->value(QStringLiteral("calcs")) : nullptr;
    if (!calcs || !calcs->isTable()) {
        return std::nullopt;
    }
    for (const QString& id : calcs->keys()) {
        TextNodePtr node = calcs->value(id);
        // A node that is neither text nor table can sit under an id, so such an entry is passed
        // over instead of ending the search.
        if (!node->isTable()) {
            continue;
        }
        // The section may be absent, which leaves a null node; the checks in the loop and after it
        // turn that into a move to the next calculator.
        node = node->value(section);
        for (const QString& segment : path) {
            if (!node || !node->isTable()) {
                node = nullptr;
                break;
            }
            node = node->value(segment);
        }
        if (node && node->isText()) {
            return node->text();
        }
    }
    return std::nullopt;
}

// The built-in table without any overlay, so the last search in the label functions does not see
// overlay texts for "tr".
const TextNodePtr& turkishTable() {
    return l10n_tables::builtInTable(l10n_tables::Table::turkish);
}

} // namespace

TextNodePtr deepMerge(const TextNodePtr& base, const TextNodePtr& overlay) {
    return TextNode::deepMerge(base, overlay);
}

// Takes the same decision as langMap but merges anew on each call, since it reads and writes
// neither the installed overlay nor the cache.
TextNodePtr langMapWith(const TextNodePtr& overlay, const QString& lang) {
    const TextNodePtr& base = l10n_tables::builtInTable(l10n_tables::tableForLanguage(lang));
    const TextNodePtr entry = overlay ? overlay->value(lang) : nullptr;
    if (!entry || !entry->isTable() || entry->size() == 0) {
        return base;
    }
    return deepMerge(base, entry);
}

TextNodePtr nodeAt(const TextNodePtr& table, QStringView key) {
    TextNodePtr node = table;
    qsizetype start = 0;
    while (true) {
        if (!node || !node->isTable()) {
            return nullptr;
        }
        // For "calcs.bmi.title" the dots at 5 and 9 give the segments "calcs", "bmi" and "title";
        // the last has no dot after it, so its node is returned, whatever its kind. An empty key
        // looks up the empty segment.
        const qsizetype dot = key.indexOf(QLatin1Char('.'), start);
        const qsizetype end = dot < 0 ? key.size() : dot;
        node = node->value(key.mid(start, end - start).toString());
        if (dot < 0) {
            return node;
        }
        start = dot + 1;
    }
}

std::optional<QString> textOf(const TextNodePtr& node) {
    if (!node || !node->isText()) {
        return std::nullopt;
    }
    QString text = node->text();
    // The single-character test comes first so that a text without a backslash skips the search
    // for the pair.
    if (text.contains(QLatin1Char('\\')) && text.contains(QLatin1String("\\n"))) {
        text.replace(QLatin1String("\\n"), QLatin1String("\n"));
    }
    return text;
}

TextNodePtr langMap(const QString& lang) {
    const TextNodePtr& base = l10n_tables::builtInTable(l10n_tables::tableForLanguage(lang));
    const TextNodePtr entry = overlayRoot()->value(lang);
    // An absent or empty entry would merge to the same content, so the built-in table itself is
    // returned and nothing is cached.
    if (!entry || !entry->isTable() || entry->size() == 0) {
        return base;
    }
    auto& cache = mergedCache();
    const auto cached = cache.constFind(lang);
    if (cached != cache.constEnd()) {
        return cached.value();
    }
    TextNodePtr merged = deepMerge(base, entry);
    cache.insert(lang, merged);
    return merged;
}

void setRemoteLocalizationOverlay(TextNodePtr overlay) {
    overlayRoot() = overlay && overlay->isTable() ? std::move(overlay) : TextNode::emptyTable();
    // Must go with every change of the overlay: langMap returns a cached table without checking
    // which overlay it was built from.
    mergedCache().clear();
}

TextNodePtr remoteLocalizationOverlay() {
    return overlayRoot();
}

std::optional<QString> tSilent(const QString& key, const QString& lang) {
    return textOf(nodeAt(langMap(lang), key));
}

QString t(const QString& key, const QString& lang) {
    return tSilent(key, lang).value_or(key);
}

QString tFallback(const QString& key, const QString& inlineText, const QString& lang) {
    // The inline text wins for "tr" before any lookup, so neither the table nor an overlay can
    // change it. Other codes that read the Turkish table still go through the lookup.
    if (lang == QLatin1String("tr")) {
        return inlineText;
    }
    const QString text = t(key, lang);
    // A miss is recognised by t() handing the key back, so a text equal to its own key also gives
    // the inline text. The quiet variant tests the optional instead.
    return text == key ? inlineText : text;
}

QString tFallbackQuiet(const QString& key, const QString& inlineText, const QString& lang) {
    if (lang == QLatin1String("tr")) {
        return inlineText;
    }
    return tSilent(key, lang).value_or(inlineText);
}

QString tFallbackPlain(const QString& key, const QString& inlineText, const QString& lang) {
    return plainText(tFallback(key, inlineText, lang));
}

QString plainText(const QString& text) {
    // The label may not contain "]" nor the target ")", and both need at least one character: "see
    // [BMI](calc:bmi)" becomes "see BMI", while "[](calc:bmi)" stays as it is.
    static const QRegularExpression link =
        text_rules::sharedPattern(QStringLiteral("\\[([^\\]]+)\\]\\([^)]+\\)"));
    if (!text.contains(QLatin1Char('['))) {
        return text; // no link can start anywhere
    }
    QString out = text;
    return out.replace(link, QStringLiteral("\\1"));
}

QString calcTitle(const QString& calculatorId, const QString& lang) {
    return t(QStringLiteral("calcs.") + calculatorId + QStringLiteral(".title"), lang);
}

QString calcShort(const QString& calculatorId, const QString& lang) {
    return t(QStringLiteral("calcs.") + calculatorId + QStringLiteral(".short"), lang);
}

QString calcDesc(const QString& calculatorId, const QString& lang) {
    return t(QStringLiteral("calcs.") + calculatorId + QStringLiteral(".desc"), lang);
}

QString calcExtDesc(const QString& calculatorId, const QString& lang) {
    const QString key = QStringLiteral("calcs.") + calculatorId + QStringLiteral(".ext_desc");
    return tSilent(key, lang).value_or(key);
}

QString fieldLabel(const QString& calculatorId, const QString& field, const QString& lang) {
    const QString key =
        QStringLiteral("calcs.") + calculatorId + QStringLiteral(".fields.") + field;
    if (auto own = tSilent(key, lang)) {
        return *own;
    }
    if (auto shared = tSilent(QStringLiteral("ui.") + field, lang)) {
        return *shared;
    }
    const QString section = QStringLiteral("fields");
    // Another calculator's label in the requested language is preferred to a Turkish one. The
    // first match in table order wins, so the order of the calculators decides between differing
    // labels.
    if (auto other = searchCalculators(langMap(lang), section, {field})) {
        return *other;
    }
    if (auto turkish = searchCalculators(turkishTable(), section, {field})) {
        return *turkish;
    }
    return key;
}

QString optLabel(const QString& calculatorId, const QString& field, const QString& valueText,
                 const QString& lang) {
    const QString key = QStringLiteral("calcs.") + calculatorId + QStringLiteral(".options.") +
                        field + QLatin1Char('.') + valueText;
    if (auto own = tSilent(key, lang)) {
        return *own;
    }
    const QString section = QStringLiteral("options");
    // The field and the value must match together, since a value such as "1" means different
    // things under different fields.
    if (auto other = searchCalculators(langMap(lang), section, {field, valueText})) {
        return *other;
    }
    if (auto turkish = searchCalculators(turkishTable(), section, {field, valueText})) {
        return *turkish;
    }
    return valueText;
}

} // namespace i18n
