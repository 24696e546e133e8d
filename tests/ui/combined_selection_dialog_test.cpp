/*
 * Checks the dialog in which a user picks calculators for a combined assessment. Category chips
 * filter the rows, while the ticks live apart from the filter in an ordered list that
 * selectedIds() returns, also after the dialog has closed. The tests click chips, boxes and rows,
 * then compare that list, the count label and the start button. Others cover keyboard focus, the
 * size taken from the parent window, the scrolling chip row and the dimmed backdrop, for which the
 * parent window is grabbed as an image.
 */
#include "core/data/all_calculators.h"
#include "core/data/l10n/i18n.h"
#include "ui/kit/modal_backdrop.h"
#include "ui/kit/painters.h"
#include "ui/theme/app_theme.h"
#include "ui/widgets/chip_scroll_row.h"
#include "ui/widgets/combined_selection_dialog.h"
#include "ui/widgets/cor_choice_chip.h"

#include "kit_fixture.h"
#include "support/screenshot.h"
#include "support/window_input.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QSet>
#include <QTest>
#include <QTimer>
#include <QWindow>

namespace ui_combined_selection_dialog_test {

namespace {

const QString en = QStringLiteral("en");

// Saves the application palette around each test, since some tests put on a theme for the whole
// application.
class CombinedSelectionDialogTest : public KitFixture {
protected:
    void SetUp() override {
        KitFixture::SetUp();
        m_palette = QApplication::palette();
    }
    void TearDown() override {
        KitFixture::TearDown();
        QApplication::setPalette(m_palette);
    }

    // The ids whose rows are shown now.
    static QStringList shownIds(const CombinedSelectionDialog& dialog) {
        QStringList ids;
        // Walks the registry and not the widgets, so the ids come back in registry order. A
        // calculator the dialog does not offer has no box and is skipped.
        for (const CalculatorPtr& calculator : allCalculators()) {
            const QCheckBox* box = dialog.checkBox(calculator->id);
            // The row is the parent of the box, and the filter hides rows. isVisibleTo() ignores
            // whether the dialog itself is on screen.
            if (box && box->parentWidget()->isVisibleTo(&dialog)) {
                ids.append(calculator->id);
            }
        }
        return ids;
    }

