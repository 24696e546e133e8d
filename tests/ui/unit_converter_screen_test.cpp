/*
 * Opens the unit converter through the router and works it as a user would: it picks a category, a
 * substance and a unit, types or pastes a number, and reads back the result tiles. The fixture
 * finds widgets by object name among those currently shown, so a widget that is hidden counts as
 * absent. A table of cases covers the conversions and their number format; the other tests cover
 * refused input, resets, the picker sheet, back keys, copying, language changes, contrast and fit
 * in a narrow window. Results are compared as "unit=value" texts, so a change in rounding or in a
 * unit's label shows up here.
 */
#include "core/data/unit_conversion_data.h"
#include "ui/app_router.h"
#include "ui/dialog_lookup.h"
#include "ui/kit/dialog_frame.h"
#include "ui/kit/number_input_guard.h"
#include "ui/kit/select_box.h"
#include "ui/kit/text_label.h"
#include "ui/router.h"
#include "ui/screens/unit_converter_screen.h"

#include "kit_fixture.h"
#include "support/layout_checks.h"
#include "support/router_view.h"
#include "support/screenshot.h"
#include "support/shown.h"
#include "support/wait.h"

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDialog>
#include <QGuiApplication>
#include <QLineEdit>
#include <QTest>

namespace ui_unit_converter_screen_test {

namespace {

// Clicks the middle of the widget and lets the consequences run. A null widget is reported as a
// failure, but that ends only this helper: the calling test goes on unless it checks for itself.
void click(QWidget* widget) {
    ASSERT_NE(widget, nullptr);
    QTest::mouseClick(widget, Qt::LeftButton, {},
                      QPoint(widget->width() / 2, widget->height() / 2));
    QCoreApplication::processEvents();
}

// Fixture that holds one converter screen. The helpers look up their widgets afresh at each call,
// because a change of substance, unit or language may replace them.
class UnitConverterScreenTest : public KitFixture, public RouterAndView {
protected:
    // Shows the converter with the home page below it on the stack, so that going back has
    // somewhere to lead. Calling it again makes a new router and view, so widget pointers taken
    // earlier must be fetched anew.
    QWidget* open(int width = 400, int height = 900) {
        // Language and theme load asynchronously. They are settled before the screen is made, or
        // it might first appear with other texts or colours and change during the test.
        settle(m_container.get(languageProvider));
        settle(m_container.get(themeProvider));
        makeRouterAndView(m_container);
        m_router->go(QStringLiteral("/"));
        m_router->push(QStringLiteral("/unit-converter"));
        m_view->resize(width, height);
        m_view->show();
        QCoreApplication::processEvents();
        return m_view.get();
    }

    UnitConverterScreen* screen() const { return shown<UnitConverterScreen>(m_view.get(), {}); }
    QLineEdit* field() const {
        return shown<QLineEdit>(m_view.get(), QStringLiteral("valueField"));
    }

    // Opens the substance picker from the card and taps the substance's row, as a user does.
    void pickSubstance(const QString& id) {
        click(shown<QWidget>(m_view.get(), QStringLiteral("substanceCard")));
        // The sheet may be a window of its own or a dialog inside the view, so both kinds are
        // searched. Visibility is checked as well, because a sheet closed earlier in the test can
        // still exist.
        QDialog* sheet = nullptr;
        for (QWidget* top : windowsAndDialogs()) {
            if (top->objectName() == QLatin1String("substancePicker") && top->isVisible()) {
                sheet = qobject_cast<QDialog*>(top);
            }
        }
        ASSERT_NE(sheet, nullptr);
        // An id that is not in the current category has no row, so the lookup gives null and
        // click() reports the failure.
        click(sheet->findChild<QWidget*>(QStringLiteral("substanceRow_") + id));
        QCoreApplication::processEvents();
    }

    void chooseUnit(const QString& label) {
        auto* menu = shown<QComboBox>(m_view.get(), QStringLiteral("unitMenu"));
        ASSERT_NE(menu, nullptr);
        // Units are found by the label on show, not by their id. A label the menu lacks gives -1
        // and stops here.
        const int index = menu->findText(label);
        ASSERT_GE(index, 0) << label.toStdString();
        menu->setCurrentIndex(index);
        // A combo box emits this signal only when a user chooses an entry; setting the index from
        // code does not, so the signal is sent by hand.
        Q_EMIT menu->activated(index);
        QCoreApplication::processEvents();
    }

