/*
 * Builds a known drug catalog as bundle JSON, puts it through the real parser and merges it into
 * the built-in catalog, so the screens under test read data shaped as the parser delivers it.
 * DrugScreensFixture keeps the result in one slot, and its notifier holds a pointer to that slot
 * and reads it on each build. The catalog's texts take a second path, into the i18n overlay, which
 * is not part of the fixture and so is emptied in TearDown. A change of catalog therefore means
 * updating the slot, the overlay and the provider together, as replaceCatalog does.
 */
#pragma once

// A small drug catalog for the drug screens, parsed by the real bundle parser: six drugs whose
// tags, texts, brand names and spot notes cover the list's filters and the monograph's
// sections, English and German translations for some of them, and market products for two.
// The fixture's catalog notifier hands out whatever catalog the test set last.

#include "core/data/l10n/i18n.h"
#include "core/data/l10n/text_tree_json.h"
#include "core/models/content_catalog.h"
#include "core/services/content_bundle_parser.h"
#include "system/providers/content_catalog_provider.h"

#include "kit_fixture.h"

#include <nlohmann/json.hpp>

namespace drug_fixture {

using Json = nlohmann::ordered_json;

// One drug in the shape the bundle parser reads. A null spotNote leaves the key out altogether
// rather than storing an empty text. A drug without brands needs Json::array() here, since a bare
// {} would turn into a JSON null. The interactions text is the same for each drug, so every
// monograph has one link to warfarin, warfarin's own included.
inline Json drugJson(const char* id, const char* category, const char* generic,
                     const char* subcategory, Json brands, Json tags, const char* indications,
                     const char* spotNote = nullptr) {
    Json d = {
        {"id", id},
        {"category", category},
        {"subcategory", subcategory},
        {"genericName", generic},
        {"brandNames", std::move(brands)},
        {"searchAliases", Json::array()},
        {"indications", indications},
        {"dosing", std::string("Erişkin: ") + generic + " günde 1–2 kez."},
        {"monitoring", "Böbrek fonksiyonları, kan basıncı."},
        {"contraindications", "Aşırı duyarlılık."},
        {"sideEffects", "Baş ağrısı, bulantı."},
        {"interactions", "[Varfarin](drug:warfarin) ile kanama riski artar."},
        {"mechanism", "Etki mekanizması örnek metni."},
        {"reference", "Örnek kaynak, 2024."},
        {"referenceUrl", std::string("https://example.org/drugs/") + id},
        {"clinicalTags", std::move(tags)},
    };
    if (spotNote != nullptr) {
        d["spotNote"] = spotNote;
    }
    return d;
}

inline Json marketJson(const std::string& id, const std::string& brand, const char* drugId,
                       const char* atc) {
    return {{"id", id},
            {"brandName", brand},
            {"activeIngredient", "etken madde"},
            {"atcCode", atc},
            {"linkedDrugId", drugId}};
}

// The bundle's "items" and "localizations".
inline Json bundleJson(int warfarinProducts = 8) {
    // The tests compare whole id lists in this order, and the badge against six, so adding,
    // removing or moving a drug here changes their expected values.
    Json drugs = Json::array();
    drugs.push_back(drugJson(
        "warfarin", "anticoagulant", "Varfarin", "Vitamin K antagonisti", {"Coumadin", "Orfarin"},
        {"pregnancy_contraind", "bleeding_risk", "elderly_caution", "indic_vte", "hepatic_caution"},
        "Derin ven trombozu, pulmoner emboli, AF'de inme önlemi.", "warfarin"));
    drugs.push_back(drugJson("parasetamol", "analgesic", "Parasetamol", "Analjezik ve antipiretik",
                             {"Parol"}, {"pregnancy_safe", "hepatotoxic_risk", "indic_pain"},
                             "Hafif-orta ağrı ve ateş.", "paracetamol"));
    // No spot note is passed, and the indications carry a link, so this drug covers a text with a
    // link in the middle of a sentence.
    drugs.push_back(drugJson(
        "ibuprofen", "analgesic", "İbuprofen", "NSAİİ", {"Brufen", "Pedifen"},
        {"pregnancy_caution", "renal_dose_adj", "nephrotoxic_risk", "bleeding_risk", "indic_pain"},
        "Ağrı, ateş; ağrı kesici olarak [parasetamol](drug:parasetamol) "
        "ile birlikte."));
    drugs.push_back(drugJson(
        "metoprolol", "antihypertensive", "Metoprolol", "Beta bloker", {"Beloc"},
        {"hf_use", "af_use", "bradycardia_risk", "bronchospasm_risk", "indic_hypertension"},
        "Hipertansiyon, kalp yetmezliği, AF'de hız kontrolü.", "beta_blocker"));
    // The bare case: no brand names, no pregnancy tag and no spot note, so its monograph drops
    // three optional parts. Its category has neither a label nor a colour, which lets the list
    // tests see both fallbacks.
    drugs.push_back(drugJson("diltiazem", "antiarrhythmic_cc", "Diltiazem",
                             "Kalsiyum kanal blokeri", Json::array(),
                             {"af_use", "hf_contraind", "bradycardia_risk"},
                             "AF ve atriyal flutterda hız kontrolü, angina."));
    // The note key has no text behind it on purpose: the monograph is expected to show the key
    // itself.
    drugs.push_back(drugJson("amoksisilin", "antibiotic", "Amoksisilin", "Aminopenisilin",
                             {"Largopen"}, {"pregnancy_safe", "renal_dose_adj", "indic_infection"},
                             "Solunum yolu, idrar yolu ve kulak enfeksiyonları.", "no_such_note"));

    Json market = Json::array();
    // Index order is by folded brand name; the drug's brand names come first in its section.
    const char* names[] = {"Antikoagülan A", "Coumadin 5 mg", "Babil 1 mg", "Orfarin 5 mg",
                           "Delta 2 mg",     "Epsilon 3 mg",  "Zeta 10 mg", "Kappa 1 mg",
                           "Lambda 2 mg",    "Mu 3 mg"};
    // The second bound keeps the index inside the ten names, so a larger count still gives ten
    // products, and zero or less gives none. The ids count from 1: "Coumadin 5 mg" at index 1
    // becomes mp_warf2. With the default of 8 the last one is "Kappa 1 mg".
    for (int i = 0; i < warfarinProducts && i < 10; ++i) {
        market.push_back(
            marketJson("mp_warf" + std::to_string(i + 1), names[i], "warfarin", "B01AA03"));
    }
    market.push_back(marketJson("mp_parol", "Parol 500 mg", "parasetamol", "N02BE01"));

    Json localizations = {
        {"tr", Json::object()},
        {"en",
         {{"drugs",
           {{"warfarin",
             {{"genericName", "Warfarin"},
              {"subcategory", "Vitamin K antagonist"},
              {"indications", "Deep vein thrombosis, pulmonary embolism, stroke prevention in AF."},
              {"dosing", "Adults: individual dosing guided by the INR."}}},
            {"parasetamol",
             {{"genericName", "Paracetamol"},
              {"subcategory", "Analgesic and antipyretic"},
              {"indications", "Mild to moderate pain and fever."}}},
            {"ibuprofen",
             {{"genericName", "Ibuprofen"},
              {"subcategory", "NSAID"},
              {"indications", "Pain, fever; as an analgesic together with "
                              "[paracetamol](drug:parasetamol)."}}},
            {"metoprolol",
             {{"genericName", "Metoprolol"},
              {"subcategory", "Beta blocker"},
              {"indications", "Hypertension, heart failure, rate control in AF."}}}}}}},
        {"de",
         {{"drugs",
           {{"warfarin",
             {{"genericName", "Warfarin"},
              {"subcategory", "Vitamin-K-Antagonist"},
              {"indications", "Tiefe Venenthrombose, Lungenembolie, Schlaganfallprophylaxe bei "
                              "Vorhofflimmern."}}},
            {"ibuprofen",
             {{"genericName", "Ibuprofen"},
              {"subcategory", "NSAR"},
              {"indications", "Schmerzen, Fieber."}}}}}}}};
    // Content carries every text in every language; where the fixture names no translation the
    // Turkish text stands in, as a bundle without one would deliver it.
    for (const char* code : {"tr", "en", "de"}) {
        // The Turkish object starts empty, so this access creates its "drugs" entry as null; the
        // first write through section[id] turns that into an object.
        Json& section = localizations[code]["drugs"];
        for (const Json& d : drugs) {
            const std::string id = d["id"].get<std::string>();
            for (const char* field :
                 {"genericName", "subcategory", "indications", "dosing", "monitoring",
                  "contraindications", "sideEffects", "interactions", "mechanism"}) {
                // The id is checked first because section[id] would itself insert an entry. Only
                // gaps are filled: German warfarin keeps its three translated fields and takes the
                // other six, dosing among them, from the Turkish drug. Each of the nine fields
                // must exist in the drug, since reading a missing key of a const object is
                // undefined.
                if (!section.contains(id) || !section[id].contains(field)) {
                    section[id][field] = d[field];
                }
            }
        }
    }
    return {{"items", {{"drugs", drugs}, {"marketProducts", market}}},
            {"localizations", localizations}};
}

// The built-in catalog with the fixture bundle merged in.
inline ContentCatalogPtr makeCatalog(int warfarinProducts = 8) {
    Json bundle = bundleJson(warfarinProducts);
    Json map = {{"schemaVersion", 1},
                {"contentVersion", "fixture-1"},
                {"generatedAt", "2026-01-15T09:00:00Z"},
                {"minAppVersion", "1.0.0"},
                {"items", bundle["items"]},
                {"localizations", bundle["localizations"]},
                {"deletedIds", Json::array()}};
    const ContentBundle parsed = ContentBundleParser::parseMap(map, false);
    // The catalog is shared as const, so tests can hold on to one and swap it back later without
    // it having changed.
    return std::make_shared<const ContentCatalog>(ContentCatalog::bundled().mergeBundle(parsed));
}

// A catalog notifier that builds whatever catalog `source` holds (none: the build fails).
class FixedCatalogNotifier : public ContentCatalogNotifier {
public:
    // Keeps the address, not the catalog, so a catalog put into the slot later is found by the
    // next build. The pointer must not be null and the slot must outlive every build; only the
    // catalog inside it may be null.
    explicit FixedCatalogNotifier(ContentCatalogPtr* source) : m_source(source) {}

protected:
    QCoro::Task<ContentCatalogPtr> build() override {
        // The function is a coroutine, so the exception is kept in the task and reaches whoever
        // awaits it, not the caller of build().
        if (!*m_source) {
            throw std::runtime_error("no catalog");
        }
        // A copy: QCoro's co_return moves from an lvalue it is given, which would empty the
        // test's catalog.
        ContentCatalogPtr catalog = *m_source;
        co_return catalog;
    }

private:
    ContentCatalogPtr* m_source;
};

} // namespace drug_fixture

