/*
 * Checks the calculator input form: what typing, pasting, ticking and picking report, and how
 * values handed in are shown and marked. Most tests use a harness that owns a form, records each
 * reported map and passes it straight back, so a value travels from control to report to setValues
 * and into the control again. Controls are found by their fieldKey property and their parts by
 * object name, so these strings are shared between form and tests. Two tests build the form by
 * hand, one for a scroll area and one for an owner that refuses a value. Text helpers of the form
 * are checked directly with tables of cases.
 */
#include "ui/widgets/calc_form.h"

#include "core/data/all_calculators.h"
#include "core/data/l10n/i18n.h"
#include "ui/kit/number_input_guard.h"
#include "ui/kit/select_box.h"
#include "ui/kit/text_label.h"
#include "ui/kit/toggle_switch.h"
#include "ui/theme/app_theme.h"

#include "support/screenshot.h"
#include "support/wait.h"
#include "support/wheel.h"
#include "support/window_input.h"
#include "whole_words.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QCalendarWidget>
#include <QClipboard>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

#include <memory>

#include <gtest/gtest.h>

namespace ui_calc_form_test {

namespace {

// A form over some fields that records every reported map and, like a real owner, passes it
// straight back in.
struct FormHarness {
    // The callbacks capture this, so a harness must stay where it was built and must not be copied
    // or moved. The form pointer is set once the constructor of CalcForm has returned; a report
    // made during construction would still meet a null pointer.
    FormHarness(const QString& calcId, QList<CalculatorField> fields, CalcValues values = {},
                const QString& lang = QStringLiteral("en")) {
        form = new CalcForm(
            calcId, std::move(fields), std::move(values), lang,
            [this](const CalcValues& next) {
                // Recorded before it is passed back, so the list holds what the form reported,
                // untouched by what setValues does with it.
                reported.append(next);
                form->setValues(next);
            },
            [this] { return today; });
        // The width is fixed at 420 and the height follows the size hint, so the fields have room
        // for the clicks of the tests.
        form->resize(420, form->sizeHint().height());
        form->show();
    }
    // The form has no parent widget, so the harness has to delete it.
    ~FormHarness() { delete form; }

    // Returns the first descendant with this field key, or null when there is none. A widget
    // without the property reads as an empty text, so an empty key would match an unrelated
    // widget.
    QWidget* control(const QString& key) const {
        for (QWidget* child : form->findChildren<QWidget*>()) {
            if (child->property("fieldKey").toString() == key) {
                return child;
            }
        }
        return nullptr;
    }
    // Gives null both for an unknown key and for a control without a line edit, such as a
    // check-box row.
    QLineEdit* edit(const QString& key) const {
        QWidget* c = control(key);
        return c ? c->findChild<QLineEdit*>() : nullptr;
    }
    // Needs at least one report, since constLast must not be called on an empty list. The
    // reference is good until the next report is appended.
    const CalcValues& last() const { return reported.constLast(); }

