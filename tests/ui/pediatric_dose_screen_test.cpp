/*
 * Drives the pediatric dose calculator as a user would and checks what is on screen: the
 * reference, liquid and emergency modes, their numbers, warnings and error messages, and the
 * layout at several widths. Each test opens "/calc/ped_dose" in a new view, finds widgets by
 * object name, sends key and mouse events, and reads labels back. Names of drop-down lists end
 * with the key of the current choice, so a name both finds a list and proves its value. Within one
 * view the form state carries over from step to step, so the order of clicks in a test matters.
 */
#include "ui/app_router.h"
#include "ui/kit/select_box.h"
#include "ui/kit/text_label.h"
#include "ui/platform/uri_helper.h"
#include "ui/router.h"
#include "ui/screens/pediatric_liquid_dose_screen.h"

#include "kit_fixture.h"
#include "support/recording_launcher.h"
#include "support/router_view.h"
#include "support/screenshot.h"
#include "support/shown.h"
#include "support/wheel.h"
#include "support/window_input.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include <typeinfo>

namespace ui_pediatric_dose_screen_test {

namespace {

// Comparing std::string with a C string compares the characters, and a failed check prints
// readable text, so expectations convert through here.
std::string str(const QString& text) {
    return text.toStdString();
}

// Joins the kit's set-up with the router and view, and adds helpers that act on visible widgets
// only. An ASSERT inside a helper ends that helper and not the test, so a test goes on after a
// failed click or choice, with the failure already recorded.
class PediatricDoseScreenTest : public KitFixture, public RouterAndView {
protected:
    // The recording launcher goes into the container before open() builds a view from it, so a
    // link pressed on the screen lands in m_launcher->opened and can be checked there.
    void SetUp() override {
        KitFixture::SetUp();
        m_launcher = installRecordingLauncher(m_container);
    }
    // The router and view were built from m_container, so they go before the base class takes its
    // own state down.
    void TearDown() override {
        freeRouterAndView();
        KitFixture::TearDown();
    }

    // "/calc/ped_dose" in a window of the given size, once the settings loaded.
    QWidget* open(const QString& lang = QStringLiteral("en"), int width = 1280, int height = 1000) {
        // Language and theme are settled before the view is built, so the first layout already has
        // the wanted texts and number format.
        setLang(lang);
        settle(m_container.get(languageProvider));
        settle(m_container.get(themeProvider));
        // A new router and view per call means empty fields and the reference mode first. The
        // loops over rows rely on this: they type straight after open() without clearing anything.
        makeRouterAndView(m_container);
        m_router->go(QStringLiteral("/calc/ped_dose"));
        m_view->resize(width, height);
        m_view->show();
        // Delivers the pending show and layout events, so that lookups and positions read right
        // after open() see the finished page.
        QCoreApplication::processEvents();
        return m_view.get();
    }

    // The widget of that name that is on screen now (replaced ones are hidden until they go).
    template <class T = QWidget> T* shown(const QString& name) const {
        // The leading :: calls the free function; without it the name would resolve to this member
        // and call itself.
        return ::shown<T>(m_view.get(), name);
    }
    bool isShown(const QString& name) const { return shown(name) != nullptr; }
    QString textOf(const QString& name) const {
        auto* label = shown<TextLabel>(name);
        return label ? label->text() : QStringLiteral("<none>");
    }
    // Every visible text under a widget, in layout order (what a user reads there).
    QStringList textsUnder(const QString& name) const {
        // Visibility is judged relative to the root, so texts in a collapsed part below it are
        // left out. A root that is not on screen gives an empty list.
        QStringList texts;
        if (QWidget* root = shown(name)) {
            for (TextLabel* label : root->findChildren<TextLabel*>()) {
                if (label->isVisibleTo(root)) {
                    texts.append(label->text());
                }
            }
        }
        return texts;
    }
    // The keys of the visible widgets whose names begin with the prefix.
    QStringList keysWith(const QString& prefix) const {
        // The list follows the order of the widget tree, so comparing it with an expected list
        // checks order as well as content, and an extra widget fails the comparison too. A prefix
        // catches fields and cards alike; callers that want warnings filter for "Warning"
        // afterwards.
        QStringList keys;
        for (QWidget* child : m_view->findChildren<QWidget*>()) {
            if (child->objectName().startsWith(prefix) && child->isVisibleTo(m_view.get())) {
                keys.append(child->objectName());
            }
        }
        return keys;
    }

    // Clicks into the field and types, as a user does.
    void type(const QString& field, const QString& text) {
        // Keys go in at the cursor and what the field already holds stays: typing "0" after "5"
        // gives "50". Call clear() first to replace a value. Each key passes the field's own
        // filter, so the text afterwards may be shorter than what was typed.
        auto* edit = shown<QLineEdit>(field);
        ASSERT_NE(edit, nullptr) << str(field);
        edit->setFocus();
        QTest::keyClicks(edit, text);
        QCoreApplication::processEvents();
    }
    void clear(const QString& field) {
        // Empties the field by keyboard, so the screen sees an edit by the user and reacts as it
        // would to typing. On an empty field it changes nothing.
        auto* edit = shown<QLineEdit>(field);
        ASSERT_NE(edit, nullptr) << str(field);
        edit->setFocus();
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Backspace);
        QCoreApplication::processEvents();
    }
    void click(const QString& button) {
        // The event is sent to the button itself, whatever the scroll position.
        // clickThroughWindow() is used where it matters what lies under the pointer.
        auto* target = shown<QAbstractButton>(button);
        ASSERT_NE(target, nullptr) << str(button);
        QTest::mouseClick(target, Qt::LeftButton);
        QCoreApplication::processEvents();
    }
    // Opens the drop-down list whose name begins with the prefix and clicks the entry.
    void choose(const QString& prefix, const QString& entry) {
        // Looked up by prefix because the rest of the name changes with the choice:
        // "pedReferenceDrugField_" finds the list whether paracetamol or ondansetron is chosen.
        // Should several visible lists match, the last one is taken.
        QComboBox* combo = nullptr;
        for (QComboBox* candidate : m_view->findChildren<QComboBox*>()) {
            if (candidate->objectName().startsWith(prefix) &&
                candidate->isVisibleTo(m_view.get())) {
                combo = candidate;
            }
        }
        ASSERT_NE(combo, nullptr) << str(prefix);
        // findText() matches the whole entry, case included, and gives -1 when it is missing. The
        // entry must therefore be written in the language the view was opened with.
        const int index = combo->findText(entry);
        ASSERT_GE(index, 0) << str(entry);
        combo->showPopup();
        QAbstractItemView* list = combo->view();
        // visualRect() is in viewport coordinates, so the click has to go to the viewport and not
        // to the list widget. The popup must be open first for the row to have a place.
        const QRect where = list->visualRect(list->model()->index(index, 0));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, where.center());
        // Both conditions are needed: the index shows that the click took effect, the hidden list
        // that the popup is out of the way of the next step.
        ASSERT_TRUE(waitUntil([combo, index] {
            return combo->currentIndex() == index && !combo->view()->isVisible();
        })) << str(entry);
        ASSERT_TRUE(waitForAnimations());
    }

