/*
 * Builds lists of reference rows from a content catalog and a language, then checks which rows
 * appear, what texts they carry and how they are ordered. The bundled catalog alone yields 80
 * calculator rows; the tests that need drugs, flowcharts, checklists or wizards merge a small JSON
 * bundle over it, so those 80 stay in the list beside the merged rows. Such a test first makes the
 * catalog, then opens an overlay scope on it, and then builds the rows. Lookups go by kind and id,
 * since the position of a row depends on its title and so on the language.
 */
#include "content_test_support.h"

#include "core/data/all_calculators.h"
#include "core/data/calculator_references.h"
#include "core/data/l10n/i18n.h"
#include "core/data/reference_index.h"
#include "core/models/content_catalog.h"
#include "core/services/content_bundle_parser.h"

#include "support/overlay_scope.h"

#include <QSet>
#include <QStringList>

#include <gtest/gtest.h>

namespace core_reference_index_test {

namespace {

using namespace content_test;
using reference_index::buildReferenceEntries;

// The result points into the given list, so the list has to be a named variable that outlives the
// pointer and isn't changed meanwhile. Kind and id are compared together, so equal ids of two
// kinds stay apart. The id is read as Latin-1, which suits the plain ASCII ids used here. No match
// gives nullptr, which callers assert on before they read the row.
const ReferenceEntry* find(const QList<ReferenceEntry>& rows, ReferenceEntryType type,
                           const char* id) {
    for (const ReferenceEntry& row : rows) {
        if (row.type == type && row.id == QLatin1String(id)) {
            return &row;
        }
    }
    return nullptr;
}

// Keeps list order and repeats. A caller that turns the result into a set therefore has to check
// the row count as well, or a doubled row would go unnoticed.
QStringList idsOfType(const QList<ReferenceEntry>& rows, ReferenceEntryType type) {
    QStringList ids;
    for (const ReferenceEntry& row : rows) {
        if (row.type == type) {
            ids.append(row.id);
        }
    }
    return ids;
}

// The list is in kind order, then in lower-cased title order by UTF-16 code units.
void expectSorted(const QList<ReferenceEntry>& rows) {
    // Starting at 1 lets an empty list and a list of one row pass without a comparison.
    for (qsizetype i = 1; i < rows.size(); ++i) {
        const ReferenceEntry& a = rows.at(i - 1);
        const ReferenceEntry& b = rows.at(i);
        // The numeric values of the enum are the kind order, so reordering its enumerators changes
        // what this accepts. A failed ASSERT leaves this helper but not the calling test, which
        // goes on with its own checks.
        ASSERT_LE(static_cast<int>(a.type), static_cast<int>(b.type)) << i;
        if (a.type == b.type) {
            // Equal lower-cased titles pass in either order, as the comparison allows zero. This
            // compare is by code unit and not by locale: "alfa" comes before "ağrı kesici" because
            // "l" is U+006C and "ğ" is U+011F.
            EXPECT_LE(QString::compare(a.title.toLower(), b.title.toLower()), 0)
                << a.title.toStdString() << " / " << b.title.toStdString();
        }
    }
}

// Used in two directions: the rows found without an address must be exactly these six, and each of
// the six must be marked as a standard formula. A calculator that gains or loses its address has
// to be moved here too.
const QStringList withoutAddress = {"lab_values", "ibw", "abw", "map", "opioid", "unit_converter"};

// The adjust callback gets the whole bundle, after the items are wrapped and before parsing, so it
// can also edit parts outside the items, such as the localizations. A default-made std::function
// tests false and is skipped.
ContentCatalog catalogOf(const Json& items, const std::function<void(Json&)>& adjust = {}) {
    Json b = bundle(items);
    if (adjust) {
        adjust(b);
    }
    return ContentCatalog::bundled().mergeBundle(ContentBundleParser::parseMap(b, false));
}

// Replaces two fields of the stock drug and leaves the others, which is why the tests can expect
// the same citation, subcategory and brand for each drug made here.
Json drugWith(const std::string& id, const std::string& category, const std::string& generic) {
    Json d = drug(id);
    d["category"] = category;
    d["genericName"] = generic;
    return d;
}

} // namespace

// The language may change texts and order but not which calculators have a row, so the same counts
// and ids are expected three times.
TEST(ReferenceIndex, BuiltInContentGivesOneRowPerCalculator) {
    const ContentCatalog catalog = ContentCatalog::bundled();
    QSet<QString> registry;
    for (const CalculatorPtr& calculator : allCalculators()) {
        registry.insert(calculator->id);
    }
    // The set counts distinct ids, so two calculators sharing one would bring it below 80. It is
    // asserted because the comparisons in the loop rest on this set being complete.
    ASSERT_EQ(registry.size(), 80);
    for (const char* lang : {"tr", "en", "de"}) {
        SCOPED_TRACE(lang);
        const QList<ReferenceEntry> rows =
            buildReferenceEntries(catalog, QString::fromLatin1(lang));
        // Together with the set comparison below this rules out strays and repeats: 80 rows that
        // cover 80 different calculator ids leave no room for another kind or a second row of the
        // same calculator.
        ASSERT_EQ(rows.size(), 80);
        const QStringList ids = idsOfType(rows, ReferenceEntryType::calculator);
        EXPECT_EQ(QSet<QString>(ids.begin(), ids.end()), registry);
        expectSorted(rows);

        QStringList missingAddress;
        QStringList standard;
        for (const ReferenceEntry& row : rows) {
            // This branch also guards the dereference of the optional address in the else part: a
            // row with no address at all goes into the missing list instead.
            if (!row.hasExternalUrl()) {
                missingAddress.append(row.id);
            } else {
                EXPECT_EQ(row.referenceUrl, calculator_references::address(row.id));
                EXPECT_TRUE(row.referenceUrl->startsWith(QLatin1String("https://")));
            }
            if (row.isStandardFormula) {
                standard.append(row.id);
            }
            // What the row shows is plain text, never a key or link mark-up.
            EXPECT_FALSE(row.title.startsWith(QLatin1String("calcs."))) << row.id.toStdString();
            EXPECT_FALSE(row.reference.contains(QLatin1String("](")));
            EXPECT_FALSE(row.categoryLabel.isEmpty());
        }
        // Rows arrive in title order, which differs between languages, so both lists are sorted by
        // id before they are compared. The expected ids are copied first because the shared list
        // is constant.
        missingAddress.sort();
        QStringList expectedMissing = withoutAddress;
        expectedMissing.sort();
        EXPECT_EQ(missingAddress, expectedMissing);
        // The rows without an address are there for their standard formula.
        for (const QString& id : withoutAddress) {
            // The temporary byte array made from the id lives until the end of this statement.
            // That is long enough, as the returned pointer refers to the row and not to the id.
            const ReferenceEntry* row = find(rows, ReferenceEntryType::calculator, id.toLatin1());
            ASSERT_NE(row, nullptr);
            EXPECT_TRUE(row->isStandardFormula) << id.toStdString();
        }
        // Being a standard formula doesn't exclude an address: six of the 13 are the rows without
        // one, so the other seven have both.
        EXPECT_EQ(standard.size(), 13);
    }
}

// Most expected texts are looked up through i18n instead of being written out, so rewording a
// translation doesn't break the test; what is fixed is which key feeds which field.
TEST(ReferenceIndex, CalculatorRowCarriesItsTexts) {
    const ContentCatalog catalog = ContentCatalog::bundled();
    const QList<ReferenceEntry> rows = buildReferenceEntries(catalog, QStringLiteral("en"));

    const ReferenceEntry* bmi = find(rows, ReferenceEntryType::calculator, "bmi");
    ASSERT_NE(bmi, nullptr);
    // Title and reference are compared in their plain form with mark-up removed, while the
    // subtitle is the translation exactly as stored.
    EXPECT_EQ(bmi->title, i18n::plainText(i18n::calcTitle(QStringLiteral("bmi"), "en")));
    EXPECT_EQ(bmi->subtitle, i18n::t(QStringLiteral("calcs.bmi.desc"), "en"));
    EXPECT_EQ(bmi->reference,
              i18n::plainText(i18n::t(QStringLiteral("calcs.bmi.reference"), "en")));
    EXPECT_FALSE(bmi->reference.isEmpty());
    EXPECT_FALSE(bmi->isStandardFormula);
    // The badge words enter the search text of standard formulas, so a search for them must not
    // bring up a row that has an ordinary citation.
    EXPECT_FALSE(bmi->searchText.contains(QLatin1String("Standard Formula")));
    // The category is a key, not a display text. It is completed to "categories.<key>" for the
    // label and also stands untranslated in the search text, so a search by key works in any
    // language.
    const QString category = all_calculators::findDefinedCalculatorById("bmi")->category;
    EXPECT_EQ(bmi->categoryLabel, i18n::t(QStringLiteral("categories.") + category, "en"));
    // These three checks fix the frame of the search text: id and title first, the category key as
    // a word of its own between spaces, and the address at the very end.
    EXPECT_TRUE(bmi->searchText.startsWith(QStringLiteral("bmi ") + bmi->title));
    EXPECT_TRUE(bmi->searchText.contains(QLatin1Char(' ') + category + QLatin1Char(' ')));
    EXPECT_TRUE(bmi->searchText.endsWith(*bmi->referenceUrl));

    // The unit converter has no citation: an empty reference, found by its badge text.
    const ReferenceEntry* converter = find(rows, ReferenceEntryType::calculator, "unit_converter");
    ASSERT_NE(converter, nullptr);
    EXPECT_TRUE(converter->reference.isEmpty());
    EXPECT_FALSE(converter->referenceUrl.has_value());
    EXPECT_TRUE(converter->isStandardFormula);
    // With no address to follow, the badge text closes the string. The leading space in the
    // expected ending shows that it is joined on as a separate word.
    EXPECT_TRUE(converter->searchText.endsWith(QLatin1String(" Standard Formula")));
    EXPECT_EQ(converter->icon, QStringLiteral("swap_horiz_rounded"));
}

TEST(ReferenceIndex, ContentRowsFollowTheirRules) {
    // Only the address is set here, so the citation is the one the stock flowchart brings along,
    // expected below as "Ref".
    Json withAddress = flowchart("f_address");
    withAddress["referenceUrl"] = "https://example.org/f";
    Json cited = flowchart("f_cited", "cardiovascular");
    // The link mark-up in this citation serves two checks: the shown reference must lose it, and
    // the link target must not be taken for an external address.
    cited["reference"] = "[ESC](calc:bmi) 2023 guideline";
    cited["keywords"] = Json::array({"syncope", "collapse"});
    Json checklistNoSource = checklist("c_plain", "labs");
    Json wizardOther = wizard("w_other", "neuro_exam");

    // The JSON library turns a braced list into an object only if each element is a pair that
    // starts with a string. The outer braces therefore give an object, and the inner lists of
    // items give arrays, even those with a single item.
    const ContentCatalog catalog =
        catalogOf(Json{{"drugs",
                        {drugWith("d_known", "antibiotic", "Amoksisilin"),
                         drugWith("d_plain", "antihistamine", "Setirizin"),
                         drugWith("d_new", "mystery_class", "Yeni")}},
                       {"flowcharts", {withAddress, cited}},
                       {"checklists", {checklistNoSource}},
                       {"wizards", {wizardOther}}});
    // The scope has a name so that it lasts until the test ends; an unnamed temporary would be
    // gone before the rows are built.
    OverlayScope scope(catalog);
    const QList<ReferenceEntry> rows = buildReferenceEntries(catalog, QStringLiteral("tr"));
    expectSorted(rows);
    // 80 calculators, three drugs, two flowcharts, one checklist and one wizard make 87, so
    // merging adds rows and displaces none.
    EXPECT_EQ(rows.size(), 80 + 3 + 2 + 1 + 1);

    // The three drugs cover a category with its own icon, one with a label and the general icon,
    // and one that has no label. The last still gets a row: its key "mystery_class" stands in as
    // the label, with a colour and the general icon.
    struct DrugRow {
        const char* id;
        const char* label;
        quint32 color;
        const char* icon;
    };
    const DrugRow drugRows[] = {
        {"d_known", "Antibiyotikler", 0xFF2E7D32, "bug_report_outlined"},
        {"d_plain", "Antihistaminikler", 0xFF4527A0, "medication_outlined"},
        {"d_new", "mystery_class", 0xFF37474F, "medication_outlined"},
    };
    for (const DrugRow& expected : drugRows) {
        const ReferenceEntry* row = find(rows, ReferenceEntryType::drug, expected.id);
        ASSERT_NE(row, nullptr) << expected.id;
        EXPECT_EQ(row->categoryLabel, QString::fromUtf8(expected.label)) << expected.id;
        EXPECT_EQ(row->iconColor, expected.color) << expected.id;
        EXPECT_EQ(row->icon, QString::fromLatin1(expected.icon)) << expected.id;
        EXPECT_EQ(row->reference, QStringLiteral("Textbook"));
        // Comparing the optional with a plain string needs no check beforehand, since an empty
        // optional is unequal to any string and simply fails the expectation.
        EXPECT_EQ(row->referenceUrl, QStringLiteral("https://example.org/") + expected.id);
        EXPECT_EQ(row->subtitle, QStringLiteral("NSAID"));
        EXPECT_FALSE(row->isStandardFormula);
    }
    const ReferenceEntry* amox = find(rows, ReferenceEntryType::drug, "d_known");
    // The full string pins the order of the parts: id, names, subcategory, brand, category key,
    // category label, citation, address. Repeats are kept, so the name and "NSAID" each stand
    // twice; dropping duplicates would change this text.
    EXPECT_EQ(amox->searchText,
              QStringLiteral("d_known Amoksisilin Amoksisilin NSAID NSAID Brand antibiotic "
                             "Antibiyotikler Textbook https://example.org/d_known"));

    const ReferenceEntry* address = find(rows, ReferenceEntryType::flowchart, "f_address");
    ASSERT_NE(address, nullptr);
    EXPECT_EQ(address->reference, QStringLiteral("Ref"));
    EXPECT_EQ(address->referenceUrl, QStringLiteral("https://example.org/f"));
    EXPECT_TRUE(address->searchText.endsWith(QLatin1String(" Ref https://example.org/f")));
    const ReferenceEntry* citedRow = find(rows, ReferenceEntryType::flowchart, "f_cited");
    ASSERT_NE(citedRow, nullptr);
    // Of "[ESC](calc:bmi) 2023 guideline" the link text stays and its target goes, which leaves
    // "ESC 2023 guideline".
    EXPECT_EQ(citedRow->reference, QStringLiteral("ESC 2023 guideline"));
    EXPECT_FALSE(citedRow->hasExternalUrl());
    EXPECT_EQ(citedRow->categoryLabel, QStringLiteral("Kardiyovasküler"));
    EXPECT_EQ(citedRow->icon, QStringLiteral("account_tree_rounded"));
    EXPECT_EQ(citedRow->iconColor, 0xFFE53E3EU);
    // The search text keeps the citation as looked up, mark-up and all, and the keywords.
    EXPECT_TRUE(citedRow->searchText.contains(
        QLatin1String("syncope collapse [ESC](calc:bmi) 2023 guideline")));

    // Every checklist and wizard has a row, cited or not.
    const ReferenceEntry* plain = find(rows, ReferenceEntryType::checklist, "c_plain");
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->categoryLabel, QStringLiteral("Lab Değerleri"));
    EXPECT_EQ(plain->icon, QStringLiteral("fact_check_outlined"));
    EXPECT_FALSE(plain->referenceUrl.has_value());
    const ReferenceEntry* other = find(rows, ReferenceEntryType::wizard, "w_other");
    ASSERT_NE(other, nullptr);
    // As with the drugs, a category without a label shows its key, so a new category can't lead to
    // an empty label or a lost row.
    EXPECT_EQ(other->categoryLabel, QStringLiteral("neuro_exam"));
    EXPECT_EQ(other->icon, QStringLiteral("route_outlined"));
    EXPECT_EQ(other->title, QStringLiteral("Wizard w_other"));
}

