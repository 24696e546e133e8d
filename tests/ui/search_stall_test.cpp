// The interface thread keeps turning while the user types into the global search over
// generated content of the benchmark's size (32,500 entries) and, in the optimised build, three
// and ten times that: ordinary words key by key, a paste of 200 characters, a query that
// repeats one short term 66 times, and the market-product chip over a query that matches most
// of the products. The same steps run three times, one right after the other, each once: with
// nothing to do (the ticker alone), over a hundredth of the benchmark's content, and over the
// whole. A 10 ms ticker on the interface thread records the longest time between two of its
// turns (see longestStalls) and the most result rows the list measured between two turns; the
// whole's own stall and the hundredth's stay within a few times each other, and the whole's
// rows measured in a turn within two layout batches of the hundredth's, however many results
// there are. The results at the end are those of the last query.

#include "core/services/search_ranking.h"
#include "system/providers/search_provider.h"
#include "ui/screens/global_search_screen.h"
#include "ui/screens/search_results_model.h"
#include "ui/screens/search_results_view.h"
#include "ui/widgets/cor_search_bar.h"
#include "ui/widgets/search_filter_chip.h"

#include "drug_catalog_fixture.h"
#include "kit_fixture.h"
#include "support/generated_catalog.h"
#include "support/router_view.h"
#include "support/stall_ticker.h"
#include "support/window_input.h"

#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QLineEdit>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace ui_search_stall_test {

