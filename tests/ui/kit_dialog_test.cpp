#include "core/data/all_calculators.h"
#include "core/text/date_text.h"
#include "ui/kit/action_button.h"
#include "ui/kit/clear_layout.h"
#include "ui/kit/dialog_frame.h"
#include "ui/kit/modal_backdrop.h"
#include "ui/kit/painters.h"
#include "ui/kit/text_label.h"
#include "ui/kit_fixture.h"
#include "ui/widgets/calc_form.h"
#include "ui/widgets/combined_selection_dialog.h"

#include "support/screenshot.h"
#include "support/wait.h"
#include "support/window_input.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QDate>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <functional>
#include <memory>

namespace ui_kit_dialog_test {

namespace {

// A window with two fields and a button that opens a dialog, as a screen has.
class KitDialogTest : public KitFixture {
protected:
    void SetUp() override {
        KitFixture::SetUp();
        AppTheme::applyToApplication(false);
        m_window = std::make_unique<QWidget>();
        auto* column = new QVBoxLayout(m_window.get());
        m_first = new QLineEdit(m_window.get());
        m_first->setObjectName(QStringLiteral("first"));
        m_opener = new QLineEdit(m_window.get());
        m_opener->setObjectName(QStringLiteral("opener"));
        column->addWidget(m_first);
        column->addWidget(m_opener);
        column->addStretch(1);
        m_window->resize(1000, 700);
        m_window->show();
        QApplication::setActiveWindow(m_window.get());
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_window.get()));
        m_opener->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(waitUntil([this] { return m_opener->hasFocus(); }));
    }
    void TearDown() override {
        m_window.reset();
        KitFixture::TearDown();
    }

    // A dialog with a long message and two answers: Later (cancelling) and Update (default).
    DialogFrame* makeDialog(const QString& message) {
        auto* dialog = new DialogFrame(m_opener);
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        dialog->setWidthRange(320, 440);
        auto* column = new QVBoxLayout(dialog);
        column->setContentsMargins(24, 24, 24, 16);
        column->addWidget(makeTextLabel(message, AppTheme::light().bodyMedium,
                                        TextLabel::Wrap::wrapWords, dialog));
        auto* row = new QHBoxLayout;
        row->addStretch(1);
        m_later =
            new ActionButton(ActionButton::Look::text, {}, QStringLiteral("Later"), false, dialog);
        m_update = new ActionButton(ActionButton::Look::filled, {}, QStringLiteral("Update Now"),
                                    false, dialog);
        row->addWidget(m_later);
        row->addWidget(m_update);
        column->addLayout(row);
        dialog->setCancelButton(m_later);
        dialog->setDefaultButton(m_update);
        QObject::connect(m_later, &QAbstractButton::clicked, dialog, &QDialog::reject);
        QObject::connect(m_update, &QAbstractButton::clicked, dialog, &QDialog::accept);
        return dialog;
    }

    // A calculator form with a date field (the due date's), below the two fields.
    CalcForm* addDateForm() {
        auto* form = new CalcForm(
            QStringLiteral("edd"),
            all_calculators::findDefinedCalculatorById(QStringLiteral("edd"))->fields, {},
            QStringLiteral("en"), [](const CalcValues&) {}, [] { return QDate(2026, 9, 10); },
            m_window.get());
        qobject_cast<QVBoxLayout*>(m_window->layout())->insertWidget(2, form);
        return form;
    }

    static void expectInside(const QWidget* widget, const QWidget* window) {
        const QRect box(widget->mapTo(window, QPoint(0, 0)), widget->size());
        EXPECT_TRUE(window->rect().contains(box))
            << widget->objectName().toStdString() << " at " << box.x() << "," << box.y() << " "
            << box.width() << "x" << box.height() << " outside " << window->width() << "x"
            << window->height();
    }

    std::unique_ptr<QWidget> m_window;
    QLineEdit* m_first = nullptr;
    QLineEdit* m_opener = nullptr;
    ActionButton* m_later = nullptr;
    ActionButton* m_update = nullptr;
};

QString longText(int words) {
    QStringList out;
    for (int i = 0; i < words; ++i) {
        out.append(QStringLiteral("word%1").arg(i));
    }
    return out.join(QLatin1Char(' '));
}

} // namespace

