/*
 * Drives the combined assessment page as a user would and checks what it shows. A test opens the
 * page for a list of calculators, types into its forms with key events, presses the calculate
 * button and reads sections, badges and banners by object name or dynamic property. Typed values
 * are shared between forms at once, while results and recommendations are a snapshot taken at the
 * button press, so a check on results must come after a click. The fixture owns one page at a time
 * and puts the application's palette and style sheet back after each test.
 */
#include "core/data/all_calculators.h"
#include "core/data/clinical_conditions.h"
#include "core/data/l10n/i18n.h"
#include "ui/app_router.h"
#include "ui/kit/action_button.h"
#include "ui/kit/text_label.h"
#include "ui/router.h"
#include "ui/screens/combined_assessment_screen.h"
#include "ui/theme/app_theme.h"
#include "ui/widgets/calc_form.h"
#include "ui/widgets/linked_text.h"
#include "ui/widgets/rule_banner.h"

#include "kit_fixture.h"
#include "support/router_view.h"
#include "support/screenshot.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>

#include <stdexcept>

namespace ui_combined_assessment_test {

namespace {

const QString en = QStringLiteral("en");

// A miss is recorded as a failure together with the id, and the null pointer is still returned:
// the fatal ASSERT macros cannot be used in a function that returns a value.
CalculatorPtr calc(const char* id) {
    CalculatorPtr calculator = all_calculators::findDefinedCalculatorById(QString::fromUtf8(id));
    EXPECT_TRUE(calculator) << id;
    return calculator;
}

// A calculator whose compute always raises, as one that cannot handle its input does.
CalculatorPtr throwingCalculator() {
    // Its only field uses the key "weight", which bmi also asks for, so the two can share a value
    // on one page.
    return makeCalculator(Calculator{
        .id = QStringLiteral("always_fails"),
        .category = QStringLiteral("general"),
        .icon = QStringLiteral("error_outline"),
        .iconColor = 0xFFE53E3E,
        .combinable = true,
        .fields = {CalculatorField::numberInput(QStringLiteral("weight"), 1, 500, 0.1)},
        .compute = {[](const CalcValues&, const ComputeContext&) -> CalculatorResult {
            // The page has to catch this itself; an exception leaving the click handler would end
            // the test instead of marking one section as failed.
            throw std::invalid_argument("cannot compute");
        }},
        .keywords = {},
    });
}

// Finds the field through the dynamic property "fieldKey" on its wrapping control, then takes the
// line edit inside. The result is null when the form has no such key, and also when the key
// belongs to a control without a number edit, such as a dropdown.
QLineEdit* numberField(CalcForm* form, const QString& key) {
    for (QWidget* control : form->findChildren<QWidget*>()) {
        if (control->property("fieldKey").toString() == key) {
            return control->findChild<QLineEdit*>(QStringLiteral("calcNumberField"));
        }
    }
    return nullptr;
}

// Types into a number field as the user does: the old text is replaced.
void type(CalcForm* form, const QString& key, const QString& text) {
    // Real key events are used because QLineEdit emits textEdited for them but not for setText().
    // Each key is an edit of its own, so "72.5" passes through "7", "72" and "72." on the way. An
    // empty text sends no keys after the Backspace and so just clears the field.
    QLineEdit* edit = numberField(form, key);
    // A failed assertion returns from this helper only; the calling test is marked as failed but
    // carries on.
    ASSERT_TRUE(edit) << key.toStdString();
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Backspace);
    QTest::keyClicks(edit, text);
}

// The result sections of the page, one per calculator card. They exist before the first
// computation too, just without a result.
QList<QWidget*> sections(QWidget* screen) {
    return screen->findChildren<QWidget*>(QStringLiteral("combinedCalcSection"));
}

// Returns the first section with that id, or null. When an id is on the page twice the second
// section is not reachable this way; go through sections() instead.
QWidget* sectionOf(QWidget* screen, const QString& calcId) {
    for (QWidget* section : sections(screen)) {
        if (section->property("calcId").toString() == calcId) {
            return section;
        }
    }
    return nullptr;
}

// Looks for a TextLabel of that name first and falls back to a plain QLabel. A label that does not
// exist reads as an empty string, so comparing with a non-empty text also checks that the label is
// there.
QString labelText(QWidget* parent, const char* name) {
    if (const auto* text = parent->findChild<TextLabel*>(QString::fromLatin1(name))) {
        return text->text();
    }
    const QLabel* label = parent->findChild<QLabel*>(QString::fromLatin1(name));
    return label ? label->text() : QString();
}

// Keeps the page under test alive between calls and shields other tests from theme changes, since
// palette and style sheet belong to the whole application.
class CombinedAssessmentTest : public KitFixture, public RouterAndView {
protected:
    void SetUp() override {
        KitFixture::SetUp();
        makeRouterAndView(m_container);
        setLang(en);
        // Saved before a test can call applyTheme(), which replaces both for every widget in the
        // process.
        m_palette = QApplication::palette();
        m_styleSheet = qApp->styleSheet();
    }
    void TearDown() override {
        KitFixture::TearDown();
        // The page is destroyed before the old look is put back, so the two calls below do not
        // restyle it.
        m_screen.reset();
        QApplication::setPalette(m_palette);
        qApp->setStyleSheet(m_styleSheet);
    }

