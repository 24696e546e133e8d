#include "core/services/assistant_checklist_view.h"

#include "support/overlay_scope.h"

#include <cstdio>
#include <ctime>
#include <optional>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

namespace core_assistant_checklist_view_test {

using checklist_view::ChecklistSession;
using checklist_view::Counts;
using checklist_view::FindingState;
using checklist_view::ItemGroup;

namespace {

QString s(const char* utf8) {
    return QString::fromUtf8(utf8);
}

ChecklistItem item(const char* id, const char* title, const char* normal, const char* patho,
                   std::optional<QString> section = std::nullopt,
                   std::optional<QStringList> hints = std::nullopt) {
    return ChecklistItem(s(id), s(title), s(normal), s(patho), std::nullopt, std::move(hints),
                         std::move(section));
}

AssistantChecklist checklist(QString id, QList<ChecklistItem> items) {
    return AssistantChecklist(std::move(id), QStringLiteral("examination"),
                              AssistantChecklist::fixedIcon, 0xFF00897Bu, s("Karın muayenesi"),
                              s("Akut karında sistematik muayene"), std::move(items),
                              QStringLiteral("Kaynak"), std::nullopt, std::nullopt);
}

// The abdominal examination of the sample content, with its English translation.
AssistantChecklist abdominalExam() {
    return checklist(QStringLiteral("abdominal_exam"),
                     {item("inspection", "İnspeksiyon", "Karın simetrik, distansiyon yok.",
                           "Distansiyon veya asimetri var.", s("Genel")),
                      item("guarding", "Defans ve rebound", "Defans ve rebound yok.",
                           "Defans veya rebound hassasiyeti var.", s("Palpasyon"),
                           QStringList{s("Öksürük testi"), s("Topuk vurma testi")}),
                      item("murphy", "Murphy bulgusu", "Murphy bulgusu negatif.",
                           "Murphy bulgusu pozitif.", s("Palpasyon"))});
}

// The rows the screen lists, as the groups give them: each group's header (through its first
// item) when it has a section, then its items; and as the checklist's rows hold them.
using Rows = std::vector<std::pair<qsizetype, bool>>;
Rows rowsOfGroups(const QList<ItemGroup>& groups) {
    Rows rows;
    for (const ItemGroup& group : groups) {
        if (group.section) {
            rows.emplace_back(group.itemIndexes.front(), true);
        }
        for (const qsizetype index : group.itemIndexes) {
            rows.emplace_back(index, false);
        }
    }
    return rows;
}
Rows rowsOf(const AssistantChecklist& checklist) {
    Rows rows;
    for (int row = 0; row < checklist.rows().size(); ++row) {
        const ChecklistRows::Row at = checklist.rows().at(row);
        rows.emplace_back(at.item, at.header);
    }
    return rows;
}

const char* abdominalExamEnglish = R"json({"en": {"assistants": {"abdominal_exam": {
    "title": "Abdominal examination",
    "items": {
        "inspection": {"title": "Inspection", "defaultText": "Abdomen symmetrical, not distended.",
                       "pathologicalText": "Distension or asymmetry present.",
                       "section": "General"},
        "guarding": {"title": "Guarding and rebound", "defaultText": "No guarding or rebound.",
                     "pathologicalText": "Guarding or rebound tenderness present.",
                     "section": "Palpation", "hints": "Cough test\\nHeel drop test"},
        "murphy": {"title": "Murphy's sign", "defaultText": "Murphy's sign negative.",
                   "pathologicalText": "Murphy's sign positive."}}}}}})json";

} // namespace

TEST(ChecklistOpening, PicksTheMatchingIdElseTheFirstElseNone) {
    const QList<AssistantChecklist> list{checklist(QStringLiteral("a"), {}),
                                         checklist(QStringLiteral("b"), {})};
    EXPECT_EQ(checklist_view::pickChecklist(list, QStringLiteral("b"))->id(), "b");
    EXPECT_EQ(checklist_view::pickChecklist(list, QStringLiteral("missing"))->id(), "a");
    EXPECT_EQ(checklist_view::pickChecklist({}, QStringLiteral("a")), nullptr);
}