// The dialog stands inside the window over the dimmed page, takes the focus, and answers Escape
// with the cancelling button and Enter with the default one; the focus returns to the opener.
TEST_F(KitDialogTest, DialogOpensInTheWindowAndAnswersEscapeAndEnter) {
    struct Case {
        Qt::Key key;
        int result;
    };
    for (const Case& c :
         {Case{Qt::Key_Escape, QDialog::Rejected}, Case{Qt::Key_Return, QDialog::Accepted},
          Case{Qt::Key_Enter, QDialog::Accepted}}) {
        SCOPED_TRACE(int(c.key));
        QPointer<DialogFrame> dialog = makeDialog(QStringLiteral("New content is ready."));
        QSignalSpy finished(dialog.data(), &QDialog::finished);
        dialog->open();
        QCoreApplication::processEvents();
        EXPECT_FALSE(dialog->isWindow());
        EXPECT_EQ(dialog->parentWidget(), m_window.get());
        EXPECT_EQ(DialogFrame::shownOver(m_window.get()), dialog.data());
        ModalBackdrop* backdrop = ModalBackdrop::shownOver(m_window.get());
        ASSERT_NE(backdrop, nullptr);
        EXPECT_EQ(backdrop->geometry(), m_window->rect());
        // The backdrop lies under the dialog: the dialog is the window's topmost child.
        EXPECT_EQ(m_window->childAt(dialog->geometry().center()) == dialog.data() ||
                      dialog->isAncestorOf(m_window->childAt(dialog->geometry().center())),
                  true);
        EXPECT_TRUE(dialog->isAncestorOf(QApplication::focusWidget()));
        QTest::keyClick(QApplication::focusWidget(), c.key);
        QCoreApplication::processEvents();
        ASSERT_EQ(finished.count(), 1);
        EXPECT_EQ(finished.first().first().toInt(), c.result);
        EXPECT_EQ(ModalBackdrop::shownOver(m_window.get()), nullptr);
        EXPECT_EQ(QApplication::focusWidget(), m_opener);
        ASSERT_TRUE(waitUntil([&dialog] { return dialog.isNull(); }));
    }
}

// Tab and Shift+Tab stay among the dialog's buttons; a focus set on the page behind comes back.
TEST_F(KitDialogTest, TheKeyboardStaysInTheDialogWhileItIsOpen) {
    DialogFrame* dialog = makeDialog(QStringLiteral("Message"));
    dialog->open();
    QCoreApplication::processEvents();
    m_update->setFocus(Qt::TabFocusReason);
    QTest::keyClick(m_update, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), m_later) << "Tab wraps to the first button";
    QTest::keyClick(m_later, Qt::Key_Tab, Qt::ShiftModifier);
    EXPECT_EQ(QApplication::focusWidget(), m_update);
    m_first->setFocus(Qt::OtherFocusReason);
    QCoreApplication::processEvents();
    EXPECT_EQ(QApplication::focusWidget(), m_update);
    // A click beside a dialog does not close it.
    QTest::mouseClick(ModalBackdrop::shownOver(m_window.get()), Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_TRUE(dialog->isVisible());
    dialog->reject();
}

// Where the opener went away while the dialog was open, the focus goes to the nearest control
// that still exists around it.
TEST_F(KitDialogTest, FocusGoesToTheNearestControlWhenTheOpenerIsGone) {
    auto* group = new QWidget(m_window.get());
    auto* row = new QHBoxLayout(group);
    auto* doomed =
        new ActionButton(ActionButton::Look::outlined, {}, QStringLiteral("Remove"), true, group);
    auto* sibling =
        new ActionButton(ActionButton::Look::tonal, {}, QStringLiteral("Keep"), false, group);
    row->addWidget(doomed);
    row->addWidget(sibling);
    m_window->layout()->addWidget(group);
    QCoreApplication::processEvents();
    doomed->setFocus(Qt::TabFocusReason);
    DialogFrame* dialog = makeDialog(QStringLiteral("Remove it?"));
    dialog->open();
    QCoreApplication::processEvents();
    delete doomed;
    // Confirmed with the keyboard: the focus shows where it went.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QCoreApplication::processEvents();
    EXPECT_EQ(QApplication::focusWidget(), sibling);
    EXPECT_TRUE(kit::showsFocusRing(sibling));
}