    // Replaces the field's content by real key presses, so the text passes through the field's
    // input checks, which setText() could step around. An empty text just clears the field.
    void type(const QString& text) {
        QLineEdit* edit = field();
        ASSERT_NE(edit, nullptr);
        edit->setFocus();
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Backspace);
        QTest::keyClicks(edit, text);
        QCoreApplication::processEvents();
    }

    // Every tile as "unit=value", in order; empty while the empty view shows.
    QStringList tiles() const {
        QStringList shownTiles;
        // Tiles are numbered from 0 without gaps, so the first number that is not shown marks the
        // end.
        for (int i = 0;; ++i) {
            auto* tile = shown<QWidget>(m_view.get(), QStringLiteral("resultTile_%1").arg(i));
            if (!tile) {
                break;
            }
            shownTiles.append(tile->findChild<TextLabel*>(QStringLiteral("resultUnit"))->text() +
                              QLatin1Char('=') +
                              tile->findChild<TextLabel*>(QStringLiteral("resultValue"))->text());
        }
        return shownTiles;
    }
    bool showsEmptyView() const {
        return shown<QWidget>(m_view.get(), QStringLiteral("emptyState")) != nullptr;
    }
};

// One row of the conversion table: what is chosen, what is typed and which tiles should then stand
// there.
struct ConversionCase {
    const char* substance;
    const char* unit; // menu label; empty keeps the default unit
    const char* typed;
    // The unit typed in gets no tile, so a substance with three units gives two tiles. An empty
    // list means that the typed text is no number and the empty view stays.
    QStringList tiles;
};

class UnitConverterValues : public UnitConverterScreenTest,
                            public ::testing::WithParamInterface<ConversionCase> {};

} // namespace

TEST_P(UnitConverterValues, ShowsEveryConvertedValue) {
    const ConversionCase& c = GetParam();
    open();
    // The screen opens on this substance, so its rows also test the state the user meets first,
    // without a trip through the picker.
    if (QLatin1String(c.substance) != QLatin1String("glukoz")) {
        pickSubstance(QString::fromLatin1(c.substance));
    }
    if (*c.unit) {
        chooseUnit(QString::fromUtf8(c.unit));
    }
    type(QString::fromUtf8(c.typed));
    EXPECT_EQ(tiles(), c.tiles);
    // The tiles and the empty view exclude each other: exactly one of them shows.
    EXPECT_EQ(showsEmptyView(), c.tiles.isEmpty());
}

// Values are rounded to four significant digits, but digits before the decimal point are kept: 100
// / 18.016 = 5.5506 shows as 5.551, while 176803 stays whole. In the row with "-1e2" the sign and
// the letter are dropped on typing, which leaves 12, and 12 / 18.016 = 0.6661. For HbA1c the rows
// follow (x - 2.15) × 10.929, so 7 gives 53.01 and 2 gives -1.639.
INSTANTIATE_TEST_SUITE_P(
    Table, UnitConverterValues,
    ::testing::Values(
        // Fasting glucose of 100 mg/dL is 5.55 mmol/L; 100 mmol/L back is 1802 mg/dL.
        ConversionCase{"glukoz", "", "100", {"mmol/L=5.551"}},
        ConversionCase{"glukoz", "mmol/L", "100", {"mg/dL=1802"}},
        // A decimal comma reads as a point.
        ConversionCase{"glukoz", "", "5,5", {"mmol/L=0.3053"}},
        // Typed signs and exponents never reach the field.
        ConversionCase{"glukoz", "", "-1e2", {"mmol/L=0.6661"}},
        ConversionCase{"glukoz", "", ".", {}}, ConversionCase{"glukoz", "", ",", {}},
        ConversionCase{"glukoz", "", "1.2.3", {}}, ConversionCase{"glukoz", "", "1,2.3", {}},
        // HbA1c 7 % is 53 mmol/mol (IFCC); the master equation goes negative below 2.15 %.
        ConversionCase{"hba1c", "", "7", {"mmol/mol (IFCC)=53.01"}},
        ConversionCase{"hba1c", "", "2", {"mmol/mol (IFCC)=-1.639"}},
        ConversionCase{"ure_bun", "", "10", {"mmol/L (Üre)=1.665", "mg/dL (BUN)=4.662"}},
        ConversionCase{"kreatinin", "", "2000", {"μmol/L=176803"}},
        ConversionCase{"kreatinin", "μmol/L", "2000", {"mg/dL=22.62"}},
        ConversionCase{"albumin", "g/L", "0.5", {"g/dL=0.05"}},
        // From 1e21 still in fixed-point notation, never "1.8e+22".
        ConversionCase{
            "glukoz", "mmol/L", "1000000000000000000000", {"mg/dL=18015999999999997902848"}}));