// Five flowcharts share one catalog and differ in what their translations do to the citation. A
// missing translation falls back to the stored text, while one that is present but blank overrides
// it, and the row then stays only if it has an address.
TEST(ReferenceIndex, TranslatedContentTextsAndFlowchartCitations) {
    Json translated = flowchart("f_tr");
    translated["reference"] = "Türk kaynak";
    Json emptied = flowchart("f_gone");
    emptied["reference"] = "Türk kaynak";
    Json untranslated = flowchart("f_keep");
    untranslated["reference"] = "Türk kaynak";
    // A citation translated to blanks counts as none; an address alone still makes a row.
    Json blank = flowchart("f_blank");
    Json addressOnly = flowchart("f_url");
    addressOnly["referenceUrl"] = "https://example.org/f_url";

    const ContentCatalog catalog =
        catalogOf(Json{{"drugs", {drug("d1")}},
                       {"flowcharts", {translated, emptied, untranslated, blank, addressOnly}},
                       {"checklists", {checklist("c1", "ekg")}}},
                  [](Json& b) {
                      // The path is language, kind, id, field. Indexing creates levels that don't
                      // exist yet and leaves their neighbours alone, so the other translated
                      // fields of the same flowchart survive.
                      b["localizations"]["de"]["flowcharts"]["f_tr"]["reference"] =
                          "Deutsche Quelle";
                      b["localizations"]["de"]["flowcharts"]["f_gone"]["reference"] = "";
                      b["localizations"]["en"]["flowcharts"]["f_gone"]["reference"] = "";
                      b["localizations"]["en"]["flowcharts"]["f_blank"]["reference"] = " \t ";
                      b["localizations"]["en"]["flowcharts"]["f_url"]["reference"] = "";
                  });
    OverlayScope scope(catalog);

    struct Row {
        const char* lang;
        const char* flowchart;
        // Null and "" mean different things: null expects that the row is absent, "" expects a row
        // whose citation is empty, as for "f_url" in English.
        const char* reference; // null: no row
    };
    // "f_gone" shows the rule from both sides: its citation is emptied in German and English, so
    // no row appears there, while Turkish reads the stored "Türk kaynak" and keeps the row.
    // "f_keep" has no German citation and so shows the stored one.
    const Row rows[] = {
        {"de", "f_tr", "Deutsche Quelle"},
        {"de", "f_gone", nullptr},
        {"de", "f_keep", "Türk kaynak"},
        {"en", "f_tr", "Türk kaynak"},
        {"en", "f_gone", nullptr},
        {"tr", "f_gone", "Türk kaynak"},
        {"en", "f_blank", nullptr},
        {"tr", "f_blank", "Ref"},
        {"en", "f_url", ""},
    };
    for (const Row& expected : rows) {
        const QList<ReferenceEntry> list =
            buildReferenceEntries(catalog, QString::fromLatin1(expected.lang));
        const ReferenceEntry* row = find(list, ReferenceEntryType::flowchart, expected.flowchart);
        // This tests the pointer and not the text, so the empty string of "f_url" takes the else
        // branch, where a row is required.
        if (expected.reference == nullptr) {
            EXPECT_EQ(row, nullptr) << expected.lang << " " << expected.flowchart;
        } else {
            ASSERT_NE(row, nullptr) << expected.lang << " " << expected.flowchart;
            EXPECT_EQ(row->reference, QString::fromUtf8(expected.reference))
                << expected.lang << " " << expected.flowchart;
        }
    }

    // Titles come from the translations outside Turkish; citations of drugs and assistants
    // stay as stored.
    const QList<ReferenceEntry> en = buildReferenceEntries(catalog, QStringLiteral("en"));
    const ReferenceEntry* drugRow = find(en, ReferenceEntryType::drug, "d1");
    ASSERT_NE(drugRow, nullptr);
    // The English title comes from the bundle's translations, while the Turkish list at the end of
    // the test shows the stored "Generic d1" for the same drug.
    EXPECT_EQ(drugRow->title, QStringLiteral("d genericName"));
    EXPECT_EQ(drugRow->subtitle, QStringLiteral("d subcategory"));
    EXPECT_EQ(drugRow->categoryLabel, i18n::t(QStringLiteral("drugCategories.analgesic"), "en"));
    EXPECT_EQ(drugRow->reference, QStringLiteral("Textbook"));
    const ReferenceEntry* checklistRow = find(en, ReferenceEntryType::checklist, "c1");
    ASSERT_NE(checklistRow, nullptr);
    EXPECT_EQ(checklistRow->title, QStringLiteral("c title"));
    EXPECT_EQ(checklistRow->categoryLabel, QStringLiteral("ECG"));
    // The translated title is followed by the stored one, so a search in English also finds a
    // checklist by its original name.
    EXPECT_TRUE(checklistRow->searchText.contains(QLatin1String("c title Checklist c1")));
    const QList<ReferenceEntry> tr = buildReferenceEntries(catalog, QStringLiteral("tr"));
    EXPECT_EQ(find(tr, ReferenceEntryType::drug, "d1")->title, QStringLiteral("Generic d1"));
}

