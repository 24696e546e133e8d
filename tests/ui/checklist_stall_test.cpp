// The interface thread keeps turning while the user opens a checklist of 40,000 findings (as
// many as the back end's largest chunk holds) and scrolls through it: the thumb dragged to the
// middle and to the end, the wheel turned, the track clicked page by page, back to the top. A
// 10 ms ticker on the interface thread records the longest time between two of its turns, as a
// clock on the wall sees it and as the thread's own work.
//
// No check depends on the machine's speed or load: each figure is compared with the same screen
// over a hundredth of the findings (400), measured in the same run and interleaved with the long
// list's, as a ratio of the thread's own time; and the work that makes a stall is counted (the
// rows built at the opening and at each step, the rows whose height was estimated), which is
// the same for both lengths. The opening, a few milliseconds of work, is measured as five
// openings of each list in turn, every one counted: the mean of their longest stalls and the sum
// of their own time. A ceiling far above any working build's figure only catches a catastrophe.
// The counts, the findings in view and the copied summary are those of the whole checklist.

#include "large_checklist_fixture.h"
#include "support/stall_ticker.h"
#include "support/wheel.h"

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace ui_checklist_stall_test {

using namespace large_checklist_fixture;

namespace {

// The baseline: the same screen over a hundredth of the findings (a twenty-fifth under the
// sanitizers), long enough that both lists have their rows' heights estimated the same way.
constexpr int baselineFindings = 400;
// A user's next step comes this long after the last one.
constexpr int stepGapMs = 30;
// The rows built at any time: those in view and near it, never the whole checklist.
constexpr int mostBuiltRows = 120;
// Openings of each list, in turn.
constexpr int openings = 5;
// The long checklist's figures against the baseline's, as the thread's own time: the opening
// within 1.5 times; the scrolling, the longest of some eighty steps' stalls measured once,
// within twice (a working build: 0.8 to 1.4 times on two loaded cores).
constexpr double mostOpeningRatio = 1.5;
constexpr double mostScrollingRatio = 2.0;
// Only a catastrophe passes this: five times and more what a working build reaches on a loaded
// machine (about 50 ms in the optimised build, about 250 ms under the sanitizers).
#if defined(__SANITIZE_ADDRESS__)
constexpr qint64 catastropheMs = 1250;
#else
constexpr qint64 catastropheMs = 300;
#endif

// What one part of the run took and did.
struct Part {
    Stalls stalls;
    double ownMs = 0;            // the thread's whole run time in the part
    quint64 built = 0;           // rows built
    quint64 estimated = 0;       // rows whose height was estimated
    quint64 mostBuiltInStep = 0; // the most rows built by one step and what it set off
};

// The openings of one list: the mean of their longest stalls, the sum of their own time, and
// the most rows any of them built and estimated.
struct Openings {
    double meanOwnStallMs = 0;
    double meanWallStallMs = 0;
    qint64 longestOwnStallMs = 0;
    double ownMs = 0;
    quint64 built = 0;
    quint64 estimated = 0;

    void add(const Part& part) {
        meanOwnStallMs += double(part.stalls.ownMs) / openings;
        meanWallStallMs += double(part.stalls.wallMs) / openings;
        longestOwnStallMs = std::max(longestOwnStallMs, part.stalls.ownMs);
        ownMs += part.ownMs;
        built = std::max(built, part.built);
        estimated = std::max(estimated, part.estimated);
    }
};

double ratio(double large, double base) {
    return base > 0 ? large / base : large;
}

class ChecklistStall : public LargeChecklistFixture {
protected:
    // Opens the checklist on a fresh window's home screen, measured until its rows settled.
    Part open(int findings) {
        Part part;
        showHome(findings);
        if (HasFatalFailure()) {
            return part;
        }
        long long ownNs = 0;
        part.stalls = longestStalls(10, [&] {
            const long long before = runTimeNs();
            m_router->push(largePath());
            EXPECT_TRUE(waitUntil([this] { return settled(); }, 600000));
            ownNs = runTimeNs() - before;
        });
        part.ownMs = double(ownNs) / 1e6;
        if (LazyRows* lazy = rows()) {
            part.built = lazy->work().built;
            part.estimated = lazy->work().estimated;
            m_mostBuilt = std::max(m_mostBuilt, int(lazy->builtRows().size()));
        }
        return part;
    }

    // The user's steps over the open checklist; where the thumb lands, the findings in view.
    std::vector<std::function<void()>> steps(QList<int>& atMiddle, QList<int>& atEnd,
                                             QList<int>& atTop) {
        std::vector<std::function<void()>> out;
        out.push_back([this] { dragThumb(0.5); });
        out.push_back([this, &atMiddle] { atMiddle = findingsInView(); });
        for (int i = 0; i < 30; ++i) {
            out.push_back([this] { turnWheelOver(port(), -1); });
        }
        out.push_back([this] { dragThumb(1.0); });
        out.push_back([this, &atEnd] { atEnd = findingsInView(); });
        for (int i = 0; i < 30; ++i) {
            out.push_back([this] { turnWheelOver(port(), 1); });
        }
        for (int i = 0; i < 10; ++i) {
            out.push_back([this] { clickTrack(false); });
        }
        for (int i = 0; i < 10; ++i) {
            out.push_back([this] { clickTrack(true); });
        }
        out.push_back([this] { dragThumb(0.0); });
        out.push_back([this, &atTop] { atTop = findingsInView(); });
        return out;
    }

    // Runs the steps one every stepGapMs, each waiting for the rows to settle first.
    Part scroll(const std::vector<std::function<void()>>& steps) {
        Part part;
        LazyRows* lazy = rows();
        const LazyRows::Work start = lazy->work();
        quint64 builtBefore = start.built;
        size_t next = 0;
        QTimer driver;
        driver.setInterval(stepGapMs);
        const auto settledNow = [&] {
            if (!settled()) {
                return false;
            }
            m_mostBuilt = std::max(m_mostBuilt, int(lazy->builtRows().size()));
            return true;
        };
        QObject::connect(&driver, &QTimer::timeout, [&] {
            if (next < steps.size() && settledNow()) {
                // What the step before built, with what it set off, until it settled.
                part.mostBuiltInStep =
                    std::max(part.mostBuiltInStep, lazy->work().built - builtBefore);
                builtBefore = lazy->work().built;
                steps[next++]();
            }
        });
        long long ownNs = 0;
        part.stalls = longestStalls(10, [&] {
            const long long before = runTimeNs();
            driver.start();
            EXPECT_TRUE(waitUntil([&] { return next == steps.size() && settledNow(); }, 600000));
            driver.stop();
            ownNs = runTimeNs() - before;
        });
        part.mostBuiltInStep = std::max(part.mostBuiltInStep, lazy->work().built - builtBefore);
        part.ownMs = double(ownNs) / 1e6;
        part.built = lazy->work().built - start.built;
        part.estimated = lazy->work().estimated - start.estimated;
        return part;
    }

    int m_mostBuilt = 0;
};

void print(const Openings& large, const Openings& base) {
    std::printf("[ checklist opening ] %d / %d findings, %d openings each: longest stall own "
                "%.1f / %.1f ms on average (%.2fx), at most %lld / %lld ms, wall %.1f / %.1f ms; "
                "own time %.1f / %.1f ms (%.2fx); rows built %llu / %llu, estimated %llu / %llu\n",
                largeFindings, baselineFindings, openings, large.meanOwnStallMs,
                base.meanOwnStallMs, ratio(large.meanOwnStallMs, base.meanOwnStallMs),
                qlonglong(large.longestOwnStallMs), qlonglong(base.longestOwnStallMs),
                large.meanWallStallMs, base.meanWallStallMs, large.ownMs, base.ownMs,
                ratio(large.ownMs, base.ownMs), qulonglong(large.built), qulonglong(base.built),
                qulonglong(large.estimated), qulonglong(base.estimated));
    std::fflush(stdout);
}

void print(const Part& large, const Part& base) {
    std::printf(
        "[ checklist scrolling ] %d / %d findings: longest stall own %lld / %lld ms "
        "(%.2fx), wall %lld / %lld ms; own time %.1f / %.1f ms; rows built %llu / %llu, "
        "at most %llu / %llu by one step; rows estimated %llu / %llu\n",
        largeFindings, baselineFindings, qlonglong(large.stalls.ownMs),
        qlonglong(base.stalls.ownMs), ratio(double(large.stalls.ownMs), double(base.stalls.ownMs)),
        qlonglong(large.stalls.wallMs), qlonglong(base.stalls.wallMs), large.ownMs, base.ownMs,
        qulonglong(large.built), qulonglong(base.built), qulonglong(large.mostBuiltInStep),
        qulonglong(base.mostBuiltInStep), qulonglong(large.estimated), qulonglong(base.estimated));
    std::fflush(stdout);
}

} // namespace

TEST_F(ChecklistStall, OpeningAndScrollingFortyThousandFindingsKeepsTheInterfaceTurning) {
    // Both checklists are made first, so that both are measured with the same content in memory
    // (the allocator works harder in a larger heap); a first opening loads the fonts, styles and
    // the widgets' first costs, and is not measured.
    checklistCatalog(largeFindings);
    checklistCatalog(baselineFindings);
    open(baselineFindings);
    ASSERT_FALSE(HasFatalFailure());

    // The openings of the baseline and the long checklist in turn; then the long one, open
    // since its last opening, is scrolled, then the baseline the same way.
    Openings baseOpening;
    Openings opening;
    for (int i = 0; i < openings; ++i) {
        baseOpening.add(open(baselineFindings));
        ASSERT_FALSE(HasFatalFailure());
        opening.add(open(largeFindings));
        ASSERT_FALSE(HasFatalFailure());
    }
    ASSERT_NE(checklist(), nullptr);
    EXPECT_EQ(shownText(m_view.get(), QStringLiteral("summaryProgressText")),
              QStringLiteral("0 / %1").arg(largeFindings));
    EXPECT_EQ(shownText(shown<QWidget>(m_view.get(), QStringLiteral("summaryUnassessed")),
                        QStringLiteral("summaryChipText")),
              QStringLiteral("%1 Not Assessed").arg(largeFindings));
    EXPECT_EQ(findingsInView().value(0, -1), 0);

    QList<int> atMiddle;
    QList<int> atEnd;
    QList<int> atTop;
    const Part scrolling = scroll(steps(atMiddle, atEnd, atTop));

    // The thumb in the middle shows the findings of the middle, at the end the last ones, at
    // the top the first ones.
    ASSERT_FALSE(atMiddle.isEmpty());
    EXPECT_NEAR(atMiddle.first(), largeFindings / 2, largeFindings / 20);
    ASSERT_FALSE(atEnd.isEmpty());
    EXPECT_EQ(atEnd.last(), largeFindings - 1);
    ASSERT_FALSE(atTop.isEmpty());
    EXPECT_EQ(atTop.first(), 0);

    // The last finding marked at the end counts among all of them, and the summary holds every
    // finding in order.
    dragThumb(1.0);
    ASSERT_TRUE(
        waitUntil([this] { return settled() && findingsInView().contains(largeFindings - 1); }));
    QWidget* last = rows()->rowWidget(rows()->rowCount() - 1);
    ASSERT_NE(last, nullptr);
    auto* normal = last->findChild<QAbstractButton*>(QStringLiteral("stateNormal"));
    ASSERT_NE(normal, nullptr);
    clickThroughWindow(normal, normal->rect().center());
    process();
    EXPECT_EQ(shownText(m_view.get(), QStringLiteral("summaryProgressText")),
              QStringLiteral("1 / %1").arg(largeFindings));
    // What the card shows is what the summary says of it.
    const QString title = shownText(last, QStringLiteral("checklistItemTitle"));
    const QString wording = shownText(last, QStringLiteral("checklistStateText"));
    checklist()->copyFindings();
    const QStringList lines = QApplication::clipboard()->text().split(QLatin1Char('\n'));
    ASSERT_EQ(lines.size(), largeFindings + 3); // heading, empty line, findings, end
    EXPECT_EQ(lines[0], "Large examination Findings:");
    EXPECT_TRUE(lines[2].startsWith(QStringLiteral("- Finding 0 "))) << lines[2].toStdString();
    EXPECT_TRUE(lines[2].endsWith(QStringLiteral(": [Not Assessed]"))) << lines[2].toStdString();
    EXPECT_TRUE(title.startsWith(QStringLiteral("Finding %1 ").arg(largeFindings - 1)))
        << title.toStdString();
    EXPECT_EQ(lines[largeFindings + 1],
              QStringLiteral("- ") + title + QStringLiteral(": ") + wording);
    EXPECT_TRUE(lines[largeFindings + 2].isEmpty());

    // The baseline's scrolling, the same steps.
    open(baselineFindings);
    ASSERT_FALSE(HasFatalFailure());
    QList<int> baseMiddle;
    QList<int> baseEnd;
    QList<int> baseTop;
    const Part baseScrolling = scroll(steps(baseMiddle, baseEnd, baseTop));
    ASSERT_FALSE(baseEnd.isEmpty());
    EXPECT_EQ(baseEnd.last(), baselineFindings - 1);

    print(opening, baseOpening);
    print(scrolling, baseScrolling);

    // The opening visits no finding beyond those it shows: the same rows built and estimated
    // as for the baseline, in the same own time.
    EXPECT_EQ(opening.estimated, baseOpening.estimated);
    EXPECT_LE(opening.built, baseOpening.built + 2);
    EXPECT_LE(ratio(opening.meanOwnStallMs, baseOpening.meanOwnStallMs), mostOpeningRatio);
    EXPECT_LE(ratio(opening.ownMs, baseOpening.ownMs), mostOpeningRatio);
    // Each step builds what comes into view, as many rows as over the baseline, and estimates
    // nothing again.
    EXPECT_LE(scrolling.mostBuiltInStep, baseScrolling.mostBuiltInStep + 4);
    EXPECT_EQ(scrolling.estimated, 0u);
    EXPECT_LE(ratio(double(scrolling.stalls.ownMs), double(baseScrolling.stalls.ownMs)),
              mostScrollingRatio);
    EXPECT_LE(m_mostBuilt, mostBuiltRows);

    // Only a catastrophe reaches this, on any machine.
    EXPECT_LE(opening.longestOwnStallMs, catastropheMs);
    EXPECT_LE(scrolling.stalls.ownMs, catastropheMs);
}

} // namespace ui_checklist_stall_test
