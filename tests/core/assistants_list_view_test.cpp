/*
 * Checks how checklists and wizards become one list to browse: the categories they offer, the
 * entries that a category and a query leave, and the rows built from them. The free functions work
 * directly on two fixture lists, while AssistantsFilter takes catalog, category, query and
 * language through update and reports form, rows and categories for the latest call. A query is
 * matched against title and subtitle as they read in the given language, so tests that expect
 * English content set up the overlay first.
 */
#include "core/models/content_catalog.h"
#include "core/services/assistants_list_view.h"

#include "support/overlay_scope.h"

#include <gtest/gtest.h>

namespace core_assistants_list_view_test {

using namespace assistants_list_view;

namespace {

QString s(const char* utf8) {
    return QString::fromUtf8(utf8);
}

AssistantChecklist checklist(const char* id, const char* category, const char* title,
                             const char* subtitle) {
    return AssistantChecklist(s(id), s(category), AssistantChecklist::fixedIcon, 0xFF00897Bu,
                              s(title), s(subtitle), {}, QStringLiteral("Kaynak"), std::nullopt,
                              std::nullopt);
}

AssistantWizard wizard(const char* id, const char* category, const char* title,
                       const char* subtitle) {
    return AssistantWizard(s(id), s(category), AssistantWizard::fixedIcon, 0xFF8E24AAu, s(title),
                           s(subtitle), QStringLiteral("q"),
                           {DiagnosticNode(QStringLiteral("q"), QStringLiteral("?"), std::nullopt,
                                           {DiagnosticOption(QStringLiteral("ok"), std::nullopt,
                                                             std::nullopt, false)})},
                           QStringLiteral("Kaynak"), std::nullopt);
}

// The order counts, since results are compared in it. The ekg category occurs here and among the
// wizards, which gives a category that spans both kinds.
const QList<AssistantChecklist> checklists{
    checklist("abdominal_exam", "examination", "Karın muayenesi", "Akut karın ağrısı"),
    checklist("ecg_read", "ekg", "EKG okuma", "Sistematik [ritim](calc:qtc) analizi"),
    checklist("chest_xray", "imaging", "Akciğer grafisi", "ABCDE yaklaşımı"),
};
const QList<AssistantWizard> wizards{
    wizard("syncope_risk", "ekg", "Senkopta risk", "Acil serviste tarama"),
    wizard("anemia", "labs", "Anemi yaklaşımı", "MCV ile ayırıcı tanı"),
};

// chest_xray and anemia have no entry and syncope_risk lacks a subtitle, so these texts stay
// Turkish in English.
const char* englishTitles = R"json({"en": {"assistants": {
    "abdominal_exam": {"title": "Abdominal examination", "subtitle": "Acute abdominal pain"},
    "ecg_read": {"title": "ECG reading", "subtitle": "Systematic [rhythm](calc:qtc) analysis"},
    "syncope_risk": {"title": "Syncope risk"}}}})json";

// Merges the lists over the bundled catalog. The exact row counts further down hold only as long
// as the merged catalog contains just the assistants passed in.
std::shared_ptr<const ContentCatalog> catalogOf(QList<AssistantChecklist> checklistList,
                                                QList<AssistantWizard> wizardList) {
    const ContentBundle bundle(
        QStringLiteral("1"), std::nullopt,
        ContentBundleItems({}, {}, {}, std::move(checklistList), std::move(wizardList), {}),
        nullptr, {});
    return std::make_shared<const ContentCatalog>(ContentCatalog::bundled().mergeBundle(bundle));
}

// Keeps the order of the entries, so comparing ids also checks their sequence.
QStringList ids(const QList<AssistantEntry>& entries) {
    QStringList result;
    for (const AssistantEntry& entry : entries) {
        result.append(entry.id);
    }
    return result;
}

} // namespace