// The bundle lists wizards and checklists before flowcharts, unlike the expected result, so the
// kind order can't simply be carried over from the input.
TEST(ReferenceIndex, SortsByKindThenCodeUnitsOfLowerCasedTitle) {
    const ContentCatalog catalog =
        catalogOf(Json{{"drugs",
                        {drugWith("d1", "analgesic", "Şurup"), drugWith("d2", "analgesic", "zona"),
                         drugWith("d3", "analgesic", "Ağrı kesici"),
                         drugWith("d4", "analgesic", "Akut"), drugWith("d5", "analgesic", "beta"),
                         drugWith("d6", "analgesic", "Alfa"), drugWith("d7", "analgesic", "Üre")}},
                       {"wizards", {wizard("w1")}},
                       {"checklists", {checklist("c1")}},
                       {"flowcharts", {flowchart("f1")}}});
    OverlayScope scope(catalog);
    const QList<ReferenceEntry> rows = buildReferenceEntries(catalog, QStringLiteral("tr"));
    expectSorted(rows);
    QStringList titles;
    for (const ReferenceEntry& row : rows) {
        if (row.type == ReferenceEntryType::drug) {
            titles.append(row.title);
        }
    }
    // No collation: "ğ" follows "k", and "ü" and "ş" follow "z".
    EXPECT_EQ(titles, QStringList({"Akut", "Alfa", "Ağrı kesici", "beta", "zona", "Üre", "Şurup"}));
    QList<ReferenceEntryType> kinds;
    // Calculators come first, so skipping 80 rows leaves the merged kinds. Neighbouring rows of
    // one kind are collapsed to one entry; a kind split into two runs would appear twice and fail
    // the comparison.
    for (const ReferenceEntry& row : rows.mid(80)) {
        if (kinds.isEmpty() || kinds.last() != row.type) {
            kinds.append(row.type);
        }
    }
    EXPECT_EQ(kinds, QList<ReferenceEntryType>(
                         {ReferenceEntryType::drug, ReferenceEntryType::flowchart,
                          ReferenceEntryType::checklist, ReferenceEntryType::wizard}));
}

// The optional has two ways of holding nothing useful, no value or a value that is null or blank,
// and neither counts as an address. The other fields keep their defaults, so the answer depends on
// the address alone.
TEST(ReferenceIndex, ExternalAddressMustBePresentAndNotBlank) {
    struct Row {
        std::optional<QString> url;
        bool external;
    };
    const Row rows[] = {
        {std::nullopt, false},
        {QString(), false},
        {QStringLiteral(" \t"), false},
        {QStringLiteral("https://example.org"), true},
    };
    for (const Row& row : rows) {
        ReferenceEntry entry;
        entry.referenceUrl = row.url;
        EXPECT_EQ(entry.hasExternalUrl(), row.external);
    }
}

} // namespace core_reference_index_test