    // The shared example, for a form whose fields are empty: 10 kg at 15 mg/kg is 150 mg, and 120
    // mg in 5 mL is 24 mg/mL, so the exact volume is 6.25 mL. With the default 0.1 mL step this
    // shows as 6.3 mL, four times a day.
    void fillParacetamolLiquid() {
        type(QStringLiteral("pedDoseWeightField"), QStringLiteral("10"));
        type(QStringLiteral("pedDosePrescribedDoseField"), QStringLiteral("15"));
        type(QStringLiteral("pedDoseDosesPerDayField"), QStringLiteral("4"));
        type(QStringLiteral("pedDoseConcentrationAmountField"), QStringLiteral("120"));
        type(QStringLiteral("pedDoseConcentrationVolumeField"), QStringLiteral("5"));
    }
    void fillParacetamolEmergency() {
        type(QStringLiteral("pedEmergencyAgeYearsField"), QStringLiteral("2"));
        type(QStringLiteral("pedEmergencyWeightField"), QStringLiteral("10"));
        type(QStringLiteral("pedEmergencyConcentrationAmountField"), QStringLiteral("120"));
        type(QStringLiteral("pedEmergencyConcentrationVolumeField"), QStringLiteral("5"));
    }
    bool checked(const QString& button) const {
        // The chosen mode is told by the accessible description, the text a screen reader gets. It
        // is the same word in each language tested here. A button that is not on screen counts as
        // not selected.
        auto* target = shown<QAbstractButton>(button);
        return target && target->accessibleDescription() == QStringLiteral("selected");
    }

    // Holds the links the screen asked to open, so a test can read them without a browser
    // starting.
    std::shared_ptr<RecordingLauncher> m_launcher;
};

} // namespace

TEST_F(PediatricDoseScreenTest, TheCalculatorPathOpensTheReferenceModeFirst) {
    struct Row {
        const char* lang;
        const char* modes[3];
    };
    // The labels stand in the order of the buttons array below; the index ties the two together.
    const Row rows[] = {
        {"en", {"Calculate mg from drug", "Convert mg to mL", "Emergency regimens"}},
        {"de", {"mg aus Medikament berechnen", "mg in mL umrechnen", "Notfallschemata"}},
        {"tr", {"İlaçtan mg hesapla", "mg'yi mL'ye çevir", "Acil tedavi rejimleri"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.lang);
        open(QString::fromLatin1(row.lang));
        // The typed lookup proves that the path built this very screen class, not just some widget
        // with the same name.
        ASSERT_NE(shown<PediatricLiquidDoseScreen>(QStringLiteral("pedDoseScreen")), nullptr);
        EXPECT_TRUE(isShown(QStringLiteral("pedReferenceSafetyBanner")));
        EXPECT_TRUE(isShown(QStringLiteral("pedReferenceEmptyResult")));
        EXPECT_FALSE(isShown(QStringLiteral("pedDoseLiquidForm")));
        const QString buttons[] = {QStringLiteral("pedDoseReferenceModeButton"),
                                   QStringLiteral("pedDoseLiquidModeButton"),
                                   QStringLiteral("pedDoseEmergencyModeButton")};
        for (int i = 0; i < 3; ++i) {
            auto* button = shown<QAbstractButton>(buttons[i]);
            ASSERT_NE(button, nullptr);
            EXPECT_EQ(str(button->text()), row.modes[i]);
            // Comparing two booleans checks both sides at once: the first button must be selected
            // and the other two must not be.
            EXPECT_EQ(button->accessibleDescription() == QStringLiteral("selected"), i == 0);
        }
        // The first drug is chosen; its element key carries it.
        EXPECT_TRUE(isShown(QStringLiteral("pedReferenceDrugField_paracetamol")));
    }
}

TEST_F(PediatricDoseScreenTest, ReferenceResultsAndTheHandOverOfOralDrugs) {
    // The weight is text as typed, with the decimal mark a user of that language would use, and
    // the expected results are whole strings including unit and separator.
    struct Row {
        const char* lang;
        const char* weight;
        const char* drug; // as listed
        const char* primary;
        const char* perKg;
        QStringList warnings;
        bool handOver;
    };
    // The two warnings that each row has. A row lists more only when a maximum cut the dose or the
    // drug is not given by mouth. The order is the order on the card.
    const QStringList perDoseOral{"pedReferenceBasisWarning", "pedReferenceClinicalWarning"};
    // Each primary result is the weight times the range per kg. 20 kg at 10–15 gives 200–300 mg.
    // At 100 kg that would be 1000–1500, the upper end is cut to 1000, and equal ends are shown as
    // one number. Ceftriaxone at 45 kg gives 2250–4500, cut to 4000. 7.3 kg at 5–10 gives 36.5–73,
    // and 0.5 kg at 10 gives 5.
    const Row rows[] = {
        {"en", "20", "Paracetamol/acetaminophen", "200\u2013300 mg/dose", "10\u201315 mg/kg/dose",
         perDoseOral, true},
        {"en",
         "100",
         "Paracetamol/acetaminophen",
         "1000 mg/dose",
         "10\u201315 mg/kg/dose",
         {"pedReferenceBasisWarning", "pedReferenceMaximumWarning", "pedReferenceClinicalWarning"},
         true},
        {"en",
         "45",
         "Ceftriaxone",
         "2250\u20134000 mg/day",
         "50\u2013100 mg/kg/day",
         {"pedReferenceBasisWarning", "pedReferenceMaximumWarning", "pedReferenceParenteralWarning",
          "pedReferenceClinicalWarning"},
         false},
        {"de", "7,3", "Ibuprofen", "36,5\u201373 mg/Dosis", "5\u201310 mg/kg/Dosis", perDoseOral,
         true},
        {"tr", "0,5", "Azitromisin", "5 mg/gün", "10 mg/kg/gün", perDoseOral, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.lang) + " " + row.weight + " " + row.drug);
        open(QString::fromLatin1(row.lang));
        // Typed before the drug is chosen; choosing a drug leaves the weight in its field.
        type(QStringLiteral("pedReferenceWeightField"), QString::fromUtf8(row.weight));
        choose(QStringLiteral("pedReferenceDrugField_"), QString::fromUtf8(row.drug));
        click(QStringLiteral("pedReferenceCalculateButton"));
        ASSERT_TRUE(isShown(QStringLiteral("pedReferenceResultCard")));
        EXPECT_FALSE(isShown(QStringLiteral("pedReferenceEmptyResult")));
        EXPECT_EQ(str(textOf(QStringLiteral("pedReferencePrimaryResult"))), row.primary);
        EXPECT_EQ(str(textOf(QStringLiteral("pedReferenceMgKgRange"))), row.perKg);
        // The prefix also matches the fields, buttons and cards of this mode, so the names are cut
        // down to the warnings before the comparison. A warning too many fails as well as a
        // missing one.
        QStringList warnings = keysWith(QStringLiteral("pedReference"));
        warnings = warnings.filter(QStringLiteral("Warning"));
        EXPECT_EQ(warnings, row.warnings);
        // Only the oral drugs in the table offer the way into the liquid form; for ceftriaxone the
        // button must be absent.
        EXPECT_EQ(isShown(QStringLiteral("pedReferenceOpenLiquidButton")), row.handOver);
    }
    // The maximum warning names the cap in the row's unit.
    open(QStringLiteral("en"));
    // 100 kg is the largest weight accepted, which makes it a sure way to reach a drug's upper
    // limit.
    type(QStringLiteral("pedReferenceWeightField"), QStringLiteral("100"));
    choose(QStringLiteral("pedReferenceDrugField_"), QStringLiteral("Amoxicillin"));
    click(QStringLiteral("pedReferenceCalculateButton"));
    // Only the opening sentence is pinned, so advice that follows it in the same warning may
    // change without breaking this check.
    EXPECT_TRUE(
        textsUnder(QStringLiteral("pedReferenceMaximumWarning"))
            .join(' ')
            .startsWith(QStringLiteral("The common upper limit of 4000 mg/day was applied.")));

    // Pressing the hand-over opens the liquid form with the weight and nothing else.
    open(QStringLiteral("en"));
    // Typed with a comma although the view is English. The liquid field must then show "12.5", so
    // the hand-over passes on the number written in the view's language and not the raw text.
    type(QStringLiteral("pedReferenceWeightField"), QStringLiteral("12,5"));
    click(QStringLiteral("pedReferenceCalculateButton"));
    click(QStringLiteral("pedReferenceOpenLiquidButton"));
    EXPECT_TRUE(checked(QStringLiteral("pedDoseLiquidModeButton")));
    EXPECT_FALSE(checked(QStringLiteral("pedDoseReferenceModeButton")));
    // Asserted before the next line reads through the pointer; without the liquid form there would
    // be nothing to read.
    ASSERT_NE(shown<QLineEdit>(QStringLiteral("pedDoseWeightField")), nullptr);
    EXPECT_EQ(str(shown<QLineEdit>(QStringLiteral("pedDoseWeightField"))->text()), "12.5");
    // An empty dose and the empty card show that the reference range is not taken over as a
    // prescription: the user has to enter the dose.
    EXPECT_TRUE(shown<QLineEdit>(QStringLiteral("pedDosePrescribedDoseField"))->text().isEmpty());
    EXPECT_TRUE(isShown(QStringLiteral("pedDoseEmptyResult")));
}