// Sets no language, so the Turkish texts expected here also show which language the tests start
// in. Other tests that compare translated texts in English or German set the language first.
TEST_F(UnitConverterScreenTest, OpensOnGlucoseInMgPerDlWithTheEmptyView) {
    QWidget* view = open();
    ASSERT_NE(screen(), nullptr);
    EXPECT_EQ(screen()->categoryId(), QStringLiteral("all"));
    EXPECT_EQ(screen()->substance().id, QStringLiteral("glukoz"));
    EXPECT_EQ(shown<QComboBox>(view, QStringLiteral("unitMenu"))->currentText(),
              QStringLiteral("mg/dL"));
    EXPECT_TRUE(showsEmptyView());
    EXPECT_EQ(shown<TextLabel>(view, QStringLiteral("tapHint"))->text(),
              QStringLiteral("Birim dönüştürmek için bir madde seçin ve bir değer girin."));
    EXPECT_EQ(shown<TextLabel>(view, QStringLiteral("substanceUnits"))->text(),
              QStringLiteral("mg/dL · mmol/L"));
}

// A paste the value field cannot take whole is refused: the field keeps its number, the
// results stay, and the field shows the unreadable-number mark for a moment.
TEST_F(UnitConverterScreenTest, APasteTheFieldCannotTakeWholeIsRefusedAndMarked) {
    setLang(QStringLiteral("en"));
    open();
    type(QStringLiteral("100"));
    ASSERT_EQ(tiles(), QStringList{QStringLiteral("mmol/L=5.551")});
    // Gives the text of the mark under the field, or an empty text while no mark is shown.
    const auto mark = [this]() -> QString {
        auto* label = shown<TextLabel>(m_view.get(), QStringLiteral("valueFieldMark"));
        return label ? label->text() : QString();
    };
    EXPECT_TRUE(mark().isEmpty());
    // A sign, letters with an exponent, and a number followed by its unit. Dropping the bad
    // characters would turn "-175" into 175, a different value that looks right, so the whole
    // paste has to be refused.
    for (const char* pasted : {"-175", "abc1e30", "1,5 mmol/L"}) {
        // Puts the cursor at the end with nothing selected, so a paste that got through would
        // lengthen the number and be noticed.
        field()->end(false);
        QGuiApplication::clipboard()->setText(QString::fromUtf8(pasted));
        QTest::keyClick(field(), Qt::Key_V, Qt::ControlModifier);
        QCoreApplication::processEvents();
        EXPECT_EQ(field()->text(), QStringLiteral("100")) << pasted;
        EXPECT_EQ(tiles(), QStringList{QStringLiteral("mmol/L=5.551")}) << pasted;
        EXPECT_EQ(mark(), QStringLiteral("Not a readable number")) << pasted;
        EXPECT_TRUE(field()->property("inputWarning").toBool());
    }
    // The mark goes away by itself. The extra ten seconds are slack for a slow machine; the wait
    // ends as soon as the mark is gone, which the checks below rely on.
    EXPECT_TRUE(waitUntil([&] { return mark().isEmpty(); }, NumberInputGuard::markMs + 10000));
    // A typed sign still does nothing, without a mark; a paste it can take goes in whole.
    QTest::keyClick(field(), Qt::Key_Minus);
    EXPECT_EQ(field()->text(), QStringLiteral("100"));
    // Goes in at the cursor behind the 100, which makes 100,5, and 100.5 / 18.016 is 5.578. The
    // comma alone in front is fine, since the field judges the text that results.
    QGuiApplication::clipboard()->setText(QStringLiteral(",5"));
    QTest::keyClick(field(), Qt::Key_V, Qt::ControlModifier);
    QCoreApplication::processEvents();
    EXPECT_EQ(field()->text(), QStringLiteral("100,5"));
    EXPECT_TRUE(mark().isEmpty());
    EXPECT_EQ(tiles(), QStringList{QStringLiteral("mmol/L=5.578")});
}