namespace {

// One step of the user: a key, a paste, a click; or a pause until the results have come.
struct Step {
    std::function<void()> act; // none: wait for the results
};

class SearchStall : public KitFixture,
                    public RouterAndView,
                    public testing::WithParamInterface<int> {
protected:
    void SetUp() override {
        KitFixture::SetUp();
        const int scale = GetParam();
        m_whole = std::make_shared<const ContentCatalog>(generated_catalog::make(
            {2000 * scale, 300 * scale, 60 * scale, 60 * scale, 30000 * scale}));
        // The baseline: a hundredth of the benchmark's content, shown first.
        m_catalog =
            std::make_shared<const ContentCatalog>(generated_catalog::make({20, 3, 1, 1, 300}));
        m_container.overrideProvider(contentCatalogProvider, [this](StateContainer&) {
            return std::make_unique<drug_fixture::FixedCatalogNotifier>(&m_catalog);
        });
        settle(m_container.get(contentCatalogProvider));
        SearchIndexHolder& index = m_container.get(searchIndexProvider);
        ASSERT_TRUE(waitUntil([&index] { return !index.isBuilding(); }, 600000));
        makeRouterAndView(m_container);
        m_router->go(QStringLiteral("/"));
        m_router->push(QStringLiteral("/search"));
        m_view->resize(1280, 900);
        m_view->show();
        QApplication::setActiveWindow(m_view.get());
        QCoreApplication::processEvents();
        ASSERT_NE(search(), nullptr);
    }
    void TearDown() override {
        freeRouterAndView();
        KitFixture::TearDown();
    }

    // The whole content in place of the baseline's, the search opened again afresh.
    void showWholeContent() {
        m_router->pop();
        m_catalog = m_whole;
        auto& catalog = m_container.get(contentCatalogProvider);
        catalog.invalidate();
        settle(catalog);
        SearchIndexHolder& index = m_container.get(searchIndexProvider);
        ASSERT_TRUE(waitUntil([&index] { return !index.isBuilding(); }, 600000));
        ASSERT_GT(index.index()->size(), m_whole->marketProducts().size());
        m_router->push(QStringLiteral("/search"));
        QCoreApplication::processEvents();
        ASSERT_NE(search(), nullptr);
    }

    GlobalSearchScreen* search() const { return qobject_cast<GlobalSearchScreen*>(currentPage()); }
    QLineEdit* field() const { return search()->searchBar()->lineEdit(); }
    SearchResultsFamily& family() { return m_container.get(searchResultsFamily); }

    void typeWord(std::vector<Step>& steps, const QString& word) {
        for (const QChar c : word) {
            steps.push_back({[this, c] {
                typeCharacter(field(), c);
            }});
        }
    }
    void paste(std::vector<Step>& steps, const QString& text) {
        steps.push_back({[this, text] {
            QGuiApplication::clipboard()->setText(text);
            field()->selectAll();
            QTest::keyClick(field(), Qt::Key_V, Qt::ControlModifier);
        }});
    }
    void key(std::vector<Step>& steps, Qt::Key which, Qt::KeyboardModifiers modifiers = {}) {
        steps.push_back({[this, which, modifiers] {
            QTest::keyClick(field(), which, modifiers);
        }});
    }
    static void awaitResults(std::vector<Step>& steps) { steps.push_back({}); }

    // The rows the result list has measured so far (its delegate's sizeHint): the layout's work.
    quint64 rowsMeasured() const {
        auto* delegate =
            qobject_cast<SearchResultsDelegate*>(search()->resultsView()->itemDelegate());
        return delegate ? delegate->rowsMeasured() : 0;
    }

    // Runs the steps one every `gapMs` (a quick typist), each pause until the results of what
    // stands have come; the longest stalls meanwhile, and the most rows measured between two
    // turns.
    CountedStalls run(const std::vector<Step>& steps, int gapMs) {
        size_t next = 0;
        QTimer driver;
        driver.setInterval(gapMs);
        QElapsedTimer sinceLastStep;
        QObject::connect(&driver, &QTimer::timeout, [&] {
            while (next < steps.size()) {
                if (!steps[next].act) {
                    if (family().isRanking()) {
                        return;
                    }
                    m_slowestResultsMs = std::max(m_slowestResultsMs, sinceLastStep.elapsed());
                    ++next;
                    continue;
                }
                steps[next++].act();
                sinceLastStep.start();
                return;
            }
        });
        m_slowestResultsMs = 0;
        return longestStallsCounting(
            10, [this] { return rowsMeasured(); },
            [&] {
                driver.start();
                EXPECT_TRUE(waitUntil([&] { return next == steps.size() && !family().isRanking(); },
                                      900000));
                driver.stop();
            });
    }

    // What the list shows: the result rows' ids and the groups' totals.
    QStringList shownRows() const {
        QStringList out;
        SearchResultsModel* model = search()->resultsModel();
        for (int row = 0; row < model->rowCount(); ++row) {
            if (const SearchResult* result = model->resultAt(row)) {
                out.append(result->entry.id());
            }
        }
        for (const SearchResultsModel::Group& group : model->groups()) {
            out.append(QString::number(group.total));
        }
        return out;
    }
    QStringList rankedHere(const QString& query, std::optional<SearchResultType> filter) {
        const SearchResultGroups groups = search_ranking::runSearch(
            *m_container.get(searchIndexProvider).index(), query, filter, QStringLiteral("tr"));
        SearchResultsModel model;
        model.setResults(groups, filter, QStringLiteral("tr"));
        QStringList out;
        for (int row = 0; row < model.rowCount(); ++row) {
            if (const SearchResult* result = model.resultAt(row)) {
                out.append(result->entry.id());
            }
        }
        for (const SearchResultsModel::Group& group : model.groups()) {
            out.append(QString::number(group.total));
        }
        return out;
    }

    ContentCatalogPtr m_catalog;
    ContentCatalogPtr m_whole;
    // The longest from a step to its results (up to a driver's tick late).
    qint64 m_slowestResultsMs = 0;
};

TEST_P(SearchStall, TypingKeepsTheInterfaceTurning) {
    std::vector<Step> steps;
    // Ordinary words, each typed out and then cleared.
    const QStringList words = {QStringLiteral("parasetamol"), QStringLiteral("kalp yetmezliği"),
                               QStringLiteral("amlo"), QStringLiteral("Ürün Markası 12"),
                               QStringLiteral("pulmonary embolism")};
    for (const QString& word : words) {
        typeWord(steps, word);
        awaitResults(steps);
        key(steps, Qt::Key_A, Qt::ControlModifier);
        key(steps, Qt::Key_Backspace);
    }
    // A pasted long query at the field's limit, and a keystroke after it.
    QString longQuery;
    for (const QString& query : generated_catalog::fixedQueries()) {
        longQuery += query + QLatin1Char(' ');
    }
    paste(steps, longQuery.left(CorSearchBar::maxQueryLength));
    awaitResults(steps);
    key(steps, Qt::Key_Backspace);
    awaitResults(steps);
    // One short term 66 times.
    paste(steps, QStringLiteral("mg ").repeated(66));
    awaitResults(steps);
    key(steps, Qt::Key_Backspace);
    awaitResults(steps);
    // A query that most market products match, then their whole group.
    paste(steps, QStringLiteral("mg"));
    awaitResults(steps);
    steps.push_back({[this] {
        search()->findChild<SearchFilterChip*>(QStringLiteral("searchChip_marketProduct"))->click();
    }});
    awaitResults(steps);

    StallComparison stalls;
    stalls.name = "search typing";
    stalls.idle = idleStalls(10);
    const CountedStalls share = run(steps, 30);
    stalls.share = share.stalls;
    const qint64 shareResultsMs = m_slowestResultsMs;
    showWholeContent();
    const qsizetype entries = m_container.get(searchIndexProvider).index()->size();
    QElapsedTimer clock;
    clock.start();
    const CountedStalls whole = run(steps, 30);
    stalls.whole = whole.stalls;
    std::printf("[ search typing, %lld entries ] %s; rows measured at most %llu and %llu in a "
                "turn (%llu and %llu in all); results at most %lld and %lld ms after a step "
                "(%.1f s for %zu steps)\n",
                qlonglong(entries), stalls.figures().c_str(), qulonglong(share.mostInAGap),
                qulonglong(whole.mostInAGap), qulonglong(share.total), qulonglong(whole.total),
                qlonglong(shareResultsMs), qlonglong(m_slowestResultsMs),
                double(clock.elapsed()) / 1000, steps.size());
    std::fflush(stdout);
    // In the optimised program the two own stalls are within 2 times each other at any
    // scale, and a turn measures about as many rows in both (75 to 135 today: the list lays
    // its rows out in batches); rows laid out all at once would be the thousands of market
    // products in one turn, and a ranking on the interface thread tens of times the
    // hundredth's stall. Against the idle ticker the hundredth's stall (2 to 3.5 times it) has
    // a catch for a catastrophe.
    EXPECT_LE(stalls.apart(), 4) << stalls.figures();
    EXPECT_LE(stalls.fixedCost(), 25) << stalls.figures();
    EXPECT_LE(whole.mostInAGap, share.mostInAGap + 2 * quint64(SearchResultsView::layoutBatch))
        << "rows measured between two turns of the event loop, the whole content against a "
           "hundredth of it";

    // What shows is what the last query and kind rank to.
    EXPECT_EQ(field()->text(), QStringLiteral("mg"));
    EXPECT_EQ(search()->body(), GlobalSearchScreen::Body::results);
    EXPECT_EQ(shownRows(), rankedHere(QStringLiteral("mg"), SearchResultType::marketProduct));
    EXPECT_GT(search()->resultsModel()->rowCount(), 1000);
}

// The benchmark's size everywhere; three and ten times it where the program is optimised (a
// sanitizer build would spend minutes building the catalog alone).
#if defined(__SANITIZE_ADDRESS__)
INSTANTIATE_TEST_SUITE_P(Scales, SearchStall, testing::Values(1));
#else
INSTANTIATE_TEST_SUITE_P(Scales, SearchStall, testing::Values(1, 3, 10));
#endif

} // namespace

} // namespace ui_search_stall_test