    // Owned by the harness and deleted in its destructor.
    CalcForm* form = nullptr;
    // The owner's clock; a test may move it on.
    QDate today{2026, 9, 10};
    // Oldest first. Tests also compare its size before and after a step to show that nothing was
    // reported.
    QList<CalcValues> reported;
};

// Uses the fields of a real calculator. An unknown id fails the test through EXPECT, because
// ASSERT cannot be used in a function that returns a value, and an empty list lets the caller go
// on.
QList<CalculatorField> fieldsOf(const QString& id) {
    const CalculatorPtr calculator = all_calculators::findDefinedCalculatorById(id);
    EXPECT_TRUE(calculator) << id.toStdString();
    return calculator ? calculator->fields : QList<CalculatorField>{};
}

// A field without minimum and maximum, so no range mark can get in the way of what a test looks
// at.
CalculatorField number(const QString& key) {
    return CalculatorField::numberInput(key, std::nullopt, std::nullopt, std::nullopt);
}

} // namespace

// A form without fields must still build and lay itself out.
TEST(CalcForm, EmptyFieldListShowsNoControl) {
    FormHarness harness(QStringLiteral("bmi"), {});
    EXPECT_TRUE(harness.form->findChildren<QLineEdit*>().isEmpty());
    EXPECT_TRUE(harness.form->findChildren<QComboBox*>().isEmpty());
}

TEST(CalcForm, NumberFieldFiltersTypingAndReportsDecimals) {
    struct Case {
        const char* typed;
        const char* shown;
        CalcValue reported;
    };
    // Comma and point both serve as the decimal sign, and a leading or trailing one is allowed.
    // Letters and blanks are dropped key by key, so "1a2 kg" leaves "12". A second point is kept
    // in the text, but "1.2.3" is no number and reports none.
    const Case cases[] = {
        {"12,5", "12,5", 12.5},
        {"7", "7", 7},
        {"7.", "7.", 7},
        {".5", ".5", 0.5},
        {"1.2.3", "1.2.3", CalcValue::none()},
        {"1a2 kg", "12", 12},
        {".", ".", CalcValue::none()},
    };
    for (const Case& c : cases) {
        FormHarness harness(QStringLiteral("bmi"), {number(QStringLiteral("weight"))});
        QLineEdit* edit = harness.edit(QStringLiteral("weight"));
        ASSERT_TRUE(edit);
        // The keys arrive one by one, so "12,5" passes through "12," on its way. Only the final
        // text and the final report are compared.
        QTest::keyClicks(edit, QString::fromUtf8(c.typed));
        EXPECT_EQ(edit->text(), QString::fromUtf8(c.shown)) << c.typed;
        ASSERT_FALSE(harness.reported.isEmpty());
        EXPECT_EQ(harness.last().value(QStringLiteral("weight")), c.reported) << c.typed;
        // A text that cannot be read keeps its key in the map with the value none; the key does
        // not go missing.
        EXPECT_TRUE(harness.last().contains(QStringLiteral("weight")));
    }
}

TEST(CalcForm, NumberFieldKeepsTypingUntilTheOwnerPassesAnotherValue) {
    FormHarness harness(QStringLiteral("bmi"),
                        {number(QStringLiteral("weight")), number(QStringLiteral("height"))},
                        {{QStringLiteral("height"), 70.0}});
    // A number handed in shows as the user would type it.
    EXPECT_EQ(harness.edit(QStringLiteral("height"))->text(), QStringLiteral("70"));
    QLineEdit* weight = harness.edit(QStringLiteral("weight"));
    // The form reports 80 for "80," and the harness hands that 80 straight back. Rewriting the
    // text as "80" at this point would swallow the comma, and the user could not go on to type a
    // decimal.
    QTest::keyClicks(weight, QStringLiteral("80,"));
    EXPECT_EQ(weight->text(), QStringLiteral("80,"));
    // A shared value copied in replaces the text; the same value does not.
    CalcValues shared = harness.last();
    harness.form->setValues(shared);
    EXPECT_EQ(weight->text(), QStringLiteral("80,"));
    // 72.5 differs from the 80 that the text stands for, so the text gives way. It comes back with
    // a point, although the user had typed a comma.
    shared.insert(QStringLiteral("weight"), 72.5);
    harness.form->setValues(shared);
    EXPECT_EQ(weight->text(), QStringLiteral("72.5"));
    // A reset empties every field.
    harness.form->setValues({});
    // A key missing from the map empties its field, just as a value of none does.
    EXPECT_TRUE(weight->text().isEmpty());
    EXPECT_TRUE(harness.edit(QStringLiteral("height"))->text().isEmpty());
}

TEST(CalcForm, NumberFieldTakesAtMostTwelveCharacters) {
    FormHarness harness(QStringLiteral("vanco"), {number(QStringLiteral("weight"))});
    QLineEdit* edit = harness.edit(QStringLiteral("weight"));
    // Nineteen digits are typed and the first twelve stay; the rest are refused one at a time.
    QTest::keyClicks(edit, QStringLiteral("1234567890123456789"));
    EXPECT_EQ(edit->text(), QStringLiteral("123456789012"));
    // The keys refused at the cap say why.
    QCoreApplication::processEvents();
    auto* mark = harness.control(QStringLiteral("weight"))
                     ->findChild<TextLabel*>(QStringLiteral("calcFieldWarning"));
    ASSERT_TRUE(mark);
    EXPECT_TRUE(mark->isVisibleTo(harness.form));
    EXPECT_EQ(mark->text(), QStringLiteral("The number is too long"));
    // The report matches the shortened text, so the user sees the number that is used in the
    // calculation.
    EXPECT_EQ(harness.last().value(QStringLiteral("weight")), CalcValue(123456789012.0));
    // A longer value handed in is cut the same way, never shown wider.
    harness.form->setValues({{QStringLiteral("weight"), 1234567890123456789.0}});
    // Checks an upper limit and not an exact text, because how a number of this size is cut is not
    // the point here.
    EXPECT_LE(edit->text().size(), CalcForm::numberMaxLength);
}

// A paste the field cannot take whole is refused: the field keeps the number it had, reports
// nothing new and shows the unreadable-number mark for a moment; it never turns "-175" into
// 175 or "abc1e30" into 130.
TEST(CalcForm, NumberFieldRefusesAPasteItCannotTakeWholeAndMarksIt) {
    struct Case {
        const char* lang;
        const char* pasted;
        const char* mark;
    };
    // The reason depends on what was pasted. Thirteen plain digits are a number that is merely too
    // long, while "12345678901e3" also has thirteen characters but holds a letter, so being
    // unreadable comes before being too long.
    const Case cases[] = {
        {"en", "-175", "Not a readable number"},
        {"de", "abc1e30", "Keine lesbare Zahl"},
        {"tr", "1e5", "Okunabilir bir sayı değil"},
        // Longer than the field takes: a number, only too long.
        {"en", "1234567890123", "The number is too long"},
        {"tr", "1234567890123", "Sayı çok uzun"},
        {"de", "1234567890123", "Die Zahl ist zu lang"},
        {"de", "12345678901e3", "Keine lesbare Zahl"},
    };
    for (const Case& c : cases) {
        // The real fields of the calculator are used, so the weight field has its range as it does
        // in the application.
        FormHarness harness(QStringLiteral("bmi"), fieldsOf(QStringLiteral("bmi")), {},
                            QString::fromLatin1(c.lang));
        QLineEdit* edit = harness.edit(QStringLiteral("weight"));
        ASSERT_TRUE(edit);
        edit->setFocus();
        QTest::keyClicks(edit, QStringLiteral("80"));
        // Taken after "80" was typed and before the paste, so an equal count later proves that the
        // refused paste reported nothing.
        const qsizetype reports = harness.reported.size();
        QGuiApplication::clipboard()->setText(QString::fromUtf8(c.pasted));
        QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
        // Pending events are run before the mark is read, so that its text and visibility are up
        // to date.
        QCoreApplication::processEvents();
        EXPECT_EQ(edit->text(), QStringLiteral("80")) << c.pasted;
        EXPECT_EQ(harness.reported.size(), reports) << c.pasted;
        // The last report is still the typed 80: the refused text has not reached the owner's
        // values in part either.
        EXPECT_EQ(harness.last().value(QStringLiteral("weight")), CalcValue(80)) << c.pasted;
        auto* mark = harness.control(QStringLiteral("weight"))
                         ->findChild<TextLabel*>(QStringLiteral("calcFieldWarning"));
        ASSERT_TRUE(mark);
        EXPECT_TRUE(mark->isVisibleTo(harness.form)) << c.pasted;
        EXPECT_EQ(mark->text(), QString::fromUtf8(c.mark));
        EXPECT_TRUE(edit->property("inputWarning").toBool());
    }
    // A paste it can take goes in whole; the mark of a refused one goes after a moment.
    FormHarness harness(QStringLiteral("bmi"), fieldsOf(QStringLiteral("bmi")));
    QLineEdit* edit = harness.edit(QStringLiteral("weight"));
    edit->setFocus();
    QGuiApplication::clipboard()->setText(QStringLiteral("72,5"));
    QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(edit->text(), QStringLiteral("72,5"));
    EXPECT_EQ(harness.last().value(QStringLiteral("weight")), CalcValue(72.5));
    QGuiApplication::clipboard()->setText(QStringLiteral("-5"));
    QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
    // Waits for the mark to appear first. Without this step the next wait could succeed at once,
    // before there was a mark to go away.
    EXPECT_TRUE(waitUntil([&] { return !harness.form->warnings().isEmpty(); }));
    // The mark goes by itself after markMs milliseconds; ten seconds more leave room for a slow
    // machine.
    EXPECT_TRUE(waitUntil([&] { return harness.form->warnings().isEmpty(); },
                          NumberInputGuard::markMs + 10000));
    EXPECT_FALSE(edit->property("inputWarning").toBool());
    // The number that was there before the refused "-5" outlives the mark as well.
    EXPECT_EQ(edit->text(), QStringLiteral("72,5"));
}

TEST(CalcForm, NumbersHandedInShowAsTheUserWouldTypeThem) {
    struct Case {
        CalcValue value;
        const char* shown;
    };
    // Whole numbers lose their ".0", small ones are written out without an exponent, and a sum
    // such as 0.1 + 0.2 keeps the digits needed to read back the same double. None and a text such
    // as "male" give an empty field.
    const Case cases[] = {
        {80.0, "80"},
        {72.5, "72.5"},
        {0.0000001, "0.0000001"},
        {3, "3"},
        {0.1 + 0.2, "0.30000000000000004"},
        {CalcValue::none(), ""},
        {"male", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CalcForm::numberText(c.value), QString::fromLatin1(c.shown)) << c.shown;
    }
    FormHarness harness(QStringLiteral("bmi"), {number(QStringLiteral("weight"))});
    harness.form->setValues({{QStringLiteral("weight"), 80.0}});
    EXPECT_EQ(harness.edit(QStringLiteral("weight"))->text(), QStringLiteral("80"));
}

TEST(CalcForm, ValuesOutsideTheRangeOrUnreadableAreMarkedOnTheField) {
    const QList<CalculatorField> fields = fieldsOf(QStringLiteral("bmi"));
    struct Case {
        const char* lang;
        const char* typed;
        const char* mark;
    };
    // The weight of this calculator runs from 1 to 500 with both ends allowed, so "1" and "500"
    // stay unmarked, while "0,5" and "1234567" are marked. An empty field is not marked, as
    // nothing was entered, but a lone point is.
    const Case cases[] = {
        {"en", "1234567", "Expected 1–500 kg"},
        {"de", "1234567", "Erwarteter Bereich: 1–500 kg"},
        {"tr", "0,5", "Beklenen aralık: 1–500 kg"},
        {"en", "500", ""},
        {"en", "1", ""},
        {"en", "5.0.0", "Not a readable number"},
        {"en", ".", "Not a readable number"},
        {"en", "", ""},
    };
    for (const Case& c : cases) {
        FormHarness harness(QStringLiteral("bmi"), fields, {}, QString::fromLatin1(c.lang));
        // Connected before the typing, because a spy does not see signals sent earlier.
        QSignalSpy changed(harness.form, &CalcForm::warningsChanged);
        QLineEdit* edit = harness.edit(QStringLiteral("weight"));
        QTest::keyClicks(edit, QString::fromUtf8(c.typed));
        auto* mark = harness.control(QStringLiteral("weight"))
                         ->findChild<TextLabel*>(QStringLiteral("calcFieldWarning"));
        ASSERT_TRUE(mark);
        const QString expected = QString::fromUtf8(c.mark);
        // The label exists even while there is nothing to show, so its text counts only when it is
        // visible.
        EXPECT_EQ(mark->isVisibleTo(harness.form) ? mark->text() : QString(), expected)
            << c.typed << " " << c.lang;
        // The line edit carries the same state as a property, which has to follow the label in
        // both directions.
        EXPECT_EQ(edit->property("inputWarning").toBool(), !expected.isEmpty()) << c.typed;
        // The list of warnings is the form's summary for its owner; it must agree with the mark on
        // the field in key and text.
        const QList<CalcForm::FieldWarning> warnings = harness.form->warnings();
        EXPECT_EQ(warnings.size(), expected.isEmpty() ? 0 : 1) << c.typed;
        if (!warnings.isEmpty()) {
            EXPECT_EQ(warnings.first().key, QStringLiteral("weight"));
            EXPECT_EQ(warnings.first().text, expected);
            // At least one, not exactly one: the text changes with each key, and "1234567" is
            // within the range until its fourth digit.
            EXPECT_GE(changed.count(), 1);
        }
    }
    // The range text: one decimal on fractional bounds, a single bound as a limit.
    CalculatorField creatinine =
        CalculatorField::numberInput(QStringLiteral("creatinine"), 0.1, 30, 0.01);
    // 45 lies above the maximum of 30, and with both bounds present the text names the whole
    // range.
    EXPECT_EQ(CalcForm::rangeWarning(creatinine, 45.0, QStringLiteral("en")),
              QStringLiteral("Expected 0.1–30 mg/dL"));
    // Without a maximum only the lower bound is left to name, and 0.05 lies below 0.1.
    creatinine.max.reset();
    EXPECT_EQ(CalcForm::rangeWarning(creatinine, 0.05, QStringLiteral("en")),
              QStringLiteral("Expected \u2265 0.1 mg/dL"));
    // No value is not a value out of range, so there is no text.
    EXPECT_TRUE(
        CalcForm::rangeWarning(creatinine, CalcValue::none(), QStringLiteral("en")).isEmpty());
}

TEST(CalcForm, TheWheelOverAClosedListScrollsThePage) {
    // The area is declared before the form and takes it over in setWidget, so the form is deleted
    // with it.
    QScrollArea area;
    area.setWidgetResizable(true);
    CalcValues values;
    // This owner stores the map and does not pass it back; the test needs no more than to see
    // whether anything was reported.
    auto* form = new CalcForm(
        QStringLiteral("sofa"), fieldsOf(QStringLiteral("sofa")), {}, QStringLiteral("en"),
        [&values](const CalcValues& v) { values = v; }, [] { return QDate(2026, 9, 10); });
    area.setWidget(form);
    area.resize(420, 240);
    area.show();
    QCoreApplication::processEvents();
    QComboBox* respiration = form->findChild<QComboBox*>();
    ASSERT_TRUE(respiration);
    // The page has to be taller than the 240 pixels of the area. With nothing to scroll, the check
    // of the scroll bar below would mean nothing.
    ASSERT_GT(area.verticalScrollBar()->maximum(), 0);
    // A plain QComboBox steps through its entries when the wheel turns over it, which would change
    // an answer while the user means to scroll. Here the turn must reach the page and leave the
    // index at -1.
    turnWheelOver(respiration, -4);
    EXPECT_TRUE(values.isEmpty()) << "nothing picked";
    EXPECT_EQ(respiration->currentIndex(), -1);
    EXPECT_GT(area.verticalScrollBar()->value(), 0);
    // Clicked into (focused), it still changes only through its list.
    respiration->setFocus();
    // Turned the other way this time, with the box focused, which is when a combo box might be
    // expected to listen to the wheel.
    turnWheelOver(respiration, 2);
    EXPECT_TRUE(values.isEmpty());
}

TEST(CalcForm, NumberFieldTextHelpers) {
    CalculatorField bounded = CalculatorField::numberInput(QStringLiteral("x"), 0.5, 20, 0.5);
    // A bound with a fraction shows one decimal and a whole bound none, hence 0.5 but 20.
    EXPECT_EQ(CalcForm::numberHint(bounded), QStringLiteral("0.5 \u2013 20"));
    bounded.min = 0.01;
    EXPECT_EQ(CalcForm::numberHint(bounded), QStringLiteral("0.0 \u2013 20"));
    bounded.max.reset();
    // The hint needs both bounds; with one missing there is none.
    EXPECT_TRUE(CalcForm::numberHint(bounded).isEmpty());

    struct Case {
        const char* key;
        const char* lang;
        const char* unit;
        const char* icon;
    };
    // Unit and icon are looked up separately by field key, and an empty text means there is none:
    // creatinine has a unit but no icon, hr an icon but no unit, sodium neither. The unit of age
    // also depends on the language.
    const Case cases[] = {
        {"weight", "tr", "kg", "monitor_weight_outlined"},
        {"height", "en", "cm", "height_rounded"},
        {"age", "en", "years", "cake_outlined"},
        {"age", "tr", "yıl", "cake_outlined"},
        {"age", "de", "yıl", "cake_outlined"},
        {"creatinine", "en", "mg/dL", ""},
        {"hr", "en", "", "favorite_border"},
        {"sbp", "en", "", "speed_outlined"},
        {"temp", "de", "", "thermostat_outlined"},
        {"sodium", "en", "", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CalcForm::unitSuffix(QString::fromUtf8(c.key), QString::fromUtf8(c.lang)),
                  QString::fromUtf8(c.unit))
            << c.key << " " << c.lang;
        EXPECT_EQ(CalcForm::prefixIcon(QString::fromUtf8(c.key)), QString::fromUtf8(c.icon))
            << c.key;
    }
}

TEST(CalcForm, CheckboxRuleWritesEveryBoxAndClearsTheGroup) {
    const QList<CalculatorField> fields = fieldsOf(QStringLiteral("cha2ds2va"));
    // Starts with one box of the age group on, and with a number under "note" to see whether
    // unrelated values survive a click.
    FormHarness harness(QStringLiteral("cha2ds2va"), fields,
                        {{QStringLiteral("age6574"), true}, {QStringLiteral("note"), 3}});
    QTest::mouseClick(harness.control(QStringLiteral("age75")), Qt::LeftButton);
    // One click gives one report, with the box switched on and its partner switched off together.
    // An owner therefore does not meet a map in which both are on.
    ASSERT_EQ(harness.reported.size(), 1);
    const CalcValues on = harness.last();
    EXPECT_EQ(on.value(QStringLiteral("age75")), CalcValue(true));
    EXPECT_EQ(on.value(QStringLiteral("age6574")), CalcValue(false));
    // These boxes had no entry in the starting map. The first click writes them as false, so that
    // an untouched box counts as a "no" and not as missing.
    for (const char* key : {"chf", "htn", "dm", "stroke", "vascular"}) {
        EXPECT_EQ(on.value(QString::fromUtf8(key)), CalcValue(false)) << key;
    }
    // The rule copies the incoming map and changes the boxes in it; other entries pass through.
    EXPECT_EQ(on.value(QStringLiteral("note")), CalcValue(3));

    // Switching a box off leaves the rest of its group alone.
    CalcValues both = on;
    // Both boxes of the group on is a state that clicks do not lead to, but a map handed in from
    // outside can hold it.
    both.insert(QStringLiteral("age6574"), true);
    // The box at index 2 is age75, as the result shows. Switching it off clears that box alone;
    // clearing the partner belongs to switching on. A change in the order of the calculator's
    // fields would make this line act on another box.
    const CalcValues off = CalcForm::nextCheckboxValues(fields, both, fields.at(2), /*on=*/false);
    EXPECT_EQ(off.value(QStringLiteral("age75")), CalcValue(false));
    EXPECT_EQ(off.value(QStringLiteral("age6574")), CalcValue(true));
}

// A box of an exclusive group shows a round mark, and a line under its label names the
// group's boxes, one of which can be on; a box of no group keeps its switch. Ticking one
// through the window clears the other, and the form reports the same values as before.
TEST(CalcForm, ExclusiveGroupsLookLikeOneChoice) {
    struct Group {
        const char* calcId;
        const char* first;
        const char* second;
        const char* loner; // a box of no group in the same form
    };
    // Three calculators with groups of different kinds. A null in the last column skips the
    // comparison with a box outside a group.
    const Group groups[] = {
        {"cha2ds2va", "age75", "age6574", "chf"},
        {"abcd2", "clinical_1", "clinical_2", nullptr},
        {"abcd2", "duration1", "duration2", nullptr},
        {"geneva", "hr75_94", "hr95", nullptr},
    };
    const struct {
        const char* lang;
        const char* lead;
    } langs[] = {{"en", "Only one of: "}, {"tr", "Yalnızca biri: "}, {"de", "Nur eines von: "}};
    for (const Group& g : groups) {
        for (const auto& l : langs) {
            SCOPED_TRACE(std::string(g.calcId) + " " + g.first + " " + l.lang);
            const QString lang = QString::fromLatin1(l.lang);
            const QString calcId = QString::fromLatin1(g.calcId);
            FormHarness harness(calcId, fieldsOf(calcId), {}, lang);
            const QString first = QString::fromLatin1(g.first);
            const QString second = QString::fromLatin1(g.second);
            // Put together from the same label tables that the form uses, so the test checks lead,
            // order and separator and does not break when a label is reworded. plainText takes out
            // link mark-up first.
            const QString expected =
                QString::fromUtf8(l.lead) + i18n::plainText(i18n::fieldLabel(calcId, first, lang)) +
                QStringLiteral(" · ") + i18n::plainText(i18n::fieldLabel(calcId, second, lang));
            // Both rows carry the same line naming both boxes, so the user reads the rule at
            // whichever box comes first.
            for (const QString& key : {first, second}) {
                QWidget* row = harness.control(key);
                ASSERT_NE(row, nullptr);
                auto* mark = row->findChild<QAbstractButton*>(QStringLiteral("calcSwitch"));
                ASSERT_NE(mark, nullptr);
                // The mark has the same object name as a switch, so its type is what tells the two
                // apart.
                EXPECT_EQ(qobject_cast<ToggleSwitch*>(mark), nullptr) << "a switch, not a ring";
                auto* hint = row->findChild<TextLabel*>(QStringLiteral("calcChoiceHint"));
                ASSERT_NE(hint, nullptr);
                EXPECT_TRUE(hint->isVisibleTo(harness.form));
                EXPECT_EQ(hint->text(), expected);
                // The rule is also part of the spoken name of the row, for users who do not see
                // the line.
                EXPECT_TRUE(row->accessibleName().endsWith(expected));
            }
            if (g.loner) {
                QWidget* row = harness.control(QString::fromLatin1(g.loner));
                EXPECT_NE(qobject_cast<ToggleSwitch*>(
                              row->findChild<QAbstractButton*>(QStringLiteral("calcSwitch"))),
                          nullptr);
                EXPECT_EQ(row->findChild<TextLabel*>(QStringLiteral("calcChoiceHint")), nullptr);
                // The texts of the group's rows start where the other rows' do.
                QCoreApplication::processEvents();
                // Gives the left edge of a label in the form's coordinates, or -1 when the label
                // is missing. The hint was found in the loop above, so a missing badge shows up as
                // a difference.
                const auto textsStart = [&](QWidget* of, const char* name) {
                    auto* label = of->findChild<QWidget*>(QString::fromLatin1(name));
                    return label ? label->mapTo(harness.form, QPoint(0, 0)).x() : -1;
                };
                EXPECT_EQ(textsStart(harness.control(first), "calcChoiceHint"),
                          textsStart(row, "calcPointsBadge"));
            }
            // Behaviour as before: one on clears the other.
            QCoreApplication::processEvents();
            // The point is in the row's own coordinates. The events run just before let the layout
            // settle, so the click through the window lands on this row.
            clickThroughWindow(harness.control(first), QPoint(30, 20));
            ASSERT_FALSE(harness.reported.isEmpty());
            EXPECT_EQ(harness.last().value(first), CalcValue(true));
            clickThroughWindow(harness.control(second), QPoint(30, 20));
            // Read after the second click: the first box went off without being clicked itself.
            EXPECT_EQ(harness.last().value(first), CalcValue(false));
            EXPECT_EQ(harness.last().value(second), CalcValue(true));
            // The drawn state has to follow the reported values, which come back through the
            // harness.
            EXPECT_TRUE(harness.control(second)
                            ->findChild<QAbstractButton*>(QStringLiteral("calcSwitch"))
                            ->isChecked());
            EXPECT_FALSE(harness.control(first)
                             ->findChild<QAbstractButton*>(QStringLiteral("calcSwitch"))
                             ->isChecked());
        }
    }
}

TEST(CalcForm, CheckboxBadgeShowsPositivePointsOnly) {
    EXPECT_EQ(CalcForm::pointsBadge(2.0, QStringLiteral("en")), QStringLiteral("+2 points"));
    // One point is singular where the language has a singular.
    EXPECT_EQ(CalcForm::pointsBadge(1.0, QStringLiteral("en")), QStringLiteral("+1 point"));
    EXPECT_EQ(CalcForm::pointsBadge(1.0, QStringLiteral("de")), QStringLiteral("+1 Punkt"));
    EXPECT_EQ(CalcForm::pointsBadge(1.0, QStringLiteral("tr")), QStringLiteral("+1 puan"));
    // A fraction takes the plural, so 1.5 gives "points", and whole numbers are written without
    // ".0".
    EXPECT_EQ(CalcForm::pointsBadge(1.5, QStringLiteral("en")), QStringLiteral("+1.5 points"));
    EXPECT_EQ(CalcForm::pointsBadge(1.5, QStringLiteral("de")), QStringLiteral("+1.5 Punkte"));
    EXPECT_EQ(CalcForm::pointsBadge(3.0, QStringLiteral("tr")), QStringLiteral("+3 puan"));
    // Zero, negative and absent points give an empty badge. The sign in front of the number is a
    // fixed "+", which suits positive values alone.
    EXPECT_TRUE(CalcForm::pointsBadge(0.0, QStringLiteral("en")).isEmpty());
    EXPECT_TRUE(CalcForm::pointsBadge(-2.0, QStringLiteral("en")).isEmpty());
    EXPECT_TRUE(CalcForm::pointsBadge(std::nullopt, QStringLiteral("en")).isEmpty());
}

TEST(CalcForm, ChosenChipTappedAgainClearsTheChoice) {
    const QList<CalculatorField> fields = fieldsOf(QStringLiteral("heart"));
    // Has to come before first(), which must not be called on an empty list.
    ASSERT_FALSE(fields.isEmpty());
    const CalculatorField& first = fields.first();
    // The test relies on the first field of this calculator being shown as chips. If the
    // definition changes, it stops here and not at a puzzling click.
    ASSERT_EQ(first.type, FieldType::select3);
    FormHarness harness(QStringLiteral("heart"), fields);
    QList<QAbstractButton*> chips;
    for (QAbstractButton* chip : harness.control(first.key)->findChildren<QAbstractButton*>()) {
        chips.append(chip);
    }
    // One button per option, and the buttons are taken to stand in the order of the options, so
    // index 1 means the same in both lists.
    ASSERT_EQ(chips.size(), first.options.size());
    QTest::mouseClick(chips.at(1), Qt::LeftButton);
    EXPECT_EQ(harness.last().value(first.key), first.options.at(1));
    // The second click on the same chip takes the choice back. The key stays in the map with the
    // value none, as it does for a number field that cannot be read.
    QTest::mouseClick(chips.at(1), Qt::LeftButton);
    EXPECT_TRUE(harness.last().contains(first.key));
    EXPECT_TRUE(harness.last().value(first.key).isNone());
}

TEST(CalcForm, SelectReportsTheOptionAndLabelsCommonWords) {
    CalculatorField sex = CalculatorField::selectInput(QStringLiteral("sex"), {"male", "female"});
    FormHarness harness(QStringLiteral("ibw"), {sex}, {}, QStringLiteral("de"));
    auto* combo = harness.control(QStringLiteral("sex"))->findChild<QComboBox*>();
    ASSERT_TRUE(combo);
    // Without a value no entry is chosen; the first one must not look like an answer the user
    // gave.
    EXPECT_EQ(combo->currentIndex(), -1);
    EXPECT_EQ(combo->itemText(0), QStringLiteral("Männlich"));
    EXPECT_EQ(combo->itemText(1), QStringLiteral("Weiblich"));
    // Sends the signal a user's pick would send, without moving the index. That the index is 1
    // afterwards shows that the reported value came back through setValues and was applied.
    combo->activated(1);
    EXPECT_EQ(harness.last().value(QStringLiteral("sex")), CalcValue("female"));
    EXPECT_EQ(combo->currentIndex(), 1);
    // A new language rewrites the entries in place and keeps the choice.
    harness.form->setLang(QStringLiteral("tr"));
    EXPECT_EQ(combo->itemText(0), QStringLiteral("Erkek"));
    EXPECT_EQ(combo->currentIndex(), 1);
    // Calculator and field are made up, so this label comes from the common words and not from a
    // table entry for the field.
    EXPECT_EQ(CalcForm::optionLabel(QStringLiteral("x"), QStringLiteral("y"), "yes",
                                    QStringLiteral("en")),
              QStringLiteral("Yes"));
}

// Every option of every drop-down and chip field of every calculator, in the three languages:
// the open list, the closed box and the chips show plain text, an inline link of the tables
// reduced to its label ("[Harris-Benedict](calc:harris_benedict) (1919)" shows
// "Harris-Benedict (1919)"), never its brackets and target.
TEST(CalcForm, OptionTextsShowLinksAsTheirLabelsOnly) {
    // Matches a label in square brackets followed directly by a target in round ones. Brackets on
    // their own, as in "(1919)", do not match.
    static const QRegularExpression markUp(QStringLiteral("\\[[^\\]]+\\]\\([^)]+\\)"));
    for (const QString& lang : {QStringLiteral("tr"), QStringLiteral("en"), QStringLiteral("de")}) {
        SCOPED_TRACE(lang.toStdString());
        int options = 0;
        int linked = 0; // options whose table text holds a link
        for (const CalculatorPtr& calculator : allCalculators()) {
            FormHarness harness(calculator->id, calculator->fields, {}, lang);
            for (const CalculatorField& field : calculator->fields) {
                // Fields of other types have no options to show.
                if (field.type != FieldType::select && field.type != FieldType::select3) {
                    continue;
                }
                const std::string where =
                    (calculator->id + QLatin1Char('.') + field.key).toStdString();
                QWidget* control = harness.control(field.key);
                ASSERT_TRUE(control) << where;
                // Collects the texts the user can meet for this field; they are searched for
                // mark-up together further down.
                QStringList shown;
                if (field.type == FieldType::select) {
                    auto* box = control->findChild<SelectBox*>();
                    ASSERT_TRUE(box) << where;
                    ASSERT_EQ(box->count(), field.options.size()) << where;
                    for (int i = 0; i < box->count(); ++i) {
                        // The open list's entry, and the closed box with it chosen.
                        shown.append(box->model()->index(i, 0).data().toString());
                        // The closed box shows the chosen entry through its own path, so each
                        // option is chosen in turn and read there too.
                        box->setCurrentIndex(i);
                        shown.append(box->shownText());
                    }
                } else {
                    for (const QAbstractButton* chip :
                         control->findChildren<QAbstractButton*>(QStringLiteral("calcChip"))) {
                        shown.append(chip->text());
                        shown.append(chip->accessibleName());
                    }
                    // Two texts for each chip, the visible one and the spoken one. A missing chip
                    // fails here, where otherwise its text would go unchecked.
                    ASSERT_EQ(shown.size(), 2 * field.options.size()) << where;
                }
                for (qsizetype i = 0; i < field.options.size(); ++i) {
                    ++options;
                    // The raw table text, links included, tells which options are worth a closer
                    // look.
                    const QString table = i18n::optLabel(calculator->id, field.key,
                                                         field.options.at(i).textForm(), lang);
                    if (markUp.match(table).hasMatch()) {
                        ++linked;
                        // Shown as the label in its sentence.
                        EXPECT_TRUE(shown.contains(i18n::plainText(table))) << where;
                    }
                }
                // Covers the texts of this field whether or not the table holds a link, so mark-up
                // from another source would be found as well.
                for (const QString& text : shown) {
                    EXPECT_FALSE(markUp.match(text).hasMatch())
                        << where << " shows \"" << text.toStdString() << "\"";
                }
            }
        }
        // A lower limit on the options seen guards against a loop that passes because it met
        // hardly any; calculators may be added without touching it.
        EXPECT_GE(options, 400);
        // The tables do hold links in option texts (so the check above meets some).
        EXPECT_GE(linked, 4);
    }
    // The one that was reported, as a user reads it in each language: the closed box with it
    // chosen, and the open list.
    for (const char* lang : {"tr", "en", "de"}) {
        FormHarness harness(
            QStringLiteral("harris_benedict"), fieldsOf(QStringLiteral("harris_benedict")),
            {{QStringLiteral("formula"), CalcValue("harris_benedict")}}, QString::fromLatin1(lang));
        auto* box = harness.control(QStringLiteral("formula"))->findChild<SelectBox*>();
        ASSERT_TRUE(box);
        // The link "[Harris-Benedict](calc:harris_benedict)" is down to its label, and the year
        // after it stays.
        EXPECT_EQ(box->shownText(), QStringLiteral("Harris-Benedict (1919)"));
        EXPECT_FALSE(grabToPng(harness.form, QStringLiteral("calc_form_option_text_%1").arg(lang))
                         .isEmpty());
        // The list has a window of its own and can be pictured only while open, so it is opened,
        // given its events, and closed again before the harness goes.
        box->showPopup();
        QCoreApplication::processEvents();
        ASSERT_TRUE(box->view()->isVisible());
        EXPECT_FALSE(
            grabToPng(box->view()->window(), QStringLiteral("calc_form_option_list_%1").arg(lang))
                .isEmpty());
        box->hidePopup();
    }
}

TEST(CalcForm, DatePickerReportsIsoDateAndHonoursDaysAhead) {
    const QList<CalculatorField> fields = fieldsOf(QStringLiteral("edd"));
    FormHarness harness(QStringLiteral("edd"), fields);
    // Each field of this calculator is a date, so the same steps run for all of them.
    for (const CalculatorField& field : fields) {
        QLineEdit* edit = harness.edit(field.key);
        ASSERT_TRUE(edit);
        // A click opens the picker and returns while it is open, which is why the test can go on
        // to look for the dialog.
        QTest::mouseClick(edit, Qt::LeftButton);
        auto* dialog =
            harness.form->window()->findChild<QDialog*>(QStringLiteral("calcDatePicker"));
        ASSERT_TRUE(dialog) << field.key.toStdString();
        auto* calendar = dialog->findChild<QCalendarWidget*>();
        const QDate today = harness.today;
        EXPECT_EQ(calendar->minimumDate(), QDate(1900, 1, 1));
        // The latest date is today plus the days the field allows ahead; with 0 that is today
        // itself.
        EXPECT_EQ(calendar->maximumDate(), today.addDays(field.maxDaysAhead));
        // An empty field opens on today, taken from the harness's clock and not from the
        // machine's.
        EXPECT_EQ(calendar->selectedDate(), today);
        // Thirty days before 10 September 2026 is 11 August: shown as 08/11/2026 and reported as
        // 2026-08-11.
        const QDate picked = today.addDays(-30);
        calendar->setSelectedDate(picked);
        dialog->accept();
        // Carries out pending deleteLater calls now. A closed dialog still attached to the window
        // could otherwise be found under the same name for the next field.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // Shown as English writes dates, kept as an ISO date.
        EXPECT_EQ(edit->text(), picked.toString(QStringLiteral("MM/dd/yyyy")));
        EXPECT_EQ(harness.last().value(field.key),
                  CalcValue(picked.toString(QStringLiteral("yyyy-MM-dd"))));
    }
    // The due-date field reaches ahead, the last period does not.
    EXPECT_EQ(fields.at(0).maxDaysAhead, 0);
    EXPECT_GT(fields.at(1).maxDaysAhead, 0);

    // Cancelling changes nothing. A form left open over midnight offers the new day.
    const qsizetype before = harness.reported.size();
    // The form asks the clock when the picker opens. A date remembered from construction would
    // still give the 10th as the latest day.
    harness.today = harness.today.addDays(1);
    QTest::mouseClick(harness.edit(fields.at(0).key), Qt::LeftButton);
    auto* dialog = harness.form->window()->findChild<QDialog*>(QStringLiteral("calcDatePicker"));
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->findChild<QCalendarWidget*>()->maximumDate(), QDate(2026, 9, 11));
    dialog->reject();
    // Counted from before the click, so neither opening nor rejecting the picker may report a map.
    EXPECT_EQ(harness.reported.size(), before);
}

