/*
 * Drives the calculator screen as a user would, inside a real shown window, and checks the texts,
 * marks and notices that come out. The fixture builds the app router and puts its view in the
 * window; open() navigates to a calculator and returns its live screen, on which the static
 * helpers find inputs by their "fieldKey" property and outputs by object name. Some helpers send
 * keys straight to a widget, others click through the window and need it to be active. Replaced
 * widgets are deleted later through the event loop, so tests flush pending deletes, and sometimes
 * wait for animations, before they read or count what is shown.
 */
#include "ui/screens/calculator_screen.h"

#include "system/providers/favorites_provider.h"
#include "ui/app_router.h"
#include "ui/kit/select_box.h"
#include "ui/kit/text_label.h"
#include "ui/router.h"
#include "ui/routing/route_guards.h"
#include "ui/widgets/floating_notice.h"
#include "ui/widgets/linked_text.h"
#include "ui/widgets/rule_banner.h"

#include "core/data/all_calculators.h"
#include "core/data/l10n/i18n.h"

#include "kit_fixture.h"
#include "support/layout_checks.h"
#include "support/screenshot.h"
#include "support/wait.h"
#include "support/wheel.h"
#include "support/window_input.h"
#include "ui/theme/app_theme.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>

namespace ui_calculator_screen_test {

namespace {

// The window starts 500 pixels wide, below the 712 where the screen turns wide, so a test sees the
// narrow layout unless it resizes.
class CalculatorScreenTest : public KitFixture {
protected:
    void SetUp() override {
        KitFixture::SetUp();
        // The expected texts in most tests are English literals, so the language is set before a
        // screen is built.
        setLang(QStringLiteral("en"));
        // This comes before the router exists, so the screens it builds start from favourites that
        // have already settled.
        settle(m_container.get(favoritesProvider));
        m_router = makeAppRouter(m_container);
        m_window = std::make_unique<QWidget>();
        auto* layout = new QVBoxLayout(m_window.get());
        // Without margins the view gets the full width of the window, which lets a test set the
        // width of the screen to the pixel by resizing the window.
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(m_router->view());
        m_window->resize(500, 900);
        // open() accepts a screen only if isVisible() holds, and that needs the window itself to
        // be shown.
        m_window->show();
    }
    void TearDown() override {
        KitFixture::TearDown();
        // Adding the view to the layout made it a child of the window, so it is deleted here,
        // while the router is still alive.
        m_window.reset();
        m_router.reset();
    }

    // Navigates to "/calc/" plus the id, so "bmi" becomes "/calc/bmi", and hands extra to the
    // router. Returns nullptr if no visible screen carries the id, which callers check with
    // ASSERT_TRUE.
    CalculatorScreen* open(const QString& id, const QVariantMap& extra = {}) {
        m_router->go(QStringLiteral("/calc/") + id, extra);
        // Calling processEvents() outside a running event loop does not carry out deleteLater()
        // requests, so they are sent explicitly. Screens already given up are then gone before the
        // search below.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
        for (CalculatorScreen* screen : m_window->findChildren<CalculatorScreen*>()) {
            // The window may still hold a screen from an earlier navigation, so both the id and
            // the visibility must match.
            if (screen->calcId() == id && screen->isVisible()) {
                return screen;
            }
        }
        return nullptr;
    }