// At its cap of 24 characters the value field refuses a typed digit with the same mark as a
// refused paste; the number and its results stay.
TEST_F(UnitConverterScreenTest, ADigitTypedAtTheLengthCapIsRefusedAndMarked) {
    setLang(QStringLiteral("de"));
    open();
    // Five characters and 19 zeros make exactly 24, the longest text the field takes. The zeros
    // stand after the comma, so the value is still just 1000.
    const QString full = QStringLiteral("1000,") + QString(19, QLatin1Char('0'));
    ASSERT_EQ(full.size(), 24);
    type(full);
    ASSERT_EQ(field()->text(), full);
    const QStringList results = tiles();
    ASSERT_FALSE(results.isEmpty());
    auto* mark = shown<TextLabel>(m_view.get(), QStringLiteral("valueFieldMark"));
    // Reaching the cap is no error: the mark is for the character that would go past it.
    EXPECT_EQ(mark, nullptr);
    QTest::keyClick(field(), Qt::Key_5);
    QCoreApplication::processEvents();
    EXPECT_EQ(field()->text(), full);
    EXPECT_EQ(tiles(), results);
    // Looked up again, because the first lookup found no mark on show and gave null.
    mark = shown<TextLabel>(m_view.get(), QStringLiteral("valueFieldMark"));
    ASSERT_NE(mark, nullptr);
    // Only too long: the mark says so.
    EXPECT_EQ(mark->text(), QStringLiteral("Die Zahl ist zu lang"));
    EXPECT_TRUE(field()->property("inputWarning").toBool());
    // The reason is also given as the field's accessible description, so that a screen reader can
    // tell it.
    EXPECT_EQ(field()->accessibleDescription(), QStringLiteral("Die Zahl ist zu lang"));
}

TEST_F(UnitConverterScreenTest, ATappedCategoryResetsSubstanceAndUnitAndKeepsTheText) {
    struct Step {
        const char* category;
        const char* firstSubstance;
    };
    open();
    type(QStringLiteral("5"));
    // The categories are walked in one open screen, so each step starts from whatever the step
    // before it left selected.
    for (const Step& step :
         {Step{"lipids", "total_kol"}, Step{"electrolyte", "kalsiyum"},
          Step{"hematology", "hemoglobin"}, Step{"biochem", "glukoz"}, Step{"all", "glukoz"}}) {
        const QString category = QString::fromLatin1(step.category);
        click(shown<QWidget>(m_view.get(), QStringLiteral("categoryChip_") + category));
        // Moves to the last substance and then to its last unit, so that the reset has something
        // to undo.
        pickSubstance(unit_conversion_data::substancesForCategory(category).last().id);
        chooseUnit(screen()->substance().units.last().label);
        // If the last substance were also the first, the tap below would change nothing and the
        // step would prove nothing, so the test stops here.
        ASSERT_NE(screen()->substance().id, QLatin1String(step.firstSubstance));
        // A tap on the chip already selected resets substance and unit.
        click(shown<QWidget>(m_view.get(), QStringLiteral("categoryChip_") + category));
        EXPECT_EQ(screen()->categoryId(), category);
        EXPECT_EQ(screen()->substance().id, QLatin1String(step.firstSubstance)) << step.category;
        // Compares unit ids; the menu choice above went by label.
        EXPECT_EQ(screen()->unitId(), screen()->substance().defaultUnit) << step.category;
        EXPECT_EQ(field()->text(), QStringLiteral("5"));
        // The number that was kept is converted again for the new substance, so results are there
        // without typing.
        EXPECT_FALSE(tiles().isEmpty()) << step.category;
    }
}

