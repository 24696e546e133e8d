/*
 * Builds the catalog that tests of the sample content read, by merging four JSON chunks one after
 * another into the built-in catalog.
 */
#pragma once

#include "core/models/content_catalog.h"
#include "core/services/content_bundle_parser.h"

#include "support/real_backend.h"

#include <QFile>

#include <gtest/gtest.h>

namespace sample_content {

// The built-in catalog with every chunk of the sample content (content/sample) merged in.
inline ContentCatalog catalog() {
    ContentCatalog merged = ContentCatalog::bundled();
    for (const char* chunk : {"medical_content_drugs", "medical_content_flowcharts",
                              "medical_content_assistants", "medical_content_market_products_1"}) {
        QFile file(RealBackend::sampleContentDir() + QStringLiteral("/chunks/") +
                   QString::fromLatin1(chunk) + QStringLiteral(".json"));
        // An ASSERT can't be used in a function that returns a value; an unopened chunk is
        // reported by name and the loop goes on.
        EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << chunk;
        merged = merged.mergeBundle(ContentBundleParser::parseJson(file.readAll()));
    }
    return merged;
}

} // namespace sample_content