    // Finds the widget that carries the key and returns the line edit inside it. The result is
    // nullptr both for an unknown key and for a field without a line edit, such as a drop-down.
    static QLineEdit* numberField(CalculatorScreen* screen, const QString& key) {
        for (QWidget* child : screen->form()->findChildren<QWidget*>()) {
            if (child->property("fieldKey").toString() == key) {
                return child->findChild<QLineEdit*>();
            }
        }
        return nullptr;
    }
    // Replaces the text and sends the keys directly to the edit, so the window need not be active.
    // The field passes through each prefix: "175" arrives as "1", "17", "175". A failed ASSERT
    // leaves just this helper, and the calling test runs on.
    static void type(CalculatorScreen* screen, const QString& key, const QString& text) {
        QLineEdit* edit = numberField(screen, key);
        ASSERT_TRUE(edit) << key.toStdString();
        edit->clear();
        QTest::keyClicks(edit, text);
    }
    // Gives the field its text as typing would, with one report for the whole text.
    static void enter(CalculatorScreen* screen, const QString& key, const QString& text) {
        QLineEdit* edit = numberField(screen, key);
        ASSERT_TRUE(edit) << key.toStdString();
        // QLineEdit::setText() emits textChanged but not textEdited; the real key press that
        // follows emits both. For "999999999999" eleven nines are set and the twelfth is typed.
        // The text must have at least one character, and its last one must be Latin-1.
        edit->setText(text.chopped(1));
        QTest::keyClick(edit, text.back().toLatin1());
    }
    // The same lookup as numberField(), for fields that hold a drop-down; a number field gives
    // nullptr here.
    static QComboBox* select(CalculatorScreen* screen, const QString& key) {
        for (QWidget* child : screen->form()->findChildren<QWidget*>()) {
            if (child->property("fieldKey").toString() == key) {
                return child->findChild<QComboBox*>();
            }
        }
        return nullptr;
    }
    // Collects the warning lines in the result that are not hidden. isVisibleTo() asks whether a
    // line would show if the screen did, so the state of the window plays no part.
    static QStringList warningLines(CalculatorScreen* screen) {
        QStringList lines;
        for (auto* line :
             screen->findChildren<TextLabel*>(QStringLiteral("resultInputWarningLine"))) {
            if (line->isVisibleTo(screen)) {
                lines.append(line->text());
            }
        }
        return lines;
    }
    // Gives the warning text at the field itself, while warningLines() reads the copies in the
    // result. An unknown key, a missing mark and a hidden mark all give an empty string.
    static QString fieldMark(CalculatorScreen* screen, const QString& key) {
        for (QWidget* child : screen->form()->findChildren<QWidget*>()) {
            if (child->property("fieldKey").toString() == key) {
                auto* mark = child->findChild<TextLabel*>(QStringLiteral("calcFieldWarning"));
                return mark && mark->isVisibleTo(screen) ? mark->text() : QString();
            }
        }
        return {};
    }
    // Looks at the first "resultValue" label alone. A replaced panel still waiting for its
    // deletion could be found instead of the new one, so callers flush the deletes first.
    static QString shownValue(CalculatorScreen* screen) {
        auto* value = screen->findChild<TextLabel*>(QStringLiteral("resultValue"));
        return value && value->isVisibleTo(screen) ? value->text() : QString();
    }
    // Counts widgets by object name, leaving out hidden ones and those flagged "goingAway", so a
    // widget on its way out is not counted beside its successor.
    static int visibleCount(QWidget* root, const char* objectName) {
        int count = 0;
        for (QWidget* w : root->findChildren<QWidget*>(QString::fromLatin1(objectName))) {
            if (w->isVisibleTo(root) && !w->property("goingAway").toBool()) {
                ++count;
            }
        }
        return count;
    }
    // Deletes first, then the remaining events, so that layout work caused by the removed widgets
    // is also done when this returns.
    void settleDeletes() {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }

    // Brings the control into the page's view, as a user scrolls to it, then clicks its middle
    // through the window.
    static void clickShown(QWidget* control) {
        // Walks up through all ancestors, so a control inside nested scroll areas is brought into
        // view in each of them. A control outside a scroll area is simply clicked.
        for (QWidget* up = control->parentWidget(); up; up = up->parentWidget()) {
            if (auto* area = qobject_cast<QScrollArea*>(up)) {
                area->ensureWidgetVisible(control);
            }
        }
        // Scrolling and pending layout work must have taken effect before the click, because it is
        // aimed at the place the control has in the window.
        QCoreApplication::processEvents();
        clickThroughWindow(control, control->rect().center());
    }
    // A click into the number field through the window, then its characters as keys.
    static void typeThroughWindow(CalculatorScreen* screen, const QString& key,
                                  const QString& text) {
        // Unlike type(), this does not clear the field, so the characters join whatever text is
        // there.
        QLineEdit* edit = numberField(screen, key);
        ASSERT_TRUE(edit) << key.toStdString();
        clickShown(edit);
        // A widget has the focus only while its window is active, so a test must activate the
        // window and wait for that before it calls this helper.
        ASSERT_TRUE(edit->hasFocus()) << key.toStdString();
        for (const QChar c : text) {
            typeCharacter(edit, c);
        }
    }
    // Opens the drop-down by a click through the window and clicks the entry in its list.
    static void chooseThroughWindow(CalculatorScreen* screen, const QString& key,
                                    const QString& entry) {
        QComboBox* box = select(screen, key);
        ASSERT_TRUE(box) << key.toStdString();
        // findText() matches the whole entry, case included, and gives -1 if there is none, so
        // entry must be the text exactly as the list shows it.
        const int index = box->findText(entry);
        ASSERT_GE(index, 0) << entry.toStdString();
        clickShown(box);
        QAbstractItemView* list = box->view();
        ASSERT_TRUE(waitUntil([list] { return list->isVisible(); })) << key.toStdString();
        // visualRect() is in the coordinates of the viewport, not of the view, so the click goes
        // to the viewport.
        clickThroughWindow(list->viewport(),
                           list->visualRect(list->model()->index(index, 0)).center());
        // The new index and the closing of the list need not come at the same moment; the wait
        // ends once both have happened.
        ASSERT_TRUE(waitUntil([box, list, index] {
            return box->currentIndex() == index && !list->isVisible();
        })) << entry.toStdString();
    }
    // Like shownValue(), but for LinkedText and passing over hidden matches until a visible one
    // turns up. An empty string means none is shown.
    static QString shownText(CalculatorScreen* screen, const char* objectName) {
        for (auto* text : screen->findChildren<LinkedText*>(QString::fromLatin1(objectName))) {
            if (text->isVisibleTo(screen)) {
                return text->text();
            }
        }
        return {};
    }
    void settleResult() {
        // The animations end first, so that a deletion requested as one finishes is carried out by
        // the flush that follows.
        ASSERT_TRUE(waitForAnimations());
        settleDeletes();
    }

