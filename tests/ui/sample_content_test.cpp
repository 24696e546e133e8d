// The sample content (content/sample) shows what it is there to show: the condition sheets
// find its flowcharts, its note keys have texts, every drug filter group finds a drug, its own
// texts read in English and German, and the triage's example questions find fitting items in
// every language.

#include "core/data/clinical_conditions.h"
#include "core/data/l10n/i18n.h"
#include "core/data/l10n/text_tree_json.h"
#include "core/services/ai_route_ranking.h"
#include "core/services/drug_list_view.h"
#include "system/providers/ai_route_provider.h"
#include "system/providers/content_catalog_provider.h"
#include "ui/app_router.h"
#include "ui/kit/text_label.h"
#include "ui/router.h"
#include "ui/screens/ai_triage_screen.h"
#include "ui/screens/home_sections.h"

#include "drug_catalog_fixture.h"
#include "kit_fixture.h"
#include "sample_catalog.h"
#include "support/screenshot.h"
#include "support/shown.h"
#include "support/window_input.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>

#include <algorithm>

#include <gtest/gtest.h>

namespace ui_sample_content_test {

namespace {

// Puts the merged catalog behind the content provider and its texts into the localization overlay,
// then builds the router on the same container. A test can so check one set of content three ways:
// in m_catalog itself, through i18n::t and on the screens.
class SampleContentTest : public KitFixture {
protected:
    void SetUp() override {
        KitFixture::SetUp();
        m_catalog = std::make_shared<const ContentCatalog>(sample_content::catalog());
        // The overlay is set by a free function and not through the container, so it belongs to no
        // fixture and TearDown has to replace it.
        i18n::setRemoteLocalizationOverlay(text_tree_json::fromJson(m_catalog->localizations()));
        // The notifier gets the address of the m_catalog member, not a copy of the pointer, so the
        // member is filled first and must stay in place while the notifier may read it.
        m_container.overrideProvider(contentCatalogProvider, [this](StateContainer&) {
            return std::make_unique<drug_fixture::FixedCatalogNotifier>(&m_catalog);
        });
        // Settled before the router is made, so that no page is built ahead of the sample catalog.
        settle(m_container.get(contentCatalogProvider));
        m_router = makeAppRouter(m_container);
    }
    void TearDown() override {
        // The router was made from the container, so it goes before the base class tears down.
        m_router.reset();
        // An empty table takes the overlay's place, so that the sample texts don't reach the next
        // test.
        i18n::setRemoteLocalizationOverlay(TextNode::emptyTable());
        KitFixture::TearDown();
    }

