/*
 * Walks WizardSession through small hand-built wizards and checks its position, progress and
 * texts. Answers are chosen by position, counted from zero: one with a next node moves the session
 * on and adds the node just left to the history, while a terminal one sets a conclusion and stays
 * on its node. Step number, progress and path are read from that state, and going back undoes one
 * answer at a time. The language is passed with each text request, and English content texts need
 * the overlay set up first.
 */
#include "core/services/assistant_wizard_view.h"

#include "support/overlay_scope.h"

#include <gtest/gtest.h>

namespace core_assistant_wizard_view_test {

using wizard_view::WizardSession;

namespace {

QString s(const char* utf8) {
    return QString::fromUtf8(utf8);
}

// Carries a node id and no conclusion. The id is not checked, so it may name an earlier node or
// the node itself, as the loop test needs.
DiagnosticOption next(const char* label, const char* nodeId, bool pathological = false) {
    return DiagnosticOption(s(label), s(nodeId), std::nullopt, pathological);
}

// The absent next node is what ends the walk, not the conclusion: an answer without conclusion
// text still concludes the session, which then gives the follow-up advice.
DiagnosticOption terminal(const char* label, std::optional<QString> conclusion,
                          bool pathological = false) {
    return DiagnosticOption(s(label), std::nullopt, std::move(conclusion), pathological);
}

// The start id is passed on without being looked up among the nodes, which lets a test start on a
// node that is not there.
AssistantWizard wizard(QString id, QString start, QList<DiagnosticNode> nodes) {
    return AssistantWizard(std::move(id), QStringLiteral("ekg"), AssistantWizard::fixedIcon,
                           0xFF8E24AAu, s("Senkopta risk"), s("Acil serviste risk taraması"),
                           std::move(start), std::move(nodes), QStringLiteral("ESC 2018"),
                           QStringLiteral("https://doi.org/10.1093/eurheartj/ehy037"));
}

// The syncope risk wizard of the sample content.
AssistantWizard syncope() {
    // Tests and overlay address answers by position, so their order matters: on start, 1 leads to
    // ecg; on ecg, 0, 1 and 2 end the walk, and 2 has no conclusion text.
    return wizard(
        QStringLiteral("syncope_risk"), QStringLiteral("start"),
        {DiagnosticNode(
             QStringLiteral("start"),
             s("Senkop eforla mı oldu ya da öncesinde çarpıntı var mıydı?"),
             s("Yüksek riskli öykü bulguları kardiyak nedeni düşündürür."),
             {terminal("Evet", s("Yüksek risk: EKG, monitörizasyon ve kardiyoloji."), true),
              next("Hayır", "ecg")}),
         DiagnosticNode(QStringLiteral("ecg"), s("EKG anormal mi?"), std::nullopt,
                        {terminal("Evet", s("Yüksek risk: monitörizasyon."), true),
                         terminal("Hayır", s("Düşük risk: refleks senkop, ayaktan izlem.")),
                         terminal("Belirsiz", std::nullopt)})});
}

// Options are keyed by node and zero-based position, so "1" under ecg is its second answer.
// Answers without an entry, such as position 0 there, keep their Turkish text in English.
const char* syncopeEnglish = R"json({"en": {"assistants": {"syncope_risk": {
    "title": "Syncope risk",
    "nodes": {
        "start": {"question": "Exertional syncope or palpitations before it?"},
        "ecg": {"question": "Is the ECG abnormal?", "options": {
            "1": {"label": "No", "conclusion": "Low-risk features: outpatient follow-up."}}}}}}}})json";

// A chain of five questions, each with "next" and a terminal "stop".
AssistantWizard chain() {
    QList<DiagnosticNode> nodes;
    const QStringList ids{"n1", "n2", "n3", "n4", "n5"};
    for (qsizetype i = 0; i < ids.size(); ++i) {
        QList<DiagnosticOption> options;
        // The last node, n5, has no successor, and ids[i + 1] would run past the end of the list.
        if (i + 1 < ids.size()) {
            options.append(
                DiagnosticOption(QStringLiteral("ileri"), ids[i + 1], std::nullopt, false));
        }
        // Appended last, so the highest position ends the walk on every node, while position 0
        // moves on for n1 through n4.
        options.append(terminal("dur", s("Sonuç")));
        nodes.append(
            DiagnosticNode(ids[i], QStringLiteral("Soru ") + ids[i], std::nullopt, options));
    }
    return wizard(QStringLiteral("chain"), QStringLiteral("n1"), nodes);
}

} // namespace

TEST(WizardOpening, PicksTheMatchingIdElseTheFirstElseNone) {
    // The wanted wizard stands second, so finding it proves a match by id and not by place.
    const QList<AssistantWizard> list{chain(), syncope()};
    EXPECT_EQ(wizard_view::pickWizard(list, QStringLiteral("syncope_risk"))->id(), "syncope_risk");
    EXPECT_EQ(wizard_view::pickWizard(list, QStringLiteral("missing"))->id(), "chain");
    EXPECT_EQ(wizard_view::pickWizard({}, QStringLiteral("chain")), nullptr);
}