    // Opens the page from ids, which the page resolves itself; ids it cannot resolve are dropped.
    // The condition is optional and gives the page its title and header.
    CombinedAssessmentScreen* open(QStringList ids, std::optional<QString> condition = {},
                                   int width = 1000) {
        // The assignment destroys the previous page once the new one is built, so a pointer from
        // an earlier open() must not be used after this call.
        m_screen = std::make_unique<CombinedAssessmentScreen>(m_container, *m_router,
                                                              std::move(ids), std::move(condition));
        return show(width);
    }
    // Takes ready calculators instead of ids, which lets a test put in one that the registry does
    // not contain.
    CombinedAssessmentScreen* open(CalculatorList calculators, int width = 1000) {
        m_screen = std::make_unique<CombinedAssessmentScreen>(m_container, *m_router,
                                                              std::move(calculators), std::nullopt);
        return show(width);
    }
    CombinedAssessmentScreen* show(int width) {
        m_screen->resize(width, 900);
        m_screen->show();
        // Lets the pending show and layout events run, so that sizes are settled before a test
        // reads them.
        QCoreApplication::processEvents();
        return m_screen.get();
    }

    // The look of the running application in that theme (palette and card style sheet).
    void applyTheme(bool dark) {
        setDark(dark);
        const AppTheme& theme = AppTheme::forMode(dark);
        QApplication::setPalette(theme.palette());
        qApp->setStyleSheet(theme.styleSheet());
    }

    // The context for computing an expected result directly. The language is fixed to English, so
    // the outcome matches the page only while the page is in English as well.
    ComputeContext context() const { return {en, QDate::currentDate()}; }

    // Owns the page; open() hands out a plain pointer that stays valid until the next open() or
    // TearDown().
    std::unique_ptr<CombinedAssessmentScreen> m_screen;
    QPalette m_palette;
    QString m_styleSheet;
};

} // namespace

