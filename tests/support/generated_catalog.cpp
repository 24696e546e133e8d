/*
 * Builds large catalogs of made-up drugs, flowcharts, checklists, wizards and products from word
 * lists. Turkish texts go straight into the model objects, while English and German ones go into a
 * JSON tree keyed by language, kind and item id; both end in one bundle that is merged over the
 * bundled catalog. Each builder has one Random with a fixed seed, so adding, dropping or moving a
 * draw changes what is generated after it. Gaps and odd shapes in the translations follow from the
 * index or a chance.
 */
#include "support/generated_catalog.h"

#include "core/data/drug_search.h"
#include "core/models/content_bundle.h"
#include "core/services/content_bundle_parser.h"

#include <nlohmann/json.hpp>

#include <string>

namespace generated_catalog {

namespace {

using Json = nlohmann::ordered_json;

// A small deterministic generator (xorshift), so every run builds the same texts.
class Random {
public:
    // The added constant keeps a seed of 0 from giving a state of 0, which the shifts and
    // exclusive ors in next() could never leave.
    explicit Random(quint64 seed) : m_state(seed * 2654435761u + 88172645463325252ull) {}
    quint64 next() {
        m_state ^= m_state << 13;
        m_state ^= m_state >> 7;
        m_state ^= m_state << 17;
        return m_state;
    }
    // Gives 0 to n - 1. n must be above zero: 0 would divide by zero, and a negative n would turn
    // into a huge unsigned divisor.
    int below(int n) { return int(next() % quint64(n)); }
    bool chance(int percent) { return below(100) < percent; }

private:
    quint64 m_state;
};

// Several entries are phrases or carry letters such as İ, ı and ş. A changed number of entries
// moves the picks from this list, and changed lengths alter how many words text() needs, so the
// sequence shifts for later items as well.
const char* const turkishWords[] = {"günlük",
                                    "doz",
                                    "böbrek",
                                    "yetmezliğinde",
                                    "azaltılır",
                                    "kalp yetmezliği",
                                    "hipertansiyon",
                                    "inme",
                                    "hemoraji",
                                    "tromboz",
                                    "şurup",
                                    "çocuk",
                                    "ağırlık",
                                    "kg",
                                    "mg",
                                    "İnsülin",
                                    "gebelik",
                                    "karaciğer",
                                    "nöbet",
                                    "miyokard",
                                    "enfarktüsü",
                                    "ödem",
                                    "ıslak",
                                    "ağrı",
                                    "tansiyon",
                                    "kanama",
                                    "İSKEMİ",
                                    "Şeker hastalığı",
                                    "ateş",
                                    "enfeksiyon",
                                    "QT uzaması",
                                    "aritmi"};
const char* const englishWords[] = {"daily",
                                    "dose",
                                    "renal",
                                    "failure",
                                    "heart failure",
                                    "hypertension",
                                    "stroke",
                                    "hemorrhage",
                                    "thrombosis",
                                    "Pulmonary Embolism",
                                    "seizure",
                                    "monitoring",
                                    "liver",
                                    "cellulitis",
                                    "Necrotizing Fasciitis",
                                    "atrial fibrillation",
                                    "anticoagulant",
                                    "pain",
                                    "children",
                                    "tablet",
                                    "myocardial infarction",
                                    "Diabetes Mellitus",
                                    "kidney failure",
                                    "bleeding",
                                    "fever",
                                    "infection",
                                    "QTc",
                                    "arrhythmia"};
const char* const germanWords[] = {"täglich",
                                   "Dosis",
                                   "Niereninsuffizienz",
                                   "Herzinsuffizienz",
                                   "Bluthochdruck",
                                   "Schlaganfall",
                                   "Schwangerschaft",
                                   "Überwachung",
                                   "Leberwerte",
                                   "Herzrhythmusstörung",
                                   "Lungenembolie",
                                   "gerinnungshemmend",
                                   "Straße",
                                   "Kinder",
                                   "Blutung",
                                   "Herzinfarkt",
                                   "Vorhofflimmern",
                                   "Schmerz",
                                   "Fieber",
                                   "Infektion",
                                   "Tabletten",
                                   "Ärzte-Info®"};
// Each entry starts with a plain letter from a to z, which capitalised() relies on. di and lol
// stand in the list twice and so come up twice as often.
const char* const syllables[] = {"a",   "mlo", "di",  "pin", "met", "for", "min", "war",
                                 "fa",  "rin", "ate", "no",  "lol", "pa",  "ra",  "se",
                                 "ta",  "mol", "ibu", "pro", "fen", "kar", "ve",  "di",
                                 "lol", "sta", "tin", "xa",  "ban", "hep"};
// Drugs take these in turn by index, without a draw: with 19 entries, drug 20 gets entry 1,
// anticoagulant.
const char* const categories[] = {"antibiotic",
                                  "anticoagulant",
                                  "antihypertensive",
                                  "diuretic",
                                  "antidiabetic",
                                  "analgesic",
                                  "antihistamine",
                                  "antiarrhythmic",
                                  "antiepileptic",
                                  "corticosteroid",
                                  "gi_drug",
                                  "antiviral",
                                  "vasopressor",
                                  "bronchodilator",
                                  "electrolyte",
                                  "lipid_lowering",
                                  "sedative_unlisted",
                                  "category.with.dots",
                                  ""};

template <size_t N> std::string pick(Random& random, const char* const (&pool)[N]) {
    return pool[random.below(int(N))];
}

// About `size` characters of words from the pool, now and then a link or a line-break escape.
template <size_t N>
std::string text(Random& random, const char* const (&pool)[N], size_t size, int index) {
    // size is measured in UTF-8 bytes, and ş or ü takes two, so Turkish text has fewer characters
    // than the number suggests. The length is tested before each word, so the result ends at or
    // past size, not short of it.
    std::string out;
    while (out.size() < size) {
        out += pick(random, pool);
        out += random.chance(12) ? ", " : " ";
        if (random.chance(3)) {
            // The target depends on index alone, so all links within one item's texts point to the
            // same drug: index 0 gives drug_7, and index 7 gives 98 % 97, drug_1. The number stays
            // below 97, and a drug of that id exists only if enough drugs were asked for.
            out += "[bkz](drug:drug_" + std::to_string((index * 13 + 7) % 97) + ") ";
        }
    }
    if (random.chance(5)) {
        // The doubled backslash puts a backslash and the letter n into the text, not a real line
        // break.
        out += "\\nson satır";
    }
    return out;
}

QString q(const std::string& text) {
    return QString::fromStdString(text);
}

// Two to four syllables. Nothing keeps two drugs from getting the same name; the numbered id is
// what tells them apart.
std::string name(Random& random) {
    std::string out;
    const int parts = 2 + random.below(3);
    for (int i = 0; i < parts; ++i) {
        out += pick(random, syllables);
    }
    return out;
}

// Works on one byte and holds only for a first letter from a to z: m is 109, less 97 plus 65 gives
// 77, M. The first byte of a letter such as ş would be spoilt, so callers pass syllable names or
// test the letter first.
std::string capitalised(std::string text) {
    if (!text.empty()) {
        text[0] = char(text[0] - 'a' + 'A');
    }
    return text;
}

// Draws up to three tags and drops repeats, so fewer may come back. About one draw in ten gives
// hf_contraind instead of an entry of layTermsByTag(); the others need that list to be non-empty,
// since below() cannot take 0.
QStringList tagsFor(Random& random) {
    const auto& byTag = drug_search::layTermsByTag();
    QStringList tags;
    const int count = random.below(4);
    for (int i = 0; i < count; ++i) {
        const QString tag = random.chance(10) ? QStringLiteral("hf_contraind")
                                              : byTag.at(random.below(int(byTag.size()))).tag;
        if (!tags.contains(tag)) {
            tags.append(tag);
        }
    }
    return tags;
}

// The keys of a translated drug entry. make() replaces the text of genericName and subcategory by
// comparing these exact strings, so a renamed key must be changed there too.
const char* const drugFields[] = {"genericName", "subcategory",  "indications",
                                  "dosing",      "monitoring",   "contraindications",
                                  "sideEffects", "interactions", "mechanism"};

} // namespace

ContentCatalog make(const Counts& counts) {
    // One generator serves the sections in turn, so a different number of drugs also changes the
    // texts of the flowcharts, checklists and wizards after them.
    Random random(7);
    // tr stays an empty object, because the Turkish texts are already in the items themselves.
    Json locales = {{"tr", Json::object()}, {"en", Json::object()}, {"de", Json::object()}};

    QList<Drug> drugs;
    QStringList genericNames;
    for (int i = 0; i < counts.drugs; ++i) {
        const std::string id = "drug_" + std::to_string(i);
        const std::string generic = name(random);
        // Kept in lower case, since the market products below use these names as ingredients,
        // while the drug itself shows the capitalised form.
        genericNames.append(q(generic));
        QStringList brands;
        const int brandCount = random.below(7);
        for (int b = 0; b < brandCount; ++b) {
            brands.append(q(capitalised(name(random)) + (random.chance(20) ? "®" : "")));
        }
        const QString category = q(categories[i % int(std::size(categories))]);
        drugs.append(Drug(
            q(id), category.isEmpty() ? QStringLiteral("none") : category,
            q("Alt grup " + pick(random, turkishWords)), q(capitalised(generic)), brands,
            random.chance(50) ? QStringList{q(generic + "um"), q("takma " + name(random))}
                              : QStringList{},
            q(text(random, turkishWords, 200, i)), q(text(random, turkishWords, 300, i)),
            q(text(random, turkishWords, 150, i)), q(text(random, turkishWords, 250, i)),
            q(text(random, turkishWords, 250, i)), q(text(random, turkishWords, 250, i)),
            q(text(random, turkishWords, 200, i)), q("Kaynak " + std::to_string(i)),
            q("https://example.org/drugs/" + id), tagsFor(random),
            random.chance(10) ? std::optional<QString>(QStringLiteral("renal")) : std::nullopt));
        for (const char* lang : {"en", "de"}) {
            if (random.chance(8)) {
                continue; // no translation: the Turkish texts stand in
            }
            Json entry = Json::object();
            const bool english = std::string(lang) == "en";
            for (const char* field : drugFields) {
                // A skipped field leaves its key out of the entry altogether, so a translated drug
                // can lack single texts.
                if (random.chance(5)) {
                    continue;
                }
                // Drawn for genericName and subcategory too, though it is replaced just below.
                // Skipping the draw for them would shift the sequence for everything that follows.
                std::string value = english ? text(random, englishWords, 250, i)
                                            : text(random, germanWords, 250, i);
                if (std::string(field) == "genericName") {
                    // The name is the same in both languages; about one in ten carries link
                    // mark-up after it.
                    value = capitalised(generic) + (random.chance(10) ? " [forte](drug:x)" : "");
                } else if (std::string(field) == "subcategory") {
                    value = english ? "Group " + pick(random, englishWords)
                                    : "Gruppe " + pick(random, germanWords);
                }
                entry[field] = value;
            }
            locales[lang]["drugs"][id] = std::move(entry);
        }
    }

    QList<ClinicalFlowchart> flowcharts;
    for (int i = 0; i < counts.flowcharts; ++i) {
        const std::string id = "flow_" + std::to_string(i);
        // Flowcharts 0, 3, 6 and so on are cardiovascular and the rest trauma; the accent colour
        // is worked out from the same string, so the two agree.
        const std::string category = i % 3 == 0 ? "cardiovascular" : "trauma";
        auto section = [&](size_t size) {
            return q(text(random, turkishWords, size, i));
        };
        flowcharts.append(ClinicalFlowchart(
            q(id), q(category), ClinicalFlowchart::fixedIcon,
            ContentBundleParser::flowchartAccentColor(q(category)),
            {q(pick(random, englishWords)), q(pick(random, turkishWords))},
            q("Akış " + pick(random, turkishWords) + " " + std::to_string(i)),
            q(pick(random, turkishWords) + " yönetimi"), section(250), section(300), section(300),
            section(300), section(200), section(200), q("Kaynak"), std::nullopt));
        // Unlike the drugs, each flowchart gets all eight fields in both languages.
        for (const char* lang : {"en", "de"}) {
            const bool english = std::string(lang) == "en";
            Json entry = Json::object();
            for (const char* field : {"title", "subtitle", "overview", "initialAssessment",
                                      "decisionPoints", "management", "disposition", "keyPearls"}) {
                entry[field] = english ? text(random, englishWords, 200, i)
                                       : text(random, germanWords, 200, i);
            }
            locales[lang]["flowcharts"][id] = std::move(entry);
        }
    }

    QList<AssistantChecklist> checklists;
    for (int i = 0; i < counts.checklists; ++i) {
        const std::string id = "check_" + std::to_string(i);
        QList<ChecklistItem> items;
        Json translatedItems[2] = {Json::object(), Json::object()};
        for (int k = 0; k < 10; ++k) {
            const std::string itemId = "item_" + std::to_string(k);
            std::optional<QStringList> hints;
            // Items 0, 3, 6 and 9 have no hints. The others have a text and an empty second hint,
            // and item 1 gets a long text of about 200 bytes instead of 60.
            if (k % 3 != 0) {
                hints = QStringList{q(text(random, turkishWords, k == 1 ? 200 : 60, i)), QString()};
            }
            items.append(ChecklistItem(
                q(itemId), q("Bulgu " + pick(random, turkishWords)), QStringLiteral("Normal"),
                QStringLiteral("Patolojik"), std::nullopt, hints,
                k % 4 == 0 ? std::optional<QString>(q("Bölüm " + pick(random, turkishWords)))
                           : std::nullopt));
            for (int l = 0; l < 2; ++l) {
                const bool english = l == 0;
                Json item = {
                    {"title", english ? pick(random, englishWords) : pick(random, germanWords)}};
                // Even items get a section key, but only 0, 4 and 8 have a section in Turkish, so
                // items 2 and 6 have one in the translation alone.
                if (k % 2 == 0) {
                    item["section"] = english ? "Section" : "";
                }
                // Items 1, 4 and 7 get a list that mixes strings with a number, and item 2 a plain
                // string in place of a list, so the hints have no steady type. Item 7 meets both
                // tests and takes the first.
                if (k % 3 == 1) {
                    item["hints"] = Json::array(
                        {english ? text(random, englishWords, 200, i) : "Hinweis", "", 5});
                } else if (k % 5 == 2) {
                    item["hints"] = "not a list";
                }
                translatedItems[l][itemId] = item;
            }
        }
        const std::string category = i % 2 == 0 ? "labs" : "imaging";
        checklists.append(AssistantChecklist(q(id), q(category), AssistantChecklist::fixedIcon,
                                             ContentBundleParser::assistantAccentColor(q(category)),
                                             q("Kontrol " + pick(random, turkishWords)),
                                             q("Değerlendirme " + std::to_string(i)), items,
                                             q("Kaynak"), std::nullopt, std::nullopt));
        locales["en"]["assistants"][id] = {{"title", "Checklist " + pick(random, englishWords)},
                                           {"subtitle", "Assessment"},
                                           {"items", translatedItems[0]}};
        // Checklists 3, 7, 11 and so on have no German entry, and the German ones that exist carry
        // no subtitle.
        if (i % 4 != 3) {
            locales["de"]["assistants"][id] = {{"title", "Checkliste"},
                                               {"items", translatedItems[1]}};
        }
    }

    QList<AssistantWizard> wizards;
    for (int i = 0; i < counts.wizards; ++i) {
        const std::string id = "wiz_" + std::to_string(i);
        QList<DiagnosticNode> nodes;
        Json translatedNodes[2] = {Json::object(), Json::object()};
        for (int k = 0; k < 6; ++k) {
            const std::string nodeId = "n" + std::to_string(k);
            QList<DiagnosticOption> options;
            // English options form a list matched by position, German ones an object keyed by the
            // position as text, 0 to 2, so both shapes appear in one catalog.
            Json translatedOptions[2] = {Json::array(), Json::object()};
            for (int o = 0; o < 3; ++o) {
                const bool last = k == 5;
                // Nodes n0 to n4 lead on to the next node with every option, and their third
                // option carries a conclusion as well. On n5 no option leads on and all three have
                // a conclusion, so the chain ends there.
                options.append(DiagnosticOption(
                    q(pick(random, turkishWords)),
                    last ? std::nullopt : std::optional<QString>(q("n" + std::to_string(k + 1))),
                    last || o == 2 ? std::optional<QString>(
                                         q(text(random, turkishWords, o == 0 ? 200 : 90, i)))
                                   : std::nullopt,
                    o == 1));
                for (int l = 0; l < 2; ++l) {
                    Json option = {
                        {"label", l == 0 ? pick(random, englishWords) : pick(random, germanWords)}};
                    // The middle option gets no translated conclusion, although it has a Turkish
                    // one on n5, so that text has no counterpart in the translations.
                    if (o != 1) {
                        option["conclusion"] = l == 0 ? text(random, englishWords, 200, i)
                                                      : text(random, germanWords, 120, i);
                    }
                    if (l == 0) {
                        translatedOptions[0].push_back(option);
                    } else {
                        translatedOptions[1][std::to_string(o)] = option;
                    }
                }
            }
            nodes.append(DiagnosticNode(
                q(nodeId), q(pick(random, turkishWords) + " var mı?"),
                k % 2 == 0 ? std::optional<QString>(q(text(random, turkishWords, 150, i)))
                           : std::nullopt,
                options));
            for (int l = 0; l < 2; ++l) {
                Json node = {{"question", l == 0 ? "Is there " + pick(random, englishWords) + "?"
                                                 : "Gibt es " + pick(random, germanWords) + "?"},
                             {"options", translatedOptions[l]}};
                if (k % 2 == 0) {
                    node["info"] = l == 0 ? text(random, englishWords, 160, i) : "";
                }
                translatedNodes[l][nodeId] = node;
            }
        }
        const std::string category = i % 2 == 0 ? "ekg" : "other";
        wizards.append(AssistantWizard(q(id), q(category), AssistantWizard::fixedIcon,
                                       ContentBundleParser::assistantAccentColor(q(category)),
                                       q("Sihirbaz " + pick(random, turkishWords)),
                                       q("Soru " + std::to_string(i)), QStringLiteral("n0"), nodes,
                                       q("Kaynak"), std::nullopt));
        locales["en"]["assistants"][id] = {{"title", "Wizard " + pick(random, englishWords)},
                                           {"subtitle", "Questions"},
                                           {"nodes", translatedNodes[0]}};
        locales["de"]["assistants"][id] = {
            {"title", "Assistent"}, {"subtitle", "Fragen"}, {"nodes", translatedNodes[1]}};
    }

    QList<MarketProduct> products;
    const char* const atcCodes[] = {"N02BE01", "C09AA05", "B01AC06", "J01CA04", ""};
    for (int i = 0; i < counts.marketProducts; ++i) {
        // The names are reused in turn: with 100 drugs, product 100 gets the name of drug 0.
        // Products 0, 9, 18 and so on have a second word added. Without drugs a fixed text is
        // used, which also avoids a remainder by zero.
        const QString ingredient =
            genericNames.isEmpty() ? QStringLiteral("heart failure")
                                   : genericNames.at(i % genericNames.size()) +
                                         (i % 9 == 0 ? QStringLiteral(" hypertension") : QString());
        // Every fourth product, from 0 on, goes without the long number. The others add their
        // index to a 13-digit base, so product 1234 gets 8690000001234, one of the fixed queries.
        products.append(MarketProduct(
            q("mp_product-" + std::to_string(i)),
            q("Ürün Markası " + std::to_string(i) + " 500 mg"), ingredient, q(atcCodes[i % 5]),
            i % 4 == 0 ? std::nullopt
                       : std::optional<QString>(q(std::to_string(8690000000000LL + i))),
            std::nullopt, std::nullopt));
    }

    // locales is moved into the shared constant object here, so it must not be read after this
    // statement.
    ContentBundle bundle(QStringLiteral("generated"), std::nullopt,
                         ContentBundleItems({}, drugs, flowcharts, checklists, wizards, products),
                         std::make_shared<const Json>(std::move(locales)), {});
    return ContentCatalog::bundled().mergeBundle(bundle);
}

// Builds one checklist of the given length from a seed of its own, so its texts do not depend on
// make(). The translations are regular apart from the German gaps, and the wording has no links or
// escapes. With findings 0 the checklist and both item objects are empty.
ContentCatalog largeChecklist(int findings) {
    Random random(4242);
    const auto words = [&random](const auto& pool, size_t size) {
        std::string out = pick(random, pool);
        // Only a to z is raised: words starting with ş or ı keep their first letter, because
        // capitalised() would break their two-byte form.
        if (out[0] >= 'a' && out[0] <= 'z') {
            out = capitalised(out);
        }
        while (out.size() < size) {
            out += random.chance(10) ? ", " : " ";
            out += pick(random, pool);
        }
        return out + ".";
    };
    const std::string id = "check_large";
    QList<ChecklistItem> items;
    items.reserve(findings);
    Json translated[2] = {Json::object(), Json::object()};
    for (int k = 0; k < findings; ++k) {
        const std::string itemId = "finding_" + std::to_string(k);
        // 25 findings share a section: 0 to 24 are in section 1 and 25 starts section 2. The
        // translations repeat this formula, so the groups match in all languages.
        const std::string section = "Bölüm " + std::to_string(k / 25 + 1);
        // Mostly one line, now and then a wording of two or three at a narrow width.
        const size_t wording = k % 11 == 0 ? 200 : 60;
        std::optional<QStringList> hints;
        if (k % 3 == 0) {
            hints = QStringList{q(words(turkishWords, 40)), q(words(turkishWords, 70))};
        }
        items.append(ChecklistItem(
            q(itemId), q("Bulgu " + std::to_string(k) + " " + pick(random, turkishWords)),
            q(words(turkishWords, wording)), q(words(turkishWords, 60)), std::nullopt, hints,
            q(section)));
        for (int l = 0; l < 2; ++l) {
            const bool english = l == 0;
            // Findings 3, 10, 17 and so on have no German entry. German comes last in the loop, so
            // moving on loses nothing else.
            if (!english && k % 7 == 3) {
                continue;
            }
            Json item = {
                {"title", (english ? "Finding " : "Befund ") + std::to_string(k) + " " +
                              (english ? pick(random, englishWords) : pick(random, germanWords))},
                {"defaultText",
                 english ? words(englishWords, wording) : words(germanWords, wording)},
                {"pathologicalText", english ? words(englishWords, 60) : words(germanWords, 60)},
                {"section", (english ? "Section " : "Abschnitt ") + std::to_string(k / 25 + 1)}};
            // Here both hints go into one string with a real line break between them, while make()
            // writes a JSON list.
            if (hints) {
                item["hints"] = english ? words(englishWords, 40) + "\n" + words(englishWords, 70)
                                        : words(germanWords, 40) + "\n" + words(germanWords, 70);
            }
            // Appended: the ids are distinct, and a look-up per key would take quadratic time.
            translated[l].get_ref<Json::object_t&>().emplace_back(itemId, std::move(item));
        }
    }
    Json locales = Json::object();
    locales["en"]["assistants"][id] = {{"title", "Large examination"},
                                       {"subtitle", "Every finding of a long work-up"},
                                       {"items", std::move(translated[0])}};
    locales["de"]["assistants"][id] = {{"title", "Große Untersuchung"},
                                       {"subtitle", "Jeder Befund einer langen Abklärung"},
                                       {"items", std::move(translated[1])}};
    const QList<AssistantChecklist> checklists{AssistantChecklist(
        q(id), QStringLiteral("examination"), AssistantChecklist::fixedIcon,
        ContentBundleParser::assistantAccentColor(QStringLiteral("examination")),
        QStringLiteral("Büyük muayene"), QStringLiteral("Uzun bir değerlendirmenin her bulgusu"),
        items, QStringLiteral("Kaynak"), std::nullopt, std::nullopt)};
    ContentBundle bundle(QStringLiteral("large-checklist"), std::nullopt,
                         ContentBundleItems({}, {}, {}, checklists, {}, {}),
                         std::make_shared<const Json>(std::move(locales)), {});
    return ContentCatalog::bundled().mergeBundle(bundle);
}

const QStringList& fixedQueries() {
    // Built at the first call and shared afterwards, so the returned reference stays valid.
    // Several queries aim at generated texts: Ürün Markası 12 is the start of a product name, and
    // 8690000001234 belongs to product 1234, which exists only if more than 1234 products were
    // asked for.
    static const QStringList queries = {
        QStringLiteral("amlo"),
        QStringLiteral("warfarin"),
        QStringLiteral("pin"),
        QStringLiteral("Yüksek Tansiyon"),
        QStringLiteral("heart failure"),
        QStringLiteral("Herzinsuffizienz"),
        QStringLiteral("kalp yetmezliği"),
        QStringLiteral("stroke"),
        QStringLiteral("İnsülin"),
        QStringLiteral("gebelik"),
        QStringLiteral("böbrek yetmezliği"),
        QStringLiteral("hemorrhage"),
        QStringLiteral("ibu"),
        QStringLiteral("Ürün Markası 12"),
        QStringLiteral("8690000001234"),
        QStringLiteral("N02BE01"),
        QStringLiteral("atrial fibrillation"),
        QStringLiteral("qt"),
        QStringLiteral("QTc aritmi"),
        QStringLiteral("Schlaganfall Blutung"),
        QStringLiteral("pulmonary embolism"),
        QStringLiteral("Necrotizing Fasciitis"),
        QStringLiteral("ağrı kesici"),
        QStringLiteral("bmi"),
        QStringLiteral("glasgow"),
        QStringLiteral("sofa skoru"),
        QStringLiteral("Akış"),
        QStringLiteral("Kontrol Bulgu"),
        QStringLiteral("wizard"),
        QStringLiteral("a aspirin"),
    };
    return queries;
}

} // namespace generated_catalog
