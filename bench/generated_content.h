/*
 * Generates drugs, translations and market products purely from an integer index, so a given index
 * yields the same values on every call and nothing random or stateful is involved. Both outputs,
 * the single bundle in memory and the folder on disk, go through bundle(), which takes index
 * ranges and asks the per-item builders for one item at a time; the long strings come from text().
 * Items refer to each other only by ids derived from their indices, so a reference can be written
 * before its target exists or while the target lies in another chunk.
 */
#pragma once

// The generated content of the benchmarks: 2,000 drugs with texts in three languages and
// 30,000 market products, about 30 MB of JSON. One bundle for the content core benchmark, or a
// content folder for the back end (the drugs in required chunks, the products as the market
// catalogue).

#include "core/services/canonical_json.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>

#include <nlohmann/json.hpp>

#include <string>

namespace generated_content {

using Json = nlohmann::ordered_json;

inline constexpr int drugCount = 2000;
inline constexpr int productCount = 30000;

// About 300 characters of text with Turkish and German letters and, now and then, a link to
// another drug of the set.
inline std::string text(const char* field, int i, const char* lang) {
    // The prefix keeps texts of different fields, drugs and languages distinct even where the
    // words after it coincide.
    std::string out = std::string(lang) + " " + field + " " + std::to_string(i) + ": ";
    static const char* words[] = {"günlük",    "doz",         "böbrek",     "yetmezliğinde",
                                  "azaltılır", "Überwachung", "Leberwerte", "monitoring",
                                  "tablet",    "şurup",       "çocuk",      "ağırlık",
                                  "kg",        "mg",          "ıslak"};
    // The limit counts bytes, not letters, and the loop ends with the first word that reaches it,
    // so lengths vary by a word.
    for (int w = 0; out.size() < 280; ++w) {
        // 15 is the number of words above and must follow that list. A step of 3 visits five of
        // them before repeating, and i picks where to start: i = 1 gives 7, 10, 13, 1, 4, then 7
        // again.
        out += words[(i * 7 + w * 3) % 15];
        out += ' ';
    }
    if (i % 5 == 0) {
        // The modulus keeps the target among the generated drugs: i = 200 links to 2600 % 2000,
        // drug_600.
        out += "[see](drug:drug_" + std::to_string((i * 13) % drugCount) + ")";
    }
    return out;
}

// Unlike the long texts of drug(), this includes the name and subcategory and leaves out the
// reference.
inline const char* const translatedDrugFields[] = {
    "genericName",       "subcategory", "indications",  "dosing",   "monitoring",
    "contraindications", "sideEffects", "interactions", "mechanism"};

inline Json drug(int i) {
    const std::string id = "drug_" + std::to_string(i);
    Json d = {{"id", id},
              {"category", "category_" + std::to_string(i % 40)},
              {"subcategory", "Alt grup " + std::to_string(i % 90)},
              {"genericName", "Etken madde " + std::to_string(i)},
              {"brandNames", Json::array({"Marka A" + std::to_string(i), "Marka B"})},
              {"searchAliases", Json::array({"alias" + std::to_string(i)})}};
    for (const char* field : {"indications", "dosing", "monitoring", "contraindications",
                              "sideEffects", "interactions", "mechanism", "reference"}) {
        d[field] = text(field, i, "tr");
    }
    d["referenceUrl"] = "https://example.org/drugs/" + id;
    d["clinicalTags"] = Json::array({"indic_pain", "renal_dose_adj"});
    return d;
}

// The name and subcategory become long texts here too, while the other fields under "tr" equal the
// drug's own.
inline Json drugTranslation(int i, const char* lang) {
    Json entry = Json::object();
    for (const char* field : translatedDrugFields) {
        entry[field] = text(field, i, lang);
    }
    return entry;
}

// Products cycle through the drugs, 15 to each: product 2005 names "Etken madde 5" and links to
// drug_5, which agree because both moduli are 2000.
inline Json product(int i) {
    return Json{{"id", "mp_product-" + std::to_string(i)},
                {"brandName", "Ürün Markası " + std::to_string(i) + " 500 mg"},
                {"activeIngredient", "Etken madde " + std::to_string(i % 2000)},
                {"atcCode", "N02BE01"},
                {"barcode", std::to_string(8690000000000LL + i)},
                {"linkedDrugId", "drug_" + std::to_string(i % drugCount)},
                {"sourceSlug", "urun-markasi-" + std::to_string(i)}};
}

// A bundle of the drugs [from, to) with their translations and the products [from, to).
inline Json bundle(int drugFrom, int drugTo, int productFrom, int productTo) {
    Json drugs = Json::array();
    Json locales = Json::object();
    for (const char* lang : {"tr", "en", "de"}) {
        locales[lang] = {{"drugs", Json::object()}};
    }
    for (int i = drugFrom; i < drugTo; ++i) {
        drugs.push_back(drug(i));
        for (const char* lang : {"tr", "en", "de"}) {
            locales[lang]["drugs"]["drug_" + std::to_string(i)] = drugTranslation(i, lang);
        }
    }
    Json products = Json::array();
    for (int i = productFrom; i < productTo; ++i) {
        products.push_back(product(i));
    }
    Json items = Json::object();
    // An empty range leaves its key out altogether instead of writing an empty array.
    if (!drugs.empty()) {
        items["drugs"] = std::move(drugs);
    }
    if (!products.empty()) {
        items["marketProducts"] = std::move(products);
    }
    Json out = {{"schemaVersion", 1},
                {"contentVersion", "2024.06.1"},
                {"generatedAt", "2024-06-01T12:00:00Z"},
                {"minAppVersion", "1.0.0"},
                {"items", std::move(items)}};
    // The range is tested rather than the array, because drugs has been moved from by now.
    if (drugTo > drugFrom) {
        out["localizations"] = std::move(locales);
    }
    return out;
}

// Everything in one bundle, as the content core benchmark parses it.
inline QByteArray wholeBundle() {
    Json all = bundle(0, drugCount, 0, productCount);
    // Neither id matches a generated item, so the deletions name nothing this bundle contains.
    all["deletedIds"] = Json::array({"drug:old_1", "market_product:mp_old"});
    return canonical_json::compactJsonEncode(all);
}

// Each chunk count must divide its item count exactly, since the step is an integer division and a
// remainder would land in no chunk: 2000 / 4 = 500 and 30000 / 3 = 10000.
inline constexpr int drugChunks = 4;
inline constexpr int productChunks = 3;

// A content folder (manifest.json and chunks/<key>.json): the drugs in
// medical_content_drugs_1..4, the products in medical_content_market_products_1..3. Returns the
// bytes written for chunks.
inline qint64 writeContentFolder(const QString& path) {
    // Creates the parent folder as well, which the manifest needs; a failure here shows when the
    // manifest cannot be opened.
    QDir().mkpath(path + QStringLiteral("/chunks"));
    const auto write = [](const QString& file, const QByteArray& bytes) {
        QFile out(file);
        return out.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
               out.write(bytes) == bytes.size();
    };
    const Json envelope = {{"manifestSchemaVersion", 1},
                           {"schemaVersion", 1},
                           {"contentVersion", "2024.06.1"},
                           {"generatedAt", "2024-06-01T12:00:00Z"},
                           {"minAppVersion", "1.0.0"}};
    if (!write(path + QStringLiteral("/manifest.json"),
               canonical_json::compactJsonEncode(envelope))) {
        return -1;
    }
    qint64 total = 0;
    for (int c = 0; c < drugChunks; ++c) {
        const int step = drugCount / drugChunks;
        // For c = 1 this is drugs 500 to 999, written to the file numbered 2.
        const QByteArray bytes =
            canonical_json::compactJsonEncode(bundle(c * step, (c + 1) * step, 0, 0));
        total += bytes.size();
        if (!write(path + QStringLiteral("/chunks/medical_content_drugs_%1.json").arg(c + 1),
                   bytes)) {
            return -1;
        }
    }
    for (int c = 0; c < productChunks; ++c) {
        const int step = productCount / productChunks;
        const QByteArray bytes =
            canonical_json::compactJsonEncode(bundle(0, 0, c * step, (c + 1) * step));
        total += bytes.size();
        if (!write(path +
                       QStringLiteral("/chunks/medical_content_market_products_%1.json").arg(c + 1),
                   bytes)) {
            return -1;
        }
    }
    return total;
}

} // namespace generated_content