TEST_F(CombinedAssessmentTest, APageWithoutCalculatorsStillComputes) {
    // An empty list and a list of unknown ids must lead to the same page: unknown ids leave no
    // form, no section and no error behind.
    const QList<QStringList> lists{{}, {QStringLiteral("nope"), QStringLiteral("also_not")}};
    for (const QStringList& ids : lists) {
        SCOPED_TRACE(ids.join(',').toStdString());
        CombinedAssessmentScreen* screen = open(ids);
        EXPECT_EQ(screen->findChild<QWidget*>(QStringLiteral("patientInfoHeading")), nullptr);
        EXPECT_TRUE(screen->forms().isEmpty());
        EXPECT_TRUE(sections(screen).isEmpty());
        // The results and the recommendations panel are absent, not merely empty, until the button
        // has been pressed.
        EXPECT_FALSE(screen->findChild<QWidget*>(QStringLiteral("combinedResultsHeading")));
        EXPECT_FALSE(screen->findChild<QWidget*>(QStringLiteral("recommendationsPanel")));
        EXPECT_EQ(screen->title(), i18n::t(QStringLiteral("ui.combinedScore"), en));

        // The button stays enabled with nothing to compute; the press still switches the page to
        // its computed state.
        ASSERT_TRUE(screen->calcAllButton()->isEnabled());
        EXPECT_EQ(screen->calcAllButton()->text(), QStringLiteral("Calculate All"));
        screen->calcAllButton()->click();
        EXPECT_TRUE(screen->isComputed());
        // Read straight after click() with no event processing in between, so the page has to
        // build its results within the click.
        EXPECT_EQ(labelText(screen, "combinedResultsHeading"), QStringLiteral("Combined Results"));
        EXPECT_EQ(labelText(screen, "recommendationsHeading"), QStringLiteral("Recommendations"));
        EXPECT_EQ(labelText(screen, "noRecommendations"),
                  i18n::t(QStringLiteral("ui.noRecommendations"), en));
        EXPECT_TRUE(screen->findChildren<RuleBanner*>().isEmpty());
    }
}

TEST_F(CombinedAssessmentTest, AWeightTypedOnceReachesEveryCalculatorThatAsksForIt) {
    CombinedAssessmentScreen* screen =
        open({QStringLiteral("bmi"), QStringLiteral("bsa"), QStringLiteral("crcl")});
    ASSERT_EQ(screen->forms().size(), 3);
    ASSERT_TRUE(screen->findChild<QWidget*>(QStringLiteral("patientInfoHeading")));
    EXPECT_EQ(labelText(screen, "patientInfoHeading"),
              QStringLiteral("Patient Information / Shared Data"));

    // Values are shared by field key, so typing in the first form has to fill "weight" in all
    // three, in the stored map as well as in the visible text.
    type(screen->forms()[0], QStringLiteral("weight"), QStringLiteral("72.5"));
    for (CalcForm* form : screen->forms()) {
        SCOPED_TRACE(form->property("calcId").toString().toStdString());
        EXPECT_EQ(form->values().value(QStringLiteral("weight")), CalcValue(72.5));
        EXPECT_EQ(numberField(form, QStringLiteral("weight"))->text(), QStringLiteral("72.5"));
    }
    // Height is bmi's and bsa's, not crcl's.
    type(screen->forms()[1], QStringLiteral("height"), QStringLiteral("180"));
    EXPECT_EQ(screen->forms()[0]->values().value(QStringLiteral("height")), CalcValue(180.0));
    EXPECT_FALSE(screen->forms()[2]->values().contains(QStringLiteral("height")));
    // The map of a calculator holds what has reached it and nothing else: crcl got the shared
    // weight, no height, and no entries for its untouched fields.
    EXPECT_EQ(screen->values().value(QStringLiteral("crcl")).keys(), QStringList{"weight"});

    // A whole number typed in one calculator shows in the others as it was typed.
    type(screen->forms()[0], QStringLiteral("weight"), QStringLiteral("80"));
    for (CalcForm* form : screen->forms()) {
        EXPECT_EQ(numberField(form, QStringLiteral("weight"))->text(), QStringLiteral("80"));
    }
    // Clearing the field empties it everywhere.
    type(screen->forms()[2], QStringLiteral("weight"), QString());
    for (CalcForm* form : screen->forms()) {
        EXPECT_EQ(form->values().value(QStringLiteral("weight")), CalcValue::none());
        EXPECT_TRUE(numberField(form, QStringLiteral("weight"))->text().isEmpty());
    }
}

