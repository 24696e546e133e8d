/*
 * Builds the search index: one entry per catalog item, with what a result shows and a folded text
 * to search in. Translations merges the built-in tables with the catalog's own, and ItemTexts
 * reads one item's fields from them. The builders of all kinds but market products feed Turkish,
 * English and German texts into a BlobParts, which folds them and strips repeated words.
 * buildSearchIndex walks the kinds in turn; buildSearchIndexInPieces cuts the same walk into runs
 * for a runner and joins them in order. Both go through entriesOf, so a change to an entry builder
 * reaches both.
 */
#include "core/data/search_index.h"

#include "core/data/drug_search.h"
#include "core/data/l10n/i18n.h"

#include <QHash>

#include <algorithm>
#include <array>
#include <cstring>
#include <type_traits>
#include <vector>

namespace search_index {

namespace {

using Json = nlohmann::ordered_json;

// The values index langCodes, the table and cache arrays and the arrays made by itemTexts, so all
// of them must keep this order. Loops over only the translated languages run from en to de, which
// relies on Turkish coming first.
enum Lang { tr = 0, en = 1, de = 2 };
const std::array<QString, 3> langCodes = {QStringLiteral("tr"), QStringLiteral("en"),
                                          QStringLiteral("de")};

// The translations of one catalog: the built-in tables with the catalog's translation tree laid
// over them, read exactly as the lookups (i18n::t and its fallbacks) read the installed tables.
class Translations {
public:
    // m_tree is set before the loop reads it. All three merged tables are made up front, so later
    // lookups change nothing but m_cache.
    explicit Translations(const ContentCatalog& catalog) : m_tree(catalog.localizationTree()) {
        for (int lang = 0; lang < 3; ++lang) {
            m_tables[lang] = i18n::langMapWith(m_tree, langCodes[lang]);
        }
    }

    // The catalog's own translation tree (language code -> section -> id -> field).
    const TextNodePtr& tree() const { return m_tree; }

    // i18n::t of a dotted key.
    QString t(int lang, const QString& key) const {
        return i18n::textOf(i18n::nodeAt(m_tables[lang], key)).value_or(key);
    }

    // The text of a key, or nothing when the lookup gives the key itself back.
    std::optional<QString> localizedOrNull(int lang, const QString& key) const {
        QString text = t(lang, key);
        // t returns the key itself for a missing text, so a text that happens to equal its own key
        // counts as missing too.
        if (text == key) {
            return std::nullopt;
        }
        return text;
    }

    // localizedOrNull of prefix + value, remembered per value (categories repeat a lot).
    const std::optional<QString>& localizedOrNullCached(int lang, const QString& prefix,
                                                        const QString& value) const {
        // Misses are remembered as well, as an empty optional, so an untranslated category is
        // looked up once. The result refers into the hash and a later insert may move it, so use
        // or copy it before the next call; the callers here hand it straight to BlobParts.
        auto& cache = m_cache[lang][prefix];
        auto it = cache.constFind(value);
        if (it == cache.constEnd()) {
            it = cache.insert(value, localizedOrNull(lang, prefix + value));
        }
        return it.value();
    }

    const TextNodePtr& table(int lang) const { return m_tables[lang]; }

private:
    TextNodePtr m_tree;
    std::array<TextNodePtr, 3> m_tables;
    // Changed from const methods with no lock, so one Translations object must not serve two
    // threads at once; buildSearchIndexInPieces gives each piece its own copy.
    mutable std::array<QHash<QString, QHash<QString, std::optional<QString>>>, 3> m_cache;
};

// The translated texts of one item ("<section>.<id>.<field>") in one language. The item's
// table is found once; the results are those of the dotted lookups.
class ItemTexts {
public:
    ItemTexts(const Translations& translations, int lang, const QString& section, const QString& id)
        : m_lang(lang), m_prefix(section + QLatin1Char('.') + id + QLatin1Char('.')) {
        // A dotted lookup splits the id at its dots as well, so an id such as "a.b" takes the full
        // path walk to reach the node those lookups would find. For a plain id, two single steps
        // reach it without joining a key.
        if (id.contains(QLatin1Char('.'))) {
            m_node = i18n::nodeAt(translations.table(lang), section + QLatin1Char('.') + id);
        } else {
            const TextNodePtr sectionNode = translations.table(lang)->value(section);
            // Null when the section or the item is missing; lookup then finds nothing, and the
            // methods above it give the key, the inline text or no text.
            m_node = sectionNode && sectionNode->isTable() ? sectionNode->value(id) : nullptr;
        }
    }

    // i18n::t of the field's key.
    QString t(const QString& field) const { return lookup(field).value_or(m_prefix + field); }