TEST(CalcForm, LabelsOfEveryFormKeepTheirWordsWholeAtANarrowWidth) {
    // German has the longest words ("Intensivüberwachung"); at this width some do not fit a
    // line. A word is shown whole, or cut with "…" on its own line, never split or clipped.
    constexpr int width = 200;
    for (const CalculatorPtr& calculator : allCalculators()) {
        // A calculator without inputs has no labels to check.
        if (calculator->fields.isEmpty()) {
            continue;
        }
        FormHarness harness(calculator->id, calculator->fields, {}, QStringLiteral("de"));
        // The height is worked out for the narrow width, so that text wrapped onto more lines is
        // not cut off from below.
        harness.form->resize(width, harness.form->heightForWidth(width));
        QCoreApplication::processEvents();
        // A wrapping QLabel does not tell which lines it draws, so its words could not be checked.
        // A visible one therefore counts as a failure in itself.
        for (const QLabel* label : harness.form->findChildren<QLabel*>()) {
            if (label->isVisibleTo(harness.form) && label->wordWrap()) {
                ADD_FAILURE() << calculator->id.toStdString() << ": a wrapping QLabel shows \""
                              << label->text().toStdString() << "\"";
            }
        }
        for (const TextLabel* label : harness.form->findChildren<TextLabel*>()) {
            // Works on the lines as drawn. A word split over two lines would show up as two
            // pieces, neither of them a whole word of the full text.
            for (const QString& line : label->shownLines()) {
                for (const QString& word : line.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
                    const bool whole = standsWhole(label->text(), word);
                    const bool cut = word.endsWith(QStringLiteral("…"));
                    EXPECT_TRUE(whole || cut)
                        << calculator->id.toStdString() << ": \"" << word.toStdString()
                        << "\" in \"" << label->text().toStdString() << "\"";
                }
            }
        }
    }
}

