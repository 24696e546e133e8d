// The keyboard focus follows the mouse on a checklist's findings, short or long: a click on a
// finding's ?, Normal or Pathological button or into its wording field puts the focus there
// (with no ring until a key), a click on the rest of a card gives the card the focus, and Tab
// and Shift+Tab go on from the clicked finding without the page jumping elsewhere. A key
// pressed on a finding that was scrolled out of sight first brings it back into view, so that
// nothing changes where the user cannot see it. Mouse and keys go through the window, as the
// window system delivers them.

#include "ui/kit/painters.h"
#include "ui/kit/text_label.h"

#include "large_checklist_fixture.h"
#include "support/screenshot.h"
#include "support/wait.h"
#include "support/wheel.h"
#include "support/window_input.h"

#include <QAbstractButton>
#include <QApplication>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTest>

#include <cstdlib>

namespace ui_checklist_focus_test {

using namespace large_checklist_fixture;

namespace {

class ChecklistFocus : public LargeChecklistFixture, public ::testing::WithParamInterface<int> {
protected:
    // The checklist of the case's findings open in a window of 1000 by 800, its rows settled.
    void openLarge() {
        ASSERT_NO_FATAL_FAILURE(showHome(GetParam(), 1000, 800));
        m_router->push(largePath());
        ASSERT_TRUE(waitUntil([this] { return settled(); }, 120000));
    }

    // A key pressed and released through the window, then what it set off.
    void press(Qt::Key key, Qt::KeyboardModifiers modifiers = {}) {
        QTest::keyClick(m_view->windowHandle(), key, modifiers);
        process();
    }
    void moveAndSettle(double share) {
        dragThumb(share);
        ASSERT_TRUE(waitUntil([this] { return settled(); }));
    }

    // Turns the wheel a notch at a time (down for -1, up for 1) until the finding's card is out
    // of the view and a view's height beyond; the wheel leaves the focus where it is.
    void wheelAway(int finding, int notch) {
        for (int i = 0; i < 200; ++i) {
            QWidget* item = card(finding);
            ASSERT_NE(item, nullptr);
            const int top = item->mapTo(port(), QPoint(0, 0)).y();
            if (top > 2 * port()->height() || top + item->height() < -port()->height()) {
                return;
            }
            turnWheelOver(port(), notch);
            ASSERT_TRUE(waitUntil([this] { return settled(); }));
        }
        FAIL() << "the wheel did not take the finding out of view";
    }

    QAbstractButton* button(int finding, const char* name) {
        QWidget* item = card(finding);
        return item ? item->findChild<QAbstractButton*>(QString::fromLatin1(name)) : nullptr;
    }
    void click(QWidget* widget) {
        ASSERT_NE(widget, nullptr);
        ASSERT_TRUE(inView(widget)) << widget->objectName().toStdString();
        clickThroughWindow(widget, widget->rect().center());
        process();
    }

    QWidget* focused() { return QApplication::focusWidget(); }
    // The focus is on the control of the finding, in view.
    void expectFocusOn(int finding, const char* name) {
        QWidget* now = focused();
        ASSERT_NE(now, nullptr);
        ASSERT_EQ(findingOf(now), finding) << now->objectName().toStdString();
        ASSERT_EQ(now->objectName().toStdString(), name);
        EXPECT_TRUE(inView(now)) << finding << " " << name;
    }
    QString progress() { return shownText(m_view.get(), QStringLiteral("summaryProgressText")); }
    QString count(int assessed) { return QStringLiteral("%1 / %2").arg(assessed).arg(GetParam()); }