    // Members are destroyed in reverse order, so even without TearDown() the window would go
    // before the router.
    std::unique_ptr<Router> m_router;
    std::unique_ptr<QWidget> m_window;
};

} // namespace

TEST_F(CalculatorScreenTest, UnknownIdShowsNotFoundAndReturnsHome) {
    // A page is put on the stack first, so that the depth of 1 at the end shows that the home
    // button leaves no earlier page behind.
    m_router->push(QStringLiteral("/calc/bmi"));
    CalculatorScreen* screen = open(QStringLiteral("no_such_calc"));
    ASSERT_TRUE(screen);
    // The screen exists even for an unknown id and keeps it as its calcId(), which is how open()
    // can find it.
    EXPECT_FALSE(screen->isFound());
    EXPECT_TRUE(screen->findChild<QWidget*>(QStringLiteral("calculatorNotFound")));
    // There is no name to show for an unknown calculator, so some part of the screen must carry
    // the raw id as its accessible name.
    bool titled = false;
    for (QWidget* part : screen->findChildren<QWidget*>()) {
        titled = titled || part->accessibleName() == QStringLiteral("no_such_calc");
    }
    EXPECT_TRUE(titled);
    auto* home = screen->findChild<QAbstractButton*>(QStringLiteral("backHomeButton"));
    ASSERT_TRUE(home);
    EXPECT_EQ(home->text(), QStringLiteral("Back to Home"));
    QTest::mouseClick(home, Qt::LeftButton);
    EXPECT_EQ(m_router->currentLocation(), QStringLiteral("/"));
    EXPECT_EQ(m_router->depth(), 1);
}

TEST_F(CalculatorScreenTest, LayoutSwitchesAt712Pixels) {
    CalculatorScreen* screen = open(QStringLiteral("bmi"));
    ASSERT_TRUE(screen);
    // 711 and 712 lie on either side of the switch: the first must still be narrow, the second is
    // already wide. The hint for an empty result belongs to the wide layout alone.
    m_window->resize(711, 800);
    QCoreApplication::processEvents();
    EXPECT_FALSE(screen->isWide());
    EXPECT_EQ(visibleCount(screen, "emptyResultHint"), 0);
    m_window->resize(712, 800);
    QCoreApplication::processEvents();
    EXPECT_TRUE(screen->isWide());
    settleDeletes();
    EXPECT_EQ(visibleCount(screen, "emptyResultHint"), 1);
}

TEST_F(CalculatorScreenTest, ComputesOnEveryChangeAndShowsTheRuleBanner) {
    CalculatorScreen* screen = open(QStringLiteral("bmi"));
    ASSERT_TRUE(screen);
    // 70 kg at 175 cm: BMI 22.9, normal weight, no banner.
    type(screen, QStringLiteral("weight"), QStringLiteral("70"));
    type(screen, QStringLiteral("height"), QStringLiteral("175"));
    settleDeletes();
    // 70 / 1.75² = 70 / 3.0625 = 22.86, shown with one decimal as 22.9. No button is pressed, so
    // the typing alone must have computed it.
    EXPECT_EQ(shownValue(screen), QStringLiteral("22.9"));
    EXPECT_EQ(visibleCount(screen, "resultPanel"), 1);
    EXPECT_TRUE(screen->findChildren<RuleBanner*>().isEmpty());
    // 95 kg at 175 cm: BMI 31.0, the obesity rule shows.
    type(screen, QStringLiteral("weight"), QStringLiteral("95"));
    settleDeletes();
    EXPECT_EQ(shownValue(screen), QStringLiteral("31.0"));
    // The weight passed through "9" on its way to "95"; exactly one banner also means that no
    // extra one was left over from the steps between.
    EXPECT_EQ(screen->findChildren<RuleBanner*>().size(), 1);
    EXPECT_EQ(visibleCount(screen, "sourceCard"), 1);
}

TEST_F(CalculatorScreenTest, CalculateOnUntouchedFormThenReset) {
    CalculatorScreen* screen = open(QStringLiteral("bmi"));
    ASSERT_TRUE(screen);
    // Opening the screen computes nothing. The button does so even with an empty form, and a
    // result must then exist.
    EXPECT_FALSE(screen->result().has_value());
    QTest::mouseClick(screen->findChild<QAbstractButton*>(QStringLiteral("calculateButton")),
                      Qt::LeftButton);
    ASSERT_TRUE(screen->result().has_value());
    settleDeletes();
    EXPECT_EQ(visibleCount(screen, "resultPanel"), 1);
    type(screen, QStringLiteral("weight"), QStringLiteral("70"));
    QTest::mouseClick(screen->findChild<QAbstractButton*>(QStringLiteral("resetButton")),
                      Qt::LeftButton);
    settleDeletes();
    EXPECT_FALSE(screen->result().has_value());
    // Reset must clear three places that could drift apart: the stored values, the result with its
    // panel, and the text in the edit.
    EXPECT_TRUE(screen->values().isEmpty());
    EXPECT_EQ(visibleCount(screen, "resultPanel"), 0);
    EXPECT_TRUE(numberField(screen, QStringLiteral("weight"))->text().isEmpty());
}

TEST_F(CalculatorScreenTest, AnInputNotYetChosenShowsTheGuardUntilItIsPicked) {
    CalculatorScreen* screen = open(QStringLiteral("egfr_ckdepi"));
    ASSERT_TRUE(screen);
    // Keys go to the active window, as they do for a user.
    m_window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(m_window.get()));
    // Age 65 and creatinine 1.2 mg/dL typed, the sex still on its prompt: no eGFR, whichever
    // sex it would be (a man's 67, G2, a woman's 50, G3a).
    typeThroughWindow(screen, QStringLiteral("age"), QStringLiteral("65"));
    typeThroughWindow(screen, QStringLiteral("creatinine"), QStringLiteral("1.2"));
    settleResult();
    // This pointer is used again after the reset below, so the test also relies on the form
    // keeping its drop-down when it is emptied.
    auto* sex = qobject_cast<SelectBox*>(select(screen, QStringLiteral("sex")));
    ASSERT_TRUE(sex);
    EXPECT_TRUE(sex->showsPrompt());
    // The guard is itself a result, with a dash for the value and a label and text that say what
    // is missing.
    EXPECT_EQ(shownValue(screen), QStringLiteral("—"));
    EXPECT_EQ(shownText(screen, "resultLabel"), QStringLiteral("Complete Required Inputs"));
    EXPECT_EQ(shownText(screen, "resultInterpretation"),
              QStringLiteral("Enter age, sex, and creatinine to calculate eGFR."));