TEST_F(PediatricDoseScreenTest, ReferenceErrorsAndEditsReturnToTheEmptyCard) {
    open(QStringLiteral("en"));
    // No input, zero, just below and just above the limits, and a text that is no number. "1.2.3"
    // must be refused as a whole: read as 1.2 or 1.23 it would lie in the allowed range and give a
    // result.
    for (const char* weight : {"", "0", "0.4", "100.5", "1.2.3"}) {
        SCOPED_TRACE(weight);
        // The field keeps the refused text of the round before, and the new one would be added to
        // it.
        clear(QStringLiteral("pedReferenceWeightField"));
        type(QStringLiteral("pedReferenceWeightField"), QString::fromLatin1(weight));
        click(QStringLiteral("pedReferenceCalculateButton"));
        EXPECT_EQ(str(textOf(QStringLiteral("pedReferenceValidationErrorText"))),
                  "Weight must be between 0.5 and 100 kg.");
        EXPECT_TRUE(isShown(QStringLiteral("pedReferenceEmptyResult")));
    }
    // Letters never reach the field.
    clear(QStringLiteral("pedReferenceWeightField"));
    // The refused keys leave no gap, so the digits join to "20". This first edit also takes the
    // error of the last round away, before anything is calculated.
    type(QStringLiteral("pedReferenceWeightField"), QStringLiteral("2a0-"));
    EXPECT_EQ(str(shown<QLineEdit>(QStringLiteral("pedReferenceWeightField"))->text()), "20");
    EXPECT_FALSE(isShown(QStringLiteral("pedReferenceValidationError")));
    click(QStringLiteral("pedReferenceCalculateButton"));
    ASSERT_TRUE(isShown(QStringLiteral("pedReferenceResultCard")));
    // A new drug clears the result instead of computing again.
    choose(QStringLiteral("pedReferenceDrugField_"), QStringLiteral("Ondansetron"));
    EXPECT_TRUE(isShown(QStringLiteral("pedReferenceEmptyResult")));
    EXPECT_TRUE(isShown(QStringLiteral("pedReferenceDrugField_ondansetron")));
    // The weight of 20 kg is still in its field: a new drug drops the result but not the input, so
    // pressing the button is enough.
    click(QStringLiteral("pedReferenceCalculateButton"));
    EXPECT_EQ(str(textOf(QStringLiteral("pedReferencePrimaryResult"))), "2\u20133 mg/dose");
    EXPECT_FALSE(isShown(QStringLiteral("pedReferenceOpenLiquidButton")));
    // Reset brings back the first drug as well as an empty weight and the empty card.
    click(QStringLiteral("pedReferenceResetButton"));
    EXPECT_TRUE(isShown(QStringLiteral("pedReferenceDrugField_paracetamol")));
    EXPECT_TRUE(shown<QLineEdit>(QStringLiteral("pedReferenceWeightField"))->text().isEmpty());
    EXPECT_TRUE(isShown(QStringLiteral("pedReferenceEmptyResult")));
}

