// Ranking: each rule's points, groups, caps and totals, filters, tie order, and the shipped
// ranking held to the reference on a generated catalog.

#include "search_reference.h"

#include "core/data/search_index.h"
#include "core/services/search_ranking.h"
#include "support/generated_catalog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

namespace core_search_search_ranking_test {

namespace {

// Makes an entry directly, without the index builder, so a test decides exactly where a word
// stands. The search text is stored as given and must already be folded. The English title is the
// only text that can differ by language; German gets the Turkish title. Without an English title
// all three are alike.
SearchIndexEntry entry(const char* id, SearchResultType type, const char* title,
                       const char* subtitle = "", const char* blob = "",
                       const char* englishTitle = nullptr) {
    const QString tr = QString::fromUtf8(title);
    const QString en = englishTitle ? QString::fromUtf8(englishTitle) : tr;
    return SearchIndexEntry(QString::fromUtf8(id), type, QStringLiteral("/x/") + id, {tr, en, tr},
                            LanguageTexts{subtitle, subtitle, subtitle},
                            QStringLiteral("medication_outlined"), 0xFF37474F, QByteArray(blob));
}

// Folds the query before scoring it, then passes it both whole and split into terms, because some
// points go to the whole query and others to each term. Folding also rewrites: "heart failure"
// arrives as "kalp yetmezligi".
int scoreOf(const SearchIndexEntry& e, const char* query, const char* lang = "tr") {
    const QString q = search_index::corSearchNormalize(QString::fromUtf8(query));
    return search_ranking::score(e, q, search_ranking::queryTerms(q), QString::fromUtf8(lang));
}

TEST(SearchScore, EachRuleAddsItsPoints) {
    using T = SearchResultType;
    // The expected points are written as a sum, one number for each rule that applies, so that a
    // wrong total can be traced to its rule.
    struct Case {
        const char* what;
        SearchIndexEntry entry;
        const char* query;
        const char* lang;
        int expected;
    };
    // The whole query gives 200 if it equals the title, or else 100 if the title contains it. More
    // than one term, all in the title, give 60. Each term then adds 30 at the title's beginning or
    // 20 further in, 10 for the subtitle and 5 for the search text. "Every rule at once" is 200 +
    // 60, then "kalp" 30 + 5 and "yetmezligi" 20 + 5, which makes 320.
    const Case cases[] = {
        {"title equals the query, term starts it", entry("a", T::drug, "Aspirin"), "ASPIRIN", "tr",
         200 + 30},
        {"title contains the query, term inside", entry("a", T::drug, "Low dose aspirin"),
         "aspirin", "tr", 100 + 20},
        {"title contains the query, term starts it", entry("a", T::drug, "Aspirin cardio"),
         "aspirin", "tr", 100 + 30},
        {"title starts only at its beginning", entry("a", T::drug, "Bir asa"), "asa", "tr",
         100 + 20},
        {"a match inside a title word", entry("a", T::drug, "Masaj"), "asa", "tr", 100 + 20},
        {"subtitle", entry("a", T::drug, "Other", "Aspirin tablet"), "aspirin", "tr", 10},
        {"search text", entry("a", T::drug, "Other", "", "kardiyo aspirin"), "aspirin", "tr", 5},
        {"every rule at once", entry("a", T::drug, "Kalp Yetmezliği", "", "kalp yetmezligi"),
         "kalp yetmezliği", "tr", 200 + 60 + 30 + 20 + 5 + 5},
        {"a rewritten query meets a Turkish title",
         entry("a", T::drug, "Kalp Yetmezliği", "", "kalp yetmezligi", "Heart failure"),
         "heart failure", "tr", 320},
        {"but not the English title it came from",
         entry("a", T::drug, "Kalp Yetmezliği", "", "kalp yetmezligi", "Heart failure"),
         "heart failure", "en", 5 + 5},
        {"a repeated term counts again", entry("a", T::drug, "Kalp"), "kalp kalp", "tr",
         60 + 30 + 30},
        {"all terms in the title, query not", entry("a", T::drug, "Doz aspirin"), "aspirin doz",
         "tr", 60 + 20 + 30},
        {"one-letter pieces are no terms", entry("a", T::drug, "Aspirin"), "a aspirin", "tr", 30},
        {"but count for the whole query", entry("a", T::drug, "A aspirin"), "a aspirin", "tr",
         200 + 20},
        {"nothing", entry("a", T::drug, "Parasetamol", "Ağrı", "agri"), "aspirin", "tr", 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(scoreOf(c.entry, c.query, c.lang), c.expected) << c.what;
    }
}

TEST(SearchTerms, KeepPiecesOfTwoOrMoreInOrder) {
    // Repeats are kept, since each one adds its points again in the score. Single letters are
    // dropped, and a query made only of them leaves no terms at all.
    EXPECT_EQ(search_ranking::queryTerms(QStringLiteral("a bc d bc efg")),
              (QStringList{"bc", "bc", "efg"}));
    EXPECT_TRUE(search_ranking::queryTerms(QStringLiteral("a b")).isEmpty());
}

QStringList idsOf(const QList<SearchResult>& results) {
    QStringList out;
    for (const SearchResult& r : results) {
        out << r.entry.id();
    }
    return out;
}

// Nine calculators that all match "skor" equally, then entries of every other kind.
SearchIndex rankingFixture() {
    using T = SearchResultType;
    // The order of insertion matters, because entries with equal points keep it. Nine calculators
    // are one more than an unfiltered search shows, and d_low stands before d_high although it
    // scores less, so the drugs come out right only if they are really sorted.
    SearchIndex index;
    for (int i = 1; i <= 9; ++i) {
        index << entry(QStringLiteral("calc%1").arg(i).toUtf8().constData(), T::calculator,
                       "Klinik skor");
    }
    index << entry("d_low", T::drug, "Other", "", "skor") << entry("d_high", T::drug, "Skor ilacı")
          << entry("f1", T::flowchart, "Skor akışı") << entry("c1", T::checklist, "Skor listesi")
          << entry("w1", T::wizard, "Skor sihirbazı")
          << entry("m1", T::marketProduct, "Skor marka");
    return index;
}

TEST(SearchRun, GroupsSortsAndCaps) {
    const SearchIndex index = rankingFixture();
    // Without a filter all kinds are searched. Checklists and wizards are put together in one
    // group, the assistants.
    const SearchResultGroups groups =
        search_ranking::runSearch(index, QStringLiteral("skor"), std::nullopt, "tr");
    // Ties keep the index order; eight of nine are shown.
    EXPECT_EQ(idsOf(groups.calculators), (QStringList{"calc1", "calc2", "calc3", "calc4", "calc5",
                                                      "calc6", "calc7", "calc8"}));
    // The total counts all matches, including the ninth calculator that the cap hides.
    // totalCount() below adds up only what is shown: 8 + 2 + 1 + 2 + 1 = 14.
    EXPECT_EQ(groups.calculatorsTotal, 9);
    EXPECT_EQ(idsOf(groups.drugs), (QStringList{"d_high", "d_low"}));
    // The title "Skor ilacı" contains the query (100) and the term starts it (30). The other drug
    // has the word only in its search text, which gives 5.
    EXPECT_EQ(groups.drugs.at(0).score, 130);
    EXPECT_EQ(groups.drugs.at(1).score, 5);
    EXPECT_EQ(idsOf(groups.assistants), (QStringList{"c1", "w1"}));
    EXPECT_EQ(groups.flowchartsTotal, 1);
    EXPECT_EQ(groups.marketProductsTotal, 1);
    EXPECT_EQ(groups.totalCount(), 8 + 2 + 1 + 2 + 1);
    EXPECT_FALSE(groups.isEmpty());
}

TEST(SearchRun, FilterScoresOnlyItsKindsAndUncapsItsGroup) {
    const SearchIndex index = rankingFixture();
    struct Case {
        SearchResultType filter;
        std::array<int, 5> totals; // calculators, drugs, flowcharts, assistants, products
        int shown;
    };
    // A filter picks a whole group, not a single kind: checklist and wizard both return the two
    // assistants. The calculator filter shows all nine, where the unfiltered search stops at
    // eight.
    const Case cases[] = {
        {SearchResultType::calculator, {9, 0, 0, 0, 0}, 9},
        {SearchResultType::drug, {0, 2, 0, 0, 0}, 2},
        {SearchResultType::flowchart, {0, 0, 1, 0, 0}, 1},
        {SearchResultType::checklist, {0, 0, 0, 2, 0}, 2},
        {SearchResultType::wizard, {0, 0, 0, 2, 0}, 2},
        {SearchResultType::marketProduct, {0, 0, 0, 0, 1}, 1},
    };
    for (const Case& c : cases) {
        const SearchResultGroups g =
            search_ranking::runSearch(index, QStringLiteral("skor"), c.filter, "tr");
        EXPECT_EQ((std::array<int, 5>{g.calculatorsTotal, g.drugsTotal, g.flowchartsTotal,
                                      g.assistantsTotal, g.marketProductsTotal}),
                  c.totals)
            << int(c.filter);
        EXPECT_EQ(g.totalCount(), c.shown) << int(c.filter);
    }
}

TEST(SearchRun, QueriesWithoutTermsFindNothing) {
    const SearchIndex index = rankingFixture();
    // Nothing, blanks, a single letter, punctuation and two single letters: each in its own way
    // leaves no term of two or more letters. The totals are checked as well as the lists, so no
    // hidden matches may be counted either.
    for (const char* query : {"", "   ", "s", "!?", "a b"}) {
        const SearchResultGroups g =
            search_ranking::runSearch(index, QString::fromUtf8(query), std::nullopt, "tr");
        EXPECT_TRUE(g.isEmpty()) << query;
        EXPECT_EQ(g.calculatorsTotal + g.drugsTotal + g.flowchartsTotal + g.assistantsTotal +
                      g.marketProductsTotal,
                  0)
            << query;
    }
    EXPECT_TRUE(
        search_ranking::runSearch({}, QStringLiteral("skor"), std::nullopt, "tr").isEmpty());
}

TEST(SearchRun, MatchesTheReferenceOnAGeneratedCatalog) {
    const ContentCatalog catalog = generated_catalog::make({150, 30, 8, 8, 1500});
    const SearchIndex shipped = search_index::buildSearchIndex(catalog);
    const QList<search_reference::Entry> reference = search_reference::buildIndex(catalog);
    QStringList queries = generated_catalog::fixedQueries();
    // and texts that stress the normaliser and the term split
    queries << QStringLiteral("Hemorrhage hemoraji") << QStringLiteral("skor skor")
            << QStringLiteral("ÇOCUK") << QStringLiteral("ı") << QStringLiteral("heart  failure")
            << QStringLiteral("İSKEMİ") << QStringLiteral("SIRS/qSOFA")
            << QStringLiteral("Ärzte-Info®") << QStringLiteral("a b c")
            << QStringLiteral("fasciitis thrombosis") << QStringLiteral("8690000")
            << QStringLiteral("c09aa05") << QStringLiteral("İnsülin ınsülin INSULIN")
            << QStringLiteral("Straße strasse") << QStringLiteral("Naïve café ağrı");
    // Adds up the matches the reference finds without a filter. If both sides found nothing, each
    // comparison would hold and prove nothing; the check at the end rules that out.
    int compared = 0;
    for (const QString& query : queries) {
        for (const char* lang : {"tr", "en", "de"}) {
            // shapeOf turns the shipped result into the reference's own form, so that one
            // comparison covers both.
            const auto got = search_reference::shapeOf(
                search_ranking::runSearch(shipped, query, std::nullopt, lang));
            const auto want = search_reference::runSearch(reference, query, std::nullopt, lang);
            EXPECT_TRUE(got == want) << query.toStdString() << " " << lang;
            compared +=
                want.totals[0] + want.totals[1] + want.totals[2] + want.totals[3] + want.totals[4];
        }
        for (const SearchResultType filter :
             {SearchResultType::drug, SearchResultType::wizard, SearchResultType::marketProduct}) {
            const auto got =
                search_reference::shapeOf(search_ranking::runSearch(shipped, query, filter, "en"));
            const auto want = search_reference::runSearch(reference, query, filter, "en");
            EXPECT_TRUE(got == want) << query.toStdString() << " filter " << int(filter);
        }
    }
    EXPECT_GT(compared, 1000); // the queries do find things
}

// A term the query repeats is searched for once and counted as often as it stands: the
// results are those of counting every repeat (the reference does), at the cost of one term.
TEST(SearchRun, RepeatedTermsCountAsOftenAsTheyStandAndCostAsOne) {
    const ContentCatalog catalog = generated_catalog::make({150, 30, 8, 8, 1500});
    const SearchIndex shipped = search_index::buildSearchIndex(catalog);
    const QList<search_reference::Entry> reference = search_reference::buildIndex(catalog);
    // The 66 copies fold to 66 equal terms. Some of the queries below become repeats only through
    // folding, such as "Skor skor SKOR", so repeats have to be recognised after it, not in the
    // typed text.
    const QString manyTimes = QStringLiteral("mg ").repeated(66);
    const QStringList queries = {manyTimes,
                                 QStringLiteral("mg mg"),
                                 QStringLiteral("kalp kalp yetmezliği KALP"),
                                 QStringLiteral("tablet mg tablet 500 mg"),
                                 QStringLiteral("a aa a aa"),
                                 QStringLiteral("Skor skor SKOR bmi"),
                                 QStringLiteral("heart failure heart failure")};
    for (const QString& query : queries) {
        for (const char* lang : {"tr", "en", "de"}) {
            // The product filter is of interest because a product's search text keeps its repeated
            // words, unlike that of the other kinds. Repeats in the text must not be mistaken for
            // repeats in the query.
            for (const std::optional<SearchResultType> filter :
                 {std::optional<SearchResultType>(), std::optional(SearchResultType::marketProduct),
                  std::optional(SearchResultType::calculator)}) {
                const auto got = search_reference::shapeOf(
                    search_ranking::runSearch(shipped, query, filter, lang));
                const auto want = search_reference::runSearch(reference, query, filter, lang);
                EXPECT_TRUE(got == want) << query.left(30).toStdString() << " " << lang;
            }
        }
    }
    // The points of one entry: 66 times the term's, and the all-terms bonus (more than one
    // term, every one in the title).
    EXPECT_EQ(scoreOf(entry("a", SearchResultType::drug, "Mg tablet", "mg", "mg"),
                      manyTimes.toUtf8().constData()),
              66 * (30 + 10 + 5) + 60);

    // 66 repeats cost what the term alone costs, not 66 times it: the term is looked for as
    // often in the entries' texts.
    const auto lookups = [&](const QString& query) {
        const quint64 before = search_ranking::termLookups();
        search_ranking::runSearch(shipped, query, std::nullopt, "tr");
        return search_ranking::termLookups() - before;
    };
    const quint64 once = lookups(QStringLiteral("mg"));
    // One distinct term is looked for once in each entry, so the count equals the size of the
    // index. In the last check "mg tablet mg" has two distinct terms and costs exactly twice as
    // much, although it has three terms.
    EXPECT_EQ(once, quint64(shipped.size()));
    EXPECT_EQ(lookups(manyTimes), once);
    EXPECT_EQ(lookups(QStringLiteral("mg tablet mg")), 2 * once);
}

} // namespace

} // namespace core_search_search_ranking_test