// At a narrow and a wide window, a dialog with a long text and a sheet with a long list stay in
// the window with every button in view; the sheet takes at most its share of the height.
TEST_F(KitDialogTest, DialogsAndSheetsStayInsideTheWindowWithEveryButtonVisible) {
    for (const QSize size : {QSize(400, 700), QSize(1300, 800), QSize(400, 360)}) {
        SCOPED_TRACE(size.width() * 10000 + size.height());
        m_window->resize(size);
        QCoreApplication::processEvents();
        DialogFrame* dialog = makeDialog(longText(60));
        dialog->open();
        QCoreApplication::processEvents();
        expectInside(dialog, m_window.get());
        expectInside(m_later, m_window.get());
        expectInside(m_update, m_window.get());
        EXPECT_GE(dialog->x(), std::min(DialogFrame::windowMargin, (size.width() - 320) / 2));
        EXPECT_LE(dialog->width(), 440);
        // A window that shrinks keeps the dialog inside it.
        m_window->resize(size.width(), size.height() - 100);
        QCoreApplication::processEvents();
        expectInside(dialog, m_window.get());
        dialog->reject();
        m_window->resize(size);

        auto* sheet = new BottomSheet(m_opener, 0.6);
        sheet->setAttribute(Qt::WA_DeleteOnClose);
        sheet->setClosesOnOutsideClick(true);
        auto* column = new QVBoxLayout(sheet);
        column->setContentsMargins(0, BottomSheet::handleRoom, 0, 12);
        auto* scroll = new QScrollArea(sheet);
        scroll->setWidgetResizable(true);
        auto* list = new QWidget;
        auto* rows = new QVBoxLayout(list);
        for (int i = 0; i < 40; ++i) {
            rows->addWidget(new QPushButton(QStringLiteral("Row %1").arg(i), list));
        }
        scroll->setWidget(list);
        column->addWidget(scroll);
        sheet->setScrollContent(list);
        QPointer<BottomSheet> kept(sheet);
        sheet->open();
        QCoreApplication::processEvents();
        expectInside(sheet, m_window.get());
        EXPECT_LE(sheet->height(), int(m_window->height() * 0.6) + 1);
        EXPECT_GE(sheet->height(), int(m_window->height() * 0.6) - 1) << "a long list fills it";
        EXPECT_EQ(sheet->geometry().bottom(), m_window->rect().bottom());
        EXPECT_EQ(sheet->width(), std::min(size.width(), BottomSheet::maxWidth));
        // A click on the dimmed page above closes a picker sheet; Escape would too.
        QTest::mouseClick(ModalBackdrop::shownOver(m_window.get()), Qt::LeftButton, {},
                          QPoint(5, 5));
        QCoreApplication::processEvents();
        EXPECT_TRUE(kept.isNull() || !kept->isVisible());
        EXPECT_EQ(QApplication::focusWidget(), m_opener);
    }
}

// A short sheet is as tall as its content.
TEST_F(KitDialogTest, ASheetIsAsTallAsAShortContent) {
    auto* sheet = new BottomSheet(m_opener, 0.85);
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    auto* column = new QVBoxLayout(sheet);
    column->setContentsMargins(0, BottomSheet::handleRoom, 0, 12);
    auto* button =
        new ActionButton(ActionButton::Look::filled, {}, QStringLiteral("Continue"), false, sheet);
    column->addWidget(button);
    sheet->open();
    QCoreApplication::processEvents();
    EXPECT_LT(sheet->height(), 120);
    EXPECT_GE(sheet->height(), BottomSheet::handleRoom + 12 + button->sizeHint().height());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    QCoreApplication::processEvents();
    EXPECT_EQ(DialogFrame::shownOver(m_window.get()), nullptr);
}