// A paste a dosing field cannot take whole is refused: the field keeps its number, a result
// stays as it was, and the field shows the unreadable-number mark; "-10" never becomes 10.
TEST_F(PediatricDoseScreenTest, DosingFieldsRefuseAPasteTheyCannotTakeWhole) {
    // Pastes at the end of what is there, with nothing selected, so the outcome depends on the old
    // text: "20" plus ",5" is "20,5". The key press is used so that the field's own handling of a
    // paste runs, which setText() would pass by.
    const auto paste = [this](const QString& field, const QString& text) {
        auto* edit = shown<QLineEdit>(field);
        ASSERT_NE(edit, nullptr) << str(field);
        edit->setFocus();
        edit->end(false);
        QGuiApplication::clipboard()->setText(text);
        QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
        QCoreApplication::processEvents();
    };
    // Each field has its mark beside it under the same parent, and all marks share one name, so
    // the search starts at the field's parent. A missing or hidden mark gives an empty string;
    // there is no ASSERT here because that works only in functions returning void.
    const auto markOf = [this](const QString& field) -> QString {
        auto* edit = shown<QLineEdit>(field);
        auto* mark =
            edit ? edit->parentWidget()->findChild<TextLabel*>(QStringLiteral("doseFieldMark"))
                 : nullptr;
        return mark && mark->isVisibleTo(m_view.get()) ? mark->text() : QString();
    };
    open(QStringLiteral("de"));
    type(QStringLiteral("pedReferenceWeightField"), QStringLiteral("20"));
    click(QStringLiteral("pedReferenceCalculateButton"));
    ASSERT_TRUE(isShown(QStringLiteral("pedReferenceResultCard")));
    // Dropping just the minus sign would turn 20 into 2010. The field stays at 20, so the card
    // still belongs to the number shown and may stay.
    paste(QStringLiteral("pedReferenceWeightField"), QStringLiteral("-10"));
    EXPECT_EQ(str(shown<QLineEdit>(QStringLiteral("pedReferenceWeightField"))->text()), "20");
    EXPECT_EQ(str(markOf(QStringLiteral("pedReferenceWeightField"))), "Keine lesbare Zahl");
    EXPECT_TRUE(isShown(QStringLiteral("pedReferenceResultCard")));
    // A paste it can take goes in whole and clears the result, as typing does.
    paste(QStringLiteral("pedReferenceWeightField"), QStringLiteral(",5"));
    EXPECT_EQ(str(shown<QLineEdit>(QStringLiteral("pedReferenceWeightField"))->text()), "20,5");
    EXPECT_TRUE(isShown(QStringLiteral("pedReferenceEmptyResult")));

    // Whole-number fields refuse a decimal paste.
    click(QStringLiteral("pedDoseLiquidModeButton"));
    type(QStringLiteral("pedDoseDosesPerDayField"), QStringLiteral("4"));
    // Filtering out the point would leave "45" doses a day. Refusing the paste keeps the 4 and
    // shows the mark.
    paste(QStringLiteral("pedDoseDosesPerDayField"), QStringLiteral(".5"));
    EXPECT_EQ(str(shown<QLineEdit>(QStringLiteral("pedDoseDosesPerDayField"))->text()), "4");
    EXPECT_EQ(str(markOf(QStringLiteral("pedDoseDosesPerDayField"))), "Keine lesbare Zahl");
    // The digits inside the text are not picked out either: an empty field stays empty. The
    // property carries the same warning state as the visible mark.
    paste(QStringLiteral("pedDoseWeightField"), QStringLiteral("abc1e30"));
    EXPECT_TRUE(shown<QLineEdit>(QStringLiteral("pedDoseWeightField"))->text().isEmpty());
    EXPECT_TRUE(
        shown<QLineEdit>(QStringLiteral("pedDoseWeightField"))->property("inputWarning").toBool());

    click(QStringLiteral("pedDoseEmergencyModeButton"));
    // Keeping only the digits would give 15, an age the form accepts, so the error would not show
    // later.
    paste(QStringLiteral("pedEmergencyAgeYearsField"), QStringLiteral("1,5"));
    EXPECT_TRUE(shown<QLineEdit>(QStringLiteral("pedEmergencyAgeYearsField"))->text().isEmpty());
    EXPECT_EQ(str(markOf(QStringLiteral("pedEmergencyAgeYearsField"))), "Keine lesbare Zahl");
    // A key the field does not take still does nothing, without a mark.
    type(QStringLiteral("pedEmergencyWeightField"), QStringLiteral("-1"));
    EXPECT_EQ(str(shown<QLineEdit>(QStringLiteral("pedEmergencyWeightField"))->text()), "1");
    EXPECT_TRUE(markOf(QStringLiteral("pedEmergencyWeightField")).isEmpty());
}

TEST_F(PediatricDoseScreenTest, LiquidFormShowsTheCardInEachLanguage) {
    struct Row {
        const char* lang;
        const char* primary;
        const char* mg;
        QStringList metrics;
        const char* concentration;
        const char* rounding;
    };
    // From the example values: 10 kg at 15 mg/kg is 150 mg, which is 6.25 mL at 24 mg/mL, measured
    // as 6.3 mL. The mg beside the result belongs to the measured volume, 6.3 × 24 = 151.2. The
    // daily dose uses the target, 4 × 150 = 600 mg, the daily volume the measured one, 4 × 6.3 =
    // 25.2 mL. The rounding is 0.05 of 6.25, or +0.8%.
    const Row rows[] = {
        {"en",
         "6.3 mL/dose",
         "151.2 mg",
         {"Target dose", "150 mg", "Exact volume", "6.25 mL", "Daily dose", "600 mg",
          "Daily volume", "25.2 mL"},
         "Concentration: 120 mg / 5 mL (24 mg/mL)",
         "Rounding: 0.1 mL (+0.8%)"},
        {"de",
         "6,3 mL/Gabe",
         "151,2 mg",
         {"Zieldosis", "150 mg", "Exaktes Volumen", "6,25 mL", "Tagesdosis", "600 mg",
          "Tagesvolumen", "25,2 mL"},
         "Konzentration: 120 mg / 5 mL (24 mg/mL)",
         "Rundung: 0,1 mL (+0,8%)"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.lang);
        open(QString::fromLatin1(row.lang));
        click(QStringLiteral("pedDoseLiquidModeButton"));
        ASSERT_TRUE(isShown(QStringLiteral("pedDoseSafetyBanner")));
        fillParacetamolLiquid();
        click(QStringLiteral("pedDoseCalculateButton"));
        ASSERT_TRUE(isShown(QStringLiteral("pedDoseResultCard")));
        EXPECT_EQ(str(textOf(QStringLiteral("pedDosePrimaryResult"))), row.primary);
        EXPECT_EQ(str(textOf(QStringLiteral("pedDosePrimaryMg"))), row.mg);
        // Labels and values form one flat list, so this checks that each value stands right after
        // its own label.
        EXPECT_EQ(textsUnder(QStringLiteral("pedDoseMetrics")), row.metrics);
        EXPECT_EQ(str(textsUnder(QStringLiteral("pedDoseConcentrationLine")).join(' ')),
                  row.concentration);
        EXPECT_EQ(str(textsUnder(QStringLiteral("pedDoseRoundingLine")).join(' ')), row.rounding);
        // No maximum was entered, and the optional section is still closed.
        EXPECT_FALSE(isShown(QStringLiteral("pedDoseMaxSingleField")));
        // With no maximum entered the card has to say that none was checked, and it must be the
        // only warning.
        EXPECT_EQ(keysWith(QStringLiteral("pedDose")).filter(QStringLiteral("Warning")),
                  QStringList{"pedDoseMaximumUncheckedWarning"});

        // One character typed anywhere shows the empty card again.
        type(QStringLiteral("pedDoseConcentrationVolumeField"), QStringLiteral("0"));
        EXPECT_TRUE(isShown(QStringLiteral("pedDoseEmptyResult")));
        EXPECT_FALSE(isShown(QStringLiteral("pedDoseResultCard")));
    }
}