TEST_F(UnitConverterScreenTest, ThePickerListsTheCategoryAndMarksTheSelectedSubstance) {
    open();
    click(shown<QWidget>(m_view.get(), QStringLiteral("categoryChip_lipids")));
    click(shown<QWidget>(m_view.get(), QStringLiteral("substanceCard")));
    QDialog* sheet = nullptr;
    for (QWidget* top : windowsAndDialogs()) {
        if (top->objectName() == QLatin1String("substancePicker") && top->isVisible()) {
            sheet = qobject_cast<QDialog*>(top);
        }
    }
    ASSERT_NE(sheet, nullptr);
    QStringList rows;
    QString selected;
    // Takes every button in the sheet, in the order of creation, so the list below holds only
    // while the rows are the sheet's only buttons.
    for (auto* row : sheet->findChildren<QAbstractButton*>()) {
        rows.append(row->objectName());
        // The selected row is recognised by its accessible description, the same text that
        // assistive tools get.
        if (row->accessibleDescription() == QLatin1String("selected")) {
            selected = row->objectName();
        }
    }
    EXPECT_EQ(rows, (QStringList{"substanceRow_total_kol", "substanceRow_ldl", "substanceRow_hdl",
                                 "substanceRow_trigliserit"}));
    // Tapping the category chip selected its first substance, so the first row carries the mark.
    EXPECT_EQ(selected, QStringLiteral("substanceRow_total_kol"));
    // The sheet may take up to 60 % of the window's height, with one pixel allowed for rounding:
    // 541 px at a height of 900.
    EXPECT_LE(sheet->height(), int(m_view->window()->height() * 0.6) + 1);
    // Escape closes the sheet and changes nothing.
    QPointer<QDialog> kept(sheet);
    QTest::keyClick(sheet, Qt::Key_Escape);
    QCoreApplication::processEvents();
    // A closed sheet may be hidden or already deleted, and either will do. The guarded pointer
    // tells the two apart without touching a freed dialog.
    EXPECT_TRUE(!kept || !kept->isVisible());
    EXPECT_EQ(screen()->substance().id, QStringLiteral("total_kol"));
}

TEST_F(UnitConverterScreenTest, BackKeysReachingTheScreenBehindAnOpenSheetDoNotNavigate) {
    open();
    QApplication::setActiveWindow(m_view->window());
    click(shown<QWidget>(m_view.get(), QStringLiteral("substanceCard")));
    QCoreApplication::processEvents();
    // Asks the dialog code itself whether something is open over this window, and keeps the sheet
    // so that it can be closed further down.
    QWidget* sheet = DialogFrame::shownOver(m_view->window());
    ASSERT_NE(sheet, nullptr);
    // Should a key still reach the screen's field, it does not navigate behind the sheet.
    QApplication::setActiveWindow(m_view->window());
    // Puts the focus behind the sheet on purpose, to make the case where a key gets past it.
    field()->setFocus();
    for (const QKeySequence& keys :
         {QKeySequence(Qt::Key_Escape), QKeySequence(Qt::ALT | Qt::Key_Left)}) {
        // Each sequence holds a single combination, so its first entry gives both the key and its
        // modifiers.
        QTest::keyClick(field(), keys[0].key(), keys[0].keyboardModifiers());
        QCoreApplication::processEvents();
        EXPECT_EQ(m_router->currentLocation(), QStringLiteral("/unit-converter"));
    }
    // The counter-check: with the sheet gone, the same Escape in the same field leads back to the
    // home page. It was therefore the open sheet that held navigation back, and not a key that
    // does nothing.
    sheet->close();
    QCoreApplication::processEvents();
    QApplication::setActiveWindow(m_view->window());
    field()->setFocus();
    QTest::keyClick(field(), Qt::Key_Escape);
    QCoreApplication::processEvents();
    EXPECT_EQ(m_router->currentLocation(), QStringLiteral("/"));
}

