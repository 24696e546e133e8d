#pragma once

// The generated content of the benchmarks and of the start tests: by default 2,000 drugs with
// texts in three languages and 30,000 market products, about 30 MB of JSON; a scale multiplies
// both counts. One bundle for the content core benchmark, or a content folder for the back end
// (the drugs in required chunks, the products as the market catalogue), or the chunk set a
// sync leaves in the cache. The same size always gives the same bytes.

#include "core/services/canonical_json.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace generated_content {

using Json = nlohmann::ordered_json;

inline constexpr int drugCount = 2000;
inline constexpr int productCount = 30000;
inline constexpr int drugChunks = 4;
inline constexpr int productChunks = 3;

// How much content: the counts, and how many chunks each kind is split into.
struct Size {
    int drugs = drugCount;
    int products = productCount;
    int drugChunks = generated_content::drugChunks;
    int productChunks = generated_content::productChunks;

    // The default content times `factor` (0.1 gives a tenth).
    static Size scaled(double factor) {
        Size size;
        size.drugs = std::max(size.drugChunks, int(drugCount * factor));
        size.products = std::max(size.productChunks, int(productCount * factor));
        return size;
    }
};

// About 300 characters of text with Turkish and German letters and, now and then, a link to
// another drug of the set.
inline std::string text(const char* field, int i, const char* lang, int drugs = drugCount) {
    std::string out = std::string(lang) + " " + field + " " + std::to_string(i) + ": ";
    static const char* words[] = {"günlük",    "doz",         "böbrek",     "yetmezliğinde",
                                  "azaltılır", "Überwachung", "Leberwerte", "monitoring",
                                  "tablet",    "şurup",       "çocuk",      "ağırlık",
                                  "kg",        "mg",          "ıslak"};
    for (int w = 0; out.size() < 280; ++w) {
        out += words[(i * 7 + w * 3) % 15];
        out += ' ';
    }
    if (i % 5 == 0) {
        out += "[see](drug:drug_" + std::to_string((i * 13) % drugs) + ")";
    }
    return out;
}

inline const char* const translatedDrugFields[] = {
    "genericName",       "subcategory", "indications",  "dosing",   "monitoring",
    "contraindications", "sideEffects", "interactions", "mechanism"};

inline Json drug(int i, int drugs = drugCount) {
    const std::string id = "drug_" + std::to_string(i);
    Json d = {{"id", id},
              {"category", "category_" + std::to_string(i % 40)},
              {"subcategory", "Alt grup " + std::to_string(i % 90)},
              {"genericName", "Etken madde " + std::to_string(i)},
              {"brandNames", Json::array({"Marka A" + std::to_string(i), "Marka B"})},
              {"searchAliases", Json::array({"alias" + std::to_string(i)})}};
    for (const char* field : {"indications", "dosing", "monitoring", "contraindications",
                              "sideEffects", "interactions", "mechanism", "reference"}) {
        d[field] = text(field, i, "tr", drugs);
    }
    d["referenceUrl"] = "https://example.org/drugs/" + id;
    d["clinicalTags"] = Json::array({"indic_pain", "renal_dose_adj"});
    return d;
}

inline Json drugTranslation(int i, const char* lang, int drugs = drugCount) {
    Json entry = Json::object();
    for (const char* field : translatedDrugFields) {
        entry[field] = text(field, i, lang, drugs);
    }
    return entry;
}

inline Json product(int i, int drugs = drugCount) {
    return Json{{"id", "mp_product-" + std::to_string(i)},
                {"brandName", "Ürün Markası " + std::to_string(i) + " 500 mg"},
                {"activeIngredient", "Etken madde " + std::to_string(i % drugs)},
                {"atcCode", "N02BE01"},
                {"barcode", std::to_string(8690000000000LL + i)},
                {"linkedDrugId", "drug_" + std::to_string(i % drugs)},
                {"sourceSlug", "urun-markasi-" + std::to_string(i)}};
}

// A bundle of the drugs [from, to) with their translations and the products [from, to), of a
// set of `drugs` drugs.
inline Json bundle(int drugFrom, int drugTo, int productFrom, int productTo,
                   int drugs = drugCount) {
    Json list = Json::array();
    Json locales = Json::object();
    for (const char* lang : {"tr", "en", "de"}) {
        locales[lang] = {{"drugs", Json::object()}};
    }
    for (int i = drugFrom; i < drugTo; ++i) {
        list.push_back(drug(i, drugs));
        for (const char* lang : {"tr", "en", "de"}) {
            locales[lang]["drugs"]["drug_" + std::to_string(i)] = drugTranslation(i, lang, drugs);
        }
    }
    Json products = Json::array();
    for (int i = productFrom; i < productTo; ++i) {
        products.push_back(product(i, drugs));
    }
    Json items = Json::object();
    if (!list.empty()) {
        items["drugs"] = std::move(list);
    }
    if (!products.empty()) {
        items["marketProducts"] = std::move(products);
    }
    Json out = {{"schemaVersion", 1},
                {"contentVersion", "2024.06.1"},
                {"generatedAt", "2024-06-01T12:00:00Z"},
                {"minAppVersion", "1.0.0"},
                {"items", std::move(items)}};
    if (drugTo > drugFrom) {
        out["localizations"] = std::move(locales);
    }
    return out;
}

// Everything in one bundle, as the content core benchmark parses it.
inline QByteArray wholeBundle(const Size& size = Size()) {
    Json all = bundle(0, size.drugs, 0, size.products, size.drugs);
    all["deletedIds"] = Json::array({"drug:old_1", "market_product:mp_old"});
    return canonical_json::compactJsonEncode(all);
}

// The chunks of the content, in manifest order: the drugs in medical_content_drugs_1..n, the
// products in medical_content_market_products_1..m, each the compact text of its bundle.
inline std::vector<std::pair<QString, QByteArray>> chunks(const Size& size = Size()) {
    std::vector<std::pair<QString, QByteArray>> out;
    for (int c = 0; c < size.drugChunks; ++c) {
        const int from = size.drugs * c / size.drugChunks;
        const int to = size.drugs * (c + 1) / size.drugChunks;
        out.emplace_back(QStringLiteral("medical_content_drugs_%1").arg(c + 1),
                         canonical_json::compactJsonEncode(bundle(from, to, 0, 0, size.drugs)));
    }
    for (int c = 0; c < size.productChunks; ++c) {
        const int from = size.products * c / size.productChunks;
        const int to = size.products * (c + 1) / size.productChunks;
        out.emplace_back(QStringLiteral("medical_content_market_products_%1").arg(c + 1),
                         canonical_json::compactJsonEncode(bundle(0, 0, from, to, size.drugs)));
    }
    return out;
}

// A content folder (manifest.json and chunks/<key>.json). Returns the bytes written for
// chunks.
inline qint64 writeContentFolder(const QString& path, const Size& size = Size()) {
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
    for (const auto& [key, bytes] : chunks(size)) {
        total += bytes.size();
        if (!write(path + QStringLiteral("/chunks/") + key + QStringLiteral(".json"), bytes)) {
            return -1;
        }
    }
    return total;
}

} // namespace generated_content
