// Every dialog and sheet of the application, opened in the real root view as a user opens it, at
// 400 pixels and at a wide width, with a key and with the mouse: it stands inside the window over
// the dimmed page (no window of its own), every button of it lies inside the window and shows,
// Escape closes it and the focus comes back to the control that opened it, and the ring follows
// the keyboard only (a click, on the opener or on a button inside, leaves none).

#include "core/data/l10n/i18n.h"
#include "core/models/ai_route_result.h"
#include "system/content_sync_test_support.h"
#include "system/providers/ai_history_provider.h"
#include "system/providers/content_catalog_provider.h"
#include "system/providers/language_provider.h"
#include "ui/corvell_app.h"
#include "ui/kit/dialog_frame.h"
#include "ui/kit/modal_backdrop.h"
#include "ui/kit/painters.h"
#include "ui/router.h"
#include "ui/screens/settings_content_cards.h"
#include "ui/sync_world_start.h"
#include "ui/theme/app_theme.h"

#include "support/shown.h"
#include "support/wait.h"
#include "support/window_input.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCalendarWidget>
#include <QLineEdit>
#include <QPointer>
#include <QScrollArea>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

namespace ui_dialogs_in_window_test {

namespace {

// One dialog or sheet and how the user opens it.
struct DialogCase {
    const char* name;
    QString path;
    QVariantMap extra;
    // The control that opens it (a click, or Space with the focus on it); null where the
    // application opens it on its own.
    std::function<QWidget*(QWidget* window)> opener;
    // What opens it otherwise, with the keyboard focus on `holder` (the control the user was
    // on); such a dialog is opened after no click, so only with the focus on a control.
    std::function<void()> trigger;
    std::function<QWidget*(QWidget* window)> holder;
    // A button inside that a click leaves open; empty when every button closes it.
    QString keepsOpen;
    // Until this holds the dialog is not done opening (a refresh still running).
    std::function<bool(DialogFrame*)> ready;
    // Where the focus goes back to when that is not the control the user was on (a cancelled
    // question goes back to its field).
    const char* returnsTo = nullptr;
};

std::string describe(const QWidget* widget) {
    if (!widget) {
        return "<none>";
    }
    std::string out = widget->metaObject()->className();
    out += "#" + widget->objectName().toStdString();
    if (const auto* button = qobject_cast<const QAbstractButton*>(widget)) {
        out += " \"" + button->text().toStdString() + "\"";
    }
    return out;
}

std::string topLevels() {
    std::string out;
    for (QWidget* top : QApplication::topLevelWidgets()) {
        out += describe(top) + (top->isVisible() ? " (shown) " : " ");
    }
    return out;
}

int visibleTopLevels() {
    int count = 0;
    for (QWidget* top : QApplication::topLevelWidgets()) {
        count += top->isVisible() ? 1 : 0;
    }
    return count;
}

// Brings the widget into view through every scroll area around it.
void scrollIntoView(QWidget* widget) {
    for (QWidget* up = widget->parentWidget(); up; up = up->parentWidget()) {
        if (auto* area = qobject_cast<QScrollArea*>(up)) {
            area->ensureWidgetVisible(widget, 8, 8);
        }
    }
    QCoreApplication::processEvents();
}

// The buttons of the dialog itself: those a list, a chip row or a calendar scrolls are left out.
QList<QAbstractButton*> ownButtons(DialogFrame* dialog) {
    QList<QAbstractButton*> out;
    for (QAbstractButton* button : dialog->findChildren<QAbstractButton*>()) {
        if (!button->isVisibleTo(dialog)) {
            continue;
        }
        bool scrolled = false;
        for (const QWidget* up = button->parentWidget(); up && up != dialog;
             up = up->parentWidget()) {
            scrolled = scrolled || up->inherits("QAbstractScrollArea") ||
                       up->inherits("ChipScrollRow") || up->inherits("QCalendarWidget");
        }
        if (!scrolled) {
            out.append(button);
        }
    }
    return out;
}

class DialogsInWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        w.service.retryDelay = std::chrono::milliseconds(7);
        w.cachedAt("v1");
        w.folder.clock()->setNow(w.t0().addDays(1).addSecs(3 * 3600)); // no sync due
        // The refresh dialog stays open after its success until the test closes it.
        w.folder.clock()->holdDelaysOf(RefreshDialog::closeAfterSuccessMs);
        ASSERT_NO_FATAL_FAILURE(sync_world::startOver(w, m_container));
        waitFor(m_container.get(languageProvider).setLang(QStringLiteral("en")));
        // One earlier question, so that the history sheet has a tile and its Clear button.
        AiRouteResult result;
        result.matches = {{QStringLiteral("cv_chest_pain"), AiMatchType::flowchart,
                           QStringLiteral("Chest Pain"),
                           QStringLiteral("/flowcharts/cv_chest_pain"), 0.8}};
        auto& history = m_container.get(aiHistoryProvider);
        ASSERT_TRUE(waitUntil([&] { return !history.state().loading; }));
        waitFor(history.record(QStringLiteral("chest pain"), result));
        m_app = std::make_unique<CorvellApp>(m_container);
    }
    void TearDown() override {
        m_app.reset();
        w.folder.clock()->advanceMs(RefreshDialog::closeAfterSuccessMs);
        QCoreApplication::processEvents();
        w.folder.clock()->stopHolding();
        AppTheme::applyToApplication(false);
    }