TEST(CalcForm, DatesShowInTheLanguagesFormAndItsCalendar) {
    struct Case {
        QString lang;
        QString shown;
        Qt::DayOfWeek firstDay;
        QString monthName;
    };
    // The same stored date in three languages. English puts the month first and starts the week on
    // Sunday; the other two put the day first and start on Monday.
    const QList<Case> cases = {
        {QStringLiteral("en"), QStringLiteral("09/10/2026"), Qt::Sunday,
         QStringLiteral("September")},
        {QStringLiteral("tr"), QStringLiteral("10.09.2026"), Qt::Monday, QStringLiteral("Eylül")},
        {QStringLiteral("de"), QStringLiteral("10.09.2026"), Qt::Monday,
         QStringLiteral("September")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lang.toStdString());
        FormHarness harness(QStringLiteral("edd"), fieldsOf(QStringLiteral("edd")),
                            {{QStringLiteral("lmp"), QStringLiteral("2026-09-10")}}, c.lang);
        QLineEdit* edit = harness.edit(QStringLiteral("lmp"));
        ASSERT_TRUE(edit);
        EXPECT_EQ(edit->text(), c.shown);

        QTest::mouseClick(edit, Qt::LeftButton);
        auto* dialog =
            harness.form->window()->findChild<QDialog*>(QStringLiteral("calcDatePicker"));
        ASSERT_TRUE(dialog);
        auto* calendar = dialog->findChild<QCalendarWidget*>();
        // It opens on the date the field holds, in the language's calendar, without week
        // numbers.
        EXPECT_EQ(calendar->selectedDate(), QDate(2026, 9, 10));
        EXPECT_EQ(calendar->firstDayOfWeek(), c.firstDay);
        EXPECT_EQ(calendar->verticalHeaderFormat(), QCalendarWidget::NoVerticalHeader);
        // The month name comes from the calendar's own locale. German and English share
        // "September", so there the first day of the week tells them apart.
        EXPECT_EQ(calendar->locale().standaloneMonthName(9), c.monthName);
        dialog->reject();
        // The rejected dialog is removed before the harness deletes its form at the end of the
        // pass.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // A language change rewrites the shown date, not the value.
    FormHarness harness(QStringLiteral("edd"), fieldsOf(QStringLiteral("edd")),
                        {{QStringLiteral("lmp"), QStringLiteral("2027-06-17")}});
    // The 17th cannot be read as a month, so day and month in the wrong order would be plain to
    // see.
    EXPECT_EQ(harness.edit(QStringLiteral("lmp"))->text(), QStringLiteral("06/17/2027"));
    harness.form->setLang(QStringLiteral("de"));
    EXPECT_EQ(harness.edit(QStringLiteral("lmp"))->text(), QStringLiteral("17.06.2027"));
    // Neither the starting value nor the new language counts as input by the user.
    EXPECT_TRUE(harness.reported.isEmpty());
}

// A click on the switch of a check-box row reports the flipped box like a click on the row;
// the switch shows the value the form holds, so an owner that keeps the old map keeps the
// switch where it was.
TEST(CalcForm, TheSwitchOfACheckBoxRowShowsTheFormsValue) {
    // The same click with two owners: one passes the new map back, the other records it and does
    // nothing more.
    for (const bool ownerTakesIt : {true, false}) {
        SCOPED_TRACE(ownerTakesIt);
        QList<CalcValues> reported;
        // Declared before the form is built because the callback captures the variable by
        // reference and reads it later, when a report comes in.
        CalcForm* form = nullptr;
        form = new CalcForm(
            QStringLiteral("wells_pe"), fieldsOf(QStringLiteral("wells_pe")), {},
            QStringLiteral("en"),
            [&](const CalcValues& next) {
                reported.append(next);
                if (ownerTakesIt) {
                    form->setValues(next);
                }
            },
            [] { return QDate(2026, 9, 10); });
        // Declared after the list of reports, so the form is destroyed first and its callback
        // cannot reach a list that is gone.
        std::unique_ptr<CalcForm> owner(form);
        form->resize(420, form->sizeHint().height());
        form->show();
        QCoreApplication::processEvents();
        QAbstractButton* toggle = nullptr;
        QString key;
        for (QWidget* child : form->findChildren<QWidget*>()) {
            // Stops at the first row that has a switch. The key is overwritten while none has been
            // found, so in the end it belongs to the same row as the switch.
            if (!child->property("fieldKey").isNull() && !toggle) {
                toggle = child->findChild<QAbstractButton*>(QStringLiteral("calcSwitch"));
                key = child->property("fieldKey").toString();
            }
        }
        ASSERT_NE(toggle, nullptr);
        // The switch stays out of the tab order and takes no focus on a click, so a row does not
        // offer two stops for one answer.
        EXPECT_EQ(toggle->focusPolicy(), Qt::NoFocus);
        EXPECT_FALSE(toggle->isChecked());
        QTest::mouseClick(toggle, Qt::LeftButton);
        ASSERT_EQ(reported.size(), 1);
        EXPECT_EQ(reported.last().value(key), CalcValue(true));
        // With the refusing owner the report says true while the switch stays off: it draws the
        // form's value, not the click.
        EXPECT_EQ(toggle->isChecked(), ownerTakesIt);
        // The refusing owner is left out, since its form still holds the old value and a second
        // click would have nothing to switch off.
        if (ownerTakesIt) {
            QTest::mouseClick(toggle, Qt::LeftButton);
            ASSERT_EQ(reported.size(), 2);
            EXPECT_EQ(reported.last().value(key), CalcValue(false));
            EXPECT_FALSE(toggle->isChecked());
        }
    }
}

TEST(CalcForm, ScreenshotsInBothThemes) {
    // The application's palette is shared by the whole test program, so it is kept here and put
    // back at the end.
    const QPalette palette = QApplication::palette();
    // Gives the form a filled background and the height its content needs at 420 pixels.
    // heightForWidth is not positive for a layout whose height does not depend on the width; then
    // the size hint serves.
    const auto onPage = [](CalcForm* form) {
        form->setAutoFillBackground(true);
        form->resize(420, form->heightForWidth(420) > 0 ? form->heightForWidth(420)
                                                        : form->sizeHint().height());
    };
    ScreenshotSeries themes;
    // No languages and no widths: this series varies the theme, and each form below brings its own
    // language and size.
    themes.langs = {};
    themes.widths = {};
    themes.applyTheme = [](bool dark) {
        // The look the application gives every window.
        const AppTheme& theme = AppTheme::forMode(dark);
        QApplication::setPalette(theme.palette());
        qApp->setStyleSheet(theme.styleSheet());
    };
    themes.run([&](const ScreenshotCase& shot) {
        const bool dark = shot.dark;
        const QString mode = shot.mode();
        // The box is ticked through the starting values, so the picture does not depend on a click
        // or on where the mouse is.
        FormHarness harness(QStringLiteral("cha2ds2va"), fieldsOf(QStringLiteral("cha2ds2va")),
                            {{QStringLiteral("age75"), true}}, QStringLiteral("tr"));
        onPage(harness.form);
        // The ticked box shows its state to the user.
        EXPECT_EQ(harness.control(QStringLiteral("age75"))->accessibleDescription(),
                  QStringLiteral("on"));
        expectScreenshot(harness.form, QStringLiteral("calc_form_cha2ds2va_") + mode, dark);
        FormHarness numbers(QStringLiteral("egfr_ckdepi"), fieldsOf(QStringLiteral("egfr_ckdepi")),
                            {{QStringLiteral("creatinine"), 1.2}});
        onPage(numbers.form);
        EXPECT_EQ(numbers.edit(QStringLiteral("creatinine"))->text(), QStringLiteral("1.2"));
        expectScreenshot(numbers.form, QStringLiteral("calc_form_egfr_") + mode, dark);
        // A marked field.
        FormHarness marked(QStringLiteral("bmi"), fieldsOf(QStringLiteral("bmi")), {},
                           QStringLiteral("en"));
        // Typed before the form is sized, so the line with the mark is counted in the height and
        // is not cut off in the picture.
        QTest::keyClicks(marked.edit(QStringLiteral("weight")), QStringLiteral("1234567"));
        onPage(marked.form);
        expectScreenshot(marked.form, QStringLiteral("calc_form_marked_") + mode, dark);
    });
    // The exclusive age bands of CHA2DS2-VA in every language, one of them ticked.
    ScreenshotSeries exclusive = themes;
    exclusive.langs = {QStringLiteral("tr"), QStringLiteral("en"), QStringLiteral("de")};
    exclusive.run([&](const ScreenshotCase& shot) {
        FormHarness harness(QStringLiteral("cha2ds2va"), fieldsOf(QStringLiteral("cha2ds2va")),
                            {{QStringLiteral("age6574"), true}}, shot.lang);
        onPage(harness.form);
        expectScreenshot(
            harness.form,
            QStringLiteral("calc_form_cha2ds2va_exclusive_%1_%2").arg(shot.mode(), shot.lang),
            shot.dark);
    });
    // Later tests in the same program would otherwise be drawn in the last theme of the series.
    QApplication::setPalette(palette);
    qApp->setStyleSheet(QString());
}

} // namespace ui_calc_form_test
