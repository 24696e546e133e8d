#pragma once

// A window over a generated checklist ("check_large") of a given number of findings, for the
// tests that open, scroll and walk a long checklist through the window: the findings in view,
// the page's scroll bar and its thumb, the rows built.

#include "ui/screens/assistant_checklist_screen.h"

#include "assistants_fixture.h"
#include "support/generated_catalog.h"
#include "support/window_input.h"

#include <QApplication>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTest>

#include <algorithm>
#include <map>
#include <memory>

namespace large_checklist_fixture {

using namespace assistants_fixture;

// The back end's largest chunk holds this many findings; a sanitizer build, several times
// slower, opens a quarter of them.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr int largeFindings = 10000;
#else
inline constexpr int largeFindings = 40000;
#endif

// The generated catalog of one checklist of `findings` findings, made once a process.
inline const ContentCatalogPtr& checklistCatalog(int findings) {
    static std::map<int, ContentCatalogPtr> made;
    ContentCatalogPtr& catalog = made[findings];
    if (!catalog) {
        catalog =
            std::make_shared<const ContentCatalog>(generated_catalog::largeChecklist(findings));
    }
    return catalog;
}

inline QString largePath() {
    return QStringLiteral("/assistants/checklist/check_large");
}

// The finding a widget belongs to (its card or a control inside it), else -1.
inline int findingOf(const QWidget* widget) {
    for (const QWidget* up = widget; up; up = up->parentWidget()) {
        if (up->objectName().startsWith(QLatin1String("checklistItem_finding_"))) {
            return up->objectName().mid(22).toInt();
        }
    }
    return -1;
}

class LargeChecklistFixture : public AssistantsFixture {
protected:
    void TearDown() override {
        freeRouterAndView();
        AssistantsFixture::TearDown();
    }

    // A fresh window on the home screen over the checklist of `findings`, shown and active.
    void showHome(int findings, int width = 1200, int height = 900,
                  const QString& lang = QStringLiteral("en")) {
        freeRouterAndView();
        // The container's catalog is made at its first use; later ones are published to it.
        if (m_catalogMade) {
            notifier().publish(checklistCatalog(findings));
        } else {
            useCatalog(checklistCatalog(findings));
            m_catalogMade = true;
        }
        setLang(lang);
        settle(m_container.get(languageProvider));
        settle(m_container.get(themeProvider));
        settle(m_container.get(contentCatalogProvider));
        makeRouterAndView(m_container);
        m_router->go(QStringLiteral("/"));
        m_view->resize(width, height);
        m_view->show();
        QApplication::setActiveWindow(m_view.get());
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_view.get()));
        ASSERT_TRUE(QTest::qWaitForWindowActive(m_view.get()));
    }

    AssistantChecklistScreen* checklist() { return screen<AssistantChecklistScreen>(); }
    LazyRows* rows() { return checklist() ? checklist()->findingRows() : nullptr; }
    QScrollBar* bar() { return checklist()->pageScroll()->verticalScrollBar(); }
    QWidget* port() { return checklist()->pageScroll()->viewport(); }

    // The screen is open with its findings, those in view are built and none near it waits.
    bool settled() {
        LazyRows* lazy = rows();
        return lazy && lazy->isVisible() && lazy->rowCount() > 0 && lazy->isSettled();
    }

    // True when the widget shows whole in the page's view.
    bool inView(const QWidget* widget) {
        const QRect box(widget->mapTo(port(), QPoint(0, 0)), widget->size());
        return QRect(QPoint(0, 0), port()->size()).contains(box);
    }

    // The findings whose cards show whole in the page's view, in order.
    QList<int> findingsInView() {
        QList<int> shown;
        for (const int row : rows()->builtRows()) {
            QWidget* widget = rows()->rowWidget(row);
            const int finding =
                widget->objectName().startsWith(QLatin1String("checklistItem_finding_"))
                    ? findingOf(widget)
                    : -1;
            if (finding >= 0 && inView(widget)) {
                shown.append(finding);
            }
        }
        return shown;
    }

    // The card of the finding while it is built, else null.
    QWidget* card(int finding) {
        return m_view->findChild<QWidget*>(QStringLiteral("checklistItem_finding_%1").arg(finding));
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

    bool m_catalogMade = false;
};

} // namespace large_checklist_fixture