    // i18n::tFallback of the field's key with the inline Turkish text.
    QString fallback(const QString& field, const QString& inlineText) const {
        // The inline texts are Turkish, so they win without a lookup, even if the tables hold a
        // Turkish entry for the field.
        if (m_lang == tr) {
            return inlineText;
        }
        std::optional<QString> text = lookup(field);
        // A text equal to its own key is treated like a missing one, so the inline text is used
        // rather than a raw key.
        if (!text || isKey(*text, field)) {
            return inlineText;
        }
        return *std::move(text);
    }

    // i18n::tFallbackPlain.
    QString fallbackPlain(const QString& field, const QString& inlineText) const {
        return i18n::plainText(fallback(field, inlineText));
    }

    // The field's text, or nothing when the lookup gives the key back.
    std::optional<QString> localizedOrNull(const QString& field) const {
        std::optional<QString> text = lookup(field);
        if (text && isKey(*text, field)) {
            return std::nullopt;
        }
        return text;
    }

private:
    std::optional<QString> lookup(const QString& field) const {
        if (!m_node || !m_node->isTable()) {
            return std::nullopt;
        }
        return i18n::textOf(m_node->value(field));
    }
    // Tells whether the text equals m_prefix + field without building that string. With the length
    // fixed to the sum of both, prefix and field cover each character once: for "drugs.x." (8) and
    // "dosing" (6), only the 14 characters "drugs.x.dosing" pass.
    bool isKey(const QString& text, const QString& field) const {
        return text.size() == m_prefix.size() + field.size() && text.startsWith(m_prefix) &&
               text.endsWith(field);
    }