    chooseThroughWindow(screen, QStringLiteral("sex"), QStringLiteral("Female"));
    settleResult();
    // Choosing an entry recomputes by itself: the same age and creatinine give 50 for Female and,
    // after the next choice, 67 for Male, with no press of Calculate.
    EXPECT_EQ(shownValue(screen), QStringLiteral("50"));
    EXPECT_EQ(shownText(screen, "resultLabel"), QStringLiteral("G3a — Mild-Mod Decrease"));
    chooseThroughWindow(screen, QStringLiteral("sex"), QStringLiteral("Male"));
    settleResult();
    EXPECT_EQ(shownValue(screen), QStringLiteral("67"));

    // Reset empties the form; Calculate on the reset form shows the guard, not a value.
    clickShown(screen->findChild<QAbstractButton*>(QStringLiteral("resetButton")));
    settleResult();
    EXPECT_EQ(visibleCount(screen, "resultPanel"), 0);
    EXPECT_TRUE(sex->showsPrompt());
    clickShown(screen->findChild<QAbstractButton*>(QStringLiteral("calculateButton")));
    settleResult();
    EXPECT_EQ(shownValue(screen), QStringLiteral("—"));
    EXPECT_EQ(shownText(screen, "resultLabel"), QStringLiteral("Complete Required Inputs"));
}

TEST_F(CalculatorScreenTest, CalculateOnAnUntouchedStrokeScaleAsksForEveryItem) {
    CalculatorScreen* screen = open(QStringLiteral("nihss"));
    ASSERT_TRUE(screen);
    // Keys go to the active window, as they do for a user.
    m_window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(m_window.get()));
    clickShown(screen->findChild<QAbstractButton*>(QStringLiteral("calculateButton")));
    settleResult();
    EXPECT_EQ(shownValue(screen), QStringLiteral("—"));
    EXPECT_EQ(shownText(screen, "resultLabel"), QStringLiteral("Complete Required Inputs"));
    // The text counts the items still open. With nothing chosen that is 15 of 15, and after one
    // choice below it is 14 of 15.
    EXPECT_TRUE(shownText(screen, "resultInterpretation").contains(QStringLiteral("15 of 15")));
    // Consciousness scored 3 (coma) alone is no mild deficit: 14 items remain.
    chooseThroughWindow(screen, QStringLiteral("loc"),
                        QStringLiteral("3 - Unresponsive or reflex responses only"));
    settleResult();
    EXPECT_EQ(shownValue(screen), QStringLiteral("—"));
    EXPECT_TRUE(shownText(screen, "resultInterpretation").contains(QStringLiteral("14 of 15")));
}

TEST_F(CalculatorScreenTest, ComputeThatRaisesShowsTheInputNotice) {
    CalculatorScreen* screen = open(QStringLiteral("qtc"));
    ASSERT_TRUE(screen);
    auto* formula = screen->form()->findChild<QComboBox*>();
    ASSERT_TRUE(formula);
    // Emits the signal of a user's choice directly, without opening the list. It does not move the
    // current index of the box; the form just hears that entry 0 was picked.
    formula->activated(0);
    type(screen, QStringLiteral("qt"), QStringLiteral("400"));
    type(screen, QStringLiteral("hr"), QStringLiteral("60"));
    settleDeletes();
    // At 60 beats per minute the RR interval is 60 / 60 = 1 second, so the formula has a valid
    // divisor. At 0 beats that division has no value.
    EXPECT_TRUE(screen->result().has_value());
    // A heart rate of 0 has no RR interval.
    type(screen, QStringLiteral("hr"), QStringLiteral("0"));
    settleDeletes();
    EXPECT_FALSE(screen->result().has_value());
    EXPECT_EQ(visibleCount(screen, "resultPanel"), 0);
    // The notice is searched from the window, since it need not be a child of the screen.
    auto* notice = m_window->findChild<FloatingNotice*>();
    ASSERT_TRUE(notice);
    EXPECT_EQ(notice->text(), QStringLiteral("Please check your input values."));
    // The failed compute drops the result but not the input: the 0 stays stored, so the user can
    // mend it.
    EXPECT_EQ(screen->values().value(QStringLiteral("hr")), CalcValue(0.0));
    // The text is asked for by language code, so Turkish is checked without switching the language
    // of the running screen.
    EXPECT_EQ(CalculatorScreen::invalidInputText(QStringLiteral("tr")),
              QStringLiteral("Lütfen girdiğiniz değerleri kontrol edin."));
}

