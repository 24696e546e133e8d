// The sample content (content/sample) shows what it is there to show: the condition sheets
// find its flowcharts, its note keys have texts, every drug filter group finds a drug, and its
// own texts read in English and German.

#include "core/data/clinical_conditions.h"
#include "core/data/l10n/i18n.h"
#include "core/data/l10n/text_tree_json.h"
#include "core/services/drug_list_view.h"
#include "system/providers/content_catalog_provider.h"
#include "ui/app_router.h"
#include "ui/router.h"
#include "ui/screens/home_sections.h"

#include "drug_catalog_fixture.h"
#include "kit_fixture.h"
#include "sample_catalog.h"

#include <gtest/gtest.h>

namespace {

class SampleContentTest : public KitFixture {
protected:
    void SetUp() override {
        KitFixture::SetUp();
        m_catalog = std::make_shared<const ContentCatalog>(sample_content::catalog());
        i18n::setRemoteLocalizationOverlay(text_tree_json::fromJson(m_catalog->localizations()));
        m_container.overrideProvider(contentCatalogProvider, [this](StateContainer&) {
            return std::make_unique<drug_fixture::FixedCatalogNotifier>(&m_catalog);
        });
        settle(m_container.get(contentCatalogProvider));
        m_router = makeAppRouter(m_container);
    }
    void TearDown() override {
        m_router.reset();
        i18n::setRemoteLocalizationOverlay(TextNode::emptyTable());
        KitFixture::TearDown();
    }

    ContentCatalogPtr m_catalog;
    std::unique_ptr<Router> m_router;
};

} // namespace

// The sepsis flowchart carries the id that the sepsis and intensive-care conditions name, so
// their sheets offer it under its title.
TEST_F(SampleContentTest, ConditionSheetsOfferTheSampleFlowchartsTheyName) {
    const struct {
        const char* lang;
        const char* title;
    } rows[] = {{"tr", "Erişkinde sepsis: ilk saat"},
                {"en", "Sepsis in adults: the first hour"},
                {"de", "Sepsis bei Erwachsenen: die erste Stunde"}};
    for (const char* id : {"sepsis", "icu_monitoring"}) {
        const ClinicalCondition* condition = conditions::findCondition(QString::fromLatin1(id));
        ASSERT_NE(condition, nullptr) << id;
        for (const auto& row : rows) {
            ConditionSheet sheet(m_container, *m_router, *condition, QString::fromLatin1(row.lang),
                                 true, [] {});
            EXPECT_EQ(sheet.flowchartTitles(), QStringList{QString::fromUtf8(row.title)})
                << id << " " << row.lang;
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
    EXPECT_GE(notes, 1);
}

// Every group of the drug filter panel finds at least one sample drug, and every tag a sample
// drug carries is a tag of the panel or of the lay-term map's indications.
TEST_F(SampleContentTest, EveryDrugFilterGroupFindsADrug) {
    QStringList panelTags;
    for (const drug_list_view::FilterGroup& group : drug_list_view::filterGroups()) {
        int found = 0;
        for (const QString& tag : group.tags) {
            found += int(drug_list_view::filteredIndices(m_catalog->drugs(),
                                                         drug_list_view::kAllCategories, {tag})
                             .size());
        }
        EXPECT_GE(found, 1) << group.key.toStdString();
        panelTags += group.tags;
    }
    int tagged = 0;
    for (const Drug& drug : m_catalog->drugs()) {
        tagged += drug.clinicalTags().isEmpty() ? 0 : 1;
        for (const QString& tag : drug.clinicalTags()) {
            EXPECT_TRUE(panelTags.contains(tag) || tag.startsWith(QStringLiteral("indic_")) ||
                        tag == QStringLiteral("peptic_ulcer_risk"))
                << drug.id().toStdString() << " " << tag.toStdString();
        }
    }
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
            if (item.section()) {
                fields.append(QStringLiteral("section"));
            }
            if (item.hints() && !item.hints()->isEmpty()) {
                fields.append(QStringLiteral("hints"));
            }
            for (const QString& field : fields) {
                const QString key =
                    base + QStringLiteral(".items.") + item.id() + QLatin1Char('.') + field;
                for (const char* lang : {"en", "de"}) {
                    const QString text = i18n::t(key, QString::fromLatin1(lang));
                    EXPECT_NE(text, key) << lang;
                    if (field == QLatin1String("section")) {
                        EXPECT_NE(text, *item.section()) << key.toStdString() << " " << lang;
                    }
                }
            }
        }
    }
    EXPECT_EQ(i18n::t(QStringLiteral("assistants.abdominal_exam.items.guarding.hints"),
                      QStringLiteral("en")),
              QStringLiteral("Cough test\nHeel-drop test"));
}