// The kit fixture with the drug catalog as the current catalog and its translations installed.
class DrugScreensFixture : public KitFixture {
protected:
    void SetUp() override {
        KitFixture::SetUp();
        // The slot is filled before the provider is first read, since the first build would
        // otherwise find it null and fail.
        m_catalog = drug_fixture::makeCatalog();
        m_container.overrideProvider(contentCatalogProvider, [this](StateContainer&) {
            return std::make_unique<drug_fixture::FixedCatalogNotifier>(&m_catalog);
        });
        installOverlay();
        // Reading the provider starts the build; waiting for it here means that a test body begins
        // with the catalog loaded.
        settle(m_container.get(contentCatalogProvider));
    }
    // The overlay belongs to the process, not to the fixture, and would otherwise carry the drug
    // texts into the next test.
    void TearDown() override { i18n::setRemoteLocalizationOverlay(TextNode::emptyTable()); }

    // Replaces the current catalog and waits for it.
    void replaceCatalog(ContentCatalogPtr catalog) {
        // The slot and the overlay change before the provider is invalidated, so the rebuild and
        // whatever it refreshes find the new catalog and its texts. Without the invalidation the
        // provider would go on holding the old catalog.
        m_catalog = std::move(catalog);
        installOverlay();
        auto& holder = m_container.get(contentCatalogProvider);
        holder.invalidate();
        settle(holder);
    }

    // A null catalog installs an empty table, so no texts of the previous catalog remain.
    void installOverlay() {
        i18n::setRemoteLocalizationOverlay(text_tree_json::fromJson(
            m_catalog ? m_catalog->localizations() : nlohmann::ordered_json::object()));
    }

    // The slot the notifier reads. Assigning to it alone leaves the overlay and the loaded catalog
    // as they were; replaceCatalog updates all three.
    ContentCatalogPtr m_catalog;
};