TEST(ChecklistFindings, SummaryInEnglishAndTurkishFollowsEachItemsState) {
    OverlayScope overlay(abdominalExamEnglish);
    ChecklistSession session(abdominalExam());
    session.setState(QStringLiteral("inspection"), FindingState::normal);
    session.setState(QStringLiteral("guarding"), FindingState::pathological);
    session.setTypedText(QStringLiteral("guarding"),
                         QStringLiteral("Right lower quadrant guarding"));

    EXPECT_EQ(session.findingsText(QStringLiteral("en")),
              QStringLiteral("Abdominal examination Findings:\n"
                             "\n"
                             "- Inspection: Abdomen symmetrical, not distended.\n"
                             "- Guarding and rebound: Right lower quadrant guarding\n"
                             "- Murphy's sign: [Not Assessed]\n"));
    EXPECT_EQ(session.copyNotice(QStringLiteral("en")), QStringLiteral("1 item not assessed."));

    // Turkish always reads the record, whatever the overlay holds.
    session.setState(QStringLiteral("murphy"), FindingState::pathological);
    session.setState(QStringLiteral("guarding"), FindingState::normal);
    EXPECT_EQ(session.findingsText(QStringLiteral("tr")),
              s("Karın muayenesi Bulgular:\n"
                "\n"
                "- İnspeksiyon: Karın simetrik, distansiyon yok.\n"
                "- Defans ve rebound: Defans ve rebound yok.\n"
                "- Murphy bulgusu: Murphy bulgusu pozitif.\n"));
    EXPECT_EQ(session.copyNotice(QStringLiteral("tr")), s("Bulgular panoya kopyalandı!"));
    // German has no content translation: the record's Turkish, with German fixed texts.
    session.reset();
    EXPECT_EQ(session.findingsText(QStringLiteral("de")).section(QLatin1Char('\n'), 0, 2),
              s("Karın muayenesi Befunde:\n\n- İnspeksiyon: [Nicht beurteilt]"));
    EXPECT_EQ(session.copyNotice(QStringLiteral("de")), s("3 Punkte nicht beurteilt."));
}

TEST(ChecklistFindings, EdgeCasesOfTheSummary) {
    // No items: the heading and an empty line, nothing else; all counts zero.
    ChecklistSession empty(checklist(QStringLiteral("empty"), {}));
    EXPECT_EQ(empty.findingsText(QStringLiteral("en")), s("Karın muayenesi Findings:\n\n"));
    EXPECT_EQ(empty.counts(), (Counts{0, 0, 0, 0, 0, 0.0}));
    EXPECT_EQ(empty.progressText(), QStringLiteral("0 / 0"));
    EXPECT_EQ(empty.copyNotice(QStringLiteral("en")), s("Findings copied to clipboard!"));

    // A pathological finding whose field was emptied copies with nothing after ": ".
    ChecklistSession session(abdominalExam());
    session.setState(QStringLiteral("murphy"), FindingState::pathological);
    session.setTypedText(QStringLiteral("murphy"), QString());
    EXPECT_TRUE(session.findingsText(QStringLiteral("tr")).endsWith(s("- Murphy bulgusu: \n")));
}

TEST(ChecklistFindings, TypedTextSurvivesAStateRoundTripAndGoesOnReset) {
    OverlayScope overlay(abdominalExamEnglish);
    ChecklistSession session(abdominalExam());
    const ChecklistItem& murphy = session.checklist().items().at(2);
    const QString en = QStringLiteral("en");

    session.setState(murphy.id(), FindingState::pathological);
    EXPECT_EQ(session.pathologicalFieldText(murphy, en), s("Murphy's sign positive."));
    session.setTypedText(murphy.id(), QStringLiteral("Positive, with inspiratory arrest"));
    session.setState(murphy.id(), FindingState::normal);
    session.setState(murphy.id(), FindingState::unassessed);
    session.setState(murphy.id(), FindingState::pathological);
    EXPECT_EQ(session.pathologicalFieldText(murphy, en),
              QStringLiteral("Positive, with inspiratory arrest"));

    // The same state again is no change; an unknown id is ignored.
    EXPECT_FALSE(session.setState(murphy.id(), FindingState::pathological));
    EXPECT_FALSE(session.setState(QStringLiteral("nope"), FindingState::normal));

    session.reset();
    EXPECT_EQ(session.state(murphy.id()), FindingState::unassessed);
    EXPECT_EQ(session.typedText(murphy.id()), std::nullopt);
    EXPECT_EQ(session.pathologicalFieldText(murphy, en), s("Murphy's sign positive."));
    EXPECT_EQ(session.counts().unassessed, 3);
}