TEST(WizardProgress, StepChipCounterAndLineAlongAWalk) {
    const QString en = QStringLiteral("en");
    struct Case {
        const char* name;
        AssistantWizard wizard;
        int forwardSteps; // "next" answers before looking
        bool concluded;   // then a terminal answer
        const char* chip;
        const char* counter;
        double progress;
    };
    const AssistantWizard single =
        wizard(QStringLiteral("one"), QStringLiteral("q"),
               {DiagnosticNode(QStringLiteral("q"), QStringLiteral("?"), std::nullopt,
                               {terminal("ok", std::nullopt)})});
    // The counter shows the answers that moved on plus one, against the node count; progress
    // divides those answers by the node count less one. Two answers in five nodes give 3 / ~5 and
    // 2 / 4 = 0.5. A single node would make the divisor zero, and 1.0 is expected there. A
    // conclusion replaces both texts and fills the line.
    const QList<Case> cases{
        {"single node, open", single, 0, false, "Adım 1", "1 / ~1", 1.0},
        {"single node, concluded", single, 0, true, "Assessed", "Assessed", 1.0},
        {"five nodes at the start", chain(), 0, false, "Adım 1", "1 / ~5", 0.0},
        {"five nodes after two answers", chain(), 2, false, "Adım 3", "3 / ~5", 0.5},
        {"five nodes at the last", chain(), 4, false, "Adım 5", "5 / ~5", 1.0},
        {"five nodes concluded early", chain(), 1, true, "Assessed", "Assessed", 1.0},
    };
    for (const Case& c : cases) {
        WizardSession session(c.wizard);
        for (int i = 0; i < c.forwardSteps; ++i) {
            // In the chain, four steps is the most a case can ask for: on n5 position 0 is the
            // terminal answer.
            ASSERT_TRUE(session.selectOption(0)) << c.name;
        }
        if (c.concluded) {
            ASSERT_TRUE(session.selectOption(session.currentNode()->options().size() - 1));
        }
        EXPECT_EQ(session.stepChipText(en), QString::fromUtf8(c.chip)) << c.name;
        EXPECT_EQ(session.counterText(en), QString::fromUtf8(c.counter)) << c.name;
        EXPECT_DOUBLE_EQ(session.progress(), c.progress) << c.name;
    }
    // The fixed step word stays Turkish; the assessed word follows the language.
    WizardSession german(single);
    german.selectOption(0);
    EXPECT_EQ(german.stepChipText(QStringLiteral("de")), "Beurteilt");
}

TEST(WizardWalk, BackFromAConclusionThenFromAQuestionThenRestart) {
    WizardSession session(syncope());
    EXPECT_FALSE(session.canGoBack());
    EXPECT_FALSE(session.goBack());
    EXPECT_FALSE(session.showsRestartAction());

    ASSERT_TRUE(session.selectOption(1)); // "Hayır" -> ecg
    EXPECT_EQ(session.currentNodeId(), "ecg");
    EXPECT_EQ(session.history(), QStringList{QStringLiteral("start")});
    EXPECT_TRUE(session.showsRestartLink());

    ASSERT_TRUE(session.selectOption(0)); // terminal, pathological
    ASSERT_NE(session.conclusion(), nullptr);
    EXPECT_TRUE(session.conclusion()->isPathological());
    // Concluding neither moves the session nor adds to the history, which is why the first step
    // back lands on this same question.
    EXPECT_EQ(session.currentNodeId(), "ecg");
    EXPECT_FALSE(session.showsRestartLink());
    EXPECT_TRUE(session.showsRestartAction());

    // Back from the conclusion: the same question, the same step.
    ASSERT_TRUE(session.goBack());
    EXPECT_EQ(session.conclusion(), nullptr);
    EXPECT_EQ(session.currentNodeId(), "ecg");
    EXPECT_EQ(session.stepChipText(QStringLiteral("tr")), s("Adım 2"));
    // Back again: the previous question.
    ASSERT_TRUE(session.goBack());
    EXPECT_EQ(session.currentNodeId(), "start");
    EXPECT_TRUE(session.history().isEmpty());

    // Leaves the session concluded on ecg with one history entry, so restart has a node, a history
    // and a conclusion to reset.
    session.selectOption(1);
    session.selectOption(1);
    session.restart();
    EXPECT_EQ(session.currentNodeId(), "start");
    EXPECT_TRUE(session.history().isEmpty());
    EXPECT_EQ(session.conclusion(), nullptr);
    EXPECT_FALSE(session.canGoBack());
    EXPECT_FALSE(session.showsRestartAction());

    // A position that names no answer changes nothing.
    EXPECT_FALSE(session.selectOption(7));
    // The lower bound needs its own check, as a negative position would pass a test against the
    // answer count alone.
    EXPECT_FALSE(session.selectOption(-1));
    EXPECT_EQ(session.currentNodeId(), "start");
}

