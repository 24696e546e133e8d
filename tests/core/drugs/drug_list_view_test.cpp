// The drug list: category chips, the clinical-tag filter (one filter key widens, different keys
// narrow), the cards' texts and the list's empty texts.

#include "core/data/l10n/i18n.h"
#include "core/data/l10n/text_tree_json.h"
#include "core/services/drug_list_view.h"

#include <QSet>

#include <gtest/gtest.h>

namespace core_drugs_drug_list_view_test {

namespace {

using Json = nlohmann::ordered_json;
using namespace drug_list_view;

// Builds a record from the fields the list tests vary and fills the rest with fixed Turkish
// placeholders. The id is passed a second time as the drug's name, which is why cards without a
// translation show the id as their title.
Drug drug(const char* id, const char* category, QStringList tags, QStringList brands = {},
          const char* indications = "Endikasyon") {
    return Drug(QString::fromUtf8(id), QString::fromUtf8(category), QStringLiteral("Alt grup"),
                QString::fromUtf8(id), std::move(brands), {}, QString::fromUtf8(indications),
                QStringLiteral("Doz"), QStringLiteral("İzlem"), QStringLiteral("Yok"),
                QStringLiteral("Bulantı"), QStringLiteral("Yok"), QStringLiteral("Mekanizma"),
                QStringLiteral("Kaynak"), QStringLiteral("https://example.org"), std::move(tags));
}

// The filter returns positions, not records, so the list passed here must be the very one that was
// filtered. The ids keep the order of the positions.
QStringList idsAt(const QList<Drug>& drugs, const QList<qsizetype>& indices) {
    QStringList out;
    for (qsizetype i : indices) {
        out.append(drugs.at(i).id());
    }
    return out;
}

// A formulary whose tag sets pair tags of one filter key and of different keys.
QList<Drug> formulary() {
    // The expected lists in the tests below follow this order, and the chip order follows the
    // first appearance of each category. Moving or retagging an entry changes several expectations
    // at once; the last entry has no tags, so any tag selection drops it.
    return {
        drug("safe", "analgesic", {"pregnancy_safe"}),
        drug("caution", "analgesic", {"pregnancy_caution", "renal_dose_adj"}),
        drug("safe_renal", "antibiotic", {"renal_dose_adj", "pregnancy_safe"}),
        drug("hf", "antihypertensive", {"hf_use"}),
        drug("hf_af", "antihypertensive", {"af_use", "hf_use", "bradycardia_risk"}),
        drug("hf_bad", "antiarrhythmic", {"hf_contraind", "qt_prolongation"}),
        drug("qt_bleed", "anticoagulant", {"qt_prolongation", "bleeding_risk"}),
        drug("bleed", "anticoagulant", {"bleeding_risk", "elderly_caution"}),
        drug("liver", "analgesic", {"hepatic_contraind", "pregnancy_contraind"}),
        drug("plain", "analgesic", {}),
    };
}

// Selected tags are grouped by filter key. A drug passes when it carries at least one selected tag
// of every key in use, and matches the category.
TEST(DrugListFilter, OneKeyWidensAndDifferentKeysNarrow) {
    const QList<Drug> drugs = formulary();
    struct Case {
        const char* what;
        const char* category;
        QStringList tags;
        QStringList expected;
    };
    // All ids in list order, because an empty selection must leave both the content and the order
    // untouched.
    const QStringList every = {"safe",   "caution",  "safe_renal", "hf",    "hf_af",
                               "hf_bad", "qt_bleed", "bleed",      "liver", "plain"};
    // With pregnancy_safe and renal_dose_adj selected, two keys are in use: "safe" lacks the renal
    // tag, "caution" has the renal tag but the wrong pregnancy tag, and only "safe_renal" meets
    // both. Replacing the renal tag with pregnancy_caution leaves one key, and all three pass.
    const Case cases[] = {
        {"nothing selected", "all", {}, every},
        {"one tag", "all", {"pregnancy_safe"}, {"safe", "safe_renal"}},
        {"two pregnancy tags: either",
         "all",
         {"pregnancy_safe", "pregnancy_caution"},
         {"safe", "caution", "safe_renal"}},
        {"pregnancy and renal: both", "all", {"pregnancy_safe", "renal_dose_adj"}, {"safe_renal"}},
        {"HF use and AF use share a group, not a key: both",
         "all",
         {"hf_use", "af_use"},
         {"hf_af"}},
        {"HF use and HF contraindicated share a key: either",
         "all",
         {"hf_use", "hf_contraind"},
         {"hf", "hf_af", "hf_bad"}},
        {"bradycardia stands alone", "all", {"hf_use", "bradycardia_risk"}, {"hf_af"}},
        {"two special risks: both", "all", {"qt_prolongation", "bleeding_risk"}, {"qt_bleed"}},
        {"elderly narrows bleeding", "all", {"bleeding_risk", "elderly_caution"}, {"bleed"}},
        {"two labels alike in different keys: both",
         "all",
         {"pregnancy_contraind", "hepatic_contraind"},
         {"liver"}},
        {"a tag no drug carries", "all", {"ototoxic_risk"}, {}},
        {"the category narrows first",
         "analgesic",
         {"pregnancy_safe", "pregnancy_caution"},
         {"safe", "caution"}},
        {"category alone", "anticoagulant", {}, {"qt_bleed", "bleed"}},
        {"category and tags without a common drug", "antibiotic", {"hf_use"}, {}},
        {"a category no drug carries keeps filtering", "gone", {}, {}},
    };
    for (const Case& c : cases) {
        // The comparison includes order, so the filter must keep the order of the catalog and not
        // that of the selected tags.
        EXPECT_EQ(idsAt(drugs, filteredIndices(drugs, QString::fromUtf8(c.category), c.tags)),
                  c.expected)
            << c.what;
    }
}

// Toggling stores tags in the order they were picked, so tags of one key can be separated by
// another key's tag. List a does exactly that, with the renal tag between the two pregnancy tags,
// and grouping must still bring them together.
TEST(DrugListFilter, SelectionOrderDoesNotChangeTheResult) {
    const QList<Drug> drugs = formulary();
    const QStringList a = {"pregnancy_safe", "renal_dose_adj", "pregnancy_caution"};
    const QStringList b = {"renal_dose_adj", "pregnancy_caution", "pregnancy_safe"};
    EXPECT_EQ(filteredIndices(drugs, QStringLiteral("all"), a),
              filteredIndices(drugs, QStringLiteral("all"), b));
    // The comparison above would also hold for two equally wrong results, so this one pins the
    // content. "safe" drops out because it has no renal tag.
    EXPECT_EQ(idsAt(drugs, filteredIndices(drugs, QStringLiteral("all"), a)),
              (QStringList{"caution", "safe_renal"}));
}

// This key decides whether two tags widen or narrow each other. It is not always a literal prefix:
// bradycardia_risk maps to "cardiac_". Tags without a known prefix are their own key, so
// qt_prolongation and bleeding_risk narrow each other, and "renal" without the underscore does not
// join the renal tags.
TEST(DrugListFilter, TagPrefixGivesTheFilterKey) {
    const std::pair<const char*, const char*> cases[] = {
        {"pregnancy_safe", "pregnancy_"},
        {"pregnancy_contraind", "pregnancy_"},
        {"renal_dose_adj", "renal_"},
        {"renal_contraind", "renal_"},
        {"hepatic_caution", "hepatic_"},
        {"hepatic_contraind", "hepatic_"},
        {"hf_use", "hf_"},
        {"hf_contraind", "hf_"},
        {"af_use", "af_"},
        {"bradycardia_risk", "cardiac_"},
        {"elderly_caution", "elderly_"},
        {"qt_prolongation", "qt_prolongation"},
        {"bleeding_risk", "bleeding_risk"},
        {"indic_pain", "indic_pain"},
        {"renal", "renal"},
        {"", ""},
    };
    for (const auto& [tag, key] : cases) {
        EXPECT_EQ(tagPrefix(QString::fromUtf8(tag)), QString::fromUtf8(key)) << tag;
    }
}

// The function returns the new selection and the caller has to assign it. A tag that is removed
// and picked again goes to the end, not back to its old place.
TEST(DrugListFilter, ToggleKeepsInsertionOrderAndNeverDoubles) {
    QStringList selected;
    selected = toggledTag(selected, QStringLiteral("bleeding_risk"));
    selected = toggledTag(selected, QStringLiteral("pregnancy_safe"));
    selected = toggledTag(selected, QStringLiteral("hf_use"));
    EXPECT_EQ(selected, (QStringList{"bleeding_risk", "pregnancy_safe", "hf_use"}));
    selected = toggledTag(selected, QStringLiteral("pregnancy_safe"));
    EXPECT_EQ(selected, (QStringList{"bleeding_risk", "hf_use"}));
    selected = toggledTag(selected, QStringLiteral("pregnancy_safe"));
    EXPECT_EQ(selected, (QStringList{"bleeding_risk", "hf_use", "pregnancy_safe"}));
    // Toggling the last remaining tag must give an empty list, which the filter treats as no tag
    // restriction.
    EXPECT_TRUE(toggledTag(QStringList{"hf_use"}, QStringLiteral("hf_use")).isEmpty());
}

TEST(DrugListFilter, PanelHoldsSixGroupsOfTwentyOneTagsLabelledInEveryLanguage) {
    const QList<FilterGroup>& groups = filterGroups();
    QStringList keys;
    // Filled alongside the plain count: if both reach 21, no tag appears twice, neither within a
    // group nor across groups.
    QSet<QString> tags;
    int count = 0;
    for (const FilterGroup& group : groups) {
        keys.append(group.key);
        // Qt's container size may be wider than int, hence the explicit cast.
        count += int(group.tags.size());
        for (const QString& tag : group.tags) {
            tags.insert(tag);
        }
    }
    EXPECT_EQ(keys, (QStringList{"groupPregnancy", "groupRenal", "groupHepatic", "groupCardiac",
                                 "groupElderly", "groupSpecialRisk"}));
    EXPECT_EQ(count, 21);
    EXPECT_EQ(tags.size(), 21);
    // This one group holds tags of three filter keys: "hf_", "af_" and "cardiac_". Groups only
    // arrange the panel, so two tags shown side by side may still narrow each other.
    EXPECT_EQ(groups.at(3).tags,
              (QStringList{"hf_use", "hf_contraind", "af_use", "bradycardia_risk"}));
    for (const char* lang : {"tr", "en", "de"}) {
        const QString code = QString::fromUtf8(lang);
        for (const FilterGroup& group : groups) {
            // A missing text comes back as its own path, such as "drugFilters.groupRenal". Being
            // different from that path is what shows that a translation exists in this language.
            EXPECT_NE(groupTitle(group.key, code), QStringLiteral("drugFilters.") + group.key)
                << lang;
            for (const QString& tag : group.tags) {
                EXPECT_NE(tagLabel(tag, code), QStringLiteral("drugFilters.") + tag) << lang;
            }
        }
    }
    EXPECT_EQ(groupTitle(QStringLiteral("groupCardiac"), QStringLiteral("en")), "Cardiac Status");
    // Two different tags share the same visible label, so a label cannot identify a tag. The
    // selection has to work with the tag ids.
    EXPECT_EQ(tagLabel(QStringLiteral("pregnancy_contraind"), QStringLiteral("en")),
              tagLabel(QStringLiteral("hepatic_contraind"), QStringLiteral("en")));
    EXPECT_EQ(tagLabel(QStringLiteral("hf_use"), QStringLiteral("de")), "Bei HI eingesetzt");
}

TEST(DrugListChips, CategoriesInOrderOfFirstAppearance) {
    // The "all" chip is there even without drugs, so the chip row is not empty before a catalog is
    // set.
    EXPECT_EQ(categoryKeys({}), QStringList{"all"});
    // The analgesic category appears again at the end of the formulary but yields one chip, at the
    // place of its first drug.
    EXPECT_EQ(categoryKeys(formulary()),
              (QStringList{"all", "analgesic", "antibiotic", "antihypertensive", "antiarrhythmic",
                           "anticoagulant"}));
    // A category literally named like the "all" chip does not make a second one.
    EXPECT_EQ(categoryKeys({drug("x", "all", {}), drug("y", "diuretic", {})}),
              (QStringList{"all", "diuretic"}));
}

TEST(DrugListChips, LabelsInThreeLanguages) {
    struct Case {
        const char* key;
        const char* lang;
        const char* label;
    };
    // A category without a text shows its path in place of an empty chip, which keeps the chip
    // usable and the gap visible.
    const Case cases[] = {
        {"all", "tr", "Tümü"},
        {"all", "en", "All"},
        {"all", "de", "Alle"},
        {"no_such_category", "en", "drugCategories.no_such_category"},
        {"no_such_category", "de", "drugCategories.no_such_category"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(categoryLabel(QString::fromUtf8(c.key), QString::fromUtf8(c.lang)),
                  QString::fromUtf8(c.label))
            << c.key << " " << c.lang;
    }
    // Looks only for the path prefix, so the wording of the translation may change without
    // breaking this test.
    for (const char* lang : {"tr", "en", "de"}) {
        const QString label = categoryLabel(QStringLiteral("antibiotic"), QString::fromUtf8(lang));
        EXPECT_FALSE(label.startsWith(QStringLiteral("drugCategories."))) << lang;
    }
}

TEST(DrugListTexts, EmptyTextsHeaderAndDelays) {
    // The flag tells whether filters are selected. It switches between a general message and one
    // that points to the filters as the reason for the empty list.
    const std::tuple<bool, const char*, const char*> empties[] = {
        {false, "tr", "Sonuç bulunamadı"},
        {true, "tr", "Seçilen filtrelere uyan ilaç yok."},
        {false, "en", "No results found"},
        {true, "en", "No drugs match the selected filters."},
        {false, "de", "Keine Ergebnisse gefunden"},
        {true, "de", "Keine Arzneimittel entsprechen den gewählten Filtern."},
    };
    for (const auto& [selected, lang, text] : empties) {
        EXPECT_EQ(emptyText(selected, QString::fromUtf8(lang)), QString::fromUtf8(text)) << lang;
    }
    // The count is passed as a number but held as text, without a thousands separator: 2000
    // becomes "2000".
    EXPECT_EQ(headerView(2000, QStringLiteral("en")),
              (HeaderView{"Drug Reference", "Clinical reference & dosage guide", "2000", "drugs"}));
    EXPECT_EQ(headerView(7, QStringLiteral("de")).countLabel, "Arzneimittel");

    // Each card waits 35 ms longer than the one before it, up to position 14 with 14 × 35 = 490.
    // From position 15 on there is no delay, so cards far down a long list appear at once.
    const std::pair<qsizetype, int> delays[] = {{0, 0},  {1, 35}, {2, 70},  {14, 490},
                                                {15, 0}, {16, 0}, {1999, 0}};
    for (const auto& [position, ms] : delays) {
        EXPECT_EQ(entranceDelayMs(position), ms) << position;
    }
}

TEST(DrugListTexts, CategoryColours) {
    // Values hold alpha in the top byte, so 0xFF means opaque. The empty category gets the same
    // blue as antiarrhythmic, and so does the unknown category in the card test below.
    const std::pair<const char*, quint32> cases[] = {
        {"antihypertensive", 0xFF2B6CB0},    {"analgesic", 0xFFD69E2E},
        {"obstetric_emergency", 0xFFAD1457}, {"neuromuscular_blocker", 0xFF263238},
        {"antiarrhythmic", 0xFF3182CE},      {"", 0xFF3182CE},
    };
    for (const auto& [category, color] : cases) {
        EXPECT_EQ(drugColor(QString::fromUtf8(category)), color) << category;
    }
}

// Cards read translations through an overlay set by a free function, so it outlives a single test.
// The fixture installs it before each test and clears it afterwards.
class DrugCard : public testing::Test {
protected:
    void SetUp() override {
        // The brace depth matters: the JSON library reads a list as an object only if every
        // element is a pair starting with a string. Removing one level would turn an object into
        // an array, and the lookup by language, section, drug id and field would no longer fit.
        const Json overlay = {
            {"en",
             {{"drugs",
               {{"asa",
                 {{"genericName", "Acetylsalicylic acid"},
                  {"subcategory", "[COX inhibitor](drug:ibuprofen)"},
                  {"indications", "Pain; see [paracetamol](drug:parasetamol)"}}}}}}}};
        i18n::setRemoteLocalizationOverlay(text_tree_json::fromJson(overlay));
    }
    // Without this reset, later tests in the same process would still see the English texts for
    // "asa".
    void TearDown() override { i18n::setRemoteLocalizationOverlay(TextNode::emptyTable()); }
};

TEST_F(DrugCard, ShowsTranslatedPlainTextsAndFallsBackToTurkish) {
    // The Turkish record carries link markup of its own, so stripping is checked on the record's
    // text as well as on the overlay's.
    const Drug asa = drug("asa", "antiplatelet", {}, {"Aspirin", "Coraspin"},
                          "Ağrı; bkz. [parasetamol](drug:parasetamol)");
    const DrugCardView tr = cardView(asa, QStringLiteral("tr"));
    EXPECT_EQ(tr.name, "asa");
    // Only the first of the two brands appears on the card.
    EXPECT_EQ(tr.brandTag, "Aspirin");
    EXPECT_EQ(tr.detailLine, QStringLiteral("Alt grup \u00B7 Antiagreganlar"));
    // The link markup is reduced to its label: "[parasetamol](drug:parasetamol)" becomes
    // "parasetamol" and the target disappears.
    EXPECT_EQ(tr.indications, "Ağrı; bkz. parasetamol");
    EXPECT_EQ(tr.color, 0xFFC05621u);
    EXPECT_EQ(tr.route, "/drugs/asa");

    const DrugCardView en = cardView(asa, QStringLiteral("en"));
    EXPECT_EQ(en.name, "Acetylsalicylic acid");
    // The line joins a text of the drug with the label of its category. In English the first half
    // comes from the overlay, with its link stripped, and the second from the category texts.
    EXPECT_EQ(en.detailLine, QStringLiteral("COX inhibitor \u00B7 Antiplatelets"));
    EXPECT_EQ(en.indications, "Pain; see paracetamol");

    // German has no translation: the record's own texts.
    const DrugCardView de = cardView(asa, QStringLiteral("de"));
    EXPECT_EQ(de.name, "asa");
    EXPECT_EQ(de.indications, "Ağrı; bkz. parasetamol");

    // Covers the missing parts together: no brand gives an empty tag, no overlay entry for this id
    // leaves the Turkish subcategory, and the unknown category shows its path and the default
    // colour.
    const DrugCardView bare = cardView(drug("bare", "unknown_cat", {}), QStringLiteral("en"));
    EXPECT_TRUE(bare.brandTag.isEmpty());
    EXPECT_EQ(bare.detailLine, "Alt grup \u00B7 drugCategories.unknown_cat");
    EXPECT_EQ(bare.color, 0xFF3182CEu);
}

// The id becomes part of a path, so slashes, dots, question marks, spaces, capitals and an empty
// id must give no route at all. Lower-case letters, digits, hyphen and underscore pass.
TEST(DrugRoute, OnlyContentIdsBecomePaths) {
    EXPECT_EQ(drugRoute(QStringLiteral("parasetamol")), QStringLiteral("/drugs/parasetamol"));
    EXPECT_EQ(drugRoute(QStringLiteral("a-b_1")), QStringLiteral("/drugs/a-b_1"));
    for (const char* bad : {"", "../settings", "a/b", "a?b=c", "A", "a b"}) {
        EXPECT_FALSE(drugRoute(QString::fromUtf8(bad))) << bad;
    }
}

} // namespace

namespace {

TEST(DrugListState, FiltersAgainOnlyWhenAnInputChanges) {
    // Before any drugs are set, the state must already answer with an empty result and the "all"
    // chip.
    DrugListState state;
    EXPECT_TRUE(state.filtered().isEmpty());
    EXPECT_EQ(state.chipKeys(), QStringList{"all"});

    const QList<Drug> drugs = formulary();
    state.setDrugs(drugs);
    EXPECT_EQ(state.filtered().size(), drugs.size());
    // Taken after the first result was read, so the pass caused by the new catalog is already
    // counted. Whatever comes on top of it is a pass that nothing required.
    const int runs = state.filterRuns();
    state.setDrugs(drugs); // the same list again
    // Category and tags already have these values, and the panel is display state only. None of
    // the calls changes an input of the filter, so the stored result has to serve again.
    state.selectCategory(QStringLiteral("all"));
    state.clearTags();
    state.togglePanel();
    EXPECT_EQ(state.filtered().size(), drugs.size());
    EXPECT_EQ(state.filterRuns(), runs);
    EXPECT_TRUE(state.panelOpen());

    state.selectCategory(QStringLiteral("analgesic"));
    state.toggleTag(QStringLiteral("pregnancy_safe"));
    state.toggleTag(QStringLiteral("pregnancy_caution"));
    // Both tags have the pregnancy key and widen each other, while the category removes
    // "safe_renal", which carries pregnancy_safe but is an antibiotic.
    EXPECT_EQ(idsAt(drugs, state.filtered()), (QStringList{"safe", "caution"}));
    EXPECT_EQ(state.selectedTags(), (QStringList{"pregnancy_safe", "pregnancy_caution"}));

    // A new catalog keeps the selection; a category it lacks leaves the list empty.
    const QList<Drug> next = {drug("other", "diuretic", {"pregnancy_safe"})};
    // The state now refers to the new list, so the positions it returns must be resolved against
    // that list and no longer against the old one.
    state.setDrugs(next);
    EXPECT_TRUE(state.filtered().isEmpty());
    EXPECT_EQ(state.category(), "analgesic");
    // The selected category no longer has a chip, yet it keeps filtering. Choosing "all" is what
    // brings the list back.
    EXPECT_FALSE(state.chipKeys().contains(state.category()));
    state.selectCategory(QStringLiteral("all"));
    // The two pregnancy tags are still selected at this point; the drug appears because it carries
    // one of them.
    EXPECT_EQ(idsAt(next, state.filtered()), QStringList{"other"});

    // Removing the last tags shows the whole list again.
    state.setDrugs(drugs);
    // The tags survived both catalog changes, so until this call the restored formulary is still
    // narrowed to the drugs with a matching pregnancy tag.
    state.clearTags();
    EXPECT_EQ(state.filtered().size(), drugs.size());
}

} // namespace

} // namespace core_drugs_drug_list_view_test