TEST_F(PediatricDoseScreenTest, LiquidFormMessagesAndItsOptionalSection) {
    open(QStringLiteral("en"));
    click(QStringLiteral("pedDoseLiquidModeButton"));
    // With everything empty only the weight message appears, so the weight is reported ahead of
    // the other missing fields.
    click(QStringLiteral("pedDoseCalculateButton"));
    EXPECT_EQ(str(textOf(QStringLiteral("pedDoseValidationErrorText"))),
              "Weight must be between 0.5 and 100 kg.");
    EXPECT_TRUE(isShown(QStringLiteral("pedDoseEmptyResult")));

    // Fills the empty fields and, with the first edit, takes the message away; no calculation is
    // needed for that.
    fillParacetamolLiquid();
    EXPECT_FALSE(isShown(QStringLiteral("pedDoseValidationError")));
    // Doses per day takes digits only: "2.5" arrives as 25.
    clear(QStringLiteral("pedDoseDosesPerDayField"));
    type(QStringLiteral("pedDoseDosesPerDayField"), QStringLiteral("2.5"));
    EXPECT_EQ(str(shown<QLineEdit>(QStringLiteral("pedDoseDosesPerDayField"))->text()), "25");
    // 25 is one above the limit of 24, so the lost point leads to a message and not to a result.
    click(QStringLiteral("pedDoseCalculateButton"));
    EXPECT_EQ(str(textOf(QStringLiteral("pedDoseValidationErrorText"))),
              "Doses per day must be a whole number between 1 and 24.");
    clear(QStringLiteral("pedDoseDosesPerDayField"));
    type(QStringLiteral("pedDoseDosesPerDayField"), QStringLiteral("4"));

    // The optional section opens; a 0 in a maximum is refused, a real one caps the dose.
    click(QStringLiteral("pedDoseOptionalSectionHeader"));
    ASSERT_TRUE(isShown(QStringLiteral("pedDoseMaxSingleField")));
    // An empty maximum means that there is none, but a typed 0 is an entry and is refused. It must
    // not be taken for "no limit".
    type(QStringLiteral("pedDoseMaxSingleField"), QStringLiteral("0"));
    click(QStringLiteral("pedDoseCalculateButton"));
    EXPECT_EQ(str(textOf(QStringLiteral("pedDoseValidationErrorText"))),
              "An entered maximum dose must be greater than zero.");
    clear(QStringLiteral("pedDoseMaxSingleField"));
    // Below the 150 mg target, so the cap has to act. 5.8 mL holds 139.2 mg, which stays under
    // 140; 5.9 mL would hold 141.6 mg.
    type(QStringLiteral("pedDoseMaxSingleField"), QStringLiteral("140"));
    click(QStringLiteral("pedDoseCalculateButton"));
    // 150 mg capped at 140 mg: 5.83 mL exact, 5.8 mL measured without passing the maximum.
    EXPECT_EQ(str(textOf(QStringLiteral("pedDosePrimaryResult"))), "5.8 mL/dose");
    // The cap warning takes the place of the one about an unchecked maximum, because a maximum is
    // there now.
    EXPECT_EQ(keysWith(QStringLiteral("pedDose")).filter(QStringLiteral("Warning")),
              (QStringList{"pedDoseCapWarning"}));

    // A new increment clears the result; reset restores the first choices and keeps the mode.
    choose(QStringLiteral("pedDoseRoundingField_"), QStringLiteral("0.5 mL"));
    EXPECT_TRUE(isShown(QStringLiteral("pedDoseRoundingField_0.5")));
    EXPECT_TRUE(isShown(QStringLiteral("pedDoseEmptyResult")));
    choose(QStringLiteral("pedDoseBasisField_"), QStringLiteral("Fixed mg per dose"));
    EXPECT_TRUE(isShown(QStringLiteral("pedDoseBasisField_fixedMgPerDose")));
    // The mode is kept, and the optional section stays open too: its field can still be found
    // below, and it is empty.
    click(QStringLiteral("pedDoseResetButton"));
    EXPECT_TRUE(isShown(QStringLiteral("pedDoseRoundingField_0.1")));
    EXPECT_TRUE(isShown(QStringLiteral("pedDoseBasisField_mgPerKgPerDose")));
    EXPECT_TRUE(shown<QLineEdit>(QStringLiteral("pedDoseMaxSingleField"))->text().isEmpty());
    EXPECT_TRUE(checked(QStringLiteral("pedDoseLiquidModeButton")));
}

TEST_F(PediatricDoseScreenTest, ModeSwitchesKeepTheLiquidFormButRestartThePanels) {
    open(QStringLiteral("en"));
    // Typed only to show further down that it is gone after two mode switches.
    type(QStringLiteral("pedReferenceWeightField"), QStringLiteral("20"));
    click(QStringLiteral("pedDoseLiquidModeButton"));
    fillParacetamolLiquid();
    click(QStringLiteral("pedDoseCalculateButton"));
    ASSERT_EQ(str(textOf(QStringLiteral("pedDosePrimaryResult"))), "6.3 mL/dose");

    click(QStringLiteral("pedDoseEmergencyModeButton"));
    EXPECT_TRUE(checked(QStringLiteral("pedDoseEmergencyModeButton")));
    // Likewise a value that must not survive leaving the emergency mode.
    type(QStringLiteral("pedEmergencyWeightField"), QStringLiteral("10"));
    click(QStringLiteral("pedDoseLiquidModeButton"));
    // Nothing is pressed between the switch and this check: the liquid form kept its result and
    // not just its fields.
    EXPECT_EQ(str(textOf(QStringLiteral("pedDosePrimaryResult"))), "6.3 mL/dose");
    EXPECT_EQ(str(shown<QLineEdit>(QStringLiteral("pedDoseConcentrationAmountField"))->text()),
              "120");

    // This panel starts anew, with the first drug and no weight, so an old weight cannot be taken
    // for one just entered.
    click(QStringLiteral("pedDoseReferenceModeButton"));
    EXPECT_TRUE(shown<QLineEdit>(QStringLiteral("pedReferenceWeightField"))->text().isEmpty());
    EXPECT_TRUE(isShown(QStringLiteral("pedReferenceDrugField_paracetamol")));
    click(QStringLiteral("pedDoseEmergencyModeButton"));
    EXPECT_TRUE(shown<QLineEdit>(QStringLiteral("pedEmergencyWeightField"))->text().isEmpty());

    // A new language relabels what was typed instead of dropping it.
    click(QStringLiteral("pedDoseLiquidModeButton"));
    // The language changes in the open view, without open(), which would build an empty form and
    // hide a loss. The result appears in German with a decimal comma, and the fields keep their
    // content.
    setLang(QStringLiteral("de"));
    QCoreApplication::processEvents();
    EXPECT_EQ(str(textOf(QStringLiteral("pedDosePrimaryResult"))), "6,3 mL/Gabe");
    EXPECT_EQ(str(shown<QLineEdit>(QStringLiteral("pedDoseWeightField"))->text()), "10");
}