TEST(WizardWalk, ALoopListsTheNodeTwiceInThePathTaken) {
    WizardSession session(
        wizard(QStringLiteral("loop"), QStringLiteral("a"),
               {DiagnosticNode(QStringLiteral("a"), s("Ağrı var mı?"), std::nullopt,
                               {next("evet", "b"), terminal("hayır", std::nullopt)}),
                DiagnosticNode(
                    QStringLiteral("b"), s("Yeniden değerlendir?"), std::nullopt,
                    {next("baştan", "a"), next("kal", "b"), terminal("bitti", std::nullopt)})}));
    session.selectOption(0); // a -> b
    session.selectOption(0); // b -> a
    session.selectOption(0); // a -> b
    session.selectOption(1); // b -> b
    session.selectOption(2); // conclusion on b
    // Five answers give four entries, as the last one concluded; the step from b to itself is
    // recorded too. The extra parentheses keep the macro from splitting the braced list at its
    // commas.
    EXPECT_EQ(session.history(), (QStringList{"a", "b", "a", "b"}));
    EXPECT_EQ(session.pathTaken(QStringLiteral("tr")),
              (QStringList{s("Ağrı var mı?"), s("Yeniden değerlendir?"), s("Ağrı var mı?"),
                           s("Yeniden değerlendir?")}));
    // The history may exceed the node count; the line stays full at a conclusion and capped.
    EXPECT_DOUBLE_EQ(session.progress(), 1.0);
    // Going back removes the conclusion but keeps the four entries: 4 / (2 - 1) would be 4.0 and
    // is capped at 1.0, while the counter has no cap and goes past the node count.
    session.goBack();
    EXPECT_DOUBLE_EQ(session.progress(), 1.0);
    EXPECT_EQ(session.counterText(QStringLiteral("en")), QStringLiteral("5 / ~2"));
}

TEST(WizardTexts, ConclusionAndQuestionsInEachLanguage) {
    OverlayScope overlay(syncopeEnglish);
    WizardSession session(syncope());
    session.selectOption(1);
    session.selectOption(1); // "Hayır" on the ECG question

    // The translation stored under the answering node and position.
    EXPECT_EQ(session.conclusionText(QStringLiteral("en")),
              QStringLiteral("Low-risk features: outpatient follow-up."));
    EXPECT_EQ(session.conclusionText(QStringLiteral("tr")),
              s("Düşük risk: refleks senkop, ayaktan izlem."));
    EXPECT_EQ(session.conclusionText(QStringLiteral("de")),
              s("Düşük risk: refleks senkop, ayaktan izlem."));
    // The path lists the questions in the history, so the ECG question that produced the
    // conclusion is not part of it.
    EXPECT_EQ(session.pathTaken(QStringLiteral("en")),
              QStringList{QStringLiteral("Exertional syncope or palpitations before it?")});

    // An answer without a conclusion gets the follow-up advice.
    session.goBack();
    // Position 2 exists on ecg but not on start, so this relies on the step back having stayed on
    // ecg.
    session.selectOption(2);
    EXPECT_EQ(session.conclusionText(QStringLiteral("en")),
              QStringLiteral("Follow-up or further evaluation recommended."));
    EXPECT_EQ(session.conclusionText(QStringLiteral("tr")),
              s("İzlem veya ileri değerlendirme önerilir."));

    // Kept in a named variable because ecg below refers to a node obtained from it.
    const AssistantWizard w = syncope();
    const DiagnosticNode& ecg = *w.node(QStringLiteral("ecg"));
    EXPECT_EQ(wizard_view::optionLabel(w, ecg, 1, QStringLiteral("en")), "No");
    EXPECT_EQ(wizard_view::optionLabel(w, ecg, 0, QStringLiteral("en")), "Evet");
    EXPECT_EQ(wizard_view::nodeInfo(w, ecg, QStringLiteral("en")), std::nullopt);
    EXPECT_EQ(wizard_view::wizardTitle(w, QStringLiteral("en")), "Syncope risk");
    EXPECT_EQ(wizard_view::wizardTitle(w, QStringLiteral("tr")), s("Senkopta risk"));
}

TEST(WizardWalk, ACurrentNodeMissingFromTheWizardHasNoQuestion) {
    // The parser rules this out; the session still shows the not-found page instead of failing.
    WizardSession session(wizard(QStringLiteral("broken"), QStringLiteral("ghost"),
                                 {DiagnosticNode(QStringLiteral("a"), QStringLiteral("?"),
                                                 std::nullopt, {terminal("x", std::nullopt)})}));
    // No node matches the start id, so there are no answers to choose from, and position 0, valid
    // on node a, is refused.
    EXPECT_EQ(session.currentNode(), nullptr);
    EXPECT_FALSE(session.selectOption(0));
    EXPECT_EQ(session.conclusion(), nullptr);
    EXPECT_EQ(wizard_view::nodeNotFoundText, s("Düğüm bulunamadı"));
}

} // namespace core_assistant_wizard_view_test