TEST(ChecklistFindings, NoticeCountsUnassessedFindingsInEachLanguagesNumber) {
    const ChecklistItem items[] = {item("a", "A", "x", "y"), item("b", "B", "x", "y"),
                                   item("c", "C", "x", "y")};
    struct Row {
        int unassessed;
        const char* lang;
        const char* notice;
    };
    const Row rows[] = {
        {1, "en", "1 item not assessed."},       {2, "en", "2 items not assessed."},
        {3, "en", "3 items not assessed."},      {1, "de", "1 Punkt nicht beurteilt."},
        {2, "de", "2 Punkte nicht beurteilt."},  {1, "tr", "1 madde değerlendirilmedi."},
        {3, "tr", "3 madde değerlendirilmedi."},
    };
    for (const Row& row : rows) {
        ChecklistSession session(
            checklist(QStringLiteral("count"), {items[0], items[1], items[2]}));
        for (int i = 0; i < 3 - row.unassessed; ++i) {
            session.setState(items[i].id(), FindingState::normal);
        }
        EXPECT_EQ(session.copyNotice(QString::fromLatin1(row.lang)), s(row.notice))
            << row.unassessed << " " << row.lang;
    }
}

TEST(ChecklistCounts, ItemsSharingAnIdCountOnce) {
    // Two cards of one finding share its answer; the totals count the finding once.
    ChecklistSession session(
        checklist(QStringLiteral("dup"), {item("pulse", "Nabız", "Düzenli", "Düzensiz"),
                                          item("pulse", "Nabız (tekrar)", "Düzenli", "Düzensiz"),
                                          item("bp", "Tansiyon", "Normal", "Yüksek")}));
    session.setState(QStringLiteral("pulse"), FindingState::normal);
    EXPECT_EQ(session.counts(), (Counts{2, 1, 0, 1, 1, 0.5}));
    EXPECT_EQ(session.progressText(), QStringLiteral("1 / 2"));
    EXPECT_EQ(session.copyNotice(QStringLiteral("en")), QStringLiteral("1 item not assessed."));

    session.setState(QStringLiteral("bp"), FindingState::pathological);
    EXPECT_EQ(session.counts(), (Counts{2, 1, 1, 0, 2, 1.0}));
    EXPECT_EQ(session.copyNotice(QStringLiteral("en")), s("Findings copied to clipboard!"));
    // Both cards still appear in the summary, with the shared answer.
    EXPECT_EQ(session.findingsText(QStringLiteral("tr")),
              s("Karın muayenesi Bulgular:\n\n- Nabız: Düzenli\n- Nabız (tekrar): Düzenli\n"
                "- Tansiyon: Yüksek\n"));
}

TEST(ChecklistCounts, FollowEveryChangeOfAnAnswerAndTheReset) {
    // Each step: an answer given (or the reset), then the counts.
    ChecklistSession session(
        checklist(QStringLiteral("steps"),
                  {item("a", "A", "", ""), item("b", "B", "", ""), item("c", "C", "", "")}));
    struct Step {
        const char* id; // null: the reset
        FindingState state;
        Counts counts;
    };
    const Step steps[] = {
        {"a", FindingState::normal, {3, 1, 0, 2, 1, 1.0 / 3}},
        {"a", FindingState::pathological, {3, 0, 1, 2, 1, 1.0 / 3}},
        {"b", FindingState::pathological, {3, 0, 2, 1, 2, 2.0 / 3}},
        {"a", FindingState::unassessed, {3, 0, 1, 2, 1, 1.0 / 3}},
        {"c", FindingState::normal, {3, 1, 1, 1, 2, 2.0 / 3}},
        {"c", FindingState::normal, {3, 1, 1, 1, 2, 2.0 / 3}}, // the same answer again
        {"x", FindingState::normal, {3, 1, 1, 1, 2, 2.0 / 3}}, // an id the checklist lacks
        {nullptr, FindingState::unassessed, {3, 0, 0, 3, 0, 0.0}},
        {"b", FindingState::normal, {3, 1, 0, 2, 1, 1.0 / 3}},
    };
    for (const Step& step : steps) {
        if (step.id) {
            session.setState(QString::fromLatin1(step.id), step.state);
        } else {
            session.reset();
        }
        EXPECT_EQ(session.counts(), step.counts) << (step.id ? step.id : "reset");
    }
}