TEST_F(CombinedAssessmentTest, ResultsChangeOnlyWhenCalculateAllIsPressed) {
    const CalculatorPtr bmi = calc("bmi");
    const CalculatorPtr gcs = calc("gcs");
    CombinedAssessmentScreen* screen = open({QStringLiteral("bmi"), QStringLiteral("gcs")});
    // Before any computation: sections without results, no "missing" notes.
    ASSERT_EQ(sections(screen).size(), 2);
    // A section without a result has two meanings: not computed yet, which shows nothing, and
    // failed, which shows the note. Here it must be the first.
    EXPECT_FALSE(screen->findChild<QWidget*>(QStringLiteral("sectionMissingData")));
    EXPECT_FALSE(screen->findChild<QWidget*>(QStringLiteral("resultBadge")));

    type(screen->forms()[0], QStringLiteral("weight"), QStringLiteral("70"));
    type(screen->forms()[0], QStringLiteral("height"), QStringLiteral("175"));
    screen->calcAllButton()->click();

    // The untouched calculator was computed over an empty map.
    ASSERT_TRUE(screen->result(QStringLiteral("gcs")));
    // A calculator without any input is not skipped: its result equals a direct compute over an
    // empty map, and it is no failure.
    EXPECT_EQ(*screen->result(QStringLiteral("gcs")), gcs->compute(CalcValues{}, context()));
    QWidget* bmiSection = sectionOf(screen, QStringLiteral("bmi"));
    ASSERT_TRUE(bmiSection);
    // 70 kg at 175 cm is 70 / 1.75² = 22.857, shown with one decimal as 22.9.
    EXPECT_EQ(labelText(bmiSection, "resultValue"), QStringLiteral("22.9"));
    EXPECT_EQ(labelText(bmiSection, "resultUnit"), QStringLiteral("kg/m²"));
    EXPECT_EQ(labelText(bmiSection, "resultLabel"), QStringLiteral("Normal"));
    // Kept to prove below that the text stays word for word as computed, in English, although the
    // page turns German.
    const QString interpretation = bmiSection->findChild<LinkedText*>()->text();
    EXPECT_TRUE(interpretation.contains(QStringLiteral("Height: 175 cm")))
        << interpretation.toStdString();

    // Edits and a language change leave the results as computed; the headings follow.
    type(screen->forms()[0], QStringLiteral("weight"), QStringLiteral("110"));
    setLang(QStringLiteral("de"));
    setDark(true);
    // Looked up again instead of reusing the old pointer, because a change of language or theme
    // may replace the section widgets.
    bmiSection = sectionOf(screen, QStringLiteral("bmi"));
    EXPECT_EQ(labelText(bmiSection, "resultValue"), QStringLiteral("22.9"));
    EXPECT_EQ(bmiSection->findChild<LinkedText*>()->text(), interpretation);
    EXPECT_EQ(labelText(screen, "combinedResultsHeading"),
              i18n::t(QStringLiteral("ui.combinedResults"), QStringLiteral("de")));
    EXPECT_EQ(screen->calcAllButton()->text(),
              i18n::t(QStringLiteral("ui.calcAll"), QStringLiteral("de")));
    EXPECT_EQ(labelText(bmiSection, "sectionName"),
              i18n::plainText(i18n::calcShort(QStringLiteral("bmi"), QStringLiteral("de"))));
    EXPECT_EQ(
        numberField(screen->forms()[0], QStringLiteral("weight"))->accessibleName(),
        i18n::fieldLabel(QStringLiteral("bmi"), QStringLiteral("weight"), QStringLiteral("de")));

    // The second press picks up the edit and the language together: 110 / 1.75² = 35.918 gives
    // 35.9, and the label is now German.
    screen->calcAllButton()->click();
    bmiSection = sectionOf(screen, QStringLiteral("bmi"));
    EXPECT_EQ(labelText(bmiSection, "resultValue"), QStringLiteral("35.9"));
    EXPECT_EQ(labelText(bmiSection, "resultLabel"), QStringLiteral("Adipös"));
}