TEST_F(UnitConverterScreenTest, CopyWritesValueAndUnitAndHoldsTheCopiedStateForItsTileOnly) {
    open();
    pickSubstance(QStringLiteral("ure_bun"));
    type(QStringLiteral("10"));
    // Urea has three units, so a value in the default one gives two tiles, each with a copy button
    // of its own under the same object name. The buttons are therefore looked up inside their
    // tiles.
    auto* first = shown<QWidget>(m_view.get(), QStringLiteral("resultTile_0"))
                      ->findChild<QAbstractButton*>(QStringLiteral("copyButton"));
    auto* second = shown<QWidget>(m_view.get(), QStringLiteral("resultTile_1"))
                       ->findChild<QAbstractButton*>(QStringLiteral("copyButton"));
    click(first);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("1.665 mmol/L (Üre)"));
    EXPECT_EQ(first->accessibleDescription(), QStringLiteral("Kopyalandı"));
    // The same tile takes no second copy while it shows "Copied"; another tile does.
    QGuiApplication::clipboard()->setText(QStringLiteral("other"));
    // The clipboard was given another text just before, so a second copy from this tile would show
    // by overwriting it.
    click(first);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("other"));
    click(second);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("4.662 mg/dL (BUN)"));
    // The wait below runs the event loop, during which the tile could be rebuilt, so the button is
    // watched through a guarded pointer. Its description empties once the copied state has run
    // out.
    QPointer<QAbstractButton> firstButton(first);
    ASSERT_TRUE(
        waitUntil([&] { return firstButton && firstButton->accessibleDescription().isEmpty(); },
                  UnitConverterScreen::copiedMs + 10000));
}

TEST_F(UnitConverterScreenTest, TheAmpersandOfACategoryShowsAsWritten) {
    setLang(QStringLiteral("en"));
    QWidget* view = open();
    auto* chip = shown<QAbstractButton>(view, QStringLiteral("categoryChip_electrolyte"));
    ASSERT_NE(chip, nullptr);
    // Qt reads a single "&" in a button's text as the mark of a shortcut key and does not draw it.
    // The name given to assistive tools must still have the character as written.
    EXPECT_EQ(chip->accessibleName(), QStringLiteral("Electrolytes & Blood Gas"));
    // No keyboard mnemonic was made of the "&".
    EXPECT_TRUE(chip->shortcut().isEmpty());
}

TEST_F(UnitConverterScreenTest, ALanguageChangeKeepsTheStateAndRelabels) {
    open();
    pickSubstance(QStringLiteral("hba1c"));
    type(QStringLiteral("7"));
    // Changed while the screen is open with a substance chosen and a value typed, so the screen
    // has to relabel itself without starting over. Both the substance and the number differ from
    // the opening state, so a restart would be noticed.
    setLang(QStringLiteral("de"));
    QCoreApplication::processEvents();
    EXPECT_EQ(shown<TextLabel>(m_view.get(), QStringLiteral("substanceName"))->text(),
              QStringLiteral("HbA1c"));
    EXPECT_EQ(shown<TextLabel>(m_view.get(), QStringLiteral("resultsHeading"))->text(),
              QStringLiteral("Ergebnisse"));
    EXPECT_EQ(field()->text(), QStringLiteral("7"));
    EXPECT_EQ(tiles(), QStringList{QStringLiteral("mmol/mol (IFCC)=53.01")});
}

TEST_F(UnitConverterScreenTest, SmallTextsReachReadableContrastInBothThemes) {
    // Each small text on the ground it stands on: the unit labels on the card and the result
    // tiles, the heading and the hint on the page.
    struct Case {
        const char* label;
        bool onCard;
    };
    const Case cases[] = {{"substanceUnits", true},
                          {"resultUnit", true},
                          {"resultsHeading", false},
                          {"tapHint", false}};
    for (const bool dark : {false, true}) {
        setDark(dark);
        const AppTheme& theme = AppTheme::forMode(dark);
        // Opened anew for each theme, after the theme has been set, so the colours read below
        // belong to that theme from the start.
        open();
        pickSubstance(QStringLiteral("ure_bun"));
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.label) + (dark ? " dark" : " light"));
            // The hint belongs to the empty view and the other labels need results, so the field
            // is cleared or filled for each label before it is looked up.
            if (QLatin1String(c.label) == QLatin1String("tapHint")) {
                type(QString());
            } else {
                type(QStringLiteral("10"));
            }
            auto* label = shown<TextLabel>(m_view.get(), QString::fromLatin1(c.label));
            ASSERT_NE(label, nullptr);
            // The ground comes from the theme and not from a picture. The label's colour may be
            // translucent, so it is laid over that ground before the contrast is taken.
            const QColor ground = c.onCard ? theme.cardColor : theme.pageBackground;
            EXPECT_GE(AppTheme::contrastRatio(AppTheme::over(label->color(), ground), ground), 4.5)
                << label->color().name(QColor::HexArgb).toStdString() << " on "
                << ground.name().toStdString();
        }
    }
}

