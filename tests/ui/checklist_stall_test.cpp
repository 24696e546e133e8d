// The interface thread keeps turning while the user opens a checklist of 40,000 findings (as
// many as the back end's largest chunk holds) and scrolls through it: the thumb dragged to the
// middle and to the end, the wheel turned, the track clicked page by page, back to the top. A
// 10 ms ticker on the interface thread records the longest time between two of its turns, as a
// clock on the wall sees it and as the thread's own work. The counts, the findings in view and
// the copied summary are those of the whole checklist.

#include "ui/screens/assistant_checklist_screen.h"

#include "assistants_fixture.h"
#include "support/generated_catalog.h"
#include "support/stall_ticker.h"
#include "support/wheel.h"
#include "support/window_input.h"

#include <QApplication>
#include <QClipboard>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace ui_checklist_stall_test {

using namespace assistants_fixture;

namespace {

// The back end's largest chunk holds this many; a sanitizer build, several times slower, opens
// a quarter of them.
#if defined(__SANITIZE_ADDRESS__)
constexpr int findings = 10000;
#else
constexpr int findings = 40000;
#endif
// A user's next step comes this long after the last one.
constexpr int stepGapMs = 30;
// The rows built at any time: those in view and near it, never the whole checklist.
constexpr int mostBuiltRows = 120;

const ContentCatalogPtr& largeCatalog() {
    static const ContentCatalogPtr catalog =
        std::make_shared<const ContentCatalog>(generated_catalog::largeChecklist(findings));
    return catalog;
}

class ChecklistStall : public AssistantsFixture {
protected:
    void SetUp() override {
        AssistantsFixture::SetUp();
        useCatalog(largeCatalog());
        setLang(QStringLiteral("en"));
        settle(m_container.get(languageProvider));
        settle(m_container.get(themeProvider));
        settle(m_container.get(contentCatalogProvider));
    }
    void TearDown() override {
        freeRouterAndView();
        AssistantsFixture::TearDown();
    }

    // A fresh window on the home screen, shown.
    void showHome() {
        freeRouterAndView();
        makeRouterAndView(m_container);
        m_router->go(QStringLiteral("/"));
        m_view->resize(1200, 900);
        m_view->show();
        QApplication::setActiveWindow(m_view.get());
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_view.get()));
    }

    AssistantChecklistScreen* checklist() { return screen<AssistantChecklistScreen>(); }
    LazyRows* rows() { return checklist() ? checklist()->findingRows() : nullptr; }
    QScrollBar* bar() { return checklist()->pageScroll()->verticalScrollBar(); }

    // The screen is open with its findings, those in view are built and none near it waits.
    bool settled() {
        LazyRows* lazy = rows();
        if (!lazy || !lazy->isVisible() || lazy->rowCount() == 0 || !lazy->isSettled()) {
            return false;
        }
        m_mostBuilt = std::max(m_mostBuilt, int(lazy->builtRows().size()));
        return true;
    }

    // The findings whose cards show whole in the page's view, in order.
    QList<int> findingsInView() {
        QList<int> shown;
        QWidget* port = checklist()->pageScroll()->viewport();
        const QRect view(QPoint(0, 0), port->size());
        for (const int row : rows()->builtRows()) {
            QWidget* widget = rows()->rowWidget(row);
            const QString name = widget->objectName();
            if (!name.startsWith(QLatin1String("checklistItem_finding_"))) {
                continue;
            }
            const QRect box(widget->mapTo(port, QPoint(0, 0)), widget->size());
            if (view.contains(box)) {
                shown.append(name.mid(22).toInt());
            }
        }
        return shown;
    }

    // The scroll bar's thumb, in the bar's coordinates.
    QRect thumb() {
        QStyleOptionSlider option;
        option.initFrom(bar());
        option.subControls = QStyle::SC_All;
        option.orientation = Qt::Vertical;
        option.minimum = bar()->minimum();
        option.maximum = bar()->maximum();
        option.sliderPosition = bar()->sliderPosition();
        option.sliderValue = bar()->value();
        option.singleStep = bar()->singleStep();
        option.pageStep = bar()->pageStep();
        option.upsideDown = bar()->invertedAppearance();
        return bar()->style()->subControlRect(QStyle::CC_ScrollBar, &option,
                                              QStyle::SC_ScrollBarSlider, bar());
    }
    // Drags the thumb so that its centre goes to `share` of the bar's height.
    void dragThumb(double share) {
        const QRect from = thumb();
        const int y = std::clamp(int(bar()->height() * share), 0, bar()->height() - 1);
        pressAndReleaseThroughWindow(bar(), from.center(), QPoint(from.center().x(), y));
    }
    // Clicks the track above or below the thumb: a page up or down.
    void clickTrack(bool down) {
        const QRect handle = thumb();
        const int y = down ? std::min(bar()->height() - 20, handle.bottom() + 12)
                           : std::max(20, handle.top() - 12);
        clickThroughWindow(bar(), QPoint(handle.center().x(), y));
    }

    // Runs the steps one every stepGapMs, each waiting for the rows to settle first; the longest
    // stalls meanwhile.
    Stalls run(const std::vector<std::function<void()>>& steps) {
        size_t next = 0;
        QTimer driver;
        driver.setInterval(stepGapMs);
        QObject::connect(&driver, &QTimer::timeout, [&] {
            if (next < steps.size() && settled()) {
                steps[next++]();
            }
        });
        return longestStalls(10, [&] {
            driver.start();
            EXPECT_TRUE(waitUntil([&] { return next == steps.size() && settled(); }, 600000));
            driver.stop();
        });
    }

    int m_mostBuilt = 0;
};

} // namespace