TEST_F(CombinedAssessmentTest, AComputeThatRaisesShowsMissingDataAndTheOthersStillCompute) {
    // The failing calculator comes first, so the test also shows that the loop over the
    // calculators goes on after an exception.
    CombinedAssessmentScreen* screen = open(CalculatorList{throwingCalculator(), calc("bmi")});
    type(screen->forms()[1], QStringLiteral("weight"), QStringLiteral("70"));
    type(screen->forms()[1], QStringLiteral("height"), QStringLiteral("175"));
    screen->calcAllButton()->click();

    // A failed compute leaves no result stored for its id; the section reads that as missing data.
    EXPECT_FALSE(screen->result(QStringLiteral("always_fails")));
    QWidget* failed = sectionOf(screen, QStringLiteral("always_fails"));
    ASSERT_TRUE(failed);
    const auto* missing = failed->findChild<TextLabel*>(QStringLiteral("sectionMissingData"));
    ASSERT_TRUE(missing);
    EXPECT_EQ(missing->text(), QStringLiteral("Missing Data / Calculation Fault"));
    // Compared with the light theme because this test never switches to dark.
    EXPECT_EQ(missing->color(), AppTheme::light().error);
    // Note and badge exclude each other: the failed section has the note and no badge, and bmi
    // below has its value and no note.
    EXPECT_FALSE(failed->findChild<QWidget*>(QStringLiteral("resultBadge")));

    QWidget* bmi = sectionOf(screen, QStringLiteral("bmi"));
    EXPECT_EQ(labelText(bmi, "resultValue"), QStringLiteral("22.9"));
    EXPECT_FALSE(bmi->findChild<QWidget*>(QStringLiteral("sectionMissingData")));
}

TEST_F(CombinedAssessmentTest, ARegistryCalculatorThatRejectsItsInputShowsMissingData) {
    // A heart rate of 0 has no RR interval: QTc refuses it.
    CombinedAssessmentScreen* screen = open({QStringLiteral("qtc"), QStringLiteral("map")});
    type(screen->forms()[0], QStringLiteral("qt"), QStringLiteral("400"));
    type(screen->forms()[0], QStringLiteral("hr"), QStringLiteral("0"));
    // The formula is a dropdown, so numberField() cannot reach it; the same search by "fieldKey"
    // is repeated here for a QComboBox.
    QComboBox* formula = nullptr;
    for (QWidget* control : screen->forms()[0]->findChildren<QWidget*>()) {
        if (control->property("fieldKey").toString() == QStringLiteral("formula")) {
            formula = control->findChild<QComboBox*>();
        }
    }
    ASSERT_TRUE(formula);
    // Stands for the user picking the first entry. QComboBox emits activated only on user
    // interaction, so setCurrentIndex() would not do the same.
    Q_EMIT formula->activated(0);
    // Makes sure that the choice has arrived. Otherwise the missing result below could come from
    // an absent formula and not from the heart rate of 0.
    ASSERT_TRUE(screen->values().value(QStringLiteral("qtc")).value("formula").isPresent());
    type(screen->forms()[1], QStringLiteral("sbp"), QStringLiteral("120"));
    type(screen->forms()[1], QStringLiteral("dbp"), QStringLiteral("80"));
    screen->calcAllButton()->click();

    EXPECT_FALSE(screen->result(QStringLiteral("qtc")));
    EXPECT_TRUE(sectionOf(screen, QStringLiteral("qtc"))
                    ->findChild<QWidget*>(QStringLiteral("sectionMissingData")));
    // The neighbour still computes: (120 + 2 × 80) / 3 = 93.3, shown without decimals as 93.
    EXPECT_EQ(labelText(sectionOf(screen, QStringLiteral("map")), "resultValue"),
              QStringLiteral("93"));
}