TEST_F(PediatricDoseScreenTest, EmergencyRegimensFromAgeWeightAndChoices) {
    // Null pointers choose the path: no indication leaves the first one in place, and no label
    // strength means that the row must show no concentration fields at all.
    struct Row {
        const char* lang;
        const char* indication; // as listed; none keeps the first
        const char* years;
        const char* weight;
        const char* labelMg; // per 5 mL, typed when the row is oral
        const char* kind;
        const char* primary;
        const char* volume; // "" when none is shown
        const char* secondary;
    };
    // 10 kg gives 150 mg, or 6.25 mL at 120 mg in 5 mL. 12.5 kg gives 187.5 mg, or 7.8125 mL,
    // shown with three decimals and not rounded to a measuring step as in the liquid form. For
    // pertussis 200 mg in 5 mL is 5 mL on day 1; half of it, 100 mg or 2.5 mL, follows on days 2
    // to 5.
    const Row rows[] = {
        {"en", nullptr, "2", "10", "120", "Administration dose", "150 mg", "6.25 mL", ""},
        {"de", nullptr, "2", "12,5", "120", "Verabreichungsdosis", "187,5 mg", "7,813 mL", ""},
        {"en", "Moderate/severe acute asthma", "6", "20", nullptr, "Administration dose",
         "12 puffs (1200 mcg)", "", ""},
        {"en", "Pertussis - age 6 months and older", "2", "20", "200", "Day 1 dose", "200 mg",
         "5 mL", "Days 2-5 dose: 100 mg (2.5 mL; 0.5 x 5 mL)"},
        {"en", "Anaphylaxis", "1", "5", nullptr, "Administration dose", "0.1 mg", "", ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.lang) + " " + (row.indication ? row.indication : "first"));
        open(QString::fromLatin1(row.lang));
        click(QStringLiteral("pedDoseEmergencyModeButton"));
        // Chosen before anything is typed, since the indication decides which fields the form has.
        if (row.indication) {
            choose(QStringLiteral("pedEmergencyIndicationField_"),
                   QString::fromUtf8(row.indication));
        }
        // The months field stays empty in each row; whole years are enough for a result.
        type(QStringLiteral("pedEmergencyAgeYearsField"), QString::fromLatin1(row.years));
        type(QStringLiteral("pedEmergencyWeightField"), QString::fromLatin1(row.weight));
        // Checked in both directions: the fields must be there for a row with a label strength and
        // absent for a row without one.
        EXPECT_EQ(isShown(QStringLiteral("pedEmergencyConcentrationAmountField")),
                  row.labelMg != nullptr);
        if (row.labelMg) {
            type(QStringLiteral("pedEmergencyConcentrationAmountField"),
                 QString::fromLatin1(row.labelMg));
            type(QStringLiteral("pedEmergencyConcentrationVolumeField"), QStringLiteral("5"));
        }
        click(QStringLiteral("pedEmergencyCalculateButton"));
        // If the form refuses the input, its own message is printed with the failure and tells
        // which field was at fault.
        ASSERT_TRUE(isShown(QStringLiteral("pedEmergencyResultCard")))
            << str(textOf(QStringLiteral("pedEmergencyValidationErrorText")));
        EXPECT_EQ(str(textOf(QStringLiteral("pedEmergencyPrimaryKind"))), row.kind);
        EXPECT_EQ(str(textOf(QStringLiteral("pedEmergencyPrimaryDose"))), row.primary);
        const QString volume = textOf(QStringLiteral("pedEmergencyPrimaryVolume"));
        EXPECT_EQ(str(volume == QStringLiteral("<none>") ? QString() : volume), row.volume);
        const QString secondary = textOf(QStringLiteral("pedEmergencySecondaryDoseText"));
        EXPECT_EQ(str(secondary == QStringLiteral("<none>") ? QString() : secondary),
                  row.secondary);
        EXPECT_TRUE(isShown(QStringLiteral("pedEmergencyClinicalWarning")));
        // Whatever the regimen, the card names at least one source.
        EXPECT_FALSE(keysWith(QStringLiteral("pedEmergencySource_")).isEmpty());
    }
}

// The indication list is the kit's select with the list every select opens; choosing from
// it through the window leaves the page where it was: the list stays under the pointer.
TEST_F(PediatricDoseScreenTest, ChoosingAnIndicationKeepsThePageWhereItWas) {
    // Looked up anew after each choice, because the card is rebuilt and an earlier pointer may
    // belong to a list that has been replaced.
    const auto indication = [this] {
        QComboBox* found = nullptr;
        for (QComboBox* combo : m_view->findChildren<QComboBox*>()) {
            if (combo->objectName().startsWith(QStringLiteral("pedEmergencyIndicationField_")) &&
                combo->isVisibleTo(m_view.get())) {
                found = combo;
            }
        }
        return found;
    };
    // Walks up from the widget itself to the nearest scroll area, or gives null when there is
    // none.
    const auto pageOf = [](QWidget* widget) -> QScrollArea* {
        for (QWidget* up = widget; up; up = up->parentWidget()) {
            if (auto* area = qobject_cast<QScrollArea*>(up)) {
                return area;
            }
        }
        return nullptr;
    };
    // A select box with nothing set on it, as the measure for how the kit draws its entries.
    SelectBox plain;
    ScreenshotSeries series;
    series.applyTheme = [this](bool dark) {
        setDark(dark);
    };
    series.run([&](const ScreenshotCase& shot) {
        // The low window makes the page taller than its view; without room to scroll, the position
        // checks below would prove nothing.
        open(shot.lang, shot.width, 700);
        click(QStringLiteral("pedDoseEmergencyModeButton"));
        ASSERT_TRUE(waitForAnimations());
        QComboBox* combo = indication();
        ASSERT_NE(combo, nullptr);
        EXPECT_NE(qobject_cast<SelectBox*>(combo), nullptr);
        const QAbstractItemDelegate* delegate = combo->view()->itemDelegate();
        const QAbstractItemDelegate* plainDelegate = plain.view()->itemDelegate();
        // typeid on the objects, not on the pointers, compares their real classes: the list must
        // use the delegate of every other select and not one of its own.
        EXPECT_EQ(typeid(*delegate), typeid(*plainDelegate));
        QScrollArea* page = pageOf(combo);
        ASSERT_NE(page, nullptr);
        // The list a little below the top of the window, the page scrolled to it.
        const int comboTop = combo->mapTo(page->widget(), QPoint(0, 0)).y();
        // Leaves about 200 pixels above the list: one at 900 scrolls the page to 700, one at 150
        // leaves it at 0. The scroll bar limits the value at its other end, so the position is
        // read back afterwards and not taken from this sum.
        page->verticalScrollBar()->setValue(std::max(0, comboTop - 200));
        QCoreApplication::processEvents();
        const int scrolled = page->verticalScrollBar()->value();
        // Measured in window coordinates, which is where the user's pointer is. The later checks
        // compare with this and not with the place on the page.
        const int shownAt = combo->mapTo(m_view.get(), QPoint(0, 0)).y();
        const QString name = QStringLiteral("ped_emergency_indications_") + shot.tag();
        expectScreenshot(m_view.get(), name + QStringLiteral("_before"), shot.dark);

        // Opens the list through the window and clicks an entry; the list's picture first.
        const auto chooseThroughTheList = [&](QComboBox* box, int entry, const QString& picture) {
            // Sent through the window, so it reaches whatever really lies at that point, and the
            // list opens as it does for a user; choose() opens it by a call instead.
            clickThroughWindow(box, box->rect().center());
            // The choice rebuilds the card: the old list goes with it.
            QPointer<QAbstractItemView> list = box->view();
            ASSERT_TRUE(waitUntil([list] { return list && list->isVisible(); }));
            ASSERT_TRUE(waitForAnimations());
            if (!picture.isEmpty()) {
                grabToPng(list->window(), picture);
            }
            // Read before the click, while the box is sure to exist; the choice may replace it.
            const QString chosen = box->itemText(entry);
            const QRect where = list->visualRect(list->model()->index(entry, 0));
            clickThroughWindow(list->viewport(), where.center());
            // Waits for the new list to show the chosen text and for the old popup to be hidden or
            // destroyed. The QPointer turns null on destruction, which counts as closed.
            ASSERT_TRUE(waitUntil([&] {
                QComboBox* now = indication();
                return now && now->currentText() == chosen && (!list || !list->isVisible());
            }));
            // Any late layout or scrolling has to be over before the caller measures the position.
            ASSERT_TRUE(waitForAnimations());
            QCoreApplication::processEvents();
        };
        chooseThroughTheList(combo, 2, name);
        // The card above the list changes with the choice (the dosing weight note goes): the
        // list is where it was on screen all the same.
        QComboBox* after = indication();
        ASSERT_NE(after, nullptr);
        // These two checks belong together: the list is at the same height in the window although
        // the scroll value differs, so the page was scrolled by what the content above it lost.
        EXPECT_EQ(after->mapTo(m_view.get(), QPoint(0, 0)).y(), shownAt);
        EXPECT_NE(page->verticalScrollBar()->value(), scrolled);
        expectScreenshot(m_view.get(), name + QStringLiteral("_chosen"), shot.dark);
        // Back to the first entry: the note comes back above, the page grows, and the list
        // still stays put, the page scrolled back as it was.
        chooseThroughTheList(after, 0, QString());
        QComboBox* back = indication();
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(back->mapTo(m_view.get(), QPoint(0, 0)).y(), shownAt);
        // Going there and back must not drift: the scroll value is exactly the first one again.
        EXPECT_EQ(page->verticalScrollBar()->value(), scrolled);
    });
}

