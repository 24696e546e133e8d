/*
 * Turns the wheel over a spin box, a date edit and a drop-down, each with and without focus, while
 * a WheelGuard filters the application's events. Each turn must do exactly one thing: change a
 * value or scroll the page. The cases share one page, so scroll position and focus are set anew
 * for each, and values are compared with those just before the turn.
 */
#include "ui/kit/wheel_guard.h"

#include "support/wheel.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace ui_kit_wheel_guard_test {

// Spin boxes, date edits and drop-downs on a page taller than its window, with the guard the
// root view installs for the whole application.
TEST(KitWheelGuard, AWheelChangesOnlyAFocusedSpinBoxAndNeverAClosedList) {
    WheelGuard guard;
    // Installed before the inputs exist, so their first events already pass through the guard.
    qApp->installEventFilter(&guard);
    QScrollArea area;
    area.setWidgetResizable(true);
    auto* page = new QWidget;
    auto* column = new QVBoxLayout(page);
    auto* spin = new QSpinBox;
    spin->setRange(0, 100);
    // Mid-range, so a step either way has room to show.
    spin->setValue(50);
    auto* date = new QDateEdit(QDate(2024, 3, 7));
    auto* combo = new QComboBox;
    combo->addItems({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
    combo->setCurrentIndex(0);
    column->addWidget(spin);
    column->addWidget(date);
    column->addWidget(combo);
    // Far taller than the 200-pixel window, so the page has somewhere to scroll.
    column->addSpacing(2000);
    area.setWidget(page);
    area.resize(300, 200);
    area.show();
    area.activateWindow();
    QCoreApplication::processEvents();
    QScrollBar* bar = area.verticalScrollBar();

    struct Case {
        QWidget* widget;
        bool focused;
        bool changes;
    };
    const Case cases[] = {
        {spin, false, false}, {date, false, false}, {combo, false, false},
        {spin, true, true},   {date, true, true},   {combo, true, false},
    };
    for (QWidget* input :
         {static_cast<QWidget*>(spin), static_cast<QWidget*>(date), static_cast<QWidget*>(combo)}) {
        EXPECT_EQ(input->focusPolicy(), Qt::StrongFocus) << "the wheel gives no focus";
    }
    for (const Case& c : cases) {
        // Back at the top, any value other than 0 after the turn means this turn scrolled the
        // page.
        bar->setValue(0);
        if (c.focused) {
            c.widget->setFocus();
        } else if (QWidget* focused = QApplication::focusWidget()) {
            // Focus left by showing the window or by an earlier case would turn an unfocused case
            // into a focused one.
            focused->clearFocus();
        }
        ASSERT_EQ(c.widget->hasFocus(), c.focused) << c.widget->metaObject()->className();
        const int spinBefore = spin->value();
        const QDate dateBefore = date->date();
        const int comboBefore = combo->currentIndex();
        turnWheelOver(c.widget, -1);
        // All three inputs are compared, so a change in one the wheel was not over counts too.
        const bool changed = spin->value() != spinBefore || date->date() != dateBefore ||
                             combo->currentIndex() != comboBefore;
        EXPECT_EQ(changed, c.changes) << c.widget->metaObject()->className() << " " << c.focused;
        // What the widget does not take scrolls the page.
        EXPECT_EQ(bar->value() != 0, !c.changes) << c.widget->metaObject()->className();
    }
    // Taken off while the page still stands: the scroll area, declared after the guard, is
    // destroyed before it.
    qApp->removeEventFilter(&guard);
}

} // namespace ui_kit_wheel_guard_test