TEST_F(CombinedAssessmentTest, RecommendationsFollowTheRuleTableOrder) {
    // Page order bmi, map; the rule table lists the MAP rule before the BMI rule.
    CombinedAssessmentScreen* screen = open({QStringLiteral("bmi"), QStringLiteral("map")});
    // The inputs trigger both rules: 100 / 1.70² = 34.6 is above 30, and (80 + 2 × 56) / 3 = 64 is
    // just below 65.
    type(screen->forms()[0], QStringLiteral("weight"), QStringLiteral("100"));
    type(screen->forms()[0], QStringLiteral("height"), QStringLiteral("170"));
    type(screen->forms()[1], QStringLiteral("sbp"), QStringLiteral("80"));
    type(screen->forms()[1], QStringLiteral("dbp"), QStringLiteral("56"));
    screen->calcAllButton()->click();

    QStringList keys;
    // Banners are compared by message key, which does not depend on the language or on the wording
    // of the advice.
    for (const RuleBanner* banner : screen->findChildren<RuleBanner*>()) {
        keys.append(banner->property("messageKey").toString());
    }
    EXPECT_EQ(keys, (QStringList{"rules.map65", "rules.bmi30"}));
    EXPECT_FALSE(screen->findChild<QWidget*>(QStringLiteral("noRecommendations")));

    // A normal pressure drops its banner at the next computation.
    type(screen->forms()[1], QStringLiteral("sbp"), QStringLiteral("120"));
    type(screen->forms()[1], QStringLiteral("dbp"), QStringLiteral("80"));
    // Still two banners after the edit: recommendations belong to the last press, like the
    // results.
    EXPECT_EQ(screen->findChildren<RuleBanner*>().size(), 2);
    screen->calcAllButton()->click();
    // The pressure is now 93.3, so the MAP rule no longer applies, while the untouched BMI of 34.6
    // keeps its banner.
    ASSERT_EQ(screen->findChildren<RuleBanner*>().size(), 1);
    EXPECT_EQ(screen->findChild<RuleBanner*>()->property("messageKey").toString(),
              QStringLiteral("rules.bmi30"));
}

TEST_F(CombinedAssessmentTest, TheConditionHeaderCountsOnlyResolvedCalculators) {
    const ClinicalCondition& condition = conditions::clinicalConditions().first();
    // Guards the access to calcIds[0] and calcIds[1] on the next line.
    ASSERT_GE(condition.calcIds.size(), 2);
    // The unknown id stands between two known ones, so a header that counted the ids passed in
    // would say 3 and not 2.
    const QStringList ids{condition.calcIds[0], QStringLiteral("nope"), condition.calcIds[1]};
    CombinedAssessmentScreen* screen = open(ids, condition.conditionId);
    const QString name =
        i18n::plainText(i18n::t(QStringLiteral("conditions.") + condition.conditionId, en));
    EXPECT_EQ(screen->title(), name);
    EXPECT_EQ(labelText(screen, "conditionName"), name);
    EXPECT_EQ(labelText(screen, "conditionCount"), QStringLiteral("2 scores"));
    EXPECT_EQ(screen->forms().size(), 2);

    // An unknown condition shows the plain page.
    screen = open({QStringLiteral("bmi")}, QStringLiteral("no_such_condition"));
    EXPECT_EQ(screen->title(), QStringLiteral("Combined Assessment"));
    EXPECT_FALSE(screen->findChild<QWidget*>(QStringLiteral("conditionName")));
}

TEST_F(CombinedAssessmentTest, ARepeatedIdGivesTwoCardsOverOneValuesMapAndOneResult) {
    CombinedAssessmentScreen* screen = open({QStringLiteral("bmi"), QStringLiteral("bmi")});
    ASSERT_EQ(screen->forms().size(), 2);
    ASSERT_EQ(sections(screen).size(), 2);
    // Each card gets one half of the input. Values are stored per calculator id, so both halves
    // meet in the single "bmi" map.
    type(screen->forms()[0], QStringLiteral("weight"), QStringLiteral("70"));
    type(screen->forms()[1], QStringLiteral("height"), QStringLiteral("175"));
    const CalcValues expected{{QStringLiteral("weight"), 70.0}, {QStringLiteral("height"), 175.0}};
    EXPECT_EQ(screen->values().value(QStringLiteral("bmi")), expected);
    for (CalcForm* form : screen->forms()) {
        EXPECT_EQ(form->values(), expected);
        for (const QString& key : expected.keys()) {
            // The text is read back as a number, so the check does not depend on how a shared
            // value is formatted.
            EXPECT_EQ(CalcForm::readNumberText(numberField(form, key)->text()),
                      expected.value(key));
        }
    }
    screen->calcAllButton()->click();
    // Walks all sections because sectionOf() would return the first "bmi" twice.
    for (QWidget* section : sections(screen)) {
        EXPECT_EQ(labelText(section, "resultValue"), QStringLiteral("22.9"));
    }
}