TEST_F(CalculatorScreenTest, ReferenceLinesAndStandardFormulaBadge) {
    struct Case {
        const char* id;
        bool tappable;
        bool badge;
    };
    // In these four cases the badge is the opposite of tappable: the three with the badge have a
    // reference line that cannot be tapped, and bmi the reverse.
    for (const Case& c : {Case{"ibw", false, true}, Case{"lab_values", false, true},
                          Case{"map", false, true}, Case{"bmi", true, false}}) {
        CalculatorScreen* screen = open(QString::fromLatin1(c.id));
        ASSERT_TRUE(screen) << c.id;
        QCoreApplication::processEvents();
        auto* line = screen->findChild<QWidget*>(QStringLiteral("referenceLine"));
        ASSERT_TRUE(line) << c.id;
        EXPECT_EQ(line->property("tappable").toBool(), c.tappable) << c.id;
        EXPECT_EQ(screen->findChild<QWidget*>(QStringLiteral("standardFormulaBadge")) != nullptr,
                  c.badge)
            << c.id;
        // The source card comes with a result, and pressing Calculate on the untouched form is
        // enough to get one. The card must agree with the reference line on being tappable.
        QTest::mouseClick(screen->findChild<QAbstractButton*>(QStringLiteral("calculateButton")),
                          Qt::LeftButton);
        settleDeletes();
        auto* source = screen->findChild<QWidget*>(QStringLiteral("sourceCard"));
        ASSERT_TRUE(source) << c.id;
        EXPECT_EQ(source->property("tappable").toBool(), c.tappable) << c.id;
    }
}

TEST_F(CalculatorScreenTest, LinkedSummaryOpensOnceAndOnlyForTheBooleanExtra) {
    CalculatorScreen* screen =
        open(QStringLiteral("bmi"), {{QStringLiteral("showLinkedSummary"), true}});
    ASSERT_TRUE(screen);
    QCoreApplication::processEvents();
    ASSERT_TRUE(screen->linkedSummary());
    EXPECT_EQ(screen->linkedSummary()->objectName(), QStringLiteral("linkedSummarySheet"));
    screen->linkedSummary()
        ->findChild<QAbstractButton*>(QStringLiteral("summaryContinue"))
        ->click();
    settleDeletes();
    EXPECT_FALSE(screen->linkedSummary());
    // Going wide and narrow again crosses the layout switch twice. The summary that was closed
    // must not open again because of it.
    m_window->resize(1000, 800);
    QCoreApplication::processEvents();
    m_window->resize(500, 800);
    QCoreApplication::processEvents();
    EXPECT_FALSE(screen->linkedSummary());

    // QVariant turns the string "true" into true when asked with toBool(), so the screen has to
    // look at the type of the extra, not just its converted value.
    screen = open(QStringLiteral("bmi"),
                  {{QStringLiteral("showLinkedSummary"), QStringLiteral("true")}});
    QCoreApplication::processEvents();
    EXPECT_FALSE(screen->linkedSummaryOpened());
    screen = open(QStringLiteral("bmi"));
    QCoreApplication::processEvents();
    EXPECT_FALSE(screen->linkedSummaryOpened());
}