    // A finding in the middle of the view, with one in view above it and below it.
    int middleFinding() {
        const QList<int> shown = findingsInView();
        EXPECT_GE(shown.size(), 3);
        return shown.value(shown.size() / 2, -1);
    }
};

} // namespace

TEST_P(ChecklistFocus, AClickedButtonTakesTheFocusAndTabGoesOnFromItsFinding) {
    ASSERT_NO_FATAL_FAILURE(openLarge());
    // The focus starts on the first finding, where Tab from the app bar puts it.
    auto* reset = shown<QAbstractButton>(m_view.get(), QStringLiteral("checklistReset"));
    ASSERT_NE(reset, nullptr);
    reset->setFocus(Qt::TabFocusReason);
    for (int i = 0; i < 20 && findingOf(focused()) < 0; ++i) {
        press(Qt::Key_Tab);
    }
    ASSERT_NO_FATAL_FAILURE(expectFocusOn(0, "stateUnassessed"));

    // Far from there, Normal of a finding in view is clicked.
    ASSERT_NO_FATAL_FAILURE(moveAndSettle(0.5));
    const int finding = middleFinding();
    ASSERT_GT(finding, 1);
    const int scrolled = bar()->value();
    QAbstractButton* normal = button(finding, "stateNormal");
    ASSERT_NO_FATAL_FAILURE(click(normal));
    EXPECT_EQ(focused(), normal);
    EXPECT_FALSE(kit::showsFocusRing(normal)) << "a click leaves no ring";
    EXPECT_EQ(progress(), count(1));
    EXPECT_EQ(bar()->value(), scrolled);

    // Tab goes on to its Pathological button with the ring; Shift+Tab back over its ? to the
    // finding above; the page stays where the user works.
    press(Qt::Key_Tab);
    ASSERT_NO_FATAL_FAILURE(expectFocusOn(finding, "statePathological"));
    EXPECT_TRUE(kit::showsFocusRing(focused())) << "the key shows the ring";
    press(Qt::Key_Tab, Qt::ShiftModifier);
    ASSERT_NO_FATAL_FAILURE(expectFocusOn(finding, "stateNormal"));
    press(Qt::Key_Tab, Qt::ShiftModifier);
    ASSERT_NO_FATAL_FAILURE(expectFocusOn(finding, "stateUnassessed"));
    press(Qt::Key_Tab, Qt::ShiftModifier);
    ASSERT_NO_FATAL_FAILURE(expectFocusOn(finding - 1, "statePathological"));
    EXPECT_LT(std::abs(bar()->value() - scrolled), port()->height());

    // A click on ? of the finding below, and Space there: only that finding changes.
    QAbstractButton* below = button(finding + 1, "stateUnassessed");
    ASSERT_NO_FATAL_FAILURE(click(below));
    EXPECT_EQ(focused(), below);
    press(Qt::Key_Tab);
    ASSERT_NO_FATAL_FAILURE(expectFocusOn(finding + 1, "stateNormal"));
    press(Qt::Key_Space);
    EXPECT_EQ(progress(), count(2));
    EXPECT_EQ(focused(), button(finding + 1, "stateNormal"));
    EXPECT_NE(shownText(card(finding + 1), QStringLiteral("checklistStateText")), "Not Assessed");
}

TEST_P(ChecklistFocus, TheFieldAndTheRestOfACardTakeTheFocusOfAClick) {
    ASSERT_NO_FATAL_FAILURE(openLarge());
    ASSERT_NO_FATAL_FAILURE(moveAndSettle(0.5));
    const int finding = middleFinding();
    ASSERT_GT(finding, 1);

    // Pathological opens the wording field; a click elsewhere, then into the field, puts the
    // focus in the field, and Tab goes on to the next finding, Shift+Tab back to the field.
    ASSERT_NO_FATAL_FAILURE(click(button(finding, "statePathological")));
    auto* field =
        card(finding)->findChild<QPlainTextEdit*>(QStringLiteral("finding_%1_patho").arg(finding));
    ASSERT_NE(field, nullptr);
    ASSERT_NO_FATAL_FAILURE(click(button(finding - 1, "stateUnassessed")));
    ASSERT_NO_FATAL_FAILURE(click(field->viewport()));
    EXPECT_EQ(focused(), field);
    press(Qt::Key_Tab);
    ASSERT_NO_FATAL_FAILURE(expectFocusOn(finding + 1, "stateUnassessed"));
    press(Qt::Key_Tab, Qt::ShiftModifier);
    EXPECT_EQ(focused(), field);

    // A click on a card's title, which is no control, gives the card the focus: Tab goes to its
    // first button, Shift+Tab to the finding above.
    const int other = finding + 1;
    auto* title = card(other)->findChild<TextLabel*>(QStringLiteral("checklistItemTitle"));
    ASSERT_NO_FATAL_FAILURE(click(title));
    EXPECT_EQ(focused(), card(other));
    press(Qt::Key_Tab);
    ASSERT_NO_FATAL_FAILURE(expectFocusOn(other, "stateUnassessed"));
    ASSERT_NO_FATAL_FAILURE(click(title));
    press(Qt::Key_Tab, Qt::ShiftModifier);
    EXPECT_EQ(focused(), field);
    EXPECT_TRUE(inView(field));
    // Nothing was marked but the one pathological finding.
    EXPECT_EQ(progress(), count(1));
}

TEST_P(ChecklistFocus, AKeyOnAFindingOutOfSightBringsItIntoViewBeforeItActs) {
    ASSERT_NO_FATAL_FAILURE(openLarge());
    ASSERT_NO_FATAL_FAILURE(moveAndSettle(0.5));
    const int finding = middleFinding();
    ASSERT_GE(finding, 0);
    ASSERT_NO_FATAL_FAILURE(click(button(finding, "stateNormal")));
    press(Qt::Key_Tab);
    QAbstractButton* pathological = button(finding, "statePathological");
    ASSERT_EQ(focused(), pathological);

    // Whether the finding shows at the moment its state changes.
    bool changedInView = false;
    int changes = 0;
    QObject::connect(pathological, &QAbstractButton::clicked, pathological, [&] {
        changedInView = inView(card(finding));
        ++changes;
    });
    // The wheel turned down until the focused finding is out of sight (its card stays built).
    ASSERT_NO_FATAL_FAILURE(wheelAway(finding, -1));
    ASSERT_NE(card(finding), nullptr);
    ASSERT_FALSE(inView(card(finding)));
    press(Qt::Key_Space);
    EXPECT_EQ(changes, 1);
    EXPECT_TRUE(changedInView);
    EXPECT_EQ(shownText(shown<QWidget>(m_view.get(), QStringLiteral("summaryPathological")),
                        QStringLiteral("summaryChipText")),
              "1 Pathological");
    EXPECT_EQ(progress(), count(1));

    // Typing into the wording field of a finding scrolled away: the field shows before the
    // text changes.
    press(Qt::Key_Tab);
    auto* field = qobject_cast<QPlainTextEdit*>(focused());
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(findingOf(field), finding);
    bool typedInView = false;
    QObject::connect(field, &QPlainTextEdit::textChanged, field,
                     [&] { typedInView = inView(field); });
    ASSERT_NO_FATAL_FAILURE(wheelAway(finding, 1));
    ASSERT_FALSE(inView(field));
    const QString before = field->toPlainText();
    press(Qt::Key_X);
    EXPECT_TRUE(typedInView);
    EXPECT_EQ(field->toPlainText().size(), before.size() + 1);
    EXPECT_TRUE(field->toPlainText().contains(QLatin1Char('x')));
}

INSTANTIATE_TEST_SUITE_P(ShortAndLong, ChecklistFocus, ::testing::Values(40, largeFindings));

class ChecklistFocusPicture : public LargeChecklistFixture {};

// The middle of a long checklist after a click on a finding's Normal and a Tab: the finding
// marked, the ring on its Pathological button, the page where it was.
TEST_F(ChecklistFocusPicture, ScreenshotTheFocusMovedOnFromAClickedFinding) {
    ScreenshotSeries series;
    QString language;
    series.applyTheme = [this](bool dark) {
        setDark(dark);
    };
    series.applyLang = [&language](const QString& lang) {
        language = lang;
    };
    series.run([&](const ScreenshotCase& shot) {
        ASSERT_NO_FATAL_FAILURE(showHome(400, shot.width, 900, language));
        m_router->push(largePath());
        ASSERT_TRUE(waitUntil([this] { return settled(); }));
        dragThumb(0.5);
        ASSERT_TRUE(waitUntil([this] { return settled(); }));
        const QList<int> shown = findingsInView();
        ASSERT_FALSE(shown.isEmpty());
        QWidget* item = card(shown.first());
        auto* normal = item->findChild<QAbstractButton*>(QStringLiteral("stateNormal"));
        ASSERT_NE(normal, nullptr);
        clickThroughWindow(normal, normal->rect().center());
        process();
        QTest::keyClick(m_view->windowHandle(), Qt::Key_Tab);
        process();
        ASSERT_EQ(QApplication::focusWidget(),
                  item->findChild<QAbstractButton*>(QStringLiteral("statePathological")));
        expectScreenshot(m_view.get(), QStringLiteral("checklist_focus_") + shot.tag(), shot.dark);
    });
}

} // namespace ui_checklist_focus_test