TEST(AssistantsCategories, AllThenChecklistsThenWizardsInFirstAppearance) {
    // ekg is used in both lists but appears once, at its place among the checklists; labs comes
    // last because only a wizard uses it.
    EXPECT_EQ(categories(checklists, wizards),
              (QStringList{"all", "examination", "ekg", "imaging", "labs"}));
    EXPECT_EQ(categories({}, {}), QStringList{"all"});

    struct Case {
        const char* category;
        const char* lang;
        const char* label;
    };
    // The label can differ from the id, as ekg reads ECG in English. Without a label the lookup
    // key itself comes back: assistantUi.cat_ followed by the category.
    const QList<Case> cases{
        {"all", "en", "All"},
        {"all", "tr", "Tümü"},
        {"ekg", "en", "ECG"},
        {"labs", "de", "Laborwerte"},
        {"physical_exam", "en", "assistantUi.cat_physical_exam"}, // no built-in label
    };
    for (const Case& c : cases) {
        EXPECT_EQ(categoryLabel(s(c.category), s(c.lang)), s(c.label)) << c.category;
    }
}

TEST(AssistantsFilterQuery, CategoryAndQueryInTheCurrentLanguage) {
    OverlayScope overlay(englishTitles);
    struct Case {
        const char* name;
        const char* category;
        const char* query;
        const char* lang;
        QStringList checklistIds;
        QStringList wizardIds;
    };
    // The query is trimmed and case is ignored, so "  ECG " is found in "ECG reading". The
    // subtitle with the link is searched as "Systematic rhythm analysis", where qtc no longer
    // occurs. A translation replaces the Turkish text instead of adding to it, and each language
    // without one falls back to Turkish.
    const QList<Case> cases{
        {"all, no query",
         "all",
         "",
         "tr",
         {"abdominal_exam", "ecg_read", "chest_xray"},
         {"syncope_risk", "anemia"}},
        {"one category across kinds", "ekg", "", "en", {"ecg_read"}, {"syncope_risk"}},
        {"blanks filter nothing",
         "all",
         "   ",
         "en",
         {"abdominal_exam", "ecg_read", "chest_xray"},
         {"syncope_risk", "anemia"}},
        {"capitals match any case", "all", "  ECG ", "en", {"ecg_read"}, {}},
        {"subtitle matches", "all", "abdominal pain", "en", {"abdominal_exam"}, {}},
        {"link mark-up reduced to its label", "all", "rhythm analysis", "en", {"ecg_read"}, {}},
        {"the target of a link is not text", "all", "qtc", "en", {}, {}},
        {"Turkish text hidden by a translation", "all", "muayene", "en", {}, {}},
        {"Turkish text where no translation exists", "all", "senkop", "de", {}, {"syncope_risk"}},
        {"category and query together", "ekg", "risk", "en", {}, {"syncope_risk"}},
        {"unknown category", "gone", "", "en", {}, {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ids(filterChecklists(checklists, s(c.category), s(c.query), s(c.lang))),
                  c.checklistIds)
            << c.name;
        EXPECT_EQ(ids(filterWizards(wizards, s(c.category), s(c.query), s(c.lang))), c.wizardIds)
            << c.name;
    }
}

TEST(AssistantsFilterQuery, TurkishDottedCapitalsFoldLikeTheLanguageIndependentRule) {
    // QString::toLower folds "I" to "i", never to dotless "ı": "KARIN" finds no "Karın" in
    // Turkish, while the lower-case query does.
    EXPECT_TRUE(
        filterChecklists(checklists, allCategory, s("KARIN"), QStringLiteral("tr")).isEmpty());
    // The word occurs in both the title and the subtitle of this entry, which is still returned
    // once.
    EXPECT_EQ(ids(filterChecklists(checklists, allCategory, s("karın"), QStringLiteral("tr"))),
              QStringList{"abdominal_exam"});
}

TEST(AssistantsBody, SectionsFlatListAndEmptyText) {
    OverlayScope overlay(englishTitles);
    auto catalog = catalogOf(checklists, wizards);
    AssistantsFilter filter;
    const QString en = QStringLiteral("en");

    filter.update(catalog, allCategory, QString(), en);
    EXPECT_EQ(filter.bodyForm(), BodyForm::sections);
    const QList<BodyRow> sections = filter.bodyRows();
    // Header, three checklists, gap, header, two wizards: eight rows, with the checklists at 1 to
    // 3, the gap at 4 and the wizards at 6 and 7. The size is asserted because the indexed reads
    // below would run out of bounds on a shorter list.
    ASSERT_EQ(sections.size(), 1 + 3 + 1 + 1 + 2);
    EXPECT_EQ(sections[0].headerText, "Clinical Checklists");
    EXPECT_EQ(sections[1].entry.title, "Abdominal examination");
    // Rows hold text ready to show: translated, with the link already reduced to its label.
    EXPECT_EQ(sections[2].entry.subtitle, "Systematic rhythm analysis");
    EXPECT_EQ(sections[4].type, BodyRow::Type::gap);
    EXPECT_EQ(sections[5].headerText, "Diagnostic Algorithms (Q&A)");
    EXPECT_EQ(sections[6].entry.route(), "/assistants/wizard/syncope_risk");
    // The section headers already tell the two kinds apart; the flat list below has no headers, so
    // its rows carry the badge.
    for (const BodyRow& row : sections) {
        EXPECT_FALSE(row.showBadge);
    }

    filter.update(catalog, QStringLiteral("ekg"), QString(), en);
    EXPECT_EQ(filter.bodyForm(), BodyForm::flat);
    const QList<BodyRow> flat = filter.bodyRows();
    ASSERT_EQ(flat.size(), 2);
    EXPECT_EQ(flat[0].entry.route(), "/assistants/checklist/ecg_read");
    EXPECT_EQ(flat[1].entry.route(), "/assistants/wizard/syncope_risk");
    EXPECT_TRUE(flat[0].showBadge && flat[1].showBadge);
    EXPECT_EQ(typeBadgeText(typeWord(flat[0].entry.kind), en), "Checklist");
    EXPECT_EQ(typeBadgeText(typeWord(flat[1].entry.kind), en), "Algorithm");

    // A query of one blank hides nothing, so the 3 + 2 entries remain, yet it is not empty and
    // therefore still selects the flat form, without headers or gap.
    filter.update(catalog, allCategory, QStringLiteral(" "), en);
    EXPECT_EQ(filter.bodyForm(), BodyForm::flat);
    EXPECT_EQ(filter.bodyRows().size(), 5);

    filter.update(catalog, allCategory, QStringLiteral("zzz"), en);
    EXPECT_EQ(filter.bodyForm(), BodyForm::noContent);
    EXPECT_TRUE(filter.bodyRows().isEmpty());

    // A catalog without assistants: no section at all in the section form, the empty text
    // with a category.
    filter.update(nullptr, allCategory, QString(), en);
    EXPECT_EQ(filter.bodyForm(), BodyForm::sections);
    EXPECT_TRUE(filter.bodyRows().isEmpty());
    // Even a null catalog offers the all category, so there is still something to select.
    EXPECT_EQ(filter.categories(), QStringList{"all"});
    filter.update(nullptr, QStringLiteral("ekg"), QString(), en);
    EXPECT_EQ(filter.bodyForm(), BodyForm::noContent);
}

TEST(AssistantsBody, FilteredListsAreRecomputedOnlyWhenAnInputChanges) {
    auto catalog = catalogOf(checklists, wizards);
    AssistantsFilter filter;
    filter.update(catalog, allCategory, QString(), QStringLiteral("tr"));
    filter.update(catalog, allCategory, QString(), QStringLiteral("tr"));
    EXPECT_EQ(filter.computeCount(), 1);
    filter.update(catalog, allCategory, QStringLiteral("a"), QStringLiteral("tr"));
    filter.update(catalog, allCategory, QStringLiteral("a"), QStringLiteral("en"));
    filter.update(catalog, QStringLiteral("ekg"), QStringLiteral("a"), QStringLiteral("en"));
    // The three updates above change one input each, first query, then language, then category, so
    // the count goes from 1 to 4.
    EXPECT_EQ(filter.computeCount(), 4);
    // A new catalog (after a sync) refreshes the lists and keeps category and query.
    auto next = catalogOf(checklists.mid(0, 1), {});
    // Only the catalog differs from the last call. It holds just abdominal_exam, so ekg now
    // matches nothing, and it stays the selected category although it is no longer among those
    // offered.
    filter.update(next, QStringLiteral("ekg"), QStringLiteral("a"), QStringLiteral("en"));
    EXPECT_EQ(filter.computeCount(), 5);
    EXPECT_EQ(filter.bodyForm(), BodyForm::noContent);
    EXPECT_EQ(filter.categories(), (QStringList{"all", "examination"}));
}

} // namespace core_assistants_list_view_test
