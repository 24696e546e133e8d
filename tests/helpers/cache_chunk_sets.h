#pragma once

// Chunk sets for the content cache tests and the commit loop that the kill test runs: real
// chunk JSON with its checksum, and the manifest that lists a set.

#include "core/models/content_manifest.h"
#include "core/services/canonical_json.h"
#include "core/services/json_reader.h"
#include "system/services/content_cache_store.h"

#include <QString>
#include <QStringList>

#include <nlohmann/json.hpp>

namespace cache_test {

struct Chunk {
    QString key;
    QString json;
    QString checksum;
};

// A chunk of drugs whose names carry `tag`; `items` drugs of some 200 bytes each.
inline Chunk makeChunk(const QString& key, const QString& tag, int items = 3) {
    nlohmann::ordered_json chunk = nlohmann::ordered_json::object();
    chunk["schemaVersion"] = 1;
    chunk["contentVersion"] = tag.toStdString();
    nlohmann::ordered_json drugs = nlohmann::ordered_json::array();
    for (int i = 0; i < items; ++i) {
        nlohmann::ordered_json drug = nlohmann::ordered_json::object();
        drug["id"] = (key + QStringLiteral("_") + QString::number(i)).toStdString();
        drug["genericName"] =
            (QStringLiteral("İlaç ") + tag + QStringLiteral(" #") + QString::number(i))
                .toStdString();
        drug["dosing"] = "0.5 mg/kg every 8 h; do not exceed 40 mg/day in renal failure (eGFR < "
                         "30 mL/min/1.73 m²) without monitoring.";
        drug["ratio"] = 1.5;
        drugs.push_back(drug);
    }
    chunk["items"] = nlohmann::ordered_json::object({{"drugs", drugs}});
    const QString json = QString::fromUtf8(canonical_json::compactJsonEncode(chunk));
    return Chunk{key, json, content_manifest::chunkContentChecksum(chunk)};
}

struct ChunkSet {
    QString version;
    QList<Chunk> chunks;

    ChunkChecksums checksums() const {
        ChunkChecksums out;
        for (const Chunk& chunk : chunks) {
            out.insert(chunk.key, chunk.checksum);
        }
        return out;
    }
    ChunkTexts texts() const {
        ChunkTexts out;
        for (const Chunk& chunk : chunks) {
            out.insert(chunk.key, chunk.json);
        }
        return out;
    }
    QString manifestJson() const {
        nlohmann::ordered_json manifest = nlohmann::ordered_json::object();
        manifest["manifestSchemaVersion"] = 1;
        manifest["schemaVersion"] = 1;
        manifest["contentVersion"] = version.toStdString();
        nlohmann::ordered_json list = nlohmann::ordered_json::array();
        for (const Chunk& chunk : chunks) {
            list.push_back(
                {{"key", chunk.key.toStdString()}, {"checksum", chunk.checksum.toStdString()}});
        }
        manifest["chunks"] = list;
        return QString::fromUtf8(canonical_json::compactJsonEncode(manifest));
    }
};

// Two sets that share one chunk unchanged and differ in the others; big enough that a commit
// takes a while on the disk.
inline ChunkSet killSetA() {
    return ChunkSet{QStringLiteral("2024.1-A"),
                    {makeChunk(QStringLiteral("medical_content_core"), QStringLiteral("core"), 60),
                     makeChunk(QStringLiteral("medical_content_drugs"), QStringLiteral("A"), 120),
                     makeChunk(QStringLiteral("medical_content_flow"), QStringLiteral("A"), 90)}};
}

inline ChunkSet killSetB() {
    return ChunkSet{
        QStringLiteral("2024.2-B"),
        {makeChunk(QStringLiteral("medical_content_core"), QStringLiteral("core"), 60),
         makeChunk(QStringLiteral("medical_content_drugs"), QStringLiteral("B"), 110),
         makeChunk(QStringLiteral("medical_content_wizards"), QStringLiteral("B"), 80)}};
}

// A chunk of `items` market products (ids "mp_" + the key's last part + "_i", brand names
// "Brand <tag> #i"), or of no items at all.
inline Chunk makeProductChunk(const QString& key, const QString& tag, int items) {
    nlohmann::ordered_json chunk = nlohmann::ordered_json::object();
    chunk["schemaVersion"] = 1;
    chunk["contentVersion"] = tag.toStdString();
    nlohmann::ordered_json products = nlohmann::ordered_json::array();
    for (int i = 0; i < items; ++i) {
        products.push_back({{"id", (QStringLiteral("mp_") + key.section(u'_', -1) +
                                    QStringLiteral("_") + QString::number(i))
                                       .toStdString()},
                            {"brandName", (QStringLiteral("Brand ") + tag + QStringLiteral(" #") +
                                           QString::number(i))
                                              .toStdString()},
                            {"atcCode", "N02BE01"}});
    }
    chunk["items"] = nlohmann::ordered_json::object();
    if (items > 0) {
        chunk["items"]["marketProducts"] = products;
    }
    const QString json = QString::fromUtf8(canonical_json::compactJsonEncode(chunk));
    return Chunk{key, json, content_manifest::chunkContentChecksum(chunk)};
}

// Two versions of an optional (market catalogue) chunk set: the same four keys, every chunk
// changed, so that a mix of the two has chunks of both.
inline ChunkSet optionalSet(const QString& tag) {
    QList<Chunk> chunks;
    for (int i = 1; i <= 4; ++i) {
        chunks.append(makeProductChunk(
            QStringLiteral("medical_content_market_products_") + QString::number(i), tag, 40));
    }
    return ChunkSet{tag, chunks};
}
inline ChunkSet optionalSetA() {
    return optionalSet(QStringLiteral("OA"));
}
inline ChunkSet optionalSetB() {
    return optionalSet(QStringLiteral("OB"));
}

} // namespace cache_test