// The star flips the favourite by click, by Enter or Space once Tab has reached it, and by
// Ctrl+D anywhere on the page. A star that had the focus keeps it when the bar shows the change.
TEST_F(CalculatorScreenTest, StarTogglesTheFavourite) {
    setLang(QStringLiteral("en"));
    CalculatorScreen* screen = open(QStringLiteral("bmi"));
    ASSERT_TRUE(screen);
    m_window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(m_window.get()));
    // Looks the star up afresh on each call, because the bar may replace the button when the
    // favourite changes and a kept pointer would then dangle.
    auto star = [screen] {
        for (auto* button :
             screen->findChildren<QAbstractButton*>(QStringLiteral("favoriteStar"))) {
            if (button->isVisible()) {
                return button;
            }
        }
        // All returns of a lambda without a declared type must have the same type; a bare nullptr
        // would not match the button pointer above.
        return static_cast<QAbstractButton*>(nullptr);
    };
    ASSERT_TRUE(star());
    EXPECT_FALSE(star()->property("favorite").toBool());
    EXPECT_EQ(star()->toolTip(), QStringLiteral("Add to favorites (Ctrl+D)"));
    auto& favorites = m_container.get(favoritesProvider);

    enum class Way { click, enter, space, key };
    const Way ways[] = {Way::click, Way::enter, Way::space, Way::key};
    bool favourite = false;
    // The state flips with each way: the click adds bmi, Enter removes it, Space adds it again and
    // Ctrl+D removes it, so adding and removing are each tried twice.
    for (const Way way : ways) {
        SCOPED_TRACE(int(way));
        switch (way) {
        case Way::click:
            QTest::mouseClick(star(), Qt::LeftButton);
            break;
        case Way::enter:
        case Way::space:
            // Tab is pressed until the star has the focus, at most 40 times, so a star that cannot
            // be reached fails the test instead of hanging it. If Enter left the focus on the
            // star, the Space pass needs no Tab at all.
            for (int i = 0; i < 40 && QApplication::focusWidget() != star(); ++i) {
                QWidget* target =
                    QApplication::focusWidget() ? QApplication::focusWidget() : m_window.get();
                QTest::keyClick(target, Qt::Key_Tab);
            }
            ASSERT_EQ(QApplication::focusWidget(), star()) << "Tab never reached the star";
            QTest::keyClick(star(), way == Way::enter ? Qt::Key_Return : Qt::Key_Space);
            break;
        case Way::key:
            // The shortcut goes to whatever has the focus, or to the screen if nothing has, since
            // it must work from anywhere on the page.
            QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : screen,
                            Qt::Key_D, Qt::ControlModifier);
            break;
        }
        favourite = !favourite;
        // The favourites may take the change a moment later, so the test waits for them before it
        // looks at the star.
        ASSERT_TRUE(waitUntil(
            [&] { return favorites.current().contains(QStringLiteral("bmi")) == favourite; }));
        settleDeletes();
        EXPECT_EQ(star()->property("favorite").toBool(), favourite);
        EXPECT_EQ(star()->toolTip(), favourite ? QStringLiteral("Remove from favorites (Ctrl+D)")
                                               : QStringLiteral("Add to favorites (Ctrl+D)"));
        if (way == Way::enter || way == Way::space) {
            EXPECT_EQ(QApplication::focusWidget(), star());
        }
    }
}

TEST_F(CalculatorScreenTest, ScreenshotsInBothThemesAndLanguages) {
    ScreenshotSeries series;
    // The widths lie on both sides of 712, so the narrow and the wide layout are both pictured.
    series.widths = {420, 1000};
    series.applyTheme = [this](bool dark) {
        setDark(dark);
        // The look the application gives every window.
        QApplication::setPalette(AppTheme::forMode(dark).palette());
        qApp->setStyleSheet(AppTheme::forMode(dark).styleSheet());
    };
    series.applyLang = [this](const QString& lang) {
        setLang(lang);
    };
    series.run([this](const ScreenshotCase& shot) {
        m_window->resize(shot.width, 900);
        CalculatorScreen* screen = open(QStringLiteral("bmi"));
        ASSERT_TRUE(screen);
        type(screen, QStringLiteral("weight"), QStringLiteral("95"));
        type(screen, QStringLiteral("height"), QStringLiteral("175"));
        settleDeletes();
        // Activating the layout applies pending geometry at once, so the picture does not catch a
        // half-arranged page.
        m_window->layout()->activate();
        ASSERT_TRUE(waitForAnimations()); // the result fades in
        // 95 kg at 175 cm: BMI 31.0, with the obesity banner.
        EXPECT_EQ(shownValue(screen), QStringLiteral("31.0"));
        EXPECT_EQ(screen->findChildren<RuleBanner*>().size(), 1);
        // The two texts fill %1 and %2 in one call, so a percent sign inside them would not be
        // replaced again; the width then takes %3.
        const QString tag = QStringLiteral("%1_%2_%3").arg(shot.mode(), shot.lang).arg(shot.width);
        expectScreenshot(m_window.get(), QStringLiteral("calculator_bmi_") + tag, shot.dark);
        // A weight far past its range: marked on the field and in the result, and the huge
        // value wraps inside the panel.
        type(screen, QStringLiteral("weight"), QStringLiteral("999999999999"));
        // The small height makes the value larger still: 0.5 m squared is 0.25, so the BMI is four
        // times the weight, about 4,000,000,000,000.
        type(screen, QStringLiteral("height"), QStringLiteral("50"));
        settleDeletes();
        m_window->layout()->activate();
        ASSERT_TRUE(waitForAnimations());
        EXPECT_FALSE(warningLines(screen).isEmpty());
        expectScreenshot(m_window.get(), QStringLiteral("calculator_bmi_marked_") + tag, shot.dark);
    });
    // Palette and style sheet belong to the whole application and outlive this test, so they are
    // put back for the tests that run after it.
    QApplication::setPalette(AppTheme::light().palette());
    qApp->setStyleSheet(QString());
}