    void settleEvents() {
        for (int i = 0; i < 3; ++i) {
            QCoreApplication::processEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }
    bool idle() { return !m_container.get(contentCatalogProvider).state().loading; }

    QList<DialogCase> cases();
    void openAndClose(const DialogCase& c, bool withMouse);

    sync_test::World w;
    StateContainer m_container;
    std::unique_ptr<CorvellApp> m_app;
};

QWidget* named(QWidget* window, const char* name) {
    return shown<QWidget>(window, QString::fromLatin1(name));
}

QList<DialogCase> DialogsInWindowTest::cases() {
    auto& newContent = m_container.get(newContentAvailableProvider);
    const auto firstShown = [](const char* type) {
        return [type](QWidget* window) -> QWidget* {
            for (QWidget* widget : window->findChildren<QWidget*>()) {
                if (widget->inherits(type) && widget->isVisibleTo(window)) {
                    return widget;
                }
            }
            return nullptr;
        };
    };
    return {
        {"refresh (Check Now)",
         QStringLiteral("/settings"),
         {},
         [](QWidget* window) { return named(window, "syncRefresh"); },
         {},
         {},
         {},
         [](DialogFrame* dialog) {
             auto* refresh = qobject_cast<RefreshDialog*>(dialog);
             return refresh && refresh->phase() != RefreshDialog::Phase::loading;
         },
         // The card shows its state again with a new Check Now button.
         "syncRefresh"},
        {"new content",
         QStringLiteral("/"),
         {},
         {},
         [&newContent] {
             newContent.set(false);
             newContent.set(true);
         },
         [](QWidget* window) { return named(window, "categoryChip_all"); },
         {},
         {}},
        {"quick summary",
         QStringLiteral("/calc/bmi"),
         {},
         {},
         [this] {
             m_app->router().go(QStringLiteral("/calc/bmi"),
                                {{QStringLiteral("showLinkedSummary"), true}});
         },
         {},
         {},
         {}},
        {"triage consent",
         QStringLiteral("/ai"),
         {},
         [](QWidget* window) { return named(window, "aiExample_example1"); },
         {},
         {},
         {},
         {},
         "aiQuestionField"},
        {"triage history",
         QStringLiteral("/ai"),
         {},
         [](QWidget* window) { return named(window, "aiHistoryButton"); },
         {},
         {},
         {},
         {}},
        {"substance picker",
         QStringLiteral("/unit-converter"),
         {},
         [](QWidget* window) { return named(window, "substanceCard"); },
         {},
         {},
         {},
         {}},
        {"combined selection",
         QStringLiteral("/"),
         {},
         [](QWidget* window) { return named(window, "combinedAssessmentButton"); },
         {},
         {},
         {},
         {}},
        {"condition sheet", QStringLiteral("/"), {}, firstShown("ConditionCard"), {}, {}, {}, {}},
        {"date picker",
         QStringLiteral("/calc/edd"),
         {},
         [](QWidget* window) { return named(window, "calcDateField"); },
         {},
         {},
         {},
         {}},
    };
}

void DialogsInWindowTest::openAndClose(const DialogCase& c, bool withMouse) {
    QWidget* window = m_app.get();
    m_app->router().go(c.path);
    settleEvents();
    ASSERT_TRUE(waitUntil([this] { return idle(); }, 60000));
    settleEvents();
    QApplication::setActiveWindow(window); // as the window system keeps it
    ASSERT_EQ(DialogFrame::shownOver(window), nullptr);
    const int windowsBefore = visibleTopLevels();

    // Open it.
    QPointer<QWidget> opener = c.opener ? c.opener(window) : nullptr;
    QPointer<QWidget> holder = c.holder ? c.holder(window) : nullptr;
    QPointer<QWidget> from = opener ? opener.data() : holder.data();
    if (c.opener) {
        ASSERT_TRUE(opener) << "no control opens it";
    }
    if (from) {
        scrollIntoView(from);
        if (withMouse) {
            clickThroughWindow(from, from->rect().center());
        } else {
            from->setFocus(Qt::TabFocusReason);
            ASSERT_TRUE(waitUntil([&from] { return from && from->hasFocus(); }))
                << describe(from) << " takes no focus; it is on "
                << describe(QApplication::focusWidget());
            if (opener) {
                QTest::keyClick(opener, Qt::Key_Space);
            }
        }
    }
    if (c.trigger) {
        c.trigger();
    }
    QPointer<DialogFrame> dialog;
    ASSERT_TRUE(waitUntil(
        [&] {
            dialog = DialogFrame::shownOver(window);
            return dialog && dialog->isVisible() && (!c.ready || c.ready(dialog));
        },
        60000))
        << "it did not open";
    settleEvents();

    // Inside the window, over the dimmed page.
    EXPECT_FALSE(dialog->isWindow());
    EXPECT_EQ(dialog->window(), window);
    EXPECT_EQ(visibleTopLevels(), windowsBefore) << "a window of its own";
    ModalBackdrop* backdrop = ModalBackdrop::shownOver(window);
    ASSERT_NE(backdrop, nullptr) << "no dimmed backdrop";
    EXPECT_EQ(backdrop->geometry(), window->rect());
    EXPECT_TRUE(window->rect().contains(dialog->geometry()))
        << dialog->geometry().x() << "," << dialog->geometry().y() << " "
        << dialog->geometry().width() << "x" << dialog->geometry().height();
    const QList<QAbstractButton*> buttons = ownButtons(dialog);
    for (QAbstractButton* button : buttons) {
        const QRect box(button->mapTo(window, QPoint(0, 0)), button->size());
        EXPECT_TRUE(button->isVisible()) << describe(button);
        EXPECT_TRUE(window->rect().contains(box) && dialog->geometry().contains(box))
            << describe(button) << " at " << box.x() << "," << box.y() << " " << box.width() << "x"
            << box.height();
        // Nothing covers it: the window's hit-test at its centre finds it.
        const QPoint centre = box.center();
        QWidget* hit = window->childAt(centre);
        EXPECT_TRUE(hit == button || button->isAncestorOf(hit))
            << describe(button) << " is covered";
    }

    // The focus is inside; its ring shows after a key, not after a click.
    QWidget* focus = QApplication::focusWidget();
    ASSERT_NE(focus, nullptr) << "the dialog's own focus: " << describe(dialog->focusWidget())
                              << ", active window: " << describe(QApplication::activeWindow())
                              << ", windows: " << topLevels();
    EXPECT_TRUE(focus == dialog || dialog->isAncestorOf(focus));
    if (withMouse) {
        EXPECT_FALSE(kit::showsFocusRing(focus)) << describe(focus);
        if (!c.keepsOpen.isEmpty()) {
            auto* button = dialog->findChild<QAbstractButton*>(c.keepsOpen);
            ASSERT_NE(button, nullptr);
            clickThroughWindow(button, button->rect().center());
            ASSERT_TRUE(dialog && dialog->isVisible());
            EXPECT_FALSE(kit::showsFocusRing(button));
        }
        // A click on a button inside leaves no ring on it, wherever the focus goes.
        for (QAbstractButton* button : ownButtons(dialog)) {
            if (button->focusPolicy() == Qt::TabFocus) {
                continue; // a click does not focus it at all
            }
            EXPECT_FALSE(button->hasFocus() && kit::showsFocusRing(button)) << describe(button);
        }
    } else {
        EXPECT_TRUE(kit::showsFocusRing(focus)) << describe(focus);
    }

    // Escape closes it; the focus comes back to the control the user was on.
    QTest::keyClick(focus, Qt::Key_Escape);
    ASSERT_TRUE(waitUntil([&] { return !dialog || !dialog->isVisible(); })) << "Escape";
    settleEvents();
    EXPECT_EQ(DialogFrame::shownOver(window), nullptr);
    EXPECT_EQ(ModalBackdrop::shownOver(window), nullptr);
    QWidget* back = QApplication::focusWidget();
    ASSERT_NE(back, nullptr) << "no focus after closing";
    EXPECT_EQ(back->window(), window);
    QWidget* expected = c.returnsTo ? named(window, c.returnsTo) : from.data();
    if (expected) {
        EXPECT_EQ(back, expected) << describe(back) << " instead of " << describe(expected);
    }
    // The key that closed it shows where the focus went.
    EXPECT_TRUE(kit::showsFocusRing(back) || !back->inherits("TapButton"));
}

} // namespace

TEST_F(DialogsInWindowTest, EveryDialogAndSheetOpensInsideTheWindowAndGivesTheFocusBack) {
    m_app->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(m_app.get()));
    QApplication::setActiveWindow(m_app.get());
    const QList<DialogCase> all = cases();
    for (const int width : {400, 1200}) {
        m_app->resize(width, 860);
        settleEvents();
        for (const DialogCase& c : all) {
            for (const bool withMouse : {false, true}) {
                if (withMouse && !c.opener) {
                    continue; // the application opens it itself, after no click
                }
                SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(width) +
                             (withMouse ? ", with the mouse" : ", with a key"));
                openAndClose(c, withMouse);
                if (HasFatalFailure()) {
                    // Whatever stayed open goes, so that the next case starts clean.
                    if (DialogFrame* left = DialogFrame::shownOver(m_app.get())) {
                        left->done(0);
                    }
                    settleEvents();
                }
            }
        }
    }
}

} // namespace ui_dialogs_in_window_test
