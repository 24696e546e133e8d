// Drug search: the three steps and their order, translations, and the lay-term map.

#include "core/data/drug_search.h"
#include "core/data/l10n/i18n.h"
#include "core/data/l10n/text_tree_json.h"

#include <QMap>
#include <QSet>

#include <gtest/gtest.h>

namespace core_search_drug_search_test {

namespace {

using Json = nlohmann::ordered_json;

// Only the texts that the searches aim at are parameters. The rest, including the category, is the
// same for all drugs, so it can't explain why one drug is found and another isn't.
Drug drug(const char* id, const char* generic, QStringList brands, const char* indications,
          QStringList tags, QStringList aliases = {}, const char* subcategory = "Alt grup") {
    return Drug(QString::fromUtf8(id), QStringLiteral("analgesic"), QString::fromUtf8(subcategory),
                QString::fromUtf8(generic), std::move(brands), std::move(aliases),
                QString::fromUtf8(indications), QStringLiteral("Günde bir kez"),
                QStringLiteral("Böbrek"), QStringLiteral("Ülser"), QStringLiteral("Bulantı"),
                QStringLiteral("Varfarin"), QStringLiteral("COX"), QStringLiteral("Kaynak"),
                QStringLiteral("https://example.org"), std::move(tags));
}

// A small formulary whose texts share words on purpose: a name of one drug stands in the
// indications of another, and the tags cover the lay-term cases.
class DrugSearch : public testing::Test {
protected:
    // The overlay is keyed by language, then "drugs", drug id and field. It is partial on purpose:
    // metformin has English indications but no English name, and German covers just the name of
    // enalapril.
    void SetUp() override {
        const Json overlay = {
            {"en",
             {{"drugs",
               {{"enalapril",
                 {{"genericName", "Enalapril maleate"},
                  {"subcategory", "ACE inhibitor"},
                  {"indications", "Essential hypertension, heart failure"}}},
                {"metformin", {{"indications", "Type 2 diabetes"}}}}}}},
            {"de", {{"drugs", {{"enalapril", {{"genericName", "Enalaprilmaleat"}}}}}}}};
        // This sets state outside the fixture, which the searches then read for their language.
        i18n::setRemoteLocalizationOverlay(text_tree_json::fromJson(overlay));
        // Results follow the order of this list, so moving a drug changes expected ids and the
        // indices 0 and 1 in the index test.
        drugs = {
            drug("enalapril", "Enalapril", {"Enapril", "Konveril"}, "Hipertansiyon",
                 {"indic_hypertension", "renal_dose_adj"}),
            drug("ramipril", "Ramipril", {"Delix"}, "Hipertansiyon, kalp yetmezliği",
                 {"indic_hypertension", "hf_use"}),
            drug("metformin", "Metformin", {"Glifor"}, "Tip 2 diyabet; Enapril ile birlikte değil",
                 {"indic_diabetes"}, {"glukofaj"}),
            drug("ibuprofen", "İbuprofen", {"Brufen®", "Pedifen"}, "Ağrı ve ateş",
                 {"indic_pain", "peptic_ulcer_risk", "nephrotoxic_risk"}),
            drug("diltiazem", "Diltiazem", {"Diltizem"}, "Ritim", {"af_use", "bradycardia_risk"},
                 {}, "Kalsiyum kanal blokeri"),
            drug("folic", "Folik asit", {}, "Takviye", {"pregnancy_safe"}),
            drug("untagged", "Vitamin", {}, "Eksiklik", {}),
        };
    }
    // Puts an empty table in place of the overlay, so the translations don't leak into later tests
    // of the same process. It also runs when an assertion has ended the test early.
    void TearDown() override { i18n::setRemoteLocalizationOverlay(TextNode::emptyTable()); }

    // Gives back ids instead of drugs, so that a failed comparison prints something readable.
    QStringList ids(const QString& query, const QString& lang = QStringLiteral("tr")) const {
        QStringList out;
        for (const Drug& d : drug_search::searchDrugsDirectFirst(drugs, query, lang)) {
            out.append(d.id());
        }
        return out;
    }