    QPalette m_palette;
};

} // namespace

TEST_F(CombinedSelectionDialogTest, TicksSurviveTheFilterAndKeepTheirOrder) {
    CombinedSelectionDialog dialog(en, {});
    dialog.show();
    EXPECT_EQ(dialog.countLabel()->text(), QStringLiteral("0 calculators"));
    EXPECT_FALSE(dialog.startButton()->isEnabled());
    EXPECT_EQ(dialog.startButton()->text(), QStringLiteral("Start Assessment"));

    dialog.chip(QStringLiteral("general"))->click();
    EXPECT_EQ(dialog.categoryFilter(), QStringLiteral("general"));
    EXPECT_TRUE(dialog.chip(QStringLiteral("general"))->isSelected());
    EXPECT_FALSE(dialog.chip(QStringLiteral("all"))->isSelected());
    dialog.checkBox(QStringLiteral("bmi"))->click();
    dialog.checkBox(QStringLiteral("bsa"))->click();

    dialog.chip(QStringLiteral("cardiology"))->click();
    // Hidden by the filter but still ticked: the count of 3 below includes bmi and bsa, whose rows
    // are out of sight.
    EXPECT_FALSE(dialog.checkBox(QStringLiteral("bmi"))->isVisibleTo(&dialog));
    // A tap on the row, not only on its box, ticks.
    QWidget* heartRow = dialog.checkBox(QStringLiteral("heart"))->parentWidget();
    // x = 60 at half height lies on the row beside the box, so the row has to handle the click
    // itself.
    QTest::mouseClick(heartRow, Qt::LeftButton, {}, QPoint(60, heartRow->height() / 2));
    EXPECT_TRUE(dialog.checkBox(QStringLiteral("heart"))->isChecked());
    EXPECT_EQ(dialog.countLabel()->text(), QStringLiteral("3 calculators"));
    EXPECT_TRUE(dialog.startButton()->isEnabled());

    dialog.chip(QStringLiteral("general"))->click();
    EXPECT_TRUE(dialog.checkBox(QStringLiteral("bmi"))->isChecked());
    dialog.checkBox(QStringLiteral("bmi"))->click(); // untick, then tick again: now last
    dialog.checkBox(QStringLiteral("bmi"))->click();
    // The order is that of ticking: bmi, bsa, heart loses bmi when it is unticked and gets it back
    // at the end.
    EXPECT_EQ(dialog.selectedIds(), (QStringList{"bsa", "heart", "bmi"}));

    dialog.startButton()->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    // The selection has to outlive the accept, because a caller reads it after the dialog has
    // closed.
    EXPECT_EQ(dialog.selectedIds(), (QStringList{"bsa", "heart", "bmi"}));
}

TEST_F(CombinedSelectionDialogTest, InitialTicksKeepOnlyCombinableCalculatorsInArgumentOrder) {
    // Of the six ids two remain: "ped_dose" and "unit_converter" cannot be combined, "nope" does
    // not exist, and the second "heart" is a repeat that must not count twice.
    CombinedSelectionDialog dialog(en,
                                   {"ped_dose", "heart", "nope", "bmi", "heart", "unit_converter"});
    EXPECT_EQ(dialog.selectedIds(), (QStringList{"heart", "bmi"}));
    EXPECT_EQ(dialog.countLabel()->text(), QStringLiteral("2 calculators"));
    EXPECT_TRUE(dialog.startButton()->isEnabled());
    EXPECT_TRUE(dialog.checkBox(QStringLiteral("heart"))->isChecked());
    // Calculators that cannot be combined have no box at all, not a disabled one.
    EXPECT_FALSE(dialog.checkBox(QStringLiteral("ped_dose")));
    EXPECT_FALSE(dialog.checkBox(QStringLiteral("unit_converter")));
}

// A box ticked with the mouse shows no focus ring, as a push button shows none after a click;
// the ring comes with the keyboard (Tab) and goes with it.
TEST_F(CombinedSelectionDialogTest, ACheckBoxShowsItsFocusRingOnlyAfterAKey) {
    AppTheme::applyToApplication(false); // the application style, as the root view puts it on
    CombinedSelectionDialog dialog(en, {});
    dialog.resize(420, 860);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    // hasFocus() is true only in the active window, so without this the Tab loop below could never
    // succeed.
    QApplication::setActiveWindow(&dialog);
    QWindow* window = dialog.windowHandle();
    dialog.chip(QStringLiteral("general"))->click(); // both boxes below in view
    QCheckBox* box = dialog.checkBox(QStringLiteral("bmi"));
    ASSERT_NE(box, nullptr);
    clickThroughWindow(box, box->rect().center());
    ASSERT_TRUE(box->isChecked());
    // Either half may be false: the click may leave the box without focus, or with focus but no
    // ring.
    EXPECT_FALSE(box->hasFocus() && kit::showsFocusRing(box));
    // The reference picture: ticked and without a ring. The box stays ticked through the Tab
    // steps, so a difference from this picture comes from the ring.
    const QImage afterClick = box->grab().toImage();

    // The limit ends the loop if Tab never reaches the box; the assertion after it then reports
    // that.
    for (int tabs = 0; tabs < 400 && !box->hasFocus(); ++tabs) {
        QTest::keyClick(window, Qt::Key_Tab);
    }
    ASSERT_TRUE(box->hasFocus()) << "Tab does not reach the box";
    EXPECT_TRUE(kit::showsFocusRing(box));
    EXPECT_NE(box->grab().toImage(), afterClick) << "no ring after Tab";
    // One more Tab moves the focus on, and the box has to look exactly as it did after the click.
    QTest::keyClick(window, Qt::Key_Tab);
    ASSERT_FALSE(box->hasFocus());
    EXPECT_EQ(box->grab().toImage(), afterClick) << "the click left a ring";

    // A click on the box while the keyboard focus is elsewhere unticks it; the box takes no
    // focus from there.
    clickThroughWindow(box, box->rect().center());
    EXPECT_FALSE(box->isChecked());
    EXPECT_FALSE(box->hasFocus());
    EXPECT_TRUE(dialog.selectedIds().isEmpty());
}

TEST_F(CombinedSelectionDialogTest, TheCloseButtonReturnsNothing) {
    // Opened with a tick, so that closing has something to discard; a caller tells the outcomes
    // apart by result().
    CombinedSelectionDialog dialog(en, {"bmi"});
    dialog.show();
    dialog.findChild<QAbstractButton*>(QStringLiteral("selectionClose"))->click();
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
}

TEST_F(CombinedSelectionDialogTest, CategoriesWithoutAChipAreOfferedUnderAllOnly) {
    CombinedSelectionDialog dialog(en, {});
    dialog.show();
    const QStringList chips = CombinedSelectionDialog::chipCategoryIds();
    EXPECT_EQ(chips, (QStringList{"all", "general", "cardiology", "pulmonary", "neurology",
                                  "nephrology", "fluid", "liver", "icu", "endocrine", "psychiatry",
                                  "obstetrics", "pharmacology"}));
    QStringList combinable;
    QSet<QString> chiplessCategoryIds;
    for (const CalculatorPtr& calculator : allCalculators()) {
        if (calculator->combinable) {
            combinable.append(calculator->id);
            // Collects the categories that have combinable calculators but no chip; these
            // calculators can be found under "all" only.
            if (!chips.contains(calculator->category)) {
                chiplessCategoryIds.insert(calculator->category);
            }
        }
    }
    // Makes sure that such categories exist, so the last loop of this test really meets
    // calculators without a chip.
    EXPECT_TRUE(chiplessCategoryIds.contains(QStringLiteral("algorithms")));
    EXPECT_TRUE(chiplessCategoryIds.contains(QStringLiteral("emergency")));
    EXPECT_TRUE(chiplessCategoryIds.contains(QStringLiteral("reference")));
    // Both lists follow the registry, so this compares which calculators are shown and not the
    // order of their rows.
    EXPECT_EQ(shownIds(dialog), combinable);

    QSet<QString> seenUnderAChip;
    // Skips "all", the first chip, which would show every row and make the check by category
    // pointless.
    for (const QString& chip : chips.mid(1)) {
        dialog.chip(chip)->click();
        const QStringList shown = shownIds(dialog);
        EXPECT_FALSE(shown.isEmpty()) << chip.toStdString();
        for (const QString& id : shown) {
            EXPECT_EQ(all_calculators::findDefinedCalculatorById(id)->category, chip);
            seenUnderAChip.insert(id);
        }
    }
    for (const QString& id : combinable) {
        const QString category = all_calculators::findDefinedCalculatorById(id)->category;
        // Holds in both directions: a calculator turns up under some chip exactly when its
        // category has one.
        EXPECT_EQ(seenUnderAChip.contains(id), chips.contains(category)) << id.toStdString();
    }
    EXPECT_EQ(dialog.chip(QStringLiteral("all"))->label(), QStringLiteral("All"));
    EXPECT_EQ(dialog.chip(QStringLiteral("icu"))->label(),
              i18n::t(QStringLiteral("categories.icu"), en));
}

TEST_F(CombinedSelectionDialogTest, TakesThreeQuartersOfTheWindowHeight) {
    QWidget window;
    window.resize(1200, 800);
    // Declared after its parent and so destroyed before it; otherwise the window would try to
    // delete a dialog that lives on the stack.
    CombinedSelectionDialog wide(en, {}, &window);
    // Three quarters of 800 is 600. The size is already set by the constructor, as neither dialog
    // is ever shown.
    EXPECT_EQ(wide.size(), QSize(540, 600));
    window.resize(400, 700);
    CombinedSelectionDialog narrow(en, {}, &window);
    // The window is too narrow for a width of 540, so the dialog takes 400 less a margin on both
    // sides, and 700 × 3/4 = 525 in height.
    EXPECT_EQ(narrow.size(), QSize(400 - 2 * DialogFrame::windowMargin, 525));
}

TEST_F(CombinedSelectionDialogTest, TheChipRowArrowScrollsWithoutChangingTheFilter) {
    QWidget window;
    window.resize(400, 800);
    window.show();
    CombinedSelectionDialog dialog(en, {}, &window);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    ASSERT_TRUE(waitForAnimations()); // the arrows fade in
    ChipScrollRow* row = dialog.chipRow();
    // At a window width of 400 the chips do not fit in one row; without that overflow there would
    // be no arrow to click.
    ASSERT_TRUE(row->canScrollRight());
    QWidget* arrow = row->rightArrow();
    // Whatever chip lies under the arrow, a click there scrolls the row and picks nothing.
    QTest::mouseClick(arrow, Qt::LeftButton, {}, arrow->rect().center());
    ASSERT_TRUE(waitForAnimations()); // the row's scroll
    EXPECT_EQ(dialog.categoryFilter(), QStringLiteral("all"));
    EXPECT_TRUE(dialog.chip(QStringLiteral("all"))->isSelected());
    EXPECT_GT(row->scrollOffset(), 0);
    EXPECT_TRUE(row->canScrollLeft());
}

TEST_F(CombinedSelectionDialogTest, TheWindowIsDimmedWhileItIsOpen) {
    QWidget window;
    window.resize(900, 700);
    window.show();
    auto* dialog = new CombinedSelectionDialog(en, {}, &window);
    // Building the dialog dims nothing; the backdrop comes with open().
    EXPECT_EQ(ModalBackdrop::shownOver(&window), nullptr);
    dialog->open();
    QCoreApplication::processEvents();
    ModalBackdrop* backdrop = ModalBackdrop::shownOver(&window);
    ASSERT_NE(backdrop, nullptr);
    EXPECT_EQ(backdrop->geometry(), window.rect());
    window.resize(1000, 760);
    QCoreApplication::processEvents();
    // The backdrop follows the window when it is resized while the dialog is open.
    EXPECT_EQ(backdrop->geometry(), window.rect());
    // The page under it reads darker.
    const QImage dimmed = window.grab().toImage();
    // Lightness runs from 0 to 255, and the page near the window's corner has to be more than 40
    // darker than the plain window colour: from 240, say, to below 200.
    EXPECT_LT(QColor(dimmed.pixel(10, 10)).lightness(),
              QApplication::palette().color(QPalette::Window).lightness() - 40);

    dialog->reject();
    QCoreApplication::processEvents();
    EXPECT_EQ(ModalBackdrop::shownOver(&window), nullptr);
    delete dialog;
    // Objects handed to deleteLater() are not destroyed by processEvents(), so their deletion is
    // forced here before the leftover backdrops are looked for.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(window.findChildren<ModalBackdrop*>().isEmpty());
}

TEST_F(CombinedSelectionDialogTest, OpensInsideTheWindowWithRoundedCornersOverTheDimmedPage) {
    QWidget window;
    window.resize(900, 700);
    window.show();
    auto* dialog = new CombinedSelectionDialog(en, {}, &window);
    dialog->open();
    QCoreApplication::processEvents();
    // A panel of the window, never a window of its own a window manager could frame.
    EXPECT_FALSE(dialog->isWindow());
    EXPECT_TRUE(window.rect().contains(dialog->geometry()));
    // Grabbing the window draws its child widgets too, so the dialog appears in the picture only
    // because it is a panel inside the window.
    const QImage shown = window.grab().toImage();
    const QColor surface = AppTheme::of(dialog).surface;
    const QRect box = dialog->geometry();
    // The corner pixel shows the dimmed page, the middle of the top edge the panel.
    EXPECT_NE(QColor(shown.pixel(box.topLeft())).rgb(), surface.rgb());
    // One row below the top edge and midway between the corners, where the rounding does not
    // reach.
    EXPECT_EQ(QColor(shown.pixel(box.center().x(), box.top() + 1)).rgb(), surface.rgb());
    dialog->reject();
    delete dialog;
}

TEST_F(CombinedSelectionDialogTest, Screenshots) {
    ScreenshotSeries series;
    series.widths = {400, 1000};
    series.applyTheme = [](bool dark) {
        AppTheme::applyToApplication(dark);
    };
    series.run([](const ScreenshotCase& shot) {
        // Each shot builds its own window and dialog after the theme has been applied, so nothing
        // carries over from the shot before.
        QWidget window;
        window.resize(shot.width, 800);
        CombinedSelectionDialog dialog(shot.lang, {"heart", "bmi"}, &window);
        dialog.show();
        ASSERT_TRUE(waitForAnimations()); // the chip row's arrows fade in
        const QString name =
            QStringLiteral("combined_dialog_%1_%2_%3").arg(shot.lang, shot.mode()).arg(shot.width);
        expectScreenshot(&dialog, name, shot.dark);
        // The picture of the whole window is taken at the wide size only, where the page shows
        // around the dialog.
        if (shot.width == 1000) {
            // The window behind, dimmed.
            grabToPng(&window, name + QStringLiteral("_window"));
        }
    });
}

} // namespace ui_combined_selection_dialog_test