    ContentCatalogPtr m_catalog;
    std::unique_ptr<Router> m_router;
};

} // namespace

// The sepsis and fever flowcharts carry the ids that the sepsis, pneumonia and intensive-care
// conditions name, so their sheets offer them under their titles, in the conditions' order.
TEST_F(SampleContentTest, ConditionSheetsOfferTheSampleFlowchartsTheyName) {
    // The titles are written out instead of being looked up with i18n::t, so a missing translation
    // can't supply both sides of the comparison.
    const struct {
        const char* lang;
        const char* sepsis;
        const char* fever;
    } titles[] = {
        {"tr", "Erişkinde sepsis: ilk saat", "Erişkinde ateşli hastaya yaklaşım"},
        {"en", "Sepsis in adults: the first hour", "Approach to the febrile adult"},
        {"de", "Sepsis bei Erwachsenen: die erste Stunde", "Vorgehen beim fiebernden Erwachsenen"}};
    // A false flag means that the title must be absent, since whole lists are compared. In
    // English, pneumonia expects just "Approach to the febrile adult", while sepsis expects both
    // titles, the sepsis one first.
    const struct {
        const char* condition;
        bool sepsis;
        bool fever;
    } sheets[] = {
        {"sepsis", true, true}, {"pneumonia", false, true}, {"icu_monitoring", true, false}};
    for (const auto& row : sheets) {
        const ClinicalCondition* condition =
            conditions::findCondition(QString::fromLatin1(row.condition));
        // Stops the test here, because the pointer is dereferenced to build the sheets.
        ASSERT_NE(condition, nullptr) << row.condition;
        for (const auto& title : titles) {
            // The language is a constructor argument, so each of the nine pairs of condition and
            // language gets a sheet of its own.
            ConditionSheet sheet(m_container, *m_router, *condition,
                                 QString::fromLatin1(title.lang), true, [] {});
            QStringList expected;
            if (row.sepsis) {
                expected.append(QString::fromUtf8(title.sepsis));
            }
            if (row.fever) {
                expected.append(QString::fromUtf8(title.fever));
            }
            EXPECT_EQ(sheet.flowchartTitles(), expected) << row.condition << " " << title.lang;
        }
    }
}

// The triage screen's own example questions find fitting items by the local scoring in every
// language: the chest pain a chest-pain score, the abdominal pain an abdominal one, and the
// febrile patient the fever approach first, with the sepsis flowchart among the matches.
TEST_F(SampleContentTest, TheTriageExamplesRouteToFittingItemsInEveryLanguage) {
    // Without a first id, one of the fitting ids among the matches is enough. With one, as for
    // example2, that id must lead and all the fitting ids must be there.
    const struct {
        const char* key;
        QStringList fitting;
        const char* first;
    } examples[] = {
        {"example1", {"heart", "timi", "addrs"}, nullptr},
        {"example2", {"inf_fever_approach", "inf_sepsis"}, "inf_fever_approach"},
        {"example3", {"alvarado", "addrs"}, nullptr},
    };
    for (const char* lang : {"tr", "en", "de"}) {
        for (const auto& example : examples) {
            const QString language = QString::fromLatin1(lang);
            const QString question =
                i18n::t(QStringLiteral("ai.") + QLatin1String(example.key), language);
            // A lookup that gives back its own key counts as a missing text; stopping keeps the
            // bare key from being scored as a question.
            ASSERT_NE(question, QStringLiteral("ai.") + QLatin1String(example.key));
            QStringList ids;
            for (const AiRouteMatch& match :
                 ai_route::localFallback(std::nullopt, m_catalog, language, question)) {
                ids.append(match.id);
            }
            const auto fits = [&](const QString& id) {
                return example.fitting.contains(id);
            };
            // No matches at all fail here too, as any_of is false for an empty range.
            EXPECT_TRUE(std::any_of(ids.begin(), ids.end(), fits))
                << lang << " \"" << question.toStdString()
                << "\": " << ids.join(QLatin1Char(' ')).toStdString();
            if (example.first) {
                // On an empty list value(0) gives an empty string, so this reports a mismatch
                // instead of reading past the end.
                EXPECT_EQ(ids.value(0), QLatin1String(example.first)) << lang;
                for (const QString& id : example.fitting) {
                    EXPECT_TRUE(ids.contains(id)) << lang << " " << id.toStdString();
                }
            }
        }
    }
}

// A drug's note is a key of the built-in notes, which have its text in every language.
TEST_F(SampleContentTest, EveryDrugNoteIsAKeyWithItsTexts) {
    int notes = 0;
    for (const Drug& drug : m_catalog->drugs()) {
        if (!drug.spotNote()) {
            continue;
        }
        ++notes;
        const QString key = QStringLiteral("drugSpotNotes.") + *drug.spotNote();
        for (const char* lang : {"tr", "en", "de"}) {
            EXPECT_NE(i18n::t(key, QString::fromLatin1(lang)), key)
                << drug.id().toStdString() << " " << lang;
        }
    }
    // Without this count a catalog with no notes would pass, as the loop would have checked
    // nothing.
    EXPECT_GE(notes, 1);
}

// Every group of the drug filter panel finds at least one sample drug, and every tag a sample
// drug carries is a tag of the panel or of the lay-term map's indications.
TEST_F(SampleContentTest, EveryDrugFilterGroupFindsADrug) {
    QStringList panelTags;
    for (const drug_list_view::FilterGroup& group : drug_list_view::filterGroups()) {
        int found = 0;
        for (const QString& tag : group.tags) {
            // Each tag is filtered on its own, so a drug found under two tags of a group adds 2.
            // That does no harm, since only a sum of zero fails.
            found += int(drug_list_view::filteredIndices(m_catalog->drugs(),
                                                         drug_list_view::kAllCategories, {tag})
                             .size());
        }
        EXPECT_GE(found, 1) << group.key.toStdString();
        panelTags += group.tags;
    }
    // This pass needs the tags of all groups, so it comes after the loop that collects them.
    int tagged = 0;
    for (const Drug& drug : m_catalog->drugs()) {
        tagged += drug.clinicalTags().isEmpty() ? 0 : 1;
        for (const QString& tag : drug.clinicalTags()) {
            // Tags from outside the panel are accepted by the indic_ prefix or by this one name;
            // the lay-term map itself is not consulted.
            EXPECT_TRUE(panelTags.contains(tag) || tag.startsWith(QStringLiteral("indic_")) ||
                        tag == QStringLiteral("peptic_ulcer_risk"))
                << drug.id().toStdString() << " " << tag.toStdString();
        }
    }
    // The tag loop says nothing about a drug without tags; this count makes at least one tag a
    // duty of every drug in the merged catalog.
    EXPECT_EQ(tagged, m_catalog->drugs().size());
}

// The checklist's own texts, its sections and hints included, read in English and German.
TEST_F(SampleContentTest, TheChecklistsTextsAreTranslated) {
    ASSERT_FALSE(m_catalog->checklists().isEmpty());
    for (const AssistantChecklist& checklist : m_catalog->checklists()) {
        const QString base = QStringLiteral("assistants.") + checklist.id();
        for (const ChecklistItem& item : checklist.items()) {
            QStringList fields{QStringLiteral("title"), QStringLiteral("defaultText"),
                               QStringLiteral("pathologicalText")};
            // Section and hints are optional, so their texts are asked for only where the item has
            // them; the other three fields are required of every item.
            if (item.section()) {
                fields.append(QStringLiteral("section"));
            }
            if (item.hints() && !item.hints()->isEmpty()) {
                fields.append(QStringLiteral("hints"));
            }
            for (const QString& field : fields) {
                // For the item guarding of abdominal_exam and the field hints this gives
                // assistants.abdominal_exam.items.guarding.hints.
                const QString key =
                    base + QStringLiteral(".items.") + item.id() + QLatin1Char('.') + field;
                for (const char* lang : {"en", "de"}) {
                    const QString text = i18n::t(key, QString::fromLatin1(lang));
                    EXPECT_NE(text, key) << lang;
                    // A section must also differ from the item's own wording, so a copied source
                    // text fails. The dereference holds because this field is listed only for
                    // items that have a section.
                    if (field == QLatin1String("section")) {
                        EXPECT_NE(text, *item.section()) << key.toStdString() << " " << lang;
                    }
                }
            }
        }
    }
    // Several hints are read as one text, with a line break between them.
    EXPECT_EQ(i18n::t(QStringLiteral("assistants.abdominal_exam.items.guarding.hints"),
                      QStringLiteral("en")),
              QStringLiteral("Cough test\nHeel-drop test"));
}

// The febrile-patient example asked on the triage screen, and the fever flowchart it opens, in
// each language and theme, narrow and wide.
TEST_F(SampleContentTest, Screenshots) {
    const struct {
        const char* lang;
        const char* fever;
    } rows[] = {{"tr", "Erişkinde ateşli hastaya yaklaşım"},
                {"en", "Approach to the febrile adult"},
                {"de", "Vorgehen beim fiebernden Erwachsenen"}};
    std::unique_ptr<QWidget> view(m_router->view());
    ScreenshotSeries series;
    series.widths = {400, 1200};
    series.applyTheme = [this](bool dark) {
        setDark(dark);
    };
    series.applyLang = [this](const QString& lang) {
        setLang(lang);
    };
    // A failed ASSERT in here returns from this lambda only, not from the whole test.
    series.run([&](const ScreenshotCase& shot) {
        // Every language the series runs needs a row above, as the found row is dereferenced
        // directly.
        const auto& row = *std::find_if(std::begin(rows), std::end(rows), [&shot](const auto& r) {
            return shot.lang == QLatin1String(r.lang);
        });
        const QString fever = QString::fromUtf8(row.fever);
        const QString base =
            QStringLiteral("sample_%1_%2_%3").arg(shot.lang, shot.mode()).arg(shot.width);
        view->resize(shot.width, 1000);
        // The case before ended on the flowchart page, so each case starts by going back to the
        // triage screen.
        m_router->go(QStringLiteral("/ai"));
        view->show();
        QApplication::setActiveWindow(view.get());
        QCoreApplication::processEvents();
        auto* screen = shown<AiTriageScreen>(view.get());
        ASSERT_NE(screen, nullptr);
        screen->setCardAnimation(0, 0);
        auto* chip = shown<QAbstractButton>(view.get(), QStringLiteral("aiExample_example2"));
        ASSERT_NE(chip, nullptr);
        clickThroughWindow(chip, chip->rect().center());
        QAbstractButton* accept = nullptr;
        // The consent button is polled for after the click, and the predicate keeps the pointer it
        // found for the click below. Each case counts on being asked for consent.
        ASSERT_TRUE(waitUntil([&] {
            accept = shown<QAbstractButton>(view.get(), QStringLiteral("aiConsentAccept"));
            return accept != nullptr;
        }));
        clickThroughWindow(accept, accept->rect().center());
        const AiRouteNotifier& route = m_container.get(aiRouteProvider);
        // The finished state alone is not enough: the titles and the picture need the cards on the
        // screen, so the wait covers both.
        ASSERT_TRUE(waitUntil([&] {
            return !route.state().loading && route.state().result.has_value() &&
                   !allShown<QWidget>(view.get(), QStringLiteral("aiMatchCard")).isEmpty();
        }));
        QCoreApplication::processEvents();
        QStringList titles;
        for (QWidget* card : allShown<QWidget>(view.get(), QStringLiteral("aiMatchCard"))) {
            titles.append(card->findChild<TextLabel*>(QStringLiteral("aiMatchTitle"))->text());
        }
        // The first card must carry the fever title, which ties the order on the screen to the
        // order the local scoring is tested for above.
        EXPECT_EQ(titles.value(0), fever) << shot.lang.toStdString();
        expectScreenshot(view.get(), base + QStringLiteral("_ai_fever"), shot.dark);

        // The page is reached by its path, not by a click on the card, so this picture says
        // nothing about where the card leads.
        m_router->go(QStringLiteral("/flowcharts/inf_fever_approach"));
        QCoreApplication::processEvents();
        expectScreenshot(view.get(), base + QStringLiteral("_fever_flowchart"), shot.dark);
    });
    // The view goes while the router that made it still exists; TearDown frees the router later.
    view.reset();
}

} // namespace ui_sample_content_test