TEST(ChecklistSections, GroupsInOrderOfFirstAppearance) {
    // Sections X, none, X, Y: header X with the first and third, the second alone, then Y.
    const AssistantChecklist list =
        checklist(QStringLiteral("sections"),
                  {item("a", "A", "", "", s("X")), item("b", "B", "", ""),
                   item("c", "C", "", "", s("X")), item("d", "D", "", "", s("Y"))});
    EXPECT_EQ(checklist_view::groupItems(list),
              (QList<ItemGroup>{{s("X"), {0, 2}}, {std::nullopt, {1}}, {s("Y"), {3}}}));

    // Without sections at the start, the unsectioned group comes first.
    const AssistantChecklist leading =
        checklist(QStringLiteral("lead"), {item("a", "A", "", ""), item("b", "B", "", "", s("X"))});
    EXPECT_EQ(checklist_view::groupItems(leading),
              (QList<ItemGroup>{{std::nullopt, {0}}, {s("X"), {1}}}));

    // Runs of one section, and a section coming back after others: X, X, none, none, Y, X.
    const AssistantChecklist runs = checklist(
        QStringLiteral("runs"),
        {item("a", "A", "", "", s("X")), item("b", "B", "", "", s("X")), item("c", "C", "", ""),
         item("d", "D", "", ""), item("e", "E", "", "", s("Y")), item("f", "F", "", "", s("X"))});
    EXPECT_EQ(checklist_view::groupItems(runs),
              (QList<ItemGroup>{{s("X"), {0, 1, 5}}, {std::nullopt, {2, 3}}, {s("Y"), {4}}}));

    // The rows the record keeps for the screen are the same: header X, a, c; b; header Y, d.
    EXPECT_EQ(rowsOf(list),
              (Rows{{0, true}, {0, false}, {2, false}, {1, false}, {3, true}, {3, false}}));
    for (const AssistantChecklist* each : {&list, &leading, &runs}) {
        EXPECT_EQ(rowsOf(*each), rowsOfGroups(checklist_view::groupItems(*each)))
            << each->id().toStdString();
    }
    const AssistantChecklist empty = checklist(QStringLiteral("none"), {});
    EXPECT_EQ(empty.rows().size(), 0);
    EXPECT_EQ(empty.distinctItemCount(), 0);
}

TEST(ChecklistTexts, SectionsAndHintsInEachLanguage) {
    OverlayScope overlay(abdominalExamEnglish);
    const AssistantChecklist exam = abdominalExam();
    const QList<ItemGroup> groups = checklist_view::groupItems(exam);
    ASSERT_EQ(groups.size(), 2);
    // The header is looked up through the first item of its section.
    EXPECT_EQ(checklist_view::sectionLabel(exam, groups[1], QStringLiteral("en")), "Palpation");
    EXPECT_EQ(checklist_view::sectionLabel(exam, groups[1], QStringLiteral("tr")), "Palpasyon");
    EXPECT_EQ(checklist_view::sectionLabel(exam, groups[1], QStringLiteral("de")), "Palpasyon");

    struct Case {
        const char* lang;
        int item;
        QStringList hints;
    };
    const QList<Case> cases{
        {"en", 1, {QStringLiteral("Cough test"), QStringLiteral("Heel drop test")}},
        {"tr", 1, {s("Öksürük testi"), s("Topuk vurma testi")}},
        {"de", 1, {s("Öksürük testi"), s("Topuk vurma testi")}},
        {"en", 0, {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(
            checklist_view::itemHints(exam, exam.items().at(c.item), QString::fromLatin1(c.lang)),
            c.hints)
            << c.lang << " item " << c.item;
    }
}

TEST(ChecklistTexts, HintsStoredAsAListFallBackToTheRecord) {
    // A list is not a text: the lookup returns its key, so the record's hints show.
    OverlayScope overlay(R"json({"en": {"assistants": {"abdominal_exam": {"items": {
        "guarding": {"hints": ["Cough", "Heel"]}}}}}})json");
    const AssistantChecklist exam = abdominalExam();
    EXPECT_EQ(checklist_view::itemHints(exam, exam.items().at(1), QStringLiteral("en")),
              (QStringList{s("Öksürük testi"), s("Topuk vurma testi")}));
}