TEST_F(CombinedAssessmentTest, TheRouteOpensThePageWithItsExtras) {
    m_router->go(QStringLiteral("/combined-assessment"),
                 {{QStringLiteral("calcIds"), QStringList{"bmi", "bsa"}}});
    // The page is looked up in the view only after the pending events have run. It belongs to the
    // view here and not to m_screen.
    QCoreApplication::processEvents();
    auto* screen = m_view->findChild<CombinedAssessmentScreen*>();
    ASSERT_TRUE(screen);
    EXPECT_EQ(screen->calculators().size(), 2);
}

TEST_F(CombinedAssessmentTest, Screenshots) {
    const ClinicalCondition& condition = conditions::clinicalConditions().first();
    ScreenshotSeries series;
    series.widths = {400, 1000};
    // Called by the series to switch the look; the next callback does the same for the language,
    // and the page is opened anew for each shot.
    series.applyTheme = [this](bool dark) {
        applyTheme(dark);
    };
    series.applyLang = [this](const QString& lang) {
        setLang(lang);
    };
    series.run([&](const ScreenshotCase& shot) {
        // Two ids from the condition come first, so bmi and map are forms 2 and 3 below. This
        // relies on both condition ids being resolvable.
        QStringList ids = condition.calcIds.mid(0, 2);
        ids.append({QStringLiteral("bmi"), QStringLiteral("map")});
        CombinedAssessmentScreen* screen = open(ids, condition.conditionId, shot.width);
        type(screen->forms()[2], QStringLiteral("weight"), QStringLiteral("100"));
        type(screen->forms()[2], QStringLiteral("height"), QStringLiteral("170"));
        // 80 over 56 gives a mean pressure of 64, so the pictures show recommendation banners and
        // not the empty note.
        type(screen->forms()[3], QStringLiteral("sbp"), QStringLiteral("80"));
        type(screen->forms()[3], QStringLiteral("dbp"), QStringLiteral("56"));
        screen->calcAllButton()->click();
        QCoreApplication::processEvents();
        auto* content = screen->findChild<QWidget*>(QStringLiteral("combinedContent"));
        // Lets the content grow to its full height, beyond what the scroll area shows, for the
        // "_full" picture; the picture of the screen holds only what fits into the window.
        content->adjustSize();
        const QString name =
            QStringLiteral("combined_%1_%2_%3").arg(shot.lang, shot.mode()).arg(shot.width);
        expectScreenshot(screen, name, shot.dark);
        expectScreenshot(content, name + QStringLiteral("_full"), shot.dark);
        auto* results = screen->findChild<QWidget*>(QStringLiteral("combinedResultsBlock"));
        ASSERT_TRUE(results);
        // The computed results are on the page: BMI 34.6 for 100 kg at 170 cm.
        EXPECT_EQ(labelText(sectionOf(screen, QStringLiteral("bmi")), "resultValue"),
                  QStringLiteral("34.6"));
        grabToPng(results, name + QStringLiteral("_results"));
    });
}

TEST_F(CombinedAssessmentTest, ANarrowWindowKeepsThePageInsideTheWindow) {
    setLang(QStringLiteral("de"));
    const ClinicalCondition& condition = conditions::clinicalConditions().first();
    QStringList ids = condition.calcIds.mid(0, 2);
    ids.append({QStringLiteral("bmi"), QStringLiteral("map")});
    CombinedAssessmentScreen* screen = open(ids, condition.conditionId, 400);
    // Pressed without any input, so the results block is part of the width check as well.
    screen->calcAllButton()->click();
    QCoreApplication::processEvents();
    const auto* scroll = screen->findChild<QScrollArea*>(QStringLiteral("combinedScroll"));
    ASSERT_TRUE(scroll);
    // Equal widths mean that nothing on the page forces it wider than the window, and so there is
    // nothing to scroll sideways.
    EXPECT_EQ(scroll->widget()->width(), scroll->viewport()->width());
    for (const QWidget* card :
         screen->findChildren<QWidget*>(QStringLiteral("combinedInputCard"))) {
        // QRect::right() is the last column inside the card. With a viewport 400 wide it may be
        // 384 at most, which leaves the page margin free.
        EXPECT_LE(card->geometry().right(), scroll->viewport()->width() - 16);
    }
}

} // namespace ui_combined_assessment_test