// At 400 px, in every language, the unit menu shows the chosen unit whole for every unit of
// every substance ("mg/dL", "mmol/mol (IFCC)", "mg/dL (Üre)"), and the value field beside it
// keeps room to type in.
TEST_F(UnitConverterScreenTest, TheChosenUnitReadsWholeInANarrowWindow) {
    for (const char* lang : {"tr", "en", "de"}) {
        setLang(QString::fromLatin1(lang));
        QWidget* view = open(400, 800);
        // Typed once per language; the number stays through every change of substance and unit, so
        // the result tiles are on show and take part in the overflow check.
        type(QStringLiteral("12345.678"));
        for (const SubstanceDef& substance : unit_conversion_data::allSubstances()) {
            // Selects directly, without the picker sheet, because this loop goes through every
            // substance in three languages.
            screen()->selectSubstance(substance.id);
            QCoreApplication::processEvents();
            for (const UnitDef& unit : substance.units) {
                const std::string where = std::string(lang) + " " + substance.id.toStdString() +
                                          " " + unit.label.toStdString();
                // An assertion inside chooseUnit() would end only that helper. The wrapper stops
                // the test as well, so no menu is measured with the wrong unit in it.
                ASSERT_NO_FATAL_FAILURE(chooseUnit(unit.label));
                // A longer unit label changes the width the menu asks for; the layout is applied
                // now so that the sizes below are the new ones.
                view->layout()->activate();
                QCoreApplication::processEvents();
                auto* menu = shown<SelectBox>(view, QStringLiteral("unitMenu"));
                ASSERT_NE(menu, nullptr) << where;
                EXPECT_EQ(menu->shownText(), unit.label) << where;
                // The text can be right and still be drawn cut off, so the fit is checked apart
                // from the text.
                EXPECT_FALSE(menu->cutsShownText())
                    << where << ": the menu is " << menu->width() << " px";
                const QRect at(menu->mapTo(view, QPoint(0, 0)), menu->size());
                EXPECT_LE(at.right(), view->width()) << where;
                // The menu and the field share one row, so a menu that grows to fit its unit takes
                // the width from the field; 120 px is the least that must be left.
                EXPECT_GE(field()->width(), 120) << where << ": no room left to type";
                const QStringList problems = overflowingWidgets(view);
                EXPECT_TRUE(problems.isEmpty())
                    << where << ": " << problems.join("; ").toStdString();
            }
        }
    }
}

TEST_F(UnitConverterScreenTest, Screenshots) {
    ScreenshotSeries series;
    series.applyTheme = [this](bool dark) {
        setDark(dark);
    };
    series.applyLang = [this](const QString& lang) {
        setLang(lang);
    };
    series.run([this](const ScreenshotCase& shot) {
        // Each picture gets a fresh screen, so nothing chosen or typed for the one before is left
        // in it.
        QWidget* view = open(shot.width, 800);
        pickSubstance(QStringLiteral("ure_bun"));
        type(QStringLiteral("10"));
        // Results and marks may still be moving or fading; the picture is taken once they are at
        // rest.
        ASSERT_TRUE(waitForAnimations());
        expectScreenshot(view, QStringLiteral("unit_converter_") + shot.tag(), shot.dark);
    });
    // The empty converter, narrow, in the language the series ended with.
    ScreenshotSeries empty;
    // With no languages and no widths this series varies the theme alone, so it needs no function
    // to set the language.
    empty.langs = {};
    empty.widths = {};
    empty.applyTheme = series.applyTheme;
    empty.run([this](const ScreenshotCase& shot) {
        QWidget* view = open(400, 800);
        ASSERT_TRUE(waitForAnimations());
        expectScreenshot(view, QStringLiteral("unit_converter_%1_empty").arg(shot.mode()),
                         shot.dark);
    });
}

} // namespace ui_unit_converter_screen_test