    int m_lang;
    QString m_prefix;
    TextNodePtr m_node;
};

// The texts of one search text, gathered in order; absent and empty texts are left out.
class BlobParts {
public:
    void add(const QString& text) {
        if (!text.isEmpty()) {
            m_parts.append(text);
        }
    }
    void add(const std::optional<QString>& text) {
        if (text) {
            add(*text);
        }
    }
    // The views point into m_parts, which stays unchanged until the folding has read them. An
    // untranslated field can put the same inline text in three times; distinctWords removes such
    // repeats.
    QByteArray normalized() const {
        QList<QStringView> views;
        views.reserve(m_parts.size());
        for (const QString& part : m_parts) {
            views.append(part);
        }
        return distinctWords(corSearchNormalizeJoinedLatin1(views));
    }

private:
    QList<QString> m_parts;
};

const QString titleField = QStringLiteral("title");
const QString subtitleField = QStringLiteral("subtitle");

// Plain titles of an inline Turkish text: its own plain form in Turkish, the plain translation
// (or the plain inline text) in English and German.
LanguageTexts plainTitles(const std::array<ItemTexts, 3>& texts, const QString& field,
                          const QString& inlineText) {
    // The Turkish slot comes from the inline text alone and texts[tr] is not consulted, in line
    // with ItemTexts::fallback.
    return {i18n::plainText(inlineText), texts[en].fallbackPlain(field, inlineText),
            texts[de].fallbackPlain(field, inlineText)};
}

std::array<ItemTexts, 3> itemTexts(const Translations& translations, const QString& section,
                                   const QString& id) {
    // In Lang order, since callers index the result with tr, en and de.
    return {ItemTexts(translations, tr, section, id), ItemTexts(translations, en, section, id),
            ItemTexts(translations, de, section, id)};
}

// --- calculators ---

SearchIndexEntry calculatorEntry(const Calculator& calculator, const Translations& translations) {
    const auto texts = itemTexts(translations, QStringLiteral("calcs"), calculator.id);
    const QString desc = QStringLiteral("desc");
    BlobParts parts;
    for (int lang = tr; lang <= de; ++lang) {
        // No inline text serves as a fallback here: a missing title or desc yields its key, such
        // as "calcs.qsofa.title", both in the searched text and in the texts shown. ext_desc goes
        // through localizedOrNull instead, so a calculator without one adds nothing.
        parts.add(texts[lang].t(titleField));
        parts.add(texts[lang].t(QStringLiteral("short")));
        parts.add(texts[lang].t(desc));
        parts.add(texts[lang].localizedOrNull(QStringLiteral("ext_desc")));
    }
    for (const QString& keyword : calculator.keywords) {
        parts.add(keyword);
    }
    // The raw category id goes in along with its translated names, so a search can match either.
    parts.add(calculator.category);
    for (int lang = tr; lang <= de; ++lang) {
        parts.add(translations.localizedOrNullCached(lang, QStringLiteral("categories."),
                                                     calculator.category));
    }
    return SearchIndexEntry(
        calculator.id, SearchResultType::calculator, QString(),
        {texts[tr].t(titleField), texts[en].t(titleField), texts[de].t(titleField)},
        {texts[tr].t(desc), texts[en].t(desc), texts[de].t(desc)}, calculator.icon,
        calculator.iconColor, parts.normalized());
}

// --- drugs ---

struct DrugLook {
    // Points at a string literal, so it needs no owner.
    const char* icon;
    quint32 color;
};

// reference_index.h states the same pair for a category without its own look, so change the two
// together.
const DrugLook defaultDrugLook{"medication_outlined", 0xFF37474F};

const DrugLook& drugLook(const QString& category) {
    // Filled on the first call and not changed after, so the reference handed out stays valid.
    // Categories may share a look: anticoagulant, antiplatelet and thrombolytic have the same icon
    // and colour.
    static const QHash<QString, DrugLook> looks = {
        {QStringLiteral("antibiotic"), {"bug_report_outlined", 0xFF2E7D32}},
        {QStringLiteral("anticoagulant"), {"water_drop_outlined", 0xFFC62828}},
        {QStringLiteral("antiplatelet"), {"water_drop_outlined", 0xFFC62828}},
        {QStringLiteral("thrombolytic"), {"water_drop_outlined", 0xFFC62828}},
        {QStringLiteral("emergency_resuscitation"), {"emergency_outlined", 0xFFE65100}},
        {QStringLiteral("antihypertensive"), {"favorite_border", 0xFF1565C0}},
        {QStringLiteral("diuretic"), {"opacity_outlined", 0xFF00695C}},
        {QStringLiteral("antidiabetic"), {"monitor_heart_outlined", 0xFF6A1B9A}},
        {QStringLiteral("lipid_lowering"), {"show_chart", 0xFF0277BD}},
        {QStringLiteral("analgesic"), {"healing_outlined", 0xFF558B2F}},
        {QStringLiteral("antihistamine"), {"medication_outlined", 0xFF4527A0}},
        {QStringLiteral("antiemetic"), {"medication_outlined", 0xFF00838F}},
        {QStringLiteral("muscle_relaxant"), {"fitness_center_outlined", 0xFF4E342E}},
        {QStringLiteral("hemostatic"), {"medication_outlined", 0xFFAD1457}},
        {QStringLiteral("antiarrhythmic"), {"monitor_heart", 0xFF283593}},
        {QStringLiteral("antipsychotic"), {"psychology_outlined", 0xFF4A148C}},
        {QStringLiteral("antiepileptic"), {"bolt_outlined", 0xFF827717}},
        {QStringLiteral("antidepressant"), {"sentiment_satisfied_outlined", 0xFF00695C}},
        {QStringLiteral("corticosteroid"), {"local_fire_department_outlined", 0xFFBF360C}},
        {QStringLiteral("gi_drug"), {"restaurant_outlined", 0xFF4E342E}},
        {QStringLiteral("thyroid_drug"), {"thermostat_outlined", 0xFF006064}},
        {QStringLiteral("immunosuppressant"), {"shield_outlined", 0xFF1A237E}},
        {QStringLiteral("gout_drug"), {"grain_outlined", 0xFF558B2F}},
        {QStringLiteral("antimalarial"), {"public_outlined", 0xFF01579B}},
        {QStringLiteral("nootropic"), {"memory_outlined", 0xFF5C6BC0}},
        {QStringLiteral("toxicology_antidote"), {"science_outlined", 0xFF00695C}},
        {QStringLiteral("neuromuscular_blocker"), {"airline_seat_flat_outlined", 0xFF263238}},
        {QStringLiteral("iv_fluid"), {"water_drop_outlined", 0xFF0277BD}},
        {QStringLiteral("obstetric_emergency"), {"pregnant_woman_outlined", 0xFFAD1457}},
        {QStringLiteral("antiviral"), {"coronavirus_outlined", 0xFF4527A0}},
        {QStringLiteral("antifungal"), {"grass_outlined", 0xFF2E7D32}},
        {QStringLiteral("sedative_anesthetic"), {"bedtime_outlined", 0xFF37474F}},
        {QStringLiteral("vasopressor"), {"arrow_upward", 0xFFB71C1C}},
        {QStringLiteral("bronchodilator"), {"air_outlined", 0xFF0277BD}},
        {QStringLiteral("electrolyte"), {"water_outlined", 0xFF006064}},
        {QStringLiteral("antispasmodic"), {"waves_outlined", 0xFF4E342E}},
    };
    const auto it = looks.constFind(category);
    return it == looks.constEnd() ? defaultDrugLook : it.value();
}

SearchIndexEntry drugEntry(const Drug& drug, const Translations& translations) {
    const auto texts = itemTexts(translations, QStringLiteral("drugs"), drug.id());
    const QString genericName = QStringLiteral("genericName");
    const QString subcategory = QStringLiteral("subcategory");
    const QString indications = QStringLiteral("indications");
    const QString mechanism = QStringLiteral("mechanism");
    const QString dosing = QStringLiteral("dosing");
    const QString contraindications = QStringLiteral("contraindications");
    const QString sideEffects = QStringLiteral("sideEffects");
    const QString interactions = QStringLiteral("interactions");
    const QString monitoring = QStringLiteral("monitoring");

    BlobParts parts;
    // These inline fields are the Turkish side of the entry, added without ItemTexts because
    // fallback would return them unchanged for Turkish.
    parts.add(drug.genericName());
    parts.add(drug.subcategory());
    parts.add(drug.category());
    parts.add(drug.brandNames().join(QLatin1Char(' ')));
    parts.add(drug.searchAliases().join(QLatin1Char(' ')));
    parts.add(drug.indications());
    parts.add(drug.mechanism());
    parts.add(drug.dosing());
    parts.add(drug.contraindications());
    parts.add(drug.sideEffects());
    parts.add(drug.interactions());
    parts.add(drug.monitoring());
    // English: the interactions text is not searched.
    const ItemTexts& english = texts[en];
    // Without a translation, fallback returns the inline text again; its words are already among
    // the parts, so distinctWords drops them.
    parts.add(english.fallback(genericName, drug.genericName()));
    parts.add(english.fallback(subcategory, drug.subcategory()));
    parts.add(english.fallback(indications, drug.indications()));
    parts.add(english.fallback(mechanism, drug.mechanism()));
    parts.add(english.fallback(dosing, drug.dosing()));
    parts.add(english.fallback(sideEffects, drug.sideEffects()));
    parts.add(english.fallback(contraindications, drug.contraindications()));
    parts.add(english.fallback(monitoring, drug.monitoring()));
    const ItemTexts& german = texts[de];
    parts.add(german.fallback(genericName, drug.genericName()));
    parts.add(german.fallback(subcategory, drug.subcategory()));
    parts.add(german.fallback(indications, drug.indications()));
    parts.add(german.fallback(mechanism, drug.mechanism()));
    parts.add(german.fallback(contraindications, drug.contraindications()));
    parts.add(german.fallback(sideEffects, drug.sideEffects()));
    parts.add(german.fallback(dosing, drug.dosing()));
    parts.add(german.fallback(monitoring, drug.monitoring()));
    parts.add(german.fallback(interactions, drug.interactions()));
    for (int lang = tr; lang <= de; ++lang) {
        parts.add(translations.localizedOrNullCached(lang, QStringLiteral("drugCategories."),
                                                     drug.category()));
    }
    parts.add(drug.clinicalTags().join(QLatin1Char(' ')));
    // Each clinical tag brings in the lay terms drug_search has for it, so a search in everyday
    // words can reach a drug whose own texts use only clinical ones.
    for (const QString& tag : drug.clinicalTags()) {
        for (const QString& term : drug_search::layTermsOfTag(tag)) {
            parts.add(term);
        }
    }
    const DrugLook& look = drugLook(drug.category());
    // The brand names also travel with the entry as a list of their own, since in the folded text
    // they can no longer be told apart from the other words.
    return SearchIndexEntry(drug.id(), SearchResultType::drug, QString(),
                            plainTitles(texts, genericName, drug.genericName()),
                            plainTitles(texts, subcategory, drug.subcategory()),
                            QString::fromLatin1(look.icon), look.color, parts.normalized(),
                            drug.brandNames());
}

// --- flowcharts ---

SearchIndexEntry flowchartEntry(const ClinicalFlowchart& flowchart,
                                const Translations& translations) {
    const auto texts = itemTexts(translations, QStringLiteral("flowcharts"), flowchart.id());
    BlobParts parts;
    // The inline fields cover Turkish. Keywords and category are added here only, as the loop
    // below looks up no translation for them.
    parts.add(flowchart.title());
    parts.add(flowchart.subtitle());
    parts.add(flowchart.keywords().join(QLatin1Char(' ')));
    parts.add(flowchart.category());
    parts.add(flowchart.overview());
    parts.add(flowchart.initialAssessment());
    parts.add(flowchart.decisionPoints());
    parts.add(flowchart.management());
    parts.add(flowchart.keyPearls());
    parts.add(flowchart.disposition());
    for (int lang = en; lang <= de; ++lang) {
        const ItemTexts& item = texts[lang];
        parts.add(item.fallback(titleField, flowchart.title()));
        parts.add(item.fallback(subtitleField, flowchart.subtitle()));
        parts.add(item.fallback(QStringLiteral("overview"), flowchart.overview()));
        parts.add(
            item.fallback(QStringLiteral("initialAssessment"), flowchart.initialAssessment()));
        parts.add(item.fallback(QStringLiteral("decisionPoints"), flowchart.decisionPoints()));
        parts.add(item.fallback(QStringLiteral("management"), flowchart.management()));
        parts.add(item.fallback(QStringLiteral("keyPearls"), flowchart.keyPearls()));
        parts.add(item.fallback(QStringLiteral("disposition"), flowchart.disposition()));
    }
    return SearchIndexEntry(flowchart.id(), SearchResultType::flowchart, QString(),
                            plainTitles(texts, titleField, flowchart.title()),
                            plainTitles(texts, subtitleField, flowchart.subtitle()),
                            ClinicalFlowchart::fixedIcon, flowchart.iconColor(),
                            parts.normalized());
}

// --- checklists and wizards: translated texts read straight from the catalog's tree ---

// The table at localizations[lang]["assistants"][id][key], or null when a level is missing or
// not a table.
TextNodePtr assistantTranslations(const TextNodePtr& tree, int lang, const QString& id,
                                  const QString& key) {
    // Walks one level per step, checking each node before stepping into it. For German and the key
    // "items" the path is de, assistants, the id, items. The id is passed as a single step, so a
    // dot inside it does not split it as it would in a dotted lookup.
    TextNodePtr node = tree;
    for (const QString& step : {langCodes[lang], QStringLiteral("assistants"), id, key}) {
        if (!node || !node->isTable()) {
            return nullptr;
        }
        node = node->value(step);
    }
    // The loop checks a node only before stepping into it, so the last one reached is checked
    // here.
    return node && node->isTable() ? node : nullptr;
}

// The member as a text when it is a non-empty text.
std::optional<QString> nonEmptyText(const TextNode& table, const QString& key) {
    const TextNodePtr value = table.value(key);
    // A missing member, one that is not a text and an empty text all give nothing, so callers can
    // cut or add the result without further tests.
    if (!value || !value->isText()) {
        return std::nullopt;
    }
    QString text = value->text();
    if (text.isEmpty()) {
        return std::nullopt;
    }
    return text;
}

// The same for a JSON object (the members of a list, which the tree keeps as JSON).
std::optional<QString> nonEmptyText(const Json& object, const char* key) {
    const auto it = object.find(key);
    // is_string has to come before get_ref, which throws when the value has another type.
    if (it == object.end() || !it->is_string() || it->get_ref<const std::string&>().empty()) {
        return std::nullopt;
    }
    return QString::fromStdString(it->get_ref<const std::string&>());
}

const QString titleKey = QStringLiteral("title");
const QString sectionKey = QStringLiteral("section");
const QString hintsKey = QStringLiteral("hints");
const QString questionKey = QStringLiteral("question");
const QString infoKey = QStringLiteral("info");
const QString optionsKey = QStringLiteral("options");
const QString labelKey = QStringLiteral("label");
const QString conclusionKey = QStringLiteral("conclusion");

void addTranslatedItemTexts(BlobParts& parts, const TextNodePtr& tree, int lang,
                            const QString& id) {
    // Reads only what the catalog's own tree holds for the language. With no translated items
    // nothing is added, and the inline item texts from checklistEntry are the ones searched.
    const TextNodePtr items = assistantTranslations(tree, lang, id, QStringLiteral("items"));
    if (!items) {
        return;
    }
    for (const QString& itemKey : items->keys()) {
        const TextNodePtr value = items->value(itemKey);
        // The node is dereferenced at once because its key comes from keys(); an item that is not
        // a table is skipped.
        if (!value->isTable()) {
            continue;
        }
        parts.add(nonEmptyText(*value, titleKey));
        parts.add(nonEmptyText(*value, sectionKey));
        const TextNodePtr hintsNode = value->value(hintsKey);
        // A list is neither a table nor a text, so it is reached through otherValue; a hints
        // member that is not an array is ignored.
        const Json* hints = hintsNode ? hintsNode->otherValue() : nullptr;
        if (hints && hints->is_array()) {
            for (const Json& hint : *hints) {
                // Each hint is cut to 80 characters, the same limit checklistEntry uses for the
                // inline ones.
                if (hint.is_string() && !hint.get_ref<const std::string&>().empty()) {
                    parts.add(snip(QString::fromStdString(hint.get_ref<const std::string&>()), 80));
                }
            }
        }
    }
}

// One answer of a wizard node: its label and the start of its conclusion.
template <class Answer> void addAnswerTexts(BlobParts& parts, const Answer& answer) {
    // Only the branch for the given type is instantiated, which lets one template serve both
    // shapes: a JSON member is read with a char key, a tree node with a QString key. Conclusions
    // are cut at 150 characters here, against 120 for the inline ones in wizardEntry.
    if constexpr (std::is_same_v<Answer, Json>) {
        parts.add(nonEmptyText(answer, "label"));
        if (const auto conclusion = nonEmptyText(answer, "conclusion")) {
            parts.add(snip(*conclusion, 150));
        }
    } else {
        parts.add(nonEmptyText(answer, labelKey));
        if (const auto conclusion = nonEmptyText(answer, conclusionKey)) {
            parts.add(snip(*conclusion, 150));
        }
    }
}

void addTranslatedNodeTexts(BlobParts& parts, const TextNodePtr& tree, int lang,
                            const QString& id) {
    const TextNodePtr nodes = assistantTranslations(tree, lang, id, QStringLiteral("nodes"));
    if (!nodes) {
        return;
    }
    for (const QString& nodeKey : nodes->keys()) {
        const TextNodePtr value = nodes->value(nodeKey);
        if (!value->isTable()) {
            continue;
        }
        parts.add(nonEmptyText(*value, questionKey));
        // The translated info is cut at 100 characters, while wizardEntry cuts the inline one at
        // 80.
        if (const auto info = nonEmptyText(*value, infoKey)) {
            parts.add(snip(*info, 100));
        }
        // Options come in two shapes, a table keyed by name or a JSON list. Both end in
        // addAnswerTexts; any other shape adds nothing.
        const TextNodePtr options = value->value(optionsKey);
        if (!options) {
            continue;
        }
        if (options->isTable()) {
            // Options keyed by name: each a table of texts.
            for (const QString& optionKey : options->keys()) {
                const TextNodePtr answer = options->value(optionKey);
                if (answer->isTable()) {
                    addAnswerTexts(parts, *answer);
                }
            }
        } else if (const Json* list = options->otherValue(); list && list->is_array()) {
            // A list of options, kept as its JSON.
            for (const Json& answer : *list) {
                if (answer.is_object()) {
                    addAnswerTexts(parts, answer);
                }
            }
        }
    }
}

SearchIndexEntry checklistEntry(const AssistantChecklist& checklist,
                                const Translations& translations) {
    const auto texts = itemTexts(translations, QStringLiteral("assistants"), checklist.id());
    BlobParts parts;
    parts.add(checklist.title());
    parts.add(checklist.subtitle());
    parts.add(checklist.category());
    // Titles, sections and hints are gathered in three passes, so all titles come before the first
    // hint in the joined text. A section name shared by many items leaves its words there once.
    for (const ChecklistItem& item : checklist.items()) {
        parts.add(item.title());
    }
    for (const ChecklistItem& item : checklist.items()) {
        parts.add(item.section());
    }
    for (const ChecklistItem& item : checklist.items()) {
        // value_or returns a list of its own, which the loop keeps alive; an item without hints
        // gives an empty one.
        for (const QString& hint : item.hints().value_or(QStringList())) {
            parts.add(snip(hint, 80));
        }
    }
    // Item texts come from the catalog's tree alone, while title and subtitle go through the
    // merged tables and fall back to the inline text when untranslated.
    for (int lang = en; lang <= de; ++lang) {
        addTranslatedItemTexts(parts, translations.tree(), lang, checklist.id());
        parts.add(texts[lang].fallback(titleField, checklist.title()));
        parts.add(texts[lang].fallback(subtitleField, checklist.subtitle()));
    }
    return SearchIndexEntry(checklist.id(), SearchResultType::checklist, QString(),
                            plainTitles(texts, titleField, checklist.title()),
                            plainTitles(texts, subtitleField, checklist.subtitle()),
                            AssistantChecklist::fixedIcon, checklist.iconColor(),
                            parts.normalized());
}

SearchIndexEntry wizardEntry(const AssistantWizard& wizard, const Translations& translations) {
    const auto texts = itemTexts(translations, QStringLiteral("assistants"), wizard.id());
    BlobParts parts;
    parts.add(wizard.title());
    parts.add(wizard.subtitle());
    parts.add(wizard.category());
    for (const DiagnosticNode& node : wizard.nodes()) {
        parts.add(node.question());
    }
    for (const DiagnosticNode& node : wizard.nodes()) {
        // info and conclusion are optional, so each is tested before it is dereferenced; the cuts
        // at 80 and 120 characters bound what a long text adds.
        if (node.info()) {
            parts.add(snip(*node.info(), 80));
        }
    }
    for (const DiagnosticNode& node : wizard.nodes()) {
        for (const DiagnosticOption& option : node.options()) {
            parts.add(option.label());
        }
    }
    for (const DiagnosticNode& node : wizard.nodes()) {
        for (const DiagnosticOption& option : node.options()) {
            if (option.conclusion()) {
                parts.add(snip(*option.conclusion(), 120));
            }
        }
    }
    for (int lang = en; lang <= de; ++lang) {
        parts.add(texts[lang].fallback(titleField, wizard.title()));
        parts.add(texts[lang].fallback(subtitleField, wizard.subtitle()));
        addTranslatedNodeTexts(parts, translations.tree(), lang, wizard.id());
    }
    return SearchIndexEntry(wizard.id(), SearchResultType::wizard, QString(),
                            plainTitles(texts, titleField, wizard.title()),
                            plainTitles(texts, subtitleField, wizard.subtitle()),
                            AssistantWizard::fixedIcon, wizard.iconColor(), parts.normalized());
}

// --- market products: folded only, never rewritten ---

SearchIndexEntry marketProductEntry(const MarketProduct& product) {
    // Takes no Translations: the constructor gets the product alone, so the translation tables
    // play no part in these entries.
    return SearchIndexEntry(product);
}

// The kinds in the order of the index.
constexpr SearchResultType indexedKinds[] = {
    SearchResultType::calculator, SearchResultType::drug,   SearchResultType::flowchart,
    SearchResultType::checklist,  SearchResultType::wizard, SearchResultType::marketProduct};

// A run of entries of one kind, [begin, end) of the catalog's list of that kind.
struct Piece {
    // Picks the catalog list that begin and end index into.
    SearchResultType type;
    qsizetype begin;
    qsizetype end;
};

// Items a piece holds: a drug's entry costs about as much as a few hundred market products'.
qsizetype pieceSize(SearchResultType type) {
    // With 100 drugs this gives seven pieces, the last holding items 96 to 99; 5000 market
    // products make three, of 2048, 2048 and 904.
    return type == SearchResultType::marketProduct ? 2048 : 16;
}

// Must name the same list as entriesOf for each kind: the end of a piece comes from this count,
// and entriesOf reads with at(), which requires an index in range.
qsizetype countOf(const ContentCatalog& catalog, SearchResultType type) {
    switch (type) {
    case SearchResultType::calculator:
        return catalog.calculators().size();
    case SearchResultType::drug:
        return catalog.drugs().size();
    case SearchResultType::flowchart:
        return catalog.flowcharts().size();
    case SearchResultType::checklist:
        return catalog.checklists().size();
    case SearchResultType::wizard:
        return catalog.wizards().size();
    case SearchResultType::marketProduct:
        return catalog.marketProducts().size();
    }
    return 0;
}

// The entries of one piece, in list order.
SearchIndex entriesOf(const ContentCatalog& catalog, const Translations& translations,
                      const Piece& piece) {
    SearchIndex entries;
    entries.reserve(piece.end - piece.begin);
    for (qsizetype i = piece.begin; i < piece.end; ++i) {
        switch (piece.type) {
        case SearchResultType::calculator:
            // calculators() holds pointers while the other lists hold the items themselves, hence
            // the extra dereference.
            entries.append(calculatorEntry(*catalog.calculators().at(i), translations));
            break;
        case SearchResultType::drug:
            entries.append(drugEntry(catalog.drugs().at(i), translations));
            break;
        case SearchResultType::flowchart:
            entries.append(flowchartEntry(catalog.flowcharts().at(i), translations));
            break;
        case SearchResultType::checklist:
            entries.append(checklistEntry(catalog.checklists().at(i), translations));
            break;
        case SearchResultType::wizard:
            entries.append(wizardEntry(catalog.wizards().at(i), translations));
            break;
        case SearchResultType::marketProduct:
            entries.append(marketProductEntry(catalog.marketProducts().at(i)));
            break;
        }
    }
    return entries;
}

} // namespace

// Works in place: kept words are moved left over dropped ones and the tail is cut off. "ab cd ab"
// keeps "ab" at 0 and "cd" at 3, drops the last word and ends as the five bytes "ab cd". First
// occurrences keep their order, but neighbours in the result need not have been neighbours in the
// input: "a b a c" becomes "a b c".
QByteArray distinctWords(QByteArray folded) {
    const qsizetype size = folded.size();
    if (size == 0) {
        return folded;
    }
    // The words kept so far, found by their hash (open addressing); each is where it was copied
    // to, at or before the place it was read from.
    struct Slot {
        // A negative start marks a free slot; 0 cannot, since the first kept word starts there.
        qsizetype start = -1;
        qsizetype length = 0;
    };
    // An upper bound, as extra spaces are counted too. The table gets at least twice as many
    // slots, so a probe always meets a free one and ends; 20 words give 64 slots. A power of two
    // lets capacity - 1 serve as the mask.
    const qsizetype words = std::count(folded.cbegin(), folded.cend(), ' ') + 1;
    qsizetype capacity = 16;
    while (capacity < 2 * words) {
        capacity *= 2;
    }
    std::vector<Slot> table(static_cast<std::size_t>(capacity));
    // data() detaches the array when its bytes are shared, so other holders do not see the
    // changes.
    char* data = folded.data();
    qsizetype out = 0;
    for (qsizetype at = 0; at < size;) {
        qsizetype end = at;
        while (end < size && data[end] != ' ') {
            ++end;
        }
        const qsizetype length = end - at;
        if (length > 0) {
            const QByteArrayView word(data + at, length);
            // Starts at the slot the hash picks and moves on one at a time, wrapping round through
            // the mask. The hash only chooses where to look; the byte comparison below decides
            // whether two words are equal, so a collision costs a step but does not drop a word.
            for (std::size_t h = qHash(word) & std::size_t(capacity - 1);;
                 h = (h + 1) & std::size_t(capacity - 1)) {
                Slot& slot = table[h];
                if (slot.start < 0) {
                    // The separator cannot overwrite the word being read: `out` is at most the end
                    // of the word before it, and at least one space follows that word, so out + 1
                    // is still at or before `at`.
                    if (out > 0) {
                        data[out++] = ' ';
                    }
                    // memmove, because source and target overlap when a word moves by less than
                    // its length. The slot then records the new place, since later words may be
                    // written over the old bytes.
                    std::memmove(data + out, data + at, std::size_t(length));
                    slot = {out, length};
                    out += length;
                    break;
                }
                if (slot.length == length &&
                    std::memcmp(data + slot.start, data + at, std::size_t(length)) == 0) {
                    break;
                }
            }
        }
        // Steps over the space. A leading, trailing or doubled one yields a length of 0 and leaves
        // no trace, so an input of spaces only ends up empty.
        at = end + 1;
    }
    folded.truncate(out);
    // Gives back the room of the dropped words, which the entry would otherwise hold on to.
    folded.squeeze();
    return folded;
}

QString snip(const QString& text, qsizetype n) {
    // n counts UTF-16 code units, not words, so the last word may be cut short:
    // snip("hypotension", 5) gives "hypot".
    return text.size() > n ? text.left(n) : text;
}

SearchIndex buildSearchIndex(const ContentCatalog& catalog,
                             std::optional<SearchResultTypeSet> includedTypes) {
    SearchIndex index;
    // No set means all kinds, an empty set means none; returning here avoids merging the
    // translation tables for nothing.
    if (includedTypes && includedTypes->isEmpty()) {
        return index;
    }
    const Translations translations(catalog);
    qsizetype size = 0;
    for (const SearchResultType type : indexedKinds) {
        // Adds up the selected kinds first, so that the index can be reserved at its final size.
        size += includedTypes && !includedTypes->contains(type) ? 0 : countOf(catalog, type);
    }
    index.reserve(size);
    for (const SearchResultType type : indexedKinds) {
        if (!includedTypes || includedTypes->contains(type)) {
            // One piece spans the whole list, so the entries and their order are those of
            // buildSearchIndexInPieces.
            index.append(entriesOf(catalog, translations, Piece{type, 0, countOf(catalog, type)}));
        }
    }
    return index;
}

SearchIndex buildSearchIndexInPieces(const ContentCatalog& catalog, const ParallelRunner& runner,
                                     std::optional<SearchResultTypeSet> includedTypes) {
    SearchIndex index;
    if (includedTypes && includedTypes->isEmpty()) {
        return index;
    }
    std::vector<Piece> pieces;
    qsizetype size = 0;
    for (const SearchResultType type : indexedKinds) {
        if (includedTypes && !includedTypes->contains(type)) {
            continue;
        }
        const qsizetype count = countOf(catalog, type);
        size += count;
        // Pieces are listed in index order and do not span two kinds; a kind without items makes
        // none.
        for (qsizetype begin = 0; begin < count; begin += pieceSize(type)) {
            pieces.push_back(Piece{type, begin, std::min(count, begin + pieceSize(type))});
        }
    }
    // Read only from here on; each piece remembers its category texts in a copy of its own.
    const Translations translations(catalog);
    // Sized before the run and not resized during it, so each call can write its own element
    // without a lock.
    std::vector<SearchIndex> built(pieces.size());
    // The runner has to call the function once for each index below the count and return only
    // after the last call has ended: the lambda refers to locals of this function, and `built` is
    // read right afterwards. The order of the calls does not matter.
    runner(pieces.size(), [&](std::size_t i) {
        // Lookups write to the cache, so using the captured object directly would let pieces race
        // on it. The copy starts with an empty cache, since nothing is looked up through the
        // original.
        const Translations own = translations;
        built[i] = entriesOf(catalog, own, pieces[i]);
    });
    index.reserve(size);
    for (SearchIndex& piece : built) {
        // Joins by position rather than by finishing order, which keeps the index the same however
        // the runner spreads the work. Resetting each piece lets go of its list before the next
        // one is appended.
        index.append(std::move(piece));
        piece = SearchIndex();
    }
    return index;
}

} // namespace search_index