    // Each test gets its own fixture object, so a test may reorder this list without affecting the
    // others.
    QList<Drug> drugs;
};

// Names are tried first, then indications, then lay terms, and the first step with a hit supplies
// the whole result. "Enapril" is a brand of enalapril and also stands in the indications of
// metformin; as the name step has a hit, metformin stays out.
TEST_F(DrugSearch, FindsByTheFirstStepThatFindsAnything) {
    // The whole formulary in its own order, expected when the query is empty or has nothing but
    // spaces and punctuation. Of these cases, only those two bring up the drug without tags.
    const QStringList every = {"enalapril", "ramipril", "metformin", "ibuprofen",
                               "diltiazem", "folic",    "untagged"};
    struct Case {
        const char* query;
        const char* lang;
        QStringList expected;
    };
    // "Yüksek Tansiyon" occurs in no name or indication, but it contains the lay term "tansiyon",
    // whose tag leads to enalapril and ramipril. A query may hit several terms: "kafa ağrısı"
    // holds "af" for diltiazem and "ağrı" for ibuprofen, and the two come back in list order, not
    // in the order of the words.
    const Case cases[] = {
        {"", "tr", every},
        {" ?! ", "tr", every},
        // identity: a brand name; the other drug naming it in its indications is not added
        {"Enapril", "tr", {"enalapril"}},
        // identity matches inside names
        {"pril", "tr", {"enalapril", "ramipril"}},
        {"IBUPROFEN", "tr", {"ibuprofen"}},
        {"brufen", "tr", {"ibuprofen"}},
        {"glukofaj", "tr", {"metformin"}},
        {"kanal", "tr", {"diltiazem"}},
        // the joined brand names let a query cross from one name to the next
        {"enapril konv", "tr", {"enalapril"}},
        // indication step, only when no name matched
        {"hipertansiyon", "tr", {"enalapril", "ramipril"}},
        {"ateş", "tr", {"ibuprofen"}},
        // translations: English finds by the translated name and by the Turkish one
        {"maleate", "en", {"enalapril"}},
        {"maleate", "tr", {}},
        {"enalaprilmaleat", "de", {"enalapril"}},
        {"type 2", "en", {"metformin"}},
        {"essential", "en", {"enalapril"}},
        // lay-term step
        {"Yüksek Tansiyon", "tr", {"enalapril", "ramipril"}},
        {"gebelik", "tr", {"folic"}},
        {"light", "tr", {"enalapril", "ramipril"}},        // "ht" inside a word
        {"café", "tr", {"diltiazem"}},                     // folds to "caf", holds "af"
        {"kafa ağrısı", "tr", {"ibuprofen", "diltiazem"}}, // "af" and "ağrı"
        {"nsaid", "tr", {"ibuprofen"}},
        {"blood sugar", "en", {"metformin"}},
        {"xyzzy", "tr", {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ids(QString::fromUtf8(c.query), QString::fromUtf8(c.lang)), c.expected)
            << c.query << " (" << c.lang << ")";
    }
}

TEST_F(DrugSearch, GivesIndicesInTheGivenOrderAndLeavesTheListAlone) {
    // The copy shares its data with the list until the reversal below detaches them, so it keeps
    // the earlier state.
    const QList<Drug> before = drugs;
    EXPECT_EQ(drug_search::searchDrugIndicesDirectFirst(drugs, QStringLiteral("pril"),
                                                        QStringLiteral("tr")),
              (QList<qsizetype>{0, 1}));
    // After the reversal ramipril stands before enalapril, and the result turns round with them.
    // There is no ranking that would put one of two name matches first.
    std::reverse(drugs.begin(), drugs.end());
    EXPECT_EQ(ids(QStringLiteral("pril")), (QStringList{"ramipril", "enalapril"}));
    EXPECT_EQ(drugs.size(), before.size());
}

// The totals guard the table against accidental edits: adding or removing a term or a tag means
// adjusting several of these numbers together.
TEST(LayTerms, MapHoldsEveryTermAndTag) {
    const auto& map = drug_search::layTermTags();
    ASSERT_EQ(map.size(), 537);
    QMap<int, int> byTagCount;
    QSet<QString> terms;
    QSet<QString> folded;
    QSet<QString> tags;
    int assignments = 0;
    for (const auto& entry : map) {
        // The map creates a missing count as zero, so the first term with a given number of tags
        // starts it at one.
        byTagCount[int(entry.tags.size())]++;
        terms.insert(entry.term);
        folded.insert(drug_search::normalizeDrugSearchText(entry.term));
        for (const QString& tag : entry.tags) {
            tags.insert(tag);
        }
        assignments += int(entry.tags.size());
        EXPECT_EQ(entry.term, entry.term.toLower());
    }
    EXPECT_EQ(terms.size(), 537);
    // Normalizing makes some different spellings equal: 537 terms shrink to 490, so 47 of them
    // coincide with another one once folded.
    EXPECT_EQ(folded.size(), 490);
    EXPECT_EQ(tags.size(), 49);
    EXPECT_EQ(byTagCount, (QMap<int, int>{{1, 433}, {2, 93}, {3, 11}}));
    // 433 + 186 + 33 makes 652 pairs of term and tag, the same total that the inverse view has to
    // reach.
    EXPECT_EQ(assignments, 433 + 2 * 93 + 3 * 11);
    EXPECT_FALSE(tags.contains(QStringLiteral("hf_contraind")));

    QStringList threeTags;
    QStringList shortTerms;
    for (const auto& entry : map) {
        if (entry.tags.size() == 3) {
            threeTags.append(entry.term);
        }
        // Short terms are listed by name because they also match inside longer words, as "ht" does
        // in "light". A new one can therefore widen the results of unrelated queries.
        if (entry.term.size() <= 3) {
            shortTerms.append(entry.term);
        }
    }
    // Comparing sets leaves the order open. Repeats can't hide in them, as the terms were counted
    // as distinct above.
    EXPECT_EQ(QSet<QString>(threeTags.begin(), threeTags.end()),
              (QSet<QString>{"gebelik", "hamilelik", "gebe", "trimester", "pregnancy", "pregnant",
                             "schwangerschaft", "schwanger", "nsaii", "nsaid", "nsar"}));
    EXPECT_EQ(QSet<QString>(shortTerms.begin(), shortTerms.end()),
              (QSet<QString>{"ht",  "ky",  "af",  "dvt", "pe",  "vte", "aks", "dm",
                             "rsi", "ldl", "kka", "qtc", "uti", "tia", "pad", "pki",
                             "ais", "bp",  "chf", "acs", "tpa", "gut"}));
}

TEST(LayTerms, TermsWithSeveralTagsPairTheirTags) {
    QHash<QString, QStringList> tagsOf;
    for (const auto& entry : drug_search::layTermTags()) {
        // A repeated key would overwrite the earlier tags, so this relies on the terms being
        // unique.
        tagsOf.insert(entry.term, entry.tags);
    }
    const std::pair<const char*, QStringList> cases[] = {
        {"antikoagülan", {"indic_vte", "bleeding_risk"}},
        {"insulin", {"indic_diabetes", "hypoglycemia_risk"}},
        {"aspirin", {"bleeding_risk", "indic_antiplatelet"}},
        {"opioid", {"elderly_caution", "indic_pain"}},
        {"fetal", {"pregnancy_caution", "pregnancy_contraind"}},
        {"potasyum", {"hyperkalemia_risk", "hypokalemia_risk"}},
        {"nsaid", {"indic_pain", "peptic_ulcer_risk", "nephrotoxic_risk"}},
        {"koroner", {"indic_hypertension", "hf_use"}},
    };
    for (const auto& [term, tags] : cases) {
        // An unknown term yields an empty list, which then fails the comparison and prints the
        // term. Both sides are sorted copies, so the test fixes which tags belong together and not
        // their order.
        QStringList got = tagsOf.value(QString::fromUtf8(term));
        QStringList want = tags;
        std::sort(got.begin(), got.end());
        std::sort(want.begin(), want.end());
        EXPECT_EQ(got, want) << term;
    }
}

// The inverse view holds the same pairs seen from the tag. Its first and last entries are pinned,
// and so are the size and the opening terms of the first group.
TEST(LayTerms, InverseViewGroupsTermsByTagInMapOrder) {
    const auto& view = drug_search::layTermsByTag();
    ASSERT_EQ(view.size(), 49);
    EXPECT_EQ(view.first().tag, QStringLiteral("indic_hypertension"));
    EXPECT_EQ(view.first().terms.size(), 20);
    EXPECT_EQ(view.first().terms.mid(0, 4),
              (QStringList{"tansiyon", "hipertansiyon", "ht", "kan basıncı"}));
    EXPECT_EQ(view.last().tag, QStringLiteral("indic_thyroid"));
    EXPECT_EQ(view.last().terms.last(), QStringLiteral("hypothyreose"));
    int assignments = 0;
    for (const auto& entry : view) {
        assignments += int(entry.terms.size());
        // The lookup by tag has to agree with the view entry for entry, order included.
        EXPECT_EQ(drug_search::layTermsOfTag(entry.tag), entry.terms);
    }
    // The same number as in the forward map, so no pair is lost or doubled on the way.
    EXPECT_EQ(assignments, 652);
    // Each tag's list follows the map's order.
    QHash<QString, int> position;
    // Records where each term stands in the map, so that the order inside a tag's list can be
    // checked without writing the lists out.
    for (int i = 0; i < drug_search::layTermTags().size(); ++i) {
        position.insert(drug_search::layTermTags().at(i).term, i);
    }
    for (const auto& entry : view) {
        for (int i = 1; i < entry.terms.size(); ++i) {
            // The comparison is strict, so a term listed twice under one tag fails as well as one
            // out of order.
            EXPECT_LT(position.value(entry.terms.at(i - 1)), position.value(entry.terms.at(i)));
        }
    }
    EXPECT_EQ(drug_search::layTermsOfTag(QStringLiteral("pregnancy_safe")).size(), 8);
    EXPECT_EQ(drug_search::layTermsOfTag(QStringLiteral("indic_pain")).size(), 37);
    // No term carries this tag, and asking for it gives an empty list.
    EXPECT_TRUE(drug_search::layTermsOfTag(QStringLiteral("hf_contraind")).isEmpty());
}

} // namespace

} // namespace core_search_drug_search_test