TEST_F(PediatricDoseScreenTest, EmergencyChoicesNarrowAndEmptyTheLabelFields) {
    open(QStringLiteral("en"));
    click(QStringLiteral("pedDoseEmergencyModeButton"));
    // The untouched form: the age is checked first.
    click(QStringLiteral("pedEmergencyCalculateButton"));
    EXPECT_EQ(str(textOf(QStringLiteral("pedEmergencyValidationErrorText"))),
              "Age must be 0-17 years and the months field must be 0-11.");
    EXPECT_TRUE(isShown(QStringLiteral("pedEmergencyDosingWeightWarning")));

    // A new indication clears the old error and brings its own first drug and route, so the form
    // never keeps a drug from another list.
    choose(QStringLiteral("pedEmergencyIndicationField_"), QStringLiteral("Severe croup"));
    EXPECT_FALSE(isShown(QStringLiteral("pedEmergencyValidationError")));
    EXPECT_TRUE(isShown(QStringLiteral("pedEmergencyDrugField_dexamethasone")));
    EXPECT_TRUE(isShown(QStringLiteral("pedEmergencyRouteField_oral")));
    EXPECT_FALSE(isShown(QStringLiteral("pedEmergencyDosingWeightWarning")));
    auto* route = shown<QComboBox>(QStringLiteral("pedEmergencyRouteField_oral"));
    ASSERT_NE(route, nullptr);
    QStringList routes;
    // Read from the list itself: it must hold the routes of this drug only, in this order.
    for (int i = 0; i < route->count(); ++i) {
        routes.append(route->itemText(i));
    }
    EXPECT_EQ(routes, (QStringList{"Oral", "IM", "IV"}));

    type(QStringLiteral("pedEmergencyAgeYearsField"), QStringLiteral("3"));
    type(QStringLiteral("pedEmergencyWeightField"), QStringLiteral("15"));
    type(QStringLiteral("pedEmergencyConcentrationAmountField"), QStringLiteral("2"));
    type(QStringLiteral("pedEmergencyConcentrationVolumeField"), QStringLiteral("1"));
    click(QStringLiteral("pedEmergencyCalculateButton"));
    // 0.6 mg/kg for 15 kg: 9 mg, 4.5 mL of a 2 mg/mL solution.
    EXPECT_EQ(str(textOf(QStringLiteral("pedEmergencyPrimaryDose"))), "9 mg");
    EXPECT_EQ(str(textOf(QStringLiteral("pedEmergencyPrimaryVolume"))), "4.5 mL");

    // The entry reads "IM" while the name carries the key "intramuscular": names do not depend on
    // the language or the short form shown.
    choose(QStringLiteral("pedEmergencyRouteField_"), QStringLiteral("IM"));
    EXPECT_TRUE(isShown(QStringLiteral("pedEmergencyRouteField_intramuscular")));
    EXPECT_TRUE(isShown(QStringLiteral("pedEmergencyEmptyResult")));
    EXPECT_FALSE(isShown(QStringLiteral("pedEmergencyConcentrationAmountField")));
    // The weight belongs to the patient and not to the product, so it survives the change of
    // route.
    EXPECT_EQ(str(shown<QLineEdit>(QStringLiteral("pedEmergencyWeightField"))->text()), "15");
    // Back to oral: the label fields were emptied by the route change.
    choose(QStringLiteral("pedEmergencyRouteField_"), QStringLiteral("Oral"));
    EXPECT_TRUE(
        shown<QLineEdit>(QStringLiteral("pedEmergencyConcentrationAmountField"))->text().isEmpty());

    choose(QStringLiteral("pedEmergencyIndicationField_"), QStringLiteral("Cardiac arrest"));
    EXPECT_TRUE(isShown(QStringLiteral("pedEmergencyDrugField_epinephrine")));
    EXPECT_TRUE(isShown(QStringLiteral("pedEmergencyRouteField_intravenous")));
    EXPECT_FALSE(isShown(QStringLiteral("pedEmergencyConcentrationAmountField")));
    // Age and weight from the croup case are still in place, so the result comes without typing:
    // 15 kg gives 0.15 mg.
    click(QStringLiteral("pedEmergencyCalculateButton"));
    EXPECT_EQ(str(textOf(QStringLiteral("pedEmergencyPrimaryDose"))), "0.15 mg");
    // Both warnings must be there, the high-alert one first.
    EXPECT_EQ(keysWith(QStringLiteral("pedEmergency")).filter(QStringLiteral("Warning")),
              (QStringList{"pedEmergencyHighAlertWarning", "pedEmergencyClinicalWarning"}));
    EXPECT_TRUE(isShown(QStringLiteral("pedEmergencyPreparation_epinephrineIvIo0Point1MgPerMl")));

    // A source card opens its guideline page.
    const QStringList sources = keysWith(QStringLiteral("pedEmergencySource_"));
    ASSERT_FALSE(sources.isEmpty());
    click(sources.first());
    // The link may be opened a moment after the click, so the test waits for the record instead of
    // reading it at once.
    ASSERT_TRUE(waitUntil([this] { return !m_launcher->opened.isEmpty(); }));
    EXPECT_EQ(m_launcher->opened.first().scheme(), QStringLiteral("https"));

    // Unlike a change of indication, reset also empties the patient's own data and returns to the
    // first indication and drug.
    click(QStringLiteral("pedEmergencyResetButton"));
    EXPECT_TRUE(isShown(QStringLiteral("pedEmergencyIndicationField_acutePain")));
    EXPECT_TRUE(isShown(QStringLiteral("pedEmergencyDrugField_paracetamol")));
    EXPECT_TRUE(shown<QLineEdit>(QStringLiteral("pedEmergencyAgeYearsField"))->text().isEmpty());
}