// A resizable sheet opens at its share whatever its content needs; a drag on its handle moves
// its top edge with the pointer up to its limit, a drag on a control inside does not, and let go
// low down it closes with the cancelling answer.
TEST_F(KitDialogTest, AResizableSheetFollowsTheDragUpToItsLimitAndClosesLowDown) {
    m_window->resize(600, 800);
    QCoreApplication::processEvents();
    QPointer<BottomSheet> sheet = new BottomSheet(m_opener, 0.85);
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet->setResizable(0.6);
    auto* column = new QVBoxLayout(sheet);
    column->setContentsMargins(0, BottomSheet::handleRoom, 0, 12);
    auto* button =
        new ActionButton(ActionButton::Look::filled, {}, QStringLiteral("Continue"), false, sheet);
    column->addWidget(button);
    column->addStretch(1);
    QSignalSpy finished(sheet.data(), &QDialog::finished);
    sheet->open();
    QCoreApplication::processEvents();
    EXPECT_EQ(sheet->height(), 480);
    EXPECT_EQ(sheet->geometry().bottom(), 799);

    // Up by 100 pixels: a share of 0.725. The points are the window's: the sheet moves under
    // the pointer.
    const auto handle = [&sheet] {
        return sheet->mapTo(sheet->window(), QPoint(sheet->width() / 2, 12));
    };
    QWidget* window = m_window.get();
    QPoint from = handle();
    pressAndReleaseThroughWindow(window, from, from - QPoint(0, 100));
    EXPECT_EQ(sheet->height(), 580);
    EXPECT_DOUBLE_EQ(sheet->shownShare(), 0.725);
    // Far up: no taller than the limit.
    from = handle();
    pressAndReleaseThroughWindow(window, from, from - QPoint(0, 500));
    EXPECT_EQ(sheet->height(), 680);
    EXPECT_EQ(sheet->geometry().bottom(), 799);
    // A drag that starts on a button leaves the sheet as it is.
    const QPoint onButton = button->mapTo(window, button->rect().center());
    pressAndReleaseThroughWindow(window, onButton, onButton + QPoint(0, 200));
    EXPECT_EQ(sheet->height(), 680);
    EXPECT_EQ(finished.count(), 0);
    // Down to a share of 0.35: it stays open, that tall.
    from = handle();
    pressAndReleaseThroughWindow(window, from, from + QPoint(0, 400));
    EXPECT_EQ(sheet->height(), 280);
    EXPECT_EQ(finished.count(), 0);
    // Down below a share of 0.3: it closes, and the focus goes back to the opener.
    from = handle();
    pressAndReleaseThroughWindow(window, from, from + QPoint(0, 60));
    ASSERT_EQ(finished.count(), 1);
    EXPECT_EQ(finished.first().first().toInt(), int(QDialog::Rejected));
    EXPECT_EQ(DialogFrame::shownOver(m_window.get()), nullptr);
    EXPECT_EQ(QApplication::focusWidget(), m_opener);
    ASSERT_TRUE(waitUntil([&sheet] { return sheet.isNull(); }));
}

// The ring is for keyboard use: a dialog opened with the mouse gives its first control the focus
// without a ring (a key pressed there shows it), and closed with the mouse gives the opener the
// focus back without one; opened and closed with keys, both show it.
TEST_F(KitDialogTest, AMouseOpenedDialogFocusesWithoutARingAKeyOpenedOneWithIt) {
    auto* openButton = new QPushButton(QStringLiteral("Open"), m_window.get());
    m_window->layout()->addWidget(openButton);
    QPointer<DialogFrame> dialog;
    QObject::connect(openButton, &QAbstractButton::clicked, m_window.get(), [&] {
        dialog = makeDialog(QStringLiteral("New content is ready."));
        dialog->setReturnFocus(m_opener);
        dialog->open();
    });
    QCoreApplication::processEvents();

    // With the mouse: a click on the opening button, a click on Later.
    clickThroughWindow(openButton, openButton->rect().center());
    ASSERT_TRUE(dialog);
    ASSERT_TRUE(waitUntil([&] { return dialog->isVisible(); }));
    QWidget* first = QApplication::focusWidget();
    ASSERT_TRUE(dialog->isAncestorOf(first));
    EXPECT_FALSE(kit::showsFocusRing(first)) << first->objectName().toStdString();
    EXPECT_FALSE(kit::showsFocusRing(m_update));
    clickThroughWindow(m_later, m_later->rect().center());
    ASSERT_TRUE(waitUntil([&] { return dialog.isNull(); }));
    EXPECT_EQ(QApplication::focusWidget(), m_opener);
    EXPECT_FALSE(kit::showsFocusRing(m_opener));

    // A key on the quietly focused control shows the ring.
    clickThroughWindow(openButton, openButton->rect().center());
    ASSERT_TRUE(waitUntil([&] { return dialog && dialog->isVisible(); }));
    ASSERT_EQ(QApplication::focusWidget(), m_update);
    EXPECT_FALSE(kit::showsFocusRing(m_update));
    QTest::keyClick(m_update, Qt::Key_Shift);
    EXPECT_TRUE(kit::showsFocusRing(m_update));
    QTest::keyClick(m_update, Qt::Key_Escape);
    ASSERT_TRUE(waitUntil([&] { return dialog.isNull(); }));

    // With the keyboard: Space on the opening button, Escape.
    openButton->setFocus(Qt::TabFocusReason);
    QTest::keyClick(openButton, Qt::Key_Space);
    ASSERT_TRUE(dialog);
    ASSERT_TRUE(waitUntil([&] { return dialog->isVisible(); }));
    ASSERT_EQ(QApplication::focusWidget(), m_update);
    EXPECT_TRUE(kit::showsFocusRing(m_update));
    QTest::keyClick(m_update, Qt::Key_Escape);
    ASSERT_TRUE(waitUntil([&] { return dialog.isNull(); }));
    EXPECT_EQ(QApplication::focusWidget(), m_opener);
    EXPECT_TRUE(kit::showsFocusRing(m_opener));
}