TEST_F(ChecklistStall, OpeningAndScrollingFortyThousandFindingsKeepsTheInterfaceTurning) {
    const QString path = QStringLiteral("/assistants/checklist/check_large");
    ASSERT_NO_FATAL_FAILURE(showHome());
    const Stalls opening = longestStalls(10, [&] {
        m_router->push(path);
        EXPECT_TRUE(waitUntil([this] { return settled(); }, 600000));
    });
    ASSERT_NE(checklist(), nullptr);
    EXPECT_EQ(shownText(m_view.get(), QStringLiteral("summaryProgressText")),
              QStringLiteral("0 / %1").arg(findings));
    EXPECT_EQ(shownText(shown<QWidget>(m_view.get(), QStringLiteral("summaryUnassessed")),
                        QStringLiteral("summaryChipText")),
              QStringLiteral("%1 Not Assessed").arg(findings));
    EXPECT_EQ(findingsInView().value(0, -1), 0);

    // Where each jump lands: the findings then in view.
    QList<int> atMiddle;
    QList<int> atEnd;
    QList<int> atTop;
    std::vector<std::function<void()>> steps;
    steps.push_back([this] { dragThumb(0.5); });
    steps.push_back([this, &atMiddle] { atMiddle = findingsInView(); });
    for (int i = 0; i < 30; ++i) {
        steps.push_back([this] { turnWheelOver(checklist()->pageScroll()->viewport(), -1); });
    }
    steps.push_back([this] { dragThumb(1.0); });
    steps.push_back([this, &atEnd] { atEnd = findingsInView(); });
    for (int i = 0; i < 30; ++i) {
        steps.push_back([this] { turnWheelOver(checklist()->pageScroll()->viewport(), 1); });
    }
    for (int i = 0; i < 10; ++i) {
        steps.push_back([this] { clickTrack(false); });
    }
    for (int i = 0; i < 10; ++i) {
        steps.push_back([this] { clickTrack(true); });
    }
    steps.push_back([this] { dragThumb(0.0); });
    steps.push_back([this, &atTop] { atTop = findingsInView(); });

    const Stalls scrolling = run(steps);
    std::printf("[ checklist of %d findings ] longest interface stall (own/wall-clock ms): opening "
                "%lld/%lld, scrolling %lld/%lld; at most %d rows built\n",
                findings, qlonglong(opening.ownMs), qlonglong(opening.wallMs),
                qlonglong(scrolling.ownMs), qlonglong(scrolling.wallMs), m_mostBuilt);
    std::fflush(stdout);
    EXPECT_LE(opening.ownMs, interfaceStallBoundMs);
    EXPECT_LE(scrolling.ownMs, interfaceStallBoundMs);
    EXPECT_LE(m_mostBuilt, mostBuiltRows);

    // The thumb in the middle shows the findings of the middle, at the end the last ones, at
    // the top the first ones.
    ASSERT_FALSE(atMiddle.isEmpty());
    EXPECT_NEAR(atMiddle.first(), findings / 2, findings / 20);
    ASSERT_FALSE(atEnd.isEmpty());
    EXPECT_EQ(atEnd.last(), findings - 1);
    ASSERT_FALSE(atTop.isEmpty());
    EXPECT_EQ(atTop.first(), 0);

    // The last finding marked at the end counts among all of them, and the summary holds every
    // finding in order.
    dragThumb(1.0);
    ASSERT_TRUE(waitUntil([this] { return settled() && findingsInView().contains(findings - 1); }));
    QWidget* last = rows()->rowWidget(rows()->rowCount() - 1);
    ASSERT_NE(last, nullptr);
    auto* normal = last->findChild<QAbstractButton*>(QStringLiteral("stateNormal"));
    ASSERT_NE(normal, nullptr);
    clickThroughWindow(normal, normal->rect().center());
    process();
    EXPECT_EQ(shownText(m_view.get(), QStringLiteral("summaryProgressText")),
              QStringLiteral("1 / %1").arg(findings));
    // What the card shows is what the summary says of it.
    const QString title = shownText(last, QStringLiteral("checklistItemTitle"));
    const QString wording = shownText(last, QStringLiteral("checklistStateText"));
    checklist()->copyFindings();
    const QStringList lines = QApplication::clipboard()->text().split(QLatin1Char('\n'));
    ASSERT_EQ(lines.size(), findings + 3); // heading, empty line, findings, end of the last line
    EXPECT_EQ(lines[0], "Large examination Findings:");
    EXPECT_TRUE(lines[2].startsWith(QStringLiteral("- Finding 0 "))) << lines[2].toStdString();
    EXPECT_TRUE(lines[2].endsWith(QStringLiteral(": [Not Assessed]"))) << lines[2].toStdString();
    EXPECT_TRUE(title.startsWith(QStringLiteral("Finding %1 ").arg(findings - 1)))
        << title.toStdString();
    EXPECT_EQ(lines[findings + 1], QStringLiteral("- ") + title + QStringLiteral(": ") + wording);
    EXPECT_TRUE(lines[findings + 2].isEmpty());
}

} // namespace ui_checklist_stall_test