TEST_F(PediatricDoseScreenTest, WidthsSwitchTheLayouts) {
    struct Row {
        int width;
        bool modesInARow;
        bool cardsSideBySide;
        bool pairsSideBySide;
    };
    // The page's column is the window less its margins and the scroll bar.
    const Row rows[] = {
        {1280, true, true, true},  {1000, true, true, true},   {860, true, false, true},
        {600, false, false, true}, {400, false, false, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.width);
        open(QStringLiteral("en"), row.width);
        click(QStringLiteral("pedDoseLiquidModeButton"));
        // Positions are compared below, so nothing may still be moving.
        ASSERT_TRUE(waitForAnimations());
        auto* reference = shown(QStringLiteral("pedDoseReferenceModeButton"));
        auto* liquid = shown(QStringLiteral("pedDoseLiquidModeButton"));
        ASSERT_TRUE(reference && liquid);
        EXPECT_EQ(reference->y() == liquid->y(), row.modesInARow);
        auto* cards = shown(QStringLiteral("pedDoseCards"));
        ASSERT_NE(cards, nullptr);
        // Direct children only, because a deeper search would return fields inside the cards. The
        // first and last child stand for the two cards; equal heights mean side by side.
        const QWidget* input = cards->findChildren<QWidget*>(Qt::FindDirectChildrenOnly).first();
        const QWidget* result = cards->findChildren<QWidget*>(Qt::FindDirectChildrenOnly).last();
        EXPECT_EQ(input->y() == result->y(), row.cardsSideBySide);
        auto* dose = shown(QStringLiteral("pedDosePrescribedDoseField"));
        auto* perDay = shown(QStringLiteral("pedDoseDosesPerDayField"));
        // The two fields sit in different parents, so their own y() values cannot be compared;
        // both are mapped to the view first.
        EXPECT_EQ(dose->mapTo(m_view.get(), QPoint()).y() ==
                      perDay->mapTo(m_view.get(), QPoint()).y(),
                  row.pairsSideBySide);
    }
}

TEST_F(PediatricDoseScreenTest, TheWheelOverAClosedListScrollsThePageNotTheValue) {
    // Small enough for the page to need scrolling, otherwise the scroll bar could not move and the
    // last check would fail.
    open(QStringLiteral("en"), 400, 600);
    auto* combo = shown<QComboBox>(QStringLiteral("pedReferenceDrugField_paracetamol"));
    ASSERT_NE(combo, nullptr);
    auto* scroll = shown<QScrollArea>(QStringLiteral("pedDoseScroll"));
    ASSERT_NE(scroll, nullptr);
    const int before = scroll->verticalScrollBar()->value();
    // Turned downwards, which would move an ordinary closed combo box to a later entry. The first
    // one must stay, and the page has to move instead.
    turnWheelOver(combo, -3);
    QCoreApplication::processEvents();
    EXPECT_EQ(combo->currentIndex(), 0);
    EXPECT_GT(scroll->verticalScrollBar()->value(), before);
}

TEST_F(PediatricDoseScreenTest, KeyboardReachesAndPressesTheModeButtons) {
    open(QStringLiteral("en"));
    auto* emergency = shown<QAbstractButton>(QStringLiteral("pedDoseEmergencyModeButton"));
    ASSERT_NE(emergency, nullptr);
    // Tests the Tab bit alone, since the focus policy may hold others such as focus by click.
    EXPECT_NE(emergency->focusPolicy() & Qt::TabFocus, 0);
    emergency->setFocus(Qt::TabFocusReason);
    QTest::keyClick(emergency, Qt::Key_Space);
    QCoreApplication::processEvents();
    EXPECT_TRUE(checked(QStringLiteral("pedDoseEmergencyModeButton")));
    auto* liquid = shown<QAbstractButton>(QStringLiteral("pedDoseLiquidModeButton"));
    liquid->setFocus(Qt::TabFocusReason);
    // Return is tried as well as Space, on another button, because a Qt button does not take
    // Return as a press everywhere by itself.
    QTest::keyClick(liquid, Qt::Key_Return);
    QCoreApplication::processEvents();
    EXPECT_TRUE(checked(QStringLiteral("pedDoseLiquidModeButton")));
    // Enter in a field calculates.
    fillParacetamolLiquid();
    // The result appears without the calculate button; the key goes to the last field filled.
    QTest::keyClick(shown<QLineEdit>(QStringLiteral("pedDoseConcentrationVolumeField")),
                    Qt::Key_Return);
    QCoreApplication::processEvents();
    EXPECT_EQ(str(textOf(QStringLiteral("pedDosePrimaryResult"))), "6.3 mL/dose");
}

TEST_F(PediatricDoseScreenTest, Screenshots) {
    ScreenshotSeries series;
    // One wide and one narrow width, to picture both the cards side by side and the stacked page.
    series.widths = {1280, 400};
    series.applyTheme = [this](bool dark) {
        setDark(dark);
    };
    series.run([this](const ScreenshotCase& shot) {
        // Tall enough to leave room for the whole page without scrolling; the narrow layout stacks
        // its cards and needs more than twice the height.
        const int height = shot.width > 1000 ? 1500 : 3400;
        const QString name = QStringLiteral("ped_dose_") + shot.tag() + QLatin1Char('_');
        open(shot.lang, shot.width, height);
        type(QStringLiteral("pedReferenceWeightField"), QStringLiteral("20"));
        click(QStringLiteral("pedReferenceCalculateButton"));
        ASSERT_TRUE(waitForAnimations());
        expectScreenshot(m_view.get(), name + QStringLiteral("reference"), shot.dark);

        // Carries the 20 kg over, so only the other four fields are filled here. The picture shows
        // 300 mg at 24 mg/mL, which is 12.5 mL.
        click(QStringLiteral("pedReferenceOpenLiquidButton"));
        type(QStringLiteral("pedDosePrescribedDoseField"), QStringLiteral("15"));
        type(QStringLiteral("pedDoseDosesPerDayField"), QStringLiteral("4"));
        type(QStringLiteral("pedDoseConcentrationAmountField"), QStringLiteral("120"));
        type(QStringLiteral("pedDoseConcentrationVolumeField"), QStringLiteral("5"));
        // Opened so that the optional fields are in the picture; they stay empty.
        click(QStringLiteral("pedDoseOptionalSectionHeader"));
        click(QStringLiteral("pedDoseCalculateButton"));
        ASSERT_TRUE(waitForAnimations());
        expectScreenshot(m_view.get(), name + QStringLiteral("liquid"), shot.dark);

        click(QStringLiteral("pedDoseEmergencyModeButton"));
        // The entry is taken by its position and read from the list, because the series runs in
        // several languages and the text differs in each. The name with "acutePain" is right here
        // since the panel has just started.
        choose(
            QStringLiteral("pedEmergencyIndicationField_"),
            shown<QComboBox>(QStringLiteral("pedEmergencyIndicationField_acutePain"))->itemText(2));
        type(QStringLiteral("pedEmergencyAgeYearsField"), QStringLiteral("2"));
        // The comma is accepted in each language of the series, so one text serves them all.
        type(QStringLiteral("pedEmergencyWeightField"), QStringLiteral("12,5"));
        type(QStringLiteral("pedEmergencyConcentrationAmountField"), QStringLiteral("200"));
        type(QStringLiteral("pedEmergencyConcentrationVolumeField"), QStringLiteral("5"));
        click(QStringLiteral("pedEmergencyCalculateButton"));
        ASSERT_TRUE(waitForAnimations());
        expectScreenshot(m_view.get(), name + QStringLiteral("emergency"), shot.dark);
    });
}

} // namespace ui_pediatric_dose_screen_test