// The date picker opens with the focus on its calendar: the arrow keys move the day at once and
// Enter takes it.
TEST_F(KitDialogTest, TheDatePickerOpensOnItsCalendar) {
    CalcForm* form = addDateForm();
    QCoreApplication::processEvents();
    QLineEdit* field = nullptr;
    for (QLineEdit* edit : form->findChildren<QLineEdit*>()) {
        if (edit->isVisible()) {
            field = edit;
            break;
        }
    }
    ASSERT_NE(field, nullptr);
    field->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(waitUntil([field] { return field->hasFocus(); }));
    QTest::keyClick(field, Qt::Key_Space);
    auto* picker = m_window->findChild<DialogFrame*>(QStringLiteral("calcDatePicker"));
    ASSERT_NE(picker, nullptr);
    ASSERT_TRUE(waitUntil([picker] { return picker->isVisible(); }));
    auto* calendar = picker->findChild<QCalendarWidget*>();
    ASSERT_NE(calendar, nullptr);
    QWidget* focus = QApplication::focusWidget();
    ASSERT_NE(focus, nullptr);
    EXPECT_TRUE(calendar->isAncestorOf(focus) || focus == calendar)
        << focus->objectName().toStdString();
    const QDate before = calendar->selectedDate();
    QTest::keyClick(focus, Qt::Key_Left);
    EXPECT_EQ(calendar->selectedDate(), before.addDays(-1));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    ASSERT_TRUE(waitUntil([picker = QPointer<DialogFrame>(picker)] { return picker.isNull(); }));
    EXPECT_EQ(field->text(), date_text::shortDate(before.addDays(-1), QStringLiteral("en")));
}

// A mouse click leaves no focus ring on a button, the kit's or the toolkit's; Tab draws it.
TEST_F(KitDialogTest, AClickLeavesNoFocusRingAndTabDrawsIt) {
    auto* kitButton = new ActionButton(ActionButton::Look::filled, {}, QStringLiteral("Calculate"),
                                       false, m_window.get());
    auto* plainButton = new QPushButton(QStringLiteral("Reset"), m_window.get());
    m_window->layout()->addWidget(kitButton);
    m_window->layout()->addWidget(plainButton);
    QCoreApplication::processEvents();
    for (QAbstractButton* button :
         {static_cast<QAbstractButton*>(kitButton), static_cast<QAbstractButton*>(plainButton)}) {
        SCOPED_TRACE(button->text().toStdString());
        m_opener->setFocus(Qt::TabFocusReason);
        QSignalSpy clicked(button, &QAbstractButton::clicked);
        QTest::mouseClick(button, Qt::LeftButton);
        EXPECT_EQ(clicked.count(), 1);
        EXPECT_FALSE(button->hasFocus());
        EXPECT_FALSE(kit::showsFocusRing(button));
        button->setFocus(Qt::TabFocusReason);
        EXPECT_TRUE(kit::showsFocusRing(button));
    }
}