TEST_F(CalculatorScreenTest, OutOfRangeAndUnreadableInputsAreMarkedAndCarriedIntoTheResult) {
    struct Case {
        const char* lang;
        const char* weight;
        const char* mark; // on the field and in the result panel
        const char* value;
    };
    // 1234567 / 3.0625 gives 403123.9. "0,5" is read as 0.5 and gives 0.16, shown as 0.2, but lies
    // below 1 kg and is marked. 500 is the upper bound itself and stays unmarked. "5.0.0" is no
    // number, so the value is a dash.
    const Case cases[] = {
        // 1234567 kg at 175 cm: the BMI is still computed (bounds are hints), with the mark.
        {"en", "1234567", "Expected 1–500 kg", "403123.9"},
        {"de", "1234567", "Erwarteter Bereich: 1–500 kg", "403123.9"},
        {"tr", "1234567", "Beklenen aralık: 1–500 kg", "403123.9"},
        {"en", "0,5", "Expected 1–500 kg", "0.2"},
        {"en", "5.0.0", "Not a readable number", "—"},
        {"de", "5.0.0", "Keine lesbare Zahl", "—"},
        {"tr", "5.0.0", "Okunabilir bir sayı değil", "—"},
        {"en", "70", "", "22.9"},
        {"en", "500", "", "163.3"},
    };
    for (const Case& c : cases) {
        const QString lang = QString::fromLatin1(c.lang);
        // The language is set before the screen is opened, so that both the label and the mark are
        // made in it.
        setLang(lang);
        CalculatorScreen* screen = open(QStringLiteral("bmi"));
        ASSERT_TRUE(screen);
        type(screen, QStringLiteral("height"), QStringLiteral("175"));
        type(screen, QStringLiteral("weight"), QString::fromUtf8(c.weight));
        settleDeletes();
        // The marks and the dash hold characters outside Latin-1, so they have to be decoded as
        // UTF-8.
        const QString mark = QString::fromUtf8(c.mark);
        EXPECT_EQ(fieldMark(screen, QStringLiteral("weight")), mark) << c.weight << " " << c.lang;
        EXPECT_EQ(shownValue(screen), QString::fromUtf8(c.value)) << c.weight;
        const QString label = i18n::plainText(
            i18n::fieldLabel(QStringLiteral("bmi"), QStringLiteral("weight"), lang));
        // In the result the mark is preceded by the field's label, a colon and a space, because
        // there it no longer stands beside its field. Without a mark there must be no line at all.
        EXPECT_EQ(warningLines(screen),
                  mark.isEmpty() ? QStringList{} : QStringList{label + QStringLiteral(": ") + mark})
            << c.weight << " " << c.lang;
        EXPECT_EQ(visibleCount(screen, "resultInputWarning"), mark.isEmpty() ? 0 : 1);
    }
    // Mending the value takes the marks away; a reset clears them with the result.
    setLang(QStringLiteral("en"));
    CalculatorScreen* screen = open(QStringLiteral("bmi"));
    type(screen, QStringLiteral("height"), QStringLiteral("175"));
    type(screen, QStringLiteral("weight"), QStringLiteral("1234567"));
    // type() clears the field before it enters 95, so the value in range replaces the marked one.
    type(screen, QStringLiteral("weight"), QStringLiteral("95"));
    settleDeletes();
    EXPECT_TRUE(fieldMark(screen, QStringLiteral("weight")).isEmpty());
    EXPECT_TRUE(warningLines(screen).isEmpty());
    type(screen, QStringLiteral("weight"), QStringLiteral("1234567"));
    screen->reset();
    settleDeletes();
    EXPECT_TRUE(fieldMark(screen, QStringLiteral("weight")).isEmpty());
    // Asks the form itself too, so a warning that is kept but merely hidden would be noticed.
    EXPECT_TRUE(screen->form()->warnings().isEmpty());
}

TEST_F(CalculatorScreenTest, AResultTheQuantityCannotTakeShowsTheIncompleteResultAndTheNotice) {
    CalculatorScreen* screen = open(QStringLiteral("hba1c"));
    ASSERT_TRUE(screen);
    QComboBox* mode = select(screen, QStringLiteral("mode"));
    ASSERT_TRUE(mode);
    const CalculatorPtr hba1c = all_calculators::findDefinedCalculatorById(QStringLiteral("hba1c"));
    // The entry is looked up by its value in the calculator's own definition, so the test does not
    // depend on the order of the options. It does rely on the mode being the first field.
    const qsizetype toGlucose =
        hba1c->fields.first().options.indexOf(CalcValue("hba1c_to_glucose"));
    // indexOf() gives -1 for a missing option, which must not reach the signal below as an index.
    ASSERT_GE(toGlucose, 0);
    mode->activated(int(toGlucose));
    // HbA1c 7 % is an average glucose of 154 mg/dL (ADAG).
    type(screen, QStringLiteral("value"), QStringLiteral("7"));
    settleDeletes();
    // 28.7 × 7 − 46.7 = 154.2, shown as the whole number 154.
    EXPECT_EQ(shownValue(screen), QStringLiteral("154"));
    EXPECT_FALSE(m_window->findChild<FloatingNotice*>());
    // HbA1c 1 % would be a glucose of -18 mg/dL: not a result.
    type(screen, QStringLiteral("value"), QStringLiteral("1"));
    settleDeletes();
    // 28.7 × 1 − 46.7 = −18. Unlike the heart rate of 0 in the QTc test, which removes the panel,
    // this keeps a panel with a dash and shows the notice as well.
    EXPECT_EQ(shownValue(screen), QStringLiteral("—"));
    auto* notice = m_window->findChild<FloatingNotice*>();
    ASSERT_TRUE(notice);
    EXPECT_EQ(notice->text(), QStringLiteral("Please check your input values."));
}

