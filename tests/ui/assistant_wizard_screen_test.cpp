/*
 * Drives the wizard screen through a real router and view by clicking widgets found by object
 * name, then checks the labels that are on screen. The helpers in WizardScreenTest wrap that
 * cycle: open a wizard, answer by option position, let events run, read text. The tests walk the
 * small question graphs from the fixture, so the expected steps, counters and paths follow from
 * the node links there. Language and catalog are chosen before opening, and the last test renders
 * a set of language, theme and width combinations as screenshots.
 */
#include "ui/kit/pill.h"
#include "ui/screens/assistant_wizard_screen.h"
#include "ui/widgets/circular_progress.h"

#include "assistants_fixture.h"
#include "support/screenshot.h"

#include <QAbstractButton>
#include <QLabel>
#include <QPushButton>
#include <QTest>

namespace ui_assistant_wizard_screen_test {

using namespace assistants_fixture;

namespace {

class WizardScreenTest : public AssistantsFixture {
protected:
    // Returns null when no such screen is in the view, so tests that use the pointer check it
    // first.
    AssistantWizardScreen* openWizard(const QString& id, int width = 1000, int height = 900) {
        open(QStringLiteral("/assistants/wizard/") + id, width, height);
        return screen<AssistantWizardScreen>();
    }
    // Position is the zero-based index in the node's option list: answer(1) on the start node of
    // syncope_risk picks "Hayır". A failed ASSERT leaves this helper but not the calling test,
    // which goes on with its next line.
    void answer(int position) {
        auto* option = shown<QAbstractButton>(m_view.get(), QStringLiteral("wizardOption_") +
                                                                QString::number(position));
        ASSERT_NE(option, nullptr) << position;
        QTest::mouseClick(option, Qt::LeftButton);
        // The click may replace the question view, so events run here before the caller looks up
        // widgets again.
        process();
    }
    void click(const char* name) {
        auto* button = shown<QAbstractButton>(m_view.get(), s(name));
        ASSERT_NE(button, nullptr) << name;
        QTest::mouseClick(button, Qt::LeftButton);
        process();
    }
    QString text(const char* name) { return shownText(m_view.get(), s(name)); }
    // The step is a Pill, not a TextLabel, so shownText cannot read it. The placeholder keeps a
    // missing pill distinct from one with empty text.
    QString stepText() {
        auto* step = shown<kit::Pill>(m_view.get(), QStringLiteral("wizardStep"));
        return step ? step->text() : QStringLiteral("<none>");
    }
    // Collects the labels that share one object name, such as the option rows. With no match the
    // list is empty, and a comparison with expected texts fails instead of crashing.
    QStringList texts(const char* name) {
        QStringList result;
        for (TextLabel* label : allShown<TextLabel>(m_view.get(), s(name))) {
            result.append(label->text());
        }
        return result;
    }
    bool has(const char* name) { return shown<QWidget>(m_view.get(), s(name)) != nullptr; }
};

} // namespace

TEST_F(WizardScreenTest, WalksToAConclusionWithThePathAndBackAgain) {
    // Set before opening, so that the screen is built with the English catalog texts. The loop
    // test leaves this out and expects the Turkish ones.
    setLang(QStringLiteral("en"));
    ASSERT_NE(openWizard(QStringLiteral("syncope_risk")), nullptr);
    EXPECT_EQ(text("wizardTitle"), "Syncope risk");
    EXPECT_EQ(stepText(), s("Adım 1"));
    EXPECT_EQ(text("wizardCounter"), "1 / ~2");
    EXPECT_EQ(text("wizardQuestion"),
              "Did the syncope occur during exertion or was it preceded by palpitations?");
    EXPECT_EQ(text("wizardInfoText"), "High-risk history features suggest a cardiac cause.");
    EXPECT_EQ(text("wizardSelectCaption"), "SELECT AN OPTION");
    EXPECT_EQ(texts("wizardOptionLabel"), (QStringList{"Yes", "No"}));
    // The terminal answer carries "Assessed" and a flag, the other a chevron.
    EXPECT_EQ(texts("wizardOptionAssessed"), QStringList{"Assessed"});
    // Restart is offered from the second step on; at the first there is no walk to clear.
    EXPECT_FALSE(has("wizardRestartAction"));
    EXPECT_FALSE(has("wizardRestartLink"));
    // The English translations hold no reference text, so the base text of the wizard is expected
    // here.
    EXPECT_EQ(text("wizardReferenceText"), "ESC 2018 senkop kılavuzu");

    answer(1); // No -> the ECG question
    EXPECT_EQ(stepText(), s("Adım 2"));
    EXPECT_EQ(text("wizardCounter"), "2 / ~2");
    EXPECT_EQ(text("wizardQuestion"), "Is the ECG abnormal?");
    EXPECT_TRUE(has("wizardRestartAction"));
    EXPECT_TRUE(has("wizardRestartLink"));

    // Option 1 of the ECG node has a conclusion and no next node, which ends the walk. Its
    // pathological flag is false, hence the "Normal" verdict.
    answer(1); // No -> low risk, normal
    EXPECT_EQ(stepText(), "Assessed");
    EXPECT_EQ(text("wizardCounter"), "Assessed");
    EXPECT_EQ(text("wizardVerdictLabel"), "Normal");
    EXPECT_EQ(text("wizardConclusion"),
              "Low-risk features: consider reflex syncope, outpatient follow-up.");
    EXPECT_EQ(text("wizardPathCaption"), "PATH TAKEN");
    // The path lists questions that were left by moving on to another node. The ECG question is
    // missing because its answer ended the walk.
    EXPECT_EQ(
        texts("wizardPathQuestion"),
        QStringList{"Did the syncope occur during exertion or was it preceded by palpitations?"});
    EXPECT_FALSE(has("wizardRestartLink"));

    // Back from the conclusion: the same question, the same step; then the question before.
    click("wizardGoBack");
    EXPECT_EQ(text("wizardQuestion"), "Is the ECG abnormal?");
    EXPECT_EQ(stepText(), s("Adım 2"));
    QTest::keyClick(m_view.get(), Qt::Key_Escape);
    process();
    EXPECT_EQ(stepText(), s("Adım 1"));
    // Stepping back happens inside the screen, so the route is still the wizard's.
    EXPECT_EQ(m_router->currentLocation(), "/assistants/wizard/syncope_risk");
    // Nothing left to step back through: Escape leaves the screen.
    QTest::keyClick(m_view.get(), Qt::Key_Escape);
    process();
    EXPECT_EQ(m_router->currentLocation(), "/");
}

TEST_F(WizardScreenTest, ALoopListsTheQuestionTwiceAndRestartClearsTheWalk) {
    openWizard(QStringLiteral("syncope_risk"));
    answer(1); // start -> ecg
    answer(2); // "Yeniden sor" -> start
    answer(1); // start -> ecg
    // Three moves from the first question give step 4. The estimate after the tilde stays at 2, so
    // a loop can carry the step past it.
    EXPECT_EQ(stepText(), s("Adım 4"));
    EXPECT_EQ(text("wizardCounter"), "4 / ~2");
    answer(0); // terminal, pathological
    EXPECT_EQ(text("wizardVerdictLabel"), "Patolojik");
    // Revisited nodes are not merged: start, ecg, start were left in that order. The last ecg
    // visit took the terminal answer and is not listed.
    EXPECT_EQ(texts("wizardPathQuestion"),
              (QStringList{s("Senkop eforla mı oldu ya da öncesinde çarpıntı var mıydı?"),
                           s("EKG anormal mi?"),
                           s("Senkop eforla mı oldu ya da öncesinde çarpıntı var mıydı?")}));

    click("wizardRestart");
    EXPECT_EQ(stepText(), s("Adım 1"));
    EXPECT_EQ(text("wizardQuestion"),
              s("Senkop eforla mı oldu ya da öncesinde çarpıntı var mıydı?"));
    EXPECT_FALSE(has("wizardRestartAction"));
    // Stops the test here on null, since the next line dereferences the session.
    ASSERT_NE(screen<AssistantWizardScreen>()->session(), nullptr);
    EXPECT_TRUE(screen<AssistantWizardScreen>()->session()->history().isEmpty());
}

TEST_F(WizardScreenTest, OneNodeWizardAndFollowUpAndUnknownId) {
    setLang(QStringLiteral("en"));
    AssistantWizardScreen* wizard = openWizard(QStringLiteral("no_such_wizard"));
    ASSERT_NE(wizard, nullptr);
    // An unknown id falls back to syncope_risk, the first wizard that sampleCatalog passes in,
    // instead of giving an empty screen.
    EXPECT_EQ(wizard->session()->wizard().id(), "syncope_risk");

    openWizard(QStringLiteral("anemia"));
    EXPECT_EQ(stepText(), s("Adım 1"));
    EXPECT_EQ(text("wizardCounter"), "1 / ~1");
    // Option 1, "80-100 fL", has neither a next node nor a conclusion, so it still ends the walk
    // and general advice takes the place of the conclusion.
    answer(1); // no conclusion text: the follow-up advice
    EXPECT_EQ(text("wizardConclusion"), "Follow-up or further evaluation recommended.");
    // The single question took the terminal answer, so no earlier question exists to list.
    EXPECT_FALSE(has("wizardPath"));
    // Without a reference address there is no reference bar.
    EXPECT_FALSE(has("wizardReference"));
}

TEST_F(WizardScreenTest, ACatalogWithoutWizardsShowsOnlyTheIndicator) {
    // Replaces the catalog installed by SetUp, and has to come before openWizard, which settles
    // the catalog provider.
    useCatalog(catalogOf({ecgReading()}, {}));
    AssistantWizardScreen* wizard = openWizard(QStringLiteral("syncope_risk"));
    ASSERT_NE(wizard, nullptr);
    // With no wizard to fall back to, no session is created, and the screen has no app bar either.
    EXPECT_EQ(wizard->session(), nullptr);
    EXPECT_EQ(wizard->appBar(), nullptr);
    EXPECT_NE(wizard->findChild<CircularProgress*>(), nullptr);
}

TEST_F(WizardScreenTest, ScreenshotWizardQuestionAndConclusion) {
    struct Shot {
        const char* lang;
        bool dark;
        int width;
        bool conclude;
    };
    // Both widths, both themes and both end states occur, but not in every combination. The German
    // shot stops at the ECG question; the others go on to the pathological conclusion.
    const Shot shots[] = {{"en", false, 1000, true},
                          {"tr", true, 1000, true},
                          {"de", false, 380, false},
                          {"en", true, 380, true}};
    for (const Shot& shot : shots) {
        // Language and theme persist between rounds, so both are set again before each opening.
        setLang(s(shot.lang));
        setDark(shot.dark);
        openWizard(QStringLiteral("syncope_risk"), shot.width, 900);
        answer(1);
        if (shot.conclude) {
            answer(0);
        }
        // The file name carries all four settings so shots cannot overwrite one another; the first
        // is wizard_en_light_conclusion_1000.
        expectScreenshot(
            m_view.get(),
            QStringLiteral("wizard_%1_%2_%3_%4")
                .arg(s(shot.lang), shot.dark ? QStringLiteral("dark") : QStringLiteral("light"),
                     shot.conclude ? QStringLiteral("conclusion") : QStringLiteral("question"))
                .arg(shot.width),
            shot.dark);
    }
}

} // namespace ui_assistant_wizard_screen_test