namespace {

// A very long checklist of `itemCount` findings over sections of 100 findings each (a hundredth
// as many sections as findings), every tenth finding without one and every fifth sharing an id
// with its neighbour.
QList<ChecklistItem> longChecklistItems(qsizetype itemCount) {
    const qsizetype sectionCount = itemCount / 100;
    QList<ChecklistItem> items;
    items.reserve(itemCount);
    for (qsizetype i = 0; i < itemCount; ++i) {
        std::optional<QString> section;
        if (i % 10 != 0) {
            section = QStringLiteral("Section %1").arg(i % sectionCount);
        }
        const qsizetype idNumber = i % 5 == 4 ? i - 1 : i;
        items.append(ChecklistItem(QStringLiteral("item_%1").arg(idNumber),
                                   QStringLiteral("Item %1").arg(i), QStringLiteral("normal"),
                                   QStringLiteral("abnormal"), std::nullopt, std::nullopt,
                                   std::move(section)));
    }
    return items;
}

// The time this thread spends on a core running `work`, in milliseconds.
template <class Work> double threadMs(Work work) {
    timespec before{}, after{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &before);
    work();
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &after);
    return double(after.tv_sec - before.tv_sec) * 1e3 +
           double(after.tv_nsec - before.tv_nsec) * 1e-6;
}

} // namespace

TEST(ChecklistSections, GroupingAndCountingGrowLinearlyWithTheItems) {
    // Content from the back end may hold a very long checklist: 100,000 findings over 1,000
    // sections. The grouping and the session's distinct ids are linear; a search through the
    // groups or the ids for every item took minutes here. Each is measured once over a tenth
    // of the findings, then once over all of them, one right after the other.
    constexpr qsizetype itemCount = 100'000;
    QList<ChecklistItem> tenthItems = longChecklistItems(itemCount / 10);
    QList<ChecklistItem> bigItems = longChecklistItems(itemCount);

    // The record works out its distinct ids and its rows when it is built.
    std::optional<AssistantChecklist> tenthRecord, bigRecord;
    const double tenthRecordMs = threadMs(
        [&] { tenthRecord.emplace(checklist(QStringLiteral("tenth"), std::move(tenthItems))); });
    const double recordMs =
        threadMs([&] { bigRecord.emplace(checklist(QStringLiteral("big"), std::move(bigItems))); });
    const AssistantChecklist& tenth = *tenthRecord;
    const AssistantChecklist& big = *bigRecord;

    QList<ItemGroup> tenthGroups, groups;
    std::optional<ChecklistSession> tenthSession, session;
    const double tenthGroupingMs =
        threadMs([&] { tenthGroups = checklist_view::groupItems(tenth); });
    const double groupingMs = threadMs([&] { groups = checklist_view::groupItems(big); });
    const double tenthSessionMs = threadMs([&] { tenthSession.emplace(tenth); });
    const double sessionMs = threadMs([&] { session.emplace(big); });
    std::printf("10,000 and 100,000 items: records built in %.1f and %.1f ms (%.1fx), grouped in "
                "%.1f and %.1f ms (%.1fx), sessions made in %.1f and %.1f ms (%.1fx)\n",
                tenthRecordMs, recordMs, recordMs / tenthRecordMs, tenthGroupingMs, groupingMs,
                groupingMs / tenthGroupingMs, tenthSessionMs, sessionMs,
                sessionMs / tenthSessionMs);

    // Every tenth item falls to the unsectioned group; i % 1000 ≡ 0 (mod 10) gives those
    // sections no item at all, so 900 sections plus the unsectioned group.
    ASSERT_EQ(groups.size(), 901);
    EXPECT_FALSE(groups[0].section);
    EXPECT_EQ(groups[0].itemIndexes.size(), itemCount / 10);
    EXPECT_EQ(groups[1].section, QStringLiteral("Section 1"));
    EXPECT_EQ(groups[1].itemIndexes.size(), itemCount / 1000);
    EXPECT_EQ(groups[1].itemIndexes.mid(0, 3), (QList<qsizetype>{1, 1001, 2001}));
    qsizetype grouped = 0;
    for (const ItemGroup& group : groups) {
        grouped += group.itemIndexes.size();
    }
    EXPECT_EQ(grouped, itemCount);
    EXPECT_EQ(session->counts().total, itemCount - itemCount / 5);
    EXPECT_EQ(rowsOf(big), rowsOfGroups(groups));
    EXPECT_EQ(tenthGroups.size(), 91);
    EXPECT_EQ(tenthSession->counts().total, itemCount / 10 - itemCount / 50);

    // Ten times the items take about ten times as long (6 to 14 times in the sanitizer build);
    // a search per item would take a hundred times as long.
    EXPECT_LE(recordMs, 30 * tenthRecordMs);
    EXPECT_LE(groupingMs, 30 * tenthGroupingMs);
    EXPECT_LE(sessionMs, 30 * tenthSessionMs);
}

} // namespace core_assistant_checklist_view_test
