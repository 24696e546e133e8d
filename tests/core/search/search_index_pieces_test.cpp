// The global search index built in pieces, side by side, is entry for entry the one-thread
// index: every kind, the kinds asked for, on a generated catalog with Turkish and German texts.

#include "core/data/search_index.h"
#include "core/services/parallel_runner.h"
#include "support/generated_catalog.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

#include <atomic>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

namespace core_search_search_index_pieces_test {

namespace {

// Runs the calls on four threads, last call first, as a worker pool may.
void backwardsOnThreads(std::size_t count, const std::function<void(std::size_t)>& work) {
    std::atomic<std::size_t> left{count};
    std::exception_ptr error;
    std::mutex mutex;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&] {
            for (std::size_t n = left--; n > 0 && n <= count; n = left--) {
                try {
                    work(n - 1);
                } catch (...) {
                    const std::lock_guard lock(mutex);
                    error = error ? error : std::current_exception();
                }
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    if (error) {
        std::rethrow_exception(error);
    }
}

// Every field of every entry, as text.
QStringList entryTexts(const SearchIndex& index) {
    QStringList texts;
    for (const SearchIndexEntry& entry : index) {
        QString text = QString::number(int(entry.type())) + u'|' + entry.id() + u'|' +
                       entry.route() + u'|' + QString::fromLatin1(entry.blob()) + u'|' +
                       entry.brandNames().join(u',') + u'|' + entry.icon() + u'|' +
                       QString::number(entry.iconColor());
        for (const char* lang : {"tr", "en", "de"}) {
            const QString language = QString::fromLatin1(lang);
            text += u'|' + entry.title(language) + u'|' + entry.subtitle(language);
        }
        texts.append(text);
    }
    return texts;
}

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
                entryTexts(search_index::buildSearchIndex(catalog, included));
            EXPECT_EQ(entryTexts(search_index::buildSearchIndexInPieces(catalog, backwardsOnThreads,
                                                                        included)),
                      expected);
            EXPECT_EQ(entryTexts(search_index::buildSearchIndexInPieces(
                          catalog, parallel_runner::oneByOne, included)),
                      expected);
        }
    }
    // The generated texts reach the index in every language: Turkish and German letters are
    // folded in the search text, and kept in the titles.
    const QStringList texts = entryTexts(search_index::buildSearchIndexInPieces(
        generated, backwardsOnThreads, SearchResultTypeSet{Type::drug}));
    ASSERT_EQ(texts.size(), 150);
    EXPECT_TRUE(texts.join(u'\n').contains(QRegularExpression(QStringLiteral("[çğıöşüÇĞİÖŞÜ]"))));
    EXPECT_TRUE(texts.join(u'\n').contains(QRegularExpression(QStringLiteral("[äöüßÄÖÜ]"))));
}

} // namespace

} // namespace core_search_search_index_pieces_test