// One clearLayout for every refilled slot: widgets go, nested layouts go with their widgets.
TEST_F(KitDialogTest, ClearLayoutEmptiesNestedLayouts) {
    auto* host = new QWidget(m_window.get());
    auto* column = new QVBoxLayout(host);
    QPointer<QWidget> top = new QLineEdit(host);
    column->addWidget(top);
    auto* inner = new QHBoxLayout;
    QPointer<QWidget> nested = new QLineEdit(host);
    inner->addWidget(nested);
    column->addLayout(inner);
    kit::clearLayout(column);
    EXPECT_EQ(column->count(), 0);
    EXPECT_FALSE(top->isVisible());
    EXPECT_FALSE(nested->isVisible());
    ASSERT_TRUE(waitUntil([&] { return top.isNull() && nested.isNull(); }));
}

TEST_F(KitDialogTest, TheWidgetDialogsOpenInsideTheWindowAndGiveTheFocusBack) {
    // Each dialog a widget opens, from the control that opens it: it lies inside the window
    // with every button inside, at a narrow and a wide window, and Escape closes it and puts the
    // focus back on that control.
    CalcForm* form = addDateForm();
    struct Case {
        const char* name;
        std::function<QWidget*()> opener;
        std::function<DialogFrame*(QWidget*)> open;
    };
    const QList<Case> cases = {
        {"combined selection", [this] { return static_cast<QWidget*>(m_opener); },
         [this](QWidget* opener) -> DialogFrame* {
             auto* dialog = new CombinedSelectionDialog(QStringLiteral("en"), {"bmi"}, opener);
             dialog->setAttribute(Qt::WA_DeleteOnClose);
             dialog->open();
             return dialog;
         }},
        {"date picker",
         [form] {
             for (QLineEdit* edit : form->findChildren<QLineEdit*>()) {
                 if (edit->isVisible()) {
                     return static_cast<QWidget*>(edit);
                 }
             }
             return static_cast<QWidget*>(nullptr);
         },
         [this](QWidget* opener) -> DialogFrame* {
             QTest::keyClick(opener, Qt::Key_Space);
             return m_window->findChild<DialogFrame*>(QStringLiteral("calcDatePicker"));
         }},
    };
    ScreenshotSeries widths;
    widths.themes = {false};
    widths.langs = {};
    widths.widths = {400, 1000};
    widths.run([&](const ScreenshotCase& shot) {
        const int width = shot.width;
        m_window->resize(width, 700);
        QCoreApplication::processEvents();
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(width));
            QWidget* opener = c.opener();
            ASSERT_TRUE(opener);
            opener->setFocus(Qt::TabFocusReason);
            ASSERT_TRUE(waitUntil([opener] { return opener->hasFocus(); }));
            QPointer<DialogFrame> dialog = c.open(opener);
            ASSERT_TRUE(dialog);
            ASSERT_TRUE(waitUntil([&] { return dialog->isVisible(); }));
            EXPECT_FALSE(dialog->isWindow());
            EXPECT_EQ(DialogFrame::shownOver(m_window.get()), dialog.data());
            expectInside(dialog, m_window.get());
            // The dialog's own buttons; the ones a list or a chip row scrolls are left out.
            const auto scrolled = [&dialog](const QWidget* widget) {
                for (const QWidget* up = widget->parentWidget(); up && up != dialog;
                     up = up->parentWidget()) {
                    if (up->inherits("QAbstractScrollArea") || up->inherits("ChipScrollRow") ||
                        up->inherits("QCalendarWidget")) {
                        return true;
                    }
                }
                return false;
            };
            int buttons = 0;
            for (QAbstractButton* button : dialog->findChildren<QAbstractButton*>()) {
                if (button->isVisibleTo(dialog) && !scrolled(button)) {
                    expectInside(button, m_window.get());
                    ++buttons;
                }
            }
            EXPECT_GE(buttons, 2);
            grabToPng(m_window.get(), QStringLiteral("widget_dialog_%1_%2")
                                          .arg(QString::fromLatin1(c.name).replace(u' ', u'_'))
                                          .arg(width));
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
            ASSERT_TRUE(waitUntil([&] { return dialog.isNull() || !dialog->isVisible(); }));
            EXPECT_TRUE(opener->hasFocus())
                << (QApplication::focusWidget()
                        ? QApplication::focusWidget()->objectName().toStdString()
                        : std::string("no focus"));
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    });
}

} // namespace ui_kit_dialog_test