TEST_F(CalculatorScreenTest, TheWheelOverAClosedDropDownScrollsThePageAndPicksNothing) {
    // A low window makes the page taller than its view. Without something to scroll, the last
    // check on the scroll bar could not succeed.
    m_window->resize(500, 420);
    CalculatorScreen* screen = open(QStringLiteral("crcl"));
    ASSERT_TRUE(screen);
    QCoreApplication::processEvents();
    QComboBox* sex = select(screen, QStringLiteral("sex"));
    ASSERT_TRUE(sex);
    auto* scroll = screen->findChild<QScrollArea*>();
    ASSERT_TRUE(scroll);
    ASSERT_GT(scroll->verticalScrollBar()->maximum(), 0) << "the page must be able to scroll";
    const int before = scroll->verticalScrollBar()->value();
    turnWheelOver(sex, -3);
    // An index of -1 means that nothing is chosen. Had the wheel picked an entry, the value would
    // also be stored and take part in the calculation unnoticed.
    EXPECT_EQ(sex->currentIndex(), -1);
    EXPECT_FALSE(screen->values().contains(QStringLiteral("sex")));
    EXPECT_FALSE(screen->result().has_value());
    EXPECT_GT(scroll->verticalScrollBar()->value(), before);
    // Qt::StrongFocus takes the focus by Tab and by click; Qt::WheelFocus would add the wheel.
    EXPECT_EQ(sex->focusPolicy(), Qt::StrongFocus) << "the wheel gives no focus";
}

// Every calculator, with every number field at its longest accepted input (twelve characters,
// huge and tiny), in a 400-pixel window: nothing is wider than the window and no result text
// is cut.
TEST_F(CalculatorScreenTest, NoInputWidensTheNarrowPage) {
    m_window->resize(400, 900);
    for (const char* text : {"999999999999", "0.0000000001"}) {
        for (const CalculatorPtr& calculator : allCalculators()) {
            if (!calculator->combinable) {
                continue; // the two tools never open this screen
            }
            CalculatorScreen* screen = open(calculator->id);
            ASSERT_TRUE(screen) << calculator->id.toStdString();
            for (const CalculatorField& field : calculator->fields) {
                if (field.type == FieldType::number) {
                    // enter() is used instead of type() because this runs for many calculators:
                    // one report per field in place of twelve.
                    enter(screen, field.key, QString::fromLatin1(text));
                    // The field must have kept the whole text, otherwise the layout would be
                    // checked with a shorter input than intended.
                    EXPECT_EQ(numberField(screen, field.key)->text(), QString::fromLatin1(text));
                } else if (field.type == FieldType::select && !field.options.isEmpty()) {
                    // The first option will do, as the aim is a filled form and not a certain
                    // result. A drop-down without options is left alone.
                    select(screen, field.key)->activated(0);
                }
            }
            screen->calculate();
            settleDeletes();
            // Widths are measured next, so the layout has to be brought up to date with the new
            // result first.
            m_window->layout()->activate();
            QCoreApplication::processEvents();
            // A compute that cannot take the numbers (a fluid volume past any whole number)
            // shows the invalid-input notice instead of a result.
            EXPECT_TRUE(screen->result().has_value() || m_window->findChild<FloatingNotice*>())
                << calculator->id.toStdString();
            // The whole window is examined, not just the result, and the message names the
            // calculator and the input along with the widgets found.
            const QStringList problems = overflowingWidgets(m_window.get());
            EXPECT_TRUE(problems.isEmpty())
                << calculator->id.toStdString() << " with " << text << ": "
                << problems.join(QStringLiteral("; ")).toStdString();
        }
    }
}

TEST(ResultColours, CriticalTextStaysReadableInTheDarkTheme) {
    // fromRgba() keeps the alpha part of the packed colour, which the plain QColor constructor
    // would set to opaque; the comparisons below include it.
    const QColor critical = QColor::fromRgba(sevColors(SevClass::critical).strong);
    EXPECT_EQ(AppTheme::light().textAccent(critical), critical);
    // lightnessF() runs from 0 for black to 1 for white. The light theme returns the critical
    // colour unchanged, while the dark theme must give one of at least 0.6.
    EXPECT_GE(AppTheme::dark().textAccent(critical).lightnessF(), 0.6);
    // Colours that already read well are kept in both themes.
    for (const SevClass sev : {SevClass::info, SevClass::low, SevClass::mod, SevClass::high}) {
        const QColor strong = QColor::fromRgba(sevColors(sev).strong);
        EXPECT_EQ(AppTheme::dark().textAccent(strong), strong);
    }
}

} // namespace ui_calculator_screen_test
