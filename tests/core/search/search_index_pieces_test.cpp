// The global search index built in pieces, side by side, is entry for entry the one-thread
// index: every kind, the kinds asked for, on a generated catalog with Turkish and German texts.

#include "core/data/search_index.h"
#include "core/services/parallel_runner.h"
#include "support/backwards_threads.h"
#include "support/generated_catalog.h"
#include "support/search_entry_texts.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

namespace core_search_search_index_pieces_test {

namespace {

TEST(SearchIndexPieces, PiecesGiveTheOneThreadIndex) {
    using Type = SearchResultType;
    const ContentCatalog generated = generated_catalog::make({150, 30, 8, 8, 5000});
    const std::optional<SearchResultTypeSet> kinds[] = {
        std::nullopt,
        SearchResultTypeSet{},
        SearchResultTypeSet{Type::drug},
        SearchResultTypeSet{Type::marketProduct},
        SearchResultTypeSet{Type::calculator, Type::wizard, Type::checklist},
    };
    for (const ContentCatalog& catalog : {ContentCatalog::bundled(), generated}) {
        for (const std::optional<SearchResultTypeSet>& included : kinds) {
            const QStringList expected =
                searchEntryTexts(search_index::buildSearchIndex(catalog, included));
            EXPECT_EQ(searchEntryTexts(search_index::buildSearchIndexInPieces(
                          catalog, backwardsOnThreads, included)),
                      expected);
            EXPECT_EQ(searchEntryTexts(search_index::buildSearchIndexInPieces(
                          catalog, parallel_runner::oneByOne, included)),
                      expected);
        }
    }
    // The generated texts reach the index in every language: Turkish and German letters are
    // folded in the search text, and kept in the titles.
    const QStringList texts = searchEntryTexts(search_index::buildSearchIndexInPieces(
        generated, backwardsOnThreads, SearchResultTypeSet{Type::drug}));
    ASSERT_EQ(texts.size(), 150);
    EXPECT_TRUE(texts.join(u'\n').contains(QRegularExpression(QStringLiteral("[çğıöşüÇĞİÖŞÜ]"))));
    EXPECT_TRUE(texts.join(u'\n').contains(QRegularExpression(QStringLiteral("[äöüßÄÖÜ]"))));
}

} // namespace

} // namespace core_search_search_index_pieces_test
